// The keyboard and modifier mappings that kestrin answers itself during
// start-up (src/interposed.cpp) against Xlib's own functions, on the test's
// X server: the same answers over the whole key code range, released with
// XFree, no request for what the cache holds, and the new mapping once it
// changes; the text fields' drop sites, made once their shells map; the
// colours of a TrueColor screen, answered as the server answers; atoms.
#include <gtest/gtest.h>

#include "inprocess.h"
#include "toolkit/workarounds.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <Xm/DragDrop.h>
#include <Xm/TextF.h>
#include <dlfcn.h>

#include <string>
#include <vector>

using namespace harness;

namespace {

// What an XGetKeyboardMapping call returned, copied; the result is freed.
struct KeyboardAnswer {
    bool null = true;
    int keysymsPerKeycode = -1;
    std::vector<KeySym> keysyms;
    bool operator==(const KeyboardAnswer &o) const
    {
        return null == o.null && keysymsPerKeycode == o.keysymsPerKeycode && keysyms == o.keysyms;
    }
};

std::ostream &operator<<(std::ostream &os, const KeyboardAnswer &a)
{
    os << (a.null ? "null" : "keysyms") << ", " << a.keysymsPerKeycode << " per key:";
    for (KeySym k : a.keysyms)
        os << ' ' << std::hex << k << std::dec;
    return os;
}

using GetKeyboardMapping = KeySym *(*)(Display *, KeyCode, int, int *);
using GetModifierMapping = XModifierKeymap *(*)(Display *);

KeyboardAnswer answer(GetKeyboardMapping get, Display *dpy, int first, int count)
{
    KeyboardAnswer a;
    KeySym *keysyms = get(dpy, static_cast<KeyCode>(first), count, &a.keysymsPerKeycode);
    a.null = keysyms == nullptr;
    if (keysyms) {
        a.keysyms.assign(keysyms, keysyms + count * a.keysymsPerKeycode);
        XFree(keysyms);
    }
    return a;
}

// The program's function (the one the libraries find) and Xlib's own.
KeyboardAnswer ours(Display *dpy, int first, int count)
{
    return answer(XGetKeyboardMapping, dpy, first, count);
}

KeyboardAnswer xlibs(Display *dpy, int first, int count)
{
    static auto library = reinterpret_cast<GetKeyboardMapping>(dlsym(RTLD_NEXT, "XGetKeyboardMapping"));
    return answer(library, dpy, first, count);
}

std::vector<KeyCode> modifiers(XModifierKeymap *map)
{
    std::vector<KeyCode> keys;
    if (map) {
        keys.assign(map->modifiermap, map->modifiermap + 8 * map->max_keypermod);
        keys.push_back(static_cast<KeyCode>(map->max_keypermod));
        XFreeModifiermap(map);
    }
    return keys;
}

std::vector<KeyCode> ourModifiers(Display *dpy) { return modifiers(XGetModifierMapping(dpy)); }

std::vector<KeyCode> xlibsModifiers(Display *dpy)
{
    static auto library = reinterpret_cast<GetModifierMapping>(dlsym(RTLD_NEXT, "XGetModifierMapping"));
    return modifiers(library(dpy));
}

class MappingCache : public ::testing::Test {
protected:
    void SetUp() override
    {
        dpy = XOpenDisplay(testServer().display().c_str());
        ASSERT_NE(dpy, nullptr);
        XDisplayKeycodes(dpy, &first, &last);
        keyboardMappingCacheOn();
    }
    void TearDown() override
    {
        keyboardMappingCacheOff();
        XCloseDisplay(dpy);
    }
    // How many requests `call` sends.
    template <typename Call>
    unsigned long requestsOf(Call call)
    {
        unsigned long before = NextRequest(dpy);
        call();
        return NextRequest(dpy) - before;
    }
    Display *dpy = nullptr;
    int first = 0, last = 0;
};

}  // namespace

TEST_F(MappingCache, AnswersEveryKeyCodeAsXlibDoes)
{
    int whole = last - first + 1;
    // As at start-up: the whole range (Xt), then one key code at a time (libXm).
    EXPECT_EQ(ours(dpy, first, whole), xlibs(dpy, first, whole));
    for (int k = first; k <= last; k++)
        EXPECT_EQ(ours(dpy, k, 1), xlibs(dpy, k, 1)) << "key code " << k;
    struct Range {
        int first, count;
    };
    for (Range r : {Range{first, 2}, Range{last - 1, 2}, Range{first + 30, 17}, Range{first, whole}})
        EXPECT_EQ(ours(dpy, r.first, r.count), xlibs(dpy, r.first, r.count))
            << r.first << " +" << r.count;

    // What it holds costs no request; outside start-up every call is Xlib's.
    EXPECT_EQ(requestsOf([&] { ours(dpy, first + 5, 1); }), 0u);
    keyboardMappingCacheOff();
    EXPECT_EQ(requestsOf([&] { ours(dpy, first + 5, 1); }), 1u);
    EXPECT_EQ(ours(dpy, first + 5, 1), xlibs(dpy, first + 5, 1));
}

