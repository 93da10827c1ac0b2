// The first window's size comes from the application-defaults file where the
// toolkit finds it, and -geometry still overrides it; on a large real font
// set the installed defaults list every name, and without the file a
// line says why the list is empty.  Most cases run the
// binary that cmake --install put into the install_tree test's DESTDIR, with
// XFILESEARCHPATH naming that DESTDIR's app-defaults directory the way the
// system's default path names the real one.
#include <gtest/gtest.h>

#include "display_fixture.h"
#include "drive.h"
#include "harness.h"

#include <X11/Xutil.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <set>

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
    // With boxes asked for: the distance from one row of field boxes to the next.
    int rowOfBoxes = 0;
};

// The distance between the first two rows of the field boxes of the main
// window `shell`, once they are made (0 if they are not, or in one row).
int rowOfBoxes(Display *dpy, Window shell)
{
    std::optional<MainWindow> parts;
    if (!waitUntil([&] { return (parts = mainWindowParts(dpy, shell)) && parts->fields.id; }))
        return 0;
    std::set<int> rows;
    for (Window box : childWindows(dpy, parts->fields.id))
        if (auto info = describeWindow(dpy, box))
            rows.insert(info->y);
    return rows.size() < 2 ? 0 : *std::next(rows.begin()) - *rows.begin();
}

// The hermetic resource directory holds no application-defaults file.
class FirstWindow : public WithPrivateDisplay<> {
protected:
    // Starts the installed kestrin with the class defaults searched along
    // filePath, and returns the size of its main window once it is mapped
    // (and, with `boxes`, the height of a row of its field boxes).
    Size firstWindow(const std::string &filePath, const std::vector<std::string> &args = {},
                     bool boxes = false)
    {
        std::vector<std::string> argv{KESTRIN_INSTALLED_BINARY};
        argv.insert(argv.end(), args.begin(), args.end());
        return firstWindowOf(argv, {{"XFILESEARCHPATH", filePath}}, boxes);
    }

    Size firstWindowOf(const std::vector<std::string> &argv,
                       std::map<std::string, std::optional<std::string>> env, bool boxes = false)
    {
        auto mainWindow = [](const WindowInfo &w) { return w.mapped && w.resClass == "Quillane"; };
        env["DISPLAY"] = server->display();
        std::optional<WindowInfo> w;
        int row = 0;
        {
            Process k(argv, env);
            w = waitForTopLevel(dpy, mainWindow);
            EXPECT_TRUE(w) << "no main window; stderr: " << k.stderrText();
            if (w && boxes) {
                EXPECT_GT(row = rowOfBoxes(dpy, w->id), 0) << "no rows of field boxes";
            }
            EXPECT_TRUE(k.running()) << k.stderrText();
            EXPECT_EQ(k.stderrText(), "");
        }
        // The next start must not find this one's window.
        EXPECT_TRUE(waitUntil([&] { return !findTopLevel(dpy, mainWindow); }));
        return w ? Size{w->width, w->height, row} : Size{};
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
    std::vector<std::string> serverFontsAlone = twoNames;
    serverFontsAlone.insert(serverFontsAlone.end(), {"-xrm", "*clientFonts: False"});
    Size serverFonts = firstWindow(installedPath, serverFontsAlone);
    Size with = firstWindow(installedPath, twoNames, true);
    // Without the file Motif makes the window fit a few buttons (about
    // 104x135 with the server's own fonts); the file sizes the list.
    EXPECT_LT(without.width, 300);
    EXPECT_LT(without.height, 300);
    EXPECT_GT(with.width, without.width);
    EXPECT_GT(with.height, without.height);
    // With the server's fonts alone, two rows of field boxes: about 640x480.
    EXPECT_NEAR(serverFonts.width, 640, 20);
    EXPECT_NEAR(serverFonts.height, 480, 30);
    // The file lists client faces too: their kind and language boxes add a
    // third row of boxes, and nothing else.
    EXPECT_EQ(with.width, serverFonts.width);
    EXPECT_EQ(with.height, serverFonts.height + with.rowOfBoxes);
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
                              {}, true);
    // About 640x480, and a third row of field boxes for the client faces'
    // kind and language.
    EXPECT_NEAR(size.width, 640, 20);
    EXPECT_NEAR(size.height - size.rowOfBoxes, 480, 30);
}

