// The one reading of the naming dialog's number and quantity, shared by the
// dialog and the placement: which texts name which copies, and which are refused.
#include "Classes/AutoCAD/DeviceNaming.h"

#include <gtest/gtest.h>

namespace test_DeviceNaming {

namespace {

// One row of the table: the number and quantity exactly as typed in the dialog, whether Read
// accepts the pair, and the names it must give. The name doubles as the gtest instance name, so it
// must be a valid identifier and unique in the table.
struct NamingCase {
    const char* name;
    const char* number;
    const char* quantity;
    bool ok;
    QStringList names;  // for system name "CAM"
};

// Lets gtest print a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const NamingCase& c, std::ostream* os) { *os << c.name; }

class DeviceNamingTest : public ::testing::TestWithParam<NamingCase> {};

TEST_P(DeviceNamingTest, NamesOfTheCopies)
{
    const NamingCase& c = GetParam();
    // Both texts are read together because a pair can be refused even when each text parses alone,
    // as in CopiesPastIntMax.
    const DeviceNaming naming = DeviceNaming::Read(c.number, c.quantity);
    EXPECT_EQ(naming.ok(), c.ok) << naming.error.toStdString();
    // Names are compared for refused cases too: every refused row expects an empty list, so a
    // refusal must never yield names.
    EXPECT_EQ(naming.names("CAM"), c.names);
    if (c.ok) {
        // Never two copies with one name.
        QStringList unique = c.names;
        // removeDuplicates keeps the first of each repeated name, so any repeat shows up as a
        // shorter list.
        unique.removeDuplicates();
        EXPECT_EQ(unique.size(), c.names.size());
    }
}

// Traced examples: "7" and "3" give 7, 8, 9; no number with quantity 1 (or empty) gives the bare
// "CAM", with 2 it counts from 1; "2147483646" and "2" end exactly on the largest int, while
// "2147483647" and "2" would need one past it and are refused. The last argument names each
// instance after its case.
INSTANTIATE_TEST_SUITE_P(
    Texts, DeviceNamingTest,
    ::testing::Values(NamingCase{"NumberAndQuantity", "7", "3", true, {"CAM7", "CAM8", "CAM9"}},
                      NamingCase{"LeadingZero", "07", "1", true, {"CAM7"}},
                      NamingCase{"NoNumberOne", "", "1", true, {"CAM"}},
                      NamingCase{"NoNumberEmptyQuantity", "", "", true, {"CAM"}},
                      NamingCase{"NoNumberSeveral", "", "2", true, {"CAM1", "CAM2"}},
                      NamingCase{"QuantityZero", "", "0", true, {}},
                      NamingCase{"SignedNumber", "-1", "2", true, {"CAM-1", "CAM0"}},
                      NamingCase{"PlusSign", "+3", "+1", true, {"CAM3"}},
                      NamingCase{"LastNumberFits", "2147483646", "2", true, {"CAM2147483646", "CAM2147483647"}},
                      NamingCase{"QuantityTrailingLetters", "", "3abc", false, {}},
                      NamingCase{"QuantityNegative", "", "-1", false, {}},
                      NamingCase{"QuantityDecimal", "", "2.0", false, {}},
                      NamingCase{"QuantityTooLarge", "", "3000000000", false, {}},
                      NamingCase{"NumberLetters", "seven", "1", false, {}},
                      NamingCase{"NumberInnerBlank", "1 2", "1", false, {}},
                      NamingCase{"NumberTooLarge", "99999999999999999999", "1", false, {}},
                      NamingCase{"CopiesPastIntMax", "2147483647", "2", false, {}},
                      NamingCase{"ArabicIndicDigits", "\xD9\xA3", "1", false, {}}),
    [](const ::testing::TestParamInfo<NamingCase>& info) { return std::string(info.param.name); });

TEST(NextFreeNumber, HighestFollowingNumberPlusOne)
{
    // Gaps are not filled: CAM2 is free, yet the answer is the highest number, 12, plus one.
    EXPECT_EQ(NextFreeNumber("CAM", {"CAM1", "CAM3", "CAM12"}), 13);
    EXPECT_EQ(NextFreeNumber("CAM", {"CAM9", "CAM10"}), 11);
    EXPECT_EQ(NextFreeNumber("CAM", {}), 1);
    // The system name is matched as plain text, not as a pattern: "AxB7" does not count, so only
    // "A.B2" does and the result is 3.
    EXPECT_EQ(NextFreeNumber("A.B", {"AxB7", "A.B2"}), 3);
    EXPECT_EQ(NextFreeNumber("CAM", {"CAM99999999999999999999999"}), 1) << "a number no one can place is ignored";
}

// At the top of the range the count stops instead of wrapping: the largest
// number the dialog accepts is proposed once, then nothing; numbers past it
// (even past 64 bits) are left out.
struct LimitCase {
    const char* name;
    QStringList names;
    // Empty means no number is left to propose.
    std::optional<int> next;
};

void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

class NextFreeNumberLimit : public ::testing::TestWithParam<LimitCase> {};

TEST_P(NextFreeNumberLimit, NeverWrapsNorPassesTheLargestInt)
{
    EXPECT_EQ(NextFreeNumber("CAM", GetParam().names), GetParam().next);
}

// Traced: CAM2147483646 gives 2147483647; CAM2147483647 gives nothing even with CAM5 present,
// since the highest number decides; leading zeros do not hide it; CAM2147483648 does not fit an
// int and is skipped, so CAM7 gives 8; both 64-bit names are skipped likewise.
INSTANTIATE_TEST_SUITE_P(
    Numbers, NextFreeNumberLimit,
    ::testing::Values(LimitCase{"OneBelowTheLargestInt", {"CAM2147483646"}, 2147483647},
                      LimitCase{"TheLargestInt", {"CAM2147483647", "CAM5"}, std::nullopt},
                      LimitCase{"TheLargestIntWithLeadingZeros", {"CAM0002147483647"}, std::nullopt},
                      LimitCase{"OnePastTheLargestInt", {"CAM2147483648", "CAM7"}, 8},
                      LimitCase{"TheLargest64BitNumber", {"CAM9223372036854775807"}, 1},
                      LimitCase{"PastThe64BitRange", {"CAM9223372036854775808", "CAM3"}, 4}),
    [](const ::testing::TestParamInfo<LimitCase>& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace test_DeviceNaming
