/*
 * glyphwindow.cpp - every glyph of a font, in a grid, with its code, name
 * and metrics, the font's coverage, and the character to take away.
 *
 * The window is a top-level shell "glyphs" under the application shell:
 *
 *   glyphs              TopLevelShell, titled with the font's name
 *     glyph_form        XmForm
 *       coverage_view   XmScrolledWindow (automatic), a few lines high
 *         coverage      XmLabel: how many codes have a glyph, and per
 *                       Unicode block how many of its characters
 *       goto_label      XmLabel "Go to"
 *       goto            XmTextField: a code, U+ code point or character
 *       glyph_info      XmLabel: the selected code, its character, metrics
 *       glyph_scroll    XmScrolledWindow, application-defined scrolling
 *         glyph_grid    XmDrawingArea: the rows in view
 *         glyph_vscroll, glyph_hscroll  its XmScrollBars
 *       Copy, Close     XmPushButtons
 *
 * A 65,536-code font has 4,096 rows of 16, far taller than an X window can
 * be, so the grid is not a widget per cell nor one tall window: the drawing
 * area is the size of the view, the scroll bars say which rows and pixels
 * are in it, and only those are drawn, into a pixmap of the view's size
 * that is copied to the window (an exposure copies it again).  Drawing
 * makes requests and waits for no reply: the metrics come from the
 * XFontStruct that loading the font returned, the glyphs are drawn with a
 * GC holding the font, the row labels in the window's own render table.
 *
 * Which codes have a glyph, their characters and names, the goto field's
 * forms and the coverage are plain code (glyphmap.cpp).  The coverage is
 * reckoned once the window is up, when the program is idle.
 *
 * The window holds the font it shows (SharedFont) with the sample dialog
 * that loaded it; whichever closes last frees it.
 */
#include "windows/glyphwindow.h"

#include "fonts/glyphmap.h"
#include "windows/appdata.h"
#include "windows/quitkey.h"
#include "toolkit/selection.h"
#include "toolkit/workarounds.h"

#include <X11/Shell.h>
#include <X11/Xatom.h>
#include <X11/keysym.h>
#include <Xm/DrawingA.h>
#include <Xm/Form.h>
#include <Xm/Label.h>
#include <Xm/Protocols.h>
#include <Xm/PushB.h>
#include <Xm/ScrollBar.h>
#include <Xm/ScrolledW.h>
#include <Xm/TextF.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

static String literal(const char *text) { return const_cast<String>(text); }

/* ---------------------------------------------------------------------------
 * The shared font.
 */

SharedFont *shareFont(Display *display, std::unique_ptr<OpenFont> opened, const char *name)
{
    auto *shared = new SharedFont;
    shared->display = display;
    shared->font = opened->coreFont();
    if (const FontAtomNames *atoms = opened->coreProperties())
        shared->atoms = *atoms;
    shared->name = name ? name : "";
    shared->opened = std::move(opened);
    return shared;
}

void releaseFont(SharedFont *shared)
{
    if (!shared || --shared->holders > 0)
        return;
    delete shared;
}

/* ---------------------------------------------------------------------------
 * A window's state, found from its drawing area through a context.
 */

/* Cells: at most this many pixels a side for the glyph, padded and ruled. */
static const int glyphSideLimit = 256, cellPadding = 3, smallestGlyphSide = 8;
static const int rowsPerWheelNotch = 3;
/* The view the window opens with, at most. */
static const int initialViewRows = 16, initialViewHeightLimit = 520, initialViewWidthLimit = 1000;
static const int coverageLines = 4;
/* As long a line as glyph_info shows but for the longest character names. */
static const char longInfoLine[] =
    "U+3042 HIRAGANA LETTER SMALL A  0x2422 (9250)  byte1 0x24  byte2 0x22  "
    "width 14  left 0  right 14  ascent 12  descent 2";

struct GlyphWindow {
    GlyphWindow(SharedFont *font, const XFontStruct &fs, const std::string &registry,
                const std::string &encoding)
        : shared(font), grid(fs), map(registry, encoding)
    {
    }
    SharedFont *shared;
    GlyphGrid grid;
    CharsetMap map;
    Widget shell = nullptr, area = nullptr, vscroll = nullptr, hscroll = nullptr;
    Widget info = nullptr, coverage = nullptr, gotoField = nullptr;
    XmRenderTable labelTable = nullptr; /* glyph_info's, for the row labels */
    GC glyphGC = nullptr, lineGC = nullptr, holeGC = nullptr, labelGC = nullptr;
    Pixmap buffer = None, holeStipple = None;
    int bufferWidth = 0, bufferHeight = 0;
    Pixel foreground = 0, background = 0, lineColor = 0, markColor = 0;
    int glyphWidth = 1, glyphHeight = 1; /* the glyph box, clamped */
    int originX = 0, baseline = 0;        /* where a glyph's origin is in its box */
    bool clipGlyphs = false;              /* the font's bounds exceed the box */
    int cellWidth = 1, cellHeight = 1, labelWidth = 0;
    int topRow = 0, leftX = 0;            /* the view's first row, first pixel */
    unsigned selected = 0;
    XtWorkProcId coverageWork = 0;
};

