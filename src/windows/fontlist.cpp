/*
 * fontlist.cpp - the font list: which of the fonts listed get a button (the
 * length filter, the count asked for), the buttons themselves, each
 * labelled and named with its entry's label (fontentry.h) and armed by the
 * callback the list is handed, and the message line under them.  A list that fits
 * one column is left to the row-column's own layout and whatever the
 * resource database gives it; a longer one is placed in a grid (layout.h).
 * What the buttons need around the library's limits is behind the calls of
 * workarounds.h.
 *
 * The buttons are made while the program runs.  Making one costs tens of
 * microseconds inside the toolkit, so 65,535 of them take more than a second;
 * the window shows its first screenful at once and the rest follow in short
 * chunks from a work procedure, which the toolkit calls whenever no event
 * waits.  The first screen is made before the shell is mapped: the rows the
 * clip window shows of each column it shows, and one button more each way
 * so that the scroll bars are there from the start; where the columns lie is
 * reckoned from the widths of the names' text.  Every button is inserted at
 * its place among its parent's children, so that they are in the server's
 * order at every moment, and the list ends as if it had been made at once.
 */
#include "windows/fontlist.h"

#include "fonts/counts.h"
#include "fonts/layout.h"
#include "fonts/serverfont.h" /* maxListFontsCount: what the message says of the request */
#include "toolkit/renditions.h"
#include "toolkit/workarounds.h"
#include "windows/appdata.h"

#include <X11/Xft/Xft.h>
#include <Xm/Label.h>
#include <Xm/MainW.h>
#include <Xm/PushB.h>
#include <Xm/PushBG.h>
#include <Xm/RowColumn.h>
#include <Xm/XmP.h> /* XtX, XtY, XtWidth, XtHeight, XtBorderWidth */

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

/*
 * How long one chunk of buttons is made for, in milliseconds, before the
 * program looks at its events again; a press or a key that arrives ends the
 * chunk sooner.  Input is looked for every inputCheckInterval buttons.
 */
enum { chunkMilliseconds = 4, inputCheckInterval = 32 };

/*
 * Stepped (stepFontListFill): the buttons of each later step, and whether
 * queued input ends a step early; 0, the fill runs by the clock.
 */
static int buttonsPerStep = 0;
static bool inputEndsStep = false;

void stepFontListFill(int buttons, bool inputEnds)
{
    buttonsPerStep = buttons > 0 ? buttons : 0;
    inputEndsStep = inputEnds;
}

/* Unsigned on purpose: a negative maxLen lets every name through. */
static bool passesLengthTest(const char *name)
{
    return strlen(name) <= static_cast<size_t>(appData.maxLen);
}

/*
 * The width a name's button will have, reckoned from the first button
 * without making one: the width of the name's text in the first button's
 * render table, plus what the first button adds to its own text.  With one
 * core font (the usual case) that is XTextWidth; else the toolkit measures
 * each name.  A resource that gives a single button a size of its own is
 * not foreseen; the fill moves what it placed by the reckoning.
 */
struct NameWidths {
    XmRenderTable table = nullptr;
    XFontStruct *font = nullptr;
    int extra = 0;

    int text(const char *name) const
    {
        if (font)
            return XTextWidth(font, name, static_cast<int>(strlen(name)));
        XmString s = XmStringCreateLtoR(const_cast<char *>(name), defaultCharset);
        int width = table ? XmStringWidth(table, s) : 0;
        XmStringFree(s);
        return width;
    }
    int button(const char *name) const { return text(name) + extra; }
};

/* The state of one list from its start to its last button, kept with the row-column. */
struct FontList {
    Widget mainWindow = nullptr, rowColumn = nullptr;
    /* The message line, its words once the list is complete, and a filter's in their place. */
    Widget message = nullptr;
    bool progressShown = false;
    Boolean messageRecomputesSize = True;
    bool finalMessage = false;
    char finalText[256] = "";
    bool overridden = false;
    std::string overrideText;

    /* The fonts as listed: the first listing's, then those appended (appendFontListing). */
    std::vector<std::shared_ptr<const FontListing>> listings;
    XtCallbackProc arm = nullptr; /* every button's arm callback */
    std::vector<const char *> names; /* the labels of those that get a button, in order */
    std::vector<FontListEntry> entries; /* their listing and index there */
    /* What the line says once the list is complete, after its own words; whether more come. */
    std::string note;
    bool awaiting = false;
    std::vector<Widget> buttons; /* by index; null until made */
    int made = 0;
    int next = 0; /* every button before it is made */
    bool started = false, exposed = false, complete = false;
    bool filling = true; /* until the last button is made and the message line says so */
    bool stepped = false; /* by fontListStep, not by the clock */
    std::chrono::steady_clock::time_point mappedAt;
    XtWorkProcId work = 0, preparing = 0;

    /* The grid, when the list needs one: `grid` places the fill's next button. */
    Grid plan, grid;
    std::vector<Grid> ahead; /* per column: after the rows made for the first screen */
    bool aligned = false; /* in the grid, buttons are made with `alignment` */
    unsigned char alignment = XmALIGNMENT_BEGINNING;
    bool layoutOfItsOwn = false; /* a layout of the resource file's: made at once */
    RenderTableSplit renderTables;
    NameWidths widths;
    /*
     * Where the column being filled ends, as reckoned, and where a full
     * column ends: the row-column grows to these at once, not chunk by
     * chunk, since each change of its size costs a walk of every button.
     */
    int reserveRight = 0, reserveBottom = 0;
    int extentRight = 0, extentBottom = 0; /* what the buttons managed so far need */

    std::vector<int> madeAhead; /* the first screen's buttons past its first rows */
    Widget pressLost = nullptr; /* pressed while the row-column was unmapped */
    /* Widget buttons made while the list is shown, whose windows are mapped in batches. */
    std::vector<Widget> unmapped;
    bool mapLater = false;
    std::chrono::steady_clock::time_point lastMapped;

