/*
 * quitkey.cpp - Quit's accelerator in every window of the program.
 *
 * Motif binds a menu entry's accelerator (XmNaccelerator, "Ctrl<Key>q" as
 * installed) with a passive key grab on the window of its menu bar's top
 * manager, which holds the main window only: in a sample or help dialog or
 * a glyph window, each a top-level window of its own, the key did nothing.
 * Here each of those shells gets the same grab (XtGrabKey, which Xt makes
 * when the shell is realized) and an event handler that ends the program
 * as Quit does.  The grab takes the key wherever the shell's keyboard
 * focus is, a text field's own translations included, and leaves every
 * other key alone.
 *
 * The accelerator is read off the Quit widget once at start-up, while the
 * keyboard and modifier mappings are answered from one fetch, and kept for
 * the application shell in a context.  It is taken as Motif takes it: a
 * translation's modifiers and a KeyPress of one key (its first keycode);
 * the modifiers must be exactly those, with Caps Lock and Num Lock either
 * way.  Without an accelerator, no window gets a key; one that cannot be
 * read gets a warning naming it, and the other windows no key.
 */
#include "windows/quitkey.h"


#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <Xm/Xm.h>

#include <initializer_list>
#include <string>

struct QuitKey {
    KeyCode keycode = 0;
    unsigned modifiers = 0; /* those that must be down */
    unsigned locks = 0;     /* Caps Lock's and Num Lock's, either way */
    QuitProc quit = nullptr;
};

static XContext quitKeyContext;

static const unsigned keyModifiers = ShiftMask | LockMask | ControlMask | Mod1Mask | Mod2Mask |
                                     Mod3Mask | Mod4Mask | Mod5Mask;

/* The modifier bit that one of `keysyms` sets on this display, or 0. */
static unsigned modifierOf(Display *display, XModifierKeymap *map,
                           std::initializer_list<KeySym> keysyms)
{
    for (KeySym keysym : keysyms) {
        KeyCode code = XKeysymToKeycode(display, keysym);
        if (!code || !map)
            continue;
        for (int row = 0; row < 8; row++)
            for (int k = 0; k < map->max_keypermod; k++)
                if (map->modifiermap[row * map->max_keypermod + k] == code)
                    return 1u << row;
    }
    return 0;
}

/* A modifier of a translation, by the names Xt takes; 0 for none known or mapped. */
static unsigned modifierNamed(Display *display, XModifierKeymap *map, const std::string &name)
{
    static const struct {
        const char *name, *abbreviation;
        unsigned mask;
    } fixed[] = {
        {"Shift", "s", ShiftMask}, {"Lock", "l", LockMask}, {"Ctrl", "c", ControlMask},
        {"Mod1", nullptr, Mod1Mask}, {"Mod2", nullptr, Mod2Mask}, {"Mod3", nullptr, Mod3Mask},
        {"Mod4", nullptr, Mod4Mask}, {"Mod5", nullptr, Mod5Mask},
    };
    for (const auto &m : fixed)
        if (name == m.name || (m.abbreviation && name == m.abbreviation))
            return m.mask;
    if (name == "Meta" || name == "m")
        return modifierOf(display, map, {XK_Meta_L, XK_Meta_R});
    if (name == "Alt" || name == "a")
        return modifierOf(display, map, {XK_Alt_L, XK_Alt_R});
    if (name == "Super" || name == "su")
        return modifierOf(display, map, {XK_Super_L, XK_Super_R});
    if (name == "Hyper" || name == "h")
        return modifierOf(display, map, {XK_Hyper_L, XK_Hyper_R});
    return 0;
}

/*
 * An accelerator as Motif's menus take it, "[modifiers]<Key>keysym":
 * false for anything else, for a key this keyboard lacks and for a
 * modifier it has no key for.
 */
