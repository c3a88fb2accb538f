// The equipment list's Excel export on 10,000 rows over 200 models of one
// manufacturer, with 10 library parameters per model in the shared parameters
// database and 2 project attributes per row in the project database. Timed:
// the export with the file name given (reading both databases, writing and
// closing the workbook). Floor: libxlsxwriter alone streaming the same cells
// with the same formats and widths, as the export does: the header row first,
// each row written out when the next starts, the widths at the close (see
// FLOORS.md). A user exports once, so the
// cases that matter are cold: each cold run is the first and only one of a
// child process this program starts, export and floor in turn, three pairs,
// and the median of the three ratios is printed. Warm: in this process, a fixed
// number of iterations, the median of all but the first; and the two timed in
// turn, the median of the pairs' ratios. Goals: export cold within 2x of the
// floor's cold, warm (in turn) within 1.3x of the floor's warm. Also
// printed: how far the export's peak resident memory rises over the process's
// with its rows made, each in a child process: the writer's figure, 10,000
// and 100,000 rows against one project database of 100,000 devices (about
// the same at both, within 1.5x), and the export's, 10,000 rows against a
// project of 10,000 devices and 100,000 against one of 100,000 (no goal: the
// export holds the whole project's values). The ratios are printed at the end.
#include "bench_support.h"
#include "benchreport.h"
#include "peakmemory.h"

#include "Classes/Excel/ExcelExport.h"
#include "GUI/SqliteMethods/sqlitemethods.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <malloc.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using dolvi::bench::ColdRun;
using dolvi::bench::ExportCells;
using dolvi::bench::LoadCells;
using dolvi::bench::ProcessCpuSeconds;
using dolvi::bench::RunSelf;
using dolvi::bench::SaveCells;
using dolvi::bench::WriteFloor;

constexpr int kRows = 10000;
constexpr int kModels = 200;
constexpr int kLibraryParameters = 10;
constexpr int kProjectAttributes = 2;

const char* const kTables =
    "CREATE TABLE IF NOT EXISTS Parameters (id INTEGER PRIMARY KEY AUTOINCREMENT, parameter VARCHAR(200));"
    "CREATE TABLE IF NOT EXISTS Devices (id INTEGER PRIMARY KEY AUTOINCREMENT, sysname STRING, manufacturer STRING, "
    "model STRING, value STRING, parameter INTEGER, FOREIGN KEY(parameter) REFERENCES Parameters(id));";

struct Fixture {
    // The folder of the databases and the workbooks; a child process gets the
    // folder of its parent's fixture.
    QString folder;
    QString library;
    QString project;     // values for the kRows devices of the rows
    QString allProject;  // values for 10 * kRows devices, for the memory figures
    QList<EquipmentItem> items;
    // What the floor writes: the header row, then the rows, and the widths.
    ExportCells cells;
};
std::unique_ptr<Fixture> fixture;

QString ModelName(int m)
{
    return QString::asprintf("AX-%03d", m);
}

// Fills a database in one transaction with bound inserts.
bool Fill(const QString& path, const std::vector<std::string>& names,
          const std::vector<std::vector<std::string>>& devices)
{
    sqlite3* db = nullptr;
    if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK)
        return false;
    bool ok = sqlite3_exec(db, kTables, nullptr, nullptr, nullptr) == SQLITE_OK &&
              sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_stmt* name = nullptr;
    sqlite3_stmt* device = nullptr;
    ok = ok && sqlite3_prepare_v2(db, "INSERT INTO Parameters(parameter) VALUES (?1)", -1, &name, nullptr) == SQLITE_OK;
    ok = ok && sqlite3_prepare_v2(db, "INSERT INTO Devices(sysname, manufacturer, model, value, parameter) "
                                      "VALUES (?1, ?2, ?3, ?4, ?5)",
                                  -1, &device, nullptr) == SQLITE_OK;
    for (size_t i = 0; ok && i < names.size(); ++i) {
        sqlite3_bind_text(name, 1, names[i].c_str(), -1, SQLITE_TRANSIENT);
        ok = sqlite3_step(name) == SQLITE_DONE;
        sqlite3_reset(name);
    }
    for (size_t i = 0; ok && i < devices.size(); ++i) {
        for (int c = 0; c < 5; ++c)
            sqlite3_bind_text(device, c + 1, devices[i][size_t(c)].c_str(), -1, SQLITE_TRANSIENT);
        ok = sqlite3_step(device) == SQLITE_DONE;
        sqlite3_reset(device);
    }
    sqlite3_finalize(name);
    sqlite3_finalize(device);
    ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

