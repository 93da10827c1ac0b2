// The widget tree that start-up builds, in the test's own process.
#include <gtest/gtest.h>

#include "inprocess.h"
#include "windows/sample/dialog.h"

#include <Xm/CascadeB.h>
#include <Xm/DragDrop.h>
#include <Xm/Frame.h>
#include <Xm/MainW.h>
#include <Xm/MenuShell.h>
#include <Xm/PushB.h>
#include <Xm/PushBG.h>
#include <Xm/RowColumn.h>
#include <Xm/ScrolledW.h>

#include <cstdio>
#include <cstdlib>

using namespace harness;

// Checks the widget tree by starting the program in the test's own process, looking widgets up by
// name from the application shell, and comparing their classes, parents, resources, callbacks and
// managed state with what is expected. Every test starts its own instance, so none depends on
// another having run. Most narrow the list to the two kf- fonts, which keeps the expected buttons
// short enough to spell out; one test lists the server's fonts up to the default limit instead.
// The drop-site tests also run the main loop for a while, because their state appears only after
// idle work.
TEST(Tree, NamedWidgetsHaveTheirClassesAndParents)
{
    App app = startKestrin({"-xrm", "*fontPattern: kf-*"});
    struct Case {
        const char *path;
        WidgetClass cls;
        // Null skips the parent check. The main window's parent is the application shell, which
        // another test compares by pointer rather than by name.
        const char *parent;
    } cases[] = {
        {"main_window", xmMainWindowWidgetClass, nullptr},
        {"main_window.menu_bar", xmRowColumnWidgetClass, "main_window"},
        {"main_window.menu_bar.Exit", xmCascadeButtonWidgetClass, "menu_bar"},
        {"main_window.menu_bar.Help", xmCascadeButtonWidgetClass, "menu_bar"},
        {"main_window.frame", xmFrameWidgetClass, "main_window"},
        {"main_window.frame.swindow", xmScrolledWindowWidgetClass, "frame"},
    };
    for (const auto &c : cases) {
        Widget w = XtNameToWidget(app.toplevel, c.path);
        // Fatal, because XtClass and XtParent below would dereference a null widget.
        ASSERT_NE(w, nullptr) << c.path;
        EXPECT_EQ(XtClass(w), c.cls) << c.path;
        if (c.parent) {
            EXPECT_STREQ(XtName(XtParent(w)), c.parent) << c.path;
        }
    }
    std::vector<std::string> names;
    for (Widget b : fontButtons(app.toplevel)) {
        names.push_back(XtName(b));
        // No useGadget resource is given here, so this also pins down that the default button is a
        // gadget, not a widget.
        EXPECT_EQ(XtClass(b), xmPushButtonGadgetClass);
        EXPECT_EQ(stringResource(b, XmNlabelString), XtName(b));
    }
    // Comparing whole vectors makes a missing, extra, repeated or reordered button fail: kf-large
    // has to come before kf-small.
    EXPECT_EQ(names, (std::vector<std::string>{"kf-large", "kf-small"}));
}

namespace {

// A missing widget is recorded as a non-fatal failure and null is returned, since gtest's fatal
// assertions work only in functions returning void. A caller that goes on to dereference the
// result needs its own ASSERT.
Widget named(Widget toplevel, const char *path)
{
    Widget w = XtNameToWidget(toplevel, path);
    EXPECT_NE(w, nullptr) << path;
    return w;
}

// Only for resources of type Widget, because XtVaGetValues writes a value of the resource's own
// size through the pointer. The result stays null when the widget's class has no such resource.
Widget widgetResource(Widget w, const char *resource)
{
    Widget value = nullptr;
    XtVaGetValues(w, resource, &value, nullptr);
    return value;
}

}  // namespace

TEST(Tree, ApplicationShellHasTheClassQuillane)
{
    App app = startKestrin({"-xrm", "*fontPattern: kf-*"});
    EXPECT_EQ(XtClass(app.toplevel), applicationShellWidgetClass);
    // Xt owns both strings, so they are not freed here.
    String name = nullptr, cls = nullptr;
    XtGetApplicationNameAndClass(XtDisplay(app.toplevel), &name, &cls);
    EXPECT_STREQ(cls, "Quillane");
    EXPECT_STREQ(name, "kestrin");
    Widget mainWindow = named(app.toplevel, "main_window");
    EXPECT_EQ(XtParent(mainWindow), app.toplevel);
    EXPECT_TRUE(isViewable(mainWindow));
}

