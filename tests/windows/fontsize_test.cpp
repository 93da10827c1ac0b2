// The size row of a scalable font's sample dialog in the test's own
// process, on Debian's standard font set: which dialogs get it and what it
// holds, sizes typed with real keys (xdotool) and Return, a size the server
// cannot make; and the command line that Xt parses with the program's
// option table.
#include <gtest/gtest.h>

#include "drive.h"
#include "windows/sample/size.h"
#include "inprocess.h"
#include "windows/appdata.h"
#include "windows/sample/dialog.h"

#include <X11/Xatom.h>
#include <Xm/ArrowB.h>
#include <Xm/MessageB.h>
#include <Xm/RowColumn.h>
#include <Xm/TextF.h>
#include <Xm/XmP.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

using namespace harness;

namespace {

// A Type1 font of xfonts-scalable; the server opens it at 17 pixels.
const std::string charter = "-bitstream-bitstream charter-medium-r-normal--0-0-0-0-p-0-iso8859-1";
const std::string charter17 = "-bitstream-bitstream charter-medium-r-normal--17-120-100-100-p-92-iso8859-1";
// A name that reads as scalable but is an alias of "fixed" (the server's
// built-in 13-pixel font), which the server opens for that name at any
// size; and an XLFD name of one size, an alias of the 17-pixel charter.
const std::string unscaled = "-kestrin-unscaled-medium-r-normal--0-0-0-0-c-0-iso8859-1";
const std::string fixedName = "-Misc-Fixed-Medium-R-SemiCondensed--13-120-75-75-C-60-ISO8859-1";
const std::string sized = "-kestrin-sized-medium-r-normal--17-120-100-100-p-92-iso8859-1";

// A font directory of the aliases alone, made by the test.
std::string aliasDirectory()
{
    std::string dir = makeTempDir("size-fonts");
    std::ofstream(dir + "/fonts.dir") << "0\n";
    std::ofstream(dir + "/fonts.alias") << unscaled << " fixed\n"
                                        << sized << " \"" << charter17 << "\"\n";
    return dir;
}

// kestrin in this process on a server of its own with the standard set
// and the alias, showing the names of `pattern`.
struct OnScalableFonts {
    XServer server{debianFontPath("standard") + "," + aliasDirectory()};
    App app;
    explicit OnScalableFonts(const std::string &pattern, bool showFontName = true,
                             const std::vector<std::string> &more = {})
    {
        std::vector<std::string> args = {"-display", server.display(), "-geometry", "+0+0", "-xrm",
                                         "*fontPattern: " + pattern, "-xrm", "*maxLen: -1", "-xrm",
                                         std::string("*showFontName: ") +
                                             (showFontName ? "True" : "False")};
        args.insert(args.end(), more.begin(), more.end());
        app = startKestrin(args);
    }
    // The sample dialog of the one button, armed and mapped.
    Widget open()
    {
        auto buttons = fontButtons(app.toplevel);
        EXPECT_EQ(buttons.size(), 1u);
        if (buttons.size() != 1)
            return nullptr;
        Widget box = createFontDialog(buttons.front());
        XtManageChild(box);
        processEvents(app);
        return box;
    }
    void xdo(const std::vector<std::string> &args)
    {
        auto r = xdotool(server.display(), args);
        ASSERT_EQ(r.status, 0) << r.err;
        processEvents(app);
    }
    // A click in `w`, which gives a text field the focus.
    void clickIn(Widget w)
    {
        Position x = 0, y = 0;
        XtTranslateCoords(w, 4, static_cast<Position>(XtHeight(w) / 2), &x, &y);
        xdo({"mousemove", "--sync", std::to_string(x), std::to_string(y), "click", "1"});
    }
};

std::vector<std::string> names(const std::vector<Widget> &widgets)
{
    std::vector<std::string> result;
    for (Widget w : widgets)
        result.push_back(XtName(w));
    return result;
}

// The font the sample is drawn in: an 8-bit Latin sample's font list holds
// the loaded font alone.
XFontStruct *sampleFont(Widget box)
{
    return firstFont(XmMessageBoxGetChild(box, XmDIALOG_MESSAGE_LABEL));
}

long pixelSize(Widget w, XFontStruct *font)
{
    unsigned long value = 0;
    if (!font || !XGetFontProperty(font, XInternAtom(XtDisplay(w), "PIXEL_SIZE", False), &value))
        return 0;
    return static_cast<long>(value);
}

Widget named(Widget box, const char *path)
{
    Widget w = XtNameToWidget(box, path);
    EXPECT_NE(w, nullptr) << path;
    return w;
}

}  // namespace

