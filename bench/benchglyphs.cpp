// The glyph window in the benchmark's own process (see benchglyphs.h).
#include "benchglyphs.h"

#include "benchutil.h"
#include "replies.h"

#include <X11/keysym.h>
#include <Xm/Xm.h>

#include <vector>

namespace bench {

// Drives the glyph window and reads back what it shows. pressCharacters finds the new shell by
// comparing the popups before and after the activation, then runs the main loop until it is
// mapped; the other functions take that shell or its grid. Replies are counted in globals that
// each timed function resets first, so two measurements cannot overlap.
void settle(const App &app) { settleIdle(app, uncountedSync); }

Opened pressCharacters(const App &app, Widget box)
{
    Opened o;
    Widget characters = XtNameToWidget(box, "characters");
    if (!characters)
        return o;
    std::vector<Widget> before = popups(app.toplevel);
    // Static, so that the lambda below can read it without a capture; it is cleared for each press
    // because an earlier call leaves it true.
    static bool isMapped;
    isMapped = false;
    repliesCounted = 0;
    countingReplies = true;
    double t0 = nowMs();
    activate(characters);
    o.shell = newPopup(app.toplevel, "glyphs", before);
    if (o.shell) {
        XtAddEventHandler(o.shell, StructureNotifyMask, False, noteMapped, &isMapped);
        if (!runUntil(app, [] { return isMapped; }))
            o.shell = nullptr;
    }
    o.ms = nowMs() - t0;
    countingReplies = false;
    o.replies = repliesCounted;
    // Skipped after a time-out too, as `o.shell` is null by then.
    if (o.shell)
        XtRemoveEventHandler(o.shell, StructureNotifyMask, False, noteMapped, &isMapped);
    return o;
}

std::string coverageText(Widget shell)
{
    XmString s = nullptr;
    XtVaGetValues(XtNameToWidget(shell, "*coverage"), XmNlabelString, &s, nullptr);
    char *text = s ? static_cast<char *>(XmStringUnparse(s, nullptr, XmCHARSET_TEXT, XmCHARSET_TEXT,
                                                          nullptr, 0, XmOUTPUT_ALL))
                   : nullptr;
    std::string t = text ? text : "";
    XtFree(text);
    if (s)
        XmStringFree(s);
    return t;
}

void pressKey(Widget grid, KeySym key)
{
    Display *dpy = XtDisplay(grid);
    XEvent e{};
    // The event goes straight to Xt's dispatcher and never passes through the server, so the
    // fields are filled in by hand.
    e.xkey.type = KeyPress;
    e.xkey.display = dpy;
    e.xkey.window = XtWindow(grid);
    e.xkey.root = RootWindowOfScreen(XtScreen(grid));
    e.xkey.time = CurrentTime;
    e.xkey.x = e.xkey.y = 5;
    e.xkey.same_screen = True;
    e.xkey.keycode = XKeysymToKeycode(dpy, key);
    XtDispatchEvent(&e);
    e.xkey.type = KeyRelease;
    XtDispatchEvent(&e);
}

int verticalValue(Widget shell)
{
    int value = 0;
    XtVaGetValues(XtNameToWidget(shell, "*glyph_vscroll"), XmNvalue, &value, nullptr);
    return value;
}

double timedPageDown(Widget grid, long *replies)
{
    repliesCounted = 0;
    countingReplies = true;
    double t0 = nowMs();
    pressKey(grid, XK_Next);
    // Counting stops before the XSync, whose own reply is not the program's; its time still
    // belongs to the figure.
    countingReplies = false;
    XSync(XtDisplay(grid), False);
    double ms = nowMs() - t0;
    *replies += repliesCounted;
    return ms;
}

}  // namespace bench
