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

/* Which of the fourteen XLFD fields (from 1) each chosen field is; the charset is 13 and 14. */
static const int xlfdField[fontFieldCount] = {1, 2, 3, 4, 5, 7, 11, 13};

enum { xlfdFieldCount = 14 };

bool splitFontName(const char *name, size_t length, FieldSpan fields[fontFieldCount])
{
    if (length == 0 || name[0] != '-')
        return false;
    size_t starts[xlfdFieldCount + 1]; /* where each field starts, just past its "-" */
    int dashes = 0;
    for (size_t i = 0; i < length; i++) {
        if (name[i] != '-')
            continue;
        if (dashes == xlfdFieldCount)
            return false;
        starts[dashes++] = i + 1;
    }
    if (dashes != xlfdFieldCount)
        return false;
    starts[xlfdFieldCount] = length + 1;
    for (int f = 0; f < fontFieldCount; f++) {
        int x = xlfdField[f] - 1;
        int last = f == fieldCharset ? x + 1 : x;
        fields[f].at = starts[x];
        fields[f].length = starts[last + 1] - 1 - starts[x];
    }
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

void FontFieldIndex::set(size_t index, const char *name)
{
    size_t length = strlen(name);
    FieldSpan spans[fontFieldCount];
    if (!splitFontName(name, length, spans)) {
        known[index] = 1;
        return;
    }
    known[index] = 2;
    std::string key;
    for (int f = 0; f < fontFieldCount; f++) {
        key.assign(name + spans[f].at, spans[f].length);
        /* Registry and encoding both empty: the charset is empty too, not "-". */
        if (f == fieldCharset && key == "-")
            key.clear();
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
