// clientglyphs-bench: the glyph window of client-side faces, on the
// machine's own faces (fontconfig's own configuration, its cache built),
// each figure next to a floor measured in the same run on the same server.
//
// kestrin is started in this process (its library) with clientFonts and
// Characters on; clientFontPattern lists the one face a figure is about.
//
//   open     Characters -> the glyph window's MapNotify for the largest face
//            (the most characters), against a floor on a connection of the
//            benchmark's own that opens the face with Xft at the sample's
//            size and maps one window; runs interleaved, medians
//   pages    Page Down from the first row to the last of the largest face
//            and of each face given by --faces: a key dispatched as the
//            main loop does, until the server has drawn it (XSync); the
//            median and the worst page, and Xlib's replies waited for
//   relay    the pages again through bench/relay (--delay ms each way):
//            the replies waited for while scrolling, and the opening's
//   faces    every face of the machine: its dialog, Characters, the coverage
//            reckoned, Page Down to the last row, End at the last code with
//            a glyph, the window and the dialog closed; X errors, standard
//            error, time per face
//
// bench/glyphs runs this program after glyphs-bench.
#include "benchapp.h"
#include "benchglyphs.h"
#include "benchutil.h"
#include "harness.h"
#include "replies.h"

#include "fonts/clientfont.h"
#include "windows/clientlist.h"
#include "windows/fontlist.h"
#include "windows/glyphwindow.h"
#include "windows/sample/dialog.h"

#include <X11/IntrinsicP.h>
#include <X11/Xft/Xft.h>
#include <X11/Xproto.h>
#include <X11/keysym.h>
#include <Xm/PushB.h>
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

using bench::activate;
using bench::App;
using bench::coverageText;
using bench::median;
using bench::noteDestroyed;
using bench::nowMs;
using bench::Opened;
using bench::pressCharacters;
using bench::pressKey;
using bench::runUntil;
using bench::settle;
using bench::timedPageDown;
using bench::verticalValue;

// Defaults for a run without arguments: all four figures and one named face beside the machine's
// largest. A negative limit means that every button is tried.
struct Options {
    int runs = 11;
    double delayMs = 10;
    std::vector<std::string> figures{"open", "pages", "relay", "faces"};
    // Each name is used twice, as the clientFontPattern value and as the widget name looked up by
    // buttonNamed, so it has to be spelled exactly as the list labels the face.
    std::vector<std::string> faces{"Unifont:style=Regular"};
    long limit = -1;
};

std::string relayProgram = KESTRIN_RELAY_PATH;

// The largest value the scroll bar can take. Motif keeps the value at or below maximum minus
// slider size, so with a maximum of 120 and a slider of 20 the last row is in view at 100, and the
// value never gets to 120.
int verticalEnd(Widget shell)
{
    int maximum = 0, slider = 0;
    XtVaGetValues(XtNameToWidget(shell, "*glyph_vscroll"), XmNmaximum, &maximum, XmNsliderSize,
                  &slider, nullptr);
    return maximum - slider;
}

// kestrin with clientFonts listing the faces of `pattern` alone, the list complete.
App startFor(const std::string &display, const std::string &pattern)
{
    /* A resource value takes a backslash doubled. */
    std::string value;
    // The resource converter turns each doubled backslash back into one, so a pattern holding a\-b
    // is passed as a\\-b and arrives as it was given. Passed singly, the backslash would be taken
    // as the start of an escape.
    for (char c : pattern)
        value += c == '\\' ? std::string("\\\\") : std::string(1, c);
    App app = bench::startKestrin({"-display", display, "-geometry", "+0+0", "-xrm",
                                   "*clientFonts: True", "-xrm", "*clientFontPattern: " + value,
                                   "-xrm", "*fontPattern: fixed", "-xrm",
                                   "*maxLen: -1", "-xrm", "*showFontName: True", "-xrm",
                                   "*showCharacters: True"});
    Widget rowColumn = XtNameToWidget(app.toplevel, "*row_column");
    // The list is complete only when both hold: no client faces are still awaited and the list is
    // no longer being filled. Looking for a button earlier could miss a face that is merely late.
    runUntil(app, [&] { return !clientFontsAwaited(rowColumn) && !fontListFilling(rowColumn); });
    settle(app);
    return app;
}

