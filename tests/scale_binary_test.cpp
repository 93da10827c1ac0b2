// The real binary with the largest font list: the pointer and the keyboard in
// the work area must not bring it down.
#include <gtest/gtest.h>

#include "display_fixture.h"
#include "harness.h"

#include <memory>

using namespace harness;
using namespace std::chrono_literals;

class LargestListBinary : public WithPrivateDisplay<::testing::TestWithParam<bool>> {};

TEST_P(LargestListBinary, PointerAndKeysInTheWorkAreaDoNotCrash)
{
    bool gadgets = GetParam();
    std::map<std::string, std::optional<std::string>> env = {{"DISPLAY", server->display()}};
    Process k({kestrinBinary(), "-geometry", "600x400", "-xrm", "*fontPattern: -kscale-*",
               "-xrm", "*maxFont: 65535", "-xrm", "*maxLen: -1",
               "-xrm", std::string("*useGadget: ") + (gadgets ? "True" : "False")},
              env);
    auto main = waitForTopLevel(dpy, [](const WindowInfo &w) {
        return w.mapped && w.resClass == "Quillane" && w.width > 1;
    }, 60s);
    ASSERT_TRUE(main) << k.stderrText();
    // Into the work area, across it, then keyboard browsing from there.
    int x = main->x + 60, y = main->y + 80;
    EXPECT_EQ(run({"xdotool", "mousemove", std::to_string(x - 50), std::to_string(y - 70)}, env).status, 0);
    EXPECT_EQ(run({"xdotool", "mousemove", std::to_string(x), std::to_string(y)}, env).status, 0);
    EXPECT_EQ(run({"xdotool", "mousemove", std::to_string(x + 200), std::to_string(y + 150)}, env).status, 0);
    EXPECT_EQ(run({"xdotool", "key", "--delay", "30", "Down", "Down", "Right", "Up", "Left", "Down"}, env).status, 0);
    // A round trip through the program: it still answers (Help pops up).
    EXPECT_EQ(run({"xdotool", "mousemove", std::to_string(main->x + main->width - 20),
                   std::to_string(main->y + 10), "click", "1"}, env).status, 0);
    EXPECT_TRUE(waitForTopLevel(dpy, [](const WindowInfo &w) {
        return w.mapped && w.name == "kestrin help";
    }, 20s)) << "no help dialog; stderr: " << k.stderrText();
    EXPECT_TRUE(k.running()) << "stderr: " << k.stderrText();
    EXPECT_EQ(k.stderrText(), "");
}

INSTANTIATE_TEST_SUITE_P(Kinds, LargestListBinary, ::testing::Values(true, false),
                         [](const auto &info) { return info.param ? "Gadgets" : "Widgets"; });
