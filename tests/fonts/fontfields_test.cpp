// The fields of XLFD names and their counts (src/fontfields.h), the kinds
// and languages, and the languages' names, on plain text: no X server, no
// toolkit.
#include <gtest/gtest.h>

#include "fonts/fontfields.h"

#include <fontconfig/fontconfig.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Gives copies of the fields that splitFontName finds, or an empty vector when it returns false.
// The two cannot be confused: a name whose fields are all empty still gives eight strings, so the
// case table below can use {} for a name that is no XLFD name.
std::vector<std::string> fieldsOf(const char *name)
{
    FieldSpan spans[fontFieldCount];
    std::vector<std::string> fields;
    // The spans are offsets and lengths into name, read only after a true return. In
    // "-misc-fixed-..." the foundry is at 1 with length 4, just past the leading dash.
    if (splitFontName(name, strlen(name), spans))
        for (const FieldSpan &s : spans)
            fields.emplace_back(name + s.at, s.length);
    return fields;
}

// Sets each name at its own position in the list, so a position in names is also the font number
// that value() and passes() take in the tests.
FontFieldIndex indexOf(const std::vector<const char *> &names)
{
    FontFieldIndex index(names.size());
    for (size_t i = 0; i < names.size(); i++)
        index.set(i, names[i]);
    return index;
}

// The labels of a field's values in the order its box lists them.
std::vector<std::string> labels(const FontFieldIndex &index, int field)
{
    std::vector<std::string> result;
    // sortedValues gives value numbers in the order of display, not texts, so a comparison of the
    // result checks both which values exist and how they are sorted.
    for (int v : index.sortedValues(field))
        result.push_back(index.label(field, v));
    return result;
}

// The value of `field` labelled `label`.
int valueOf(const FontFieldIndex &index, int field, const std::string &label)
{
    // Value numbers run from 0 to valueCount - 1. The comparison minds the case, so a caller must
    // give the label as the index keeps it, which is the first spelling set: "client", not
    // "Client".
    for (size_t v = 0; v < index.valueCount(field); v++)
        if (index.label(field, static_cast<int>(v)) == label)
            return static_cast<int>(v);
    // ADD_FAILURE notes the failure and goes on. The fatal FAIL() does a plain return and would
    // not compile in a function that returns an int.
    ADD_FAILURE() << "no value " << label << " in " << fontFieldNames[field];
    return anyValue;
}

}  // namespace

// Of the fourteen fields the split keeps the first five, the seventh (pixels) and the eleventh
// (spacing), and joins the last two with their dash as the charset. Added style, point size, both
// resolutions and average width are dropped: in the first case the 140, 75, 75 and 82 do not come
// back.
TEST(FontFieldSplit, TakesTheEightFieldsOfA14FieldNameAndNothingOfOtherNames)
{
    using Fields = std::vector<std::string>;
    // The row of fourteen dashes shows the limit: the first dash leads, the other thirteen part
    // fourteen empty fields, and the charset is the dash between two empty halves. One dash fewer
    // or more and a name is refused, as the rows of 13 and 15 fields show.
    struct Case {
        const char *name;
        Fields fields;  // empty: not an XLFD name
    } cases[] = {
        {"-Adobe-Helvetica-Bold-R-Normal--14-140-75-75-P-82-ISO8859-1",
         {"Adobe", "Helvetica", "Bold", "R", "Normal", "14", "P", "ISO8859-1"}},
        {"-misc-fixed-medium-r-semicondensed--13-120-75-75-c-60-iso10646-1",
         {"misc", "fixed", "medium", "r", "semicondensed", "13", "c", "iso10646-1"}},
        {"-urw-nimbus sans l-regular-r-normal--0-0-0-0-p-0-iso8859-1",
         {"urw", "nimbus sans l", "regular", "r", "normal", "0", "p", "iso8859-1"}},
        {"--fixed-----13-120-75-75-c-70-iso8859-1", {"", "fixed", "", "", "", "13", "c", "iso8859-1"}},
        {"--------------", {"", "", "", "", "", "", "", "-"}},
        {"fixed", {}},
        {"6x13", {}},
        {"", {}},
        {"-misc-fixed-medium-r-normal--13-120-75-75-c-70-iso8859", {}},         // 13 fields
        {"-misc-fixed-medium-r-normal--13-120-75-75-c-70-iso8859-1-x", {}},     // 15 fields
        {"misc-fixed-medium-r-normal--13-120-75-75-c-70-iso8859-1-", {}},       // no leading dash
    };
    for (const Case &c : cases)
        EXPECT_EQ(fieldsOf(c.name), c.fields) << c.name;
}

