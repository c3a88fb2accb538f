// Long model names through the main window, each run alone: a library whose
// group or device table reads a 27,000-character model name in each of its
// 2,300 rows (a column added with a long default) lists the names cut; the
// cut row of a second name that begins as the long one is chosen, in the
// group and in "Search in all databases" over fifty such libraries after
// three keys, and placed. The saved drawing, read by ezdxf, holds that very
// model. Each run stays within 5 s of processor time and 512 MiB (more under
// the address sanitizer).
#include "demolibrary.h"
#include "e2e_support.h"
#include "longnamelibraries.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace test_e2e_long_model_names_alone {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr long long kCpuBoundMs = 30 * 5000;
#else
constexpr long long kCpuBoundMs = 5000;
#endif

struct PlacementCase {
    const char* name;
    int makers;          // searched libraries besides the group's
    const char* choose;  // the steps that list the models and choose the second name's row
    const char* block;   // the placed block
    const char* model;   // its MODEL attribute
};

void PrintTo(const PlacementCase& c, std::ostream* os) { *os << c.name; }

class LongModelNames : public dolvi::e2e::HostTest, public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(LongModelNames, TheCutRowOfTheSecondNameIsPlacedWithinBoundedTimeAndMemory)
{
    const PlacementCase& c = GetParam();
    dolvi::testlib::removeLibraryFolder();
    const QString folder = dolvi::testlib::libraryFolder();
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(dolvi::testlib::runSql(folder + "/Groupco.xml", dolvi::testlib::groupLongNameLibrary()));
    for (int i = 1; i <= c.makers; ++i) {
        const QString maker = QString("Longco%1").arg(i, 2, 10, QChar('0'));
        ASSERT_TRUE(dolvi::testlib::runSql(folder + "/" + maker + ".xml",
                                           dolvi::testlib::searchedLongNameLibrary(maker.toStdString())));
    }
    const QString script = QStringLiteral("command KUVO\n"
                                          "wait shown KUVO\n"
                                          "%1"
                                          "click KUVO addToDrawingButton\n"
                                          "wait shown CheckUniqueNameMultiple\n"
                                          "type CheckUniqueNameMultiple SysnameTextBox \"LN\"\n"
                                          "click CheckUniqueNameMultiple pushButton_2\n"
                                          "move 40,40\n"
                                          "point 50,50\n"
                                          "wait shown KUVO\n"
                                          "close KUVO\n")
                               .arg(QString::fromUtf8(c.choose));
    QString output;
    const long long cpuBefore = dolvi::e2e::ChildrenCpuMs();
    ASSERT_TRUE(dolvi::e2e::runHost(dir, QStringLiteral("long.script"), script,
                                    {QStringLiteral("--new"), dir.filePath(QStringLiteral("long.dxf")),
                                     QStringLiteral("--save")},
                                    output))
        << output.toStdString();
    const long long cpuMs = dolvi::e2e::ChildrenCpuMs() - cpuBefore;
    RecordProperty("host_cpu_ms", std::to_string(cpuMs));
    RecordProperty("children_peak_kib", std::to_string(dolvi::e2e::ChildrenPeakKiB()));
    EXPECT_LE(cpuMs, kCpuBoundMs) << "processor time of the host run, in ms";
    EXPECT_LT(dolvi::e2e::ChildrenPeakKiB(), dolvi::e2e::kHostPeakBoundKiB) << "peak resident size in KiB";

    ASSERT_TRUE(dolvi::fixtures::ezdxfAvailable());
    QJsonObject doc;
    ASSERT_TRUE(dolvi::e2e::InspectSaved(dir.filePath(QStringLiteral("long.dxf")), doc));
    const QJsonArray modelspace = doc["modelspace"].toArray();
    EXPECT_EQ(modelspace.size(), 1);
    const QJsonObject placed = dolvi::e2e::InsertOf(modelspace, QString::fromUtf8(c.block));
    ASSERT_FALSE(placed.isEmpty()) << "no reference of " << c.block;
    EXPECT_EQ(dolvi::e2e::Attribs(placed)["MODEL"], QString::fromUtf8(c.model));
    EXPECT_EQ(dolvi::e2e::Attribs(placed)["SYSNAME"], "LN");
    dolvi::testlib::removeLibraryFolder();
}

INSTANTIATE_TEST_SUITE_P(
    Lists, LongModelNames,
    ::testing::Values(PlacementCase{"TheGroup", 0,
                                    "choose KUVO manufacturersComboBox \"Groupco\"\n"
                                    "choose KUVO groupsCombobox \"Cameras\"\n"
                                    "choose KUVO devicesListView row 2301\n",
                                    "Groupco_GC-TWO_1", "Groupco GC-TWO"},
                      // Groupco's own device table lists the long name once
                      // and the second name once: 2 hits before the fifty
                      // makers' 2,301 each.
                      PlacementCase{"TheSearchInAllOverFiftyLibraries", 50,
                                    "tick KUVO SearchEverywhereCheckBox on\n"
                                    "type KUVO SearchDeviceTextBox \"a\"\n"
                                    "type KUVO SearchDeviceTextBox \"ab\"\n"
                                    "type KUVO SearchDeviceTextBox \"abc\"\n"
                                    "choose KUVO devicesListView row 115052\n",
                                    "Longco50_LC-TWO_1", "Longco50 LC-TWO"}),
    [](const ::testing::TestParamInfo<PlacementCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace test_e2e_long_model_names_alone
