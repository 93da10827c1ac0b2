/*
 * placement.cpp - sample dialogs that do not hide each other (placement.h).
 *
 * The sample dialogs are all made under the list's clip window, so its
 * pop-up shells are the dialogs to keep clear of.  Each records, while it
 * is open, the spot it asked for: a window manager puts every frame at the
 * spot asked for in the same way, so two dialogs that ask for the same spot
 * land on the same spot, with or without one.  The dialog shell's popup
 * callback runs once the widget set has chosen the dialog's position
 * (after the message box's map callback) and before the shell is mapped; a
 * dialog that would land on an open one is moved there.
 */
#include "placement.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <Xm/DialogS.h>
#include <Xm/XmP.h> /* XtX, XtY, XtWidth, XtHeight, XtBorderWidth */

#include <cstdint>

/* The step where no window manager decorates the dialogs. */
enum { undecoratedStep = 24 };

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

static void placeApartCallback(Widget shell, XtPointer, XtPointer)
{
    Widget parent = XtParent(shell);
    Spot wanted{XtX(shell), XtY(shell)};
    std::vector<Spot> taken;
    Window under = None;
    for (Cardinal i = 0; i < parent->core.num_popups; i++) {
        Widget other = parent->core.popup_list[i];
        Spot spot;
        if (other == shell || !XmIsDialogShell(other) || !recordedSpot(other, &spot))
            continue;
        taken.push_back(spot);
        if (spot == wanted && XtIsRealized(other))
            under = XtWindow(other);
    }
    Spot spot = wanted;
    if (under) {
        Display *display = XtDisplay(shell);
        FrameExtents frame = frameOf(display, under);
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

static void unmapCallback(Widget box, XtPointer, XtPointer)
{
    forgetSpot(XtParent(box));
}

static void destroyCallback(Widget shell, XtPointer, XtPointer)
{
    forgetSpot(shell);
}

void keepApartFromOpenDialogs(Widget box)
{
    if (!spotContext)
        spotContext = XUniqueContext();
    XtAddCallback(XtParent(box), XtNpopupCallback, placeApartCallback, nullptr);
    XtAddCallback(box, XmNunmapCallback, unmapCallback, nullptr);
    XtAddCallback(XtParent(box), XtNdestroyCallback, destroyCallback, nullptr);
}
