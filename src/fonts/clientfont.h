/*
 * clientfont.h - the client-side fonts as a kind of font (fontentry.h):
 * the faces fontconfig lists for a pattern, in one FcFontList, each named
 * as fontconfig and Xft take a name back ("Family:style=Style").
 *
 * A face's label is its first family and its first style, with
 * fontconfig's special characters ("\", "-", ":", ",", "=") escaped by a
 * backslash, so that FcNameParse gives back the same values; where another
 * listed face has the same first family and style and fontconfig would
 * match the name to another file, ":file=PATH" (and ":index=N" where the
 * file holds several faces) follows.  The label is UTF-8 where a family
 * name is not ASCII.
 *
 * Its fields are written as the server's names write theirs, so that one
 * choice in a box picks both kinds: the foundry trimmed, the first family,
 * the weight by fontconfig's name nearest its number (thin, extralight,
 * light, demilight, book, regular, medium, demibold, bold, extrabold,
 * black, extrablack), the slant by the server's letters (r, i, o), the
 * width by its name (normal, condensed, semicondensed, ...), the pixel
 * size "0" (scalable) or the face's own, the spacing by the server's
 * letters (p, m, c, d), and the charset iso10646-1: a client face is
 * addressed by Unicode.
 *
 * A face of fixed sizes (bitmaps: fontconfig says it is not scalable, or
 * its file has no outlines whatever fontconfig says, as a colour emoji
 * face of bitmaps) opens at its own size nearest the one asked: its
 * sizes are those fontconfig lists for its file and for the other files of
 * its family and style (OpenFont::ownPixelSizes), else its file's strikes.
 * Its name at another size than its sample's first is the shortest that
 * fontconfig matches to the file opened: "Family:style=Style:pixelsize=N",
 * else with ":file=PATH" before the size.
 */
#ifndef KESTRIN_CLIENTFONT_H
#define KESTRIN_CLIENTFONT_H

#include "fonts/fontentry.h"
#include "fonts/glyphmap.h"

#include <fontconfig/fontconfig.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

/*
 * A face's language codes, sorted: one list shared by the faces of one set
 * (the faces of a family have the same), read as a vector.
 */
class LanguageCodes {
public:
    LanguageCodes() = default;
    explicit LanguageCodes(std::shared_ptr<const std::vector<std::string>> codes)
        : codes_(std::move(codes))
    {
    }
    const std::vector<std::string> &codes() const
    {
        static const std::vector<std::string> none;
        return codes_ ? *codes_ : none;
    }
    operator const std::vector<std::string> &() const { return codes(); }
    std::vector<std::string>::const_iterator begin() const { return codes().begin(); }
    std::vector<std::string>::const_iterator end() const { return codes().end(); }
    bool empty() const { return codes().empty(); }
    size_t size() const { return codes().size(); }
    bool operator==(const LanguageCodes &other) const { return codes() == other.codes(); }
    /* The same for every face of one set. */
    const void *set() const { return codes_.get(); }

private:
    std::shared_ptr<const std::vector<std::string>> codes_;
};

/* One face as listed. */
struct ClientFace {
    std::string label;                      /* its name, as above */
    std::string family, style;              /* the first of each */
    std::string file;
    int index = 0;                          /* of the face in its file */
    std::string fields[fontFieldCount];     /* what the boxes show */
    bool scalable = true;
    double pixelSize = 0;                   /* of a fixed-size face: its first */
    std::vector<int> pixelSizes;            /* of a fixed-size face: all, ascending */
    /*
     * A fixed-size face's sizes and those of the other fixed-size faces of
     * its first family and style (a family of one file per size): each
     * size, ascending, and the listing's index of the face that has it.
     */
    std::vector<std::pair<int, size_t>> ownSizes;
    LanguageCodes languages;                /* fontconfig's language codes */
    int languageSet = -1;                   /* the number of those languages' set, shared by faces */
    FcCharSet *charset = nullptr;           /* its characters (held) */
    FcPattern *pattern = nullptr;           /* as listed (held): what it opens from */
};

