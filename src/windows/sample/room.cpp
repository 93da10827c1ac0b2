/*
 * room.cpp - a sample dialog that fits the screen.
 *
 * The room of a dialog is its screen less what a window manager's frame may
 * add (placement.h).  The naming line is broken at the name's hyphens to
 * the room's width (message.cpp); the font name field, sized for the whole
 * name, is narrowed to it (its text scrolls).  The sample stays in the
 * message label where the dialog then fits and where its ink stays inside
 * the label: a label gadget has no window of its own and draws into the
 * message box's, so a glyph of extreme bearings or ascent would draw over
 * the name field and the buttons.  The ink is measured with XTextExtents
 * over each line of the compound string, in the font of each text
 * component's rendition.  Otherwise the label is emptied and the sample
 * goes into a view at the top of the work area, which clips it:
 *
 *   sample_view   XmScrolledWindow, automatic scrolling, first in the work
 *                 area (name_area, or sample_area for a font of one size)
 *     sample      XmLabel (a widget: it has a window), the sample's string
 *                 and render table
 *
 * The view takes the sample's size, less what the room leaves: the dialog's
 * preferred size is asked of the message box (XtQueryGeometry, which works
 * before the dialog is realized) and the view shrunk by what is too much.
 */
#include "windows/sample/room.h"

#include "toolkit/renditions.h"
#include "windows/appdata.h"
#include "windows/messagedialog.h"
#include "windows/placement.h"
#include "windows/sample/message.h"

#include <Xm/Label.h>
#include <Xm/MessageB.h>
#include <Xm/RowColumn.h>
#include <Xm/ScrolledW.h>
#include <Xm/TextF.h>
#include <Xm/XmP.h> /* XtWidth, XtHeight */

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

static String literal(const char *text) { return const_cast<String>(text); }

/* The smallest the view gets either way, in pixels. */
enum { smallestView = 48 };

struct Room {
    int width, height;
};

/* The screen of `box` less a frame: the most its shell may take. */
static Room roomOf(Widget box)
{
    Screen *screen = XtScreen(box);
    const FrameExtents &frame = frameAllowance;
    return {WidthOfScreen(screen) - frame.left - frame.right,
            HeightOfScreen(screen) - frame.top - frame.bottom};
}

static Dimension dimensionOf(Widget w, const char *resource)
{
    Dimension value = 0;
    XtVaGetValues(w, resource, &value, nullptr);
    return value;
}

/* What the box puts around its message label's text on each side, in pixels. */
static int labelMarginX(Widget box)
{
    Widget label = XmMessageBoxGetChild(box, XmDIALOG_MESSAGE_LABEL);
    return dimensionOf(box, XmNmarginWidth) + dimensionOf(box, XmNshadowThickness) +
           dimensionOf(label, XmNmarginWidth) + dimensionOf(label, XmNshadowThickness) +
           dimensionOf(label, XmNhighlightThickness) +
           std::max(dimensionOf(label, XmNmarginLeft), dimensionOf(label, XmNmarginRight));
}

int sampleLineRoom(Widget box)
{
    return roomOf(box).width - 2 * labelMarginX(box);
}

Widget createSampleArea(Widget box)
{
    return createWorkColumn(box, "sample_area");
}

/* ---------------------------------------------------------------------------
 * The sample's ink.
 */

/*
 * The font that draws text of `tag` in the sample's `table`: `sampleFont`
 * for the sample's rendition, else the table's rendition of the tag.  An
 * 8-bit Latin sample has no sample rendition (`composed` false): its font
 * list, of XmFontListCreate, draws everything in `sampleFont`, and it
 * cannot be asked (XmRenderTableGetRendition wants a display it lacks).
 */
static XFontStruct *fontOfTag(XmRenderTable table, const std::string &tag, bool composed,
                              XFontStruct *sampleFont)
{
    if (!composed || tag == sampleRenditionTag)
        return sampleFont;
    XmRendition rendition = XmRenderTableGetRendition(table, const_cast<char *>(tag.c_str()));
    if (!rendition)
        return nullptr;
    XFontStruct *font = renditionCoreFont(rendition);
    XmRenditionFree(rendition);
    return font;
}

/*
 * Calls `visit(type, length, value)` for each component of `text`, in
 * order; false when the string cannot be read.
 */
template <class Visit>
static bool forEachComponent(XmString text, Visit visit)
{
    XmStringContext context = nullptr;
    if (!text || !XmStringInitContext(&context, text))
        return false;
    for (;;) {
        unsigned int length = 0;
        XtPointer value = nullptr;
        XmStringComponentType type = XmStringGetNextTriple(context, &length, &value);
        if (type == XmSTRING_COMPONENT_END)
            break;
        visit(type, length, static_cast<char *>(value));
        XtFree(static_cast<char *>(value));
    }
    XmStringFreeContext(context);
    return true;
}

/* Whether `text` has a component of the sample's rendition. */
static bool hasSampleRendition(XmString text)
{
    bool found = false;
    forEachComponent(text, [&](XmStringComponentType type, unsigned length, const char *value) {
        if (type == XmSTRING_COMPONENT_TAG && std::string(value, length) == sampleRenditionTag)
            found = true;
    });
    return found;
}

