// fill-bench: how soon kestrin's window is usable, and how soon its list is
// complete, against a bare Xlib floor measured on the same X server in the
// same run, with the program sized as installed (the repository's
// app-defaults file) and every name a button (maxLen -1):
//
//   exec -> main window mapped
//   exec -> first screen drawn: the part of the list the window shows at
//           its map looks as it does once everything is done
//   exec -> last button made: the whole window looks as it does at the end
//           (the message line counts the buttons until the last is made)
//   press -> sample dialog mapped, for presses while the list fills and for
//           the first press after it (the pointer enters and presses at once)
//
// The floor (bench/floor.c) opens the display, makes the same ListFonts
// request and maps one window.  --before PATH measures a second build of
// the program in the same runs, interleaved; bench/fill passes the build
// from before the list was filled in the background.  Each --also LABEL=PATH
// adds another build to the same runs (e.g. main, next to a change), and
// every build's last button is set against the first's.
//
// The X servers: real font files (the tests' Debian large set, and the
// system's /usr/share/fonts/X11 in Debian's default path order) and
// XLFD-shaped aliases of one font in the same directory (bench/samedir,
// -ksame-*: aliases into another directory make ListFonts slower and
// flatter a ratio), and longer, more varied ones in a wider grid of about
// 57 columns at 65,535 (bench/longname, -klong-*).
//
// Windows are read with MIT-SHM images, polled every pollMicroseconds; the
// polls cost the server a little and both programs alike.
#include "benchutil.h"
#include "drive.h"
#include "harness.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace harness;
using bench::median;
using bench::Observer;
using bench::parseCounts;
using bench::split;
using Clock = std::chrono::steady_clock;

namespace {

enum { pollMicroseconds = 1000, settleMilliseconds = 700, pauseMilliseconds = 200 };

double since(Clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}


// A set of names on an X server of its own.
struct NameSet {
    std::string name, fontPath, pattern;
    std::vector<int> counts;  // names asked for; 0: every name the server has
};

struct Options {
    std::vector<std::string> sets{"real", "system", "alias", "long"};
    std::vector<std::string> kinds{"gadgets", "widgets"};
    std::vector<int> aliasCounts{1000, 20000, 65535};
    std::vector<int> systemCounts{9076, 0};
    std::vector<int> longCounts{9000, 65535};
    int runs = 5;
    int presses = 1;
    std::string kestrin = kestrinBinary();
    std::string before;
    std::vector<std::pair<std::string, std::string>> others;  // --also LABEL=PATH
    std::string dump;  // where the final windows go when they differ
};

std::string systemFontPath()
{
    const std::string d = "/usr/share/fonts/X11/";
    return d + "misc," + d + "100dpi/:unscaled," + d + "75dpi/:unscaled," + d + "Type1," + d +
           "100dpi," + d + "75dpi,built-ins";
}

// The root window's maps, unmaps and destroys, and MIT-SHM images of a window.
class Screen : public Observer {
public:
    explicit Screen(const std::string &display) : Observer(display, "fill-bench")
    {
        int major, minor;
        Bool pixmaps;
        int ev, er;
        if (!XShmQueryVersion(dpy_, &major, &minor, &pixmaps) ||
            !XTestQueryExtension(dpy_, &ev, &er, &major, &minor)) {
            fprintf(stderr, "fill-bench: %s has no MIT-SHM or XTest\n", display.c_str());
            exit(1);
        }
    }
    ~Screen() { releaseImage(); }

    Window next(int type, Window window, double timeoutMs) { return waitFor(type, window, timeoutMs); }

    // The window's pixels now, as 32-bit values, row by row.
    const uint32_t *grab(Window w, int width, int height)
    {
        if (!image_ || image_->width != width || image_->height != height) {
            releaseImage();
            image_ = XShmCreateImage(dpy_, DefaultVisual(dpy_, DefaultScreen(dpy_)),
                                     DefaultDepth(dpy_, DefaultScreen(dpy_)), ZPixmap, nullptr,
                                     &shm_, width, height);
            shm_.shmid = shmget(IPC_PRIVATE, image_->bytes_per_line * height, IPC_CREAT | 0600);
            shm_.shmaddr = image_->data = static_cast<char *>(shmat(shm_.shmid, nullptr, 0));
            shm_.readOnly = False;
            XShmAttach(dpy_, &shm_);
            XSync(dpy_, False);
            shmctl(shm_.shmid, IPC_RMID, nullptr);
        }
        if (!XShmGetImage(dpy_, w, image_, 0, 0, AllPlanes))
            return nullptr;
        return reinterpret_cast<const uint32_t *>(image_->data);
    }
    int stride() const { return image_ ? image_->bytes_per_line / 4 : 0; }

private:
    void releaseImage()
    {
        if (!image_)
            return;
        XShmDetach(dpy_, &shm_);
        XDestroyImage(image_);
        shmdt(shm_.shmaddr);
        image_ = nullptr;
    }

