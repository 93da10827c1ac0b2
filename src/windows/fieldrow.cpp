/*
 * fieldrow.cpp - the field lists: an XmRowColumn "fields" holding one
 * XmComboBox (XmDROP_DOWN_LIST) per field, named after it ("foundry",
 * "family", ..., "charset").  Each box lists "any", then every value of
 * its field among the names made so far, sorted as fontfields.h sorts
 * them, as "helvetica (412)": the names the list would hold were that
 * value chosen instead, with the filter and the other boxes as they are.
 * A value none would be left for stays, drawn in the rendition tagged
 * "empty" (greyed: a combo box's items cannot be insensitive).  Slants
 * read as words after their letter ("i italic (412)").  Each box has a
 * label at its left, "<field>_label" ("Foundry", ..., "Charset"); the row
 * places them itself (XmPACK_NONE), two rows of four label and box pairs,
 * the labels as wide as the widest.  For a list of several kinds
 * (clientFonts) a box "kind" ("Kind": "server", "client") comes first and
 * a box "language" ("Language": the languages the fonts cover, by their
 * names, a font counted under each of its own) last, in three rows, each
 * column's labels as wide as its widest.  A box's list drops as wide as
 * its widest item (workarounds.h); the box shows the value chosen whole,
 * its count left out when it does not fit, and the value cut with "..."
 * when even that does not.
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
 * Down choose in a closed box, passing over the greyed values, Ctrl+Down
 * opens its list (the combo box's own key); each choice reaches the finder
 * through `changed`.
 */
#include "windows/fieldrow.h"

#include "fonts/fontfields.h"
#include "toolkit/renditions.h"
#include "toolkit/workarounds.h"

#include <Xm/ComboBox.h>
#include <Xm/LabelG.h>
#include <Xm/RowColumn.h>
#include <Xm/TextF.h>
#include <Xm/XmP.h> /* XtX, XtY, XtWidth, XtHeight */

#include <algorithm>
#include <cstring>
#include <string>
#include <strings.h>
#include <unordered_map>

/* What the greyed values are tagged with in the boxes' render table. */
static const char emptyTag[] = "empty";
static const char anyText[] = "any";
/* What the box shows of a value cut to its width. */
static const char ellipsis[] = "...";
/* The boxes' labels, by field. */
static const char *const fieldLabels[fieldBoxCount] = {
    "Foundry", "Family", "Weight", "Slant", "Width", "Pixels", "Spacing", "Charset",
    "Kind", "Language",
};
/*
 * The boxes in the row's order: the eight fields; for a list of several
 * kinds, the kind first and the language last.
 */
static const int plainOrder[] = {
    fieldFoundry, fieldFamily, fieldWeight, fieldSlant, fieldSetwidth, fieldPixels, fieldSpacing,
    fieldCharset,
};
static const int kindsOrder[] = {
    fieldKind, fieldFoundry, fieldFamily, fieldWeight, fieldSlant, fieldSetwidth, fieldPixels,
    fieldSpacing, fieldCharset, fieldLanguage,
};
/* A slant's letter and the word it is read with. */
static const struct {
    const char *letter, *word;
} slantWords[] = {
    {"r", "roman"}, {"i", "italic"}, {"o", "oblique"},
    {"ri", "reverse italic"}, {"ro", "reverse oblique"}, {"ot", "other"},
};
/*
 * The boxes come in rows of four under a filter of a window's width: two
 * of the eight fields, three with the kind and language (the last row
 * holds two).  Until they are made the row keeps their height: a box is as
 * tall as a text field of the same font, less its own shadow and
 * highlight, plus a box's frame (boxOverField pixels with Motif's
 * defaults); boxHeight when there is no filter to measure.
 */
enum { fieldColumns = 4, boxOverField = 4, boxHeight = 35 };
/* Pixels between a label and its box, and after a box. */
enum { labelGap = 2, pairGap = 8 };

struct FieldRow;
/* A box's list shell's callbacks' data: its row and field. */
struct BoxOfRow {
    FieldRow *row;
    int field;
};

