// The glyph window's plain code (src/glyphmap.h) on fonts built in memory:
// XFontStructs whose per_char tables the test fills in the order the server
// sends them (byte1, then byte2), with no X server.
#include <gtest/gtest.h>

#include "fonts/counts.h"
#include "fonts/glyphmap.h"

#include <unicode/uchar.h>
#include <unicode/uset.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

/* ---------------------------------------------------------------------------
 * Fonts in memory.
 */

XCharStruct metrics(short lbearing, short rbearing, short width, short ascent, short descent)
{
    // Starts from zeros, so attributes is 0 unless a test sets it. The arguments come in the order
    // of XCharStruct's own members, left bearing first and width third.
    XCharStruct c{};
    c.lbearing = lbearing;
    c.rbearing = rbearing;
    c.width = width;
    c.ascent = ascent;
    c.descent = descent;
    return c;
}

// The glyph that fonts here get by default. The lines expected of glyphInfo spell it out as width
// 9, left 1, right 8, ascent 13, descent 0, so a change here changes those texts as well.
const XCharStruct euroMetrics = metrics(1, 8, 9, 13, 0);

/*
 * A font of the byte ranges given; with a table, each code's entry is
 * `glyph` with the code in its attributes (so that a look-up shows which
 * entry it found), filled byte1 by byte1 as the protocol lays them out.
 */
struct MemoryFont {
    // Zeroed, so per_char is null until a table has been filled, which is how Xlib tells of a font
    // without one.
    XFontStruct font{};
    // Holds the entries that font.per_char points to. It must not grow once that pointer is set,
    // since growing may move them.
    std::vector<XCharStruct> perChar;
    // The place of each 16-bit code in perChar, noted while the table is filled, with -1 for a
    // code that has no entry. The tests use it as an account of the layout that does not rest on
    // the code under test.
    std::vector<long> entryOf = std::vector<long>(0x10000, -1); /* by code */

    /* Makes `code` a code without a glyph: all its metrics zero. */
    void hole(unsigned code) { perChar.at(size_t(entryOf.at(code))) = XCharStruct{}; }
    // For a code without an entry the -1 becomes a huge size_t and at() throws, so a mistake in a
    // test shows at once. hole() relies on the same check.
    XCharStruct &entry(unsigned code) { return perChar.at(size_t(entryOf.at(code))); }
};

// Builds the font on the heap and hands over the pointer, so the struct is never copied: a copy's
// per_char would still point into the first one's table. With a table, codes must stay below
// 0x10000, the size of entryOf.
std::unique_ptr<MemoryFont> memoryFont(unsigned minByte1, unsigned maxByte1, unsigned minByte2,
                                       unsigned maxByte2, bool table = true,
                                       XCharStruct glyph = euroMetrics)
{
    auto f = std::make_unique<MemoryFont>();
    f->font.min_byte1 = minByte1;
    f->font.max_byte1 = maxByte1;
    f->font.min_char_or_byte2 = minByte2;
    f->font.max_char_or_byte2 = maxByte2;
    // A font without a table has only its bounds to tell a glyph's size, and the tests expect
    // glyphMetrics to return max_bounds for it.
    f->font.min_bounds = f->font.max_bounds = glyph;
    f->font.all_chars_exist = True;
    if (table) {
        // byte1 is the outer loop, which puts an entry at (byte1 - min) * (codes per byte1) +
        // (byte2 - min). In the k14 shape 0x2422 is entry 3 * 94 + 1 = 283.
        for (unsigned byte1 = minByte1; byte1 <= maxByte1; byte1++)
            for (unsigned byte2 = minByte2; byte2 <= maxByte2; byte2++) {
                unsigned code = byte1 << 8 | byte2;
                // The size before push_back is the index that the new entry is about to get.
                f->entryOf.at(code) = long(f->perChar.size());
                f->perChar.push_back(glyph);
                f->perChar.back().attributes = static_cast<unsigned short>(code);
            }
        // Set only when the table is complete, because push_back may move the entries while it
        // grows.
        f->font.per_char = f->perChar.data();
    }
    return f;
}

/* k14's shape: JIS X 0208, byte1 0x21-0x74, byte2 33-126. */
std::unique_ptr<MemoryFont> k14Font(bool table = true)
{
    // 84 values of byte1 times 94 of byte2 make the 7,896 codes that the coverage tests expect.
    // Its glyph differs from euroMetrics, so lines made from it cannot be mistaken for the
    // default's.
    return memoryFont(0x21, 0x74, 33, 126, table, metrics(1, 13, 14, 12, 2));
}

/* Every code of the grid's range, row by row, cell by cell. */
std::vector<unsigned> cellsOf(const GlyphGrid &grid)
{
    std::vector<unsigned> codes;
    // Rows are sixteen cells wide but may begin or end outside the font, so the walk takes only
    // the columns from firstColumn on, cellsInRow of them. For k14 it begins with 0x2121 in column
    // 1, not with 0x2120.
    for (int row = 0; row < grid.rows(); row++)
        for (int column = grid.firstColumn(row); column < grid.firstColumn(row) + grid.cellsInRow(row);
             column++)
            codes.push_back(grid.codeAt(row, column));
    return codes;
}

/* ---------------------------------------------------------------------------
 * The grid.
 */

