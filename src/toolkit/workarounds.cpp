/*
 * workarounds.cpp - library work-arounds.  Motif 2.3.8 (libXm) was built for
 * lists of dozens of buttons and for dialogs that live as long as the
 * program; a server can list 65,535 names, and kestrin destroys a dialog
 * once it is closed.  Each block below names the library function it works
 * around and the symptom; bench/README.md has the figures and how to measure
 * them again.  While the list fits the library's own layout nothing here
 * changes what the program does, except that two records no button here
 * uses (its tool-tip record, and for a widget the translations entry of its
 * creation) are dropped at every count, and that a sample dialog's Copy
 * leaves its dialog up.  Where a work-around reaches into
 * the library's internals and does not find them, it does nothing.
 */
#include "toolkit/workarounds.h"

#include <X11/Shell.h>
#include <X11/IntrinsicP.h>
#include <X11/ShellP.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <Xm/DragDrop.h>
#include <Xm/GadgetP.h>
#include <Xm/PrimitiveP.h>
#include <Xm/PushB.h>
#include <Xm/RowColumnP.h>
#include <Xm/ScrolledW.h>
#include <Xm/ToolTipT.h>
#include <Xm/TraitP.h>
#include <Xm/VirtKeys.h>

#include <algorithm>
#include <string>
#include <vector>

/*
 * Tool-tip records.  libXm gives every label, gadget or widget, a tool-tip
 * trait record (XmeTraitSet, XmQTtoolTip) even without a tool tip, kept in
 * its one trait table of 257 buckets that never grows; every XmeTraitGet
 * walks a chain that grows with each button made before, so start-up grew
 * with the square of the count.  A record without a tool-tip string is
 * removed right after the button is managed, and freed: XmeTraitSet keeps
 * the pointer it is given, the library allocates the record on the heap and
 * makes a new one should a tool tip be set later.
 */
static void dropEmptyToolTip(Widget button)
{
    auto *record = static_cast<XmToolTipTrait>(XmeTraitGet(button, XmQTtoolTip));
    if (record && !record->tool_tip_string) {
        XmeTraitRemove(button, XmQTtoolTip);
        XtFree(reinterpret_cast<char *>(record));
    }
}

/*
 * Saved translations.  Creating a primitive widget (a push button widget;
 * gadgets are not affected) makes libXm's _XmSaveCoreClassTranslations save
 * its class's translations with XSaveContext, keyed by the new widget's
 * address, and put them back at the end of the creation, but the entry
 * itself is never deleted.  Xlib hashes context keys by their low bits,
 * which heap addresses share, so the entries crowd into few buckets and each
 * new one walks a long chain.  Once a widget button exists its entry is dead
 * and is deleted.  The library's context is not exported; it is found at the
 * first widget button: contexts from XUniqueContext count down from -1, and
 * the entry's data is the widget class's translations.  If no context
 * matches, nothing is deleted.
 */
enum { uniqueContextsSearched = 1024 };

static void dropSavedTranslations(Widget button)
{
    static XContext saved = 0;
    static bool searched = false;
    Display *display = XtDisplay(button);
    if (!searched) {
        searched = true;
        XPointer translations = reinterpret_cast<XPointer>(XtClass(button)->core_class.tm_table);
        XPointer data = nullptr;
        for (int c = -1; c >= -uniqueContextsSearched && !saved; c--)
            if (XFindContext(display, reinterpret_cast<XID>(button), c, &data) == 0 &&
                data == translations)
                saved = c;
    }
    if (saved)
        XDeleteContext(display, reinterpret_cast<XID>(button), saved);
}

void afterButtonMade(Widget button)
{
    dropEmptyToolTip(button);
    if (XtIsWidget(button))
        dropSavedTranslations(button);
}

/*
 * Keyboard traversal.  With 65,507 or more traversable buttons libXm's
 * traversal graph overflows (a 16-bit count of its nodes, the shell's other
 * traversable widgets included): the program dies, SIGSEGV in
 * _XmNewTravGraph, as soon as the pointer enters the work area.  Buttons
 * past the first 65,000 are made with XmNtraversalOn False, which leaves
 * room for the rest of the shell; they are reachable by scrolling and the
 * pointer, not by the keyboard.
 */
enum { traversableButtonLimit = 65000 };

bool buttonTraversable(int index)
{
    return index < traversableButtonLimit;
}

/*
 * Traversal graph.  libXm builds the keyboard traversal graph of a shell
 * (_XmNewTravGraph) at its first focus change, and again after any button
 * is added or removed.  For the arrow keys it sorts the controls of a tab
 * group into rows by their geometry, comparing each control with the last
 * of every row found so far: the list's grid has 1,170 rows, and the press
 * that gave the window the focus took 300 ms at 65,535 buttons (21 ms at
 * 9,076).  The controls of a tab group of type XmEXCLUSIVE_TAB_GROUP stay in
 * child order, unsorted, and the graph is built in a single pass, so the
 * row-column is made one (unless a resource file chose its navigation
 * type), and the arrow keys over its buttons are handled here as the
 * sorted graph had them: Up and Down to the button above or below, on into
 * the next or previous column; Left and Right to the button beside it in
 * the next or previous column, on into the next or previous row; both
 * round at the ends.  They are seen through the display's key event
 * dispatcher, which passes every other key on.  Once a shell has an
 * exclusive tab group, libXm's Tab takes only the exclusive and sticky tab
 * groups, in the order they were made: the filter bar (a plain tab group,
 * made exclusive), the list and its scroll bars (sticky, made with the
 * scrolled window before the list) are made tab groups again in the order
 * the sorted graph had them.
 */
