/*
 * clientfont.cpp - the client-side fonts, declared in clientfont.h.
 */
#include "fonts/clientfont.h"

#include <X11/Xft/Xft.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <unordered_map>
#include <utility>

/* ---------------------------------------------------------------------------
 * Names and words.
 */

std::string escapedFontconfigText(const std::string &text)
{
    std::string escaped;
    for (char c : text) {
        if (c == '\\' || c == '-' || c == ':' || c == ',' || c == '=')
            escaped += '\\';
        escaped += c;
    }
    return escaped;
}

namespace {

struct Named {
    double value;
    const char *name;
};

const Named weights[] = {
    {FC_WEIGHT_THIN, "thin"},       {FC_WEIGHT_EXTRALIGHT, "extralight"},
    {FC_WEIGHT_LIGHT, "light"},     {FC_WEIGHT_DEMILIGHT, "demilight"},
    {FC_WEIGHT_BOOK, "book"},       {FC_WEIGHT_REGULAR, "regular"},
    {FC_WEIGHT_MEDIUM, "medium"},   {FC_WEIGHT_DEMIBOLD, "demibold"},
    {FC_WEIGHT_BOLD, "bold"},       {FC_WEIGHT_EXTRABOLD, "extrabold"},
    {FC_WEIGHT_BLACK, "black"},     {FC_WEIGHT_EXTRABLACK, "extrablack"},
};

const Named widths[] = {
    {FC_WIDTH_ULTRACONDENSED, "ultracondensed"}, {FC_WIDTH_EXTRACONDENSED, "extracondensed"},
    {FC_WIDTH_CONDENSED, "condensed"},           {FC_WIDTH_SEMICONDENSED, "semicondensed"},
    {FC_WIDTH_NORMAL, "normal"},                 {FC_WIDTH_SEMIEXPANDED, "semiexpanded"},
    {FC_WIDTH_EXPANDED, "expanded"},             {FC_WIDTH_EXTRAEXPANDED, "extraexpanded"},
    {FC_WIDTH_ULTRAEXPANDED, "ultraexpanded"},
};

template <size_t N>
const char *nearest(const Named (&names)[N], double value)
{
    const Named *best = &names[0];
    for (const Named &n : names)
        if (std::fabs(n.value - value) < std::fabs(best->value - value))
            best = &n;
    return best->name;
}

} // namespace

const char *clientWeightName(double weight)
{
    return nearest(weights, weight);
}

const char *clientWidthName(int width)
{
    return nearest(widths, width);
}

const char *clientSpacingLetter(int spacing)
{
    switch (spacing) {
    case FC_MONO:
        return "m";
    case FC_CHARCELL:
        return "c";
    case FC_DUAL:
        return "d";
    default:
        return "p";
    }
}

const char *clientSlantLetter(int slant)
{
    if (slant >= FC_SLANT_OBLIQUE)
        return "o";
    return slant >= FC_SLANT_ITALIC ? "i" : "r";
}

/* ---------------------------------------------------------------------------
 * The listing.
 */

ClientFontListing::ClientFontListing(std::vector<ClientFace> listed) : faces(std::move(listed)) {}

ClientFontListing::~ClientFontListing()
{
    for (ClientFace &face : faces) {
        if (face.charset)
            FcCharSetDestroy(face.charset);
        if (face.pattern)
            FcPatternDestroy(face.pattern);
    }
}

bool ClientFontListing::fields(size_t index, FontFieldValues *values) const
{
    for (int f = 0; f < fontFieldCount; f++)
        (*values)[f] = faces[index].fields[f];
    return true;
}

bool ClientFontListing::languages(size_t index, std::vector<std::string_view> *codes) const
{
    const std::vector<std::string> &languages = faces[index].languages;
    codes->assign(languages.begin(), languages.end());
    return !languages.empty();
}

/* ---------------------------------------------------------------------------
 * A face opened.
 */

int clientPixelSize(Display *display, int screen, double points)
{
    FcPattern *request = FcPatternCreate();
    XftDefaultSubstitute(display, screen, request);
    double dpi = 75;
    FcPatternGetDouble(request, FC_DPI, 0, &dpi);
    FcPatternDestroy(request);
    return std::max(1, static_cast<int>(std::lround(points * dpi / 72.0)));
}

/* The file and index fontconfig matches `name` to. */
static std::pair<std::string, int> matchedFile(const std::string &name);

