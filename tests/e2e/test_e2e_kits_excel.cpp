// Kits and Excel device lists from start to end in the host program: "KUVO"
// opens the main window; on its "External Sources" tab a workbook written by
// libxlsxwriter is loaded through the file dialog and two of its rows are
// placed; "Add Kit to Drawing" opens the kits dialog, whose device line is
// placed in two runs (the first with a cancelled drag, the second offering the
// remainder) and whose additional line is assigned to a placed block. The saved
// drawings are read by ezdxf.
#include "demolibrary.h"
#include "e2e_support.h"
#include "ezdxf.h"
#include "testenv.h"
#include "workbooks.h"

#include "GUI/SqliteMethods/sqlitemethods.h"

#include <hostsdk/testing.h>

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace test_e2e_kits_excel {

namespace {

using dolvi::e2e::Attribs;

const char* const kExcelScript = R"(command KUVO
wait shown KUVO
tab KUVO tabWidget "External Sources"
click KUVO LoadExcelBtn
file "%DIR%/devices.xlsx"
choose KUVO devicesTableView "VF-TX1"
click KUVO AddDeviceBtn
wait shown CheckUniqueNameMultiple
type CheckUniqueNameMultiple SysnameTextBox "TX"
type CheckUniqueNameMultiple NumberTextBox "1"
click CheckUniqueNameMultiple pushButton_2
move 40,40
point 50,50
wait shown KUVO
choose KUVO devicesTableView "AP-4250"
click KUVO AddDeviceBtn
wait shown CheckUniqueNameMultiple
type CheckUniqueNameMultiple SysnameTextBox "AMP"
type CheckUniqueNameMultiple NumberTextBox "1"
click CheckUniqueNameMultiple pushButton_2
move 140,40
point 150,50
move 240,40
point 250,50
wait shown KUVO
close KUVO
)";

const char* const kKitScript = R"(command KUVO
wait shown KUVO
click KUVO addKitToDrawingButton
wait shown Kits
choose Kits devicesTableView "VF-RX1"
click Kits AddDeviceBtn
wait shown CheckUniqueNameMultiple
type CheckUniqueNameMultiple SysnameTextBox "RX"
type CheckUniqueNameMultiple NumberTextBox "1"
click CheckUniqueNameMultiple pushButton_2
move 40,40
point 50,50
escape
wait shown Kits
choose Kits devicesTableView "VF-RX1"
click Kits AddDeviceBtn
wait shown CheckUniqueNameMultiple
type CheckUniqueNameMultiple SysnameTextBox "RX"
type CheckUniqueNameMultiple NumberTextBox "5"
click CheckUniqueNameMultiple pushButton_2
move 140,40
point 150,50
wait shown Kits
choose Kits assignmentsTableView "Cable tray"
click Kits AddAssignmentBtn
crossing 0,0 100,100
wait shown Kits
close Kits
wait shown KUVO
close KUVO
)";

const char* const kKitRows = R"(
DELETE FROM KitsDevices; DELETE FROM KitsAdditional; DELETE FROM Kits;
INSERT INTO Kits (id, kit_title, kit_version) VALUES (1, 'Stage', '1');
INSERT INTO KitsDevices (kit_id, manufacturer, model, quantity) VALUES
 ('1', 'Vireo', 'VF-RX1', '2'), ('1', 'Vireo', 'NO-SUCH-MODEL', '1');
INSERT INTO KitsAdditional (kit_id, description, quantity) VALUES ('1', 'Cable tray', '10');
)";

// "model:SYSNAME" of every reference in model space, in drawing order (the
// model from the block's name, "<maker>_<model>_<n>").
QStringList References(const QJsonArray& modelspace)
{
    QStringList out;
    for (const QJsonValue& v : modelspace) {
        const QJsonObject e = v.toObject();
        if (e["type"].toString() != "INSERT")
            continue;
        QString block = e["block"].toString();
        block.truncate(block.lastIndexOf('_'));
        out << block + ":" + Attribs(e)["SYSNAME"];
    }
    return out;
}

class KitsExcelE2e : public dolvi::e2e::DemoLibraryTest {
protected:
    // The workbook's path is given whole: the host's working folder is not the test's.
    bool RunHost(const char* script, QString& output)
    {
        QString text = QString::fromUtf8(script);
        text.replace("%DIR%", dir.path());
        return dolvi::e2e::runHost(dir, "run.script", text, {"--new", dir.filePath("placed.dxf"), "--save", "--echo"},
                                   output);
    }

