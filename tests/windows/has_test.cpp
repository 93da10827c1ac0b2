// The has field in the test's own process: its widgets beside the filter,
// each form of input and what its note says, the list narrowed with the
// filter and the field lists (server fonts out by their charset's map or
// left in doubt, client faces by their charsets), the pause that applies a
// change, Escape, text that is none of the forms, a paste beyond Latin-1,
// and the keyboard's way into the field.
#include <gtest/gtest.h>

#include "drive.h"
#include "inprocess.h"

#include "fonts/hasquery.h"
#include "toolkit/selection.h"
#include "windows/clientlist.h"
#include "windows/fontcheck.h"
#include "windows/finder.h"
#include "windows/fontlist.h"
#include "windows/glyphwindow.h"
#include "windows/sample/dialog.h"

#include <X11/Xft/Xft.h>
#include <X11/Xlib.h>
#include <Xm/TextF.h>
#include <Xm/XmP.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace harness;

namespace {

// Server fonts under XLFD names of the test's own (the sample fixtures'
// files): one Cyrillic letter at a code of its own in each of two
// charsets, Latin-1, Unicode, JIS X 0208, a charset no map knows, and an
// alias.
const char *const serverFonts[][2] = {
    {"cyrillic.pcf", "-khas-cyrillic-medium-r-normal--13-120-75-75-c-80-iso8859-5"},
    {"latin.pcf", "-khas-latin-medium-r-normal--13-120-75-75-c-80-iso8859-1"},
    {"unicode.pcf", "-khas-unicode-medium-r-normal--13-120-75-75-c-80-iso10646-1"},
    {"matrix.pcf", "-khas-matrix-medium-r-normal--16-150-75-75-c-160-jisx0208.1983-0"},
    {"rows.pcf", "-khas-odd-medium-r-normal--13-120-75-75-c-80-kestrin-private"},
};
const char koi8Name[] = "-khas-koi8-medium-r-normal--13-120-75-75-c-80-koi8-r";
const char aliasName[] = "khas-alias";

// The sample fixtures' directory and the glyph window's (a KOI8-R font).
std::string fixtureDir(const char *name)
{
    std::string path = fixtureFontPath({name});
    return path.substr(path.rfind(',') + 1);
}

// A font directory holding the fonts above, as the test's own font path.
std::string hasFontPath()
{
    std::string dir = makeTempDir("has-fonts");
    std::ofstream list(dir + "/fonts.dir");
    list << (std::size(serverFonts) + 1) << "\n";
    for (const auto &font : serverFonts) {
        std::filesystem::copy_file(fixtureDir("sample") + "/" + font[0], dir + "/" + font[0]);
        list << font[0] << " " << font[1] << "\n";
    }
    std::filesystem::copy_file(fixtureDir("glyphs") + "/koi8.pcf", dir + "/koi8.pcf");
    list << "koi8.pcf " << koi8Name << "\n";
    std::ofstream(dir + "/fonts.alias") << aliasName << " " << serverFonts[0][1] << "\n";
    return "built-ins," + dir;
}

class HasField : public ::testing::Test {
protected:
    void SetUp() override
    {
        server = std::make_unique<XServer>(hasFontPath());
        setenv("FONTCONFIG_FILE", clientFixtureConfig().c_str(), 1);
        // The first pass alone: the fonts in doubt stay so (hascheck_test runs the check).
        holdFontChecks(true);
        app = startKestrin({"-display", server->display(), "-xrm", "*showFilter: True", "-xrm",
                            "*showFields: True", "-xrm", "*clientFonts: True", "-xrm",
                            "*fontPattern: *khas*", "-xrm", "*maxLen: -1", "-xrm",
                            "*showFontName: True", "-xrm", "*showCharacters: True"});
        ASSERT_NO_FATAL_FAILURE(awaitClientFaces(app));
        has = XtNameToWidget(app.toplevel, "*filter_bar.has");
        note = XtNameToWidget(app.toplevel, "*filter_bar.has_note");
        ASSERT_TRUE(has && note);
    }

    // Sets the field's text (ISO Latin-1) and presses Return in it.
    void ask(const std::string &latin1)
    {
        XmTextFieldSetString(has, const_cast<char *>(latin1.c_str()));
        XtCallCallbacks(has, XmNactivateCallback, nullptr);
        settle(app);
    }

