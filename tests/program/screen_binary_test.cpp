// Sample dialogs that stay inside a 1024x768 screen, in the real binary
// with the repository's application-defaults file, driven from outside with
// real input, with and without a window manager (mwm): a sample of 256
// pixels and one of 120 lines in a scrolled view, the buttons and the size
// field pressed and typed at on the screen, the dialog moved back inside
// the screen after a new size, and a font whose glyphs reach far outside
// their cells kept off the buttons (the button row's pixels read back).
#include <gtest/gtest.h>

#include "binary.h"
#include "drive.h"
#include "harness.h"
#include "selection.h"
#include "session.h"
#include "xres.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace harness;
using namespace std::chrono_literals;

namespace {

// The Type1 charter of Debian's xfonts-scalable (the server opens its
// 0-size name at 17 pixels).
const std::string charter = "-bitstream-bitstream charter-medium-r-normal--0-0-0-0-p-0-iso8859-1";
const std::string charterFamily = "-bitstream-bitstream charter-medium-r-normal--";

// 120 lines of sampleText, as a resource value (239 characters, within its 256).
std::string hundredTwentyLines()
{
    std::string text;
    for (int i = 0; i < 120; i++)
        text += i ? "\\nl" : "l";
    return text;
}

// A window's outermost ancestor below the root: its window manager's frame,
// or itself.
std::optional<WindowInfo> outerWindow(Display *dpy, Window w)
{
    for (;;) {
        Window root = None, parent = None, *children = nullptr;
        unsigned int n = 0;
        if (!XQueryTree(dpy, w, &root, &parent, &children, &n))
            return std::nullopt;
        if (children)
            XFree(children);
        if (parent == root || parent == None)
            return describeWindow(dpy, w);
        w = parent;
    }
}

bool insideScreen(const WindowInfo &w, int width, int height)
{
    return w.x >= 0 && w.y >= 0 && w.x + w.width <= width && w.y + w.height <= height;
}

std::string text(const WindowInfo &w)
{
    return std::to_string(w.width) + "x" + std::to_string(w.height) + "+" + std::to_string(w.x) +
           "+" + std::to_string(w.y);
}

// The session on a 1024x768 screen with Debian's standard font set and the
// fixture fonts, the repository's application-defaults file the class
// defaults, and mwm where a case asks for it.
class SmallScreen : public AppDefaultsSession {
protected:
    std::string screen() const override { return "1024x768x24"; }
    std::string fontPath() const override
    {
        std::string fixtures = fixtureFontPath();
        // fixtureFontPath starts with built-ins, which the Debian path ends with.
        return debianFontPath("standard") + fixtures.substr(fixtures.find(','));
    }

    void startWindowManager()
    {
        wm = std::make_unique<Process>(std::vector<std::string>{"mwm"},
                                       std::map<std::string, std::optional<std::string>>{
                                           {"DISPLAY", display()}});
        ASSERT_TRUE(waitUntil([&] {
            XWindowAttributes a;
            XGetWindowAttributes(dpy, DefaultRootWindow(dpy), &a);
            return (a.all_event_masks & SubstructureRedirectMask) != 0;
        })) << "mwm did not start: " << wm->stderrText();
    }
    void TearDown() override
    {
        kestrin.reset();
        wm.reset();
        KestrinSession::TearDown();
    }

    // The pixel size of the one charter font the program holds, 0 for none
    // or more than one.
    long charterPixels()
    {
        XSync(dpy, False);
        Atom pixelSize = XInternAtom(dpy, "PIXEL_SIZE", False);
        long found = 0;
        int count = 0;
        for (XID id : clientFontIds(dpy, parts.shell.id)) {
            XFontStruct *info = XQueryFont(dpy, id);
            if (!info)
                continue;
            unsigned long value = 0;
            if (XGetFontProperty(info, XA_FONT, &value) && value) {
                char *name = XGetAtomName(dpy, value);
                if (name && std::string(name).rfind(charterFamily, 0) == 0) {
                    count++;
                    if (XGetFontProperty(info, pixelSize, &value))
                        found = static_cast<long>(value);
                }
                XFree(name);
            }
            XFreeFontInfo(nullptr, info, 0);
        }
        return count == 1 ? found : 0;
    }
    bool waitForSampleOf(long pixels)
    {
        return waitUntil([&] { return charterPixels() == pixels; }, 60s, 50ms);
    }

