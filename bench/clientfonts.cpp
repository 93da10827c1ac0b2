// The client-side faces (clientFonts): what they cost the start and the
// dialog, on the machine's own faces with fontconfig's cache built.
//
//   exec -> main window mapped, clientFonts on against off (the real
//     binary, the repository's app-defaults file, the machine's X fonts),
//     interleaved;
//   mapped -> the faces counted in the list (the program's library in a
//     child process of its own, the same resources): the server's list and
//     the thread's fontconfig answer with its buttons, complete;
//   arm -> sample dialog mapped for a face (DejaVu Sans Book), against a
//     floor that opens the face with Xft, draws one string and maps one
//     window, each in a child process of its own.
#include "benchapp.h"
#include "benchutil.h"
#include "harness.h"

#include "fonts/clientfont.h"
#include "windows/clientlist.h"
#include "windows/fontlist.h"

#include <X11/IntrinsicP.h>
#include <X11/Xft/Xft.h>
#include <Xm/Xm.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

int runs = 11;
const char face[] = "DejaVu Sans:style=Book";

double execToMapped(const std::string &display, bool clientFonts)
{
    bench::Observer observer(display, "clientfonts-bench");
    observer.drain();
    std::vector<std::string> argv = {harness::kestrinBinary(), "-xrm",
                                     std::string("*clientFonts: ") + (clientFonts ? "True" : "False")};
    double start = bench::nowMs();
    harness::Process kestrin(argv, {{"DISPLAY", display}});
    Window w = observer.waitFor(MapNotify, 0, 20000);
    double ms = bench::nowMs() - start;
    return w ? ms : -1;
}

void noteMapped(Widget, XtPointer data, XEvent *event, Boolean *)
{
    if (event->type == MapNotify && *static_cast<double *>(data) == 0)
        *static_cast<double *>(data) = bench::nowMs();
}

// kestrin's start-up in this process, with the faces listed: the time from the map to them.
double mappedToFaces(bench::App *out)
{
    static std::vector<std::string> strings = {"kestrin", "-xrm", "*clientFonts: True"};
    static std::vector<char *> argv;
    for (auto &s : strings)
        argv.push_back(const_cast<char *>(s.c_str()));
    argv.push_back(nullptr);
    int argc = static_cast<int>(strings.size());
    bench::App app;
    app.toplevel = startUp(&app.context, &argc, argv.data());
    static double mapped = 0;
    XtAddEventHandler(app.toplevel, StructureNotifyMask, False, noteMapped, &mapped);
    XtRealizeWidget(app.toplevel);
    Widget rowColumn = XtNameToWidget(app.toplevel, "*row_column");
    while (mapped == 0 || clientFontsAwaited(rowColumn) || fontListFilling(rowColumn))
        XtAppProcessEvent(app.context, XtIMAll);
    double ms = bench::nowMs() - mapped;
    *out = app;
    return ms;
}

double armToMapped(const bench::App &app)
{
    Widget button = XtNameToWidget(app.toplevel, (std::string("*") + face).c_str());
    if (!button) {
        // Names with ':' and '=' are found by looking, not by XtNameToWidget's syntax.
        for (Widget b : fontListButtons(XtNameToWidget(app.toplevel, "*row_column")))
            if (b && std::string(XtName(b)) == face)
                button = b;
    }
    if (!button)
        return -1;
    Widget clip = XtParent(XtParent(button));
    Cardinal before = clip->core.num_popups;
    XmAnyCallbackStruct cbs = {XmCR_ARM, nullptr};
    double start = bench::nowMs();
    XtCallCallbacks(button, XmNarmCallback, &cbs);
    if (clip->core.num_popups == before)
        return -1;
    Widget shell = clip->core.popup_list[clip->core.num_popups - 1];
    double mapped = 0;
    XtAddEventHandler(shell, StructureNotifyMask, False, noteMapped, &mapped);
    while (mapped == 0)
        XtAppProcessEvent(app.context, XtIMAll);
    double ms = mapped - start;
    XtDestroyWidget(shell);
    bench::settleIdle(app);
    return ms;
}

