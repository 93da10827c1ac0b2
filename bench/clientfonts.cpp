// The client-side faces (clientFonts): what they cost the start and the
// dialog, on the machine's own faces with fontconfig's cache built.
//
//   exec -> main window mapped, clientFonts on against off (the real
//     binary, the repository's app-defaults file, the machine's X fonts),
//     interleaved;
//   mapped -> the faces counted in the list (the program's library in a
//     child process of its own, the same resources): the server's list and
//     the thread's fontconfig answer with its buttons, complete;
//   arm -> sample dialog mapped for a face (DejaVu Sans Book), against a
//     floor that opens the face with Xft, draws one string and maps one
//     window, each in a child process of its own;
//   relay: the same dialog and a scalable server font's through bench/relay
//     (20 ms round trips): arm -> mapped, and the round trips (Xlib's
//     _XReply, this program's definition counting them) of the arm to the
//     sample drawn and of an exposure of the sample;
//   fill: the list filled to its last button with N server names alone,
//     with clientFonts on and a pattern that lists no face, and with the
//     same names and the M faces, interleaved, against (N+M)/N: the wall
//     time, the same less the main loop's wait for fontconfig's answer
//     once the server's names are made, and the main thread's processor
//     time, which leaves out every wait;
//   every: the dialog of every face and of every name of the machine's X
//     font set armed and closed in one run: per kind the arms, the median
//     and worst arm -> mapped, X errors, "Unable to load font" dialogs,
//     output on standard error, and crashes (a crashed run goes on in a new
//     process after the font it stopped at).
//
// --depth N serves a screen of that depth (24 by default): on 16 bits
// libXm's colour look-up of each Xft line is not answered from the visual.
#include "benchapp.h"
#include "benchutil.h"
#include "harness.h"
#include "replies.h"

#include "fonts/clientfont.h"
#include "windows/clientlist.h"
#include "windows/fontlist.h"

#include "windows/application.h"

#include <X11/IntrinsicP.h>
#include <X11/Xft/Xft.h>
#include <X11/Xproto.h>
#include <Xm/MessageB.h>
#include <Xm/PushB.h>
#include <Xm/Xm.h>
#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <functional>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

int runs = 11;
const char face[] = "DejaVu Sans:style=Book";
const char scalableServerFont[] = "-bitstream-bitstream charter-medium-r-normal--0-0-0-0-p-0-iso8859-1";
std::string relayProgram = KESTRIN_RELAY_PATH;

double execToMapped(const std::string &display, bool clientFonts)
{
    bench::Observer observer(display, "clientfonts-bench");
    observer.drain();
    std::vector<std::string> argv = {harness::kestrinBinary(), "-xrm",
                                     std::string("*clientFonts: ") + (clientFonts ? "True" : "False")};
    double start = bench::nowMs();
    harness::Process kestrin(argv, {{"DISPLAY", display}});
    Window w = observer.waitFor(MapNotify, 0, 20000);
    double ms = bench::nowMs() - start;
    return w ? ms : -1;
}

void noteMapped(Widget, XtPointer data, XEvent *event, Boolean *)
{
    if (event->type == MapNotify && *static_cast<double *>(data) == 0)
        *static_cast<double *>(data) = bench::nowMs();
}

// kestrin's start-up in this process, with the faces listed: the time from the map to them.
double mappedToFaces(bench::App *out)
{
    bench::App app = bench::startUnrealized({"-xrm", "*clientFonts: True"});
    static double mapped = 0;
    XtAddEventHandler(app.toplevel, StructureNotifyMask, False, noteMapped, &mapped);
    XtRealizeWidget(app.toplevel);
    Widget rowColumn = XtNameToWidget(app.toplevel, "*row_column");
    while (mapped == 0 || clientFontsAwaited(rowColumn) || fontListFilling(rowColumn))
        XtAppProcessEvent(app.context, XtIMAll);
    double ms = bench::nowMs() - mapped;
    *out = app;
    return ms;
}

