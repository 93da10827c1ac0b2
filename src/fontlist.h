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
 * Starts the list of the row-column `rowColumn` (in the main window
 * `mainWindow`): one button per name of `names` (`count` of them, as
 * XListFonts returned them for a request of `asked` names; the list frees
 * them) that passes the length test, in the server's order.  The buttons
 * are made once the shell is realized, from a work procedure: the first
 * screenful before the shell is mapped, the rest in short chunks while the
 * program answers its user, the main window's message line counting them.
 * When the list is complete that line says what the list does not show by
 * itself, or goes.  Returns how many buttons the list will have.
 */
int startFontList(Widget mainWindow, Widget rowColumn, char **names, int count, int asked);

/* How many buttons the list of `rowColumn` has now, and will have when complete. */
int fontButtonsMade(Widget rowColumn);
int fontButtonsInList(Widget rowColumn);

/*
 * Whether the list of `rowColumn` is still being made: false once its last
 * button is made and the message line says what it says of a complete list.
 */
bool fontListFilling(Widget rowColumn);

/* Button `index` of the list in the server's order, or null while it is not made. */
Widget fontButtonAt(Widget rowColumn, int index);

/*
 * Called each time buttons [from, to) of the list have been made and
 * managed; once the list is complete, fontButtonsMade equals
 * fontButtonsInList.
 */
typedef void (*FontButtonsMadeProc)(Widget rowColumn, int from, int to, XtPointer clientData);
void addFontButtonsMadeProc(Widget rowColumn, FontButtonsMadeProc proc, XtPointer clientData);

#endif
