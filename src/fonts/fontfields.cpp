/*
 * fontfields.cpp - the fields of XLFD names and their counts, declared in
 * fontfields.h.
 */
#include "fonts/fontfields.h"

#include "fonts/counts.h"
#include "fonts/namematch.h"

#include <unicode/uloc.h>
#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/uspoof.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

const char *const fontFieldNames[fieldBoxCount] = {
    "foundry", "family", "weight", "slant", "setwidth", "pixels", "spacing", "charset",
    "kind", "language",
};

/* Which XLFD field each chosen field is; the charset spans the registry, its "-" and the encoding. */
static const int xlfdField[fontFieldCount] = {
    xlfdFoundry, xlfdFamily, xlfdWeight, xlfdSlant, xlfdSetwidth, xlfdPixelSize, xlfdSpacing,
    xlfdRegistry,
};

bool splitFontName(const char *name, size_t length, FieldSpan fields[fontFieldCount])
{
    FieldSpan xlfd[xlfdFieldCount];
    if (!splitXlfd(name, length, xlfd))
        return false;
    for (int f = 0; f < fontFieldCount; f++)
        fields[f] = xlfd[xlfdField[f]];
    fields[fieldCharset].length = xlfd[xlfdEncoding].at + xlfd[xlfdEncoding].length -
                                  xlfd[xlfdRegistry].at;
    return true;
}

bool xlfdFieldValues(const char *name, FontFieldValues *values)
{
    FieldSpan xlfd[xlfdFieldCount];
    if (!splitXlfd(name, strlen(name), xlfd))
        return false;
    for (int f = 0; f < fontFieldCount; f++)
        (*values)[f] = std::string_view(name + xlfd[xlfdField[f]].at, xlfd[xlfdField[f]].length);
    /* The charset spans the registry, its "-" and the encoding; both empty: "", not "-". */
    const FieldSpan &registry = xlfd[xlfdRegistry], &encoding = xlfd[xlfdEncoding];
    if (registry.length || encoding.length)
        (*values)[fieldCharset] =
            std::string_view(name + registry.at, encoding.at + encoding.length - registry.at);
    else
        (*values)[fieldCharset] = std::string_view();
    return true;
}

FieldChoices noFieldChoices()
{
    FieldChoices choices;
    choices.fill(anyValue);
    return choices;
}

FontFieldIndex::FontFieldIndex(size_t names)
    : known(names, 0), values(names * fontFieldCount, 0), kinds(names, anyValue),
      languageSets(names, -1)
{
}

void FontFieldIndex::grow(size_t names)
{
    if (names <= known.size())
        return;
    known.resize(names, 0);
    values.resize(names * fontFieldCount, 0);
}

void FontFieldIndex::set(size_t index, const char *name)
{
    FontFieldValues values;
    set(index, xlfdFieldValues(name, &values) ? &values : nullptr);
}

void FontFieldIndex::set(size_t index, const FontFieldValues *fields)
{
    set(index, fields, nullptr, nullptr);
}

/* The value of `field` that `text` is, a new one where it is first met (by font `index`). */
int FontFieldIndex::valueOf(int field, std::string_view text, size_t index)
{
    std::string key(text);
    for (char &c : key)
        c = static_cast<char>(lowerLatin1(static_cast<unsigned char>(c)));
    auto found = byKey[field].find(key);
    if (found != byKey[field].end()) {
        if (field == fieldKind)
            kindFirst[found->second] = std::min(kindFirst[found->second], index);
        return found->second;
    }
    int v = static_cast<int>(keys[field].size());
    byKey[field].emplace(key, v);
    spellings[field].push_back(field == fieldLanguage ? languageName(key) : std::string(text));
    keys[field].push_back(std::move(key));
    if (field == fieldKind)
        kindFirst.push_back(index);
    return v;
}

int FontFieldIndex::languageSet(const std::vector<std::string_view> &codes)
{
    std::vector<int> set;
    set.reserve(codes.size());
    for (std::string_view code : codes)
        set.push_back(valueOf(fieldLanguage, code, 0));
    std::sort(set.begin(), set.end());
    set.erase(std::unique(set.begin(), set.end()), set.end());
    std::string key(reinterpret_cast<const char *>(set.data()), set.size() * sizeof(int));
    auto found = setByValues.find(key);
    if (found != setByValues.end())
        return found->second;
    int number = static_cast<int>(setAt.size());
    setAt.push_back(static_cast<unsigned>(languages.size()));
    setCount.push_back(static_cast<unsigned>(set.size()));
    languages.insert(languages.end(), set.begin(), set.end());
    setByValues.emplace(std::move(key), number);
    return number;
}