TEST(FontFieldIndex, ValuesCompareWithoutCaseAndKeepTheFirstSpelling)
{
    // The foundry comes in three spellings, Adobe, adobe and ADOBE, and must become one value,
    // number 0, labelled as in the first name set. The order of the names therefore matters to the
    // expected labels.
    FontFieldIndex index = indexOf({
        "-Adobe-Helvetica-Bold-R-Normal--14-140-75-75-P-82-ISO8859-1",
        "-adobe-helvetica-bold-r-normal--12-120-75-75-p-70-iso8859-1",
        "-ADOBE-Times-medium-r-normal--12-120-75-75-p-64-iso8859-1",
    });
    EXPECT_EQ(index.valueCount(fieldFoundry), 1u);
    EXPECT_EQ(index.label(fieldFoundry, 0), "Adobe");
    EXPECT_EQ(index.value(1, fieldFamily), index.value(0, fieldFamily));
    EXPECT_EQ(labels(index, fieldCharset), (std::vector<std::string>{"ISO8859-1"}));
    // The parentheses around the vector keep the preprocessor from taking the comma inside the
    // braces as one between macro arguments.
    EXPECT_EQ(labels(index, fieldFamily), (std::vector<std::string>{"Helvetica", "Times"}));
}

TEST(FontFieldIndex, SortsWordsWithoutCaseAndSizesByNumberWithTheEmptyFirst)
{
    // The names stand in no sorted order, so that a list left in the order of arrival would fail.
    // The third has an empty foundry, the fifth a matrix in place of the pixel size, and the sixth
    // an empty pixel size.
    FontFieldIndex index = indexOf({
        "-b-Zapf-medium-r-normal--12-0-0-0-p-0-iso8859-1",
        "-a-apple-medium-r-normal--100-0-0-0-p-0-iso8859-1",
        "--Mango-medium-r-normal--9-0-0-0-p-0-iso8859-1",
        "-c-banana-medium-r-normal--0-0-0-0-p-0-iso8859-1",
        "-c-banana-medium-r-normal--[12 0 0 12]-0-0-0-p-0-iso8859-1",
        "-c-banana-medium-r-normal---0-0-0-p-0-iso8859-1",
        "-c-banana-medium-r-normal--20-0-0-0-p-0-iso8859-1",
    });
    // By byte values the capitals would come first: Mango, Zapf, apple, banana.
    EXPECT_EQ(labels(index, fieldFamily), (std::vector<std::string>{"apple", "banana", "Mango", "Zapf"}));
    EXPECT_EQ(labels(index, fieldFoundry), (std::vector<std::string>{"(none)", "a", "b", "c"}));
    // As text 100 and 12 would come before 9, so sizes must be compared as numbers. Size 0 shows
    // as "scalable" and the matrix, which is no single number, goes behind the numbers.
    EXPECT_EQ(labels(index, fieldPixels),
              (std::vector<std::string>{"(none)", "scalable", "9", "12", "20", "100", "[12 0 0 12]"}));
}

