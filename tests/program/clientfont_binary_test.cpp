// The client-side faces in the real binary: a face's button pressed, the
// name -print writes at the end, and fontconfig's own tools resolving that
// name to the face's file.
#include <gtest/gtest.h>

#include "drive.h"
#include "session.h"

#include <cstdio>
#include <cstdlib>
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
