// The glyph window of a client-side face, opened from its sample dialog's
// Characters, in the test's own process: the cells drawn against the
// face's charset (read off the window's pixels), the lines between pages,
// Home, End and Page Down, goto and Copy beyond U+FFFF, glyph_info against
// XftTextExtents32, the coverage against a count over the charset, and the
// zoom of an outline face.  On the fixture face Kestrel Pages
// (tests/fixtures/make-client-faces.py), behind its own fontconfig
// configuration.
#include <gtest/gtest.h>

#include "drive.h"
#include "inprocess.h"

#include "fonts/fontfields.h"
#include "windows/clientlist.h"
#include "windows/fontlist.h"
#include "windows/glyphwindow.h"
#include "windows/sample/dialog.h"

#include <X11/Xft/Xft.h>
#include <X11/keysym.h>
#include <Xm/MessageB.h>
#include <Xm/TextF.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

using namespace harness;

namespace {

const char pagesFace[] = "Kestrel Pages:style=Regular";

struct FaceWindows {
    App app;
    std::string face;
    explicit FaceWindows(const std::string &config = clientPagesFixtureConfig(),
                         const std::string &name = pagesFace)
        : face(name)
    {
        setenv("FONTCONFIG_FILE", config.c_str(), 1);
        app = startKestrin({"-geometry", "+0+0", "-xrm", "*clientFonts: True", "-xrm",
                            "*fontPattern: kf-*", "-xrm", "*maxLen: -1", "-xrm",
                            "*showFontName: True", "-xrm", "*showCharacters: True"});
        awaitClientFaces(app);
    }
    Display *display() const { return XtDisplay(app.toplevel); }

    // The sample dialog of the face, mapped.
    Widget openDialog()
    {
        for (Widget b : fontButtons(app.toplevel))
            if (XtName(b) == face) {
                Widget box = createFontDialog(b);
                XtManageChild(box);
                settle(app);
                return box;
            }
        ADD_FAILURE() << "no button " << face;
        return nullptr;
    }
    // Characters in the face's dialog: the glyph window's shell.
    Widget open(Widget *dialog = nullptr)
    {
        Widget box = openDialog();
        if (dialog)
            *dialog = box;
        Widget characters = box ? XtNameToWidget(box, "characters") : nullptr;
        EXPECT_NE(characters, nullptr) << "no Characters for a client face";
        if (!characters)
            return nullptr;
        activateButton(characters);
        settle(app);
        for (Widget shell : popupsOf(app.toplevel))
            if (std::string(XtName(shell)) == "glyphs" && XtIsRealized(shell))
                return shell;
        return nullptr;
    }
    void goTo(Widget shell, const std::string &text)
    {
        Widget field = XtNameToWidget(shell, "*goto");
        XmTextFieldSetString(field, const_cast<char *>(text.c_str()));
        XtCallCallbacks(field, XmNactivateCallback, nullptr);
        settle(app);
    }
    void key(Widget shell, KeySym keysym)
    {
        Widget grid = XtNameToWidget(shell, "*glyph_grid");
        XKeyEvent event = {};
        event.type = KeyPress;
        event.display = display();
        event.window = XtWindow(grid);
        event.root = DefaultRootWindow(display());
        event.same_screen = True;
        event.keycode = XKeysymToKeycode(display(), keysym);
        XmDrawingAreaCallbackStruct data = {XmCR_INPUT, reinterpret_cast<XEvent *>(&event),
                                            XtWindow(grid)};
        XtCallCallbacks(grid, XmNinputCallback, &data);
        settle(app);
    }
};

// How many pixels of `colour` the area of `w` holds.
long pixelsOf(Widget w, const XRectangle &area, Pixel colour)
{
    /* The area within the window alone: GetImage takes no more. */
    Dimension width = 0, height = 0;
    XtVaGetValues(w, XmNwidth, &width, XmNheight, &height, nullptr);
    int x0 = std::max<int>(area.x, 0), y0 = std::max<int>(area.y, 0);
    int x1 = std::min<int>(area.x + area.width, width), y1 = std::min<int>(area.y + area.height, height);
    if (x1 <= x0 || y1 <= y0)
        return 0;
    XImage *image = XGetImage(XtDisplay(w), XtWindow(w), x0, y0, unsigned(x1 - x0), unsigned(y1 - y0),
                              AllPlanes, ZPixmap);
    if (!image)
        return -1;
    long count = 0;
    for (int y = 0; y < image->height; y++)
        for (int x = 0; x < image->width; x++)
            count += XGetPixel(image, x, y) == colour;
    XDestroyImage(image);
    return count;
}

// The inside of a cell, clear of its frame and the selection's.
XRectangle inside(const XRectangle &cell)
{
    return {short(cell.x + 3), short(cell.y + 3), (unsigned short)(cell.width - 5),
            (unsigned short)(cell.height - 5)};
}

struct Transfer {
    bool done = false, given = false;
    std::string bytes;
};

void transferred(Widget, XtPointer client, Atom *, Atom *type, XtPointer value,
                 unsigned long *length, int *format)
{
    auto *t = static_cast<Transfer *>(client);
    t->done = true;
    t->given = value && *type != None;
    if (value && *format == 8)
        t->bytes.assign(static_cast<char *>(value), *length);
    XtFree(static_cast<char *>(value));
}

std::optional<std::string> selectionText(const App &app, const char *selection)
{
    Display *d = XtDisplay(app.toplevel);
    Transfer t;
    XtGetSelectionValue(app.toplevel, XInternAtom(d, selection, False),
                        XInternAtom(d, "UTF8_STRING", False), transferred, &t,
                        XtLastTimestampProcessed(d));
    waitUntil([&] {
        while (XtAppPending(app.context))
            XtAppProcessEvent(app.context, XtIMAll);
        return t.done;
    });
    if (!t.done || !t.given)
        return std::nullopt;
    return t.bytes;
}

// The face's characters, as fontconfig lists them for the fixture.
FcCharSet *fixtureCharset()
{
    FcPattern *pattern = FcNameParse(reinterpret_cast<const FcChar8 *>("Kestrel Pages"));
    FcObjectSet *objects = FcObjectSetBuild(FC_CHARSET, nullptr);
    FcFontSet *set = FcFontList(nullptr, pattern, objects);
    FcCharSet *charset = nullptr;
    if (set && set->nfont == 1) {
        FcCharSet *listed = nullptr;
        if (FcPatternGetCharSet(set->fonts[0], FC_CHARSET, 0, &listed) == FcResultMatch)
            charset = FcCharSetCopy(listed);
    }
    if (set)
        FcFontSetDestroy(set);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return charset;
}

}  // namespace

