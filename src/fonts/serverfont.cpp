/*
 * serverfont.cpp - the X server's fonts as a kind of font, declared in
 * serverfont.h: the listing holds the ListFonts reply for as long as the
 * list lasts, and an entry opens by the name its button shows.
 */
#include "fonts/serverfont.h"

#include "fonts/glyphmap.h"
#include "fonts/xlfd.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <string>

/*
 * ListFonts carries its count in 16 bits and Xlib truncates larger values
 * (65536 would ask for no names at all), so larger counts ask for the most
 * one request can bring.
 */
int listFontsCount(int maxFont)
{
    return maxFont > maxListFontsCount ? maxListFontsCount : maxFont;
}

/* ---------------------------------------------------------------------------
 * The listing.
 */

namespace {

class ServerFontListing : public FontListing {
public:
    ServerFontListing(char **names, int count) : names(names), count(count) {}
    ~ServerFontListing() override { XFreeFontNames(names); }
    ServerFontListing(const ServerFontListing &) = delete;
    ServerFontListing &operator=(const ServerFontListing &) = delete;

    size_t size() const override { return static_cast<size_t>(count); }
    const char *label(size_t index) const override { return names[index]; }
    bool fields(size_t index, FontFieldValues *values) const override
    {
        return xlfdFieldValues(names[index], values);
    }
    const char *kind(size_t) const override { return "server"; }
    CharacterAnswer hasCharacter(size_t index, int32_t codePoint) const override;
    std::unique_ptr<OpenFont> open(Display *display, size_t, const char *name) const override
    {
        return openServerFont(display, name);
    }

private:
    const CharsetMap &charsetMap(std::string_view charset) const;

