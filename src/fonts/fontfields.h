/*
 * fontfields.h - the fields of XLFD font names, and how many names have
 * each value: what the field lists under the filter show and narrow
 * (finder.cpp makes the boxes).  Plain text, no toolkit types, so that it
 * can be checked without an X server, as namematch.h is.
 *
 * A 14-field XLFD name, "-adobe-helvetica-bold-r-normal--14-140-75-75-p-82-
 * iso8859-1", has eight fields a user chooses by: foundry, family, weight,
 * slant, set width, pixel size, spacing, and the charset, which is the
 * registry and the encoding together ("iso8859-1").  Values compare without
 * case, as the server compares font names; each is shown as the first name
 * that has it spells it.  A name of another shape (an alias such as "fixed")
 * has no value in any field.
 */
#ifndef KESTRIN_FONTFIELDS_H
#define KESTRIN_FONTFIELDS_H

#include "fonts/xlfd.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

enum FontField {
    fieldFoundry, fieldFamily, fieldWeight, fieldSlant, fieldSetwidth, fieldPixels,
    fieldSpacing, fieldCharset, fontFieldCount,
    /*
     * Two boxes more, for a list of several kinds: the font's kind
     * ("server", "client"), which every font has, and the languages it
     * covers, several a font (fontconfig's codes; a server font has none).
     */
    fieldKind = fontFieldCount, fieldLanguage, fieldBoxCount
};

/* The boxes' names, by field: "foundry", "family", ..., "charset", "kind", "language". */
extern const char *const fontFieldNames[fieldBoxCount];

/*
 * Whether `name` is a 14-field XLFD name (it starts with "-" and holds
 * fourteen of them); if so, `fields` gets its eight chosen fields, the
 * charset spanning the registry, its "-" and the encoding.
 */
bool splitFontName(const char *name, size_t length, FieldSpan fields[fontFieldCount]);

/*
 * The values of a font's eight fields, as its entry gives them (views into
 * text that the entry keeps).
 */
typedef std::array<std::string_view, fontFieldCount> FontFieldValues;

/*
 * The eight fields of `name` as views into it, if it is a 14-field XLFD
 * name; the charset is "" where registry and encoding are both empty.
 */
bool xlfdFieldValues(const char *name, FontFieldValues *values);

/* A value chosen in each field's box, or anyValue. */
enum { anyValue = -1 };
typedef std::array<int, fieldBoxCount> FieldChoices;
FieldChoices noFieldChoices();

/* counts[field][value]: how many names would be left with that value chosen. */
typedef std::array<std::vector<int>, fieldBoxCount> FieldCounts;

/*
 * The values of each field over a list of names, given by index in any
 * order (the list's buttons are made out of turn), and each name's value.
 * A value is a number per field, in the order the values were first met.
 */
class FontFieldIndex {
public:
    explicit FontFieldIndex(size_t names = 0);
    /* Room for `names` fonts, those set so far kept. */
    void grow(size_t names);

    /*
     * Font `index` (below the count given at construction) has the field
     * values `fields`; null: a font without fields (such as an alias), which
     * passes the boxes only while all are at any.
     */
    void set(size_t index, const FontFieldValues *fields);
    /*
     * The same with the font's kind (null: none) and the languages it
     * covers (fontconfig's codes; null or empty: none), for the kind and
     * language boxes.
     */
    void set(size_t index, const FontFieldValues *fields, const char *kind,
             const std::vector<std::string_view> *languages);
    /*
     * The set of languages `codes` are (fontconfig's codes, in any order,
     * a code twice counting once), by its number: the same number for the
     * same languages, however often asked.  Fonts that share their
     * languages share the set, and are counted by it (count).
     */
    int languageSet(const std::vector<std::string_view> &codes);
    /* Font `index` as above, its languages the set numbered `languageSetNumber` (languageSet), none for -1. */
    void set(size_t index, const FontFieldValues *fields, const char *kind, int languageSetNumber);
    /* Font `index` is the server's `name`, with the fields of an XLFD name. */
    void set(size_t index, const char *name);

