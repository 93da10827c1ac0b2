// The real kestrin binary under Xvfb, driven from outside with real input:
// xdotool presses, clicks and keys against the test's own server, window
// look-ups over a connection of the test's own, exit status and stderr.
#include <gtest/gtest.h>

#include "drive.h"
#include "harness.h"
#include "session.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace harness;
using namespace std::chrono_literals;

namespace {

std::string selfExecutable()
{
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, n) : std::string();
}

std::string currentTestName()
{
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string(info->test_suite_name()) + "." + info->name();
}

// Cases that leave the display to the program run where no display but the
// test's own can be reached: in new network and mount namespaces (abstract
// sockets are per network namespace; a tmpfs hides /tmp/.X11-unix), where
// the test's Xvfb takes :0.  The test binary runs itself there for the one
// case, marked by this variable.  Each server there is :0 or :1, and Xvfb
// writes its compiled keymap to /var/lib/xkb/server-NUMBER.xkm: cases run
// side by side would write and read each other's, so that directory is
// private too.
const char isolatedMark[] = "KESTRIN_TEST_ISOLATED";

bool inIsolation() { return getenv(isolatedMark) != nullptr; }

const char isolatingScript[] =
    "mkdir -p /tmp/.X11-unix && mount -t tmpfs -o mode=1777 tmpfs /tmp/.X11-unix && "
    "{ [ ! -d /var/lib/xkb ] || mount -t tmpfs tmpfs /var/lib/xkb; } && exec \"$@\"";

bool isolationAvailable()
{
    static const bool available =
        run({"unshare", "--net", "--mount", "--", "sh", "-c", isolatingScript, "sh", "true"}).status == 0;
    return available;
}

std::vector<std::string> isolated(const std::vector<std::string> &argv)
{
    std::vector<std::string> v = {"unshare", "--net", "--mount", "--", "sh", "-c", isolatingScript, "sh"};
    v.insert(v.end(), argv.begin(), argv.end());
    return v;
}

}  // namespace

// The cases here use the shared fixture under the suite name Binary.
class Binary : public KestrinSession {};

// ---------------------------------------------------------------------------
// The sample dialog opens on the press, before the release.

struct PressCase {
    const char *label;
    std::vector<std::string> args;  // a pattern that lists two names or more
};
void PrintTo(const PressCase &c, std::ostream *os) { *os << c.label; }


class PressFontButton : public Binary, public ::testing::WithParamInterface<PressCase> {};

