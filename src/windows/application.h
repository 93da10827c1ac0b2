/*
 * kestrin.h - the application's procedures and shared data (application.cpp),
 * for the other parts of the program and for the test programs, which build
 * the same widget tree in their own process.
 */
#ifndef KESTRIN_H
#define KESTRIN_H

#include <X11/Intrinsic.h>
#include <Xm/Xm.h>

/* The values of the application resources, filled once at start-up. */
struct ApplicationData {
    String fontPattern;   /* pattern handed to XListFonts */
    int maxFont;          /* most names to ask the server for */
    int maxLen;           /* longest name, in bytes, that gets a button */
    Boolean useGadget;    /* buttons are gadgets (True) or widgets */
    /* The sample line of 8-bit, 2-byte and iso10646-1 fonts; null: the built-in one. */
    String sampleText;    /* bytes of the font's own codes */
    String sampleText16;  /* byte pairs, byte1 then byte2 */
    String sampleTextUCS; /* UTF-8 */
    Boolean showFilter;   /* the filter bar above the list */
    Boolean showFields;   /* the field lists in the filter bar */
    Boolean showFontName; /* the font's full name and "Copy" in sample dialogs */
    Boolean showCharacters; /* "Characters" in sample dialogs: the font's glyph window */
    Boolean printOnExit;  /* -print: the font name taken last goes to standard output at exit */
};

extern ApplicationData appData;

/* Every compound string and font list is made and read with this charset. */
extern char *const defaultCharset;

/* Start-up up to the built tree: toolkit, resources, widgets. */
Widget startUp(XtAppContext *app, int *argc, char **argv);

Widget createFontDialog(Widget button);
Widget createHelpDialog(Widget parent);

/*
 * Shows in the sample dialog `box` the font `name`, which is to be `pixels`
 * pixels high, in place of the one it shows: the sample in the new font,
 * its full name in the name field, the font before freed.  False, and the
 * dialog as it was, when the server cannot open it or opens it at another
 * size (an alias that stands for one size).
 */
bool reloadFontSample(Widget box, const char *name, int pixels);

/* The name that a sample dialog's Copy put on the clipboard, for -print. */
void noteCopiedName(const char *name);

/* Ends the program: Quit, Ctrl+Q, the window manager's close of the main window. */
void endKestrin();

void quitActivateCallback(Widget w, XtPointer clientData, XtPointer callData);
void helpActivateCallback(Widget w, XtPointer clientData, XtPointer callData);
void fontButtonArmCallback(Widget w, XtPointer clientData, XtPointer callData);

#endif
