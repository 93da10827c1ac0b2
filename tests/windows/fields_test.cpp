// The field lists under the filter, in the test's own process, on the fonts
// of Debian's X font packages with the repository's application-defaults
// file: the row and its boxes, each box's values and counts against a plain
// count over the names the server listed, what a choice leaves in the list
// (against the server's own matching of the same fields), a value none is
// left for, and the fields while the list fills.
#include <gtest/gtest.h>

#include "windows/fontlist.h"
#include "inprocess.h"
#include "fonts/serverfont.h"

#include <X11/Xlib.h>
#include <Xm/ComboBox.h>
#include <Xm/Form.h>
#include <Xm/RowColumn.h>
#include <Xm/TextF.h>
#include <Xm/XmP.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#ifndef KESTRIN_APPDEFAULTS_FILE
#error "KESTRIN_APPDEFAULTS_FILE must name app-defaults/Quillane"
#endif

using namespace harness;

namespace {

const char *const boxNames[] = {"foundry", "family", "weight", "slant",
                                "setwidth", "pixels", "spacing", "charset"};
// Where each box's field is among the fourteen of an XLFD name (from 0); the
// charset takes two.
const int xlfdPlace[] = {0, 1, 2, 3, 4, 6, 10, 12};

std::string lower(std::string s)
{
    for (char &c : s)
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return s;
}

// The fourteen fields of an XLFD name, or none.
std::vector<std::string> xlfdFields(const std::string &name)
{
    std::vector<std::string> fields;
    if (name.empty() || name[0] != '-')
        return fields;
    size_t at = 1;
    for (;;) {
        size_t dash = name.find('-', at);
        fields.push_back(name.substr(at, dash == std::string::npos ? std::string::npos : dash - at));
        if (dash == std::string::npos)
            break;
        at = dash + 1;
    }
    if (fields.size() != 14)
        fields.clear();
    return fields;
}

// Box `box`'s value in `name`, in lower case; false for a name that is not XLFD.
bool fieldOf(const std::string &name, int box, std::string *value)
{
    std::vector<std::string> f = xlfdFields(name);
    if (f.empty())
        return false;
    int at = xlfdPlace[box];
    *value = lower(box == 7 ? f[at] + "-" + f[at + 1] : f[at]);
    if (*value == "-")
        value->clear();
    return true;
}

// What a box shows for a value in lower case, and back.
std::string labelOf(int box, const std::string &value)
{
    if (value.empty())
        return "(none)";
    if (box == 5 && value == "0")
        return "scalable";
    return value;
}

struct Item {
    std::string label;  // in lower case
    int count = -1;     // -1 for "any"
    bool greyed = false;
};

// A box's items: text, count, and whether it is drawn in the rendition "empty".
std::vector<Item> itemsOf(Widget box)
{
    XmStringTable items = nullptr;
    int n = 0;
    XtVaGetValues(box, XmNitems, &items, XmNitemCount, &n, nullptr);
    std::vector<Item> result;
    for (int i = 0; i < n; i++) {
        std::string text;
        bool greyed = false;
        XmStringContext context;
        if (XmStringInitContext(&context, items[i])) {
            for (;;) {
                unsigned int length = 0;
                XtPointer value = nullptr;
                XmStringComponentType type = XmStringGetNextTriple(context, &length, &value);
                if (type == XmSTRING_COMPONENT_TEXT || type == XmSTRING_COMPONENT_LOCALE_TEXT)
                    text.append(static_cast<char *>(value), length);
                if (type == XmSTRING_COMPONENT_RENDITION_BEGIN &&
                    std::string(static_cast<char *>(value), length).c_str() == std::string("empty"))
                    greyed = true;
                XtFree(static_cast<char *>(value));
                if (type == XmSTRING_COMPONENT_END)
                    break;
            }
            XmStringFreeContext(context);
        }
        Item item;
        item.greyed = greyed;
        size_t open = text.rfind(" (");
        if (open != std::string::npos && text.back() == ')') {
            std::string digits = text.substr(open + 2, text.size() - open - 3);
            digits.erase(std::remove(digits.begin(), digits.end(), ','), digits.end());
            item.label = lower(text.substr(0, open));
            item.count = std::stoi(digits);
        } else {
            item.label = text;
        }
        result.push_back(item);
    }
    return result;
}

// Chooses the item labelled `label` in `box` as the combo box does when the
// user picks it: selected, then the selection callbacks.
void choose(Widget box, const std::string &label)
{
    std::vector<Item> items = itemsOf(box);
    auto it = std::find_if(items.begin(), items.end(), [&](const Item &i) { return i.label == label; });
    ASSERT_NE(it, items.end()) << "no " << label << " in " << XtName(box);
    XtVaSetValues(box, XmNselectedPosition, static_cast<int>(it - items.begin()), nullptr);
    XmComboBoxCallbackStruct cb{};
    cb.reason = XmCR_SELECT;
    cb.item_position = static_cast<int>(it - items.begin()) + 1;
    XtCallCallbacks(box, XmNselectionCallback, &cb);
}

// Whether the whole of `name` matches `pattern` ("*" any run, "?" any one).
bool matchesPattern(const std::string &pattern, const std::string &name)
{
    if (pattern.empty())
        return name.empty();
    if (pattern[0] == '*')
        for (size_t skip = 0; skip <= name.size(); skip++)
            if (matchesPattern(pattern.substr(1), name.substr(skip)))
                return true;
    if (pattern[0] == '*')
        return false;
    return !name.empty() && (pattern[0] == '?' || pattern[0] == name[0]) &&
           matchesPattern(pattern.substr(1), name.substr(1));
}

void wake(XtPointer, XtIntervalId *) {}

// Runs the main loop (events and work procedures) until the boxes are made:
// once the window is mapped, when the program is next idle.
void waitForBoxes(const App &app)
{
    for (int i = 0; i < 6000 && !XtNameToWidget(app.toplevel, "*fields.charset"); i++) {
        XtAppAddTimeOut(app.context, 10, wake, nullptr);
        XtAppProcessEvent(app.context, XtIMAll);
    }
    ASSERT_NE(XtNameToWidget(app.toplevel, "*fields.charset"), nullptr) << "no field lists";
    processEvents(app);
}

// kestrin in this process, with the repository's app-defaults file, on a
// server of its own that serves one of Debian's font sets.
struct OnSet {
    XServer server;
    App app;
    OnSet(const std::string &set, std::vector<std::string> args = {}, bool complete = true)
        : server(debianFontPath(set))
    {
        installClassDefaults(KESTRIN_APPDEFAULTS_FILE);
        args.insert(args.begin(), {"-display", server.display(), "-geometry", "800x600+0+0"});
        app = startKestrin(args, true, complete);
        if (complete)
            waitForBoxes(app);
    }
    Widget box(int i) const { return XtNameToWidget(app.toplevel, (std::string("*fields.") + boxNames[i]).c_str()); }
    std::vector<std::string> listed(const std::string &pattern = "*") const
    {
        return listedFonts(app.toplevel, pattern.c_str(), maxListFontsCount);
    }
};

}  // namespace

