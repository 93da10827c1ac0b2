/*
 * kestrin - show which fonts an X server offers and what each looks like.
 *
 * At start the program asks the server for the names of the fonts that match
 * the fontPattern resource (at most maxFont of them), keeps the names that are
 * no longer than maxLen bytes, and puts one push button per name into the
 * scrolled work area of a Motif main window.  Arming a button (pressing it)
 * loads that font and pops up a message dialog, titled with the font's name,
 * whose message is a sample sentence drawn in the font.  Help, at the far end
 * of the menu bar, explains the program; Exit > Quit ends it.
 *
 * The source reads top-down in the shape of the widget tree it builds:
 *
 *   toplevel            ApplicationShell of class Quillane   (startUp, main)
 *     main_window       XmMainWindow                         (createApplication)
 *       menu_bar        menu bar
 *         menu_pane     pulldown menu, shown by the menu system
 *           Quit        push button                          (quitActivateCallback)
 *         Exit          cascade button onto menu_pane
 *         Help          cascade button at the help position  (helpActivateCallback)
 *       frame           XmFrame, the main window's work region
 *         swindow       XmScrolledWindow, automatic scrolling
 *           row_column  XmRowColumn work area
 *             <name>    one push button (or gadget) per font (fontButtonArmCallback)
 *
 *   fontbox             message dialog per arming            (createFontDialog)
 *   helpbox             message dialog per Help              (createHelpDialog)
 *
 * Everything is configured through X resources of the class Quillane; the
 * program has no options of its own.  The toolkit owns every widget: the
 * builders keep widgets in locals and no widget handle lives in a global.
 * Compound strings and font lists are freed as soon as the widget that uses
 * them has its own copy.  A dialog lives until it is closed ("Close" or the
 * window manager's close): then it is destroyed, and the font and name text
 * it was built with are freed with it.
 *
 * A server may list 65,535 names.  Where Motif cannot cope with that many
 * buttons (start-up cost, layout, keyboard traversal) the font list works
 * around it, each work-around in one block under "Library work-arounds for
 * long font lists"; a list that fits one column keeps the row-column's own
 * layout and whatever the resource database gives it.
 */
#include "kestrin.h"
#include "icon.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/StringDefs.h>
#include <Xm/CascadeB.h>
#include <Xm/Frame.h>
#include <Xm/MainW.h>
#include <Xm/MessageB.h>
#include <Xm/PushB.h>
#include <Xm/PushBG.h>
#include <Xm/RowColumn.h>
#include <Xm/ScrolledW.h>
#include <Xm/ToolTipT.h>
#include <Xm/TraitP.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

/* Xt and Motif take names as String (char *); the program's names are literals. */
static String literal(const char *text) { return const_cast<String>(text); }

/* ---------------------------------------------------------------------------
 * Shared state: application resources, text buffers, the one charset.
 */

ApplicationData appData;

XtResource appResources[4] = {
    {literal("fontPattern"), literal("FontPattern"), XtRString, sizeof(String),
     XtOffsetOf(ApplicationData, fontPattern), XtRString, literal("*")},
    {literal("maxFont"), literal("MaxFont"), XtRInt, sizeof(int),
     XtOffsetOf(ApplicationData, maxFont), XtRImmediate, (XtPointer)1000},
    {literal("maxLen"), literal("MaxLen"), XtRInt, sizeof(int),
     XtOffsetOf(ApplicationData, maxLen), XtRImmediate, (XtPointer)10},
    {literal("useGadget"), literal("UseGadget"), XtRBoolean, sizeof(Boolean),
     XtOffsetOf(ApplicationData, useGadget), XtRImmediate, (XtPointer)True},
};

/* Every compound string and font list is made and read with this charset. */
char *const defaultCharset = literal(XmSTRING_DEFAULT_CHARSET);

char sampleTextBuffer[textBufferSize];
char helpTextBuffer[textBufferSize];

const char *const unnamedFont = "(unnamed font)";

static const char sampleFormat[] =
    "This is font %s.\nThe quick brown fox jumps over the lazy dog.";
static const char unloadableFormat[] = "Unable to load font: %s";
static const char helpText[] =
    "These are buttons for the fonts in your X11 server whose  \n"
    "name lengths are below the given maxLen application resource.\n"
    "The button label is the name of the font.  When you select \n"
    "a button, a small window will display a sample of the font.  \n"
    "\n"
    "Press the 'close' button to close a font window.  \n"
    "Select 'quit' from the 'exit' menu to exit this application.";

/* ---------------------------------------------------------------------------
 * Font sample and help dialogs.
 */

