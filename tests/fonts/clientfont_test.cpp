// The client-side faces as fontconfig lists them, without an X server: on
// the fixture faces (tests/fixtures/make-client-faces.py) behind a private
// FONTCONFIG_FILE, and on the real set of Debian's font packages that the
// tests install: each face's name, its fields and its languages.
#include <gtest/gtest.h>

#include "fonts/clientfont.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include <unistd.h>

#ifndef KESTRIN_FIXTURE_FONTS_DIR
#error "KESTRIN_FIXTURE_FONTS_DIR must name the fixture fonts"
#endif

namespace {

const std::string fixtureConfig = std::string(KESTRIN_FIXTURE_FONTS_DIR) + "/client/fonts.conf";

// fontconfig reads its configuration once a process: each case runs in its own.
std::unique_ptr<ClientFontListing> listWith(const std::string &config, const char *pattern = ":")
{
    setenv("FONTCONFIG_FILE", config.c_str(), 1);
    std::string problem;
    auto listing = listClientFonts(pattern, &problem);
    EXPECT_TRUE(listing) << problem;
    return listing;
}

// The file and index fontconfig matches a name to, as a user's program would.
std::pair<std::string, int> match(const std::string &name)
{
    FcPattern *p = FcNameParse(reinterpret_cast<const FcChar8 *>(name.c_str()));
    EXPECT_NE(p, nullptr) << name;
    if (!p)
        return {};
    FcConfigSubstitute(nullptr, p, FcMatchPattern);
    FcDefaultSubstitute(p);
    FcResult result;
    FcPattern *m = FcFontMatch(nullptr, p, &result);
    FcPatternDestroy(p);
    std::pair<std::string, int> found;
    FcChar8 *file = nullptr;
    if (m && FcPatternGetString(m, FC_FILE, 0, &file) == FcResultMatch)
        found.first = reinterpret_cast<const char *>(file);
    if (m)
        FcPatternGetInteger(m, FC_INDEX, 0, &found.second);
    if (m)
        FcPatternDestroy(m);
    return found;
}

const ClientFace *faceNamed(const ClientFontListing &listing, const std::string &family,
                            const std::string &style)
{
    for (size_t i = 0; i < listing.size(); i++)
        if (listing.face(i).family == family && listing.face(i).style == style)
            return &listing.face(i);
    return nullptr;
}

std::string base(const std::string &path)
{
    return path.substr(path.rfind('/') + 1);
}

}  // namespace

TEST(ClientFaces, EachNameMatchesItsOwnFileAndIndex)
{
    auto listing = listWith(fixtureConfig);
    ASSERT_TRUE(listing);
    // Nine faces of outlines, four of bitmaps (two files of one family).
    EXPECT_EQ(listing->size(), 13u);
    for (size_t i = 0; i < listing->size(); i++) {
        const ClientFace &face = listing->face(i);
        EXPECT_EQ(match(face.label), std::make_pair(face.file, face.index)) << face.label;
    }
}

TEST(ClientFaces, NamesEscapeFontconfigsCharactersAndParseBack)
{
    auto listing = listWith(fixtureConfig);
    ASSERT_TRUE(listing);
    const ClientFace *dash = faceNamed(*listing, "Kestrel-Dash:Colon", "Regular");
    ASSERT_NE(dash, nullptr);
    EXPECT_EQ(dash->label, "Kestrel\\-Dash\\:Colon:style=Regular");
    FcPattern *p = FcNameParse(reinterpret_cast<const FcChar8 *>(dash->label.c_str()));
    ASSERT_NE(p, nullptr);
    FcChar8 *family = nullptr, *style = nullptr;
    ASSERT_EQ(FcPatternGetString(p, FC_FAMILY, 0, &family), FcResultMatch);
    ASSERT_EQ(FcPatternGetString(p, FC_STYLE, 0, &style), FcResultMatch);
    EXPECT_STREQ(reinterpret_cast<char *>(family), "Kestrel-Dash:Colon");
    EXPECT_STREQ(reinterpret_cast<char *>(style), "Regular");
    FcPatternDestroy(p);
    EXPECT_EQ(escapedFontconfigText("a\\b-c:d,e=f"), "a\\\\b\\-c\\:d\\,e\\=f");
}

