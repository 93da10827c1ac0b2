/*
 * finder.h - finding a font in a long list: the filter bar above the list
 * (when the showFilter resource is True) with the field lists (showFields),
 * type-ahead among the font buttons and the mouse wheel over the list.
 */
#ifndef KESTRIN_FINDER_H
#define KESTRIN_FINDER_H

#include <X11/Intrinsic.h>

#include "fonts/layout.h"

/*
 * Sets the ways of finding a font up for the list in `swindow`, whose work
 * area `rowColumn` holds the font buttons (fontlist.h: the list is started,
 * its buttons are made later and the finder sees each run of them); with
 * showFilter or showFields True it also makes the filter bar, the command
 * area of `mainWindow`, and returns it (else null).
 */
Widget createFinder(Widget mainWindow, Widget swindow, Widget rowColumn);

#endif