    char **names;
    int count;
    /* The glyph window's maps, by charset in lower case, made as they are first asked for. */
    mutable std::map<std::string, std::unique_ptr<CharsetMap>, std::less<>> maps;
};

const CharsetMap &ServerFontListing::charsetMap(std::string_view charset) const
{
    std::string key(charset);
    std::transform(key.begin(), key.end(), key.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    auto at = maps.find(key);
    if (at != maps.end())
        return *at->second;
    size_t dash = key.rfind('-');
    std::string registry = dash == std::string::npos ? key : key.substr(0, dash);
    std::string encoding = dash == std::string::npos ? std::string() : key.substr(dash + 1);
    return *maps.emplace(key, std::make_unique<CharsetMap>(registry, encoding)).first->second;
}

/*
 * Out when the charset's map has no code for the character; otherwise the
 * font may still have a hole there, and only its metrics tell.
 */
CharacterAnswer ServerFontListing::hasCharacter(size_t index, int32_t codePoint) const
{
    FontFieldValues values;
    if (!fields(index, &values) || values[fieldCharset].empty())
        return CharacterAnswer::inDoubt;
    const CharsetMap &map = charsetMap(values[fieldCharset]);
    if (!map.unicode())
        return CharacterAnswer::inDoubt;
    return map.fromUnicode(codePoint) < 0 ? CharacterAnswer::hasNot : CharacterAnswer::inDoubt;
}

} // namespace

std::unique_ptr<FontListing> listServerFonts(Display *display, const char *pattern, int asked)
{
    int count = 0;
    char **names = XListFonts(display, pattern, asked, &count);
    if (!names)
        return nullptr;
    return std::make_unique<ServerFontListing>(names, count);
}

/* ---------------------------------------------------------------------------
 * The load.
 */

/*
 * Work-around: XLoadQueryFont absorbs only BadName.  A font the server lists
 * but cannot open for another reason (a corrupt PCF file answers OpenFont
 * with BadAlloc) reaches Xlib's default error handler, which ends the whole
 * program.  For this one load, X errors of the load's own requests are
 * counted instead and the load counts as failed; they are told apart by
 * their serial, from the request number the load starts at.  An error of an
 * earlier request that arrives meanwhile goes to the handler that was
 * installed before (Xlib's default one ends the program as it always did).
 * The load ends in a round trip (QueryFont), so every error of its requests
 * and of those before has arrived when it returns: no XSync is needed.
 */
static unsigned long fontLoadFirstRequest;
static int fontLoadErrors;
static XErrorHandler handlerBeforeFontLoad;

static int countFontLoadError(Display *display, XErrorEvent *error)
{
    if (error->serial >= fontLoadFirstRequest) {
        ++fontLoadErrors;
        return 0;
    }
    return handlerBeforeFontLoad(display, error);
}

static XFontStruct *loadFontCatchingErrors(Display *display, const char *name)
{
    fontLoadErrors = 0;
    fontLoadFirstRequest = NextRequest(display);
    handlerBeforeFontLoad = XSetErrorHandler(countFontLoadError);
    XFontStruct *font = XLoadQueryFont(display, name);
    XSetErrorHandler(handlerBeforeFontLoad);
    if (font && fontLoadErrors) {
        XFreeFont(display, font);
        font = nullptr;
    }
    return font;
}

/*
 * The pixel size of the loaded `font`, whose FONT property is `fullName`
 * ("" when it has none): the name's pixel size, else its PIXEL_SIZE
 * property, else its ascent and descent.
 */
static int loadedPixelSize(Display *display, XFontStruct *font, const std::string &fullName)
{
    if (int pixels = xlfdPixelSizeOf(fullName.c_str()))
        return pixels;
    unsigned long value = 0;
    /* PIXEL_SIZE is among the atoms interned at start-up: no round trip. */
    if (XGetFontProperty(font, XInternAtom(display, "PIXEL_SIZE", False), &value) && value > 0 &&
        value <= 32767)
        return static_cast<int>(value);
    return std::max(font->ascent + font->descent, 1);
}

namespace {

/*
 * A server font as loaded: its QueryFont reply and its property names, and
 * the scalable name it was made from, which other sizes are asked by.
 */
class ServerFont : public OpenFont {
public:
    ServerFont(Display *display, XFontStruct *font, const char *name)
        : display(display), font(font), atoms(fontAtomNames(display, font)),
          full(atoms.font.empty() ? name : atoms.font),
          pixels(loadedPixelSize(display, font, atoms.font))
    {
        if (isScalableName(name))
            scalableName = name;
    }
    ~ServerFont() override { XFreeFont(display, font); }
    ServerFont(const ServerFont &) = delete;
    ServerFont &operator=(const ServerFont &) = delete;

    const std::string &fullName() const override { return full; }
    int pixelSize() const override { return pixels; }
    bool scalable() const override { return !scalableName.empty(); }
    std::unique_ptr<OpenFont> atPixelSize(int size) const override;
    XFontStruct *coreFont() const override { return font; }
    const FontAtomNames *coreProperties() const override { return &atoms; }

    std::string scalableName; /* the listed name of size 0, or "" */

private:
    Display *display;
    XFontStruct *font;
    FontAtomNames atoms;
    std::string full;
    int pixels;
};

/*
 * The scalable name with the pixel size `size` and the point size 0, which
 * the server works out; null when it opens no font of that size (an alias
 * of a name of one size may look scalable).
 */
std::unique_ptr<OpenFont> ServerFont::atPixelSize(int size) const
{
    if (scalableName.empty())
        return nullptr;
    std::string name = nameWithPixelSize(scalableName.c_str(), size);
    XFontStruct *loaded = loadFontCatchingErrors(display, name.c_str());
    if (!loaded)
        return nullptr;
    auto sized = std::make_unique<ServerFont>(display, loaded, name.c_str());
    if (sized->pixelSize() != size)
        return nullptr;
    sized->scalableName = scalableName;
    return sized;
}

} // namespace

std::unique_ptr<OpenFont> openServerFont(Display *display, const char *name)
{
    XFontStruct *font = loadFontCatchingErrors(display, name);
    if (!font)
        return nullptr;
    return std::make_unique<ServerFont>(display, font, name);
}
