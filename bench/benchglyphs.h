// The glyph window in the benchmark's own process (benchapp.h), its round
// trips counted (replies.h): Characters pressed until the window is mapped,
// and what the window shows.
#ifndef KESTRIN_BENCHGLYPHS_H
#define KESTRIN_BENCHGLYPHS_H

#include "benchapp.h"

#include <string>

namespace bench {

// Handles events until none is left once the server has executed every
// request; the benchmark's own XSync is not counted.
void settle(const App &app);

// Characters in the sample dialog `box`: the glyph window, the time and the
// replies until its MapNotify; no shell where it has no Characters or the
// window is not mapped in time.
struct Opened {
    Widget shell = nullptr;
    double ms = 0;
    long replies = 0;
};
Opened pressCharacters(const App &app, Widget box);

// The glyph window's coverage line, its vertical scroll bar's value, and a
// key pressed in its grid (press and release dispatched as the main loop would).
std::string coverageText(Widget shell);
int verticalValue(Widget shell);
void pressKey(Widget grid, KeySym key);
// Page Down in `grid` until the server has drawn it (XSync): the time, and
// the replies it waited for added to `replies`.
double timedPageDown(Widget grid, long *replies);

}  // namespace bench

#endif