/*
 * Work-around: XLoadQueryFont absorbs only BadName.  A font the server lists
 * but cannot open for another reason (a corrupt PCF file answers OpenFont
 * with BadAlloc) reaches Xlib's default error handler, which ends the whole
 * program.  For this one load, X errors are counted instead and the load
 * counts as failed.  Earlier requests are synced first so that their errors
 * still reach the default handler; the load itself ends in a round trip
 * (QueryFont), so its errors have all arrived when it returns.
 */
static int fontLoadErrors;

static int countFontLoadError(Display *, XErrorEvent *)
{
    ++fontLoadErrors;
    return 0;
}

static XFontStruct *loadFontCatchingErrors(Display *display, const char *name)
{
    XSync(display, False);
    fontLoadErrors = 0;
    XErrorHandler previous = XSetErrorHandler(countFontLoadError);
    XFontStruct *font = XLoadQueryFont(display, name);
    XSetErrorHandler(previous);
    if (font && fontLoadErrors) {
        XFreeFont(display, font);
        font = nullptr;
    }
    return font;
}

static void hideCancelAndHelp(Widget dialog)
{
    XtUnmanageChild(XmMessageBoxGetChild(dialog, XmDIALOG_CANCEL_BUTTON));
    XtUnmanageChild(XmMessageBoxGetChild(dialog, XmDIALOG_HELP_BUTTON));
}

/*
 * Releasing a closed dialog.  A dialog is closed in two ways: its "Close"
 * button (the message box unmanages itself, and the dialog shell pops down)
 * or the window manager's WM_DELETE_WINDOW on the shell, which with
 * XmNdeleteResponse XmUNMAP unmanages the box the same way (XmDESTROY would
 * destroy the shell on that path only, and "Close" would need a second one).
 * Both end in the shell's popdown callback, the one place that releases a
 * dialog.  It runs inside the shell's own handling of its child, so the
 * destroy is left to a zero timeout, which the main loop runs after the
 * current event.  What the dialog holds is freed in the shell's destroy
 * callbacks: the toolkit calls them once the whole dialog is being
 * destroyed, when nothing draws any more; the message label's destroy method
 * runs after them and drops its font list without using the font (a
 * memcheck run of 50 closed previews shows no invalid read, and the server
 * sees no request on the freed font id).
 */
static void destroyDialogShell(XtPointer shell, XtIntervalId *)
{
    XtDestroyWidget(static_cast<Widget>(shell));
}

static void destroyPoppedDownDialog(Widget shell, XtPointer, XtPointer)
{
    XtRemoveCallback(shell, XtNpopdownCallback, destroyPoppedDownDialog, nullptr);
    XtAppAddTimeOut(XtWidgetToApplicationContext(shell), 0, destroyDialogShell, shell);
}

/*
 * Work-around: Motif keeps one Xft drawing context per window that its label
 * gadgets draw text into, in a table of its own, and drops an entry only
 * when asked to.  The gadgets of a message box (its message, its "Close"
 * button) draw into the box's window, and nothing asks when the box is
 * destroyed, so every closed dialog left about 130 bytes of client memory
 * and one more entry to search on every draw (measured with bench/: 1.6 MB
 * after 10,000 dialogs, the largest growing record in a memcheck run).  The
 * box's destroy callback, which runs while its window id is still set, looks
 * the entry up (making one if there was none) and hands it back.  The two
 * entry points are internal to libXm, hence weak: without them nothing is
 * done.
 */
extern "C" void *_XmXftDrawCreate(Display *display, Window window) __attribute__((weak));
extern "C" void _XmXftDrawDestroy(Display *display, Window window, void *draw)
    __attribute__((weak));

static void dropXftDrawOfWindow(Widget box, XtPointer, XtPointer)
{
    if (!_XmXftDrawCreate || !_XmXftDrawDestroy || !XtIsRealized(box))
        return;
    Display *display = XtDisplay(box);
    Window window = XtWindow(box);
    if (void *draw = _XmXftDrawCreate(display, window))
        _XmXftDrawDestroy(display, window, draw);
}

static void releaseWhenClosed(Widget dialog)
{
    Widget shell = XtParent(dialog);
    Arg args[1];
    XtSetArg(args[0], XmNdeleteResponse, XmUNMAP);
    XtSetValues(shell, args, 1);
    XtAddCallback(shell, XtNpopdownCallback, destroyPoppedDownDialog, nullptr);
    XtAddCallback(dialog, XtNdestroyCallback, dropXftDrawOfWindow, nullptr);
}

static void freeFontCallback(Widget shell, XtPointer font, XtPointer)
{
    XFreeFont(XtDisplay(shell), static_cast<XFontStruct *>(font));
}

