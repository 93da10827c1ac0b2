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
