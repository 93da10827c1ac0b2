// The background check of the server fonts' glyphs (src/windows/fontcheck.h)
// in an application of the test's own against a private Xvfb: verdicts on
// the fixture fonts (holes, no table, another charset's code, fonts that
// cannot be loaded), no request for a font checked before (counted through
// bench/relay), a new question stopping the old, and input answered while
// a check runs.
#include <gtest/gtest.h>

#include "display_fixture.h"
#include "harness.h"
#include "inprocess.h"

#include "windows/fontcheck.h"

#include <X11/Intrinsic.h>
#include <X11/Shell.h>
#include <X11/StringDefs.h>
#include <X11/extensions/XTest.h>

#include <signal.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

namespace {

/* A bare Xt application on the test's server: a shell at 0,0, mapped. */
class CheckApp : public harness::WithPrivateDisplay<> {
protected:
    void SetUp() override
    {
        harness::WithPrivateDisplay<>::SetUp();
        XtToolkitInitialize();
        app = XtCreateApplicationContext();
        int argc = 1;
        char name[] = "fontcheck_test";
        char *argv[] = {name, nullptr};
        appDisplay = XtOpenDisplay(app, display().c_str(), "fontcheck_test", "Fontcheck", nullptr, 0,
                                   &argc, argv);
        ASSERT_NE(appDisplay, nullptr);
        XSetErrorHandler([](Display *, XErrorEvent *) {
            ++xlibErrors;
            return 0;
        });
        Arg args[4];
        XtSetArg(args[0], XtNwidth, 200);
        XtSetArg(args[1], XtNheight, 200);
        XtSetArg(args[2], XtNx, 0);
        XtSetArg(args[3], XtNy, 0);
        shell = XtAppCreateShell("fontcheck_test", "Fontcheck", applicationShellWidgetClass, appDisplay,
                                 args, 4);
        XtRealizeWidget(shell);
        XtPopup(shell, XtGrabNone);
        XSync(appDisplay, False);
        names = listed();
    }
    void TearDown() override
    {
        if (check)
            destroyFontCheck(check);
        harness::WithPrivateDisplay<>::TearDown();
    }

    std::vector<std::string> listed()
    {
        int count = 0;
        char **list = XListFonts(dpy, "*", 65535, &count);
        std::vector<std::string> result(list, list + count);
        XFreeFontNames(list);
        return result;
    }
    size_t indexOf(const std::string &name) const
    {
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == name)
                return i;
        ADD_FAILURE() << name << " is not listed";
        return 0;
    }
    std::vector<std::pair<size_t, std::string>> order(const std::vector<std::string> &fonts) const
    {
        std::vector<std::pair<size_t, std::string>> result;
        for (const std::string &name : fonts)
            result.emplace_back(indexOf(name), name);
        return result;
    }
    std::vector<std::pair<size_t, std::string>> everyFont() const
    {
        std::vector<std::pair<size_t, std::string>> result;
        for (size_t i = 0; i < names.size(); ++i)
            result.emplace_back(i, names[i]);
        return result;
    }
    /* Runs the main loop until `done`; 60 s is only a bound. */
    void runUntil(const std::function<bool()> &done)
    {
        EXPECT_TRUE(harness::runMainLoopUntil(app, done)) << "the main loop waited 60 s";
    }
    /* Asks and runs the question to its end; the verdicts by font. */
    std::map<size_t, FontVerdict> askAndWait(const std::vector<int32_t> &codePoints,
                                             std::vector<std::pair<size_t, std::string>> fonts)
    {
        std::map<size_t, FontVerdict> verdicts;
        checkFonts(check, codePoints, std::move(fonts), [&](const FontVerdicts &batch, const FontCheckProgress &) {
            for (auto &[font, verdict] : batch)
                EXPECT_TRUE(verdicts.emplace(font, verdict).second) << "a second verdict for " << names[font];
        });
        runUntil([&] { return !fontCheckRunning(check); });
        return verdicts;
    }

    XtAppContext app = nullptr;
    Display *appDisplay = nullptr;
    Widget shell = nullptr;
    FontCheck *check = nullptr;
    std::vector<std::string> names;
    static int xlibErrors;
};
int CheckApp::xlibErrors = 0;

class FixtureCheck : public CheckApp {
protected:
    std::string fontPath() const override { return harness::fixtureFontPath({"glyphs", "hostile", "main"}); }
};

const char *const unloadable[] = {"khostile-missing", "khostile-corrupt", "khostile-empty",
                                  "khostile-truncated", "kbad-missing", "kbad-corrupt"};

const int32_t zhe = 0x416, boxHorizontal = 0x2500, euro = 0x20ac;

struct Question {
    std::vector<int32_t> asked;
    std::map<std::string, FontVerdict> verdicts; /* the unloadable fonts' besides */
    long notKnown;
};

