/*
 * fontlist.h - the font buttons in the main window's work area.
 */
#ifndef KESTRIN_FONTLIST_H
#define KESTRIN_FONTLIST_H

#include <X11/Intrinsic.h>

/* How many names to ask one ListFonts request for, given maxFont. */
int listFontsCount(int maxFont);

/*
 * One button per name that passes the length test, in the server's order,
 * in the row-column `rowColumn`.
 */
void addFontButtons(Widget rowColumn, char **names, int count);

#endif
