// The equipment list read out of a drawing: what each block reads as, which
// blocks give rows, the option, panel-connector and assignment rows, numbering,
// and that library data is read afresh for every build and every lone reading.
#include "equipment_support.h"

#include "Classes/EquipmentList/EquipmentListMethods.h"
#include "GUI/autocad_get/AutoCAD_Get.h"
#include "GUI/SqliteMethods/sqlitemethods.h"

using namespace equipmenttest;
using dolvi::fixtures::DeviceFixture;
using dolvi::fixtures::PatchRowFixture;
using dolvi::fixtures::RackFixture;
using dolvi::fixtures::TermRowFixture;
using dolvi::fixtures::deviceBlock;
using dolvi::fixtures::patchRowBlock;
using dolvi::fixtures::placeBlock;
using dolvi::fixtures::rackViewBlock;
using dolvi::fixtures::termRowBlock;

namespace {

// The fields a row is checked by, in one line for readable failures.
QString Row(const EquipmentItem& r)
{
    return QStringList{r.Number, r.Type, r.Sysname, r.Manufacturer, r.Model, r.Description, r.Quantity}.join(" | ");
}

QStringList Rows(const QList<EquipmentItem>& list)
{
    QStringList out;
    for (const EquipmentItem& r : list)
        out << Row(r);
    return out;
}

}  // namespace

// ---------------------------------------------------------------- the mixed drawing

class EquipmentListTest : public LibraryDrawingTest {};

