// The project database beside a drawing keeps agreeing with the drawing files
// of its folder through the schemes manager's renames and deletes, in the host
// program run after run, killed or not, with a second drawing in the folder:
// until a save the values stay under the names the saved file carries (the
// tab and the export show them under the drawing's names); a save gives each
// device its own values under its new name (an erased device's row under that
// name gives way, also along a renumbering chain); a rename or delete never
// saved changes nothing there; the project-attributes tab's own Save writes at
// once and stays. Workbooks are read back with openpyxl, drawings with ezdxf.
#include "e2e_support.h"
#include "journalmodel.h"
#include "testenv.h"
#include "xlsxcheck.h"

#include "DxfFile.h"
#include "GUI/SqliteMethods/sqlitemethods.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <array>
#include <map>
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
        ASSERT_NO_FATAL_FAILURE(BuildFile("fixture.dxf", devices));
        ASSERT_TRUE(dolvi::e2e::WriteRooms(dir, rooms));
        before = Rows();
    }

    // A drawing file of the devices in the test's folder.
    void BuildFile(const QString& file, const QStringList& devices)
    {
        AcApDocument& doc = hostsdk::testing::newDocument(dir.filePath(file));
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
        ASSERT_EQ(dolvihost::dxf::save(db, dir.filePath(file)), QString());
        hostsdk::testing::reset();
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
// SW2 with SW's own value. The run ends unsaved: the project rows, which a
// rename or delete changes only at a save, are as before it, and the drawing
// reopened exports SW's and DISP's values.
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
// folder's rows never moved, and it exports SW's value when reopened.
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
// attribute, and the export shows it. Until a save the value is written under
// DISP, the name the saved file carries, and so it stays when the run ends
// without a save.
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
// DISP (the former DISP2) and saved in the tab: the value is written under
// DISP2, the name the saved file gives that display, and stays there when the
// run ends unsaved, not with the display that is DISP again.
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
// and saved in the tab (kept apart from the saved display's row until a save),
// the run ended unsaved: the name keeps the one row the saved file's display
// had.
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

// ---------------------------------------------------------------- runs, kills and other drawings

// The host killed once the script reaches its end: no Discard, no save.
::testing::AssertionResult RunKilled(const QTemporaryDir& dir, const QString& drawing, const QString& steps,
                                     QString& output)
{
    QFile script(dir.filePath("killed.script"));
    if (!script.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return ::testing::AssertionFailure() << "cannot write the script";
    script.write((steps + "echo KILL-ME\nwait 15000\n").toUtf8());
    script.close();
    QProcess host;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("HOME", dolvi::testenv::home());
    env.insert("XDG_CONFIG_HOME", dolvi::testenv::home() + "/.config");
    host.setProcessEnvironment(env);
    host.setWorkingDirectory(dir.path());
    host.setProcessChannelMode(QProcess::MergedChannels);
    host.start(QStringLiteral(DOLVI_BINARY_DIR "/bin/dolvi-host"),
               {"--open", dir.filePath(drawing), "--script", script.fileName(), "--timeout", "20000"});
    QByteArray said;
    while (!said.contains("KILL-ME") && host.waitForReadyRead(dolvi::testenv::readerWaitMs()))
        said += host.readAll();
    output = QString::fromUtf8(said);
    if (!said.contains("KILL-ME")) {
        host.kill();
        host.waitForFinished();
        return ::testing::AssertionFailure() << "the host never reached the end of its script:\n" << said.toStdString();
    }
    host.kill();
    host.waitForFinished();
    return ::testing::AssertionSuccess();
}

struct TwoRunsCase {
    const char* name;
    const char* renames;  // done in the copy folder in the second run
    const char* rooms;    // the first folder's rows at the end
};
void PrintTo(const TwoRunsCase& c, std::ostream* os) { *os << c.name; }

class SavedBackInALaterRun : public ProjectJournalE2e, public ::testing::WithParamInterface<TwoRunsCase> {};

// Saved as into b in one run; in the next, opened from b, renamed there and
// saved as back over the first file: the first folder's values follow.
TEST_P(SavedBackInALaterRun, TheFirstFolderTakesTheNames)
{
    const TwoRunsCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Build({"CAM", "DISP", "DISP2"}, {Room("CAM", "Ceiling"), Room("DISP", "Wall"),
                                                             Room("DISP2", "Floor")}));
    ASSERT_TRUE(QDir(dir.path()).mkdir("b"));
    QString output;
    ASSERT_TRUE(Run("fixture.dxf", SaveAs("b"), output)) << output.toStdString();
    QString renames;
    for (const QString& rename : QString::fromUtf8(c.renames).split('|')) {
        const QStringList words = rename.split(' ');
        renames += RenameSteps({words[1]}, words[2], "");
    }
    ASSERT_TRUE(Run("b/fixture.dxf", kOpen + renames + kCloseManager + SaveAs(""), output))
        << output.toStdString();
    EXPECT_EQ(Rooms().join("|").toStdString(), c.rooms) << output.toStdString();
    QStringList rooms;
    ASSERT_TRUE(ReopenedExport("fixture.dxf", rooms));
    EXPECT_EQ(rooms.join("|").toStdString(), c.rooms);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, SavedBackInALaterRun,
    ::testing::Values(TwoRunsCase{"Renamed", "RENAME DISP SCREEN", "CAM=Ceiling|DISP2=Floor|SCREEN=Wall"},
                      TwoRunsCase{"Swapped", "RENAME DISP T|RENAME DISP2 DISP|RENAME T DISP2",
                                  "CAM=Ceiling|DISP2=Wall|DISP=Floor"}),
    [](const ::testing::TestParamInfo<TwoRunsCase>& info) { return std::string(info.param.name); });

// A rename the host was killed after, before any save: the database keeps the
// names the file carries, and the reopened file shows its values.
TEST_F(ProjectJournalE2e, AKilledHostLeavesTheValuesUnderTheFilesNames)
{
    ASSERT_NO_FATAL_FAILURE(Build({"SW", "DISP"}, {Room("SW", "Rack room"), Room("DISP", "Wall")}));
    QString output;
    ASSERT_TRUE(RunKilled(dir, "fixture.dxf", kOpen + RenameSteps({"DISP"}, "DISP9", ""), output));
    EXPECT_EQ(Rooms().join("|").toStdString(), "DISP=Wall|SW=Rack room") << output.toStdString();
    QStringList rooms;
    ASSERT_TRUE(ReopenedExport("fixture.dxf", rooms));
    EXPECT_EQ(rooms.join("|").toStdString(), "DISP=Wall|SW=Rack room");
}

// The file saved with a rename but the database's commit lost (a copy from
// before the save put back): the next open, in a new process, finishes it.
TEST_F(ProjectJournalE2e, AnOpenFinishesASaveTheDatabaseMissed)
{
    ASSERT_NO_FATAL_FAILURE(Build({"SW", "DISP"}, {Room("SW", "Rack room"), Room("DISP", "Wall")}));
    QString output;
    ASSERT_TRUE(Run("fixture.dxf", "", output)) << output.toStdString();
    const QString database = dir.filePath("DolviParameters.sqlite3");
    ASSERT_TRUE(QFile::copy(database, dir.filePath("before-save.sqlite3")));
    ASSERT_TRUE(Run("fixture.dxf", kOpen + RenameSteps({"DISP"}, "SCREEN", "") + kCloseManager + "save\n", output))
        << output.toStdString();
    ASSERT_TRUE(QFile::remove(database));
    ASSERT_TRUE(QFile::copy(dir.filePath("before-save.sqlite3"), database));
    QStringList rooms;
    ASSERT_TRUE(ReopenedExport("fixture.dxf", rooms));
    EXPECT_EQ(rooms.join("|").toStdString(), "SCREEN=Wall|SW=Rack room");
    EXPECT_EQ(Rooms().join("|").toStdString(), "SCREEN=Wall|SW=Rack room");
}

// An older copy of the file put back and opened: its names take the values
// again; none is removed.
TEST_F(ProjectJournalE2e, AnOlderCopyOpenedRemovesNoValue)
{
    ASSERT_NO_FATAL_FAILURE(Build({"SW", "DISP"}, {Room("SW", "Rack room"), Room("DISP", "Wall")}));
    ASSERT_TRUE(QFile::copy(dir.filePath("fixture.dxf"), dir.filePath("older.dxf")));
    QString output;
    ASSERT_TRUE(Run("fixture.dxf", kOpen + RenameSteps({"DISP"}, "SCREEN", "") + kCloseManager + "save\n", output))
        << output.toStdString();
    ASSERT_EQ(Rooms().join("|").toStdString(), "SCREEN=Wall|SW=Rack room") << output.toStdString();
    ASSERT_TRUE(QFile::remove(dir.filePath("fixture.dxf")));
    ASSERT_TRUE(QFile::copy(dir.filePath("older.dxf"), dir.filePath("fixture.dxf")));
    QStringList rooms;
    ASSERT_TRUE(ReopenedExport("fixture.dxf", rooms));
    EXPECT_EQ(rooms.join("|").toStdString(), "DISP=Wall|SW=Rack room");
}

// Placing a display named DISP3 from the main window.
const QString kPlaceDisp3 = QString(kPlaceNewDisp).replace("\"DISP\"", "\"DISP3\"");

// DISP3 placed, its Room typed and saved in the tab, the run ended without a
// save: the value goes, and the next DISP3 placed starts empty.
TEST_F(ProjectJournalE2e, ValuesOfADeviceNeverSavedGoWithTheDiscard)
{
    ASSERT_NO_FATAL_FAILURE(Build({"SW", "DISP"}, {Room("SW", "Rack room"), Room("DISP", "Wall")}));
    QString output;
    ASSERT_TRUE(Run("fixture.dxf", kPlaceDisp3 + kOpen + ShowAttributes("DISP3") + TypeRoom("Ceiling") +
                                       kEquipmentTab + ExportSteps("typed.xlsx") + kCloseManager,
                    output))
        << output.toStdString();
    QStringList rooms;
    ASSERT_TRUE(Exported("typed.xlsx", rooms));
    EXPECT_TRUE(rooms.contains("DISP3=Ceiling")) << rooms.join("|").toStdString() << output.toStdString();
    EXPECT_EQ(Rooms().join("|").toStdString(), "DISP=Wall|SW=Rack room") << output.toStdString();
    ASSERT_TRUE(Run("fixture.dxf", kPlaceDisp3 + kOpen + ExportSteps("again.xlsx") + kCloseManager, output))
        << output.toStdString();
    ASSERT_TRUE(Exported("again.xlsx", rooms));
    EXPECT_TRUE(rooms.contains("DISP3=")) << rooms.join("|").toStdString();
}

// The same, killed instead of discarded: the next open of the file, which
// lacks DISP3, removes its value.
TEST_F(ProjectJournalE2e, ValuesOfADeviceNeverSavedGoAtTheNextOpenAfterAKill)
{
    ASSERT_NO_FATAL_FAILURE(Build({"SW", "DISP"}, {Room("SW", "Rack room"), Room("DISP", "Wall")}));
    QString output;
    ASSERT_TRUE(RunKilled(dir, "fixture.dxf", kPlaceDisp3 + kOpen + ShowAttributes("DISP3") + TypeRoom("Ceiling"),
                          output));
    EXPECT_TRUE(Rooms().contains("DISP3=Ceiling")) << Rooms().join("|").toStdString() << output.toStdString();
    QStringList rooms;
    ASSERT_TRUE(ReopenedExport("fixture.dxf", rooms));
    EXPECT_EQ(Rooms().join("|").toStdString(), "DISP=Wall|SW=Rack room");
}

// DISP3 placed and its Room typed, then saved as into b: b's database holds it
// beside the saved device, and the first folder, whose file lacks DISP3, not.
TEST_F(ProjectJournalE2e, ValuesOfADeviceNeverSavedGoWithItIntoAnotherFolder)
{
    ASSERT_NO_FATAL_FAILURE(Build({"SW", "DISP"}, {Room("SW", "Rack room"), Room("DISP", "Wall")}));
    ASSERT_TRUE(QDir(dir.path()).mkdir("b"));
    QString output;
    ASSERT_TRUE(Run("fixture.dxf",
                    kPlaceDisp3 + kOpen + ShowAttributes("DISP3") + TypeRoom("Ceiling") + kCloseManager + SaveAs("b"),
                    output))
        << output.toStdString();
    EXPECT_EQ(Rooms().join("|").toStdString(), "DISP=Wall|SW=Rack room") << output.toStdString();
    EXPECT_EQ(Rooms("b").join("|").toStdString(), "DISP3=Ceiling") << output.toStdString();
    QStringList rooms;
    ASSERT_TRUE(ReopenedExport("b/fixture.dxf", rooms));
    EXPECT_TRUE(rooms.contains("DISP3=Ceiling")) << rooms.join("|").toStdString();
}

// DISP deleted in the manager and a new DISP placed, then saved: the device
// drawn anew under the name keeps its values (as one that Change Filters
// draws again). DISP erased and DISP2 renamed DISP, saved: DISP has DISP2's.
TEST_F(ProjectJournalE2e, ANameDrawnAnewKeepsItsValuesAndAFreedNameTakesTheRenamedOnes)
{
    ASSERT_NO_FATAL_FAILURE(Build({"SW", "DISP", "DISP2"}, {Room("SW", "Rack room"), Room("DISP", "Wall"),
                                                            Room("DISP2", "Floor")}));
    QString output;
    ASSERT_TRUE(Run("fixture.dxf", kOpen + kDeleteDisp + kCloseManager + kPlaceNewDisp + "save\n", output))
        << output.toStdString();
    EXPECT_EQ(Rooms().join("|").toStdString(), "DISP2=Floor|DISP=Wall|SW=Rack room") << output.toStdString();
    ASSERT_TRUE(Run("fixture.dxf", kOpen + kDeleteDisp + RenameSteps({"DISP2"}, "DISP", "") + kCloseManager + "save\n",
                    output))
        << output.toStdString();
    EXPECT_EQ(Rooms().join("|").toStdString(), "DISP=Floor|SW=Rack room") << output.toStdString();
    QStringList rooms;
    ASSERT_TRUE(ReopenedExport("fixture.dxf", rooms));
    EXPECT_EQ(rooms.join("|").toStdString(), "DISP=Floor|SW=Rack room");
}

// The references of the saved drawing that carry the system name, as
// "block handle", as ezdxf reads them.
::testing::AssertionResult ReferencesNamed(const QString& file, const QString& sysname, QStringList& references)
{
    QJsonObject doc;
    if (::testing::AssertionResult read = dolvi::e2e::InspectSaved(file, doc); !read)
        return read;
    references.clear();
    for (const auto& v : doc["modelspace"].toArray()) {
        const QJsonObject e = v.toObject();
        if (e["type"] == "INSERT" && dolvi::e2e::Attribs(e).value("SYSNAME") == sysname)
            references << e["block"].toString() + " " + e["handle"].toString();
    }
    return ::testing::AssertionSuccess();
}

// Change Filters on DISP (%1: its handle) from the main window, the new block
// placed, and the old one erased by the host's ERASE, as a person does.
const char* const kChangeFiltersAndEraseDisp = R"(command KUVO
wait shown KUVO
click KUVO ChangeFiltersBtn
pick %1
wait shown ChangeFilters
tick ChangeFilters FiltersWidget/audioAnalogCheckbox on
click ChangeFilters SubmitBtn
move 390,140
point 400,150
wait shown KUVO
close KUVO
command ERASE
pick %1
enter
)";