static void freeTextCallback(Widget, XtPointer text, XtPointer)
{
    XtFree(static_cast<char *>(text));
}

/* The font and the name text live as long as the dialog that shows them. */
static void freeWithDialog(Widget dialog, XFontStruct *font, char *fontName)
{
    Widget shell = XtParent(dialog);
    if (font)
        XtAddCallback(shell, XtNdestroyCallback, freeFontCallback, font);
    if (fontName)
        XtAddCallback(shell, XtNdestroyCallback, freeTextCallback, fontName);
}

Widget createFontDialog(Widget button)
{
    XmString label = nullptr;
    char *fontName = nullptr;
    XFontStruct *font = nullptr;
    XmFontList fontList = nullptr;
    Arg args[3];
    Cardinal n;

    n = 0;
    XtSetArg(args[n], XmNlabelString, &label); n++;
    XtGetValues(button, args, n);

    if (label)
        XmStringGetLtoR(label, defaultCharset, &fontName);
    /* An empty label is no name either: nothing to load, nothing to show. */
    bool named = fontName && *fontName;
    if (named)
        font = loadFontCatchingErrors(XtDisplay(XtParent(button)), fontName);

    const char *shownName = named ? fontName : unnamedFont;
    if (!font) {
        snprintf(sampleTextBuffer, sizeof sampleTextBuffer, unloadableFormat, shownName);
    } else {
        fontList = XmFontListCreate(font, defaultCharset);
        snprintf(sampleTextBuffer, sizeof sampleTextBuffer, sampleFormat, shownName);
    }

    XmString message = XmStringCreateLtoR(sampleTextBuffer, defaultCharset);
    XmString close = XmStringCreateLtoR(literal("Close"), defaultCharset);

    n = 0;
    XtSetArg(args[n], XmNdialogTitle, label); n++;
    XtSetArg(args[n], XmNokLabelString, close); n++;
    XtSetArg(args[n], XmNmessageString, message); n++;
    Widget dialog = XmCreateMessageDialog(XtParent(XtParent(button)),
                                          literal("fontbox"), args, n);

    if (fontList) {
        Widget messageLabel = XmMessageBoxGetChild(dialog, XmDIALOG_MESSAGE_LABEL);
        n = 0;
        XtSetArg(args[n], XmNfontList, fontList); n++;
        XtSetValues(messageLabel, args, n);
    }
    hideCancelAndHelp(dialog);
    releaseWhenClosed(dialog);
    freeWithDialog(dialog, font, fontName);

    if (fontList)
        XmFontListFree(fontList);
    if (label)
        XmStringFree(label);
    if (message)
        XmStringFree(message);
    if (close)
        XmStringFree(close);
    return dialog;
}

Widget createHelpDialog(Widget parent)
{
    Arg args[3];
    Cardinal n;

    snprintf(helpTextBuffer, sizeof helpTextBuffer, "%s", helpText);
    XmString message = XmStringCreateLtoR(helpTextBuffer, defaultCharset);
    XmString close = XmStringCreateLtoR(literal("Close"), defaultCharset);
    XmString title = XmStringCreateLtoR(literal("kestrin help"), defaultCharset);

    n = 0;
    XtSetArg(args[n], XmNdialogTitle, title); n++;
    XtSetArg(args[n], XmNokLabelString, close); n++;
    XtSetArg(args[n], XmNmessageString, message); n++;
    Widget dialog = XmCreateMessageDialog(parent, literal("helpbox"), args, n);
    hideCancelAndHelp(dialog);
    releaseWhenClosed(dialog);

    if (title)
        XmStringFree(title);
    if (message)
        XmStringFree(message);
    if (close)
        XmStringFree(close);
    return dialog;
}

void fontButtonArmCallback(Widget w, XtPointer, XtPointer)
{
    XtManageChild(createFontDialog(w));
}

void helpActivateCallback(Widget w, XtPointer, XtPointer)
{
    XtManageChild(createHelpDialog(w));
}

/* ---------------------------------------------------------------------------
 * Main window and font list.
 */

/*
 * Library work-arounds for long font lists.
 *
 * Motif 2.3.8 (libXm) was built for lists of dozens of buttons; a server can
 * list 65,535 names.  Each work-around below names the library behaviour it
 * avoids and how it was measured: bench/startup (exec to main window mapped
 * against a bare Xlib floor, instructions per button under callgrind), and
 * the large-count tests under memcheck and gdb.  They change nothing while
 * the list is short enough for the library's own layout, except that two
 * records no button here uses (its tool-tip record, and for a widget the
 * translations entry of its creation) are dropped at every count.
 */

