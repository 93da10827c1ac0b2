/*
 * glyphmap.cpp - a font's codes for the glyph window (glyphmap.h): the grid
 * arithmetic, the glyph rules of Xlib's XFontStruct, the charsets through
 * ICU's converters and the X server's encoding tables (libfontenc), the goto
 * field's forms, the one-line description of a code, Copy's text and the
 * coverage by Unicode block.
 *
 * A charset is converted once per CharsetMap: every code that can stand for
 * a character in it (at most 65,536 for a 2-byte charset, 256 for a 1-byte
 * one) goes through its source when the map is made, into a table, and
 * the reverse direction is that table sorted by code point.  The coverage
 * then takes a table look-up and two of ICU's property look-ups per code;
 * the blocks' ranges and assigned counts are reckoned once per process.
 */
#include "fonts/glyphmap.h"

#include "fonts/charinput.h"
#include "fonts/counts.h"
#include "fonts/fontfields.h"

/* libfontenc's header declares its functions without C++ linkage. */
extern "C" {
#include <X11/fonts/fontenc.h>
}
#include <unicode/ucnv.h>
#include <unicode/uchar.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <utility>

/* ---------------------------------------------------------------------------
 * The grid.
 */

static const unsigned cellsPerRow = 16;

GlyphGrid::GlyphGrid(const XFontStruct &font)
    : twoByte_(font.max_byte1 > 0), minByte1_(0), maxByte1_(0), minByte2_(0), maxByte2_(0),
      rowsPerByte1_(0), rows_(0)
{
    unsigned byteLimit = twoByte_ ? 0xff : 0xffff;
    if (font.min_byte1 > font.max_byte1 || font.min_char_or_byte2 > font.max_char_or_byte2 ||
        font.min_byte1 > 0xff || font.min_char_or_byte2 > byteLimit)
        return;
    if (twoByte_) {
        minByte1_ = font.min_byte1;
        maxByte1_ = std::min(font.max_byte1, 0xffu);
    }
    minByte2_ = font.min_char_or_byte2;
    maxByte2_ = std::min(font.max_char_or_byte2, byteLimit);
    rowsPerByte1_ = int(maxByte2_ / cellsPerRow - minByte2_ / cellsPerRow + 1);
    rows_ = rowsPerByte1_ * int(maxByte1_ - minByte1_ + 1);
}

unsigned GlyphGrid::rowStartByte2(int row) const
{
    return minByte2_ / cellsPerRow * cellsPerRow + unsigned(row % rowsPerByte1_) * cellsPerRow;
}

int GlyphGrid::cellsInRow(int row) const
{
    if (row < 0 || row >= rows_)
        return 0;
    unsigned start = rowStartByte2(row);
    unsigned first = std::max(start, minByte2_), last = std::min(start + cellsPerRow - 1, maxByte2_);
    return int(last - first + 1);
}

int GlyphGrid::firstColumn(int row) const
{
    if (rows_ == 0)
        return 0;
    row = std::clamp(row, 0, rows_ - 1);
    unsigned start = rowStartByte2(row);
    return int(std::max(start, minByte2_) - start);
}

unsigned GlyphGrid::codeAt(int row, int column) const
{
    if (rows_ == 0)
        return 0;
    row = std::clamp(row, 0, rows_ - 1);
    column = std::clamp(column, 0, int(cellsPerRow) - 1);
    unsigned byte1 = minByte1_ + unsigned(row / rowsPerByte1_);
    return byte1 << 8 | (rowStartByte2(row) + unsigned(column));
}

long GlyphGrid::ordinalOf(unsigned code) const
{
    if (rows_ == 0)
        return -1;
    unsigned byte1 = twoByte_ ? code >> 8 : 0, byte2 = twoByte_ ? code & 0xff : code;
    if (code > 0xffff || byte1 < minByte1_ || byte1 > maxByte1_ || byte2 < minByte2_ ||
        byte2 > maxByte2_)
        return -1;
    return long(byte1 - minByte1_) * codesPerByte1() + long(byte2 - minByte2_);
}

unsigned GlyphGrid::codeOfOrdinal(long ordinal) const
{
    unsigned byte1 = minByte1_ + unsigned(ordinal / codesPerByte1());
    unsigned byte2 = minByte2_ + unsigned(ordinal % codesPerByte1());
    return byte1 << 8 | byte2;
}

bool GlyphGrid::find(unsigned code, int *row, int *column) const
{
    long ordinal = ordinalOf(code);
    if (ordinal < 0)
        return false;
    unsigned byte2 = twoByte_ ? code & 0xff : code;
    *row = int(ordinal / codesPerByte1()) * rowsPerByte1_ +
           int(byte2 / cellsPerRow - minByte2_ / cellsPerRow);
    *column = int(byte2 % cellsPerRow);
    return true;
}

