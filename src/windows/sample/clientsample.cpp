/*
 * clientsample.cpp - the sample of a client-side face, declared in
 * clientsample.h.
 *
 * The face was opened with Xft (fonts/clientfont.cpp).  Its sample is a
 * compound string whose lines are UTF-8 text components: libXm measures
 * and draws the text of an Xft rendition as UTF-8.  The rendition is handed
 * the XftFont itself (XmNxftFont, XmFONT_IS_XFT), never a name (libXm reads
 * XmNfontName of an Xft rendition as a family alone), and owns it: libXm
 * closes it once the last render table holding it goes, so it gets a
 * reference of its own (XftFontOpenPattern of the font's pattern again,
 * which Xft answers from its cache with the same font, its count raised)
 * and the OpenFont keeps its own.
 *
 * A line is drawn in the face only where the face has every character of
 * it (FcCharSetHasChar); otherwise the lines follow the rules of the
 * iso10646-1 server fonts (message.cpp): the naming line in the dialog's
 * font, then the sentence, else the script samples the face has, else
 * characters of the face's own; a face without any says that it has no
 * printable glyph.
 */
#include "windows/sample/clientsample.h"

#include "toolkit/renditions.h"
#include "toolkit/selection.h" /* latin1FromUtf8 */
#include "windows/appdata.h"
#include "windows/sample/message.h"

#include <X11/Xft/Xft.h>
#include <Xm/Label.h>
#include <Xm/MessageB.h>

#include <cstring>

static String literal(const char *text) { return const_cast<String>(text); }

/* The tag of the face's rendition in the message label's render table. */
static const char clientRenditionTag[] = "client_face";

static const char sentence[] = "The quick brown fox jumps over the lazy dog.";
static const char noGlyphNote[] = "This font has no printable glyph.";

/* How many of its own characters a face shows where it has no sample whole. */
enum { ownCharactersShown = 32 };

/* ---------------------------------------------------------------------------
 * The lines.
 */

static void appendUtf8(std::string *text, FcChar32 c)
{
    FcChar8 bytes[FC_UTF8_MAX_LEN];
    int length = FcUcs4ToUtf8(c, bytes);
    text->append(reinterpret_cast<const char *>(bytes), length);
}

static bool printable(FcChar32 c)
{
    return c > 0x20 && (c < 0x7f || c > 0x9f) && !(c >= 0xd800 && c < 0xe000);
}

/* Whether the face has every character of `text` (UTF-8); text that is not UTF-8 it has not. */
static bool hasAll(const FcCharSet *characters, const std::string &text)
{
    const FcChar8 *p = reinterpret_cast<const FcChar8 *>(text.data());
    int left = static_cast<int>(text.size());
    while (left > 0) {
        FcChar32 c = 0;
        int length = FcUtf8ToUcs4(p, &c, left);
        if (length <= 0 || !characters || !FcCharSetHasChar(characters, c))
            return false;
        p += length;
        left -= length;
    }
    return true;
}

/* The script samples the face has whole, two spaces apart. */
static std::string scriptLine(const FcCharSet *characters)
{
    std::string line;
    for (size_t i = 0; i < scriptSampleCount(); i++) {
        std::string sample;
        for (const char16_t *c = scriptSample(i); *c; c++)
            appendUtf8(&sample, *c);
        if (!hasAll(characters, sample))
            continue;
        if (!line.empty())
            line += hasAll(characters, " ") ? "  " : "";
        line += sample;
    }
    return line;
}

/* The face's printable characters, at most `most`, spread over all it has. */
static std::vector<FcChar32> ownCharacters(const FcCharSet *characters, size_t most)
{
    std::vector<FcChar32> all;
    if (!characters)
        return all;
    FcChar32 map[FC_CHARSET_MAP_SIZE];
    FcChar32 next = 0;
    for (FcChar32 base = FcCharSetFirstPage(characters, map, &next); base != FC_CHARSET_DONE;
         base = FcCharSetNextPage(characters, map, &next))
        for (int word = 0; word < FC_CHARSET_MAP_SIZE; word++)
            for (int bit = 0; bit < 32; bit++)
                if (map[word] & (1u << bit)) {
                    FcChar32 c = base + word * 32 + bit;
                    if (printable(c))
                        all.push_back(c);
                }
    if (all.size() <= most)
        return all;
    std::vector<FcChar32> spread;
    for (size_t i = 0; i < most; i++)
        spread.push_back(all[i * all.size() / most]);
    return spread;
}

