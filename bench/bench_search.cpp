// The library browser's search over all libraries, typed into the search
// field, on generated libraries of 50 manufacturer files with 200 devices each,
// beside the floor: open each file read-only and run one prepared LIKE query
// over Full_Table. Target: the search within 2x of the floor. The ratio is
// printed at the end.
#include "benchreport.h"
#include "demolibrary.h"
#include "testenv.h"

#include "GUI/SqliteMethods/sqlitemethods.h"
#include "GUI/kuvo/dolvidevicesselectwidget.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QListView>
#include <QPlainTextEdit>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kMakers = 50;
constexpr int kDevicesPerMaker = 200;
// Ten models of each maker match: DEV-010 to DEV-019.
const char* const kSearch = "dev-01";

std::string MakerName(int i)
{
    char name[32];
    std::snprintf(name, sizeof name, "Maker %02d", i);
    return name;
}

bool BuildLibraries()
{
    const QString folder = dolvi::testlib::libraryFolder();
    dolvi::testlib::removeLibraryFolder();
    if (!QDir().mkpath(folder))
        return false;
    for (int m = 0; m < kMakers; ++m) {
        const std::string maker = MakerName(m);
        std::string sql =
            "CREATE TABLE Full_Table (Manufacturer TEXT, Model TEXT, Manuf TEXT, Mod TEXT, Sysname TEXT, INs TEXT, "
            "OUTs TEXT, Power TEXT, Options TEXT, Type TEXT, Options_Hard TEXT, User TEXT, Comment TEXT);"
            "CREATE TABLE Options (Manufacturer TEXT, Model TEXT, Comment TEXT, OptName TEXT);"
            "CREATE TABLE Options_Hard (Manufacturer TEXT, Model TEXT, INs TEXT, OUTs TEXT, Comment TEXT, Power "
            "TEXT, OptName TEXT);"
            "CREATE TABLE Devices (Model TEXT);BEGIN;";
        for (int d = 0; d < kDevicesPerMaker; ++d) {
            char model[16];
            std::snprintf(model, sizeof model, "DEV-%03d", d);
            sql += "INSERT INTO Full_Table VALUES ('" + maker + "', '" + model + "', '" + maker + "', '" + model +
                   "', 'D', 'VideoD:2_HDMI(In)\\LAN:1_RJ45(Net)', 'VideoD:1_HDMI(Out)', '10', '', 'Device', '', "
                   "'', 'generated device');INSERT INTO Devices VALUES ('" + model + "');";
        }
        sql += "COMMIT;";
        if (!dolvi::testlib::runSql(folder + "/" + QString::fromStdString(maker) + ".xml", sql))
            return false;
    }
    return true;
}

std::unique_ptr<DolviDevicesSelectWidget> browser;

void BM_SearchAllLibraries(benchmark::State& state)
{
    auto* field = browser->findChild<QPlainTextEdit*>("SearchDeviceTextBox");
    auto* list = browser->findChild<QListView*>("devicesListView");
    for (auto _ : state) {
        // Each keystroke runs one search; clearing the field first costs the
        // browser a reload of nothing (no row is current), so it is left in.
        field->setPlainText(QString());
        field->setPlainText(QString::fromLatin1(kSearch));
        benchmark::DoNotOptimize(list->model());
    }
    if (list->model() == nullptr || list->model()->rowCount() != kMakers * 10)
        state.SkipWithError("the search did not find the ten models of every maker");
}

void BM_SearchFloor(benchmark::State& state)
{
    const std::string folder = SqliteMethods::LibraryFolder();
    int rows = 0;
    for (auto _ : state) {
        rows = 0;
        for (int m = 0; m < kMakers; ++m) {
            const std::string path = folder + "/" + MakerName(m) + ".xml";
            sqlite3* db = nullptr;
            if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
                sqlite3_stmt* st = nullptr;
                if (sqlite3_prepare_v2(db,
                                       "SELECT Model FROM Full_Table WHERE upper(Model) LIKE '%' || ?1 || '%' "
                                       "ORDER BY Model",
                                       -1, &st, nullptr) == SQLITE_OK) {
                    sqlite3_bind_text(st, 1, "DEV-01", -1, SQLITE_STATIC);
                    while (sqlite3_step(st) == SQLITE_ROW) {
                        benchmark::DoNotOptimize(sqlite3_column_text(st, 0));
                        ++rows;
                    }
                }
                sqlite3_finalize(st);
            }
            sqlite3_close(db);
        }
    }
    if (rows != kMakers * 10)
        state.SkipWithError("the floor query did not find the ten models of every maker");
}

BENCHMARK(BM_SearchAllLibraries)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchFloor)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    dolvi::testenv::prepareProcess();
    QApplication app(argc, argv);
    if (!BuildLibraries()) {
        std::fprintf(stderr, "bench_search: the libraries could not be built\n");
        return 1;
    }
    browser = std::make_unique<DolviDevicesSelectWidget>();
    browser->findChild<QCheckBox*>("SearchEverywhereCheckBox")->setChecked(true);

    // Short runs are dominated by the noise of a shared machine: unless told
    // otherwise, every case runs for at least two seconds.
    benchreport::RecordingReporter reporter;
    benchreport::RunBenchmarks(argc, argv, reporter, "2");
    std::printf("\nSearch in all libraries / floor (target <= 2): wall %.2f   cpu %.2f\n",
                benchreport::Ratio(reporter.real, "BM_SearchAllLibraries", "BM_SearchFloor"),
                benchreport::Ratio(reporter.cpu, "BM_SearchAllLibraries", "BM_SearchFloor"));
    benchmark::Shutdown();
    browser.reset();
    dolvi::testlib::removeLibraryFolder();
    return 0;
}
