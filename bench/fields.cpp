// fields-bench: how long a choice in a field list takes, from the box's
// selection callback to the last button placed, counts and lists included,
// each figure next to a floor measured in the same run on the same server:
// the same choices with one button.
//
// kestrin is started in this process (its library, as the in-process tests
// use it) with the filter and the field lists, in a near-full-screen window,
// its list complete.  A choice is what the combo box does when its user
// picks an item: the item selected, then the selection callbacks.  The time
// runs from there until every request the program made has reached the
// server and been executed (XSync) and no event is left to handle.  The
// round trips are Xlib's _XReply calls, this program's own definition
// counting them and handing each to Xlib's, from the callback on until no
// event is left (the benchmark's own XSync calls left out): a remote
// display would wait for each.
//
// The keyboard focus is in the family box, the pointer over it.  The
// choices: in the family box the value with most names, then the
// weight, pixel size and charset with most names left, then each of them
// back to "any", the last bringing every button back.
//
// Name sets as bench/filter's: "system" (/usr/share/fonts/X11, the first
// 9,076 names and all) and "scale" (the first 9,076 and 65,535 -kscale-*
// names: a machine with fewer X fonts still measures the goal's count);
// "clients" is the scale set's names followed by every client-side face
// fontconfig lists (`--client-copies N` times over, to see the counting of
// many faces and their languages), with clientFonts and its kind and
// language boxes, whose choices are the language with most faces and the
// client kind beside the family and weight.  bench/fields
// builds and runs this program.
#include "benchapp.h"
#include "benchutil.h"
#include "fonts/clientfont.h"
#include "fonts/serverfont.h"
#include "harness.h"
#include "replies.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/extensions/XTest.h>
#include <Xm/ComboBox.h>
#include <Xm/Xm.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

using bench::App;
using bench::countShown;
using bench::median;
using bench::nowMs;
using bench::split;

struct Options {
    int runs = 5;
    std::vector<std::string> kinds{"gadgets", "widgets"};
    std::vector<std::string> sets{"system", "scale"};
    std::string geometry = "1600x1150+0+0";
    int clientCopies = 1;
};

// The server's names and then the client faces, as one listing of two kinds.
class JoinedListing : public FontListing {
public:
    JoinedListing(std::unique_ptr<FontListing> server, std::unique_ptr<ClientFontListing> client,
                  int copies)
        : server(std::move(server)), client(std::move(client)), copies(copies)
    {
    }
    size_t size() const override { return servers() + copies * clients(); }
    const char *label(size_t i) const override
    {
        return i < servers() ? server->label(i) : client->label(face(i));
    }
    bool fields(size_t i, FontFieldValues *values) const override
    {
        return i < servers() ? server->fields(i, values) : client->fields(face(i), values);
    }
    const char *kind(size_t i) const override
    {
        return i < servers() ? server->kind(i) : client->kind(face(i));
    }
    bool languages(size_t i, std::vector<std::string_view> *codes) const override
    {
        return i < servers() ? server->languages(i, codes) : client->languages(face(i), codes);
    }
    std::unique_ptr<OpenFont> open(Display *display, size_t i, const char *name) const override
    {
        return i < servers() ? server->open(display, i, name) : nullptr;
    }

private:
    size_t servers() const { return server ? server->size() : 0; }
    size_t clients() const { return client ? client->size() : 0; }
    size_t face(size_t i) const { return (i - servers()) % clients(); }
    std::unique_ptr<FontListing> server;
    std::unique_ptr<ClientFontListing> client;
    size_t copies;
};

// What the joined listing lists: the server's names for this pattern, the faces so many times.
std::string joinedPattern;
int joinedCopies = 1;

std::unique_ptr<FontListing> listJoined(Display *display, int asked)
{
    std::string problem;
    return std::make_unique<JoinedListing>(listServerFonts(display, joinedPattern.c_str(), asked),
                                           listClientFonts(":", &problem), joinedCopies);
}

void wake(XtPointer, XtIntervalId *) {}

// Runs the main loop until the field lists are made (once the window is
// mapped, when the program is next idle).
void waitForBoxes(const App &app)
{
    for (int i = 0; i < 6000 && !XtNameToWidget(app.toplevel, "*fields.charset"); i++) {
        XtAppAddTimeOut(app.context, 10, wake, nullptr);
        XtAppProcessEvent(app.context, XtIMAll);
    }
    if (!XtNameToWidget(app.toplevel, "*fields.charset")) {
        fprintf(stderr, "fields-bench: no field lists\n");
        exit(1);
    }
}

// Handles events as the main loop does until none is left once the server
// has executed every request; the dispatches' round trips are counted.
void settle(const App &app)
{
    bench::settleIdle(app, uncountedSync);
}

