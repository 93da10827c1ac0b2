/*
 * fontprobe.h - the server fonts' metrics asked for in the background: a
 * connection of its own to the display (libxcb; the program's own stays
 * Xlib's), on which fonts are opened and queried many at a time.
 *
 * Xlib cannot pipeline QueryFont: XLoadQueryFont waits for each reply, a
 * round trip per font (41 ms a font through a 20 ms relay).  And an X
 * error of a request on an Xlib-owned connection goes to Xlib's handler,
 * whose default ends the program: a font that cannot be loaded answers its
 * OpenFont with BadName or BadAlloc.  On a plain XCB connection an error
 * is an event that this file reads and drops.
 *
 * Each font is an OpenFont and a QueryFont sent together, and a CloseFont
 * once the reply is in; its property atoms CHARSET_REGISTRY and
 * CHARSET_ENCODING are named by GetAtomName, once per atom for the run.
 * How many fonts are in flight follows the connection: enough to cover one
 * round trip at the pace the server loads them (a load's time the mean of
 * the last 64 replies' spacings: through a relay they come in bursts), so
 * that the server has at
 * most about one load of this connection's waiting, and a request of the
 * program's own connection waits for the load the server is doing (a
 * local server: one font in flight; 20 ms away, where the replies come in
 * bursts and the loads look shorter than they are, up to 256, the bound).
 * toolkit/fontprobe.cpp.
 */
#ifndef KESTRIN_FONTPROBE_H
#define KESTRIN_FONTPROBE_H

#include <X11/Xlib.h>

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

struct xcb_connection_t;

/* One font's answer, as it came. */
struct ProbedFont {
    size_t id = 0;          /* the number it was asked by */
    bool loaded = false;    /* false: the server could not load it */
    XFontStruct metrics{};  /* as Xlib's: per_char points into perChar, null without a table */
    std::vector<XCharStruct> perChar;
    std::string registry, encoding; /* its CHARSET_ properties, "" where it has none */
};

class FontProbe {
public:
    /* A connection to `displayName` (as XDisplayString gives it); null when none can be made. */
    static std::unique_ptr<FontProbe> connect(const char *displayName);
    ~FontProbe();
    FontProbe(const FontProbe &) = delete;
    FontProbe &operator=(const FontProbe &) = delete;

    /* The connection's file descriptor, to watch for what it can read. */
    int fd() const;

    /*
     * A new question: `fonts` (a number and a name each) are asked in that
     * order, the work not yet sent of the question before dropped.  What is
     * in flight still comes and is handed on (a font in flight is not
     * asked again).  Sends the first of them.
     */
    void ask(std::vector<std::pair<size_t, std::string>> fonts);
    /* Drops the work not yet sent. */
    void stop() { queue_.clear(); }

    /*
     * Reads what has come without waiting, hands each font answered to
     * `answered`, and sends more to keep the window full; stops reading
     * once `until` has passed, with answers possibly left in the
     * connection's buffer, where the file descriptor no longer shows them
     * (more() is then true: poll again without waiting for it).  False
     * once the connection is broken (the server is gone): no more answers
     * come.
     */
    bool poll(const std::function<void(ProbedFont &)> &answered,
              std::chrono::steady_clock::time_point until = std::chrono::steady_clock::time_point::max());
    bool more() const { return more_; }

    /* Work queued or in flight. */
    bool busy() const { return !queue_.empty() || !inFlight_.empty() || !answering_.empty(); }
    size_t waiting() const { return queue_.size(); }
    size_t inFlight() const { return fontsInFlight_; }
    /* How many fonts may be in flight now (1 to maxWindow()). */
    size_t window() const { return window_; }
    static size_t maxWindow() { return 256; }
    /* Fixes the window (0: follows the connection again), for the benchmarks' floors. */
    void fixWindow(size_t fonts);
    /* Fonts asked of the server so far (OpenFont requests sent). */
    long fontsAsked() const { return fontsAsked_; }
    /* The connection's round trip, as measured when it was made (one request). */
    std::chrono::microseconds roundTrip() const;

private:
    FontProbe();
    struct Request;   /* a QueryFont or a GetAtomName in flight, in sent order */
    struct Answering; /* a font answered whose property atoms are not all named yet */
    void send();
    void readReplies(const std::function<void(ProbedFont &)> &answered,
                     std::chrono::steady_clock::time_point until);
    void resizeWindow();

    xcb_connection_t *connection_ = nullptr;
    std::deque<std::pair<size_t, std::string>> queue_;
    std::deque<std::unique_ptr<Request>> inFlight_;
    std::deque<std::unique_ptr<Answering>> answering_;
    size_t fontsInFlight_ = 0;
    std::vector<uint32_t> freeIds_;
    std::map<uint32_t, std::string> atomNames_;
    std::set<uint32_t> atomsAsked_; /* GetAtomName sent, no reply yet */
    uint32_t registryAtom_ = 0, encodingAtom_ = 0;
    long fontsAsked_ = 0;
    bool more_ = false;
    size_t window_ = 1, fixedWindow_ = 0;
    double roundTripUs_ = 0, loadUs_ = 0; /* the connection's round trip; a font's load, averaged */
    std::deque<double> spacings_; /* the last replies' spacings, microseconds */
    double spacingSum_ = 0;
    std::chrono::steady_clock::time_point lastReply_{};
};

#endif