/*
 * Tool-tip records.  Every label, gadget or widget, gets a tool-tip trait
 * record even without a tool tip, kept in the library's one trait table of
 * 257 buckets that never grows; creating and realising a button looks traits
 * up about 15 times (18 for a widget), each walking a chain that grows with
 * every button made before, so start-up grew with the square of the count.
 * A record without a tool-tip string is removed right after the button is
 * managed, and freed: XmeTraitSet keeps the pointer it is given, the library
 * allocates the record on the heap (memcheck reports no invalid free at
 * 2,000, 40,000 and 65,535 buttons) and makes a new one should a tool tip be
 * set later.  bench/startup, exec to main window mapped at 65,535 buttons:
 * gadgets 7.2 s before, 2.0 s after (widgets 10.4 s, 3.9 s), and the
 * instructions per button stay within 3% from 1,000 to 65,535 buttons.
 */
static void dropEmptyToolTip(Widget button)
{
    auto *record = static_cast<XmToolTipTrait>(XmeTraitGet(button, XmQTtoolTip));
    if (record && !record->tool_tip_string) {
        XmeTraitRemove(button, XmQTtoolTip);
        XtFree(reinterpret_cast<char *>(record));
    }
}

/*
 * Saved translations.  Creating a primitive widget (a push button widget;
 * gadgets are not affected) makes libXm save its class's translations in an
 * Xlib context entry keyed by the new widget's address and put them back
 * at the end of the creation, but the entry itself is never deleted.  Xlib
 * hashes context keys by their low bits, which heap addresses share, so the
 * entries crowd into few buckets and each new one walks a long chain (a
 * small Xlib program fills a table of 65,535 entries 16 times slower with
 * malloc'ed addresses as keys than with consecutive numbers).  With 65,535
 * widget buttons XSaveContext, called from _XmSaveCoreClassTranslations,
 * took a quarter of kestrin's samples under perf, cache misses that
 * callgrind's instruction counts hardly show.  Once a widget button exists
 * its entry is dead and is deleted: bench/startup, exec to main window
 * mapped at 65,535 widget buttons, 1,908 ms before and 1,093 ms after
 * (gadgets 830 ms in the same run).  The library's context is not
 * exported; it is found at the first widget button: contexts from
 * XUniqueContext count down from -1, and the entry's data is the widget
 * class's translations.  If no context matches, nothing is deleted.
 */
enum { uniqueContextsSearched = 1024 };

static void dropSavedTranslations(Widget button)
{
    static XContext saved = 0;
    static bool searched = false;
    Display *display = XtDisplay(button);
    if (!searched) {
        searched = true;
        XPointer translations = reinterpret_cast<XPointer>(XtClass(button)->core_class.tm_table);
        XPointer data = nullptr;
        for (int c = -1; c >= -uniqueContextsSearched && !saved; c--)
            if (XFindContext(display, reinterpret_cast<XID>(button), c, &data) == 0 &&
                data == translations)
                saved = c;
    }
    if (saved)
        XDeleteContext(display, reinterpret_cast<XID>(button), saved);
}

/*
 * Keyboard traversal.  With 65,507 or more traversable buttons the library's
 * traversal graph overflows (a 16-bit count of its nodes, the shell's other
 * traversable widgets included): the program dies, SIGSEGV in
 * _XmNewTravGraph, as soon as the pointer enters the work area; with 65,506
 * it lives (measured with the real binary and xdotool).  Buttons past the
 * first 65,000 are made with XmNtraversalOn False, which leaves room for the
 * rest of the shell; they are reachable by scrolling and the pointer, not by
 * the keyboard.  The large-count binary test moves the pointer and the
 * keyboard focus through the work area at 65,535 buttons.
 */
enum { traversableButtonLimit = 65000 };

/*
 * Layout.  Windows and positions are 16-bit: a row-column cannot be taller
 * or wider than 32,767 pixels.  Its default vertical layout wraps the buttons
 * into a new column once a column is that tall, but keeps the width of one
 * column, so buttons past the first column (1,170 of them with the default
 * font) can never be scrolled to; XmPACK_COLUMN and horizontal packing crash
 * past about 32,760 children (invalid reads in _XmRCAdaptToSize, memcheck).
 * So when the buttons do not fit one column, the row-column is switched to
 * XmPACK_NONE and each button is given its place at creation: columns as
 * tall as fit in 32,767 pixels, each as wide as its widest button, with the
 * row-column's own margins and spacing (a resource file still sets those).
 * A packing or orientation that a resource file chose is kept up to
 * libraryLayoutLimit buttons, and XmPACK_NONE from a resource file always:
 * past the limit the grid replaces the chosen layout.  Buttons whose column
 * would start past 32,767 pixels (only with very long names) stay where the
 * grid puts them, unreachable.
 */
