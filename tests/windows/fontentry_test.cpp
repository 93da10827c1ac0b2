// A kind of font of the test's own, listed in place of the server's names:
// the font list, the filter, the field lists and the sample dialog take its
// labels, its fields and its opening through the font entry alone, with no
// change of their own for it.
#include <gtest/gtest.h>

#include "fonts/fontentry.h"
#include "inprocess.h"
#include "windows/sample/dialog.h"

#include <Xm/ComboBox.h>
#include <Xm/MessageB.h>
#include <Xm/TextF.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace harness;

namespace {

// Fonts of the test's kind: a label that no server would list, and fields
// that the label does not spell.  The last has no fields, as an alias.
struct TestFace {
    const char *label;
    FontFieldValues fields;
};

const TestFace faces[] = {
    {"Kestrel Serif:style=Book",
     {"Kestrel Foundry", "Kestrel Serif", "book", "r", "normal", "0", "p", "iso10646-1"}},
    {"Kestrel Serif:style=Italic",
     {"Kestrel Foundry", "Kestrel Serif", "book", "i", "normal", "0", "p", "iso10646-1"}},
    {"Kestrel Mono:style=Bold",
     {"Kestrel Foundry", "Kestrel Mono", "bold", "r", "normal", "0", "m", "iso10646-1"}},
    {"Heron Sans:style=Regular",
     {"Heron Works", "Heron Sans", "book", "r", "condensed", "14", "p", "iso10646-1"}},
    {"kestrel-default", {}},
};
const size_t faceCount = sizeof faces / sizeof faces[0];

// What the kind's opening saw: the entry and the name asked for.
std::vector<std::pair<size_t, std::string>> opened;

// A font of the kind, drawn with the server's "fixed" (its core font).
class TestFont : public OpenFont {
public:
    TestFont(Display *display, XFontStruct *font, std::string name)
        : display(display), font(font), name(std::move(name))
    {
    }
    ~TestFont() override { XFreeFont(display, font); }
    const std::string &fullName() const override { return name; }
    int pixelSize() const override { return font->ascent + font->descent; }
    bool scalable() const override { return false; }
    std::unique_ptr<OpenFont> atPixelSize(int) const override { return nullptr; }
    XFontStruct *coreFont() const override { return font; }
    const FontAtomNames *coreProperties() const override { return &atoms; }

private:
    Display *display;
    XFontStruct *font;
    std::string name;
    FontAtomNames atoms;
};

class TestListing : public FontListing {
public:
    size_t size() const override { return faceCount; }
    const char *label(size_t index) const override { return faces[index].label; }
    bool fields(size_t index, FontFieldValues *values) const override
    {
        if (faces[index].fields[0].empty())
            return false;
        *values = faces[index].fields;
        return true;
    }
    const char *kind(size_t) const override { return "test"; }
    std::unique_ptr<OpenFont> open(Display *display, size_t index,
                                   const char *name) const override
    {
        opened.emplace_back(index, name);
        XFontStruct *font = XLoadQueryFont(display, "fixed");
        if (!font)
            return nullptr;
        return std::make_unique<TestFont>(display, font, std::string(name) + " (test kind)");
    }
};

std::unique_ptr<FontListing> listTestFaces(Display *, int)
{
    return std::make_unique<TestListing>();
}

App startOnTestFaces()
{
    setFontListingProc(listTestFaces);
    return startKestrin({"-xrm", "*showFilter: True", "-xrm", "*showFields: True", "-xrm",
                         "*showFontName: True", "-xrm", "*maxLen: -1"});
}

Widget boxOf(const App &app, const char *field)
{
    Widget box = XtNameToWidget(app.toplevel, (std::string("*fields.") + field).c_str());
    EXPECT_NE(box, nullptr) << field;
    return box;
}

void wake(XtPointer, XtIntervalId *) {}

// The boxes are made once the window is mapped, when the program is next idle.
void waitForBoxes(const App &app)
{
    for (int i = 0; i < 6000 && !XtNameToWidget(app.toplevel, "*fields.charset"); i++) {
        XtAppAddTimeOut(app.context, 10, wake, nullptr);
        XtAppProcessEvent(app.context, XtIMAll);
    }
    processEvents(app);
}

}  // namespace