    // The one sample dialog's shell window (inside mwm's frame too).
    std::optional<WindowInfo> sampleDialog()
    {
        auto shown = framedDialogs(dpy, "fontbox_popup");
        if (shown.size() != 1)
            return std::nullopt;
        return shown.front();
    }
    std::optional<WindowInfo> waitForSampleDialog()
    {
        std::optional<WindowInfo> found;
        waitUntil([&] { return (found = sampleDialog()).has_value(); });
        return found;
    }

    // The dialog's parts on the screen: the work area's windows from the
    // top (sample_view where the sample has a view, fontname, size_bar),
    // the size field (size_bar's leftmost window), Copy, Characters, Close.
    struct Parts {
        WindowInfo dialog;
        std::vector<WindowInfo> area;
        WindowInfo field, copy, characters;
        Point close;
    };
    std::optional<Parts> dialogParts()
    {
        auto dialog = sampleDialog();
        if (!dialog)
            return std::nullopt;
        auto windows = sampleDialogWindows(dpy, *dialog);
        if (!windows || windows->buttons.size() != 2)
            return std::nullopt;
        Parts p{*dialog, {}, {}, windows->buttons[0], windows->buttons[1], windows->close(*dialog)};
        for (Window w : childWindows(dpy, windows->area.id))
            if (auto info = describeWindow(dpy, w); info && info->mapped)
                p.area.push_back(*info);
        std::sort(p.area.begin(), p.area.end(),
                  [](const WindowInfo &a, const WindowInfo &b) { return a.y < b.y; });
        if (p.area.size() < 2)
            return std::nullopt;
        std::vector<WindowInfo> bar;
        for (Window w : childWindows(dpy, p.area.back().id))
            if (auto info = describeWindow(dpy, w))
                bar.push_back(*info);
        if (bar.size() != 3)
            return std::nullopt;
        p.field = *std::min_element(bar.begin(), bar.end(), [](const WindowInfo &a,
                                                               const WindowInfo &b) {
            return a.x < b.x;
        });
        return p;
    }

    // Waits until the dialog's frame is inside the screen and its parts
    // are found with `areaParts` windows in the work area; the parts then.
    Parts waitForFittingDialog(size_t areaParts)
    {
        Screen *s = DefaultScreenOfDisplay(dpy);
        std::optional<Parts> found;
        std::string last = "no dialog";
        bool fits = waitUntil([&] {
            found = dialogParts();
            if (!found)
                return false;
            auto outer = outerWindow(dpy, found->dialog.id);
            last = outer ? text(*outer) : "gone";
            return outer && insideScreen(*outer, WidthOfScreen(s), HeightOfScreen(s)) &&
                   found->area.size() == areaParts;
        }, 30s, 50ms);
        EXPECT_TRUE(fits) << "the dialog (" << last << ") is not inside the "
                          << WidthOfScreen(s) << "x" << HeightOfScreen(s) << " screen with "
                          << areaParts << " windows in its work area";
        return found.value_or(Parts{});
    }

    // Types `size` into the size field, which has the focus, and Return.
    void typeSize(const std::string &size)
    {
        xdo({"key", "End", "BackSpace", "BackSpace", "BackSpace", "BackSpace"});
        xdo({"type", "--delay", "30", size});
        xdo({"key", "Return"});
    }