static XContext buttonsInChildOrder;
static XtEventDispatchProc keyDispatcherBefore;
enum { untraversableSkipped = 64 };

/* The button's place and whether the keyboard may go to it. */
struct ButtonBox {
    int x, y, width, height;
};

static bool reachable(Widget w)
{
    if (!XtIsManaged(w) || !XtIsSensitive(w))
        return false;
    if (XmIsGadget(w))
        return reinterpret_cast<XmGadget>(w)->gadget.traversal_on;
    if (XmIsPrimitive(w))
        return reinterpret_cast<XmPrimitiveWidget>(w)->primitive.traversal_on;
    return false;
}

static ButtonBox boxOf(Widget w)
{
    return {w->core.x, w->core.y, w->core.width, w->core.height};
}

/*
 * The button an arrow key goes to from `from`: in its line (a row for Left
 * and Right, a column for Up and Down: the buttons across whose middle
 * line it lies), the nearest one ahead; else the first one of the next
 * line; else the first one of the first line.
 */
static Widget neighbour(Widget rowColumn, Widget from, KeySym key)
{
    bool across = key == osfXK_Left || key == osfXK_Right;
    bool back = key == osfXK_Left || key == osfXK_Up;
    ButtonBox f = boxOf(from);
    /* Along the line and across it, in the direction of travel. */
    auto along = [&](const ButtonBox &b) { return back ? -(across ? b.x : b.y) : (across ? b.x : b.y); };
    auto line = [&](const ButtonBox &b) { return back ? -(across ? b.y : b.x) : (across ? b.y : b.x); };
    auto sameLine = [&](const ButtonBox &b) {
        int middle = across ? f.y + f.height / 2 : f.x + f.width / 2;
        return across ? b.y <= middle && middle < b.y + b.height
                      : b.x <= middle && middle < b.x + b.width;
    };
    Widget ahead = nullptr, nextLine = nullptr, first = nullptr;
    ButtonBox a{}, n{}, s{};
    auto composite = reinterpret_cast<CompositeWidget>(rowColumn);
    for (Cardinal i = 0; i < composite->composite.num_children; i++) {
        Widget w = composite->composite.children[i];
        if (w == from || !reachable(w))
            continue;
        ButtonBox b = boxOf(w);
        if (sameLine(b)) {
            if (along(b) > along(f) && (!ahead || along(b) < along(a)))
                ahead = w, a = b;
        } else if (line(b) > line(f)) {
            if (!nextLine || line(b) < line(n) || (line(b) == line(n) && along(b) < along(n)))
                nextLine = w, n = b;
        }
        if (!first || line(b) < line(s) || (line(b) == line(s) && along(b) < along(s)))
            first = w, s = b;
    }
    if (ahead)
        return ahead;
    if (nextLine) {
        /* The first of that line: the one across its middle nearest the start. */
        Widget start = nextLine;
        ButtonBox st = n;
        ButtonBox saved = f;
        f = n;
        for (Cardinal i = 0; i < composite->composite.num_children; i++) {
            Widget w = composite->composite.children[i];
            if (!reachable(w))
                continue;
            ButtonBox b = boxOf(w);
            if (sameLine(b) && along(b) < along(st))
                start = w, st = b;
        }
        f = saved;
        return start;
    }
    return first;
}

static Boolean dispatchArrowKeys(XEvent *event)
{
    Display *display = event->xany.display;
    /* libXm dispatches key events of its own making, with no key: only keys are looked up. */
    int minKeycode = 0, maxKeycode = 0;
    XDisplayKeycodes(display, &minKeycode, &maxKeycode);
    int keycode = static_cast<int>(event->xkey.keycode);
    if (keycode >= minKeycode && keycode <= maxKeycode &&
        !(event->xkey.state & (ShiftMask | ControlMask | Mod1Mask))) {
        Modifiers unused = 0;
        KeySym key = NoSymbol;
        XmTranslateKey(display, static_cast<KeyCode>(event->xkey.keycode), event->xkey.state,
                       &unused, &key);
        Widget w = XtWindowToWidget(display, event->xkey.window);
        if (w && (key == osfXK_Left || key == osfXK_Right || key == osfXK_Up || key == osfXK_Down)) {
            while (!XtIsShell(w))
                w = XtParent(w);
            Widget focus = XmGetFocusWidget(w);
            XPointer data = nullptr;
            Widget parent = focus ? XtParent(focus) : nullptr;
            if (parent && XFindContext(display, reinterpret_cast<XID>(parent), buttonsInChildOrder,
                                       &data) == 0) {
                /* On past a button the library will not take (as near 32,767 pixels down). */
                Widget to = focus;
                for (int tries = 0; tries < untraversableSkipped; tries++) {
                    to = neighbour(parent, to, key);
                    if (!to || to == focus || XmProcessTraversal(to, XmTRAVERSE_CURRENT))
                        break;
                }
                return True;
            }
        }
    }
    return keyDispatcherBefore ? keyDispatcherBefore(event) : XtDispatchEvent(event);
}

/*
 * Made a tab group again, it goes to the end of the shell's list of them;
 * a plain tab group is made an exclusive one, which it must be to count.
 */
static void retakeTabGroup(Widget w)
{
    unsigned char type = XmNONE;
    if (!w)
        return;
    XtVaGetValues(w, XmNnavigationType, &type, nullptr);
    if (type == XmNONE)
        return;
    XtVaSetValues(w, XmNnavigationType, XmNONE, nullptr);
    int retaken = type == XmTAB_GROUP ? static_cast<int>(XmEXCLUSIVE_TAB_GROUP) : type;
    XtVaSetValues(w, XmNnavigationType, retaken, nullptr);
}

