/*
 * interposed.cpp - Xlib and libXm functions that kestrin defines itself, so
 * that the calls the libraries make find them first: the keyboard and
 * modifier mappings during start-up, answered from one fetch each instead
 * of a round trip per call; a text field's drop site, registered once its
 * shell has mapped, and its input method, once it takes the focus; the
 * atoms, kept in a table that does not forget.  Outside start-up, and as soon as
 * the mapping changes, the first two are Xlib's own functions; the
 * libraries' own are reached with dlsym(RTLD_NEXT).
 *
 * Keyboard mapping.  libXm's virtual-key set-up (_XmVirtKeysInitialize,
 * when the first shell is made) turns each of its bindings into key codes
 * and asks XGetKeyboardMapping for the symbols of one key code at a time:
 * 34 blocking round trips, about 40% of those from exec to the main window
 * mapped (bench/README.md).  Xt and libXm also fetch the whole range.  While
 * the cache is on, the first request for a display fetches the whole range
 * (or is that fetch), and later requests inside it get a copy of their
 * part.  The server sends the same symbols for a key whatever the range
 * asked for, and one keysyms-per-keycode for the whole map; the first
 * request for a part range is still sent to the server and compared with
 * the copy, and if the two differ in anything the cache stands down for
 * good.  Requests outside the server's key codes (which the server answers
 * with an error) go to Xlib as they are.
 *
 * Modifier mapping.  Xt and libXm each ask XGetModifierMapping once; the
 * second gets a copy of the first answer.
 *
 * What is handed out is allocated with malloc, as Xlib's Xmalloc does, so
 * XFree and XFreeModifiermap release it.  A MappingNotify in the display's
 * event queue (a mapping changed: the event that makes Xt call
 * XRefreshKeyboardMapping) turns the cache off before the next answer.
 */
#include "toolkit/workarounds.h"

#include <X11/IntrinsicP.h>
#include <X11/ShellP.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <Xm/TextF.h>
#include <Xm/TransferP.h>
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

/* Xlib's hook for a display being closed (Xlibint.h, whose min and max macros C++ cannot take). */
extern "C" int (*XESetCloseDisplay(Display *display, int extension,
                                   int (*hook)(Display *, XExtCodes *)))(Display *, XExtCodes *);

