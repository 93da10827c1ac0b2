/*
 * namebreak.cpp - a naming line broken at its name's hyphens or colons
 * (namebreak.h).  Greedy: each line takes the pieces that still fit, which
 * gives the fewest lines, since every piece must go on some line in order.
 */
#include "fonts/namebreak.h"

#include <vector>

std::string breakNameLine(const std::string &prefix, const std::string &name,
                          const std::string &suffix, int widest,
                          const std::function<int(const std::string &)> &width)
{
    std::string whole = prefix + name + suffix;
    if (widest <= 0 || width(whole) <= widest)
        return whole;
    /* The pieces: the prefix with the name up to its first break point, ... */
    std::vector<std::string> pieces;
    std::string piece = prefix;
    for (char c : name) {
        piece += c;
        if (c == '-' || c == ':') {
            pieces.push_back(piece);
            piece.clear();
        }
    }
    piece += suffix;
    pieces.push_back(piece);

    std::string broken, line;
    for (const std::string &p : pieces) {
        if (!line.empty() && width(line + p) > widest) {
            broken += line + "\n";
            line.clear();
        }
        line += p;
    }
    return broken + line;
}
