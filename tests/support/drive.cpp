/*
 * Finds kestrin's windows from outside by walking the X window tree, and turns their geometry into
 * root coordinates that xdotool can click. Windows are recognised by WM_CLASS, by how many
 * children they hold and by their place, since the server knows nothing of widget names. What a
 * look-up returns is a snapshot: once the program lays itself out again, the caller has to look
 * again before clicking.
 */
#include "drive.h"

#include <algorithm>
#include <functional>

namespace harness {

// describeWindow sets mapped when the window is viewable, so a shell inside a frame that is still
// unmapped does not count yet. A shell 1 pixel wide is passed over too.
bool isMainShell(const WindowInfo &w)
{
    return w.resName == "kestrin" && w.resClass == "Quillane" && w.mapped && w.width > 1;
}

// The first window that `pred` takes among `w`'s children and, below those
// that are no client's (no WM_CLASS: a window manager's frames), theirs.
static std::optional<WindowInfo> findInFrames(Display *dpy, Window w, int depth,
                                              const std::function<bool(const WindowInfo &)> &pred)
{
    for (Window c : childWindows(dpy, w)) {
        auto info = describeWindow(dpy, c);
        if (!info)
            continue;
        // The window itself is tried before its children, and one that has a WM_CLASS is never
        // entered, so a client's inner windows cannot match. With a depth of 3 at the root the
        // search reaches four levels below it.
        if (pred(*info))
            return info;
        if (depth > 0 && info->resClass.empty())
            if (auto found = findInFrames(dpy, c, depth - 1, pred))
                return found;
    }
    return std::nullopt;
}

std::optional<WindowInfo> waitForMainShell(Display *dpy, std::chrono::milliseconds timeout)
{
    std::optional<WindowInfo> found;
    // The predicate stores what it found, so the window returned is the one that ended the wait;
    // after a timeout it is nullopt.
    waitUntil([&] { return (found = findInFrames(dpy, DefaultRootWindow(dpy), 3, isMainShell)).has_value(); },
              timeout);
    return found;
}

std::vector<WindowInfo> framedDialogs(Display *dpy, const std::string &instance)
{
    std::vector<WindowInfo> result;
    // A std::function, because the lambda calls itself by name. Unlike findInFrames it goes on
    // after a match and collects the others as well.
    std::function<void(Window, int)> walk = [&](Window w, int depth) {
        for (Window c : childWindows(dpy, w)) {
            auto info = describeWindow(dpy, c);
            if (!info)
                continue;
            if (info->resName == instance && info->mapped)
                result.push_back(*info);
            else if (depth > 0 && info->resClass.empty())
                walk(c, depth - 1);
        }
    };
    walk(DefaultRootWindow(dpy), 3);
    return result;
}

std::optional<MainWindow> mainWindowParts(Display *dpy, Window shellWindow, std::string *why)
{
    std::string ignored;
    // Bound to the caller's string or to a throwaway one, so the failure branches can write a
    // reason without testing for null.
    std::string &reason = why ? *why : ignored;
    // shell > main_window > menu_bar > cascades; main_window > frame >
    // swindow > clip > row_column: five levels below the shell.
    WindowNode shell = windowTree(dpy, shellWindow, 5);
    if (shell.children.size() != 1) {
        reason = "application shell does not hold one main window";
        return std::nullopt;
    }
    const WindowNode &main = shell.children[0];
    if (main.children.size() < 2) {
        reason = "main window does not hold menu bar and frame";
        return std::nullopt;
    }
    // Children arrive in stacking order, which says nothing of their place, so the menu bar is
    // picked by the smallest y.
    auto top = std::min_element(main.children.begin(), main.children.end(),
                                [](const WindowNode &a, const WindowNode &b) { return a.y < b.y; });
    // The frame holds the scrolled window alone; a filter bar holds the
    // filter and its count, or the field row alone, which holds the boxes.
    auto isFieldRow = [](const WindowNode &w) {
        return w.children.size() == fieldBoxCount || w.children.size() == fieldBoxCountWithKinds;
    };
    // A bar that holds the field row alone has one child, just as the frame has; the number of
    // boxes tells them apart. A child whose one window holds 8 or 10 windows is therefore no
    // frame.
    auto isFrame = [&](const WindowNode &c) {
        return c.children.size() == 1 && !isFieldRow(c.children[0]);
    };
    const WindowNode *tallest = nullptr;
    for (const WindowNode &c : main.children)
        if (isFrame(c) && (!tallest || c.height > tallest->height))
            tallest = &c;
    if (!tallest) {
        reason = "main window holds no frame";
        return std::nullopt;
    }
    // Both refer to nodes inside the local tree, so the loop below can recognise them by address.
    const WindowNode &menuBar = *top, &frame = *tallest;
    if (menuBar.children.size() != 2) {
        reason = "menu bar does not hold two cascade buttons";
        return std::nullopt;
    }
    MainWindow parts;
    // Copies the WindowInfo part alone; the children stay behind in the local tree.
    parts.shell = shell;
    bool firstLeft = menuBar.children[0].x < menuBar.children[1].x;
    parts.exit = menuBar.children[firstLeft ? 0 : 1];
    parts.help = menuBar.children[firstLeft ? 1 : 0];
    for (const WindowNode &c : main.children) {
        if (&c == &menuBar || &c == &frame)
            continue;
        // The message line is a label: it holds no window.
        if (c.children.empty()) {
            parts.message = c;
            continue;
        }
        // The filter is the bar's top left window, the field row the one with the boxes.
        parts.filterBar = c;
        // Pairs compare y first and x second: a window at y 5, x 200 comes before one at y 9, x 0.
        const WindowNode *topLeft = nullptr;
        for (const WindowNode &w : c.children) {
            if (isFieldRow(w)) {
                parts.fields = w;
                parts.fieldBoxes = static_cast<int>(w.children.size());
            }
            else if (!topLeft || std::make_pair(w.y, w.x) < std::make_pair(topLeft->y, topLeft->x))
                topLeft = &w;
        }
        // With a single window in the bar there is no filter with its count beside it, so filter
        // keeps id 0.
        if (topLeft && c.children.size() >= 2)
            parts.filter = *topLeft;
    }
    if (frame.children.size() != 1) {
        reason = "frame does not hold the scrolled window";
        return std::nullopt;
    }
    // The scroll bars have no children; the clip window has row_column.
    for (const WindowNode &c : frame.children[0].children) {
        if (c.children.size() == 1) {
            parts.clip = c;
            parts.rowColumn = c.children[0];
        }
    }
    // An id of 0 means that no child of the scrolled window held exactly one window.
    if (!parts.rowColumn.id) {
        reason = "scrolled window has no clip window with a work area";
        return std::nullopt;
    }
    return parts;
}

// Intersects the two rectangles. With the clip at x 100, 200 wide, and w at x 50, 400 wide, left
// is 100 and right 300, which gives 200. The two must overlap, or the point falls in the gap
// between them.
Point MainWindow::visibleCentre(const WindowInfo &w) const
{
    int left = std::max(w.x, clip.x), right = std::min(w.x + w.width, clip.x + clip.width);
    int top = std::max(w.y, clip.y), bottom = std::min(w.y + w.height, clip.y + clip.height);
    return {(left + right) / 2, (top + bottom) / 2};
}

Point fontButtonPoint(const WindowInfo &rc, int index, int count)
{
    const int margin = 3, spacing = 3;
    // Takes the buttons as equally high, and count must not be 0. A row-column 63 high with 2
    // buttons gives (63 - 6 - 3) / 2 = 27, and button 1 gets y = 3 + 30 + 13 = 46 below the top.
    int height = (rc.height - 2 * margin - spacing * (count - 1)) / count;
    // Near the left end: the clip window may show only part of a long label.
    return {rc.x + std::min(rc.width / 2, 16), rc.y + margin + index * (height + spacing) + height / 2};
}

std::vector<ChildGeometry> mappedChildren(Display *dpy, Window w)
{
    std::vector<ChildGeometry> result;
    for (Window c : childWindows(dpy, w)) {
        XWindowAttributes a;
        // Keeps windows that are mapped under an unmapped ancestor, which describeWindow would
        // report as not mapped. The request runs under whatever error handler is installed, so
        // call tolerateVanishingWindows() first if windows may go away.
        if (XGetWindowAttributes(dpy, c, &a) && a.map_state != IsUnmapped)
            result.push_back({c, a.x, a.y, a.width, a.height});
    }
    return result;
}

std::optional<Point> buttonWindowPoint(Display *dpy, Window rowColumn, int index)
{
    // The server lists the buttons by stacking; sorting by y, then x, turns index into the order a
    // user sees.
    std::vector<ChildGeometry> buttons = mappedChildren(dpy, rowColumn);
    std::stable_sort(buttons.begin(), buttons.end(), [](const ChildGeometry &a, const ChildGeometry &b) {
        return a.y != b.y ? a.y < b.y : a.x < b.x;
    });
    // An index past the buttons mapped so far is an ordinary answer, so a caller can poll while
    // the list grows.
    if (index < 0 || static_cast<size_t>(index) >= buttons.size())
        return std::nullopt;
    const ChildGeometry &b = buttons[index];
    int x = 0, y = 0;
    Window child = None;
    if (!XTranslateCoordinates(dpy, rowColumn, DefaultRootWindow(dpy), b.x + std::min(b.width / 2, 16),
                               b.y + b.height / 2, &x, &y, &child))
        return std::nullopt;
    /* What the server finds there, from the root down to the row-column's child. */
    int inX = 0, inY = 0;
    Window found = None;
    // Translates the point back into the row-column and asks which child lies there. If a button
    // or the row-column moved since the geometry was read, the answer is another id or None, and
    // the stale point is dropped.
    if (!XTranslateCoordinates(dpy, DefaultRootWindow(dpy), rowColumn, x, y, &inX, &inY, &found) ||
        found != b.id)
        return std::nullopt;
    return Point{x, y};
}

std::vector<WindowInfo> dialogs(Display *dpy, const std::string &instance)
{
    std::vector<WindowInfo> result;
    for (const auto &w : topLevelWindows(dpy))
        if (w.resName == instance && w.mapped)
            result.push_back(w);
    return result;
}

Point closeButtonCentre(const WindowInfo &dialog)
{
    // Measured up from the bottom edge, so the height of the message does not matter: a dialog at
    // y 100, 200 high, gives 272.
    return {dialog.x + dialog.width / 2, dialog.y + dialog.height - 28};
}

void sendDeleteWindow(Display *dpy, Window w)
{
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window, whatever events that client selected.
    XSendEvent(dpy, w, False, NoEventMask, &e);
    XSync(dpy, False);
}

void moveWindow(Display *dpy, Window w, int x, int y)
{
    XMoveWindow(dpy, w, x, y);
    // On return the server has handled the move; the program may not have seen its event yet.
    XSync(dpy, False);
}

CommandResult xdotool(const std::string &display, const std::vector<std::string> &args)
{
    // "mousemove --sync X Y" waits for the pointer to move, for about 15 s
    // when it already is at X Y (a second click on the same button); a step
    // beside the point first makes it move in any case.
    std::vector<std::string> argv = {"xdotool"};
    for (size_t i = 0; i < args.size(); i++) {
        // The arguments "mousemove --sync 10 20" become "mousemove 11 20 mousemove --sync 10 20".
        // The bound on i keeps both coordinates within the list, and X must be a number or
        // std::stoi throws.
        if (args[i] == "mousemove" && i + 3 < args.size() && args[i + 1] == "--sync") {
            argv.insert(argv.end(), {"mousemove", std::to_string(std::stoi(args[i + 2]) + 1),
                                     args[i + 3]});
        }
        argv.push_back(args[i]);
    }
    return run(argv, {{"DISPLAY", display}});
}

bool click(const std::string &display, Point p)
{
    // A run that timed out has status -1000, so it counts as failed too.
    return xdotool(display, {"mousemove", "--sync", std::to_string(p.x), std::to_string(p.y),
                             "click", "1"})
               .status == 0;
}

std::optional<SampleDialogWindows> sampleDialogWindows(Display *dpy, const WindowInfo &dialog)
{
    auto box = childWindows(dpy, dialog.id);
    if (box.size() != 1)
        return std::nullopt;
    std::vector<WindowInfo> children;
    for (Window w : childWindows(dpy, box[0]))
        if (auto info = describeWindow(dpy, w); info && info->mapped)
            children.push_back(*info);
    // One window for the area and at least one button: SampleDialogWindows::close() takes the last
    // button and needs the list not to be empty.
    if (children.size() < 2)
        return std::nullopt;
    std::sort(children.begin(), children.end(), [](const WindowInfo &a, const WindowInfo &b) {
        return a.y != b.y ? a.y < b.y : a.x < b.x;
    });
    SampleDialogWindows found{children.front(), {children.begin() + 1, children.end()}};
    // The topmost window became the area; the rest must share one y to be a row of buttons,
    // otherwise the layout is not the one expected.
    for (const WindowInfo &b : found.buttons)
        if (b.y != found.buttons.front().y)
            return std::nullopt;
    return found;
}

std::vector<WindowInfo> childWindowsByPlace(Display *dpy, Window parent, bool across)
{
    std::vector<WindowInfo> found;
    // Unmapped children are included, unlike in mappedChildren; windows at the same coordinate
    // come in no particular order.
    for (Window w : childWindows(dpy, parent))
        if (auto info = describeWindow(dpy, w))
            found.push_back(*info);
    std::sort(found.begin(), found.end(), [&](const WindowInfo &a, const WindowInfo &b) {
        return across ? a.x < b.x : a.y < b.y;
    });
    return found;
}

}  // namespace harness
