// The glyph window of a font, opened from its sample dialog's Characters,
// in the test's own process: its widgets, the cells it marks empty (read
// off the window's pixels), the goto field, glyph_info against the
// server's own metrics, the coverage, Copy, and how the window and its
// dialog let the font go; the grid's rows, headings and glyphs, + and -,
// the zoom and its lines read off the pixels against the server's own
// drawing and XQueryFont's metrics, a click after a page down, and what
// shows whole at the window's first size.  On fixture fonts
// (tests/fixtures/make-glyph-fonts.sh, make-hostile-fonts.sh) and Debian's
// own.
#include <gtest/gtest.h>

#include "drive.h"
#include "windows/glyphwindow.h"
#include "inprocess.h"
#include "selection.h"
#include "xres.h"
#include "windows/sample/dialog.h"

#include "fonts/glyphmap.h"

#include <X11/Xatom.h>
#include <X11/Xproto.h>
#include <X11/Xutil.h>
#include <Xm/Label.h>
#include <Xm/MessageB.h>
#include <Xm/ScrolledW.h>
#include <Xm/TextF.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using namespace harness;

// Fonts the program's own code loads, one entry per call: this test
// program's XLoadQueryFont takes the place of Xlib's and hands each call on.
static std::vector<std::string> fontsLoaded;

extern "C" XFontStruct *XLoadQueryFont(Display *display, const char *name)
{
    using Real = XFontStruct *(*)(Display *, const char *);
    static Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "XLoadQueryFont"));
    fontsLoaded.push_back(name ? name : "");
    return real(display, name);
}

// Xlib's wait for a reply, counted: this test program's definition hands each call on.
static long repliesWaitedFor = 0;

extern "C" Status _XReply(Display *display, xReply *reply, int extra, Bool discard)
{
    using Real = Status (*)(Display *, xReply *, int, Bool);
    static Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "_XReply"));
    repliesWaitedFor++;
    return real(display, reply, extra, discard);
}

namespace {

const char k14[] = "-misc-fixed-medium-r-normal--14-130-75-75-c-140-jisx0208.1983-0";
const char unicode20[] = "-misc-fixed-medium-r-normal--20-200-75-75-c-100-iso10646-1";

struct GlyphWindows {
    XServer server{debianFontPath("standard") + "," + fixtureFontPath({"glyphs", "hostile"})};
    App app;
    explicit GlyphWindows(const std::string &pattern = "*")
    {
        app = startKestrin({"-display", server.display(), "-geometry", "+0+0", "-xrm",
                            "*fontPattern: " + pattern, "-xrm", "*maxLen: -1", "-xrm",
                            "*maxFont: 65535", "-xrm", "*showFontName: True", "-xrm",
                            "*showCharacters: True"});
    }
    Display *display() const { return XtDisplay(app.toplevel); }

    // The sample dialog of the font button `name`, mapped.
    Widget openDialog(const std::string &name)
    {
        Widget button = nullptr;
        for (Widget b : fontButtons(app.toplevel))
            if (XtName(b) == name)
                button = b;
        EXPECT_NE(button, nullptr) << name;
        if (!button)
            return nullptr;
        Widget box = createFontDialog(button);
        XtManageChild(box);
        settle(app);
        return box;
    }
    // Characters in `box`, as the button's activation runs it; the window's shell.
    Widget pressCharacters(Widget box)
    {
        Widget characters = XtNameToWidget(box, "characters");
        EXPECT_NE(characters, nullptr);
        if (!characters)
            return nullptr;
        std::vector<Widget> before = popupsOf(app.toplevel);
        activateButton(characters);
        settle(app);
        for (Widget shell : popupsOf(app.toplevel))
            if (std::string(XtName(shell)) == "glyphs")
                if (std::find(before.begin(), before.end(), shell) == before.end() ||
                    XtIsRealized(shell))
                    return shell;
        return nullptr;
    }
    Widget open(const std::string &name)
    {
        Widget box = openDialog(name);
        return box ? pressCharacters(box) : nullptr;
    }
    void goTo(Widget shell, const std::string &text)
    {
        Widget field = XtNameToWidget(shell, "*goto");
        XmTextFieldSetString(field, const_cast<char *>(text.c_str()));
        XtCallCallbacks(field, XmNactivateCallback, nullptr);
        settle(app);
    }
};

void timedOut(XtPointer fired, XtIntervalId *) { *static_cast<bool *>(fired) = true; }

std::string shellTitle(Widget shell)
{
    char *title = nullptr;
    XtVaGetValues(shell, XmNtitle, &title, nullptr);
    return title ? title : "";
}

// The server's own answer for a font: what Xlib says of a code, by its rules.
struct ServerFont {
    Display *display;
    XFontStruct *font;
    ServerFont(Display *d, const char *name) : display(d), font(XLoadQueryFont(d, name)) {}
    ~ServerFont()
    {
        if (font)
            XFreeFont(display, font);
    }
    bool inRange(unsigned code) const
    {
        unsigned b1 = code >> 8, b2 = code & 0xFF;
        return b1 >= font->min_byte1 && b1 <= font->max_byte1 && b2 >= font->min_char_or_byte2 &&
               b2 <= font->max_char_or_byte2;
    }
    const XCharStruct *metrics(unsigned code) const
    {
        if (!inRange(code))
            return nullptr;
        if (!font->per_char)
            return &font->max_bounds;
        unsigned b1 = code >> 8, b2 = code & 0xFF;
        unsigned columns = font->max_char_or_byte2 - font->min_char_or_byte2 + 1;
        return &font->per_char[(b1 - font->min_byte1) * columns + (b2 - font->min_char_or_byte2)];
    }
    // A hole per Xlib: out of the range, or all-zero metrics in the table.
    bool hole(unsigned code) const
    {
        const XCharStruct *m = metrics(code);
        if (!m)
            return true;
        if (!font->per_char)
            return false;  // every code, or unknown: drawn either way
        return m->width == 0 && m->lbearing == 0 && m->rbearing == 0 && m->ascent == 0 &&
               m->descent == 0 && m->attributes == 0;
    }
    std::vector<unsigned> codes() const
    {
        std::vector<unsigned> all;
        for (unsigned b1 = font->min_byte1; b1 <= font->max_byte1; b1++)
            for (unsigned b2 = font->min_char_or_byte2; b2 <= font->max_char_or_byte2; b2++)
                all.push_back(b1 << 8 | b2);
        return all;
    }
    long glyphs() const
    {
        long count = 0;
        for (unsigned code : codes())
            count += !hole(code);
        return count;
    }
};

std::string metricsText(const XCharStruct &m)
{
    char text[128];
    snprintf(text, sizeof text, "width %d  left %d  right %d  ascent %d  descent %d", m.width,
             m.lbearing, m.rbearing, m.ascent, m.descent);
    return text;
}

// Whether the cell of `code` shows the mark of an empty cell: the pixels of
// the window's bottom shadow colour that the hole's stipple leaves, which
// neither a glyph (foreground) nor the cell's ground (background) has.
struct CellReader {
    Widget grid;
    Pixel mark = 0;
    explicit CellReader(Widget g) : grid(g) { XtVaGetValues(grid, XmNbottomShadowColor, &mark, nullptr); }
    bool marked(unsigned code) const
    {
        XRectangle cell;
        if (!glyphCellArea(grid, code, &cell))
            return false;
        XImage *image = XGetImage(XtDisplay(grid), XtWindow(grid), cell.x + 2, cell.y + 2,
                                  cell.width - 4u, cell.height - 4u, AllPlanes, ZPixmap);
        if (!image)
            return false;
        long marks = 0;
        for (int y = 0; y < image->height; y++)
            for (int x = 0; x < image->width; x++)
                marks += XGetPixel(image, x, y) == mark;
        XDestroyImage(image);
        return marks > 0;
    }
};

}  // namespace

