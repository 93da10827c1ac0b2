// sample_fonts: arms the sample dialog of every font that the machine's X
// fonts offer (/usr/share/fonts/X11, served by a private Xvfb in the order
// of Debian's default font path) and closes it again, in a process of its
// own that runs kestrin's start-up and drives the toolkit itself: a button's
// arm callback, the dialog mapped, its "Close" activated, the dialog gone.
// Each dialog is checked: no X error, nothing on standard error, the message
// label at least as wide and tall as Xlib measures its lines in the fonts of
// the renditions that draw them, and inside its dialog.  It prints the
// counts by the font's registry (failures, unloadable fonts, first lines
// drawn in the dialog's default font), the times, next to the floor: a
// bare XLoadQueryFont and XFreeFont of the same font, measured just before,
// and the process's RSS before and after the dialogs.
//
//   sample-fonts [--pattern P] [--lang L] [--limit N] [--show N] [--each]
//
// --pattern picks the fonts (default "*"), --lang the locale (default
// C.UTF-8, as a user's), --limit arms at most N fonts, --show lists the
// first N failures (default 20), --each prints a line per font: its group,
// its lines, and whether the first is in the dialog's font.
#include "benchutil.h"
#include "harness.h"
#include "windows/application.h"
#include "listfill.h"
#include "xmtext.h"

#include <X11/IntrinsicP.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <Xm/MessageB.h>
#include <Xm/PushB.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace harness;
using Clock = std::chrono::steady_clock;