/*
 * Each question on the glyph fixtures, the aliases of the small font and
 * the fonts that cannot be loaded: a hole at the code asked (kglyph-holes
 * has none at 0x40-0x4f), no table (kglyph-cells: every code of its range,
 * kglyph-cellgaps: cannot tell), a character at another code in another
 * charset (─ is 0x80 in KOI8-R, U+2500 in iso10646-1), a charset the
 * alias's properties do not tell (kf-small).
 */
TEST_F(FixtureCheck, VerdictsOfTheFixtureFonts)
{
    using V = FontVerdict;
    const Question questions[] = {
        {{'A'},
         {{"kglyph-holes", V::hasNot}, {"kglyph-single", V::has}, {"kglyph-cells", V::has},
          {"kglyph-cellgaps", V::notKnown}, {"kglyph-koi8", V::has}, {"kglyph-unicode", V::has},
          {"kf-small", V::notKnown}},
         2},
        {{'?'}, {{"kglyph-holes", V::has}, {"kglyph-single", V::hasNot}, {"kglyph-cellgaps", V::notKnown}}, 1},
        {{zhe},
         {{"kglyph-koi8", V::has}, {"kglyph-unicode", V::hasNot}, {"kglyph-holes", V::hasNot},
          {"kglyph-cellgaps", V::hasNot}},
         0},
        {{boxHorizontal}, {{"kglyph-koi8", V::has}, {"kglyph-unicode", V::has}, {"kglyph-cells", V::hasNot}}, 0},
        {{euro, 'A'},
         {{"kglyph-unicode", V::has}, {"kglyph-koi8", V::hasNot}, {"kglyph-cellgaps", V::hasNot},
          {"kglyph-holes", V::hasNot}},
         0},
    };
    check = makeFontCheck(shell, names.size());
    for (const Question &q : questions) {
        std::vector<std::string> fonts(std::begin(unloadable), std::end(unloadable));
        for (auto &[name, verdict] : q.verdicts)
            fonts.push_back(name);
        std::map<size_t, FontVerdict> verdicts = askAndWait(q.asked, order(fonts));
        EXPECT_EQ(verdicts.size(), fonts.size());
        for (auto &[name, verdict] : q.verdicts)
            EXPECT_EQ(int(verdicts[indexOf(name)]), int(verdict)) << name << " for U+" << std::hex << q.asked[0];
        for (const char *name : unloadable)
            EXPECT_EQ(verdicts[indexOf(name)], FontVerdict::unloadable) << name;
        const FontCheckProgress &progress = fontCheckProgress(check);
        EXPECT_EQ(progress.checked, long(fonts.size()));
        EXPECT_EQ(progress.notKnown, q.notKnown);
        EXPECT_EQ(progress.unloadable, 6);
    }
    /* Asked of the server once each: the questions after the first asked only the fonts new to them. */
    long checked = 0;
    for (size_t i = 0; i < names.size(); ++i)
        checked += fontCheckBits(check).checked(i);
    EXPECT_EQ(fontCheckRequests(check), checked);
    EXPECT_EQ(xlibErrors, 0) << "an error of the check reached Xlib";
    XSync(appDisplay, False);
    EXPECT_EQ(xlibErrors, 0);
}

/* The counting line's text, while it runs and once it is done. */
TEST(CheckingText, ProgressNotKnownAndUnloadable)
{
    struct {
        FontCheckProgress progress;
        const char *text;
    } cases[] = {
        {{1200, 4300, 0, 0}, "Checking fonts for U+20B9: 1,200 of 4,300"},
        {{1200, 4300, 12, 3}, "Checking fonts for U+20B9: 1,200 of 4,300; 12 not known; 3 cannot be loaded"},
        {{4300, 4300, 266, 0}, "266 not known"},
        {{4300, 4300, 0, 48}, "48 cannot be loaded"},
        {{4300, 4300, 0, 0}, ""},
    };
    for (auto &c : cases)
        EXPECT_EQ(checkingText("U+20B9", c.progress), c.text);
}

/* The bytes the relay's clients have sent so far, by client, as it tells them on SIGUSR1. */
std::map<int, unsigned long long> relayUpBytes(harness::Process &relay)
{
    size_t before = relay.stdoutText().size();
    kill(relay.pid(), SIGUSR1);
    EXPECT_TRUE(harness::waitUntil(
        [&] { return relay.stdoutText().find("counted", before) != std::string::npos; }));
    std::map<int, unsigned long long> up;
    std::string text = relay.stdoutText().substr(before);
    int client;
    unsigned long long bytes, down;
    for (size_t at = 0; (at = text.find("client ", at)) != std::string::npos; ++at)
        if (sscanf(text.c_str() + at, "client %d up %llu down %llu", &client, &bytes, &down) == 3)
            up[client] = bytes;
    return up;
}

/*
 * Through the relay, where every byte the check sends is counted: after a
 * question on the fixture fonts, another character on the same fonts and
 * the first again send nothing, and answer as the first check did.
 */
