// The four application resources: their defaults, their overrides from the
// command line and from the class's app-defaults file, each read back from
// appData and seen in the buttons they produce.
#include <gtest/gtest.h>

#include "inprocess.h"
#include "windows/appdata.h"
#include "windows/sample/dialog.h"

#include <Xm/PushB.h>
#include <Xm/PushBG.h>

#include <fstream>
#include <string>
#include <vector>

using namespace harness;

namespace {

// Replaces whatever the class's app-defaults file held before. Call it ahead of startKestrin: the
// toolkit reads that file while it builds its resource database at startup, so later text would
// have no effect on the running program.
void writeAppDefaults(const std::string &text)
{
    std::ofstream out(resourceDir() + "/app-defaults/Quillane");
    out << text;
    ASSERT_TRUE(out.good());
}

// Names of exactly 10, 11 and 40 bytes: the prefix "kl10-" is 5 bytes and the run of a's adds 5, 6
// or 35. They sit on and just past the length limits used below, so a limit off by one changes the
// buttons. The test server must offer fonts under these very names.
const std::string kl10 = "kl10-aaaaa";
const std::string kl11 = "kl11-aaaaaa";
const std::string kl40 = "kl40-" + std::string(35, 'a');

}  // namespace

TEST(Resources, DefaultsAskForEveryFontUpToAThousandNamesOfTenBytesAsGadgets)
{
    App app = startKestrin();
    EXPECT_STREQ(appData.fontPattern, "*");
    EXPECT_EQ(appData.maxFont, 1000);
    EXPECT_EQ(appData.maxLen, 10);
    EXPECT_TRUE(appData.useGadget);

    // The expected names are worked out the way the defaults apply: the server's first 1000 names
    // are taken, then those over 10 bytes are dropped. So there can be far fewer than 1000
    // buttons.
    std::vector<std::string> expected;
    for (const auto &name : listedFonts(app.toplevel, "*", 1000))
        if (name.size() <= 10)
            expected.push_back(name);
    // Without this, a server with no short names would let the comparison and the class loop pass
    // on empty lists.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(fontButtonNames(app.toplevel), expected);
    for (Widget b : fontButtons(app.toplevel))
        EXPECT_EQ(XtClass(b), xmPushButtonGadgetClass) << XtName(b);
}

TEST(Resources, DefaultMaxFontListsAThousandNames)
{
    // kmany-NNNNN names are 11 bytes: let every length through.
    App app = startKestrin({"-xrm", "*fontPattern: kmany-*", "-xrm", "*maxLen: -1"});
    EXPECT_EQ(appData.maxFont, 1000);
    // Holds only while the server has at least 1000 names matching kmany-*.
    EXPECT_EQ(fontButtons(app.toplevel).size(), 1000u);
}

TEST(Resources, DefaultMaxLenKeepsNamesOfUpToTenBytes)
{
    App app = startKestrin({"-xrm", "*fontPattern: kl*"});
    // The pattern matches all three kl names, so it is the length limit that removes kl11 and
    // kl40; a name of exactly 10 bytes stays.
    EXPECT_EQ(fontButtonNames(app.toplevel), std::vector<std::string>{kl10});
}

struct Override {
    const char *label;
    std::vector<std::string> args;
    const char *fontPattern;
    int maxFont;
    int maxLen;
    bool useGadget;
    std::vector<std::string> buttons;  // the buttons' names, in order...
    // Read only when buttons is empty; rows that spell out their names leave it 0.
    size_t buttonCount;                // ...or only their number when the server picks
};

// Lets googletest print a failing case by its label; it is found through the argument's type, so
// it must stay in the namespace of Override.
void PrintTo(const Override &o, std::ostream *os) { *os << o.label; }

class ResourceOverride : public ::testing::TestWithParam<Override> {};

