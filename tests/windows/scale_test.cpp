// Long font lists, in the test's own process: every button there and
// reachable at the largest count, the layouts, and keyboard browsing with
// real key presses.
#include <gtest/gtest.h>

#include "drive.h"
#include "inprocess.h"
#include "fonts/layout.h"

#include <Xm/XmP.h>
#include <Xm/PushB.h>
#include <Xm/PushBG.h>
#include <Xm/RowColumn.h>
#include <Xm/ScrolledW.h>
#include <Xm/TextF.h>
#include <Xm/ToolTipT.h>
#include <Xm/TraitP.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

using namespace harness;

namespace {

const char *const scalePattern = "*fontPattern: -kscale-*";

std::vector<std::string> largeListArgs(int count, bool gadgets = true)
{
    return {"-xrm", scalePattern,
            "-xrm", "*maxFont: " + std::to_string(count),
            "-xrm", "*maxLen: -1",
            "-xrm", std::string("*useGadget: ") + (gadgets ? "True" : "False")};
}

unsigned char packingOf(Widget rc)
{
    unsigned char packing = 0;
    XtVaGetValues(rc, XmNpacking, &packing, nullptr);
    return packing;
}

// Whether every button lies inside the row-column as it is really sized,
// which itself fits a 16-bit window.
void expectAllInside(Widget rc, const std::vector<Widget> &buttons)
{
    ASSERT_LE(XtWidth(rc), 32767);
    ASSERT_LE(XtHeight(rc), 32767);
    int outside = 0;
    for (Widget b : buttons) {
        int right = XtX(b) + XtWidth(b), bottom = XtY(b) + XtHeight(b);
        if (XtX(b) < 0 || XtY(b) < 0 || right > XtWidth(rc) || bottom > XtHeight(rc)) {
            if (outside++ < 3)
                ADD_FAILURE() << XtName(b) << " at " << XtX(b) << "," << XtY(b) << " "
                              << XtWidth(b) << "x" << XtHeight(b) << " outside the row-column's "
                              << XtWidth(rc) << "x" << XtHeight(rc);
        }
    }
    EXPECT_EQ(outside, 0);
}

}  // namespace

// The places a grid gives `buttons` in their order, from the first one's
// pitch and the row-column's margins and spacing (layout.h).
std::vector<std::pair<int, int>> gridPlaces(Widget rc, const std::vector<Widget> &buttons)
{
    Dimension marginWidth = 0, marginHeight = 0, spacing = 0;
    XtVaGetValues(rc, XmNmarginWidth, &marginWidth, XmNmarginHeight, &marginHeight, XmNspacing,
                  &spacing, nullptr);
    auto outer = [](Widget b, bool wide) {
        return (wide ? XtWidth(b) : XtHeight(b)) + 2 * XtBorderWidth(b);
    };
    Grid grid = planGrid(static_cast<int>(buttons.size()), outer(buttons[0], false) + spacing,
                         marginWidth, marginHeight, spacing, defaultLayout);
    std::vector<std::pair<int, int>> places;
    for (Widget b : buttons) {
        GridPlace p = gridPlace(&grid);
        places.push_back({p.x, p.y});
        gridAdvance(&grid, outer(b, true), outer(b, false));
    }
    return places;
}

struct CompleteCase {
    int count;
    bool gadgets;
    const char *message;
};

void PrintTo(const CompleteCase &c, std::ostream *os)
{
    *os << c.count << (c.gadgets ? " gadgets" : " widgets");
}

class CompleteList : public ::testing::TestWithParam<CompleteCase> {};

