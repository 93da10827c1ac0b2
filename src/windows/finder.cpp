/*
 * finder.cpp - finding a font among thousands of buttons.
 *
 * The filter bar (showFilter True): a text field "filter" and a label
 * "filter_count" in a form "filter_bar", the main window's command area,
 * above the list.  Every change of the text shows only the buttons whose
 * names match it (namematch.h): the others are unmanaged in one call, the
 * rest placed again without gaps where the list uses the grid (layout.h),
 * and the label counts them ("312 of 9,076").  When none matches, the
 * main window's message line says so; afterwards it says again what it
 * said before, or goes.  Return arms the first button shown, as a press
 * would; Escape empties the field.
 *
 * The has field (with the filter): a text field "has" after it, labelled
 * "has_label", and a label "has_note" that says what it understood ("₹
 * U+20B9 INDIAN RUPEE SIGN", drawn by an Xft face that has the characters,
 * charinput.h) or how to write one.  Return, or half a second without a
 * change, applies its text (charinput.h): the list keeps the fonts that
 * have a glyph for every character asked, with the filter and the field
 * lists (hasquery.h: client faces by their charsets; server fonts out
 * when their charset cannot hold one, the others in doubt until their
 * metrics say), and the field lists count what is left.  Text that is
 * none of the forms leaves the list as it was.  Escape empties the field,
 * and an empty field asks nothing, at once.  A paste asks for UTF-8: the
 * program sets no locale, so the field holds Latin-1, and a pasted
 * character beyond it is written as its U+XXXX.
 *
 * The field lists (showFields True): a row "fields" under the filter in
 * the same bar (fieldrow.h), a drop-down list per field of the XLFD names.
 * A button is shown when its name passes the filter's text and every
 * field chosen: one test, applied as the filter's.  The lists are counted
 * again over the names the filter lets through after each choice and each
 * change of the text; Escape in an empty filter sets them back to any.
 *
 * Type-ahead: with the keyboard focus on a font button, a printable
 * character other than space (which arms the button) extends a prefix, and
 * the focus moves to the next shown button whose name starts with it, case
 * not counting; the view follows the focus.  A pause of more than a second
 * starts a new prefix.  Buttons that are made without keyboard traversal
 * (past the first 65,000, workarounds.h) are passed over.
 *
 * The wheel: buttons 4 and 5 scroll the list up and down a few rows per
 * notch, with Shift (or buttons 6 and 7) left and right, over the buttons
 * and the gaps between them alike.
 *
 * Key presses and the wheel's button presses are seen through the
 * toolkit's event dispatcher, once for the whole display, not through a
 * handler on each of up to 65,535 buttons: gadgets have no window of their
 * own, and widget buttons each have one.  What the finder keeps is found
 * from the event's widget through a context on the scrolled window.
 */
#include "windows/finder.h"

#include "fonts/charinput.h"
#include "fonts/counts.h"
#include "windows/fieldrow.h"
#include "windows/fontlist.h"
#include "windows/appdata.h"
#include "fonts/namematch.h"
#include "toolkit/renditions.h"
#include "toolkit/selection.h"
#include "toolkit/workarounds.h"

#include <X11/Xutil.h>
#include <Xm/Form.h>
#include <Xm/Label.h>
#include <Xm/MainW.h>
#include <Xm/PushB.h>
#include <Xm/ScrollBar.h>
#include <Xm/ScrolledW.h>
#include <Xm/TextF.h>
#include <Xm/XmP.h> /* XtX, XtY, XtHeight, XtBorderWidth */

#include <unicode/utf8.h>

#include <algorithm>
#include <string>
#include <vector>

/* How far one notch of the wheel scrolls, in rows of buttons. */
enum { wheelRows = 3 };
/* Pixels between the filter, its count and the window's edge. */
enum { barGap = 6 };
/* How many window changes of widget buttons are made with the list mapped. */
enum { windowChangesInView = 32 };
/* The pause, in milliseconds, after which the has field's text is applied. */
enum { hasPause = 500 };
/* The has field's width, in characters. */
enum { hasColumns = 12 };
/* The pause, in milliseconds, after which typing starts a new prefix. */
enum { typeAheadPause = 1000 };
/*
 * While the list fills, the field lists are counted once this many names
 * are made (well past the first screen), then every fieldCountStep names,
 * and at the end.
 */
enum { fieldCountFirst = 1024, fieldCountStep = 4096 };
/*
 * When the list's last button is made while it waits for more fonts (the
 * client faces, from fontconfig), the field lists wait for them up to this
 * many milliseconds rather than count what would be counted again as soon
 * as they come; then they count what there is.
 */
enum { fieldCountWait = 250 };

static const char noMatchText[] = "No font name matches";

struct Finder {
    Widget mainWindow = nullptr, swindow = nullptr, rowColumn = nullptr;
    Widget bar = nullptr;   /* the filter bar, when there is one */
    Widget count = nullptr; /* the filter bar's count, when there is one */
    FieldRow *fields = nullptr; /* the field lists, when there are */
    Grid plan;
    int pitch = 10; /* a row of buttons, in pixels */

    /* The list's own buttons by index (null until made), and their names in lower case. */
    const std::vector<Widget> *buttons = nullptr;
    std::vector<std::string> names;
    std::vector<char> shown;
    int made = 0, shownCount = 0;

