/*
 * application.cpp - the application: start-up (the display fallback, the
 * toolkit, the Int converter, the application resources), the main window
 * that createApplication builds with its menus, the help dialog, the
 * callbacks that open the dialogs, and the end of the program with the
 * name -print writes.  The font buttons are fontlist.cpp's, made for the
 * fonts a listing gives (the server's, fonts/serverfont.h), the ways of
 * finding a button finder.cpp's, and the sample dialog, from its font's
 * opening to its close, sample/dialog.cpp's.
 */
#include "windows/application.h"

#include "fonts/serverfont.h"
#include "toolkit/workarounds.h"
#include "windows/appdata.h"
#include "windows/clientlist.h"
#include "windows/finder.h"
#include "windows/fontcheck.h"
#include "windows/fontlist.h"
#include "windows/icon.h"
#include "windows/messagedialog.h"
#include "windows/quitkey.h"
#include "windows/sample/dialog.h"
#include "windows/sample/message.h"

#include <X11/Xlib.h>
#include <X11/StringDefs.h>
#include <Xm/CascadeB.h>
#include <Xm/Frame.h>
#include <Xm/MainW.h>
#include <Xm/MessageB.h>
#include <Xm/Protocols.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>
#include <Xm/ScrolledW.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

/* Xt and Motif take names as String (char *); the program's names are literals. */
static String literal(const char *text) { return const_cast<String>(text); }

/* ---------------------------------------------------------------------------
 * Shared state: application resources, text buffers, the one charset.
 */

ApplicationData appData;

/*
 * The four resources every kestrin has, the sample texts (null: the
 * built-in sample), then those of the additions for everyday use, off
 * unless a resource file (the application-defaults file as installed)
 * turns them on.
 */
static XtResource appResources[] = {
    {literal("fontPattern"), literal("FontPattern"), XtRString, sizeof(String),
     XtOffsetOf(ApplicationData, fontPattern), XtRString, literal("*")},
    {literal("maxFont"), literal("MaxFont"), XtRInt, sizeof(int),
     XtOffsetOf(ApplicationData, maxFont), XtRImmediate, (XtPointer)1000},
    {literal("maxLen"), literal("MaxLen"), XtRInt, sizeof(int),
     XtOffsetOf(ApplicationData, maxLen), XtRImmediate, (XtPointer)10},
    {literal("useGadget"), literal("UseGadget"), XtRBoolean, sizeof(Boolean),
     XtOffsetOf(ApplicationData, useGadget), XtRImmediate, (XtPointer)True},
    {literal("sampleText"), literal("SampleText"), XtRString, sizeof(String),
     XtOffsetOf(ApplicationData, sampleText), XtRImmediate, nullptr},
    {literal("sampleText16"), literal("SampleText16"), XtRString, sizeof(String),
     XtOffsetOf(ApplicationData, sampleText16), XtRImmediate, nullptr},
    {literal("sampleTextUCS"), literal("SampleTextUCS"), XtRString, sizeof(String),
     XtOffsetOf(ApplicationData, sampleTextUCS), XtRImmediate, nullptr},
    {literal("showFilter"), literal("ShowFilter"), XtRBoolean, sizeof(Boolean),
     XtOffsetOf(ApplicationData, showFilter), XtRImmediate, (XtPointer)False},
    {literal("showFields"), literal("ShowFields"), XtRBoolean, sizeof(Boolean),
     XtOffsetOf(ApplicationData, showFields), XtRImmediate, (XtPointer)False},
    {literal("showFontName"), literal("ShowFontName"), XtRBoolean, sizeof(Boolean),
     XtOffsetOf(ApplicationData, showFontName), XtRImmediate, (XtPointer)False},
    {literal("showCharacters"), literal("ShowCharacters"), XtRBoolean, sizeof(Boolean),
     XtOffsetOf(ApplicationData, showCharacters), XtRImmediate, (XtPointer)False},
    {literal("printOnExit"), literal("PrintOnExit"), XtRBoolean, sizeof(Boolean),
     XtOffsetOf(ApplicationData, printOnExit), XtRImmediate, (XtPointer)False},
    {literal("clientFonts"), literal("ClientFonts"), XtRBoolean, sizeof(Boolean),
     XtOffsetOf(ApplicationData, clientFonts), XtRImmediate, (XtPointer)False},
    {literal("clientFontPattern"), literal("ClientFontPattern"), XtRString, sizeof(String),
     XtOffsetOf(ApplicationData, clientFontPattern), XtRString, literal(":")},
};

/*
 * The program's own options, beside the toolkit's standard ones (which
 * XtOpenDisplay adds): Xt takes each and its unique prefixes.
 */
static XrmOptionDescRec options[] = {
    {literal("-print"), literal(".printOnExit"), XrmoptionNoArg, literal("True")},
};

char *const defaultCharset = literal(XmSTRING_DEFAULT_CHARSET);

enum { textBufferSize = 4096 };
static char helpTextBuffer[textBufferSize];

