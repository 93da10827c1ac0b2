// The kind and language boxes of the field row (clientFonts True): a listing
// of the test's own whose entries are of two kinds, the server's XLFD names
// and an alias beside faces that tell their languages, through the font
// list, the finder and the field row as the program's own listings go; and
// the program's own listings, the server's names and the machine's faces.
#include <gtest/gtest.h>

#include "fonts/clientfont.h"
#include "fonts/fontentry.h"
#include "inprocess.h"
#include "windows/clientlist.h"

#include <fontconfig/fontconfig.h>

#include <Xm/ComboBox.h>
#include <Xm/LabelG.h>
#include <Xm/TextF.h>
#include <Xm/XmP.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#ifndef KESTRIN_APPDEFAULTS_FILE
#error "KESTRIN_APPDEFAULTS_FILE must name app-defaults/Quillane"
#endif

using namespace harness;

namespace {

// The entries: server names (one an alias, without fields) and client
// faces with fontconfig's language codes, one of no language and one with a
// code ICU cannot name ("hne").
struct TestEntry {
    const char *label;
    const char *kind;
    FontFieldValues fields;  // empty: none
    std::vector<std::string_view> languages;
};

const TestEntry entries[] = {
    {"-misc-fixed-medium-r-normal--13-120-75-75-c-70-iso8859-1", "server",
     {"misc", "fixed", "medium", "r", "normal", "13", "c", "iso8859-1"}, {}},
    {"-misc-fixed-bold-r-normal--13-120-75-75-c-70-iso10646-1", "server",
     {"misc", "fixed", "bold", "r", "normal", "13", "c", "iso10646-1"}, {}},
    {"fixed", "server", {}, {}},
    {"Kestrel Sans:style=Book", "client",
     {"Kestrel", "Kestrel Sans", "book", "r", "normal", "0", "p", "iso10646-1"}, {"en", "ja", "zh-tw"}},
    {"Kestrel Sans:style=Bold", "client",
     {"Kestrel", "Kestrel Sans", "bold", "r", "normal", "0", "p", "iso10646-1"}, {"en", "sr-cs"}},
    {"Heron Mono:style=Regular", "client",
     {"Heron", "Heron Mono", "regular", "r", "normal", "0", "m", "iso10646-1"}, {"hne", "ja"}},
    {"Glyphs:style=Regular", "client",
     {"Heron", "Glyphs", "regular", "r", "normal", "0", "p", "iso10646-1"}, {}},
};
const size_t entryCount = sizeof entries / sizeof entries[0];

class TwoKinds : public FontListing {
public:
    size_t size() const override { return entryCount; }
    const char *label(size_t index) const override { return entries[index].label; }
    bool fields(size_t index, FontFieldValues *values) const override
    {
        if (entries[index].fields[0].empty())
            return false;
        *values = entries[index].fields;
        return true;
    }
    const char *kind(size_t index) const override { return entries[index].kind; }
    bool languages(size_t index, std::vector<std::string_view> *codes) const override
    {
        *codes = entries[index].languages;
        return !codes->empty();
    }
    std::unique_ptr<OpenFont> open(Display *, size_t, const char *) const override
    {
        return nullptr;
    }
};

std::unique_ptr<FontListing> listTwoKinds(Display *, int)
{
    return std::make_unique<TwoKinds>();
}

App startOnTwoKinds(bool clientFonts)
{
    setFontListingProc(listTwoKinds);
    return startKestrin({"-xrm", "*showFilter: True", "-xrm", "*showFields: True", "-xrm",
                         "*maxLen: -1", "-xrm",
                         std::string("*clientFonts: ") + (clientFonts ? "True" : "False")});
}

void wake(XtPointer, XtIntervalId *) {}

// The boxes are made once the window is mapped, when the program is next idle.
void waitForBoxes(const App &app)
{
    for (int i = 0; i < 6000 && !XtNameToWidget(app.toplevel, "*fields.charset"); i++) {
        XtAppAddTimeOut(app.context, 10, wake, nullptr);
        XtAppProcessEvent(app.context, XtIMAll);
    }
    ASSERT_NE(XtNameToWidget(app.toplevel, "*fields.charset"), nullptr) << "no field lists";
    processEvents(app);
}

Widget boxOf(const App &app, const char *field)
{
    return XtNameToWidget(app.toplevel, (std::string("*fields.") + field).c_str());
}

// A box's items as they read, a greyed one (the rendition "empty") marked "[greyed]".
std::vector<std::string> itemTexts(Widget box)
{
    std::vector<std::string> texts;
    for (const BoxItem &item : boxItems(box))
        texts.push_back(item.greyed ? item.text + " [greyed]" : item.text);
    return texts;
}

// Chooses the item that starts with `start` as the combo box does for its
// user: selected, then the selection callbacks.
void choose(Widget box, const std::string &start)
{
    std::vector<std::string> items = itemTexts(box);
    size_t at = 0;
    while (at < items.size() && items[at].compare(0, start.size(), start) != 0)
        at++;
    ASSERT_LT(at, items.size()) << "no " << start << " in " << XtName(box);
    XtVaSetValues(box, XmNselectedPosition, static_cast<int>(at), nullptr);
    XmComboBoxCallbackStruct cb{};
    cb.reason = XmCR_SELECT;
    cb.item_position = static_cast<int>(at) + 1;
    XtCallCallbacks(box, XmNselectionCallback, &cb);
}

using Texts = std::vector<std::string>;

struct Place {
    int x, y, width, height;
};

Place placeOf(Widget w)
{
    Position x = 0, y = 0;
    XtTranslateCoords(w, 0, 0, &x, &y);
    return {x, y, XtWidth(w), XtHeight(w)};
}

}  // namespace