/*
 * Work-around: a sticky or exclusive tab group inside a tab group that is
 * taken again (_XmNavigSetValues: its navigation type set to XmNONE, then
 * back) loses its place in the shell's list of tab groups, and Tab reaches
 * it only after every tab group taken since, whatever the order they were
 * made in: the has field, sticky inside the filter bar, came after the field
 * lists (made once the window is mapped) and Shift+Tab from them passed
 * over it.  Those inside `w` are taken again after it, in child order.
 */
static void retakeTabGroupsInside(Widget w)
{
    if (!w || !XtIsComposite(w))
        return;
    auto composite = reinterpret_cast<CompositeWidget>(w);
    for (Cardinal i = 0; i < composite->composite.num_children; i++) {
        Widget child = composite->composite.children[i];
        unsigned char type = XmNONE;
        if (XmIsPrimitive(child) || XmIsManager(child))
            XtVaGetValues(child, XmNnavigationType, &type, nullptr);
        if (type == XmSTICKY_TAB_GROUP || type == XmEXCLUSIVE_TAB_GROUP)
            retakeTabGroup(child);
        retakeTabGroupsInside(child);
    }
}

void traverseButtonsInChildOrder(Widget rowColumn, Widget before)
{
    unsigned char type = XmNONE;
    XtVaGetValues(rowColumn, XmNnavigationType, &type, nullptr);
    if (type != XmTAB_GROUP)
        return;
    /* Tab's order as the sorted graph had it: what is above the list, the list, its scroll bars. */
    retakeTabGroup(before);
    retakeTabGroupsInside(before);
    retakeTabGroup(rowColumn);
    Widget swindow = XtParent(XtParent(rowColumn));
    if (XmIsScrolledWindow(swindow)) {
        Widget vertical = nullptr, horizontal = nullptr;
        XtVaGetValues(swindow, XmNverticalScrollBar, &vertical, XmNhorizontalScrollBar,
                      &horizontal, nullptr);
        retakeTabGroup(vertical);
        retakeTabGroup(horizontal);
    }
    Display *display = XtDisplay(rowColumn);
    if (!buttonsInChildOrder)
        buttonsInChildOrder = XUniqueContext();
    /* Once for each display: the toolkit's own dispatcher is the one before. */
    XtEventDispatchProc previous = XtSetEventDispatcher(display, KeyPress, dispatchArrowKeys);
    if (previous != dispatchArrowKeys)
        keyDispatcherBefore = previous;
    XSaveContext(display, reinterpret_cast<XID>(rowColumn), buttonsInChildOrder, nullptr);
}

/*
 * Even in one pass the graph takes about 15 ms at 65,535 buttons, which the
 * first press would wait for; once the list is complete it is built by
 * moving the focus to where it is (or, before the window has had it, to the
 * main window, which hands it where it goes first), which changes nothing
 * else.
 */
void prepareButtonTraversal(Widget rowColumn)
{
    Widget shell = rowColumn;
    while (!XtIsShell(shell))
        shell = XtParent(shell);
    if (!XtIsRealized(shell))
        return;
    /* Before the window has had the focus: where it goes first (XmNinitialFocus and so on). */
    Widget focus = XmGetFocusWidget(shell);
    if (!focus) {
        auto composite = reinterpret_cast<CompositeWidget>(shell);
        for (Cardinal i = 0; i < composite->composite.num_children && !focus; i++)
            if (XtIsManaged(composite->composite.children[i]))
                focus = composite->composite.children[i];
    }
    if (!focus)
        return;
    /*
     * The scrolled window would bring the focus into view through its
     * traverseObscuredCallback: the view stays where the user put it.
     */
    Widget swindow = XtParent(XtParent(rowColumn));
    XtCallbackList obscured = nullptr;
    std::vector<XtCallbackRec> kept;
    if (XmIsScrolledWindow(swindow)) {
        XtVaGetValues(swindow, XmNtraverseObscuredCallback, &obscured, nullptr);
        for (; obscured && obscured->callback; obscured++)
            kept.push_back(*obscured);
        XtRemoveAllCallbacks(swindow, XmNtraverseObscuredCallback);
    }
    XmProcessTraversal(focus, XmTRAVERSE_CURRENT);
    if (!kept.empty()) {
        kept.push_back({nullptr, nullptr});
        XtAddCallbacks(swindow, XmNtraverseObscuredCallback, kept.data());
    }
}

/*
 * Render tables.  A button given no render table of its own takes a copy of
 * the one its ancestors offer, and every such copy shares one table whose
 * count of sharers is too small for the largest lists: XmRenderTableCopy
 * reads uninitialised memory from about 32,760 buttons on.  So each run of
 * renderTableShare buttons after the first is given a table of its own, made
 * of the renditions of the first button's table.  Past the first 30,000
 * buttons a render table or font list that a resource file gives a single
 * button by name is therefore not seen; one given to all buttons is (the
 * first button's table carries it).
 */
enum { renderTableShare = 30000 };

static XmRenderTable separateRenderTable(Widget first)
{
    XmRenderTable shared = nullptr;
    XtVaGetValues(first, XmNrenderTable, &shared, nullptr);
    if (!shared)
        return nullptr;
    XmStringTag *tags = nullptr;
    int count = XmRenderTableGetTags(shared, &tags);
    XmRendition *renditions = XmRenderTableGetRenditions(shared, tags, count);
    XmRenderTable table = renditions
                              ? XmRenderTableAddRenditions(nullptr, renditions, count, XmMERGE_NEW)
                              : nullptr;
    for (int i = 0; i < count; i++) {
        if (renditions)
            XmRenditionFree(renditions[i]);
        XtFree(tags[i]);
    }
    XtFree(reinterpret_cast<char *>(renditions));
    XtFree(reinterpret_cast<char *>(tags));
    return table;
}

