/*
 * glyphbits.h - what the metrics of the server's fonts said of their
 * glyphs, kept for the rest of the run: a bit per code of each font's range
 * (a code has a glyph as glyphmap.h's glyphState tells it), or that the
 * font cannot tell (no per-character table and all_chars_exist False, or a
 * table that does not fit its range), or that it could not be loaded; and
 * its charset, from its CHARSET_REGISTRY and CHARSET_ENCODING properties.
 * A question (which of these fonts have a glyph for these characters) is
 * answered from them as the font's glyph window would answer it: the code
 * of a character is its charset map's (glyphmap.h's CharsetMap) and that
 * code has a glyph or not.  No display: the metrics come from whoever
 * loaded the font (toolkit/fontprobe.h in the program).  Fonts of the same
 * bits (a face at several sizes, a name and its aliases) share one copy,
 * and a font whose table has every code of its range keeps none: 0.56 MB
 * for the 3,902 X fonts of a Debian machine (bench/charcheck).
 * glyphbits.cpp.
 */
#ifndef KESTRIN_GLYPHBITS_H
#define KESTRIN_GLYPHBITS_H

#include "fonts/glyphmap.h"

#include <X11/Xlib.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

/* A font's answer to a question of one or more characters. */
enum class FontVerdict {
    has,       /* a glyph for every character asked */
    hasNot,    /* no glyph, or no code, for at least one of them */
    notKnown,  /* its metrics (or its charset) cannot tell for at least one, and none is missing */
    unloadable /* the server could not load it */
};

class GlyphBits {
public:
    /* Room for fonts 0 .. fonts-1, none of them checked. */
    explicit GlyphBits(size_t fonts);
    ~GlyphBits();
    GlyphBits(const GlyphBits &) = delete;
    GlyphBits &operator=(const GlyphBits &) = delete;

    size_t size() const { return entries_.size(); }
    /* Room for fonts up to fonts-1 (never less than now), the new ones not checked. */
    void grow(size_t fonts)
    {
        if (fonts > entries_.size())
            entries_.resize(fonts);
    }
    /* Whether font `font` was learned (loaded or not); false beyond size(). */
    bool checked(size_t font) const;

    /*
     * Keeps what the load of font `font` said: `metrics` as Xlib's
     * XFontStruct has them (per_char null without a table), `tableEntries`
     * the length of its per_char, and its charset's two properties ("" for
     * one it lacks).  Its metrics themselves are not kept.  Learning a
     * font again replaces nothing: the first answer stands.
     */
    void learn(size_t font, const XFontStruct &metrics, size_t tableEntries,
               const std::string &registry, const std::string &encoding);
    void learnUnloadable(size_t font);

    /*
     * The verdict of a checked font for every code point of `codePoints`
     * (all of them asked together); hasNot for an empty list.
     */
    FontVerdict verdict(size_t font, const std::vector<int32_t> &codePoints) const;

    /* Bytes held for the fonts' bits and records (not the charset maps'). */
    size_t bytes() const;
    /* The charset maps made, one per charset met. */
    size_t charsets() const { return maps_.size(); }

private:
    enum State : uint8_t { unchecked, bits, allPresent, cannotTell, failed };
    struct Entry {
        uint32_t offset = 0; /* its bits' first 64-bit word, counted over the blocks */
        uint16_t minByte1 = 0, maxByte1 = 0, minByte2 = 0, maxByte2 = 0;
        uint16_t charset = 0; /* its index in maps_ */
        State state = unchecked;
    };
    GlyphState codeState(const Entry &entry, int32_t codePoint) const;
    uint16_t charsetIndex(const std::string &registry, const std::string &encoding);

    std::vector<Entry> entries_;
    /*
     * The bits, in blocks of blockWords words that are never moved, the
     * last not yet full (a font's bits, at most 65,536 codes, never cross
     * a block): no copy's spare room on growth.
     */
    enum { blockWords = 1 << 16 };
    uint64_t *wordsAt(uint32_t offset) const { return blocks_[offset / blockWords].get() + offset % blockWords; }
    std::vector<std::unique_ptr<uint64_t[]>> blocks_;
    uint32_t usedWords_ = 0;
    /* The bits kept, by a hash of their words, for fonts of the same bits to share. */
    struct Shared {
        uint32_t offset, words;
    };
    std::unordered_multimap<uint64_t, Shared> shared_;
    std::vector<std::unique_ptr<CharsetMap>> maps_;
    std::map<std::string, uint16_t> mapIndex_; /* "registry-encoding", lower case */
};

#endif
