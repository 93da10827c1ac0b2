// The real kestrin binary under Xvfb, driven from outside with real input:
// xdotool presses, clicks and keys against the test's own server, window
// look-ups over a connection of the test's own, exit status and stderr.
#include <gtest/gtest.h>

#include "display_fixture.h"
#include "harness.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace harness;
using namespace std::chrono_literals;

namespace {

// A window and its subwindows, in root coordinates.
struct Node {
    Window id = 0;
    int x = 0, y = 0, width = 0, height = 0;
    bool mapped = false;
    std::vector<Node> children;

    int centerX() const { return x + width / 2; }
    int centerY() const { return y + height / 2; }
};

Node windowTree(Display *dpy, Window w)
{
    IgnoreXErrors ignore(dpy);
    Node node;
    node.id = w;
    XWindowAttributes attr;
    if (XGetWindowAttributes(dpy, w, &attr)) {
        node.width = attr.width;
        node.height = attr.height;
        node.mapped = attr.map_state == IsViewable;
    }
    Window child;
    XTranslateCoordinates(dpy, w, DefaultRootWindow(dpy), 0, 0, &node.x, &node.y, &child);
    Window root, parent, *children = nullptr;
    unsigned int n = 0;
    if (XQueryTree(dpy, w, &root, &parent, &children, &n)) {
        for (unsigned int i = 0; i < n; i++)
            node.children.push_back(windowTree(dpy, children[i]));
        if (children)
            XFree(children);
    }
    return node;
}

// The main window's parts that a user clicks, found from the window tree
// that the widget tree leaves: the application shell holds main_window,
// whose children are menu_bar (on top) and frame; menu_bar holds the Exit
// (left) and Help (right end) cascade buttons; frame holds swindow, whose
// clip window is its one child with a child, row_column.  Font buttons that
// are widgets are row_column's subwindows; gadgets have no window.
struct MainWindow {
    Node shell, exit, help, clip, rowColumn;

    // Where a click reaches `n` (row_column or a button in it): the middle
    // of the part of it that the clip window shows.
    std::pair<int, int> visibleCenter(const Node &n) const
    {
        int left = std::max(n.x, clip.x), right = std::min(n.x + n.width, clip.x + clip.width);
        int top = std::max(n.y, clip.y), bottom = std::min(n.y + n.height, clip.y + clip.height);
        return {(left + right) / 2, (top + bottom) / 2};
    }
};

std::optional<MainWindow> mainWindowParts(Display *dpy, Window shellWindow, std::string &why)
{
    MainWindow parts;
    parts.shell = windowTree(dpy, shellWindow);
    if (parts.shell.children.size() != 1) {
        why = "application shell does not hold one main window";
        return std::nullopt;
    }
    const Node &main = parts.shell.children[0];
    if (main.children.size() != 2) {
        why = "main window does not hold menu bar and frame";
        return std::nullopt;
    }
    bool firstOnTop = main.children[0].y < main.children[1].y;
    const Node &menuBar = main.children[firstOnTop ? 0 : 1];
    const Node &frame = main.children[firstOnTop ? 1 : 0];
    if (menuBar.children.size() != 2) {
        why = "menu bar does not hold two cascade buttons";
        return std::nullopt;
    }
    bool firstLeft = menuBar.children[0].x < menuBar.children[1].x;
    parts.exit = menuBar.children[firstLeft ? 0 : 1];
    parts.help = menuBar.children[firstLeft ? 1 : 0];
    if (frame.children.size() != 1) {
        why = "frame does not hold the scrolled window";
        return std::nullopt;
    }
    for (const Node &c : frame.children[0].children) {
        if (c.children.size() == 1) {
            parts.clip = c;
            parts.rowColumn = c.children[0];
        }
    }
    if (!parts.rowColumn.id) {
        why = "scrolled window has no clip window with a work area";
        return std::nullopt;
    }
    return parts;
}

bool isMainShell(const WindowInfo &w)
{
    return w.mapped && w.resClass == "Quillane" && w.resName == "kestrin";
}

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
// case, marked by this variable.
const char isolatedMark[] = "KESTRIN_TEST_ISOLATED";

bool inIsolation() { return getenv(isolatedMark) != nullptr; }

const char isolatingScript[] =
    "mkdir -p /tmp/.X11-unix && mount -t tmpfs -o mode=1777 tmpfs /tmp/.X11-unix && exec \"$@\"";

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

class Binary : public WithPrivateDisplay<> {
protected:
    void SetUp() override
    {
        WithPrivateDisplay::SetUp();
        if (HasFatalFailure())
            return;
        // Every map of a top-level window (override-redirect menus included)
        // reaches the root as MapNotify; newMaps() reads them.
        XSelectInput(dpy, DefaultRootWindow(dpy), SubstructureNotifyMask);
        XSync(dpy, False);
    }
    void TearDown() override
    {
        kestrin.reset();
        WithPrivateDisplay::TearDown();
    }