// Goes through the buttons of the font list, skipping null slots, and compares widget names.
// Returns nullptr when the face is not listed, which the callers must check before opening a
// dialog.
Widget buttonNamed(const App &app, const std::string &name)
{
    for (Widget b : fontListButtons(XtNameToWidget(app.toplevel, "*row_column")))
        if (b && name == XtName(b))
            return b;
    return nullptr;
}

// Returns the box inside the dialog, not its shell. everyFace reaches what it must destroy through
// XtParent of this box.
Widget openDialog(const App &app, Widget button)
{
    Widget box = createFontDialog(button);
    XtManageChild(box);
    settle(app);
    return box;
}

// Returns true only if the coverage text was filled in and the shell was then really destroyed.
// The wait for coverage comes first, so the window is not closed in the middle of the reckoning; a
// single space is the text shown until that is done.
bool closeWindow(const App &app, Widget shell)
{
    bool reckoned = runUntil(app, [&] { return coverageText(shell) != " "; });
    // Static, so that the address given to the destroy callback stays valid even if the callback
    // runs after this function has returned. It keeps its value between calls, hence the reset
    // before each use.
    static bool gone;
    gone = false;
    XtAddCallback(shell, XtNdestroyCallback, noteDestroyed, &gone);
    activate(XtNameToWidget(shell, "*Close"));
    runUntil(app, [] { return gone; });
    settle(app);
    return reckoned && gone;
}

// The floor: on a fresh connection, the face opened with Xft at the sample's size and one window mapped.
double floorOpen(const std::string &display, const std::string &face)
{
    Display *dpy = XOpenDisplay(display.c_str());
    if (!dpy)
        return -1;
    int screen = DefaultScreen(dpy);
    // The clock starts after XOpenDisplay because kestrin, too, is already connected when its
    // Characters button is pressed.
    double t0 = nowMs();
    XftFont *font = bench::openSampleFace(dpy, face.c_str());
    Window w = XCreateSimpleWindow(dpy, RootWindow(dpy, screen), 0, 0, 400, 400, 0, 0, 0);
    // StructureNotifyMask has to be selected before the window is mapped. Otherwise MapNotify
    // might not be reported to this client and the loop below would wait for ever.
    XSelectInput(dpy, w, StructureNotifyMask);
    XMapWindow(dpy, w);
    XEvent e;
    do
        XNextEvent(dpy, &e);
    while (e.type != MapNotify);
    double ms = nowMs() - t0;
    if (font)
        XftFontClose(dpy, font);
    XCloseDisplay(dpy);
    return ms;
}

// Page Down from the first row until the last is in view: pages, median and worst ms, replies.
std::string pageThrough(const App &app, Widget shell)
{
    Widget grid = XtNameToWidget(shell, "*glyph_grid");
    // The coverage reckoning is finished before the first key, so that its work does not fall into
    // the time of the first pages.
    runUntil(app, [&] { return coverageText(shell) != " "; });
    settle(app);
    std::vector<double> pageMs;
    long replies = 0;
    // The end is read afresh on each turn. The bound of 100000 pages ends the loop if Page Down
    // stops moving the view; everyFace then sees that the last row was not reached.
    for (int p = 0; p < 100000 && verticalValue(shell) < verticalEnd(shell); p++) {
        pageMs.push_back(timedPageDown(grid, &replies));
        // Settling lies outside the timed call, so work left over from one page is charged neither
        // to that page nor to the next.
        settle(app);
    }
    std::ostringstream out;
    out << pageMs.size() << ' ' << (pageMs.empty() ? 0 : median(pageMs)) << ' '
        << (pageMs.empty() ? 0 : *std::max_element(pageMs.begin(), pageMs.end())) << ' ' << replies;
    return out.str();
}

