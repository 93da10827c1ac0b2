/*
 * fontname.h - the font's full name in its sample dialog, to take away:
 * a read-only text field "fontname" and a "Copy" button (showFontName
 * True), and the main shell's CLIPBOARD and PRIMARY selections.
 */
#ifndef KESTRIN_FONTNAME_H
#define KESTRIN_FONTNAME_H

#include <X11/Intrinsic.h>

/*
 * Adds `name`, the full name of the dialog's font (its FONT property, or
 * the name it was listed under), to the sample dialog `box`.
 */
void addFontName(Widget box, const char *name);

#endif