static XContext glyphWindowContext;

static GlyphWindow *windowOf(Widget area)
{
    XPointer data = nullptr;
    if (glyphWindowContext && area &&
        XFindContext(XtDisplay(area), reinterpret_cast<XID>(area), glyphWindowContext, &data) == 0)
        return reinterpret_cast<GlyphWindow *>(data);
    return nullptr;
}

/* ---------------------------------------------------------------------------
 * Geometry: the glyph box from the font's bounds, the cells, the view.
 */

static int clampSide(long side)
{
    return static_cast<int>(std::min<long>(std::max<long>(side, 1), glyphSideLimit));
}

static void measureCells(GlyphWindow *w, const XFontStruct &font, int labelHeight)
{
    long left = std::min<long>(0, font.min_bounds.lbearing);
    long right = std::max<long>(font.max_bounds.rbearing, font.max_bounds.width);
    long ascent = std::max<long>(font.max_bounds.ascent, font.ascent);
    long descent = std::max<long>(font.max_bounds.descent, font.descent);
    long width = right - left, height = ascent + descent;
    w->glyphWidth = clampSide(width);
    w->glyphHeight = clampSide(height);
    w->clipGlyphs = width > w->glyphWidth || height > w->glyphHeight || width < 1 || height < 1;
    w->originX = static_cast<int>(std::min<long>(-left, w->glyphWidth));
    w->baseline = static_cast<int>(std::min<long>(std::max<long>(ascent, 0), w->glyphHeight));
    w->cellWidth = std::max(w->glyphWidth, smallestGlyphSide) + 2 * cellPadding + 1;
    w->cellHeight = std::max(std::max(w->glyphHeight, smallestGlyphSide), labelHeight) +
                    2 * cellPadding + 1;
}

static int gridWidth(const GlyphWindow *w)
{
    return w->labelWidth + 16 * w->cellWidth + 1;
}

static Dimension areaWidth(const GlyphWindow *w)
{
    Dimension width = 0;
    XtVaGetValues(w->area, XmNwidth, &width, nullptr);
    return width;
}

static Dimension areaHeight(const GlyphWindow *w)
{
    Dimension height = 0;
    XtVaGetValues(w->area, XmNheight, &height, nullptr);
    return height;
}

/* Rows wholly in view (at least one): a page. */
static int pageRows(const GlyphWindow *w)
{
    return std::max(1, static_cast<int>(areaHeight(w)) / w->cellHeight);
}

static int lastTopRow(const GlyphWindow *w)
{
    return std::max(0, w->grid.rows() - pageRows(w));
}

static int lastLeftX(const GlyphWindow *w)
{
    return std::max(0, gridWidth(w) - static_cast<int>(areaWidth(w)));
}

static void cellRectangle(const GlyphWindow *w, int row, int column, XRectangle *cell)
{
    cell->x = static_cast<short>(w->labelWidth + column * w->cellWidth - w->leftX);
    cell->y = static_cast<short>((row - w->topRow) * w->cellHeight);
    cell->width = static_cast<unsigned short>(w->cellWidth);
    cell->height = static_cast<unsigned short>(w->cellHeight);
}

/* ---------------------------------------------------------------------------
 * Drawing the view.
 */

static void ensureBuffer(GlyphWindow *w)
{
    int width = std::max<int>(1, areaWidth(w)), height = std::max<int>(1, areaHeight(w));
    if (w->buffer != None && width == w->bufferWidth && height == w->bufferHeight)
        return;
    Display *display = XtDisplay(w->area);
    if (w->buffer != None) {
        releaseDrawingContext(display, w->buffer);
        XFreePixmap(display, w->buffer);
    }
    int depth = DefaultDepthOfScreen(XtScreen(w->area));
    XtVaGetValues(w->area, XmNdepth, &depth, nullptr);
    w->buffer = XCreatePixmap(display, RootWindowOfScreen(XtScreen(w->area)),
                              static_cast<unsigned>(width), static_cast<unsigned>(height),
                              static_cast<unsigned>(depth));
    w->bufferWidth = width;
    w->bufferHeight = height;
}

static void drawGlyph(const GlyphWindow *w, Display *display, const XRectangle &cell,
                      unsigned code)
{
    int x = cell.x + cellPadding + w->originX, y = cell.y + cellPadding + w->baseline;
    if (w->clipGlyphs) {
        XRectangle clip = {static_cast<short>(cell.x + 1), static_cast<short>(cell.y + 1),
                           static_cast<unsigned short>(cell.width - 1),
                           static_cast<unsigned short>(cell.height - 1)};
        XSetClipRectangles(display, w->glyphGC, 0, 0, &clip, 1, Unsorted);
    }
    if (w->grid.twoByte() || code > 0xFF) {
        XChar2b c = {static_cast<unsigned char>(code >> 8), static_cast<unsigned char>(code & 0xFF)};
        XDrawString16(display, w->buffer, w->glyphGC, x, y, &c, 1);
    } else {
        char c = static_cast<char>(code & 0xFF);
        XDrawString(display, w->buffer, w->glyphGC, x, y, &c, 1);
    }
}