enum { layoutLimit = 32767, libraryLayoutLimit = 32000 };

struct ButtonPlace {
    Position x, y;
};

struct GridLayout {
    bool active = false;
    int rowsPerColumn = 0;
    int row = 0;
    int x = 0, y = 0, columnWidth = 0;
    Dimension marginWidth = 0, marginHeight = 0, spacing = 0;
    bool aligned = false;  /* buttons get `alignment` at creation */
    unsigned char alignment = XmALIGNMENT_BEGINNING;
};

static int clampPosition(int v)
{
    return v > layoutLimit ? layoutLimit : v;
}

static ButtonPlace peekGridPlace(GridLayout *grid)
{
    if (grid->row == grid->rowsPerColumn) {
        grid->x += grid->columnWidth + grid->spacing;
        grid->y = grid->marginHeight;
        grid->columnWidth = 0;
        grid->row = 0;
    }
    return {static_cast<Position>(clampPosition(grid->x)),
            static_cast<Position>(clampPosition(grid->y))};
}

/* The place for the next button, then account for `button` put there. */
static ButtonPlace nextGridPlace(GridLayout *grid, Widget button)
{
    ButtonPlace place = peekGridPlace(grid);
    int border = 2 * XtBorderWidth(button);
    int width = XtWidth(button) + border;
    if (width > grid->columnWidth)
        grid->columnWidth = width;
    grid->y += XtHeight(button) + border + grid->spacing;
    grid->row++;
    return place;
}

/*
 * Alignment.  A row-column whose XmNisAligned is True (its default) gives
 * every child it takes its XmNentryAlignment through XtSetValues, a sixth of
 * what making a button costs.  In the grid the row-column is told not to,
 * and each button is made with that alignment instead: the same look, and
 * an XmNentryAlignment or XmNisAligned False from a resource file still
 * holds.  callgrind, 5,000 gadgets: 64,600 instructions per button before,
 * 54,800 after.  (Giving every button the first button's render table, the
 * other saving tried, did not pay: 55,600.)
 */
static void alignInGrid(Widget rowColumn, GridLayout *grid)
{
    Boolean isAligned = False;
    XtVaGetValues(rowColumn, XmNisAligned, &isAligned, XmNentryAlignment, &grid->alignment,
                  nullptr);
    if (isAligned) {
        XtVaSetValues(rowColumn, XmNisAligned, False, nullptr);
        grid->aligned = true;
    }
}

/*
 * Decides, once the first button exists and knows its size, whether `kept`
 * buttons fit the row-column's own layout, and otherwise sets up the grid.
 */
static GridLayout planLayout(Widget rowColumn, Widget first, int kept)
{
    GridLayout grid;
    unsigned char packing = XmPACK_TIGHT, orientation = XmVERTICAL;
    XtVaGetValues(rowColumn, XmNpacking, &packing, XmNorientation, &orientation,
                  XmNmarginWidth, &grid.marginWidth, XmNmarginHeight, &grid.marginHeight,
                  XmNspacing, &grid.spacing, nullptr);
    int pitch = XtHeight(first) + 2 * XtBorderWidth(first) + grid.spacing;
    int room = layoutLimit - 2 * grid.marginHeight + grid.spacing;
    grid.rowsPerColumn = pitch > 0 && room / pitch > 0 ? room / pitch : 1;

    bool chosenLayout = packing != XmPACK_TIGHT || orientation != XmVERTICAL;
    if (packing == XmPACK_NONE)
        return grid;
    if (chosenLayout ? kept <= libraryLayoutLimit : kept <= grid.rowsPerColumn)
        return grid;

    XtVaSetValues(rowColumn, XmNpacking, XmPACK_NONE, nullptr);
    grid.active = true;
    grid.x = grid.marginWidth;
    grid.y = grid.marginHeight;
    alignInGrid(rowColumn, &grid);
    return grid;
}

/*
 * Render tables.  A button given no render table of its own takes a copy of
 * the one its ancestors offer, and every such copy shares one table whose
 * count of sharers is too small for the largest lists: memcheck reports
 * uninitialised reads in XmRenderTableCopy at 40,000 buttons (from about
 * 32,760 on).  So each run of renderTableShare buttons after the first is
 * given a table of its own, made of the renditions of the first button's
 * table; memcheck is clean with that at 40,000 and 65,535 buttons.  Past the
 * first 30,000 buttons a render table or font list that a resource file
 * gives a single button by name is therefore not seen; one given to all
 * buttons is (the first button's table carries it).
 */