// ---------------------------------------------------------------------------
// Which dialogs get the row, and what it holds.

struct RowCase {
    const char *label;
    std::string pattern;
    bool showFontName;
    std::vector<std::string> boxChildren;  // past the message box's own six
};
void PrintTo(const RowCase &c, std::ostream *os) { *os << c.label; }

class SizeRow : public ::testing::TestWithParam<RowCase> {};

TEST_P(SizeRow, OnlyAScalableNameWithTheFontNameGetsItUnderTheName)
{
    const RowCase &c = GetParam();
    OnScalableFonts on(c.pattern, c.showFontName);
    Widget box = on.open();
    ASSERT_NE(box, nullptr);
    std::vector<std::string> expected = {"Symbol", "Message", "Separator", "OK", "Cancel", "Help"};
    expected.insert(expected.end(), c.boxChildren.begin(), c.boxChildren.end());
    EXPECT_EQ(names(childrenOf(box)), expected);
    if (c.boxChildren.empty() || c.boxChildren.front() != "name_area")
        return;

    Widget area = named(box, "name_area");
    ASSERT_NE(area, nullptr);
    EXPECT_TRUE(XmIsRowColumn(area));
    EXPECT_EQ(names(childrenOf(area)), (std::vector<std::string>{"fontname", "size_bar"}));
    Widget bar = named(area, "size_bar");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(names(childrenOf(bar)), (std::vector<std::string>{"size_label", "size", "size_up",
                                                                "size_down", "size_note"}));
    Widget field = named(bar, "size"), up = named(bar, "size_up"), down = named(bar, "size_down");
    ASSERT_TRUE(field && up && down);
    EXPECT_EQ(XtClass(field), xmTextFieldWidgetClass);
    // The start value: the size the server chose for 0.
    EXPECT_EQ(textFieldValue(field), "17");
    EXPECT_EQ(textFieldValue(named(area, "fontname")), charter17);
    unsigned char upDirection = 0, downDirection = 0;
    EXPECT_EQ(XtClass(up), xmArrowButtonWidgetClass);
    EXPECT_EQ(XtClass(down), xmArrowButtonWidgetClass);
    XtVaGetValues(up, XmNarrowDirection, &upDirection, nullptr);
    XtVaGetValues(down, XmNarrowDirection, &downDirection, nullptr);
    EXPECT_EQ(upDirection, XmARROW_UP);
    EXPECT_EQ(downDirection, XmARROW_DOWN);
    EXPECT_EQ(stringResource(named(bar, "size_note"), XmNlabelString), "");
    // Beside the field, under the name, above the buttons.
    EXPECT_GT(XtX(up), XtX(field) + XtWidth(field) - 1);
    EXPECT_GT(XtX(down), XtX(up));
    EXPECT_GE(XtY(bar), XtY(named(area, "fontname")) + XtHeight(named(area, "fontname")));
    Widget ok = XmMessageBoxGetChild(box, XmDIALOG_OK_BUTTON);
    EXPECT_GT(XtY(ok), XtY(area) + XtHeight(area));
    EXPECT_TRUE(isViewable(field));
    EXPECT_TRUE(isViewable(up));
}

INSTANTIATE_TEST_SUITE_P(
    Names, SizeRow,
    ::testing::Values(RowCase{"ScalableWithTheName", charter, true, {"name_area", "Copy"}},
                      RowCase{"OfOneSize", sized, true, {"fontname", "Copy"}},
                      RowCase{"ScalableWithoutTheName", charter, false, {}}),
    [](const auto &info) { return std::string(info.param.label); });

// ---------------------------------------------------------------------------
// A size typed or pasted into the emptied field, then Return (real key
// presses and clicks).  The field takes digits alone: another character
// typed is refused, a paste keeps its digits.