static void drawRowLabel(const GlyphWindow *w, Display *display, int row, int y)
{
    char text[16];
    snprintf(text, sizeof text, w->grid.twoByte() ? "0x%04X" : "0x%02X", w->grid.rowFirstCode(row));
    XmString label = XmStringCreateLocalized(text);
    Dimension height = XmStringHeight(w->labelTable, label);
    XmStringDraw(display, w->buffer, w->labelTable, label, w->labelGC, static_cast<Position>(2 - w->leftX),
                 static_cast<Position>(y + (w->cellHeight - height) / 2),
                 static_cast<Dimension>(w->labelWidth - 4), XmALIGNMENT_BEGINNING,
                 XmSTRING_DIRECTION_L_TO_R, nullptr);
    XmStringFree(label);
}

/* Draws the rows in view into the buffer and copies it to the window. */
static void drawView(GlyphWindow *w)
{
    if (!XtIsRealized(w->area))
        return;
    ensureBuffer(w);
    Display *display = XtDisplay(w->area);
    XSetForeground(display, w->lineGC, w->background);
    XFillRectangle(display, w->buffer, w->lineGC, 0, 0, static_cast<unsigned>(w->bufferWidth),
                   static_cast<unsigned>(w->bufferHeight));
    XSetForeground(display, w->lineGC, w->lineColor);
    int rowsInView = w->bufferHeight / w->cellHeight + 1;
    for (int row = w->topRow; row < w->grid.rows() && row < w->topRow + rowsInView; row++) {
        int y = (row - w->topRow) * w->cellHeight;
        drawRowLabel(w, display, row, y);
        for (int column = 0; column < w->grid.cellsInRow(row); column++) {
            XRectangle cell;
            cellRectangle(w, row, column, &cell);
            if (cell.x + w->cellWidth < 0 || cell.x > w->bufferWidth)
                continue;
            unsigned code = w->grid.codeAt(row, column);
            bool chosen = code == w->selected;
            if (chosen) {
                XSetForeground(display, w->lineGC, w->markColor);
                XFillRectangle(display, w->buffer, w->lineGC, cell.x, cell.y, cell.width,
                               cell.height);
                XSetForeground(display, w->lineGC, w->lineColor);
            }
            if (glyphState(*w->shared->font, code) == GlyphState::missing)
                XFillRectangle(display, w->buffer, w->holeGC, cell.x + 1, cell.y + 1,
                               cell.width - 1u, cell.height - 1u);
            else
                drawGlyph(w, display, cell, code);
            XDrawRectangle(display, w->buffer, w->lineGC, cell.x, cell.y, cell.width, cell.height);
            if (chosen) {
                XSetForeground(display, w->lineGC, w->foreground);
                XDrawRectangle(display, w->buffer, w->lineGC, cell.x + 1, cell.y + 1,
                               cell.width - 2u, cell.height - 2u);
                XSetForeground(display, w->lineGC, w->lineColor);
            }
        }
    }
    XCopyArea(display, w->buffer, XtWindow(w->area), w->lineGC, 0, 0,
              static_cast<unsigned>(w->bufferWidth), static_cast<unsigned>(w->bufferHeight), 0, 0);
}

/* ---------------------------------------------------------------------------
 * Scrolling and the selection.
 */

static void updateScrollBars(GlyphWindow *w)
{
    int rows = std::max(1, w->grid.rows());
    int slider = std::min(pageRows(w), rows);
    w->topRow = std::min(std::max(w->topRow, 0), lastTopRow(w));
    XtVaSetValues(w->vscroll, XmNminimum, 0, XmNmaximum, rows, XmNsliderSize, slider,
                  XmNvalue, w->topRow, XmNpageIncrement, slider, XmNincrement, 1, nullptr);
    int width = gridWidth(w), view = std::max(1, std::min<int>(areaWidth(w), width));
    w->leftX = std::min(std::max(w->leftX, 0), lastLeftX(w));
    XtVaSetValues(w->hscroll, XmNminimum, 0, XmNmaximum, width, XmNsliderSize, view, XmNvalue,
                  w->leftX, XmNpageIncrement, view, XmNincrement, w->cellWidth, nullptr);
}

static void setInfo(GlyphWindow *w, const std::string &text)
{
    XmString label = XmStringCreateLocalized(const_cast<char *>(text.c_str()));
    XtVaSetValues(w->info, XmNlabelString, label, nullptr);
    XmStringFree(label);
}

/*
 * Selects `code`, scrolling its row into view: by as little as it takes
 * (a step of the keys), or to the middle of the view (a jump).
 */