    /* A filter's view of the buttons made, and those it keeps unmanaged. */
    FontButtonsMadeProc madeProc = nullptr;
    XtPointer madeProcData = nullptr;
    FontListGrownProc grownProc = nullptr;
    XtPointer grownData = nullptr;
    FontListSettledProc settledProc = nullptr;
    XtPointer settledData = nullptr;
    std::vector<char> hidden;

    int total = 0; /* buttons in the list when complete */
    int count() const { return total; }
};

static XContext fontListContext;

static FontList *fontListOf(Widget rowColumn)
{
    XPointer data = nullptr;
    if (!rowColumn || !fontListContext ||
        XFindContext(XtDisplay(rowColumn), reinterpret_cast<XID>(rowColumn), fontListContext,
                     &data) != 0)
        return nullptr;
    return reinterpret_cast<FontList *>(data);
}

int fontButtonsMade(Widget rowColumn)
{
    FontList *list = fontListOf(rowColumn);
    return list ? list->made : 0;
}

int fontButtonsInList(Widget rowColumn)
{
    FontList *list = fontListOf(rowColumn);
    return list ? list->count() : 0;
}

bool fontListFilling(Widget rowColumn)
{
    FontList *list = fontListOf(rowColumn);
    return list && list->filling;
}

Widget fontButtonAt(Widget rowColumn, int index)
{
    FontList *list = fontListOf(rowColumn);
    if (!list || index < 0 || index >= list->count())
        return nullptr;
    return list->buttons[index];
}

FontListEntry fontEntryOfButton(Widget button)
{
    Widget rowColumn = button ? XtParent(button) : nullptr;
    FontList *list = fontListOf(rowColumn);
    if (!list)
        return {};
    auto found = std::find(list->buttons.begin(), list->buttons.end(), button);
    if (found == list->buttons.end())
        return {};
    return list->entries[found - list->buttons.begin()];
}

const std::vector<FontListEntry> &fontListEntries(Widget rowColumn)
{
    static const std::vector<FontListEntry> none;
    FontList *list = fontListOf(rowColumn);
    return list ? list->entries : none;
}

const std::vector<Widget> &fontListButtons(Widget rowColumn)
{
    static const std::vector<Widget> none;
    FontList *list = fontListOf(rowColumn);
    return list ? list->buttons : none;
}

void setFontButtonsMadeProc(Widget rowColumn, FontButtonsMadeProc proc, XtPointer clientData)
{
    if (FontList *list = fontListOf(rowColumn)) {
        list->madeProc = proc;
        list->madeProcData = clientData;
    }
}

void setFontListGrownProc(Widget rowColumn, FontListGrownProc proc, XtPointer clientData)
{
    if (FontList *list = fontListOf(rowColumn)) {
        list->grownProc = proc;
        list->grownData = clientData;
    }
}

bool fontListAwaiting(Widget rowColumn)
{
    FontList *list = fontListOf(rowColumn);
    return list && list->awaiting;
}

void setFontListSettledProc(Widget rowColumn, FontListSettledProc proc, XtPointer clientData)
{
    if (FontList *list = fontListOf(rowColumn)) {
        list->settledProc = proc;
        list->settledData = clientData;
    }
}

/* The list no longer waits for more fonts: whoever asked hears it. */
static void settled(FontList *list)
{
    if (list->settledProc)
        list->settledProc(list->rowColumn, list->settledData);
}

void hideFontButton(Widget rowColumn, int index)
{
    FontList *list = fontListOf(rowColumn);
    if (list && index >= 0 && index < list->count())
        list->hidden[index] = 1;
}

Grid fontListPlan(Widget rowColumn)
{
    FontList *list = fontListOf(rowColumn);
    return list ? list->plan : Grid();
}

/* ---------------------------------------------------------------------------
 * The message line.
 */

/*
 * What the list does not show by itself, in one line: that the server listed
 * names but none is short enough, or that it returned as many names as were
 * asked for (`asked`, the count the request carried), so that the list may
 * be cut.  Returns false, and writes nothing, when there is nothing to say.
 */
static bool listMessage(char *text, size_t size, int listed, int asked, int kept, int maxLen)
{
    if (listed <= 0)
        return false;
    bool full = listed >= asked;
    bool mostOneRequestReturns = asked >= maxListFontsCount;
    const char *names = listed == 1 ? "name" : "names";
    std::string count = groupedCount(listed);
    if (kept == 0) {
        snprintf(text, size, "None of the %s %s listed is at most %s %s long: raise maxLen%s",
                 count.c_str(), names, groupedCount(maxLen).c_str(),
                 maxLen == 1 ? "byte" : "bytes",
                 !full                   ? ""
                 : mostOneRequestReturns ? ", or narrow fontPattern"
                                         : ", or maxFont");
    } else if (!full) {
        return false;
    } else if (mostOneRequestReturns) {
        snprintf(text, size,
                 "The server listed %s %s, the most one request returns: the list may be cut; "
                 "narrow fontPattern",
                 count.c_str(), names);
    } else {
        snprintf(text, size,
                 "The server listed %s %s, as many as maxFont asks for: the list may be cut; "
                 "raise maxFont",
                 count.c_str(), names);
    }
    return true;
}

/*
 * The label "message", the main window's message area, with `text`: made
 * when there is none, and shown.  The main window places it once it is its
 * message area, before or after the shell is realized.
 */
static Widget showMessage(Widget mainWindow, Widget message, const char *text)
{
    Arg args[2];
    Cardinal n = 0;
    XmString label = XmStringCreateLtoR(const_cast<char *>(text), defaultCharset);
    XtSetArg(args[n], XmNlabelString, label); n++;
    if (message) {
        XtSetValues(message, args, n);
        if (!XtIsManaged(message))
            XtManageChild(message);
    } else {
        XtSetArg(args[n], XmNalignment, XmALIGNMENT_BEGINNING); n++;
        message = XmCreateLabel(mainWindow, const_cast<String>("message"), args, n);
        n = 0;
        XtSetArg(args[n], XmNmessageWindow, message); n++;
        XtSetValues(mainWindow, args, n);
        XtManageChild(message);
    }
    XmStringFree(label);
    return message;
}