unsigned GlyphGrid::firstCode() const
{
    return rows_ ? minByte1_ << 8 | minByte2_ : 0;
}

unsigned GlyphGrid::lastCode() const
{
    return rows_ ? maxByte1_ << 8 | maxByte2_ : 0;
}

long GlyphGrid::codeCount() const
{
    return rows_ ? long(maxByte1_ - minByte1_ + 1) * codesPerByte1() : 0;
}

/* from + by, kept within 0..last without overflowing. */
static long clampedSum(long from, long by, long last)
{
    if (by >= 0)
        return by >= last - from ? last : from + by;
    return by <= -from ? 0 : from + by;
}

unsigned GlyphGrid::step(unsigned code, long codes) const
{
    if (rows_ == 0)
        return code;
    long ordinal = std::max(ordinalOf(code), 0L);
    return codeOfOrdinal(clampedSum(ordinal, codes, codeCount() - 1));
}

unsigned GlyphGrid::stepRows(unsigned code, long rows) const
{
    if (rows_ == 0)
        return code;
    int row = 0, column = 0;
    if (!find(code, &row, &column))
        find(firstCode(), &row, &column);
    int to = int(clampedSum(row, rows, rows_ - 1));
    int first = firstColumn(to);
    return codeAt(to, std::clamp(column, first, first + cellsInRow(to) - 1));
}

/* ---------------------------------------------------------------------------
 * The grid of code points, by pages of 256.
 */

static const unsigned codesPerPage = 256, rowsPerPage = codesPerPage / cellsPerRow;

CodePointGrid::CodePointGrid(std::vector<unsigned> pages) : pages_(std::move(pages))
{
    std::sort(pages_.begin(), pages_.end());
    pages_.erase(std::unique(pages_.begin(), pages_.end()), pages_.end());
    pages_.erase(std::remove_if(pages_.begin(), pages_.end(),
                                [](unsigned page) { return page >= 0x1100; }),
                 pages_.end());
    unsigned next = 0;
    for (unsigned page : pages_) {
        if (page != next)
            rows_++; /* the line telling the pages skipped */
        firstRows_.push_back(rows_);
        rows_ += int(rowsPerPage);
        next = page + 1;
    }
}

bool CodePointGrid::pageOfRow(int row, long *page, int *inPage) const
{
    if (row < 0 || row >= rows_)
        return false;
    auto after = std::upper_bound(firstRows_.begin(), firstRows_.end(), row);
    if (after == firstRows_.begin())
        return false; /* the line before the first page */
    long index = long(after - firstRows_.begin()) - 1;
    int offset = row - firstRows_[size_t(index)];
    if (offset >= int(rowsPerPage))
        return false; /* the line before the next page */
    *page = index;
    *inPage = offset;
    return true;
}

int CodePointGrid::cellsInRow(int row) const
{
    long page;
    int inPage;
    return pageOfRow(row, &page, &inPage) ? int(cellsPerRow) : 0;
}

unsigned CodePointGrid::codeAt(int row, int column) const
{
    if (rows_ == 0)
        return 0;
    row = std::clamp(row, 0, rows_ - 1);
    column = std::clamp(column, 0, int(cellsPerRow) - 1);
    long page;
    int inPage;
    if (!pageOfRow(row, &page, &inPage))
        return noCode;
    return pages_[size_t(page)] * codesPerPage + unsigned(inPage) * cellsPerRow + unsigned(column);
}

long CodePointGrid::pageIndex(unsigned code) const
{
    auto at = std::lower_bound(pages_.begin(), pages_.end(), code / codesPerPage);
    return at != pages_.end() && *at == code / codesPerPage ? long(at - pages_.begin()) : -1;
}

bool CodePointGrid::find(unsigned code, int *row, int *column) const
{
    long page = pageIndex(code);
    if (page < 0)
        return false;
    *row = firstRows_[size_t(page)] + int(code % codesPerPage / cellsPerRow);
    *column = int(code % cellsPerRow);
    return true;
}

unsigned CodePointGrid::firstCode() const
{
    return pages_.empty() ? 0 : pages_.front() * codesPerPage;
}

unsigned CodePointGrid::lastCode() const
{
    return pages_.empty() ? 0 : pages_.back() * codesPerPage + codesPerPage - 1;
}

