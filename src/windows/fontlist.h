/*
 * fontlist.h - the font buttons in the main window's work area.
 */
#ifndef KESTRIN_FONTLIST_H
#define KESTRIN_FONTLIST_H

#include <X11/Intrinsic.h>
#include <Xm/Xm.h>

#include "fonts/fontentry.h"
#include "fonts/layout.h"

#include <cstddef>
#include <memory>
#include <vector>

/* A font of a list: its listing and its index there; a null listing for none. */
struct FontListEntry {
    const FontListing *listing = nullptr;
    size_t index = 0;
};

/*
 * Starts the list of the row-column `rowColumn` (in the main window
 * `mainWindow`): one button per font of `listing` (which the list keeps;
 * its names came from a request of `asked`) whose label passes the length
 * test, in the listing's order, each armed by `arm`.  The buttons
 * are made once the shell is realized, from a work procedure (or in the
 * steps of fontListStep, see stepFontListFill): the first
 * screenful before the shell is mapped, the rest in short chunks while the
 * program answers its user, the main window's message line counting them.
 * When the list is complete that line says what the list does not show by
 * itself, or goes.  Returns how many buttons the list will have.
 */
int startFontList(Widget mainWindow, Widget rowColumn, std::shared_ptr<const FontListing> listing,
                  int asked, XtCallbackProc arm);


/*
 * Adds a button per font of `listing` whose label passes the length test
 * after those of the list of `rowColumn`, started or complete: they are
 * made as the list's own are, and the list is complete again once they
 * are.  The grid is planned again for the new count (a list that outgrows
 * one column is placed in it from then on).  It ends what expectMoreFonts
 * said.
 */
void appendFontListing(Widget rowColumn, std::shared_ptr<const FontListing> listing);

/*
 * The list of `rowColumn` waits for more fonts: once its own are made the
 * counting line says `text` (until appendFontListing or setListNote).
 */
void expectMoreFonts(Widget rowColumn, const char *text);

/*
 * Once the list is complete the counting line says `text` too, after what
 * the list says of itself; null says nothing more.  It ends what
 * expectMoreFonts said.
 */
void setListNote(Widget rowColumn, const char *text);

/* The tag of a UTF-8 label's text beyond ASCII (a client-side face's), drawn by an Xft rendition. */
extern const char utf8LabelTag[];

/* The entry of `button`, one of a list's buttons; none for another widget. */
FontListEntry fontEntryOfButton(Widget button);

/*
 * For tests and benchmarks that need the fill to go at their own pace, not
 * the clock's: called before a list starts, with `buttons` above 0, the list
 * is made only by calls of fontListStep, and the clock plays no part in it.
 * The first step makes the first screen and maps the shell; each later one
 * makes `buttons` more (fewer when `inputEnds` and a press or a key is
 * queued), their windows mapped before it returns; the last one also says
 * what the complete list says and prepares the keyboard traversal.  Between
 * steps nothing is made.  With 0 (the program's own way) the list fills from
 * a work procedure by the clock.
 */
void stepFontListFill(int buttons, bool inputEnds);
/* One step of a stepped list; true while the list is still being made after it. */
bool fontListStep(Widget rowColumn);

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
 * Every entry of the list by its button's index, made or not: the list's
 * own record, which grows when a listing is appended (empty for a
 * row-column without a list).
 */
const std::vector<FontListEntry> &fontListEntries(Widget rowColumn);

/*
 * Every button of the list by its index in the server's order, null while
 * it is not made: the list's own record, as long as the row-column lasts
 * (empty for a row-column without a list).
 */
const std::vector<Widget> &fontListButtons(Widget rowColumn);

/*
 * For a filter over the list: called with each run [from, to) of buttons
 * just made (in the server's order, though the first screen's runs come
 * out of turn), before they are managed.  It may move them and leave some
 * unmanaged with hideFontButton; it returns true when it has placed the
 * ones it shows itself, false when the list's own places stand.
 */
typedef bool (*FontButtonsMadeProc)(Widget rowColumn, int from, int to, XtPointer clientData);
void setFontButtonsMadeProc(Widget rowColumn, FontButtonsMadeProc proc, XtPointer clientData);
void hideFontButton(Widget rowColumn, int index);

/*
 * For a record kept per button: called when fonts are appended, with the
 * count the list will have (fontListButtons has grown to it).
 */
typedef void (*FontListGrownProc)(Widget rowColumn, int count, XtPointer clientData);
void setFontListGrownProc(Widget rowColumn, FontListGrownProc proc, XtPointer clientData);

/*
 * Whether the list waits for more fonts (expectMoreFonts), and who hears
 * when it no longer does (setListNote, or a listing appended: after the
 * grown procedure, before the appended buttons are made).
 */
bool fontListAwaiting(Widget rowColumn);
typedef void (*FontListSettledProc)(Widget rowColumn, XtPointer clientData);
void setFontListSettledProc(Widget rowColumn, FontListSettledProc proc, XtPointer clientData);

/*
 * The grid the list places its buttons in, from its first place: inactive
 * where the row-column lays them out itself (and until the first button is
 * made).
 */
Grid fontListPlan(Widget rowColumn);

/*
 * The places of `count` buttons of the list, in this order, in the grid
 * `plan` from its first place, as if they were the only ones; none when
 * the plan is inactive (the row-column places them).
 */
std::vector<GridPlace> fontButtonPlaces(Grid plan, const Widget *buttons, int count);

/*
 * The main window's message line says `text` in place of what the list
 * says (its count while it fills, then what the complete list does not
 * show by itself, or nothing); null: what the list says again.
 */
void overrideListMessage(Widget rowColumn, const char *text);

#endif
