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
#include <Xm/TextF.h>
#include <Xm/XmP.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

using namespace harness;

namespace {

// The XLFD fields carry the numbers that the sample tests check: pixel size 13 and average width
// 80, in tenths of a pixel, make a cell 8 wide and 13 high; the large font's 20 and 120 make 12 by
// 20.
const std::string smallName = "-kestrin-fixture-medium-r-normal--13-120-75-75-c-80-iso8859-1";
const std::string largeName = "-kestrin-fixture-bold-r-normal--20-200-75-75-c-120-iso8859-1";

// Compared byte for byte with the help dialog's message, so the blanks before some of the line
// ends count. The last line has no newline; the added paragraphs bring their own separators.
const char helpText[] =
    "These are buttons for the fonts in your X11 server whose  \n"
    "name lengths are below the given maxLen application resource.\n"
    "The button label is the name of the font.  When you select \n"
    "a button, a small window will display a sample of the font.  \n"
    "\n"
    "Press the 'close' button to close a font window.  \n"
    "Select 'quit' from the 'exit' menu to exit this application.";

// The whole message of a sample dialog whose font loaded, two lines with no newline after the
// second. `name` is the button's name, which for an alias differs from the font's XLFD.
std::string sampleText(const std::string &name)
{
    return "This is font " + name + ".\nThe quick brown fox jumps over the lazy dog.";
}

// Looks the button up by widget name, not by its label. XtNameToWidget reads '.' and '*' as path
// separators, so a name holding either would not be found as one widget.
Widget button(const App &app, const char *name)
{
    Widget b = XtNameToWidget(rowColumnOf(app.toplevel), name);
    // An ASSERT_ macro can stand only in a function returning void, so a missing button is a
    // non-fatal failure here and the null goes back to the caller.
    EXPECT_NE(b, nullptr) << name;
    return b;
}

// Every dialog shell in the widget tree below `w`, wherever it was made.
void collectDialogShells(Widget w, std::vector<Widget> *shells)
{
    if (!XtIsWidget(w))
        return;  // a gadget has neither children nor pop-ups
    // Pop-up shells are kept in a list apart from a composite's children, and a widget that is no
    // composite can own them too, so this loop comes before the test for a composite.
    for (Widget popup : popupsOf(w)) {
        if (XmIsDialogShell(popup))
            shells->push_back(popup);
        // The descent goes on below a shell of any kind, so a dialog made under a menu's or
        // another dialog's widgets is found as well.
        collectDialogShells(popup, shells);
    }
    if (XtIsComposite(w))
        for (Widget c : childrenOf(w))
            collectDialogShells(c, shells);
}

// A snapshot of the shells that exist now, mapped or not. The pointers are good only until their
// widgets are destroyed, so take a new list after anything that may close a dialog.
std::vector<Widget> dialogShells(const App &app)
{
    std::vector<Widget> shells;
    collectDialogShells(app.toplevel, &shells);
    return shells;
}

// Runs `open` and returns the message box of the one dialog shell that it
// added anywhere in the program's widget tree.
template <typename Open>
Widget newDialog(const App &app, Open open)
{
    // Dialogs already open go into this list and are left out of the result, which lets a test
    // open several in turn and get the new one each time.
    std::vector<Widget> before = dialogShells(app);
    open();
    // The events that opening brings about are handled before the second look at the tree, so the
    // caller gets a dialog whose mapping it can check.
    processEvents(app);
    std::vector<Widget> added;
    for (Widget shell : dialogShells(app))
        if (std::find(before.begin(), before.end(), shell) == before.end())
            added.push_back(shell);
    EXPECT_EQ(added.size(), 1u);
    // Without exactly one new shell there is no telling which dialog is meant: none or two both
    // give null after the failure above. The return also keeps front() from being called on an
    // empty vector.
    if (added.size() != 1)
        return nullptr;
    // The shell's one child is the message box itself. Callers get the box and reach the shell as
    // its parent.
    auto children = childrenOf(added.front());
    EXPECT_EQ(children.size(), 1u);
    return children.empty() ? nullptr : children.front();
}

// Font buttons open their sample on arm, not on activate, so a press is enough; the menu entry and
// the dialogs' own buttons are driven with activateButton instead.
Widget armAndFindDialog(const App &app, Widget b)
{
    return newDialog(app, [b] { armButton(b); });
}

Widget activateAndFindDialog(const App &app, Widget b)
{
    return newDialog(app, [b] { activateButton(b); });
}

// The FONT property's value is an atom whose name is the font's XLFD. No font and no such property
// both give an empty string, so a caller comparing two results must first rule out that both are
// empty.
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

// The title of a dialog as the shell has it and as its window shows it.
void expectTitle(Widget box, const std::string &expected)
{
    Widget shell = XtParent(box);
    String title = nullptr;
    // The title got here is the shell's own string and is not freed, while XFetchName below
    // allocates its result, which is.
    XtVaGetValues(shell, XtNtitle, &title, nullptr);
    EXPECT_STREQ(title, expected.c_str());
    char *shown = nullptr;
    // An unrealized shell has no window to ask. XFetchName reads the name property back from the
    // server, so a title that was set on the widget but never reached the window fails here.
    ASSERT_TRUE(XtIsRealized(shell));
    ASSERT_TRUE(XFetchName(XtDisplay(shell), XtWindow(shell), &shown));
    EXPECT_STREQ(shown, expected.c_str());
    XFree(shown);
}

// What both dialogs share: a message box in a dialog shell, one "Close"
// button, Cancel and Help hidden, shown on the screen.
void expectCloseOnlyMessageDialog(Widget box)
{
    // A fatal failure leaves only this helper and not the test that called it, so callers check
    // the box themselves before they use it further.
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(XtClass(box), xmMessageBoxWidgetClass);
    // Starts as something other than XmDIALOG_MESSAGE, so that a resource that was not filled in
    // cannot pass. The variable has the resource's own size, since XtVaGetValues writes through
    // the pointer without knowing its type.
    unsigned char type = 0xff;
    XtVaGetValues(box, XmNdialogType, &type, nullptr);
    EXPECT_EQ(type, XmDIALOG_MESSAGE);
    EXPECT_TRUE(XmIsDialogShell(XtParent(box)));
    // The label is checked twice: as the box's resource and on the button that shows it.
    EXPECT_EQ(stringResource(box, XmNokLabelString), "Close");
    EXPECT_EQ(stringResource(child(box, XmDIALOG_OK_BUTTON), XmNlabelString), "Close");
    EXPECT_TRUE(XtIsManaged(child(box, XmDIALOG_OK_BUTTON)));
    // A message box makes its Cancel and Help buttons itself; hiding them means unmanaging them,
    // so the children still exist and can be asked.
    EXPECT_FALSE(XtIsManaged(child(box, XmDIALOG_CANCEL_BUTTON)));
    EXPECT_FALSE(XtIsManaged(child(box, XmDIALOG_HELP_BUTTON)));
    EXPECT_TRUE(XtIsManaged(box));
    EXPECT_TRUE(isViewable(XtParent(box)));
}

}  // namespace

