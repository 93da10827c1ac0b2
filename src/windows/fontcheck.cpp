/*
 * fontcheck.cpp - the server fonts' glyphs checked in the background
 * (fontcheck.h).
 */
#include "windows/fontcheck.h"

#include "fonts/counts.h"
#include "toolkit/fontprobe.h"
#include "windows/finder.h"
#include "windows/fontlist.h"

#include <Xm/Xm.h>

#include <algorithm>
#include <map>
#include <chrono>
#include <cstdio>
#include <memory>

namespace {

/* The main loop's time for the probe's answers at a stretch, before the user's input again. */
constexpr std::chrono::milliseconds answerSlice{4};
/*
 * How often the verdicts gathered are handed on while a question runs: each
 * hand-on narrows the list and counts the field lists again, which costs
 * more than a font's answer; the last verdicts go at once.
 */
constexpr unsigned long handOnInterval = 100; /* ms */

}  // namespace

struct FontCheck {
    FontCheck(Widget w, size_t fonts, const char *name)
        : widget(w), app(XtWidgetToApplicationContext(w)), bits(fonts),
          displayName(name ? name : XDisplayString(XtDisplay(w))), pending(fonts, 0)
    {
    }
    Widget widget;
    XtAppContext app;
    GlyphBits bits;
    std::string displayName;
    std::unique_ptr<FontProbe> probe;
    bool connectTried = false;
    XtInputId input = 0;
    XtWorkProcId work = 0;
    XtIntervalId handOnTimer = 0;

    /* The question. */
    std::vector<int32_t> codePoints;
    std::vector<uint8_t> pending; /* per font: its verdict is awaited */
    long pendingCount = 0;
    FontCheckProgress progress;
    FontVerdictsProc verdicts;
    FontVerdicts batch;
};

static void verdictOf(FontCheck *check, size_t font)
{
    FontVerdict verdict = check->bits.verdict(font, check->codePoints);
    check->batch.emplace_back(font, verdict);
    ++check->progress.checked;
    if (verdict == FontVerdict::notKnown)
        ++check->progress.notKnown;
    else if (verdict == FontVerdict::unloadable)
        ++check->progress.unloadable;
}

/* Hands on the verdicts gathered (the callback may ask a new question). */
static void handOn(FontCheck *check)
{
    if (check->handOnTimer)
        XtRemoveTimeOut(check->handOnTimer);
    check->handOnTimer = 0;
    if (check->batch.empty() || !check->verdicts)
        return;
    FontVerdicts batch;
    batch.swap(check->batch);
    FontVerdictsProc verdicts = check->verdicts;
    verdicts(batch, check->progress);
}

static void handOnNow(XtPointer data, XtIntervalId *)
{
    auto *check = static_cast<FontCheck *>(data);
    check->handOnTimer = 0;
    handOn(check);
}

/* Hands on at once what ends the question, else once the interval is out. */
static void handOnSoon(FontCheck *check)
{
    if (check->pendingCount == 0)
        handOn(check);
    else if (!check->batch.empty() && !check->handOnTimer)
        check->handOnTimer = XtAppAddTimeOut(check->app, handOnInterval, handOnNow, check);
}

static void answered(FontCheck *check, ProbedFont &font)
{
    if (font.loaded)
        check->bits.learn(font.id, font.metrics, font.perChar.size(), font.registry, font.encoding);
    else
        check->bits.learnUnloadable(font.id);
    if (font.id < check->pending.size() && check->pending[font.id]) {
        check->pending[font.id] = 0;
        --check->pendingCount;
        verdictOf(check, font.id);
    }
}

/* The fonts still awaited, when no answer can come: not known. */
static void giveUp(FontCheck *check)
{
    for (size_t font = 0; font < check->pending.size() && check->pendingCount > 0; ++font) {
        if (!check->pending[font])
            continue;
        check->pending[font] = 0;
        --check->pendingCount;
        check->batch.emplace_back(font, FontVerdict::notKnown);
        ++check->progress.checked;
        ++check->progress.notKnown;
    }
}

static void probeReadable(XtPointer data, int *, XtInputId *);

static void watchProbe(FontCheck *check)
{
    if (!check->input)
        check->input = XtAppAddInput(check->app, check->probe->fd(), XtPointer(XtInputReadMask),
                                     probeReadable, check);
}

/* One stretch of answers; true when what has come is all taken. */
static bool takeAnswers(FontCheck *check)
{
    auto until = std::chrono::steady_clock::now() + answerSlice;
    bool alive = check->probe->poll([check](ProbedFont &font) { answered(check, font); }, until);
    bool more = alive && check->probe->more();
    if (!alive) {
        if (check->input)
            XtRemoveInput(check->input);
        check->input = 0;
        check->probe.reset();
        giveUp(check);
    }
    handOnSoon(check);
    return !more;
}

