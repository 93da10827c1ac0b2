/*
 * glyphwindow.cpp - every glyph of a font, in a grid, with its code, name
 * and metrics, the font's coverage, a magnified view of the selected glyph
 * with its metrics drawn as lines, and the character to take away.
 *
 * The window is a top-level shell "glyphs" under the application shell,
 * placed beside the sample dialog it is opened from (placement.cpp):
 *
 *   glyphs              TopLevelShell, titled with the font's name
 *     glyph_form        XmForm
 *       coverage_view   XmScrolledWindow (automatic), four whole lines high
 *         coverage      XmLabel: how many codes have a glyph, and per
 *                       Unicode block how many of its characters
 *       goto_label      XmLabel "Go to"
 *       goto            XmTextField: a code, U+ code point or character
 *       glyph_info      XmLabel: the selected code, its character, metrics;
 *                       as wide as the longest line of the font's codes
 *       glyph_scroll    XmScrolledWindow, application-defined scrolling
 *         glyph_grid    XmDrawingArea: the column headings 0-F and the
 *                       rows in view, each labelled with its first code
 *         glyph_vscroll, glyph_hscroll  its XmScrollBars
 *       glyph_zoom      XmDrawingArea: the selected glyph magnified, with
 *                       its origin, baseline, advance, ink box and the
 *                       font's ascent and descent as labelled lines
 *       Copy, Close     XmPushButtons
 *
 * A 65,536-code font has 4,096 rows of 16, far taller than an X window can
 * be, so the grid is not a widget per cell nor one tall window: the drawing
 * area is the size of the view, the scroll bars say which rows and pixels
 * are in it, and only those are drawn, into a pixmap of the view's size
 * that is copied to the window (an exposure copies it again).  Rows start
 * at a multiple of 16 (glyphmap.cpp); a cell of the row outside the font's
 * range is left plain, without a frame, where a code of the range without
 * a glyph is a framed, hatched hole.  Drawing makes requests and waits for
 * no reply: the metrics come from the XFontStruct that loading the font
 * returned, the glyphs are drawn with a GC holding the font, the labels in
 * glyph_info's render table.
 *
 * Magnified glyphs (the cells at 2 to 4 times the font's bounds, + and -,
 * and the zoom) are the server's own glyphs made larger by the server:
 * drawn at their size into a bitmap, each of its columns copied to the
 * first column of its place, those widened by copies of the bitmap onto
 * itself shifted right and or-ed in (1, 2, 4, ... columns at a time), the
 * same for the rows, and the result used as the stipple of one fill.  No
 * pixel is read back (GetImage would wait for a reply at each selection).
 *
 * Which codes have a glyph, their characters and names, the goto field's
 * forms and the coverage are plain code (glyphmap.cpp; the info line's
 * width infoline.cpp).  The coverage is reckoned once the window is up,
 * when the program is idle.
 *
 * A client-side face (OpenFont::clientFont) has a grid of its own: its
 * Unicode code points by pages of 256 (CodePointGrid), those of the pages
 * its charset holds, a row between groups telling how many were left out.
 * A hole is a code point outside its charset (FcCharSetHasChar); its
 * glyphs are drawn with Xft, into the view's pixmap, and for the
 * magnified cells and a fixed-size face's zoom into the depth-1 bitmaps,
 * magnified as a core font's are; an outline face's zoom is the face
 * opened again at a whole multiple of its size.  Its metrics are
 * XftTextExtents32's, asked for the selected code alone; its coverage is
 * reckoned from the charset, its languages and its glyph table
 * (clientfont.h).  Xft's glyphs go to the server as requests (RENDER's
 * AddGlyphs), so that scrolling waits for no reply either.
 *
 * The window holds the font it shows (SharedFont) with the sample dialog
 * that loaded it; whichever closes last frees it.
 */
#include "windows/glyphwindow.h"

#include "fonts/clientfont.h"
#include "fonts/glyphmap.h"
#include "fonts/infoline.h"
#include "windows/appdata.h"
#include "windows/placement.h"
#include "windows/quitkey.h"
#include "toolkit/selection.h"
#include "toolkit/workarounds.h"

#include <X11/Shell.h>
#include <X11/Xft/Xft.h>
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
#include <utility>
#include <vector>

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
static const int largestCellFactor = 4;
static const int rowsPerWheelNotch = 3;
static const int columns = 16;
/* The view the window opens with, at most. */
static const int initialViewRows = 16, initialViewHeightLimit = 520, initialViewWidthLimit = 1000;
static const int coverageLines = 4, coverageLineLength = 76;
/* The zoom: at least this wide when the window opens; its margins and the room around its labels. */
static const int smallestZoomWidth = 220, zoomMargin = 6, zoomLabelGap = 4;

/* A depth-1 pixmap the program keeps, made again when it must grow. */
struct Bitmap {
    Pixmap pixmap = None;
    int width = 0, height = 0;
};

/* A line of the zoom and its place, in the view's pixels. */
struct ZoomMark {
    bool vertical;
    int at;
    bool fonts;
    std::string label;
};