namespace {

// What the user sees of the main window on a real font set.
struct ListSeen {
    bool mapped = false;
    bool message = false;        // a message line under the list
    bool messageDrawn = false;   // and text drawn in it
    std::string firstName;         // the first name the server lists
    std::string firstDialogTitle;  // the title of the first button's sample dialog
    bool running = false;
    std::string stderrText;
};

// Whether anything is drawn in a window: more than one pixel value in it.
bool drawnIn(Display *dpy, const WindowInfo &w)
{
    XImage *image = XGetImage(dpy, w.id, 0, 0, w.width, w.height, AllPlanes, ZPixmap);
    if (!image)
        return false;
    std::set<unsigned long> pixels;
    for (int y = 0; y < w.height && pixels.size() < 2; y++)
        for (int x = 0; x < w.width && pixels.size() < 2; x++)
            pixels.insert(XGetPixel(image, x, y));
    XDestroyImage(image);
    return pixels.size() > 1;
}

// The child of main_window below its frame (the tallest child): the message
// line, if there is one.
std::optional<WindowInfo> messageLine(Display *dpy, Window shell)
{
    WindowNode tree = windowTree(dpy, shell, 2);
    if (tree.children.size() != 1)
        return std::nullopt;
    const auto &parts = tree.children[0].children;
    auto frame = std::max_element(parts.begin(), parts.end(), [](const auto &a, const auto &b) {
        return a.height < b.height;
    });
    for (const auto &p : parts)
        if (frame != parts.end() && p.y >= frame->y + frame->height)
            return p;
    return std::nullopt;
}

}  // namespace

// The large set of Debian's X font packages (tests/fixtures/
// make-debian-font-sets.sh): its first 1,000 names are all longer than 10
// bytes.
class FirstWindowOnALargeServer : public FirstWindow {
protected:
    std::string fontPath() const override { return debianFontPath("large"); }

    // What the first window shows once its list is complete: with buttons to
    // make, the line that counts them while they are made goes with the last
    // (or stays, saying what the complete list needs); a list without a
    // button is complete at once, with its line from the start.
    ListSeen see(const std::string &filePath, bool fills)
    {
        ListSeen seen;
        Process k({KESTRIN_INSTALLED_BINARY}, {{"DISPLAY", server->display()}, {"XFILESEARCHPATH", filePath}});
        auto shell = waitForMainShell(dpy);
        seen.mapped = shell.has_value();
        if (!shell)
            return seen;
        std::optional<WindowInfo> message;
        waitUntil([&] {
            message = messageLine(dpy, shell->id);
            return !fills || !message || !message->mapped;
        }, std::chrono::seconds(60), std::chrono::milliseconds(20));
        seen.message = message && message->mapped;
        seen.messageDrawn = message && waitUntil([&] { return drawnIn(dpy, *message); });
        if (!seen.message) {
            int count = 0;
            char **names = XListFonts(dpy, "*", 65535, &count);
            std::vector<std::string> listed(names, names + count);
            XFreeFontNames(names);
            auto parts = mainWindowParts(dpy, shell->id);
            if (parts && !listed.empty()) {
                seen.firstName = listed[0];
                // The first button, at the top of the first column: a few
                // pixels into it past the row-column's margin of 3.
                click(server->display(), Point{parts->rowColumn.x + 16, parts->rowColumn.y + 3 + 6});
                auto dialog = waitForTopLevel(dpy, [](const WindowInfo &w) {
                    return w.mapped && w.resName == "fontbox_popup";
                });
                if (dialog)
                    seen.firstDialogTitle = windowTitle(dpy, dialog->id);
            }
        }
        seen.running = k.running();
        seen.stderrText = k.stderrText();
        return seen;
    }
};

TEST_F(FirstWindowOnALargeServer, InstalledDefaultsListEveryName)
{
    ListSeen seen = see(installedPath, true);
    ASSERT_TRUE(seen.mapped);
    EXPECT_FALSE(seen.message);
    EXPECT_EQ(seen.firstName.rfind("-", 0), 0u) << seen.firstName << " is not an XLFD name";
    EXPECT_EQ(seen.firstDialogTitle, seen.firstName);
    EXPECT_TRUE(seen.running);
    EXPECT_EQ(seen.stderrText, "");
}

TEST_F(FirstWindowOnALargeServer, WithoutTheFileTheEmptyListSaysWhyAndNothingIsPrinted)
{
    ListSeen seen = see(resources + "/app-defaults/%N%S", false);
    ASSERT_TRUE(seen.mapped);
    EXPECT_TRUE(seen.message);
    EXPECT_TRUE(seen.messageDrawn);
    EXPECT_TRUE(seen.running);
    EXPECT_EQ(seen.stderrText, "");
}
