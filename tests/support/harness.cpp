/*
 * Runs the programs under test and looks at their windows. The environment is set in the test
 * process and inherited over fork, so makeHermeticEnvironment has to come before the servers and
 * programs it should affect. XServer and Process own their children: the destructors end and reap
 * them, and a parent-death signal covers a test process that dies without running destructors.
 * Results are awaited by polling through waitUntil, and window queries treat a window that
 * vanished meanwhile as an ordinary outcome.
 */
#include "harness.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <dirent.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#ifndef KESTRIN_FIXTURE_FONTS_DIR
#error "KESTRIN_FIXTURE_FONTS_DIR must name the built fixture fonts"
#endif
#ifndef KESTRIN_BINARY_PATH
#error "KESTRIN_BINARY_PATH must name the kestrin binary"
#endif

namespace harness {

namespace {

std::string envOr(const char *name, const std::string &fallback)
{
    const char *v = getenv(name);
    // A variable set to the empty string counts as unset.
    return v && *v ? std::string(v) : fallback;
}

// A file that does not exist reads as empty, so output can be polled before the child has created
// its files.
std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The pointers lead into the strings of argv, which must stay alive and unchanged until exec; the
// closing null is what execvp stops at.
std::vector<char *> cArgv(const std::vector<std::string> &argv)
{
    std::vector<char *> v;
    for (const auto &a : argv)
        v.push_back(const_cast<char *>(a.c_str()));
    v.push_back(nullptr);
    return v;
}

// In a child just forked: end it when the test process ends, even when that
// end skips destructors (Xlib's default error handlers call exit()), so that
// no Xvfb or kestrin outlives a crashed test.
void dieWithParent(pid_t parent)
{
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the parent died between fork and prctl, no signal will come any more; the changed parent
    // pid shows it. That is why callers take the pid before they fork.
    if (getppid() != parent)
        _exit(127);
}

void applyEnv(const std::map<std::string, std::optional<std::string>> &env)
{
    // An entry without a value removes the variable, which is not the same as setting it to an
    // empty string.
    for (const auto &[k, v] : env) {
        if (v)
            setenv(k.c_str(), v->c_str(), 1);
        else
            unsetenv(k.c_str());
    }
}

}  // namespace

static std::string fixtureFontDir() { return envOr("KESTRIN_FIXTURE_FONTS", KESTRIN_FIXTURE_FONTS_DIR); }
std::string kestrinBinary() { return envOr("KESTRIN_BINARY", KESTRIN_BINARY_PATH); }

namespace {

// The temporary directories this process made, removed when it exits (not
// by forked children, which share them).
struct TempDirs {
    pid_t owner = getpid();
    std::vector<std::string> dirs;
    ~TempDirs()
    {
        if (getpid() != owner)
            return;
        for (const auto &d : dirs) {
            // The overload with an error code keeps a failed removal from throwing out of a
            // destructor.
            std::error_code ignored;
            std::filesystem::remove_all(d, ignored);
        }
    }
};

TempDirs &tempDirs()
{
    // A function static is destroyed by exit() as well, so the directories also go when an Xlib
    // error handler ends the process that way.
    static TempDirs dirs;
    return dirs;
}

}  // namespace

std::string makeTempDir(const std::string &tag)
{
    std::string tmpl = envOr("TMPDIR", "/tmp") + "/kestrin-" + tag + "-XXXXXX";
    // mkdtemp writes the chosen name over the X's, so it needs a writable buffer with its
    // terminating null.
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data()))
        throw std::runtime_error("mkdtemp failed for " + tmpl);
    tempDirs().dirs.push_back(buf.data());
    return buf.data();
}

