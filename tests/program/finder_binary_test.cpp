// Finding a font and taking its name away, with the repository's
// application-defaults file, driving the real binary from outside with real
// input: the filter, type-ahead and the wheel over the list, the font name
// field and Copy in the sample dialog, where two dialogs land, and the
// menus' mnemonics and accelerator.
#include <gtest/gtest.h>

#include "binary.h"
#include "drive.h"
#include "harness.h"
#include "selection.h"
#include "session.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

using namespace harness;
using namespace std::chrono_literals;

namespace {

const std::string smallName = "-kestrin-fixture-medium-r-normal--13-120-75-75-c-80-iso8859-1";

// The session with the repository's application-defaults file as the class
// defaults (the hermetic XFILESEARCHPATH looks in resources/app-defaults).
class Finding : public AppDefaultsSession {
protected:
    // Waits until the main window stands as it will stay: the field lists,
    // made once it is mapped, in it (it grows for them), and the counting
    // line gone with the list complete and fontconfig's answer in (it
    // shrinks by the line): a dialog is centred over the window it keeps.
    void waitForFieldLists()
    {
        std::string why;
        ASSERT_TRUE(waitUntil([&] {
            auto found = mainWindowParts(dpy, parts.shell.id, &why);
            if (found)
                parts = *found;
            return found && parts.fieldBoxes == fieldBoxCountWithKinds && parts.message.id == 0;
        })) << "the main window did not settle: " << why
            << (parts.message.id ? "; the counting line stays" : "");
    }

    // xdotool types `text` with the pointer over `where` (no window manager:
    // the keyboard follows the pointer).
    void typeAt(Point where, const std::string &text)
    {
        xdo({"mousemove", "--sync", std::to_string(where.x), std::to_string(where.y)});
        xdo({"type", "--delay", "20", "--", text});
    }
    void keyAt(Point where, const std::string &key)
    {
        xdo({"mousemove", "--sync", std::to_string(where.x), std::to_string(where.y)});
        xdo({"key", key});
    }
    // A key pressed while a modifier is held, as a person does it (Motif
    // checks the modifier when it handles the key): the modifier is let go
    // once `answered` shows that the program has handled the key.
    void chord(const std::string &modifier, const std::string &key,
               const std::function<void()> &answered)
    {
        xdo({"keydown", modifier, "key", key});
        answered();
        xdo({"keyup", modifier});
    }

    size_t shownButtons() { return mappedChildren(dpy, parts.rowColumn.id).size(); }
    // The shown buttons in the list's order: column by column, top down
    // (windows are stacked the other way round from the order they were made).
    std::vector<ChildGeometry> shownInOrder()
    {
        auto shown = mappedChildren(dpy, parts.rowColumn.id);
        std::sort(shown.begin(), shown.end(), [](const ChildGeometry &a, const ChildGeometry &b) {
            return a.x != b.x ? a.x < b.x : a.y < b.y;
        });
        return shown;
    }
    bool waitForShown(size_t n)
    {
        return waitUntil([&] { return shownButtons() == n; }, 60s, 50ms);
    }

    // The vertical and horizontal scroll position: where the clip window
    // shows row_column.
    Point scrolled()
    {
        auto rc = describeWindow(dpy, parts.rowColumn.id);
        auto clip = describeWindow(dpy, parts.clip.id);
        return rc && clip ? Point{clip->x - rc->x, clip->y - rc->y} : Point{-1, -1};
    }
};

// On the fonts of Debian's standard X font packages.
class FindingOnRealFonts : public Finding {
protected:
    std::string fontPath() const override { return debianFontPath("standard"); }
};

}  // namespace

// ---------------------------------------------------------------------------
// The filter: typing narrows the widget buttons to the names that the server
// itself matches for the same pattern, in its order and without gaps;
// Return arms the first, Escape brings every button back.

struct FilterCase {
    const char *label;
    std::string typed;
    std::string serverPattern;  // what the server lists for the same names
};
void PrintTo(const FilterCase &c, std::ostream *os) { *os << c.label; }

