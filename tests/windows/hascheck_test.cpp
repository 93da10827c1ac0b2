// The has field with the background check on real fonts: Debian's X font
// packages (the large set) and the client-side fixture faces.  A character
// pasted into the field (PRIMARY, as UTF8_STRING, from a client of the
// test's own) and Return leave exactly the fonts that the test finds have
// it by itself: a server font by its own XLoadQueryFont (its per_char entry
// at the code its CHARSET_ properties' map gives the character, or no table
// and all_chars_exist), a client face by the charset FreeType gives its
// file.  A server font whose metrics cannot tell stays; one that cannot be
// loaded goes.
#include <gtest/gtest.h>

#include "drive.h"
#include "harness.h"
#include "inprocess.h"
#include "selection.h"

#include "fonts/clientfont.h"
#include "fonts/counts.h"
#include "fonts/glyphmap.h"
#include "windows/clientlist.h"
#include "windows/fontcheck.h"
#include "windows/fontlist.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <Xm/XmP.h>
#include <fontconfig/fcfreetype.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace harness;

namespace {

/* Whether the font the test loads itself draws `codePoint`; stays: its metrics cannot tell. */
enum class Expected { has, hasNot, stays };

std::string atomProperty(Display *dpy, XFontStruct *fs, const char *name)
{
    unsigned long value = 0;
    if (!XGetFontProperty(fs, XInternAtom(dpy, name, False), &value) || !value)
        return "";
    char *text = XGetAtomName(dpy, Atom(value));
    std::string result = text ? text : "";
    XFree(text);
    return result;
}

Expected serverFontHas(Display *dpy, const std::string &name, int32_t codePoint)
{
    XFontStruct *fs = XLoadQueryFont(dpy, name.c_str());
    if (!fs)
        return Expected::hasNot;
    CharsetMap map(atomProperty(dpy, fs, "CHARSET_REGISTRY"), atomProperty(dpy, fs, "CHARSET_ENCODING"));
    Expected result = Expected::stays;
    if (map.unicode()) {
        long code = map.fromUnicode(codePoint);
        long entry = -1;
        long columns = long(fs->max_char_or_byte2) - long(fs->min_char_or_byte2) + 1;
        if (code < 0) {
            entry = -1;
        } else if (fs->min_byte1 == 0 && fs->max_byte1 == 0) {
            if (code >= long(fs->min_char_or_byte2) && code <= long(fs->max_char_or_byte2))
                entry = code - long(fs->min_char_or_byte2);
        } else {
            long byte1 = code >> 8, byte2 = code & 0xff;
            if (code <= 0xffff && byte1 >= fs->min_byte1 && byte1 <= fs->max_byte1 &&
                byte2 >= fs->min_char_or_byte2 && byte2 <= fs->max_char_or_byte2)
                entry = (byte1 - long(fs->min_byte1)) * columns + byte2 - long(fs->min_char_or_byte2);
        }
        if (entry < 0) {
            result = Expected::hasNot;
        } else if (fs->per_char) {
            const XCharStruct &c = fs->per_char[entry];
            bool none = !c.width && !c.lbearing && !c.rbearing && !c.ascent && !c.descent && !c.attributes;
            result = none ? Expected::hasNot : Expected::has;
        } else {
            result = fs->all_chars_exist ? Expected::has : Expected::stays;
        }
    }
    XFreeFont(dpy, fs);
    return result;
}

bool clientFaceHas(const ClientFace &face, int32_t codePoint)
{
    int count = 0;
    FcPattern *pattern = FcFreeTypeQuery(reinterpret_cast<const FcChar8 *>(face.file.c_str()), face.index,
                                         nullptr, &count);
    FcCharSet *charset = nullptr;
    bool has = pattern && FcPatternGetCharSet(pattern, FC_CHARSET, 0, &charset) == FcResultMatch &&
               FcCharSetHasChar(charset, FcChar32(codePoint));
    if (pattern)
        FcPatternDestroy(pattern);
    return has;
}

/* Answers the SelectionRequests queued on `dpy` for `owner` with `utf8` as UTF8_STRING. */
void serveSelection(Display *dpy, Window owner, const std::string &utf8)
{
    Atom utf8String = XInternAtom(dpy, "UTF8_STRING", False), targets = XInternAtom(dpy, "TARGETS", False);
    while (XPending(dpy)) {
        XEvent e;
        XNextEvent(dpy, &e);
        if (e.type != SelectionRequest || e.xselectionrequest.owner != owner)
            continue;
        XSelectionRequestEvent &r = e.xselectionrequest;
        XSelectionEvent reply{};
        reply.type = SelectionNotify;
        reply.display = dpy;
        reply.requestor = r.requestor;
        reply.selection = r.selection;
        reply.target = r.target;
        reply.time = r.time;
        reply.property = r.property ? r.property : r.target;
        if (r.target == utf8String) {
            XChangeProperty(dpy, r.requestor, reply.property, utf8String, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char *>(utf8.data()), int(utf8.size()));
        } else if (r.target == targets) {
            Atom offered[] = {targets, utf8String};
            XChangeProperty(dpy, r.requestor, reply.property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<unsigned char *>(offered), 2);
        } else {
            reply.property = None;
        }
        XSendEvent(dpy, r.requestor, False, 0, reinterpret_cast<XEvent *>(&reply));
        XFlush(dpy);
    }
}

struct Pasted {
    const char *label;
    std::string utf8;
    int32_t codePoint;
    bool inAFixtureFace; /* a client face has it, another has not */
};
void PrintTo(const Pasted &p, std::ostream *os) { *os << p.label; }

class PastedCharacter : public ::testing::TestWithParam<Pasted> {};

TEST_P(PastedCharacter, LeavesTheFontsThatHaveIt)
{
    const Pasted &p = GetParam();
    XServer server(debianFontPath("large"), "1280x1024x24");
    setenv("FONTCONFIG_FILE", clientFixtureConfig().c_str(), 1);
    App app = startKestrin({"-display", server.display(), "-geometry", "900x700+0+0", "-xrm",
                            "*showFilter: True", "-xrm", "*clientFonts: True", "-xrm", "*maxLen: -1", "-xrm",
                            "*maxFont: 65535"});
    ASSERT_NO_FATAL_FAILURE(awaitClientFaces(app));
    Widget rowColumn = rowColumnOf(app.toplevel);
    Widget has = XtNameToWidget(app.toplevel, "*has");
    ASSERT_NE(has, nullptr);
    FontCheck *check = fontCheckOfList(rowColumn);
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(fontCheckRequests(check), -1) << "no connection of the check before a question";

    /* The character pasted from a client of the test's own with the middle button, then Return. */
    Display *dpy = XOpenDisplay(server.display().c_str());
    ASSERT_NE(dpy, nullptr);
    Window owner = takeSelection(dpy, "PRIMARY");
    Position x = 0, y = 0;
    XtTranslateCoords(has, 4, Position(XtHeight(has) / 2), &x, &y);
    xdotool(server.display(), {"mousemove", "--sync", std::to_string(x), std::to_string(y), "click", "2"});
    ASSERT_TRUE(waitUntil([&] {
        serveSelection(dpy, owner, p.utf8);
        while (XtAppPending(app.context))
            XtAppProcessEvent(app.context, XtIMAll);
        return textFieldValue(has).size() > 0;
    }));
    xdotool(server.display(), {"key", "Return"});
    /* The main window's message line, "" where it has none now. */
    auto lineText = [&] {
        Widget line = messageWindowOf(app.toplevel);
        return line ? stringResource(line, XmNlabelString) : std::string();
    };
    char asked[16];
    snprintf(asked, sizeof asked, "U+%04X", unsigned(p.codePoint));
    std::string progress, checking = std::string("Checking fonts for ") + asked + ": ";
    /* The check runs in the main loop; 120 s is only a bound. */
    bool ended = runMainLoopUntil(
        app.context,
        [&] {
            std::string text = lineText();
            if (progress.empty() && text.find(checking) != std::string::npos)
                progress = text;
            return fontCheckRequests(check) >= 0 && !fontCheckRunning(check);
        },
        std::chrono::seconds(120));
    ASSERT_TRUE(ended) << "the check did not end";
    settle(app);
    /* The counting line said how far the check was, and says at its end what it could not tell. */
    /* First read once Return was taken: the check has begun, no font answered yet. */
    EXPECT_EQ(progress, checking + "0 of " + groupedCount(fontCheckProgress(check).total));
    std::string said = lineText();
    printf("while checking: %s\nat the end: %s\n", progress.c_str(), said.c_str());

    /* What the test finds itself, font by font, in the list's order. */
    std::vector<std::string> expected;
    long stays = 0, serverHave = 0, clientHave = 0;
    std::string holes; /* the label of Kestrel Holes, a face without C */
    for (const FontListEntry &entry : fontListEntries(rowColumn)) {
        std::string label = entry.listing->label(entry.index);
        if (std::string(entry.listing->kind(entry.index)) == "server") {
            Expected e = serverFontHas(dpy, label, p.codePoint);
            if (e != Expected::hasNot)
                expected.push_back(label);
            stays += e == Expected::stays;
            serverHave += e == Expected::has;
        } else {
            auto *client = dynamic_cast<const ClientFontListing *>(entry.listing);
            ASSERT_NE(client, nullptr);
            const std::string &file = client->face(entry.index).file;
            if (file.size() > 17 && file.substr(file.size() - 17) == "kestrel-holes.ttf")
                holes = label;
            if (clientFaceHas(client->face(entry.index), p.codePoint)) {
                expected.push_back(label);
                ++clientHave;
            }
        }
    }
    std::vector<std::string> shown = shownNames(app.toplevel);
    std::vector<std::string> sortedShown = shown, sortedExpected = expected;
    std::sort(sortedShown.begin(), sortedShown.end());
    std::sort(sortedExpected.begin(), sortedExpected.end());
    std::vector<std::string> extra, missing;
    std::set_difference(sortedShown.begin(), sortedShown.end(), sortedExpected.begin(), sortedExpected.end(),
                        std::back_inserter(extra));
    std::set_difference(sortedExpected.begin(), sortedExpected.end(), sortedShown.begin(), sortedShown.end(),
                        std::back_inserter(missing));
    EXPECT_TRUE(extra.empty()) << extra.size() << " shown without it, first " << extra.front();
    EXPECT_TRUE(missing.empty()) << missing.size() << " with it not shown, first " << missing.front();
    EXPECT_EQ(fontCheckProgress(check).notKnown, stays);
    if (stays) {
        EXPECT_NE(said.find(groupedCount(stays) + " not known"), std::string::npos) << said;
    }
    if (p.inAFixtureFace) {
        EXPECT_GT(clientHave, 0);
        ASSERT_FALSE(holes.empty());
        EXPECT_EQ(std::count(shown.begin(), shown.end(), holes), 0) << holes;
    }
    printf("%s: %ld server fonts have it, %ld cannot tell, %ld client faces; %ld fonts asked of the server\n",
           p.label, serverHave, stays, clientHave, fontCheckRequests(check));
    XCloseDisplay(dpy);
}

INSTANTIATE_TEST_SUITE_P(Real, PastedCharacter,
                         ::testing::Values(Pasted{"IndianRupeeSign", "\u20b9", 0x20b9, false},
                                           Pasted{"EuroSign", "\u20ac", 0x20ac, false},
                                           /* every server font in doubt: every charset holds it */
                                           Pasted{"LetterC", "C", 'C', true}),
                         [](const ::testing::TestParamInfo<Pasted> &info) { return std::string(info.param.label); });

}  // namespace

namespace {

/* Without the filter there is no has field, and so no check and no connection of its own. */
TEST(HasCheckAbsent, WithoutTheFilter)
{
    App app = startKestrin({"-xrm", "*fontPattern: kf-*"});
    Widget rowColumn = rowColumnOf(app.toplevel);
    ASSERT_NE(rowColumn, nullptr);
    EXPECT_EQ(fontCheckOfList(rowColumn), nullptr);
    App withFilter = startKestrin({"-xrm", "*fontPattern: kf-*", "-xrm", "*showFilter: True"});
    EXPECT_NE(fontCheckOfList(rowColumnOf(withFilter.toplevel)), nullptr);
}

}  // namespace
