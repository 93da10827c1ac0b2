/*
 * placement.cpp - sample dialogs that do not hide each other, and a window
 * beside the dialog it is opened from (placement.h).
 *
 * The sample dialogs are all made under the list's clip window, so its
 * pop-up shells are the dialogs to keep clear of.  Each records, while it
 * is open, the spot it asked for: a window manager puts every frame at the
 * spot asked for in the same way, so two dialogs that ask for the same spot
 * land on the same spot, with or without one.  The dialog shell's popup
 * callback runs once the widget set has chosen the dialog's position
 * (after the message box's map callback) and before the shell is mapped; a
 * dialog that would land on an open one is moved there.
 *
 * The step is the height of the open dialog's frame, which a press does not
 * ask the server for: each dialog keeps what it knows of its own frame from
 * the events it gets.  One that was never reparented has none; one that a
 * window manager reparented looks its frame up once it is mapped (and
 * again after another ReparentNotify, or when its _NET_FRAME_EXTENTS
 * change), outside any press.  Only a press that comes between a dialog's
 * reparenting and its map asks then.  The shells also take their geometry
 * without waiting for the window manager's answer (useAsyncGeometry): the
 * spot they ask for is the one they are given, with or without one.
 */
#include "windows/placement.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <Xm/DialogS.h>
#include <Xm/XmP.h> /* XtX, XtY, XtWidth, XtHeight, XtBorderWidth */

#include <algorithm>
#include <cstdint>

/* The step where no window manager decorates the dialogs. */
enum { undecoratedStep = 24 };

const FrameExtents frameAllowance{8, 8, 32, 8};

Spot spotApart(Spot wanted, int width, int height, FrameExtents frame, int screenWidth,
               int screenHeight, int step, const std::vector<Spot> &taken)
{
    auto isTaken = [&taken](Spot s) {
        for (const Spot &t : taken)
            if (t == s)
                return true;
        return false;
    };
    if (!isTaken(wanted) || step <= 0)
        return wanted;
    int maxX = screenWidth - (frame.left + width + frame.right);
    int maxY = screenHeight - (frame.top + height + frame.bottom);
    if (maxX < 0)
        maxX = 0;
    if (maxY < 0)
        maxY = 0;
    Spot spot = wanted;
    /* Each taken spot can turn one candidate away, and the steps may go round. */
    size_t tries = 4 * (taken.size() + 1);
    for (size_t k = 0; k < tries; k++) {
        spot.x = spot.x + step > maxX ? 0 : spot.x + step;
        spot.y = spot.y + step > maxY ? 0 : spot.y + step;
        if (!isTaken(spot))
            break;
    }
    return spot;
}