void FontFieldIndex::set(size_t index, const FontFieldValues *fields, const char *kind,
                         const std::vector<std::string_view> *languageCodes)
{
    int number = -1;
    if (languageCodes && !languageCodes->empty()) {
        if (lastLanguageSet >= 0 &&
            std::equal(languageCodes->begin(), languageCodes->end(), lastLanguageCodes.begin(),
                       lastLanguageCodes.end())) {
            number = lastLanguageSet;
        } else {
            number = languageSet(*languageCodes);
            lastLanguageCodes.assign(languageCodes->begin(), languageCodes->end());
            lastLanguageSet = number;
        }
    }
    set(index, fields, kind, number);
}

void FontFieldIndex::set(size_t index, const FontFieldValues *fields, const char *kind, int languageSetNumber)
{
    /* Room for the fonts the list has grown to since (known and values grow with it). */
    if (kinds.size() < known.size()) {
        kinds.resize(known.size(), anyValue);
        languageSets.resize(known.size(), -1);
    }
    if (kind && lastKindValue >= 0 && lastKind == kind) {
        kindFirst[lastKindValue] = std::min(kindFirst[lastKindValue], index);
        kinds[index] = lastKindValue;
    } else if (kind) {
        kinds[index] = lastKindValue = valueOf(fieldKind, kind, index);
        lastKind = kind;
    }
    languageSets[index] = languageSetNumber;
    if (!fields) {
        known[index] = 1;
        return;
    }
    known[index] = 2;
    for (int f = 0; f < fontFieldCount; f++)
        values[index * fontFieldCount + f] = valueOf(f, (*fields)[f], index);
}

int FontFieldIndex::kindValue(size_t index) const
{
    return index < kinds.size() ? kinds[index] : anyValue;
}

std::vector<int> FontFieldIndex::languageValues(size_t index) const
{
    int set = languageSetOf(index);
    if (set < 0)
        return {};
    const int *at = languages.data() + setAt[set];
    return std::vector<int>(at, at + setCount[set]);
}

bool FontFieldIndex::hasLanguage(size_t index, int value) const
{
    int set = languageSetOf(index);
    if (set < 0)
        return false;
    const int *at = languages.data() + setAt[set];
    return std::binary_search(at, at + setCount[set], value);
}

std::string FontFieldIndex::label(int field, int value) const
{
    const std::string &text = spellings[field][value];
    if (text.empty())
        return "(none)";
    if (field == fieldPixels && text == "0")
        return "scalable";
    return text;
}

/* A pixel size written in digits alone, and its number. */
static bool sizeNumber(const std::string &text, long *number)
{
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    *number = strtol(text.c_str(), nullptr, 10);
    return true;
}

std::vector<int> FontFieldIndex::sortedValues(int field) const
{
    std::vector<int> order(keys[field].size());
    for (size_t i = 0; i < order.size(); i++)
        order[i] = static_cast<int>(i);
    const std::vector<std::string> &k = keys[field];
    if (field == fieldPixels) {
        /* "(none)", then sizes by number ("scalable", 0, first), then anything else as words. */
        std::sort(order.begin(), order.end(), [&k](int a, int b) {
            long na = 0, nb = 0;
            bool sa = sizeNumber(k[a], &na), sb = sizeNumber(k[b], &nb);
            bool ea = k[a].empty(), eb = k[b].empty();
            if (ea != eb)
                return ea;
            if (sa != sb)
                return sa;
            if (sa && na != nb)
                return na < nb;
            return k[a] < k[b];
        });
    } else if (field == fieldKind) {
        const std::vector<size_t> &first = kindFirst;
        std::sort(order.begin(), order.end(), [&first](int a, int b) { return first[a] < first[b]; });
    } else if (field == fieldLanguage) {
        std::vector<std::string> names = spellings[field];
        for (std::string &name : names)
            for (char &c : name)
                c = static_cast<char>(lowerLatin1(static_cast<unsigned char>(c)));
        std::sort(order.begin(), order.end(), [&names, &k](int a, int b) {
            return names[a] != names[b] ? names[a] < names[b] : k[a] < k[b];
        });
    } else {
        std::sort(order.begin(), order.end(), [&k](int a, int b) { return k[a] < k[b]; });
    }
    return order;
}

