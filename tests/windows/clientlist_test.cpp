// The client-side faces in the font list (clientFonts) and their sample
// dialogs, on the fixture faces of tests/fixtures/make-client-faces.py
// behind their own fontconfig configuration, in the test's own process.
#include <gtest/gtest.h>

#include "inprocess.h"
#include "xmtext.h"

#include "fonts/clientfont.h"
#include "windows/clientlist.h"
#include "windows/fontlist.h"

#include <X11/Xft/Xft.h>
#include <Xm/MessageB.h>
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

// Runs the main loop until fontconfig's answer is in the list, then completes the list.
void awaitClientFaces(const App &app)
{
    Widget rowColumn = rowColumnOf(app.toplevel);
    ASSERT_TRUE(waitUntil([&] {
        while (XtAppPending(app.context))
            XtAppProcessEvent(app.context, XtIMAll);
        return !clientFontsAwaited(rowColumn);
    }));
    completeFontList(app);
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

// The XftFont of the message label's rendition of the face, or null.
XftFont *sampleFace(Widget dialog)
{
    Widget label = XmMessageBoxGetChild(dialog, XmDIALOG_MESSAGE_LABEL);
    XmRenderTable table = nullptr;
    XtVaGetValues(label, XmNrenderTable, &table, nullptr);
    XmRendition rendition = XmRenderTableGetRendition(table, const_cast<char *>("client_face"));
    if (!rendition)
        return nullptr;
    XftFont *font = nullptr;
    XtPointer value = nullptr;
    Arg arg;
    XtSetArg(arg, XmNxftFont, &value);
    XmRenditionRetrieve(rendition, &arg, 1);
    font = static_cast<XftFont *>(value);
    XmRenditionFree(rendition);
    return font;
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

Widget buttonNamed(const App &app, const std::string &name)
{
    for (Widget b : fontButtons(app.toplevel))
        if (XtName(b) == name)
            return b;
    ADD_FAILURE() << "no button " << name;
    return nullptr;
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
              (std::vector<std::string>{"Kestrel Pair:style=Italic", "Kestrel Pair:style=Bold"}))
        << "in fontconfig's order";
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

// A face whose file is truncated after it was listed does not open; the others still do.
TEST(ClientSample, TruncatedFaceIsUnableToLoad)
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
    const char *brittle = "Kestrel Brittle:style=Regular";
    Widget dialog = armed(app, buttonNamed(app, brittle));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(stringResource(dialog, XmNmessageString),
              std::string("Unable to load font: ") + brittle);
    EXPECT_EQ(sampleFace(dialog), nullptr);
    Widget other = armed(app, buttonNamed(app, "Kestrel Pair:style=Bold"));
    EXPECT_NE(sampleFace(other), nullptr);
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
