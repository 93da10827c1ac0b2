/*
 * glyphwindow.h - every glyph of a font in a window of its own, opened from
 * a sample dialog's "Characters" (glyphwindow.cpp), and the font that the
 * dialog and that window share.
 */
#ifndef KESTRIN_GLYPHWINDOW_H
#define KESTRIN_GLYPHWINDOW_H

#include "fonts/fontatoms.h"
#include "fonts/fontentry.h"

#include <X11/Intrinsic.h>
#include <X11/Xlib.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

/*
 * A font opened from its entry (fontentry.h), held by the sample dialog
 * that opened it and by its glyph window while that is open: freed when the
 * last of them lets it go, in either order.  The window draws and reckons
 * with the metrics and property names the opened font gives.
 */
struct SharedFont {
    Display *display = nullptr;
    XFontStruct *font = nullptr; /* the opened font's core font: its metrics and glyphs; null for a face */
    FontAtomNames atoms;       /* its registry, encoding and FONT names */
    std::string name;          /* the name the dialog is titled with */
    int holders = 1;
    Widget glyphWindow = nullptr; /* its open glyph window's shell, or null */
    std::unique_ptr<OpenFont> opened; /* the font, freed with this */
    /* The characters the list's has field asked for when the dialog opened: the first is selected. */
    std::vector<int32_t> asked;
};

/* A font just opened, titled `name`, held once (by its dialog). */
SharedFont *shareFont(Display *display, std::unique_ptr<OpenFont> opened, const char *name);
void releaseFont(SharedFont *shared);

/*
 * Opens the glyph window of `shared`, a top-level shell "glyphs" under the
 * application shell above `w`, titled with the font's name; where the font
 * has one open, raises it.  The window holds the font until it is closed.
 * A core font shows its codes, a client-side face its Unicode code points.
 * Returns its shell; null for a font of neither kind.
 */
Widget showGlyphWindow(Widget w, SharedFont *shared);

/*
 * Where the cell of `code` is in the glyph window's drawing area
 * "glyph_grid" `grid`, scrolled to it first if it is out of view; false
 * when `code` is not in the font.
 */
bool glyphCellArea(Widget grid, unsigned code, XRectangle *cell);

/* The code selected in the window of `grid`. */
unsigned selectedGlyph(Widget grid);

/* How many times the font's bounds the cells of `grid` are (+ and -): 1 to 4. */
int glyphCellFactor(Widget grid);

/*
 * What the magnified view "glyph_zoom" `zoom` shows: the code, its scale
 * (device pixels per font pixel), where the glyph's origin and baseline
 * are in the view, and its lines, each at a column (vertical) or a row of
 * the view with its label ("advance 14"); a line of the font's own
 * metrics (its ascent and descent) is drawn in the drawing area's top
 * shadow colour, the glyph's in its bottom shadow colour.  False where it
 * shows no glyph (none selected, the code has none, not drawn yet).
 */
struct ZoomLine {
    bool vertical;
    int at;
    bool fonts; /* the font's ascent or descent */
    std::string label;
};
struct ZoomView {
    unsigned code = 0;
    int scale = 0;
    int originX = 0, baseline = 0;
    std::vector<ZoomLine> lines;
};
bool glyphZoomView(Widget zoom, ZoomView *view);

#endif
