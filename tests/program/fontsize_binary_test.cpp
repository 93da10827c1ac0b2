// The pixel size of a scalable font's sample and the name that -print
// hands to a script, in the real binary with the repository's
// application-defaults file, driven from outside with real input: Up in the
// size field and clicks on its arrows, the fonts the program holds on the
// server (X-Resource), the name Copy gives, and what the program writes to
// standard output when it ends by Quit, Ctrl+Q or the window manager's close.
#include <gtest/gtest.h>

#include "binary.h"
#include "drive.h"
#include "harness.h"
#include "selection.h"
#include "session.h"
#include "xres.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace harness;
using namespace std::chrono_literals;

namespace {

// A Type1 font of Debian's xfonts-scalable, as the server lists it: the
// server opens it at 17 pixels (12 points at its 100 dpi).
const std::string charter = "-bitstream-bitstream charter-medium-r-normal--0-0-0-0-p-0-iso8859-1";
const std::string charterFamily = "-bitstream-bitstream charter-medium-";
// Its two slants of the medium weight, the upright one second.
const std::string mediumCharters = "-bitstream-bitstream charter-medium-?-normal--0-0-0-0-p-0-iso8859-1";

// A font the program holds: its FONT property and pixel size.
struct HeldFont {
    std::string name;
    long pixels = 0;
};

// The session on Debian's standard font set, with the repository's
// application-defaults file as the class defaults.
class ScalableSample : public AppDefaultsSession {
protected:
    std::string fontPath() const override { return debianFontPath("standard"); }

    // The fonts the program holds on the server, by id.
    std::map<XID, HeldFont> heldFonts()
    {
        XSync(dpy, False);
        std::map<XID, HeldFont> held;
        Atom pixelSize = XInternAtom(dpy, "PIXEL_SIZE", False);
        for (XID id : clientFontIds(dpy, parts.shell.id)) {
            XFontStruct *info = XQueryFont(dpy, id);
            if (!info)
                continue;
            HeldFont font;
            unsigned long value = 0;
            if (XGetFontProperty(info, XA_FONT, &value) && value) {
                char *name = XGetAtomName(dpy, value);
                font.name = name ? name : "";
                XFree(name);
            }
            if (XGetFontProperty(info, pixelSize, &value))
                font.pixels = static_cast<long>(value);
            XFreeFontInfo(nullptr, info, 0);
            held[id] = font;
        }
        return held;
    }
    // The held fonts of medium charter (the samples'), by id.
    std::map<XID, HeldFont> heldCharters()
    {
        auto held = heldFonts();
        for (auto i = held.begin(); i != held.end();)
            i = i->second.name.rfind(charterFamily, 0) == 0 ? std::next(i) : held.erase(i);
        return held;
    }
    // Waits (bounded) until the program holds exactly one such font, of
    // `pixels` pixels, and returns its name ("" if it never does).
    std::string waitForSampleOf(long pixels)
    {
        std::string name;
        waitUntil([&] {
            auto held = heldCharters();
            name = held.size() == 1 && held.begin()->second.pixels == pixels
                       ? held.begin()->second.name
                       : "";
            return !name.empty();
        }, 60s, 50ms);
        return name;
    }

    // The sample dialog's windows: the message box's widget children are
    // name_area (above) and Copy; name_area holds fontname above size_bar;
    // size_bar's windows are size, size_up and size_down from the left (the
    // labels are gadgets).
    struct SizeParts {
        WindowInfo dialog, copy, name, field, up, down;
    };
    std::optional<SizeParts> sizeParts(const WindowInfo &dialog)
    {
        auto windows = sampleDialogWindows(dpy, dialog);
        if (!windows)
            return std::nullopt;
        auto area = childWindowsByPlace(dpy, windows->area.id, false);
        if (area.size() != 2)
            return std::nullopt;
        auto bar = childWindowsByPlace(dpy, area[1].id, true);
        if (bar.size() != 3)
            return std::nullopt;
        return SizeParts{dialog, windows->buttons.front(), area[0], bar[0], bar[1], bar[2]};
    }