TEST(GlyphWindow, CharactersOpensTheFontsWindowBesideCopyAndLeavesTheDialogUp)
{
    GlyphWindows g("kglyph-*");
    Widget box = g.openDialog("kglyph-holes");
    ASSERT_NE(box, nullptr);
    // Its place in the row of buttons: right after Copy.
    std::vector<Widget> kids = childrenOf(box);
    auto copy = std::find_if(kids.begin(), kids.end(), [](Widget w) { return std::string(XtName(w)) == "Copy"; });
    ASSERT_NE(copy, kids.end());
    ASSERT_NE(copy + 1, kids.end());
    EXPECT_STREQ(XtName(*(copy + 1)), "characters");
    EXPECT_EQ(stringResource(*(copy + 1), XmNlabelString), "Characters");

    fontsLoaded.clear();
    Widget shell = g.pressCharacters(box);
    ASSERT_NE(shell, nullptr);
    EXPECT_TRUE(fontsLoaded.empty()) << "loaded again: " << fontsLoaded.front();
    EXPECT_TRUE(XtIsManaged(box));
    EXPECT_TRUE(XtIsTopLevelShell(shell));
    EXPECT_EQ(XtParent(shell), g.app.toplevel);
    EXPECT_EQ(shellTitle(shell), "kglyph-holes");
    EXPECT_TRUE(isViewable(gridOf(shell)));
    for (const char *name : {"*coverage", "*goto", "*glyph_info", "*glyph_grid", "*Copy", "*Close"})
        EXPECT_NE(XtNameToWidget(shell, name), nullptr) << name;
    EXPECT_EQ(stringResource(XtNameToWidget(shell, "*Copy"), XmNlabelString), "Copy");
    EXPECT_EQ(stringResource(XtNameToWidget(shell, "*Close"), XmNlabelString), "Close");

    // A second press raises the same window.
    EXPECT_EQ(g.pressCharacters(box), shell);
    int windows = 0;
    for (Widget popup : popupsOf(g.app.toplevel))
        windows += std::string(XtName(popup)) == "glyphs";
    EXPECT_EQ(windows, 1);
    EXPECT_TRUE(fontsLoaded.empty());
}

TEST(GlyphWindow, NotMadeWithoutTheResource)
{
    XServer server{fixtureFontPath({"glyphs"})};
    App app = startKestrin({"-display", server.display(), "-xrm", "*fontPattern: kglyph-holes",
                            "-xrm", "*maxLen: -1", "-xrm", "*showFontName: True"});
    auto buttons = fontButtons(app.toplevel);
    ASSERT_EQ(buttons.size(), 1u);
    Widget box = createFontDialog(buttons.front());
    EXPECT_EQ(XtNameToWidget(box, "characters"), nullptr);
    EXPECT_NE(XtNameToWidget(box, "Copy"), nullptr);
    XtDestroyWidget(XtParent(box));
}

// The cells marked empty are exactly the codes whose metrics are zero or out
// of the range: on every code of a small font, and on pages through a large one.
struct MarkedCells {
    const char *font;
    std::vector<unsigned> codes;  // empty: every code of the font
};

class EmptyCells : public ::testing::TestWithParam<MarkedCells> {};

TEST_P(EmptyCells, AreExactlyTheCodesWithoutAGlyph)
{
    GlyphWindows g;
    Widget shell = g.open(GetParam().font);
    ASSERT_NE(shell, nullptr);
    ServerFont server(g.display(), GetParam().font);
    ASSERT_NE(server.font, nullptr);
    std::vector<unsigned> codes = GetParam().codes.empty() ? server.codes() : GetParam().codes;
    CellReader reader(gridOf(shell));
    for (unsigned code : codes) {
        XRectangle cell;
        EXPECT_EQ(glyphCellArea(reader.grid, code, &cell), server.inRange(code)) << std::hex << "0x" << code;
        if (server.inRange(code)) {
            EXPECT_EQ(reader.marked(code), server.hole(code)) << std::hex << "0x" << code;
        }
    }
}

std::vector<unsigned> pagesOf(unsigned first, unsigned count)
{
    std::vector<unsigned> codes;
    for (unsigned c = first; c < first + count; c++)
        codes.push_back(c);
    return codes;
}