namespace {

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

using bench::countXError;
using bench::firstXError;
using bench::machineFontPath;
using bench::xErrors;

// Runs the toolkit until `done` holds or `timeout` passes.
template <typename Done>
bool pump(XtAppContext app, Display *dpy, Done done, std::chrono::milliseconds timeout)
{
    auto deadline = Clock::now() + timeout;
    while (!done()) {
        if (Clock::now() > deadline)
            return false;
        XFlush(dpy);
        if (XtAppPending(app))
            XtAppProcessEvent(app, XtIMAll);
        else
            std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return true;
}

std::string atomName(Display *dpy, XFontStruct *font, const char *property)
{
    unsigned long value = 0;
    if (!XGetFontProperty(font, XInternAtom(dpy, property, False), &value) || !value)
        return "";
    char *name = XGetAtomName(dpy, value);
    std::string text = name ? name : "";
    XFree(name);
    return text;
}

// The group a font is counted in: by its registry, and 2-byte by its byte ranges.
std::string groupOf(Display *dpy, XFontStruct *font)
{
    std::string registry = atomName(dpy, font, "CHARSET_REGISTRY");
    std::string encoding = atomName(dpy, font, "CHARSET_ENCODING");
    for (auto &c : registry)
        c = static_cast<char>(tolower(c));
    if (registry == "iso10646")
        return "iso10646-1";
    if (font->min_byte1 || font->max_byte1)
        return "2-byte";
    if (registry.empty())
        return "8-bit, no registry";
    if (registry == "iso8859" && encoding == "1")
        return "iso8859-1";
    if (registry == "iso8859" || registry == "koi8" || registry == "microsoft" || registry == "ibm")
        return "8-bit: " + registry;
    return "8-bit: other";
}

// One line of a message: the width and height Xlib gives its segments, and
// the font of its first segment.
struct MeasuredLine {
    int width = 0, height = 0;
    XFontStruct *font = nullptr;
};

// UTF-8 text as 16-bit characters (ASCII and two- and three-byte sequences).
std::vector<XChar2b> utf8ToChar2b(const unsigned char *s, size_t n)
{
    std::vector<XChar2b> chars;
    for (size_t i = 0; i < n;) {
        unsigned c = s[i++];
        if (c >= 0xe0 && i + 1 < n) {
            c = (c & 0x0f) << 12 | (s[i] & 0x3f) << 6 | (s[i + 1] & 0x3f);
            i += 2;
        } else if (c >= 0xc0 && i < n) {
            c = (c & 0x1f) << 6 | (s[i++] & 0x3f);
        }
        chars.push_back({static_cast<unsigned char>(c >> 8), static_cast<unsigned char>(c & 0xff)});
    }
    return chars;
}

// The lines of the message label's text, measured in the fonts of their
// tags as libXm draws them; a tag the table lacks is drawn in its first
// rendition.  libXm draws text tagged "UTF-8" (XmStringCreateLtoR's in a
// UTF-8 locale) in an iso10646-1 font converted to 16 bits, and any other
// text in a font with rows as byte pairs.
std::vector<MeasuredLine> measure(Widget label, std::string *text)
{
    Display *dpy = XtDisplayOfObject(label);
    std::vector<Rendition> renditions = renditionsOf(label);
    XmString s = nullptr;
    XtVaGetValues(label, XmNlabelString, &s, nullptr);
    std::vector<std::vector<Segment>> segments = segmentsOf(s);
    if (s)
        XmStringFree(s);
    if (renditions.empty() || !renditions.front().font)
        return {};
    std::vector<MeasuredLine> lines;
    for (const auto &segmentsOfLine : segments) {
        if (!lines.empty())
            text->push_back('\n');
        MeasuredLine line;
        for (const Segment &segment : segmentsOfLine) {
            XFontStruct *font = renditions.front().font;
            for (const Rendition &r : renditions)
                if (r.tag == segment.tag && r.font)
                    font = r.font;
            const std::string &bytes = segment.bytes;
            text->append(bytes);
            int direction, ascent, descent, n = static_cast<int>(bytes.size());
            XCharStruct overall{};
            if (segment.tag == "UTF-8" &&
                strcasecmp(atomName(dpy, font, "CHARSET_REGISTRY").c_str(), "iso10646") == 0) {
                auto chars = utf8ToChar2b(reinterpret_cast<const unsigned char *>(bytes.data()), n);
                XTextExtents16(font, chars.data(), static_cast<int>(chars.size()), &direction,
                               &ascent, &descent, &overall);
            } else if (font->min_byte1 || font->max_byte1) {
                XTextExtents16(font, reinterpret_cast<const XChar2b *>(bytes.data()), n / 2,
                               &direction, &ascent, &descent, &overall);
            } else {
                XTextExtents(font, bytes.data(), n, &direction, &ascent, &descent, &overall);
            }
            line.width += std::max<int>(overall.width, overall.rbearing);
            line.height = std::max(line.height, ascent + descent);
            if (!line.font)
                line.font = font;
        }
        lines.push_back(line);
    }
    return lines;
}

struct Group {
    int fonts = 0, unloadable = 0, failed = 0, nameInDefaultFont = 0, lines = 0;
};

void mapped(Widget, XtPointer flag, XEvent *event, Boolean *)
{
    if (event->type == MapNotify)
        *static_cast<bool *>(flag) = true;
}

void destroyed(Widget, XtPointer flag, XtPointer) { *static_cast<bool *>(flag) = true; }

long rssKilobytes()
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char **argv)
{
    std::string pattern = "*", lang = "C.UTF-8";
    long limit = -1, show = 20;
    bool each = false;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        if (a == "--pattern" && i + 1 < argc)
            pattern = argv[++i];
        else if (a == "--lang" && i + 1 < argc)
            lang = argv[++i];
        else if (a == "--limit" && i + 1 < argc)
            limit = atol(argv[++i]);
        else if (a == "--show" && i + 1 < argc)
            show = atol(argv[++i]);
        else if (a == "--each")
            each = true;
        else {
            fprintf(stderr, "usage: %s [--pattern P] [--lang L] [--limit N] [--show N] [--each]\n",
                    argv[0]);
            return 2;
        }
    }

    makeHermeticEnvironment();
    setenv("LANG", lang.c_str(), 1);
    std::string fontPath = machineFontPath();
    XServer server(fontPath, "1920x1200x24");
    setenv("DISPLAY", server.display().c_str(), 1);

    // What the program writes on standard error goes to a file of its own.
    std::string errFile = makeTempDir("sample-fonts") + "/stderr";
    fflush(stderr);
    int keptErr = dup(2);
    FILE *err = freopen(errFile.c_str(), "w+", stderr);
    setvbuf(stderr, nullptr, _IONBF, 0);

