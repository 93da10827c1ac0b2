/*
 * charinput_test - what the has and goto fields read in a text: each form
 * (a character typed or pasted, U+XXXX, 0xXXXX, decimal, a Unicode name in
 * any case, several apart by spaces), each reading of a bare number, and
 * the texts that are none.  No X server.
 */
#include <gtest/gtest.h>

#include "fonts/charinput.h"
#include "fonts/glyphmap.h"

#include <string>
#include <vector>

namespace {

/* The items of a text as "U+0064" (a code point) or "code 0x41" (a font's code). */
std::string itemsText(const CharInput &input)
{
    if (!input.valid)
        return "none";
    std::string text;
    for (const CharItem &item : input.items) {
        if (!text.empty())
            text += " ";
        char spelled[32];
        if (item.kind == CharItem::codePoint)
            std::snprintf(spelled, sizeof spelled, "U+%04lX", item.value);
        else
            std::snprintf(spelled, sizeof spelled, "code 0x%lX", item.value);
        text += spelled;
    }
    return text;
}

} // namespace

TEST(CharInput, EachFormInEachReadingOfNumbers)
{
    struct Case {
        const char *text;
        const char *asCodePoints; /* the has field's reading */
        const char *asFontCodes;  /* the goto field's */
    } cases[] = {
        /* Characters, typed or pasted. */
        {"\xe2\x82\xb9", "U+20B9", "U+20B9"},                 /* the rupee sign */
        {"A", "U+0041", "U+0041"},
        {"\xf0\x9f\x90\x95", "U+1F415", "U+1F415"},           /* beyond the BMP */
        {"\xe2\x82\xb9 \xe2\x82\xac", "U+20B9 U+20AC", "U+20B9 U+20AC"},
        /* Code points. */
        {"U+20B9", "U+20B9", "U+20B9"},
        {"u+20b9", "U+20B9", "U+20B9"},
        {"U+0020", "U+0020", "U+0020"},                       /* a space asked for */
        {"U+1F415", "U+1F415", "U+1F415"},
        {"U+10FFFF", "U+10FFFF", "U+10FFFF"},
        /* Bare numbers: code points for has, the font's codes for goto. */
        {"0x20B9", "U+20B9", "code 0x20B9"},
        {"8377", "U+20B9", "code 0x20B9"},
        {"0x1F415", "U+1F415", "code 0x1F415"},
        {"0x24 0x22", "U+0024 U+0022", "code 0x24 code 0x22"},
        {"7", "U+0037", "code 0x7"},                           /* a single digit */
        {"7 8", "U+0037 U+0038", "code 0x7 code 0x8"},
        {"10", "U+000A", "code 0xA"},
        {"4294967295", "none", "code 0xFFFFFFFF"},
        {"0x110000", "none", "code 0x110000"},
        /* Names, the whole text first, case not counting. */
        {"indian rupee sign", "U+20B9", "U+20B9"},
        {"INDIAN RUPEE SIGN", "U+20B9", "U+20B9"},
        {"  Indian   Rupee\tSign ", "U+20B9", "U+20B9"},
        {"rupee sign", "U+20A8", "U+20A8"},
        {"euro sign", "U+20AC", "U+20AC"},
        {"dog", "U+1F415", "U+1F415"},
        {"d o g", "U+0064 U+006F U+0067", "U+0064 U+006F U+0067"},
        {"ox", "U+1F402", "U+1F402"},
        {"space", "U+0020", "U+0020"},
        {"<control-001B>", "U+001B", "U+001B"},
        {"<CONTROL-001b>", "U+001B", "U+001B"},
        /* Items of every form together. */
        {"space U+20B9 8364 x", "U+0020 U+20B9 U+20AC U+0078", "U+0020 U+20B9 code 0x20AC U+0078"},
        /* None. */
        {"", "none", "none"},
        {"   ", "none", "none"},
        {"dogs", "none", "none"},
        {"AB", "none", "none"},
        {"\xe2\x82\xb9\xe2\x82\xac", "none", "none"},          /* two characters, no space */
        {"indian rupee", "none", "none"},
        {"U+", "none", "none"},
        {"U+110000", "none", "none"},
        {"U+D800", "none", "none"},                            /* a surrogate */
        {"U+20G9", "none", "none"},
        {"0x", "none", "none"},
        {"12ab", "none", "none"},
        {"-5", "none", "none"},
        {"\xe2\x82", "none", "none"},                          /* cut short */
        {"\xc0\x80", "none", "none"},                          /* overlong */
        {"a \xff", "none", "none"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(itemsText(parseCharInput(c.text, BareNumbers::codePoints)), c.asCodePoints)
            << '"' << c.text << '"';
        EXPECT_EQ(itemsText(parseCharInput(c.text, BareNumbers::fontCodes)), c.asFontCodes)
            << '"' << c.text << '"';
    }
}

/* The goto field reads with the same parser: a name is a code point there too. */
TEST(CharInput, GotoTakesNamesAndCodePointsBeyondTheBasicPlane)
{
    struct Case {
        const char *text;
        GotoTarget::Kind kind;
        unsigned long value;
    } cases[] = {
        {"euro sign", GotoTarget::codePoint, 0x20ac},
        {"HIRAGANA LETTER A", GotoTarget::codePoint, 0x3042},
        {"U+1F415", GotoTarget::codePoint, 0x1f415},
        {"dog", GotoTarget::codePoint, 0x1f415},
        {"0x1F415", GotoTarget::code, 0x1f415},
        {"d o g", GotoTarget::none, 0},
    };
    for (const auto &c : cases) {
        GotoTarget target = parseGoto(c.text);
        EXPECT_EQ(target.kind, c.kind) << c.text;
        EXPECT_EQ(target.value, c.value) << c.text;
    }
}

TEST(CharInput, AskedCharactersWithoutRepeatsAndTheirNote)
{
    std::vector<int32_t> asked =
        askedCodePoints(parseCharInput("\xe2\x82\xb9 U+20B9 8377 space", BareNumbers::codePoints));
    EXPECT_EQ(asked, (std::vector<int32_t>{0x20b9, 0x20}));
    EXPECT_EQ(askedCharactersText(asked), "\xe2\x82\xb9 U+20B9  U+0020");
    EXPECT_EQ(askedCharactersText({0x20b9}), "\xe2\x82\xb9 U+20B9 INDIAN RUPEE SIGN");
    EXPECT_EQ(askedCharactersText({0x1b}), "U+001B <control-001B>");
    EXPECT_EQ(askedCharactersText({'d', 'o', 'g'}), "d U+0064  o U+006F  g U+0067");
    /* A goto text's codes are no characters to ask for. */
    EXPECT_TRUE(askedCodePoints(parseCharInput("0x41", BareNumbers::fontCodes)).empty());
    EXPECT_TRUE(askedCodePoints(parseCharInput("dogs", BareNumbers::codePoints)).empty());
}