TEST(ClientFaces, AFamilyAndStyleInTwoFilesIsToldApartByTheFileOnlyWhereItMustBe)
{
    auto listing = listWith(fixtureConfig);
    ASSERT_TRUE(listing);
    std::map<std::string, std::string> labelOfFile;
    for (size_t i = 0; i < listing->size(); i++)
        labelOfFile[base(listing->face(i).file)] = listing->face(i).label;
    // fontconfig matches the plain name to one of the two: that one keeps it.
    std::string twinA = labelOfFile["kestrel-twin-a.ttf"], twinB = labelOfFile["kestrel-twin-b.ttf"];
    EXPECT_NE(twinA, twinB);
    EXPECT_EQ((twinA == "Kestrel Twin:style=Regular") + (twinB == "Kestrel Twin:style=Regular"), 1)
        << twinA << " / " << twinB;
    const std::string &withFile = twinA.find(":file=") != std::string::npos ? twinA : twinB;
    EXPECT_NE(withFile.find(":file="), std::string::npos);
    EXPECT_EQ(labelOfFile["kestrel-pair-bold.ttf"], "Kestrel Pair:style=Bold");
    EXPECT_EQ(labelOfFile["kestrel-holes.ttf"], "Kestrel Holes:style=Regular");
}

// A configuration whose rules make fontconfig match the twins' shared name
// to a face of another family: fontconfig weighs the fontformat asked
// before the family (the twins are TrueType, Kestrel Bitcell is PCF), or a
// family put before the one asked.  Either twin's name then carries its
// file, and each still opens its own face.
struct RuleCase {
    const char *what, *rule;
};

void PrintTo(const RuleCase &c, std::ostream *os) { *os << c.what; }

class SharedNameRules : public ::testing::TestWithParam<RuleCase> {};

