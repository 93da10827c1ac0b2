// Driving the real kestrin binary from outside: its main window's parts,
// where its font buttons and dialogs are on the screen, the window manager's
// close, and xdotool input.
#ifndef KESTRIN_TEST_DRIVE_H
#define KESTRIN_TEST_DRIVE_H

#include "harness.h"

#include <X11/Xlib.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace harness {

// kestrin's main window: mapped, instance "kestrin", class "Quillane".
bool isMainShell(const WindowInfo &w);
// Waits (bounded) for the main window to be mapped, also inside a window
// manager's frame.
std::optional<WindowInfo> waitForMainShell(Display *dpy,
                                           std::chrono::milliseconds timeout = std::chrono::seconds(60));

// The main window's parts that a user clicks, found in the window tree that
// the widget tree leaves: the application shell holds main_window, whose
// children are menu_bar (at the top) and frame (the tallest); menu_bar holds
// the Exit (left) and Help (right end) cascade buttons; frame holds swindow,
// whose clip window is its one child with a child, row_column.  Font buttons
// that are widgets are row_column's subwindows (childWindows); gadgets have
// no window.  With showFilter or showFields the filter bar is the main
// window's other child that holds windows: with showFilter the field (top
// left) and its count, with showFields the row of the eight field lists
// (ten with clientFonts: kind first, language last).
// The message line (a label: no subwindows) is the main window's child that
// holds none.
enum { fieldBoxCount = 8, fieldBoxCountWithKinds = 10 };
struct MainWindow {
    WindowInfo shell, exit, help, clip, rowColumn;
    WindowInfo filterBar, filter;  // id 0 without the filter bar
    WindowInfo fields;             // id 0 without the field lists; its children are the boxes
    int fieldBoxes = 0;            // how many boxes the field row holds
    WindowInfo message;            // id 0 without the message line

    // Where a click reaches `w` (row_column or a button in it): the middle
    // of the part of it that the clip window shows.
    Point visibleCentre(const WindowInfo &w) const;
};
// The parts of the main window `shell`, or nullopt with what is missing in *why.
std::optional<MainWindow> mainWindowParts(Display *dpy, Window shell, std::string *why = nullptr);

// A point on font button `index` of `count` buttons laid out in one column
// of the row-column (its default margins and spacing of 3 pixels), near the
// button's left end; the main window must be tall enough to show it.
Point fontButtonPoint(const WindowInfo &rowColumn, int index, int count);

// The subwindows of `w` that are mapped (for widget font buttons: those
// shown), bottom to top, with their geometry relative to `w`; fewer
// requests than describeWindow for thousands of windows.
struct ChildGeometry {
    Window id;
    int x, y, width, height;
};
std::vector<ChildGeometry> mappedChildren(Display *dpy, Window w);

// A point on widget font button `index` (of the mapped buttons, top to
// bottom) of `rowColumn`, near its left end, where the server finds that
// very button now: nullopt while the main window still moves its parts
// (the field lists come, the counting line goes) and the button's place
// read does not hold.
std::optional<Point> buttonWindowPoint(Display *dpy, Window rowColumn, int index);

// Mapped dialog shells whose WM_CLASS instance is `instance`
// ("fontbox_popup", "helpbox_popup"), bottom to top.
std::vector<WindowInfo> dialogs(Display *dpy, const std::string &instance);
// The same, also inside a window manager's frames.
std::vector<WindowInfo> framedDialogs(Display *dpy, const std::string &instance);
// Centre of the one "Close" button of a message dialog: bottom row, centred.
Point closeButtonCentre(const WindowInfo &dialog);
// A sample dialog's windows, from outside (its label, separator and "Close"
// are gadgets, without windows of their own): the work area's window over
// the row of buttons (the font name field, or name_area for a scalable
// name), and the widget buttons of that row from the left (Copy, and
// Characters where it is shown).  "Close", left of them, is the mirror of
// the rightmost about the dialog's middle: the box spreads its row evenly.
struct SampleDialogWindows {
    WindowInfo area;
    std::vector<WindowInfo> buttons;
    Point close(const WindowInfo &dialog) const
    {
        Point right = buttons.back().centre();
        return {2 * dialog.x + dialog.width - right.x, right.y};
    }
};
std::optional<SampleDialogWindows> sampleDialogWindows(Display *dpy, const WindowInfo &dialog);

// The child windows of `parent` in their order on the screen: left to
// right when `across`, else top to bottom.
std::vector<WindowInfo> childWindowsByPlace(Display *dpy, Window parent, bool across);
// Sends WM_PROTOCOLS / WM_DELETE_WINDOW to `w`, as a window manager does.
void sendDeleteWindow(Display *dpy, Window w);

// Moves a top-level window, as a window manager would on a drag.
void moveWindow(Display *dpy, Window w, int x, int y);

// xdotool with `args` against `display`.
CommandResult xdotool(const std::string &display, const std::vector<std::string> &args);
// Moves the pointer to `p` (waiting until it is there) and clicks button 1;
// false when xdotool failed.
bool click(const std::string &display, Point p);

}  // namespace harness

#endif