// Devices with options, an in-rack copy, a device only in a rack, panels in and out
// of racks, three rack views, blocks that are not ours and assignments on lines:
// one row per piece of equipment, options under their device, connector counts
// from every termination-panel drawing, assignments merged, all numbered.
TEST_F(EquipmentListTest, MixedDrawingGivesTheNumberedList)
{
    DeviceFixture dsp = DeviceOf("DSP1", "Altamira Audio", "AX-1608");
    dsp.location = "Hall";
    dsp.ip = "10.0.0.5";
    dsp.power = 70;
    dsp.hardOptions = {"AX-CARD-AEC8", "AX-CARD-AES4"};
    dsp.softOptions = {"AX-LIC-AEC16"};
    const BlockSpec dspSpec = deviceBlock(dsp);
    placeBlock(db, dspSpec, {0, 0, 0});
    placeBlock(db, InRack(dspSpec), {300, 0, 0}, {{"LOCATION", "R1, Unit 3, FRONT"}});
    placeBlock(db, InRack(deviceBlock(DeviceOf("SW1", "Northlake", "NL-S2428P"))), {300, 50, 0},
               {{"LOCATION", "R1, Unit 1, FRONT"}});
    placeBlock(db, deviceBlock(DeviceOf("CAM1", "Vireo", "VC-30X")).removeDefinition("IP"), {0, 100, 0});

    PatchRowFixture pp;
    pp.sysname = "PP1";
    const BlockSpec ppSpec = patchRowBlock(pp);
    placeBlock(db, ppSpec, {0, 200, 0});
    pp.sysname = "PP2";
    placeBlock(db, InRack(patchRowBlock(pp)), {300, 200, 0});

    TermRowFixture tp;  // connectors HDMI, HDMI, BNC: one block per row
    for (int i = 0; i < 3; ++i) {
        tp.index = i;
        tp.number = i + 1;
        placeBlock(db, termRowBlock(tp), {0, 250.0 + 5 * i, 0});
    }
    tp.index = 2;
    placeBlock(db, InRack(termRowBlock(tp)), {300, 250, 0});  // counted, not listed

    RackFixture rack;
    for (const char* side : {"Front", "Rear", "Side"}) {
        rack.side = side;
        placeBlock(db, rackViewBlock(rack), {600, 0, 0});
    }
    placeBlock(db, PlainBlock({}), {0, 400, 0});
    placeBlock(db, PlainBlock({{"FRAMENAME", "F1"}}), {0, 420, 0});

    const AcDbObjectId a = dolvi::fixtures::addLine(db, {0, 0, 0}, {1, 1, 0});
    const AcDbObjectId b = dolvi::fixtures::addLine(db, {0, 0, 0}, {2, 2, 0});
    const AcDbObjectId c = dolvi::fixtures::addLine(db, {0, 0, 0}, {3, 3, 0});
    Assign(doc, a, {{"", "Whatever", "Vireo VC-30X Wall bracket for PTZ camera", "7"}});
    Assign(doc, b, {{"", "Whatever", "Vireo VC-30X Wall bracket for PTZ camera", "1"},
                    {"", "Cables", "HDMI cable 2 m", "4"}});
    Assign(doc, c, {{"", "Misc", "HDMI cable 2 m", "several"}});

    const QList<EquipmentItem> list = AutoCAD_Get::GetEquipmentList();

    const QString ppModel = "Patch Panel, Size is 24, Depth is " + ppSpec.definition("PATCHDEPTH")->text +
                            ", Connectors: RJ45";
    const BlockSpec tpSpec = termRowBlock(tp);
    const QString tpModel = "Term Panel with connectors:" + tpSpec.definition("FULL DESCRIPTION")->text +
                            ", depth is " + tpSpec.definition("TERMDEPTH")->text;
    const QString rackModel = "Rack, width 482.6, 42 units, depth " + rackViewBlock(rack).definition("DEPTH")->text;
    const QStringList expected{
        "00001.0 | Device | CAM1 | Vireo | VC-30X | PTZ camera, 30x optical zoom, SDI/HDMI/IP | 1",
        "00002.0 | Device | DSP1 | Altamira Audio | AX-1608 | 16x8 conferencing DSP with Dante, 2 card slots | 1",
        "00002.1 | Hard Option |  | Altamira Audio | AX-CARD-AEC8 | 8-channel mic input card with AEC | ",
        "00002.2 | Hard Option |  | Altamira Audio | AX-CARD-AES4 | AES3 digital audio I/O card | ",
        "00002.3 | Soft Option |  | Altamira Audio | AX-LIC-AEC16 | Acoustic echo cancellation on 16 channels | ",
        "00003.0 | Patch Panel | PP1 |  | " + ppModel + " |  | 1",
        "00004.0 | Rack | R1 |  | " + rackModel + " |  | 1",
        "00005.0 | Device | SW1 | Northlake | NL-S2428P | "
        "24-port PoE+ managed switch, 4 SFP+ uplinks, 370 W PoE budget | 1",
        "00006.0 | Termination Panel | TP1 |  | " + tpModel + " |  | 1",
        "00007.0 | Panel Connector |  |  | BNC |  | 2",
        "00008.0 | Panel Connector |  |  | HDMI |  | 2",
        "00009.0 | Mounting |  | Vireo | VC-30X | Wall bracket for PTZ camera | 2",
        "00010.0 | Cables |  |  |  | HDMI cable 2 m | 4",
    };
    EXPECT_EQ(Rows(list), expected);
    ASSERT_EQ(list.size(), expected.size());

    // Fields that are not in the one-line form.
    const EquipmentItem& cam = list[0];
    EXPECT_EQ(cam.IP, "not_found");
    EXPECT_EQ(QStringList({cam.Width, cam.Height, cam.Depth}), QStringList({"178", "196", "172"}));
    const EquipmentItem& dspRow = list[1];
    EXPECT_EQ(QStringList({dspRow.Location, dspRow.IP, dspRow.Power}), QStringList({"Hall", "10.0.0.5", "70 W"}));
    EXPECT_EQ(QStringList({dspRow.Width, dspRow.Height, dspRow.Depth}), QStringList({"483", "44", "300"}));
    EXPECT_FALSE(dspRow.InRack);
    const EquipmentItem& rackRow = list[6];
    EXPECT_EQ(QStringList({rackRow.Width, rackRow.Height}), QStringList({"483", "184.8"}));
    const EquipmentItem& sw = list[7];
    EXPECT_TRUE(sw.InRack);
    EXPECT_EQ(sw.Location, "R1, Unit 1, FRONT");
}