    // "Load Excel" of the main window on the workbook `name` of the test's
    // folder, its box answered. The host's processor time in ms, or -1 when the
    // run failed (output says why).
    long long LoadExcel(const char* name, QString& output)
    {
        const QString script = QStringLiteral("command KUVO\n"
                                              "wait shown KUVO\n"
                                              "tab KUVO tabWidget \"External Sources\"\n"
                                              "click KUVO LoadExcelBtn\n"
                                              "file \"%DIR%/%1\"\n"
                                              "answer \"OK\"\n"
                                              "close KUVO\n")
                                   .arg(QString::fromUtf8(name));
        const long long cpuBefore = dolvi::e2e::ChildrenCpuMs();
        if (!RunHost(script.toUtf8().constData(), output))
            return -1;
        return dolvi::e2e::ChildrenCpuMs() - cpuBefore;
    }

    QJsonArray SavedModelSpace()
    {
        QJsonObject doc;
        EXPECT_TRUE(dolvi::e2e::InspectSaved(dir.filePath("placed.dxf"), doc));
        return doc["modelspace"].toArray();
    }
};

TEST_F(KitsExcelE2e, WorkbookLoadedThroughTheFileDialogAndTwoRowsPlaced)
{
    using dolvi::workbooks::Cell;
    ASSERT_TRUE(dolvi::workbooks::writeWithXlsxwriter(
        dir.filePath("devices.xlsx"),
        {{Cell::Text("Manufacturer"), Cell::Text("Model"), Cell::Text("Quantity")},
         {Cell::Text("Vireo"), Cell::Text("VF-TX1"), Cell::Number(1)},
         {Cell::Text("Altamira Audio"), Cell::Text("AP-4250"), Cell::Number(2)},
         {Cell::Text("Vireo"), Cell::Text("NO-SUCH-MODEL"), Cell::Number(1)}}));
    QString output;
    ASSERT_TRUE(RunHost(kExcelScript, output)) << output.toStdString();
    ASSERT_TRUE(dolvi::fixtures::ezdxfAvailable());
    EXPECT_EQ(References(SavedModelSpace()),
              QStringList({"Vireo_VF-TX1:TX1", "Altamira Audio_AP-4250:AMP1", "Altamira Audio_AP-4250:AMP2"}));
}

// Python lines that leave in `src` the parts of a workbook openpyxl wrote,
// whose one row asks for one Vireo VF-TX1; the tests below swell one part.
constexpr char kOneRowWorkbook[] = "import openpyxl\n"
                                   "wb = openpyxl.Workbook()\n"
                                   "wb.active.append(['Manufacturer', 'Model', 'Quantity'])\n"
                                   "wb.active.append(['Vireo', 'VF-TX1', 1])\n"
                                   "buf = io.BytesIO(); wb.save(buf)\n"
                                   "src = zipfile.ZipFile(io.BytesIO(buf.getvalue()))\n";

// A 60 KB workbook whose one shared string holds 60,000,000 characters: the
// Excel device list refuses it naming the cell, within 30 s and 512 MiB.
TEST_F(KitsExcelE2e, AWorkbookWithAHugeCellTextIsRefusedQuicklyInLittleMemory)
{
    QString log;
    ASSERT_TRUE(dolvi::workbooks::runPython(
        dir.filePath("huge.xlsx"),
        QString(kOneRowWorkbook) +
        "parts = {n: src.read(n) for n in src.namelist()}\n" +
            QString::fromLatin1(dolvi::workbooks::toSharedStrings()) +
            "parts['xl/sharedStrings.xml'] = parts['xl/sharedStrings.xml'].replace(b'VF-TX1', b'X' * 60000000)\n"
        "with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED, compresslevel=9) as z:\n"
        "    for n, b in parts.items():\n"
        "        z.writestr(n, b)\n",
        &log))
        << log.toStdString();
    EXPECT_LT(QFileInfo(dir.filePath("huge.xlsx")).size(), 100 * 1024);
    QString output;
    const long long cpuMs = LoadExcel("huge.xlsx", output);
    ASSERT_GE(cpuMs, 0) << output.toStdString();
    EXPECT_LT(cpuMs, 30000) << "processor time of the host run, in ms";
    EXPECT_LT(dolvi::e2e::ChildrenPeakKiB(), dolvi::e2e::kHostPeakBoundKiB) << "peak resident size in KiB";
    EXPECT_TRUE(output.contains("Cell B2 of sheet \"Sheet\" holds a text of 60000000 characters; a cell holds at "
                                "most 32767"))
        << output.toStdString();
}

