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
                DeviceFixture d;
                d.sysname = name;
                d.manuf = kManufacturer;
                d.mod = kModel;
                d.location = "Hall";
                d.inputs = {{"VideoD", "HDMI", "In", 1, false}};
                d.outputs = {{"VideoD", "HDMI", "Out", 1, false}};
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

}  // namespace

}  // namespace test_e2e_project_journal
