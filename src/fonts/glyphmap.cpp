/*
 * glyphmap.cpp - a font's codes for the glyph window (glyphmap.h): the grid
 * arithmetic, the glyph rules of Xlib's XFontStruct, the charsets through
 * ICU's converters, the goto field's forms, the one-line description of a
 * code, Copy's text and the coverage by Unicode block.
 *
 * A charset is converted once per CharsetMap: every code that can stand for
 * a character in it (at most 65,536 for a 2-byte charset, 256 for a 1-byte
 * one) goes through the converter when the map is made, into a table, and
 * the reverse direction is that table sorted by code point.  The coverage
 * then takes a table look-up and two of ICU's property look-ups per code;
 * the blocks' ranges and assigned counts are reckoned once per process.
 */
#include "fonts/glyphmap.h"

#include "fonts/counts.h"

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
 * Which codes have a glyph: Xlib's XFontStruct rules.
 */

/* The code's entry in per_char, as Xlib indexes it; -1 outside the range. */
static long perCharIndex(const XFontStruct &font, unsigned code)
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
 */

/* How a charset's codes become the bytes its ICU converter reads. */
enum class CodeBytes {
    single,    /* a 1-byte charset: the code, 0 to 255 */
    ninetyFour, /* a 94x94 set (JIS X 0208, KS C 5601, GB 2312): both bytes | 0x80, the EUC form */
    asTheyAre, /* Big5: byte1, byte2 */
};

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

/*
 * The ICU converter name of a charset and how its codes are read, or ""
 * for a charset that is not converted.  Whether ICU has a table for the
 * name shows when it is opened: Debian's ICU 72 knows ISO-8859-16 but has
 * no data for it, nor for KOI8-RU and KOI8-E.
 */
