// Test harness: a private Xvfb with the fixture fonts, a hermetic resource
// environment, child processes with captured output, and window look-ups.
#ifndef KESTRIN_TEST_HARNESS_H
#define KESTRIN_TEST_HARNESS_H

#include <X11/Xlib.h>
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace harness {

// Path of the kestrin binary under test (overridable with KESTRIN_BINARY).
std::string kestrinBinary();
// A fresh temporary directory, removed with its contents when the process
// that made it exits.
std::string makeTempDir(const std::string &tag);

// The fixture font path: built-ins (the server's own "fixed" and "cursor"),
// then the directories named of the fixture fonts that
// tests/fixtures/make-fonts.sh builds (KESTRIN_FIXTURE_FONTS overrides where);
// by default every one that has a fonts.dir, in name order.
std::string fixtureFontPath(const std::vector<std::string> &dirs = {});

// The font path of a real font set that tests/fixtures/make-debian-font-sets.sh
// built from Debian's X font packages ("standard" or "large"), in the order
// of Debian's default X server font path: misc, 100dpi and 75dpi unscaled,
// Type1, 100dpi and 75dpi scaled, built-ins.
std::string debianFontPath(const std::string &set);

// A private Xvfb, started with -displayfd (lowest free display, which may be
// :0) and -nolisten tcp, killed and reaped on destruction.
class XServer {
public:
    explicit XServer(const std::string &fontPath = fixtureFontPath(),
                     const std::string &screen = "1280x1024x24",
                     const std::vector<std::string> &extraArgs = {});
    ~XServer();
    XServer(const XServer &) = delete;
    XServer &operator=(const XServer &) = delete;

    const std::string &display() const { return display_; }
    pid_t pid() const { return pid_; }

private:
    void kill();

    pid_t pid_ = -1;
    std::string display_;
};

// Makes the process environment hermetic for X resources: a temporary HOME,
// no XENVIRONMENT, RESOURCE_NAME or user search path, XAPPLRESDIR and
// XFILESEARCHPATH pointing into an empty temporary directory, and LANG=C.
// Returns that directory; resource files placed in it as
// <dir>/app-defaults/Quillane are found through XFILESEARCHPATH.
// FONTCONFIG_FILE names an empty fontconfig configuration there, so that
// no test sees the machine's client-side faces unless it sets another
// (clientFixtureConfig(), or unsets it for the machine's own).
std::string makeHermeticEnvironment();

// The fontconfig configuration that lists the fixture faces alone
// (tests/fixtures/make-client-faces.py).
std::string clientFixtureConfig();

// The one that lists the face of pages for the glyph window alone (Kestrel Pages).
std::string clientPagesFixtureConfig();

// A child process with standard output and error captured in files.
class Process {
public:
    Process(const std::vector<std::string> &argv,
            const std::map<std::string, std::optional<std::string>> &env = {});
    ~Process();  // kills (SIGKILL) and reaps the child if still running
    Process(const Process &) = delete;
    Process &operator=(const Process &) = delete;

    pid_t pid() const { return pid_; }
    bool running();
    // Waits for the child's end; returns its exit status, or -signal if a
    // signal ended it, or nullopt on timeout.
    std::optional<int> wait(std::chrono::milliseconds timeout);
    std::string stdoutText() const;
    std::string stderrText() const;

private:
    pid_t pid_ = -1;
    bool reaped_ = false;
    int status_ = 0;
    std::string dir_;
};

// Runs a command to its end (e.g. xdotool), returning its exit status and
// standard output.
struct CommandResult {
    int status;
    std::string out;
    std::string err;
};
CommandResult run(const std::vector<std::string> &argv,
                  const std::map<std::string, std::optional<std::string>> &env = {},
                  std::chrono::milliseconds timeout = std::chrono::seconds(60));

// The relay (bench/relay.c) on a free TCP display of this machine (:100
// to :299), passing every byte to and from `serverDisplay` with `delay`
// ("10": milliseconds each way); made once it says it is ready.  With no
// free port it prints "`tag`: no free TCP port for the relay" and exits 1.
class Relay {
public:
    Relay(const std::string &program, const std::string &serverDisplay, const std::string &delay,
          const char *tag);
    Relay(const Relay &) = delete;
    Relay &operator=(const Relay &) = delete;

    // Whether it said "ready" in time.
    bool ready() const { return ready_; }
    // The display to connect to through it: "127.0.0.1:N".
    const std::string &display() const { return display_; }
    Process &process() { return process_; }

private:
    Relay(const std::string &program, const std::string &serverDisplay, const std::string &delay, int m);
    Process process_;
    std::string display_;
    bool ready_;
};
// `ms` as the relay's delay argument ("%g").
std::string relayDelay(double ms);

// Polls until pred() holds or the timeout passes; returns the last result.
bool waitUntil(const std::function<bool()> &pred,
               std::chrono::milliseconds timeout = std::chrono::seconds(60),
               std::chrono::milliseconds step = std::chrono::milliseconds(10));

// Window look-ups over a display connection of the test's own.
struct Point {
    int x, y;
};
struct WindowInfo {
    Window id = 0;
    std::string name;       // WM_NAME
    std::string resName;    // WM_CLASS instance
    std::string resClass;   // WM_CLASS class
    bool mapped = false;
    int x = 0, y = 0, width = 0, height = 0;  // root coordinates

    Point centre() const { return {x + width / 2, y + height / 2}; }
};

// X errors on the test's own connections.  Windows of the program under test
// may vanish between the requests of a look-up (it destroys closed dialogs):
// BadWindow is ignored; any other error is printed and counted.  Every
// look-up below has that handler for its own requests and then puts back
// the one before; tolerateVanishingWindows() makes it the handler of the
// whole process (the binary tests' fixture, which checks unexpectedXErrors()
// at the end of each case).
void tolerateVanishingWindows();
int unexpectedXErrors();

// One window as it is now, or nullopt when it is gone.
std::optional<WindowInfo> describeWindow(Display *dpy, Window w);
// The window title (WM_NAME, in any text encoding).
std::string windowTitle(Display *dpy, Window w);
// Child windows of `w`, bottom to top.
std::vector<Window> childWindows(Display *dpy, Window w);
// A window and its subwindows, `depth` levels down.
struct WindowNode : WindowInfo {
    std::vector<WindowNode> children;
};
WindowNode windowTree(Display *dpy, Window w, int depth);

// The children of the root window.
std::vector<WindowInfo> topLevelWindows(Display *dpy);
std::optional<WindowInfo> findTopLevel(Display *dpy, const std::function<bool(const WindowInfo &)> &pred);
std::optional<WindowInfo> waitForTopLevel(Display *dpy,
                                          const std::function<bool(const WindowInfo &)> &pred,
                                          std::chrono::milliseconds timeout = std::chrono::seconds(60));

}  // namespace harness

#endif
