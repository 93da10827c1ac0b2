// A GoogleTest fixture for cases that drive the real kestrin binary from
// outside: a private display (display_fixture.h), the started program, its
// main window and font-button row-column.
#ifndef KESTRIN_TEST_SESSION_H
#define KESTRIN_TEST_SESSION_H

#include <gtest/gtest.h>

#include "display_fixture.h"
#include "drive.h"
#include "harness.h"
#include "xres.h"

#include <X11/Xlib.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace harness {

class KestrinSession : public WithPrivateDisplay<> {
protected:
    void SetUp() override
    {
        tolerateVanishingWindows();
        WithPrivateDisplay::SetUp();
    }
    void TearDown() override
    {
        kestrin.reset();
        closeTestConnection();
        EXPECT_EQ(unexpectedXErrors(), 0);
    }

    // Starts kestrin with `args` and waits for its main window.
    void start(const std::vector<std::string> &args)
    {
        std::vector<std::string> argv = {kestrinBinary()};
        argv.insert(argv.end(), args.begin(), args.end());
        kestrin = std::make_unique<Process>(argv, std::map<std::string, std::optional<std::string>>{
                                                      {"DISPLAY", server->display()}});
        auto shell = waitForMainShell(dpy);
        ASSERT_TRUE(shell) << kestrin->stderrText();
        mainWindow = shell->id;
        auto rc = rowColumn(dpy, mainWindow);
        ASSERT_TRUE(rc);
        buttons = *rc;
    }

    // The program's server resources now (after the test's own requests).
    ClientResources counts()
    {
        XSync(dpy, False);
        auto r = clientResources(dpy, mainWindow);
        EXPECT_TRUE(r);
        return r.value_or(ClientResources{});
    }

    // Waits (bounded) until `n` dialogs of `instance` are mapped.
    std::vector<WindowInfo> waitForDialogs(const std::string &instance, size_t n)
    {
        std::vector<WindowInfo> found;
        waitUntil([&] { return (found = dialogs(dpy, instance)).size() == n; });
        return found;
    }

    std::unique_ptr<Process> kestrin;
    Window mainWindow = 0;
    WindowInfo buttons;
};

}  // namespace harness

#endif
