/*
 * fontlist.h - the font buttons in the main window's work area.
 */
#ifndef KESTRIN_FONTLIST_H
#define KESTRIN_FONTLIST_H

#include <X11/Intrinsic.h>

/* The largest name count one ListFonts request can carry (a CARD16). */
enum { maxListFontsCount = 65535 };

/* How many names to ask one ListFonts request for, given maxFont. */
int listFontsCount(int maxFont);

/*
 * One button per name that passes the length test, in the server's order,
 * in the row-column `rowColumn`; returns how many there are.
 */
int addFontButtons(Widget rowColumn, char **names, int count);

/*
 * The label "message", the main window's message area, made only when the
 * list needs a word: the server listed names (`listed` of the `asked` the
 * request carried) but `kept` none, or as many as were asked for, so that
 * the list may be cut.
 */
void createListMessage(Widget mainWindow, int listed, int asked, int kept);

#endif
