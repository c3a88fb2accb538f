// The Excel export of the cable and equipment lists: both workbooks read back
// by openpyxl (sheets, headers, rows, widths, formats, string cells) and by
// LibreOffice's conversion to CSV; parameter columns from the library and the
// project database; targets that cannot be written; a decimal-comma locale.
#include "Classes/Excel/ExcelExport.h"
#include "GUI/SqliteMethods/sqlitemethods.h"

#include "demolibrary.h"
#include "modalwatch.h"
#include "testenv.h"
#include "xlsxcheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>
#include <unistd.h>

using namespace dolvi::fixtures;

namespace {

const char* const kTables =
    "CREATE TABLE IF NOT EXISTS Parameters (id INTEGER PRIMARY KEY AUTOINCREMENT, parameter VARCHAR(200));"
    "CREATE TABLE IF NOT EXISTS Devices (id INTEGER PRIMARY KEY AUTOINCREMENT, sysname STRING, manufacturer STRING, "
    "model STRING, value STRING, parameter INTEGER, FOREIGN KEY(parameter) REFERENCES Parameters(id));";

const QString kInjection = QStringLiteral("'); DROP TABLE Devices; --");
// "Lab" and twelve characters beyond the BMP: 28 UTF-16 code units, one more
// than the injection text.
const QString kLab = QStringLiteral("Lab ") + QString::fromUtf8("\xF0\x9F\x8E\xA7").repeated(12);

CableItem Cable(const QStringList& f)
{
    CableItem c;
    QString* fields[] = {&c.CableNumber, &c.SysnameOut, &c.ConnectorOut, &c.PortOut, &c.LocationOut,
                         &c.ModelOut,    &c.SysnameIn,  &c.ConnectorIn,  &c.PortIn,  &c.LocationIn,
                         &c.ModelIn,     &c.CableType,  &c.CableLength};
    for (int i = 0; i < f.size(); ++i)
        *fields[i] = f[i];
    return c;
}

EquipmentItem Item(const QString& type, const QString& sysname, const QString& manufacturer, const QString& model,
                   const QString& quantity = "1", const QString& power = "")
{
    EquipmentItem e;
    e.Type = type;
    e.Number = "1";
    e.Sysname = sysname;
    e.Manufacturer = manufacturer;
    e.Model = model;
    e.Description = model.isEmpty() ? QString() : "About " + model;
    e.Quantity = quantity;
    e.Power = power;
    e.Location = "Room 1";
    e.IP = "10.0.0.1";
    return e;
}

// The sheet's cell values, row by row, as openpyxl reads them.
QList<QStringList> Values(const QJsonObject& sheet)
{
    QList<QStringList> rows;
    for (const auto& row : sheet["rows"].toArray()) {
        QStringList cells;
        for (const auto& cell : row.toArray())
            cells << cell.toObject()["value"].toString();
        rows << cells;
    }
    return rows;
}

// The width a reader sees for a column set to width characters: the file holds
// it the way spreadsheet programs do, rounded to whole pixels of a 7-pixel
// digit with 5 pixels of padding, in 1/256 steps.
double StoredWidth(double width)
{
    const double pixels = std::floor(width * 7 + 0.5) + 5;
    return std::floor(pixels / 7 * 256) / 256;
}

QString Letter(int column)
{
    QString s;
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        s.prepend(QChar('A' + (c - 1) % 26));
    return s;
}

// What both readers must find: the sheet, its rows, each cell a string with
// the header's or the data's format, and the widths.
void ExpectWorkbook(const QString& file, const QString& sheetName, const QList<QStringList>& rows,
                    const QList<double>& widths)
{
    QString problem;
    const QJsonObject book = inspectWithOpenpyxl(file, problem);
    ASSERT_FALSE(book.isEmpty()) << problem.toStdString();
    EXPECT_EQ(book["sheets"].toArray(), QJsonArray{sheetName});
    const QJsonObject sheet = book["sheet"].toObject()[sheetName].toObject();
    EXPECT_EQ(Values(sheet), rows);

    const QJsonArray read = sheet["rows"].toArray();
    for (int r = 0; r < read.size(); ++r) {
        for (const auto& v : read[r].toArray()) {
            const QJsonObject cell = v.toObject();
            SCOPED_TRACE(QString("row %1 %2").arg(r).arg(cell["value"].toString()).toStdString());
            // Numbers too are text cells; an empty text is a blank cell that
            // keeps its border.
            if (cell["value"].isNull())
                EXPECT_NE(r, 0);
            else
                EXPECT_EQ(cell["type"].toString(), "s");
            EXPECT_EQ(cell["border"].toArray(), (QJsonArray{"thin", "thin", "thin", "thin"}));
            EXPECT_EQ(cell["bold"].toBool(), r == 0);
            EXPECT_EQ(cell["fill"].toString(), r == 0 ? "FF87CEEB" : "");
            if (r == 0) {
                EXPECT_EQ(cell["font_color"].toString(), "FF000000");
            }
        }
    }
    const QJsonObject readWidths = sheet["widths"].toObject();
    for (int c = 0; c < widths.size(); ++c)
        EXPECT_DOUBLE_EQ(readWidths[Letter(c)].toDouble(), StoredWidth(widths[c])) << "column " << Letter(c).toStdString();

    // LibreOffice reads the same cells; the conversion must be there.
    const QString csv = convertWithLibreOffice(file, problem);
    ASSERT_FALSE(csv.isEmpty()) << problem.toStdString();
    QStringList lines;
    for (const QStringList& row : rows) {
        QStringList quoted;
        for (QString cell : row)
            quoted << "\"" + cell.replace("\"", "\"\"") + "\"";
        lines << quoted.join(",");
    }
    // Empty cells are not quoted by LibreOffice: compare with them bare.
    EXPECT_EQ(csv.trimmed().split('\n').replaceInStrings("\r", ""),
              lines.join("\n").replace("\"\"", "").split('\n'));
}

class ExcelExportTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString path(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir;
};

// ---------------------------------------------------------------- cables

TEST_F(ExcelExportTest, CableWorkbookHoldsTheHeaderAndOneRowPerCable)
{
    // Four characters beyond the BMP: two UTF-16 code units each.
    const QString emoji = QString::fromUtf8("Rack \xF0\x9F\x8E\xA7\xF0\x9F\x8E\xA7\xF0\x9F\x8E\xA7\xF0\x9F\x8E\xA7");
    const QList<CableItem> cables = {
        Cable({"C01", "MX1", "HDMI", "1", "Room 1", "VMX-88", "TV1", "HDMI", "In 1", emoji, "VD-55Q", "HDMI", "1.5"}),
        Cable({"C02", "MX1", "SDI", "2", "", "VMX-88", "REC", "BNC", "", "", "", "", "10"}),
    };
    const QString file = path("cables.xlsx");
    const ExcelExportResult result = ExcelExport::WriteCableList(cables, file);
    ASSERT_TRUE(result.written) << result.error.toStdString();

    QList<QStringList> rows = {ExcelExport::CableHeaders()};
    rows << QStringList{"C01", "MX1", "HDMI", "1", "Room 1", "VMX-88", "TV1", "HDMI", "In 1", emoji, "VD-55Q",
                        "HDMI", "1.5"};
    rows << QStringList{"C02", "MX1", "SDI", "2", "", "VMX-88", "REC", "BNC", "", "", "", "", "10"};
    // Header length + 2, or the longest value + 2 ("Rack", a blank, 8 code units).
    ExpectWorkbook(file, "Cables", rows, {13, 12, 14, 9, 13, 10, 11, 13, 8, 15, 9, 11, 13});
}

TEST_F(ExcelExportTest, EmptyListsGiveTheHeaderRowOnly)
{
    ASSERT_TRUE(ExcelExport::WriteCableList({}, path("c.xlsx")).written);
    ExpectWorkbook(path("c.xlsx"), "Cables", {ExcelExport::CableHeaders()}, {});
    ASSERT_TRUE(ExcelExport::WriteEquipmentList({}, {"Weight"}, {}, path("e.xlsx")).written);
    ExpectWorkbook(path("e.xlsx"), "Equipment", {ExcelExport::EquipmentHeaders() + QStringList{"Weight"}},
                   {6, 8, 9, 14, 7, 13, 10, 7, 10, 4, 8});
}

// ---------------------------------------------------------------- equipment

// A library and a project database as files of their own.
class EquipmentExport : public ExcelExportTest {
protected:
    void SetUp() override
    {
        ExcelExportTest::SetUp();
        library = path("Parameters.sqlite3");
        project = path("DolviParameters.sqlite3");
        ASSERT_TRUE(dolvi::testlib::runSql(library, kTables));
        ASSERT_TRUE(dolvi::testlib::runSql(project, kTables));
        Run(library, "INSERT INTO Parameters(parameter) VALUES (?1)", {"Weight"});
        Run(library, "INSERT INTO Parameters(parameter) VALUES (?1)", {"Colour"});
        // Library values: per manufacturer and model; a quote in the names.
        Run(library, "INSERT INTO Devices(manufacturer, model, value, parameter) VALUES (?1, ?2, ?3, ?4)",
            {"Acme", "M1", "2", "1"});
        Run(library, "INSERT INTO Devices(manufacturer, model, value, parameter) VALUES (?1, ?2, ?3, ?4)",
            {"Acme", "M1", "black", "2"});
        Run(library, "INSERT INTO Devices(manufacturer, model, value, parameter) VALUES (?1, ?2, ?3, ?4)",
            {"O'Brien", "Q'7", "1.5", "1"});
        Run(library, "INSERT INTO Devices(manufacturer, model, value, parameter) VALUES (?1, ?2, ?3, ?4)",
            {"Acme", "m1", "lower-case model", "1"});

        // Project attributes: "Weight" again, and "Room"; values per system name.
        Run(project, "INSERT INTO Parameters(parameter) VALUES (?1)", {"Weight"});
        Run(project, "INSERT INTO Parameters(parameter) VALUES (?1)", {"Room"});
        Run(project, "INSERT INTO Devices(sysname, manufacturer, model, value, parameter) VALUES (?1,?2,?3,?4,?5)",
            {"TV1", "Acme", "M1", "3 kg on site", "1"});
        Run(project, "INSERT INTO Devices(sysname, manufacturer, model, value, parameter) VALUES (?1,?2,?3,?4,?5)",
            {"TV1", "Acme", "M1", "Hall", "2"});
        Run(project, "INSERT INTO Devices(sysname, manufacturer, model, value, parameter) VALUES (?1,?2,?3,?4,?5)",
            {"TV2", "Acme", "M1", kInjection.toStdString(), "2"});
        Run(project, "INSERT INTO Devices(sysname, manufacturer, model, value, parameter) VALUES (?1,?2,?3,?4,?5)",
            {"O'S", "O'Brien", "Q'7", kLab.toStdString(), "2"});
    }