static void selectCode(GlyphWindow *w, unsigned code, bool jump = false)
{
    int row = 0, column = 0;
    if (!w->grid.find(code, &row, &column))
        return;
    w->selected = code;
    int page = pageRows(w);
    if (jump && (row < w->topRow || row >= w->topRow + page))
        w->topRow = row - page / 2;
    else if (row < w->topRow)
        w->topRow = row;
    else if (row >= w->topRow + page)
        w->topRow = row - page + 1;
    int x = w->labelWidth + column * w->cellWidth, view = areaWidth(w);
    if (x < w->leftX)
        w->leftX = x;
    else if (x + w->cellWidth > w->leftX + view)
        w->leftX = x + w->cellWidth - view;
    updateScrollBars(w);
    setInfo(w, glyphInfo(*w->shared->font, w->grid, w->map, code));
    drawView(w);
}

static void scrolledCallback(Widget bar, XtPointer client, XtPointer callData)
{
    auto *w = static_cast<GlyphWindow *>(client);
    int value = static_cast<XmScrollBarCallbackStruct *>(callData)->value;
    if (bar == w->vscroll)
        w->topRow = value;
    else
        w->leftX = value;
    drawView(w);
}

static void scrollRows(GlyphWindow *w, int rows)
{
    w->topRow += rows;
    updateScrollBars(w);
    drawView(w);
}

/* The code whose cell is at `x`, `y` of the drawing area; false for none. */
static bool codeAtPoint(const GlyphWindow *w, int x, int y, unsigned *code)
{
    int gx = x + w->leftX - w->labelWidth;
    if (gx < 0 || y < 0)
        return false;
    int row = w->topRow + y / w->cellHeight, column = gx / w->cellWidth;
    if (row >= w->grid.rows() || column >= w->grid.cellsInRow(row))
        return false;
    *code = w->grid.codeAt(row, column);
    return true;
}

static void keyPressed(GlyphWindow *w, XKeyEvent *event)
{
    KeySym key = XLookupKeysym(event, 0);
    unsigned code = w->selected;
    switch (key) {
    case XK_Left: case XK_KP_Left: code = w->grid.step(code, -1); break;
    case XK_Right: case XK_KP_Right: code = w->grid.step(code, 1); break;
    case XK_Up: case XK_KP_Up: code = w->grid.stepRows(code, -1); break;
    case XK_Down: case XK_KP_Down: code = w->grid.stepRows(code, 1); break;
    case XK_Prior: case XK_KP_Prior:
        code = w->grid.stepRows(code, -pageRows(w));
        w->topRow -= pageRows(w);
        break;
    case XK_Next: case XK_KP_Next:
        code = w->grid.stepRows(code, pageRows(w));
        w->topRow += pageRows(w);
        break;
    case XK_Home: case XK_KP_Home: code = w->grid.firstCode(); break;
    case XK_End: case XK_KP_End: code = w->grid.lastCode(); break;
    default: return;
    }
    w->topRow = std::min(std::max(w->topRow, 0), lastTopRow(w));
    selectCode(w, code);
}

static void inputCallback(Widget area, XtPointer client, XtPointer callData)
{
    auto *w = static_cast<GlyphWindow *>(client);
    XEvent *event = static_cast<XmDrawingAreaCallbackStruct *>(callData)->event;
    if (!event)
        return;
    if (event->type == KeyPress) {
        keyPressed(w, &event->xkey);
    } else if (event->type == ButtonPress) {
        unsigned button = event->xbutton.button;
        unsigned code = 0;
        if (button == Button4 || button == Button5) {
            scrollRows(w, button == Button4 ? -rowsPerWheelNotch : rowsPerWheelNotch);
        } else if (button == Button1) {
            XmProcessTraversal(area, XmTRAVERSE_CURRENT);
            if (codeAtPoint(w, event->xbutton.x, event->xbutton.y, &code))
                selectCode(w, code);
        }
    }
}

static void exposeCallback(Widget, XtPointer client, XtPointer)
{
    auto *w = static_cast<GlyphWindow *>(client);
    if (w->buffer == None || w->bufferWidth != areaWidth(w) || w->bufferHeight != areaHeight(w)) {
        drawView(w);
        return;
    }
    XCopyArea(XtDisplay(w->area), w->buffer, XtWindow(w->area), w->lineGC, 0, 0,
              static_cast<unsigned>(w->bufferWidth), static_cast<unsigned>(w->bufferHeight), 0, 0);
}

static void resizeCallback(Widget, XtPointer client, XtPointer)
{
    auto *w = static_cast<GlyphWindow *>(client);
    updateScrollBars(w);
    drawView(w);
}

/* ---------------------------------------------------------------------------
 * Go to, and Copy.
 */

static void goTo(GlyphWindow *w, const std::string &utf8)
{
    GotoTarget target = parseGoto(utf8);
    if (target.kind == GotoTarget::none) {
        setInfo(w, notACodeText);
        return;
    }
    long code = codeOfTarget(target, w->grid, w->map);
    if (code < 0) {
        setInfo(w, notInFontText);
        return;
    }
    selectCode(w, static_cast<unsigned>(code), true);
}

