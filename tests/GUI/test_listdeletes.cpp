// The list deletes of the drawing facade erase exactly the objects their check
// found: every block of each deleted row (a device's drawings inside racks
// too), and every number text, label and shape of the cables with an end on
// them; nothing of a device or cable whose name merely begins the same, and no
// plain text that reads like a cable number. One object the host will not
// open for write leaves all of them in place. The fixture checks that nothing
// is left open or locked.
#include "../Classes/EquipmentList/equipment_support.h"

#include "GUI/autocad_create/AutoCAD_Create.h"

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
        DeleteCase{"RefusedByARackDrawing", {"CP1"}, "CP1", 2, {}, "the block of \"CP1\""},
        DeleteCase{"RefusedByACableShape", {"CP1", "DSP1"}, "K1", 4, {}, "a shape or label of cable \"K1\""},
        DeleteCase{"RefusedByANumberText", {"DSP1"}, "K3", 1, {}, "the number text of cable \"K3\""}),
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

}  // namespace test_listdeletes
