/*
 * layout.h - the arithmetic of the font list's grid: whether a list needs
 * one, and where each of its buttons goes.  Plain numbers of pixels and no
 * toolkit types, so that it can be checked without an X server; fontlist.cpp
 * reads the sizes off the widgets and gives the buttons their places.
 *
 * Windows and positions are 16-bit: a row-column cannot be taller or wider
 * than 32,767 pixels.  Its default vertical layout wraps the buttons into a
 * new column once a column is that tall, but keeps the width of one column,
 * so buttons past the first column can never be scrolled to; its column
 * packing and horizontal orientation crash past about 32,760 children
 * (invalid reads in libXm's _XmRCAdaptToSize).  So
 * when the buttons do not fit one column, the row-column is switched to
 * XmPACK_NONE and each button is given its place in a grid: columns as tall
 * as fit in 32,767 pixels, each as wide as its widest button, with the
 * row-column's own margins and spacing (a resource file still sets those).
 * A packing or orientation that a resource file chose is kept up to
 * libraryLayoutLimit buttons, and XmPACK_NONE from a resource file always.
 * Buttons whose column would start past 32,767 pixels (only with very long
 * names) stay where the grid puts them, unreachable.
 */
#ifndef KESTRIN_LAYOUT_H
#define KESTRIN_LAYOUT_H

enum { layoutLimit = 32767, libraryLayoutLimit = 32000 };

/* The row-column's layout as the resource database left it. */
enum RowColumnLayout {
    defaultLayout, /* tight packing, vertical: one column */
    chosenLayout,  /* another packing or orientation */
    placedLayout   /* XmPACK_NONE: every child where it is put */
};

struct GridPlace {
    int x, y;
};

/*
 * The grid, filled column by column from the top left.  Inactive: the
 * row-column lays the buttons out itself.
 */
struct Grid {
    bool active = false;
    int rowsPerColumn = 0;
    int marginHeight = 0, spacing = 0;
    int row = 0, x = 0, y = 0, columnWidth = 0;
};

/*
 * How many buttons one column holds within layoutLimit and the margins;
 * `pitch` is a button's height with its borders plus the spacing.  At
 * least one.
 */
int rowsPerColumn(int pitch, int marginHeight, int spacing);

/* The grid for `count` buttons of `pitch`, active where `layout` cannot show them all. */
Grid planGrid(int count, int pitch, int marginWidth, int marginHeight, int spacing,
              RowColumnLayout layout);

/*
 * Where the next button goes: the next row of the column, or the top of the
 * next column once that is full.  Never past layoutLimit.
 */
GridPlace gridPlace(Grid *grid);

/* Moves the grid to the top of the column after the current one. */
void gridNextColumn(Grid *grid);

/*
 * The grid `plan` at the top of a column that starts at `x`: for the
 * columns of the first screen, which are filled before the columns to
 * their left are complete.
 */
Grid gridColumnAt(const Grid &plan, int x);

/* Accounts for a button of this size (borders included) put at gridPlace. */
void gridAdvance(Grid *grid, int width, int height);

#endif
