// What a rename of equipment rows leaves behind, cell by cell: every attribute
// of every block, every text and its cable records, the project database's
// rows and the rows the project journal keeps for the document. The drawing
// holds a device with a cable that runs from it back to it and one to a second
// device, and a rack with devices placed in it (by its drawings and by a
// typed location), their cables ending in the rack. A new name another block
// already carries is refused with nothing written. Each rename reads model
// space as few times as it needs (one walk for its blocks, the cable list and
// the labels; a rack's cable locations) and hands on the cable list a read
// gives after it.
#include "../Classes/EquipmentList/equipment_support.h"
#include "cablefixtures.h"
#include "goldenfile.h"
#include "modalwatch.h"
#include "testpaths.h"

#include "Classes/CableList/CableListMethods.h"
#include "GUI/SqliteMethods/sqlitemethods.h"
#include "GUI/autocad_create/AutoCAD_Create.h"
#include "GUI/autocad_get/AutoCAD_Get.h"
#include "GUI/itemtomapconversion.h"
#include "core/CommandTable.h"
#include "core/ProjectRecord.h"

#include <QFile>

#include <optional>

using namespace equipmenttest;
using dolvi::fixtures::deviceBlock;
using dolvi::fixtures::ModalWatcher;
using dolvi::fixtures::placeBlock;

