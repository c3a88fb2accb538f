// Per-user settings: every key's default, writes seen at once through another
// object under the exact key name, and the connector-type list edits.
#include "GUI/appsettings.h"

#include <QSettings>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>

namespace test_appsettings {

namespace {

// Checks every per-user setting through a table of cases, each giving the key, a getter, the
// default, a writer and the value it writes. Each case runs twice: once on a fresh store for the
// default, and once writing through one object and reading through another. QSettings under the
// same organisation and application names must then hold the key by its exact name. Further tests
// cover values of the wrong kind, the constant version, and the case-insensitive adding and
// removing of connector types. The tests rely on the store being empty at the start of each test.
struct SettingCase {
    const char* key;
    std::function<QVariant(const AppSettings&)> get;
    QVariant defaultValue;
    std::function<void(AppSettings&)> write;  // writes `written`
    QVariant written;
};

void PrintTo(const SettingCase& c, std::ostream* os) { *os << c.key; }

// Every written value differs from its default, so the write test cannot pass on the default
// alone.
const SettingCase settingCases[] = {
    {"Theme", [](const AppSettings& s) { return QVariant(s.theme()); }, 0,
     [](AppSettings& s) { s.setTheme(AppTheme::Dark); }, 1},
    {"Attribute1", [](const AppSettings& s) { return QVariant(s.attribute1()); }, "Sysname",
     [](AppSettings& s) { s.setAttribute1("Location"); }, "Location"},
    {"Attribute1Visible", [](const AppSettings& s) { return QVariant(s.attribute1Visible()); }, false,
     [](AppSettings& s) { s.setAttribute1Visible(true); }, true},
    {"Comm1", [](const AppSettings& s) { return QVariant(s.comm1()); }, "Power",
     [](AppSettings& s) { s.setComm1("IP Address"); }, "IP Address"},
    {"Comm1Visible", [](const AppSettings& s) { return QVariant(s.comm1Visible()); }, false,
     [](AppSettings& s) { s.setComm1Visible(true); }, true},
    {"Comm2", [](const AppSettings& s) { return QVariant(s.comm2()); }, "Location",
     [](AppSettings& s) { s.setComm2("Sysname"); }, "Sysname"},
    {"Comm2Visible", [](const AppSettings& s) { return QVariant(s.comm2Visible()); }, false,
     [](AppSettings& s) { s.setComm2Visible(true); }, true},
    {"Comm3", [](const AppSettings& s) { return QVariant(s.comm3()); }, "IP Address",
     [](AppSettings& s) { s.setComm3("Power"); }, "Power"},
    {"Comm3Visible", [](const AppSettings& s) { return QVariant(s.comm3Visible()); }, false,
     [](AppSettings& s) { s.setComm3Visible(true); }, true},
    {"AddFirstLastSpace", [](const AppSettings& s) { return QVariant(s.addFirstLastSpace()); }, false,
     [](AppSettings& s) { s.setAddFirstLastSpace(true); }, true},
    {"BlockWidth", [](const AppSettings& s) { return QVariant(s.blockWidth()); }, 16.0,
     [](AppSettings& s) { s.setBlockWidth(22.5); }, 22.5},
    {"SpaceHeight", [](const AppSettings& s) { return QVariant(s.spaceHeight()); }, 4.0,
     [](AppSettings& s) { s.setSpaceHeight(6.5); }, 6.5},
    {"Connectors", [](const AppSettings& s) { return QVariant(QStringList(s.Connectors())); },
     QStringList{"HDMI", "DVI", "BNC", "X3M", "X3F", "RJ45", "USB-A", "USB-B", "USB-C"},
     [](AppSettings& s) { s.setConnectors({"SC", "LC"}); }, QStringList{"SC", "LC"}},
    {"UseMillimeters", [](const AppSettings& s) { return QVariant(s.useMillimeters()); }, true,
     [](AppSettings& s) { s.setUseMillimeters(false); }, false},
    {"AlignType", [](const AppSettings& s) { return QVariant(s.alignType()); }, "Horizontal",
     [](AppSettings& s) { s.setAlignType("Vertical"); }, "Vertical"},
    {"AlignDistance", [](const AppSettings& s) { return QVariant(s.alignDistance()); }, 20.0,
     [](AppSettings& s) { s.setAlignDistance(35.0); }, 35.0},
    {"FeatherHeight", [](const AppSettings& s) { return QVariant(s.FeatherHeight()); }, 6.4,
     [](AppSettings& s) { s.setFeatherHeight(8.0); }, 8.0},
    {"FeatherLegWidth", [](const AppSettings& s) { return QVariant(s.FeatherLegWidth()); }, 25.0,
     [](AppSettings& s) { s.setFeatherLegWidth(30.5); }, 30.5},
    {"TwoLinesInText", [](const AppSettings& s) { return QVariant(s.TwoLinesInText()); }, false,
     [](AppSettings& s) { s.setTwoLinesInText(true); }, true},
    {"PatchPanelWidth", [](const AppSettings& s) { return QVariant(s.PatchPanelWidth()); }, 14.0,
     [](AppSettings& s) { s.setPatchPanelWidth(19.0); }, 19.0},
    {"TerminationPanelWidth", [](const AppSettings& s) { return QVariant(s.TerminationPanelWidth()); }, 14.0,
     [](AppSettings& s) { s.setTerminationPanelWidth(10.0); }, 10.0},
};

class SettingKeys : public ::testing::TestWithParam<SettingCase> {};

TEST_P(SettingKeys, FreshStoreGivesTheDefault)
{
    // A const object: all getters must be callable without writing.
    const AppSettings settings;
    EXPECT_EQ(GetParam().get(settings), GetParam().defaultValue);
    // A separate QSettings reads the same store, so it catches a getter that saves the default as
    // a side effect.
    EXPECT_FALSE(QSettings("KUVO", "DOLVI").contains(GetParam().key)) << "a getter must not store its default";
}

TEST_P(SettingKeys, WriteIsReadAtOnceThroughAnotherObjectUnderItsKey)
{
    AppSettings writer;
    const AppSettings reader;
    // The reader already exists before the write and still sees the new value, so reads go to the
    // store at call time.
    GetParam().write(writer);
    EXPECT_EQ(GetParam().get(reader), GetParam().written);
    EXPECT_TRUE(QSettings("KUVO", "DOLVI").contains(GetParam().key));
}

INSTANTIATE_TEST_SUITE_P(AllKeys, SettingKeys, ::testing::ValuesIn(settingCases),
                         [](const auto& info) { return std::string(info.param.key); });

TEST(AppSettings, ValueOfTheWrongKindReadsAsTheEmptyValueNotTheDefault)
{
    // "wide" does not convert to a double and "dark" does not convert to an int, so both read as
    // 0. BlockWidth's default is 16, so falling back to the default would fail. Theme's default is
    // 0 as well, so only BlockWidth tells the two apart.
    QSettings("KUVO", "DOLVI").setValue("BlockWidth", "wide");
    QSettings("KUVO", "DOLVI").setValue("Theme", "dark");
    const AppSettings settings;
    EXPECT_EQ(settings.blockWidth(), 0.0);
    EXPECT_EQ(settings.theme(), 0);
}

TEST(AppSettings, VersionIsAConstant)
{
    const AppSettings settings;
    EXPECT_EQ(settings.versionNumber(), "0.9.6");
    // Reading the version must leave the store without any key.
    EXPECT_TRUE(QSettings("KUVO", "DOLVI").allKeys().isEmpty());
}

TEST(AppSettings, EmptyConnectorListStaysEmpty)
{
    AppSettings settings;
    // An empty list is stored as a value and read back as empty, not replaced by the defaults.
    settings.setConnectors({});
    EXPECT_TRUE(AppSettings().Connectors().isEmpty());
}

// Must stay the same as the Connectors default in settingCases.
const QList<QString> defaults{"HDMI", "DVI", "BNC", "X3M", "X3F", "RJ45", "USB-A", "USB-B", "USB-C"};

TEST(AppSettingsConnectors, AddingAKnownTypeInAnotherCaseStoresNothing)
{
    AppSettings settings;
    // "hdmi" matches the default "HDMI" regardless of case, so nothing is written and the list
    // remains the defaults.
    settings.addConnector("hdmi");
    EXPECT_FALSE(QSettings("KUVO", "DOLVI").contains("Connectors"));
    EXPECT_EQ(settings.Connectors(), defaults);
}

TEST(AppSettingsConnectors, AddingANewTypeStoresTheDefaultsAndTheType)
{
    AppSettings settings;
    // The first add on a fresh store writes the full default list with the new type appended at
    // the end.
    settings.addConnector("SDI");
    QList<QString> expected = defaults;
    expected.append("SDI");
    EXPECT_EQ(QSettings("KUVO", "DOLVI").value("Connectors").toStringList(), QStringList(expected));
}

TEST(AppSettingsConnectors, RemovingMatchesRegardlessOfCase)
{
    AppSettings settings;
    // "usb-a" removes "USB-A", and the shortened list is stored, as a fresh object reads it back.
    settings.removeConnector("usb-a");
    QList<QString> expected = defaults;
    expected.removeAll("USB-A");
    EXPECT_EQ(AppSettings().Connectors(), expected);
}

TEST(AppSettingsConnectors, RemovingAnUnknownTypeStoresNothing)
{
    AppSettings settings;
    settings.removeConnector("SDI");
    EXPECT_FALSE(QSettings("KUVO", "DOLVI").contains("Connectors"));
}

TEST(AppSettingsConnectors, RemovingTakesOutOnlyTheFirstOfTwoEqualEntries)
{
    AppSettings settings;
    // The lower-case "rj45" is the first case-insensitive match, so it goes and the upper-case
    // "RJ45" stays.
    settings.setConnectors({"BNC", "rj45", "RJ45", "SC"});
    settings.removeConnector("RJ45");
    EXPECT_EQ(settings.Connectors(), (QList<QString>{"BNC", "RJ45", "SC"}));
}

}  // namespace

}  // namespace test_appsettings