// ---------------------------------------------------------------------------
// The items and counts of the two boxes, and what a choice leaves: each
// count is the list's size were that value chosen, a face counted under
// each of its languages; a language chosen leaves the faces that cover it
// and no server font; a kind chosen leaves its fonts, the alias too.

struct ChoiceCase {
    const char *label;
    std::vector<std::pair<const char *, const char *>> chosen;  // box, item's start
    const char *filter;
    Texts kinds, languages, shown;
};
void PrintTo(const ChoiceCase &c, std::ostream *os) { *os << c.label; }
class KindAndLanguage : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(KindAndLanguage, CountAndNarrowTheList)
{
    const ChoiceCase &c = GetParam();
    App app = startOnTwoKinds(true);
    ASSERT_NO_FATAL_FAILURE(waitForBoxes(app));
    if (*c.filter) {
        XmTextFieldSetString(XtNameToWidget(app.toplevel, "*filter"), const_cast<char *>(c.filter));
        processEvents(app);
    }
    for (const auto &choice : c.chosen) {
        Widget box = boxOf(app, choice.first);
        ASSERT_NE(box, nullptr) << choice.first;
        ASSERT_NO_FATAL_FAILURE(choose(box, choice.second));
        processEvents(app);
    }
    EXPECT_EQ(itemTexts(boxOf(app, "kind")), c.kinds);
    EXPECT_EQ(itemTexts(boxOf(app, "language")), c.languages);
    EXPECT_EQ(shownNames(app.toplevel), c.shown);
}

const Texts allNames = {
    "-misc-fixed-medium-r-normal--13-120-75-75-c-70-iso8859-1",
    "-misc-fixed-bold-r-normal--13-120-75-75-c-70-iso10646-1",
    "fixed",
    "Kestrel Sans:style=Book",
    "Kestrel Sans:style=Bold",
    "Heron Mono:style=Regular",
    "Glyphs:style=Regular",
};