unsigned CodePointGrid::step(unsigned code, long codes) const
{
    if (pages_.empty())
        return code;
    long page = pageIndex(code);
    long ordinal = page < 0 ? 0 : page * long(codesPerPage) + long(code % codesPerPage);
    ordinal = clampedSum(ordinal, codes, codeCount() - 1);
    return pages_[size_t(ordinal / long(codesPerPage))] * codesPerPage +
           unsigned(ordinal % long(codesPerPage));
}

unsigned CodePointGrid::stepRows(unsigned code, long rows) const
{
    if (pages_.empty())
        return code;
    if (pageIndex(code) < 0)
        code = firstCode();
    long page = pageIndex(code);
    long row = page * long(rowsPerPage) + long(code % codesPerPage / cellsPerRow);
    row = clampedSum(row, rows, long(pages_.size() * rowsPerPage) - 1);
    return pages_[size_t(row / long(rowsPerPage))] * codesPerPage +
           unsigned(row % long(rowsPerPage)) * cellsPerRow + code % cellsPerRow;
}

long CodePointGrid::skippedPages(int row) const
{
    long page;
    int inPage;
    if (row < 0 || row >= rows_ || pageOfRow(row, &page, &inPage))
        return 0;
    /* The line before the page whose first row follows it. */
    size_t next = size_t(std::upper_bound(firstRows_.begin(), firstRows_.end(), row) - firstRows_.begin());
    unsigned before = next == 0 ? 0 : pages_[next - 1] + 1;
    return long(pages_[next]) - long(before);
}

std::string skippedPagesText(long pages)
{
    static const char ellipsis[] = "\xe2\x80\xa6";
    return std::string(ellipsis) + " " + groupedCount(pages) + (pages == 1 ? " page" : " pages") +
           " without a glyph " + ellipsis;
}

/* ---------------------------------------------------------------------------
 * Which codes have a glyph: Xlib's XFontStruct rules.
 */

long perCharIndex(const XFontStruct &font, unsigned code)
{
    if (font.min_byte1 == 0 && font.max_byte1 == 0) {
        if (code < font.min_char_or_byte2 || code > font.max_char_or_byte2)
            return -1;
        return long(code - font.min_char_or_byte2);
    }
    unsigned byte1 = code >> 8, byte2 = code & 0xff;
    if (code > 0xffff || byte1 < font.min_byte1 || byte1 > font.max_byte1 ||
        byte2 < font.min_char_or_byte2 || byte2 > font.max_char_or_byte2)
        return -1;
    long columns = long(font.max_char_or_byte2) - long(font.min_char_or_byte2) + 1;
    return long(byte1 - font.min_byte1) * columns + long(byte2 - font.min_char_or_byte2);
}

/* The protocol gives a character the font does not have all-zero metrics. */
static bool allZero(const XCharStruct &c)
{
    return !c.width && !c.lbearing && !c.rbearing && !c.ascent && !c.descent && !c.attributes;
}

GlyphState glyphState(const XFontStruct &font, unsigned code)
{
    long index = perCharIndex(font, code);
    if (index < 0)
        return GlyphState::missing;
    if (font.per_char)
        return allZero(font.per_char[index]) ? GlyphState::missing : GlyphState::present;
    return font.all_chars_exist ? GlyphState::present : GlyphState::unknown;
}

const XCharStruct *glyphMetrics(const XFontStruct &font, unsigned code)
{
    switch (glyphState(font, code)) {
    case GlyphState::missing:
        return nullptr;
    case GlyphState::present:
        if (font.per_char)
            return &font.per_char[perCharIndex(font, code)];
        break;
    case GlyphState::unknown:
        break;
    }
    return &font.max_bounds;
}