double armToMapped(const bench::App &app)
{
    Widget button = XtNameToWidget(app.toplevel, (std::string("*") + face).c_str());
    if (!button) {
        // Names with ':' and '=' are found by looking, not by XtNameToWidget's syntax.
        for (Widget b : fontListButtons(XtNameToWidget(app.toplevel, "*row_column")))
            if (b && std::string(XtName(b)) == face)
                button = b;
    }
    if (!button)
        return -1;
    Widget clip = XtParent(XtParent(button));
    Cardinal before = clip->core.num_popups;
    XmAnyCallbackStruct cbs = {XmCR_ARM, nullptr};
    double start = bench::nowMs();
    XtCallCallbacks(button, XmNarmCallback, &cbs);
    if (clip->core.num_popups == before)
        return -1;
    Widget shell = clip->core.popup_list[clip->core.num_popups - 1];
    double mapped = 0;
    XtAddEventHandler(shell, StructureNotifyMask, False, noteMapped, &mapped);
    while (mapped == 0)
        XtAppProcessEvent(app.context, XtIMAll);
    double ms = mapped - start;
    XtDestroyWidget(shell);
    bench::settleIdle(app);
    return ms;
}

// The floor: the face opened with Xft at the sample's size, one string drawn, one window mapped.
double floorMapped(const std::string &display)
{
    Display *dpy = XOpenDisplay(display.c_str());
    int screen = DefaultScreen(dpy);
    double start = bench::nowMs();
    XftFont *font = bench::openSampleFace(dpy, face);
    Window w = XCreateSimpleWindow(dpy, RootWindow(dpy, screen), 0, 0, 400, 60, 0,
                                   BlackPixel(dpy, screen), WhitePixel(dpy, screen));
    XSelectInput(dpy, w, StructureNotifyMask);
    XMapWindow(dpy, w);
    XftDraw *draw = XftDrawCreate(dpy, w, DefaultVisual(dpy, screen), DefaultColormap(dpy, screen));
    XftColor black;
    XftColorAllocName(dpy, DefaultVisual(dpy, screen), DefaultColormap(dpy, screen), "black", &black);
    const char text[] = "The quick brown fox jumps over the lazy dog.";
    XftDrawStringUtf8(draw, &black, font, 10, 40, reinterpret_cast<const FcChar8 *>(text),
                      sizeof text - 1);
    XEvent event;
    do
        XNextEvent(dpy, &event);
    while (event.type != MapNotify);
    XSync(dpy, False);
    double ms = bench::nowMs() - start;
    XCloseDisplay(dpy);
    return ms;
}

// Handles what is queued and what the server sends for the requests made so
// far, until nothing is; the XSync that asks is the benchmark's and not counted.
void drain(const bench::App &app)
{
    Display *dpy = XtDisplay(app.toplevel);
    for (;;) {
        uncountedSync(dpy);
        if (XEventsQueued(dpy, QueuedAlready) == 0 && !XtAppPending(app.context))
            return;
        XtAppProcessEvent(app.context, XtIMAll);
    }
}

Widget buttonNamed(Widget toplevel, const std::string &name)
{
    for (Widget b : fontListButtons(XtNameToWidget(toplevel, "*row_column")))
        if (b && XtName(b) == name)
            return b;
    return nullptr;
}

// kestrin in this process with `args`, realized, its list complete with the client faces.
bench::App startWithFaces(const std::vector<std::string> &args)
{
    bench::App app = bench::startUnrealized(args);
    XtRealizeWidget(app.toplevel);
    Widget rowColumn = XtNameToWidget(app.toplevel, "*row_column");
    while (clientFontsAwaited(rowColumn) || fontListFilling(rowColumn))
        XtAppProcessEvent(app.context, XtIMAll);
    drain(app);
    return app;
}

