/*
 * fontatoms.cpp - the font property names declared in fontatoms.h.
 */
#include "fonts/fontatoms.h"

FontAtomNames fontAtomNames(Display *display, XFontStruct *font)
{
    static const char *const propertyNames[] = {"CHARSET_REGISTRY", "CHARSET_ENCODING", "FONT"};
    enum { count = 3 };
    /* Interned once a display: Xlib answers them from its own table after. */
    Atom properties[count];
    XInternAtoms(display, const_cast<char **>(propertyNames), count, False, properties);

    FontAtomNames names;
    std::string *const fields[count] = {&names.registry, &names.encoding, &names.font};
    Atom values[count];
    std::string *heldFields[count];
    int held = 0;
    for (int i = 0; i < count; i++) {
        unsigned long value = None;
        if (font && XGetFontProperty(font, properties[i], &value) && value != None) {
            values[held] = value;
            heldFields[held++] = fields[i];
        }
    }
    /* The server makes every font property's value an atom; a name it gives none of stays "". */
    char *got[count] = {nullptr, nullptr, nullptr};
    if (held)
        XGetAtomNames(display, values, held, got);
    for (int i = 0; i < held; i++)
        if (got[i]) {
            *heldFields[i] = got[i];
            XFree(got[i]);
        }
    return names;
}
