// The client-side faces in the real binary: a face's button pressed, the
// name -print writes at the end, and fontconfig's own tools resolving that
// name to the face's file; a face of fixed sizes at another of its sizes;
// a name beyond ASCII on the selections, read by the test as another
// client.
#include <gtest/gtest.h>

#include "drive.h"
#include "selection.h"
#include "session.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

using namespace harness;
using namespace std::chrono_literals;

namespace {

// What a command prints, its last newline dropped.
std::string output(const std::string &command)
{
    std::string text;
    if (FILE *p = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, p)) > 0)
            text.append(buffer, n);
        pclose(p);
    }
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

std::string shellQuoted(const std::string &text)
{
    std::string q = "'";
    for (char c : text)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

struct FaceCase {
    const char *label;
    int button;  // from the end of the list
};
void PrintTo(const FaceCase &c, std::ostream *os) { *os << c.label; }

class ClientFacePrint : public KestrinSession, public ::testing::WithParamInterface<FaceCase> {};

}  // namespace

// One server name, then the faces; the button pressed opens a dialog titled
// with the face's name, and -print writes that name, which fc-match takes
// to the one file fc-list gives for it.
TEST_P(ClientFacePrint, NameResolvesToTheFacesFile)
{
    setenv("FONTCONFIG_FILE", clientFixtureConfig().c_str(), 1);
    std::string faces = output("fc-list : file | wc -l");
    int count = 1 + std::atoi(faces.c_str());
    ASSERT_GT(count, 5);
    ASSERT_NO_FATAL_FAILURE(start({"-print", "-xrm", "*clientFonts: True", "-xrm",
                                   "*fontPattern: kf-small", "-xrm", "*maxLen: -1", "-xrm",
                                   "*useGadget: False", "-geometry", "700x600"}));
    ASSERT_NO_FATAL_FAILURE(waitForCompleteList(static_cast<size_t>(count), false));
    int index = count - 1 - GetParam().button;
    newMaps();
    click(fontButtonPoint(parts.rowColumn, index, count));
    std::vector<WindowInfo> shown = waitForDialogs("fontbox_popup", 1);
    ASSERT_EQ(shown.size(), 1u);
    std::string title = shown[0].name;
    ASSERT_NE(title.find(":style="), std::string::npos) << title;
    sendDeleteWindow(dpy, parts.shell.id);
    EXPECT_EQ(kestrin->wait(20s), 0);
    EXPECT_EQ(kestrin->stdoutText(), title + "\n");
    EXPECT_EQ(kestrin->stderrText(), "");
    std::string listed = output("fc-list -f '%{file}\\n' " + shellQuoted(title));
    ASSERT_EQ(listed.find('\n'), std::string::npos) << "one face of that name: " << listed;
    ASSERT_FALSE(listed.empty());
    EXPECT_EQ(output("fc-match -f '%{file}' " + shellQuoted(title)), listed);
}

INSTANTIATE_TEST_SUITE_P(Faces, ClientFacePrint,
                         ::testing::Values(FaceCase{"Last", 0}, FaceCase{"Second", 7}),
                         [](const auto &info) { return std::string(info.param.label); });

namespace {

std::string baseName(const std::string &path)
{
    return path.substr(path.rfind('/') + 1);
}

// A client face's sample dialog from outside: the work area (name_area)
// holds fontname, font_file and size_bar from the top; size_bar's windows
// are size, size_up and size_down from the left (its labels are gadgets).
struct FaceDialog {
    WindowInfo dialog, copy, name, field;
};

class ClientFaceDialog : public KestrinSession {
protected:
    // Starts kestrin on the faces of FONTCONFIG_FILE after the server's
    // kf-small, waits for the whole list of `count` buttons, and opens the
    // dialog of button `index`.
    FaceDialog openFace(int index, int count)
    {
        start({"-print", "-xrm", "*clientFonts: True", "-xrm", "*fontPattern: kf-small", "-xrm",
               "*maxLen: -1", "-xrm", "*useGadget: False", "-xrm", "*showFontName: True",
               "-geometry", "700x600"});
        if (::testing::Test::HasFatalFailure())
            return {};
        waitForCompleteList(static_cast<size_t>(count), false);
        if (::testing::Test::HasFatalFailure())
            return {};
        std::optional<Point> at;
        EXPECT_TRUE(waitUntil([&] { return (at = buttonWindowPoint(dpy, parts.rowColumn.id, index)).has_value(); }))
            << "button " << index << " is not where its window is";
        if (!at)
            return {};
        click(*at);
        std::vector<WindowInfo> shown = waitForDialogs("fontbox_popup", 1);
        EXPECT_EQ(shown.size(), 1u) << "no sample dialog";
        if (shown.size() != 1)
            return {};
        std::optional<FaceDialog> found;
        waitUntil([&] {
            auto windows = sampleDialogWindows(dpy, shown[0]);
            if (!windows)
                return false;
            auto area = childWindowsByPlace(dpy, windows->area.id, false);
            if (area.size() != 3)
                return false;
            auto bar = childWindowsByPlace(dpy, area[2].id, true);
            if (bar.size() != 3)
                return false;
            found = FaceDialog{shown[0], windows->buttons.front(), area[0], bar[0]};
            return true;
        });
        EXPECT_TRUE(found) << "no name, file and size in the sample dialog \"" << shown[0].name << "\"";
        return found.value_or(FaceDialog{});
    }

