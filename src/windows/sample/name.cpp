/*
 * name.cpp - the font's full name, to take away.
 *
 * The sample dialog's message box takes a read-only text field "fontname"
 * as its work area, under the message, sized for the whole name, and a
 * "Copy" push button next to "Close", which leaves the dialog up: only
 * "Close" and the window manager's close close it.  The name is the font's
 * FONT property (looked up with the font's other property names,
 * fontatoms.h), so that an alias shows the XLFD name it stands for; a font
 * without one (or none loaded) shows the name it was listed under.
 *
 * For a scalable name the field sits in the size's name_area
 * (size.cpp), and a new size puts the new font's name in it
 * (setFontName).  Copy also hands the name to the dialog, for -print.
 *
 * The text field's own selection (PRIMARY, by the mouse) is the field's
 * and ends with its dialog.  "Copy" has the main shell offer the name as
 * CLIPBOARD and PRIMARY (selection.cpp), so that it stays available after
 * the dialog is closed and destroyed: STRING gives its ISO Latin-1 bytes,
 * as font names are, UTF8_STRING the same in UTF-8.
 *
 * A client-side face's name is UTF-8.  The program runs
 * in the C locale, where a text field holds one byte a character and
 * draws each as its font's character of that code (an Xft font's text
 * field drops every byte beyond ASCII): the field shows such a name in
 * ISO Latin-1, where every character of it is there, so that it reads
 * right and the field's own selection gives it right.  A name beyond ISO
 * Latin-1 no text field of the C locale can hold: "fontname" is a label
 * then, its text UTF-8 in an Xft face that has its characters
 * (renditions.h), as the font list's buttons draw such names.  Copy offers
 * the name's own UTF-8 bytes.
 */
#include "windows/sample/name.h"

#include "toolkit/renditions.h"
#include "toolkit/selection.h"
#include "toolkit/workarounds.h"

#include <Xm/Label.h>
#include <Xm/MessageB.h>
#include <Xm/TextF.h>

#include <cstring>
#include <string>

static String literal(const char *text) { return const_cast<String>(text); }

/* ---------------------------------------------------------------------------
 * The field and the button.
 */

/* What Copy needs: the field it copies, and whom it tells. */
struct NameCopy {
    Widget field;
    NameCopiedProc copied;
    bool utf8 = false; /* the name is UTF-8 (a client-side face's) */
    std::string name;  /* that name, when utf8 */
};

static void copyActivateCallback(Widget w, XtPointer data, XtPointer callData)
{
    auto *copy = static_cast<NameCopy *>(data);
    Time time = callbackTime(w, static_cast<XmAnyCallbackStruct *>(callData)->event);
    if (copy->utf8) {
        offerSelection(w, copy->name, time);
        if (copy->copied)
            copy->copied(copy->name.c_str());
        return;
    }
    char *name = XmTextFieldGetString(copy->field);
    /* Server font names are ISO Latin-1: STRING gives back the same bytes. */
    offerSelection(w, utf8FromLatin1(name), time);
    if (copy->copied)
        copy->copied(name);
    XtFree(name);
}

/* The tag of a UTF-8 name's text in the label that shows it. */
static const char utf8NameTag[] = "utf8_name";

/* The label `label` shows the UTF-8 `name` in a face that has its characters. */
static void showUtf8Label(Widget label, const char *name)
{
    XmString text = XmStringGenerate(const_cast<char *>(name), const_cast<char *>(utf8NameTag),
                                     XmCHARSET_TEXT, nullptr);
    XmRenderTable table =
        utf8TextTable(label, utf8NameTag, name, renderTableCorePixels(label, false));
    if (table)
        XtVaSetValues(label, XmNrenderTable, table, nullptr);
    XtVaSetValues(label, XmNlabelString, text, nullptr);
    if (table)
        XmRenderTableFree(table);
    XmStringFree(text);
}

/* The Copy of the dialog `box`'s name. */
static NameCopy *nameCopyOf(Widget box)
{
    Widget copy = XtNameToWidget(box, "Copy");
    XtCallbackList callbacks = nullptr;
    if (copy)
        XtVaGetValues(copy, XmNactivateCallback, &callbacks, nullptr);
    for (; callbacks && callbacks->callback; callbacks++)
        if (callbacks->callback == copyActivateCallback)
            return static_cast<NameCopy *>(callbacks->closure);
    return nullptr;
}

static void showName(Widget field, const char *name)
{
    size_t length = strlen(name);
    XtVaSetValues(field, XmNvalue, name, XmNcolumns, static_cast<short>(length > 0 ? length : 1),
                  nullptr);
}

static void freeCopyCallback(Widget, XtPointer data, XtPointer)
{
    delete static_cast<NameCopy *>(data);
}

void addFontName(Widget box, const char *name, Widget area, NameCopiedProc copied, bool utf8)
{
    Arg args[4];
    Cardinal n = 0;
    std::string latin1;
    bool inLatin1 = !utf8 || latin1FromUtf8(name, &latin1);
    const char *shown = utf8 && inLatin1 ? latin1.c_str() : name;
    Widget field = nullptr;
    if (inLatin1) {
        size_t length = strlen(shown);
        XtSetArg(args[n], XmNvalue, shown); n++;
        XtSetArg(args[n], XmNeditable, False); n++;
        XtSetArg(args[n], XmNcursorPositionVisible, False); n++;
        XtSetArg(args[n], XmNcolumns, static_cast<short>(length > 0 ? length : 1)); n++;
        field = XmCreateTextField(area ? area : box, literal("fontname"), args, n);
    } else {
        XtSetArg(args[n], XmNalignment, XmALIGNMENT_BEGINNING); n++;
        field = XmCreateLabel(area ? area : box, literal("fontname"), args, n);
        showUtf8Label(field, name);
    }
    XtManageChild(field);

    Widget copy = createButtonThatLeavesBoxUp(box, "Copy");
    XtManageChild(copy);
    auto *data = new NameCopy{field, copied, utf8, utf8 ? name : ""};
    XtAddCallback(copy, XmNactivateCallback, copyActivateCallback, data);
    XtAddCallback(copy, XmNdestroyCallback, freeCopyCallback, data);
}

void setFontName(Widget box, const char *name)
{
    NameCopy *copy = nameCopyOf(box);
    Widget field = copy ? copy->field : XtNameToWidget(box, "*fontname");
    if (!field)
        return;
    if (!copy || !copy->utf8) {
        showName(field, name);
        return;
    }
    copy->name = name;
    std::string latin1;
    if (!XmIsTextField(field))
        showUtf8Label(field, name);
    else if (latin1FromUtf8(name, &latin1))
        showName(field, latin1.c_str());
}