static std::string converterName(const std::string &registry, const std::string &encoding,
                                 CodeBytes *bytes)
{
    *bytes = CodeBytes::single;
    if (registry == "iso8859" && allDigits(encoding))
        return "ISO-8859-" + encoding;
    if (registry == "koi8" && (encoding == "r" || encoding == "u" || encoding == "ru" ||
                               encoding == "e"))
        return "KOI8-" + encoding;
    if (registry == "microsoft" && encoding.size() == 6 && encoding.compare(0, 5, "cp125") == 0 &&
        encoding[5] >= '0' && encoding[5] <= '8')
        return "windows-" + encoding.substr(2);
    if (registry == "ibm" && encoding.size() == 5 && encoding.compare(0, 2, "cp") == 0 &&
        allDigits(encoding.substr(2)))
        return "ibm-" + encoding.substr(2);
    if (encoding != "0")
        return "";
    *bytes = CodeBytes::ninetyFour;
    if (registry == "jisx0208.1983" || registry == "jisx0208.1990")
        return "EUC-JP";
    if (registry == "ksc5601.1987")
        return "EUC-KR";
    if (registry == "gb2312.1980")
        return "EUC-CN";
    *bytes = CodeBytes::asTheyAre;
    if (registry == "big5")
        return "Big5";
    return "";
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
 * No character of the charset: what a table gives for a byte it has no
 * character for, and the Private Use Area, where ICU's tables put the
 * user-defined rows of the Asian charsets (GB 2312's rows 10 to 15, KS C
 * 5601's rows 41 and 94, Big5's user-defined ranges).
 */
static bool noCharacter(int32_t codePoint)
{
    return codePoint < 0 || codePoint == 0xfffd || codePoint == 0x1a ||
           u_charType(codePoint) == U_PRIVATE_USE_CHAR;
}

/*
 * Each code of the charset through the converter.  ICU's IBM tables
 * (ibm-437 and the other DOS code pages) swap the controls 0x1A, 0x1C and
 * 0x7F about (0x7F -> U+001A): a control code of a 1-byte charset that
 * converts to a control is taken as that same control.
 */
static std::vector<int32_t> codePointTable(UConverter *converter, CodeBytes bytes)
{
    std::vector<int32_t> table(bytes == CodeBytes::single ? 0x100 : 0x10000, -1);
    if (bytes == CodeBytes::single) {
        for (unsigned code = 0; code < 0x100; code++) {
            char byte = char(code);
            int32_t codePoint = convertOne(converter, &byte, 1);
            bool control = code < 0x20 || code == 0x7f;
            if (control && codePoint >= 0 && (codePoint < 0x20 || codePoint == 0x7f))
                table[code] = int32_t(code);
            else if (!noCharacter(codePoint))
                table[code] = codePoint;
        }
        return table;
    }
    unsigned first = bytes == CodeBytes::ninetyFour ? 0x21 : 0x81;
    unsigned last = bytes == CodeBytes::ninetyFour ? 0x7e : 0xfe;
    unsigned firstByte2 = bytes == CodeBytes::ninetyFour ? 0x21 : 0x40;
    unsigned high = bytes == CodeBytes::ninetyFour ? 0x80 : 0;
    for (unsigned byte1 = first; byte1 <= last; byte1++)
        for (unsigned byte2 = firstByte2; byte2 <= last; byte2++) {
            char pair[2] = {char(byte1 | high), char(byte2 | high)};
            int32_t codePoint = convertOne(converter, pair, 2);
            if (!noCharacter(codePoint))
                table[byte1 << 8 | byte2] = codePoint;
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
    CodeBytes bytes;
    std::string name = converterName(registry, encoding, &bytes);
    if (name.empty())
        return;
    UErrorCode error = U_ZERO_ERROR;
    UConverter *converter = ucnv_open(name.c_str(), &error);
    if (U_FAILURE(error) || !converter) {
        if (converter)
            ucnv_close(converter);
        return;
    }
    ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &error);
    if (U_FAILURE(error)) {
        ucnv_close(converter);
        return;
    }
    converter_ = std::make_unique<Converter>();
    converter_->codePoints = codePointTable(converter, bytes);
    ucnv_close(converter);
    const std::vector<int32_t> &table = converter_->codePoints;
    for (unsigned code = 0; code < table.size(); code++)
        if (table[code] >= 0)
            converter_->byCodePoint.emplace_back(table[code], code);
    /* The first code of a character that several codes stand for goes back. */
    std::sort(converter_->byCodePoint.begin(), converter_->byCodePoint.end());
}

CharsetMap::~CharsetMap() = default;

bool CharsetMap::unicode() const
{
    return identity_ || converter_;
}

/* A code point that a character can be: not a surrogate, at most U+10FFFF. */
static bool isCharacter(long codePoint)
{
    return codePoint >= 0 && codePoint <= 0x10ffff && !U_IS_SURROGATE(codePoint);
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
const char notACodeText[] = "type a code (0x20AC, 8364, 0x24 0x22), U+20AC or a character";

static bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

static int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

/* Digits of `base` (10 or 16) making a number no larger than `most`. */
static bool parseDigits(const std::string &digits, int base, unsigned long most,
                        unsigned long *value)
{
    if (digits.empty())
        return false;
    unsigned long v = 0;
    for (char c : digits) {
        int d = hexDigit(c);
        if (d < 0 || d >= base || v > (most - unsigned(d)) / unsigned(base))
            return false;
        v = v * unsigned(base) + unsigned(d);
    }
    *value = v;
    return true;
}

/* "0x20AC", "0X20ac" or "8364". */
static bool parseNumber(const std::string &text, unsigned long most, unsigned long *value)
{
    if (text.size() > 1 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        return parseDigits(text.substr(2), 16, most, value);
    return parseDigits(text, 10, most, value);
}

GotoTarget parseGoto(const std::string &text)
{
    GotoTarget target;
    size_t begin = 0, end = text.size();
    while (begin < end && isBlank(text[begin]))
        begin++;
    while (end > begin && isBlank(text[end - 1]))
        end--;
    std::string trimmed = text.substr(begin, end - begin);
    if (trimmed.empty())
        return target;

    unsigned long value;
    if (trimmed.size() > 2 && (trimmed[0] == 'U' || trimmed[0] == 'u') && trimmed[1] == '+') {
        if (parseDigits(trimmed.substr(2), 16, 0x10ffff, &value))
            target = {GotoTarget::codePoint, value};
        return target;
    }

    std::vector<std::string> words;
    for (size_t i = 0; i < trimmed.size();) {
        size_t j = i;
        while (j < trimmed.size() && !isBlank(trimmed[j]))
            j++;
        words.push_back(trimmed.substr(i, j - i));
        while (j < trimmed.size() && isBlank(trimmed[j]))
            j++;
        i = j;
    }
    unsigned long byte1, byte2;
    if (words.size() == 1 && parseNumber(words[0], 0xffffffff, &value))
        return {GotoTarget::code, value};
    if (words.size() == 2 && parseNumber(words[0], 0xff, &byte1) &&
        parseNumber(words[1], 0xff, &byte2))
        return {GotoTarget::code, byte1 << 8 | byte2};

    /* One character in UTF-8 (a digit would have been a number). */
    int32_t offset = 0, length = int32_t(trimmed.size());
    UChar32 c;
    U8_NEXT(reinterpret_cast<const uint8_t *>(trimmed.data()), offset, length, c);
    if (c >= 0 && offset == length)
        target = {GotoTarget::codePoint, static_cast<unsigned long>(c)};
    return target;
}

long codeOfTarget(const GotoTarget &target, const GlyphGrid &grid, const CharsetMap &map)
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

} // namespace

Coverage coverageOf(const XFontStruct &font, const GlyphGrid &grid, const CharsetMap &map)
{
    Coverage coverage;
    coverage.codes = grid.codeCount();
    coverage.known = font.per_char || font.all_chars_exist;
    if (!coverage.known || coverage.codes == 0)
        return coverage;

    bool blocks = map.unicode();
    const std::vector<BlockRange> &ranges = blockRanges();
    std::vector<long> have(ranges.size()), touched(ranges.size());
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
            size_t block = size_t(ublock_getCode(codePoint));
            if (block == size_t(UBLOCK_NO_BLOCK) || block >= ranges.size())
                continue;
            touched[block] = 1;
            uint64_t bit = uint64_t(1) << (codePoint % 64);
            if (seen[size_t(codePoint) / 64] & bit)
                continue;
            seen[size_t(codePoint) / 64] |= bit;
            if (u_charType(codePoint) != U_UNASSIGNED)
                have[block]++;
        }
    }
    std::vector<size_t> order;
    for (size_t block = 0; block < ranges.size(); block++)
        if (touched[block])
            order.push_back(block);
    std::sort(order.begin(), order.end(),
              [&](size_t a, size_t b) { return ranges[a].first < ranges[b].first; });
    for (size_t block : order)
        coverage.blocks.push_back(
            {blockName(UBlockCode(block)), have[block], ranges[block].assigned});
    return coverage;
}

/* The widest line of the block list, in characters: a block's entry is never cut. */
static const size_t coverageLineWidth = 76;

std::string coverageText(const Coverage &coverage)
{
    std::string text;
    if (coverage.known)
        text = countText(coverage.glyphs, coverage.codes) + " codes have a glyph";
    else
        text = groupedCount(coverage.codes) + " codes; the font does not tell which have a glyph";
    std::string line;
    for (size_t i = 0; i < coverage.blocks.size(); i++) {
        const BlockCoverage &block = coverage.blocks[i];
        std::string entry = block.name + " " + countText(block.have, block.assigned);
        if (i + 1 < coverage.blocks.size())
            entry += ",";
        if (!line.empty() && line.size() + 1 + entry.size() > coverageLineWidth) {
            text += "\n" + line;
            line.clear();
        }
        line += (line.empty() ? "" : " ") + entry;
    }
    if (!line.empty())
        text += "\n" + line;
    return text;
}