TEST(Tree, MenuPaneIsAnUnmanagedPulldownOfTheMenuBarHoldingQuit)
{
    App app = startKestrin({"-xrm", "*fontPattern: kf-*"});
    Widget menuBar = named(app.toplevel, "main_window.menu_bar");
    // The loose binding is needed because a menu shell stands between the bar and the pane, as the
    // parent checks below show.
    Widget menuPane = named(app.toplevel, "*menu_pane");
    Widget quit = named(app.toplevel, "*menu_pane.Quit");
    ASSERT_TRUE(menuBar && menuPane && quit);

    // Has to be an unsigned char, the size Xt stores for this resource. The variable is reused for
    // the pane, where a leftover XmMENU_BAR would not match XmMENU_PULLDOWN.
    unsigned char type = 0;
    XtVaGetValues(menuBar, XmNrowColumnType, &type, nullptr);
    EXPECT_EQ(type, XmMENU_BAR);
    XtVaGetValues(menuPane, XmNrowColumnType, &type, nullptr);
    EXPECT_EQ(type, XmMENU_PULLDOWN);
    EXPECT_EQ(XtClass(menuPane), xmRowColumnWidgetClass);
    // A pulldown lives in a menu shell that the widget set pops up under the bar.
    EXPECT_TRUE(XmIsMenuShell(XtParent(menuPane)));
    EXPECT_EQ(XtParent(XtParent(menuPane)), menuBar);
    // A pulldown pane stays unmanaged until its cascade button posts it.
    EXPECT_FALSE(XtIsManaged(menuPane));

    EXPECT_EQ(XtClass(quit), xmPushButtonWidgetClass);
    EXPECT_EQ(XtParent(quit), menuPane);
    EXPECT_TRUE(XtIsManaged(quit));
    EXPECT_EQ(childrenOf(menuPane), std::vector<Widget>{quit});
}

TEST(Tree, EveryOtherWidgetIsManaged)
{
    App app = startKestrin({"-xrm", "*fontPattern: kf-*"});
    // The menu pane is left out because it is unmanaged until posted. The row-column is found by a
    // loose path, since the scrolled window's clip window lies between the two.
    for (const char *path : {"main_window", "main_window.menu_bar", "main_window.menu_bar.Exit",
                             "main_window.menu_bar.Help", "main_window.frame",
                             "main_window.frame.swindow", "*row_column"}) {
        Widget w = named(app.toplevel, path);
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(XtIsManaged(w)) << path;
    }
    for (Widget b : fontButtons(app.toplevel))
        EXPECT_TRUE(XtIsManaged(b)) << XtName(b);
}

TEST(Tree, MenuBarHoldsExitOntoTheMenuPaneAndHelpAtItsHelpEnd)
{
    // Wide enough that the help end is far from Exit.
    App app = startKestrin({"-geometry", "600x300", "-xrm", "*fontPattern: kf-*"});
    Widget menuBar = named(app.toplevel, "main_window.menu_bar");
    Widget exitCascade = named(app.toplevel, "main_window.menu_bar.Exit");
    Widget help = named(app.toplevel, "main_window.menu_bar.Help");
    Widget menuPane = named(app.toplevel, "*menu_pane");
    ASSERT_TRUE(menuBar && exitCascade && help && menuPane);

    EXPECT_EQ(widgetResource(exitCascade, XmNsubMenuId), menuPane);
    // Without a submenu, pressing Help runs its activate callback instead of posting a pane.
    EXPECT_EQ(widgetResource(help, XmNsubMenuId), nullptr);
    EXPECT_EQ(widgetResource(menuBar, XmNmenuHelpWidget), help);
    // The order counts as well: Exit is the first child and Help the second.
    EXPECT_EQ(childrenOf(menuBar), (std::vector<Widget>{exitCascade, help}));
    EXPECT_EQ(stringResource(exitCascade, XmNlabelString), "Exit");
    EXPECT_EQ(stringResource(help, XmNlabelString), "Help");
    EXPECT_EQ(stringResource(named(app.toplevel, "*Quit"), XmNlabelString), "Quit");

    // At the help end: Help lies to the right of Exit, against the bar's far edge.
    Position exitX = 0, helpX = 0;
    Dimension helpWidth = 0, barWidth = 0, shadow = 0, margin = 0;
    XtVaGetValues(exitCascade, XmNx, &exitX, nullptr);
    XtVaGetValues(help, XmNx, &helpX, XmNwidth, &helpWidth, nullptr);
    XtVaGetValues(menuBar, XmNwidth, &barWidth, XmNshadowThickness, &shadow,
                  XmNmarginWidth, &margin, nullptr);
    EXPECT_GT(helpX, exitX);
    // Help's right edge plus the bar's shadow and margin has to reach the bar's width, give or
    // take 2 pixels. With a bar 600 wide, a shadow of 2 and no margin, Help must end at 596 or
    // beyond, since 596 + 2 + 0 = 598.
    EXPECT_GE(helpX + helpWidth + shadow + margin, barWidth - 2);
}