static bool overlaps(const Area &a, const Area &b)
{
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

/* `at` moved, as far as it goes, to keep `size` from `0` to `limit`. */
static int within(int at, int size, int limit)
{
    return std::max(0, std::min(at, limit - size));
}

Spot spotBeside(Area dialog, Area main, int width, int height, FrameExtents frame, int screenWidth,
                int screenHeight)
{
    int outerWidth = frame.left + width + frame.right, outerHeight = frame.top + height + frame.bottom;
    int top = within(dialog.y, outerHeight, screenHeight);
    int left = within(dialog.x, outerWidth, screenWidth);
    int dialogRight = dialog.x + dialog.width, dialogBottom = dialog.y + dialog.height;
    const Spot candidates[] = {
        {dialogRight, top},                                              /* right of the dialog */
        {std::max(dialogRight, main.x + main.width), top},               /* right of both */
        {dialog.x - outerWidth, top},                                    /* left of the dialog */
        {std::min(dialog.x, main.x) - outerWidth, top},                  /* left of both */
        {left, dialogBottom},                                            /* below the dialog */
        {left, std::max(dialogBottom, main.y + main.height)},            /* below both */
        {left, dialog.y - outerHeight},                                  /* above the dialog */
        {left, std::min(dialog.y, main.y) - outerHeight},                /* above both */
    };
    auto area = [&](Spot s) { return Area{s.x, s.y, outerWidth, outerHeight}; };
    auto onScreen = [&](Spot s) {
        return s.x >= 0 && s.y >= 0 && s.x + outerWidth <= screenWidth &&
               s.y + outerHeight <= screenHeight;
    };
    for (const Spot &s : candidates)
        if (onScreen(s) && !overlaps(area(s), dialog) && !overlaps(area(s), main))
            return s;
    for (const Spot &s : candidates)
        if (onScreen(s) && !overlaps(area(s), dialog))
            return s;
    int roomRight = screenWidth - dialogRight, roomLeft = dialog.x;
    int x = roomRight >= roomLeft ? dialogRight : dialog.x - outerWidth;
    return {within(x, outerWidth, screenWidth), top};
}

/* ---------------------------------------------------------------------------
 * The open dialogs' spots.
 */

static XContext spotContext;

static XPointer packSpot(Spot s)
{
    uintptr_t packed = static_cast<uint16_t>(s.x) | static_cast<uintptr_t>(static_cast<uint16_t>(s.y))
                                                         << 16;
    return reinterpret_cast<XPointer>(packed);
}

static Spot unpackSpot(XPointer data)
{
    auto packed = reinterpret_cast<uintptr_t>(data);
    return {static_cast<int16_t>(packed & 0xffff), static_cast<int16_t>((packed >> 16) & 0xffff)};
}

static bool recordedSpot(Widget shell, Spot *spot)
{
    XPointer data = nullptr;
    if (XFindContext(XtDisplay(shell), reinterpret_cast<XID>(shell), spotContext, &data) != 0)
        return false;
    *spot = unpackSpot(data);
    return true;
}

static void forgetSpot(Widget shell)
{
    XDeleteContext(XtDisplay(shell), reinterpret_cast<XID>(shell), spotContext);
}

/*
 * The frame around the open dialog `window`: the window manager's
 * _NET_FRAME_EXTENTS where it sets them, else the place of the window in
 * the top-level window that holds it (the frame it was reparented into);
 * all 0 when the window is a top-level window itself.
 */
static FrameExtents frameOf(Display *display, Window window)
{
    FrameExtents frame{0, 0, 0, 0};
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_FRAME_EXTENTS", False), 0,
                           4, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) == Success &&
        data) {
        if (type == XA_CARDINAL && format == 32 && count == 4) {
            auto *extents = reinterpret_cast<long *>(data);
            frame = {static_cast<int>(extents[0]), static_cast<int>(extents[1]),
                     static_cast<int>(extents[2]), static_cast<int>(extents[3])};
        }
        XFree(data);
        if (frame.top > 0)
            return frame;
    }
    Window top = window, root = None, parent = None, *children = nullptr;
    unsigned int n = 0;
    for (;;) {
        if (!XQueryTree(display, top, &root, &parent, &children, &n))
            return frame;
        if (children)
            XFree(children);
        if (parent == root || parent == None)
            break;
        top = parent;
    }
    if (top == window)
        return frame;
    int x = 0, y = 0;
    Window child = None;
    XWindowAttributes client, outer;
    if (!XTranslateCoordinates(display, window, top, 0, 0, &x, &y, &child) ||
        !XGetWindowAttributes(display, window, &client) ||
        !XGetWindowAttributes(display, top, &outer))
        return frame;
    frame.left = x;
    frame.top = y;
    frame.right = outer.width - x - client.width - 2 * client.border_width;
    frame.bottom = outer.height - y - client.height - 2 * client.border_width;
    if (frame.right < 0)
        frame.right = 0;
    if (frame.bottom < 0)
        frame.bottom = 0;
    return frame;
}

/* ---------------------------------------------------------------------------
 * What each dialog knows of its frame, kept up from its own events.
 */

struct FrameRecord {
    bool mapped = false;
    bool known = true; /* false: reparented, and not looked up since */
    FrameExtents frame{0, 0, 0, 0};
};

static XContext frameContext;

static FrameRecord *frameRecordOf(Widget shell)
{
    XPointer data = nullptr;
    if (XFindContext(XtDisplay(shell), reinterpret_cast<XID>(shell), frameContext, &data) != 0)
        return nullptr;
    return reinterpret_cast<FrameRecord *>(data);
}

static void lookUpFrame(Widget shell, FrameRecord *record)
{
    record->frame = frameOf(XtDisplay(shell), XtWindow(shell));
    record->known = true;
}

static void followFrameHandler(Widget shell, XtPointer, XEvent *event, Boolean *)
{
    FrameRecord *record = frameRecordOf(shell);
    if (!record || !XtIsRealized(shell) || event->xany.window != XtWindow(shell))
        return;
    switch (event->type) {
    case ReparentNotify:
        if (event->xreparent.parent == RootWindowOfScreen(XtScreen(shell))) {
            record->frame = {0, 0, 0, 0};
            record->known = true;
        } else {
            record->known = false;
        }
        break;
    case PropertyNotify:
        if (event->xproperty.atom == XInternAtom(XtDisplay(shell), "_NET_FRAME_EXTENTS", False))
            record->known = false;
        break;
    case MapNotify:
        record->mapped = true;
        break;
    case UnmapNotify:
        record->mapped = false;
        break;
    default:
        return;
    }
    if (record->mapped && !record->known)
        lookUpFrame(shell, record);
}

/* The frame of the open dialog `shell`, from what it knows; asked only if it could not know yet. */
static FrameExtents knownFrame(Widget shell)
{
    FrameRecord *record = frameRecordOf(shell);
    if (!record)
        return frameOf(XtDisplay(shell), XtWindow(shell));
    if (!record->known)
        lookUpFrame(shell, record);
    return record->frame;
}

