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
        QString problem;
        const QJsonObject workbook = dolvi::fixtures::inspectWithOpenpyxl(dir.filePath(book), problem);
        if (workbook.isEmpty())
            return ::testing::AssertionFailure() << "openpyxl: " << problem.toStdString();
        const QJsonArray rows = workbook["sheet"].toObject()["Equipment"].toObject()["rows"].toArray();
        if (rows.isEmpty())
            return ::testing::AssertionFailure() << "no rows in " << book.toStdString();
        QStringList header;
        for (const auto& cell : rows[0].toArray())
            header << cell.toObject()["value"].toString();
        const qsizetype sysname = header.indexOf("Sysname"), room = header.indexOf("Room");
        if (sysname < 0 || room < 0)
            return ::testing::AssertionFailure() << "columns: " << header.join("|").toStdString();
        rooms.clear();
        for (qsizetype i = 1; i < rows.size(); ++i) {
            const QJsonArray cells = rows[i].toArray();
            rooms << cells[sysname].toObject()["value"].toString() + "=" + cells[room].toObject()["value"].toString();
        }
        rooms.sort();
        return ::testing::AssertionSuccess();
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
        if (!QFileInfo::exists(path))
            return {};
        QStringList rooms;
        for (const std::string& row : SqliteMethods::ReturnList(
                 path.toStdString(), "SELECT sysname || '=' || value AS r FROM Devices", "r"))
            rooms << QString::fromStdString(row);
        rooms.sort();
        return rooms;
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

}  // namespace

}  // namespace test_e2e_project_journal