bool FontFieldIndex::passes(size_t index, const FieldChoices &choices) const
{
    return passesOthers(index, choices, -1);
}

bool FontFieldIndex::passesOthers(size_t index, const FieldChoices &choices, int field) const
{
    const int *v = &values[index * fontFieldCount];
    for (int f = 0; f < fontFieldCount; f++) {
        if (f == field || choices[f] == anyValue)
            continue;
        if (known[index] != 2 || v[f] != choices[f])
            return false;
    }
    if (field != fieldKind && choices[fieldKind] != anyValue && kindValue(index) != choices[fieldKind])
        return false;
    if (field != fieldLanguage && choices[fieldLanguage] != anyValue &&
        !hasLanguage(index, choices[fieldLanguage]))
        return false;
    return true;
}

/*
 * One pass over the names: a name that fails no box counts in every
 * field's value of it (in the language box, each of its languages), one
 * that fails a single box only in that box's field (it would pass with its
 * own value chosen there), any other in none.  Languages go by set: the
 * pass counts each set's fonts (whether a set has the language chosen is
 * told once a set), and each language then gets the counts of the sets
 * that hold it, so that the pass takes as long as the names, however many
 * languages each covers.
 */
FieldCounts FontFieldIndex::count(const std::vector<char> &filtered, const FieldChoices &choices) const
{
    FieldCounts counts;
    for (int f = 0; f < fieldBoxCount; f++)
        counts[f].assign(keys[f].size(), 0);
    size_t n = std::min(filtered.size(), known.size());
    int kindChosen = choices[fieldKind], languageChosen = choices[fieldLanguage];
    /* Per set, whether it has the language chosen, and how many fonts of it count under its languages. */
    std::vector<char> setHas(setAt.size(), 0);
    std::vector<int> setFonts(setAt.size(), 0);
    for (size_t s = 0; s < setAt.size() && languageChosen != anyValue; s++) {
        const int *at = languages.data() + setAt[s];
        setHas[s] = std::binary_search(at, at + setCount[s], languageChosen);
    }
    for (size_t i = 0; i < n; i++) {
        if (!filtered[i] || known[i] == 0)
            continue;
        bool xlfd = known[i] == 2;
        const int *v = &values[i * fontFieldCount];
        int failed = -1, failures = 0;
        for (int f = 0; f < fontFieldCount && failures < 2; f++) {
            if (choices[f] != anyValue && (!xlfd || v[f] != choices[f])) {
                failed = f;
                failures++;
            }
        }
        int kind = kindValue(i);
        if (failures < 2 && kindChosen != anyValue && kind != kindChosen) {
            failed = fieldKind;
            failures++;
        }
        int set = languageSetOf(i);
        if (failures < 2 && languageChosen != anyValue && (set < 0 || !setHas[set])) {
            failed = fieldLanguage;
            failures++;
        }
        if (failures > 1)
            continue;
        if (xlfd && failures == 0) {
            for (int f = 0; f < fontFieldCount; f++)
                counts[f][v[f]]++;
        } else if (xlfd && failed < fontFieldCount) {
            counts[failed][v[failed]]++;
        }
        if (kind != anyValue && (failures == 0 || failed == fieldKind))
            counts[fieldKind][kind]++;
        if (set >= 0 && (failures == 0 || failed == fieldLanguage))
            setFonts[set]++;
    }
    for (size_t s = 0; s < setAt.size(); s++) {
        const int *at = languages.data() + setAt[s];
        for (unsigned l = 0; setFonts[s] && l < setCount[s]; l++)
            counts[fieldLanguage][at[l]] += setFonts[s];
    }
    return counts;
}

/* ---------------------------------------------------------------------------
 * Languages by name.
 */

/*
 * A character Latin-1 lacks, spelt in it: its canonical decomposition without
 * the marks ("ā" is "a"), else its look-alike in ASCII by ICU's confusables
 * ("’" is "'"), else "?".  ICU's Latin-ASCII transliterator would spell the
 * same names, but making it takes 8 ms (its registry), where the two
 * services here load their data in well under one.
 */