// DISP drawn anew by Change Filters, the old block erased, saved in one run:
// the new block carries DISP, and DISP keeps its values in the project rows
// and in the export of the file reopened.
TEST_F(ProjectJournalE2e, ADeviceDrawnAnewByChangeFiltersKeepsItsValues)
{
    ASSERT_NO_FATAL_FAILURE(Build({"SW", "DISP"}, {Room("SW", "Rack room"), Room("DISP", "Wall")}));
    QStringList disp;
    ASSERT_TRUE(ReferencesNamed(dir.filePath("fixture.dxf"), "DISP", disp));
    ASSERT_EQ(disp.size(), 1) << disp.join("|").toStdString();
    const QString oldHandle = disp[0].section(' ', -1);
    QString output;
    ASSERT_TRUE(Run("fixture.dxf", QString::fromUtf8(kChangeFiltersAndEraseDisp).arg(oldHandle) + "save\n", output))
        << output.toStdString();

    ASSERT_TRUE(ReferencesNamed(dir.filePath("fixture.dxf"), "DISP", disp));
    ASSERT_EQ(disp.size(), 1) << "one DISP block, the new one: " << disp.join("|").toStdString();
    EXPECT_NE(disp[0].section(' ', -1), oldHandle) << disp[0].toStdString();
    EXPECT_EQ(Rooms().join("|").toStdString(), "DISP=Wall|SW=Rack room") << output.toStdString();
    QStringList rooms;
    ASSERT_TRUE(ReopenedExport("fixture.dxf", rooms));
    EXPECT_EQ(rooms.join("|").toStdString(), "DISP=Wall|SW=Rack room");
}

