// The equipment export as the schemes manager makes it, on drawings of 10,000
// and 100,000 device blocks (a cable between every second pair, with labels;
// one model in four with a hard and a soft option) whose project database
// holds two values for every device. The window is opened and its equipment
// table filled before the clock starts. Timed: from reading the table's rows
// back (GetEquipmentItemsFromIndexes with no index: every row, in the table's
// order) to the workbook closed, written to a file name given in place of the
// save dialog (no dialog is timed). Floor: libxlsxwriter streaming the same
// cells with the same formats and widths from rows already in memory, as the
// export writes them (see FLOORS.md); the export's workbook and the floor's
// are compared cell by cell before anything is timed. Warm: the two in turn in
// this process, which goes first alternating, the median of the pairs' ratios
// (the first pair left out). Cold: the first export in a process of its own,
// the drawing made and the window opened in it before the clock starts,
// beside the floor in a process of its own, in alternated pairs; the median
// of the pairs' ratios. Goals: warm in turn and cold within 2x, at both sizes.
#include "bench_support.h"
#include "benchreport.h"
#include "drawingbuilders.h"
#include "testenv.h"

#include <hostsdk/host.h>
#include <hostsdk/testing.h>
#include "hostsdk.h"

#include "Classes/AutoCAD/DrawingScopes.h"
#include "Classes/AutoCAD/XDataClass.h"
#include "Classes/Excel/ExcelExport.h"
#include "GUI/SqliteMethods/sqlitemethods.h"
#include "GUI/dolvitablewidget/dolvitablewidget.h"
#include "GUI/schemesmanager/schemesmanager.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <xlsxwriter.h>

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
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using namespace dolvi::bench;

constexpr int kCableStep = 2;
constexpr int kProjectAttributes = 2;
constexpr int kSizes[] = {10000, 100000};

QString DrawingPath(const QString& folder, int devices)
{
    return folder + QString("/export%1/drawing.dwg").arg(devices);
}

// The drawing of `devices` blocks in a folder of its own, made the current
// document; the same in every process.
AcApDocument* MakeDrawing(const QString& folder, int devices)
{
    QDir().mkpath(QFileInfo(DrawingPath(folder, devices)).absolutePath());
    AcApDocument& doc = hostsdk::testing::newDocument(DrawingPath(folder, devices));
    AcDbDatabase* db = doc.database();
    DrawingScopes::DocumentLock lock(&doc);
    AddGrid(db, GridModels(), devices, kCableStep);
    return &doc;
}

QString ProjectPath(const QString& folder, int devices)
{
    return QFileInfo(DrawingPath(folder, devices)).absolutePath() + "/DolviParameters.sqlite3";
}