    // Clicks font button `index` of `count` and returns the parts of the
    // sample dialog that opens.
    SizeParts open(int index = 0, int count = 1)
    {
        std::vector<Window> before;
        for (const WindowInfo &d : dialogs(dpy, "fontbox_popup"))
            before.push_back(d.id);
        if (count == 1)
            click(parts.visibleCentre(parts.rowColumn));
        else
            click(fontButtonPoint(parts.rowColumn, index, count));
        std::optional<WindowInfo> opened;
        waitUntil([&] {
            for (const WindowInfo &d : dialogs(dpy, "fontbox_popup"))
                if (std::find(before.begin(), before.end(), d.id) == before.end())
                    opened = d;
            return opened.has_value();
        });
        EXPECT_TRUE(opened) << "no sample dialog opened";
        if (!opened)
            return {};
        std::optional<SizeParts> found;
        waitUntil([&] { return (found = sizeParts(*opened)).has_value(); });
        EXPECT_TRUE(found) << "no size field in the sample dialog";
        return found.value_or(SizeParts{});
    }
    // Where a window is now: the dialog grows with its sample.
    Point centreOf(const WindowInfo &w)
    {
        auto now = describeWindow(dpy, w.id);
        return now ? now->centre() : w.centre();
    }
    void clickOn(const WindowInfo &w) { click(centreOf(w)); }

    // Clicks Copy and returns the name it put on the clipboard.
    std::string copyName(const SizeParts &dialog)
    {
        Window before = selectionOwner(dpy, "CLIPBOARD");
        clickOn(dialog.copy);
        bool owned = waitUntil([&] {
            Window owner = selectionOwner(dpy, "CLIPBOARD");
            return owner != None && owner != before;
        }, 10s);
        EXPECT_TRUE(owned) << "Copy made no owner of CLIPBOARD";
        auto value = readSelection(dpy, "CLIPBOARD", "STRING");
        return value ? value->bytes : "";
    }
};

std::vector<std::string> repeated(const std::string &key, int times)
{
    std::vector<std::string> args = {"key", "--delay", "30"};
    for (int i = 0; i < times; i++)
        args.push_back(key);
    return args;
}

}  // namespace

// ---------------------------------------------------------------------------
// A new size.

TEST_F(ScalableSample, UpStepsTheSampleFromItsStartToThirtySixPixelsFreeingEachFontBefore)
{
    ASSERT_NO_FATAL_FAILURE(start({"-xrm", "*fontPattern: " + charter, "-xrm", "*maxLen: -1"}));
    SizeParts dialog = open();
    ASSERT_TRUE(dialog.field.id);
    std::string start = waitForSampleOf(17);
    ASSERT_NE(start, "") << "the sample is not the 17-pixel charter the server opens for 0";
    auto before = heldFonts();
    XID startId = heldCharters().begin()->first;

    // The pointer on the field (no window manager: the keyboard follows
    // it), a click for the focus, then 19 presses of Up.
    clickOn(dialog.field);
    xdo(repeated("Up", 36 - 17));
    std::string shown = waitForSampleOf(36);
    ASSERT_NE(shown, "") << "the sample did not reach 36 pixels";
    EXPECT_EQ(shown.find(charterFamily + "r-normal--36-"), 0u) << shown;

    // Each font before was freed: as many fonts as at the start, the first
    // of them gone from the server.
    EXPECT_EQ(heldFonts().size(), before.size());
    EXPECT_FALSE(namesFont(dpy, startId));

    // The name field's name loads that font on its own.  The dialog is
    // wider than the screen now: a triple click on the field's left end
    // selects all of it, which makes it PRIMARY.
    auto name = describeWindow(dpy, dialog.name.id);
    ASSERT_TRUE(name);
    xdo({"mousemove", "--sync", std::to_string(name->x + 20), std::to_string(name->centre().y),
         "click", "--repeat", "3", "--delay", "100", "1"});
    ASSERT_TRUE(waitUntil([&] { return selectionOwner(dpy, "PRIMARY") == name->id; }, 10s))
        << "the name field does not own PRIMARY after a triple click";
    auto selected = readSelection(dpy, "PRIMARY", "STRING");
    ASSERT_TRUE(selected);
    std::string copied = selected->bytes;
    EXPECT_EQ(copied, shown);
    XFontStruct *font = XLoadQueryFont(dpy, copied.c_str());
    ASSERT_NE(font, nullptr) << copied << " does not load";
    unsigned long value = 0;
    EXPECT_TRUE(XGetFontProperty(font, XInternAtom(dpy, "PIXEL_SIZE", False), &value));
    EXPECT_EQ(value, 36u);
    EXPECT_TRUE(XGetFontProperty(font, XA_FONT, &value));
    char *fontName = XGetAtomName(dpy, value);
    EXPECT_EQ(std::string(fontName ? fontName : ""), copied);
    XFree(fontName);
    XFreeFont(dpy, font);
    EXPECT_EQ(dialogs(dpy, "fontbox_popup").size(), 1u) << "a key closed the dialog";
    expectQuietAndRunning();
}