// The face of the machine with the most characters.
std::string largestFace()
{
    std::string problem;
    // The pattern ":" has no conditions and so matches every face.
    auto listing = listClientFonts(":", &problem);
    std::string best;
    FcChar32 most = 0;
    for (size_t i = 0; listing && i < listing->size(); i++) {
        FcChar32 count = listing->face(i).charset ? FcCharSetCount(listing->face(i).charset) : 0;
        // The strict comparison keeps the first of several faces with equal counts. A face without
        // a charset counts as 0 and is never chosen, and without a listing the name stays empty.
        if (count > most) {
            most = count;
            best = listing->label(i);
        }
    }
    return best;
}

// The child process hands its result back as text: five numbers on success, otherwise a reason
// such as "no button". The sscanf count tells the two apart, and a reason is printed as it stands.
void openFigure(const Options &o, const std::string &display, const std::string &face)
{
    std::string text = bench::inChild("clientglyphs-bench", face, [&] {
        App app = startFor(display, face);
        Widget button = buttonNamed(app, face);
        if (!button)
            return std::string("no button");
        Widget box = openDialog(app, button);
        std::vector<double> floors, opens;
        double first = 0;
        long replies = 0;
        // Floor and window alternate within each round, so a change in the machine's load during
        // the run touches both medians alike. Each window is closed before the next round opens
        // another.
        for (int r = 0; r < o.runs; r++) {
            floors.push_back(floorOpen(display, face));
            Opened opened = pressCharacters(app, box);
            if (!opened.shell)
                return std::string("no glyph window");
            // The first opening is also reported by itself, since it alone meets a process that
            // has not yet shown a glyph window. It still counts in the median.
            if (r == 0)
                first = opened.ms;
            opens.push_back(opened.ms);
            // The worst round is kept, not the sum, so one opening that waits for replies shows
            // even if the others do not.
            replies = std::max(replies, opened.replies);
            closeWindow(app, opened.shell);
        }
        // With a median floor of 10 ms and a median opening of 15 ms, the third field is 1.50, the
        // figure set against the goal of 2x.
        char line[256];
        snprintf(line, sizeof line, "%.2f %.2f %.2f %ld %.2f", median(floors), median(opens),
                 median(opens) / median(floors), replies, first);
        return std::string(line);
    });
    double floor = 0, open = 0, ratio = 0, first = 0;
    long replies = 0;
    if (sscanf(text.c_str(), "%lf %lf %lf %ld %lf", &floor, &open, &ratio, &replies, &first) != 5) {
        printf("%s: %s\n", face.c_str(), text.c_str());
        return;
    }
    printf("%-30s floor %6.2f ms | window %6.2f ms (the process's first %.2f ms) | %.2fx (goal 2x) "
           "| round trips %ld\n",
           face.c_str(), floor, open, first, ratio, replies);
}

// Prints one line for one face. The display decides whether the keys go straight to the server or
// through the relay; `where` only labels the line.
void pagesFigure(const std::string &display, const std::string &face, const char *where)
{
    std::string text = bench::inChild("clientglyphs-bench", face, [&] {
        App app = startFor(display, face);
        Widget button = buttonNamed(app, face);
        if (!button)
            return std::string("no button");
        Opened opened = pressCharacters(app, openDialog(app, button));
        if (!opened.shell)
            return std::string("no glyph window");
        // The replies waited for while opening are added as a fifth field after the four of
        // pageThrough, in the order the sscanf below expects.
        return pageThrough(app, opened.shell) + " " + std::to_string(opened.replies);
    });
    long pages = 0, replies = 0, openReplies = 0;
    double med = 0, worst = 0;
    if (sscanf(text.c_str(), "%ld %lf %lf %ld %ld", &pages, &med, &worst, &replies, &openReplies) != 5) {
        printf("%s: %s\n", face.c_str(), text.c_str());
        return;
    }
    printf("%-30s %s: %5ld pages | median %5.2f ms, worst %6.2f ms (goal 16) | round trips: "
           "scrolling %ld, opening %ld\n",
           face.c_str(), where, pages, med, worst, replies, openReplies);
}

