// Finding a font in the list, in the test's own process: the filter bar's
// widgets, the buttons and count it leaves for real keystrokes, the message
// line, the grid placed again without gaps, and type-ahead's focus.
#include <gtest/gtest.h>

#include "drive.h"
#include "inprocess.h"

#include <X11/Xlib.h>
#include <Xm/Form.h>
#include <Xm/Label.h>
#include <Xm/MainW.h>
#include <Xm/TextF.h>
#include <Xm/XmP.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace harness;

namespace {

std::vector<std::string> withFilter(std::vector<std::string> args)
{
    args.insert(args.end(), {"-xrm", "*showFilter: True"});
    return args;
}

// xdotool against `display`; the events reach the program once it handles
// them (processEvents).
void xdo(const std::string &display, const std::vector<std::string> &args)
{
    auto r = xdotool(display, args);
    ASSERT_EQ(r.status, 0) << r.err;
}

// Moves the pointer onto `w` (no window manager: the keyboard follows it).
void pointAt(const std::string &display, Widget w)
{
    Position x = 0, y = 0;
    XtTranslateCoords(w, 4, 4, &x, &y);
    xdo(display, {"mousemove", "--sync", std::to_string(x), std::to_string(y)});
}

bool inView(Widget button, Widget clip)
{
    Position bx, by, cx, cy;
    XtTranslateCoords(button, 0, 0, &bx, &by);
    XtTranslateCoords(clip, 0, 0, &cx, &cy);
    return by >= cy && by + XtHeight(button) <= cy + XtHeight(clip) && bx >= cx &&
           bx < cx + XtWidth(clip);
}

}  // namespace

TEST(FilterBar, IsTheCommandAreaHoldingTheFieldAndTheCountAndHasTheFocus)
{
    App app = startKestrin(withFilter({"-xrm", "*fontPattern: -kscale-*", "-xrm", "*maxFont: 1234",
                                       "-xrm", "*maxLen: -1"}));
    Widget mainWindow = XtNameToWidget(app.toplevel, "main_window");
    Widget bar = XtNameToWidget(mainWindow, "filter_bar");
    ASSERT_NE(bar, nullptr);
    Widget command = nullptr;
    XtVaGetValues(mainWindow, XmNcommandWindow, &command, nullptr);
    EXPECT_EQ(command, bar);
    EXPECT_EQ(XtClass(bar), xmFormWidgetClass);
    auto children = childrenOf(bar);
    // The has field after them (has_test).
    ASSERT_EQ(children.size(), 5u);
    EXPECT_STREQ(XtName(children[0]), "filter");
    EXPECT_EQ(XtClass(children[0]), xmTextFieldWidgetClass);
    EXPECT_STREQ(XtName(children[1]), "filter_count");
    EXPECT_EQ(XtClass(children[1]), xmLabelWidgetClass);
    EXPECT_EQ(stringResource(children[1], XmNlabelString), "1,234 of 1,234");
    for (Widget w : {bar, children[0], children[1]})
        EXPECT_TRUE(XtIsManaged(w) && isViewable(w)) << XtName(w);
    // Above the list, under the menu bar.
    Widget menuBar = XtNameToWidget(mainWindow, "menu_bar"), frame = XtNameToWidget(mainWindow, "frame");
    EXPECT_GE(XtY(bar), XtY(menuBar) + XtHeight(menuBar));
    EXPECT_LE(XtY(bar) + XtHeight(bar), XtY(frame));

    pointAt(testServer().display(), frame);
    processEvents(app);
    EXPECT_EQ(XmGetFocusWidget(app.toplevel), children[0]);
}

// ---------------------------------------------------------------------------
// Typed filters on the fonts of Debian's standard X font packages: the
// buttons shown are the names the server lists for the same pattern, in
// its order, and the count says how many; Escape brings them all back.

namespace {

// kestrin in this process on a server of its own that serves the standard set.
struct OnStandardSet {
    XServer server{debianFontPath("standard")};
    App app;
    explicit OnStandardSet(std::vector<std::string> args)
    {
        args.insert(args.begin(), {"-display", server.display(), "-geometry", "800x600+0+0"});
        app = startKestrin(withFilter(args));
    }
    std::vector<std::string> listed(const std::string &pattern) const
    {
        return listedFonts(app.toplevel, pattern.c_str(), 65535);
    }
};

}  // namespace