// Counts checked against the plain definition: the names that pass the
// filter and every box, with the value chosen in place of the box's own.
TEST(FontFieldCounts, EachValueCountsTheNamesLeftWereItChosenInstead)
{
    std::vector<const char *> names = {
        "-adobe-helvetica-bold-r-normal--14-140-75-75-p-82-iso8859-1",
        "-adobe-helvetica-medium-r-normal--14-140-75-75-p-77-iso8859-1",
        "-adobe-helvetica-bold-r-normal--12-120-75-75-p-70-iso10646-1",
        "-adobe-courier-bold-r-normal--14-140-75-75-m-90-iso8859-1",
        "-misc-fixed-bold-r-normal--14-130-75-75-c-70-iso10646-1",
        "-misc-fixed-medium-r-normal--13-120-75-75-c-70-iso10646-1",
        "--fixed-----13-120-75-75-c-70-iso8859-1",
        "fixed",
        "6x13",
    };
    FontFieldIndex index = indexOf(names);
    // One flag per name, by the same positions as in the index; nonzero means that the filter text
    // lets the name through.
    std::vector<char> all(names.size(), 1);
    std::vector<char> filtered = all;
    filtered[1] = 0;  // a filter text that drops one name

    struct Choice {
        int field;
        const char *label;
    };
    // With bold and 14 chosen, names 0, 3 and 4 are left. The weight box must then show 1 for
    // medium (name 1, also of 14 pixels), and 0 once the filter drops that name; the pixel box
    // shows 1 for 12, the bold name 2.
    std::vector<std::vector<Choice>> cases = {
        {},
        {{fieldWeight, "bold"}},
        {{fieldWeight, "bold"}, {fieldPixels, "14"}},
        {{fieldFamily, "helvetica"}, {fieldCharset, "iso10646-1"}},
        {{fieldFoundry, "(none)"}},
        {{fieldFamily, "courier"}, {fieldSpacing, "c"}},  // none left
    };
    for (const std::vector<char> &pass : {all, filtered}) {
        for (const auto &chosen : cases) {
            FieldChoices choices = noFieldChoices();
            for (const Choice &c : chosen)
                choices[c.field] = valueOf(index, c.field, c.label);
            // One call gives the counts of every box, which the loops below check against a plain
            // recount. If the way names pass is changed, passes() and count() have to change
            // together.
            FieldCounts counts = index.count(pass, choices);
            for (int f = 0; f < fontFieldCount; f++) {
                // Fatal on purpose: counts[f][v] below would read past the end of a vector of
                // another size.
                ASSERT_EQ(counts[f].size(), index.valueCount(f));
                for (size_t v = 0; v < index.valueCount(f); v++) {
                    // Only box f is changed and the other boxes keep their choices. A count that
                    // also applied the box's own choice would give 0 for each value but the chosen
                    // one.
                    FieldChoices instead = choices;
                    instead[f] = static_cast<int>(v);
                    int expected = 0;
                    // The flag and the answer of passes() make a bool, so each name adds 0 or 1.
                    // The aliases "fixed" and "6x13" have no value in a box and add nothing here,
                    // where at least box f has a choice.
                    for (size_t i = 0; i < names.size(); i++)
                        expected += pass[i] && index.passes(i, instead);
                    EXPECT_EQ(counts[f][v], expected)
                        << fontFieldNames[f] << " = " << index.label(f, static_cast<int>(v))
                        << " after " << chosen.size() << " choices";
                }
            }
        }
    }
}

TEST(FontFieldCounts, WithEveryBoxAtAnyArePlainCountsAndOtherNamesPassOnlyThen)
{
    FontFieldIndex index = indexOf({
        "-misc-fixed-bold-r-normal--14-130-75-75-c-70-iso10646-1",
        "-misc-fixed-medium-r-normal--13-120-75-75-c-70-iso10646-1",
        "-adobe-times-medium-r-normal--13-120-75-75-p-70-iso8859-1",
        "fixed",
    });
    FieldCounts counts = index.count(std::vector<char>(4, 1), noFieldChoices());
    int misc = valueOf(index, fieldFoundry, "misc"), medium = valueOf(index, fieldWeight, "medium");
    // Names 0 and 1 are of misc; names 1 and 2 are medium and also the two of 13 pixels. With the
    // boxes at any, a count is just the number of names that have the value.
    EXPECT_EQ(counts[fieldFoundry][misc], 2);
    EXPECT_EQ(counts[fieldWeight][medium], 2);
    EXPECT_EQ(counts[fieldPixels][valueOf(index, fieldPixels, "13")], 2);
    EXPECT_TRUE(index.passes(3, noFieldChoices()));
    FieldChoices choices = noFieldChoices();
    choices[fieldWeight] = medium;
    EXPECT_FALSE(index.passes(3, choices));
    EXPECT_FALSE(index.passes(0, choices));
    EXPECT_TRUE(index.passes(1, choices));
    // passesOthers leaves out the box it is given. Name 0 is bold and fails the choice of medium
    // above, but passes here, as weight was the only box with a choice.
    EXPECT_TRUE(index.passesOthers(0, choices, fieldWeight));
}