    Display *dpy_ = display();
    XImage *image_ = nullptr;
    XShmSegmentInfo shm_{};
};

// A window's picture, and a rectangle of it.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
};
struct Area {
    int x = 0, y = 0, width = 0, height = 0;
};

// The picture as a binary PPM, to see how two final windows differ.
void writePicture(const Picture &p, const std::string &path)
{
    FILE *f = fopen(path.c_str(), "wb");
    if (!f) {
        perror(path.c_str());
        return;
    }
    fprintf(f, "P6\n%d %d\n255\n", p.width, p.height);
    for (uint32_t px : p.pixels) {
        unsigned char rgb[3] = {static_cast<unsigned char>(px >> 16), static_cast<unsigned char>(px >> 8),
                                static_cast<unsigned char>(px)};
        fwrite(rgb, 1, 3, f);
    }
    fclose(f);
}

bool same(const uint32_t *now, int stride, const Picture &p, const Area &a)
{
    for (int y = a.y; y < a.y + a.height; y++)
        if (memcmp(now + y * stride + a.x, &p.pixels[y * p.width + a.x], a.width * 4) != 0)
            return false;
    return true;
}

Picture copy(const uint32_t *now, int stride, int width, int height)
{
    Picture p{width, height, std::vector<uint32_t>(width * height)};
    for (int y = 0; y < height; y++)
        memcpy(&p.pixels[y * width], now + y * stride, width * 4);
    return p;
}

struct Program {
    std::string label, path;
};

// What one program's window ends as, and where its list was at the map.
struct Reference {
    Picture final;
    Area clip;
};

class Bench {
public:
    Bench(const Options &o, const NameSet &set, const std::string &resources)
        : o_(o), set_(set), resources_(resources), server_(set.fontPath), screen_(server_.display())
    {
    }

    void run();

private:
    struct Launch {
        std::unique_ptr<Process> process;
        Window shell = 0;
        WindowInfo info;
        Area clip;  // in the shell's coordinates, at the map
        Point button;
        double mapped = 0;
    };

    std::vector<std::string> argv(const std::string &program, int count, const std::string &kind) const
    {
        return {program,
                "-xrm", "*fontPattern: " + set_.pattern,
                "-xrm", "*maxFont: " + std::to_string(count ? count : 65535),
                "-xrm", "*maxLen: -1",
                "-xrm", std::string("*useGadget: ") + (kind == "widgets" ? "False" : "True")};
    }

