// The glyph window driven from outside with real input, with the
// repository's application-defaults file: a click on a sample dialog's
// Characters, the keyboard in the grid and the goto field, Copy and Close.
#include <gtest/gtest.h>

#include "drive.h"
#include "harness.h"
#include "selection.h"
#include "session.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <string>
#include <vector>

#ifndef KESTRIN_APPDEFAULTS_FILE
#error "KESTRIN_APPDEFAULTS_FILE must name app-defaults/Quillane"
#endif

using namespace harness;
using namespace std::chrono_literals;

namespace {

const std::string unicode20 = "-misc-fixed-medium-r-normal--20-200-75-75-c-100-iso10646-1";

class GlyphWindowBinary : public KestrinSession {
protected:
    std::string fontPath() const override { return debianFontPath("standard"); }
    void SetUp() override
    {
        KestrinSession::SetUp();
        if (HasFatalFailure())
            return;
        installClassDefaults(KESTRIN_APPDEFAULTS_FILE);
    }
    // Keys with the pointer over `where` (no window manager: the keyboard follows the pointer).
    void keysAt(Point where, const std::vector<std::string> &keys)
    {
        xdo({"mousemove", "--sync", std::to_string(where.x), std::to_string(where.y)});
        for (const std::string &key : keys)
            xdo({"key", key});
    }
    // Characters: the rightmost of the dialog's widget buttons, after Copy.
    std::optional<WindowInfo> charactersOf(const WindowInfo &dialog)
    {
        auto windows = sampleDialogWindows(dpy, dialog);
        if (!windows || windows->buttons.size() != 2)
            return std::nullopt;
        return windows->buttons.back();
    }
};

}  // namespace

TEST_F(GlyphWindowBinary, CharactersByTheMouseThenGotoAndCopyByTheKeyboardTakeTheEuroSign)
{
    ASSERT_NO_FATAL_FAILURE(start({"-xrm", "*fontPattern: " + unicode20}));
    click(parts.visibleCentre(parts.rowColumn));
    auto dialog = waitForMapped(unicode20, "fontbox_popup");
    ASSERT_TRUE(dialog) << "no sample dialog";
    auto characters = charactersOf(*dialog);
    ASSERT_TRUE(characters) << "no Characters in the dialog";
    click(characters->centre());
    auto glyphs = waitForMapped(unicode20, "glyphs");
    ASSERT_TRUE(glyphs) << "no glyph window titled with the font's name";
    EXPECT_TRUE(isMapped(dialog->id)) << "Characters closed its dialog";

    // The grid has the focus; Tab reaches goto, Return goes there, Tab
    // reaches Copy and space presses it.
    Point inside{glyphs->x + glyphs->width / 2, glyphs->y + glyphs->height / 2};
    keysAt(inside, {"Tab"});
    xdo({"type", "--delay", "20", "--", "U+20AC"});
    xdo({"key", "Return", "Tab", "space"});
    ASSERT_TRUE(waitUntil([&] { return selectionOwner(dpy, "CLIPBOARD") == parts.shell.id; }, 60s))
        << "Copy made the main shell no owner of CLIPBOARD";
    auto euro = readSelection(dpy, "CLIPBOARD", "UTF8_STRING");
    ASSERT_TRUE(euro);
    EXPECT_EQ(euro->bytes, "\xe2\x82\xac");
    EXPECT_FALSE(readSelection(dpy, "PRIMARY", "STRING", 5s)) << "STRING for a character beyond Latin-1";

    // Tab reaches Close: the window goes, the dialog and the selection stay.
    xdo({"key", "Tab", "space"});
    ASSERT_TRUE(waitUntil([&] { return !describeWindow(dpy, glyphs->id); }, 60s)) << "Close left the window";
    EXPECT_TRUE(isMapped(dialog->id));
    auto still = readSelection(dpy, "PRIMARY", "UTF8_STRING");
    ASSERT_TRUE(still);
    EXPECT_EQ(still->bytes, "\xe2\x82\xac");

    // A second Characters opens it again: the font is still the dialog's.
    click(characters->centre());
    EXPECT_TRUE(waitForMapped(unicode20, "glyphs"));
    expectQuietAndRunning();
}

TEST_F(GlyphWindowBinary, TheKeysMoveTheSelectionAndCopyTakesTheCharacterUnder)
{
    ASSERT_NO_FATAL_FAILURE(start({"-xrm", "*fontPattern: " + unicode20}));
    click(parts.visibleCentre(parts.rowColumn));
    auto dialog = waitForMapped(unicode20, "fontbox_popup");
    ASSERT_TRUE(dialog);
    auto characters = charactersOf(*dialog);
    ASSERT_TRUE(characters);
    click(characters->centre());
    auto glyphs = waitForMapped(unicode20, "glyphs");
    ASSERT_TRUE(glyphs);
    // Home is the range's first code, 0x0000; four rows down and one right is 0x41.
    Point inside{glyphs->x + glyphs->width / 2, glyphs->y + glyphs->height / 2};
    keysAt(inside, {"Home", "Down", "Down", "Down", "Down", "Right", "Tab", "Tab", "space"});
    ASSERT_TRUE(waitUntil([&] { return selectionOwner(dpy, "CLIPBOARD") == parts.shell.id; }, 60s));
    auto a = readSelection(dpy, "CLIPBOARD", "STRING");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->bytes, "A");
    // From Copy, Tab goes to Close and round to the grid; End is the last
    // code, U+FFFF; Shift+Tab goes back to Close, then Copy.
    keysAt(inside, {"Tab", "Tab", "End", "shift+Tab", "shift+Tab", "space"});
    EXPECT_TRUE(waitUntil([&] {
        auto last = readSelection(dpy, "CLIPBOARD", "UTF8_STRING");
        return last && last->bytes == "\xef\xbf\xbf";
    }, 60s)) << "Copy after End did not take U+FFFF";
    EXPECT_TRUE(isMapped(glyphs->id));
    expectQuietAndRunning();
}