/*
 * What the message line says: a filter's words, else "Listing fonts: n of N" while
 * the list fills, else what the complete list does not show by itself;
 * with nothing to say it goes (the main window's message area cleared
 * first).  While the count changes the label keeps its size: a change of
 * size would lay out the main window and, in the toolkit's drop-site
 * bookkeeping, walk every button made so far.
 */
static void showListMessage(FontList *list)
{
    char progress[64];
    std::string noted;
    const char *text = nullptr;
    if (list->overridden) {
        text = list->overrideText.c_str();
    } else if (!list->complete) {
        snprintf(progress, sizeof progress, "Listing fonts: %s",
                 countText(list->made, list->count()).c_str());
        text = progress;
    } else if (list->finalMessage || !list->note.empty()) {
        noted = list->finalMessage ? list->finalText : "";
        if (!list->note.empty())
            noted += (noted.empty() ? "" : "\n") + list->note;
        text = noted.c_str();
    }
    if (!text) {
        if (list->message) {
            Arg args[1];
            XtSetArg(args[0], XmNmessageWindow, nullptr);
            XtSetValues(list->mainWindow, args, 1);
            XtDestroyWidget(list->message);
            list->message = nullptr;
        }
        return;
    }
    if (list->message && list->progressShown && list->complete) {
        XtVaSetValues(list->message, XmNrecomputeSize, list->messageRecomputesSize, nullptr);
        list->progressShown = false;
    }
    list->message = showMessage(list->mainWindow, list->message, text);
    if (!list->complete && !list->progressShown) {
        XtVaGetValues(list->message, XmNrecomputeSize, &list->messageRecomputesSize, nullptr);
        XtVaSetValues(list->message, XmNrecomputeSize, False, nullptr);
        list->progressShown = true;
    }
}

void overrideListMessage(Widget rowColumn, const char *text)
{
    FontList *list = fontListOf(rowColumn);
    if (!list)
        return;
    list->overridden = text != nullptr;
    list->overrideText = text ? text : "";
    showListMessage(list);
}

/* ---------------------------------------------------------------------------
 * The buttons.
 */

/* The size of a button with its borders. */
static int outerWidth(Widget button)
{
    return XtWidth(button) + 2 * XtBorderWidth(button);
}

static int outerHeight(Widget button)
{
    return XtHeight(button) + 2 * XtBorderWidth(button);
}

/*
 * A label in UTF-8 beyond ASCII (a client-side face's family in its own
 * script): the buttons' core font would draw it byte by byte, so its text
 * gets a tag of its own and the button a render table whose rendition of
 * that tag is an Xft face that has the label's characters (fontconfig's
 * best match for them at the pixel size of the list's font), which libXm
 * draws UTF-8 text with.  Null for any other label, and where no face
 * opens.
 */
const char utf8LabelTag[] = "utf8_label";

static bool beyondAscii(const char *text)
{
    for (; *text; text++)
        if (static_cast<unsigned char>(*text) >= 0x80)
            return true;
    return false;
}

/* The pixel size of the list's font: its first button's core font, else 13 (fixed's). */
static int listFontPixels(FontList *list)
{
    Widget first = list->buttons.empty() ? nullptr : list->buttons[0];
    XFontStruct *font = first ? list->widths.font : nullptr;
    return font ? font->ascent + font->descent : 13;
}

/*
 * Makes button `index`, unmanaged, at `position` among the row-column's
 * children, and at the next place of `grid` when the list has one.
 */
static Widget createFontButton(FontList *list, int index, int position, Grid *grid)
{
    Arg args[8];
    Cardinal n = 0;
    char *name = const_cast<char *>(list->names[index]);
    XmRenderTable utf8Table = list->entries[index].listing->utf8Labels() && beyondAscii(name)
                                  ? utf8TextTable(list->rowColumn, utf8LabelTag, name,
                                                  listFontPixels(list))
                                  : nullptr;
    XmString label = utf8Table ? XmStringGenerate(name, const_cast<char *>(utf8LabelTag),
                                                  XmCHARSET_TEXT, nullptr)
                               : XmStringCreateLtoR(name, defaultCharset);
    XtSetArg(args[n], XmNlabelString, label); n++;
    XtSetArg(args[n], XmNpositionIndex, position); n++;
    if (grid && grid->active) {
        GridPlace place = gridPlace(grid);
        XtSetArg(args[n], XmNx, place.x); n++;
        XtSetArg(args[n], XmNy, place.y); n++;
        if (list->aligned) {
            XtSetArg(args[n], XmNalignment, list->alignment); n++;
        }
    } else if (index > 0 && !list->layoutOfItsOwn) {
        /*
         * The row-column places it once it is managed; until then it would
         * draw over the first button, at 0,0.
         */
        XtSetArg(args[n], XmNy, layoutLimit); n++;
    }
    if (utf8Table) {
        XtSetArg(args[n], XmNrenderTable, utf8Table); n++;
    } else if (XmRenderTable renderTable =
                   renderTableForButton(&list->renderTables, list->buttons[0], index)) {
        XtSetArg(args[n], XmNrenderTable, renderTable); n++;
    }
    if (!buttonTraversable(index)) {
        XtSetArg(args[n], XmNtraversalOn, False); n++;
    }
    bool mapLater = list->mapLater && !appData.useGadget;
    if (mapLater) {
        XtSetArg(args[n], XmNmappedWhenManaged, False); n++;
    }
    Widget button = appData.useGadget
                        ? XmCreatePushButtonGadget(list->rowColumn, name, args, n)
                        : XmCreatePushButton(list->rowColumn, name, args, n);
    XtAddCallback(button, XmNarmCallback, list->arm, nullptr);
    XmStringFree(label);
    if (utf8Table)
        XmRenderTableFree(utf8Table);
    if (grid && grid->active)
        gridAdvance(grid, outerWidth(button), outerHeight(button));
    list->buttons[index] = button;
    list->made++;
    if (mapLater)
        list->unmapped.push_back(button);
    return button;
}