// One font opened from one kind of button. The label becomes the end of the test's name, `xlfd`
// points at one of the names above, and the cell's width and height are in pixels.
struct SampleCase {
    const char *label;
    bool gadgets;
    const char *button;
    const std::string *xlfd;
    int cellWidth, cellHeight;
};

// GoogleTest finds this by argument type and prints the label for a failing case; otherwise it
// would print the struct's raw bytes.
void PrintTo(const SampleCase &c, std::ostream *os) { *os << c.label; }

// The plain TESTs further down that use this suite name do not derive from this class and have no
// parameter; the parameterized ones run under the prefix "Fonts/".
class SampleDialog : public ::testing::TestWithParam<SampleCase> {};

TEST_P(SampleDialog, ShowsTheSentenceInTheArmedFontTitledWithItsName)
{
    // The dialog's title and sentence use the name the button was listed under (kf-large), while
    // the font's own FONT property gives the XLFD behind the alias. The test checks both, so
    // neither can stand in for the other.
    const SampleCase &c = GetParam();
    App app = startKestrin({"-xrm", "*fontPattern: kf-*", "-xrm",
                            std::string("*useGadget: ") + (c.gadgets ? "True" : "False")});
    Widget b = button(app, c.button);
    ASSERT_NE(b, nullptr);

    Widget box = armAndFindDialog(app, b);
    ASSERT_NE(box, nullptr);
    EXPECT_STREQ(XtName(box), "fontbox");
    expectCloseOnlyMessageDialog(box);

    EXPECT_EQ(stringResource(box, XmNdialogTitle), c.button);
    expectTitle(box, c.button);
    EXPECT_EQ(stringResource(box, XmNmessageString), sampleText(c.button));

    // Only the message is drawn in the sample font.
    XFontStruct *font = firstFont(child(box, XmDIALOG_MESSAGE_LABEL));
    ASSERT_NE(font, nullptr);
    // Measured on the font the message label really has: for kf-large a widest character of 12
    // pixels and 20 from ascent to descent, the numbers in its XLFD.
    EXPECT_EQ(font->max_bounds.width, c.cellWidth);
    EXPECT_EQ(font->ascent + font->descent, c.cellHeight);
    EXPECT_EQ(fontName(XtDisplay(app.toplevel), font), *c.xlfd);
    XFontStruct *okFont = firstFont(child(box, XmDIALOG_OK_BUTTON));
    ASSERT_NE(okFont, nullptr);
    // Different ids alone would not prove a different font, as loading one font twice gives two
    // ids; the names are therefore compared as well.
    EXPECT_NE(okFont->fid, font->fid);
    EXPECT_NE(fontName(XtDisplay(app.toplevel), okFont), *c.xlfd);
    EXPECT_TRUE(isViewable(XtNameToWidget(app.toplevel, "main_window")));
}

// Both fonts are opened from gadgets and from widgets. The two sizes differ, so a dialog that
// showed a fixed font would fail in one pair of cases.
INSTANTIATE_TEST_SUITE_P(
    Fonts, SampleDialog,
    ::testing::Values(SampleCase{"LargeGadget", true, "kf-large", &largeName, 12, 20},
                      SampleCase{"SmallGadget", true, "kf-small", &smallName, 8, 13},
                      SampleCase{"LargeWidget", false, "kf-large", &largeName, 12, 20},
                      SampleCase{"SmallWidget", false, "kf-small", &smallName, 8, 13}),
    [](const ::testing::TestParamInfo<SampleCase> &info) { return std::string(info.param.label); });