    /*
     * The filter's text and, per name made, whether it passes it; whether
     * the text or a field list narrows the list.  While the list fills:
     * every button before `inTurn` is made; in the grid, a narrowed list
     * shows only those, placed without gaps, and `cursor` is the grid after
     * them (the first screen's buttons past them wait until the fill comes
     * to them).
     */
    NameFilter filter;
    std::vector<char> passesFilter;
    bool filtering = false;
    int countAt = fieldCountFirst; /* the names made when the field lists are next counted */
    XtIntervalId countTimer = 0;   /* the wait for more fonts before the count (fieldCountWait) */
    int inTurn = 0;
    Grid cursor;
    bool saysNoMatch = false;

    std::string prefix; /* type-ahead, in lower case */
    Time prefixTime = 0;

    /*
     * The has field, its note and the question it asks; the text applied
     * last, the timer that applies a change, what the counting line says
     * of the question (in place of hasLineText's when set), and who hears
     * of a new question.
     */
    Widget has = nullptr, hasNote = nullptr;
    XmRenderTable noteFonts = nullptr; /* the note's own, for Latin-1 */
    HasNarrowing hasQuery;
    std::vector<char> passesBoth; /* the filter's and the question's flags together */
    std::string hasApplied;
    XtIntervalId hasTimer = 0;
    bool hasLineSet = false;
    std::string hasLine;
    std::string message; /* what the finder has the counting line say, "" for the list's own */
    HasQuestionProc hasProc = nullptr;
    XtPointer hasData = nullptr;

    Widget button(size_t i) const { return (*buttons)[i]; }
    size_t buttonCount() const { return buttons->size(); }
    const char *name(size_t i) const { return names[i].c_str(); }
    size_t length(size_t i) const { return names[i].size(); }
    /* The filter text and the field lists, as one test. */
    bool matches(size_t i) const
    {
        return passesFilter[i] && hasQuery.passes(i) && (!fields || fieldRowPasses(fields, i));
    }
    bool narrowing() const
    {
        return !filter.text.empty() || hasQuery.asking() || (fields && fieldRowNarrows(fields));
    }
    /* Whether a filter keeps button `i` back until the fill comes to it. */
    bool outOfTurn(int i) const { return filtering && plan.active && i >= inTurn; }
};

static XContext finderContext, barContext; /* on the scrolled window, on the filter bar */

static String literal(const char *text) { return const_cast<String>(text); }

/* The finder whose filter bar holds the filter `w`, or null. */
static Finder *finderOfBar(Widget w)
{
    XPointer data = nullptr;
    Widget bar = XtParent(w);
    if (XFindContext(XtDisplay(bar), reinterpret_cast<XID>(bar), barContext, &data) == 0)
        return reinterpret_cast<Finder *>(data);
    return nullptr;
}

/* The finder of the list that `w` is part of, or null: up to its shell. */
static Finder *finderOf(Widget w)
{
    for (; w && !XtIsShell(w); w = XtParent(w)) {
        XPointer data = nullptr;
        if (XFindContext(XtDisplay(w), reinterpret_cast<XID>(w), finderContext, &data) == 0)
            return reinterpret_cast<Finder *>(data);
    }
    return nullptr;
}

/* ---------------------------------------------------------------------------
 * The filter bar.
 */

static void setLabelText(Widget label, const char *text)
{
    XmString string = XmStringCreateLtoR(const_cast<char *>(text), defaultCharset);
    Arg args[1];
    XtSetArg(args[0], XmNlabelString, string);
    XtSetValues(label, args, 1);
    XmStringFree(string);
}

/*
 * The main window's message line says that nothing matches, or what the
 * has field's question leaves in doubt, or what the list says.
 */
static void sayWhetherAnyMatches(Finder *f)
{
    bool none = f->shownCount == 0 && f->made > 0;
    std::string text = none ? noMatchText
                       : f->hasLineSet ? f->hasLine
                                       : hasLineText(f->hasQuery);
    if (!f->hasQuery.asking() && !none)
        text.clear();
    if (text == f->message && none == f->saysNoMatch)
        return;
    f->saysNoMatch = none;
    f->message = text;
    overrideListMessage(f->rowColumn, text.empty() ? nullptr : text.c_str());
}

/*
 * The names the filter and the has field let through, one flag per name,
 * as the field lists count them (which keep the record they are given).
 */
static const std::vector<char> &passesFilterAndHas(Finder *f)
{
    if (!f->hasQuery.asking())
        return f->passesFilter;
    f->passesBoth.assign(f->passesFilter.begin(), f->passesFilter.end());
    for (size_t i = 0; i < f->passesBoth.size(); i++)
        f->passesBoth[i] = f->passesBoth[i] && f->hasQuery.passes(i);
    return f->passesBoth;
}

static void showCount(Finder *f)
{
    if (f->count)
        setLabelText(f->count, countText(f->shownCount, f->made).c_str());
}

/* Places button `i` at the grid's next place. */
static void placeNext(Finder *f, Grid *grid, size_t i)
{
    Widget b = f->button(i);
    GridPlace p = gridPlace(grid);
    if (XtX(b) != p.x || XtY(b) != p.y)
        XtMoveWidget(b, static_cast<Position>(p.x), static_cast<Position>(p.y));
    gridAdvance(grid, XtWidth(b) + 2 * XtBorderWidth(b), XtHeight(b) + 2 * XtBorderWidth(b));
}

/* The field lists count again over the names the filter lets through. */
static void countFields(Finder *f)
{
    if (f->countTimer) {
        XtRemoveTimeOut(f->countTimer);
        f->countTimer = 0;
    }
    if (!f->fields)
        return;
    showFieldCounts(f->fields, passesFilterAndHas(f));
    f->countAt = f->made + fieldCountStep;
}

