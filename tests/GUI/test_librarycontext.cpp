// The library context of one operation: it opens a manufacturer's file only when
// asked about that manufacturer and then never again, holds no file open, keeps
// nothing after it ends, and answers as the one-model readers of the library do.
#include "GUI/SqliteMethods/librarycontext.h"
#include "GUI/SqliteMethods/sqlitemethods.h"

#include "demolibrary.h"
#include "fileopens.h"

#include <QMap>
#include <QStringList>
#include <gtest/gtest.h>

namespace test_librarycontext {

namespace {

using dolvi::testlib::FileOpenWatch;
using dolvi::testlib::libraryFolder;
using dolvi::testlib::openFilesUnder;

QString DeviceText(const Device& d)
{
    return QStringList{QString::fromStdString(d.Manuf), QString::fromStdString(d.Mod),
                       QString::fromStdString(d.Sysname), QString::fromStdString(d.INs),
                       QString::fromStdString(d.OUTs), QString::number(d.Power),
                       QString::fromStdString(d.Options), QString::fromStdString(d.Type),
                       QString::fromStdString(d.Options_Hard), QString::fromStdString(d.User),
                       QString::fromStdString(d.Comment)}
        .join(" | ");
}

QString SizeText(const Dimensions& d)
{
    return QStringLiteral("%1 x %2 x %3").arg(d.Width).arg(d.Height).arg(d.Depth);
}

QString DescriptionText(const std::optional<std::string>& d)
{
    return d ? QString::fromStdString(*d) : QStringLiteral("<none>");
}

// The demo library with a few rows that test the library's own rules: a model
// whose size is incomplete, one whose device columns are, and a second row of a
// model that is already there.
class LibraryContextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dolvi::testlib::installDemoLibrary());
        ASSERT_TRUE(dolvi::testlib::runSql(
            libraryFolder() + "/Vireo.xml",
            "INSERT INTO Full_Table VALUES ('Vireo', 'HALF-SIZED', 'Vireo', 'HALF-SIZED', 'H', '', '', '5', '', '',"
            " '', '', 'No height', '10', NULL, '30');"
            "INSERT INTO Full_Table VALUES ('Vireo', 'NO-USER', 'Vireo', 'NO-USER', 'N', '', '', '5', '', '', '',"
            " NULL, 'No user', '11', '22', '33');"
            "INSERT INTO Full_Table VALUES ('Vireo', 'VC-30X', 'Vireo', 'VC-30X', 'CAM', '', '', '1', '', '', '',"
            " '', 'Second row', '1', '2', '3');"));
    }
};

// ---------------------------------------------------------------- opening files

// Asking about one manufacturer many times opens its file once; files never
// asked about are never opened; the folder listing opens no file.
TEST_F(LibraryContextTest, OpensEachFileOnceAndOnlyWhenAsked)
{
    FileOpenWatch watch(libraryFolder());
    ASSERT_TRUE(watch.ok());
    LibraryContext library;
    EXPECT_EQ(library.MultiWordManufacturers(), std::vector<std::string>({"Altamira Audio"}));
    EXPECT_EQ(watch.take(".xml"), QStringList());

    library.GetDevice("Vireo", "VC-30X");
    library.GetDimensions("Vireo", "VD-55Q");
    library.GetModelSummary("Vireo", "VMX-88");
    library.GetConnectorLists("Vireo", "VMX-88");
    library.GetOptionDescription("Vireo", "VMX-LIC-DANTE");
    library.GetDevice("Altamira Audio", "AX-1608");
    library.GetDevice("Vireo", "VF-TX1");
    EXPECT_EQ(watch.take(".xml"), QStringList({"Altamira Audio.xml: 1", "Vireo.xml: 1"}));
    EXPECT_EQ(library.FilesOpened(), 2);

    // A name the library refuses, and a maker without a file, open nothing.
    library.GetDevice("../Vireo", "VC-30X");
    library.GetDevice("Nobody", "X");
    library.GetDevice("Nobody", "Y");
    EXPECT_EQ(watch.take(".xml"), QStringList());
}

