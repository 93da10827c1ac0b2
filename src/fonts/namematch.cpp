/*
 * namematch.cpp - the name comparisons declared in namematch.h.
 */
#include "fonts/namematch.h"

#include <cstring>

unsigned char lowerLatin1(unsigned char c)
{
    /* A-Z, and the Latin-1 capitals but the multiplication sign. */
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
        return static_cast<unsigned char>(c + 0x20);
    return c;
}

std::string lowerCase(const char *text)
{
    std::string lower(text ? text : "");
    for (char &c : lower)
        c = static_cast<char>(lowerLatin1(static_cast<unsigned char>(c)));
    return lower;
}

NameFilter makeNameFilter(const char *text)
{
    NameFilter filter;
    filter.text = lowerCase(text);
    filter.pattern = filter.text.find_first_of("*?") != std::string::npos;
    return filter;
}

/*
 * The whole of `name` against `pattern`.  On a mismatch after a "*", that
 * star takes one more character and the rest is tried again; only the
 * latest star needs to be retried, so this takes time in proportion to the
 * name's length times the pattern's at worst, and about the name's length
 * for the patterns people type.
 */
static bool patternMatches(const std::string &pattern, const char *name, size_t length)
{
    size_t p = 0, n = 0;
    size_t starAt = std::string::npos, resumeAt = 0;
    while (n < length) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            p++;
            n++;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starAt = p++;
            resumeAt = n;
        } else if (starAt != std::string::npos) {
            p = starAt + 1;
            n = ++resumeAt;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        p++;
    return p == pattern.size();
}

bool filterMatches(const NameFilter &filter, const char *lowerName, size_t length)
{
    if (filter.text.empty())
        return true;
    if (filter.pattern)
        return patternMatches(filter.text, lowerName, length);
    if (filter.text.size() > length)
        return false;
    return memmem(lowerName, length, filter.text.data(), filter.text.size()) != nullptr;
}

bool startsWith(const char *lowerName, size_t length, const std::string &lowerPrefix)
{
    return lowerPrefix.size() <= length &&
           memcmp(lowerName, lowerPrefix.data(), lowerPrefix.size()) == 0;
}