// Resident memory of the calling process, read from the VmRSS line of /proc. atol skips the blanks
// after the label and stops before the unit. Returns -1 if the file or the line is not there.
long rssKilobytes()
{
    FILE *f = fopen("/proc/self/status", "r");
    long kb = -1;
    char line[256];
    while (f && fgets(line, sizeof line, f))
        if (strncmp(line, "VmRSS:", 6) == 0)
            kb = atol(line + 6);
    if (f)
        fclose(f);
    return kb;
}

void everyFace(const Options &o, const std::string &display)
{
    std::string errFile = harness::makeTempDir("clientglyphs-bench") + "/stderr";
    // Text still buffered in stdout would be copied into the child and could come out twice.
    fflush(stdout);
    std::string report = bench::inChild("clientglyphs-bench", "every face", [&] {
        FILE *err = freopen(errFile.c_str(), "w+", stderr);
        // Without buffering, each message moves the file position at once, so comparing ftell
        // before and after a face shows whether anything was written during it.
        setvbuf(stderr, nullptr, _IONBF, 0);
        App app = startFor(display, ":");
        // Set after the start because Xlib keeps one handler per process and the last one set
        // wins. Errors during the start are therefore not counted.
        XSetErrorHandler(bench::countXError);
        std::vector<Widget> buttons = fontListButtons(XtNameToWidget(app.toplevel, "*row_column"));
        // The cut is made on button slots, before null slots and fonts that are not client faces
        // are skipped, so the number of faces tried can be below the limit.
        if (o.limit >= 0 && buttons.size() > size_t(o.limit))
            buttons.resize(size_t(o.limit));
        long faces = 0, opened = 0, failed = 0, pages = 0;
        std::vector<double> perFace;
        std::vector<std::string> failures;
        double worst = 0;
        std::string worstFace;
        long rssBefore = rssKilobytes();
        double runAt = nowMs();
        for (Widget button : buttons) {
            if (!button)
                continue;
            std::string name = XtName(button);
            if (std::string(fontEntryOfButton(button).listing ? fontEntryOfButton(button).listing->kind(0) : "") != "client")
                continue; /* the server's font the program needs to start */
            faces++;
            // The error count and the file position run on over all faces; these marks let the
            // checks at the end charge only what is new to this face.
            int xBefore = bench::xErrors;
            long errBefore = ftell(err);
            double t0 = nowMs();
            // Empty means that the face passed.
            std::string why;
            Widget box = openDialog(app, button);
            Widget dialog = XtParent(box);
            Opened window = pressCharacters(app, box);
            if (!window.shell) {
                why = XtNameToWidget(box, "characters") ? "no glyph window" : "no Characters";
            } else {
                opened++;
                std::istringstream paged(pageThrough(app, window.shell));
                long n = 0;
                // Only the first field, the number of pages, is taken from the result.
                paged >> n;
                pages += n;
                Widget grid = XtNameToWidget(window.shell, "*glyph_grid");
                // Both values are read before End is pressed, since that key moves the view as
                // well and would hide a Page Down that stopped short.
                int reached = verticalValue(window.shell), end = verticalEnd(window.shell);
                pressKey(grid, XK_End);
                settle(app);
                FontListEntry entry = fontEntryOfButton(button);
                auto *listing = dynamic_cast<const ClientFontListing *>(entry.listing);
                uint32_t first = 0, last = 0;
                // The expected code comes from the face's own charset, independently of what the
                // window shows. The cast gives null for a listing of another kind, and `ends` is
                // then false.
                bool ends = listing && charsetEnds(listing->face(entry.index).charset, &first, &last);
                if (reached < end)
                    why = "Page Down did not reach the last row (" + std::to_string(reached) +
                          " of " + std::to_string(end) + " after " + std::to_string(n) + " pages)";
                if (!ends || selectedGlyph(grid) != last)
                    why = "End not at the last code with a glyph";
                if (!closeWindow(app, window.shell))
                    why = "the window did not close";
            }
            static bool gone;
            gone = false;
            XtAddCallback(dialog, XtNdestroyCallback, noteDestroyed, &gone);
            XtDestroyWidget(dialog);
            runUntil(app, [] { return gone; });
            settle(app);
            double ms = nowMs() - t0;
            perFace.push_back(ms);
            if (ms > worst) {
                worst = ms;
                worstFace = name;
            }
            // Checked only after window and dialog are gone, so that errors raised while closing
            // are charged to this face. These two checks append to a reason already found.
            if (bench::xErrors > xBefore)
                why += (why.empty() ? "" : "; ") + std::string("X error: ") + bench::firstXError;
            if (ftell(err) > errBefore)
                why += (why.empty() ? "" : "; ") + std::string("standard error written");
            if (!why.empty()) {
                failed++;
                // The report names at most 20 faces, while `failed` goes on counting.
                if (failures.size() < 20)
                    failures.push_back(name + ": " + why);
            }
        }
        std::ostringstream out;
        out << "faces " << faces << ", glyph windows opened " << opened << ", failed " << failed
            << ", pages " << pages << ", X errors " << bench::xErrors << "\n"
            << "per face (dialog, window, coverage, every page, End, closed): median "
            << median(perFace) << " ms, worst " << worst << " ms (" << worstFace << "), all "
            << (nowMs() - runAt) / 1000 << " s; RSS " << rssBefore << " -> " << rssKilobytes()
            << " kB\n";
        for (const std::string &f : failures)
            out << "  " << f << "\n";
        return out.str();
    });
    printf("%s", report.c_str());
}

}  // namespace