static void placeApartCallback(Widget shell, XtPointer, XtPointer)
{
    Widget parent = XtParent(shell);
    Spot wanted{XtX(shell), XtY(shell)};
    std::vector<Spot> taken;
    Widget under = nullptr;
    for (Cardinal i = 0; i < parent->core.num_popups; i++) {
        Widget other = parent->core.popup_list[i];
        Spot spot;
        if (other == shell || !XmIsDialogShell(other) || !recordedSpot(other, &spot))
            continue;
        taken.push_back(spot);
        if (spot == wanted && XtIsRealized(other))
            under = other;
    }
    Spot spot = wanted;
    if (under) {
        FrameExtents frame = knownFrame(under);
        int step = frame.top > 0 ? frame.top : undecoratedStep;
        int border = XtBorderWidth(shell);
        Screen *screen = XtScreen(shell);
        spot = spotApart(wanted, XtWidth(shell) + 2 * border, XtHeight(shell) + 2 * border, frame,
                         WidthOfScreen(screen), HeightOfScreen(screen), step, taken);
        if (!(spot == wanted))
            XtVaSetValues(shell, XmNx, static_cast<Position>(spot.x), XmNy,
                          static_cast<Position>(spot.y), nullptr);
    }
    XSaveContext(XtDisplay(shell), reinterpret_cast<XID>(shell), spotContext, packSpot(spot));
}

void keepInsideScreen(Widget box)
{
    Widget shell = XtParent(box);
    if (!XtIsRealized(shell))
        return;
    Display *display = XtDisplay(shell);
    Screen *screen = XtScreen(shell);
    FrameRecord *record = frameRecordOf(shell);
    FrameExtents frame = record && record->mapped ? knownFrame(shell) : frameAllowance;
    int x = 0, y = 0;
    Window child = None;
    if (!XTranslateCoordinates(display, XtWindow(shell), RootWindowOfScreen(screen), 0, 0, &x, &y,
                               &child))
        return;
    int border = XtBorderWidth(shell);
    int width = frame.left + XtWidth(shell) + 2 * border + frame.right;
    int height = frame.top + XtHeight(shell) + 2 * border + frame.bottom;
    Spot now{x - border - frame.left, y - border - frame.top};
    Spot spot{std::max(0, std::min(now.x, WidthOfScreen(screen) - width)),
              std::max(0, std::min(now.y, HeightOfScreen(screen) - height))};
    if (spot == now)
        return;
    XtVaSetValues(shell, XmNx, static_cast<Position>(spot.x), XmNy, static_cast<Position>(spot.y),
                  nullptr);
    if (recordedSpot(shell, &now))
        XSaveContext(display, reinterpret_cast<XID>(shell), spotContext, packSpot(spot));
}

static void unmapCallback(Widget box, XtPointer, XtPointer)
{
    forgetSpot(XtParent(box));
}

static void destroyCallback(Widget shell, XtPointer, XtPointer)
{
    forgetSpot(shell);
    delete frameRecordOf(shell);
    XDeleteContext(XtDisplay(shell), reinterpret_cast<XID>(shell), frameContext);
}

void keepApartFromOpenDialogs(Widget box)
{
    if (!spotContext)
        spotContext = XUniqueContext();
    if (!frameContext)
        frameContext = XUniqueContext();
    Widget shell = XtParent(box);
    XSaveContext(XtDisplay(shell), reinterpret_cast<XID>(shell), frameContext,
                 reinterpret_cast<XPointer>(new FrameRecord));
    XtAddEventHandler(shell, StructureNotifyMask | PropertyChangeMask, False, followFrameHandler,
                      nullptr);
    XtVaSetValues(shell, XmNuseAsyncGeometry, True, nullptr);
    XtAddCallback(shell, XtNpopupCallback, placeApartCallback, nullptr);
    XtAddCallback(box, XmNunmapCallback, unmapCallback, nullptr);
    XtAddCallback(XtParent(box), XtNdestroyCallback, destroyCallback, nullptr);
}

/* ---------------------------------------------------------------------------
 * A window beside its dialog.
 */

/*
 * Where `shell` is, its frame `frame` included.  The toolkit keeps a
 * shell's place from its ConfigureNotify events: the window's own place on
 * the root, where no window manager reparents it, or as the synthetic
 * events of one that does give it (the window's, inside the frame).
 */
static Area areaOf(Widget shell, FrameExtents frame)
{
    int border = 2 * XtBorderWidth(shell);
    return {XtX(shell) - frame.left, XtY(shell) - frame.top,
            frame.left + XtWidth(shell) + border + frame.right,
            frame.top + XtHeight(shell) + border + frame.bottom};
}

void placeBesideDialog(Widget shell, Widget dialogShell, int width, int height)
{
    Widget main = dialogShell;
    while (XtParent(main))
        main = XtParent(main);
    FrameExtents frame{0, 0, 0, 0};
    if (frameRecordOf(dialogShell) && XtIsRealized(dialogShell))
        frame = knownFrame(dialogShell);
    Screen *screen = XtScreen(shell);
    int border = 2 * XtBorderWidth(shell);
    Spot spot = spotBeside(areaOf(dialogShell, frame), areaOf(main, frame),
                           width + border, height + border, frame, WidthOfScreen(screen),
                           HeightOfScreen(screen));
    XtVaSetValues(shell, XmNx, static_cast<Position>(spot.x), XmNy, static_cast<Position>(spot.y),
                  XmNuseAsyncGeometry, True, nullptr);
}