/*
 * Lowers a widget button's window below its siblings.  A restack sends the
 * window a ConfigureNotify, which the buttons select (StructureNotifyMask,
 * for their Map and Unmap translations) and no button uses; one per button
 * was as much of the server's work as mapping them, and the program read
 * and dispatched each.  So the window selects everything else for the
 * moment of the restack: two small requests, no event.
 */
static void lowerWithoutNotice(Widget button)
{
    Display *display = XtDisplay(button);
    Window window = XtWindow(button);
    EventMask mask = XtBuildEventMask(button);
    if (mask & StructureNotifyMask)
        XSelectInput(display, window, mask & ~StructureNotifyMask);
    XLowerWindow(display, window);
    if (mask & StructureNotifyMask)
        XSelectInput(display, window, mask);
}

/*
 * Manages what was just made, in one call, after a filter (if there is one)
 * has seen it: it may have moved some and kept others out.
 */
static void manageMade(FontList *list, const std::vector<int> &indices)
{
    if (indices.empty())
        return;
    bool placedByFilter = false;
    /* In runs of consecutive indices; `indices` ascend. */
    for (size_t from = 0; list->madeProc && from < indices.size();) {
        size_t to = from + 1;
        while (to < indices.size() && indices[to] == indices[to - 1] + 1)
            to++;
        if (list->madeProc(list->rowColumn, indices[from], indices[to - 1] + 1, list->madeProcData))
            placedByFilter = true;
        from = to;
    }
    std::vector<Widget> made;
    made.reserve(indices.size());
    for (int i : indices)
        if (!list->hidden[i])
            made.push_back(list->buttons[i]);
    /* Widget windows made later: the row-column grows with their batch (mapWindowsMadeLater). */
    bool growLater = list->mapLater && !appData.useGadget;
    if (list->grid.active) {
        int right = placedByFilter ? 0 : list->reserveRight;
        int bottom = placedByFilter ? 0 : list->reserveBottom;
        for (Widget b : made) {
            right = std::max(right, XtX(b) + outerWidth(b));
            bottom = std::max(bottom, XtY(b) + outerHeight(b));
        }
        list->extentRight = std::max(list->extentRight, right);
        list->extentBottom = std::max(list->extentBottom, bottom);
        manageButtonsInPlace(list->rowColumn, made.data(), static_cast<Cardinal>(made.size()),
                             right, bottom, !growLater);
    } else
        XtManageChildren(made.data(), static_cast<Cardinal>(made.size()));
    for (int i : indices)
        afterButtonMade(list->buttons[i]);
    if (made.empty())
        return;
    /*
     * Each widget button's window goes below those made before it, so that,
     * as when the toolkit realizes a whole list at once, the first is on top:
     * libXm's visibility test of a widget (XmGetVisibility, on every press)
     * asks the server about each sibling window above it.
     */
    if (XtIsWidget(made[0]) && XtIsRealized(list->rowColumn))
        for (Widget button : made)
            lowerWithoutNotice(button);
}

std::vector<GridPlace> fontButtonPlaces(Grid plan, const Widget *buttons, int count)
{
    std::vector<GridPlace> places;
    if (!plan.active)
        return places;
    places.reserve(count);
    for (int i = 0; i < count; i++) {
        places.push_back(gridPlace(&plan));
        gridAdvance(&plan, outerWidth(buttons[i]), outerHeight(buttons[i]));
    }
    return places;
}

/*
 * Decides, once the first button exists and knows its size, whether the
 * list fits the row-column's own layout; otherwise switches it to
 * XmPACK_NONE and puts the first button at the grid's first place.
 */
static void planButtonGrid(FontList *list)
{
    Widget first = list->buttons[0];
    unsigned char packing = XmPACK_TIGHT, orientation = XmVERTICAL;
    Dimension marginWidth = 0, marginHeight = 0, spacing = 0;
    XtVaGetValues(list->rowColumn, XmNpacking, &packing, XmNorientation, &orientation,
                  XmNmarginWidth, &marginWidth, XmNmarginHeight, &marginHeight,
                  XmNspacing, &spacing, nullptr);
    RowColumnLayout layout = packing == XmPACK_NONE ? placedLayout
                             : packing != XmPACK_TIGHT || orientation != XmVERTICAL
                                 ? chosenLayout
                                 : defaultLayout;
    list->grid = planGrid(list->count(), outerHeight(first) + spacing, marginWidth, marginHeight,
                          spacing, layout);
    list->plan = list->grid;
    list->layoutOfItsOwn = layout != defaultLayout && !list->grid.active;
    if (!list->grid.active)
        return;
    XtVaSetValues(list->rowColumn, XmNpacking, XmPACK_NONE, nullptr);
    list->aligned = alignAtCreation(list->rowColumn, &list->alignment);
    int rows = std::min(list->count(), list->grid.rowsPerColumn);
    list->reserveBottom = std::min(list->grid.y + (rows - 1) * (outerHeight(first) + spacing) +
                                       outerHeight(first),
                                   static_cast<int>(layoutLimit));
    GridPlace place = gridPlace(&list->grid);
    XtVaSetValues(first, XmNx, static_cast<Position>(place.x), XmNy,
                  static_cast<Position>(place.y), nullptr);
    gridAdvance(&list->grid, outerWidth(first), outerHeight(first));
}

/* ---------------------------------------------------------------------------
 * The first screen.
 */