// The floor: the face opened with Xft at the sample's size, one string drawn, one window mapped.
double floorMapped(const std::string &display)
{
    Display *dpy = XOpenDisplay(display.c_str());
    int screen = DefaultScreen(dpy);
    double start = bench::nowMs();
    FcPattern *pattern = FcNameParse(reinterpret_cast<const FcChar8 *>(face));
    FcPatternAddDouble(pattern, FC_PIXEL_SIZE, clientPixelSize(dpy, screen, clientSamplePoints));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    XftDefaultSubstitute(dpy, screen, pattern);
    FcResult result;
    FcPattern *match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    XftFont *font = XftFontOpenPattern(dpy, match);
    Window w = XCreateSimpleWindow(dpy, RootWindow(dpy, screen), 0, 0, 400, 60, 0,
                                   BlackPixel(dpy, screen), WhitePixel(dpy, screen));
    XSelectInput(dpy, w, StructureNotifyMask);
    XMapWindow(dpy, w);
    XftDraw *draw = XftDrawCreate(dpy, w, DefaultVisual(dpy, screen), DefaultColormap(dpy, screen));
    XftColor black;
    XftColorAllocName(dpy, DefaultVisual(dpy, screen), DefaultColormap(dpy, screen), "black", &black);
    const char text[] = "The quick brown fox jumps over the lazy dog.";
    XftDrawStringUtf8(draw, &black, font, 10, 40, reinterpret_cast<const FcChar8 *>(text),
                      sizeof text - 1);
    XEvent event;
    do
        XNextEvent(dpy, &event);
    while (event.type != MapNotify);
    XSync(dpy, False);
    double ms = bench::nowMs() - start;
    XCloseDisplay(dpy);
    return ms;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc > 1)
        runs = std::max(1, atoi(argv[1]));
    std::string resources = harness::makeHermeticEnvironment();
    std::filesystem::copy_file(KESTRIN_APPDEFAULTS_FILE, resources + "/app-defaults/Quillane");
    unsetenv("FONTCONFIG_FILE"); /* the machine's own faces */
    harness::XServer server(bench::systemFontPath);
    setenv("DISPLAY", server.display().c_str(), 1);
    std::string problem;
    auto listing = listClientFonts(":", &problem); /* fontconfig's cache built */
    printf("client faces of the machine: %zu\n", listing ? listing->size() : 0);

    std::vector<double> off, on;
    for (int i = 0; i < runs; i++) {
        off.push_back(execToMapped(server.display(), false));
        on.push_back(execToMapped(server.display(), true));
    }
    double offMs = bench::median(off), onMs = bench::median(on);
    printf("exec -> mapped, clientFonts off: %.1f ms, on: %.1f ms (%.3fx; %d runs each)\n", offMs,
           onMs, onMs / offMs, runs);

    std::vector<double> faces, arms, floors;
    for (int i = 0; i < runs; i++) {
        std::string r = bench::inChild("clientfonts-bench", "the faces", [] {
            bench::App app;
            double f = mappedToFaces(&app);
            double a = armToMapped(app);
            return std::to_string(f) + " " + std::to_string(a);
        });
        double f = 0, a = 0;
        sscanf(r.c_str(), "%lf %lf", &f, &a);
        faces.push_back(f);
        arms.push_back(a);
        std::string display = server.display();
        floors.push_back(atof(bench::inChild("clientfonts-bench", "the floor", [display] {
                                  return std::to_string(floorMapped(display));
                              }).c_str()));
    }
    printf("mapped -> the faces in the list: %.1f ms\n", bench::median(faces));
    double arm = bench::median(arms), floor = bench::median(floors);
    printf("arm -> dialog mapped (%s): %.1f ms; floor (Xft open, one string, one window): "
           "%.1f ms (%.2fx)\n",
           face, arm, floor, arm / floor);
    return 0;
}
