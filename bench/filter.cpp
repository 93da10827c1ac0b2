// filter-bench: how long the filter above the list takes, from a keystroke
// to the last button placed, each figure next to a floor measured in the
// same run on the same server: the same keystrokes with one button.
//
// kestrin is started in this process (its library, as the in-process tests
// use it) with the filter bar, in a near-full-screen window.  A keystroke is
// a real key press and release (XTEST) with the pointer over the filter;
// the time runs until the field holds the new text, every request the
// program made meanwhile has reached the server and been executed (XSync),
// and no event is left to handle (the exposures of what moved are drawn).
//
// Name sets:
//   system  the machine's X font set, /usr/share/fonts/X11 in the order of
//           Debian's default font path: the first 9,076 names (the count the
//           speed goal names) and every name
//   scale   the 70,000 -kscale-* names of the large-count fixture, the first
//           65,535 (the most one request returns)
// The keystrokes narrow the list a letter at a time ("helv" on the system
// set, "goth" on the scale set), then Escape empties the field and every
// button comes back.  bench/filter builds and runs this program.
#include "benchapp.h"
#include "benchutil.h"
#include "harness.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <Xm/TextF.h>
#include <Xm/Xm.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

using bench::App;
using bench::countShown;
using bench::median;
using bench::nowMs;
using bench::split;

struct Options {
    int runs = 5;
    std::vector<std::string> kinds{"gadgets", "widgets"};
    std::vector<std::string> sets{"system", "scale"};
    std::string geometry = "1600x1150+0+0";
};

std::string filterText(Widget filter)
{
    char *text = XmTextFieldGetString(filter);
    std::string s = text ? text : "";
    XtFree(text);
    return s;
}

// Handles events as the program's main loop does (XtAppNextEvent, which
// flushes only before it waits, and XtDispatchEvent) until `done` holds,
// then until nothing is left once the server has executed every request.
template <typename Done>
void settle(const App &app, Done done)
{
    Display *dpy = XtDisplay(app.toplevel);
    double deadline = nowMs() + 60000;
    while (!done() && nowMs() < deadline) {
        if (XEventsQueued(dpy, QueuedAfterFlush) == 0) {
            pollfd p{ConnectionNumber(dpy), POLLIN, 0};
            poll(&p, 1, 1);
            continue;
        }
        bench::dispatchQueued(app);
    }
    bench::settleIdle(app);
}

// A key press and release through XTEST, with Shift where the keysym needs it.
void fakeKey(Display *dpy, KeySym keysym)
{
    KeyCode code = XKeysymToKeycode(dpy, keysym);
    bool shift = XkbKeycodeToKeysym(dpy, code, 0, 0) != keysym;
    KeyCode shiftCode = XKeysymToKeycode(dpy, XK_Shift_L);
    if (shift)
        XTestFakeKeyEvent(dpy, shiftCode, True, CurrentTime);
    XTestFakeKeyEvent(dpy, code, True, CurrentTime);
    XTestFakeKeyEvent(dpy, code, False, CurrentTime);
    if (shift)
        XTestFakeKeyEvent(dpy, shiftCode, False, CurrentTime);
    XFlush(dpy);
}

struct Step {
    std::string label;
    KeySym keysym;
    std::string textAfter;
};

std::vector<Step> stepsFor(const std::string &word)
{
    std::vector<Step> steps;
    std::string text;
    for (char c : word) {
        text += c;
        steps.push_back({std::string("\"") + text + "\"", static_cast<KeySym>(c), text});
    }
    steps.push_back({"Escape", XK_Escape, ""});
    return steps;
}

struct Measured {
    int made = 0;
    std::vector<int> shown;                 // per step
    std::vector<std::vector<double>> times;  // per step, per run
};