// ---------------------------------------------------------------------------
// The row: in filter_bar, under the filter and its count, one drop-down
// list per field in this order; with showFields alone the bar holds it alone.

struct RowCase {
    const char *label;
    bool filter;
};
void PrintTo(const RowCase &c, std::ostream *os) { *os << c.label; }
class FieldRowInTheBar : public ::testing::TestWithParam<RowCase> {};

TEST_P(FieldRowInTheBar, HoldsADropDownListPerFieldUnderTheFilter)
{
    App app = startKestrin({"-xrm", "*fontPattern: -kscale-*", "-xrm", "*maxFont: 300", "-xrm",
                            "*maxLen: -1", "-xrm", "*showFields: True", "-xrm",
                            std::string("*showFilter: ") + (GetParam().filter ? "True" : "False")});
    ASSERT_NO_FATAL_FAILURE(waitForBoxes(app));
    Widget mainWindow = XtNameToWidget(app.toplevel, "main_window");
    Widget bar = XtNameToWidget(mainWindow, "filter_bar");
    ASSERT_NE(bar, nullptr);
    Widget command = nullptr;
    XtVaGetValues(mainWindow, XmNcommandWindow, &command, nullptr);
    EXPECT_EQ(command, bar);
    std::vector<std::string> names;
    for (Widget w : childrenOf(bar))
        names.push_back(XtName(w));
    std::vector<std::string> expected = {"fields"};
    if (GetParam().filter)
        expected = {"filter", "filter_count", "fields"};
    EXPECT_EQ(names, expected);
    Widget row = XtNameToWidget(bar, "fields");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(XtClass(row), xmRowColumnWidgetClass);
    std::vector<Widget> boxes = childrenOf(row);
    ASSERT_EQ(boxes.size(), 8u);
    for (size_t i = 0; i < boxes.size(); i++) {
        EXPECT_STREQ(XtName(boxes[i]), boxNames[i]);
        EXPECT_EQ(XtClass(boxes[i]), xmComboBoxWidgetClass);
        unsigned char type = 0;
        XtVaGetValues(boxes[i], XmNcomboBoxType, &type, nullptr);
        EXPECT_EQ(type, XmDROP_DOWN_LIST) << boxNames[i];
        EXPECT_TRUE(XtIsManaged(boxes[i]) && isViewable(boxes[i])) << boxNames[i];
        std::vector<Item> items = itemsOf(boxes[i]);
        ASSERT_FALSE(items.empty());
        EXPECT_EQ(items[0].label, "any");
    }
    if (GetParam().filter) {
        Widget filter = XtNameToWidget(bar, "filter");
        EXPECT_GE(XtY(row), XtY(filter) + XtHeight(filter));
    }
    Widget frame = XtNameToWidget(mainWindow, "frame");
    EXPECT_LE(XtY(bar) + XtHeight(bar), XtY(frame));
}