TEST_F(FixtureCheck, KeptAnswersSendNoRequest)
{
    harness::Relay relay(KESTRIN_RELAY_PATH, display(), "0", "fontcheck_test");
    ASSERT_TRUE(relay.ready());
    const std::string &far = relay.display();
    check = makeFontCheck(shell, names.size(), far.c_str());
    std::map<size_t, FontVerdict> first = askAndWait({'A'}, everyFont());
    ASSERT_EQ(first.size(), names.size());
    EXPECT_EQ(fontCheckRequests(check), long(names.size()));
    std::map<int, unsigned long long> before = relayUpBytes(relay.process());
    ASSERT_EQ(before.size(), 1u) << "the check's connection alone passes the relay";
    EXPECT_GT(before.begin()->second, 0u);

    std::map<size_t, FontVerdict> other = askAndWait({zhe}, everyFont());
    std::map<size_t, FontVerdict> again = askAndWait({'A'}, everyFont());
    EXPECT_EQ(other[indexOf("kglyph-koi8")], FontVerdict::has);
    EXPECT_EQ(other[indexOf("kglyph-unicode")], FontVerdict::hasNot);
    EXPECT_EQ(again, first);
    EXPECT_EQ(fontCheckRequests(check), long(names.size()));
    EXPECT_EQ(relayUpBytes(relay.process()), before);
}

/* The standard Debian set: enough fonts that a question runs over many turns of the main loop. */
class DebianCheck : public CheckApp {
protected:
    std::string fontPath() const override { return harness::debianFontPath("large"); }
};

/*
 * A new question while the first runs: the first's callback hears no more,
 * none of its fonts not yet sent is asked (the fonts asked after the new
 * question are the new one's alone), and the new one's fonts all answer.
 */
TEST_F(DebianCheck, NewQuestionStopsTheOld)
{
    ASSERT_GT(names.size(), 3000u);
    check = makeFontCheck(shell, names.size());
    bool stopped = false;
    long afterStop = 0;
    checkFonts(check, {'A'}, everyFont(), [&](const FontVerdicts &, const FontCheckProgress &) {
        if (stopped)
            ++afterStop;
    });
    runUntil([&] { return fontCheckProgress(check).checked >= 10; });
    ASSERT_TRUE(fontCheckRunning(check));
    long askedAtStop = fontCheckRequests(check);
    stopped = true;
    std::vector<std::pair<size_t, std::string>> last;
    for (size_t i = names.size() - 5; i < names.size(); ++i)
        last.emplace_back(i, names[i]);
    std::map<size_t, FontVerdict> verdicts = askAndWait({'B'}, last);
    EXPECT_EQ(verdicts.size(), 5u);
    EXPECT_EQ(afterStop, 0);
    EXPECT_LE(fontCheckRequests(check), askedAtStop + 5);
    long checked = 0;
    for (size_t i = 0; i < names.size(); ++i)
        checked += fontCheckBits(check).checked(i);
    EXPECT_LE(checked, askedAtStop + 5);
    EXPECT_LT(checked, long(names.size()) / 2);
}

/*
 * A press while the check runs is handled before the check ends: sent
 * through XTEST once the first fonts are answered, it is dispatched while
 * fonts are still awaited, and the check then ends with every verdict.
 */
TEST_F(DebianCheck, InputAnsweredWhileChecking)
{
    ASSERT_GT(names.size(), 3000u);
    static long checkedAtPress;
    static const FontCheck *running;
    checkedAtPress = -1;
    XtAddEventHandler(shell, ButtonPressMask, False,
                      [](Widget, XtPointer, XEvent *, Boolean *) {
                          checkedAtPress = fontCheckRunning(running) ? fontCheckProgress(running).checked : -2;
                      },
                      nullptr);
    XSync(appDisplay, False); /* the shell's ButtonPressMask in force before any press */
    check = makeFontCheck(shell, names.size());
    running = check;
    long checked = 0, sentAt = -1;
    checkFonts(check, {'A'}, everyFont(), [&](const FontVerdicts &batch, const FontCheckProgress &) {
        checked += long(batch.size());
    });
    runUntil([&] {
        if (sentAt < 0 && fontCheckProgress(check).checked > 0) {
            sentAt = fontCheckProgress(check).checked;
            XTestFakeMotionEvent(dpy, -1, 100, 100, 0);
            XTestFakeButtonEvent(dpy, 1, True, 0);
            XTestFakeButtonEvent(dpy, 1, False, 0);
            XFlush(dpy);
        }
        return !fontCheckRunning(check);
    });
    EXPECT_EQ(checked, long(names.size()));
    ASSERT_GE(sentAt, 0);
    EXPECT_GE(checkedAtPress, sentAt) << "the press was not handled while the check ran";
    EXPECT_LT(checkedAtPress, long(names.size()));
}

}  // namespace