namespace {

using GetKeyboardMapping = KeySym *(*)(Display *, KeyCode, int, int *);
using GetModifierMapping = XModifierKeymap *(*)(Display *);

template <typename Function>
Function libraryFunction(const char *name)
{
    void *found = dlsym(RTLD_NEXT, name);
    if (!found) {
        fprintf(stderr, "kestrin: %s is not in the X library (%s)\n", name, dlerror());
        exit(1);
    }
    return reinterpret_cast<Function>(found);
}

GetKeyboardMapping libraryGetKeyboardMapping()
{
    static GetKeyboardMapping function = libraryFunction<GetKeyboardMapping>("XGetKeyboardMapping");
    return function;
}

GetModifierMapping libraryGetModifierMapping()
{
    static GetModifierMapping function = libraryFunction<GetModifierMapping>("XGetModifierMapping");
    return function;
}

/* The cache, for the one display that asked first while it is on. */
struct MappingCache {
    bool on = false;
    bool binding = false;         /* calls made while binding go to Xlib */
    Display *display = nullptr;
    int firstKeycode = 0, lastKeycode = 0;
    int keysymsPerKeycode = 0;
    KeySym *keysyms = nullptr;    /* the whole range, or null before the fetch */
    bool partChecked = false;     /* a part range was compared with the server's */
    XModifierKeymap *modifiers = nullptr;
};

MappingCache cache;

void forget()
{
    free(cache.keysyms);
    cache.keysyms = nullptr;
    if (cache.modifiers) {
        free(cache.modifiers->modifiermap);
        free(cache.modifiers);
    }
    cache.modifiers = nullptr;
    cache.display = nullptr;
    cache.partChecked = false;
}

void standDown()
{
    forget();
    cache.on = false;
}

Bool noteMappingNotify(Display *, XEvent *event, XPointer seen)
{
    if (event->type == MappingNotify)
        *reinterpret_cast<bool *>(seen) = true;
    return False;
}

/*
 * Whether the cache may answer for `display`: it is on, bound to this
 * display (binding it on the first call), and no mapping change is queued.
 * Looking at the queue reads what has arrived without waiting for more.
 */
bool cacheServes(Display *display)
{
    if (!cache.on || cache.binding)
        return false;
    if (!cache.display) {
        cache.display = display;
        XDisplayKeycodes(display, &cache.firstKeycode, &cache.lastKeycode);
        /*
         * With the keyboard extension, Xlib is told of mapping changes (and
         * queues MappingNotify) only once it has loaded its own keymap,
         * which libXm's first XKeysymToKeycode does a moment later.  It is
         * loaded now, before anything is cached, so that no change goes
         * unseen; without the extension the server sends MappingNotify
         * anyway.
         */
        cache.binding = true;
        XKeysymToKeycode(display, XK_space);
        cache.binding = false;
    }
    if (cache.display != display)
        return false;
    bool changed = false;
    XEvent event;
    XCheckIfEvent(display, &event, noteMappingNotify, reinterpret_cast<XPointer>(&changed));
    if (changed)
        standDown();
    return cache.on;
}

KeySym *copyKeysyms(const KeySym *from, size_t count)
{
    auto *copy = static_cast<KeySym *>(malloc(count * sizeof(KeySym)));
    if (copy)
        memcpy(copy, from, count * sizeof(KeySym));
    return copy;
}

XModifierKeymap *copyModifiers(const XModifierKeymap *from)
{
    auto *copy = static_cast<XModifierKeymap *>(malloc(sizeof(XModifierKeymap)));
    if (!copy)
        return nullptr;
    size_t size = 8 * static_cast<size_t>(from->max_keypermod);
    copy->max_keypermod = from->max_keypermod;
    copy->modifiermap = static_cast<KeyCode *>(malloc(size ? size : 1));
    if (!copy->modifiermap) {
        free(copy);
        return nullptr;
    }
    memcpy(copy->modifiermap, from->modifiermap, size);
    return copy;
}

}  // namespace

void keyboardMappingCacheOn()
{
    forget();
    cache.on = true;
}

void keyboardMappingCacheOff()
{
    standDown();
}

extern "C" KeySym *XGetKeyboardMapping(Display *display, KeyCode first, int count,
                                       int *keysymsPerKeycode)
{
    GetKeyboardMapping library = libraryGetKeyboardMapping();
    /* The request carries the count in 8 bits; anything odd is Xlib's. */
    if (!cacheServes(display) || count < 1 || count > 255 || first < cache.firstKeycode ||
        first + count - 1 > cache.lastKeycode)
        return library(display, first, count, keysymsPerKeycode);

    int wholeCount = cache.lastKeycode - cache.firstKeycode + 1;
    if (!cache.keysyms) {
        int per = 0;
        KeySym *whole = library(display, static_cast<KeyCode>(cache.firstKeycode), wholeCount, &per);
        if (!whole || per < 1) {
            standDown();
            if (whole) {
                *keysymsPerKeycode = per;
                return whole;
            }
            return library(display, first, count, keysymsPerKeycode);
        }
        cache.keysyms = whole;
        cache.keysymsPerKeycode = per;
        if (count == wholeCount) {
            *keysymsPerKeycode = per;
            return copyKeysyms(whole, static_cast<size_t>(wholeCount) * per);
        }
    }

    size_t per = static_cast<size_t>(cache.keysymsPerKeycode);
    const KeySym *part = cache.keysyms + (first - cache.firstKeycode) * per;
    size_t length = static_cast<size_t>(count) * per;
    if (count != wholeCount && !cache.partChecked) {
        int serverPer = 0;
        KeySym *server = library(display, first, count, &serverPer);
        cache.partChecked = true;
        if (!server || serverPer != cache.keysymsPerKeycode ||
            memcmp(server, part, length * sizeof(KeySym)) != 0)
            standDown();
        *keysymsPerKeycode = serverPer;
        return server;
    }
    *keysymsPerKeycode = cache.keysymsPerKeycode;
    return copyKeysyms(part, length);
}

