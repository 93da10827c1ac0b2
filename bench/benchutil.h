// What the benchmark programs share: their option lists, medians, a clock,
// and a connection of their own that watches the root window's children.
#ifndef KESTRIN_BENCHUTIL_H
#define KESTRIN_BENCHUTIL_H

#include <X11/Xlib.h>

#include <functional>
#include <string>
#include <vector>

namespace bench {

// Reads the options "--name value" after argv[0]: `take` gets each pair and
// returns false for a name it does not know.  A missing value or an
// unknown name prints `usage` (or that the value is missing, with
// `program`) and returns false.
bool readOptions(int argc, char **argv, const char *program, const char *usage,
                 const std::function<bool(const std::string &name, const char *value)> &take);

// "a,b,c" as its items (empty ones left out), and as numbers (atoi).
std::vector<std::string> split(const char *text);
std::vector<int> parseCounts(const char *text);

double median(std::vector<double> v);
// Milliseconds of the steady clock.
double nowMs();

// A connection of the benchmark's own that watches the root window's
// children (SubstructureNotify).  `tag` names the program in its errors.
class Observer {
public:
    Observer(const std::string &display, const char *tag);
    ~Observer();
    Observer(const Observer &) = delete;
    Observer &operator=(const Observer &) = delete;
    Display *display() const { return dpy_; }

    // Reads and drops every event so far.
    void drain();
    // Waits for an event of `type` (MapNotify, UnmapNotify, DestroyNotify)
    // about a top-level window (`window`, or any window that is not
    // override-redirect when `window` is 0); returns the window, or 0 on
    // timeout.
    Window waitFor(int type, Window window, double timeoutMs);

private:
    Display *dpy_;
};

// Debian's default X font path, of its directories that exist on this
// machine: misc, 100dpi and 75dpi unscaled, Type1, 100dpi and 75dpi scaled,
// then the server's built-ins.
std::string machineFontPath();

// An X error handler that counts the errors (xErrors) and keeps the first
// one's text and request (firstXError).
extern int xErrors;
extern std::string firstXError;
int countXError(Display *display, XErrorEvent *e);

}  // namespace bench

#endif
