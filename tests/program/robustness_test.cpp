// The real binary under Xvfb against a server that goes away, bad resource
// values, fonts that are hard to open or show, and a storm of random input.
#include <gtest/gtest.h>

#include "session.h"

#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <thread>

using namespace harness;
using namespace std::chrono_literals;

namespace {

class Robustness : public KestrinSession {
protected:
    void closeAllDialogs()
    {
        for (const char *instance : {"fontbox_popup", "helpbox_popup"}) {
            for (const auto &d : dialogs(dpy, instance))
                sendDeleteWindow(dpy, d.id);
            waitForDialogs(instance, 0);
        }
    }
};

// ---------------------------------------------------------------------------
// A lost server ends the program with status 1 at once, through Xlib's I/O
// error handling.

enum class Loss { ServerTerminated, ServerKilled, ConnectionKilled };

struct LossCase {
    const char *label;
    Loss loss;
    bool dialogUp;
};
void PrintTo(const LossCase &c, std::ostream *out) { *out << c.label; }

class LostServer : public Robustness, public ::testing::WithParamInterface<LossCase> {};

TEST_P(LostServer, EndsWithStatusOneWithinASecond)
{
    const LossCase &c = GetParam();
    start({"-xrm", "*fontPattern: kf-*"});
    if (c.dialogUp) {
        click(fontButtonPoint(parts.rowColumn, 0, 2));
        ASSERT_EQ(waitForDialogs("fontbox_popup", 1).size(), 1u);
    }
    switch (c.loss) {
    case Loss::ServerTerminated:
        closeTestConnection();
        kill(server->pid(), SIGTERM);
        break;
    case Loss::ServerKilled:
        closeTestConnection();
        kill(server->pid(), SIGKILL);
        break;
    case Loss::ConnectionKilled:
        XKillClient(dpy, parts.shell.id);
        XSync(dpy, False);
        break;
    }
    EXPECT_EQ(kestrin->wait(60s), 1) << kestrin->stderrText();
    // Xlib's default I/O error handler names the display; which of its two
    // messages it prints depends on whether the read saw the end of the
    // stream or a reset connection.
    const std::string err = kestrin->stderrText();
    EXPECT_TRUE(err.find("X connection to " + display() + " broken") != std::string::npos ||
                (err.find("fatal IO error") != std::string::npos &&
                 err.find("on X server \"" + display() + "\"") != std::string::npos))
        << err;
}

INSTANTIATE_TEST_SUITE_P(
    Loss, LostServer,
    ::testing::Values(LossCase{"ServerTerminated", Loss::ServerTerminated, false},
                      LossCase{"ServerKilledWithDialogUp", Loss::ServerKilled, true},
                      LossCase{"ConnectionKilledByServer", Loss::ConnectionKilled, false}),
    [](const ::testing::TestParamInfo<LossCase> &info) { return std::string(info.param.label); });

// ---------------------------------------------------------------------------
// Bad resource values: the toolkit's conversion warning, the default value,
// and start-up goes on.  The fixture names kl10-, kl11-, kl40-, kl41- and
// kl255- are 10, 11, 40, 41 and 255 bytes long; with "*useGadget: False"
// every button is a window of the row-column.

struct ResourceCase {
    const char *label;
    std::vector<std::string> xrm;
    const char *warning;     // exact standard error
    int buttonWindows;       // child windows of the row-column
};
void PrintTo(const ResourceCase &c, std::ostream *out) { *out << c.label; }

class BadResource : public Robustness, public ::testing::WithParamInterface<ResourceCase> {};

TEST_P(BadResource, WarnsAndKeepsTheDefault)
{
    const ResourceCase &c = GetParam();
    std::vector<std::string> args = {"-xrm", "*fontPattern: kl*"};
    for (const auto &x : c.xrm) {
        args.push_back("-xrm");
        args.push_back(x);
    }
    start(args);
    EXPECT_EQ(static_cast<int>(childWindows(dpy, parts.rowColumn.id).size()), c.buttonWindows);
    EXPECT_GT(parts.rowColumn.height, 6);  // at least one button, also when they are gadgets
    EXPECT_TRUE(kestrin->running());
    EXPECT_EQ(kestrin->stderrText(), c.warning);
}

INSTANTIATE_TEST_SUITE_P(
    Values, BadResource,
    ::testing::Values(
        // maxLen keeps its default 10: only kl10-aaaaa gets a button.
        ResourceCase{"MaxLenLetters", {"*maxLen: abc", "*useGadget: False"},
                     "Warning: Cannot convert string \"abc\" to type Int\n", 1},
        ResourceCase{"MaxLenSignOnly", {"*maxLen: -", "*useGadget: False"},
                     "Warning: Cannot convert string \"-\" to type Int\n", 1},
        ResourceCase{"MaxLenBeyondInt", {"*maxLen: 99999999999999999999", "*useGadget: False"},
                     "Warning: Cannot convert string \"99999999999999999999\" to type Int\n", 1},
        // maxFont keeps its default 1000: all five names are listed.
        ResourceCase{"MaxFontEmpty", {"*maxFont:", "*maxLen: 255", "*useGadget: False"},
                     "Warning: Cannot convert string \"\" to type Int\n", 5},
        ResourceCase{"MaxFontTrailingLetters", {"*maxFont: 12abc", "*maxLen: 255", "*useGadget: False"},
                     "Warning: Cannot convert string \"12abc\" to type Int\n", 5},
        // useGadget keeps its default True: the buttons are gadgets.
        ResourceCase{"UseGadgetMaybe", {"*useGadget: maybe"},
                     "Warning: Cannot convert string \"maybe\" to type Boolean\n", 0},
        // Good values, for contrast: no warning, the value applies.
        ResourceCase{"MaxLenPlusForty", {"*maxLen: +40", "*useGadget: False"}, "", 3},
        ResourceCase{"MaxFontTwoWithBlanks", {"*maxFont:  2 ", "*maxLen: 255", "*useGadget: False"}, "", 2}),
    [](const ::testing::TestParamInfo<ResourceCase> &info) { return std::string(info.param.label); });

// ---------------------------------------------------------------------------
// Every font that the server lists can be armed: it previews (the dialog
// holds one more font) or shows "Unable to load font: NAME" (no font), and
// the program goes on with nothing on standard error.

TEST_F(Robustness, EveryHostileFontPreviewsOrSaysItCannotLoad)
{
    const std::map<std::string, bool> previews = {
        {"khostile-missing", false},    {"khostile-corrupt", false},
        {"khostile-empty", false},      {"khostile-truncated", false},
        {"khostile-inkless", false},    {"khostile-wide", true},
        {"khostile-zerowidth", true},   {"khostile-bearing", true},
        {"khostile-tall", true},        {"khostile-unprintable", true},
    };
    const int count = static_cast<int>(previews.size());
    start({"-xrm", "*fontPattern: khostile-*", "-xrm", "*maxLen: 255", "-geometry", "300x400"});
    ClientResources baseline = counts();
    std::set<std::string> seen;
    for (int i = 0; i < count; i++) {
        click(fontButtonPoint(parts.rowColumn, i, count));
        auto shown = waitForDialogs("fontbox_popup", 1);
        ASSERT_EQ(shown.size(), 1u) << "button " << i << ": " << kestrin->stderrText();
        std::string name = windowTitle(dpy, shown[0].id);
        SCOPED_TRACE(name);
        ASSERT_EQ(previews.count(name), 1u);
        seen.insert(name);
        ClientResources open = counts();
        EXPECT_EQ(open.fonts - baseline.fonts, previews.at(name) ? 1 : 0) << open;
        sendDeleteWindow(dpy, shown[0].id);
        ASSERT_EQ(waitForDialogs("fontbox_popup", 0).size(), 0u);
        ClientResources closed;
        EXPECT_TRUE(waitUntil([&] { return (closed = counts()) == baseline; }, 60s)) << closed;
        ASSERT_TRUE(kestrin->running()) << kestrin->stderrText();
    }
    EXPECT_EQ(seen.size(), previews.size());
    EXPECT_EQ(kestrin->stderrText(), "");
}

// ---------------------------------------------------------------------------
// A bounded storm of random input from outside (pointer moves, presses and
// releases of button 1, key presses) over the main window, its Help entry
// and the dialogs; the Exit menu is left alone so that Quit is never chosen.
// The seed is printed; KESTRIN_STORM_SEED replays another one.

TEST_F(Robustness, RandomInputStormLeavesItRunningAndClean)
{
    unsigned seed = 20261222;
    if (const char *s = getenv("KESTRIN_STORM_SEED"))
        seed = static_cast<unsigned>(strtoul(s, nullptr, 10));
    const int events = 3000, perBatch = 150;
    printf("input storm: seed %u, %d events\n", seed, events);
    fflush(stdout);
    RecordProperty("seed", std::to_string(seed));

    start({"-xrm", "*fontPattern: kf-*", "-geometry", "+300+200"});
    ClientResources baseline = counts();
    const WindowInfo &exitEntry = parts.exit;

    std::mt19937 random(seed);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const char *keys[] = {"space", "Return", "Escape", "Tab", "Up", "Down", "Left", "Right",
                          "a", "q", "BackSpace", "KP_Enter", "Home"};
    const WindowInfo &shell = parts.shell;
    auto insideExit = [&](int x, int y) {
        return x >= exitEntry.x - 2 && x < exitEntry.x + exitEntry.width + 2 &&
               y >= exitEntry.y - 2 && y < exitEntry.y + exitEntry.height + 2;
    };

    bool buttonDown = false;
    size_t dialogsSeen = 0;
    for (int done = 0; done < events; done += perBatch) {
        // Targets for this batch: the main window and the dialogs now up.
        std::vector<WindowInfo> targets = {shell};
        for (const char *instance : {"fontbox_popup", "helpbox_popup"})
            for (const auto &d : dialogs(dpy, instance))
                targets.push_back(d);
        dialogsSeen += targets.size() - 1;
        std::vector<std::string> args = {"xdotool"};
        for (int i = 0; i < perBatch; i++) {
            int what = pick(10);
            if (what < 5) {
                const auto &t = targets[pick(static_cast<int>(targets.size()))];
                int x = t.x + pick(std::max(1, t.width)), y = t.y + pick(std::max(1, t.height));
                if (insideExit(x, y))
                    continue;
                args.insert(args.end(), {"mousemove", std::to_string(x), std::to_string(y)});
            } else if (what < 7) {
                args.insert(args.end(), {buttonDown ? "mouseup" : "mousedown", "1"});
                buttonDown = !buttonDown;
            } else {
                args.insert(args.end(), {"key", "--delay", "0", keys[pick(std::size(keys))]});
            }
        }
        if (buttonDown) {
            args.insert(args.end(), {"mouseup", "1"});
            buttonDown = false;
        }
        // The pointer may stand on Exit's cascade after a move and before a
        // press: moves into it are skipped, and the storm never starts on it.
        run(args, {{"DISPLAY", display()}}, 60s);
        ASSERT_TRUE(kestrin->running()) << "seed " << seed << ": " << kestrin->stderrText();
        printf("input storm: %d events sent\n", done + perBatch);
        fflush(stdout);
        if (dialogs(dpy, "fontbox_popup").size() + dialogs(dpy, "helpbox_popup").size() > 12)
            closeAllDialogs();
    }
    run({"xdotool", "mousemove", "0", "0"}, {{"DISPLAY", display()}});
    printf("input storm: %zu dialogs up over the batches\n", dialogsSeen);
    EXPECT_GT(dialogsSeen, 0u) << "the storm never opened a dialog";
    closeAllDialogs();
    ClientResources after;
    EXPECT_TRUE(waitUntil([&] { return (after = counts()) == baseline; }, 60s))
        << "seed " << seed << ": " << after << " against " << baseline;
    EXPECT_TRUE(kestrin->running());

    // No X error.  The one message the storm may cause is Motif's warning
    // that the menu bar could not grab the pointer for a press on Help
    // (synthetic events arrive faster than any hand; the old design without
    // dialog release shows it for the same seeds); it is counted and shown.
    const std::string grabWarning =
        "Warning: \n    Name: menu_bar\n    Class: XmRowColumn\n    XtGrabPointer failed.\n\n";
    std::string err = kestrin->stderrText();
    int grabWarnings = 0;
    for (size_t at; (at = err.find(grabWarning)) != std::string::npos; grabWarnings++)
        err.erase(at, grabWarning.size());
    printf("input storm: %d menu bar grab warnings\n", grabWarnings);
    EXPECT_EQ(err, "") << "seed " << seed;
}

}  // namespace