class FilterTyped : public FindingOnRealFonts, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(FilterTyped, ShowsTheMatchingNamesReturnArmsTheFirstEscapeRestores)
{
    const FilterCase &c = GetParam();
    ASSERT_NO_FATAL_FAILURE(start({"-geometry", "900x700+0+0", "-xrm", "*maxLen: -1", "-xrm",
                                   "*useGadget: False"}));
    ASSERT_TRUE(parts.filter.id) << "no filter bar";
    std::vector<std::string> all = listed("*"), expected = listed(c.serverPattern);
    ASSERT_GT(expected.size(), 1u);
    ASSERT_LT(expected.size(), all.size());
    ASSERT_TRUE(waitForShown(all.size()));

    typeAt(parts.filter.centre(), c.typed);
    EXPECT_TRUE(waitForShown(expected.size()))
        << shownButtons() << " buttons shown, " << expected.size() << " expected";
    // Placed again from the top, one under the other (they fit one column).
    auto shown = shownInOrder();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front().y, 3);
    for (size_t i = 1; i < shown.size(); i++) {
        EXPECT_EQ(shown[i].x, shown[0].x) << i;
        EXPECT_EQ(shown[i].y, shown[i - 1].y + shown[i - 1].height + 3) << i;
    }

    newMaps();
    xdo({"key", "Return"});
    auto dialog = waitForMapped(expected.front(), "fontbox_popup");
    ASSERT_TRUE(dialog) << "Return opened no sample dialog for " << expected.front();
    sendDeleteWindow(dpy, dialog->id);
    ASSERT_TRUE(waitUnmapped(dialog->id));

    keyAt(parts.filter.centre(), "Escape");
    EXPECT_TRUE(waitForShown(all.size())) << "Escape left " << shownButtons() << " shown";
    expectQuietAndRunning();
}

INSTANTIATE_TEST_SUITE_P(
    Texts, FilterTyped,
    ::testing::Values(
        FilterCase{"SubstringAnyCase", "HELVETICA-Bold-R", "*helvetica-bold-r*"},
        FilterCase{"PatternWithStar", "-adobe-courier-*-o-*-14-*", "-adobe-courier-*-o-*-14-*"},
        FilterCase{"PatternWithQuestionMark", "-adobe-times-medium-r-normal--1?-*",
                   "-adobe-times-medium-r-normal--1?-*"}),
    [](const auto &info) { return std::string(info.param.label); });

// ---------------------------------------------------------------------------
// The field lists by the keyboard: Tab goes from the filter through the
// boxes to the list, Up and Down choose in a closed box, Ctrl+Down opens
// its list, Escape in the filter empties it and, when it is empty, sets
// every box back to any.

namespace {

// Field `place` (from 0) of each 14-field XLFD name, in lower case; the rest have none.
std::vector<std::string> fieldValues(const std::vector<std::string> &names, int place)
{
    std::vector<std::string> values;
    for (const std::string &name : names) {
        std::vector<std::string> fields;
        size_t at = 0;
        while ((at = name.find('-', at)) != std::string::npos) {
            size_t end = name.find('-', at + 1);
            fields.push_back(name.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1));
            at++;
        }
        std::string value;
        if (fields.size() == 14 && name[0] == '-')
            for (char c : fields[place])
                value += static_cast<char>(tolower(static_cast<unsigned char>(c)));
        else
            value = "\n";  // no value
        values.push_back(value);
    }
    return values;
}

// The first value that a box lists after "any", as a user scans words.
std::string firstValue(const std::vector<std::string> &values)
{
    std::string first = "\xff";
    for (const std::string &v : values)
        if (v != "\n" && v < first)
            first = v;
    return first;
}

size_t namesWithFirstValue(const std::vector<std::string> &values)
{
    return std::count(values.begin(), values.end(), firstValue(values));
}

}  // namespace