XmRenderTable renderTableForButton(RenderTableSplit *split, Widget first, int index)
{
    if (index > 0 && index % renderTableShare == 0) {
        freeRenderTableSplit(split);
        split->table = separateRenderTable(first);
    }
    return split->table;
}

void freeRenderTableSplit(RenderTableSplit *split)
{
    if (split->table)
        XmRenderTableFree(split->table);
    split->table = nullptr;
}

/*
 * Alignment.  A row-column whose XmNisAligned is True (its default) gives
 * every child it takes its XmNentryAlignment through XtSetValues, a sixth of
 * what making a button costs.  Where kestrin places the buttons the
 * row-column is told not to, and each button is made with that alignment
 * instead: the same look, and an XmNentryAlignment or XmNisAligned False
 * from a resource file still holds.
 */
bool alignAtCreation(Widget rowColumn, unsigned char *alignment)
{
    Boolean isAligned = False;
    XtVaGetValues(rowColumn, XmNisAligned, &isAligned, XmNentryAlignment, alignment, nullptr);
    if (isAligned)
        XtVaSetValues(rowColumn, XmNisAligned, False, nullptr);
    return isAligned;
}

/*
 * Row-column layout.  XmRowColumn's change_managed, which XtManageChildren
 * calls once for each chunk of buttons that the list adds while the program
 * runs, lays out every child again: it queries and configures each one (a
 * drop-site update per child), adjusts their margins to one another and
 * computes its size from all of them, about 1.5 microseconds per child, so
 * that a chunk added to 40,000 buttons took 60 ms and the fill grew with the
 * square of the count.  Where every child stays where it is put
 * (XmPACK_NONE) and each new button is made at its place and size, that
 * layout changes nothing for the buttons already there; so for the one
 * XtManageChildren call the class's procedure is replaced by one that does
 * for the new buttons alone what the library's does for each child whose
 * managed state changed: it records the state in the child's constraints
 * (and hands the child to the menu code, which the library's own procedure
 * does through the internal _XmRC_ProcessSingleWidget; weak, skipped
 * without it), grows to the bounding box of its children as XmPACK_NONE
 * does where its resize resources let it, keeps the size it draws its
 * shadow at, and tells the keyboard traversal (XmeNavigChangeManaged).
 * Margins are not adjusted: kestrin's buttons share theirs.  A row-column
 * of another packing takes the library's own path.
 */
extern "C" void _XmRC_ProcessSingleWidget(Widget w, int mode) __attribute__((weak));
enum { rowColumnChildAdded = 0 };

static Widget addedInPlaceParent;
static XtWidgetProc ownChangeManaged;
static Widget *addedInPlace;
static Cardinal addedInPlaceCount;
static int addedInPlaceRight, addedInPlaceBottom;
static bool growInPlace;

/*
 * Drop-site walk.  libXm wraps every geometry manager: before it handles a
 * child's request it asks _XmDropSiteWrapperCandidate whether the child or
 * any widget under it is a drop site, which walks every child of a
 * row-column (a hash look-up each) when none is.  The list's row-column
 * asks for a new size for each column of buttons, and with 65,535 buttons
 * in 57 columns those walks took a fifth of the fill of gadgets (3.7 ms
 * a column, growing with the buttons made).  No font button is a drop
 * site, so while the row-column's own request is made its children are
 * out of the walk's sight: for that one call its count of children is 0.
 * The request is the row-column's size alone; nothing in it places or
 * draws a child.
 */
static XtGeometryResult resizeRequestUnwalked(Widget w, Dimension width, Dimension height,
                                              Dimension *grantedWidth, Dimension *grantedHeight)
{
    auto composite = reinterpret_cast<CompositeWidget>(w);
    Cardinal children = composite->composite.num_children;
    composite->composite.num_children = 0;
    XtGeometryResult result = XtMakeResizeRequest(w, width, height, grantedWidth, grantedHeight);
    composite->composite.num_children = children;
    return result;
}

/* The size the row-column asks for: `right` by `bottom`, where its resize resources let it. */
static void resizeInPlace(Widget w, int right, int bottom)
{
    auto rc = reinterpret_cast<XmRowColumnWidget>(w);
    Dimension width = RC_ResizeWidth(rc) ? static_cast<Dimension>(right) : XtWidth(w);
    Dimension height = RC_ResizeHeight(rc) ? static_cast<Dimension>(bottom) : XtHeight(w);
    if (width != XtWidth(w) || height != XtHeight(w)) {
        Dimension grantedWidth = 0, grantedHeight = 0;
        if (resizeRequestUnwalked(w, width, height, &grantedWidth, &grantedHeight) ==
            XtGeometryAlmost)
            resizeRequestUnwalked(w, grantedWidth, grantedHeight, nullptr, nullptr);
    }
    rc->row_column.old_width = XtWidth(w);
    rc->row_column.old_height = XtHeight(w);
    rc->row_column.old_shadow_thickness = rc->manager.shadow_thickness;
}