extern "C" XModifierKeymap *XGetModifierMapping(Display *display)
{
    GetModifierMapping library = libraryGetModifierMapping();
    if (!cacheServes(display))
        return library(display);
    if (!cache.modifiers) {
        XModifierKeymap *server = library(display);
        if (!server)
            return nullptr;
        cache.modifiers = copyModifiers(server);
        return server;
    }
    return copyModifiers(cache.modifiers);
}

/*
 * Text field drop sites.  libXm's XmTextField registers itself as a drop
 * site as it is made (XmeDropSink), and libXm then reads (and the first
 * time sets up) its drag targets table on the server: on a new server a
 * second connection and a server grab, reads and writes of the table with
 * an XSync each, 16 blocking round trips before the main window maps when
 * the filter bar is shown (workarounds.cpp says the same of the scroll
 * bars), and 4 in a press for the sample dialog's font name field.  A text
 * field made in a shell that is not shown yet (not realized, or a pop-up
 * shell not popped up) keeps its XmeDropSink, its import targets copied,
 * until that shell's first MapNotify, and makes it with the library's own
 * function once the program is next idle (a press made at the map is
 * answered first): the same drop site, once it can be seen.  Any other
 * widget's goes through at once.
 */
namespace {

using DropSink = void (*)(Widget, ArgList, Cardinal);

struct PendingDropSink {
    Widget widget;
    std::vector<Arg> args;
    std::vector<Atom> targets;
};

/* Those whose shells have not mapped yet, and those whose shells have. */
std::vector<PendingDropSink> pendingDropSinks, readyDropSinks;

DropSink libraryDropSink()
{
    static DropSink function = libraryFunction<DropSink>("XmeDropSink");
    return function;
}

Widget shellOf(Widget w)
{
    while (w && !XtIsShell(w))
        w = XtParent(w);
    return w;
}

void forgetPendingDropSink(Widget w, XtPointer, XtPointer)
{
    for (auto *list : {&pendingDropSinks, &readyDropSinks})
        for (auto it = list->begin(); it != list->end(); ++it)
            if (it->widget == w) {
                list->erase(it);
                return;
            }
}

Boolean registerReadyDropSinks(XtPointer)
{
    std::vector<PendingDropSink> now;
    now.swap(readyDropSinks);
    for (PendingDropSink &p : now) {
        XtRemoveCallback(p.widget, XtNdestroyCallback, forgetPendingDropSink, nullptr);
        for (Arg &arg : p.args)
            if (strcmp(arg.name, XmNimportTargets) == 0)
                arg.value = reinterpret_cast<XtArgVal>(p.targets.data());
        libraryDropSink()(p.widget, p.args.data(), static_cast<Cardinal>(p.args.size()));
    }
    return True;
}

/* The shell has mapped: its fields' drop sites are made once the program is idle. */
void readyOnMap(Widget shell, XtPointer, XEvent *event, Boolean *)
{
    if (event->type != MapNotify || event->xmap.window != XtWindow(shell))
        return;
    XtRemoveEventHandler(shell, StructureNotifyMask, False, readyOnMap, nullptr);
    for (auto it = pendingDropSinks.begin(); it != pendingDropSinks.end();)
        if (shellOf(it->widget) == shell) {
            readyDropSinks.push_back(std::move(*it));
            it = pendingDropSinks.erase(it);
        } else {
            ++it;
        }
    XtAppAddWorkProc(XtWidgetToApplicationContext(shell), registerReadyDropSinks, nullptr);
}

}  // namespace