    void Run(const QString& db, const char* sql, const SqlValues& values)
    {
        ASSERT_TRUE(SqliteMethods::RunQuery(db.toStdString(), sql, values)) << sql;
    }

    QString library;
    QString project;
};

TEST_F(EquipmentExport, LibraryAndProjectColumnsFollowTheFixedOnes)
{
    QList<EquipmentItem> items = {
        Item("Device", "TV1", "Acme", "M1", "1", "120"),
        Item("Device", "TV2", "Acme", "M1", "2", "120"),  // same model: same library values, its own attributes
        Item("Device", "O'S", "O'Brien", "Q'7"),          // quotes in every name
        Item("Device", "X1", "Acme", "M2"),               // a model without parameters: empty cells
        Item("Rack", "R1", "", ""),
    };
    const QString file = path("equipment.xlsx");
    const ExcelExportResult result = ExcelExport::ExportEquipmentList(items, library, project, file);
    ASSERT_TRUE(result.written) << result.error.toStdString();

    // The vectors were filled for the rows they belong to.
    ASSERT_EQ(items[1].Parameters.size(), 2u);
    ASSERT_EQ(items[1].ProjectAttributes.size(), 1u);
    EXPECT_EQ(items[1].ProjectAttributes[0].sysname, "TV2");
    EXPECT_TRUE(items[3].Parameters.empty());

    const QStringList fixed = {"Device", "1", "", "", "", "", "", "", "Room 1", "10.0.0.1"};
    auto row = [](const EquipmentItem& e, const QStringList& extra) {
        return QStringList{e.Type, e.Number, e.Sysname, e.Manufacturer, e.Model, e.Description,
                           e.Quantity, e.Power, e.Location, e.IP} +
               extra;
    };
    const QList<QStringList> rows = {
        ExcelExport::EquipmentHeaders() + QStringList{"Weight", "Colour", "Weight", "Room"},
        row(items[0], {"2", "black", "3 kg on site", "Hall"}),
        row(items[1], {"2", "black", "", kInjection}),
        row(items[2], {"1.5", "", "", kLab}),
        row(items[3], {"", "", "", ""}),
        row(items[4], {"", "", "", ""}),
    };
    ExpectWorkbook(file, "Equipment", rows,
                   {8, 8, 9, 14, 7, 13, 10, 7, 10, 10, 8, 8, 14, qreal(kLab.size() + 2)});

    // The project file still holds its tables and rows: nothing ran as SQL.
    EXPECT_EQ(SqliteMethods::ReturnValue(project.toStdString(), "SELECT count(*) FROM Devices"), "4");
}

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

// A user locale with a decimal comma must not reach the numbers of the
// workbook's own XML (margins, widths), or readers refuse the file.
TEST_F(ExcelExportTest, DecimalCommaLocaleStillGivesAReadableWorkbook)
{
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "scripts/setup.sh generates de_DE.UTF-8";
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%g", 0.7);
    EXPECT_STREQ(buffer, "0,7");  // the locale is in force

    const ExcelExportResult result = ExcelExport::WriteCableList({Cable({"C01", "MX1"})}, path("comma.xlsx"));
    std::snprintf(buffer, sizeof buffer, "%g", 0.7);
    const std::string after = buffer;
    std::setlocale(LC_ALL, previous.c_str());

    EXPECT_EQ(after, "0,7");  // the user's locale comes back
    ASSERT_TRUE(result.written) << result.error.toStdString();
    QList<QStringList> rows = {ExcelExport::CableHeaders()};
    rows << QStringList{"C01", "MX1", "", "", "", "", "", "", "", "", "", "", ""};
    ExpectWorkbook(path("comma.xlsx"), "Cables", rows, {13, 12, 14, 9, 13, 10, 11, 13, 8, 12, 9, 11, 13});
}

}  // namespace