namespace {

/* `face` opened at `pixels` on `display`; null when Xft cannot open its file. */
XftFont *openFace(Display *display, const ClientFace &face, int pixels)
{
    if (!face.pattern)
        return nullptr;
    FcPattern *request = FcPatternCreate();
    FcPatternAddDouble(request, FC_PIXEL_SIZE, pixels);
    XftDefaultSubstitute(display, DefaultScreen(display), request);
    FcPattern *ready = FcFontRenderPrepare(nullptr, request, face.pattern);
    FcPatternDestroy(request);
    if (!ready)
        return nullptr;
    /* Xft takes the pattern on success; on failure it is still the caller's. */
    XftFont *font = XftFontOpenPattern(display, ready);
    if (!font)
        FcPatternDestroy(ready);
    return font;
}

/*
 * What `font` came at: the pixels per em of its FreeType size (a face of
 * bitmaps gets the strike Xft chose, whatever was asked), else the size its
 * pattern says; and, for a file without outlines, the sizes of its strikes.
 */
int openedPixels(XftFont *font, int asked, std::vector<int> *strikes)
{
    double size = asked;
    FcPatternGetDouble(font->pattern, FC_PIXEL_SIZE, 0, &size);
    int pixels = static_cast<int>(std::lround(size));
    if (FT_Face face = XftLockFace(font)) {
        if (face->size && face->size->metrics.y_ppem)
            pixels = face->size->metrics.y_ppem;
        if (!FT_IS_SCALABLE(face))
            for (int i = 0; i < face->num_fixed_sizes; i++)
                strikes->push_back(static_cast<int>((face->available_sizes[i].y_ppem + 32) >> 6));
        XftUnlockFace(font);
    }
    std::sort(strikes->begin(), strikes->end());
    strikes->erase(std::unique(strikes->begin(), strikes->end()), strikes->end());
    return pixels;
}

/* Of `sizes` (ascending, not empty), the nearest `pixels`; the smaller of two as near. */
template <typename T, typename SizeOf>
const T &nearestSize(const std::vector<T> &sizes, int pixels, SizeOf sizeOf)
{
    const T *best = &sizes.front();
    for (const T &s : sizes)
        if (std::abs(sizeOf(s) - pixels) < std::abs(sizeOf(*best) - pixels))
            best = &s;
    return *best;
}

/*
 * Face `index` of `listing` opened with Xft at a pixel size: the listed
 * pattern prepared for rendering with a request of the size and Xft's
 * render options (XftDefaultSubstitute), then XftFontOpenPattern.  It holds
 * one reference to the XftFont, closed with it.
 */
class ClientOpenFont : public OpenFont {
public:
    ClientOpenFont(Display *display, const ClientFontListing &listing, size_t index,
                   std::string name, XftFont *font, int asked)
        : display(display), listing(listing), index(index), name(std::move(name)), font(font)
    {
        pixels = openedPixels(font, asked, &strikes);
        asked_ = pixels == asked ? 0 : asked;
    }
    ~ClientOpenFont() override { XftFontClose(display, font); }
    ClientOpenFont(const ClientOpenFont &) = delete;
    ClientOpenFont &operator=(const ClientOpenFont &) = delete;

    const std::string &fullName() const override { return name; }
    int pixelSize() const override { return pixels; }
    bool scalable() const override { return face().scalable && strikes.empty(); }
    std::unique_ptr<OpenFont> atPixelSize(int size) const override;
    XftFont *clientFont() const override { return font; }
    const FcCharSet *characters() const override { return face().charset; }
    std::string source() const override
    {
        const ClientFace &f = face();
        return f.index ? f.file + ", index " + std::to_string(f.index) : f.file;
    }
    int askedPixelSize() const override { return asked_; }
    std::vector<int> ownPixelSizes() const override
    {
        if (face().scalable || face().ownSizes.empty())
            return strikes;
        std::vector<int> sizes;
        for (const auto &own : face().ownSizes)
            sizes.push_back(own.first);
        return sizes;
    }

    static int defaultPixels(Display *display)
    {
        return clientPixelSize(display, DefaultScreen(display), clientSamplePoints);
    }

private:
    const ClientFace &face() const { return listing.face(index); }
    /* The name of face `opened` of the listing at `size`, other than its sample's first. */
    std::string sizedName(size_t opened, int size) const;

