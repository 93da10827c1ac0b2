// The glyph window driven from outside with real input, with the
// repository's application-defaults file: a click on a sample dialog's
// Characters, the keyboard in the grid and the goto field, Copy and Close,
// and where the window opens, with and without a window manager.
#include <gtest/gtest.h>

#include "binary.h"
#include "drive.h"
#include "harness.h"
#include "selection.h"
#include "session.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace harness;
using namespace std::chrono_literals;

namespace {

const std::string unicode20 = "-misc-fixed-medium-r-normal--20-200-75-75-c-100-iso10646-1";

class GlyphWindowBinary : public AppDefaultsSession {
protected:
    std::string fontPath() const override { return debianFontPath("standard"); }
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

// ---------------------------------------------------------------------------
// Where the window opens: beside the dialog it came from, on the side with
// room, within the screen, covering neither the dialog nor the main window
// (their frames included under mwm).  kglyph-holes' window is about 650 by
// 300 pixels on the 1280 by 1024 screen; the main window's geometry leaves
// room right of the dialog, only left of it, or only under both.

namespace {

struct Rect {
    int x, y, width, height;
    int right() const { return x + width; }
    int bottom() const { return y + height; }
    bool overlaps(const Rect &o) const
    {
        return x < o.right() && o.x < right() && y < o.bottom() && o.y < bottom();
    }
};

std::ostream &operator<<(std::ostream &out, const Rect &r)
{
    return out << r.width << "x" << r.height << "+" << r.x << "+" << r.y;
}

// The window `w` and the frame a window manager put it in: the child of the root that holds it.
std::optional<Rect> outerArea(Display *dpy, Window w)
{
    Window top = w, root = None, parent = None, *children = nullptr;
    unsigned int n = 0;
    for (;;) {
        if (!XQueryTree(dpy, top, &root, &parent, &children, &n))
            return std::nullopt;
        if (children)
            XFree(children);
        if (parent == root || parent == None)
            break;
        top = parent;
    }
    auto info = describeWindow(dpy, top);
    if (!info)
        return std::nullopt;
    XWindowAttributes a;
    XGetWindowAttributes(dpy, top, &a);
    return Rect{info->x - a.border_width, info->y - a.border_width, info->width + 2 * a.border_width,
                info->height + 2 * a.border_width};
}

struct PlaceCase {
    const char *what;
    const char *geometry;
    bool windowManager;
    enum Side { right, left, below } side;
};

class GlyphWindowPlace : public GlyphWindowBinary, public ::testing::WithParamInterface<PlaceCase> {
protected:
    std::string fontPath() const override { return fixtureFontPath({"glyphs"}); }
};

}  // namespace

TEST_P(GlyphWindowPlace, BesideItsDialogWithinTheScreenCoveringNeitherWindow)
{
    const PlaceCase &c = GetParam();
    std::unique_ptr<Process> wm;
    if (c.windowManager) {
        wm = std::make_unique<Process>(std::vector<std::string>{"mwm"},
                                       std::map<std::string, std::optional<std::string>>{{"DISPLAY", display()}});
        // mwm is up once it redirects the root's substructure.
        ASSERT_TRUE(waitUntil([&] {
            XWindowAttributes a;
            XGetWindowAttributes(dpy, DefaultRootWindow(dpy), &a);
            return (a.all_event_masks & SubstructureRedirectMask) != 0;
        })) << "mwm did not start: " << wm->stderrText();
    }
    ASSERT_NO_FATAL_FAILURE(start({"-geometry", c.geometry, "-xrm", "*fontPattern: kglyph-holes",
                                   "-xrm", "*showFilter: False", "-xrm", "*showFields: False"}));
    click(parts.visibleCentre(parts.rowColumn));
    std::vector<WindowInfo> dialogs;
    ASSERT_TRUE(waitUntil([&] { return (dialogs = framedDialogs(dpy, "fontbox_popup")).size() == 1; }))
        << "no sample dialog";
    auto characters = charactersOf(dialogs[0]);
    ASSERT_TRUE(characters) << "no Characters in the dialog";
    click(characters->centre());
    std::vector<WindowInfo> glyphs;
    ASSERT_TRUE(waitUntil([&] { return (glyphs = framedDialogs(dpy, "glyphs")).size() == 1; }))
        << "no glyph window";

    auto dialog = outerArea(dpy, dialogs[0].id), window = outerArea(dpy, glyphs[0].id),
         main = outerArea(dpy, parts.shell.id);
    ASSERT_TRUE(dialog && window && main);
    if (c.windowManager) {
        EXPECT_NE(window->width, glyphs[0].width) << "mwm did not frame the glyph window";
    }
    Screen *screen = DefaultScreenOfDisplay(dpy);
    SCOPED_TRACE(::testing::Message() << "main " << *main << ", dialog " << *dialog << ", glyphs "
                                      << *window);
    EXPECT_GE(window->x, 0);
    EXPECT_GE(window->y, 0);
    EXPECT_LE(window->right(), WidthOfScreen(screen));
    EXPECT_LE(window->bottom(), HeightOfScreen(screen));
    EXPECT_FALSE(window->overlaps(*dialog));
    EXPECT_FALSE(window->overlaps(*main));
    switch (c.side) {
    case PlaceCase::right:
        EXPECT_GE(window->x, dialog->right());
        EXPECT_LE(window->x, std::max(dialog->right(), main->right()));
        EXPECT_EQ(window->y, dialog->y);
        break;
    case PlaceCase::left:
        EXPECT_EQ(window->right(), std::min(dialog->x, main->x));
        EXPECT_EQ(window->y, dialog->y);
        break;
    case PlaceCase::below:
        EXPECT_EQ(window->y, std::max(dialog->bottom(), main->bottom()));
        EXPECT_EQ(window->x, dialog->x);
        break;
    }
    kestrin.reset();
}

INSTANTIATE_TEST_SUITE_P(
    Sides, GlyphWindowPlace,
    ::testing::Values(PlaceCase{"right", "300x200+0+0", false, PlaceCase::right},
                      PlaceCase{"left", "300x200-0+0", false, PlaceCase::left},
                      PlaceCase{"below", "1000x200+140+0", false, PlaceCase::below},
                      PlaceCase{"right_under_mwm", "300x200+0+0", true, PlaceCase::right},
                      PlaceCase{"left_under_mwm", "300x200-0+0", true, PlaceCase::left},
                      PlaceCase{"below_under_mwm", "1000x200+140+0", true, PlaceCase::below}),
    [](const ::testing::TestParamInfo<PlaceCase> &info) { return std::string(info.param.what); });
