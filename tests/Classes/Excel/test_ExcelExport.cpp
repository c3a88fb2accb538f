// The Excel export of the cable and equipment lists: workbooks read back by
// openpyxl; targets that cannot be written; the save dialog. The workbooks'
// cells, formats and widths, with LibreOffice reading them too, and a
// decimal-comma locale are checked in tests/libreoffice.
#include "exportchecks.h"

#include "modalwatch.h"
#include "testenv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <string>
#include <unistd.h>

namespace test_ExcelExport {

using namespace exportchecks;

namespace {

TEST_F(EquipmentExport, MissingDatabasesGiveNoExtraColumnsAndAreNotCreated)
{
    QList<EquipmentItem> items = {Item("Device", "TV1", "Acme", "M1")};
    const QString noLibrary = path("none/Parameters.sqlite3");
    const QString noProject = path("DolviParametersMissing.sqlite3");
    const QString file = path("equipment.xlsx");
    ASSERT_TRUE(ExcelExport::ExportEquipmentList(items, noLibrary, noProject, file).written);
    EXPECT_FALSE(QFileInfo::exists(noProject));
    QString problem;
    const QJsonObject book = inspectWithOpenpyxl(file, problem);
    ASSERT_FALSE(book.isEmpty()) << problem.toStdString();
    EXPECT_EQ(Values(book["sheet"].toObject()["Equipment"].toObject()).value(0), ExcelExport::EquipmentHeaders());
}

// A project database another program keeps locked: the export waits for it
// once, then writes no workbook and says why in a box. Before, it waited twice
// and wrote the workbook without the project columns, unsaid.
TEST_F(EquipmentExport, ALockedProjectDatabaseWritesNoWorkbookAndSaysWhy)
{
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(project.toUtf8().constData(), &other), SQLITE_OK);
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> closer(other, sqlite3_close);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    const QList<EquipmentItem> items = {Item("Device", "TV1", "Acme", "M1")};
    const QString inUse = QStringLiteral("\"%1\" is in use by another program").arg(project);

    const QString file = path("equipment.xlsx");
    QElapsedTimer waited;
    waited.start();
    const ExcelExportResult result = ExcelExport::ExportEquipmentList(items, library, project, file);
    EXPECT_GE(waited.elapsed(), 4500) << "waits for the lock first";
    EXPECT_LT(waited.elapsed(), 9000) << "and only once";
    EXPECT_FALSE(result.written);
    EXPECT_TRUE(result.error.contains(inUse)) << result.error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(file));

    // Through the dialog: one box, and no workbook.
    ModalWatcher watch;
    watch.answerFileDialog(file);
    QList<EquipmentItem> list = items;
    ExcelExport::CreateExcelEquipmentList(list, project, nullptr);
    ASSERT_EQ(watch.boxes.size(), 1u);
    EXPECT_TRUE(watch.boxes[0].text.contains(inUse)) << watch.boxes[0].text.toStdString();
    EXPECT_FALSE(QFileInfo::exists(file));

    // Once the lock is gone, the same export writes the project columns.
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    ASSERT_TRUE(ExcelExport::ExportEquipmentList(items, library, project, file).written);
    QString problem;
    const QJsonObject book = inspectWithOpenpyxl(file, problem);
    ASSERT_FALSE(book.isEmpty()) << problem.toStdString();
    const QList<QStringList> rows = Values(book["sheet"].toObject()["Equipment"].toObject());
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1].mid(10), (QStringList{"2", "black", "3 kg on site", "Hall"}));
}

// The export takes each model's values once instead of copying the rows into
// every item; its workbook is the one FillParameters and WriteEquipmentList
// give, with the cases the grouping could get wrong: a name listed twice for a
// model (the first row wins), a manufacturer and model that run together like
// another pair, one system name under two models, project rows of a model
// without library rows.
TEST_F(EquipmentExport, ExportWritesWhatFillingTheItemsAndWritingThemWrites)
{
    Run(library, "INSERT INTO Devices(manufacturer, model, value, parameter) VALUES (?1, ?2, ?3, ?4)",
        {"Acme", "M1", "4, a later row", "1"});
    Run(library, "INSERT INTO Devices(manufacturer, model, value, parameter) VALUES (?1, ?2, ?3, ?4)",
        {"AcmeM", "1", "run together", "1"});
    Run(project, "INSERT INTO Devices(sysname, manufacturer, model, value, parameter) VALUES (?1,?2,?3,?4,?5)",
        {"TV1", "Acme", "M2", "other model", "2"});
    Run(project, "INSERT INTO Devices(sysname, manufacturer, model, value, parameter) VALUES (?1,?2,?3,?4,?5)",
        {"Z9", "Zed", "Z", "no library rows", "2"});
    Run(project, "INSERT INTO Devices(sysname, manufacturer, model, value, parameter) VALUES (?1,?2,?3,?4,?5)",
        {"TV1", "Acme", "M1", "a later room", "2"});
    const QList<EquipmentItem> items = {
        Item("Device", "TV1", "Acme", "M1"),  Item("Device", "TV1", "Acme", "M2"), Item("Device", "A1", "AcmeM", "1"),
        Item("Device", "Z9", "Zed", "Z"),     Item("Device", "TV2", "Acme", "M1"), Item("Device", "O'S", "O'Brien", "Q'7"),
        Item("Rack", "R1", "", ""),
    };
    const QString exported = path("exported.xlsx");
    ASSERT_TRUE(ExcelExport::ExportEquipmentList(items, library, project, exported).written);
    QList<EquipmentItem> filled = items;
    ExcelExport::FillParameters(filled, library, project);
    const QString written = path("written.xlsx");
    ASSERT_TRUE(ExcelExport::WriteEquipmentList(filled, ExcelExport::ParameterNames(library),
                                                ExcelExport::ParameterNames(project), written)
                    .written);

    QString problem;
    const QJsonObject a = inspectWithOpenpyxl(exported, problem);
    ASSERT_FALSE(a.isEmpty()) << problem.toStdString();
    const QJsonObject b = inspectWithOpenpyxl(written, problem);
    ASSERT_FALSE(b.isEmpty()) << problem.toStdString();
    EXPECT_EQ(a["sheet"], b["sheet"]);
    const QList<QStringList> rows = Values(a["sheet"].toObject()["Equipment"].toObject());
    ASSERT_EQ(rows.size(), items.size() + 1);
    // Weight, Colour (library); Weight, Room (project).
    EXPECT_EQ(rows[1].mid(10), (QStringList{"2", "black", "3 kg on site", "Hall"}));
    EXPECT_EQ(rows[2].mid(10), (QStringList{"", "", "", "other model"}));
    EXPECT_EQ(rows[3].mid(10), (QStringList{"run together", "", "", ""}));
    EXPECT_EQ(rows[4].mid(10), (QStringList{"", "", "", "no library rows"}));
}

