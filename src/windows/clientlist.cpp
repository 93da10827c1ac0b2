/*
 * clientlist.cpp - the client-side faces joining the font list, declared in
 * clientlist.h.
 *
 * fontconfig may take seconds to answer its first FcFontList after fonts
 * were installed (it builds its cache), so it is asked in a thread, started
 * once the main window is mapped so that the map comes no later than
 * without it; the thread hands the listing back through a pipe that the
 * toolkit watches (XtAppAddInput), and the main loop appends it to the
 * list (appendFontListing).  Until then the counting line says that
 * fontconfig is asked.  The faces are drawn with Xft, which needs the
 * server's RENDER extension: without it they are left out, and the line
 * says so.
 */
#include "windows/clientlist.h"

#include "fonts/clientfont.h"
#include "fonts/fontfields.h"
#include "windows/appdata.h"
#include "windows/fontlist.h"

#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_set>
#include <vector>

const char askingFontconfigText[] = "Asking fontconfig for client fonts...";
const char noRenderText[] = "The server has no RENDER extension: client fonts are left out";

namespace {

/* One asking, from the map to the answer; the thread's result is handed over the pipe. */
struct Asking {
    Widget mainWindow = nullptr, rowColumn = nullptr;
    int pipe[2] = {-1, -1};
    XtInputId input = 0;
    std::string pattern;
    /* Written by the thread before it writes to the pipe; read after. */
    std::unique_ptr<ClientFontListing> listing;
    std::string problem;
    bool awaited = false;
};

XContext askingContext;

Asking *askingOf(Widget rowColumn)
{
    XPointer data = nullptr;
    if (!askingContext || XFindContext(XtDisplay(rowColumn), reinterpret_cast<XID>(rowColumn),
                                       askingContext, &data) != 0)
        return nullptr;
    return reinterpret_cast<Asking *>(data);
}

void rowColumnDestroyed(Widget rowColumn, XtPointer data, XtPointer);

void answered(XtPointer data, int *, XtInputId *)
{
    auto *asking = static_cast<Asking *>(data);
    char done = 0;
    if (read(asking->pipe[0], &done, 1) != 1)
        return;
    XtRemoveInput(asking->input);
    asking->input = 0;
    close(asking->pipe[0]);
    close(asking->pipe[1]);
    asking->awaited = false;
    Widget rowColumn = asking->rowColumn;
    if (!rowColumn)
        return;
    XDeleteContext(XtDisplay(rowColumn), reinterpret_cast<XID>(rowColumn), askingContext);
    XtRemoveCallback(rowColumn, XtNdestroyCallback, rowColumnDestroyed, asking);
    if (asking->listing && asking->listing->size() > 0)
        appendFontListing(rowColumn, std::move(asking->listing));
    else
        setListNote(rowColumn, asking->problem.empty() ? nullptr : asking->problem.c_str());
    delete asking;
}

/* The list goes before the answer (an in-process test's end): the answer is dropped. */
void rowColumnDestroyed(Widget rowColumn, XtPointer data, XtPointer)
{
    auto *asking = static_cast<Asking *>(data);
    XDeleteContext(XtDisplay(rowColumn), reinterpret_cast<XID>(rowColumn), askingContext);
    asking->rowColumn = nullptr;
    if (asking->input)
        XtRemoveInput(asking->input);
    /* The thread still writes to the pipe; the record stays for it. */
}

bool hasRender(Display *display)
{
    int opcode = 0, event = 0, error = 0;
    return XQueryExtension(display, "RENDER", &opcode, &event, &error);
}

/* The asking ends before the thread is started: the record goes, and the line says `note`. */
void giveUp(Asking *asking, const char *note)
{
    Widget rowColumn = asking->rowColumn;
    XDeleteContext(XtDisplay(rowColumn), reinterpret_cast<XID>(rowColumn), askingContext);
    XtRemoveCallback(rowColumn, XtNdestroyCallback, rowColumnDestroyed, asking);
    setListNote(rowColumn, note);
    delete asking;
}

void ask(Asking *asking)
{
    Widget rowColumn = asking->rowColumn;
    if (!hasRender(XtDisplay(rowColumn))) {
        giveUp(asking, noRenderText);
        return;
    }
    asking->pattern = appData.clientFontPattern ? appData.clientFontPattern : ":";
    if (pipe(asking->pipe) != 0) {
        giveUp(asking, "Client fonts are left out: no pipe to their thread");
        return;
    }
    expectMoreFonts(rowColumn, askingFontconfigText);
    asking->input = XtAppAddInput(XtWidgetToApplicationContext(rowColumn), asking->pipe[0],
                                  reinterpret_cast<XtPointer>(XtInputReadMask), answered, asking);
    /*
     * The faces bring the language box its names, which ICU spells: the
     * thread makes them before it answers, rather than the main loop once
     * the answer has come.
     */
    std::thread([asking] {
        asking->listing = listClientFonts(asking->pattern.c_str(), &asking->problem);
        if (asking->listing) {
            /* Views into the faces' codes, each set's once: a face covers a hundred languages and more. */
            std::unordered_set<std::string_view> seen;
            std::unordered_set<const void *> sets;
            std::vector<std::string> codes;
            for (size_t i = 0; i < asking->listing->size(); i++) {
                const LanguageCodes &languages = asking->listing->face(i).languages;
                if (sets.insert(languages.set()).second)
                    for (const std::string &code : languages)
                        if (seen.insert(code).second)
                            codes.push_back(code);
            }
            std::sort(codes.begin(), codes.end());
            prepareLanguageNames(codes);
        }
        char done = 1;
        ssize_t written = write(asking->pipe[1], &done, 1);
        (void)written;
    }).detach();
}

void shellMapped(Widget shell, XtPointer data, XEvent *event, Boolean *)
{
    if (event->type != MapNotify)
        return;
    auto *asking = static_cast<Asking *>(data);
    XtRemoveEventHandler(shell, StructureNotifyMask, False, shellMapped, data);
    if (asking->rowColumn)
        ask(asking);
}

} // namespace

void listClientFontsOnceMapped(Widget mainWindow, Widget rowColumn)
{
    auto *asking = new Asking;
    asking->mainWindow = mainWindow;
    asking->rowColumn = rowColumn;
    asking->awaited = true;
    if (!askingContext)
        askingContext = XUniqueContext();
    XSaveContext(XtDisplay(rowColumn), reinterpret_cast<XID>(rowColumn), askingContext,
                 reinterpret_cast<XPointer>(asking));
    XtAddCallback(rowColumn, XtNdestroyCallback, rowColumnDestroyed, asking);
    Widget shell = mainWindow;
    while (!XtIsShell(shell))
        shell = XtParent(shell);
    XtAddEventHandler(shell, StructureNotifyMask, False, shellMapped, asking);
}

bool clientFontsAwaited(Widget rowColumn)
{
    Asking *asking = askingOf(rowColumn);
    return asking && asking->awaited;
}
