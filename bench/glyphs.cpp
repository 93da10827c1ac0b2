// glyphs-bench: the glyph window's speed and round trips, and the window on
// every font of the machine, each figure next to a baseline measured in the
// same run on the same server.
//
// kestrin is started in this process (its library, as the in-process tests
// use it) with Characters in its sample dialogs.  A press is what the push
// button does when it is activated: its activate callbacks run.  The
// floor is plain Xlib on a connection of the benchmark's own: the same
// font loaded (XLoadQueryFont) and one window mapped, until its MapNotify.
// Runs interleave the floor and kestrin; the figures are medians.
//
//   open     Characters -> the glyph window's MapNotify (the main loop runs
//            as the program's own does, work procedures when idle), the first
//            opening of the process apart from later ones, for a 65,536-code
//            iso10646-1 font, k14 and a small iso8859-1 font
//   scroll   Page Down in the grid: a key event dispatched as the main loop
//            does, until the server has drawn (XSync); median and worst;
//            with --factor N the cells N times the font's bounds first
//            (keypad + pressed N - 1 times), the glyphs magnified
//   relay    the same through bench/relay (--delay ms each way): the round
//            trips from the press to the map, first and second opening, and
//            those of the pages (Xlib's _XReply, this program's definition
//            counting them and handing each to Xlib's), with their callers
//   outside  the real binary: an XTest click on Characters -> the glyph
//            window's MapNotify seen by the benchmark's own connection,
//            next to the same floor, here and through the relay
//   fonts    every font of the set: its dialog armed, Characters, the
//            coverage reckoned, End, the window and the dialog closed; X
//            errors, standard error, the window missing or End not at the
//            last code, time per font, RSS
//
// bench/glyphs builds and runs this program.
#include "benchapp.h"
#include "benchglyphs.h"
#include "benchutil.h"
#include "drive.h"
#include "fonts/glyphmap.h"
#include "windows/glyphwindow.h"
#include "harness.h"
#include "replies.h"
#include "windows/application.h"
#include "windows/sample/dialog.h"

#include <X11/IntrinsicP.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <Xm/MessageB.h>
#include <Xm/PushB.h>
#include <Xm/ScrollBar.h>
#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

// With `namingCallers` each counted reply wait's callers are kept (the
// hook's frame and _XReply's left out).
static bool namingCallers = false;
// Return addresses, innermost first, one entry for each reply wait. namedCallers empties it, so it
// has to be called after one opening and before the next for their callers to stay apart.
static std::vector<std::vector<void *>> replyStacks;

static void nameCallers()
{
    if (namingCallers) {
        void *frames[96];
        int n = backtrace(frames, 96);
        replyStacks.emplace_back(frames + 2, frames + n);
    }
}

namespace {

using bench::activate;
using bench::App;
using bench::coverageText;
using bench::median;
using bench::newPopup;
using bench::noteDestroyed;
using bench::noTimeOut;
using bench::nowMs;
using bench::Opened;
using bench::popups;
using bench::pressCharacters;
using bench::pressKey;
using bench::runUntil;
using bench::settle;
using bench::timedPageDown;
using bench::split;
using bench::verticalValue;

// These are full font names and not patterns, because one string serves as the program's
// fontPattern, as the argument of XLoadQueryFont in the floor and as the key compared in
// shortName.
const char unicode20[] = "-misc-fixed-medium-r-normal--20-200-75-75-c-100-iso10646-1";
const char k14[] = "-misc-fixed-medium-r-normal--14-130-75-75-c-140-jisx0208.1983-0";
const char small[] = "-misc-fixed-medium-r-semicondensed--13-120-75-75-c-60-iso8859-1";

struct Options {
    int runs = 15, pages = 200, factor = 1;
    double delayMs = 10;
    std::vector<std::string> figures{"open", "scroll", "relay", "outside", "fonts"};
    std::vector<std::string> fonts{unicode20, k14, small};
    std::string fontPath;  // the fonts figure's; default the machine's X fonts
    // A negative value means no limit, while 0 is a real limit and leaves no font to open.
    long limit = -1;       // the fonts figure's fonts, at most
};

// Fixed when the program is built, through the KESTRIN_RELAY_PATH macro.
std::string relayProgram = KESTRIN_RELAY_PATH;

// The display the program and the floor connect to: the server's or the relay's.
std::string clientDisplay;

// The floor: `font` loaded and one window mapped on a plain Xlib
// connection, until its MapNotify; ms, and the replies it waited for.
double floorOpen(Display *dpy, const char *font, long *replies)
{
    repliesCounted = 0;
    // The replies counted come from loading the font. Creating the window, selecting its events
    // and mapping it are one-way requests, and waiting for an event does not go through _XReply.
    countingReplies = true;
    double t0 = nowMs();
    // A font that the server cannot open gives null; the window is mapped all the same and the
    // time is still returned.
    XFontStruct *fs = XLoadQueryFont(dpy, font);
    Window w = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 400, 400, 0, 0, 0);
    XSelectInput(dpy, w, StructureNotifyMask);
    XMapWindow(dpy, w);
    XEvent e;
    // XWindowEvent flushes the buffered requests before it blocks, so no separate XFlush is
    // needed. Other structure events, such as a reparenting under a window manager, can come
    // first, hence the loop; it has no time limit.
    XWindowEvent(dpy, w, StructureNotifyMask, &e);
    while (e.type != MapNotify)
        XWindowEvent(dpy, w, StructureNotifyMask, &e);
    double ms = nowMs() - t0;
    // Stopped before the clean-up, whose XSync would otherwise add a reply to the floor.
    countingReplies = false;
    *replies = repliesCounted;
    XDestroyWindow(dpy, w);
    if (fs)
        XFreeFont(dpy, fs);
    // Makes the server finish destroying the window now, so that this work does not run into the
    // kestrin opening timed next.
    XSync(dpy, False);
    return ms;
}

