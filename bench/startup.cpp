// startup-bench: start-up and arming figures for kestrin, each measured
// against a baseline taken in the same run on the same private X server.
// Each figure is one entry of the `figures` table at the end (--figures
// picks some); each runs on every name set (--sets), one X server per set.
//
//   startup    exec -> main window mapped, median of --runs runs, for every
//              count and button kind, interleaved with the floor program
//              (open display, same ListFonts request, map one window)
//   press      press -> sample dialog mapped (median of --presses)
//   relay      the same two through bench/relay, which holds every chunk
//              --delay ms each way, against the floor through the relay
//   callgrind  instructions per button: (I(N) - I(1)) / (N - 1), where I(N)
//              is the instruction count from exec to the main window mapped
//
// Name sets: "scale" (-kscale-*, 70,000 aliases shaped like a real server's
// XLFD names, of a font in another directory), "samedir" (-ksame-*, the same
// names as aliases of a font in their own directory, which the server lists
// about 3 times faster) and "real" (every name of the large set of Debian's
// X font packages).  maxLen is -1, so that every name gets a button; "real"
// is measured at its one count, every name.  Launches are spaced apart
// (--pause ms): a client started right after another one ended can wait
// about 65 ms for its connection set-up.  bench/startup builds and runs
// this program.
#include "benchutil.h"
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

using bench::median;
using bench::nowMs;
using bench::Observer;
using bench::parseCounts;
using bench::split;

struct Options {
    std::vector<int> counts{1000, 5000, 20000, 65535};
    std::vector<std::string> kinds{"gadgets", "widgets"};
    int runs = 7;
    std::vector<int> callgrindCounts{1000, 65535};
    std::vector<int> pressCounts{1000, 20000};
    int presses = 20;
    std::vector<int> relayCounts{1000, 20000};
    int relayRuns = 5;
    double delayMs = 10;
    int pauseMs = 250;
    std::vector<std::string> sets{"scale", "samedir", "real"};
    std::vector<std::string> figures{"startup", "press", "relay", "callgrind"};
    std::string kestrin = harness::kestrinBinary();
    std::string floorProgram = KESTRIN_FLOOR_PATH;
    std::string relayProgram = KESTRIN_RELAY_PATH;
    bool appDefaults = false;  // the repository's app-defaults file, as installed
};

// The names a run asks for: the server's font path and the pattern.
struct NameSet {
    std::string name, fontPath, pattern;
    std::vector<int> counts;  // empty: every count of the options
};

NameSet nameSet(const std::string &name)
{
    std::string fonts = KESTRIN_FIXTURE_FONTS_DIR;
    if (name == "scale")
        return {name, harness::fixtureFontPath(), "-kscale-*", {}};
    if (name == "samedir")
        return {name, fonts + "/bench/samedir,built-ins", "-ksame-*", {}};
    if (name == "real")
        return {name, harness::debianFontPath("large"), "*", {65535}};
    if (name == "standard")
        return {name, harness::debianFontPath("standard"), "*", {65535}};
    fprintf(stderr, "startup-bench: no name set %s (scale, samedir, real, standard)\n",
            name.c_str());
    exit(2);
}

// The display the programs under measurement open (DISPLAY in their
// environment): the server's own, or the relay's.
std::string clientDisplay;