// The release does not close the dialog: once the program has answered a
// later press (the second button's dialog maps), the first is still up.
TEST_P(PressFontButton, DialogTitledWithTheFontIsUpBeforeTheRelease)
{
    const PressCase &c = GetParam();
    // Large enough that the first dialog, centred over it, leaves the buttons free.
    std::vector<std::string> args = {"-geometry", "900x700+0+0"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    ASSERT_NO_FATAL_FAILURE(start(args));
    std::string pattern;
    for (size_t i = 0; i + 1 < c.args.size(); i++)
        if (c.args[i + 1].rfind("*fontPattern: ", 0) == 0)
            pattern = c.args[i + 1].substr(strlen("*fontPattern: "));
    int count = 0;
    char **names = XListFonts(dpy, pattern.c_str(), 10, &count);
    std::vector<std::string> fonts(names, names + count);
    if (names)
        XFreeFontNames(names);
    ASSERT_GE(fonts.size(), 2u) << pattern;
    std::optional<WindowInfo> first;
    for (int i = 0; i < 2; i++) {
        SCOPED_TRACE(fonts[i]);
        Point p = fontButtonPoint(parts.rowColumn, i, static_cast<int>(fonts.size()));
        xdo({"mousemove", "--sync", std::to_string(p.x), std::to_string(p.y)});
        xdo({"mousedown", "1"});
        auto dialog = waitForMapped(fonts[i], "fontbox_popup");
        if (i == 1 && first) {
            EXPECT_TRUE(isMapped(first->id)) << "the release closed the first dialog";
        }
        xdo({"mouseup", "1"});
        ASSERT_TRUE(dialog) << "no sample dialog titled " << fonts[i] << " after the press";
        first = dialog;
    }
    EXPECT_TRUE(isMapped(parts.shell.id));
    expectQuietAndRunning();
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, PressFontButton,
    ::testing::Values(
        PressCase{"Gadget", {"-xrm", "*fontPattern: kf-*"}},
        PressCase{"Widget", {"-xrm", "*fontPattern: kf-*", "-xrm", "*useGadget: False"}},
        PressCase{"LongNameWidget",
                  {"-xrm", "*fontPattern: -kestrin-fixture-*", "-xrm", "*maxLen: 80",
                   "-xrm", "*useGadget: False"}}),
    [](const auto &info) { return std::string(info.param.label); });

TEST_F(Binary, CloseButtonPopsTheDialogDownAndTheMainWindowStays)
{
    ASSERT_NO_FATAL_FAILURE(start({"-xrm", "*fontPattern: kf-small"}));
    click(parts.visibleCentre(parts.rowColumn));
    auto dialog = waitForMapped("kf-small", "fontbox_popup");
    ASSERT_TRUE(dialog);
    // "Close" is the message box's only button (a gadget): centred at the
    // bottom, inside the box's 10-pixel margin, about 40 pixels tall with the
    // default-button shadow.
    click({dialog->x + dialog->width / 2, dialog->y + dialog->height - 30});
    EXPECT_TRUE(waitUnmapped(dialog->id)) << "Close left the dialog up";
    EXPECT_TRUE(isMapped(parts.shell.id));
    expectQuietAndRunning();
}

TEST_F(Binary, HelpOpensTheHelpDialog)
{
    ASSERT_NO_FATAL_FAILURE(start({"-xrm", "*fontPattern: kf-small"}));
    click(parts.help.centre());
    auto dialog = waitForMapped("kestrin help", "helpbox_popup");
    ASSERT_TRUE(dialog) << "no dialog titled \"kestrin help\"";
    EXPECT_TRUE(isMapped(parts.shell.id));
    expectQuietAndRunning();
}

// ---------------------------------------------------------------------------
// Keyboard: the first font button has the focus in the work area; arrow keys
// move it along the buttons and pressing space arms the focused one (the
// dialog is up before the key is released).

struct KeyCase {
    const char *label;
    std::vector<std::string> moves;  // keys typed before space
    size_t fontIndex;                // in the server's order of "kf-*"
};

void PrintTo(const KeyCase &c, std::ostream *os) { *os << c.label; }

class KeyboardArming : public Binary, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyboardArming, SpaceArmsTheFocusedButton)
{
    const KeyCase &c = GetParam();
    int count = 0;
    char **names = XListFonts(dpy, "kf-*", 10, &count);
    ASSERT_EQ(count, 2);
    std::string expected = names[c.fontIndex], other = names[1 - c.fontIndex];
    XFreeFontNames(names);

    ASSERT_NO_FATAL_FAILURE(start({"-xrm", "*fontPattern: kf-*"}));
    // No window manager: the focus follows the pointer into the main window.
    xdo({"mousemove", "--sync", std::to_string(parts.shell.x + parts.shell.width - 3),
         std::to_string(parts.shell.y + parts.shell.height - 3)});
    if (!c.moves.empty()) {
        std::vector<std::string> args = {"key", "--delay", "50"};
        args.insert(args.end(), c.moves.begin(), c.moves.end());
        xdo(args);
    }
    xdo({"keydown", "space"});
    auto dialog = waitForMapped(expected, "fontbox_popup");
    xdo({"keyup", "space"});
    ASSERT_TRUE(dialog) << "no dialog for " << expected << " while space was down";
    EXPECT_FALSE(findTopLevel(dpy, [&](const WindowInfo &w) { return w.name == other; }));
    expectQuietAndRunning();
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyboardArming,
                         ::testing::Values(KeyCase{"SpaceOnFirst", {}, 0},
                                           KeyCase{"DownThenSpace", {"Down"}, 1}),
                         [](const auto &info) { return std::string(info.param.label); });

// ---------------------------------------------------------------------------
// Ends of the process.

TEST_F(Binary, ExitQuitByClicksEndsWithStatusZero)
{
    ASSERT_NO_FATAL_FAILURE(start({"-xrm", "*fontPattern: kf-small"}));
    ASSERT_NO_FATAL_FAILURE(quitThroughTheMenu());
    EXPECT_EQ(kestrin->wait(60s), 0);
    EXPECT_EQ(kestrin->stderrText(), "");
}