std::string fixtureFontPath(const std::vector<std::string> &dirs)
{
    std::vector<std::string> chosen = dirs;
    // Without a choice, each subdirectory that has a fonts.dir is taken, sorted because readdir
    // promises no order. With a and b under /f the path is "built-ins,/f/a,/f/b"; directories
    // passed in keep their order.
    if (chosen.empty()) {
        std::string root = fixtureFontDir();
        if (DIR *d = opendir(root.c_str())) {
            while (dirent *e = readdir(d)) {
                struct stat st;
                std::string name = e->d_name;
                if (name[0] != '.' && stat((root + "/" + name + "/fonts.dir").c_str(), &st) == 0)
                    chosen.push_back(name);
            }
            closedir(d);
        }
        std::sort(chosen.begin(), chosen.end());
    }
    std::string path = "built-ins";
    for (const auto &d : chosen)
        path += "," + fixtureFontDir() + "/" + d;
    return path;
}

std::string debianFontPath(const std::string &set)
{
    std::string dir = fixtureFontDir() + "/debian/" + set;
    // The server searches the path in order: bitmaps at their own sizes come first, then the
    // outlines, and bitmaps that may be scaled last.
    return dir + "/misc," + dir + "/100dpi/:unscaled," + dir + "/75dpi/:unscaled," + dir +
           "/Type1," + dir + "/100dpi," + dir + "/75dpi,built-ins";
}

XServer::XServer(const std::string &fontPath, const std::string &screen,
                 const std::vector<std::string> &extraArgs)
{
    // The server writes its display number into this pipe, so it picks a free display itself and
    // the number also tells that it is up.
    int fds[2];
    if (pipe(fds) != 0)
        throw std::runtime_error("pipe failed");
    std::string logPath = makeTempDir("xvfb") + "/xvfb.log";
    // With -noreset the server keeps its state when the last client disconnects, so programs can
    // come and go within a case.
    std::vector<std::string> argv = {"Xvfb", "-displayfd", std::to_string(fds[1]),
                                     "-nolisten", "tcp", "-noreset", "-fp", fontPath,
                                     "-screen", "0", screen};
    argv.insert(argv.end(), extraArgs.begin(), extraArgs.end());
    pid_t parent = getpid();
    pid_ = fork();
    // SIGTERM rather than SIGKILL lets the server remove its lock file and socket.
    if (pid_ == 0) {
        // A test process that crashes runs no destructor: the server ends with it.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent)
            _exit(127);
        close(fds[0]);
        int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (log >= 0) {
            dup2(log, 1);
            dup2(log, 2);
        }
        int devnull = open("/dev/null", O_RDONLY);
        if (devnull >= 0)
            dup2(devnull, 0);
        auto v = cArgv(argv);
        execvp("Xvfb", v.data());
        _exit(127);
    }
    // The parent must drop its copy of the write end, or a server that dies early would never show
    // as end of file and the loop would wait out its 60 seconds.
    close(fds[1]);
    std::string number;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        // Polls for the time left, not for a full minute per byte, so a slow writer cannot stretch
        // the deadline.
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0)
            break;
        char c;
        ssize_t r = read(fds[0], &c, 1);
        if (r <= 0 || c == '\n')
            break;
        number += c;
    }
    close(fds[0]);
    if (number.empty()) {
        // A constructor that throws gets no destructor call, so the child has to be ended here.
        kill();
        throw std::runtime_error("Xvfb did not report a display; log:\n" + readFile(logPath));
    }
    display_ = ":" + number;
}

void XServer::kill()
{
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status;
        // Up to 300 looks 10 ms apart give the server about 3 seconds to end by itself before
        // SIGKILL. Setting pid_ to -1 makes a second call do nothing and keeps a reused pid from
        // being signalled.
        for (int i = 0; i < 300; i++) {
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ::kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
        pid_ = -1;
    }
}

XServer::~XServer() { kill(); }

