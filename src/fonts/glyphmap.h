/*
 * glyphmap.h - a font's codes as the glyph window (glyphwindow.cpp) shows
 * them, in plain code without a display: the code range in rows of 16,
 * which codes have a glyph (from the metrics the font load returned, per
 * Xlib's rules), the codes' Unicode characters (ICU, and the X server's
 * tables through libfontenc) and their names (ICU), what the "goto" field
 * asks for, the one-line description of a code, the text Copy takes, and
 * the font's coverage by Unicode block; and for a font addressed by
 * Unicode code points (a client-side face) its grid by pages of 256, its
 * line, Copy's text and coverage.  glyphmap.cpp.
 */
#ifndef KESTRIN_GLYPHMAP_H
#define KESTRIN_GLYPHMAP_H

#include <X11/Xlib.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

/*
 * A code is byte1 << 8 | byte2; a 1-byte font's codes are its byte2 alone
 * (byte1 0).  The grid holds every code of the font's range in code order,
 * in rows of 16 that start at a multiple of 16: a row is 16 columns, 0 to
 * F, the column of a code its low four bits.  A 2-byte font starts a new
 * row at each byte1, its first at byte2 & ~15, so that the row of a code is
 * plain arithmetic.  The first and last row of a byte1 may hold codes
 * outside the font's range (k14's byte2 runs 0x21-0x7e: its rows are
 * 0x2120-0x212f, ..., 0x2170-0x217f, 0x2120 and 0x217f outside); those
 * cells are not the font's.  Nothing is kept per code.
 *
 * A 1-byte font (min_byte1 == max_byte1 == 0) has the codes
 * min_char_or_byte2..max_char_or_byte2, its linear index, which the
 * protocol lets pass 255 (up to 65,535; such codes need 16-bit text); a
 * 2-byte font (max_byte1 > 0) the bytes of min_byte1..max_byte1 and
 * min_char_or_byte2..max_char_or_byte2, each cut at 255.  A font whose
 * min is above its max (in either byte) has an empty grid: no rows,
 * codeCount() 0, find() and contains() false for every code, firstCode()
 * and lastCode() 0, and step() and stepRows() give back the code they are
 * given.  cellsInRow() is 0 for a row outside the grid; codeAt() takes a
 * row outside it as the nearest one, a column outside 0-15 as the nearest
 * of those.  step() and stepRows() take a code outside the range as the
 * first code, and give codes of the range only.
 */
class CodeGrid {
public:
    virtual ~CodeGrid() = default;
    /* Codes of two bytes (a 2-byte server font). */
    virtual bool twoByte() const { return false; }
    /* Codes that are Unicode code points (a client-side face's grid). */
    virtual bool codePoints() const { return false; }
    virtual int rows() const = 0;
    /* The codes of the font's range in the row: 1 to 16; 0 outside the grid or for a line between pages. */
    virtual int cellsInRow(int row) const = 0;
    /* The column of the row's first code of the range, 0 to 15. */
    virtual int firstColumn(int row) const = 0;
    /* The code of a cell, column 0 to 15: in the range or not (contains()). */
    virtual unsigned codeAt(int row, int column) const = 0;
    /* The code of the row's column 0, a multiple of 16: its label. */
    unsigned rowStart(int row) const { return codeAt(row, 0); }
    /* The row's first code of the range. */
    unsigned rowFirstCode(int row) const { return codeAt(row, firstColumn(row)); }
    virtual bool contains(unsigned code) const = 0;
    virtual bool find(unsigned code, int *row, int *column) const = 0; /* false: not in the range */
    virtual unsigned firstCode() const = 0;
    virtual unsigned lastCode() const = 0;
    virtual long codeCount() const = 0;
    /* The code `codes` codes after (before, when negative) `code` in order, stopping at the ends. */
    virtual unsigned step(unsigned code, long codes) const = 0;
    /*
     * The code `rows` rows below (above) `code` in its column, or the
     * nearest code of the range in that row where the column is outside it.
     */
    virtual unsigned stepRows(unsigned code, long rows) const = 0;
    /* For a row that is a line between groups of rows, how many pages of 256 it stands for; else 0. */
    virtual long skippedPages(int) const { return 0; }
};