// A box's items as text.
std::vector<std::string> itemTexts(Widget box)
{
    XmStringTable items = nullptr;
    int n = 0;
    XtVaGetValues(box, XmNitems, &items, XmNitemCount, &n, nullptr);
    std::vector<std::string> texts;
    for (int i = 0; i < n; i++) {
        char *text = static_cast<char *>(
            XmStringUnparse(items[i], nullptr, XmCHARSET_TEXT, XmCHARSET_TEXT, nullptr, 0, XmOUTPUT_ALL));
        texts.push_back(text ? text : "");
        XtFree(text);
    }
    return texts;
}

// The position of the item with most names ("label (1,234)"), or 0 ("any").
int mostNames(Widget box)
{
    std::vector<std::string> texts = itemTexts(box);
    int best = 0;
    long most = -1;
    for (size_t i = 1; i < texts.size(); i++) {
        size_t open = texts[i].rfind(" (");
        std::string digits;
        for (char c : texts[i].substr(open == std::string::npos ? 0 : open))
            if (c >= '0' && c <= '9')
                digits += c;
        long n = digits.empty() ? 0 : atol(digits.c_str());
        if (n > most) {
            most = n;
            best = static_cast<int>(i);
        }
    }
    return best;
}

// Chooses the item at `position` as the combo box does for its user.
void choose(Widget box, int position)
{
    XtVaSetValues(box, XmNselectedPosition, position, nullptr);
    XmComboBoxCallbackStruct cb{};
    cb.reason = XmCR_SELECT;
    cb.item_position = position + 1;
    XtCallCallbacks(box, XmNselectionCallback, &cb);
}

const char *const plainSteps[] = {"family", "weight", "pixels", "charset",
                                  "pixels", "weight", "family", "charset"};
// With the client faces: the language and kind boxes' values with most fonts.
const char *const clientSteps[] = {"language", "kind", "family", "weight",
                                   "family", "weight", "kind", "language"};
enum { stepCount = 8, chosenSteps = 4 };

struct Measured {
    int made = 0;
    std::vector<std::string> labels;         // per step
    std::vector<int> shown;                  // per step
    std::vector<long> replies;               // per step, the most of any run
    std::vector<std::vector<double>> times;  // per step, per run
};

Measured measureHere(const Options &o, const std::string &pattern, int count, const std::string &kind,
                     bool clients)
{
    const char *const *stepBoxes = clients ? clientSteps : plainSteps;
    if (clients) {
        joinedPattern = pattern;
        joinedCopies = o.clientCopies;
        setFontListingProc(listJoined);
        /*
         * The machine's faces, not the hermetic environment's none; they
         * come in the joined listing (so many times over), and the
         * program's own listing of them after the server's is asked for a
         * family no face has.
         */
        unsetenv("FONTCONFIG_FILE");
    }
    App app = bench::startKestrin(
        {"-geometry", o.geometry, "-xrm", "*fontPattern: " + pattern, "-xrm",
         "*maxFont: " + std::to_string(count), "-xrm", "*maxLen: -1", "-xrm",
         std::string("*useGadget: ") + (kind == "widgets" ? "False" : "True"), "-xrm",
         "*showFilter: True", "-xrm", "*showFields: True", "-xrm",
         std::string("*clientFonts: ") + (clients ? "True" : "False"), "-xrm",
         "*clientFontPattern: :family=kestrin-bench-no-such-family"});
    Widget rowColumn = XtNameToWidget(app.toplevel, "*row_column");
    waitForBoxes(app);
    Measured m;
    m.made = countShown(rowColumn);
    // The keyboard focus in the family box, with the pointer over it, as a user's.
    Widget family = XtNameToWidget(app.toplevel, "*fields.family");
    Position x = 0, y = 0;
    XtTranslateCoords(family, 10, 10, &x, &y);
    settle(app);
    XTestFakeMotionEvent(XtDisplay(app.toplevel), -1, x, y, CurrentTime);
    settle(app);
    XmProcessTraversal(family, XmTRAVERSE_CURRENT);
    settle(app);
    m.labels.assign(stepCount, "");
    m.shown.assign(stepCount, 0);
    m.replies.assign(stepCount, 0);
    m.times.assign(stepCount, {});
    for (int r = 0; r < o.runs; r++) {
        for (int s = 0; s < stepCount; s++) {
            Widget box = XtNameToWidget(app.toplevel, (std::string("*fields.") + stepBoxes[s]).c_str());
            if (!box) {
                fprintf(stderr, "fields-bench: no box %s\n", stepBoxes[s]);
                exit(1);
            }
            int position = s < chosenSteps ? mostNames(box) : 0;
            std::string label = itemTexts(box)[position];
            m.labels[s] = std::string(stepBoxes[s]) + "=" + label.substr(0, label.rfind(" ("));
            repliesCounted = 0;
            double t0 = nowMs();
            countingReplies = true;
            choose(box, position);
            settle(app);
            countingReplies = false;
            m.times[s].push_back(nowMs() - t0);
            m.replies[s] = std::max(m.replies[s], repliesCounted);
            m.shown[s] = countShown(rowColumn);
        }
    }
    XtDestroyApplicationContext(app.context);
    return m;
}

