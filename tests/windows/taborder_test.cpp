// The keyboard's way through each window, as the manual page tells it, in
// the test's own process: real Tab, Shift+Tab and arrow keys (xdotool)
// with the pointer in the window, and the widget that has the focus after
// each, on Debian's standard font set.
#include <gtest/gtest.h>

#include "drive.h"
#include "inprocess.h"
#include "windows/sample/dialog.h"

#include <Xm/XmP.h>

#include <string>
#include <vector>

using namespace harness;

namespace {

const std::string charter = "-bitstream-bitstream charter-medium-r-normal--0-0-0-0-p-0-iso8859-1";
const std::string unicode20 = "-misc-fixed-medium-r-normal--20-200-75-75-c-100-iso10646-1";

enum class Shown { Main, Sample, Glyphs, Help };

struct TabCase {
    const char *label;
    Shown window;
    bool appDefaults;  // the repository's file as the class defaults
    std::string font;  // whose sample dialog (or glyph window) it is
    // The focus when the pointer comes in, then a key and the focus after
    // it, and so on; a font button is "button".
    std::vector<std::string> steps;
    std::vector<std::string> args = {};  // more arguments
};
void PrintTo(const TabCase &c, std::ostream *os) { *os << c.label; }

class TabOrder : public ::testing::TestWithParam<TabCase> {};

// The focus widget by name: a combo box's by the box's, a font button as
// "button".
std::string focusName(Widget shell)
{
    Widget w = XmGetFocusWidget(shell);
    if (!w)
        return "(none)";
    if (XtParent(w) && std::string(XtName(XtParent(w))) == "row_column")
        return "button";
    if (std::string(XtName(w)) == "Text" && XtParent(w))
        return XtName(XtParent(w));
    return XtName(w);
}

void timedOut(XtPointer fired, XtIntervalId *) { *static_cast<bool *>(fired) = true; }

}  // namespace