// Rows with the same name keep their drawing order, so two builds of the same
// drawing number every row alike.
TEST_F(EquipmentListTest, SameNamesKeepDrawingOrderAcrossBuilds)
{
    for (const char* model : {"VD-55Q", "VC-30X", "VMX-88", "VF-TX1"})
        placeBlock(db, deviceBlock(DeviceOf("X", "Vireo", model)), {0, 0, 0});
    const QList<EquipmentItem> first = EquipmentListMethods::GetEquipmentListFromDrawing();
    QStringList models;
    for (const EquipmentItem& r : first)
        models << r.Model;
    EXPECT_EQ(models, QStringList({"VD-55Q", "VC-30X", "VMX-88", "VF-TX1"}));
    EXPECT_EQ(Rows(EquipmentListMethods::GetEquipmentListFromDrawing()), Rows(first));
}

// Rows sort by their whole names, code unit by code unit, however long the
// start they share: names alike in their first eight characters, a name that
// begins another, case, characters outside ASCII and outside the basic plane
// (a surrogate pair sorts below U+FF21 by its code units). A name met twice
// keeps its drawing order; the same name, maker and model again is one row.
TEST_F(EquipmentListTest, RowsSortByTheirWholeNames)
{
    const std::vector<std::pair<QString, QString>> placed{
        {"Rack-Position-12", "Vireo VC-30X"}, {"Same", "Vireo VC-30X"},
        {"Rack-Position-02", "Vireo VC-30X"}, {QString::fromUtf8("\xEF\xBC\xA1"), "Vireo VC-30X"},
        {"Rack-Posit", "Vireo VC-30X"},       {QString::fromUtf8("\xF0\x9F\x98\x80x"), "Vireo VC-30X"},
        {"D00010", "Vireo VC-30X"},           {"Rack-Position-1", "Vireo VC-30X"},
        {"rack", "Vireo VC-30X"},             {"Same", "Vireo VD-55Q"},
        {QString::fromUtf8("\xC3\x84" "1"), "Vireo VC-30X"}, {"D0001", "Vireo VC-30X"},
        {"Z", "Vireo VC-30X"},                {"Same", "Vireo VC-30X"},
        {"D00009", "Vireo VC-30X"},
    };
    double y = 0;
    for (const auto& [name, model] : placed)
        placeBlock(db, PlainBlock({{"SYSNAME", name}, {"MODEL", model}}), {0, y += 10, 0});

    QStringList rows;
    for (const EquipmentItem& r : EquipmentListMethods::GetEquipmentListFromDrawing())
        rows << r.Number + " " + r.Sysname + " " + r.Model;
    EXPECT_EQ(rows, QStringList({
                        "00001.0 D00009 VC-30X",
                        "00002.0 D0001 VC-30X",
                        "00003.0 D00010 VC-30X",
                        "00004.0 Rack-Posit VC-30X",
                        "00005.0 Rack-Position-02 VC-30X",
                        "00006.0 Rack-Position-1 VC-30X",
                        "00007.0 Rack-Position-12 VC-30X",
                        "00008.0 Same VC-30X",
                        "00009.0 Same VD-55Q",
                        "00010.0 Z VC-30X",
                        "00011.0 rack VC-30X",
                        QString::fromUtf8("00012.0 \xC3\x84" "1 VC-30X"),
                        QString::fromUtf8("00013.0 \xF0\x9F\x98\x80x VC-30X"),
                        QString::fromUtf8("00014.0 \xEF\xBC\xA1 VC-30X"),
                    }));
}

