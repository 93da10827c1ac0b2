// charcheck-bench: which server fonts have a character, learned from their
// metrics in the background (src/windows/fontcheck.h), on every X font of
// the machine (Debian's font path order), against floors measured in the
// same run:
//   local    every font checked for U+20B9 against a floor that loads each
//            font in turn (XLoadQueryFont + XFreeFont); a second question
//            (U+20AC) on the same fonts; the memory of the kept bits;
//   press    presses sent through XTEST (a connection of another thread)
//            while a check runs: press -> handled by the main loop's
//            dispatch, and the main connection's round trip (XSync) meanwhile;
//   relay    the check through bench/relay (--delay ms each way) against a
//            floor that pipelines every load in batches of 256 (XCB);
//   windows  the probe alone (toolkit/fontprobe.h) with its window fixed at
//            1 to 256 fonts in flight and following the connection, here
//            and through the relay.
// Verdicts of the check and of the floor's loads are compared: the same
// fonts fail.
#include "benchutil.h"
#include "harness.h"

#include "fonts/counts.h"
#include "toolkit/fontprobe.h"
#include "windows/fontcheck.h"

#include <X11/Intrinsic.h>
#include <X11/Shell.h>
#include <X11/StringDefs.h>
#include <X11/extensions/XTest.h>
#include <xcb/xcb.h>

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

using bench::nowMs;

// Measures how fast a FontCheck learns which server fonts have a character, each figure on the
// same list of font names taken from a private X server. main reads the options, starts that
// server and runs the figures asked for. local, press and relay put their questions through ask,
// which runs an Xt main loop until the check stops; windows drives a FontProbe directly through
// probeAll. A font is known throughout by its index in the name list, which is how verdicts and
// floor results are matched.
struct Options {
    std::vector<std::string> figures{"local", "press", "relay"};
    double delayMs = 20;
    int presses = 100;
    std::string fontPath;
};

std::string relayProgram = KESTRIN_RELAY_PATH;

std::vector<std::string> listNames(Display *dpy)
{
    int count = 0;
    // 65535 is the largest limit the request's 16-bit field can carry. The names are copied into
    // strings because the array goes back to Xlib at once.
    char **names = XListFonts(dpy, "*", 65535, &count);
    std::vector<std::string> list(names, names + count);
    XFreeFontNames(names);
    return list;
}

// The floor: each font loaded and freed in turn; the names that fail.
// The loads over 20 ms, and the longest, of the last loadEachInTurn.
int slowLoads = 0;
double longestLoad = 0;
std::string longestName;

// Returns the wall time of the whole pass and sets `failed` at the index of each font that gave no
// XFontStruct. The pass is strictly serial: each XLoadQueryFont waits for its reply before the
// next name is sent.
double loadEachInTurn(Display *dpy, const std::vector<std::string> &names, std::vector<bool> *failed)
{
    // Xlib's default handler ends the process on an error; this one lets the pass go on to the
    // next name. It is global to the process and stays installed afterwards.
    XSetErrorHandler(bench::countXError);
    failed->assign(names.size(), false);
    double start = nowMs();
    for (size_t i = 0; i < names.size(); ++i) {
        double began = nowMs();
        XFontStruct *fs = XLoadQueryFont(dpy, names[i].c_str());
        double took = nowMs() - began;
        // Only the load is timed, not the free; the comparison adds 1 or 0, and exactly 20 ms does
        // not count.
        slowLoads += took > 20;
        if (took > longestLoad) {
            longestLoad = took;
            longestName = names[i];
        }
        if (fs)
            XFreeFont(dpy, fs);
        else
            (*failed)[i] = true;
    }
    // XFreeFont sends a request without a reply, so the round trip makes the server finish the
    // frees before the clock is read.
    XSync(dpy, False);
    return nowMs() - start;
}

