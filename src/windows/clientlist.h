/*
 * clientlist.h - the client-side faces in the font list (clientFonts True):
 * fontconfig is asked once the main window is mapped, in a thread of its
 * own, and its answer joins the list in the main loop (clientlist.cpp).
 */
#ifndef KESTRIN_CLIENTLIST_H
#define KESTRIN_CLIENTLIST_H

#include <X11/Intrinsic.h>

/* The words of the counting line while fontconfig is asked, and when the server cannot draw them. */
extern const char askingFontconfigText[];
extern const char noRenderText[];

/*
 * Once the shell of `mainWindow` is mapped: when the server has the RENDER
 * extension, asks fontconfig for the faces of clientFontPattern in a
 * thread and appends them to the list of `rowColumn` when they come; else
 * the counting line says why they are left out.
 */
void listClientFontsOnceMapped(Widget mainWindow, Widget rowColumn);

/* Whether the list of `rowColumn` still waits for fontconfig's answer. */
bool clientFontsAwaited(Widget rowColumn);

#endif