    // Clicks Copy and waits for the main shell to own CLIPBOARD.
    void copy(const FaceDialog &d)
    {
        auto now = describeWindow(dpy, d.copy.id);
        click((now ? *now : d.copy).centre());
        EXPECT_TRUE(waitUntil([&] { return selectionOwner(dpy, "CLIPBOARD") == parts.shell.id; },
                              std::chrono::seconds(10)))
            << "Copy made the main shell no owner of CLIPBOARD";
    }

    // Closes the main window and returns what -print wrote.
    std::string printed()
    {
        sendDeleteWindow(dpy, parts.shell.id);
        EXPECT_EQ(kestrin->wait(20s), 0);
        EXPECT_EQ(kestrin->stderrText(), "");
        return kestrin->stdoutText();
    }
};

struct SizedCase {
    const char *label;
    int button;         // in the list of kf-small and the fixture faces
    const char *title;  // the face's name
    const char *key;
    const char *name;   // after the key
    const char *file;   // that fontconfig matches the name to
};
void PrintTo(const SizedCase &c, std::ostream *os) { *os << c.label; }

class ClientFaceSized : public ClientFaceDialog, public ::testing::WithParamInterface<SizedCase> {};

}  // namespace

// A face of fixed sizes at the next of its own: a key in the Pixels field,
// then Copy; the clipboard, -print and fc-match agree on the name of the
// size opened and its file.
TEST_P(ClientFaceSized, CopyAndPrintNameTheSizeOpened)
{
    const SizedCase &c = GetParam();
    setenv("FONTCONFIG_FILE", clientFixtureConfig().c_str(), 1);
    int count = 1 + std::atoi(output("fc-list : file | wc -l").c_str());
    FaceDialog d = openFace(c.button, count);
    ASSERT_TRUE(d.field.id);
    ASSERT_EQ(d.dialog.name, c.title);
    click(d.field.centre());
    xdo({"key", c.key});
    // The dialog takes the new sample's height.
    ASSERT_TRUE(waitUntil([&] {
        auto now = describeWindow(dpy, d.dialog.id);
        return now && now->height != d.dialog.height;
    })) << "the sample kept its size";
    copy(d);
    auto copied = readSelection(dpy, "CLIPBOARD", "UTF8_STRING");
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->bytes, c.name);
    EXPECT_EQ(printed(), std::string(c.name) + "\n");
    EXPECT_EQ(baseName(output("fc-match -f '%{file}' " + shellQuoted(c.name))), c.file);
}

INSTANTIATE_TEST_SUITE_P(
    Faces, ClientFaceSized,
    ::testing::Values(
        // kf-small, then Kestrel Bitcell's 10-pixel file, its 14-pixel file (the plain name), ...
        SizedCase{"AnotherFileOfTheFamily", 2, "Kestrel Bitcell:style=Regular", "Down",
                  "Kestrel Bitcell:style=Regular:pixelsize=10", "kestrel-bitcell-10.pcf"},
        // ... Kestrel Bitglyph, Kestrel Bitstrike.
        SizedCase{"AnotherStrike", 4, "Kestrel Bitstrike:style=Regular", "Up",
                  "Kestrel Bitstrike:style=Regular:pixelsize=24", "kestrel-bitstrike.otb"}),
    [](const auto &info) { return std::string(info.param.label); });