std::string makeHermeticEnvironment()
{
    std::string dir = makeTempDir("env");
    std::string home = dir + "/home";
    mkdir(home.c_str(), 0755);
    mkdir((dir + "/app-defaults").c_str(), 0755);
    setenv("HOME", home.c_str(), 1);
    unsetenv("XENVIRONMENT");
    unsetenv("RESOURCE_NAME");
    unsetenv("XUSERFILESEARCHPATH");
    unsetenv("XAUTHORITY");
    setenv("XAPPLRESDIR", (dir + "/app-defaults/").c_str(), 1);
    // Xt puts the class name in place of %N, so class defaults are read from a file of that name
    // in this directory, not from the system's.
    setenv("XFILESEARCHPATH", (dir + "/app-defaults/%N%S").c_str(), 1);
    setenv("LANG", "C", 1);
    // LC_ALL would override LANG.
    unsetenv("LC_ALL");
    /*
     * fontconfig sees no face unless a test asks for the fixture's
     * configuration or the machine's own: an empty configuration, its
     * cache in the same directory.
     */
    std::string fonts = dir + "/fonts.conf";
    if (FILE *conf = fopen(fonts.c_str(), "w")) {
        fprintf(conf, "<?xml version=\"1.0\"?>\n<fontconfig><cachedir>%s/fontconfig</cachedir>"
                      "</fontconfig>\n", dir.c_str());
        fclose(conf);
    }
    setenv("FONTCONFIG_FILE", fonts.c_str(), 1);
    return dir;
}

std::string clientFixtureConfig()
{
    return std::string(KESTRIN_FIXTURE_FONTS_DIR) + "/client/fonts.conf";
}

std::string clientPagesFixtureConfig()
{
    return std::string(KESTRIN_FIXTURE_FONTS_DIR) + "/client-pages/fonts.conf";
}

Process::Process(const std::vector<std::string> &argv,
                 const std::map<std::string, std::optional<std::string>> &env)
{
    // The constructor returns right after the fork: the program may not have started yet, and
    // callers wait for a sign of it.
    dir_ = makeTempDir("proc");
    std::string out = dir_ + "/stdout", err = dir_ + "/stderr";
    pid_t parent = getpid();
    pid_ = fork();
    if (pid_ == 0) {
        dieWithParent(parent);
        // The child leads a process group of its own, so the destructor can reach the processes it
        // starts as well.
        setpgid(0, 0);
        // Applied after the fork, so the changes leave the test process's own environment alone.
        applyEnv(env);
        int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int n = open("/dev/null", O_RDONLY);
        dup2(o, 1);
        dup2(e, 2);
        dup2(n, 0);
        auto v = cArgv(argv);
        execvp(v[0], v.data());
        // A failed exec shows up as this message in the stderr file and exit status 127.
        fprintf(stderr, "exec %s: %s\n", v[0], strerror(errno));
        _exit(127);
    }
}

bool Process::running()
{
    if (reaped_)
        return false;
    int status;
    // The kernel hands out the exit status once, so it is kept here for wait(); reaped_ stops
    // later calls from asking for a pid that may belong to another process.
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
        reaped_ = true;
        status_ = status;
        return false;
    }
    return true;
}

std::optional<int> Process::wait(std::chrono::milliseconds timeout)
{
    if (!waitUntil([this] { return !running(); }, timeout, std::chrono::milliseconds(5)))
        return std::nullopt;
    // An exit with 3 gives 3 and a death by SIGKILL gives -9, so a negative value is a signal. On
    // a timeout the process goes on running.
    if (WIFEXITED(status_))
        return WEXITSTATUS(status_);
    if (WIFSIGNALED(status_))
        return -WTERMSIG(status_);
    return std::nullopt;
}

Process::~Process()
{
    // running() reaps a child that has already ended. For a live one the group is killed first,
    // then the pid itself in case the child had not yet made its group.
    if (pid_ > 0 && running()) {
        ::kill(-pid_, SIGKILL);
        ::kill(pid_, SIGKILL);
        int status;
        waitpid(pid_, &status, 0);
    }
    // The captured output goes with the directory, so read it while the Process exists.
    std::string cmd = "rm -rf '" + dir_ + "'";
    if (system(cmd.c_str()) != 0) {
    }
}

std::string Process::stdoutText() const { return readFile(dir_ + "/stdout"); }
std::string Process::stderrText() const { return readFile(dir_ + "/stderr"); }

CommandResult run(const std::vector<std::string> &argv,
                  const std::map<std::string, std::optional<std::string>> &env,
                  std::chrono::milliseconds timeout)
{
    Process p(argv, env);
    auto status = p.wait(timeout);
    // The status -1000 stands for a timeout and lies outside the range of signals. The output is
    // copied before p's destructor kills a program that is still running.
    return {status ? *status : -1000, p.stdoutText(), p.stderrText()};
}