TEST_P(SharedNameRules, NamesFindTheirOwnFaceWhereTheSharedNameFindsAnother)
{
    char dir[] = "/tmp/kestrin-rules-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string config = std::string(dir) + "/fonts.conf";
    {
        std::ofstream out(config);
        out << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
            << "<fontconfig>\n  <include>" << fixtureConfig << "</include>\n"
            << "  <match target=\"pattern\">\n"
            << "    <test name=\"family\"><string>Kestrel Twin</string></test>\n    "
            << GetParam().rule << "\n  </match>\n</fontconfig>\n";
    }
    auto listing = listWith(config);
    std::remove(config.c_str());
    rmdir(dir);
    ASSERT_TRUE(listing);
    int twins = 0;
    for (size_t i = 0; i < listing->size(); i++) {
        const ClientFace &face = listing->face(i);
        EXPECT_EQ(match(face.label), std::make_pair(face.file, face.index)) << face.label;
        if (face.family == "Kestrel Twin") {
            twins++;
            EXPECT_NE(face.label.find(":file="), std::string::npos) << face.label;
        }
    }
    EXPECT_EQ(twins, 2);
    EXPECT_EQ(match("Kestrel Twin:style=Regular").first.find("kestrel-twin"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    ClientFaces, SharedNameRules,
    ::testing::Values(
        RuleCase{"AFontformatWeighedBeforeTheFamily",
                 "<edit name=\"fontformat\" mode=\"assign\" binding=\"strong\"><string>PCF</string></edit>"},
        RuleCase{"AFamilyPutFirst",
                 "<edit name=\"family\" mode=\"prepend_first\" binding=\"strong\"><string>Kestrel Holes</string></edit>"}),
    [](const ::testing::TestParamInfo<RuleCase> &info) { return std::string(info.param.what); });

struct FieldCase {
    const char *family, *style;
    const char *foundry, *weight, *slant, *setwidth, *pixels, *spacing;
};

void PrintTo(const FieldCase &c, std::ostream *os) { *os << c.family << ":" << c.style; }

class ClientFields : public ::testing::TestWithParam<FieldCase> {};

TEST_P(ClientFields, AreWrittenAsTheServersNamesWriteThem)
{
    const FieldCase &c = GetParam();
    auto listing = listWith(fixtureConfig);
    ASSERT_TRUE(listing);
    const ClientFace *face = faceNamed(*listing, c.family, c.style);
    ASSERT_NE(face, nullptr);
    FontFieldValues values;
    size_t index = face - &listing->face(0);
    ASSERT_TRUE(listing->fields(index, &values));
    EXPECT_EQ(values[fieldFoundry], c.foundry);
    EXPECT_EQ(values[fieldFamily], c.family);
    EXPECT_EQ(values[fieldWeight], c.weight);
    EXPECT_EQ(values[fieldSlant], c.slant);
    EXPECT_EQ(values[fieldSetwidth], c.setwidth);
    EXPECT_EQ(values[fieldPixels], c.pixels);
    EXPECT_EQ(values[fieldSpacing], c.spacing);
    EXPECT_EQ(values[fieldCharset], "iso10646-1");
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, ClientFields,
    ::testing::Values(
        FieldCase{"Kestrel Pair", "Bold", "KSTR", "bold", "r", "normal", "0", "p"},
        FieldCase{"Kestrel Pair", "Italic", "KSTR", "regular", "i", "normal", "0", "p"},
        FieldCase{"Kestrel Wide", "Condensed", "KSTR", "regular", "r", "condensed", "0", "m"},
        FieldCase{"Kestrel Holes", "Regular", "KSTR", "regular", "r", "normal", "0", "p"}));

TEST(ClientFieldWords, TakeEachNumberToTheNearestName)
{
    EXPECT_STREQ(clientWeightName(0), "thin");
    EXPECT_STREQ(clientWeightName(96.4), "medium");
    EXPECT_STREQ(clientWeightName(80), "regular");
    EXPECT_STREQ(clientWeightName(77), "book");
    EXPECT_STREQ(clientWeightName(205), "extrabold");
    EXPECT_STREQ(clientWeightName(250), "extrablack");
    EXPECT_STREQ(clientWidthName(87), "semicondensed");
    EXPECT_STREQ(clientWidthName(100), "normal");
    EXPECT_STREQ(clientSpacingLetter(FC_CHARCELL), "c");
    EXPECT_STREQ(clientSpacingLetter(FC_DUAL), "d");
    EXPECT_STREQ(clientSlantLetter(FC_SLANT_OBLIQUE), "o");
}

TEST(ClientFaces, KnowTheirCharactersAndLanguages)
{
    auto listing = listWith(fixtureConfig);
    ASSERT_TRUE(listing);
    const ClientFace *holes = faceNamed(*listing, "Kestrel Holes", "Regular");
    ASSERT_NE(holes, nullptr);
    ASSERT_NE(holes->charset, nullptr);
    EXPECT_TRUE(FcCharSetHasChar(holes->charset, 'B'));
    EXPECT_FALSE(FcCharSetHasChar(holes->charset, 'C'));
    EXPECT_TRUE(FcCharSetHasChar(holes->charset, 0x1F600));
    const ClientFace *pair = faceNamed(*listing, "Kestrel Pair", "Bold");
    ASSERT_NE(pair, nullptr);
    // A to Z and a space hold no language's orthography but those of A to Z alone.
    std::set<std::string> langs(pair->languages.begin(), pair->languages.end());
    EXPECT_EQ(langs.count("ja"), 0u);
}

// Faces that cover the same languages share the number of their set, and
// only those: the field lists read a set once by it.
TEST(ClientFaces, ShareTheirLanguageSetsNumberWhenTheyCoverTheSameLanguages)
{
    auto listing = listWith(fixtureConfig);
    ASSERT_TRUE(listing);
    ASSERT_GT(listing->size(), 1u);
    for (size_t i = 0; i < listing->size(); i++) {
        const ClientFace &a = listing->face(i);
        EXPECT_EQ(listing->languageSet(i) < 0, a.languages.empty()) << a.label;
        for (size_t j = 0; j < listing->size(); j++) {
            const ClientFace &b = listing->face(j);
            if (a.languages.empty() || b.languages.empty())
                continue;
            EXPECT_EQ(listing->languageSet(i) == listing->languageSet(j), a.languages == b.languages)
                << a.label << " and " << b.label;
        }
    }
}

TEST(ClientFaces, AnEmptyConfigurationListsNone)
{
    std::string dir = testing::TempDir();
    std::string config = dir + "/empty-fonts.conf";
    std::ofstream(config) << "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
    auto listing = listWith(config);
    ASSERT_TRUE(listing);
    EXPECT_EQ(listing->size(), 0u);
}

TEST(ClientFaces, APatternThatDoesNotParseSaysSo)
{
    setenv("FONTCONFIG_FILE", fixtureConfig.c_str(), 1);
    std::string problem;
    EXPECT_FALSE(listClientFonts("Kestrel:weight=heavyish", &problem));
    EXPECT_NE(problem.find("clientFontPattern"), std::string::npos) << problem;
}

TEST(ClientFaces, APatternNarrowsTheList)
{
    auto listing = listWith(fixtureConfig, "Kestrel Pair");
    ASSERT_TRUE(listing);
    EXPECT_EQ(listing->size(), 2u);
}

// The machine's own faces with its own configuration: the real set of the
// test packages (fonts-dejavu-core, fonts-liberation2, fonts-unifont) among them.
TEST(RealClientFaces, EachNameMatchesItsOwnFileAndIndex)
{
    unsetenv("FONTCONFIG_FILE");
    std::string problem;
    auto listing = listClientFonts(":", &problem);
    ASSERT_TRUE(listing) << problem;
    std::set<std::string> families;
    for (size_t i = 0; i < listing->size(); i++) {
        const ClientFace &face = listing->face(i);
        families.insert(face.family);
        EXPECT_EQ(match(face.label), std::make_pair(face.file, face.index)) << face.label;
    }
    for (const char *family : {"DejaVu Sans", "Liberation Serif", "Unifont"})
        EXPECT_EQ(families.count(family), 1u) << family;
}