// ---------------------------------------------------------------- failures and the dialog

struct UnwritableCase {
    const char* name;
    // The target file inside the test's folder; may change the folder.
    QString (*target)(const QString& folder);
};
void PrintTo(const UnwritableCase& c, std::ostream* os)
{
    *os << c.name;
}

class UnwritableTarget : public ExcelExportTest, public ::testing::WithParamInterface<UnwritableCase> {
protected:
    void TearDown() override { QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); }
};

TEST_P(UnwritableTarget, IsReportedAndNothingIsClaimed)
{
    const QString file = GetParam().target(dir.path());
    const QList<CableItem> cables = {Cable({"C01", "A", "B"})};
    const ExcelExportResult direct = ExcelExport::WriteCableList(cables, file);
    EXPECT_FALSE(direct.written);
    EXPECT_FALSE(direct.error.isEmpty());

    EXPECT_FALSE(QFileInfo(file).isFile());

    // Through the dialog: the user is told, and no workbook is there. A save
    // dialog takes no file in a folder that does not exist, so only an
    // existing folder is answered through it.
    if (!QFileInfo(file).dir().exists())
        return;
    ModalWatcher watch;
    watch.answerFileDialog(file);
    QList<CableItem> list = cables;
    ExcelExport::CreateExcelCableList(list, nullptr);
    ASSERT_EQ(watch.boxes.size(), 1u);
    EXPECT_EQ(watch.boxes[0].title, "Save Excel-file");
    EXPECT_TRUE(watch.boxes[0].text.contains(QDir::toNativeSeparators(file))) << watch.boxes[0].text.toStdString();
    EXPECT_FALSE(QFileInfo(file).isFile());
}

INSTANTIATE_TEST_SUITE_P(
    Targets, UnwritableTarget,
    ::testing::Values(
        // A folder without write permission. The superuser writes anywhere the
        // permissions say no, so run as root the folder is one of /proc, which
        // takes no new files from anyone.
        UnwritableCase{"ReadOnlyFolder",
                       [](const QString& folder) {
                           if (geteuid() == 0)
                               return QStringLiteral("/proc/dolvi-export.xlsx");
                           QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
                           return folder + "/list.xlsx";
                       }},
        UnwritableCase{"MissingFolder", [](const QString& folder) { return folder + "/missing/list.xlsx"; }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExcelExportTest, CancelledDialogWritesNothingAndSaysNothing)
{
    ModalWatcher watch;
    watch.answerFileDialog(QString());
    QList<CableItem> cables = {Cable({"C01"})};
    ExcelExport::CreateExcelCableList(cables, nullptr);
    ASSERT_EQ(watch.fileDialogs.size(), 1u);
    EXPECT_EQ(watch.fileDialogs[0].caption, "Save Excel-file");
    EXPECT_TRUE(watch.fileDialogs[0].save);
    EXPECT_TRUE(watch.boxes.empty());
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST_F(ExcelExportTest, DialogProposesTheListsFileAndWritesTheChosenOne)
{
    ModalWatcher watch;
    const QString file = path("chosen.xlsx");
    watch.answerFileDialog(file);
    QList<EquipmentItem> items = {Item("Device", "TV1", "Acme", "M1")};
    ExcelExport::CreateExcelEquipmentList(items, path("DolviParameters.sqlite3"), nullptr);
    ASSERT_EQ(watch.fileDialogs.size(), 1u);
    EXPECT_EQ(watch.fileDialogs[0].filters, QStringList{"Excel Files (*.xlsx)"});
    EXPECT_TRUE(watch.boxes.empty()) << watch.texts().join("\n").toStdString();
    EXPECT_TRUE(QFileInfo(file).isFile());
}

}  // namespace

}  // namespace test_ExcelExport
