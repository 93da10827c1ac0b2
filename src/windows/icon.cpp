/*
 * icon.cpp - the program's icon, drawn in src/windows/kestrin.xpm, as the one-bit
 * icon pixmap and mask that WM_HINTS carries.
 *
 * The picture is compiled in; each of its colours names a mono value ("m
 * black", "m white" or "m None"), which gives the pixel's bit in the icon
 * (black 1, white 0) and in the mask (None 0, else 1).  The bits are laid
 * out as XBM data, rows padded to whole bytes, least significant bit first,
 * for XCreateBitmapFromData.
 */
#include "windows/icon.h"

#include <X11/Shell.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "windows/kestrin.xpm"

namespace {

enum class Mono { black, white, none };

/* The mono value of one colour line ("k c #RRGGBB m black"): the word after
   " m ".  A colour without one counts as black, so that it still shows. */
Mono monoOf(const char *colourLine)
{
    const char *m = std::strstr(colourLine + 1, " m ");
    if (m == nullptr) return Mono::black;
    m += 3;
    while (*m == ' ') m++;
    if (std::strncmp(m, "None", 4) == 0) return Mono::none;
    if (std::strncmp(m, "white", 5) == 0) return Mono::white;
    return Mono::black;
}

struct IconBits {
    unsigned width = 0, height = 0;
    std::vector<char> image, mask;
};

/* The icon and mask bits of a one-character-per-pixel XPM. */
IconBits iconBits(const char *const *xpm)
{
    IconBits bits;
    unsigned colours = 0, charsPerPixel = 0;
    if (std::sscanf(xpm[0], "%u %u %u %u", &bits.width, &bits.height, &colours,
                    &charsPerPixel) != 4 || charsPerPixel != 1) {
        return IconBits{};
    }
    Mono byKey[256];
    for (Mono &mono : byKey) mono = Mono::none;
    for (unsigned i = 1; i <= colours; i++) {
        byKey[static_cast<unsigned char>(xpm[i][0])] = monoOf(xpm[i]);
    }
    const unsigned rowBytes = (bits.width + 7) / 8;
    bits.image.assign(rowBytes * bits.height, 0);
    bits.mask.assign(rowBytes * bits.height, 0);
    for (unsigned y = 0; y < bits.height; y++) {
        const char *row = xpm[1 + colours + y];
        for (unsigned x = 0; x < bits.width && row[x] != '\0'; x++) {
            const Mono mono = byKey[static_cast<unsigned char>(row[x])];
            const char bit = static_cast<char>(1u << (x % 8));
            if (mono != Mono::none) bits.mask[y * rowBytes + x / 8] |= bit;
            if (mono == Mono::black) bits.image[y * rowBytes + x / 8] |= bit;
        }
    }
    return bits;
}

} // namespace

void setShellIcon(Widget shell)
{
    // A user's iconPixmap resource wins; the mask then stays theirs too.
    Pixmap given = None;
    XtVaGetValues(shell, XtNiconPixmap, &given, nullptr);
    if (given != None) return;

    const IconBits bits = iconBits(kestrin_xpm);
    if (bits.width == 0) return;
    Display *display = XtDisplay(shell);
    Window root = RootWindowOfScreen(XtScreen(shell));
    Pixmap image = XCreateBitmapFromData(display, root, bits.image.data(), bits.width,
                                         bits.height);
    Pixmap mask = XCreateBitmapFromData(display, root, bits.mask.data(), bits.width,
                                        bits.height);
    XtVaSetValues(shell, XtNiconPixmap, image, XtNiconMask, mask, nullptr);
}
