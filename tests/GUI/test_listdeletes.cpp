// The list deletes of the drawing facade erase exactly the objects their check
// found: every block of each deleted row (a device's drawings inside racks
// too), and every number text, label and shape of the cables with an end on
// them; nothing of a device or cable whose name merely begins the same, and no
// plain text that reads like a cable number. One object the host will not
// open for write leaves all of them in place. The fixture checks that nothing
// is left open or locked.
#include "../Classes/EquipmentList/equipment_support.h"

#include "Classes/CableList/CableListMethods.h"
#include "GUI/autocad_create/AutoCAD_Create.h"
#include "GUI/autocad_get/AutoCAD_Get.h"

#include <algorithm>
#include <map>

using namespace equipmenttest;
using dolvi::fixtures::deviceBlock;
using dolvi::fixtures::modelSpaceIds;
using dolvi::fixtures::placeBlock;

namespace test_listdeletes {

using Outcome = ListEdits::Result::Outcome;

// CP1 drawn three times (itself and twice inside a rack), CP12, AMP1, DSP1
// and SPARE1. Cables K1 CP1 -> AMP1 (with a drawn shape besides its texts and
// labels), K10 CP12 -> AMP1, K2 AMP1 -> DSP1 and K3 DSP1 -> CP1; a note that
// reads "K1" without being a cable's number text.
class ListDeleteTest : public LibraryDrawingTest {
protected:
    void SetUp() override
    {
        LibraryDrawingTest::SetUp();
        {
            hostsdk::testing::TestLock lock(doc);
            const BlockSpec cp = deviceBlock(DeviceOf("CP1", "Northlake", "NL-CP4"));
            objects["CP1"] = {placeBlock(db, cp, {0, 0, 0}),
                              placeBlock(db, InRack(cp), {300, 0, 0}, {{"LOCATION", "R1, Unit 3, FRONT"}}),
                              placeBlock(db, InRack(cp), {400, 0, 0}, {{"LOCATION", "R1, Unit 3, REAR"}})};
            objects["CP12"] = {placeBlock(db, deviceBlock(DeviceOf("CP12", "Northlake", "NL-CP4")), {0, 200, 0})};
            objects["AMP1"] = {
                placeBlock(db, deviceBlock(DeviceOf("AMP1", "Altamira Audio", "AP-4250")), {0, 100, 0})};
            objects["DSP1"] = {
                placeBlock(db, deviceBlock(DeviceOf("DSP1", "Altamira Audio", "AX-1608")), {300, 300, 0})};
            objects["SPARE1"] = {
                placeBlock(db, deviceBlock(DeviceOf("SPARE1", "Altamira Audio", "AP-4250")), {600, 300, 0})};
        }
        AddCable({"K1", "CP1", "Out 2", "Hall", "NL-CP4", "AMP1", "In 3", "Hall", "AP-4250"}, -100);
        AddCable({"K10", "CP12", "Out 1", "Hall", "NL-CP4", "AMP1", "In 4", "Hall", "AP-4250"}, -200);
        AddCable({"K2", "AMP1", "Out 1", "Hall", "AP-4250", "DSP1", "In 1", "Hall", "AX-1608"}, -300);
        AddCable({"K3", "DSP1", "Out 1", "Hall", "AX-1608", "CP1", "In 1", "Hall", "NL-CP4"}, -400);
        hostsdk::testing::TestLock lock(doc);
        const AcDbObjectId shape = dolvi::fixtures::addLine(db, {0, -120, 0}, {100, -120, 0});
        ASSERT_EQ(XDataClass().AttachXDataToObjectAdvancedCabling(shape, W("K1")), Acad::eOk);
        objects["K1"].push_back(shape);
        dolvi::fixtures::addMText(db, {0, -500, 0}, "K1");
        drawn = dolvi::fixtures::modelSpaceCount(db);
        hostsdk::testing::clearTranscript();
    }

    // A cable as cable marking leaves it; its objects are kept under its number.
    void AddCable(const Cable& cable, double y)
    {
        const std::vector<AcDbObjectId> before = modelSpaceIds(db);
        DrawCable(doc, db, cable, y);
        for (const AcDbObjectId& id : modelSpaceIds(db))
            if (std::find(before.begin(), before.end(), id) == before.end())
                objects[cable.number].push_back(id);
    }

