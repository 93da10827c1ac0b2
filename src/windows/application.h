/*
 * application.h - the application's own procedures (application.cpp): its
 * start-up, its end, and the callbacks of the main window's menus and font
 * buttons, for main() and for the test programs, which build the same
 * widget tree in their own process.
 */
#ifndef KESTRIN_APPLICATION_H
#define KESTRIN_APPLICATION_H

#include "fonts/fontentry.h"

#include <X11/Intrinsic.h>
#include <Xm/Xm.h>

#include <memory>

/* Start-up up to the built tree: toolkit, resources, widgets. */
Widget startUp(XtAppContext *app, int *argc, char **argv);

Widget createHelpDialog(Widget parent);

/* Ends the program: Quit, Ctrl+Q, the window manager's close of the main window. */
void endKestrin();

void quitActivateCallback(Widget w, XtPointer clientData, XtPointer callData);
void helpActivateCallback(Widget w, XtPointer clientData, XtPointer callData);
void fontButtonArmCallback(Widget w, XtPointer clientData, XtPointer callData);

/*
 * What the main window lists: by default the server's names for fontPattern
 * (at most maxFont); a test may list a kind of its own instead, set before
 * startUp.  `asked` is the count the listing was asked for.
 */
typedef std::unique_ptr<FontListing> (*FontListingProc)(Display *display, int asked);
void setFontListingProc(FontListingProc proc);

#endif
