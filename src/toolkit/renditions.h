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
 * A rendition `tag` of `w`'s display drawing with the loaded `font`: a core
 * font (an XFontStruct) or an Xft one (an XftFont), which the rendition
 * then holds as libXm holds such fonts.  The caller frees it.
 */
XmRendition createLoadedRendition(Widget w, const char *tag, XmFontType type, XtPointer font);

#endif
