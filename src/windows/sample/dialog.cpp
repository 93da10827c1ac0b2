/*
 * dialog.cpp - the sample dialog of a font, from its button's arming to its
 * close.
 *
 * The button's label names the font; the button's entry in the font list
 * (fontlist.h, fontentry.h) opens it: for a server font one XLoadQueryFont,
 * whose X errors count as a failed load, and one XGetAtomNames for the
 * names of its properties.  A button of no list names a server font.  The
 * dialog is a Close dialog (messagedialog.h) titled with the label, whose
 * message is the sample in the font (message.cpp), or "Unable to load
 * font: NAME".  With showFontName the font's full name and Copy follow
 * (name.cpp), and for a font that opens at any size its pixel size
 * (size.cpp), each handed what it calls back: the size row this file's
 * reload, Copy the note of the name taken.  With showCharacters a
 * "Characters" button opens the font's glyph window (glyphwindow.cpp), which
 * shares the opened font with the dialog.  The dialog holds the font and
 * the name text until it is destroyed; a new size replaces the font once
 * the sample is drawn in the new one.
 */
#include "windows/sample/dialog.h"

#include "fonts/serverfont.h"
#include "toolkit/workarounds.h"
#include "windows/appdata.h"
#include "windows/finder.h"
#include "windows/fontlist.h"
#include "windows/glyphwindow.h"
#include "windows/messagedialog.h"
#include "windows/placement.h"
#include "windows/sample/clientsample.h"
#include "windows/sample/message.h"
#include "windows/sample/name.h"
#include "windows/sample/room.h"
#include "windows/sample/size.h"

#include <Xm/MessageB.h>

#include <cstdio>
#include <initializer_list>
#include <memory>
#include <vector>

static String literal(const char *text) { return const_cast<String>(text); }

enum { textBufferSize = 4096 };
static char sampleTextBuffer[textBufferSize];

/* What the sample dialog shows for a button whose label yields no text. */
static const char *const unnamedFont = "(unnamed font)";

static const char unloadableFormat[] = "Unable to load font: %s";

/* ---------------------------------------------------------------------------
 * The font a dialog holds.
 */

/*
 * What a sample dialog holds of its font: the font its sample is drawn in
 * (a new size replaces it), shared with the font's glyph window, and the
 * dialog's place among those whose font opened, for -print (0 for one
 * whose font did not).  Found from the message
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
 * The name -print writes.
 */

static std::string copiedName, lastOpenedName;
static unsigned long dialogsOpened;

static void noteCopiedName(const char *name)
{
    copiedName = name;
}

std::string sampleNameTaken()
{
    return copiedName.empty() ? lastOpenedName : copiedName;
}

/* ---------------------------------------------------------------------------
 * The sample, its size and its glyphs.
 */

/*
 * The sample of the dialog's message label in `font`, listed or opened as
 * `name`: its text and the render table it is drawn with.
 */
static void showSample(Widget dialog, const OpenFont &font, const char *name,
                       const std::vector<int32_t> &asked)
{
    /* A client-side face draws with Xft (clientsample.cpp). */
    if (font.clientFont()) {
        showClientSample(dialog, font, name, asked);
        return;
    }
    XFontStruct *core = font.coreFont();
    if (!core)
        return;
    Arg args[1];
    Widget messageLabel = XmMessageBoxGetChild(dialog, XmDIALOG_MESSAGE_LABEL);
    SampleMessage sample = sampleMessage(messageLabel, core, *font.coreProperties(), name,
                                         sampleTextBuffer, sizeof sampleTextBuffer,
                                         sampleLineRoom(dialog), asked);
    /* A sample in its view (room.cpp) goes there; fitSample moves it where it fits. */
    if (Widget inView = sampleInView(dialog)) {
        XtVaSetValues(inView, XmNrenderTable, sample.renderTable, XmNlabelString, sample.text,
                      nullptr);
    } else {
        XtSetArg(args[0], XmNfontList, sample.renderTable);
        XtSetValues(messageLabel, args, 1);
        XtSetArg(args[0], XmNmessageString, sample.text);
        XtSetValues(dialog, args, 1);
    }
    if (sample.renderTable)
        XmFontListFree(sample.renderTable);
    if (sample.text)
        XmStringFree(sample.text);
}

/*
 * The size row's reload: the sample of `box` in its font at `pixels` (a
 * font of its own sizes: at the nearest), its full name in the name field,
 * the font before freed; the size it came at.  0, and the dialog as it
 * was, when the font does not open at that size.
 */