// In a long list as in a short one, the first block of each name, maker and
// model gives the row and every later block of that key adds nothing, however
// many keys there are before it; the same name with another model is a row of
// its own.
TEST_F(EquipmentListTest, LongListsKeepTheFirstBlockOfEachKey)
{
    constexpr int kNames = 3000;
    const auto name = [](int i) { return QString::asprintf("N%04d", (i * 7919) % kNames); };
    const BlockSpec spec = PlainBlock({{"SYSNAME", ""}, {"MODEL", ""}, {"LOCATION", ""}});
    const AcDbObjectId block = buildBlock(db, spec);
    double y = 0;
    for (int pass = 0; pass < 2; ++pass) {
        const QString location = QStringLiteral("pass %1").arg(pass);
        for (int i = 0; i < kNames; ++i) {
            insertBlock(db, block, spec, {0, y += 10, 0},
                        {{"SYSNAME", name(i)}, {"MODEL", "Vireo VC-30X"}, {"LOCATION", location}});
            if (i % 3 == 0)
                insertBlock(db, block, spec, {0, y += 10, 0},
                            {{"SYSNAME", name(i)}, {"MODEL", "Vireo VD-55Q"}, {"LOCATION", location}});
        }
    }

    const QList<EquipmentItem> list = EquipmentListMethods::GetEquipmentListFromDrawing();
    ASSERT_EQ(list.size(), kNames + kNames / 3);
    QStringList expected;
    for (int n = 0; n < kNames; ++n) {
        const QString sysname = QString::asprintf("N%04d", n);
        expected << sysname + " VC-30X pass 0";
        // Name n was placed at i with (i * 7919) % kNames == n; its VD-55Q row
        // exists when that i is a multiple of three.
        int i = 0;
        while ((i * 7919) % kNames != n)
            ++i;
        if (i % 3 == 0)
            expected << sysname + " VD-55Q pass 0";
    }
    QStringList rows;
    for (const EquipmentItem& r : list)
        rows << r.Sysname + " " + r.Model + " " + r.Location;
    // Rows of one name keep their drawing order: VC-30X was placed first.
    EXPECT_EQ(rows, expected);
}

// Devices placed in no order of their names, each twice, half of them with
// options: the rows come in name order, each device's hard and then soft
// options under it, each row as the first block of its device says; with more
// rows than model space holds entities, and with many other entities.
struct OptionRowsCase {
    const char* name;
    int devices;
    int lines;  // other entities of model space
};

void PrintTo(const OptionRowsCase& c, std::ostream* os) { *os << c.name; }

class OptionRowsTest : public LibraryDrawingTest, public ::testing::WithParamInterface<OptionRowsCase> {};

