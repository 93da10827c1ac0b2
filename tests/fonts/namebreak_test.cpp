// The naming line broken at the name's hyphens or colons (fonts/namebreak.h),
// measured here in a font of 10 pixels per byte: plain text, no X server.
#include <gtest/gtest.h>

#include "fonts/namebreak.h"

#include <string>

namespace {

int tenPerByte(const std::string &text) { return 10 * static_cast<int>(text.size()); }

struct BreakCase {
    const char *label;
    std::string name;
    int widest;
    std::string broken;
};
void PrintTo(const BreakCase &c, std::ostream *os) { *os << c.label; }

class NameLine : public ::testing::TestWithParam<BreakCase> {};

TEST_P(NameLine, BreaksAfterHyphensOrColonsAsFewTimesAsTheRoomAllows)
{
    const BreakCase &c = GetParam();
    EXPECT_EQ(breakNameLine("This is font ", c.name, ".", c.widest, tenPerByte), c.broken);
}

const std::string xlfd = "-urw-nimbus sans l-regular-r-normal--0-0-0-0-p-0-iso8859-2";

INSTANTIATE_TEST_SUITE_P(
    Names, NameLine,
    ::testing::Values(
        BreakCase{"FitsWhole", "fixed", 180, "This is font fixed."},
        BreakCase{"ExactlyTheRoom", "fixed", 190, "This is font fixed."},
        BreakCase{"NoBreakWithoutRoom", xlfd, 0, "This is font " + xlfd + "."},
        // 72 bytes in 400 pixels: each line as long as it can be (the first
        // exactly 40 bytes), the hyphen kept at the end of its line, two lines.
        BreakCase{"AnXlfdNameInTwoLines", xlfd, 400,
                  "This is font -urw-nimbus sans l-regular-\n"
                  "r-normal--0-0-0-0-p-0-iso8859-2."},
        // 20 bytes a line: four lines, two of them exactly full.
        BreakCase{"AnXlfdNameInFourLines", xlfd, 200,
                  "This is font -urw-\nnimbus sans l-\nregular-r-normal--0-\n"
                  "0-0-0-p-0-iso8859-2."},
        // The first piece holds the leading hyphen: the line may break right after it.
        BreakCase{"AfterTheLeadingHyphen", "-" + std::string(30, 'b'), 200,
                  "This is font -\n" + std::string(30, 'b') + "."},
        BreakCase{"AtColons", "DejaVu Sans Mono:style=Book:pixelsize=48", 300,
                  "This is font DejaVu Sans Mono:\nstyle=Book:pixelsize=48."},
        // A piece wider than the room alone stays whole on a line of its own.
        BreakCase{"APieceTooWideStaysWhole", "kl255-" + std::string(40, 'a'), 200,
                  "This is font kl255-\n" + std::string(40, 'a') + "."},
        BreakCase{"NothingToBreakAt", std::string(40, 'a'), 200,
                  "This is font " + std::string(40, 'a') + "."}),
    [](const auto &info) { return std::string(info.param.label); });

}  // namespace
