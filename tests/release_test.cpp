// Closed dialogs give back what they hold: the real binary under Xvfb, its
// server resources counted with the X-Resource extension.
#include <gtest/gtest.h>

#include "drive.h"
#include "harness.h"
#include "xres.h"

#include <algorithm>
#include <thread>

using namespace harness;
using namespace std::chrono_literals;

namespace {

// Drives the kestrin binary on a private X server and prints what its client holds on the server
// before, during and after a dialog is open. A case calls start() first: it launches the program
// and fills in mainWindow and buttons, which the counting and the clicks rely on. TearDown ends
// the program before it reads the error count and closes the connection.
class Release : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Also sets the count of unexpected errors to zero, so TearDown judges this case alone.
        tolerateVanishingWindows();
        resources = makeHermeticEnvironment();
        server = std::make_unique<XServer>();
        dpy = XOpenDisplay(server->display().c_str());
        ASSERT_NE(dpy, nullptr);
    }
    void TearDown() override
    {
        kestrin.reset();
        EXPECT_EQ(unexpectedXErrors(), 0);
        if (dpy)
            XCloseDisplay(dpy);
    }

    // Starts kestrin on the two fixture fonts kf-large and kf-small.
    void start(std::vector<std::string> args = {})
    {
        std::vector<std::string> argv = {kestrinBinary(), "-xrm", "*fontPattern: kf-*"};
        argv.insert(argv.end(), args.begin(), args.end());
        kestrin = std::make_unique<Process>(argv, std::map<std::string, std::optional<std::string>>{
                                                      {"DISPLAY", server->display()}});
        auto shell = waitForMainShell(dpy);
        ASSERT_TRUE(shell);
        mainWindow = shell->id;
        auto rc = rowColumn(dpy, mainWindow);
        ASSERT_TRUE(rc);
        buttons = *rc;
    }

    ClientResources counts()
    {
        XSync(dpy, False);
        auto r = clientResources(dpy, mainWindow);
        EXPECT_TRUE(r);
        return r.value_or(ClientResources{});
    }

    // Returns the last list seen even when the wait times out, so callers that need n dialogs
    // check the size themselves. An n of 0 waits until none is mapped.
    std::vector<WindowInfo> waitForDialogs(const std::string &instance, size_t n)
    {
        std::vector<WindowInfo> found;
        waitUntil([&] { return (found = dialogs(dpy, instance)).size() == n; });
        return found;
    }

    std::string display() const { return server->display(); }

    std::string resources;
    std::unique_ptr<XServer> server;
    Display *dpy = nullptr;
    std::unique_ptr<Process> kestrin;
    Window mainWindow = 0;
    WindowInfo buttons;
};

}  // namespace

TEST_F(Release, Probe)
{
    start();
    std::cout << "start " << counts() << "\n";
    for (int i = 0; i < 3; i++) {
        click(display(), fontButtonCentre(buttons, 0, 2));
        auto d = waitForDialogs("fontbox_popup", 1);
        ASSERT_EQ(d.size(), 1u);
        std::cout << "open " << counts() << " title " << windowTitle(dpy, d[0].id) << "\n";
        // Rounds 0 and 2 close with the button, round 1 with the window manager's message.
        if (i % 2)
            sendDeleteWindow(dpy, d[0].id);
        else
            click(display(), closeButtonCentre(d[0]));
        waitForDialogs("fontbox_popup", 0);
        // An unmapped dialog ends the wait above; the pause leaves the program time for its
        // remaining clean-up requests before the count.
        std::this_thread::sleep_for(100ms);
        std::cout << "closed " << counts() << "\n";
    }
    std::cout << kestrin->stderrText();
}
