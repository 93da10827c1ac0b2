/*
 * namebreak.h - a naming line too wide for its room, broken at the name's
 * hyphens (an XLFD name's field separators) or colons (a fontconfig
 * pattern's), each kept at the end of the line it ends.  Plain text, no
 * toolkit: the caller measures.
 */
#ifndef KESTRIN_NAMEBREAK_H
#define KESTRIN_NAMEBREAK_H

#include <functional>
#include <string>

/*
 * `prefix` + `name` + `suffix`, with a line feed after each hyphen or colon
 * of `name` where the line would otherwise be wider than `widest` by
 * `width` (the width of a line of text): as few breaks as the room allows,
 * each line as long as it can be.  A piece between two break points that is
 * wider than `widest` alone is left whole.  `widest` of 0 or less: no break.
 */
std::string breakNameLine(const std::string &prefix, const std::string &name,
                          const std::string &suffix, int widest,
                          const std::function<int(const std::string &)> &width);

#endif