TEST_F(FindingOnRealFonts, FieldListsByTheKeyboard)
{
    ASSERT_NO_FATAL_FAILURE(start({"-geometry", "900x700+0+0", "-xrm", "*useGadget: False"}));
    // The boxes are made once the window is mapped, when the program is idle.
    ASSERT_TRUE(waitUntil([&] {
        auto found = mainWindowParts(dpy, parts.shell.id);
        if (found)
            parts = *found;
        return parts.fields.id != 0;
    }, 60s)) << "no field lists";
    ASSERT_TRUE(parts.filter.id) << "no filter";
    std::vector<std::string> all = listed("*");
    ASSERT_NO_FATAL_FAILURE(waitForCompleteList(all.size(), false));
    ASSERT_TRUE(waitForShown(all.size()));
    size_t foundry = namesWithFirstValue(fieldValues(all, 0));
    size_t family = namesWithFirstValue(fieldValues(all, 1));
    ASSERT_TRUE(foundry > 0 && foundry < all.size() && family > 0 && family < all.size() &&
                foundry != family);

    // The app-defaults file lists client faces too: the kind box comes first.
    ASSERT_EQ(parts.fieldBoxes, fieldBoxCountWithKinds);
    // Tab, Tab, Tab: past the has field and the kind box to the foundry box,
    // where Down chooses its first value and Up "any" again.
    click(parts.filter.centre());
    xdo({"key", "Tab"});
    xdo({"key", "Tab"});
    xdo({"key", "Tab"});
    xdo({"key", "Down"});
    EXPECT_TRUE(waitForShown(foundry)) << shownButtons() << " shown, " << foundry << " expected";
    xdo({"key", "Up"});
    EXPECT_TRUE(waitForShown(all.size())) << shownButtons() << " shown after Up";
    // Tab again: the family box.
    xdo({"key", "Tab"});
    xdo({"key", "Down"});
    EXPECT_TRUE(waitForShown(family)) << shownButtons() << " shown, " << family << " expected";

    // Ctrl+Down opens the family box's list, a window of its own; Escape closes it.
    newMaps();
    std::optional<Window> opened;
    chord("Control_L", "Down", [&] { opened = waitForNewMap(); });
    ASSERT_TRUE(opened) << "Ctrl+Down opened no list";
    auto list = describeWindow(dpy, *opened);
    ASSERT_TRUE(list);
    EXPECT_GE(list->y, parts.fields.y) << "the list is not under the field row";
    xdo({"key", "Escape"});
    EXPECT_TRUE(waitUnmapped(*opened));
    EXPECT_TRUE(waitForShown(family)) << "closing the list changed the choice";

    // Escape in the filter: its text goes, the family stays; Escape again: every name.
    click(parts.filter.centre());
    xdo({"type", "--delay", "20", "--", "-bold-"});
    std::vector<std::string> families = fieldValues(all, 1);
    size_t boldOfFamily = 0;
    for (size_t i = 0; i < all.size(); i++)
        boldOfFamily += families[i] == firstValue(families) && all[i].find("-bold-") != std::string::npos;
    ASSERT_LT(boldOfFamily, family);
    EXPECT_TRUE(waitForShown(boldOfFamily)) << shownButtons() << " shown, " << boldOfFamily << " expected";
    xdo({"key", "Escape"});
    EXPECT_TRUE(waitForShown(family)) << shownButtons() << " shown after the first Escape";
    xdo({"key", "Escape"});
    EXPECT_TRUE(waitForShown(all.size())) << shownButtons() << " shown after the second Escape";

    // Tab from the filter through the has field and the ten boxes to the list: space arms its first button.
    for (int i = 0; i <= parts.fieldBoxes + 1; i++)
        xdo({"key", "Tab"});
    xdo({"keydown", "space"});
    auto dialog = waitForMapped(all.front(), "fontbox_popup");
    xdo({"keyup", "space"});
    EXPECT_TRUE(dialog) << "Tab did not reach the list after the field lists";
    expectQuietAndRunning();
}

// ---------------------------------------------------------------------------
// Type-ahead: from the first button, typing the start of a name far down
// the list moves the focus there and the view follows; space arms it.