INSTANTIATE_TEST_SUITE_P(Bars, FieldRowInTheBar,
                         ::testing::Values(RowCase{"WithTheFilter", true}, RowCase{"Alone", false}),
                         [](const auto &info) { return std::string(info.param.label); });

// ---------------------------------------------------------------------------
// Each box's items: "any", then every value found with a plain count of the
// names the server listed that have it; nothing greyed with every box at any.

class FieldCountsOnASet : public ::testing::TestWithParam<const char *> {};

TEST_P(FieldCountsOnASet, EachListCountsTheNamesTheServerListed)
{
    OnSet on(GetParam());
    std::vector<std::string> all = on.listed();
    ASSERT_EQ(fontButtonNames(on.app.toplevel), all);
    for (int b = 0; b < 8; b++) {
        std::map<std::string, int> expected;
        std::string value;
        for (const std::string &name : all)
            if (fieldOf(name, b, &value))
                expected[labelOf(b, value)]++;
        Widget box = on.box(b);
        ASSERT_NE(box, nullptr) << boxNames[b];
        std::vector<Item> items = itemsOf(box);
        ASSERT_FALSE(items.empty());
        EXPECT_EQ(items[0].label, "any");
        std::map<std::string, int> shown;
        for (size_t i = 1; i < items.size(); i++) {
            EXPECT_TRUE(shown.emplace(items[i].label, items[i].count).second)
                << boxNames[b] << " lists " << items[i].label << " twice";
            EXPECT_FALSE(items[i].greyed) << boxNames[b] << ": " << items[i].label;
        }
        EXPECT_EQ(shown, expected) << boxNames[b];
        RecordProperty(boxNames[b], static_cast<int>(expected.size()));
    }
}

INSTANTIATE_TEST_SUITE_P(Sets, FieldCountsOnASet, ::testing::Values("standard", "large"),
                         [](const auto &info) { return std::string(info.param); });

// ---------------------------------------------------------------------------
// Choices: the list keeps exactly the names listed that have the values
// chosen (and pass the filter's text), the count says how many, and each
// box's counts are what another choice in it would leave.  (The server's
// own matching of a pattern is no measure here: for a pattern that names
// fields it lists scalable fonts at sizes that "*" does not list.)