// measureHere in a child process of its own (bench::inChild).
Measured measure(const Options &o, const std::string &pattern, int count, const std::string &kind,
                 bool clients)
{
    std::string text = bench::inChild("fields-bench", std::to_string(count) + " " + kind, [&] {
        Measured m = measureHere(o, pattern, count, kind, clients);
        std::ostringstream out;
        out << m.made;
        for (int s = 0; s < stepCount; s++) {
            std::string label = m.labels[s];
            std::replace(label.begin(), label.end(), ' ', '_');
            out << ' ' << label << ' ' << m.shown[s] << ' ' << m.replies[s];
            for (double t : m.times[s])
                out << ' ' << t;
        }
        return out.str();
    });
    Measured m;
    std::istringstream in(text);
    in >> m.made;
    m.labels.assign(stepCount, "");
    m.shown.assign(stepCount, 0);
    m.replies.assign(stepCount, 0);
    m.times.assign(stepCount, {});
    for (int s = 0; s < stepCount; s++) {
        in >> m.labels[s] >> m.shown[s] >> m.replies[s];
        m.times[s].resize(o.runs);
        for (double &t : m.times[s])
            in >> t;
    }
    return m;
}

void report(const Options &o, const char *set, const std::string &pattern, int count,
            const std::string &floorPattern, double goal, bool clients = false)
{
    for (const auto &kind : o.kinds) {
        Measured floor = measure(o, floorPattern, 1, kind, false);
        Measured m = measure(o, pattern, count, kind, clients);
        for (int s = 0; s < stepCount; s++) {
            double worst = *std::max_element(m.times[s].begin(), m.times[s].end());
            std::string verdict = goal <= 0 ? "-" : worst <= goal ? "within" : "OVER";
            printf("%-7s %7d  %-8s %-28s %7d %7.1f %9.1f %9.1f %7ld %6.0f  %s\n", set, m.made,
                   kind.c_str(), m.labels[s].c_str(), m.shown[s], median(floor.times[s]),
                   median(m.times[s]), worst, m.replies[s], goal, verdict.c_str());
        }
        fflush(stdout);
    }
}

}  // namespace

int main(int argc, char **argv)
{
    Options o;
    const char *usage =
        "usage: fields-bench [--runs N] [--kinds gadgets,widgets] "
        "[--sets system,scale,clients] [--client-copies N] [--geometry WxH+X+Y]\n";
    bool read = bench::readOptions(argc, argv, "fields-bench", usage,
                                   [&](const std::string &name, const char *value) {
            if (name == "--runs")
                o.runs = atoi(value);
            else if (name == "--kinds")
                o.kinds = split(value);
            else if (name == "--sets")
                o.sets = split(value);
            else if (name == "--geometry")
                o.geometry = value;
            else if (name == "--client-copies")
                o.clientCopies = std::max(1, atoi(value));
            else
                return false;
            return true;
        });
    if (!read)
        return 2;
    if (o.runs < 1)
        o.runs = 1;
    harness::makeHermeticEnvironment();
    printf("choice -> last button placed (ms): median and slowest of %d runs, and the most round "
           "trips of a run; the floor is the same choice with one button\n",
           o.runs);
    printf("%-7s %7s  %-8s %-28s %7s %7s %9s %9s %7s %6s\n", "set", "names", "kind", "choice",
           "shown", "floor", "kestrin", "slowest", "trips", "goal");
    for (const auto &set : o.sets) {
        bool system = set == "system";
        harness::XServer server(system ? std::string(bench::systemFontPath) : harness::fixtureFontPath(),
                                "1600x1200x24");
        setenv("DISPLAY", server.display().c_str(), 1);
        if (system) {
            report(o, "system", "*", 9076, "-misc-fixed-medium-r-normal--13-120-75-75-c-70-iso8859-1", 100);
            report(o, "system", "*", 65535, "-misc-fixed-medium-r-normal--13-120-75-75-c-70-iso8859-1", 0);
        } else if (set == "clients") {
            const char floor[] = "-kscale-ff000sans-medium-r-normal--8-80-*-iso8859-1";
            report(o, "clients", "-kscale-*", 9076, floor, 100, true);
            report(o, "clients", "-kscale-*", 65535, floor, 500, true);
        } else {
            const char floor[] = "-kscale-ff000sans-medium-r-normal--8-80-*-iso8859-1";
            report(o, "scale", "-kscale-*", 9076, floor, 100);
            report(o, "scale", "-kscale-*", 65535, floor, 500);
        }
    }
    return 0;
}
