/*
 * size.h - the pixel size of a scalable font's sample: a row under the
 * font's name in its sample dialog with the text field "size" and the
 * arrow buttons "size_up" and "size_down" (showFontName True, and a font
 * that opens at any size) (size.cpp).
 */
#ifndef KESTRIN_SAMPLE_SIZE_H
#define KESTRIN_SAMPLE_SIZE_H

#include <X11/Intrinsic.h>
#include <X11/Xlib.h>

#include <string>

/* The sizes the field takes, in pixels. */
enum { smallestPixelSize = 6, largestPixelSize = 256 };

/*
 * The work area "name_area" of the sample dialog `box` of a scalable name,
 * managed: it holds the font name field (addFontName) above the size row.
 */
Widget createNameArea(Widget box);

/*
 * Shows the sample of the dialog `box` at `pixels`; false, and the dialog
 * as it was, when the font cannot be opened at that size.
 */
typedef bool (*SizeReloadProc)(Widget box, int pixels);

/*
 * Adds the size row to `area`, the name area of the sample dialog `box` of
 * a scalable font, which as opened is `pixels` pixels high.  A new size is
 * handed to `reload`.
 */
void addFontSize(Widget area, Widget box, int pixels, SizeReloadProc reload);

#endif