TEST_P(ResourceOverride, IsReadIntoAppDataAndShapesTheButtons)
{
    const Override &o = GetParam();
    App app = startKestrin(o.args);
    EXPECT_STREQ(appData.fontPattern, o.fontPattern);
    EXPECT_EQ(appData.maxFont, o.maxFont);
    EXPECT_EQ(appData.maxLen, o.maxLen);
    // The toolkit's Boolean is a plain integer type, so it is converted to compare as true or
    // false.
    EXPECT_EQ(static_cast<bool>(appData.useGadget), o.useGadget);

    auto buttons = fontButtons(app.toplevel);
    if (o.buttons.empty()) {
        EXPECT_EQ(buttons.size(), o.buttonCount);
        // The listing knows the pattern and the maximum but no length limit, so a row that comes
        // here needs a maxLen that lets every matching name through, as 11 does for the kmany
        // names.
        EXPECT_EQ(fontButtonNames(app.toplevel), listedFonts(app.toplevel, o.fontPattern, o.maxFont));
    } else {
        EXPECT_EQ(fontButtonNames(app.toplevel), o.buttons);
    }
    for (Widget b : buttons)
        EXPECT_EQ(XtClass(b), o.useGadget ? xmPushButtonGadgetClass : xmPushButtonWidgetClass);
}

// The rows set each resource by its name and by its class, with loose and tight bindings, and from
// the application's name or class. In the second row "?" stands for one character, so kl1?-*
// matches both kl10 and kl11, and the default maxLen of 10 then leaves kl10 alone. Labels become
// part of the test names, so they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    CommandLine, ResourceOverride,
    ::testing::Values(
        Override{"fontPattern", {"-xrm", "*fontPattern: kf-*"},
                 "kf-*", 1000, 10, true, {"kf-large", "kf-small"}, 0},
        Override{"FontPatternByClassAndApplicationName", {"-xrm", "kestrin.FontPattern: kl1?-*"},
                 "kl1?-*", 1000, 10, true, {kl10}, 0},
        Override{"maxFont", {"-xrm", "*fontPattern: kmany-*", "-xrm", "*maxLen: 11", "-xrm", "*maxFont: 7"},
                 "kmany-*", 7, 11, true, {}, 7},
        Override{"MaxFontByClass", {"-xrm", "*fontPattern: kmany-*", "-xrm", "*maxLen: 11", "-xrm", "Quillane.MaxFont: 3"},
                 "kmany-*", 3, 11, true, {}, 3},
        Override{"maxLen", {"-xrm", "*fontPattern: kl*", "-xrm", "*maxLen: 40"},
                 "kl*", 1000, 40, true, {kl10, kl11, kl40}, 0},
        Override{"MaxLenByClass", {"-xrm", "*fontPattern: kl*", "-xrm", "*MaxLen: 11"},
                 "kl*", 1000, 11, true, {kl10, kl11}, 0},
        Override{"useGadgetFalse", {"-xrm", "*fontPattern: kf-*", "-xrm", "*useGadget: False"},
                 "kf-*", 1000, 10, false, {"kf-large", "kf-small"}, 0},
        Override{"UseGadgetByClassOff", {"-xrm", "*fontPattern: kf-*", "-xrm", "Quillane*UseGadget: off"},
                 "kf-*", 1000, 10, false, {"kf-large", "kf-small"}, 0},
        Override{"useGadgetTrue", {"-xrm", "*fontPattern: kf-*", "-xrm", "*useGadget: True"},
                 "kf-*", 1000, 10, true, {"kf-large", "kf-small"}, 0}),
    [](const ::testing::TestParamInfo<Override> &info) { return std::string(info.param.label); });

TEST(Resources, AppDefaultsFileOfTheClassIsHonouredAndTheCommandLineWins)
{
    // maxFont is written here with the same loose specifier as on the command line. Equal
    // specifiers replace one another, so the command line's 2 beats the 4; "Quillane*maxFont" in
    // the file would be more specific and would win instead.
    writeAppDefaults("Quillane*fontPattern: kl*\n"
                     "Quillane*maxLen: 40\n"
                     "Quillane*useGadget: False\n"
                     "*maxFont: 4\n");
    App app = startKestrin({"-xrm", "*maxFont: 2"});
    EXPECT_STREQ(appData.fontPattern, "kl*");
    EXPECT_EQ(appData.maxLen, 40);
    EXPECT_FALSE(appData.useGadget);
    EXPECT_EQ(appData.maxFont, 2);
    // The maximum cuts the list to two names before the length limit is applied, so which names
    // remain depends on the server's order and is computed, not spelled out.
    auto names = listedFonts(app.toplevel, "kl*", 2);
    ASSERT_EQ(names.size(), 2u);
    std::vector<std::string> expected;
    for (const auto &n : names)
        if (n.size() <= 40)
            expected.push_back(n);
    EXPECT_EQ(fontButtonNames(app.toplevel), expected);
    for (Widget b : fontButtons(app.toplevel))
        EXPECT_EQ(XtClass(b), xmPushButtonWidgetClass);
}