// The sample dialog is made under the armed button's grandparent: the
// button's parent is row_column, and its parent the scrolled window's clip
// window.
class SampleDialogParent : public ::testing::TestWithParam<bool> {};

// Runs with both kinds of button, since the parent of the dialog is found by going up from the
// button that was armed.
TEST_P(SampleDialogParent, IsTheClipWindowTheButtonsGrandparent)
{
    App app = startKestrin({"-xrm", "*fontPattern: kf-*", "-xrm",
                            std::string("*useGadget: ") + (GetParam() ? "True" : "False")});
    Widget b = button(app, "kf-small");
    ASSERT_NE(b, nullptr);
    Widget clip = nullptr;
    // The clip window is asked of the scrolled window and only then compared with the button's
    // grandparent, so the check on the dialog's parent below does not rest on the test's own idea
    // of the tree.
    XtVaGetValues(XtNameToWidget(app.toplevel, "*swindow"), XmNclipWindow, &clip, nullptr);
    ASSERT_NE(clip, nullptr);
    ASSERT_EQ(XtParent(XtParent(b)), clip);

    Widget box = armAndFindDialog(app, b);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(XtParent(XtParent(box)), clip);
    // The clip window's pop-up list holds this one shell and nothing else, so no second pop-up was
    // left behind there.
    EXPECT_EQ(popupsOf(clip), std::vector<Widget>{XtParent(box)});
}

INSTANTIATE_TEST_SUITE_P(Buttons, SampleDialogParent, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return std::string(info.param ? "Gadget" : "Widget");
                         });

namespace {

// The message is in the dialog's default font: the one its Close button has,
// none of the fixture fonts.
void expectDefaultFont(Widget box)
{
    Display *dpy = XtDisplay(box);
    std::string message = fontName(dpy, firstFont(child(box, XmDIALOG_MESSAGE_LABEL)));
    // Two fonts without a FONT property would both read as empty and pass as equal, so an empty
    // name is ruled out first.
    EXPECT_FALSE(message.empty());
    EXPECT_EQ(message, fontName(dpy, firstFont(child(box, XmDIALOG_OK_BUTTON))));
    // Equality with the button's font would also hold if the whole dialog had been switched to a
    // fixture font; this rules that out.
    EXPECT_EQ(message.find("-kestrin-fixture-"), std::string::npos) << message;
}

}  // namespace

TEST(UnloadableFont, FixturesFailToOpenWithBadNameAndBadAlloc)
{
    // What the two fonts do to a client that does not guard the load: the
    // missing file is absorbed by XLoadQueryFont, the corrupt one reaches
    // Xlib's default error handler, which ends the process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // In the threadsafe style the child process starts the test program afresh and runs this test
    // up to the EXPECT_EXIT, so this connection and the load of kbad-missing happen there as well.
    Display *dpy = XOpenDisplay(nullptr);
    ASSERT_NE(dpy, nullptr);
    EXPECT_EQ(XLoadQueryFont(dpy, "kbad-missing"), nullptr);
    // The child opens a connection of its own, and XSync makes sure that the server's error has
    // been read before the end. Status 1 is that of Xlib's default handler; 3 would mean that the
    // child outlived the error.
    EXPECT_EXIT(
        {
            Display *own = XOpenDisplay(nullptr);
            XLoadQueryFont(own, "kbad-corrupt");
            XSync(own, False);
            std::_Exit(3);
        },
        ::testing::ExitedWithCode(1), "BadAlloc");
    XCloseDisplay(dpy);
}

class UnloadableFont : public ::testing::TestWithParam<const char *> {};

// Covers both ways a load can fail, a null result and an X error, and expects the same from each:
// a dialog that names the font, nothing on stderr, and a program that still works.
TEST_P(UnloadableFont, SaysSoInTheDialogInTheDefaultFontAndTheProgramGoesOn)
{
    const char *name = GetParam();
    App app = startKestrin({"-xrm", "*fontPattern: kbad-*", "-xrm", "*maxLen: -1"});
    Widget b = button(app, name);
    ASSERT_NE(b, nullptr);

    // Xlib tells the current handler only as the result of setting another, so it is swapped out
    // and put straight back. No request may come between the two calls.
    XErrorHandler handlerBefore = XSetErrorHandler(nullptr);
    XSetErrorHandler(handlerBefore);
    ::testing::internal::CaptureStderr();
    Widget box = armAndFindDialog(app, b);
    // An error still on its way would arrive after the capture had ended; the sync and the event
    // handling bring it in before stderr is read.
    XSync(XtDisplay(app.toplevel), False);
    processEvents(app);
    std::string err = ::testing::internal::GetCapturedStderr();
    ASSERT_NE(box, nullptr);

    EXPECT_STREQ(XtName(box), "fontbox");
    expectCloseOnlyMessageDialog(box);
    EXPECT_EQ(stringResource(box, XmNdialogTitle), name);
    expectTitle(box, name);
    EXPECT_EQ(stringResource(box, XmNmessageString), std::string("Unable to load font: ") + name);
    expectDefaultFont(box);
    EXPECT_EQ(err, "");

    // Errors outside the load go to the same handler as before.
    XErrorHandler handlerAfter = XSetErrorHandler(nullptr);
    XSetErrorHandler(handlerAfter);
    // A handler put in for the load and not taken out again would show here as a different
    // pointer.
    EXPECT_EQ(handlerAfter, handlerBefore);

    // The program is still alive and its other buttons still work.
    Widget other = button(app, std::string(name) == "kbad-corrupt" ? "kbad-missing" : "kbad-corrupt");
    ASSERT_NE(other, nullptr);
    // The other broken font is opened while the first dialog is still up: after kbad-corrupt comes
    // kbad-missing and the other way round, so a second failed load is tried in both orders.
    Widget second = armAndFindDialog(app, other);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(isViewable(XtParent(second)));
    EXPECT_TRUE(isViewable(XtNameToWidget(app.toplevel, "main_window")));
}