// Every cell of the face's pages against FcCharSetHasChar, read off the
// window, with the cells at the face's size and magnified (keypad +): a
// code the face lacks is framed and hatched (the hole's marks in the
// bottom shadow colour), a code it has shows the ink of its box glyph; the
// pages it has no glyph on have no cells, and a line stands for them.
class ClientCells : public ::testing::TestWithParam<int> {};

TEST_P(ClientCells, FollowTheCharsetAndLinesStandForThePagesLeftOut)
{
    FaceWindows g;
    Widget shell = g.open();
    ASSERT_NE(shell, nullptr);
    Widget grid = gridOf(shell);
    for (int f = 1; f < GetParam(); f++)
        g.key(shell, XK_KP_Add);
    ASSERT_EQ(glyphCellFactor(grid), GetParam());
    FcCharSet *charset = fixtureCharset();
    ASSERT_NE(charset, nullptr);
    Pixel mark = 0, foreground = 0;
    XtVaGetValues(grid, XmNbottomShadowColor, &mark, XmNforeground, &foreground, nullptr);
    for (unsigned page : {0x00u, 0x03u, 0x1F6u})
        for (unsigned code = page << 8; code < (page + 1) << 8; code++) {
            XRectangle cell;
            ASSERT_TRUE(glyphCellArea(grid, code, &cell)) << std::hex << code;
            bool has = FcCharSetHasChar(charset, code);
            long marks = pixelsOf(grid, inside(cell), mark);
            long ink = pixelsOf(grid, inside(cell), foreground);
            if (has && code != 0x20) {
                EXPECT_EQ(marks, 0) << std::hex << code;
                EXPECT_GT(ink, 20) << std::hex << code;
            } else if (!has) {
                EXPECT_GT(marks, 0) << std::hex << code;
                EXPECT_EQ(ink, 0) << std::hex << code;
            }
        }
    for (unsigned code : {0x100u, 0x2FFu, 0x400u, 0x1F5FFu, 0x1F700u, 0x20000u}) {
        XRectangle cell;
        EXPECT_FALSE(glyphCellArea(grid, code, &cell)) << std::hex << code;
    }
    // The line between U+00F0's row and U+0300's: a row without cells, its text in the foreground.
    XRectangle before, after;
    ASSERT_TRUE(glyphCellArea(grid, 0x300, &after));
    ASSERT_TRUE(glyphCellArea(grid, 0xF0, &before));
    if (glyphCellArea(grid, 0x300, &after) && after.y > before.y) {
        EXPECT_EQ(after.y - before.y, 2 * after.height) << "one line between the pages";
        XRectangle line = {0, short(after.y - after.height + 1), (unsigned short)(after.x + 16 * after.width),
                           (unsigned short)(after.height - 1)};
        EXPECT_GT(pixelsOf(grid, line, foreground), 20) << "the line's text";
        EXPECT_EQ(pixelsOf(grid, line, mark), 0) << "no cells in the line";
    }
    FcCharSetDestroy(charset);
}

