// The kept answers of the server fonts' metrics (src/fonts/glyphbits.h) on
// fonts built in memory, as the server's QueryFont replies lay them out,
// with no X server: each question's verdict by the font's table and its
// charset's code of the character.
#include <gtest/gtest.h>

#include "fonts/glyphbits.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

/* A font of the byte ranges given, every code of them a glyph but the holes. */
struct MemoryFont {
    XFontStruct metrics{};
    std::vector<XCharStruct> perChar;
    bool hasTable = false;
    /* Its XFontStruct, per_char pointing into this copy's table. */
    const XFontStruct &font()
    {
        metrics.per_char = hasTable ? perChar.data() : nullptr;
        return metrics;
    }
};

enum Table { table, noTableAllExist, noTableSomeMissing };

MemoryFont memoryFont(unsigned minByte1, unsigned maxByte1, unsigned minByte2, unsigned maxByte2,
                      Table kind = table, std::vector<unsigned> holes = {})
{
    MemoryFont f;
    XFontStruct &font = f.metrics;
    font.min_byte1 = minByte1;
    font.max_byte1 = maxByte1;
    font.min_char_or_byte2 = minByte2;
    font.max_char_or_byte2 = maxByte2;
    font.all_chars_exist = kind != noTableSomeMissing;
    XCharStruct glyph{};
    glyph.width = 8;
    glyph.rbearing = 7;
    glyph.ascent = 11;
    if (kind == table) {
        for (unsigned byte1 = minByte1; byte1 <= maxByte1; byte1++)
            for (unsigned byte2 = minByte2; byte2 <= maxByte2; byte2++) {
                unsigned code = byte1 << 8 | byte2;
                bool hole = false;
                for (unsigned h : holes)
                    hole = hole || h == code;
                f.perChar.push_back(hole ? XCharStruct{} : glyph);
            }
        f.hasTable = true;
    }
    return f;
}

struct Font {
    const char *name;
    MemoryFont metrics;
    const char *registry, *encoding;
};

/* The fonts every case asks, by their index. */
std::vector<Font> fonts()
{
    return {
        /* 0: ISO 8859-1 of 0x20-0x7e without 0x40-0x4f (@, A-O) */
        {"latin holes", memoryFont(0, 0, 0x20, 0x7e, table,
                                   {0x40, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4a,
                                    0x4b, 0x4c, 0x4d, 0x4e, 0x4f}),
         "ISO8859", "1"},
        /* 1: the same range, no table, all_chars_exist True */
        {"latin cells", memoryFont(0, 0, 0x20, 0x7e, noTableAllExist), "ISO8859", "1"},
        /* 2: the same range, no table, all_chars_exist False: which codes are holes is not told */
        {"latin cell gaps", memoryFont(0, 0, 0x20, 0x7e, noTableSomeMissing), "iso8859", "1"},
        /* 3: KOI8-R, 0x01-0xff, a hole at 0xf6 (Ж's code there) */
        {"koi8 hole", memoryFont(0, 0, 0x01, 0xff, table, {0xf6}), "KOI8", "R"},
        /* 4: ISO 8859-5, 0x20-0xff, a hole at 0xf6 too (і's code there; Ж is 0xb6) */
        {"8859-5 hole", memoryFont(0, 0, 0x20, 0xff, table, {0xf6}), "ISO8859", "5"},
        /* 5: JIS X 0208, k14's shape, a hole at 0x2422 (あ) */
        {"jisx0208 hole", memoryFont(0x21, 0x7e, 0x21, 0x7e, table, {0x2422}), "JISX0208.1983", "0"},
        /* 6: iso10646-1 of row 0x20 (0x2000-0x20ff, a 2-byte font) without U+20AC */
        {"unicode row", memoryFont(0x20, 0x20, 0x00, 0xff, table, {0x20ac}), "ISO10646", "1"},
        /* 7: a charset that neither map knows */
        {"unknown charset", memoryFont(0, 0, 0x20, 0x7e), "kestrin", "nothing"},
        /* 8: an alias without charset properties */
        {"no properties", memoryFont(0, 0, 0x20, 0x7e), "", ""},
    };
}

constexpr int32_t A = 'A', question = '?', eAcute = 0xe9, zhe = 0x416, tse = 0x446, ukrainianI = 0x456, hiraganaA = 0x3042,
                  euro = 0x20ac, rupee = 0x20b9;

struct Case {
    int font;
    std::vector<int32_t> asked;
    FontVerdict verdict;
};

