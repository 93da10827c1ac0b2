/*
 * counts.h - how the program writes a count in its messages and labels:
 * grouped by thousands with a comma ("65,535"), whatever the locale, so
 * that the list's line, the filter's count and the list's messages read
 * alike.  Plain text, no toolkit types.
 */
#ifndef KESTRIN_COUNTS_H
#define KESTRIN_COUNTS_H

#include <string>

/* "9,076"; a negative count keeps its sign ("-1,000"). */
std::string groupedCount(long value);

/* "312 of 9,076": `shown` of `of`. */
std::string countText(long shown, long of);

#endif
