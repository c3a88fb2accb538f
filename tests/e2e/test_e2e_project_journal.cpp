// The project database beside a drawing keeps agreeing with the drawing file
// through the schemes manager's renames and deletes, in the host program run
// after run: a rename gives the device its own values under the new name (an
// erased device's row under that name gives way, also along a renumbering
// chain); a rename or delete that is never saved (the run ends without a save,
// as Quit answered "Discard") is put back, so the reopened drawing exports its
// values; a save into another folder puts back the old folder's rows; the
// project-attributes tab's own Save writes at once and stays. Workbooks are
// read back with openpyxl.
#include "e2e_support.h"
#include "journalmodel.h"
#include "testenv.h"
#include "xlsxcheck.h"

#include "DxfFile.h"
#include "GUI/SqliteMethods/sqlitemethods.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <array>
#include <string>
#include <vector>

namespace test_e2e_project_journal {

using dolvi::fixtures::DeviceFixture;

namespace {

const char* const kManufacturer = "Altamira Audio";
const char* const kModel = "AP-4250";

// The drawing's devices (placed) and the project rows beside it: value of the
// attribute "Room" by system name; names without a device are rows of devices
// erased earlier.
class ProjectJournalE2e : public dolvi::e2e::DemoLibraryTest {
protected:
    void Build(const QStringList& devices, const std::vector<std::array<std::string, 4>>& rooms)
    {
        AcApDocument& doc = hostsdk::testing::newDocument(dir.filePath("fixture.dxf"));
        AcDbDatabase* db = doc.database();
        {
            hostsdk::testing::TestLock lock(&doc);
            double y = 0;
            for (const QString& name : devices) {
                const DeviceFixture d = dolvi::fixtures::hdmiDevice(name, kManufacturer, kModel);
                dolvi::fixtures::placeBlock(db, dolvi::fixtures::deviceBlock(d), {0, y, 0},
                                            {{"SYSNAME", name}, {"LOCATION", "Hall"}});
                y += 100;
            }
        }
        ASSERT_EQ(dolvihost::dxf::save(db, dir.filePath("fixture.dxf")), QString());
        hostsdk::testing::reset();
        ASSERT_TRUE(dolvi::e2e::WriteRooms(dir, rooms));
        before = Rows();
    }

    static std::array<std::string, 4> Room(const char* sysname, const char* value)
    {
        return {sysname, kManufacturer, kModel, value};
    }

    // Every project row with its id, as stored.
    std::vector<std::string> Rows() const
    {
        return SqliteMethods::ReturnList(dir.filePath("DolviParameters.sqlite3").toStdString(),
                                         "SELECT id || ':' || sysname || '|' || manufacturer || '|' || model || '|' "
                                         "|| value || '|' || parameter AS r FROM Devices ORDER BY id",
                                         "r");
    }

    // Runs the host on `drawing` (in the test folder) with the steps; no save
    // unless the steps save.
    bool Run(const QString& drawing, const QString& steps, QString& output)
    {
        return dolvi::e2e::runHost(dir, QStringLiteral("journal.script"), steps, {"--open", dir.filePath(drawing)},
                                   output);
    }

    // The steps that export the equipment list to `book` from an open manager.
    static QString ExportSteps(const QString& book)
    {
        return QStringLiteral("click SchemesManager ExportEquip_BTN\nfile \"%1\"\n").arg(book);
    }

    // The exported list as "Sysname=Room", sorted.
    ::testing::AssertionResult Exported(const QString& book, QStringList& rooms) const
    {
        return dolvi::e2e::ExportedRooms(dir.filePath(book), rooms);
    }

    // Reopens the drawing file in a run of its own and exports its list.
    ::testing::AssertionResult ReopenedExport(const QString& drawing, QStringList& rooms)
    {
        QString output;
        const QString book = QStringLiteral("reopened.xlsx");
        if (!Run(drawing, QStringLiteral("command SchemesManager\nwait shown SchemesManager\n") + ExportSteps(book),
                 output))
            return ::testing::AssertionFailure() << output.toStdString();
        return Exported(book, rooms);
    }

    // The project rows of the database in `folder` (relative to the test's
    // folder; empty: the test's folder) as "Sysname=Room", sorted.
    QStringList Rooms(const QString& folder = QString()) const
    {
        const QString path = folder.isEmpty() ? dir.filePath("DolviParameters.sqlite3")
                                              : dir.filePath(folder + "/DolviParameters.sqlite3");
        return dolvi::e2e::ProjectRooms(path);
    }

    // The system names the saved drawing carries, sorted, as ezdxf reads them.
    ::testing::AssertionResult SavedNames(const QString& drawing, QStringList& names) const
    {
        dolvi::e2e::SavedDrawing saved;
        if (::testing::AssertionResult read = dolvi::e2e::ReadSaved(dir.filePath(drawing), saved); !read)
            return read;
        names = saved.names;
        names.sort();
        return ::testing::AssertionSuccess();
    }