// The processor time the host may take to refuse the deeply nested workbook:
// 2 s, and four times that under the sanitizers, as the memory bound.
#if defined(__SANITIZE_ADDRESS__)
constexpr long long kNestedCpuBoundMs = 4 * 2000;
#else
constexpr long long kNestedCpuBoundMs = 2000;
#endif

// A 63 KB workbook whose one inline string nests 9,000,000 elements (63 MB
// unpacked, under the unpacked-size limit): "Load Excel" refuses it naming the
// part, within 2 s of processor time and 256 MiB (four times that under the
// sanitizers, as the suite's bound on the host).
TEST_F(KitsExcelE2e, AWorkbookNestingMillionsOfElementsIsRefusedQuicklyInLittleMemory)
{
    QString log;
    // The sheet part is written in pieces, so the writer itself stays small.
    ASSERT_TRUE(dolvi::workbooks::runPython(
        dir.filePath("nested.xlsx"),
        QString(kOneRowWorkbook) +
        "sheet = 'xl/worksheets/sheet1.xml'\n"
        "head, tail = src.read(sheet).split(b'<t>VF-TX1</t>')\n"
        "n = 9000000\n"
        "with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED, compresslevel=9) as z:\n"
        "    for name in src.namelist():\n"
        "        if name != sheet:\n"
        "            z.writestr(name, src.read(name))\n"
        "    with z.open(sheet, 'w') as out:\n"
        "        out.write(head)\n"
        "        for piece in (b'<r>', b'</r>'):\n"
        "            for _ in range(n // 100000):\n"
        "                out.write(piece * 100000)\n"
        "        out.write(tail)\n",
        &log))
        << log.toStdString();
    EXPECT_LT(QFileInfo(dir.filePath("nested.xlsx")).size(), 100 * 1024);
    QString output;
    const long long cpuMs = LoadExcel("nested.xlsx", output);
    ASSERT_GE(cpuMs, 0) << output.toStdString();
    EXPECT_LT(cpuMs, kNestedCpuBoundMs) << "processor time of the host run, in ms";
    EXPECT_LT(dolvi::e2e::ChildrenPeakKiB(), dolvi::e2e::kHostPeakBoundKiB / 2) << "peak resident size in KiB";
    EXPECT_TRUE(output.contains("The workbook part \"xl/worksheets/sheet1.xml\" nests its elements deeper than 256 "
                                "levels; it is not read."))
        << output.toStdString();
}

TEST_F(KitsExcelE2e, KitLinePlacedInTwoRunsAndTheAdditionalLineAssigned)
{
    ASSERT_TRUE(dolvi::testlib::runSql(QString::fromStdString(SqliteMethods::ParametersDatabasePath()), kKitRows));
    QString output;
    ASSERT_TRUE(RunHost(kKitScript, output)) << output.toStdString();
    EXPECT_TRUE(output.contains("Operation has been cancelled.")) << output.toStdString();
    ASSERT_TRUE(dolvi::fixtures::ezdxfAvailable());
    const QJsonArray modelspace = SavedModelSpace();
    EXPECT_EQ(References(modelspace), QStringList({"Vireo_VF-RX1:RX1", "Vireo_VF-RX1:RX5"}));
    QStringList assigned;
    for (const QJsonValue& v : modelspace) {
        const QJsonObject e = v.toObject();
        const QJsonArray record = e["xdata"].toObject()["DOLVIEquipmentAssignment"].toArray();
        QStringList texts;
        for (const QJsonValue& item : record)
            texts << item.toArray().at(1).toVariant().toString();
        if (!record.isEmpty())
            assigned << Attribs(e)["SYSNAME"] + ":" + texts.join("|");
    }
    ASSERT_EQ(assigned.size(), 1) << assigned.join("\n").toStdString();
    EXPECT_TRUE(assigned[0].startsWith("RX1:")) << assigned[0].toStdString();
    EXPECT_TRUE(assigned[0].contains("|Cable tray|")) << assigned[0].toStdString();
    EXPECT_TRUE(assigned[0].contains("|10")) << assigned[0].toStdString();
}

}  // namespace

}  // namespace test_e2e_kits_excel