struct Arm {
    double mappedMs = -1;  // arm -> the dialog's MapNotify
    long replies = 0;      // arm -> mapped and drawn
    long exposure = 0;     // one exposure of the dialog's window
    double exposureMs = 0;
};

// The dialog of the button `name` armed, its round trips and time, an exposure, then closed.
Arm armCounted(const bench::App &app, const std::string &name)
{
    Arm arm;
    Widget button = buttonNamed(app.toplevel, name);
    if (!button)
        return arm;
    Widget clip = XtParent(XtParent(button));
    Cardinal before = clip->core.num_popups;
    drain(app);
    repliesCounted = 0;
    countingReplies = true;
    double start = bench::nowMs();
    fontButtonArmCallback(button, nullptr, nullptr);
    if (clip->core.num_popups == before) {
        countingReplies = false;
        return arm;
    }
    Widget shell = clip->core.popup_list[clip->core.num_popups - 1];
    double mapped = 0;
    XtAddEventHandler(shell, StructureNotifyMask, False, noteMapped, &mapped);
    while (mapped == 0)
        XtAppProcessEvent(app.context, XtIMAll);
    arm.mappedMs = mapped - start;
    drain(app);
    arm.replies = repliesCounted;

    Display *dpy = XtDisplay(app.toplevel);
    Widget box = XtNameToWidget(shell, "fontbox");
    repliesCounted = 0;
    bool exposed = false;
    start = bench::nowMs();
    XClearArea(dpy, XtWindow(box), 0, 0, 0, 0, True);
    XFlush(dpy);
    while (!exposed) {
        XEvent event;
        XtAppNextEvent(app.context, &event);
        exposed = event.type == Expose && event.xexpose.window == XtWindow(box);
        XtDispatchEvent(&event);
        while (exposed && XEventsQueued(dpy, QueuedAlready) > 0) {
            XtAppNextEvent(app.context, &event);
            XtDispatchEvent(&event);
        }
    }
    arm.exposureMs = bench::nowMs() - start;
    drain(app);
    countingReplies = false;
    arm.exposure = repliesCounted;
    XtDestroyWidget(shell);
    drain(app);
    return arm;
}

// Through the relay: a scalable server font's dialog and a face's, each armed in turn.
void relayFigures(const harness::XServer &server, int relayRuns)
{
    harness::Relay relay(relayProgram, server.display(), "10", "clientfonts-bench");
    const std::string &display = relay.display();
    std::string r = bench::inChild("clientfonts-bench", "the relay", [&] {
        setenv("DISPLAY", display.c_str(), 1);
        bench::App app = startWithFaces({"-xrm", "*clientFonts: True", "-xrm",
                                         "*fontPattern: -bitstream-bitstream charter-*", "-xrm",
                                         "*maxLen: -1"});
        std::string text;
        for (int i = 0; i < relayRuns; i++)
            for (const char *name : {scalableServerFont, face}) {
                Arm a = armCounted(app, name);
                char line[200];
                snprintf(line, sizeof line, "%d %.2f %ld %ld %.2f\n", name == face, a.mappedMs,
                         a.replies, a.exposure, a.exposureMs);
                text += line;
            }
        return text;
    });
    struct Kind {
        std::vector<double> mapped, exposureMs;
        std::vector<long> replies, exposures;
    } kinds[2];
    std::istringstream in(r);
    int isFace = 0;
    double mapped = 0, exposureMs = 0;
    long replies = 0, exposures = 0;
    while (in >> isFace >> mapped >> replies >> exposures >> exposureMs) {
        kinds[isFace].mapped.push_back(mapped);
        kinds[isFace].replies.push_back(replies);
        kinds[isFace].exposures.push_back(exposures);
        kinds[isFace].exposureMs.push_back(exposureMs);
    }
    printf("through the relay (20 ms round trips), %d arms each, the first dialog of each kind apart:\n",
           relayRuns);
    const char *names[2] = {scalableServerFont, face};
    for (int k = 0; k < 2; k++) {
        const Kind &kind = kinds[k];
        if (kind.mapped.empty()) {
            printf("  %s: no dialog\n", names[k]);
            continue;
        }
        std::vector<double> rest(kind.mapped.begin() + 1, kind.mapped.end());
        std::vector<double> restExposure(kind.exposureMs.begin() + 1, kind.exposureMs.end());
        long most = *std::max_element(kind.replies.begin() + 1, kind.replies.end());
        long mostExposure = *std::max_element(kind.exposures.begin(), kind.exposures.end());
        printf("  %s: arm -> mapped first %.1f ms, then median %.1f ms; round trips to the sample "
               "drawn first %ld, then at most %ld; an exposure: median %.1f ms, at most %ld round "
               "trips\n",
               names[k], kind.mapped.front(), bench::median(rest), kind.replies.front(), most,
               bench::median(restExposure), mostExposure);
    }
}