TEST_F(FindingOnRealFonts, TypeAheadReachesAButtonOutOfViewAndTheViewShowsIt)
{
    ASSERT_NO_FATAL_FAILURE(start({"-geometry", "600x400+0+0", "-xrm", "*maxLen: -1", "-xrm",
                                   "*useGadget: False"}));
    std::vector<std::string> all = listed("*");
    ASSERT_LT(all.size(), 65535u) << "the list would be cut";
    ASSERT_NO_FATAL_FAILURE(waitForCompleteList(all.size(), false));
    const std::string prefix = "-b&h-lucidatypewriter-bold";
    auto target = std::find_if(all.begin(), all.end(),
                               [&](const std::string &n) { return n.rfind(prefix, 0) == 0; });
    ASSERT_NE(target, all.end());
    size_t index = target - all.begin();
    auto buttons = shownInOrder();
    ASSERT_EQ(buttons.size(), all.size());
    auto inView = [&] {
        auto b = describeWindow(dpy, buttons[index].id);
        auto clip = describeWindow(dpy, parts.clip.id);
        return b && clip && b->y >= clip->y && b->y + b->height <= clip->y + clip->height &&
               b->x >= clip->x && b->x < clip->x + clip->width;
    };
    ASSERT_FALSE(inView()) << "the button is in view from the start";

    // Tab takes the focus from the filter through the has field and the field lists to the list's first button.
    ASSERT_TRUE(parts.fields.id) << "no field lists";
    ASSERT_EQ(parts.fieldBoxes, fieldBoxCountWithKinds);
    for (int i = 0; i <= parts.fieldBoxes + 1; i++)
        keyAt(parts.filter.centre(), "Tab");
    typeAt(parts.filter.centre(), "-B&H-LUCIDATYPEWRITER-BOLD");
    EXPECT_TRUE(waitUntil(inView, 60s)) << "the view did not follow the focus to " << *target;
    xdo({"keydown", "space"});
    auto dialog = waitForMapped(*target, "fontbox_popup");
    xdo({"keyup", "space"});
    EXPECT_TRUE(dialog) << "space armed no button named " << *target;
    expectQuietAndRunning();
}

// ---------------------------------------------------------------------------
// The wheel: buttons 4 and 5 scroll the list by three rows a notch, with
// Shift sideways, over a button and over the gap between two, gadgets and
// widgets alike.

struct WheelCase {
    const char *label;
    bool gadgets;
    bool overGap;  // the spacing under the first button, else the button
    bool shift;
};
void PrintTo(const WheelCase &c, std::ostream *os) { *os << c.label; }

class Wheel : public Finding, public ::testing::WithParamInterface<WheelCase> {};

TEST_P(Wheel, ANotchScrollsThreeRowsAndBack)
{
    const WheelCase &c = GetParam();
    // One column of long names in a small window: one family, 200 names.
    const int count = 200;
    ASSERT_NO_FATAL_FAILURE(start({"-geometry", "300x300+0+0", "-xrm",
                                   "*fontPattern: -kscale-ff000sans*", "-xrm", "*maxLen: -1",
                                   "-xrm",
                                   std::string("*useGadget: ") + (c.gadgets ? "True" : "False")}));
    ASSERT_EQ(listed("-kscale-ff000sans*").size(), size_t(count));
    ASSERT_NO_FATAL_FAILURE(waitForCompleteList(count, c.gadgets));
    // The row-column's default margins and spacing are 3 pixels.
    int pitch = (parts.rowColumn.height - 3) / count;
    ASSERT_GT(pitch, 3);
    Point at = {parts.rowColumn.x + 20, parts.rowColumn.y + 3 + (c.overGap ? pitch - 2 : pitch / 2)};
    if (!c.gadgets) {
        // Under the pointer: the first button's window, or none of them.
        bool onButton = false;
        for (const auto &b : mappedChildren(dpy, parts.rowColumn.id))
            onButton = onButton || (at.y >= parts.rowColumn.y + b.y &&
                                    at.y < parts.rowColumn.y + b.y + b.height);
        ASSERT_EQ(onButton, !c.overGap);
    }
    ASSERT_EQ(scrolled().x, 0);
    ASSERT_EQ(scrolled().y, 0);
    newMaps();

    xdo({"mousemove", "--sync", std::to_string(at.x), std::to_string(at.y)});
    if (c.shift)
        xdo({"keydown", "shift"});
    xdo({"click", "5"});
    Point expected = c.shift ? Point{3 * pitch, 0} : Point{0, 3 * pitch};
    EXPECT_TRUE(waitUntil([&] { return scrolled().x == expected.x && scrolled().y == expected.y; },
                          60s))
        << "scrolled to " << scrolled().x << "," << scrolled().y;
    xdo({"click", "4"});
    if (c.shift)
        xdo({"keyup", "shift"});
    EXPECT_TRUE(waitUntil([&] { return scrolled().x == 0 && scrolled().y == 0; }, 60s))
        << "scrolled back to " << scrolled().x << "," << scrolled().y;
    EXPECT_TRUE(newMaps().empty()) << "the wheel opened a window";
    expectQuietAndRunning();
}

