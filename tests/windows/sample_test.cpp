// What the sample dialog draws in which font, for a fixture font of every
// kind (tests/fixtures/make-sample-fonts.sh), read off the message label's
// compound string and render table in the test's own process; the sample
// text resources and their bad values.
#include <gtest/gtest.h>

#include "inprocess.h"
#include "xmtext.h"
#include "windows/appdata.h"

#include <X11/Xatom.h>
#include <Xm/MessageB.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

using namespace harness;

// The atoms whose names the program's own code asks Xlib for, one entry per
// call: this test program's XGetAtomName and XGetAtomNames take the place of
// Xlib's and hand each call on to it.  Calls from the libraries (libXm asks
// for a font's registry as it draws) are not counted.
static std::vector<std::vector<Atom>> atomNameCalls;

static bool fromProgram(void *caller)
{
    Dl_info where{}, program{};
    return dladdr(caller, &where) && dladdr(reinterpret_cast<void *>(&startUp), &program) &&
           where.dli_fbase == program.dli_fbase;
}

extern "C" char *XGetAtomName(Display *display, Atom atom)
{
    using Real = char *(*)(Display *, Atom);
    static Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "XGetAtomName"));
    if (fromProgram(__builtin_return_address(0)))
        atomNameCalls.push_back({atom});
    return real(display, atom);
}

extern "C" Status XGetAtomNames(Display *display, Atom *atoms, int count, char **names)
{
    using Real = Status (*)(Display *, Atom *, int, char **);
    static Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "XGetAtomNames"));
    if (fromProgram(__builtin_return_address(0)))
        atomNameCalls.emplace_back(atoms, atoms + count);
    return real(display, atoms, count, names);
}