struct TypedCase {
    const char *label;
    std::string typed;
    std::optional<std::string> serverPattern;  // nullopt: nothing matches
};
void PrintTo(const TypedCase &c, std::ostream *os) { *os << c.label; }

class TypedFilter : public ::testing::TestWithParam<TypedCase> {};

TEST_P(TypedFilter, ShowsWhatTheServerMatchesAndCountsIt)
{
    const TypedCase &c = GetParam();
    OnStandardSet on({"-xrm", "*maxLen: -1", "-xrm", "*maxFont: 65535"});
    Widget filter = XtNameToWidget(on.app.toplevel, "*filter");
    Widget count = XtNameToWidget(on.app.toplevel, "*filter_count");
    ASSERT_TRUE(filter && count);
    std::vector<std::string> all = on.listed("*");
    ASSERT_GE(all.size(), 1000u);
    ASSERT_LT(all.size(), 10000u);
    std::string total = std::to_string(all.size());
    total.insert(1, ",");
    ASSERT_EQ(stringResource(count, XmNlabelString), total + " of " + total);
    ASSERT_EQ(messageWindowOf(on.app.toplevel), nullptr);

    const std::string display = on.server.display();
    pointAt(display, filter);
    xdo(display, {"type", "--delay", "5", "--", c.typed});
    processEvents(on.app);
    EXPECT_EQ(textFieldValue(filter), c.typed);

    std::vector<std::string> expected = c.serverPattern ? on.listed(*c.serverPattern) : std::vector<std::string>{};
    EXPECT_EQ(shownNames(on.app.toplevel), expected);
    EXPECT_EQ(stringResource(count, XmNlabelString), std::to_string(expected.size()) + " of " + total);
    Widget message = messageWindowOf(on.app.toplevel);
    if (expected.empty()) {
        ASSERT_NE(message, nullptr);
        EXPECT_STREQ(XtName(message), "message");
        EXPECT_TRUE(isViewable(message));
        EXPECT_EQ(stringResource(message, XmNlabelString), "No font name matches");
    } else {
        EXPECT_TRUE(!message || !XtIsManaged(message));
    }

    xdo(display, {"key", "Escape"});
    processEvents(on.app);
    EXPECT_EQ(shownNames(on.app.toplevel), all);
    EXPECT_EQ(stringResource(count, XmNlabelString), total + " of " + total);
    message = messageWindowOf(on.app.toplevel);
    EXPECT_TRUE(!message || !XtIsManaged(message)) << "the message line stayed";
}

INSTANTIATE_TEST_SUITE_P(
    Texts, TypedFilter,
    ::testing::Values(
        TypedCase{"Substring", "lucidatypewriter", "*lucidatypewriter*"},
        TypedCase{"SubstringInCapitals", "COURIER-BOLD-O", "*courier-bold-o*"},
        TypedCase{"PatternWithStars", "*-helvetica-*-r-*-24-*", "*-helvetica-*-r-*-24-*"},
        TypedCase{"PatternWithQuestionMarks", "-adobe-times-medium-?-normal--1?-*",
                  "-adobe-times-medium-?-normal--1?-*"},
        TypedCase{"PatternIsTheWholeName", "-misc-fixed-*", "-misc-fixed-*"},
        TypedCase{"NoName", "no-such-font", std::nullopt},
        TypedCase{"NoNameForThePattern", "*-helvetica-*-1?-nowhere", std::nullopt}),
    [](const auto &info) { return std::string(info.param.label); });

