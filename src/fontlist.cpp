/*
 * fontlist.cpp - the font list: which of the names the server lists get a
 * button (the length filter, the count asked for), and the buttons
 * themselves, each labelled and named with its font's name and armed by
 * fontButtonArmCallback.  A list that fits one column is left to the
 * row-column's own layout and whatever the resource database gives it; a
 * longer one is placed in a grid (layout.h).  What the buttons need around
 * the library's limits is behind the calls of workarounds.h.
 */
#include "fontlist.h"

#include "kestrin.h"
#include "layout.h"
#include "workarounds.h"

#include <Xm/Label.h>
#include <Xm/MainW.h>
#include <Xm/PushB.h>
#include <Xm/PushBG.h>
#include <Xm/RowColumn.h>
#include <Xm/XmP.h> /* XtWidth, XtHeight, XtBorderWidth */

#include <cstdio>
#include <cstring>
#include <vector>

/*
 * ListFonts carries its count in 16 bits and Xlib truncates larger values
 * (65536 would ask for no names at all), so larger counts ask for the most
 * one request can bring.
 */
int listFontsCount(int maxFont)
{
    return maxFont > maxListFontsCount ? maxListFontsCount : maxFont;
}

/* Unsigned on purpose: a negative maxLen lets every name through. */
static bool passesLengthTest(const char *name)
{
    return strlen(name) <= static_cast<size_t>(appData.maxLen);
}

/* The buttons of one list as they are made. */
struct FontButtons {
    Widget rowColumn = nullptr;
    Widget first = nullptr;
    Grid plan; /* the grid from its first place */
    Grid grid; /* the grid as the buttons are placed */
    bool aligned = false; /* in the grid, buttons are made with `alignment` */
    unsigned char alignment = XmALIGNMENT_BEGINNING;
    RenderTableSplit renderTables;
};

/* The size of a button with its borders. */
static int outerWidth(Widget button)
{
    return XtWidth(button) + 2 * XtBorderWidth(button);
}

static int outerHeight(Widget button)
{
    return XtHeight(button) + 2 * XtBorderWidth(button);
}

/* A font button, at its place in the grid when there is one. */
static Widget createFontButton(FontButtons *list, char *name, int index)
{
    Arg args[6];
    Cardinal n = 0;
    XmString label = XmStringCreateLtoR(name, defaultCharset);
    XtSetArg(args[n], XmNlabelString, label); n++;
    if (list->grid.active) {
        GridPlace place = gridPlace(&list->grid);
        XtSetArg(args[n], XmNx, place.x); n++;
        XtSetArg(args[n], XmNy, place.y); n++;
        if (list->aligned) {
            XtSetArg(args[n], XmNalignment, list->alignment); n++;
        }
    }
    if (XmRenderTable renderTable = renderTableForButton(&list->renderTables, list->first, index)) {
        XtSetArg(args[n], XmNrenderTable, renderTable); n++;
    }
    if (!buttonTraversable(index)) {
        XtSetArg(args[n], XmNtraversalOn, False); n++;
    }
    Widget button = appData.useGadget
                        ? XmCreatePushButtonGadget(list->rowColumn, name, args, n)
                        : XmCreatePushButton(list->rowColumn, name, args, n);
    XtManageChild(button);
    afterButtonMade(button);
    XtAddCallback(button, XmNarmCallback, fontButtonArmCallback, nullptr);
    XmStringFree(label);
    if (list->grid.active)
        gridAdvance(&list->grid, outerWidth(button), outerHeight(button));
    return button;
}

/*
 * Decides, once the first button exists and knows its size, whether `count`
 * buttons fit the row-column's own layout; otherwise switches it to
 * XmPACK_NONE and puts the first button at the grid's first place.
 */
static void planButtonGrid(FontButtons *list, int count)
{
    Widget first = list->first;
    unsigned char packing = XmPACK_TIGHT, orientation = XmVERTICAL;
    Dimension marginWidth = 0, marginHeight = 0, spacing = 0;
    XtVaGetValues(list->rowColumn, XmNpacking, &packing, XmNorientation, &orientation,
                  XmNmarginWidth, &marginWidth, XmNmarginHeight, &marginHeight,
                  XmNspacing, &spacing, nullptr);
    RowColumnLayout layout = packing == XmPACK_NONE ? placedLayout
                             : packing != XmPACK_TIGHT || orientation != XmVERTICAL
                                 ? chosenLayout
                                 : defaultLayout;
    list->grid = planGrid(count, outerHeight(first) + spacing, marginWidth, marginHeight, spacing,
                          layout);
    list->plan = list->grid;
    if (!list->grid.active)
        return;
    XtVaSetValues(list->rowColumn, XmNpacking, XmPACK_NONE, nullptr);
    list->aligned = alignAtCreation(list->rowColumn, &list->alignment);
    GridPlace place = gridPlace(&list->grid);
    XtVaSetValues(first, XmNx, static_cast<Position>(place.x), XmNy,
                  static_cast<Position>(place.y), nullptr);
    gridAdvance(&list->grid, outerWidth(first), outerHeight(first));
}