/* ---------------------------------------------------------------------------
 * Charsets.
 *
 * Each charset takes its code points from one source, chosen by its name
 * (registry-encoding, compared without case):
 *
 *   iso10646-1                          as it is: a code is its code point
 *   iso8859-1 to -15                    ICU (ISO-8859-N)
 *   iso8859-16                          libfontenc (Debian's ICU 72 has no data)
 *   koi8-r, koi8-u                      ICU (KOI8-R, KOI8-U: 0x95 is U+2219, as
 *                                       RFC 1489 has it; the X server's U+2022)
 *   koi8-ru, koi8-e, koi8-uni           libfontenc
 *   microsoft-cp1250 to -cp1258         ICU (windows-125N)
 *   ibm-cpNNN                           ICU (ibm-NNN: the DOS code pages)
 *   any other: the 2-byte sets          libfontenc: the X server's own encoding
 *   (jisx0208.1983-0, jisx0208.1990-0,  files (/usr/share/fonts/X11/encodings,
 *   jisx0212.1990-0, ksc5601.1987-0,    xfonts-encodings), their "unicode"
 *   ksx1001.*, gb2312.1980-0, gbk-0,    mapping; a name they do not know has no
 *   gb18030.*, big5-0, big5.eten-0,     code points
 *   big5hkscs-0, cns11643-1 to -3, ...)
 *   and the 8-bit ones ICU lacks
 *   (tis620-*, armscii-8, viscii1.1-1,
 *   tcvn-0, mulelao-1, jisx0201.1976-0,
 *   dec-special, mulearabic-*, ...)
 *
 * A charset that ICU is chosen for but cannot open goes to libfontenc.
 * ICU keeps the 8-bit charsets it knows because the X server's tables of
 * those are older: its iso8859-7 lacks the euro (0xA4 gives U+00A4), its
 * iso8859-8 gives 0xAA and 0xBA as themselves (U+00D7 and U+00F7), its
 * Windows files fill the codes they do not list with the code itself
 * (cp1250 0x80 is U+0080, not the euro).  The X server's tables take over
 * the Asian sets because ICU's are the Microsoft code pages' (JIS X 0208
 * 0x2141 is U+FF5E FULLWIDTH TILDE in ICU, U+301C WAVE DASH in the X
 * server's; GB 2312 0x2124 U+30FB against U+00B7) and add vendors' rows to
 * them (NEC's row 13 of JIS X 0208, IBM's row 0x7E of GB 2312).
 */

struct CharsetMap::Converter {
    std::vector<int32_t> codePoints;                   /* by code, -1: none */
    std::vector<std::pair<int32_t, unsigned>> byCodePoint; /* sorted */
};

