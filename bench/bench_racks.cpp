// Filling a rack with 40 devices in a generated drawing of 10,000 device blocks
// and 5,000 cables, the selection answered by the stand-in's input source,
// beside one build of the equipment list of the same drawing. Target: a fill
// within 2x of the list build. The ratio is printed at the end.
#include "bench_support.h"
#include "benchreport.h"
#include "demolibrary.h"
#include "drawingbuilders.h"
#include "testenv.h"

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
#include <vector>

namespace {

using namespace dolvi::bench;

constexpr int kDevices = 10000;
constexpr int kFilled = 40;

std::unique_ptr<QTemporaryDir> folder;
AcApDocument* drawing = nullptr;
std::vector<AcDbObjectId> toFill;

// The drawing: device blocks in a grid, a cable between devices 2k and 2k + 1
// (a number text with the report record at each end), and one rack of 99 units.
void MakeDrawing()
{
    AcApDocument& doc = hostsdk::testing::newDocument(folder->path() + "/racks.dwg");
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
}

void BM_FillRack40(benchmark::State& state)
{
    hostsdk::testing::setCurrentDocument(drawing);
    Rack rack;
    rack.name = "R1";
    for (auto _ : state) {
        hostsdk::testing::input().pick(toFill).enter();
        RackMethods::FillRack(rack, "1", "F");
    }
}

void BM_EquipmentList(benchmark::State& state)
{
    hostsdk::testing::setCurrentDocument(drawing);
    for (auto _ : state)
        benchmark::DoNotOptimize(EquipmentListMethods::GetEquipmentListFromDrawing());
}

BENCHMARK(BM_EquipmentList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillRack40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EquipmentList)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    dolvi::testenv::prepareProcess();
    QApplication app(argc, argv);
    if (!InstallDemoLibrary("bench_racks"))
        return 1;
    folder = std::make_unique<QTemporaryDir>();
    MakeDrawing();

    benchreport::RecordingReporter reporter;
    benchreport::RunBenchmarks(argc, argv, reporter, "2");

    // The list is measured before and after the fills (which add drawings and
    // leave erased ones behind); the later, larger drawing is the one compared.
    // What the fills left: the drawings of the last fill, one per device.
    int inRack = 0;
    std::vector<AcDbObjectId> ids;
    EquipmentListMethods::GetAllBlockReferences(ids, nullptr);
    for (const AcDbObjectId& id : ids)
        inRack += EquipmentListMethods::HandleItem(id).InRack;
    std::printf("\nIn-rack drawings after the fills: %d (one per filled device: %d)\n", inRack, kFilled);
    std::printf("Ratio (target: fill of %d devices / equipment list build <= 2)\n", kFilled);
    std::printf("  wall fill/list: %6.2f\n", benchreport::Ratio(reporter.real, "BM_FillRack40", "BM_EquipmentList"));
    std::printf("  cpu  fill/list: %6.2f\n", benchreport::Ratio(reporter.cpu, "BM_FillRack40", "BM_EquipmentList"));
    benchmark::Shutdown();
    toFill.clear();
    hostsdk::testing::reset();
    return 0;
}