namespace test_equipmentrename {

using Outcome = ListEdits::Result::Outcome;

// Every entity of model space in drawing order: a block as its attributes
// (tag=text), a text as its contents, each with the string items of its two
// cable records.
QStringList DrawingCells(AcDbDatabase* db)
{
    QStringList cells;
    for (const AcDbObjectId& id : dolvi::fixtures::modelSpaceIds(db)) {
        QString line;
        {
            AcDbObjectPointer<AcDbBlockReference> block(id, AcDb::kForRead);
            if (block.openStatus() == Acad::eOk) {
                QStringList attributes;
                std::unique_ptr<AcDbObjectIterator> it(block->attributeIterator());
                for (it->start(); !it->done(); it->step()) {
                    AcDbObjectPointer<AcDbAttribute> attribute(it->objectId(), AcDb::kForRead);
                    if (attribute.openStatus() == Acad::eOk)
                        attributes << QString::fromWCharArray(attribute->tagConst()) + "="
                                          + QString::fromWCharArray(attribute->textStringConst());
                }
                line = "block " + attributes.join(" ; ");
            }
        }
        {
            AcDbObjectPointer<AcDbMText> text(id, AcDb::kForRead);
            if (text.openStatus() == Acad::eOk)
                line = "text " + QString::fromWCharArray(text->contentsConst());
        }
        if (line.isEmpty())
            line = "other";
        const QStringList report = cables::Record(id, XDataClass::kCableReportApp);
        const QStringList cabling = cables::Record(id, XDataClass::kAdvancedCablingApp);
        if (!report.isEmpty())
            line += " | report " + report.join(" / ");
        if (!cabling.isEmpty())
            line += " | cabling " + cabling.join(" / ");
        cells << line;
    }
    return cells;
}

struct RenameCase {
    const char* name;
    QStringList rows;  // by system name, as the equipment list gives them
    const char* base;
    const char* number;
    int walks;  // of model space: the blocks, the cable list and the labels in one (a rack: its cable records' locations)
};
void PrintTo(const RenameCase& c, std::ostream* os) { *os << c.name; }

// AMP1 (in the hall) with K1 from its output back to its input and K2 to
// DSP1; rack R1 (front and side views) holding SW (its own block and its
// drawing in the front view) and MON (its own block only, by location); K3 SW
// -> DSP1 and K4 DSP1 -> MON end in the rack.
class EquipmentRenameTest : public LibraryDrawingTest, public ::testing::WithParamInterface<RenameCase> {
protected:
    void SetUp() override
    {
        LibraryDrawingTest::SetUp();
        ASSERT_TRUE(SqliteMethods::RunQuery(
            Database().toStdString(),
            "CREATE TABLE Parameters (id INTEGER PRIMARY KEY AUTOINCREMENT, parameter VARCHAR(200)); CREATE TABLE "
            "Devices (id INTEGER PRIMARY KEY AUTOINCREMENT, sysname STRING, manufacturer STRING, model STRING, "
            "value STRING, parameter INTEGER); INSERT INTO Parameters(parameter) VALUES ('Room'), ('Owner'); "
            "INSERT INTO Devices(sysname, manufacturer, model, value, parameter) VALUES "
            "('AMP1', 'Altamira Audio', 'AP-4250', 'Hall', 1), ('AMP1', 'Altamira Audio', 'AP-4250', 'AV', 2), "
            "('DSP1', 'Altamira Audio', 'AX-1608', 'Booth', 1), ('SW', 'Altamira Audio', 'AP-4250', 'Rack', 1), "
            "('R1', '', '', 'Store', 1);"));
        ASSERT_EQ(HandleAppMessage(AcRx::kInitAppMsg, this), AcRx::kRetOK);
        ASSERT_TRUE(ProjectRecord::Attached());
        {
            hostsdk::testing::TestLock lock(doc);
            auto device = [](const char* name, const char* model) {
                return deviceBlock(DeviceOf(name, "Altamira Audio", model));
            };
            placeBlock(db, device("AMP1", "AP-4250"), {0, 0, 0}, {{"LOCATION", "Hall"}});
            placeBlock(db, device("DSP1", "AX-1608"), {0, 300, 0}, {{"LOCATION", "Booth"}});
            dolvi::fixtures::RackFixture rack;
            placeBlock(db, dolvi::fixtures::rackViewBlock(rack), {1000, 0, 0});
            rack.side = "Side";
            placeBlock(db, dolvi::fixtures::rackViewBlock(rack), {1300, 0, 0});
            placeBlock(db, device("SW", "AP-4250"), {0, 600, 0}, {{"LOCATION", "R1, Unit 3, FRONT"}});
            placeBlock(db, InRack(device("SW", "AP-4250")), {1000, 100, 0}, {{"LOCATION", "R1, Unit 3, FRONT"}});
            placeBlock(db, device("MON", "AP-4250"), {0, 900, 0}, {{"LOCATION", "R1, Unit 9, SIDE"}});
        }
        DrawCable(doc, db, {"K1", "AMP1", "Out 1", "Hall", "AP-4250", "AMP1", "In 1", "Hall", "AP-4250"}, -100);
        DrawCable(doc, db, {"K2", "AMP1", "Out 2", "Hall", "AP-4250", "DSP1", "In 1", "Booth", "AX-1608"}, -200);
        DrawCable(doc, db,
                  {"K3", "SW", "Out 1", "R1, Unit 3, FRONT", "AP-4250", "DSP1", "In 2", "Booth", "AX-1608"}, -300);
        DrawCable(doc, db,
                  {"K4", "DSP1", "Out 1", "Booth", "AX-1608", "MON", "In 1", "R1, Unit 9, SIDE", "AP-4250"}, -400);
        // Saved once in its folder: the project database records its names.
        Save();
        hostsdk::testing::clearTranscript();
    }
    void Save() { hostsdk::raiseSaveComplete(db, QString::fromWCharArray(doc->fileName())); }

    void TearDown() override
    {
        HandleAppMessage(AcRx::kUnloadAppMsg, this);
        LibraryDrawingTest::TearDown();
    }

    QString Database() const { return dir.path() + "/DolviParameters.sqlite3"; }

    // The project rows in id order: "sysname manufacturer model: value (parameter)".
    QStringList ProjectRows() const
    {
        QStringList rows;
        for (const std::string& row :
             SqliteMethods::ReturnList(Database().toStdString(),
                                       "SELECT sysname || ' ' || manufacturer || ' ' || model || ': ' || value || "
                                       "' (' || parameter || ')' AS r FROM Devices ORDER BY id",
                                       "r"))
            rows << QString::fromStdString(row);
        return rows;
    }

    // The rows of the equipment list that carry these names, in the order named.
    static QList<EquipmentItem> Rows(const QStringList& names)
    {
        const QList<EquipmentItem> listed = AutoCAD_Get::GetEquipmentList();
        QList<EquipmentItem> rows;
        for (const QString& name : names)
            for (const EquipmentItem& item : listed)
                if (item.Sysname == name)
                    rows << item;
        return rows;
    }

