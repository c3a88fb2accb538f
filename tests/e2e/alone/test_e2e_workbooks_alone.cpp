// Workbooks of many small things through the main window's "Load Excel", each
// run alone: a file under 100 KB that unpacks to millions of shared strings or
// rows is refused, naming the bound it passes, within 5 s of processor time
// and 512 MiB (more under the address sanitizer).
#include "e2e_support.h"
#include "workbooks.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <ostream>

namespace test_e2e_workbooks_alone {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr long long kCpuBoundMs = 30 * 5000;
#else
constexpr long long kCpuBoundMs = 5000;
#endif

struct WorkbookCase {
    const char* name;
    const char* pieces;  // Python: the values of `strings` and `rows`
    const char* refusal;
};

void PrintTo(const WorkbookCase& c, std::ostream* os) { *os << c.name; }

class ManySmallThings : public dolvi::e2e::DemoLibraryTest, public ::testing::WithParamInterface<WorkbookCase> {};

TEST_P(ManySmallThings, IsRefusedNamingTheBoundWithinBoundedTimeAndMemory)
{
    const WorkbookCase& c = GetParam();
    const QString file = dir.filePath(QStringLiteral("many.xlsx"));
    QString log;
    ASSERT_TRUE(dolvi::workbooks::runPython(file, QString::fromLatin1(c.pieces) + dolvi::workbooks::kPiecesWorkbook, &log)) << log.toStdString();
    EXPECT_LT(QFileInfo(file).size(), 100 * 1024);

    const QString script = QStringLiteral("command KUVO\n"
                                          "wait shown KUVO\n"
                                          "tab KUVO tabWidget \"External Sources\"\n"
                                          "click KUVO LoadExcelBtn\n"
                                          "file \"%1\"\n"
                                          "answer \"OK\"\n"
                                          "close KUVO\n")
                               .arg(file);
    QString output;
    const long long cpuBefore = dolvi::e2e::ChildrenCpuMs();
    ASSERT_TRUE(dolvi::e2e::runHost(dir, QStringLiteral("run.script"), script, {QStringLiteral("--new"), dir.filePath(QStringLiteral("d.dxf")), QStringLiteral("--echo")}, output))
        << output.toStdString();
    const long long cpuMs = dolvi::e2e::ChildrenCpuMs() - cpuBefore;
    EXPECT_LE(cpuMs, kCpuBoundMs) << "processor time of the host run, in ms";
    EXPECT_LT(dolvi::e2e::ChildrenPeakKiB(), dolvi::e2e::kHostPeakBoundKiB) << "peak resident size in KiB";
    EXPECT_TRUE(output.contains(QString::fromUtf8(c.refusal))) << output.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Workbooks, ManySmallThings,
    ::testing::Values(
        // 12,000,000 empty shared strings, one header row.
        WorkbookCase{"TwelveMillionEmptySharedStrings", "strings = [(b'<si/>', 12000000)]\nrows = []\n",
                     "The workbook holds more than 1000000 shared strings; a workbook is read with at most 1000000. "
                     "The workbook was not read."},
        // 420,000 rows of one known device, their cells without references.
        WorkbookCase{"FourHundredTwentyThousandRows",
                     "strings = []\nrows = [(b'<row><c t=\"s\"><v>3</v></c><c t=\"s\"><v>4</v></c><c><v>1</v></c>"
                     "</row>', 420000)]\n",
                     "Sheet \"Sheet1\" holds more than 100000 rows with values; a sheet is read with at most 100000. "
                     "The workbook was not read."}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace test_e2e_workbooks_alone