static void changeManagedInPlace(Widget w)
{
    /* Only for the row-column the buttons were added to; any other takes the class's own path. */
    if (w != addedInPlaceParent) {
        ownChangeManaged(w);
        return;
    }
    int right = std::max(static_cast<int>(XtWidth(w)), addedInPlaceRight);
    int bottom = std::max(static_cast<int>(XtHeight(w)), addedInPlaceBottom);
    for (Cardinal i = 0; i < addedInPlaceCount; i++) {
        Widget child = addedInPlace[i];
        auto constraints = reinterpret_cast<XmRowColumnConstraintRec *>(child->core.constraints);
        if (constraints->row_column.was_managed || !XtIsManaged(child))
            continue;
        constraints->row_column.was_managed = True;
        if (_XmRC_ProcessSingleWidget)
            _XmRC_ProcessSingleWidget(child, rowColumnChildAdded);
        int border = 2 * child->core.border_width;
        right = std::max(right, child->core.x + child->core.width + border);
        bottom = std::max(bottom, child->core.y + child->core.height + border);
    }
    if (growInPlace)
        resizeInPlace(w, right, bottom);
    XmeNavigChangeManaged(w);
}

void manageButtonsInPlace(Widget rowColumn, Widget *buttons, Cardinal count, int right,
                          int bottom, bool grow)
{
    auto cls = reinterpret_cast<CompositeWidgetClass>(XtClass(rowColumn));
    if (!XmIsRowColumn(rowColumn) || RC_Packing(rowColumn) != XmPACK_NONE ||
        !XtIsRealized(rowColumn)) {
        XtManageChildren(buttons, count);
        return;
    }
    XtWidgetProc own = cls->composite_class.change_managed;
    ownChangeManaged = own;
    addedInPlaceParent = rowColumn;
    addedInPlace = buttons;
    addedInPlaceCount = count;
    addedInPlaceRight = right;
    addedInPlaceBottom = bottom;
    growInPlace = grow;
    cls->composite_class.change_managed = changeManagedInPlace;
    XtManageChildren(buttons, count);
    cls->composite_class.change_managed = own;
    addedInPlace = nullptr;
    addedInPlaceCount = 0;
    addedInPlaceParent = nullptr;
}

void growButtonsInPlace(Widget rowColumn, int right, int bottom)
{
    if (!XmIsRowColumn(rowColumn) || RC_Packing(rowColumn) != XmPACK_NONE)
        return;
    resizeInPlace(rowColumn, std::max(static_cast<int>(XtWidth(rowColumn)), right),
                  std::max(static_cast<int>(XtHeight(rowColumn)), bottom));
}

void fitButtonsInPlace(Widget rowColumn)
{
    if (!XmIsRowColumn(rowColumn) || RC_Packing(rowColumn) != XmPACK_NONE ||
        !XtIsRealized(rowColumn))
        return;
    auto composite = reinterpret_cast<CompositeWidget>(rowColumn);
    int right = 0, bottom = 0;
    for (Cardinal i = 0; i < composite->composite.num_children; i++) {
        Widget child = composite->composite.children[i];
        if (!XtIsManaged(child))
            continue;
        int border = 2 * child->core.border_width;
        right = std::max(right, child->core.x + child->core.width + border);
        bottom = std::max(bottom, child->core.y + child->core.height + border);
    }
    resizeInPlace(rowColumn, right, bottom);
}

/*
 * Xft drawing contexts.  libXm keeps one Xft drawing context per window that
 * its label gadgets draw text into (_XmXftDrawCreate), in a table of its
 * own, and drops an entry only in _XmXftDrawDestroy.  The gadgets of a
 * message box (its message, its "Close" button) draw into the box's window,
 * those of a work area (the Pixels label of the size field, ...) into its
 * row-column's, and nothing drops those entries when the box is destroyed,
 * so every closed dialog left client memory behind and more entries to
 * search on every draw.  The box's destroy callback, which runs while its
 * and its children's window ids are still set, looks the entry of each up
 * (making one if there was none) and hands it back.
 * The two entry points are internal to libXm, hence weak: without them
 * nothing is done.
 */
extern "C" void *_XmXftDrawCreate(Display *display, Window window) __attribute__((weak));
extern "C" void _XmXftDrawDestroy(Display *display, Window window, void *draw)
    __attribute__((weak));

void releaseDrawingContext(Display *display, Drawable drawable)
{
    if (!_XmXftDrawCreate || !_XmXftDrawDestroy || drawable == None)
        return;
    if (void *draw = _XmXftDrawCreate(display, drawable))
        _XmXftDrawDestroy(display, drawable, draw);
}

static void releaseTreeDrawingContexts(Widget w)
{
    if (!XtIsWidget(w))
        return;
    if (XtIsRealized(w))
        releaseDrawingContext(XtDisplay(w), XtWindow(w));
    if (XtIsComposite(w)) {
        auto composite = reinterpret_cast<CompositeWidget>(w);
        for (Cardinal i = 0; i < composite->composite.num_children; i++)
            releaseTreeDrawingContexts(composite->composite.children[i]);
    }
}

/* Destroy callbacks run before any window of the tree goes. */
static void dropXftDrawsOfTree(Widget w, XtPointer, XtPointer)
{
    releaseTreeDrawingContexts(w);
}

void releaseWithWindow(Widget shell)
{
    XtAddCallback(shell, XtNdestroyCallback, dropXftDrawsOfTree, nullptr);
}

void releaseWithBox(Widget box)
{
    XtAddCallback(box, XtNdestroyCallback, dropXftDrawsOfTree, nullptr);
}

/*
 * Buttons that leave their dialog up.  A message box whose XmNautoUnmanage
 * is True gives every push button child its unmanage callback as the child
 * is inserted (XmBulletinBoard's insert_child), not only OK and Cancel, so
 * that any extra button closes the dialog before its own callback runs.
 * The man page has the resource CG only, but the box reads it at each
 * insertion: it is False while this one button is made and True again at
 * once, so that the buttons made with the box keep the callback they got.
 */