    std::optional<Launch> launch(const std::vector<std::string> &args, bool withParts)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(pauseMilliseconds));
        Display *dpy = screen_.display();
        XTestFakeMotionEvent(dpy, -1, DisplayWidth(dpy, DefaultScreen(dpy)) - 1,
                             DisplayHeight(dpy, DefaultScreen(dpy)) - 1, CurrentTime);
        screen_.drain();
        Launch l;
        auto t0 = Clock::now();
        l.process = std::make_unique<Process>(args, std::map<std::string, std::optional<std::string>>{
                                                        {"DISPLAY", server_.display()}});
        l.shell = screen_.next(MapNotify, 0, 120000);
        l.mapped = since(t0);
        t0_ = t0;
        if (!l.shell) {
            fprintf(stderr, "fill-bench: nothing mapped by %s: %s\n", args[0].c_str(),
                    l.process->stderrText().c_str());
            return std::nullopt;
        }
        auto info = describeWindow(screen_.display(), l.shell);
        if (!info)
            return std::nullopt;
        l.info = *info;
        if (withParts) {
            std::string why;
            auto parts = mainWindowParts(screen_.display(), l.shell, &why);
            if (!parts) {
                fprintf(stderr, "fill-bench: %s\n", why.c_str());
                return std::nullopt;
            }
            l.clip = {parts->clip.x - info->x, parts->clip.y - info->y, parts->clip.width,
                      parts->clip.height};
            l.button = {parts->clip.x + 16, parts->clip.y + 12};
        }
        return l;
    }

    void end(Launch &l)
    {
        kill(l.process->pid(), SIGKILL);
        l.process->wait(std::chrono::seconds(30));
        screen_.next(DestroyNotify, l.shell, 30000);
        screen_.drain();
    }

    // The window once nothing changes for settleMilliseconds.
    Picture settled(Launch &l)
    {
        Picture last;
        auto stable = Clock::now();
        for (;;) {
            const uint32_t *now = screen_.grab(l.shell, l.info.width, l.info.height);
            if (!now)
                return last;
            Picture p = copy(now, screen_.stride(), l.info.width, l.info.height);
            if (p.pixels != last.pixels) {
                last = std::move(p);
                stable = Clock::now();
            } else if (since(stable) > settleMilliseconds) {
                return last;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    struct Times {
        double mapped = 0, first = 0, last = 0;
    };

    // The window is polled from its map on; where its list is, the first
    // run (reference) found out.
    std::optional<Times> timed(const std::vector<std::string> &args, const Reference &ref)
    {
        auto l = launch(args, false);
        if (!l)
            return std::nullopt;
        Times t;
        t.mapped = l->mapped;
        const Picture &final = ref.final;
        Area whole{0, 0, final.width, final.height};
        bool firstSeen = false;
        while (since(t0_) < 120000) {
            double at = since(t0_);
            const uint32_t *now = screen_.grab(l->shell, final.width, final.height);
            if (!now)
                break;
            if (!firstSeen && same(now, screen_.stride(), final, ref.clip)) {
                t.first = at;
                firstSeen = true;
            }
            if (firstSeen && same(now, screen_.stride(), final, whole)) {
                t.last = at;
                break;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(pollMicroseconds));
        }
        end(*l);
        if (!t.last)
            return std::nullopt;
        return t;
    }

    // Presses on the first button from the map on, one after the other,
    // each dialog closed before the next; then, in a run of its own, the
    // first press once the list is complete.
    struct Presses {
        std::vector<double> during, after;
        double firstAfter = 0;
    };

    double press(Launch &l)
    {
        Display *dpy = screen_.display();
        XTestFakeMotionEvent(dpy, -1, l.button.x, l.button.y, CurrentTime);
        screen_.drain();
        auto t0 = Clock::now();
        XTestFakeButtonEvent(dpy, 1, True, CurrentTime);
        XFlush(dpy);
        Window dialog = screen_.next(MapNotify, 0, 20000);
        double ms = since(t0);
        XTestFakeButtonEvent(dpy, 1, False, CurrentTime);
        XSync(dpy, False);
        if (!dialog)
            return -1;
        sendDeleteWindow(dpy, dialog);
        screen_.next(UnmapNotify, dialog, 20000);
        return ms;
    }

    void presses(const std::vector<std::string> &args, double fillMs, Presses *out)
    {
        if (auto l = launch(args, true)) {
            while (since(t0_) < fillMs) {
                double ms = press(*l);
                if (ms < 0)
                    break;
                (since(t0_) < fillMs ? out->during : out->after).push_back(ms);
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            end(*l);
        }
        if (auto l = launch(args, true)) {
            std::this_thread::sleep_for(
                std::chrono::milliseconds(static_cast<int>(std::max(0.0, fillMs - since(t0_))) + 300));
            out->firstAfter = press(*l);
            for (int i = 0; i < 3; i++)
                out->after.push_back(press(*l));
            end(*l);
        }
    }

    double floorRun(int count)
    {
        auto l = launch({KESTRIN_FLOOR_PATH, set_.pattern, std::to_string(count ? count : 65535)},
                        false);
        if (!l)
            return 0;
        double ms = l->mapped;
        end(*l);
        return ms;
    }

    const Options &o_;
    NameSet set_;
    std::string resources_;
    XServer server_;
    Screen screen_;
    Clock::time_point t0_;
};

void Bench::run()
{
    std::vector<Program> programs;
    if (!o_.before.empty())
        programs.push_back({"before", o_.before});
    for (const auto &other : o_.others)
        programs.push_back({other.first, other.second});
    programs.push_back({"now", o_.kestrin});
    for (int count : set_.counts) {
        for (const auto &kind : o_.kinds) {
            // The final picture of each program, and whether they agree.
            std::vector<Reference> refs;
            int names = 0;
            for (const auto &p : programs) {
                auto l = launch(argv(p.path, count, kind), true);
                if (!l)
                    return;
                refs.push_back({settled(*l), l->clip});
                end(*l);
            }
            {
                Display *dpy = screen_.display();
                int n = 0;
                char **listed = XListFonts(dpy, set_.pattern.c_str(), count ? count : 65535, &n);
                names = n;
                if (listed)
                    XFreeFontNames(listed);
            }
            std::vector<double> floors;
            std::vector<std::vector<Times>> times(programs.size());
            for (int r = 0; r < o_.runs; r++) {
                floors.push_back(floorRun(count));
                for (size_t p = 0; p < programs.size(); p++)
                    if (auto t = timed(argv(programs[p].path, count, kind), refs[p]))
                        times[p].push_back(*t);
            }
            double floor = median(floors);
            printf("%-7s %6d %-8s floor %7.1f ms", set_.name.c_str(), names, kind.c_str(), floor);
            std::vector<double> fills;
            for (size_t p = 0; p < programs.size(); p++) {
                std::vector<double> m, f, l;
                for (const auto &t : times[p])
                    m.push_back(t.mapped), f.push_back(t.first), l.push_back(t.last);
                printf(" | %s: mapped %7.1f  first screen %7.1f (%4.1fx floor, +%5.1f)  last %7.1f",
                       programs[p].label.c_str(), median(m), median(f), median(f) / floor,
                       median(f) - floor, median(l));
                fills.push_back(median(l));
            }
            // Each program's last against the first one's, and whether their final windows agree.
            for (size_t p = 1; p < programs.size(); p++) {
                bool equal = refs[0].final.pixels == refs[p].final.pixels;
                printf(" | last %s/%s %.2f; final windows %s", programs[p].label.c_str(),
                       programs[0].label.c_str(), fills[p] / fills[0], equal ? "equal" : "DIFFER");
                if (!equal && !o_.dump.empty())
                    for (size_t q : {size_t(0), p})
                        writePicture(refs[q].final, o_.dump + "/" + set_.name + "-" + std::to_string(names) +
                                                        "-" + kind + "-" + programs[q].label + ".ppm");
            }
            printf("\n");
            fflush(stdout);
            for (int i = 0; i < o_.presses; i++) {
                printf("%-7s %6d %-8s presses", set_.name.c_str(), names, kind.c_str());
                for (size_t p = 0; p < programs.size(); p++) {
                    Presses pr;
                    presses(argv(programs[p].path, count, kind), fills[p], &pr);
                    double worst = pr.during.empty() ? 0 : *std::max_element(pr.during.begin(), pr.during.end());
                    printf(" | %s: during the fill %3zu, median %6.1f, max %6.1f ms; first after %6.1f, "
                           "then %6.1f ms",
                           programs[p].label.c_str(), pr.during.size(), median(pr.during), worst,
                           pr.firstAfter, median(pr.after));
                }
                printf("\n");
                fflush(stdout);
            }
        }
    }
}

}  // namespace

int main(int argc, char **argv)
{
    Options o;
    const char *usage =
        "usage: fill-bench [--sets real,system,alias,long] [--kinds gadgets,widgets]\n"
        "       [--alias-counts N,...] [--system-counts N|all,...] [--long-counts N,...]\n"
        "       [--runs N]\n"
        "       [--presses N] [--kestrin PATH] [--before PATH] [--also LABEL=PATH]...\n"
        "       [--dump DIR]\n";
    bool read = bench::readOptions(argc, argv, "fill-bench", usage,
                                   [&](const std::string &name, const char *value) {
            if (name == "--sets")
                o.sets = split(value);
            else if (name == "--kinds")
                o.kinds = split(value);
            else if (name == "--alias-counts")
                o.aliasCounts = parseCounts(value);
            else if (name == "--long-counts")
                o.longCounts = parseCounts(value);
            else if (name == "--system-counts")
                o.systemCounts = parseCounts(value);
            else if (name == "--runs")
                o.runs = atoi(value);
            else if (name == "--presses")
                o.presses = atoi(value);
            else if (name == "--kestrin")
                o.kestrin = value;
            else if (name == "--before")
                o.before = value;
            else if (name == "--also" && strchr(value, '='))
                o.others.push_back({std::string(value, strchr(value, '=')), strchr(value, '=') + 1});
            else if (name == "--dump")
                o.dump = value;
            else
                return false;
            return true;
        });
    if (!read)
        return 2;
    std::string resources = makeHermeticEnvironment();
    std::filesystem::copy_file(KESTRIN_APPDEFAULTS_FILE, resources + "/app-defaults/Quillane");
    tolerateVanishingWindows();
    printf("now: %s%s%s; median of %d runs; times from exec\n", o.kestrin.c_str(),
           o.before.empty() ? "" : ", before: ", o.before.c_str(), o.runs);
    fflush(stdout);
    for (const auto &name : o.sets) {
        NameSet set;
        set.name = name;
        if (name == "real") {
            set = {name, debianFontPath("large"), "*", {0}};
        } else if (name == "system") {
            set = {name, systemFontPath(), "*", o.systemCounts};
        } else if (name == "alias") {
            set = {name, std::string(KESTRIN_FIXTURE_FONTS_DIR) + "/bench/samedir,built-ins",
                   "-ksame-*", o.aliasCounts};
        } else if (name == "long") {
            set = {name, std::string(KESTRIN_FIXTURE_FONTS_DIR) + "/bench/longname,built-ins",
                   "-klong-*", o.longCounts};
        } else {
            fprintf(stderr, "fill-bench: no name set %s\n", name.c_str());
            return 2;
        }
        Bench(o, set, resources).run();
    }
    return 0;
}
