/*
 * fontcheck.h - which of the server's fonts have a glyph for the
 * characters asked, learned in the background from their metrics
 * (toolkit/fontprobe.h) while the program goes on answering its user, and
 * kept for the rest of the run (fonts/glyphbits.h): a font checked once is
 * never asked of the server again.
 *
 * The probe's connection is watched with XtAppAddInput; what it has is
 * taken by a work procedure, when no event waits, a few milliseconds at a
 * stretch, so that the user's input comes first.  The
 * fonts are asked in the order given, and their verdicts are handed to
 * the question's callback a batch at a time, at most every 100 ms while it
 * runs and at once when it ends; those of fonts already checked at once,
 * before checkFonts returns.  fontcheck.cpp.
 */
#ifndef KESTRIN_FONTCHECK_H
#define KESTRIN_FONTCHECK_H

#include "fonts/glyphbits.h"

#include <X11/Intrinsic.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

/* How far a question has come. */
struct FontCheckProgress {
    long checked = 0, total = 0; /* fonts with a verdict, of the fonts asked */
    long notKnown = 0;           /* verdicts notKnown */
    long unloadable = 0;         /* verdicts unloadable */
    bool done() const { return checked == total; }
};

/* Fonts and their verdicts, in the order they came. */
using FontVerdicts = std::vector<std::pair<size_t, FontVerdict>>;
using FontVerdictsProc = std::function<void(const FontVerdicts &, const FontCheckProgress &)>;

struct FontCheck;

/*
 * The check of a listing of `fonts` server fonts on `widget`'s display:
 * nothing is asked, and no connection made, before the first question.
 * `displayName` names the display the probe connects to (null: the
 * widget's own, XDisplayString).
 */
FontCheck *makeFontCheck(Widget widget, size_t fonts, const char *displayName = nullptr);
void destroyFontCheck(FontCheck *check);

/*
 * A new question: the fonts `order` names (each its index in the listing
 * and its name), checked in that order, for every code point of
 * `codePoints`; `verdicts` gets each font's verdict.  What the question
 * before had left undone is dropped.  A font already checked costs no
 * request.  Where no connection can be made every font not yet checked is
 * notKnown.
 */
void checkFonts(FontCheck *check, const std::vector<int32_t> &codePoints,
                std::vector<std::pair<size_t, std::string>> order, FontVerdictsProc verdicts);
/* Drops the question's remaining work; no more verdicts come for it. */
void stopFontCheck(FontCheck *check);

const FontCheckProgress &fontCheckProgress(const FontCheck *check);
/* Whether a question's fonts are still being asked of the server. */
bool fontCheckRunning(const FontCheck *check);
const GlyphBits &fontCheckBits(const FontCheck *check);
/* Fonts asked of the server in the run (OpenFont requests); -1 before the probe connects. */
long fontCheckRequests(const FontCheck *check);
/* The probe's window: fonts in flight at most now; 0 before it connects. */
size_t fontCheckWindow(const FontCheck *check);

/*
 * The counting line's text while a question runs: "Checking fonts for
 * U+20B9: 1,200 of 4,300", `asked` being how the characters are written;
 * then, once, what was not known and what could not be loaded:
 * "; 12 not known; 3 cannot be loaded".
 */
std::string checkingText(const std::string &asked, const FontCheckProgress &progress);

/*
 * The has field's fonts in doubt, over the list of `rowColumn` (its finder
 * made, createFinder): each question's server fonts in doubt checked in
 * the order the list shows them, the list narrowing as their verdicts
 * come, the counting line saying how far the check is.  Nothing where the
 * list has no has field.
 */
void checkFontsInDoubt(Widget rowColumn);
/*
 * While held, a question of the has field begins no check: the fonts in
 * doubt stay so (for the tests of the first pass alone).  Off by default.
 */
void holdFontChecks(bool hold);
/* The check that serves the list of `rowColumn`; null where there is none. */
FontCheck *fontCheckOfList(Widget rowColumn);

#endif