TEST_P(OptionRowsTest, FollowTheirDevicesInNameOrder)
{
    const OptionRowsCase& c = GetParam();
    DeviceFixture dsp = DeviceOf("DSP", "Altamira Audio", "AX-1608");
    dsp.hardOptions = {"AX-CARD-AEC8", "AX-CARD-AES4"};
    dsp.softOptions = {"AX-LIC-AEC16"};
    const BlockSpec dspSpec = deviceBlock(dsp);
    const AcDbObjectId dspBlock = buildBlock(db, dspSpec);
    const BlockSpec camSpec = deviceBlock(DeviceOf("CAM", "Vireo", "VC-30X"));
    const AcDbObjectId camBlock = buildBlock(db, camSpec);
    for (int l = 0; l < c.lines; ++l)
        dolvi::fixtures::addLine(db, {0, 0, 0}, {1.0 + l, 1, 0});
    double y = 0;
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < c.devices; ++i) {
            const int n = (i * 7) % c.devices;
            const bool withOptions = n % 2 == 0;
            insertBlock(db, withOptions ? dspBlock : camBlock, withOptions ? dspSpec : camSpec, {0, y += 10, 0},
                        {{"SYSNAME", QString::asprintf("D%03d", n)}, {"LOCATION", QString::asprintf("pass %d", pass)}});
        }

    QStringList expected;
    for (int n = 0; n < c.devices; ++n) {
        const QString number = QString::asprintf("%05d", n + 1);
        const QString name = QString::asprintf("D%03d", n);
        if (n % 2 != 0) {
            expected << number + ".0 | Device | " + name +
                            " | Vireo | VC-30X | PTZ camera, 30x optical zoom, SDI/HDMI/IP | 1 | pass 0";
            continue;
        }
        expected << number + ".0 | Device | " + name +
                        " | Altamira Audio | AX-1608 | 16x8 conferencing DSP with Dante, 2 card slots | 1 | pass 0"
                 << number + ".1 | Hard Option |  | Altamira Audio | AX-CARD-AEC8 | "
                             "8-channel mic input card with AEC |  | "
                 << number + ".2 | Hard Option |  | Altamira Audio | AX-CARD-AES4 | AES3 digital audio I/O card |  | "
                 << number + ".3 | Soft Option |  | Altamira Audio | AX-LIC-AEC16 | "
                             "Acoustic echo cancellation on 16 channels |  | ";
    }
    QStringList rows;
    for (const EquipmentItem& r : EquipmentListMethods::GetEquipmentListFromDrawing())
        rows << Row(r) + " | " + r.Location;
    EXPECT_EQ(rows, expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, OptionRowsTest,
                         ::testing::Values(OptionRowsCase{"MoreRowsThanEntities", 30, 0},
                                           OptionRowsCase{"ManyOtherEntities", 300, 2000}),
                         [](const auto& info) { return std::string(info.param.name); });

// A row whose type reads as an option (an assignment's family may) is numbered
// under the row before it; with no row before it, it has no item number.
TEST_F(EquipmentListTest, OptionTypedRowsAreNumberedUnderTheRowBefore)
{
    const AcDbObjectId line = dolvi::fixtures::addLine(db, {0, 0, 0}, {1, 1, 0});
    Assign(doc, line, {{"", "Hard Option", "Spare card", "1"}, {"", "Soft Option", "Spare licence", "2"}});
    QStringList numbers;
    for (const EquipmentItem& r : EquipmentListMethods::GetEquipmentListFromDrawing())
        numbers << r.Number;
    EXPECT_EQ(numbers, QStringList({".1", ".2"}));

    placeBlock(db, PlainBlock({{"SYSNAME", "D1"}, {"MODEL", "Vireo VC-30X"}}), {0, 0, 0});
    numbers.clear();
    for (const EquipmentItem& r : EquipmentListMethods::GetEquipmentListFromDrawing())
        numbers << r.Number;
    EXPECT_EQ(numbers, QStringList({"00001.0", "00001.1", "00001.2"}));
}

TEST_F(EquipmentListTest, EmptyDrawingGivesEmptyList)
{
    EXPECT_TRUE(EquipmentListMethods::GetEquipmentListFromDrawing().isEmpty());
}

// Without a working database nothing is listed and nothing is left open.
TEST_F(EquipmentListTest, NoWorkingDatabaseGivesNoBlockRows)
{
    placeBlock(db, deviceBlock(DeviceOf("CAM1", "Vireo", "VC-30X")), {0, 0, 0});
    hostsdk::testing::setWorkingDatabaseNone();
    std::vector<AcDbObjectId> ids{AcDbObjectId()};
    EXPECT_EQ(EquipmentListMethods::GetAllBlockReferences(ids, nullptr), Acad::eNoDatabase);
    EXPECT_TRUE(ids.empty());
    EXPECT_TRUE(EquipmentListMethods::GetEquipmentListFromDrawing().isEmpty());
}