TEST_F(ScalableSample, EachClickOnAnArrowStepsOnePixelAndCopyTakesTheNewName)
{
    ASSERT_NO_FATAL_FAILURE(start({"-xrm", "*fontPattern: " + charter, "-xrm", "*maxLen: -1"}));
    SizeParts dialog = open();
    ASSERT_TRUE(dialog.field.id);
    ASSERT_NE(waitForSampleOf(17), "");
    struct Step {
        const WindowInfo &arrow;
        long pixels;
    };
    for (const Step &step : {Step{dialog.up, 18}, Step{dialog.up, 19}, Step{dialog.down, 18},
                             Step{dialog.down, 17}, Step{dialog.down, 16}}) {
        clickOn(step.arrow);
        EXPECT_NE(waitForSampleOf(step.pixels), "") << "no sample of " << step.pixels << " pixels";
    }
    // Copy gives the name of the font at its new size.
    std::string shown = waitForSampleOf(16);
    EXPECT_EQ(shown.find(charterFamily + "r-normal--16-"), 0u) << shown;
    EXPECT_EQ(copyName(dialog), shown);
    expectQuietAndRunning();
}

TEST_F(ScalableSample, ReturnTakesTheTypedSizeAndTheDialogStays)
{
    ASSERT_NO_FATAL_FAILURE(start({"-xrm", "*fontPattern: " + charter, "-xrm", "*maxLen: -1"}));
    SizeParts dialog = open();
    ASSERT_TRUE(dialog.field.id);
    ASSERT_NE(waitForSampleOf(17), "");
    clickOn(dialog.field);
    xdo({"key", "End", "BackSpace", "BackSpace", "BackSpace"});
    xdo({"type", "--delay", "30", "48"});
    xdo({"key", "Return"});
    EXPECT_NE(waitForSampleOf(48), "") << "Return did not take 48";
    EXPECT_EQ(dialogs(dpy, "fontbox_popup").size(), 1u) << "Return closed the dialog";
    expectQuietAndRunning();
}

// ---------------------------------------------------------------------------
// -print: one line on standard output at the end, the name Copy took last,
// else the full name of the sample opened last, else nothing; status 0.

namespace {

enum class Ending { QuitMenu, CtrlQ, WindowManagersClose };

class PrintOnExit;

struct PrintCase {
    const char *label;
    std::string option;  // "" for none
    Ending ending;
    // Drives the session; returns the line expected ("" for none).
    std::function<std::string(PrintOnExit &)> drive;
};
void PrintTo(const PrintCase &c, std::ostream *os) { *os << c.label; }

class PrintOnExit : public ScalableSample, public ::testing::WithParamInterface<PrintCase> {
protected:
    void end(Ending how)
    {
        switch (how) {
        case Ending::QuitMenu:
            ASSERT_NO_FATAL_FAILURE(quitThroughTheMenu());
            break;
        case Ending::CtrlQ:
            xdo({"mousemove", "--sync", std::to_string(parts.exit.x + parts.exit.width + 20),
                 std::to_string(parts.exit.y + 5)});
            xdo({"keydown", "ctrl"});
            xdo({"sleep", "0.1", "key", "q", "sleep", "0.1"});
            xdo({"keyup", "ctrl"});
            break;
        case Ending::WindowManagersClose:
            sendDeleteWindow(dpy, parts.shell.id);
            break;
        }
    }

public:
    // What the cases do, for their drive functions.
    SizeParts openButton(int index) { return open(index, 2); }
    using ScalableSample::copyName;
    std::string nameOfSample(long pixels) { return waitForSampleOf(pixels); }
    std::string nameAfterOneUp(const SizeParts &dialog, long pixels)
    {
        std::map<XID, HeldFont> before = heldCharters();
        clickOn(dialog.up);
        std::string name;
        waitUntil([&] {
            for (auto &[id, font] : heldCharters())
                if (!before.count(id) && font.pixels == pixels)
                    name = font.name;
            return !name.empty();
        }, 60s, 50ms);
        return name;
    }
};

}  // namespace

