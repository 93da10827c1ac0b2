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
#include <X11/keysym.h>
#include <Xm/ComboBox.h>
#include <Xm/Form.h>
#include <Xm/Label.h>
#include <Xm/LabelG.h>
#include <Xm/List.h>
#include <Xm/RowColumn.h>
#include <Xm/TextF.h>
#include <Xm/XmP.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <set>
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

// What a box shows for a value in lower case, and back: slants read as
// words after their letter.
std::string labelOf(int box, const std::string &value)
{
    if (value.empty())
        return "(none)";
    if (box == 5 && value == "0")
        return "scalable";
    static const std::map<std::string, std::string> slants = {
        {"r", "r roman"}, {"i", "i italic"}, {"o", "o oblique"},
        {"ri", "ri reverse italic"}, {"ro", "ro reverse oblique"}, {"ot", "ot other"}};
    if (box == 3 && slants.count(value))
        return slants.at(value);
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
    std::vector<Item> result;
    for (const BoxItem &boxItem : boxItems(box)) {
        const std::string &text = boxItem.text;
        Item item;
        item.greyed = boxItem.greyed;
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
    OnSet(const std::string &set, std::vector<std::string> args = {}, bool complete = true,
          const std::string &screen = "1280x1024x24")
        : server(debianFontPath(set), screen)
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
        expected = {"filter", "filter_count", "has_label", "has", "has_note", "fields"};
    EXPECT_EQ(names, expected);
    Widget row = XtNameToWidget(bar, "fields");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(XtClass(row), xmRowColumnWidgetClass);
    // Each box has its label before it (FieldLabels checks them).
    std::vector<Widget> boxes;
    for (Widget w : childrenOf(row))
        if (XtClass(w) == xmComboBoxWidgetClass)
            boxes.push_back(w);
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

// ---------------------------------------------------------------------------
// The boxes' labels, their lists' widths, the value a box shows, and the
// keys of a closed box.

namespace {

const char *const labelTexts[] = {"Foundry", "Family", "Weight", "Slant",
                                  "Width", "Pixels", "Spacing", "Charset"};

// A widget's place on the screen, as the server has it (a gadget's is its parent's window's plus its own).
struct Place {
    int x = 0, y = 0, width = 0, height = 0;
};
Place placeOf(Widget w)
{
    Display *dpy = XtDisplayOfObject(w);
    Window child = 0;
    int x = 0, y = 0;
    XTranslateCoordinates(dpy, XtWindowOfObject(w), DefaultRootWindow(dpy), 0, 0, &x, &y, &child);
    if (!XtIsWidget(w)) {
        x += XtX(w);
        y += XtY(w);
    }
    return {x, y, XtWidth(w), XtHeight(w)};
}

// A key pressed and released where the keyboard focus of `w`'s shell is,
// dispatched as the toolkit dispatches the server's.
void pressKey(Widget w, KeySym keysym, unsigned int state = 0)
{
    Display *dpy = XtDisplay(w);
    XEvent event{};
    event.xkey.type = KeyPress;
    event.xkey.display = dpy;
    event.xkey.window = XtWindow(w);
    event.xkey.root = DefaultRootWindow(dpy);
    event.xkey.same_screen = True;
    event.xkey.keycode = XKeysymToKeycode(dpy, keysym);
    event.xkey.state = state;
    event.xkey.time = CurrentTime;
    ASSERT_NE(event.xkey.keycode, 0) << "no key for " << XKeysymToString(keysym);
    XtDispatchEvent(&event);
    event.xkey.type = KeyRelease;
    XtDispatchEvent(&event);
}

Widget textFieldOf(Widget box)
{
    Widget field = nullptr;
    XtVaGetValues(box, XmNtextField, &field, nullptr);
    return field;
}

Widget listOf(Widget box)
{
    Widget list = nullptr;
    XtVaGetValues(box, XmNlist, &list, nullptr);
    return list;
}

Widget shellOf(Widget w)
{
    while (w && !XtIsShell(w))
        w = XtParent(w);
    return w;
}

// Runs the main loop until `done` holds (bounded: 60 s).
bool loopUntil(const App &app, const std::function<bool()> &done)
{
    return waitUntil([&] {
        settle(app);
        return done();
    });
}

// The position chosen in a box (0: any).
int chosenPosition(Widget box)
{
    int position = -1;
    XtVaGetValues(box, XmNselectedPosition, &position, nullptr);
    return position;
}

// The text of a box's item at `position`, as the list draws it.
std::string itemText(Widget box, int position)
{
    XmStringTable items = nullptr;
    XtVaGetValues(box, XmNitems, &items, nullptr);
    char *text = static_cast<char *>(XmStringUnparse(items[position], nullptr, XmCHARSET_TEXT,
                                                     XmCHARSET_TEXT, nullptr, 0, XmOUTPUT_ALL));
    std::string result = text;
    XtFree(text);
    return result;
}

}  // namespace

// Each box has a label at its left on the same row, "<box>_label", saying
// what the box chooses; four of them with their boxes fit in 640 pixels.
// The file lists client faces too: the kind box comes first and the
// language box last, the ten in rows of four.
TEST(FieldLabels, EachBoxHasItsLabelAtItsLeft)
{
    OnSet on("large");
    Widget row = XtNameToWidget(on.app.toplevel, "*filter_bar.fields");
    ASSERT_NE(row, nullptr);
    std::vector<std::string> boxes = {"kind"}, texts = {"Kind"};
    boxes.insert(boxes.end(), std::begin(boxNames), std::end(boxNames));
    texts.insert(texts.end(), std::begin(labelTexts), std::end(labelTexts));
    boxes.push_back("language");
    texts.push_back("Language");
    std::vector<std::string> names, expected;
    for (Widget w : childrenOf(row))
        names.push_back(XtName(w));
    for (const std::string &box : boxes) {
        expected.push_back(box + "_label");
        expected.push_back(box);
    }
    EXPECT_EQ(names, expected);
    auto boxOf = [&](size_t b) { return XtNameToWidget(row, boxes[b].c_str()); };
    auto labelOf = [&](size_t b) { return XtNameToWidget(row, (boxes[b] + "_label").c_str()); };
    for (size_t b = 0; b < boxes.size(); b++) {
        Widget label = labelOf(b);
        ASSERT_TRUE(label && boxOf(b)) << boxes[b];
        EXPECT_TRUE(XmIsLabel(label) || XmIsLabelGadget(label)) << XtName(label);
        EXPECT_EQ(stringResource(label, XmNlabelString), texts[b]);
        EXPECT_TRUE(XtIsManaged(label) && isViewable(label)) << XtName(label);
        Place l = placeOf(label), box = placeOf(boxOf(b));
        EXPECT_LE(l.x + l.width, box.x) << XtName(label) << " is not at the left of its box";
        EXPECT_GE(l.y + l.height / 2, box.y) << XtName(label);
        EXPECT_LE(l.y + l.height / 2, box.y + box.height) << XtName(label) << " is not beside its box";
        XFontStruct *font = firstFont(label);
        ASSERT_NE(font, nullptr);
        EXPECT_GE(l.width, XTextWidth(font, texts[b].c_str(), static_cast<int>(texts[b].size())))
            << XtName(label) << " cuts its text";
    }
    // Rows of four pairs (the last of two), each from its first label to its
    // last box within 640 pixels, each under the one before.
    for (size_t first = 0; first < boxes.size(); first += 4) {
        size_t last = std::min(first + 3, boxes.size() - 1);
        Place start = placeOf(labelOf(first));
        Place end = placeOf(boxOf(last));
        EXPECT_LE(end.x + end.width - start.x, 640) << "the row of " << boxes[first];
        for (size_t b = first; b <= last; b++)
            EXPECT_EQ(placeOf(boxOf(b)).y, end.y) << boxes[b] << " is not in its row";
        if (first > 0) {
            EXPECT_GT(end.y, placeOf(boxOf(first - 1)).y) << boxes[first] << " is not under the row before";
        }
    }
}

// A box's list drops as wide as its widest item, within the screen: on a small screen the boxes at the right drop
// their lists to the left of where they would start.
struct WidthCase {
    const char *label;
    const char *screen;
};
void PrintTo(const WidthCase &c, std::ostream *os) { *os << c.label; }
class FieldListWidth : public ::testing::TestWithParam<WidthCase> {};

TEST_P(FieldListWidth, ADroppedListHoldsItsWidestItemWithinTheScreen)
{
    const WidthCase &c = GetParam();
    OnSet on("large", {"-geometry", "640x480+0+0"}, true, c.screen);
    Display *dpy = XtDisplay(on.app.toplevel);
    int screenWidth = DisplayWidth(dpy, DefaultScreen(dpy));
    for (int b = 0; b < 8; b++) {
        Widget box = on.box(b), list = listOf(box), shell = shellOf(list);
        ASSERT_TRUE(list && shell) << boxNames[b];
        XmStringTable items = nullptr;
        int count = 0;
        XmRenderTable table = nullptr;
        Dimension margin = 0, highlight = 0, shadow = 0;
        XtVaGetValues(list, XmNitems, &items, XmNitemCount, &count, XmNrenderTable, &table,
                      XmNlistMarginWidth, &margin, XmNhighlightThickness, &highlight,
                      XmNshadowThickness, &shadow, nullptr);
        ASSERT_GT(count, 1) << boxNames[b];
        int widest = 0;
        for (int i = 0; i < count; i++)
            widest = std::max(widest, static_cast<int>(XmStringWidth(table, items[i])));

        XmProcessTraversal(textFieldOf(box), XmTRAVERSE_CURRENT);
        ASSERT_NO_FATAL_FAILURE(pressKey(textFieldOf(box), XK_Down, ControlMask));
        ASSERT_TRUE(loopUntil(on.app, [&] { return isViewable(shell); })) << boxNames[b] << " did not drop";
        Place dropped = placeOf(shell), inList = placeOf(list);
        int items_ = inList.width - 2 * (margin + highlight + shadow);
        EXPECT_GE(items_, widest) << boxNames[b] << ": the list is " << dropped.width
                                  << " wide, its widest item " << widest;
        EXPECT_GE(dropped.x, 0) << boxNames[b];
        EXPECT_LE(dropped.x + dropped.width, screenWidth) << boxNames[b];
        RecordProperty(std::string(boxNames[b]) + "_list", dropped.width);
        RecordProperty(std::string(boxNames[b]) + "_x", dropped.x);
        ASSERT_NO_FATAL_FAILURE(pressKey(shell, XK_Escape));
        ASSERT_TRUE(loopUntil(on.app, [&] { return !isViewable(shell); })) << boxNames[b] << " stayed down";
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, FieldListWidth,
                         ::testing::Values(WidthCase{"Wide", "1280x1024x24"},
                                           WidthCase{"AsWideAsTheWindow", "640x480x24"}),
                         [](const auto &info) { return std::string(info.param.label); });

// Slants read as words after their letter; a letter without a word stays
// as it is.  (The server lists names in lower case.)
TEST(FieldSlants, ReadAsWordsAfterTheirLetter)
{
    const std::vector<std::pair<std::string, std::string>> slants = {
        {"r", "r roman"},  {"i", "i italic"},           {"o", "o oblique"},
        {"ri", "ri reverse italic"}, {"ro", "ro reverse oblique"}, {"ot", "ot other"},
        {"x", "x"},        {"", "(none)"},
    };
    const std::string fixtureSmall = "-kestrin-fixture-medium-r-normal--13-120-75-75-c-80-iso8859-1";
    std::string dir = makeTempDir("slant-fonts");
    std::ofstream(dir + "/fonts.dir") << "0\n";
    {
        std::ofstream alias(dir + "/fonts.alias");
        int n = 0;
        for (const auto &slant : slants)
            alias << "-kslant-face" << n++ << "-medium-" << slant.first
                  << "-normal--13-120-75-75-c-60-iso8859-1 " << fixtureSmall << "\n";
        // A second name of roman, so that its count is not one.
        alias << "-kslant-other-medium-r-normal--13-120-75-75-c-60-iso8859-1 " << fixtureSmall << "\n";
    }
    XServer server(fixtureFontPath() + "," + dir);
    installClassDefaults(KESTRIN_APPDEFAULTS_FILE);
    App app = startKestrin({"-display", server.display(), "-geometry", "800x600+0+0", "-xrm",
                            "*fontPattern: -kslant-*"});
    ASSERT_NO_FATAL_FAILURE(waitForBoxes(app));
    Widget box = XtNameToWidget(app.toplevel, "*fields.slant");
    ASSERT_NE(box, nullptr);
    XmStringTable items = nullptr;
    int count = 0;
    XtVaGetValues(box, XmNitems, &items, XmNitemCount, &count, nullptr);
    std::set<std::string> shown, expected = {"any"};
    for (int i = 0; i < count; i++)
        shown.insert(itemText(box, i));
    for (const auto &slant : slants)
        expected.insert(slant.second + (slant.first == "r" ? " (2)" : " (1)"));
    EXPECT_EQ(shown, expected);

    // Chosen, a word's slant narrows the list to its names.
    ASSERT_NO_FATAL_FAILURE(choose(box, "ri reverse italic"));
    processEvents(app);
    EXPECT_EQ(shownNames(app.toplevel),
              std::vector<std::string>{"-kslant-face3-medium-ri-normal--13-120-75-75-c-60-iso8859-1"});
}

// Up and Down in a closed box choose the next value up or down that names
// are left for, over the greyed ones between, and stop at the last: with
// the family fixed chosen, the pixel sizes it lacks are greyed (between its
// sizes and after the largest), and the list is never emptied.  Ctrl+Down still drops the list.
TEST(FieldKeys, UpAndDownPassOverGreyedValues)
{
    OnSet on("standard");
    ASSERT_NO_FATAL_FAILURE(choose(on.box(1), "fixed"));
    processEvents(on.app);
    Widget box = on.box(5), field = textFieldOf(box);
    std::vector<Item> items = itemsOf(box);
    std::vector<int> open;  // the positions of the values left, "any" first
    for (size_t i = 0; i < items.size(); i++)
        if (!items[i].greyed)
            open.push_back(static_cast<int>(i));
    ASSERT_GE(open.size(), 3u);
    ASSERT_LT(open.size(), items.size()) << "no size is greyed";
    int skipped = 0;
    for (size_t k = 1; k < open.size(); k++)
        skipped += open[k] - open[k - 1] - 1;
    ASSERT_GT(skipped, 0) << "no greyed size lies between two sizes of fixed";
    ASSERT_NE(open.back() + 1u, items.size()) << "the last size is not greyed";

    XmProcessTraversal(field, XmTRAVERSE_CURRENT);
    ASSERT_EQ(chosenPosition(box), 0);
    size_t fixed = shownNames(on.app.toplevel).size();
    std::vector<int> down, up;
    for (size_t k = 0; k < open.size(); k++) {  // one Down past the last
        ASSERT_NO_FATAL_FAILURE(pressKey(field, XK_Down));
        settle(on.app);
        down.push_back(chosenPosition(box));
        EXPECT_FALSE(shownNames(on.app.toplevel).empty()) << "Down emptied the list";
    }
    std::vector<int> expectedDown(open.begin() + 1, open.end());
    expectedDown.push_back(open.back());
    EXPECT_EQ(down, expectedDown);
    std::vector<Item> now = itemsOf(box);
    EXPECT_EQ(now[open.back()].label, items[open.back()].label);
    for (size_t k = 0; k < open.size(); k++) {  // one Up past "any"
        ASSERT_NO_FATAL_FAILURE(pressKey(field, XK_Up));
        settle(on.app);
        up.push_back(chosenPosition(box));
    }
    std::vector<int> expectedUp(open.rbegin() + 1, open.rend());
    expectedUp.push_back(0);
    EXPECT_EQ(up, expectedUp);
    EXPECT_EQ(shownNames(on.app.toplevel).size(), fixed) << "back at any";

    Widget shell = shellOf(listOf(box));
    ASSERT_NO_FATAL_FAILURE(pressKey(field, XK_Down, ControlMask));
    EXPECT_TRUE(loopUntil(on.app, [&] { return isViewable(shell); })) << "Ctrl+Down dropped no list";
    ASSERT_NO_FATAL_FAILURE(pressKey(shell, XK_Escape));
    EXPECT_TRUE(loopUntil(on.app, [&] { return !isViewable(shell); }));
}

// The box shows the value chosen whole, without its count when that does
// not fit, or its start with "..." (the program's C locale draws Latin-1
// only, which has no ellipsis character); Return, with the list up or down,
// keeps the choice.
struct ShownCase {
    const char *label;
    int box;
    const char *value;  // as the box's items spell it, in lower case
};
void PrintTo(const ShownCase &c, std::ostream *os) { *os << c.label; }
class FieldShown : public ::testing::TestWithParam<ShownCase> {};

TEST_P(FieldShown, TheBoxShowsWhatFitsOfTheValueChosen)
{
    const ShownCase &c = GetParam();
    OnSet on("standard");
    Widget box = on.box(c.box), field = textFieldOf(box);
    ASSERT_NO_FATAL_FAILURE(choose(box, c.value));
    processEvents(on.app);
    int position = chosenPosition(box);
    std::string whole = itemText(box, position);
    std::string value = whole.substr(0, whole.rfind(" ("));
    ASSERT_EQ(lower(value), c.value);
    size_t shownCount = shownNames(on.app.toplevel).size();

    XFontStruct *font = firstFont(field);
    ASSERT_NE(font, nullptr);
    auto width = [&](const std::string &t) { return XTextWidth(font, t.c_str(), static_cast<int>(t.size())); };
    Dimension margin = 0, shadow = 0, highlight = 0;
    XtVaGetValues(field, XmNmarginWidth, &margin, XmNshadowThickness, &shadow,
                  XmNhighlightThickness, &highlight, nullptr);
    int room = XtWidth(field) - 2 * (margin + shadow + highlight);
    auto expectFits = [&](const char *when) {
        std::string shown = textFieldValue(field);
        EXPECT_LE(width(shown), room) << when << ": " << shown;
        if (width(whole) <= room) {
            EXPECT_EQ(shown, whole) << when;
        } else if (width(value) <= room) {
            EXPECT_EQ(shown, value) << when;
        } else {
            ASSERT_GE(shown.size(), 3u) << when;
            EXPECT_EQ(shown.substr(shown.size() - 3), "...") << when << ": " << shown;
            std::string start = shown.substr(0, shown.size() - 3);
            EXPECT_EQ(value.compare(0, start.size(), start), 0) << when << ": " << shown;
            EXPECT_GT(width(value.substr(0, start.size() + 1) + "..."), room)
                << when << ": " << shown << " could show more";
        }
    };
    expectFits("chosen");
    RecordProperty("shown", textFieldValue(field));

    XmProcessTraversal(field, XmTRAVERSE_CURRENT);
    ASSERT_NO_FATAL_FAILURE(pressKey(field, XK_Return));
    settle(on.app);
    EXPECT_EQ(chosenPosition(box), position) << "Return in the closed box";
    EXPECT_EQ(shownNames(on.app.toplevel).size(), shownCount);
    expectFits("after Return");

    Widget shell = shellOf(listOf(box));
    ASSERT_NO_FATAL_FAILURE(pressKey(field, XK_Down, ControlMask));
    ASSERT_TRUE(loopUntil(on.app, [&] { return isViewable(shell); }));
    ASSERT_NO_FATAL_FAILURE(pressKey(shell, XK_Return));
    ASSERT_TRUE(loopUntil(on.app, [&] { return !isViewable(shell); }));
    EXPECT_EQ(chosenPosition(box), position) << "Return in the list";
    EXPECT_EQ(shownNames(on.app.toplevel).size(), shownCount);
    expectFits("after the list");
}

INSTANTIATE_TEST_SUITE_P(
    Values, FieldShown,
    ::testing::Values(ShownCase{"Whole", 6, "m"}, ShownCase{"WithoutItsCount", 3, "r roman"},
                      ShownCase{"Cut", 1, "new century schoolbook"},
                      ShownCase{"CutCharset", 7, "iso10646-1"}),
    [](const auto &info) { return std::string(info.param.label); });

// With the application-defaults file and the server's fonts alone, the
// first window on the large set is about 640x480 once the boxes are made,
// and holds them and their labels.  (With the file's client faces, their
// two boxes add a row: kindfields_test's KindRowWindow.)
TEST(FieldsWindow, TheFirstWindowHoldsTheBoxesAndTheirLabels)
{
    XServer server(debianFontPath("large"));
    installClassDefaults(KESTRIN_APPDEFAULTS_FILE);
    App app = startKestrin({"-display", server.display(), "-xrm", "*clientFonts: False"});
    ASSERT_NO_FATAL_FAILURE(waitForBoxes(app));
    completeFontList(app);
    Dimension width = 0, height = 0;
    XtVaGetValues(app.toplevel, XtNwidth, &width, XtNheight, &height, nullptr);
    RecordProperty("width", width);
    RecordProperty("height", height);
    // 640x483 with the boxes in two rows and no labels; a row of text more at most.
    Widget label = XtNameToWidget(app.toplevel, "*fields.foundry_label");
    ASSERT_NE(label, nullptr);
    XFontStruct *font = firstFont(label);
    ASSERT_NE(font, nullptr);
    EXPECT_NEAR(width, 640, 20);
    EXPECT_GE(height, 460);
    EXPECT_LE(height, 483 + font->ascent + font->descent);
    Place shell = placeOf(app.toplevel);
    Widget row = XtNameToWidget(app.toplevel, "*filter_bar.fields");
    for (Widget w : childrenOf(row)) {
        Place p = placeOf(w);
        EXPECT_LE(p.x + p.width, shell.x + width) << XtName(w) << " is cut at the window's right";
    }
}