    std::string noteText() { return stringResource(note, XmNlabelString); }
    std::string lineText()
    {
        Widget message = messageWindowOf(app.toplevel);
        return message && XtIsManaged(message) ? stringResource(message, XmNlabelString) : "";
    }

    std::unique_ptr<XServer> server;
    App app;
    Widget has = nullptr, note = nullptr;
};

// The names shown, less the scaled names ("--0-0-") the server lists beside each bitmap font.
std::vector<std::string> shownFonts(Widget toplevel)
{
    std::vector<std::string> names;
    for (const std::string &name : shownNames(toplevel))
        if (name.find("--0-0-") == std::string::npos)
            names.push_back(name);
    return names;
}

std::vector<std::string> sorted(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end());
    return names;
}

const std::string cyrillic = serverFonts[0][1], latin = serverFonts[1][1],
                  unicode = serverFonts[2][1], matrix = serverFonts[3][1], odd = serverFonts[4][1],
                  koi8 = koi8Name, alias = aliasName;

}  // namespace

// "Has", the field and its note after the filter, before the count; none without the filter.
TEST_F(HasField, StandsAfterTheFilter)
{
    Widget label = XtNameToWidget(app.toplevel, "*filter_bar.has_label");
    Widget filter = XtNameToWidget(app.toplevel, "*filter_bar.filter");
    Widget count = XtNameToWidget(app.toplevel, "*filter_bar.filter_count");
    ASSERT_TRUE(label && filter && count);
    EXPECT_EQ(stringResource(label, XmNlabelString), "Has");
    EXPECT_EQ(XtClass(has), xmTextFieldWidgetClass);
    for (Widget w : {label, has, note})
        EXPECT_TRUE(isViewable(w)) << XtName(w);
    EXPECT_LE(XtX(filter) + XtWidth(filter), XtX(label));
    EXPECT_LE(XtX(label) + XtWidth(label), XtX(has));
    EXPECT_LE(XtX(has) + XtWidth(has), XtX(note));
    EXPECT_LE(XtX(note) + XtWidth(note), XtX(count));
    EXPECT_EQ(noteText(), "");
}

TEST(HasFieldAbsent, WithoutTheFilter)
{
    App app = startKestrin({"-xrm", "*showFields: True", "-xrm", "*fontPattern: kf-*"});
    EXPECT_EQ(XtNameToWidget(app.toplevel, "*has"), nullptr);
    EXPECT_EQ(XtNameToWidget(app.toplevel, "*has_note"), nullptr);
    EXPECT_EQ(hasNarrowing(rowColumnOf(app.toplevel)), nullptr);
}

