// Filling a rack with 40 devices in a generated drawing of 10,000 device blocks
// and 5,000 cables, the selection answered by the stand-in's input source,
// beside one build of the equipment list of the same drawing. Each fill has a
// fresh drawing of its own (made while the clock stands), as a user's fill
// finds the drawing: a fill leaves new drawings and erased ones behind, which
// the next fill would have to walk. Just before each fill, the list of its
// drawing is built once as a lap of its own: the two of a pair meet the same
// drawing and the same process, whose speed can differ by a quarter from the
// next process's. Target: a fill within 2x of the list build, the median of
// the pairs' ratios but the first. The ratio is printed at the end.
#include "bench_support.h"
#include "benchreport.h"
#include "demolibrary.h"
#include "drawingbuilders.h"
#include "testenv.h"

#include <hostsdk/host.h>
#include <hostsdk/testing.h>
#include "hostsdk.h"

#include "Classes/AutoCAD/AutoCADLayers.h"
#include "Classes/AutoCAD/DrawingScopes.h"
#include "Classes/AutoCAD/XDataClass.h"
#include "Classes/EquipmentList/EquipmentListMethods.h"
#include "Classes/Racks/RackMethods.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace dolvi::bench;

constexpr int kDevices = 10000;
constexpr int kFilled = 40;

std::unique_ptr<QTemporaryDir> folder;
AcApDocument* drawing = nullptr;
std::vector<AcDbObjectId> toFill;
int drawings = 0;

// A fresh drawing, the current document in place of the one before: device
// blocks in a grid, a cable between devices 2k and 2k + 1 (a number text with
// the report record at each end), and one rack of 99 units.
void MakeDrawing()
{
    if (drawing)
        hostsdk::closeDocument(drawing);
    toFill.clear();
    AcApDocument& doc =
        hostsdk::testing::newDocument(folder->path() + "/racks" + QString::number(++drawings) + ".dwg");
    drawing = &doc;
    AcDbDatabase* db = doc.database();
    hostsdk::testing::TestLock lock(&doc);
    AutoCADLayers::AddDefaultLayers();

    // Models of the demo library with sizes: 2 units and 1 unit.
    const auto blocks = DeviceBlocks(db, {HdmiDevice("Vireo", "VMX-88"), HdmiDevice("Northlake", "NL-S2428P")});
    XDataClass xdata;
    for (int i = 0; i < kDevices; ++i) {
        const AcDbObjectId id = InsertGridDevice(db, blocks, i);
        if (i < kFilled)
            toFill.push_back(id);
        if (i % 2 == 0)
            continue;
        AddCable(db, xdata, GridPoint(i) + AcGeVector3d(0, -20, 0), QString::asprintf("K%05d", i / 2),
                 QString::asprintf("D%05d", i - 1), QString::asprintf("D%05d", i), false);
    }
    dolvi::fixtures::RackFixture rack;
    rack.units = "99";
    dolvi::fixtures::placeBlock(db, dolvi::fixtures::rackViewBlock(rack), AcGePoint3d(-500, 0, 0));
    hostsdk::testing::setCurrentDocument(drawing);
}

// What the last fill left: its in-rack drawings, one per filled device.
int InRackDrawings()
{
    int inRack = 0;
    std::vector<AcDbObjectId> ids;
    EquipmentListMethods::GetAllBlockReferences(ids, nullptr);
    for (const AcDbObjectId& id : ids)
        inRack += EquipmentListMethods::HandleItem(id).InRack;
    return inRack;
}

const char* const kListBeforeFill = "BM_FillRack40/list";

void BM_FillRack40(benchmark::State& state)
{
    Rack rack;
    rack.name = "R1";
    for (auto _ : state) {
        state.PauseTiming();
        MakeDrawing();
        {
            const benchreport::Lap lap(kListBeforeFill);
            benchmark::DoNotOptimize(EquipmentListMethods::GetEquipmentListFromDrawing());
        }
        hostsdk::testing::input().pick(toFill).enter();
        state.ResumeTiming();
        {
            benchreport::Lap lap("BM_FillRack40");
            RackMethods::FillRack(rack, "1", "F");
        }
        state.PauseTiming();
        if (InRackDrawings() != kFilled)
            state.SkipWithError("the fill did not draw every device");
        state.ResumeTiming();
    }
}

void BM_EquipmentList(benchmark::State& state)
{
    MakeDrawing();
    for (auto _ : state)
        benchmark::DoNotOptimize(EquipmentListMethods::GetEquipmentListFromDrawing());
}

BENCHMARK(BM_EquipmentList)->Unit(benchmark::kMillisecond);
// Fixed iterations, each on a drawing of its own: the first is the cold one.
BENCHMARK(BM_FillRack40)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv)
{
    dolvi::testenv::prepareProcess();
    QApplication app(argc, argv);
    if (!InstallDemoLibrary("bench_racks"))
        return 1;
    folder = std::make_unique<QTemporaryDir>();

    benchreport::RecordingReporter reporter;
    benchreport::RunBenchmarks(argc, argv, reporter, "2");

    using benchreport::Clock;
    std::printf("\nRatio (target: fill of %d devices, warm / equipment list build in turn <= 2)\n", kFilled);
    for (const auto& [name, clock, times] : {std::make_tuple("wall", Clock::Wall, &reporter.real),
                                             std::make_tuple("cpu ", Clock::Cpu, &reporter.cpu)}) {
        const double* list = benchreport::Time(*times, "BM_EquipmentList");
        const double listSeconds = list ? *list / 1e3 : -1;  // reported in milliseconds
        std::printf("  %s fill cold %.1f ms, warm %.1f ms; list %.1f ms;   fill warm/list: %6.2f\n", name,
                    1e3 * benchreport::Cold("BM_FillRack40", clock), 1e3 * benchreport::Warm("BM_FillRack40", clock),
                    1e3 * listSeconds,
                    benchreport::LapRatio(benchreport::Warm("BM_FillRack40", clock), listSeconds));
        std::printf("  %s fill warm/list in turn, median of pairs: %6.2f   (list before each fill %.1f ms)\n", name,
                    benchreport::PairedWarm("BM_FillRack40", kListBeforeFill, clock),
                    1e3 * benchreport::Warm(kListBeforeFill, clock));
    }
    benchmark::Shutdown();
    toFill.clear();
    hostsdk::testing::reset();
    return 0;
}
