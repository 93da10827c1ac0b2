// The repository's application-defaults file, read by the toolkit as the
// class defaults of Quillane, sizes the scrolled list and asks for every
// name the server has (maxFont 65535, the most one request returns) with a
// button for each (maxLen -1), and changes nothing else that the program
// fixes: the other application
// resources keep their built-in values, and names, labels, titles and
// texts stay.
#include <gtest/gtest.h>

#include "inprocess.h"
#include "fonts/clientfont.h"
#include "windows/appdata.h"
#include "windows/clientlist.h"
#include "windows/sample/dialog.h"

#include <Xm/ComboBox.h>
#include <Xm/MessageB.h>
#include <Xm/XmP.h>

#include <dlfcn.h>
#include <pthread.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#ifndef KESTRIN_APPDEFAULTS_FILE
#error "KESTRIN_APPDEFAULTS_FILE must name app-defaults/Quillane"
#endif

using namespace harness;

namespace {

// What a user sees of the program apart from sizes and colours.
struct Seen {
    std::string fontPattern;
    int maxFont = 0, maxLen = 0;
    bool useGadget = false;
    std::vector<std::string> labels;  // widget path = label, then font buttons
    std::vector<std::string> dialogTexts;
    std::string message;  // the main window's message line, if any
    int listWidth = 0, listHeight = 0, shellWidth = 0, shellHeight = 0;
    int boxRows = 0, rowOfBoxes = 0;  // the field boxes' rows, and the distance from one to the next
};

std::string dialogText(Widget box)
{
    Widget ok = XmMessageBoxGetChild(box, XmDIALOG_OK_BUTTON);
    return XtName(box) + std::string(": ") + stringResource(box, XmNdialogTitle) + " | " +
           stringResource(box, XmNmessageString) + " | " + stringResource(ok, XmNlabelString);
}

void timedOut(XtPointer fired, XtIntervalId *) { *static_cast<bool *>(fired) = true; }

Seen see(const App &app)
{
    Seen s;
    s.fontPattern = appData.fontPattern;
    s.maxFont = appData.maxFont;
    s.maxLen = appData.maxLen;
    s.useGadget = appData.useGadget;
    for (const char *path : {"*menu_bar.Exit", "*menu_bar.Help", "*menu_pane.Quit"}) {
        Widget w = XtNameToWidget(app.toplevel, path);
        s.labels.push_back(std::string(path) + " = " + (w ? stringResource(w, XmNlabelString) : "(none)"));
    }
    String title = nullptr;
    XtVaGetValues(app.toplevel, XtNtitle, &title, nullptr);
    s.labels.push_back(std::string("title = ") + (title ? title : "(none)"));
    std::vector<Widget> buttons = fontButtons(app.toplevel);
    for (Widget b : buttons)
        s.labels.push_back(std::string(XtName(b)) + " = " + stringResource(b, XmNlabelString));
    s.dialogTexts.push_back(dialogText(createHelpDialog(XtNameToWidget(app.toplevel, "*menu_bar.Help"))));
    if (!buttons.empty())
        s.dialogTexts.push_back(dialogText(createFontDialog(buttons.front())));

    if (Widget message = messageWindowOf(app.toplevel))
        s.message = stringResource(message, XmNlabelString);

    // The field boxes are made once the window is mapped, when the program is next idle.
    if (Widget row = XtNameToWidget(app.toplevel, "*filter_bar.fields")) {
        EXPECT_TRUE(waitUntil([&] {
            bool fired = false;
            XtAppAddTimeOut(app.context, 10, timedOut, &fired);
            while (!fired)
                XtAppProcessEvent(app.context, XtIMAll);
            return XtNameToWidget(row, "charset") != nullptr;
        })) << "no field boxes";
        processEvents(app);
        std::set<int> rows;
        for (Widget box : childrenOf(row))
            if (XmIsComboBox(box))
                rows.insert(XtY(box));
        s.boxRows = static_cast<int>(rows.size());
        if (rows.size() > 1)
            s.rowOfBoxes = *std::next(rows.begin()) - *rows.begin();
    }

    Dimension w = 0, h = 0;
    XtVaGetValues(XtNameToWidget(app.toplevel, "*swindow"), XtNwidth, &w, XtNheight, &h, nullptr);
    s.listWidth = w;
    s.listHeight = h;
    XtVaGetValues(app.toplevel, XtNwidth, &w, XtNheight, &h, nullptr);
    s.shellWidth = w;
    s.shellHeight = h;
    return s;
}

}  // namespace