// The export's rows, as the equipment list gives them (no database is read).
QList<EquipmentItem> Items(int rows = kRows)
{
    QList<EquipmentItem> items;
    for (int i = 0; i < rows; ++i) {
        EquipmentItem e;
        e.Type = "Device";
        e.Number = QString::number(i + 1);
        e.Sysname = QString::asprintf("D%05d", i);
        e.Manufacturer = "Altamira Audio";
        e.Model = ModelName(i % kModels);
        e.Description = "Eight-channel amplifier, model " + e.Model;
        e.Quantity = "1";
        e.Power = "450";
        e.Location = QString::asprintf("Rack %d, Unit %d, FRONT", i / 40 + 1, i % 40 + 1);
        e.IP = QString::asprintf("10.0.%d.%d", i / 250, i % 250 + 1);
        items << e;
    }
    return items;
}

void SetPaths(Fixture& f, const QString& folder)
{
    f.folder = folder;
    f.library = folder + "/Parameters.sqlite3";
    f.project = folder + "/DolviParameters.sqlite3";
    f.allProject = folder + "/all/DolviParameters.sqlite3";
}

// The floor's cells, for the floor's child processes.
std::string CellsFile(const Fixture& f)
{
    return (f.folder + "/cells.txt").toStdString();
}

bool Build(Fixture& f)
{
    std::vector<std::string> libraryNames, projectNames;
    for (int p = 0; p < kLibraryParameters; ++p)
        libraryNames.push_back("Library parameter " + std::to_string(p + 1));
    for (int p = 0; p < kProjectAttributes; ++p)
        projectNames.push_back("Project attribute " + std::to_string(p + 1));

    std::vector<std::vector<std::string>> libraryRows;
    for (int m = 0; m < kModels; ++m)
        for (int p = 0; p < kLibraryParameters; ++p)
            libraryRows.push_back({"", "Altamira Audio", ModelName(m).toStdString(),
                                   std::to_string(m * 0.5 + p), std::to_string(p + 1)});
    // The project's values: two for every device, the first kRows in the
    // rows' own project, all of them in the project of 10 * kRows devices.
    std::vector<std::vector<std::string>> projectRows;
    const QList<EquipmentItem> all = Items(10 * kRows);
    for (qsizetype i = 0; i < all.size(); ++i) {
        const EquipmentItem& e = all.at(i);
        for (int p = 0; p < kProjectAttributes; ++p)
            projectRows.push_back({e.Sysname.toStdString(), e.Manufacturer.toStdString(), e.Model.toStdString(),
                                   "Room " + std::to_string(i % 17) + " note " + std::to_string(p),
                                   std::to_string(p + 1)});
    }
    f.items = Items();
    const std::vector<std::vector<std::string>> ownRows(projectRows.begin(),
                                                        projectRows.begin() + kRows * kProjectAttributes);
    if (!QDir().mkpath(f.folder + "/all") || !Fill(f.library, libraryNames, libraryRows) ||
        !Fill(f.project, projectNames, ownRows) || !Fill(f.allProject, projectNames, projectRows))
        return false;

    // The floor's cells: what the export writes, taken from one export run.
    f.cells = dolvi::bench::ExportCellsOf(f.items, f.library, f.project);
    return SaveCells(f.cells, CellsFile(f)) && f.cells.rows.size() == size_t(kRows + 1) &&
           f.cells.rows[1].size() == size_t(10 + kLibraryParameters + kProjectAttributes) &&
           !f.cells.rows[1][10].empty() && !f.cells.rows[1].back().empty();
}

// The export leaves the items as they are: every run writes the same list.
bool Export(const Fixture& f, const QString& file)
{
    return ExcelExport::ExportEquipmentList(f.items, f.library, f.project, file).written;
}

void BM_ExportEquipment(benchmark::State& state)
{
    const QString file = fixture->folder + "/export.xlsx";
    for (auto _ : state) {
        bool written = false;
        {
            benchreport::Lap lap("BM_ExportEquipment");
            written = Export(*fixture, file);
        }
        if (!written)
            state.SkipWithError("the export failed");
    }
}

