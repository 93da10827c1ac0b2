/*
 * message.h - the message of a font's sample dialog: what kind of font was
 * loaded, the characters of it that the sample shows, and the compound
 * string and render table that draw them (message.cpp).
 */
#ifndef KESTRIN_SAMPLE_MESSAGE_H
#define KESTRIN_SAMPLE_MESSAGE_H

#include "fonts/fontatoms.h"

#include <X11/Intrinsic.h>
#include <X11/Xlib.h>
#include <Xm/Xm.h>

#include <cstddef>
#include <cstdint>
#include <vector>

/* The tag of the rendition that draws in the loaded font (but for 8-bit Latin fonts). */
extern const char sampleRenditionTag[];

/* The most characters that a sampleText, sampleText16 or sampleTextUCS value may hold. */
enum { sampleTextLimit = 256 };

/*
 * Checks the sample text resources in appData once they are read: a value
 * that cannot be used gets a toolkit warning naming the resource and is
 * dropped, so that the built-in sample line is shown instead.
 */
void checkSampleTexts(XtAppContext app);

/* The message label's text and the render table it is drawn with; both the caller's to free. */
struct SampleMessage {
    XmString text = nullptr;
    XmRenderTable renderTable = nullptr;
};

/*
 * The message for the loaded `font`, listed as `name`, to be shown in the
 * dialog's message label `label`, whose render table as it is gives the
 * dialog's default font; `atoms` are the names of its properties' atoms
 * (fontatoms.h).  An 8-bit Latin message is formatted into `buffer` (of
 * `size` bytes) and made from it.  A name line wider than `widest` pixels
 * is broken at the name's hyphens (namebreak.h); 0: never broken.  The
 * line after the name begins with those of the characters `asked` (code
 * points: what the list's has field asked for) that the font has, at
 * their codes by its charset's map (glyphmap.h).
 */
SampleMessage sampleMessage(Widget label, XFontStruct *font, const FontAtomNames &atoms,
                            const char *name, char *buffer, size_t size, int widest = 0,
                            const std::vector<int32_t> &asked = {});

/*
 * The short samples of scripts that iso10646-1 fonts show, each where the
 * font has all of it (the client-side faces' too): how many, and each.
 */
size_t scriptSampleCount();
const char16_t *scriptSample(size_t index);

#endif