static void countWaitEnded(XtPointer data, XtIntervalId *)
{
    auto *f = static_cast<Finder *>(data);
    f->countTimer = 0;
    countFields(f);
}

/* The last button is made, and more fonts are awaited: the count waits for them a while. */
static void countAfterWait(Finder *f)
{
    if (!f->countTimer)
        f->countTimer = XtAppAddTimeOut(XtWidgetToApplicationContext(f->rowColumn),
                                        fieldCountWait, countWaitEnded, f);
}

/*
 * No more fonts are awaited: a count that waited for them is made now if
 * none came, or at the end of the buttons that come (the next step's count
 * a step after the wait, as if it had been made).
 */
static void listSettled(Widget, XtPointer data)
{
    auto *f = static_cast<Finder *>(data);
    if (!f->countTimer)
        return;
    if (f->made == static_cast<int>(f->buttonCount()))
        countFields(f);
    else {
        XtRemoveTimeOut(f->countTimer);
        f->countTimer = 0;
        f->countAt = f->made + fieldCountStep;
    }
}

/*
 * Shows the buttons that pass the filter and the field lists, in their
 * order, and only those.  The shown ones are placed first, so that the
 * row-column, which computes its size when its managed set changes, takes
 * the size of their new places.
 */
static void showMatching(Finder *f)
{
    f->filtering = f->narrowing();
    std::vector<Widget> placed, hide, show;
    placed.reserve(f->made);
    int shown = 0;
    for (size_t i = 0; i < f->buttonCount(); i++) {
        if (!f->button(i))
            continue;
        bool wanted = f->matches(i) && !f->outOfTurn(static_cast<int>(i));
        if (wanted && static_cast<int>(i) < f->inTurn)
            placed.push_back(f->button(i));
        if (wanted != static_cast<bool>(f->shown[i]))
            (wanted ? show : hide).push_back(f->button(i));
        f->shown[i] = wanted;
        shown += wanted;
    }
    std::vector<GridPlace> places =
        fontButtonPlaces(f->plan, placed.data(), static_cast<int>(placed.size()));
    std::vector<size_t> moved;
    for (size_t i = 0; i < places.size(); i++)
        if (XtX(placed[i]) != places[i].x || XtY(placed[i]) != places[i].y)
            moved.push_back(i);
    f->cursor = f->plan;
    for (Widget b : placed) {
        gridPlace(&f->cursor);
        gridAdvance(&f->cursor, XtWidth(b) + 2 * XtBorderWidth(b), XtHeight(b) + 2 * XtBorderWidth(b));
    }

    /*
     * With widget buttons every change is a window's, and the X server
     * validates the whole list's window tree for each map, unmap or move of
     * one of thousands of sibling windows (seconds at 9,076).  While the
     * row-column is unmapped its windows are not viewable and their changes
     * cost next to nothing; it is mapped again once, and validated once.
     */
    bool windows = f->made && XtIsWidget(f->button(0)) && XtIsRealized(f->rowColumn);
    bool unmapped = windows && hide.size() + show.size() + moved.size() > windowChangesInView;
    if (unmapped)
        XtUnmapWidget(f->rowColumn);
    for (size_t i : moved)
        XtMoveWidget(placed[i], static_cast<Position>(places[i].x),
                     static_cast<Position>(places[i].y));
    if (!hide.empty())
        XtUnmanageChildren(hide.data(), static_cast<Cardinal>(hide.size()));
    if (!show.empty())
        XtManageChildren(show.data(), static_cast<Cardinal>(show.size()));
    if (unmapped)
        XtMapWidget(f->rowColumn);
    f->shownCount = shown;
    showCount(f);
    sayWhetherAnyMatches(f);
}

static void applyFilter(Finder *f, const char *text)
{
    f->filter = makeNameFilter(text);
    for (size_t i = 0; i < f->buttonCount(); i++)
        f->passesFilter[i] = f->button(i) && filterMatches(f->filter, f->name(i), f->length(i));
    showMatching(f);
    countFields(f);
}

/* A value chosen in a field list. */
static void fieldsChanged(XtPointer data)
{
    auto *f = static_cast<Finder *>(data);
    showMatching(f);
    countFields(f);
}

/*
 * While the list fills: buttons [from, to) are made, not yet managed.  They
 * pass the filter or are kept out; in the grid, with a filter, those in
 * turn are placed after the ones shown before them, and the first screen's
 * that the fill comes to now are shown there too.
 */