    std::unique_ptr<Process> wm;
};

// ---------------------------------------------------------------------------
// A sample too large for the screen.

struct LargeCase {
    const char *label;
    bool windowManager;
    bool hundredTwentyLines;  // else a typed size of 256 pixels
};
void PrintTo(const LargeCase &c, std::ostream *os) { *os << c.label; }

class LargeSample : public SmallScreen, public ::testing::WithParamInterface<LargeCase> {};

TEST_P(LargeSample, FitsTheScreenAndItsButtonsAndSizeFieldWork)
{
    const LargeCase &c = GetParam();
    if (c.windowManager) {
        ASSERT_NO_FATAL_FAILURE(startWindowManager());
    }
    std::vector<std::string> args = {"-xrm", "*fontPattern: " + charter, "-xrm", "*maxLen: -1"};
    if (c.hundredTwentyLines)
        args.insert(args.end(), {"-xrm", "*sampleText: " + hundredTwentyLines()});
    ASSERT_NO_FATAL_FAILURE(start(args));
    click(parts.visibleCentre(parts.rowColumn));
    ASSERT_TRUE(waitForSampleDialog()) << "no sample dialog; running " << kestrin->running() << "; stderr: " << kestrin->stderrText();
    ASSERT_TRUE(waitForSampleOf(17));

    // Large: the sample in a view above the name and the size row.
    Parts p = c.hundredTwentyLines ? waitForFittingDialog(3) : waitForFittingDialog(2);
    ASSERT_FALSE(HasFailure());
    if (!c.hundredTwentyLines) {
        click(p.field.centre());
        typeSize("256");
        ASSERT_TRUE(waitForSampleOf(256)) << "the field did not take 256";
        p = waitForFittingDialog(3);
        ASSERT_FALSE(HasFailure());
    }
    Screen *s = DefaultScreenOfDisplay(dpy);
    for (const WindowInfo &w : {p.field, p.copy, p.characters})
        EXPECT_TRUE(insideScreen(w, WidthOfScreen(s), HeightOfScreen(s))) << text(w);
    EXPECT_TRUE(insideScreen(WindowInfo{0, "", "", "", true, p.close.x, p.close.y, 1, 1},
                             WidthOfScreen(s), HeightOfScreen(s)));

    // Copy copies the sample's font name.
    Window before = selectionOwner(dpy, "CLIPBOARD");
    click(p.copy.centre());
    ASSERT_TRUE(waitUntil([&] {
        Window owner = selectionOwner(dpy, "CLIPBOARD");
        return owner != None && owner != before;
    }, 20s)) << "Copy made no owner of CLIPBOARD";
    auto copied = readSelection(dpy, "CLIPBOARD", "STRING");
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->bytes.rfind(charterFamily + (c.hundredTwentyLines ? "17-" : "256-"), 0), 0u)
        << copied->bytes;

    // Characters opens the glyph window; it goes again by the window manager's close.
    click(p.characters.centre());
    std::vector<WindowInfo> glyphs;
    ASSERT_TRUE(waitUntil([&] { return (glyphs = framedDialogs(dpy, "glyphs")).size() == 1; }))
        << "Characters opened no glyph window";
    sendDeleteWindow(dpy, glyphs[0].id);
    ASSERT_TRUE(waitUntil([&] { return framedDialogs(dpy, "glyphs").empty(); }));

    // The size field takes 12, and Return leaves the focus in it: with the
    // pointer on the dialog but off every part, the next sizes typed reach it.
    click(p.field.centre());
    typeSize("12");
    ASSERT_TRUE(waitForSampleOf(12)) << "the field did not take 12";
    auto after = waitForSampleDialog();
    ASSERT_TRUE(after) << "Return closed the dialog";
    xdo({"mousemove", "--sync", std::to_string(after->x + 3), std::to_string(after->y + 3)});
    typeSize("256");
    ASSERT_TRUE(waitForSampleOf(256)) << "the size field lost the focus after Return";
    p = waitForFittingDialog(3);
    ASSERT_FALSE(HasFailure());

    // Close closes it.
    click(p.close);
    ASSERT_TRUE(waitUntil([&] { return framedDialogs(dpy, "fontbox_popup").empty(); }))
        << "Close did not close the dialog";
    expectQuietAndRunning();
}

INSTANTIATE_TEST_SUITE_P(Screen, LargeSample,
                         ::testing::Values(LargeCase{"TypedSize256", false, false},
                                           LargeCase{"TypedSize256UnderMwm", true, false},
                                           LargeCase{"HundredTwentyLines", false, true},
                                           LargeCase{"HundredTwentyLinesUnderMwm", true, true}),
                         [](const auto &info) { return std::string(info.param.label); });

// ---------------------------------------------------------------------------
// A dialog that grows with a new size comes back inside the screen.