namespace {

using Codes = std::vector<unsigned>;

Codes ascii(const std::string &text)
{
    Codes codes;
    for (unsigned char c : text)
        codes.push_back(c);
    return codes;
}

Codes ucs(const std::u16string &text) { return Codes(text.begin(), text.end()); }

Codes range(unsigned first, unsigned last)
{
    Codes codes;
    for (unsigned c = first; c <= last; c++)
        codes.push_back(c);
    return codes;
}

Codes nameLine(const std::string &font) { return ascii("This is font " + font + "."); }

const std::string sentence = "The quick brown fox jumps over the lazy dog.";

// One line of the message: its characters and whether the loaded font draws
// them (else the dialog's default font does).
struct Line {
    Codes codes;
    bool inFont;
};

using Segments = std::vector<std::vector<Segment>>;  // by line

bool hasRows(const XFontStruct *font) { return font->min_byte1 || font->max_byte1; }

// The bytes of `codes` as a font draws them: pairs where it has rows.
std::string bytesFor(const XFontStruct *font, const Codes &codes)
{
    std::string bytes;
    for (unsigned c : codes) {
        if (hasRows(font))
            bytes += static_cast<char>(c >> 8);
        bytes += static_cast<char>(c & 0xff);
    }
    return bytes;
}

std::vector<std::string> tagsOf(Widget w)
{
    std::vector<std::string> tags;
    for (const Rendition &r : renditionsOf(w))
        tags.push_back(r.tag);
    return tags;
}

// The font of the rendition of `tag`, or null.
XFontStruct *renditionFont(Widget w, const std::string &tag)
{
    for (const Rendition &r : renditionsOf(w))
        if (r.tag == tag)
            return r.font;
    return nullptr;
}

std::string atomText(Display *dpy, Atom atom)
{
    char *name = atom ? XGetAtomName(dpy, atom) : nullptr;
    std::string text = name ? name : "";
    XFree(name);
    return text;
}

// The name in a font's FONT property.
std::string fontName(Display *dpy, XFontStruct *font)
{
    unsigned long atom = 0;
    return font && XGetFontProperty(font, XA_FONT, &atom) ? atomText(dpy, atom) : "";
}

// The metrics Xlib has for `code`; null outside the font's ranges and
// where they are all zero, as Xlib gives a glyph the font lacks.
const XCharStruct *glyphOf(const XFontStruct *f, unsigned code)
{
    unsigned b1 = code >> 8, b2 = code & 0xff, first = f->min_char_or_byte2, last = f->max_char_or_byte2;
    if (b1 < f->min_byte1 || b1 > f->max_byte1 || b2 < first || b2 > last)
        return nullptr;
    const XCharStruct *c = f->per_char ? f->per_char + (b1 - f->min_byte1) * (last - first + 1) + (b2 - first)
                                       : &f->max_bounds;
    bool none = !(c->width | c->lbearing | c->rbearing | c->ascent | c->descent);
    return none ? nullptr : c;
}

// The width of a line as Xlib measures it in `font`, and the font's height.
struct Extent {
    int width, height;
};

Extent extentOf(XFontStruct *font, const Codes &codes)
{
    int direction, ascent, descent;
    XCharStruct overall{};
    if (hasRows(font)) {
        std::vector<XChar2b> chars;
        for (unsigned c : codes)
            chars.push_back({static_cast<unsigned char>(c >> 8), static_cast<unsigned char>(c & 0xff)});
        XTextExtents16(font, chars.data(), static_cast<int>(chars.size()), &direction, &ascent,
                       &descent, &overall);
    } else {
        std::string bytes = bytesFor(font, codes);
        XTextExtents(font, bytes.data(), static_cast<int>(bytes.size()), &direction, &ascent,
                     &descent, &overall);
    }
    return {std::max<int>(overall.width, overall.rbearing), ascent + descent};
}

// Arms the button of `font` and returns the message box of the dialog it opens.
Widget armSample(const App &app, const std::string &font)
{
    Widget button = XtNameToWidget(rowColumnOf(app.toplevel), font.c_str());
    EXPECT_NE(button, nullptr) << font;
    if (!button)
        return nullptr;
    Widget clip = XtParent(XtParent(button));
    size_t before = popupsOf(clip).size();
    armButton(button);
    processEvents(app);
    auto shells = popupsOf(clip);
    EXPECT_EQ(shells.size(), before + 1);
    if (shells.size() != before + 1)
        return nullptr;
    auto children = childrenOf(shells.back());
    return children.empty() ? nullptr : children.front();
}

Widget messageLabel(Widget box) { return XmMessageBoxGetChild(box, XmDIALOG_MESSAGE_LABEL); }

XmString messageOf(Widget box)
{
    XmString s = nullptr;
    XtVaGetValues(messageLabel(box), XmNlabelString, &s, nullptr);
    return s;
}

std::string byteStream(XmString s)
{
    unsigned char *stream = nullptr;
    unsigned int n = s ? XmCvtXmStringToByteStream(s, &stream) : 0;
    std::string bytes(reinterpret_cast<char *>(stream), n);
    XtFree(reinterpret_cast<char *>(stream));
    return bytes;
}

// The message as an 8-bit Latin font has it: the text made with
// XmStringCreateLtoR and the default charset, the font list of
// XmFontListCreate of the loaded font, whose FONT is `font`.
void expectLatinForm(Widget box, const std::string &text, const std::string &font)
{
    Widget label = messageLabel(box);
    XmString expected = XmStringCreateLtoR(const_cast<char *>(text.c_str()),
                                           const_cast<char *>(XmSTRING_DEFAULT_CHARSET));
    XmString shown = messageOf(box);
    EXPECT_EQ(byteStream(shown), byteStream(expected));
    XmStringFree(expected);
    XmStringFree(shown);

    XFontStruct *loaded = firstFont(label);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(fontName(XtDisplayOfObject(label), loaded), font);
    XmFontList list = XmFontListCreate(loaded, const_cast<char *>(XmSTRING_DEFAULT_CHARSET));
    XmFontContext context;
    ASSERT_TRUE(XmFontListInitFontContext(&context, list));
    XmStringCharSet tag = nullptr;
    XFontStruct *entry = nullptr;
    ASSERT_TRUE(XmFontListGetNextFont(context, &tag, &entry));
    EXPECT_EQ(tagsOf(label), std::vector<std::string>{tag});
    XtFree(tag);
    XmFontListFreeFontContext(context);
    XmFontListFree(list);
}

// The message is `lines`, each one text component drawn in the loaded font
// (whose FONT is `font`, given as byte pairs when `pairs`) or in the
// dialog's default font, the one its Close button has; every character of
// the loaded font's lines exists in it; the label is at least as wide and
// tall as Xlib measures what it draws, and lies within the dialog.
void expectComposed(Widget box, const std::vector<Line> &lines, const std::string &font, bool pairs)
{
    Widget label = messageLabel(box);
    Display *dpy = XtDisplayOfObject(label);
    XFontStruct *dialogFont = firstFont(XmMessageBoxGetChild(box, XmDIALOG_OK_BUTTON));
    ASSERT_NE(dialogFont, nullptr);

    XmString message = messageOf(box);
    Segments shown = segmentsOf(message);
    XmStringFree(message);
    ASSERT_EQ(shown.size(), lines.size());

    int widest = 0, height = 0;
    for (size_t i = 0; i < lines.size(); i++) {
        SCOPED_TRACE("line " + std::to_string(i + 1));
        ASSERT_EQ(shown[i].size(), 1u);
        const Segment &segment = shown[i].front();
        XFontStruct *drawn = renditionFont(label, segment.tag);
        ASSERT_NE(drawn, nullptr) << "no font for tag " << segment.tag;
        if (lines[i].inFont) {
            EXPECT_EQ(fontName(dpy, drawn), font);
            EXPECT_EQ(hasRows(drawn), pairs);
            for (unsigned c : lines[i].codes) {
                const XCharStruct *glyph = glyphOf(drawn, c);
                EXPECT_TRUE(glyph) << std::hex << "U+" << c << " missing";
                if (glyph && c != ' ' && c != 0x2121) { // blanks
                    EXPECT_GT(glyph->rbearing, glyph->lbearing) << std::hex << c << " has no ink";
                }
            }
        } else {
            EXPECT_EQ(drawn->fid, dialogFont->fid) << fontName(dpy, drawn);
        }
        EXPECT_EQ(segment.bytes, bytesFor(drawn, lines[i].codes));
        Extent e = extentOf(drawn, lines[i].codes);
        widest = std::max(widest, e.width);
        height += e.height;
    }

    Dimension width = 0, labelHeight = 0, boxWidth = 0, boxHeight = 0;
    Position x = 0, y = 0;
    XtVaGetValues(label, XmNwidth, &width, XmNheight, &labelHeight, XmNx, &x, XmNy, &y, nullptr);
    XtVaGetValues(box, XmNwidth, &boxWidth, XmNheight, &boxHeight, nullptr);
    EXPECT_GE(width, widest);
    EXPECT_GE(labelHeight, height);
    EXPECT_LE(x + width, boxWidth);
    EXPECT_LE(y + labelHeight, boxHeight);
}

// The message of `lines` in the 8-bit Latin form, or composed.
void expectMessage(Widget box, bool latin, const std::vector<Line> &lines, const std::string &font,
                   bool pairs)
{
    if (!latin)
        return expectComposed(box, lines, font, pairs);
    std::string text;
    for (const Line &line : lines) {
        if (!text.empty())
            text += '\n';
        for (unsigned c : line.codes)
            text += static_cast<char>(c);
    }
    expectLatinForm(box, text, font);
}

// The iso10646-1 fixture's line: the samples whose glyphs it has.
const std::u16string unicodeSample = u"The quick brown fox  \u00c7a Gr\u00f6\u00dfe \u0141\u00f3d\u017a  "
                                     u"\u0395\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac";
const std::string alias = "-kestrin-alias-medium-r-normal--13-120-75-75-c-80-iso8859-1";
const std::string smallName = "-kestrin-fixture-medium-r-normal--13-120-75-75-c-80-iso8859-1";

}  // namespace