/*
 * The answers are taken by a work procedure, which the toolkit calls only
 * when no event, input or timer is waiting: Xt serves an input source ahead
 * of the X events (XtAppProcessEvent looks at the inputs first), and
 * through a slow link the probe's connection is readable nearly always, so
 * that a press would wait for the whole check.  While the work procedure
 * is due the connection is not watched; once it has taken all that came,
 * it is again.
 */
static Boolean answerMore(XtPointer data)
{
    auto *check = static_cast<FontCheck *>(data);
    if (!check->probe || takeAnswers(check)) {
        check->work = 0;
        if (check->probe)
            watchProbe(check);
        return True;
    }
    return False;
}

static void probeReadable(XtPointer data, int *, XtInputId *)
{
    auto *check = static_cast<FontCheck *>(data);
    XtRemoveInput(check->input);
    check->input = 0;
    if (!check->work)
        check->work = XtAppAddWorkProc(check->app, answerMore, check);
}

FontCheck *makeFontCheck(Widget widget, size_t fonts, const char *displayName)
{
    return new FontCheck(widget, fonts, displayName);
}

void destroyFontCheck(FontCheck *check)
{
    if (!check)
        return;
    if (check->input)
        XtRemoveInput(check->input);
    if (check->work)
        XtRemoveWorkProc(check->work);
    if (check->handOnTimer)
        XtRemoveTimeOut(check->handOnTimer);
    delete check;
}

static bool connectProbe(FontCheck *check)
{
    if (check->probe)
        return true;
    if (check->connectTried)
        return false;
    check->connectTried = true;
    check->probe = FontProbe::connect(check->displayName.c_str());
    if (!check->probe)
        return false;
    watchProbe(check);
    return true;
}

void stopFontCheck(FontCheck *check)
{
    if (check->probe)
        check->probe->stop();
    std::fill(check->pending.begin(), check->pending.end(), 0);
    check->pendingCount = 0;
    check->batch.clear();
    check->verdicts = nullptr;
    if (check->handOnTimer)
        XtRemoveTimeOut(check->handOnTimer);
    check->handOnTimer = 0;
}

void checkFonts(FontCheck *check, const std::vector<int32_t> &codePoints,
                std::vector<std::pair<size_t, std::string>> order, FontVerdictsProc verdicts)
{
    stopFontCheck(check);
    size_t largest = 0;
    for (const std::pair<size_t, std::string> &font : order)
        largest = std::max(largest, font.first + 1);
    if (largest > check->pending.size()) {
        check->bits.grow(largest);
        check->pending.resize(largest, 0);
    }
    check->codePoints = codePoints;
    check->verdicts = std::move(verdicts);
    check->progress = FontCheckProgress();
    std::vector<std::pair<size_t, std::string>> ask;
    for (std::pair<size_t, std::string> &font : order) {
        if (check->pending[font.first])
            continue; /* named twice */
        ++check->progress.total;
        if (check->bits.checked(font.first)) {
            verdictOf(check, font.first);
            continue;
        }
        check->pending[font.first] = 1;
        ++check->pendingCount;
        ask.push_back(std::move(font));
    }
    if (!ask.empty() && !connectProbe(check))
        giveUp(check);
    else if (!ask.empty())
        check->probe->ask(std::move(ask));
    /* The verdicts known already; and a question of no font at all is answered too. */
    if (!check->batch.empty() || check->progress.total == 0) {
        if (check->batch.empty() && check->verdicts) {
            FontVerdictsProc proc = check->verdicts;
            proc(FontVerdicts(), check->progress);
        } else {
            handOn(check);
        }
    }
}

const FontCheckProgress &fontCheckProgress(const FontCheck *check)
{
    return check->progress;
}

bool fontCheckRunning(const FontCheck *check)
{
    return check->pendingCount > 0;
}

const GlyphBits &fontCheckBits(const FontCheck *check)
{
    return check->bits;
}

long fontCheckRequests(const FontCheck *check)
{
    return check->probe ? check->probe->fontsAsked() : -1;
}

size_t fontCheckWindow(const FontCheck *check)
{
    return check->probe ? check->probe->window() : 0;
}

std::string checkingText(const std::string &asked, const FontCheckProgress &progress)
{
    std::string text;
    if (!progress.done())
        text = "Checking fonts for " + asked + ": " + groupedCount(progress.checked) + " of " +
               groupedCount(progress.total);
    std::string notes;
    if (progress.notKnown)
        notes += groupedCount(progress.notKnown) + " not known";
    if (progress.unloadable)
        notes += std::string(notes.empty() ? "" : "; ") + groupedCount(progress.unloadable) +
                 " cannot be loaded";
    if (!notes.empty())
        text += (text.empty() ? "" : "; ") + notes;
    return text;
}

