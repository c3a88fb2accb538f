// A schemes manager window stays with the folder whose project database it was
// opened on. In the host program, with the window open: the drawing saved into
// another folder makes the window refuse every rename, delete, export and the
// project attributes tab's Save, saying what to do, and nothing changes in the
// drawing, the databases or on disk; saved under another name in the same
// folder, the window goes on working. Drawings are read back with ezdxf,
// workbooks with openpyxl, databases with sqlite3.
#include "../Classes/EquipmentList/equipment_support.h"
#include "e2e_support.h"
#include "testenv.h"
#include "xlsxcheck.h"

#include "DxfFile.h"
#include "GUI/SqliteMethods/sqlitemethods.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

#include <array>
#include <string>
#include <vector>

namespace test_e2e_manager_folder {

namespace {

const char* const kManufacturer = "Altamira Audio";
const char* const kModel = "AP-4250";

// DISP and CAM at "Hall" in base.dxf, cable C1 from DISP to CAM, and their
// rooms in the project database beside the drawing.
class ManagerFolderE2e : public dolvi::e2e::DemoLibraryTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(DemoLibraryTest::SetUp());
        AcApDocument& doc = hostsdk::testing::newDocument(dir.filePath("base.dxf"));
        AcDbDatabase* db = doc.database();
        {
            hostsdk::testing::TestLock lock(&doc);
            double y = 0;
            for (const char* name : {"DISP", "CAM"}) {
                dolvi::fixtures::placeBlock(
                    db, dolvi::fixtures::deviceBlock(dolvi::fixtures::hdmiDevice(name, kManufacturer, kModel)),
                    {0, y, 0}, {{"SYSNAME", name}, {"LOCATION", "Hall"}});
                y += 100;
            }
        }
        ASSERT_NO_FATAL_FAILURE(equipmenttest::DrawCable(
            &doc, db, {"C1", "DISP", "Out 1", "Hall", kModel, "CAM", "In 1", "Hall", kModel}, 500));
        ASSERT_EQ(dolvihost::dxf::save(db, dir.filePath("base.dxf")), QString());
        hostsdk::testing::reset();
        ASSERT_TRUE(dolvi::e2e::WriteRooms(
            dir, {{"DISP", kManufacturer, kModel, "Wall"}, {"CAM", kManufacturer, kModel, "Ceiling"}}));
        ASSERT_TRUE(QDir(dir.path()).mkdir("moved"));
    }

    bool Run(const QString& steps, QString& output)
    {
        return dolvi::e2e::runHost(dir, QStringLiteral("folder.script"), steps, {"--open", dir.filePath("base.dxf")},
                                   output);
    }

    // The rows of the project database in `folder` (relative to the test's
    // folder; empty: the test's folder) as "Sysname=Room", sorted.
    QStringList Rooms(const QString& folder = QString()) const
    {
        const QString path = dir.filePath(folder.isEmpty() ? QStringLiteral("DolviParameters.sqlite3")
                                                           : folder + "/DolviParameters.sqlite3");
        return dolvi::e2e::ProjectRooms(path);
    }

    // The exported equipment list as "Sysname=Room", sorted.
    ::testing::AssertionResult Exported(const QString& book, QStringList& rooms) const
    {
        return dolvi::e2e::ExportedRooms(dir.filePath(book), rooms);
    }

    // The step that saves the drawing as `file` (relative to the test's folder).
    QString SaveAs(const QString& file) const { return QStringLiteral("save \"%1\"\n").arg(dir.filePath(file)); }
};

const QString kOpen = QStringLiteral("command SchemesManager\nwait shown SchemesManager\n");
const QString kClose = QStringLiteral("close SchemesManager\nwait closed SchemesManager\n");
const QString kEquipmentTab = QStringLiteral("tab SchemesManager tabWidget \"Equipment List\"\n");
const QString kCableTab = QStringLiteral("tab SchemesManager tabWidget \"Cable List\"\n");

// A device renamed in the equipment table (no number).
QString Rename(const QString& from, const QString& to)
{
    return kEquipmentTab + QStringLiteral("choose SchemesManager EquipmentListTable \"%1\"\n"
                                          "menu SchemesManager EquipmentListTable \"%1\"\n"
                                          "trigger \"Rename\"\n"
                                          "type CheckUniqueNameMultiple SysnameTextBox \"%2\"\n"
                                          "type CheckUniqueNameMultiple NumberTextBox \"\"\n"
                                          "click CheckUniqueNameMultiple pushButton_2\n")
                               .arg(from, to);
}

// The device's room typed in the project attributes tab, and its Save pressed.
QString SaveRoom(const QString& sysname, const QString& room)
{
    return QStringLiteral("tab SchemesManager tabWidget \"Project Attributes\"\n"
                          "choose SchemesManager ProjectAttributesTableView \"%1\"\n"
                          "edit SchemesManager pasFromSqliteTableView \"Room\" \"Value\" \"%2\"\n"
                          "click SchemesManager SavePaBtn\n")
        .arg(sysname, room);
}