TEST(GlyphGrid, RowsAndRowLengths)
{
    // The two vectors describe the rows of one byte1 and repeat for the next. Codes keep their
    // column by the low four bits: 0x1e to 0x21 take columns 14 and 15 of one row and 0 and 1 of
    // the next, so four codes need two rows.
    struct Case {
        const char *what;
        unsigned minByte1, maxByte1, minByte2, maxByte2;
        bool twoByte;
        int rows;
        long codes;
        unsigned first, last;
        std::vector<int> lengths; /* one byte1's rows (all rows of a 1-byte font): codes of the range */
        std::vector<int> firstColumns; /* the same rows' first columns of the range */
    } cases[] = {
        {"printable ASCII", 0, 0, 0x20, 0x7e, false, 6, 95, 0x20, 0x7e, {16, 16, 16, 16, 16, 15},
         std::vector<int>(6, 0)},
        {"a whole byte", 0, 0, 0, 0xff, false, 16, 256, 0, 0xff, std::vector<int>(16, 16),
         std::vector<int>(16, 0)},
        {"a single code", 0, 0, 0x41, 0x41, false, 1, 1, 0x41, 0x41, {1}, {1}},
        {"17 codes", 0, 0, 0x10, 0x20, false, 2, 17, 0x10, 0x20, {16, 1}, {0, 0}},
        {"4 codes across a sixteen", 0, 0, 0x1e, 0x21, false, 2, 4, 0x1e, 0x21, {2, 2}, {14, 0}},
        {"KOI8-R from 0x01", 0, 0, 0x01, 0xff, false, 16, 255, 0x01, 0xff,
         [] { std::vector<int> l(16, 16); l[0] = 15; return l; }(),
         [] { std::vector<int> c(16, 0); c[0] = 1; return c; }()},
        {"k14", 0x21, 0x74, 33, 126, true, 84 * 6, 84 * 94, 0x2121, 0x747e,
         {15, 16, 16, 16, 16, 15}, {1, 0, 0, 0, 0, 0}},
        {"one byte1 of a 2-byte font", 0x24, 0x24, 0x21, 0x7e, true, 6, 94, 0x2421, 0x247e,
         {15, 16, 16, 16, 16, 15}, {1, 0, 0, 0, 0, 0}},
        {"iso10646-1, 65,536 codes", 0, 0xff, 0, 0xff, true, 4096, 65536, 0, 0xffff,
         std::vector<int>(16, 16), std::vector<int>(16, 0)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Made without a table, since the grid's shape follows from the font's four byte bounds
        // alone.
        auto f = memoryFont(c.minByte1, c.maxByte1, c.minByte2, c.maxByte2, false);
        GlyphGrid grid(f->font);
        EXPECT_EQ(grid.twoByte(), c.twoByte);
        EXPECT_EQ(grid.rows(), c.rows);
        EXPECT_EQ(grid.codeCount(), c.codes);
        EXPECT_EQ(grid.firstCode(), c.first);
        EXPECT_EQ(grid.lastCode(), c.last);
        // For k14 this is 6, so row 6, the first of byte1 0x22, is held against entry 0 again. For
        // a 1-byte font it is the number of rows, and nothing repeats.
        int perByte1 = int(c.lengths.size());
        long cells = 0;
        for (int row = 0; row < grid.rows(); row++) {
            EXPECT_EQ(grid.cellsInRow(row), c.lengths[size_t(row % perByte1)]) << "row " << row;
            EXPECT_EQ(grid.firstColumn(row), c.firstColumns[size_t(row % perByte1)]) << "row " << row;
            /* Rows start at a multiple of 16; a cell's column is its code's low four bits. */
            EXPECT_EQ(grid.rowStart(row) % 16, 0u) << "row " << row;
            EXPECT_EQ(grid.rowFirstCode(row), grid.rowStart(row) + unsigned(grid.firstColumn(row)));
            // Goes over all sixteen columns, those outside the range too: codeAt still gives a
            // code there, and it is contains that says whether the font has it.
            for (int column = 0; column < 16; column++) {
                bool inRange = column >= grid.firstColumn(row) &&
                               column < grid.firstColumn(row) + grid.cellsInRow(row);
                EXPECT_EQ(grid.codeAt(row, column), grid.rowStart(row) + unsigned(column));
                EXPECT_EQ(grid.contains(grid.codeAt(row, column)), inRange)
                    << "row " << row << " column " << column;
            }
            cells += grid.cellsInRow(row);
        }
        EXPECT_EQ(cells, c.codes);
        // A row before the first or past the last has no cells, so a caller may ask without
        // checking the row number first.
        EXPECT_EQ(grid.cellsInRow(-1), 0);
        EXPECT_EQ(grid.cellsInRow(grid.rows()), 0);
    }
}

TEST(GlyphGrid, K14RowsStartAtMultiplesOf16)
{
    auto f = k14Font(false);
    GlyphGrid grid(f->font);
    EXPECT_EQ(grid.rowStart(0), 0x2120u);
    EXPECT_EQ(grid.rowFirstCode(0), 0x2121u);
    EXPECT_FALSE(grid.contains(0x2120));
    EXPECT_EQ(grid.rowStart(1), 0x2130u);
    EXPECT_EQ(grid.rowStart(5), 0x2170u); /* 0x2170..0x217e: 15 codes, 0x217f outside */
    EXPECT_EQ(grid.codeAt(5, 14), 0x217eu);
    EXPECT_EQ(grid.codeAt(5, 15), 0x217fu);
    EXPECT_FALSE(grid.contains(0x217f));
    EXPECT_EQ(grid.rowStart(6), 0x2220u);
    EXPECT_EQ(grid.rowStart(grid.rows() - 1), 0x7470u);
    int row = -1, column = -1;
    // byte1 0x24 is three after 0x21 and each byte1 takes six rows, which gives row 18. The low
    // four bits of 0x2422 give column 2.
    ASSERT_TRUE(grid.find(0x2422, &row, &column));
    EXPECT_EQ(row, 3 * 6); /* byte1 0x24, the first of its rows */
    EXPECT_EQ(column, 2);
}

TEST(GlyphGrid, FindAndCodeAtRoundTripOverEveryCell)
{
    // Four shapes: a plain 1-byte range, a single code, a 2-byte range with gaps between one byte1
    // and the next, and the full 65,536 codes.
    std::unique_ptr<MemoryFont> fonts[] = {
        memoryFont(0, 0, 0x20, 0x7e, false), memoryFont(0, 0, 0x41, 0x41, false), k14Font(false),
        memoryFont(0, 0xff, 0, 0xff, false)};
    for (const auto &f : fonts) {
        GlyphGrid grid(f->font);
        SCOPED_TRACE(grid.codeCount());
        std::vector<unsigned> codes = cellsOf(grid);
        ASSERT_EQ(long(codes.size()), grid.codeCount());
        for (size_t i = 0; i < codes.size(); i++) {
            int row = -1, column = -1;
            // The checks in this loop are fatal, so a broken grid stops at its first wrong code
            // and does not report thousands of them.
            ASSERT_TRUE(grid.find(codes[i], &row, &column)) << codes[i];
            ASSERT_EQ(grid.codeAt(row, column), codes[i]);
            /* In code order, one code apart across row and byte1 ends. */
            if (i > 0) {
                // Strictly rising codes, as many as codeCount, mean that no cell is shown twice
                // and none is left out.
                ASSERT_LT(codes[i - 1], codes[i]);
                // Steps count the font's codes, not numbers: in k14 the code after 0x217e is
                // 0x2221, past everything between the two byte1 ranges.
                ASSERT_EQ(grid.step(codes[i - 1], 1), codes[i]);
                ASSERT_EQ(grid.step(codes[i], -1), codes[i - 1]);
            }
        }
    }
}

TEST(GlyphGrid, CodesOutsideTheRangeAreNotFound)
{
    auto k14 = k14Font(false);
    auto ascii = memoryFont(0, 0, 0x20, 0x7e, false);
    GlyphGrid k14Grid(k14->font), asciiGrid(ascii->font);
    int row = -1, column = -1;
    // 0x2021 and 0x7521 have a byte1 just below and just above the range. 0x12422 would look like
    // the valid 0x2422 if it were cut to 16 bits, so it must be refused before any such cut.
    for (unsigned code : {0x2120u, 0x217fu, 0x2021u, 0x7521u, 0x0041u, 0x12422u, 0xffffffffu}) {
        EXPECT_FALSE(k14Grid.find(code, &row, &column)) << std::hex << code;
        EXPECT_FALSE(k14Grid.contains(code)) << std::hex << code;
    }
    // 0x2041 and 0x10041 both end in the byte 0x41, which the font has; the higher bits alone put
    // them outside.
    for (unsigned code : {0x1fu, 0x7fu, 0x2041u, 0x10041u}) {
        EXPECT_FALSE(asciiGrid.find(code, &row, &column)) << std::hex << code;
        EXPECT_FALSE(asciiGrid.contains(code)) << std::hex << code;
    }
    // A failed find leaves its outputs as they were, here through eleven failed calls in a row.
    EXPECT_EQ(row, -1);
    EXPECT_EQ(column, -1);
}

TEST(GlyphGrid, StepsStopAtTheEnds)
{
    auto k14 = k14Font(false);
    auto ascii = memoryFont(0, 0, 0x20, 0x7e, false);
    GlyphGrid k(k14->font), a(ascii->font);
    // rows picks between stepRows and step. Each result is clamped, and LONG_MIN and LONG_MAX
    // serve as Home and End, so adding the step to a position must not overflow. A page of 20 rows
    // down from 0x2121 is three byte1s of six rows and two more, which gives 0x2441.
    struct Case {
        const GlyphGrid *grid;
        const char *what;
        unsigned code;
        long by;
        bool rows;
        unsigned expected;
    } cases[] = {
        {&k, "right across byte1's end", 0x217e, 1, false, 0x2221},
        {&k, "left across byte1's start", 0x2221, -1, false, 0x217e},
        {&k, "left at the first code", 0x2121, -1, false, 0x2121},
        {&k, "right at the last code", 0x747e, 1, false, 0x747e},
        {&k, "Home", 0x3456, LONG_MIN, false, 0x2121},
        {&k, "End", 0x3456, LONG_MAX, false, 0x747e},
        {&k, "down, same column", 0x2121, 1, true, 0x2131},
        {&k, "down from column 15 into a row whose column 15 is outside", 0x216f, 1, true, 0x217e},
        {&k, "up from column 0 into a row whose column 0 is outside", 0x2130, -1, true, 0x2121},
        {&k, "down from column 0 of byte1's last row into the next byte1's first", 0x2170, 1, true,
         0x2221},
        {&k, "down out of the short row", 0x217e, 1, true, 0x222e},
        {&k, "up into the short row, column 14", 0x222f, -1, true, 0x217e},
        {&k, "up at the top row", 0x2125, -1, true, 0x2125},
        {&k, "down at the bottom row", 0x7475, 1, true, 0x7475},
        {&k, "a page down", 0x2121, 20, true, 0x2441},
        {&k, "a page up past the top", 0x2441, -25, true, 0x2121},
        {&k, "rows beyond the bottom", 0x2121, LONG_MAX, true, 0x7471},
        {&k, "rows beyond the top", 0x747e, LONG_MIN, true, 0x212e},
        {&a, "1-byte: down into the last row", 0x2f, 5, true, 0x7e},
        {&a, "1-byte: up from the last row", 0x7e, -1, true, 0x6e},
        {&a, "1-byte: right at the end", 0x7e, 1, false, 0x7e},
        {&a, "1-byte: a code outside starts at the first", 0x10, 1, false, 0x21},
    };
    for (const auto &c : cases) {
        // The functions get nothing but the code, so no earlier column is remembered. From 0x216f,
        // column 15, a step down stops at 0x217e in column 14, and a step up from a short row
        // starts from column 14.
        unsigned got = c.rows ? c.grid->stepRows(c.code, c.by) : c.grid->step(c.code, c.by);
        EXPECT_EQ(got, c.expected) << c.what << std::hex << ": got 0x" << got;
    }
}

TEST(GlyphGrid, HostileRanges)
{
    /* Min above max: an empty grid that every call survives. */
    std::unique_ptr<MemoryFont> empty[] = {memoryFont(0, 0, 0x80, 0x20, false),
                                           memoryFont(5, 2, 0x21, 0x7e, false),
                                           memoryFont(0x21, 0x22, 0x7e, 0x21, false),
                                           memoryFont(0, 0, 0x10000, 0x20000, false)};
    // The first three have a minimum above the maximum. The fourth has them in order, but begins
    // at 0x10000, above what a 16-bit code can be, so nothing of it is left either.
    for (const auto &f : empty) {
        GlyphGrid grid(f->font);
        int row = -1, column = -1;
        EXPECT_EQ(grid.rows(), 0);
        EXPECT_EQ(grid.codeCount(), 0);
        EXPECT_EQ(grid.cellsInRow(0), 0);
        // An empty grid answers 0 for its first and last code, which is not to be taken for a code
        // of the font: find(0) fails just below.
        EXPECT_EQ(grid.firstCode(), 0u);
        EXPECT_EQ(grid.lastCode(), 0u);
        EXPECT_FALSE(grid.find(0, &row, &column));
        EXPECT_FALSE(grid.find(f->font.min_char_or_byte2, &row, &column));
        // With no code to go to, both steps return the code they were given, even though it is not
        // in the grid.
        EXPECT_EQ(grid.step(0x41, 1), 0x41u);
        EXPECT_EQ(grid.stepRows(0x41, -1), 0x41u);
        EXPECT_EQ(grid.codeAt(3, 3), 0u);
        EXPECT_EQ(glyphState(f->font, 0x41), GlyphState::missing);
        CharsetMap map("iso10646", "1");
        Coverage coverage = coverageOf(f->font, grid, map);
        EXPECT_EQ(coverage.codes, 0);
        EXPECT_EQ(coverage.glyphs, 0);
        EXPECT_EQ(coverageText(coverage), "0 of 0 codes have a glyph");
        EXPECT_NE(glyphInfo(f->font, grid, map, grid.firstCode()).find("no glyph"),
                  std::string::npos);
    }

    /* Huge bounds: cut at what a code can be, 65,536 codes at most. */
    auto linear = memoryFont(0, 0, 0, 0, false);
    // One range with byte1 0 throughout, whose upper bound is far past 16 bits. The other font
    // takes the same 65,536 codes as 256 rows of 256, and both must come out alike, as 4,096 rows
    // of sixteen.
    linear->font.max_char_or_byte2 = 0xffffffff;
    auto rows = memoryFont(0, 0, 0, 0, false);
    rows->font.max_byte1 = rows->font.max_char_or_byte2 = 0xffffffff;
    for (const auto *f : {linear.get(), rows.get()}) {
        GlyphGrid grid(f->font);
        EXPECT_EQ(grid.codeCount(), 65536);
        EXPECT_EQ(grid.rows(), 4096);
        EXPECT_EQ(grid.lastCode(), 0xffffu);
        // The largest step on the largest grid must stop at the last code and not wrap round.
        EXPECT_EQ(grid.step(0, LONG_MAX), 0xffffu);
        EXPECT_EQ(glyphState(f->font, 0xffff), GlyphState::present);
        EXPECT_EQ(glyphMetrics(f->font, 0xffff), &f->font.max_bounds);
    }
}

/* ---------------------------------------------------------------------------
 * Which codes have a glyph.
 */

TEST(GlyphState, HolesAreExactlyTheZeroAndOutOfRangeCodes)
{
    auto latin = memoryFont(0, 0, 0x20, 0xff);
    std::set<unsigned> holes = {0x7f, 0x80, 0x9f, 0xad, 0xff};
    for (unsigned code : holes)
        latin->hole(code);
    /* Not all zero: a zero-width mark with ink, a glyph with nothing but attributes. */
    latin->entry(0x20) = metrics(0, 0, 6, 0, 0);
    // Each of these entries has a single member that is not zero: width for 0x20, ascent for 0xa0,
    // attributes for 0xa1. A test for holes that left one of them out would lose a glyph here.
    latin->entry(0xa0) = metrics(0, 0, 0, 1, 0);
    latin->entry(0xa1) = XCharStruct{};
    latin->entry(0xa1).attributes = 1;

    auto k14 = k14Font();
    // The holes include the first and the last code of the font, 0x2121 and 0x747e, where an index
    // off by one would show.
    std::set<unsigned> k14Holes = {0x2121, 0x222f, 0x2230, 0x747e, 0x5021};
    for (unsigned code : k14Holes)
        k14->hole(code);

    struct Case {
        MemoryFont *font;
        const std::set<unsigned> &holes;
    } cases[] = {{latin.get(), holes}, {k14.get(), k14Holes}};
    for (const auto &c : cases) {
        const XFontStruct &font = c.font->font;
        // Goes through all 65,536 codes and not only the font's, so that codes between two byte1
        // ranges and past the last are checked as well.
        for (unsigned code = 0; code < 0x10000; code++) {
            bool inTable = c.font->entryOf[code] >= 0;
            bool present = inTable && !c.holes.count(code);
            ASSERT_EQ(glyphState(font, code), present ? GlyphState::present : GlyphState::missing)
                << std::hex << code;
            const XCharStruct *m = glyphMetrics(font, code);
            // Missing and null metrics go together, whether the code is a hole in the table or
            // outside the range, so a caller can test the pointer alone.
            if (!present) {
                ASSERT_EQ(m, nullptr) << std::hex << code;
                continue;
            }
            /* The entry Xlib's index gives: the one filled for this code. */
            ASSERT_EQ(m, &c.font->perChar[size_t(c.font->entryOf[code])]) << std::hex << code;
        }
        EXPECT_EQ(glyphState(font, 0x12121), GlyphState::missing);
    }
    EXPECT_EQ(glyphMetrics(k14->font, 0x2422)->attributes, 0x2422);
}

TEST(GlyphState, WithoutATable)
{
    for (Bool allExist : {True, False}) {
        auto f = k14Font(false);
        f->font.all_chars_exist = allExist;
        // Without a table, all_chars_exist is the only word on holes: True makes each code in the
        // range present, False leaves it unknown, not missing.
        GlyphState inRange = allExist ? GlyphState::present : GlyphState::unknown;
        for (unsigned code : {0x2121u, 0x2422u, 0x747eu}) {
            EXPECT_EQ(glyphState(f->font, code), inRange);
            // The metrics are the font's maximum bounds in both cases, so a pointer that is not
            // null does not prove that a glyph exists.
            EXPECT_EQ(glyphMetrics(f->font, code), &f->font.max_bounds);
        }
        // Outside the range a code is missing whatever the flag says; unknown is kept for codes
        // that the font could have.
        for (unsigned code : {0x2120u, 0x217fu, 0x7521u, 0x41u}) {
            EXPECT_EQ(glyphState(f->font, code), GlyphState::missing);
            EXPECT_EQ(glyphMetrics(f->font, code), nullptr);
        }
    }
}

/* ---------------------------------------------------------------------------
 * Charsets.
 */

TEST(CharsetMap, Conversions)
{
    // A code point of -1 stands for no character. The pairs in capitals and small letters ask for
    // the same result, as a charset's registry and encoding are compared without case.
    struct Case {
        const char *registry, *encoding;
        unsigned code;
        int32_t codePoint;
    } cases[] = {
        {"iso10646", "1", 0x20ac, 0x20ac},
        {"ISO10646", "1", 0x41, 0x41},
        {"iso10646", "1", 0xd800, -1}, /* a surrogate is no character */
        {"iso8859", "1", 0xe9, 0xe9},
        {"ISO8859", "1", 0xe9, 0xe9},
        {"iso8859", "1", 0x1a, 0x1a},
        {"iso8859", "1", 0x100, -1},
        {"iso8859", "7", 0xe1, 0x3b1},
        {"iso8859", "7", 0xae, -1}, /* a hole of the part */
        {"iso8859", "5", 0xb0, 0x410},
        {"iso8859", "15", 0xa4, 0x20ac},
        {"koi8", "r", 0xc1, 0x430},
        {"KOI8", "R", 0xc1, 0x430},
        {"koi8", "u", 0xa4, 0x454},
        {"microsoft", "cp1252", 0x80, 0x20ac},
        {"Microsoft", "CP1252", 0x80, 0x20ac},
        {"microsoft", "cp1251", 0xc0, 0x410},
        {"ibm", "cp437", 0xb0, 0x2591},
        {"ibm", "cp437", 0x7f, 0x7f}, /* ICU's table swaps it with 0x1A */
        {"ibm", "cp437", 0x1a, 0x1a},
        {"ibm", "cp850", 0x9b, 0xf8},
        {"ibm", "cp866", 0x80, 0x410},
        {"jisx0208.1983", "0", 0x2422, 0x3042},
        {"jisx0208.1990", "0", 0x2422, 0x3042},
        {"JISX0208.1983", "0", 0x3021, 0x4e9c},
        {"jisx0208.1983", "0", 0x2420, -1},
        {"jisx0208.1983", "0", 0xa4a2, -1}, /* the EUC bytes are no code of the set */
        {"ksc5601.1987", "0", 0x3021, 0xac00},
        {"KSC5601.1987", "0", 0x4921, -1}, /* a user-defined row */
        {"gb2312.1980", "0", 0x3021, 0x554a},
        {"gb2312.1980", "0", 0x2a21, -1}, /* a user-defined row */
        {"big5", "0", 0xa440, 0x4e00},
        {"BIG5", "0", 0xa2cc, 0x5341},
        {"big5", "0", 0x4142, -1}, /* two ASCII bytes */
        {"adobe", "fontspecific", 0x41, -1},
        {"", "", 0x41, -1},
        {"iso8859", "x", 0x41, -1},
        {"jisx0208.1983", "1", 0x2422, -1},
    };
    for (const auto &c : cases) {
        CharsetMap map(c.registry, c.encoding);
        EXPECT_EQ(map.toUnicode(c.code), c.codePoint)
            << c.registry << "-" << c.encoding << std::hex << " 0x" << c.code;
        if (c.codePoint >= 0) {
            // Goes to a code and back and compares the characters, not the codes, because a
            // charset may have several codes for one character and only one of them comes back.
            EXPECT_EQ(map.toUnicode(unsigned(map.fromUnicode(c.codePoint))), c.codePoint);
        }
    }
}

TEST(CharsetMap, WhichHaveCodePoints)
{
    // unicode() says that codes can be turned into characters at all, identity() that the code
    // already is the code point. Of these rows only iso10646-1 is both; iso8859-1 has characters
    // but is not treated as the identity.
    struct Case {
        const char *registry, *encoding;
        bool unicode, identity;
    } cases[] = {
        {"iso10646", "1", true, true},   {"Iso10646", "1", true, true},
        {"iso8859", "1", true, false},   {"koi8", "u", true, false},
        {"big5", "0", true, false},      {"adobe", "fontspecific", false, false},
        {"", "", false, false},          {"iso10646", "2", false, false},
        {"misc", "fontspecific", false, false},
        {"iso8859", "16", true, false},  {"koi8", "ru", true, false},
        {"tis620", "0", true, false},    {"jisx0212.1990", "0", true, false},
        {"dec", "dectech", false, false},
    };
    for (const auto &c : cases) {
        CharsetMap map(c.registry, c.encoding);
        EXPECT_EQ(map.unicode(), c.unicode) << c.registry << "-" << c.encoding;
        EXPECT_EQ(map.identity(), c.identity) << c.registry << "-" << c.encoding;
        // A charset without code points converts nothing, not even the code 0x41, which many
        // charsets give to the letter A.
        if (!c.unicode) {
            EXPECT_EQ(map.fromUnicode(0x41), -1);
            EXPECT_EQ(map.toUnicode(0x41), -1);
        }
    }
}

TEST(CharsetMap, NoSubstitutionCharactersAndCodesGoBack)
{
    const char *charsets[][2] = {
        {"iso8859", "1"},   {"iso8859", "7"},         {"iso8859", "8"},
        {"koi8", "r"},      {"microsoft", "cp1252"},  {"microsoft", "cp1251"},
        {"ibm", "cp437"},   {"ibm", "cp866"},         {"jisx0208.1983", "0"},
        {"ksc5601.1987", "0"}, {"gb2312.1980", "0"},  {"big5", "0"},
    };
    for (const auto &charset : charsets) {
        CharsetMap map(charset[0], charset[1]);
        ASSERT_TRUE(map.unicode()) << charset[0];
        long converted = 0;
        // Asks for each 16-bit code, also in the 8-bit charsets, where nothing above 0xff may be
        // taken for a character by its low byte.
        for (unsigned code = 0; code < 0x10000; code++) {
            int32_t c = map.toUnicode(code);
            if (c < 0)
                continue;
            converted++;
            ASSERT_NE(c, 0xfffd) << charset[0] << std::hex << " 0x" << code;
            // U+001A is what ICU's converters write for a character that the target charset lacks,
            // so it counts as a real character only at code 0x1a. U+FFFD, refused above, is the
            // same sign in the other direction.
            ASSERT_TRUE(c != 0x1a || code == 0x1a) << charset[0] << std::hex << " 0x" << code;
            // A private-use character has no agreed meaning, so a code that leads to one must
            // count as having no character.
            ASSERT_NE(u_charType(c), U_PRIVATE_USE_CHAR) << charset[0] << std::hex << " 0x" << code;
            long back = map.fromUnicode(c);
            ASSERT_GE(back, 0);
            ASSERT_EQ(map.toUnicode(unsigned(back)), c);
        }
        // The loop skips codes without a character and would pass on an empty map; this asks that
        // the map has something to check.
        EXPECT_GT(converted, 90) << charset[0];
    }
    /* Several codes of one character: the first goes back. */
    CharsetMap big5("big5", "0");
    EXPECT_EQ(big5.toUnicode(0xa2a4), 0x2550);
    EXPECT_EQ(big5.toUnicode(0xf9f9), 0x2550);
    EXPECT_EQ(big5.fromUnicode(0x2550), 0xa2a4);
}

TEST(CharsetMap, FromUnicode)
{
    // iso10646-1 gives 0x1f600 back as a code although X font codes end at 0xffff. The map knows
    // nothing of a font's range; codeOfTarget checks the result against the grid. Surrogates,
    // numbers past 0x10ffff and -1 have no code.
    struct Case {
        const char *registry, *encoding;
        int32_t codePoint;
        long code;
    } cases[] = {
        {"iso10646", "1", 0x20ac, 0x20ac}, {"iso10646", "1", 0x1f600, 0x1f600},
        {"iso10646", "1", 0xdc00, -1},     {"iso10646", "1", 0x110000, -1},
        {"iso8859", "1", 0xe9, 0xe9},      {"iso8859", "1", 0x20ac, -1},
        {"microsoft", "cp1252", 0x20ac, 0x80}, {"koi8", "r", 0x430, 0xc1},
        {"jisx0208.1983", "0", 0x3042, 0x2422}, {"ksc5601.1987", "0", 0xac00, 0x3021},
        {"big5", "0", 0x4e00, 0xa440},     {"adobe", "fontspecific", 0x41, -1},
        {"iso8859", "1", -1, -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CharsetMap(c.registry, c.encoding).fromUnicode(c.codePoint), c.code)
            << c.registry << "-" << c.encoding << std::hex << " U+" << c.codePoint;
}

// Which source each charset takes (glyphmap.cpp's table), shown where the
// two disagree: the X server's encoding files (libfontenc) for the 2-byte
// sets and the 8-bit ones that ICU lacks, ICU for the 8-bit ones it knows.
TEST(CharsetMap, EachCharsetTakesItsSource)
{
    // The last member is only printed when a row fails, to show at once that the charset was read
    // from the other source. It is not compared with anything.
    struct Case {
        const char *registry, *encoding;
        unsigned code;
        int32_t codePoint;
        const char *other; /* what the source not taken says */
    } cases[] = {
        {"jisx0208.1990", "0", 0x2141, 0x301c, "ICU: U+FF5E FULLWIDTH TILDE"},
        {"jisx0208.1990", "0", 0x2142, 0x2016, "ICU: U+2225"},
        {"jisx0208.1990", "0", 0x215d, 0x2212, "ICU: U+FF0D"},
        {"jisx0208.1990", "0", 0x2171, 0x00a2, "ICU: U+FFE0"},
        {"jisx0208.1983", "0", 0x2141, 0x301c, "the same file, by its alias"},
        {"jisx0208.1983", "0", 0x2d21, -1, "ICU: U+2460, NEC's row 13"},
        {"jisx0208.1983", "0", 0x222f, -1, "a code of no character: neither has it"},
        {"jisx0208.1983", "0", 0x0000, -1, "outside the set's rows"},
        {"gb2312.1980", "0", 0x2124, 0x00b7, "ICU: U+30FB"},
        {"gb2312.1980", "0", 0x7e60, -1, "ICU: U+2170, IBM's row 0x7E"},
        {"ksc5601.1987", "0", 0x2266, 0x20ac, "ICU: none"},
        {"jisx0212.1990", "0", 0x3021, 0x4e02, "ICU: not asked"},
        {"big5", "0", 0xc6a1, -1, "libfontenc: U+F6B1, ETEN's rows in the Private Use Area"},
        {"koi8", "r", 0x95, 0x2219, "libfontenc: U+2022"},
        {"koi8", "u", 0x95, 0x2219, "libfontenc: U+2022"},
        {"koi8", "ru", 0xae, 0x045e, "ICU: no data"},
        {"koi8", "ru", 0x95, 0x2022, "ICU: no data"},
        {"iso8859", "16", 0xa5, 0x201e, "ICU: no data"},
        {"iso8859", "16", 0x00, 0x0000, "libfontenc's 0 at code 0"},
        {"iso8859", "7", 0xa4, 0x20ac, "libfontenc: U+00A4"},
        {"iso8859", "8", 0xaa, 0x00d7, "libfontenc: U+00AA"},
        {"microsoft", "cp1250", 0x80, 0x20ac, "libfontenc: U+0080"},
        {"ibm", "cp437", 0xe6, 0x03bc, "libfontenc: U+00B5"},
        {"tis620", "0", 0xa1, 0x0e01, "ICU: not asked"},
        {"armscii", "8", 0xb2, 0x0531, "ICU: not asked"},
    };
    for (const auto &c : cases) {
        CharsetMap map(c.registry, c.encoding);
        EXPECT_EQ(map.toUnicode(c.code), c.codePoint)
            << c.registry << "-" << c.encoding << std::hex << " 0x" << c.code << " (" << c.other << ")";
        if (c.codePoint >= 0) {
            // Stricter than the round trip in Conversions: the exact code must come back. A row
            // added here therefore needs a code that is the first of its character.
            EXPECT_EQ(map.fromUnicode(c.codePoint), long(c.code))
                << c.registry << "-" << c.encoding << std::hex << " U+" << c.codePoint;
        }
    }
}

// Without the X server's encoding files (FONT_ENCODINGS_DIRECTORY names
// libfontenc's list of them) the charsets read from them have no code
// points, and those of ICU and of libfontenc's own built-in tables still do.
// Run in a process of its own: libfontenc keeps what it has read.
int wrongWithoutTheEncodingFiles()
{
    /* An empty directory: no encodings.dir in it. */
    std::string directory = testing::TempDir() + "/kestrin-encodings-XXXXXX";
    // mkdtemp writes the final letters over the X's in place, so it needs the string's own buffer
    // and not c_str(). The result 100 cannot be mistaken for a count of wrong rows, of which there
    // are at most six.
    if (!mkdtemp(&directory[0]))
        return 100;
    // Must come before the first CharsetMap of the process, as later changes would not reach
    // tables already read. The file it names does not exist.
    setenv("FONT_ENCODINGS_DIRECTORY", (directory + "/encodings.dir").c_str(), 1);
    struct Case {
        const char *registry, *encoding;
        unsigned code;
        int32_t codePoint;
    } cases[] = {
        {"jisx0208.1983", "0", 0x2422, -1}, {"big5", "0", 0xa440, -1},
        {"iso8859", "16", 0xa5, -1},        {"koi8", "ru", 0xae, 0x045e},
        {"iso8859", "1", 0xe9, 0xe9},       {"koi8", "r", 0x95, 0x2219},
    };
    int wrong = 0;
    for (const auto &c : cases) {
        CharsetMap map(c.registry, c.encoding);
        // Both answers are checked: the code's character, and whether the charset claims to have
        // characters at all. A charset whose file is gone must say no to the second too.
        if (map.toUnicode(c.code) != c.codePoint || map.unicode() != (c.codePoint >= 0)) {
            std::fprintf(stderr, "%s-%s 0x%x: %d\n", c.registry, c.encoding, c.code,
                         int(map.toUnicode(c.code)));
            wrong++;
        }
    }
    // rmdir removes only an empty directory, which this one still is, as nothing here writes to
    // it.
    rmdir(directory.c_str());
    return wrong;
}

TEST(CharsetMap, WithoutTheEncodingFiles)
{
    // In this style the test program is started anew for the child, which then runs only this
    // test. With the default, a fork, the child would inherit the encodings that earlier tests had
    // loaded.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The count of wrong rows is the exit status, so 0 means that none was wrong. The pattern asks
    // for an empty stderr, and if a row fails, what the function prints there appears in the
    // report.
    EXPECT_EXIT(std::exit(wrongWithoutTheEncodingFiles()), testing::ExitedWithCode(0), "^$");
}

TEST(CharacterName, ExtendedNames)
{
    // Characters without a name of their own get a label of their kind and number in angle
    // brackets. An ideograph's name is made from its number, and a number that is no code point
    // gives an empty string.
    struct Case {
        int32_t codePoint;
        const char *name;
    } cases[] = {
        {0x20ac, "EURO SIGN"},           {0x41, "LATIN CAPITAL LETTER A"},
        {0x3042, "HIRAGANA LETTER A"},   {0x1b, "<control-001B>"},
        {0xe000, "<private-use-E000>"},  {0xf0000, "<private-use-F0000>"},
        {0x378, "<unassigned-0378>"},     {0xd800, "<lead surrogate-D800>"},
        {0x4e00, "CJK UNIFIED IDEOGRAPH-4E00"}, {-1, ""}, {0x110000, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(characterName(c.codePoint), c.name) << std::hex << c.codePoint;
}

/* ---------------------------------------------------------------------------
 * The goto field.
 */

TEST(ParseGoto, Forms)
{
    using K = GotoTarget::Kind;
    // The forms are told apart by how the text begins: a digit starts a number, U+ a code point,
    // and otherwise it is one character or a character's name. So "7" is code 7 while "A" is
    // U+0041, and "+" alone is a character while "+5" is nothing.
    struct Case {
        const char *text;
        K kind;
        // Two numbers are byte1 and byte2: 36 and 34 give 36 * 256 + 34 = 0x2422, and either above
        // 255 is refused. A single number may go up to 4294967295 and no further. Leading zeros do
        // not make it octal.
        unsigned long value;
    } cases[] = {
        {"0x20AC", K::code, 0x20ac},
        {"0X20ac", K::code, 0x20ac},
        {"8364", K::code, 8364},
        {"  8364 \t", K::code, 8364},
        {"0", K::code, 0},
        {"007", K::code, 7},
        {"7", K::code, 7}, /* a digit is a number, not a character */
        {"4294967295", K::code, 0xffffffff},
        {"0x24 0x22", K::code, 0x2422},
        {"36 34", K::code, 0x2422},
        {" 0x24   34 ", K::code, 0x2422},
        {"0xff 255", K::code, 0xffff},
        {"U+20AC", K::codePoint, 0x20ac},
        {"u+20ac", K::codePoint, 0x20ac},
        {" U+10FFFF ", K::codePoint, 0x10ffff},
        {"U+0041", K::codePoint, 0x41},
        {"\xe2\x82\xac", K::codePoint, 0x20ac}, /* the euro sign */
        {"A", K::codePoint, 0x41},
        {" x ", K::codePoint, 0x78},
        {"+", K::codePoint, 0x2b},
        {"\xe3\x81\x82", K::codePoint, 0x3042},     /* hiragana a */
        {"\xf0\x9f\x98\x80", K::codePoint, 0x1f600}, /* four bytes */
        {"\xd9\xa3", K::codePoint, 0x663},           /* not an ASCII digit */
        {"", K::none, 0},
        {"   ", K::none, 0},
        {"0x", K::none, 0},
        {"0xg1", K::none, 0},
        {"12ab", K::none, 0},
        {"-5", K::none, 0},
        {"+5", K::none, 0},
        {"4294967296", K::none, 0},
        {"99999999999999999999999999", K::none, 0},
        {"0x1FFFFFFFF", K::none, 0},
        {"0x100 0x22", K::none, 0},
        {"36 256", K::none, 0},
        {"1 2 3", K::none, 0},
        {"0x24 0x22x", K::none, 0},
        {"U+", K::none, 0},
        {"u+", K::none, 0},
        {"U+110000", K::none, 0},
        {"U+ 20AC", K::none, 0},
        {"U+20AC 1", K::none, 0},
        {"U+FFFFFFFFFFFFFFFFFFFF", K::none, 0},
        {"AB", K::none, 0},
        {"\xe2\x82\xac\xe2\x82\xac", K::none, 0}, /* two characters */
        {"\xe2\x82", K::none, 0},                 /* cut short */
        {"\xc0\x80", K::none, 0},                 /* overlong */
        {"\xed\xa0\x80", K::none, 0},             /* a surrogate */
        {"\xff", K::none, 0},
        {"\xf4\x90\x80\x80", K::none, 0}, /* past U+10FFFF */
        /* Names, case not counting, the extended ones too. */
        {"EURO SIGN", K::codePoint, 0x20ac},
        {"  grinning face ", K::codePoint, 0x1f600},
        {"Latin Small Letter E With Acute", K::codePoint, 0xe9},
        {"<control-001B>", K::codePoint, 0x1b},
        {"cjk unified ideograph-4e00", K::codePoint, 0x4e00},
        {"EURO  SIGN", K::codePoint, 0x20ac}, /* spaces between words count as one */
        {"GRINNING FACES", K::none, 0},
    };
    for (const auto &c : cases) {
        GotoTarget target = parseGoto(c.text);
        EXPECT_EQ(target.kind, c.kind) << '"' << c.text << '"';
        // For Kind::none the value means nothing and is not compared.
        if (c.kind != K::none) {
            EXPECT_EQ(target.value, c.value) << '"' << c.text << '"';
        }
    }
}

TEST(CodeOfTarget, CodesInTheRangeAndCharactersThroughTheMap)
{
    auto k14 = k14Font(false);
    auto row0 = memoryFont(0, 0, 0x20, 0xff, false); /* an iso10646-1 font of row 0 */
    auto symbol = memoryFont(0, 0, 0x20, 0xfe, false);
    GlyphGrid k14Grid(k14->font), row0Grid(row0->font), symbolGrid(symbol->font);
    CharsetMap jis("jisx0208.1983", "0"), unicode("iso10646", "1"), none("adobe", "fontspecific");
    // A number is taken as a code of the font and needs only the grid; a character must first have
    // a code in the charset and then lie in the grid. Failing either gives -1. In the symbol font
    // 0x41 is found while A is not, as its charset has no characters.
    struct Case {
        const GlyphGrid &grid;
        const CharsetMap &map;
        const char *text;
        long code;
    } cases[] = {
        {k14Grid, jis, "0x2422", 0x2422},
        {k14Grid, jis, "0x24 0x22", 0x2422},
        {k14Grid, jis, "9250", 0x2422},
        {k14Grid, jis, "0x2420", -1},
        {k14Grid, jis, "0x12422", -1},
        {k14Grid, jis, "U+3042", 0x2422},
        {k14Grid, jis, "\xe3\x81\x82", 0x2422},
        {k14Grid, jis, "U+20AC", -1},
        {k14Grid, jis, "A", -1}, /* JIS X 0208 has only the fullwidth A */
        {k14Grid, jis, "hello", -1},
        {row0Grid, unicode, "\xc3\xa9", 0xe9},
        {row0Grid, unicode, "U+20AC", -1}, /* past the font's range */
        {row0Grid, unicode, "0x24 0x22", -1},
        {row0Grid, unicode, "U+001F", -1},
        {symbolGrid, none, "0x41", 0x41},
        {symbolGrid, none, "A", -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(codeOfTarget(parseGoto(c.text), c.grid, c.map), c.code) << c.text;
}

/* ---------------------------------------------------------------------------
 * A code's line and Copy.
 */

TEST(GlyphInfo, Lines)
{
    // A 2-byte font whose codes end at 0x20ff. Code 0x2100 is asked below to show that the
    // character is still named when the font cannot have it.
    auto unicodeFont = memoryFont(0x00, 0x20, 0, 0xff);
    unicodeFont->hole(0x41);
    // Gives one code metrics of its own, so that its line proves that the entry of this code was
    // read and not a neighbour's.
    unicodeFont->entry(0x1b) = metrics(0, 6, 6, 10, 2);
    auto k14 = k14Font();
    k14->hole(0x2421);
    auto latin = memoryFont(0, 0, 0, 0xff, true, metrics(-1, 5, 6, 9, 3));
    auto unknown = memoryFont(0, 0, 0x20, 0x7e, false, metrics(0, 7, 8, 11, 2));
    // No table and this flag False is the one state in which a line ends in "glyph not known",
    // with the font's bounds in place of the metrics.
    unknown->font.all_chars_exist = False;
    auto otherTwoByte = memoryFont(0x21, 0x7e, 0x21, 0x7e);
    GlyphGrid unicodeGrid(unicodeFont->font), k14Grid(k14->font), latinGrid(latin->font),
        unknownGrid(unknown->font), otherGrid(otherTwoByte->font);
    CharsetMap unicode("iso10646", "1"), jis("jisx0208.1983", "0"), latin1("iso8859", "1"),
        symbol("adobe", "fontspecific");
    // The line begins with the character, if the code has one. The hex number has four digits in a
    // 2-byte font and two in a 1-byte one. byte1 and byte2 are added for 2-byte fonts, but not
    // where the code is itself the code point.
    struct Case {
        const MemoryFont &font;
        const GlyphGrid &grid;
        const CharsetMap &map;
        unsigned code;
        const char *line;
    } cases[] = {
        {*unicodeFont, unicodeGrid, unicode, 0x20ac,
         "U+20AC EURO SIGN  0x20AC (8364)  width 9  left 1  right 8  ascent 13  descent 0"},
        {*unicodeFont, unicodeGrid, unicode, 0x41, "U+0041 LATIN CAPITAL LETTER A  0x0041 (65)  no glyph"},
        {*unicodeFont, unicodeGrid, unicode, 0x1b,
         "U+001B <control-001B>  0x001B (27)  width 6  left 0  right 6  ascent 10  descent 2"},
        {*unicodeFont, unicodeGrid, unicode, 0x2100, "U+2100 ACCOUNT OF  0x2100 (8448)  no glyph"}, /* past the range */
        {*k14, k14Grid, jis, 0x2422,
         "U+3042 HIRAGANA LETTER A  0x2422 (9250)  byte1 0x24  byte2 0x22  width 14  left 1  right 13  ascent 12  descent 2"},
        {*k14, k14Grid, jis, 0x2421,
         "U+3041 HIRAGANA LETTER SMALL A  0x2421 (9249)  byte1 0x24  byte2 0x21  no glyph"},
        {*k14, k14Grid, jis, 0x2262,
         "U+2252 APPROXIMATELY EQUAL TO OR THE IMAGE OF  0x2262 (8802)  byte1 0x22  byte2 0x62  width 14  left 1  right 13  ascent 12  descent 2"},
        {*k14, k14Grid, jis, 0x2930, "0x2930 (10544)  byte1 0x29  byte2 0x30  width 14  left 1  right 13  ascent 12  descent 2"},
        {*latin, latinGrid, latin1, 0xe9,
         "U+00E9 LATIN SMALL LETTER E WITH ACUTE  0xE9 (233)  width 6  left -1  right 5  ascent 9  descent 3"},
        {*latin, latinGrid, latin1, 0x1b,
         "U+001B <control-001B>  0x1B (27)  width 6  left -1  right 5  ascent 9  descent 3"},
        {*latin, latinGrid, symbol, 0x41, "0x41 (65)  width 6  left -1  right 5  ascent 9  descent 3"},
        {*unknown, unknownGrid, latin1, 0x41,
         "U+0041 LATIN CAPITAL LETTER A  0x41 (65)  width 8  left 0  right 7  ascent 11  descent 2  glyph not known"},
        {*unknown, unknownGrid, latin1, 0x7f, "U+007F <control-007F>  0x7F (127)  no glyph"},
        {*otherTwoByte, otherGrid, symbol, 0x2422,
         "0x2422 (9250)  byte1 0x24  byte2 0x22  width 9  left 1  right 8  ascent 13  descent 0"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(glyphInfo(c.font.font, c.grid, c.map, c.code), c.line);
    EXPECT_STREQ(notInFontText, "not in this font");
    // Asks only that the message contains the example U+20AC, so the rest of its words can change
    // without breaking the test.
    EXPECT_NE(std::string(notACodeText).find("U+20AC"), std::string::npos);
}

TEST(CopyText, TheCharacterOrTheCode)
{
    auto unicodeFont = memoryFont(0, 0x20, 0, 0xff, false);
    auto k14 = k14Font(false);
    auto latin = memoryFont(0, 0, 0, 0xff, false);
    GlyphGrid unicodeGrid(unicodeFont->font), k14Grid(k14->font), latinGrid(latin->font);
    CharsetMap unicode("iso10646", "1"), jis("jisx0208.1983", "0"), latin1("iso8859", "1"),
        symbol("adobe", "fontspecific"), nothing("sunolcursor", "1");
    // The text is the character in UTF-8, or the code in hex when it has no character, with two or
    // four digits by the grid. Code 0 gives "0x00" although it has a character, since a NUL byte
    // ends a C string; another control such as 0x1b is given as it is.
    struct Case {
        const GlyphGrid &grid;
        const CharsetMap &map;
        unsigned code;
        const char *text;
    } cases[] = {
        {unicodeGrid, unicode, 0x20ac, "\xe2\x82\xac"},
        {unicodeGrid, unicode, 0x41, "A"},
        {unicodeGrid, unicode, 0xd800, "0xD800"},
        {k14Grid, jis, 0x2422, "\xe3\x81\x82"},
        {k14Grid, jis, 0x2930, "0x2930"},
        {k14Grid, nothing, 0x2422, "0x2422"},
        {latinGrid, latin1, 0xe9, "\xc3\xa9"},
        {latinGrid, latin1, 0x1b, "\x1b"},
        {latinGrid, latin1, 0x00, "0x00"},
        {latinGrid, symbol, 0x41, "0x41"},
        {latinGrid, symbol, 0x05, "0x05"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(copyText(c.grid, c.map, c.code), c.text) << std::hex << c.code;
}

/* ---------------------------------------------------------------------------
 * Coverage.
 */

/* The assigned code points of a block, through ICU's sets (not its block look-up). */
USet *assignedOfBlock(UBlockCode block)
{
    // ICU calls do nothing when the error they are passed already holds a failure, so one check
    // after the last call covers both sets. The first set becomes the caller's to close.
    UErrorCode error = U_ZERO_ERROR;
    USet *set = uset_openEmpty();
    uset_applyIntPropertyValue(set, UCHAR_BLOCK, block, &error);
    USet *unassigned = uset_openEmpty();
    // The category mask of Cn selects the unassigned code points of all Unicode; taking them out
    // of the block's set leaves the assigned ones.
    uset_applyIntPropertyValue(unassigned, UCHAR_GENERAL_CATEGORY_MASK, U_GC_CN_MASK, &error);
    uset_removeAll(set, unassigned);
    uset_close(unassigned);
    EXPECT_TRUE(U_SUCCESS(error));
    return set;
}

TEST(Coverage, BlocksOfAHandMadeFont)
{
    /* iso10646-1, byte1 0-4, with glyphs where the test puts them. */
    auto f = memoryFont(0, 4, 0, 0xff);
    // Empties the font first, so that only the ranges given below have glyphs.
    for (unsigned code = 0; code < 0x500; code++)
        f->hole(code);
    // Writes euroMetrics without a code in attributes; the other members are not all zero, so each
    // entry counts as a glyph.
    auto give = [&](unsigned first, unsigned last) {
        for (unsigned code = first; code <= last; code++)
            f->entry(code) = euroMetrics;
    };
    give(0x20, 0x7e);   /* Basic Latin: 95 of its 128 */
    give(0xa0, 0xff);   /* Latin-1 Supplement: 96 of 128 */
    give(0x391, 0x3a9); /* Greek capitals, 0x3A2 unassigned: 24 */
    give(0x3b1, 0x3c9); /* Greek small letters: 25 */
    give(0x378, 0x378); /* unassigned */
    give(0x401, 0x401); /* Cyrillic: 1 of 256 */
    GlyphGrid grid(f->font);
    CharsetMap map("iso10646", "1");
    Coverage coverage = coverageOf(f->font, grid, map);
    EXPECT_TRUE(coverage.known);
    EXPECT_EQ(coverage.codes, 0x500);
    // This counts codes with a glyph, whether or not they are characters: 25 Greek capitals with
    // the unassigned 0x3A2, and one for 0x378, make 243 in all. The Greek block below counts only
    // assigned ones, 24 + 25 = 49.
    EXPECT_EQ(coverage.glyphs, 95 + 96 + 25 + 25 + 1 + 1);
    // A block is listed only if the font has something in it. Latin Extended-A lies within the
    // range but has no glyph and must not appear.
    ASSERT_EQ(coverage.blocks.size(), 4u);
    struct Expected {
        const char *name;
        long have, assigned;
    } expected[] = {{"Basic Latin", 95, 128},
                    {"Latin 1 Supplement", 96, 128},
                    {"Greek And Coptic", 49, 135},
                    {"Cyrillic", 1, 256}};
    for (size_t i = 0; i < coverage.blocks.size(); i++) {
        EXPECT_EQ(coverage.blocks[i].name, expected[i].name);
        EXPECT_EQ(coverage.blocks[i].have, expected[i].have) << expected[i].name;
        EXPECT_EQ(coverage.blocks[i].assigned, expected[i].assigned) << expected[i].name;
    }
    // A whole entry moves to the next line when it does not fit, so the comma stays at the end of
    // the line before it.
    EXPECT_EQ(coverageText(coverage),
              "243 of 1,280 codes have a glyph\n"
              "Basic Latin 95 of 128, Latin 1 Supplement 96 of 128,\n"
              "Greek And Coptic 49 of 135, Cyrillic 1 of 256");
}

TEST(Coverage, CountsAgreeWithTheMetricsOfA65536CodeFont)
{
    auto f = memoryFont(0, 0xff, 0, 0xff);
    uint32_t seed = 12345;
    long present = 0;
    for (unsigned code = 0; code < 0x10000; code++) {
        // A fixed seed gives the same holes in each run, and unsigned arithmetic wraps without
        // being undefined. The next line uses the upper bits because the low bits of such a
        // generator repeat after a short cycle.
        seed = seed * 1103515245 + 12345;
        if ((seed >> 16) % 3 == 0)
            f->hole(code);
    }
    // Counts the glyphs straight from the table, with no call into the code under test, so
    // coverageOf and glyphState are held against something independent.
    for (const XCharStruct &c : f->perChar)
        present += c.width || c.lbearing || c.rbearing || c.ascent || c.descent || c.attributes;
    GlyphGrid grid(f->font);
    CharsetMap map("iso10646", "1");
    Coverage coverage = coverageOf(f->font, grid, map);
    EXPECT_EQ(coverage.codes, 65536);
    EXPECT_EQ(coverage.glyphs, present);
    EXPECT_GT(coverage.blocks.size(), 150u);
    std::string previous;
    UChar32 previousStart = -1;
    for (const BlockCoverage &block : coverage.blocks) {
        SCOPED_TRACE(block.name);
        // The names in the report have spaces where ICU's have underscores. Putting these back
        // lets ICU find the block by name: "Basic Latin" is looked up as "Basic_Latin".
        std::string icuName = block.name;
        for (char &c : icuName)
            c = c == ' ' ? '_' : c;
        int32_t value = u_getPropertyValueEnum(UCHAR_BLOCK, icuName.c_str());
        ASSERT_NE(value, UCHAR_INVALID_CODE);
        USet *assigned = assignedOfBlock(UBlockCode(value));
        EXPECT_EQ(block.assigned, uset_size(assigned));
        long have = 0;
        // Begins at the highest code point, so that the first range found always lowers it or
        // leaves it equal.
        UChar32 start = 0x10ffff;
        for (int32_t i = 0; i < uset_getItemCount(assigned); i++) {
            UChar32 first, last;
            UErrorCode error = U_ZERO_ERROR;
            // uset_getItem returns 0 for a range of code points and the length for a string; block
            // sets contain no strings.
            ASSERT_EQ(uset_getItem(assigned, i, &first, &last, nullptr, 0, &error), 0);
            start = std::min(start, first);
            // The font's codes end at 0xffff, so a range is cut there. The code point serves as
            // the code because the font is an iso10646-1 one.
            for (UChar32 c = first; c <= std::min(last, 0xffff); c++)
                have += glyphState(f->font, unsigned(c)) == GlyphState::present;
        }
        EXPECT_EQ(block.have, have);
        EXPECT_GT(start, previousStart) << "after " << previous; /* code point order */
        previous = block.name;
        previousStart = start;
        uset_close(assigned);
    }
}

TEST(Coverage, K14CountsACharacterOfTwoCodesOnce)
{
    auto f = k14Font();
    GlyphGrid grid(f->font);
    CharsetMap map("jisx0208.1983", "0");
    Coverage coverage = coverageOf(f->font, grid, map);
    // Each code of the range has a glyph, those without a character too, such as 0x2930, so this
    // number is larger than the sum over the blocks.
    EXPECT_EQ(coverage.glyphs, 84 * 94);
    long have = 0;
    for (const BlockCoverage &block : coverage.blocks)
        have += block.have;
    /* The distinct characters of the codes converted. */
    std::set<int32_t> characters;
    for (unsigned code : cellsOf(grid))
        if (map.toUnicode(code) >= 0)
            characters.insert(map.toUnicode(code));
    EXPECT_EQ(have, long(characters.size()));
    ASSERT_FALSE(coverage.blocks.empty());
    // Blocks come in code point order, and the lowest characters of JIS X 0208 are signs such as
    // U+00A2 at 0x2171; it has none of ASCII.
    EXPECT_EQ(coverage.blocks.front().name, "Latin 1 Supplement");
    bool hiragana = false;
    for (const BlockCoverage &block : coverage.blocks)
        hiragana |= block.name == "Hiragana";
    EXPECT_TRUE(hiragana);
}

TEST(Coverage, ACharacterOfTwoCodesCountsOnce)
{
    /* Big5's 0xA2A4 and 0xF9F9 are both U+2550, 0xA2A5 U+255E: three glyphs, two characters. */
    auto f = memoryFont(0xa1, 0xf9, 0x40, 0xfe);
    for (unsigned byte1 = 0xa1; byte1 <= 0xf9; byte1++)
        for (unsigned byte2 = 0x40; byte2 <= 0xfe; byte2++)
            f->hole(byte1 << 8 | byte2);
    // Three entries get a glyph back, which gives three in glyphs but only two characters in the
    // block. The two codes of U+2550 are far apart, so comparing neighbours would not find the
    // repeat.
    for (unsigned code : {0xa2a4u, 0xf9f9u, 0xa2a5u})
        f->entry(code) = euroMetrics;
    GlyphGrid grid(f->font);
    CharsetMap map("big5", "0");
    Coverage coverage = coverageOf(f->font, grid, map);
    EXPECT_EQ(coverage.glyphs, 3);
    ASSERT_EQ(coverage.blocks.size(), 1u);
    EXPECT_EQ(coverage.blocks[0].name, "Box Drawing");
    EXPECT_EQ(coverage.blocks[0].have, 2);
    EXPECT_EQ(coverage.blocks[0].assigned, 128);
}

TEST(Coverage, UnknownHolesAndNoCodePoints)
{
    auto noTable = k14Font(false);
    // Set after the font is made, as memoryFont always makes it True.
    noTable->font.all_chars_exist = False;
    GlyphGrid grid(noTable->font);
    CharsetMap map("jisx0208.1983", "0");
    Coverage unknown = coverageOf(noTable->font, grid, map);
    EXPECT_FALSE(unknown.known);
    EXPECT_EQ(unknown.codes, 7896);
    // When holes are unknown no block is listed, since any number given for it would be a guess;
    // the text tells only how many codes there are.
    EXPECT_TRUE(unknown.blocks.empty());
    EXPECT_EQ(coverageText(unknown), "7,896 codes; the font does not tell which have a glyph");

    // The same grid and map serve again, as the flag does not change the range. With True each of
    // the 7,896 codes counts as a glyph.
    noTable->font.all_chars_exist = True;
    Coverage all = coverageOf(noTable->font, grid, map);
    EXPECT_TRUE(all.known);
    EXPECT_EQ(all.glyphs, 7896);

    auto symbol = memoryFont(0, 0, 0x20, 0xfe);
    symbol->hole(0x7f);
    GlyphGrid symbolGrid(symbol->font);
    Coverage none = coverageOf(symbol->font, symbolGrid, CharsetMap("adobe", "fontspecific"));
    EXPECT_TRUE(none.blocks.empty());
    // Codes 0x20 to 0xfe are 223, less the one hole. Without code points there are no blocks, and
    // the text ends after its first line with no newline.
    EXPECT_EQ(coverageText(none), "222 of 223 codes have a glyph");
}

TEST(Coverage, TextKeepsEachBlockWholeOnLinesOfAtMost76)
{
    // Filled by hand, with no font behind it, since only the layout of the text is tested. Forty
    // entries are enough to need many lines.
    Coverage coverage;
    coverage.glyphs = 5205;
    coverage.codes = 65536;
    for (int i = 0; i < 40; i++)
        coverage.blocks.push_back({"Block Name " + std::to_string(i), i * 100, 1000 + i});
    std::string text = coverageText(coverage);
    EXPECT_EQ(text.substr(0, text.find('\n')), "5,205 of 65,536 codes have a glyph");
    std::string rest = text.substr(text.find('\n') + 1), joined;
    // The condition allows start to equal the size, so an empty last line would be seen too.
    // Without another newline find gives npos, which min turns into the end of the text, and the
    // next start ends the loop.
    for (size_t start = 0; start <= rest.size();) {
        size_t end = std::min(rest.find('\n', start), rest.size());
        std::string line = rest.substr(start, end - start);
        EXPECT_LE(line.size(), 76u) << line;
        // A line break stands where a space would be, so joining the lines with spaces must give
        // back the one long list.
        joined += (joined.empty() ? "" : " ") + line;
        start = end + 1;
    }
    std::string expected;
    for (const BlockCoverage &block : coverage.blocks)
        expected += (expected.empty() ? "" : ", ") + block.name + " " +
                    countText(block.have, block.assigned);
    // Equality here shows that no block was lost, repeated or reordered, and that no break fell
    // anywhere but at a space.
    EXPECT_EQ(joined, expected);
}

} // namespace

/* ---------------------------------------------------------------------------
 * The grid of code points.
 */

/* Pages 0, 3 and 0x1F6: a line before page 3 (two skipped) and before 0x1F6 (0x1F2 skipped). */
TEST(CodePointGrid, PagesOfSixteenRowsWithALineForThePagesLeftOut)
{
    // A page is 256 code points. The list is unsorted, has 3 twice, and has 0x2000, which lies
    // past the last page of Unicode, 0x10FF.
    CodePointGrid grid({0x1F6, 0, 3, 3, 0x2000});
    EXPECT_TRUE(grid.codePoints());
    EXPECT_EQ(grid.pages(), (std::vector<unsigned>{0, 3, 0x1F6})) << "sorted, once each, below 0x1100";
    // Pages take sixteen rows each and every gap one more: rows 0 to 15, a line at 16, 17 to 32, a
    // line at 33, 34 to 49.
    EXPECT_EQ(grid.rows(), 16 + 1 + 16 + 1 + 16);
    EXPECT_EQ(grid.codeCount(), 3 * 256);
    EXPECT_EQ(grid.firstCode(), 0u);
    EXPECT_EQ(grid.lastCode(), 0x1F6FFu);
    // The second line stands for pages 4 to 0x1F5, which is 0x1F6 - 4 = 498 of them.
    struct Row {
        int row;
        unsigned start; /* noCode: a line */
        long skipped;
    } rows[] = {
        {0, 0x0, 0},          {15, 0xF0, 0},  {16, CodePointGrid::noCode, 2}, {17, 0x300, 0},
        {32, 0x3F0, 0},       {33, CodePointGrid::noCode, 0x1F6 - 4},         {34, 0x1F600, 0},
        {49, 0x1F6F0, 0},
    };
    for (const Row &r : rows) {
        EXPECT_EQ(grid.rowStart(r.row), r.start) << r.row;
        EXPECT_EQ(grid.skippedPages(r.row), r.skipped) << r.row;
        // A line has no cells at all, and the code that codeAt gives for it must not be one of the
        // grid, as the next check asks. Code that walks the rows can thus treat a line as an empty
        // row.
        EXPECT_EQ(grid.cellsInRow(r.row), r.skipped ? 0 : 16) << r.row;
        EXPECT_FALSE(grid.contains(grid.codeAt(r.row, 0)) && r.skipped) << r.row;
    }
    // Goes well past the last page, so that pages left out between and after the kept ones are
    // refused too.
    for (unsigned code = 0; code < 0x20000; code++) {
        int row = -1, column = -1;
        bool in = (code >> 8) == 0 || (code >> 8) == 3 || (code >> 8) == 0x1F6;
        ASSERT_EQ(grid.find(code, &row, &column), in) << std::hex << code;
        ASSERT_EQ(grid.contains(code), in) << std::hex << code;
        if (in) {
            ASSERT_EQ(grid.codeAt(row, column), code) << std::hex << code;
        }
    }
    /* A grid that starts past page 0 has a line first. */
    CodePointGrid late({0x4E});
    // One line and sixteen rows. The line stands for pages 0 to 0x4D, 78 of them, and the first
    // code is therefore in row 1.
    EXPECT_EQ(late.rows(), 17);
    EXPECT_EQ(late.skippedPages(0), 0x4E);
    EXPECT_EQ(late.rowStart(1), 0x4E00u);
    CodePointGrid none({});
    EXPECT_EQ(none.rows(), 0);
    // As with an empty GlyphGrid, a step with nowhere to go returns the code unchanged.
    EXPECT_EQ(none.step(0x41, 5), 0x41u);
    EXPECT_EQ(none.stepRows(0x41, 5), 0x41u);
}

TEST(CodePointGrid, StepsPassOverTheLinesAndStopAtTheEnds)
{
    CodePointGrid grid({0, 3, 0x1F6});
    // Lines count neither as codes nor as rows. From 0x3F5, ten steps reach 0x3FF and two more
    // 0x1F601; two rows down pass 0x1F605 and reach 0x1F615, though the line is between them on
    // the screen.
    struct Case {
        unsigned code;
        long codes, rows;
        unsigned byCodes, byRows;
    } cases[] = {
        {0xFF, 1, 1, 0x300, 0x30F},       /* into the next page, past the line */
        {0x300, -1, -1, 0xFF, 0xF0},      /* back over it */
        {0x3F5, 12, 2, 0x1F601, 0x1F615},
        {0x41, -1000, -1000, 0, 0x1},     /* stops at the first code, in its column */
        {0x1F6FE, 1000, 1000, 0x1F6FF, 0x1F6FE},
        {0x100, 1, 1, 0x1, 0x10},         /* outside: from the first code */
    };
    for (const Case &c : cases) {
        EXPECT_EQ(grid.step(c.code, c.codes), c.byCodes) << std::hex << c.code;
        EXPECT_EQ(grid.stepRows(c.code, c.rows), c.byRows) << std::hex << c.code;
    }
}

TEST(CodePointInfo, LinesCopyAndSkippedPages)
{
    GlyphExtents e;
    // The left bearing is negative, so that a sign lost on the way to the text would show.
    e.width = 16, e.left = -1, e.right = 15, e.ascent = 14, e.descent = 2;
    EXPECT_EQ(codePointInfo(0x1F600, &e),
              "U+1F600 GRINNING FACE (128512)  width 16  left -1  right 15  ascent 14  descent 2");
    // Null metrics mean that there is no glyph; the character is still named.
    EXPECT_EQ(codePointInfo(0x43, nullptr), "U+0043 LATIN CAPITAL LETTER C (67)  no glyph");
    EXPECT_EQ(codePointCopyText(0x1F600), "\xf0\x9f\x98\x80");
    EXPECT_EQ(codePointCopyText(0xE9), "\xc3\xa9");
    // What cannot be copied as a character is written as U+ and its number, not in the 0x form
    // that copyText uses for a font's code. That holds for surrogates and for U+0000.
    EXPECT_EQ(codePointCopyText(0xD800), "U+D800");
    EXPECT_EQ(codePointCopyText(0), "U+0000");
    EXPECT_EQ(skippedPagesText(12), "\xe2\x80\xa6 12 pages without a glyph \xe2\x80\xa6");
    // One page takes the singular, and large numbers are grouped in thousands as in the coverage
    // text. The bytes at both ends are the UTF-8 of an ellipsis.
    EXPECT_EQ(skippedPagesText(1), "\xe2\x80\xa6 1 page without a glyph \xe2\x80\xa6");
    EXPECT_EQ(skippedPagesText(4094), "\xe2\x80\xa6 4,094 pages without a glyph \xe2\x80\xa6");
}

/* The coverage of code points: the count, the blocks against ICU's own count, the languages, the unreached. */
TEST(Coverage, OfCodePoints)
{
    std::vector<uint32_t> codePoints;
    for (uint32_t c = 0x391; c <= 0x3A9; c++)
        codePoints.push_back(c); /* 0x3A2 is unassigned */
    codePoints.push_back(0x1F600);
    codePoints.push_back(0x10FFFF); /* unassigned, private use plane */
    Coverage coverage = codeCoverage(codePoints);
    // 25 Greek numbers and two more make 27. Unassigned ones count here too, as each was given as
    // having a glyph.
    EXPECT_EQ(coverage.glyphs, long(codePoints.size()));
    ASSERT_EQ(coverage.blocks.size(), 3u);
    EXPECT_EQ(coverage.blocks[0].name, "Greek And Coptic");
    // The difference is 24, which is the 25 numbers of the range less the unassigned 0x3A2.
    EXPECT_EQ(coverage.blocks[0].have, 0x3A9 - 0x391);
    EXPECT_EQ(coverage.blocks[1].name, "Emoticons");
    EXPECT_EQ(coverage.blocks[1].have, 1);
    EXPECT_EQ(coverage.blocks[1].assigned, 80);
    // U+10FFFF is a noncharacter and so adds nothing to have, yet its block is listed: a block
    // appears as soon as a given code point lies in it.
    EXPECT_EQ(coverage.blocks[2].have, 0);
    // Languages and glyph counts cannot be told from the code points, so whoever calls
    // codeCoverage fills them in before asking for the text.
    coverage.languages = {"el", "ja"};
    coverage.faceGlyphs = 30;
    coverage.unreached = 3;
    std::string text = coverageText(coverage);
    EXPECT_EQ(text.substr(0, text.find('\n')), "27 code points have a glyph");
    // The search includes the newlines on both sides, so the languages must stand on a line of
    // their own, named as the language box names them.
    EXPECT_NE(text.find("\nLanguages: Greek (el), Japanese (ja)\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\n3 of its 30 glyphs are reached by no code point"), std::string::npos) << text;
    coverage.languages.clear();
    // An empty list still gets its line, "no languages", and is not left out in silence.
    EXPECT_NE(coverageText(coverage).find("\nno languages\n"), std::string::npos);
}