// Two drawings in one folder: A.dxf (CAM, DISP) and B.dxf (CAM, PROJ), B
// opened once. In A, DISP renamed PROJ is refused naming B.dxf; CAM renamed
// CAM2 and saved: B's CAM keeps its value.
TEST_F(ProjectJournalE2e, ANameAnotherDrawingOfTheFolderCarriesIsItsDevice)
{
    ASSERT_NO_FATAL_FAILURE(BuildFile("A.dxf", {"CAM", "DISP"}));
    ASSERT_NO_FATAL_FAILURE(BuildFile("B.dxf", {"CAM", "PROJ"}));
    ASSERT_TRUE(dolvi::e2e::WriteRooms(dir, {Room("CAM", "Ceiling"), Room("DISP", "Wall"), Room("PROJ", "Stand")}));
    QString output;
    ASSERT_TRUE(Run("B.dxf", "", output)) << output.toStdString();
    ASSERT_TRUE(Run("A.dxf",
                    kOpen + RenameSteps({"DISP"}, "PROJ", "") + "answer \"OK\"\n" + RenameSteps({"CAM"}, "CAM2", "") +
                        kCloseManager + "save\n",
                    output))
        << output.toStdString();
    EXPECT_TRUE(output.contains("PROJ is a device of B.dxf in this folder; nothing was renamed.")) << output.toStdString();
    QStringList names;
    ASSERT_TRUE(SavedNames("A.dxf", names));
    EXPECT_EQ(names.join("|"), "CAM2|DISP");
    EXPECT_EQ(Rooms().join("|").toStdString(), "CAM2=Ceiling|CAM=Ceiling|DISP=Wall|PROJ=Stand") << output.toStdString();
    QStringList rooms;
    ASSERT_TRUE(ReopenedExport("B.dxf", rooms));
    EXPECT_EQ(rooms.join("|").toStdString(), "CAM=Ceiling|PROJ=Stand");
}

