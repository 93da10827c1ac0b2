// The has field in the real binary with the repository's application-defaults
// file, typed into with real keys on Debian's standard X fonts: a Unicode
// name applied after the pause leaves the fonts that may have the character
// and no other, and Escape brings every button back.
#include <gtest/gtest.h>

#include "binary.h"
#include "drive.h"
#include "harness.h"
#include "session.h"

#include "fonts/glyphmap.h"

#include <X11/Xlib.h>

#include <set>
#include <string>
#include <vector>

using namespace harness;
using namespace std::chrono_literals;

namespace {

class HasOnRealFonts : public AppDefaultsSession {
protected:
    std::string fontPath() const override { return debianFontPath("standard"); }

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


// Whether the font, loaded here, stays in the list for `codePoint` once its
// metrics are in: it loads, and its per_char entry at the code its
// CHARSET_ properties' map (the glyph window's, glyphmap.h) gives the
// character is not all zero, or it has no table (all_chars_exist, or it
// cannot tell), or no map knows its charset.
bool fontStaysFor(Display *dpy, const std::string &name, int32_t codePoint)
{
    XFontStruct *fs = XLoadQueryFont(dpy, name.c_str());
    if (!fs)
        return false;
    auto property = [&](const char *atom) {
        unsigned long value = 0;
        std::string text;
        if (XGetFontProperty(fs, XInternAtom(dpy, atom, False), &value) && value) {
            char *n = XGetAtomName(dpy, Atom(value));
            text = n ? n : "";
            XFree(n);
        }
        return text;
    };
    CharsetMap map(property("CHARSET_REGISTRY"), property("CHARSET_ENCODING"));
    bool stays = !map.unicode();
    long code = map.unicode() ? map.fromUnicode(codePoint) : -1;
    if (code >= 0) {
        long entry = -1, columns = long(fs->max_char_or_byte2) - long(fs->min_char_or_byte2) + 1;
        if (fs->min_byte1 == 0 && fs->max_byte1 == 0) {
            if (code >= long(fs->min_char_or_byte2) && code <= long(fs->max_char_or_byte2))
                entry = code - long(fs->min_char_or_byte2);
        } else if (code <= 0xffff && (code >> 8) >= fs->min_byte1 && (code >> 8) <= fs->max_byte1 &&
                   (code & 0xff) >= fs->min_char_or_byte2 && (code & 0xff) <= fs->max_char_or_byte2) {
            entry = ((code >> 8) - long(fs->min_byte1)) * columns + (code & 0xff) - long(fs->min_char_or_byte2);
        }
        if (entry >= 0 && fs->per_char) {
            const XCharStruct &c = fs->per_char[entry];
            stays = c.width || c.lbearing || c.rbearing || c.ascent || c.descent || c.attributes;
        } else if (entry >= 0) {
            stays = true; /* every code of the range, or it cannot tell */
        }
    }
    XFreeFont(dpy, fs);
    return stays;
}

}  // namespace

// "dog" is U+1F415, beyond every 8-bit and CJK charset: the ISO 8859, KOI8,
// JIS and KS C names go at once; the Unicode fonts go once their metrics
// come (their range ends at U+FFFF), and the aliases by their own charset;
// the charsets no map knows stay.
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
    // Then the background check loads the fonts left in doubt: a Unicode
    // font's range ends at U+FFFF, and an alias is judged by the charset
    // its properties name.  Those that stay are the fonts that load with a
    // charset no map knows (the glyph window's maps, glyphmap.h).
    size_t stay = 0;
    for (const std::string &name : all) {
        std::string charset = charsetOf(name);
        if (charset.empty() || charset == "iso10646-1" || unknown.count(charset))
            stay += fontStaysFor(dpy, name, 0x1F415);
    }
    ASSERT_LT(stay, kept);

    Point has = hasField();
    ASSERT_GE(has.x, 0) << "no has field";
    // A click gives it the keyboard (the filter has it first).
    xdo({"mousemove", "--sync", std::to_string(has.x), std::to_string(has.y), "click", "1"});
    xdo({"type", "--delay", "20", "--", "dog"});
    EXPECT_TRUE(waitForShown(stay)) << shownButtons() << " buttons shown, " << stay << " expected ("
                                     << kept << " before the check)";

    xdo({"key", "Escape"});
    EXPECT_TRUE(waitForShown(all.size())) << "Escape left " << shownButtons() << " shown";
    expectQuietAndRunning();
}
