// The sample dialog that arming a font button opens, the help dialog, and
// closing them, in the test's own process.
#include <gtest/gtest.h>

#include "inprocess.h"

#include <X11/Xatom.h>
#include <Xm/DialogS.h>
#include <Xm/MessageB.h>
#include <Xm/PushB.h>
#include <Xm/PushBG.h>
#include <Xm/ScrolledW.h>

#include <string>
#include <vector>

using namespace harness;

namespace {

// Each is the full XLFD that a fixture alias stands for, kf-small and kf-large. The fields carry
// the cell size that SampleCase repeats: pixel size 13 with an average width of 80 tenths is an
// 8x13 cell, and 20 with 120 is 12x20.
const std::string smallName = "-kestrin-fixture-medium-r-normal--13-120-75-75-c-80-iso8859-1";
const std::string largeName = "-kestrin-fixture-bold-r-normal--20-200-75-75-c-120-iso8859-1";

// Compared character for character, so the blanks before some of the newlines count. The help test
// also checks the total length, 355, and a change of wording has to alter both.
const char helpText[] =
    "These are buttons for the fonts in your X11 server whose  \n"
    "name lengths are below the given maxLen application resource.\n"
    "The button label is the name of the font.  When you select \n"
    "a button, a small window will display a sample of the font.  \n"
    "\n"
    "Press the 'close' button to close a font window.  \n"
    "Select 'quit' from the 'exit' menu to exit this application.";

// The newline is part of the message, which is one compound string of two lines; stringResource
// has to give it back for the comparisons to hold.
std::string sampleText(const std::string &name)
{
    return "This is font " + name + ".\nThe quick brown fox jumps over the lazy dog.";
}

// Finds a font button by its widget name, which is the name the font was listed under. A name that
// is not there is recorded as a failure and null is returned without ending the test, so callers
// that go on to use the widget assert on it. XtNameToWidget reads "." and "*" as path separators,
// so a font name holding either cannot be looked up this way.
Widget button(const App &app, const char *name)
{
    Widget b = XtNameToWidget(rowColumnOf(app.toplevel), name);
    EXPECT_NE(b, nullptr) << name;
    return b;
}

// Runs `open` and returns the message box of the one dialog shell that it
// added under `parent`.
template <typename Open>
Widget newDialogUnder(const App &app, Widget parent, Open open)
{
    size_t before = popupsOf(parent).size();
    open();
    processEvents(app);
    auto popups = popupsOf(parent);
    EXPECT_EQ(popups.size(), before + 1);
    if (popups.size() != before + 1)
        return nullptr;
    auto children = childrenOf(popups.back());
    EXPECT_EQ(children.size(), 1u);
    return children.empty() ? nullptr : children.front();
}

Widget armAndFindDialog(const App &app, Widget b)
{
    return newDialogUnder(app, XtParent(XtParent(b)), [b] { armButton(b); });
}

// The first font of the font list on a widget's XmNfontList.
XFontStruct *firstFont(Widget w)
{
    XmFontList list = nullptr;
    XtVaGetValues(w, XmNfontList, &list, nullptr);
    if (!list)
        return nullptr;
    XmFontContext context;
    if (!XmFontListInitFontContext(&context, list))
        return nullptr;
    XmStringCharSet charset = nullptr;
    XFontStruct *font = nullptr;
    if (!XmFontListGetNextFont(context, &charset, &font))
        font = nullptr;
    XtFree(charset);
    XmFontListFreeFontContext(context);
    return font;
}

// A server font's FONT property holds an atom whose name is the XLFD, so an alias and its target
// give the same result. A null font or a font without the property gives an empty string, which
// callers have to tell apart from a match.
std::string fontName(Display *dpy, XFontStruct *font)
{
    unsigned long atom = 0;
    if (!font || !XGetFontProperty(font, XA_FONT, &atom))
        return {};
    char *name = XGetAtomName(dpy, atom);
    std::string result = name ? name : "";
    XFree(name);
    return result;
}

Widget child(Widget box, unsigned char which) { return XmMessageBoxGetChild(box, which); }

// What both dialogs share: a message box in a dialog shell, one "Close"
// button, Cancel and Help hidden, shown on the screen.
void expectCloseOnlyMessageDialog(Widget box)
{
    // Returns from this helper only, so a test that uses the box afterwards needs its own
    // assertion too.
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(XtClass(box), xmMessageBoxWidgetClass);
    // Starts at a value that is no dialog type, so a query that stored nothing would not pass.
    unsigned char type = 0xff;
    XtVaGetValues(box, XmNdialogType, &type, nullptr);
    EXPECT_EQ(type, XmDIALOG_MESSAGE);
    EXPECT_TRUE(XmIsDialogShell(XtParent(box)));
    // The label is checked as the box's resource and again on the button itself, which is what the
    // user sees.
    EXPECT_EQ(stringResource(box, XmNokLabelString), "Close");
    EXPECT_EQ(stringResource(child(box, XmDIALOG_OK_BUTTON), XmNlabelString), "Close");
    EXPECT_TRUE(XtIsManaged(child(box, XmDIALOG_OK_BUTTON)));
    // Cancel and Help still exist as children of the box; being unmanaged is what hides them.
    EXPECT_FALSE(XtIsManaged(child(box, XmDIALOG_CANCEL_BUTTON)));
    EXPECT_FALSE(XtIsManaged(child(box, XmDIALOG_HELP_BUTTON)));
    EXPECT_TRUE(XtIsManaged(box));
    EXPECT_TRUE(isViewable(XtParent(box)));
}

}  // namespace

