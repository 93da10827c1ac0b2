/*
 * Walks Motif compound strings and font lists through their iteration contexts and copies what it
 * meets into standard containers. Each walk opens a context, steps until the list ends, frees what
 * Motif allocated for each step, then frees the context.
 */
#include "xmtext.h"

namespace harness {

std::vector<std::vector<Segment>> segmentsOf(XmString s)
{
    // Starts with one empty line so that lines.back() is valid; a null string thus gives one line
    // without segments, not zero lines.
    std::vector<std::vector<Segment>> lines(1);
    XmStringContext context;
    if (!s || !XmStringInitContext(&context, s))
        return lines;
    // Outlives each separator, so a tag stays in force on later lines until another replaces it.
    std::string tag;
    for (;;) {
        unsigned int length = 0;
        XtPointer value = nullptr;
        XmStringComponentType type = XmStringGetNextTriple(context, &length, &value);
        const char *bytes = static_cast<const char *>(value);
        if (type == XmSTRING_COMPONENT_TAG)
            tag.assign(bytes, length);
        else if (type == XmSTRING_COMPONENT_TEXT || type == XmSTRING_COMPONENT_LOCALE_TEXT)
            lines.back().push_back({tag, std::string(bytes, length)});
        else if (type == XmSTRING_COMPONENT_SEPARATOR)
            lines.emplace_back();
        XtFree(static_cast<char *>(value));
        if (type == XmSTRING_COMPONENT_END)
            break;
    }
    XmStringFreeContext(context);
    return lines;
}

std::vector<Rendition> renditionsOf(Widget w)
{
    XmFontList list = nullptr;
    XtVaGetValues(w, XmNfontList, &list, nullptr);
    std::vector<Rendition> result;
    XmFontContext context;
    if (!list || !XmFontListInitFontContext(&context, list))
        return result;
    XmStringCharSet tag = nullptr;
    XFontStruct *font = nullptr;
    while (XmFontListGetNextFont(context, &tag, &font)) {
        result.push_back({tag, font});
        // The tag is a copy for the caller; the font stays with the list.
        XtFree(tag);
    }
    XmFontListFreeFontContext(context);
    return result;
}

}  // namespace harness