// The buttons are made in the background, in chunks and the first screen
// first; once the list is complete it is what making them all at once gave.
TEST_P(CompleteList, EveryButtonIsThereInServerOrderManagedAndReachable)
{
    const CompleteCase &c = GetParam();
    App app = startKestrin(largeListArgs(c.count, c.gadgets));
    Widget rc = rowColumnOf(app.toplevel);
    std::vector<Widget> buttons = fontButtons(app.toplevel);
    std::vector<std::string> expected = listedFonts(app.toplevel, "-kscale-*", c.count);
    ASSERT_EQ(expected.size(), static_cast<size_t>(c.count));
    ASSERT_EQ(buttons.size(), expected.size());

    WidgetClass cls = c.gadgets ? xmPushButtonGadgetClass : xmPushButtonWidgetClass;
    int wrong = 0;
    std::set<std::pair<int, int>> places;
    for (size_t i = 0; i < buttons.size(); i++) {
        Widget b = buttons[i];
        Boolean traversal = False;
        XtVaGetValues(b, XmNtraversalOn, &traversal, nullptr);
        bool ok = expected[i] == XtName(b) && XtClass(b) == cls && XtIsManaged(b) &&
                  XtHasCallbacks(b, XmNarmCallback) == XtCallbackHasSome &&
                  traversal == (i < 65000) && !XmeTraitGet(b, XmQTtoolTip);
        if (!ok && wrong++ < 3)
            ADD_FAILURE() << "button " << i << " (" << XtName(b) << ")";
        places.insert({XtX(b), XtY(b)});
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(places.size(), buttons.size()) << "buttons share places";
    // Labels are the names (a sample across the list; all would be slow).
    for (size_t i : {size_t(0), size_t(1169), size_t(1170), size_t(32767), size_t(65534)})
        if (i < buttons.size()) {
            EXPECT_EQ(stringResource(buttons[i], XmNlabelString), expected[i]);
        }
    expectAllInside(rc, buttons);
    // One column while the buttons fit, else the grid, each button at its place.
    Dimension marginHeight = 0, spacing = 0;
    XtVaGetValues(rc, XmNmarginHeight, &marginHeight, XmNspacing, &spacing, nullptr);
    int rows = rowsPerColumn(XtHeight(buttons[0]) + 2 * XtBorderWidth(buttons[0]) + spacing,
                             marginHeight, spacing);
    bool grid = c.count > rows;
    EXPECT_EQ(packingOf(rc), grid ? XmPACK_NONE : XmPACK_TIGHT);
    if (grid) {
        std::vector<std::pair<int, int>> at = gridPlaces(rc, buttons);
        int elsewhere = 0;
        for (size_t i = 0; i < buttons.size(); i++)
            if (at[i] != std::make_pair(static_cast<int>(XtX(buttons[i])),
                                        static_cast<int>(XtY(buttons[i]))) &&
                elsewhere++ < 3)
                ADD_FAILURE() << "button " << i << " is not at its place in the grid";
        EXPECT_EQ(elsewhere, 0);
    }

    // The library's own layout of the complete list moves nothing.
    struct Geometry {
        int x, y, width, height;
        bool operator==(const Geometry &o) const
        {
            return x == o.x && y == o.y && width == o.width && height == o.height;
        }
    };
    auto geometry = [](Widget w) { return Geometry{XtX(w), XtY(w), XtWidth(w), XtHeight(w)}; };
    std::vector<Geometry> before;
    for (Widget b : buttons)
        before.push_back(geometry(b));
    Geometry rowColumnBefore = geometry(rc);
    reinterpret_cast<CompositeWidgetClass>(XtClass(rc))->composite_class.change_managed(rc);
    processEvents(app);
    int moved = 0;
    for (size_t i = 0; i < buttons.size(); i++)
        if (!(geometry(buttons[i]) == before[i]) && moved++ < 3)
            ADD_FAILURE() << "the library's layout moves button " << i;
    EXPECT_EQ(moved, 0);
    EXPECT_TRUE(geometry(rc) == rowColumnBefore) << "the library's layout resizes the row-column";

    // The scroll bars span the complete list, which grew column by column.
    Widget swindow = XtParent(XtParent(rc));
    Widget bars[2] = {nullptr, nullptr};
    XtVaGetValues(swindow, XmNhorizontalScrollBar, &bars[0], XmNverticalScrollBar, &bars[1],
                  nullptr);
    for (int i = 0; i < 2; i++) {
        ASSERT_NE(bars[i], nullptr);
        int maximum = 0, minimum = 0;
        XtVaGetValues(bars[i], XmNmaximum, &maximum, XmNminimum, &minimum, nullptr);
        EXPECT_EQ(maximum - minimum, i == 0 ? XtWidth(rc) : XtHeight(rc))
            << (i == 0 ? "horizontal" : "vertical");
    }

    // Widget buttons: windows mapped, the first on top, as one realize makes them.
    if (!c.gadgets) {
        Display *dpy = XtDisplay(rc);
        std::vector<Window> stacked = childWindows(dpy, XtWindow(rc));
        ASSERT_EQ(stacked.size(), buttons.size());
        int misplaced = 0;
        for (size_t i = 0; i < buttons.size(); i++)
            if (stacked[buttons.size() - 1 - i] != XtWindow(buttons[i]) && misplaced++ < 3)
                ADD_FAILURE() << "window of button " << i << " out of stacking order";
        EXPECT_EQ(misplaced, 0);
        for (size_t i : {size_t(0), buttons.size() / 2, buttons.size() - 1})
            EXPECT_TRUE(isViewable(buttons[i]) || XtY(buttons[i]) + XtY(rc) < 0) << i;
        // Each window selects what the toolkit asked for, its Map and Unmap included,
        // also those lowered while the list filled.
        for (size_t i : {size_t(0), size_t(1), buttons.size() / 2, buttons.size() - 1}) {
            XWindowAttributes a;
            ASSERT_TRUE(XGetWindowAttributes(dpy, XtWindow(buttons[i]), &a));
            EXPECT_EQ(static_cast<EventMask>(a.your_event_mask), XtBuildEventMask(buttons[i])) << i;
            EXPECT_TRUE(a.your_event_mask & StructureNotifyMask) << i;
        }
    }
    Widget message = messageWindowOf(app.toplevel);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(stringResource(message, XmNlabelString), c.message);
}

const char *const mostOneRequestReturns =
    "The server listed 65,535 names, the most one request returns: the list may be cut; "
    "narrow fontPattern";

INSTANTIATE_TEST_SUITE_P(
    Counts, CompleteList,
    ::testing::Values(
        CompleteCase{1000, true, "The server listed 1,000 names, as many as maxFont asks for: the "
                                 "list may be cut; raise maxFont"},
        CompleteCase{1000, false, "The server listed 1,000 names, as many as maxFont asks for: the "
                                  "list may be cut; raise maxFont"},
        CompleteCase{5000, true, "The server listed 5,000 names, as many as maxFont asks for: the "
                                 "list may be cut; raise maxFont"},
        CompleteCase{5000, false, "The server listed 5,000 names, as many as maxFont asks for: the "
                                  "list may be cut; raise maxFont"},
        CompleteCase{65535, true, mostOneRequestReturns},
        CompleteCase{65535, false, mostOneRequestReturns}),
    [](const auto &info) {
        return std::string(info.param.gadgets ? "Gadgets" : "Widgets") +
               std::to_string(info.param.count);
    });

TEST(LargestList, ButtonsPastTheTraversalLimitArePointerOnly)
{
    App app = startKestrin(largeListArgs(65535));
    std::vector<Widget> buttons = fontButtons(app.toplevel);
    ASSERT_EQ(buttons.size(), 65535u);
    int traversable = 0;
    for (Widget b : buttons) {
        Boolean on = False;
        XtVaGetValues(b, XmNtraversalOn, &on, nullptr);
        traversable += on ? 1 : 0;
    }
    EXPECT_EQ(traversable, 65000);
    Boolean last = True;
    XtVaGetValues(buttons.back(), XmNtraversalOn, &last, nullptr);
    EXPECT_FALSE(last);
}

// The last button, past the keyboard's limit, is shown by scrolling the view
// and armed with the pointer.
TEST(LargestList, TheLastButtonIsScrolledToAndArmedByThePointer)
{
    std::vector<std::string> args = largeListArgs(65535);
    args.insert(args.begin(), {"-geometry", "600x400"});
    App app = startKestrin(args);
    std::vector<Widget> buttons = fontButtons(app.toplevel);
    ASSERT_EQ(buttons.size(), 65535u);
    Widget last = buttons.back();
    Widget swindow = XtNameToWidget(app.toplevel, "*swindow");
    Widget clip = XtParent(rowColumnOf(app.toplevel));
    XmScrollVisible(swindow, last, 0, 0);
    processEvents(app);
    Position bx, by, cx, cy;
    XtTranslateCoords(last, 0, 0, &bx, &by);
    XtTranslateCoords(clip, 0, 0, &cx, &cy);
    ASSERT_GE(bx, cx);
    ASSERT_GE(by, cy);
    ASSERT_LE(by + XtHeight(last), cy + XtHeight(clip));

    std::map<std::string, std::optional<std::string>> env = {{"DISPLAY", testServer().display()}};
    int x = bx + 10, y = by + XtHeight(last) / 2;
    ASSERT_EQ(run({"xdotool", "mousemove", std::to_string(x), std::to_string(y), "mousedown", "1"},
                  env).status, 0);
    processEvents(app, 100);
    std::string name = XtName(last);
    Display *dpy = XtDisplay(app.toplevel);
    EXPECT_TRUE(findTopLevel(dpy, [&](const WindowInfo &w) { return w.mapped && w.name == name; }))
        << "no sample dialog titled " << name;
    run({"xdotool", "mouseup", "1"}, env);
}

// How many buttons one column holds with the default font: the first
// button's pitch in the row-column's default layout, through the program's
// own layout arithmetic.
int defaultRowsPerColumn()
{
    App app = startKestrin(largeListArgs(1));
    Widget rc = rowColumnOf(app.toplevel);
    std::vector<Widget> buttons = fontButtons(app.toplevel);
    EXPECT_EQ(buttons.size(), 1u);
    Dimension marginHeight = 0, spacing = 0;
    XtVaGetValues(rc, XmNmarginHeight, &marginHeight, XmNspacing, &spacing, nullptr);
    Widget first = buttons.at(0);
    int rows = rowsPerColumn(XtHeight(first) + 2 * XtBorderWidth(first) + spacing, marginHeight,
                             spacing);
    XtDestroyApplicationContext(app.context);
    return rows;
}

// The row-column's layout: its defaults (and the resource database) while the
// buttons fit them, the grid past one column.
TEST(Layout, FollowsTheDefaultsAndResourcesWhereTheyFit)
{
    const int rows = defaultRowsPerColumn();  // 1,170 with today's default font
    ASSERT_GT(rows, 1);
    // The columns of `count` buttons in the default layout.
    auto columns = [rows](int count) { return (count + rows - 1) / rows; };
    struct Case {
        std::string what;
        int count;
        std::vector<std::string> resources;
        unsigned char packing;
        int columns;  // distinct x positions of the buttons
        bool grid;    // laid out by kestrin, column by column
    } cases[] = {
        {"defaults, a few buttons", 100, {}, XmPACK_TIGHT, 1, false},
        {"defaults, just one column", rows, {}, XmPACK_TIGHT, 1, false},
        {"defaults, one past one column", rows + 1, {}, XmPACK_NONE, 2, true},
        {"defaults, 1,500 buttons", 1500, {}, 1500 > rows ? XmPACK_NONE : XmPACK_TIGHT,
         columns(1500), 1500 > rows},
        {"defaults, past one column", 2500, {}, XmPACK_NONE, 3, true},
        {"resource file packs columns", 100,
         {"*row_column.packing: PACK_COLUMN", "*row_column.numColumns: 4"}, XmPACK_COLUMN, 4, false},
        {"resource file packs columns, past the library's limit", 40000,
         {"*row_column.packing: PACK_COLUMN", "*row_column.numColumns: 4"}, XmPACK_NONE, 35, true},
        {"resource file sets spacing, grid", 2500, {"*row_column.spacing: 10"}, XmPACK_NONE, 3, true},
        {"resource file places buttons itself", 2500, {"*row_column.packing: PACK_NONE"},
         XmPACK_NONE, 1, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = largeListArgs(c.count);
        for (const auto &r : c.resources) {
            args.push_back("-xrm");
            args.push_back(r);
        }
        App app = startKestrin(args);
        Widget rc = rowColumnOf(app.toplevel);
        std::vector<Widget> buttons = fontButtons(app.toplevel);
        ASSERT_EQ(buttons.size(), static_cast<size_t>(c.count));
        EXPECT_EQ(packingOf(rc), c.packing);
        std::set<int> xs;
        for (Widget b : buttons)
            xs.insert(XtX(b));
        EXPECT_EQ(xs.size(), static_cast<size_t>(c.columns));
        expectAllInside(rc, buttons);
        if (c.grid) {
            Dimension spacing = 0;
            XtVaGetValues(rc, XmNspacing, &spacing, nullptr);
            EXPECT_EQ(XtY(buttons[1]) - XtY(buttons[0]), XtHeight(buttons[0]) + spacing);
        }
        XtDestroyApplicationContext(app.context);
    }
}

// With the focus in the list, Down moves it button by button; the view
// follows it to a button that starts outside the view, and space arms it.
TEST(Keyboard, ArrowKeysReachAHiddenButtonAndSpaceArmsIt)
{
    App app = startKestrin({"-geometry", "420x220", "-xrm", scalePattern, "-xrm", "*maxFont: 60",
                            "-xrm", "*maxLen: -1"});
    std::vector<Widget> buttons = fontButtons(app.toplevel);
    ASSERT_EQ(buttons.size(), 60u);
    Widget clip = XtParent(rowColumnOf(app.toplevel));
    const size_t target = 20;
    auto visible = [&](Widget b) {
        Position bx, by, cx, cy;
        XtTranslateCoords(b, 0, 0, &bx, &by);
        XtTranslateCoords(clip, 0, 0, &cx, &cy);
        return by >= cy && by + XtHeight(b) <= cy + XtHeight(clip) && bx >= cx &&
               bx < cx + XtWidth(clip);
    };
    ASSERT_TRUE(visible(buttons[0]));
    ASSERT_FALSE(visible(buttons[target]));

    std::string display = testServer().display();
    Position x, y;
    XtTranslateCoords(buttons[0], 4, 4, &x, &y);
    ASSERT_EQ(run({"xdotool", "mousemove", std::to_string(x), std::to_string(y)},
                  {{"DISPLAY", display}}).status, 0);
    processEvents(app);
    ASSERT_EQ(XmGetFocusWidget(app.toplevel), buttons[0]);

    std::vector<std::string> keys = {"xdotool", "key", "--delay", "20"};
    for (size_t i = 0; i < target; i++)
        keys.push_back("Down");
    ASSERT_EQ(run(keys, {{"DISPLAY", display}}).status, 0);
    processEvents(app, 100);
    EXPECT_EQ(XmGetFocusWidget(app.toplevel), buttons[target]);
    EXPECT_TRUE(visible(buttons[target]));

    ASSERT_EQ(run({"xdotool", "key", "space"}, {{"DISPLAY", display}}).status, 0);
    processEvents(app, 100);
    std::string name = XtName(buttons[target]);
    Display *dpy = XtDisplay(app.toplevel);
    EXPECT_TRUE(findTopLevel(dpy, [&](const WindowInfo &w) { return w.mapped && w.name == name; }))
        << "no sample dialog titled " << name;
}

// Type-ahead goes only to buttons the keyboard can reach: typing the family
// that starts at button 65,000 leaves the focus on the last button that
// the prefix reached before (the first of ff32*, 64,000); the family before
// is reached.
// The filter reaches any button: Return arms the first it leaves.
TEST(LargestList, TypeAheadPassesOverButtonsPastTheKeyboardLimitAndTheFilterReachesThem)
{
    std::vector<std::string> args = largeListArgs(65535);
    args.insert(args.end(), {"-geometry", "600x400", "-xrm", "*showFilter: True"});
    App app = startKestrin(args);
    std::vector<Widget> buttons = fontButtons(app.toplevel);
    ASSERT_EQ(buttons.size(), 65535u);
    // 200 names a family: ff325 starts at button 65,000.
    ASSERT_EQ(std::string(XtName(buttons[65000])).rfind("-kscale-ff325", 0), 0u);
    ASSERT_EQ(std::string(XtName(buttons[64999])).rfind("-kscale-ff324", 0), 0u);
    Widget filter = XtNameToWidget(app.toplevel, "*filter");
    std::map<std::string, std::optional<std::string>> env = {{"DISPLAY", testServer().display()}};
    Position x, y;
    XtTranslateCoords(filter, 4, 4, &x, &y);
    ASSERT_EQ(xdotool(testServer().display(),
                      {"mousemove", "--sync", std::to_string(x), std::to_string(y), "key", "Tab", "Tab"})
                  .status,
              0);
    processEvents(app);
    ASSERT_EQ(XmGetFocusWidget(app.toplevel), buttons[0]);

    // Keys 10 ms apart, and a pause of 1.2 s between the two prefixes.
    Time time = XtLastTimestampProcessed(XtDisplay(app.toplevel)) + 1;
    time = typeStamped(app.toplevel, "-kscale-ff325", time, 10);
    settle(app);
    EXPECT_EQ(XmGetFocusWidget(app.toplevel), buttons[64000]);
    typeStamped(app.toplevel, "-kscale-ff324", time + 1200, 10);
    settle(app);
    EXPECT_EQ(XmGetFocusWidget(app.toplevel), buttons[64800]);

    XmTextFieldSetString(filter, const_cast<char *>("-kscale-ff327"));
    XmProcessTraversal(filter, XmTRAVERSE_CURRENT);
    processEvents(app);
    ASSERT_EQ(run({"xdotool", "key", "Return"}, env).status, 0);
    processEvents(app, 100);
    std::string name = XtName(buttons[65400]);
    Display *dpy = XtDisplay(app.toplevel);
    EXPECT_TRUE(findTopLevel(dpy, [&](const WindowInfo &w) { return w.mapped && w.name == name; }))
        << "Return armed no " << name;
}
