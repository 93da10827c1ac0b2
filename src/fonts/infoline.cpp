/*
 * infoline.cpp - how long the glyph window's info line can be for a font
 * (infoline.h).
 *
 * The names are ICU's (u_enumCharNames, extended names, which also name
 * the code points that have none: "<control-001B>"), their lengths read
 * 256 code points at a time and kept as the first window that needs them
 * reads them.  The line itself is
 * glyphInfo's, for a copy of the font whose every code has the metrics of
 * the longest numbers its bounds allow: no format is written twice.
 */
#include "fonts/infoline.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

/* Runs of 256 code points, each read as a whole when first asked for. */
static const int32_t runShift = 8, runLength = 1 << runShift, runCount = (0x10ffff >> runShift) + 1;

struct NameRun {
    uint8_t length[runLength] = {};
};

static UBool noteName(void *context, UChar32 codePoint, UCharNameChoice, const char *name,
                      int32_t length)
{
    /* characterName writes ICU's "<private use area-E000>" as "<private-use-E000>". */
    static const char icuPrivateUse[] = "<private use area-";
    if (strncmp(name, icuPrivateUse, sizeof icuPrivateUse - 1) == 0)
        length -= int32_t(sizeof icuPrivateUse - sizeof "<private-use-");
    static_cast<NameRun *>(context)->length[codePoint & (runLength - 1)] =
        static_cast<uint8_t>(std::min(length, int32_t(UINT8_MAX)));
    return true;
}

static const NameRun &nameRun(int32_t run)
{
    static std::vector<std::unique_ptr<NameRun>> runs(static_cast<size_t>(runCount));
    std::unique_ptr<NameRun> &known = runs[size_t(run)];
    if (!known) {
        known = std::make_unique<NameRun>();
        UErrorCode error = U_ZERO_ERROR;
        u_enumCharNames(run << runShift, (run + 1) << runShift, noteName, known.get(),
                        U_EXTENDED_CHAR_NAME, &error);
    }
    return *known;
}

static int nameLength(int32_t codePoint)
{
    return nameRun(codePoint >> runShift).length[codePoint & (runLength - 1)];
}

int longestCharacterName(int32_t first, int32_t last)
{
    first = std::max(first, 0);
    last = std::min(last, int32_t(0x10ffff));
    int longest = 0;
    for (int32_t c = first; c <= last; c++)
        longest = std::max(longest, nameLength(c));
    return longest;
}

/* Of two bounds, the one that prints longer (a sign counts). */
static short longerPrinted(short a, short b)
{
    return std::to_string(a).size() >= std::to_string(b).size() ? a : b;
}

static std::string hexCodePoint(int32_t codePoint)
{
    char text[16];
    snprintf(text, sizeof text, "U+%04lX", static_cast<unsigned long>(codePoint));
    return text;
}

std::string longestGlyphInfo(const XFontStruct &font, const GlyphGrid &grid, const CharsetMap &map)
{
    /* Every code with the longest metrics, known or not as the font's are. */
    XFontStruct widest = font;
    if (font.per_char) {
        widest.per_char = nullptr;
        widest.all_chars_exist = True;
        const XCharStruct &low = font.min_bounds, &high = font.max_bounds;
        widest.max_bounds.lbearing = longerPrinted(low.lbearing, high.lbearing);
        widest.max_bounds.rbearing = longerPrinted(low.rbearing, high.rbearing);
        widest.max_bounds.width = longerPrinted(low.width, high.width);
        widest.max_bounds.ascent = longerPrinted(low.ascent, high.ascent);
        widest.max_bounds.descent = longerPrinted(low.descent, high.descent);
    } /* else every code shows the font's max_bounds */

    unsigned code = grid.lastCode(); /* the most digits */
    std::string line = glyphInfo(widest, grid, map, code);
    if (!map.unicode() || grid.rows() == 0)
        return line;

    /* The longest name of the code points the font's codes stand for, and the most hex digits. */
    int longest = 0;
    int32_t highest = -1;
    if (map.identity()) {
        longest = longestCharacterName(int32_t(grid.firstCode()), int32_t(grid.lastCode()));
        highest = int32_t(grid.lastCode());
    } else {
        for (int row = 0; row < grid.rows(); row++) {
            unsigned first = grid.rowFirstCode(row);
            for (unsigned c = first, end = first + unsigned(grid.cellsInRow(row)); c < end; c++) {
                int32_t codePoint = map.toUnicode(c);
                if (codePoint < 0)
                    continue;
                highest = std::max(highest, codePoint);
                longest = std::max(longest, nameLength(codePoint));
            }
        }
    }
    if (highest < 0)
        return line;
    /* The code's own prefix, where it has one, gives way to the longest. */
    int32_t own = map.toUnicode(code);
    if (own >= 0)
        line.erase(0, hexCodePoint(own).size() + 1 + characterName(own).size() + 2);
    return hexCodePoint(highest) + " " + std::string(size_t(longest), 'W') + "  " + line;
}

std::string longestCodePointInfo(const CodePointGrid &grid, int most)
{
    int longest = 0;
    for (unsigned page : grid.pages())
        longest = std::max(longest, longestCharacterName(int32_t(page << 8), int32_t(page << 8 | 0xff)));
    GlyphExtents extents;
    extents.width = extents.left = extents.right = extents.ascent = extents.descent = -std::abs(most);
    std::string line = codePointInfo(grid.lastCode(), &extents);
    /* The code point's own name gives way to the longest. */
    std::string name = characterName(int32_t(grid.lastCode()));
    size_t at = line.find(' ');
    if (at != std::string::npos && !name.empty())
        line.replace(at + 1, name.size(), std::string(size_t(longest), 'W'));
    return line;
}
