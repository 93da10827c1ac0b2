// In-process start of kestrin against the test binary's private X server.
#ifndef KESTRIN_TEST_INPROCESS_H
#define KESTRIN_TEST_INPROCESS_H

#include "harness.h"
#include "windows/application.h"

#include <X11/Xft/Xft.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace harness {

// The X server that this test process started (see the main() in
// inprocess.cpp); DISPLAY names it and the resource environment is hermetic.
XServer &testServer();
// The temporary directory whose app-defaults/ the toolkit searches.
const std::string &resourceDir();
// Makes the application-defaults file `file` the class defaults that the
// toolkit finds (a copy in resourceDir()).
void installClassDefaults(const char *file);

struct App {
    XtAppContext context = nullptr;
    Widget toplevel = nullptr;
};

// Runs kestrin's start-up (toolkit, application resources, widget tree) with
// the given arguments after the program name, on a new display connection,
// and, unless `complete` is false, runs the main loop until the font list is
// complete (the buttons are made in the background once start-up is done).
App startKestrin(const std::vector<std::string> &args = {}, bool realize = true,
                 bool complete = true);

// Dispatches pending events until none arrive for `quiet` milliseconds.
void processEvents(const App &app, int quietMs = 50);

// Runs the main loop of `context` (XtAppProcessEvent) until `done`, which it
// asks after each event, input, timer or work procedure; `bound` is only a
// bound (false when it passed first).  A tick every 10 ms brings the loop
// back to `done` where a work procedure ran and nothing else came: no
// verdict waits for the tick.
bool runMainLoopUntil(XtAppContext context, const std::function<bool()> &done,
                      std::chrono::milliseconds bound = std::chrono::seconds(60));

// Dispatches what is pending, and what the server sends for the requests
// made so far, until nothing is: no waiting for a quiet while.
void settle(const App &app);

// The font lists the tests start fill in steps (stepFontListFill), not by
// the clock: each growFontList makes the first screen, then `buttons` more
// (fewer when `inputEnds` and a press or key is queued); 0 leaves the fill
// to the clock, as the program runs it.  The test process starts with
// defaultButtonsPerStep; FillSteps sets a count for one scope.
enum { defaultButtonsPerStep = 500 };
void stepFill(int buttons, bool inputEnds = false);
struct FillSteps {
    explicit FillSteps(int buttons, bool inputEnds = false);
    ~FillSteps();
    FillSteps(const FillSteps &) = delete;
    FillSteps &operator=(const FillSteps &) = delete;
    int buttonsBefore;
    bool inputEndsBefore;
};

// Makes the rest of the font list in steps back to back (by the clock: runs
// the main loop until it is complete, bounded), then settles; with
// clientFonts, once fontconfig has answered.
void completeFontList(const App &app);
// Runs the main loop until fontconfig's answer is in the list (bounded; a
// fatal failure if it never comes), then completes the list.
void awaitClientFaces(const App &app);
// One step of the fill (by the clock: runs the main loop until the list has
// more buttons than now, or is complete); then settles.
void growFontList(const App &app);

// Children of a composite (or the row-column holding the font buttons).
std::vector<Widget> childrenOf(Widget w);
Widget rowColumnOf(Widget toplevel);
std::vector<Widget> fontButtons(Widget toplevel);
// The names of the font buttons, in order.
std::vector<std::string> fontButtonNames(Widget toplevel);
// The font button named `name` (a failure where there is none).
Widget buttonNamed(const App &app, const std::string &name);
// The names of the font buttons that are shown (managed), in order.
std::vector<std::string> shownNames(Widget toplevel);
// The main window's message area (XmNmessageWindow), or null.
Widget messageWindowOf(Widget toplevel);
// What the server lists for `pattern`, at most `maxNames` names.
std::vector<std::string> listedFonts(Widget w, const char *pattern, int maxNames);
// The text of a widget's XmString resource: every text segment whatever its
// tag, with each separator as a newline.
std::string stringResource(Widget w, const char *resource);

// A list's or combo box's item (XmNitems) as it reads: its text components,
// and whether it is drawn in the rendition "empty" (greyed).
struct BoxItem {
    std::string text;
    bool greyed = false;
};
std::vector<BoxItem> boxItems(Widget box);
// A box's items as its list draws them (XmStringUnparse of each).
std::vector<std::string> drawnItems(Widget box);

// A glyph window's grid, its information line, and its coverage label once
// the program has reckoned it (when idle: the main loop runs its work
// procedures while it waits, bounded).
Widget gridOf(Widget shell);
std::string info(Widget shell);
std::string coverage(const App &app, Widget shell);
// Ctrl+V (xdotool) in a glyph window's goto field, emptied and given the
// focus; then the main loop runs until the grid selects `code` (bounded).
void pasteIntoGoto(const App &app, Widget shell, unsigned code);

// The Xft face a sample dialog's message is drawn in (its rendition
// "client_face"), as the program opened it; null where it has none.
XftFont *sampleFace(Widget dialog);
// The Xft face of the rendition `tag` in the render table of `w`, or null.
XftFont *renditionXftFont(Widget w, const char *tag);

// The text a text field holds.
std::string textFieldValue(Widget field);
// The first font of a widget's XmNfontList (the one its default text is
// drawn in), or null.
XFontStruct *firstFont(Widget w);

// The pop-up children of a widget (dialog and menu shells made under it).
std::vector<Widget> popupsOf(Widget w);
// The procedures on a widget's callback list, in order.
std::vector<XtCallbackProc> callbackProcs(Widget w, const char *callbackList);
// Runs a button's arm or activate callbacks as the widget set would, with a
// call-data record of the matching reason and no event.
void armButton(Widget button);
void activateButton(Widget button);
// Types `text` (characters of the server's keyboard map) as key presses
// and releases that the toolkit dispatches as it dispatches the server's,
// to the window of `w` (the keyboard focus within it takes them), stamped
// from `time` on, `gap` ms apart; returns the time of the last.  What the
// program reckons from the keys' times is then exactly what the test chose.
Time typeStamped(Widget w, const std::string &text, Time time, Time gap = 20);

// Whether the window of a widget (or of a gadget's parent) exists and is
// mapped with all its ancestors.
bool isViewable(Widget w);

}  // namespace harness

#endif
