/*
 * message.cpp - the message of a font's sample dialog, in characters the
 * font has.  The kind of font is read off the loaded font itself, never off
 * the name it was listed under (an alias can name anything): its
 * CHARSET_REGISTRY and CHARSET_ENCODING properties and its byte ranges.
 *
 *   symbols       a font whose codes of Latin letters draw something else
 *                 (symbols, dingbats, cursors, terminal graphics, Arabic):
 *                 a CHARSET_REGISTRY or CHARSET_ENCODING of fontspecific,
 *                 the registries dec (encoding dectech), sunolglyph,
 *                 sunolcursor and mulearabic, and the cursor fonts, which
 *                 have no charset properties and are told by their FONT
 *                 (cursor, DECW$CURSOR): the name line in the dialog's
 *                 default font, then the sentence in the font, which is
 *                 what the font makes of it (its own glyphs where it lacks
 *                 some of the sentence's).  Of 2-byte fonts of these
 *                 registries only the name line is told apart.
 *   8-bit Latin   iso8859-1, or a registry not known here, with glyphs in
 *                 the ASCII range: "This is font NAME." and the quick brown
 *                 fox, formatted into the text buffer, made with
 *                 XmStringCreateLtoR and drawn with the font list of
 *                 XmFontListCreate, as ever.
 *   other 8-bit   a known 8-bit registry (ISO 8859 but part 1, KOI8, the
 *                 Windows and PC code pages, ...): the name line, the
 *                 sentence, then a line of the registry's own letters.
 *   iso10646-1    the name line, then a line of short samples of the
 *                 scripts that the font covers.
 *   2-byte        any other font with rows (min_byte1 or max_byte1 above
 *                 0): the name line, then a line of the font's own
 *                 characters, common ones for jisx0208, ksc5601, gb2312 and
 *                 big5, else glyphs picked from its per-character metrics.
 *   no glyph      no glyph with ink: the name line and a note that says
 *                 so.  A font whose only glyphs with ink are control codes
 *                 (olcursor) shows those where a line shows its own glyphs.
 *
 * Every line leaves out what the font lacks.  A font without a
 * per-character table (the server sends none when all glyphs have the same
 * metrics) tells no holes in its range: the codes a message may use are
 * drawn into a pixmap, and those that show a glyph of their own are the
 * ones it has (drawnGlyphs).  The name line is drawn in the
 * font when the font has all its glyphs and they are Latin letters, and
 * otherwise in the dialog's default font (the message label's own
 * rendition), so that it can always be read; a line of the sample that the
 * font lacks glyphs for is left out.
 * sampleText, sampleText16 and sampleTextUCS replace what follows the name
 * line for 8-bit (symbols among them), 2-byte and iso10646-1 fonts.
 *
 * But for 8-bit Latin fonts each line is one text component under the tag
 * of the rendition that draws it: sampleRenditionTag for the loaded font,
 * the default rendition's own tag for the default font.  A font with rows
 * gets its text as byte pairs, which libXm draws and measures in 16 bits
 * alike; any other font gets bytes.  Text made with XmStringCreateLtoR is
 * never given to a font with rows.  It is tagged with the locale's charset:
 * in the C locale ("ISO8859-1") libXm draws and measures it as byte pairs,
 * which in an iso10646-1 font are glyphs of anything but the text; tagged
 * "UTF-8" (a UTF-8 locale) it is drawn converted to 16 bits
 * (_XmStringDrawSegment, for a font that _XmIsISO10646 finds) but measured
 * by XmStringExtent as byte pairs once the string has more than one line,
 * so that the label, and the dialog, of an iso10646-1 font came out about
 * half as wide as the text it drew (bench/README.md).
 */
#include "windows/sample/message.h"

#include "fonts/counts.h"
#include "fonts/glyphmap.h"
#include "fonts/namebreak.h"
#include "toolkit/renditions.h"
#include "windows/appdata.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <strings.h>
#include <vector>

const char sampleRenditionTag[] = "sample";

/*
 * A character of a font: byte1 << 8 | byte2 of a 2-byte font, the byte of an
 * 8-bit one; for iso10646-1 fonts that is the UCS-2 code.
 */
using Code = unsigned;
using Codes = std::vector<Code>;

static const char sampleFormat[] =
    "This is font %s.\nThe quick brown fox jumps over the lazy dog.";
static const char customSampleFormat[] = "This is font %s.\n%s";
static const char sentence[] = "The quick brown fox jumps over the lazy dog.";
static const char noGlyphNote[] = "This font has no printable glyph.";

/* ---------------------------------------------------------------------------
 * Glyphs.
 */

/* A font with rows is drawn with 16-bit text, every other one with 8-bit text. */
static bool hasRows(const XFontStruct *font)
{
    return font->min_byte1 || font->max_byte1;
}

/*
 * For a font without a per-character table, which of the codes drawn into
 * a pixmap showed a glyph (drawnGlyphs), and whether it had ink; null when
 * its metrics tell (a table, or every character exists).  Set while the
 * message of one font is made.
 */