// The relay's floor: OpenFont + QueryFont for 256 fonts at a time on a plain XCB
// connection, every reply taken, the fonts closed.
double pipelinedBatches(const std::string &display, const std::vector<std::string> &names)
{
    xcb_connection_t *c = xcb_connect(display.c_str(), nullptr);
    // xcb_connect returns a connection object even when it fails, so the error has to be asked
    // for.
    if (xcb_connection_has_error(c)) {
        fprintf(stderr, "charcheck-bench: cannot connect to %s\n", display.c_str());
        exit(1);
    }
    double start = nowMs();
    for (size_t first = 0; first < names.size(); first += 256) {
        // The last batch may be short: 600 names go as 0-255, 256-511 and 512-599.
        size_t end = std::min(names.size(), first + 256);
        std::vector<std::pair<uint32_t, xcb_query_font_cookie_t>> batch;
        for (size_t i = first; i < end; ++i) {
            uint32_t fid = xcb_generate_id(c);
            // Neither request waits here. The id is chosen by the client, so the query can follow
            // the open without knowing whether it succeeded.
            xcb_open_font(c, fid, uint16_t(names[i].size()), names[i].data());
            batch.emplace_back(fid, xcb_query_font(c, fid));
        }
        for (auto &[fid, cookie] : batch) {
            xcb_generic_error_t *error = nullptr;
            // Where the open failed, the query fails as well: the reply is null and there is no
            // font to close.
            xcb_query_font_reply_t *reply = xcb_query_font_reply(c, cookie, &error);
            if (reply)
                xcb_close_font(c, fid);
            free(reply);
            free(error);
        }
        // The open is an unchecked request, so its error arrives among the events and not with the
        // query's reply; they are taken off the queue and freed after each batch.
        while (xcb_generic_event_t *event = xcb_poll_for_event(c))
            free(event);
    }
    // The closes have no reply. This round trip puts the last batch's closes inside the measured
    // time.
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    double ms = nowMs() - start;
    xcb_disconnect(c);
    return ms;
}

// What a figure needs to run an Xt main loop. The figure that opened it closes `dpy` when done.
struct App {
    XtAppContext app = nullptr;
    Display *dpy = nullptr;
    Widget shell = nullptr;
};

App openApp(const std::string &display)
{
    App a;
    XtToolkitInitialize();
    a.app = XtCreateApplicationContext();
    int argc = 1;
    char name[] = "charcheck";
    char *argv[] = {name, nullptr};
    a.dpy = XtOpenDisplay(a.app, display.c_str(), "charcheck", "Charcheck", nullptr, 0, &argc, argv);
    if (!a.dpy) {
        fprintf(stderr, "charcheck-bench: cannot open %s\n", display.c_str());
        exit(1);
    }
    Arg args[4];
    // A 200 by 200 shell at the origin lies under the point 100,100 to which press moves the
    // pointer.
    XtSetArg(args[0], XtNwidth, 200);
    XtSetArg(args[1], XtNheight, 200);
    XtSetArg(args[2], XtNx, 0);
    XtSetArg(args[3], XtNy, 0);
    a.shell = XtAppCreateShell("charcheck", "Charcheck", applicationShellWidgetClass, a.dpy, args, 4);
    XtRealizeWidget(a.shell);
    XSync(a.dpy, False);
    return a;
}

// Pairs each name with its index; the verdicts come back under that index, so ask can store them
// by position.
std::vector<std::pair<size_t, std::string>> everyFont(const std::vector<std::string> &names)
{
    std::vector<std::pair<size_t, std::string>> order;
    for (size_t i = 0; i < names.size(); ++i)
        order.emplace_back(i, names[i]);
    return order;
}

// The outcome of one question. `verdicts` is parallel to the name list, and `ms` runs to the last
// verdict where the check reported itself done.
struct Question {
    double ms = 0;
    FontCheckProgress progress;
    long requests = 0;
    std::vector<FontVerdict> verdicts;
    size_t largestWindow = 0;
};