    std::vector<std::string> args = {"kestrin", "-xrm", "*fontPattern: " + pattern, "-xrm",
                                     "*maxLen: -1", "-xrm", "*maxFont: 65535"};
    std::vector<char *> cargs;
    for (auto &a : args)
        cargs.push_back(&a[0]);
    cargs.push_back(nullptr);
    int cargc = static_cast<int>(args.size());
    XtAppContext app;
    auto startAt = Clock::now();
    Widget toplevel = startUp(&app, &cargc, cargs.data());
    XtRealizeWidget(toplevel);
    harness::runFontListFill(app, XtNameToWidget(toplevel, "*row_column"));
    Display *dpy = XtDisplay(toplevel);
    XSetErrorHandler(countXError);
    pump(app, dpy, [] { return false; }, std::chrono::milliseconds(200));
    double startMs = msSince(startAt);

    Widget rowColumn = XtNameToWidget(toplevel, "*row_column");
    WidgetList children = nullptr;
    Cardinal count = 0;
    XtVaGetValues(rowColumn, XmNchildren, &children, XmNnumChildren, &count, nullptr);
    std::vector<Widget> buttons(children, children + count);
    if (limit >= 0 && buttons.size() > static_cast<size_t>(limit))
        buttons.resize(limit);

    std::map<std::string, Group> groups;
    std::vector<std::string> failures;
    std::vector<double> armTimes, floorTimes;
    long warned = 0, stuck = 0, floorUnloaded = 0;
    int programErrors = 0;
    long rssBefore = rssKilobytes();
    auto runAt = Clock::now();
    for (Widget button : buttons) {
        const char *name = XtName(button);
        // The floor: the same font loaded and freed alone.
        auto floorAt = Clock::now();
        XFontStruct *own = XLoadQueryFont(dpy, name);
        std::string group = own ? groupOf(dpy, own) : "not loaded";
        if (own)
            XFreeFont(dpy, own);
        else
            floorUnloaded++;
        XSync(dpy, False); /* the floor's own errors (a font the server cannot open) */
        floorTimes.push_back(msSince(floorAt));
        Group &g = groups[group];
        g.fonts++;

        long errBefore = ftell(err);
        int xBefore = xErrors;
        Widget clip = XtParent(XtParent(button));
        Cardinal popupsBefore = clip->core.num_popups;
        auto armAt = Clock::now();
        fontButtonArmCallback(button, nullptr, nullptr);
        std::string why;
        if (clip->core.num_popups != popupsBefore + 1) {
            why = "no dialog";
        } else {
            Widget shell = clip->core.popup_list[clip->core.num_popups - 1];
            bool isMapped = false, isGone = false;
            XtAddEventHandler(shell, StructureNotifyMask, False, mapped, &isMapped);
            XtAddCallback(shell, XtNdestroyCallback, destroyed, &isGone);
            if (!pump(app, dpy, [&] { return isMapped; }, std::chrono::seconds(10)))
                why = "not mapped";
            armTimes.push_back(msSince(armAt));
            Widget box = XtNameToWidget(shell, "fontbox");
            Widget label = XmMessageBoxGetChild(box, XmDIALOG_MESSAGE_LABEL);
            std::string text;
            std::vector<MeasuredLine> lines = measure(label, &text);
            Dimension width = 0, height = 0, boxWidth = 0, boxHeight = 0, shellWidth = 0;
            Position x = 0, y = 0;
            XtVaGetValues(label, XmNwidth, &width, XmNheight, &height, XmNx, &x, XmNy, &y, nullptr);
            XtVaGetValues(box, XmNwidth, &boxWidth, XmNheight, &boxHeight, nullptr);
            XtVaGetValues(shell, XmNwidth, &shellWidth, nullptr);
            int widest = 0, tall = 0;
            for (const MeasuredLine &l : lines) {
                widest = std::max(widest, l.width);
                tall += l.height;
            }
            std::vector<Rendition> renditions = renditionsOf(label);
            XFontStruct *sample = nullptr;
            for (const Rendition &r : renditions)
                if (r.tag == "sample" || renditions.size() == 1)
                    sample = r.font;
            bool nameInDefault = false;
            if (text.rfind("Unable to load font:", 0) == 0)
                g.unloadable++;
            else if (!lines.empty() && sample && lines.front().font != sample)
                nameInDefault = true;
            g.nameInDefaultFont += nameInDefault;
            if (each)
                printf("%s\t%s\t%zu lines%s\n", group.c_str(), name, lines.size(),
                       nameInDefault ? "\tname in the dialog's font" : "");
            g.lines += static_cast<int>(lines.size());
            if (lines.empty())
                why = "no text";
            else if (width < widest || height < tall)
                why = "label " + std::to_string(width) + "x" + std::to_string(height) + " for text " +
                      std::to_string(widest) + "x" + std::to_string(tall);
            else if (x + width > boxWidth || y + height > boxHeight || boxWidth > shellWidth)
                why = "label outside its dialog";

            Widget ok = XmMessageBoxGetChild(box, XmDIALOG_OK_BUTTON);
            XmPushButtonCallbackStruct data{};
            data.reason = XmCR_ACTIVATE;
            data.click_count = 1;
            XtCallCallbacks(ok, XmNactivateCallback, &data);
            if (!pump(app, dpy, [&] { return isGone; }, std::chrono::seconds(10))) {
                stuck++;
                if (why.empty())
                    why = "not destroyed when closed";
            }
        }
        XSync(dpy, False);
        programErrors += xErrors - xBefore;
        if (xErrors > xBefore)
            why += (why.empty() ? "" : "; ") + std::string("X error: ") + firstXError;
        if (ftell(err) > errBefore) {
            warned++;
            std::string said(ftell(err) - errBefore, '\0');
            fseek(err, errBefore, SEEK_SET);
            size_t got = fread(&said[0], 1, said.size(), err);
            said.resize(got);
            fseek(err, 0, SEEK_END);
            why += (why.empty() ? "" : "; ") + std::string("stderr: ") + said.substr(0, said.find('\n'));
        }
        if (!why.empty()) {
            g.failed++;
            failures.push_back(std::string(name) + ": " + why);
        }
    }
    double runMs = msSince(runAt);
    long rssAfter = rssKilobytes();

