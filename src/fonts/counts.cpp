/*
 * counts.cpp - counts grouped by thousands (counts.h).
 */
#include "fonts/counts.h"

// Inserts a comma wherever a multiple of three digits remains; countText joins two such results.
std::string groupedCount(long value)
{
    std::string digits = std::to_string(value);
    size_t first = value < 0 ? 1 : 0;
    std::string text = digits.substr(0, first);
    for (size_t i = first; i < digits.size(); i++) {
        // Without `i > first`, "-100" would become "-,100", as three digits remain at its first.
        if (i > first && (digits.size() - i) % 3 == 0)
            text += ',';
        text += digits[i];
    }
    return text;
}

std::string countText(long shown, long of)
{
    return groupedCount(shown) + " of " + groupedCount(of);
}
