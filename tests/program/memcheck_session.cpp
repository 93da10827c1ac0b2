// memcheck_session: runs kestrin under valgrind's memcheck on a private Xvfb
// through a scripted session (start, N sample dialogs closed alternately by
// "Close" and by the window manager's close, the help dialog closed both
// ways, Exit > Quit), once with 10 sample dialogs and once with 60, and
// prints valgrind's summaries.  Then the same with the client-side fonts
// (clientFonts) on the fixture faces: the dialogs go round the server's
// two fonts and every face, each face's dialog given a new size (40
// pixels, typed) before it closes, twice round (Xft's cache of closed
// fonts is full by then) and five times more: there the memory
// still reachable is taken from the running program (valgrind's vgdb) after
// the second round and after the seventh, so that what the libraries set
// up once, differently from run to run, is in both figures.  Exit status 0 when valgrind found no invalid
// read or write and no definite leak outside the suppressions file (library
// noise) in either run, kestrin ended with status 0 both times, and the
// memory still reachable at the end did not grow with the 50 more closed
// dialogs (a closed dialog must leave nothing behind, not even memory that
// something still points to).
//
//   memcheck_session SUPPRESSIONS [LOG_PREFIX]
#include "drive.h"
#include "harness.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <thread>

using namespace harness;
using namespace std::chrono_literals;