struct FieldRow {
    Widget row = nullptr;
    /* The fields that have a box, in the row's order; by field, the box, its label and text field. */
    const int *order = plainOrder;
    int boxCount = fontFieldCount;
    Widget boxes[fieldBoxCount] = {};
    Widget labels[fieldBoxCount] = {};
    Widget texts[fieldBoxCount] = {}; /* each box's text field */
    FontFieldIndex index;
    /*
     * Per listing that numbers its entries' language sets, the index's set
     * of each of its numbers (-1: not read yet); the last listing's, found
     * once for the run of its entries.
     */
    std::unordered_map<const FontListing *, std::vector<int>> languageSets;
    const FontListing *lastListing = nullptr;
    std::vector<int> *lastSets = nullptr;
    FieldChoices choices = noFieldChoices();
    /* Per box, the value at each position of its list (position 0: any), and whether it is greyed. */
    std::vector<int> shown[fieldBoxCount];
    std::vector<char> greyed[fieldBoxCount];
    /* Per box, whether its list is down. */
    bool dropped[fieldBoxCount] = {};
    BoxOfRow boxOf[fieldBoxCount] = {};
    FieldsChangedProc changed = nullptr;
    XtPointer data = nullptr;
    bool settingItems = false;
    bool fitting = false; /* while a text field is given what fits of its text */
    /* The filter's verdicts the boxes were last counted over; the work procedure that makes them. */
    const std::vector<char> *filtered = nullptr;
    XtWorkProcId making = 0;
    bool freed = false; /* by the finder, while the row's widget still exists */

    explicit FieldRow(size_t count, bool kinds) : index(count)
    {
        if (kinds) {
            order = kindsOrder;
            boxCount = fieldBoxCount;
        }
    }
    int rows() const { return (boxCount + fieldColumns - 1) / fieldColumns; }
};

static String literal(const char *text) { return const_cast<String>(text); }

/*
 * An item: its text in one segment (XmStringCreate; XmStringGenerate
 * parses the text for tabs and newlines, which a value has none of, at
 * 7 k instructions an item, and the language box has hundreds), the
 * greyed ones inside the rendition "empty".
 */
