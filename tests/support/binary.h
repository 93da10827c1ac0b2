// The real binary's session with the repository's application-defaults file
// (app-defaults/Quillane, KESTRIN_APPDEFAULTS_FILE of the test's target) as
// the class defaults, and what the cases driving it ask of the server and
// the keyboard.
#ifndef KESTRIN_TEST_BINARY_H
#define KESTRIN_TEST_BINARY_H

#include "session.h"

#include <X11/Xlib.h>

#include <string>
#include <vector>

#ifndef KESTRIN_APPDEFAULTS_FILE
#error "KESTRIN_APPDEFAULTS_FILE must name app-defaults/Quillane"
#endif

namespace harness {

class AppDefaultsSession : public KestrinSession {
protected:
    void SetUp() override
    {
        KestrinSession::SetUp();
        if (HasFatalFailure())
            return;
        installClassDefaults(KESTRIN_APPDEFAULTS_FILE);
    }

    // The names the server lists for `pattern`.
    std::vector<std::string> listed(const std::string &pattern = "*")
    {
        int count = 0;
        char **names = XListFonts(dpy, pattern.c_str(), 65535, &count);
        std::vector<std::string> result(names, names + count);
        if (names)
            XFreeFontNames(names);
        return result;
    }

    // Keys with the pointer over `where` (no window manager: the keyboard
    // follows the pointer), xdotool's names, one after another.
    void keysAt(Point where, const std::vector<std::string> &keys)
    {
        xdo({"mousemove", "--sync", std::to_string(where.x), std::to_string(where.y)});
        for (const std::string &key : keys)
            xdo({"key", key});
    }
};

}  // namespace harness

#endif