Widget createButtonThatLeavesBoxUp(Widget box, const char *name)
{
    Boolean autoUnmanage = False;
    XtVaGetValues(box, XmNautoUnmanage, &autoUnmanage, nullptr);
    XtVaSetValues(box, XmNautoUnmanage, False, nullptr);
    Widget button = XmCreatePushButton(box, const_cast<char *>(name), nullptr, 0);
    XtVaSetValues(box, XmNautoUnmanage, autoUnmanage, nullptr);
    return button;
}

/*
 * Atoms.  Making the application shell sets libXm up for the display
 * (XmGetXmDisplay), which interns its 50 atoms in one XInternAtoms and then
 * _MOTIF_DEFAULT_BINDINGS, WM_LOCALE_NAME and WM_CLIENT_LEADER with a
 * blocking round trip each.  The atoms a display has interned are answered
 * without a request (by the program's own XInternAtom, interposed.cpp), so
 * all of them, and those the program's press and the filter's text field
 * need, are interned here in one XInternAtoms, between opening the
 * display and making the shell: the steps of XtAppInitialize, which gives
 * no hook between them.  "Customize Data:N" names the screen.  An atom the
 * library does not ask for costs nothing but its place in that table; one
 * it asks for that is not here costs the round trip it always did.  When
 * the display does not open, XtAppInitialize is called after all, for the
 * toolkit's own message and exit.
 */
static const char *const startUpAtomNames[] = {
    "ATOM_PAIR", "AVERAGE_WIDTH", "PIXEL_SIZE", "RESOLUTION_Y", "WM_DELETE_WINDOW",
    "_MOTIF_DRAG_ATOMS", "_MOTIF_DRAG_INITIATOR_INFO", "_MOTIF_DRAG_PROXY_WINDOW",
    "_MOTIF_DRAG_RECEIVER_INFO", "_MOTIF_DRAG_TARGETS", "_MOTIF_DRAG_WINDOW", "CLIPBOARD",
    "CLIP_TEMPORARY", "COMPOUND_TEXT", "DELETE", "INCR", "INSERT_SELECTION", "LENGTH",
    "LINK_SELECTION", "MULTIPLE", "NULL", "TARGETS", "TEXT", "TIMESTAMP", "XmTRANSFER_FAILURE",
    "XmTRANSFER_SUCCESS", "WM_STATE", "_MOTIF_ATOM_0", "_MOTIF_CLIP_DATA_DELETE",
    "_MOTIF_CLIP_DATA_REQUEST", "_MOTIF_CLIP_HEADER", "_MOTIF_CLIP_LOCK_ACCESS_VALID",
    "_MOTIF_CLIP_MESSAGE", "_MOTIF_CLIP_NEXT_ID", "_MOTIF_CLIP_TIME", "_MOTIF_CLIPBOARD_TARGETS",
    "_MOTIF_DESTINATION", "_MOTIF_DRAG_OFFSET", "_MOTIF_DEFERRED_CLIPBOARD_TARGETS", "_MOTIF_DROP",
    "_MOTIF_EXPORT_TARGETS", "_MOTIF_LOSE_SELECTION", "_MOTIF_BINDINGS", "_MOTIF_WM_HINTS",
    "_MOTIF_WM_INFO", "_MOTIF_WM_MENU", "_MOTIF_WM_MESSAGES", "_MOTIF_WM_OFFSET", "WM_PROTOCOLS",
    "_MOTIF_DEFAULT_BINDINGS", "WM_LOCALE_NAME", "WM_CLIENT_LEADER",
    /* The filter's text field: its drop site's targets, XmeGetEncodingAtom's in the C locale. */
    "UTF8_STRING", "STRING",
    /* The program's own: a sample's font properties, a window manager's frame. */
    "CHARSET_REGISTRY", "CHARSET_ENCODING", "FONT", "_NET_FRAME_EXTENTS",
};

static void internStartUpAtoms(Display *display)
{
    std::string customize = "Customize Data:" + std::to_string(DefaultScreen(display));
    std::vector<char *> names;
    names.push_back(const_cast<char *>(customize.c_str()));
    for (const char *name : startUpAtomNames)
        names.push_back(const_cast<char *>(name));
    std::vector<Atom> atoms(names.size());
    XInternAtoms(display, names.data(), static_cast<int>(names.size()), False, atoms.data());
}

Widget openApplication(XtAppContext *app, const char *applicationClass, XrmOptionDescList options,
                       Cardinal optionCount, int *argc, char **argv)
{
    String className = const_cast<String>(applicationClass);
    XtToolkitInitialize();
    XtAppContext context = XtCreateApplicationContext();
    /* The shell keeps the whole command line (WM_COMMAND), as XtAppInitialize's does. */
    int savedArgc = *argc;
    std::vector<String> savedArgv(argv, argv + *argc);
    savedArgv.push_back(nullptr);
    Display *display =
        XtOpenDisplay(context, nullptr, nullptr, className, options, optionCount, argc, argv);
    if (!display) {
        XtDestroyApplicationContext(context);
        return XtAppInitialize(app, className, options, optionCount, argc, argv, nullptr, nullptr,
                               0);
    }
    internStartUpAtoms(display);
    Arg args[3];
    Cardinal n = 0;
    XtSetArg(args[n], XtNscreen, DefaultScreenOfDisplay(display)); n++;
    XtSetArg(args[n], XtNargc, savedArgc); n++;
    XtSetArg(args[n], XtNargv, savedArgv.data()); n++;
    *app = context;
    return XtAppCreateShell(nullptr, className, applicationShellWidgetClass, display, args, n);
}