enum { renderTableShare = 30000 };

static XmRenderTable separateRenderTable(Widget first)
{
    XmRenderTable shared = nullptr;
    XtVaGetValues(first, XmNrenderTable, &shared, nullptr);
    if (!shared)
        return nullptr;
    XmStringTag *tags = nullptr;
    int count = XmRenderTableGetTags(shared, &tags);
    XmRendition *renditions = XmRenderTableGetRenditions(shared, tags, count);
    XmRenderTable table = renditions
                              ? XmRenderTableAddRenditions(nullptr, renditions, count, XmMERGE_NEW)
                              : nullptr;
    for (int i = 0; i < count; i++) {
        if (renditions)
            XmRenditionFree(renditions[i]);
        XtFree(tags[i]);
    }
    XtFree(reinterpret_cast<char *>(renditions));
    XtFree(reinterpret_cast<char *>(tags));
    return table;
}

/* How far beyond a button the view scrolls when the focus moves to it. */
enum { scrollVisibleMargin = 4 };

void quitActivateCallback(Widget, XtPointer, XtPointer)
{
    exit(0);
}

/*
 * ListFonts carries its count in 16 bits and Xlib truncates larger values
 * (65536 would ask for no names at all), so larger counts ask for the most
 * one request can bring.
 */
static int listFontsCount(int maxFont)
{
    return maxFont > maxListFontsCount ? maxListFontsCount : maxFont;
}

/* Unsigned on purpose: a negative maxLen lets every name through. */
static bool passesLengthTest(const char *name)
{
    return strlen(name) <= static_cast<size_t>(appData.maxLen);
}

/*
 * A font button, with what the work-arounds add to its creation arguments:
 * its place and alignment in the grid (null outside it), a render table of
 * its own, pointer-only traversal past the library's limit.
 */
static Widget createFontButton(Widget rowColumn, char *name, int index, const GridLayout *grid,
                               const ButtonPlace *place, XmRenderTable renderTable)
{
    Arg args[6];
    Cardinal n = 0;
    XmString label = XmStringCreateLtoR(name, defaultCharset);
    XtSetArg(args[n], XmNlabelString, label); n++;
    if (place) {
        XtSetArg(args[n], XmNx, place->x); n++;
        XtSetArg(args[n], XmNy, place->y); n++;
    }
    if (grid && grid->aligned) {
        XtSetArg(args[n], XmNalignment, grid->alignment); n++;
    }
    if (renderTable) {
        XtSetArg(args[n], XmNrenderTable, renderTable); n++;
    }
    if (index >= traversableButtonLimit) {
        XtSetArg(args[n], XmNtraversalOn, False); n++;
    }
    Widget button = appData.useGadget
                        ? XmCreatePushButtonGadget(rowColumn, name, args, n)
                        : XmCreatePushButton(rowColumn, name, args, n);
    XtManageChild(button);
    dropEmptyToolTip(button);
    if (!appData.useGadget)
        dropSavedTranslations(button);
    XtAddCallback(button, XmNarmCallback, fontButtonArmCallback, nullptr);
    XmStringFree(label);
    return button;
}

/*
 * One button per name that passes the length test, in the server's order.
 * While the buttons fit the row-column's own layout they are left to it; a
 * list too long for that is laid out as a grid of columns (see Layout in
 * the library work-arounds above).
 */
static void addFontButtons(Widget rowColumn, char **names, int count)
{
    int kept = 0;
    for (int i = 0; i < count; i++)
        if (passesLengthTest(names[i]))
            kept++;

    GridLayout grid;
    Widget first = nullptr;
    XmRenderTable renderTable = nullptr;
    int made = 0;
    for (int i = 0; i < count; i++) {
        char *name = names[i];
        if (!passesLengthTest(name))
            continue;
        if (made > 0 && made % renderTableShare == 0) {
            if (renderTable)
                XmRenderTableFree(renderTable);
            renderTable = separateRenderTable(first);
        }
        if (made == 0) {
            first = createFontButton(rowColumn, name, made, nullptr, nullptr, nullptr);
            grid = planLayout(rowColumn, first, kept);
            if (grid.active) {
                ButtonPlace place = nextGridPlace(&grid, first);
                XtVaSetValues(first, XmNx, place.x, XmNy, place.y, nullptr);
            }
        } else if (grid.active) {
            ButtonPlace place = peekGridPlace(&grid);
            Widget button = createFontButton(rowColumn, name, made, &grid, &place, renderTable);
            nextGridPlace(&grid, button);
        } else {
            createFontButton(rowColumn, name, made, nullptr, nullptr, renderTable);
        }
        made++;
    }
    if (renderTable)
        XmRenderTableFree(renderTable);
}