// The main thread's processor time, in milliseconds: what the program's own
// loop spent, without its waits (for the server, for fontconfig's thread,
// for a processor).
double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// The first and third quartiles of `v`.
std::pair<double, double> quartiles(std::vector<double> v)
{
    if (v.empty())
        return {0, 0};
    std::sort(v.begin(), v.end());
    auto at = [&v](double q) {
        double k = q * (v.size() - 1);
        size_t i = static_cast<size_t>(k);
        return i + 1 < v.size() ? v[i] + (k - i) * (v[i + 1] - v[i]) : v[i];
    };
    return {at(0.25), at(0.75)};
}

// One fill: from the realize to the last button, its wall time and the
// main thread's processor time, the buttons, when fontconfig's answer came
// and when the server's names were all made (the list no longer filling).
struct Fill {
    double ms = 0, cpuMs = 0, answeredMs = 0, serverDoneMs = 0;
    size_t buttons = 0;
    // With the faces, the time the main loop had nothing to do but wait for
    // fontconfig: from the server's last name to the answer, when the
    // answer came after it.
    double waitMs() const { return answeredMs > serverDoneMs && serverDoneMs > 0 ? answeredMs - serverDoneMs : 0; }
};

// The list filled to its last button: from the realize to every button made
// (and, with clientFonts on, the faces listed and made), in a child process.
// A `facePattern` of "" leaves clientFonts off.
Fill fill(const std::string &maxFont, const std::string &facePattern)
{
    std::string r = bench::inChild("clientfonts-bench", "the fill", [&] {
        bool clientFonts = !facePattern.empty();
        bench::App app = bench::startUnrealized(
            {"-xrm", "*fontPattern: *", "-xrm", "*maxFont: " + maxFont, "-xrm", "*maxLen: -1", "-xrm",
             std::string("*clientFonts: ") + (clientFonts ? "True" : "False"), "-xrm",
             "*clientFontPattern: " + (clientFonts ? facePattern : ":")});
        double start = bench::nowMs(), cpuStart = threadCpuMs();
        XtRealizeWidget(app.toplevel);
        Widget rowColumn = XtNameToWidget(app.toplevel, "*row_column");
        double answered = 0, serverDone = 0;
        while (clientFontsAwaited(rowColumn) || fontListFilling(rowColumn)) {
            XtAppProcessEvent(app.context, XtIMAll);
            if (answered == 0 && !clientFontsAwaited(rowColumn))
                answered = bench::nowMs() - start;
            if (serverDone == 0 && !fontListFilling(rowColumn))
                serverDone = bench::nowMs() - start;
        }
        double ms = bench::nowMs() - start, cpu = threadCpuMs() - cpuStart;
        return std::to_string(ms) + " " + std::to_string(cpu) + " " +
               std::to_string(fontListButtons(rowColumn).size()) + " " + std::to_string(answered) +
               " " + std::to_string(serverDone);
    });
    Fill f;
    sscanf(r.c_str(), "%lf %lf %zu %lf %lf", &f.ms, &f.cpuMs, &f.buttons, &f.answeredMs,
           &f.serverDoneMs);
    return f;
}