TEST(GlyphBits, VerdictsByTableAndCharset)
{
    const Case cases[] = {
        {0, {A}, FontVerdict::hasNot},             /* a hole at the asked code */
        {0, {question}, FontVerdict::has},
        {0, {eAcute}, FontVerdict::hasNot},        /* the charset's code, outside the range */
        {0, {euro}, FontVerdict::hasNot},          /* no code in the charset */
        {0, {question, A}, FontVerdict::hasNot},   /* one of several missing */
        {0, {question, '!'}, FontVerdict::has},
        {1, {A}, FontVerdict::has},
        {1, {eAcute}, FontVerdict::hasNot},
        {2, {A}, FontVerdict::notKnown},
        {2, {A, question}, FontVerdict::notKnown},
        {2, {A, euro}, FontVerdict::hasNot},       /* not known for one, missing for another */
        {3, {zhe}, FontVerdict::hasNot},           /* the hole is Ж's code in KOI8-R ... */
        {4, {zhe}, FontVerdict::has},              /* ... and і's in ISO 8859-5 */
        {4, {ukrainianI}, FontVerdict::hasNot},
        {3, {ukrainianI}, FontVerdict::hasNot},    /* no code in KOI8-R */
        {3, {tse}, FontVerdict::has},              /* 0xc3 in KOI8-R, 0xe6 in ISO 8859-5 */
        {4, {tse}, FontVerdict::has},
        {5, {hiraganaA}, FontVerdict::hasNot},
        {5, {0x3044}, FontVerdict::has},           /* い, 0x2424 */
        {5, {A}, FontVerdict::hasNot},             /* no code in JIS X 0208 */
        {6, {euro}, FontVerdict::hasNot},
        {6, {rupee}, FontVerdict::has},
        {6, {rupee, 0x2026}, FontVerdict::has},
        {6, {A}, FontVerdict::hasNot},             /* outside the range */
        {7, {A}, FontVerdict::notKnown},           /* a code has a glyph, but which character is it? */
        {8, {A}, FontVerdict::notKnown},
        {0, {}, FontVerdict::hasNot},
    };
    std::vector<Font> list = fonts();
    GlyphBits bits(list.size());
    for (size_t i = 0; i < list.size(); ++i) {
        EXPECT_FALSE(bits.checked(i));
        bits.learn(i, list[i].metrics.font(), list[i].metrics.perChar.size(), list[i].registry,
                   list[i].encoding);
        EXPECT_TRUE(bits.checked(i)) << list[i].name;
    }
    for (const Case &c : cases) {
        std::string asked;
        for (int32_t codePoint : c.asked)
            asked += " U+" + std::to_string(codePoint);
        EXPECT_EQ(int(bits.verdict(size_t(c.font), c.asked)), int(c.verdict))
            << list[size_t(c.font)].name << ":" << asked;
    }
}

/* A table whose length is not the range's cannot tell which entry is which code. */
TEST(GlyphBits, TableThatCannotTell)
{
    MemoryFont f = memoryFont(0, 0, 0x20, 0x7e);
    GlyphBits bits(2);
    bits.learn(0, f.font(), f.perChar.size() - 1, "ISO8859", "1");
    bits.learn(1, f.font(), f.perChar.size(), "ISO8859", "1");
    EXPECT_EQ(bits.verdict(0, {A}), FontVerdict::notKnown);
    EXPECT_EQ(bits.verdict(1, {A}), FontVerdict::has);
}

/* A font that cannot be loaded, and a font not checked; the first answer stands. */
TEST(GlyphBits, UnloadableUncheckedAndLearnedOnce)
{
    MemoryFont latin = memoryFont(0, 0, 0x20, 0x7e);
    MemoryFont none = memoryFont(0, 0, 0x20, 0x7e, table, {0x41});
    GlyphBits bits(3);
    bits.learnUnloadable(0);
    EXPECT_TRUE(bits.checked(0));
    EXPECT_EQ(bits.verdict(0, {A}), FontVerdict::unloadable);
    bits.learn(0, latin.font(), latin.perChar.size(), "ISO8859", "1");
    EXPECT_EQ(bits.verdict(0, {A}), FontVerdict::unloadable);

    EXPECT_FALSE(bits.checked(1));
    EXPECT_EQ(bits.verdict(1, {A}), FontVerdict::notKnown);
    bits.learn(1, latin.font(), latin.perChar.size(), "ISO8859", "1");
    bits.learn(1, none.font(), none.perChar.size(), "ISO8859", "1");
    EXPECT_EQ(bits.verdict(1, {A}), FontVerdict::has);
    EXPECT_FALSE(bits.checked(3)); /* beyond the listing */
}

/*
 * A 65,536-code font's bits take a bit per code; fonts of the same bits
 * share them, and a font with every code of its range needs none.  A
 * charset map is made once per charset.
 */
TEST(GlyphBits, BitPerCodeKeptOnce)
{
    MemoryFont latin = memoryFont(0, 0, 0x20, 0x7e);
    std::vector<MemoryFont> wide;
    for (unsigned i = 0; i < 20; ++i)
        wide.push_back(memoryFont(0, 0xff, 0, 0xff, table, {0x20b9, 0x4e00 + i}));
    GlyphBits bits(80);
    size_t empty = bits.bytes();
    for (size_t i = 0; i < 20; ++i)
        bits.learn(i, wide[i].font(), wide[i].perChar.size(), "ISO10646", "1");
    size_t distinct = bits.bytes();
    /* 20 fonts of 8 KB in a block of 512 KB, its pointer and the index of 20 */
    EXPECT_GE(distinct - empty, size_t(20 * 8192));
    EXPECT_LE(distinct - empty, size_t(512 * 1024 + 4096));
    for (size_t i = 20; i < 60; ++i)
        bits.learn(i, wide[i % 20].font(), wide[i % 20].perChar.size(), "iso10646", "1");
    for (size_t i = 60; i < 80; ++i)
        bits.learn(i, latin.font(), latin.perChar.size(), "iso8859", "1");
    EXPECT_EQ(bits.bytes(), distinct);
    EXPECT_EQ(bits.charsets(), 2u);
    for (size_t i = 0; i < 60; ++i) {
        EXPECT_EQ(bits.verdict(i, {rupee}), FontVerdict::hasNot);
        EXPECT_EQ(bits.verdict(i, {euro}), FontVerdict::has);
        EXPECT_EQ(bits.verdict(i, {int32_t(0x4e00 + i % 20)}), FontVerdict::hasNot);
        EXPECT_EQ(bits.verdict(i, {int32_t(0x4e00 + (i + 1) % 20)}), FontVerdict::has);
    }
    for (size_t i = 60; i < 80; ++i)
        EXPECT_EQ(bits.verdict(i, {A}), FontVerdict::has);
}

}  // namespace
