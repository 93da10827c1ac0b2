/*
 * renditions.cpp - a rendition's font, declared in renditions.h.
 */
#include "toolkit/renditions.h"

#include "fonts/clientfont.h"

#include <X11/Xft/Xft.h>

// Reads fonts out of Motif renditions, and builds renditions and tables around fonts already
// loaded. renditionFont does the retrieval, renditionCoreFont narrows its result to an
// XFontStruct, and renderTableCorePixels measures the one it finds. In the other direction
// utf8TextTable gets an Xft font and wraps it through createLoadedRendition. The tags and
// renditions that libXm hands out along the way are freed here, the fonts are not.
RenditionFont renditionFont(XmRendition rendition)
{
    RenditionFont found;
    Arg args[2];
    // The args carry addresses: XmRenditionRetrieve writes the values through them into `found`.
    XtSetArg(args[0], XmNfontType, &found.type);
    XtSetArg(args[1], XmNfont, &found.font);
    XmRenditionRetrieve(rendition, args, 2);
    /* XmAS_IS: a rendition whose font is not given (loaded by name, or not at all). */
    if (found.font == reinterpret_cast<XtPointer>(XmAS_IS))
        found.font = nullptr;
    return found;
}

XFontStruct *renditionCoreFont(XmRendition rendition)
{
    RenditionFont found = renditionFont(rendition);
    return found.type == XmFONT_IS_FONT ? static_cast<XFontStruct *>(found.font) : nullptr;
}

int renderTableCorePixels(Widget w, bool firstOnly)
{
    XmRenderTable table = nullptr;
    XtVaGetValues(w, XmNrenderTable, &table, nullptr);
    XmStringTag *tags = nullptr;
    int count = table ? XmRenderTableGetTags(table, &tags) : 0;
    int pixels = 0;
    for (int i = 0; i < count; i++) {
        // Once a height is found, or past the first tag with `firstOnly`, no more renditions are
        // fetched; the loop still runs on, since each tag string has to be freed.
        bool looked = pixels || (firstOnly && i > 0);
        XmRendition rendition = looked ? nullptr : XmRenderTableGetRendition(table, tags[i]);
        if (XFontStruct *font = rendition ? renditionCoreFont(rendition) : nullptr)
            pixels = font->ascent + font->descent;
        if (rendition)
            XmRenditionFree(rendition);
        XtFree(tags[i]);
    }
    XtFree(reinterpret_cast<char *>(tags));
    return pixels ? pixels : 13;
}

XmRendition createLoadedRendition(Widget w, const char *tag, XmFontType type, XtPointer font)
{
    Arg args[3];
    Cardinal n = 0;
    XtSetArg(args[n], XmNfontType, type); n++;
    XtSetArg(args[n], type == XmFONT_IS_XFT ? XmNxftFont : XmNfont, font); n++;
    XtSetArg(args[n], XmNloadModel, XmLOAD_IMMEDIATE); n++;
    return XmRenditionCreate(w, const_cast<char *>(tag), args, n);
}

XmRenderTable utf8TextTable(Widget w, const char *tag, const char *text, int pixels, bool wholly)
{
    Display *display = XtDisplayOfObject(w); /* a gadget too */
    XftFont *font = clientFontFor(display, text, pixels, wholly);
    if (!font)
        return nullptr;
    /* The rendition owns the font, and closes it with the last table that holds it. */
    XmRendition rendition = createLoadedRendition(w, tag, XmFONT_IS_XFT, font);
    XmRenderTable table = XmRenderTableAddRenditions(nullptr, &rendition, 1, XmMERGE_NEW);
    // The table has its own hold on the rendition, so this gives up only the local one.
    XmRenditionFree(rendition);
    return table;
}
