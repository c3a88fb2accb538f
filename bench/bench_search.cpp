// The library browser's search over all libraries, typed into the search
// field, on generated libraries of 50 and of 500 manufacturer files with 200
// devices each, beside the floor: open each file read-only and run one prepared
// LIKE query over Full_Table (see FLOORS.md). Goal: the search within 1.5x of
// the floor at both sizes. Every search replaces the list's model: the models
// left on the list view after the run are counted ("models", must stay 1), and
// so is the growth of the resident size over the run. The ratios are printed
// at the end.
#include "benchreport.h"
#include "demolibrary.h"
#include "testenv.h"

#include "GUI/SqliteMethods/sqlitemethods.h"
#include "GUI/kuvo/dolvidevicesselectwidget.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCoreApplication>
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

#include <unistd.h>

namespace {

constexpr int kDevicesPerMaker = 200;
// Ten models of each maker match: DEV-010 to DEV-019.
const char* const kSearch = "dev-01";

std::string MakerName(int i)
{
    char name[32];
    std::snprintf(name, sizeof name, "Maker %03d", i);
    return name;
}

bool BuildLibraries(int makers)
{
    const QString folder = dolvi::testlib::libraryFolder();
    dolvi::testlib::removeLibraryFolder();
    if (!QDir().mkpath(folder))
        return false;
    for (int m = 0; m < makers; ++m) {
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
int builtMakers = 0;

// The libraries of `makers` files and a browser over them, made when a case of
// another size comes first.
bool UseLibraries(int makers)
{
    if (builtMakers == makers)
        return true;
    browser.reset();
    builtMakers = 0;
    if (!BuildLibraries(makers))
        return false;
    browser = std::make_unique<DolviDevicesSelectWidget>();
    browser->findChild<QCheckBox*>("SearchEverywhereCheckBox")->setChecked(true);
    builtMakers = makers;
    return true;
}

// The resident size of the process in kilobytes; 0 when unknown.
long ResidentKilobytes()
{
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f)
        return 0;
    long pages = 0, resident = 0;
    const bool read = std::fscanf(f, "%ld %ld", &pages, &resident) == 2;
    std::fclose(f);
    return read ? resident * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

void BM_SearchAllLibraries(benchmark::State& state)
{
    const int makers = static_cast<int>(state.range(0));
    if (!UseLibraries(makers)) {
        state.SkipWithError("the libraries could not be built");
        return;
    }
    const long residentBefore = ResidentKilobytes();
    auto* field = browser->findChild<QPlainTextEdit*>("SearchDeviceTextBox");
    auto* list = browser->findChild<QListView*>("devicesListView");
    for (auto _ : state) {
        // Each keystroke runs one search; clearing the field first costs the
        // browser a reload of nothing (no row is current), so it is left in.
        field->setPlainText(QString());
        field->setPlainText(QString::fromLatin1(kSearch));
        benchmark::DoNotOptimize(list->model());
        // What the event loop does between keystrokes: models let go are freed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    state.counters["models"] = static_cast<double>(list->findChildren<QAbstractItemModel*>().size());
    state.counters["rss_growth_kB"] = static_cast<double>(ResidentKilobytes() - residentBefore);
    if (list->model() == nullptr || list->model()->rowCount() != makers * 10)
        state.SkipWithError("the search did not find the ten models of every maker");
}

void BM_SearchFloor(benchmark::State& state)
{
    const int makers = static_cast<int>(state.range(0));
    if (!UseLibraries(makers)) {
        state.SkipWithError("the libraries could not be built");
        return;
    }
    const std::string folder = SqliteMethods::LibraryFolder();
    int rows = 0;
    for (auto _ : state) {
        rows = 0;
        for (int m = 0; m < makers; ++m) {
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
    if (rows != makers * 10)
        state.SkipWithError("the floor query did not find the ten models of every maker");
}

// Each size's cases together: the libraries are built once per size.
BENCHMARK(BM_SearchAllLibraries)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchFloor)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchAllLibraries)->Arg(500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchFloor)->Arg(500)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    dolvi::testenv::prepareProcess();
    QApplication app(argc, argv);
    // Short runs are dominated by the noise of a shared machine: unless told
    // otherwise, every case runs for at least two seconds.
    benchreport::RecordingReporter reporter;
    benchreport::RunBenchmarks(argc, argv, reporter, "2");
    std::printf("\nSearch in all libraries / floor (goal <= 1.5)\n");
    for (const char* size : {"50", "500"})
        std::printf("  %3s files: wall %.2f   cpu %.2f\n", size,
                    benchreport::Ratio(reporter.real, std::string("BM_SearchAllLibraries/") + size,
                                       std::string("BM_SearchFloor/") + size),
                    benchreport::Ratio(reporter.cpu, std::string("BM_SearchAllLibraries/") + size,
                                       std::string("BM_SearchFloor/") + size));
    benchmark::Shutdown();
    browser.reset();
    dolvi::testlib::removeLibraryFolder();
    return 0;
}
