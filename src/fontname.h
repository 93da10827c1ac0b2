/*
 * fontname.h - the font's full name in its sample dialog, to take away:
 * a read-only text field "fontname" and a "Copy" button (showFontName
 * True), and the main shell's CLIPBOARD and PRIMARY selections.
 */
#ifndef KESTRIN_FONTNAME_H
#define KESTRIN_FONTNAME_H

#include <X11/Intrinsic.h>
#include <X11/Xlib.h>

/*
 * The names of the atoms that the font's properties `properties` hold, in
 * one XGetAtomNames request: names[i] receives the name of property i, or
 * null where the font has no such property (free each with XFree).
 */
void fontPropertyNames(Display *display, XFontStruct *font, const Atom *properties, int count,
                       char **names);

/*
 * Adds the full name of the dialog's font to the sample dialog `box`: the
 * font's FONT property when `font` has one, else `listedName`, the name it
 * was listed under.
 */
void addFontName(Widget box, XFontStruct *font, const char *listedName);

#endif