TEST_F(Binary, DeleteWindowMessageEndsWithStatusZero)
{
    ASSERT_NO_FATAL_FAILURE(start({"-xrm", "*fontPattern: kf-small"}));
    Atom deleteWindow = XInternAtom(dpy, "WM_DELETE_WINDOW", False);
    Atom *list = nullptr;
    int count = 0;
    bool advertised = false;
    if (XGetWMProtocols(dpy, parts.shell.id, &list, &count)) {
        for (int i = 0; i < count; i++)
            advertised = advertised || list[i] == deleteWindow;
        XFree(list);
    }
    EXPECT_TRUE(advertised) << "the main shell does not take WM_DELETE_WINDOW";

    // What a window manager sends when the user closes the window.
    sendDeleteWindow(dpy, parts.shell.id);
    EXPECT_EQ(kestrin->wait(60s), 0);
    EXPECT_EQ(kestrin->stderrText(), "");
}

TEST_F(Binary, NoFontForThePatternExitsZeroWithMessageAndNoWindow)
{
    Process k({kestrinBinary(), "-xrm", "*fontPattern: nothing-matches-this"},
              {{"DISPLAY", server->display()}});
    bool sawWindow = false;
    waitUntil([&] {
        sawWindow = sawWindow || findTopLevel(dpy, [](const WindowInfo &w) {
                        return w.mapped && w.resClass == "Quillane";
                    });
        return !k.running();
    }, 10s, 1ms);
    EXPECT_EQ(k.wait(60s), 0);
    EXPECT_EQ(k.stderrText(), "No font on your server, exit\n");
    EXPECT_FALSE(sawWindow) << "a top-level of class Quillane was mapped";
    EXPECT_TRUE(newMaps().empty()) << "a window was mapped";
}

// ---------------------------------------------------------------------------
// Command line.

TEST_F(Binary, UnknownArgumentsNextToToolkitOptionsAreIgnored)
{
    ASSERT_NO_FATAL_FAILURE(start({"-unknown", "-geometry", "+37+41", "stray", "-xrm",
                                   "*fontPattern: kf-small", "-title", "chosen title", "-zz"}));
    EXPECT_EQ(parts.shell.x, 37);
    EXPECT_EQ(parts.shell.y, 41);
    EXPECT_EQ(parts.shell.name, "chosen title");
    click(parts.visibleCentre(parts.rowColumn));
    EXPECT_TRUE(waitForMapped("kf-small", "fontbox_popup")) << "-xrm lost next to unknown arguments";
    expectQuietAndRunning();
}

// A display that cannot be opened: the toolkit's message and status 1, no
// window on the test's server (which DISPLAY names unless the case unsets
// it, in case the option were lost).
struct UnopenableCase {
    const char *label;
    std::vector<std::string> args;
    bool unsetDisplay;    // DISPLAY unset, else the test's server
    std::string display;  // the name in the message
    bool needsIsolation;  // a well-formed name that some server might hold
};
void PrintTo(const UnopenableCase &c, std::ostream *os) { *os << c.label; }


class UnopenableDisplay : public Binary, public ::testing::WithParamInterface<UnopenableCase> {};

