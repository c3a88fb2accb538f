// The schemes manager's Excel export from start to end in the host program: the
// command opens the window on a drawing with two placed devices and a cable,
// the script presses both export buttons and answers the save dialogs, and
// openpyxl reads both workbooks: the equipment list with the library
// parameters and the project attributes, and the cable list; the project's
// own workbook reader reads the same cells from both.
#include "demolibrary.h"
#include "drawingbuilders.h"
#include "e2e_support.h"
#include "xlsxcheck.h"

#include "Classes/AutoCAD/XDataClass.h"
#include "Classes/Excel/XlsxReader.h"
#include "DxfFile.h"

#include <hostsdk/testing.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>

namespace test_e2e_schemes_export {

namespace {

using dolvi::fixtures::inspectWithOpenpyxl;

AcString W(const QString& text)
{
    return AcString(text.toStdWString());
}

class SchemesExportE2e : public dolvi::e2e::DemoLibraryTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(DemoLibraryTest::SetUp());
        AcApDocument& doc = hostsdk::testing::newDocument(dir.filePath("fixture.dxf"));
        AcDbDatabase* db = doc.database();
        {
            const hostsdk::testing::TestLock lock(&doc);
            dolvi::fixtures::DeviceFixture d;
            d.manuf = "Vireo";
            d.mod = "VD-55Q";
            d.inputs = {{"VideoD", "HDMI", "In", 1, false}};
            d.outputs = {{"VideoD", "HDMI", "Out", 1, false}};
            const dolvi::fixtures::BlockSpec spec = dolvi::fixtures::deviceBlock(d);
            const AcDbObjectId block = dolvi::fixtures::buildBlock(db, spec);
            dolvi::fixtures::insertBlock(db, block, spec, AcGePoint3d(0, 0, 0),
                                         {{"SYSNAME", "TV1"}, {"LOCATION", "Hall"}});
            dolvi::fixtures::insertBlock(db, block, spec, AcGePoint3d(100, 0, 0),
                                         {{"SYSNAME", "TV2"}, {"LOCATION", "Hall"}});
            XDataClass xdata;
            for (int end = 0; end < 2; ++end) {
                const AcDbObjectId text = dolvi::fixtures::addMText(db, AcGePoint3d(50 * end, -20, 0), "K1");
                xdata.AttachXDataToObject(text, W("K1"), W("TV1|HDMI|Out 1||Hall|VD-55Q"),
                                          W("TV2|HDMI|In 1||Hall|VD-55Q"), XDataClass::kCableReportApp);
            }
        }
        ASSERT_EQ(dolvihost::dxf::save(db, dir.filePath("fixture.dxf")), QString());
        hostsdk::testing::reset();

        // The project database beside the drawing, with one attribute of TV1.
        ASSERT_TRUE(dolvi::e2e::WriteRooms(dir, {{"TV1", "Vireo", "VD-55Q", "'); DROP TABLE Devices; --"}}));
    }

    // Opens the manager and exports the equipment list to book, answering the
    // box each of the two shows, and closes it.
    static QString ExportAnsweringBoxes(const QString& book)
    {
        return QStringLiteral("command SchemesManager\n"
                              "answer \"OK\"\n"
                              "wait shown SchemesManager\n"
                              "click SchemesManager ExportEquip_BTN\n"
                              "file \"%1\"\n"
                              "answer \"OK\"\n"
                              "close SchemesManager\n"
                              "wait closed SchemesManager\n")
            .arg(book);
    }

    // The save dialogs' answers are relative to the host's working folder,
    // which is where the test runs: answer with full paths.
    bool RunHost(const QString& script, QString& output)
    {
        return dolvi::e2e::runHost(dir, "export.script", script, {"--open", dir.filePath("fixture.dxf")}, output);
    }

};

QList<QStringList> Values(const QJsonObject& book, const QString& sheet)
{
    QList<QStringList> rows;
    for (const auto& row : book["sheet"].toObject()[sheet].toObject()["rows"].toArray()) {
        QStringList cells;
        for (const auto& cell : row.toArray())
            cells << cell.toObject()["value"].toString();
        rows << cells;
    }
    return rows;
}

// The cells the project's own reader finds, in the shape of the rows given
// (a cell it does not hold, an empty one, reads as empty), each a text cell.
QList<QStringList> ReadBack(const QString& file, const QList<QStringList>& shape)
{
    QList<QStringList> rows;
    XlsxSheet sheet;
    try {
        sheet = XlsxReader::ReadActiveSheet(file.toStdString());
    } catch (const XlsxError& e) {
        ADD_FAILURE() << file.toStdString() << ": " << e.what();
        return rows;
    }
    EXPECT_EQ(sheet.rows.size(), static_cast<size_t>(shape.size()));
    for (int r = 0; r < shape.size(); ++r) {
        QStringList cells;
        const auto row = sheet.rows.find(r);
        for (int c = 0; c < shape[r].size(); ++c) {
            if (row == sheet.rows.end() || !row->second.count(c)) {
                cells << QString();
                continue;
            }
            const XlsxCell& cell = row->second.at(c);
            EXPECT_EQ(cell.kind, XlsxCell::Kind::Text) << "row " << r << " column " << c;
            cells << QString::fromStdString(cell.value());
        }
        rows << cells;
    }
    return rows;
}

