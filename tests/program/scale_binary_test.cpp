// The real binary with the largest font list: the pointer and the keyboard in
// the work area must not bring it down, and a press is answered while the
// list is still being made.
#include <gtest/gtest.h>

#include "harness.h"
#include "session.h"

#include <X11/extensions/XTest.h>

#include <cstdio>

using namespace harness;
using namespace std::chrono_literals;

class LargestListBinary : public KestrinSession, public ::testing::WithParamInterface<bool> {};

TEST_P(LargestListBinary, PointerAndKeysInTheWorkAreaDoNotCrash)
{
    bool gadgets = GetParam();
    ASSERT_NO_FATAL_FAILURE(start({"-geometry", "600x400", "-xrm", "*fontPattern: -kscale-*",
                                   "-xrm", "*maxFont: 65535", "-xrm", "*maxLen: -1",
                                   "-xrm", std::string("*useGadget: ") + (gadgets ? "True" : "False")},
                                  60s));
    const WindowInfo &main = parts.shell;
    // Into the work area, across it, then keyboard browsing from there.
    int x = main.x + 60, y = main.y + 80;
    xdo({"mousemove", std::to_string(x - 50), std::to_string(y - 70)});
    xdo({"mousemove", std::to_string(x), std::to_string(y)});
    xdo({"mousemove", std::to_string(x + 200), std::to_string(y + 150)});
    xdo({"key", "--delay", "30", "Down", "Down", "Right", "Up", "Left", "Down"});
    // A round trip through the program: it still answers (Help pops up).
    xdo({"mousemove", std::to_string(main.x + main.width - 20), std::to_string(main.y + 10),
         "click", "1"});
    EXPECT_TRUE(waitForTopLevel(dpy, [](const WindowInfo &w) {
        return w.mapped && w.name == "kestrin help";
    }, 60s)) << "no help dialog; stderr: " << kestrin->stderrText();
    EXPECT_TRUE(kestrin->running()) << "stderr: " << kestrin->stderrText();
    EXPECT_EQ(kestrin->stderrText(), "");
}

INSTANTIATE_TEST_SUITE_P(Kinds, LargestListBinary, ::testing::Values(true, false),
                         [](const auto &info) { return info.param ? "Gadgets" : "Widgets"; });

// The buttons are made while the program runs: a press on one shown at the
// map opens its sample dialog while the rest of the list is still being
// made (widget buttons have windows of their own, which can be counted).
// The test holds the server while it looks at the list and presses the
// first button, so that what it counts is the list at the press; the
// windows made before the dialog maps are counted in the order the server
// made them.
class FillingListBinary : public KestrinSession {};

TEST_F(FillingListBinary, APressOpensTheSampleDialogWhileTheRestIsMade)
{
    int count = 0;
    char **names = XListFonts(dpy, "-kscale-*", 65535, &count);
    ASSERT_EQ(count, 65535);
    std::string first = names[0];
    XFreeFontNames(names);
    int major = 0, minor = 0, event = 0, error = 0;
    ASSERT_TRUE(XTestQueryExtension(dpy, &event, &error, &major, &minor));
    ASSERT_NO_FATAL_FAILURE(start({"-geometry", "600x400", "-xrm", "*fontPattern: -kscale-*",
                                   "-xrm", "*maxFont: 65535", "-xrm", "*maxLen: -1",
                                   "-xrm", "*useGadget: False"}));
    XGrabServer(dpy);
    XSelectInput(dpy, parts.rowColumn.id, SubstructureNotifyMask);
    size_t atPress = childWindows(dpy, parts.rowColumn.id).size();
    if (atPress == 65535u) {
        XUngrabServer(dpy);
        GTEST_SKIP() << "the list was complete before the test could press a button";
    }
    Point p = {parts.clip.x + 16, parts.clip.y + 12};
    XTestFakeMotionEvent(dpy, DefaultScreen(dpy), p.x, p.y, CurrentTime);
    XTestFakeButtonEvent(dpy, 1, True, CurrentTime);
    XTestFakeButtonEvent(dpy, 1, False, CurrentTime);
    XUngrabServer(dpy);
    XSync(dpy, False);

    // The button windows made, up to the map of the sample dialog.
    size_t made = atPress;
    bool mapped = false;
    waitUntil([&] {
        XSync(dpy, False);
        while (!mapped && XPending(dpy)) {
            XEvent ev;
            XNextEvent(dpy, &ev);
            if (ev.type == CreateNotify && ev.xcreatewindow.parent == parts.rowColumn.id)
                made++;
            else if (ev.type == MapNotify && ev.xmap.event == DefaultRootWindow(dpy)) {
                auto info = describeWindow(dpy, ev.xmap.window);
                mapped = info && info->name == first && info->resName == "fontbox_popup";
            }
        }
        return mapped;
    }, 60s);
    ASSERT_TRUE(mapped) << "no sample dialog titled " << first << "; stderr: "
                        << kestrin->stderrText();
    printf("button windows at the press: %zu; at the dialog's map: %zu\n", atPress, made);
    EXPECT_LT(made, 65535u) << "the list was complete before the dialog opened";
    XSelectInput(dpy, parts.rowColumn.id, NoEventMask);
    EXPECT_TRUE(waitUntil([&] { return childWindows(dpy, parts.rowColumn.id).size() == 65535u; },
                          60s, 100ms))
        << "the list never got all its buttons";
    expectQuietAndRunning();
}