extern "C" void XmeDropSink(Widget w, ArgList args, Cardinal count)
{
    Widget shell = shellOf(w);
    /* A dialog shell is realized with its child, long before it pops up. */
    bool shown = shell && XtIsRealized(shell) &&
                 (!XtParent(shell) || reinterpret_cast<ShellWidget>(shell)->shell.popped_up);
    if (!XmIsTextField(w) || !shell || shown) {
        libraryDropSink()(w, args, count);
        return;
    }
    PendingDropSink p{w, std::vector<Arg>(args, args + count), {}};
    int targets = 0;
    for (const Arg &arg : p.args)
        if (strcmp(arg.name, XmNnumImportTargets) == 0)
            targets = static_cast<int>(arg.value);
    for (const Arg &arg : p.args)
        if (strcmp(arg.name, XmNimportTargets) == 0 && arg.value && targets > 0) {
            const Atom *from = reinterpret_cast<const Atom *>(arg.value);
            p.targets.assign(from, from + targets);
        }
    bool first = true;
    for (const PendingDropSink &q : pendingDropSinks)
        first = first && shellOf(q.widget) != shell;
    pendingDropSinks.push_back(std::move(p));
    XtAddCallback(w, XtNdestroyCallback, forgetPendingDropSink, nullptr);
    if (first)
        XtAddEventHandler(shell, StructureNotifyMask, False, readyOnMap, nullptr);
}

/*
 * Text field input methods.  XmTextField registers with the input method
 * as it is made (XmImRegister), and once its shell is realized libXm opens
 * the input method and makes the field's input context (_XmImRealize), with
 * an XSync: a blocking round trip before the main window maps for the
 * filter.  A text field's registration waits instead until the field first
 * takes the keyboard focus; a handler put ahead of its own translations
 * registers it then, so that the field's focus-in handling finds its
 * input context as before.
 */
namespace {

using ImRegister = void (*)(Widget, unsigned int);

ImRegister libraryImRegister()
{
    static ImRegister function = libraryFunction<ImRegister>("XmImRegister");
    return function;
}

void registerOnFocus(Widget w, XtPointer reserved, XEvent *event, Boolean *)
{
    if (event->type != FocusIn)
        return;
    XtRemoveEventHandler(w, FocusChangeMask, False, registerOnFocus, reserved);
    libraryImRegister()(w, static_cast<unsigned int>(reinterpret_cast<uintptr_t>(reserved)));
}

}  // namespace

extern "C" void XmImRegister(Widget w, unsigned int reserved)
{
    if (!XmIsTextField(w)) {
        libraryImRegister()(w, reserved);
        return;
    }
    XtInsertEventHandler(w, FocusChangeMask, False, registerOnFocus,
                         reinterpret_cast<XtPointer>(static_cast<uintptr_t>(reserved)), XtListHead);
}

/*
 * Atoms.  Xlib keeps the atoms a display has interned in a table of 64
 * entries, and puts there too every name XGetAtomNames fetched: each font
 * that a press shows adds its FONT name, and once the table is full a new
 * entry takes the place of an old one.  libXm interns three atoms for each
 * dialog shell it makes, so that once other names had taken their places
 * a press made one round trip more (seen under mwm at the second press).
 * XInternAtom and XInternAtoms of the program's own keep every atom interned
 * on a display (not the None of an only_if_exists look-up) in a table that
 * forgets nothing until the display is closed, and ask Xlib only for the
 * names it lacks.
 */