struct KindCase {
    const char *label;
    std::string button;   // the name armed
    std::string font;     // the loaded font's FONT property
    bool latin;           // the message is made as for an 8-bit Latin font
    bool pairs;           // the font's lines are given as byte pairs
    std::vector<Line> lines;
};

void PrintTo(const KindCase &c, std::ostream *os) { *os << c.label; }

// A font whose letters are not Latin ones, listed as `button`, whose FONT
// is `font` (the name listed if empty).
KindCase symbolCase(const char *label, const std::string &button, const std::string &font = "")
{
    return {label, button, font.empty() ? button : font, false, false,
            {{nameLine(button), false}, {ascii(sentence), true}}};
}

const std::string latinAliasedSpecific =
    "-kestrin-alias-medium-r-normal--13-120-75-75-c-80-adobe-fontspecific";

std::vector<KindCase> kindCases()
{
    const Codes note = ascii("This font has no printable glyph.");
    return {
        {"Latin1", "ksample-latin", "ksample-latin", true, false,
         {{nameLine("ksample-latin"), true}, {ascii(sentence), true}}},
        {"NoRegistry", "kf-small", smallName, true, false,
         {{nameLine("kf-small"), true}, {ascii(sentence), true}}},
        // The name line, the sentence and the Cyrillic letters of ISO 8859-5
        // (0xb0 to 0xef; the font has 0xa1 to 0xff).
        {"Cyrillic", "ksample-cyrillic", "ksample-cyrillic", false, false,
         {{nameLine("ksample-cyrillic"), true}, {ascii(sentence), true}, {range(0xb0, 0xef), true}}},
        // A known 8-bit encoding with some ASCII but neither the sentence nor
        // anything above 0x7f: the glyphs it has.
        {"CyrillicWithoutLetters", "ksample-cyrdigits", "ksample-cyrdigits", false, false,
         {{nameLine("ksample-cyrdigits"), false}, {range(0x21, 0x40), true}}},
        {"Unicode", "ksample-unicode", "ksample-unicode", false, true,
         {{nameLine("ksample-unicode"), true}, {ucs(unicodeSample), true}}},
        // An alias that reads like an iso8859-1 font: the font itself tells.
        {"AliasOfUnicode", alias, "ksample-unicode", false, true,
         {{nameLine(alias), true}, {ucs(unicodeSample), true}}},
        // No ASCII: the name in the dialog's font; Hebrew, seen right to left.
        {"UnicodeWithoutLatin", "ksample-hebrew", "ksample-hebrew", false, true,
         {{nameLine("ksample-hebrew"), false}, {ucs(u"\u05ea\u05d9\u05e8\u05d1\u05e2"), true}}},
        // iso10646-1 of row 0 only is an 8-bit font: 8-bit text.
        {"UnicodeOneByte", "ksample-latin1ucs", "ksample-latin1ucs", false, false,
         {{nameLine("ksample-latin1ucs"), true}, {ascii("The quick brown fox"), true}}},
        // The common line of jisx0208 less カタカナ, one ideographic space
        // between the words it shows.
        {"Jisx0208", "ksample-matrix", "ksample-matrix", false, true,
         {{nameLine("ksample-matrix"), false},
          {{0x467c, 0x4b5c, 0x386c, 0x2121, 0x2452, 0x2469, 0x242c, 0x244a, 0x2121, 0x3441, 0x3b7a},
           true}}},
        // No known registry: the glyphs that have ink, in code order.
        {"UnknownRows", "ksample-rows", "ksample-rows", false, true,
         {{nameLine("ksample-rows"), false}, {range(0x3021, 0x3034), true}}},
        // Ink only at control codes (1 to 31), which libXm draws as the
        // font's glyphs: those.
        {"NoPrintableGlyph", "ksample-blank", "ksample-blank", false, false,
         {{nameLine("ksample-blank"), false}, {range(0x01, 0x1f), true}}},
        {"ControlCodesOnly", "khostile-unprintable", "khostile-unprintable", false, false,
         {{nameLine("khostile-unprintable"), false}, {range(0x01, 0x1f), true}}},
        // No ink at all: the note.
        {"NoGlyphWithInk", "ksample-inkless", "ksample-inkless", false, false,
         {{nameLine("ksample-inkless"), false}, {note, false}}},
        // No per-character table (every glyph has the same metrics), its
        // range covering what it lacks: the glyphs drawn tell.  The name
        // line in the dialog's font, the samples it has (no space between
        // them: it has none).
        {"UnicodeWithoutCharacterTable", "ksample-sparse", "ksample-sparse", false, true,
         {{nameLine("ksample-sparse"), false},
          {ucs(u"\u0395\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac\u05ea\u05d9\u05e8\u05d1\u05e2"), true}}},
        {"EightBitWithoutCharacterTable", "ksample-sparse8", "ksample-sparse8", false, false,
         {{nameLine("ksample-sparse8"), false}, {{0xb0, 0xb2, 0xb4, 0xef}, true}}},
        // Fonts whose codes of Latin letters draw something else: the name
        // line in the dialog's font, the sentence in the font itself.
        symbolCase("FontspecificEncoding", "ksample-symbol"),
        symbolCase("FontspecificRegistry", "ksample-specific"),
        symbolCase("DecTech", "ksample-dectech"),
        symbolCase("SunOpenLookGlyph", "ksample-olglyph"),
        symbolCase("MuleArabic", "ksample-mulearabic"),
        // The server's own cursor font and a cursor font of a file: no
        // charset properties, their FONT tells (in any case), also under
        // an alias.
        symbolCase("BuiltInCursor", "cursor"),
        symbolCase("CursorByFontProperty", "decw$cursor", "Decw$Cursor"),
        symbolCase("AliasOfCursor", "ksample-alias-of-cursor", "Decw$Cursor"),
        // Without the sentence's glyphs: the font's own.
        {"SunOpenLookCursorOwnGlyphs", "ksample-olcursor", "ksample-olcursor", false, false,
         {{nameLine("ksample-olcursor"), false}, {range(0x21, 0x3f), true}}},
        // No charset properties and another FONT, as `micro`: Latin.
        {"NoCharsetLatin", "ksample-nocharset", "ksample-nocharset", true, false,
         {{nameLine("ksample-nocharset"), true}, {ascii(sentence), true}}},
        // An alias named like a fontspecific font: the font itself tells.
        {"AliasNamedFontspecific", latinAliasedSpecific, "ksample-latin", true, false,
         {{nameLine(latinAliasedSpecific), true}, {ascii(sentence), true}}},
    };
}

