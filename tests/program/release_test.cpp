// Closed dialogs give back what they hold: the real binary under Xvfb, its
// server resources counted with the X-Resource extension.
#include <gtest/gtest.h>

#include "session.h"

#include <X11/Xutil.h>

#include <algorithm>
#include <thread>

using namespace harness;
using namespace std::chrono_literals;

namespace {

class Release : public KestrinSession {
protected:
    // Starts kestrin on the two fixture fonts kf-large and kf-small.
    void start(std::vector<std::string> args = {})
    {
        args.insert(args.begin(), {"-xrm", "*fontPattern: kf-*"});
        KestrinSession::start(args);
    }

    // Waits (bounded) until the client's counts equal `expected`.
    ClientResources waitForCounts(const ClientResources &expected)
    {
        ClientResources now;
        waitUntil([&] { return (now = counts()) == expected; }, 60s);
        return now;
    }

    // The font ids the client holds now that it did not hold in `before`.
    std::vector<XID> newFonts(const std::vector<XID> &before)
    {
        XSync(dpy, False);
        std::vector<XID> added;
        for (XID id : clientFontIds(dpy, parts.shell.id))
            if (std::find(before.begin(), before.end(), id) == before.end())
                added.push_back(id);
        return added;
    }

    // The message box inside a dialog shell (the shell's only child).
    Window messageBox(Window shell)
    {
        auto children = childWindows(dpy, shell);
        EXPECT_EQ(children.size(), 1u);
        return children.empty() ? 0 : children[0];
    }

    // The pixels of a window, for comparing what it shows.
    std::vector<unsigned long> pixels(Window w)
    {
        XSync(dpy, False);
        XWindowAttributes attr;
        std::vector<unsigned long> result;
        if (!XGetWindowAttributes(dpy, w, &attr))
            return result;
        XImage *image = XGetImage(dpy, w, 0, 0, attr.width, attr.height, AllPlanes, ZPixmap);
        if (!image)
            return result;
        for (int y = 0; y < attr.height; y++)
            for (int x = 0; x < attr.width; x++)
                result.push_back(XGetPixel(image, x, y));
        XDestroyImage(image);
        return result;
    }

};

}  // namespace

enum class CloseBy { Button, WindowManager };

struct DialogCase {
    const char *label;
    bool help;          // the Help entry, else the first font button
    CloseBy closeBy;
    const char *instance;
    const char *title;
};

void PrintTo(const DialogCase &c, std::ostream *out) { *out << c.label; }

class ReleaseTable : public Release, public ::testing::WithParamInterface<DialogCase> {};

