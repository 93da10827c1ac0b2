/*
 * selection.cpp - the main shell's CLIPBOARD and PRIMARY (selection.h).
 *
 * A dialog's own widgets would lose what they offer when the dialog is
 * closed and destroyed, so the main shell owns both selections, with a copy
 * of the text kept in a context on the shell until another client holds
 * both (or the shell goes).  The text is kept in UTF-8; STRING gives it in
 * ISO Latin-1, as ICCCM wants, and is not offered for a text beyond it.
 */
#include "toolkit/selection.h"

#include <X11/StringDefs.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstring>

/* What the main shell offers while it owns a selection. */
struct Offered {
    std::string utf8;
    std::string latin1;  /* the same text, when inLatin1 */
    bool inLatin1 = false;
    // Which selections the shell still owns; the record is dropped once both are false.
    bool primary = false, clipboard = false;
    bool owning = false; /* inside XtOwnSelection, which may call loseSelection */
    // The time ownership was asked with, given back as the answer to TIMESTAMP.
    Time time = CurrentTime;
};

// Made by the first offerSelection; zero until then, which offeredBy takes as nothing offered.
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

// Bytes below 0x80 stay as they are, the others become two: 0xE9 gives 0xC0 | 3 = 0xC3, then 0x80
// | 0x29 = 0xA9.
std::string utf8FromLatin1(const std::string &latin1)
{
    std::string utf8;
    for (unsigned char c : latin1) {
        if (c < 0x80) {
            utf8 += static_cast<char>(c);
        } else {
            utf8 += static_cast<char>(0xC0 | (c >> 6));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return utf8;
}

// Only the lead bytes 0xC2 and 0xC3 encode U+0080 to U+00FF, so any other byte from 0x80 up ends
// the conversion: 0xC3 0xA9 gives (3 << 6) | 0x29 = 0xE9, while 0xC4 0x80 (U+0100) fails. On
// failure `latin1` keeps what was converted before that byte.
bool latin1FromUtf8(const std::string &utf8, std::string *latin1)
{
    latin1->clear();
    for (size_t i = 0; i < utf8.size(); i++) {
        auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            *latin1 += static_cast<char>(c);
        } else if ((c == 0xC2 || c == 0xC3) && i + 1 < utf8.size() &&
                   (static_cast<unsigned char>(utf8[i + 1]) & 0xC0) == 0x80) {
            *latin1 += static_cast<char>(((c & 0x1F) << 6) |
                                         (static_cast<unsigned char>(utf8[i + 1]) & 0x3F));
            // The continuation byte is used up too; left for the next round, it would be refused
            // as a lead byte.
            i++;
        } else {
            return false;
        }
    }
    return true;
}

static XtPointer copyOf(const std::string &text, unsigned long *length)
{
    // Allocated with XtMalloc because offerSelection gives XtOwnSelection no done procedure, so Xt
    // frees the value with XtFree. The closing zero is copied but not counted in `length`.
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
        int count = 0;
        // Room for the longest answer; STRING fills the fourth place only when the text fits
        // Latin-1.
        auto *list = reinterpret_cast<Atom *>(XtMalloc(4 * sizeof(Atom)));
        list[count++] = targets;
        list[count++] = timestamp;
        list[count++] = utf8;
        if (offered->inLatin1)
            list[count++] = XA_STRING;
        *value = list;
        *length = count;
        *type = XA_ATOM;
        *format = 32;
        return True;
    }
    if (*target == timestamp) {
        // Xlib passes format 32 data as an array of long, even where a long has 64 bits, so a
        // whole long is allocated.
        auto *time = reinterpret_cast<long *>(XtMalloc(sizeof(long)));
        *time = static_cast<long>(offered->time);
        *value = time;
        *length = 1;
        *type = XA_INTEGER;
        *format = 32;
        return True;
    }
    if (*target == utf8 || (*target == XA_STRING && offered->inLatin1)) {
        *value = copyOf(*target == utf8 ? offered->utf8 : offered->latin1, length);
        *type = *target;
        *format = 8;
        return True;
    }
    // Refuses every other target, STRING included when the text is beyond Latin-1, in step with
    // the TARGETS list.
    return False;
}

static void freeOfferedCallback(Widget shell, XtPointer, XtPointer);

static void forgetOffered(Widget shell, Offered *offered)
{
    XDeleteContext(XtDisplay(shell), reinterpret_cast<XID>(shell), offeredContext);
    delete offered;
}

/* Another client took a selection: once it holds both, the text is dropped. */
static void loseSelection(Widget shell, Atom *selection)
{
    Offered *offered = offeredBy(shell);
    if (!offered)
        return;
    if (*selection == XA_PRIMARY)
        offered->primary = false;
    else
        offered->clipboard = false;
    // While offerSelection is inside XtOwnSelection the record must stay, even with both flags
    // false: that function still writes to it afterwards and does this same check itself.
    if (!offered->owning && !offered->primary && !offered->clipboard) {
        // The next offer adds the callback again with its new record; left here, the callbacks
        // would pile up on the shell.
        XtRemoveCallback(shell, XtNdestroyCallback, freeOfferedCallback, nullptr);
        forgetOffered(shell, offered);
    }
}

