/*
 * Asks the X server through the X-Resource extension what one client holds. clientBase turns a
 * window into the base of its owner's id range, and both listing functions pass that base on as
 * the client to ask about. namesFont stands apart: it probes a single id with a core request and
 * counts errors in a file-wide counter that it resets for each probe.
 */
#include "xres.h"

#include <X11/Xproto.h>
#include <X11/extensions/XRes.h>

#include <cstring>

namespace harness {

std::ostream &operator<<(std::ostream &out, const ClientResources &r)
{
    return out << r.windows << " windows, " << r.gcs << " GCs, " << r.fonts << " fonts, "
               << r.pixmaps << " pixmaps";
}

namespace {
std::optional<XID> clientBase(Display *dpy, Window window)
{
    int event, error;
    if (!XResQueryExtension(dpy, &event, &error))
        return std::nullopt;
    int count = 0;
    XResClient *clients = nullptr;
    if (!XResQueryClients(dpy, &count, &clients))
        return std::nullopt;
    std::optional<XID> base;
    // Clearing the mask bits leaves the owner's base: with base 0x400000 and mask 0x1fffff, window
    // 0x400012 gives 0x400000 and matches, while 0x600012 gives 0x600000 and does not.
    for (int i = 0; i < count; i++)
        if ((window & ~clients[i].resource_mask) == clients[i].resource_base)
            base = clients[i].resource_base;
    XFree(clients);
    return base;
}
}  // namespace

std::optional<ClientResources> clientResources(Display *dpy, Window window)
{
    std::optional<XID> base = clientBase(dpy, window);
    if (!base)
        return std::nullopt;

    int typeCount = 0;
    XResType *types = nullptr;
    if (!XResQueryClientResources(dpy, *base, &typeCount, &types))
        return std::nullopt;
    // Types that the server does not list keep the zero they start with, and types other than the
    // four below are ignored.
    ClientResources result;
    for (int i = 0; i < typeCount; i++) {
        char *name = XGetAtomName(dpy, types[i].resource_type);
        if (!name)
            continue;
        if (!strcmp(name, "WINDOW"))
            result.windows = types[i].count;
        else if (!strcmp(name, "GC"))
            result.gcs = types[i].count;
        else if (!strcmp(name, "FONT"))
            result.fonts = types[i].count;
        else if (!strcmp(name, "PIXMAP"))
            result.pixmaps = types[i].count;
        XFree(name);
    }
    XFree(types);
    return result;
}

std::vector<XID> clientFontIds(Display *dpy, Window window)
{
    std::vector<XID> ids;
    std::optional<XID> base = clientBase(dpy, window);
    if (!base)
        return ids;
    Atom fontType = XInternAtom(dpy, "FONT", False);
    XResResourceIdSpec everything{0, 0};  // every resource; a type filter matches none here
    long count = 0;
    XResResourceSizeValue *sizes = nullptr;
    // Unlike the 1.0 requests, this one returns Success (0) when it worked.
    if (XResQueryResourceBytes(dpy, *base, 1, &everything, &count, &sizes) != Success)
        return ids;
    for (long i = 0; i < count; i++) {
        const auto &[resource, bytes, refCount, useCount] = sizes[i].size;
        if (resource.type == fontType)
            ids.push_back(resource.resource);
    }
    // Frees the cross-reference lists inside the entries as well as the array, which a plain XFree
    // would not.
    XResResourceSizeValuesDestroy(count, sizes);
    return ids;
}

namespace {
int queryFontErrors;
int countError(Display *, XErrorEvent *e)
{
    if (e->request_code == X_QueryFont)
        ++queryFontErrors;
    return 0;
}
}  // namespace

bool namesFont(Display *dpy, XID id)
{
    // Delivers errors of earlier requests to the handler they belong to, before the private one is
    // installed.
    XSync(dpy, False);
    queryFontErrors = 0;
    XErrorHandler previous = XSetErrorHandler(countError);
    XFontStruct *info = XQueryFont(dpy, id);
    // Collects late errors while countError is still in place.
    XSync(dpy, False);
    XSetErrorHandler(previous);
    if (info)
        XFreeFontInfo(nullptr, info, 0);
    return info && queryFontErrors == 0;
}

}  // namespace harness