    // Starts kestrin on the test's server and waits for its main window.
    void start(const std::vector<std::string> &args)
    {
        std::vector<std::string> argv = {kestrinBinary()};
        argv.insert(argv.end(), args.begin(), args.end());
        kestrin = std::make_unique<Process>(argv, std::map<std::string, std::optional<std::string>>{
                                                      {"DISPLAY", server->display()}});
        auto shell = waitForTopLevel(dpy, isMainShell);
        ASSERT_TRUE(shell) << "no main window; stderr: " << kestrin->stderrText();
        shellInfo = *shell;
        std::string why;
        auto found = mainWindowParts(dpy, shell->id, why);
        ASSERT_TRUE(found) << why;
        parts = *found;
    }

    // xdotool against the test's own server.
    void xdo(const std::vector<std::string> &args)
    {
        std::vector<std::string> argv = {"xdotool"};
        argv.insert(argv.end(), args.begin(), args.end());
        auto r = run(argv, {{"DISPLAY", server->display()}});
        ASSERT_EQ(r.status, 0) << "xdotool failed: " << r.err;
    }
    void click(int x, int y)
    {
        xdo({"mousemove", "--sync", std::to_string(x), std::to_string(y)});
        xdo({"click", "1"});
    }
    void click(std::pair<int, int> at) { click(at.first, at.second); }

    std::optional<WindowInfo> waitForMapped(const std::string &name, const std::string &resName)
    {
        return waitForTopLevel(dpy, [&](const WindowInfo &w) {
            return w.mapped && w.name == name && w.resName == resName && w.resClass == "Quillane";
        });
    }
    bool isMapped(Window w)
    {
        IgnoreXErrors ignore(dpy);
        XWindowAttributes attr;
        return XGetWindowAttributes(dpy, w, &attr) && attr.map_state == IsViewable;
    }
    bool waitUnmapped(Window w)
    {
        return waitUntil([&] { return !isMapped(w); });
    }

    // The windows mapped on the server since the last call (since the test's
    // connection opened, at first), leaving out Motif's drag window: the first
    // Motif client on a server leaves a 10x10 override-redirect window at
    // -100,-100 for all of them (named by the root's _MOTIF_DRAG_WINDOW);
    // it is never visible.
    std::vector<Window> newMaps()
    {
        XSync(dpy, False);
        std::vector<Window> mapped;
        while (XPending(dpy)) {
            XEvent ev;
            XNextEvent(dpy, &ev);
            if (ev.type == MapNotify)
                mapped.push_back(ev.xmap.window);
        }
        Window drag = motifDragWindow();
        mapped.erase(std::remove(mapped.begin(), mapped.end(), drag), mapped.end());
        return mapped;
    }
    Window motifDragWindow()
    {
        Atom type;
        int format;
        unsigned long n, after;
        unsigned char *data = nullptr;
        Window w = 0;
        if (XGetWindowProperty(dpy, DefaultRootWindow(dpy),
                               XInternAtom(dpy, "_MOTIF_DRAG_WINDOW", False), 0, 1, False,
                               XA_WINDOW, &type, &format, &n, &after, &data) == Success &&
            data) {
            if (type == XA_WINDOW && format == 32 && n == 1)
                w = *reinterpret_cast<Window *>(data);
            XFree(data);
        }
        return w;
    }
    std::optional<Window> waitForNewMap()
    {
        std::optional<Window> found;
        waitUntil([&] {
            auto m = newMaps();
            if (!m.empty())
                found = m.front();
            return found.has_value();
        });
        return found;
    }

    // At the end of an interactive run: kestrin still runs and wrote nothing.
    void expectQuietAndRunning()
    {
        XSync(dpy, False);
        EXPECT_TRUE(kestrin->running());
        EXPECT_EQ(kestrin->stderrText(), "");
    }