    // Expects the equipment list and assignments handed on for the tables to
    // be the ones a read gives now; gives that read.
    static QList<EquipmentItem> ExpectHandedOnAsRead(const AutoCAD_Create::EquipmentRead& handed,
                                                     QList<Assignment>& assignments)
    {
        const QList<EquipmentItem> equipment = AutoCAD_Get::GetEquipmentList(assignments);
        EXPECT_EQ(ItemToMapConversion::ConvertToVariantMap(handed.equipment),
                  ItemToMapConversion::ConvertToVariantMap(equipment));
        EXPECT_EQ(ItemToMapConversion::ConvertToVariantMap(handed.assignments),
                  ItemToMapConversion::ConvertToVariantMap(assignments));
        return equipment;
    }

    // The rename through the facade, the naming dialog answered.
    ListEdits::Result Rename(const RenameCase& c, const QList<EquipmentItem>& rows,
                             std::optional<QList<CableItem>>* cablesAfter,
                             std::optional<AutoCAD_Create::EquipmentRead>* equipmentAfter)
    {
        EXPECT_EQ(rows.size(), c.rows.size());
        ModalWatcher driver;
        driver.rejectUnexpected();
        driver.on("CheckUniqueNameMultiple", [&c](QWidget* d) {
            ModalWatcher::type(d, "SysnameTextBox", c.base);
            ModalWatcher::type(d, "NumberTextBox", c.number);
            ModalWatcher::click(d, "pushButton_2");
        });
        const ListEdits::Result result = AutoCAD_Create::RenameSelectedEquipmentItems(rows, Database(), cablesAfter,
                                                                                           equipmentAfter);
        EXPECT_EQ(driver.pendingSteps(), 0);
        EXPECT_TRUE(driver.unexpected.isEmpty());
        return result;
    }

