// Which listed names become buttons: the length filter, the count asked of
// the server, an empty list, and gadgets or widgets.
#include <gtest/gtest.h>

#include "inprocess.h"
#include "windows/appdata.h"

#include <Xm/XmP.h>
#include <Xm/Label.h>
#include <Xm/PushB.h>
#include <Xm/PushBG.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

using namespace harness;

// The kl* fixture names are exactly 10, 11, 40, 41 and 255 bytes long.
struct LengthCase {
    // Becomes the last part of the generated test name, so it must be unique in the suite and hold
    // only letters, digits and underscores.
    const char *label;
    // Kept as text because it is pasted into an -xrm resource line.
    const char *maxLen;
    // Name lengths in bytes that must still have a button. A set suffices because no two fixture
    // names share a length.
    std::set<size_t> lengthsShown;
};

// googletest finds this by argument-dependent lookup and prints the label for a failing case;
// without it the struct would be dumped as raw bytes.
void PrintTo(const LengthCase &c, std::ostream *os) { *os << c.label; }

class LengthFilter : public ::testing::TestWithParam<LengthCase> {};

TEST_P(LengthFilter, KeepsNamesNoLongerThanMaxLenInTheServersOrder)
{
    const LengthCase &c = GetParam();
    App app = startKestrin({"-xrm", "*fontPattern: kl*", "-xrm", std::string("*maxLen: ") + c.maxLen});
    // The test asks the server itself for the same pattern, with a count far above the five
    // fixtures, so the expected order is the server's own and nothing is cut.
    auto all = listedFonts(app.toplevel, "kl*", 1000);
    ASSERT_EQ(all.size(), 5u);
    std::vector<std::string> expected;
    for (const auto &name : all)
        if (c.lengthsShown.count(name.size()))
            expected.push_back(name);
    // Guards the case table: each length in the set must have matched exactly one name. For
    // "Forty", {10, 11, 40} must give three names; a missing fixture stops here instead of quietly
    // shortening the expected list.
    ASSERT_EQ(expected.size(), c.lengthsShown.size());
    EXPECT_EQ(fontButtonNames(app.toplevel), expected);
    // The label must carry the complete name, also for the 255-byte one.
    for (Widget b : fontButtons(app.toplevel))
        EXPECT_EQ(stringResource(b, XmNlabelString), XtName(b));
}

// Each fixture length is tried at the limit and just under it: 39 drops the 40-byte name and 40
// keeps it, 254 drops the 255-byte name and 255 keeps it. Zero is a real limit that hides
// everything, while a negative value means no limit, down to the lowest 32-bit int.
INSTANTIATE_TEST_SUITE_P(
    Boundaries, LengthFilter,
    ::testing::Values(LengthCase{"Nine", "9", {}},
                      LengthCase{"Ten", "10", {10}},
                      LengthCase{"Eleven", "11", {10, 11}},
                      LengthCase{"ThirtyNine", "39", {10, 11}},
                      LengthCase{"Forty", "40", {10, 11, 40}},
                      LengthCase{"FortyOne", "41", {10, 11, 40, 41}},
                      LengthCase{"TwoFiftyFour", "254", {10, 11, 40, 41}},
                      LengthCase{"TwoFiftyFive", "255", {10, 11, 40, 41, 255}},
                      LengthCase{"Zero", "0", {}},
                      LengthCase{"MinusOne", "-1", {10, 11, 40, 41, 255}},
                      LengthCase{"MostNegative", "-2147483648", {10, 11, 40, 41, 255}}),
    [](const ::testing::TestParamInfo<LengthCase> &info) { return std::string(info.param.label); });

// The list says in one line under it when it is not what it seems: every
// name listed is too long, or the server returned as many names as were
// asked for (maxFont, or the most one request returns), so that it may be
// cut.  kmany-NNNNN names are 11 bytes long.
struct MessageCase {
    const char *label;
    // Resource lines alone; the test puts an -xrm before each one.
    std::vector<std::string> xrm;
    size_t buttons;
    const char *message;  // null: no message area
};

void PrintTo(const MessageCase &c, std::ostream *os) { *os << c.label; }

class ListMessage : public ::testing::TestWithParam<MessageCase> {};

TEST_P(ListMessage, SaysWhyTheListIsEmptyOrMayBeCut)
{
    const MessageCase &c = GetParam();
    std::vector<std::string> args;
    for (const auto &x : c.xrm) {
        args.push_back("-xrm");
        args.push_back(x);
    }
    App app = startKestrin(args);
    EXPECT_EQ(fontButtons(app.toplevel).size(), c.buttons);
    Widget message = messageWindowOf(app.toplevel);
    // With no message expected, both the main window's message area and a search of the whole
    // widget tree must come up empty, so a label created but not attached fails too.
    if (!c.message) {
        EXPECT_EQ(message, nullptr);
        EXPECT_EQ(XtNameToWidget(app.toplevel, "*message"), nullptr);
        return;
    }
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(stringResource(message, XmNlabelString), c.message);
}

