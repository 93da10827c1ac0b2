// The round trips of a client face's sample dialog (clientFonts), counted
// in the test's own process: its arm against a scalable server font's, and
// an exposure of its sample.  A round trip is a wait in Xlib's _XReply,
// which every request with a reply and every XSync goes through; through a
// remote display each costs the network's round trip.
#include <gtest/gtest.h>

#include "inprocess.h"
#include "replies.h"

#include "windows/clientlist.h"

#include <X11/IntrinsicP.h>
#include <X11/Xproto.h>
#include <Xm/Xm.h>
#include <dlfcn.h>

#include <cstdlib>
#include <string>

using namespace harness;

namespace {

const char scalableServerFont[] =
    "-bitstream-bitstream charter-medium-r-normal--0-0-0-0-p-0-iso8859-1";
const char otherScalableServerFont[] =
    "-bitstream-bitstream charter-bold-r-normal--0-0-0-0-p-0-iso8859-1";

// Dispatches what is queued and what the server sends for the requests made
// so far, until nothing is; the XSync that asks is the test's own and not
// counted.
void drain(const App &app)
{
    Display *dpy = XtDisplay(app.toplevel);
    for (;;) {
        uncountedSync(dpy);
        if (!XtAppPending(app.context))
            return;
        XtAppProcessEvent(app.context, XtIMAll);
    }
}

struct Armed {
    long replies = -1;
    Widget dialog = nullptr;
};

// The program's round trips from arming the button `name` to its dialog
// mapped and drawn (the map's exposure handled); the dialog.
Armed armToDrawn(const App &app, const std::string &name)
{
    Widget button = buttonNamed(app, name);
    if (!button)
        return {};
    Widget clip = XtParent(XtParent(button));
    Cardinal before = clip->core.num_popups;
    drain(app);
    repliesCounted = 0;
    countingReplies = true;
    armButton(button);
    Armed armed;
    if (clip->core.num_popups > before) {
        Widget shell = clip->core.popup_list[clip->core.num_popups - 1];
        armed.dialog = childrenOf(shell).front();
        EXPECT_TRUE(waitUntil([&] {
            drain(app);
            return isViewable(shell);
        }));
        drain(app);
    }
    countingReplies = false;
    EXPECT_NE(armed.dialog, nullptr) << name;
    armed.replies = repliesCounted;
    return armed;
}

// The program's round trips for one exposure of the dialog's whole window
// (the message label, a gadget, is drawn by it).
long exposure(const App &app, Widget dialog)
{
    Display *dpy = XtDisplay(dialog);
    drain(app);
    bool exposed = false;
    repliesCounted = 0;
    countingReplies = true;
    XClearArea(dpy, XtWindow(dialog), 0, 0, 0, 0, True);
    XFlush(dpy);
    EXPECT_TRUE(waitUntil([&] {
        while (XtAppPending(app.context)) {
            XEvent event;
            XtAppNextEvent(app.context, &event);
            exposed = exposed || (event.type == Expose && event.xexpose.window == XtWindow(dialog));
            XtDispatchEvent(&event);
        }
        return exposed;
    }));
    drain(app);
    countingReplies = false;
    return repliesCounted;
}

// How many lines of the dialog's message are drawn in the face.
int linesInFace(Widget dialog)
{
    XmString text = nullptr;
    XtVaGetValues(dialog, XmNmessageString, &text, nullptr);
    int lines = 0;
    XmStringContext context;
    if (text && XmStringInitContext(&context, text)) {
        bool inFace = false;
        for (;;) {
            XtPointer value = nullptr;
            unsigned int length = 0;
            XmStringComponentType type = XmStringGetNextTriple(context, &length, &value);
            if (type == XmSTRING_COMPONENT_END)
                break;
            if (type == XmSTRING_COMPONENT_TAG)
                inFace = std::string(static_cast<char *>(value), length) == "client_face";
            if (type == XmSTRING_COMPONENT_TEXT && inFace)
                lines++;
            XtFree(static_cast<char *>(value));
        }
        XmStringFreeContext(context);
    }
    XmStringFree(text);
    return lines;
}

}  // namespace

// Arming a client face costs at most 3 round trips more than arming a
// scalable server font (each the first dialog of its kind, and again), and
// an exposure of a sample of several lines in the face at most one in all,
// however many lines libXm draws with Xft: on a 24-bit screen, where the
// colours follow from the visual, and on a 16-bit one, where the server's
// answer is asked once.
class ClientRoundTrips : public testing::TestWithParam<const char *> {};

TEST_P(ClientRoundTrips, ArmAndExposure)
{
    XServer server(debianFontPath("standard"), GetParam());
    setenv("FONTCONFIG_FILE", clientFixtureConfig().c_str(), 1);
    App app = startKestrin(
        {"-display", server.display(), "-xrm", "*clientFonts: True", "-xrm",
         "*fontPattern: -bitstream-bitstream charter-*-r-normal--0-0-0-0-p-0-iso8859-1", "-xrm",
         "*maxLen: -1", "-xrm", "*sampleTextUCS: ABCDE\\nEDCBA\\nBADGE"});
    Widget rowColumn = rowColumnOf(app.toplevel);
    ASSERT_TRUE(waitUntil([&] {
        drain(app);
        return !clientFontsAwaited(rowColumn);
    }));
    completeFontList(app);

    struct Case {
        const char *server, *client;
    };
    for (const Case &c : {Case{otherScalableServerFont, "Kestrel Pair:style=Italic"},
                          Case{scalableServerFont, "Kestrel Pair:style=Bold"}}) {
        SCOPED_TRACE(c.client);
        Armed server = armToDrawn(app, c.server);
        Armed client = armToDrawn(app, c.client);
        ASSERT_NE(client.dialog, nullptr);
        ASSERT_NE(server.dialog, nullptr);
        ASSERT_EQ(linesInFace(client.dialog), 3);
        EXPECT_LE(client.replies, server.replies + 3) << "server font " << server.replies;
        EXPECT_LE(exposure(app, client.dialog), 1);
        EXPECT_LE(exposure(app, client.dialog), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, ClientRoundTrips,
                         testing::Values("1280x1024x24", "1280x1024x16"),
                         [](const testing::TestParamInfo<const char *> &info) {
                             return std::string("Depth") +
                                    (std::string(info.param).find("x16") != std::string::npos ? "16" : "24");
                         });
