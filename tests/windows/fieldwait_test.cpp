// The field lists' counts while fontconfig is slow to answer (a cold cache
// after fonts were installed): the server's names are counted a moment after
// their last button is made, and the faces join the counts when the answer
// comes; an answer without faces leaves the server's names counted.  The
// test holds fontconfig's listing itself (FcFontList, interposed below)
// until it lets it go.
#include <gtest/gtest.h>

#include "inprocess.h"

#include "fonts/clientfont.h"
#include "fonts/fontfields.h"
#include "windows/clientlist.h"
#include "windows/fontlist.h"

#include <fontconfig/fontconfig.h>

#include <dlfcn.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

using namespace harness;

namespace {

std::mutex holdLock;
std::condition_variable holdChanged;
bool holding = false;

void holdListing(bool hold)
{
    {
        std::lock_guard<std::mutex> lock(holdLock);
        holding = hold;
    }
    holdChanged.notify_all();
}

}  // namespace

// fontconfig's listing, held while the test holds it (the program asks it
// from its own thread).
extern "C" FcFontSet *FcFontList(FcConfig *config, FcPattern *pattern, FcObjectSet *objects)
{
    using List = FcFontSet *(*)(FcConfig *, FcPattern *, FcObjectSet *);
    static List real = reinterpret_cast<List>(dlsym(RTLD_NEXT, "FcFontList"));
    {
        std::unique_lock<std::mutex> lock(holdLock);
        holdChanged.wait(lock, [] { return !holding; });
    }
    return real(config, pattern, objects);
}

namespace {

std::vector<std::string> kindItems(const App &app)
{
    std::vector<std::string> texts;
    if (Widget box = XtNameToWidget(app.toplevel, "*fields.kind"))
        for (const BoxItem &item : boxItems(box))
            texts.push_back(item.text);
    return texts;
}

bool holds(const std::vector<std::string> &items, const std::string &item)
{
    return std::find(items.begin(), items.end(), item) != items.end();
}

// Whatever a case asserts, the listing is let go at its end.
struct LetGoAtTheEnd {
    ~LetGoAtTheEnd() { holdListing(false); }
};

struct Started {
    App app;
    Widget rowColumn = nullptr;
    int servers = 0;
};

// The program filling by the clock, as it does for its user, with the
// listing held until the server's names are all made.
Started startHeld(const char *facePattern)
{
    setenv("FONTCONFIG_FILE", clientFixtureConfig().c_str(), 1);
    holdListing(true);
    Started s;
    s.app = startKestrin({"-xrm", "*clientFonts: True", "-xrm", "*fontPattern: kmany-00*", "-xrm",
                          "*maxLen: -1", "-xrm", "*showFields: True", "-xrm",
                          std::string("*clientFontPattern: ") + facePattern},
                         true, false);
    s.rowColumn = rowColumnOf(s.app.toplevel);
    s.servers = static_cast<int>(listedFonts(s.app.toplevel, "kmany-00*", 65535).size());
    // More than the first screen: the fill goes on after the map, when fontconfig is asked.
    EXPECT_EQ(s.servers, 1000);
    // The boxes are made once the window is mapped, when the program is next idle.
    EXPECT_TRUE(runMainLoopUntil(s.app.context, [&] {
        return fontButtonsMade(s.rowColumn) == s.servers &&
               XtNameToWidget(s.app.toplevel, "*fields.kind");
    })) << "the server's names were never all made, or the boxes";
    EXPECT_TRUE(clientFontsAwaited(s.rowColumn));
    return s;
}

}  // namespace

TEST(FieldCountWait, ASlowAnswerLeavesTheServersNamesCountedThenTheFacesJoin)
{
    FillSteps byTheClock(0, false);
    LetGoAtTheEnd letGo;
    Started s = startHeld(":");
    // fontconfig still says nothing: the boxes count the server's names alone.
    EXPECT_TRUE(runMainLoopUntil(s.app.context, [&] {
        return holds(kindItems(s.app), fieldItemText("server", s.servers));
    })) << "the server's names were never counted while fontconfig was asked";
    EXPECT_TRUE(clientFontsAwaited(s.rowColumn));

    holdListing(false);
    ASSERT_NO_FATAL_FAILURE(awaitClientFaces(s.app));
    std::string problem;
    std::unique_ptr<ClientFontListing> listing = listClientFonts(":", &problem);
    ASSERT_TRUE(listing) << problem;
    ASSERT_GT(listing->size(), 0u);
    EXPECT_EQ(kindItems(s.app),
              (std::vector<std::string>{"any", fieldItemText("server", s.servers),
                                        fieldItemText("client", static_cast<int>(listing->size()))}));
}

TEST(FieldCountWait, AnAnswerWithoutFacesLeavesTheServersNamesCounted)
{
    FillSteps byTheClock(0, false);
    LetGoAtTheEnd letGo;
    Started s = startHeld("family=kestrin-no-such-family");
    holdListing(false);
    ASSERT_TRUE(runMainLoopUntil(s.app.context, [&] { return !clientFontsAwaited(s.rowColumn); }))
        << "fontconfig's answer never came";
    // At the answer, without waiting for anything more.
    EXPECT_TRUE(holds(kindItems(s.app), fieldItemText("server", s.servers)))
        << testing::PrintToString(kindItems(s.app));
    EXPECT_EQ(fontButtonsMade(s.rowColumn), s.servers);
}