// Cases that set no maxLen run with a limit of 10, as their messages show. The wording follows the
// numbers: "1 name" and "1 byte" but "0 bytes", and 65,535 with a comma. Advice depends on the
// cause: five names with maxFont 5 add "or maxFont", but at 65,535 a larger maxFont could not
// help, so fontPattern is named instead. Five names with maxFont 6 are a complete list and give no
// message.
INSTANTIATE_TEST_SUITE_P(
    Cases, ListMessage,
    ::testing::Values(
        MessageCase{"AllTooLong", {"*fontPattern: kl4*", "*maxLen: 39"}, 0,
                    "None of the 2 names listed is at most 39 bytes long: raise maxLen"},
        MessageCase{"OneNameTooLong", {"*fontPattern: kl11-*"}, 0,
                    "None of the 1 name listed is at most 10 bytes long: raise maxLen"},
        MessageCase{"MaxLenZero", {"*fontPattern: kl*", "*maxLen: 0"}, 0,
                    "None of the 5 names listed is at most 0 bytes long: raise maxLen"},
        MessageCase{"MaxLenOne", {"*fontPattern: kl*", "*maxLen: 1"}, 0,
                    "None of the 5 names listed is at most 1 byte long: raise maxLen"},
        MessageCase{"AllTooLongAndAsManyAsAsked", {"*fontPattern: kl*", "*maxLen: 9", "*maxFont: 5"}, 0,
                    "None of the 5 names listed is at most 9 bytes long: raise maxLen, or maxFont"},
        MessageCase{"AllTooLongAndTheMostOneRequestReturns", {"*fontPattern: kmany-*", "*maxFont: 70000"}, 0,
                    "None of the 65,535 names listed is at most 10 bytes long: raise maxLen, or narrow "
                    "fontPattern"},
        MessageCase{"AsManyAsAsked", {"*fontPattern: kf-*", "*maxFont: 2"}, 2,
                    "The server listed 2 names, as many as maxFont asks for: the list may be cut; raise "
                    "maxFont"},
        MessageCase{"OneAsAsked", {"*fontPattern: kf-*", "*maxFont: 1"}, 1,
                    "The server listed 1 name, as many as maxFont asks for: the list may be cut; raise "
                    "maxFont"},
        // The request's count is 16 bits: -65531 asks for 5 names.
        MessageCase{"NegativeMaxFontAsItWraps", {"*fontPattern: kl*", "*maxLen: -1", "*maxFont: -65531"}, 5,
                    "The server listed 5 names, as many as maxFont asks for: the list may be cut; raise "
                    "maxFont"},
        MessageCase{"SomeKeptFewerThanAsked", {"*fontPattern: kl*"}, 1, nullptr},
        MessageCase{"AllKeptOneFewerThanAsked", {"*fontPattern: kl*", "*maxLen: -1", "*maxFont: 6"}, 5,
                    nullptr}),
    [](const ::testing::TestParamInfo<MessageCase> &info) { return std::string(info.param.label); });

// A plain TEST can share this name because the parameterized tests are registered under the suite
// name "Cases/ListMessage".
TEST(ListMessage, IsALabelInTheMainWindowsMessageAreaBelowTheList)
{
    // The pattern lists only the 40- and 41-byte names, both over the limit, so the message is
    // certain to appear.
    App app = startKestrin({"-xrm", "*fontPattern: kl4*", "-xrm", "*maxLen: 39"});
    Widget mainWindow = XtNameToWidget(app.toplevel, "main_window");
    Widget message = messageWindowOf(app.toplevel);
    ASSERT_NE(message, nullptr);
    EXPECT_STREQ(XtName(message), "message");
    EXPECT_EQ(XtClass(message), xmLabelWidgetClass);
    EXPECT_EQ(XtParent(message), mainWindow);
    EXPECT_EQ(XtNameToWidget(app.toplevel, "main_window.message"), message);
    EXPECT_TRUE(XtIsManaged(message));
    EXPECT_TRUE(isViewable(message));
    EXPECT_TRUE(fontButtons(app.toplevel).empty());
    // The list area stays on screen although it holds no buttons.
    EXPECT_TRUE(isViewable(rowColumnOf(app.toplevel)));
    // One line, across the bottom of the main window, under the frame.
    Widget frame = XtNameToWidget(app.toplevel, "main_window.frame");
    // Both are children of the main window, so their Y positions share one origin and can be
    // compared directly.
    EXPECT_GE(XtY(message), XtY(frame) + XtHeight(frame));
    // The menu bar is one line high, so staying under twice its height shows that the text did not
    // wrap.
    EXPECT_LT(XtHeight(message), 2 * XtHeight(XtNameToWidget(app.toplevel, "main_window.menu_bar")));
}

// kmany-NNNNN: 70,000 names, more than one request can return.
struct CountCase {
    const char *label;
    int maxFont;
    // The number expected after the cut to what one request can return, so it can be lower than
    // maxFont.
    size_t buttons;
};

void PrintTo(const CountCase &c, std::ostream *os) { *os << c.label; }

class MaxFont : public ::testing::TestWithParam<CountCase> {};