static NameWidths nameWidths(FontList *list)
{
    NameWidths widths;
    Widget first = list->buttons[0];
    XtVaGetValues(first, XmNrenderTable, &widths.table, nullptr);
    int measured = widths.text(list->names[0]);
    if (widths.table) {
        XmRendition rendition =
            XmRenderTableGetRendition(widths.table, const_cast<char *>(XmFONTLIST_DEFAULT_TAG));
        if (rendition) {
            widths.font = renditionCoreFont(rendition);
            XmRenditionFree(rendition);
            /* Only where it measures the first name as the toolkit does. */
            if (widths.font && widths.text(list->names[0]) != measured)
                widths.font = nullptr;
        }
    }
    widths.extra = outerWidth(first) - measured;
    return widths;
}

/* Where the column that button `index` starts ends, as reckoned from its names. */
static int reckonedRight(FontList *list, int index, int x)
{
    int perColumn = list->grid.rowsPerColumn;
    int to = std::min(index + perColumn, list->count());
    int width = 0;
    for (int i = index; i < to; i++)
        width = std::max(width, list->widths.button(list->names[i]));
    return std::min(x, static_cast<int>(layoutLimit)) + width;
}

/*
 * Makes the buttons the clip window shows at first, and a row and a column
 * more: in one column, the rows it shows and the widest button, which sets
 * every button's width; in the grid, the top rows of each column that
 * starts in the view, and the first button of the column after.
 */
static std::vector<int> makeFirstScreen(FontList *list, int viewWidth, int viewHeight)
{
    std::vector<int> made;
    Widget first = list->buttons[0];
    int count = list->count();
    int pitch = outerHeight(first);
    Dimension spacing = 0;
    XtVaGetValues(list->rowColumn, XmNspacing, &spacing, nullptr);
    pitch += spacing;
    int rows = pitch > 0 ? viewHeight / pitch + 2 : 1;
    const NameWidths &widths = list->widths;

    if (!list->grid.active) {
        int top = std::min(rows, count);
        for (int i = 1; i < top; i++)
            made.push_back(i), createFontButton(list, i, i, nullptr);
        int widest = 0, widestWidth = 0;
        for (int i = 0; i < count; i++) {
            int w = widths.button(list->names[i]);
            if (w > widestWidth)
                widest = i, widestWidth = w;
        }
        if (widest >= top) {
            made.push_back(widest), createFontButton(list, widest, top, nullptr);
            list->madeAhead.push_back(widest);
        }
        list->next = top;
        return made;
    }

    int perColumn = list->grid.rowsPerColumn;
    rows = std::min(rows, perColumn);
    list->reserveRight = reckonedRight(list, 0, list->grid.x);
    int position = 1;
    for (int i = 1; i < std::min(rows, count); i++)
        made.push_back(i), createFontButton(list, i, position++, &list->grid);
    list->next = std::min(rows, count);

    /* Where each column starts, column by column, until one starts past the view. */
    int x = list->grid.x;
    for (int column = 1; column * perColumn < count; column++) {
        int from = (column - 1) * perColumn, to = std::min(from + perColumn, count);
        int width = 0;
        for (int i = from; i < to; i++)
            width = std::max(width, widths.button(list->names[i]));
        x += width + list->grid.spacing;
        if (x > layoutLimit)
            break;
        bool inView = x < viewWidth;
        int start = column * perColumn;
        int end = std::min(start + (inView ? rows : 1), count);
        Grid cursor = gridColumnAt(list->grid, x);
        for (int i = start; i < end; i++) {
            made.push_back(i), createFontButton(list, i, position++, &cursor);
            list->madeAhead.push_back(i);
        }
        list->ahead.resize(column + 1);
        list->ahead[column] = cursor;
        if (!inView)
            break;
    }
    return made;
}

/* ---------------------------------------------------------------------------
 * The fill.
 */

/* Whether a press or a key waits, which ends a chunk early: what the user does comes first. */
static Bool isInput(Display *, XEvent *event, XPointer found)
{
    if (event->type == ButtonPress || event->type == KeyPress)
        *reinterpret_cast<bool *>(found) = true;
    return False;
}

static bool inputWaits(Display *display)
{
    if (XEventsQueued(display, QueuedAfterReading) == 0)
        return false;
    bool found = false;
    XEvent unused;
    XCheckIfEvent(display, &unused, isInput, reinterpret_cast<XPointer>(&found));
    return found;
}

/*
 * The fill has come to the top of column `column`, which the first screen
 * started: it continues below the rows made then, and where the reckoning
 * put the column elsewhere than the buttons to its left now do, those rows
 * move there.
 */
static void continueColumnMadeAhead(FontList *list, int column)
{
    Grid here = list->grid;
    gridNextColumn(&here);
    Grid &ahead = list->ahead[column];
    if (ahead.x != here.x) {
        auto clamp = [](int v) { return static_cast<Position>(std::min(v, static_cast<int>(layoutLimit))); };
        int from = column * ahead.rowsPerColumn;
        /* Those a filter has placed elsewhere stay where it put them. */
        for (int i = from; i < from + ahead.row; i++)
            if (XtX(list->buttons[i]) == clamp(ahead.x))
                XtMoveWidget(list->buttons[i], clamp(here.x), XtY(list->buttons[i]));
        ahead.x = here.x;
    }
    list->grid = ahead;
    list->next += ahead.row;
    ahead.row = 0;
}

/*
 * Widget buttons are windows, and the X server's cost of mapping one grows
 * with the number of its mapped siblings (8 ms each beside 60,000 on top,
 * most of it validating every sibling's clip), while windows mapped under
 * an unmapped parent cost next to nothing.  So the buttons that the fill
 * makes while the list is shown are made with their windows unmapped, and
 * in batches, and at the end, the row-column is unmapped, their windows
 * mapped and the row-column mapped again: one validation of the list for
 * the batch, about 0.6 microseconds a button (37 ms at 65,535).  The
 * request stream holds both, so that the server has drawn nothing in
 * between.  Batches come every mapBatchMilliseconds, and no oftener than
 * mapBatchCostShare times their cost.  The row-column grows to hold the
 * buttons of a batch in the same moment: a resize costs the server a pass
 * over its mapped child windows (19 ms beside 60,000, 3 ms unmapped).  A
 * press that the server handles while the row-column is unmapped reaches
 * the clip window: it is handed to the button under it (dispatchLostPress).
 */