// Each form of input, the fonts it leaves and what the note and the counting line say
// (which counts the scaled name of each XLFD name too).  No fixture face has
// the note's characters beyond Latin-1: the note leaves them out.
TEST_F(HasField, EachFormNarrowsTheListByCharsetAndFace)
{
    const std::vector<std::string> allServer = {cyrillic, latin, unicode, matrix, odd, koi8, alias};
    // The faces of bitmaps have every printable ASCII character (one of them is named with its file).
    std::vector<std::string> everything = shownFonts(app.toplevel);
    std::vector<std::string> bitmaps;
    for (const std::string &name : everything)
        if (name.rfind("Kestrel Bit", 0) == 0)
            bitmaps.push_back(name);
    ASSERT_EQ(bitmaps.size(), 4u);
    struct Case {
        const char *text;
        const char *note;
        std::vector<std::string> shown;
        const char *line;
        bool printableAscii; // the faces of bitmaps have it too
    } cases[] = {
        // Ж: at 0xB6 in ISO 8859-5 and 0xF6 in KOI8-R, both in doubt; Latin-1 cannot hold it.
        {"U+0416", "U+0416 CYRILLIC CAPITAL LETTER ZHE",
         {cyrillic, unicode, matrix, odd, koi8, alias},
         "U+0416: 11 fonts in doubt (their charsets may hold it)", false},
        {"cyrillic capital letter zhe", "U+0416 CYRILLIC CAPITAL LETTER ZHE",
         {cyrillic, unicode, matrix, odd, koi8, alias},
         "U+0416: 11 fonts in doubt (their charsets may hold it)", false},
        {"1046", "U+0416 CYRILLIC CAPITAL LETTER ZHE",
         {cyrillic, unicode, matrix, odd, koi8, alias},
         "U+0416: 11 fonts in doubt (their charsets may hold it)", false},
        // C: the faces that have it (Kestrel Holes has a hole there); JIS X 0208 has no ASCII.
        {"C", "C U+0043 LATIN CAPITAL LETTER C",
         {cyrillic, latin, unicode, odd, koi8, alias, "Kestrel Brittle:style=Regular",
          "Kestrel Pair:style=Bold", "Kestrel Pair:style=Italic", "Kestrel Wide:style=Condensed"},
         "U+0043: 11 fonts in doubt (their charsets may hold it)", true},
        // Beyond U+FFFF: Unicode alone, and the one face that has it.
        {"0x1F600", "U+1F600 GRINNING FACE",
         {unicode, odd, alias, "Kestrel Holes:style=Regular"},
         "U+1F600: 5 fonts in doubt (their charsets may hold it)", false},
        // A name is the whole text first; spaces part the characters otherwise.
        {"dog", "U+1F415 DOG", {unicode, odd, alias},
         "U+1F415: 5 fonts in doubt (their charsets may hold it)", false},
        {"d o g", "d U+0064  o U+006F  g U+0067", {cyrillic, latin, unicode, odd, koi8, alias},
         "U+0064 U+006F U+0067: 11 fonts in doubt (their charsets may hold them)", true},
        // Several characters: all of them.
        {"A U+1F600", "A U+0041  U+1F600",
         {unicode, odd, alias, "Kestrel Holes:style=Regular"},
         "U+0041 U+1F600: 5 fonts in doubt (their charsets may hold them)", false},
        // The empty field asks nothing.
        {"", "", {}, "", false},
    };
    for (const auto &c : cases) {
        ask(c.text);
        std::vector<std::string> expected = c.shown;
        if (c.printableAscii)
            expected.insert(expected.end(), bitmaps.begin(), bitmaps.end());
        if (std::string(c.text).empty())
            expected = everything;
        EXPECT_EQ(sorted(shownFonts(app.toplevel)), sorted(expected)) << c.text;
        EXPECT_EQ(noteText(), c.note) << c.text;
        EXPECT_EQ(lineText(), c.line) << c.text;
    }
    EXPECT_EQ(everything.size(), allServer.size() + 13);
}

// Text that is none of the forms says how to write one and leaves the list as it was.
TEST_F(HasField, BadTextLeavesTheList)
{
    ask("U+1F600");
    std::vector<std::string> narrowed = shownNames(app.toplevel);
    for (const char *bad : {"dogs", "U+110000", "AB", "0x"}) {
        ask(bad);
        EXPECT_EQ(noteText(), "type a character, U+20B9, 8377 or a name") << bad;
        EXPECT_EQ(shownNames(app.toplevel), narrowed) << bad;
    }
    // The text asked before, typed again, says what it says again.
    ask("U+1F600");
    EXPECT_EQ(noteText(), "U+1F600 GRINNING FACE");
}

// A change is applied after a pause, not at once; Escape empties the field and the list is whole.
TEST_F(HasField, AChangeWaitsForThePauseAndEscapeEmpties)
{
    size_t all = shownNames(app.toplevel).size();
    XmTextFieldSetString(has, const_cast<char *>("U+1F600"));
    // No event dispatched yet: nothing applied.
    EXPECT_EQ(shownNames(app.toplevel).size(), all);
    EXPECT_EQ(noteText(), "");
    ASSERT_TRUE(waitUntil([&] {
        while (XtAppPending(app.context))
            XtAppProcessEvent(app.context, XtIMAll);
        return shownFonts(app.toplevel).size() == 4;
    }));
    EXPECT_EQ(noteText(), "U+1F600 GRINNING FACE");

    XtCallActionProc(has, "ClearHas", nullptr, nullptr, 0);
    EXPECT_EQ(textFieldValue(has), "");
    EXPECT_EQ(shownNames(app.toplevel).size(), all);
    EXPECT_EQ(lineText(), "");
}