    // The names of the groups (devices, cables) some of whose objects are
    // erased; each must have lost all of them, and no other object may be gone.
    QStringList ErasedGroups() const
    {
        QStringList erased;
        int erasedObjects = 0;
        for (const auto& [name, ids] : objects) {
            int gone = 0;
            for (const AcDbObjectId& id : ids)
                gone += IsErased(id) ? 1 : 0;
            if (gone > 0)
                erased << name;
            erasedObjects += gone;
            EXPECT_TRUE(gone == 0 || gone == static_cast<int>(ids.size()))
                << name.toStdString() << ": " << gone << " of " << ids.size() << " erased";
        }
        EXPECT_EQ(dolvi::fixtures::modelSpaceCount(db), drawn - erasedObjects) << "an object of no group went";
        EXPECT_EQ(MTexts(db).count("K1"), erased.contains("K1") ? 1 : 3) << "the note reading K1 stays";
        return erased;
    }

    static QList<EquipmentItem> Rows(const QStringList& sysnames)
    {
        QList<EquipmentItem> rows;
        for (const QString& name : sysnames) {
            EquipmentItem row;
            row.Sysname = name;
            row.Type = "Device";
            rows << row;
        }
        return rows;
    }

    std::map<QString, std::vector<AcDbObjectId>> objects;  // by device or cable name
    int drawn = 0;                                           // model space's entities before the edit
};

struct DeleteCase {
    const char* name;
    QStringList rows;        // device rows deleted
    QString refusedGroup;    // a group one of whose objects the host will not open for write
    int refusedIndex = 0;    // which of them
    QStringList erased;      // the groups that go (none when refused)
    const char* says = "";   // the refusal names it
};
void PrintTo(const DeleteCase& c, std::ostream* os) { *os << c.name; }

class DeviceDeleteTest : public ListDeleteTest, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(DeviceDeleteTest, ErasesTheRowsBlocksAndTheirCablesOnly)
{
    const DeleteCase& c = GetParam();
    if (!c.refusedGroup.isEmpty())
        hostsdk::testing::refuseWriteOpens(objects.at(c.refusedGroup).at(static_cast<size_t>(c.refusedIndex)),
                                           Acad::eWasOpenForWrite);
    const ListEdits::Result result =
        AutoCAD_Create::DeleteSelectedEquipmentItems(Rows(c.rows), dir.path() + "/DolviParameters.sqlite3");
    EXPECT_EQ(ErasedGroups(), c.erased);
    if (c.refusedGroup.isEmpty()) {
        EXPECT_EQ(result.outcome, Outcome::Done) << result.message.toStdString();
    } else {
        EXPECT_EQ(result.outcome, Outcome::Failed);
        EXPECT_EQ(result.message, QString("Nothing was changed: the drawing refuses to change\n") + c.says
                                      + ": it is in use elsewhere");
    }
    EXPECT_EQ(hostsdk::testing::sentStrings().count("REGENALL\n"), c.refusedGroup.isEmpty() ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, DeviceDeleteTest,
    ::testing::Values(
        DeleteCase{"DeviceWithItsRackDrawings", {"CP1"}, {}, 0, {"CP1", "K1", "K3"}},
        DeleteCase{"TwoDevicesSharingACable", {"CP1", "DSP1"}, {}, 0, {"CP1", "DSP1", "K1", "K2", "K3"}},
        DeleteCase{"DeviceWithoutCables", {"SPARE1"}, {}, 0, {"SPARE1"}},
        DeleteCase{"RefusedByARackDrawing", {"CP1"}, "CP1", 2, {}, "The block of \"CP1\""},
        DeleteCase{"RefusedByACableShape", {"CP1", "DSP1"}, "K1", 4, {}, "A shape or label of cable \"K1\""},
        DeleteCase{"RefusedByANumberText", {"DSP1"}, "K3", 1, {}, "The number text of cable \"K3\""}),
    [](const ::testing::TestParamInfo<DeleteCase>& info) { return std::string(info.param.name); });

// A cable delete erases the cable's number texts, labels and shapes, and none
// of a cable whose number begins the same.
TEST_F(ListDeleteTest, CableDeleteErasesItsObjectsOnly)
{
    CableItem k1;
    k1.CableNumber = "K1";
    CableItem k2;
    k2.CableNumber = "K2";
    const ListEdits::Result result = AutoCAD_Create::DeleteSelectedCableItems({k1, k2, k1});
    EXPECT_EQ(result.outcome, Outcome::Done) << result.message.toStdString();
    EXPECT_EQ(ErasedGroups(), QStringList({"K1", "K2"}));
}

// ---- a deleted rack takes what is drawn in it

// Rack R1 (front, rear and side views) holds AMP (own block and front and side
// drawings, "R1, Unit 3, FRONT") and GW (own block and rear and side drawings,
// "R1, Unit 4, REAR"); MON only says so by the location typed on its one block.
// R10 holds SW, and "R1 Hall" is no place in R1. Cables C1 DSP -> AMP, C3
// AMP -> DSP, C4 AMP -> AMP (a loop), C5 GW -> SW and C6 DSP -> ROOM.
class RackDeleteTest : public LibraryDrawingTest {
protected:
    void SetUp() override
    {
        LibraryDrawingTest::SetUp();
        {
            hostsdk::testing::TestLock lock(doc);
            dolvi::fixtures::RackFixture rack;
            double x = 1000;
            for (const char* side : {"Front", "Rear", "Side"}) {
                rack.side = side;
                objects["R1"].push_back(placeBlock(db, dolvi::fixtures::rackViewBlock(rack), {x, 0, 0}));
                x += 300;
            }
            rack.name = "R10";
            rack.side = "Front";
            objects["R10"] = {placeBlock(db, dolvi::fixtures::rackViewBlock(rack), {x, 0, 0})};
            auto device = [&](const QString& name, const QString& location, int inRack) {
                const BlockSpec spec = deviceBlock(DeviceOf(name, "Altamira Audio", "AP-4250"));
                const double y = 100.0 * static_cast<double>(own.size());
                own[name] = placeBlock(db, spec, {0, y, 0}, {{"LOCATION", location}});
                for (int i = 0; i < inRack; ++i)
                    inRackDrawings[name].push_back(
                        placeBlock(db, InRack(spec), {300.0 + 100 * i, y, 0}, {{"LOCATION", location}}));
            };
            device("AMP", "R1, Unit 3, FRONT", 2);
            device("GW", "R1, Unit 4, REAR", 2);
            device("MON", "R1, Unit 9, SIDE", 0);
            device("SW", "R10, Unit 1, FRONT", 1);
            device("DSP", "Hall", 0);
            device("ROOM", "R1 Hall", 0);
        }
        AddCable("C1", "DSP", "AMP");
        AddCable("C3", "AMP", "DSP");
        AddCable("C4", "AMP", "AMP");
        AddCable("C5", "GW", "SW");
        AddCable("C6", "DSP", "ROOM");
        before = Ends();
        hostsdk::testing::clearTranscript();
    }

