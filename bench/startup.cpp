// startup-bench: start-up and arming figures for kestrin, each measured
// against a baseline taken in the same run on the same private X server.
//
//   exec -> main window mapped, median of --runs runs, for every count and
//   button kind, interleaved with the floor program (open display, same
//   ListFonts request, map one window); prints N, kind, floor, kestrin, ratio
//
//   instructions per button under callgrind: (I(N) - I(1)) / (N - 1), where
//   I(N) is the instruction count from exec to the main window mapped
//
//   press -> sample dialog mapped (median of 20) at the --press-counts
//
// The names come from the large-count fixture (-kscale-*, 70,000 aliases
// shaped like a real server's XLFD names), with maxLen -1 so that every name
// gets a button.  bench/startup builds and runs this program.
#include "drive.h"
#include "harness.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

extern char **environ;

namespace {

struct Options {
    std::vector<int> counts{1000, 5000, 20000, 65535};
    std::vector<std::string> kinds{"gadgets", "widgets"};
    int runs = 7;
    std::vector<int> callgrindCounts{1000, 65535};
    std::vector<int> pressCounts{1000, 20000};
    int presses = 20;
    std::string kestrin = harness::kestrinBinary();
    std::string floorProgram = KESTRIN_FLOOR_PATH;
    std::string pattern = "-kscale-*";
};

std::vector<int> parseCounts(const char *text)
{
    std::vector<int> out;
    std::stringstream ss(text);
    std::string item;
    while (std::getline(ss, item, ','))
        if (!item.empty())
            out.push_back(atoi(item.c_str()));
    return out;
}

double nowMs()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

pid_t spawn(const std::vector<std::string> &argv)
{
    std::vector<char *> v;
    for (const auto &a : argv)
        v.push_back(const_cast<char *>(a.c_str()));
    v.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawnp(&pid, v[0], &actions, nullptr, v.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// A connection of the benchmark's own that watches the root window's children.
class Observer {
public:
    explicit Observer(const std::string &display)
    {
        dpy_ = XOpenDisplay(display.c_str());
        if (!dpy_) {
            fprintf(stderr, "startup-bench: cannot open %s\n", display.c_str());
            exit(1);
        }
        XSelectInput(dpy_, DefaultRootWindow(dpy_), SubstructureNotifyMask);
        XSync(dpy_, False);
    }
    ~Observer() { XCloseDisplay(dpy_); }
    Display *display() const { return dpy_; }

    void drain()
    {
        XSync(dpy_, False);
        while (XPending(dpy_)) {
            XEvent e;
            XNextEvent(dpy_, &e);
        }
    }

    // Waits for an event of `type` about a top-level window (`window`, or any
    // window that is not override-redirect when `window` is 0); returns the
    // window, or 0 on timeout.
    Window waitFor(int type, Window window, double timeoutMs)
    {
        double deadline = nowMs() + timeoutMs;
        for (;;) {
            while (XPending(dpy_)) {
                XEvent e;
                XNextEvent(dpy_, &e);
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
            poll(&p, 1, static_cast<int>(left) + 1);
            if (p.revents & POLLIN)
                XEventsQueued(dpy_, QueuedAfterReading);
        }
    }

private:
    Display *dpy_;
};

struct Launch {
    pid_t pid = -1;
    Window window = 0;
    double ms = 0;
    double clientCpuMs = 0;  // the process's CPU time, exec -> mapped
    double serverCpuMs = 0;  // the X server's CPU time meanwhile
};

// User and system CPU time of a process, from /proc (clock-tick resolution).
double cpuMs(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t end = text.rfind(')');
    if (end == std::string::npos)
        return 0;
    std::stringstream fields(text.substr(end + 2));
    std::string f;
    double ticks = 0;
    for (int i = 3; i <= 15 && fields >> f; i++)
        if (i == 14 || i == 15)
            ticks += atof(f.c_str());
    return ticks * 1000.0 / sysconf(_SC_CLK_TCK);
}

pid_t serverPid = -1;

Launch launchUntilMapped(Observer &obs, const std::vector<std::string> &argv, double timeoutMs)
{
    obs.drain();
    Launch l;
    double server0 = cpuMs(serverPid);
    double t0 = nowMs();
    l.pid = spawn(argv);
    if (l.pid > 0)
        l.window = obs.waitFor(MapNotify, 0, timeoutMs);
    l.ms = nowMs() - t0;
    l.clientCpuMs = cpuMs(l.pid);
    l.serverCpuMs = cpuMs(serverPid) - server0;
    if (!l.window) {
        fprintf(stderr, "startup-bench: no window mapped by %s\n", argv[0].c_str());
        if (l.pid > 0) {
            kill(l.pid, SIGKILL);
            waitpid(l.pid, nullptr, 0);
        }
        exit(1);
    }
    return l;
}

void finish(Observer &obs, const Launch &l, int sig = SIGKILL)
{
    kill(l.pid, sig);
    int status = 0;
    waitpid(l.pid, &status, 0);
    obs.waitFor(DestroyNotify, l.window, 30000);
    obs.drain();
}

std::vector<std::string> kestrinArgs(const Options &o, int n, const std::string &kind)
{
    return {o.kestrin,
            "-xrm", "*fontPattern: " + o.pattern,
            "-xrm", "*maxFont: " + std::to_string(n),
            "-xrm", "*maxLen: -1",
            "-xrm", std::string("*useGadget: ") + (kind == "widgets" ? "False" : "True")};
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void startupTable(Observer &obs, const Options &o)
{
    struct Row {
        int n;
        std::string kind;
        std::vector<double> floor, kestrin, client, server;
    };
    std::vector<Row> rows;
    for (int n : o.counts)
        for (const auto &k : o.kinds)
            rows.push_back({n, k, {}, {}, {}, {}});
    for (int r = 0; r < o.runs; r++) {
        for (auto &row : rows) {
            Launch f = launchUntilMapped(obs, {o.floorProgram, o.pattern, std::to_string(row.n)}, 60000);
            finish(obs, f);
            row.floor.push_back(f.ms);
            Launch k = launchUntilMapped(obs, kestrinArgs(o, row.n, row.kind), 300000);
            finish(obs, k);
            row.kestrin.push_back(k.ms);
            row.client.push_back(k.clientCpuMs);
            row.server.push_back(k.serverCpuMs);
        }
        fprintf(stderr, "startup-bench: run %d of %d done\n", r + 1, o.runs);
    }
    printf("exec -> main window mapped, median of %d runs (ms)\n", o.runs);
    printf("(kestrin cpu, server cpu: CPU time of kestrin and of the X server, exec -> mapped)\n");
    printf("%8s  %-8s %10s %10s %7s %12s %12s\n", "N", "kind", "floor", "kestrin", "ratio",
           "kestrin cpu", "server cpu");
    for (const auto &row : rows) {
        double f = median(row.floor), k = median(row.kestrin);
        printf("%8d  %-8s %10.1f %10.1f %7.1f %12.0f %12.0f\n", row.n, row.kind.c_str(), f, k,
               k / f, median(row.client), median(row.server));
    }
    // Widgets against gadgets at the same count.
    for (int n : o.counts) {
        double g = 0, w = 0;
        for (const auto &row : rows) {
            if (row.n != n)
                continue;
            (row.kind == "gadgets" ? g : w) = median(row.kestrin);
        }
        if (g > 0 && w > 0)
            printf("%8d  widgets / gadgets %.2f\n", n, w / g);
    }
    fflush(stdout);
}

// Instruction count of kestrin under callgrind from exec to the main window
// mapped: callgrind writes its totals when the process ends on SIGTERM.
long long callgrindInstructions(Observer &obs, const Options &o, int n, const std::string &kind)
{
    std::string out = harness::makeTempDir("callgrind") + "/callgrind.out";
    std::vector<std::string> argv = {"valgrind", "--tool=callgrind", "--callgrind-out-file=" + out};
    for (const auto &a : kestrinArgs(o, n, kind))
        argv.push_back(a);
    Launch l = launchUntilMapped(obs, argv, 1800000);
    finish(obs, l, SIGTERM);
    std::ifstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("summary:", 0) == 0 || line.rfind("totals:", 0) == 0)
            return atoll(line.c_str() + line.find(':') + 1);
    }
    fprintf(stderr, "startup-bench: no totals in %s\n", out.c_str());
    return -1;
}

void instructionsPerButton(Observer &obs, const Options &o)
{
    if (o.callgrindCounts.empty())
        return;
    printf("instructions per button (callgrind, exec -> mapped), (I(N) - I(1)) / (N - 1)\n");
    printf("%8s  %-8s %16s %14s\n", "N", "kind", "I(N)", "per button");
    for (const auto &k : o.kinds) {
        long long base = callgrindInstructions(obs, o, 1, k);
        printf("%8d  %-8s %16lld %14s\n", 1, k.c_str(), base, "-");
        for (int n : o.callgrindCounts) {
            long long i = callgrindInstructions(obs, o, n, k);
            printf("%8d  %-8s %16lld %14.0f\n", n, k.c_str(), i,
                   static_cast<double>(i - base) / (n - 1));
            fflush(stdout);
        }
    }
}

void pressToDialog(Observer &obs, const Options &o)
{
    Display *dpy = obs.display();
    for (int n : o.pressCounts) {
        Launch l = launchUntilMapped(obs, kestrinArgs(o, n, "gadgets"), 300000);
        // The first font button lies at the top left of row_column.
        auto parts = harness::mainWindowParts(dpy, l.window);
        if (!parts) {
            fprintf(stderr, "startup-bench: no work area in the main window at %d buttons\n", n);
            finish(obs, l, SIGTERM);
            continue;
        }
        int x = parts->rowColumn.x + 16, y = parts->rowColumn.y + 12;
        std::vector<double> times;
        for (int i = 0; i < o.presses; i++) {
            XTestFakeMotionEvent(dpy, -1, x, y, CurrentTime);
            XSync(dpy, False);
            obs.drain();
            double t0 = nowMs();
            XTestFakeButtonEvent(dpy, 1, True, CurrentTime);
            XFlush(dpy);
            Window dialog = obs.waitFor(MapNotify, 0, 20000);
            double t1 = nowMs();
            XTestFakeButtonEvent(dpy, 1, False, CurrentTime);
            XSync(dpy, False);
            if (!dialog) {
                fprintf(stderr, "startup-bench: no dialog after a press at %d,%d\n", x, y);
                break;
            }
            times.push_back(t1 - t0);
            harness::sendDeleteWindow(dpy, dialog);
            obs.waitFor(UnmapNotify, dialog, 20000);
        }
        finish(obs, l);
        if (!times.empty())
            printf("press -> sample dialog mapped at %d gadgets: median %.2f ms of %zu\n", n,
                   median(times), times.size());
        fflush(stdout);
    }
}

}  // namespace

int main(int argc, char **argv)
{
    Options o;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        auto value = [&]() -> const char * {
            if (i + 1 >= argc) {
                fprintf(stderr, "startup-bench: %s needs a value\n", a.c_str());
                exit(2);
            }
            return argv[++i];
        };
        if (a == "--runs")
            o.runs = atoi(value());
        else if (a == "--counts")
            o.counts = parseCounts(value());
        else if (a == "--kinds") {
            o.kinds.clear();
            std::stringstream ss(value());
            std::string k;
            while (std::getline(ss, k, ','))
                o.kinds.push_back(k);
        } else if (a == "--callgrind-counts")
            o.callgrindCounts = parseCounts(value());
        else if (a == "--press-counts")
            o.pressCounts = parseCounts(value());
        else if (a == "--kestrin")
            o.kestrin = value();
        else {
            fprintf(stderr,
                    "usage: startup-bench [--runs N] [--counts N,...] [--kinds gadgets,widgets]\n"
                    "       [--callgrind-counts N,...] [--press-counts N,...] [--kestrin PATH]\n");
            return 2;
        }
    }
    harness::makeHermeticEnvironment();
    harness::XServer server;
    serverPid = server.pid();
    setenv("DISPLAY", server.display().c_str(), 1);
    Observer obs(server.display());
    printf("kestrin: %s\n", o.kestrin.c_str());
    fflush(stdout);
    if (!o.counts.empty() && o.runs > 0)
        startupTable(obs, o);
    pressToDialog(obs, o);
    instructionsPerButton(obs, o);
    return 0;
}
