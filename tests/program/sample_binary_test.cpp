// The sample dialog of the real kestrin binary as a user sees it, in a
// UTF-8 locale: pressed with xdotool, its window read back pixel by pixel,
// the ink of its message as wide as Xlib measures the lines in the fonts
// that draw them, and inside the window.
#include <gtest/gtest.h>

#include "drive.h"
#include "harness.h"
#include "session.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

using namespace harness;

namespace {

// A line of the message and the font that draws it.
struct Line {
    std::string font;
    std::u16string text;
};

// The ink width of a line as Xlib measures it in `font`.
int inkWidth(Display *dpy, const Line &line)
{
    XFontStruct *font = XLoadQueryFont(dpy, line.font.c_str());
    EXPECT_NE(font, nullptr) << line.font;
    if (!font)
        return 0;
    std::vector<XChar2b> chars;
    for (char16_t c : line.text)
        chars.push_back({static_cast<unsigned char>(c >> 8), static_cast<unsigned char>(c & 0xff)});
    int direction, ascent, descent;
    XCharStruct overall{};
    if (font->min_byte1 || font->max_byte1) {
        XTextExtents16(font, chars.data(), static_cast<int>(chars.size()), &direction, &ascent,
                       &descent, &overall);
    } else {
        std::string bytes;
        for (const XChar2b &c : chars)
            bytes += static_cast<char>(c.byte2);
        XTextExtents(font, bytes.data(), static_cast<int>(bytes.size()), &direction, &ascent,
                     &descent, &overall);
    }
    XFreeFont(dpy, font);
    return overall.rbearing - overall.lbearing;
}

// The columns holding foreground (black) pixels in the part of a window above
// `bottom` pixels from its lower edge: first and last, or {-1, -1}.
std::pair<int, int> inkColumns(Display *dpy, const WindowInfo &w, int bottom)
{
    XImage *image = XGetImage(dpy, w.id, 0, 0, w.width, w.height - bottom, AllPlanes, ZPixmap);
    EXPECT_NE(image, nullptr);
    if (!image)
        return {-1, -1};
    unsigned long black = BlackPixel(dpy, DefaultScreen(dpy));
    int first = -1, last = -1;
    for (int y = 0; y < image->height; y++)
        for (int x = 0; x < image->width; x++)
            if (XGetPixel(image, x, y) == black) {
                first = first < 0 ? x : std::min(first, x);
                last = std::max(last, x);
            }
    XDestroyImage(image);
    return {first, last};
}

std::u16string ascii(const std::string &text) { return std::u16string(text.begin(), text.end()); }

}  // namespace

struct ShownCase {
    const char *label;
    std::string font;               // the one name listed
    std::vector<std::string> args;  // more of the program's arguments
    std::vector<Line> lines;
    std::string err;  // standard error
};

void PrintTo(const ShownCase &c, std::ostream *os) { *os << c.label; }

class SampleShown : public KestrinSession, public ::testing::WithParamInterface<ShownCase> {};

TEST_P(SampleShown, WholeInTheWindow)
{
    const ShownCase &c = GetParam();
    setenv("LANG", "C.UTF-8", 1);
    std::vector<std::string> args = {"-xrm", "*fontPattern: " + c.font, "-xrm", "*maxLen: -1"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    ASSERT_NO_FATAL_FAILURE(start(args));
    click(parts.visibleCentre(parts.rowColumn));
    auto dialog = waitForMapped(c.font, "fontbox_popup");
    ASSERT_TRUE(dialog) << "no sample dialog; stderr: " << kestrin->stderrText();

    int widest = 0;
    for (const Line &line : c.lines)
        widest = std::max(widest, inkWidth(dpy, line));
    // Above the separator and the Close button (about 60 pixels).
    auto [first, last] = inkColumns(dpy, *dialog, 60);
    ASSERT_GE(first, 0) << "no ink in the message";
    EXPECT_GE(last - first + 1, widest) << "the message is cut";
    EXPECT_LT(last, dialog->width - 4) << "the message reaches the window's edge";
    EXPECT_TRUE(kestrin->running());
    EXPECT_EQ(kestrin->stderrText(), c.err);
}

std::u16string cyrillicLetters()
{
    std::u16string letters;
    for (char16_t c = 0xb0; c <= 0xef; c++)
        letters += c;
    return letters;
}

const std::u16string unicodeSample = u"The quick brown fox  \u00c7a Gr\u00f6\u00dfe \u0141\u00f3d\u017a  "
                                     u"\u0395\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac";

INSTANTIATE_TEST_SUITE_P(
    Fonts, SampleShown,
    ::testing::Values(
        ShownCase{"Unicode", "ksample-unicode", {},
                  {{"ksample-unicode", ascii("This is font ksample-unicode.")},
                   {"ksample-unicode", unicodeSample}},
                  ""},
        // The name line in the dialog's default font.
        ShownCase{"Jisx0208", "ksample-matrix", {},
                  {{"fixed", ascii("This is font ksample-matrix.")},
                   {"ksample-matrix", u"\x467c\x4b5c\x386c\x2121\x2452\x2469\x242c\x244a\x2121\x3441\x3b7a"}},
                  ""},
        ShownCase{"Cyrillic", "ksample-cyrillic", {},
                  {{"ksample-cyrillic", ascii("The quick brown fox jumps over the lazy dog.")},
                   {"ksample-cyrillic", cyrillicLetters()}},
                  ""},
        ShownCase{"BadValueWarnsAndShowsTheBuiltIn", "ksample-unicode", {"-xrm", "*sampleTextUCS: \\377"},
                  {{"ksample-unicode", unicodeSample}},
                  "Warning: sampleTextUCS is not UTF-8 (byte 1): the built-in sample is shown\n"}),
    [](const auto &info) { return std::string(info.param.label); });
