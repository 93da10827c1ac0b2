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

#include <memory>
#include <string>

/*
 * A font opened from its entry (fontentry.h), held by the sample dialog
 * that opened it and by its glyph window while that is open: freed when the
 * last of them lets it go, in either order.  The window draws and reckons
 * with the metrics and property names the opened font gives.
 */
struct SharedFont {
    Display *display = nullptr;
    XFontStruct *font = nullptr; /* the opened font's core font: its metrics and glyphs */
    FontAtomNames atoms;       /* its registry, encoding and FONT names */
    std::string name;          /* the name the dialog is titled with */
    int holders = 1;
    Widget glyphWindow = nullptr; /* its open glyph window's shell, or null */
    std::unique_ptr<OpenFont> opened; /* the font, freed with this */
};

/* A font just opened, titled `name`, held once (by its dialog). */
SharedFont *shareFont(Display *display, std::unique_ptr<OpenFont> opened, const char *name);
void releaseFont(SharedFont *shared);

/*
 * Opens the glyph window of `shared`, a top-level shell "glyphs" under the
 * application shell above `w`, titled with the font's name; where the font
 * has one open, raises it.  The window holds the font until it is closed.
 * Returns its shell.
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

#endif