static int reloadAtSize(Widget box, int pixels)
{
    DialogFont *held = dialogFontOf(box);
    if (!held || !held->font || !held->font->opened)
        return 0;
    std::unique_ptr<OpenFont> sized = held->font->opened->atPixelSize(pixels);
    if (!sized)
        return 0;
    const int opened = sized->pixelSize();
    const std::string fullName = sized->fullName();
    std::vector<int32_t> asked = held->font->asked;
    showSample(box, *sized, fullName.c_str(), asked);
    setFontName(box, fullName.c_str());
    /* A family of one file per size opens another file for another size. */
    setFontSource(box, *sized);
    /* The dialog grew or shrank from its top left corner: inside the screen again (room.cpp). */
    fitSample(box, sized->coreFont());
    keepInsideScreen(box);
    /*
     * The message label has dropped its render table of the font before:
     * nothing draws with it but a glyph window of it, which holds it.
     */
    releaseFont(held->font);
    held->font = shareFont(XtDisplay(box), std::move(sized), fullName.c_str());
    held->font->asked = std::move(asked);
    if (held->opened == dialogsOpened)
        lastOpenedName = fullName;
    return opened;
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

/* ---------------------------------------------------------------------------
 * The dialog.
 */

/* The font `name` as the entry of `button` opens it; a button of no list names a server font. */
static std::unique_ptr<OpenFont> openFontOf(Widget button, const char *name)
{
    Display *display = XtDisplay(XtParent(button));
    FontListEntry entry = fontEntryOfButton(button);
    if (entry.listing)
        return entry.listing->open(display, entry.index, name);
    return openServerFont(display, name);
}

Widget createFontDialog(Widget button)
{
    XmString label = nullptr;
    char *fontName = nullptr;
    Arg args[1];
    Cardinal n;

    n = 0;
    XtSetArg(args[n], XmNlabelString, &label); n++;
    XtGetValues(button, args, n);

    /* A UTF-8 label's text has a tag of its own (fontlist.h). */
    FontListEntry entry = fontEntryOfButton(button);
    bool utf8 = entry.listing && entry.listing->utf8Labels();
    if (label && utf8)
        fontName = static_cast<char *>(XmStringUnparse(label, const_cast<char *>(utf8LabelTag),
                                                       XmCHARSET_TEXT, XmCHARSET_TEXT, nullptr, 0,
                                                       XmOUTPUT_ALL));
    if (label && !(fontName && *fontName)) {
        XtFree(fontName);
        fontName = nullptr;
        XmStringGetLtoR(label, defaultCharset, &fontName);
    }
    /* An empty label is no name either: nothing to open, nothing to show. */
    bool named = fontName && *fontName;
    std::unique_ptr<OpenFont> font = named ? openFontOf(button, fontName) : nullptr;

    const char *shownName = named ? fontName : unnamedFont;
    if (!font)
        snprintf(sampleTextBuffer, sizeof sampleTextBuffer, unloadableFormat, shownName);

    const std::string fullName = font ? font->fullName() : named ? fontName : "";
    /* A list narrowed by the has field: the sample begins with the characters asked. */
    const HasNarrowing *narrowing = hasNarrowing(button);
    std::vector<int32_t> asked;
    if (narrowing && narrowing->asking())
        asked = narrowing->asked();
    const bool scalable = font && font->scalable();
    /* A face of fixed sizes steps through its own (size.cpp). */
    const std::vector<int> ownSizes = font ? font->ownPixelSizes() : std::vector<int>();
    const bool sized = scalable || !ownSizes.empty();
    const bool fromFile = font && !font->source().empty();
    /*
     * A sample too large for the screen goes into a view above the name
     * (room.cpp), which needs a work area to hold both: a dialog of a font
     * of one size that turns out to need one is made again with sample_area.
     */
    Widget dialog = nullptr;
    for (bool sampleArea : {false, true}) {
        dialog = createCloseDialog(XtParent(XtParent(button)), "fontbox", label,
                                   font ? nullptr : sampleTextBuffer);
        /* A UTF-8 label titles its dialog as UTF8_STRING: the toolkit would take its bytes as Latin-1. */
        if (named && utf8)
            XtVaSetValues(XtParent(dialog), XmNtitle, fontName, XmNtitleEncoding,
                          XInternAtom(XtDisplay(dialog), "UTF8_STRING", False), nullptr);
        /*
         * A font that opens at any size gets a size (size.cpp) under its full
         * name, and a face read from a file the file.
         */
        Widget area = appData.showFontName && (sized || fromFile) ? createNameArea(dialog)
                      : sampleArea ? createSampleArea(dialog)
                                   : nullptr;
        /* The sample's own text and renditions (message.cpp, clientsample.cpp). */
        if (font)
            showSample(dialog, *font, shownName, asked);
        if (appData.showFontName) {
            addFontName(dialog, fullName.c_str(), area, noteCopiedName,
                        font && font->clientFont());
            if (fromFile)
                addFontSource(area, *font);
            if (sized)
                addFontSize(area, dialog, font->pixelSize(), reloadAtSize, ownSizes,
                            font->askedPixelSize());
        }
        /* The glyph window draws core fonts and client-side faces. */
        if (appData.showCharacters && font && (font->coreFont() || font->clientFont()))
            addCharactersButton(dialog);
        if (fitSample(dialog, font ? font->coreFont() : nullptr) || sampleArea)
            break;
        XtDestroyWidget(XtParent(dialog));
    }
    SharedFont *shared = font ? shareFont(XtDisplay(dialog), std::move(font), shownName) : nullptr;
    if (shared)
        shared->asked = asked;
    /* A font that did not load is no name to hand on: the one before stays. */
    if (shared)
        lastOpenedName = fullName;
    keepApartFromOpenDialogs(dialog);
    freeWithDialog(dialog, shared, fontName, shared ? ++dialogsOpened : 0);

    if (label)
        XmStringFree(label);
    return dialog;
}