namespace {

// Still-reachable bytes that 50 more closed dialogs may add: the toolkit's
// and Xlib's buffers and tables settle at sizes that vary a little from run
// to run.  A dialog that left its Xft drawing context behind added about
// 130 bytes each.
const long reachableGrowthAllowed = 1024;

// What a session runs: how many times round the font buttons (a sample
// dialog each), and whether over the client faces too.
struct Plan {
    int rounds;
    bool clientFaces;
    int laterRounds = 0;  // more rounds, measured apart from the first
};

struct Session {
    bool ran = false;         // the session went through to Quit
    std::string why;          // what went wrong, if it did not
    std::optional<int> status;
    int samples = 0;          // sample dialogs opened and closed
    // With laterRounds: still reachable after the rounds, and after the later ones.
    long reachableBefore = -1, reachableAfter = -1;
    long stillReachable = -1; // bytes
};

std::string readFile(const std::string &path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The fixture faces, as fontconfig lists them.
size_t fixtureFaces()
{
    static size_t count = 0;
    if (!count) {
        CommandResult r = run({"fc-list", ":", "file", "index"},
                              {{"FONTCONFIG_FILE", clientFixtureConfig()}});
        count = std::count(r.out.begin(), r.out.end(), '\n');
    }
    return count;
}

// The font buttons a session goes round: the server's two fonts, and the faces.
int buttonsOf(const Plan &plan)
{
    return 2 + (plan.clientFaces ? static_cast<int>(fixtureFaces()) : 0);
}

// Runs the session of `plan`; valgrind's log goes to `log`.
Session runSession(const Plan &plan, const std::string &suppressions, const std::string &log)
{
    Session result;
    XServer server;
    Display *dpy = XOpenDisplay(server.display().c_str());
    if (!dpy) {
        result.why = "cannot open the private display";
        return result;
    }
    tolerateVanishingWindows();

    std::vector<std::string> argv = {
        "valgrind", "--tool=memcheck", "--leak-check=full", "--show-leak-kinds=definite",
        "--errors-for-leak-kinds=definite", "--error-exitcode=99", "--num-callers=40",
        "--suppressions=" + suppressions, "--log-file=" + log, kestrinBinary(), "-xrm",
        "*fontPattern: kf-*"};
    std::map<std::string, std::optional<std::string>> env = {{"DISPLAY", server.display()}};
    if (plan.clientFaces) {
        // Widget buttons, whose windows the session finds, in one column
        // that shows every label whole.
        argv.insert(argv.end(), {"-geometry", "1000x700+0+0", "-xrm", "*clientFonts: True", "-xrm",
                                 "*maxLen: -1", "-xrm", "*useGadget: False", "-xrm",
                                 "*showFontName: True"});
        env["FONTCONFIG_FILE"] = clientFixtureConfig();
    }
    Process valgrind(argv, env);
    auto fail = [&](const std::string &why) {
        result.why = why + "\n" + valgrind.stderrText();
        XCloseDisplay(dpy);
        return result;
    };
    auto shell = waitForMainShell(dpy, 120s);
    std::string why = "kestrin's main window did not appear";
    auto parts = shell ? mainWindowParts(dpy, shell->id, &why) : std::nullopt;
    if (!parts)
        return fail(why);
    // The buttons to press in turn: the two server fonts, or those and every face.
    std::vector<Point> buttons;
    if (plan.clientFaces) {
        const size_t count = buttonsOf(plan);
        std::vector<ChildGeometry> shown;
        waitUntil([&] { return (shown = mappedChildren(dpy, parts->rowColumn.id)).size() == count; },
                  120s, 20ms);
        if (shown.size() != count)
            return fail(std::to_string(shown.size()) + " buttons, not the " +
                        std::to_string(count) + " of the server's fonts and the faces");
        std::sort(shown.begin(), shown.end(), [](const ChildGeometry &a, const ChildGeometry &b) {
            return std::make_pair(a.x, a.y) < std::make_pair(b.x, b.y);
        });
        for (const ChildGeometry &b : shown)
            buttons.push_back({parts->rowColumn.x + b.x + 20, parts->rowColumn.y + b.y + b.height / 2});
    } else {
        for (int i = 0; i < 2; i++)
            buttons.push_back(fontButtonPoint(parts->rowColumn, i, 2));
    }
    // A face's dialog: 40 pixels typed into its size field (the second stop
    // after the button row), Return (a face of bitmaps opens its nearest
    // size).  The program takes the keys before the close that follows
    // them: xdotool ends once the server has them.
    auto newSize = [&](const WindowInfo &dialog) {
        return xdotool(server.display(), {"mousemove", "--sync", std::to_string(dialog.x + 8),
                                          std::to_string(dialog.y + 8)})
                       .status == 0 &&
               xdotool(server.display(), {"key", "Tab", "Tab", "End", "BackSpace", "BackSpace",
                                          "BackSpace", "4", "0", "Return"})
                       .status == 0;
    };
    // Close: a click in the middle of the dialog's bottom; with Copy beside
    // it (showFontName) Close is the button row's first, a gadget: the
    // pointer in the dialog, the focus on it (Tab from the size field) and
    // space.
    auto closeByButton = [&](const WindowInfo &dialog, bool fromSizeField) {
        if (!plan.clientFaces) {
            click(server.display(), closeButtonCentre(dialog));
            return;
        }
        xdotool(server.display(), {"mousemove", "--sync", std::to_string(dialog.x + 8),
                                   std::to_string(dialog.y + 8)});
        if (fromSizeField)
            xdotool(server.display(), {"key", "Tab"});
        xdotool(server.display(), {"key", "space"});
    };
    auto waitForDialogs = [&](const char *instance, size_t n) {
        std::vector<WindowInfo> found;
        waitUntil([&] { return (found = dialogs(dpy, instance)).size() == n; }, 60s, 20ms);
        return found;
    };
    Window lastClosed = None;
    auto openAndClose = [&](Point at, const char *instance, bool byButton, bool resize = false) {
        click(server.display(), at);
        auto shown = waitForDialogs(instance, 1);
        if (shown.size() != 1)
            return false;
        if (resize) {
            if (!newSize(shown[0]))
                return false;
            shown = waitForDialogs(instance, 1);
            if (shown.size() != 1)
                return false;
        }
        lastClosed = shown[0].id;
        if (byButton)
            closeByButton(shown[0], resize);
        else
            sendDeleteWindow(dpy, shown[0].id);
        return waitForDialogs(instance, 0).empty();
    };
    // The memory still reachable in the running program, once the last
    // dialog closed is destroyed: its window gone from the server, which
    // the program's requests reach when it next waits for events.
    auto reachableNow = [&]() -> long {
        if (!waitUntil([&] { return !describeWindow(dpy, lastClosed); }, 60s, 20ms))
            return -1;
        CommandResult r = run({"vgdb", "--pid=" + std::to_string(valgrind.pid()), "leak_check",
                               "summary"});
        std::smatch found;
        if (r.status != 0 || !std::regex_search(r.out, found, std::regex("still reachable: ([0-9,]+) ")))
            return -1;
        std::string digits = found[1];
        digits.erase(std::remove(digits.begin(), digits.end(), ','), digits.end());
        return std::stol(digits);
    };

    const int first = plan.rounds * static_cast<int>(buttons.size());
    const int samples = first + plan.laterRounds * static_cast<int>(buttons.size());
    result.samples = samples;
    for (int i = 0; i < samples; i++) {
        size_t button = i % buttons.size();
        if (!openAndClose(buttons[button], "fontbox_popup", i % 2 == 0, button >= 2))
            return fail("sample dialog " + std::to_string(i) + " did not open, take its size and close");
        if (plan.laterRounds && (i == first - 1 || i == samples - 1)) {
            long now = reachableNow();
            if (now < 0)
                return fail("valgrind's vgdb gave no still-reachable figure");
            (i == first - 1 ? result.reachableBefore : result.reachableAfter) = now;
        }
    }
    for (bool byButton : {true, false})
        if (!openAndClose(parts->help.centre(), "helpbox_popup", byButton))
            return fail("help dialog did not open and close");

    // Exit > Quit: a click on Exit posts its pull-down; a click on its one entry quits.
    click(server.display(), parts->exit.centre());
    std::optional<WindowInfo> pane;
    waitUntil([&] {
        return (pane = findTopLevel(dpy, [](const WindowInfo &w) {
                    // The pull-down's menu shell: override-redirect, no WM_CLASS.
                    return w.resName.empty() && w.mapped && w.width > 10 && w.height > 10;
                })).has_value();
    }, 60s, 20ms);
    if (!pane)
        return fail("the Exit menu did not open");
    click(server.display(), pane->centre());
    result.status = valgrind.wait(180s);
    XCloseDisplay(dpy);
    if (!result.status) {
        result.why = "kestrin did not end after Quit\n" + valgrind.stderrText();
        return result;
    }
    result.ran = true;

    std::string all = readFile(log);
    std::regex summary("==[0-9]+== (ERROR SUMMARY|   definitely lost|   indirectly lost|   possibly lost|"
                       "   still reachable|   suppressed|Invalid (read|write)).*");
    printf("memcheck log, %d sample dialogs%s: %s\n", samples,
           plan.clientFaces ? " over the server's fonts and the client faces" : "", log.c_str());
    for (std::sregex_iterator it(all.begin(), all.end(), summary), end; it != end; ++it)
        printf("%s\n", it->str().c_str());
    std::smatch reachable;
    std::regex reachableBytes("still reachable: ([0-9,]+) bytes");
    if (std::regex_search(all, reachable, reachableBytes)) {
        std::string digits = reachable[1];
        digits.erase(std::remove(digits.begin(), digits.end(), ','), digits.end());
        result.stillReachable = std::stol(digits);
    }
    printf("kestrin under valgrind ended with status %d (99: memcheck errors)\n", *result.status);
    return result;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: memcheck_session SUPPRESSIONS [LOG_PREFIX]\n");
        return 2;
    }
    std::string suppressions = argv[1];
    // Without a LOG_PREFIX the logs go to a temporary directory that is
    // removed when the process ends.
    std::string prefix = argc > 2 ? argv[2] : makeTempDir("memcheck") + "/memcheck";
    makeHermeticEnvironment();

    // A pair of sessions, 10 and 60 closed dialogs.  Now and then something
    // the libraries set up once is not in the shorter session's figure
    // (seen once in a loaded CI run: 12 kB in 186 blocks less, with no
    // error); a closed dialog that leaves memory behind shows in every
    // pair, so a pair that grows is measured once more, and both must grow
    // to fail.
    const Plan plans[2] = {{5, false}, {30, false}};
    int failures = 0;
    bool grew = true;
    for (int pair = 0; pair < 2 && grew; pair++) {
        long reachable[2] = {-1, -1};
        int samples[2] = {0, 0};
        for (int run = 0; run < 2; run++) {
            Session s = runSession(plans[run], suppressions,
                                   prefix + "-" + std::to_string(plans[run].rounds * buttonsOf(plans[run])) +
                                       "-" + std::to_string(pair + 1) + ".log");
            if (!s.ran) {
                fprintf(stderr, "memcheck_session: %s\n", s.why.c_str());
                return 2;
            }
            if (*s.status != 0)
                failures++;
            reachable[run] = s.stillReachable;
            samples[run] = s.samples;
        }
        if (reachable[0] < 0 || reachable[1] < 0) {
            fprintf(stderr, "memcheck_session: no still-reachable figure in a log\n");
            return 2;
        }
        long growth = reachable[1] - reachable[0];
        printf("still reachable at the end: %ld bytes after %d dialogs, %ld after %d: %+ld bytes "
               "(at most %ld allowed)\n",
               reachable[0], samples[0], reachable[1], samples[1], growth, reachableGrowthAllowed);
        grew = growth > reachableGrowthAllowed;
        if (grew)
            printf("closed dialogs leave memory behind: %+.1f bytes per dialog\n",
                   double(growth) / (samples[1] - samples[0]));
        if (failures)
            break;
    }
    if (grew)
        failures++;

    // The client faces: one session, measured after two rounds and after
    // five more, once more if it grew.
    const Plan faces = {2, true, 5};
    const int buttons = buttonsOf(faces);
    grew = !failures;
    for (int again = 0; again < 2 && grew && !failures; again++) {
        Session s = runSession(faces, suppressions,
                               prefix + "-client-" + std::to_string((faces.rounds + faces.laterRounds) * buttons) + "-" +
                                   std::to_string(again + 1) + ".log");
        if (!s.ran) {
            fprintf(stderr, "memcheck_session: %s\n", s.why.c_str());
            return 2;
        }
        if (*s.status != 0)
            failures++;
        long growth = s.reachableAfter - s.reachableBefore;
        int more = faces.laterRounds * buttons;
        printf("still reachable in the running program: %ld bytes after %d dialogs, %ld after %d "
               "more: %+ld bytes (at most %ld allowed)\n",
               s.reachableBefore, faces.rounds * buttons, s.reachableAfter, more, growth,
               reachableGrowthAllowed);
        grew = growth > reachableGrowthAllowed;
        if (grew)
            printf("closed dialogs leave memory behind: %+.1f bytes per dialog\n",
                   double(growth) / more);
    }
    if (grew)
        failures++;
    return failures ? 1 : 0;
}
