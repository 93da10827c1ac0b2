/*
 * fontsize.h - the pixel size of a scalable font's sample: a row under the
 * font's name in its sample dialog with the text field "size" and the
 * arrow buttons "size_up" and "size_down" (showFontName True, and a name
 * the server scales), and the XLFD arithmetic it needs (fontsize.cpp).
 */
#ifndef KESTRIN_FONTSIZE_H
#define KESTRIN_FONTSIZE_H

#include <X11/Intrinsic.h>
#include <X11/Xlib.h>

#include <string>

/* The sizes the field takes, in pixels. */
enum { smallestPixelSize = 6, largestPixelSize = 256 };

/* Whether `name` is an XLFD name whose pixel size and point size are both 0. */
bool isScalableName(const char *name);

/* `name`, an XLFD name, with the pixel size `pixels` and the point size 0 (the server's). */
std::string nameWithPixelSize(const char *name, int pixels);

/*
 * The pixel size of the loaded `font`, whose FONT property is `fullName`
 * ("" when it has none): the name's pixel size, else its PIXEL_SIZE
 * property, else its ascent and descent.
 */
int loadedPixelSize(Display *display, XFontStruct *font, const std::string &fullName);

/*
 * The work area "name_area" of the sample dialog `box` of a scalable name,
 * managed: it holds the font name field (addFontName) above the size row.
 */
Widget createNameArea(Widget box);

/*
 * Adds the size row to `area`, the name area of the sample dialog `box` of
 * the scalable name `listedName`, whose font as loaded is `pixels` pixels
 * high.  A new size asks reloadFontSample (kestrin.h) for the name at that
 * size.
 */
void addFontSize(Widget area, Widget box, const char *listedName, int pixels);

#endif
