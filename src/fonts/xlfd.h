/*
 * xlfd.h - the fourteen fields of an XLFD font name, split in one place:
 * "-adobe-helvetica-bold-r-normal--14-140-75-75-p-82-iso8859-1" is the
 * foundry, family, weight, slant, set width, additional style, pixel size,
 * point size, resolutions x and y, spacing, average width, registry and
 * encoding.  The field lists choose by some of them (fontfields.h), the
 * pixel size of a scalable name is written into them (the sample dialog's
 * size row).  Plain text, no toolkit types.
 */
#ifndef KESTRIN_XLFD_H
#define KESTRIN_XLFD_H

#include <cstddef>
#include <string>

/* A field of a name, as the part [at, at + length) of it. */
struct FieldSpan {
    size_t at = 0, length = 0;
};

/* The fields by number, from 0 for the foundry to 13 for the encoding. */
enum {
    xlfdFoundry, xlfdFamily, xlfdWeight, xlfdSlant, xlfdSetwidth, xlfdAddStyle,
    xlfdPixelSize, xlfdPointSize, xlfdResolutionX, xlfdResolutionY, xlfdSpacing,
    xlfdAverageWidth, xlfdRegistry, xlfdEncoding, xlfdFieldCount
};

/*
 * Whether the `length` bytes of `name` are an XLFD name: a "-" first and
 * fourteen of them in all, each starting a field (empty ones included);
 * if so, `fields` gets where each is.
 */
bool splitXlfd(const char *name, size_t length, FieldSpan fields[xlfdFieldCount]);

/* Whether `name` is an XLFD name whose pixel size and point size are both 0. */
bool isScalableName(const char *name);

/* `name`, an XLFD name, with the pixel size `pixels` and the point size 0 (the server's). */
std::string nameWithPixelSize(const char *name, int pixels);

/* The pixel size an XLFD name gives in digits, from 1 to 32,767; 0 for anything else. */
int xlfdPixelSizeOf(const char *name);

#endif