static const std::map<Code, bool> *drawnTable;

/* The metrics of a character the font has, or null. */
static const XCharStruct *glyphOf(const XFontStruct *font, Code code)
{
    unsigned row = code >> 8, column = code & 0xff;
    if (row < font->min_byte1 || row > font->max_byte1 || column < font->min_char_or_byte2 ||
        column > font->max_char_or_byte2)
        return nullptr;
    if (!font->per_char) {
        if (!drawnTable)
            return &font->max_bounds;
        /* Without a table every glyph has the font's metrics: a blank one has no ink. */
        static XCharStruct blank;
        auto drawn = drawnTable->find(code);
        if (drawn == drawnTable->end())
            return nullptr;
        blank.width = font->max_bounds.width ? font->max_bounds.width : 1;
        return drawn->second ? &font->max_bounds : &blank;
    }
    unsigned columns = font->max_char_or_byte2 - font->min_char_or_byte2 + 1;
    const XCharStruct *c =
        &font->per_char[(row - font->min_byte1) * columns + column - font->min_char_or_byte2];
    /* Xlib gives a character the font does not have all-zero metrics. */
    if (!c->width && !c->lbearing && !c->rbearing && !c->ascent && !c->descent)
        return nullptr;
    return c;
}

static bool hasInk(const XCharStruct *c)
{
    return c && c->rbearing > c->lbearing && c->ascent + c->descent > 0;
}

/*
 * Control codes are text only in a font whose glyphs are all control codes
 * (a cursor font such as olcursor): libXm draws every byte of a text
 * component, 0x00 to 0x1f and 0x7f too, as the font's glyph.
 */
static bool printable(Code code)
{
    return code >= 0x20 && code != 0x7f;
}

/* Whether the font shows every character: spaces exist, every other one has ink. */
static bool canShow(const XFontStruct *font, const Codes &codes)
{
    for (Code c : codes) {
        const XCharStruct *glyph = glyphOf(font, c);
        if (!glyph || (c != ' ' && !hasInk(glyph)))
            return false;
    }
    return true;
}

/*
 * The printable characters from `first` to `last` whose glyphs have ink, or
 * with `controls` the control codes among them.
 */
static Codes inkedCodes(const XFontStruct *font, Code first, Code last, bool controls = false)
{
    Codes codes;
    for (unsigned row = font->min_byte1; row <= font->max_byte1; row++)
        for (unsigned column = font->min_char_or_byte2; column <= font->max_char_or_byte2;
             column++) {
            Code code = row << 8 | column;
            if (code >= first && code <= last && printable(code) != controls &&
                hasInk(glyphOf(font, code)))
                codes.push_back(code);
        }
    return codes;
}

static Codes allInkedCodes(const XFontStruct *font)
{
    return inkedCodes(font, 0, 0xffff);
}

/* A font's glyphs with ink, or, where it has none of printable codes, those of control codes. */
static Codes inkedGlyphs(const XFontStruct *font)
{
    Codes codes = allInkedCodes(font);
    return codes.empty() ? inkedCodes(font, 0, 0xffff, true) : codes;
}

/* At most `most` of the font's glyphs with ink, spread evenly over all it has. */
enum { ownGlyphsShown = 32 };

static Codes ownGlyphs(const XFontStruct *font, size_t most = ownGlyphsShown)
{
    Codes all = inkedGlyphs(font);
    if (all.size() <= most)
        return all;
    Codes picked;
    for (size_t i = 0; i < most; i++)
        picked.push_back(all[i * all.size() / most]);
    return picked;
}

/* The bytes of a text, each a character code. */
static Codes byteCodes(const std::string &text)
{
    Codes codes;
    for (unsigned char c : text)
        codes.push_back(c);
    return codes;
}

/* ---------------------------------------------------------------------------
 * The kind of font.
 */

/*
 * The font's CHARSET_REGISTRY and CHARSET_ENCODING, and its FONT, "" for
 * one it lacks (fontatoms.h).
 */
struct Charset {
    std::string registry, encoding, font;
};

static bool same(const std::string &a, const char *b)
{
    return strcasecmp(a.c_str(), b) == 0;
}

/* A registry whose name, up to its first '.', is `family`. */
static bool ofFamily(const std::string &registry, const char *family)
{
    return same(registry.substr(0, registry.find('.')), family);
}

/*
 * The 8-bit registries known here, with the codes of their own letters:
 * the first entry that matches a font's registry (and its encoding, where
 * one is given) tells.
 */
struct EightBitRegistry {
    const char *family;
    const char *encoding; /* null: any */
    Code first, last;
};