// The project database beside the drawing: two values for every device.
bool FillProject(const QString& folder, int devices)
{
    QDir().mkpath(QFileInfo(ProjectPath(folder, devices)).absolutePath());
    sqlite3* db = nullptr;
    if (sqlite3_open(ProjectPath(folder, devices).toUtf8().constData(), &db) != SQLITE_OK)
        return false;
    bool ok = sqlite3_exec(db,
                           "CREATE TABLE Parameters (id INTEGER PRIMARY KEY AUTOINCREMENT, parameter VARCHAR(200));"
                           "CREATE TABLE Devices (id INTEGER PRIMARY KEY AUTOINCREMENT, sysname STRING, manufacturer "
                           "STRING, model STRING, value STRING, parameter INTEGER, FOREIGN KEY(parameter) REFERENCES "
                           "Parameters(id));"
                           "INSERT INTO Parameters(parameter) VALUES ('Room'), ('Owner'); BEGIN;",
                           nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_stmt* row = nullptr;
    ok = ok && sqlite3_prepare_v2(db, "INSERT INTO Devices(sysname, manufacturer, model, value, parameter) "
                                      "VALUES (?1, ?2, ?3, ?4, ?5)",
                                  -1, &row, nullptr) == SQLITE_OK;
    const std::vector<dolvi::fixtures::DeviceFixture> models = GridModels();
    for (int i = 0; ok && i < devices; ++i) {
        const dolvi::fixtures::DeviceFixture& model = models[size_t(i) % models.size()];
        const std::string name = QString::asprintf("D%05d", i).toStdString();
        const std::string manufacturer = model.manuf.toStdString(), mod = model.mod.toStdString();
        for (int p = 0; ok && p < kProjectAttributes; ++p) {
            const std::string value = "Room " + std::to_string(i % 17) + " note " + std::to_string(p);
            sqlite3_bind_text(row, 1, name.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(row, 2, manufacturer.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(row, 3, mod.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(row, 4, value.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(row, 5, p + 1);
            ok = sqlite3_step(row) == SQLITE_DONE;
            sqlite3_reset(row);
        }
    }
    sqlite3_finalize(row);
    ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

// A window on one drawing, its tables filled.
struct Opened {
    AcApDocument* doc = nullptr;
    std::unique_ptr<SchemesManager> window;
    DolviTableWidget* table = nullptr;
};

Opened Open(const QString& folder, int devices)
{
    Opened opened;
    opened.doc = MakeDrawing(folder, devices);
    opened.window = std::make_unique<SchemesManager>(QFileInfo(DrawingPath(folder, devices)).absolutePath() + "/");
    opened.table = opened.window->findChild<DolviTableWidget*>("EquipmentListTable");
    return opened;
}

QString Library()
{
    return QString::fromStdString(SqliteMethods::ParametersDatabasePath());
}

// The timed export: the rows read back out of the table, written to file.
bool ExportFromWindow(const Opened& opened, const QString& file)
{
    const QList<EquipmentItem> items = GetEquipmentItemsFromIndexes(opened.table, {});
    return ExcelExport::ExportEquipmentList(items, Library(), opened.window->DatabasePath(), file).written;
}

// The cells the export writes (header row first) and the columns' widths,
// read through the product once, untimed.
ExportCells CellsOf(const Opened& opened)
{
    return ExportCellsOf(GetEquipmentItemsFromIndexes(opened.table, {}), Library(), opened.window->DatabasePath());
}

std::string CellsFile(const QString& folder, int devices)
{
    return (folder + QString("/cells%1.txt").arg(devices)).toStdString();
}

// Compares the first sheets of two workbooks cell by cell (every cell's
// reference, type and text, and the columns' widths) with Debian's Python;
// empty when they agree, else what differs.
QString DifferentCells(const QString& a, const QString& b)
{
    static const char* const kCompare = R"py(
import re, sys, zipfile
def cells(path):
    z = zipfile.ZipFile(path)
    names = z.namelist()
    shared = []
    if 'xl/sharedStrings.xml' in names:
        shared = re.findall(rb'<si><t[^>]*>(.*?)</t></si>', z.read('xl/sharedStrings.xml'), re.S)
    sheet = z.read('xl/worksheets/sheet1.xml')
    out = {}
    for ref, attrs, body in re.findall(rb'<c r="([A-Z]+[0-9]+)"([^>]*?)(?:/>|>(.*?)</c>)', sheet, re.S):
        style = re.search(rb's="(\d+)"', attrs)
        kind = re.search(rb't="(\w+)"', attrs)
        text = re.search(rb'<t[^>]*>(.*?)</t>', body or b'', re.S)
        value = re.search(rb'<v>(.*?)</v>', body or b'', re.S)
        if kind and kind.group(1) == b's':
            text = shared[int(value.group(1))]
        else:
            text = text.group(1) if text else (value.group(1) if value else b'')
        out[ref] = (style.group(1) if style else b'', text)
    return out, re.findall(rb'<col [^>]*/>', sheet)
x, y = cells(sys.argv[1]), cells(sys.argv[2])
bad = [k for k in set(x[0]) | set(y[0]) if x[0].get(k) != y[0].get(k)]
if bad or x[1] != y[1]:
    print('%d of %d cells differ (e.g. %s); columns %s' % (len(bad), len(x[0]), sorted(bad)[:5], 'same' if x[1] == y[1] else 'differ'))
elif not x[0]:
    print('no cells')
)py";
    QProcess python;
    python.start("/usr/bin/python3", {"-c", kCompare, a, b});
    if (!python.waitForFinished(600000) || python.exitCode() != 0)
        return "the comparison did not run: " + QString::fromUtf8(python.readAllStandardError());
    return QString::fromUtf8(python.readAllStandardOutput()).trimmed();
}

// ---- warm, in turn: one pair per iteration in this process

std::unique_ptr<QTemporaryDir> folderDir;
std::map<int, Opened> opened;
std::map<int, ExportCells> cellsOf;

std::string ExportLap(int devices)
{
    return "BM_ExportFromWindowInTurn/export/" + std::to_string(devices);
}
std::string FloorLap(int devices)
{
    return "BM_ExportFromWindowInTurn/floor/" + std::to_string(devices);
}

void BM_ExportFromWindowInTurn(benchmark::State& state)
{
    const int devices = static_cast<int>(state.range(0));
    const Opened& window = opened.at(devices);
    hostsdk::testing::setCurrentDocument(window.doc);
    const ExportCells& cells = cellsOf.at(devices);
    const QString exportFile = folderDir->path() + "/export.xlsx";
    const std::string floorFile = (folderDir->path() + "/floor.xlsx").toStdString();
    bool exportFirst = true, written = true;
    for (auto _ : state) {
        benchreport::LapPair(
            ExportLap(devices), [&] { written = ExportFromWindow(window, exportFile) && written; }, FloorLap(devices),
            [&] { written = WriteFloor(cells, floorFile) && written; }, exportFirst);
        exportFirst = !exportFirst;
        if (!written) {
            state.SkipWithError("the export or the floor's workbook failed");
            break;
        }
    }
}

// Fixed iterations: the first pair is left out.
BENCHMARK(BM_ExportFromWindowInTurn)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(11);
BENCHMARK(BM_ExportFromWindowInTurn)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(7);

// ---- cold: the first and only run of a process of its own

constexpr const char* kColdOption = "--cold";

// In the child: `what` ("export" or "floor") once on the parent's fixture in
// folder, its wall and processor seconds on one line. The export's child makes
// its drawing and opens the window on it, the floor's reads the cells the
// parent wrote, before the clock starts; nothing of the export has run before.
int RunColdChild(int argc, char** argv, const std::string& what, int devices, const QString& folder)
{
    dolvi::testenv::prepareProcess();
    QApplication app(argc, argv);
    if (!InstallDemoLibrary("bench_export_window"))
        return 2;
    Opened window;
    ExportCells cells;
    if (what == "export") {
        // The parent's project database beside a drawing made afresh here.
        const QString child = folder + "/child";
        QDir().mkpath(QFileInfo(DrawingPath(child, devices)).absolutePath());
        QFile::remove(ProjectPath(child, devices));
        if (!QFile::copy(ProjectPath(folder, devices), ProjectPath(child, devices)))
            return 2;
        window = Open(child, devices);
    } else if (what != "floor" || !LoadCells(cells, CellsFile(folder, devices))) {
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = ProcessCpuSeconds();
    const bool ok = what == "export" ? ExportFromWindow(window, folder + "/cold-export.xlsx")
                                     : WriteFloor(cells, (folder + "/cold-floor.xlsx").toStdString());
    const double cpu = ProcessCpuSeconds() - cpuStart;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    window.window.reset();
    hostsdk::testing::reset();
    if (!ok)
        return 1;
    std::printf("%.6f %.6f\n", wall, cpu);
    return 0;
}

ColdRun StartColdChild(const std::string& what, int devices)
{
    bool ok = false;
    std::string line = RunSelf({kColdOption, what, std::to_string(devices), folderDir->path().toStdString()}, ok);
    ColdRun run;
    // The figures are the child's last line: the library's setup may say
    // things on the way.
    while (!line.empty() && line.back() == '\n')
        line.pop_back();
    const size_t last = line.rfind('\n');
    if (!ok || std::sscanf(line.c_str() + (last == std::string::npos ? 0 : last + 1), "%lf %lf", &run.wall,
                           &run.cpu) != 2)
        return ColdRun{};
    return run;
}

// A smoke run (--benchmark_min_time=0) takes one cold pair per size.
bool SmokeRun(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--benchmark_min_time=0") == 0)
            return true;
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && std::strcmp(argv[1], kColdOption) == 0)
        return RunColdChild(1, argv, argv[2], std::atoi(argv[3]), QString::fromLocal8Bit(argv[4]));

    dolvi::testenv::prepareProcess();
    QApplication app(argc, argv);
    if (!InstallDemoLibrary("bench_export_window"))
        return 1;
    folderDir = std::make_unique<QTemporaryDir>();
    for (const int devices : kSizes) {
        if (!FillProject(folderDir->path(), devices)) {
            std::fprintf(stderr, "bench_export_window: the project database could not be made\n");
            return 1;
        }
        opened[devices] = Open(folderDir->path(), devices);
        cellsOf[devices] = CellsOf(opened[devices]);
        const ExportCells& cells = cellsOf[devices];
        // The export's workbook and the floor's hold the same cells.
        const QString exported = folderDir->path() + "/check-export.xlsx";
        const QString floor = folderDir->path() + "/check-floor.xlsx";
        QString problem;
        if (!SaveCells(cells, CellsFile(folderDir->path(), devices)) || !ExportFromWindow(opened[devices], exported) ||
            !WriteFloor(cells, floor.toStdString()))
            problem = "a workbook could not be written";
        else
            problem = DifferentCells(exported, floor);
        if (!problem.isEmpty()) {
            std::fprintf(stderr, "bench_export_window: at %d devices the export and the floor differ: %s\n", devices,
                         qPrintable(problem));
            return 1;
        }
        std::printf("%d devices: %zu rows of %zu cells, the export's workbook and the floor's the same cell by cell\n",
                    devices, cells.rows.size() - 1, cells.rows[0].size());
    }
    benchreport::RecordingReporter reporter;
    benchreport::RunBenchmarks(argc, argv, reporter);
    for (auto& [devices, window] : opened)
        window.window.reset();

    // Cold, alternated pairs: the export first in one pair, the floor in the next.
    const int pairs = SmokeRun(argc, argv) ? 1 : 7;
    std::map<int, std::vector<std::pair<ColdRun, ColdRun>>> cold;
    for (const int devices : kSizes)
        for (int pair = 0; pair < pairs; ++pair) {
            ColdRun e, f;
            if (pair % 2 == 0) {
                e = StartColdChild("export", devices);
                f = StartColdChild("floor", devices);
            } else {
                f = StartColdChild("floor", devices);
                e = StartColdChild("export", devices);
            }
            cold[devices].push_back({e, f});
        }

    using benchreport::Clock;
    std::printf("\nExport from the window's rows / streaming writer from rows in memory (goals: warm in turn <= 2, "
                "cold <= 2, at 10000 and at 100000 devices)\n");
    for (const auto& [name, clock] : {std::make_pair("wall", Clock::Wall), std::make_pair("cpu ", Clock::Cpu)}) {
        for (const int devices : kSizes) {
            std::vector<double> ratios;
            std::string pairsText;
            for (const auto& [e, f] : cold[devices]) {
                const double x = clock == Clock::Wall ? e.wall : e.cpu, y = clock == Clock::Wall ? f.wall : f.cpu;
                ratios.push_back(benchreport::LapRatio(x, y));
                char text[64];
                std::snprintf(text, sizeof text, " %.0f/%.0f", 1e3 * x, 1e3 * y);
                pairsText += text;
            }
            std::printf("  %s at %d devices warm/floor in turn, median of pairs: %6.2f   cold/floor cold, median of "
                        "%d pairs: %6.2f   (export warm %.1f ms, floor warm %.1f ms; cold pairs in ms%s)\n",
                        name, devices, benchreport::PairedWarm(ExportLap(devices), FloorLap(devices), clock),
                        static_cast<int>(ratios.size()), benchreport::Median(ratios),
                        1e3 * benchreport::Warm(ExportLap(devices), clock),
                        1e3 * benchreport::Warm(FloorLap(devices), clock), pairsText.c_str());
        }
    }
    benchmark::Shutdown();
    opened.clear();
    hostsdk::testing::reset();
    return 0;
}
