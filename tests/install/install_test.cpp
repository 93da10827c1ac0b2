// The first window's size comes from the application-defaults file where the
// toolkit finds it, and -geometry still overrides it.  Most cases run the
// binary that cmake --install put into the install_tree test's DESTDIR, with
// XFILESEARCHPATH naming that DESTDIR's app-defaults directory the way the
// system's default path names the real one.
#include <gtest/gtest.h>

#include "display_fixture.h"
#include "harness.h"

#ifndef KESTRIN_INSTALLED_BINARY
#error "KESTRIN_INSTALLED_BINARY must name the installed kestrin"
#endif
#ifndef KESTRIN_SCRIPTS_LIB
#error "KESTRIN_SCRIPTS_LIB must name scripts/lib.sh"
#endif
#ifndef KESTRIN_INSTALLED_APPDEFAULTS_DIR
#error "KESTRIN_INSTALLED_APPDEFAULTS_DIR must name the installed app-defaults directory"
#endif

using namespace harness;
using namespace std::chrono_literals;

namespace {

struct Size {
    int width = 0, height = 0;
};

// The hermetic resource directory holds no application-defaults file.
class FirstWindow : public WithPrivateDisplay<> {
protected:
    // Starts the installed kestrin with the class defaults searched along
    // filePath, and returns the size of its main window once it is mapped.
    Size firstWindow(const std::string &filePath, const std::vector<std::string> &args = {})
    {
        std::vector<std::string> argv{KESTRIN_INSTALLED_BINARY};
        argv.insert(argv.end(), args.begin(), args.end());
        return firstWindowOf(argv, {{"XFILESEARCHPATH", filePath}});
    }

    Size firstWindowOf(const std::vector<std::string> &argv,
                       std::map<std::string, std::optional<std::string>> env)
    {
        auto mainWindow = [](const WindowInfo &w) { return w.mapped && w.resClass == "Quillane"; };
        env["DISPLAY"] = server->display();
        std::optional<WindowInfo> w;
        {
            Process k(argv, env);
            w = waitForTopLevel(dpy, mainWindow);
            EXPECT_TRUE(w) << "no main window; stderr: " << k.stderrText();
            EXPECT_TRUE(k.running()) << k.stderrText();
            EXPECT_EQ(k.stderrText(), "");
        }
        // The next start must not find this one's window.
        EXPECT_TRUE(waitUntil([&] { return !findTopLevel(dpy, mainWindow); }));
        return w ? Size{w->width, w->height} : Size{};
    }
};

const std::string installedPath = std::string(KESTRIN_INSTALLED_APPDEFAULTS_DIR) + "/%N%S";

}  // namespace

TEST_F(FirstWindow, InstalledFileMakesItAbout640x480)
{
    // Two names, fewer than either maxFont asks for: no message line, which
    // would widen the window to its length.
    const std::vector<std::string> twoNames = {"-xrm", "*fontPattern: kf-*"};
    Size without = firstWindow(resources + "/app-defaults/%N%S", twoNames);
    Size with = firstWindow(installedPath, twoNames);
    // Without the file Motif makes the window fit a few buttons (about
    // 104x135 with the server's own fonts); the file sizes the list.
    EXPECT_LT(without.width, 300);
    EXPECT_LT(without.height, 300);
    EXPECT_GT(with.width, without.width);
    EXPECT_GT(with.height, without.height);
    EXPECT_NEAR(with.width, 640, 20);
    EXPECT_NEAR(with.height, 480, 30);
}

TEST_F(FirstWindow, GeometryStillSetsIt)
{
    Size size = firstWindow(installedPath, {"-geometry", "320x240"});
    EXPECT_EQ(size.width, 320);
    EXPECT_EQ(size.height, 240);
}

// scripts/run reads the repository's file through use_repository_app_defaults
// (scripts/lib.sh), which puts the repository first on XFILESEARCHPATH.
TEST_F(FirstWindow, RepositoryFileThroughTheScriptsSearchPath)
{
    Size size = firstWindowOf({"bash", "-c", ". \"$0\" && use_repository_app_defaults && exec \"$1\"",
                               KESTRIN_SCRIPTS_LIB, kestrinBinary()},
                              {});
    EXPECT_NEAR(size.width, 640, 20);
    EXPECT_NEAR(size.height, 480, 30);
}
