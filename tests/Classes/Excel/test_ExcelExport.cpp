// The Excel export of the cable and equipment lists: workbooks read back by
// openpyxl; targets that cannot be written, cells the library refuses and a
// temporary folder that takes no file; a long list read back whole, and the
// writer's memory, which does not grow with the rows; the save dialog. The workbooks'
// cells, formats and widths, with LibreOffice reading them too, and a
// decimal-comma locale are checked in tests/libreoffice.
#include "exportchecks.h"

#include "modalwatch.h"
#include "peakmemory.h"
#include "testenv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>

#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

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

// ---------------------------------------------------------------- writes the library refuses

// A cell the library refuses used to be left out of a workbook reported as
// written; now it ends the export with the library's word, and no file is left.
struct RefusedCellCase {
    const char* name;
    QList<CableItem> cables;
    const char* said;
};
void PrintTo(const RefusedCellCase& c, std::ostream* os)
{
    *os << c.name;
}

class RefusedCell : public ExcelExportTest, public ::testing::WithParamInterface<RefusedCellCase> {};

TEST_P(RefusedCell, EndsTheExportWithTheLibrarysWordAndWritesNoWorkbook)
{
    const QString file = path("cables.xlsx");
    const ExcelExportResult result = ExcelExport::WriteCableList(GetParam().cables, file);
    EXPECT_FALSE(result.written);
    EXPECT_EQ(result.error.toStdString(), GetParam().said);
    EXPECT_FALSE(QFileInfo::exists(file));
}

INSTANTIATE_TEST_SUITE_P(
    Cells, RefusedCell,
    ::testing::Values(
        RefusedCellCase{"TextLongerThanACell",
                        {Cable({"C01", "A"}), Cable({"C02", QString(32768, QChar('x'))}), Cable({"C03"})},
                        "String exceeds Excel's limit of 32,767 characters."},
        RefusedCellCase{"TextLongerThanACellInTheLastRow",
                        {Cable({"C01", "A"}), Cable({"C02", "B", QString(40000, QChar('y'))})},
                        "String exceeds Excel's limit of 32,767 characters."}),
    [](const auto& info) { return std::string(info.param.name); });

// The rows go to a temporary file in the system's temporary folder, made when
// the sheet is added. With every file descriptor of the process taken, it
// cannot be made: the export says so and names the folder, and leaves no file.
TEST_F(ExcelExportTest, NoTemporaryFileSaysWhereAndWritesNoWorkbook)
{
    const QString file = path("cables.xlsx");
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    std::vector<int> taken;
    ExcelExportResult result;
    {
        rlimit low = saved;
        low.rlim_cur = std::min<rlim_t>(saved.rlim_cur, 1024);
        ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
        const int base = open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (base >= 0)
            taken.push_back(base);
        for (int fd; base >= 0 && (fd = fcntl(base, F_DUPFD_CLOEXEC, 0)) >= 0;)
            taken.push_back(fd);
        result = ExcelExport::WriteCableList({Cable({"C01", "A", "B"})}, file);
        for (const int fd : taken)
            close(fd);
        ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
    }
    EXPECT_FALSE(taken.empty());
    EXPECT_FALSE(result.written);
    EXPECT_EQ(result.error.toStdString(),
              QString("The workbook could not be written: no temporary file could be made in %1.")
                  .arg(QDir::toNativeSeparators(QDir::tempPath()))
                  .toStdString());
    EXPECT_FALSE(QFileInfo::exists(file));
}

// ---------------------------------------------------------------- long lists

QList<CableItem> ManyCables(int count)
{
    QList<CableItem> cables;
    cables.reserve(count);
    for (int i = 0; i < count; ++i)
        cables << Cable({QString::asprintf("K%06d", i + 1), QString::asprintf("D%05d", i), "HDMI", "Out 01",
                         QString::asprintf("Rack %d, Unit %d, FRONT", i / 40 + 1, i % 40 + 1), "VD-55Q",
                         QString::asprintf("D%05d", i + 1), "HDMI", "In 01", "Hall", "VC-30X", "HDMI 2.1",
                         QString::number(5 + i % 20)});
    return cables;
}

QJsonArray Texts(const QStringList& texts)
{
    QJsonArray out;
    for (const QString& t : texts)
        out << t;
    return out;
}

TEST_F(ExcelExportTest, HundredThousandRowsReadBackWholeByOpenpyxl)
{
    constexpr int kCount = 100000;
    const QList<CableItem> cables = ManyCables(kCount);
    const QString file = path("cables.xlsx");
    const ExcelExportResult result = ExcelExport::WriteCableList(cables, file);
    ASSERT_TRUE(result.written) << result.error.toStdString();

    QString problem;
    const QJsonObject book = inspectWithOpenpyxlReadOnly(file, problem);
    ASSERT_FALSE(book.isEmpty()) << problem.toStdString();
    EXPECT_EQ(book["sheets"].toArray(), QJsonArray{"Cables"});
    const QJsonObject sheet = book["sheet"].toObject()["Cables"].toObject();
    EXPECT_EQ(sheet["row_count"].toInt(), kCount + 1);
    EXPECT_EQ(sheet["first"].toArray(), Texts(ExcelExport::CableHeaders()));
    EXPECT_EQ(sheet["last"].toArray(),
              Texts({"K100000", "D99999", "HDMI", "Out 01", "Rack 2500, Unit 40, FRONT", "VD-55Q", "D100000", "HDMI",
                     "In 01", "Hall", "VC-30X", "HDMI 2.1", "24"}));
}

// How far the peak resident memory rises over what the process holds with the
// rows made, while the rows are written.
long PeakGrowthKiB(const QList<CableItem>& cables, const QString& file)
{
    ExcelExportResult result;
    const long growth =
        dolvi::testing::PeakGrowthKiB([&] { result = ExcelExport::WriteCableList(cables, file); });
    EXPECT_TRUE(result.written) << result.error.toStdString();
    return growth;
}

// The rows are written out as they come: the writer holds about as much at
// 100,000 rows as at 10,000 (held in memory until the close, they took about
// ten times as much).
TEST_F(ExcelExportTest, WritersMemoryDoesNotGrowWithTheRows)
{
    const QList<CableItem> few = ManyCables(10000);
    const QList<CableItem> many = ManyCables(100000);
    PeakGrowthKiB(few, path("warm-up.xlsx"));  // the library's first run takes its own memory
    const long atFew = PeakGrowthKiB(few, path("few.xlsx"));
    const long atMany = PeakGrowthKiB(many, path("many.xlsx"));
    ASSERT_GE(atFew, 0);
    ASSERT_GE(atMany, 0);
    RecordProperty("peak_growth_kib_10000", static_cast<int>(atFew));
    RecordProperty("peak_growth_kib_100000", static_cast<int>(atMany));
    // A page or two of difference is no growth: the bound starts at 1 MiB.
    EXPECT_LE(atMany, std::max(atFew, 1024L) * 3 / 2) << atFew << " KiB at 10,000 rows, " << atMany << " at 100,000";
}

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