enum { mapBatchMilliseconds = 250, mapBatchCostShare = 15 };

static XtEventDispatchProc pressDispatcherBefore, releaseDispatcherBefore;

/* The widget button of the list under a point of its clip window, if any. */
static Widget buttonAt(FontList *list, int x, int y)
{
    x -= XtX(list->rowColumn);
    y -= XtY(list->rowColumn);
    for (Widget b : list->buttons)
        if (b && XtIsManaged(b) && XtIsRealized(b) && x >= XtX(b) && y >= XtY(b) &&
            x < XtX(b) + XtWidth(b) && y < XtY(b) + XtHeight(b))
            return b;
    return nullptr;
}

static Boolean dispatchLostPress(XEvent *event)
{
    bool press = event->type == ButtonPress;
    Widget w = XtWindowToWidget(event->xany.display, event->xbutton.window);
    FontList *list = w && XtParent(w) ? fontListOf(w) : nullptr;
    if (list && w == XtParent(list->rowColumn)) {
        Widget b = press ? buttonAt(list, event->xbutton.x, event->xbutton.y) : list->pressLost;
        list->pressLost = press ? b : nullptr;
        if (b) {
            XEvent moved = *event;
            moved.xbutton.window = XtWindow(b);
            moved.xbutton.subwindow = None;
            moved.xbutton.x -= XtX(list->rowColumn) + XtX(b);
            moved.xbutton.y -= XtY(list->rowColumn) + XtY(b);
            return XtDispatchEvent(&moved);
        }
    }
    return (press ? pressDispatcherBefore : releaseDispatcherBefore)(event);
}

static void mapWindowsMadeLater(FontList *list, bool last)
{
    bool restack = last && !list->madeAhead.empty() && !appData.useGadget &&
                   XtIsRealized(list->rowColumn);
    if (list->unmapped.empty() && !restack)
        return;
    auto time = std::chrono::steady_clock::now();
    auto interval = std::chrono::microseconds(
        std::max(mapBatchMilliseconds * 1000, list->made * 6 / 10 * mapBatchCostShare));
    if (!last && !list->stepped && time - list->lastMapped < interval)
        return;
    list->lastMapped = time;
    XtUnmapWidget(list->rowColumn);
    /* A row-column of mapped widget windows costs the server a pass over them to resize. */
    if (list->grid.active)
        growButtonsInPlace(list->rowColumn, list->extentRight, list->extentBottom);
    for (Widget button : list->unmapped)
        XtSetMappedWhenManaged(button, True);
    list->unmapped.clear();
    /* The first screen's buttons made out of turn go back to their place, below the one before. */
    if (restack) {
        Display *display = XtDisplay(list->rowColumn);
        for (int i : list->madeAhead) {
            int before = i - 1;
            while (before >= 0 && !XtIsRealized(list->buttons[before]))
                before--;
            if (before < 0 || !XtIsRealized(list->buttons[i]))
                continue;
            XWindowChanges below;
            below.sibling = XtWindow(list->buttons[before]);
            below.stack_mode = Below;
            XConfigureWindow(display, XtWindow(list->buttons[i]), CWSibling | CWStackMode, &below);
        }
    }
    XtMapWidget(list->rowColumn);
}

/*
 * Makes the next buttons: for chunkMilliseconds, or until input waits;
 * stepped, buttonsPerStep of them, or until input waits where that ends a
 * step.
 */
static void makeChunk(FontList *list)
{
    using Clock = std::chrono::steady_clock;
    auto end = Clock::now() + std::chrono::milliseconds(chunkMilliseconds);
    Display *display = XtDisplay(list->rowColumn);
    std::vector<int> made;
    int count = list->count();
    size_t budget = static_cast<size_t>(buttonsPerStep);
    while (list->next < count) {
        if (list->stepped && buttonsPerStep > 0 && made.size() >= budget)
            break;
        bool checkInput = list->stepped ? inputEndsStep : true;
        if (!made.empty() && made.size() % inputCheckInterval == 0 &&
            ((!list->stepped && Clock::now() >= end) || (checkInput && inputWaits(display))))
            break;
        int i = list->next;
        if (list->grid.active && i % list->grid.rowsPerColumn == 0) {
            int column = i / list->grid.rowsPerColumn;
            Grid here = list->grid;
            gridNextColumn(&here);
            list->reserveRight = reckonedRight(list, i, here.x);
            if (column < static_cast<int>(list->ahead.size()) && list->ahead[column].row > 0) {
                continueColumnMadeAhead(list, column);
                continue;
            }
        }
        if (!list->buttons[i]) {
            createFontButton(list, i, i, &list->grid);
            made.push_back(i);
        }
        list->next++;
    }
    manageMade(list, made);
    mapWindowsMadeLater(list, list->next == count);
}

/* The list is complete: the message line says what it says of a complete list, or goes. */
static void finishFill(FontList *list)
{
    if (list->grid.active)
        fitButtonsInPlace(list->rowColumn);
    freeRenderTableSplit(&list->renderTables);
    list->names.clear();
    list->names.shrink_to_fit();
    list->complete = true;
    showListMessage(list);
}

/*
 * Once mapped, the first screen is drawn before any more buttons are made:
 * the toolkit calls the work procedure whenever no event is queued, also
 * between the exposures of the window's parts, so the fill waits for the
 * row-column's first exposure (or a while).
 */
enum { exposureWaitMilliseconds = 50 };