// A pattern no face of the machine has: clientFonts on, its thread and its
// boxes, and no face in the list.
const char noFacePattern[] = "family=kestrin-bench-no-such-family";

void fillFigures(const std::vector<std::string> &counts, size_t faces)
{
    printf("the fill to the last button: server names alone, with clientFonts on and no face "
           "listed (clientFontPattern %s), and with the %zu faces (medians of %d interleaved "
           "runs, quartiles in brackets; wall time, and the main thread's processor time, which "
           "leaves out its waits):\n", noFacePattern, faces, runs);
    for (const std::string &count : counts) {
        std::vector<double> alone, none, with, aloneCpu, noneCpu, withCpu, noneLessWait, lessWait,
            answers, serverDone;
        size_t n = 0, nm = 0;
        for (int i = 0; i < runs; i++) {
            Fill a = fill(count, ""), z = fill(count, noFacePattern), w = fill(count, ":");
            n = a.buttons;
            nm = w.buttons;
            alone.push_back(a.ms);
            none.push_back(z.ms);
            with.push_back(w.ms);
            aloneCpu.push_back(a.cpuMs);
            noneCpu.push_back(z.cpuMs);
            withCpu.push_back(w.cpuMs);
            noneLessWait.push_back(z.ms - z.waitMs());
            lessWait.push_back(w.ms - w.waitMs());
            answers.push_back(w.answeredMs);
            serverDone.push_back(w.serverDoneMs);
        }
        double share = n ? double(nm) / n : 0;
        auto range = [](const std::vector<double> &v) {
            auto q = quartiles(v);
            char text[64];
            snprintf(text, sizeof text, "%.1f ms [%.1f-%.1f]", bench::median(v), q.first, q.second);
            return std::string(text);
        };
        auto figure = [&](const char *what, const std::vector<double> &a, const std::vector<double> &z,
                          const std::vector<double> &w) {
            double ma = bench::median(a), mz = bench::median(z), mw = bench::median(w);
            printf("    %s: alone %s, no face %s, with the faces %s: %.3fx against their share "
                   "%.3fx (%.3f of it); clientFonts with no face +%.1f ms, the faces +%.1f ms "
                   "against their share by count +%.1f ms\n",
                   what, range(a).c_str(), range(z).c_str(), range(w).c_str(), mw / ma, share,
                   mw / ma / share, mz - ma, mw - mz, ma * (share - 1));
        };
        printf("  %zu names, %zu with the faces; fontconfig answered at %.1f ms, the list stopped "
               "filling at %.1f ms (medians):\n",
               n, nm, bench::median(answers), bench::median(serverDone));
        figure("wall", alone, none, with);
        figure("wall less the wait for fontconfig's answer", alone, noneLessWait, lessWait);
        figure("main thread's processor time", aloneCpu, noneCpu, withCpu);
    }
}

