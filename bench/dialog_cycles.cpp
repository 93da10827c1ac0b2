// dialog_cycles: arms a font button and closes its sample dialog over and
// over (closing alternately with "Close" and the window manager's
// WM_DELETE_WINDOW) against the real binary on a private Xvfb, and prints
// the client's RSS and its server resources at the start, every --every
// cycles and at the end, how many closes left the server resources above
// the baseline, and the median time from the button press to the dialog
// being mapped.  Input goes through XTest, as fast as the client takes it.
//
//   dialog_cycles [--cycles N] [--every N] [--binary PATH]
#include "drive.h"
#include "harness.h"
#include "xres.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

using namespace harness;
using Clock = std::chrono::steady_clock;

namespace {

long rssKilobytes(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

// Waits for an event of `type` about a child of the root, bounded.
bool waitForRootEvent(Display *dpy, int type, XEvent *out, std::chrono::milliseconds timeout)
{
    auto deadline = Clock::now() + timeout;
    while (Clock::now() < deadline) {
        while (XPending(dpy)) {
            XNextEvent(dpy, out);
            if (out->type == type)
                return true;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return false;
}

void report(const char *when, long cycle, pid_t pid, const ClientResources &r)
{
    printf("%-8s cycle %6ld  RSS %7ld kB  server: %s\n", when, cycle, rssKilobytes(pid),
           [&] {
               static char text[128];
               snprintf(text, sizeof text, "%ld windows, %ld GCs, %ld fonts, %ld pixmaps",
                        r.windows, r.gcs, r.fonts, r.pixmaps);
               return text;
           }());
    fflush(stdout);
}

}  // namespace

int main(int argc, char **argv)
{
    long cycles = 10000, every = 1000;
    std::string binary = kestrinBinary();
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!strcmp(argv[i], "--cycles"))
            cycles = strtol(argv[i + 1], nullptr, 10);
        else if (!strcmp(argv[i], "--every"))
            every = strtol(argv[i + 1], nullptr, 10);
        else if (!strcmp(argv[i], "--binary"))
            binary = argv[i + 1];
    }
    makeHermeticEnvironment();
    XServer server;
    Display *dpy = XOpenDisplay(server.display().c_str());
    int ev, er, major, minor;
    if (!dpy || !XTestQueryExtension(dpy, &ev, &er, &major, &minor)) {
        fprintf(stderr, "dialog_cycles: no display with XTest\n");
        return 1;
    }
    tolerateVanishingWindows();
    Process kestrin({binary, "-xrm", "*fontPattern: kf-*"}, {{"DISPLAY", server.display()}});
    auto shell = waitForMainShell(dpy);
    auto parts = shell ? mainWindowParts(dpy, shell->id) : std::nullopt;
    if (!parts) {
        fprintf(stderr, "dialog_cycles: no main window: %s\n", kestrin.stderrText().c_str());
        return 1;
    }
    Window mainWindow = shell->id;
    Point button = fontButtonPoint(parts->rowColumn, 0, 2);
    XSelectInput(dpy, DefaultRootWindow(dpy), SubstructureNotifyMask);
    XSync(dpy, False);

    printf("binary %s, %ld cycles\n", binary.c_str(), cycles);
    ClientResources baseline = clientResources(dpy, mainWindow).value_or(ClientResources{});
    report("start", 0, kestrin.pid(), baseline);
    long startRss = rssKilobytes(kestrin.pid());

    std::vector<double> pressToMapMs;
    long offBaseline = 0, failed = 0;
    ClientResources last = baseline;
    bool expectDestroy = true;
    for (long cycle = 1; cycle <= cycles; cycle++) {
        XTestFakeMotionEvent(dpy, -1, button.x, button.y, 0);
        XSync(dpy, False);
        while (XPending(dpy)) {
            XEvent skip;
            XNextEvent(dpy, &skip);
        }
        auto pressed = Clock::now();
        XTestFakeButtonEvent(dpy, 1, True, 0);
        XFlush(dpy);
        XEvent e;
        if (!waitForRootEvent(dpy, MapNotify, &e, std::chrono::seconds(10))) {
            failed++;
            fprintf(stderr, "cycle %ld: no dialog mapped\n", cycle);
            XTestFakeButtonEvent(dpy, 1, False, 0);
            break;
        }
        pressToMapMs.push_back(
            std::chrono::duration<double, std::milli>(Clock::now() - pressed).count());
        Window dialog = e.xmap.window;
        XTestFakeButtonEvent(dpy, 1, False, 0);
        XSync(dpy, False);

        if (cycle % 2) {
            Point close = closeButtonCentre(describeWindow(dpy, dialog).value_or(WindowInfo{}));
            XTestFakeMotionEvent(dpy, -1, close.x, close.y, 0);
            XTestFakeButtonEvent(dpy, 1, True, 0);
            XTestFakeButtonEvent(dpy, 1, False, 0);
        } else {
            sendDeleteWindow(dpy, dialog);
        }
        XFlush(dpy);
        bool unmapped = false, destroyed = false;
        while (!unmapped && waitForRootEvent(dpy, UnmapNotify, &e, std::chrono::seconds(10)))
            unmapped = e.xunmap.window == dialog;
        // A design that only pops dialogs down never destroys them: after the
        // first cycle shows that, waiting for the destroy is skipped.
        while (!destroyed && expectDestroy &&
               waitForRootEvent(dpy, DestroyNotify, &e, std::chrono::seconds(cycle == 1 ? 2 : 10)))
            destroyed = e.xdestroywindow.window == dialog;
        if (!destroyed && expectDestroy) {
            expectDestroy = false;
            printf("(closed dialogs are not destroyed by %s)\n", binary.c_str());
        }
        XSync(dpy, False);
        last = clientResources(dpy, mainWindow).value_or(ClientResources{});
        if (last != baseline) {
            XSync(dpy, False);
            last = clientResources(dpy, mainWindow).value_or(ClientResources{});
            if (last != baseline)
                offBaseline++;
        }
        if (cycle % every == 0 || cycle == cycles)
            report(cycle == cycles ? "end" : "", cycle, kestrin.pid(), last);
    }

    std::sort(pressToMapMs.begin(), pressToMapMs.end());
    auto at = [&](double q) {
        return pressToMapMs.empty() ? 0.0 : pressToMapMs[static_cast<size_t>(q * (pressToMapMs.size() - 1))];
    };
    long endRss = rssKilobytes(kestrin.pid());
    printf("RSS growth: %ld kB over %zu cycles (%.2f kB per cycle)\n", endRss - startRss,
           pressToMapMs.size(), pressToMapMs.empty() ? 0.0 : double(endRss - startRss) / pressToMapMs.size());
    printf("closes that left server resources above the baseline: %ld of %zu\n", offBaseline,
           pressToMapMs.size());
    printf("press to dialog mapped: median %.2f ms, 90th percentile %.2f ms, max %.2f ms\n",
           at(0.5), at(0.9), at(1.0));
    printf("kestrin running: %s; standard error: %s\n", kestrin.running() ? "yes" : "no",
           kestrin.stderrText().empty() ? "empty" : kestrin.stderrText().c_str());
    // End it as a user would (the main window's close), so that a wrapper
    // such as valgrind gets to write its report.
    sendDeleteWindow(dpy, mainWindow);
    auto status = kestrin.wait(std::chrono::seconds(120));
    printf("kestrin ended with status %d after the main window's close\n", status ? *status : -1);
    XCloseDisplay(dpy);
    return failed ? 1 : 0;
}