static const char helpText[] =
    "These are buttons for the fonts in your X11 server whose  \n"
    "name lengths are below the given maxLen application resource.\n"
    "The button label is the name of the font.  When you select \n"
    "a button, a small window will display a sample of the font.  \n"
    "\n"
    "Press the 'close' button to close a font window.  \n"
    "Select 'quit' from the 'exit' menu to exit this application.";

/*
 * What each addition that is on tells after that text, a blank line
 * before each, in this order; the size's with the name's.
 */
static const char helpFilter[] =
    "The field above the list filters it as you type: only the buttons\n"
    "whose names contain the text are shown, case not counting, or, when\n"
    "it holds * or ?, those whose whole name matches it as a pattern.\n"
    "Return arms the first button shown; Escape empties the field.";
static const char helpHas[] =
    "The field 'Has' beside the filter keeps the fonts that have a glyph\n"
    "for every character asked: a character typed or pasted, U+20B9,\n"
    "0x20B9 or 8377 (code points), or a Unicode name such as 'indian\n"
    "rupee sign', several apart by spaces.  Return, or a pause of half a\n"
    "second, applies it; Escape empties it.  A server font whose charset\n"
    "cannot hold a character is out at once; the others stay in doubt\n"
    "until their metrics, asked for in the background, tell whether they\n"
    "have it; the line under the list says how far that is.";
static const char helpFields[] =
    "The lists under the filter choose a font by the fields of its XLFD\n"
    "name: foundry, family, weight, slant, set width, pixels, spacing and\n"
    "charset.  Each value tells how many names the list would hold were\n"
    "it chosen.  Escape in the empty filter sets every field to 'any'.";
static const char helpFontName[] =
    "A sample dialog shows the font's full name under the sample.  'Copy'\n"
    "puts it on the clipboard and in the primary selection, where it stays\n"
    "after the dialog is closed; the dialog stays open.";
static const char helpSize[] =
    "For a font the server scales the dialog also holds its pixel size:\n"
    "Up and Down in the field or a click on an arrow step it by a pixel,\n"
    "and a size typed with Return sets it (6 to 256 pixels).  The sample,\n"
    "the name and 'Copy' then give the font at that size.";
static const char helpCharacters[] =
    "'Characters' in a sample dialog opens the font's glyph window: every\n"
    "code of the font in a grid, the selected code's character, name and\n"
    "metrics, 'Go to' for a code or a character, and 'Copy' for it.";
static const char helpClientFonts[] =
    "After the server's fonts come the client-side fonts that\n"
    "fontconfig lists (clientFontPattern), each named as\n"
    "'Family:style=Style'.  The program draws their samples itself,\n"
    "with Xft; they need the server's RENDER extension.  A face of\n"
    "bitmaps comes in sizes of its own: Up and Down step through them,\n"
    "and a size typed opens the nearest.";
static const char helpKinds[] =
    "With client-side fonts the lists under the filter begin with 'Kind',\n"
    "the server's fonts or the client's, and end with 'Language', the\n"
    "languages that fontconfig says a client font covers; a server font\n"
    "passes it only at 'any'.  The other lists take client fonts too,\n"
    "their values written as the server's names write them.";
static const char helpClientGlyphs[] =
    "The glyph window of a client-side font shows its Unicode code\n"
    "points: 256 of them for each page that holds one of its characters,\n"
    "a line for the pages left out between.  'Go to' also takes U+1F600,\n"
    "a pasted character, or a character's name (grinning face); the\n"
    "coverage names the languages fontconfig says the font covers.";
static const char helpPrint[] =
    "With -print the program writes, when it ends, the font name that\n"
    "'Copy' took last, or else the full name of the font whose sample\n"
    "dialog was opened last (a font that did not load counts for\n"
    "neither) to standard output, as in xterm -fn \"$(kestrin -print)\".";

/* The help text with every addition's fits the dialog's buffer. */
static_assert(sizeof helpText + sizeof helpFilter + sizeof helpFields + sizeof helpFontName +
                      sizeof helpSize + sizeof helpCharacters + sizeof helpClientFonts +
                      sizeof helpKinds + sizeof helpClientGlyphs + sizeof helpPrint + 9 * 2 <=
                  textBufferSize,
              "the help text outgrows its buffer");

/* ---------------------------------------------------------------------------
 * The dialogs and the end.
 */

/* Ends the program, with the name -print writes (sample/dialog.h). */
void endKestrin()
{
    std::string name = sampleNameTaken();
    if (appData.printOnExit && !name.empty()) {
        fputs(name.c_str(), stdout);
        fputc('\n', stdout);
        fflush(stdout);
    }
    exit(0);
}