bool waitUntil(const std::function<bool()> &pred, std::chrono::milliseconds timeout,
               std::chrono::milliseconds step)
{
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Tested before the clock, so the predicate runs at least once even with a timeout of 0,
        // and once more after the last sleep.
        if (pred())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(step);
    }
}

namespace {

int unexpectedErrors;

// Returning lets the failed request report failure to its caller, where Xlib's default handler
// would end the process. Errors other than BadWindow are printed and counted for
// unexpectedXErrors().
int vanishingWindowsHandler(Display *dpy, XErrorEvent *e)
{
    if (e->error_code == BadWindow)
        return 0;
    char text[256];
    XGetErrorText(dpy, e->error_code, text, sizeof text);
    fprintf(stderr, "test connection: X error %s (request %d)\n", text, e->request_code);
    ++unexpectedErrors;
    return 0;
}

// The handler for the requests of one look-up, the one before put back after.
class TolerateVanishingWindows {
public:
    explicit TolerateVanishingWindows(Display *dpy) : dpy_(dpy)
    {
        // Errors of requests sent earlier are flushed out to the handler they belong to before
        // this one takes over.
        XSync(dpy_, False);
        previous_ = XSetErrorHandler(vanishingWindowsHandler);
    }
    ~TolerateVanishingWindows()
    {
        // Waits for the look-up's own errors while the tolerant handler is still in place; without
        // it they could reach the previous one.
        XSync(dpy_, False);
        XSetErrorHandler(previous_);
    }
    TolerateVanishingWindows(const TolerateVanishingWindows &) = delete;
    TolerateVanishingWindows &operator=(const TolerateVanishingWindows &) = delete;

private:
    Display *dpy_;
    int (*previous_)(Display *, XErrorEvent *);
};

}  // namespace

void tolerateVanishingWindows()
{
    unexpectedErrors = 0;
    // Xlib has one error handler per process, so this covers other connections too.
    XSetErrorHandler(vanishingWindowsHandler);
}

int unexpectedXErrors() { return unexpectedErrors; }

// WM_NAME as text whatever its encoding: Motif dialog shells set it as
// COMPOUND_TEXT, which XFetchName does not return.
static std::string titleOf(Display *dpy, Window w)
{
    XTextProperty prop{};
    if (!XGetWMName(dpy, w, &prop) || !prop.value)
        return "";
    std::string name;
    char **list = nullptr;
    int count = 0;
    // A positive result counts the characters that could not be converted and is still usable,
    // hence the comparison with >=. On an error the raw bytes are taken; several strings are
    // joined without a separator.
    if (prop.encoding != XA_STRING &&
        XmbTextPropertyToTextList(dpy, &prop, &list, &count) >= Success && list) {
        for (int i = 0; i < count; i++)
            name += list[i];
        XFreeStringList(list);
    } else {
        name.assign(reinterpret_cast<char *>(prop.value), prop.nitems);
    }
    XFree(prop.value);
    return name;
}

std::string windowTitle(Display *dpy, Window w)
{
    TolerateVanishingWindows tolerate(dpy);
    return titleOf(dpy, w);
}

std::optional<WindowInfo> describeWindow(Display *dpy, Window w)
{
    TolerateVanishingWindows tolerate(dpy);
    XWindowAttributes attr;
    if (!XGetWindowAttributes(dpy, w, &attr))
        return std::nullopt;
    WindowInfo info;
    info.id = w;
    // Viewable means that the window and its ancestors are mapped.
    info.mapped = attr.map_state == IsViewable;
    info.width = attr.width;
    info.height = attr.height;
    Window child;
    // The attributes give a position relative to the parent, which under a window manager is the
    // frame; clicks need root coordinates.
    XTranslateCoordinates(dpy, w, DefaultRootWindow(dpy), 0, 0, &info.x, &info.y, &child);
    info.name = titleOf(dpy, w);
    XClassHint hint{nullptr, nullptr};
    // A window without WM_CLASS keeps both names empty, which is how the searches through frames
    // know that they may look inside.
    if (XGetClassHint(dpy, w, &hint)) {
        if (hint.res_name)
            info.resName = hint.res_name;
        if (hint.res_class)
            info.resClass = hint.res_class;
        XFree(hint.res_name);
        XFree(hint.res_class);
    }
    return info;
}