/* ---------------------------------------------------------------------------
 * The has field's fonts in doubt, checked.
 */

namespace {

bool held = false;

struct ListCheck {
    Widget rowColumn = nullptr;
    FontCheck *check = nullptr;
    unsigned long serial = 0;
    std::string asked; /* the counting line's "U+20B9" */
};

std::string askedText(const std::vector<int32_t> &codePoints)
{
    std::string text;
    for (int32_t codePoint : codePoints) {
        char code[16];
        snprintf(code, sizeof code, "U+%04X", unsigned(codePoint));
        text += (text.empty() ? "" : " ") + std::string(code);
    }
    return text;
}

HasVerdict hasVerdictOf(FontVerdict verdict)
{
    switch (verdict) {
    case FontVerdict::has:
        return HasVerdict::has;
    case FontVerdict::hasNot:
        return HasVerdict::hasNot;
    case FontVerdict::unloadable:
        return HasVerdict::unloadable;
    case FontVerdict::notKnown:
        break;
    }
    return HasVerdict::notKnown;
}

void takeVerdicts(ListCheck *list, const FontVerdicts &verdicts, const FontCheckProgress &progress)
{
    std::vector<HasAnswer> answers;
    answers.reserve(verdicts.size());
    for (const auto &[font, verdict] : verdicts)
        answers.push_back({font, hasVerdictOf(verdict)});
    takeHasVerdicts(list->rowColumn, list->serial, answers);
    std::string line = checkingText(list->asked, progress);
    setHasLine(list->rowColumn, line.empty() ? nullptr : line.c_str());
}

void questionAsked(Widget rowColumn, const HasNarrowing &narrowing, XtPointer data)
{
    auto *list = static_cast<ListCheck *>(data);
    if (!narrowing.asking() || held) {
        stopFontCheck(list->check);
        setHasLine(rowColumn, nullptr);
        return;
    }
    list->serial = narrowing.serial();
    list->asked = askedText(narrowing.asked());
    const std::vector<FontListEntry> &entries = fontListEntries(rowColumn);
    std::vector<std::pair<size_t, std::string>> order;
    std::vector<HasAnswer> untold; /* in doubt, but not a server font: nothing to load */
    for (size_t font : hasFontsInDoubtInOrder(rowColumn)) {
        const FontListEntry *entry = font < entries.size() ? &entries[font] : nullptr;
        if (entry && entry->listing && std::string(entry->listing->kind(entry->index)) == "server")
            order.emplace_back(font, entry->listing->label(entry->index));
        else
            untold.push_back({font, HasVerdict::notKnown});
    }
    if (!untold.empty())
        takeHasVerdicts(rowColumn, list->serial, untold);
    if (order.empty()) {
        stopFontCheck(list->check);
        setHasLine(rowColumn, nullptr);
        return;
    }
    checkFonts(list->check, narrowing.asked(), std::move(order),
               [list](const FontVerdicts &verdicts, const FontCheckProgress &progress) {
                   takeVerdicts(list, verdicts, progress);
               });
    /* The line says at once that the check has begun: "...: 0 of 4,300". */
    if (fontCheckRunning(list->check))
        setHasLine(rowColumn, checkingText(list->asked, fontCheckProgress(list->check)).c_str());
}

std::map<Widget, ListCheck *> &listChecks()
{
    static std::map<Widget, ListCheck *> checks;
    return checks;
}

void listGone(Widget rowColumn, XtPointer data, XtPointer)
{
    auto *list = static_cast<ListCheck *>(data);
    listChecks().erase(rowColumn);
    destroyFontCheck(list->check);
    delete list;
}

}  // namespace

void holdFontChecks(bool hold)
{
    held = hold;
}

void checkFontsInDoubt(Widget rowColumn)
{
    if (!hasNarrowing(rowColumn))
        return;
    auto *list = new ListCheck;
    list->rowColumn = rowColumn;
    list->check = makeFontCheck(rowColumn, fontListEntries(rowColumn).size());
    setHasQuestionProc(rowColumn, questionAsked, list);
    listChecks()[rowColumn] = list;
    XtAddCallback(rowColumn, XmNdestroyCallback, listGone, list);
}

FontCheck *fontCheckOfList(Widget rowColumn)
{
    auto found = listChecks().find(rowColumn);
    return found == listChecks().end() ? nullptr : found->second->check;
}
