// The real kestrin binary under Xvfb, driven from outside.
#include <gtest/gtest.h>

#include "harness.h"


using namespace harness;
using namespace std::chrono_literals;

class Binary : public ::testing::Test {
protected:
    void SetUp() override
    {
        resources = makeHermeticEnvironment();
        server = std::make_unique<XServer>();
        dpy = XOpenDisplay(server->display().c_str());
        ASSERT_NE(dpy, nullptr);
    }
    void TearDown() override
    {
        if (dpy)
            XCloseDisplay(dpy);
    }
    std::string resources;
    std::unique_ptr<XServer> server;
    Display *dpy = nullptr;
};

TEST_F(Binary, NoFontForThePatternExitsZeroWithMessage)
{
    Process k({kestrinBinary(), "-xrm", "*fontPattern: nothing-matches-this"},
              {{"DISPLAY", server->display()}});
    EXPECT_EQ(k.wait(10s), 0);
    EXPECT_EQ(k.stderrText(), "No font on your server, exit\n");
    EXPECT_FALSE(findTopLevel(dpy, [](const WindowInfo &w) { return w.resClass == "Quillane"; }));
}