    Display *display;
    const ClientFontListing &listing;
    size_t index;
    std::string name;
    XftFont *font;
    int pixels = 0, asked_ = 0;
    std::vector<int> strikes; /* of a file without outlines */
};

std::string ClientOpenFont::sizedName(size_t opened, int size) const
{
    const std::string pixelSize = ":pixelsize=" + std::to_string(size);
    const ClientFace &f = listing.face(opened);
    if (f.scalable)
        return f.label + pixelSize;
    std::string plain = escapedFontconfigText(f.family) + ":style=" +
                        escapedFontconfigText(f.style);
    if (matchedFile(plain + pixelSize) == std::make_pair(f.file, f.index))
        return plain + pixelSize;
    plain += ":file=" + escapedFontconfigText(f.file);
    if (f.index)
        plain += ":index=" + std::to_string(f.index);
    return plain + pixelSize;
}

} // namespace

std::unique_ptr<OpenFont> ClientOpenFont::atPixelSize(int size) const
{
    /* A face of fixed sizes: the file of its own size nearest, at that size. */
    size_t opened = index;
    const std::vector<std::pair<int, size_t>> &own = face().ownSizes;
    if (!face().scalable && !own.empty()) {
        const auto &nearest = nearestSize(own, size, [](const auto &s) { return s.first; });
        opened = nearest.second;
        size = nearest.first;
    } else if (!strikes.empty()) {
        size = nearestSize(strikes, size, [](int s) { return s; });
    }
    XftFont *font = openFace(display, listing.face(opened), size);
    if (!font)
        return nullptr;
    auto sized = std::make_unique<ClientOpenFont>(display, listing, opened, "", font, size);
    sized->name = sizedName(opened, sized->pixels);
    return sized;
}

std::unique_ptr<OpenFont> ClientFontListing::open(Display *display, size_t index,
                                                  const char *name) const
{
    const ClientFace &face = faces[index];
    int pixels = ClientOpenFont::defaultPixels(display);
    XftFont *font = openFace(display, face, pixels);
    if (!font)
        return nullptr;
    return std::make_unique<ClientOpenFont>(display, *this, index, name ? name : face.label,
                                            font, pixels);
}

static std::string stringOf(FcPattern *pattern, const char *object, int n = 0)
{
    FcChar8 *value = nullptr;
    if (FcPatternGetString(pattern, object, n, &value) != FcResultMatch || !value)
        return "";
    return reinterpret_cast<const char *>(value);
}

static std::string trimmed(const std::string &text)
{
    size_t from = text.find_first_not_of(" \t");
    if (from == std::string::npos)
        return "";
    size_t to = text.find_last_not_of(" \t");
    return text.substr(from, to - from + 1);
}

/*
 * The language codes of each language set read so far, sorted: the faces of
 * a family share one set, so each set is read once, the others found by
 * their hash and compared with it (FcLangSetEqual), and its faces share its
 * codes (fontconfig's FcLangSetGetLangs costs as much as the square of the
 * set's size: each code is looked for among those added before).
 * Each set has its number, in the order first met.
 */
class LanguageSets {
public:
    LanguageSets() = default;
    LanguageSets(const LanguageSets &) = delete;
    LanguageSets &operator=(const LanguageSets &) = delete;
    ~LanguageSets()
    {
        for (auto &read : sets)
            FcLangSetDestroy(read.first);
    }

    LanguageCodes codes(const FcLangSet *langs, int *number)
    {
        std::vector<int> &same = byHash[FcLangSetHash(langs)];
        for (int n : same)
            if (FcLangSetEqual(sets[n].first, langs)) {
                *number = n;
                return sets[n].second;
            }
        auto codes = std::make_shared<std::vector<std::string>>();
        FcStrSet *set = FcLangSetGetLangs(langs);
        FcStrList *list = FcStrListCreate(set);
        while (FcChar8 *lang = FcStrListNext(list))
            codes->emplace_back(reinterpret_cast<const char *>(lang));
        FcStrListDone(list);
        FcStrSetDestroy(set);
        std::sort(codes->begin(), codes->end());
        sets.emplace_back(FcLangSetCopy(langs), LanguageCodes(std::move(codes)));
        *number = static_cast<int>(sets.size() - 1);
        same.push_back(*number);
        return sets.back().second;
    }

private:
    std::vector<std::pair<FcLangSet *, LanguageCodes>> sets;
    std::unordered_map<FcChar32, std::vector<int>> byHash;
};