// Lets the coverage be reckoned and the program go idle a while (the other
// work procedures of the window's making run: a window closed before they
// have ends the program, see bench/README.md), then closes the window with
// its Close.
bool closeGlyphWindow(const App &app, Widget shell)
{
    // If the coverage never shows, this gives up after runUntil's default of 60 seconds. The
    // window is closed all the same, and the failure comes back in the result.
    bool reckoned = runUntil(app, [&] { return coverageText(shell) != " "; });
    // Three turns with a 5 ms timer each give the remaining work procedures room to run; these are
    // the "15 ms idle" named in the report of everyFont.
    for (int turn = 0; turn < 3; turn++) {
        XtAppAddTimeOut(app.context, 5, noTimeOut, nullptr);
        XtAppProcessEvent(app.context, XtIMAll);
    }
    static bool gone;
    gone = false;
    // Added before Close is activated, because the shell may be gone by the time activate returns
    // to the loop.
    XtAddCallback(shell, XtNdestroyCallback, noteDestroyed, &gone);
    activate(XtNameToWidget(shell, "*Close"));
    runUntil(app, [] { return gone; });
    settle(app);
    // True only when the coverage had shown and the window was really destroyed, so callers can
    // take false as a failure of either.
    return reckoned && gone;
}

// The sample dialog of the only button, mapped.
Widget openDialog(const App &app)
{
    Widget rowColumn = XtNameToWidget(app.toplevel, "*row_column");
    WidgetList children = nullptr;
    Cardinal n = 0;
    // The array belongs to the row column widget and must not be freed.
    XtVaGetValues(rowColumn, XmNchildren, &children, XmNnumChildren, &n, nullptr);
    if (n < 1) {
        fprintf(stderr, "glyphs-bench: no font button\n");
        exit(1);
    }
    Widget box = createFontDialog(children[0]);
    XtManageChild(box);
    // The dialog's own mapping and drawing are finished here, so they do not fall into the first
    // timed press.
    settle(app);
    return box;
}

// The font's name is passed as the pattern of the font list, which is what lets openDialog take
// the first button as the font's own.
App startFor(const std::string &font)
{
    return bench::startKestrin({"-display", clientDisplay, "-geometry", "+0+0", "-xrm",
                                "*fontPattern: " + font, "-xrm", "*maxLen: -1", "-xrm",
                                "*maxFont: 10", "-xrm", "*showCharacters: True"});
}