TEST(Tree, MainWindowAreasAreTheMenuBarAndTheFrame)
{
    App app = startKestrin({"-xrm", "*fontPattern: kf-*"});
    Widget mainWindow = named(app.toplevel, "main_window");
    ASSERT_NE(mainWindow, nullptr);
    EXPECT_EQ(widgetResource(mainWindow, XmNmenuBar), named(app.toplevel, "main_window.menu_bar"));
    EXPECT_EQ(widgetResource(mainWindow, XmNworkWindow), named(app.toplevel, "main_window.frame"));
    EXPECT_EQ(widgetResource(mainWindow, XmNcommandWindow), nullptr);
    // XmMainWindow is itself a kind of scrolled window and could have scroll bars of its own. Null
    // here shows that scrolling is left to the swindow inside the frame.
    EXPECT_EQ(widgetResource(mainWindow, XmNhorizontalScrollBar), nullptr);
    EXPECT_EQ(widgetResource(mainWindow, XmNverticalScrollBar), nullptr);
}

TEST(Tree, ScrolledWindowScrollsAutomaticallyAroundTheRowColumn)
{
    App app = startKestrin({"-xrm", "*fontPattern: kf-*"});
    Widget swindow = named(app.toplevel, "main_window.frame.swindow");
    Widget rowColumn = rowColumnOf(app.toplevel);
    ASSERT_TRUE(swindow && rowColumn);
    // Starts at a value that is no policy. XmAUTOMATIC is 0, so starting at zero would let a read
    // that stored nothing pass.
    unsigned char policy = 0xff;
    XtVaGetValues(swindow, XmNscrollingPolicy, &policy, nullptr);
    EXPECT_EQ(policy, XmAUTOMATIC);
    EXPECT_EQ(widgetResource(swindow, XmNworkWindow), rowColumn);
    EXPECT_EQ(XtClass(rowColumn), xmRowColumnWidgetClass);
    unsigned char type = 0;
    XtVaGetValues(rowColumn, XmNrowColumnType, &type, nullptr);
    EXPECT_EQ(type, XmWORK_AREA);
    // The automatic policy puts the work area into the scrolled window's clip window.
    Widget clip = widgetResource(swindow, XmNclipWindow);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(XtParent(rowColumn), clip);
    EXPECT_EQ(XtParent(clip), swindow);
}

TEST(Tree, CallbacksAreRegisteredWhereTheyBelong)
{
    App app = startKestrin({"-xrm", "*fontPattern: kf-*"});
    Widget quit = named(app.toplevel, "*Quit");
    Widget help = named(app.toplevel, "main_window.menu_bar.Help");
    ASSERT_TRUE(quit && help);
    using Procs = std::vector<XtCallbackProc>;
    EXPECT_EQ(XtHasCallbacks(quit, XmNactivateCallback), XtCallbackHasSome);
    // The whole list is compared, so a second procedure, or the same one registered twice, fails
    // too.
    EXPECT_EQ(callbackProcs(quit, XmNactivateCallback), Procs{quitActivateCallback});
    EXPECT_EQ(callbackProcs(help, XmNactivateCallback), Procs{helpActivateCallback});
    auto buttons = fontButtons(app.toplevel);
    ASSERT_EQ(buttons.size(), 2u);
    for (Widget b : buttons) {
        EXPECT_EQ(XtHasCallbacks(b, XmNarmCallback), XtCallbackHasSome) << XtName(b);
        EXPECT_EQ(callbackProcs(b, XmNarmCallback), Procs{fontButtonArmCallback}) << XtName(b);
        // The buttons act when pressed (arm), not when released. XtCallbackHasNone means the list
        // exists but is empty; a class without the resource would give XtCallbackNoList.
        EXPECT_EQ(XtHasCallbacks(b, XmNactivateCallback), XtCallbackHasNone) << XtName(b);
    }
}

