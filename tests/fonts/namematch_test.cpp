// How the filter and type-ahead compare font names (src/namematch.h), on
// plain text: no X server, no toolkit.
#include <gtest/gtest.h>

#include "fonts/namematch.h"

#include <cstring>

namespace {

// Lowercases only the name, because makeNameFilter already lowercases the filter text;
// filterMatches is given both sides in one case, with the name's length passed separately.
bool matches(const char *filter, const char *name)
{
    std::string lower = lowerCase(name);
    return filterMatches(makeNameFilter(filter), lower.c_str(), lower.size());
}

}  // namespace

TEST(NameFilter, SubstringsAnywhereAndPatternsOverTheWholeName)
{
    // Mixed case on purpose, so that a lowercase filter matches only if the name is folded too.
    const char *xlfd = "-Adobe-Helvetica-Bold-R-Normal--34-240-100-100-P-182-ISO8859-1";
    // A pattern must use up the name to its last character: "*a*b" takes all of "aab", but on
    // "aaba" the only b is followed by an a that nothing in the pattern covers, so the name is
    // hidden.
    struct Case {
        const char *filter;
        const char *name;
        bool shown;
    } cases[] = {
        {"", xlfd, true},
        {"helv", xlfd, true},
        {"HELVETICA-bold", xlfd, true},
        {"-iso8859-1", xlfd, true},
        {"-adobe-", xlfd, true},
        {"helv-bold", xlfd, false},           // text is contiguous
        {"helvetica-bold-r-normal--34-240-100-100-p-182-iso8859-10", xlfd, false},
        {"*helvetica-bold*", xlfd, true},
        {"helvetica*", xlfd, false},          // a pattern covers the whole name
        {"-adobe-*", xlfd, true},
        {"*-34-*", xlfd, true},
        {"*-3?-*", xlfd, true},
        {"*-3?-*", "-misc-fixed-medium-r-normal--13-120-75-75-c-70-iso8859-1", false},
        {"-adobe-helvetica-bold-r-normal--34-240-100-100-p-182-iso8859-?", xlfd, true},
        {"-adobe-helvetica-bold-r-normal--34-240-100-100-p-182-iso8859-1?", xlfd, false},
        {"*", xlfd, true},
        {"*", "", true},
        {"?", "", false},
        {"?", "a", true},
        {"**a**", "bab", true},
        {"*a*b", "aab", true},
        {"*a*b", "aaba", false},
        {"a*b*c", "abxbxc", true},
        {"fixed", "fixed", true},
        {"FIXED", "fixed", true},
        {"fixedx", "fixed", false},
        {"\xc9t\xc9", "\xe9t\xe9", true},     // Latin-1 capitals
        {"\xd7", "\xf7", false},               // the multiplication sign has no case
    };
    for (const auto &c : cases)
        EXPECT_EQ(matches(c.filter, c.name), c.shown) << '"' << c.filter << "\" on \"" << c.name << '"';
}

TEST(NameFilter, APatternIsTextWithAStarOrAQuestionMark)
{
    // The flag separates the two rules: without a wildcard the text may sit anywhere in the name,
    // with one it must span the whole name.
    EXPECT_FALSE(makeNameFilter("helvetica").pattern);
    EXPECT_TRUE(makeNameFilter("helv*").pattern);
    EXPECT_TRUE(makeNameFilter("?x").pattern);
    EXPECT_EQ(makeNameFilter("HeLv").text, "helv");
}

TEST(NameFilter, ALongNameAgainstManyStarsEndsQuickly)
{
    // Backtracking only to the latest star: no blow-up on a failing match.
    std::string name(255, 'a'), pattern;
    // The 40 a's fit easily into the name's 255, in a huge number of ways, so the match can fail
    // only at the last piece.
    for (int i = 0; i < 40; i++)
        pattern += "*a";
    // The name has no b, so a matcher that retried every earlier star would run through all those
    // placements; the test would then hang rather than report a failure.
    pattern += "*b";
    EXPECT_FALSE(filterMatches(makeNameFilter(pattern.c_str()), name.c_str(), name.size()));
}

TEST(TypeAhead, ThePrefixStartsTheName)
{
    EXPECT_TRUE(startsWith("fixed", 5, "fix"));
    EXPECT_TRUE(startsWith("fixed", 5, ""));
    EXPECT_TRUE(startsWith("fixed", 5, "fixed"));
    // Five characters match, but the prefix has six and the name's length is 5.
    EXPECT_FALSE(startsWith("fixed", 5, "fixedx"));
    // Found inside the name but not at its start; as a filter the same text would match.
    EXPECT_FALSE(startsWith("fixed", 5, "ixe"));
}
