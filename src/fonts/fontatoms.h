/*
 * fontatoms.h - the names of the atoms that a loaded font's properties hold,
 * as its sample dialog needs them: CHARSET_REGISTRY and CHARSET_ENCODING
 * tell its kind (sample.cpp), FONT is its full name (fontname.cpp).  They
 * are fetched together: one XGetAtomNames, one round trip per arming.
 */
#ifndef KESTRIN_FONTATOMS_H
#define KESTRIN_FONTATOMS_H

#include <X11/Xlib.h>

#include <string>

struct FontAtomNames {
    std::string registry, encoding, font; /* "" for a property the font lacks */
};

FontAtomNames fontAtomNames(Display *display, XFontStruct *font);

#endif
