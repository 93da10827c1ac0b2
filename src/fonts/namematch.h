/*
 * namematch.h - how the list's filter and type-ahead compare font names:
 * plain text, no toolkit types, so that it can be checked without an X
 * server; finder.cpp applies it to the buttons.
 *
 * Case does not count, in ISO Latin-1 as in the server's own font name
 * matching.  A filter text that holds "*" or "?" is a pattern of the kind
 * the server takes for font names: "*" stands for any run of characters,
 * "?" for any one, and the whole name must match it.  Any other text
 * matches the names that contain it.
 */
#ifndef KESTRIN_NAMEMATCH_H
#define KESTRIN_NAMEMATCH_H

#include <cstddef>
#include <string>

/* ISO Latin-1 lower case of one byte. */
unsigned char lowerLatin1(unsigned char c);
std::string lowerCase(const char *text);

/* A filter text ready to test names against. */
struct NameFilter {
    std::string text; /* in lower case */
    bool pattern = false;
};

NameFilter makeNameFilter(const char *text);

/* Whether the name, given in lower case, passes the filter; an empty filter passes every name. */
bool filterMatches(const NameFilter &filter, const char *lowerName, size_t length);

/* Whether the name, given in lower case, starts with the prefix, also in lower case. */
bool startsWith(const char *lowerName, size_t length, const std::string &lowerPrefix);

#endif