TEST(FontFieldIndex, NamesSetOutOfTurnAndNotYetSetCountAsNone)
{
    // The size is fixed when the index is made, and a slot not yet set is no font name and adds to
    // no count. The index can thus be asked while names are still being set.
    FontFieldIndex index(3);
    index.set(2, "-misc-fixed-bold-r-normal--14-130-75-75-c-70-iso10646-1");
    EXPECT_FALSE(index.isFontName(0));
    EXPECT_TRUE(index.isFontName(2));
    FieldCounts counts = index.count(std::vector<char>(3, 1), noFieldChoices());
    EXPECT_EQ(counts[fieldFamily], std::vector<int>{1});
    // Slot 0 is filled after slot 2 and after a first count. The family "fixed" is already known,
    // so no second value appears and its count goes from 1 to 2, while slot 1 stays unset.
    index.set(0, "-misc-fixed-medium-r-normal--13-120-75-75-c-70-iso10646-1");
    counts = index.count(std::vector<char>(3, 1), noFieldChoices());
    EXPECT_EQ(counts[fieldFamily], std::vector<int>{2});
}

// A set of languages is the languages, whatever the order, a code twice or
// in capitals; fonts given their set by number count as fonts given the
// codes, each under each of its languages.
TEST(FontFieldLanguageSets, TheSameLanguagesAreOneSetAndItsFontsCountUnderEach)
{
    const char *face = "-kestrel-sans-medium-r-normal--0-0-0-0-p-0-iso10646-1";
    const std::vector<std::vector<std::string_view>> sets = {
        {"en", "ja"}, {"ja", "EN", "en"}, {"ja"}, {}};
    // The same four fonts go into two indexes, one given a set's number and one given the codes
    // themselves; from here on both must answer alike.
    FontFieldIndex byNumber(sets.size()), byCodes(sets.size());
    std::vector<int> numbers;
    for (size_t i = 0; i < sets.size(); i++) {
        FontFieldValues values;
        ASSERT_TRUE(xlfdFieldValues(face, &values));
        // A set's number comes from the index that will use it and is asked before set(). No
        // languages at all is written as -1 and not as a set of its own.
        numbers.push_back(sets[i].empty() ? -1 : byNumber.languageSet(sets[i]));
        byNumber.set(i, &values, "client", numbers.back());
        byCodes.set(i, &values, "client", &sets[i]);
    }
    EXPECT_EQ(numbers[0], numbers[1]);
    EXPECT_NE(numbers[0], numbers[2]);
    // Asked again in another order, the set must get the number it already has and not a new one.
    EXPECT_EQ(byNumber.languageSet({"ja", "en"}), numbers[0]);
    EXPECT_EQ(labels(byNumber, fieldLanguage), labels(byCodes, fieldLanguage));

    struct Case {
        const char *language;  // chosen, or null for any
        int english, japanese; // the counts the language box gives
        int kind;              // and the kind box's "client"
    };
    // The language box gives 2 and 3 in each row, because its own choice does not limit it: en is
    // in sets 0 and 1, ja in 0, 1 and 2. The kind box does follow the language, so client falls
    // from 4 to 2 or 3.
    const Case cases[] = {
        {nullptr, 2, 3, 4},
        {"English (en)", 2, 3, 2},
        {"Japanese (ja)", 2, 3, 3},
    };
    std::vector<char> all(sets.size(), 1);
    for (const Case &c : cases) {
        for (FontFieldIndex *index : {&byNumber, &byCodes}) {
            FieldChoices choices = noFieldChoices();
            if (c.language)
                choices[fieldLanguage] = valueOf(*index, fieldLanguage, c.language);
            FieldCounts counts = index->count(all, choices);
            EXPECT_EQ(counts[fieldLanguage][valueOf(*index, fieldLanguage, "English (en)")], c.english);
            EXPECT_EQ(counts[fieldLanguage][valueOf(*index, fieldLanguage, "Japanese (ja)")], c.japanese);
            EXPECT_EQ(counts[fieldKind][valueOf(*index, fieldKind, "client")], c.kind)
                << (c.language ? c.language : "any");
        }
    }
}

TEST(FontFieldItems, CountTheNamesWithThousandsSeparated)
{
    EXPECT_EQ(fieldItemText("helvetica", 412), "helvetica (412)");
    EXPECT_EQ(fieldItemText("(none)", 0), "(none) (0)");
    EXPECT_EQ(fieldItemText("iso10646-1", 13246), "iso10646-1 (13,246)");
}