static const EightBitRegistry eightBitRegistries[] = {
    {"iso8859", "5", 0xb0, 0xef},       /* Cyrillic */
    {"iso8859", "6", 0xc1, 0xf2},       /* Arabic */
    {"iso8859", "7", 0xc1, 0xf9},       /* Greek */
    {"iso8859", "8", 0xe0, 0xfa},       /* Hebrew */
    {"iso8859", "11", 0xa1, 0xce},      /* Thai */
    {"iso8859", nullptr, 0xc0, 0xff},   /* the Latin parts: accented letters */
    {"koi8", nullptr, 0xc0, 0xff},      /* Cyrillic */
    {"microsoft", nullptr, 0xc0, 0xff}, /* Windows code pages */
    {"ibm", nullptr, 0x80, 0xaf},       /* PC code pages */
    {"bulgarian", nullptr, 0x80, 0xbf}, /* MIK */
    {"ukrainian", nullptr, 0x80, 0xaf}, /* RUSCII */
    {"paratype", nullptr, 0xc0, 0xff},  /* PT154 */
    {"tis620", nullptr, 0xa1, 0xce},    /* Thai */
    {"viscii1", nullptr, 0xc0, 0xff},   /* Vietnamese */
    {"jisx0201", nullptr, 0xb1, 0xdd},  /* katakana */
};

static const EightBitRegistry *eightBitRegistry(const Charset &charset)
{
    for (const EightBitRegistry &r : eightBitRegistries)
        if (ofFamily(charset.registry, r.family) &&
            (!r.encoding || same(charset.encoding, r.encoding)))
            return &r;
    return nullptr;
}

/* Whether the font's codes of Latin letters draw Latin letters. */
static bool drawsLatinLetters(const Charset &charset)
{
    if (same(charset.registry, "fontspecific") || same(charset.encoding, "fontspecific"))
        return false;
    if (same(charset.registry, "dec") && same(charset.encoding, "dectech"))
        return false;
    for (const char *registry : {"sunolglyph", "sunolcursor", "mulearabic"})
        if (same(charset.registry, registry))
            return false;
    /* The cursor fonts have no charset properties; their FONT tells them. */
    if (charset.registry.empty() && charset.encoding.empty())
        for (const char *cursor : {"cursor", "DECW$CURSOR"})
            if (same(charset.font, cursor))
                return false;
    return true;
}

enum class Kind { symbols, latin, eightBit, unicode, matrix, noGlyph };

static Kind kindOf(const XFontStruct *font, const Charset &charset)
{
    if (inkedGlyphs(font).empty())
        return Kind::noGlyph;
    if (ofFamily(charset.registry, "iso10646"))
        return Kind::unicode;
    if (hasRows(font))
        return Kind::matrix;
    if (!drawsLatinLetters(charset))
        return Kind::symbols;
    bool latin1 = same(charset.registry, "iso8859") && same(charset.encoding, "1");
    if ((latin1 || !eightBitRegistry(charset)) && !inkedCodes(font, 0x21, 0x7e).empty())
        return Kind::latin;
    return Kind::eightBit;
}

/* ---------------------------------------------------------------------------
 * Sample lines.
 */

/* A line of the message, in the loaded font or in the dialog's default font. */
struct Line {
    Codes codes;
    bool inFont;
    bool broken = false; /* a name line whose line feeds break it (not glyphs) */
};
using Lines = std::vector<Line>;

/* Splits a sample text at its line feeds into lines in the loaded font. */
static void addTextLines(Lines *lines, const Codes &text)
{
    lines->push_back({{}, true});
    for (Code c : text) {
        if (c == '\n')
            lines->push_back({{}, true});
        else
            lines->back().codes.push_back(c);
    }
}

/*
 * The name line, in the font when its letters are Latin ones and it shows
 * all of it, else in the default font.  A name broken to fit the dialog
 * holds line feeds, which the line's string turns into separators.
 */
static Line nameLine(const XFontStruct *font, const Charset &charset, const char *name)
{
    Codes codes = byteCodes(std::string("This is font ") + name + ".");
    Codes shown;
    for (Code c : codes)
        if (c != '\n')
            shown.push_back(c);
    return {codes, drawsLatinLetters(charset) && canShow(font, shown), true};
}

/*
 * An 8-bit font's lines: the name line, then sampleText's lines where it is
 * set, else the sentence.  A font whose codes of Latin letters draw
 * something else (`symbols`) shows what it makes of the sentence, or its
 * own glyphs where it lacks some; another 8-bit font (a known registry, or
 * one without ASCII glyphs) shows the sentence where it has it all, then a
 * line of its registry's own letters.
 */
static Lines eightBitLines(const XFontStruct *font, const Charset &charset, const char *name,
                           bool symbols)
{
    Lines lines{nameLine(font, charset, name)};
    if (appData.sampleText && *appData.sampleText) {
        addTextLines(&lines, byteCodes(appData.sampleText));
        return lines;
    }
    Codes fox = byteCodes(sentence);
    if (symbols) {
        lines.push_back({canShow(font, fox) ? fox : ownGlyphs(font), true});
        return lines;
    }
    if (canShow(font, fox))
        lines.push_back({fox, true});
    const EightBitRegistry *known = eightBitRegistry(charset);
    Codes letters = inkedCodes(font, known ? known->first : 0xc0, known ? known->last : 0xff);
    if (letters.empty())
        letters = inkedCodes(font, 0x80, 0xff);
    if (!letters.empty())
        lines.push_back({letters, true});
    if (lines.size() == 1)
        lines.push_back({ownGlyphs(font), true});
    return lines;
}