static void gotoActivateCallback(Widget field, XtPointer client, XtPointer)
{
    auto *w = static_cast<GlyphWindow *>(client);
    /* The program sets no locale: the field holds ISO Latin-1. */
    char *text = XmTextFieldGetString(field);
    goTo(w, utf8FromLatin1(text ? text : ""));
    XtFree(text);
}

/*
 * A paste into the goto field, asked for as UTF8_STRING (and as STRING
 * where the owner has no UTF-8): without a locale the field's own paste
 * (COMPOUND_TEXT, STRING) drops what is beyond Latin-1.  Text in Latin-1
 * is inserted as typed text would be; one character beyond it is written
 * as its code point, and gone to.
 */
static void pastedIntoGoto(Widget field, GlyphWindow *w, const std::string &pasted)
{
    std::string latin1;
    bool inLatin1 = latin1FromUtf8(pasted, &latin1);
    if (inLatin1) {
        XmTextPosition left = 0, right = 0;
        if (!XmTextFieldGetSelectionPosition(field, &left, &right))
            left = right = XmTextFieldGetInsertionPosition(field);
        XmTextFieldReplace(field, left, right, const_cast<char *>(latin1.c_str()));
        XmTextFieldSetInsertionPosition(field, left + static_cast<XmTextPosition>(latin1.size()));
        return;
    }
    GotoTarget target = parseGoto(pasted);
    if (target.kind == GotoTarget::codePoint) {
        char spelled[16];
        snprintf(spelled, sizeof spelled, "U+%04lX", target.value);
        XmTextFieldSetString(field, spelled);
    }
    goTo(w, pasted);
}

static void pastedString(Widget field, XtPointer client, Atom *, Atom *type, XtPointer value,
                         unsigned long *length, int *format)
{
    bool text = value && *format == 8 && *type == XA_STRING;
    std::string pasted = text ? std::string(static_cast<char *>(value), *length) : std::string();
    XtFree(static_cast<char *>(value));
    if (text)
        pastedIntoGoto(field, static_cast<GlyphWindow *>(client), utf8FromLatin1(pasted));
}

static void pastedUtf8(Widget field, XtPointer client, Atom *selection, Atom *type,
                       XtPointer value, unsigned long *length, int *format)
{
    Atom utf8 = XInternAtom(XtDisplay(field), "UTF8_STRING", False);
    bool text = value && *format == 8 && *type == utf8;
    std::string pasted = text ? std::string(static_cast<char *>(value), *length) : std::string();
    XtFree(static_cast<char *>(value));
    if (text)
        pastedIntoGoto(field, static_cast<GlyphWindow *>(client), pasted);
    else if (*type != XT_CONVERT_FAIL)
        XtGetSelectionValue(field, *selection, XA_STRING, pastedString, client,
                            XtLastTimestampProcessed(XtDisplay(field)));
}

/* kestrin-goto-paste(SELECTION): the goto field's paste, from CLIPBOARD or PRIMARY. */
static void gotoPasteAction(Widget field, XEvent *event, String *params, Cardinal *count)
{
    XPointer data = nullptr;
    if (!glyphWindowContext ||
        XFindContext(XtDisplay(field), reinterpret_cast<XID>(field), glyphWindowContext, &data) != 0)
        return;
    const char *selection = *count > 0 ? params[0] : "CLIPBOARD";
    Time time = callbackTime(field, event);
    XtGetSelectionValue(field, XInternAtom(XtDisplay(field), selection, False),
                        XInternAtom(XtDisplay(field), "UTF8_STRING", False), pastedUtf8, data,
                        time);
}

static void copyCallback(Widget button, XtPointer client, XtPointer callData)
{
    auto *w = static_cast<GlyphWindow *>(client);
    Time time = callbackTime(button, static_cast<XmAnyCallbackStruct *>(callData)->event);
    offerSelection(button, copyText(w->grid, w->map, w->selected), time);
}

static void closeCallback(Widget, XtPointer client, XtPointer)
{
    XtDestroyWidget(static_cast<GlyphWindow *>(client)->shell);
}

/* ---------------------------------------------------------------------------
 * The coverage, when idle.
 */

static Boolean reckonCoverage(XtPointer client)
{
    auto *w = static_cast<GlyphWindow *>(client);
    w->coverageWork = 0;
    std::string text = coverageText(coverageOf(*w->shared->font, w->grid, w->map));
    XmString label = XmStringCreateLtoR(const_cast<char *>(text.c_str()), defaultCharset);
    XtVaSetValues(w->coverage, XmNlabelString, label, nullptr);
    XmStringFree(label);
    return True;
}

/* ---------------------------------------------------------------------------
 * Making the window, and its end.
 */

static void destroyGlyphWindow(Widget, XtPointer client, XtPointer)
{
    auto *w = static_cast<GlyphWindow *>(client);
    Display *display = XtDisplay(w->area);
    if (w->coverageWork)
        XtRemoveWorkProc(w->coverageWork);
    XDeleteContext(display, reinterpret_cast<XID>(w->area), glyphWindowContext);
    XDeleteContext(display, reinterpret_cast<XID>(w->gotoField), glyphWindowContext);
    for (GC gc : {w->glyphGC, w->lineGC, w->holeGC, w->labelGC})
        if (gc)
            XFreeGC(display, gc);
    if (w->buffer != None) {
        releaseDrawingContext(display, w->buffer);
        XFreePixmap(display, w->buffer);
    }
    if (w->holeStipple != None)
        XFreePixmap(display, w->holeStipple);
    if (w->shared->glyphWindow == w->shell)
        w->shared->glyphWindow = nullptr;
    releaseFont(w->shared);
    delete w;
}

