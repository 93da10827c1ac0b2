/*
 * Plays the other client in a selection transfer, asking an owner for a value or becoming the
 * owner itself. Reading and taking share one unmapped window per connection and a predicate that
 * pulls just the awaited event from the queue, so the caller's other events stay there.
 */
#include "selection.h"

#include "harness.h"

#include <X11/Xatom.h>

namespace harness {

namespace {

// A window of the test's own for selections, made once per connection.
Window requestorWindow(Display *dpy)
{
    static Display *madeFor = nullptr;
    static Window window = None;
    if (madeFor != dpy || window == None) {
        window = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), -10, -10, 1, 1, 0, 0, 0);
        madeFor = dpy;
    }
    return window;
}

struct ForWindow {
    Window window;
    int type;
};

Bool isEventFor(Display *, XEvent *e, XPointer arg)
{
    auto *want = reinterpret_cast<ForWindow *>(arg);
    // SelectionNotify keeps its requestor where xany has its window, so one comparison serves both
    // event types awaited here.
    return e->type == want->type && e->xany.window == want->window;
}

}  // namespace

std::optional<SelectionValue> readSelection(Display *dpy, const std::string &selection,
                                            const std::string &target,
                                            std::chrono::milliseconds timeout)
{
    Window w = requestorWindow(dpy);
    Atom property = XInternAtom(dpy, "KESTRIN_TEST_SELECTION", False);
    // Clears what an earlier conversion may have left, so that the value read below is this
    // answer's.
    XDeleteProperty(dpy, w, property);
    XConvertSelection(dpy, XInternAtom(dpy, selection.c_str(), False),
                      XInternAtom(dpy, target.c_str(), False), property, w, CurrentTime);
    XFlush(dpy);
    ForWindow want{w, SelectionNotify};
    XEvent event;
    bool answered = waitUntil(
        [&] {
            XSync(dpy, False);
            return XCheckIfEvent(dpy, &event, isEventFor, reinterpret_cast<XPointer>(&want));
        },
        timeout, std::chrono::milliseconds(5));
    // A refusal, or a selection without an owner, is answered with property None. The event is
    // filled in only when answered is true, so that test comes first.
    if (!answered || event.xselection.property == None)
        return std::nullopt;

    SelectionValue value;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    if (XGetWindowProperty(dpy, w, property, 0, 1 << 20, True, AnyPropertyType, &value.type,
                           &value.format, &count, &after, &data) != Success)
        return std::nullopt;
    // Xlib hands over format 32 data as an array of longs, even where those have 64 bits, so count
    // is in items and the Atom cast fits. Other formats set type and format but leave both
    // containers empty.
    if (data && value.format == 8)
        value.bytes.assign(reinterpret_cast<char *>(data), count);
    else if (data && value.format == 32 && value.type == XA_ATOM)
        value.atoms.assign(reinterpret_cast<Atom *>(data), reinterpret_cast<Atom *>(data) + count);
    if (data)
        XFree(data);
    return value;
}

Window selectionOwner(Display *dpy, const std::string &selection)
{
    return XGetSelectionOwner(dpy, XInternAtom(dpy, selection.c_str(), False));
}

Window takeSelection(Display *dpy, const std::string &selection)
{
    Window w = requestorWindow(dpy);
    // A timestamp of the server's: a property change on the window reports it.
    Atom property = XInternAtom(dpy, "KESTRIN_TEST_TIME", False);
    XSelectInput(dpy, w, PropertyChangeMask);
    // Even an empty replacement makes the server send PropertyNotify, provided the mask was
    // selected first.
    XChangeProperty(dpy, w, property, XA_STRING, 8, PropModeReplace, nullptr, 0);
    ForWindow want{w, PropertyNotify};
    XEvent event;
    XIfEvent(dpy, &event, isEventFor, reinterpret_cast<XPointer>(&want));
    XSetSelectionOwner(dpy, XInternAtom(dpy, selection.c_str(), False), w, event.xproperty.time);
    // Once this returns the server has handled the change of owner, so other clients see it.
    XSync(dpy, False);
    return w;
}

std::vector<std::string> atomNames(Display *dpy, const std::vector<Atom> &atoms)
{
    std::vector<std::string> names;
    for (Atom a : atoms) {
        char *name = XGetAtomName(dpy, a);
        // An empty name keeps the result in step with atoms, index for index.
        names.push_back(name ? name : "");
        if (name)
            XFree(name);
    }
    return names;
}

}  // namespace harness