// Every button from `from` on armed and closed, in this process: one line a
// button appended to `results` as it is done (its index, arm -> mapped or
// -1, X errors, 1 for "Unable to load font", 1 for output on standard
// error, its name), and the index under way in `progress`.
void armEvery(size_t from, const std::string &results, const std::string &progress)
{
    std::string errFile = progress + ".stderr";
    FILE *err = freopen(errFile.c_str(), "a+", stderr);
    setvbuf(stderr, nullptr, _IONBF, 0);
    bench::App app = startWithFaces({"-xrm", "*clientFonts: True", "-xrm", "*fontPattern: *", "-xrm",
                                     "*maxFont: 65535", "-xrm", "*maxLen: -1"});
    Display *dpy = XtDisplay(app.toplevel);
    XSetErrorHandler(bench::countXError);
    const std::vector<Widget> buttons = fontListButtons(XtNameToWidget(app.toplevel, "*row_column"));
    FILE *out = fopen(results.c_str(), "a");
    if (from == 0)
        fprintf(out, "buttons %zu\n", buttons.size());
    fflush(out);
    for (size_t i = from; i < buttons.size(); i++) {
        if (FILE *mark = fopen(progress.c_str(), "w")) {
            fprintf(mark, "%zu\n", i);
            fclose(mark);
        }
        Widget button = buttons[i];
        Widget clip = XtParent(XtParent(button));
        Cardinal before = clip->core.num_popups;
        int xBefore = bench::xErrors;
        fseek(err, 0, SEEK_END);
        long errBefore = ftell(err);
        double start = bench::nowMs();
        fontButtonArmCallback(button, nullptr, nullptr);
        double mappedMs = -1;
        bool unloadable = false;
        if (clip->core.num_popups > before) {
            Widget shell = clip->core.popup_list[clip->core.num_popups - 1];
            double mapped = 0;
            XtAddEventHandler(shell, StructureNotifyMask, False, noteMapped, &mapped);
            double giveUp = start + 10000;
            while (mapped == 0 && bench::nowMs() < giveUp) {
                if (XtAppPending(app.context))
                    XtAppProcessEvent(app.context, XtIMAll);
                else
                    usleep(1000);
            }
            if (mapped)
                mappedMs = mapped - start;
            Widget box = XtNameToWidget(shell, "fontbox");
            XmString message = nullptr;
            XtVaGetValues(box, XmNmessageString, &message, nullptr);
            char *plain = message ? static_cast<char *>(XmStringUnparse(
                                        message, nullptr, XmCHARSET_TEXT, XmCHARSET_TEXT, nullptr,
                                        0, XmOUTPUT_ALL))
                                  : nullptr;
            unloadable = plain && strncmp(plain, "Unable to load font", 19) == 0;
            XtFree(plain);
            XmStringFree(message);
            Widget ok = XmMessageBoxGetChild(box, XmDIALOG_OK_BUTTON);
            XmPushButtonCallbackStruct data{};
            data.reason = XmCR_ACTIVATE;
            data.click_count = 1;
            XtCallCallbacks(ok, XmNactivateCallback, &data);
        }
        bench::settleIdle(app);
        XSync(dpy, False);
        fseek(err, 0, SEEK_END);
        bool said = ftell(err) > errBefore;
        fprintf(out, "%zu\t%.3f\t%d\t%d\t%d\t%s\n", i, mappedMs, bench::xErrors - xBefore,
                unloadable ? 1 : 0, said ? 1 : 0, XtName(button));
        fflush(out);
    }
    fclose(out);
}