// Each kind in the C locale and in a UTF-8 one, where libXm handles text
// tagged with the locale's charset differently.
class SampleKind : public ::testing::TestWithParam<std::tuple<KindCase, const char *>> {};

TEST_P(SampleKind, DrawsEachLineInAFontThatHasItAndIsSizedForIt)
{
    const KindCase &c = std::get<0>(GetParam());
    setenv("LANG", std::get<1>(GetParam()), 1);
    ::testing::internal::CaptureStderr();
    App app = startKestrin({"-xrm", "*fontPattern: " + c.button, "-xrm", "*maxLen: -1"});
    Widget box = armSample(app, c.button);
    std::string err = ::testing::internal::GetCapturedStderr();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(err, "");
    expectMessage(box, c.latin, c.lines, c.font, c.pairs);
}

INSTANTIATE_TEST_SUITE_P(
    Fonts, SampleKind, ::testing::Combine(::testing::ValuesIn(kindCases()), ::testing::Values("C", "C.UTF-8")),
    [](const ::testing::TestParamInfo<std::tuple<KindCase, const char *>> &info) {
        return std::string(std::get<0>(info.param).label) +
               (std::string(std::get<1>(info.param)) == "C" ? "" : "Utf8");
    });

// The same on fonts of Debian's own packages (harness::debianFontPath):
// Symbol and a DEC technical font of 75dpi, and misc's cursor and
// olcursor, whose naming lines are symbols; micro, without charset properties, and fixed
// draw Latin.
class SampleOnDebianFonts : public ::testing::TestWithParam<KindCase> {};