/*
 * Short samples of scripts for iso10646-1 fonts; each is shown when the
 * font has all its glyphs.  Hebrew and Arabic are given in the order in
 * which they are seen (core fonts draw left to right), Arabic in its
 * presentation forms.
 */
static const char16_t *const scriptSamples[] = {
    u"The quick brown fox",
    u"\u00c7a Gr\u00f6\u00dfe \u0141\u00f3d\u017a",             /* Ça Größe Łódź */
    u"\u0395\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac",         /* Ελληνικά */
    u"\u041a\u0438\u0440\u0438\u043b\u043b\u0438\u0446\u0430",   /* Кириллица */
    u"\u0540\u0561\u0575\u0565\u0580\u0565\u0576",               /* Հայերեն */
    u"\u10e5\u10d0\u10e0\u10d7\u10e3\u10da\u10d8",               /* ქართული */
    u"\u05ea\u05d9\u05e8\u05d1\u05e2",                           /* עברית */
    u"\ufe94\ufef4\ufe91\ufeae\ufecc\ufedf\ufe8d",               /* العربية */
    u"\u0e44\u0e17\u0e22",                                       /* ไทย */
    u"\u3072\u3089\u304c\u306a \u30ab\u30bf\u30ab\u30ca",        /* ひらがな カタカナ */
    u"\u6f22\u5b57",                                             /* 漢字 */
    u"\ud55c\uad6d\uc5b4",                                       /* 한국어 */
    u"\u2211\u221a\u221e\u2260 \u2190\u2192",                    /* ∑√∞≠ ←→ */
};

size_t scriptSampleCount()
{
    return sizeof scriptSamples / sizeof scriptSamples[0];
}

const char16_t *scriptSample(size_t index)
{
    return scriptSamples[index];
}

static Codes scriptLine(const XFontStruct *font)
{
    Codes line;
    for (const char16_t *sample : scriptSamples) {
        Codes codes;
        for (const char16_t *c = sample; *c; c++)
            codes.push_back(*c);
        if (!canShow(font, codes))
            continue;
        if (!line.empty()) {
            /* Two spaces, or an ideographic one in a font of wide glyphs only. */
            Codes gap = {' ', ' '};
            if (!glyphOf(font, ' '))
                gap = {0x3000};
            if (glyphOf(font, gap.front()))
                line.insert(line.end(), gap.begin(), gap.end());
        }
        line.insert(line.end(), codes.begin(), codes.end());
    }
    return line;
}

/* ---------------------------------------------------------------------------
 * The sample text resources.
 */