static bool buttonsMade(Widget rowColumn, int from, int to, XtPointer data)
{
    auto *f = static_cast<Finder *>(data);
    /* The list's entries, looked up once for the run. */
    const std::vector<FontListEntry> &entries = fontListEntries(rowColumn);
    for (int i = from; i < to; i++) {
        const FontListEntry &entry = entries[i];
        f->names[i] = lowerCase(entry.listing->label(entry.index));
        f->passesFilter[i] = filterMatches(f->filter, f->name(i), f->length(i));
        if (f->fields)
            setFieldRowEntry(f->fields, i, *entry.listing, entry.index);
        f->made++;
    }
    if (from == 0) {
        Dimension spacing = 0;
        XtVaGetValues(rowColumn, XmNspacing, &spacing, nullptr);
        Widget first = f->button(0);
        f->plan = fontListPlan(rowColumn);
        f->pitch = XtHeight(first) + 2 * XtBorderWidth(first) + spacing;
        f->cursor = f->plan;
    }
    bool placing = f->filtering && f->plan.active;
    std::vector<Widget> reached;
    int turn = f->inTurn;
    while (f->inTurn < static_cast<int>(f->buttonCount()) && f->button(f->inTurn))
        f->inTurn++;
    for (int i = std::min(from, turn); i < std::max(to, f->inTurn); i++) {
        bool made = i >= from && i < to;
        if (!made && !(placing && i >= turn && i < f->inTurn))
            continue;
        bool wanted = f->matches(i) && !f->outOfTurn(i);
        if (made && !wanted)
            hideFontButton(rowColumn, i);
        if (!made && wanted)
            reached.push_back(f->button(i));
        if (wanted != static_cast<bool>(f->shown[i]))
            f->shownCount += wanted ? 1 : -1;
        f->shown[i] = wanted;
        if (wanted && placing && i < f->inTurn)
            placeNext(f, &f->cursor, i);
    }
    if (!reached.empty())
        manageButtonsInPlace(rowColumn, reached.data(), static_cast<Cardinal>(reached.size()), 0, 0);
    showCount(f);
    if (f->filtering)
        sayWhetherAnyMatches(f);
    bool last = f->made == static_cast<int>(f->buttonCount());
    if (f->fields && last && fontListAwaiting(rowColumn))
        countAfterWait(f);
    else if (f->fields && (last || f->made >= f->countAt))
        countFields(f);
    return placing;
}

static void filterChangedCallback(Widget w, XtPointer data, XtPointer)
{
    char *text = XmTextFieldGetString(w);
    applyFilter(static_cast<Finder *>(data), text);
    XtFree(text);
}

/* Return: the first button shown is armed as a press arms it. */
static void filterActivateCallback(Widget, XtPointer data, XtPointer callData)
{
    auto *f = static_cast<Finder *>(data);
    for (size_t i = 0; i < f->buttonCount(); i++) {
        if (!f->button(i) || !f->shown[i])
            continue;
        XmPushButtonCallbackStruct arm{};
        arm.reason = XmCR_ARM;
        arm.event = static_cast<XmAnyCallbackStruct *>(callData)->event;
        arm.click_count = 1;
        XtCallCallbacks(f->button(i), XmNarmCallback, &arm);
        return;
    }
}

/* Escape: the action the field's osfCancel key runs; with the field empty, the field lists go back to any. */
static void clearFilterAction(Widget w, XEvent *, String *, Cardinal *)
{
    if (XmTextFieldGetLastPosition(w) > 0) {
        XmTextFieldSetString(w, literal(""));
        return;
    }
    Finder *f = finderOfBar(w);
    if (!f || !f->fields || !fieldRowNarrows(f->fields))
        return;
    resetFieldRow(f->fields);
    showMatching(f);
    countFields(f);
}

/* ---------------------------------------------------------------------------
 * The has field.
 */

/*
 * The note says `utf8`: in the label's own font where it is Latin-1 alone,
 * else through an Xft face that has its characters (the core font would
 * draw it byte by byte); where none opens, what is beyond Latin-1 is left
 * out.
 */
static void setNote(Finder *f, const std::string &utf8)
{
    std::string latin1;
    XmRenderTable utf8Table = nullptr;
    if (!latin1FromUtf8(utf8, &latin1)) {
        utf8Table = utf8TextTable(f->hasNote, utf8LabelTag, utf8.c_str(),
                                  renderTableCorePixels(f->hasNote, true), true);
        if (!utf8Table) {
            latin1.clear();
            for (char c : utf8)
                if (static_cast<unsigned char>(c) < 0x80)
                    latin1 += c;
            /* What stood around a character left out goes with it. */
            while (latin1.find("   ") != std::string::npos)
                latin1.erase(latin1.find("   "), 1);
            latin1.erase(0, latin1.find_first_not_of(' '));
        }
    }
    XmString text = utf8Table ? XmStringGenerate(const_cast<char *>(utf8.c_str()),
                                                 const_cast<char *>(utf8LabelTag), XmCHARSET_TEXT,
                                                 nullptr)
                              : XmStringCreateLtoR(const_cast<char *>(latin1.c_str()),
                                                   defaultCharset);
    /* The label's own render table again for Latin-1 (the widget keeps a copy of each). */
    XtVaSetValues(f->hasNote, XmNrenderTable, utf8Table ? utf8Table : f->noteFonts, XmNlabelString,
                  text, nullptr);
    if (utf8Table)
        XmRenderTableFree(utf8Table);
    XmStringFree(text);
}

/*
 * A new question (none where `asked` is empty): every font judged by its
 * listing, the list shown and counted again, and the one who checks the
 * fonts in doubt told.
 */
static void askHas(Finder *f, std::vector<int32_t> asked)
{
    f->hasQuery.ask(std::move(asked), f->buttonCount());
    f->hasLineSet = false;
    const std::vector<FontListEntry> &entries = fontListEntries(f->rowColumn);
    for (size_t i = 0; i < entries.size() && i < f->buttonCount(); i++)
        if (entries[i].listing)
            f->hasQuery.judge(i, *entries[i].listing, entries[i].index);
    showMatching(f);
    countFields(f);
    sayWhetherAnyMatches(f);
    if (f->hasProc)
        f->hasProc(f->rowColumn, f->hasQuery, f->hasData);
}