// Where a reply was waited for: the Xlib function, the first caller outside
// Xlib, and the first function of the program's own (the executable's).
std::string symbolAt(void *address, bool *inExecutable, bool *inXlib)
{
    Dl_info info{};
    *inExecutable = *inXlib = false;
    // An address that belongs to no loaded object gives "?" with both flags false, so callerOf
    // treats it as a frame of some other library.
    if (!dladdr(address, &info) || !info.dli_fname)
        return "?";
    std::string file = info.dli_fname;
    *inXlib = file.find("libX11.so") != std::string::npos;
    static std::string self;
    if (self.empty()) {
        char buf[4096];
        // The path is resolved because dladdr reports the executable as it was started, perhaps
        // relative; realpath on the other side makes the two comparable.
        ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
        self = n > 0 ? std::string(buf, n) : "";
    }
    char real[4096];
    if (realpath(file.c_str(), real) && self == real) {
        *inExecutable = true;
        char command[8300];
        // dladdr knows only exported symbols, so the executable's functions are looked up by
        // addr2line from their offset in the image. The 1 is taken off because a return address
        // points after the call, possibly into the next function: a return address at offset
        // 0x1235 is looked up as 0x1234.
        snprintf(command, sizeof command, "addr2line -f -C -e %s %#lx 2>/dev/null", self.c_str(),
                 static_cast<unsigned long>(reinterpret_cast<char *>(address) -
                                            static_cast<char *>(info.dli_fbase) - 1));
        std::string out;
        if (FILE *p = popen(command, "r")) {
            char line[1024];
            // With -f the function's name is the first line of the output; the file and line that
            // follow are not read.
            if (fgets(line, sizeof line, p))
                out = line;
            pclose(p);
        }
        out = out.substr(0, out.find('\n'));
        // -C prints the parameters too, so "f(int)" is cut to "f".
        size_t paren = out.find('(');
        return paren == std::string::npos ? out : out.substr(0, paren);
    }
    std::string name = info.dli_sname ? info.dli_sname : "?";
    int status = 0;
    // Fails for a plain C name, which then stays as it is. On success the buffer comes from
    // malloc, hence the free.
    char *plain = abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status);
    if (plain) {
        name = plain;
        free(plain);
    }
    // Cuts path and version: for "/usr/lib/libXt.so.6" the name is followed by "(libXt)". A file
    // name without a slash is kept whole, as npos + 1 is 0.
    std::string lib = file.substr(file.rfind('/') + 1);
    return name + " (" + lib.substr(0, lib.find(".so")) + ")";
}

// Walks outward from the reply wait. For frames XQueryFont, XLoadQueryFont, a function g of libXt
// and a function f of the program, the text is "XLoadQueryFont <- g (libXt) <- f".
std::string callerOf(const std::vector<void *> &stack)
{
    std::string xlib, own;
    std::vector<std::string> outside;  // up to three library frames above Xlib
    for (void *frame : stack) {
        bool exe = false, inXlib = false;
        std::string name = symbolAt(frame, &exe, &inXlib);
        if (inXlib) {
            // Overwritten for each Xlib frame until the first frame outside, so the name that
            // stays is the outermost one, the function the outside code called. Xlib frames
            // further out, reached through a callback, do not replace it.
            if (outside.empty())
                xlib = name.substr(0, name.find(' '));
            continue;
        }
        if (exe) {
            // The counting _XReply lies in the executable too and must not pass for the program's
            // own caller.
            if (name.find("_XReply") == std::string::npos) {
                own = name;
                break;
            }
            continue;
        }
        // Further library frames are left out of the text, but the walk goes on, because the
        // program's own function may lie beyond them.
        if (outside.size() < 3)
            outside.push_back(name);
    }
    std::string text = xlib;
    for (const auto &name : outside)
        text += " <- " + name;
    if (!own.empty())
        text += " <- " + own;
    return text;
}

// Stacks that give the same text are merged into one line with their number, and the lines are
// sorted by text, not by number. Each frame of the executable costs a run of addr2line, so this
// must stay outside the timed stretches.
std::string namedCallers()
{
    std::map<std::string, int> counted;
    for (const auto &stack : replyStacks)
        counted[callerOf(stack)]++;
    std::string text;
    for (const auto &[caller, n] : counted)
        text += "      " + std::to_string(n) + "x " + caller + "\n";
    replyStacks.clear();
    return text;
}

