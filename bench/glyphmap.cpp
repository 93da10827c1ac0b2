// glyphmap-bench [--runs N]: the glyph window's plain code on fonts built in
// memory, no X server: coverageOf (and coverageText) on a 65,536-code
// iso10646-1 font and on a k14-shaped jisx0208.1983-0 font, the first call
// of the process (which reckons ICU's block table once) apart, and making a
// CharsetMap (every code through its source: ICU's converter for
// iso8859-1, the X server's encoding table through libfontenc for
// iso8859-16, jisx0208.1983-0 and big5-0), the first of the process apart.  The floor, measured in the same run, is a
// bare loop over the same per_char table counting the entries that are not
// all zero: what any coverage must at least do.  Medians in milliseconds.
#include "benchutil.h"
#include "fonts/glyphmap.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

struct MemoryFont {
    XFontStruct font{};
    std::vector<XCharStruct> perChar;
};

// byte1 and byte2 ranges, a third of the codes (pseudo-random, fixed seed) without a glyph.
MemoryFont makeFont(unsigned minByte1, unsigned maxByte1, unsigned minByte2, unsigned maxByte2)
{
    MemoryFont f;
    f.font.min_byte1 = minByte1;
    f.font.max_byte1 = maxByte1;
    f.font.min_char_or_byte2 = minByte2;
    f.font.max_char_or_byte2 = maxByte2;
    f.font.all_chars_exist = False;
    XCharStruct glyph{};
    glyph.lbearing = 1;
    glyph.rbearing = 8;
    glyph.width = 9;
    glyph.ascent = 13;
    uint32_t seed = 12345;
    for (unsigned byte1 = minByte1; byte1 <= maxByte1; byte1++)
        for (unsigned byte2 = minByte2; byte2 <= maxByte2; byte2++) {
            seed = seed * 1103515245 + 12345;
            f.perChar.push_back((seed >> 16) % 3 == 0 ? XCharStruct{} : glyph);
        }
    f.font.per_char = f.perChar.data();
    f.font.min_bounds = f.font.max_bounds = glyph;
    return f;
}

long floorCount(const MemoryFont &f)
{
    long present = 0;
    for (const XCharStruct &c : f.perChar)
        present += c.width || c.lbearing || c.rbearing || c.ascent || c.descent || c.attributes;
    return present;
}

double timeOnce(const std::function<void()> &work)
{
    double start = bench::nowMs();
    work();
    return bench::nowMs() - start;
}

double medianOf(int runs, const std::function<void()> &work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; i++)
        times.push_back(timeOnce(work));
    return bench::median(times);
}

volatile long sink; // keeps the compiler from dropping the work

} // namespace

int main(int argc, char **argv)
{
    int runs = 50;
    if (!bench::readOptions(argc, argv, "glyphmap-bench", "usage: glyphmap-bench [--runs N]",
                            [&](const std::string &name, const char *value) {
                                if (name != "runs")
                                    return false;
                                runs = std::max(1, std::atoi(value));
                                return true;
                            }))
        return 2;

    MemoryFont unicode = makeFont(0, 0xff, 0, 0xff), k14 = makeFont(0x21, 0x74, 33, 126);
    GlyphGrid unicodeGrid(unicode.font), k14Grid(k14.font);
    CharsetMap identity("iso10646", "1");
    std::unique_ptr<CharsetMap> jisMap;
    double jisFirst = timeOnce([&] { jisMap = std::make_unique<CharsetMap>("jisx0208.1983", "0"); });
    const CharsetMap &jis = *jisMap;

    double first = timeOnce([&] { sink = coverageOf(unicode.font, unicodeGrid, identity).glyphs; });
    std::printf("%-52s %8s %8s\n", "what (median of runs)", "ms", "floor ms");
    std::printf("%-52s %8.3f %8s\n", "first coverageOf of the process, 65,536 codes", first, "");
    struct Case {
        const char *what;
        const MemoryFont &font;
        const GlyphGrid &grid;
        const CharsetMap &map;
    } cases[] = {
        {"coverageOf, iso10646-1, 65,536 codes", unicode, unicodeGrid, identity},
        {"coverageOf, jisx0208.1983-0 (k14 shape), 7,896 codes", k14, k14Grid, jis},
    };
    for (const Case &c : cases) {
        double floor = medianOf(runs, [&] { sink = floorCount(c.font); });
        double coverage = medianOf(runs, [&] { sink = coverageOf(c.font.font, c.grid, c.map).glyphs; });
        Coverage result = coverageOf(c.font.font, c.grid, c.map);
        double text = medianOf(runs, [&] { sink = long(coverageText(result).size()); });
        std::printf("%-52s %8.3f %8.3f\n", c.what, coverage, floor);
        std::printf("%-52s %8.3f %8s\n", "  its coverageText", text, "");
        std::printf("  %ld glyphs of %ld codes, %zu blocks\n", result.glyphs, result.codes,
                    result.blocks.size());
    }
    for (const char *charset : {"iso8859-1", "iso8859-16", "jisx0208.1983-0", "big5-0"}) {
        std::string name = charset;
        size_t dash = name.rfind('-');
        std::string registry = name.substr(0, dash), encoding = name.substr(dash + 1);
        auto make = [&] {
            CharsetMap map(registry, encoding);
            sink = map.toUnicode(0x2422);
        };
        /* libfontenc reads an encoding's file once per process: the first map apart. */
        double first = name == "jisx0208.1983-0" ? jisFirst : timeOnce(make);
        double made = medianOf(runs, make);
        std::printf("%-52s %8.3f %8s\n", ("CharsetMap " + name + ", first made").c_str(), first, "");
        std::printf("%-52s %8.3f %8s\n", ("CharsetMap " + name + ", made").c_str(), made, "");
    }
    return 0;
}