// The message line under the list says what it said before once names
// match again, or goes; Return with nothing shown arms nothing.
TEST(FilterMessage, PutsBackTheListsOwnLine)
{
    App app = startKestrin(withFilter({"-xrm", "*fontPattern: kmany-*", "-xrm", "*maxFont: 50",
                                       "-xrm", "*maxLen: -1"}));
    Widget filter = XtNameToWidget(app.toplevel, "*filter");
    Widget message = messageWindowOf(app.toplevel);
    ASSERT_TRUE(filter && message);
    const std::string cut = stringResource(message, XmNlabelString);
    ASSERT_NE(cut.find("may be cut"), std::string::npos) << cut;

    XmTextFieldSetString(filter, const_cast<char *>("kmany-9"));
    processEvents(app);
    EXPECT_EQ(stringResource(messageWindowOf(app.toplevel), XmNlabelString), "No font name matches");
    size_t popups = popupsOf(XtParent(rowColumnOf(app.toplevel))).size();
    XtCallActionProc(filter, "activate", nullptr, nullptr, 0);
    processEvents(app);
    EXPECT_EQ(popupsOf(XtParent(rowColumnOf(app.toplevel))).size(), popups) << "a dialog for no button";

    XmTextFieldSetString(filter, const_cast<char *>("kmany-0001"));
    processEvents(app);
    EXPECT_EQ(shownNames(app.toplevel).size(), 10u);
    EXPECT_EQ(messageWindowOf(app.toplevel), message);
    EXPECT_EQ(stringResource(message, XmNlabelString), cut);
    EXPECT_TRUE(isViewable(message));
}

// ---------------------------------------------------------------------------
// A list longer than one column: the buttons shown are placed as a list of
// only those names would be, and an empty filter puts every button back
// where it was.

class FilterGrid : public ::testing::TestWithParam<bool> {};

TEST_P(FilterGrid, PlacesTheShownButtonsAsAListOfThemAloneAndPutsAllBack)
{
    bool gadgets = GetParam();
    auto args = [&](const char *pattern, int count) {
        return withFilter({"-xrm", std::string("*fontPattern: ") + pattern, "-xrm",
                           "*maxFont: " + std::to_string(count), "-xrm", "*maxLen: -1", "-xrm",
                           std::string("*useGadget: ") + (gadgets ? "True" : "False")});
    };
    // The names of families ff000 to ff009 alone: two columns.  (That
    // program stays: Motif keeps state of a closed display that a later
    // start-up in this process would trip over.)
    std::map<std::string, std::pair<int, int>> alone;
    App aloneApp = startKestrin(args("-kscale-ff00?*", 2000));
    for (Widget b : fontButtons(aloneApp.toplevel))
        alone[XtName(b)] = {XtX(b), XtY(b)};
    ASSERT_EQ(alone.size(), 2000u);

    App app = startKestrin(args("-kscale-*", 3000));
    std::vector<Widget> buttons = fontButtons(app.toplevel);
    ASSERT_EQ(buttons.size(), 3000u);
    std::vector<std::pair<int, int>> before;
    for (Widget b : buttons)
        before.push_back({XtX(b), XtY(b)});
    Widget rc = rowColumnOf(app.toplevel);
    Dimension widthBefore = XtWidth(rc);

    Widget filter = XtNameToWidget(app.toplevel, "*filter");
    XmTextFieldSetString(filter, const_cast<char *>("-kscale-ff00"));
    processEvents(app);
    int shown = 0, misplaced = 0;
    for (Widget b : buttons) {
        if (!XtIsManaged(b))
            continue;
        shown++;
        auto place = alone.find(XtName(b));
        ASSERT_NE(place, alone.end()) << XtName(b) << " is shown";
        if (place->second != std::make_pair(int(XtX(b)), int(XtY(b))) && misplaced++ < 3)
            ADD_FAILURE() << XtName(b) << " at " << XtX(b) << "," << XtY(b) << ", alone at "
                          << place->second.first << "," << place->second.second;
    }
    EXPECT_EQ(shown, 2000);
    EXPECT_EQ(misplaced, 0);
    EXPECT_LT(XtWidth(rc), widthBefore) << "the row-column kept the third column's width";
    EXPECT_EQ(stringResource(XtNameToWidget(app.toplevel, "*filter_count"), XmNlabelString),
              "2,000 of 3,000");

    XmTextFieldSetString(filter, const_cast<char *>(""));
    processEvents(app);
    misplaced = 0;
    for (size_t i = 0; i < buttons.size(); i++)
        if ((!XtIsManaged(buttons[i]) || before[i] != std::make_pair(int(XtX(buttons[i])), int(XtY(buttons[i])))) &&
            misplaced++ < 3)
            ADD_FAILURE() << XtName(buttons[i]) << " not back in its place";
    EXPECT_EQ(misplaced, 0);
    EXPECT_EQ(XtWidth(rc), widthBefore);
}