INSTANTIATE_TEST_SUITE_P(ServerCannotOpen, UnloadableFont,
                         ::testing::Values("kbad-missing", "kbad-corrupt"),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             // Drops the five characters "kbad-", so that "kbad-missing" gives
                             // "missing". A hyphen is not allowed in a GoogleTest name.
                             return std::string(info.param).substr(5);
                         });

TEST(UnloadableFont, CorruptFontCaughtAlsoWithSynchronousRequests)
{
    // With every request synchronous the error arrives inside the load too.
    App app = startKestrin({"-synchronous", "-xrm", "*fontPattern: kbad-*", "-xrm", "*maxLen: -1"});
    Widget box = armAndFindDialog(app, button(app, "kbad-corrupt"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(stringResource(box, XmNmessageString), "Unable to load font: kbad-corrupt");
}

// An X error of a request made before the font load is not the load's: it
// goes to the error handler that was installed, and the font still loads.
namespace {
// At namespace scope because an Xlib error handler is given no data of its caller's. Nothing
// empties it, and the test below counts on finding it empty at the start.
std::vector<XErrorEvent> errorsSeen;
// Copies the event, since the pointer is good only during the call. Returning lets Xlib carry on,
// where its default handler would end the process.
int recordError(Display *, XErrorEvent *error)
{
    errorsSeen.push_back(*error);
    return 0;
}
}  // namespace

TEST(FontLoadErrors, AnEarlierRequestsErrorGoesToTheInstalledHandler)
{
    App app = startKestrin({"-xrm", "*fontPattern: kf-*"});
    Display *dpy = XtDisplay(app.toplevel);
    Widget b = button(app, "kf-small");
    ASSERT_NE(b, nullptr);
    // Settles the startup's requests first, so that any error of theirs goes to the handler in
    // force until now and not into the recording.
    XSync(dpy, False);
    XErrorHandler before = XSetErrorHandler(recordError);
    // The serial that the very next request will have. It must be read directly before XMapWindow,
    // as any request in between would take the number.
    unsigned long badRequest = NextRequest(dpy);
    XMapWindow(dpy, None);  // BadWindow, not yet read when the button is armed
    Widget box = armAndFindDialog(app, b);
    // Put back before the checks, because a failed ASSERT leaves the test at once and would leave
    // the recorder installed.
    XSetErrorHandler(before);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(stringResource(box, XmNmessageString), sampleText("kf-small"));
    // Exactly one error: none means that the load swallowed the earlier request's, more would mean
    // that the load or the dialog caused one of its own. The ASSERT also guards the indexing
    // below.
    ASSERT_EQ(errorsSeen.size(), 1u);
    EXPECT_EQ(errorsSeen[0].error_code, BadWindow);
    // The serial ties the recorded error to the XMapWindow above, not merely to some BadWindow.
    EXPECT_EQ(errorsSeen[0].serial, badRequest);
}

TEST(FontLoadErrors, AnEarlierRequestsErrorStillEndsTheProgramByDefault)
{
    // The program is started inside the child, so that its connection belongs to the process that
    // dies. A button that is not found leads to status 3 and fails the test, as does an error that
    // was swallowed.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            App app = startKestrin({"-xrm", "*fontPattern: kf-*"});
            Display *dpy = XtDisplay(app.toplevel);
            Widget b = XtNameToWidget(rowColumnOf(app.toplevel), "kf-small");
            XSync(dpy, False);
            XMapWindow(dpy, None);
            if (b)
                armButton(b);
            std::_Exit(3);
        },
        ::testing::ExitedWithCode(1), "BadWindow");
}

// `make` is a function and not a ready XmString, so the label is built when the test runs and not
// when the cases are registered. The caller owns what it returns and frees it.
struct NoTextCase {
    const char *label;
    XmString (*make)();
};

void PrintTo(const NoTextCase &c, std::ostream *os) { *os << c.label; }

class LabelWithoutText : public ::testing::TestWithParam<NoTextCase> {};

