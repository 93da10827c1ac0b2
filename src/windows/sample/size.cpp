/*
 * size.cpp - the pixel size of a scalable font's sample.
 *
 * An XLFD name whose pixel size and point size are 0 stands for a font the
 * server makes at any size (a Type1 font, or bitmaps it scales); opened as
 * listed it comes at a size of the server's choice.  With showFontName the
 * sample dialog of such a name gets a row under the font's name.  A
 * message box lays out one work area only, so the name field and the row
 * share one:
 *
 *   name_area      XmRowColumn, the dialog's work area
 *     fontname     XmTextField, the font's full name (name.cpp)
 *     size_bar     XmRowColumn, horizontal
 *       size_label XmLabelGadget "Pixels"
 *       size       XmTextField, the pixel size of the sample, 6 to 256
 *       size_up    XmArrowButton, one pixel more
 *       size_down  XmArrowButton, one pixel less
 *       size_note  XmLabelGadget, empty but for a size that did not load
 *                  or came other than asked
 *
 * Up and Down in the field step by one pixel, and so does a click on an
 * arrow; Return takes the number typed.  The field's own translations are
 * overridden for these keys: a text field passes Return on to the dialog,
 * which would take it for "Close", and moves the focus on Up and Down.  The
 * field takes digits alone: any other character typed is refused, and the
 * field beeps (its verifyBell); a paste or a drop keeps its digits.  A
 * typed size beyond 6..256, however many digits it has, is taken as the
 * nearest of the two and the note says so; Return in the empty field puts
 * the size back.
 *
 * A new size is handed to the dialog's reload (dialog.cpp), which opens the
 * font at that size (for a server font, the listed name with that pixel
 * size and the point size 0, which the server works out from the pixel
 * size and the resolution): the sample and the font name show the new
 * font, and the one before is freed.  A size that cannot be made (no
 * font, or one of another size: an alias of a name of one size may look
 * scalable) leaves the sample as it was and says "No font of N pixels";
 * the field keeps N, so that the next step goes on from it.
 *
 * A client-side face of fixed sizes (bitmaps) gets the row too, with the
 * sizes it comes in: the field shows the size it opened at, Up and Down
 * (and the arrows) step to its next own size above or below, and a typed
 * size, whatever its number, opens the nearest own size.  Where the size
 * opened is not the one asked, the note says so: "Opened at 16 pixels,
 * its own size nearest 40"; so does a dialog whose face did not open at
 * the size its sample asked first.
 */
#include "windows/sample/size.h"

#include "windows/messagedialog.h"

#include <Xm/ArrowB.h>
#include <Xm/LabelG.h>
#include <Xm/RowColumn.h>
#include <Xm/TextF.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

static String literal(const char *text) { return const_cast<String>(text); }

/*
 * A size as the field has it: digits, with blanks around them
 * allowed; -1 for anything else.  Leading zeros do not count; a number too
 * long to count is as large as any.
 */
static long typedSize(const char *text)
{
    while (*text == ' ' || *text == '\t')
        text++;
    size_t digits = strspn(text, "0123456789");
    const char *rest = text + digits;
    while (*rest == ' ' || *rest == '\t')
        rest++;
    if (!digits || *rest)
        return -1;
    size_t zeros = std::min(strspn(text, "0"), digits - 1);
    return digits - zeros > 9 ? 1000000000L : strtol(text + zeros, nullptr, 10);
}

/* ---------------------------------------------------------------------------
 * The row.
 */

struct SizeRow {
    SizeReloadProc reload = nullptr;
    int asked = 0;  /* what the field shows */
    int shown = 0;  /* the pixel size of the sample's font */
    std::vector<int> own; /* the sizes of a font of fixed sizes, ascending */
    Widget box = nullptr, field = nullptr, note = nullptr;
};

static SizeRow *rowOf(Widget field)
{
    XtPointer row = nullptr;
    XtVaGetValues(field, XmNuserData, &row, nullptr);
    return static_cast<SizeRow *>(row);
}

static void setNote(SizeRow *row, const char *text)
{
    XmString label = XmStringCreateLocalized(literal(text));
    XtVaSetValues(row->note, XmNlabelString, label, nullptr);
    XmStringFree(label);
}

