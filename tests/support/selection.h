// Selections as another client sees them (ICCCM): who owns one, what it
// gives for a target, and taking one away.
#ifndef KESTRIN_TEST_SELECTION_H
#define KESTRIN_TEST_SELECTION_H

#include <X11/Xlib.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace harness {

struct SelectionValue {
    Atom type = None;
    int format = 0;
    std::string bytes;        // format 8
    std::vector<Atom> atoms;  // format 32 of type ATOM
};

// The value the owner of `selection` gives for `target`, converted into a
// window of the test's own; nullopt when the owner refuses or none answers
// in time.  Other events on `dpy` stay queued.
std::optional<SelectionValue> readSelection(Display *dpy, const std::string &selection,
                                            const std::string &target,
                                            std::chrono::milliseconds timeout = std::chrono::seconds(60));

// The selection's owner window (None when it has none).
Window selectionOwner(Display *dpy, const std::string &selection);

// Makes a window of the test's own the owner of `selection`, as another
// client's copy would; returns that window.
Window takeSelection(Display *dpy, const std::string &selection);

// The names of atoms.
std::vector<std::string> atomNames(Display *dpy, const std::vector<Atom> &atoms);

}  // namespace harness

#endif
