// Rack renames reach block and cable locations through one rule: the old name at
// the start, every whole occurrence replaced, never a match inside a longer name.
#include "Classes/Attributes/CommonMethods.h"

#include <gtest/gtest.h>

#include <ostream>

namespace test_location_names {

namespace {

struct LocationCase {
    const char* name;
    const char* location;
    const char* oldName;
    const char* newName;
    bool renamed;
    const char* result;
};

void PrintTo(const LocationCase& c, std::ostream* os) { *os << c.name; }

class ReplaceLocationNameTest : public ::testing::TestWithParam<LocationCase> {};

TEST_P(ReplaceLocationNameTest, Rule)
{
    const LocationCase& c = GetParam();
    QString out = QStringLiteral("untouched");
    EXPECT_EQ(CommonMethods::ReplaceLocationName(QString::fromUtf8(c.location), QString::fromUtf8(c.oldName),
                                                 QString::fromUtf8(c.newName), out),
              c.renamed);
    EXPECT_EQ(out, c.renamed ? QString::fromUtf8(c.result) : QStringLiteral("untouched"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReplaceLocationNameTest,
    ::testing::Values(
        LocationCase{"RackPlacement", "R1, Unit 3, Front", "R1", "Main", true, "Main, Unit 3, Front"},
        LocationCase{"LongerNameUntouched", "R10, Unit 1, Front", "R1", "Main", false, ""},
        LocationCase{"FollowedByBlank", "Hall 2", "Hall", "Studio", true, "Studio 2"},
        LocationCase{"EveryWholeOccurrence", "Hall/Hall", "Hall", "Studio", true, "Studio/Studio"},
        LocationCase{"NotAtTheStart", "Old Hall", "Hall", "Studio", false, ""},
        LocationCase{"InnerPartOfAWord", "Hall, Hallway", "Hall", "Studio", true, "Studio, Hallway"},
        LocationCase{"CaseSensitive", "hall 2", "Hall", "Studio", false, ""},
        LocationCase{"EmptyOldName", "Hall", "", "Studio", false, ""},
        LocationCase{"NonAscii", "Bühne 1, Unit 2", "Bühne 1", "Saal", true, "Saal, Unit 2"}),
    [](const ::testing::TestParamInfo<LocationCase>& info) { return std::string(info.param.name); });

// A rack location as rack placement writes it: the rename reaches the rack's
// name only, never the unit number or the view word, whatever the rack is called.
INSTANTIATE_TEST_SUITE_P(
    RackLocations, ReplaceLocationNameTest,
    ::testing::Values(
        LocationCase{"NumberedRack", "1, Unit 1, FRONT", "1", "2", true, "2, Unit 1, FRONT"},
        LocationCase{"NumberedRackOtherUnit", "1, Unit 12, REAR", "1", "2", true, "2, Unit 12, REAR"},
        LocationCase{"RackCalledUnit", "Unit, Unit 3, SIDE", "Unit", "Shelf", true, "Shelf, Unit 3, SIDE"},
        LocationCase{"RackCalledFront", "FRONT, Unit 2, FRONT", "FRONT", "Main", true, "Main, Unit 2, FRONT"},
        LocationCase{"RackCalledRear", "REAR, Unit 2, REAR", "REAR", "Back", true, "Back, Unit 2, REAR"},
        LocationCase{"RackNameRepeated", "Hall/Hall, Unit 4, FRONT", "Hall", "Studio", true,
                     "Studio/Studio, Unit 4, FRONT"},
        LocationCase{"OtherRackUntouched", "R10, Unit 1, FRONT", "R1", "Main", false, ""},
        LocationCase{"NameOnlyInTheUnitPart", "R1, Unit 1, FRONT", "Unit", "Shelf", false, ""},
        LocationCase{"ViewWordIsNoRackName", "R1, Unit 1, FRONT", "FRONT", "Main", false, ""}),
    [](const ::testing::TestParamInfo<LocationCase>& info) { return std::string(info.param.name); });

TEST(WideToQString, ReadsWidenedCodeUnitsAndWholeCodePoints)
{
    const QString text = QString::fromUtf8("Gerät \xF0\x9F\x8E\xA4");  // a non-BMP character
    const AcString written = CommonMethods::formatQStringToAcString(text);
    EXPECT_EQ(CommonMethods::WideToQString(written.wstring()), text);
    EXPECT_EQ(CommonMethods::WideToQString(std::wstring(L"Ger\u00e4t \U0001F3A4")), text);
    EXPECT_EQ(CommonMethods::WideToQString(static_cast<const ACHAR*>(nullptr)), QString());
}

}  // namespace

}  // namespace test_location_names
