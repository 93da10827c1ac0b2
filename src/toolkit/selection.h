/*
 * selection.h - what kestrin gives other clients to paste: a text that the
 * main shell offers as CLIPBOARD and PRIMARY (selection.cpp).  The sample
 * dialog's Copy offers the font's name, the glyph window's Copy a character.
 */
#ifndef KESTRIN_SELECTION_H
#define KESTRIN_SELECTION_H

#include <X11/Intrinsic.h>

#include <string>

/*
 * Makes the main shell above `w`, which lives as long as the program, the
 * owner of CLIPBOARD and PRIMARY with a copy of `utf8`, from `time`, until
 * another client takes each: it answers UTF8_STRING, STRING (the text in
 * ISO Latin-1, offered only when every character of it is in Latin-1),
 * TARGETS and TIMESTAMP.
 */
void offerSelection(Widget w, const std::string &utf8, Time time);

/* The text of ISO Latin-1 bytes `latin1` in UTF-8 (a font name, a text field's value). */
std::string utf8FromLatin1(const std::string &latin1);

/* The UTF-8 text `utf8` in ISO Latin-1; false when a character of it is beyond (or it is not UTF-8). */
bool latin1FromUtf8(const std::string &utf8, std::string *latin1);

/*
 * Asks the owner of `selection` (PRIMARY, CLIPBOARD) for its text as
 * UTF8_STRING, and as STRING where it has no UTF-8, for `w`; `pasted` gets
 * the text in UTF-8 once it comes (not at all when there is none).  A
 * text field without a locale would paste COMPOUND_TEXT or STRING, and
 * drop what is beyond Latin-1.
 */
typedef void (*PastedTextProc)(Widget w, const std::string &utf8, XtPointer data);
void pasteUtf8Text(Widget w, Atom selection, Time time, PastedTextProc pasted, XtPointer data);

/* The time of the event behind a callback (`event` may be null): its own, else the last one processed. */
Time callbackTime(Widget w, const XEvent *event);

#endif