/* The code of the UTF-8 sequence at `*p`, which it moves past; -1 for a malformed one. */
static long decodeUtf8(const unsigned char **p)
{
    const unsigned char *s = *p;
    unsigned lead = *s++;
    int more = lead < 0x80 ? 0 : lead >= 0xc2 && lead <= 0xdf ? 1 : lead >= 0xe0 && lead <= 0xef ? 2
             : lead >= 0xf0 && lead <= 0xf4 ? 3 : -1;
    if (more < 0)
        return -1;
    static const long smallest[] = {0, 0x80, 0x800, 0x10000};
    long code = more ? lead & (0x3f >> more) : lead;
    for (int i = 0; i < more; i++, s++) {
        if ((*s & 0xc0) != 0x80)
            return -1;
        code = code << 6 | (*s & 0x3f);
    }
    if (code < smallest[more] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
        return -1;
    *p = s;
    return code;
}

/*
 * The characters of a sampleTextUCS value, or what is wrong with it in
 * `problem`: not UTF-8.  Characters beyond U+FFFF are taken: the
 * client-side faces that have them draw them, and a core font, whose codes
 * end at 0xFFFF, has none of them.
 */
static Codes ucsCodes(const char *text, std::string *problem)
{
    Codes codes;
    for (auto *p = reinterpret_cast<const unsigned char *>(text); *p;) {
        size_t at = p - reinterpret_cast<const unsigned char *>(text) + 1;
        long code = decodeUtf8(&p);
        if (code < 0) {
            char why[120];
            snprintf(why, sizeof why, "is not UTF-8 (byte %zu)", at);
            *problem = why;
            return {};
        }
        codes.push_back(static_cast<Code>(code));
    }
    return codes;
}

/*
 * A sampleText16 value, a byte pair per character (byte1, then byte2).  In a
 * font whose rows lie below 0x80 a pair with both high bits set is taken
 * without them, so that EUC-JP, EUC-KR and EUC-CN text shows in jisx0208,
 * ksc5601 and gb2312 fonts.
 */
static Codes pairCodes(const char *text, const XFontStruct *font)
{
    Codes codes;
    for (auto *p = reinterpret_cast<const unsigned char *>(text); p[0] && p[1]; p += 2) {
        Code code = p[0] << 8 | p[1];
        if (font && font->max_byte1 < 0x80 && (code & 0x8080) == 0x8080)
            code &= 0x7f7f;
        codes.push_back(code);
    }
    return codes;
}

static void warnSampleText(XtAppContext app, const char *resource, const std::string &problem)
{
    String params[2] = {const_cast<String>(resource), const_cast<String>(problem.c_str())};
    Cardinal count = 2;
    XtAppWarningMsg(app, "badSampleText", resource, "KestrinError",
                    "%s %s: the built-in sample is shown", params, &count);
}

void checkSampleTexts(XtAppContext app)
{
    struct Check {
        const char *resource;
        String *value;
        int bytesPerCharacter; /* 0: UTF-8 */
    } checks[] = {
        {"sampleText", &appData.sampleText, 1},
        {"sampleText16", &appData.sampleText16, 2},
        {"sampleTextUCS", &appData.sampleTextUCS, 0},
    };
    for (Check &check : checks) {
        const char *text = *check.value;
        if (!text || !*text)
            continue;
        size_t bytes = strlen(text);
        std::string problem;
        size_t characters = check.bytesPerCharacter ? bytes / check.bytesPerCharacter
                                                    : ucsCodes(text, &problem).size();
        char why[120] = "";
        if (check.bytesPerCharacter == 2 && bytes % 2)
            snprintf(why, sizeof why, "has %s bytes, not a whole number of byte pairs",
                     groupedCount(static_cast<long>(bytes)).c_str());
        else if (problem.empty() && characters > sampleTextLimit)
            snprintf(why, sizeof why, "has %s characters, more than %d",
                     groupedCount(static_cast<long>(characters)).c_str(), sampleTextLimit);
        if (*why)
            problem = why;
        if (!problem.empty()) {
            warnSampleText(app, check.resource, problem);
            *check.value = nullptr;
        }
    }
}

/* ---------------------------------------------------------------------------
 * The message of each kind.
 */

static Lines unicodeLines(const XFontStruct *font, const Charset &charset, const char *name)
{
    Lines lines{nameLine(font, charset, name)};
    if (appData.sampleTextUCS && *appData.sampleTextUCS) {
        std::string problem;
        addTextLines(&lines, ucsCodes(appData.sampleTextUCS, &problem));
        return lines;
    }
    Codes line = scriptLine(font);
    lines.push_back({line.empty() ? ownGlyphs(font) : line, true});
    return lines;
}

/* Common characters of 2-byte registries, in their own codes (GL for the -0 ones). */
struct MatrixRegistry {
    const char *family;
    std::vector<Code> line;
};

static const MatrixRegistry matrixRegistries[] = {
    /* 日本語　ひらがな　カタカナ　漢字 */
    {"jisx0208", {0x467c, 0x4b5c, 0x386c, 0x2121, 0x2452, 0x2469, 0x242c, 0x244a, 0x2121, 0x252b,
                  0x253f, 0x252b, 0x254a, 0x2121, 0x3441, 0x3b7a}},
    /* 한국어　한글　漢字 */
    {"ksc5601", {0x4751, 0x3139, 0x3e6e, 0x2121, 0x4751, 0x315b, 0x2121, 0x7953, 0x6d2e}},
    /* 中文　汉字　简体字 */
    {"gb2312", {0x5650, 0x4e44, 0x2121, 0x3a3a, 0x5756, 0x2121, 0x3c72, 0x4c65, 0x5756}},
    /* 中文　漢字　繁體字 */
    {"big5", {0xa4a4, 0xa4e5, 0xa140, 0xba7e, 0xa672, 0xa140, 0xc163, 0xc5e9, 0xa672}},
};

/*
 * The fixed line of a known registry, less the characters the font lacks:
 * a blank (a glyph without ink) only between two that it shows.
 */
static Codes commonCharacters(const XFontStruct *font, const Charset &charset)
{
    Codes line;
    if (!same(charset.encoding, "0"))
        return line;
    for (const MatrixRegistry &r : matrixRegistries) {
        if (!ofFamily(charset.registry, r.family))
            continue;
        Code blank = 0; /* a blank due before the next character shown */
        for (Code c : r.line) {
            const XCharStruct *glyph = glyphOf(font, c);
            if (hasInk(glyph)) {
                if (blank)
                    line.push_back(blank);
                line.push_back(c);
                blank = 0;
            } else if (glyph && !line.empty()) {
                blank = c;
            }
        }
    }
    return line;
}

static Lines matrixLines(const XFontStruct *font, const Charset &charset, const char *name)
{
    Lines lines{nameLine(font, charset, name)};
    if (appData.sampleText16 && *appData.sampleText16) {
        lines.push_back({pairCodes(appData.sampleText16, font), true});
        return lines;
    }
    Codes line = commonCharacters(font, charset);
    lines.push_back({line.empty() ? ownGlyphs(font) : line, true});
    return lines;
}

static Lines noGlyphLines(const XFontStruct *font, const Charset &charset, const char *name)
{
    return {nameLine(font, charset, name), {byteCodes(noGlyphNote), false}};
}

/* ---------------------------------------------------------------------------
 * The glyphs of a font without a per-character table.
 */

/* Whether Xlib's metrics leave unknown which codes of the font's range have a glyph. */
static bool holesUnknown(const XFontStruct *font)
{
    return !font->per_char && !font->all_chars_exist;
}

/*
 * The codes a message of `font` may use: the name line's, those of the
 * built-in lines, the blanks between samples, and for a font with rows 256
 * codes spread over its range (its own glyphs, where it shows none of the
 * built-in lines); an 8-bit font's whole range.
 */
static Codes candidateCodes(const XFontStruct *font, const char *name)
{
    Codes codes = byteCodes(std::string("This is font ") + name + "." + sentence);
    codes.push_back(0x3000);
    for (const char16_t *sample : scriptSamples)
        for (const char16_t *c = sample; *c; c++)
            codes.push_back(*c);
    for (const MatrixRegistry &r : matrixRegistries)
        codes.insert(codes.end(), r.line.begin(), r.line.end());
    unsigned columns = font->max_char_or_byte2 >= font->min_char_or_byte2
                           ? font->max_char_or_byte2 - font->min_char_or_byte2 + 1 : 0;
    unsigned rows = font->max_byte1 >= font->min_byte1 ? font->max_byte1 - font->min_byte1 + 1 : 0;
    unsigned total = rows * columns, spread = hasRows(font) ? 256 : total;
    for (unsigned i = 0; i < total && i < spread; i++) {
        unsigned at = total <= spread ? i : static_cast<unsigned>(uint64_t(i) * total / spread);
        codes.push_back((font->min_byte1 + at / columns) << 8 | (font->min_char_or_byte2 + at % columns));
    }
    Codes inRange;
    for (Code c : codes)
        if (glyphOf(font, c) && std::find(inRange.begin(), inRange.end(), c) == inRange.end())
            inRange.push_back(c);
    return inRange;
}

/*
 * Which of `codes` the font `font` (without a per-character table, so every
 * glyph has its max_bounds) has, and whether each has ink: each is drawn in
 * a cell of its own of one 1-bit pixmap, after the default character's
 * cell, and the pixmap is read back with one XGetImage.  The server draws a
 * code the font lacks as the default character, or not at all: a cell like
 * the default character's is a code the font lacks, unless it is the
 * default character; a blank cell is a space (U+0020, U+3000) of the font,
 * any other blank code one it lacks.  False where the pixmap would be too
 * large (more than 4M pixels, half a megabyte of image).
 */
static bool drawnGlyphs(Display *display, XFontStruct *font, const Codes &codes,
                        std::map<Code, bool> *drawn)
{
    const XCharStruct &m = font->max_bounds;
    int width = m.rbearing - m.lbearing, height = m.ascent + m.descent;
    enum { across = 32, mostPixels = 1 << 22 };
    int cells = static_cast<int>(codes.size()) + 1;
    int down = (cells + across - 1) / across;
    if (width <= 0 || height <= 0 || width > 256 || height > 256 ||
        long(across) * width * down * height > mostPixels)
        return false;
    Pixmap pixmap = XCreatePixmap(display, DefaultRootWindow(display), across * width,
                                  down * height, 1);
    XGCValues values;
    values.foreground = 0;
    values.font = font->fid;
    GC gc = XCreateGC(display, pixmap, GCForeground | GCFont, &values);
    XFillRectangle(display, pixmap, gc, 0, 0, across * width, down * height);
    XSetForeground(display, gc, 1);
    auto draw = [&](int cell, Code code) {
        int x = cell % across * width - m.lbearing, y = cell / across * height + m.ascent;
        if (hasRows(font)) {
            XChar2b c = {static_cast<unsigned char>(code >> 8), static_cast<unsigned char>(code)};
            XDrawString16(display, pixmap, gc, x, y, &c, 1);
        } else {
            char c = static_cast<char>(code);
            XDrawString(display, pixmap, gc, x, y, &c, 1);
        }
    };
    Code defaultChar = font->default_char;
    draw(0, defaultChar);
    for (size_t i = 0; i < codes.size(); i++)
        draw(static_cast<int>(i) + 1, codes[i]);
    XImage *image = XGetImage(display, pixmap, 0, 0, across * width, down * height, 1, XYPixmap);
    XFreeGC(display, gc);
    XFreePixmap(display, pixmap);
    if (!image)
        return false;
    auto bits = [&](int cell) {
        std::vector<bool> cellBits;
        int x0 = cell % across * width, y0 = cell / across * height;
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++)
                cellBits.push_back(XGetPixel(image, x0 + x, y0 + y) != 0);
        return cellBits;
    };
    std::vector<bool> missing = bits(0);
    for (size_t i = 0; i < codes.size(); i++) {
        std::vector<bool> cell = bits(static_cast<int>(i) + 1);
        bool ink = std::find(cell.begin(), cell.end(), true) != cell.end();
        if (ink && (cell != missing || codes[i] == defaultChar))
            (*drawn)[codes[i]] = true;
        else if (!ink && (codes[i] == ' ' || codes[i] == 0x3000))
            (*drawn)[codes[i]] = false;
    }
    XDestroyImage(image);
    return true;
}