static void setField(SizeRow *row, int pixels)
{
    char text[16];
    snprintf(text, sizeof text, "%d", pixels);
    XmTextFieldSetString(row->field, text);
    XmTextFieldSetInsertionPosition(row->field, static_cast<XmTextPosition>(strlen(text)));
}

/* The note of a font that came at `opened` pixels for `asked`. */
static void noteOpenedAt(SizeRow *row, int opened, long asked)
{
    char note[96];
    snprintf(note, sizeof note, "Opened at %d pixels, its own size nearest %ld", opened, asked);
    setNote(row, note);
}

/*
 * Shows the sample at `pixels` (a font of its own sizes: the nearest of
 * them, which the field then shows); false when the font cannot be opened.
 */
static bool askSize(SizeRow *row, long pixels)
{
    int size = static_cast<int>(std::min<long>(pixels, 1000000000L));
    row->asked = size;
    setField(row, size);
    if (size == row->shown) {
        setNote(row, "");
        return true;
    }
    if (int opened = row->reload(row->box, size)) {
        row->shown = row->asked = opened;
        setField(row, opened);
        if (opened == size)
            setNote(row, "");
        else
            noteOpenedAt(row, opened, pixels);
        return true;
    }
    char note[64];
    snprintf(note, sizeof note, "No font of %d pixels", size);
    setNote(row, note);
    return false;
}

static int clampedSize(long pixels)
{
    return static_cast<int>(std::clamp<long>(pixels, smallestPixelSize, largestPixelSize));
}

static void stepSize(SizeRow *row, int by)
{
    if (row->own.empty()) {
        askSize(row, clampedSize(row->asked + by));
        return;
    }
    /* The next own size above or below the one shown; past the last, none. */
    const std::vector<int> &own = row->own;
    if (by > 0) {
        auto next = std::upper_bound(own.begin(), own.end(), row->shown);
        if (next != own.end())
            askSize(row, *next);
    } else {
        auto next = std::lower_bound(own.begin(), own.end(), row->shown);
        if (next != own.begin())
            askSize(row, *(next - 1));
    }
}

/*
 * Return in the field: the number typed, taken as the nearest size of
 * 6..256; with none (the field takes digits alone), the size before.
 */
static void takeTypedSize(SizeRow *row)
{
    char *text = XmTextFieldGetString(row->field);
    long pixels = typedSize(text);
    XtFree(text);
    if (pixels < 0) {
        askSize(row, row->asked);
        return;
    }
    /* A font of its own sizes takes any number: the nearest own size opens. */
    if (!row->own.empty()) {
        askSize(row, pixels);
        return;
    }
    int clamped = clampedSize(pixels);
    if (askSize(row, clamped) && clamped != pixels)
        setNote(row, "Sizes go from 6 to 256 pixels");
}

static void sizeStepAction(Widget field, XEvent *, String *params, Cardinal *count)
{
    if (SizeRow *row = rowOf(field))
        stepSize(row, *count && strcmp(params[0], "-1") == 0 ? -1 : 1);
}

static void sizeTakeAction(Widget field, XEvent *, String *, Cardinal *)
{
    if (SizeRow *row = rowOf(field))
        takeTypedSize(row);
}

static XtActionsRec sizeActions[] = {
    {literal("kestrin-size-step"), sizeStepAction},
    {literal("kestrin-size-take"), sizeTakeAction},
};

static const char sizeTranslations[] =
    ":<Key>osfUp: kestrin-size-step(1)\n"
    ":<Key>osfDown: kestrin-size-step(-1)\n"
    ":<Key>osfActivate: kestrin-size-take()\n"
    "<Key>Return: kestrin-size-take()\n"
    "<Key>KP_Enter: kestrin-size-take()";

static void addSizeActions(XtAppContext app)
{
    static std::vector<XtAppContext> added;
    if (std::find(added.begin(), added.end(), app) != added.end())
        return;
    XtAppAddActions(app, sizeActions, XtNumber(sizeActions));
    added.push_back(app);
}

