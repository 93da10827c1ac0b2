/*
 * size.h - the pixel size of a font's sample: a row under the font's name
 * in its sample dialog with the text field "size" and the arrow buttons
 * "size_up" and "size_down" (showFontName True, and a font that opens at
 * any size or a client-side face of fixed sizes) (size.cpp).
 */
#ifndef KESTRIN_SAMPLE_SIZE_H
#define KESTRIN_SAMPLE_SIZE_H

#include <X11/Intrinsic.h>
#include <X11/Xlib.h>

#include <string>
#include <vector>

/* The sizes the field takes, in pixels. */
enum { smallestPixelSize = 6, largestPixelSize = 256 };

/*
 * The work area "name_area" of the sample dialog `box` of a scalable name,
 * managed: it holds the font name field (addFontName) above the size row.
 */
Widget createNameArea(Widget box);

/*
 * Shows the sample of the dialog `box` at `pixels`, or where the font comes
 * in sizes of its own at the nearest of them, and returns the size it is
 * shown at; 0, and the dialog as it was, when the font cannot be opened.
 */
typedef int (*SizeReloadProc)(Widget box, int pixels);

/*
 * Adds the size row to `area`, the name area of the sample dialog `box` of
 * a font that opens at any size, or of one that comes in the sizes
 * `ownSizes` (ascending), which as opened is `pixels` pixels high, asked
 * for `asked` (0: as opened).  A new size is handed to `reload`.
 */
void addFontSize(Widget area, Widget box, int pixels, SizeReloadProc reload,
                 const std::vector<int> &ownSizes = {}, int asked = 0);

#endif
