// How the program writes counts: grouped by thousands with a comma, in the
// list's line, the filter's count and the list's messages alike.
#include <gtest/gtest.h>

#include "fonts/counts.h"

TEST(GroupedCount, ThousandsGroupedWithAComma)
{
    struct Case {
        long value;
        const char *text;
    } cases[] = {
        {0, "0"},        {7, "7"},           {999, "999"},         {1000, "1,000"},
        {9076, "9,076"}, {65535, "65,535"}, {100000, "100,000"}, {1000000, "1,000,000"},
        {-1, "-1"},      {-1000, "-1,000"},  {-65535, "-65,535"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(groupedCount(c.value), c.text) << c.value;
}

TEST(FilterCount, ShownOfMadeWithThousandsSeparators)
{
    struct Case {
        int shown, made;
        const char *text;
    } cases[] = {
        {0, 0, "0 of 0"},
        {7, 47, "7 of 47"},
        {312, 9076, "312 of 9,076"},
        {999, 1000, "999 of 1,000"},
        {65535, 65535, "65,535 of 65,535"},
        {100000, 1000000, "100,000 of 1,000,000"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(countText(c.shown, c.made), c.text);
}