static void noteExposed(Widget w, XtPointer data, XEvent *, Boolean *)
{
    static_cast<FontList *>(data)->exposed = true;
    XtRemoveEventHandler(w, ExposureMask, False, noteExposed, data);
}

/*
 * The first call, once the shell is realized (or the program runs without
 * it): the first button, which decides the layout, the first screen, and
 * the message line's count when buttons remain, all before the shell is
 * mapped; a layout of the resource file's own gets every button at once.
 */
static void startFill(FontList *list)
{
    Widget shell = list->mainWindow;
    while (!XtIsShell(shell))
        shell = XtParent(shell);

    /* Managed first, as the row-column's own layout takes it; then the layout is decided. */
    createFontButton(list, 0, 0, nullptr);
    XtManageChild(list->buttons[0]);
    planButtonGrid(list);
    list->next = 1;
    list->widths = nameWidths(list);

    std::vector<int> made = {0};
    Widget clip = XtParent(list->rowColumn);
    if (list->layoutOfItsOwn) {
        for (int i = 1; i < list->count(); i++)
            made.push_back(i), createFontButton(list, i, i, nullptr);
        list->next = list->count();
    } else if (XtIsRealized(clip)) {
        std::vector<int> screen = makeFirstScreen(list, XtWidth(clip), XtHeight(clip));
        made.insert(made.end(), screen.begin(), screen.end());
    }
    manageMade(list, made);
    /* A list its first screen holds whole is complete at once, and never counts its buttons. */
    if (list->next < list->count())
        showListMessage(list);
    XtSetMappedWhenManaged(shell, True);
    if (XtIsRealized(shell)) {
        if (!list->stepped)
            XtAddEventHandler(list->rowColumn, ExposureMask, False, noteExposed, list);
        list->exposed = list->stepped;
        list->mappedAt = std::chrono::steady_clock::now();
        XtMapWidget(shell);
    } else {
        list->exposed = true;
    }
    list->mapLater = XtIsRealized(shell);
    list->lastMapped = std::chrono::steady_clock::now();
}

/*
 * The last step, once the events of the last chunk are done: the keyboard
 * traversal that the first focus or press would otherwise prepare.
 */
static Boolean prepareTraversal(XtPointer data)
{
    auto *list = static_cast<FontList *>(data);
    list->preparing = 0;
    prepareButtonTraversal(list->rowColumn);
    return True;
}

/* The first screen, or the next chunk; true once the list is complete. */
static bool makeNext(FontList *list)
{
    if (!list->started) {
        list->started = true;
        startFill(list);
    } else {
        makeChunk(list);
        if (list->next < list->count())
            showListMessage(list);
    }
    if (list->next < list->count())
        return false;
    list->filling = false;
    finishFill(list);
    return true;
}

static Boolean fillStep(XtPointer data)
{
    auto *list = static_cast<FontList *>(data);
    if (list->started && !list->exposed) {
        if (std::chrono::steady_clock::now() - list->mappedAt <
            std::chrono::milliseconds(exposureWaitMilliseconds))
            return False;
        XtRemoveEventHandler(list->rowColumn, ExposureMask, False, noteExposed, list);
        list->exposed = true;
    }
    if (!makeNext(list))
        return False;
    list->work = 0;
    list->preparing = XtAppAddWorkProc(XtWidgetToApplicationContext(list->rowColumn),
                                       prepareTraversal, list);
    return True;
}

static void destroyFontList(Widget rowColumn, XtPointer data, XtPointer)
{
    auto *list = static_cast<FontList *>(data);
    if (list->work)
        XtRemoveWorkProc(list->work);
    if (list->preparing)
        XtRemoveWorkProc(list->preparing);
    freeRenderTableSplit(&list->renderTables);
    XDeleteContext(XtDisplay(rowColumn), reinterpret_cast<XID>(rowColumn), fontListContext);
    XDeleteContext(XtDisplay(rowColumn), reinterpret_cast<XID>(XtParent(rowColumn)),
                   fontListContext);
    delete list;
}

/* A negative maxFont wraps in the request's 16-bit count, so that is the count compared. */
int startFontList(Widget mainWindow, Widget rowColumn, std::shared_ptr<const FontListing> listing,
                  int asked, XtCallbackProc arm)
{
    auto *list = new FontList;
    list->mainWindow = mainWindow;
    list->rowColumn = rowColumn;
    list->arm = arm;
    int count = static_cast<int>(listing->size());
    for (int i = 0; i < count; i++)
        if (passesLengthTest(listing->label(i))) {
            list->names.push_back(listing->label(i));
            list->entries.push_back({listing.get(), static_cast<size_t>(i)});
        }
    list->listings.push_back(std::move(listing));
    list->total = static_cast<int>(list->names.size());
    int kept = list->count();
    list->finalMessage = listMessage(list->finalText, sizeof list->finalText, count,
                                     static_cast<unsigned short>(asked), kept, appData.maxLen);
    /* Before the shell is realized, so that its first size is the complete list's. */
    if (list->finalMessage)
        list->message = showMessage(mainWindow, nullptr, list->finalText);
    /* With client fonts to come the list is kept, empty, for them. */
    if (kept == 0 && !appData.clientFonts) {
        delete list;
        return 0;
    }
    list->buttons.assign(kept, nullptr);
    list->hidden.assign(kept, 0);
    if (!fontListContext)
        fontListContext = XUniqueContext();
    XSaveContext(XtDisplay(rowColumn), reinterpret_cast<XID>(rowColumn), fontListContext,
                 reinterpret_cast<XPointer>(list));
    XSaveContext(XtDisplay(rowColumn), reinterpret_cast<XID>(XtParent(rowColumn)),
                 fontListContext, reinterpret_cast<XPointer>(list));
    if (!appData.useGadget) {
        XtEventDispatchProc before =
            XtSetEventDispatcher(XtDisplay(rowColumn), ButtonPress, dispatchLostPress);
        if (before != dispatchLostPress)
            pressDispatcherBefore = before;
        before = XtSetEventDispatcher(XtDisplay(rowColumn), ButtonRelease, dispatchLostPress);
        if (before != dispatchLostPress)
            releaseDispatcherBefore = before;
    }
    XtAddCallback(rowColumn, XmNdestroyCallback, destroyFontList, list);

    list->stepped = buttonsPerStep > 0;
    if (kept == 0) {
        list->filling = false;
        list->complete = true;
        return 0;
    }
    Widget shell = mainWindow;
    while (!XtIsShell(shell))
        shell = XtParent(shell);
    XtSetMappedWhenManaged(shell, False);
    if (!list->stepped)
        list->work = XtAppAddWorkProc(XtWidgetToApplicationContext(rowColumn), fillStep, list);
    return kept;
}