std::vector<unsigned> join(std::vector<std::vector<unsigned>> parts)
{
    std::vector<unsigned> all;
    for (auto &p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

INSTANTIATE_TEST_SUITE_P(
    Fonts, EmptyCells,
    ::testing::Values(MarkedCells{"kglyph-holes", {}}, MarkedCells{"kglyph-single", {}},
                      MarkedCells{"kglyph-cells", {}}, MarkedCells{"kglyph-cellgaps", {}},
                      MarkedCells{"cursor", {}}, MarkedCells{"khostile-tall", pagesOf(0x20, 64)},
                      MarkedCells{"kglyph-unicode", join({pagesOf(0, 0x100), pagesOf(0x0380, 0x40),
                                                          pagesOf(0x2080, 0x40), pagesOf(0xE000, 0x10)})},
                      MarkedCells{unicode20, join({pagesOf(0, 0x200), pagesOf(0x2000, 0x100),
                                                   pagesOf(0x3000, 0x80), pagesOf(0xFF00, 0x100)})},
                      MarkedCells{k14, join({pagesOf(0x2121, 0x5E), pagesOf(0x2421, 0x5E),
                                             pagesOf(0x2F21, 0x5E), pagesOf(0x7421, 0x5E)})}),
    [](const ::testing::TestParamInfo<MarkedCells> &info) {
        std::string name;
        for (char c : std::string(info.param.font))
            name += isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name + "_" + std::to_string(info.index);
    });

TEST(GlyphWindow, TwoByteRowsStartAtEachByte1AndAreLabelledWithTheirFirstCode)
{
    GlyphWindows g(k14);
    Widget shell = g.open(k14);
    ASSERT_NE(shell, nullptr);
    Widget grid = gridOf(shell);
    // k14's byte2 runs 0x21-0x7e: rows of 16 from 0x21, the sixth of 14, then the next byte1.
    XRectangle first, sixth, last, next;
    ASSERT_TRUE(glyphCellArea(grid, 0x2121, &first));
    ASSERT_TRUE(glyphCellArea(grid, 0x2171, &sixth));
    ASSERT_TRUE(glyphCellArea(grid, 0x217E, &last));
    ASSERT_TRUE(glyphCellArea(grid, 0x2221, &next));
    EXPECT_EQ(sixth.y - first.y, 5 * first.height);
    EXPECT_EQ(sixth.x, first.x);
    EXPECT_EQ(last.y, sixth.y);
    EXPECT_EQ(last.x, first.x + 13 * first.width);
    EXPECT_EQ(next.y, sixth.y + first.height);
    EXPECT_EQ(next.x, first.x);
    EXPECT_FALSE(glyphCellArea(grid, 0x2120, &first));
    EXPECT_FALSE(glyphCellArea(grid, 0x217F, &first));
}

// goto: the forms it takes, in the fonts they are for; glyph_info then
// tells the code, its character and the server's own metrics for it.
struct GotoCase {
    const char *font;
    const char *typed;
    unsigned code;
    const char *infoStart; // what glyph_info begins with
};

class GotoField : public ::testing::TestWithParam<GotoCase> {};

TEST_P(GotoField, SelectsTheCellAndTellsItsCodeCharacterAndMetrics)
{
    const GotoCase &c = GetParam();
    GlyphWindows g(c.font);
    Widget shell = g.open(c.font);
    ASSERT_NE(shell, nullptr);
    g.goTo(shell, c.typed);
    EXPECT_EQ(selectedGlyph(gridOf(shell)), c.code) << std::hex << selectedGlyph(gridOf(shell));
    std::string line = info(shell);
    EXPECT_EQ(line.rfind(c.infoStart, 0), 0u) << line;
    ServerFont server(g.display(), c.font);
    if (server.hole(c.code)) {
        EXPECT_NE(line.find("no glyph"), std::string::npos) << line;
    } else {
        EXPECT_NE(line.find(metricsText(*server.metrics(c.code))), std::string::npos) << line;
    }
    EXPECT_EQ(line.find('\n'), std::string::npos);
    XRectangle cell;
    ASSERT_TRUE(glyphCellArea(gridOf(shell), c.code, &cell));
}

INSTANTIATE_TEST_SUITE_P(
    Forms, GotoField,
    ::testing::Values(GotoCase{unicode20, "U+20AC", 0x20AC, "U+20AC EURO SIGN  0x20AC (8364)  "},
                      GotoCase{unicode20, "0x20AC", 0x20AC, "U+20AC EURO SIGN  0x20AC (8364)  "},
                      GotoCase{unicode20, "8364", 0x20AC, "U+20AC EURO SIGN  0x20AC (8364)  "},
                      GotoCase{unicode20, "\xe9", 0x00E9, "U+00E9 LATIN SMALL LETTER E WITH ACUTE  "},
                      GotoCase{unicode20, "0x1B", 0x001B, "U+001B <control-001B>  0x001B (27)  "},
                      GotoCase{k14, "0x24 0x22", 0x2422, "U+3042 HIRAGANA LETTER A  0x2422 (9250)  "},
                      GotoCase{k14, "U+301C", 0x2141, "U+301C WAVE DASH  0x2141 (8513)  "},
                      GotoCase{"kglyph-holes", "0x41", 0x41, "U+0041 LATIN CAPITAL LETTER A  0x41 (65)  "},
                      GotoCase{"kglyph-holes", "A", 0x41, "U+0041 LATIN CAPITAL LETTER A  0x41 (65)  "},
                      GotoCase{"kglyph-unicode", "U+03A3", 0x03A3, "U+03A3 GREEK CAPITAL LETTER SIGMA  "}));

TEST(GlyphWindow, ACodeOutsideTheFontSaysSoAndTheSelectionStays)
{
    GlyphWindows g("kglyph-holes");
    Widget shell = g.open("kglyph-holes");
    ASSERT_NE(shell, nullptr);
    g.goTo(shell, "0x50");
    ASSERT_EQ(selectedGlyph(gridOf(shell)), 0x50u);
    for (const char *outside : {"0x7F", "0x20AC", "U+20AC", "0x24 0x22", "300"}) {
        g.goTo(shell, outside);
        EXPECT_EQ(info(shell), "not in this font") << outside;
        EXPECT_EQ(selectedGlyph(gridOf(shell)), 0x50u) << outside;
    }
    g.goTo(shell, "zebra");
    EXPECT_NE(info(shell), "not in this font");
    EXPECT_EQ(selectedGlyph(gridOf(shell)), 0x50u);
}

// What the selection `selection` gives for `target`, asked for by the
// program's own shell as another client would ask (a ConvertSelection
// through the server); nullopt when the owner refuses.
struct Transfer {
    bool done = false;
    bool given = false;
    Atom type = None;
    std::string bytes;
    std::vector<Atom> atoms;
};

void transferred(Widget, XtPointer client, Atom *, Atom *type, XtPointer value,
                 unsigned long *length, int *format)
{
    auto *t = static_cast<Transfer *>(client);
    t->done = true;
    t->given = value && *type != None;
    t->type = *type;
    if (value && *format == 8)
        t->bytes.assign(static_cast<char *>(value), *length);
    if (value && *format == 32)
        t->atoms.assign(static_cast<Atom *>(value), static_cast<Atom *>(value) + *length);
    XtFree(static_cast<char *>(value));
}

std::optional<Transfer> selectionValue(const App &app, const char *selection, const char *target)
{
    Display *d = XtDisplay(app.toplevel);
    Transfer t;
    XtGetSelectionValue(app.toplevel, XInternAtom(d, selection, False), XInternAtom(d, target, False),
                        transferred, &t, XtLastTimestampProcessed(d));
    waitUntil([&] {
        while (XtAppPending(app.context))
            XtAppProcessEvent(app.context, XtIMAll);
        return t.done;
    });
    if (!t.done || !t.given)
        return std::nullopt;
    return t;
}

// Copy: the character in UTF-8, in Latin-1 as STRING only where it is one,
// the code for a font without code points; it stays after the window closes.
struct CopyCase {
    const char *font;
    const char *typed;
    std::string utf8;
    bool latin1;
};

class GlyphCopy : public ::testing::TestWithParam<CopyCase> {};

TEST_P(GlyphCopy, PutsTheCharacterOnBothSelectionsAndItStaysAfterTheWindowCloses)
{
    const CopyCase &c = GetParam();
    GlyphWindows g(c.font);
    Widget shell = g.open(c.font);
    ASSERT_NE(shell, nullptr);
    g.goTo(shell, c.typed);
    activateButton(XtNameToWidget(shell, "*Copy"));
    activateButton(XtNameToWidget(shell, "*Close"));
    settle(g.app);
    for (const char *selection : {"CLIPBOARD", "PRIMARY"}) {
        auto utf8 = selectionValue(g.app, selection, "UTF8_STRING");
        ASSERT_TRUE(utf8) << selection;
        EXPECT_EQ(utf8->bytes, c.utf8) << selection;
        auto string = selectionValue(g.app, selection, "STRING");
        EXPECT_EQ(string.has_value(), c.latin1) << selection;
        if (string && c.latin1 && c.utf8.size() == 2) {
            EXPECT_EQ(string->bytes, std::string(1, static_cast<char>(((c.utf8[0] & 0x1F) << 6) | (c.utf8[1] & 0x3F))));
        }
        auto targets = selectionValue(g.app, selection, "TARGETS");
        ASSERT_TRUE(targets) << selection;
        std::vector<std::string> names;
        for (Atom a : targets->atoms) {
            char *name = XGetAtomName(g.display(), a);
            names.push_back(name ? name : "");
            XFree(name);
        }
        EXPECT_EQ(std::count(names.begin(), names.end(), "STRING"), c.latin1 ? 1 : 0);
        EXPECT_EQ(std::count(names.begin(), names.end(), "UTF8_STRING"), 1);
        EXPECT_EQ(std::count(names.begin(), names.end(), "TIMESTAMP"), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Characters, GlyphCopy,
    ::testing::Values(CopyCase{unicode20, "U+20AC", "\xe2\x82\xac", false},
                      CopyCase{unicode20, "U+00E9", "\xc3\xa9", true},
                      CopyCase{k14, "0x24 0x22", "\xe3\x81\x82", false},
                      CopyCase{k14, "0x21 0x41", "\xe3\x80\x9c", false}, /* U+301C WAVE DASH */
                      CopyCase{"cursor", "0x44", "0x44", true}));

// A character beyond Latin-1 reaches the field by paste, as UTF8_STRING:
// here the one the window's own Copy took, pasted with Ctrl+V.
TEST(GlyphWindow, APastedCharacterBeyondLatin1IsGoneTo)
{
    GlyphWindows g(unicode20);
    Widget shell = g.open(unicode20);
    ASSERT_NE(shell, nullptr);
    g.goTo(shell, "U+20AC");
    activateButton(XtNameToWidget(shell, "*Copy"));
    g.goTo(shell, "0x41");
    ASSERT_EQ(selectedGlyph(gridOf(shell)), 0x41u);
    ASSERT_NO_FATAL_FAILURE(pasteIntoGoto(g.app, shell, 0x20AC));
    Widget field = XtNameToWidget(shell, "*goto");
    EXPECT_EQ(selectedGlyph(gridOf(shell)), 0x20ACu);
    EXPECT_EQ(textFieldValue(field), "U+20AC");
    EXPECT_EQ(info(shell).rfind("U+20AC EURO SIGN", 0), 0u) << info(shell);
}

// The coverage: the codes with a glyph, counted as the server's metrics
// count them, and per Unicode block of the characters the font has.
TEST(GlyphCoverage, CountsWhatTheMetricsSayAndTheBlocks)
{
    GlyphWindows g("*");
    struct Case {
        const char *font;
        std::vector<std::string> parts;
    };
    for (const Case &c : {Case{"kglyph-unicode", {"Greek And Coptic 24 of 135", "Box Drawing 128 of 128",
                                                  "Basic Latin 95 of 128", "Currency Symbols 1 of "}},
                          Case{unicode20, {"Greek And Coptic "}}, Case{"kglyph-holes", {"Basic Latin 79 of 128"}},
                          Case{k14, {"Hiragana "}}, Case{"kglyph-cells", {}}, Case{"cursor", {}}}) {
        Widget shell = g.open(c.font);
        ASSERT_NE(shell, nullptr) << c.font;
        ServerFont server(g.display(), c.font);
        std::string text = coverage(g.app, shell);
        char count[64];
        snprintf(count, sizeof count, "%ld", server.glyphs());
        std::string grouped;
        std::string digits = count;
        for (size_t i = 0; i < digits.size(); i++) {
            if (i > 0 && (digits.size() - i) % 3 == 0)
                grouped += ',';
            grouped += digits[i];
        }
        EXPECT_EQ(text.rfind(grouped + " of ", 0), 0u) << c.font << ": " << text;
        for (const std::string &part : c.parts)
            EXPECT_NE(text.find(part), std::string::npos) << c.font << ": " << part << " in " << text;
        XtDestroyWidget(shell);
        settle(g.app);
    }
}

TEST(GlyphCoverage, UnknownWhereTheFontCannotTellItsHoles)
{
    GlyphWindows g("kglyph-cellgaps");
    Widget shell = g.open("kglyph-cellgaps");
    ASSERT_NE(shell, nullptr);
    std::string text = coverage(g.app, shell);
    EXPECT_NE(text.find("95 codes"), std::string::npos) << text;
    EXPECT_EQ(text.find("95 of 95"), std::string::npos) << text;
    EXPECT_EQ(text.find("85"), std::string::npos) << text;
}

// The window and its dialog close in either order; the font goes with the
// last of them, and 300 opens and closes leave the server's resources and
// the program's windows as they were.
TEST(GlyphWindowLife, TheFontGoesWithTheLastToCloseInEitherOrder)
{
    GlyphWindows g("kglyph-holes");
    Window main = XtWindow(g.app.toplevel);
    for (int order = 0; order < 2; order++) {
        Widget box = g.openDialog("kglyph-holes");
        ASSERT_NE(box, nullptr);
        Widget shell = g.pressCharacters(box);
        ASSERT_NE(shell, nullptr);
        std::vector<XID> fonts = clientFontIds(g.display(), main);
        ASSERT_FALSE(fonts.empty());
        Widget first = order == 0 ? shell : XtParent(box);
        Widget second = order == 0 ? XtParent(box) : shell;
        if (order == 0)
            activateButton(XtNameToWidget(shell, "*Close"));
        else
            XtUnmanageChild(box);
        settle(g.app);
        (void)first;
        // One of them open: the font stays, and the window still draws with it.
        EXPECT_EQ(clientFontIds(g.display(), main), fonts);
        if (order == 0) {
            XtUnmanageChild(box);
        } else {
            g.goTo(shell, "0x50");
            activateButton(XtNameToWidget(shell, "*Close"));
        }
        settle(g.app);
        (void)second;
        EXPECT_EQ(clientFontIds(g.display(), main).size(), fonts.size() - 1) << "order " << order;
    }
}

// What the window leaves to the program's idle time (the scroll bars' drop
// sites, the coverage) goes with it when it is closed first.
TEST(GlyphWindowLife, ClosedBeforeTheProgramIsIdle)
{
    GlyphWindows g("kglyph-holes");
    Widget box = g.openDialog("kglyph-holes");
    ASSERT_NE(box, nullptr);
    Widget shell = g.pressCharacters(box);
    ASSERT_NE(shell, nullptr);
    ASSERT_TRUE(isViewable(gridOf(shell)));
    XtDestroyWidget(shell);
    settle(g.app);
    // Idle: the main loop blocks, and runs what work procedures there are.
    bool fired = false;
    XtAppAddTimeOut(g.app.context, 200, timedOut, &fired);
    while (!fired)
        XtAppProcessEvent(g.app.context, XtIMAll);
    Widget again = g.pressCharacters(box);
    ASSERT_NE(again, nullptr);
    EXPECT_NE(coverage(g.app, again).find("79 of 95 codes"), std::string::npos);
}

TEST(GlyphWindowLife, ThreeHundredOpensAndClosesLeaveNothingBehind)
{
    GlyphWindows g("kglyph-holes");
    Window main = XtWindow(g.app.toplevel);
    auto warm = [&](int times) {
        for (int i = 0; i < times; i++) {
            Widget box = g.openDialog("kglyph-holes");
            ASSERT_NE(box, nullptr);
            Widget shell = g.pressCharacters(box);
            ASSERT_NE(shell, nullptr);
            g.goTo(shell, i % 2 ? "0x41" : "0x7E");
            if (i % 2) {
                activateButton(XtNameToWidget(shell, "*Close"));
                settle(g.app);
                XtUnmanageChild(box);
            } else {
                XtUnmanageChild(box);
                settle(g.app);
                activateButton(XtNameToWidget(shell, "*Close"));
            }
            settle(g.app);
        }
    };
    warm(3);
    auto before = clientResources(g.display(), main);
    ASSERT_TRUE(before);
    size_t popups = popupsOf(g.app.toplevel).size();
    warm(300);
    EXPECT_EQ(clientResources(g.display(), main), before);
    EXPECT_EQ(popupsOf(g.app.toplevel).size(), popups);
}

// ---------------------------------------------------------------------------
// The grid's and the zoom's pixels, against the server's own drawing.

namespace {

// Ink: the points of one colour in an area, from the corner of their bounding box.
struct Ink {
    int width = 0, height = 0;
    std::set<std::pair<int, int>> points;
    bool operator==(const Ink &o) const { return width == o.width && height == o.height && points == o.points; }
    bool operator!=(const Ink &o) const { return !(*this == o); }
};

std::ostream &operator<<(std::ostream &out, const Ink &ink)
{
    out << ink.width << "x" << ink.height << "\n";
    for (int y = 0; y < ink.height; y++) {
        for (int x = 0; x < ink.width; x++)
            out << (ink.points.count({x, y}) ? '#' : '.');
        out << "\n";
    }
    return out;
}

Ink inkOf(const std::vector<std::pair<int, int>> &points)
{
    Ink ink;
    if (points.empty())
        return ink;
    int left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;
    for (auto [x, y] : points) {
        left = std::min(left, x);
        top = std::min(top, y);
        right = std::max(right, x);
        bottom = std::max(bottom, y);
    }
    for (auto [x, y] : points)
        ink.points.insert({x - left, y - top});
    ink.width = right - left + 1;
    ink.height = bottom - top + 1;
    return ink;
}

// The pixels of `colour` in `area` of `image`.
Ink inkIn(XImage *image, int x0, int y0, int width, int height, Pixel colour)
{
    std::vector<std::pair<int, int>> points;
    for (int y = std::max(0, y0); y < std::min(image->height, y0 + height); y++)
        for (int x = std::max(0, x0); x < std::min(image->width, x0 + width); x++)
            if (XGetPixel(image, x, y) == colour)
                points.push_back({x, y});
    return inkOf(points);
}

// The whole window of `w`, as the server has drawn it.
struct WindowImage {
    XImage *image = nullptr;
    explicit WindowImage(Widget w)
    {
        Dimension width = 0, height = 0;
        XtVaGetValues(w, XmNwidth, &width, XmNheight, &height, nullptr);
        image = XGetImage(XtDisplay(w), XtWindow(w), 0, 0, width, height, AllPlanes, ZPixmap);
    }
    ~WindowImage()
    {
        if (image)
            XDestroyImage(image);
    }
    Pixel at(int x, int y) const { return XGetPixel(image, x, y); }
};

// A glyph as the server draws it (XDrawString16 for a 2-byte font: byte1, then byte2),
// its origin at `originX`, `baseline` of a depth-1 bitmap of `width` by `height`.
struct ServerGlyph {
    int width, height, originX, baseline;
    std::vector<bool> bits;
    bool at(int x, int y) const // from the origin rightwards and the baseline downwards
    {
        x += originX;
        y += baseline;
        return x >= 0 && y >= 0 && x < width && y < height && bits[size_t(y * width + x)];
    }
};

ServerGlyph serverGlyph(Display *d, XFontStruct *font, unsigned code)
{
    ServerGlyph g;
    g.originX = 4 - std::min<int>(0, font->min_bounds.lbearing);
    g.baseline = 4 + std::max<int>(font->ascent, font->max_bounds.ascent);
    g.width = g.originX + std::max<int>(font->max_bounds.rbearing, font->max_bounds.width) + 4;
    g.height = g.baseline + std::max<int>(font->descent, font->max_bounds.descent) + 4;
    Pixmap bitmap = XCreatePixmap(d, DefaultRootWindow(d), unsigned(g.width), unsigned(g.height), 1);
    XGCValues values;
    values.foreground = 0;
    values.font = font->fid;
    GC gc = XCreateGC(d, bitmap, GCForeground | GCFont, &values);
    XFillRectangle(d, bitmap, gc, 0, 0, unsigned(g.width), unsigned(g.height));
    XSetForeground(d, gc, 1);
    if (font->max_byte1 > 0) {
        XChar2b c = {static_cast<unsigned char>(code >> 8), static_cast<unsigned char>(code & 0xFF)};
        XDrawString16(d, bitmap, gc, g.originX, g.baseline, &c, 1);
    } else {
        char c = static_cast<char>(code);
        XDrawString(d, bitmap, gc, g.originX, g.baseline, &c, 1);
    }
    XImage *image = XGetImage(d, bitmap, 0, 0, unsigned(g.width), unsigned(g.height), 1, XYPixmap);
    for (int y = 0; y < g.height; y++)
        for (int x = 0; x < g.width; x++)
            g.bits.push_back(XGetPixel(image, x, y) != 0);
    XDestroyImage(image);
    XFreeGC(d, gc);
    XFreePixmap(d, bitmap);
    return g;
}

// The server's glyph `scale` times larger, as ink.
Ink scaledInk(const ServerGlyph &g, int scale)
{
    std::vector<std::pair<int, int>> points;
    for (int y = 0; y < g.height; y++)
        for (int x = 0; x < g.width; x++)
            if (g.bits[size_t(y * g.width + x)])
                for (int j = 0; j < scale; j++)
                    for (int i = 0; i < scale; i++)
                        points.push_back({x * scale + i, y * scale + j});
    return inkOf(points);
}

// `text` as the grid draws its labels: in glyph_info's render table, in the grid's foreground.
Ink textInk(Widget shell, const std::string &text)
{
    Widget grid = gridOf(shell), info = XtNameToWidget(shell, "*glyph_info");
    Display *d = XtDisplay(grid);
    XmRenderTable table = nullptr;
    XtVaGetValues(info, XmNrenderTable, &table, nullptr);
    Pixel foreground = 0, background = 0;
    XtVaGetValues(grid, XmNforeground, &foreground, XmNbackground, &background, nullptr);
    XmString s = XmStringCreateLocalized(const_cast<char *>(text.c_str()));
    unsigned width = XmStringWidth(table, s) + 8u, height = XmStringHeight(table, s) + 8u;
    Pixmap pixmap = XCreatePixmap(d, DefaultRootWindow(d), width, height,
                                  unsigned(DefaultDepth(d, DefaultScreen(d))));
    XGCValues values;
    values.foreground = background;
    GC gc = XCreateGC(d, pixmap, GCForeground, &values);
    XFillRectangle(d, pixmap, gc, 0, 0, width, height);
    XSetForeground(d, gc, foreground);
    XmStringDraw(d, pixmap, table, s, gc, 4, 4, Dimension(width), XmALIGNMENT_BEGINNING,
                 XmSTRING_DIRECTION_L_TO_R, nullptr);
    XmStringFree(s);
    XImage *image = XGetImage(d, pixmap, 0, 0, width, height, AllPlanes, ZPixmap);
    Ink ink = inkIn(image, 0, 0, int(width), int(height), foreground);
    XDestroyImage(image);
    XFreeGC(d, gc);
    XFreePixmap(d, pixmap);
    return ink;
}

// Keys typed into the grid (xdotool's events sent to its window), handled.
void typeInGrid(GlyphWindows &g, Widget grid, const std::string &key)
{
    auto r = xdotool(g.server.display(), {"key", "--window", std::to_string(XtWindow(grid)), key});
    ASSERT_EQ(r.status, 0) << r.err;
}

template <typename Done>
bool dispatchUntil(const App &app, Done done)
{
    return waitUntil([&] {
        XSync(XtDisplay(app.toplevel), False);
        while (XtAppPending(app.context))
            XtAppProcessEvent(app.context, XtIMAll);
        return done();
    });
}

std::string hexCode(unsigned code)
{
    char text[16];
    snprintf(text, sizeof text, "0x%X", code);
    return text;
}

}  // namespace

// Each cell of a 2-byte font shows its code drawn byte1 first, as XDrawString16
// draws it: the codes and their bytes swapped are other glyphs of k14.  At the
// font's size and at twice it (+).
TEST(GlyphWindowPixels, TwoByteCellsShowTheirCodeAsXDrawString16DrawsItAtEachSize)
{
    GlyphWindows g(k14);
    Widget shell = g.open(k14);
    ASSERT_NE(shell, nullptr);
    Widget grid = gridOf(shell);
    ServerFont server(g.display(), k14);
    ASSERT_NE(server.font, nullptr);
    Pixel foreground = 0;
    XtVaGetValues(grid, XmNforeground, &foreground, nullptr);
    for (int factor : {1, 2}) {
        if (factor > 1) {
            ASSERT_NO_FATAL_FAILURE(typeInGrid(g, grid, "plus"));
            ASSERT_TRUE(dispatchUntil(g.app, [&] { return glyphCellFactor(grid) == factor; }));
        }
        for (unsigned code : {0x2422u, 0x2224u, 0x3021u, 0x2130u, 0x4a3bu, 0x3b4au}) {
            unsigned swapped = (code & 0xFF) << 8 | code >> 8;
            Ink expected = scaledInk(serverGlyph(g.display(), server.font, code), factor);
            ASSERT_NE(expected, scaledInk(serverGlyph(g.display(), server.font, swapped), factor))
                << std::hex << code << " and its bytes swapped are one glyph";
            XRectangle cell;
            ASSERT_TRUE(glyphCellArea(grid, code, &cell));
            WindowImage image(grid);
            // Inside the cell's frame and the selection's mark.
            Ink shown = inkIn(image.image, cell.x + 2, cell.y + 2, cell.width - 3, cell.height - 3, foreground);
            EXPECT_EQ(shown, expected) << "0x" << std::hex << code << " at " << std::dec << factor << "x";
        }
    }
}

// A font whose range starts at 0x01 (KOI8-R): rows at multiples of 16, the
// columns headed 0 to F, the first row labelled 0x00, its code 0x00 outside
// the font and left plain (no frame, no hatch: unlike a hole).
TEST(GlyphWindowPixels, RowsStartAtMultiplesOf16UnderTheHeadings0ToF)
{
    GlyphWindows g("kglyph-koi8");
    Widget shell = g.open("kglyph-koi8");
    ASSERT_NE(shell, nullptr);
    Widget grid = gridOf(shell);
    XRectangle c01, c10, c1f, c40, none;
    EXPECT_FALSE(glyphCellArea(grid, 0x00, &none));
    ASSERT_TRUE(glyphCellArea(grid, 0x40, &c40));
    ASSERT_TRUE(glyphCellArea(grid, 0x1f, &c1f));
    ASSERT_TRUE(glyphCellArea(grid, 0x10, &c10));
    ASSERT_TRUE(glyphCellArea(grid, 0x01, &c01));
    int width = c10.width, height = c10.height;
    EXPECT_EQ(c01.x, c10.x + width);
    EXPECT_EQ(c01.y, c10.y - height);
    EXPECT_EQ(c1f.x, c10.x + 15 * width);
    EXPECT_EQ(c1f.y, c10.y);
    EXPECT_EQ(c40.x, c10.x);
    EXPECT_EQ(c40.y, c10.y + 3 * height);

    Pixel foreground = 0, background = 0;
    XtVaGetValues(grid, XmNforeground, &foreground, XmNbackground, &background, nullptr);
    WindowImage image(grid);
    for (int column = 0; column < 16; column++) {
        char digit[2] = {"0123456789ABCDEF"[column], 0};
        EXPECT_EQ(inkIn(image.image, c10.x + column * width, 0, width, c01.y, foreground),
                  textInk(shell, digit))
            << "heading " << digit;
    }
    Ink label = inkIn(image.image, 0, c01.y, c10.x, height, foreground);
    EXPECT_EQ(label, textInk(shell, "0x00"));
    EXPECT_NE(label, textInk(shell, "0x01"));
    Ink outside = inkIn(image.image, c10.x + 1, c01.y + 1, width - 2, height - 2, background);
    EXPECT_EQ(outside.points.size(), size_t(width - 2) * size_t(height - 2)) << "0x00 is not plain";
}

// Page Down, then a click through XTEST on a cell in view selects that cell's code.
TEST(GlyphWindow, AClickAfterPageDownSelectsTheCodeUnderThePointer)
{
    GlyphWindows g(unicode20);
    Widget shell = g.open(unicode20);
    ASSERT_NE(shell, nullptr);
    Widget grid = gridOf(shell);
    unsigned first = selectedGlyph(grid);
    ASSERT_NO_FATAL_FAILURE(typeInGrid(g, grid, "Next"));
    ASSERT_TRUE(dispatchUntil(g.app, [&] { return selectedGlyph(grid) != first; }));
    unsigned paged = selectedGlyph(grid);
    ASSERT_GE(paged, first + 0x100) << "Page Down went less than 16 rows";
    // Three rows down and three columns right of the selection, in view: nothing scrolls.
    XRectangle at, cell, again;
    ASSERT_TRUE(glyphCellArea(grid, paged, &at));
    unsigned target = paged + 0x33;
    ASSERT_TRUE(glyphCellArea(grid, target, &cell));
    ASSERT_TRUE(glyphCellArea(grid, paged, &again));
    ASSERT_EQ(again.y, at.y) << "the view scrolled";
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates(g.display(), XtWindow(grid), DefaultRootWindow(g.display()),
                          cell.x + cell.width / 2, cell.y + cell.height / 2, &x, &y, &child);
    ASSERT_TRUE(click(g.server.display(), {x, y}));
    EXPECT_TRUE(dispatchUntil(g.app, [&] { return selectedGlyph(grid) == target; }))
        << std::hex << "selected 0x" << selectedGlyph(grid) << ", clicked 0x" << target;
}

// + and - set the cells from 1 to 4 times the font's bounds, none over 256
// pixels a side: the glyphs grow with them (read off the pixels).
TEST(GlyphWindow, PlusAndMinusSetTheCellsFromOnceToFourTimesTheFontsBoundsAtMost256ASide)
{
    struct Case {
        const char *font;
        unsigned code;
        int largest;
    } cases[] = {
        {"kglyph-holes", 0x51, 4},                                            // 8 by 13
        {"-bitstream-charter-medium-r-normal--100-0-0-0-p-0-iso8859-1", 0x41, 2}, // 109 by 121
        {"khostile-tall", 0x41, 1},                                           // beyond 256: cut
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.font);
        GlyphWindows g(c.font);
        Widget shell = g.open(c.font);
        ASSERT_NE(shell, nullptr);
        Widget grid = gridOf(shell);
        Pixel foreground = 0;
        XtVaGetValues(grid, XmNforeground, &foreground, nullptr);
        auto glyphInk = [&] {
            XRectangle cell;
            EXPECT_TRUE(glyphCellArea(grid, c.code, &cell));
            WindowImage image(grid);
            return std::make_pair(inkIn(image.image, cell.x + 2, cell.y + 2, cell.width - 3,
                                        cell.height - 3, foreground),
                                  cell);
        };
        auto [once, firstCell] = glyphInk();
        ASSERT_GT(once.width, 0);
        std::vector<int> factors, expected;
        for (int press = 1; press <= 5; press++) {
            ASSERT_NO_FATAL_FAILURE(typeInGrid(g, grid, "plus"));
            int wanted = std::min(press + 1, c.largest);
            // A press that changes nothing is known to be handled once a later Home is.
            ASSERT_NO_FATAL_FAILURE(typeInGrid(g, grid, "Home"));
            ASSERT_TRUE(dispatchUntil(g.app, [&] { return selectedGlyph(grid) != c.code; }));
            factors.push_back(glyphCellFactor(grid));
            expected.push_back(wanted);
            g.goTo(shell, hexCode(c.code));
            auto [ink, cell] = glyphInk();
            EXPECT_EQ(ink.width, once.width * wanted) << wanted << "x";
            EXPECT_EQ(ink.height, once.height * wanted) << wanted << "x";
            // The glyph's box, inside the cell's padding and frame: 256 at most.
            EXPECT_LE(cell.width - 7, 256) << wanted << "x";
            EXPECT_LE(cell.height - 7, 256) << wanted << "x";
        }
        EXPECT_EQ(factors, expected);
        for (int press = 0; press < 5; press++)
            ASSERT_NO_FATAL_FAILURE(typeInGrid(g, grid, "minus"));
        ASSERT_NO_FATAL_FAILURE(typeInGrid(g, grid, "Home"));
        ASSERT_TRUE(dispatchUntil(g.app, [&] { return selectedGlyph(grid) != c.code; }));
        EXPECT_EQ(glyphCellFactor(grid), 1);
        g.goTo(shell, hexCode(c.code));
        EXPECT_EQ(glyphInk().second.width, firstCell.width);
    }
}

// The zoom: the selected glyph in whole device pixels per font pixel, as
// the server draws it, and its lines at XQueryFont's metrics of the code,
// each labelled with its value; a new selection waits for at most one reply.
struct ZoomCase {
    const char *font;
    unsigned code;
};

class GlyphZoom : public ::testing::TestWithParam<ZoomCase> {};

TEST_P(GlyphZoom, ShowsTheGlyphMagnifiedWithItsMetricsAsLabelledLines)
{
    const ZoomCase &c = GetParam();
    GlyphWindows g(c.font);
    Widget shell = g.open(c.font);
    ASSERT_NE(shell, nullptr);
    Widget zoom = XtNameToWidget(shell, "*glyph_zoom");
    ASSERT_NE(zoom, nullptr);
    ASSERT_TRUE(isViewable(zoom));
    Widget field = XtNameToWidget(shell, "*goto");
    XmTextFieldSetString(field, const_cast<char *>(hexCode(c.code).c_str()));
    repliesWaitedFor = 0;
    XtCallCallbacks(field, XmNactivateCallback, nullptr);
    EXPECT_LE(repliesWaitedFor, 1) << "replies waited for while the selection moved";
    settle(g.app);
    ZoomView view;
    ASSERT_TRUE(glyphZoomView(zoom, &view));
    EXPECT_EQ(view.code, c.code);
    ServerFont server(g.display(), c.font);
    ASSERT_NE(server.font, nullptr);
    const XCharStruct &m = *server.metrics(c.code);
    const XFontStruct &f = *server.font;
    int s = view.scale;
    ASSERT_GE(s, 2);

    Pixel foreground = 0, glyphLine = 0, fontLine = 0;
    XtVaGetValues(zoom, XmNforeground, &foreground, XmNbottomShadowColor, &glyphLine,
                  XmNtopShadowColor, &fontLine, nullptr);
    WindowImage image(zoom);
    // The box of the origin, the advance, the ink and the font's ascent and descent; it fills the view.
    int left = std::min<int>(0, m.lbearing), right = std::max<int>(m.width, m.rbearing);
    int top = -std::max<int>(f.ascent, m.ascent), bottom = std::max<int>(f.descent, m.descent);
    EXPECT_GE(view.originX + left * s, 0);
    EXPECT_LE(view.originX + right * s, image.image->width);
    EXPECT_GE(view.baseline + top * s, 0);
    EXPECT_LE(view.baseline + bottom * s, image.image->height);
    EXPECT_TRUE(2 * (right - left) * s > image.image->width || 2 * (bottom - top) * s > image.image->height)
        << "the glyph fills less than half the view at " << s << "x";

    // Each font pixel of the ink box a square of s device pixels, its middle as the server draws it.
    ServerGlyph glyph = serverGlyph(g.display(), server.font, c.code);
    long ink = 0;
    for (int y = -m.ascent; y < m.descent; y++)
        for (int x = m.lbearing; x < m.rbearing; x++) {
            bool on = image.at(view.originX + x * s + s / 2, view.baseline + y * s + s / 2) == foreground;
            ink += on;
            EXPECT_EQ(on, glyph.at(x, y)) << "font pixel " << x << "," << y;
        }
    EXPECT_GT(ink, 0);

    // The lines: where the metrics put them, labelled with their values, drawn along the box.
    struct Expected {
        bool vertical;
        int value;
        std::string label;
        bool fonts;
    } expected[] = {
        {true, 0, "origin 0", false},
        {true, m.lbearing, "left " + std::to_string(m.lbearing), false},
        {true, m.rbearing, "right " + std::to_string(m.rbearing), false},
        {true, m.width, "advance " + std::to_string(m.width), false},
        {false, 0, "baseline 0", false},
        {false, -m.ascent, "ascent " + std::to_string(m.ascent), false},
        {false, m.descent, "descent " + std::to_string(m.descent), false},
        {false, -f.ascent, "font ascent " + std::to_string(f.ascent), true},
        {false, f.descent, "font descent " + std::to_string(f.descent), true},
    };
    for (const Expected &e : expected) {
        SCOPED_TRACE(e.label);
        const ZoomLine *line = nullptr;
        for (const ZoomLine &l : view.lines) {
            std::stringstream parts(l.label);
            std::string part;
            while (std::getline(parts, part, ',')) {
                part.erase(0, part.find_first_not_of(' '));
                if (part == e.label)
                    line = &l;
            }
        }
        ASSERT_NE(line, nullptr) << "no line labelled so";
        EXPECT_EQ(line->vertical, e.vertical);
        EXPECT_EQ(line->at, (e.vertical ? view.originX : view.baseline) + e.value * s);
        Pixel colour = line->fonts ? fontLine : glyphLine;
        if (!e.fonts) {
            EXPECT_FALSE(line->fonts);
        }
        long along = 0, drawn = 0;
        if (e.vertical) {
            for (int y = view.baseline + top * s; y < view.baseline + bottom * s; y++, along++)
                drawn += image.at(line->at, y) == colour;
        } else {
            for (int x = view.originX + left * s; x < view.originX + right * s; x++, along++)
                drawn += image.at(x, line->at) == colour;
        }
        EXPECT_GE(drawn * 10, along * 8) << drawn << " of " << along << " pixels of the line";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Glyphs, GlyphZoom,
    ::testing::Values(ZoomCase{k14, 0x2422}, ZoomCase{unicode20, 0x67},
                      ZoomCase{"-adobe-times-medium-i-normal--24-240-75-75-p-125-iso8859-1", 0x66},
                      ZoomCase{"kglyph-holes", 0x7e}),
    [](const ::testing::TestParamInfo<ZoomCase> &info) {
        std::string name;
        for (char ch : std::string(info.param.font))
            name += isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return name + "_" + std::to_string(info.index);
    });

TEST(GlyphZoom, FollowsTheSelectionByTheKeysAndSaysWhereACodeHasNoGlyph)
{
    GlyphWindows g("kglyph-holes");
    Widget shell = g.open("kglyph-holes");
    ASSERT_NE(shell, nullptr);
    Widget grid = gridOf(shell), zoom = XtNameToWidget(shell, "*glyph_zoom");
    g.goTo(shell, "0x3e");
    ZoomView view;
    // Right from 0x3e: 0x3f, then the hole 0x40.
    for (unsigned code : {0x3fu, 0x40u, 0x50u}) {
        ASSERT_NO_FATAL_FAILURE(typeInGrid(g, grid, code == 0x50 ? "Down" : "Right"));
        ASSERT_TRUE(dispatchUntil(g.app, [&] { return selectedGlyph(grid) == code; }));
        EXPECT_EQ(glyphZoomView(zoom, &view), code != 0x40) << std::hex << code;
        if (code != 0x40) {
            EXPECT_EQ(view.code, code);
        }
    }
}

// At the window's first size, glyph_info is wide enough for the line of any
// code of the font (2-byte fonts with their bytes too), and the coverage's
// view shows its first lines whole: four, or all where there are fewer.
class FirstSize : public ::testing::TestWithParam<const char *> {};

TEST_P(FirstSize, TheInfoLineOfEveryCodeAndTheCoveragesLinesShowWhole)
{
    const char *font = GetParam();
    GlyphWindows g(font);
    Widget shell = g.open(font);
    ASSERT_NE(shell, nullptr);
    Widget info = XtNameToWidget(shell, "*glyph_info"), form = XtNameToWidget(shell, "*glyph_form");
    XmRenderTable table = nullptr;
    Dimension width = 0, marginWidth = 0, marginLeft = 0, marginRight = 0, shadow = 0, highlight = 0;
    Position x = 0;
    XtVaGetValues(info, XmNrenderTable, &table, XmNwidth, &width, XmNx, &x, XmNmarginWidth,
                  &marginWidth, XmNmarginLeft, &marginLeft, XmNmarginRight, &marginRight,
                  XmNshadowThickness, &shadow, XmNhighlightThickness, &highlight, nullptr);
    Dimension formWidth = 0;
    XtVaGetValues(form, XmNwidth, &formWidth, nullptr);
    EXPECT_LE(x + width, formWidth);
    int room = width - 2 * (marginWidth + shadow + highlight) - marginLeft - marginRight;

    ServerFont server(g.display(), font);
    ASSERT_NE(server.font, nullptr);
    auto property = [&](const char *name) {
        unsigned long atom = 0;
        if (!XGetFontProperty(server.font, XInternAtom(g.display(), name, False), &atom))
            return std::string();
        char *text = XGetAtomName(g.display(), Atom(atom));
        std::string value = text ? text : "";
        XFree(text);
        return value;
    };
    GlyphGrid grid(*server.font);
    CharsetMap map(property("CHARSET_REGISTRY"), property("CHARSET_ENCODING"));
    int widest = 0;
    std::string widestLine;
    for (int row = 0; row < grid.rows(); row++)
        for (int k = 0; k < grid.cellsInRow(row); k++) {
            std::string line = glyphInfo(*server.font, grid, map, grid.rowFirstCode(row) + unsigned(k));
            XmString s = XmStringCreateLocalized(const_cast<char *>(line.c_str()));
            int w = XmStringWidth(table, s);
            XmStringFree(s);
            if (w > widest) {
                widest = w;
                widestLine = line;
            }
        }
    EXPECT_LE(widest, room) << widestLine;

    std::string text = coverage(g.app, shell);
    std::vector<std::string> lines;
    std::stringstream split(text);
    for (std::string line; std::getline(split, line);)
        lines.push_back(line);
    Widget view = XtNameToWidget(shell, "*coverage_view"), label = XtNameToWidget(shell, "*coverage");
    Widget clip = nullptr, bar = nullptr;
    XtVaGetValues(view, XmNclipWindow, &clip, XmNhorizontalScrollBar, &bar, nullptr);
    ASSERT_NE(clip, nullptr);
    settle(g.app);
    // Shown: mapped within the view (the scrolled window puts the bars it hides beyond its edge).
    Position barY = 0;
    Dimension viewHeight = 0;
    if (bar)
        XtVaGetValues(bar, XmNy, &barY, nullptr);
    XtVaGetValues(view, XmNheight, &viewHeight, nullptr);
    EXPECT_FALSE(bar && isViewable(bar) && barY < viewHeight) << "the coverage scrolls sideways";
    Dimension clipHeight = 0, labelHeight = 0, marginHeight = 0, marginTop = 0, marginBottom = 0;
    XtVaGetValues(clip, XmNheight, &clipHeight, nullptr);
    XtVaGetValues(label, XmNheight, &labelHeight, XmNmarginHeight, &marginHeight, XmNmarginTop,
                  &marginTop, XmNmarginBottom, &marginBottom, XmNshadowThickness, &shadow,
                  XmNhighlightThickness, &highlight, nullptr);
    if (lines.size() < 4) {
        EXPECT_GE(clipHeight, labelHeight);
    } else {
        std::string four = lines[0] + "\n" + lines[1] + "\n" + lines[2] + "\n" + lines[3];
        XmString s = XmStringCreateLtoR(const_cast<char *>(four.c_str()), XmFONTLIST_DEFAULT_TAG);
        XmRenderTable coverageTable = nullptr;
        XtVaGetValues(label, XmNrenderTable, &coverageTable, nullptr);
        int fourLines = XmStringHeight(coverageTable, s) + 2 * (marginHeight + shadow + highlight) +
                        marginTop + marginBottom;
        XmStringFree(s);
        EXPECT_EQ(clipHeight, fourLines) << lines.size() << " lines";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Fonts, FirstSize,
    ::testing::Values(k14, "-isas-song ti-medium-r-normal--24-240-72-72-c-240-gb2312.1980-0",
                      "-daewoo-mincho-medium-r-normal--24-170-100-100-c-240-ksc5601.1987-0",
                      unicode20, "kglyph-koi8", "kglyph-holes"),
    [](const ::testing::TestParamInfo<const char *> &info) {
        std::string name;
        for (char ch : std::string(info.param))
            name += isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return name + "_" + std::to_string(info.index);
    });