static bool readAccelerator(Display *display, const char *text, QuitKey *key)
{
    std::string accelerator(text);
    size_t open = accelerator.find('<'), close = accelerator.find('>');
    if (open == std::string::npos || close == std::string::npos || close < open)
        return false;
    std::string event = accelerator.substr(open + 1, close - open - 1);
    if (event != "Key" && event != "KeyPress" && event != "KeyDown")
        return false;
    const char *blanks = " \t";
    std::string detail = accelerator.substr(close + 1);
    detail.erase(0, detail.find_first_not_of(blanks));
    detail.erase(detail.find_last_not_of(blanks) + 1);
    KeySym keysym = detail.empty() ? NoSymbol : XStringToKeysym(detail.c_str());
    key->keycode = keysym == NoSymbol ? 0 : XKeysymToKeycode(display, keysym);
    if (!key->keycode)
        return false;

    XModifierKeymap *map = XGetModifierMapping(display);
    bool known = true;
    std::string modifiers = accelerator.substr(0, open);
    key->modifiers = 0;
    for (size_t at = modifiers.find_first_not_of(blanks); known && at != std::string::npos;) {
        size_t end = modifiers.find_first_of(blanks, at);
        std::string word = modifiers.substr(at, end == std::string::npos ? end : end - at);
        at = end == std::string::npos ? end : modifiers.find_first_not_of(blanks, end);
        if (word[0] == '!' || word[0] == ':')
            word.erase(0, 1);
        if (word.empty() || word == "None")
            continue;
        /* "~Shift": Shift up, which an exact match has already. */
        if (word[0] == '~')
            continue;
        if (unsigned mask = modifierNamed(display, map, word))
            key->modifiers |= mask;
        else
            known = false;
    }
    key->locks = (LockMask | modifierOf(display, map, {XK_Num_Lock})) & ~key->modifiers;
    if (map)
        XFreeModifiermap(map);
    return known;
}

static void forgetQuitKey(Widget toplevel, XtPointer key, XtPointer)
{
    XDeleteContext(XtDisplay(toplevel), reinterpret_cast<XID>(toplevel), quitKeyContext);
    delete static_cast<QuitKey *>(key);
}

static void quitKeyPressed(Widget, XtPointer client, XEvent *event, Boolean *)
{
    const auto *key = static_cast<const QuitKey *>(client);
    if (event->type == KeyPress && event->xkey.keycode == key->keycode &&
        (event->xkey.state & keyModifiers & ~key->locks) == key->modifiers)
        key->quit();
}

void takeQuitKey(Widget toplevel, QuitProc quit)
{
    Widget entry = XtNameToWidget(toplevel, "*menu_pane.Quit");
    String accelerator = nullptr;
    if (entry)
        XtVaGetValues(entry, XmNaccelerator, &accelerator, nullptr);
    if (!accelerator || !*accelerator)
        return;
    auto *key = new QuitKey;
    key->quit = quit;
    if (!readAccelerator(XtDisplay(toplevel), accelerator, key)) {
        delete key;
        String params[1] = {accelerator};
        Cardinal count = 1;
        XtAppWarningMsg(XtWidgetToApplicationContext(toplevel), "badAccelerator", "accelerator",
                        "KestrinError",
                        "Quit's accelerator \"%s\" is not a key of this display: "
                        "the dialogs and glyph windows do not take it",
                        params, &count);
        return;
    }
    if (!quitKeyContext)
        quitKeyContext = XUniqueContext();
    XSaveContext(XtDisplay(toplevel), reinterpret_cast<XID>(toplevel), quitKeyContext,
                 reinterpret_cast<XPointer>(key));
    XtAddCallback(toplevel, XtNdestroyCallback, forgetQuitKey, key);
}

void bindQuitKey(Widget shell)
{
    Widget toplevel = shell;
    while (XtParent(toplevel))
        toplevel = XtParent(toplevel);
    XPointer found = nullptr;
    if (!quitKeyContext || XFindContext(XtDisplay(toplevel), reinterpret_cast<XID>(toplevel),
                                        quitKeyContext, &found) != 0)
        return;
    const auto *key = reinterpret_cast<const QuitKey *>(found);
    /* Each way of the locks, as the server matches a grab's modifiers exactly. */
    for (unsigned locks = 0;; locks = (locks - key->locks) & key->locks) {
        XtGrabKey(shell, key->keycode, key->modifiers | locks, False, GrabModeAsync,
                  GrabModeAsync);
        if (locks == key->locks)
            break;
    }
    XtAddEventHandler(shell, KeyPressMask, False, quitKeyPressed, found);
}