/* ---------------------------------------------------------------------------
 * The compound string and its render table.
 */

/* A rendition of a render table and the font it draws with. */
struct Face {
    const char *tag;
    XmRendition rendition; /* a copy, to be freed */
    bool pairs;            /* its text is given as byte pairs */
};

static bool drawsPairs(XmRendition rendition)
{
    XFontStruct *font = renditionCoreFont(rendition);
    return font && hasRows(font);
}

/*
 * The message label's default rendition: the one of the default tag, else
 * its first.  Its tag is the label's own (freed with the tags).
 */
static Face defaultFace(Widget label, std::vector<XmStringTag> *tags)
{
    XmRenderTable table = nullptr;
    XtVaGetValues(label, XmNrenderTable, &table, nullptr);
    XmStringTag *list = nullptr;
    int count = table ? XmRenderTableGetTags(table, &list) : 0;
    tags->assign(list, list + count);
    XtFree(reinterpret_cast<char *>(list));
    const char *tag = nullptr;
    for (XmStringTag t : *tags)
        if (strcmp(t, XmFONTLIST_DEFAULT_TAG) == 0)
            tag = t;
    if (!tag && !tags->empty())
        tag = tags->front();
    XmRendition rendition =
        tag ? XmRenderTableGetRendition(table, const_cast<char *>(tag)) : nullptr;
    return {tag, rendition, rendition && drawsPairs(rendition)};
}

