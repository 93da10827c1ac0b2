// Where a new sample dialog goes beside open ones (src/placement.h), on
// plain numbers: no X server, no toolkit.
#include <gtest/gtest.h>

#include "windows/placement.h"

namespace {

const FrameExtents none{0, 0, 0, 0};

}  // namespace

TEST(SpotApart, AFreeSpotIsKept)
{
    EXPECT_EQ(spotApart({100, 200}, 400, 150, none, 1280, 1024, 24, {}), (Spot{100, 200}));
    EXPECT_EQ(spotApart({100, 200}, 400, 150, none, 1280, 1024, 24, {{101, 200}, {100, 201}}),
              (Spot{100, 200}));
}

TEST(SpotApart, ATakenSpotMovesDownAndRightByTheStepUntilFree)
{
    struct Case {
        const char *what;
        std::vector<Spot> taken;
        int step;
        Spot expected;
    } cases[] = {
        {"one open", {{100, 200}}, 24, {124, 224}},
        {"two stacked", {{100, 200}, {124, 224}}, 24, {148, 248}},
        {"a gap in the stack", {{100, 200}, {148, 248}}, 24, {124, 224}},
        {"a title bar of 23", {{100, 200}}, 23, {123, 223}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(spotApart({100, 200}, 400, 150, none, 1280, 1024, c.step, c.taken), c.expected)
            << c.what;
}

TEST(SpotApart, StaysWithinTheScreenFrameIncluded)
{
    // 400x150 with a frame of 5 around and a title bar of 20 on a 1280x1024
    // screen: the frame's corner goes at most to 870,844.
    FrameExtents frame{5, 5, 25, 5};
    struct Case {
        const char *what;
        Spot wanted;
        Spot expected;
    } cases[] = {
        {"room for a step", {846, 820}, {870, 844}},
        {"right edge", {860, 500}, {0, 524}},
        {"bottom edge", {500, 830}, {524, 0}},
        {"the corner", {870, 844}, {0, 0}},
    };
    for (const auto &c : cases) {
        Spot s = spotApart(c.wanted, 400, 150, frame, 1280, 1024, 24, {c.wanted});
        EXPECT_EQ(s, c.expected) << c.what;
        EXPECT_LE(s.x + frame.left + 400 + frame.right, 1280) << c.what;
        EXPECT_LE(s.y + frame.top + 150 + frame.bottom, 1024) << c.what;
    }
}

TEST(SpotApart, ADialogLargerThanTheScreenGoesToItsCorner)
{
    EXPECT_EQ(spotApart({0, 0}, 2000, 2000, none, 1280, 1024, 24, {{0, 0}}), (Spot{0, 0}));
    EXPECT_EQ(spotApart({10, 10}, 2000, 2000, none, 1280, 1024, 24, {{10, 10}}), (Spot{0, 0}));
}

// A window opened from a dialog (the glyph window): beside it on the side
// with room, clear of the main window too where the screen has room.
TEST(SpotBeside, TheFirstSideWithRoomThatCoversNeither)
{
    // A 600x300 window (a frame of 5 around, a title bar of 20: 610x325 outer) on 1280x1024.
    FrameExtents frame{5, 5, 20, 5};
    struct Case {
        const char *what;
        Area dialog, main;
        Spot expected;
    } cases[] = {
        {"right of the dialog, the main window elsewhere", {100, 100, 300, 200}, {0, 600, 500, 300},
         {400, 100}},
        {"right of both: the dialog over the main window", {100, 100, 300, 200}, {0, 0, 500, 400},
         {500, 100}},
        {"left of the dialog: no room right", {800, 100, 300, 200}, {0, 600, 300, 300}, {190, 100}},
        {"left of both", {800, 100, 300, 200}, {700, 0, 580, 400}, {90, 100}},
        {"below both: no room beside", {400, 100, 400, 200}, {300, 0, 700, 350}, {400, 350}},
        {"above both: no room beside or below", {400, 700, 400, 200}, {300, 600, 700, 424}, {400, 275}},
        {"moved up to stay on the screen", {100, 900, 300, 100}, {0, 1000, 100, 24}, {400, 699}},
        {"the dialog's left edge, moved left to stay on the screen", {900, 100, 300, 200},
         {0, 0, 1280, 120}, {670, 300}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(spotBeside(c.dialog, c.main, 600, 300, frame, 1280, 1024), c.expected) << c.what;
}

TEST(SpotBeside, WhereNoSideIsClearOfBoth)
{
    FrameExtents frame{5, 5, 20, 5};
    struct Case {
        const char *what;
        Area dialog, main;
        int width, height;
        Spot expected;
    } cases[] = {
        // The main window fills the screen: beside the dialog, over the main window.
        {"over the main window, clear of the dialog", {100, 100, 300, 200}, {0, 0, 1280, 1024}, 600,
         300, {400, 100}},
        // No room beside, below or above the dialog: the side with the most room, within the screen.
        {"the side with the most room", {200, 100, 800, 824}, {0, 0, 100, 100}, 600, 300, {670, 100}},
        {"larger than the screen: at 0", {200, 100, 800, 824}, {0, 0, 100, 100}, 1400, 1100, {0, 0}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(spotBeside(c.dialog, c.main, c.width, c.height, frame, 1280, 1024), c.expected)
            << c.what;
}