struct ChoiceCase {
    const char *label;
    std::map<int, std::string> chosen;  // box -> value as listed, in lower case
    std::string filter;
};
void PrintTo(const ChoiceCase &c, std::ostream *os) { *os << c.label; }
class FieldChoice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(FieldChoice, LeavesExactlyTheNamesWithTheValuesChosen)
{
    const ChoiceCase &c = GetParam();
    OnSet on("standard");
    std::vector<std::string> all = on.listed();
    Widget filter = XtNameToWidget(on.app.toplevel, "*filter");
    Widget count = XtNameToWidget(on.app.toplevel, "*filter_count");
    ASSERT_TRUE(filter && count);
    if (!c.filter.empty()) {
        XmTextFieldSetString(filter, const_cast<char *>(c.filter.c_str()));
        processEvents(on.app);
    }
    for (const auto &choice : c.chosen) {
        ASSERT_NO_FATAL_FAILURE(choose(on.box(choice.first), labelOf(choice.first, choice.second)));
        processEvents(on.app);
    }

    std::vector<std::string> expected;
    std::string value;
    for (const std::string &name : all) {
        bool chosen = c.filter.empty() || lower(name).find(c.filter) != std::string::npos ||
                      (c.filter.find('*') != std::string::npos && matchesPattern(c.filter, lower(name)));
        for (const auto &choice : c.chosen)
            chosen = chosen && fieldOf(name, choice.first, &value) && value == choice.second;
        if (chosen)
            expected.push_back(name);
    }
    ASSERT_FALSE(expected.empty());
    ASSERT_LT(expected.size(), all.size());
    EXPECT_EQ(shownNames(on.app.toplevel), expected);
    std::string total = std::to_string(all.size());
    total.insert(total.size() - 3, ",");
    EXPECT_EQ(stringResource(count, XmNlabelString), std::to_string(expected.size()) + " of " + total);

    // Each value's count: what the list would hold were it chosen instead.
    std::vector<std::string> passing;
    for (const std::string &name : all)
        if (c.filter.empty() || lower(name).find(c.filter) != std::string::npos ||
            (c.filter.find('*') != std::string::npos && matchesPattern(c.filter, lower(name))))
            passing.push_back(name);
    std::sort(passing.begin(), passing.end());
    for (int b = 0; b < 8; b++) {
        std::map<std::string, int> expectedCounts;
        std::string other;
        for (const std::string &name : all) {
            if (!fieldOf(name, b, &value))
                continue;
            bool others = std::binary_search(passing.begin(), passing.end(), name);
            for (const auto &choice : c.chosen)
                if (choice.first != b && (!fieldOf(name, choice.first, &other) || other != choice.second))
                    others = false;
            expectedCounts[labelOf(b, value)] += others;
        }
        std::map<std::string, int> shown;
        for (const Item &item : itemsOf(on.box(b))) {
            if (item.count < 0)
                continue;
            shown[item.label] = item.count;
            EXPECT_EQ(item.greyed, item.count == 0) << boxNames[b] << ": " << item.label;
        }
        EXPECT_EQ(shown, expectedCounts) << boxNames[b];
    }
}

INSTANTIATE_TEST_SUITE_P(
    Values, FieldChoice,
    ::testing::Values(ChoiceCase{"Family", {{1, "helvetica"}}, ""},
                      ChoiceCase{"Charset", {{7, "iso10646-1"}}, ""},
                      ChoiceCase{"ScalableSize", {{5, "0"}}, ""},
                      ChoiceCase{"WeightAndSize", {{2, "bold"}, {5, "14"}}, ""},
                      ChoiceCase{"TwoListsAndAFilter", {{2, "bold"}, {3, "r"}}, "courier"},
                      ChoiceCase{"TwoListsAndAPattern", {{1, "times"}, {7, "iso8859-1"}}, "*-1?-*"}),
    [](const auto &info) { return std::string(info.param.label); });