static ClientFace faceOf(FcPattern *pattern, LanguageSets *languageSets)
{
    ClientFace face;
    face.family = stringOf(pattern, FC_FAMILY);
    face.style = stringOf(pattern, FC_STYLE);
    face.file = stringOf(pattern, FC_FILE);
    FcPatternGetInteger(pattern, FC_INDEX, 0, &face.index);
    face.label = escapedFontconfigText(face.family) + ":style=" + escapedFontconfigText(face.style);

    double weight = FC_WEIGHT_REGULAR;
    FcPatternGetDouble(pattern, FC_WEIGHT, 0, &weight); /* an integer too, as a double */
    int slant = FC_SLANT_ROMAN, width = FC_WIDTH_NORMAL, spacing = FC_PROPORTIONAL;
    FcPatternGetInteger(pattern, FC_SLANT, 0, &slant);
    FcPatternGetInteger(pattern, FC_WIDTH, 0, &width);
    FcPatternGetInteger(pattern, FC_SPACING, 0, &spacing);
    FcBool scalable = FcTrue;
    FcPatternGetBool(pattern, FC_SCALABLE, 0, &scalable);
    face.scalable = scalable;
    FcPatternGetDouble(pattern, FC_PIXEL_SIZE, 0, &face.pixelSize);
    double size = 0;
    for (int n = 0; !face.scalable && FcPatternGetDouble(pattern, FC_PIXEL_SIZE, n, &size) ==
                                          FcResultMatch; n++)
        face.pixelSizes.push_back(static_cast<int>(std::lround(size)));
    std::sort(face.pixelSizes.begin(), face.pixelSizes.end());
    face.pixelSizes.erase(std::unique(face.pixelSizes.begin(), face.pixelSizes.end()),
                          face.pixelSizes.end());

    face.fields[fieldFoundry] = trimmed(stringOf(pattern, FC_FOUNDRY));
    face.fields[fieldFamily] = face.family;
    face.fields[fieldWeight] = clientWeightName(weight);
    face.fields[fieldSlant] = clientSlantLetter(slant);
    face.fields[fieldSetwidth] = clientWidthName(width);
    face.fields[fieldPixels] =
        face.scalable || face.pixelSize <= 0 ? "0" : std::to_string(std::lround(face.pixelSize));
    face.fields[fieldSpacing] = clientSpacingLetter(spacing);
    face.fields[fieldCharset] = "iso10646-1";

    FcCharSet *charset = nullptr;
    if (FcPatternGetCharSet(pattern, FC_CHARSET, 0, &charset) == FcResultMatch && charset)
        face.charset = FcCharSetCopy(charset);
    FcLangSet *langs = nullptr;
    int set = -1;
    if (FcPatternGetLangSet(pattern, FC_LANG, 0, &langs) == FcResultMatch && langs)
        face.languages = languageSets->codes(langs, &set);
    if (!face.languages.empty())
        face.languageSet = set;
    return face;
}

/* `name` parsed and completed as a program's match would (null if it does not parse). */
static FcPattern *substitutedPattern(const std::string &name)
{
    FcPattern *pattern = FcNameParse(reinterpret_cast<const FcChar8 *>(name.c_str()));
    if (!pattern)
        return nullptr;
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    return pattern;
}

/* The file and index of `font` ("" and 0 for none). */
static std::pair<std::string, int> fileAndIndex(FcPattern *font)
{
    std::pair<std::string, int> found{"", 0};
    if (font) {
        found.first = stringOf(font, FC_FILE);
        FcPatternGetInteger(font, FC_INDEX, 0, &found.second);
    }
    return found;
}

/* The file and index FcFontMatch gives a completed `pattern`. */
static std::pair<std::string, int> fontMatchOf(FcPattern *pattern)
{
    FcResult result = FcResultNoMatch;
    FcPattern *match = FcFontMatch(nullptr, pattern, &result);
    std::pair<std::string, int> found = fileAndIndex(match);
    if (match)
        FcPatternDestroy(match);
    return found;
}

/* The file and index fontconfig matches `name` to. */
static std::pair<std::string, int> matchedFile(const std::string &name)
{
    FcPattern *pattern = substitutedPattern(name);
    if (!pattern)
        return {"", 0};
    std::pair<std::string, int> found = fontMatchOf(pattern);
    FcPatternDestroy(pattern);
    return found;
}

/*
 * fontconfig's FcFontMatch weighs every face of the configuration: on a
 * desktop's 2,580 faces 15 M instructions a name, most of the listing's
 * time where a few dozen names are shared.  A name's match is settled by
 * the faces that can win it: fontconfig weighs a file first, then a few
 * objects (fontformat, variable, scalable, color, foundry, charset), then
 * the family.  A name with ":file=" is won by a face of that file; a name
 * without, by a face of its first family wherever that face also takes
 * the objects before the family as asked (no face can do better on them).
 * So the matcher gives FcFontSetMatch those faces alone, in fontconfig's
 * own order, and asks FcFontMatch where the winner cannot be known so.
 */
