// The base of the GoogleTest fixtures that run programs against a private X
// server: a hermetic resource environment, the server, and the test's own
// connection to it, closed at the end of the case.  `Base` is
// ::testing::Test or a ::testing::TestWithParam<T>.
#ifndef KESTRIN_TEST_DISPLAY_FIXTURE_H
#define KESTRIN_TEST_DISPLAY_FIXTURE_H

#include <gtest/gtest.h>

#include "harness.h"

#include <X11/Xlib.h>

#include <memory>
#include <string>

namespace harness {

template <typename Base = ::testing::Test>
class WithPrivateDisplay : public Base {
protected:
    void SetUp() override
    {
        resources = makeHermeticEnvironment();
        server = std::make_unique<XServer>(fontPath(), screen());
        dpy = XOpenDisplay(server->display().c_str());
        ASSERT_NE(dpy, nullptr);
    }
    void TearDown() override { closeTestConnection(); }
    void closeTestConnection()
    {
        if (dpy)
            XCloseDisplay(dpy);
        dpy = nullptr;
    }
    std::string display() const { return server->display(); }
    // The server's font path: the fixture fonts, unless a fixture says otherwise.
    virtual std::string fontPath() const { return fixtureFontPath(); }
    // The server's screen, WIDTHxHEIGHTxDEPTH, unless a fixture says otherwise.
    virtual std::string screen() const { return "1280x1024x24"; }

    // The temporary directory the resource environment points at.
    std::string resources;
    std::unique_ptr<XServer> server;
    Display *dpy = nullptr;
};

}  // namespace harness

#endif