TEST(Tree, QuitEndsTheProcessWithStatusZero)
{
    // This style runs the test program afresh for the child instead of carrying on in a plain
    // fork, so the child does not inherit this process's threads and connections.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The block runs only in the child. Quit has to end it with status 0 and nothing on stderr. If
    // activateButton returns, the message breaks the "^$" match and status 3 breaks the exit
    // check; _Exit leaves at once, without running exit handlers.
    EXPECT_EXIT(
        {
            App app = startKestrin({"-xrm", "*fontPattern: kf-*"});
            activateButton(XtNameToWidget(app.toplevel, "*Quit"));
            fprintf(stderr, "still running after Quit\n");
            std::_Exit(3);
        },
        ::testing::ExitedWithCode(0), "^$");
}

TEST(Tree, ButtonsFollowTheServersOrderAndAreLabelledWithTheirNames)
{
    // Every name the server lists for "*" (at most the default 1000), none
    // filtered out by length.
    App app = startKestrin({"-xrm", "*maxLen: -1"});
    std::vector<std::string> listed = listedFonts(app.toplevel, "*", 1000);
    ASSERT_FALSE(listed.empty());

    std::vector<std::string> shown, labels;
    for (Widget b : fontButtons(app.toplevel)) {
        shown.push_back(XtName(b));
        labels.push_back(stringResource(b, XmNlabelString));
    }
    // The server has to offer enough fonts to reach the limit, so that the comparison covers a
    // full list of 1000.
    EXPECT_EQ(listed.size(), 1000u);
    // Equal vectors mean the same order and count, so a name the server lists twice needs two
    // buttons.
    EXPECT_EQ(shown, listed);
    EXPECT_EQ(labels, listed);
}

// The scroll bars are drop sites (a drag held over one scrolls the list)
// once the program has been idle after the map, and the auto-drag model is
// what the resources give it.
namespace {

bool isDropSite(Widget w) { return w && XmDropSiteRegistered(w); }

// Lets the main loop run for `ms`: its work procedures run while it is idle.
void runMainLoopFor(const App &app, unsigned long ms)
{
    // The timer writes to this local through a pointer. That holds because the loop cannot end,
    // and the function cannot return, before the timer has fired.
    bool done = false;
    XtAppAddTimeOut(app.context, ms, [](XtPointer flag, XtIntervalId *) { *static_cast<bool *>(flag) = true; }, &done);
    // XtAppProcessEvent blocks until there is something to handle, and runs work procedures when
    // nothing is pending. The timer guarantees a last wake-up even if no X event arrives.
    while (!done)
        XtAppProcessEvent(app.context, XtIMAll);
}

struct AutoDragCase {
    // Becomes part of the test's name, so it has to be unique and made of letters, digits or
    // underscores.
    const char *label;
    std::vector<std::string> args;
    // The model expected on the scrolled window, which also decides whether the scroll bars should
    // be drop sites.
    unsigned char model;
};

// gtest finds this through the type's namespace and prints the label instead of the raw bytes of
// the struct.
void PrintTo(const AutoDragCase &c, std::ostream *os) { *os << c.label; }

class ScrollBarDropSites : public ::testing::TestWithParam<AutoDragCase> {};

}  // namespace