TEST_F(MappingCache, PartRangeFirstIsFetchedAndChecked)
{
    // A first request for one key code fetches the whole range and still
    // asks the server for its part once, to compare.  (The modifier mapping
    // binds the cache to the display first, which loads Xlib's keymap.)
    ourModifiers(dpy);
    EXPECT_EQ(requestsOf([&] { EXPECT_EQ(ours(dpy, first + 10, 1), xlibs(dpy, first + 10, 1)); }), 3u);
    EXPECT_EQ(requestsOf([&] { EXPECT_EQ(ours(dpy, first + 11, 3), xlibs(dpy, first + 11, 3)); }), 1u);
    EXPECT_EQ(requestsOf([&] { ours(dpy, first + 12, 1); }), 0u);
}

TEST_F(MappingCache, ModifierMappingAsXlibHasIt)
{
    EXPECT_EQ(ourModifiers(dpy), xlibsModifiers(dpy));
    EXPECT_FALSE(ourModifiers(dpy).empty());
    EXPECT_EQ(requestsOf([&] { EXPECT_EQ(ourModifiers(dpy), xlibsModifiers(dpy)); }), 1u);
}

TEST_F(MappingCache, SeesAMappingChangedByAnotherClient)
{
    int whole = last - first + 1;
    ours(dpy, first, whole);
    ours(dpy, first + 20, 1);
    ourModifiers(dpy);
    ourModifiers(dpy);

    // Another client gives a key code new symbols and makes it a modifier.
    Display *other = XOpenDisplay(testServer().display().c_str());
    ASSERT_NE(other, nullptr);
    int changed = first + 20;
    int per = xlibs(other, changed, 1).keysymsPerKeycode;
    std::vector<KeySym> keysyms(per, NoSymbol);
    keysyms[0] = XK_F35;
    XChangeKeyboardMapping(other, changed, per, keysyms.data(), 1);
    XModifierKeymap *map = XGetModifierMapping(other);
    map = XInsertModifiermapEntry(map, static_cast<KeyCode>(changed), Mod5MapIndex);
    EXPECT_EQ(XSetModifierMapping(other, map), MappingSuccess);
    XFreeModifiermap(map);
    XSync(other, False);
    XSync(dpy, False);  // the MappingNotify events are in this display's queue

    KeyboardAnswer now = ours(dpy, changed, 1);
    EXPECT_EQ(now, xlibs(dpy, changed, 1));
    ASSERT_FALSE(now.keysyms.empty());
    EXPECT_EQ(now.keysyms[0], static_cast<KeySym>(XK_F35));
    EXPECT_EQ(ours(dpy, first, whole), xlibs(dpy, first, whole));
    EXPECT_EQ(ourModifiers(dpy), xlibsModifiers(dpy));
    XCloseDisplay(other);
}

// ---------------------------------------------------------------------------
// Text field drop sites (XmeDropSink of the program's own): a text field
// made in a shell not shown yet is a drop site once that shell has mapped
// and the program is idle, the
// filter once the main window has, the font name field once its dialog
// has, with the targets libXm gives a text field made in a shown shell.

namespace {

void noTimeout(XtPointer, XtIntervalId *) {}

// Runs the main loop (its work procedures too) until `w` is a drop site.
bool becomesDropSite(const App &app, Widget w)
{
    return waitUntil([&] {
        if (XmDropSiteRegistered(w))
            return true;
        // The timer bounds the wait for input; with nothing pending a work procedure runs.
        XFlush(XtDisplay(w));
        XtAppAddTimeOut(app.context, 10, noTimeout, nullptr);
        XtAppProcessEvent(app.context, XtIMAll);
        return XmDropSiteRegistered(w) != False;
    });
}

std::vector<Atom> importTargets(Widget w)
{
    Atom *targets = nullptr;
    Cardinal count = 0;
    Arg args[2];
    XtSetArg(args[0], XmNimportTargets, &targets);
    XtSetArg(args[1], XmNnumImportTargets, &count);
    XmDropSiteRetrieve(w, args, 2);
    return targets ? std::vector<Atom>(targets, targets + count) : std::vector<Atom>();
}

}  // namespace

