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
    fieldSpacing, fieldCharset, fontFieldCount
};

/* The boxes' names, by field: "foundry", "family", ..., "charset". */
extern const char *const fontFieldNames[fontFieldCount];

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
typedef std::array<int, fontFieldCount> FieldChoices;
FieldChoices noFieldChoices();

/* counts[field][value]: how many names would be left with that value chosen. */
typedef std::array<std::vector<int>, fontFieldCount> FieldCounts;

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
    /* Font `index` is the server's `name`, with the fields of an XLFD name. */
    void set(size_t index, const char *name);

    size_t nameCount() const { return known.size(); }
    /* Whether name `index` is set and a 14-field XLFD name. */
    bool isFontName(size_t index) const { return known[index] == 2; }
    /* Name `index`'s value of `field`: set and XLFD names only. */
    int value(size_t index, int field) const { return values[index * fontFieldCount + field]; }

    size_t valueCount(int field) const { return spellings[field].size(); }
    /* What the box shows for a value: "(none)" when empty, "scalable" for pixel size 0. */
    std::string label(int field, int value) const;
    /* The values of `field` as a user scans them: words without case, sizes by number. */
    std::vector<int> sortedValues(int field) const;

    /* Whether name `index` passes every box: a name that is not XLFD only while all are at any. */
    bool passes(size_t index, const FieldChoices &choices) const;
    /* Whether it passes every box but `field`'s. */
    bool passesOthers(size_t index, const FieldChoices &choices, int field) const;

    /*
     * For each field and value, how many names would pass if that value
     * were chosen in its box instead: among the names `filtered` lets
     * through (one flag per name; names not set count as not let through),
     * those that pass the other boxes and have the value.
     */
    FieldCounts count(const std::vector<char> &filtered, const FieldChoices &choices) const;

private:
    std::vector<char> known; /* per name: 0 not set, 1 another name, 2 XLFD */
    std::vector<int> values; /* per name and field */
    std::array<std::vector<std::string>, fontFieldCount> keys;      /* lower case */
    std::array<std::vector<std::string>, fontFieldCount> spellings; /* as first met */
    std::array<std::unordered_map<std::string, int>, fontFieldCount> byKey;
};

/* An item of a field's box: "helvetica (412)", thousands separated as in the filter's count. */
std::string fieldItemText(const std::string &label, int count);

#endif
