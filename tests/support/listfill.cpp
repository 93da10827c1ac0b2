#include "listfill.h"

#include "windows/fontlist.h"

#include <chrono>

namespace harness {

// XtAppProcessEvent returns only after an event or a timer, and runs work
// procedures while it waits: one of these every millisecond makes it return.
static void tick(XtPointer pending, XtIntervalId *) { *static_cast<bool *>(pending) = false; }

bool runFontListFill(XtAppContext app, Widget rowColumn, const std::function<bool(Widget)> &more,
                     int seconds)
{
    auto hardStop = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    bool pending = false;
    while (rowColumn && fontListFilling(rowColumn) && (!more || more(rowColumn)) &&
           std::chrono::steady_clock::now() < hardStop) {
        if (!pending) {
            pending = true;
            XtAppAddTimeOut(app, 1, tick, &pending);
        }
        XtAppProcessEvent(app, XtIMAll);
    }
    while (pending)
        XtAppProcessEvent(app, XtIMAll);
    return !rowColumn || !fontListFilling(rowColumn);
}

}  // namespace harness