INSTANTIATE_TEST_SUITE_P(
    Notches, Wheel,
    ::testing::Values(WheelCase{"GadgetDown", true, false, false},
                      WheelCase{"GadgetGapDown", true, true, false},
                      WheelCase{"GadgetSideways", true, false, true},
                      WheelCase{"WidgetDown", false, false, false},
                      WheelCase{"WidgetGapDown", false, true, false},
                      WheelCase{"WidgetSideways", false, false, true},
                      WheelCase{"WidgetGapSideways", false, true, true}),
    [](const auto &info) { return std::string(info.param.label); });

// ---------------------------------------------------------------------------
// The name to take away.

namespace {

// The sample dialog's fontname field and Copy button, and where a click
// reaches "Close" (a gadget, no window of its own).
struct DialogParts {
    WindowInfo field, copy;
    Point close;
};

std::optional<DialogParts> dialogParts(Display *dpy, const WindowInfo &dialog)
{
    auto found = sampleDialogWindows(dpy, dialog);
    if (!found)
        return std::nullopt;
    return DialogParts{found->area, found->buttons.front(), found->close(dialog)};
}

// The sample dialog of kf-small, an alias of the small fixture font, opened
// by a click on its one button.
class FontNameDialog : public Finding {
protected:
    void open()
    {
        ASSERT_NO_FATAL_FAILURE(start({"-xrm", "*fontPattern: kf-small"}));
        ASSERT_NO_FATAL_FAILURE(waitForFieldLists());
        click(parts.visibleCentre(parts.rowColumn));
        auto shown = waitForMapped("kf-small", "fontbox_popup");
        ASSERT_TRUE(shown);
        dialog = *shown;
        auto found = dialogParts(dpy, dialog);
        ASSERT_TRUE(found) << "no fontname field and Copy button in the dialog";
        inside = *found;
    }
    WindowInfo dialog;
    DialogParts inside;
};

}  // namespace

TEST_F(FontNameDialog, CopyFromTheKeyboardOffersTheAliasesXlfdOnBothSelectionsAfterTheDialogCloses)
{
    ASSERT_NO_FATAL_FAILURE(open());

    // "Close" has the focus; the arrow keys go along the row of buttons to
    // Copy, and space activates it.  The dialog stays up.
    keyAt({dialog.x + 10, dialog.y + 10}, "Right");
    xdo({"key", "space"});
    ASSERT_TRUE(waitUntil([&] { return selectionOwner(dpy, "CLIPBOARD") == parts.shell.id; }, 60s))
        << "Copy made the main shell no owner of CLIPBOARD";
    EXPECT_TRUE(isMapped(dialog.id)) << "Copy closed its dialog";

    auto expectOffered = [&](const char *when) {
        SCOPED_TRACE(when);
        for (const char *selection : {"CLIPBOARD", "PRIMARY"}) {
            for (const char *target : {"STRING", "UTF8_STRING"}) {
                auto value = readSelection(dpy, selection, target);
                ASSERT_TRUE(value) << selection << " as " << target;
                EXPECT_EQ(value->bytes, smallName) << selection << " as " << target;
                EXPECT_EQ(atomNames(dpy, {value->type}).front(), target);
            }
            auto targets = readSelection(dpy, selection, "TARGETS");
            ASSERT_TRUE(targets) << selection;
            auto names = atomNames(dpy, targets->atoms);
            for (const char *t : {"TARGETS", "STRING", "UTF8_STRING"})
                EXPECT_NE(std::find(names.begin(), names.end(), t), names.end()) << t;
        }
    };
    expectOffered("dialog open");
    click(inside.close);
    ASSERT_TRUE(waitUntil([&] { return !describeWindow(dpy, dialog.id); }, 60s))
        << "Close left the dialog";
    expectOffered("dialog closed and destroyed");

    // Another client's copy takes CLIPBOARD; PRIMARY stays the program's.
    Window ours = takeSelection(dpy, "CLIPBOARD");
    EXPECT_EQ(selectionOwner(dpy, "CLIPBOARD"), ours);
    auto primary = readSelection(dpy, "PRIMARY", "STRING");
    ASSERT_TRUE(primary);
    EXPECT_EQ(primary->bytes, smallName);
    expectQuietAndRunning();
}

