// Server-side resources of one X client, as the X-Resource extension reports
// them, found by a window that the client created.
#ifndef KESTRIN_TEST_XRES_H
#define KESTRIN_TEST_XRES_H

#include <X11/Xlib.h>

#include <optional>
#include <ostream>
#include <vector>

namespace harness {

struct ClientResources {
    long windows = 0;
    long gcs = 0;
    long fonts = 0;
    long pixmaps = 0;
    bool operator==(const ClientResources &o) const
    {
        return windows == o.windows && gcs == o.gcs && fonts == o.fonts && pixmaps == o.pixmaps;
    }
    bool operator!=(const ClientResources &o) const { return !(*this == o); }
};
std::ostream &operator<<(std::ostream &out, const ClientResources &r);

// The resources of the client whose resource-id range holds `window`
// (XResQueryClients gives each client's base and mask), or nullopt when no
// client owns it or the server lacks the extension.
std::optional<ClientResources> clientResources(Display *dpy, Window window);

// The ids of the fonts that the client owning `window` has opened (XRes 1.2
// resource listing), in the server's order; empty if none or unknown.
std::vector<XID> clientFontIds(Display *dpy, Window window);

// True when `id` names a font on the server (QueryFont succeeds); errors are
// caught by a private handler for this one request.
bool namesFont(Display *dpy, XID id);

}  // namespace harness

#endif