/* The listed faces: a FontListing whose entries are ClientFaces. */
class ClientFontListing : public FontListing {
public:
    explicit ClientFontListing(std::vector<ClientFace> faces);
    ~ClientFontListing() override;
    ClientFontListing(const ClientFontListing &) = delete;
    ClientFontListing &operator=(const ClientFontListing &) = delete;

    size_t size() const override { return faces.size(); }
    const char *label(size_t index) const override { return faces[index].label.c_str(); }
    bool utf8Labels() const override { return true; }
    bool fields(size_t index, FontFieldValues *values) const override;
    const char *kind(size_t) const override { return "client"; }
    bool languages(size_t index, std::vector<std::string_view> *codes) const override;
    int languageSet(size_t index) const override { return faces[index].languageSet; }
    /* By the face's charset, as fontconfig listed it. */
    CharacterAnswer hasCharacter(size_t index, int32_t codePoint) const override;
    std::unique_ptr<OpenFont> open(Display *display, size_t index,
                                   const char *name) const override;

    const ClientFace &face(size_t index) const { return faces[index]; }

private:
    std::vector<ClientFace> faces;
};

/*
 * The pixel size that `points` points are at Xft's resolution on `screen`
 * of `display` (the FC_DPI XftDefaultSubstitute gives: Xft.dpi, else the
 * screen's), rounded to whole pixels.
 */
int clientPixelSize(Display *display, int screen, double points);

/* The size a face's sample opens at: 12 points. */
enum { clientSamplePoints = 12 };

/*
 * The faces fontconfig lists for `pattern`, a fontconfig pattern (":" for
 * every face), by family and style (case not counting), then file and
 * index; null, with what went wrong in `problem`, when fontconfig cannot
 * start or the pattern does not parse.
 * It may wait for fontconfig to build its cache (seconds, the first time
 * after fonts are installed): call it where a wait does no harm.
 */
std::unique_ptr<ClientFontListing> listClientFonts(const char *pattern, std::string *problem);

/* `text` with fontconfig's special characters escaped, as a face's label writes it. */
std::string escapedFontconfigText(const std::string &text);

/* fontconfig's names of weights, widths and spacings, nearest the number. */
const char *clientWeightName(double weight);
const char *clientWidthName(int width);
const char *clientSpacingLetter(int spacing);
const char *clientSlantLetter(int slant);

/*
 * A face's characters as its glyph window shows them, reckoned from its
 * charset (FcCharSetFirstPage, FcCharSetNextPage) without drawing: the
 * pages of 256 code points (code point >> 8) that hold one, every code
 * point, and the first and last (false for an empty charset).
 */
std::vector<unsigned> charsetPages(const FcCharSet *charset);
std::vector<uint32_t> charsetCodePoints(const FcCharSet *charset);
bool charsetEnds(const FcCharSet *charset, uint32_t *first, uint32_t *last);

/*
 * The metrics of `codePoint`'s glyph in `font`, from XftTextExtents32: the
 * width its advance (xOff), left -x, right its ink width less x, ascent y,
 * descent its ink height less y.
 */
GlyphExtents clientGlyphExtents(Display *display, XftFont *font, uint32_t codePoint);

/* `font`'s face at `pixels` (its pattern with that size); null when Xft cannot open it. */
XftFont *clientFontAtPixels(Display *display, XftFont *font, double pixels);

/*
 * The Xft face that fontconfig matches best for the characters of the UTF-8
 * `text` at `pixels` on `display`'s default screen; null where `text` is
 * not UTF-8 or no face opens, or, `wholly`, where the best face lacks one
 * of its characters.
 */
XftFont *clientFontFor(Display *display, const char *text, double pixels, bool wholly);

/* fontconfig's codes of the languages `font`'s face covers (its pattern's FC_LANG), in order. */
std::vector<std::string> clientLanguages(XftFont *font);

/*
 * How many glyphs the face of `font` has, and how many of them no code
 * point of its character map reaches (.notdef among them), from FreeType
 * (XftLockFace); false where the face cannot be read.
 */
bool unreachedGlyphs(XftFont *font, long *glyphs, long *unreached);

#endif