class GlyphGrid : public CodeGrid {
public:
    explicit GlyphGrid(const XFontStruct &font);
    bool twoByte() const override { return twoByte_; }
    int rows() const override { return rows_; }
    int cellsInRow(int row) const override;
    int firstColumn(int row) const override;
    unsigned codeAt(int row, int column) const override;
    bool contains(unsigned code) const override { return ordinalOf(code) >= 0; }
    bool find(unsigned code, int *row, int *column) const override;
    unsigned firstCode() const override;
    unsigned lastCode() const override;
    long codeCount() const override;
    unsigned step(unsigned code, long codes) const override;
    unsigned stepRows(unsigned code, long rows) const override;

private:
    long ordinalOf(unsigned code) const;   /* its place in code order, -1: not in the range */
    unsigned codeOfOrdinal(long ordinal) const;
    long codesPerByte1() const { return long(maxByte2_) - minByte2_ + 1; }
    unsigned rowStartByte2(int row) const; /* a row in the grid */

    bool twoByte_;
    unsigned minByte1_, maxByte1_, minByte2_, maxByte2_; /* a 1-byte font's range in byte2 */
    int rowsPerByte1_, rows_;
};

/*
 * The grid of a font addressed by Unicode code points (a client-side
 * face), over the pages of 256 code points that hold a character of it,
 * given as their numbers (code point >> 8, below 0x1100) in any order.
 * Each such page is 16 rows of 16; pages without one are left out, and a
 * row that is a line stands before each page that does not follow the one
 * before it (or, for the first, page 0), telling how many were skipped
 * (skippedPages).  Such a line has no cells: codeAt gives a code outside
 * the grid for it (contains() false), and step() and stepRows() pass over
 * it.  Code order is code point order; without a page the grid is empty,
 * as GlyphGrid's is.
 */
class CodePointGrid : public CodeGrid {
public:
    explicit CodePointGrid(std::vector<unsigned> pages);
    bool codePoints() const override { return true; }
    int rows() const override { return rows_; }
    int cellsInRow(int row) const override;
    int firstColumn(int) const override { return 0; }
    unsigned codeAt(int row, int column) const override;
    bool contains(unsigned code) const override { return pageIndex(code) >= 0; }
    bool find(unsigned code, int *row, int *column) const override;
    unsigned firstCode() const override;
    unsigned lastCode() const override;
    long codeCount() const override { return long(pages_.size()) * 256; }
    unsigned step(unsigned code, long codes) const override;
    unsigned stepRows(unsigned code, long rows) const override;
    long skippedPages(int row) const override;
    const std::vector<unsigned> &pages() const { return pages_; }

    /* A code no grid holds: what codeAt gives for a line. */
    static const unsigned noCode = 0xffffffffu;

private:
    long pageIndex(unsigned code) const; /* of the code's page, -1: not in the grid */
    /* The page and row in it (0-15) of a row; false for a line or a row outside. */
    bool pageOfRow(int row, long *page, int *inPage) const;

    std::vector<unsigned> pages_;
    std::vector<int> firstRows_; /* each page's first row */
    int rows_ = 0;
};

/* The text of a line between pages: "… 12 pages without a glyph …" (UTF-8), "… 1 page …". */
std::string skippedPagesText(long pages);

/*
 * Whether a code has a glyph, as Xlib's XFontStruct tells it: a code outside
 * the font's range has none; with per_char, one whose entry is all zero
 * (width, lbearing, rbearing, ascent, descent and attributes) has none;
 * without it every code of the range has one when all_chars_exist is True,
 * and which do is unknown when it is False.  per_char is indexed as Xlib
 * does: (byte1 - min_byte1) * (max_char_or_byte2 - min_char_or_byte2 + 1)
 * + (byte2 - min_char_or_byte2), the linear code less min_char_or_byte2
 * for a 1-byte font.
 */
