/*
 * messagedialog.cpp - the Close dialogs declared in messagedialog.h.
 */
#include "windows/messagedialog.h"

#include "toolkit/workarounds.h"
#include "windows/appdata.h"
#include "windows/quitkey.h"

#include <Xm/MessageB.h>
#include <Xm/RowColumn.h>

static String literal(const char *text) { return const_cast<String>(text); }

static void hideCancelAndHelp(Widget dialog)
{
    XtUnmanageChild(XmMessageBoxGetChild(dialog, XmDIALOG_CANCEL_BUTTON));
    XtUnmanageChild(XmMessageBoxGetChild(dialog, XmDIALOG_HELP_BUTTON));
}

/*
 * Releasing a closed dialog.  A dialog is closed in two ways: its "Close"
 * button (the message box unmanages itself, and the dialog shell pops down)
 * or the window manager's WM_DELETE_WINDOW on the shell, which with
 * XmNdeleteResponse XmUNMAP unmanages the box the same way (XmDESTROY would
 * destroy the shell on that path only, and "Close" would need a second one).
 * Both end in the shell's popdown callback, the one place that releases a
 * dialog.  It runs inside the shell's own handling of its child, so the
 * destroy is left to a zero timeout, which the main loop runs after the
 * current event.  What the dialog holds is freed in the shell's destroy
 * callbacks: the toolkit calls them once the whole dialog is being
 * destroyed, when nothing draws any more; the message label's destroy method
 * runs after them and drops its font list without using the font.
 */
static void destroyDialogShell(XtPointer shell, XtIntervalId *)
{
    XtDestroyWidget(static_cast<Widget>(shell));
}

static void destroyPoppedDownDialog(Widget shell, XtPointer, XtPointer)
{
    XtRemoveCallback(shell, XtNpopdownCallback, destroyPoppedDownDialog, nullptr);
    XtAppAddTimeOut(XtWidgetToApplicationContext(shell), 0, destroyDialogShell, shell);
}

static void releaseWhenClosed(Widget dialog)
{
    Widget shell = XtParent(dialog);
    Arg args[1];
    XtSetArg(args[0], XmNdeleteResponse, XmUNMAP);
    XtSetValues(shell, args, 1);
    XtAddCallback(shell, XtNpopdownCallback, destroyPoppedDownDialog, nullptr);
    releaseWithBox(dialog);
}

Widget createCloseDialog(Widget parent, const char *name, XmString title, char *message)
{
    Arg args[3];
    Cardinal n;

    XmString text = message ? XmStringCreateLtoR(message, defaultCharset) : nullptr;
    XmString close = XmStringCreateLtoR(literal("Close"), defaultCharset);

    n = 0;
    XtSetArg(args[n], XmNdialogTitle, title); n++;
    XtSetArg(args[n], XmNokLabelString, close); n++;
    XtSetArg(args[n], XmNmessageString, text); n++;
    Widget dialog = XmCreateMessageDialog(parent, literal(name), args, n);
    hideCancelAndHelp(dialog);
    releaseWhenClosed(dialog);
    bindQuitKey(XtParent(dialog));

    if (text)
        XmStringFree(text);
    if (close)
        XmStringFree(close);
    return dialog;
}

Widget createWorkColumn(Widget box, const char *name)
{
    Arg args[3];
    Cardinal n = 0;
    XtSetArg(args[n], XmNorientation, XmVERTICAL); n++;
    XtSetArg(args[n], XmNmarginWidth, 0); n++;
    XtSetArg(args[n], XmNmarginHeight, 0); n++;
    Widget column = XmCreateRowColumn(box, literal(name), args, n);
    XtManageChild(column);
    return column;
}
