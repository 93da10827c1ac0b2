/*
 * serverfont.h - the X server's fonts as a kind of font (fontentry.h): the
 * names of one ListFonts request, each opened with one XLoadQueryFont.
 */
#ifndef KESTRIN_SERVERFONT_H
#define KESTRIN_SERVERFONT_H

#include "fonts/fontentry.h"

#include <X11/Xlib.h>

#include <memory>

/* The largest name count one ListFonts request can carry (a CARD16). */
enum { maxListFontsCount = 65535 };

/* How many names to ask one ListFonts request for, given maxFont. */
int listFontsCount(int maxFont);

/*
 * The names the server lists for `pattern`, at most `asked` of them, in its
 * own order (one XListFonts); null when it lists none.
 */
std::unique_ptr<FontListing> listServerFonts(Display *display, const char *pattern, int asked);

/*
 * Opens the server font `name` (one XLoadQueryFont and one XGetAtomNames);
 * null when the server cannot.  An X error of the load itself (a corrupt
 * file answers with BadAlloc) counts as a failed load.
 */
std::unique_ptr<OpenFont> openServerFont(Display *display, const char *name);

#endif