void BM_LibxlsxwriterFloor(benchmark::State& state)
{
    const std::string file = (fixture->folder + "/floor.xlsx").toStdString();
    for (auto _ : state) {
        bool written = false;
        {
            benchreport::Lap lap("BM_LibxlsxwriterFloor");
            written = WriteFloor(fixture->cells, file);
        }
        if (!written)
            state.SkipWithError("the floor's workbook failed");
    }
}

// The export and the floor in turn in one process, one of each per
// iteration, which goes first alternating: the two laps of a pair meet the
// same state of the heap and of the machine (see PairedWarm). The warm goal's
// figure.
const char* const kExportInTurn = "BM_ExportInTurn/export";
const char* const kFloorInTurn = "BM_ExportInTurn/floor";

void BM_ExportInTurn(benchmark::State& state)
{
    const QString exportFile = fixture->folder + "/export.xlsx";
    const std::string floorFile = (fixture->folder + "/floor.xlsx").toStdString();
    bool exportFirst = true, written = true;
    for (auto _ : state) {
        benchreport::LapPair(
            kExportInTurn, [&] { written = Export(*fixture, exportFile) && written; }, kFloorInTurn,
            [&] { written = WriteFloor(fixture->cells, floorFile) && written; }, exportFirst);
        exportFirst = !exportFirst;
        if (!written) {
            state.SkipWithError("the export or the floor's workbook failed");
            break;
        }
    }
}

// Warm: fixed iterations, the first of each left out.
BENCHMARK(BM_ExportEquipment)->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK(BM_LibxlsxwriterFloor)->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK(BM_ExportInTurn)->Unit(benchmark::kMillisecond)->Iterations(15);

// ---- cold: the first and only run of a child process

constexpr const char* kColdOption = "--cold";

// In the child: `what` ("export" or "floor") once on the parent's fixture in
// `folder`, its wall and processor seconds printed on one line. The export's
// rows are made here and the floor's cells read from the parent's file before
// the clock starts; nothing of the export runs before it.
int RunColdChild(const std::string& what, const QString& folder)
{
    Fixture f;
    SetPaths(f, folder);
    bool ok = what == "export" || what == "floor";
    if (what == "export")
        f.items = Items();
    else
        ok = ok && LoadCells(f.cells, CellsFile(f));
    if (!ok)
        return 2;
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = ProcessCpuSeconds();
    ok = what == "export" ? Export(f, folder + "/cold-export.xlsx")
                          : WriteFloor(f.cells, (folder + "/cold-floor.xlsx").toStdString());
    const double cpu = ProcessCpuSeconds() - cpuStart;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!ok)
        return 1;
    std::printf("%.6f %.6f\n", wall, cpu);
    return 0;
}

constexpr const char* kMemoryOption = "--memory";

// In the child: how far the peak resident memory rises over what the process
// holds with `rows` rows made, while the export writes them (the parent's
// library read as in every export, and its project of kRows devices, or with
// "all" that of 10 * kRows), in KiB. what: "<rows>" or "<rows>:all".
int RunMemoryChild(const std::string& what, const QString& folder)
{
    Fixture f;
    SetPaths(f, folder);
    const int rows = std::atoi(what.c_str());
    if (what.find(":all") != std::string::npos)
        f.project = f.allProject;
    f.items = Items(rows);
    bool ok = false;
    const long growth = dolvi::testing::PeakGrowthKiB([&] { ok = Export(f, folder + "/memory-export.xlsx"); });
    if (!ok)
        return 1;
    std::printf("%ld\n", growth);
    return 0;
}

// Starts this program as a child with the option and argument and the
// fixture's folder, and gives its output.
std::string RunChild(const char* option, const std::string& what, bool& ok)
{
    return RunSelf({option, what, fixture->folder.toStdString()}, ok);
}

// Starts this program as a child on one cold case and reads its line.
ColdRun StartColdChild(const std::string& what)
{
    ColdRun run;
    bool ok = false;
    const std::string line = RunChild(kColdOption, what, ok);
    if (!ok || std::sscanf(line.c_str(), "%lf %lf", &run.wall, &run.cpu) != 2)
        return ColdRun{};
    return run;
}

