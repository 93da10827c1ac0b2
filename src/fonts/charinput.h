/*
 * charinput.h - what a user types or pastes to ask for characters: the
 * main window's "has" field (which fonts have them) and the glyph window's
 * goto field (where one sits in a font) read their text here, each with
 * its own reading of a bare number.  Plain code (ICU), no toolkit types.
 *
 * A text is read as:
 *   - a Unicode name, the whole text, case not counting ("indian rupee
 *     sign", "EURO SIGN", "dog", "<control-001B>"): that character;
 *   - else items separated by spaces, each of them
 *       one character, typed or pasted ("₹", "A", "d");
 *       U+XXXX, a code point in hex (U+0020 asks for a space);
 *       0xXXXX in hex or a decimal number: a code point where bare numbers
 *       are code points, the font's own code where they are its codes
 *       (but a single digit where they are code points is that digit);
 *       a Unicode name of one word ("space", "ox").
 * Blanks around the text and between items do not count.  Anything else
 * (an item of several characters that is none of these, a number too
 * large, text that is not UTF-8) makes the text none.
 */
#ifndef KESTRIN_CHARINPUT_H
#define KESTRIN_CHARINPUT_H

#include <cstdint>
#include <string>
#include <vector>

/* How a bare number (0x20B9, 8364) reads. */
enum class BareNumbers {
    codePoints, /* a code point, as the has field takes it */
    fontCodes,  /* the font's own code, as the goto field takes it */
};

/* One item asked for. */
struct CharItem {
    enum Kind { codePoint, fontCode } kind = codePoint;
    unsigned long value = 0; /* a code point (at most U+10FFFF), or a font's code */
    bool bareNumber = false; /* written as 0xXXXX or in decimal */
};

/* The items of a text, in its order; none when the text is empty or none of the forms. */
struct CharInput {
    bool valid = false;
    std::vector<CharItem> items;
};

CharInput parseCharInput(const std::string &utf8, BareNumbers numbers);

/* The code point of a Unicode name, case not counting (ICU's extended names); -1 for none. */
int32_t codePointOfName(const std::string &name);

/* The code points asked for, in order, without repeats; empty unless every item is a code point. */
std::vector<int32_t> askedCodePoints(const CharInput &input);

/* "U+20B9". */
std::string codePointText(int32_t codePoint);

/* One code point in UTF-8; "" for none. */
std::string utf8OfCodePoint(int32_t codePoint);

/*
 * What the has field's note says of the characters asked: one as
 * "₹ U+20B9 INDIAN RUPEE SIGN", several as "d U+0064  o U+006F  g U+0067"
 * (a character that draws nothing, a control or a space, without itself).
 */
std::string askedCharactersText(const std::vector<int32_t> &codePoints);

/* What the has field says of a text that is none of the forms. */
extern const char hasInputHelpText[];

#endif