// The names dialog opened before a Save As into b refuses its Delete: the
// first folder's values stay.
TEST_F(ProjectJournalE2e, TheNamesDialogRefusesOnceTheDrawingLeftItsFolder)
{
    ASSERT_NO_FATAL_FAILURE(Build({"SW", "DISP"}, {Room("SW", "Rack room"), Room("DISP", "Wall")}));
    ASSERT_TRUE(QDir(dir.path()).mkdir("b"));
    QString output;
    ASSERT_TRUE(Run("fixture.dxf",
                    kOpen + kAttributesTab + "click SchemesManager PasBtn\nwait shown ProjectAttributes\n" + SaveAs("b") +
                        "choose ProjectAttributes tableView \"Room\"\nclick ProjectAttributes DeleteBtn\n"
                        "answer \"OK\"\n",
                    output))
        << output.toStdString();
    EXPECT_TRUE(output.contains("is now saved in another folder")) << output.toStdString();
    EXPECT_EQ(Rooms().join("|").toStdString(), "DISP=Wall|SW=Rack room");
}

// ---------------------------------------------------------------- random sequences

namespace jm = dolvi::journalmodel;

// The drawing of the model's devices as base.dxf in the test's folder (A),
// each of the three folders with the project rows the model starts with, A
// with the record of its other drawing.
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
        // The other drawing of A, opened there once: its record.
        std::string other = "CREATE TABLE DrawingRecords (file TEXT NOT NULL, handle TEXT NOT NULL, sysname TEXT NOT "
                            "NULL, unsaved INTEGER NOT NULL DEFAULT 0); INSERT INTO DrawingRecords VALUES ('" +
                            std::string(jm::kOtherFile) + "', '', '', 0);";
        for (qsizetype i = 0; i < jm::kOtherNames.size(); ++i)
            other += "INSERT INTO DrawingRecords VALUES ('" + std::string(jm::kOtherFile) + "', 'F" +
                     std::to_string(i) + "', '" + jm::kOtherNames[i].toStdString() + "', 0);";
        ASSERT_TRUE(SqliteMethods::RunQuery(Database(0).toStdString(), other));
    }

    // One run of the host: the file it opens and its script.
    struct HostRun {
        QString file, script;
    };

    // The steps as runs of the host through the real windows; each export
    // step writes export-N.xlsx (N its number).
    std::vector<HostRun> Script(const std::vector<jm::Step>& steps) const
    {
        std::vector<HostRun> runs{{File(0), QString()}};
        bool open = false;
        const auto manager = [&] {
            if (!open)
                runs.back().script += kOpen;
            open = true;
        };
        const auto closed = [&] {
            if (open)
                runs.back().script += kCloseManager;
            open = false;
        };
        for (size_t i = 0; i < steps.size(); ++i) {
            const jm::Step& step = steps[i];
            QString& script = runs.back().script;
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
            case jm::Step::Place:
                closed();
                script += QString(kPlaceNewDisp).replace("\"DISP\"", "\"" + step.from.first() + "\"");
                break;
            case jm::Step::TabSave:
                manager();
                script += ShowAttributes(step.from.first()) +
                          QStringLiteral("edit SchemesManager pasFromSqliteTableView \"%1\" \"Value\" \"%2\"\n"
                                         "click SchemesManager SavePaBtn\n")
                              .arg(step.parameter, step.value);
                break;
            case jm::Step::Export:
                manager();
                script += kEquipmentTab + ExportSteps(dir.filePath(QStringLiteral("export-%1.xlsx").arg(i + 1)));
                break;
            case jm::Step::Save:
                script += "save\n";
                break;
            case jm::Step::SaveAs:
                closed();
                script += QStringLiteral("save \"%1\"\n").arg(File(step.folder));
                break;
            case jm::Step::Reopen:
                closed();
                runs.push_back({File(step.folder), QString()});
                break;
            case jm::Step::Discard:
                break;
            }
        }
        closed();
        return runs;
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

    // A workbook's rows as "Sysname|Mount=..|Finish=..", sorted.
    static ::testing::AssertionResult Workbook(const QString& book, QStringList& rows)
    {
        QString problem;
        const QJsonObject workbook = dolvi::fixtures::inspectWithOpenpyxl(book, problem);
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
                return at < 0 ? QString() : cells[at].toObject()["value"].toString();
            };
            QString row = cell("Sysname");
            if (row.isEmpty())
                continue;  // an option row of a device
            for (const QString& parameter : jm::kParameters)
                row += "|" + parameter + "=" + cell(parameter);
            rows << row;
        }
        rows.sort();
        return ::testing::AssertionSuccess();
    }

    // The equipment list of the folder's file, reopened.
    ::testing::AssertionResult ExportedValues(int f, QStringList& rows)
    {
        QString output;
        const QString book = QStringLiteral("reopened-%1.xlsx").arg(f);
        if (!dolvi::e2e::runHost(dir, QStringLiteral("reopen.script"),
                                 kOpen + ExportSteps(dir.filePath(book)) + kCloseManager, {"--open", File(f)},
                                 output))
            return ::testing::AssertionFailure() << output.toStdString();
        return Workbook(dir.filePath(book), rows);
    }

    // What an export shows, from the model: each device the drawing carries
    // with the values shown for it.
    static QStringList ExpectedExport(const jm::Model& model)
    {
        QStringList rows;
        for (const QString& name : model.Present()) {
            const jm::Values shown = model.Shown(name);
            QString row = name;
            for (const QString& parameter : jm::kParameters)
                row += "|" + parameter + "=" + shown.value(parameter).value;
            rows << row;
        }
        rows.sort();
        return rows;
    }
};