/*
 * Scroll bar drop sites.  The scroll bars of an automatic scrolled window
 * are drop sites (XmNautoDragModel: a drag held over one scrolls the view).
 * Registering the first drop site of a display sets up libXm's drag targets
 * table (_XmTargetsToIndex, _XmInitTargetsTable): on a server where no
 * Motif program has run yet a second display connection that makes the
 * drag window, then each time a server grab and reads and writes of the
 * table, each with an XSync; 20 blocking round trips before the main window
 * maps, 11 where the table exists.  The scrolled window is made with the
 * auto-drag model disabled and given back the model it is to have by a work
 * procedure, when the program is first idle after its shell's first
 * MapNotify (at once where the shell is shown already), which registers
 * the drop sites then: a window opened later (a font's glyph window) maps
 * without waiting for them.  The work procedure goes with its scrolled
 * window, should that be destroyed first (a window closed at once).  A
 * model that a resource file sets holds (a disabled one stays disabled).  This is done for Motif 2.3 only, and only where the
 * disabled model does leave the scroll bars without drop sites; otherwise
 * the window is made as the library makes it.
 */
enum { measuredMotifVersion = 2003 };

static bool scrollBarsAreDropSites(Widget swindow)
{
    Widget bars[2] = {nullptr, nullptr};
    XtVaGetValues(swindow, XmNverticalScrollBar, &bars[0], XmNhorizontalScrollBar, &bars[1],
                  nullptr);
    for (Widget bar : bars)
        if (bar && XmDropSiteRegistered(bar))
            return true;
    return false;
}

/* A scrolled window whose drop sites wait: for its shell's map, then for the program to be idle. */
struct DeferredAutoDrag {
    Widget swindow;
    Widget shell;
    XtWorkProcId work = 0;
};

static void forgetDeferredAutoDrag(Widget, XtPointer, XtPointer);
static void autoDragOnMap(Widget, XtPointer, XEvent *, Boolean *);

static void enableAutoDrag(Widget swindow)
{
    XtVaSetValues(swindow, XmNautoDragModel, XmAUTO_DRAG_ENABLED, nullptr);
}

static Boolean enableDeferredAutoDrag(XtPointer client)
{
    auto *deferred = static_cast<DeferredAutoDrag *>(client);
    XtRemoveCallback(deferred->swindow, XtNdestroyCallback, forgetDeferredAutoDrag, deferred);
    enableAutoDrag(deferred->swindow);
    delete deferred;
    return True;
}

static void autoDragOnMap(Widget shell, XtPointer client, XEvent *event, Boolean *)
{
    if (event->type != MapNotify || event->xmap.window != XtWindow(shell))
        return;
    auto *deferred = static_cast<DeferredAutoDrag *>(client);
    XtRemoveEventHandler(shell, StructureNotifyMask, False, autoDragOnMap, deferred);
    deferred->work =
        XtAppAddWorkProc(XtWidgetToApplicationContext(shell), enableDeferredAutoDrag, deferred);
}

static void forgetDeferredAutoDrag(Widget, XtPointer client, XtPointer)
{
    auto *deferred = static_cast<DeferredAutoDrag *>(client);
    if (deferred->work)
        XtRemoveWorkProc(deferred->work);
    else
        XtRemoveEventHandler(deferred->shell, StructureNotifyMask, False, autoDragOnMap, deferred);
    delete deferred;
}

/*
 * libXm ends a process with an X error (BadPixmap, in the scroll bars'
 * stippled GC) when it makes a scrolled window on a display after another
 * display, whose scroll bars were made with the auto-drag model disabled,
 * was closed; the same happens without this work-around when a resource
 * file disables the model.  kestrin opens one display, a test process many:
 * once a display that deferred its drop sites is closed, later scrolled
 * windows are made as the library makes them.
 */
static bool deferringDisplayClosed = false;

/* Xlib's hook for a display being closed (Xlibint.h, whose min and max macros C++ cannot take). */
using CloseDisplayHook = int (*)(Display *, XExtCodes *);
extern "C" CloseDisplayHook XESetCloseDisplay(Display *display, int extension, CloseDisplayHook hook);

/* The displays with the hook, once each. */
static std::vector<Display *> hookedDisplays;

static int noteDeferringDisplayClosed(Display *display, XExtCodes *)
{
    deferringDisplayClosed = true;
    hookedDisplays.erase(std::remove(hookedDisplays.begin(), hookedDisplays.end(), display),
                         hookedDisplays.end());
    return 0;
}

static void enableAutoDragWhenIdle(Widget swindow)
{
    Display *display = XtDisplay(swindow);
    if (std::find(hookedDisplays.begin(), hookedDisplays.end(), display) == hookedDisplays.end()) {
        if (XExtCodes *codes = XAddExtension(display))
            XESetCloseDisplay(display, codes->extension, noteDeferringDisplayClosed);
        hookedDisplays.push_back(display);
    }
    Widget shell = swindow;
    while (XtParent(shell) && !XtIsShell(shell))
        shell = XtParent(shell);
    auto *deferred = new DeferredAutoDrag{swindow, shell};
    XtAddCallback(swindow, XtNdestroyCallback, forgetDeferredAutoDrag, deferred);
    /* A shell shown already: its top-level is realized, a pop-up also popped up. */
    bool shown = XtIsRealized(shell) &&
                 (!XtParent(shell) || reinterpret_cast<ShellWidget>(shell)->shell.popped_up);
    if (shown)
        deferred->work = XtAppAddWorkProc(XtWidgetToApplicationContext(shell),
                                          enableDeferredAutoDrag, deferred);
    else
        XtAddEventHandler(shell, StructureNotifyMask, False, autoDragOnMap, deferred);
}