class FaceMatcher {
public:
    /* Ready for names of `families` (their faces) and of `files` (their faces). */
    FaceMatcher(const std::vector<std::string> &families, const std::vector<std::string> &files)
    {
        for (const std::string &family : families)
            byFamily[familyKey(reinterpret_cast<const FcChar8 *>(family.c_str()))];
        for (const std::string &file : files)
            byFile[file];
        std::string key;
        for (FcSetName which : {FcSetSystem, FcSetApplication}) {
            FcFontSet *set = FcConfigGetFonts(nullptr, which);
            for (int i = 0; set && i < set->nfont; i++) {
                FcPattern *font = set->fonts[i];
                FcChar8 *text = nullptr;
                if (FcPatternGetString(font, FC_FILE, 0, &text) == FcResultMatch) {
                    auto found = byFile.find(reinterpret_cast<const char *>(text));
                    if (found != byFile.end())
                        found->second.push_back(font);
                }
                for (int n = 0; FcPatternGetString(font, FC_FAMILY, n, &text) == FcResultMatch; n++) {
                    familyKey(text, &key);
                    auto found = byFamily.find(key);
                    /* A face whose families share a key is there once. */
                    if (found != byFamily.end() &&
                        (found->second.empty() || found->second.back() != font))
                        found->second.push_back(font);
                }
            }
        }
    }

    /* The faces fontconfig knows in `file`. */
    size_t facesIn(const std::string &file) const
    {
        auto found = byFile.find(file);
        return found == byFile.end() ? 0 : found->second.size();
    }

    /* The file and index fontconfig matches `name` to, as FcFontMatch would. */
    std::pair<std::string, int> match(const std::string &name) const
    {
        FcPattern *pattern = substitutedPattern(name);
        if (!pattern)
            return {"", 0};
        FcPattern *winner = nullptr;
        FcChar8 *file = nullptr, *family = nullptr;
        const std::vector<FcPattern *> *candidates = nullptr;
        if (FcPatternGetString(pattern, FC_FILE, 0, &file) == FcResultMatch)
            candidates = find(byFile, reinterpret_cast<const char *>(file));
        else if (FcPatternGetString(pattern, FC_FAMILY, 0, &family) == FcResultMatch)
            candidates = find(byFamily, familyKey(family));
        if (candidates) {
            winner = bestOf(*candidates, pattern);
            if (winner && !file && !takesFamilyAsAsked(winner, pattern, family))
                winner = nullptr;
        }
        std::pair<std::string, int> found = winner ? fileAndIndex(winner) : fontMatchOf(pattern);
        FcPatternDestroy(pattern);
        return found;
    }

private:
    /* Coarser than fontconfig's likeness of families (blanks and case): ASCII letters and digits. */
    static void familyKey(const FcChar8 *family, std::string *key)
    {
        key->clear();
        for (const FcChar8 *c = family; *c; c++)
            if (*c < 0x80 && std::isalnum(*c))
                *key += static_cast<char>(std::tolower(*c));
    }
    static std::string familyKey(const FcChar8 *family)
    {
        std::string key;
        familyKey(family, &key);
        return key;
    }

    static const std::vector<FcPattern *> *find(
        const std::unordered_map<std::string, std::vector<FcPattern *>> &map, const std::string &key)
    {
        auto found = map.find(key);
        return found == map.end() ? nullptr : &found->second;
    }

    /* FcFontSetMatch over `candidates` alone; the candidate itself, not the prepared pattern. */
    static FcPattern *bestOf(const std::vector<FcPattern *> &candidates, FcPattern *pattern)
    {
        FcFontSet *set = FcFontSetCreate();
        for (FcPattern *font : candidates) {
            FcPatternReference(font);
            FcFontSetAdd(set, font);
        }
        FcResult result = FcResultNoMatch;
        FcPattern *prepared = FcFontSetMatch(nullptr, &set, 1, pattern, &result);
        FcPattern *winner = nullptr;
        if (prepared) {
            const std::pair<std::string, int> won = fileAndIndex(prepared);
            for (FcPattern *font : candidates)
                if (fileAndIndex(font) == won) {
                    winner = font;
                    break;
                }
            FcPatternDestroy(prepared);
        }
        FcFontSetDestroy(set);
        return winner;
    }

    /* Alike for fontconfig whichever way it compares families: equal but for ASCII case. */
    static bool sameFamily(const FcChar8 *a, const FcChar8 *b)
    {
        for (; *a && *b; a++, b++)
            if (*a != *b && (*a >= 0x80 || std::tolower(*a) != std::tolower(*b)))
                return false;
        return *a == *b;
    }