/* Applies the has field's text (ISO Latin-1, as the field holds it), unless it is the one applied. */
static void applyHas(Finder *f)
{
    if (f->hasTimer) {
        XtRemoveTimeOut(f->hasTimer);
        f->hasTimer = 0;
    }
    char *value = XmTextFieldGetString(f->has);
    std::string text = utf8FromLatin1(value ? value : "");
    XtFree(value);
    if (text == f->hasApplied) {
        setNote(f, askedCharactersText(f->hasQuery.asked()));
        return;
    }
    CharInput input = parseCharInput(text, BareNumbers::codePoints);
    std::vector<int32_t> asked = askedCodePoints(input);
    bool empty = text.find_first_not_of(" \t") == std::string::npos;
    if (!empty && asked.empty()) {
        /* The list stays as the last text left it. */
        setNote(f, hasInputHelpText);
        return;
    }
    f->hasApplied = text;
    setNote(f, askedCharactersText(asked));
    if (asked != f->hasQuery.asked())
        askHas(f, std::move(asked));
}

static void hasTimerProc(XtPointer data, XtIntervalId *)
{
    auto *f = static_cast<Finder *>(data);
    f->hasTimer = 0;
    applyHas(f);
}

/* A change of the text: applied after a pause, an empty field at once. */
static void hasChangedCallback(Widget w, XtPointer data, XtPointer)
{
    auto *f = static_cast<Finder *>(data);
    if (f->hasTimer)
        XtRemoveTimeOut(f->hasTimer);
    f->hasTimer = 0;
    if (XmTextFieldGetLastPosition(w) == 0) {
        applyHas(f);
        return;
    }
    f->hasTimer = XtAppAddTimeOut(XtWidgetToApplicationContext(w), hasPause, hasTimerProc, f);
}

static void hasActivateCallback(Widget, XtPointer data, XtPointer)
{
    applyHas(static_cast<Finder *>(data));
}

/* Escape: the action the has field's osfCancel key runs. */
static void clearHasAction(Widget w, XEvent *, String *, Cardinal *)
{
    XmTextFieldSetString(w, literal(""));
}

/*
 * A paste: Latin-1 goes in as typed text would; a character beyond it is
 * written as its U+XXXX, apart by spaces, and the text is applied at once.
 */
static void pastedIntoHas(Widget field, const std::string &pasted, XtPointer)
{
    Finder *f = finderOfBar(field);
    if (!f)
        return;
    std::string latin1;
    bool beyond = !latin1FromUtf8(pasted, &latin1);
    if (beyond) {
        latin1.clear();
        int32_t offset = 0, length = static_cast<int32_t>(pasted.size());
        const auto *bytes = reinterpret_cast<const uint8_t *>(pasted.data());
        while (offset < length) {
            UChar32 c;
            U8_NEXT(bytes, offset, length, c);
            if (c < 0)
                continue;
            if (c < 0x100) {
                latin1 += static_cast<char>(c);
                continue;
            }
            if (!latin1.empty() && latin1.back() != ' ')
                latin1 += ' ';
            latin1 += codePointText(c) + " ";
        }
        while (!latin1.empty() && latin1.back() == ' ')
            latin1.pop_back();
    }
    XmTextPosition left = 0, right = 0;
    if (!XmTextFieldGetSelectionPosition(field, &left, &right))
        left = right = XmTextFieldGetInsertionPosition(field);
    XmTextFieldReplace(field, left, right, const_cast<char *>(latin1.c_str()));
    XmTextFieldSetInsertionPosition(field, left + static_cast<XmTextPosition>(latin1.size()));
    if (beyond)
        applyHas(f);
}

/* kestrin-has-paste(SELECTION): the has field's paste, from CLIPBOARD or PRIMARY. */
static void hasPasteAction(Widget field, XEvent *event, String *params, Cardinal *count)
{
    const char *selection = *count > 0 ? params[0] : "CLIPBOARD";
    pasteUtf8Text(field, XInternAtom(XtDisplay(field), selection, False),
                  callbackTime(field, event), pastedIntoHas, nullptr);
}

