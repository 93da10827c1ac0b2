// The icon that the real binary gives the window manager: WM_HINTS on the
// main window names a one-bit icon pixmap and its mask, unless the user's
// iconPixmap resource names a picture of their own.
#include <gtest/gtest.h>

#include "harness.h"
#include "session.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <fstream>
#include <memory>
#include <string>

using namespace harness;

namespace {

struct PixmapSize {
    unsigned width = 0, height = 0, depth = 0;
};

PixmapSize geometryOf(Display *dpy, Pixmap p)
{
    PixmapSize d;
    Window root;
    int x, y;
    unsigned border;
    if (!XGetGeometry(dpy, p, &root, &x, &y, &d.width, &d.height, &border, &d.depth))
        return PixmapSize{};
    return d;
}

// The main window's WM_HINTS, freed with the holder.
using Hints = std::unique_ptr<XWMHints, int (*)(void *)>;

}  // namespace

class Icon : public KestrinSession {
protected:
    Hints startAndReadHints(const std::vector<std::string> &args)
    {
        start(args);
        if (!parts.shell.id)
            return Hints(nullptr, XFree);
        return Hints(XGetWMHints(dpy, parts.shell.id), XFree);
    }
};

// Points of the drawing (src/windows/kestrin.xpm): a window with a dark frame and
// title bar, a light title and work area, a dark "A" and shadow, on a clear
// ground.
struct IconPoint {
    const char *what;
    int x, y;
    bool shown;  // in the mask
    bool dark;   // set in the icon pixmap
};

TEST_F(Icon, MainWindowHintsNameTheOneBitIconAndMask)
{
    Hints hints = startAndReadHints({});
    ASSERT_TRUE(hints);
    ASSERT_TRUE(hints->flags & IconPixmapHint);
    ASSERT_TRUE(hints->flags & IconMaskHint);
    for (Pixmap p : {hints->icon_pixmap, hints->icon_mask}) {
        PixmapSize d = geometryOf(dpy, p);
        EXPECT_EQ(d.width, 48u);
        EXPECT_EQ(d.height, 48u);
        EXPECT_EQ(d.depth, 1u);
    }
    XImage *icon = XGetImage(dpy, hints->icon_pixmap, 0, 0, 48, 48, 1, XYPixmap);
    XImage *mask = XGetImage(dpy, hints->icon_mask, 0, 0, 48, 48, 1, XYPixmap);
    ASSERT_TRUE(icon && mask);
    const IconPoint points[] = {
        {"corner of the ground", 0, 0, false, false},
        {"frame, top left", 2, 3, true, true},
        {"title bar", 10, 5, true, true},
        {"title", 10, 7, true, false},
        {"work area", 10, 14, true, false},
        {"top of the A", 15, 16, true, true},
        {"shadow", 10, 44, true, true},
        {"ground right of the frame", 45, 3, false, false},
        {"ground below the shadow", 10, 46, false, false},
    };
    for (const IconPoint &p : points) {
        EXPECT_EQ(XGetPixel(mask, p.x, p.y) != 0, p.shown) << p.what;
        if (p.shown) {
            EXPECT_EQ(XGetPixel(icon, p.x, p.y) != 0, p.dark) << p.what;
        }
    }
    XDestroyImage(icon);
    XDestroyImage(mask);
    EXPECT_EQ(kestrin->stderrText(), "");
}

TEST_F(Icon, IconPixmapResourceNamesTheUsersPicture)
{
    // A 16x8 bitmap of the user's.
    const std::string file = makeTempDir("icon") + "/mine.xbm";
    std::ofstream(file) << "#define mine_width 16\n#define mine_height 8\n"
                           "static unsigned char mine_bits[] = {\n"
                           "0xff,0xff,0x01,0x80,0x01,0x80,0x01,0x80,\n"
                           "0x01,0x80,0x01,0x80,0x01,0x80,0xff,0xff};\n";
    Hints hints = startAndReadHints({"-xrm", "*iconPixmap: " + file});
    ASSERT_TRUE(hints);
    ASSERT_TRUE(hints->flags & IconPixmapHint);
    PixmapSize d = geometryOf(dpy, hints->icon_pixmap);
    EXPECT_EQ(d.width, 16u);
    EXPECT_EQ(d.height, 8u);
    // The program's mask does not go with the user's picture.
    EXPECT_FALSE(hints->flags & IconMaskHint);
    EXPECT_EQ(kestrin->stderrText(), "");
}
