// Sample dialogs that fit a 1024x768 screen, in the test's own process: a
// naming line too wide for the screen broken at the name's hyphens, and the
// sample that is still too wide in a scrolled view (sample_view) above the
// font's name, inside a dialog no wider than the screen.
#include <gtest/gtest.h>

#include "inprocess.h"

#include <Xm/DialogS.h>
#include <Xm/MessageB.h>
#include <Xm/ScrolledW.h>
#include <Xm/XmP.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

using namespace harness;

namespace {

std::vector<std::string> linesOf(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The message box of the one sample dialog under the font list.
Widget sampleDialog(const App &app)
{
    std::vector<Widget> boxes;
    std::function<void(Widget)> walk = [&](Widget w) {
        if (!XtIsWidget(w))
            return;
        for (Widget popup : popupsOf(w)) {
            if (XmIsDialogShell(popup) && !popup->core.being_destroyed)
                for (Widget c : childrenOf(popup))
                    boxes.push_back(c);
            walk(popup);
        }
        if (XtIsComposite(w))
            for (Widget c : childrenOf(w))
                walk(c);
    };
    walk(app.toplevel);
    EXPECT_EQ(boxes.size(), 1u);
    return boxes.size() == 1 ? boxes.front() : nullptr;
}

struct LongNameCase {
    const char *label;
    std::vector<std::string> args;
};
void PrintTo(const LongNameCase &c, std::ostream *os) { *os << c.label; }

class LongName : public ::testing::TestWithParam<LongNameCase> {};

// kl255-aaa…: 255 bytes, one hyphen.  The line breaks after it (kept at the
// end of the first line); the 249 letters after it are one piece, wider
// than the screen alone, so the sample goes into the view, which scrolls.
TEST_P(LongName, BreaksAtItsHyphenAndTheSampleScrollsInsideTheScreen)
{
    std::vector<std::string> args = {"-xrm", "*fontPattern: kl255-*", "-xrm", "*maxLen: -1"};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    App app = startKestrin(args);
    std::vector<Widget> buttons = fontButtons(app.toplevel);
    ASSERT_EQ(buttons.size(), 1u);
    const std::string name = XtName(buttons[0]);
    ASSERT_EQ(name.size(), 255u);
    armButton(buttons[0]);
    processEvents(app);
    Widget box = sampleDialog(app);
    ASSERT_NE(box, nullptr);

    Widget view = XtNameToWidget(box, "*sample_view");
    ASSERT_NE(view, nullptr) << "no sample_view";
    EXPECT_TRUE(XmIsScrolledWindow(view));
    Widget sample = XtNameToWidget(view, "*sample");
    ASSERT_NE(sample, nullptr);
    std::vector<std::string> lines = linesOf(stringResource(sample, XmNlabelString));
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "This is font kl255-");
    EXPECT_EQ(lines[1], name.substr(6) + ".");
    EXPECT_EQ(stringResource(XmMessageBoxGetChild(box, XmDIALOG_MESSAGE_LABEL), XmNlabelString),
              "")
        << "the message label is not empty beside the view";

    // The view at the top of the work area, the dialog inside the screen.
    Widget area = XtParent(view);
    EXPECT_EQ(childrenOf(area).front(), view);
    Screen *screen = XtScreen(box);
    Widget shell = XtParent(box);
    EXPECT_LE(XtWidth(shell) + 2 * XtBorderWidth(shell), WidthOfScreen(screen));
    EXPECT_LE(XtHeight(shell) + 2 * XtBorderWidth(shell), HeightOfScreen(screen));
    EXPECT_LT(XtWidth(view), XtWidth(sample)) << "the view is as wide as its sample";
}

INSTANTIATE_TEST_SUITE_P(
    Screen, LongName,
    ::testing::Values(LongNameCase{"WithoutTheName", {}},
                      LongNameCase{"WithTheNameField", {"-xrm", "*showFontName: True"}}),
    [](const auto &info) { return std::string(info.param.label); });

}  // namespace
