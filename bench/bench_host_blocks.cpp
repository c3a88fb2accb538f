// Loading DXF files of 20,000 and 40,000 block definitions, nested (each block
// holds a reference to the next) and side by side (model space holds a
// reference to each), through the stand-in host's loader. Twice the blocks
// should take about twice the time: the symbol table finds a name through an
// index, not a pass over its records. The ratios are printed at the end.
#include "DxfFile.h"
#include "benchreport.h"
#include "manyblocks.h"

#include <hostsdk/sdk.h>

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

std::unique_ptr<QTemporaryDir> folder;

QString BlocksFile(int blocks, bool nested)
{
    const QString path = folder->filePath(QStringLiteral("%1-%2.dxf").arg(nested ? "nested" : "flat").arg(blocks));
    if (QFile::exists(path))
        return path;
    QFile out(path);
    if (out.open(QIODevice::WriteOnly))
        out.write(dolvi::fixtures::manyBlocksDxf(blocks, nested));
    return path;
}

void Load(benchmark::State& state, bool nested)
{
    const QString file = BlocksFile(static_cast<int>(state.range(0)), nested);
    for (auto _ : state) {
        QString error;
        std::unique_ptr<AcDbDatabase> db(dolvihost::dxf::load(file, error));
        if (!db) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
    }
}

void BM_LoadNestedBlocks(benchmark::State& state) { Load(state, true); }
void BM_LoadSideBySideBlocks(benchmark::State& state) { Load(state, false); }

BENCHMARK(BM_LoadNestedBlocks)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadSideBySideBlocks)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    folder = std::make_unique<QTemporaryDir>();
    benchreport::RecordingReporter reporter;
    // One or two loads per case (the default half second) left the ratio to
    // chance: 1.5 to 2.7 in three calm runs. Unless told otherwise, every case
    // runs for at least three seconds.
    benchreport::RunBenchmarks(argc, argv, reporter, "3");
    std::printf("\nTwice the blocks (expected: about 2)\n");
    for (const auto& [clock, t] : {std::make_pair("wall", &reporter.real), std::make_pair("cpu ", &reporter.cpu)})
        std::printf("  %s nested 40000/20000: %6.2f   side by side 40000/20000: %6.2f\n", clock,
                    benchreport::Ratio(*t, "BM_LoadNestedBlocks/40000", "BM_LoadNestedBlocks/20000"),
                    benchreport::Ratio(*t, "BM_LoadSideBySideBlocks/40000", "BM_LoadSideBySideBlocks/20000"));
    benchmark::Shutdown();
    folder.reset();
    return 0;
}