// A host whose services are not set up reads as a host without a drawing.
TEST_F(EquipmentListTest, NoHostServicesGivesNoBlockRows)
{
    placeBlock(db, deviceBlock(DeviceOf("CAM1", "Vireo", "VC-30X")), {0, 0, 0});
    hostsdk::testing::setHostServicesWithheld(true);
    std::vector<AcDbObjectId> ids{AcDbObjectId()};
    EXPECT_EQ(EquipmentListMethods::GetAllBlockReferences(ids, nullptr), Acad::eNoDatabase);
    EXPECT_TRUE(ids.empty());
    EXPECT_TRUE(EquipmentListMethods::GetEquipmentListFromDrawing().isEmpty());
    hostsdk::testing::setHostServicesWithheld(false);
}

// A record passed in stays open for its owner; only block references are listed.
TEST_F(EquipmentListTest, GivenSpaceStaysOpenAndOnlyReferencesAreListed)
{
    const AcDbObjectId ref = placeBlock(db, PlainBlock({}), {0, 0, 0});
    dolvi::fixtures::addLine(db, {0, 0, 0}, {5, 5, 0});
    AcDbBlockTableRecord* space = nullptr;
    {
        AcDbBlockTable* table = nullptr;
        ASSERT_EQ(db->getBlockTable(table, AcDb::kForRead), Acad::eOk);
        ASSERT_EQ(table->getAt(ACDB_MODEL_SPACE, space, AcDb::kForRead), Acad::eOk);
        table->close();
    }
    std::vector<AcDbObjectId> ids;
    EXPECT_EQ(EquipmentListMethods::GetAllBlockReferences(ids, space), Acad::eOk);
    EXPECT_EQ(ids, std::vector<AcDbObjectId>{ref});
    EXPECT_TRUE(space->isReadEnabled());
    space->close();
}

// Library data does not outlive the build or the reading that used it: a
// change to the library shows in the next reading.
TEST_F(EquipmentListTest, LibraryChangesShowInTheNextReading)
{
    const AcDbObjectId cam = placeBlock(db, deviceBlock(DeviceOf("CAM1", "Vireo", "VC-30X")), {0, 0, 0});
    EXPECT_EQ(EquipmentListMethods::GetEquipmentListFromDrawing().at(0).Description,
              "PTZ camera, 30x optical zoom, SDI/HDMI/IP");
    ASSERT_TRUE(dolvi::testlib::runSql(
        dolvi::testlib::libraryFolder() + "/Vireo.xml",
        "UPDATE Full_Table SET Comment = 'Changed', Width = '200' WHERE Model = 'VC-30X';"));
    const EquipmentItem lone = EquipmentListMethods::HandleItem(cam);
    EXPECT_EQ(lone.Description, "Changed");
    EXPECT_EQ(lone.Width, "200");
    EXPECT_EQ(EquipmentListMethods::GetEquipmentListFromDrawing().at(0).Description, "Changed");
}

// ---------------------------------------------------------------- one block read

struct ReadCase {
    const char* name;
    Tags tags;
    QString type, sysname, manufacturer, model, ip, height;
    bool inRack;
    int hardOptions, softOptions;
};