/*
 * What reaches the field, typed, pasted or dropped, keeps its digits alone;
 * with none left (a letter, a sign, a blank typed) it is refused, which
 * makes the field beep.  Deletions pass.
 */
static void digitsOnlyCallback(Widget, XtPointer, XtPointer callData)
{
    auto *verify = static_cast<XmTextVerifyCallbackStruct *>(callData);
    XmTextBlock text = verify->text;
    if (!text || !text->ptr || text->length <= 0)
        return;
    int kept = 0;
    for (int i = 0; i < text->length; i++)
        if (text->ptr[i] >= '0' && text->ptr[i] <= '9')
            text->ptr[kept++] = text->ptr[i];
    if (kept == 0)
        verify->doit = False;
    text->length = kept;
}

static void arrowActivateCallback(Widget arrow, XtPointer field, XtPointer)
{
    unsigned char direction = XmARROW_UP;
    XtVaGetValues(arrow, XmNarrowDirection, &direction, nullptr);
    if (SizeRow *row = rowOf(static_cast<Widget>(field)))
        stepSize(row, direction == XmARROW_DOWN ? -1 : 1);
}

static void freeRowCallback(Widget, XtPointer row, XtPointer)
{
    delete static_cast<SizeRow *>(row);
}

static Widget createArrow(Widget parent, const char *name, unsigned char direction, Widget field)
{
    Arg args[2];
    Cardinal n = 0;
    XtSetArg(args[n], XmNarrowDirection, direction); n++;
    XtSetArg(args[n], XmNtraversalOn, False); n++;
    Widget arrow = XmCreateArrowButton(parent, literal(name), args, n);
    XtManageChild(arrow);
    XtAddCallback(arrow, XmNactivateCallback, arrowActivateCallback, field);
    return arrow;
}

Widget createNameArea(Widget box)
{
    return createWorkColumn(box, "name_area");
}

void addFontSize(Widget area, Widget box, int pixels, SizeReloadProc reload,
                 const std::vector<int> &ownSizes, int asked)
{
    addSizeActions(XtWidgetToApplicationContext(box));
    auto *row = new SizeRow;
    row->reload = reload;
    row->asked = row->shown = pixels;
    row->own = ownSizes;
    row->box = box;

    Arg args[4];
    Cardinal n = 0;
    XtSetArg(args[n], XmNorientation, XmHORIZONTAL); n++;
    XtSetArg(args[n], XmNpacking, XmPACK_TIGHT); n++;
    XtSetArg(args[n], XmNentryVerticalAlignment, XmALIGNMENT_CENTER); n++;
    Widget bar = XmCreateRowColumn(area, literal("size_bar"), args, n);
    XtAddCallback(bar, XtNdestroyCallback, freeRowCallback, row);

    XmString pixelsLabel = XmStringCreateLocalized(literal("Pixels"));
    n = 0;
    XtSetArg(args[n], XmNlabelString, pixelsLabel); n++;
    XtManageChild(XmCreateLabelGadget(bar, literal("size_label"), args, n));
    XmStringFree(pixelsLabel);

    n = 0;
    XtSetArg(args[n], XmNcolumns, 3); n++;
    XtSetArg(args[n], XmNuserData, row); n++;
    row->field = XmCreateTextField(bar, literal("size"), args, n);
    XtManageChild(row->field);
    /* Parsed once: Xt keeps every table it parses, and each merge with it, for good. */
    static XtTranslations keys = XtParseTranslationTable(sizeTranslations);
    XtOverrideTranslations(row->field, keys);
    setField(row, pixels);
    XtAddCallback(row->field, XmNmodifyVerifyCallback, digitsOnlyCallback, nullptr);

    createArrow(bar, "size_up", XmARROW_UP, row->field);
    createArrow(bar, "size_down", XmARROW_DOWN, row->field);

    row->note = XmCreateLabelGadget(bar, literal("size_note"), nullptr, 0);
    XtManageChild(row->note);
    if (asked && asked != pixels)
        noteOpenedAt(row, pixels, asked);
    else
        setNote(row, "");
    XtManageChild(bar);
}
