/*
 * fontlist.h - the font buttons in the main window's work area.
 */
#ifndef KESTRIN_FONTLIST_H
#define KESTRIN_FONTLIST_H

#include <X11/Intrinsic.h>

#include "layout.h"

#include <vector>

/* The largest name count one ListFonts request can carry (a CARD16). */
enum { maxListFontsCount = 65535 };

/* How many names to ask one ListFonts request for, given maxFont. */
int listFontsCount(int maxFont);

/*
 * One button per name that passes the length test, in the server's order,
 * in the row-column `rowColumn`; returns how many there are.  *plan
 * receives the grid the buttons were placed in, from its first place
 * (inactive when the row-column lays them out itself).
 */
int addFontButtons(Widget rowColumn, char **names, int count, Grid *plan);

/*
 * The places of `count` buttons of the list, in this order, in the grid
 * `plan` from its first place, as if they were the only ones; none when
 * the plan is inactive (the row-column places them).
 */
std::vector<GridPlace> fontButtonPlaces(Grid plan, const Widget *buttons, int count);

/*
 * The label "message", the main window's message area, made only when the
 * list needs a word: the server listed names (`listed` of the `asked` the
 * request carried) but `kept` none, or as many as were asked for, so that
 * the list may be cut.
 */
void createListMessage(Widget mainWindow, int listed, int asked, int kept);

/*
 * Gives the main window's message line the text `text`, making the label
 * first when there is none, and shows it.
 */
void setListMessage(Widget mainWindow, const char *text);

#endif
