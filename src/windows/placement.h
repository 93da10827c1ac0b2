/*
 * placement.h - sample dialogs that do not hide each other.  The widget set
 * centres every sample dialog over the main window, so that two of the
 * same size would sit exactly on each other and look like one.  A new one
 * that would land exactly on one still open is moved down and right by the
 * height of the window manager's title bar (24 pixels where no window
 * manager decorates it), again while it lands on another, and stays within
 * the screen.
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