    size_t nameCount() const { return known.size(); }
    /* Whether name `index` is set and a 14-field XLFD name. */
    bool isFontName(size_t index) const { return known[index] == 2; }
    /* Name `index`'s value of `field`: set and XLFD names only. */
    int value(size_t index, int field) const { return values[index * fontFieldCount + field]; }
    /* Its kind's value, or anyValue for none; its languages' values, in no order. */
    int kindValue(size_t index) const;
    std::vector<int> languageValues(size_t index) const;

    size_t valueCount(int field) const { return spellings[field].size(); }
    /*
     * What the box shows for a value: "(none)" when empty, "scalable" for
     * pixel size 0, a language by its name (languageName).
     */
    std::string label(int field, int value) const;
    /*
     * The values of `field` as a user scans them: words without case, sizes
     * by number, languages by their names, kinds in the order of the list
     * (the kind of its first font first).
     */
    std::vector<int> sortedValues(int field) const;

    /*
     * Whether name `index` passes every box: a name that is not XLFD only
     * while the eight fields' boxes are at any, a font of no language only
     * while the language box is; the kind box passes the fonts of its kind.
     */
    bool passes(size_t index, const FieldChoices &choices) const;
    /* Whether it passes every box but `field`'s. */
    bool passesOthers(size_t index, const FieldChoices &choices, int field) const;

    /*
     * For each field and value, how many names would pass if that value
     * were chosen in its box instead: among the names `filtered` lets
     * through (one flag per name; names not set count as not let through),
     * those that pass the other boxes and have the value (a font counts
     * under each of its languages).
     */
    FieldCounts count(const std::vector<char> &filtered, const FieldChoices &choices) const;

private:
    int valueOf(int field, std::string_view text, size_t index);
    bool hasLanguage(size_t index, int value) const;
    int languageSetOf(size_t index) const { return index < languageSets.size() ? languageSets[index] : -1; }

    std::vector<char> known; /* per name: 0 not set, 1 another name, 2 XLFD */
    std::vector<int> values; /* per name and field */
    /* Per name, its kind's value (anyValue: none) and its languages' set (-1: none). */
    std::vector<int> kinds;
    std::vector<int> languageSets;
    /* Per set, where its languages' values are in `languages`, ascending, and how many. */
    std::vector<unsigned> setAt, setCount;
    std::vector<int> languages;
    /* The sets by their values (as bytes), to give the same languages the same set. */
    std::unordered_map<std::string, int> setByValues;
    /* The codes the last font given codes gave, and their set: faces of a family share them. */
    std::vector<std::string> lastLanguageCodes;
    int lastLanguageSet = -1;
    std::vector<size_t> kindFirst; /* per kind value, the first font of it */
    /* The kind the last font gave, and its value: a listing's entries are all of one kind. */
    std::string lastKind;
    int lastKindValue = -1;
    std::array<std::vector<std::string>, fieldBoxCount> keys;      /* lower case */
    std::array<std::vector<std::string>, fieldBoxCount> spellings; /* as first met; a language's name */
    std::array<std::unordered_map<std::string, int>, fieldBoxCount> byKey;
};

/*
 * What the language box shows for a fontconfig language code: its name in
 * English from ICU with the code, "Japanese (ja)"; a region or script
 * after a comma, "Chinese, Taiwan (zh-tw)" (fontconfig's "zh-tw" is ICU's
 * "zh_TW"), a script of no language alone, "Emoji (und-zsye)"; a code ICU
 * cannot name, the code alone.  In Latin-1, as the boxes draw: what Latin-1
 * lacks is spelt in ASCII ("Maori (mi)").
 */
std::string languageName(const std::string &code);

/*
 * Makes the names of `codes` beforehand, so that a thread can make them
 * (ICU reads its names' data the first time) before the main loop asks
 * for them; languageName keeps every name it made, and
 * may be called from any thread.
 */
void prepareLanguageNames(const std::vector<std::string> &codes);

/* An item of a field's box: "helvetica (412)", thousands separated as in the filter's count. */
std::string fieldItemText(const std::string &label, int count);

#endif