pid_t spawn(const std::vector<std::string> &argv)
{
    std::vector<char *> v;
    for (const auto &a : argv)
        v.push_back(const_cast<char *>(a.c_str()));
    v.push_back(nullptr);
    std::vector<std::string> env;
    for (char **e = environ; *e; e++)
        if (strncmp(*e, "DISPLAY=", 8) != 0)
            env.push_back(*e);
    env.push_back("DISPLAY=" + clientDisplay);
    std::vector<char *> envp;
    for (auto &e : env)
        envp.push_back(const_cast<char *>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawnp(&pid, v[0], &actions, nullptr, v.data(), envp.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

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

int pauseMs = 250;

void finish(Observer &obs, const Launch &l, int sig = SIGKILL)
{
    kill(l.pid, sig);
    int status = 0;
    waitpid(l.pid, &status, 0);
    obs.waitFor(DestroyNotify, l.window, 30000);
    obs.drain();
    usleep(static_cast<useconds_t>(pauseMs) * 1000);
}

// What a figure works with: the options, the name set and its server.
struct Bench {
    const Options &o;
    const NameSet &set;
    Observer &obs;
    std::vector<int> counts() const { return set.counts.empty() ? o.counts : set.counts; }
    std::vector<int> countsOr(const std::vector<int> &wanted) const
    {
        return set.counts.empty() ? wanted : set.counts;
    }
};

std::vector<std::string> kestrinArgs(const Bench &b, int n, const std::string &kind)
{
    return {b.o.kestrin,
            "-xrm", "*fontPattern: " + b.set.pattern,
            "-xrm", "*maxFont: " + std::to_string(n),
            "-xrm", "*maxLen: -1",
            "-xrm", std::string("*useGadget: ") + (kind == "widgets" ? "False" : "True")};
}

// With --app-defaults the toolkit finds the repository's file as an
// installed one (XFILESEARCHPATH), in the hermetic environment.
void useRepositoryAppDefaults()
{
    std::string dir = harness::makeTempDir("appdefaults");
    std::ifstream in(KESTRIN_SOURCE_DIR "/app-defaults/Quillane");
    std::ofstream out(dir + "/Quillane");
    out << in.rdbuf();
    setenv("XFILESEARCHPATH", (dir + "/%N").c_str(), 1);
}

std::vector<std::string> floorArgs(const Bench &b, int n)
{
    return {b.o.floorProgram, b.set.pattern, std::to_string(n)};
}


// exec -> mapped for kestrin and the floor, interleaved; one row per count
// and kind.  `label` names the display the programs reach.
void mappedTable(const Bench &b, const std::vector<int> &counts, int runs, const char *label)
{
    struct Row {
        int n;
        std::string kind;
        std::vector<double> floor, kestrin, client, server;
    };
    std::vector<Row> rows;
    for (int n : counts)
        for (const auto &k : b.o.kinds)
            rows.push_back({n, k, {}, {}, {}, {}});
    for (int r = 0; r < runs; r++) {
        for (auto &row : rows) {
            Launch f = launchUntilMapped(b.obs, floorArgs(b, row.n), 60000);
            finish(b.obs, f);
            row.floor.push_back(f.ms);
            Launch k = launchUntilMapped(b.obs, kestrinArgs(b, row.n, row.kind), 300000);
            finish(b.obs, k);
            row.kestrin.push_back(k.ms);
            row.client.push_back(k.clientCpuMs);
            row.server.push_back(k.serverCpuMs);
        }
        fprintf(stderr, "startup-bench: %s, %s: run %d of %d done\n", b.set.name.c_str(), label,
                r + 1, runs);
    }
    printf("[%s] exec -> main window mapped%s, median of %d runs (ms)\n", b.set.name.c_str(), label,
           runs);
    printf("(kestrin cpu, server cpu: CPU time of kestrin and of the X server, exec -> mapped)\n");
    printf("%8s  %-8s %10s %10s %7s %12s %12s\n", "N", "kind", "floor", "kestrin", "ratio",
           "kestrin cpu", "server cpu");
    for (const auto &row : rows) {
        double f = median(row.floor), k = median(row.kestrin);
        printf("%8d  %-8s %10.1f %10.1f %7.1f %12.0f %12.0f\n", row.n, row.kind.c_str(), f, k,
               k / f, median(row.client), median(row.server));
    }
    // Widgets against gadgets at the same count.
    for (int n : counts) {
        double g = 0, w = 0;
        for (const auto &row : rows) {
            if (row.n != n)
                continue;
            (row.kind == "widgets" ? w : g) = median(row.kestrin);
        }
        if (g > 0 && w > 0)
            printf("%8d  widgets / gadgets %.2f\n", n, w / g);
    }
    fflush(stdout);
}

void startupFigure(const Bench &b)
{
    if (b.o.runs > 0)
        mappedTable(b, b.counts(), b.o.runs, "");
}

// Instruction count of kestrin under callgrind from exec to the main window
// mapped: callgrind writes its totals when the process ends on SIGTERM.
long long callgrindInstructions(const Bench &b, int n, const std::string &kind)
{
    std::string out = harness::makeTempDir("callgrind") + "/callgrind.out";
    std::vector<std::string> argv = {"valgrind", "--tool=callgrind", "--callgrind-out-file=" + out};
    for (const auto &a : kestrinArgs(b, n, kind))
        argv.push_back(a);
    Launch l = launchUntilMapped(b.obs, argv, 1800000);
    finish(b.obs, l, SIGTERM);
    std::ifstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("summary:", 0) == 0 || line.rfind("totals:", 0) == 0)
            return atoll(line.c_str() + line.find(':') + 1);
    }
    fprintf(stderr, "startup-bench: no totals in %s\n", out.c_str());
    return -1;
}

void callgrindFigure(const Bench &b)
{
    std::vector<int> counts = b.countsOr(b.o.callgrindCounts);
    if (counts.empty())
        return;
    printf("[%s] instructions per button (callgrind, exec -> mapped), (I(N) - I(1)) / (N - 1)\n",
           b.set.name.c_str());
    printf("%8s  %-8s %16s %14s\n", "N", "kind", "I(N)", "per button");
    for (const auto &k : b.o.kinds) {
        long long base = callgrindInstructions(b, 1, k);
        printf("%8d  %-8s %16lld %14s\n", 1, k.c_str(), base, "-");
        for (int n : counts) {
            long long i = callgrindInstructions(b, n, k);
            printf("%8d  %-8s %16lld %14.0f\n", n, k.c_str(), i,
                   static_cast<double>(i - base) / (n - 1));
            fflush(stdout);
        }
    }
}

// Press -> sample dialog mapped on the first font button, --presses times,
// each dialog closed before the next press; then as many with the dialog of
// the press before still open (each new one is kept off it), every dialog
// closed after the last.
void pressTimes(const Bench &b, const std::vector<int> &counts, const char *label)
{
    Display *dpy = b.obs.display();
    for (int n : counts) {
        // A main window large enough that the dialogs, centred over it, leave the first button free.
        std::vector<std::string> args = kestrinArgs(b, n, "gadgets");
        args.insert(args.end(), {"-geometry", "640x560+0+0"});
        Launch l = launchUntilMapped(b.obs, args, 300000);
        // The first font button lies at the top left of row_column.
        auto parts = harness::mainWindowParts(dpy, l.window);
        if (!parts) {
            fprintf(stderr, "startup-bench: no work area in the main window at %d buttons\n", n);
            finish(b.obs, l, SIGTERM);
            continue;
        }
        int x = parts->rowColumn.x + 16, y = parts->rowColumn.y + 12;
        std::vector<double> times;
        for (int i = 0; i < b.o.presses; i++) {
            XTestFakeMotionEvent(dpy, -1, x, y, CurrentTime);
            XSync(dpy, False);
            usleep(static_cast<useconds_t>(4 * b.o.delayMs * 1000));  // the motion has arrived
            b.obs.drain();
            double t0 = nowMs();
            XTestFakeButtonEvent(dpy, 1, True, CurrentTime);
            XFlush(dpy);
            Window dialog = b.obs.waitFor(MapNotify, 0, 20000);
            double t1 = nowMs();
            XTestFakeButtonEvent(dpy, 1, False, CurrentTime);
            XSync(dpy, False);
            if (!dialog) {
                fprintf(stderr, "startup-bench: no dialog after a press at %d,%d\n", x, y);
                break;
            }
            times.push_back(t1 - t0);
            harness::sendDeleteWindow(dpy, dialog);
            b.obs.waitFor(UnmapNotify, dialog, 20000);
        }
        // With a dialog open: the first one stays, each later press opens one more.
        std::vector<double> withOpen;
        std::vector<Window> open;
        for (int i = 0; i <= b.o.presses && times.size() == static_cast<size_t>(b.o.presses); i++) {
            XTestFakeMotionEvent(dpy, -1, x, y, CurrentTime);
            XSync(dpy, False);
            usleep(static_cast<useconds_t>(4 * b.o.delayMs * 1000));
            b.obs.drain();
            double t0 = nowMs();
            XTestFakeButtonEvent(dpy, 1, True, CurrentTime);
            XFlush(dpy);
            Window dialog = b.obs.waitFor(MapNotify, 0, 20000);
            double t1 = nowMs();
            XTestFakeButtonEvent(dpy, 1, False, CurrentTime);
            XSync(dpy, False);
            if (!dialog) {
                fprintf(stderr, "startup-bench: no dialog after a press at %d,%d\n", x, y);
                break;
            }
            if (i > 0)
                withOpen.push_back(t1 - t0);
            open.push_back(dialog);
        }
        finish(b.obs, l);
        if (!times.empty())
            printf("[%s] press -> sample dialog mapped%s at %d gadgets: median %.2f ms of %zu, "
                   "first %.2f ms\n",
                   b.set.name.c_str(), label, n, median(times), times.size(), times.front());
        if (!withOpen.empty())
            printf("[%s] press -> sample dialog mapped%s at %d gadgets, dialogs open: median "
                   "%.2f ms of %zu, first %.2f ms\n",
                   b.set.name.c_str(), label, n, median(withOpen), withOpen.size(),
                   withOpen.front());
        fflush(stdout);
    }
}

void pressFigure(const Bench &b) { pressTimes(b, b.countsOr(b.o.pressCounts), ""); }

// Start-up and press times with every chunk held --delay ms each way.
void relayFigure(const Bench &b)
{
    std::string serverDisplay = clientDisplay;
    harness::Relay relay(b.o.relayProgram, serverDisplay, harness::relayDelay(b.o.delayMs), "startup-bench");
    clientDisplay = relay.display();
    char label[64];
    snprintf(label, sizeof label, " through the relay (%g ms each way)", b.o.delayMs);
    std::vector<int> counts = b.countsOr(b.o.relayCounts);
    mappedTable(b, counts, b.o.relayRuns, label);
    pressTimes(b, counts, label);
    clientDisplay = serverDisplay;
}

// The figures, in the order they run.  A new figure is a function of the
// Bench and a line here.
struct Figure {
    const char *name;
    void (*run)(const Bench &);
};

const Figure figures[] = {
    {"startup", startupFigure},
    {"press", pressFigure},
    {"relay", relayFigure},
    {"callgrind", callgrindFigure},
};

}  // namespace