Widget createHelpDialog(Widget parent)
{
    const struct {
        Boolean on;
        const char *text;
    } additions[] = {
        {appData.showFilter, helpFilter},         {appData.showFilter, helpHas},
        {appData.showFields, helpFields},
        {appData.showFontName, helpFontName},     {appData.showFontName, helpSize},
        {appData.showCharacters, helpCharacters}, {appData.clientFonts, helpClientFonts},
        {Boolean(appData.clientFonts && appData.showFields), helpKinds},
        {Boolean(appData.showCharacters && appData.clientFonts), helpClientGlyphs},
        {appData.printOnExit, helpPrint},
    };
    size_t used = snprintf(helpTextBuffer, sizeof helpTextBuffer, "%s", helpText);
    for (const auto &addition : additions)
        if (addition.on && used < sizeof helpTextBuffer)
            used += snprintf(helpTextBuffer + used, sizeof helpTextBuffer - used, "\n\n%s",
                             addition.text);
    XmString title = XmStringCreateLtoR(literal("kestrin help"), defaultCharset);
    Widget dialog = createCloseDialog(parent, "helpbox", title, helpTextBuffer);
    if (title)
        XmStringFree(title);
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
 * Main window.
 */

void quitActivateCallback(Widget, XtPointer, XtPointer)
{
    endKestrin();
}

/*
 * The window manager's close of the main window: libXm's own response
 * (XmDESTROY) ends the process without a word; this ends it as Quit does.
 */
static void deleteWindowCallback(Widget, XtPointer, XtPointer)
{
    endKestrin();
}

/* How far beyond a button the view scrolls when the focus moves to it. */
enum { scrollVisibleMargin = 4 };

/*
 * The scrolled window lets the keyboard focus move to a button outside the
 * view only through this callback, which scrolls that button into view.
 */
static void traverseObscuredCallback(Widget w, XtPointer, XtPointer callData)
{
    auto *cbs = static_cast<XmTraverseObscuredCallbackStruct *>(callData);
    XmScrollVisible(w, cbs->traversal_destination, scrollVisibleMargin, scrollVisibleMargin);
}

/* The server's names for fontPattern (at most `asked`), unless a test lists another kind. */
static std::unique_ptr<FontListing> listServerFontsOfPattern(Display *display, int asked)
{
    return listServerFonts(display, appData.fontPattern, asked);
}

static FontListingProc listFonts = listServerFontsOfPattern;

void setFontListingProc(FontListingProc proc)
{
    listFonts = proc ? proc : listServerFontsOfPattern;
}

static Widget createApplication(Widget toplevel)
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
    Widget swindow = createScrolledWindow(frame, "swindow", args, 1);
    XtManageChild(swindow);
    XtAddCallback(swindow, XmNtraverseObscuredCallback, traverseObscuredCallback, nullptr);

    Widget rowColumn = XmCreateRowColumn(swindow, literal("row_column"), nullptr, 0);
    XtManageChild(rowColumn);

    XmMainWindowSetAreas(mainWindow, menuBar, nullptr, nullptr, nullptr, frame);

    int asked = listFontsCount(appData.maxFont);
    std::unique_ptr<FontListing> listing = listFonts(XtDisplay(mainWindow), asked);
    if (!listing) {
        fprintf(stderr, "No font on your server, exit\n");
        exit(0);
    }
    startFontList(mainWindow, rowColumn, std::move(listing), asked, fontButtonArmCallback);
    Widget filterBar = createFinder(mainWindow, swindow, rowColumn);
    checkFontsInDoubt(rowColumn);
    traverseButtonsInChildOrder(rowColumn, filterBar);
    if (appData.clientFonts)
        listClientFontsOnceMapped(mainWindow, rowColumn);
    return mainWindow;
}

/* ---------------------------------------------------------------------------
 * Start-up.
 */

/*
 * Xlib opens $DISPLAY when the command line names no display: with DISPLAY
 * unset (or empty) it fails on an empty name.  The documented fallback is
 * ":0", so the program names it in just that case.  A display named on the
 * command line is still the one opened: Xt hands it to Xlib whatever
 * DISPLAY says.
 */
static void defaultDisplayToZero()
{
    const char *display = getenv("DISPLAY");
    if (!display || !*display)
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
    defaultDisplayToZero();
    keyboardMappingCacheOn();
    Widget toplevel = openApplication(app, "Quillane", options, XtNumber(options), argc, argv);
    XtAppSetTypeConverter(*app, XtRString, XtRInt, convertStringToInt, nullptr, 0,
                          XtCacheAll, nullptr);
    XtGetApplicationResources(toplevel, &appData, appResources, XtNumber(appResources),
                              nullptr, 0);
    checkSampleTexts(*app);
    setShellIcon(toplevel);
    /* WM_DELETE_WINDOW is interned at start-up (openApplication): no round trip. */
    XmAddWMProtocolCallback(toplevel, XInternAtom(XtDisplay(toplevel), "WM_DELETE_WINDOW", False),
                            deleteWindowCallback, nullptr);
    createApplication(toplevel);
    takeQuitKey(toplevel, endKestrin);
    keyboardMappingCacheOff();
    return toplevel;
}