/*
 * The scrolled window lets the keyboard focus move to a button outside the
 * view only through this callback, which scrolls that button into view.
 */
static void traverseObscuredCallback(Widget w, XtPointer, XtPointer callData)
{
    auto *cbs = static_cast<XmTraverseObscuredCallbackStruct *>(callData);
    XmScrollVisible(w, cbs->traversal_destination, scrollVisibleMargin, scrollVisibleMargin);
}

Widget createApplication(Widget toplevel)
{
    Arg args[1];

    Widget mainWindow = XmCreateMainWindow(toplevel, literal("main_window"), nullptr, 0);
    XtManageChild(mainWindow);

    Widget menuBar = XmCreateMenuBar(mainWindow, literal("menu_bar"), nullptr, 0);
    XtManageChild(menuBar);

    Widget menuPane = XmCreatePulldownMenu(menuBar, literal("menu_pane"), nullptr, 0);

    Widget quit = XmCreatePushButton(menuPane, literal("Quit"), nullptr, 0);
    XtManageChild(quit);
    XtAddCallback(quit, XmNactivateCallback, quitActivateCallback, nullptr);

    XtSetArg(args[0], XmNsubMenuId, menuPane);
    Widget exitCascade = XmCreateCascadeButton(menuBar, literal("Exit"), args, 1);
    XtManageChild(exitCascade);

    Widget help = XmCreateCascadeButton(menuBar, literal("Help"), nullptr, 0);
    XtManageChild(help);
    XtAddCallback(help, XmNactivateCallback, helpActivateCallback, nullptr);

    XtSetArg(args[0], XmNmenuHelpWidget, help);
    XtSetValues(menuBar, args, 1);

    Widget frame = XmCreateFrame(mainWindow, literal("frame"), nullptr, 0);
    XtManageChild(frame);

    XtSetArg(args[0], XmNscrollingPolicy, XmAUTOMATIC);
    Widget swindow = XmCreateScrolledWindow(frame, literal("swindow"), args, 1);
    XtManageChild(swindow);
    XtAddCallback(swindow, XmNtraverseObscuredCallback, traverseObscuredCallback, nullptr);

    Widget rowColumn = XmCreateRowColumn(swindow, literal("row_column"), nullptr, 0);
    XtManageChild(rowColumn);

    XmMainWindowSetAreas(mainWindow, menuBar, nullptr, nullptr, nullptr, frame);

    int count = 0;
    char **names = XListFonts(XtDisplay(mainWindow), appData.fontPattern,
                              listFontsCount(appData.maxFont), &count);
    if (!names) {
        fprintf(stderr, "No font on your server, exit\n");
        exit(0);
    }
    addFontButtons(rowColumn, names, count);
    XFreeFontNames(names);
    return mainWindow;
}

/* ---------------------------------------------------------------------------
 * Start-up.
 */

/*
 * The toolkit's standard command-line options, as Xt parses them.  They are
 * needed only to tell whether the command line names a display: Xt accepts
 * unique abbreviations ("-d", "-disp"), and the value of another option
 * ("-title -display") is no display option.
 */
static XrmOptionDescRec toolkitOptions[] = {
    {literal("+rv"), literal("*reverseVideo"), XrmoptionNoArg, literal("off")},
    {literal("+synchronous"), literal("*synchronous"), XrmoptionNoArg, literal("off")},
    {literal("-background"), literal("*background"), XrmoptionSepArg, nullptr},
    {literal("-bd"), literal("*borderColor"), XrmoptionSepArg, nullptr},
    {literal("-bg"), literal("*background"), XrmoptionSepArg, nullptr},
    {literal("-bordercolor"), literal("*borderColor"), XrmoptionSepArg, nullptr},
    {literal("-borderwidth"), literal(".borderWidth"), XrmoptionSepArg, nullptr},
    {literal("-bw"), literal(".borderWidth"), XrmoptionSepArg, nullptr},
    {literal("-display"), literal(".display"), XrmoptionSepArg, nullptr},
    {literal("-fg"), literal("*foreground"), XrmoptionSepArg, nullptr},
    {literal("-fn"), literal("*font"), XrmoptionSepArg, nullptr},
    {literal("-font"), literal("*font"), XrmoptionSepArg, nullptr},
    {literal("-foreground"), literal("*foreground"), XrmoptionSepArg, nullptr},
    {literal("-geometry"), literal(".geometry"), XrmoptionSepArg, nullptr},
    {literal("-iconic"), literal(".iconic"), XrmoptionNoArg, literal("on")},
    {literal("-name"), literal(".name"), XrmoptionSepArg, nullptr},
    {literal("-reverse"), literal("*reverseVideo"), XrmoptionNoArg, literal("on")},
    {literal("-rv"), literal("*reverseVideo"), XrmoptionNoArg, literal("on")},
    {literal("-selectionTimeout"), literal(".selectionTimeout"), XrmoptionSepArg, nullptr},
    {literal("-synchronous"), literal("*synchronous"), XrmoptionNoArg, literal("on")},
    {literal("-title"), literal(".title"), XrmoptionSepArg, nullptr},
    {literal("-xnllanguage"), literal(".xnlLanguage"), XrmoptionSepArg, nullptr},
    {literal("-xrm"), nullptr, XrmoptionResArg, nullptr},
    {literal("-xtsessionID"), literal(".sessionID"), XrmoptionSepArg, nullptr},
};