void expectMoreFonts(Widget rowColumn, const char *text)
{
    FontList *list = fontListOf(rowColumn);
    if (!list)
        return;
    list->awaiting = text != nullptr;
    list->note = text ? text : "";
    if (list->complete)
        showListMessage(list);
}

void setListNote(Widget rowColumn, const char *text)
{
    FontList *list = fontListOf(rowColumn);
    if (!list)
        return;
    bool awaited = list->awaiting;
    list->awaiting = false;
    list->note = text ? text : "";
    if (list->complete)
        showListMessage(list);
    if (awaited)
        settled(list);
}

/*
 * A list that used the row-column's own layout and outgrows one column
 * with the buttons appended: the row-column is switched to the grid, and
 * the buttons made so far are placed in it, those shown one after the
 * other (as the finder shows a narrowed list), and the fill goes on after
 * every one of them.
 */
static void switchToGrid(FontList *list)
{
    Widget first = list->buttons[0];
    Dimension marginWidth = 0, marginHeight = 0, spacing = 0;
    XtVaGetValues(list->rowColumn, XmNmarginWidth, &marginWidth, XmNmarginHeight,
                  &marginHeight, XmNspacing, &spacing, nullptr);
    Grid plan = planGrid(list->count(), outerHeight(first) + spacing, marginWidth, marginHeight,
                         spacing, defaultLayout);
    if (!plan.active)
        return;
    list->plan = plan;
    list->grid = plan;
    XtVaSetValues(list->rowColumn, XmNpacking, XmPACK_NONE, nullptr);
    list->aligned = alignAtCreation(list->rowColumn, &list->alignment);
    Grid shown = plan;
    std::vector<Widget> made;
    for (int i = 0; i < list->next; i++) {
        Widget b = list->buttons[i];
        if (b && XtIsManaged(b)) {
            GridPlace place = gridPlace(&shown);
            XtMoveWidget(b, static_cast<Position>(place.x), static_cast<Position>(place.y));
            gridAdvance(&shown, outerWidth(b), outerHeight(b));
        }
        gridPlace(&list->grid);
        gridAdvance(&list->grid, b ? outerWidth(b) : 0, b ? outerHeight(b) : 0);
        if (b && XtIsManaged(b))
            made.push_back(b);
    }
    int right = 0, bottom = 0;
    for (Widget b : made) {
        right = std::max(right, XtX(b) + outerWidth(b));
        bottom = std::max(bottom, XtY(b) + outerHeight(b));
    }
    list->extentRight = right;
    list->extentBottom = bottom;
    list->reserveBottom = std::min(
        plan.y + (plan.rowsPerColumn - 1) * (outerHeight(first) + spacing) + outerHeight(first),
        static_cast<int>(layoutLimit));
    growButtonsInPlace(list->rowColumn, right, bottom);
}

void appendFontListing(Widget rowColumn, std::shared_ptr<const FontListing> listing)
{
    FontList *list = fontListOf(rowColumn);
    if (!list || !listing)
        return;
    bool awaited = list->awaiting;
    list->awaiting = false;
    list->note.clear();
    /* The fill freed the labels' record at its end: it is made again from the entries. */
    if (list->names.size() != list->entries.size()) {
        list->names.clear();
        for (const FontListEntry &entry : list->entries)
            list->names.push_back(entry.listing->label(entry.index));
    }
    int before = list->count();
    size_t count = listing->size();
    for (size_t i = 0; i < count; i++)
        if (passesLengthTest(listing->label(i))) {
            list->names.push_back(listing->label(i));
            list->entries.push_back({listing.get(), i});
        }
    list->listings.push_back(std::move(listing));
    list->total = static_cast<int>(list->names.size());
    if (list->total == before) {
        if (list->complete)
            showListMessage(list);
        if (awaited)
            settled(list);
        return;
    }
    list->buttons.resize(list->total, nullptr);
    list->hidden.resize(list->total, 0);
    if (list->grownProc)
        list->grownProc(rowColumn, list->total, list->grownData);
    if (awaited)
        settled(list);
    bool wasComplete = list->complete;
    list->complete = false;
    list->filling = true;
    if (before > 0 && list->started && !list->grid.active && !list->layoutOfItsOwn)
        switchToGrid(list);
    if (list->layoutOfItsOwn) {
        std::vector<int> made;
        for (int i = before; i < list->count(); i++)
            made.push_back(i), createFontButton(list, i, i, nullptr);
        list->next = list->count();
        manageMade(list, made);
    }
    if (list->grid.active && list->started)
        list->widths = nameWidths(list);
    showListMessage(list);
    if (wasComplete && !list->stepped && !list->work) {
        if (list->preparing) {
            XtRemoveWorkProc(list->preparing);
            list->preparing = 0;
        }
        list->work = XtAppAddWorkProc(XtWidgetToApplicationContext(rowColumn), fillStep, list);
    }
}

bool fontListStep(Widget rowColumn)
{
    FontList *list = fontListOf(rowColumn);
    if (!list || !list->stepped || !list->filling)
        return false;
    if (makeNext(list))
        prepareButtonTraversal(list->rowColumn);
    return list->filling;
}
