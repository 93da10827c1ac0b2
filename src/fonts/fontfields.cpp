/*
 * fontfields.cpp - the fields of XLFD names and their counts, declared in
 * fontfields.h.
 */
#include "fonts/fontfields.h"

#include "fonts/counts.h"
#include "fonts/namematch.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

const char *const fontFieldNames[fontFieldCount] = {
    "foundry", "family", "weight", "slant", "setwidth", "pixels", "spacing", "charset",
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

FontFieldIndex::FontFieldIndex(size_t names) : known(names, 0), values(names * fontFieldCount, 0)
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
    if (!fields) {
        known[index] = 1;
        return;
    }
    known[index] = 2;
    std::string key;
    for (int f = 0; f < fontFieldCount; f++) {
        key.assign((*fields)[f]);
        std::string spelling = key;
        for (char &c : key)
            c = static_cast<char>(lowerLatin1(static_cast<unsigned char>(c)));
        auto found = byKey[f].find(key);
        int v;
        if (found != byKey[f].end()) {
            v = found->second;
        } else {
            v = static_cast<int>(keys[f].size());
            byKey[f].emplace(key, v);
            keys[f].push_back(key);
            spellings[f].push_back(spelling);
        }
        values[index * fontFieldCount + f] = v;
    }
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
    return true;
}

/*
 * One pass over the names: a name that fails no box counts in every
 * field's value of it, one that fails a single box only in that box's
 * field (it would pass with its own value chosen there), any other in
 * none.
 */
FieldCounts FontFieldIndex::count(const std::vector<char> &filtered, const FieldChoices &choices) const
{
    FieldCounts counts;
    for (int f = 0; f < fontFieldCount; f++)
        counts[f].assign(keys[f].size(), 0);
    size_t n = std::min(filtered.size(), known.size());
    for (size_t i = 0; i < n; i++) {
        if (!filtered[i] || known[i] != 2)
            continue;
        const int *v = &values[i * fontFieldCount];
        int failed = -1, failures = 0;
        for (int f = 0; f < fontFieldCount && failures < 2; f++) {
            if (choices[f] != anyValue && v[f] != choices[f]) {
                failed = f;
                failures++;
            }
        }
        if (failures == 0) {
            for (int f = 0; f < fontFieldCount; f++)
                counts[f][v[f]]++;
        } else if (failures == 1) {
            counts[failed][v[failed]]++;
        }
    }
    return counts;
}

std::string fieldItemText(const std::string &label, int count)
{
    return label + " (" + groupedCount(count) + ")";
}