TEST_F(SchemesExportE2e, BothListsThroughTheFileDialog)
{
    const QString script = QStringLiteral(
        "command SchemesManager\n"
        "wait shown SchemesManager\n"
        "click SchemesManager ExportEquip_BTN\n"
        "file \"%1\"\n"
        "tab SchemesManager tabWidget \"Cable List\"\n"
        "click SchemesManager ExportCable_BTN\n"
        "file \"%2\"\n"
        "close SchemesManager\n"
        "wait closed SchemesManager\n")
                               .arg(dir.filePath("equipment.xlsx"), dir.filePath("cables.xlsx"));
    QString output;
    ASSERT_TRUE(RunHost(script, output)) << output.toStdString();

    QString problem;
    const QJsonObject equipment = inspectWithOpenpyxl(dir.filePath("equipment.xlsx"), problem);
    ASSERT_FALSE(equipment.isEmpty()) << problem.toStdString();
    EXPECT_EQ(equipment["sheets"].toArray(), QJsonArray{"Equipment"});
    const QList<QStringList> rows = Values(equipment, "Equipment");
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_EQ(rows[0], (QStringList{"Type", "Number", "Sysname", "Manufacturer", "Model", "Description", "Quantity",
                                    "Power", "Location", "IP", "Weight, kg", "Warranty, years",
                                    "Heat dissipation, BTU/h", "Room"}));
    QMap<QString, QStringList> bySysname;
    for (const QStringList& row : rows.mid(1))
        bySysname[row.value(2)] = row;
    ASSERT_TRUE(bySysname.contains("TV1")) << output.toStdString();
    ASSERT_TRUE(bySysname.contains("TV2"));
    EXPECT_EQ(bySysname["TV1"].mid(10), (QStringList{"17.5", "3", "495", "'); DROP TABLE Devices; --"}));
    EXPECT_EQ(bySysname["TV2"].mid(10), (QStringList{"17.5", "3", "495", ""}));
    EXPECT_EQ(bySysname["TV1"].value(3), "Vireo");
    EXPECT_EQ(bySysname["TV1"].value(8), "Hall");
    EXPECT_EQ(ReadBack(dir.filePath("equipment.xlsx"), rows), rows);

    const QJsonObject cables = inspectWithOpenpyxl(dir.filePath("cables.xlsx"), problem);
    ASSERT_FALSE(cables.isEmpty()) << problem.toStdString();
    EXPECT_EQ(cables["sheets"].toArray(), QJsonArray{"Cables"});
    const QList<QStringList> cableRows = Values(cables, "Cables");
    ASSERT_EQ(cableRows.size(), 2);
    EXPECT_EQ(cableRows[0].value(0), "CableNumber");
    EXPECT_EQ(cableRows[1].value(0), "K1");
    EXPECT_EQ(cableRows[1].value(1), "TV1");
    EXPECT_EQ(cableRows[1].value(6), "TV2");
    EXPECT_EQ(ReadBack(dir.filePath("cables.xlsx"), cableRows), cableRows);
}

// Another program holds the project database locked: the manager opens after
// one wait for it and says so, and the equipment export says so again and
// writes no workbook. Before, the manager waited 10 s without a word and the
// export wrote the workbook without the project attribute columns.
TEST_F(SchemesExportE2e, ALockedProjectDatabaseIsSaidAndNoWorkbookWritten)
{
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(dir.filePath("DolviParameters.sqlite3").toUtf8().constData(), &other), SQLITE_OK);
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> closer(other, sqlite3_close);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    const QString script = ExportAnsweringBoxes(dir.filePath("equipment.xlsx"));
    QString output;
    const bool ran = RunHost(script, output);
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    ASSERT_TRUE(ran) << output.toStdString();
    EXPECT_EQ(output.count("is in use by another program"), 2) << output.toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath("equipment.xlsx")));
}

// A project database whose Devices is a view over an endless recursion: the
// window says so when it opens and again for the export, in boxes that name
// the file and the table; no workbook is written and the database stays as it
// was. Before, the export never ended.
TEST_F(SchemesExportE2e, AnEndlessDevicesViewIsSaidAndNoWorkbookWritten)
{
    const QString project = dir.filePath("DolviParameters.sqlite3");
    ASSERT_TRUE(QFile::remove(project));
    ASSERT_TRUE(dolvi::testlib::runSql(
        project, "CREATE TABLE Parameters (id INTEGER PRIMARY KEY AUTOINCREMENT, parameter VARCHAR(200));"
                 "INSERT INTO Parameters (parameter) VALUES ('Room');"
                 "CREATE VIEW Devices AS WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT x AS"
                 " id, 'TV1' AS sysname, 'Vireo' AS manufacturer, 'VD-55Q' AS model, 'v' AS value, 1 AS parameter"
                 " FROM c;"));
    QFile file(project);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    const QString script = ExportAnsweringBoxes(dir.filePath("equipment.xlsx"));
    QString output;
    ASSERT_TRUE(RunHost(script, output)) << output.toStdString();
    EXPECT_EQ(output.count("is not used: its table Devices is a view, not an ordinary table"), 2)
        << output.toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath("equipment.xlsx")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before) << "nothing was written";
}

}  // namespace

}  // namespace test_e2e_schemes_export
