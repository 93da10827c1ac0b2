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
 */
#include "windows/sample/name.h"

#include "toolkit/selection.h"
#include "toolkit/workarounds.h"

#include <Xm/MessageB.h>
#include <Xm/TextF.h>

#include <cstring>

static String literal(const char *text) { return const_cast<String>(text); }

/* ---------------------------------------------------------------------------
 * The field and the button.
 */

/* What Copy needs: the field it copies, and whom it tells. */
struct NameCopy {
    Widget field;
    NameCopiedProc copied;
    bool utf8 = false; /* the name is UTF-8 already */
};

static void copyActivateCallback(Widget w, XtPointer data, XtPointer callData)
{
    auto *copy = static_cast<NameCopy *>(data);
    Time time = callbackTime(w, static_cast<XmAnyCallbackStruct *>(callData)->event);
    char *name = XmTextFieldGetString(copy->field);
    /* Server font names are ISO Latin-1: STRING gives back the same bytes. */
    offerSelection(w, copy->utf8 ? std::string(name) : utf8FromLatin1(name), time);
    if (copy->copied)
        copy->copied(name);
    XtFree(name);
}

static void freeCopyCallback(Widget, XtPointer data, XtPointer)
{
    delete static_cast<NameCopy *>(data);
}

void addFontName(Widget box, const char *name, Widget area, NameCopiedProc copied)
{
    Arg args[4];
    Cardinal n = 0;
    size_t length = strlen(name);
    XtSetArg(args[n], XmNvalue, name); n++;
    XtSetArg(args[n], XmNeditable, False); n++;
    XtSetArg(args[n], XmNcursorPositionVisible, False); n++;
    XtSetArg(args[n], XmNcolumns, static_cast<short>(length > 0 ? length : 1)); n++;
    Widget field = XmCreateTextField(area ? area : box, literal("fontname"), args, n);
    XtManageChild(field);

    Widget copy = createButtonThatLeavesBoxUp(box, "Copy");
    XtManageChild(copy);
    auto *data = new NameCopy{field, copied, false};
    XtAddCallback(copy, XmNactivateCallback, copyActivateCallback, data);
    XtAddCallback(copy, XmNdestroyCallback, freeCopyCallback, data);
}

void fontNameIsUtf8(Widget box)
{
    Widget copy = XtNameToWidget(box, "Copy");
    XtCallbackList callbacks = nullptr;
    if (copy)
        XtVaGetValues(copy, XmNactivateCallback, &callbacks, nullptr);
    for (; callbacks && callbacks->callback; callbacks++)
        if (callbacks->callback == copyActivateCallback)
            static_cast<NameCopy *>(callbacks->closure)->utf8 = true;
}

void setFontName(Widget box, const char *name)
{
    Widget field = XtNameToWidget(box, "*fontname");
    if (!field)
        return;
    size_t length = strlen(name);
    XtVaSetValues(field, XmNvalue, name, XmNcolumns, static_cast<short>(length > 0 ? length : 1),
                  nullptr);
}
