// The real binary with the largest font list: the pointer and the keyboard in
// the work area must not bring it down.
#include <gtest/gtest.h>

#include "harness.h"
#include "session.h"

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
    }, 20s)) << "no help dialog; stderr: " << kestrin->stderrText();
    EXPECT_TRUE(kestrin->running()) << "stderr: " << kestrin->stderrText();
    EXPECT_EQ(kestrin->stderrText(), "");
}

INSTANTIATE_TEST_SUITE_P(Kinds, LargestListBinary, ::testing::Values(true, false),
                         [](const auto &info) { return info.param ? "Gadgets" : "Widgets"; });
