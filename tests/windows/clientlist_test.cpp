// The client-side faces in the font list (clientFonts) and their sample
// dialogs, on the fixture faces of tests/fixtures/make-client-faces.py
// behind their own fontconfig configuration, in the test's own process.
#include <gtest/gtest.h>

#include "inprocess.h"
#include "xmtext.h"

#include "fonts/clientfont.h"
#include "windows/clientlist.h"
#include "fonts/layout.h"
#include "windows/fontlist.h"

#include <X11/Xft/Xft.h>
#include <Xm/Label.h>
#include <Xm/MessageB.h>
#include <Xm/RowColumn.h>
#include <Xm/XmP.h>
#include <Xm/TextF.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace harness;

namespace {

const std::vector<std::string> clientArgs = {
    "-xrm", "*clientFonts: True", "-xrm", "*fontPattern: kf-*", "-xrm", "*maxLen: -1"};

std::vector<std::string> with(std::vector<std::string> args, const std::vector<std::string> &more)
{
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// The faces fontconfig lists for the configuration in FONTCONFIG_FILE, as the program names them.
std::vector<std::string> listedFaces()
{
    std::string problem;
    std::unique_ptr<ClientFontListing> listing = listClientFonts(":", &problem);
    std::vector<std::string> labels;
    for (size_t i = 0; listing && i < listing->size(); i++)
        labels.push_back(listing->label(i));
    return labels;
}

std::string messageText(const App &app)
{
    Widget message = messageWindowOf(app.toplevel);
    return message && XtIsManaged(message) ? stringResource(message, XmNlabelString) : "";
}

// The dialog that arming `button` pops up (its message box).
Widget armed(const App &app, Widget button)
{
    std::vector<Widget> before = popupsOf(XtParent(XtParent(button)));
    armButton(button);
    processEvents(app);
    for (Widget shell : popupsOf(XtParent(XtParent(button))))
        if (std::find(before.begin(), before.end(), shell) == before.end())
            return childrenOf(shell).front();
    ADD_FAILURE() << "no dialog for " << XtName(button);
    return nullptr;
}

std::pair<std::string, int> fileOf(FcPattern *pattern)
{
    FcChar8 *file = nullptr;
    int index = 0;
    FcPatternGetString(pattern, FC_FILE, 0, &file);
    FcPatternGetInteger(pattern, FC_INDEX, 0, &index);
    return {file ? reinterpret_cast<const char *>(file) : "", index};
}

// The file and index fontconfig matches `name` to.
std::pair<std::string, int> matched(const std::string &name)
{
    FcPattern *pattern = FcNameParse(reinterpret_cast<const FcChar8 *>(name.c_str()));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern *match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    std::pair<std::string, int> found = match ? fileOf(match) : std::make_pair(std::string(), 0);
    if (match)
        FcPatternDestroy(match);
    return found;
}

// The lines of the dialog's message: each line's tag and text.
std::vector<std::vector<Segment>> messageLines(Widget dialog)
{
    XmString text = nullptr;
    XtVaGetValues(dialog, XmNmessageString, &text, nullptr);
    std::vector<std::vector<Segment>> lines = segmentsOf(text);
    XmStringFree(text);
    return lines;
}

}  // namespace

// The faces come after the server's names, in fontconfig's order, in one
// list; the line says nothing once they are in.
TEST(ClientList, FacesFollowTheServerNames)
{
    setenv("FONTCONFIG_FILE", clientFixtureConfig().c_str(), 1);
    App app = startKestrin(clientArgs);
    awaitClientFaces(app);
    std::vector<std::string> expected = listedFonts(app.toplevel, "kf-*", 1000);
    std::vector<std::string> faces = listedFaces();
    ASSERT_GE(faces.size(), 8u);
    expected.insert(expected.end(), faces.begin(), faces.end());
    EXPECT_EQ(fontButtonNames(app.toplevel), expected);
    EXPECT_EQ(shownNames(app.toplevel), expected);
    EXPECT_EQ(messageText(app), "");
}

// maxLen applies to the faces' labels too; maxFont counts the server's names only.
TEST(ClientList, MaxLenAndMaxFont)
{
    setenv("FONTCONFIG_FILE", clientFixtureConfig().c_str(), 1);
    App app = startKestrin(with(clientArgs, {"-xrm", "*maxLen: 24", "-xrm", "*maxFont: 1"}));
    awaitClientFaces(app);
    std::vector<std::string> expected = listedFonts(app.toplevel, "kf-*", 1);
    for (const std::string &face : listedFaces())
        if (face.size() <= 24)
            expected.push_back(face);
    EXPECT_EQ(fontButtonNames(app.toplevel), expected);
    EXPECT_EQ(messageText(app),
              "The server listed 1 name, as many as maxFont asks for: the list may be cut; "
              "raise maxFont");
}

// An empty configuration lists no face: the server's fonts alone.
TEST(ClientList, NoFaceLeavesTheServerFonts)
{
    App app = startKestrin(clientArgs);
    awaitClientFaces(app);
    EXPECT_EQ(fontButtonNames(app.toplevel), listedFonts(app.toplevel, "kf-*", 1000));
    EXPECT_EQ(messageText(app), "");
}

// With no server name kept, the faces make the list alone.
TEST(ClientList, FacesAloneWhenNoNameIsKept)
{
    setenv("FONTCONFIG_FILE", clientFixtureConfig().c_str(), 1);
    App app = startKestrin(with(clientArgs, {"-xrm", "*fontPattern: kl40-*", "-xrm", "*maxLen: 39"}));
    awaitClientFaces(app);
    std::vector<std::string> expected;
    for (const std::string &face : listedFaces())
        if (face.size() <= 39)
            expected.push_back(face);
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(fontButtonNames(app.toplevel), expected);
    EXPECT_EQ(messageText(app), "None of the 1 name listed is at most 39 bytes long: raise maxLen");
}

// The filter and the field lists narrow the faces as they narrow names.
TEST(ClientList, FilterNarrowsFaces)
{
    setenv("FONTCONFIG_FILE", clientFixtureConfig().c_str(), 1);
    App app = startKestrin(with(clientArgs, {"-xrm", "*showFilter: True", "-xrm", "*showFields: True"}));
    awaitClientFaces(app);
    Widget filter = XtNameToWidget(app.toplevel, "*filter");
    ASSERT_NE(filter, nullptr);
    XmTextFieldSetString(filter, const_cast<char *>("pair"));
    processEvents(app);
    EXPECT_EQ(shownNames(app.toplevel),
              (std::vector<std::string>{"Kestrel Pair:style=Bold", "Kestrel Pair:style=Italic"}))
        << "by family and style";
    XmTextFieldSetString(filter, const_cast<char *>("kf-"));
    processEvents(app);
    EXPECT_EQ(shownNames(app.toplevel), listedFonts(app.toplevel, "kf-*", 1000));
}

// Every face's dialog draws in the font fontconfig matches its name to.
TEST(ClientSample, EachFaceOpensItsOwnFile)
{
    setenv("FONTCONFIG_FILE", clientFixtureConfig().c_str(), 1);
    App app = startKestrin(with(clientArgs, {"-xrm", "*showFontName: True"}));
    awaitClientFaces(app);
    for (const std::string &face : listedFaces()) {
        SCOPED_TRACE(face);
        Widget dialog = armed(app, buttonNamed(app, face));
        ASSERT_NE(dialog, nullptr);
        char *title = nullptr;
        XtVaGetValues(XtParent(dialog), XmNtitle, &title, nullptr);
        EXPECT_STREQ(title, face.c_str());
        XftFont *font = sampleFace(dialog);
        ASSERT_NE(font, nullptr);
        std::pair<std::string, int> file = fileOf(font->pattern);
        EXPECT_EQ(file, matched(face));
        Widget source = XtNameToWidget(dialog, "*font_file");
        ASSERT_NE(source, nullptr);
        EXPECT_EQ(stringResource(source, XmNlabelString), file.first);
        EXPECT_EQ(XtNameToWidget(dialog, "*characters"), nullptr);
    }
}

// The size of a face's sample: 12 points at Xft's resolution (Xft.dpi here).
TEST(ClientSample, TwelvePointsAtXftResolution)
{
    setenv("FONTCONFIG_FILE", clientFixtureConfig().c_str(), 1);
    App app = startKestrin(with(clientArgs, {"-xrm", "Xft.dpi: 144"}));
    awaitClientFaces(app);
    Widget dialog = armed(app, buttonNamed(app, "Kestrel Pair:style=Bold"));
    XftFont *font = sampleFace(dialog);
    ASSERT_NE(font, nullptr);
    double pixels = 0;
    FcPatternGetDouble(font->pattern, FC_PIXEL_SIZE, 0, &pixels);
    EXPECT_EQ(pixels, 24);
}

// Which lines the face draws: those it has every character of.
TEST(ClientSample, LinesTheFaceCannotDrawWhole)
{
    setenv("FONTCONFIG_FILE", clientFixtureConfig().c_str(), 1);
    App app = startKestrin(clientArgs);
    awaitClientFaces(app);
    struct Case {
        const char *face;
        bool namingInFace;
        const char *second;  // the second line's text
        bool secondInFace;
    } cases[] = {
        // Holes lacks C (and most letters): its own characters, U+1F600 among them.
        {"Kestrel Holes:style=Regular", false, "A B D E \xf0\x9f\x98\x80", true},
        {"Kestrel Empty:style=Regular", false, "This font has no printable glyph.", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.face);
        Widget dialog = armed(app, buttonNamed(app, c.face));
        std::vector<std::vector<Segment>> lines = messageLines(dialog);
        ASSERT_EQ(lines.size(), 2u);
        ASSERT_EQ(lines[0].size(), 1u);
        EXPECT_EQ(lines[0][0].bytes, std::string("This is font ") + c.face + ".");
        EXPECT_EQ(lines[0][0].tag == "client_face", c.namingInFace);
        ASSERT_EQ(lines[1].size(), 1u);
        EXPECT_EQ(lines[1][0].bytes, c.second);
        EXPECT_EQ(lines[1][0].tag == "client_face", c.secondInFace);
    }
}

// sampleTextUCS with a character beyond U+FFFF: taken without a warning,
// drawn by the face that has every character of it, in the dialog's font
// where the face lacks one.
TEST(ClientSample, SampleTextBeyondUFFFF)
{
    setenv("FONTCONFIG_FILE", clientFixtureConfig().c_str(), 1);
    ::testing::internal::CaptureStderr();
    App app = startKestrin(with(clientArgs, {"-xrm", "*sampleTextUCS: AB\U0001F600"}));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    awaitClientFaces(app);
    for (auto [face, inFace] : {std::pair{"Kestrel Holes:style=Regular", true},
                                std::pair{"Kestrel Pair:style=Bold", false}}) {
        SCOPED_TRACE(face);
        std::vector<std::vector<Segment>> lines = messageLines(armed(app, buttonNamed(app, face)));
        ASSERT_EQ(lines.size(), 2u);
        ASSERT_EQ(lines[1].size(), 1u);
        EXPECT_EQ(lines[1][0].bytes, "AB\xf0\x9f\x98\x80");
        EXPECT_EQ(lines[1][0].tag == "client_face", inFace);
    }
}

// A face whose file is truncated or removed after it was listed does not
// open ("Unable to load font", as a server font); the others still do.
TEST(ClientSample, BrokenFileIsUnableToLoad)
{
    std::string dir = makeTempDir("faces");
    std::filesystem::copy(std::string(KESTRIN_FIXTURE_FONTS_DIR) + "/client/faces", dir + "/faces");
    std::ofstream(dir + "/fonts.conf")
        << "<?xml version=\"1.0\"?>\n<fontconfig><dir>" << dir << "/faces</dir><cachedir>" << dir
        << "/cache</cachedir></fontconfig>\n";
    setenv("FONTCONFIG_FILE", (dir + "/fonts.conf").c_str(), 1);
    App app = startKestrin(clientArgs);
    awaitClientFaces(app);
    ASSERT_EQ(truncate((dir + "/faces/kestrel-brittle.ttf").c_str(), 100), 0);
    ASSERT_EQ(unlink((dir + "/faces/kestrel-holes.ttf").c_str()), 0);
    for (const char *broken : {"Kestrel Brittle:style=Regular", "Kestrel Holes:style=Regular"}) {
        SCOPED_TRACE(broken);
        Widget dialog = armed(app, buttonNamed(app, broken));
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(stringResource(dialog, XmNmessageString),
                  std::string("Unable to load font: ") + broken);
        EXPECT_EQ(sampleFace(dialog), nullptr);
        Widget other = armed(app, buttonNamed(app, "Kestrel Pair:style=Bold"));
        EXPECT_NE(sampleFace(other), nullptr);
    }
}

// A clientFontPattern fontconfig cannot parse: the server's fonts alone, and the line says why.
TEST(ClientList, PatternThatDoesNotParse)
{
    setenv("FONTCONFIG_FILE", clientFixtureConfig().c_str(), 1);
    App app = startKestrin(with(clientArgs, {"-xrm", "*clientFontPattern: :weight=bogus"}));
    awaitClientFaces(app);
    EXPECT_EQ(fontButtonNames(app.toplevel), listedFonts(app.toplevel, "kf-*", 1000));
    EXPECT_EQ(messageText(app), "clientFontPattern \":weight=bogus\" is not a fontconfig pattern");
}

// Without RENDER the faces are left out, and the line says why.
TEST(ClientList, NoRenderExtension)
{
    setenv("FONTCONFIG_FILE", clientFixtureConfig().c_str(), 1);
    XServer server(fixtureFontPath(), "1280x1024x24", {"-extension", "RENDER"});
    setenv("DISPLAY", server.display().c_str(), 1);
    App app = startKestrin(clientArgs);
    awaitClientFaces(app);
    EXPECT_EQ(fontButtonNames(app.toplevel), listedFonts(app.toplevel, "kf-*", 1000));
    EXPECT_EQ(messageText(app), "The server has no RENDER extension: client fonts are left out");
}

namespace {

// Ink columns of one row of `image` (darker than half the way from black to
// `background`), as runs: each run's start from the first run's, and its width.
std::vector<std::pair<int, int>> inkRuns(XImage *image, int y, int from, int to)
{
    std::vector<std::pair<int, int>> runs;
    int start = -1, origin = -1;
    for (int x = from; x <= to; x++) {
        bool ink = false;
        if (x < to) {
            unsigned long p = XGetPixel(image, x, y);
            int grey = (((p >> 16) & 0xff) + ((p >> 8) & 0xff) + (p & 0xff)) / 3;
            ink = grey < 0x60;
        }
        if (ink && start < 0)
            start = x;
        if (!ink && start >= 0) {
            if (origin < 0)
                origin = start;
            runs.push_back({start - origin, x - start});
            start = -1;
        }
    }
    return runs;
}

}  // namespace

// The sample is drawn in the face: a row of the dialog's pixels holds the
// ink of its line as Xft draws it in that face, and not as it draws it in
// another face of other advances.
TEST(ClientSample, DrawnInTheFace)
{
    setenv("FONTCONFIG_FILE", clientFixtureConfig().c_str(), 1);
    App app = startKestrin(clientArgs);
    awaitClientFaces(app);
    Display *dpy = XtDisplay(app.toplevel);
    Widget dialog = armed(app, buttonNamed(app, "Kestrel Pair:style=Bold"));
    ASSERT_NE(dialog, nullptr);
    Widget shell = XtParent(dialog);
    ASSERT_TRUE(waitUntil([&] {
        processEvents(app);
        return isViewable(dialog);
    }));
    processEvents(app);
    XftFont *face = sampleFace(dialog);
    ASSERT_NE(face, nullptr);

    // The dialog's pixels, before another dialog may cover them.
    XWindowAttributes attributes;
    XGetWindowAttributes(dpy, XtWindow(shell), &attributes);
    XImage *window = XGetImage(dpy, XtWindow(shell), 0, 0, attributes.width, attributes.height,
                               AllPlanes, ZPixmap);
    ASSERT_NE(window, nullptr);
    Pixel background = 0, foreground = 0;
    XtVaGetValues(dialog, XmNbackground, &background, XmNforeground, &foreground, nullptr);

    // The sample line (the face's own letters: the fixture has capitals alone) as Xft
    // draws it in `font` in the dialog's colours: the runs of a row of it.
    std::vector<std::vector<Segment>> lines = messageLines(dialog);
    ASSERT_EQ(lines.size(), 2u);
    ASSERT_EQ(lines[1].size(), 1u);
    const std::string sample = lines[1][0].bytes;
    EXPECT_EQ(sample, "A B C D E F G H I J K L M N O P Q R S T U V W X Y Z");
    auto expected = [&](XftFont *font) {
        XGlyphInfo extents;
        XftTextExtentsUtf8(dpy, font, reinterpret_cast<const FcChar8 *>(sample.data()),
                           static_cast<int>(sample.size()), &extents);
        int width = extents.xOff + 4, height = font->ascent + font->descent;
        Window root = DefaultRootWindow(dpy);
        int screen = DefaultScreen(dpy);
        Pixmap pixmap = XCreatePixmap(dpy, root, width, height, DefaultDepth(dpy, screen));
        GC gc = XCreateGC(dpy, pixmap, 0, nullptr);
        XSetForeground(dpy, gc, background);
        XFillRectangle(dpy, pixmap, gc, 0, 0, width, height);
        XftDraw *draw = XftDrawCreate(dpy, pixmap, DefaultVisual(dpy, screen),
                                      DefaultColormap(dpy, screen));
        XftColor ink;
        XRenderColor colour = {static_cast<unsigned short>(((foreground >> 16) & 0xff) * 0x101),
                               static_cast<unsigned short>(((foreground >> 8) & 0xff) * 0x101),
                               static_cast<unsigned short>((foreground & 0xff) * 0x101), 0xffff};
        XftColorAllocValue(dpy, DefaultVisual(dpy, screen), DefaultColormap(dpy, screen), &colour,
                           &ink);
        XftDrawStringUtf8(draw, &ink, font, 0, font->ascent,
                          reinterpret_cast<const FcChar8 *>(sample.data()),
                          static_cast<int>(sample.size()));
        XImage *image = XGetImage(dpy, pixmap, 0, 0, width, height, AllPlanes, ZPixmap);
        auto runs = inkRuns(image, font->ascent - 3, 0, width);
        XDestroyImage(image);
        XftDrawDestroy(draw);
        XFreeGC(dpy, gc);
        XFreePixmap(dpy, pixmap);
        return runs;
    };
    auto own = expected(face);
    ASSERT_EQ(own.size(), 26u);
    XftFont *other = sampleFace(armed(app, buttonNamed(app, "Kestrel Wide:style=Condensed")));
    ASSERT_NE(other, nullptr);
    auto others = expected(other);
    ASSERT_NE(own, others);

    bool found = false, foundOther = false;
    for (int y = 0; y < attributes.height; y++) {
        auto runs = inkRuns(window, y, 0, attributes.width);
        // A row may begin with the dialog's frame: compare from each run on.
        for (size_t from = 0; from < runs.size() && !found; from++) {
            if (runs.size() - from < own.size())
                break;
            std::vector<std::pair<int, int>> tail;
            for (size_t i = from; i < from + own.size(); i++)
                tail.push_back({runs[i].first - runs[from].first, runs[i].second});
            found = tail == own;
            foundOther = foundOther || tail == others;
        }
    }
    XDestroyImage(window);
    EXPECT_TRUE(found);
    EXPECT_FALSE(foundOther);
}

// A list that used the row-column's own layout and outgrows one column with
// the faces is placed in the grid, the server's buttons too.
TEST(ClientList, OutgrowsOneColumn)
{
    setenv("FONTCONFIG_FILE", clientFixtureConfig().c_str(), 1);
    App app = startKestrin(
        with(clientArgs, {"-xrm", "*fontPattern: kmany-*", "-xrm", "*maxFont: 1165"}));
    Widget rc = rowColumnOf(app.toplevel);
    awaitClientFaces(app);
    Widget first = fontButtons(app.toplevel).front();
    Dimension marginHeight = 0, spacing = 0;
    XtVaGetValues(rc, XmNmarginHeight, &marginHeight, XmNspacing, &spacing, nullptr);
    int rows = rowsPerColumn(XtHeight(first) + 2 * XtBorderWidth(first) + spacing,
                             marginHeight, spacing);
    ASSERT_GE(rows, 1165) << "the server's names alone fit one column";
    std::vector<Widget> buttons = fontButtons(app.toplevel);
    ASSERT_GT(static_cast<int>(buttons.size()), rows) << "more than a column with the faces";
    unsigned char packing = 0;
    XtVaGetValues(rc, XmNpacking, &packing, nullptr);
    EXPECT_EQ(packing, XmPACK_NONE);
    Grid plan = fontListPlan(rc);
    ASSERT_TRUE(plan.active);
    std::vector<GridPlace> places =
        fontButtonPlaces(plan, buttons.data(), static_cast<int>(buttons.size()));
    int elsewhere = 0;
    for (size_t i = 0; i < buttons.size(); i++)
        if ((places[i].x != XtX(buttons[i]) || places[i].y != XtY(buttons[i])) && elsewhere++ < 3)
            ADD_FAILURE() << "button " << i << " is not at its place in the grid";
    EXPECT_EQ(elsewhere, 0);
    EXPECT_GT(XtX(buttons.back()), XtX(buttons.front()));
}

// A new size: the sample in the face at that size, the name with :pixelsize=N.
TEST(ClientSample, NewSizeNamesIt)
{
    setenv("FONTCONFIG_FILE", clientFixtureConfig().c_str(), 1);
    App app = startKestrin(with(clientArgs, {"-xrm", "*showFontName: True"}));
    awaitClientFaces(app);
    Widget dialog = armed(app, buttonNamed(app, "Kestrel Pair:style=Bold"));
    Widget size = XtNameToWidget(dialog, "*size");
    ASSERT_NE(size, nullptr);
    XmTextFieldSetString(size, const_cast<char *>("30"));
    XtCallActionProc(size, "kestrin-size-take", nullptr, nullptr, 0);
    processEvents(app);
    XftFont *font = sampleFace(dialog);
    ASSERT_NE(font, nullptr);
    double pixels = 0;
    FcPatternGetDouble(font->pattern, FC_PIXEL_SIZE, 0, &pixels);
    EXPECT_EQ(pixels, 30);
    EXPECT_EQ(textFieldValue(XtNameToWidget(dialog, "*fontname")),
              "Kestrel Pair:style=Bold:pixelsize=30");
}

namespace {

// The pixels per em of the face the sample is drawn in: the strike Xft took.
int samplePixels(Widget dialog)
{
    XftFont *font = sampleFace(dialog);
    if (!font)
        return 0;
    FT_Face face = XftLockFace(font);
    int pixels = face && face->size ? face->size->metrics.y_ppem : 0;
    XftUnlockFace(font);
    return pixels;
}

std::string baseName(const std::string &path)
{
    return path.substr(path.rfind('/') + 1);
}

// A step in the Pixels field: a key ("Up", "Down") or a typed size
// ("=40"), and what the dialog shows after it: the field, the note, the
// file of the face drawn (its name), and the name field.
struct SizeStep {
    const char *input;
    int pixels;
    const char *note;
    const char *file;
    const char *name;
};

struct FaceSizes {
    const char *label;
    const char *button;
    int pixels;          // as the dialog opens, at 17 asked
    const char *note;    // the note then
    std::vector<SizeStep> steps;
};
void PrintTo(const FaceSizes &c, std::ostream *os) { *os << c.label; }

class ClientFaceSizes : public ::testing::TestWithParam<FaceSizes> {};

const char bitstrike[] = "Kestrel Bitstrike:style=Regular";
const char bitcell[] = "Kestrel Bitcell:style=Regular";

const FaceSizes faceSizes[] = {
    {"StrikesOfOneFile", bitstrike, 18, "Opened at 18 pixels, its own size nearest 17",
     {{"Up", 24, "", "kestrel-bitstrike.otb", "Kestrel Bitstrike:style=Regular:pixelsize=24"},
      {"Up", 24, "", "kestrel-bitstrike.otb", "Kestrel Bitstrike:style=Regular:pixelsize=24"},
      {"Down", 18, "", "kestrel-bitstrike.otb", "Kestrel Bitstrike:style=Regular:pixelsize=18"},
      {"Down", 12, "", "kestrel-bitstrike.otb", "Kestrel Bitstrike:style=Regular:pixelsize=12"},
      {"Down", 12, "", "kestrel-bitstrike.otb", "Kestrel Bitstrike:style=Regular:pixelsize=12"},
      {"=40", 24, "Opened at 24 pixels, its own size nearest 40", "kestrel-bitstrike.otb",
       "Kestrel Bitstrike:style=Regular:pixelsize=24"},
      {"=15", 12, "Opened at 12 pixels, its own size nearest 15", "kestrel-bitstrike.otb",
       "Kestrel Bitstrike:style=Regular:pixelsize=12"},
      {"=18", 18, "", "kestrel-bitstrike.otb", "Kestrel Bitstrike:style=Regular:pixelsize=18"},
      {"=99999", 24, "Opened at 24 pixels, its own size nearest 99999", "kestrel-bitstrike.otb",
       "Kestrel Bitstrike:style=Regular:pixelsize=24"}}},
    // Two files of one family and style, one size each: a size is a file.
    {"OneFilePerSize", bitcell, 14, "Opened at 14 pixels, its own size nearest 17",
     {{"Down", 10, "", "kestrel-bitcell-10.pcf", "Kestrel Bitcell:style=Regular:pixelsize=10"},
      {"Down", 10, "", "kestrel-bitcell-10.pcf", "Kestrel Bitcell:style=Regular:pixelsize=10"},
      {"Up", 14, "", "kestrel-bitcell-14.pcf", "Kestrel Bitcell:style=Regular:pixelsize=14"},
      {"=3", 10, "Opened at 10 pixels, its own size nearest 3", "kestrel-bitcell-10.pcf",
       "Kestrel Bitcell:style=Regular:pixelsize=10"},
      {"=13", 14, "Opened at 14 pixels, its own size nearest 13", "kestrel-bitcell-14.pcf",
       "Kestrel Bitcell:style=Regular:pixelsize=14"}}},
    // fontconfig calls it scalable; its file has one strike, as a colour
    // emoji face of bitmaps.
    {"OneStrikeCalledScalable", "Kestrel Bitglyph:style=Regular", 20,
     "Opened at 20 pixels, its own size nearest 17",
     {{"Up", 20, "Opened at 20 pixels, its own size nearest 17", "kestrel-bitglyph.otb",
       "Kestrel Bitglyph:style=Regular"},
      {"=100", 20, "Opened at 20 pixels, its own size nearest 100", "kestrel-bitglyph.otb",
       "Kestrel Bitglyph:style=Regular:pixelsize=20"}}},
    // A face of outlines, as before: one pixel a step, 6 to 256.
    {"Scalable", "Kestrel Pair:style=Bold", 17, "",
     {{"Up", 18, "", "kestrel-pair-bold.ttf", "Kestrel Pair:style=Bold:pixelsize=18"},
      {"=300", 256, "Sizes go from 6 to 256 pixels", "kestrel-pair-bold.ttf",
       "Kestrel Pair:style=Bold:pixelsize=256"},
      {"Down", 255, "", "kestrel-pair-bold.ttf", "Kestrel Pair:style=Bold:pixelsize=255"},
      {"=5", 6, "Sizes go from 6 to 256 pixels", "kestrel-pair-bold.ttf",
       "Kestrel Pair:style=Bold:pixelsize=6"}}},
};

}  // namespace

// The Pixels field of a face: the size it opened at, Up and Down through
// its own sizes, a typed size to the nearest with the note; the sample
// drawn at that size from the file that has it, and the name field's name,
// which fontconfig matches to that file.
TEST_P(ClientFaceSizes, StepThroughTheFacesOwnSizes)
{
    const FaceSizes &c = GetParam();
    setenv("FONTCONFIG_FILE", clientFixtureConfig().c_str(), 1);
    App app = startKestrin(with(clientArgs, {"-xrm", "*showFontName: True"}));
    awaitClientFaces(app);
    ASSERT_EQ(clientPixelSize(XtDisplay(app.toplevel), 0, clientSamplePoints), 17);
    Widget button = nullptr;
    for (Widget b : fontButtons(app.toplevel))
        if (XtName(b) == std::string(c.button) && !button)
            button = b;
    ASSERT_NE(button, nullptr) << c.button;
    Widget dialog = armed(app, button);
    ASSERT_NE(dialog, nullptr);
    Widget size = XtNameToWidget(dialog, "*size"), note = XtNameToWidget(dialog, "*size_note");
    Widget name = XtNameToWidget(dialog, "*fontname"), file = XtNameToWidget(dialog, "*font_file");
    ASSERT_TRUE(size && note && name && file);
    EXPECT_EQ(textFieldValue(size), std::to_string(c.pixels));
    EXPECT_EQ(samplePixels(dialog), c.pixels);
    EXPECT_EQ(stringResource(note, XmNlabelString), c.note);
    EXPECT_EQ(textFieldValue(name), c.button);
    for (const SizeStep &step : c.steps) {
        SCOPED_TRACE(step.input);
        if (step.input[0] == '=') {
            XmTextFieldSetString(size, const_cast<char *>(step.input + 1));
            XtCallActionProc(size, "kestrin-size-take", nullptr, nullptr, 0);
        } else {
            String by = const_cast<char *>(std::string(step.input) == "Up" ? "1" : "-1");
            XtCallActionProc(size, "kestrin-size-step", nullptr, &by, 1);
        }
        processEvents(app);
        EXPECT_EQ(textFieldValue(size), std::to_string(step.pixels));
        EXPECT_EQ(samplePixels(dialog), step.pixels);
        EXPECT_EQ(stringResource(note, XmNlabelString), step.note);
        XftFont *font = sampleFace(dialog);
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(baseName(fileOf(font->pattern).first), step.file);
        EXPECT_EQ(textFieldValue(name), step.name);
        EXPECT_EQ(matched(step.name), fileOf(font->pattern));
        EXPECT_EQ(baseName(stringResource(file, XmNlabelString)), step.file);
    }
}

INSTANTIATE_TEST_SUITE_P(Faces, ClientFaceSizes, ::testing::ValuesIn(faceSizes),
                         [](const auto &info) { return std::string(info.param.label); });

// The machine's own faces with its own configuration (the real set of the
// test packages among them): each face's dialog draws in the file and index
// fontconfig matches its name to, and a line of it in the face.
TEST(RealClientFaces, EachDialogDrawsItsOwnFace)
{
    unsetenv("FONTCONFIG_FILE");
    App app = startKestrin(clientArgs);
    awaitClientFaces(app);
    std::vector<std::string> faces = listedFaces();
    int dejaVu = 0;
    for (const std::string &face : faces) {
        SCOPED_TRACE(face);
        dejaVu += face.rfind("DejaVu Sans:", 0) == 0;
        Widget dialog = armed(app, buttonNamed(app, face));
        ASSERT_NE(dialog, nullptr);
        XftFont *font = sampleFace(dialog);
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(fileOf(font->pattern), matched(face));
        bool inFace = false;
        for (const std::vector<Segment> &line : messageLines(dialog))
            for (const Segment &s : line)
                inFace = inFace || (s.tag == "client_face" && !s.bytes.empty());
        EXPECT_TRUE(inFace);
        XtDestroyWidget(XtParent(dialog));
        processEvents(app, 0);
    }
    EXPECT_GT(dejaVu, 0);
}

// fontconfig is asked once the window is mapped; until its answer is read
// the counting line says so.  Here only the server's events are handled
// until then, so the answer waits in its pipe.
TEST(ClientList, SaysWhileFontconfigIsAsked)
{
    setenv("FONTCONFIG_FILE", clientFixtureConfig().c_str(), 1);
    App app = startKestrin(clientArgs, true, false);
    Widget rowColumn = rowColumnOf(app.toplevel);
    while (fontListStep(rowColumn)) {
    }
    Display *dpy = XtDisplay(app.toplevel);
    XSync(dpy, False);
    while (XtAppPending(app.context) & XtIMXEvent)
        XtAppProcessEvent(app.context, XtIMXEvent);
    ASSERT_TRUE(clientFontsAwaited(rowColumn));
    EXPECT_EQ(messageText(app), "Asking fontconfig for client fonts...");
    EXPECT_EQ(fontButtonNames(app.toplevel), listedFonts(app.toplevel, "kf-*", 1000));
    awaitClientFaces(app);
    EXPECT_EQ(messageText(app), "");
    EXPECT_GT(fontButtonNames(app.toplevel).size(), 2u);
}

// A family name beyond ASCII: its button draws the label in UTF-8 (an Xft
// rendition of its own tag), the dialog is titled with the same bytes and
// its name field shows the name.
namespace {

// A face of `family` (UTF-8) with A to Z, space and `codes`, behind a
// configuration of its own that serves it and the directories `more`.
void serveFace(const std::string &family, const char *codes, const std::string &more = "")
{
    std::string dir = makeTempDir("faces");
    std::string script =
        std::string("import runpy, sys\n"
                    "m = runpy.run_path(sys.argv[1])\n"
                    "m['face'](sys.argv[2] + '/face.ttf', sys.argv[3], 'Regular', [0x20] + list(range(0x41, 0x5B)) + ") +
        codes + ")\n";
    std::ofstream(dir + "/make.py") << script;
    std::string command = std::string(KESTRIN_DEBIAN_PYTHON3) + " " + dir + "/make.py " + KESTRIN_SOURCE_DIR +
                          "/tests/fixtures/make-client-faces.py " + dir + " '" + family + "'";
    ASSERT_EQ(system(command.c_str()), 0) << command;
    std::ofstream(dir + "/fonts.conf")
        << "<?xml version=\"1.0\"?>\n<fontconfig><dir>" << dir << "</dir>"
        << (more.empty() ? "" : "<dir>" + more + "</dir>") << "<cachedir>" << dir
        << "/cache</cachedir></fontconfig>\n";
    setenv("FONTCONFIG_FILE", (dir + "/fonts.conf").c_str(), 1);
}

}  // namespace

TEST(ClientList, LabelBeyondAscii)
{
    std::string family = "Kestrel \xc3\x9cml\xc3\xa4ut";  // Kestrel Ümläut
    ASSERT_NO_FATAL_FAILURE(serveFace(family, "[0xDC, 0xE4]"));
    App app = startKestrin(with(clientArgs, {"-xrm", "*showFontName: True"}));
    awaitClientFaces(app);
    std::string name = family + ":style=Regular";
    Widget button = buttonNamed(app, name);
    ASSERT_NE(button, nullptr);
    std::vector<std::vector<Segment>> label;
    {
        XmString s = nullptr;
        XtVaGetValues(button, XmNlabelString, &s, nullptr);
        label = segmentsOf(s);
        XmStringFree(s);
    }
    ASSERT_EQ(label.size(), 1u);
    ASSERT_EQ(label[0].size(), 1u);
    EXPECT_EQ(label[0][0].bytes, name);
    std::vector<Rendition> renditions = renditionsOf(button);
    ASSERT_EQ(renditions.size(), 1u);
    EXPECT_EQ(renditions[0].tag, label[0][0].tag);
    EXPECT_EQ(renditions[0].font, nullptr) << "an Xft rendition, not a core font";

    Widget dialog = armed(app, button);
    ASSERT_NE(dialog, nullptr);
    // The text field of the C locale holds a byte a character, drawn as its
    // font's character of that code: the name in ISO Latin-1.
    EXPECT_EQ(textFieldValue(XtNameToWidget(dialog, "*fontname")),
              "Kestrel \xdcml\xe4ut:style=Regular");
    char *title = nullptr;
    XtVaGetValues(XtParent(dialog), XmNtitle, &title, nullptr);
    EXPECT_STREQ(title, name.c_str());
    // The face lacks the naming line's lower case: the dialog's core font
    // draws it, a byte a character, in ISO Latin-1.
    std::vector<std::vector<Segment>> lines = messageLines(dialog);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0][0].bytes, "This is font Kestrel \xdcml\xe4ut:style=Regular.");
}