namespace {

using InternAtom = Atom (*)(Display *, const char *, Bool);
using InternAtoms = Status (*)(Display *, char **, int, Bool, Atom *);
using CloseDisplayHook = int (*)(Display *, XExtCodes *);

InternAtom libraryInternAtom()
{
    static InternAtom function = libraryFunction<InternAtom>("XInternAtom");
    return function;
}

InternAtoms libraryInternAtoms()
{
    static InternAtoms function = libraryFunction<InternAtoms>("XInternAtoms");
    return function;
}

std::map<Display *, std::unordered_map<std::string, Atom>> internedAtoms;

int forgetAtoms(Display *display, XExtCodes *)
{
    internedAtoms.erase(display);
    return 0;
}

std::unordered_map<std::string, Atom> &atomsOf(Display *display)
{
    auto found = internedAtoms.find(display);
    if (found != internedAtoms.end())
        return found->second;
    if (XExtCodes *codes = XAddExtension(display))
        XESetCloseDisplay(display, codes->extension, forgetAtoms);
    return internedAtoms[display];
}

}  // namespace

extern "C" Atom XInternAtom(Display *display, const char *name, Bool onlyIfExists)
{
    if (!display || !name)
        return libraryInternAtom()(display, name, onlyIfExists);
    auto &atoms = atomsOf(display);
    auto found = atoms.find(name);
    if (found != atoms.end())
        return found->second;
    Atom atom = libraryInternAtom()(display, name, onlyIfExists);
    if (atom != None)
        atoms[name] = atom;
    return atom;
}

extern "C" Status XInternAtoms(Display *display, char **names, int count, Bool onlyIfExists,
                               Atom *atoms)
{
    if (!display || !names || count <= 0)
        return libraryInternAtoms()(display, names, count, onlyIfExists, atoms);
    auto &known = atomsOf(display);
    std::vector<char *> asked;
    std::vector<int> at;
    for (int i = 0; i < count; i++) {
        auto found = names[i] ? known.find(names[i]) : known.end();
        if (found != known.end()) {
            atoms[i] = found->second;
        } else {
            asked.push_back(names[i]);
            at.push_back(i);
        }
    }
    if (asked.empty())
        return 1;
    std::vector<Atom> got(asked.size(), None);
    Status status = libraryInternAtoms()(display, asked.data(), static_cast<int>(asked.size()),
                                         onlyIfExists, got.data());
    for (size_t k = 0; k < asked.size(); k++) {
        atoms[at[k]] = got[k];
        if (got[k] != None && asked[k])
            known[asked[k]] = got[k];
    }
    return status;
}

/*
 * Colours.  libXm allocates its default colours one XAllocColor at a time
 * (XmeGetDefaultPixel, the shadows, the arm colour) and reads one back
 * with XQueryColor: 6 blocking round trips before the main window maps.
 * In the default colormap of a TrueColor visual with 8 bits to each
 * primary, as on a 24-bit screen, the server's answer follows from the
 * request alone: each primary's top 8 bits are its place in the visual's
 * mask, and the colour given back is that place times 257; such a colour
 * is read-only, and allocating it changes nothing on the server.  There
 * the two are answered here; for any other colormap or visual they are
 * Xlib's own.
 *
 * libXm's drawing of Xft text (_XmXftDrawString, for every line of a
 * client face's sample) asks XQueryColor for the foreground's colour on
 * every draw: a blocking round trip per line per exposure.  Where the
 * answer does not follow from the visual as above, but the colormap is the
 * default one of a static visual (TrueColor of other depths, StaticColor,
 * StaticGray), whose cells never change, the server's answer for a pixel is
 * kept for the display, and the pixel is asked once.
 */