TEST_F(FontNameDialog, CopyByTheMouseLeavesTheDialogUpAndReturnOnCloseClosesIt)
{
    ASSERT_NO_FATAL_FAILURE(open());
    click(inside.copy.centre());
    // The main shell owns both selections once Copy's callback has run; a
    // box that unmanaged itself on the same activation has been unmapped
    // by then (the requests come in order).
    ASSERT_TRUE(waitUntil([&] { return selectionOwner(dpy, "CLIPBOARD") == parts.shell.id; }, 60s))
        << "Copy made the main shell no owner of CLIPBOARD";
    EXPECT_EQ(selectionOwner(dpy, "PRIMARY"), parts.shell.id);
    EXPECT_TRUE(isMapped(dialog.id)) << "Copy closed its dialog";
    auto value = readSelection(dpy, "CLIPBOARD", "STRING");
    ASSERT_TRUE(value);
    EXPECT_EQ(value->bytes, smallName);

    // The click gave Copy the focus; Left goes back to "Close", and Return
    // there closes the dialog.
    keyAt({dialog.x + 10, dialog.y + 10}, "Left");
    xdo({"key", "Return"});
    EXPECT_TRUE(waitUntil([&] { return !describeWindow(dpy, dialog.id); }, 60s))
        << "Return on Close left the dialog";
    expectQuietAndRunning();
}

// A name with a byte beyond ASCII (e acute, 0xe9 in ISO Latin-1, the font
// name's encoding): STRING gives the byte, UTF8_STRING its UTF-8 form.
TEST_F(Finding, CopyOfANameWithALatin1ByteIsLatin1AsStringAndUtf8AsUtf8String)
{
    const std::string latin1 = "-kestrin-caf\xe9-medium-r-normal--13-120-75-75-c-80-iso8859-1";
    const std::string utf8 = "-kestrin-caf\xc3\xa9-medium-r-normal--13-120-75-75-c-80-iso8859-1";
    ASSERT_EQ(listed("-kestrin-caf?-*-13-*"), std::vector<std::string>{latin1});
    ASSERT_NO_FATAL_FAILURE(start({"-xrm", "*fontPattern: -kestrin-caf?-*-13-*", "-xrm", "*maxLen: -1"}));
    click(parts.visibleCentre(parts.rowColumn));
    auto shown = waitForDialogs("fontbox_popup", 1);
    ASSERT_EQ(shown.size(), 1u) << "no sample dialog";
    auto inside = dialogParts(dpy, shown[0]);
    ASSERT_TRUE(inside) << "no fontname field and Copy button in the dialog";
    click(inside->copy.centre());
    ASSERT_TRUE(waitUntil([&] { return selectionOwner(dpy, "CLIPBOARD") == parts.shell.id; }, 60s))
        << "Copy made the main shell no owner of CLIPBOARD";
    for (const char *selection : {"CLIPBOARD", "PRIMARY"}) {
        SCOPED_TRACE(selection);
        auto string = readSelection(dpy, selection, "STRING");
        ASSERT_TRUE(string);
        EXPECT_EQ(string->bytes, latin1);
        EXPECT_EQ(atomNames(dpy, {string->type}).front(), "STRING");
        auto text = readSelection(dpy, selection, "UTF8_STRING");
        ASSERT_TRUE(text);
        EXPECT_EQ(text->bytes, utf8);
        EXPECT_EQ(atomNames(dpy, {text->type}).front(), "UTF8_STRING");
    }
    expectQuietAndRunning();
}