// A seeded sequence through dolvi-host, run after run: every folder's saved
// drawing (read by ezdxf), database (sqlite3) and exported list (openpyxl), and
// every export between steps, agree with the model.
TEST_P(JournalSequences, EveryFolderAgreesWithTheModel)
{
    ASSERT_NO_FATAL_FAILURE(BuildModel());
    const std::vector<jm::Step> steps = jm::Generate(GetParam());
    const std::string seed = "seed " + std::to_string(GetParam()) + ", steps:\n" + jm::Describe(steps).toStdString();
    jm::Model model;
    std::map<size_t, QStringList> exports;
    for (size_t i = 0; i < steps.size(); ++i) {
        model.Apply(steps[i]);
        if (steps[i].kind == jm::Step::Export)
            exports[i + 1] = ExpectedExport(model);
    }
    QString output;
    int n = 0;
    for (const HostRun& run : Script(steps))
        ASSERT_TRUE(dolvi::e2e::runHost(dir, QStringLiteral("sequence-%1.script").arg(++n), run.script,
                                        {"--open", run.file}, output))
            << seed << "\nrun " << n << "\n" << output.toStdString();
    for (const auto& [step, expected] : exports) {
        QStringList exported;
        ASSERT_TRUE(Workbook(dir.filePath(QStringLiteral("export-%1.xlsx").arg(step)), exported)) << seed;
        EXPECT_EQ(exported.join(' ').toStdString(), expected.join(' ').toStdString()) << "export at step " << step
                                                                                        << "\n" << seed;
    }
    for (int f = 0; f < jm::kFolders; ++f) {
        EXPECT_EQ(Rows(f).join(' ').toStdString(), model.Expected(f).join(' ').toStdString())
            << "folder " << f << "\n" << seed;
        if (!model.Stood(f))
            continue;
        QStringList names;
        ASSERT_TRUE(SavedNames(Relative(f), names)) << seed;
        EXPECT_EQ(names, model.FileNames(f)) << "folder " << f << "\n" << seed;
    }
    // The file of the folder the drawing ended in, opened again.
    QStringList exported;
    ASSERT_TRUE(ExportedValues(model.Living(), exported)) << seed;
    jm::Model reopened = model;
    jm::Step open;
    open.kind = jm::Step::Reopen;
    open.folder = model.Living();
    reopened.Apply(open);
    EXPECT_EQ(exported.join(' ').toStdString(), ExpectedExport(reopened).join(' ').toStdString()) << seed;
}

INSTANTIATE_TEST_SUITE_P(Seeds, JournalSequences, ::testing::Values(3u, 7u, 11u),
                         [](const auto& info) { return "Seed" + std::to_string(info.param); });

}  // namespace

}  // namespace test_e2e_project_journal