// Nothing is held open between the questions of an operation, and what a
// context read is its own: a change to the library shows in the next context.
TEST_F(LibraryContextTest, HoldsNoFileAndNothingOutlivesTheContext)
{
    {
        LibraryContext library;
        EXPECT_EQ(DescriptionText(library.GetModelSummary("Vireo", "VC-30X").Description),
                  "PTZ camera, 30x optical zoom, SDI/HDMI/IP");
        EXPECT_EQ(openFilesUnder(libraryFolder()), QStringList());
        ASSERT_TRUE(dolvi::testlib::runSql(libraryFolder() + "/Vireo.xml",
                                           "UPDATE Full_Table SET Comment = 'Changed' WHERE Model = 'VC-30X';"));
        // Within the operation the answers stay as first read.
        EXPECT_EQ(DescriptionText(library.GetModelSummary("Vireo", "VC-30X").Description),
                  "PTZ camera, 30x optical zoom, SDI/HDMI/IP");
    }
    LibraryContext next;
    EXPECT_EQ(DescriptionText(next.GetModelSummary("Vireo", "VC-30X").Description), "Changed");
    EXPECT_EQ(openFilesUnder(libraryFolder()), QStringList());
}

// A reading outside any operation opens only the file of the maker it asks
// about, once, and keeps nothing open.
TEST_F(LibraryContextTest, OneShotSummaryOpensOnlyTheOneFile)
{
    FileOpenWatch watch(libraryFolder());
    ASSERT_TRUE(watch.ok());
    const ModelSummary summary = LibraryContext::ReadModelSummary("Vireo", "VC-30X");
    EXPECT_EQ(watch.take(".xml"), QStringList({"Vireo.xml: 1"}));
    EXPECT_EQ(SizeText(summary.Size), "178 x 196 x 172");
    EXPECT_EQ(openFilesUnder(libraryFolder()), QStringList());
}

// ---------------------------------------------------------------- answers

struct ModelCase {
    const char* name;
    std::string manufacturer, model;
    QString description;  // "<none>" when no row describes it
    QString size;
};

class ModelLookupTest : public LibraryContextTest, public ::testing::WithParamInterface<ModelCase> {};

// The context and the one-shot reading give the same summary, and the device
// and sizes the one-model readers of the library give.
TEST_P(ModelLookupTest, AgreesWithTheOneModelReaders)
{
    const ModelCase& c = GetParam();
    LibraryContext library;
    const ModelSummary inContext = library.GetModelSummary(c.manufacturer, c.model);
    const ModelSummary alone = LibraryContext::ReadModelSummary(c.manufacturer, c.model);
    EXPECT_EQ(DescriptionText(inContext.Description), c.description);
    EXPECT_EQ(SizeText(inContext.Size), c.size);
    EXPECT_EQ(DescriptionText(alone.Description), c.description);
    EXPECT_EQ(SizeText(alone.Size), c.size);

    EXPECT_EQ(SizeText(library.GetDimensions(c.manufacturer, c.model)),
              SizeText(SqliteMethods::GetDeviceDimensions("", "Full_Table", c.manufacturer, c.model)));
    const Device device = library.GetDevice(c.manufacturer, c.model);
    EXPECT_EQ(DeviceText(device), DeviceText(SqliteMethods::GetDeviceInfo("", "Full_Table", c.manufacturer, c.model)));
    const ConnectorLists lists = library.GetConnectorLists(c.manufacturer, c.model);
    EXPECT_EQ(lists.INs, device.INs);
    EXPECT_EQ(lists.OUTs, device.OUTs);
}

