// Workbooks through the main window's "Load Excel", each run alone: a file
// under 100 KB that unpacks to millions of shared strings or rows, or whose
// few strings and formats are named by many cells, is read or refused (naming
// the bound it passes) within 5 s of processor time and 512 MiB (more under
// the address sanitizer).
#include "e2e_support.h"
#include "workbooks.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace test_e2e_workbooks_alone {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr long long kCpuBoundMs = 30 * 5000;
// The sanitizer reserves terabytes of address space for its shadow.
constexpr long kAddressSpaceKiB = 0;
#else
constexpr long long kCpuBoundMs = 5000;
// A reader that copied a text into every cell naming it would take tens of
// gigabytes: capped, it fails in the host instead of taking the machine.
constexpr long kAddressSpaceKiB = 4L * 1024 * 1024;
#endif

struct WorkbookCase {
    const char* name;
    const char* pieces;   // Python: the values of `strings` and `rows` (and `styles`)
    const char* refusal;  // empty: the list is read
    int records;          // the rows the list shows when it is read
};

void PrintTo(const WorkbookCase& c, std::ostream* os) { *os << c.name; }

class ManySmallThings : public dolvi::e2e::DemoLibraryTest, public ::testing::WithParamInterface<WorkbookCase> {};

TEST_P(ManySmallThings, IsReadOrRefusedNamingTheBoundWithinBoundedTimeAndMemory)
{
    const WorkbookCase& c = GetParam();
    const QString file = dir.filePath(QStringLiteral("many.xlsx"));
    QString log;
    ASSERT_TRUE(dolvi::workbooks::runPython(file, QString::fromLatin1(c.pieces) + dolvi::workbooks::kPiecesWorkbook, &log)) << log.toStdString();
    EXPECT_LT(QFileInfo(file).size(), 100 * 1024);

    const bool refused = *c.refusal != '\0';
    // A list read shows its last row; a refusal is answered.
    const QString outcome = refused ? QStringLiteral("answer \"OK\"\n")
                                    : QStringLiteral("choose KUVO devicesTableView row %1\necho the list is shown\n")
                                          .arg(c.records);
    const QString script = QStringLiteral("command KUVO\n"
                                          "wait shown KUVO\n"
                                          "tab KUVO tabWidget \"External Sources\"\n"
                                          "click KUVO LoadExcelBtn\n"
                                          "file \"%1\"\n"
                                          "%2"
                                          "close KUVO\n")
                               .arg(file, outcome);
    QString output;
    const long long cpuBefore = dolvi::e2e::ChildrenCpuMs();
    // The costs are said whether the run went through or not.
    EXPECT_TRUE(dolvi::e2e::runHost(dir, QStringLiteral("run.script"), script, {QStringLiteral("--new"), dir.filePath(QStringLiteral("d.dxf")), QStringLiteral("--echo")}, output, kAddressSpaceKiB))
        << output.toStdString();
    const long long cpuMs = dolvi::e2e::ChildrenCpuMs() - cpuBefore;
    RecordProperty("host_cpu_ms", std::to_string(cpuMs));
    RecordProperty("children_peak_kib", std::to_string(dolvi::e2e::ChildrenPeakKiB()));
    EXPECT_LE(cpuMs, kCpuBoundMs) << "processor time of the host run, in ms";
    EXPECT_LT(dolvi::e2e::ChildrenPeakKiB(), dolvi::e2e::kHostPeakBoundKiB) << "peak resident size in KiB";
    if (refused)
        EXPECT_TRUE(output.contains(QString::fromUtf8(c.refusal))) << output.toStdString();
    else
        EXPECT_TRUE(output.contains(QStringLiteral("the list is shown"))) << output.toStdString();
}

// The shared string index 5: one text of 32,767 characters.
#define LONG_STRING "strings = [(b'<si><t>' + b'x' * 32767 + b'</t></si>', 1)]\n"
// A row of the known device: Vireo, VF-TX1, 1.
#define KNOWN_CELLS "<c t=\"s\"><v>3</v></c><c t=\"s\"><v>4</v></c><c><v>1</v></c>"
#define LONG_CELL "<c t=\"s\"><v>5</v></c>"
#define TEXT_BOUND                                                                                                    \
    "Sheet \"Sheet1\" holds more than 76500000 characters in its header row and its columns \"Manufacturer\", "      \
    "\"Model\" and \"Quantity\" (a shared string counts once for each cell that names it); a sheet is read with at " \
    "most 76500000. The workbook was not read."

