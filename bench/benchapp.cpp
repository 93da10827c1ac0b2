// Running kestrin in the benchmark's own process (see benchapp.h).
#include "benchapp.h"

#include "benchutil.h"
#include "listfill.h"

#include "fonts/clientfont.h"

#include <X11/IntrinsicP.h>
#include <Xm/PushB.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>

namespace bench {

// Runs kestrin inside the calling process and drives its main loop by hand. startUnrealized builds
// the argument list and calls startUp; startKestrin goes on to realize the toplevel and fill the
// list. The App they return is what the loop helpers work on: dispatchQueued empties Xlib's queue,
// settleIdle repeats that until a round trip brings nothing new, and runUntil loops until a
// condition or a deadline. The small handlers report through a bool the caller owns, and inChild
// isolates a measurement behind fork and a pipe.
const char systemFontPath[] =
    "/usr/share/fonts/X11/misc,/usr/share/fonts/X11/100dpi/:unscaled,"
    "/usr/share/fonts/X11/75dpi/:unscaled,/usr/share/fonts/X11/Type1,/usr/share/fonts/X11/100dpi,"
    "/usr/share/fonts/X11/75dpi,built-ins";

App startUnrealized(const std::vector<std::string> &args)
{
    static std::vector<std::vector<std::string>> keep;  // argv must outlive the toolkit
    keep.push_back({"kestrin"});
    auto &strings = keep.back();
    strings.insert(strings.end(), args.begin(), args.end());
    // When a later start grows `keep` or `argvs`, the inner vectors move but their elements stay
    // put, so pointers given to earlier starts still hold.
    static std::vector<std::vector<char *>> argvs;
    argvs.emplace_back();
    // Pointers are taken only once every argument is in, since an insertion could move the
    // strings.
    for (auto &s : strings)
        argvs.back().push_back(const_cast<char *>(s.c_str()));
    // The closing null is not counted: two arguments give argc 3 and four pointers.
    argvs.back().push_back(nullptr);
    int argc = static_cast<int>(strings.size());
    App app;
    app.toplevel = startUp(&app.context, &argc, argvs.back().data());
    return app;
}

App startKestrin(const std::vector<std::string> &args)
{
    App app = startUnrealized(args);
    XtRealizeWidget(app.toplevel);
    harness::runFontListFill(app.context, XtNameToWidget(app.toplevel, "*row_column"));
    return app;
}

void dispatchQueued(const App &app)
{
    Display *dpy = XtDisplay(app.toplevel);
    // QueuedAlready neither reads the connection nor flushes, and the test keeps XtAppNextEvent
    // from blocking on an empty queue.
    while (XEventsQueued(dpy, QueuedAlready) > 0) {
        XEvent event;
        XtAppNextEvent(app.context, &event);
        XtDispatchEvent(&event);
    }
}

void settleIdle(const App &app, const std::function<void(Display *)> &sync)
{
    Display *dpy = XtDisplay(app.toplevel);
    for (;;) {
        if (sync)
            sync(dpy);
        else
            XSync(dpy, False);
        // After the round trip, events caused by earlier requests are in the queue. Handling them
        // may send new requests, so only a sync that leaves the queue empty ends the loop.
        if (XEventsQueued(dpy, QueuedAlready) == 0)
            break;
        dispatchQueued(app);
    }
}

void noTimeOut(XtPointer, XtIntervalId *) {}

bool runUntil(const App &app, const std::function<bool()> &done, double limitMs)
{
    double deadline = nowMs() + limitMs;
    while (!done()) {
        if (nowMs() > deadline)
            return false;
        // Without a timer XtAppProcessEvent could block past the deadline with `done` untested.
        XtAppAddTimeOut(app.context, 1, noTimeOut, nullptr);
        XtAppProcessEvent(app.context, XtIMAll);
    }
    return true;
}

void activate(Widget button)
{
    XmPushButtonCallbackStruct data{};
    data.reason = XmCR_ACTIVATE;
    data.click_count = 1;
    XtCallCallbacks(button, XmNactivateCallback, &data);
}

void noteMapped(Widget, XtPointer flag, XEvent *event, Boolean *)
{
    // StructureNotifyMask brings other events too, such as ConfigureNotify. The flag is only ever
    // set here, so the caller clears it.
    if (event->type == MapNotify)
        *static_cast<bool *>(flag) = true;
}

void noteDestroyed(Widget, XtPointer flag, XtPointer) { *static_cast<bool *>(flag) = true; }

std::vector<Widget> popups(Widget w)
{
    return std::vector<Widget>(w->core.popup_list, w->core.popup_list + w->core.num_popups);
}

Widget newPopup(Widget w, const char *name, const std::vector<Widget> &before)
{
    for (Widget shell : popups(w))
        if (strcmp(XtName(shell), name) == 0 &&
            std::find(before.begin(), before.end(), shell) == before.end())
            return shell;
    return nullptr;
}

XftFont *openSampleFace(Display *dpy, const char *face)
{
    int screen = DefaultScreen(dpy);
    FcPattern *pattern = FcNameParse(reinterpret_cast<const FcChar8 *>(face));
    // The size goes in before the substitutions, so they do not supply a default one.
    FcPatternAddDouble(pattern, FC_PIXEL_SIZE, clientPixelSize(dpy, screen, clientSamplePoints));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    XftDefaultSubstitute(dpy, screen, pattern);
    FcResult result;
    FcPattern *match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    return match ? XftFontOpenPattern(dpy, match) : nullptr;
}

int countShown(Widget rowColumn)
{
    WidgetList children = nullptr;
    Cardinal n = 0;
    XtVaGetValues(rowColumn, XmNchildren, &children, XmNnumChildren, &n, nullptr);
    int shown = 0;
    for (Cardinal i = 0; i < n; i++)
        shown += XtIsManaged(children[i]) ? 1 : 0;
    return shown;
}

std::string inChild(const char *tag, const std::string &what, const std::function<std::string()> &work)
{
    int fds[2];
    if (pipe(fds) != 0) {
        fprintf(stderr, "%s: ", tag);
        perror("pipe");
        exit(1);
    }
    // Text still buffered would be copied into the child and could be printed twice.
    fflush(stdout);
    pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        std::string text = work();
        if (write(fds[1], text.data(), text.size()) != static_cast<ssize_t>(text.size()))
            _exit(1);
        _exit(0);
    }
    // The read below sees end of file only when no write end is left open, this one included.
    // Reading before waitpid lets the child write more than the pipe holds.
    close(fds[1]);
    std::string text;
    char buf[4096];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;)
        text.append(buf, n);
    close(fds[0]);
    int status = 0;
    if (child > 0)
        waitpid(child, &status, 0);
    // A failed fork leaves `status` at 0, which reads as success, so it is tested apart.
    if (child < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        fprintf(stderr, "%s: the measurement at %s failed\n", tag, what.c_str());
        exit(1);
    }
    return text;
}

}  // namespace bench
