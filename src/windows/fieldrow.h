/*
 * fieldrow.h - the field lists under the filter (when the showFields
 * resource is True): a row "fields" of drop-down lists, one per field of
 * the XLFD names (fontfields.h), and for a list of several kinds a list of
 * the kinds before them and one of the languages after them, each
 * offering "any" and the values found among the names listed, with how
 * many names are left were that value chosen.  The finder (finder.cpp) owns the row: it hands it each name as
 * its button is made, asks it whether a name passes the boxes, and has it
 * count the names the filter lets through.
 */
#ifndef KESTRIN_FIELDROW_H
#define KESTRIN_FIELDROW_H

#include <X11/Intrinsic.h>

#include "fonts/fontentry.h"
#include "fonts/fontfields.h"

#include <cstddef>
#include <vector>

struct FieldRow;

/* Called after the user chooses a value in one of the boxes. */
typedef void (*FieldsChangedProc)(XtPointer clientData);

/*
 * Makes the row in `parent` for a list of `count` names, with the kind and
 * language boxes where `kinds`; it is freed with freeFieldRow.
 */
FieldRow *createFieldRow(Widget parent, size_t count, bool kinds, FieldsChangedProc changed,
                         XtPointer data);
void freeFieldRow(FieldRow *row);
/* The list has grown to `count` names. */
void growFieldRow(FieldRow *row, size_t count);
Widget fieldRowWidget(const FieldRow *row);

/*
 * Font `index` of the list is entry `entry` of `listing` (when its button
 * is made): its fields, and its kind and languages where the row has
 * their boxes.
 */
void setFieldRowEntry(FieldRow *row, size_t index, const FontListing &listing, size_t entry);

/* Whether name `index` passes every box; whether any box is at a value. */
bool fieldRowPasses(const FieldRow *row, size_t index);
bool fieldRowNarrows(const FieldRow *row);

/*
 * Gives each box its items again, counted over the names that `filtered`
 * lets through (one flag per name), with the values chosen shown chosen.
 */
void showFieldCounts(FieldRow *row, const std::vector<char> &filtered);

/* Sets every box back to "any"; the caller shows the list and counts again. */
void resetFieldRow(FieldRow *row);

#endif