// The field lists count what the question leaves, with the filter.
TEST_F(HasField, TheBoxesCountWhatIsLeft)
{
    Widget filter = XtNameToWidget(app.toplevel, "*filter_bar.filter");
    XmTextFieldSetString(filter, const_cast<char *>("khas-"));
    settle(app);
    ask("U+0416");
    settle(app);
    // The boxes are made from a work procedure once the window is up: a timer wakes the loop.
    ASSERT_TRUE(waitUntil([&] {
        XtAppAddTimeOut(app.context, 10, [](XtPointer, XtIntervalId *) {}, nullptr);
        XtAppProcessEvent(app.context, XtIMAll);
        return XtNameToWidget(app.toplevel, "*fields.charset") != nullptr;
    }));
    settle(app);
    Widget charset = XtNameToWidget(app.toplevel, "*fields.charset");
    std::vector<std::string> texts;
    for (const BoxItem &item : boxItems(charset))
        texts.push_back(item.text);
    // The filter keeps the names (each XLFD one with its scaled name); the question takes the Latin-1 ones.
    auto has = [&](const std::string &item) {
        return std::find(texts.begin(), texts.end(), item) != texts.end();
    };
    EXPECT_TRUE(has("iso8859-5 (2)")) << ::testing::PrintToString(texts);
    EXPECT_TRUE(has("iso8859-1 (0)")) << ::testing::PrintToString(texts);
    EXPECT_TRUE(has("koi8-r (2)")) << ::testing::PrintToString(texts);
    EXPECT_EQ(sorted(shownFonts(app.toplevel)), sorted({cyrillic, unicode, matrix, odd, koi8, alias}));
}

// The verdicts of a check: a font in doubt that has not is out, and the line follows.
TEST_F(HasField, VerdictsNarrowTheListAndOldOnesAreDropped)
{
    ask("U+0416");
    Widget rowColumn = rowColumnOf(app.toplevel);
    const HasNarrowing *narrowing = hasNarrowing(rowColumn);
    ASSERT_NE(narrowing, nullptr);
    std::vector<size_t> doubts = hasFontsInDoubtInOrder(rowColumn);
    ASSERT_EQ(doubts.size(), 11u);
    std::vector<std::string> names = fontButtonNames(app.toplevel);
    size_t koi8Index = std::find(names.begin(), names.end(), koi8) - names.begin();
    size_t oddIndex = std::find(names.begin(), names.end(), odd) - names.begin();
    size_t unicodeIndex = std::find(names.begin(), names.end(), unicode) - names.begin();
    unsigned long serial = narrowing->serial();
    takeHasVerdicts(rowColumn, serial + 1, {{koi8Index, HasVerdict::hasNot}});
    EXPECT_EQ(shownFonts(app.toplevel).size(), 6u) << "a verdict of another question";
    takeHasVerdicts(rowColumn, serial,
                    {{koi8Index, HasVerdict::hasNot}, {oddIndex, HasVerdict::notKnown},
                     {unicodeIndex, HasVerdict::unloadable}});
    settle(app);
    EXPECT_EQ(sorted(shownFonts(app.toplevel)), sorted({cyrillic, matrix, odd, alias}));
    EXPECT_EQ(lineText(), "U+0416: 8 fonts in doubt (their charsets may hold it), 1 not known, "
                          "1 cannot be loaded");
    EXPECT_EQ(hasFontsInDoubtInOrder(rowColumn).size(), 8u);
}

// The fonts in doubt in the order a check should take them: those in view,
// then the rest shown, then those the filter keeps out.
TEST_F(HasField, TheFontsInDoubtInViewFirst)
{
    XtVaSetValues(app.toplevel, XmNwidth, 360, XmNheight, 240, nullptr);
    settle(app);
    ask("U+0416");
    Widget rowColumn = rowColumnOf(app.toplevel);
    Widget clip = XtParent(rowColumn);
    std::vector<Widget> buttons = fontButtons(app.toplevel);
    auto inView = [&](size_t i) {
        Widget b = buttons[i];
        int top = XtY(b) + XtY(rowColumn), left = XtX(b) + XtX(rowColumn);
        return top + int(XtHeight(b)) > 0 && top < int(XtHeight(clip)) &&
               left + int(XtWidth(b)) > 0 && left < int(XtWidth(clip));
    };
    std::vector<size_t> order = hasFontsInDoubtInOrder(rowColumn);
    ASSERT_EQ(order.size(), 11u);
    size_t seen = 0;
    while (seen < order.size() && inView(order[seen]))
        seen++;
    ASSERT_GT(seen, 0u) << "none in view first";
    ASSERT_LT(seen, order.size()) << "the window shows every font: the case shows nothing";
    for (size_t i = seen; i < order.size(); i++)
        EXPECT_FALSE(inView(order[i])) << XtName(buttons[order[i]]);
    EXPECT_TRUE(std::is_sorted(order.begin() + long(seen), order.end()));

    Widget filter = XtNameToWidget(app.toplevel, "*filter_bar.filter");
    XmTextFieldSetString(filter, const_cast<char *>("koi8"));
    settle(app);
    order = hasFontsInDoubtInOrder(rowColumn);
    ASSERT_EQ(order.size(), 11u);
    // The KOI8-R font and its scaled name are shown; the nine others come after them.
    for (size_t i = 0; i < order.size(); i++)
        EXPECT_EQ(std::string(XtName(buttons[order[i]])).find("koi8") != std::string::npos, i < 2)
            << i << " " << XtName(buttons[order[i]]);
}

