// The one check of typed names: what each kind of name refuses, and what passes
// (an empty text included: the callers that need a name say so themselves).
#include "Classes/Attributes/TypedNames.h"

#include <gtest/gtest.h>

#include <ostream>

namespace test_TypedNames {

namespace {

using TypedNames::Role;

// One row of the table: the text, the role it is checked for, whether Check must refuse it, and a
// fragment its message must then contain; name is only the case's label.
struct NameCase {
    const char* name;
    QString text;
    Role role;
    bool refused;
    const char* says;  // part of the message when refused
};

// Lets gtest report each case by its label instead of printing the struct's fields.
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

class TypedNameCheck : public ::testing::TestWithParam<NameCase> {};

TEST_P(TypedNameCheck, RefusesWhatWouldBreakARecordOrABlock)
{
    const NameCase& c = GetParam();
    // "The field" is the subject that a refusal message must begin with, followed by a space, as
    // the checks below require.
    const TypedNames::Refusal refusal = TypedNames::Check(c.text, c.role, QStringLiteral("The field"));
    // The message is streamed so that a wrong verdict shows what Check said.
    EXPECT_EQ(refusal.refused(), c.refused) << refusal.message.toStdString();
    // Title and message are checked only for refused cases; for a passing case they are not looked
    // at.
    if (c.refused) {
        EXPECT_EQ(refusal.title, "Character not allowed");
        EXPECT_TRUE(refusal.message.startsWith("The field ")) << refusal.message.toStdString();
        EXPECT_TRUE(refusal.message.contains(QString::fromUtf8(c.says))) << refusal.message.toStdString();
    }
}

// "|", line breaks and control characters such as DEL (0x7f) and U+2028 are refused in every role
// the cases use. "*" is refused only at the start of a system name, and backslash and braces only
// in a cable affix. The empty text passes.
INSTANTIATE_TEST_SUITE_P(
    Cases, TypedNameCheck,
    ::testing::ValuesIn(std::vector<NameCase>{
        {"EmptyPasses", "", Role::SystemName, false, ""},
        {"PlainNamePasses", "AMP 1/2 (Hall)", Role::SystemName, false, ""},
        {"NonAsciiPasses", QString::fromUtf8("Зал №2"), Role::Location, false, ""},
        {"BarInName", "A|B", Role::SystemName, true, "\"|\""},
        {"BarInLocation", "Hall|2", Role::Location, true, "\"|\""},
        {"BarInAffix", "C|", Role::CableAffix, true, "\"|\""},
        {"LineBreak", "A\nB", Role::Location, true, "line break"},
        {"CarriageReturn", "A\rB", Role::SystemName, true, "line break"},
        {"Delete", QString("A") + QChar(0x7f), Role::CableAffix, true, "control character"},
        {"LineSeparator", QString("A") + QChar(0x2028), Role::SystemName, true, "control character"},
        {"LeadingStarInName", "*R1", Role::SystemName, true, "\"*\""},
        {"StarInsideNamePasses", "R*1", Role::SystemName, false, ""},
        {"LeadingStarInLocationPasses", "*Hall", Role::Location, false, ""},
        {"BackslashInAffix", "C\\P", Role::CableAffix, true, "\"\\\""},
        {"OpeningBraceInAffix", "{C", Role::CableAffix, true, "\"{\""},
        {"ClosingBraceInAffix", "C}", Role::CableAffix, true, "\"}\""},
        {"BackslashInNamePasses", "A\\B", Role::SystemName, false, ""},
    }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TypedNames, FirstRefusalWinsAndEmptyNameHasItsTitle)
{
    // The refusal is built from the subject alone: "The panel name" gives "The panel name cannot
    // be empty." under the title "Empty name".
    const TypedNames::Refusal empty = TypedNames::EmptyNameRefusal(QStringLiteral("The panel name"));
    EXPECT_EQ(empty.title, "Empty name");
    EXPECT_EQ(empty.message, "The panel name cannot be empty.");
    // Of a passing check, a refused location and the empty-name refusal, the one that comes first
    // in the list wins: the location's, although the last one refuses too.
    const TypedNames::Refusal first =
        TypedNames::First({TypedNames::Check("ok", Role::SystemName, "The name"),
                           TypedNames::Check("a|b", Role::Location, "The location"), empty});
    EXPECT_TRUE(first.message.startsWith("The location")) << first.message.toStdString();
    // A list that holds no refusal yields a result that refuses nothing.
    EXPECT_FALSE(TypedNames::First({TypedNames::Check("ok", Role::SystemName, "The name")}).refused());
}

}  // namespace

}  // namespace test_TypedNames
