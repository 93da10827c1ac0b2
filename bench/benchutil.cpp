/*
 * Turns option pairs into settings, timings into medians and root window events into answers a
 * benchmark can wait for. Observer selects its events once, when built; a caller then drains old
 * ones, triggers an action and waits for its event, with nowMs giving the deadline. The X error
 * count and text are globals that last for the whole process.
 */
#include "benchutil.h"

#include <poll.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace bench {

bool readOptions(int argc, char **argv, const char *program, const char *usage,
                 const std::function<bool(const std::string &name, const char *value)> &take)
{
    for (int i = 1; i < argc; i += 2) {
        std::string name = argv[i];
        // Pairs ahead of a missing value have already gone to take: with "--runs 5 --sets", the 5
        // is taken before the call fails.
        if (i + 1 >= argc) {
            fprintf(stderr, "%s: %s needs a value\n", program, name.c_str());
            return false;
        }
        if (!take(name, argv[i + 1])) {
            fputs(usage, stderr);
            return false;
        }
    }
    return true;
}

std::vector<std::string> split(const char *text)
{
    std::vector<std::string> out;
    std::stringstream ss(text);
    std::string item;
    while (std::getline(ss, item, ','))
        if (!item.empty())
            out.push_back(item);
    return out;
}

std::vector<int> parseCounts(const char *text)
{
    std::vector<int> out;
    for (const auto &item : split(text))
        out.push_back(atoi(item.c_str()));
    return out;
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    // With an even count the two middle values are averaged: 1, 2, 4, 10 gives (2 + 4) / 2 = 3.
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double nowMs()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

Observer::Observer(const std::string &display, const char *tag)
{
    dpy_ = XOpenDisplay(display.c_str());
    if (!dpy_) {
        fprintf(stderr, "%s: cannot open %s\n", tag, display.c_str());
        exit(1);
    }
    XSelectInput(dpy_, DefaultRootWindow(dpy_), SubstructureNotifyMask);
    // Once this returns the server has the event mask, so windows mapped by a program started
    // afterwards are reported.
    XSync(dpy_, False);
}

Observer::~Observer() { XCloseDisplay(dpy_); }

void Observer::drain()
{
    XSync(dpy_, False);
    while (XPending(dpy_)) {
        XEvent e;
        XNextEvent(dpy_, &e);
    }
}

Window Observer::waitFor(int type, Window window, double timeoutMs)
{
    double deadline = nowMs() + timeoutMs;
    for (;;) {
        while (XPending(dpy_)) {
            XEvent e;
            XNextEvent(dpy_, &e);
            // Events of other types are dropped for good, so wait for an unmap before the destroy
            // that follows it.
            if (e.type != type)
                continue;
            Window w = 0;
            if (type == MapNotify && !e.xmap.override_redirect)
                w = e.xmap.window;
            else if (type == UnmapNotify)
                w = e.xunmap.window;
            else if (type == DestroyNotify)
                w = e.xdestroywindow.window;
            if (w && (!window || w == window))
                return w;
        }
        double left = deadline - nowMs();
        if (left <= 0)
            return 0;
        pollfd p{ConnectionNumber(dpy_), POLLIN, 0};
        // The cast rounds down, so the added millisecond keeps a remainder such as 0.4 ms from
        // becoming a zero timeout and a busy loop.
        poll(&p, 1, static_cast<int>(left) + 1);
        if (p.revents & POLLIN)
            XEventsQueued(dpy_, QueuedAfterReading);
    }
}

std::string machineFontPath()
{
    const char *root = "/usr/share/fonts/X11/";
    std::string path;
    for (const char *dir : {"misc", "100dpi/:unscaled", "75dpi/:unscaled", "Type1", "100dpi", "75dpi"}) {
        std::string plain = std::string(root) + dir;
        // Cuts off "/:unscaled" for the check on disk: 100dpi/:unscaled tests 100dpi/fonts.dir,
        // while path keeps the suffix.
        plain = plain.substr(0, plain.find('/', strlen(root)));
        struct stat st;
        if (stat((plain + "/fonts.dir").c_str(), &st) == 0)
            path += std::string(root) + dir + ",";
    }
    return path + "built-ins";
}

int xErrors = 0;
std::string firstXError;

int countXError(Display *display, XErrorEvent *e)
{
    char text[200];
    XGetErrorText(display, e->error_code, text, sizeof text);
    // Only an error that finds the count at 0 sets the text; later ones just raise the count.
    if (!xErrors++)
        firstXError = std::string(text) + " (request " + std::to_string(e->request_code) + ")";
    return 0;
}

}  // namespace bench