INSTANTIATE_TEST_SUITE_P(
    Choices, KindAndLanguage,
    ::testing::Values(
        ChoiceCase{"EveryBoxAtAny", {}, "",
                   {"any", "server (3)", "client (4)"},
                   {"any", "Chinese, Taiwan (zh-tw) (1)", "English (en) (2)", "hne (1)",
                    "Japanese (ja) (2)", "Serbian, Serbia (sr-cs) (1)"},
                   allNames},
        ChoiceCase{"ALanguage", {{"language", "Japanese"}}, "",
                   {"any", "server (0) [greyed]", "client (2)"},
                   {"any", "Chinese, Taiwan (zh-tw) (1)", "English (en) (2)", "hne (1)",
                    "Japanese (ja) (2)", "Serbian, Serbia (sr-cs) (1)"},
                   {"Kestrel Sans:style=Book", "Heron Mono:style=Regular"}},
        ChoiceCase{"TheServersKind", {{"kind", "server"}}, "",
                   {"any", "server (3)", "client (4)"},
                   {"any", "Chinese, Taiwan (zh-tw) (0) [greyed]", "English (en) (0) [greyed]",
                    "hne (0) [greyed]", "Japanese (ja) (0) [greyed]",
                    "Serbian, Serbia (sr-cs) (0) [greyed]"},
                   {allNames[0], allNames[1], "fixed"}},
        ChoiceCase{"TheClientsKindAndAWeight", {{"kind", "client"}, {"weight", "bold"}}, "",
                   {"any", "server (1)", "client (1)"},
                   {"any", "Chinese, Taiwan (zh-tw) (0) [greyed]", "English (en) (1)",
                    "hne (0) [greyed]", "Japanese (ja) (0) [greyed]", "Serbian, Serbia (sr-cs) (1)"},
                   {"Kestrel Sans:style=Bold"}},
        ChoiceCase{"ALanguageAndTheFilter", {{"language", "English"}}, "sans",
                   {"any", "server (0) [greyed]", "client (2)"},
                   {"any", "Chinese, Taiwan (zh-tw) (1)", "English (en) (2)", "hne (0) [greyed]",
                    "Japanese (ja) (1)", "Serbian, Serbia (sr-cs) (1)"},
                   {"Kestrel Sans:style=Book", "Kestrel Sans:style=Bold"}},
        ChoiceCase{"TheServersKindAndTheFilter", {{"kind", "server"}}, "fixed",
                   {"any", "server (3)", "client (0) [greyed]"},
                   {"any", "Chinese, Taiwan (zh-tw) (0) [greyed]", "English (en) (0) [greyed]",
                    "hne (0) [greyed]", "Japanese (ja) (0) [greyed]",
                    "Serbian, Serbia (sr-cs) (0) [greyed]"},
                   {allNames[0], allNames[1], "fixed"}}),
    [](const auto &info) { return std::string(info.param.label); });

// Escape in the empty filter sets the kind and language boxes back to any too.
TEST(KindAndLanguageReset, EscapeInTheEmptyFilterBringsEveryFontBack)
{
    App app = startOnTwoKinds(true);
    ASSERT_NO_FATAL_FAILURE(waitForBoxes(app));
    ASSERT_NO_FATAL_FAILURE(choose(boxOf(app, "kind"), "client"));
    ASSERT_NO_FATAL_FAILURE(choose(boxOf(app, "language"), "Serbian"));
    processEvents(app);
    EXPECT_EQ(shownNames(app.toplevel), Texts{"Kestrel Sans:style=Bold"});
    Widget filter = XtNameToWidget(app.toplevel, "*filter");
    XtCallActionProc(filter, const_cast<char *>("ClearFilter"), nullptr, nullptr, 0);
    processEvents(app);
    EXPECT_EQ(shownNames(app.toplevel), allNames);
    EXPECT_EQ(itemTexts(boxOf(app, "kind")), (Texts{"any", "server (3)", "client (4)"}));
}

// ---------------------------------------------------------------------------
// The row: with clientFonts the kind box first and the language box last,
// each after its label, in three rows of four; without it the eight boxes
// alone, whatever the entries tell.

struct RowCase {
    const char *label;
    bool clientFonts;
    Texts boxes;
    Texts labels;
};
void PrintTo(const RowCase &c, std::ostream *os) { *os << c.label; }
class KindRow : public ::testing::TestWithParam<RowCase> {};