static Face fontFace(Widget label, XFontStruct *font)
{
    XmRendition rendition = createLoadedRendition(label, sampleRenditionTag, XmFONT_IS_FONT, font);
    return {sampleRenditionTag, rendition, hasRows(font)};
}

/*
 * One line as a text component in its face; characters that an 8-bit face
 * cannot take are left out.
 */
static XmString lineString(const Face &face, const Codes &codes)
{
    std::string bytes;
    for (Code c : codes) {
        if (c > 0xffff || (!face.pairs && c > 0xff))
            continue;
        if (face.pairs)
            bytes += static_cast<char>(c >> 8);
        bytes += static_cast<char>(c & 0xff);
    }
    XmString tag = XmStringComponentCreate(XmSTRING_COMPONENT_TAG, strlen(face.tag),
                                           const_cast<char *>(face.tag));
    if (bytes.empty())
        return tag;
    XmString text = XmStringComponentCreate(XmSTRING_COMPONENT_TEXT, bytes.size(),
                                            const_cast<char *>(bytes.data()));
    return XmStringConcatAndFree(tag, text);
}

static SampleMessage composedMessage(Widget label, XFontStruct *font, const Lines &lines)
{
    std::vector<XmStringTag> tags;
    Face fallback = defaultFace(label, &tags);
    Face sample = fontFace(label, font);
    const Face &dialog = fallback.rendition ? fallback : sample;

    SampleMessage message;
    for (size_t i = 0; i < lines.size(); i++) {
        /*
         * A broken name line's parts, each a line of its own; in another line
         * a line feed is the font's glyph of code 0x0a.
         */
        Codes part;
        for (size_t k = 0; k <= lines[i].codes.size(); k++) {
            if (k < lines[i].codes.size() && (!lines[i].broken || lines[i].codes[k] != '\n')) {
                part.push_back(lines[i].codes[k]);
                continue;
            }
            if (message.text)
                message.text = XmStringConcatAndFree(message.text, XmStringSeparatorCreate());
            XmString line = lineString(lines[i].inFont ? sample : dialog, part);
            message.text = message.text ? XmStringConcatAndFree(message.text, line) : line;
            part.clear();
        }
    }
    XmRendition renditions[2] = {sample.rendition, fallback.rendition};
    message.renderTable =
        XmRenderTableAddRenditions(nullptr, renditions, fallback.rendition ? 2 : 1, XmMERGE_NEW);
    for (XmRendition r : renditions)
        if (r)
            XmRenditionFree(r);
    for (XmStringTag t : tags)
        XtFree(t);
    return message;
}

/* The width of a line of `text` (bytes) in `font`, a byte pair each in a font with rows. */
static int textWidth(XFontStruct *font, const std::string &text)
{
    if (!hasRows(font))
        return XTextWidth(font, text.data(), static_cast<int>(text.size()));
    std::vector<XChar2b> pairs;
    for (unsigned char c : text)
        pairs.push_back({0, c});
    return XTextWidth16(font, pairs.data(), static_cast<int>(pairs.size()));
}

/*
 * `name` broken where the name line would be wider than `widest`: measured
 * in the font where the line is drawn in it, else in the label's default font.
 */