enum class GlyphState { present, missing, unknown };
GlyphState glyphState(const XFontStruct &font, unsigned code);

/* The metrics of `code`: its per-character entry, or the font's max_bounds without a table; null when missing. */
const XCharStruct *glyphMetrics(const XFontStruct &font, unsigned code);

/*
 * The font's codes to Unicode and back, for its CHARSET_REGISTRY and
 * CHARSET_ENCODING (compared without case): iso10646-1 as it is (a
 * surrogate code has no code point); the 8-bit charsets that ICU knows
 * through ICU: iso8859-1 to -15 (ISO-8859-N), koi8-r, koi8-u,
 * microsoft-cp1250..cp1258 (windows-125x), ibm-cpNNN (ibm-NNN: the DOS code
 * pages); every other through the "unicode" mapping of the X server's
 * encoding files, read by libfontenc (FontEncMapFind, FontEncRecode): the
 * 2-byte sets (jisx0208.1983-0 and .1990-0, jisx0212.1990-0,
 * ksc5601.1987-0, gb2312.1980-0, big5-0, ...) with a code byte1 << 8 |
 * byte2, and the 8-bit ones ICU lacks (iso8859-16, koi8-ru, koi8-e,
 * tis620-0, ...).  One that ICU cannot open goes to libfontenc too; a name
 * that neither knows has no code points, nor has a table without a
 * character.  glyphmap.cpp's table lists the sources.
 *
 * A code that does not convert is -1: the substitution characters (U+FFFD,
 * ICU's U+001A) never stand for a code, nor does the Private Use Area,
 * where the tables put the user-defined rows of the Asian sets; a control
 * code of a 1-byte charset is that control (ICU's IBM tables swap 0x1A,
 * 0x1C and 0x7F); libfontenc's 0 is no character but at code 0.  Every code
 * is converted once, when the map is made (libfontenc reads an encoding's
 * file once per process); fromUnicode gives the first code of a character
 * that several codes stand for.
 */
class CharsetMap {
public:
    CharsetMap(const std::string &registry, const std::string &encoding);
    ~CharsetMap();
    CharsetMap(const CharsetMap &) = delete;
    CharsetMap &operator=(const CharsetMap &) = delete;
    bool unicode() const;                      /* its codes have code points */
    bool identity() const { return identity_; } /* iso10646-1: a code is its code point */
    int32_t toUnicode(unsigned code) const;    /* -1: none */
    long fromUnicode(int32_t codePoint) const; /* the font's code, -1: none */

private:
    struct Converter;
    std::unique_ptr<Converter> converter_;
    bool identity_ = false;
};

/* ICU's name of a code point, its extended one for the nameless: "EURO SIGN", "<control-001B>". */
std::string characterName(int32_t codePoint);

/* What the goto field's text (UTF-8) asks for. */
struct GotoTarget {
    enum Kind { none, code, codePoint } kind = none;
    unsigned long value = 0;
};
/*
 * Read as charinput.h reads a text whose bare numbers are the font's codes:
 * "0x20AC" and "8364" are codes, "0x24 0x22" (two numbers: byte1, byte2) a
 * code, "U+20AC" (up to U+10FFFF), one character (not a digit; four bytes
 * of UTF-8 too) and a character's name as ICU knows it, case not counting
 * ("euro sign", "GRINNING FACE", "<control-001B>"), code points; spaces
 * around are ignored; anything else is none.
 */
GotoTarget parseGoto(const std::string &text);

/* The code a target stands for in this font, or -1 when it has none. */
long codeOfTarget(const GotoTarget &target, const CodeGrid &grid, const CharsetMap &map);

/* glyph_info's texts. */
extern const char notInFontText[];  /* "not in this font" */
extern const char notACodeText[];   /* what a goto text that is none gets */

