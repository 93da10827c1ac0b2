/*
 * application.cpp - the application: start-up (the display fallback, the
 * toolkit, the Int converter, the application resources), the main window
 * that createApplication builds with its menus and their callbacks, and the
 * two dialogs with the callbacks that open them, including the font load
 * for the sample and its error catch, its reload at a new size, and the
 * end of the program with the name -print writes.  The font buttons are
 * fontlist.cpp's, the sample's message sample.cpp's, the ways of finding a
 * button finder.cpp's, the sample dialog's font name fontname.cpp's, its
 * pixel size fontsize.cpp's and where it lands placement.cpp's.
 */
#include "windows/application.h"

#include "windows/finder.h"
#include "fonts/fontatoms.h"
#include "windows/fontlist.h"
#include "windows/fontname.h"
#include "windows/fontsize.h"
#include "windows/glyphwindow.h"
#include "windows/icon.h"
#include "windows/placement.h"
#include "windows/quitkey.h"
#include "windows/sample.h"
#include "toolkit/workarounds.h"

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
static char sampleTextBuffer[textBufferSize];
static char helpTextBuffer[textBufferSize];

/* What the sample dialog shows for a button whose label yields no text. */
static const char *const unnamedFont = "(unnamed font)";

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
 * program.  For this one load, X errors of the load's own requests are
 * counted instead and the load counts as failed; they are told apart by
 * their serial, from the request number the load starts at.  An error of an
 * earlier request that arrives meanwhile goes to the handler that was
 * installed before (Xlib's default one ends the program as it always did).
 * The load ends in a round trip (QueryFont), so every error of its requests
 * and of those before has arrived when it returns: no XSync is needed.
 */
static unsigned long fontLoadFirstRequest;
static int fontLoadErrors;
static XErrorHandler handlerBeforeFontLoad;

static int countFontLoadError(Display *display, XErrorEvent *error)
{
    if (error->serial >= fontLoadFirstRequest) {
        ++fontLoadErrors;
        return 0;
    }
    return handlerBeforeFontLoad(display, error);
}

static XFontStruct *loadFontCatchingErrors(Display *display, const char *name)
{
    fontLoadErrors = 0;
    fontLoadFirstRequest = NextRequest(display);
    handlerBeforeFontLoad = XSetErrorHandler(countFontLoadError);
    XFontStruct *font = XLoadQueryFont(display, name);
    XSetErrorHandler(handlerBeforeFontLoad);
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
 * runs after them and drops its font list without using the font.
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

static void releaseWhenClosed(Widget dialog)
{
    Widget shell = XtParent(dialog);
    Arg args[1];
    XtSetArg(args[0], XmNdeleteResponse, XmUNMAP);
    XtSetValues(shell, args, 1);
    XtAddCallback(shell, XtNpopdownCallback, destroyPoppedDownDialog, nullptr);
    releaseWithBox(dialog);
}

/*
 * What a sample dialog holds of its font: the font its sample is drawn in
 * (a new size replaces it), shared with the font's glyph window, and the
 * dialog's place among those opened, for -print.  Found from the message
 * box through a context.
 */
struct DialogFont {
    SharedFont *font = nullptr;
    unsigned long opened = 0;
};

static XContext dialogFontContext;

static DialogFont *dialogFontOf(Widget box)
{
    XPointer data = nullptr;
    if (dialogFontContext &&
        XFindContext(XtDisplay(box), reinterpret_cast<XID>(box), dialogFontContext, &data) == 0)
        return reinterpret_cast<DialogFont *>(data);
    return nullptr;
}

static void freeFontCallback(Widget shell, XtPointer box, XtPointer)
{
    Widget dialog = static_cast<Widget>(box);
    DialogFont *held = dialogFontOf(dialog);
    if (!held)
        return;
    releaseFont(held->font);
    XDeleteContext(XtDisplay(shell), reinterpret_cast<XID>(dialog), dialogFontContext);
    delete held;
}

static void freeTextCallback(Widget, XtPointer text, XtPointer)
{
    XtFree(static_cast<char *>(text));
}

/*
 * The font and the name text live as long as the dialog that shows them;
 * `opened` counts the dialog among those opened.
 */
static void freeWithDialog(Widget dialog, SharedFont *font, char *fontName, unsigned long opened)
{
    Widget shell = XtParent(dialog);
    if (!dialogFontContext)
        dialogFontContext = XUniqueContext();
    auto *held = new DialogFont;
    held->font = font;
    held->opened = opened;
    XSaveContext(XtDisplay(dialog), reinterpret_cast<XID>(dialog), dialogFontContext,
                 reinterpret_cast<XPointer>(held));
    XtAddCallback(shell, XtNdestroyCallback, freeFontCallback, dialog);
    if (fontName)
        XtAddCallback(shell, XtNdestroyCallback, freeTextCallback, fontName);
}

/* ---------------------------------------------------------------------------
 * The name -print writes at exit: the one Copy took last, else the full
 * name of the font whose sample dialog was opened last, as its name field
 * shows it (after a new size, the new font's).
 */
static std::string copiedName, lastOpenedName;
static unsigned long dialogsOpened;

void noteCopiedName(const char *name)
{
    copiedName = name;
}

static void printNameTaken()
{
    const std::string &name = copiedName.empty() ? lastOpenedName : copiedName;
    if (appData.printOnExit && !name.empty()) {
        fputs(name.c_str(), stdout);
        fputc('\n', stdout);
        fflush(stdout);
    }
}

void endKestrin()
{
    printNameTaken();
    exit(0);
}

/*
 * The sample of the dialog's message label in `font`, listed or loaded as
 * `name`: its text and the render table it is drawn with.
 */
static void showSample(Widget dialog, XFontStruct *font, const FontAtomNames &atoms,
                       const char *name)
{
    Arg args[1];
    Widget messageLabel = XmMessageBoxGetChild(dialog, XmDIALOG_MESSAGE_LABEL);
    SampleMessage sample = sampleMessage(messageLabel, font, atoms, name, sampleTextBuffer,
                                         sizeof sampleTextBuffer);
    XtSetArg(args[0], XmNfontList, sample.renderTable);
    XtSetValues(messageLabel, args, 1);
    XtSetArg(args[0], XmNmessageString, sample.text);
    XtSetValues(dialog, args, 1);
    if (sample.renderTable)
        XmFontListFree(sample.renderTable);
    if (sample.text)
        XmStringFree(sample.text);
}

/*
 * What the two dialogs share: a message dialog `name` under `parent`, titled
 * `title`, whose message is `message` and whose one button is "Close"
 * (Cancel and Help hidden), released when it is closed.  The caller adds
 * what is its own (a null `message`: the caller sets it) and manages it.
 */
static Widget createCloseDialog(Widget parent, const char *name, XmString title, char *message)
{
    Arg args[3];
    Cardinal n;

    XmString text = message ? XmStringCreateLtoR(message, defaultCharset) : nullptr;
    XmString close = XmStringCreateLtoR(literal("Close"), defaultCharset);

    n = 0;
    XtSetArg(args[n], XmNdialogTitle, title); n++;
    XtSetArg(args[n], XmNokLabelString, close); n++;
    XtSetArg(args[n], XmNmessageString, text); n++;
    Widget dialog = XmCreateMessageDialog(parent, literal(name), args, n);
    hideCancelAndHelp(dialog);
    releaseWhenClosed(dialog);
    bindQuitKey(XtParent(dialog));

    if (text)
        XmStringFree(text);
    if (close)
        XmStringFree(close);
    return dialog;
}

/* Characters: the glyph window of the dialog's font (glyphwindow.cpp); the dialog stays up. */
static void charactersActivateCallback(Widget w, XtPointer box, XtPointer)
{
    if (DialogFont *held = dialogFontOf(static_cast<Widget>(box)))
        showGlyphWindow(w, held->font);
}

static void addCharactersButton(Widget dialog)
{
    Widget characters = createButtonThatLeavesBoxUp(dialog, "characters");
    XmString label = XmStringCreateLtoR(literal("Characters"), defaultCharset);
    XtVaSetValues(characters, XmNlabelString, label, nullptr);
    XmStringFree(label);
    XtManageChild(characters);
    XtAddCallback(characters, XmNactivateCallback, charactersActivateCallback, dialog);
}

Widget createFontDialog(Widget button)
{
    XmString label = nullptr;
    char *fontName = nullptr;
    XFontStruct *font = nullptr;
    Arg args[1];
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
    if (!font)
        snprintf(sampleTextBuffer, sizeof sampleTextBuffer, unloadableFormat, shownName);

    Widget dialog = createCloseDialog(XtParent(XtParent(button)), "fontbox", label,
                                      font ? nullptr : sampleTextBuffer);
    /* What the sample and the font name need of the font's properties, in one request. */
    FontAtomNames atoms = font ? fontAtomNames(XtDisplay(dialog), font) : FontAtomNames();

    /* The sample's own text and renditions (sample.cpp). */
    if (font)
        showSample(dialog, font, atoms, shownName);
    const char *fullName = atoms.font.empty() ? (named ? fontName : "") : atoms.font.c_str();
    if (appData.showFontName) {
        /* A name the server scales gets a size (fontsize.cpp) under its full name. */
        Widget area = font && isScalableName(fontName) ? createNameArea(dialog) : nullptr;
        addFontName(dialog, fullName, area);
        if (area)
            addFontSize(area, dialog, fontName, loadedPixelSize(XtDisplay(dialog), font, atoms.font));
    }
    SharedFont *shared = font ? shareFont(XtDisplay(dialog), font, atoms, shownName) : nullptr;
    if (appData.showCharacters && font)
        addCharactersButton(dialog);
    lastOpenedName = fullName;
    keepApartFromOpenDialogs(dialog);
    freeWithDialog(dialog, shared, fontName, ++dialogsOpened);

    if (label)
        XmStringFree(label);
    return dialog;
}

bool reloadFontSample(Widget box, const char *name, int pixels)
{
    DialogFont *held = dialogFontOf(box);
    if (!held)
        return false;
    XFontStruct *font = loadFontCatchingErrors(XtDisplay(box), name);
    if (!font)
        return false;
    FontAtomNames atoms = fontAtomNames(XtDisplay(box), font);
    if (loadedPixelSize(XtDisplay(box), font, atoms.font) != pixels) {
        XFreeFont(XtDisplay(box), font);
        return false;
    }
    const char *fullName = atoms.font.empty() ? name : atoms.font.c_str();
    showSample(box, font, atoms, fullName);
    /*
     * The message label has dropped its render table of the font before:
     * nothing draws with it but a glyph window of it, which holds it.
     */
    releaseFont(held->font);
    held->font = shareFont(XtDisplay(box), font, atoms, fullName);
    setFontName(box, fullName);
    if (held->opened == dialogsOpened)
        lastOpenedName = fullName;
    return true;
}

Widget createHelpDialog(Widget parent)
{
    snprintf(helpTextBuffer, sizeof helpTextBuffer, "%s", helpText);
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

    int count = 0;
    int asked = listFontsCount(appData.maxFont);
    char **names = XListFonts(XtDisplay(mainWindow), appData.fontPattern, asked, &count);
    if (!names) {
        fprintf(stderr, "No font on your server, exit\n");
        exit(0);
    }
    startFontList(mainWindow, rowColumn, names, count, asked);
    Widget filterBar = createFinder(mainWindow, swindow, rowColumn);
    traverseButtonsInChildOrder(rowColumn, filterBar);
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
    takeQuitKey(toplevel);
    keyboardMappingCacheOff();
    return toplevel;
}