INSTANTIATE_TEST_SUITE_P(
    Workbooks, ManySmallThings,
    ::testing::Values(
        // 12,000,000 empty shared strings, one header row.
        WorkbookCase{"TwelveMillionEmptySharedStrings", "strings = [(b'<si/>', 12000000)]\nrows = []\n",
                     "The workbook holds more than 1000000 shared strings; a workbook is read with at most 1000000. "
                     "The workbook was not read.", 0},
        // 420,000 rows of one known device, their cells without references.
        WorkbookCase{"FourHundredTwentyThousandRows",
                     "strings = []\nrows = [(b'<row><c t=\"s\"><v>3</v></c><c t=\"s\"><v>4</v></c><c><v>1</v></c>"
                     "</row>', 420000)]\n",
                     "Sheet \"Sheet1\" holds more than 100000 rows with values; a sheet is read with at most 100000. "
                     "The workbook was not read.", 0},
        // A 3 KB file: 20,000 rows of the known device, each with a remark
        // naming one string of 32,767 characters. Only the three columns of
        // the list are kept: the remarks cost nothing.
        WorkbookCase{"LongStringNamedByTwentyThousandRemarks",
                     LONG_STRING "rows = [(b'<row>" KNOWN_CELLS LONG_CELL "</row>', 20000)]\n", "", 20000},
        // The same string named by 20,000 cells of the Model column: the
        // models would be 655 million characters.
        WorkbookCase{"LongStringAsTheModelOfTwentyThousandRows",
                     LONG_STRING "rows = [(b'<row><c t=\"s\"><v>3</v></c>" LONG_CELL "<c><v>1</v></c></row>', 20000)]\n",
                     TEXT_BOUND, 0},
        // A 78 KB file of 1,500,240 cells naming the long string: 94 rows of
        // the known device, each with 15,957 remarks.
        WorkbookCase{"OneAndAHalfMillionCellsNamingALongString",
                     LONG_STRING "rows = [(b'<row>" KNOWN_CELLS "' + b'" LONG_CELL "' * 15957 + b'</row>', 94)]\n",
                     "", 94},
        // The three fields of 99,999 rows name the long string.
        WorkbookCase{"NinetyNineThousandRowsOfThreeLongFields",
                     LONG_STRING "rows = [(b'<row>" LONG_CELL LONG_CELL LONG_CELL "</row>', 99999)]\n", TEXT_BOUND, 0},
        // The largest list the bound lets through: 99,999 rows whose three
        // fields are 255 characters each.
        WorkbookCase{"NinetyNineThousandRowsOfThreeFieldsOf255Characters",
                     "strings = [(b'<si><t>' + bytes([c]) * 255 + b'</t></si>', 1) for c in b'MNQ']\n"
                     "rows = [(b'<row><c t=\"s\"><v>5</v></c><c t=\"s\"><v>6</v></c><c t=\"s\"><v>7</v></c></row>', "
                     "99999)]\n",
                     "", 99999},
        // One custom number format of 20,000,000 characters ("0." and
        // zeros), named by 30 styles and by the quantities of 30 rows.
        WorkbookCase{"TwentyMillionCharacterNumberFormat",
                     "strings = []\n"
                     "styles = (b'<?xml version=\"1.0\"?><styleSheet xmlns=\"http://schemas.openxmlformats.org/"
                     "spreadsheetml/2006/main\"><numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"0.' + "
                     "b'0' * (20000000 - 2) + b'\"/></numFmts><cellXfs count=\"31\"><xf numFmtId=\"0\"/>' + "
                     "b'<xf numFmtId=\"164\" applyNumberFormat=\"1\"/>' * 30 + b'</cellXfs></styleSheet>')\n"
                     "rows = [(b'<row><c t=\"s\"><v>3</v></c><c t=\"s\"><v>4</v></c><c s=\"%d\"><v>1</v></c></row>' "
                     "% s, 1) for s in range(1, 31)]\n",
                     "", 30}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace test_e2e_workbooks_alone