// Only the label is replaced; the widget is still named kf-large. The placeholder in the message
// therefore shows that the program takes the font's name from the label and does not fall back on
// the widget's name.
TEST_P(LabelWithoutText, ShowsThePlaceholderInPlaceOfTheName)
{
    App app = startKestrin({"-xrm", "*fontPattern: kf-*"});
    Widget b = button(app, "kf-large");
    ASSERT_NE(b, nullptr);
    XmString label = GetParam().make();
    XtVaSetValues(b, XmNlabelString, label, nullptr);
    // The button keeps a copy of its own, so the test's string can go at once.
    XmStringFree(label);

    ::testing::internal::CaptureStderr();
    Widget box = armAndFindDialog(app, b);
    std::string err = ::testing::internal::GetCapturedStderr();
    ASSERT_NE(box, nullptr);
    expectCloseOnlyMessageDialog(box);
    EXPECT_EQ(stringResource(box, XmNmessageString), "Unable to load font: (unnamed font)");
    expectDefaultFont(box);
    EXPECT_EQ(err, "");
}

// Three labels from which no name can be read: one with empty text, one whose text has a foreign
// tag, and one without a text component.
INSTANTIATE_TEST_SUITE_P(
    Labels, LabelWithoutText,
    ::testing::Values(
        NoTextCase{"Empty", [] { return XmStringCreateLtoR(const_cast<char *>(""), XmSTRING_DEFAULT_CHARSET); }},
        // Text under another tag is no text for the program's charset.
        NoTextCase{"OtherCharset", [] { return XmStringCreate(const_cast<char *>("kf-large"), const_cast<char *>("OTHER")); }},
        NoTextCase{"SeparatorOnly", [] { return XmStringSeparatorCreate(); }}),
    [](const ::testing::TestParamInfo<NoTextCase> &info) { return std::string(info.param.label); });

TEST(HelpDialog, ExplainsTheProgramUnderTheHelpEntry)
{
    App app = startKestrin({"-xrm", "*fontPattern: kf-*"});
    Widget help = XtNameToWidget(app.toplevel, "main_window.menu_bar.Help");
    ASSERT_NE(help, nullptr);
    Widget box = activateAndFindDialog(app, help);
    ASSERT_NE(box, nullptr);
    EXPECT_STREQ(XtName(box), "helpbox");
    // The shell hangs on the Help entry itself, unlike a sample's, which goes to the button's
    // grandparent.
    EXPECT_EQ(XtParent(XtParent(box)), help);
    expectCloseOnlyMessageDialog(box);

    EXPECT_EQ(stringResource(box, XmNdialogTitle), "kestrin help");
    expectTitle(box, "kestrin help");

    std::string text = stringResource(box, XmNmessageString);
    EXPECT_EQ(text, helpText);
    // The comparison above would still pass if the program's text and the copy in this file were
    // changed alike; the fixed length would not.
    EXPECT_EQ(text.size(), 355u);
    std::vector<std::string> lines;
    size_t start = 0;
    // Splits at each newline, and an empty line counts: the two newlines after "font window.  "
    // give the empty lines[4]. The text after the last newline is added below the loop, so six
    // newlines make seven lines.
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    lines.push_back(text.substr(start));
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[4], "");
    EXPECT_EQ(lines[0], "These are buttons for the fonts in your X11 server whose  ");
    EXPECT_EQ(lines[6], "Select 'quit' from the 'exit' menu to exit this application.");
    expectDefaultFont(box);
}

// Each addition that is on tells of itself after the text above, a blank
// line before each paragraph: lines of at most 70 characters, plain ASCII.
const char helpFilter[] =
    "The field above the list filters it as you type: only the buttons\n"
    "whose names contain the text are shown, case not counting, or, when\n"
    "it holds * or ?, those whose whole name matches it as a pattern.\n"
    "Return arms the first button shown; Escape empties the field.";
// Has no setting of its own: showFilter brings it in right after the filter's paragraph.
const char helpHas[] =
    "The field 'Has' beside the filter keeps the fonts that have a glyph\n"
    "for every character asked: a character typed or pasted, U+20B9,\n"
    "0x20B9 or 8377 (code points), or a Unicode name such as 'indian\n"
    "rupee sign', several apart by spaces.  Return, or a pause of half a\n"
    "second, applies it; Escape empties it.  A server font whose charset\n"
    "cannot hold a character is out at once; the others stay in doubt\n"
    "until their metrics, asked for in the background, tell whether they\n"
    "have it; the line under the list says how far that is.";
const char helpFields[] =
    "The lists under the filter choose a font by the fields of its XLFD\n"
    "name: foundry, family, weight, slant, set width, pixels, spacing and\n"
    "charset.  Each value tells how many names the list would hold were\n"
    "it chosen.  Escape in the empty filter sets every field to 'any'.";
// The blank line inside makes this two paragraphs in one constant, as showFontName turns on both
// the name and the size.
const char helpFontNameAndSize[] =
    "A sample dialog shows the font's full name under the sample.  'Copy'\n"
    "puts it on the clipboard and in the primary selection, where it stays\n"
    "after the dialog is closed; the dialog stays open.\n"
    "\n"
    "For a font the server scales the dialog also holds its pixel size:\n"
    "Up and Down in the field or a click on an arrow step it by a pixel,\n"
    "and a size typed with Return sets it (6 to 256 pixels).  The sample,\n"
    "the name and 'Copy' then give the font at that size.";
const char helpCharacters[] =
    "'Characters' in a sample dialog opens the font's glyph window: every\n"
    "code of the font in a grid, the selected code's character, name and\n"
    "metrics, 'Go to' for a code or a character, and 'Copy' for it.";