static void makeGCs(GlyphWindow *w)
{
    Display *display = XtDisplay(w->area);
    Window root = RootWindowOfScreen(XtScreen(w->area));
    XtVaGetValues(w->area, XmNforeground, &w->foreground, XmNbackground, &w->background,
                  XmNbottomShadowColor, &w->lineColor, XmNtopShadowColor, &w->markColor, nullptr);
    XGCValues values;
    values.foreground = w->foreground;
    values.background = w->background;
    values.graphics_exposures = False;
    values.font = w->shared->font->fid;
    /* GCs made on the root: the drawing area's window need not exist yet. */
    w->glyphGC = XCreateGC(display, root, GCForeground | GCBackground | GCGraphicsExposures | GCFont,
                           &values);
    w->labelGC = XCreateGC(display, root, GCForeground | GCBackground | GCGraphicsExposures, &values);
    w->lineGC = XCreateGC(display, root, GCForeground | GCBackground | GCGraphicsExposures, &values);
    static const char stipple[] = {0x11, 0x22, 0x44, 0x08};
    w->holeStipple = XCreateBitmapFromData(display, root, stipple, 4, 4);
    values.foreground = w->lineColor;
    values.fill_style = FillStippled;
    values.stipple = w->holeStipple;
    w->holeGC = XCreateGC(display, root,
                          GCForeground | GCBackground | GCGraphicsExposures | GCFillStyle | GCStipple,
                          &values);
}

static Widget attachedLabel(Widget parent, const char *name, Arg *args, Cardinal n)
{
    Widget label = XmCreateLabel(parent, literal(name), args, n);
    XtManageChild(label);
    return label;
}

static unsigned firstGlyph(const GlyphWindow *w)
{
    unsigned code = w->grid.firstCode();
    for (long i = 0; i < w->grid.codeCount(); i++) {
        if (glyphState(*w->shared->font, code) != GlyphState::missing)
            return code;
        code = w->grid.step(code, 1);
    }
    return w->grid.firstCode();
}

static Widget applicationShellOf(Widget w)
{
    while (XtParent(w))
        w = XtParent(w);
    return w;
}

static void addGotoPaste(Widget field)
{
    static XtAppContext addedTo = nullptr;
    if (addedTo != XtWidgetToApplicationContext(field)) {
        static XtActionsRec actions[] = {{literal("kestrin-goto-paste"), gotoPasteAction}};
        addedTo = XtWidgetToApplicationContext(field);
        XtAppAddActions(addedTo, actions, XtNumber(actions));
    }
    static XtTranslations paste = nullptr;
    if (!paste)
        paste = XtParseTranslationTable(
            "~s ~c <Btn2Up>: kestrin-goto-paste(PRIMARY)\n"
            ":s <Key>osfInsert: kestrin-goto-paste(CLIPBOARD)\n"
            ":<Key>osfPaste: kestrin-goto-paste(CLIPBOARD)\n"
            ":c <Key>v: kestrin-goto-paste(CLIPBOARD)");
    XtOverrideTranslations(field, paste);
}