INSTANTIATE_TEST_SUITE_P(
    Models, ModelLookupTest,
    ::testing::Values(
        ModelCase{"FirstRowOfTheModelDecides", "Vireo", "VC-30X", "PTZ camera, 30x optical zoom, SDI/HDMI/IP",
                  "178 x 196 x 172"},
        ModelCase{"ModelCaseIgnoredExceptForTheDescription", "Vireo", "vc-30x", "<none>", "178 x 196 x 172"},
        ModelCase{"MissingSizeGivesZeros", "Vireo", "HALF-SIZED", "No height", "0 x 0 x 0"},
        ModelCase{"MissingDeviceColumnKeepsSizeAndDescription", "Vireo", "NO-USER", "No user", "11 x 22 x 33"},
        ModelCase{"ManufacturerOfSeveralWords", "Altamira Audio", "AX-1608",
                  "16x8 conferencing DSP with Dante, 2 card slots", "483 x 44 x 300"},
        ModelCase{"UnknownModel", "Vireo", "NOPE", "<none>", "0 x 0 x 0"},
        ModelCase{"UnknownManufacturer", "Nobody", "VC-30X", "<none>", "0 x 0 x 0"},
        ModelCase{"RefusedManufacturerName", "../Vireo", "VC-30X", "<none>", "0 x 0 x 0"}),
    [](const ::testing::TestParamInfo<ModelCase>& info) { return std::string(info.param.name); });

// Option descriptions: software options before cards, manufacturer and option
// name compared exactly.
TEST_F(LibraryContextTest, OptionDescriptions)
{
    ASSERT_TRUE(dolvi::testlib::runSql(
        libraryFolder() + "/Vireo.xml",
        "INSERT INTO Options VALUES ('Vireo', 'VMX-88', 'Soft twin', 'TWIN');"
        "INSERT INTO Options_Hard VALUES ('Vireo', 'VMX-88', '', '', 'Card twin', '0', 'TWIN');"
        "INSERT INTO Options_Hard VALUES ('Vireo', 'VMX-88', '', '', 'Card only', '0', 'CARD-ONLY');"));
    LibraryContext library;
    EXPECT_EQ(DescriptionText(library.GetOptionDescription("Vireo", "TWIN")), "Soft twin");
    EXPECT_EQ(DescriptionText(library.GetOptionDescription("Vireo", "CARD-ONLY")), "Card only");
    EXPECT_EQ(DescriptionText(library.GetOptionDescription("Vireo", "card-only")), "<none>");
    EXPECT_EQ(DescriptionText(library.GetOptionDescription("vireo", "TWIN")), "<none>");
    EXPECT_EQ(library.FilesOpened(), 2);  // "Vireo" and "vireo" name two files, one of them missing
}

}  // namespace

namespace {

// Names from the drawing reach SQL only as values: a quote in a maker's or a
// model's name is just a character, in the context and in the one-shot reading.
TEST_F(LibraryContextTest, QuotesInNamesAreOrdinaryCharacters)
{
    ASSERT_TRUE(dolvi::testlib::runSql(
        libraryFolder() + "/O'Hara.xml",
        "CREATE TABLE Full_Table (Manufacturer TEXT, Model TEXT, Manuf TEXT, Mod TEXT, Sysname TEXT, INs TEXT,"
        " OUTs TEXT, Power TEXT, Options TEXT, Type TEXT, Options_Hard TEXT, User TEXT, Comment TEXT, Width TEXT,"
        " Height TEXT, Depth TEXT);"
        "INSERT INTO Full_Table VALUES ('O''Hara', 'X''1 OR ''1''=''1', 'O''Hara', 'X''1', 'X', 'VideoD:1_HDMI(In', '',"
        " '3', '', '', '', '', 'Quoted', '1', '2', '3');"));
    const std::string model = "X'1 OR '1'='1";
    LibraryContext library;
    EXPECT_EQ(DescriptionText(library.GetModelSummary("O'Hara", model).Description), "Quoted");
    EXPECT_EQ(library.GetConnectorLists("O'Hara", model).INs, "VideoD:1_HDMI(In");
    EXPECT_EQ(SizeText(LibraryContext::ReadModelSummary("O'Hara", model).Size), "1 x 2 x 3");
    EXPECT_EQ(DescriptionText(LibraryContext::ReadModelSummary("O'Hara", "X'1").Description), "<none>");
}

}  // namespace

}  // namespace test_librarycontext