// One font shown from one kind of button. `gadgets` becomes the useGadget resource, `xlfd` points
// to one of the names at the top, and the cell size is in pixels.
struct SampleCase {
    const char *label;
    bool gadgets;
    const char *button;
    const std::string *xlfd;
    int cellWidth, cellHeight;
};

// GoogleTest finds this by its name and argument type and prints the label for a case; without it
// a failure would show the struct's raw bytes.
void PrintTo(const SampleCase &c, std::ostream *os) { *os << c.label; }

class SampleDialog : public ::testing::TestWithParam<SampleCase> {};

TEST_P(SampleDialog, ShowsTheSentenceInTheArmedFontTitledWithItsName)
{
    const SampleCase &c = GetParam();
    App app = startKestrin({"-xrm", "*fontPattern: kf-*", "-xrm",
                            std::string("*useGadget: ") + (c.gadgets ? "True" : "False")});
    Widget b = button(app, c.button);
    ASSERT_NE(b, nullptr);
    Widget swindow = XtNameToWidget(app.toplevel, "*swindow");
    Widget clip = nullptr;
    XtVaGetValues(swindow, XmNclipWindow, &clip, nullptr);
    ASSERT_EQ(XtParent(XtParent(b)), clip);

    Widget box = armAndFindDialog(app, b);
    ASSERT_NE(box, nullptr);
    EXPECT_STREQ(XtName(box), "fontbox");
    EXPECT_EQ(XtParent(XtParent(box)), clip);
    expectCloseOnlyMessageDialog(box);

    EXPECT_EQ(stringResource(box, XmNdialogTitle), c.button);
    String title = nullptr;
    XtVaGetValues(XtParent(box), XtNtitle, &title, nullptr);
    EXPECT_STREQ(title, c.button);
    EXPECT_EQ(stringResource(box, XmNmessageString), sampleText(c.button));

    // Only the message is drawn in the sample font.
    XFontStruct *font = firstFont(child(box, XmDIALOG_MESSAGE_LABEL));
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->max_bounds.width, c.cellWidth);
    EXPECT_EQ(font->ascent + font->descent, c.cellHeight);
    EXPECT_EQ(fontName(XtDisplay(app.toplevel), font), *c.xlfd);
    XFontStruct *okFont = firstFont(child(box, XmDIALOG_OK_BUTTON));
    ASSERT_NE(okFont, nullptr);
    EXPECT_NE(okFont->fid, font->fid);
    EXPECT_NE(fontName(XtDisplay(app.toplevel), okFont), *c.xlfd);
    EXPECT_TRUE(isViewable(XtNameToWidget(app.toplevel, "main_window")));
}

// Both fonts from both kinds of button, as the dialog must not depend on whether the button is a
// widget or a gadget.
INSTANTIATE_TEST_SUITE_P(
    Fonts, SampleDialog,
    ::testing::Values(SampleCase{"LargeGadget", true, "kf-large", &largeName, 12, 20},
                      SampleCase{"SmallGadget", true, "kf-small", &smallName, 8, 13},
                      SampleCase{"LargeWidget", false, "kf-large", &largeName, 12, 20},
                      SampleCase{"SmallWidget", false, "kf-small", &smallName, 8, 13}),
    [](const ::testing::TestParamInfo<SampleCase> &info) { return std::string(info.param.label); });
