/*
 * workarounds.h - the calls behind which kestrin works around Motif 2.3.8
 * (libXm) where it meets 65,535 font buttons, dialogs that are destroyed
 * when closed, a dialog button that is not to close its dialog, or a
 * combo box's list narrower than its items.
 * workarounds.cpp says what each avoids; bench/README.md has the
 * measurements.
 */
#ifndef KESTRIN_WORKAROUNDS_H
#define KESTRIN_WORKAROUNDS_H

#include <X11/Intrinsic.h>
#include <Xm/Xm.h>

/* After a font button is made and managed: drops what the library keeps for it that it never uses. */
void afterButtonMade(Widget button);

/* Whether button `index` of the list (from 0) is made with keyboard traversal on. */
bool buttonTraversable(int index);

/*
 * For the row-column of the font buttons, once the main window's parts
 * exist: keyboard traversal that costs the same at any count (the arrow
 * keys and Tab as before).  `before` is the tab group ahead of the list in
 * Tab's order (the filter bar), or null; the tab groups inside it (the has
 * field) come after it, in child order, and before those made later.
 */
void traverseButtonsInChildOrder(Widget rowColumn, Widget before);

/*
 * Once the list is complete: prepares the shell's keyboard traversal, which
 * the next focus change would otherwise do, where the focus is or is to go.
 */
void prepareButtonTraversal(Widget rowColumn);

/* The render tables made for the buttons of one list. */
struct RenderTableSplit {
    XmRenderTable table = nullptr;
};

/*
 * The render table that button `index` is made with, or null for none of
 * its own; `first` is the list's first button (null while `index` is 0).
 * The table stays the split's: freeRenderTableSplit frees it once the
 * buttons are made.
 */
XmRenderTable renderTableForButton(RenderTableSplit *split, Widget first, int index);
void freeRenderTableSplit(RenderTableSplit *split);

/*
 * For a row-column whose buttons kestrin places: stops it from aligning each
 * child it takes.  True when the buttons are to be made with *alignment
 * instead.
 */
bool alignAtCreation(Widget rowColumn, unsigned char *alignment);

/*
 * Manages `count` new buttons of a row-column whose children all stay where
 * they are put (XmPACK_NONE), each made at its place and size, without the
 * row-column laying out every child again; it grows to hold them, and to
 * at least `right` by `bottom` pixels (unless `grow` is false: then
 * growButtonsInPlace does it later).  Once the last is managed,
 * fitButtonsInPlace gives it the size of its children's bounding box.
 */
void manageButtonsInPlace(Widget rowColumn, Widget *buttons, Cardinal count, int right,
                          int bottom, bool grow = true);
void growButtonsInPlace(Widget rowColumn, int right, int bottom);
void fitButtonsInPlace(Widget rowColumn);

/*
 * For a dialog's message box: what the library keeps for its windows (the
 * box's and its children's) goes when the box does.
 */
void releaseWithBox(Widget box);
/* The same for every window of a shell's tree, when the shell goes. */
void releaseWithWindow(Widget shell);
/* The same for a drawable the program drew compound strings into (a pixmap), before it is freed. */
void releaseDrawingContext(Display *display, Drawable drawable);

/*
 * A push button `name` in the dialog's message box `box` whose activation
 * leaves the box managed, where every other push button of it (its "Close")
 * unmanages it.
 */
Widget createButtonThatLeavesBoxUp(Widget box, const char *name);

/*
 * What XtAppInitialize does with the option table `options` and no
 * fallback resources or arguments: the toolkit, the display and the
 * application shell, with the atoms that making the shell asks for
 * interned in one request.
 */
Widget openApplication(XtAppContext *app, const char *applicationClass, XrmOptionDescList options,
                       Cardinal optionCount, int *argc, char **argv);

/*
 * XmCreateScrolledWindow, with the scroll bars made drop sites once the
 * program is idle rather than at once (the same drop sites, later).
 */
Widget createScrolledWindow(Widget parent, const char *name, ArgList args, Cardinal count);

/*
 * Between these two calls (start-up), XGetKeyboardMapping and
 * XGetModifierMapping answer the libraries from one fetch per display
 * (interposed.cpp); outside them they are Xlib's own.
 */
void keyboardMappingCacheOn();
void keyboardMappingCacheOff();

/*
 * For the widget buttons that a filter unmanages: their UnmapNotify is not
 * handed to them.  `isButton` says which widgets are such buttons.  Once
 * for the display.
 */
void quietUnmapOfUnmanagedButtons(Display *display, bool (*isButton)(Widget));

/*
 * For an XmComboBox: each time its list drops, the list is as wide as its
 * widest item (and at least as wide as the box), within the screen.
 */
void widenComboListToItems(Widget comboBox);

#endif