    // All that the rename leaves, as one text: the project rows keep the saved
    // file's names until the drawing is saved again.
    QString State(const ListEdits::Result& result, const QStringList& project, const QStringList& projectAfterSave) const
    {
        QStringList lines;
        lines << QString("outcome %1: %2").arg(static_cast<int>(result.outcome)).arg(result.message);
        QStringList renamed;
        for (auto it = result.renamed.begin(); it != result.renamed.end(); ++it)
            renamed << it.key() + " -> " + it.value();
        lines << "renamed " + renamed.join(", ");
        lines << QString("regenerations %1").arg(hostsdk::testing::sentStrings().count("REGENALL\n"));
        lines << "project:" << project;
        lines << "project after the save:" << projectAfterSave;
        lines << "drawing:" << DrawingCells(db);
        return lines.join("\n") + "\n";
    }
};

TEST_P(EquipmentRenameTest, LeavesTheDrawingAndTheProjectAsKept)
{
    const RenameCase& c = GetParam();
    const QStringList before = DrawingCells(db);
    const QStringList rowsBefore = ProjectRows();
    const QList<EquipmentItem> rows = Rows(c.rows);
    std::optional<QList<CableItem>> cablesAfter;
    std::optional<AutoCAD_Create::EquipmentRead> equipmentAfter;
    const int walks = hostsdk::testing::modelSpaceWalks();
    const ListEdits::Result result = Rename(c, rows, &cablesAfter, &equipmentAfter);
    EXPECT_EQ(hostsdk::testing::modelSpaceWalks() - walks, c.walks);
    if (result.outcome == Outcome::Refused) {
        EXPECT_EQ(DrawingCells(db), before);
        EXPECT_EQ(ProjectRows(), rowsBefore);
        EXPECT_FALSE(cablesAfter.has_value());
        EXPECT_FALSE(equipmentAfter.has_value());
    } else {
        // The lists handed on for the tables are the ones a read gives now.
        ASSERT_TRUE(cablesAfter.has_value());
        EXPECT_EQ(ItemToMapConversion::ConvertToVariantMap(*cablesAfter),
                  ItemToMapConversion::ConvertToVariantMap(cables::Cables()));
        ASSERT_TRUE(equipmentAfter.has_value());
        QList<Assignment> assignments;
        ExpectHandedOnAsRead(*equipmentAfter, assignments);
    }
    const QStringList rowsUnsaved = ProjectRows();
    Save();
    const QStringList rowsSaved = ProjectRows();
    dolvi::fixtures::ExpectSameAsKept(
        State(result, rowsUnsaved, rowsSaved), QStringLiteral(DOLVI_SOURCE_DIR "/tests/GUI/golden/equipment_rename_") + c.name + ".txt",
        QStringLiteral(DOLVI_BINARY_DIR "/equipment_rename_") + c.name + ".actual.txt");
}

// The lists a rename hands on are read as the rename left the drawing:
// assignments on cable number texts, on a block renamed and on another, and a
// second block under the old name (another model), which a rename of the name
// takes along, all in their places.
TEST_F(EquipmentRenameTest, HandsOnWhatAReadGivesAfterIt)
{
    std::vector<AcDbObjectId> texts;
    for (const AcDbObjectId& id : dolvi::fixtures::modelSpaceIds(db)) {
        AcDbObjectPointer<AcDbMText> text(id, AcDb::kForRead);
        if (text.openStatus() == Acad::eOk)
            texts.push_back(id);
    }
    ASSERT_GE(texts.size(), 2u);
    AcDbObjectId amp, second;
    {
        hostsdk::testing::TestLock lock(doc);
        second = placeBlock(db, deviceBlock(DeviceOf("AMP1", "Altamira Audio", "AX-1608")), {0, 1200, 0},
                         {{"LOCATION", "Booth"}});
    }
    for (const AcDbObjectId& id : dolvi::fixtures::modelSpaceIds(db)) {
        AcDbObjectPointer<AcDbBlockReference> block(id, AcDb::kForRead);
        if (block.openStatus() == Acad::eOk && amp.isNull())
            amp = id;
    }
    Assign(doc, texts.front(), {{QString(), "Mounts", "Rack ears", "2"}});
    Assign(doc, texts.back(), {{QString(), "Cables", "Spare loom", "1"}});
    Assign(doc, amp, {{QString(), "Mounts", "Rack ears", "1"}});
    Assign(doc, second, {{QString(), "Power", "Strip", "3"}});

    const RenameCase c{"Shared", {"AMP1"}, "AMP", "7", 1};
    QList<EquipmentItem> rows;
    for (const EquipmentItem& item : Rows({"AMP1"}))
        if (item.Model == "AP-4250")
            rows << item;
    std::optional<QList<CableItem>> cablesAfter;
    std::optional<AutoCAD_Create::EquipmentRead> equipmentAfter;
    const int walks = hostsdk::testing::modelSpaceWalks();
    const ListEdits::Result result = Rename(c, rows, &cablesAfter, &equipmentAfter);
    ASSERT_EQ(result.outcome, Outcome::Done) << result.message.toStdString();
    EXPECT_EQ(hostsdk::testing::modelSpaceWalks() - walks, 1);
    ASSERT_TRUE(equipmentAfter.has_value());
    QList<Assignment> assignments;
    const QList<EquipmentItem> equipment = ExpectHandedOnAsRead(*equipmentAfter, assignments);
    QStringList names;
    for (const EquipmentItem& item : equipment)
        names << item.Sysname + "/" + item.Model;
    EXPECT_TRUE(names.contains("AMP7/AP-4250")) << names.join(", ").toStdString();
    EXPECT_TRUE(names.contains("AMP7/AX-1608")) << names.join(", ").toStdString();
    EXPECT_EQ(assignments.size(), 4);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, EquipmentRenameTest,
    ::testing::Values(RenameCase{"DeviceWithACableBackToItself", {"AMP1"}, "AMP", "5", 1},
                      RenameCase{"TwoDevicesSharingACable", {"AMP1", "DSP1"}, "X", "1", 1},
                      RenameCase{"RackWithDevicesInIt", {"R1"}, "RK", "2", 2},
                      RenameCase{"NameAnotherBlockHolds", {"AMP1"}, "DSP", "1", 1},
                      RenameCase{"NameARackHolds", {"SW"}, "R", "1", 1}),
    [](const ::testing::TestParamInfo<RenameCase>& info) { return std::string(info.param.name); });

}  // namespace test_equipmentrename