const char helpClientFonts[] =
    "After the server's fonts come the client-side fonts that\n"
    "fontconfig lists (clientFontPattern), each named as\n"
    "'Family:style=Style'.  The program draws their samples itself,\n"
    "with Xft; they need the server's RENDER extension.  A face of\n"
    "bitmaps comes in sizes of its own: Up and Down step through them,\n"
    "and a size typed opens the nearest.";
// The kind and language boxes are field lists: with showFields alone.
const char helpKinds[] =
    "With client-side fonts the lists under the filter begin with 'Kind',\n"
    "the server's fonts or the client's, and end with 'Language', the\n"
    "languages that fontconfig says a client font covers; a server font\n"
    "passes it only at 'any'.  The other lists take client fonts too,\n"
    "their values written as the server's names write them.";
// Appears only when showCharacters and clientFonts are both on; either alone leaves it out.
const char helpClientGlyphs[] =
    "The glyph window of a client-side font shows its Unicode code\n"
    "points: 256 of them for each page that holds one of its characters,\n"
    "a line for the pages left out between.  'Go to' also takes U+1F600,\n"
    "a pasted character, or a character's name (grinning face); the\n"
    "coverage names the languages fontconfig says the font covers.";
// Follows from the -print option and not from a resource, and comes after all the other
// paragraphs.
const char helpPrint[] =
    "With -print the program writes, when it ends, the font name that\n"
    "'Copy' took last, or else the full name of the font whose sample\n"
    "dialog was opened last (a font that did not load counts for\n"
    "neither) to standard output, as in xterm -fn \"$(kestrin -print)\".";

// The paragraphs are joined and compared as one string, so their order here must be the order in
// which the program adds them.
struct HelpCase {
    const char *label;
    bool appDefaults;                     // the repository's app-defaults file
    std::vector<std::string> args;        // besides the pattern
    std::vector<const char *> paragraphs;  // after the text, in order
};
void PrintTo(const HelpCase &c, std::ostream *os) { *os << c.label; }

class HelpAdditions : public ::testing::TestWithParam<HelpCase> {};