struct TypedCase {
    const char *label;
    std::string typed;
    std::string field;  // what the field shows after Return
    long pixels;        // the sample's font then
    std::string note;
    std::string held = "\n";  // what the field holds before Return ("\n": `typed`)
    bool pasted = false;      // `typed` is pasted (PRIMARY, from the filter), not typed
};
void PrintTo(const TypedCase &c, std::ostream *os) { *os << c.label; }

class TypedSize : public ::testing::TestWithParam<TypedCase> {};

TEST_P(TypedSize, ReturnTakesItWithinSixTo256OrPutsTheSizeBack)
{
    const TypedCase &c = GetParam();
    OnScalableFonts on(charter, true, {"-xrm", "*showFilter: True"});
    if (c.pasted) {
        // The text typed into the main window's filter and selected there
        // with a triple click, before the dialog opens over it: the filter
        // owns PRIMARY.
        Widget filter = named(on.app.toplevel, "*filter");
        ASSERT_NE(filter, nullptr);
        on.clickIn(filter);
        on.xdo({"type", "--delay", "20", "--", c.typed});
        Position x = 0, y = 0;
        XtTranslateCoords(filter, 4, static_cast<Position>(XtHeight(filter) / 2), &x, &y);
        on.xdo({"mousemove", "--sync", std::to_string(x), std::to_string(y), "click", "--repeat",
                "3", "--delay", "100", "1"});
        ASSERT_EQ(XGetSelectionOwner(XtDisplay(filter), XA_PRIMARY), XtWindow(filter));
    }
    Widget box = on.open();
    ASSERT_NE(box, nullptr);
    Widget field = named(box, "*size"), note = named(box, "*size_note");
    ASSERT_TRUE(field && note);
    ASSERT_EQ(pixelSize(box, sampleFont(box)), 17);
    on.clickIn(field);
    on.xdo({"key", "End", "BackSpace", "BackSpace", "BackSpace"});
    ASSERT_EQ(textFieldValue(field), "");
    if (c.pasted) {
        // The middle button pastes PRIMARY where it is clicked.
        Position x = 0, y = 0;
        XtTranslateCoords(field, 4, static_cast<Position>(XtHeight(field) / 2), &x, &y);
        on.xdo({"mousemove", "--sync", std::to_string(x), std::to_string(y), "click", "2"});
        waitUntil([&] {
            processEvents(on.app);
            return !textFieldValue(field).empty();
        });
    } else if (!c.typed.empty()) {
        on.xdo({"type", "--delay", "20", "--", c.typed});
    }
    EXPECT_EQ(textFieldValue(field), c.held == "\n" ? c.typed : c.held);
    on.xdo({"key", "Return"});

    EXPECT_EQ(textFieldValue(field), c.field);
    EXPECT_EQ(pixelSize(box, sampleFont(box)), c.pixels);
    EXPECT_EQ(stringResource(note, XmNlabelString), c.note);
    std::string name = textFieldValue(named(box, "*fontname"));
    EXPECT_NE(name.find("-normal--" + std::to_string(c.pixels) + "-"), std::string::npos) << name;
    EXPECT_TRUE(XtIsManaged(box)) << "Return closed the dialog";
}

INSTANTIATE_TEST_SUITE_P(
    Typed, TypedSize,
    ::testing::Values(TypedCase{"InRange", "36", "36", 36, ""},
                      TypedCase{"Smallest", "6", "6", 6, ""},
                      TypedCase{"Largest", "256", "256", 256, ""},
                      TypedCase{"AboveTheLargest", "300", "256", 256, "Sizes go from 6 to 256 pixels"},
                      TypedCase{"BelowTheSmallest", "0", "6", 6, "Sizes go from 6 to 256 pixels"},
                      TypedCase{"TooManyDigits", "99999999999999999999", "256", 256,
                                "Sizes go from 6 to 256 pixels"},
                      TypedCase{"ManyDigits", "99999", "256", 256, "Sizes go from 6 to 256 pixels"},
                      TypedCase{"LeadingZeros", "000000000000000000012", "12", 12, ""},
                      TypedCase{"NotANumber", "abc", "17", 17, "", ""},
                      TypedCase{"ANumberAndMore", "20px", "20", 20, "", "20"},
                      TypedCase{"ADigitAndALetter", "12a", "12", 12, "", "12"},
                      TypedCase{"Negative", "-20", "20", 20, "", "20"},
                      TypedCase{"MinusOne", "-1", "6", 6, "Sizes go from 6 to 256 pixels", "1"},
                      TypedCase{"Empty", "", "17", 17, ""},
                      TypedCase{"PastedLettersAndDigits", "a1b2", "12", 12, "", "12", true}),
    [](const auto &info) { return std::string(info.param.label); });