TEST_P(UnopenableDisplay, ToolkitReportsItAndStatusIsOne)
{
    const UnopenableCase &c = GetParam();
    std::vector<std::string> argv = {kestrinBinary()};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    if (c.needsIsolation) {
        if (!isolationAvailable()) {
            GTEST_SKIP() << "unshare --net --mount is not permitted here; a free display number "
                            "could not be guaranteed to stay free";
        }
        argv = isolated(argv);
    }
    std::optional<std::string> variable;
    if (!c.unsetDisplay)
        variable = server->display();
    Process k(argv, {{"DISPLAY", variable}});
    EXPECT_EQ(k.wait(60s), 1);
    EXPECT_EQ(k.stderrText(), "Error: Can't open display: " + c.display + "\n");
    EXPECT_TRUE(newMaps().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Names, UnopenableDisplay,
    ::testing::Values(UnopenableCase{"Malformed", {"-display", ":not-a-number"}, false, ":not-a-number", false},
                      UnopenableCase{"NoServerAtNumber", {"-display", ":5"}, false, ":5", true},
                      // With DISPLAY unset and no option the program tries ":0".
                      UnopenableCase{"UnsetVariableTriesZero", {}, true, ":0", true}),
    [](const auto &info) { return std::string(info.param.label); });

// ---------------------------------------------------------------------------
// With DISPLAY unset (or empty), kestrin connects to ":0" unless the command
// line names a display, also by an abbreviation of -display; a display on
// the command line wins whatever DISPLAY says.  These cases run only where
// ":0" is the test's own server.

struct DisplayCase {
    const char *label;
    std::optional<std::string> displayVariable;  // nullopt: unset
    std::vector<std::string> args;               // "OTHER" becomes the second server
    bool expectOther;                            // else ":0"
    std::string title;
};
void PrintTo(const DisplayCase &c, std::ostream *os) { *os << c.label; }


class DisplayChoice : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(DisplayChoice, ConnectsWhereTheCommandLineOrZeroSays)
{
    const DisplayCase &c = GetParam();
    std::vector<std::string> serverArgs;
    if (!inIsolation()) {
        if (isolationAvailable()) {
            auto r = run(isolated({selfExecutable(), "--gtest_filter=" + currentTestName()}),
                         {{isolatedMark, "1"}}, 100s);
            if (r.out.find("[  SKIPPED ]") != std::string::npos) {
                GTEST_SKIP() << r.out;
            }
            EXPECT_EQ(r.status, 0) << r.out << r.err;
            EXPECT_NE(r.out.find("[  PASSED  ] 1 test"), std::string::npos) << r.out;
            return;
        }
    } else {
        serverArgs = {"-nolock"};  // lock files in /tmp are the host's
    }

    makeHermeticEnvironment();
    XServer zero(fixtureFontPath(), "640x480x24", serverArgs);
    if (zero.display() != ":0") {
        GTEST_SKIP() << "\":0\" is not this test's own server and unshare is not permitted; "
                        "the fallback would reach a foreign display";
    }
    XServer other(fixtureFontPath(), "640x480x24", serverArgs);

    std::vector<std::string> argv = {kestrinBinary(), "-xrm", "*fontPattern: kf-small"};
    for (const auto &a : c.args)
        argv.push_back(a == "OTHER" ? other.display() : a);
    Process k(argv, {{"DISPLAY", c.displayVariable}});

    Display *expected = XOpenDisplay((c.expectOther ? other : zero).display().c_str());
    Display *unexpected = XOpenDisplay((c.expectOther ? zero : other).display().c_str());
    ASSERT_TRUE(expected && unexpected);
    auto shell = waitForTopLevel(expected, isMainShell);
    EXPECT_TRUE(shell) << "no main window on " << (c.expectOther ? other : zero).display()
                       << "; stderr: " << k.stderrText();
    if (shell && !c.title.empty()) {
        EXPECT_EQ(shell->name, c.title);
    }
    EXPECT_FALSE(findTopLevel(unexpected, [](const WindowInfo &w) { return w.resClass == "Quillane"; }));
    EXPECT_EQ(k.stderrText(), "");
    XCloseDisplay(expected);
    XCloseDisplay(unexpected);
}

INSTANTIATE_TEST_SUITE_P(
    Fallback, DisplayChoice,
    ::testing::Values(
        DisplayCase{"UnsetGoesToZero", std::nullopt, {}, false, "kestrin"},
        DisplayCase{"EmptyGoesToZero", std::string(), {}, false, "kestrin"},
        DisplayCase{"TitleValueIsNoDisplayOption", std::nullopt, {"-title", "-display"}, false, "-display"},
        DisplayCase{"UnknownArgumentIsNoDisplayOption", std::nullopt, {"-displayed", "OTHER"}, false, ""},
        DisplayCase{"FullOption", std::nullopt, {"-display", "OTHER"}, true, ""},
        DisplayCase{"AbbreviatedD", std::nullopt, {"-d", "OTHER"}, true, ""},
        DisplayCase{"AbbreviatedDisp", std::nullopt, {"-disp", "OTHER"}, true, ""},
        DisplayCase{"OptionBeatsVariable", std::string(":0"), {"-disp", "OTHER"}, true, ""},
        DisplayCase{"OptionBeatsBogusVariable", std::string("bogus:not-a-display"), {"-display", "OTHER"}, true, ""}),
    [](const auto &info) { return std::string(info.param.label); });
