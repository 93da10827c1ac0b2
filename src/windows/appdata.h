/*
 * appdata.h - what the windows share of the application: the values of the
 * application resources, read once at start-up (application.cpp's resource
 * table), and the one charset that every compound string and font list is
 * made and read with.
 */
#ifndef KESTRIN_APPDATA_H
#define KESTRIN_APPDATA_H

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
    Boolean clientFonts;  /* the client-side faces fontconfig lists, after the server's names */
    String clientFontPattern; /* the fontconfig pattern they are listed for */
};

extern ApplicationData appData;

/* Every compound string and font list is made and read with this charset. */
extern char *const defaultCharset;

#endif