std::vector<Window> childWindows(Display *dpy, Window w)
{
    TolerateVanishingWindows tolerate(dpy);
    Window root, parent, *children = nullptr;
    unsigned int n = 0;
    std::vector<Window> result;
    // The order is the server's stacking order, bottom to top. A window that has gone gives an
    // empty list, the same as one without children.
    if (XQueryTree(dpy, w, &root, &parent, &children, &n)) {
        result.assign(children, children + n);
        if (children)
            XFree(children);
    }
    return result;
}

// The depth counts levels below w: 0 gives the node alone. A window that vanishes during the walk
// stays as a node with its id and default geometry.
WindowNode windowTree(Display *dpy, Window w, int depth)
{
    WindowNode node;
    node.id = w;
    if (auto info = describeWindow(dpy, w))
        static_cast<WindowInfo &>(node) = *info;
    if (depth > 0)
        for (Window c : childWindows(dpy, w))
            node.children.push_back(windowTree(dpy, c, depth - 1));
    return node;
}

std::vector<WindowInfo> topLevelWindows(Display *dpy)
{
    std::vector<WindowInfo> result;
    for (Window w : childWindows(dpy, DefaultRootWindow(dpy)))
        if (auto info = describeWindow(dpy, w))
            result.push_back(*info);
    return result;
}

std::optional<WindowInfo> findTopLevel(Display *dpy,
                                       const std::function<bool(const WindowInfo &)> &pred)
{
    for (const auto &w : topLevelWindows(dpy))
        if (pred(w))
            return w;
    return std::nullopt;
}

std::optional<WindowInfo> waitForTopLevel(Display *dpy,
                                          const std::function<bool(const WindowInfo &)> &pred,
                                          std::chrono::milliseconds timeout)
{
    std::optional<WindowInfo> found;
    waitUntil([&] { return (found = findTopLevel(dpy, pred)).has_value(); }, timeout);
    return found;
}

namespace {

// A TCP display number whose port on the loopback nobody holds.
int freeTcpDisplay(const char *tag)
{
    // X display m listens on TCP port 6000 + m, so 100 means port 6100. Binding tests the port,
    // and the socket is closed again so that the relay can take it.
    for (int m = 100; m < 300; m++) {
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(6000 + m));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bool free = bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0;
        close(fd);
        if (free)
            return m;
    }
    fprintf(stderr, "%s: no free TCP port for the relay\n", tag);
    exit(1);
}

std::vector<std::string> relayArguments(const std::string &program, int m,
                                        const std::string &serverDisplay, const std::string &delay)
{
    // Drops the leading colon: the display ":5" is passed as "5".
    return {program, std::to_string(m), serverDisplay.substr(1), delay};
}

}  // namespace

Relay::Relay(const std::string &program, const std::string &serverDisplay, const std::string &delay,
             const char *tag)
    : Relay(program, serverDisplay, delay, freeTcpDisplay(tag))
{
}

// Blocks until the relay prints "ready"; if the wait runs out, ready_ is false and nothing is
// thrown. ready_ reads process_, so process_ has to be initialised before it.
Relay::Relay(const std::string &program, const std::string &serverDisplay, const std::string &delay,
             int m)
    : process_(relayArguments(program, m, serverDisplay, delay)),
      display_("127.0.0.1:" + std::to_string(m)),
      ready_(waitUntil([&] { return process_.stdoutText().find("ready") != std::string::npos; }))
{
}

std::string relayDelay(double ms)
{
    char text[32];
    // The %g format leaves out trailing zeros: 2.0 becomes "2" and 0.5 stays "0.5".
    snprintf(text, sizeof text, "%g", ms);
    return text;
}

}  // namespace harness