static std::vector<ClientSampleLine> ownSampleLines(const FcCharSet *characters, const char *name)
{
    std::vector<ClientSampleLine> lines;
    std::string naming = std::string("This is font ") + name + ".";
    lines.push_back({naming, hasAll(characters, naming)});
    std::vector<FcChar32> own = ownCharacters(characters, ownCharactersShown);
    if (own.empty()) {
        lines.push_back({noGlyphNote, false});
        return lines;
    }
    if (appData.sampleTextUCS && *appData.sampleTextUCS) {
        std::string text = appData.sampleTextUCS;
        for (size_t from = 0;;) {
            size_t to = text.find('\n', from);
            std::string line = text.substr(from, to == std::string::npos ? to : to - from);
            lines.push_back({line, hasAll(characters, line)});
            if (to == std::string::npos)
                break;
            from = to + 1;
        }
        return lines;
    }
    if (hasAll(characters, sentence)) {
        lines.push_back({sentence, true});
        return lines;
    }
    std::string scripts = scriptLine(characters);
    if (scripts.empty()) {
        for (FcChar32 c : own) {
            if (!scripts.empty() && FcCharSetHasChar(characters, ' '))
                scripts += ' ';
            appendUtf8(&scripts, c);
        }
    }
    lines.push_back({scripts, true});
    return lines;
}

/*
 * The characters a list narrowed by the has field asked for, those the face
 * has, go first on the line after the name, drawn in the face.
 */
std::vector<ClientSampleLine> clientSampleLines(const FcCharSet *characters, const char *name,
                                                const std::vector<int32_t> &asked)
{
    std::vector<ClientSampleLine> lines = ownSampleLines(characters, name);
    std::string first;
    for (int32_t c : asked)
        if (c >= 0 && FcCharSetHasChar(characters, static_cast<FcChar32>(c)))
            appendUtf8(&first, static_cast<FcChar32>(c));
    if (first.empty() || lines.size() < 2 || !lines[1].inFace)
        return lines;
    if (FcCharSetHasChar(characters, ' ') && !lines[1].text.empty())
        first += ' ';
    lines[1].text = first + lines[1].text;
    return lines;
}

/* ---------------------------------------------------------------------------
 * The compound string and its render table.
 */

/* The tag of the label's default rendition: the default tag's, else its first; "" for none. */
static std::string defaultTag(XmRenderTable table)
{
    XmStringTag *tags = nullptr;
    int count = table ? XmRenderTableGetTags(table, &tags) : 0;
    std::string tag;
    for (int i = 0; i < count; i++) {
        if (strcmp(tags[i], XmFONTLIST_DEFAULT_TAG) == 0 ||
            (tag.empty() && strcmp(tags[i], clientRenditionTag) != 0))
            tag = tags[i];
        XtFree(tags[i]);
    }
    XtFree(reinterpret_cast<char *>(tags));
    return tag;
}

static XmString lineString(const char *tag, const std::string &text)
{
    XmString s = XmStringComponentCreate(XmSTRING_COMPONENT_TAG, strlen(tag), const_cast<char *>(tag));
    if (text.empty())
        return s;
    return XmStringConcatAndFree(
        s, XmStringComponentCreate(XmSTRING_COMPONENT_TEXT, text.size(),
                                   const_cast<char *>(text.data())));
}

static const char utf8FallbackTag[] = "utf8_fallback";

static bool beyondAscii(const std::string &text)
{
    for (unsigned char c : text)
        if (c >= 0x80)
            return true;
    return false;
}

/* The pixel size of the core font of `table`'s rendition `tag`; 0 when it has none loaded. */
static int corePixels(XmRenderTable table, const std::string &tag)
{
    int pixels = 0;
    if (XmRendition core = XmRenderTableGetRendition(table, const_cast<char *>(tag.c_str()))) {
        if (XFontStruct *font = renditionCoreFont(core))
            pixels = font->ascent + font->descent;
        XmRenditionFree(core);
    }
    return pixels;
}

static bool fallbackIsCore(XmRenderTable table, const std::string &fallback)
{
    return corePixels(table, fallback) > 0;
}