TEST_P(TabOrder, GoesAsTheManualPageSays)
{
    const TabCase &c = GetParam();
    XServer server(debianFontPath("standard"));
    if (c.appDefaults) {
        ASSERT_NO_FATAL_FAILURE(installClassDefaults(KESTRIN_APPDEFAULTS_FILE));
    }
    std::string pattern = c.font.empty() ? charter : c.font;
    std::vector<std::string> args = {"-display", server.display(), "-geometry", "640x480+0+0",
                                     "-xrm", "*fontPattern: " + pattern, "-xrm", "*maxLen: -1"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    App app = startKestrin(args);
    auto xdo = [&](const std::vector<std::string> &args) {
        auto r = xdotool(server.display(), args);
        ASSERT_EQ(r.status, 0) << r.err;
        processEvents(app);
    };

    Widget shell = app.toplevel;
    if (c.window == Shown::Main && XtNameToWidget(app.toplevel, "*filter_bar.fields")) {
        // The field lists are made once the window is mapped, when the
        // program is idle: the main loop runs until they are.
        bool made = waitUntil([&] {
            bool fired = false;
            XtAppAddTimeOut(app.context, 10, timedOut, &fired);
            while (!fired)
                XtAppProcessEvent(app.context, XtIMAll);
            return XtNameToWidget(app.toplevel, "*fields.charset") != nullptr;
        });
        ASSERT_TRUE(made) << "no field lists";
    } else if (c.window == Shown::Help) {
        Widget help = createHelpDialog(app.toplevel);
        XtManageChild(help);
        shell = XtParent(help);
    } else if (c.window != Shown::Main) {
        // The font's first button (the server may list a name in more than one directory).
        auto buttons = fontButtons(app.toplevel);
        ASSERT_FALSE(buttons.empty());
        Widget box = createFontDialog(buttons.front());
        XtManageChild(box);
        shell = XtParent(box);
        if (c.window == Shown::Glyphs) {
            processEvents(app);
            Widget characters = XtNameToWidget(box, "characters");
            ASSERT_NE(characters, nullptr);
            activateButton(characters);
            shell = nullptr;
            for (Widget popup : popupsOf(app.toplevel))
                if (std::string(XtName(popup)) == "glyphs")
                    shell = popup;
            ASSERT_NE(shell, nullptr) << "no glyph window";
        }
    }
    processEvents(app);
    // The pointer in the window (no window manager: the keyboard follows it).
    Position x = 0, y = 0;
    XtTranslateCoords(shell, 8, 8, &x, &y);
    ASSERT_NO_FATAL_FAILURE(xdo({"mousemove", "--sync", std::to_string(x), std::to_string(y)}));

    std::vector<std::string> seen = {focusName(shell)};
    for (size_t i = 1; i + 1 < c.steps.size(); i += 2) {
        ASSERT_NO_FATAL_FAILURE(xdo({"key", c.steps[i]}));
        seen.push_back(c.steps[i]);
        seen.push_back(focusName(shell));
    }
    EXPECT_EQ(seen, c.steps);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, TabOrder,
    ::testing::Values(
        // The file lists client faces too: the kind list first, the language list last.
        TabCase{"MainWindow", Shown::Main, true, "*",
                {"filter", "Tab", "has", "Tab", "kind", "Tab", "foundry", "Tab", "family", "Tab",
                 "weight", "Tab", "slant", "Tab", "setwidth", "Tab", "pixels", "Tab", "spacing",
                 "Tab", "charset", "Tab", "language", "Tab", "button", "Tab", "VertScrollBar", "Tab",
                 "HorScrollBar", "Tab", "filter", "shift+Tab", "HorScrollBar"}},
        // Shift+Tab from the first field list back over the has field to the filter.
        TabCase{"MainWindowBackToTheFilter", Shown::Main, true, "*",
                {"filter", "Tab", "has", "Tab", "kind", "shift+Tab", "has", "shift+Tab", "filter"}},
        // Without the field lists the has field leads to the list.
        TabCase{"MainWindowWithoutFieldLists", Shown::Main, true, "*",
                {"filter", "Tab", "has", "Tab", "button", "shift+Tab", "has", "shift+Tab", "filter"},
                {"-xrm", "*showFields: False"}},
        // With clientFonts the kind list first and the language list last.
        TabCase{"MainWindowWithClientFonts", Shown::Main, true, "*",
                {"filter", "Tab", "has", "Tab", "kind", "Tab", "foundry", "Tab", "family", "Tab",
                 "weight", "Tab", "slant", "Tab", "setwidth", "Tab", "pixels", "Tab", "spacing",
                 "Tab", "charset", "Tab", "language", "Tab", "button", "shift+Tab", "language"},
                {"-xrm", "*clientFonts: True"}},
        // The list alone; its names are narrower than the window: one scroll bar.
        TabCase{"MainWindowWithoutTheAppDefaults", Shown::Main, false, "*",
                {"button", "Tab", "VertScrollBar", "Tab", "button"}},
        TabCase{"SampleDialogOfAScalableName", Shown::Sample, true, charter,
                {"OK", "Tab", "fontname", "Tab", "size", "Tab", "OK", "Right", "Copy", "Right",
                 "characters", "Right", "OK", "shift+Tab", "size"}},
        TabCase{"SampleDialogOfOneSize", Shown::Sample, true, unicode20,
                {"OK", "Tab", "fontname", "Tab", "OK", "Left", "characters"}},
        TabCase{"SampleDialogWithoutTheAppDefaults", Shown::Sample, false, unicode20,
                {"OK", "Tab", "OK"}},
        TabCase{"GlyphWindow", Shown::Glyphs, true, unicode20,
                {"glyph_grid", "Tab", "goto", "Tab", "Copy", "Tab", "Close", "Tab", "glyph_grid",
                 "shift+Tab", "Close"}},
        TabCase{"HelpDialog", Shown::Help, false, "", {"OK", "Tab", "OK"}}),
    [](const auto &info) { return std::string(info.param.label); });