// Arming opens a dialog that holds a window tree and (for a sample) one font;
// closing it either way gives every window and the font back, and the font
// id it used no longer names a font.
TEST_P(ReleaseTable, ClosingGivesBackWindowsAndFont)
{
    const DialogCase &c = GetParam();
    start();
    for (int round = 0; round < 2; round++) {
        SCOPED_TRACE("round " + std::to_string(round));
        ClientResources before = counts();
        auto fontsBefore = clientFontIds(dpy, parts.shell.id);

        click(c.help ? parts.help.centre() : fontButtonPoint(parts.rowColumn, 0, 2));
        auto shown = waitForDialogs(c.instance, 1);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(windowTitle(dpy, shown[0].id), c.title);
        ClientResources open = counts();
        EXPECT_GT(open.windows, before.windows);
        auto added = newFonts(fontsBefore);
        if (c.help) {
            EXPECT_EQ(open.fonts, before.fonts);
        } else {
            ASSERT_EQ(added.size(), 1u) << open;
            EXPECT_TRUE(namesFont(dpy, added[0]));
        }

        if (c.closeBy == CloseBy::Button)
            click(closeButtonCentre(shown[0]));
        else
            sendDeleteWindow(dpy, shown[0].id);
        EXPECT_EQ(waitForDialogs(c.instance, 0).size(), 0u);
        EXPECT_EQ(waitForCounts(before), before);
        for (XID id : added)
            EXPECT_FALSE(namesFont(dpy, id)) << "font 0x" << std::hex << id;
    }
    EXPECT_TRUE(kestrin->running());
    EXPECT_EQ(kestrin->stderrText(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, ReleaseTable,
    ::testing::Values(
        DialogCase{"SampleByClose", false, CloseBy::Button, "fontbox_popup", "kf-large"},
        DialogCase{"SampleByWindowManager", false, CloseBy::WindowManager, "fontbox_popup", "kf-large"},
        DialogCase{"HelpByClose", true, CloseBy::Button, "helpbox_popup", "kestrin help"},
        DialogCase{"HelpByWindowManager", true, CloseBy::WindowManager, "helpbox_popup", "kestrin help"}),
    [](const ::testing::TestParamInfo<DialogCase> &info) { return std::string(info.param.label); });

// Two armings of one button give two dialogs; closing one releases only its
// own font, and the other keeps drawing its sample.
TEST_F(Release, ClosingOneOfTwoDialogsLeavesTheOther)
{
    start({"-xrm", "*useGadget: False"});
    ClientResources before = counts();
    auto fontsBefore = clientFontIds(dpy, parts.shell.id);
    Point button = fontButtonPoint(parts.rowColumn, 1, 2);

    click(button);
    auto first = waitForDialogs("fontbox_popup", 1);
    ASSERT_EQ(first.size(), 1u);
    auto firstFont = newFonts(fontsBefore);
    ASSERT_EQ(firstFont.size(), 1u);
    moveWindow(dpy, first[0].id, 400, 300);  // out of the way of the button

    click(button);
    auto both = waitForDialogs("fontbox_popup", 2);
    ASSERT_EQ(both.size(), 2u);
    auto fonts = newFonts(fontsBefore);
    ASSERT_EQ(fonts.size(), 2u);
    XID secondFont = fonts[0] == firstFont[0] ? fonts[1] : fonts[0];
    Window second = both[0].id == first[0].id ? both[1].id : both[0].id;
    EXPECT_EQ(windowTitle(dpy, second), "kf-small");
    EXPECT_EQ(windowTitle(dpy, first[0].id), "kf-small");

    Window keptBox = messageBox(first[0].id);
    auto shownBefore = pixels(keptBox);
    ASSERT_FALSE(shownBefore.empty());

    sendDeleteWindow(dpy, second);
    auto left = waitForDialogs("fontbox_popup", 1);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].id, first[0].id);
    EXPECT_FALSE(namesFont(dpy, secondFont));
    EXPECT_TRUE(namesFont(dpy, firstFont[0]));

    // Clear the kept dialog and let it draw itself again: same pixels.
    XClearArea(dpy, keptBox, 0, 0, 0, 0, True);
    XSync(dpy, False);
    std::vector<unsigned long> shownAfter;
    EXPECT_TRUE(waitUntil([&] { return (shownAfter = pixels(keptBox)) == shownBefore; }, 60s));

    sendDeleteWindow(dpy, first[0].id);
    EXPECT_EQ(waitForCounts(before), before);
    EXPECT_FALSE(namesFont(dpy, firstFont[0]));
    EXPECT_TRUE(kestrin->running());
    EXPECT_EQ(kestrin->stderrText(), "");
}

// The main window's close still ends the program with status 0 while
// dialogs are up.
TEST_F(Release, MainWindowCloseWithDialogsUpExitsZero)
{
    start();
    click(fontButtonPoint(parts.rowColumn, 0, 2));
    ASSERT_EQ(waitForDialogs("fontbox_popup", 1).size(), 1u);
    sendDeleteWindow(dpy, parts.shell.id);
    EXPECT_EQ(kestrin->wait(60s), 0);
    EXPECT_EQ(kestrin->stderrText(), "");
}
