// kestrin on real font sets, in the test's own process: the fonts of Debian's
// own X font packages (tests/fixtures/make-debian-font-sets.sh), served in
// the order of Debian's default font path.  On the large set the first 1,000
// names that the server lists are all long ones of the misc directory; the
// short ones (fixed, 6x13, ...) come after them.
#include <gtest/gtest.h>

#include "inprocess.h"
#include "windows/fontlist.h"
#include "fonts/serverfont.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#ifndef KESTRIN_APPDEFAULTS_FILE
#error "KESTRIN_APPDEFAULTS_FILE must name app-defaults/Quillane"
#endif

using namespace harness;

namespace {

// kestrin started in this process on a server of its own that serves `set`.
struct OnFontSet {
    XServer server;
    App app;

    OnFontSet(const std::string &set, std::vector<std::string> args)
        : server(debianFontPath(set))
    {
        args.insert(args.begin(), {"-display", server.display()});
        app = startKestrin(args);
    }
    std::vector<std::string> listed(int maxNames = maxListFontsCount) const
    {
        return listedFonts(app.toplevel, "*", maxNames);
    }
};

std::vector<std::string> shortNames(const std::vector<std::string> &names)
{
    std::vector<std::string> result;
    std::copy_if(names.begin(), names.end(), std::back_inserter(result),
                 [](const std::string &n) { return n.size() <= 10; });
    return result;
}

bool has(const std::vector<std::string> &names, const std::string &name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

class InstalledDefaults : public ::testing::TestWithParam<const char *> {};

TEST_P(InstalledDefaults, ListEveryNameFixedAmongThem)
{
    installClassDefaults(KESTRIN_APPDEFAULTS_FILE);
    OnFontSet on(GetParam(), {});
    std::vector<std::string> all = on.listed();
    RecordProperty("names", static_cast<int>(all.size()));
    ASSERT_LT(all.size(), size_t(maxListFontsCount));
    EXPECT_TRUE(has(all, "fixed"));
    EXPECT_TRUE(has(all, "6x13"));
    EXPECT_EQ(fontButtonNames(on.app.toplevel), all);
    EXPECT_EQ(messageWindowOf(on.app.toplevel), nullptr);
}

// maxLen 10, as the manual page says, gives the short names alone back.
TEST_P(InstalledDefaults, WithMaxLen10ListTheShortNamesAlone)
{
    installClassDefaults(KESTRIN_APPDEFAULTS_FILE);
    OnFontSet on(GetParam(), {"-xrm", "*maxLen: 10"});
    std::vector<std::string> expected = shortNames(on.listed());
    RecordProperty("short_names", static_cast<int>(expected.size()));
    EXPECT_TRUE(has(expected, "fixed"));
    EXPECT_EQ(fontButtonNames(on.app.toplevel), expected);
    EXPECT_EQ(messageWindowOf(on.app.toplevel), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Sets, InstalledDefaults, ::testing::Values("standard", "large"),
                         [](const auto &info) { return std::string(info.param); });

TEST(BuiltInDefaults, LargeSetHasNoShortNameInTheFirstThousandAndSaysWhy)
{
    OnFontSet on("large", {});
    ASSERT_EQ(on.listed(1000).size(), 1000u);
    ASSERT_TRUE(shortNames(on.listed(1000)).empty()) << "the large set no longer shows the case";
    EXPECT_TRUE(fontButtons(on.app.toplevel).empty());
    Widget message = messageWindowOf(on.app.toplevel);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(XtParent(message), XtNameToWidget(on.app.toplevel, "main_window"));
    EXPECT_STREQ(XtName(message), "message");
    EXPECT_TRUE(isViewable(message));
    EXPECT_EQ(stringResource(message, XmNlabelString),
              "None of the 1,000 names listed is at most 10 bytes long: raise maxLen, or maxFont");
}

TEST(BuiltInDefaults, StandardSetShowsTheShortNamesOfTheFirstThousandAndSaysItMayBeCut)
{
    OnFontSet on("standard", {});
    std::vector<std::string> firstThousand = shortNames(on.listed(1000));
    EXPECT_LT(firstThousand.size(), shortNames(on.listed()).size());
    EXPECT_EQ(fontButtonNames(on.app.toplevel), firstThousand);
    Widget message = messageWindowOf(on.app.toplevel);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(stringResource(message, XmNlabelString),
              "The server listed 1,000 names, as many as maxFont asks for: the list may be cut; "
              "raise maxFont");
}

TEST(EveryName, OfTheLargeSetGetsItsButtonInTheServersOrder)
{
    OnFontSet on("large", {"-xrm", "*maxLen: -1", "-xrm", "*maxFont: 65535"});
    std::vector<std::string> all = on.listed();
    RecordProperty("names", static_cast<int>(all.size()));
    ASSERT_GT(all.size(), 1000u);
    ASSERT_LT(all.size(), size_t(maxListFontsCount));
    EXPECT_EQ(fontButtonNames(on.app.toplevel), all);
    EXPECT_EQ(messageWindowOf(on.app.toplevel), nullptr);
}

// The examples of the manual page and the README, with the installed
// defaults: each shows fonts on a big server.
struct Example {
    const char *label;
    std::vector<std::string> args;
};

void PrintTo(const Example &e, std::ostream *os) { *os << e.label; }

class Examples : public ::testing::TestWithParam<Example> {};

TEST_P(Examples, ShowFontsOnTheLargeSet)
{
    installClassDefaults(KESTRIN_APPDEFAULTS_FILE);
    OnFontSet on("large", GetParam().args);
    EXPECT_FALSE(fontButtons(on.app.toplevel).empty());
    RecordProperty("buttons", static_cast<int>(fontButtons(on.app.toplevel).size()));
}

INSTANTIATE_TEST_SUITE_P(
    Documented, Examples,
    ::testing::Values(
        Example{"ManualMaxLen40", {"-xrm", "*maxLen: 40"}},
        Example{"ManualShortNamesAlone", {"-xrm", "*maxLen: 10"}},
        Example{"ManualFixedFamily", {"-xrm", "*fontPattern: -misc-fixed-*", "-xrm", "*maxLen: -1"}},
        Example{"ManualFirst200Widgets",
                {"-geometry", "800x600", "-xrm", "*useGadget: False", "-xrm", "*maxFont: 200", "-xrm",
                 "*maxLen: -1"}},
        Example{"ResourceFile",
                {"-xrm", "Quillane*maxLen: 60", "-xrm", "Quillane*fontPattern: -misc-fixed-medium-r-*",
                 "-xrm", "Quillane*useGadget: False", "-xrm", "Quillane*swindow.height: 700", "-xrm",
                 "Quillane*row_column.packing: PACK_COLUMN", "-xrm", "Quillane*row_column.numColumns: 3"}},
        Example{"ReadmeCommandLine", {"-xrm", "*maxLen: 60", "-xrm", "*fontPattern: -misc-fixed-*"}}),
    [](const ::testing::TestParamInfo<Example> &info) { return std::string(info.param.label); });

// The sets are what Debian's own font directories serve: on Xvfb's default
// font path on Debian, over /usr/share/fonts/X11, which holds every
// installed font package, each set's names come in the same order (with
// other packages' names between them).
TEST(FontSets, ComeInTheOrderOfDebiansOwnDirectories)
{
    const std::string debianDefault =
        "/usr/share/fonts/X11/misc,/usr/share/fonts/X11/cyrillic,"
        "/usr/share/fonts/X11/100dpi/:unscaled,/usr/share/fonts/X11/75dpi/:unscaled,"
        "/usr/share/fonts/X11/Type1,/usr/share/fonts/X11/100dpi,/usr/share/fonts/X11/75dpi,"
        "built-ins";
    auto listOn = [](const std::string &fontPath) {
        XServer server(fontPath);
        Display *dpy = XOpenDisplay(server.display().c_str());
        std::vector<std::string> names;
        if (!dpy)
            return names;
        int count = 0;
        char **list = XListFonts(dpy, "*", maxListFontsCount, &count);
        names.assign(list, list + count);
        if (list)
            XFreeFontNames(list);
        XCloseDisplay(dpy);
        return names;
    };
    std::vector<std::string> system = listOn(debianDefault);
    ASSERT_FALSE(system.empty());
    for (const char *set : {"standard", "large"}) {
        std::vector<std::string> names = listOn(debianFontPath(set));
        ASSERT_FALSE(names.empty()) << set;
        // Whether `names` is a subsequence of `system`.
        size_t matched = 0;
        for (const auto &n : system)
            if (matched < names.size() && names[matched] == n)
                matched++;
        EXPECT_EQ(matched, names.size())
            << set << ": name " << matched << " (" << names[std::min(matched, names.size() - 1)]
            << ") is not where Debian's directories list it";
    }
}