static GlyphWindow *createGlyphWindow(Widget parent, SharedFont *shared)
{
    const XFontStruct &font = *shared->font;
    auto *w = new GlyphWindow(shared, font, shared->atoms.registry, shared->atoms.encoding);
    shared->holders++;
    if (!glyphWindowContext)
        glyphWindowContext = XUniqueContext();

    Arg args[12];
    Cardinal n = 0;
    XtSetArg(args[n], XmNtitle, shared->name.c_str()); n++;
    XtSetArg(args[n], XmNiconName, shared->name.c_str()); n++;
    XtSetArg(args[n], XmNdeleteResponse, XmDESTROY); n++;
    w->shell = XtCreatePopupShell("glyphs", topLevelShellWidgetClass, parent, args, n);
    bindQuitKey(w->shell);
    shared->glyphWindow = w->shell;

    Widget form = XmCreateForm(w->shell, literal("glyph_form"), nullptr, 0);

    /* The coverage, a few lines of it in view. */
    n = 0;
    XtSetArg(args[n], XmNscrollingPolicy, XmAUTOMATIC); n++;
    XtSetArg(args[n], XmNscrollBarDisplayPolicy, XmAS_NEEDED); n++;
    XtSetArg(args[n], XmNtopAttachment, XmATTACH_FORM); n++;
    XtSetArg(args[n], XmNleftAttachment, XmATTACH_FORM); n++;
    XtSetArg(args[n], XmNrightAttachment, XmATTACH_FORM); n++;
    Widget coverageView = createScrolledWindow(form, "coverage_view", args, n);
    n = 0;
    XtSetArg(args[n], XmNalignment, XmALIGNMENT_BEGINNING); n++;
    XmString counting = XmStringCreateLocalized(literal(" "));
    XtSetArg(args[n], XmNlabelString, counting); n++;
    w->coverage = attachedLabel(coverageView, "coverage", args, n);
    XmStringFree(counting);

    /* Go to, and what the selected code is. */
    n = 0;
    XtSetArg(args[n], XmNtopAttachment, XmATTACH_WIDGET); n++;
    XtSetArg(args[n], XmNtopWidget, coverageView); n++;
    XtSetArg(args[n], XmNleftAttachment, XmATTACH_FORM); n++;
    XmString gotoText = XmStringCreateLocalized(literal("Go to"));
    XtSetArg(args[n], XmNlabelString, gotoText); n++;
    Widget gotoLabel = attachedLabel(form, "goto_label", args, n);
    XmStringFree(gotoText);
    n = 0;
    XtSetArg(args[n], XmNtopAttachment, XmATTACH_WIDGET); n++;
    XtSetArg(args[n], XmNtopWidget, coverageView); n++;
    XtSetArg(args[n], XmNleftAttachment, XmATTACH_WIDGET); n++;
    XtSetArg(args[n], XmNleftWidget, gotoLabel); n++;
    XtSetArg(args[n], XmNcolumns, 12); n++;
    w->gotoField = XmCreateTextField(form, literal("goto"), args, n);
    XtManageChild(w->gotoField);
    XtAddCallback(w->gotoField, XmNactivateCallback, gotoActivateCallback, w);
    addGotoPaste(w->gotoField);
    XtVaSetValues(gotoLabel, XmNbottomAttachment, XmATTACH_OPPOSITE_WIDGET, XmNbottomWidget,
                  w->gotoField, nullptr);
    n = 0;
    XtSetArg(args[n], XmNtopAttachment, XmATTACH_OPPOSITE_WIDGET); n++;
    XtSetArg(args[n], XmNtopWidget, w->gotoField); n++;
    XtSetArg(args[n], XmNbottomAttachment, XmATTACH_OPPOSITE_WIDGET); n++;
    XtSetArg(args[n], XmNbottomWidget, w->gotoField); n++;
    XtSetArg(args[n], XmNleftAttachment, XmATTACH_WIDGET); n++;
    XtSetArg(args[n], XmNleftWidget, w->gotoField); n++;
    XtSetArg(args[n], XmNrightAttachment, XmATTACH_FORM); n++;
    XtSetArg(args[n], XmNalignment, XmALIGNMENT_BEGINNING); n++;
    XtSetArg(args[n], XmNrecomputeSize, False); n++;
    w->info = attachedLabel(form, "glyph_info", args, n);

    /* Copy and Close along the bottom. */
    n = 0;
    XtSetArg(args[n], XmNbottomAttachment, XmATTACH_FORM); n++;
    XtSetArg(args[n], XmNleftAttachment, XmATTACH_FORM); n++;
    Widget copy = XmCreatePushButton(form, literal("Copy"), args, n);
    XtManageChild(copy);
    XtAddCallback(copy, XmNactivateCallback, copyCallback, w);
    n = 0;
    XtSetArg(args[n], XmNbottomAttachment, XmATTACH_FORM); n++;
    XtSetArg(args[n], XmNleftAttachment, XmATTACH_WIDGET); n++;
    XtSetArg(args[n], XmNleftWidget, copy); n++;
    Widget close = XmCreatePushButton(form, literal("Close"), args, n);
    XtManageChild(close);
    XtAddCallback(close, XmNactivateCallback, closeCallback, w);

    /* The grid in a view of its own scrolling. */
    n = 0;
    XtSetArg(args[n], XmNscrollingPolicy, XmAPPLICATION_DEFINED); n++;
    XtSetArg(args[n], XmNtopAttachment, XmATTACH_WIDGET); n++;
    XtSetArg(args[n], XmNtopWidget, w->gotoField); n++;
    XtSetArg(args[n], XmNbottomAttachment, XmATTACH_WIDGET); n++;
    XtSetArg(args[n], XmNbottomWidget, copy); n++;
    XtSetArg(args[n], XmNleftAttachment, XmATTACH_FORM); n++;
    XtSetArg(args[n], XmNrightAttachment, XmATTACH_FORM); n++;
    Widget scroll = createScrolledWindow(form, "glyph_scroll", args, n);
    n = 0;
    XtSetArg(args[n], XmNorientation, XmVERTICAL); n++;
    w->vscroll = XmCreateScrollBar(scroll, literal("glyph_vscroll"), args, n);
    n = 0;
    XtSetArg(args[n], XmNorientation, XmHORIZONTAL); n++;
    w->hscroll = XmCreateScrollBar(scroll, literal("glyph_hscroll"), args, n);
    n = 0;
    XtSetArg(args[n], XmNtraversalOn, True); n++;
    XtSetArg(args[n], XmNresizePolicy, XmRESIZE_NONE); n++;
    w->area = XmCreateDrawingArea(scroll, literal("glyph_grid"), args, n);

    /* Sizes: the row labels in glyph_info's render table, the cells from the font. */
    XtVaGetValues(w->info, XmNrenderTable, &w->labelTable, nullptr);
    XmString widest = XmStringCreateLocalized(literal(w->grid.twoByte() ? "0xFFFF" : "0xFF"));
    w->labelWidth = XmStringWidth(w->labelTable, widest) + 8;
    int labelHeight = XmStringHeight(w->labelTable, widest);
    XmStringFree(widest);
    measureCells(w, font, labelHeight);
    int rows = std::max(1, std::min(w->grid.rows(), initialViewRows));
    int height = std::max(w->cellHeight, std::min(rows * w->cellHeight, initialViewHeightLimit) /
                                             w->cellHeight * w->cellHeight);
    int width = std::min(gridWidth(w), initialViewWidthLimit);
    XtVaSetValues(w->area, XmNwidth, width, XmNheight, height, nullptr);
    XtVaSetValues(coverageView, XmNheight, coverageLines * labelHeight + 8, nullptr);
    /* glyph_info keeps the width of a long line: a new line does not resize the window. */
    XmString longLine = XmStringCreateLocalized(literal(longInfoLine));
    XtVaSetValues(w->info, XmNwidth, XmStringWidth(w->labelTable, longLine) + 8, nullptr);
    XmStringFree(longLine);

    /* Tab goes between the grid (whose keys scroll it), goto, Copy and Close. */
    Widget coverageBar = nullptr;
    XtVaGetValues(coverageView, XmNverticalScrollBar, &coverageBar, nullptr);
    for (Widget bar : {coverageBar, w->vscroll, w->hscroll})
        if (bar)
            XtVaSetValues(bar, XmNtraversalOn, False, nullptr);
    /* Exclusive tab groups go in the order they are set: the grid, goto, Copy, Close. */
    for (Widget group : {w->area, w->gotoField, copy, close})
        XtVaSetValues(group, XmNnavigationType, XmEXCLUSIVE_TAB_GROUP, nullptr);
    /*
     * The grid has the focus when the window first gets it.  Moving it there
     * with XmProcessTraversal as the window opens would cost three round
     * trips (libXm asks the server whether the grid is viewable).
     */
    XtVaSetValues(form, XmNinitialFocus, w->area, nullptr);
    XtManageChild(w->area);
    XtManageChild(w->vscroll);
    XtManageChild(w->hscroll);
    XmScrolledWindowSetAreas(scroll, w->hscroll, w->vscroll, w->area);
    XtManageChild(scroll);
    XtManageChild(coverageView);
    XtManageChild(form);

    XSaveContext(XtDisplay(w->area), reinterpret_cast<XID>(w->area), glyphWindowContext,
                 reinterpret_cast<XPointer>(w));
    XSaveContext(XtDisplay(w->area), reinterpret_cast<XID>(w->gotoField), glyphWindowContext,
                 reinterpret_cast<XPointer>(w));
    makeGCs(w);
    for (const char *callback : {XmNvalueChangedCallback, XmNdragCallback})
        for (Widget bar : {w->vscroll, w->hscroll})
            XtAddCallback(bar, callback, scrolledCallback, w);
    XtAddCallback(w->area, XmNinputCallback, inputCallback, w);
    XtAddCallback(w->area, XmNexposeCallback, exposeCallback, w);
    XtAddCallback(w->area, XmNresizeCallback, resizeCallback, w);
    XtAddCallback(w->shell, XtNdestroyCallback, destroyGlyphWindow, w);
    releaseWithWindow(w->shell);

    w->selected = firstGlyph(w);
    setInfo(w, glyphInfo(font, w->grid, w->map, w->selected));
    updateScrollBars(w);
    w->coverageWork = XtAppAddWorkProc(XtWidgetToApplicationContext(w->shell), reckonCoverage, w);
    return w;
}

Widget showGlyphWindow(Widget w, SharedFont *shared)
{
    if (!shared || !shared->font)
        return nullptr;
    if (Widget open = shared->glyphWindow) {
        if (XtIsRealized(open))
            XMapRaised(XtDisplay(open), XtWindow(open));
        return open;
    }
    GlyphWindow *window = createGlyphWindow(applicationShellOf(w), shared);
    XtPopup(window->shell, XtGrabNone);
    return window->shell;
}

bool glyphCellArea(Widget grid, unsigned code, XRectangle *cell)
{
    GlyphWindow *w = windowOf(grid);
    int row = 0, column = 0;
    if (!w || !w->grid.find(code, &row, &column))
        return false;
    int page = pageRows(w);
    if (row < w->topRow || row >= w->topRow + page) {
        w->topRow = row;
        updateScrollBars(w);
        drawView(w);
    }
    cellRectangle(w, row, column, cell);
    return true;
}

unsigned selectedGlyph(Widget grid)
{
    GlyphWindow *w = windowOf(grid);
    return w ? w->selected : 0;
}
