// The has field in the real binary with the repository's application-defaults
// file, typed into with real keys on Debian's standard X fonts: a Unicode
// name applied after the pause leaves the fonts that may have the character
// and no other, and Escape brings every button back.
#include <gtest/gtest.h>

#include "drive.h"
#include "harness.h"
#include "session.h"

#include <X11/Xlib.h>

#include <set>
#include <string>
#include <vector>

#ifndef KESTRIN_APPDEFAULTS_FILE
#error "KESTRIN_APPDEFAULTS_FILE must name app-defaults/Quillane"
#endif

using namespace harness;
using namespace std::chrono_literals;

namespace {

class HasOnRealFonts : public KestrinSession {
protected:
    std::string fontPath() const override { return debianFontPath("standard"); }
    void SetUp() override
    {
        KestrinSession::SetUp();
        if (HasFatalFailure())
            return;
        installClassDefaults(KESTRIN_APPDEFAULTS_FILE);
    }

    std::vector<std::string> listed()
    {
        int count = 0;
        char **names = XListFonts(dpy, "*", 65535, &count);
        std::vector<std::string> result(names, names + count);
        if (names)
            XFreeFontNames(names);
        return result;
    }
    size_t shownButtons() { return mappedChildren(dpy, parts.rowColumn.id).size(); }
    bool waitForShown(size_t n)
    {
        return waitUntil([&] { return shownButtons() == n; }, 60s, 50ms);
    }
    // The has field: the filter bar's other text field on the filter's row,
    // as tall as the filter (the labels beside them are lower).
    Point hasField()
    {
        const WindowInfo &bar = parts.filterBar, &filter = parts.filter;
        for (const ChildGeometry &c : mappedChildren(dpy, bar.id))
            if (c.id != filter.id && c.y == filter.y - bar.y && c.height == filter.height)
                return {bar.x + c.x + c.width / 2, bar.y + c.y + c.height / 2};
        return {-1, -1};
    }
};

// The charset of an XLFD name ("iso8859-1"), "" for another name (an alias).
std::string charsetOf(const std::string &name)
{
    std::vector<size_t> dashes;
    for (size_t i = 0; i < name.size(); i++)
        if (name[i] == '-')
            dashes.push_back(i);
    if (dashes.size() != 14 || name[0] != '-')
        return "";
    std::string charset = name.substr(dashes[12] + 1);
    for (char &c : charset)
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return charset;
}

}  // namespace

// "dog" is U+1F415, beyond every 8-bit and CJK charset: the ISO 8859, KOI8,
// JIS and KS C names go; Unicode fonts stay (their metrics alone would
// tell), and so do the charsets no map knows and the aliases.
TEST_F(HasOnRealFonts, ANameTypedIsAppliedAfterThePauseAndEscapeRestores)
{
    ASSERT_NO_FATAL_FAILURE(start({"-geometry", "900x700+0+0", "-xrm", "*maxLen: -1", "-xrm",
                                   "*useGadget: False"}));
    ASSERT_TRUE(parts.filter.id) << "no filter bar";
    std::vector<std::string> all = listed();
    ASSERT_TRUE(waitForShown(all.size()));
    // The charsets of the set that neither ICU nor the server's encoding files map.
    const std::set<std::string> unknown = {"iso646.1991-irv", "adobe-fontspecific",
                                           "misc-fontspecific", "fontspecific-0", "dec-dectech",
                                           "sunolglyph-1", "sunolcursor-1"};
    size_t kept = 0, unicode = 0;
    for (const std::string &name : all) {
        std::string charset = charsetOf(name);
        unicode += charset == "iso10646-1";
        kept += charset.empty() || charset == "iso10646-1" || unknown.count(charset);
    }
    ASSERT_GT(unicode, 0u);
    ASSERT_LT(kept, all.size());

    Point has = hasField();
    ASSERT_GE(has.x, 0) << "no has field";
    // A click gives it the keyboard (the filter has it first).
    xdo({"mousemove", "--sync", std::to_string(has.x), std::to_string(has.y), "click", "1"});
    xdo({"type", "--delay", "20", "--", "dog"});
    EXPECT_TRUE(waitForShown(kept)) << shownButtons() << " buttons shown, " << kept << " expected";

    xdo({"key", "Escape"});
    EXPECT_TRUE(waitForShown(all.size())) << "Escape left " << shownButtons() << " shown";
    expectQuietAndRunning();
}
