// Edits through equipment rows: renames onto free and taken names, location and
// IP writes, a rack rename reaching the devices placed in it, and removals. Each
// edit takes and gives back the document lock; the fixture checks that nothing
// is left open or locked.
#include "equipment_support.h"

#include "Classes/AutoCAD/WriteCheck.h"
#include "Classes/CableList/CableListMethods.h"
#include "Classes/EquipmentList/EquipmentListMethods.h"

using namespace equipmenttest;
using dolvi::fixtures::DeviceFixture;
using dolvi::fixtures::RackFixture;
using dolvi::fixtures::deviceBlock;
using dolvi::fixtures::placeBlock;
using dolvi::fixtures::rackViewBlock;

namespace {

const std::string kKeepName = "dolvi_sysname_not_changed";

EquipmentItem RowOf(const QString& sysname, const QString& type, const QString& location = {},
                    const QString& ip = {})
{
    EquipmentItem row;
    row.Sysname = sysname;
    row.Type = type;
    row.Location = location;
    row.IP = ip;
    return row;
}

// A device of the hall, with an address.
DeviceFixture HallDevice(const QString& sysname, const QString& manuf, const QString& mod)
{
    DeviceFixture d = DeviceOf(sysname, manuf, mod);
    d.location = "Hall";
    d.ip = "10.0.0.1";
    return d;
}

// CP1 with two drawings inside rack R1, AMP1, rack R1 in three views, the side
// view of rack R2, and cable labels of CP1, CP12 and AMP1.
class SceneTest : public LibraryDrawingTest {
protected:
    void SetUp() override
    {
        LibraryDrawingTest::SetUp();
        DeviceFixture cp = HallDevice("CP1", "Northlake", "NL-CP4");
        cp.hardOptions = {"NL-CP4-IO8"};
        const BlockSpec cpSpec = deviceBlock(cp);
        blocks.push_back(placeBlock(db, cpSpec, {0, 0, 0}));
        blocks.push_back(placeBlock(db, InRack(cpSpec), {300, 0, 0}, {{"LOCATION", "R1, Unit 3, FRONT"}}));
        blocks.push_back(placeBlock(db, InRack(cpSpec), {400, 0, 0}, {{"LOCATION", "R1, Unit 3, REAR"}}));
        blocks.push_back(placeBlock(db, deviceBlock(HallDevice("AMP1", "Altamira Audio", "AP-4250")), {0, 100, 0}));
        RackFixture rack;
        for (const char* side : {"Front", "Rear", "Side"}) {
            rack.side = side;
            blocks.push_back(placeBlock(db, rackViewBlock(rack), {600, 0, 0}));
        }
        rack.name = "R2";
        rack.side = "Side";
        blocks.push_back(placeBlock(db, rackViewBlock(rack), {900, 0, 0}));

        DrawCable(doc, db, {"K1", "CP1", "Out 2", "Hall", "NL-CP4", "AMP1", "In 3", "Hall", "AP-4250"}, -100);
        DrawCable(doc, db, {"K2", "CP12", "In 1", "Hall", "NL-CP4", "AMP1", "In 4", "Hall", "AP-4250"}, -200);
    }

    // The name attribute of each block, in the order they were placed.
    QStringList Names() const
    {
        QStringList out;
        for (size_t i = 0; i < blocks.size(); ++i)
            out << TagText(blocks[i], i >= 4 ? L"RACKNAME" : L"SYSNAME");
        return out;
    }
    QStringList Locations(size_t count) const
    {
        QStringList out;
        for (size_t i = 0; i < count; ++i)
            out << TagText(blocks[i], L"LOCATION");
        return out;
    }
    QStringList Labels() const
    {
        QStringList out;
        for (const QString& text : MTexts(db))
            if (text.contains(' '))
                out << text;
        return out;
    }