// A value none is left for, chosen anyway: the empty list says so, as the
// filter's does; "any" again brings the names back and the line goes.
TEST(FieldChoiceWithNoneLeft, ShowsTheEmptyListWithTheMessage)
{
    OnSet on("standard");
    std::vector<std::string> all = on.listed();
    ASSERT_NO_FATAL_FAILURE(choose(on.box(1), "courier"));
    processEvents(on.app);
    std::vector<Item> sizes = itemsOf(on.box(5));
    auto greyed = std::find_if(sizes.begin(), sizes.end(), [](const Item &i) { return i.count == 0; });
    ASSERT_NE(greyed, sizes.end()) << "every size has a courier";
    EXPECT_TRUE(greyed->greyed);
    ASSERT_NO_FATAL_FAILURE(choose(on.box(5), greyed->label));
    processEvents(on.app);
    EXPECT_TRUE(shownNames(on.app.toplevel).empty());
    EXPECT_EQ(stringResource(XtNameToWidget(on.app.toplevel, "*filter_count"), XmNlabelString),
              "0 of " + std::to_string(all.size()).insert(1, ","));
    Widget message = messageWindowOf(on.app.toplevel);
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(isViewable(message));
    EXPECT_EQ(stringResource(message, XmNlabelString), "No font name matches");

    ASSERT_NO_FATAL_FAILURE(choose(on.box(5), "any"));
    ASSERT_NO_FATAL_FAILURE(choose(on.box(1), "any"));
    processEvents(on.app);
    EXPECT_EQ(shownNames(on.app.toplevel), all);
    message = messageWindowOf(on.app.toplevel);
    EXPECT_TRUE(!message || !XtIsManaged(message)) << "the message line stayed";
}

// A name that is not XLFD (fixed, 6x13) passes only while every box is at any.
TEST(FieldChoiceAndAliases, AnAliasPassesOnlyWhileEveryBoxIsAtAny)
{
    OnSet on("standard");
    std::vector<std::string> all = on.listed();
    ASSERT_TRUE(std::find(all.begin(), all.end(), "fixed") != all.end());
    ASSERT_NO_FATAL_FAILURE(choose(on.box(6), "c"));
    processEvents(on.app);
    std::vector<std::string> shown = shownNames(on.app.toplevel);
    EXPECT_TRUE(std::find(shown.begin(), shown.end(), "fixed") == shown.end());
    std::string value;
    for (const std::string &name : shown)
        EXPECT_TRUE(fieldOf(name, 6, &value) && value == "c") << name;
}

// While the list fills: a choice made over the first names narrows every
// name made after it, and the list ends as a list of those names alone.
TEST(FieldsWhileTheListFills, NarrowWhatIsMadeAndCountEveryNameAtTheEnd)
{
    OnSet on("large", {"-xrm", "*useGadget: False"}, false);
    Widget rowColumn = rowColumnOf(on.app.toplevel);
    // The lists are counted a while into the fill, well past the first screen.
    auto counted = [&] {
        if (!on.box(7))
            return false;  // the boxes are made once the window is mapped
        std::vector<Item> items = itemsOf(on.box(7));
        return std::any_of(items.begin(), items.end(), [](const Item &i) { return i.label == "iso8859-1"; });
    };
    growFontList(on.app);
    // The boxes come once the window is mapped and the program is idle: the
    // fill makes nothing meanwhile (it runs in steps here).
    ASSERT_NO_FATAL_FAILURE(waitForBoxes(on.app));
    ASSERT_TRUE(fontListFilling(rowColumn));
    EXPECT_FALSE(counted()) << "counted with the first screen";
    while (fontListFilling(rowColumn) && !counted())
        growFontList(on.app);
    ASSERT_TRUE(fontListFilling(rowColumn)) << "the list was complete before the lists were counted";
    ASSERT_NO_FATAL_FAILURE(choose(on.box(7), "iso8859-1"));
    processEvents(on.app);
    growFontList(on.app);
    std::string value;
    for (Widget b : fontButtons(on.app.toplevel)) {
        if (XtIsManaged(b)) {
            EXPECT_TRUE(fieldOf(XtName(b), 7, &value) && value == "iso8859-1") << XtName(b);
        }
    }
    completeFontList(on.app);
    std::vector<std::string> all = on.listed(), expected;
    for (const std::string &name : all)
        if (fieldOf(name, 7, &value) && value == "iso8859-1")
            expected.push_back(name);
    EXPECT_EQ(shownNames(on.app.toplevel), expected);
    int iso8859 = static_cast<int>(expected.size());
    std::vector<Item> charsets = itemsOf(on.box(7));
    auto it = std::find_if(charsets.begin(), charsets.end(), [](const Item &i) { return i.label == "iso8859-1"; });
    ASSERT_NE(it, charsets.end());
    EXPECT_EQ(it->count, iso8859);
}
