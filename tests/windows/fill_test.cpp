// The font list while it fills, in the test's own process: the message line
// counts the buttons, the view stays where it was put, End reaches the last
// button made so far, the arrow keys move over the buttons as they lie
// (during the fill and once it is complete), and the filter, type-ahead and
// the wheel work on the buttons made so far.
#include <gtest/gtest.h>

#include "fonts/counts.h"
#include "windows/fontlist.h"
#include "inprocess.h"

#include <X11/keysym.h>
#include <Xm/ScrolledW.h>
#include <Xm/TextF.h>
#include <Xm/XmP.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

using namespace harness;

namespace {

std::vector<std::string> listArgs(const std::string &pattern, int maxFont, bool gadgets = true)
{
    return {"-geometry", "600x400",
            "-xrm", "*fontPattern: " + pattern,
            "-xrm", "*maxFont: " + std::to_string(maxFont),
            "-xrm", "*maxLen: -1",
            "-xrm", std::string("*useGadget: ") + (gadgets ? "True" : "False")};
}

// One column of 400 names (ff000sans and ff008sans) or a grid of them.
const char *const oneColumnPattern = "-kscale-ff00?sans*";
const char *const gridPattern = "-kscale-*";
// Buttons a step makes past the first screen: a few steps for each list.
const int oneColumnStep = 100, gridStep = 1000;

int indexOf(Widget rowColumn, Widget w)
{
    std::vector<Widget> buttons = childrenOf(rowColumn);
    for (size_t i = 0; i < buttons.size(); i++)
        if (buttons[i] == w)
            return static_cast<int>(i);
    return -1;
}

// Whether the clip window shows `w` whole, or the part of it along `axis`
// ('x' or 'y') only.
bool shown(Widget w, char axis = 0)
{
    Widget clip = XtParent(XtParent(w));
    Position bx, by, cx, cy;
    XtTranslateCoords(w, 0, 0, &bx, &by);
    XtTranslateCoords(clip, 0, 0, &cx, &cy);
    bool across = bx >= cx && bx + XtWidth(w) <= cx + XtWidth(clip);
    bool down = by >= cy && by + XtHeight(w) <= cy + XtHeight(clip);
    return axis == 'x' ? across : axis == 'y' ? down : across && down;
}

void keys(const std::vector<std::string> &names)
{
    std::vector<std::string> argv = {"xdotool", "key", "--delay", "30"};
    argv.insert(argv.end(), names.begin(), names.end());
    ASSERT_EQ(run(argv, {{"DISPLAY", testServer().display()}}).status, 0);
}

// Puts the pointer on a button, which gives it the keyboard focus.
void pointAt(const App &app, Widget button)
{
    Position x, y;
    XtTranslateCoords(button, 4, 4, &x, &y);
    ASSERT_EQ(run({"xdotool", "mousemove", std::to_string(x), std::to_string(y)},
                  {{"DISPLAY", testServer().display()}}).status, 0);
    processEvents(app);
    ASSERT_EQ(XmGetFocusWidget(app.toplevel), button);
}

}  // namespace

struct MessageCase {
    const char *label;
    const char *pattern;
    int maxFont;
    int perStep;
    const char *complete;  // the line once the list is complete; null: none
};

void PrintTo(const MessageCase &c, std::ostream *os) { *os << c.label; }

class WhileTheListFills : public ::testing::TestWithParam<MessageCase> {};

