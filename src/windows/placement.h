/*
 * placement.h - sample dialogs that do not hide each other.  The widget set
 * centres every sample dialog over the main window, so that two of the
 * same size would sit exactly on each other and look like one.  A new one
 * that would land exactly on one still open is moved down and right by the
 * height of the window manager's title bar (24 pixels where no window
 * manager decorates it), again while it lands on another, and stays within
 * the screen.  A window opened from a dialog (the glyph window) goes beside
 * it, clear of it and of the main window where the screen has room.
 */
#ifndef KESTRIN_PLACEMENT_H
#define KESTRIN_PLACEMENT_H

#include <X11/Intrinsic.h>

#include <vector>

/* The spot a dialog asks for: the top left corner of its window manager's frame. */
struct Spot {
    int x, y;
    bool operator==(const Spot &other) const { return x == other.x && y == other.y; }
};

/* What a window manager's frame adds around a dialog, in pixels. */
struct FrameExtents {
    int left, right, top, bottom;
};

/*
 * What a sample dialog leaves of its screen for a window manager's frame
 * on each side (mwm's frame with its title bar takes less): a dialog fits
 * the screen when it fits what is left.
 */
extern const FrameExtents frameAllowance;

/*
 * Where a dialog of `width` by `height` (its frame `frame` not included)
 * that would go to `wanted` goes when the spots in `taken` are held by open
 * dialogs: `wanted` itself when it is free, else the first free spot of
 * steps of `step` down and right from it, each coordinate starting again
 * from 0 where the frame would leave the `screenWidth` by `screenHeight`
 * screen.  Plain numbers, no toolkit.
 */
Spot spotApart(Spot wanted, int width, int height, FrameExtents frame, int screenWidth,
               int screenHeight, int step, const std::vector<Spot> &taken);

/* A window's place and size on the screen, its window manager's frame included. */
struct Area {
    int x, y, width, height;
};

/*
 * Where a window of `width` by `height` (its frame `frame` not included)
 * opened from the dialog `dialog` goes, the main window being `main`, on a
 * `screenWidth` by `screenHeight` screen: the spot of its frame's corner.
 * Beside the dialog, right of it or else left, its top at the dialog's
 * (moved up as far as the screen's bottom asks), clear of the main window
 * too (beside both, where beside the dialog alone covers it); else below
 * the dialog or above it, at its left edge (moved left as the screen's
 * right edge asks).  The first of these that lies within the screen and
 * covers neither the dialog nor the main window, else the first that
 * covers not the dialog; where none does, the side of the dialog with the
 * most room (right or left), within the screen as far as it goes (at 0
 * where the window is larger than the screen).  Plain numbers, no toolkit.
 */
Spot spotBeside(Area dialog, Area main, int width, int height, FrameExtents frame, int screenWidth,
                int screenHeight);

/*
 * Places the top-level shell `shell`, not yet realized, of `width` by
 * `height`, beside the sample dialog shell `dialogShell` it is opened from
 * (spotBeside, the main window the application shell above it): from what
 * the toolkit knows of both windows' places and the dialog's frame, which
 * stands for the new window's too.  The shell takes its geometry without
 * waiting for the window manager.
 */
void placeBesideDialog(Widget shell, Widget dialogShell, int width, int height);

/*
 * Makes the sample dialog `box` keep clear of the open sample dialogs beside
 * it when it maps, and keep up with its own frame for the dialogs after it;
 * its shell takes its geometry without waiting for the window manager.
 */
void keepApartFromOpenDialogs(Widget box);

/*
 * Moves the sample dialog `box` back inside its screen where its frame
 * (the one its window manager gave it, else frameAllowance) leaves the
 * screen: after a new size, which grows it from its top left corner.
 */
void keepInsideScreen(Widget box);

#endif