Widget createScrolledWindow(Widget parent, const char *name, ArgList args, Cardinal count)
{
    unsigned char model = XmAUTO_DRAG_DISABLED;
    if (xmUseVersion == measuredMotifVersion && !deferringDisplayClosed) {
        /* The model the resource database gives a scrolled window of this name here. */
        XtInitializeWidgetClass(xmScrolledWindowWidgetClass);
        XtResource resource = {const_cast<String>(XmNautoDragModel),
                               const_cast<String>(XmCAutoDragModel),
                               const_cast<String>(XmRAutoDragModel), sizeof(unsigned char), 0,
                               const_cast<String>(XmRImmediate),
                               reinterpret_cast<XtPointer>(XmAUTO_DRAG_ENABLED)};
        XtGetSubresources(parent, &model, name, xmScrolledWindowWidgetClass->core_class.class_name,
                          &resource, 1, nullptr, 0);
    }
    bool defer = model == XmAUTO_DRAG_ENABLED;
    std::vector<Arg> all(args, args + count);
    if (defer) {
        Arg arg;
        XtSetArg(arg, XmNautoDragModel, XmAUTO_DRAG_DISABLED);
        all.push_back(arg);
    }
    Widget swindow = XmCreateScrolledWindow(parent, const_cast<String>(name), all.data(),
                                            static_cast<Cardinal>(all.size()));
    if (!defer)
        return swindow;
    if (scrollBarsAreDropSites(swindow))
        enableAutoDrag(swindow);
    else
        enableAutoDragWhenIdle(swindow);
    return swindow;
}

/*
 * Unmapped buttons.  A push button widget's translations run libXm's
 * PrimitiveUnmap action on each UnmapNotify of its window; it calls
 * _XmValidateFocus, which asks XmGetVisibility whether the widget with the
 * keyboard focus can still be seen, with an XQueryTree: a round trip for
 * every unmapped button, 49,200 of them (1.5 s) when the filter hides as
 * many of 65,535 widget buttons.  A button that was unmanaged needs no such
 * check: the row-column's change_managed (XmeNavigChangeManaged) has
 * already moved the focus off the buttons it lost.  So the UnmapNotify of
 * an unmanaged button is not dispatched; every other one is, through the
 * dispatcher that was there before.
 */
static XtEventDispatchProc unmapDispatcher;
static bool (*isQuietButton)(Widget);

static Boolean dispatchUnmap(XEvent *event)
{
    Widget w = XtWindowToWidget(event->xunmap.display, event->xunmap.window);
    if (w && event->xunmap.event == event->xunmap.window && !XtIsManaged(w) && isQuietButton(w))
        return True;
    return unmapDispatcher(event);
}

void quietUnmapOfUnmanagedButtons(Display *display, bool (*isButton)(Widget))
{
    isQuietButton = isButton;
    XtEventDispatchProc previous = XtSetEventDispatcher(display, UnmapNotify, dispatchUnmap);
    if (previous != dispatchUnmap)
        unmapDispatcher = previous;
}

/*
 * Combo box lists as wide as their items.  XmComboBox has no resource for
 * the width of its drop-down list: each time the list drops (CBDropDownList),
 * the box sets its list shell to the box's own width and pops it up, so a
 * width given to the list or to the shell beforehand is lost, and an item
 * wider than the box is cut at its right (a long value loses its count).
 * The shell's popup callback, which XtPopup runs after the box has sized
 * the shell and before the shell maps, gives it the width of the widest item
 * instead, the list's margins, shadows and scroll bar added; never narrower
 * than the box, never wider than the screen (the grab shell, as it maps,
 * moves a list that would pass the screen's right edge to the left).
 */
static Widget shellAbove(Widget w)
{
    while (w && !XtIsShell(w))
        w = XtParent(w);
    return w;
}

static void widenListShell(Widget shell, XtPointer data, XtPointer)
{
    Widget list = static_cast<Widget>(data);
    XmStringTable items = nullptr;
    int count = 0;
    XmRenderTable table = nullptr;
    Dimension margin = 0, highlight = 0, shadow = 0;
    XtVaGetValues(list, XmNitems, &items, XmNitemCount, &count, XmNrenderTable, &table,
                  XmNlistMarginWidth, &margin, XmNhighlightThickness, &highlight,
                  XmNshadowThickness, &shadow, nullptr);
    if (!table)
        return;
    int widest = 0;
    for (int i = 0; i < count; i++)
        widest = std::max(widest, static_cast<int>(XmStringWidth(table, items[i])));
    /* What the shell holds beside the list's items: the list's frame, the scrolled window's. */
    int around = XtWidth(shell) - XtWidth(list) + 2 * (margin + highlight + shadow);
    int wanted = std::max(static_cast<int>(XtWidth(shell)), widest + around);
    Screen *screen = XtScreen(shell);
    int border = XtBorderWidth(shell);
    int room = WidthOfScreen(screen) - 2 * border;
    int width = std::min(wanted, room);
    if (width != XtWidth(shell))
        XtConfigureWidget(shell, XtX(shell), XtY(shell), static_cast<Dimension>(width),
                          XtHeight(shell), XtBorderWidth(shell));
}

void widenComboListToItems(Widget comboBox)
{
    Widget list = nullptr;
    XtVaGetValues(comboBox, XmNlist, &list, nullptr);
    Widget shell = list ? shellAbove(list) : nullptr;
    if (shell && shell != shellAbove(comboBox))
        XtAddCallback(shell, XtNpopupCallback, widenListShell, list);
}
