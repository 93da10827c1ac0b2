// The GoogleTest fixture of the cases that drive the real kestrin binary from
// outside: a private display (display_fixture.h) whose root reports every
// map to the test's connection, the X error policy of harness.h for the whole
// test process, the started program and its main window's parts, and input
// through xdotool.
#ifndef KESTRIN_TEST_SESSION_H
#define KESTRIN_TEST_SESSION_H

#include <gtest/gtest.h>

#include "display_fixture.h"
#include "drive.h"
#include "harness.h"
#include "xres.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <fstream>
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
        if (HasFatalFailure())
            return;
        // Every map of a top-level window (override-redirect menus included)
        // reaches the root as MapNotify; newMaps() reads them.
        XSelectInput(dpy, DefaultRootWindow(dpy), SubstructureNotifyMask);
        XSync(dpy, False);
    }
    void TearDown() override
    {
        kestrin.reset();
        closeTestConnection();
        EXPECT_EQ(unexpectedXErrors(), 0);
    }

    // Makes the application-defaults file `file` the class defaults (the
    // hermetic XFILESEARCHPATH looks in resources/app-defaults).
    void installClassDefaults(const char *file)
    {
        std::ifstream in(file);
        std::ofstream out(resources + "/app-defaults/Quillane");
        out << in.rdbuf();
        ASSERT_TRUE(in && out);
    }

    // Starts kestrin with `args` on the test's server and waits for its
    // main window.
    void start(const std::vector<std::string> &args,
               std::chrono::milliseconds timeout = std::chrono::seconds(60))
    {
        std::vector<std::string> argv = {kestrinBinary()};
        argv.insert(argv.end(), args.begin(), args.end());
        kestrin = std::make_unique<Process>(argv, std::map<std::string, std::optional<std::string>>{
                                                      {"DISPLAY", display()}});
        auto shell = waitForMainShell(dpy, timeout);
        ASSERT_TRUE(shell) << "no main window; stderr: " << kestrin->stderrText();
        // The field lists come once the window is mapped, and the main window
        // lays its parts out again for them: its parts are read once they
        // stand as they should.
        std::string why;
        std::optional<MainWindow> found;
        ASSERT_TRUE(waitUntil([&] { return (found = mainWindowParts(dpy, shell->id, &why)).has_value(); },
                              timeout))
            << why;
        parts = *found;
    }

    // Waits (bounded) until kestrin's font list of `buttons` buttons is
    // complete, then takes the main window's parts again.  The buttons are
    // made after the map, in the background; the line that counts them goes
    // when the last is made, after the list's last change of size and its
    // last map of button windows.  So: widget buttons all mapped, and the
    // line gone.  For a list whose complete form keeps a message line (it
    // says the list may be cut) this wait does not serve.
    void waitForCompleteList(size_t buttons, bool gadgets)
    {
        std::string why = "no main window";
        size_t mapped = 0;
        bool complete = waitUntil([&] {
            auto found = mainWindowParts(dpy, parts.shell.id, &why);
            if (!found)
                return false;
            parts = *found;
            if (!gadgets && (mapped = mappedChildren(dpy, parts.rowColumn.id).size()) != buttons)
                return false;
            return parts.message.id == 0;
        }, std::chrono::seconds(60), std::chrono::milliseconds(20));
        ASSERT_TRUE(complete) << "the font list did not complete: " << why << "; "
                              << (gadgets ? "" : std::to_string(mapped) + " of " +
                                                     std::to_string(buttons) + " buttons mapped, ")
                              << (parts.message.id ? "the message line stays" : "no message line");
    }

    // xdotool against the test's own server.
    void xdo(const std::vector<std::string> &args)
    {
        auto r = xdotool(display(), args);
        ASSERT_EQ(r.status, 0) << "xdotool failed: " << r.err;
    }
    void click(Point p) { ASSERT_TRUE(harness::click(display(), p)) << "xdotool failed"; }

    // The program's server resources now (after the test's own requests).
    ClientResources counts()
    {
        XSync(dpy, False);
        auto r = clientResources(dpy, parts.shell.id);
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

    // Waits (bounded) for a mapped top-level of the program titled `name`
    // whose WM_CLASS instance is `resName`.
    std::optional<WindowInfo> waitForMapped(const std::string &name, const std::string &resName)
    {
        return waitForTopLevel(dpy, [&](const WindowInfo &w) {
            return w.mapped && w.name == name && w.resName == resName && w.resClass == "Quillane";
        });
    }
    bool isMapped(Window w)
    {
        auto info = describeWindow(dpy, w);
        return info && info->mapped;
    }
    bool waitUnmapped(Window w)
    {
        return waitUntil([&] { return !isMapped(w); });
    }

    // The windows mapped on the server since the last call (since the test's
    // connection opened, at first), leaving out Motif's drag window: the first
    // Motif client on a server leaves a 10x10 override-redirect window at
    // -100,-100 for all of them (named by the root's _MOTIF_DRAG_WINDOW);
    // it is never visible.
    std::vector<Window> newMaps()
    {
        XSync(dpy, False);
        std::vector<Window> mapped;
        while (XPending(dpy)) {
            XEvent ev;
            XNextEvent(dpy, &ev);
            if (ev.type == MapNotify)
                mapped.push_back(ev.xmap.window);
        }
        Window drag = motifDragWindow();
        mapped.erase(std::remove(mapped.begin(), mapped.end(), drag), mapped.end());
        return mapped;
    }
    Window motifDragWindow()
    {
        Atom type;
        int format;
        unsigned long n, after;
        unsigned char *data = nullptr;
        Window w = 0;
        if (XGetWindowProperty(dpy, DefaultRootWindow(dpy),
                               XInternAtom(dpy, "_MOTIF_DRAG_WINDOW", False), 0, 1, False,
                               XA_WINDOW, &type, &format, &n, &after, &data) == Success &&
            data) {
            if (type == XA_WINDOW && format == 32 && n == 1)
                w = *reinterpret_cast<Window *>(data);
            XFree(data);
        }
        return w;
    }
    std::optional<Window> waitForNewMap()
    {
        std::optional<Window> found;
        waitUntil([&] {
            auto m = newMaps();
            if (!m.empty())
                found = m.front();
            return found.has_value();
        });
        return found;
    }

    // Exit > Quit by two clicks: the pulldown's menu shell is mapped on the
    // first; Quit is its one entry.
    void quitThroughTheMenu()
    {
        newMaps();
        click(parts.exit.centre());
        auto menu = waitForNewMap();
        ASSERT_TRUE(menu) << "Exit posted no menu";
        auto pane = describeWindow(dpy, *menu);
        ASSERT_TRUE(pane);
        click(pane->centre());
    }

    // At the end of an interactive run: kestrin still runs and wrote nothing.
    void expectQuietAndRunning()
    {
        XSync(dpy, False);
        EXPECT_TRUE(kestrin->running());
        EXPECT_EQ(kestrin->stderrText(), "");
    }

    std::unique_ptr<Process> kestrin;
    MainWindow parts;
};

}  // namespace harness

#endif
