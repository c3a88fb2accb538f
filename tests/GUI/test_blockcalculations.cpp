// Connector-list grammar, expansion into numbered connectors, writing lists back,
// and the block-height rule.
#include "GUI/appsettings.h"
#include "GUI/blockcalculations.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

// Tests how BlockCalculations reads, expands and writes connector lists, and its block-height
// rule. A list is backslash-separated entries of the form Type:Count_Name(Label. GetConnectors
// gives one record per entry whose type is in the filter, matched case-sensitively.
// GetConnectorsExpanded gives one count-1 record per physical connector, with numbered labels.
// GetStringFromConnectors writes text that reads back as the same records. Further tests cover the
// limits of 1024 per entry and 4096 per device, whose error texts name the entry or the device.
// The global operator== and PrintTo let gtest compare and print Connector values.
bool operator==(const Connector& a, const Connector& b)
{
    return a.Type == b.Type && a.Count == b.Count && a.Name == b.Name && a.Label == b.Label;
}

void PrintTo(const Connector& c, std::ostream* os)
{
    *os << "{" << c.Type.toStdString() << ", " << c.Count.toStdString() << ", " << c.Name.toStdString() << ", "
        << c.Label.toStdString() << "}";
}

namespace test_blockcalculations {

namespace {

using Connectors = QList<Connector>;

// Shared by the parse and expand tables. An empty filter lets every type through.
struct ParseCase {
    const char* name;
    QString list;
    QList<QString> filter;
    Connectors expected;
};

void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

// Unlike the lists the writer produces, this raw string closes each label with ")".
const QString example = R"(VideoA:2_HDMI(In)\AudioA:1_SPACE(SPACE)\AudioA:1_XLR(Mic))";

// Traced from the cases: a label ends at the first ")" or backslash, so "In (front))" gives "In
// (front". Text after ")" is added to the front of the next type. An entry with no "_" after its
// count joins the next entry, minus the backslash, as one type. A count must be digits: "x" drops
// that last entry, while "007" is kept as text. A last entry without "(" is dropped.
const ParseCase parseCases[] = {
    {"MixedEntriesWithoutFilter", example, {},
     {{"VideoA", "2", "HDMI", "In"}, {"AudioA", "1", "SPACE", "SPACE"}, {"AudioA", "1", "XLR", "Mic"}}},
    {"MixedEntriesFilteredToAudioA", example, {"AudioA"},
     {{"AudioA", "1", "SPACE", "SPACE"}, {"AudioA", "1", "XLR", "Mic"}}},
    {"FilterOfSeveralTypes", example, {"LAN", "VideoA"}, {{"VideoA", "2", "HDMI", "In"}}},
    {"FilterInAnotherCaseLetsNothingThrough", example, {"videoa", "audioa"}, {}},
    {"EmptyText", "", {}, {}},
    {"EmptyName", "VideoA:1_(In)", {}, {{"VideoA", "1", "", "In"}}},
    {"EmptyLabel", "LAN:1_RJ45()", {}, {{"LAN", "1", "RJ45", ""}}},
    {"NoClosingParenthesis", R"(AudioA:1_SPACE(SPACE\LAN:2_RJ45(Port)", {},
     {{"AudioA", "1", "SPACE", "SPACE"}, {"LAN", "2", "RJ45", "Port"}}},
    {"LeadingZerosKept", "Data:007_USB-A(Host)", {}, {{"Data", "007", "USB-A", "Host"}}},
    {"LabelWithOpeningParenthesis", "VideoA:1_HDMI(In (front))", {}, {{"VideoA", "1", "HDMI", "In (front"}}},
    {"StrayTextJoinsTheNextType", R"(VideoA:1_HDMI(In)x\AudioA:1_XLR(Mic))", {},
     {{"VideoA", "1", "HDMI", "In"}, {"xAudioA", "1", "XLR", "Mic"}}},
    {"EntryWithoutUnderscoreIsSkipped", R"(VideoA:1HDMI(In)\AudioA:1_XLR(Mic))", {},
     {{"1HDMI(In)AudioA", "1", "XLR", "Mic"}}},
    // The name takes any text up to the next "(", so an entry without one swallows
    // the following entry into its name.
    {"EntryWithoutParenthesisSwallowsTheNext", R"(VideoA:1_HDMI\AudioA:1_XLR(Mic))", {},
     {{"VideoA", "1", R"(HDMI\AudioA:1_XLR)", "Mic"}}},
    {"LastEntryWithoutParenthesisIsDropped", R"(LAN:1_RJ45(LAN)\CTRL:1_DB9)", {}, {{"LAN", "1", "RJ45", "LAN"}}},
    {"MalformedLastEntryIsDropped", R"(LAN:1_RJ45(LAN)\CTRL:x_DB9(RS-232))", {}, {{"LAN", "1", "RJ45", "LAN"}}},
    {"SignalTypesOfTheLibrary",
     R"(VideoD:8_HDMI(In)\Hybrid:4_RJ45(HDBaseT In)\PoE:24_RJ45(Port)\Fibre:4_SFP+(Uplink)\Intercom:2_XLR 3-pin(Partyline))",
     {"PoE", "Fibre"},
     {{"PoE", "24", "RJ45", "Port"}, {"Fibre", "4", "SFP+", "Uplink"}}},
};

class ParseConnectors : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseConnectors, GivesOneRecordPerEntryThatPassesTheFilter)
{
    // The filter compares whole type names, so "audioa" lets no "AudioA" entry through.
    EXPECT_EQ(BlockCalculations::GetConnectors(GetParam().list, GetParam().filter), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ParseConnectors, ::testing::ValuesIn(parseCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Built by a function so the 101-connector case can be generated in a loop.
std::vector<ParseCase> expandCases()
{
    // A count of n becomes n count-1 records labelled "Label 01" up to n. The numbers run across
    // entries that share type, name and label. A key with only one connector, and a count of 0,
    // keep the plain label. Spacers are never numbered. Filtered-out entries add nothing to the
    // numbering, which is why the lone LAN entry keeps "In".
    std::vector<ParseCase> cases = {
        {"MixedEntriesCountsBecomeNumberedNames", example, {},
         {{"VideoA", "1", "HDMI", "In 01"},
          {"VideoA", "1", "HDMI", "In 02"},
          {"AudioA", "1", "SPACE", "SPACE"},
          {"AudioA", "1", "XLR", "Mic"}}},
        {"NumberingRunsAcrossEntriesOfOneKey", R"(VideoA:1_HDMI(In)\VideoA:1_HDMI(In))", {},
         {{"VideoA", "1", "HDMI", "In 01"}, {"VideoA", "1", "HDMI", "In 02"}}},
        {"CountZeroGivesOneCopyWithItsLabel", "VideoA:0_HDMI(In)", {}, {{"VideoA", "1", "HDMI", "In"}}},
        {"OtherLabelIsAnotherKey", R"(CTRL:2_Phoenix(RS-232)\CTRL:1_Phoenix(IR))", {},
         {{"CTRL", "1", "Phoenix", "RS-232 01"}, {"CTRL", "1", "Phoenix", "RS-232 02"}, {"CTRL", "1", "Phoenix", "IR"}}},
        {"SpacersAreCopiedWithoutNumbers", R"(AudioA:2_SPACE(SPACE\AudioA:1_SPACE(SPACE)", {},
         {{"AudioA", "1", "SPACE", "SPACE"}, {"AudioA", "1", "SPACE", "SPACE"}, {"AudioA", "1", "SPACE", "SPACE"}}},
        {"FilteredEntriesNeitherCountNorShow", R"(VideoA:1_HDMI(In)\LAN:1_RJ45(In)\VideoA:1_HDMI(In))", {"LAN"},
         {{"LAN", "1", "RJ45", "In"}}},
        {"EmptyText", "", {}, {}},
    };
    // The width of 2 is a minimum, padded with '0': 1 gives "01" and 101 gives "101".
    ParseCase hundred{"ThreeDigitNumbers", "VideoD:101_SDI(In)", {}, {}};
    for (int i = 1; i <= 101; ++i)
        hundred.expected.append({"VideoD", "1", "SDI", QStringLiteral("In %1").arg(i, 2, 10, QLatin1Char('0'))});
    cases.push_back(hundred);
    return cases;
}

class ExpandConnectors : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ExpandConnectors, GivesOneNumberedRecordPerPhysicalConnector)
{
    EXPECT_EQ(BlockCalculations::GetConnectorsExpanded(GetParam().list, GetParam().filter), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ExpandConnectors, ::testing::ValuesIn(expandCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ExpandConnectors, HundredthConnectorIsNumbered100)
{
    // Padding does not cut numbers short: the 100th connector is "In 100".
    const Connectors expanded = BlockCalculations::GetConnectorsExpanded("VideoD:100_SDI(In)", {});
    ASSERT_EQ(expanded.size(), 100);
    EXPECT_EQ(expanded.at(98).Label, "In 99");
    EXPECT_EQ(expanded.at(99).Label, "In 100");
}

// One bad library row must not expand into millions of connectors: an entry
// asking for more than 1024 refuses the whole list, in both readers, with an
// error that names the entry.
struct LimitCase {
    const char* name;
    QString list;
    QList<QString> filter;
    const char* refusedEntry;  // null: the list is read
    int expanded;              // connectors when read
};

void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

class ConnectorCountLimit : public ::testing::TestWithParam<LimitCase> {};

TEST_P(ConnectorCountLimit, RefusesAnEntryAboveTheLimit)
{
    const LimitCase& c = GetParam();
    // Both error texts start non-empty, to prove that a read that succeeds clears them rather than
    // leaving them as they were.
    QString parseError = QStringLiteral("left from before");
    QString expandError = QStringLiteral("left from before");
    const Connectors parsed = BlockCalculations::GetConnectors(c.list, c.filter, &parseError);
    const Connectors expanded = BlockCalculations::GetConnectorsExpanded(c.list, c.filter, &expandError);
    if (c.refusedEntry) {
        EXPECT_TRUE(parsed.isEmpty());
        EXPECT_TRUE(expanded.isEmpty());
        // The refusal must hold even when no error text is requested.
        EXPECT_TRUE(BlockCalculations::GetConnectors(c.list, c.filter).isEmpty()) << "without an error text too";
        // The error quotes the refused entry exactly as written, inside double quotes.
        EXPECT_TRUE(parseError.contains(QStringLiteral("\"%1\"").arg(c.refusedEntry))) << parseError.toStdString();
        EXPECT_TRUE(parseError.contains(QStringLiteral("at most 1024"))) << parseError.toStdString();
        EXPECT_EQ(expandError, parseError);
    } else {
        EXPECT_EQ(parseError, QString());
        EXPECT_EQ(expandError, QString());
        EXPECT_FALSE(parsed.isEmpty());
        EXPECT_EQ(expanded.size(), c.expanded);
    }
}

// "0001024" reads as 1024 and passes. A 20-digit count is over any int and is still refused, not
// wrapped. A refused entry refuses the whole list even when the filter would drop it, so the limit
// is checked before filtering. Spacers are counted like any connector.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConnectorCountLimit,
    ::testing::Values(
        LimitCase{"AtTheLimit", "LAN:1024_RJ45(Port)", {}, nullptr, 1024},
        LimitCase{"LeadingZerosAtTheLimit", "LAN:0001024_RJ45(Port)", {}, nullptr, 1024},
        LimitCase{"OneAboveTheLimit", "LAN:1025_RJ45(Port)", {}, "LAN:1025_RJ45(Port)", 0},
        LimitCase{"MoreDigitsThanAnInt", "VideoD:99999999999999999999_SDI(In)", {},
                  "VideoD:99999999999999999999_SDI(In)", 0},
        LimitCase{"LaterEntryRefusesTheWholeList", R"(VideoA:2_HDMI(In)\LAN:5000_RJ45(Port))", {},
                  "LAN:5000_RJ45(Port)", 0},
        LimitCase{"FilteredOutEntryRefusesToo", R"(VideoA:2_HDMI(In)\LAN:5000_RJ45(Port))", {"VideoA"},
                  "LAN:5000_RJ45(Port)", 0},
        LimitCase{"SpacerAboveTheLimit", "AudioA:2000_SPACE(SPACE", {}, "AudioA:2000_SPACE(SPACE", 0}),
    [](const ::testing::TestParamInfo<LimitCase>& info) { return std::string(info.param.name); });

// One device may have at most 4096 connectors: all entries of its lists
// together, spacers, any type and its option cards included. A library row of a
// hundred thousand small entries is refused instead of expanded.
QString Entries(int n, const char* entry = "LAN:1_RJ45(P")
{
    QStringList entries;
    for (int i = 0; i < n; ++i)
        entries << QString::fromLatin1(entry);
    return entries.join(QLatin1Char('\\'));
}

struct DeviceCapCase {
    const char* name;
    QString ins;
    QString outs;
    QString optionIns;  // one option card's inputs; none when empty
    bool refused;
    bool entryOverItsLimit = false;  // refused for one entry, not for the total
};

void PrintTo(const DeviceCapCase& c, std::ostream* os) { *os << c.name; }

class DeviceConnectorCap : public ::testing::TestWithParam<DeviceCapCase> {};

TEST_P(DeviceConnectorCap, RefusesADeviceAboveTheCapNamingIt)
{
    const DeviceCapCase& c = GetParam();
    // The refusal text opens with the device's manufacturer and model.
    Device device;
    device.Manuf = "Acme";
    device.Mod = "MX-4";
    device.INs = c.ins.toStdString();
    device.OUTs = c.outs.toStdString();
    // At most one option card, with inputs only, and it counts toward the device total.
    std::vector<HardOption> options;
    if (!c.optionIns.isEmpty()) {
        options.emplace_back();
        options.back().INs = c.optionIns.toStdString();
    }
    // An empty text means the device is accepted.
    const QString refusal = BlockCalculations::DeviceConnectorsRefusal(device, options);
    if (c.refused) {
        EXPECT_TRUE(refusal.startsWith(QStringLiteral("The connectors of Acme MX-4 cannot be read: ")))
            << refusal.toStdString();
        EXPECT_TRUE(refusal.contains(QStringLiteral("at most %1").arg(c.entryOverItsLimit ? 1024 : 4096)))
            << refusal.toStdString();
    } else {
        EXPECT_EQ(refusal, QString());
    }
}

// Worked totals: 4000 + 95 + 1 card input = 4096 passes, and 96 outputs make 4097. Four full
// entries of 1024 make 4096, and one spacer more is refused. A single entry of 1025 reports its
// own limit of 1024, not the device cap.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeviceConnectorCap,
    ::testing::Values(DeviceCapCase{"AtTheCapInOneList", Entries(4096), "", "", false},
                      DeviceCapCase{"OnePastTheCapInOneList", Entries(4097), "", "", true},
                      DeviceCapCase{"AtTheCapAcrossBothSides", Entries(2048), Entries(2048), "", false},
                      DeviceCapCase{"OnePastTheCapAcrossBothSides", Entries(2048), Entries(2049), "", true},
                      DeviceCapCase{"AtTheCapWithAnOptionCard", Entries(4000), Entries(95), "LAN:1_RJ45(Card", false},
                      DeviceCapCase{"OnePastTheCapThroughAnOptionCard", Entries(4000), Entries(96), "LAN:1_RJ45(Card",
                                    true},
                      DeviceCapCase{"FourFullEntriesAtTheCap", Entries(4, "LAN:1024_RJ45(P"), "", "", false},
                      DeviceCapCase{"FourFullEntriesAndASpacer", Entries(4, "LAN:1024_RJ45(P"),
                                    "AudioA:1_SPACE(SPACE", "", true},
                      DeviceCapCase{"HundredThousandSmallEntries", Entries(100000), "", "", true},
                      DeviceCapCase{"EntryAboveItsOwnLimit", "LAN:1025_RJ45(P", "", "", true, true}),
    [](const ::testing::TestParamInfo<DeviceCapCase>& info) { return std::string(info.param.name); });

// Both readers refuse a single list past the device cap on their own, whatever
// the filter, and stop reading there.
TEST(DeviceConnectorCapReaders, AListPastTheCapReadsAsNothingWithTheReason)
{
    // A list of 4096 one-connector entries reads in full. 4097 are refused even with a VideoA
    // filter that would drop every LAN entry, so the total is counted before filtering.
    const QString atCap = Entries(4096);
    EXPECT_EQ(BlockCalculations::GetConnectorsExpanded(atCap, {}).size(), 4096);
    for (const QList<QString>& filter : {QList<QString>(), QList<QString>{QStringLiteral("VideoA")}}) {
        QString parseError, expandError;
        EXPECT_TRUE(BlockCalculations::GetConnectors(Entries(4097), filter, &parseError).isEmpty());
        EXPECT_TRUE(BlockCalculations::GetConnectorsExpanded(Entries(100000), filter, &expandError).isEmpty());
        EXPECT_TRUE(parseError.contains(QStringLiteral("more than 4096"))) << parseError.toStdString();
        EXPECT_EQ(expandError, parseError);
    }
}

TEST(ConnectorText, ExpansionWritesBackWithoutClosingParentheses)
{
    // Expanded records are written with counts of 1, numbered labels and no closing ")". An empty
    // list writes as empty text.
    EXPECT_EQ(BlockCalculations::GetStringFromConnectors(BlockCalculations::GetConnectorsExpanded(example, {})),
              R"(VideoA:1_HDMI(In 01\VideoA:1_HDMI(In 02\AudioA:1_SPACE(SPACE\AudioA:1_XLR(Mic)");
    EXPECT_EQ(BlockCalculations::GetStringFromConnectors({}), "");
}

TEST(ConnectorText, WrittenListReadsBackAsTheSameRecords)
{
    // A first entry whose type reads empty (its type was only backslashes).
    const Connectors records{{"", "5", "x", "\x01LAN:1_("},
                             {"VideoA", "1", "", "In"},
                             {"LAN", "12", "RJ45", ""},
                             {"AudioA", "1", "SPACE", "SPACE"},
                             {"CTRL", "03", "Phoenix 3.5", "RS-232 (A"},
                             {"Data", "1", "", ""},
                             {"", "2", "", "y"}};
    const QString text = BlockCalculations::GetStringFromConnectors(records);
    EXPECT_EQ(text.count(QLatin1Char(')')), 0);
    EXPECT_EQ(BlockCalculations::GetConnectors(text, {}), records);
}

struct HeightCase {
    const char* name;
    // `pitch` is the space-height setting. The expected heights are fixed results of the height
    // rule.
    double pitch;
    bool firstLastSpace;
    double expected;
};

void PrintTo(const HeightCase& c, std::ostream* os) { *os << c.name; }

class BlockHeightRule : public ::testing::TestWithParam<HeightCase> {};

// Inputs with counts 2, 1 and 1 and one output of count 1: four rows.
TEST_P(BlockHeightRule, GivesThePitchTimesRowsPlusEdges)
{
    AppSettings settings;
    settings.setSpaceHeight(GetParam().pitch);
    settings.setAddFirstLastSpace(GetParam().firstLastSpace);
    const Connectors inputs = BlockCalculations::GetConnectors(example, {});
    const Connectors outputs = BlockCalculations::GetConnectors("LAN:1_RJ45(LAN)", {});
    // Rows come from the counts: the inputs add 2 + 1 + 1 = 4, more than the single output.
    EXPECT_EQ(BlockCalculations::BlockHeight(inputs, outputs, true), 4);
    EXPECT_EQ(BlockCalculations::GetBlockHeight(settings, inputs, outputs), GetParam().expected);
    // Swapping the sides must give the same height.
    EXPECT_EQ(BlockCalculations::GetBlockHeight(settings, outputs, inputs), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Settings, BlockHeightRule,
                         ::testing::Values(HeightCase{"Default", 4.0, false, 24}, HeightCase{"Pitch6_5", 6.5, false, 30},
                                           HeightCase{"Pitch6_5FirstLast", 6.5, true, 34},
                                           HeightCase{"Pitch4FirstLast", 4.0, true, 24},
                                           HeightCase{"Pitch10", 10.0, false, 42}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BlockHeight, CountsThatDoNotReadAddNothing)
{
    const Connectors inputs{{"LAN", "x", "RJ45", ""}, {"LAN", "3", "RJ45", ""}};
    // "x" reads as 0, so the rows are 3. With false the rows come back alone. With the default
    // argument the result is 4 * 3 + 8. No connectors give 0.
    EXPECT_EQ(BlockCalculations::BlockHeight(inputs, {}, false), 3);
    EXPECT_EQ(BlockCalculations::BlockHeight(inputs, {}), 4 * 3 + 8);
    EXPECT_EQ(BlockCalculations::BlockHeight({}, {}, false), 0);
}

TEST(BlockHeight, HugeCountsDoNotOverflow)
{
    const Connectors inputs{{"LAN", "2147483647", "RJ45", ""}, {"LAN", "2147483647", "RJ45", ""}};
    // Two counts of the int maximum would overflow when added. The result stays at 2147483647
    // instead of wrapping.
    EXPECT_EQ(BlockCalculations::BlockHeight(inputs, {}, false), 2147483647);
}

}  // namespace

}  // namespace test_blockcalculations
