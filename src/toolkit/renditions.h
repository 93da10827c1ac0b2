/*
 * renditions.h - what a Motif rendition draws with, read in one place: the
 * sample's message, the font list's widths and the field lists' greyed
 * items all ask it.
 */
#ifndef KESTRIN_RENDITIONS_H
#define KESTRIN_RENDITIONS_H

#include <X11/Intrinsic.h>
#include <X11/Xlib.h>
#include <Xm/Xm.h>

/* A rendition's font and its type; a null font where it has none loaded yet. */
struct RenditionFont {
    XmFontType type = XmFONT_IS_FONT;
    XtPointer font = nullptr;
};

RenditionFont renditionFont(XmRendition rendition);

/* The core font a rendition draws with, loaded; null for a font set, Xft, or none yet. */
XFontStruct *renditionCoreFont(XmRendition rendition);

/*
 * The pixel size (ascent + descent) of a core font of `w`'s render table:
 * its first rendition's (`firstOnly`) or its first rendition with one's;
 * 13 (fixed's) where there is none.
 */
int renderTableCorePixels(Widget w, bool firstOnly);

/*
 * A rendition `tag` of `w`'s display drawing with the loaded `font`: a core
 * font (an XFontStruct) or an Xft one (an XftFont), which the rendition
 * then holds as libXm holds such fonts.  The caller frees it.
 */
XmRendition createLoadedRendition(Widget w, const char *tag, XmFontType type, XtPointer font);

/*
 * A render table of one rendition `tag` for UTF-8 text beyond what a core
 * font of the C locale draws (libXm draws a text component byte by byte in
 * a core font, as UTF-8 in an Xft one): the Xft face that fontconfig
 * matches best for the characters of the UTF-8 `text` at `pixels`, which
 * the rendition owns.  Null where `text` is not UTF-8 or no face opens, or,
 * `wholly`, where the best face lacks one of its characters.
 */
XmRenderTable utf8TextTable(Widget w, const char *tag, const char *text, int pixels,
                            bool wholly = false);

#endif