TEST(AppDefaults, SizesTheListAsksForEveryNameAndKeepsEverythingTheProgramFixes)
{
    // The default pattern on purpose: a value on the command line would hide
    // one set in the file.  The fixture fonts hold more names than one
    // request returns, so both lists may be cut, and say so.
    // The file lets every name have a button (maxLen -1): so does the
    // bare program here, which lists the first 1,000 of them.
    Seen bare = see(startKestrin({"-xrm", "*maxLen: -1"}));
    installClassDefaults(KESTRIN_APPDEFAULTS_FILE);
    Seen with = see(startKestrin());

    EXPECT_EQ(bare.maxFont, 1000);
    EXPECT_EQ(with.maxFont, 65535);
    EXPECT_EQ(bare.message, "The server listed 1,000 names, as many as maxFont asks for: the list "
                            "may be cut; raise maxFont");
    EXPECT_EQ(with.message, "The server listed 65,535 names, the most one request returns: the list "
                            "may be cut; narrow fontPattern");
    EXPECT_EQ(with.fontPattern, "*");
    EXPECT_EQ(with.maxLen, -1);
    EXPECT_TRUE(with.useGadget);
    EXPECT_EQ(with.fontPattern, bare.fontPattern);
    // The same widgets and buttons, in the same order; the file's list goes on past 1,000.
    ASSERT_GT(with.labels.size(), bare.labels.size());
    EXPECT_TRUE(std::equal(bare.labels.begin(), bare.labels.end(), with.labels.begin()));
    // The help keeps its title, text and Close, and after the text tells
    // of the additions the file turns on (dialog_test's HelpAdditions
    // checks what); the sample dialog's texts are the same.
    ASSERT_EQ(with.dialogTexts.size(), bare.dialogTexts.size());
    const std::string &bareHelp = bare.dialogTexts.front(), &withHelp = with.dialogTexts.front();
    size_t textEnd = bareHelp.rfind(" | ");
    EXPECT_EQ(withHelp.substr(0, textEnd + 1), bareHelp.substr(0, textEnd) + "\n");
    EXPECT_EQ(withHelp.substr(withHelp.rfind(" | ")), bareHelp.substr(textEnd));
    EXPECT_TRUE(std::equal(bare.dialogTexts.begin() + 1, bare.dialogTexts.end(),
                           with.dialogTexts.begin() + 1));
    ASSERT_GE(with.labels.size(), 5u) << "no font button to compare";

    EXPECT_GT(with.listWidth, bare.listWidth);
    EXPECT_GT(with.listHeight, bare.listHeight);
    // About 640x480, and a third row of field boxes: the file lists client
    // faces too, with their kind and language boxes.
    EXPECT_EQ(with.boxRows, 3);
    EXPECT_GT(with.rowOfBoxes, 0);
    EXPECT_NEAR(with.shellWidth, 640, 20);
    EXPECT_NEAR(with.shellHeight - with.rowOfBoxes, 480, 30);
}

// ---------------------------------------------------------------------------
// The client-side fonts: the file turns them on; the program's own defaults
// leave every part of them out.

// Threads the process starts (the program's: the thread that waits for
// fontconfig), counted on their way to the C library's pthread_create.
static int threadsStarted = 0;

extern "C" int pthread_create(pthread_t *thread, const pthread_attr_t *attr,
                              void *(*start)(void *), void *arg)
{
    using Create = int (*)(pthread_t *, const pthread_attr_t *, void *(*)(void *), void *);
    static Create real = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
    threadsStarted++;
    return real(thread, attr, start, arg);
}

namespace {

// A fontconfig configuration of this process alone (a copy of the fixture
// faces' one, in FONTCONFIG_FILE), and whether anything opened it since:
// fontconfig reads it at its first call that needs the configuration.
class OwnFontconfig {
public:
    OwnFontconfig()
    {
        path_ = makeTempDir("fontconfig") + "/fonts.conf";
        std::ifstream from(clientFixtureConfig());
        std::ofstream to(path_);
        to << from.rdbuf();
        to.close();
        setenv("FONTCONFIG_FILE", path_.c_str(), 1);
        watch_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        EXPECT_GE(watch_, 0);
        EXPECT_GE(inotify_add_watch(watch_, path_.c_str(), IN_OPEN), 0);
    }
    ~OwnFontconfig() { close(watch_); }
    bool opened()
    {
        alignas(inotify_event) char events[4096];
        while (read(watch_, events, sizeof events) > 0)
            opened_ = true;
        return opened_;
    }

private:
    std::string path_;
    int watch_ = -1;
    bool opened_ = false;
};

// Runs the main loop until the field boxes are made: once the main window
// is mapped, when the program is next idle (and after the map's handlers
// have asked fontconfig, if anything does).
void awaitBoxes(const App &app)
{
    ASSERT_TRUE(waitUntil([&] {
        bool fired = false;
        XtAppAddTimeOut(app.context, 10, timedOut, &fired);
        while (!fired)
            XtAppProcessEvent(app.context, XtIMAll);
        return XtNameToWidget(app.toplevel, "*fields.charset") != nullptr;
    })) << "no field boxes";
    processEvents(app);
}

}  // namespace

