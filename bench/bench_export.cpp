// The equipment list's Excel export on 10,000 rows over 200 models of one
// manufacturer, with 10 library parameters per model in the shared parameters
// database and 2 project attributes per row in the project database. Timed:
// the export with the file name given (reading both databases, writing and
// closing the workbook). Floor: libxlsxwriter alone writing the same cells with
// the same formats and widths (see FLOORS.md). A user exports once, so both run
// a fixed number of iterations and print cold (the first, in a new process) and
// warm (the median of the rest). Goals: export cold within 2x of the floor's
// cold, warm within 1.3x of the floor's warm. The ratios are printed at the end.
#include "benchreport.h"

#include "Classes/Excel/ExcelExport.h"
#include "GUI/SqliteMethods/sqlitemethods.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <xlsxwriter.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kRows = 10000;
constexpr int kModels = 200;
constexpr int kLibraryParameters = 10;
constexpr int kProjectAttributes = 2;

const char* const kTables =
    "CREATE TABLE IF NOT EXISTS Parameters (id INTEGER PRIMARY KEY AUTOINCREMENT, parameter VARCHAR(200));"
    "CREATE TABLE IF NOT EXISTS Devices (id INTEGER PRIMARY KEY AUTOINCREMENT, sysname STRING, manufacturer STRING, "
    "model STRING, value STRING, parameter INTEGER, FOREIGN KEY(parameter) REFERENCES Parameters(id));";

struct Fixture {
    QTemporaryDir dir;
    QString library;
    QString project;
    QList<EquipmentItem> items;
    // What the floor writes: the header row, then the rows, and the widths.
    std::vector<std::vector<std::string>> cells;
    std::vector<double> widths;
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

bool Build(Fixture& f)
{
    if (!f.dir.isValid())
        return false;
    f.library = f.dir.filePath("Parameters.sqlite3");
    f.project = f.dir.filePath("DolviParameters.sqlite3");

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
    std::vector<std::vector<std::string>> projectRows;
    for (int i = 0; i < kRows; ++i) {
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
        f.items << e;
        for (int p = 0; p < kProjectAttributes; ++p)
            projectRows.push_back({e.Sysname.toStdString(), e.Manufacturer.toStdString(), e.Model.toStdString(),
                                   "Room " + std::to_string(i % 17) + " note " + std::to_string(p),
                                   std::to_string(p + 1)});
    }
    if (!Fill(f.library, libraryNames, libraryRows) || !Fill(f.project, projectNames, projectRows))
        return false;

    // The floor's cells: what the export writes, taken from one export run.
    QList<EquipmentItem> items = f.items;
    ExcelExport::FillParameters(items, f.library, f.project);
    const QStringList libNames = ExcelExport::ParameterNames(f.library);
    const QStringList projNames = ExcelExport::ParameterNames(f.project);
    std::vector<std::string> header;
    for (const QString& h : ExcelExport::EquipmentHeaders() + libNames + projNames)
        header.push_back(h.toStdString());
    f.cells.push_back(header);
    f.widths.assign(header.size(), 0);
    for (size_t c = 0; c < header.size(); ++c)
        f.widths[c] = double(header[c].size());
    for (const EquipmentItem& e : items) {
        std::vector<std::string> row;
        for (const QString* s : {&e.Type, &e.Number, &e.Sysname, &e.Manufacturer, &e.Model, &e.Description,
                                 &e.Quantity, &e.Power, &e.Location, &e.IP})
            row.push_back(s->toStdString());
        for (const QString& n : libNames) {
            std::string v;
            for (const Parameter& p : e.Parameters)
                if (p.name == n.toStdString()) {
                    v = p.value;
                    break;
                }
            row.push_back(v);
        }
        for (const QString& n : projNames) {
            std::string v;
            for (const ProjectAttribute& a : e.ProjectAttributes)
                if (a.name == n.toStdString()) {
                    v = a.value;
                    break;
                }
            row.push_back(v);
        }
        for (size_t c = 0; c < row.size(); ++c)
            f.widths[c] = std::max(f.widths[c], double(row[c].size()));
        f.cells.push_back(std::move(row));
    }
    return f.cells.size() == size_t(kRows + 1) && f.cells[1].size() == size_t(10 + kLibraryParameters + kProjectAttributes) &&
           !f.cells[1][10].empty() && !f.cells[1].back().empty();
}

void BM_ExportEquipment(benchmark::State& state)
{
    const QString file = fixture->dir.filePath("export.xlsx");
    for (auto _ : state) {
        // The export leaves the items as they are: every run writes the same list.
        ExcelExportResult result;
        {
            benchreport::Lap lap("BM_ExportEquipment");
            result = ExcelExport::ExportEquipmentList(fixture->items, fixture->library, fixture->project, file);
        }
        if (!result.written)
            state.SkipWithError("the export failed");
    }
}

void BM_LibxlsxwriterFloor(benchmark::State& state)
{
    const std::string file = fixture->dir.filePath("floor.xlsx").toStdString();
    for (auto _ : state) {
        benchreport::Lap lap("BM_LibxlsxwriterFloor");
        lxw_workbook* wb = workbook_new(file.c_str());
        lxw_worksheet* ws = workbook_add_worksheet(wb, "Equipment");
        lxw_format* header = workbook_add_format(wb);
        lxw_format* data = workbook_add_format(wb);
        format_set_bold(header);
        format_set_bg_color(header, 0xFF87CEEB);
        format_set_font_color(header, LXW_COLOR_BLACK);
        format_set_border(header, LXW_BORDER_THIN);
        format_set_border(data, LXW_BORDER_THIN);
        for (size_t r = 1; r < fixture->cells.size(); ++r)
            for (size_t c = 0; c < fixture->cells[r].size(); ++c)
                worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c), fixture->cells[r][c].c_str(), data);
        for (size_t c = 0; c < fixture->cells[0].size(); ++c) {
            worksheet_write_string(ws, 0, lxw_col_t(c), fixture->cells[0][c].c_str(), header);
            worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), fixture->widths[c] + 2, nullptr);
        }
        if (workbook_close(wb) != LXW_NO_ERROR)
            state.SkipWithError("the floor's workbook failed");
    }
}

