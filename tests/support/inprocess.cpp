/*
 * Runs the program's widget tree inside the test process, on one private X server that main starts
 * before the first test and ends after the last. A test gets its application from startKestrin,
 * lets the helpers handle events in place of a main loop, then reads widget resources or calls
 * callbacks and dispatches made-up key events. The font list fills either in steps that the
 * helpers ask for or, with a step size of 0, by the clock, and the helpers branch on which it is.
 * Server, resource directory and step settings are process-wide, so what one test changes there
 * stays for the next unless it is put back.
 */
#include <gtest/gtest.h>

#include "inprocess.h"

#include "windows/clientlist.h"
#include "windows/fontlist.h"
#include "windows/glyphwindow.h"
#include "listfill.h"
#include "fonts/serverfont.h"

#include <X11/IntrinsicP.h>
#include <X11/XKBlib.h>
#include <Xm/MainW.h>
#include <Xm/MessageB.h>
#include <Xm/PushB.h>
#include <Xm/TextF.h>
#include <Xm/Xm.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <unistd.h>
#include <memory>
#include <thread>

namespace harness {

// A pointer, so that main and the exit handler can end the server at a chosen moment with reset().
std::unique_ptr<XServer> server;
std::string resources;

XServer &testServer() { return *server; }
const std::string &resourceDir() { return resources; }

// Xt reads class defaults when it initializes a display, so this has to come before startKestrin.
// The copy stays in the shared directory for later tests of the same process.
void installClassDefaults(const char *file)
{
    std::ifstream in(file);
    ASSERT_TRUE(in) << file;
    std::ofstream out(resources + "/app-defaults/Quillane");
    out << in.rdbuf();
    // Inserting an empty stream buffer sets the fail bit, so an empty source file fails here as
    // well.
    ASSERT_TRUE(out);
}

App startKestrin(const std::vector<std::string> &args, bool realize, bool complete)
{
    // When the outer vector grows it moves the inner ones, which keep their string storage, so
    // pointers handed out by earlier calls stay valid.
    static std::vector<std::vector<std::string>> keep;  // argv must outlive the toolkit
    keep.push_back({"kestrin"});
    auto &strings = keep.back();
    strings.insert(strings.end(), args.begin(), args.end());
    auto *argv = new char *[strings.size() + 1];
    // Pointers are taken only once all arguments are in: an insertion can reallocate the strings,
    // and short ones hold their characters inside the object. For args {"-a", "b"} this gives argc
    // 3 and four slots, the last one null.
    for (size_t i = 0; i < strings.size(); i++)
        argv[i] = const_cast<char *>(strings[i].c_str());
    argv[strings.size()] = nullptr;
    int argc = static_cast<int>(strings.size());
    App app;
    app.toplevel = startUp(&app.context, &argc, argv);
    if (realize)
        XtRealizeWidget(app.toplevel);
    // Completing the list handles events itself. With neither flag set, events are left queued for
    // the test to handle.
    if (complete)
        completeFontList(app);
    else if (realize)
        processEvents(app);
    return app;
}

// The settings last given to stepFill. completeFontList changes the real ones for a while through
// stepFontListFill directly, and restores them from here.
static int buttonsPerStep = defaultButtonsPerStep;
static bool inputEndsStep = false;

void stepFill(int buttons, bool inputEnds)
{
    buttonsPerStep = buttons;
    inputEndsStep = inputEnds;
    stepFontListFill(buttons, inputEnds);
}

// The old settings are saved in the initializer list, before the body overwrites them, so nested
// objects unwind to the outer settings in turn.
FillSteps::FillSteps(int buttons, bool inputEnds)
    : buttonsBefore(buttonsPerStep), inputEndsBefore(inputEndsStep)
{
    stepFill(buttons, inputEnds);
}

FillSteps::~FillSteps() { stepFill(buttonsBefore, inputEndsBefore); }

void settle(const App &app)
{
    Display *dpy = XtDisplay(app.toplevel);
    for (;;) {
        // The round trip makes the server finish earlier requests, so the events they cause are
        // queued before the check for pending ones. XtAppPending does not report work procedures
        // or timers not yet due, so settle waits for neither.
        XSync(dpy, False);
        if (!XtAppPending(app.context))
            return;
        XtAppProcessEvent(app.context, XtIMAll);
    }
}

// A list that runs by the clock (stepFill(0)) fills from the main loop.
static bool stepped(Widget rowColumn)
{
    // A clock-run list that has finished filling counts as stepped too, so callers do not run the
    // main loop for a fill that is over.
    return buttonsPerStep > 0 || !fontListFilling(rowColumn);
}

// With clientFonts the list is whole once fontconfig has answered too: the
// main loop runs (bounded) until the answer is in, which a loaded machine
// may bring after the server's names are made.
static void awaitFontconfig(const App &app, Widget rowColumn)
{
    if (!clientFontsAwaited(rowColumn))
        return;
    EXPECT_TRUE(waitUntil([&] {
        // XtAppProcessEvent blocks when there is nothing to handle, which would defeat the time
        // limit; hence the check before each call.
        while (XtAppPending(app.context))
            XtAppProcessEvent(app.context, XtIMAll);
        return !clientFontsAwaited(rowColumn);
    })) << "fontconfig's answer never came";
}

void completeFontList(const App &app)
{
    Widget rowColumn = rowColumnOf(app.toplevel);
    if (!stepped(rowColumn)) {
        runFontListFill(app.context, rowColumn);
        processEvents(app);
        // The map was in the fill; the faces join the list after it.
        if (clientFontsAwaited(rowColumn)) {
            awaitFontconfig(app, rowColumn);
            // A second fill is needed because the first ended before the client faces were known.
            runFontListFill(app.context, rowColumn);
            processEvents(app);
        }
        return;
    }
    // Back to back, in steps of the most one list holds past its first screen.
    if (fontListFilling(rowColumn))
        fontListStep(rowColumn);
    stepFontListFill(maxListFontsCount, false);
    // `again` is read before the wait, so a wait is followed by one more pass that adds the faces.
    // If they are awaited after pass 1, pass 2 steps them in and finds nothing awaited; if they
    // are not, one pass is enough.
    for (bool again = true; again;) {
        while (fontListStep(rowColumn)) {
        }
        // The map was in the first step; the faces join the list after it.
        again = clientFontsAwaited(rowColumn);
        awaitFontconfig(app, rowColumn);
    }
    stepFontListFill(buttonsPerStep, inputEndsStep);
    settle(app);
}

void growFontList(const App &app)
{
    Widget rowColumn = rowColumnOf(app.toplevel);
    if (!stepped(rowColumn)) {
        int before = fontButtonsMade(rowColumn);
        // The predicate holds while the number of buttons equals that at entry: with 40 at entry
        // it is true at 40 and false at 41.
        runFontListFill(app.context, rowColumn,
                        [before](Widget w) { return fontButtonsMade(w) == before; });
        processEvents(app);
        return;
    }
    fontListStep(rowColumn);
    settle(app);
}

namespace {

// Shared by the loop and its two timer callbacks. It lives on the stack of runMainLoopUntil, so no
// timer may outlast that call.
struct MainLoopRun {
    XtAppContext context;
    bool late = false;
    XtIntervalId tick = 0;
};

void mainLoopTicked(XtPointer data, XtIntervalId *)
{
    auto *run = static_cast<MainLoopRun *>(data);
    // Xt timers fire once, so each tick arms the next and stores its id, which keeps the final
    // removal aimed at the live timer. Without ticks an idle XtAppProcessEvent could block and
    // done() would not be looked at again.
    run->tick = XtAppAddTimeOut(run->context, 10, mainLoopTicked, run);
}

void mainLoopLate(XtPointer data, XtIntervalId *)
{
    static_cast<MainLoopRun *>(data)->late = true;
}

}  // namespace

bool runMainLoopUntil(XtAppContext context, const std::function<bool()> &done,
                      std::chrono::milliseconds bound)
{
    MainLoopRun run{context};
    XtIntervalId limit = XtAppAddTimeOut(context, static_cast<unsigned long>(bound.count()),
                                         mainLoopLate, &run);
    run.tick = XtAppAddTimeOut(context, 10, mainLoopTicked, &run);
    while (!done() && !run.late)
        XtAppProcessEvent(context, XtIMAll);
    XtRemoveTimeOut(run.tick);
    // A timer that has fired is already gone, so its id must not be removed again.
    if (!run.late)
        XtRemoveTimeOut(limit);
    // If the limit fires in the last round, the result is false even when done() holds by then.
    return !run.late;
}

// Returns after quietMs without an event. Each event restarts the period: with quietMs 50, one
// handled at 30 ms moves the end to about 80 ms. The hard stop of 60 seconds bounds this when
// timers or events keep coming; a quietMs of 0 handles nothing.
void processEvents(const App &app, int quietMs)
{
    Display *dpy = XtDisplay(app.toplevel);
    auto now = [] { return std::chrono::steady_clock::now(); };
    auto hardStop = now() + std::chrono::seconds(60);
    auto quietUntil = now() + std::chrono::milliseconds(quietMs);
    while (now() < quietUntil && now() < hardStop) {
        XSync(dpy, False);
        if (XtAppPending(app.context)) {
            XtAppProcessEvent(app.context, XtIMAll);
            quietUntil = now() + std::chrono::milliseconds(quietMs);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
}

// The toolkit hands out its own array, so it is copied; the result stays usable as a list when
// children are added or removed later. Unmanaged children are included, popups are not.
std::vector<Widget> childrenOf(Widget w)
{
    WidgetList list = nullptr;
    Cardinal n = 0;
    XtVaGetValues(w, XmNchildren, &list, XmNnumChildren, &n, nullptr);
    return std::vector<Widget>(list, list + n);
}

Widget rowColumnOf(Widget toplevel) { return XtNameToWidget(toplevel, "*row_column"); }

std::vector<Widget> fontButtons(Widget toplevel) { return childrenOf(rowColumnOf(toplevel)); }

std::vector<std::string> fontButtonNames(Widget toplevel)
{
    std::vector<std::string> names;
    for (Widget b : fontButtons(toplevel))
        names.push_back(XtName(b));
    return names;
}

std::vector<std::string> shownNames(Widget toplevel)
{
    std::vector<std::string> names;
    for (Widget b : fontButtons(toplevel))
        if (XtIsManaged(b))
            names.push_back(XtName(b));
    return names;
}

std::string textFieldValue(Widget field)
{
    char *value = XmTextFieldGetString(field);
    std::string text = value ? value : "";
    XtFree(value);
    return text;
}

// The charset is a copy to be freed, but the font belongs to the widget's font list and the caller
// must not free it. Null when there is no list or no font in it.
XFontStruct *firstFont(Widget w)
{
    XmFontList list = nullptr;
    XtVaGetValues(w, XmNfontList, &list, nullptr);
    XmFontContext context;
    if (!list || !XmFontListInitFontContext(&context, list))
        return nullptr;
    XmStringCharSet charset = nullptr;
    XFontStruct *font = nullptr;
    if (!XmFontListGetNextFont(context, &charset, &font))
        font = nullptr;
    XtFree(charset);
    XmFontListFreeFontContext(context);
    return font;
}

Widget messageWindowOf(Widget toplevel)
{
    Widget message = nullptr;
    XtVaGetValues(XtNameToWidget(toplevel, "main_window"), XmNmessageWindow, &message, nullptr);
    return message;
}

std::vector<std::string> listedFonts(Widget w, const char *pattern, int maxNames)
{
    int count = 0;
    char **names = XListFonts(XtDisplay(w), pattern, maxNames, &count);
    // XListFonts returns null with a count of 0 when nothing matches, which gives an empty vector.
    std::vector<std::string> result(names, names + count);
    if (names)
        XFreeFontNames(names);
    return result;
}

// Joins the text segments and turns separators into newlines, so "A", separator, "B" becomes
// "A\nB"; other components are dropped. Values are counted by length, and each is allocated by the
// call and freed here.
static std::string xmStringText(XmString s)
{
    std::string result;
    XmStringContext context;
    if (!s || !XmStringInitContext(&context, s))
        return result;
    for (;;) {
        unsigned int length = 0;
        XtPointer value = nullptr;
        XmStringComponentType type = XmStringGetNextTriple(context, &length, &value);
        if (type == XmSTRING_COMPONENT_END) {
            XtFree(static_cast<char *>(value));
            break;
        }
        if (type == XmSTRING_COMPONENT_TEXT || type == XmSTRING_COMPONENT_LOCALE_TEXT)
            result.append(static_cast<char *>(value), length);
        else if (type == XmSTRING_COMPONENT_SEPARATOR)
            result += '\n';
        XtFree(static_cast<char *>(value));
    }
    XmStringFreeContext(context);
    return result;
}

std::string stringResource(Widget w, const char *resource)
{
    XmString s = nullptr;
    XtVaGetValues(w, resource, &s, nullptr);
    std::string text = xmStringText(s);
    // Motif returns a copy of a compound string resource, so it is freed once its text is taken.
    if (s)
        XmStringFree(s);
    return text;
}

std::vector<std::string> drawnItems(Widget box)
{
    XmStringTable items = nullptr;
    int count = 0;
    XtVaGetValues(box, XmNitems, &items, XmNitemCount, &count, nullptr);
    std::vector<std::string> texts;
    for (int i = 0; i < count; i++) {
        // XmOUTPUT_ALL keeps text whatever its tag. An item without text still gives an entry, so
        // indexes match the widget's items.
        char *text = static_cast<char *>(XmStringUnparse(items[i], nullptr, XmCHARSET_TEXT,
                                                         XmCHARSET_TEXT, nullptr, 0, XmOUTPUT_ALL));
        texts.push_back(text ? text : "");
        XtFree(text);
    }
    return texts;
}

Widget gridOf(Widget shell) { return XtNameToWidget(shell, "*glyph_grid"); }

std::string info(Widget shell) { return stringResource(XtNameToWidget(shell, "*glyph_info"), XmNlabelString); }

static void timedOut(XtPointer fired, XtIntervalId *) { *static_cast<bool *>(fired) = true; }

// A label of one space means that the figure is not there yet. If it never comes, the space itself
// is returned after the timeout and the caller's comparison shows it.
std::string coverage(const App &app, Widget shell)
{
    Widget label = XtNameToWidget(shell, "*coverage");
    auto text = [&] { return stringResource(label, XmNlabelString); };
    waitUntil([&] {
        // With nothing due, the main loop calls work procedures while it waits.
        bool fired = false;
        // The timer makes XtAppProcessEvent return within about 100 ms, so that waitUntil can
        // check its limit. It points at a local variable and must be removed if it has not fired.
        XtIntervalId id = XtAppAddTimeOut(app.context, 100, timedOut, &fired);
        while (!fired && text() == " ")
            XtAppProcessEvent(app.context, XtIMAll);
        if (!fired)
            XtRemoveTimeOut(id);
        return text() != " ";
    });
    return text();
}

void awaitClientFaces(const App &app)
{
    Widget rowColumn = rowColumnOf(app.toplevel);
    // On a timeout the assertion leaves this function before the list is completed.
    ASSERT_TRUE(waitUntil([&] {
        while (XtAppPending(app.context))
            XtAppProcessEvent(app.context, XtIMAll);
        return !clientFontsAwaited(rowColumn);
    }));
    completeFontList(app);
}

XftFont *sampleFace(Widget dialog)
{
    return renditionXftFont(XmMessageBoxGetChild(dialog, XmDIALOG_MESSAGE_LABEL), "client_face");
}

XftFont *renditionXftFont(Widget w, const char *tag)
{
    XmRenderTable table = nullptr;
    XtVaGetValues(w, XmNrenderTable, &table, nullptr);
    XmRendition rendition = table ? XmRenderTableGetRendition(table, const_cast<char *>(tag)) : nullptr;
    if (!rendition)
        return nullptr;
    XtPointer value = nullptr;
    Arg arg;
    // Retrieval writes through the address in the argument, so `value` receives the font pointer.
    // The rendition is a copy and is freed; the font is not.
    XtSetArg(arg, XmNxftFont, &value);
    XmRenditionRetrieve(rendition, &arg, 1);
    XmRenditionFree(rendition);
    return static_cast<XftFont *>(value);
}

void pasteIntoGoto(const App &app, Widget shell, unsigned code)
{
    Widget field = XtNameToWidget(shell, "*goto");
    XmTextFieldSetString(field, const_cast<char *>(""));
    XmProcessTraversal(field, XmTRAVERSE_CURRENT);
    // xdotool is another client, so the focus change has to reach the server before it sends the
    // key.
    settle(app);
    auto r = run({"xdotool", "key", "--window", std::to_string(XtWindow(field)), "ctrl+v"},
                 {{"DISPLAY", std::string(DisplayString(XtDisplay(app.toplevel)))}});
    ASSERT_EQ(r.status, 0) << r.err;
    // Key events that arrived while xdotool ran are handled only now. The result of the wait is
    // not reported, so the caller checks the selection itself.
    waitUntil([&] {
        while (XtAppPending(app.context))
            XtAppProcessEvent(app.context, XtIMAll);
        return selectedGlyph(gridOf(shell)) == code;
    });
}

Widget buttonNamed(const App &app, const std::string &name)
{
    for (Widget b : fontButtons(app.toplevel))
        if (XtName(b) == name)
            return b;
    // The test is marked failed but goes on, so callers have to expect null.
    ADD_FAILURE() << "no button " << name;
    return nullptr;
}

std::vector<BoxItem> boxItems(Widget box)
{
    XmStringTable items = nullptr;
    int count = 0;
    XtVaGetValues(box, XmNitems, &items, XmNitemCount, &count, nullptr);
    std::vector<BoxItem> result;
    for (int i = 0; i < count; i++) {
        BoxItem item;
        XmStringContext context;
        if (XmStringInitContext(&context, items[i])) {
            for (;;) {
                unsigned int length = 0;
                XtPointer value = nullptr;
                XmStringComponentType type = XmStringGetNextTriple(context, &length, &value);
                if (type == XmSTRING_COMPONENT_TEXT || type == XmSTRING_COMPONENT_LOCALE_TEXT)
                    item.text.append(static_cast<char *>(value), length);
                // c_str() ends at the first NUL, so a tag whose length counts its terminator, 6
                // for "empty", still matches.
                if (type == XmSTRING_COMPONENT_RENDITION_BEGIN &&
                    std::string(static_cast<char *>(value), length).c_str() == std::string("empty"))
                    item.greyed = true;
                XtFree(static_cast<char *>(value));
                if (type == XmSTRING_COMPONENT_END)
                    break;
            }
            XmStringFreeContext(context);
        }
        // Pushed even when the string cannot be read, which keeps indexes in step with the
        // widget's items.
        result.push_back(item);
    }
    return result;
}

// Popup shells are not in XmNchildren, so they are read from the private core record; `w` has to
// be a widget, not a gadget.
std::vector<Widget> popupsOf(Widget w)
{
    return std::vector<Widget>(w->core.popup_list, w->core.popup_list + w->core.num_popups);
}

std::vector<XtCallbackProc> callbackProcs(Widget w, const char *callbackList)
{
    XtCallbackList list = nullptr;
    XtVaGetValues(w, callbackList, &list, nullptr);
    std::vector<XtCallbackProc> procs;
    for (; list && list->callback; list++)
        procs.push_back(list->callback);
    return procs;
}

// Calls the registered procedures without an X event: translations do not run, the button is not
// drawn as pressed, and `event` is null.
static void callButtonCallbacks(Widget button, const char *callbackList, int reason)
{
    XmPushButtonCallbackStruct data{};
    data.reason = reason;
    data.event = nullptr;
    data.click_count = 1;
    XtCallCallbacks(button, callbackList, &data);
}

void armButton(Widget button) { callButtonCallbacks(button, XmNarmCallback, XmCR_ARM); }

void activateButton(Widget button)
{
    callButtonCallbacks(button, XmNactivateCallback, XmCR_ACTIVATE);
}

// Dispatches key events with chosen time stamps, without the server or any real delay. Press and
// release of a character share a stamp: "ab" from 1000 with a gap of 50 is stamped 1000 and 1050,
// and 1050 is returned. The widget must be realized.
Time typeStamped(Widget w, const std::string &text, Time time, Time gap)
{
    Display *dpy = XtDisplay(w);
    for (size_t i = 0; i < text.size(); i++, time += gap) {
        KeySym keysym = static_cast<unsigned char>(text[i]);
        KeyCode code = XKeysymToKeycode(dpy, keysym);
        EXPECT_NE(code, 0) << "no key for " << text[i];
        // Latin-1 characters equal their keysyms. If the key gives another one unshifted, Shift is
        // added: the key for "A" gives "a" alone.
        bool shifted = XkbKeycodeToKeysym(dpy, code, 0, 0) != keysym;
        XEvent event{};
        event.xkey.type = KeyPress;
        event.xkey.display = dpy;
        event.xkey.window = XtWindow(w);
        event.xkey.root = DefaultRootWindow(dpy);
        event.xkey.same_screen = True;
        event.xkey.keycode = code;
        event.xkey.state = shifted ? ShiftMask : 0;
        event.xkey.time = time;
        XtDispatchEvent(&event);
        event.xkey.type = KeyRelease;
        XtDispatchEvent(&event);
    }
    return time - gap;
}

// Asks the server rather than the toolkit: a mapped window under an unmapped ancestor is not
// viewable. For a gadget the window is that of its widget ancestor.
bool isViewable(Widget w)
{
    if (!XtIsRealized(w))
        return false;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(XtDisplayOfObject(w), XtWindowOfObject(w), &attributes))
        return false;
    return attributes.map_state == IsViewable;
}

}  // namespace harness

namespace {

// kestrin ends the process with exit(0) (Quit, no fonts).  Reached inside a
// test that did not expect it, that would end the test process with status 0
// and the test would count as passed; it fails instead.  Death-test children
// (re-run with --gtest_internal_run_death_test, or forked) end as they like.
pid_t testProcess;
// True only around RUN_ALL_TESTS, so the normal end of main passes through the exit handler
// untouched.
bool testsRunning;

void failOnExitDuringTests()
{
    // A forked child inherits the handler and the flag but has another process id, so it does not
    // end the parent's server.
    if (!testsRunning || getpid() != testProcess ||
        !GTEST_FLAG_GET(internal_run_death_test).empty())
        return;
    const auto *test = ::testing::UnitTest::GetInstance()->current_test_info();
    fprintf(stderr, "process exited during test %s.%s\n", test ? test->test_suite_name() : "?",
            test ? test->name() : "?");
    // _exit runs no destructors, so the server has to be ended first. It also replaces the exit
    // status, which a handler cannot do by returning.
    harness::server.reset();
    _exit(1);
}

}  // namespace

// The test server's screen; a test of its own may choose another (tests/CMakeLists.txt).
#ifndef KESTRIN_TEST_SCREEN
#define KESTRIN_TEST_SCREEN "1280x1024x24"
#endif

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    harness::resources = harness::makeHermeticEnvironment();
    harness::server = std::make_unique<harness::XServer>(harness::fixtureFontPath(), KESTRIN_TEST_SCREEN);
    setenv("DISPLAY", harness::server->display().c_str(), 1);
    testProcess = getpid();
    // Registered after the globals are constructed, so it runs before their destructors and
    // `server` is still usable in it. The process id must be set by then.
    atexit(failOnExitDuringTests);
    harness::stepFill(harness::defaultButtonsPerStep, false);
    testsRunning = true;
    int rc = RUN_ALL_TESTS();
    testsRunning = false;
    harness::server.reset();
    return rc;
}