static XmString itemString(const std::string &text, bool empty)
{
    XmString item = XmStringCreate(const_cast<char *>(text.c_str()), literal(XmFONTLIST_DEFAULT_TAG));
    if (!empty)
        return item;
    XmString greyed = XmStringPutRendition(item, literal(emptyTag));
    XmStringFree(item);
    return greyed;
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

/* What a box's list shows of a value: a slant's letter with its word ("i italic"), else the label. */
static std::string valueText(int field, const std::string &label)
{
    if (field != fieldSlant)
        return label;
    for (const auto &slant : slantWords)
        if (strcasecmp(label.c_str(), slant.letter) == 0)
            return label + " " + slant.word;
    return label;
}

/* The box of `field` that `w` is (or holds), or -1. */
static int fieldOfBox(const FieldRow *row, Widget w)
{
    for (int f = 0; f < fieldBoxCount; f++)
        if (row->boxes[f] && (w == row->boxes[f] || XtParent(w) == row->boxes[f]))
            return f;
    return -1;
}

static XContext rowContext; /* on each box's text field: its row */

static FieldRow *rowOfField(Widget text)
{
    XPointer data = nullptr;
    if (rowContext && XFindContext(XtDisplay(text), reinterpret_cast<XID>(text), rowContext, &data) == 0)
        return reinterpret_cast<FieldRow *>(data);
    return nullptr;
}

/* How wide `text` is in the text field `field`'s font. */
static int textWidth(Widget field, const std::string &text)
{
    XmRenderTable table = nullptr;
    XtVaGetValues(field, XmNrenderTable, &table, nullptr);
    if (!table)
        return 0;
    XmString string = itemString(text, false);
    int width = XmStringWidth(table, string);
    XmStringFree(string);
    return width;
}

/*
 * What a box's text field shows of the item `text` in `room` pixels: the
 * whole, else the value without its count, else the value's start and
 * "...".
 */
static std::string fittedText(Widget field, const std::string &text, int room)
{
    if (textWidth(field, text) <= room)
        return text;
    std::string value = text;
    size_t open = value.rfind(" (");
    if (open != std::string::npos && value.back() == ')')
        value.erase(open);
    if (textWidth(field, value) <= room)
        return value;
    size_t keep = value.size();
    while (keep > 0 && textWidth(field, value.substr(0, keep) + ellipsis) > room)
        keep--;
    return value.substr(0, keep) + ellipsis;
}

/* The same in the room the text field `field` has for its text. */
static std::string fittedText(Widget field, const std::string &text)
{
    Dimension margin = 0, shadow = 0, highlight = 0;
    XtVaGetValues(field, XmNmarginWidth, &margin, XmNshadowThickness, &shadow,
                  XmNhighlightThickness, &highlight, nullptr);
    return fittedText(field, text, XtWidth(field) - 2 * (margin + shadow + highlight));
}

/*
 * What the text field of box `f` shows of its item: what fits.  The combo
 * box puts the whole item chosen there (each choice, and each time its
 * items are given again), and reads it back to tell what Return chooses:
 * while the list is down the field keeps the whole item, which is cut when
 * the list goes.
 */
static void fitText(FieldRow *row, int f)
{
    Widget field = row->texts[f];
    if (!field || row->dropped[f] || row->fitting)
        return;
    char *value = XmTextFieldGetString(field);
    std::string text = value ? value : "";
    XtFree(value);
    std::string fitted = fittedText(field, text);
    if (fitted == text)
        return;
    row->fitting = true;
    XmTextFieldSetString(field, const_cast<char *>(fitted.c_str()));
    row->fitting = false;
}

static void textChanged(Widget field, XtPointer data, XtPointer)
{
    auto *row = static_cast<FieldRow *>(data);
    fitText(row, fieldOfBox(row, field));
}

static void listDropped(Widget, XtPointer data, XtPointer)
{
    auto *box = static_cast<BoxOfRow *>(data);
    box->row->dropped[box->field] = true;
}

static void listRaised(Widget, XtPointer data, XtPointer)
{
    auto *box = static_cast<BoxOfRow *>(data);
    box->row->dropped[box->field] = false;
    fitText(box->row, box->field);
}

/*
 * Up and Down in a closed box: the next value up or down that some name
 * is left for, passing over the greyed ones (none further: the choice
 * stays), chosen as the combo box chooses (its selection callbacks).  With
 * the list down they move in it, as the box's own keys do.
 */
static void stepFieldAction(Widget w, XEvent *event, String *params, Cardinal *count)
{
    FieldRow *row = rowOfField(w);
    int f = row ? fieldOfBox(row, w) : -1;
    if (f < 0 || row->dropped[f]) {
        XtCallActionProc(w, literal("CBListAction"), event, params, *count);
        return;
    }
    int step = *count > 0 && strcmp(params[0], "Up") == 0 ? -1 : 1;
    const std::vector<int> &shown = row->shown[f];
    int at = 0;
    while (at < static_cast<int>(shown.size()) && shown[at] != row->choices[f])
        at++;
    if (at == static_cast<int>(shown.size()))
        at = 0;
    int to = at + step;
    while (to >= 0 && to < static_cast<int>(shown.size()) && row->greyed[f][to])
        to += step;
    if (to < 0 || to >= static_cast<int>(shown.size()))
        return;
    Widget box = row->boxes[f];
    XmStringTable items = nullptr;
    row->settingItems = true;
    XtVaSetValues(box, XmNselectedPosition, to, nullptr);
    row->settingItems = false;
    XtVaGetValues(box, XmNitems, &items, nullptr);
    XmComboBoxCallbackStruct selected{};
    selected.reason = XmCR_SELECT;
    selected.event = event;
    selected.item_or_text = items ? items[to] : nullptr;
    selected.item_position = to + 1;
    XtCallCallbacks(box, XmNselectionCallback, &selected);
}

static std::string plainText(XmString string)
{
    char *text = static_cast<char *>(
        XmStringUnparse(string, nullptr, XmCHARSET_TEXT, XmCHARSET_TEXT, nullptr, 0, XmOUTPUT_ALL));
    std::string result = text ? text : "";
    XtFree(text);
    return result;
}

/* Box `f` shows the value chosen in it, selected in its list, as much of it as fits. */
static void showChoice(FieldRow *row, int f)
{
    const std::vector<int> &shown = row->shown[f];
    int at = 0;
    while (at < static_cast<int>(shown.size()) && shown[at] != row->choices[f])
        at++;
    XmStringTable items = nullptr;
    int count = 0;
    XtVaGetValues(row->boxes[f], XmNitems, &items, XmNitemCount, &count, nullptr);
    if (at >= count)
        at = 0;
    bool setting = row->settingItems;
    row->settingItems = true;
    if (count > 0)
        XmComboBoxSelectItem(row->boxes[f], items[at]);
    row->settingItems = setting;
    fitText(row, f);
}

/*
 * A choice in a box.  The combo box also calls this when its text field
 * changes, and with the text field's text when Return is pressed in it:
 * a text cut to fit is no item (no position), and chooses nothing; the
 * box shows its choice again.
 */
static void selectionCallback(Widget box, XtPointer data, XtPointer callData)
{
    auto *row = static_cast<FieldRow *>(data);
    if (row->settingItems || row->fitting)
        return;
    int field = fieldOfBox(row, box);
    if (field < 0)
        return;
    int position = 0;
    XmStringTable items = nullptr;
    int count = 0;
    XtVaGetValues(box, XmNselectedPosition, &position, XmNitems, &items, XmNitemCount, &count,
                  nullptr);
    auto *selected = static_cast<XmComboBoxCallbackStruct *>(callData);
    if (selected && selected->item_or_text) {
        /* The item, or the text field's text: the item selected cut to fit, or no item. */
        std::string text = plainText(selected->item_or_text);
        bool isSelected = false;
        if (position >= 0 && position < count) {
            std::string item = plainText(items[position]);
            isSelected = item == text || (row->texts[field] && fittedText(row->texts[field], item) == text);
        }
        if (!isSelected) {
            position = 0;
            while (position < count && plainText(items[position]) != text)
                position++;
        }
        if (position == count) {
            showChoice(row, field);
            return;
        }
    } else if (selected && selected->item_position > 0) {
        position = selected->item_position - 1;
    }
    const std::vector<int> &shown = row->shown[field];
    int value = position > 0 && position < static_cast<int>(shown.size()) ? shown[position] : anyValue;
    if (value == row->choices[field])
        return;
    row->choices[field] = value;
    row->changed(row->data);
}

/*
 * Rows of four label and box pairs: the labels as wide as the widest and
 * as tall as a box, their text at the right, next to the box.  With the
 * kind and language boxes the labels of a column are as wide as the
 * widest of that column ("Language" is wider than the eight fields'
 * labels): the rows then take no more width than the eight fields' do.
 */
static void placeBoxes(FieldRow *row)
{
    Dimension marginWidth = 0, marginHeight = 0, spacing = 0;
    XtVaGetValues(row->row, XmNmarginWidth, &marginWidth, XmNmarginHeight, &marginHeight,
                  XmNspacing, &spacing, nullptr);
    bool byColumn = row->boxCount > fontFieldCount;
    int labelWidths[fieldColumns] = {}, boxWidth = 0, boxTall = 0;
    for (int p = 0; p < row->boxCount; p++) {
        int f = row->order[p];
        int &labelWidth = labelWidths[byColumn ? p % fieldColumns : 0];
        labelWidth = std::max(labelWidth, static_cast<int>(XtWidth(row->labels[f])));
        boxWidth = std::max(boxWidth, static_cast<int>(XtWidth(row->boxes[f])));
        boxTall = std::max(boxTall, static_cast<int>(XtHeight(row->boxes[f])));
    }
    if (!byColumn)
        std::fill(labelWidths + 1, labelWidths + fieldColumns, labelWidths[0]);
    for (int p = 0; p < row->boxCount; p++) {
        int f = row->order[p];
        int column = p % fieldColumns, labelWidth = labelWidths[column];
        int x = marginWidth;
        for (int c = 0; c < column; c++)
            x += labelWidths[c] + labelGap + boxWidth + pairGap;
        int y = marginHeight + p / fieldColumns * (boxTall + spacing);
        XtVaSetValues(row->labels[f], XmNx, x, XmNy, y, XmNwidth, labelWidth, XmNheight, boxTall,
                      nullptr);
        XtVaSetValues(row->boxes[f], XmNx, x + labelWidth + labelGap, XmNy, y, nullptr);
    }
}

/* The boxes, once the window is mapped. */
static void makeBoxes(FieldRow *row)
{
    if (!row->row)
        return;
    static XtActionsRec actions[] = {{literal("StepField"), stepFieldAction}};
    XtAppAddActions(XtWidgetToApplicationContext(row->row), actions, XtNumber(actions));
    if (!rowContext)
        rowContext = XUniqueContext();
    XtTranslations keys = XtParseTranslationTable(":c <Key>osfUp: CBDropDownList()\n"
                                                  ":c <Key>osfDown: CBDropDownList()\n"
                                                  ":<Key>osfUp: StepField(Up)\n"
                                                  ":<Key>osfDown: StepField(Down)");
    Arg args[4];
    Cardinal n = 0;
    XmString any = itemString(anyText, false);
    Widget children[2 * fieldBoxCount];
    for (int p = 0; p < row->boxCount; p++) {
        int f = row->order[p];
        XmString text = XmStringCreateLocalized(literal(fieldLabels[f]));
        n = 0;
        XtSetArg(args[n], XmNlabelString, text); n++;
        XtSetArg(args[n], XmNalignment, XmALIGNMENT_END); n++;
        XtSetArg(args[n], XmNrecomputeSize, False); n++;
        std::string labelName = std::string(fontFieldNames[f]) + "_label";
        row->labels[f] = XmCreateLabelGadget(row->row, literal(labelName.c_str()), args, n);
        XmStringFree(text);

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
        row->greyed[f].assign(1, 0);

        Widget field = nullptr, list = nullptr;
        XtVaGetValues(box, XmNtextField, &field, XmNlist, &list, nullptr);
        row->texts[f] = field;
        if (field) {
            XSaveContext(XtDisplay(field), reinterpret_cast<XID>(field), rowContext,
                         reinterpret_cast<XPointer>(row));
            XtOverrideTranslations(field, keys);
            XtAddCallback(field, XmNvalueChangedCallback, textChanged, row);
        }
        Widget shell = list;
        while (shell && !XtIsShell(shell))
            shell = XtParent(shell);
        if (shell) {
            row->boxOf[f] = {row, f};
            XtAddCallback(shell, XtNpopupCallback, listDropped, &row->boxOf[f]);
            XtAddCallback(shell, XtNpopdownCallback, listRaised, &row->boxOf[f]);
        }
        widenComboListToItems(box);
        children[2 * p] = row->labels[f];
        children[2 * p + 1] = box;
    }
    XmStringFree(any);
    placeBoxes(row);
    XtManageChildren(children, static_cast<Cardinal>(2 * row->boxCount));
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
    for (Widget &field : row->texts)
        if (field)
            XDeleteContext(XtDisplay(field), reinterpret_cast<XID>(field), rowContext);
    for (int f = 0; f < fieldBoxCount; f++)
        row->boxes[f] = row->labels[f] = row->texts[f] = nullptr;
    if (row->freed)
        delete row;
}

FieldRow *createFieldRow(Widget parent, size_t count, bool kinds, FieldsChangedProc changed,
                         XtPointer data)
{
    auto *row = new FieldRow(count, kinds);
    row->changed = changed;
    row->data = data;
    Arg args[4];
    Cardinal n = 0;
    XtSetArg(args[n], XmNpacking, XmPACK_NONE); n++;
    row->row = XmCreateRowColumn(parent, literal("fields"), args, n);
    Widget filter = XtNameToWidget(parent, "filter");
    int box = filter ? XtHeight(filter) + boxOverField : boxHeight;
    Dimension margin = 0, spacing = 0;
    XtVaGetValues(row->row, XmNmarginHeight, &margin, XmNspacing, &spacing, nullptr);
    XtVaSetValues(row->row, XmNresizeHeight, False, XmNheight,
                  row->rows() * box + (row->rows() - 1) * spacing + 2 * margin, nullptr);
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

void setFieldRowEntry(FieldRow *row, size_t index, const FontListing &listing, size_t entry)
{
    FontFieldValues values;
    const FontFieldValues *fields = listing.fields(entry, &values) ? &values : nullptr;
    if (row->boxCount == fontFieldCount) {
        row->index.set(index, fields);
        return;
    }
    int number = listing.languageSet(entry);
    if (number < 0) {
        std::vector<std::string_view> codes;
        bool languages = listing.languages(entry, &codes);
        row->index.set(index, fields, listing.kind(entry), languages ? &codes : nullptr);
        return;
    }
    /* A set of languages is read at its first entry, and its number kept for the others. */
    if (row->lastListing != &listing) {
        row->lastListing = &listing;
        row->lastSets = &row->languageSets[&listing];
    }
    std::vector<int> &sets = *row->lastSets;
    if (static_cast<size_t>(number) >= sets.size())
        sets.resize(number + 1, -1);
    if (sets[number] < 0) {
        std::vector<std::string_view> codes;
        listing.languages(entry, &codes);
        sets[number] = row->index.languageSet(codes);
    }
    row->index.set(index, fields, listing.kind(entry), sets[number]);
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
    if (!row->boxes[row->order[0]])
        return;
    FieldCounts counts = row->index.count(filtered, row->choices);
    row->settingItems = true;
    for (int p = 0; p < row->boxCount; p++) {
        int f = row->order[p];
        std::vector<int> &shown = row->shown[f];
        shown.assign(1, anyValue);
        for (int v : row->index.sortedValues(f))
            shown.push_back(v);
        std::vector<char> &greyed = row->greyed[f];
        greyed.assign(shown.size(), 0);
        std::vector<XmString> items;
        items.reserve(shown.size());
        items.push_back(itemString(anyText, false));
        int chosen = 0;
        for (size_t p = 1; p < shown.size(); p++) {
            int v = shown[p];
            int c = counts[f][v];
            items.push_back(itemString(fieldItemText(valueText(f, row->index.label(f, v)), c), c == 0));
            greyed[p] = c == 0;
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