TEST(TextFieldDropSites, AreRegisteredOnceTheirShellMapsWithTheLibrarysTargets)
{
    App app = startKestrin({"-xrm", "*fontPattern: kf-small", "-xrm", "*showFilter: True", "-xrm",
                            "*showFontName: True"});
    Widget filter = XtNameToWidget(app.toplevel, "*filter");
    ASSERT_NE(filter, nullptr);
    EXPECT_TRUE(becomesDropSite(app, filter));
    // Made in the shown main window: the library's own registration, at once.
    Widget reference = XmCreateTextField(XtParent(filter), const_cast<char *>("reference"), nullptr, 0);
    ASSERT_TRUE(XmDropSiteRegistered(reference));
    std::vector<Atom> targets = importTargets(reference);
    EXPECT_FALSE(targets.empty());
    EXPECT_EQ(importTargets(filter), targets);

    std::vector<Widget> buttons = fontButtons(app.toplevel);
    ASSERT_FALSE(buttons.empty());
    armButton(buttons.front());
    std::vector<Widget> dialogs = popupsOf(XtParent(XtParent(buttons.front())));
    ASSERT_FALSE(dialogs.empty());
    Widget name = XtNameToWidget(dialogs.back(), "*fontname");
    ASSERT_NE(name, nullptr);
    // Popped up, its MapNotify not yet handled.
    EXPECT_FALSE(XmDropSiteRegistered(name));
    settle(app);
    ASSERT_TRUE(isViewable(dialogs.back()));
    EXPECT_TRUE(becomesDropSite(app, name));
    EXPECT_EQ(importTargets(name), targets);
}

// ---------------------------------------------------------------------------
// Colours answered without the server (XAllocColor and XQueryColor of the
// program's own) in the default colormap of the test server's 24-bit
// TrueColor screen: the same pixel and colour as the server's answer, for
// the primaries' edges and steps across their range.

TEST(TrueColour, AllocAndQueryGiveTheServersAnswers)
{
    Display *dpy = XOpenDisplay(testServer().display().c_str());
    ASSERT_NE(dpy, nullptr);
    Visual *visual = DefaultVisual(dpy, DefaultScreen(dpy));
    ASSERT_EQ(visual->c_class, TrueColor) << "the test server's screen is 24-bit TrueColor";
    Colormap colormap = DefaultColormap(dpy, DefaultScreen(dpy));
    using AllocColor = Status (*)(Display *, Colormap, XColor *);
    using QueryColor = int (*)(Display *, Colormap, XColor *);
    auto libraryAlloc = reinterpret_cast<AllocColor>(dlsym(RTLD_NEXT, "XAllocColor"));
    auto libraryQuery = reinterpret_cast<QueryColor>(dlsym(RTLD_NEXT, "XQueryColor"));
    ASSERT_TRUE(libraryAlloc && libraryQuery);
    const unsigned short values[] = {0, 1, 255, 256, 257, 0x7fff, 0x8000, 0x80ff, 0xfeff, 0xff00,
                                     0xfffe, 0xffff};
    for (unsigned short r : values)
        for (unsigned short g : values)
            for (int step = 0; step < 65536; step += 4099) {
                XColor asked{};
                asked.red = r;
                asked.green = g;
                asked.blue = static_cast<unsigned short>(step);
                XColor mine = asked, server = asked;
                ASSERT_TRUE(XAllocColor(dpy, colormap, &mine));
                ASSERT_TRUE(libraryAlloc(dpy, colormap, &server));
                ASSERT_EQ(mine.pixel, server.pixel) << r << " " << g << " " << step;
                ASSERT_EQ(mine.red, server.red);
                ASSERT_EQ(mine.green, server.green);
                ASSERT_EQ(mine.blue, server.blue);
                XColor queried{}, queriedByServer{};
                queried.pixel = queriedByServer.pixel = server.pixel;
                XQueryColor(dpy, colormap, &queried);
                libraryQuery(dpy, colormap, &queriedByServer);
                ASSERT_EQ(queried.red, queriedByServer.red);
                ASSERT_EQ(queried.green, queriedByServer.green);
                ASSERT_EQ(queried.blue, queriedByServer.blue);
            }
    XCloseDisplay(dpy);
}

// Colours of a 16-bit TrueColor screen (its default colormap), which do not
// follow from the visual as the 24-bit ones do: XQueryColor keeps the
// server's answer for each pixel, and a pixel asked again, by either of two
// displays, is the server's colour still.  A pixel outside the visual is
// the server's to refuse.