INSTANTIATE_TEST_SUITE_P(Factors, ClientCells, ::testing::Values(1, 3),
                         [](const ::testing::TestParamInfo<int> &info) {
                             return "Times" + std::to_string(info.param);
                         });

// Home and End go to the first and last code with a glyph; Page Down goes
// through every page to the end, past the lines.
TEST(ClientGlyphs, HomeEndAndPageDownGoThroughThePagesOfGlyphs)
{
    FaceWindows g;
    Widget shell = g.open();
    ASSERT_NE(shell, nullptr);
    Widget grid = gridOf(shell);
    EXPECT_EQ(selectedGlyph(grid), 0x20u) << "the first glyph is selected as the window opens";
    g.key(shell, XK_End);
    EXPECT_EQ(selectedGlyph(grid), 0x1F602u);
    g.key(shell, XK_Home);
    EXPECT_EQ(selectedGlyph(grid), 0x20u);
    std::vector<unsigned> pages;
    for (int i = 0; i < 100 && selectedGlyph(grid) < 0x1F6F0; i++) {
        g.key(shell, XK_Next);
        unsigned page = selectedGlyph(grid) >> 8;
        if (pages.empty() || pages.back() != page)
            pages.push_back(page);
    }
    EXPECT_GE(selectedGlyph(grid), 0x1F6F0u) << "Page Down reaches the last row";
    EXPECT_EQ(pages.back(), 0x1F6u);
    for (unsigned page : pages)
        EXPECT_TRUE(page == 0 || page == 3 || page == 0x1F6) << std::hex << page;
}

// Goto takes U+ beyond U+FFFF, a name (case not counting) and a code point
// of the face's pages without a glyph; one outside them is not in the face.
// Copy gives the character in UTF-8, four bytes beyond U+FFFF.
struct GotoCase {
    const char *label;
    const char *typed;
    unsigned selected; // 0: not in this face, the selection stays
    const char *info;  // how the line starts
    const char *copied;
};

class ClientGoto : public ::testing::TestWithParam<GotoCase> {};