// Kinds and languages: every font has a kind, a face any number of
// languages, a server name none.  Counts checked against the plain
// definition as above, a face counted under each of its languages.
TEST(FontFieldCounts, KindsAndLanguagesCountTheFontsLeftWereEachChosen)
{
    struct Font {
        const char *name;
        const char *kind;
        std::vector<std::string_view> languages;
    };
    // The fifth font writes its kind "Client" and lists en twice, the seventh has no language, and
    // "fixed" has a kind but no fields. Their positions are the numbers that the expectations
    // below use.
    const std::vector<Font> fonts = {
        {"-misc-fixed-bold-r-normal--14-130-75-75-c-70-iso10646-1", "server", {}},
        {"-adobe-times-medium-r-normal--13-120-75-75-p-70-iso8859-1", "server", {}},
        {"fixed", "server", {}},
        {"-kestrel-sans-medium-r-normal--0-0-0-0-p-0-iso10646-1", "client", {"en", "ja", "zh-tw"}},
        {"-kestrel-sans-bold-r-normal--0-0-0-0-p-0-iso10646-1", "Client", {"en", "sr-cs", "en"}},
        {"-heron-mono-medium-r-normal--0-0-0-0-m-0-iso10646-1", "client", {"ja"}},
        {"-heron-glyphs-medium-r-normal--0-0-0-0-p-0-iso10646-1", "client", {}},
    };
    FontFieldIndex index(fonts.size());
    // Set out of turn, as buttons are made: the client faces first.
    for (size_t k = 0; k < fonts.size(); k++) {
        // With seven fonts the order is 3, 4, 5, 6, 0, 1, 2. The kind client is thus met before
        // server, and yet the kind box must list server first. Font 3 comes before font 4, so the
        // kept spelling is "client".
        size_t i = (k + 3) % fonts.size();
        FontFieldValues values;
        // The alias "fixed" does not split, so its values go in as null; its kind is still
        // recorded.
        bool fielded = xlfdFieldValues(fonts[i].name, &values);
        index.set(i, fielded ? &values : nullptr, fonts[i].kind, &fonts[i].languages);
    }
    // Kinds in the list's order, compared without case; languages by name, each once a font.
    EXPECT_EQ(labels(index, fieldKind), (std::vector<std::string>{"server", "client"}));
    EXPECT_EQ(labels(index, fieldLanguage),
              (std::vector<std::string>{"Chinese, Taiwan (zh-tw)", "English (en)", "Japanese (ja)",
                                        "Serbian, Serbia (sr-cs)"}));
    EXPECT_EQ(index.languageValues(4).size(), 2u);
    EXPECT_TRUE(index.languageValues(0).empty());

    std::vector<char> all(fonts.size(), 1), filtered = all;
    // Font 3 is the only one with zh-tw. Under this filter that language stays in the box with a
    // count of 0, as values do not vanish with the filter.
    filtered[3] = 0;
    struct Choice {
        int field;
        const char *label;
    };
    std::vector<std::vector<Choice>> cases = {
        {},
        {{fieldKind, "server"}},
        {{fieldKind, "client"}},
        {{fieldLanguage, "English (en)"}},
        {{fieldLanguage, "Japanese (ja)"}, {fieldWeight, "medium"}},
        {{fieldLanguage, "English (en)"}, {fieldKind, "client"}},
        {{fieldLanguage, "English (en)"}, {fieldKind, "server"}},  // none left
        {{fieldWeight, "bold"}},
    };
    for (const std::vector<char> &pass : {all, filtered}) {
        for (const auto &chosen : cases) {
            FieldChoices choices = noFieldChoices();
            for (const Choice &c : chosen)
                choices[c.field] = valueOf(index, c.field, c.label);
            FieldCounts counts = index.count(pass, choices);
            // fieldBoxCount takes in the kind and language boxes, which the eight name fields of
            // fontFieldCount leave out.
            for (int f = 0; f < fieldBoxCount; f++) {
                ASSERT_EQ(counts[f].size(), index.valueCount(f));
                for (size_t v = 0; v < index.valueCount(f); v++) {
                    FieldChoices instead = choices;
                    instead[f] = static_cast<int>(v);
                    // A face adds to each of its languages, so the language counts may sum to more
                    // than the fonts: with no choice and no filter they are 1, 2, 2 and 1, six in
                    // all from three faces.
                    int expected = 0;
                    for (size_t i = 0; i < fonts.size(); i++)
                        expected += pass[i] && index.passes(i, instead);
                    EXPECT_EQ(counts[f][v], expected)
                        << fontFieldNames[f] << " = " << index.label(f, static_cast<int>(v))
                        << " after " << chosen.size() << " choices";
                }
            }
        }
    }

    // What passes: a language leaves the faces that cover it and no server
    // font; a kind its fonts, the alias too; a font of no language passes
    // the language box only at any.
    auto passing = [&](std::vector<Choice> chosen) {
        FieldChoices choices = noFieldChoices();
        for (const Choice &c : chosen)
            choices[c.field] = valueOf(index, c.field, c.label);
        std::vector<size_t> result;
        for (size_t i = 0; i < fonts.size(); i++)
            if (index.passes(i, choices))
                result.push_back(i);
        return result;
    };
    using Indices = std::vector<size_t>;
    EXPECT_EQ(passing({}), (Indices{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(passing({{fieldLanguage, "Japanese (ja)"}}), (Indices{3, 5}));
    EXPECT_EQ(passing({{fieldLanguage, "English (en)"}}), (Indices{3, 4}));
    EXPECT_EQ(passing({{fieldKind, "server"}}), (Indices{0, 1, 2}));
    EXPECT_EQ(passing({{fieldKind, "client"}}), (Indices{3, 4, 5, 6}));
    // Fonts 3, 5 and 6 are medium too but are client fonts, and the alias, though a server font,
    // has no weight to match.
    EXPECT_EQ(passing({{fieldKind, "server"}, {fieldWeight, "medium"}}), (Indices{1}));
}

// A language's name: ICU's, in English, with fontconfig's code.
TEST(LanguageNames, AreICUsInEnglishWithTheCode)
{
    struct Case {
        const char *code, *name;
    } cases[] = {
        {"ja", "Japanese (ja)"},
        {"en", "English (en)"},
        {"zh-tw", "Chinese, Taiwan (zh-tw)"},          // ICU's zh_TW
        {"sr-cs", "Serbian, Serbia (sr-cs)"},          // ICU reads CS as RS
        {"mn-cn", "Mongolian, China (mn-cn)"},
        {"und-zsye", "Emoji (und-zsye)"},              // a script of no language
        {"und-zmth", "Mathematical Notation (und-zmth)"},
        {"nb", "Norwegian Bokm\xe5l (nb)"},            // Latin-1, as the boxes draw
        {"mi", "Maori (mi)"},                          // U+0101 spelt in ASCII
        {"nqo", "N'Ko (nqo)"},                         // U+2019 too
        {"ku-xx", "Kurdish (ku-xx)"},                  // a region ICU cannot name left out
        {"hne", "hne"},                                // a language ICU cannot name: the code
        {"ber-dz", "ber-dz"},
        {"und", "und"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(languageName(c.code), c.name) << c.code;
}

// Every language fontconfig knows gets a name with its code, or its code
// alone; none of them needs a character Latin-1 lacks.
TEST(LanguageNames, NameEveryLanguageFontconfigKnows)
{
    // The set and the list are both the caller's to release. The strings that FcStrListNext
    // returns stay the set's own, so each is copied into a std::string, and a null ends the loop.
    FcStrSet *set = FcGetLangs();
    FcStrList *list = FcStrListCreate(set);
    int named = 0, codes = 0;
    while (FcChar8 *lang = FcStrListNext(list)) {
        std::string code = reinterpret_cast<const char *>(lang);
        std::string name = languageName(code);
        std::string tail = " (" + code + ")";
        // The size test comes first because the subtraction is unsigned and would wrap for a name
        // shorter than the tail. For ja the tail " (ja)" has 5 bytes, and "Japanese (ja)" is
        // compared from byte 8 on.
        bool withCode = name.size() > tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
        EXPECT_TRUE(withCode || name == code) << code << ": " << name;
        EXPECT_EQ(name.find('?'), std::string::npos) << code << ": " << name;
        named += withCode;
        codes++;
    }
    FcStrListDone(list);
    FcStrSetDestroy(set);
    RecordProperty("languages", codes);
    RecordProperty("named", named);
    // Without a least number the loop would pass on an empty list. The next line asks that more
    // than nine tenths have a real name: of 250 codes, at least 226.
    EXPECT_GT(codes, 200);
    EXPECT_GT(named, codes * 9 / 10);
}
