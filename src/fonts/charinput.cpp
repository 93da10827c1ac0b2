/*
 * charinput.cpp - characters, code points, numbers and Unicode names as a
 * user writes them (charinput.h).  Names are ICU's (u_charFromName with
 * U_EXTENDED_CHAR_NAME, which also takes "<control-001B>").
 */
#include "fonts/charinput.h"

#include "fonts/glyphmap.h" /* characterName */

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdio>

// Turns typed text into code points or font codes, and code points back into text for display.
// parseCharInput first tries the whole text as one name, then hands it word by word to parseItem,
// where the order of the tests decides what an ambiguous word means. The CharInput it returns goes
// to askedCodePoints, whose list askedCharactersText can spell out. The functions share no
// changing state, so the only order needed is that of the data.
const char hasInputHelpText[] = "type a character, U+20B9, 8377 or a name";

namespace {

bool isBlank(char c)
{
    // A line break is not a blank here: "A" and "B" on two lines make one word, which fails.
    return c == ' ' || c == '\t';
}

// Takes hex digits whatever the base; parseDigits turns away a letter in a decimal number by its d
// >= base test.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

/* Digits of `base` (10 or 16) making a number no larger than `most`. */
bool parseDigits(const std::string &digits, size_t from, int base, unsigned long most,
                 unsigned long *value)
{
    // A bare "U+" or "0x" has no digits left and fails here instead of reading as 0.
    if (from >= digits.size())
        return false;
    unsigned long v = 0;
    for (size_t i = from; i < digits.size(); i++) {
        int d = hexDigit(digits[i]);
        // Tested before the multiplication, so v cannot overflow. With most 1114111 and base 10, v
        // = 111411 may still take the digit 1 (1114110 / 10 = 111411) but not 2 (1114109 / 10 =
        // 111410).
        if (d < 0 || d >= base || v > (most - unsigned(d)) / unsigned(base))
            return false;
        v = v * unsigned(base) + unsigned(d);
    }
    *value = v;
    return true;
}

// The surrogates, D800 to DFFF, are left out: they stand for no character and have no UTF-8 form.
bool isCodePoint(unsigned long value)
{
    return value <= 0x10ffff && !(value >= 0xd800 && value <= 0xdfff);
}

/* The one character `text` is in UTF-8, or -1. */
int32_t singleCharacter(const std::string &text)
{
    int32_t offset = 0, length = int32_t(text.size());
    // U8_NEXT reads a byte without checking for the end, so empty text must leave first.
    if (length == 0)
        return -1;
    UChar32 c;
    U8_NEXT(reinterpret_cast<const uint8_t *>(text.data()), offset, length, c);
    // c is negative for malformed UTF-8, and an offset short of the length means more text
    // follows.
    return c >= 0 && offset == length ? c : -1;
}

/* One item: a character, U+XXXX, a number or a one-word name. */
bool parseItem(const std::string &word, BareNumbers numbers, CharItem *item)
{
    int32_t c = singleCharacter(word);
    bool digit = c >= '0' && c <= '9';
    // With fontCodes a lone "7" goes on to the number branch and becomes code 7; with codePoints
    // it is the character U+0037.
    if (c >= 0 && !(digit && numbers == BareNumbers::fontCodes)) {
        *item = {CharItem::codePoint, static_cast<unsigned long>(c), false};
        return true;
    }
    unsigned long value = 0;
    if (word.size() >= 2 && (word[0] == 'U' || word[0] == 'u') && word[1] == '+') {
        if (!parseDigits(word, 2, 16, 0x10ffff, &value) || !isCodePoint(value))
            return false;
        *item = {CharItem::codePoint, value, false};
        return true;
    }
    unsigned long most = numbers == BareNumbers::codePoints ? 0x10ffff : 0xffffffff;
    bool hex = word.size() >= 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X');
    // A word that starts with a digit is settled here, so "8x" fails without being tried as a
    // name.
    if (hex || (!word.empty() && word[0] >= '0' && word[0] <= '9')) {
        if (!parseDigits(word, hex ? 2 : 0, hex ? 16 : 10, most, &value))
            return false;
        if (numbers == BareNumbers::fontCodes) {
            *item = {CharItem::fontCode, value, true};
            return true;
        }
        // The limit alone lets surrogates through: 55296 is below 0x10ffff but is D800.
        if (!isCodePoint(value))
            return false;
        *item = {CharItem::codePoint, value, true};
        return true;
    }
    int32_t named = codePointOfName(word);
    if (named < 0)
        return false;
    *item = {CharItem::codePoint, static_cast<unsigned long>(named), false};
    return true;
}

} // namespace

