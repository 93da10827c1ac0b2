// Xlib's wait for a reply (_XReply), counted: a program linking this library
// has its own _XReply, which counts each call while countingReplies is set
// and hands it on to Xlib's.
#ifndef KESTRIN_REPLIES_H
#define KESTRIN_REPLIES_H

#include <X11/Xlib.h>

extern bool countingReplies;
extern long repliesCounted;
// Called on each wait counted, from _XReply (one frame above the hook's).
extern void (*replyCounted)();

// XSync, its own reply not counted.
void uncountedSync(Display *display);

#endif