    /*
     * Whether no face can beat `winner` before the family is weighed: it
     * has the family asked first, and each object weighed before the
     * family that the pattern asks for it has as asked (or has not at all,
     * which fontconfig does not count against it).
     */
    static bool takesFamilyAsAsked(FcPattern *winner, FcPattern *pattern, const FcChar8 *family)
    {
        bool hasFamily = false;
        FcChar8 *own = nullptr;
        for (int n = 0; !hasFamily && FcPatternGetString(winner, FC_FAMILY, n, &own) == FcResultMatch; n++)
            hasFamily = sameFamily(own, family);
        if (!hasFamily)
            return false;
        static const char *const before[] = {
            FC_FONTFORMAT, FC_VARIABLE, FC_SCALABLE, FC_COLOR, FC_FOUNDRY, FC_CHARSET,
#ifdef FC_FONT_WRAPPER
            FC_FONT_WRAPPER,
#endif
        };
        for (const char *object : before) {
            FcValue asked, has;
            if (FcPatternGet(pattern, object, 0, &asked) != FcResultMatch ||
                FcPatternGet(winner, object, 0, &has) != FcResultMatch)
                continue;
            bool same = false;
            if (asked.type == FcTypeCharSet && has.type == FcTypeCharSet)
                same = FcCharSetIsSubset(asked.u.c, has.u.c);
            else if (asked.type == FcTypeString && has.type == FcTypeString)
                same = FcStrCmpIgnoreCase(asked.u.s, has.u.s) == 0;
            else
                same = FcValueEqual(asked, has);
            if (!same)
                return false;
        }
        return true;
    }

    std::unordered_map<std::string, std::vector<FcPattern *>> byFile, byFamily;
};

/*
 * Faces that share their first family and style: where fontconfig matches
 * a face's name to another file, the name gets the file (and the index
 * where that is not enough).  Only these groups are matched, and the name
 * the faces of a group share once.  A file comes first of everything
 * fontconfig's match weighs, so that a name with ":file=" matches a face of
 * that file: where fontconfig knows one face in the file, the name with
 * the file is that face's without asking.
 */
static void settleSharedNames(std::vector<ClientFace> *faces)
{
    std::map<std::string, std::vector<size_t>> groups;
    for (size_t i = 0; i < faces->size(); i++)
        groups[(*faces)[i].label].push_back(i);
    std::vector<std::string> families, files;
    for (auto &group : groups)
        if (group.second.size() > 1)
            for (size_t i : group.second) {
                families.push_back((*faces)[i].family);
                files.push_back((*faces)[i].file);
            }
    if (families.empty())
        return;
    const FaceMatcher matcher(families, files);
    for (auto &group : groups) {
        if (group.second.size() < 2)
            continue;
        const std::pair<std::string, int> matched = matcher.match(group.first);
        for (size_t i : group.second) {
            ClientFace &face = (*faces)[i];
            if (matched.first == face.file && matched.second == face.index)
                continue;
            face.label += ":file=" + escapedFontconfigText(face.file);
            if (matcher.facesIn(face.file) == 1)
                continue;
            std::pair<std::string, int> found = matcher.match(face.label);
            if (found.first != face.file || found.second != face.index)
                face.label += ":index=" + std::to_string(face.index);
        }
    }
}

/*
 * fontconfig lists faces in the order it found their files, which differs
 * from one file system to another: the list shows them by family, then
 * style, case not counting, then by file and index.
 */
static std::string lowered(const std::string &text)
{
    std::string lower(text);
    for (char &c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

/* Each face's keys made once, and the faces moved once, to their places. */
static void sortFaces(std::vector<ClientFace> *faces)
{
    std::vector<std::pair<std::string, std::string>> keys;
    keys.reserve(faces->size());
    for (const ClientFace &face : *faces)
        keys.emplace_back(lowered(face.family), lowered(face.style));
    std::vector<size_t> order(faces->size());
    for (size_t i = 0; i < order.size(); i++)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (keys[a] != keys[b])
            return keys[a] < keys[b];
        const ClientFace &x = (*faces)[a], &y = (*faces)[b];
        if (x.file != y.file)
            return x.file < y.file;
        return x.index < y.index;
    });
    std::vector<ClientFace> sorted;
    sorted.reserve(faces->size());
    for (size_t i : order)
        sorted.push_back(std::move((*faces)[i]));
    faces->swap(sorted);
}

