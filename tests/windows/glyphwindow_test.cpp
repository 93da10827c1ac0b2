// The glyph window of a font, opened from its sample dialog's Characters,
// in the test's own process: its widgets, the cells it marks empty (read
// off the window's pixels), the goto field, glyph_info against the
// server's own metrics, the coverage, Copy, and how the window and its
// dialog let the font go.  On fixture fonts (tests/fixtures/
// make-glyph-fonts.sh, make-hostile-fonts.sh) and Debian's own.
#include <gtest/gtest.h>

#include "drive.h"
#include "windows/glyphwindow.h"
#include "inprocess.h"
#include "selection.h"
#include "xres.h"
#include "windows/sample/dialog.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <Xm/MessageB.h>
#include <Xm/TextF.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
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

Widget gridOf(Widget shell) { return XtNameToWidget(shell, "*glyph_grid"); }

std::string info(Widget shell) { return stringResource(XtNameToWidget(shell, "*glyph_info"), XmNlabelString); }

void timedOut(XtPointer fired, XtIntervalId *) { *static_cast<bool *>(fired) = true; }

// The coverage label, once the program has reckoned it (when idle: the
// main loop runs its work procedures while it waits).
std::string coverage(const App &app, Widget shell)
{
    Widget label = XtNameToWidget(shell, "*coverage");
    auto text = [&] { return stringResource(label, XmNlabelString); };
    waitUntil([&] {
        // With nothing due, the main loop calls work procedures while it waits.
        bool fired = false;
        XtIntervalId id = XtAppAddTimeOut(app.context, 100, timedOut, &fired);
        while (!fired && text() == " ")
            XtAppProcessEvent(app.context, XtIMAll);
        if (!fired)
            XtRemoveTimeOut(id);
        return text() != " ";
    });
    return text();
}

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
    Widget field = XtNameToWidget(shell, "*goto");
    XmTextFieldSetString(field, const_cast<char *>(""));
    XmProcessTraversal(field, XmTRAVERSE_CURRENT);
    settle(g.app);
    auto r = xdotool(g.server.display(), {"key", "--window", std::to_string(XtWindow(field)), "ctrl+v"});
    ASSERT_EQ(r.status, 0) << r.err;
    waitUntil([&] {
        while (XtAppPending(g.app.context))
            XtAppProcessEvent(g.app.context, XtIMAll);
        return selectedGlyph(gridOf(shell)) == 0x20AC;
    });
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
