/*
 * xlfd.cpp - XLFD names split into their fields, declared in xlfd.h.
 */
#include "fonts/xlfd.h"

#include <cstdlib>
#include <cstring>

// Cuts a font name at its dashes into offset and length spans, copying no text. The other
// functions split first and then work on the spans. A name that fails the split is not scalable,
// is returned unchanged and has pixel size 0.
bool splitXlfd(const char *name, size_t length, FieldSpan fields[xlfdFieldCount])
{
    if (length == 0 || name[0] != '-')
        return false;
    size_t starts[xlfdFieldCount + 1]; /* where each field starts, just past its "-" */
    int dashes = 0;
    for (size_t i = 0; i < length; i++) {
        if (name[i] != '-')
            continue;
        // A fifteenth dash is refused before it can take the last slot, reserved for the end mark.
        if (dashes == xlfdFieldCount)
            return false;
        starts[dashes++] = i + 1;
    }
    if (dashes != xlfdFieldCount)
        return false;
    // Acts as a dash just past the end, so the last field's length follows the same formula.
    starts[xlfdFieldCount] = length + 1;
    for (int f = 0; f < xlfdFieldCount; f++) {
        fields[f].at = starts[f];
        fields[f].length = starts[f + 1] - 1 - starts[f];
    }
    return true;
}

static bool fieldIs(const char *name, const FieldSpan &field, const char *text)
{
    return field.length == strlen(text) && memcmp(name + field.at, text, field.length) == 0;
}

bool isScalableName(const char *name)
{
    FieldSpan fields[xlfdFieldCount];
    return name && splitXlfd(name, strlen(name), fields) &&
           fieldIs(name, fields[xlfdPixelSize], "0") && fieldIs(name, fields[xlfdPointSize], "0");
}

std::string nameWithPixelSize(const char *name, int pixels)
{
    FieldSpan fields[xlfdFieldCount];
    if (!name || !splitXlfd(name, strlen(name), fields))
        return name ? name : "";
    std::string sized(name, fields[xlfdPixelSize].at);
    // With pixels 24, "-14-140-75-" becomes "-24-0-75-"; the tail copied below brings its own
    // dash.
    sized += std::to_string(pixels) + "-0";
    const FieldSpan &point = fields[xlfdPointSize];
    sized += name + point.at + point.length;
    return sized;
}

int xlfdPixelSizeOf(const char *name)
{
    FieldSpan fields[xlfdFieldCount];
    if (!name || !splitXlfd(name, strlen(name), fields))
        return 0;
    const FieldSpan &size = fields[xlfdPixelSize];
    const char *digits = name + size.at;
    // Nine digits at most always fit a long.
    if (size.length == 0 || size.length > 9 || strspn(digits, "0123456789") < size.length)
        return 0;
    long pixels = strtol(std::string(digits, size.length).c_str(), nullptr, 10);
    return pixels > 0 && pixels <= 32767 ? static_cast<int>(pixels) : 0;
}
