/*
 * finder.h - finding a font in a long list: the filter bar above the list
 * (when the showFilter resource is True) with the has field after the
 * filter and the field lists (showFields) under them,
 * type-ahead among the font buttons and the mouse wheel over the list.
 */
#ifndef KESTRIN_FINDER_H
#define KESTRIN_FINDER_H

#include <X11/Intrinsic.h>

#include "fonts/hasquery.h"
#include "fonts/layout.h"

#include <cstddef>
#include <vector>

/*
 * Sets the ways of finding a font up for the list in `swindow`, whose work
 * area `rowColumn` holds the font buttons (fontlist.h: the list is started,
 * its buttons are made later and the finder sees each run of them); with
 * showFilter or showFields True it also makes the filter bar, the command
 * area of `mainWindow`, and returns it (else null).
 */
Widget createFinder(Widget mainWindow, Widget swindow, Widget rowColumn);

/*
 * The has field's question over the list of `w` (the list's row-column or
 * any widget under its scrolled window) and what is known of each font's
 * answer (hasquery.h), for whatever learns the glyphs of the fonts left in
 * doubt; null where the list has no has field.
 */
const HasNarrowing *hasNarrowing(Widget w);

/*
 * Called after each new question is applied (the narrowing not asking:
 * the question was taken back), its first pass done.  Work for an older
 * question is to be dropped.
 */
typedef void (*HasQuestionProc)(Widget rowColumn, const HasNarrowing &narrowing, XtPointer data);
void setHasQuestionProc(Widget w, HasQuestionProc proc, XtPointer data);

/*
 * The fonts in doubt by list index, in the order the list shows them:
 * those in view first, then the rest shown, then those the filter and the
 * field lists keep out (a change of them may show those).
 */
std::vector<size_t> hasFontsInDoubtInOrder(Widget w);

/*
 * Verdicts on fonts of the question `serial` (HasNarrowing::serial; those
 * of an older question are dropped): the list narrows, the field lists
 * count again and the counting line follows, once for the whole batch,
 * moving only the buttons whose place changes.
 */
struct HasAnswer {
    size_t font; /* its list index */
    HasVerdict verdict;
};
void takeHasVerdicts(Widget w, unsigned long serial, const std::vector<HasAnswer> &answers);

/*
 * What the counting line says of the question while it is asked, in place
 * of hasLineText's (a check's progress); null: hasLineText's again.
 */
void setHasLine(Widget w, const char *text);

#endif
