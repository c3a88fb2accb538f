// What the project database's record costs a save and an open of a drawing of
// 100,000 device blocks beside one walk of the blocks reading each block's name
// and handle. The save compares the file's record with the drawing's names and
// writes the record again, all in one transaction; the open does the same for
// the file read (its DXF read is not timed). Before each save one device is
// renamed (not timed), so every save moves that device's value and writes the
// record; the open finds the record as the file says and writes nothing. The
// ratios are printed at the end.
#include "DxfFile.h"
#include "bench_support.h"
#include "benchreport.h"

#include "Classes/AutoCAD/StaticGeometry.h"
#include "GUI/SqliteMethods/sqlitemethods.h"
#include "core/CommandTable.h"

#include <hostsdk/host.h>
#include <hostsdk/sdk.h>
#include <hostsdk/testing.h>

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kDevices = 100000;

std::unique_ptr<QTemporaryDir> folder;
AcApDocument* document = nullptr;

QString File()
{
    return folder->filePath("big.dxf");
}

// The drawing of 100,000 devices, saved, and its folder's project database
// with a value for every device; the plug-in loaded, so the file has its record.
bool Prepare()
{
    folder = std::make_unique<QTemporaryDir>();
    if (!folder->isValid() || !dolvi::bench::InstallDemoLibrary("bench_project_record"))
        return false;
    AcApDocument& doc = hostsdk::testing::newDocument(File());
    {
        hostsdk::testing::TestLock lock(&doc);
        dolvi::bench::AddGrid(doc.database(), dolvi::bench::GridModels(), kDevices, kDevices + 1);
    }
    if (!dolvihost::dxf::save(doc.database(), File()).isEmpty())
        return false;
    const std::string database = folder->filePath("DolviParameters.sqlite3").toStdString();
    if (!SqliteMethods::RunQuery(
            database,
            "CREATE TABLE Parameters (id INTEGER PRIMARY KEY AUTOINCREMENT, parameter VARCHAR(200)); CREATE TABLE "
            "Devices (id INTEGER PRIMARY KEY AUTOINCREMENT, sysname STRING, manufacturer STRING, model STRING, value "
            "STRING, parameter INTEGER); INSERT INTO Parameters(parameter) VALUES ('Mount'); WITH RECURSIVE n(i) AS "
            "(SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 99999) INSERT INTO Devices(sysname, manufacturer, "
            "model, value, parameter) SELECT printf('D%05d', i), 'M', 'X', 'Wall', 1 FROM n;"))
        return false;
    document = &doc;
    return HandleAppMessage(AcRx::kInitAppMsg, nullptr) == AcRx::kRetOK;
}

// The floor: one walk of model space, each block reference opened once, its
// attributes until SYSNAME read, and its handle taken.
void BM_WalkFloor(benchmark::State& state)
{
    AcDbDatabase* db = document->database();
    for (auto _ : state) {
        size_t named = 0;
        AcDbBlockTable* table = nullptr;
        AcDbBlockTableRecord* space = nullptr;
        if (db->getBlockTable(table, AcDb::kForRead) != Acad::eOk)
            return state.SkipWithError("no block table");
        table->getAt(ACDB_MODEL_SPACE, space, AcDb::kForRead);
        table->close();
        AcDbBlockTableRecordIterator* it = nullptr;
        space->newIterator(it);
        for (; !it->done(); it->step()) {
            AcDbObjectId id;
            it->getEntityId(id);
            AcDbObjectPointer<AcDbBlockReference> block(id, AcDb::kForRead);
            if (block.openStatus() != Acad::eOk)
                continue;
            std::unique_ptr<AcDbObjectIterator> attributes(block->attributeIterator());
            for (; !attributes->done(); attributes->step()) {
                AcDbObjectPointer<AcDbAttribute> attribute(attributes->objectId(), AcDb::kForRead);
                if (attribute.openStatus() != Acad::eOk || wcscmp(attribute->tagConst(), L"SYSNAME") != 0)
                    continue;
                ACHAR hex[17] = {};
                id.handle().getIntoAsciiBuffer(hex, 17);
                named += attribute->textStringConst()[0] != 0 && hex[0] != 0 ? 1 : 0;
                break;
            }
        }
        delete it;
        space->close();
        benchmark::DoNotOptimize(named);
        if (named != kDevices)
            return state.SkipWithError("the walk did not find every device");
    }
}

// Gives the first device of the drawing the name.
bool RenameFirst(const wchar_t* name)
{
    hostsdk::testing::TestLock lock(document);
    const std::vector<AcDbObjectId> ids = dolvi::fixtures::modelSpaceIds(document->database());
    if (ids.empty())
        return false;
    AcDbObjectPointer<AcDbBlockReference> block(ids.front(), AcDb::kForWrite);
    return block.openStatus() == Acad::eOk && StaticGeometry::SetAttributeValue(block.object(), L"SYSNAME", name);
}

void BM_Save(benchmark::State& state)
{
    bool renamed = false;
    for (auto _ : state) {
        state.PauseTiming();
        renamed = !renamed;
        if (!RenameFirst(renamed ? L"RENAMED" : L"D00000"))
            return state.SkipWithError("the device could not be renamed");
        state.ResumeTiming();
        hostsdk::raiseSaveComplete(document->database(), File());
    }
    // The drawing as the file was, for the open.
    RenameFirst(L"D00000");
    hostsdk::raiseSaveComplete(document->database(), File());
    dolvihost::dxf::save(document->database(), File());
}

void BM_Open(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        hostsdk::closeDocument(document);
        QString error;
        AcDbDatabase* loaded = dolvihost::dxf::load(File(), error);
        if (!loaded)
            return state.SkipWithError(error.toStdString().c_str());
        state.ResumeTiming();
        document = hostsdk::createDocument(File(), loaded, true);
    }
}

BENCHMARK(BM_WalkFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Open)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv)
{
    if (!Prepare()) {
        std::fprintf(stderr, "bench_project_record: the drawing or its database could not be made\n");
        return 1;
    }
    benchreport::RecordingReporter reporter;
    benchreport::RunBenchmarks(argc, argv, reporter, "2");
    std::printf("\nThe record at 100,000 devices against one walk of the blocks (goals: open within 6x, save within 15x)\n");
    for (const auto& [clock, t] : {std::make_pair("wall", &reporter.real), std::make_pair("cpu ", &reporter.cpu)})
        std::printf("  %s save / walk: %6.2f   open / walk: %6.2f\n", clock,
                    benchreport::Ratio(*t, "BM_Save", "BM_WalkFloor"),
                    benchreport::Ratio(*t, "BM_Open", "BM_WalkFloor"));
    HandleAppMessage(AcRx::kUnloadAppMsg, nullptr);
    benchmark::Shutdown();
    hostsdk::testing::reset();
    folder.reset();
    return 0;
}
