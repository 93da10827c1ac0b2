// What a compound string holds and which fonts a render table draws it
// with, for the tests and benchmarks that check which font draws which text.
#ifndef KESTRIN_TEST_XMTEXT_H
#define KESTRIN_TEST_XMTEXT_H

#include <X11/Intrinsic.h>
#include <X11/Xlib.h>
#include <Xm/Xm.h>

#include <string>
#include <vector>

namespace harness {

// A text component of a compound string and the tag it is drawn under (the
// last tag component before it, "" for none).
struct Segment {
    std::string tag;
    std::string bytes;
};
// The text components of `s`, line by line (a separator starts a line).
std::vector<std::vector<Segment>> segmentsOf(XmString s);

struct Rendition {
    std::string tag;
    XFontStruct *font;  // null for a rendition of another font type
};

// The renditions of `w`'s XmNrenderTable (XmNfontList), in order.  Read
// through a font context: XmRenderTableGetTags needs a display, which a
// table made by XmFontListCreate has not.
std::vector<Rendition> renditionsOf(Widget w);

}  // namespace harness

#endif