static std::string lowered(std::string text)
{
    for (char &c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

static bool allDigits(const std::string &text)
{
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

/* ICU's converter name for a charset that takes ICU (see the table above), else "". */
static std::string icuConverterName(const std::string &registry, const std::string &encoding)
{
    if (registry == "iso8859" && allDigits(encoding) && encoding != "16")
        return "ISO-8859-" + encoding;
    if (registry == "koi8" && (encoding == "r" || encoding == "u"))
        return "KOI8-" + encoding;
    if (registry == "microsoft" && encoding.size() == 6 && encoding.compare(0, 5, "cp125") == 0 &&
        encoding[5] >= '0' && encoding[5] <= '8')
        return "windows-" + encoding.substr(2);
    if (registry == "ibm" && encoding.size() == 5 && encoding.compare(0, 2, "cp") == 0 &&
        allDigits(encoding.substr(2)))
        return "ibm-" + encoding.substr(2);
    return "";
}

/* A code point that a character can be: not a surrogate, at most U+10FFFF. */
static bool isCharacter(long codePoint)
{
    return codePoint >= 0 && codePoint <= 0x10ffff && !U_IS_SURROGATE(codePoint);
}

/* The one code point that `bytes` convert to, -1 when they convert to none or more. */
static int32_t convertOne(UConverter *converter, const char *bytes, int length)
{
    UChar out[4];
    UChar *target = out;
    const char *source = bytes;
    UErrorCode error = U_ZERO_ERROR;
    ucnv_reset(converter);
    ucnv_toUnicode(converter, &target, out + 4, &source, bytes + length, nullptr, true, &error);
    if (U_FAILURE(error) || source != bytes + length)
        return -1;
    int32_t codePoint;
    if (target - out == 1 && !U16_IS_SURROGATE(out[0]))
        codePoint = out[0];
    else if (target - out == 2 && U16_IS_LEAD(out[0]) && U16_IS_TRAIL(out[1]))
        codePoint = U16_GET_SUPPLEMENTARY(out[0], out[1]);
    else
        return -1;
    return codePoint;
}

/*
 * No character of the charset: what a table gives for a code it has no
 * character for (ICU's substitutes U+FFFD and U+001A), and the Private Use
 * Area, where the tables put the user-defined rows and the vendors' own
 * characters of the Asian sets (GB 2312's rows 10 to 15, KS C 5601's rows
 * 41 and 94, Big5's user-defined ranges and ETEN's rows 0xC6 to 0xC8).
 */
static bool noCharacter(int32_t codePoint)
{
    return !isCharacter(codePoint) || codePoint == 0xfffd || codePoint == 0x1a ||
           u_charType(codePoint) == U_PRIVATE_USE_CHAR;
}

/*
 * Each code of a 1-byte charset through ICU's converter, or an empty table
 * when ICU cannot open it.  ICU's IBM tables (ibm-437 and the other DOS code
 * pages) swap the controls 0x1A, 0x1C and 0x7F about (0x7F -> U+001A): a
 * control code that converts to a control is taken as that same control.
 */
static std::vector<int32_t> icuTable(const std::string &name)
{
    UErrorCode error = U_ZERO_ERROR;
    UConverter *converter = ucnv_open(name.c_str(), &error);
    if (U_FAILURE(error) || !converter) {
        if (converter)
            ucnv_close(converter);
        return {};
    }
    ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &error);
    if (U_FAILURE(error)) {
        ucnv_close(converter);
        return {};
    }
    std::vector<int32_t> table(0x100, -1);
    for (unsigned code = 0; code < 0x100; code++) {
        char byte = char(code);
        int32_t codePoint = convertOne(converter, &byte, 1);
        bool control = code < 0x20 || code == 0x7f;
        if (control && codePoint >= 0 && (codePoint < 0x20 || codePoint == 0x7f))
            table[code] = int32_t(code);
        else if (!noCharacter(codePoint))
            table[code] = codePoint;
    }
    ucnv_close(converter);
    return table;
}

/*
 * Each code of the charset through the "unicode" mapping of the X server's
 * encoding file (libfontenc's FontEncMapFind, which reads it once per
 * process, and FontEncRecode), or an empty table when libfontenc does not
 * know the name.  The codes are those of the encoding's range: a 1-byte
 * encoding's bytes from its first to its size, a 2-byte one's rows and
 * columns (byte1 << 8 | byte2) from its FIRSTINDEX to its SIZE.
 * FontEncRecode gives 0 for a code without a character, so 0 is U+0000
 * only at code 0, where the range holds it (the 8-bit sets).
 */
static std::vector<int32_t> fontencTable(const std::string &name)
{
    FontMapPtr mapping = FontEncMapFind(name.c_str(), FONT_ENCODING_UNICODE, -1, -1, nullptr);
    if (!mapping || !mapping->encoding)
        return {};
    const FontEncRec &encoding = *mapping->encoding;
    bool twoByte = encoding.row_size > 0;
    unsigned firstRow = 0, endRow = 1, firstColumn, endColumn;
    if (twoByte) {
        firstRow = unsigned(std::clamp(encoding.first, 0, 0x100));
        endRow = unsigned(std::clamp(encoding.size, 0, 0x100));
        firstColumn = unsigned(std::clamp(encoding.first_col, 0, 0x100));
        endColumn = unsigned(std::clamp(encoding.row_size, 0, 0x100));
    } else {
        firstColumn = unsigned(std::clamp(encoding.first, 0, 0x100));
        endColumn = unsigned(std::clamp(encoding.size, 0, 0x100));
    }
    std::vector<int32_t> table(twoByte ? 0x10000 : 0x100, -1);
    for (unsigned row = firstRow; row < endRow; row++)
        for (unsigned column = firstColumn; column < endColumn; column++) {
            unsigned code = row << 8 | column;
            unsigned codePoint = FontEncRecode(code, mapping);
            /* U+001A is the control here, not a substitute: these tables leave a code undefined. */
            bool character = codePoint == 0 ? code == 0
                                            : codePoint <= 0x10ffff &&
                                                  (codePoint == 0x1a || !noCharacter(int32_t(codePoint)));
            if (character)
                table[code] = int32_t(codePoint);
        }
    return table;
}

CharsetMap::CharsetMap(const std::string &registryName, const std::string &encodingName)
{
    std::string registry = lowered(registryName), encoding = lowered(encodingName);
    if (registry == "iso10646" && encoding == "1") {
        identity_ = true;
        return;
    }
    if (registry.empty() || encoding.empty())
        return;
    std::string icuName = icuConverterName(registry, encoding);
    std::vector<int32_t> table;
    if (!icuName.empty())
        table = icuTable(icuName);
    if (table.empty())
        table = fontencTable(registry + "-" + encoding);
    std::vector<std::pair<int32_t, unsigned>> byCodePoint;
    for (unsigned code = 0; code < table.size(); code++)
        if (table[code] >= 0)
            byCodePoint.emplace_back(table[code], code);
    if (byCodePoint.empty())
        return;
    /* The first code of a character that several codes stand for goes back. */
    std::sort(byCodePoint.begin(), byCodePoint.end());
    converter_ = std::make_unique<Converter>();
    converter_->codePoints = std::move(table);
    converter_->byCodePoint = std::move(byCodePoint);
}

CharsetMap::~CharsetMap() = default;

bool CharsetMap::unicode() const
{
    return identity_ || converter_;
}

int32_t CharsetMap::toUnicode(unsigned code) const
{
    if (identity_)
        return isCharacter(code) ? int32_t(code) : -1;
    if (!converter_ || code >= converter_->codePoints.size())
        return -1;
    return converter_->codePoints[code];
}

long CharsetMap::fromUnicode(int32_t codePoint) const
{
    if (identity_)
        return isCharacter(codePoint) ? codePoint : -1;
    if (!converter_)
        return -1;
    const auto &pairs = converter_->byCodePoint;
    auto at = std::lower_bound(pairs.begin(), pairs.end(), std::make_pair(codePoint, 0u));
    return at != pairs.end() && at->first == codePoint ? long(at->second) : -1;
}

std::string characterName(int32_t codePoint)
{
    if (codePoint < 0 || codePoint > 0x10ffff)
        return "";
    char name[128];
    UErrorCode error = U_ZERO_ERROR;
    int32_t length = u_charName(codePoint, U_EXTENDED_CHAR_NAME, name, sizeof name, &error);
    if (U_FAILURE(error) || length <= 0 || length >= int32_t(sizeof name))
        return "";
    std::string text(name, size_t(length));
    /* ICU calls them "<private use area-E000>"; Unicode's label is shorter. */
    static const std::string icuPrivateUse = "<private use area-";
    if (text.compare(0, icuPrivateUse.size(), icuPrivateUse) == 0)
        text.replace(0, icuPrivateUse.size(), "<private-use-");
    return text;
}

/* ---------------------------------------------------------------------------
 * The goto field.
 */

const char notInFontText[] = "not in this font";
const char notACodeText[] =
    "type a code (0x20AC, 8364, 0x24 0x22), U+20AC, a character or its name (euro sign)";

/*
 * One item: a character (a named one too) is a code point; a bare number is
 * a code, and two of them up to 0xFF are byte1 and byte2.
 */
GotoTarget parseGoto(const std::string &text)
{
    CharInput input = parseCharInput(text, BareNumbers::fontCodes);
    if (!input.valid)
        return {};
    const std::vector<CharItem> &items = input.items;
    if (items.size() == 1)
        return {items[0].kind == CharItem::codePoint ? GotoTarget::codePoint : GotoTarget::code,
                items[0].value};
    if (items.size() == 2 && items[0].kind == CharItem::fontCode &&
        items[1].kind == CharItem::fontCode && items[0].value <= 0xff && items[1].value <= 0xff)
        return {GotoTarget::code, items[0].value << 8 | items[1].value};
    return {};
}

long codeOfTarget(const GotoTarget &target, const CodeGrid &grid, const CharsetMap &map)
{
    int row, column;
    switch (target.kind) {
    case GotoTarget::code:
        if (target.value <= 0xffff && grid.find(unsigned(target.value), &row, &column))
            return long(target.value);
        return -1;
    case GotoTarget::codePoint: {
        if (target.value > 0x10ffff)
            return -1;
        long code = map.fromUnicode(int32_t(target.value));
        return code >= 0 && grid.find(unsigned(code), &row, &column) ? code : -1;
    }
    case GotoTarget::none:
        break;
    }
    return -1;
}

/* ---------------------------------------------------------------------------
 * A code's line and Copy's text.
 */

static std::string hexText(const char *format, unsigned long value)
{
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

/* The code as glyphInfo writes it: "0x41", "0x2422". */
static std::string codeText(const GlyphGrid &grid, unsigned code)
{
    return hexText(grid.twoByte() ? "0x%04lX" : "0x%02lX", code);
}

static std::string metricsText(const XCharStruct &c)
{
    return "width " + std::to_string(c.width) + "  left " + std::to_string(c.lbearing) +
           "  right " + std::to_string(c.rbearing) + "  ascent " + std::to_string(c.ascent) +
           "  descent " + std::to_string(c.descent);
}

std::string glyphInfo(const XFontStruct &font, const GlyphGrid &grid, const CharsetMap &map,
                      unsigned code)
{
    std::string line;
    int32_t codePoint = map.toUnicode(code);
    if (codePoint >= 0)
        line = hexText("U+%04lX", static_cast<unsigned long>(codePoint)) + " " +
               characterName(codePoint) + "  ";
    line += codeText(grid, code) + " (" + std::to_string(code) + ")";
    if (grid.twoByte() && !map.identity())
        line += hexText("  byte1 0x%02lX", code >> 8) + hexText("  byte2 0x%02lX", code & 0xff);
    const XCharStruct *metrics = glyphMetrics(font, code);
    if (!metrics)
        return line + "  no glyph";
    line += "  " + metricsText(*metrics);
    if (glyphState(font, code) == GlyphState::unknown)
        line += "  glyph not known";
    return line;
}

static std::string utf8(int32_t codePoint)
{
    uint8_t bytes[U8_MAX_LENGTH];
    int32_t length = 0;
    UBool error = false;
    U8_APPEND(bytes, length, U8_MAX_LENGTH, codePoint, error);
    return error ? std::string() : std::string(reinterpret_cast<char *>(bytes), size_t(length));
}

std::string copyText(const GlyphGrid &grid, const CharsetMap &map, unsigned code)
{
    int32_t codePoint = map.toUnicode(code);
    /* A NUL would end the text where C strings carry it. */
    std::string text = codePoint > 0 ? utf8(codePoint) : std::string();
    return text.empty() ? codeText(grid, code) : text;
}

std::string codePointInfo(unsigned codePoint, const GlyphExtents *extents)
{
    std::string line = hexText("U+%04lX", codePoint);
    std::string name = characterName(int32_t(codePoint));
    if (!name.empty())
        line += " " + name;
    line += " (" + std::to_string(codePoint) + ")";
    if (!extents)
        return line + "  no glyph";
    return line + "  width " + std::to_string(extents->width) + "  left " +
           std::to_string(extents->left) + "  right " + std::to_string(extents->right) +
           "  ascent " + std::to_string(extents->ascent) + "  descent " +
           std::to_string(extents->descent);
}

std::string codePointCopyText(unsigned codePoint)
{
    std::string text = codePoint > 0 && isCharacter(long(codePoint)) ? utf8(int32_t(codePoint)) : "";
    return text.empty() ? hexText("U+%04lX", codePoint) : text;
}

/* ---------------------------------------------------------------------------
 * Coverage by Unicode block.
 */

namespace {

/* A block's range and how many of its code points are assigned. */
struct BlockRange {
    UChar32 first = -1, last = -1;
    long assigned = 0;
};

/* Adds the assigned code points of [start, limit) to their blocks. */
UBool countAssigned(const void *context, UChar32 start, UChar32 limit, UCharCategory category)
{
    auto &blocks = *static_cast<std::vector<BlockRange> *>(const_cast<void *>(context));
    if (category == U_UNASSIGNED)
        return true;
    /* A category's range may cross blocks: each gets its part. */
    for (UChar32 c = start; c < limit;) {
        size_t code = size_t(ublock_getCode(c));
        if (code == size_t(UBLOCK_NO_BLOCK) || code >= blocks.size() || blocks[code].last < c) {
            c++;
            continue;
        }
        UChar32 stop = std::min(limit - 1, blocks[code].last);
        blocks[code].assigned += stop - c + 1;
        c = stop + 1;
    }
    return true;
}

/*
 * Every block of ICU's data, by block code; reckoned once, in about half a
 * millisecond.  Blocks start at a multiple of 16 and are whole sixteens
 * long, so their ranges are found 16 code points at a time; the assigned
 * ones are the general category's ranges (u_enumCharTypes) that are not Cn.
 */
const std::vector<BlockRange> &blockRanges()
{
    static const std::vector<BlockRange> ranges = [] {
        std::vector<BlockRange> blocks(size_t(u_getIntPropertyMaxValue(UCHAR_BLOCK)) + 1);
        for (UChar32 c = 0; c <= 0x10ffff; c += 16) {
            size_t code = size_t(ublock_getCode(c));
            if (code >= blocks.size())
                continue;
            if (blocks[code].first < 0)
                blocks[code].first = c;
            blocks[code].last = c + 15;
        }
        u_enumCharTypes(countAssigned, &blocks);
        return blocks;
    }();
    return ranges;
}

std::string blockName(UBlockCode code)
{
    const char *name = u_getPropertyValueName(UCHAR_BLOCK, code, U_LONG_PROPERTY_NAME);
    std::string text = name ? name : "";
    std::replace(text.begin(), text.end(), '_', ' ');
    return text;
}

/* The characters of a coverage tallied by block: the blocks touched, and in
 * each how many assigned characters were counted. */
class BlockTally {
public:
    BlockTally() : ranges_(blockRanges()), have_(ranges_.size()), touched_(ranges_.size()) {}

    /* Marks the block of `codePoint` touched and sets `block` to it; false
     * where the code point has no block. */
    bool touch(UChar32 codePoint, size_t *block)
    {
        *block = size_t(ublock_getCode(codePoint));
        if (*block == size_t(UBLOCK_NO_BLOCK) || *block >= ranges_.size())
            return false;
        touched_[*block] = 1;
        return true;
    }
    /* Counts `codePoint` in `block` if it is assigned. */
    void count(size_t block, UChar32 codePoint)
    {
        if (u_charType(codePoint) != U_UNASSIGNED)
            have_[block]++;
    }
    /* The blocks touched, in the order of their ranges, after `coverage`'s. */
    void addTo(Coverage *coverage) const
    {
        std::vector<size_t> order;
        for (size_t block = 0; block < ranges_.size(); block++)
            if (touched_[block])
                order.push_back(block);
        std::sort(order.begin(), order.end(),
                  [&](size_t a, size_t b) { return ranges_[a].first < ranges_[b].first; });
        for (size_t block : order)
            coverage->blocks.push_back(
                {blockName(UBlockCode(block)), have_[block], ranges_[block].assigned});
    }

private:
    const std::vector<BlockRange> &ranges_;
    std::vector<long> have_, touched_;
};

} // namespace

Coverage coverageOf(const XFontStruct &font, const GlyphGrid &grid, const CharsetMap &map)
{
    Coverage coverage;
    coverage.codes = grid.codeCount();
    coverage.known = font.per_char || font.all_chars_exist;
    if (!coverage.known || coverage.codes == 0)
        return coverage;

    bool blocks = map.unicode();
    BlockTally tally;
    std::vector<uint64_t> seen(blocks ? (0x110000 + 63) / 64 : 0);
    for (int row = 0; row < grid.rows(); row++) {
        unsigned first = grid.rowFirstCode(row);
        for (unsigned code = first, end = first + unsigned(grid.cellsInRow(row)); code < end; code++) {
            if (glyphState(font, code) != GlyphState::present)
                continue;
            coverage.glyphs++;
            int32_t codePoint = blocks ? map.toUnicode(code) : -1;
            if (codePoint < 0)
                continue;
            size_t block;
            if (!tally.touch(codePoint, &block))
                continue;
            uint64_t bit = uint64_t(1) << (codePoint % 64);
            if (seen[size_t(codePoint) / 64] & bit)
                continue;
            seen[size_t(codePoint) / 64] |= bit;
            tally.count(block, codePoint);
        }
    }
    tally.addTo(&coverage);
    return coverage;
}

Coverage codeCoverage(const std::vector<uint32_t> &codePoints)
{
    Coverage coverage;
    coverage.codePoints = true;
    coverage.glyphs = coverage.codes = long(codePoints.size());
    BlockTally tally;
    for (uint32_t codePoint : codePoints) {
        size_t block;
        if (isCharacter(long(codePoint)) && tally.touch(UChar32(codePoint), &block))
            tally.count(block, UChar32(codePoint));
    }
    tally.addTo(&coverage);
    return coverage;
}

/* The widest line of the block list, in characters: a block's entry is never cut. */
static const size_t coverageLineWidth = 76;

/* `entries` after `text`'s lines, separated by ", " and wrapped, each entry whole. */
static void addWrapped(std::string *text, const std::vector<std::string> &entries)
{
    std::string line;
    for (size_t i = 0; i < entries.size(); i++) {
        std::string entry = entries[i];
        if (i + 1 < entries.size())
            entry += ",";
        if (!line.empty() && line.size() + 1 + entry.size() > coverageLineWidth) {
            *text += "\n" + line;
            line.clear();
        }
        line += (line.empty() ? "" : " ") + entry;
    }
    if (!line.empty())
        *text += "\n" + line;
}

std::string coverageText(const Coverage &coverage)
{
    std::string text;
    if (coverage.codePoints)
        text = groupedCount(coverage.glyphs) + " code points have a glyph";
    else if (coverage.known)
        text = countText(coverage.glyphs, coverage.codes) + " codes have a glyph";
    else
        text = groupedCount(coverage.codes) + " codes; the font does not tell which have a glyph";
    std::vector<std::string> blocks;
    for (const BlockCoverage &block : coverage.blocks)
        blocks.push_back(block.name + " " + countText(block.have, block.assigned));
    addWrapped(&text, blocks);
    if (!coverage.codePoints)
        return text;
    std::vector<std::string> languages;
    for (const std::string &code : coverage.languages)
        languages.push_back(languageName(code));
    if (languages.empty())
        text += "\nno languages";
    else
        languages.front() = "Languages: " + languages.front();
    addWrapped(&text, languages);
    if (coverage.unreached >= 0 && coverage.faceGlyphs >= 0)
        text += "\n" + groupedCount(coverage.unreached) + " of its " +
                groupedCount(coverage.faceGlyphs) + " glyphs are reached by no code point";
    return text;
}