// Puts one question to `check` and runs the main loop until the check is no longer running. The
// answer callback writes to locals of this function, so it must not return while answers can still
// come. `whileRunning`, if given, is called after each pass of the loop.
Question ask(App &a, FontCheck *check, const std::vector<std::string> &names, int32_t codePoint,
             const std::function<void()> &whileRunning = nullptr)
{
    Question q;
    // A font for which no verdict arrives stays notKnown.
    q.verdicts.assign(names.size(), FontVerdict::notKnown);
    // A negative count before the question is taken as 0: from -1 to 500 makes 500 requests, not
    // 501.
    long before = std::max(0L, fontCheckRequests(check));
    double start = nowMs(), end = 0;
    checkFonts(check, {codePoint}, everyFont(names),
               [&](const FontVerdicts &verdicts, const FontCheckProgress &progress) {
                   // Each call brings some of the verdicts, so they are merged into the vector,
                   // while the progress is replaced by the newest.
                   for (auto &[font, verdict] : verdicts)
                       q.verdicts[font] = verdict;
                   q.progress = progress;
                   if (progress.done())
                       end = nowMs();
               });
    /*
     * The answers are taken in a work procedure, after which
     * XtAppProcessEvent waits on for an event: a tick each millisecond
     * brings the loop back (the figure is taken at the last verdict).
     */
    struct Tick {
        XtAppContext app;
        XtIntervalId id;
    } tick{a.app, 0};
    // Xt's time-outs fire once, so the function sets itself up again. It is static so that the
    // lambda can name itself without a capture, which would keep it from converting to a function
    // pointer.
    static void (*const ticked)(XtPointer, XtIntervalId *) = [](XtPointer t, XtIntervalId *) {
        auto *tick = static_cast<Tick *>(t);
        tick->id = XtAppAddTimeOut(tick->app, 1, ticked, tick);
    };
    tick.id = XtAppAddTimeOut(a.app, 1, ticked, &tick);
    while (fontCheckRunning(check)) {
        XtAppProcessEvent(a.app, XtIMAll);
        // A sample taken once a pass, so a peak between two passes is not seen.
        q.largestWindow = std::max(q.largestWindow, fontCheckWindow(check));
        if (whileRunning)
            whileRunning();
    }
    // The pending time-out holds a pointer to `tick` on this stack frame, and has to go before the
    // function returns.
    XtRemoveTimeOut(tick.id);
    // `end` is still 0 if the check stopped without reporting itself done; the present time then
    // serves.
    q.ms = (end ? end : nowMs()) - start;
    q.requests = fontCheckRequests(check) - before;
    return q;
}

void printQuestion(const char *what, const Question &q)
{
    printf("  %-40s %9.1f ms  %s fonts asked of the server, %s not known, %s cannot be loaded, window up to %zu\n",
           what, q.ms, groupedCount(q.requests).c_str(), groupedCount(q.progress.notKnown).c_str(),
           groupedCount(q.progress.unloadable).c_str(), q.largestWindow);
}

long countOf(const Question &q, FontVerdict v)
{
    return std::count(q.verdicts.begin(), q.verdicts.end(), v);
}