// One font's openings and pages, in a child process of its own; its lines of text.
std::string measureFont(const Options &o, const std::string &font, bool callers)
{
    App app = startFor(font);
    Display *own = XOpenDisplay(clientDisplay.c_str());
    if (!own) {
        fprintf(stderr, "glyphs-bench: cannot open %s\n", clientDisplay.c_str());
        exit(1);
    }
    Widget box = openDialog(app);
    std::vector<double> floorMs, laterMs;
    long floorReplies = 0, firstReplies = -1, laterReplies = 0;
    double firstMs = 0;
    std::string firstCallers, laterCallers;
    for (int r = 0; r < o.runs + 1; r++) {
        long replies = 0;
        double ms = floorOpen(own, font.c_str(), &replies);
        if (r > 0) {
            floorMs.push_back(ms);
            floorReplies = std::max(floorReplies, replies);
        }
        namingCallers = callers && r < 2;
        Opened opened = pressCharacters(app, box);
        namingCallers = false;
        if (!opened.shell) {
            fprintf(stderr, "glyphs-bench: no glyph window for %s\n", font.c_str());
            exit(1);
        }
        if (r == 0) {
            firstMs = opened.ms;
            firstReplies = opened.replies;
            if (callers)
                firstCallers = namedCallers();
        } else {
            laterMs.push_back(opened.ms);
            laterReplies = std::max(laterReplies, opened.replies);
            if (callers && r == 1)
                laterCallers = namedCallers();
        }
        if (r < o.runs && !closeGlyphWindow(app, opened.shell)) {
            fprintf(stderr, "glyphs-bench: the glyph window of %s did not close\n", font.c_str());
            exit(1);
        }
        if (r == o.runs) {
            // The pages, in the window left open.
            runUntil(app, [&] { return coverageText(opened.shell) != " "; });
            settle(app);
            Widget grid = XtNameToWidget(opened.shell, "*glyph_grid");
            XmProcessTraversal(grid, XmTRAVERSE_CURRENT);
            settle(app);
            for (int f = 1; f < o.factor; f++)
                pressKey(grid, XK_KP_Add);
            settle(app);
            if (glyphCellFactor(grid) != std::min(o.factor, 4)) {
                fprintf(stderr, "glyphs-bench: the cells of %s are %dx, not %dx\n", font.c_str(),
                        glyphCellFactor(grid), o.factor);
                exit(1);
            }
            std::vector<double> pageMs;
            long pageReplies = 0;
            int moved = 0, startRow = verticalValue(opened.shell);
            for (int p = 0; p < o.pages; p++) {
                int before = verticalValue(opened.shell);
                pageMs.push_back(timedPageDown(grid, &pageReplies));
                moved += verticalValue(opened.shell) != before;
                settle(app);
            }
            std::ostringstream pages;
            pages << moved << ' ' << verticalValue(opened.shell) - startRow << ' ' << pageReplies << ' '
                  << median(pageMs) << ' ' << *std::max_element(pageMs.begin(), pageMs.end());
            std::ostringstream out;
            out << median(floorMs) << ' ' << floorReplies << ' ' << firstMs << ' ' << firstReplies << ' '
                << median(laterMs) << ' ' << *std::max_element(laterMs.begin(), laterMs.end()) << ' '
                << laterReplies << ' ' << pages.str() << '\n'
                << firstCallers << "--\n" << laterCallers;
            XCloseDisplay(own);
            return out.str();
        }
    }
    return "";
}

// Names other than the three defaults are returned whole, and they push the table's columns to the
// right.
std::string shortName(const std::string &font)
{
    if (font == unicode20)
        return "10x20 iso10646-1";
    if (font == k14)
        return "k14 jisx0208";
    if (font == small)
        return "6x13 iso8859-1";
    return font;
}

void openAndScroll(const Options &o, const char *label, bool withCallers, bool goals)
{
    printf("\n%s: Characters -> glyph window mapped (ms; %d later openings, median and slowest; the "
           "floor loads the font and maps a window, median); round trips (_XReply calls); Page Down "
           "x %d -> drawn (XSync), the cells at %dx\n",
           label, o.runs, o.pages, o.factor);
    printf("%-18s %7s %5s | %7s %5s | %7s %7s %5s | %6s %6s %7s %7s %7s\n", "font", "floor", "trips",
           "first", "trips", "later", "slowest", "trips", "moved", "rows", "trips", "page", "worst");
    std::vector<std::string> callerTexts;
    for (const auto &font : o.fonts) {
        bool callers = withCallers && font == o.fonts.front();
        std::string text = bench::inChild("glyphs-bench", shortName(font),
                                          [&] { return measureFont(o, font, callers); });
        std::istringstream in(text);
        double floorMs, firstMs, laterMs, laterWorst, pageMs, pageWorst;
        long floorReplies, firstReplies, laterReplies, pageReplies;
        int moved, rows;
        in >> floorMs >> floorReplies >> firstMs >> firstReplies >> laterMs >> laterWorst >>
            laterReplies >> moved >> rows >> pageReplies >> pageMs >> pageWorst;
        printf("%-18s %7.2f %5ld | %7.2f %5ld | %7.2f %7.2f %5ld | %6d %6d %7ld %7.2f %7.2f\n",
               shortName(font).c_str(), floorMs, floorReplies, firstMs, firstReplies, laterMs,
               laterWorst, laterReplies, moved, rows, pageReplies, pageMs, pageWorst);
        if (goals)
            printf("%-18s goals: later opening %.2fx the floor (2x), page worst %.2f ms (16 ms)\n", "",
                   laterMs / floorMs, pageWorst);
        else
            printf("%-18s goals: pages %ld round trips (0); first opening %+ld over the floor (12), "
                   "later %+ld (2)\n",
                   "", pageReplies, firstReplies - floorReplies, laterReplies - floorReplies);
        fflush(stdout);
        if (callers) {
            std::string rest;
            std::getline(in, rest);
            std::string line, first, later;
            bool past = false;
            while (std::getline(in, line)) {
                if (line == "--") {
                    past = true;
                    continue;
                }
                (past ? later : first) += line + "\n";
            }
            callerTexts.push_back("  " + shortName(font) + ", first opening's round trips by caller:\n" +
                                  first + "  later opening's:\n" + later);
        }
    }
    for (const auto &t : callerTexts)
        printf("%s", t.c_str());
    fflush(stdout);
}

