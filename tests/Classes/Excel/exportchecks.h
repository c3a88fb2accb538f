#pragma once
// What the tests of the Excel export share: list rows, the openpyxl reading of a
// written workbook, a folder per test, and a library and a project database
// with parameters. The export's tests use it, and so do the ones that also read
// the workbooks with LibreOffice (tests/libreoffice), which run on their own.
#include "Classes/Excel/ExcelExport.h"
#include "GUI/SqliteMethods/sqlitemethods.h"

#include "demolibrary.h"
#include "xlsxcheck.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

namespace exportchecks {

using namespace dolvi::fixtures;

inline const char* const kTables =
    "CREATE TABLE IF NOT EXISTS Parameters (id INTEGER PRIMARY KEY AUTOINCREMENT, parameter VARCHAR(200));"
    "CREATE TABLE IF NOT EXISTS Devices (id INTEGER PRIMARY KEY AUTOINCREMENT, sysname STRING, manufacturer STRING, "
    "model STRING, value STRING, parameter INTEGER, FOREIGN KEY(parameter) REFERENCES Parameters(id));";

inline const QString kInjection = QStringLiteral("'); DROP TABLE Devices; --");
// "Lab" and twelve characters beyond the BMP: 28 UTF-16 code units, one more
// than the injection text.
inline const QString kLab = QStringLiteral("Lab ") + QString::fromUtf8("\xF0\x9F\x8E\xA7").repeated(12);

inline CableItem Cable(const QStringList& f)
{
    CableItem c;
    QString* fields[] = {&c.CableNumber, &c.SysnameOut, &c.ConnectorOut, &c.PortOut, &c.LocationOut,
                         &c.ModelOut,    &c.SysnameIn,  &c.ConnectorIn,  &c.PortIn,  &c.LocationIn,
                         &c.ModelIn,     &c.CableType,  &c.CableLength};
    for (int i = 0; i < f.size(); ++i)
        *fields[i] = f[i];
    return c;
}

inline EquipmentItem Item(const QString& type, const QString& sysname, const QString& manufacturer, const QString& model,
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
inline QList<QStringList> Values(const QJsonObject& sheet)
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
inline double StoredWidth(double width)
{
    const double pixels = std::floor(width * 7 + 0.5) + 5;
    return std::floor(pixels / 7 * 256) / 256;
}

inline QString Letter(int column)
{
    QString s;
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        s.prepend(QChar('A' + (c - 1) % 26));
    return s;
}

// What openpyxl must find: the sheet, its rows, each cell a string with the
// header's or the data's format, and the widths.
inline void ExpectOpenpyxlReads(const QString& file, const QString& sheetName, const QList<QStringList>& rows,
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
}

class ExcelExportTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString path(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir;
};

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

}  // namespace exportchecks