TEST_P(KindRow, HoldsTheBoxesInOrderEachAfterItsLabel)
{
    const RowCase &c = GetParam();
    App app = startOnTwoKinds(c.clientFonts);
    ASSERT_NO_FATAL_FAILURE(waitForBoxes(app));
    Widget row = XtNameToWidget(app.toplevel, "*filter_bar.fields");
    ASSERT_NE(row, nullptr);
    Texts names, expected;
    for (Widget w : childrenOf(row))
        names.push_back(XtName(w));
    for (const std::string &box : c.boxes) {
        expected.push_back(box + "_label");
        expected.push_back(box);
    }
    EXPECT_EQ(names, expected);
    std::vector<int> rows;
    for (size_t b = 0; b < c.boxes.size(); b++) {
        Widget label = XtNameToWidget(row, (c.boxes[b] + "_label").c_str());
        Widget box = XtNameToWidget(row, c.boxes[b].c_str());
        ASSERT_TRUE(label && box) << c.boxes[b];
        EXPECT_TRUE(XmIsLabelGadget(label)) << XtName(label);
        EXPECT_EQ(stringResource(label, XmNlabelString), c.labels[b]);
        EXPECT_EQ(XtClass(box), xmComboBoxWidgetClass);
        EXPECT_TRUE(XtIsManaged(box) && isViewable(box)) << c.boxes[b];
        Place l = placeOf(label), p = placeOf(box);
        EXPECT_LE(l.x + l.width, p.x) << XtName(label) << " is not at the left of its box";
        EXPECT_EQ(l.y, p.y) << XtName(label) << " is not beside its box";
        // Four pairs to a row, in order.
        if (b % 4 == 0)
            rows.push_back(p.y);
        EXPECT_EQ(p.y, rows.back()) << c.boxes[b] << " is not in the row of its four";
        if (b % 4 > 0) {
            EXPECT_GT(p.x, placeOf(XtNameToWidget(row, c.boxes[b - 1].c_str())).x) << c.boxes[b];
        }
    }
    for (size_t r = 1; r < rows.size(); r++)
        EXPECT_GT(rows[r], rows[r - 1]);
    // The row is as tall as its rows of boxes, from the start.
    Widget last = XtNameToWidget(row, c.boxes.back().c_str());
    EXPECT_LE(XtY(last) + XtHeight(last), XtHeight(row));
}

const Texts eightBoxes = {"foundry", "family", "weight", "slant", "setwidth", "pixels", "spacing", "charset"};
const Texts eightLabels = {"Foundry", "Family", "Weight", "Slant", "Width", "Pixels", "Spacing", "Charset"};

INSTANTIATE_TEST_SUITE_P(
    Rows, KindRow,
    ::testing::Values(
        RowCase{"WithClientFonts", true,
                {"kind", "foundry", "family", "weight", "slant", "setwidth", "pixels", "spacing",
                 "charset", "language"},
                {"Kind", "Foundry", "Family", "Weight", "Slant", "Width", "Pixels", "Spacing",
                 "Charset", "Language"}},
        RowCase{"WithoutClientFonts", false, eightBoxes, eightLabels}),
    [](const auto &info) { return std::string(info.param.label); });

// With the application-defaults file on the large set, the ten boxes make
// the first window one row of boxes taller than the eight do (FieldsWindow
// in fields_test: 640x483 with two rows and no labels, a row of text more at
// most), no wider, and each row of four pairs stays within 640 pixels.
TEST(KindRowWindow, TheFirstWindowGrowsByOneRowOfBoxes)
{
    XServer server(debianFontPath("large"));
    installClassDefaults(KESTRIN_APPDEFAULTS_FILE);
    App app = startKestrin({"-display", server.display(), "-xrm", "*clientFonts: True"});
    ASSERT_NO_FATAL_FAILURE(waitForBoxes(app));
    completeFontList(app);
    Dimension width = 0, height = 0;
    XtVaGetValues(app.toplevel, XtNwidth, &width, XtNheight, &height, nullptr);
    RecordProperty("width", width);
    RecordProperty("height", height);
    Widget row = XtNameToWidget(app.toplevel, "*filter_bar.fields");
    Widget kind = XtNameToWidget(row, "kind"), label = XtNameToWidget(row, "kind_label");
    ASSERT_TRUE(kind && label);
    Dimension spacing = 0;
    XtVaGetValues(row, XmNspacing, &spacing, nullptr);
    XmRenderTable fonts = nullptr;
    XtVaGetValues(label, XmNrenderTable, &fonts, nullptr);
    Dimension text = 0, textWidth = 0;
    XmString sample = XmStringCreateLocalized(const_cast<char *>("Kind"));
    XmStringExtent(fonts, sample, &textWidth, &text);
    XmStringFree(sample);
    EXPECT_NEAR(width, 640, 20);
    EXPECT_LE(height, 483 + text + XtHeight(kind) + spacing);
    EXPECT_GT(height, 483);
    Place shell = placeOf(app.toplevel);
    for (Widget w : childrenOf(row)) {
        Place p = placeOf(w);
        EXPECT_LE(p.x + p.width, shell.x + width) << XtName(w) << " is cut at the window's right";
    }
    for (const char *first : {"kind_label", "slant_label", "charset_label"}) {
        Place start = placeOf(XtNameToWidget(row, first));
        int end = start.x;
        for (Widget w : childrenOf(row))
            if (placeOf(w).y == start.y)
                end = std::max(end, placeOf(w).x + placeOf(w).width);
        RecordProperty(first, end - start.x);
        EXPECT_LE(end - start.x, 640) << "the row of " << first;
    }
}