/* "Has", the field and its note, after the filter and before the count. */
static Widget createHas(Finder *f, Widget bar, Widget filter)
{
    Widget label = XmCreateLabel(bar, literal("has_label"), nullptr, 0);
    setLabelText(label, "Has");
    XtManageChild(label);
    Arg args[2];
    XtSetArg(args[0], XmNcolumns, hasColumns);
    /* A tab group of its own, as the field lists are: Tab goes filter, has, the lists. */
    XtSetArg(args[1], XmNnavigationType, XmSTICKY_TAB_GROUP);
    f->has = XmCreateTextField(bar, literal("has"), args, 2);
    XtManageChild(f->has);
    /* Made with the widest text it shows, which then keeps its width. */
    f->hasNote = XmCreateLabel(bar, literal("has_note"), nullptr, 0);
    setLabelText(f->hasNote, hasInputHelpText);
    XtManageChild(f->hasNote);
    XtVaSetValues(f->hasNote, XmNrecomputeSize, False, XmNalignment, XmALIGNMENT_BEGINNING,
                  nullptr);
    setLabelText(f->hasNote, "");
    XmRenderTable fonts = nullptr;
    XtVaGetValues(f->hasNote, XmNrenderTable, &fonts, nullptr);
    f->noteFonts = fonts ? XmRenderTableCopy(fonts, nullptr, 0) : nullptr;

    XtVaSetValues(f->hasNote, XmNrightAttachment,
                  XmATTACH_WIDGET, XmNrightWidget, f->count, XmNrightOffset, barGap, nullptr);
    XtVaSetValues(f->has, XmNtopAttachment, XmATTACH_FORM, XmNrightAttachment, XmATTACH_WIDGET,
                  XmNrightWidget, f->hasNote, XmNrightOffset, barGap, nullptr);
    XtVaSetValues(label, XmNrightAttachment, XmATTACH_WIDGET,
                  XmNrightWidget, f->has, XmNrightOffset, barGap / 2, nullptr);
    XtVaSetValues(filter, XmNrightWidget, label, nullptr);
    /* The labels' text at the height of the field's text (opposite attachments would contradict the row's). */
    for (Widget w : {label, f->hasNote}) {
        int offset = (int(XtHeight(f->has)) - int(XtHeight(w))) / 2;
        XtVaSetValues(w, XmNtopAttachment, XmATTACH_FORM, XmNtopOffset, std::max(offset, 0),
                      nullptr);
    }
    if (!appData.showFields)
        XtVaSetValues(f->has, XmNbottomAttachment, XmATTACH_FORM, nullptr);

    static XtActionsRec actions[] = {{literal("ClearHas"), clearHasAction},
                                     {literal("kestrin-has-paste"), hasPasteAction}};
    XtAppAddActions(XtWidgetToApplicationContext(bar), actions, XtNumber(actions));
    XtOverrideTranslations(f->has, XtParseTranslationTable(
                                       "<Key>osfCancel: ClearHas()\n"
                                       "~s ~c <Btn2Up>: kestrin-has-paste(PRIMARY)\n"
                                       ":s <Key>osfInsert: kestrin-has-paste(CLIPBOARD)\n"
                                       ":<Key>osfPaste: kestrin-has-paste(CLIPBOARD)\n"
                                       ":c <Key>v: kestrin-has-paste(CLIPBOARD)"));
    XtAddCallback(f->has, XmNvalueChangedCallback, hasChangedCallback, f);
    XtAddCallback(f->has, XmNactivateCallback, hasActivateCallback, f);
    return f->has;
}

/* The filter: a text field and, at its right, the count. */
static Widget createFilter(Finder *f, Widget bar)
{
    Widget filter = XmCreateTextField(bar, literal("filter"), nullptr, 0);
    XtManageChild(filter);

    /* Made with the widest text it shows, which then keeps its width. */
    int all = static_cast<int>(f->buttonCount());
    XmString widest = XmStringCreateLtoR(const_cast<char *>(countText(all, all).c_str()),
                                         defaultCharset);
    Arg args[6];
    Cardinal n = 0;
    XtSetArg(args[n], XmNlabelString, widest); n++;
    XtSetArg(args[n], XmNalignment, XmALIGNMENT_END); n++;
    f->count = XmCreateLabel(bar, literal("filter_count"), args, n);
    XtManageChild(f->count);
    XmStringFree(widest);
    XtVaSetValues(f->count, XmNrecomputeSize, False, XmNtopAttachment, XmATTACH_FORM,
                  XmNrightAttachment, XmATTACH_FORM, XmNrightOffset, barGap, nullptr);
    XtVaSetValues(filter, XmNtopAttachment, XmATTACH_FORM, XmNleftAttachment, XmATTACH_FORM,
                  XmNrightAttachment, XmATTACH_WIDGET, XmNrightWidget, f->count,
                  XmNrightOffset, barGap, nullptr);
    if (!appData.showFields) {
        XtVaSetValues(f->count, XmNbottomAttachment, XmATTACH_FORM, nullptr);
        XtVaSetValues(filter, XmNbottomAttachment, XmATTACH_FORM, nullptr);
    }

    XtOverrideTranslations(filter, XtParseTranslationTable("<Key>osfCancel: ClearFilter()"));
    XtAddCallback(filter, XmNvalueChangedCallback, filterChangedCallback, f);
    XtAddCallback(filter, XmNactivateCallback, filterActivateCallback, f);

    showCount(f);
    createHas(f, bar, filter);
    return filter;
}

/*
 * The main window's command area: the filter (showFilter) above the field
 * lists (showFields).  The first of them takes the keyboard first; Tab goes
 * on through the rest (the filter, the has field, the lists) to the list.
 */
static Widget createFilterBar(Finder *f)
{
    static XtActionsRec actions[] = {{literal("ClearFilter"), clearFilterAction}};
    XtAppAddActions(XtWidgetToApplicationContext(f->mainWindow), actions, XtNumber(actions));

    Widget bar = XmCreateForm(f->mainWindow, literal("filter_bar"), nullptr, 0);
    XtManageChild(bar);
    XSaveContext(XtDisplay(bar), reinterpret_cast<XID>(bar), barContext,
                 reinterpret_cast<XPointer>(f));
    f->bar = bar;
    Widget filter = appData.showFilter ? createFilter(f, bar) : nullptr;
    Widget first = filter;
    if (appData.showFields) {
        f->fields = createFieldRow(bar, f->buttonCount(), appData.clientFonts, fieldsChanged, f);
        Widget row = fieldRowWidget(f->fields);
        XtVaSetValues(row, XmNleftAttachment, XmATTACH_FORM,
                      XmNbottomAttachment, XmATTACH_FORM, nullptr);
        if (filter)
            XtVaSetValues(row, XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget, filter, nullptr);
        else
            XtVaSetValues(row, XmNtopAttachment, XmATTACH_FORM, nullptr);
        if (!first)
            first = row;
    }

    XtVaSetValues(f->mainWindow, XmNcommandWindow, bar, XmNinitialFocus, bar, nullptr);
    XtVaSetValues(bar, XmNinitialFocus, first, nullptr);
    return bar;
}