INSTANTIATE_TEST_SUITE_P(Kinds, FilterGrid, ::testing::Values(true, false),
                         [](const auto &info) { return info.param ? "Gadgets" : "Widgets"; });

// ---------------------------------------------------------------------------
// Type-ahead with real keystrokes: where the focus goes, and that the view
// shows it.

struct TypeAheadCase {
    const char *label;
    std::vector<std::string> typed;  // with the focus on the first button; "" for a pause
    const char *filter;             // set first, or null
    const char *startsWith;         // the focus goes to the first shown button named so...
    int after;                      // ...or this many buttons after it
};
void PrintTo(const TypeAheadCase &c, std::ostream *os) { *os << c.label; }

class TypeAhead : public ::testing::TestWithParam<TypeAheadCase> {};

TEST_P(TypeAhead, MovesTheFocusToTheNextButtonThatStartsWithThePrefix)
{
    const TypeAheadCase &c = GetParam();
    // Three families of 200 names each: ff000sans, ff001serif, ff002mono.
    App app = startKestrin(withFilter({"-geometry", "420x220", "-xrm", "*fontPattern: -kscale-*",
                                       "-xrm", "*maxFont: 600", "-xrm", "*maxLen: -1"}));
    std::vector<Widget> buttons = fontButtons(app.toplevel);
    ASSERT_EQ(buttons.size(), 600u);
    Widget clip = XtParent(rowColumnOf(app.toplevel));
    Widget filter = XtNameToWidget(app.toplevel, "*filter");
    if (c.filter) {
        XmTextFieldSetString(filter, const_cast<char *>(c.filter));
        processEvents(app);
    }
    std::vector<Widget> shown;
    for (Widget b : buttons)
        if (XtIsManaged(b))
            shown.push_back(b);
    size_t target = 0;
    while (target < shown.size() && std::string(XtName(shown[target])).rfind(c.startsWith, 0) != 0)
        target++;
    target += c.after;
    ASSERT_LT(target, shown.size());

    const std::string display = testServer().display();
    pointAt(display, filter);
    xdo(display, {"key", "Tab", "Tab"});  // past the has field
    processEvents(app);
    ASSERT_EQ(XmGetFocusWidget(app.toplevel), shown.front()) << "Tab did not go to the list";
    ASSERT_FALSE(inView(shown[target], clip));

    // Keys 20 ms apart; a pause is 1.2 s between two keys' times.
    Time time = XtLastTimestampProcessed(XtDisplay(app.toplevel)) + 1;
    for (const auto &text : c.typed) {
        if (text.empty())
            time += 1200;
        else
            time = typeStamped(app.toplevel, text, time) + 20;
    }
    settle(app);
    Widget focus = XmGetFocusWidget(app.toplevel);
    ASSERT_NE(focus, nullptr);
    EXPECT_STREQ(XtName(focus), XtName(shown[target]));
    EXPECT_TRUE(inView(focus, clip));
}

INSTANTIATE_TEST_SUITE_P(
    Prefixes, TypeAhead,
    ::testing::Values(
        TypeAheadCase{"AFamily", {"-kscale-ff002"}, nullptr, "-kscale-ff002", 0},
        TypeAheadCase{"CaseDoesNotCount", {"-KSCALE-FF002MONO-MEDIUM"}, nullptr,
                      "-kscale-ff002mono-medium", 0},
        TypeAheadCase{"NoMatchKeepsTheFocus", {"-kscale-ff002x"}, nullptr, "-kscale-ff002", 0},
        TypeAheadCase{"APauseStartsANewPrefix", {"-kscale-ff001", "", "-"}, nullptr, "-kscale-ff001", 1},
        TypeAheadCase{"WithoutAPauseThePrefixGrowsAndMatchesNothing", {"-kscale-ff001", "-"}, nullptr,
                      "-kscale-ff001", 0},
        TypeAheadCase{"OnlyShownButtons", {"-kscale-ff001serif-bold"}, "-r-",
                      "-kscale-ff001serif-bold-r", 0}),
    [](const auto &info) { return std::string(info.param.label); });
