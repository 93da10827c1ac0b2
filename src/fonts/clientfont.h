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
 */
#ifndef KESTRIN_CLIENTFONT_H
#define KESTRIN_CLIENTFONT_H

#include "fonts/fontentry.h"

#include <fontconfig/fontconfig.h>

#include <memory>
#include <string>
#include <vector>

/* One face as listed. */
struct ClientFace {
    std::string label;                      /* its name, as above */
    std::string family, style;              /* the first of each */
    std::string file;
    int index = 0;                          /* of the face in its file */
    std::string fields[fontFieldCount];     /* what the boxes show */
    bool scalable = true;
    double pixelSize = 0;                   /* of a fixed-size face */
    std::vector<std::string> languages;     /* fontconfig's language codes */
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

#endif