TEST_P(ScrollBarDropSites, AreRegisteredOnceIdleAsTheModelSays)
{
    const AutoDragCase &c = GetParam();
    std::vector<std::string> args = {"-xrm", "*fontPattern: kf-*"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    App app = startKestrin(args);
    Widget swindow = named(app.toplevel, "main_window.frame.swindow");
    Widget bars[2] = {nullptr, nullptr};
    XtVaGetValues(swindow, XmNverticalScrollBar, &bars[0], XmNhorizontalScrollBar, &bars[1], nullptr);
    ASSERT_TRUE(bars[0] && bars[1]);
    runMainLoopFor(app, 200);
    // 0xff is neither model, so a read that stores nothing cannot pass.
    unsigned char model = 0xff;
    XtVaGetValues(swindow, XmNautoDragModel, &model, nullptr);
    EXPECT_EQ(model, c.model);
    for (Widget bar : bars)
        EXPECT_EQ(isDropSite(bar), c.model == XmAUTO_DRAG_ENABLED) << XtName(bar);
}

// The cases reach the same resource by a loose binding, by the widget's name path and by its class
// name. The last sets the value that is already the default, so it expects the same result as no
// arguments.
INSTANTIATE_TEST_SUITE_P(
    Resources, ScrollBarDropSites,
    ::testing::Values(
        AutoDragCase{"Default", {}, XmAUTO_DRAG_ENABLED},
        AutoDragCase{"Disabled", {"-xrm", "*autoDragModel: AUTO_DRAG_DISABLED"}, XmAUTO_DRAG_DISABLED},
        AutoDragCase{"DisabledByName", {"-xrm", "*frame.swindow.autoDragModel: AUTO_DRAG_DISABLED"},
                     XmAUTO_DRAG_DISABLED},
        AutoDragCase{"EnabledByClass", {"-xrm", "*XmScrolledWindow.autoDragModel: AUTO_DRAG_ENABLED"},
                     XmAUTO_DRAG_ENABLED}),
    [](const ::testing::TestParamInfo<AutoDragCase> &info) { return std::string(info.param.label); });

// Without the application-defaults file the program's own defaults give the
// tree the design names and nothing more: the main window holds the menu
// bar and the frame, and the sample dialog of an 8-bit Latin font only the
// message box's own children.
TEST(Tree, WithoutTheAppDefaultsFileIsExactlyTheDesignsAndSoIsTheSampleDialog)
{
    App app = startKestrin({"-xrm", "*fontPattern: kf-*"});
    // Keeps the order of the children, so the comparisons below check order as well as names.
    auto names = [](const std::vector<Widget> &widgets) {
        std::vector<std::string> result;
        for (Widget w : widgets)
            result.push_back(XtName(w));
        return result;
    };
    Widget mainWindow = named(app.toplevel, "main_window");
    // The separators are the main window's own, made with it.
    EXPECT_EQ(names(childrenOf(mainWindow)), (std::vector<std::string>{"Separator1", "Separator2",
                                                                       "Separator3", "menu_bar", "frame"}));
    EXPECT_EQ(widgetResource(mainWindow, XmNcommandWindow), nullptr);
    EXPECT_EQ(widgetResource(mainWindow, XmNmessageWindow), nullptr);
    EXPECT_EQ(names(childrenOf(named(app.toplevel, "main_window.menu_bar"))),
              (std::vector<std::string>{"Exit", "Help"}));
    EXPECT_EQ(names(childrenOf(named(app.toplevel, "*menu_pane"))), std::vector<std::string>{"Quit"});
    EXPECT_EQ(names(childrenOf(named(app.toplevel, "main_window.frame"))),
              std::vector<std::string>{"swindow"});

    Widget button = XtNameToWidget(rowColumnOf(app.toplevel), "kf-small");
    ASSERT_NE(button, nullptr);
    // The box is created but not managed: its tree and message can be checked without showing the
    // dialog.
    Widget box = createFontDialog(button);
    ASSERT_NE(box, nullptr);
    EXPECT_STREQ(XtName(box), "fontbox");
    EXPECT_EQ(names(childrenOf(box)), (std::vector<std::string>{"Symbol", "Message", "Separator", "OK",
                                                                "Cancel", "Help"}));
    // The default message puts the button's font name in the first line and the sample sentence in
    // the second.
    EXPECT_EQ(stringResource(box, XmNmessageString),
              "This is font kf-small.\nThe quick brown fox jumps over the lazy dog.");
    EXPECT_EQ(names(childrenOf(XtParent(box))), std::vector<std::string>{"fontbox"});
}