// A family name beyond ISO Latin-1, which no text field of the C locale
// holds: a label shows the name, its text UTF-8 in an Xft face that has
// its characters, and so does the naming line the face cannot draw; a new
// size's name follows.
TEST(ClientList, NameBeyondLatin1)
{
    std::string family = "Kestrel \xce\x91\xce\xb2";  // Kestrel Alpha beta, in Greek
    ASSERT_NO_FATAL_FAILURE(serveFace(family, "[0x391, 0x3B2]", "/usr/share/fonts/truetype/dejavu"));
    App app = startKestrin(with(clientArgs, {"-xrm", "*showFontName: True"}));
    awaitClientFaces(app);
    std::string name = family + ":style=Regular";
    Widget button = buttonNamed(app, name);
    ASSERT_NE(button, nullptr);
    Widget dialog = armed(app, button);
    ASSERT_NE(dialog, nullptr);
    // Whether an Xft rendition of `w` for `tag` has every character of `text`.
    auto drawsWhole = [](Widget w, const std::string &tag, const std::string &text) {
        XftFont *font = renditionXftFont(w, tag.c_str());
        if (!font)
            return false;
        const FcChar8 *p = reinterpret_cast<const FcChar8 *>(text.data());
        int left = static_cast<int>(text.size());
        while (left > 0) {
            FcChar32 c;
            int length = FcUtf8ToUcs4(p, &c, left);
            if (length <= 0 || !FcCharSetHasChar(font->charset, c))
                return false;
            p += length;
            left -= length;
        }
        return true;
    };
    auto shownName = [&](Widget field) {
        XmString s = nullptr;
        XtVaGetValues(field, XmNlabelString, &s, nullptr);
        std::vector<std::vector<Segment>> text = segmentsOf(s);
        XmStringFree(s);
        return text.size() == 1 && text[0].size() == 1 ? text[0][0] : Segment{};
    };
    Widget field = XtNameToWidget(dialog, "*fontname");
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(XmIsLabel(field) && !XmIsTextField(field));
    Segment shown = shownName(field);
    EXPECT_EQ(shown.bytes, name);
    EXPECT_TRUE(drawsWhole(field, shown.tag, name)) << shown.tag;
    std::vector<std::vector<Segment>> lines = messageLines(dialog);
    ASSERT_FALSE(lines.empty());
    ASSERT_EQ(lines[0].size(), 1u);
    EXPECT_EQ(lines[0][0].bytes, "This is font " + name + ".");
    EXPECT_TRUE(drawsWhole(XmMessageBoxGetChild(dialog, XmDIALOG_MESSAGE_LABEL), lines[0][0].tag,
                           lines[0][0].bytes))
        << lines[0][0].tag;

    Widget size = XtNameToWidget(dialog, "*size");
    ASSERT_NE(size, nullptr);
    XmTextFieldSetString(size, const_cast<char *>("30"));
    XtCallActionProc(size, "kestrin-size-take", nullptr, nullptr, 0);
    processEvents(app);
    shown = shownName(field);
    EXPECT_EQ(shown.bytes, name + ":pixelsize=30");
    EXPECT_TRUE(drawsWhole(field, shown.tag, shown.bytes)) << shown.tag;
}
