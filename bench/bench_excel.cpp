// Reading a 10,000-row device list workbook written by libxlsxwriter, beside the
// floor: inflating the sheet and its shared strings with minizip and one bare
// pass of the XML stream reader over each (see FLOORS.md). Goal: the reader
// within 2x of the floor. Loading the list in the main window also checks every
// row against the library: read plus check, goal within 2x of the bare read.
// The ratios are printed at the end.
#include "benchreport.h"
#include "demolibrary.h"
#include "testenv.h"
#include "workbooks.h"

#include "Classes/Excel/ExcelImport.h"
#include "GUI/excelimport/exceldevicelist.h"

#include <QByteArray>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <benchmark/benchmark.h>
#include <minizip/unzip.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kRows = 10000;

std::unique_ptr<QTemporaryDir> folder;
std::string workbookPath;

bool WriteDeviceList()
{
    using dolvi::workbooks::Cell;
    std::vector<std::vector<Cell>> rows;
    rows.push_back({Cell::Text("Manufacturer"), Cell::Text("Model"), Cell::Text("Quantity"), Cell::Text("Remarks")});
    // Three makers of the demo library and one without a library file; every
    // tenth row names a model the library lists.
    const char* makers[] = {"Vireo", "Northlake", "Altamira Audio", "Kestrel Video"};
    const char* listed[] = {"VC-30X", "NL-CP4", "AX-1608", "KV-1"};
    for (int i = 0; i < kRows; ++i)
        rows.push_back({Cell::Text(makers[i % 4]),
                        Cell::Text(i % 10 == 0 ? std::string(listed[i % 4]) : "MODEL-" + std::to_string(i % 250)),
                        Cell::Number(1 + i % 7), Cell::Text("Room " + std::to_string(i % 40))});
    workbookPath = folder->filePath("devices.xlsx").toStdString();
    return dolvi::workbooks::writeWithXlsxwriter(QString::fromStdString(workbookPath), rows);
}

QByteArray Inflate(unzFile zip, const char* part)
{
    QByteArray bytes;
    if (unzLocateFile(zip, part, 0) != UNZ_OK || unzOpenCurrentFile(zip) != UNZ_OK)
        return bytes;
    char chunk[65536];
    int n = 0;
    while ((n = unzReadCurrentFile(zip, chunk, sizeof chunk)) > 0)
        bytes.append(chunk, n);
    unzCloseCurrentFile(zip);
    return bytes;
}

int BarePass(const QByteArray& xml)
{
    QXmlStreamReader reader(xml);
    int tokens = 0;
    while (!reader.atEnd()) {
        reader.readNext();
        ++tokens;
    }
    return tokens;
}

void BM_ReadDeviceList(benchmark::State& state)
{
    size_t rows = 0;
    for (auto _ : state) {
        const std::vector<KitDevice> devices = ExcelImport::ReadDevicesFromExcel(workbookPath);
        rows = devices.size();
        benchmark::DoNotOptimize(rows);
    }
    if (rows != static_cast<size_t>(kRows))
        state.SkipWithError("the reader did not return every row");
}

// What loading the list in the main window waits for: the rows read and each
// checked against the library.
void BM_ReadAndCheckDeviceList(benchmark::State& state)
{
    size_t rows = 0;
    for (auto _ : state) {
        const std::vector<KitDevice> devices = ExcelImport::ReadDevicesFromExcel(workbookPath);
        const std::vector<std::string> states = ExcelDeviceList::StatesOf(devices);
        rows = states.size();
        benchmark::DoNotOptimize(rows);
    }
    if (rows != static_cast<size_t>(kRows))
        state.SkipWithError("the check did not return every row");
}

void BM_Floor(benchmark::State& state)
{
    for (auto _ : state) {
        unzFile zip = unzOpen64(workbookPath.c_str());
        int tokens = BarePass(Inflate(zip, "xl/worksheets/sheet1.xml"));
        tokens += BarePass(Inflate(zip, "xl/sharedStrings.xml"));
        unzClose(zip);
        benchmark::DoNotOptimize(tokens);
    }
}

BENCHMARK(BM_ReadDeviceList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAndCheckDeviceList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Floor)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    dolvi::testenv::prepareProcess();
    if (!dolvi::testlib::installDemoLibrary()) {
        std::fprintf(stderr, "bench_excel: the demo library could not be installed\n");
        return 1;
    }
    folder = std::make_unique<QTemporaryDir>();
    if (!folder->isValid() || !WriteDeviceList()) {
        std::fprintf(stderr, "bench_excel: the device list workbook could not be written\n");
        return 1;
    }
    benchreport::RecordingReporter reporter;
    benchreport::RunBenchmarks(argc, argv, reporter);
    // CPU time beside wall time: other work on a shared machine inflates wall time unevenly.
    std::printf("\nRatios for %d rows (goals: reader/floor <= 2, read and check/reader <= 2)\n", kRows);
    for (const auto& [clock, t] : {std::make_pair("wall", &reporter.real), std::make_pair("cpu ", &reporter.cpu)})
        std::printf("  %s reader/floor: %6.2f   read and check/reader: %6.2f\n", clock,
                    benchreport::Ratio(*t, "BM_ReadDeviceList", "BM_Floor"),
                    benchreport::Ratio(*t, "BM_ReadAndCheckDeviceList", "BM_ReadDeviceList"));
    benchmark::Shutdown();
    folder.reset();
    return 0;
}