// The real binary, from outside: Characters clicked (press and release,
// the button activating on the release) -> the glyph window's MapNotify,
// seen by a connection of the benchmark's own to the server; the floor on
// a connection over the same link as the program's.
void fromOutside(const Options &o, const std::string &serverDisplay, const char *label, double settleMs)
{
    printf("\n%s, the real binary: click on Characters -> glyph window mapped, seen by another "
           "client (ms; %d openings after the first, median and slowest; floor median)\n",
           label, o.runs);
    printf("%-18s %7s | %7s | %7s %7s\n", "font", "floor", "first", "later", "slowest");
    // The observer talks to the server directly even when the program goes through the relay, so
    // its clicks and the events it sees do not bear the relay's delay.
    bench::Observer obs(serverDisplay, "glyphs-bench");
    Display *dpy = obs.display();
    Display *floorDisplay = XOpenDisplay(clientDisplay.c_str());
    if (!floorDisplay) {
        fprintf(stderr, "glyphs-bench: cannot open %s\n", clientDisplay.c_str());
        exit(1);
    }
    // The list holds the first font alone; the others are not measured from outside.
    for (const auto &font : {o.fonts.front()}) {
        obs.drain();
        harness::Process kestrin({harness::kestrinBinary(), "-geometry", "+0+0", "-xrm",
                                  "*fontPattern: " + font, "-xrm", "*maxLen: -1", "-xrm",
                                  "*maxFont: 10", "-xrm", "*showFontName: True", "-xrm",
                                  "*showCharacters: True"},
                                 {{"DISPLAY", clientDisplay}});
        Window main = obs.waitFor(MapNotify, 0, 60000);
        std::optional<harness::MainWindow> parts;
        // The main window may map before its parts are in place, so they are asked for repeatedly.
        harness::waitUntil([&] { return (parts = harness::mainWindowParts(dpy, main)).has_value(); });
        if (!main || !parts) {
            fprintf(stderr, "glyphs-bench: no main window for %s\n", font.c_str());
            exit(1);
        }
        auto click = [&](harness::Point at) {
            // The pauses after motion and press let the program deal with them first, so that what
            // is timed starts from an armed button. They must be longer when the link is slower,
            // hence settleMs.
            XTestFakeMotionEvent(dpy, -1, at.x, at.y, CurrentTime);
            XSync(dpy, False);
            usleep(static_cast<useconds_t>(settleMs * 1000));  // the motion has arrived
            XTestFakeButtonEvent(dpy, 1, True, CurrentTime);
            XSync(dpy, False);
            usleep(static_cast<useconds_t>(settleMs * 1000));  // the press has arrived
            // Drops events seen up to the press, so the next MapNotify waited for comes from the
            // release.
            obs.drain();
            double t0 = nowMs();
            XTestFakeButtonEvent(dpy, 1, False, CurrentTime);
            // Only a flush: an XSync would put a wait for the server into the measured time.
            XFlush(dpy);
            return t0;
        };
        // The font button arms on the press: its dialog maps before the release.
        harness::click(serverDisplay, parts->visibleCentre(parts->rowColumn));
        Window dialog = 0;
        // Polls until the dialog is there; the last one listed is taken.
        harness::waitUntil([&] {
            auto shown = harness::dialogs(dpy, "fontbox_popup");
            dialog = shown.empty() ? 0 : shown.back().id;
            return dialog != 0;
        });
        // The buttons are read again until both are present, since the dialog may be seen before
        // its contents are; Characters is the second, and its centre is reused for all the
        // openings because the dialog stays up.
        std::optional<harness::SampleDialogWindows> windows;
        harness::waitUntil([&] {
            auto info = harness::describeWindow(dpy, dialog);
            if (info)
                windows = harness::sampleDialogWindows(dpy, *info);
            return windows && windows->buttons.size() == 2;
        });
        if (!dialog || !windows || windows->buttons.size() != 2) {
            fprintf(stderr, "glyphs-bench: no Characters in the dialog of %s\n", font.c_str());
            exit(1);
        }
        harness::Point characters = windows->buttons.back().centre();

        std::vector<double> floorMs, laterMs;
        double firstMs = 0;
        for (int r = 0; r < o.runs + 1; r++) {
            long replies = 0;
            double f = floorOpen(floorDisplay, font.c_str(), &replies);
            double t0 = click(characters);
            Window glyphs = obs.waitFor(MapNotify, 0, 60000);
            double ms = nowMs() - t0;
            if (!glyphs) {
                // A short wait is enough to tell a program that has ended from one that is still
                // running without a window, and the message says which.
                auto status = kestrin.wait(std::chrono::milliseconds(100));
                fprintf(stderr, "glyphs-bench: no glyph window for %s (kestrin %s; its standard error: %s)\n",
                        font.c_str(), status ? ("ended, status " + std::to_string(*status)).c_str() : "running",
                        kestrin.stderrText().c_str());
                exit(1);
            }
            if (r == 0) {
                firstMs = ms;
            } else {
                floorMs.push_back(f);
                laterMs.push_back(ms);
            }
            // Closed only once the program has been idle: a glyph window closed
            // before that ends the program (see bench/README.md).
            usleep(static_cast<useconds_t>((200 + 10 * settleMs) * 1000));
            // Asks for the close as a window manager would, through the window's delete protocol.
            harness::sendDeleteWindow(dpy, glyphs);
            // The window has to be gone before the next round, whose opening is recognised by a
            // new MapNotify.
            obs.waitFor(DestroyNotify, glyphs, 60000);
        }
        printf("%-18s %7.2f | %7.2f | %7.2f %7.2f\n", shortName(font).c_str(), median(floorMs), firstMs,
               median(laterMs), *std::max_element(laterMs.begin(), laterMs.end()));
        fflush(stdout);
    }
    XCloseDisplay(floorDisplay);
}