// ---------------------------------------------------------------------------
// A size the server cannot make (here it opens the alias at its one size):
// the note says so, the sample and its name stay, and the next step goes
// on from the size asked.

TEST(SizeTheServerCannotMake, SaysNoFontOfNPixelsAndTheSampleStays)
{
    OnScalableFonts on(unscaled);
    Widget box = on.open();
    ASSERT_NE(box, nullptr);
    Widget field = named(box, "*size"), note = named(box, "*size_note");
    ASSERT_TRUE(field && note);
    EXPECT_EQ(textFieldValue(field), "13");
    XFontStruct *shown = sampleFont(box);
    std::string message = stringResource(box, XmNmessageString);

    on.clickIn(field);
    on.xdo({"key", "Up"});
    EXPECT_EQ(textFieldValue(field), "14");
    EXPECT_EQ(stringResource(note, XmNlabelString), "No font of 14 pixels");
    on.xdo({"key", "Up"});
    EXPECT_EQ(textFieldValue(field), "15");
    EXPECT_EQ(stringResource(note, XmNlabelString), "No font of 15 pixels");
    EXPECT_EQ(sampleFont(box), shown);
    EXPECT_EQ(stringResource(box, XmNmessageString), message);
    EXPECT_EQ(textFieldValue(named(box, "*fontname")), fixedName);

    // Back at the size shown, the note goes.
    on.xdo({"key", "Down", "Down"});
    EXPECT_EQ(textFieldValue(field), "13");
    EXPECT_EQ(stringResource(note, XmNlabelString), "");
    EXPECT_EQ(sampleFont(box), shown);
}

// ---------------------------------------------------------------------------
// The command line: Xt takes -print and its unique prefixes from the
// program's option table, and its own options beside it.

struct OptionCase {
    const char *label;
    std::vector<std::string> args;
    bool printOnExit;
};
void PrintTo(const OptionCase &c, std::ostream *os) { *os << c.label; }

class CommandLine : public ::testing::TestWithParam<OptionCase> {};

TEST_P(CommandLine, TakesPrintAndItsPrefixesBesideTheToolkitsOptions)
{
    const OptionCase &c = GetParam();
    // The display comes from -display alone.
    std::string display = testServer().display();
    setenv("DISPLAY", ":4095", 1);
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"-display", display, "-fn", "kf-large", "-geometry", "+37+41", "-rv",
                             "-xrm", "*fontPattern: kf-small", "-xrm", "*maxLen: 8"});
    App app = startKestrin(args);
    EXPECT_EQ(appData.printOnExit, c.printOnExit);
    EXPECT_EQ(std::string(DisplayString(XtDisplay(app.toplevel))), display);
    EXPECT_EQ(appData.maxLen, 8);
    EXPECT_EQ(fontButtonNames(app.toplevel), std::vector<std::string>{"kf-small"});
    XrmDatabase db = XtDatabase(XtDisplay(app.toplevel));
    auto resource = [&](const char *name, const char *className) {
        char *type = nullptr;
        XrmValue value{0, nullptr};
        if (!XrmGetResource(db, name, className, &type, &value) || !value.addr)
            return std::string();
        return std::string(value.addr);
    };
    EXPECT_EQ(resource("kestrin.font", "Quillane.Font"), "kf-large");
    EXPECT_EQ(resource("kestrin.geometry", "Quillane.Geometry"), "+37+41");
    EXPECT_EQ(resource("kestrin.reverseVideo", "Quillane.ReverseVideo"), "on");
}

INSTANTIATE_TEST_SUITE_P(
    Options, CommandLine,
    ::testing::Values(OptionCase{"Print", {"-print"}, true}, OptionCase{"Prefix", {"-pr"}, true},
                      OptionCase{"ShortestPrefix", {"-p"}, true},
                      OptionCase{"None", {}, false}),
    [](const auto &info) { return std::string(info.param.label); });