    void AddCable(const QString& number, const QString& from, const QString& to)
    {
        DrawCable(doc, db,
                  {number, from, "Out 1", TagText(own.at(from), L"LOCATION"), "AP-4250", to, "In 1",
                   TagText(own.at(to), L"LOCATION"), "AP-4250"},
                  -100.0 * ++cables);
    }

    // "C1 DSP@Hall -> AMP@R1, Unit 3, FRONT" for each cable, by number.
    static QStringList Ends()
    {
        CableListMethods::Placements placements;
        QStringList ends;
        for (const CableItem& c : CableListMethods::GetCableList(placements))
            ends << c.CableNumber + " " + c.SysnameOut + "@" + c.LocationOut + " -> " + c.SysnameIn + "@" + c.LocationIn;
        ends.sort();
        return ends;
    }

    // "AMP=" for each device's own block and its LOCATION, then each drawing in
    // a rack that is left.
    QStringList Locations() const
    {
        QStringList shown;
        for (const auto& [name, id] : own)
            shown << name + "=" + (IsErased(id) ? QString("<erased>") : TagText(id, L"LOCATION"));
        for (const auto& [name, ids] : inRackDrawings)
            for (const AcDbObjectId& id : ids)
                if (!IsErased(id))
                    shown << name + " in rack=" + TagText(id, L"LOCATION");
        return shown;
    }

    bool RackErased(const QString& name) const
    {
        const auto& ids = objects.at(name);
        return std::all_of(ids.begin(), ids.end(), [](const AcDbObjectId& id) { return IsErased(id); });
    }

    static QList<EquipmentItem> Rows(const QList<std::pair<QString, QString>>& rows)
    {
        QList<EquipmentItem> items;
        for (const auto& [name, type] : rows) {
            EquipmentItem row;
            row.Sysname = name;
            row.Type = type;
            items << row;
        }
        return items;
    }