int addFontButtons(Widget rowColumn, char **names, int count, Grid *plan)
{
    *plan = Grid();
    std::vector<char *> kept;
    for (int i = 0; i < count; i++)
        if (passesLengthTest(names[i]))
            kept.push_back(names[i]);
    if (kept.empty())
        return 0;

    FontButtons list;
    list.rowColumn = rowColumn;
    /* The first button's height decides whether the list needs the grid. */
    list.first = createFontButton(&list, kept[0], 0);
    planButtonGrid(&list, static_cast<int>(kept.size()));
    for (size_t i = 1; i < kept.size(); i++)
        createFontButton(&list, kept[i], static_cast<int>(i));
    freeRenderTableSplit(&list.renderTables);
    *plan = list.plan;
    return static_cast<int>(kept.size());
}

std::vector<GridPlace> fontButtonPlaces(Grid plan, const Widget *buttons, int count)
{
    std::vector<GridPlace> places;
    if (!plan.active)
        return places;
    places.reserve(count);
    for (int i = 0; i < count; i++) {
        places.push_back(gridPlace(&plan));
        gridAdvance(&plan, outerWidth(buttons[i]), outerHeight(buttons[i]));
    }
    return places;
}

/*
 * What the list does not show by itself, in one line: that the server listed
 * names but none is short enough, or that it returned as many names as were
 * asked for (`asked`, the count the request carried), so that the list may
 * be cut.  Returns false, and writes nothing, when there is nothing to say.
 */
static bool listMessage(char *text, size_t size, int listed, int asked, int kept, int maxLen)
{
    if (listed <= 0)
        return false;
    bool full = listed >= asked;
    bool mostOneRequestReturns = asked >= maxListFontsCount;
    const char *names = listed == 1 ? "name" : "names";
    if (kept == 0) {
        snprintf(text, size, "None of the %d %s listed is at most %d %s long: raise maxLen%s",
                 listed, names, maxLen, maxLen == 1 ? "byte" : "bytes",
                 !full                   ? ""
                 : mostOneRequestReturns ? ", or narrow fontPattern"
                                         : ", or maxFont");
    } else if (!full) {
        return false;
    } else if (mostOneRequestReturns) {
        snprintf(text, size,
                 "The server listed %d %s, the most one request returns: the list may be cut; "
                 "narrow fontPattern",
                 listed, names);
    } else {
        snprintf(text, size,
                 "The server listed %d %s, as many as maxFont asks for: the list may be cut; "
                 "raise maxFont",
                 listed, names);
    }
    return true;
}

/* A negative maxFont wraps in the request's 16-bit count, so that is the count compared. */
void createListMessage(Widget mainWindow, int listed, int asked, int kept)
{
    char text[256];
    if (!listMessage(text, sizeof text, listed, static_cast<unsigned short>(asked), kept,
                     appData.maxLen))
        return;
    setListMessage(mainWindow, text);
}

void setListMessage(Widget mainWindow, const char *text)
{
    Arg args[2];
    Cardinal n = 0;
    Widget message = nullptr;
    XtSetArg(args[n], XmNmessageWindow, &message); n++;
    XtGetValues(mainWindow, args, n);

    XmString label = XmStringCreateLtoR(const_cast<char *>(text), defaultCharset);
    n = 0;
    XtSetArg(args[n], XmNlabelString, label); n++;
    if (message) {
        XtSetValues(message, args, n);
        XtManageChild(message);
    } else {
        XtSetArg(args[n], XmNalignment, XmALIGNMENT_BEGINNING); n++;
        message = XmCreateLabel(mainWindow, const_cast<String>("message"), args, n);
        /* Managed once it is the message area, so that a realized main window places it there. */
        n = 0;
        XtSetArg(args[n], XmNmessageWindow, message); n++;
        XtSetValues(mainWindow, args, n);
        XtManageChild(message);
    }
    XmStringFree(label);
}