// Runs the floor on a plain connection, closes it, and then asks three questions of one FontCheck.
// Since the same check serves all three, the printed request counts show how much the later ones
// still had to ask of the server.
void local(const Options &o, const std::string &display, const std::vector<std::string> &names)
{
    Display *dpy = XOpenDisplay(display.c_str());
    std::vector<bool> failed;
    bench::xErrors = 0;
    double floorMs = loadEachInTurn(dpy, names, &failed);
    long failures = std::count(failed.begin(), failed.end(), true);
    printf("  %-40s %9.1f ms  %s fail, %d X errors\n", "floor: XLoadQueryFont + XFreeFont each", floorMs,
           groupedCount(failures).c_str(), bench::xErrors);
    printf("  %-40s %9d loads over 20 ms; the longest %.1f ms (%s)\n", "", slowLoads, longestLoad,
           longestName.c_str());
    XCloseDisplay(dpy);

    App a = openApp(display);
    FontCheck *check = makeFontCheck(a.shell, names.size());
    Question first = ask(a, check, names, 0x20b9);
    printQuestion("check for U+20B9, every font", first);
    printf("  %-40s %9.2fx the floor; %ld have it, %ld have not\n", "", first.ms / floorMs,
           countOf(first, FontVerdict::has), countOf(first, FontVerdict::hasNot));
    long disagree = 0;
    for (size_t i = 0; i < names.size(); ++i)
        disagree += failed[i] != (first.verdicts[i] == FontVerdict::unloadable);
    printf("  %-40s %9ld fonts the floor and the check disagree on loading\n", "", disagree);
    Question second = ask(a, check, names, 0x20ac);
    printQuestion("second question, U+20AC", second);
    Question again = ask(a, check, names, 0x20b9);
    printQuestion("the first again, U+20B9", again);
    // A reference obtained from the check, so it is read before destroyFontCheck.
    const GlyphBits &bits = fontCheckBits(check);
    printf("  %-40s %9.2f MB for %s fonts (%zu charset maps besides)\n", "kept bits and records",
           bits.bytes() / 1048576.0, groupedCount(long(bits.size())).c_str(), bits.charsets());
    // Scaled by the average per font: 3 MB for 2,000 fonts would print as 19.86 MB. With few fonts
    // a single block would swamp that average.
    if (bits.size() >= 1000) /* the bits' blocks are 512 KB */
        printf("  %-40s %9.2f MB at 13,242 fonts of the same mix\n", "", bits.bytes() / 1048576.0 * 13242 / double(bits.size()));
    destroyFontCheck(check);
    XtCloseDisplay(a.dpy);
    (void)o;
}

void press(const Options &o, const std::string &display, const std::vector<std::string> &names,
           const char *probeDisplay = nullptr)
{
    // Two threads take part: `sender` makes the presses on its own connection, while this one runs
    // the check and dispatches them. They share `handled` and `running`, which are atomic, and
    // `sentAt`, which is guarded by `lock`.
    App a = openApp(display);
    XtPopup(a.shell, XtGrabNone);
    XSync(a.dpy, False);
    std::atomic<int> handled{0};
    std::vector<double> sentAt(size_t(o.presses), 0), latency;
    std::mutex lock;
    XtAddEventHandler(a.shell, ButtonPressMask, False,
                      [](Widget, XtPointer data, XEvent *, Boolean *) {
                          static_cast<std::atomic<int> *>(data)->fetch_add(1);
                      },
                      &handled);
    XSync(a.dpy, False); /* the shell's ButtonPressMask in force before the first press */
    std::atomic<bool> running{true};
    std::thread sender([&] {
        Display *d = XOpenDisplay(display.c_str());
        XTestFakeMotionEvent(d, -1, 100, 100, 0);
        XSync(d, False);

        for (int i = 0; i < o.presses && running; ++i) {
            // A pause of 10 to 20 ms that varies from press to press: 10 ms for i = 0, 17.919 ms
            // for i = 1, 15.838 ms for i = 2.
            usleep(10000 + (i * 7919 % 10000));
            {
                std::lock_guard<std::mutex> g(lock);
                // Stored before the press is sent, so the time is there by the time the main loop
                // sees the press handled.
                sentAt[size_t(i)] = nowMs();
            }
            XTestFakeButtonEvent(d, 1, True, 0);
            XTestFakeButtonEvent(d, 1, False, 0);
            XSync(d, False);
            // One press is in flight at a time, so the n-th handled is the n-th sent and `sentAt`
            // can be read by count. `running` is tested as well, because nothing dispatches a
            // press once the check has ended.
            while (handled.load() <= i && running)
                usleep(200);
        }
        XCloseDisplay(d);
    });
    FontCheck *check = makeFontCheck(a.shell, names.size(), probeDisplay);
    int seen = 0;
    std::vector<double> syncs;
    double lastSync = nowMs();
    Question q = ask(a, check, names, 0x20b9, [&] {
        int now = handled.load();
        // The handler only counts; the latency is taken here, after the loop's pass. `seen`
        // catches up with `now` even if one pass handled several presses.
        if (now > seen) {
            std::lock_guard<std::mutex> g(lock);
            for (; seen < now; ++seen)
                latency.push_back(nowMs() - sentAt[size_t(seen)]);
        }
        // A new round trip starts only when more than 10 ms have gone by since the last, which
        // limits how much the measurement itself loads the connection.
        if (nowMs() - lastSync > 10) {
            double start = nowMs();
            XSync(a.dpy, False);
            syncs.push_back(nowMs() - start);
            lastSync = nowMs();
        }
    });
    // Cleared before the join: the sender may be waiting for a press that no loop will dispatch
    // any more, and the join would then never return.
    running = false;
    sender.join();
    // Sorted so that back() is the worst. Presses the check did not live to see handled are
    // missing, so the size may be below --presses.
    std::sort(latency.begin(), latency.end());
    std::sort(syncs.begin(), syncs.end());
    printQuestion(probeDisplay ? "check for U+20B9 with presses, relay" : "check for U+20B9 with presses", q);
    if (!latency.empty()) {
        printf("  %-40s %9.1f ms median, %.1f ms worst of %zu presses handled during the check\n",
               "press -> handled", bench::median(latency), latency.back(), latency.size());
        long over = std::count_if(latency.begin(), latency.end(), [](double ms) { return ms > 20; });
        printf("  %-40s %9ld over 20 ms:", "", over);
        for (double ms : latency)
            if (ms > 20)
                printf(" %.1f", ms);
        printf("\n");
    }
    if (!syncs.empty())
        printf("  %-40s %9.2f ms median, %.1f ms worst of %zu\n", "main connection's round trip meanwhile",
               bench::median(syncs), syncs.back(), syncs.size());
    destroyFontCheck(check);
    XtCloseDisplay(a.dpy);
}

