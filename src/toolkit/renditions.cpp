/*
 * renditions.cpp - a rendition's font, declared in renditions.h.
 */
#include "toolkit/renditions.h"

#include <X11/Xft/Xft.h>

#include <cstring>

RenditionFont renditionFont(XmRendition rendition)
{
    RenditionFont found;
    Arg args[2];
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
    FcCharSet *characters = FcCharSetCreate();
    const FcChar8 *p = reinterpret_cast<const FcChar8 *>(text);
    int left = static_cast<int>(strlen(text));
    while (left > 0) {
        FcChar32 c = 0;
        int length = FcUtf8ToUcs4(p, &c, left);
        if (length <= 0) {
            FcCharSetDestroy(characters);
            return nullptr;
        }
        FcCharSetAddChar(characters, c);
        p += length;
        left -= length;
    }
    FcPattern *pattern = FcPatternCreate();
    FcPatternAddCharSet(pattern, FC_CHARSET, characters);
    FcPatternAddDouble(pattern, FC_PIXEL_SIZE, pixels);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    XftDefaultSubstitute(display, DefaultScreen(display), pattern);
    FcResult result = FcResultNoMatch;
    FcPattern *match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    /* The best match may lack some of them. */
    FcCharSet *has = nullptr;
    if (wholly && match &&
        (FcPatternGetCharSet(match, FC_CHARSET, 0, &has) != FcResultMatch ||
         !FcCharSetIsSubset(characters, has))) {
        FcPatternDestroy(match);
        match = nullptr;
    }
    FcCharSetDestroy(characters);
    /* The rendition owns the font, and closes it with the last table that holds it. */
    XftFont *font = match ? XftFontOpenPattern(display, match) : nullptr;
    if (!font) {
        if (match)
            FcPatternDestroy(match);
        return nullptr;
    }
    XmRendition rendition = createLoadedRendition(w, tag, XmFONT_IS_XFT, font);
    XmRenderTable table = XmRenderTableAddRenditions(nullptr, &rendition, 1, XmMERGE_NEW);
    XmRenditionFree(rendition);
    return table;
}