// A paste beyond Latin-1 is written as its code point and applied at once.
TEST_F(HasField, APasteBeyondLatin1)
{
    Time time = XtLastTimestampProcessed(XtDisplay(app.toplevel));
    offerSelection(app.toplevel, "\xd0\x96", time ? time : CurrentTime); // Ж
    String params[] = {const_cast<String>("CLIPBOARD")};
    XtCallActionProc(has, "kestrin-has-paste", nullptr, params, 1);
    ASSERT_TRUE(waitUntil([&] {
        while (XtAppPending(app.context))
            XtAppProcessEvent(app.context, XtIMAll);
        return textFieldValue(has) == "U+0416";
    }));
    EXPECT_EQ(noteText(), "U+0416 CYRILLIC CAPITAL LETTER ZHE");
    EXPECT_EQ(shownFonts(app.toplevel).size(), 6u);
}

// The keyboard alone: Tab from the filter reaches the field, Return there
// applies what is typed and Escape empties it, the list whole again.  Only
// the display's events are dispatched, never the pause's timer: Return
// applies, not the pause.
TEST_F(HasField, TabFromTheFilterReachesItAndReturnApplies)
{
    Widget filter = XtNameToWidget(app.toplevel, "*filter_bar.filter");
    ASSERT_TRUE(filter);
    size_t all = shownNames(app.toplevel).size();
    Display *dpy = XtDisplay(app.toplevel);
    auto keys = [&](const std::vector<std::string> &args) {
        auto r = xdotool(server->display(), args);
        ASSERT_EQ(r.status, 0) << r.err;
        for (;;) {
            XSync(dpy, False);
            if (!(XtAppPending(app.context) & XtIMXEvent))
                break;
            XtAppProcessEvent(app.context, XtIMXEvent);
        }
    };
    // The pointer in the window (no window manager: the keyboard follows it).
    Position x = 0, y = 0;
    XtTranslateCoords(filter, 4, 4, &x, &y);
    ASSERT_NO_FATAL_FAILURE(keys({"mousemove", "--sync", std::to_string(x), std::to_string(y)}));
    ASSERT_EQ(XmGetFocusWidget(app.toplevel), filter);
    ASSERT_NO_FATAL_FAILURE(keys({"key", "Tab"}));
    ASSERT_EQ(XmGetFocusWidget(app.toplevel), has);

    ASSERT_NO_FATAL_FAILURE(keys({"type", "--", "U+1F600"}));
    EXPECT_EQ(shownNames(app.toplevel).size(), all) << "applied before Return";
    ASSERT_NO_FATAL_FAILURE(keys({"key", "Return"}));
    EXPECT_EQ(noteText(), "U+1F600 GRINNING FACE");
    EXPECT_EQ(sorted(shownFonts(app.toplevel)),
              sorted({unicode, odd, alias, "Kestrel Holes:style=Regular"}));

    ASSERT_NO_FATAL_FAILURE(keys({"key", "Escape"}));
    EXPECT_EQ(textFieldValue(has), "");
    EXPECT_EQ(shownNames(app.toplevel).size(), all);
    EXPECT_EQ(XmGetFocusWidget(app.toplevel), has);
}

