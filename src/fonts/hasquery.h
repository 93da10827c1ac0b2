/*
 * hasquery.h - the has field's question (which fonts have a glyph for
 * every character asked) and what is known of each font's answer: the
 * state the list narrows by, kept in one place.  Plain code, no toolkit
 * types: the finder (windows/finder.cpp) asks and shows; whatever learns a
 * font's glyphs later (its metrics) hands its verdicts in here.
 *
 * A font is judged first by its listing (FontListing::hasCharacter): a
 * client face by its charset, at once; a server font out when its
 * charset's map cannot hold a character, else in doubt.  A font in doubt
 * stays in the list until a verdict comes: it has them, it has not, its
 * metrics tell nothing per code (not known: it stays), or it cannot be
 * loaded (out).
 */
#ifndef KESTRIN_HASQUERY_H
#define KESTRIN_HASQUERY_H

#include "fonts/fontentry.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class HasVerdict : unsigned char {
    unjudged,   /* no question, or not judged yet: it stays */
    has,        /* a glyph for every character asked */
    hasNot,     /* out */
    inDoubt,    /* its charset may hold them: waits for its metrics */
    notKnown,   /* its metrics tell nothing per code: it stays */
    unloadable, /* it cannot be loaded: out */
};
enum { hasVerdictCount = 6 };

class HasNarrowing {
public:
    /*
     * A new question over a list of `fonts`: the code points asked (none:
     * no question), every verdict of the old one dropped.  The serial
     * tells questions apart, for work begun on an old one.
     */
    void ask(std::vector<int32_t> codePoints, size_t fonts);
    bool asking() const { return !asked_.empty(); }
    const std::vector<int32_t> &asked() const { return asked_; }
    unsigned long serial() const { return serial_; }

    /* The list has grown to `fonts` (the new ones unjudged). */
    void grow(size_t fonts);
    size_t size() const { return verdicts_.size(); }

    /* Font `index` is entry `entry` of `listing`: judged as its listing tells. */
    void judge(size_t index, const FontListing &listing, size_t entry);

    /* A verdict for font `index`; true when it changed whether the font stays. */
    bool setVerdict(size_t index, HasVerdict verdict);
    HasVerdict verdict(size_t index) const { return verdicts_[index]; }

    /* Whether font `index` stays in the list: always without a question. */
    bool passes(size_t index) const
    {
        HasVerdict v = verdicts_[index];
        return !asking() || (v != HasVerdict::hasNot && v != HasVerdict::unloadable);
    }

    /* How many fonts have `verdict` now. */
    long count(HasVerdict verdict) const { return counts_[size_t(verdict)]; }

    /* The fonts in doubt, by index. */
    std::vector<size_t> inDoubt() const;

private:
    std::vector<int32_t> asked_;
    std::vector<HasVerdict> verdicts_;
    std::array<long, hasVerdictCount> counts_{};
    unsigned long serial_ = 0;
};

/*
 * What the list's counting line says of a question while fonts are left
 * in doubt, not known or unloadable ("" when none is):
 * "U+20B9: 4,300 fonts in doubt (their charsets may hold it), 266 not known".
 */
std::string hasLineText(const HasNarrowing &narrowing);

#endif
