/*
 * fontname.cpp - the font's full name, to take away.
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
 * (fontsize.cpp), and a new size puts the new font's name in it
 * (setFontName).  Copy also notes the name for -print (noteCopiedName).
 *
 * The text field's own selection (PRIMARY, by the mouse) is the field's
 * and ends with its dialog.  "Copy" makes the main shell, which lives as
 * long as the program, the owner of CLIPBOARD and PRIMARY with a copy of
 * the name, so that it stays available after the dialog is closed and
 * destroyed; it answers TARGETS, TIMESTAMP, STRING (the name is ISO
 * Latin-1, as font names are) and UTF8_STRING until another client takes
 * each selection.
 */
#include "fontname.h"

#include "kestrin.h"
#include "workarounds.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <Xm/MessageB.h>
#include <Xm/TextF.h>

#include <cstring>
#include <string>

static String literal(const char *text) { return const_cast<String>(text); }

/* ---------------------------------------------------------------------------
 * The main shell's selections.
 */

/* What the main shell offers while it owns a selection. */
struct Offered {
    std::string name; /* ISO Latin-1 */
    bool primary = false, clipboard = false;
    bool owning = false; /* inside XtOwnSelection, which may call loseSelection */
    Time time = CurrentTime;
};

static XContext offeredContext;

static Offered *offeredBy(Widget shell)
{
    XPointer data = nullptr;
    if (offeredContext &&
        XFindContext(XtDisplay(shell), reinterpret_cast<XID>(shell), offeredContext, &data) == 0)
        return reinterpret_cast<Offered *>(data);
    return nullptr;
}

static Atom atomNamed(Widget w, const char *name)
{
    return XInternAtom(XtDisplay(w), name, False);
}

static std::string utf8FromLatin1(const std::string &text)
{
    std::string utf8;
    for (unsigned char c : text) {
        if (c < 0x80) {
            utf8 += static_cast<char>(c);
        } else {
            utf8 += static_cast<char>(0xC0 | (c >> 6));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return utf8;
}

static XtPointer copyOf(const std::string &text, unsigned long *length)
{
    char *value = XtMalloc(static_cast<Cardinal>(text.size() + 1));
    memcpy(value, text.c_str(), text.size() + 1);
    *length = text.size();
    return value;
}

static Boolean convertSelection(Widget shell, Atom *, Atom *target, Atom *type, XtPointer *value,
                                unsigned long *length, int *format)
{
    Offered *offered = offeredBy(shell);
    if (!offered)
        return False;
    Atom targets = atomNamed(shell, "TARGETS"), timestamp = atomNamed(shell, "TIMESTAMP");
    Atom utf8 = atomNamed(shell, "UTF8_STRING");
    if (*target == targets) {
        static const int offeredCount = 4;
        auto *list = reinterpret_cast<Atom *>(XtMalloc(offeredCount * sizeof(Atom)));
        list[0] = targets;
        list[1] = timestamp;
        list[2] = utf8;
        list[3] = XA_STRING;
        *value = list;
        *length = offeredCount;
        *type = XA_ATOM;
        *format = 32;
        return True;
    }
    if (*target == timestamp) {
        auto *time = reinterpret_cast<long *>(XtMalloc(sizeof(long)));
        *time = static_cast<long>(offered->time);
        *value = time;
        *length = 1;
        *type = XA_INTEGER;
        *format = 32;
        return True;
    }
    if (*target == XA_STRING || *target == utf8) {
        *value = copyOf(*target == utf8 ? utf8FromLatin1(offered->name) : offered->name, length);
        *type = *target;
        *format = 8;
        return True;
    }
    return False;
}

static void freeOfferedCallback(Widget shell, XtPointer, XtPointer);

static void forgetOffered(Widget shell, Offered *offered)
{
    XDeleteContext(XtDisplay(shell), reinterpret_cast<XID>(shell), offeredContext);
    delete offered;
}

/* Another client took a selection: once it holds both, the name is dropped. */
static void loseSelection(Widget shell, Atom *selection)
{
    Offered *offered = offeredBy(shell);
    if (!offered)
        return;
    if (*selection == XA_PRIMARY)
        offered->primary = false;
    else
        offered->clipboard = false;
    if (!offered->owning && !offered->primary && !offered->clipboard) {
        XtRemoveCallback(shell, XtNdestroyCallback, freeOfferedCallback, nullptr);
        forgetOffered(shell, offered);
    }
}

static void freeOfferedCallback(Widget shell, XtPointer, XtPointer)
{
    if (Offered *offered = offeredBy(shell))
        forgetOffered(shell, offered);
}

static Widget mainShellOf(Widget w)
{
    while (XtParent(w))
        w = XtParent(w);
    return w;
}

/* Offers `name` as CLIPBOARD and PRIMARY of the main shell above `w`. */
static void offerName(Widget w, const char *name, Time time)
{
    Widget shell = mainShellOf(w);
    if (!offeredContext)
        offeredContext = XUniqueContext();
    Offered *offered = offeredBy(shell);
    if (!offered) {
        offered = new Offered;
        XSaveContext(XtDisplay(shell), reinterpret_cast<XID>(shell), offeredContext,
                     reinterpret_cast<XPointer>(offered));
        XtAddCallback(shell, XtNdestroyCallback, freeOfferedCallback, nullptr);
    }
    offered->name = name;
    offered->time = time;
    offered->owning = true;
    offered->clipboard =
        XtOwnSelection(shell, atomNamed(shell, "CLIPBOARD"), time, convertSelection, loseSelection,
                       nullptr);
    offered->primary =
        XtOwnSelection(shell, XA_PRIMARY, time, convertSelection, loseSelection, nullptr);
    offered->owning = false;
    if (!offered->primary && !offered->clipboard) {
        XtRemoveCallback(shell, XtNdestroyCallback, freeOfferedCallback, nullptr);
        forgetOffered(shell, offered);
    }
}

/* ---------------------------------------------------------------------------
 * The field and the button.
 */

static void copyActivateCallback(Widget w, XtPointer field, XtPointer callData)
{
    XEvent *event = static_cast<XmAnyCallbackStruct *>(callData)->event;
    Time time = XtLastTimestampProcessed(XtDisplay(w));
    if (event && (event->type == ButtonPress || event->type == ButtonRelease))
        time = event->xbutton.time;
    else if (event && (event->type == KeyPress || event->type == KeyRelease))
        time = event->xkey.time;
    char *name = XmTextFieldGetString(static_cast<Widget>(field));
    offerName(w, name, time);
    noteCopiedName(name);
    XtFree(name);
}

void addFontName(Widget box, const char *name, Widget area)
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
    XtAddCallback(copy, XmNactivateCallback, copyActivateCallback, field);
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
