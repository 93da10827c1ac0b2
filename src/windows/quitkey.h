/*
 * quitkey.h - Quit's accelerator in every window of the program
 * (quitkey.cpp).  Motif binds a menu entry's accelerator in the window of
 * its menu bar only; the sample and help dialogs and the glyph windows are
 * windows of their own, and get the same key here.
 */
#ifndef KESTRIN_QUITKEY_H
#define KESTRIN_QUITKEY_H

#include <X11/Intrinsic.h>

/* What the key does: the program's end, as Quit's. */
typedef void (*QuitProc)();

/*
 * Reads the accelerator of the Quit entry under the application shell
 * `toplevel` ("*menu_pane.Quit"), once its menus exist, for `quit`;
 * start-up calls it.  Without an accelerator no window gets a key.
 */
void takeQuitKey(Widget toplevel, QuitProc quit);

/*
 * Makes Quit's accelerator, as takeQuitKey read it, end the program in the
 * window of `shell` (a dialog shell or a top-level shell under the
 * application shell), wherever its keyboard focus is, as Quit does.
 */
void bindQuitKey(Widget shell);

#endif