/* ---------------------------------------------------------------------------
 * Type-ahead and the wheel, through the toolkit's event dispatcher.
 */

/* The dispatchers before these, the toolkit's own (XtSetEventDispatcher never returns null). */
static XtEventDispatchProc toolkitKeyDispatcher, toolkitButtonDispatcher;

/* Modifiers with which a key is a command for someone else (Ctrl+Q, Alt+E). */
static const unsigned int commandModifiers = ControlMask | Mod1Mask | Mod4Mask;

static size_t indexOf(const Finder *f, Widget button)
{
    for (size_t i = 0; i < f->buttonCount(); i++)
        if (f->button(i) == button)
            return i;
    return f->buttonCount();
}

/* Moves the focus to the next button (from `from`, round the list) that starts with the prefix. */
static void focusNextWithPrefix(Finder *f, size_t from)
{
    size_t n = f->buttonCount();
    for (size_t k = 0; k < n; k++) {
        size_t i = (from + k) % n;
        if (f->button(i) && f->shown[i] && buttonTraversable(static_cast<int>(i)) &&
            startsWith(f->name(i), f->length(i), f->prefix)) {
            XmProcessTraversal(f->button(i), XmTRAVERSE_CURRENT);
            return;
        }
    }
}

/* A key pressed while a font button has the focus: true when type-ahead took it. */
static bool typeAhead(XKeyEvent *event)
{
    if (event->state & commandModifiers)
        return false;
    Widget w = XtWindowToWidget(event->display, event->window);
    Widget focus = w ? XmGetFocusWidget(w) : nullptr;
    Finder *f = focus ? finderOf(focus) : nullptr;
    if (!f || XtParent(focus) != f->rowColumn)
        return false;
    char text[8];
    KeySym keysym = NoSymbol;
    if (XLookupString(event, text, sizeof text, &keysym, nullptr) != 1)
        return false;
    unsigned char c = static_cast<unsigned char>(text[0]);
    if (c <= ' ' || c == 0x7f || (c >= 0x80 && c < 0xa0))
        return false;

    bool fresh = f->prefix.empty() || event->time - f->prefixTime > typeAheadPause;
    f->prefixTime = event->time;
    if (fresh)
        f->prefix.clear();
    f->prefix += static_cast<char>(lowerLatin1(c));
    size_t at = indexOf(f, focus);
    /* A new prefix looks past the focused button; a longer one keeps it if it still fits. */
    focusNextWithPrefix(f, fresh ? at + 1 : at);
    return true;
}

static Boolean dispatchKey(XEvent *event)
{
    if (typeAhead(&event->xkey))
        return True;
    return toolkitKeyDispatcher(event);
}

/* Scrolls the list by `delta` pixels along one of its scroll bars. */
static void scrollList(Finder *f, bool horizontal, int delta)
{
    Widget bar = nullptr;
    XtVaGetValues(f->swindow, horizontal ? XmNhorizontalScrollBar : XmNverticalScrollBar, &bar,
                  nullptr);
    if (!bar || !XtIsManaged(bar))
        return;
    int value = 0, slider = 0, increment = 0, page = 0, minimum = 0, maximum = 0;
    XmScrollBarGetValues(bar, &value, &slider, &increment, &page);
    XtVaGetValues(bar, XmNminimum, &minimum, XmNmaximum, &maximum, nullptr);
    int wanted = value + delta;
    if (wanted > maximum - slider)
        wanted = maximum - slider;
    if (wanted < minimum)
        wanted = minimum;
    if (wanted != value)
        XmScrollBarSetValues(bar, wanted, slider, increment, page, True);
}

/* A wheel notch over the list: true when it scrolled (or could not) and is taken. */
static bool wheel(XButtonEvent *event)
{
    if (event->button < Button4 || event->button > Button5 + 2)
        return false;
    Widget w = XtWindowToWidget(event->display, event->window);
    Finder *f = w ? finderOf(w) : nullptr;
    if (!f)
        return false;
    bool horizontal = event->button > Button5 || (event->state & ShiftMask);
    bool back = event->button == Button4 || event->button == Button5 + 1;
    scrollList(f, horizontal, (back ? -1 : 1) * wheelRows * f->pitch);
    return true;
}

static Boolean dispatchButton(XEvent *event)
{
    if (wheel(&event->xbutton))
        return True;
    return toolkitButtonDispatcher(event);
}

/* Whether `w` is a font button of a list that has a finder. */
static bool isFontButton(Widget w)
{
    Finder *f = finderOf(w);
    return f && XtParent(w) == f->rowColumn;
}

static void installDispatchers(Display *display)
{
    quietUnmapOfUnmanagedButtons(display, isFontButton);
    XtEventDispatchProc previous = XtSetEventDispatcher(display, KeyPress, dispatchKey);
    if (previous != dispatchKey)
        toolkitKeyDispatcher = previous;
    previous = XtSetEventDispatcher(display, ButtonPress, dispatchButton);
    if (previous != dispatchButton)
        toolkitButtonDispatcher = previous;
}

/* ---------------------------------------------------------------------------
 * The finder's record, from the list's creation to its destruction.
 */