// The sample dialog of a font of a narrowed list begins its sample with the
// characters asked, at the font's own codes; its glyph window selects the
// first.  Ж is 0xB6 in ISO 8859-5 and 0xF6 in KOI8-R.
TEST_F(HasField, TheSampleAndTheGlyphWindowBeginWithTheCharacterAsked)
{
    ask("U+0416 U+0020");
    struct Case {
        std::string font;
        const char *line; // the sample's second line begins with it
        unsigned selected;
    } cases[] = {
        {cyrillic, "\xb6 ", 0xb6},
        {koi8, "\xf6 ", 0xf6},
    };
    for (const auto &c : cases) {
        Widget button = nullptr;
        for (Widget b : fontButtons(app.toplevel))
            if (XtName(b) == c.font)
                button = b;
        ASSERT_NE(button, nullptr) << c.font;
        Widget box = createFontDialog(button);
        XtManageChild(box);
        settle(app);
        std::string text = stringResource(box, XmNmessageString);
        size_t lineFeed = text.find('\n');
        ASSERT_NE(lineFeed, std::string::npos) << text;
        EXPECT_EQ(text.substr(lineFeed + 1, 2), c.line) << c.font;
        Widget characters = XtNameToWidget(box, "characters");
        ASSERT_NE(characters, nullptr);
        activateButton(characters);
        settle(app);
        Widget grid = nullptr;
        for (Widget shell : popupsOf(app.toplevel))
            if (std::string(XtName(shell)) == "glyphs" && XtIsRealized(shell))
                grid = XtNameToWidget(shell, "*glyph_grid");
        ASSERT_NE(grid, nullptr) << c.font;
        EXPECT_EQ(selectedGlyph(grid), c.selected) << c.font;
        XtDestroyWidget(XtParent(box));
        for (Widget shell : popupsOf(app.toplevel))
            if (std::string(XtName(shell)) == "glyphs")
                XtDestroyWidget(shell);
        settle(app);
    }
}

// A client face's sample begins with the characters it has of those asked.
TEST_F(HasField, AFacesSampleBeginsWithTheCharacterAsked)
{
    ask("C");
    Widget button = nullptr;
    for (Widget b : fontButtons(app.toplevel))
        if (std::string(XtName(b)) == "Kestrel Pair:style=Bold")
            button = b;
    ASSERT_NE(button, nullptr);
    Widget box = createFontDialog(button);
    XtManageChild(box);
    settle(app);
    std::string text = stringResource(box, XmNmessageString);
    size_t lineFeed = text.find('\n');
    ASSERT_NE(lineFeed, std::string::npos) << text;
    EXPECT_EQ(text.substr(lineFeed + 1, 2), "C ") << text;
}

// With the machine's faces (DejaVu among the test packages) the note draws
// ₹ and its name in an Xft face that has them; the field's note gives its
// own render table back for Latin-1.
TEST(HasNote, DrawsBeyondLatin1InAFaceThatHasIt)
{
    unsetenv("FONTCONFIG_FILE");
    App app = startKestrin({"-xrm", "*showFilter: True", "-xrm", "*fontPattern: kf-*"});
    Widget has = XtNameToWidget(app.toplevel, "*filter_bar.has");
    Widget note = XtNameToWidget(app.toplevel, "*filter_bar.has_note");
    ASSERT_TRUE(has && note);
    auto noteFace = [&]() -> XftFont * {
        XmRenderTable table = nullptr;
        XtVaGetValues(note, XmNrenderTable, &table, nullptr);
        XmRendition rendition = table ? XmRenderTableGetRendition(table, const_cast<char *>(utf8LabelTag)) : nullptr;
        if (!rendition)
            return nullptr;
        XmFontType type = XmFONT_IS_FONT;
        XftFont *font = nullptr;
        Arg args[2];
        XtSetArg(args[0], XmNfontType, &type);
        XtSetArg(args[1], XmNxftFont, &font);
        XmRenditionRetrieve(rendition, args, 2);
        XmRenditionFree(rendition);
        return type == XmFONT_IS_XFT ? font : nullptr;
    };
    XmTextFieldSetString(has, const_cast<char *>("U+20B9"));
    XtCallCallbacks(has, XmNactivateCallback, nullptr);
    settle(app);
    EXPECT_EQ(stringResource(note, XmNlabelString), "\xe2\x82\xb9 U+20B9 INDIAN RUPEE SIGN");
    XftFont *face = noteFace();
    ASSERT_NE(face, nullptr) << "the note has no Xft rendition";
    FcCharSet *characters = nullptr;
    ASSERT_EQ(FcPatternGetCharSet(face->pattern, FC_CHARSET, 0, &characters), FcResultMatch);
    for (FcChar32 c : {0x20b9u, FcChar32('U'), FcChar32('+'), FcChar32('S')})
        EXPECT_TRUE(FcCharSetHasChar(characters, c)) << std::hex << c;

    XmTextFieldSetString(has, const_cast<char *>("A"));
    XtCallCallbacks(has, XmNactivateCallback, nullptr);
    settle(app);
    EXPECT_EQ(stringResource(note, XmNlabelString), "A U+0041 LATIN CAPITAL LETTER A");
    EXPECT_EQ(noteFace(), nullptr);
}