    // The step that saves the drawing as fixture.dxf in `folder` (relative to
    // the test's folder; empty: the test's folder).
    QString SaveAs(const QString& folder) const
    {
        return QStringLiteral("save \"%1\"\n")
            .arg(dir.filePath(folder.isEmpty() ? QStringLiteral("fixture.dxf") : folder + "/fixture.dxf"));
    }

    std::vector<std::string> before;
};

const QString kOpen = QStringLiteral("command SchemesManager\nwait shown SchemesManager\n");

// Renames the selected rows to the base name and first number.
QString RenameSteps(const QStringList& rows, const QString& base, const QString& number)
{
    QString steps = QStringLiteral("choose SchemesManager EquipmentListTable \"%1\"\n").arg(rows.first());
    for (qsizetype i = 1; i < rows.size(); ++i)
        steps += QStringLiteral("extend SchemesManager EquipmentListTable \"%1\"\n").arg(rows[i]);
    return steps + QStringLiteral("menu SchemesManager EquipmentListTable \"%1\"\ntrigger \"Rename\"\n"
                                  "type CheckUniqueNameMultiple SysnameTextBox \"%2\"\n"
                                  "type CheckUniqueNameMultiple NumberTextBox \"%3\"\n"
                                  "click CheckUniqueNameMultiple pushButton_2\n")
                       .arg(rows.first(), base, number);
}

const QString kDeleteDisp = QStringLiteral(R"(choose SchemesManager EquipmentListTable "DISP"
menu SchemesManager EquipmentListTable "DISP"
trigger "Delete"
answer "Yes"
)");

// SW renamed SW2, a name whose row an erased device left: the export shows
// SW2 with SW's own value. The run ends unsaved, so the project rows are as
// before it, and the drawing reopened exports SW's and DISP's values.
TEST_F(ProjectJournalE2e, RenameAndDeleteDroppedUnsavedArePutBack)
{
    ASSERT_NO_FATAL_FAILURE(
        Build({"SW", "DISP"}, {Room("SW2", "Ceiling"), Room("SW", "Wall"), Room("DISP", "Stage")}));
    QString output;
    ASSERT_TRUE(Run("fixture.dxf",
                    kOpen + RenameSteps({"SW"}, "SW", "2") + ExportSteps("renamed.xlsx") + kDeleteDisp +
                        ExportSteps("deleted.xlsx"),
                    output))
        << output.toStdString();
    QStringList rooms;
    ASSERT_TRUE(Exported("renamed.xlsx", rooms));
    EXPECT_EQ(rooms.join("|").toStdString(), "DISP=Stage|SW2=Wall") << output.toStdString();
    ASSERT_TRUE(Exported("deleted.xlsx", rooms));
    EXPECT_EQ(rooms.join("|").toStdString(), "SW2=Wall") << output.toStdString();

    EXPECT_EQ(Rows(), before) << output.toStdString();
    ASSERT_TRUE(ReopenedExport("fixture.dxf", rooms));
    EXPECT_EQ(rooms.join("|").toStdString(), "DISP=Stage|SW=Wall");
}

// A renumbering chain A -> B, B -> C with rows under each name (C's of an
// erased device): each device keeps its own value under its new name; saved,
// the rows stay so.
TEST_F(ProjectJournalE2e, RenumberingChainKeepsEachValueWithItsDevice)
{
    ASSERT_NO_FATAL_FAILURE(Build({"CAM1", "CAM2"}, {Room("CAM3", "Gone"), Room("CAM1", "Door"),
                                                     Room("CAM2", "Stage")}));
    QString output;
    ASSERT_TRUE(Run("fixture.dxf",
                    kOpen + RenameSteps({"CAM1", "CAM2"}, "CAM", "2") + ExportSteps("chain.xlsx") + "save\n",
                    output))
        << output.toStdString();
    QStringList rooms;
    ASSERT_TRUE(Exported("chain.xlsx", rooms));
    EXPECT_EQ(rooms.join("|").toStdString(), "CAM2=Door|CAM3=Stage") << output.toStdString();
    ASSERT_TRUE(ReopenedExport("fixture.dxf", rooms));
    EXPECT_EQ(rooms.join("|").toStdString(), "CAM2=Door|CAM3=Stage");
    EXPECT_EQ(Rows(), (std::vector<std::string>{"2:CAM2|Altamira Audio|AP-4250|Door|1",
                                                "3:CAM3|Altamira Audio|AP-4250|Stage|1"}));
}

// Saved into another folder, the drawing left in the old one keeps SW: its
// folder's rows are put back, and it exports SW's value when reopened.
TEST_F(ProjectJournalE2e, SavedIntoAnotherFolderTheOldFileKeepsItsValues)
{
    ASSERT_NO_FATAL_FAILURE(Build({"SW", "DISP"}, {Room("SW", "Wall"), Room("DISP", "Stage")}));
    ASSERT_TRUE(QDir(dir.path()).mkdir("moved"));
    QString output;
    ASSERT_TRUE(Run("fixture.dxf",
                    kOpen + RenameSteps({"SW"}, "SW", "2") + "close SchemesManager\nwait closed SchemesManager\n" +
                        QStringLiteral("save \"%1\"\n").arg(dir.filePath("moved/fixture.dxf")),
                    output))
        << output.toStdString();
    ASSERT_TRUE(QFileInfo::exists(dir.filePath("moved/fixture.dxf"))) << output.toStdString();
    EXPECT_EQ(Rows(), before) << output.toStdString();
    QStringList rooms;
    ASSERT_TRUE(ReopenedExport("fixture.dxf", rooms));
    EXPECT_EQ(rooms.join("|").toStdString(), "DISP=Stage|SW=Wall");
}

// The tab's own Save writes at once and is not undone by a run that ends
// unsaved: the drawing did not change.
TEST_F(ProjectJournalE2e, TheTabsSaveStaysWithoutADrawingSave)
{
    ASSERT_NO_FATAL_FAILURE(Build({"SW", "DISP"}, {Room("SW", "Wall"), Room("DISP", "Stage")}));
    QString output;
    ASSERT_TRUE(Run("fixture.dxf", kOpen + QStringLiteral(R"(tab SchemesManager tabWidget "Project Attributes"
choose SchemesManager ProjectAttributesTableView "DISP"
edit SchemesManager pasFromSqliteTableView "Room" "Value" "Backstage"
click SchemesManager SavePaBtn
close SchemesManager
wait closed SchemesManager
)"),
                    output))
        << output.toStdString();
    QStringList rooms;
    ASSERT_TRUE(ReopenedExport("fixture.dxf", rooms));
    EXPECT_EQ(rooms.join("|").toStdString(), "DISP=Backstage|SW=Wall");
}

// ---------------------------------------------------------------- the tab follows its device

const QString kEquipmentTab = QStringLiteral("tab SchemesManager tabWidget \"Equipment List\"\n");
const QString kAttributesTab = QStringLiteral("tab SchemesManager tabWidget \"Project Attributes\"\n");

// Shows the device's project attributes in their tab.
QString ShowAttributes(const QString& sysname)
{
    return kAttributesTab + QStringLiteral("choose SchemesManager ProjectAttributesTableView \"%1\"\n").arg(sysname);
}

// Types a room into the shown value table and, with `save`, presses Save.
QString TypeRoom(const QString& room, bool save = true)
{
    return kAttributesTab + QStringLiteral("edit SchemesManager pasFromSqliteTableView \"Room\" \"Value\" \"%1\"\n")
                                .arg(room) +
           (save ? QStringLiteral("click SchemesManager SavePaBtn\n") : QString());
}

const QString kCloseManager = QStringLiteral("close SchemesManager\nwait closed SchemesManager\n");

struct FollowCase {
    const char* name;
    bool rowBefore;     // DISP has a Room row before the run
    bool typedBefore;   // the room is typed before the rename, saved after it
    bool savedDrawing;  // the run ends with a save of the drawing; else unsaved (discarded)
    const char* rooms;  // the project rows after the run
    const char* exported;  // the equipment list exported after the tab's Save
};
void PrintTo(const FollowCase& c, std::ostream* os) { *os << c.name; }

class TabFollowsRename : public ProjectJournalE2e, public ::testing::WithParamInterface<FollowCase> {};

// DISP's values shown in the tab, DISP renamed SCREEN in the equipment list,
// "Floor stand" saved in the tab: the value is SCREEN's, one row per name and
// attribute, and the export shows it. Ended without a save, the rename's rows
// and the row the tab added go back to DISP.
TEST_P(TabFollowsRename, SaveWritesUnderTheNewName)
{
    const FollowCase& c = GetParam();
    std::vector<std::array<std::string, 4>> rooms{Room("SW", "Rack room")};
    if (c.rowBefore)
        rooms.push_back(Room("DISP", "Wall"));
    ASSERT_NO_FATAL_FAILURE(Build({"SW", "DISP"}, rooms));
    const QString rename = kEquipmentTab + RenameSteps({"DISP"}, "SCREEN", "");
    const QString steps = kOpen + ShowAttributes("DISP") +
                          (c.typedBefore ? TypeRoom("Floor stand", false) + rename + kAttributesTab +
                                               "click SchemesManager SavePaBtn\n"
                                         : rename + TypeRoom("Floor stand")) +
                          kEquipmentTab + ExportSteps("after.xlsx") + kCloseManager +
                          (c.savedDrawing ? "save\n" : "");
    QString output;
    ASSERT_TRUE(Run("fixture.dxf", steps, output)) << output.toStdString();
    EXPECT_FALSE(output.contains("were not saved")) << output.toStdString();
    QStringList exported;
    ASSERT_TRUE(Exported("after.xlsx", exported));
    EXPECT_EQ(exported.join("|").toStdString(), c.exported) << output.toStdString();
    EXPECT_EQ(Rooms().join("|").toStdString(), c.rooms) << output.toStdString();
    QStringList names;
    ASSERT_TRUE(SavedNames("fixture.dxf", names));
    EXPECT_EQ(names.join("|"), c.savedDrawing ? "SCREEN|SW" : "DISP|SW");
}

INSTANTIATE_TEST_SUITE_P(
    Runs, TabFollowsRename,
    ::testing::Values(
        FollowCase{"Saved", true, false, true, "SCREEN=Floor stand|SW=Rack room", "SCREEN=Floor stand|SW=Rack room"},
        FollowCase{"TypedBeforeTheRename", true, true, true, "SCREEN=Floor stand|SW=Rack room",
                   "SCREEN=Floor stand|SW=Rack room"},
        FollowCase{"Discarded", true, false, false, "DISP=Floor stand|SW=Rack room",
                   "SCREEN=Floor stand|SW=Rack room"},
        FollowCase{"DiscardedWithoutARowBefore", false, false, false, "DISP=Floor stand|SW=Rack room",
                   "SCREEN=Floor stand|SW=Rack room"}),
    [](const ::testing::TestParamInfo<FollowCase>& info) { return std::string(info.param.name); });

// DISP deleted with the tab showing it: the tab is emptied, and Save writes
// nothing; saved, the database holds nothing of DISP.
TEST_F(ProjectJournalE2e, AfterADeleteTheTabHasNothingToSave)
{
    ASSERT_NO_FATAL_FAILURE(Build({"SW", "DISP"}, {Room("SW", "Rack room"), Room("DISP", "Wall")}));
    QString output;
    ASSERT_TRUE(Run("fixture.dxf",
                    kOpen + ShowAttributes("DISP") + TypeRoom("Floor stand", false) + kEquipmentTab + kDeleteDisp +
                        kAttributesTab + "click SchemesManager SavePaBtn\n" + kCloseManager + "save\n",
                    output))
        << output.toStdString();
    EXPECT_EQ(Rooms().join("|").toStdString(), "SW=Rack room") << output.toStdString();
    QStringList names;
    ASSERT_TRUE(SavedNames("fixture.dxf", names));
    EXPECT_EQ(names.join("|"), "SW");
}

// The drawing saved into another folder while the tab shows DISP: the window's
// database is no longer the drawing's, and Save says so and writes nothing.
TEST_F(ProjectJournalE2e, SaveRefusesWhenTheWindowsDrawingIsNotCurrent)
{
    ASSERT_NO_FATAL_FAILURE(Build({"SW", "DISP"}, {Room("SW", "Rack room"), Room("DISP", "Wall")}));
    ASSERT_TRUE(QDir(dir.path()).mkdir("moved"));
    QString output;
    ASSERT_TRUE(Run("fixture.dxf",
                    kOpen + ShowAttributes("DISP") + TypeRoom("Floor stand", false) +
                        SaveAs("moved") + kAttributesTab +
                        "click SchemesManager SavePaBtn\nanswer \"OK\"\n",
                    output))
        << output.toStdString();
    EXPECT_TRUE(output.contains("is now saved in another folder")) << output.toStdString();
    EXPECT_EQ(Rooms().join("|").toStdString(), "DISP=Wall|SW=Rack room");
    EXPECT_EQ(Rows(), before);
}

// ---------------------------------------------------------------- saves in any order

struct ReturnCase {
    const char* name;
    const char* thereSteps;  // done in the other folder, the manager open there
    const char* names;       // the names the file carries at the end
    const char* rooms;       // the first folder's rows at the end
    const char* exported;    // the export of the file reopened at the end
};
void PrintTo(const ReturnCase& c, std::ostream* os) { *os << c.name; }

class SavedBack : public ProjectJournalE2e, public ::testing::WithParamInterface<ReturnCase> {};

// DISP renamed SCREEN, the drawing saved into another folder (its rows put
// back: the file left here says DISP), edited there or not,
// and saved back over the first file: the first folder's database follows the
// names the file carries, one row per name and attribute.
TEST_P(SavedBack, TheFirstFolderFollowsTheNamesItsFileCarries)
{
    const ReturnCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Build({"SW", "DISP"}, {Room("SW", "Rack room"), Room("DISP", "Wall")}));
    ASSERT_TRUE(QDir(dir.path()).mkdir("moved"));
    QString steps = kOpen + kEquipmentTab + RenameSteps({"DISP"}, "SCREEN", "") + kCloseManager + SaveAs("moved");
    if (*c.thereSteps)
        steps += kOpen + kEquipmentTab + QString::fromUtf8(c.thereSteps) + kCloseManager;
    steps += SaveAs("");
    QString output;
    ASSERT_TRUE(Run("fixture.dxf", steps, output)) << output.toStdString();
    QStringList names;
    ASSERT_TRUE(SavedNames("fixture.dxf", names));
    EXPECT_EQ(names.join("|").toStdString(), c.names) << output.toStdString();
    EXPECT_EQ(Rooms().join("|").toStdString(), c.rooms) << output.toStdString();
    QStringList rooms;
    ASSERT_TRUE(ReopenedExport("fixture.dxf", rooms));
    EXPECT_EQ(rooms.join("|").toStdString(), c.exported);
}

INSTANTIATE_TEST_SUITE_P(
    Orders, SavedBack,
    ::testing::Values(
        ReturnCase{"Renamed", "", "SCREEN|SW", "SCREEN=Wall|SW=Rack room", "SCREEN=Wall|SW=Rack room"},
        ReturnCase{"RenamedAgainElsewhere",
                   "choose SchemesManager EquipmentListTable \"SCREEN\"\n"
                   "menu SchemesManager EquipmentListTable \"SCREEN\"\ntrigger \"Rename\"\n"
                   "type CheckUniqueNameMultiple SysnameTextBox \"TV\"\n"
                   "type CheckUniqueNameMultiple NumberTextBox \"\"\n"
                   "click CheckUniqueNameMultiple pushButton_2\n",
                   "SW|TV", "SW=Rack room|TV=Wall", "SW=Rack room|TV=Wall"},
        ReturnCase{"DeletedElsewhere",
                   "choose SchemesManager EquipmentListTable \"SCREEN\"\n"
                   "menu SchemesManager EquipmentListTable \"SCREEN\"\ntrigger \"Delete\"\nanswer \"Yes\"\n",
                   "SW", "SW=Rack room", "SW=Rack room"}),
    [](const ::testing::TestParamInfo<ReturnCase>& info) { return std::string(info.param.name); });

// Renamed, saved elsewhere, saved back, saved elsewhere once more and the run
// ended unsaved: each folder's database agrees with its own file.
TEST_F(ProjectJournalE2e, EachFolderAgreesWithItsFileAfterSavesBackAndForth)
{
    ASSERT_NO_FATAL_FAILURE(Build({"SW", "DISP"}, {Room("SW", "Rack room"), Room("DISP", "Wall")}));
    ASSERT_TRUE(QDir(dir.path()).mkdir("moved"));
    ASSERT_TRUE(QDir(dir.path()).mkdir("third"));
    QString output;
    ASSERT_TRUE(Run("fixture.dxf",
                    kOpen + kEquipmentTab + RenameSteps({"DISP"}, "SCREEN", "") + kCloseManager + SaveAs("moved") +
                        SaveAs("") + SaveAs("third"),
                    output))
        << output.toStdString();
    for (const QString& folder : {QString(), QStringLiteral("moved"), QStringLiteral("third")}) {
        QStringList names;
        ASSERT_TRUE(SavedNames(folder.isEmpty() ? "fixture.dxf" : folder + "/fixture.dxf", names));
        EXPECT_EQ(names.join("|"), "SCREEN|SW") << folder.toStdString();
    }
    EXPECT_EQ(Rooms().join("|").toStdString(), "SCREEN=Wall|SW=Rack room") << output.toStdString();
    // The other folders never had a project database: nothing there says DISP.
    EXPECT_EQ(Rooms("moved"), QStringList());
    EXPECT_EQ(Rooms("third"), QStringList());
    QStringList rooms;
    ASSERT_TRUE(ReopenedExport("fixture.dxf", rooms));
    EXPECT_EQ(rooms.join("|").toStdString(), "SCREEN=Wall|SW=Rack room");
}

// ---------------------------------------------------------------- every folder it stood in

// Every project row of the folder's database as "Sysname|attribute=value", sorted.
QStringList Values(const QString& database)
{
    QStringList rows;
    for (const std::string& row : SqliteMethods::ReturnList(
             database.toStdString(),
             "SELECT d.sysname || '|' || p.parameter || '=' || d.value AS r FROM Devices d JOIN Parameters p ON "
             "p.id = d.parameter",
             "r"))
        rows << QString::fromStdString(row);
    rows.sort();
    return rows;
}

// Saved into b before anything changed here, DISP renamed SCREEN there, saved
// back here under the first name: this folder's database takes the rename.
TEST_F(ProjectJournalE2e, AFolderLeftBeforeARenameTakesItWhenSavedBack)
{
    ASSERT_NO_FATAL_FAILURE(Build({"DISP", "CAM"}, {Room("DISP", "Wall"), Room("CAM", "Ceiling")}));
    ASSERT_TRUE(QDir(dir.path()).mkdir("b"));
    QString output;
    ASSERT_TRUE(Run("fixture.dxf",
                    QStringLiteral("save \"%1\"\n").arg(dir.filePath("b/b.dxf")) + kOpen +
                        RenameSteps({"DISP"}, "SCREEN", "") + kCloseManager + SaveAs(""),
                    output))
        << output.toStdString();
    QStringList names;
    ASSERT_TRUE(SavedNames("fixture.dxf", names));
    EXPECT_EQ(names.join("|"), "CAM|SCREEN");
    EXPECT_EQ(Rooms().join("|").toStdString(), "CAM=Ceiling|SCREEN=Wall") << output.toStdString();
    QStringList rooms;
    ASSERT_TRUE(ReopenedExport("fixture.dxf", rooms));
    EXPECT_EQ(rooms.join("|").toStdString(), "CAM=Ceiling|SCREEN=Wall");
}

// DISP renamed SCREEN here; in b CAM renamed CAM9, then SCREEN renamed CAM;
// saved back here: the camera's row follows it to CAM9 before the display
// takes the name CAM.
TEST_F(ProjectJournalE2e, ARowUnderANameReusedElsewhereFollowsItsDevice)
{
    ASSERT_NO_FATAL_FAILURE(Build({"DISP", "CAM"}, {Room("DISP", "Wall"), Room("CAM", "Ceiling")}));
    ASSERT_TRUE(QDir(dir.path()).mkdir("b"));
    QString output;
    ASSERT_TRUE(Run("fixture.dxf",
                    kOpen + RenameSteps({"DISP"}, "SCREEN", "") + kCloseManager + SaveAs("b") + kOpen +
                        RenameSteps({"CAM"}, "CAM9", "") + RenameSteps({"SCREEN"}, "CAM", "") + kCloseManager +
                        SaveAs(""),
                    output))
        << output.toStdString();
    QStringList names;
    ASSERT_TRUE(SavedNames("fixture.dxf", names));
    EXPECT_EQ(names.join("|"), "CAM|CAM9");
    EXPECT_EQ(Rooms().join("|").toStdString(), "CAM9=Ceiling|CAM=Wall") << output.toStdString();
    QStringList rooms;
    ASSERT_TRUE(ReopenedExport("fixture.dxf", rooms));
    EXPECT_EQ(rooms.join("|").toStdString(), "CAM9=Ceiling|CAM=Wall");
}

// DISP renamed TMP, DISP2 renamed DISP, CAM renamed CAM2; Finish typed for
// DISP (the former DISP2) and saved in the tab; the run ends unsaved: the
// value goes back with DISP2, not to the display that is DISP again.
TEST_F(ProjectJournalE2e, TheTabsSaveGoesBackWithItsRenamePastOtherRenames)
{
    ASSERT_NO_FATAL_FAILURE(
        Build({"CAM", "DISP", "DISP2"}, {Room("DISP", "Wall"), Room("DISP2", "Floor")}));
    ASSERT_TRUE(SqliteMethods::RunQuery(dir.filePath("DolviParameters.sqlite3").toStdString(),
                                        "INSERT INTO Parameters(parameter) VALUES ('Finish')"));
    QString output;
    ASSERT_TRUE(Run("fixture.dxf",
                    kOpen + RenameSteps({"DISP"}, "TMP", "") + RenameSteps({"DISP2"}, "DISP", "") +
                        RenameSteps({"CAM"}, "CAM2", "") + ShowAttributes("DISP") +
                        "edit SchemesManager pasFromSqliteTableView \"Finish\" \"Value\" \"Black\"\n"
                        "click SchemesManager SavePaBtn\n" +
                        kEquipmentTab + ExportSteps("during.xlsx") + kCloseManager,
                    output))
        << output.toStdString();
    QStringList rooms;
    ASSERT_TRUE(Exported("during.xlsx", rooms));
    EXPECT_EQ(rooms.join("|").toStdString(), "CAM2=|DISP=Floor|TMP=Wall");
    EXPECT_EQ(Values(dir.filePath("DolviParameters.sqlite3")).join(" ").toStdString(),
              "DISP2|Finish=Black DISP2|Room=Floor DISP|Room=Wall")
        << output.toStdString();
    ASSERT_TRUE(ReopenedExport("fixture.dxf", rooms));
    EXPECT_EQ(rooms.join("|").toStdString(), "CAM=|DISP2=Floor|DISP=Wall");
}

// The steps that place a new display named DISP from the main window.
const QString kPlaceNewDisp = QStringLiteral(R"(command KUVO
wait shown KUVO
choose KUVO manufacturersComboBox "Vireo"
choose KUVO groupsCombobox "Extenders"
choose KUVO devicesListView "VF-TX1"
click KUVO addToDrawingButton
wait shown CheckUniqueNameMultiple
type CheckUniqueNameMultiple SysnameTextBox "DISP"
click CheckUniqueNameMultiple pushButton_2
move 590,40
point 600,50
wait shown KUVO
close KUVO
)");

struct NewcomerCase {
    const char* name;
    const char* away;  // what takes the name DISP from the first display
};
void PrintTo(const NewcomerCase& c, std::ostream* os) { *os << c.name; }

class Newcomer : public ProjectJournalE2e, public ::testing::WithParamInterface<NewcomerCase> {};

// DISP deleted or renamed away, a new display placed as DISP, its Room typed
// and saved in the tab, the run ended unsaved: the name keeps the one row the
// saved file's display had.
TEST_P(Newcomer, PutBackLeavesOneRowPerNameAndAttribute)
{
    ASSERT_NO_FATAL_FAILURE(Build({"SW", "DISP"}, {Room("SW", "Rack room"), Room("DISP", "Wall")}));
    QString output;
    ASSERT_TRUE(Run("fixture.dxf",
                    kOpen + kEquipmentTab + QString::fromUtf8(GetParam().away) + kCloseManager + kPlaceNewDisp +
                        kOpen + ShowAttributes("DISP") + TypeRoom("Ceiling") + kEquipmentTab +
                        ExportSteps("during.xlsx") + kCloseManager,
                    output))
        << output.toStdString();
    QStringList rooms;
    ASSERT_TRUE(Exported("during.xlsx", rooms));
    EXPECT_TRUE(rooms.contains("DISP=Ceiling")) << rooms.join("|").toStdString() << output.toStdString();
    EXPECT_EQ(Rooms().join("|").toStdString(), "DISP=Wall|SW=Rack room") << output.toStdString();
    ASSERT_TRUE(ReopenedExport("fixture.dxf", rooms));
    EXPECT_EQ(rooms.join("|").toStdString(), "DISP=Wall|SW=Rack room");
}

INSTANTIATE_TEST_SUITE_P(
    Runs, Newcomer,
    ::testing::Values(NewcomerCase{"AfterADelete", R"(choose SchemesManager EquipmentListTable "DISP"
menu SchemesManager EquipmentListTable "DISP"
trigger "Delete"
answer "Yes"
)"},
                      NewcomerCase{"AfterARenameAway", R"(choose SchemesManager EquipmentListTable "DISP"
menu SchemesManager EquipmentListTable "DISP"
trigger "Rename"
type CheckUniqueNameMultiple SysnameTextBox "SCREEN"
type CheckUniqueNameMultiple NumberTextBox ""
click CheckUniqueNameMultiple pushButton_2
)"}),
    [](const ::testing::TestParamInfo<NewcomerCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- random sequences

namespace jm = dolvi::journalmodel;

// The drawing of the model's devices as base.dxf in the test's folder (A),
// each of the three folders with the project rows the model starts with.
class JournalSequences : public ProjectJournalE2e, public ::testing::WithParamInterface<std::uint32_t> {
protected:
    QString Folder(int f) const { return f == 0 ? dir.path() : dir.filePath(QString(QChar('a' + f))); }
    QString Database(int f) const { return QDir(Folder(f)).filePath("DolviParameters.sqlite3"); }
    QString File(int f) const { return QDir(Folder(f)).filePath("base.dxf"); }
    // As the test's folder names it.
    static QString Relative(int f) { return f == 0 ? QStringLiteral("base.dxf") : QString(QChar('a' + f)) + "/base.dxf"; }

    void BuildModel()
    {
        AcApDocument& doc = hostsdk::testing::newDocument(File(0));
        {
            hostsdk::testing::TestLock lock(&doc);
            double y = 0;
            for (const jm::Device& device : jm::kDevices) {
                const DeviceFixture d = dolvi::fixtures::hdmiDevice(device.name, jm::kManufacturer, device.model);
                dolvi::fixtures::placeBlock(doc.database(), dolvi::fixtures::deviceBlock(d), {0, y, 0},
                                            {{"SYSNAME", device.name}, {"LOCATION", "Hall"}});
                y += 100;
            }
        }
        ASSERT_EQ(dolvihost::dxf::save(doc.database(), File(0)), QString());
        hostsdk::testing::reset();
        for (int f = 0; f < jm::kFolders; ++f) {
            ASSERT_TRUE(QDir().mkpath(Folder(f)));
            std::string sql =
                "CREATE TABLE Parameters (id INTEGER PRIMARY KEY AUTOINCREMENT, parameter VARCHAR(200)); CREATE "
                "TABLE Devices (id INTEGER PRIMARY KEY AUTOINCREMENT, sysname STRING, manufacturer STRING, model "
                "STRING, value STRING, parameter INTEGER, FOREIGN KEY(parameter) REFERENCES Parameters(id));";
            for (const QString& parameter : jm::kParameters)
                sql += "INSERT INTO Parameters(parameter) VALUES ('" + parameter.toStdString() + "');";
            ASSERT_TRUE(SqliteMethods::RunQuery(Database(f).toStdString(), sql));
            for (const jm::Row& row : jm::InitialRows(f))
                ASSERT_TRUE(SqliteMethods::RunQuery(
                    Database(f).toStdString(),
                    "INSERT INTO Devices(sysname, manufacturer, model, value, parameter) SELECT ?1, ?2, ?3, ?4, id "
                    "FROM Parameters WHERE parameter=?5",
                    {row.name.toStdString(), jm::kManufacturer, row.model.toStdString(), row.value.toStdString(),
                     row.parameter.toStdString()}));
        }
    }

    // The steps as a script through the real windows.
    QString Script(const std::vector<jm::Step>& steps) const
    {
        QString script;
        bool open = false;
        const auto manager = [&] {
            if (!open)
                script += kOpen;
            open = true;
        };
        for (const jm::Step& step : steps) {
            switch (step.kind) {
            case jm::Step::Rename:
                manager();
                script += kEquipmentTab + RenameSteps(step.from, step.base, step.number);
                break;
            case jm::Step::Delete:
                manager();
                script += kEquipmentTab + QStringLiteral("choose SchemesManager EquipmentListTable \"%1\"\n"
                                                         "menu SchemesManager EquipmentListTable \"%1\"\n"
                                                         "trigger \"Delete\"\nanswer \"Yes\"\n")
                                              .arg(step.from.first());
                break;
            case jm::Step::TabSave:
                manager();
                script += ShowAttributes(step.from.first()) +
                          QStringLiteral("edit SchemesManager pasFromSqliteTableView \"%1\" \"Value\" \"%2\"\n"
                                         "click SchemesManager SavePaBtn\n")
                              .arg(step.parameter, step.value);
                break;
            case jm::Step::Save:
                script += "save\n";
                break;
            case jm::Step::SaveAs:
                if (open)
                    script += kCloseManager;
                open = false;
                script += QStringLiteral("save \"%1\"\n").arg(File(step.folder));
                break;
            case jm::Step::Discard:
                break;
            }
        }
        return script + (open ? kCloseManager : QString());
    }

    // The folder's rows as the model writes them, sorted.
    QStringList Rows(int f) const
    {
        QStringList rows;
        for (const std::string& row : SqliteMethods::ReturnList(
                 Database(f).toStdString(),
                 "SELECT d.sysname || '|' || d.model || '|' || p.parameter || '=' || d.value AS r FROM Devices d "
                 "JOIN Parameters p ON p.id = d.parameter",
                 "r"))
            rows << QString::fromStdString(row);
        rows.sort();
        return rows;
    }

    // The equipment list of the folder's file, reopened, as
    // "Sysname|Mount=..|Finish=..", sorted.
    ::testing::AssertionResult ExportedValues(int f, QStringList& rows)
    {
        QString output;
        const QString book = QStringLiteral("reopened-%1.xlsx").arg(f);
        if (!dolvi::e2e::runHost(dir, QStringLiteral("reopen.script"),
                                 kOpen + ExportSteps(dir.filePath(book)) + kCloseManager, {"--open", File(f)},
                                 output))
            return ::testing::AssertionFailure() << output.toStdString();
        QString problem;
        const QJsonObject workbook = dolvi::fixtures::inspectWithOpenpyxl(dir.filePath(book), problem);
        const QJsonArray sheet = workbook["sheet"].toObject()["Equipment"].toObject()["rows"].toArray();
        if (sheet.isEmpty())
            return ::testing::AssertionFailure() << "openpyxl: " << problem.toStdString();
        QStringList header;
        for (const auto& cell : sheet[0].toArray())
            header << cell.toObject()["value"].toString();
        rows.clear();
        for (qsizetype i = 1; i < sheet.size(); ++i) {
            const QJsonArray cells = sheet[i].toArray();
            const auto cell = [&](const QString& column) {
                const qsizetype at = header.indexOf(column);
                return at < 0 ? QStringLiteral("?") : cells[at].toObject()["value"].toString();
            };
            QString row = cell("Sysname");
            for (const QString& parameter : jm::kParameters)
                row += "|" + parameter + "=" + cell(parameter);
            rows << row;
        }
        rows.sort();
        return ::testing::AssertionSuccess();
    }

    // What the export of the folder's file should show, from the model's rows.
    static QStringList ExpectedExport(const jm::Model& model, int f)
    {
        QStringList rows;
        const QStringList expected = model.Expected(f);
        for (const QString& name : model.FileNames(f)) {
            QString row = name;
            for (const QString& parameter : jm::kParameters) {
                const QString prefix = name + "|" + model.ModelIn(f, name) + "|" + parameter + "=";
                QString value;
                for (const QString& stored : expected)
                    if (stored.startsWith(prefix))
                        value = stored.mid(prefix.size());
                row += "|" + parameter + "=" + value;
            }
            rows << row;
        }
        rows.sort();
        return rows;
    }
};

// A seeded sequence through dolvi-host: every folder's saved drawing (read by
// ezdxf), database (sqlite3) and exported list (openpyxl) agree with the model.
TEST_P(JournalSequences, EveryFolderAgreesWithTheModel)
{
    ASSERT_NO_FATAL_FAILURE(BuildModel());
    const std::vector<jm::Step> steps = jm::Generate(GetParam());
    const std::string seed = "seed " + std::to_string(GetParam()) + ", steps:\n" + jm::Describe(steps).toStdString();
    jm::Model model;
    for (const jm::Step& step : steps)
        model.Apply(step);
    QString output;
    ASSERT_TRUE(dolvi::e2e::runHost(dir, QStringLiteral("sequence.script"), Script(steps), {"--open", File(0)},
                                    output))
        << seed << "\n" << output.toStdString();
    for (int f = 0; f < jm::kFolders; ++f) {
        EXPECT_EQ(Rows(f).join(' ').toStdString(), model.Expected(f).join(' ').toStdString())
            << "folder " << f << "\n" << seed;
        if (!model.Stood(f))
            continue;
        QStringList names;
        ASSERT_TRUE(SavedNames(Relative(f), names)) << seed;
        EXPECT_EQ(names, model.FileNames(f)) << "folder " << f << "\n" << seed;
        QStringList exported;
        ASSERT_TRUE(ExportedValues(f, exported)) << seed;
        EXPECT_EQ(exported.join(' ').toStdString(), ExpectedExport(model, f).join(' ').toStdString())
            << "folder " << f << "\n" << seed;
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, JournalSequences, ::testing::Values(3u, 7u, 11u),
                         [](const auto& info) { return "Seed" + std::to_string(info.param); });

}  // namespace

}  // namespace test_e2e_project_journal
