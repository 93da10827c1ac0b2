// Running kestrin's main loop in a test or benchmark process until its font
// list has grown or is complete: the buttons are made by a work procedure
// once the shell is realized, and only the main loop runs it.
#ifndef KESTRIN_TEST_LISTFILL_H
#define KESTRIN_TEST_LISTFILL_H

#include <X11/Intrinsic.h>

#include <functional>

namespace harness {

// Runs the toolkit, events and work procedures alike, while the font list
// of `rowColumn` is being made and `more(rowColumn)` holds, at most
// `seconds`; true when the list is no longer being made.
bool runFontListFill(XtAppContext app, Widget rowColumn,
                     const std::function<bool(Widget)> &more = nullptr, int seconds = 60);

}  // namespace harness

#endif