    fflush(stderr);
    dup2(keptErr, 2);
    printf("kestrin sample dialogs of the machine's X fonts (LANG=%s, pattern \"%s\")\n", lang.c_str(),
           pattern.c_str());
    printf("font path: %s\n", fontPath.c_str());
    printf("start-up with %zu buttons: %.0f ms\n", buttons.size(), startMs);
    printf("\n%-22s %7s %7s %10s %11s %9s\n", "fonts by registry", "armed", "failed", "unloadable",
           "name in", "lines");
    printf("%-22s %7s %7s %10s %11s %9s\n", "", "", "", "", "dialog font", "(mean)");
    Group total;
    for (const auto &[name, g] : groups) {
        printf("%-22s %7d %7d %10d %11d %9.2f\n", name.c_str(), g.fonts, g.failed, g.unloadable,
               g.nameInDefaultFont, g.fonts ? double(g.lines) / g.fonts : 0.0);
        total.fonts += g.fonts;
        total.failed += g.failed;
        total.unloadable += g.unloadable;
        total.nameInDefaultFont += g.nameInDefaultFont;
        total.lines += g.lines;
    }
    printf("%-22s %7d %7d %10d %11d %9.2f\n", "all", total.fonts, total.failed, total.unloadable,
           total.nameInDefaultFont, total.fonts ? double(total.lines) / total.fonts : 0.0);
    printf("\nX errors: %d; fonts with output on standard error: %ld; dialogs not destroyed: %ld\n",
           programErrors, warned, stuck);
    printf("fonts the server listed but did not open for the floor's own load: %ld\n", floorUnloaded);
    double floorSum = 0;
    for (double t : floorTimes)
        floorSum += t;
    printf("arm -> dialog mapped: median %.2f ms; floor (XLoadQueryFont + XFreeFont alone): median "
           "%.2f ms\n",
           median(armTimes), median(floorTimes));
    printf("whole run: %.1f s for %zu fonts (floor loads %.1f s of it)\n", runMs / 1000,
           buttons.size(), floorSum / 1000);
    printf("RSS: %ld kB before the first dialog, %ld kB after the last\n", rssBefore, rssAfter);
    if (!failures.empty()) {
        printf("\nfailures (first %ld of %zu):\n", std::min<long>(show, failures.size()), failures.size());
        for (long i = 0; i < show && i < static_cast<long>(failures.size()); i++)
            printf("  %s\n", failures[i].c_str());
    }
    return failures.empty() ? 0 : 1;
}