/*
 * The sizes of each fixed-size face: its own and those of the other
 * fixed-size faces of its family and style; a size two files have is the
 * face's own where it has it, else the first file's.
 */
static void gatherOwnSizes(std::vector<ClientFace> *faces)
{
    std::map<std::pair<std::string, std::string>, std::vector<size_t>> groups;
    for (size_t i = 0; i < faces->size(); i++)
        if (!(*faces)[i].scalable)
            groups[{(*faces)[i].family, (*faces)[i].style}].push_back(i);
    for (auto &group : groups) {
        for (size_t i : group.second) {
            std::map<int, size_t> sizes;
            for (int pixels : (*faces)[i].pixelSizes)
                sizes[pixels] = i;
            for (size_t other : group.second)
                for (int pixels : (*faces)[other].pixelSizes)
                    sizes.emplace(pixels, other);
            (*faces)[i].ownSizes.assign(sizes.begin(), sizes.end());
        }
    }
}

std::unique_ptr<ClientFontListing> listClientFonts(const char *pattern, std::string *problem)
{
    if (!FcInit()) {
        *problem = "fontconfig cannot start";
        return nullptr;
    }
    FcPattern *asked = FcNameParse(reinterpret_cast<const FcChar8 *>(pattern ? pattern : ":"));
    if (!asked) {
        *problem = std::string("clientFontPattern \"") + (pattern ? pattern : "") +
                   "\" is not a fontconfig pattern";
        return nullptr;
    }
    FcObjectSet *objects =
        FcObjectSetBuild(FC_FAMILY, FC_STYLE, FC_FOUNDRY, FC_WEIGHT, FC_SLANT, FC_WIDTH,
                         FC_SPACING, FC_SCALABLE, FC_PIXEL_SIZE, FC_FILE, FC_INDEX, FC_CHARSET,
                         FC_LANG, static_cast<char *>(nullptr));
    FcFontSet *set = FcFontList(nullptr, asked, objects);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(asked);
    std::vector<ClientFace> faces;
    if (set) {
        faces.reserve(set->nfont);
        LanguageSets languageSets;
        for (int i = 0; i < set->nfont; i++) {
            faces.push_back(faceOf(set->fonts[i], &languageSets));
            FcPatternReference(set->fonts[i]);
            faces.back().pattern = set->fonts[i];
        }
        FcFontSetDestroy(set);
    }
    sortFaces(&faces);
    settleSharedNames(&faces);
    gatherOwnSizes(&faces);
    return std::make_unique<ClientFontListing>(std::move(faces));
}

/* ---------------------------------------------------------------------------
 * A face's characters and glyphs, for its glyph window.
 */

/* Calls `each` with the base and the 256 bits of each page of `charset` that holds a character. */
template <typename Each> static void walkPages(const FcCharSet *charset, Each each)
{
    if (!charset)
        return;
    FcChar32 map[FC_CHARSET_MAP_SIZE];
    FcChar32 next = 0;
    for (FcChar32 base = FcCharSetFirstPage(charset, map, &next); base != FC_CHARSET_DONE;
         base = FcCharSetNextPage(charset, map, &next)) {
        bool any = false;
        for (FcChar32 word : map)
            any = any || word;
        if (any)
            each(base, map);
    }
}

std::vector<unsigned> charsetPages(const FcCharSet *charset)
{
    std::vector<unsigned> pages;
    walkPages(charset, [&](FcChar32 base, const FcChar32 *) { pages.push_back(base >> 8); });
    return pages;
}

std::vector<uint32_t> charsetCodePoints(const FcCharSet *charset)
{
    std::vector<uint32_t> codePoints;
    walkPages(charset, [&](FcChar32 base, const FcChar32 *map) {
        for (int word = 0; word < FC_CHARSET_MAP_SIZE; word++)
            for (FcChar32 bits = map[word]; bits; bits &= bits - 1)
                codePoints.push_back(base + FcChar32(word) * 32 + FcChar32(__builtin_ctz(bits)));
    });
    return codePoints;
}

bool charsetEnds(const FcCharSet *charset, uint32_t *first, uint32_t *last)
{
    bool found = false;
    walkPages(charset, [&](FcChar32 base, const FcChar32 *map) {
        for (int word = 0; word < FC_CHARSET_MAP_SIZE; word++) {
            if (!map[word])
                continue;
            uint32_t low = base + FcChar32(word) * 32 + FcChar32(__builtin_ctz(map[word]));
            uint32_t high = base + FcChar32(word) * 32 + 31 - FcChar32(__builtin_clz(map[word]));
            if (!found)
                *first = low;
            *last = high;
            found = true;
        }
    });
    return found;
}

