/*
 * fieldrow.cpp - the field lists: an XmRowColumn "fields" holding one
 * XmComboBox (XmDROP_DOWN_LIST) per field, named after it ("foundry",
 * "family", ..., "charset").  Each box lists "any", then every value of
 * its field among the names made so far, sorted as fontfields.h sorts
 * them, as "helvetica (412)": the names the list would hold were that
 * value chosen instead, with the filter and the other boxes as they are.
 * A value none would be left for stays, drawn in the rendition tagged
 * "empty" (greyed: a combo box's items cannot be insensitive).
 *
 * The boxes are made once the main window is mapped, when the program is
 * next idle: each box's text field registers as a drop site when it is
 * made, which libXm does with round trips (its drag targets table, read
 * and written on the server), and as an input method client when it is
 * realized, with an XSync; made before the map, the eight would cost the
 * first screen 32 round trips.  The row is there from the start, empty and
 * as tall as the boxes will make it.  Their items are made again after
 * each choice and each change of the filter, and while the list fills a
 * while into it, every few thousand names and at its end (the finder
 * decides when); before that each box holds "any" alone.  Up and
 * Down choose in a closed box, Ctrl+Down opens its list (the combo box's
 * own keys); each choice reaches the finder through `changed`.
 */
#include "windows/fieldrow.h"

#include "fonts/fontfields.h"
#include "toolkit/renditions.h"

#include <Xm/ComboBox.h>
#include <Xm/RowColumn.h>
#include <Xm/XmP.h> /* XtHeight */

#include <string>

/* What the greyed values are tagged with in the boxes' render table. */
static const char emptyTag[] = "empty";
static const char anyText[] = "any";
/*
 * The boxes come in two rows of four, under a filter of a window's width.
 * Until they are made the row keeps their height: a box is as tall as a
 * text field of the same font, less its own shadow and highlight, plus a
 * box's frame (boxOverField pixels with Motif's defaults); boxHeight when
 * there is no filter to measure.
 */
enum { fieldRows = 2, boxOverField = 4, boxHeight = 35 };

struct FieldRow {
    Widget row = nullptr;
    Widget boxes[fontFieldCount] = {};
    FontFieldIndex index;
    FieldChoices choices = noFieldChoices();
    /* Per box, the value at each position of its list (position 0: any). */
    std::vector<int> shown[fontFieldCount];
    FieldsChangedProc changed = nullptr;
    XtPointer data = nullptr;
    bool settingItems = false;
    /* The filter's verdicts the boxes were last counted over; the work procedure that makes them. */
    const std::vector<char> *filtered = nullptr;
    XtWorkProcId making = 0;
    bool freed = false; /* by the finder, while the row's widget still exists */

    explicit FieldRow(size_t count) : index(count) {}
};

static String literal(const char *text) { return const_cast<String>(text); }

static XmString itemString(const std::string &text, bool empty)
{
    return XmStringGenerate(const_cast<char *>(text.c_str()), literal(XmFONTLIST_DEFAULT_TAG),
                            XmCHARSET_TEXT, empty ? literal(emptyTag) : nullptr);
}

/*
 * The box's render table with a rendition "empty" added: the font of its
 * default rendition, drawn in the box's bottom shadow colour, a grey the
 * widget already has (no colour to allocate).
 */
static void addEmptyRendition(Widget box)
{
    XmRenderTable table = nullptr;
    Pixel grey = 0;
    XtVaGetValues(box, XmNrenderTable, &table, XmNbottomShadowColor, &grey, nullptr);
    if (!table)
        return;
    XmStringTag *tags = nullptr;
    int count = XmRenderTableGetTags(table, &tags);
    if (count <= 0)
        return;
    XmRendition base = XmRenderTableGetRendition(table, tags[0]);
    for (int i = 0; i < count; i++)
        XtFree(tags[i]);
    XtFree(reinterpret_cast<char *>(tags));
    if (!base)
        return;
    RenditionFont font = renditionFont(base);
    XmRenditionFree(base);
    Arg args[3];
    Cardinal n = 0;
    if (font.font) {
        XtSetArg(args[n], XmNfontType, font.type); n++;
        XtSetArg(args[n], XmNfont, font.font); n++;
    }
    XtSetArg(args[n], XmNrenditionForeground, grey); n++;
    XmRendition empty = XmRenditionCreate(box, literal(emptyTag), args, n);
    XmRenderTable withEmpty =
        XmRenderTableAddRenditions(XmRenderTableCopy(table, nullptr, 0), &empty, 1, XmMERGE_REPLACE);
    XmRenditionFree(empty);
    XtVaSetValues(box, XmNrenderTable, withEmpty, nullptr);
    XmRenderTableFree(withEmpty);
}

static void selectionCallback(Widget box, XtPointer data, XtPointer)
{
    auto *row = static_cast<FieldRow *>(data);
    if (row->settingItems)
        return;
    int field = 0;
    while (field < fontFieldCount && row->boxes[field] != box)
        field++;
    if (field == fontFieldCount)
        return;
    int position = 0;
    XtVaGetValues(box, XmNselectedPosition, &position, nullptr);
    const std::vector<int> &shown = row->shown[field];
    int value = position > 0 && position < static_cast<int>(shown.size()) ? shown[position] : anyValue;
    if (value == row->choices[field])
        return;
    row->choices[field] = value;
    row->changed(row->data);
}

