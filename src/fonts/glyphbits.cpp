/*
 * glyphbits.cpp - the kept answers of the server fonts' metrics
 * (glyphbits.h).
 */
#include "fonts/glyphbits.h"

#include <algorithm>
#include <cctype>

// Boils the metrics of each X font down to a small record plus, where needed, a run of presence
// bits, and answers from these whether a font can show given characters. A font starts unchecked,
// learn or learnUnloadable settles it once, and verdict then only reads. Learning numbers the bits
// in per_char order; a query goes from code point through the font's charset map to a code, then
// to its bit. Both sides take that number from perCharIndex, so they must stay in step.
GlyphBits::GlyphBits(size_t fonts) : entries_(fonts) {}

GlyphBits::~GlyphBits() = default;

bool GlyphBits::checked(size_t font) const
{
    return font < entries_.size() && entries_[font].state != unchecked;
}

/* The font's range as perCharIndex reads it: the bytes alone count. */
static XFontStruct rangeOf(unsigned minByte1, unsigned maxByte1, unsigned minByte2, unsigned maxByte2)
{
    // per_char stays null and all_chars_exist False, so this struct suits perCharIndex but not
    // glyphState, which would call every code in range unknown.
    XFontStruct range{};
    range.min_byte1 = minByte1;
    range.max_byte1 = maxByte1;
    range.min_char_or_byte2 = minByte2;
    range.max_char_or_byte2 = maxByte2;
    return range;
}

/* How many entries per_char has for the font's range (Xlib's reckoning); 0 for an empty range. */
static size_t rangeEntries(const XFontStruct &font)
{
    // Tested first because the unsigned subtractions below would wrap on a reversed range.
    if (font.min_byte1 > font.max_byte1 || font.min_char_or_byte2 > font.max_char_or_byte2)
        return 0;
    // Rows times columns: bytes 0x21 to 0x7E in both places give 94 * 94 = 8836 entries.
    return size_t(font.max_byte1 - font.min_byte1 + 1) *
           size_t(font.max_char_or_byte2 - font.min_char_or_byte2 + 1);
}

uint16_t GlyphBits::charsetIndex(const std::string &registry, const std::string &encoding)
{
    // Lower case makes "ISO8859" and "iso8859" with encoding "1" meet in one key, so the costly
    // conversion table is built once for both.
    std::string key = registry + "-" + encoding;
    for (char &c : key)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    auto found = mapIndex_.find(key);
    if (found != mapIndex_.end())
        return found->second;
    // The index is the slot about to be filled; maps_ only grows, so indexes held in entries stay
    // valid.
    auto index = uint16_t(maps_.size());
    maps_.push_back(std::make_unique<CharsetMap>(registry, encoding));
    mapIndex_.emplace(key, index);
    return index;
}

void GlyphBits::learn(size_t font, const XFontStruct &metrics, size_t tableEntries,
                      const std::string &registry, const std::string &encoding)
{
    if (font >= entries_.size() || entries_[font].state != unchecked)
        return;
    Entry entry;
    entry.minByte1 = uint16_t(metrics.min_byte1);
    entry.maxByte1 = uint16_t(metrics.max_byte1);
    entry.minByte2 = uint16_t(metrics.min_char_or_byte2);
    entry.maxByte2 = uint16_t(metrics.max_char_or_byte2);
    entry.charset = charsetIndex(registry, encoding);
    size_t entries = rangeEntries(metrics);
    if (!metrics.per_char) {
        // Without a table the font makes one statement for its whole range; codeState still checks
        // the range itself.
        entry.state = metrics.all_chars_exist ? allPresent : cannotTell;
    } else if (tableEntries != entries) {
        entry.state = cannotTell; /* the table does not say which entry is which code */
    } else {
        entry.state = bits;
        auto count = uint32_t((entries + 63) / 64);
        uint32_t before = usedWords_, start = usedWords_;
        // With 65,500 words used and 139 needed, the run would end at 65,639, past the block's
        // 65,536, so it starts at word 65,536. This matters because wordsAt's pointer is used as
        // one contiguous run.
        if (start % blockWords + count > blockWords)
            start = (start / blockWords + 1) * blockWords; /* a font's bits never cross a block */
        while (start + count > blocks_.size() * blockWords)
            blocks_.push_back(std::make_unique<uint64_t[]>(blockWords)); /* zeroed */
        uint64_t *words = wordsAt(start);
        /* Each entry's code, as perCharIndex indexes them. */
        size_t columns = size_t(metrics.max_char_or_byte2 - metrics.min_char_or_byte2 + 1);
        bool oneByte = metrics.min_byte1 == 0 && metrics.max_byte1 == 0;
        size_t present = 0;
        for (size_t i = 0; i < entries; ++i) {
            // With bytes 0x21 to 0x7E, entry 95 is row 1, column 1, hence code 0x2222.
            unsigned code = oneByte ? unsigned(metrics.min_char_or_byte2 + i)
                                    : unsigned((metrics.min_byte1 + i / columns) << 8 |
                                               (metrics.min_char_or_byte2 + i % columns));
            // The code must lead back to entry i. If byte2 runs to 0x1FF in a 2-byte font with
            // rows 0 and 1, entry 256 yields code 0x100, which perCharIndex places at 512, so bit
            // 256 stays clear.
            if (perCharIndex(metrics, code) == long(i) &&
                glyphState(metrics, code) == GlyphState::present) {
                words[i / 64] |= uint64_t(1) << (i % 64);
                ++present;
            }
        }
        /*
         * Kept once: a font with every code is told so without bits, and
         * fonts of the same bits (one face in several sizes, a name and its
         * aliases) share them.
         */
        uint64_t hash = 1469598103934665603ull ^ count;
        for (uint32_t w = 0; w < count; ++w)
            hash = (hash ^ words[w]) * 1099511628211ull;
        uint32_t shared = 0;
        bool found = false;
        auto range = shared_.equal_range(hash);
        for (auto it = range.first; it != range.second && !found; ++it) {
            const Shared &candidate = it->second;
            // The hash only narrows the search; comparing the words decides, so a collision cannot
            // give a font another's bits. Ranges need not match, since each entry keeps its own.
            if (candidate.words == count &&
                std::equal(words, words + count, wordsAt(candidate.offset))) {
                shared = candidate.offset;
                found = true;
            }
        }
        if (present == entries || found) {
            // The words must be zero again before they are released: the next font reuses them and
            // only sets bits. Restoring `before` also recovers words skipped at a block's end.
            std::fill(words, words + count, 0); /* the words go back */
            usedWords_ = before;
            entry.state = present == entries ? allPresent : bits;
            // Read only in state bits; for allPresent the offset has no meaning.
            entry.offset = shared;
        } else {
            entry.offset = start;
            usedWords_ = start + count;
            shared_.emplace(hash, Shared{start, count});
        }
    }
    // Stored last, so the font stays unchecked until its record is complete.
    entries_[font] = entry;
}