    std::map<QString, std::vector<AcDbObjectId>> objects;         // rack views by rack
    std::map<QString, AcDbObjectId> own;                          // each device's own block
    std::map<QString, std::vector<AcDbObjectId>> inRackDrawings;  // by device
    QStringList before;                                           // the cables' ends
    int cables = 0;
};

// What is drawn in a rack is found by the rack's whole name: R1 never reaches
// R10's SW or "R1 Hall"; the devices being deleted are left out.
TEST_F(RackDeleteTest, TheDevicesDrawnInARackAreFoundByItsWholeName)
{
    EXPECT_EQ(AutoCAD_Get::DevicesInRacks({"R1"}, {}), QStringList({"AMP", "GW", "MON"}));
    EXPECT_EQ(AutoCAD_Get::DevicesInRacks({"R1"}, {"R1", "AMP"}), QStringList({"GW", "MON"}));
    EXPECT_EQ(AutoCAD_Get::DevicesInRacks({"R10"}, {}), QStringList({"SW"}));
    EXPECT_EQ(AutoCAD_Get::DevicesInRacks({"R1", "R10"}, {}), QStringList({"AMP", "GW", "MON", "SW"}));
    EXPECT_EQ(AutoCAD_Get::DevicesInRacks({"R2"}, {}), QStringList());
}

TEST_F(RackDeleteTest, ARackDeletedTakesTheDrawingsInItAndClearsTheLocations)
{
    const ListEdits::Result result =
        AutoCAD_Create::DeleteSelectedEquipmentItems(Rows({{"R1", "Rack"}}), dir.path() + "/DolviParameters.sqlite3");
    ASSERT_EQ(result.outcome, Outcome::Done) << result.message.toStdString();
    EXPECT_TRUE(RackErased("R1"));
    EXPECT_FALSE(RackErased("R10"));
    EXPECT_EQ(Locations(), QStringList({"AMP=", "DSP=Hall", "GW=", "MON=", "ROOM=R1 Hall", "SW=R10, Unit 1, FRONT",
                                        "SW in rack=R10, Unit 1, FRONT"}));
    EXPECT_EQ(Ends(), QStringList({"C1 DSP@Hall -> AMP@", "C3 AMP@ -> DSP@Hall", "C4 AMP@ -> AMP@",
                                   "C5 GW@ -> SW@R10, Unit 1, FRONT", "C6 DSP@Hall -> ROOM@R1 Hall"}))
        << before.join("\n").toStdString();
    EXPECT_EQ(hostsdk::testing::sentStrings().count("REGENALL\n"), 1);
}

// AMP deleted with the rack goes whole, its cables too; GW and MON leave the rack.
TEST_F(RackDeleteTest, ADeviceDeletedWithItsRackGoesWhole)
{
    const ListEdits::Result result = AutoCAD_Create::DeleteSelectedEquipmentItems(
        Rows({{"R1", "Rack"}, {"AMP", "Device"}}), dir.path() + "/DolviParameters.sqlite3");
    ASSERT_EQ(result.outcome, Outcome::Done) << result.message.toStdString();
    EXPECT_TRUE(RackErased("R1"));
    EXPECT_EQ(Locations(), QStringList({"AMP=<erased>", "DSP=Hall", "GW=", "MON=", "ROOM=R1 Hall",
                                        "SW=R10, Unit 1, FRONT", "SW in rack=R10, Unit 1, FRONT"}));
    EXPECT_EQ(Ends(), QStringList({"C5 GW@ -> SW@R10, Unit 1, FRONT", "C6 DSP@Hall -> ROOM@R1 Hall"}));
}

// One object the host will not let change stops the whole delete, the rack's
// views included, and says which.
TEST_F(RackDeleteTest, ARefusedLocationLeavesTheWholeDrawing)
{
    hostsdk::testing::refuseWriteOpens(AttributeTagged(own.at("GW"), L"LOCATION"), Acad::eWasOpenForWrite);
    const QStringList locations = Locations();
    const ListEdits::Result result =
        AutoCAD_Create::DeleteSelectedEquipmentItems(Rows({{"R1", "Rack"}}), dir.path() + "/DolviParameters.sqlite3");
    EXPECT_EQ(result.outcome, Outcome::Failed);
    EXPECT_EQ(result.message, "Nothing was changed: the drawing refuses to change\n"
                              "The attribute LOCATION of \"GW\": it is in use elsewhere");
    EXPECT_FALSE(RackErased("R1"));
    EXPECT_TRUE(std::none_of(objects.at("R1").begin(), objects.at("R1").end(),
                             [](const AcDbObjectId& id) { return IsErased(id); }));
    EXPECT_EQ(Locations(), locations);
    EXPECT_EQ(Ends(), before);
    EXPECT_EQ(hostsdk::testing::sentStrings().count("REGENALL\n"), 0);
}

}  // namespace test_listdeletes