    std::vector<AcDbObjectId> blocks;
};

const QStringList kNames{"CP1", "CP1", "CP1", "AMP1", "R1", "R1", "R1", "R2"};
const QStringList kLabels{"CP1 Out 2", "AMP1 In 3", "CP12 In 1", "AMP1 In 4"};

// ---------------------------------------------------------------- renames

struct RenameCase {
    const char* name;
    EquipmentItem row;
    std::string newName;
    bool updated;
    QStringList names;
    QStringList deviceLocations;  // CP1 and its two rack drawings
    QStringList labels;
};

class RenameTest : public SceneTest, public ::testing::WithParamInterface<RenameCase> {};

TEST_P(RenameTest, ChangesTheRowsBlocksOnly)
{
    const RenameCase& c = GetParam();
    EXPECT_EQ(EquipmentListMethods::UpdateEquipmentItem(c.row, c.newName), c.updated);
    EXPECT_EQ(Names(), c.names);
    EXPECT_EQ(Locations(3), c.deviceLocations);
    EXPECT_EQ(Labels(), c.labels);
    EXPECT_EQ(hostsdk::testing::lockDepth(doc), 0);
    // A row that is not updated says why: its new name is taken, or it has no block.
    EXPECT_EQ(transcript().contains("already used") || transcript().contains("Nothing was renamed"), !c.updated);
}

const QStringList kOldLocations{"Hall", "R1, Unit 3, FRONT", "R1, Unit 3, REAR"};

INSTANTIATE_TEST_SUITE_P(
    Rows, RenameTest,
    ::testing::Values(
        RenameCase{"DeviceOntoFreeName", RowOf("CP1", "Device", "Studio", "10.9.9.9"), "CP9", true,
                   {"CP9", "CP9", "CP9", "AMP1", "R1", "R1", "R1", "R2"},
                   {"Studio", "Studio", "Studio"},
                   {"CP9 Out 2", "AMP1 In 3", "CP12 In 1", "AMP1 In 4"}},
        RenameCase{"NameMadeOfOldNameIsInsertedOnce", RowOf("CP1", "Device", "Hall"), "CP1 B", true,
                   {"CP1 B", "CP1 B", "CP1 B", "AMP1", "R1", "R1", "R1", "R2"},
                   {"Hall", "Hall", "Hall"},
                   {"CP1 B Out 2", "AMP1 In 3", "CP12 In 1", "AMP1 In 4"}},
        RenameCase{"DeviceOntoTakenDeviceName", RowOf("CP1", "Device", "Studio"), "AMP1", false, kNames,
                   kOldLocations, kLabels},
        RenameCase{"DeviceOntoTakenRackName", RowOf("CP1", "Device", "Studio"), "R2", false, kNames, kOldLocations,
                   kLabels},
        RenameCase{"RackReachesAllItsViews", RowOf("R1", "Rack"), "R7", true,
                   {"CP1", "CP1", "CP1", "AMP1", "R7", "R7", "R7", "R2"}, kOldLocations, kLabels},
        RenameCase{"MarkerWritesLocationOnly", RowOf("CP1", "Device", "R1, Unit 5, FRONT", "10.0.0.9"), kKeepName,
                   true, kNames, {"R1, Unit 5, FRONT", "R1, Unit 5, FRONT", "R1, Unit 5, FRONT"}, kLabels},
        RenameCase{"TypeMustMatch", RowOf("CP1", "Patch Panel", "Studio"), "CP9", false, kNames, kOldLocations,
                   kLabels}),
    [](const ::testing::TestParamInfo<RenameCase>& info) { return std::string(info.param.name); });

// A rename whose row has no block in the drawing renamed nothing: it reports
// failure and says so, and no label or block changes. Before, it reported
// success, so a caller showed a name no block carried.
TEST_F(SceneTest, RenameOfARowWithoutBlocksReportsNothingRenamed)
{
    const std::vector<bool> done = EquipmentListMethods::UpdateEquipmentItems(
        {{RowOf("GONE1", "Device", "Studio"), "CP9"}, {RowOf("AMP1", "Device", "Hall"), "AMP2"}});
    EXPECT_EQ(done, std::vector<bool>({false, true}));
    EXPECT_TRUE(transcript().contains("No block of \"GONE1\" was found in the drawing. Nothing was renamed."));
    EXPECT_EQ(Names(), QStringList({"CP1", "CP1", "CP1", "AMP2", "R1", "R1", "R1", "R2"}));
    EXPECT_EQ(Labels(), QStringList({"CP1 Out 2", "AMP2 In 3", "CP12 In 1", "AMP2 In 4"}));
    EXPECT_EQ(hostsdk::testing::lockDepth(doc), 0);
}

// Writing a location with the marker into a row that has no block updates
// nothing: it is not reported as done, and there is no rename to report.
TEST_F(SceneTest, MarkerOnARowWithoutBlocksIsNotUpdated)
{
    EXPECT_FALSE(EquipmentListMethods::UpdateEquipmentItem(RowOf("GONE1", "Device", "Studio"), kKeepName));
    EXPECT_FALSE(transcript().contains("Nothing was renamed"));
    EXPECT_EQ(Locations(3), kOldLocations);
}

TEST_F(SceneTest, MarkerWritesIp)
{
    EquipmentListMethods::UpdateEquipmentItem(RowOf("AMP1", "Device", "Booth", "192.168.1.20"), kKeepName);
    EXPECT_EQ(TagText(blocks[3], L"IP"), "192.168.1.20");
    EXPECT_EQ(TagText(blocks[3], L"LOCATION"), "Booth");
}

// Several rows in one call are matched by the names they had before the call:
// CP1 -> CP9 and AMP1 -> CP1 does not pull CP1's blocks on to the second row.
TEST_F(SceneTest, SeveralRenamesUseTheOldNames)
{
    const std::vector<bool> done = EquipmentListMethods::UpdateEquipmentItems(
        {{RowOf("CP1", "Device", "Hall"), "CP9"}, {RowOf("AMP1", "Device", "Hall"), "CP1"}});
    EXPECT_EQ(done, std::vector<bool>({true, true}));
    EXPECT_EQ(Names(), QStringList({"CP9", "CP9", "CP9", "CP1", "R1", "R1", "R1", "R2"}));
    EXPECT_EQ(Labels(), QStringList({"CP9 Out 2", "CP1 In 3", "CP12 In 1", "CP1 In 4"}));
}

// A block that cannot be opened for write stops the rename of the whole row:
// before, the device's other blocks changed and it had two names.
TEST_F(SceneTest, BlockOnLockedLayerKeepsItsTexts)
{
    LockLayerOf(doc, db, blocks[1]);
    EXPECT_FALSE(EquipmentListMethods::UpdateEquipmentItem(RowOf("CP1", "Device", "Studio"), "CP9"));
    EXPECT_EQ(Names(), kNames);
    EXPECT_EQ(Locations(3), kOldLocations);
    EXPECT_TRUE(transcript().contains("it is on a locked layer")) << transcript().toStdString();
}

// A new name that is not UTF-8 stops the edit before anything changes.
TEST_F(SceneTest, UnreadableNewNameChangesNothing)
{
    EXPECT_FALSE(EquipmentListMethods::UpdateEquipmentItem(RowOf("CP1", "Device", "Studio"), "CP\xff"));
    EXPECT_TRUE(transcript().contains("Exception in UpdateEquipmentItem: "));
    EXPECT_EQ(Names(), kNames);
    EXPECT_EQ(Locations(3), kOldLocations);
    EXPECT_EQ(hostsdk::testing::lockDepth(doc), 0);
}

// The editors nest their lock in the caller's and give back only their own.
TEST_F(SceneTest, EditorsNestTheirLockInTheCallers)
{
    {
        DrawingScopes::DocumentLock outer(doc);
        EquipmentListMethods::UpdateEquipmentItem(RowOf("CP1", "Device", "Studio"), "CP9");
        EquipmentListMethods::UpdateLocationInItems({}, "R7", "R1");
        EquipmentListMethods::RemoveEquipmentItem(RowOf("AMP1", "Device"), false, nullptr);
        EXPECT_EQ(hostsdk::testing::lockDepth(doc), 1);
    }
    EXPECT_EQ(hostsdk::testing::lockDepth(doc), 0);
    EXPECT_EQ(hostsdk::testing::misuseCount(), 0);
}

TEST_F(SceneTest, NoCurrentDocumentChangesNothing)
{
    hostsdk::testing::setCurrentDocument(nullptr);
    EXPECT_FALSE(EquipmentListMethods::UpdateEquipmentItem(RowOf("CP1", "Device", "Studio"), "CP9"));
    EquipmentListMethods::UpdateLocationInItems({}, "R7", "R1");
    EquipmentListMethods::RemoveEquipmentItem(RowOf("CP1", "Device"), false, nullptr);
    hostsdk::testing::setCurrentDocument(doc);
    EXPECT_EQ(Names(), kNames);
    EXPECT_EQ(Locations(3), kOldLocations);
}

// ---------------------------------------------------------------- rack renames

struct LocationCase {
    const char* name;
    QString location;
    QString expected;
};

class RackLocationTest : public LibraryDrawingTest, public ::testing::WithParamInterface<LocationCase> {};

TEST_P(RackLocationTest, FollowsTheRackName)
{
    const LocationCase& c = GetParam();
    const AcDbObjectId id =
        placeBlock(db, InRack(deviceBlock(HallDevice("CP1", "Northlake", "NL-CP4"))), {0, 0, 0}, {{"LOCATION", c.location}});
    EquipmentListMethods::UpdateLocationInItems({}, "Rack 7", "R1");
    EXPECT_EQ(TagText(id, L"LOCATION"), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Locations, RackLocationTest,
    ::testing::Values(LocationCase{"PlacedInRack", "R1, Unit 3, FRONT", "Rack 7, Unit 3, FRONT"},
                      LocationCase{"RearView", "R1, Unit 12, REAR", "Rack 7, Unit 12, REAR"},
                      LocationCase{"NoRackPosition", "R1, Unit 3, FRONT of R1", "R1, Unit 3, FRONT of R1"},
                      LocationCase{"NameAlone", "R1", "R1"},
                      LocationCase{"OtherRackBeginningWithTheName", "R1 Hall, Unit 3, REAR", "R1 Hall, Unit 3, REAR"},
                      LocationCase{"NotAtTheStart", "Hall R1", "Hall R1"},
                      LocationCase{"LongerRackName", "R10, Unit 1, FRONT", "R10, Unit 1, FRONT"},
                      LocationCase{"OtherCase", "r1, Unit 1, FRONT", "r1, Unit 1, FRONT"}),
    [](const ::testing::TestParamInfo<LocationCase>& info) { return std::string(info.param.name); });

// A rack whose name is a number: renaming it leaves the unit number alone.
TEST_F(LibraryDrawingTest, RackRenameKeepsTheUnitNumber)
{
    const AcDbObjectId id = placeBlock(db, InRack(deviceBlock(HallDevice("CP1", "Northlake", "NL-CP4"))), {0, 0, 0},
                                       {{"LOCATION", "1, Unit 1, FRONT"}});
    EquipmentListMethods::UpdateLocationInItems({}, "2", "1");
    EXPECT_EQ(TagText(id, L"LOCATION"), "2, Unit 1, FRONT");
}

// ---------------------------------------------------------------- attributes held

// How the drawing holds one attribute of a device's block.
enum class Held {
    LayerLocked,   // its layer is locked
    OpenRefused,   // another application holds it
    TextRefused,   // it opens for write but refuses the new text
};

struct HeldAttributeCase {
    const char* name;
    Held held;
    size_t block;        // index into the scene's blocks
    const wchar_t* tag;  // the attribute held (its layer, when locked)
    EquipmentItem row;
    std::string newName;
    bool updated;
    QString says;  // on the command line; empty: nothing refused
};
void PrintTo(const HeldAttributeCase& c, std::ostream* os)
{
    *os << c.name;
}

class HeldAttributeTest : public SceneTest, public ::testing::WithParamInterface<HeldAttributeCase> {};

// An attribute that would take a new text and cannot stops the rename before
// anything changes, named in the message (before, the block kept its old name
// while its labels took the new one, and the row counted as done). An
// attribute whose text stays is not written, so holding it stops nothing.
TEST_P(HeldAttributeTest, StopsTheRenameOnlyWhenItsTextWouldChange)
{
    const HeldAttributeCase& c = GetParam();
    const AcDbObjectId attribute = AttributeTagged(blocks[c.block], c.tag);
    ASSERT_FALSE(attribute.isNull());
    switch (c.held) {
    case Held::LayerLocked:
        ASSERT_NO_FATAL_FAILURE(LockLayerNamed(doc, db, LayerOfEntity(attribute).c_str()));
        break;
    case Held::OpenRefused:
        hostsdk::testing::refuseWriteOpens(attribute, Acad::eWasOpenForWrite);
        break;
    case Held::TextRefused:
        hostsdk::testing::refuseTextChanges(attribute, Acad::eWasOpenForWrite);
        break;
    }
    const QStringList labels = Labels();
    EXPECT_EQ(EquipmentListMethods::UpdateEquipmentItem(c.row, c.newName), c.updated);
    EXPECT_EQ(hostsdk::testing::lockDepth(doc), 0);
    EXPECT_EQ(hostsdk::testing::checkClean(), QString());
    if (c.says.isEmpty()) {
        EXPECT_FALSE(transcript().contains("refuse")) << transcript().toStdString();
        return;
    }
    EXPECT_TRUE(transcript().contains(c.says)) << transcript().toStdString();
    if (c.held != Held::TextRefused) {
        EXPECT_EQ(Names(), kNames);
        EXPECT_EQ(Locations(3), kOldLocations);
        EXPECT_EQ(Labels(), labels);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Attributes, HeldAttributeTest,
    ::testing::Values(
        HeldAttributeCase{"SysnameLayerLocked", Held::LayerLocked, 0, L"SYSNAME", RowOf("CP1", "Device", "Hall", "10.0.0.1"),
                          "CP9", false, "The attribute SYSNAME of \"CP1\": it is on a locked layer"},
        HeldAttributeCase{"SysnameRefused", Held::OpenRefused, 1, L"SYSNAME", RowOf("CP1", "Device", "Hall", "10.0.0.1"),
                          "CP9", false, "The attribute SYSNAME of \"CP1\": it is in use elsewhere"},
        HeldAttributeCase{"ChangedLocationRefused", Held::OpenRefused, 3, L"LOCATION",
                          RowOf("AMP1", "Device", "Studio", "10.0.0.1"), "AMP9", false,
                          "The attribute LOCATION of \"AMP1\": it is in use elsewhere"},
        HeldAttributeCase{"ChangedIpOnALockedLayer", Held::LayerLocked, 3, L"IP",
                          RowOf("AMP1", "Device", "Hall", "10.0.0.2"), kKeepName, false,
                          "The attribute IP of \"AMP1\": it is on a locked layer"},
        // A locked "Comment" layer (location and address) stops no rename that
        // leaves them as they are.
        HeldAttributeCase{"UnchangedLocationOnALockedLayer", Held::LayerLocked, 3, L"LOCATION",
                          RowOf("AMP1", "Device", "Hall", "10.0.0.1"), "AMP9", true, ""},
        HeldAttributeCase{"UnchangedLocationRefused", Held::OpenRefused, 3, L"LOCATION",
                          RowOf("AMP1", "Device", "Hall", "10.0.0.1"), "AMP9", true, ""},
        // Refused only when written: the failure is said and the row is not done.
        HeldAttributeCase{"TextOfTheNameRefused", Held::TextRefused, 3, L"SYSNAME",
                          RowOf("AMP1", "Device", "Hall", "10.0.0.1"), "AMP9", false,
                          "The drawing refused to change the attribute SYSNAME of \"AMP1\": it is in use elsewhere."}),
    [](const ::testing::TestParamInfo<HeldAttributeCase>& info) { return std::string(info.param.name); });

// A rack rename notes, besides each block placed in the rack, its LOCATION
// attribute, so that a held one stops the rename before anything changes; a
// write that still fails is reported (before, it was ignored).
TEST_F(SceneTest, RackRenameChecksTheLocationAttributesOfItsDevices)
{
    const AcDbObjectId location = AttributeTagged(blocks[1], L"LOCATION");
    hostsdk::testing::refuseWriteOpens(location, Acad::eWasOpenForWrite);
    {
        hostsdk::testing::TestLock lock(doc);  // the caller of a check holds the lock
        WriteCheck check;
        EXPECT_TRUE(EquipmentListMethods::UpdateLocationInItems({}, "R9", "R1", &check));
        EXPECT_TRUE(check.Refusal().contains("The attribute LOCATION of \"CP1\": it is in use elsewhere"))
            << check.Refusal().toStdString();
    }
    EXPECT_EQ(Locations(3), kOldLocations);
    EXPECT_FALSE(EquipmentListMethods::UpdateLocationInItems({}, "R9", "R1"));
    EXPECT_EQ(Locations(3), QStringList({"Hall", "R1, Unit 3, FRONT", "R9, Unit 3, REAR"}));
    EXPECT_TRUE(transcript().contains("The drawing refused to change the attribute LOCATION of \"CP1\""))
        << transcript().toStdString();
    EXPECT_EQ(hostsdk::testing::checkClean(), QString());
}

// ---------------------------------------------------------------- removals

struct RemoveCase {
    const char* name;
    EquipmentItem row;
    bool inRackOnly;
    std::vector<bool> erased;  // per block of the scene
};

class RemoveTest : public SceneTest, public ::testing::WithParamInterface<RemoveCase> {};

TEST_P(RemoveTest, ErasesTheRowsBlocks)
{
    const RemoveCase& c = GetParam();
    EquipmentListMethods::RemoveEquipmentItem(c.row, c.inRackOnly, nullptr);
    std::vector<bool> erased;
    for (const AcDbObjectId& id : blocks)
        erased.push_back(IsErased(id));
    EXPECT_EQ(erased, c.erased);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, RemoveTest,
    ::testing::Values(
        RemoveCase{"DeviceWithItsRackDrawings", RowOf("CP1", "Device"), false,
                   {true, true, true, false, false, false, false, false}},
        RemoveCase{"RackDrawingsOnly", RowOf("CP1", "Device"), true,
                   {false, true, true, false, false, false, false, false}},
        RemoveCase{"RackWithAllItsViews", RowOf("R1", "Rack"), false,
                   {false, false, false, false, true, true, true, false}},
        RemoveCase{"TypeMustMatch", RowOf("CP1", "Rack"), false,
                   {false, false, false, false, false, false, false, false}}),
    [](const ::testing::TestParamInfo<RemoveCase>& info) { return std::string(info.param.name); });

// A block's name is the text of the first name tag it carries in the order
// SYSNAME, PATCHNAME, TERMNAME, RACKNAME, of that tag's first attribute, and a
// text reading "not_found" counts as no name. A delete passes over the blocks
// whose name is none of its rows' names without reading them: one that carries
// a row's name under a tag that does not decide stays, one whose deciding tag
// comes late among its attributes goes.
struct NamedBlockCase {
    const char* name;
    Tags tags;         // of one block, in its order
    EquipmentItem row;
    bool erased;
};
void PrintTo(const NamedBlockCase& c, std::ostream* os) { *os << c.name; }

class NamedBlockTest : public LibraryDrawingTest, public ::testing::WithParamInterface<NamedBlockCase> {};

TEST_P(NamedBlockTest, ARowTakesTheBlocksItsNameDecides)
{
    const NamedBlockCase& c = GetParam();
    const AcDbObjectId block = placeBlock(db, PlainBlock(c.tags), {0, 0, 0});
    const AcDbObjectId other = placeBlock(db, PlainBlock({{"SYSNAME", "OTHER"}}), {100, 0, 0});
    EXPECT_TRUE(EquipmentListMethods::RemoveEquipmentItems({c.row}, false, nullptr));
    EXPECT_EQ(IsErased(block), c.erased);
    EXPECT_FALSE(IsErased(other));
    EXPECT_EQ(hostsdk::testing::checkClean(), QString());
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, NamedBlockTest,
    ::testing::Values(
        NamedBlockCase{"DeviceNameAfterAPanelName", {{"PATCHNAME", "P1"}, {"SYSNAME", "D1"}}, RowOf("D1", "Device"),
                       true},
        NamedBlockCase{"PanelNameUnderADevicesName", {{"PATCHNAME", "P1"}, {"SYSNAME", "D1"}},
                       RowOf("P1", "Patch Panel"), false},
        NamedBlockCase{"DeviceNameNotFound", {{"SYSNAME", "not_found"}, {"PATCHNAME", "P1"}},
                       RowOf("P1", "Patch Panel"), true},
        NamedBlockCase{"SecondDeviceNameIgnored", {{"SYSNAME", "D1"}, {"SYSNAME", "D2"}}, RowOf("D2", "Device"),
                       false},
        NamedBlockCase{"SecondPanelNameIgnored", {{"TERMNAME", "T1"}, {"TERMNAME", "T2"}},
                       RowOf("T2", "Termination Panel"), false},
        NamedBlockCase{"EmptyDeviceName", {{"LOCATION", "Hall"}, {"SYSNAME", ""}}, RowOf("", "Device"), true},
        NamedBlockCase{"RackSideByItsRack", {{"RACKVIEW", "SIDE"}, {"RACKNAME", "R5"}}, RowOf("R5", "Rack"), true},
        NamedBlockCase{"NoNameTag", {{"LOCATION", "D1"}}, RowOf("D1", "Device"), false}),
    [](const ::testing::TestParamInfo<NamedBlockCase>& info) { return std::string(info.param.name); });

// Deleting a device row as the schemes manager does: its blocks go with the
// option rows they carried, and its cables go; other cables stay.
TEST_F(SceneTest, RemovedDeviceTakesItsOptionsAndCables)
{
    const EquipmentItem row = RowOf("CP1", "Device");
    CableListMethods::Placements before;
    QStringList numbers;
    for (const CableItem& cable : CableListMethods::GetCableList(before))
        if (cable.SysnameOut == row.Sysname || cable.SysnameIn == row.Sysname)
            numbers << cable.CableNumber;
    ASSERT_EQ(numbers, QStringList({"K1"}));

    EquipmentListMethods::RemoveEquipmentItems({row}, false, nullptr);
    CableListMethods::RemoveCablesByNumbers(numbers);

    QStringList listed;
    for (const EquipmentItem& r : EquipmentListMethods::GetEquipmentListFromDrawing())
        listed << r.Type + " " + r.Sysname + r.Model;
    EXPECT_EQ(listed, QStringList({"Device AMP1AP-4250", "Rack R1Rack, width 482.6, 42 units, depth 600"}));
    CableListMethods::Placements after;
    QStringList cables;
    for (const CableItem& cable : CableListMethods::GetCableList(after))
        cables << cable.CableNumber;
    EXPECT_EQ(cables, QStringList({"K2"}));
}

}  // namespace

namespace {

// Names the batch vacates are free for it: a renumbering that moves every name
// one up is applied in full, and a swap too; a name held outside the batch is
// still refused.
TEST_F(SceneTest, OverlappingRenamesInOneBatchAreAppliedInFull)
{
    std::vector<bool> done = EquipmentListMethods::UpdateEquipmentItems(
        {{RowOf("AMP1", "Device", "Hall"), "CP1"}, {RowOf("CP1", "Device", "Hall"), "CP2"}});
    EXPECT_EQ(done, std::vector<bool>({true, true}));
    EXPECT_EQ(Names(), QStringList({"CP2", "CP2", "CP2", "CP1", "R1", "R1", "R1", "R2"}));
    EXPECT_EQ(Labels(), QStringList({"CP2 Out 2", "CP1 In 3", "CP12 In 1", "CP1 In 4"}));

    done = EquipmentListMethods::UpdateEquipmentItems(
        {{RowOf("CP1", "Device", "Hall"), "CP2"}, {RowOf("CP2", "Device", "Hall"), "CP1"}});
    EXPECT_EQ(done, std::vector<bool>({true, true}));
    EXPECT_EQ(Names(), QStringList({"CP1", "CP1", "CP1", "CP2", "R1", "R1", "R1", "R2"}));

    done = EquipmentListMethods::UpdateEquipmentItems(
        {{RowOf("CP1", "Device", "Hall"), "CP3"}, {RowOf("CP2", "Device", "Hall"), "R2"}});
    EXPECT_EQ(done, std::vector<bool>({true, false}));
    EXPECT_EQ(Names(), QStringList({"CP3", "CP3", "CP3", "CP2", "R1", "R1", "R1", "R2"}));
}

// The cables of devices are found by their ends' names in one walk; a name
// that is empty owns no end.
TEST_F(SceneTest, CablesOfDevicesGoByTheirEnds)
{
    EXPECT_TRUE(CableListMethods::RemoveCablesOfDevices({""}));
    EXPECT_TRUE(CableListMethods::RemoveCablesOfDevices({"NOBODY"}));
    EXPECT_EQ(Labels(), kLabels);
    EXPECT_TRUE(CableListMethods::RemoveCablesOfDevices({"CP12", ""}));
    EXPECT_EQ(Labels(), QStringList({"CP1 Out 2", "AMP1 In 3"}));
    EXPECT_FALSE(MTexts(db).contains("K2"));
    EXPECT_EQ(MTexts(db).count("K1"), 2);

    hostsdk::testing::setCurrentDocument(nullptr);
    EXPECT_FALSE(CableListMethods::RemoveCablesOfDevices({"AMP1"}));
    hostsdk::testing::setCurrentDocument(doc);
    EXPECT_EQ(MTexts(db).count("K1"), 2);
}

// The removers say whether the drawing could be edited.
TEST_F(SceneTest, RemoversReportWhetherTheyCouldEdit)
{
    EXPECT_TRUE(EquipmentListMethods::RemoveEquipmentItems({RowOf("AMP1", "Device")}, false, nullptr));
    EXPECT_TRUE(IsErased(blocks[3]));
    EXPECT_TRUE(CableListMethods::RemoveCablesByNumbers({"K1"}));
    EXPECT_TRUE(CableListMethods::RemoveCablesByNumbers({}));

    hostsdk::testing::setCurrentDocument(nullptr);
    EXPECT_FALSE(EquipmentListMethods::RemoveEquipmentItems({RowOf("CP1", "Device")}, false, nullptr));
    EXPECT_FALSE(CableListMethods::RemoveCablesByNumbers({"K2"}));
    EXPECT_FALSE(CableListMethods::RenameCableNumbers({{"K2", "K3"}}));
    hostsdk::testing::setCurrentDocument(doc);
    EXPECT_FALSE(IsErased(blocks[0]));
    EXPECT_TRUE(MTexts(db).contains("K2"));
}

}  // namespace