/* Fonts were appended to the list: the records per button grow with it. */
static void listGrown(Widget, int count, XtPointer data)
{
    auto *f = static_cast<Finder *>(data);
    f->names.resize(count);
    f->shown.resize(count, 0);
    f->passesFilter.resize(count, 0);
    if (f->fields)
        growFieldRow(f->fields, count);
    size_t before = f->hasQuery.size();
    f->hasQuery.grow(count);
    const std::vector<FontListEntry> &entries = fontListEntries(f->rowColumn);
    for (size_t i = before; i < entries.size() && i < size_t(count); i++)
        if (entries[i].listing)
            f->hasQuery.judge(i, *entries[i].listing, entries[i].index);
    /* The count takes the width of its widest text again (createFilter). */
    if (f->count) {
        XtVaSetValues(f->count, XmNrecomputeSize, True, nullptr);
        setLabelText(f->count, countText(count, count).c_str());
        XtVaSetValues(f->count, XmNrecomputeSize, False, nullptr);
        showCount(f);
    }
}

static void freeFinderCallback(Widget swindow, XtPointer data, XtPointer)
{
    auto *f = static_cast<Finder *>(data);
    if (f->hasTimer)
        XtRemoveTimeOut(f->hasTimer);
    if (f->countTimer)
        XtRemoveTimeOut(f->countTimer);
    if (f->noteFonts)
        XmRenderTableFree(f->noteFonts);
    XDeleteContext(XtDisplay(swindow), reinterpret_cast<XID>(swindow), finderContext);
    if (f->bar)
        XDeleteContext(XtDisplay(swindow), reinterpret_cast<XID>(f->bar), barContext);
    if (f->fields)
        freeFieldRow(f->fields);
    delete f;
}

Widget createFinder(Widget mainWindow, Widget swindow, Widget rowColumn)
{
    auto *f = new Finder;
    f->mainWindow = mainWindow;
    f->swindow = swindow;
    f->rowColumn = rowColumn;
    f->buttons = &fontListButtons(rowColumn);
    size_t count = f->buttonCount();
    f->names.assign(count, std::string());
    f->shown.assign(count, 0);
    f->passesFilter.assign(count, 0);
    f->hasQuery.ask({}, count);
    setFontButtonsMadeProc(rowColumn, buttonsMade, f);
    setFontListGrownProc(rowColumn, listGrown, f);
    setFontListSettledProc(rowColumn, listSettled, f);

    if (!finderContext) {
        finderContext = XUniqueContext();
        barContext = XUniqueContext();
    }
    XSaveContext(XtDisplay(swindow), reinterpret_cast<XID>(swindow), finderContext,
                 reinterpret_cast<XPointer>(f));
    XtAddCallback(swindow, XtNdestroyCallback, freeFinderCallback, f);
    installDispatchers(XtDisplay(swindow));

    return appData.showFilter || appData.showFields ? createFilterBar(f) : nullptr;
}

/* ---------------------------------------------------------------------------
 * The has field's question, for whatever checks the fonts in doubt.
 */

/* The finder of `w` that has a has field, or null. */
static Finder *hasFinderOf(Widget w)
{
    Finder *f = w ? finderOf(w) : nullptr;
    return f && f->has ? f : nullptr;
}

const HasNarrowing *hasNarrowing(Widget w)
{
    Finder *f = hasFinderOf(w);
    return f ? &f->hasQuery : nullptr;
}

void setHasQuestionProc(Widget w, HasQuestionProc proc, XtPointer data)
{
    if (Finder *f = hasFinderOf(w)) {
        f->hasProc = proc;
        f->hasData = data;
    }
}

/* Whether button `i` (shown) lies in the view of the scrolled window. */
static bool inView(const Finder *f, size_t i, int viewX, int viewY, int viewWidth, int viewHeight)
{
    Widget b = f->button(i);
    int x = XtX(b), y = XtY(b);
    return x + XtWidth(b) > viewX && x < viewX + viewWidth && y + XtHeight(b) > viewY &&
           y < viewY + viewHeight;
}

std::vector<size_t> hasFontsInDoubtInOrder(Widget w)
{
    Finder *f = hasFinderOf(w);
    std::vector<size_t> order;
    if (!f)
        return order;
    std::vector<size_t> doubts = f->hasQuery.inDoubt();
    Widget clip = XtParent(f->rowColumn);
    int viewX = -XtX(f->rowColumn), viewY = -XtY(f->rowColumn);
    int viewWidth = XtWidth(clip), viewHeight = XtHeight(clip);
    std::vector<size_t> shownLater, hidden;
    order.reserve(doubts.size());
    for (size_t i : doubts) {
        bool shown = i < f->shown.size() && f->shown[i] && f->button(i);
        if (shown && inView(f, i, viewX, viewY, viewWidth, viewHeight))
            order.push_back(i);
        else
            (shown ? shownLater : hidden).push_back(i);
    }
    order.insert(order.end(), shownLater.begin(), shownLater.end());
    order.insert(order.end(), hidden.begin(), hidden.end());
    return order;
}

void takeHasVerdicts(Widget w, unsigned long serial, const std::vector<HasAnswer> &answers)
{
    Finder *f = hasFinderOf(w);
    if (!f || serial != f->hasQuery.serial())
        return;
    bool changed = false;
    for (const HasAnswer &answer : answers)
        changed |= f->hasQuery.setVerdict(answer.font, answer.verdict);
    if (changed) {
        showMatching(f);
        countFields(f);
    }
    sayWhetherAnyMatches(f);
}

void setHasLine(Widget w, const char *text)
{
    Finder *f = hasFinderOf(w);
    if (!f)
        return;
    f->hasLineSet = text != nullptr;
    f->hasLine = text ? text : "";
    sayWhetherAnyMatches(f);
}