// ---------------------------------------------------------------------------
// Every font of the set.

using bench::countXError;
using bench::firstXError;
using bench::machineFontPath;
using bench::xErrors;

// Resident memory as Linux reports it: from "VmRSS:   12345 kB" strtol skips the blanks and stops
// at the unit, giving 12345. Without such a line the result is -1.
long rssKilobytes()
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

void everyFont(const Options &o)
{
    std::string fontPath = o.fontPath.empty() ? machineFontPath() : o.fontPath;
    harness::XServer server(fontPath, "1920x1200x24");
    std::string errFile = harness::makeTempDir("glyphs-bench") + "/stderr";
    // Text still in the buffer would be inherited by the child process and could be printed twice.
    fflush(stdout);
    std::string report = bench::inChild("glyphs-bench", "every font", [&] {
        // Set in the child only; the parent's copy does not change.
        clientDisplay = server.display();
        fflush(stderr);
        // Opened for reading as well, so that the loop can fetch back what a font made the program
        // or its libraries say.
        FILE *err = freopen(errFile.c_str(), "w+", stderr);
        // Unbuffered, so that ftell tells at once whether something was written.
        setvbuf(stderr, nullptr, _IONBF, 0);
        App app = bench::startKestrin({"-display", clientDisplay, "-geometry", "+0+0", "-xrm",
                                       "*fontPattern: *", "-xrm", "*maxLen: -1", "-xrm",
                                       "*maxFont: 65535", "-xrm", "*showCharacters: True"});
        Display *dpy = XtDisplay(app.toplevel);
        // Xlib's default handler ends the process at the first error; counting instead lets the
        // run go on to the next font.
        XSetErrorHandler(countXError);
        settle(app);
        Widget rowColumn = XtNameToWidget(app.toplevel, "*row_column");
        WidgetList children = nullptr;
        Cardinal count = 0;
        XtVaGetValues(rowColumn, XmNchildren, &children, XmNnumChildren, &count, nullptr);
        // A copy, since the child list belongs to the widget.
        std::vector<Widget> buttons(children, children + count);
        if (o.limit >= 0 && buttons.size() > static_cast<size_t>(o.limit))
            buttons.resize(o.limit);
        int programErrors = 0;
        long opened = 0, unloadable = 0, warned = 0, failed = 0, codes = 0, floorErrors = 0;
        std::vector<double> perFont, floorTimes, openTimes, coverageTimes;
        std::vector<std::pair<double, std::string>> slowest;
        std::vector<std::string> failures;
        long rssBefore = rssKilobytes();
        double runAt = nowMs();
        for (Widget button : buttons) {
            // The name of a font button's widget is the font's name.
            const char *name = XtName(button);
            double floorAt = nowMs();
            int floorBefore = xErrors;
            XFontStruct *fs = XLoadQueryFont(dpy, name);
            // Stays -1 for a font the server does not open, which turns off the check of the End
            // key below.
            long lastCode = -1;
            if (fs) {
                GlyphGrid grid(*fs);
                lastCode = grid.lastCode();
                codes += grid.codeCount();
                XFreeFont(dpy, fs);
            }
            // Brings in the errors of the floor's own load before the counter is read, so that
            // they are not charged to the program.
            XSync(dpy, False);
            floorTimes.push_back(nowMs() - floorAt);
            floorErrors += xErrors - floorBefore;
            int xBefore = xErrors;
            long errBefore = ftell(err);
            std::string why;
            double t0 = nowMs();
            // The font dialogs are popups of the widget two levels above the button, so that is
            // where the new one is looked for.
            Widget clip = XtParent(XtParent(button));
            std::vector<Widget> before = popups(clip);
            fontButtonArmCallback(button, nullptr, nullptr);
            Widget dialog = newPopup(clip, "fontbox_popup", before);
            // Falls back to the newest popup when one was added but none of the expected name was
            // found.
            if (!dialog && clip->core.num_popups > before.size())
                dialog = clip->core.popup_list[clip->core.num_popups - 1];
            static bool dialogGone;
            dialogGone = false;
            if (!dialog) {
                why = "no dialog";
            } else {
                XtAddCallback(dialog, XtNdestroyCallback, noteDestroyed, &dialogGone);
                Widget box = XtNameToWidget(dialog, "fontbox");
                settle(app);
                // A dialog without Characters is right for a font the server could not open, and
                // such fonts are counted apart; for a font the floor did load it is a failure.
                if (!XtNameToWidget(box, "characters")) {
                    if (fs)
                        why = "no Characters for a font the server opens";
                    else
                        unloadable++;
                } else {
                    Opened w = pressCharacters(app, box);
                    if (!w.shell) {
                        why = "no glyph window";
                    } else {
                        opened++;
                        if (!runUntil(app, [&] { return coverageText(w.shell) != " "; }))
                            why = "no coverage";
                        // Counted from t0, before the arming, so it includes the dialog and the
                        // window's mapping as well as the reckoning.
                        coverageTimes.push_back(nowMs() - t0);
                        openTimes.push_back(w.ms);
                        Widget grid = XtNameToWidget(w.shell, "*glyph_grid");
                        XmProcessTraversal(grid, XmTRAVERSE_CURRENT);
                        pressKey(grid, XK_End);
                        settle(app);
                        // The expected code comes from the floor's own load of the font, not from
                        // the window under test.
                        if (lastCode >= 0 && selectedGlyph(grid) != static_cast<unsigned>(lastCode))
                            why += (why.empty() ? "" : "; ") + std::string("End did not select the last code");
                        if (!closeGlyphWindow(app, w.shell))
                            why += (why.empty() ? "" : "; ") + std::string("not closed");
                    }
                }
                // Closes the dialog, so that the next font starts without it.
                activate(XmMessageBoxGetChild(box, XmDIALOG_OK_BUTTON));
                if (!runUntil(app, [] { return dialogGone; }, 10000))
                    why += (why.empty() ? "" : "; ") + std::string("dialog not closed");
            }
            // Collects late events and X errors while they can still be charged to this font.
            settle(app);
            double ms = nowMs() - t0;
            perFont.push_back(ms);
            slowest.emplace_back(ms, name);
            programErrors += xErrors - xBefore;
            if (xErrors > xBefore)
                why += (why.empty() ? "" : "; ") + std::string("X error: ") + firstXError;
            if (ftell(err) > errBefore) {
                warned++;
                // From the position before the font to the one now: 120 and 180 give a string of
                // 60 bytes, cut afterwards to what was really read.
                std::string said(ftell(err) - errBefore, '\0');
                fseek(err, errBefore, SEEK_SET);
                said.resize(fread(&said[0], 1, said.size(), err));
                // A stream open for both reading and writing needs a seek between the two, and the
                // next message has to land at the end.
                fseek(err, 0, SEEK_END);
                why += (why.empty() ? "" : "; ") + std::string("stderr: ") + said.substr(0, said.find('\n'));
            }
            if (!why.empty()) {
                failed++;
                failures.push_back(std::string(name) + ": " + why);
            }
        }
        double runMs = nowMs() - runAt;
        long rssAfter = rssKilobytes();
        // Sorting through reverse iterators puts the slowest font first.
        std::sort(slowest.rbegin(), slowest.rend());
        std::ostringstream out;
        char line[1500];
        snprintf(line, sizeof line,
                 "fonts: %zu names, %ld glyph windows opened (%ld codes in their grids), %ld the server "
                 "did not open (no Characters)\n"
                 "failed: %ld; X errors: %d (and %ld of the floor's own loads of fonts the server "
                 "lists but cannot open); fonts with output on standard error: %ld\n"
                 "Characters -> mapped: median %.2f ms; arm -> coverage shown: median %.2f ms\n"
                 "per font (arm, Characters, coverage, 15 ms idle, End, Close, dialog closed): median "
                 "%.2f ms, slowest %.1f ms (%s); floor (XLoadQueryFont + XFreeFont): median %.2f ms\n"
                 "whole run %.1f s; RSS %ld kB before the first font, %ld kB after the last (%+ld kB)\n",
                 buttons.size(), opened, codes, unloadable, failed, programErrors, floorErrors, warned,
                 median(openTimes), median(coverageTimes), median(perFont),
                 slowest.empty() ? 0.0 : slowest.front().first,
                 slowest.empty() ? "" : slowest.front().second.c_str(), median(floorTimes),
                 runMs / 1000, rssBefore, rssAfter, rssAfter - rssBefore);
        out << line;
        // The summary's "failed" counts all the failures, while at most 20 are listed.
        for (size_t i = 0; i < failures.size() && i < 20; i++)
            out << "  " << failures[i] << "\n";
        return out.str();
    });
    printf("\nevery font of %s\n%s", fontPath.c_str(), report.c_str());
    fflush(stdout);
}

}  // namespace

