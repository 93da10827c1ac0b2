// memcheck_session: runs kestrin under valgrind's memcheck on a private Xvfb
// through a scripted session (start, 50 sample dialogs closed alternately by
// "Close" and by the window manager's close, the help dialog closed both
// ways, Exit > Quit) and prints valgrind's summary.  Exit status 0 when
// valgrind found no invalid read or write and no definite leak outside the
// suppressions file (library noise), and kestrin ended with status 0.
//
//   memcheck_session SUPPRESSIONS [LOG]
#include "drive.h"
#include "harness.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

using namespace harness;
using namespace std::chrono_literals;

namespace {

int fail(const std::string &why, Process *valgrind)
{
    fprintf(stderr, "memcheck_session: %s\n", why.c_str());
    if (valgrind)
        fprintf(stderr, "%s", valgrind->stderrText().c_str());
    return 2;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: memcheck_session SUPPRESSIONS [LOG]\n");
        return 2;
    }
    std::string suppressions = argv[1];
    // Without a LOG argument the log goes to a temporary directory that is
    // removed when the run passes.
    std::string logDir = argc > 2 ? "" : makeTempDir("memcheck");
    std::string log = argc > 2 ? argv[2] : logDir + "/memcheck.log";
    makeHermeticEnvironment();
    XServer server;
    Display *dpy = XOpenDisplay(server.display().c_str());
    if (!dpy)
        return fail("cannot open the private display", nullptr);
    tolerateVanishingWindows();

    Process valgrind({"valgrind", "--tool=memcheck", "--leak-check=full",
                      "--show-leak-kinds=definite", "--errors-for-leak-kinds=definite",
                      "--error-exitcode=99", "--num-callers=40", "--suppressions=" + suppressions,
                      "--log-file=" + log, kestrinBinary(), "-xrm", "*fontPattern: kf-*"},
                     {{"DISPLAY", server.display()}});
    auto shell = waitForMainShell(dpy, 120s);
    std::string why = "kestrin's main window did not appear";
    auto parts = shell ? mainWindowParts(dpy, shell->id, &why) : std::nullopt;
    if (!parts)
        return fail(why, &valgrind);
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

    for (int i = 0; i < 50; i++)
        if (!openAndClose(fontButtonPoint(parts->rowColumn, i % 2, 2), "fontbox_popup", i % 2 == 0))
            return fail("sample dialog " + std::to_string(i) + " did not open and close", &valgrind);
    for (bool byButton : {true, false})
        if (!openAndClose(parts->help.centre(), "helpbox_popup", byButton))
            return fail("help dialog did not open and close", &valgrind);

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
        return fail("the Exit menu did not open", &valgrind);
    click(server.display(), pane->centre());
    auto status = valgrind.wait(180s);
    XCloseDisplay(dpy);

    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    std::string all = text.str();
    std::regex summary("==[0-9]+== (ERROR SUMMARY|   definitely lost|   indirectly lost|   possibly lost|"
                       "   still reachable|   suppressed|Invalid (read|write)).*");
    printf("memcheck log: %s\n", log.c_str());
    for (std::sregex_iterator it(all.begin(), all.end(), summary), end; it != end; ++it)
        printf("%s\n", it->str().c_str());
    if (!status)
        return fail("kestrin did not end after Quit", &valgrind);
    printf("kestrin under valgrind ended with status %d (99: memcheck errors)\n", *status);
    if (*status != 0)
        return 1;
    if (!logDir.empty()) {
        std::string cmd = "rm -rf '" + logDir + "'";
        if (system(cmd.c_str()) != 0)
            fprintf(stderr, "memcheck_session: could not remove %s\n", logDir.c_str());
    }
    return 0;
}