static void appendLatin1(UChar32 c, std::vector<UChar> *out)
{
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2 *nfd = unorm2_getNFDInstance(&status);
    UChar decomposed[32];
    int32_t length = U_SUCCESS(status) ? unorm2_getRawDecomposition(nfd, c, decomposed, 32, &status) : -1;
    if (U_SUCCESS(status) && length > 0) {
        std::vector<UChar> base;
        for (int32_t i = 0; i < length;) {
            UChar32 d;
            U16_NEXT(decomposed, i, length, d);
            if (u_charType(d) == U_NON_SPACING_MARK)
                continue;
            if (d > 0xff) {
                base.clear();
                break;
            }
            base.push_back(static_cast<UChar>(d));
        }
        if (!base.empty()) {
            out->insert(out->end(), base.begin(), base.end());
            return;
        }
    }
    static USpoofChecker *checker = [] {
        UErrorCode opened = U_ZERO_ERROR;
        USpoofChecker *made = uspoof_open(&opened);
        return U_SUCCESS(opened) ? made : nullptr;
    }();
    UChar text[2], skeleton[16];
    int32_t textLength = 0;
    U16_APPEND_UNSAFE(text, textLength, c);
    status = U_ZERO_ERROR;
    int32_t skeletonLength =
        checker ? uspoof_getSkeleton(checker, 0, text, textLength, skeleton, 16, &status) : 0;
    bool ascii = U_SUCCESS(status) && skeletonLength > 0;
    for (int32_t i = 0; ascii && i < skeletonLength; i++)
        ascii = skeleton[i] >= 0x20 && skeleton[i] < 0x7f;
    if (ascii)
        out->insert(out->end(), skeleton, skeleton + skeletonLength);
    else
        out->push_back('?');
}

/* ICU's text in Latin-1 (appendLatin1 for what Latin-1 lacks). */
static std::string latin1Text(const UChar *text, int32_t length)
{
    std::vector<UChar> spelt;
    for (int32_t i = 0; i < length;) {
        UChar32 c;
        U16_NEXT(text, i, length, c);
        if (c <= 0xff)
            spelt.push_back(static_cast<UChar>(c));
        else
            appendLatin1(c, &spelt);
    }
    return std::string(spelt.begin(), spelt.end());
}

/* One of ICU's display names of `id` in English; false where ICU has none (it gave the code back). */
typedef int32_t (*DisplayName)(const char *, const char *, UChar *, int32_t, UErrorCode *);
static bool displayName(DisplayName name, const char *id, std::string *text)
{
    UChar buffer[256];
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = name(id, "en", buffer, 256, &status);
    if (U_FAILURE(status) || status == U_USING_DEFAULT_WARNING || length <= 0 || length > 256)
        return false;
    *text = latin1Text(buffer, length);
    return true;
}

static std::string nameOfLanguage(const std::string &code)
{
    /* fontconfig's "zh-tw" is ICU's "zh_TW", its "und-zsye" "und_Zsye". */
    std::string id = code;
    std::replace(id.begin(), id.end(), '-', '_');
    char part[ULOC_FULLNAME_CAPACITY];
    UErrorCode status = U_ZERO_ERROR;
    uloc_getLanguage(id.c_str(), part, sizeof part, &status);
    /* ICU reads "und", no language, as none: "" */
    bool none = U_FAILURE(status) || !part[0] || strcmp(part, "und") == 0;
    std::string name, more;
    bool named = !none && displayName(uloc_getDisplayLanguage, id.c_str(), &name);
    status = U_ZERO_ERROR;
    uloc_getScript(id.c_str(), part, sizeof part, &status);
    bool script = U_SUCCESS(status) && part[0];
    status = U_ZERO_ERROR;
    uloc_getCountry(id.c_str(), part, sizeof part, &status);
    bool region = U_SUCCESS(status) && part[0];
    if (script && displayName(uloc_getDisplayScript, id.c_str(), &more))
        name = named ? name + ", " + more : none ? more : "";
    if (region && displayName(uloc_getDisplayCountry, id.c_str(), &more) && !name.empty())
        name += ", " + more;
    if (name.empty())
        return code;
    return name + " (" + code + ")";
}

/*
 * The names made so far, by code: the listing's thread makes them and the
 * main loop reads them, under the lock.
 */
static std::mutex languageNamesLock;
static std::unordered_map<std::string, std::string> languageNames;

std::string languageName(const std::string &code)
{
    std::lock_guard<std::mutex> hold(languageNamesLock);
    auto found = languageNames.find(code);
    if (found != languageNames.end())
        return found->second;
    return languageNames.emplace(code, nameOfLanguage(code)).first->second;
}

void prepareLanguageNames(const std::vector<std::string> &codes)
{
    for (const std::string &code : codes)
        languageName(code);
}

std::string fieldItemText(const std::string &label, int count)
{
    return label + " (" + groupedCount(count) + ")";
}