int main(int argc, char **argv)
{
    replyCounted = nameCallers;
    Options o;
    const char *usage =
        "usage: glyphs-bench [--figures open,scroll,relay,outside,fonts] [--runs N] [--pages N] [--delay MS]\n"
        "       [--factor N] [--fonts NAME,...] [--font-path PATH] [--limit N]\n";
    bool read = bench::readOptions(argc, argv, "glyphs-bench", usage,
                                   [&](const std::string &name, const char *value) {
            if (name == "--figures")
                o.figures = split(value);
            else if (name == "--runs")
                o.runs = std::max(1, atoi(value));
            else if (name == "--pages")
                o.pages = std::max(1, atoi(value));
            else if (name == "--delay")
                o.delayMs = atof(value);
            else if (name == "--factor")
                o.factor = std::max(1, std::min(4, atoi(value)));
            else if (name == "--fonts")
                o.fonts = split(value);
            else if (name == "--font-path")
                o.fontPath = value;
            else if (name == "--limit")
                o.limit = atol(value);
            else
                return false;
            return true;
        });
    if (!read)
        return 2;
    harness::makeHermeticEnvironment();
    auto wants = [&](const char *figure) {
        return std::find(o.figures.begin(), o.figures.end(), figure) != o.figures.end();
    };
    if (wants("open") || wants("scroll") || wants("relay") || wants("outside")) {
        harness::XServer server(harness::debianFontPath("standard"), "1600x1200x24");
        clientDisplay = server.display();
        if (wants("open") || wants("scroll"))
            openAndScroll(o, "local", false, true);
        if (wants("outside"))
            fromOutside(o, server.display(), "local", 20);
        if (wants("relay") || wants("outside")) {
            harness::Relay relay(relayProgram, server.display(), harness::relayDelay(o.delayMs),
                                 "glyphs-bench");
            clientDisplay = relay.display();
            char label[80];
            snprintf(label, sizeof label, "through the relay (%g ms each way)", o.delayMs);
            Options few = o;
            few.runs = std::min(o.runs, 5);
            few.pages = std::min(o.pages, 50);
            if (wants("relay"))
                openAndScroll(few, label, true, false);
            if (wants("outside"))
                fromOutside(few, server.display(), label, 4 * o.delayMs + 20);
            clientDisplay = server.display();
        }
    }
    if (wants("fonts"))
        everyFont(o);
    return 0;
}