struct GlyphWindow {
    GlyphWindow(SharedFont *font, std::unique_ptr<CodeGrid> codes, const std::string &registry,
                const std::string &encoding)
        : shared(font), grid(std::move(codes)), map(registry, encoding)
    {
    }
    SharedFont *shared;
    std::unique_ptr<CodeGrid> grid;
    CharsetMap map;
    /* A client-side face: its font, characters and what Xft draws it on; null for a core font. */
    XftFont *face = nullptr;
    const FcCharSet *charset = nullptr;
    bool outline = false; /* scalable: the zoom draws it at a size of its own */
    XftDraw *bufferDraw = nullptr, *bitsDraw = nullptr, *zoomDraw = nullptr;
    XftColor faceColor = {}, bitColor = {};
    XftFont *zoomFace = nullptr; /* the face at the zoom's size */
    int zoomFacePixels = 0;
    XftFont *lineFont = nullptr; /* the lines between pages, where the labels' font lacks their characters */
    bool lineFontSought = false;
    Widget shell = nullptr, area = nullptr, vscroll = nullptr, hscroll = nullptr;
    Widget info = nullptr, coverage = nullptr, gotoField = nullptr, zoom = nullptr;
    XmRenderTable labelTable = nullptr; /* glyph_info's, for the row labels and headings */
    XmString headings[columns] = {};
    GC glyphGC = nullptr, lineGC = nullptr, holeGC = nullptr, labelGC = nullptr;
    GC bitGC = nullptr, clearGC = nullptr, orGC = nullptr, stippleGC = nullptr; /* depth 1, and the stipple's */
    Pixmap buffer = None, holeStipple = None;
    int bufferWidth = 0, bufferHeight = 0;
    Bitmap cellBits, cellColumns, cellScaled; /* the cells' glyphs: at their size, widened, magnified */
    Pixel foreground = 0, background = 0, lineColor = 0, markColor = 0;
    int baseWidth = 1, baseHeight = 1;     /* the glyph box at the font's size, clamped */
    int baseOriginX = 0, baseBaseline = 0; /* where a glyph's origin is in that box */
    int factor = 1, largestFactor = 1;     /* the cells' magnification: + and - */
    int glyphWidth = 1, glyphHeight = 1;   /* the glyph box of a cell, magnified */
    int originX = 0, baseline = 0;         /* where a glyph's origin is in its box */
    bool clipGlyphs = false;               /* the font's bounds exceed the box */
    int cellWidth = 1, cellHeight = 1, labelWidth = 0, labelHeight = 0, headingHeight = 0;
    int topRow = 0, leftX = 0;             /* the view's first row, first pixel */
    unsigned selected = 0;
    XtWorkProcId coverageWork = 0;
    /* The zoom: its buffer, bitmaps and what it shows. */
    Pixmap zoomBuffer = None;
    int zoomWidth = 0, zoomHeight = 0;
    Bitmap zoomBits, zoomColumns, zoomScaled;
    bool zoomShown = false;
    unsigned zoomCode = 0;
    int zoomScale = 0, zoomOriginX = 0, zoomBaseline = 0;
    std::vector<ZoomMark> zoomMarks;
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

/* The grid of a core font's window. */
static const GlyphGrid &serverGrid(const GlyphWindow *w)
{
    return static_cast<const GlyphGrid &>(*w->grid);
}

/* Whether `code` has a glyph: the core font's metrics tell, or the face's charset. */
static GlyphState stateOf(const GlyphWindow *w, unsigned code)
{
    if (w->face)
        return FcCharSetHasChar(w->charset, code) ? GlyphState::present : GlyphState::missing;
    return glyphState(*w->shared->font, code);
}

/* The info line of `code`. */
static std::string infoOf(const GlyphWindow *w, unsigned code)
{
    if (!w->face)
        return glyphInfo(*w->shared->font, serverGrid(w), w->map, code);
    GlyphExtents extents;
    bool has = stateOf(w, code) == GlyphState::present;
    if (has)
        extents = clientGlyphExtents(XtDisplay(w->area), w->face, code);
    return codePointInfo(code, has ? &extents : nullptr);
}

/* ---------------------------------------------------------------------------
 * Geometry: the glyph box from the font's bounds, the cells, the view.
 */

static int clampSide(long side)
{
    return static_cast<int>(std::min<long>(std::max<long>(side, 1), glyphSideLimit));
}

/*
 * The glyph box at the font's size from its bounds, and the most the cells
 * can be magnified.  A face's bounds are its ascent, descent and widest
 * advance, and its glyphs are cut at their cells: ink beyond the advance
 * (a mark that hangs left of its origin) is cut off.
 */
static void measureGlyphBox(GlyphWindow *w)
{
    long left, right, ascent, descent;
    if (w->face) {
        left = 0;
        right = std::max(w->face->max_advance_width, 1);
        ascent = w->face->ascent;
        descent = w->face->descent;
    } else {
        const XFontStruct &font = *w->shared->font;
        left = std::min<long>(0, font.min_bounds.lbearing);
        right = std::max<long>(font.max_bounds.rbearing, font.max_bounds.width);
        ascent = std::max<long>(font.max_bounds.ascent, font.ascent);
        descent = std::max<long>(font.max_bounds.descent, font.descent);
    }
    long width = right - left, height = ascent + descent;
    w->baseWidth = clampSide(width);
    w->baseHeight = clampSide(height);
    w->clipGlyphs = w->face || width > w->baseWidth || height > w->baseHeight || width < 1 ||
                    height < 1;
    w->baseOriginX = static_cast<int>(std::min<long>(-left, w->baseWidth));
    w->baseBaseline = static_cast<int>(std::min<long>(std::max<long>(ascent, 0), w->baseHeight));
    w->largestFactor = std::max(1, std::min(largestCellFactor,
                                            glyphSideLimit / std::max(w->baseWidth, w->baseHeight)));
}

/* The cells at the window's magnification. */
static void measureCells(GlyphWindow *w)
{
    w->glyphWidth = w->baseWidth * w->factor;
    w->glyphHeight = w->baseHeight * w->factor;
    w->originX = w->baseOriginX * w->factor;
    w->baseline = w->baseBaseline * w->factor;
    w->cellWidth = std::max(w->glyphWidth, smallestGlyphSide) + 2 * cellPadding + 1;
    w->cellHeight = std::max(std::max(w->glyphHeight, smallestGlyphSide), w->labelHeight) +
                    2 * cellPadding + 1;
}

static int gridWidth(const GlyphWindow *w)
{
    return w->labelWidth + columns * w->cellWidth + 1;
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

/* Rows wholly in view under the headings (at least one): a page. */
static int pageRows(const GlyphWindow *w)
{
    return std::max(1, (static_cast<int>(areaHeight(w)) - w->headingHeight) / w->cellHeight);
}

static int lastTopRow(const GlyphWindow *w)
{
    return std::max(0, w->grid->rows() - pageRows(w));
}

static int lastLeftX(const GlyphWindow *w)
{
    return std::max(0, gridWidth(w) - static_cast<int>(areaWidth(w)));
}

static void cellRectangle(const GlyphWindow *w, int row, int column, XRectangle *cell)
{
    cell->x = static_cast<short>(w->labelWidth + column * w->cellWidth - w->leftX);
    cell->y = static_cast<short>(w->headingHeight + (row - w->topRow) * w->cellHeight);
    cell->width = static_cast<unsigned short>(w->cellWidth);
    cell->height = static_cast<unsigned short>(w->cellHeight);
}

/* ---------------------------------------------------------------------------
 * Drawing the view.
 */

/*
 * A pixmap of `width` by `height` (at least 1 by 1) in the depth of the
 * drawing area `area`, into `*buffer`: the one there when it has that size,
 * else a new one, the one before freed.
 */
static void ensurePixmapOf(Widget area, int width, int height, Pixmap *buffer, int *bufferWidth,
                           int *bufferHeight)
{
    width = std::max(1, width);
    height = std::max(1, height);
    if (*buffer != None && width == *bufferWidth && height == *bufferHeight)
        return;
    Display *display = XtDisplay(area);
    if (*buffer != None) {
        releaseDrawingContext(display, *buffer);
        XFreePixmap(display, *buffer);
    }
    int depth = DefaultDepthOfScreen(XtScreen(area));
    XtVaGetValues(area, XmNdepth, &depth, nullptr);
    *buffer = XCreatePixmap(display, RootWindowOfScreen(XtScreen(area)),
                            static_cast<unsigned>(width), static_cast<unsigned>(height),
                            static_cast<unsigned>(depth));
    *bufferWidth = width;
    *bufferHeight = height;
}

static void ensureBuffer(GlyphWindow *w)
{
    ensurePixmapOf(w->area, areaWidth(w), areaHeight(w), &w->buffer, &w->bufferWidth,
                   &w->bufferHeight);
}

/* A depth-1 pixmap of at least `width` by `height`: the one kept, or a larger one. */
static void ensureBitmap(const GlyphWindow *w, Bitmap *bits, int width, int height)
{
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (bits->pixmap != None && bits->width >= width && bits->height >= height)
        return;
    Display *display = XtDisplay(w->area);
    if (bits->pixmap != None)
        XFreePixmap(display, bits->pixmap);
    bits->width = std::max(width, bits->width);
    bits->height = std::max(height, bits->height);
    bits->pixmap = XCreatePixmap(display, RootWindowOfScreen(XtScreen(w->area)),
                                 static_cast<unsigned>(bits->width),
                                 static_cast<unsigned>(bits->height), 1);
}

static void freeBitmap(Display *display, Bitmap *bits)
{
    if (bits->pixmap != None)
        XFreePixmap(display, bits->pixmap);
    bits->pixmap = None;
}

/* A column (row) of a bitmap and the first column (row) of its place, `scale` wide, in another. */
struct Place {
    int from, to;
};

/*
 * Draws the depth-1 `from`, whose first `fromRows` rows hold glyphs,
 * `scale` times larger into `to` (`width` by `height`), each column and
 * row at its place: the columns copied into `widened` and widened, then
 * its rows copied into `to` and made taller, each widening an or of the
 * bitmap onto itself shifted by as many columns (rows) as are done, up to
 * `scale`: a place is left 0 unless its column and row are set.
 */
static void magnify(const GlyphWindow *w, Pixmap from, int fromRows,
                    const std::vector<Place> &columnPlaces, const std::vector<Place> &rowPlaces,
                    int scale, int width, int height, Bitmap *widened, Bitmap *to)
{
    Display *display = XtDisplay(w->area);
    auto wide = static_cast<unsigned>(width);
    ensureBitmap(w, widened, width, fromRows);
    ensureBitmap(w, to, width, height);
    XFillRectangle(display, widened->pixmap, w->clearGC, 0, 0, wide, static_cast<unsigned>(fromRows));
    XFillRectangle(display, to->pixmap, w->clearGC, 0, 0, wide, static_cast<unsigned>(height));
    for (const Place &c : columnPlaces)
        XCopyArea(display, from, widened->pixmap, w->orGC, c.from, 0, 1,
                  static_cast<unsigned>(fromRows), c.to, 0);
    for (int done = 1; done < scale;) {
        int by = std::min(done, scale - done);
        XCopyArea(display, widened->pixmap, widened->pixmap, w->orGC, 0, 0,
                  static_cast<unsigned>(width - by), static_cast<unsigned>(fromRows), by, 0);
        done += by;
    }
    for (const Place &r : rowPlaces)
        XCopyArea(display, widened->pixmap, to->pixmap, w->orGC, 0, r.from, wide, 1, 0, r.to);
    for (int done = 1; done < scale;) {
        int by = std::min(done, scale - done);
        XCopyArea(display, to->pixmap, to->pixmap, w->orGC, 0, 0, wide,
                  static_cast<unsigned>(height - by), 0, by);
        done += by;
    }
}

/* Paints the foreground where `bits` is set, its corner at `x`, `y` of `drawable`, over `area`. */
static void paintBits(const GlyphWindow *w, Drawable drawable, const Bitmap &bits, int x, int y,
                      const XRectangle &area)
{
    Display *display = XtDisplay(w->area);
    XSetStipple(display, w->stippleGC, bits.pixmap);
    XSetTSOrigin(display, w->stippleGC, x, y);
    XFillRectangle(display, drawable, w->stippleGC, area.x, area.y, area.width, area.height);
}

/*
 * The XftDraw of `drawable`: the view's and the zoom's buffers have one
 * each, the depth-1 bitmaps share one, moved to the bitmap drawn on.
 */
static XftDraw *xftDrawOf(GlyphWindow *w, Display *display, Drawable drawable)
{
    XftDraw **kept = drawable == w->buffer ? &w->bufferDraw
                     : drawable == w->zoomBuffer ? &w->zoomDraw
                                                 : &w->bitsDraw;
    if (!*kept && kept == &w->bitsDraw) {
        *kept = XftDrawCreateBitmap(display, drawable);
    } else if (!*kept) {
        Colormap colormap = DefaultColormapOfScreen(XtScreen(w->area));
        XtVaGetValues(w->area, XmNcolormap, &colormap, nullptr);
        *kept = XftDrawCreate(display, drawable, DefaultVisualOfScreen(XtScreen(w->area)), colormap);
    } else if (XftDrawDrawable(*kept) != drawable)
        XftDrawChange(*kept, drawable);
    return *kept;
}

/* A face's glyph with its origin at `x`, `y` of `drawable`, within `clip` where it is given. */
static void drawFaceCode(GlyphWindow *w, Display *display, Drawable drawable, int x, int y,
                         unsigned code, const XRectangle *clip)
{
    XftDraw *draw = xftDrawOf(w, display, drawable);
    const XftColor *color = draw == w->bitsDraw ? &w->bitColor : &w->faceColor;
    if (!draw)
        return;
    if (clip)
        XftDrawSetClipRectangles(draw, 0, 0, clip, 1);
    else
        XftDrawSetClip(draw, nullptr);
    FcChar32 c = code;
    XftDrawString32(draw, color, w->face, x, y, &c, 1);
}

/*
 * A code's glyph with its origin at `x`, `y`: 16-bit text for a 2-byte font
 * or a code past 255; a face's with Xft, within `clip` (a core font's GC
 * holds its clip).
 */
static void drawCode(GlyphWindow *w, Display *display, Drawable drawable, GC gc, int x, int y,
                     unsigned code, const XRectangle *clip = nullptr)
{
    if (w->face) {
        drawFaceCode(w, display, drawable, x, y, code, clip);
        return;
    }
    if (w->grid->twoByte() || code > 0xFF) {
        XChar2b c = {static_cast<unsigned char>(code >> 8), static_cast<unsigned char>(code & 0xFF)};
        XDrawString16(display, drawable, gc, x, y, &c, 1);
    } else {
        char c = static_cast<char>(code & 0xFF);
        XDrawString(display, drawable, gc, x, y, &c, 1);
    }
}

static void drawGlyph(GlyphWindow *w, Display *display, const XRectangle &cell,
                      unsigned code)
{
    int x = cell.x + cellPadding + w->originX, y = cell.y + cellPadding + w->baseline;
    XRectangle clip = {static_cast<short>(cell.x + 1), static_cast<short>(cell.y + 1),
                       static_cast<unsigned short>(cell.width - 1),
                       static_cast<unsigned short>(cell.height - 1)};
    if (w->clipGlyphs && !w->face)
        XSetClipRectangles(display, w->glyphGC, 0, 0, &clip, 1, Unsorted);
    drawCode(w, display, w->buffer, w->glyphGC, x, y, code, &clip);
}

/*
 * The glyphs of the rows in view at the cells' magnification: each drawn
 * at the font's size in its box of a bitmap, 16 boxes to a row, then the
 * bitmap magnified to the cells' places and painted at once.
 */
static void drawMagnifiedGlyphs(GlyphWindow *w, Display *display, int rows)
{
    int f = w->factor, boxWidth = w->baseWidth, boxHeight = w->baseHeight;
    ensureBitmap(w, &w->cellBits, columns * boxWidth, rows * boxHeight);
    XFillRectangle(display, w->cellBits.pixmap, w->clearGC, 0, 0,
                   static_cast<unsigned>(columns * boxWidth), static_cast<unsigned>(rows * boxHeight));
    for (int r = 0; r < rows; r++) {
        int row = w->topRow + r;
        for (int column = 0; column < columns; column++) {
            unsigned code = w->grid->codeAt(row, column);
            if (!w->grid->contains(code) || stateOf(w, code) == GlyphState::missing)
                continue;
            int x = column * boxWidth, y = r * boxHeight;
            XRectangle clip = {static_cast<short>(x), static_cast<short>(y),
                               static_cast<unsigned short>(boxWidth),
                               static_cast<unsigned short>(boxHeight)};
            if (w->clipGlyphs && !w->face)
                XSetClipRectangles(display, w->bitGC, 0, 0, &clip, 1, Unsorted);
            drawCode(w, display, w->cellBits.pixmap, w->bitGC, x + w->baseOriginX,
                     y + w->baseBaseline, code, &clip);
        }
    }
    if (w->clipGlyphs)
        XSetClipMask(display, w->bitGC, None);
    /* Columns placed `f` to the right, so that a cell cut by the view's left edge keeps its part. */
    std::vector<Place> columnPlaces, rowPlaces;
    for (int column = 0; column < columns; column++) {
        int left = w->labelWidth + column * w->cellWidth - w->leftX + cellPadding;
        for (int i = 0; i < boxWidth; i++) {
            int to = left + i * f;
            if (to + f > 0 && to < w->bufferWidth)
                columnPlaces.push_back({column * boxWidth + i, to + f});
        }
    }
    for (int r = 0; r < rows; r++)
        for (int j = 0; j < boxHeight; j++) {
            int to = w->headingHeight + r * w->cellHeight + cellPadding + j * f;
            if (to < w->bufferHeight)
                rowPlaces.push_back({r * boxHeight + j, to});
        }
    magnify(w, w->cellBits.pixmap, rows * boxHeight, columnPlaces, rowPlaces, f, w->bufferWidth + f,
            w->bufferHeight, &w->cellColumns, &w->cellScaled);
    XRectangle view = {0, static_cast<short>(w->headingHeight),
                       static_cast<unsigned short>(w->bufferWidth),
                       static_cast<unsigned short>(std::max(0, w->bufferHeight - w->headingHeight))};
    paintBits(w, w->buffer, w->cellScaled, -f, 0, view);
}

static void drawRowLabel(const GlyphWindow *w, Display *display, int row, int y)
{
    char text[16];
    /* Four hex digits for a 2-byte font and for a 1-byte font whose codes pass 255. */
    bool wide = w->grid->twoByte() || w->grid->lastCode() > 0xFF;
    if (w->grid->codePoints())
        snprintf(text, sizeof text, "U+%04X", w->grid->rowStart(row));
    else
        snprintf(text, sizeof text, wide ? "0x%04X" : "0x%02X", w->grid->rowStart(row));
    XmString label = XmStringCreateLocalized(text);
    Dimension height = XmStringHeight(w->labelTable, label);
    XmStringDraw(display, w->buffer, w->labelTable, label, w->labelGC, static_cast<Position>(2 - w->leftX),
                 static_cast<Position>(y + (w->cellHeight - height) / 2),
                 static_cast<Dimension>(w->labelWidth - 4), XmALIGNMENT_BEGINNING,
                 XmSTRING_DIRECTION_L_TO_R, nullptr);
    XmStringFree(label);
}

/*
 * A font for the lines between pages: fontconfig's best face for their
 * characters at the labels' height, where one has them all; null where
 * none does (they are then drawn in the labels' font, "..." for "…").
 */
static XftFont *lineFontOf(GlyphWindow *w)
{
    if (w->lineFontSought)
        return w->lineFont;
    w->lineFontSought = true;
    Display *display = XtDisplay(w->area);
    std::string text = skippedPagesText(1234567890);
    w->lineFont = clientFontFor(display, text.c_str(), std::max(w->labelHeight, 6), true);
    return w->lineFont;
}

/* The line of a row between pages, centred in the view. */
static void drawSkippedLine(GlyphWindow *w, Display *display, int row, int y)
{
    std::string text = skippedPagesText(w->grid->skippedPages(row));
    int width = w->labelWidth + columns * w->cellWidth - 2 * w->leftX;
    if (XftFont *font = lineFontOf(w)) {
        XGlyphInfo ink;
        XftTextExtentsUtf8(display, font, reinterpret_cast<const FcChar8 *>(text.data()),
                           static_cast<int>(text.size()), &ink);
        XftDraw *draw = xftDrawOf(w, display, w->buffer);
        XftDrawSetClip(draw, nullptr);
        XftDrawStringUtf8(draw, &w->faceColor, font, std::max(2, (width - ink.xOff) / 2),
                          y + (w->cellHeight + font->ascent - font->descent) / 2,
                          reinterpret_cast<const FcChar8 *>(text.data()),
                          static_cast<int>(text.size()));
        return;
    }
    for (size_t at; (at = text.find("\xe2\x80\xa6")) != std::string::npos;)
        text.replace(at, 3, "...");
    XmString label = XmStringCreateLocalized(const_cast<char *>(text.c_str()));
    Dimension height = XmStringHeight(w->labelTable, label);
    XmStringDraw(display, w->buffer, w->labelTable, label, w->labelGC, 0,
                 static_cast<Position>(y + (w->cellHeight - height) / 2),
                 static_cast<Dimension>(std::max(1, width)), XmALIGNMENT_CENTER,
                 XmSTRING_DIRECTION_L_TO_R, nullptr);
    XmStringFree(label);
}

/* The columns' headings, 0 to F, over the cells. */
static void drawHeadings(const GlyphWindow *w, Display *display)
{
    for (int column = 0; column < columns; column++) {
        int x = w->labelWidth + column * w->cellWidth - w->leftX;
        if (x + w->cellWidth < 0 || x > w->bufferWidth)
            continue;
        Dimension height = XmStringHeight(w->labelTable, w->headings[column]);
        XmStringDraw(display, w->buffer, w->labelTable, w->headings[column], w->labelGC,
                     static_cast<Position>(x), static_cast<Position>((w->headingHeight - height) / 2),
                     static_cast<Dimension>(w->cellWidth), XmALIGNMENT_CENTER,
                     XmSTRING_DIRECTION_L_TO_R, nullptr);
    }
}

/* Draws the headings and the rows in view into the buffer and copies it to the window. */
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
    drawHeadings(w, display);
    int rowsInView = std::max(0, w->bufferHeight - w->headingHeight) / w->cellHeight + 1;
    int lastRow = std::min(w->grid->rows(), w->topRow + rowsInView);
    for (int row = w->topRow; row < lastRow; row++) {
        int y = w->headingHeight + (row - w->topRow) * w->cellHeight;
        if (w->grid->skippedPages(row) > 0) {
            drawSkippedLine(w, display, row, y);
            continue;
        }
        drawRowLabel(w, display, row, y);
        for (int column = 0; column < columns; column++) {
            unsigned code = w->grid->codeAt(row, column);
            if (!w->grid->contains(code))
                continue; /* outside the font's range: plain */
            XRectangle cell;
            cellRectangle(w, row, column, &cell);
            if (cell.x + w->cellWidth < 0 || cell.x > w->bufferWidth)
                continue;
            bool chosen = code == w->selected;
            if (chosen) {
                XSetForeground(display, w->lineGC, w->markColor);
                XFillRectangle(display, w->buffer, w->lineGC, cell.x, cell.y, cell.width,
                               cell.height);
                XSetForeground(display, w->lineGC, w->lineColor);
            }
            if (stateOf(w, code) == GlyphState::missing)
                XFillRectangle(display, w->buffer, w->holeGC, cell.x + 1, cell.y + 1,
                               cell.width - 1u, cell.height - 1u);
            else if (w->factor == 1)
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
    if (w->factor > 1 && lastRow > w->topRow)
        drawMagnifiedGlyphs(w, display, lastRow - w->topRow);
    XCopyArea(display, w->buffer, XtWindow(w->area), w->lineGC, 0, 0,
              static_cast<unsigned>(w->bufferWidth), static_cast<unsigned>(w->bufferHeight), 0, 0);
}

/* ---------------------------------------------------------------------------
 * The zoom: the selected glyph magnified, its metrics as labelled lines.
 */

static void ensureZoomBuffer(GlyphWindow *w)
{
    Dimension width = 0, height = 0;
    XtVaGetValues(w->zoom, XmNwidth, &width, XmNheight, &height, nullptr);
    ensurePixmapOf(w->zoom, width, height, &w->zoomBuffer, &w->zoomWidth, &w->zoomHeight);
}

static int textWidth(const GlyphWindow *w, const std::string &text)
{
    XmString s = XmStringCreateLocalized(const_cast<char *>(text.c_str()));
    int width = XmStringWidth(w->labelTable, s);
    XmStringFree(s);
    return width;
}

static void drawText(const GlyphWindow *w, Drawable drawable, const std::string &text, int x, int y)
{
    XmString s = XmStringCreateLocalized(const_cast<char *>(text.c_str()));
    XmStringDraw(XtDisplay(w->zoom), drawable, w->labelTable, s, w->labelGC,
                 static_cast<Position>(x), static_cast<Position>(y),
                 static_cast<Dimension>(XmStringWidth(w->labelTable, s)), XmALIGNMENT_BEGINNING,
                 XmSTRING_DIRECTION_L_TO_R, nullptr);
    XmStringFree(s);
}

/* A line `at` font pixels from the origin (vertical) or the baseline; lines at one place share a label. */
static void addMark(std::vector<ZoomMark> *marks, bool vertical, int at, bool fonts,
                    const std::string &label)
{
    for (ZoomMark &m : *marks)
        if (m.vertical == vertical && m.at == at) {
            m.label += ", " + label;
            m.fonts = m.fonts && fonts; /* the glyph's where it is both */
            return;
        }
    marks->push_back({vertical, at, fonts, label});
}

static int clampToShort(long v)
{
    return static_cast<int>(std::min<long>(std::max<long>(v, -30000), 30000));
}

/* The face at `scale` times its size, opened once for each scale the zoom comes to. */
static XftFont *zoomFaceAt(GlyphWindow *w, long scale)
{
    int pixels = static_cast<int>(std::min<long>(scale * w->shared->opened->pixelSize(), 4096));
    if (w->zoomFace && w->zoomFacePixels == pixels)
        return w->zoomFace;
    Display *display = XtDisplay(w->zoom);
    if (w->zoomFace)
        XftFontClose(display, w->zoomFace);
    w->zoomFace = clientFontAtPixels(display, w->face, pixels);
    w->zoomFacePixels = pixels;
    return w->zoomFace;
}

/*
 * Draws the selected glyph as large as the view lets it be in whole
 * device pixels per font pixel, the box of its origin, advance, ink and
 * the font's ascent and descent centred in the view, with a line for each
 * of those; the vertical lines' labels in rows under the box, the
 * horizontal ones' right of it.
 */
static void drawZoom(GlyphWindow *w)
{
    if (!w->zoom || !XtIsRealized(w->zoom))
        return;
    ensureZoomBuffer(w);
    Display *display = XtDisplay(w->zoom);
    XSetForeground(display, w->lineGC, w->background);
    XFillRectangle(display, w->zoomBuffer, w->lineGC, 0, 0, static_cast<unsigned>(w->zoomWidth),
                   static_cast<unsigned>(w->zoomHeight));
    w->zoomShown = false;
    w->zoomMarks.clear();
    /* The glyph's metrics and the font's ascent and descent: a core font's, or the face's from Xft. */
    XCharStruct faceMetrics = {};
    struct {
        int ascent, descent;
    } font = {0, 0};
    const XCharStruct *m = nullptr;
    if (w->face) {
        if (w->grid->contains(w->selected) && stateOf(w, w->selected) == GlyphState::present) {
            GlyphExtents e = clientGlyphExtents(display, w->face, w->selected);
            faceMetrics.lbearing = static_cast<short>(e.left);
            faceMetrics.rbearing = static_cast<short>(e.right);
            faceMetrics.width = static_cast<short>(e.width);
            faceMetrics.ascent = static_cast<short>(e.ascent);
            faceMetrics.descent = static_cast<short>(e.descent);
            m = &faceMetrics;
        }
        font = {w->face->ascent, w->face->descent};
    } else {
        m = w->grid->contains(w->selected) ? glyphMetrics(*w->shared->font, w->selected) : nullptr;
        font = {w->shared->font->ascent, w->shared->font->descent};
    }
    if (!m) {
        drawText(w, w->zoomBuffer, "no glyph", zoomMargin, zoomMargin);
        XCopyArea(display, w->zoomBuffer, XtWindow(w->zoom), w->lineGC, 0, 0,
                  static_cast<unsigned>(w->zoomWidth), static_cast<unsigned>(w->zoomHeight), 0, 0);
        return;
    }

    /* The box in font pixels, from the origin rightwards and the baseline downwards. */
    long left = std::min<long>(0, m->lbearing);
    long right = std::max<long>(std::max<long>(m->width, m->rbearing), left + 1);
    long top = -std::max<long>(font.ascent, m->ascent);
    long bottom = std::max<long>(std::max<long>(font.descent, m->descent), top + 1);
    long boxWidth = right - left, boxHeight = bottom - top;

    std::vector<ZoomMark> marks;
    addMark(&marks, true, 0, false, "origin 0");
    addMark(&marks, true, m->lbearing, false, "left " + std::to_string(m->lbearing));
    addMark(&marks, true, m->rbearing, false, "right " + std::to_string(m->rbearing));
    addMark(&marks, true, m->width, false, "advance " + std::to_string(m->width));
    addMark(&marks, false, 0, false, "baseline 0");
    addMark(&marks, false, -m->ascent, false, "ascent " + std::to_string(m->ascent));
    addMark(&marks, false, m->descent, false, "descent " + std::to_string(m->descent));
    addMark(&marks, false, -font.ascent, true, "font ascent " + std::to_string(font.ascent));
    addMark(&marks, false, font.descent, true, "font descent " + std::to_string(font.descent));
    int rightLabels = 0, verticals = 0;
    for (const ZoomMark &mark : marks) {
        if (mark.vertical)
            verticals++;
        else
            rightLabels = std::max(rightLabels, textWidth(w, mark.label));
    }
    int rowHeight = w->labelHeight + 1;
    int availableWidth = std::max(1, w->zoomWidth - 2 * zoomMargin - rightLabels - 2 * zoomLabelGap);
    int availableHeight = std::max(1, w->zoomHeight - 2 * zoomMargin - verticals * rowHeight - zoomLabelGap);
    long scale = std::max<long>(1, std::min(availableWidth / boxWidth, availableHeight / boxHeight));
    /* The box centred, or where it is larger than the view, the origin and baseline in its middle. */
    long originX = zoomMargin + (boxWidth * scale <= availableWidth
                                     ? (availableWidth - boxWidth * scale) / 2 - left * scale
                                     : availableWidth / 2);
    long baseline = zoomMargin + (boxHeight * scale <= availableHeight
                                      ? (availableHeight - boxHeight * scale) / 2 - top * scale
                                      : availableHeight / 2);

    /* The font pixels in view, drawn at their size, magnified into place. */
    int s = static_cast<int>(scale);
    long firstX = std::max(left, (zoomMargin - originX) / scale - 1);
    long lastX = std::min(right, (zoomMargin + availableWidth - originX) / scale + 1);
    long firstY = std::max(top, (zoomMargin - baseline) / scale - 1);
    long lastY = std::min(bottom, (zoomMargin + availableHeight - baseline) / scale + 1);
    XftFont *large = w->face && w->outline ? zoomFaceAt(w, scale) : nullptr;
    if (large) {
        /* An outline face drawn at the size of the view, not its pixels made larger. */
        XRectangle view = {static_cast<short>(zoomMargin), static_cast<short>(zoomMargin),
                           static_cast<unsigned short>(availableWidth),
                           static_cast<unsigned short>(availableHeight)};
        XftDraw *draw = xftDrawOf(w, display, w->zoomBuffer);
        XftDrawSetClipRectangles(draw, 0, 0, &view, 1);
        FcChar32 c = w->selected;
        XftDrawString32(draw, &w->faceColor, large, clampToShort(originX), clampToShort(baseline), &c, 1);
    } else if (lastX > firstX && lastY > firstY) {
        int bitsWidth = static_cast<int>(lastX - firstX), bitsHeight = static_cast<int>(lastY - firstY);
        ensureBitmap(w, &w->zoomBits, bitsWidth, bitsHeight);
        XFillRectangle(display, w->zoomBits.pixmap, w->clearGC, 0, 0,
                       static_cast<unsigned>(bitsWidth), static_cast<unsigned>(bitsHeight));
        drawCode(w, display, w->zoomBits.pixmap, w->bitGC, clampToShort(-firstX),
                 clampToShort(-firstY), w->selected);
        std::vector<Place> columnPlaces, rowPlaces;
        for (int i = 0; i < bitsWidth; i++) {
            long to = originX + (firstX + i) * scale;
            if (to + scale > 0 && to < w->zoomWidth)
                columnPlaces.push_back({i, static_cast<int>(to + scale)});
        }
        for (int j = 0; j < bitsHeight; j++) {
            long to = baseline + (firstY + j) * scale;
            if (to + scale > 0 && to < w->zoomHeight)
                rowPlaces.push_back({j, static_cast<int>(to + scale)});
        }
        magnify(w, w->zoomBits.pixmap, bitsHeight, columnPlaces, rowPlaces, s, w->zoomWidth + s,
                w->zoomHeight + s, &w->zoomColumns, &w->zoomScaled);
        XRectangle view = {static_cast<short>(zoomMargin), static_cast<short>(zoomMargin),
                           static_cast<unsigned short>(availableWidth),
                           static_cast<unsigned short>(availableHeight)};
        paintBits(w, w->zoomBuffer, w->zoomScaled, -s, -s, view);
    }

    /* The lines, the font's under the glyph's, and their labels. */
    for (ZoomMark &mark : marks)
        mark.at = clampToShort((mark.vertical ? originX : baseline) + mark.at * scale);
    std::stable_sort(marks.begin(), marks.end(), [](const ZoomMark &a, const ZoomMark &b) {
        return a.vertical != b.vertical ? a.vertical : a.at < b.at;
    });
    int labelsX = zoomMargin + availableWidth + zoomLabelGap;
    int labelsY = zoomMargin + availableHeight + zoomLabelGap;
    for (bool fonts : {true, false})
        for (const ZoomMark &mark : marks) {
            if (mark.fonts != fonts)
                continue;
            XSetForeground(display, w->lineGC, fonts ? w->markColor : w->lineColor);
            if (mark.vertical && mark.at >= zoomMargin && mark.at < zoomMargin + availableWidth)
                XDrawLine(display, w->zoomBuffer, w->lineGC, mark.at, zoomMargin, mark.at, labelsY);
            else if (!mark.vertical && mark.at >= zoomMargin && mark.at < zoomMargin + availableHeight)
                XDrawLine(display, w->zoomBuffer, w->lineGC, zoomMargin, mark.at, labelsX, mark.at);
        }
    int row = 0, nextY = zoomMargin;
    for (const ZoomMark &mark : marks) {
        if (mark.vertical) {
            int width = textWidth(w, mark.label);
            int x = std::max(zoomMargin, std::min(mark.at + 2, w->zoomWidth - zoomMargin - width));
            drawText(w, w->zoomBuffer, mark.label, x, labelsY + row++ * rowHeight);
        } else {
            int y = std::max(nextY, std::min(mark.at - w->labelHeight / 2,
                                             w->zoomHeight - zoomMargin - w->labelHeight));
            drawText(w, w->zoomBuffer, mark.label, labelsX + zoomLabelGap, y);
            nextY = y + rowHeight;
        }
    }
    XCopyArea(display, w->zoomBuffer, XtWindow(w->zoom), w->lineGC, 0, 0,
              static_cast<unsigned>(w->zoomWidth), static_cast<unsigned>(w->zoomHeight), 0, 0);
    w->zoomShown = true;
    w->zoomCode = w->selected;
    w->zoomScale = s;
    w->zoomOriginX = static_cast<int>(originX);
    w->zoomBaseline = static_cast<int>(baseline);
    w->zoomMarks = marks;
}

/* ---------------------------------------------------------------------------
 * Scrolling and the selection.
 */

static void updateScrollBars(GlyphWindow *w)
{
    int rows = std::max(1, w->grid->rows());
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
    if (!w->grid->find(code, &row, &column))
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
    setInfo(w, infoOf(w, code));
    drawView(w);
    drawZoom(w);
}

/* Sets the cells to `factor` times the font's bounds (within 1 and the largest), the selection in view. */
static void setCellFactor(GlyphWindow *w, int factor)
{
    factor = std::max(1, std::min(factor, w->largestFactor));
    if (factor == w->factor)
        return;
    w->factor = factor;
    measureCells(w);
    w->topRow = std::min(w->topRow, lastTopRow(w));
    if (w->grid->contains(w->selected)) {
        selectCode(w, w->selected);
    } else {
        updateScrollBars(w);
        drawView(w);
    }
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

/* The code whose cell is at `x`, `y` of the drawing area; false for none (or one outside the range). */
static bool codeAtPoint(const GlyphWindow *w, int x, int y, unsigned *code)
{
    int gx = x + w->leftX - w->labelWidth, gy = y - w->headingHeight;
    if (gx < 0 || gy < 0)
        return false;
    int row = w->topRow + gy / w->cellHeight, column = gx / w->cellWidth;
    if (row >= w->grid->rows() || column >= columns || !w->grid->contains(w->grid->codeAt(row, column)))
        return false;
    *code = w->grid->codeAt(row, column);
    return true;
}

/* Where Home (first) and End go: the grid's ends, a face's first and last code with a glyph. */
static unsigned homeCode(const GlyphWindow *w, bool first)
{
    uint32_t low = 0, high = 0;
    if (w->face && charsetEnds(w->charset, &low, &high))
        return first ? low : high;
    return first ? w->grid->firstCode() : w->grid->lastCode();
}

static void keyPressed(GlyphWindow *w, XKeyEvent *event)
{
    /* + and - as typed (Shift and all), and on the keypad. */
    KeySym typed = NoSymbol;
    char text[8];
    XLookupString(event, text, sizeof text, &typed, nullptr);
    if (typed == XK_plus || typed == XK_KP_Add) {
        setCellFactor(w, w->factor + 1);
        return;
    }
    if (typed == XK_minus || typed == XK_KP_Subtract) {
        setCellFactor(w, w->factor - 1);
        return;
    }
    KeySym key = XLookupKeysym(event, 0);
    unsigned code = w->selected;
    switch (key) {
    case XK_Left: case XK_KP_Left: code = w->grid->step(code, -1); break;
    case XK_Right: case XK_KP_Right: code = w->grid->step(code, 1); break;
    case XK_Up: case XK_KP_Up: code = w->grid->stepRows(code, -1); break;
    case XK_Down: case XK_KP_Down: code = w->grid->stepRows(code, 1); break;
    case XK_Prior: case XK_KP_Prior:
        code = w->grid->stepRows(code, -pageRows(w));
        w->topRow -= pageRows(w);
        break;
    case XK_Next: case XK_KP_Next:
        code = w->grid->stepRows(code, pageRows(w));
        w->topRow += pageRows(w);
        break;
    case XK_Home: case XK_KP_Home: code = homeCode(w, true); break;
    case XK_End: case XK_KP_End: code = homeCode(w, false); break;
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

static void zoomExposeCallback(Widget, XtPointer client, XtPointer)
{
    auto *w = static_cast<GlyphWindow *>(client);
    Dimension width = 0, height = 0;
    XtVaGetValues(w->zoom, XmNwidth, &width, XmNheight, &height, nullptr);
    if (w->zoomBuffer == None || w->zoomWidth != width || w->zoomHeight != height) {
        drawZoom(w);
        return;
    }
    XCopyArea(XtDisplay(w->zoom), w->zoomBuffer, XtWindow(w->zoom), w->lineGC, 0, 0,
              static_cast<unsigned>(w->zoomWidth), static_cast<unsigned>(w->zoomHeight), 0, 0);
}

static void zoomResizeCallback(Widget, XtPointer client, XtPointer)
{
    drawZoom(static_cast<GlyphWindow *>(client));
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
    long code = codeOfTarget(target, *w->grid, w->map);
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

static void pastedText(Widget field, const std::string &utf8, XtPointer client)
{
    pastedIntoGoto(field, static_cast<GlyphWindow *>(client), utf8);
}

/* kestrin-goto-paste(SELECTION): the goto field's paste, from CLIPBOARD or PRIMARY. */
static void gotoPasteAction(Widget field, XEvent *event, String *params, Cardinal *count)
{
    XPointer data = nullptr;
    if (!glyphWindowContext ||
        XFindContext(XtDisplay(field), reinterpret_cast<XID>(field), glyphWindowContext, &data) != 0)
        return;
    const char *selection = *count > 0 ? params[0] : "CLIPBOARD";
    pasteUtf8Text(field, XInternAtom(XtDisplay(field), selection, False),
                  callbackTime(field, event), pastedText, data);
}

static void copyCallback(Widget button, XtPointer client, XtPointer callData)
{
    auto *w = static_cast<GlyphWindow *>(client);
    Time time = callbackTime(button, static_cast<XmAnyCallbackStruct *>(callData)->event);
    offerSelection(button,
                   w->face ? codePointCopyText(w->selected) : copyText(serverGrid(w), w->map, w->selected),
                   time);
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
    std::string text;
    if (w->face) {
        /* A face's from its charset, its languages and its glyph table: nothing drawn. */
        Coverage coverage = codeCoverage(charsetCodePoints(w->charset));
        coverage.languages = clientLanguages(w->face);
        unreachedGlyphs(w->face, &coverage.faceGlyphs, &coverage.unreached);
        text = coverageText(coverage);
    } else {
        text = coverageText(coverageOf(*w->shared->font, serverGrid(w), w->map));
    }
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
    XDeleteContext(display, reinterpret_cast<XID>(w->zoom), glyphWindowContext);
    for (GC gc : {w->glyphGC, w->lineGC, w->holeGC, w->labelGC, w->bitGC, w->clearGC, w->orGC,
                  w->stippleGC})
        if (gc)
            XFreeGC(display, gc);
    for (Pixmap buffer : {w->buffer, w->zoomBuffer})
        if (buffer != None) {
            releaseDrawingContext(display, buffer);
            XFreePixmap(display, buffer);
        }
    for (XftDraw *draw : {w->bufferDraw, w->bitsDraw, w->zoomDraw})
        if (draw)
            XftDrawDestroy(draw);
    for (XftFont *font : {w->zoomFace, w->lineFont})
        if (font)
            XftFontClose(display, font);
    for (Bitmap *bits : {&w->cellBits, &w->cellColumns, &w->cellScaled, &w->zoomBits,
                         &w->zoomColumns, &w->zoomScaled})
        freeBitmap(display, bits);
    for (XmString heading : w->headings)
        XmStringFree(heading);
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
    /* GCs made on the root: the drawing area's window need not exist yet; a face's glyphs are Xft's. */
    unsigned long fontMask = 0;
    if (w->shared->font) {
        values.font = w->shared->font->fid;
        fontMask = GCFont;
    }
    w->glyphGC = XCreateGC(display, root, GCForeground | GCBackground | GCGraphicsExposures | fontMask,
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
    /* The magnified glyphs' stipple, set as each is painted. */
    values.foreground = w->foreground;
    w->stippleGC = XCreateGC(display, root,
                             GCForeground | GCBackground | GCGraphicsExposures | GCFillStyle | GCStipple,
                             &values);
    /* Bitmaps: the glyphs drawn at their size (1 where there is ink), cleared, or-ed together. */
    values.foreground = 1;
    values.background = 0;
    values.function = GXor;
    w->bitGC = XCreateGC(display, w->holeStipple,
                         GCForeground | GCBackground | GCGraphicsExposures | fontMask, &values);
    w->orGC = XCreateGC(display, w->holeStipple, GCFunction | GCGraphicsExposures, &values);
    values.function = GXclear;
    w->clearGC = XCreateGC(display, w->holeStipple, GCFunction | GCGraphicsExposures, &values);
}

/*
 * The colours a face is drawn with by Xft: the grid's foreground (one
 * XQueryColor as the window opens), and 1 in the depth-1 bitmaps.
 */
static void makeFaceColors(GlyphWindow *w)
{
    Display *display = XtDisplay(w->area);
    Colormap colormap = DefaultColormapOfScreen(XtScreen(w->area));
    XtVaGetValues(w->area, XmNcolormap, &colormap, nullptr);
    XColor exact = {};
    exact.pixel = w->foreground;
    XQueryColor(display, colormap, &exact);
    w->faceColor.pixel = w->foreground;
    w->faceColor.color = {exact.red, exact.green, exact.blue, 0xffff};
    w->bitColor.pixel = 1;
    w->bitColor.color = {0xffff, 0xffff, 0xffff, 0xffff};
}

static Widget attachedLabel(Widget parent, const char *name, Arg *args, Cardinal n)
{
    Widget label = XmCreateLabel(parent, literal(name), args, n);
    XtManageChild(label);
    return label;
}

static unsigned firstGlyph(const GlyphWindow *w)
{
    if (w->face)
        return homeCode(w, true);
    unsigned code = w->grid->firstCode();
    for (long i = 0; i < w->grid->codeCount(); i++) {
        if (glyphState(*w->shared->font, code) != GlyphState::missing)
            return code;
        code = w->grid->step(code, 1);
    }
    return w->grid->firstCode();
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

/* The height of `label` showing `lines` lines of its render table's text. */
static int labelHeightFor(Widget label, int lines)
{
    XmRenderTable table = nullptr;
    Dimension marginHeight = 0, marginTop = 0, marginBottom = 0, shadow = 0, highlight = 0;
    XtVaGetValues(label, XmNrenderTable, &table, XmNmarginHeight, &marginHeight, XmNmarginTop,
                  &marginTop, XmNmarginBottom, &marginBottom, XmNshadowThickness, &shadow,
                  XmNhighlightThickness, &highlight, nullptr);
    std::string text = "0";
    for (int i = 1; i < lines; i++)
        text += "\n0";
    XmString s = XmStringCreateLtoR(const_cast<char *>(text.c_str()), defaultCharset);
    int height = XmStringHeight(table, s);
    XmStringFree(s);
    return height + 2 * (marginHeight + shadow + highlight) + marginTop + marginBottom;
}

static GlyphWindow *createGlyphWindow(Widget parent, Widget dialogShell, SharedFont *shared)
{
    XftFont *face = shared->opened ? shared->opened->clientFont() : nullptr;
    GlyphWindow *w = nullptr;
    if (face) {
        /* A face's codes are Unicode's, its grid the pages its charset holds. */
        const FcCharSet *charset = shared->opened->characters();
        w = new GlyphWindow(shared, std::make_unique<CodePointGrid>(charsetPages(charset)),
                            "iso10646", "1");
        w->face = face;
        w->charset = charset;
        w->outline = shared->opened->scalable();
    } else {
        w = new GlyphWindow(shared, std::make_unique<GlyphGrid>(*shared->font),
                            shared->atoms.registry, shared->atoms.encoding);
    }
    shared->holders++;
    if (!glyphWindowContext)
        glyphWindowContext = XUniqueContext();

    Arg args[12];
    Cardinal n = 0;
    XtSetArg(args[n], XmNtitle, shared->name.c_str()); n++;
    XtSetArg(args[n], XmNiconName, shared->name.c_str()); n++;
    XtSetArg(args[n], XmNdeleteResponse, XmDESTROY); n++;
    /* A face's name is UTF-8 where its family is not ASCII: the title says so, as its dialog's does. */
    if (face) {
        Atom utf8 = XInternAtom(XtDisplay(parent), "UTF8_STRING", False);
        XtSetArg(args[n], XmNtitleEncoding, utf8); n++;
        XtSetArg(args[n], XmNiconNameEncoding, utf8); n++;
    }
    w->shell = XtCreatePopupShell("glyphs", topLevelShellWidgetClass, parent, args, n);
    bindQuitKey(w->shell);
    shared->glyphWindow = w->shell;

    Widget form = XmCreateForm(w->shell, literal("glyph_form"), nullptr, 0);

    /* The coverage, a few whole lines of it in view. */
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

    /* Go to, and on a line of its own what the selected code is. */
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
    XtSetArg(args[n], XmNtopAttachment, XmATTACH_WIDGET); n++;
    XtSetArg(args[n], XmNtopWidget, w->gotoField); n++;
    XtSetArg(args[n], XmNleftAttachment, XmATTACH_FORM); n++;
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

    /* The grid in a view of its own scrolling, its own width; the zoom takes the rest. */
    n = 0;
    XtSetArg(args[n], XmNscrollingPolicy, XmAPPLICATION_DEFINED); n++;
    XtSetArg(args[n], XmNtopAttachment, XmATTACH_WIDGET); n++;
    XtSetArg(args[n], XmNtopWidget, w->info); n++;
    XtSetArg(args[n], XmNbottomAttachment, XmATTACH_WIDGET); n++;
    XtSetArg(args[n], XmNbottomWidget, copy); n++;
    XtSetArg(args[n], XmNleftAttachment, XmATTACH_FORM); n++;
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
    n = 0;
    XtSetArg(args[n], XmNtopAttachment, XmATTACH_WIDGET); n++;
    XtSetArg(args[n], XmNtopWidget, w->info); n++;
    XtSetArg(args[n], XmNbottomAttachment, XmATTACH_WIDGET); n++;
    XtSetArg(args[n], XmNbottomWidget, copy); n++;
    XtSetArg(args[n], XmNleftAttachment, XmATTACH_WIDGET); n++;
    XtSetArg(args[n], XmNleftWidget, scroll); n++;
    XtSetArg(args[n], XmNrightAttachment, XmATTACH_FORM); n++;
    XtSetArg(args[n], XmNtraversalOn, False); n++;
    XtSetArg(args[n], XmNresizePolicy, XmRESIZE_NONE); n++;
    w->zoom = XmCreateDrawingArea(form, literal("glyph_zoom"), args, n);

    /* Sizes: the labels in glyph_info's render table, the cells from the font. */
    XtVaGetValues(w->info, XmNrenderTable, &w->labelTable, nullptr);
    bool wideLabels = w->grid->twoByte() || w->grid->lastCode() > 0xFF;
    XmString widest = XmStringCreateLocalized(
        literal(w->grid->codePoints() ? "U+10FFF0" : wideLabels ? "0xFFFF" : "0xFF"));
    w->labelWidth = XmStringWidth(w->labelTable, widest) + 8;
    w->labelHeight = XmStringHeight(w->labelTable, widest);
    XmStringFree(widest);
    w->headingHeight = w->labelHeight + 4;
    for (int column = 0; column < columns; column++) {
        char digit[2] = {"0123456789ABCDEF"[column], 0};
        w->headings[column] = XmStringCreateLocalized(digit);
    }
    measureGlyphBox(w);
    measureCells(w);
    int rows = std::max(1, std::min(w->grid->rows(), initialViewRows));
    int height = w->headingHeight +
                 std::max(w->cellHeight, std::min(rows * w->cellHeight, initialViewHeightLimit) /
                                             w->cellHeight * w->cellHeight);
    int width = std::min(gridWidth(w), initialViewWidthLimit);
    XtVaSetValues(w->area, XmNwidth, width, XmNheight, height, nullptr);
    XtVaSetValues(w->zoom, XmNwidth, std::max(smallestZoomWidth, height), XmNheight, height, nullptr);
    /*
     * The coverage's view: four whole lines of its label (the scrolled
     * window's shadow and margins around them), as wide as its longest
     * lines and a scroll bar.
     */
    Dimension shadow = 0, marginHeight = 0;
    XtVaGetValues(coverageView, XmNshadowThickness, &shadow, XmNscrolledWindowMarginHeight,
                  &marginHeight, nullptr);
    XtVaSetValues(coverageView, XmNheight,
                  labelHeightFor(w->coverage, coverageLines) + 2 * (shadow + marginHeight), XmNwidth,
                  textWidth(w, std::string(coverageLineLength, 'W')) + 48, nullptr);
    /* glyph_info as wide as the longest line of the font's codes: a new line does not resize the window. */
    std::string longest =
        face ? longestCodePointInfo(static_cast<const CodePointGrid &>(*w->grid),
                                    4 * (face->ascent + face->descent + face->max_advance_width))
             : longestGlyphInfo(*shared->font, serverGrid(w), w->map);
    XtVaSetValues(w->info, XmNwidth, textWidth(w, longest) + 8, nullptr);

    /*
     * Tab goes between the grid (whose keys scroll it), goto, Copy and
     * Close.  The coverage's bar has no highlight either: the view keeps
     * its clip window clear of a bar's highlight, which would cut a line.
     */
    Widget coverageBar = nullptr;
    XtVaGetValues(coverageView, XmNverticalScrollBar, &coverageBar, nullptr);
    for (Widget bar : {coverageBar, w->vscroll, w->hscroll})
        if (bar)
            XtVaSetValues(bar, XmNtraversalOn, False, nullptr);
    if (coverageBar)
        XtVaSetValues(coverageBar, XmNhighlightThickness, 0, nullptr);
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
    /* The form keeps a child's size: the grid's view takes the size it asks for. */
    XtWidgetGeometry viewSize;
    XtQueryGeometry(scroll, nullptr, &viewSize);
    XtVaSetValues(scroll, XmNwidth, viewSize.width, XmNheight, viewSize.height, nullptr);
    XtManageChild(scroll);
    XtManageChild(w->zoom);
    XtManageChild(coverageView);
    XtManageChild(form);

    XSaveContext(XtDisplay(w->area), reinterpret_cast<XID>(w->area), glyphWindowContext,
                 reinterpret_cast<XPointer>(w));
    XSaveContext(XtDisplay(w->area), reinterpret_cast<XID>(w->gotoField), glyphWindowContext,
                 reinterpret_cast<XPointer>(w));
    XSaveContext(XtDisplay(w->area), reinterpret_cast<XID>(w->zoom), glyphWindowContext,
                 reinterpret_cast<XPointer>(w));
    makeGCs(w);
    if (face)
        makeFaceColors(w);
    for (const char *callback : {XmNvalueChangedCallback, XmNdragCallback})
        for (Widget bar : {w->vscroll, w->hscroll})
            XtAddCallback(bar, callback, scrolledCallback, w);
    XtAddCallback(w->area, XmNinputCallback, inputCallback, w);
    XtAddCallback(w->area, XmNexposeCallback, exposeCallback, w);
    XtAddCallback(w->area, XmNresizeCallback, resizeCallback, w);
    XtAddCallback(w->zoom, XmNexposeCallback, zoomExposeCallback, w);
    XtAddCallback(w->zoom, XmNresizeCallback, zoomResizeCallback, w);
    XtAddCallback(w->shell, XtNdestroyCallback, destroyGlyphWindow, w);
    releaseWithWindow(w->shell);

    w->selected = firstGlyph(w);
    /* Opened from a list narrowed by the has field: its first character, where the font has it. */
    if (!shared->asked.empty()) {
        long code = codeOfTarget({GotoTarget::codePoint, static_cast<unsigned long>(shared->asked[0])},
                                 *w->grid, w->map);
        int row = 0, column = 0;
        if (code >= 0 && w->grid->find(static_cast<unsigned>(code), &row, &column)) {
            w->selected = static_cast<unsigned>(code);
            w->topRow = row;
        }
    }
    setInfo(w, infoOf(w, w->selected));
    updateScrollBars(w);
    w->coverageWork = XtAppAddWorkProc(XtWidgetToApplicationContext(w->shell), reckonCoverage, w);

    /* Beside the dialog, at the size the form asks for. */
    XtWidgetGeometry size;
    XtQueryGeometry(form, nullptr, &size);
    placeBesideDialog(w->shell, dialogShell, size.width, size.height);
    return w;
}

static Widget shellOf(Widget w)
{
    while (w && !XtIsShell(w))
        w = XtParent(w);
    return w;
}

Widget showGlyphWindow(Widget w, SharedFont *shared)
{
    if (!shared || !(shared->font || (shared->opened && shared->opened->clientFont())))
        return nullptr;
    if (Widget open = shared->glyphWindow) {
        if (XtIsRealized(open))
            XMapRaised(XtDisplay(open), XtWindow(open));
        return open;
    }
    GlyphWindow *window = createGlyphWindow(applicationShellOf(w), shellOf(w), shared);
    XtPopup(window->shell, XtGrabNone);
    return window->shell;
}

bool glyphCellArea(Widget grid, unsigned code, XRectangle *cell)
{
    GlyphWindow *w = windowOf(grid);
    int row = 0, column = 0;
    if (!w || !w->grid->find(code, &row, &column))
        return false;
    int page = pageRows(w);
    int x = w->labelWidth + column * w->cellWidth, view = areaWidth(w);
    bool move = row < w->topRow || row >= w->topRow + page;
    if (move)
        w->topRow = row;
    if (x < w->leftX || x + w->cellWidth > w->leftX + view) {
        w->leftX = x;
        move = true;
    }
    if (move) {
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

int glyphCellFactor(Widget grid)
{
    GlyphWindow *w = windowOf(grid);
    return w ? w->factor : 0;
}

bool glyphZoomView(Widget zoom, ZoomView *view)
{
    GlyphWindow *w = windowOf(zoom);
    if (!w || !w->zoomShown)
        return false;
    view->code = w->zoomCode;
    view->scale = w->zoomScale;
    view->originX = w->zoomOriginX;
    view->baseline = w->zoomBaseline;
    view->lines.clear();
    for (const ZoomMark &mark : w->zoomMarks)
        view->lines.push_back({mark.vertical, mark.at, mark.fonts, mark.label});
    return true;
}