static void freeOfferedCallback(Widget shell, XtPointer, XtPointer)
{
    if (Offered *offered = offeredBy(shell))
        forgetOffered(shell, offered);
}

// Climbs to the widget without a parent, passing any dialog shell on the way, so that the offer
// outlives the dialog.
static Widget mainShellOf(Widget w)
{
    while (XtParent(w))
        w = XtParent(w);
    return w;
}

void offerSelection(Widget w, const std::string &utf8, Time time)
{
    Widget shell = mainShellOf(w);
    if (!offeredContext)
        offeredContext = XUniqueContext();
    Offered *offered = offeredBy(shell);
    // A later offer reuses the record, so there is one context entry and one destroy callback
    // however often the user copies.
    if (!offered) {
        offered = new Offered;
        XSaveContext(XtDisplay(shell), reinterpret_cast<XID>(shell), offeredContext,
                     reinterpret_cast<XPointer>(offered));
        XtAddCallback(shell, XtNdestroyCallback, freeOfferedCallback, nullptr);
    }
    // The text and time are in place before ownership is taken, as convertSelection answers from
    // them.
    offered->utf8 = utf8;
    offered->inLatin1 = latin1FromUtf8(utf8, &offered->latin1);
    offered->time = time;
    offered->owning = true;
    offered->clipboard =
        XtOwnSelection(shell, atomNamed(shell, "CLIPBOARD"), time, convertSelection, loseSelection,
                       nullptr);
    offered->primary =
        XtOwnSelection(shell, XA_PRIMARY, time, convertSelection, loseSelection, nullptr);
    offered->owning = false;
    // Neither selection was obtained, so loseSelection will not come to free the record. With just
    // one obtained it is kept.
    if (!offered->primary && !offered->clipboard) {
        XtRemoveCallback(shell, XtNdestroyCallback, freeOfferedCallback, nullptr);
        forgetOffered(shell, offered);
    }
}

// Button and key events keep their time in different structures; other event types, and a null
// event, fall back on Xt's last timestamp.
Time callbackTime(Widget w, const XEvent *event)
{
    if (event && (event->type == ButtonPress || event->type == ButtonRelease))
        return event->xbutton.time;
    if (event && (event->type == KeyPress || event->type == KeyRelease))
        return event->xkey.time;
    return XtLastTimestampProcessed(XtDisplay(w));
}

/* ---------------------------------------------------------------------------
 * Pasting UTF-8.
 */

namespace {

// What a paste needs when the answer comes, possibly long after pasteUtf8Text has returned. It is
// on the heap, and the callback that ends the paste deletes it; `time` is kept for the second
// request, for STRING.
struct PasteRequest {
    PastedTextProc pasted;
    XtPointer data;
    Time time;
};

void pastedLatin1(Widget w, XtPointer client, Atom *, Atom *type, XtPointer value,
                  unsigned long *length, int *format)
{
    auto *request = static_cast<PasteRequest *>(client);
    bool text = value && *format == 8 && *type == XA_STRING;
    // Copied by length before the value is freed, so zero bytes inside the text survive.
    std::string pasted = text ? std::string(static_cast<char *>(value), *length) : std::string();
    XtFree(static_cast<char *>(value));
    if (text)
        request->pasted(w, utf8FromLatin1(pasted), request->data);
    delete request;
}

void pastedUtf8(Widget w, XtPointer client, Atom *selection, Atom *type, XtPointer value,
                unsigned long *length, int *format)
{
    auto *request = static_cast<PasteRequest *>(client);
    Atom utf8 = XInternAtom(XtDisplay(w), "UTF8_STRING", False);
    bool text = value && *format == 8 && *type == utf8;
    std::string pasted = text ? std::string(static_cast<char *>(value), *length) : std::string();
    XtFree(static_cast<char *>(value));
    if (text) {
        request->pasted(w, pasted, request->data);
        delete request;
    } else if (*type != XT_CONVERT_FAIL) {
        // The owner answered but not with UTF-8 text, so STRING is tried and pastedLatin1 takes
        // over the request, which must not be deleted here. XT_CONVERT_FAIL means the owner did
        // not answer in time, and a second request would likely just wait again.
        XtGetSelectionValue(w, *selection, XA_STRING, pastedLatin1, request, request->time);
    } else {
        delete request;
    }
}

} // namespace

void pasteUtf8Text(Widget w, Atom selection, Time time, PastedTextProc pasted, XtPointer data)
{
    // Xt may run the callback before XtGetSelectionValue returns, so `request` must not be touched
    // after the call.
    auto *request = new PasteRequest{pasted, data, time};
    XtGetSelectionValue(w, selection, XInternAtom(XtDisplay(w), "UTF8_STRING", False), pastedUtf8,
                        request, time);
}