TEST_P(PrintOnExit, WritesTheNameTakenLastAndEndsWithStatusZero)
{
    const PrintCase &c = GetParam();
    std::vector<std::string> args = {"-xrm", "*fontPattern: " + mediumCharters, "-xrm",
                                     "*maxLen: -1"};
    if (!c.option.empty())
        args.insert(args.begin(), c.option);
    ASSERT_NO_FATAL_FAILURE(start(args));
    int listed = 0;
    char **names = XListFonts(dpy, mediumCharters.c_str(), 1000, &listed);
    if (names)
        XFreeFontNames(names);
    ASSERT_GT(listed, 0);
    ASSERT_NO_FATAL_FAILURE(waitForCompleteList(static_cast<size_t>(listed), true));
    std::string expected = c.drive(*this);
    ASSERT_FALSE(HasFailure());
    end(c.ending);
    EXPECT_EQ(kestrin->wait(20s), 0);
    EXPECT_EQ(kestrin->stdoutText(), expected.empty() ? "" : expected + "\n");
    EXPECT_EQ(kestrin->stderrText(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Ends, PrintOnExit,
    ::testing::Values(
        PrintCase{"CopiedBeforeAnotherDialogByQuit", "-print", Ending::QuitMenu,
                  [](PrintOnExit &p) {
                      std::string copied = p.copyName(p.openButton(0));
                      p.openButton(1);
                      EXPECT_EQ(copied.find(charterFamily), 0u) << copied;
                      return copied;
                  }},
        PrintCase{"LastOpenedAtItsNewSizeByCtrlQ", "-print", Ending::CtrlQ,
                  [](PrintOnExit &p) {
                      p.openButton(0);
                      std::string name = p.nameAfterOneUp(p.openButton(1), 18);
                      EXPECT_NE(name.find("-normal--18-"), std::string::npos) << name;
                      return name;
                  }},
        PrintCase{"LastOpenedByTheWindowManagersClose", "-print", Ending::WindowManagersClose,
                  [](PrintOnExit &p) {
                      p.openButton(1);
                      std::string name = p.nameOfSample(17);
                      EXPECT_NE(name, "");
                      return name;
                  }},
        PrintCase{"APrefixOfTheOption", "-pr", Ending::QuitMenu,
                  [](PrintOnExit &p) {
                      p.openButton(0);
                      return p.nameOfSample(17);
                  }},
        PrintCase{"NoneOpenedNothing", "-print", Ending::WindowManagersClose,
                  [](PrintOnExit &) { return std::string(); }},
        PrintCase{"WithoutTheOptionNothing", "", Ending::CtrlQ,
                  [](PrintOnExit &p) {
                      p.copyName(p.openButton(0));
                      return std::string();
                  }}),
    [](const auto &info) { return std::string(info.param.label); });

// -print after "Unable to load font": a dialog whose font did not load
// names nothing, and the name opened before it stays, so that the line
// written opens a font.  The fixture's own fonts (tests/fixtures/make-fonts.sh):
// kbad-missing (listed, no file), kbad-corrupt (listed, a corrupt file),
// and kl10-aaaaa and kl11-aaaaaa, aliases of the small fixture font.

namespace {

struct FailedLoadCase {
    const char *label;
    std::vector<std::string> armed;  // in this order
    std::string expected;            // "" for no line
};
void PrintTo(const FailedLoadCase &c, std::ostream *os) { *os << c.label; }

const std::string fixtureSmall = "-kestrin-fixture-medium-r-normal--13-120-75-75-c-80-iso8859-1";

class PrintAfterAFailedLoad : public ScalableSample,
                              public ::testing::WithParamInterface<FailedLoadCase> {
protected:
    std::string fontPath() const override { return fixtureFontPath({"main"}); }
};

}  // namespace

TEST_P(PrintAfterAFailedLoad, WritesOnlyANameThatOpened)
{
    const FailedLoadCase &c = GetParam();
    const std::string pattern = "k\?\?\?-*";  // k???-*, written without a trigraph
    ASSERT_NO_FATAL_FAILURE(start({"-print", "-xrm", "*fontPattern: " + pattern}));
    int listed = 0;
    char **names = XListFonts(dpy, pattern.c_str(), 1000, &listed);
    std::vector<std::string> order(names, names + listed);
    if (names)
        XFreeFontNames(names);
    ASSERT_NO_FATAL_FAILURE(waitForCompleteList(order.size(), true));
    for (const std::string &name : c.armed) {
        SCOPED_TRACE(name);
        auto at = std::find(order.begin(), order.end(), name);
        ASSERT_NE(at, order.end()) << "not listed";
        size_t before = dialogs(dpy, "fontbox_popup").size();
        click(fontButtonPoint(parts.rowColumn, static_cast<int>(at - order.begin()),
                              static_cast<int>(order.size())));
        ASSERT_TRUE(waitUntil([&] { return dialogs(dpy, "fontbox_popup").size() == before + 1; }))
            << "no sample dialog opened";
    }
    ASSERT_NO_FATAL_FAILURE(quitThroughTheMenu());
    EXPECT_EQ(kestrin->wait(20s), 0);
    EXPECT_EQ(kestrin->stdoutText(), c.expected.empty() ? "" : c.expected + "\n");
    EXPECT_EQ(kestrin->stderrText(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Fonts, PrintAfterAFailedLoad,
    ::testing::Values(
        FailedLoadCase{"MissingFileAfterOneThatOpened", {"kl10-aaaaa", "kbad-missing"}, fixtureSmall},
        FailedLoadCase{"CorruptFileAfterOneThatOpened", {"kl11-aaaaaa", "kbad-corrupt"}, fixtureSmall},
        FailedLoadCase{"OneThatOpenedAfterAFailure", {"kbad-corrupt", "kl10-aaaaa"}, fixtureSmall},
        FailedLoadCase{"NoneOpenedNothing", {"kbad-missing", "kbad-corrupt"}, ""}),
    [](const auto &info) { return std::string(info.param.label); });

// The toolkit's options beside -print: the main window where -geometry puts
// it, the buttons in the -fn font, the names of the -xrm pattern, on the
// -display server (DISPLAY names none that exists).
TEST_F(ScalableSample, ToolkitOptionsStillWorkBesidePrint)
{
    const std::string bold = "-bitstream-bitstream charter-bold-r-normal--20-0-0-0-p-0-iso8859-1";
    Process k({kestrinBinary(), "-print", "-geometry", "+37+41", "-fn", bold, "-rv", "-display",
               display(), "-xrm", "*fontPattern: " + charter, "-xrm", "*maxLen: -1"},
              {{"DISPLAY", ":4095"}});
    auto shell = waitForMainShell(dpy, 20s);
    ASSERT_TRUE(shell) << "no main window; stderr: " << k.stderrText();
    EXPECT_EQ(shell->x, 37);
    EXPECT_EQ(shell->y, 41);
    parts.shell = *shell;
    std::vector<std::string> names;
    for (auto &[id, font] : heldFonts())
        names.push_back(font.name);
    EXPECT_NE(std::find_if(names.begin(), names.end(),
                           [](const std::string &n) {
                               return n.rfind("-bitstream-bitstream charter-bold-r-normal--20-", 0) == 0;
                           }),
              names.end())
        << "the program holds no font of -fn";
    sendDeleteWindow(dpy, shell->id);
    EXPECT_EQ(k.wait(20s), 0);
    EXPECT_EQ(k.stdoutText(), "");
    EXPECT_EQ(k.stderrText(), "");
}
