// The Excel export's workbooks read by both independent readers, openpyxl and
// LibreOffice's conversion to CSV, and a workbook LibreOffice saved read by the
// import. LibreOffice is slow to start, and two starts at once on a busy machine
// take minutes: these tests are a program of their own that CTest runs under
// the resource lock "libreoffice", and each test starts LibreOffice once.
#include "../Classes/Excel/exportchecks.h"

#include "Classes/Excel/ExcelImport.h"
#include "workbooks.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace test_libreoffice_excel {

using namespace exportchecks;
using namespace dolvi::workbooks;

namespace {

// LibreOffice reads the same cells as openpyxl: all the workbooks converted in
// one start, each first sheet compared with its rows.
void ExpectLibreOfficeReads(const QList<std::pair<QString, QList<QStringList>>>& workbooks)
{
    QStringList files;
    for (const auto& w : workbooks)
        files << w.first;
    QString problem;
    const QStringList csvs = convertWithLibreOffice(files, problem);
    ASSERT_EQ(csvs.size(), files.size()) << problem.toStdString();
    for (int i = 0; i < csvs.size(); ++i) {
        QStringList lines;
        for (const QStringList& row : workbooks[i].second) {
            QStringList quoted;
            for (QString cell : row)
                quoted << "\"" + cell.replace("\"", "\"\"") + "\"";
            lines << quoted.join(",");
        }
        // Empty cells are not quoted by LibreOffice: compare with them bare.
        EXPECT_EQ(csvs[i].trimmed().split('\n').replaceInStrings("\r", ""),
                  lines.join("\n").replace("\"\"", "").split('\n'))
            << files[i].toStdString();
    }
}

// What both readers must find in one workbook.
void ExpectWorkbook(const QString& file, const QString& sheetName, const QList<QStringList>& rows,
                    const QList<double>& widths)
{
    ExpectOpenpyxlReads(file, sheetName, rows, widths);
    ExpectLibreOfficeReads({{file, rows}});
}

// ---------------------------------------------------------------- export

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
    ASSERT_TRUE(ExcelExport::WriteEquipmentList({}, {"Weight"}, {}, path("e.xlsx")).written);
    const QList<QStringList> cables = {ExcelExport::CableHeaders()};
    const QList<QStringList> equipment = {ExcelExport::EquipmentHeaders() + QStringList{"Weight"}};
    ExpectOpenpyxlReads(path("c.xlsx"), "Cables", cables, {});
    ExpectOpenpyxlReads(path("e.xlsx"), "Equipment", equipment, {6, 8, 9, 14, 7, 13, 10, 7, 10, 4, 8});
    ExpectLibreOfficeReads({{path("c.xlsx"), cables}, {path("e.xlsx"), equipment}});
}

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

    // The export reads the rows without copying them into the items; filling
    // the items gives each its own rows.
    EXPECT_TRUE(items[1].Parameters.empty() && items[1].ProjectAttributes.empty());
    {
        QList<EquipmentItem> filled = items;
        ExcelExport::FillParameters(filled, library, project);
        ASSERT_EQ(filled[1].Parameters.size(), 2u);
        ASSERT_EQ(filled[1].ProjectAttributes.size(), 1u);
        EXPECT_EQ(filled[1].ProjectAttributes[0].sysname, "TV2");
        EXPECT_TRUE(filled[3].Parameters.empty());
    }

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

// ---------------------------------------------------------------- import

TEST(ExcelImportWriters, LibreOfficeResavedWorkbook)
{
    QTemporaryDir dir;
    const QString source = dir.filePath("source.xlsx");
    QString log;
    ASSERT_TRUE(writeWithOpenpyxl(source,
                                  "wb = openpyxl.Workbook()\n"
                                  "ws = wb.active\n"
                                  "ws['B2'] = 'Model'\n"
                                  "ws['C2'] = 'Manufacturer'\n"
                                  "ws['D2'] = 'Quantity'\n"
                                  "ws.append([None, 'VF-TX1', 'Vireo', 2])\n"
                                  "ws.append([None, 'NL-1', 'Northlake', 1])\n"
                                  "ws['D4'].number_format = '0.00'\n"
                                  "wb.save(path)\n",
                                  &log))
        << log.toStdString();
    QDir().mkpath(dir.filePath("out"));
    const QString saved = resaveWithLibreOffice(source, dir.filePath("out"), &log);
    ASSERT_FALSE(saved.isEmpty()) << log.toStdString();
    std::vector<std::string> rows;
    for (const KitDevice& d : ExcelImport::ReadDevicesFromExcel(saved.toStdString()))
        rows.push_back(d.manufacturer + "|" + d.model + "|" + d.quantity);
    EXPECT_EQ(rows, (std::vector<std::string>{"Vireo|VF-TX1|2", "Northlake|NL-1|1.00"}));
}

}  // namespace

}  // namespace test_libreoffice_excel