// ---------------------------------------------------------------------------
// The program's own listings: the server's names and the machine's client
// faces (the test packages' real set), appended once fontconfig answers.
// The kind list counts both; the language list counts each face under every
// language fontconfig gives it (its own FcFontList, here); the language with
// most faces chosen leaves exactly those faces.

TEST(KindAndLanguageOfRealFaces, CountTheServersNamesAndTheMachinesFaces)
{
    unsetenv("FONTCONFIG_FILE");
    FcInit();
    std::map<std::string, int> faceCounts;
    int faces = 0;
    {
        FcPattern *all = FcPatternCreate();
        FcObjectSet *objects = FcObjectSetBuild(FC_FAMILY, FC_STYLE, FC_FILE, FC_INDEX, FC_LANG,
                                                static_cast<char *>(nullptr));
        FcFontSet *set = FcFontList(nullptr, all, objects);
        for (int i = 0; set && i < set->nfont; i++) {
            faces++;
            FcLangSet *langs = nullptr;
            if (FcPatternGetLangSet(set->fonts[i], FC_LANG, 0, &langs) != FcResultMatch)
                continue;
            FcStrSet *codes = FcLangSetGetLangs(langs);
            FcStrList *list = FcStrListCreate(codes);
            while (FcChar8 *code = FcStrListNext(list))
                faceCounts[reinterpret_cast<const char *>(code)]++;
            FcStrListDone(list);
            FcStrSetDestroy(codes);
        }
        if (set)
            FcFontSetDestroy(set);
        FcObjectSetDestroy(objects);
        FcPatternDestroy(all);
    }
    if (faces == 0 || faceCounts.empty())
        GTEST_SKIP() << "no client face of any language on this machine";

    App app = startKestrin({"-xrm", "*clientFonts: True", "-xrm", "*fontPattern: kf-*", "-xrm",
                            "*maxLen: -1", "-xrm", "*showFilter: True", "-xrm", "*showFields: True"});
    ASSERT_NO_FATAL_FAILURE(awaitClientFaces(app));
    ASSERT_NO_FATAL_FAILURE(waitForBoxes(app));
    int servers = static_cast<int>(listedFonts(app.toplevel, "kf-*", 1000).size());
    ASSERT_EQ(fontButtons(app.toplevel).size(), static_cast<size_t>(servers + faces));

    EXPECT_EQ(itemTexts(boxOf(app, "kind")),
              (Texts{"any", fieldItemText("server", servers), fieldItemText("client", faces)}));
    Texts languages = itemTexts(boxOf(app, "language"));
    ASSERT_FALSE(languages.empty());
    EXPECT_EQ(languages[0], "any");
    std::set<std::string> shownItems(languages.begin() + 1, languages.end()), expected;
    std::string most;
    for (const auto &language : faceCounts) {
        expected.insert(fieldItemText(languageName(language.first), language.second));
        if (most.empty() || language.second > faceCounts[most])
            most = language.first;
    }
    EXPECT_EQ(languages.size(), faceCounts.size() + 1) << "a language listed twice";
    EXPECT_EQ(shownItems, expected);
    RecordProperty("languages", static_cast<int>(faceCounts.size()));

    // The language with most faces: its faces alone, in the list's order.
    std::string problem;
    std::unique_ptr<ClientFontListing> listing = listClientFonts(":", &problem);
    ASSERT_TRUE(listing) << problem;
    Texts covering;
    for (size_t i = 0; i < listing->size(); i++) {
        const std::vector<std::string> &codes = listing->face(i).languages;
        if (std::find(codes.begin(), codes.end(), most) != codes.end())
            covering.push_back(listing->label(i));
    }
    ASSERT_NO_FATAL_FAILURE(choose(boxOf(app, "language"), languageName(most) + " ("));
    processEvents(app);
    EXPECT_EQ(shownNames(app.toplevel), covering);
    EXPECT_EQ(static_cast<int>(covering.size()), faceCounts[most]);
    EXPECT_EQ(itemTexts(boxOf(app, "kind")),
              (Texts{"any", fieldItemText("server", 0) + " [greyed]",
                     fieldItemText("client", faceCounts[most])}));
}