// One action of a table's context menu on a row.
QString MenuAction(const QString& table, const QString& row, const QString& action)
{
    return QStringLiteral("choose SchemesManager %1 \"%2\"\nmenu SchemesManager %1 \"%2\"\ntrigger \"%3\"\n")
        .arg(table, row, action);
}

// DISP renamed SCREEN, then the drawing saved into another folder with the
// window still open. Each of the window's two exports, the renames and deletes
// of a device and of a cable, and the tab's Save answer with the same box and
// change nothing: the drawing saved afterwards in the new folder is the one
// saved there before, the first folder's database holds its rows as they were,
// neither folder's database has the typed room, and no workbook is written.
// Before, the exports asked for a file and wrote the new names beside the old
// folder's values, and the others told the user to make current a drawing
// that was.
TEST_F(ManagerFolderE2e, AWindowWhoseFolderTheDrawingLeftChangesNothing)
{
    const QString ok = QStringLiteral("answer \"OK\"\n");
    const QString steps = kOpen + Rename("DISP", "SCREEN") + SaveAs("moved/base.dxf") + kEquipmentTab +
                          "click SchemesManager ExportEquip_BTN\n" + ok + kCableTab +
                          "click SchemesManager ExportCable_BTN\n" + ok + kEquipmentTab +
                          MenuAction("EquipmentListTable", "SCREEN", "Rename") + ok +
                          MenuAction("EquipmentListTable", "CAM", "Delete") + ok + kCableTab +
                          MenuAction("CableListTable", "C1", "Rename") + ok +
                          MenuAction("CableListTable", "C1", "Delete") + ok + SaveRoom("CAM", "Stage") + ok + kClose +
                          SaveAs("moved/after.dxf");
    QString output;
    ASSERT_TRUE(Run(steps, output)) << output.toStdString();
    const QString refusal = QStringLiteral("This window belongs to the folder %1; base.dxf is now saved in another "
                                           "folder. Close this window and open the Schemes Manager again. Nothing "
                                           "was changed.")
                                .arg(QDir::toNativeSeparators(dir.path()));
    EXPECT_EQ(output.count(refusal), 7) << output.toStdString();

    dolvi::e2e::SavedDrawing movedThere, after, left;
    ASSERT_TRUE(dolvi::e2e::ReadSaved(dir.filePath("moved/base.dxf"), movedThere));
    ASSERT_TRUE(dolvi::e2e::ReadSaved(dir.filePath("moved/after.dxf"), after));
    ASSERT_TRUE(dolvi::e2e::ReadSaved(dir.filePath("base.dxf"), left));
    EXPECT_EQ(after.names, QStringList({"CAM", "SCREEN"}));
    EXPECT_EQ(after.attributes, movedThere.attributes);
    EXPECT_EQ(after.texts, movedThere.texts);
    EXPECT_EQ(after.records, movedThere.records);
    EXPECT_EQ(left.names, QStringList({"CAM", "DISP"}));

    EXPECT_EQ(Rooms(), QStringList({"CAM=Ceiling", "DISP=Wall"})) << output.toStdString();
    EXPECT_FALSE(Rooms("moved").contains("CAM=Stage")) << Rooms("moved").join("|").toStdString();
    const QStringList books =
        QDir(dir.path()).entryList({"*.xlsx"}) + QDir(dir.filePath("moved")).entryList({"*.xlsx"});
    EXPECT_TRUE(books.isEmpty()) << books.join("|").toStdString();
}

// Saved under another name in the same folder, the drawing keeps its window:
// the export shows the renamed display's room, the tab's Save writes the
// camera's, and a rename goes through. Before, the tab's Save and the rename
// were refused as if another drawing were current.
TEST_F(ManagerFolderE2e, ASaveAsInTheSameFolderRefusesNothing)
{
    const QString steps = kOpen + Rename("DISP", "SCREEN") + SaveAs("renamed.dxf") + kEquipmentTab +
                          "click SchemesManager ExportEquip_BTN\nfile \"renamed.xlsx\"\n" + SaveRoom("CAM", "Stage") +
                          Rename("CAM", "CAM2") + kClose + "save\n";
    QString output;
    ASSERT_TRUE(Run(steps, output)) << output.toStdString();
    EXPECT_FALSE(output.contains("is now saved in another folder")) << output.toStdString();
    EXPECT_FALSE(output.contains("not the current drawing")) << output.toStdString();
    QStringList exported;
    ASSERT_TRUE(Exported("renamed.xlsx", exported));
    EXPECT_EQ(exported, QStringList({"CAM=Ceiling", "SCREEN=Wall"})) << output.toStdString();
    dolvi::e2e::SavedDrawing saved;
    ASSERT_TRUE(dolvi::e2e::ReadSaved(dir.filePath("renamed.dxf"), saved));
    EXPECT_EQ(saved.names, QStringList({"CAM2", "SCREEN"}));
    // base.dxf, left in the folder under the old names, is a drawing of the
    // folder too: its CAM and DISP keep their values (CAM's typed one, a name
    // both files carried when it was typed).
    EXPECT_EQ(Rooms(), QStringList({"CAM2=Stage", "CAM=Stage", "DISP=Wall", "SCREEN=Wall"})) << output.toStdString();
}

}  // namespace

}  // namespace test_e2e_manager_folder