TEST_P(ClientGoto, SelectsTheCodePointAndCopyTakesItsCharacter)
{
    const GotoCase &c = GetParam();
    FaceWindows g;
    Widget shell = g.open();
    ASSERT_NE(shell, nullptr);
    g.goTo(shell, c.typed);
    if (!c.selected) {
        EXPECT_EQ(info(shell), "not in this font");
        EXPECT_EQ(selectedGlyph(gridOf(shell)), 0x20u);
        return;
    }
    EXPECT_EQ(selectedGlyph(gridOf(shell)), c.selected);
    EXPECT_EQ(info(shell).rfind(c.info, 0), 0u) << info(shell);
    activateButton(XtNameToWidget(shell, "*Copy"));
    settle(g.app);
    for (const char *selection : {"CLIPBOARD", "PRIMARY"}) {
        std::optional<std::string> copied = selectionText(g.app, selection);
        ASSERT_TRUE(copied) << selection;
        EXPECT_EQ(*copied, c.copied) << selection;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Forms, ClientGoto,
    ::testing::Values(
        GotoCase{"CodePoint", "U+1F600", 0x1F600, "U+1F600 GRINNING FACE (128512)  width ", "\xf0\x9f\x98\x80"},
        GotoCase{"LowerCaseName", "grinning face with smiling eyes", 0x1F601,
                 "U+1F601 GRINNING FACE WITH SMILING EYES (128513)  width ", "\xf0\x9f\x98\x81"},
        GotoCase{"MixedCaseName", "Greek Capital Letter Sigma", 0x3A3, "U+03A3 GREEK CAPITAL LETTER SIGMA (931)  width ",
                 "\xce\xa3"},
        GotoCase{"NoGlyphOnAPageOfTheFace", "U+1F6FF", 0x1F6FF, "U+1F6FF <unassigned-1F6FF> (128767)  no glyph", "\xf0\x9f\x9b\xbf"},
        GotoCase{"PageWithoutAGlyph", "U+20000", 0, "", ""},
        GotoCase{"PageSkipped", "U+0100", 0, "", ""}),
    [](const ::testing::TestParamInfo<GotoCase> &info) { return std::string(info.param.label); });

// A 4-byte character pasted into goto (UTF8_STRING) is gone to and spelled as its code point.
TEST(ClientGlyphs, APastedCharacterBeyondUFFFFIsGoneTo)
{
    FaceWindows g;
    Widget shell = g.open();
    ASSERT_NE(shell, nullptr);
    g.goTo(shell, "U+1F602");
    activateButton(XtNameToWidget(shell, "*Copy"));
    g.goTo(shell, "U+0041");
    ASSERT_EQ(selectedGlyph(gridOf(shell)), 0x41u);
    ASSERT_NO_FATAL_FAILURE(pasteIntoGoto(g.app, shell, 0x1F602));
    Widget field = XtNameToWidget(shell, "*goto");
    EXPECT_EQ(selectedGlyph(gridOf(shell)), 0x1F602u);
    EXPECT_EQ(textFieldValue(field), "U+1F602");
}

// glyph_info's metrics are XftTextExtents32's of the face the dialog opened.
TEST(ClientGlyphs, InfoGivesTheMetricsXftGives)
{
    FaceWindows g;
    Widget dialog = nullptr;
    Widget shell = g.open(&dialog);
    ASSERT_NE(shell, nullptr);
    XftFont *face = sampleFace(dialog);
    ASSERT_NE(face, nullptr);
    for (FcChar32 c : {0x41u, 0x43u, 0x3A3u, 0x1F600u}) {
        g.goTo(shell, "U+" + [&] { char t[16]; snprintf(t, sizeof t, "%04X", c); return std::string(t); }());
        XGlyphInfo ink;
        XftTextExtents32(g.display(), face, &c, 1, &ink);
        std::string metrics = "width " + std::to_string(ink.xOff) + "  left " + std::to_string(-ink.x) +
                              "  right " + std::to_string(ink.width - ink.x) + "  ascent " +
                              std::to_string(ink.y) + "  descent " + std::to_string(ink.height - ink.y);
        std::string line = info(shell);
        ASSERT_GE(line.size(), metrics.size()) << line;
        EXPECT_EQ(line.substr(line.size() - metrics.size()), metrics) << std::hex << c;
        EXPECT_GT(ink.width, 0);
    }
}

// The coverage: the code points counted over the charset, each block's
// "n of N", the languages, and the glyphs no code point reaches (.notdef).
TEST(ClientGlyphs, CoverageCountsTheCharset)
{
    FaceWindows g;
    Widget shell = g.open();
    ASSERT_NE(shell, nullptr);
    FcCharSet *charset = fixtureCharset();
    ASSERT_NE(charset, nullptr);
    std::string text = coverage(g.app, shell);
    std::string first = text.substr(0, text.find('\n'));
    EXPECT_EQ(first, std::to_string(FcCharSetCount(charset)) + " code points have a glyph");
    FcCharSetDestroy(charset);
    for (const char *block : {"Basic Latin 5 of 128", "Latin 1 Supplement 2 of 128",
                              "Greek And Coptic 3 of 135", "Emoticons 3 of 80"})
        EXPECT_NE(text.find(block), std::string::npos) << block << " in\n" << text;
    EXPECT_NE(text.find("\n1 of its 14 glyphs are reached by no code point"), std::string::npos) << text;
}

// The zoom draws an outline face at a size of its own that fills the view,
// its lines labelled with the metrics glyph_info gives.
TEST(ClientGlyphs, TheZoomDrawsAnOutlineFaceLarge)
{
    FaceWindows g;
    Widget shell = g.open();
    ASSERT_NE(shell, nullptr);
    g.goTo(shell, "U+0042");
    Widget zoom = XtNameToWidget(shell, "*glyph_zoom");
    ZoomView view;
    ASSERT_TRUE(glyphZoomView(zoom, &view));
    EXPECT_EQ(view.code, 0x42u);
    ASSERT_GE(view.scale, 3);
    std::string line = info(shell);
    int left = 0, right = 0, advance = 0, ascent = 0;
    for (const ZoomLine &l : view.lines) {
        for (const char *word : {"left ", "right ", "advance ", "ascent "}) {
            size_t at = l.label.find(word);
            if (at == std::string::npos || (at > 0 && l.label[at - 1] != ' ') ||
                (at >= 5 && l.label.compare(at - 5, 5, "font ") == 0))
                continue;
            int value = std::atoi(l.label.c_str() + at + strlen(word));
            std::string metric = std::string(word) == "advance " ? "width " : word;
            EXPECT_NE(line.find("  " + metric + std::to_string(value)), std::string::npos)
                << l.label << " against " << line;
            (std::string(word) == "left "    ? left
             : std::string(word) == "right " ? right
             : std::string(word) == "advance " ? advance
                                             : ascent) = l.at;
        }
    }
    // The box glyph's ink between its left and right lines, above the baseline.
    Pixel foreground = 0;
    XtVaGetValues(zoom, XmNforeground, &foreground, nullptr);
    ASSERT_GT(right, left);
    XRectangle ink = {short(left + 2), short(ascent + 2), (unsigned short)(right - left - 4),
                      (unsigned short)(view.baseline - ascent - 4)};
    long inked = pixelsOf(zoom, ink, foreground);
    // Within a device pixel or so of the lines: the large size is the face's own, not its pixels scaled.
    EXPECT_GT(inked, long(ink.width) * ink.height * 3 / 4) << "the box is drawn whole";
    XRectangle beyond = {short(right + 3), short(ascent + 2), 4, (unsigned short)(view.baseline - ascent - 4)};
    EXPECT_EQ(pixelsOf(zoom, beyond, foreground), 0) << "no ink right of the glyph";
}

// On the real set (fonts-dejavu-core, fonts-unifont): the coverage's count
// of code points against FcCharSetCount, its glyphs against FreeType's
// count of the face's, and its languages against the face's FC_LANG, each
// by the name the language box gives it.
TEST(RealClientGlyphs, CoverageOfTheMachinesFaces)
{
    unsetenv("FONTCONFIG_FILE");
    App app = startKestrin({"-geometry", "+0+0", "-xrm", "*clientFonts: True", "-xrm",
                            "*clientFontPattern: :", "-xrm",
                            "*fontPattern: kf-*", "-xrm", "*maxLen: -1", "-xrm",
                            "*showCharacters: True"});
    ASSERT_NO_FATAL_FAILURE(awaitClientFaces(app));
    for (const char *face : {"DejaVu Sans:style=Book", "Unifont:style=Regular"}) {
        SCOPED_TRACE(face);
        Widget button = nullptr;
        for (Widget b : fontButtons(app.toplevel))
            if (std::string(XtName(b)) == face)
                button = b;
        ASSERT_NE(button, nullptr);
        Widget box = createFontDialog(button);
        XtManageChild(box);
        settle(app);
        activateButton(XtNameToWidget(box, "characters"));
        settle(app);
        Widget shell = nullptr;
        for (Widget s : popupsOf(app.toplevel))
            if (std::string(XtName(s)) == "glyphs" && XtIsRealized(s))
                shell = s;
        ASSERT_NE(shell, nullptr);
        XftFont *font = sampleFace(box);
        ASSERT_NE(font, nullptr);
        FcCharSet *charset = nullptr;
        ASSERT_EQ(FcPatternGetCharSet(font->pattern, FC_CHARSET, 0, &charset), FcResultMatch);
        std::string text = coverage(app, shell);
        auto grouped = [](long n) {
            std::string digits = std::to_string(n), out;
            for (size_t i = 0; i < digits.size(); i++) {
                if (i && (digits.size() - i) % 3 == 0)
                    out += ',';
                out += digits[i];
            }
            return out;
        };
        EXPECT_EQ(text.substr(0, text.find('\n')),
                  grouped(FcCharSetCount(charset)) + " code points have a glyph");
        FT_Face ft = XftLockFace(font);
        ASSERT_NE(ft, nullptr);
        long glyphs = ft->num_glyphs;
        XftUnlockFace(font);
        EXPECT_NE(text.find(" of its " + grouped(glyphs) + " glyphs are reached by no code point"),
                  std::string::npos)
            << text;
        FcLangSet *languages = nullptr;
        ASSERT_EQ(FcPatternGetLangSet(font->pattern, FC_LANG, 0, &languages), FcResultMatch);
        FcStrSet *codes = FcLangSetGetLangs(languages);
        int named = 0, all = 0;
        FcStrList *list = FcStrListCreate(codes);
        while (FcChar8 *code = FcStrListNext(list)) {
            all++;
            named += text.find(languageName(reinterpret_cast<char *>(code))) != std::string::npos;
        }
        EXPECT_GT(all, 0);
        EXPECT_EQ(named, all) << text;
        FcStrListDone(list);
        FcStrSetDestroy(codes);
        activateButton(XtNameToWidget(shell, "*Close"));
        settle(app);
    }
}

// A face whose only glyph is .notdef: the window opens with no page, Home,
// End and Page Down keep it as it is, goto finds nothing, and the coverage
// counts nothing but the glyph no code point reaches.
TEST(ClientGlyphs, AFaceWithoutACharacterOpensAnEmptyWindow)
{
    FaceWindows g(clientFixtureConfig(), "Kestrel Empty:style=Regular");
    Widget shell = g.open();
    ASSERT_NE(shell, nullptr);
    Widget grid = gridOf(shell);
    XRectangle cell;
    EXPECT_FALSE(glyphCellArea(grid, 0x41, &cell));
    for (KeySym key : {XK_End, XK_Home, XK_Next, XK_Right, XK_KP_Add})
        g.key(shell, key);
    EXPECT_EQ(info(shell).substr(info(shell).size() - 8), "no glyph") << info(shell);
    g.goTo(shell, "U+0041");
    EXPECT_EQ(info(shell), "not in this font");
    EXPECT_EQ(coverage(g.app, shell),
              "0 code points have a glyph\nno languages\n1 of its 1 glyphs are reached by no code point");
}

// A face of one size (Kestrel Fixed, 8 by 12 pixels): the zoom makes its
// pixels larger in whole screen pixels, each a square, as the face's
// bitmap has them (tests/fixtures/make-client-faces.py draws A so).
TEST(ClientGlyphs, TheZoomMakesAFixedSizeFacesPixelsSquares)
{
    FaceWindows g(clientPagesFixtureConfig(), "Kestrel Fixed:style=Regular");
    Widget shell = g.open();
    ASSERT_NE(shell, nullptr);
    g.goTo(shell, "U+0041");
    EXPECT_EQ(info(shell), "U+0041 LATIN CAPITAL LETTER A (65)  width 8  left 0  right 8  ascent 10  descent 2");
    Widget zoom = XtNameToWidget(shell, "*glyph_zoom");
    ZoomView view;
    ASSERT_TRUE(glyphZoomView(zoom, &view));
    ASSERT_GE(view.scale, 4);
    static const unsigned rows[] = {0x18, 0x24, 0x42, 0x81, 0x81, 0xFF, 0x81, 0x81, 0x81, 0xC3};
    Pixel foreground = 0;
    XtVaGetValues(zoom, XmNforeground, &foreground, nullptr);
    int s = view.scale;
    for (int y = 0; y < 10; y++)
        for (int x = 0; x < 8; x++) {
            bool on = rows[y] & (0x80u >> x);
            XRectangle square = {short(view.originX + x * s + 1), short(view.baseline + (y - 10) * s + 1),
                                 (unsigned short)(s - 2), (unsigned short)(s - 2)};
            long inked = pixelsOf(zoom, square, foreground);
            EXPECT_EQ(inked, on ? long(s - 2) * (s - 2) : 0) << "font pixel " << x << "," << y;
        }
}