// Every font through the probe alone, its window fixed (0: following the connection).
double probeAll(const std::string &display, const std::vector<std::string> &names, size_t window,
                size_t *largest)
{
    // Connects a probe of its own, with no Xt loop around it, and returns the time until it is no
    // longer busy. `largest` receives the widest window seen between polls.
    std::unique_ptr<FontProbe> probe = FontProbe::connect(display.c_str());
    if (!probe) {
        fprintf(stderr, "charcheck-bench: the probe cannot connect to %s\n", display.c_str());
        exit(1);
    }
    probe->fixWindow(window);
    double start = nowMs();
    probe->ask(everyFont(names));
    long answered = 0;
    *largest = 0;
    while (probe->busy()) {
        if (!probe->more()) {
            // Sleeps until the connection is readable, for one second at most, after which the
            // loop looks at the probe again.
            pollfd fd{probe->fd(), POLLIN, 0};
            ::poll(&fd, 1, 1000);
        }
        // A false return ends the loop early; the count of answers then shows the shortfall on
        // standard error, and the time so far is still returned.
        if (!probe->poll([&](ProbedFont &) { ++answered; }))
            break;
        *largest = std::max(*largest, probe->window());
    }
    double ms = nowMs() - start;
    if (answered != long(names.size()))
        fprintf(stderr, "charcheck-bench: %ld of %zu fonts answered\n", answered, names.size());
    return ms;
}