TEST_F(FontNameDialog, TheFieldsOwnSelectionByTheMouseEndsWithItsDialog)
{
    ASSERT_NO_FATAL_FAILURE(open());
    const WindowInfo &field = inside.field;
    int y = field.y + field.height / 2;
    xdo({"mousemove", "--sync", std::to_string(field.x + 2), std::to_string(y), "mousedown", "1"});
    xdo({"mousemove", "--sync", std::to_string(field.x + field.width - 2), std::to_string(y),
         "mouseup", "1"});
    ASSERT_TRUE(waitUntil([&] { return selectionOwner(dpy, "PRIMARY") == field.id; }, 60s))
        << "the field does not own PRIMARY after a drag over it";
    auto value = readSelection(dpy, "PRIMARY", "STRING");
    ASSERT_TRUE(value);
    EXPECT_EQ(value->bytes, smallName);

    sendDeleteWindow(dpy, dialog.id);
    EXPECT_TRUE(waitUntil([&] { return selectionOwner(dpy, "PRIMARY") == None; }, 60s))
        << "PRIMARY outlived the dialog whose field held it";
    expectQuietAndRunning();
}

// ---------------------------------------------------------------------------
// Two sample dialogs of the same size land apart: 24 pixels without a
// window manager, the title bar's height under one, and within the screen.

// Each further one lands 24 pixels on from the one before: the spot an open
// dialog holds is where it was moved to.
TEST_F(Finding, DialogsOfOneFontLandTwentyFourPixelsApartWithoutAWindowManager)
{
    ASSERT_NO_FATAL_FAILURE(start({"-xrm", "*fontPattern: kf-small"}));
    ASSERT_NO_FATAL_FAILURE(waitForFieldLists());
    for (size_t i = 1; i <= 3; i++) {
        click(parts.visibleCentre(parts.rowColumn));
        ASSERT_EQ(waitForDialogs("fontbox_popup", i).size(), i);
    }
    auto shown = dialogs(dpy, "fontbox_popup");
    ASSERT_EQ(shown.size(), 3u);
    for (size_t i = 1; i < shown.size(); i++) {
        EXPECT_EQ(shown[i].x - shown[i - 1].x, 24) << "dialog " << i + 1;
        EXPECT_EQ(shown[i].y - shown[i - 1].y, 24) << "dialog " << i + 1;
    }
    expectQuietAndRunning();
}

TEST_F(Finding, ADialogMovedApartAtTheScreensEdgeStaysOnTheScreen)
{
    // The main window in the bottom right corner: the first dialog, centred
    // over it, reaches the screen's right edge.  Return in the filter (the
    // focus; the pointer on the menu bar) arms the first button.
    ASSERT_NO_FATAL_FAILURE(start({"-geometry", "300x200-0-0", "-xrm", "*fontPattern: kf-small"}));
    ASSERT_NO_FATAL_FAILURE(waitForFieldLists());
    xdo({"mousemove", "--sync", std::to_string(parts.exit.x + parts.exit.width + 20),
         std::to_string(parts.exit.y + 5)});
    for (size_t i = 1; i <= 2; i++) {
        xdo({"key", "Return"});
        ASSERT_EQ(waitForDialogs("fontbox_popup", i).size(), i);
    }
    auto shown = dialogs(dpy, "fontbox_popup");
    ASSERT_EQ(shown.size(), 2u);
    Screen *screen = DefaultScreenOfDisplay(dpy);
    ASSERT_GT(shown[0].x + shown[0].width + 24, WidthOfScreen(screen))
        << "the first dialog is not near enough the edge to show the case";
    EXPECT_FALSE(shown[0].x == shown[1].x && shown[0].y == shown[1].y);
    const WindowInfo &moved = shown[1];
    EXPECT_GE(moved.x, 0);
    EXPECT_GE(moved.y, 0);
    EXPECT_LE(moved.x + moved.width, WidthOfScreen(screen));
    EXPECT_LE(moved.y + moved.height, HeightOfScreen(screen));
    expectQuietAndRunning();
}

