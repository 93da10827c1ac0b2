/*
 * Defines _XReply under Xlib's own symbol name, so calls bound to it pass the counter before the
 * real wait.
 */
#include "replies.h"

#include <X11/Xproto.h>
#include <dlfcn.h>

bool countingReplies = false;
long repliesCounted = 0;
void (*replyCounted)() = nullptr;

extern "C" Status _XReply(Display *display, xReply *reply, int extra, Bool discard)
{
    using Real = Status (*)(Display *, xReply *, int, Bool);
    // RTLD_NEXT skips this definition, which would otherwise call itself without end.
    static Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "_XReply"));
    if (countingReplies) {
        repliesCounted++;
        if (replyCounted)
            replyCounted();
    }
    return real(display, reply, extra, discard);
}

void uncountedSync(Display *display)
{
    // Saved, not assumed true: counting that was off stays off.
    bool counting = countingReplies;
    countingReplies = false;
    XSync(display, False);
    countingReplies = counting;
}