namespace {

struct Utf8Case {
    const char *label;
    const char *family;  // UTF-8
    const char *latin1;  // the name in ISO Latin-1; null beyond it
};
void PrintTo(const Utf8Case &c, std::ostream *os) { *os << c.label; }

class ClientFaceUtf8Name : public ClientFaceDialog, public ::testing::WithParamInterface<Utf8Case> {
protected:
    // A face of `family` alone behind a configuration of its own.
    void serveFace(const std::string &family)
    {
        std::string dir = makeTempDir("faces");
        std::ofstream(dir + "/make.py")
            << "import runpy, sys\n"
               "m = runpy.run_path(sys.argv[1])\n"
               "m['face'](sys.argv[2] + '/face.ttf', sys.argv[3], 'Regular', [0x20] + "
               "list(range(0x41, 0x5B)))\n";
        std::string command = std::string(KESTRIN_DEBIAN_PYTHON3) + " " + dir + "/make.py " +
                              KESTRIN_SOURCE_DIR + "/tests/fixtures/make-client-faces.py " + dir +
                              " " + shellQuoted(family);
        ASSERT_EQ(system(command.c_str()), 0) << command;
        std::ofstream(dir + "/fonts.conf")
            << "<?xml version=\"1.0\"?>\n<fontconfig><dir>" << dir << "</dir><cachedir>" << dir
            << "/cache</cachedir></fontconfig>\n";
        setenv("FONTCONFIG_FILE", (dir + "/fonts.conf").c_str(), 1);
    }
};

}  // namespace

// Copy of a name beyond ASCII: CLIPBOARD and PRIMARY give its UTF-8 bytes
// as UTF8_STRING, once encoded; STRING its ISO Latin-1 bytes, offered only
// where every character is in ISO Latin-1.  -print writes the UTF-8.
TEST_P(ClientFaceUtf8Name, SelectionsGiveTheNamesOwnBytes)
{
    const Utf8Case &c = GetParam();
    ASSERT_NO_FATAL_FAILURE(serveFace(c.family));
    const std::string name = std::string(c.family) + ":style=Regular";
    FaceDialog d = openFace(1, 2);
    ASSERT_TRUE(d.copy.id);
    copy(d);
    for (const char *selection : {"CLIPBOARD", "PRIMARY"}) {
        SCOPED_TRACE(selection);
        auto utf8 = readSelection(dpy, selection, "UTF8_STRING");
        ASSERT_TRUE(utf8);
        EXPECT_EQ(utf8->type, XInternAtom(dpy, "UTF8_STRING", False));
        EXPECT_EQ(utf8->bytes, name);
        auto latin1 = readSelection(dpy, selection, "STRING");
        EXPECT_EQ(latin1.has_value(), c.latin1 != nullptr);
        if (latin1 && c.latin1) {
            EXPECT_EQ(latin1->bytes, c.latin1);
        }
        auto targets = readSelection(dpy, selection, "TARGETS");
        ASSERT_TRUE(targets);
        std::vector<std::string> offered = atomNames(dpy, targets->atoms);
        EXPECT_EQ(std::count(offered.begin(), offered.end(), "STRING"), c.latin1 ? 1 : 0);
        EXPECT_EQ(std::count(offered.begin(), offered.end(), "UTF8_STRING"), 1);
    }
    // The name field's own selection (a name in ISO Latin-1 has a text
    // field; one beyond, a label): a triple click selects the whole name.
    if (c.latin1) {
        xdo({"mousemove", "--sync", std::to_string(d.name.x + 10),
             std::to_string(d.name.centre().y), "click", "--repeat", "3", "--delay", "100", "1"});
        ASSERT_TRUE(waitUntil([&] { return selectionOwner(dpy, "PRIMARY") == d.name.id; }, 10s))
            << "the name field does not own PRIMARY after a triple click";
        auto selected = readSelection(dpy, "PRIMARY", "UTF8_STRING");
        ASSERT_TRUE(selected);
        EXPECT_EQ(selected->bytes, name);
    }
    EXPECT_EQ(printed(), name + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Names, ClientFaceUtf8Name,
    ::testing::Values(Utf8Case{"InLatin1", "Kestrel \xc3\x9cml\xc3\xa4ut",
                               "Kestrel \xdcml\xe4ut:style=Regular"},
                      Utf8Case{"BeyondLatin1", "Kestrel \xce\x91\xce\xb2", nullptr}),
    [](const auto &info) { return std::string(info.param.label); });