int main(int argc, char **argv)
{
    Options o;
    const char *usage =
        "usage: startup-bench [--figures startup,press,relay,callgrind]\n"
        "       [--sets scale,samedir,real,standard] [--runs N] [--counts N,...]\n"
        "       [--kinds gadgets,widgets] [--press-counts N,...] [--presses N]\n"
        "       [--relay-counts N,...] [--relay-runs N] [--delay MS] [--pause MS]\n"
        "       [--callgrind-counts N,...] [--kestrin PATH] [--app-defaults 1]\n";
    bool read = bench::readOptions(argc, argv, "startup-bench", usage,
                                   [&](const std::string &name, const char *value) {
            if (name == "--runs")
                o.runs = atoi(value);
            else if (name == "--counts")
                o.counts = parseCounts(value);
            else if (name == "--kinds")
                o.kinds = split(value);
            else if (name == "--callgrind-counts")
                o.callgrindCounts = parseCounts(value);
            else if (name == "--press-counts")
                o.pressCounts = parseCounts(value);
            else if (name == "--presses")
                o.presses = atoi(value);
            else if (name == "--relay-counts")
                o.relayCounts = parseCounts(value);
            else if (name == "--relay-runs")
                o.relayRuns = atoi(value);
            else if (name == "--delay")
                o.delayMs = atof(value);
            else if (name == "--pause")
                o.pauseMs = atoi(value);
            else if (name == "--sets")
                o.sets = split(value);
            else if (name == "--figures")
                o.figures = split(value);
            else if (name == "--kestrin")
                o.kestrin = value;
            else if (name == "--app-defaults")
                o.appDefaults = atoi(value) != 0;
            else
                return false;
            return true;
        });
    if (!read)
        return 2;
    for (const auto &name : o.figures) {
        bool known = false;
        for (const Figure &f : figures)
            known = known || name == f.name;
        if (!known) {
            fprintf(stderr, "startup-bench: no figure %s\n", name.c_str());
            return 2;
        }
    }
    pauseMs = o.pauseMs;
    harness::makeHermeticEnvironment();
    if (o.appDefaults)
        useRepositoryAppDefaults();
    printf("kestrin: %s\n", o.kestrin.c_str());
    fflush(stdout);
    for (const auto &setName : o.sets) {
        NameSet set = nameSet(setName);
        harness::XServer server(set.fontPath);
        serverPid = server.pid();
        clientDisplay = server.display();
        setenv("DISPLAY", server.display().c_str(), 1);
        Observer obs(server.display(), "startup-bench");
        Bench bench{o, set, obs};
        for (const Figure &f : figures)
            if (std::find(o.figures.begin(), o.figures.end(), f.name) != o.figures.end())
                f.run(bench);
    }
    return 0;
}