TEST_P(SampleOnDebianFonts, DrawsTheNameLineWhereItCanBeRead)
{
    const KindCase &c = GetParam();
    XServer server(debianFontPath("standard"));
    ::testing::internal::CaptureStderr();
    App app = startKestrin({"-display", server.display(), "-xrm", "*fontPattern: " + c.button,
                            "-xrm", "*maxLen: -1"});
    Widget box = armSample(app, c.button);
    std::string err = ::testing::internal::GetCapturedStderr();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(err, "");
    expectMessage(box, c.latin, c.lines, c.font, c.pairs);
}

const std::string symbol14 = "-adobe-symbol-medium-r-normal--14-140-75-75-p-85-adobe-fontspecific";
const std::string dectech14 = "-dec-terminal-medium-r-normal--14-140-75-75-c-80-dec-dectech";

INSTANTIATE_TEST_SUITE_P(
    Fonts, SampleOnDebianFonts,
    ::testing::Values(
        symbolCase("Symbol", symbol14, "-Adobe-Symbol-Medium-R-Normal--14-140-75-75-P-85-Adobe-FontSpecific"),
        symbolCase("DecTech", dectech14, "-DEC-Terminal-Medium-R-Normal--14-140-75-75-C-80-DEC-DECtech"),
        symbolCase("Cursor", "cursor"),
        // OPEN LOOK's cursors, all at control codes: its own glyphs.
        KindCase{"OpenLookCursor", "olcursor", "-Sun-OPEN LOOK cursor-----12-120-75-75-P-160-SunOLcursor-1",
                 false, false, {{nameLine("olcursor"), false}, {[] {
                     Codes codes = range(0x00, 0x0b), more = range(0x10, 0x1b);
                     codes.insert(codes.end(), more.begin(), more.end());
                     return codes;
                 }(), true}}},
        KindCase{"Micro", "micro", "micro", true, false, {{nameLine("micro"), true}, {ascii(sentence), true}}},
        KindCase{"Fixed", "fixed", "-Misc-Fixed-Medium-R-SemiCondensed--13-120-75-75-C-60-ISO8859-1", true,
                 false, {{nameLine("fixed"), true}, {ascii(sentence), true}}}),
    [](const ::testing::TestParamInfo<KindCase> &info) { return std::string(info.param.label); });

