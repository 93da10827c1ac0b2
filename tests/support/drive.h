// Driving the real kestrin binary from outside: where its font buttons and
// dialogs are on the screen, their titles, and the window manager's close.
#ifndef KESTRIN_TEST_DRIVE_H
#define KESTRIN_TEST_DRIVE_H

#include "harness.h"

#include <X11/Xlib.h>

#include <optional>
#include <string>
#include <vector>

namespace harness {

struct Point {
    int x, y;
};

// Makes window look-ups on this process's connections tolerate windows that
// vanish under them (kestrin destroys closed dialogs): BadWindow is ignored,
// any other X error is counted (see unexpectedXErrors) and printed.
void tolerateVanishingWindows();
int unexpectedXErrors();

// The mapped main window of kestrin (instance "kestrin", class "Quillane").
std::optional<WindowInfo> mainShell(Display *dpy);
// Waits (bounded) for the main window to be mapped.
std::optional<WindowInfo> waitForMainShell(Display *dpy);

// The row-column that holds the font buttons, in root coordinates: the only
// child of the automatic scrolled window's clip window.
std::optional<WindowInfo> rowColumn(Display *dpy, Window mainShell);

// Child windows of `w`, bottom to top.
std::vector<Window> childWindows(Display *dpy, Window w);

// The cascade buttons of the menu bar ("Exit", then "Help" at the far end),
// left to right.
std::vector<WindowInfo> menuBarEntries(Display *dpy, Window mainShell);

// A point on font button `index` of `count` buttons laid out in one column
// of the row-column (its default margins and spacing of 3 pixels), near the
// button's left end; the main window must be tall enough to show it.
Point fontButtonPoint(const WindowInfo &rowColumn, int index, int count);

// Mapped dialog shells whose WM_CLASS instance is `instance`
// ("fontbox_popup", "helpbox_popup"), bottom to top.
std::vector<WindowInfo> dialogs(Display *dpy, const std::string &instance);
// The window title (WM_NAME, in any text encoding).
std::string windowTitle(Display *dpy, Window w);
// Centre of the one "Close" button of a message dialog: bottom row, centred.
Point closeButtonCentre(const WindowInfo &dialog);
// Sends WM_PROTOCOLS / WM_DELETE_WINDOW to `w`, as a window manager does.
void sendDeleteWindow(Display *dpy, Window w);

// Moves a top-level window, as a window manager would on a drag.
void moveWindow(Display *dpy, Window w, int x, int y);

// xdotool: moves the pointer and clicks button 1; press only; release only.
void click(const std::string &display, Point p);
void press(const std::string &display, Point p);
void release(const std::string &display);

}  // namespace harness

#endif
