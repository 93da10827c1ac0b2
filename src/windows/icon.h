/*
 * icon.h - the program's icon as the window manager shows it.
 */
#ifndef KESTRIN_ICON_H
#define KESTRIN_ICON_H

#include <X11/Intrinsic.h>

/* Gives the shell the program's icon (iconPixmap and iconMask, one-bit
   pixmaps for WM_HINTS) unless the resource database already gave it an
   iconPixmap.  Call it before the shell is realized. */
void setShellIcon(Widget shell);

#endif
