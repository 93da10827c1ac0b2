// What the benchmarks that run kestrin in their own process share: its
// start-up with the list complete, the main loop run until nothing is left,
// and a measurement in a child process of its own.
#ifndef KESTRIN_BENCHAPP_H
#define KESTRIN_BENCHAPP_H

#include "windows/application.h"

#include <X11/Xft/Xft.h>

#include <functional>
#include <string>
#include <vector>

namespace bench {

// The machine's X font set, /usr/share/fonts/X11 in the order of Debian's
// default font path.
extern const char systemFontPath[];

struct App {
    XtAppContext context = nullptr;
    Widget toplevel = nullptr;
};

// kestrin's start-up with `args` after the program name (startUp), not yet
// realized.
App startUnrealized(const std::vector<std::string> &args);
// kestrin's start-up with `args` after the program name, realized, with its
// font list complete.
App startKestrin(const std::vector<std::string> &args);

// Handles the events already queued as the program's main loop does
// (XtAppNextEvent, XtDispatchEvent).
void dispatchQueued(const App &app);
// Handles events until none is left once the server has executed every
// request; `sync` makes that round trip (XSync unless given).
void settleIdle(const App &app, const std::function<void(Display *)> &sync = {});

// Runs the main loop as the program's own does (work procedures when idle)
// until `done` holds; false after `limitMs`.
bool runUntil(const App &app, const std::function<bool()> &done, double limitMs = 60000);
// A time-out that does nothing: XtAppProcessEvent's wake-up.
void noTimeOut(XtPointer, XtIntervalId *);

// A push button activated as a click would (XmNactivateCallback).
void activate(Widget button);
// An event handler (StructureNotifyMask) that sets the bool at `flag` on
// MapNotify, and a destroy callback that sets it.
void noteMapped(Widget, XtPointer flag, XEvent *event, Boolean *);
void noteDestroyed(Widget, XtPointer flag, XtPointer);

// The popup shells of `w`, and the one named `name` that is not among `before`.
std::vector<Widget> popups(Widget w);
Widget newPopup(Widget w, const char *name, const std::vector<Widget> &before);

// The face named `face` (fontconfig's syntax) opened with Xft at the client
// sample's size on `dpy`'s default screen, as the floors open it; null where
// nothing matches or opens.
XftFont *openSampleFace(Display *dpy, const char *face);

// How many children of `rowColumn` are managed: the buttons shown.
int countShown(Widget rowColumn);

// Runs `work` in a child process of its own and returns the text it
// returned: Motif keeps state of a display (pixmap caches, among others)
// past the display's end, which a later start-up in the same process would
// trip over.  A failed child prints "`tag`: the measurement at `what`
// failed" and exits.
std::string inChild(const char *tag, const std::string &what, const std::function<std::string()> &work);

}  // namespace bench

#endif