TEST_P(WhileTheListFills, TheMessageLineCountsTheButtonsMadeThenSaysWhatItSaysOfTheList)
{
    const MessageCase &c = GetParam();
    FillSteps steps(c.perStep);
    App app = startKestrin(listArgs(c.pattern, c.maxFont), true, false);
    Widget rowColumn = rowColumnOf(app.toplevel);
    int filling = 0;
    for (growFontList(app); fontListFilling(rowColumn); growFontList(app)) {
        filling++;
        int made = fontButtonsMade(rowColumn), total = fontButtonsInList(rowColumn);
        ASSERT_LT(made, total);
        EXPECT_EQ(static_cast<int>(childrenOf(rowColumn).size()), made);
        Widget message = messageWindowOf(app.toplevel);
        ASSERT_NE(message, nullptr);
        EXPECT_STREQ(XtName(message), "message");
        EXPECT_EQ(stringResource(message, XmNlabelString),
                  "Listing fonts: " + countText(made, total));
    }
    EXPECT_GE(filling, 2) << "the list was made in fewer steps than the test needs";
    EXPECT_EQ(fontButtonsMade(rowColumn), fontButtonsInList(rowColumn));
    Widget message = messageWindowOf(app.toplevel);
    if (!c.complete) {
        EXPECT_EQ(message, nullptr);
        EXPECT_EQ(XtNameToWidget(app.toplevel, "*message"), nullptr);
    } else {
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(stringResource(message, XmNlabelString), c.complete);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lists, WhileTheListFills,
    ::testing::Values(
        MessageCase{"OneColumnThatSaysNothingOnceComplete", oneColumnPattern, 65535,
                    oneColumnStep, nullptr},
        MessageCase{"GridThatMayBeCut", gridPattern, 5000, gridStep,
                    "The server listed 5,000 names, as many as maxFont asks for: the list may be "
                    "cut; raise maxFont"}),
    [](const auto &info) { return std::string(info.param.label); });

// A list that its first screen holds whole is complete before the window
// maps: no line ever counts its buttons (no "message" label is made at all,
// not even for a moment), and nothing is left to fill.
void noteCreated(Widget, XtPointer names, XtPointer call)
{
    auto *created = static_cast<XtCreateHookData>(call);
    static_cast<std::vector<std::string> *>(names)->push_back(XtName(created->widget));
}

TEST(ListInItsFirstScreen, IsCompleteAtOnceAndNeverCountsItsButtons)
{
    App app = startKestrin(listArgs("kl*", 65535), false, false);
    std::vector<std::string> created;
    XtAddCallback(XtHooksOfDisplay(XtDisplay(app.toplevel)), XtNcreateHook, noteCreated, &created);
    XtRealizeWidget(app.toplevel);
    Widget rowColumn = rowColumnOf(app.toplevel);
    int total = fontButtonsInList(rowColumn);
    ASSERT_GT(total, 1);
    ASSERT_LT(total, 10);
    growFontList(app);
    EXPECT_FALSE(fontListFilling(rowColumn));
    EXPECT_EQ(fontButtonsMade(rowColumn), total);
    EXPECT_EQ(std::count(created.begin(), created.end(), "message"), 0);
    EXPECT_EQ(messageWindowOf(app.toplevel), nullptr);
}

struct ViewCase {
    const char *label;
    const char *pattern;
    int maxFont;
    int perStep;
};

void PrintTo(const ViewCase &c, std::ostream *os) { *os << c.label; }

class ViewWhileTheListFills : public ::testing::TestWithParam<ViewCase> {};

TEST_P(ViewWhileTheListFills, StaysWhereTheUserPutIt)
{
    const ViewCase &c = GetParam();
    FillSteps steps(c.perStep);
    App app = startKestrin(listArgs(c.pattern, c.maxFont), true, false);
    Widget rowColumn = rowColumnOf(app.toplevel);
    Widget swindow = XtNameToWidget(app.toplevel, "*swindow");
    growFontList(app);
    growFontList(app);
    ASSERT_TRUE(fontListFilling(rowColumn));
    // Down to the last of the buttons made from the first on.
    int made = 0;
    while (fontButtonAt(rowColumn, made))
        made++;
    Widget target = fontButtonAt(rowColumn, made - 1);
    ASSERT_NE(target, nullptr);
    XmScrollVisible(swindow, target, 0, 0);
    processEvents(app);
    ASSERT_LT(XtY(rowColumn), 0) << "the view did not move";
    Position x = XtX(rowColumn), y = XtY(rowColumn);
    ASSERT_TRUE(shown(target));
    while (fontListFilling(rowColumn))
        growFontList(app);
    EXPECT_EQ(XtX(rowColumn), x);
    EXPECT_EQ(XtY(rowColumn), y);
    EXPECT_TRUE(shown(target));
}

INSTANTIATE_TEST_SUITE_P(Lists, ViewWhileTheListFills,
                         ::testing::Values(ViewCase{"OneColumn", oneColumnPattern, 65535, oneColumnStep},
                                           ViewCase{"Grid", gridPattern, 5000, gridStep}),
                         [](const auto &info) { return std::string(info.param.label); });

// End on a scroll bar (the keyboard reaches it with Tab) scrolls the view
// to the list's end: while the list fills, the vertical one shows the last
// button of the one column made so far and the horizontal one the column
// being filled.
TEST(EndKeyWhileTheListFills, ReachesTheLastButtonMadeSoFar)
{
    struct Case {
        const char *what;
        const char *pattern;
        int maxFont;
        int perStep;
        std::vector<std::string> keys;
        char axis;  // along which the last button is brought into view
    } cases[] = {
        {"one column, the vertical scroll bar", oneColumnPattern, 65535, oneColumnStep,
         {"Tab", "End"}, 'y'},
        {"grid, the horizontal scroll bar", gridPattern, 5000, gridStep, {"Tab", "Tab", "End"},
         'x'},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        FillSteps steps(c.perStep);
        App app = startKestrin(listArgs(c.pattern, c.maxFont), true, false);
        Widget rowColumn = rowColumnOf(app.toplevel);
        growFontList(app);
        growFontList(app);
        ASSERT_TRUE(fontListFilling(rowColumn));
        std::vector<Widget> buttons = childrenOf(rowColumn);
        // The last in the list's order among those made, and the furthest down or right.
        Widget last = nullptr;
        for (int i = fontButtonsInList(rowColumn) - 1; i >= 0 && !last; i--)
            last = fontButtonAt(rowColumn, i);
        Widget furthest = buttons.back();
        for (Widget b : buttons)
            if ((c.axis == 'y' ? XtY(b) > XtY(furthest) : XtX(b) > XtX(furthest)))
                furthest = b;
        ASSERT_FALSE(shown(furthest, c.axis));
        pointAt(app, buttons[0]);
        keys(c.keys);
        processEvents(app, 100);
        EXPECT_TRUE(shown(furthest, c.axis)) << XtName(furthest);
        if (c.axis == 'x') {
            EXPECT_TRUE(shown(last, 'x')) << XtName(last);
        }
        XtDestroyApplicationContext(app.context);
    }
}

// The arrow keys as the buttons lie: Up and Down along a column, Left and
// Right along a row, into the next column or row at the ends; Tab to the
// scroll bars and back.  While the list fills, over the buttons made.
TEST(Keyboard, ArrowsFollowTheGridAndTabReachesTheScrollBars)
{
    for (bool complete : {true, false}) {
        SCOPED_TRACE(complete ? "complete list" : "while the list fills");
        App app = startKestrin(listArgs(gridPattern, 3000), true, complete);
        Widget rowColumn = rowColumnOf(app.toplevel);
        if (!complete) {
            growFontList(app);
            ASSERT_TRUE(fontListFilling(rowColumn));
        }
        // The rows of a column: the index of the second column's first button.
        Widget first = fontButtonAt(rowColumn, 0);
        int rows = 1;
        while (rows < fontButtonsInList(rowColumn) &&
               (!fontButtonAt(rowColumn, rows) || XtX(fontButtonAt(rowColumn, rows)) == XtX(first)))
            rows++;
        ASSERT_GT(rows, 3);
        ASSERT_LT(2 * rows + 1, fontButtonsInList(rowColumn));
        pointAt(app, first);
        struct Step {
            const char *key;
            int index;
        };
        std::vector<Step> steps =
            complete ? std::vector<Step>{{"Down", 1}, {"Right", rows + 1}, {"Right", 2 * rows + 1},
                                         {"Left", rows + 1}, {"Up", rows}, {"Left", 0}, {"Down", 1}}
                     : std::vector<Step>{{"Down", 1}, {"Right", rows + 1}, {"Left", 1}};
        for (const auto &s : steps) {
            SCOPED_TRACE(s.key);
            keys({s.key});
            processEvents(app);
            EXPECT_EQ(indexOf(rowColumn, XmGetFocusWidget(app.toplevel)),
                      indexOf(rowColumn, fontButtonAt(rowColumn, s.index)));
            EXPECT_TRUE(shown(XmGetFocusWidget(app.toplevel)));
        }
        Widget swindow = XtNameToWidget(app.toplevel, "*swindow");
        Widget vertical = nullptr, horizontal = nullptr;
        XtVaGetValues(swindow, XmNverticalScrollBar, &vertical, XmNhorizontalScrollBar,
                      &horizontal, nullptr);
        for (Widget expected : {vertical, horizontal, fontButtonAt(rowColumn, 0)}) {
            keys({"Tab"});
            processEvents(app);
            EXPECT_EQ(XmGetFocusWidget(app.toplevel), expected);
        }
        XtDestroyApplicationContext(app.context);
    }
}

// The filter, type-ahead and the wheel while the list fills.  A filter set
// early shows only the matching buttons made so far, placed as a list of
// those names alone would place them, and the list ends as that list.
class FilterWhileTheListFills : public ::testing::TestWithParam<bool> {};

TEST_P(FilterWhileTheListFills, ShowsWhatMatchesAndEndsAsAListOfThoseNamesAlone)
{
    bool gadgets = GetParam();
    auto args = [&](const char *pattern, int count) {
        std::vector<std::string> a = listArgs(pattern, count, gadgets);
        a.insert(a.end(), {"-xrm", "*showFilter: True"});
        return a;
    };
    // Families ff000 to ff009 alone: two columns.  That program stays (see finder_test.cpp).
    std::map<std::string, std::pair<int, int>> alone;
    App aloneApp = startKestrin(args("-kscale-ff00?*", 2000));
    for (Widget b : fontButtons(aloneApp.toplevel))
        alone[XtName(b)] = {XtX(b), XtY(b)};
    ASSERT_EQ(alone.size(), 2000u);

    App app = startKestrin(args(gridPattern, 5000), true, false);
    Widget rowColumn = rowColumnOf(app.toplevel);
    growFontList(app);
    Widget filter = XtNameToWidget(app.toplevel, "*filter");
    XmTextFieldSetString(filter, const_cast<char *>("-kscale-ff00"));
    processEvents(app);
    int steps = 0;
    auto check = [&] {
        int shown = 0, wrong = 0;
        for (Widget b : childrenOf(rowColumn)) {
            if (!XtIsManaged(b))
                continue;
            shown++;
            auto place = alone.find(XtName(b));
            if ((place == alone.end() ||
                 place->second != std::make_pair(int(XtX(b)), int(XtY(b)))) && wrong++ < 3)
                ADD_FAILURE() << XtName(b) << " shown at " << XtX(b) << "," << XtY(b);
        }
        EXPECT_EQ(wrong, 0);
        return shown;
    };
    while (fontListFilling(rowColumn)) {
        SCOPED_TRACE(fontButtonsMade(rowColumn));
        check();
        growFontList(app);
        steps++;
    }
    EXPECT_GE(steps, 2);
    EXPECT_EQ(check(), 2000);
    EXPECT_EQ(stringResource(XtNameToWidget(app.toplevel, "*filter_count"), XmNlabelString),
              "2,000 of 5,000");
}

INSTANTIATE_TEST_SUITE_P(Kinds, FilterWhileTheListFills, ::testing::Values(true, false),
                         [](const auto &info) { return info.param ? "Gadgets" : "Widgets"; });

TEST(FindingWhileTheListFills, TypeAheadAndTheWheelReachTheButtonsMadeSoFar)
{
    App app = startKestrin(listArgs(gridPattern, 5000), true, false);
    Widget rowColumn = rowColumnOf(app.toplevel);
    growFontList(app);
    growFontList(app);
    ASSERT_TRUE(fontListFilling(rowColumn));
    // Families have 200 names: bold-i, bold-r, medium-i, medium-r, 50 each.
    Widget target = fontButtonAt(rowColumn, 150);
    ASSERT_NE(target, nullptr);
    ASSERT_EQ(std::string(XtName(target)).rfind("-kscale-ff000sans-medium-r", 0), 0u);
    ASSERT_FALSE(shown(target));
    pointAt(app, fontButtonAt(rowColumn, 0));
    typeStamped(app.toplevel, "-kscale-ff000sans-medium-r",
                XtLastTimestampProcessed(XtDisplay(app.toplevel)) + 1);
    settle(app);
    EXPECT_EQ(XmGetFocusWidget(app.toplevel), target);
    EXPECT_TRUE(shown(target));

    Position y = XtY(rowColumn);
    ASSERT_EQ(run({"xdotool", "click", "5"}, {{"DISPLAY", testServer().display()}}).status, 0);
    processEvents(app, 100);
    EXPECT_LT(XtY(rowColumn), y) << "the wheel did not scroll the list";
    EXPECT_TRUE(fontListFilling(rowColumn));
}

// Widget buttons made while the list is shown get their windows in batches,
// mapped while the row-column is unmapped for a moment: a press the server
// handles then reaches the clip window, and goes to the button under it.
TEST(WhileTheListFills, APressThatReachesTheClipWindowGoesToTheButtonUnderIt)
{
    App app = startKestrin(listArgs(gridPattern, 5000, false), true, false);
    Widget rowColumn = rowColumnOf(app.toplevel);
    growFontList(app);
    Widget button = fontButtonAt(rowColumn, 1);
    ASSERT_NE(button, nullptr);
    Widget clip = XtParent(rowColumn);
    ASSERT_TRUE(popupsOf(clip).empty());
    XEvent event{};
    event.xbutton.type = ButtonPress;
    event.xbutton.display = XtDisplay(clip);
    event.xbutton.window = XtWindow(clip);
    event.xbutton.root = DefaultRootWindow(XtDisplay(clip));
    event.xbutton.button = Button1;
    event.xbutton.same_screen = True;
    event.xbutton.time = XtLastTimestampProcessed(XtDisplay(clip));
    event.xbutton.x = XtX(rowColumn) + XtX(button) + 5;
    event.xbutton.y = XtY(rowColumn) + XtY(button) + 5;
    XtDispatchEvent(&event);
    event.xbutton.type = ButtonRelease;
    event.xbutton.state = Button1Mask;
    XtDispatchEvent(&event);
    processEvents(app);
    std::vector<Widget> dialogs = popupsOf(clip);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(stringResource(XtNameToWidget(dialogs[0], "fontbox"), XmNdialogTitle),
              XtName(button));
}

// Queued input ends a step early where the test asks for it (as by the
// clock a press or a key ends a chunk), and only then: the next step, with
// nothing queued, makes its whole count.
TEST(StepsWhileTheListFills, QueuedInputEndsAStepEarlyWhereAskedFor)
{
    for (bool inputEnds : {true, false}) {
        SCOPED_TRACE(inputEnds ? "input ends a step" : "input does not end a step");
        FillSteps steps(gridStep, inputEnds);
        App app = startKestrin(listArgs(gridPattern, 5000), true, false);
        Widget rowColumn = rowColumnOf(app.toplevel);
        growFontList(app);
        ASSERT_TRUE(fontListFilling(rowColumn));
        Display *dpy = XtDisplay(app.toplevel);
        XEvent key{};
        key.xkey.type = KeyPress;
        key.xkey.display = dpy;
        key.xkey.window = XtWindow(app.toplevel);
        key.xkey.root = DefaultRootWindow(dpy);
        key.xkey.same_screen = True;
        key.xkey.keycode = XKeysymToKeycode(dpy, XK_Shift_L);
        key.xkey.time = XtLastTimestampProcessed(dpy);
        XPutBackEvent(dpy, &key);
        int before = fontButtonsMade(rowColumn);
        ASSERT_TRUE(fontListStep(rowColumn));
        int made = fontButtonsMade(rowColumn) - before;
        if (inputEnds) {
            EXPECT_GT(made, 0);
            EXPECT_LT(made, gridStep);
        } else {
            EXPECT_EQ(made, gridStep);
        }
        settle(app);
        before = fontButtonsMade(rowColumn);
        growFontList(app);
        EXPECT_EQ(fontButtonsMade(rowColumn) - before, gridStep);
        XtDestroyApplicationContext(app.context);
    }
}
