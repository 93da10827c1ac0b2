/*
 * clientsample.h - the sample of a client-side face (a font whose entry
 * opens it with Xft: OpenFont::clientFont), drawn in an Xft rendition of
 * the dialog's message label (clientsample.cpp).
 */
#ifndef KESTRIN_SAMPLE_CLIENTSAMPLE_H
#define KESTRIN_SAMPLE_CLIENTSAMPLE_H

#include "fonts/fontentry.h"

#include <X11/Intrinsic.h>

#include <cstdint>
#include <string>
#include <vector>

/* The message of the sample dialog `dialog` for the face `font`, named `name`. */
/* The line after the name begins with those of the characters `asked` that the face has. */
void showClientSample(Widget dialog, const OpenFont &font, const char *name,
                      const std::vector<int32_t> &asked = {});

/* The label "font_file" under the name field in `area`: the face's file (and index). */
void addFontSource(Widget area, const OpenFont &font);

/* The label "font_file" of the dialog `box`, if it has one, for `font` (a new size's file). */
void setFontSource(Widget box, const OpenFont &font);

/* A line of a face's sample: its text in UTF-8, and whether the face draws it (else the dialog's font). */
struct ClientSampleLine {
    std::string text;
    bool inFace;
};

/* The lines of the sample of a face with the characters `characters`, named `name`. */
std::vector<ClientSampleLine> clientSampleLines(const FcCharSet *characters, const char *name,
                                                const std::vector<int32_t> &asked = {});

#endif