// With the file, the fixture faces follow the server's names in the list,
// and the kind box, first in the row, counts both kinds.
TEST(AppDefaults, ListTheClientFacesAfterTheServerNamesWithTheirKindBox)
{
    OwnFontconfig fontconfig;
    installClassDefaults(KESTRIN_APPDEFAULTS_FILE);
    App app = startKestrin({"-xrm", "*fontPattern: kf-*"});
    ASSERT_NO_FATAL_FAILURE(awaitBoxes(app));
    Widget rowColumn = rowColumnOf(app.toplevel);
    ASSERT_TRUE(waitUntil([&] {
        while (XtAppPending(app.context))
            XtAppProcessEvent(app.context, XtIMAll);
        return !clientFontsAwaited(rowColumn);
    })) << "fontconfig's answer never came";
    completeFontList(app);
    processEvents(app);

    EXPECT_TRUE(fontconfig.opened());
    // The one thread that asks fontconfig (and names the faces' languages).
    EXPECT_EQ(threadsStarted, 1);
    std::vector<std::string> server = listedFonts(app.toplevel, "kf-*", 65535), faces;
    std::string problem;
    std::unique_ptr<ClientFontListing> listing = listClientFonts(":", &problem);
    ASSERT_TRUE(listing) << problem;
    for (size_t i = 0; i < listing->size(); i++)
        faces.push_back(listing->label(i));
    ASSERT_EQ(server.size(), 2u);
    ASSERT_GE(faces.size(), 5u) << "the fixture faces are not there";
    std::vector<std::string> expected = server;
    expected.insert(expected.end(), faces.begin(), faces.end());
    EXPECT_EQ(fontButtonNames(app.toplevel), expected);
    EXPECT_EQ(messageWindowOf(app.toplevel), nullptr) << "the line stays";

    Widget row = XtNameToWidget(app.toplevel, "*filter_bar.fields");
    ASSERT_NE(row, nullptr);
    std::vector<Widget> children = childrenOf(row);
    ASSERT_GE(children.size(), 2u);
    EXPECT_STREQ(XtName(children[0]), "kind_label");
    EXPECT_STREQ(XtName(children[1]), "kind");
    EXPECT_EQ(drawnItems(children[1]),
              (std::vector<std::string>{"any", "server (2)",
                                        "client (" + std::to_string(faces.size()) + ")"}));
    EXPECT_STREQ(XtName(children.back()), "language");
}

// Without the file (the field boxes asked for by hand), no part of the
// client-side fonts is there: no face in the list, no kind or language box,
// no thread, and fontconfig never reads its configuration, which holds
// faces.
TEST(AppDefaults, WithoutTheFileNoClientFontIsAskedFor)
{
    OwnFontconfig fontconfig;
    App app = startKestrin({"-xrm", "*fontPattern: kf-*", "-xrm", "*showFilter: True", "-xrm",
                            "*showFields: True", "-xrm", "*showFontName: True"});
    ASSERT_NO_FATAL_FAILURE(awaitBoxes(app));
    EXPECT_EQ(fontButtonNames(app.toplevel), listedFonts(app.toplevel, "kf-*", 65535));
    EXPECT_EQ(XtNameToWidget(app.toplevel, "*fields.kind"), nullptr);
    EXPECT_EQ(XtNameToWidget(app.toplevel, "*fields.language"), nullptr);
    EXPECT_EQ(childrenOf(XtNameToWidget(app.toplevel, "*filter_bar.fields")).size(), 16u);
    EXPECT_FALSE(clientFontsAwaited(rowColumnOf(app.toplevel)));
    // A server font's sample dialog leaves fontconfig alone too.
    std::vector<Widget> buttons = fontButtons(app.toplevel);
    ASSERT_FALSE(buttons.empty());
    armButton(buttons.front());
    processEvents(app);
    EXPECT_EQ(threadsStarted, 0);
    EXPECT_FALSE(fontconfig.opened()) << "fontconfig read its configuration";
}