    std::unique_ptr<Process> kestrin;
    WindowInfo shellInfo;
    MainWindow parts;
};

// ---------------------------------------------------------------------------
// The sample dialog opens on the press, before the release.

struct PressCase {
    const char *label;
    std::vector<std::string> args;
    std::string font;  // the one name the pattern lists
};
void PrintTo(const PressCase &c, std::ostream *os) { *os << c.label; }


class PressFontButton : public Binary, public ::testing::WithParamInterface<PressCase> {};

TEST_P(PressFontButton, DialogTitledWithTheFontIsUpBeforeTheRelease)
{
    const PressCase &c = GetParam();
    ASSERT_NO_FATAL_FAILURE(start(c.args));
    // A gadget draws in row_column's window, which it fills as the only
    // button; a widget button is row_column's one subwindow.
    Node button = parts.rowColumn;
    if (!parts.rowColumn.children.empty()) {
        ASSERT_EQ(parts.rowColumn.children.size(), 1u);
        button = parts.rowColumn.children[0];
    }
    auto [x, y] = parts.visibleCenter(button);
    xdo({"mousemove", "--sync", std::to_string(x), std::to_string(y)});
    xdo({"mousedown", "1"});
    auto dialog = waitForMapped(c.font, "fontbox_popup");
    xdo({"mouseup", "1"});
    ASSERT_TRUE(dialog) << "no sample dialog titled " << c.font << " after the press";
    EXPECT_FALSE(waitUntil([&] { return !isMapped(dialog->id); }, 300ms))
        << "the release closed the dialog";
    EXPECT_TRUE(isMapped(shellInfo.id));
    expectQuietAndRunning();
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, PressFontButton,
    ::testing::Values(
        PressCase{"Gadget", {"-xrm", "*fontPattern: kf-small"}, "kf-small"},
        PressCase{"Widget", {"-xrm", "*fontPattern: kf-small", "-xrm", "*useGadget: False"}, "kf-small"},
        PressCase{"LongNameWidget",
                  {"-xrm", "*fontPattern: -kestrin-fixture-medium-r-normal--13-*", "-xrm", "*maxLen: 80",
                   "-xrm", "*useGadget: False"},
                  "-kestrin-fixture-medium-r-normal--13-120-75-75-c-80-iso8859-1"}),
    [](const auto &info) { return std::string(info.param.label); });

TEST_F(Binary, CloseButtonPopsTheDialogDownAndTheMainWindowStays)
{
    ASSERT_NO_FATAL_FAILURE(start({"-xrm", "*fontPattern: kf-small"}));
    click(parts.visibleCenter(parts.rowColumn));
    auto dialog = waitForMapped("kf-small", "fontbox_popup");
    ASSERT_TRUE(dialog);
    // "Close" is the message box's only button (a gadget): centred at the
    // bottom, inside the box's 10-pixel margin, about 40 pixels tall with the
    // default-button shadow.
    click(dialog->x + dialog->width / 2, dialog->y + dialog->height - 30);
    EXPECT_TRUE(waitUnmapped(dialog->id)) << "Close left the dialog up";
    EXPECT_TRUE(isMapped(shellInfo.id));
    expectQuietAndRunning();
}

TEST_F(Binary, HelpOpensTheHelpDialog)
{
    ASSERT_NO_FATAL_FAILURE(start({"-xrm", "*fontPattern: kf-small"}));
    click(parts.help.centerX(), parts.help.centerY());
    auto dialog = waitForMapped("kestrin help", "helpbox_popup");
    ASSERT_TRUE(dialog) << "no dialog titled \"kestrin help\"";
    EXPECT_TRUE(isMapped(shellInfo.id));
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
    newMaps();
    click(parts.exit.centerX(), parts.exit.centerY());
    // The pulldown's menu shell, mapped on the click; Quit is its one entry.
    auto menu = waitForNewMap();
    ASSERT_TRUE(menu) << "Exit posted no menu";
    Node pane = windowTree(dpy, *menu);
    click(pane.centerX(), pane.centerY());
    EXPECT_EQ(kestrin->wait(10s), 0);
    EXPECT_EQ(kestrin->stderrText(), "");
}

TEST_F(Binary, DeleteWindowMessageEndsWithStatusZero)
{
    ASSERT_NO_FATAL_FAILURE(start({"-xrm", "*fontPattern: kf-small"}));
    Atom protocols = XInternAtom(dpy, "WM_PROTOCOLS", False);
    Atom deleteWindow = XInternAtom(dpy, "WM_DELETE_WINDOW", False);
    Atom *list = nullptr;
    int count = 0;
    bool advertised = false;
    if (XGetWMProtocols(dpy, shellInfo.id, &list, &count)) {
        for (int i = 0; i < count; i++)
            advertised = advertised || list[i] == deleteWindow;
        XFree(list);
    }
    EXPECT_TRUE(advertised) << "the main shell does not take WM_DELETE_WINDOW";

    // What a window manager sends when the user closes the window.
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = shellInfo.id;
    ev.xclient.message_type = protocols;
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(deleteWindow);
    ev.xclient.data.l[1] = CurrentTime;
    XSendEvent(dpy, shellInfo.id, False, NoEventMask, &ev);
    XFlush(dpy);
    EXPECT_EQ(kestrin->wait(10s), 0);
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
    EXPECT_EQ(k.wait(10s), 0);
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
    EXPECT_EQ(shellInfo.x, 37);
    EXPECT_EQ(shellInfo.y, 41);
    EXPECT_EQ(shellInfo.name, "chosen title");
    click(parts.visibleCenter(parts.rowColumn));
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
    EXPECT_EQ(k.wait(20s), 1);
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