TEST_P(MaxFont, BoundsTheNamesListed)
{
    const CountCase &c = GetParam();
    // The names are 11 bytes long, one over the default limit, so the length filter has to be off
    // for the count to be seen alone.
    App app = startKestrin({"-xrm", "*fontPattern: kmany-*", "-xrm", "*maxLen: -1", "-xrm",
                            "*maxFont: " + std::to_string(c.maxFont)},
                           false);
    // The resource keeps the value given, 70000 for instance; only the count asked of the server
    // is bounded.
    EXPECT_EQ(appData.maxFont, c.maxFont);
    auto names = fontButtonNames(app.toplevel);
    EXPECT_EQ(names.size(), c.buttons);
    // Asks for c.buttons, not c.maxFont: a direct request for 70000 would wrap and return 4464
    // names.
    EXPECT_EQ(names, listedFonts(app.toplevel, "kmany-*", static_cast<int>(c.buttons)));
}

INSTANTIATE_TEST_SUITE_P(
    Counts, MaxFont,
    ::testing::Values(CountCase{"FewerThanMatch", 5, 5},
                      CountCase{"One", 1, 1},
                      // 65536 would be cut to 0 by the 16-bit count field, 70000 to 4464.
                      CountCase{"AboveTheProtocolLimit", 65536, 65535},
                      CountCase{"FarAboveTheProtocolLimit", 70000, 65535}),
    [](const ::testing::TestParamInfo<CountCase> &info) { return std::string(info.param.label); });

TEST(MaxFont, FixtureHasMoreNamesThanOneRequestReturns)
{
    // What the two cases above rely on: the server holds more kmany-* names
    // than the largest count, and Xlib's own cut of larger counts.
    App app = startKestrin({"-xrm", "*fontPattern: kf-*"}, false);
    EXPECT_EQ(listedFonts(app.toplevel, "kmany-*", 65535).size(), 65535u);
    EXPECT_EQ(listedFonts(app.toplevel, "kmany-*", 70000).size(), 70000u - 65536u);
    EXPECT_TRUE(listedFonts(app.toplevel, "kmany-*", 65536).empty());
}

struct NoNamesCase {
    const char *label;
    // Complete arguments, each -xrm included, unlike the bare resource lines of MessageCase.
    std::vector<std::string> args;
};

void PrintTo(const NoNamesCase &c, std::ostream *os) { *os << c.label; }

class NoNames : public ::testing::TestWithParam<NoNamesCase> {};

TEST_P(NoNames, SaysSoOnStandardErrorAndExitsZero)
{
    // This style runs the test binary anew for the child instead of going on in a forked copy, so
    // the child does not inherit an open X connection. It must be set before EXPECT_EXIT.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The program has to exit inside startKestrin. If that returns, _Exit(3) ends the child with a
    // status that cannot pass for 0. The anchors make the line the whole of standard error, so
    // further output fails as well.
    EXPECT_EXIT(
        {
            startKestrin(GetParam().args, false);
            std::_Exit(3);
        },
        ::testing::ExitedWithCode(0), "^No font on your server, exit\n$");
}

// The second case has matching fonts but asks for none of them, and must end just like a pattern
// without a match.
INSTANTIATE_TEST_SUITE_P(
    Start, NoNames,
    ::testing::Values(NoNamesCase{"PatternMatchesNothing", {"-xrm", "*fontPattern: no-such-font-*"}},
                      NoNamesCase{"MaxFontZero", {"-xrm", "*fontPattern: kf-*", "-xrm", "*maxFont: 0"}}),
    [](const ::testing::TestParamInfo<NoNamesCase> &info) { return std::string(info.param.label); });

class ButtonKind : public ::testing::TestWithParam<bool> {};

TEST_P(ButtonKind, UseGadgetChoosesGadgetsOrWidgetsWithTheSameLabelAndCallback)
{
    bool gadgets = GetParam();
    App app = startKestrin({"-xrm", "*fontPattern: kf-*", "-xrm",
                            std::string("*useGadget: ") + (gadgets ? "True" : "False")});
    auto buttons = fontButtons(app.toplevel);
    // Stops here on a wrong count, since the loop below would pass without checking anything if
    // the list were empty.
    ASSERT_EQ(buttons.size(), 2u);
    for (Widget b : buttons) {
        EXPECT_EQ(XtClass(b), gadgets ? xmPushButtonGadgetClass : xmPushButtonWidgetClass);
        EXPECT_EQ(XmIsGadget(b), gadgets);
        EXPECT_EQ(stringResource(b, XmNlabelString), XtName(b));
        // Comparing whole lists also requires that the callback is there once and is the only one.
        EXPECT_EQ(callbackProcs(b, XmNarmCallback), std::vector<XtCallbackProc>{fontButtonArmCallback});
        EXPECT_TRUE(isViewable(b));
    }
}

INSTANTIATE_TEST_SUITE_P(UseGadget, ButtonKind, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             // A bool has no label of its own, so the test name is chosen here.
                             return std::string(info.param ? "Gadgets" : "Widgets");
                         });