void GlyphBits::learnUnloadable(size_t font)
{
    // A font already learned keeps its answer even if a later load fails.
    if (font < entries_.size() && entries_[font].state == unchecked)
        entries_[font].state = failed;
}

GlyphState GlyphBits::codeState(const Entry &entry, int32_t codePoint) const
{
    const CharsetMap &map = *maps_[entry.charset];
    if (!map.unicode())
        return GlyphState::unknown; /* which code is which character cannot be told */
    // A character outside the charset is missing even in a font whose metrics cannot tell, as is a
    // code outside the range below.
    long code = map.fromUnicode(codePoint);
    if (code < 0)
        return GlyphState::missing;
    XFontStruct range = rangeOf(entry.minByte1, entry.maxByte1, entry.minByte2, entry.maxByte2);
    long index = perCharIndex(range, unsigned(code));
    if (index < 0)
        return GlyphState::missing;
    switch (entry.state) {
    case allPresent:
        return GlyphState::present;
    case cannotTell:
        return GlyphState::unknown;
    case bits:
        // Index 130 with offset 1000 reads word 1002, bit 2, mirroring how learn set it.
        return (wordsAt(uint32_t(entry.offset + size_t(index) / 64))[0] >> (size_t(index) % 64)) & 1
                   ? GlyphState::present
                   : GlyphState::missing;
    // verdict answers these two states before it calls here.
    case unchecked:
    case failed:
        break;
    }
    return GlyphState::missing;
}

FontVerdict GlyphBits::verdict(size_t font, const std::vector<int32_t> &codePoints) const
{
    if (font >= entries_.size() || codePoints.empty())
        return FontVerdict::hasNot;
    const Entry &entry = entries_[font];
    if (entry.state == failed)
        return FontVerdict::unloadable;
    if (entry.state == unchecked)
        return FontVerdict::notKnown;
    bool unknown = false;
    for (int32_t codePoint : codePoints) {
        switch (codeState(entry, codePoint)) {
        case GlyphState::missing:
            // One missing character settles the matter and outranks an unknown one, whichever
            // comes first; that is why unknown is only noted and the loop goes on.
            return FontVerdict::hasNot;
        case GlyphState::unknown:
            unknown = true;
            break;
        case GlyphState::present:
            break;
        }
    }
    return unknown ? FontVerdict::notKnown : FontVerdict::has;
}

size_t GlyphBits::bytes() const
{
    /* The index of the shared bits: a node (its key, value and link, and the allocator's own) and a bucket each. */
    size_t index = shared_.size() * (sizeof(uint64_t) + sizeof(Shared) + 2 * sizeof(void *) + 16) +
                   shared_.bucket_count() * sizeof(void *);
    // Blocks count in full however little of them is used: each adds 65,536 * 8 = 524,288 bytes.
    return entries_.capacity() * sizeof(Entry) + blocks_.capacity() * sizeof(blocks_[0]) +
           blocks_.size() * blockWords * sizeof(uint64_t) + index;
}