static std::string brokenName(Widget label, XFontStruct *font, const Charset &charset, Kind kind,
                              const char *name, int widest)
{
    XFontStruct *measure = font;
    std::vector<XmStringTag> tags;
    Face fallback{nullptr, nullptr, false};
    if (kind != Kind::latin && !nameLine(font, charset, name).inFont) {
        fallback = defaultFace(label, &tags);
        measure = fallback.rendition ? renditionCoreFont(fallback.rendition) : nullptr;
    }
    std::string broken = name;
    const std::string prefix = "This is font ", suffix = ".";
    if (measure) {
        broken = breakNameLine(prefix, name, suffix, widest, [&](const std::string &text) {
            return textWidth(measure, text);
        });
        broken = broken.substr(prefix.size(), broken.size() - prefix.size() - suffix.size());
    }
    if (fallback.rendition)
        XmRenditionFree(fallback.rendition);
    for (XmStringTag t : tags)
        XtFree(t);
    return broken;
}

/*
 * The codes of the characters asked that the font has a glyph for, by its
 * charset's map, and the code of a space (or an ideographic one) to put
 * after them; none when it has neither.
 */
static Codes askedCodes(const XFontStruct *font, const Charset &charset,
                        const std::vector<int32_t> &asked, Code *space)
{
    Codes codes;
    *space = 0;
    if (asked.empty())
        return codes;
    CharsetMap map(charset.registry, charset.encoding);
    for (int32_t c : asked) {
        long code = map.fromUnicode(c);
        if (code > 0 && code != '\n' && glyphOf(font, Code(code)))
            codes.push_back(Code(code));
    }
    for (int32_t blank : {0x20, 0x3000}) {
        long code = map.fromUnicode(blank);
        if (code > 0 && glyphOf(font, Code(code))) {
            *space = Code(code);
            break;
        }
    }
    return codes;
}

/* The line after the name, in the font, begins with the characters asked. */
static Lines withAsked(Lines lines, const Codes &asked, Code space)
{
    if (asked.empty() || lines.size() < 2 || !lines[1].inFont)
        return lines;
    Codes first = asked;
    if (space && !lines[1].codes.empty())
        first.push_back(space);
    lines[1].codes.insert(lines[1].codes.begin(), first.begin(), first.end());
    return lines;
}

SampleMessage sampleMessage(Widget label, XFontStruct *font, const FontAtomNames &atoms,
                            const char *name, char *buffer, size_t size, int widest,
                            const std::vector<int32_t> &asked)
{
    Charset charset{atoms.registry, atoms.encoding, atoms.font};
    const Kind kind = kindOf(font, charset);
    const std::string broken = brokenName(label, font, charset, kind, name, widest);
    name = broken.c_str();
    /* Without a per-character table the glyphs drawn tell (drawnGlyphs). */
    std::map<Code, bool> drawn;
    struct DrawnTable {
        ~DrawnTable() { drawnTable = nullptr; }
    } forThisFont;
    if (kind != Kind::latin && kind != Kind::noGlyph && holesUnknown(font) &&
        drawnGlyphs(XtDisplayOfObject(label), font, candidateCodes(font, name), &drawn))
        drawnTable = &drawn;
    Code space = 0;
    const Codes first = kind == Kind::noGlyph ? Codes() : askedCodes(font, charset, asked, &space);
    switch (kind) {
    case Kind::latin:
        break;
    case Kind::symbols:
        return composedMessage(label, font,
                               withAsked(eightBitLines(font, charset, name, true), first, space));
    case Kind::eightBit:
        return composedMessage(label, font,
                               withAsked(eightBitLines(font, charset, name, false), first, space));
    case Kind::unicode:
        return composedMessage(label, font,
                               withAsked(unicodeLines(font, charset, name), first, space));
    case Kind::matrix:
        return composedMessage(label, font,
                               withAsked(matrixLines(font, charset, name), first, space));
    case Kind::noGlyph:
        return composedMessage(label, font, noGlyphLines(font, charset, name));
    }
    if (appData.sampleText && *appData.sampleText)
        snprintf(buffer, size, customSampleFormat, name, appData.sampleText);
    else
        snprintf(buffer, size, sampleFormat, name);
    /* The characters asked, at their codes (bytes: an 8-bit Latin font's), after the name line. */
    std::string text = buffer;
    std::string bytes;
    for (Code c : first)
        if (c <= 0xff)
            bytes += static_cast<char>(c);
    size_t lineFeed = text.find('\n');
    if (!bytes.empty() && lineFeed != std::string::npos) {
        if (space && space <= 0xff && lineFeed + 1 < text.size())
            bytes += static_cast<char>(space);
        text.insert(lineFeed + 1, bytes);
        snprintf(buffer, size, "%s", text.c_str());
    }
    SampleMessage message;
    message.text = XmStringCreateLtoR(buffer, defaultCharset);
    message.renderTable = XmFontListCreate(font, defaultCharset);
    return message;
}
