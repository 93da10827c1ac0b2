// Quit's accelerator in every window of the real binary, driven from
// outside with real keys: with the repository's application-defaults file
// Ctrl+Q ends the program from the main window, a sample dialog, a glyph
// window and the help dialog, the keyboard focus in a text field or on a
// button, and -print writes the name as Quit does; without an accelerator,
// or with another one, Ctrl+Q in a dialog does nothing and the program goes
// on answering.
#include <gtest/gtest.h>

#include "binary.h"
#include "drive.h"
#include "harness.h"
#include "session.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace harness;
using namespace std::chrono_literals;

namespace {

// A Type1 font of Debian's xfonts-scalable, which the server opens at 17
// pixels: its dialog has the size field, and -print writes its full name.
const std::string charter = "-bitstream-bitstream charter-medium-r-normal--0-0-0-0-p-0-iso8859-1";
const std::string charter17 = "-bitstream-bitstream charter-medium-r-normal--17-120-100-100-p-92-iso8859-1";

// Where the keys are pressed: the pointer there (no window manager: the
// keyboard follows it), and the keyboard focus on what is named.
enum class Where {
    MainWindowFilter,   // the main window, the focus in the filter
    SampleSizeField,    // a sample dialog, the focus in the size field
    SampleDialogClose,  // a sample dialog, the focus where it opens (Close)
    GlyphWindowGoto,    // a glyph window, the focus in the goto field
    HelpDialog,         // the help dialog
};

struct QuitCase {
    const char *label;
    bool appDefaults;               // the repository's file as the class defaults
    std::vector<std::string> args;  // beside -print and the pattern
    Where where;
    std::string keys;     // the keys pressed there, xdotool's names, one after another
    bool quits;           // the keys end the program
    std::string stderrText;
};
void PrintTo(const QuitCase &c, std::ostream *os) { *os << c.label; }

class QuitKey : public KestrinSession, public ::testing::WithParamInterface<QuitCase> {
protected:
    std::string fontPath() const override { return debianFontPath("standard"); }

    void pointAt(Point p)
    {
        xdo({"mousemove", "--sync", std::to_string(p.x), std::to_string(p.y)});
    }

    // The size field of a scalable name's sample dialog: the work area
    // (name_area) holds fontname above size_bar, whose leftmost window is
    // the field.
    std::optional<WindowInfo> sizeField(const WindowInfo &dialog)
    {
        auto windows = sampleDialogWindows(dpy, dialog);
        if (!windows)
            return std::nullopt;
        auto area = childWindowsByPlace(dpy, windows->area.id, false);
        if (area.size() != 2)
            return std::nullopt;
        auto bar = childWindowsByPlace(dpy, area[1].id, true);
        if (bar.empty())
            return std::nullopt;
        return bar.front();
    }

    // Clicks the one font button; the sample dialog that opens.
    std::optional<WindowInfo> openSample()
    {
        size_t before = dialogs(dpy, "fontbox_popup").size();
        click(parts.visibleCentre(parts.rowColumn));
        auto opened = waitForDialogs("fontbox_popup", before + 1);
        if (opened.size() != before + 1)
            return std::nullopt;
        return opened.back();
    }

    // Moves the pointer to the window of `where`, the keyboard focus on what it names.
    void goTo(Where where, const WindowInfo &dialog)
    {
        switch (where) {
        case Where::MainWindowFilter:
            ASSERT_TRUE(parts.filter.id) << "no filter";
            click(parts.filter.centre());
            break;
        case Where::SampleSizeField: {
            std::optional<WindowInfo> field;
            ASSERT_TRUE(waitUntil([&] { return (field = sizeField(dialog)).has_value(); }))
                << "no size field";
            click(field->centre());
            break;
        }
        case Where::SampleDialogClose:
            pointAt(dialog.centre());
            break;
        case Where::GlyphWindowGoto: {
            auto windows = sampleDialogWindows(dpy, dialog);
            ASSERT_TRUE(windows && windows->buttons.size() == 2) << "no Characters";
            click(windows->buttons.back().centre());
            auto glyphs = waitForMapped(charter, "glyphs");
            ASSERT_TRUE(glyphs) << "no glyph window";
            // The grid has the focus at first; Tab takes it to goto.
            pointAt(glyphs->centre());
            xdo({"key", "Tab"});
            break;
        }
        case Where::HelpDialog: {
            click(parts.help.centre());
            auto help = waitForDialogs("helpbox_popup", 1);
            ASSERT_EQ(help.size(), 1u) << "no help dialog";
            pointAt(help.front().centre());
            break;
        }
        }
    }
};

}  // namespace

