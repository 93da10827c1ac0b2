// The widget tree that start-up builds, in the test's own process.
#include <gtest/gtest.h>

#include "inprocess.h"

#include <Xm/CascadeB.h>
#include <Xm/Frame.h>
#include <Xm/MainW.h>
#include <Xm/PushB.h>
#include <Xm/PushBG.h>
#include <Xm/RowColumn.h>
#include <Xm/ScrolledW.h>

using namespace harness;

// Starts the program in this process with its font pattern set to kf-*, then looks up fixed paths
// below the top-level shell to check class and parent, and last compares the font buttons with the
// expected list.
TEST(Tree, NamedWidgetsHaveTheirClassesAndParents)
{
    App app = startKestrin({"-xrm", "*fontPattern: kf-*"});
    struct Case {
        const char *path;
        WidgetClass cls;
        // Null skips the parent check, as for main_window.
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
        // Stops the test here, since XtClass and XtParent below need a real widget.
        ASSERT_NE(w, nullptr) << c.path;
        // Compares class pointers, so a subclass fails too.
        EXPECT_EQ(XtClass(w), c.cls) << c.path;
        if (c.parent) {
            EXPECT_STREQ(XtName(XtParent(w)), c.parent) << c.path;
        }
    }
    std::vector<std::string> names;
    for (Widget b : fontButtons(app.toplevel)) {
        names.push_back(XtName(b));
        EXPECT_EQ(XtClass(b), xmPushButtonGadgetClass);
        EXPECT_EQ(stringResource(b, XmNlabelString), XtName(b));
    }
    // Comparing whole vectors fixes count and order; with no buttons the loop checks nothing and
    // this line fails.
    EXPECT_EQ(names, (std::vector<std::string>{"kf-large", "kf-small"}));
}