TEST_F(SmallScreen, ADialogThatGrowsOffTheScreenWithANewSizeIsMovedBackInside)
{
    ASSERT_NO_FATAL_FAILURE(start({"-xrm", "*fontPattern: " + charter, "-xrm", "*maxLen: -1"}));
    click(parts.visibleCentre(parts.rowColumn));
    ASSERT_TRUE(waitForSampleDialog());
    ASSERT_TRUE(waitForSampleOf(17));
    Parts p = waitForFittingDialog(2);
    ASSERT_FALSE(HasFailure());
    // Moved by the user to the bottom right corner, as a window manager would.
    Screen *s = DefaultScreenOfDisplay(dpy);
    int width = WidthOfScreen(s), height = HeightOfScreen(s);
    moveWindow(dpy, p.dialog.id, width - p.dialog.width - 4, height - p.dialog.height - 4);
    ASSERT_TRUE(waitUntil([&] {
        auto now = describeWindow(dpy, p.dialog.id);
        return now && now->x == width - p.dialog.width - 4;
    })) << "the dialog did not move";
    p = *dialogParts();
    click(p.field.centre());
    typeSize("60");
    ASSERT_TRUE(waitForSampleOf(60));
    std::optional<WindowInfo> now;
    EXPECT_TRUE(waitUntil([&] {
        now = describeWindow(dpy, p.dialog.id);
        return now && now->width > p.dialog.width && insideScreen(*now, width, height);
    }, 30s, 50ms)) << "the dialog of 60 pixels (" << (now ? text(*now) : "gone")
                   << ") is not inside the screen";
    expectQuietAndRunning();
}

// ---------------------------------------------------------------------------
// Glyphs far outside their cells never draw over the buttons: the gap
// between Copy and Characters (the message box's own window, which the
// sample's label gadget draws in) keeps the background colour that it has
// in the dialog of a plain font, from the top of the buttons to their bottom.

namespace {

// The pixels of a rectangle of the screen.
std::vector<unsigned long> screenPixels(Display *dpy, int x, int y, int width, int height)
{
    std::vector<unsigned long> pixels;
    if (width <= 0 || height <= 0)
        return pixels;
    XImage *image = XGetImage(dpy, DefaultRootWindow(dpy), x, y, width, height, AllPlanes, ZPixmap);
    if (!image)
        return pixels;
    for (int j = 0; j < height; j++)
        for (int i = 0; i < width; i++)
            pixels.push_back(XGetPixel(image, i, j));
    XDestroyImage(image);
    return pixels;
}

}  // namespace

TEST_F(SmallScreen, GlyphsFarOutsideTheirCellsLeaveTheButtonRowAlone)
{
    // The gap's pixels once the dialog of `font` is drawn: all one colour
    // (`background`, once known), else what they are.
    auto buttonGap = [&](const std::string &font, unsigned long *background, bool known) {
        start({"-xrm", "*fontPattern: " + font});
        if (HasFatalFailure())
            return;
        click(parts.visibleCentre(parts.rowColumn));
        std::optional<WindowInfo> dialog;
        std::optional<SampleDialogWindows> windows;
        ASSERT_TRUE(waitUntil([&] {
            dialog = sampleDialog();
            return dialog && (windows = sampleDialogWindows(dpy, *dialog)) &&
                   windows->buttons.size() == 2;
        })) << "no sample dialog of " << font << " with Copy and Characters";
        Screen *s = DefaultScreenOfDisplay(dpy);
        auto outer = outerWindow(dpy, dialog->id);
        ASSERT_TRUE(outer && insideScreen(*outer, WidthOfScreen(s), HeightOfScreen(s)))
            << font << ": " << (outer ? text(*outer) : "gone");
        const WindowInfo &copy = windows->buttons[0], &characters = windows->buttons[1];
        int left = copy.x + copy.width + 1, right = characters.x - 1;
        ASSERT_GT(right - left, 4) << font << ": no gap between Copy and Characters";
        std::vector<unsigned long> gap;
        bool plain = waitUntil([&] {
            gap = screenPixels(dpy, left, copy.y, right - left, copy.height);
            if (gap.empty())
                return false;
            unsigned long colour = known ? *background : gap.front();
            return std::all_of(gap.begin(), gap.end(),
                               [&](unsigned long p) { return p == colour; });
        }, 10s, 50ms);
        if (!known && !gap.empty())
            *background = gap.front();
        size_t inked = std::count_if(gap.begin(), gap.end(), [&](unsigned long p) {
            return p != *background;
        });
        EXPECT_TRUE(plain) << "between Copy and Characters of " << font << ", " << inked << " of "
                           << gap.size() << " pixels are drawn over";
        expectQuietAndRunning();
    };
    unsigned long background = 0;
    ASSERT_NO_FATAL_FAILURE(buttonGap("kf-small", &background, false));
    for (const char *font : {"kink-deep", "khostile-bearing", "khostile-tall"})
        ASSERT_NO_FATAL_FAILURE(buttonGap(font, &background, true));
}

}  // namespace
