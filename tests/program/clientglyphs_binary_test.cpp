// The glyph window of a client-side face in the real binary, driven from
// outside with real input and the repository's application-defaults file:
// the face's button, Characters, a character's name typed into goto, End,
// and Copy beyond U+FFFF read back as another client reads a selection.
// On the fixture face of pages (tests/fixtures/make-client-faces.py).
#include <gtest/gtest.h>

#include "binary.h"
#include "drive.h"
#include "harness.h"
#include "selection.h"
#include "session.h"

#include <X11/Xlib.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace harness;
using namespace std::chrono_literals;

namespace {

const char face[] = "Kestrel Pages:style=Regular";

class ClientGlyphsBinary : public AppDefaultsSession {
protected:
    void SetUp() override
    {
        AppDefaultsSession::SetUp();
        if (HasFatalFailure())
            return;
        setenv("FONTCONFIG_FILE", clientPagesFixtureConfig().c_str(), 1);
    }
    // What Copy puts on CLIPBOARD, once it differs from `before`.
    std::string copiedAfter(const std::string &before)
    {
        std::string now;
        waitUntil([&] {
            auto text = readSelection(dpy, "CLIPBOARD", "UTF8_STRING", 2s);
            now = text ? text->bytes : "";
            return text && now != before;
        }, 60s);
        return now;
    }
};

}  // namespace

TEST_F(ClientGlyphsBinary, ANameTypedIntoGotoAndEndThenCopyTakeCharactersBeyondUFFFF)
{
    ASSERT_NO_FATAL_FAILURE(start({"-xrm", "*clientFonts: True", "-xrm", "*fontPattern: kf-small",
                                   "-xrm", "*maxLen: -1", "-xrm", "*useGadget: False",
                                   "-geometry", "700x600"}));
    // kf-small, Kestrel Fixed, Kestrel Pages.
    ASSERT_NO_FATAL_FAILURE(waitForCompleteList(3, false));
    click(fontButtonPoint(parts.rowColumn, 2, 3));
    auto dialog = waitForMapped(face, "fontbox_popup");
    ASSERT_TRUE(dialog) << "no sample dialog for the face";
    auto windows = sampleDialogWindows(dpy, *dialog);
    ASSERT_TRUE(windows && windows->buttons.size() >= 2) << "no Characters in the face's dialog";
    click(windows->buttons.back().centre());
    auto glyphs = waitForMapped(face, "glyphs");
    ASSERT_TRUE(glyphs) << "no glyph window titled with the face's name";

    // The grid has the focus; Tab reaches goto, a name and Return go there,
    // Tab reaches Copy and space presses it.
    Point inside{glyphs->x + glyphs->width / 2, glyphs->y + glyphs->height / 2};
    keysAt(inside, {"Tab"});
    xdo({"type", "--delay", "20", "--", "grinning face with smiling eyes"});
    xdo({"key", "Return", "Tab", "space"});
    EXPECT_EQ(copiedAfter(""), "\xf0\x9f\x98\x81");

    // From Copy, Tab goes to Close and round to the grid; End is the face's
    // last character, U+1F602; Shift+Tab goes back to Close, then Copy.
    keysAt(inside, {"Tab", "Tab", "End", "shift+Tab", "shift+Tab", "space"});
    EXPECT_EQ(copiedAfter("\xf0\x9f\x98\x81"), "\xf0\x9f\x98\x82");
    // Home is its first, the space.
    keysAt(inside, {"Tab", "Tab", "Home", "shift+Tab", "shift+Tab", "space"});
    EXPECT_EQ(copiedAfter("\xf0\x9f\x98\x82"), " ");
    expectQuietAndRunning();
}