TEST_P(HelpAdditions, EachOneOnAddsItsParagraphAfterTheText)
{
    const HelpCase &c = GetParam();
    // Has to come before the start, since the toolkit reads the class defaults while it
    // initializes.
    if (c.appDefaults)
        installClassDefaults(KESTRIN_APPDEFAULTS_FILE);
    std::vector<std::string> args = {"-xrm", "*fontPattern: kf-*"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    App app = startKestrin(args);
    Widget help = XtNameToWidget(app.toplevel, "main_window.menu_bar.Help");
    ASSERT_NE(help, nullptr);
    Widget box = activateAndFindDialog(app, help);
    ASSERT_NE(box, nullptr);
    // Each paragraph is put behind a newline that ends the line before and one for the blank line,
    // so with no paragraphs the expected text is helpText alone.
    std::string expected = helpText;
    for (const char *paragraph : c.paragraphs)
        expected += std::string("\n\n") + paragraph;
    std::string text = stringResource(box, XmNmessageString);
    EXPECT_EQ(text, expected);
    // sizeof counts the closing null, so one is taken off to skip just the help text. The minimum
    // keeps substr from throwing when the message came out shorter than that.
    std::string added = text.substr(std::min(text.size(), sizeof helpText - 1));
    size_t start = 0;
    for (size_t end; start < added.size(); start = end + 1) {
        // The last line ends with no newline; find then gives npos, which the minimum turns into
        // the end of the text, and the next start lies past it and ends the loop. The leading
        // newlines count as empty lines.
        end = std::min(added.find('\n', start), added.size());
        EXPECT_LE(end - start, 70u) << added.substr(start, end - start);
    }
    // The newline is the one control character let through; a tab or any byte of a UTF-8 sequence
    // fails.
    EXPECT_TRUE(std::all_of(added.begin(), added.end(),
                            [](unsigned char ch) { return ch == '\n' || (ch >= 0x20 && ch < 0x7f); }));
    expectDefaultFont(box);
}

// The combined cases matter because some paragraphs depend on two settings: helpKinds needs client
// fonts and fields, and comes after helpClientFonts rather than beside helpFields.
INSTANTIATE_TEST_SUITE_P(
    Resources, HelpAdditions,
    ::testing::Values(
        HelpCase{"None", false, {}, {}},
        HelpCase{"Filter", false, {"-xrm", "*showFilter: True"}, {helpFilter, helpHas}},
        HelpCase{"Fields", false, {"-xrm", "*showFields: True"}, {helpFields}},
        HelpCase{"FontNameAndSize", false, {"-xrm", "*showFontName: True"}, {helpFontNameAndSize}},
        HelpCase{"Characters", false, {"-xrm", "*showCharacters: True"}, {helpCharacters}},
        HelpCase{"Print", false, {"-print"}, {helpPrint}},
        HelpCase{"ClientFonts", false, {"-xrm", "*clientFonts: True"}, {helpClientFonts}},
        HelpCase{"ClientFontsAndFields", false,
                 {"-xrm", "*clientFonts: True", "-xrm", "*showFields: True"},
                 {helpFields, helpClientFonts, helpKinds}},
        HelpCase{"ClientCharacters", false,
                 {"-xrm", "*showCharacters: True", "-xrm", "*clientFonts: True"},
                 {helpCharacters, helpClientFonts, helpClientGlyphs}},
        HelpCase{"AppDefaults", true, {},
                 {helpFilter, helpHas, helpFields, helpFontNameAndSize, helpCharacters,
                  helpClientFonts, helpKinds, helpClientGlyphs}},
        HelpCase{"AppDefaultsAndPrint", true, {"-print"},
                 {helpFilter, helpHas, helpFields, helpFontNameAndSize, helpCharacters,
                  helpClientFonts, helpKinds, helpClientGlyphs, helpPrint}}),
    [](const ::testing::TestParamInfo<HelpCase> &info) { return std::string(info.param.label); });

// A second activation makes a new dialog instead of raising the first; activateAndFindDialog
// itself fails unless just one shell was added.
TEST(HelpDialog, EachActivationOpensAnotherDialog)
{
    App app = startKestrin({"-xrm", "*fontPattern: kf-*"});
    Widget help = XtNameToWidget(app.toplevel, "main_window.menu_bar.Help");
    Widget first = activateAndFindDialog(app, help);
    Widget second = activateAndFindDialog(app, help);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    EXPECT_TRUE(isViewable(XtParent(first)));
    EXPECT_TRUE(isViewable(XtParent(second)));
}

TEST(SampleDialog, ArmingTwiceOpensTwoDialogsEachWithItsOwnFont)
{
    App app = startKestrin({"-xrm", "*fontPattern: kf-*"});
    Widget b = button(app, "kf-small");
    Widget first = armAndFindDialog(app, b);
    Widget second = armAndFindDialog(app, b);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    EXPECT_NE(XtParent(first), XtParent(second));
    for (Widget box : {first, second}) {
        EXPECT_TRUE(isViewable(XtParent(box)));
        EXPECT_EQ(stringResource(box, XmNmessageString), sampleText("kf-small"));
    }
    XFontStruct *f1 = firstFont(child(first, XmDIALOG_MESSAGE_LABEL));
    XFontStruct *f2 = firstFont(child(second, XmDIALOG_MESSAGE_LABEL));
    ASSERT_TRUE(f1 && f2);
    // The same font by name but two ids: each dialog has loaded it for itself, so neither depends
    // on the other's staying open.
    EXPECT_NE(f1->fid, f2->fid);
    EXPECT_EQ(fontName(XtDisplay(app.toplevel), f1), smallName);
    EXPECT_EQ(fontName(XtDisplay(app.toplevel), f2), smallName);
}

// Marks a flag when the widget is destroyed.
void watchDestroy(Widget w, bool *destroyed)
{
    *destroyed = false;
    // The flag's address is kept as the callback's data, so it must stay valid until the widget is
    // destroyed. Xt may put off the destruction until a dispatch has finished; tests therefore
    // handle events before they read the flag.
    XtAddCallback(
        w, XtNdestroyCallback,
        [](Widget, XtPointer flag, XtPointer) { *static_cast<bool *>(flag) = true; },
        destroyed);
}

// Opens two samples and the help dialog, closes one and looks at the others, then closes those, to
// show that each Close acts on its own dialog.
TEST(SampleDialog, CloseDestroysOnlyItsDialogAndTheMainWindowStays)
{
    App app = startKestrin({"-xrm", "*fontPattern: kf-*"});
    Widget first = armAndFindDialog(app, button(app, "kf-large"));
    Widget second = armAndFindDialog(app, button(app, "kf-small"));
    Widget help = XtNameToWidget(app.toplevel, "main_window.menu_bar.Help");
    Widget helpBox = activateAndFindDialog(app, help);
    ASSERT_TRUE(first && second && helpBox);
    bool firstGone, secondGone, helpGone;
    watchDestroy(XtParent(first), &firstGone);
    watchDestroy(XtParent(second), &secondGone);
    watchDestroy(XtParent(helpBox), &helpGone);

    activateButton(child(first, XmDIALOG_OK_BUTTON));
    processEvents(app);
    EXPECT_TRUE(firstGone);
    // Fatal, because the lines below use the second dialog's widgets, which would be dangling
    // pointers if it had gone too.
    ASSERT_FALSE(secondGone);
    EXPECT_TRUE(XtIsManaged(second));
    EXPECT_TRUE(isViewable(XtParent(second)));
    ASSERT_FALSE(helpGone);

    // Two dialogs are closed before any events are handled, so their destruction may overlap.
    activateButton(child(helpBox, XmDIALOG_OK_BUTTON));
    activateButton(child(second, XmDIALOG_OK_BUTTON));
    processEvents(app);
    EXPECT_TRUE(helpGone);
    EXPECT_TRUE(secondGone);

    EXPECT_TRUE(isViewable(XtNameToWidget(app.toplevel, "main_window")));
    // The buttons for kf-large and kf-small are both still in the list.
    EXPECT_EQ(fontButtons(app.toplevel).size(), 2u);
    // A closed sample can be opened again from its button.
    Widget again = armAndFindDialog(app, button(app, "kf-large"));
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(isViewable(XtParent(again)));
}

// With showFontName the sample dialog also holds the font's full name, its
// FONT property (what an alias stands for) or else the name it was listed
// under, in a read-only field below the message, wide enough for all of
// it, and a Copy button next to "Close".
struct FontNameCase {
    // `button` serves both as the pattern, which without wildcards lists just that name, and as
    // the name of the widget to arm.
    const char *label;
    std::string button;  // the one name the pattern lists
    std::string shown;
};

void PrintTo(const FontNameCase &c, std::ostream *os) { *os << c.label; }

class FontNameField : public ::testing::TestWithParam<FontNameCase> {};

TEST_P(FontNameField, ShowsTheFullNameReadOnlyAndWholeNextToCopy)
{
    const FontNameCase &c = GetParam();
    App app = startKestrin({"-xrm", "*fontPattern: " + c.button, "-xrm", "*maxLen: -1", "-xrm",
                            "*showFontName: True"});
    Widget box = armAndFindDialog(app, button(app, c.button.c_str()));
    ASSERT_NE(box, nullptr);
    // The title keeps the listed name, even where the field below shows the XLFD that an alias
    // stands for.
    expectTitle(box, c.button);

    Widget field = XtNameToWidget(box, "fontname");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(XtClass(field), xmTextFieldWidgetClass);
    EXPECT_EQ(textFieldValue(field), c.shown);
    Boolean editable = True;
    Dimension margin = 0, shadow = 0, highlight = 0;
    XtVaGetValues(field, XmNeditable, &editable, XmNmarginWidth, &margin, XmNshadowThickness, &shadow,
                  XmNhighlightThickness, &highlight, nullptr);
    EXPECT_FALSE(editable);
    EXPECT_TRUE(isViewable(field));
    XFontStruct *font = firstFont(field);
    ASSERT_NE(font, nullptr);
    // The name must fit what is left between the borders, each counted on both sides: with a
    // margin of 5, a shadow of 2 and a highlight of 2, a field 200 pixels wide would leave 182.
    EXPECT_LE(XTextWidth(font, c.shown.c_str(), static_cast<int>(c.shown.size())),
              XtWidth(field) - 2 * (margin + shadow + highlight));
    Widget message = child(box, XmDIALOG_MESSAGE_LABEL);
    EXPECT_GE(XtY(field), XtY(message) + XtHeight(message));

    Widget copy = XtNameToWidget(box, "Copy");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(XtClass(copy), xmPushButtonWidgetClass);
    EXPECT_EQ(stringResource(copy, XmNlabelString), "Copy");
    EXPECT_TRUE(isViewable(copy));
    Widget ok = child(box, XmDIALOG_OK_BUTTON);
    EXPECT_GT(XtX(copy), XtX(ok));
    // With the next check this says that the two buttons overlap in height and so share a row,
    // without asking for the same top or size.
    EXPECT_LT(XtY(copy), XtY(ok) + XtHeight(ok));
    EXPECT_GT(XtY(copy) + XtHeight(copy), XtY(ok));
    EXPECT_GT(XtY(ok), XtY(field) + XtHeight(field));
}

// The last two cases have no FONT property to read, one because the font lacks it and one because
// no font was loaded; both fall back on the listed name.
INSTANTIATE_TEST_SUITE_P(
    Fonts, FontNameField,
    ::testing::Values(FontNameCase{"AliasShowsItsXlfd", "kf-small", smallName},
                      FontNameCase{"XlfdShowsItself", largeName, largeName},
                      FontNameCase{"NoFontPropertyShowsTheListedName", "knoprop-fixture-small",
                                   "knoprop-fixture-small"},
                      FontNameCase{"UnloadableShowsTheListedName", "kbad-missing", "kbad-missing"}),
    [](const ::testing::TestParamInfo<FontNameCase> &info) { return std::string(info.param.label); });

// Copy leaves its dialog up; "Close", after it, still closes and releases it.
TEST(FontNameField, CopyLeavesTheDialogUpAndCloseStillClosesIt)
{
    App app = startKestrin({"-xrm", "*fontPattern: kf-small", "-xrm", "*showFontName: True"});
    Widget box = armAndFindDialog(app, button(app, "kf-small"));
    ASSERT_NE(box, nullptr);
    Widget copy = XtNameToWidget(box, "Copy");
    ASSERT_NE(copy, nullptr);
    bool gone = false;
    watchDestroy(XtParent(box), &gone);

    activateButton(copy);
    processEvents(app);
    // Fatal, since the box would be a dangling pointer in the checks that follow.
    ASSERT_FALSE(gone) << "Copy closed its dialog";
    EXPECT_TRUE(XtIsManaged(box));
    EXPECT_TRUE(isViewable(XtParent(box)));
    // XmNautoUnmanage is the Motif setting by which a dialog's buttons take it down. It must still
    // be on, so Copy may not keep the dialog up by switching it off; starting from False keeps an
    // unfilled value from passing.
    Boolean autoUnmanage = False;
    XtVaGetValues(box, XmNautoUnmanage, &autoUnmanage, nullptr);
    EXPECT_TRUE(autoUnmanage);

    activateButton(child(box, XmDIALOG_OK_BUTTON));
    processEvents(app);
    EXPECT_TRUE(gone);
}