int32_t codePointOfName(const std::string &name)
{
    if (name.empty() || name.size() > 200)
        return -1;
    // This also turns away a NUL, at which c_str() would otherwise end the name early.
    for (char c : name)
        if (static_cast<unsigned char>(c) >= 0x80 || c < ' ')
            return -1;
    /* ICU's names are in capitals; its extended ones ("<control-001B>") in small letters. */
    std::string upper = name, lower = name;
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; });
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
    for (const std::string &spelled : {upper, lower}) {
        // Reset for each spelling, because ICU functions do nothing when handed an error code that
        // already holds a failure.
        UErrorCode error = U_ZERO_ERROR;
        UChar32 c = u_charFromName(U_EXTENDED_CHAR_NAME, spelled.c_str(), &error);
        if (U_SUCCESS(error) && c >= 0 && c <= 0x10ffff)
            return c;
    }
    /* An extended name's hex digits in capitals: "<control-001b>" is "<control-001B>". */
    size_t dash = lower.rfind('-');
    if (lower.size() > 2 && lower[0] == '<' && dash != std::string::npos) {
        // "<CONTROL-001b>" is cut at its last hyphen into "<control" and "-001B>".
        std::string mixed = lower.substr(0, dash) + upper.substr(dash);
        UErrorCode error = U_ZERO_ERROR;
        UChar32 c = u_charFromName(U_EXTENDED_CHAR_NAME, mixed.c_str(), &error);
        if (U_SUCCESS(error) && c >= 0 && c <= 0x10ffff)
            return c;
    }
    return -1;
}

CharInput parseCharInput(const std::string &utf8, BareNumbers numbers)
{
    CharInput input;
    size_t begin = 0, end = utf8.size();
    while (begin < end && isBlank(utf8[begin]))
        begin++;
    while (end > begin && isBlank(utf8[end - 1]))
        end--;
    std::string text = utf8.substr(begin, end - begin);
    if (text.empty())
        return input;

    /* The whole text as one name first: "dog" is a dog, not d, o and g. */
    std::string spaced;
    // Runs of blanks shrink to one space, as names are spelled: "euro \t sign" becomes "euro
    // sign". The 'x' merely stands for a last character that is not blank.
    for (size_t i = 0; i < text.size(); i++)
        if (!isBlank(text[i]) || !isBlank(spaced.empty() ? 'x' : spaced.back()))
            spaced += isBlank(text[i]) ? ' ' : text[i];
    // A lone character skips the name lookup and is left to parseItem, which knows how digits are
    // to be read.
    if (spaced.find(' ') != std::string::npos || singleCharacter(spaced) < 0) {
        int32_t named = codePointOfName(spaced);
        if (named >= 0) {
            input.valid = true;
            input.items.push_back({CharItem::codePoint, static_cast<unsigned long>(named), false});
            return input;
        }
    }

    for (size_t i = 0; i < text.size();) {
        size_t j = i;
        while (j < text.size() && !isBlank(text[j]))
            j++;
        CharItem item;
        // One bad word drops the items already read, so a caller never gets part of a text.
        if (!parseItem(text.substr(i, j - i), numbers, &item))
            return CharInput();
        input.items.push_back(item);
        while (j < text.size() && isBlank(text[j]))
            j++;
        i = j;
    }
    input.valid = !input.items.empty();
    return input;
}

std::vector<int32_t> askedCodePoints(const CharInput &input)
{
    std::vector<int32_t> codePoints;
    if (!input.valid)
        return codePoints;
    for (const CharItem &item : input.items) {
        // A font's code says nothing about which character it is, so a single one empties the
        // whole answer.
        if (item.kind != CharItem::codePoint)
            return {};
        int32_t c = int32_t(item.value);
        if (std::find(codePoints.begin(), codePoints.end(), c) == codePoints.end())
            codePoints.push_back(c);
    }
    return codePoints;
}

std::string codePointText(int32_t codePoint)
{
    // Room enough for any value: "U+", at most eight hex digits and the NUL take 11 bytes.
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(codePoint));
    return text;
}

std::string utf8OfCodePoint(int32_t codePoint)
{
    if (!isCodePoint(static_cast<unsigned long>(codePoint)) || codePoint < 0)
        return "";
    uint8_t bytes[U8_MAX_LENGTH];
    int32_t length = 0;
    UBool error = false;
    U8_APPEND(bytes, length, U8_MAX_LENGTH, codePoint, error);
    return error ? std::string() : std::string(reinterpret_cast<char *>(bytes), size_t(length));
}

std::string askedCharactersText(const std::vector<int32_t> &codePoints)
{
    std::string text;
    for (int32_t c : codePoints) {
        if (!text.empty())
            text += "  ";
        // Two spaces part the characters, one space the parts of each: U+0020 and U+0041 give
        // "U+0020  A U+0041".
        if (u_isgraph(c))
            text += utf8OfCodePoint(c) + " ";
        text += codePointText(c);
        if (codePoints.size() == 1)
            text += " " + characterName(c);
    }
    return text;
}
