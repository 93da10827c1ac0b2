/*
 * messagedialog.h - what the sample and help dialogs share: a message
 * dialog whose one button is "Close", released when it is closed.
 */
#ifndef KESTRIN_MESSAGEDIALOG_H
#define KESTRIN_MESSAGEDIALOG_H

#include <X11/Intrinsic.h>
#include <Xm/Xm.h>

/*
 * A message dialog `name` under `parent`, titled `title`, whose message is
 * `message` and whose one button is "Close" (Cancel and Help hidden),
 * destroyed once it is closed.  The caller adds what is its own (a null
 * `message`: the caller sets it) and manages it.
 */
Widget createCloseDialog(Widget parent, const char *name, XmString title, char *message);

/*
 * A column `name` as the work area of the message box `box`, managed, with
 * no margins of its own: for a dialog whose work area holds more than one
 * widget (the name and its size, the sample's view and the name).
 */
Widget createWorkColumn(Widget box, const char *name);

#endif