GlyphExtents clientGlyphExtents(Display *display, XftFont *font, uint32_t codePoint)
{
    XGlyphInfo ink = {};
    FcChar32 c = codePoint;
    XftTextExtents32(display, font, &c, 1, &ink);
    GlyphExtents extents;
    extents.width = ink.xOff;
    extents.left = -ink.x;
    extents.right = int(ink.width) - ink.x;
    extents.ascent = ink.y;
    extents.descent = int(ink.height) - ink.y;
    return extents;
}

bool unreachedGlyphs(XftFont *font, long *glyphs, long *unreached)
{
    FT_Face face = font ? XftLockFace(font) : nullptr;
    if (!face)
        return false;
    std::vector<bool> reached(size_t(std::max<FT_Long>(face->num_glyphs, 0)));
    long count = 0;
    FT_UInt index = 0;
    for (FT_ULong c = FT_Get_First_Char(face, &index); index != 0;
         c = FT_Get_Next_Char(face, c, &index))
        if (index < reached.size() && !reached[index]) {
            reached[index] = true;
            count++;
        }
    *glyphs = long(reached.size());
    *unreached = *glyphs - count;
    XftUnlockFace(font);
    return true;
}

XftFont *clientFontAtPixels(Display *display, XftFont *font, double pixels)
{
    FcPattern *pattern = FcPatternDuplicate(font->pattern);
    FcPatternDel(pattern, FC_PIXEL_SIZE);
    FcPatternAddDouble(pattern, FC_PIXEL_SIZE, pixels);
    FcPatternDel(pattern, FC_SIZE);
    /* Xft takes the pattern on success; on failure it is still the caller's. */
    XftFont *sized = XftFontOpenPattern(display, pattern);
    if (!sized)
        FcPatternDestroy(pattern);
    return sized;
}

XftFont *clientFontFor(Display *display, const char *text, double pixels, bool wholly)
{
    FcCharSet *characters = FcCharSetCreate();
    const FcChar8 *p = reinterpret_cast<const FcChar8 *>(text);
    int left = static_cast<int>(strlen(text));
    while (left > 0) {
        FcChar32 c = 0;
        int length = FcUtf8ToUcs4(p, &c, left);
        if (length <= 0) {
            FcCharSetDestroy(characters);
            return nullptr;
        }
        FcCharSetAddChar(characters, c);
        p += length;
        left -= length;
    }
    FcPattern *pattern = FcPatternCreate();
    FcPatternAddCharSet(pattern, FC_CHARSET, characters);
    FcPatternAddDouble(pattern, FC_PIXEL_SIZE, pixels);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    XftDefaultSubstitute(display, DefaultScreen(display), pattern);
    FcResult result = FcResultNoMatch;
    FcPattern *match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    /* The best match may lack some of them. */
    FcCharSet *has = nullptr;
    if (wholly && match &&
        (FcPatternGetCharSet(match, FC_CHARSET, 0, &has) != FcResultMatch ||
         !FcCharSetIsSubset(characters, has))) {
        FcPatternDestroy(match);
        match = nullptr;
    }
    FcCharSetDestroy(characters);
    /* Xft takes the pattern on success; on failure it is still ours. */
    XftFont *font = match ? XftFontOpenPattern(display, match) : nullptr;
    if (!font && match)
        FcPatternDestroy(match);
    return font;
}

std::vector<std::string> clientLanguages(XftFont *font)
{
    std::vector<std::string> codes;
    FcLangSet *languages = nullptr;
    if (!font || FcPatternGetLangSet(font->pattern, FC_LANG, 0, &languages) != FcResultMatch)
        return codes;
    FcStrSet *set = FcLangSetGetLangs(languages);
    FcStrList *list = set ? FcStrListCreate(set) : nullptr;
    for (FcChar8 *code; list && (code = FcStrListNext(list));)
        codes.emplace_back(reinterpret_cast<const char *>(code));
    if (list)
        FcStrListDone(list);
    if (set)
        FcStrSetDestroy(set);
    std::sort(codes.begin(), codes.end());
    return codes;
}

CharacterAnswer ClientFontListing::hasCharacter(size_t index, int32_t codePoint) const
{
    const FcCharSet *charset = faces[index].charset;
    bool has = charset && codePoint >= 0 &&
               FcCharSetHasChar(charset, static_cast<FcChar32>(codePoint));
    return has ? CharacterAnswer::has : CharacterAnswer::hasNot;
}
