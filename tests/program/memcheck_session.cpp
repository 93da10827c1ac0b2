// memcheck_session: runs kestrin under valgrind's memcheck on a private Xvfb
// through a scripted session (start, N sample dialogs closed alternately by
// "Close" and by the window manager's close, the help dialog closed both
// ways, Exit > Quit), once with 10 sample dialogs and once with 60, and
// prints valgrind's summaries.  Exit status 0 when valgrind found no invalid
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

struct Session {
    bool ran = false;         // the session went through to Quit
    std::string why;          // what went wrong, if it did not
    std::optional<int> status;
    long stillReachable = -1; // bytes
};

std::string readFile(const std::string &path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs the session with `samples` sample dialogs; valgrind's log goes to `log`.
Session runSession(int samples, const std::string &suppressions, const std::string &log)
{
    Session result;
    XServer server;
    Display *dpy = XOpenDisplay(server.display().c_str());
    if (!dpy) {
        result.why = "cannot open the private display";
        return result;
    }
    tolerateVanishingWindows();

    Process valgrind({"valgrind", "--tool=memcheck", "--leak-check=full",
                      "--show-leak-kinds=definite", "--errors-for-leak-kinds=definite",
                      "--error-exitcode=99", "--num-callers=40", "--suppressions=" + suppressions,
                      "--log-file=" + log, kestrinBinary(), "-xrm", "*fontPattern: kf-*"},
                     {{"DISPLAY", server.display()}});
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
    auto waitForDialogs = [&](const char *instance, size_t n) {
        std::vector<WindowInfo> found;
        waitUntil([&] { return (found = dialogs(dpy, instance)).size() == n; }, 60s, 20ms);
        return found;
    };
    auto openAndClose = [&](Point at, const char *instance, bool byButton) {
        click(server.display(), at);
        auto shown = waitForDialogs(instance, 1);
        if (shown.size() != 1)
            return false;
        if (byButton)
            click(server.display(), closeButtonCentre(shown[0]));
        else
            sendDeleteWindow(dpy, shown[0].id);
        return waitForDialogs(instance, 0).empty();
    };

    for (int i = 0; i < samples; i++)
        if (!openAndClose(fontButtonPoint(parts->rowColumn, i % 2, 2), "fontbox_popup", i % 2 == 0))
            return fail("sample dialog " + std::to_string(i) + " did not open and close");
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
    printf("memcheck log, %d sample dialogs: %s\n", samples, log.c_str());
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
    const int samples[2] = {10, 60};
    int failures = 0;
    bool grew = true;
    for (int pair = 0; pair < 2 && grew; pair++) {
        long reachable[2] = {-1, -1};
        for (int run = 0; run < 2; run++) {
            Session s = runSession(samples[run], suppressions,
                                   prefix + "-" + std::to_string(samples[run]) + "-" +
                                       std::to_string(pair + 1) + ".log");
            if (!s.ran) {
                fprintf(stderr, "memcheck_session: %s\n", s.why.c_str());
                return 2;
            }
            if (*s.status != 0)
                failures++;
            reachable[run] = s.stillReachable;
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
    return failures ? 1 : 0;
}
