// The naming rules of the list renames: new names by position, numbers read
// as decimal integers, and the check that refuses a batch before it changes
// anything.
#include "GUI/autocad_create/ListEdits.h"

#include <gtest/gtest.h>

namespace test_listedits {

namespace {

struct NamesCase {
    const char* name;
    QString base, number;
    int count;
    QStringList expected;
};
void PrintTo(const NamesCase& c, std::ostream* os) { *os << c.name; }
// Each case gives the base and the typed number as the form passes them, as strings, together with
// the row count and the names expected in row order.
class SystemNames : public ::testing::TestWithParam<NamesCase> {};

TEST_P(SystemNames, FollowThePosition)
{
    const NamesCase& c = GetParam();
    // The typed number is read as a decimal integer and counted up by one per row: "AMP", "07", 3
    // reads 7 and gives AMP7, AMP8, AMP9. An empty number adds no counter at all, and a number
    // that does not read gives 0, so "x1" yields AMP0, AMP1.
    EXPECT_EQ(ListEdits::NewSystemNames(c.base, c.number, c.count), c.expected);
}

// The generator turns each case's name into the test's name, so every name must be unique and must
// be a valid test identifier.
INSTANTIATE_TEST_SUITE_P(
    Rows, SystemNames,
    ::testing::Values(NamesCase{"CountsFromTheNumber", "AMP", "1", 3, {"AMP1", "AMP2", "AMP3"}},
                      NamesCase{"LeadingZerosDropped", "AMP", "07", 3, {"AMP7", "AMP8", "AMP9"}},
                      NamesCase{"NoNumberNoCounter", "AMP", "", 3, {"AMP", "AMP", "AMP"}},
                      NamesCase{"NotANumberCountsAsZero", "AMP", "x1", 2, {"AMP0", "AMP1"}},
                      NamesCase{"NoRows", "AMP", "1", 0, {}}),
    [](const ::testing::TestParamInfo<NamesCase>& info) { return std::string(info.param.name); });

TEST(CableNumbers, PrefixCounterSuffixWithoutLeadingZeros)
{
    // The prefix, counter and suffix are joined in that order: "C-", "5", "/A" over 2 rows gives
    // C-5/A and C-6/A.
    EXPECT_EQ(ListEdits::NewCableNumbers("C-", "5", "/A", 2), QStringList({"C-5/A", "C-6/A"}));
    // Ten numbers starting at "0" run from "0" to "9". The first is not widened to match the width
    // of the last, so no leading zeros are added.
    const QStringList ten = ListEdits::NewCableNumbers("", "0", "", 10);
    EXPECT_EQ(ten.first(), "0");
    EXPECT_EQ(ten.last(), "9");
}

struct ProblemCase {
    const char* name;
    QStringList newNames;
    QStringList taken;
    // Only a fragment of the message is given, because a refused batch may list several problems
    // in one text.
    QString says;  // empty: accepted
};
void PrintTo(const ProblemCase& c, std::ostream* os) { *os << c.name; }
class RenameProblems : public ::testing::TestWithParam<ProblemCase> {};

TEST_P(RenameProblems, ListTheNamesThatCannotBeGiven)
{
    const ProblemCase& c = GetParam();
    // RenameProblem takes the names already in use as a set, so the case's list is copied into
    // one.
    const QSet<QString> taken(c.taken.begin(), c.taken.end());
    // "Taken: " is the caption put before the clashing names, as the Taken case shows with "Taken:
    // B1, B2".
    const QString problem = ListEdits::RenameProblem(c.newNames, taken, "Taken: ");
    if (c.says.isEmpty()) {
        EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
        return;
    }
    EXPECT_TRUE(problem.contains(c.says)) << problem.toStdString();
    // Every refusal ends with this sentence, whichever problems it lists.
    EXPECT_TRUE(problem.endsWith("Nothing was renamed."));
}

INSTANTIATE_TEST_SUITE_P(
    Batches, RenameProblems,
    ::testing::Values(ProblemCase{"FreeNames", {"A1", "A2"}, {"B1"}, ""},
                      // The batch's own old names are not in the taken set: overlapping is fine.
                      ProblemCase{"Overlap", {"A2", "A3"}, {}, ""},
                      ProblemCase{"Taken", {"A1", "B1", "B2"}, {"B1", "B2"}, "Taken: B1, B2"},
                      ProblemCase{"Twice", {"A", "A", "B"}, {}, "more than one row: A"},
                      ProblemCase{"Empty", {"A1", ""}, {}, "would be empty"},
                      ProblemCase{"OnlyBlanks", {"  "}, {}, "would be empty"},
                      ProblemCase{"Separator", {"A|1"}, {}, "cannot hold \"|\": A|1"}),
    [](const ::testing::TestParamInfo<ProblemCase>& info) { return std::string(info.param.name); });

// The question before a delete names what goes, singular and plural right.
struct QuestionCase {
    const char* name;
    // Each question is built while the cases are instantiated, before any test runs; the test
    // itself only compares two strings.
    QString question;
    QString expected;
};
void PrintTo(const QuestionCase& c, std::ostream* os) { *os << c.name; }
class DeleteQuestions : public ::testing::TestWithParam<QuestionCase> {};

TEST_P(DeleteQuestions, NameWhatGoes)
{
    EXPECT_EQ(GetParam().question, GetParam().expected);
}

using ListEdits::DeleteAssignmentsQuestion;
using ListEdits::DeleteCablesQuestion;
using ListEdits::DeleteEquipmentQuestion;

// As the cases show, the arguments are the row names, whether every row is a device ("devices"
// against "items"), the cable count, and whether project attributes go. For racks two more follow:
// the rack count, which picks "it/rack" or "them/racks", and the devices drawn in them. Up to five
// devices are named in full; from six on, the first five are named and the rest are counted, so
// seven names give "A, B, C, D, E and 2 more". An empty list adds no sentence.
INSTANTIATE_TEST_SUITE_P(
    Wording, DeleteQuestions,
    ::testing::Values(
        QuestionCase{"DeviceWithCables", DeleteEquipmentQuestion({"SW"}, true, 2, false),
                     "Delete SW and its 2 cables from the drawing?"},
        QuestionCase{"DeviceWithOneCable", DeleteEquipmentQuestion({"SW"}, true, 1, false),
                     "Delete SW and its cable from the drawing?"},
        QuestionCase{"DeviceWithoutCables", DeleteEquipmentQuestion({"SW"}, true, 0, false),
                     "Delete SW from the drawing? It has no cables."},
        QuestionCase{"DeviceWithCablesAndAttributes", DeleteEquipmentQuestion({"SW"}, true, 2, true),
                     "Delete SW, its 2 cables and its project attributes from the drawing?"},
        QuestionCase{"DeviceWithAttributesOnly", DeleteEquipmentQuestion({"SW"}, true, 0, true),
                     "Delete SW and its project attributes from the drawing? It has no cables."},
        QuestionCase{"DevicesWithCables", DeleteEquipmentQuestion({"A", "B", "C"}, true, 5, false),
                     "Delete 3 devices and their 5 cables from the drawing?"},
        QuestionCase{"DevicesWithOneCable", DeleteEquipmentQuestion({"A", "B"}, true, 1, false),
                     "Delete 2 devices and their cable from the drawing?"},
        QuestionCase{"DevicesWithoutCables", DeleteEquipmentQuestion({"A", "B"}, true, 0, false),
                     "Delete 2 devices from the drawing? They have no cables."},
        QuestionCase{"DevicesWithCablesAndAttributes", DeleteEquipmentQuestion({"A", "B", "C"}, true, 5, true),
                     "Delete 3 devices, their 5 cables and their project attributes from the drawing?"},
        QuestionCase{"MixedRowsAreItems", DeleteEquipmentQuestion({"R1", "SW"}, false, 0, false),
                     "Delete 2 items from the drawing? They have no cables."},
        QuestionCase{"RackHoldingTwoDevices", DeleteEquipmentQuestion({"R1"}, false, 0, false, 1, {"AMP", "GW"}),
                     "Delete R1 from the drawing? It has no cables. AMP and GW are drawn in it: their drawings in "
                     "the rack go and their location is cleared."},
        QuestionCase{"RackHoldingOneDevice",
                     DeleteEquipmentQuestion({"R1", "AMP"}, false, 2, false, 1, {"GW"}),
                     "Delete 2 items and their 2 cables from the drawing? GW is drawn in it: its drawings in the "
                     "rack go and its location is cleared."},
        QuestionCase{"RacksHoldingFiveDevices",
                     DeleteEquipmentQuestion({"R1", "R2"}, false, 0, false, 2, {"A", "B", "C", "D", "E"}),
                     "Delete 2 items from the drawing? They have no cables. A, B, C, D and E are drawn in them: "
                     "their drawings in the racks go and their location is cleared."},
        QuestionCase{"RackHoldingSevenDevices",
                     DeleteEquipmentQuestion({"R1"}, false, 0, false, 1, {"A", "B", "C", "D", "E", "F", "G"}),
                     "Delete R1 from the drawing? It has no cables. A, B, C, D, E and 2 more are drawn in it: "
                     "their drawings in the rack go and their location is cleared."},
        QuestionCase{"EmptyRack", DeleteEquipmentQuestion({"R1"}, false, 0, false, 1, {}),
                     "Delete R1 from the drawing? It has no cables."},
        QuestionCase{"OneCable", DeleteCablesQuestion({"C4"}), "Delete cable C4 from the drawing?"},
        QuestionCase{"Cables", DeleteCablesQuestion({"C4", "C5"}), "Delete 2 cables from the drawing?"},
        QuestionCase{"OneAssignment", DeleteAssignmentsQuestion({"Rack ears"}),
                     "Delete assignment \"Rack ears\" from the drawing?"},
        QuestionCase{"Assignments", DeleteAssignmentsQuestion({"Rack ears", "Shelf"}),
                     "Delete 2 assignments from the drawing?"}),
    [](const ::testing::TestParamInfo<QuestionCase>& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace test_listedits