// The peak memory growth of an export of `rows` rows in a child, against the
// project of kRows devices or (allProject) of 10 * kRows; -1 when it failed.
long MemoryGrowthKiB(int rows, bool allProject)
{
    bool ok = false;
    const std::string line = RunChild(kMemoryOption, std::to_string(rows) + (allProject ? ":all" : ""), ok);
    long kib = -1;
    if (!ok || std::sscanf(line.c_str(), "%ld", &kib) != 1)
        return -1;
    return kib;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], kColdOption) == 0)
        return RunColdChild(argv[2], QString::fromLocal8Bit(argv[3]));
    if (argc == 4 && std::strcmp(argv[1], kMemoryOption) == 0)
        return RunMemoryChild(argv[2], QString::fromLocal8Bit(argv[3]));

    QTemporaryDir dir;
    fixture = std::make_unique<Fixture>();
    SetPaths(*fixture, dir.path());
    if (!dir.isValid() || !Build(*fixture)) {
        std::fprintf(stderr, "bench_export: the fixture could not be built\n");
        return 1;
    }
    benchreport::RecordingReporter reporter;
    benchreport::RunBenchmarks(argc, argv, reporter);

    // Cold: export and floor in turn, each the first run of a process of its
    // own, which goes first alternating; single pairs spread too widely for
    // fewer than seven.
    constexpr int kPairs = 7;
    std::vector<ColdRun> exports, floors;
    for (int pair = 0; pair < kPairs; ++pair) {
        if (pair % 2 == 0) {
            exports.push_back(StartColdChild("export"));
            floors.push_back(StartColdChild("floor"));
        } else {
            floors.push_back(StartColdChild("floor"));
            exports.push_back(StartColdChild("export"));
        }
    }

    using benchreport::Clock;
    const std::string e = "BM_ExportEquipment", f = "BM_LibxlsxwriterFloor";
    std::printf("\nExport / floor (goals: cold <= 2, warm <= 1.3)\n");
    for (const auto& [name, clock] : {std::make_pair("wall", Clock::Wall), std::make_pair("cpu ", Clock::Cpu)}) {
        std::vector<double> ratios;
        std::printf("  %s cold in %d pairs of child processes, export ms / floor ms = ratio", name, kPairs);
        for (int pair = 0; pair < kPairs; ++pair) {
            const double x = clock == Clock::Wall ? exports[size_t(pair)].wall : exports[size_t(pair)].cpu;
            const double y = clock == Clock::Wall ? floors[size_t(pair)].wall : floors[size_t(pair)].cpu;
            ratios.push_back(benchreport::LapRatio(x, y));
            std::printf("  %.1f / %.1f = %.2f", 1e3 * x, 1e3 * y, ratios.back());
        }
        std::printf("\n  %s export warm %.1f ms; floor warm %.1f ms;   cold/cold (median): %6.2f   "
                    "warm/warm: %6.2f   warm/warm in turn, median of pairs: %6.2f\n",
                    name, 1e3 * benchreport::Warm(e, clock), 1e3 * benchreport::Warm(f, clock), benchreport::Median(ratios),
                    benchreport::LapRatio(benchreport::Warm(e, clock), benchreport::Warm(f, clock)),
                    benchreport::PairedWarm(kExportInTurn, kFloorInTurn, clock));
    }
    const long fewAll = MemoryGrowthKiB(kRows, true), many = MemoryGrowthKiB(10 * kRows, true);
    const long fewOwn = MemoryGrowthKiB(kRows, false);
    std::printf("\nPeak memory growth over the rows made, each export in a child process (goal: the writer's "
                "100000 rows / 10000 rows <= 1.5; the export's has none)\n"
                "  mem  writer's, both against a project of 100000 devices, growth MiB at 10000 rows: %.1f   at "
                "100000 rows: %.1f   writer's 100000/10000: %.2f\n"
                "  mem  export's, each against a project of its size, growth MiB at 10000 rows with 10000 devices: "
                "%.1f   export's 100000/10000 with projects of their size: %.2f\n",
                fewAll / 1024.0, many / 1024.0, fewAll > 0 ? double(many) / double(fewAll) : -1.0, fewOwn / 1024.0,
                fewOwn > 0 ? double(many) / double(fewOwn) : -1.0);
    benchmark::Shutdown();
    fixture.reset();
    return 0;
}