static bool commandLineNamesDisplay(int argc, char **argv)
{
    char **copy = static_cast<char **>(calloc(argc + 1, sizeof *copy));
    if (!copy)
        return false;
    for (int i = 0; i < argc; i++)
        copy[i] = argv[i];
    int copyCount = argc;
    XrmDatabase db = nullptr;
    XrmInitialize();
    XrmParseCommand(&db, toolkitOptions, XtNumber(toolkitOptions), literal("kestrin"),
                    &copyCount, copy);
    char *type = nullptr;
    XrmValue value;
    bool named = db && XrmGetResource(db, "kestrin.display", "Kestrin.Display", &type, &value);
    if (db)
        XrmDestroyDatabase(db);
    free(copy);
    return named;
}

/*
 * Xlib opens $DISPLAY and nothing else: with DISPLAY unset (or empty) and no
 * display on the command line it fails on an empty name.  The documented
 * fallback is ":0", so the program names it in just that case.
 */
static void defaultDisplayToZero(int argc, char **argv)
{
    const char *display = getenv("DISPLAY");
    if ((!display || !*display) && !commandLineNamesDisplay(argc, argv))
        setenv("DISPLAY", ":0", 1);
}

/*
 * Work-around: Xt's String-to-Int converter takes an empty value and a lone
 * sign as 0 without a word, and lets long digit strings wrap around.  An
 * empty "*maxFont:" then asks the server for no names and the program would
 * claim that the server has no fonts.  This converter, registered for the
 * application before its resources are read, accepts what Xt accepts as
 * long as it fits an int, and otherwise gives the toolkit's own conversion
 * warning and fails, so that the resource keeps its default.
 */
static Boolean convertStringToInt(Display *display, XrmValue *, Cardinal *, XrmValue *from,
                                  XrmValue *to, XtPointer *)
{
    const char *text = static_cast<const char *>(from->addr);
    char *end = nullptr;
    errno = 0;
    long value = text ? strtol(text, &end, 10) : 0;
    bool converted = text && end != text && errno == 0 && value >= INT_MIN && value <= INT_MAX;
    if (converted) {
        while (*end == ' ' || *end == '\t')
            end++;
        converted = *end == '\0';
    }
    if (!converted) {
        XtDisplayStringConversionWarning(display, text ? literal(text) : literal(""), XtRInt);
        return False;
    }
    static int result;
    result = static_cast<int>(value);
    if (to->addr) {
        if (to->size < sizeof(int)) {
            to->size = sizeof(int);
            return False;
        }
        *reinterpret_cast<int *>(to->addr) = result;
    } else {
        to->addr = reinterpret_cast<XPointer>(&result);
    }
    to->size = sizeof(int);
    return True;
}

Widget startUp(XtAppContext *app, int *argc, char **argv)
{
    defaultDisplayToZero(*argc, argv);
    Widget toplevel = XtAppInitialize(app, literal("Quillane"), nullptr, 0, argc, argv,
                                      nullptr, nullptr, 0);
    XtAppSetTypeConverter(*app, XtRString, XtRInt, convertStringToInt, nullptr, 0,
                          XtCacheAll, nullptr);
    XtGetApplicationResources(toplevel, &appData, appResources, XtNumber(appResources),
                              nullptr, 0);
    setShellIcon(toplevel);
    createApplication(toplevel);
    return toplevel;
}

int main(int argc, char **argv)
{
    XtAppContext app;
    Widget toplevel = startUp(&app, &argc, argv);
    XtRealizeWidget(toplevel);
    XtAppMainLoop(app);
    return 0;
}