/*
 * Adds to `table` the rendition utf8FallbackTag for the UTF-8 `text`: the
 * Xft face fontconfig matches for its characters at the pixel size of the
 * rendition `fallback`'s font (renditions.h); false where none opens that
 * has every character of it.
 */
static bool addUtf8Fallback(Widget label, XmRenderTable *table, const std::string &fallback,
                            const std::string &text)
{
    XmRenderTable own = utf8TextTable(label, utf8FallbackTag, text.c_str(),
                                      corePixels(*table, fallback));
    XmRendition rendition =
        own ? XmRenderTableGetRendition(own, const_cast<char *>(utf8FallbackTag)) : nullptr;
    if (own)
        XmRenderTableFree(own);
    if (!rendition)
        return false;
    XtPointer face = nullptr;
    Arg arg;
    XtSetArg(arg, XmNxftFont, &face);
    XmRenditionRetrieve(rendition, &arg, 1);
    auto *xft = static_cast<XftFont *>(face);
    bool whole = xft && hasAll(xft->charset, text);
    if (whole)
        *table = XmRenderTableAddRenditions(*table, &rendition, 1, XmMERGE_REPLACE);
    XmRenditionFree(rendition);
    return whole;
}

void showClientSample(Widget dialog, const OpenFont &font, const char *name,
                      const std::vector<int32_t> &asked)
{
    Widget label = XmMessageBoxGetChild(dialog, XmDIALOG_MESSAGE_LABEL);
    Display *display = XtDisplay(dialog);
    XmRenderTable current = nullptr;
    XtVaGetValues(label, XmNrenderTable, &current, nullptr);
    std::string fallback = defaultTag(current);

    /* The rendition's own reference to the face (see above). */
    XftFont *face = font.clientFont();
    XftFont *held = XftFontOpenPattern(display, FcPatternDuplicate(face->pattern));
    XmRendition rendition = createLoadedRendition(label, clientRenditionTag, XmFONT_IS_XFT, held);

    XmRenderTable table = current ? XmRenderTableCopy(current, nullptr, 0) : nullptr;
    table = XmRenderTableAddRenditions(table, &rendition, 1, XmMERGE_REPLACE);
    XmRenditionFree(rendition);

    XmString text = nullptr;
    for (const ClientSampleLine &line : clientSampleLines(font.characters(), name, asked)) {
        if (text)
            text = XmStringConcatAndFree(text, XmStringSeparatorCreate());
        const char *tag = line.inFace || fallback.empty() ? clientRenditionTag : fallback.c_str();
        std::string lineText = line.text;
        /*
         * The dialog's core font draws a byte a character: a line beyond
         * ASCII that the face lacks goes to it in ISO Latin-1, else in an
         * Xft face that has its characters.
         */
        if (tag != clientRenditionTag && beyondAscii(lineText) && fallbackIsCore(table, fallback)) {
            std::string latin1;
            if (latin1FromUtf8(lineText, &latin1))
                lineText = latin1;
            else if (addUtf8Fallback(label, &table, fallback, lineText))
                tag = utf8FallbackTag;
        }
        XmString s = lineString(tag, lineText);
        text = text ? XmStringConcatAndFree(text, s) : s;
    }
    XtVaSetValues(label, XmNrenderTable, table, nullptr);
    XtVaSetValues(dialog, XmNmessageString, text, nullptr);
    XmRenderTableFree(table);
    XmStringFree(text);
}

static XmString sourceText(const OpenFont &font)
{
    std::string source = font.source();
    return XmStringCreateLtoR(const_cast<char *>(source.c_str()), defaultCharset);
}

void setFontSource(Widget box, const OpenFont &font)
{
    Widget label = XtNameToWidget(box, "*font_file");
    if (!label)
        return;
    XmString text = sourceText(font);
    XtVaSetValues(label, XmNlabelString, text, nullptr);
    XmStringFree(text);
}

void addFontSource(Widget area, const OpenFont &font)
{
    XmString text = sourceText(font);
    Arg args[2];
    Cardinal n = 0;
    XtSetArg(args[n], XmNlabelString, text); n++;
    XtSetArg(args[n], XmNalignment, XmALIGNMENT_BEGINNING); n++;
    Widget label = XmCreateLabel(area, literal("font_file"), args, n);
    XtManageChild(label);
    XmStringFree(text);
}