// The kind of font comes from its CHARSET_REGISTRY and CHARSET_ENCODING,
// whose names are fetched together: one XGetAtomNames, one round trip; the
// font's full name (its FONT, shown with showFontName) comes with them.
class SampleCharset : public ::testing::TestWithParam<bool> {};

TEST_P(SampleCharset, BothNamesInOneRequestPerArming)
{
    bool showFontName = GetParam();
    App app = startKestrin({"-xrm", "*fontPattern: ksample-*", "-xrm", "*maxLen: -1", "-xrm",
                            std::string("*showFontName: ") + (showFontName ? "True" : "False")});
    Display *dpy = XtDisplay(app.toplevel);
    Atom properties[3] = {XInternAtom(dpy, "CHARSET_REGISTRY", False),
                          XInternAtom(dpy, "CHARSET_ENCODING", False),
                          XInternAtom(dpy, "FONT", False)};
    for (const char *name : {"ksample-latin", "ksample-unicode", "ksample-matrix", "ksample-cyrillic"}) {
        SCOPED_TRACE(name);
        XFontStruct *font = XLoadQueryFont(dpy, name);
        ASSERT_NE(font, nullptr);
        std::vector<Atom> values;
        for (Atom p : properties) {
            unsigned long value = 0;
            ASSERT_TRUE(XGetFontProperty(font, p, &value));
            values.push_back(value);
        }
        XFreeFont(dpy, font);
        for (int arming = 0; arming < 2; arming++) {
            atomNameCalls.clear();
            ASSERT_NE(armSample(app, name), nullptr);
            int asked = 0;
            for (const auto &call : atomNameCalls) {
                bool registry = std::count(call.begin(), call.end(), values[0]) > 0;
                bool encoding = std::count(call.begin(), call.end(), values[1]) > 0;
                bool full = std::count(call.begin(), call.end(), values[2]) > 0;
                EXPECT_EQ(registry, encoding) << "registry and encoding asked apart";
                EXPECT_EQ(registry, full) << "the full name asked apart";
                asked += registry || encoding;
            }
            EXPECT_EQ(atomNameCalls.size(), 1u);
            EXPECT_EQ(asked, 1);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(FontName, SampleCharset, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "Shown" : "NotShown"; });

// ---------------------------------------------------------------------------
// The sample text resources.

std::string repeated(const std::string &text, int times)
{
    std::string result;
    for (int i = 0; i < times; i++)
        result += text;
    return result;
}

struct TextCase {
    const char *label;
    std::vector<std::string> resources;  // -xrm lines
    std::string button;
    bool latin;
    bool pairs;
    std::vector<Line> lines;
};

void PrintTo(const TextCase &c, std::ostream *os) { *os << c.label; }

class SampleText : public ::testing::TestWithParam<TextCase> {};

TEST_P(SampleText, ReplacesTheSampleLineOfItsKindOfFont)
{
    const TextCase &c = GetParam();
    std::vector<std::string> args = {"-xrm", "*fontPattern: " + c.button, "-xrm", "*maxLen: -1"};
    for (const std::string &r : c.resources)
        args.insert(args.end(), {"-xrm", r});
    ::testing::internal::CaptureStderr();
    App app = startKestrin(args);
    Widget box = armSample(app, c.button);
    std::string err = ::testing::internal::GetCapturedStderr();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(err, "");
    expectMessage(box, c.latin, c.lines, c.button, c.pairs);
}

INSTANTIATE_TEST_SUITE_P(
    Resources, SampleText,
    ::testing::Values(
        // Bytes of the font's own codes, here Latin-1 (resource files write
        // any byte as \ooo).
        TextCase{"EightBitLatin", {"*sampleText: Zw\\366lf Boxk\\344mpfer"}, "ksample-latin", true, false,
                 {{nameLine("ksample-latin"), true}, {ascii("Zw\xf6lf Boxk\xe4mpfer"), true}}},
        TextCase{"EightBitCyrillicTwoLines", {"*sampleText: \\261\\262\\263\\nabc"}, "ksample-cyrillic", false,
                 false, {{nameLine("ksample-cyrillic"), true}, {{0xb1, 0xb2, 0xb3}, true}, {ascii("abc"), true}}},
        // Byte pairs in the font's codes, or EUC text for a GL font.
        TextCase{"BytePairs", {"*sampleText16: F|K\\\\8l"}, "ksample-matrix", false, true,
                 {{nameLine("ksample-matrix"), false}, {{0x467c, 0x4b5c, 0x386c}, true}}},
        TextCase{"BytePairsFromEuc", {"*sampleText16: \\306\\374\\313\\334"}, "ksample-matrix", false, true,
                 {{nameLine("ksample-matrix"), false}, {{0x467c, 0x4b5c}, true}}},
        TextCase{"Utf8", {"*sampleTextUCS: \u0395\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac \u00c7a"},
                 "ksample-unicode", false, true,
                 {{nameLine("ksample-unicode"), true},
                  {ucs(u"\u0395\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac \u00c7a"), true}}},
        // A character beyond U+FFFF, which no X font has, is left out of an X font's line.
        TextCase{"BeyondTheBmpLeftOut", {"*sampleTextUCS: x\U0001F600y"}, "ksample-unicode", false, true,
                 {{nameLine("ksample-unicode"), true}, {ucs(u"xy"), true}}},
        // Each resource is for its own kind of font only.
        TextCase{"OthersLeaveLatinAlone", {"*sampleText16: F|", "*sampleTextUCS: abc"}, "ksample-latin", true,
                 false, {{nameLine("ksample-latin"), true}, {ascii(sentence), true}}},
        TextCase{"OthersLeaveUnicodeAlone", {"*sampleText: abc", "*sampleText16: F|"}, "ksample-unicode", false,
                 true, {{nameLine("ksample-unicode"), true}, {ucs(unicodeSample), true}}},
        // As many characters as the limit allows, bytes or UTF-8.
        TextCase{"EightBitAtTheLimit", {"*sampleText: " + std::string(256, 'a')}, "ksample-latin", true,
                 false, {{nameLine("ksample-latin"), true}, {ascii(std::string(256, 'a')), true}}},
        TextCase{"Utf8AtTheLimit", {"*sampleTextUCS: " + repeated("\u00c7", 256)}, "ksample-unicode", false,
                 true, {{nameLine("ksample-unicode"), true}, {Codes(256, 0xc7), true}}},
        // An empty value is the built-in line.
        TextCase{"Empty", {"*sampleText:", "*sampleTextUCS:"}, "ksample-cyrillic", false, false,
                 {{nameLine("ksample-cyrillic"), true}, {ascii(sentence), true}, {range(0xb0, 0xef), true}}}),
    [](const ::testing::TestParamInfo<TextCase> &info) { return std::string(info.param.label); });

struct BadTextCase {
    const char *label;
    std::string resource;  // the -xrm line
    std::string warning;   // the whole of standard error
};

void PrintTo(const BadTextCase &c, std::ostream *os) { *os << c.label; }

class BadSampleText : public ::testing::TestWithParam<BadTextCase> {};

TEST_P(BadSampleText, IsNamedInAWarningAndTheBuiltInLineIsShown)
{
    const BadTextCase &c = GetParam();
    ::testing::internal::CaptureStderr();
    App app = startKestrin({"-xrm", "*fontPattern: ksample-*", "-xrm", "*maxLen: -1", "-xrm", c.resource});
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "Warning: " + c.warning + ": the built-in sample is shown\n");
    EXPECT_EQ(appData.sampleText, nullptr);
    EXPECT_EQ(appData.sampleText16, nullptr);
    EXPECT_EQ(appData.sampleTextUCS, nullptr);

    Widget latin = armSample(app, "ksample-latin");
    ASSERT_NE(latin, nullptr);
    expectLatinForm(latin, "This is font ksample-latin.\n" + sentence, "ksample-latin");
    Widget matrix = armSample(app, "ksample-matrix");
    ASSERT_NE(matrix, nullptr);
    expectComposed(matrix,
                   {{nameLine("ksample-matrix"), false},
                    {{0x467c, 0x4b5c, 0x386c, 0x2121, 0x2452, 0x2469, 0x242c, 0x244a, 0x2121, 0x3441, 0x3b7a},
                     true}},
                   "ksample-matrix", true);
    Widget unicode = armSample(app, "ksample-unicode");
    ASSERT_NE(unicode, nullptr);
    expectComposed(unicode, {{nameLine("ksample-unicode"), true}, {ucs(unicodeSample), true}},
                   "ksample-unicode", true);
}

INSTANTIATE_TEST_SUITE_P(
    Values, BadSampleText,
    ::testing::Values(
        BadTextCase{"OddByteCount", "*sampleText16: F|K", "sampleText16 has 3 bytes, not a whole number of byte pairs"},
        BadTextCase{"NotUtf8", "*sampleTextUCS: ab\\377", "sampleTextUCS is not UTF-8 (byte 3)"},
        BadTextCase{"OverlongUtf8", "*sampleTextUCS: \\300\\257", "sampleTextUCS is not UTF-8 (byte 1)"},
        BadTextCase{"CutUtf8", "*sampleTextUCS: a\\316", "sampleTextUCS is not UTF-8 (byte 2)"},
        // U+D800, a surrogate, has no UTF-8 form of its own.
        BadTextCase{"EncodedSurrogate", "*sampleTextUCS: x\\355\\240\\200", "sampleTextUCS is not UTF-8 (byte 2)"},
        BadTextCase{"TooLong", "*sampleText: " + std::string(257, 'a'),
                    "sampleText has 257 characters, more than 256"}),
    [](const ::testing::TestParamInfo<BadTextCase> &info) { return std::string(info.param.label); });
