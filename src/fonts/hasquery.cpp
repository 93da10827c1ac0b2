/*
 * hasquery.cpp - the has field's question and the fonts' verdicts (hasquery.h).
 */
#include "fonts/hasquery.h"

#include "fonts/charinput.h"
#include "fonts/counts.h"

// Keeps a verdict for each font index and a tally for each verdict, changed together so that
// count() needs no scan. ask() starts a question and sizes both, grow() extends them, and judge()
// or a later setVerdict() moves a font from one tally to another. inDoubt() and hasLineText() read
// the result.
void HasNarrowing::ask(std::vector<int32_t> codePoints, size_t fonts)
{
    asked_ = std::move(codePoints);
    verdicts_.assign(fonts, HasVerdict::unjudged);
    counts_ = {};
    counts_[size_t(HasVerdict::unjudged)] = long(fonts);
    serial_++;
}

void HasNarrowing::grow(size_t fonts)
{
    if (fonts <= verdicts_.size())
        return;
    counts_[size_t(HasVerdict::unjudged)] += long(fonts - verdicts_.size());
    verdicts_.resize(fonts, HasVerdict::unjudged);
}

void HasNarrowing::judge(size_t index, const FontListing &listing, size_t entry)
{
    // Without a question the loop below would run zero times and mark the font as having
    // everything.
    if (!asking() || index >= verdicts_.size())
        return;
    HasVerdict verdict = HasVerdict::has;
    for (int32_t c : asked_) {
        CharacterAnswer answer = listing.hasCharacter(entry, c);
        if (answer == CharacterAnswer::hasNot) {
            verdict = HasVerdict::hasNot;
            break;
        }
        // No break here, since a later character may still rule the font out: has, inDoubt, hasNot
        // ends as hasNot, while has, inDoubt, has stays inDoubt.
        if (answer == CharacterAnswer::inDoubt)
            verdict = HasVerdict::inDoubt;
    }
    setVerdict(index, verdict);
}

bool HasNarrowing::setVerdict(size_t index, HasVerdict verdict)
{
    if (index >= verdicts_.size())
        return false;
    // Read before the verdict is overwritten. Going from inDoubt to has returns false, as the font
    // stays either way; inDoubt to unloadable returns true.
    bool before = passes(index);
    counts_[size_t(verdicts_[index])]--;
    verdicts_[index] = verdict;
    counts_[size_t(verdict)]++;
    return passes(index) != before;
}

std::vector<size_t> HasNarrowing::inDoubt() const
{
    std::vector<size_t> fonts;
    if (!asking())
        return fonts;
    fonts.reserve(size_t(count(HasVerdict::inDoubt)));
    for (size_t i = 0; i < verdicts_.size(); i++)
        if (verdicts_[i] == HasVerdict::inDoubt)
            fonts.push_back(i);
    return fonts;
}

std::string hasLineText(const HasNarrowing &narrowing)
{
    if (!narrowing.asking())
        return "";
    std::string parts;
    auto add = [&](long count, const std::string &one, const std::string &several) {
        if (count == 0)
            return;
        parts += (parts.empty() ? "" : ", ") + groupedCount(count) + (count == 1 ? one : several);
    };
    long doubts = narrowing.count(HasVerdict::inDoubt);
    const char *them = narrowing.asked().size() == 1 ? "it" : "them";
    add(doubts, (std::string(" font in doubt (its charset may hold ") + them + ")").c_str(),
        (std::string(" fonts in doubt (their charsets may hold ") + them + ")").c_str());
    add(narrowing.count(HasVerdict::notKnown), " not known", " not known");
    add(narrowing.count(HasVerdict::unloadable), " cannot be loaded", " cannot be loaded");
    // Fonts that are unjudged, has or hasNot add no part, so a fully settled question shows no
    // line.
    if (parts.empty())
        return "";
    std::string asked;
    for (int32_t c : narrowing.asked())
        asked += (asked.empty() ? "" : " ") + codePointText(c);
    return asked + ": " + parts;
}