TEST(AKindOfItsOwn, GetsAButtonPerEntryLabelledAndNamedWithItsLabel)
{
    App app = startOnTestFaces();
    std::vector<std::string> labels;
    for (const TestFace &face : faces)
        labels.push_back(face.label);
    EXPECT_EQ(fontButtonNames(app.toplevel), labels);
    std::vector<std::string> labelTexts;
    for (Widget button : fontButtons(app.toplevel))
        labelTexts.push_back(stringResource(button, XmNlabelString));
    EXPECT_EQ(labelTexts, labels);
}

TEST(AKindOfItsOwn, FillsAndCountsTheFieldListsWithTheEntriesFields)
{
    App app = startOnTestFaces();
    waitForBoxes(app);
    EXPECT_EQ(drawnItems(boxOf(app, "family")),
              (std::vector<std::string>{"any", "Heron Sans (1)", "Kestrel Mono (1)",
                                        "Kestrel Serif (2)"}));
    EXPECT_EQ(drawnItems(boxOf(app, "weight")),
              (std::vector<std::string>{"any", "bold (1)", "book (3)"}));
    EXPECT_EQ(drawnItems(boxOf(app, "pixels")),
              (std::vector<std::string>{"any", "scalable (3)", "14 (1)"}));

    // Choosing a value, as the combo box does, leaves the entries that have it.
    Widget weight = boxOf(app, "weight");
    XtVaSetValues(weight, XmNselectedPosition, 2, nullptr);
    XmComboBoxCallbackStruct cb{};
    cb.reason = XmCR_SELECT;
    cb.item_position = 3;
    XtCallCallbacks(weight, XmNselectionCallback, &cb);
    processEvents(app);
    EXPECT_EQ(shownNames(app.toplevel),
              (std::vector<std::string>{"Kestrel Serif:style=Book", "Kestrel Serif:style=Italic",
                                        "Heron Sans:style=Regular"}));
    EXPECT_EQ(drawnItems(boxOf(app, "family")),
              (std::vector<std::string>{"any", "Heron Sans (1)", "Kestrel Mono (0)",
                                        "Kestrel Serif (2)"}));
}

TEST(AKindOfItsOwn, IsFilteredByItsLabels)
{
    App app = startOnTestFaces();
    Widget filter = XtNameToWidget(app.toplevel, "*filter");
    ASSERT_NE(filter, nullptr);
    XmTextFieldSetString(filter, const_cast<char *>("serif:"));
    processEvents(app);
    EXPECT_EQ(shownNames(app.toplevel),
              (std::vector<std::string>{"Kestrel Serif:style=Book", "Kestrel Serif:style=Italic"}));
}

TEST(AKindOfItsOwn, OpensItsSampleThroughTheEntryOfTheButton)
{
    App app = startOnTestFaces();
    std::vector<Widget> buttons = fontButtons(app.toplevel);
    ASSERT_EQ(buttons.size(), faceCount);
    opened.clear();
    Widget box = createFontDialog(buttons[2]);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].first, 2u);
    EXPECT_EQ(opened[0].second, "Kestrel Mono:style=Bold");
    EXPECT_EQ(stringResource(box, XmNdialogTitle), "Kestrel Mono:style=Bold");
    EXPECT_EQ(stringResource(box, XmNmessageString),
              "This is font Kestrel Mono:style=Bold.\nThe quick brown fox jumps over the lazy dog.");
    Widget field = XtNameToWidget(box, "fontname");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(textFieldValue(field), "Kestrel Mono:style=Bold (test kind)");
    XtDestroyWidget(XtParent(box));
}
