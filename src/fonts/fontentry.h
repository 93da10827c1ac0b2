/*
 * fontentry.h - one model of a font the program lists, whatever its kind.
 *
 * The font list, the field row, the sample dialog and the glyph window
 * never call a kind's own functions (the server's XListFonts and
 * XLoadQueryFont, say): they ask a font's entry.  A kind lists its fonts
 * once, as a FontListing, and each font of it is an entry by its index:
 *
 *   label    the text of its button, which is also the button's name and
 *            what the sample dialog is titled with and opens by;
 *   fields   the values of the field lists' eight boxes (fontfields.h);
 *   kind     what kind of font it is ("server", "client"), which the kind
 *            box chooses by;
 *   languages  the languages it covers, as fontconfig's codes, which the
 *            language box chooses by (a kind that cannot tell has none),
 *            and the number of its set of them, shared by entries that
 *            cover the same;
 *   open     the font itself, as an OpenFont: its full name and pixel
 *            size, the same font at another size, and what its sample and
 *            its glyphs are drawn from.
 *
 * Today's only kind is the server's font names (serverfont.h).
 *
 * To add a kind: a file in src/fonts/ whose FontListing lists the fonts and
 * gives their labels and fields, and whose OpenFont opens one; where an
 * OpenFont of it has no core font to draw with (coreFont null), a file in
 * src/windows/ (or a branch of the sample's drawing) that draws it.  The
 * font list, the finder and the field row take any listing unchanged.
 */
#ifndef KESTRIN_FONTENTRY_H
#define KESTRIN_FONTENTRY_H

#include "fonts/fontatoms.h"
#include "fonts/fontfields.h"

#include <X11/Xlib.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

/* A client-side face's font and characters (Xft, fontconfig), for the kinds that have them. */
typedef struct _XftFont XftFont;
typedef struct _FcCharSet FcCharSet;

/*
 * A font opened from its entry, held by the sample dialog that opened it
 * (and by its glyph window); what it holds of the display's is freed with it.
 */
class OpenFont {
public:
    virtual ~OpenFont() = default;

    /* Its full name, as the name field, Copy and -print give it. */
    virtual const std::string &fullName() const = 0;
    /* Its size in pixels, as it came. */
    virtual int pixelSize() const = 0;
    /* Whether it opens at any pixel size asked (atPixelSize). */
    virtual bool scalable() const = 0;
    /* The same font at `pixels`; null when it cannot be opened at that size. */
    virtual std::unique_ptr<OpenFont> atPixelSize(int pixels) const = 0;

    /*
     * A core font's metrics, as the server's QueryFont reply gave them, and
     * the names of its property atoms: what the sample and the glyph window
     * draw and reckon with.  Null for a kind that draws otherwise.
     */
    virtual XFontStruct *coreFont() const { return nullptr; }
    virtual const FontAtomNames *coreProperties() const { return nullptr; }

    /*
     * A client-side face: the Xft font its sample is drawn with (the
     * OpenFont's own reference) and the characters it has; null for a
     * kind that draws otherwise.
     */
    virtual XftFont *clientFont() const { return nullptr; }
    virtual const FcCharSet *characters() const { return nullptr; }
    /* Where the font comes from, where that is not its name (a face's file); "" otherwise. */
    virtual std::string source() const { return ""; }
    /* The pixel size asked for when it opened at another; 0 when it opened as asked. */
    virtual int askedPixelSize() const { return 0; }
    /*
     * The sizes a font of fixed sizes comes in, in pixels, ascending (a
     * face's strikes, the sizes of a family of one file per size): those
     * atPixelSize opens, the nearest for any other.  Empty for a font that
     * opens at any size, and for a kind that does not tell (a server font).
     */
    virtual std::vector<int> ownPixelSizes() const { return {}; }
};

/*
 * Whether a font has a glyph for a character, as its listing can tell
 * without opening it: a client face by its charset; a server font cannot
 * have one where its charset's map has no code for the character, and is
 * in doubt otherwise (a hole at that code, a charset no map knows, an
 * alias) until its metrics say.
 */
enum class CharacterAnswer { has, hasNot, inDoubt };

/* The fonts of one kind, as listed, each an entry by its index. */
class FontListing {
public:
    virtual ~FontListing() = default;

    /* How many fonts were listed. */
    virtual size_t size() const = 0;
    /* Entry `index`'s label: its button's text and name. */
    virtual const char *label(size_t index) const = 0;
    /* Whether the labels are UTF-8 (else ISO Latin-1, as the server's names). */
    virtual bool utf8Labels() const { return false; }
    /* Entry `index`'s field values; false for a font without fields (an alias). */
    virtual bool fields(size_t index, FontFieldValues *values) const = 0;
    /*
     * Entry `index`'s kind, as the kind box shows it: "server", "client"
     * (the entries of one kind's listing share it).
     */
    virtual const char *kind(size_t index) const = 0;
    /*
     * Entry `index`'s languages, fontconfig's codes ("ja", "zh-tw"), as
     * views into text the listing keeps; false for a font that tells none.
     */
    virtual bool languages(size_t, std::vector<std::string_view> *) const { return false; }
    /*
     * The number of entry `index`'s languages among the listing's sets of
     * languages (0, 1, ...): entries with the same number cover the same
     * languages, so that a set is read once however many entries share it
     * (the faces of a family do).  -1 where the listing does not tell.
     */
    virtual int languageSet(size_t) const { return -1; }
    /* Whether entry `index` has a glyph for `codePoint`, as told without opening it. */
    virtual CharacterAnswer hasCharacter(size_t, int32_t) const { return CharacterAnswer::inDoubt; }
    /*
     * Opens entry `index`, whose button's label reads `name`, on `display`;
     * null when it cannot be opened.
     */
    virtual std::unique_ptr<OpenFont> open(Display *display, size_t index,
                                           const char *name) const = 0;
};

#endif