namespace {

using AllocColor = Status (*)(Display *, Colormap, XColor *);
using QueryColor = int (*)(Display *, Colormap, XColor *);

AllocColor libraryAllocColor()
{
    static AllocColor function = libraryFunction<AllocColor>("XAllocColor");
    return function;
}

QueryColor libraryQueryColor()
{
    static QueryColor function = libraryFunction<QueryColor>("XQueryColor");
    return function;
}

/* The shift of an 8-bit mask, or -1 for any other mask. */
int eightBitShift(unsigned long mask)
{
    for (int shift = 0; shift <= 24; shift++)
        if (mask == 0xfful << shift)
            return shift;
    return -1;
}

/* The screen's default visual when `colormap` is its default colormap and the visual is plain 24-bit TrueColor. */
Visual *plainTrueColor(Display *display, Colormap colormap)
{
    for (int s = 0; s < ScreenCount(display); s++) {
        if (DefaultColormap(display, s) != colormap)
            continue;
        Visual *visual = DefaultVisual(display, s);
        if (visual->c_class != TrueColor || eightBitShift(visual->red_mask) < 0 ||
            eightBitShift(visual->green_mask) < 0 || eightBitShift(visual->blue_mask) < 0)
            return nullptr;
        return visual;
    }
    return nullptr;
}

/*
 * Whether `pixel` is a cell of `colormap`, the default colormap of a screen
 * of `display` whose default visual is static (a pixel outside the visual
 * the server refuses, and that answer is not kept).
 */
bool staticDefaultCell(Display *display, Colormap colormap, unsigned long pixel)
{
    for (int s = 0; s < ScreenCount(display); s++) {
        if (DefaultColormap(display, s) != colormap)
            continue;
        const Visual *visual = DefaultVisual(display, s);
        if (visual->c_class == TrueColor)
            return (pixel & ~(visual->red_mask | visual->green_mask | visual->blue_mask)) == 0;
        return (visual->c_class == StaticColor || visual->c_class == StaticGray) &&
               pixel < static_cast<unsigned long>(visual->map_entries);
    }
    return false;
}

/* The server's answers kept, by display, then colormap and pixel. */
std::map<Display *, std::map<std::pair<Colormap, unsigned long>, XColor>> knownColours;

int forgetColours(Display *display, XExtCodes *)
{
    knownColours.erase(display);
    return 0;
}

std::map<std::pair<Colormap, unsigned long>, XColor> &coloursOf(Display *display)
{
    auto found = knownColours.find(display);
    if (found != knownColours.end())
        return found->second;
    if (XExtCodes *codes = XAddExtension(display))
        XESetCloseDisplay(display, codes->extension, forgetColours);
    return knownColours[display];
}

}  // namespace

extern "C" Status XAllocColor(Display *display, Colormap colormap, XColor *color)
{
    Visual *visual = display && color ? plainTrueColor(display, colormap) : nullptr;
    if (!visual)
        return libraryAllocColor()(display, colormap, color);
    unsigned long r = color->red >> 8, g = color->green >> 8, b = color->blue >> 8;
    color->pixel = r << eightBitShift(visual->red_mask) | g << eightBitShift(visual->green_mask) |
                   b << eightBitShift(visual->blue_mask);
    color->red = static_cast<unsigned short>(r * 257);
    color->green = static_cast<unsigned short>(g * 257);
    color->blue = static_cast<unsigned short>(b * 257);
    return 1;
}

extern "C" int XQueryColor(Display *display, Colormap colormap, XColor *color)
{
    Visual *visual = display && color ? plainTrueColor(display, colormap) : nullptr;
    if (!visual && display && color && staticDefaultCell(display, colormap, color->pixel)) {
        auto &known = coloursOf(display);
        auto found = known.find({colormap, color->pixel});
        if (found != known.end()) {
            *color = found->second;
            return 1;
        }
        int status = libraryQueryColor()(display, colormap, color);
        known[{colormap, color->pixel}] = *color;
        return status;
    }
    if (!visual)
        return libraryQueryColor()(display, colormap, color);
    auto primary = [color](unsigned long mask) {
        return static_cast<unsigned short>(((color->pixel & mask) >> eightBitShift(mask)) * 257);
    };
    color->red = primary(visual->red_mask);
    color->green = primary(visual->green_mask);
    color->blue = primary(visual->blue_mask);
    color->flags = DoRed | DoGreen | DoBlue;
    return 1;
}