// kestrin on the current DISPLAY with `pattern` and at most `count` names;
// the steps typed `runs` times.
Measured measureHere(const Options &o, const std::string &pattern, int count, const std::string &kind,
                 const std::vector<Step> &steps)
{
    App app = bench::startKestrin(
        {"-geometry", o.geometry, "-xrm", "*fontPattern: " + pattern, "-xrm",
         "*maxFont: " + std::to_string(count), "-xrm", "*maxLen: -1", "-xrm",
         std::string("*useGadget: ") + (kind == "widgets" ? "False" : "True"), "-xrm",
         "*showFilter: True"});
    Widget filter = XtNameToWidget(app.toplevel, "*filter");
    Widget rowColumn = XtNameToWidget(app.toplevel, "*row_column");
    Display *dpy = XtDisplay(app.toplevel);
    Measured m;
    if (!filter || !rowColumn) {
        fprintf(stderr, "filter-bench: no filter bar\n");
        exit(1);
    }
    m.made = countShown(rowColumn);
    Position x = 0, y = 0;
    XtTranslateCoords(filter, 10, 10, &x, &y);
    settle(app, [] { return true; });
    XTestFakeMotionEvent(dpy, -1, x, y, CurrentTime);
    settle(app, [] { return true; });
    XmProcessTraversal(filter, XmTRAVERSE_CURRENT);
    settle(app, [] { return true; });

    m.shown.assign(steps.size(), 0);
    m.times.assign(steps.size(), {});
    for (int r = 0; r < o.runs; r++) {
        for (size_t s = 0; s < steps.size(); s++) {
            double t0 = nowMs();
            fakeKey(dpy, steps[s].keysym);
            settle(app, [&] { return filterText(filter) == steps[s].textAfter; });
            m.times[s].push_back(nowMs() - t0);
            if (filterText(filter) != steps[s].textAfter) {
                fprintf(stderr, "filter-bench: the field holds \"%s\", not \"%s\"\n",
                        filterText(filter).c_str(), steps[s].textAfter.c_str());
                exit(1);
            }
            m.shown[s] = countShown(rowColumn);
        }
    }
    XtDestroyApplicationContext(app.context);
    return m;
}

// measureHere in a child process of its own (bench::inChild).
Measured measure(const Options &o, const std::string &pattern, int count, const std::string &kind,
                 const std::vector<Step> &steps)
{
    std::string text = bench::inChild("filter-bench", std::to_string(count) + " " + kind, [&] {
        Measured m = measureHere(o, pattern, count, kind, steps);
        std::ostringstream out;
        out << m.made;
        for (size_t s = 0; s < steps.size(); s++) {
            out << ' ' << m.shown[s];
            for (double t : m.times[s])
                out << ' ' << t;
        }
        return out.str();
    });
    Measured m;
    std::istringstream in(text);
    in >> m.made;
    m.shown.assign(steps.size(), 0);
    m.times.assign(steps.size(), {});
    for (size_t s = 0; s < steps.size(); s++) {
        in >> m.shown[s];
        m.times[s].resize(o.runs);
        for (double &t : m.times[s])
            in >> t;
    }
    return m;
}

void report(const Options &o, const char *set, const std::string &pattern, int count,
            const std::string &floorPattern, const std::string &word, double goal)
{
    std::vector<Step> steps = stepsFor(word);
    for (const auto &kind : o.kinds) {
        Measured floor = measure(o, floorPattern, 1, kind, steps);
        Measured m = measure(o, pattern, count, kind, steps);
        for (size_t s = 0; s < steps.size(); s++) {
            double k = median(m.times[s]);
            double worst = *std::max_element(m.times[s].begin(), m.times[s].end());
            std::string verdict = goal <= 0 ? "-" : worst <= goal ? "within" : "OVER";
            printf("%-7s %7d  %-8s %-9s %7d %9.1f %9.1f %9.1f %7.0f  %s\n", set, m.made,
                   kind.c_str(), steps[s].label.c_str(), m.shown[s], median(floor.times[s]), k,
                   worst, goal, verdict.c_str());
        }
        fflush(stdout);
    }
}

}  // namespace

int main(int argc, char **argv)
{
    Options o;
    const char *usage =
        "usage: filter-bench [--runs N] [--kinds gadgets,widgets] "
        "[--sets system,scale] [--geometry WxH+X+Y]\n";
    bool read = bench::readOptions(argc, argv, "filter-bench", usage,
                                   [&](const std::string &name, const char *value) {
            if (name == "--runs")
                o.runs = atoi(value);
            else if (name == "--kinds")
                o.kinds = split(value);
            else if (name == "--sets")
                o.sets = split(value);
            else if (name == "--geometry")
                o.geometry = value;
            else
                return false;
            return true;
        });
    if (!read)
        return 2;
    if (o.runs < 1)
        o.runs = 1;
    harness::makeHermeticEnvironment();
    printf("keystroke -> last button placed (ms): median and slowest of %d runs; the floor is "
           "the same keystroke with one button\n",
           o.runs);
    printf("%-7s %7s  %-8s %-9s %7s %9s %9s %9s %7s\n", "set", "names", "kind", "keystroke",
           "shown", "floor", "kestrin", "slowest", "goal");
    for (const auto &set : o.sets) {
        bool system = set == "system";
        harness::XServer server(system ? std::string(bench::systemFontPath) : harness::fixtureFontPath(),
                                "1600x1200x24");
        setenv("DISPLAY", server.display().c_str(), 1);
        if (system) {
            report(o, "system", "*", 9076, "fixed", "helv", 100);
            report(o, "system", "*", 65535, "fixed", "helv", 0);
        } else {
            report(o, "scale", "-kscale-*", 65535, "-kscale-ff000sans-medium-r-normal--8-80-*-iso8859-1",
                   "goth", 500);
        }
    }
    return 0;
}