struct Size {
    int width, height;
};

/* A line's logical box and its ink, from its origin on the baseline. */
struct LineInk {
    int width = 0, ascent = 0, descent = 0;
    int left = INT_MAX, right = INT_MIN, inkAscent = INT_MIN, inkDescent = INT_MIN;
    bool any = false;
};

static void addText(LineInk *line, XFontStruct *font, const char *bytes, int length)
{
    XCharStruct overall{};
    int direction = 0, ascent = 0, descent = 0;
    int width = 0;
    if (font->min_byte1 || font->max_byte1) {
        std::vector<XChar2b> pairs;
        for (int i = 0; i + 1 < length; i += 2)
            pairs.push_back({static_cast<unsigned char>(bytes[i]),
                             static_cast<unsigned char>(bytes[i + 1])});
        XTextExtents16(font, pairs.data(), static_cast<int>(pairs.size()), &direction, &ascent,
                       &descent, &overall);
    } else {
        XTextExtents(font, bytes, length, &direction, &ascent, &descent, &overall);
    }
    width = overall.width;
    line->ascent = std::max(line->ascent, static_cast<int>(font->ascent));
    line->descent = std::max(line->descent, static_cast<int>(font->descent));
    if (overall.rbearing > overall.lbearing || overall.ascent + overall.descent > 0) {
        line->left = std::min(line->left, line->width + overall.lbearing);
        line->right = std::max(line->right, line->width + overall.rbearing);
        line->inkAscent = std::max(line->inkAscent, static_cast<int>(overall.ascent));
        line->inkDescent = std::max(line->inkDescent, static_cast<int>(overall.descent));
        line->any = true;
    }
    line->width += width;
}

/*
 * Whether every glyph of `text` drawn with `table` stays inside the text's
 * own box widened by `slackX` and `slackY` (the label's margins): its lines
 * one under the other from the left, each as high as its fonts.  The box
 * is measured here too, in `box`, for fonts so tall that the label's own
 * size (16 bits) wraps.
 */
static bool inkInside(XmString text, XmRenderTable table, XFontStruct *sampleFont, int slackX,
                      int slackY, Size *box)
{
    *box = {0, 0};
    if (!text || !table || !sampleFont)
        return true;
    const bool composed = hasSampleRendition(text);
    std::vector<LineInk> lines(1);
    std::string tag;
    XFontStruct *first = sampleFont;
    bool read = forEachComponent(text, [&](XmStringComponentType type, unsigned length,
                                           const char *value) {
        switch (type) {
        case XmSTRING_COMPONENT_TAG:
        case XmSTRING_COMPONENT_RENDITION_BEGIN:
            tag.assign(value, length);
            break;
        case XmSTRING_COMPONENT_TEXT:
        case XmSTRING_COMPONENT_LOCALE_TEXT:
        case XmSTRING_COMPONENT_WIDECHAR_TEXT:
            if (XFontStruct *font = fontOfTag(table, tag, composed, sampleFont))
                addText(&lines.back(), font, value, static_cast<int>(length));
            break;
        case XmSTRING_COMPONENT_SEPARATOR:
            lines.emplace_back();
            break;
        default:
            break;
        }
    });
    if (!read)
        return true;

    int width = 0, height = 0;
    for (LineInk &line : lines) {
        if (!line.ascent && !line.descent && first) {
            line.ascent = first->ascent;
            line.descent = first->descent;
        }
        width = std::max(width, line.width);
        height += line.ascent + line.descent;
    }
    *box = {width, height};
    int top = 0;
    for (const LineInk &line : lines) {
        int baseline = top + line.ascent;
        if (line.any && (line.left < -slackX || line.right > width + slackX ||
                         baseline - line.inkAscent < -slackY ||
                         baseline + line.inkDescent > height + slackY))
            return false;
        top = baseline + line.descent;
    }
    return true;
}

/* ---------------------------------------------------------------------------
 * The dialog's size.
 */

static Size preferredSize(Widget w)
{
    XtWidgetGeometry preferred{};
    XtQueryGeometry(w, nullptr, &preferred);
    return {preferred.width, preferred.height};
}

/* A widget of `box` by name, but one being destroyed. */
static Widget partOf(Widget box, const char *name)
{
    Widget w = XtNameToWidget(box, name);
    return w && !w->core.being_destroyed ? w : nullptr;
}

/*
 * Narrows what is too wide for the room: the font name field (by columns)
 * where it is the widest part, else the view; and the view where the dialog
 * is too tall.
 */