/*
 * The one line that tells about `code`: its code point and name where the
 * font has them, its code in hex and decimal (and its bytes for a 2-byte
 * font not of iso10646-1), and its metrics or "no glyph":
 * "U+20AC EURO SIGN  0x20AC (8364)  width 9  left 1  right 8  ascent 13  descent 0".
 */
std::string glyphInfo(const XFontStruct &font, const GlyphGrid &grid, const CharsetMap &map,
                      unsigned code);

/*
 * What Copy takes for `code`: the character in UTF-8 where it has a code
 * point (but U+0000), else the code as glyphInfo writes it ("0x2422").
 */
std::string copyText(const GlyphGrid &grid, const CharsetMap &map, unsigned code);

/*
 * A glyph's metrics, for a font whose metrics are not an XCharStruct (a
 * client-side face): its advance, its ink's left and right edges from the
 * origin, and its ink above and below the baseline.
 */
struct GlyphExtents {
    int width = 0, left = 0, right = 0, ascent = 0, descent = 0;
};

/*
 * The one line that tells about a code point of a font addressed by code
 * points: the code point, its name, its decimal, and the glyph's metrics
 * (null: "no glyph"): "U+1F600 GRINNING FACE (128512)  width 9  left 1
 * right 8  ascent 13  descent 0".
 */
std::string codePointInfo(unsigned codePoint, const GlyphExtents *extents);

/* What Copy takes for a code point: the character in UTF-8 (four bytes beyond U+FFFF), else "U+D800". */
std::string codePointCopyText(unsigned codePoint);

/* How much of a Unicode block the font has: of its assigned characters, those with a glyph. */
struct BlockCoverage {
    std::string name; /* ICU's block name with spaces for underscores: "Greek And Coptic" */
    long have = 0, assigned = 0;
};

struct Coverage {
    bool known = true; /* false: the font cannot tell its holes */
    long glyphs = 0, codes = 0;
    std::vector<BlockCoverage> blocks; /* the blocks the font touches, in code point order */
    /* A font addressed by code points (codeCoverage): */
    bool codePoints = false;
    std::vector<std::string> languages; /* fontconfig's codes of the languages it covers */
    long faceGlyphs = -1, unreached = -1; /* its glyphs, and those no code point reaches; -1: not known */
};

/*
 * The coverage of a font addressed by code points, from its code points
 * (in order): glyphs counts them, codes too, and the blocks as coverageOf
 * reckons them; the languages and the glyphs no code point reaches are
 * the caller's to fill in.
 */
Coverage codeCoverage(const std::vector<uint32_t> &codePoints);

/*
 * Reckoned from the metrics alone: no request per code.  glyphs counts the
 * codes with a glyph, codes the grid's; a font that cannot tell its holes
 * has no glyphs counted and no blocks.  A block is touched by a code with a
 * glyph whose code point lies in it; `have` counts the distinct assigned
 * code points with a glyph, `assigned` the block's assigned code points (ICU's
 * general category not Cn).  Code points outside every block (No_Block) are
 * counted in glyphs only.  About 1 ms for 65,536 codes, 2 ms for the
 * first of a process, which reckons the blocks (bench/glyphmap).
 */
Coverage coverageOf(const XFontStruct &font, const GlyphGrid &grid, const CharsetMap &map);

/*
 * The coverage label's text, its lines separated by '\n': first "5,205 of
 * 65,536 codes have a glyph" (or, not known, "7,896 codes; the font does
 * not tell which have a glyph"), then the blocks in code point order,
 * "Greek And Coptic 74 of 135", separated by ", " and wrapped to lines of
 * at most 76 characters (a block is never cut; a name longer than that
 * gets a line of its own).  For a font addressed by code points the first
 * line is "44,810 code points have a glyph", and after the blocks come
 * "Languages: Japanese (ja), Korean (ko)" (wrapped as the blocks are; "no
 * languages" where it covers none) and "21,378 of its 65,535 glyphs are
 * reached by no code point" where that is known.
 */
std::string coverageText(const Coverage &coverage);

#endif
