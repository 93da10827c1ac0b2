/*
 * infoline.h - how long the glyph window's info line (glyphInfo in
 * glyphmap.h) can be for a font, so that the window opens wide enough for
 * the line of any of its codes.  Plain code, no display.  infoline.cpp.
 */
#ifndef KESTRIN_INFOLINE_H
#define KESTRIN_INFOLINE_H

#include "fonts/glyphmap.h"

#include <X11/Xlib.h>

#include <cstdint>
#include <string>

/*
 * The length of the longest character name (characterName) of the code
 * points first..last: ICU's names are read 256 code points at a time, each
 * run once per process (about 1 ms for all of the BMP), their lengths
 * kept.  0 for none.
 */
int longestCharacterName(int32_t first, int32_t last);

/*
 * A line as glyphInfo writes it, at least as long as the line of any code
 * of the font, character for character: the code of the most digits, the
 * metrics of the font's bounds of the most digits each, and in place of a
 * name a run of 'W' as long as the longest name of the font's code points.
 * A look-up per code (and a conversion, for a charset that is not
 * iso10646-1): well under a millisecond for 65,536 codes once the names'
 * lengths are read.
 */
std::string longestGlyphInfo(const XFontStruct &font, const GlyphGrid &grid, const CharsetMap &map);

/*
 * A line as codePointInfo writes it, at least as long as the line of any
 * code point of `grid`: its last, a run of 'W' as long as the longest name
 * of its pages, and metrics of `most` with a sign each.
 */
std::string longestCodePointInfo(const CodePointGrid &grid, int most);

#endif