/* The boxes, once the window is mapped. */
static void makeBoxes(FieldRow *row)
{
    if (!row->row)
        return;
    Arg args[4];
    Cardinal n = 0;
    XmString any = itemString(anyText, false);
    for (int f = 0; f < fontFieldCount; f++) {
        n = 0;
        XtSetArg(args[n], XmNcomboBoxType, XmDROP_DOWN_LIST); n++;
        XtSetArg(args[n], XmNitems, &any); n++;
        XtSetArg(args[n], XmNitemCount, 1); n++;
        XtSetArg(args[n], XmNselectedPosition, 0); n++;
        Widget box = XmCreateComboBox(row->row, literal(fontFieldNames[f]), args, n);
        addEmptyRendition(box);
        XtAddCallback(box, XmNselectionCallback, selectionCallback, row);
        row->boxes[f] = box;
        row->shown[f].assign(1, anyValue);
    }
    XmStringFree(any);
    XtManageChildren(row->boxes, fontFieldCount);
    if (row->filtered)
        showFieldCounts(row, *row->filtered);
}

static Boolean makeBoxesWhenIdle(XtPointer data)
{
    auto *row = static_cast<FieldRow *>(data);
    row->making = 0;
    makeBoxes(row);
    return True;
}

static void shellMapped(Widget shell, XtPointer data, XEvent *event, Boolean *)
{
    if (event->type != MapNotify)
        return;
    auto *row = static_cast<FieldRow *>(data);
    XtRemoveEventHandler(shell, StructureNotifyMask, False, shellMapped, row);
    row->making = XtAppAddWorkProc(XtWidgetToApplicationContext(shell), makeBoxesWhenIdle, row);
}

static Widget shellOf(Widget w)
{
    while (!XtIsShell(w))
        w = XtParent(w);
    return w;
}

/* The row's widget goes; the record goes with it once the finder is done with it too. */
static void rowDestroyed(Widget w, XtPointer data, XtPointer)
{
    auto *row = static_cast<FieldRow *>(data);
    if (row->making)
        XtRemoveWorkProc(row->making);
    row->making = 0;
    XtRemoveEventHandler(shellOf(w), StructureNotifyMask, False, shellMapped, row);
    row->row = nullptr;
    for (Widget &box : row->boxes)
        box = nullptr;
    if (row->freed)
        delete row;
}

FieldRow *createFieldRow(Widget parent, size_t count, FieldsChangedProc changed, XtPointer data)
{
    auto *row = new FieldRow(count);
    row->changed = changed;
    row->data = data;
    Arg args[4];
    Cardinal n = 0;
    XtSetArg(args[n], XmNorientation, XmHORIZONTAL); n++;
    XtSetArg(args[n], XmNpacking, XmPACK_COLUMN); n++;
    XtSetArg(args[n], XmNnumColumns, fieldRows); n++;
    row->row = XmCreateRowColumn(parent, literal("fields"), args, n);
    Widget filter = XtNameToWidget(parent, "filter");
    int box = filter ? XtHeight(filter) + boxOverField : boxHeight;
    Dimension margin = 0, spacing = 0;
    XtVaGetValues(row->row, XmNmarginHeight, &margin, XmNspacing, &spacing, nullptr);
    XtVaSetValues(row->row, XmNresizeHeight, False, XmNheight,
                  fieldRows * box + (fieldRows - 1) * spacing + 2 * margin, nullptr);
    XtManageChild(row->row);
    XtAddEventHandler(shellOf(parent), StructureNotifyMask, False, shellMapped, row);
    XtAddCallback(row->row, XtNdestroyCallback, rowDestroyed, row);
    return row;
}

void freeFieldRow(FieldRow *row)
{
    if (row->row)
        row->freed = true;
    else
        delete row;
}

void growFieldRow(FieldRow *row, size_t count)
{
    row->index.grow(count);
}

Widget fieldRowWidget(const FieldRow *row)
{
    return row->row;
}

void setFieldRowFields(FieldRow *row, size_t index, const FontFieldValues *values)
{
    row->index.set(index, values);
}

bool fieldRowPasses(const FieldRow *row, size_t index)
{
    return row->index.passes(index, row->choices);
}

bool fieldRowNarrows(const FieldRow *row)
{
    for (int value : row->choices)
        if (value != anyValue)
            return true;
    return false;
}

void showFieldCounts(FieldRow *row, const std::vector<char> &filtered)
{
    row->filtered = &filtered;
    if (!row->boxes[0])
        return;
    FieldCounts counts = row->index.count(filtered, row->choices);
    row->settingItems = true;
    for (int f = 0; f < fontFieldCount; f++) {
        std::vector<int> &shown = row->shown[f];
        shown.assign(1, anyValue);
        for (int v : row->index.sortedValues(f))
            shown.push_back(v);
        std::vector<XmString> items;
        items.reserve(shown.size());
        items.push_back(itemString(anyText, false));
        int chosen = 0;
        for (size_t p = 1; p < shown.size(); p++) {
            int v = shown[p];
            int c = counts[f][v];
            items.push_back(itemString(fieldItemText(row->index.label(f, v), c), c == 0));
            if (v == row->choices[f])
                chosen = static_cast<int>(p);
        }
        XtVaSetValues(row->boxes[f], XmNitems, items.data(), XmNitemCount,
                      static_cast<int>(items.size()), nullptr);
        XmComboBoxSelectItem(row->boxes[f], items[chosen]);
        for (XmString s : items)
            XmStringFree(s);
    }
    row->settingItems = false;
}

void resetFieldRow(FieldRow *row)
{
    row->choices = noFieldChoices();
}