// Runs `work` in a child process; false if it crashed or failed.
bool childRuns(const std::function<void()> &work)
{
    fflush(stdout);
    fflush(stderr);
    pid_t child = fork();
    if (child == 0) {
        work();
        _exit(0);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child)
        return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void everyFigure()
{
    std::string dir = std::filesystem::temp_directory_path() /
                      ("clientfonts-every-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::string results = dir + "/results", progress = dir + "/progress";
    // The faces' labels as the program makes them: which buttons are faces.
    std::string problem;
    auto listing = listClientFonts(":", &problem);
    std::set<std::string> faceLabels;
    for (size_t i = 0; listing && i < listing->size(); i++)
        faceLabels.insert(listing->label(i));

    struct Kind {
        long arms = 0, notMapped = 0, xErrors = 0, unloadable = 0, said = 0, crashes = 0;
        std::vector<double> mapped;
        std::string worst;
        double worstMs = 0;
        std::vector<std::string> faults;
    };
    std::map<std::string, Kind> kinds;
    double runStart = bench::nowMs();
    size_t from = 0, buttons = 0;
    std::vector<std::string> crashed;
    for (;;) {
        bool ok = childRuns([&] { armEvery(from, results, progress); });
        std::ifstream in(results);
        std::string line;
        size_t done = 0;
        while (std::getline(in, line)) {
            if (line.rfind("buttons ", 0) == 0) {
                buttons = std::stoul(line.substr(8));
                continue;
            }
            done = std::stoul(line.substr(0, line.find('\t'))) + 1;
        }
        if (ok || done >= buttons)
            break;
        size_t at = from;
        std::ifstream mark(progress);
        mark >> at;
        crashed.push_back(std::to_string(at));
        from = at + 1;
        if (from >= buttons)
            break;
    }
    double runMs = bench::nowMs() - runStart;
    std::ifstream in(results);
    std::string line;
    std::set<size_t> crashIndex;
    for (const std::string &c : crashed)
        crashIndex.insert(std::stoul(c));
    while (std::getline(in, line)) {
        if (line.rfind("buttons ", 0) == 0)
            continue;
        std::istringstream fields(line);
        size_t index = 0;
        double ms = 0;
        int xErrors = 0, unloadable = 0, said = 0;
        fields >> index >> ms >> xErrors >> unloadable >> said;
        std::string name = line.substr(line.rfind('\t') + 1);
        Kind &k = kinds[faceLabels.count(name) ? "client" : "server"];
        k.arms++;
        if (ms < 0)
            k.notMapped++;
        else
            k.mapped.push_back(ms);
        if (ms > k.worstMs) {
            k.worstMs = ms;
            k.worst = name;
        }
        k.xErrors += xErrors;
        k.unloadable += unloadable;
        k.said += said;
        if (xErrors || unloadable || said || ms < 0)
            k.faults.push_back(name + (xErrors ? " (X error)" : "") +
                               (unloadable ? " (Unable to load font)" : "") +
                               (said ? " (standard error)" : "") + (ms < 0 ? " (not mapped)" : ""));
    }
    printf("every face and every server font armed and closed in one run: %zu buttons, %.1f s, "
           "%zu crashes%s\n",
           buttons, runMs / 1000, crashed.size(), crashed.empty() ? "" : " (at buttons listed below)");
    for (const std::string &c : crashed)
        printf("  crashed at button %s\n", c.c_str());
    for (auto &[name, k] : kinds) {
        printf("  %s: %ld armed, %ld not mapped, %ld X errors, %ld \"Unable to load font\", %ld with "
               "output on standard error; arm -> mapped median %.2f ms, worst %.2f ms (%s)\n",
               name.c_str(), k.arms, k.notMapped, k.xErrors, k.unloadable, k.said,
               bench::median(k.mapped), k.worstMs, k.worst.c_str());
        size_t shown = 0;
        for (const std::string &f : k.faults)
            if (shown++ < 20)
                printf("    %s\n", f.c_str());
        if (k.faults.size() > 20)
            printf("    ... %zu in all\n", k.faults.size());
    }
    std::ifstream said(progress + ".stderr");
    std::string first;
    if (std::getline(said, first))
        printf("  standard error began: %s\n", first.c_str());
    std::filesystem::remove_all(dir);
}

}  // namespace

int main(int argc, char **argv)
{
    std::vector<std::string> figures = {"start", "relay", "fill", "every"};
    std::vector<std::string> fillCounts = {"1000", "65535"};
    int relayRuns = 11;
    std::string depth = "24", facesConfig;
    const char usage[] =
        "usage: clientfonts-bench [RUNS] [--runs N] [--figures start,relay,fill,every] "
        "[--relay-runs N] [--fill-counts 1000,65535] [--depth 24] [--faces-config FILE]\n";
    if (argc > 1 && argv[1][0] != '-') {
        runs = std::max(1, atoi(argv[1]));
        argc--;
        argv++;
    }
    if (!bench::readOptions(argc, argv, "clientfonts-bench", usage,
                            [&](const std::string &name, const char *value) {
                                if (name == "--runs")
                                    runs = std::max(1, atoi(value));
                                else if (name == "--relay-runs")
                                    relayRuns = std::max(2, atoi(value));
                                else if (name == "--figures")
                                    figures = bench::split(value);
                                else if (name == "--fill-counts")
                                    fillCounts = bench::split(value);
                                else if (name == "--depth")
                                    depth = value;
                                else if (name == "--faces-config")
                                    facesConfig = value;
                                else
                                    return false;
                                return true;
                            }))
        return 2;
    auto wants = [&](const char *figure) {
        return std::find(figures.begin(), figures.end(), figure) != figures.end();
    };
    std::string resources = harness::makeHermeticEnvironment();
    std::filesystem::copy_file(KESTRIN_APPDEFAULTS_FILE, resources + "/app-defaults/Quillane");
    /* The machine's own faces, or those of the configuration given (a desktop's font packages). */
    if (facesConfig.empty())
        unsetenv("FONTCONFIG_FILE");
    else
        setenv("FONTCONFIG_FILE", facesConfig.c_str(), 1);
    harness::XServer server(bench::systemFontPath, "1280x1024x" + depth);
    setenv("DISPLAY", server.display().c_str(), 1);
    std::string problem;
    auto listing = listClientFonts(":", &problem); /* fontconfig's cache built */
    size_t faceCount = listing ? listing->size() : 0;
    printf("client faces of the machine: %zu; a screen of depth %s\n", faceCount, depth.c_str());

    if (wants("start")) {
        std::vector<double> off, on;
        for (int i = 0; i < runs; i++) {
            off.push_back(execToMapped(server.display(), false));
            on.push_back(execToMapped(server.display(), true));
        }
        double offMs = bench::median(off), onMs = bench::median(on);
        printf("exec -> mapped, clientFonts off: %.1f ms, on: %.1f ms (%.3fx; %d runs each)\n",
               offMs, onMs, onMs / offMs, runs);

        std::vector<double> faces, arms, floors, afresh;
        for (int i = 0; i < runs; i++) {
            // What the program's thread does first, and the children here inherit done:
            // fontconfig's configuration read and its caches loaded (FcInit).
            afresh.push_back(atof(bench::inChild("clientfonts-bench", "fontconfig's start", [] {
                                      double start = bench::nowMs();
                                      FcConfig *config = FcInitLoadConfigAndFonts();
                                      double ms = bench::nowMs() - start;
                                      if (config)
                                          FcConfigDestroy(config);
                                      return std::to_string(ms);
                                  }).c_str()));
            std::string r = bench::inChild("clientfonts-bench", "the faces", [] {
                bench::App app;
                double f = mappedToFaces(&app);
                double a = armToMapped(app);
                return std::to_string(f) + " " + std::to_string(a);
            });
            double f = 0, a = 0;
            sscanf(r.c_str(), "%lf %lf", &f, &a);
            faces.push_back(f);
            arms.push_back(a);
            std::string display = server.display();
            floors.push_back(atof(bench::inChild("clientfonts-bench", "the floor", [display] {
                                      return std::to_string(floorMapped(display));
                                  }).c_str()));
        }
        double start = bench::median(afresh);
        printf("mapped -> the faces in the list: %.1f ms with fontconfig started before; its "
               "start (FcInit's configuration and caches) %.1f ms, which the program's thread "
               "does first: %.1f ms in all\n",
               bench::median(faces), start, bench::median(faces) + start);
        double arm = bench::median(arms), floor = bench::median(floors);
        printf("arm -> dialog mapped (%s): %.1f ms; floor (Xft open, one string, one window): "
               "%.1f ms (%.2fx)\n",
               face, arm, floor, arm / floor);
    }
    if (wants("relay"))
        relayFigures(server, relayRuns);
    if (wants("fill"))
        fillFigures(fillCounts, faceCount);
    if (wants("every"))
        everyFigure();
    return 0;
}