TEST_P(QuitKey, EndsTheProgramAsQuitDoesOrLeavesItRunning)
{
    const QuitCase &c = GetParam();
    if (c.appDefaults) {
        ASSERT_NO_FATAL_FAILURE(installClassDefaults(KESTRIN_APPDEFAULTS_FILE));
    }
    // A main window large enough that the dialogs, which open over its
    // middle, leave its menu bar free.
    std::vector<std::string> args = {"-print", "-geometry", "800x600+0+0", "-xrm",
                                     "*fontPattern: " + charter, "-xrm", "*maxLen: -1"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    ASSERT_NO_FATAL_FAILURE(start(args));
    // A sample dialog first, so that -print has a name to write.
    auto dialog = openSample();
    ASSERT_TRUE(dialog) << "no sample dialog";
    ASSERT_NO_FATAL_FAILURE(goTo(c.where, *dialog));
    std::vector<std::string> keys = {"key"};
    for (size_t at = 0; at < c.keys.size();) {
        size_t end = std::min(c.keys.find(' ', at), c.keys.size());
        keys.push_back(c.keys.substr(at, end - at));
        at = end + 1;
    }
    xdo(keys);

    if (!c.quits) {
        // The program took the keys and went on: a click on Help after
        // them opens the help dialog; the window manager's close ends it.
        click(parts.help.centre());
        EXPECT_EQ(waitForDialogs("helpbox_popup", 1).size(), 1u) << "no help after " << c.keys;
        EXPECT_TRUE(kestrin->running()) << c.keys << " ended the program";
        sendDeleteWindow(dpy, parts.shell.id);
    }
    EXPECT_EQ(kestrin->wait(20s), 0);
    EXPECT_EQ(kestrin->stdoutText(), charter17 + "\n");
    EXPECT_EQ(kestrin->stderrText(), c.stderrText);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, QuitKey,
    ::testing::Values(
        QuitCase{"MainWindow", true, {}, Where::MainWindowFilter, "ctrl+q", true, ""},
        QuitCase{"SampleDialogInTheSizeField", true, {}, Where::SampleSizeField, "ctrl+q", true, ""},
        QuitCase{"SampleDialogOnClose", true, {}, Where::SampleDialogClose, "ctrl+q", true, ""},
        QuitCase{"GlyphWindowInGoto", true, {}, Where::GlyphWindowGoto, "ctrl+q", true, ""},
        QuitCase{"HelpDialog", true, {}, Where::HelpDialog, "ctrl+q", true, ""},
        // With Caps Lock on the key is the same.
        QuitCase{"CapsLockOn", true, {}, Where::SampleDialogClose, "Caps_Lock ctrl+q", true, ""},
        // Without the file there is no accelerator: Ctrl+Q is a key like others.
        QuitCase{"WithoutTheAppDefaults", false, {}, Where::SampleDialogClose, "ctrl+q", false, ""},
        // The accelerator is read off Quit: another one is the key, Ctrl+Q none.
        QuitCase{"AnotherAcceleratorNotCtrlQ", true,
                 {"-xrm", "*menu_pane.Quit.accelerator: Shift Ctrl<Key>F5"},
                 Where::SampleSizeField, "ctrl+q", false, ""},
        QuitCase{"AnotherAccelerator", true,
                 {"-xrm", "*menu_pane.Quit.accelerator: Shift Ctrl<Key>F5"},
                 Where::SampleSizeField, "shift+ctrl+F5", true, ""},
        QuitCase{"AcceleratorOfNoKey", true,
                 {"-xrm", "*menu_pane.Quit.accelerator: Ctrl<Key>nosuchkey"},
                 Where::SampleDialogClose, "ctrl+q", false,
                 "Warning: Quit's accelerator \"Ctrl<Key>nosuchkey\" is not a key of this "
                 "display: the dialogs and glyph windows do not take it\n"}),
    [](const auto &info) { return std::string(info.param.label); });
