// How long the glyph window's info line can be (src/fonts/infoline.h): on
// fonts built in memory, no line that glyphInfo writes for a code of the
// font is longer than longestGlyphInfo's, and that one is not much longer
// than the longest.
#include <gtest/gtest.h>

#include "fonts/glyphmap.h"
#include "fonts/infoline.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

namespace {

// A font of the byte ranges given whose metrics differ from code to code
// (negative bearings and descents, one- to three-digit numbers) and whose
// bounds are theirs; with `holes`, every seventh code has none.
struct MemoryFont {
    XFontStruct font{};
    std::vector<XCharStruct> perChar;
};

MemoryFont memoryFont(unsigned minByte1, unsigned maxByte1, unsigned minByte2, unsigned maxByte2,
                      bool table = true, bool holes = true)
{
    MemoryFont f;
    f.font.min_byte1 = minByte1;
    f.font.max_byte1 = maxByte1;
    f.font.min_char_or_byte2 = minByte2;
    f.font.max_char_or_byte2 = maxByte2;
    f.font.all_chars_exist = table;
    XCharStruct &low = f.font.min_bounds, &high = f.font.max_bounds;
    low = {SHRT_MAX, SHRT_MAX, SHRT_MAX, SHRT_MAX, SHRT_MAX, 0};
    high = {SHRT_MIN, SHRT_MIN, SHRT_MIN, SHRT_MIN, SHRT_MIN, 0};
    long n = 0;
    for (unsigned byte1 = minByte1; byte1 <= maxByte1; byte1++)
        for (unsigned byte2 = minByte2; byte2 <= maxByte2; byte2++, n++) {
            XCharStruct c{};
            c.lbearing = short(n % 7 - 3);
            c.rbearing = short(n % 113);
            c.width = short(n % 13 + 1);
            c.ascent = short(n % 11);
            c.descent = short(n % 5 - 1);
            c.attributes = 1;
            if (holes && n % 7 == 3)
                c = XCharStruct{};
            else {
                low = {std::min(low.lbearing, c.lbearing), std::min(low.rbearing, c.rbearing),
                       std::min(low.width, c.width), std::min(low.ascent, c.ascent),
                       std::min(low.descent, c.descent), 0};
                high = {std::max(high.lbearing, c.lbearing), std::max(high.rbearing, c.rbearing),
                        std::max(high.width, c.width), std::max(high.ascent, c.ascent),
                        std::max(high.descent, c.descent), 0};
            }
            f.perChar.push_back(c);
        }
    if (table)
        f.font.per_char = f.perChar.data();
    return f;
}

}  // namespace

TEST(LongestGlyphInfo, NoCodesLineIsLongerAndTheLongestIsNearIt)
{
    struct Case {
        const char *what;
        unsigned minByte1, maxByte1, minByte2, maxByte2;
        const char *registry, *encoding;
        bool table;
    } cases[] = {
        {"k14's shape, jisx0208", 0x21, 0x74, 0x21, 0x7e, "jisx0208.1983", "0", true},
        {"ksc5601", 0x21, 0x7d, 0x21, 0x7e, "ksc5601.1987", "0", true},
        {"big5", 0xa1, 0xf9, 0x40, 0xfe, "big5", "0", true},
        {"iso10646-1, every code", 0, 0xff, 0, 0xff, "iso10646", "1", true},
        {"iso10646-1 of Latin-1", 0, 0, 0x20, 0xff, "iso10646", "1", true},
        {"KOI8-R from 0x01", 0, 0, 0x01, 0xff, "koi8", "r", true},
        {"no code points", 0x21, 0x22, 0x21, 0x7e, "kestrin", "0", true},
        {"no table, which codes have a glyph unknown", 0, 0, 0x20, 0x7e, "iso8859", "1", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        MemoryFont f = memoryFont(c.minByte1, c.maxByte1, c.minByte2, c.maxByte2, c.table);
        GlyphGrid grid(f.font);
        CharsetMap map(c.registry, c.encoding);
        std::string bound = longestGlyphInfo(f.font, grid, map);
        std::string longest;
        for (int row = 0; row < grid.rows(); row++)
            for (int k = 0; k < grid.cellsInRow(row); k++) {
                std::string line = glyphInfo(f.font, grid, map, grid.rowFirstCode(row) + unsigned(k));
                ASSERT_LE(line.size(), bound.size()) << line << "\nlonger than\n" << bound;
                if (line.size() > longest.size())
                    longest = line;
            }
        // The numbers of the most digits each need not be one code's: a few characters more.
        EXPECT_LE(bound.size(), longest.size() + 8) << bound << "\nagainst\n" << longest;
    }
}

TEST(LongestGlyphInfo, LongestNameOfARunOfCodePoints)
{
    // Every name of the run is no longer, and one is as long.
    for (int32_t first : {0x0000, 0x2500, 0x4e00, 0xac00, 0xe000, 0xfb00, 0x1f300, 0x10fff0}) {
        int longest = longestCharacterName(first, first + 0xff), seen = 0;
        for (int32_t c = first; c <= first + 0xff; c++) {
            if (c > 0x10ffff)
                break;
            int length = int(characterName(c).size());
            ASSERT_LE(length, longest) << std::hex << c;
            seen = std::max(seen, length);
        }
        EXPECT_EQ(seen, longest) << std::hex << first;
    }
    EXPECT_EQ(longestCharacterName(0x4e00, 0x4e00), int(characterName(0x4e00).size()));
    EXPECT_EQ(longestCharacterName(5, 4), 0);
}