TEST(StaticColours, KeptAnswersAreTheServers)
{
    XServer server(fixtureFontPath(), "640x480x16");
    Display *first = XOpenDisplay(server.display().c_str());
    Display *second = XOpenDisplay(server.display().c_str());
    ASSERT_TRUE(first && second);
    Visual *visual = DefaultVisual(first, DefaultScreen(first));
    ASSERT_EQ(visual->c_class, TrueColor);
    ASSERT_EQ(visual->red_mask, 0xf800ul) << "a 16-bit screen";
    using QueryColor = int (*)(Display *, Colormap, XColor *);
    auto libraryQuery = reinterpret_cast<QueryColor>(dlsym(RTLD_NEXT, "XQueryColor"));
    ASSERT_NE(libraryQuery, nullptr);
    for (int round = 0; round < 2; round++)
        for (Display *dpy : {first, second})
            for (unsigned long pixel = 0; pixel < 0x10000; pixel += 0x3a7) {
                Colormap colormap = DefaultColormap(dpy, DefaultScreen(dpy));
                XColor mine{}, servers{};
                mine.pixel = servers.pixel = pixel;
                XQueryColor(dpy, colormap, &mine);
                libraryQuery(dpy, colormap, &servers);
                ASSERT_EQ(mine.red, servers.red) << pixel;
                ASSERT_EQ(mine.green, servers.green) << pixel;
                ASSERT_EQ(mine.blue, servers.blue) << pixel;
                ASSERT_EQ(mine.pixel, pixel);
            }
    // Beyond 16 bits: the server's error, as without the program's XQueryColor.
    static int errors = 0;
    XErrorHandler before = XSetErrorHandler([](Display *, XErrorEvent *) {
        errors++;
        return 0;
    });
    XColor outside{};
    outside.pixel = 0x10000;
    XQueryColor(first, DefaultColormap(first, DefaultScreen(first)), &outside);
    XSync(first, False);
    XSetErrorHandler(before);
    EXPECT_EQ(errors, 1);
    XCloseDisplay(second);
    XCloseDisplay(first);
}

// ---------------------------------------------------------------------------
// Atoms (XInternAtom and XInternAtoms of the program's own): the server's
// atoms, and once interned on a display no request for them, however many
// others came after (Xlib's own table holds 64); an only_if_exists look-up
// of a name the server lacks gives None and is asked again next time.

TEST(KnownAtoms, AreTheServersAndAskNothingOnceInterned)
{
    Display *dpy = XOpenDisplay(testServer().display().c_str());
    ASSERT_NE(dpy, nullptr);
    using InternAtom = Atom (*)(Display *, const char *, Bool);
    auto libraryIntern = reinterpret_cast<InternAtom>(dlsym(RTLD_NEXT, "XInternAtom"));
    ASSERT_NE(libraryIntern, nullptr);
    std::vector<std::string> names;
    for (int i = 0; i < 300; i++)
        names.push_back("KESTRIN_TEST_ATOM_" + std::to_string(i));
    std::vector<char *> pointers;
    for (auto &n : names)
        pointers.push_back(const_cast<char *>(n.c_str()));
    std::vector<Atom> atoms(names.size(), None);
    ASSERT_TRUE(XInternAtoms(dpy, pointers.data(), static_cast<int>(pointers.size()), False,
                             atoms.data()));
    for (size_t i = 0; i < names.size(); i++) {
        unsigned long next = NextRequest(dpy);
        EXPECT_EQ(XInternAtom(dpy, names[i].c_str(), True), atoms[i]) << names[i];
        EXPECT_EQ(NextRequest(dpy), next) << names[i] << " was asked for again";
        EXPECT_EQ(libraryIntern(dpy, names[i].c_str(), True), atoms[i]) << names[i];
    }
    // Part known, part not: one request, for the new names only; all come back.
    char *mixed[] = {pointers[0], const_cast<char *>("KESTRIN_TEST_ATOM_NEW"), pointers[299]};
    Atom got[3] = {None, None, None};
    ASSERT_TRUE(XInternAtoms(dpy, mixed, 3, False, got));
    EXPECT_EQ(got[0], atoms[0]);
    EXPECT_EQ(got[1], libraryIntern(dpy, "KESTRIN_TEST_ATOM_NEW", True));
    EXPECT_EQ(got[2], atoms[299]);

    const char *absent = "KESTRIN_TEST_ATOM_ABSENT";
    EXPECT_EQ(XInternAtom(dpy, absent, True), None);
    Atom made = libraryIntern(dpy, absent, False);
    ASSERT_NE(made, None);
    EXPECT_EQ(XInternAtom(dpy, absent, True), made);
    XCloseDisplay(dpy);
}