class HandleItemTest : public LibraryDrawingTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(HandleItemTest, ReadsKindAndFields)
{
    const ReadCase& c = GetParam();
    const AcDbObjectId id = placeBlock(db, PlainBlock(c.tags), {0, 0, 0});
    const EquipmentItem item = EquipmentListMethods::HandleItem(id);
    EXPECT_EQ(item.Type, c.type);
    EXPECT_EQ(item.Sysname, c.sysname);
    EXPECT_EQ(item.Manufacturer, c.manufacturer);
    EXPECT_EQ(item.Model, c.model);
    EXPECT_EQ(item.IP, c.ip);
    EXPECT_EQ(item.Height, c.height);
    EXPECT_EQ(item.InRack, c.inRack);
    EXPECT_EQ(item.HardOptions.size(), c.hardOptions);
    EXPECT_EQ(item.SoftOptions.size(), c.softOptions);
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, HandleItemTest,
    ::testing::Values(
        ReadCase{"DoubleBlanksInModel", {{"SYSNAME", "D1"}, {"MODEL", " Vireo   VC-30X  Pro "}, {"IP", "1.2.3.4"}},
                 "Device", "D1", "Vireo", "VC-30X Pro", "1.2.3.4", "0", false, 0, 0},
        ReadCase{"MissingModelAndIp", {{"SYSNAME", "D1"}}, "Device", "D1", "not_found", "", "not_found", "0", false,
                 0, 0},
        ReadCase{"LibraryMakerOfTwoWordsStaysWhole", {{"SYSNAME", "D1"}, {"MODEL", "Altamira Audio AX-1608"}},
                 "Device", "D1", "Altamira Audio", "AX-1608", "not_found", "44", false, 0, 0},
        ReadCase{"UnknownMakerSplitsAfterFirstWord", {{"SYSNAME", "D1"}, {"MODEL", "Acme Sound X1"}}, "Device",
                 "D1", "Acme", "Sound X1", "not_found", "0", false, 0, 0},
        ReadCase{"ModelCaseIgnoredForDimensions", {{"SYSNAME", "D1"}, {"MODEL", "Vireo vc-30x"}}, "Device", "D1",
                 "Vireo", "vc-30x", "not_found", "196", false, 0, 0},
        ReadCase{"SysnameDecidesOverRackname", {{"RACKNAME", "R1"}, {"SYSNAME", "D2"}}, "Device", "D2", "not_found",
                 "", "not_found", "0", false, 0, 0},
        ReadCase{"PatchDecidesOverTerm", {{"TERMNAME", "T1"}, {"PATCHNAME", "P1"}, {"PATCHHEIGHT", "1"}},
                 "Patch Panel", "P1", "",
                 "Patch Panel, Size is not_found, Depth is not_found, Connectors: not_found", "", "1", false, 0, 0},
        ReadCase{"FrameOnlyIsNotOurs", {{"FRAMENAME", "F1"}}, "not_dolvi", "", "", "", "", "", false, 0, 0},
        ReadCase{"LowerCaseSideIsRack", {{"RACKNAME", "R1"}, {"RACKVIEW", "side"}, {"SIZE", "10"}}, "Rack", "R1",
                 "", "Rack, width 0, 10 units, depth not_found", "", "44", false, 0, 0},
        ReadCase{"SideView", {{"RACKNAME", "R1"}, {"RACKVIEW", "SIDE"}, {"SIZE", "tall"}}, "Rack Side", "R1", "",
                 "Rack, width 0, tall units, depth not_found", "", "0", false, 0, 0},
        ReadCase{"OptionKindsRunIndependentlyUntilBothStop",
                 {{"SYSNAME", "D1"}, {"HARD OPTION 1", "H1"}, {"HARD OPTION 2", "H2"}, {"OPTION 1", "S1"},
                  {"OPTION 3", "S3"}, {"OPTION 5", "S5"}},
                 "Device", "D1", "not_found", "", "not_found", "0", false, 2, 2},
        ReadCase{"OptionNumberTwoAloneGivesNone", {{"SYSNAME", "D1"}, {"OPTION 2", "S2"}}, "Device", "D1",
                 "not_found", "", "not_found", "0", false, 0, 0},
        ReadCase{"RackTagMarksInRackDrawing", {{"TERMNAME", "T1"}, {"RACK", ""}}, "Termination Panel", "T1", "",
                 "Term Panel with connectors:not_found, depth is not_found", "", "not_found", true, 0, 0}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

// A block that cannot be opened for read reads as nothing at all.
TEST_F(EquipmentListTest, UnreadableBlockGivesEmptyItem)
{
    const hostsdk::testing::TestLock lock(doc);  // the lock the command holds in the host
    const AcDbObjectId id = placeBlock(db, PlainBlock({{"SYSNAME", "D1"}}), {0, 0, 0});
    AcDbObjectPointer<AcDbBlockReference> held(id, AcDb::kForWrite);
    ASSERT_EQ(held.openStatus(), Acad::eOk);
    EXPECT_TRUE(EquipmentListMethods::HandleItem(id).Type.isEmpty());
}

// ---------------------------------------------------------------- panel connectors

struct ConnectorCase {
    const char* name;
    std::vector<Tags> blocks;
    QStringList connectors;  // "Model Quantity" of each Panel Connector row
};

class PanelConnectorTest : public LibraryDrawingTest, public ::testing::WithParamInterface<ConnectorCase> {};

TEST_P(PanelConnectorTest, CountsTheConnectorTypes)
{
    const ConnectorCase& c = GetParam();
    double y = 0;
    for (const Tags& tags : c.blocks)
        placeBlock(db, PlainBlock(tags), {0, y += 10, 0});
    QStringList connectors;
    for (const EquipmentItem& row : EquipmentListMethods::GetEquipmentListFromDrawing())
        if (row.Type == "Panel Connector")
            connectors << row.Model + " " + row.Quantity;
    EXPECT_EQ(connectors, c.connectors);
}

const Tags kTermRow{{"TERMNAME", "TP1"}, {"TYPE", "HDMI"}, {"LOCATION", "Hall"}};
// A termination panel as rack filling draws it into a rack: no TYPE of its own.
const Tags kTermInRack{{"TERMNAME", "TP1"},   {"LOCATION", "R1, Unit 2, FRONT"}, {"RACK", ""},
                       {"TERMWIDTH", "19"}, {"TERMHEIGHT", "1"},                 {"TERMDEPTH", "10"}};

INSTANTIATE_TEST_SUITE_P(
    Panels, PanelConnectorTest,
    ::testing::Values(
        ConnectorCase{"RackDrawingWithTypeCounts",
                      {kTermRow, {{"TERMNAME", "TP1"}, {"TYPE", "HDMI"}, {"RACK", ""}}},
                      {"HDMI 2"}},
        ConnectorCase{"RackDrawingWithoutTypeAddsNothing", {kTermRow, kTermInRack, kTermInRack}, {"HDMI 1"}},
        ConnectorCase{"PanelRowWithoutTypeCountsAsNotFound", {{{"TERMNAME", "TP2"}}, kTermRow},
                      {"HDMI 1", "not_found 1"}}),
    [](const ::testing::TestParamInfo<ConnectorCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- library dimensions

struct DimensionCase {
    const char* name;
    const char* sql;  // run on the library file before the reading
    QStringList sizes;  // Width, Height, Depth
};

class DimensionTest : public LibraryDrawingTest, public ::testing::WithParamInterface<DimensionCase> {};

TEST_P(DimensionTest, ReadsTheModelsSizes)
{
    const DimensionCase& c = GetParam();
    ASSERT_TRUE(dolvi::testlib::runSql(dolvi::testlib::libraryFolder() + "/Vireo.xml", c.sql));
    const AcDbObjectId id = placeBlock(db, deviceBlock(DeviceOf("CAM1", "Vireo", "VC-30X")), {0, 0, 0});
    const EquipmentItem item = EquipmentListMethods::HandleItem(id);
    EXPECT_EQ(QStringList({item.Width, item.Height, item.Depth}), c.sizes);
}

INSTANTIATE_TEST_SUITE_P(
    Library, DimensionTest,
    ::testing::Values(DimensionCase{"AllSizes", "SELECT 1;", {"178", "196", "172"}},
                      DimensionCase{"AnySizeMissingGivesZeros",
                                    "UPDATE Full_Table SET Height = NULL WHERE Model = 'VC-30X';", {"0", "0", "0"}},
                      DimensionCase{"FirstRowOfTheModelDecides",
                                    "INSERT INTO Full_Table (Model, Width, Height, Depth) "
                                    "VALUES ('VC-30X', 1, 2, 3);",
                                    {"178", "196", "172"}}),
    [](const ::testing::TestParamInfo<DimensionCase>& info) { return std::string(info.param.name); });