// Fixed iterations: the first of each is its cold run. The export runs first,
// so its cold run also pays for what the process does first (it is what a user
// waits for).
BENCHMARK(BM_ExportEquipment)->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK(BM_LibxlsxwriterFloor)->Unit(benchmark::kMillisecond)->Iterations(8);

}  // namespace

int main(int argc, char** argv)
{
    fixture = std::make_unique<Fixture>();
    if (!Build(*fixture)) {
        std::fprintf(stderr, "bench_export: the fixture could not be built\n");
        return 1;
    }
    benchreport::RecordingReporter reporter;
    benchreport::RunBenchmarks(argc, argv, reporter);
    using benchreport::Clock;
    const std::string e = "BM_ExportEquipment", f = "BM_LibxlsxwriterFloor";
    std::printf("\nExport / floor (goals: cold <= 2, warm <= 1.3)\n");
    for (const auto& [name, clock] : {std::make_pair("wall", Clock::Wall), std::make_pair("cpu ", Clock::Cpu)}) {
        std::printf("  %s export cold %.1f ms, warm %.1f ms; floor cold %.1f ms, warm %.1f ms;"
                    "   cold/cold: %6.2f   warm/warm: %6.2f\n",
                    name, 1e3 * benchreport::Cold(e, clock), 1e3 * benchreport::Warm(e, clock),
                    1e3 * benchreport::Cold(f, clock), 1e3 * benchreport::Warm(f, clock),
                    benchreport::LapRatio(benchreport::Cold(e, clock), benchreport::Cold(f, clock)),
                    benchreport::LapRatio(benchreport::Warm(e, clock), benchreport::Warm(f, clock)));
    }
    benchmark::Shutdown();
    fixture.reset();
    return 0;
}
