#include "drive.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdio>

namespace harness {

std::vector<Window> childWindows(Display *dpy, Window w)
{
    Window root, parent, *children = nullptr;
    unsigned int n = 0;
    std::vector<Window> result;
    if (XQueryTree(dpy, w, &root, &parent, &children, &n)) {
        result.assign(children, children + n);
        if (children)
            XFree(children);
    }
    return result;
}

namespace {

std::optional<WindowInfo> describe(Display *dpy, Window w)
{
    XWindowAttributes attr;
    if (!XGetWindowAttributes(dpy, w, &attr))
        return std::nullopt;
    WindowInfo info;
    info.id = w;
    info.mapped = attr.map_state == IsViewable;
    info.width = attr.width;
    info.height = attr.height;
    Window child;
    XTranslateCoordinates(dpy, w, DefaultRootWindow(dpy), 0, 0, &info.x, &info.y, &child);
    return info;
}

void xdotool(const std::string &display, std::vector<std::string> args)
{
    args.insert(args.begin(), "xdotool");
    run(args, {{"DISPLAY", display}});
}

int unexpectedErrors;

int lookupErrorHandler(Display *dpy, XErrorEvent *e)
{
    if (e->error_code == BadWindow)
        return 0;
    char text[256];
    XGetErrorText(dpy, e->error_code, text, sizeof text);
    fprintf(stderr, "test connection: X error %s (request %d)\n", text, e->request_code);
    ++unexpectedErrors;
    return 0;
}

}  // namespace

void tolerateVanishingWindows() { XSetErrorHandler(lookupErrorHandler); }
int unexpectedXErrors() { return unexpectedErrors; }

std::optional<WindowInfo> mainShell(Display *dpy)
{
    return findTopLevel(dpy, [](const WindowInfo &w) {
        return w.resName == "kestrin" && w.resClass == "Quillane" && w.mapped && w.width > 1;
    });
}

std::optional<WindowInfo> waitForMainShell(Display *dpy)
{
    std::optional<WindowInfo> found;
    waitUntil([&] { return (found = mainShell(dpy)).has_value(); });
    return found;
}

std::optional<WindowInfo> rowColumn(Display *dpy, Window shell)
{
    // shell > main_window > {menu_bar, frame, a message line if any};
    // frame > swindow > {clip, scroll bars}; clip > row_column.  The frame is
    // the tallest child.
    auto mainWindow = childWindows(dpy, shell);
    if (mainWindow.size() != 1)
        return std::nullopt;
    std::optional<WindowInfo> frame;
    for (Window w : childWindows(dpy, mainWindow[0])) {
        auto info = describe(dpy, w);
        if (info && (!frame || info->height > frame->height))
            frame = info;
    }
    if (!frame)
        return std::nullopt;
    auto swindow = childWindows(dpy, frame->id);
    if (swindow.size() != 1)
        return std::nullopt;
    // The scroll bars have no children; the clip window has row_column.
    for (Window clip : childWindows(dpy, swindow[0])) {
        auto rc = childWindows(dpy, clip);
        if (rc.size() == 1)
            return describe(dpy, rc[0]);
    }
    return std::nullopt;
}

std::vector<WindowInfo> menuBarEntries(Display *dpy, Window shell)
{
    std::vector<WindowInfo> entries;
    auto mainWindow = childWindows(dpy, shell);
    if (mainWindow.size() != 1)
        return entries;
    // The menu bar is the top child (a message line, when there is one, lies
    // at the bottom).
    std::optional<WindowInfo> menuBar;
    for (Window w : childWindows(dpy, mainWindow[0])) {
        auto info = describe(dpy, w);
        if (info && (!menuBar || info->y < menuBar->y))
            menuBar = info;
    }
    if (!menuBar)
        return entries;
    for (Window w : childWindows(dpy, menuBar->id))
        if (auto info = describe(dpy, w))
            entries.push_back(*info);
    std::sort(entries.begin(), entries.end(),
              [](const WindowInfo &a, const WindowInfo &b) { return a.x < b.x; });
    return entries;
}

Point fontButtonPoint(const WindowInfo &rc, int index, int count)
{
    const int margin = 3, spacing = 3;
    int height = (rc.height - 2 * margin - spacing * (count - 1)) / count;
    // Near the left end: the clip window may show only part of a long label.
    return {rc.x + std::min(rc.width / 2, 16), rc.y + margin + index * (height + spacing) + height / 2};
}

std::vector<WindowInfo> dialogs(Display *dpy, const std::string &instance)
{
    std::vector<WindowInfo> result;
    for (const auto &w : topLevelWindows(dpy))
        if (w.resName == instance && w.mapped)
            result.push_back(w);
    return result;
}

std::string windowTitle(Display *dpy, Window w)
{
    XTextProperty prop{};
    std::string title;
    if (!XGetWMName(dpy, w, &prop) || !prop.value)
        return title;
    char **list = nullptr;
    int count = 0;
    if (XmbTextPropertyToTextList(dpy, &prop, &list, &count) >= 0 && count > 0 && list) {
        title = list[0];
        XFreeStringList(list);
    }
    XFree(prop.value);
    return title;
}

Point closeButtonCentre(const WindowInfo &dialog)
{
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
    XSendEvent(dpy, w, False, NoEventMask, &e);
    XSync(dpy, False);
}

void moveWindow(Display *dpy, Window w, int x, int y)
{
    XMoveWindow(dpy, w, x, y);
    XSync(dpy, False);
}

void click(const std::string &display, Point p)
{
    xdotool(display, {"mousemove", std::to_string(p.x), std::to_string(p.y), "click", "1"});
}

void press(const std::string &display, Point p)
{
    xdotool(display, {"mousemove", std::to_string(p.x), std::to_string(p.y), "mousedown", "1"});
}

void release(const std::string &display) { xdotool(display, {"mouseup", "1"}); }

}  // namespace harness