int main(int argc, char **argv)
{
    Options o;
    const char *usage = "usage: clientglyphs-bench [--figures open,pages,relay,faces] [--runs N] "
                        "[--delay MS] [--faces NAME,...] [--limit N]\n";
    // The callback returns false for a name it does not know. When reading fails, the program ends
    // with status 2 before a server is started.
    bool read = bench::readOptions(argc, argv, "clientglyphs-bench", usage,
                                   [&](const std::string &name, const char *value) {
                                       if (name == "--figures")
                                           o.figures = bench::split(value);
                                       else if (name == "--runs")
                                           o.runs = std::max(1, atoi(value));
                                       else if (name == "--delay")
                                           o.delayMs = atof(value);
                                       else if (name == "--faces")
                                           o.faces = bench::split(value);
                                       else if (name == "--limit")
                                           o.limit = atol(value);
                                       else
                                           return false;
                                       return true;
                                   });
    if (!read)
        return 2;
    auto wants = [&](const char *figure) {
        return std::find(o.figures.begin(), o.figures.end(), figure) != o.figures.end();
    };
    harness::makeHermeticEnvironment();
    // Has to follow makeHermeticEnvironment, so that no value set there remains, and come before
    // largestFace, the first use of fontconfig here.
    unsetenv("FONTCONFIG_FILE"); /* the machine's own faces */
    harness::XServer server(bench::systemFontPath, "1920x1200x24");
    std::string largest = largestFace();
    printf("client faces' glyph windows; the largest face of the machine: %s\n", largest.c_str());
    // The largest face comes first, and is not measured a second time if --faces names it too.
    std::vector<std::string> faces{largest};
    for (const std::string &f : o.faces)
        if (f != largest)
            faces.push_back(f);
    if (wants("open")) {
        printf("\nCharacters -> glyph window mapped, against a floor (Xft opens the face, one window "
               "mapped), medians of %d\n", o.runs);
        for (const std::string &face : faces)
            openFigure(o, server.display(), face);
    }
    if (wants("pages")) {
        printf("\nPage Down from the first row to the last -> drawn (XSync)\n");
        for (const std::string &face : faces)
            pagesFigure(server.display(), face, "here");
    }
    if (wants("relay")) {
        // The relay stands between the children and the same server. At 10 ms each way, every
        // reply waited for costs at least 20 ms, so round trips that hardly show on the direct
        // connection stand out in the page times.
        harness::Relay relay(relayProgram, server.display(), harness::relayDelay(o.delayMs),
                             "clientglyphs-bench");
        const std::string &through = relay.display();
        printf("\nthe same through the relay (%g ms each way)\n", o.delayMs);
        for (const std::string &face : faces)
            pagesFigure(through, face, "relay");
    }
    if (wants("faces")) {
        printf("\nevery face of the machine\n");
        everyFace(o, server.display());
    }
    return 0;
}
