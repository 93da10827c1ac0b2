/*
 * clientfont.cpp - the client-side fonts, declared in clientfont.h.
 */
#include "fonts/clientfont.h"

#include <X11/Xft/Xft.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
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

namespace {

/*
 * A face opened with Xft at a pixel size: the listed pattern prepared for
 * rendering with a request of the size and Xft's render options
 * (XftDefaultSubstitute), then XftFontOpenPattern.  It holds one reference
 * to the XftFont, closed with it.
 */
class ClientOpenFont : public OpenFont {
public:
    ClientOpenFont(Display *display, const ClientFace &face, std::string label, XftFont *font,
                   int asked)
        : display(display), face(face), label(std::move(label)), font(font)
    {
        double size = asked;
        FcPatternGetDouble(font->pattern, FC_PIXEL_SIZE, 0, &size);
        pixels = static_cast<int>(std::lround(size));
        asked_ = pixels == asked ? 0 : asked;
        name = this->label;
    }
    ~ClientOpenFont() override { XftFontClose(display, font); }
    ClientOpenFont(const ClientOpenFont &) = delete;
    ClientOpenFont &operator=(const ClientOpenFont &) = delete;

    const std::string &fullName() const override { return name; }
    int pixelSize() const override { return pixels; }
    bool scalable() const override { return face.scalable; }
    std::unique_ptr<OpenFont> atPixelSize(int size) const override;
    XftFont *clientFont() const override { return font; }
    const FcCharSet *characters() const override { return face.charset; }
    std::string source() const override
    {
        return face.index ? face.file + ", index " + std::to_string(face.index) : face.file;
    }
    int askedPixelSize() const override { return asked_; }

    /* The name of the face at another size than its sample's first. */
    void setSized() { sized = true, name = label + ":pixelsize=" + std::to_string(pixels); }

    static int defaultPixels(Display *display)
    {
        return clientPixelSize(display, DefaultScreen(display), clientSamplePoints);
    }

private:
    Display *display;
    const ClientFace &face;
    std::string label, name;
    XftFont *font;
    int pixels = 0, asked_ = 0;
    bool sized = false;
};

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

} // namespace

std::unique_ptr<OpenFont> ClientOpenFont::atPixelSize(int size) const
{
    XftFont *opened = openFace(display, face, size);
    if (!opened)
        return nullptr;
    auto sizedFont = std::make_unique<ClientOpenFont>(display, face, label, opened, size);
    sizedFont->setSized();
    return sizedFont;
}

std::unique_ptr<OpenFont> ClientFontListing::open(Display *display, size_t index,
                                                  const char *name) const
{
    const ClientFace &face = faces[index];
    int pixels = ClientOpenFont::defaultPixels(display);
    XftFont *font = openFace(display, face, pixels);
    if (!font)
        return nullptr;
    return std::make_unique<ClientOpenFont>(display, face, name ? name : face.label, font,
                                            pixels);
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

static ClientFace faceOf(FcPattern *pattern)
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
    if (FcPatternGetLangSet(pattern, FC_LANG, 0, &langs) == FcResultMatch && langs) {
        FcStrSet *set = FcLangSetGetLangs(langs);
        FcStrList *list = FcStrListCreate(set);
        while (FcChar8 *lang = FcStrListNext(list))
            face.languages.emplace_back(reinterpret_cast<const char *>(lang));
        FcStrListDone(list);
        FcStrSetDestroy(set);
        std::sort(face.languages.begin(), face.languages.end());
    }
    return face;
}

/* The file and index fontconfig matches `name` to. */
static std::pair<std::string, int> matchedFile(const std::string &name)
{
    FcPattern *pattern = FcNameParse(reinterpret_cast<const FcChar8 *>(name.c_str()));
    if (!pattern)
        return {"", 0};
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern *match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    std::pair<std::string, int> found{"", 0};
    if (match) {
        found.first = stringOf(match, FC_FILE);
        FcPatternGetInteger(match, FC_INDEX, 0, &found.second);
        FcPatternDestroy(match);
    }
    return found;
}

/*
 * Faces that share their first family and style: where fontconfig matches
 * a face's name to another file, the name gets the file (and the index
 * where that is not enough).  Only these groups are matched.
 */
static void settleSharedNames(std::vector<ClientFace> *faces)
{
    std::map<std::string, std::vector<size_t>> groups;
    for (size_t i = 0; i < faces->size(); i++)
        groups[(*faces)[i].label].push_back(i);
    for (auto &group : groups) {
        if (group.second.size() < 2)
            continue;
        for (size_t i : group.second) {
            ClientFace &face = (*faces)[i];
            std::pair<std::string, int> found = matchedFile(face.label);
            if (found.first == face.file && found.second == face.index)
                continue;
            face.label += ":file=" + escapedFontconfigText(face.file);
            found = matchedFile(face.label);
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
static bool lowerBefore(const std::string &a, const std::string &b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
    });
}

static void sortFaces(std::vector<ClientFace> *faces)
{
    std::stable_sort(faces->begin(), faces->end(), [](const ClientFace &a, const ClientFace &b) {
        if (lowerBefore(a.family, b.family) || lowerBefore(b.family, a.family))
            return lowerBefore(a.family, b.family);
        if (lowerBefore(a.style, b.style) || lowerBefore(b.style, a.style))
            return lowerBefore(a.style, b.style);
        if (a.file != b.file)
            return a.file < b.file;
        return a.index < b.index;
    });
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
        for (int i = 0; i < set->nfont; i++) {
            faces.push_back(faceOf(set->fonts[i]));
            FcPatternReference(set->fonts[i]);
            faces.back().pattern = set->fonts[i];
        }
        FcFontSetDestroy(set);
    }
    sortFaces(&faces);
    settleSharedNames(&faces);
    return std::make_unique<ClientFontListing>(std::move(faces));
}

CharacterAnswer ClientFontListing::hasCharacter(size_t index, int32_t codePoint) const
{
    const FcCharSet *charset = faces[index].charset;
    bool has = charset && codePoint >= 0 &&
               FcCharSetHasChar(charset, static_cast<FcChar32>(codePoint));
    return has ? CharacterAnswer::has : CharacterAnswer::hasNot;
}