TEST(Resources, UnknownArgumentsNextToToolkitOptionsAreIgnored)
{
    // Unknown words stand before, between and after the real options, but never where an option
    // expects its value. The title and the last maxLen show that parsing carries on past them.
    App app = startKestrin({"-unknown-option", "-xrm", "*fontPattern: kl*", "stray",
                            "-title", "fonts", "--also-unknown", "-xrm", "*maxLen: 40", "x=1"});
    EXPECT_STREQ(appData.fontPattern, "kl*");
    EXPECT_EQ(appData.maxLen, 40);
    EXPECT_EQ(fontButtonNames(app.toplevel), (std::vector<std::string>{kl10, kl11, kl40}));
    String title = nullptr;
    XtVaGetValues(app.toplevel, XtNtitle, &title, nullptr);
    EXPECT_STREQ(title, "fonts");
}

TEST(Resources, MalformedNumberIsReportedByTheToolkitAndTheDefaultKept)
{
    ::testing::internal::CaptureStderr();
    // Capture has to be on before this call, since the conversion of "many" to a number, and its
    // warning, happen during startup. Only the quoted value is looked for, not the warning's
    // wording.
    App app = startKestrin({"-xrm", "*fontPattern: kl*", "-xrm", "*maxLen: many"});
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(appData.maxLen, 10);
    EXPECT_NE(err.find("\"many\""), std::string::npos) << err;
    EXPECT_EQ(fontButtonNames(app.toplevel), std::vector<std::string>{kl10});
}

// The additions for everyday use are off in the program's own defaults and
// each is turned on by its resource: the filter bar, and the font name with
// Copy in sample dialogs.
struct AdditionCase {
    const char *label;
    std::vector<std::string> args;
    bool showFilter, showFontName;
};
void PrintTo(const AdditionCase &c, std::ostream *os) { *os << c.label; }

class Additions : public ::testing::TestWithParam<AdditionCase> {};

TEST_P(Additions, AreOffByDefaultAndOnByTheirResources)
{
    const AdditionCase &c = GetParam();
    // The short kf-* list comes first so that every case has font buttons to open a dialog from.
    std::vector<std::string> args = {"-xrm", "*fontPattern: kf-*"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    App app = startKestrin(args);
    EXPECT_EQ(static_cast<bool>(appData.showFilter), c.showFilter);
    EXPECT_EQ(static_cast<bool>(appData.showFontName), c.showFontName);
    // A path without "*" matches direct children only, so this also fixes the bar's place right
    // under main_window.
    EXPECT_EQ(XtNameToWidget(app.toplevel, "main_window.filter_bar") != nullptr, c.showFilter);
    // The dialog is made after startup because its contents depend on appData; at(0) throws if
    // there is no button, which fails the test.
    Widget box = createFontDialog(fontButtons(app.toplevel).at(0));
    EXPECT_EQ(XtNameToWidget(box, "fontname") != nullptr, c.showFontName);
    EXPECT_EQ(XtNameToWidget(box, "Copy") != nullptr, c.showFontName);
}

// Each addition is turned on alone as well as with the other, so a resource that switched on both,
// or the wrong one, would fail a row.
INSTANTIATE_TEST_SUITE_P(
    CommandLine, Additions,
    ::testing::Values(AdditionCase{"Defaults", {}, false, false},
                      AdditionCase{"ShowFilter", {"-xrm", "*showFilter: True"}, true, false},
                      AdditionCase{"ShowFontNameByClass", {"-xrm", "Quillane.ShowFontName: on"}, false, true},
                      AdditionCase{"Both", {"-xrm", "*showFilter: True", "-xrm", "*showFontName: True"},
                                   true, true}),
    [](const auto &info) { return std::string(info.param.label); });