TEST_F(Finding, UnderAWindowManagerTheSecondDialogMovesByTheTitleBarsHeight)
{
    Process wm({"mwm"}, {{"DISPLAY", display()}});
    // mwm is up once it redirects the root's substructure.
    ASSERT_TRUE(waitUntil([&] {
        XWindowAttributes a;
        XGetWindowAttributes(dpy, DefaultRootWindow(dpy), &a);
        return (a.all_event_masks & SubstructureRedirectMask) != 0;
    })) << "mwm did not start: " << wm.stderrText();
    ASSERT_NO_FATAL_FAILURE(start({"-xrm", "*fontPattern: kf-small"}));
    ASSERT_NO_FATAL_FAILURE(waitForFieldLists());
    // A click on the list gives the main window the focus and arms the button.
    for (size_t i = 1; i <= 2; i++) {
        click(parts.visibleCentre(parts.rowColumn));
        ASSERT_TRUE(waitUntil([&] { return framedDialogs(dpy, "fontbox_popup").size() == i; }))
            << i << " dialogs expected";
    }
    std::vector<WindowInfo> shells = framedDialogs(dpy, "fontbox_popup");
    ASSERT_EQ(shells.size(), 2u);
    std::sort(shells.begin(), shells.end(),
              [](const WindowInfo &a, const WindowInfo &b) { return a.y < b.y; });
    // The title bar's height: how far down its frame the first dialog sits.
    Window frame = shells[0].id, root, parent, *children = nullptr;
    unsigned int n = 0;
    for (;;) {
        ASSERT_TRUE(XQueryTree(dpy, frame, &root, &parent, &children, &n));
        if (children)
            XFree(children);
        if (parent == root)
            break;
        frame = parent;
    }
    ASSERT_NE(frame, shells[0].id) << "mwm did not reparent the dialog";
    auto outer = describeWindow(dpy, frame);
    ASSERT_TRUE(outer);
    int top = shells[0].y - outer->y;
    ASSERT_GT(top, 10);
    EXPECT_EQ(shells[1].x - shells[0].x, top);
    EXPECT_EQ(shells[1].y - shells[0].y, top);
    kestrin.reset();
}

// ---------------------------------------------------------------------------
// Mnemonics and the accelerator: Alt+E opens Exit, Alt+H Help, and Ctrl+Q
// ends the program with status 0 from the filter, which has the focus.

TEST_F(Finding, AltEOpensTheExitMenuAndAltHTheHelp)
{
    ASSERT_NO_FATAL_FAILURE(start({"-xrm", "*fontPattern: kf-*"}));
    xdo({"mousemove", "--sync", std::to_string(parts.filter.x + 5), std::to_string(parts.filter.y + 5)});
    newMaps();
    std::optional<Window> menu;
    chord("alt", "e", [&] { menu = waitForNewMap(); });
    ASSERT_TRUE(menu) << "Alt+E posted no menu";
    auto pane = describeWindow(dpy, *menu);
    ASSERT_TRUE(pane);
    EXPECT_NEAR(pane->x, parts.exit.x, 10);
    EXPECT_GE(pane->y, parts.exit.y + parts.exit.height - 2);
    xdo({"key", "Escape"});
    ASSERT_TRUE(waitUnmapped(*menu));

    std::optional<WindowInfo> help;
    chord("alt", "h", [&] { help = waitForMapped("kestrin help", "helpbox_popup"); });
    EXPECT_TRUE(help) << "Alt+H opened no help";
    expectQuietAndRunning();
}

TEST_F(Finding, CtrlQEndsTheProgramWithStatusZero)
{
    ASSERT_NO_FATAL_FAILURE(start({"-xrm", "*fontPattern: kf-*"}));
    xdo({"mousemove", "--sync", std::to_string(parts.filter.x + 5), std::to_string(parts.filter.y + 5)});
    std::optional<int> status;
    chord("ctrl", "q", [&] { status = kestrin->wait(60s); });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(kestrin->stderrText(), "");
}