static void shrinkToRoom(Widget box, Room room, Widget view)
{
    Widget field = partOf(box, "*fontname");
    for (int round = 0; round < 4; round++) {
        Size size = preferredSize(box);
        int overX = size.width - room.width, overY = size.height - room.height;
        if (overX <= 0 && overY <= 0)
            return;
        if (overX > 0) {
            Size fieldSize = field ? preferredSize(field) : Size{0, 0};
            if (field && (!view || fieldSize.width >= XtWidth(view))) {
                short columns = 1;
                XtVaGetValues(field, XmNcolumns, &columns, nullptr);
                int perColumn = std::max(1, fieldSize.width / std::max<short>(columns, 1));
                int fewer = (overX + perColumn - 1) / perColumn;
                XtVaSetValues(field, XmNcolumns, static_cast<short>(std::max(1, columns - fewer)),
                              nullptr);
            } else if (view) {
                XtVaSetValues(view, XmNwidth,
                              static_cast<Dimension>(std::max<int>(smallestView, XtWidth(view) - overX)),
                              nullptr);
            }
        }
        if (overY > 0 && view)
            XtVaSetValues(view, XmNheight,
                          static_cast<Dimension>(std::max<int>(smallestView, XtHeight(view) - overY)),
                          nullptr);
        if (overY > 0 && !view && overX <= 0)
            return;
    }
}

static Widget createView(Widget area)
{
    Arg args[3];
    Cardinal n = 0;
    XtSetArg(args[n], XmNscrollingPolicy, XmAUTOMATIC); n++;
    XtSetArg(args[n], XmNpositionIndex, 0); n++;
    Widget view = XmCreateScrolledWindow(area, literal("sample_view"), args, n);
    n = 0;
    XtSetArg(args[n], XmNalignment, XmALIGNMENT_BEGINNING); n++;
    XtManageChild(XmCreateLabel(view, literal("sample"), args, n));
    return view;
}

Widget sampleInView(Widget box)
{
    Widget view = partOf(box, "*sample_view");
    return view ? partOf(view, "*sample") : nullptr;
}

/* Room for the scroll bars either way; shrinkToRoom takes off what is too much. */
static void sizeView(Widget view, Size sample, Room room)
{
    const int bars = 32;
    XtVaSetValues(view, XmNwidth, static_cast<Dimension>(std::min(sample.width + bars, room.width)),
                  XmNheight, static_cast<Dimension>(std::min(sample.height + bars, room.height)),
                  nullptr);
}

bool fitSample(Widget box, XFontStruct *sampleFont)
{
    Room room = roomOf(box);
    Widget label = XmMessageBoxGetChild(box, XmDIALOG_MESSAGE_LABEL);
    Widget view = partOf(box, "*sample_view");
    Widget shown = view ? partOf(view, "*sample") : nullptr;

    /* The sample: just put in the label, or in the view since. */
    XmString text = nullptr;
    XmRenderTable table = nullptr; /* the message label's own */
    XtVaGetValues(label, XmNlabelString, &text, nullptr);
    if (shown && (!text || XmStringEmpty(text))) {
        XmStringFree(text);
        /*
         * A sample plainly too large for the room stays in its view: put in
         * the label to be measured, it would lay the dialog out with the size
         * field out of view for a moment, and libXm would move the keyboard
         * focus off the field (the next Return then pressing Close).
         */
        Size sample = preferredSize(shown);
        int others = preferredSize(box).height - XtHeight(view);
        if (sample.width > room.width || sample.height + others > room.height) {
            sizeView(view, sample, room);
            shrinkToRoom(box, room, view);
            return true;
        }
        XtVaGetValues(shown, XmNlabelString, &text, XmNrenderTable, &table, nullptr);
        XtVaSetValues(label, XmNrenderTable, table, nullptr);
        XtVaSetValues(box, XmNmessageString, text, nullptr);
    }
    XtVaGetValues(label, XmNrenderTable, &table, nullptr);
    if (view)
        XtUnmanageChild(view);

    shrinkToRoom(box, room, nullptr);
    Size size = preferredSize(box);
    /* Ink may reach into the label's margins and the box's, where nothing else is drawn. */
    int slackX = dimensionOf(label, XmNmarginWidth) + dimensionOf(label, XmNmarginLeft) +
                 dimensionOf(box, XmNmarginWidth);
    int slackY = dimensionOf(label, XmNmarginHeight) + dimensionOf(label, XmNmarginTop);
    Size textBox{0, 0};
    bool fits = inkInside(text, table, sampleFont, slackX, slackY, &textBox) &&
                size.width <= room.width && size.height <= room.height &&
                textBox.width <= room.width && textBox.height <= room.height;
    Widget area = partOf(box, "name_area");
    if (!area)
        area = partOf(box, "sample_area");
    if (fits || !area) {
        if (view)
            XtDestroyWidget(view);
        XmStringFree(text);
        return fits;
    }

    /* The view, the label empty. */
    Size sample = preferredSize(label);
    XmString empty = XmStringCreateLocalized(literal(""));
    XtVaSetValues(box, XmNmessageString, empty, nullptr);
    XmStringFree(empty);
    if (!view)
        view = createView(area);
    shown = partOf(view, "*sample");
    XtVaSetValues(shown, XmNrenderTable, table, XmNlabelString, text, nullptr);
    XmStringFree(text);
    sizeView(view, sample, room);
    XtManageChild(view);
    shrinkToRoom(box, room, view);
    return true;
}