void windows(const Options &o, const std::string &display, const std::vector<std::string> &names)
{
    // The relay has to live as long as the function, because `far` refers to its display name.
    harness::Relay through(relayProgram, display, harness::relayDelay(o.delayMs), "charcheck-bench");
    const std::string &far = through.display();
    // 0 comes last and leaves the window to follow the connection.
    for (size_t window : {size_t(1), size_t(2), size_t(16), size_t(64), size_t(256), size_t(0)}) {
        size_t largest = 0;
        double here = probeAll(display, names, window, &largest);
        char label[64];
        // The label is made after the local run, since a following window is described by the size
        // it reached, which is known only then.
        snprintf(label, sizeof label, window ? "window %zu" : "window following (up to %zu here)",
                 window ? window : largest);
        printf("  %-40s %9.1f ms here", label, here);
        // Windows of 1 and 2 run only here. With one font in flight each costs at least a round
        // trip, so at 20 ms each way 10,000 fonts would take 400 s through the relay.
        if (window >= 16 || window == 0) {
            // This overwrites `largest`, so the figure printed below is the relay's, while the
            // label keeps the local one.
            double there = probeAll(far, names, window, &largest);
            printf(", %9.1f ms through the relay", there);
            if (!window)
                printf(" (up to %zu)", largest);
        }
        printf("\n");
    }
}

void relay(const Options &o, const std::string &display, const std::vector<std::string> &names)
{
    harness::Relay through(relayProgram, display, harness::relayDelay(o.delayMs), "charcheck-bench");
    const std::string &far = through.display();
    // The floor goes through the same relay as the check, so both pay the same delay and their
    // ratio can be compared.
    double floorMs = pipelinedBatches(far, names);
    printf("  %-40s %9.1f ms\n", "floor: batches of 256, pipelined", floorMs);
    // The toolkit's connection is direct; only the check's is given the relay's display.
    App a = openApp(display);
    FontCheck *check = makeFontCheck(a.shell, names.size(), far.c_str());
    Question q = ask(a, check, names, 0x20b9);
    printQuestion("check for U+20B9 through the relay", q);
    printf("  %-40s %9.2fx the floor\n", "", q.ms / floorMs);
    // The first check and its display are gone before press opens its own pair; the relay stays up
    // for it.
    destroyFontCheck(check);
    XtCloseDisplay(a.dpy);
    printf("presses during the check through the relay (the program's own connection direct)\n");
    press(o, display, names, far.c_str());
}

}  // namespace

int main(int argc, char **argv)
{
    Options o;
    bool read = bench::readOptions(
        argc, argv, "charcheck-bench",
        "usage: charcheck-bench [--figures local,press,relay,windows] [--delay MS] [--presses N] [--font-path PATH]\n",
        [&](const std::string &name, const char *value) {
            if (name == "--figures")
                o.figures = bench::split(value);
            else if (name == "--delay")
                o.delayMs = atof(value);
            else if (name == "--presses")
                o.presses = atoi(value);
            else if (name == "--font-path")
                o.fontPath = value;
            else
                return false;
            return true;
        });
    if (!read)
        return 2;
    // Has to precede every other Xlib call, as press uses Xlib from a second thread.
    XInitThreads();
    harness::makeHermeticEnvironment();
    std::string fontPath = o.fontPath.empty() ? bench::machineFontPath() : o.fontPath;
    harness::XServer server(fontPath, "1600x1200x24");
    Display *dpy = XOpenDisplay(server.display().c_str());
    // Listed once over a short-lived connection, so that every figure works on the same names in
    // the same order.
    std::vector<std::string> names = listNames(dpy);
    XCloseDisplay(dpy);
    printf("%s names of %s\n", groupedCount(long(names.size())).c_str(), fontPath.c_str());
    // The figures run in the order below, whatever order --figures gives: "relay,local" still runs
    // local first. A name that matches none of them is passed over.
    auto wants = [&](const char *figure) {
        return std::find(o.figures.begin(), o.figures.end(), figure) != o.figures.end();
    };
    if (wants("local")) {
        printf("local\n");
        local(o, server.display(), names);
    }
    if (wants("press")) {
        printf("presses during the check\n");
        press(o, server.display(), names);
    }
    if (wants("relay")) {
        printf("through the relay (%g ms each way)\n", o.delayMs);
        relay(o, server.display(), names);
    }
    if (wants("windows")) {
        printf("the probe alone, fonts in flight\n");
        windows(o, server.display(), names);
    }
    return 0;
}
