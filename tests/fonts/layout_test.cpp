// The grid arithmetic of long font lists (src/layout.h), on plain numbers:
// no X server, no toolkit.
#include <gtest/gtest.h>

#include "fonts/layout.h"

#include <iterator>
#include <vector>

namespace {

// The bottom edge of a full column of `rows` buttons of `pitch` (spacing
// included) between the margins.
int columnBottom(int rows, int pitch, int marginHeight, int spacing)
{
    return 2 * marginHeight + rows * pitch - spacing;
}

}  // namespace

TEST(RowsPerColumn, AFullColumnFitsAWindowAndOneMoreButtonWouldNot)
{
    for (int marginHeight : {0, 3, 10})
        for (int spacing : {0, 3, 10})
            for (int pitch = spacing + 1; pitch <= 400; pitch++) {
                SCOPED_TRACE(testing::Message() << "pitch " << pitch << ", margin " << marginHeight
                                                << ", spacing " << spacing);
                int rows = rowsPerColumn(pitch, marginHeight, spacing);
                ASSERT_LE(columnBottom(rows, pitch, marginHeight, spacing), layoutLimit);
                ASSERT_GT(columnBottom(rows + 1, pitch, marginHeight, spacing), layoutLimit);
            }
}

TEST(RowsPerColumn, IsAtLeastOne)
{
    struct Case {
        int pitch, marginHeight, spacing, rows;
    } cases[] = {
        {28, 3, 3, 1170},            // the default font: 25-pixel buttons, spacing 3
        {layoutLimit, 0, 0, 1},      // exactly one
        {layoutLimit + 1, 0, 0, 1},  // taller than a window
        {20, 20000, 0, 1},           // margins taller than a window
        {0, 3, 3, 1},                // no height
        {1, 0, 0, layoutLimit},
    };
    for (const auto &c : cases)
        EXPECT_EQ(rowsPerColumn(c.pitch, c.marginHeight, c.spacing), c.rows)
            << "pitch " << c.pitch << ", margin " << c.marginHeight << ", spacing " << c.spacing;
}

TEST(PlanGrid, StartsWhereTheRowColumnsOwnLayoutCannotShowTheList)
{
    const int pitch = 28, margin = 3, spacing = 3;
    const int rows = rowsPerColumn(pitch, margin, spacing);
    struct Case {
        const char *what;
        int count;
        RowColumnLayout layout;
        bool active;
    } cases[] = {
        {"one button", 1, defaultLayout, false},
        {"one full column", rows, defaultLayout, false},
        {"one past one column", rows + 1, defaultLayout, true},
        {"the most one request lists", 65535, defaultLayout, true},
        {"a chosen layout at the library's limit", libraryLayoutLimit, chosenLayout, false},
        {"a chosen layout past it", libraryLayoutLimit + 1, chosenLayout, true},
        {"placed by the resource file", 65535, placedLayout, false},
    };
    for (const auto &c : cases) {
        Grid grid = planGrid(c.count, pitch, 5, margin, spacing, c.layout);
        EXPECT_EQ(grid.active, c.active) << c.what;
        EXPECT_EQ(grid.rowsPerColumn, rows) << c.what;
    }
}

// Three buttons to a column: each column as wide as its widest button, the
// next one `spacing` to its right, every column from the top margin.
TEST(GridPlace, FillsColumnsTopDownThenLeftToRight)
{
    const int marginWidth = 5, marginHeight = 7, spacing = 3;
    const int height = 10000, pitch = height + spacing;
    Grid grid = planGrid(100, pitch, marginWidth, marginHeight, spacing, defaultLayout);
    ASSERT_TRUE(grid.active);
    ASSERT_EQ(grid.rowsPerColumn, 3);
    const int widths[] = {50, 80, 60, 40, 40, 40, 10};
    const GridPlace expected[] = {
        {5, 7}, {5, 7 + pitch}, {5, 7 + 2 * pitch},        // first column, 80 wide
        {5 + 80 + 3, 7}, {88, 7 + pitch}, {88, 7 + 2 * pitch},
        {88 + 40 + 3, 7},
    };
    for (size_t i = 0; i < std::size(widths); i++) {
        GridPlace place = gridPlace(&grid);
        EXPECT_EQ(place.x, expected[i].x) << "button " << i;
        EXPECT_EQ(place.y, expected[i].y) << "button " << i;
        // Asked again before the button is put there: the same place.
        GridPlace again = gridPlace(&grid);
        EXPECT_EQ(again.x, place.x);
        EXPECT_EQ(again.y, place.y);
        gridAdvance(&grid, widths[i], height);
    }
}

TEST(GridPlace, NeverPastTheLargestWindowCoordinate)
{
    const int height = 16000, spacing = 0;
    Grid grid = planGrid(100, height, 0, 0, spacing, defaultLayout);
    ASSERT_EQ(grid.rowsPerColumn, 2);
    std::vector<GridPlace> places;
    for (int i = 0; i < 6; i++) {
        places.push_back(gridPlace(&grid));
        gridAdvance(&grid, 20000, height);
    }
    EXPECT_EQ(places[2].x, 20000);  // second column
    EXPECT_EQ(places[4].x, layoutLimit);  // the third would start at 40,000
    EXPECT_EQ(places[5].x, layoutLimit);
    EXPECT_EQ(places[5].y, 16000);
}
