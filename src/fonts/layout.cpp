/*
 * layout.cpp - the grid arithmetic declared in layout.h.
 */
#include "fonts/layout.h"

// Plans a grid of columns and moves a cursor through it. planGrid() fixes the rows per column and
// the starting corner; then for each button gridPlace() gives the position, first opening a new
// column if the current one is full, and gridAdvance() steps down by the button's size and keeps
// the widest width, which sets where the next column starts.
static int clampPosition(int v)
{
    return v > layoutLimit ? layoutLimit : v;
}

int rowsPerColumn(int pitch, int marginHeight, int spacing)
{
    // No spacing follows the last button, so one is added back: margins of 3, spacing 2 and pitch
    // 20 give 32763 / 20 = 1638 rows.
    int room = layoutLimit - 2 * marginHeight + spacing;
    return pitch > 0 && room / pitch > 0 ? room / pitch : 1;
}

Grid planGrid(int count, int pitch, int marginWidth, int marginHeight, int spacing,
              RowColumnLayout layout)
{
    Grid grid;
    grid.rowsPerColumn = rowsPerColumn(pitch, marginHeight, spacing);
    grid.marginHeight = marginHeight;
    grid.spacing = spacing;
    if (layout == placedLayout)
        return grid;
    if (layout == chosenLayout ? count <= libraryLayoutLimit : count <= grid.rowsPerColumn)
        return grid;
    grid.active = true;
    grid.x = marginWidth;
    grid.y = marginHeight;
    return grid;
}

GridPlace gridPlace(Grid *grid)
{
    if (grid->row == grid->rowsPerColumn)
        gridNextColumn(grid);
    return {clampPosition(grid->x), clampPosition(grid->y)};
}

void gridNextColumn(Grid *grid)
{
    grid->x += grid->columnWidth + grid->spacing;
    grid->y = grid->marginHeight;
    grid->columnWidth = 0;
    grid->row = 0;
}

Grid gridColumnAt(const Grid &plan, int x)
{
    Grid column = plan;
    column.x = x;
    column.y = plan.marginHeight;
    column.columnWidth = 0;
    column.row = 0;
    return column;
}

void gridAdvance(Grid *grid, int width, int height)
{
    if (width > grid->columnWidth)
        grid->columnWidth = width;
    grid->y += height + grid->spacing;
    grid->row++;
}
