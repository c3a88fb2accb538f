// The equipment list and the cable list on generated drawings of 1,000 and
// 10,000 device blocks with a cable between each pair of neighbours, beside a
// baseline that only walks model space and reads the same attributes and
// records. Targets: each list within 3x of its baseline at 10,000 blocks, and
// ten times the blocks costing at most twelve times the time.
//
// The schemes manager on a drawing of 10,000 device blocks and 5,000 cables:
// opening it (until its three tables are filled, offscreen) within 2x of
// building the three lists and filling the same rows into plain item models;
// deleting 100 selected equipment rows with their cables (from the menu action,
// the confirmation answered, to the end of the refill) within 4x of one
// equipment list build. The ratios are printed at the end.
#include "demolibrary.h"
#include "drawingbuilders.h"
#include "modalwatch.h"
#include "testenv.h"

#include <hostsdk/host.h>

#include <hostsdk/testing.h>
#include "hostsdk.h"

#include "Classes/AutoCAD/AutoCADBlocksAlign.h"
#include "Classes/AutoCAD/DrawingScopes.h"
#include "Classes/AutoCAD/StaticGeometry.h"
#include "Classes/AutoCAD/XDataClass.h"
#include "Classes/CableList/CableListMethods.h"
#include "Classes/EquipmentList/EquipmentListMethods.h"
#include "GUI/autocad_get/AutoCAD_Get.h"
#include "GUI/dolvitablewidget/dolvitablewidget.h"
#include "GUI/itemtomapconversion.h"
#include "GUI/schemesmanager/schemesmanager.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMessageBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using dolvi::fixtures::BlockSpec;
using dolvi::fixtures::DeviceFixture;

struct Model {
    const char* manuf;
    const char* mod;
};
// Models of the demo library, one with options.
const Model kModels[] = {{"Vireo", "VC-30X"}, {"Vireo", "VD-55Q"}, {"Northlake", "NL-CP4"},
                         {"Altamira Audio", "AX-1608"}};

AcString W(const QString& text)
{
    return AcString(text.toStdWString());
}

QString EndText(const QString& name, const QString& port, const QString& model)
{
    return name + "|HDMI|" + port + "||Hall|" + model;
}

// One generated drawing, the current document while its benchmarks run.
struct Drawing {
    AcApDocument* doc = nullptr;
};

std::unique_ptr<QTemporaryDir> drawingsDir;
std::map<std::pair<int, int>, Drawing> drawings;
int drawingCount = 0;

// A drawing of `devices` device blocks with a cable from every cableStep-th
// device to the one before it; kept for the other benchmarks unless fresh.
AcApDocument* DrawingOf(int devices, int cableStep = 1, bool fresh = false)
{
    auto it = drawings.find({devices, cableStep});
    if (it != drawings.end() && !fresh) {
        hostsdk::testing::setCurrentDocument(it->second.doc);
        return it->second.doc;
    }
    AcApDocument& doc = hostsdk::testing::newDocument(drawingsDir->path() + "/bench" + QString::number(++drawingCount) +
                                                      ".dwg");
    AcDbDatabase* db = doc.database();
    DrawingScopes::DocumentLock lock(&doc);

    std::vector<std::pair<BlockSpec, AcDbObjectId>> blocks;
    for (const Model& m : kModels) {
        DeviceFixture d;
        d.manuf = m.manuf;
        d.mod = m.mod;
        d.inputs = {{"VideoD", "HDMI", "In", 2, false}};
        d.outputs = {{"VideoD", "HDMI", "Out", 2, false}};
        if (QString(m.mod) == "AX-1608") {
            d.hardOptions = {"AX-CARD-AEC8"};
            d.softOptions = {"AX-LIC-AEC16"};
        }
        const BlockSpec spec = dolvi::fixtures::deviceBlock(d);
        blocks.emplace_back(spec, dolvi::fixtures::buildBlock(db, spec));
    }
    XDataClass xdata;
    for (int i = 0; i < devices; ++i) {
        const auto& [spec, block] = blocks[static_cast<size_t>(i) % blocks.size()];
        const QString name = QString::asprintf("D%05d", i);
        dolvi::fixtures::insertBlock(db, block, spec, AcGePoint3d(40.0 * (i % 100), 60.0 * (i / 100), 0),
                                     {{"SYSNAME", name}, {"LOCATION", "Hall"}, {"IP", "10.0.0.1"}});
        if (i == 0 || i % cableStep != 0)
            continue;
        // A cable from the previous device to this one: a number text at each end
        // with the report record, and a label at each end with the cabling record.
        const QString number = QString::asprintf("K%05d", i);
        const QString prev = QString::asprintf("D%05d", i - 1);
        const AcGePoint3d at(40.0 * (i % 100), 60.0 * (i / 100) - 20, 0);
        const QString out = EndText(prev, "Out 01", "X");
        const QString in = EndText(name, "In 01", "Y");
        for (int end = 0; end < 2; ++end) {
            const AcDbObjectId text = dolvi::fixtures::addMText(db, at, number);
            xdata.AttachXDataToObject(text, W(number), W(out), W(in), XDataClass::kCableReportApp);
            const AcDbObjectId label = dolvi::fixtures::addMText(db, at, (end ? name : prev) + " Port");
            xdata.AttachXDataToObjectAdvancedCabling(label, W(number));
        }
    }
    if (!fresh)
        drawings[{devices, cableStep}] = {&doc};
    return &doc;
}

// Walks model space and reads what the equipment list reads of each block.
int EquipmentBaseline()
{
    int read = 0;
    for (const AcDbObjectId& id : dolvi::fixtures::modelSpaceIds(hostsdk::workingDatabase())) {
        AcDbObjectPointer<AcDbEntity> entity(id, AcDb::kForRead);
        if (entity.openStatus() != Acad::eOk)
            continue;
        resbuf* rb = entity->xData(XDataClass::kAssignmentApp);
        acutRelRb(rb);
        AcDbBlockReference* ref = AcDbBlockReference::cast(entity.object());
        if (!ref)
            continue;
        for (const wchar_t* tag : {L"SYSNAME", L"LOCATION", L"IP", L"RACK", L"POWER", L"MODEL"})
            read += StaticGeometry::GetAttributeValue(ref, tag, StaticGeometry::TagMatch::Exact).size() > 0;
        for (const wchar_t* tag : {L"OPTION 1", L"HARD OPTION 1", L"OPTION 2", L"HARD OPTION 2"})
            read += StaticGeometry::GetAttributeValue(ref, tag, StaticGeometry::TagMatch::Prefix).size() > 0;
    }
    return read;
}

// Walks model space and reads every entity's two cable records.
int CableBaseline()
{
    int read = 0;
    for (const AcDbObjectId& id : dolvi::fixtures::modelSpaceIds(hostsdk::workingDatabase())) {
        AcDbObjectPointer<AcDbEntity> entity(id, AcDb::kForRead);
        if (entity.openStatus() != Acad::eOk)
            continue;
        for (const wchar_t* app : {XDataClass::kCableReportApp, XDataClass::kAdvancedCablingApp}) {
            resbuf* rb = entity->xData(app);
            read += rb != nullptr;
            acutRelRb(rb);
        }
    }
    return read;
}

void BM_EquipmentList(benchmark::State& state)
{
    DrawingOf(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(EquipmentListMethods::GetEquipmentListFromDrawing());
}
void BM_EquipmentBaseline(benchmark::State& state)
{
    DrawingOf(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(EquipmentBaseline());
}
void BM_CableList(benchmark::State& state)
{
    DrawingOf(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        CableListMethods::Placements placements;
        benchmark::DoNotOptimize(CableListMethods::GetCableList(placements));
    }
}
void BM_CableBaseline(benchmark::State& state)
{
    DrawingOf(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(CableBaseline());
}

// ---- the schemes manager: 10,000 devices, 5,000 cables

constexpr int kManagerDevices = 10000;
constexpr int kCableStep = 2;

void BM_ManagerOpen(benchmark::State& state)
{
    AcApDocument* doc = DrawingOf(kManagerDevices, kCableStep);
    const QString folder = QFileInfo(QString::fromWCharArray(doc->fileName())).absolutePath() + "/";
    for (auto _ : state) {
        SchemesManager window(folder, nullptr);
        benchmark::DoNotOptimize(window.findChild<DolviTableWidget*>("CableListTable")->GetSourceModel());
    }
}

// The three lists read and their rows put into plain models.
void FillPlainModel(QStandardItemModel& model, const QList<QMap<QString, QVariant>>& rows,
                    const QList<QString>& headers)
{
    model.setColumnCount(static_cast<int>(headers.size()));
    model.setHorizontalHeaderLabels(headers);
    for (const QMap<QString, QVariant>& row : rows) {
        QList<QStandardItem*> items;
        for (const QString& h : headers)
            items << new QStandardItem(row.value(h).toString());
        model.appendRow(items);
    }
}

void BM_ManagerBaseline(benchmark::State& state)
{
    DrawingOf(kManagerDevices, kCableStep);
    for (auto _ : state) {
        QStandardItemModel equipment, cables, assignments;
        FillPlainModel(equipment, ItemToMapConversion::ConvertToVariantMap(AutoCAD_Get::GetEquipmentList()),
                       SchemesManager::EquipmentColumns());
        FillPlainModel(cables, ItemToMapConversion::ConvertToVariantMap(AutoCAD_Get::GetCableList()),
                       SchemesManager::CableColumns());
        FillPlainModel(assignments, ItemToMapConversion::ConvertToVariantMap(AutoCAD_Get::GetAssignmentList()),
                       SchemesManager::AssignmentColumns());
        benchmark::DoNotOptimize(equipment.rowCount() + cables.rowCount() + assignments.rowCount());
    }
}

void BM_ManagerEquipmentList(benchmark::State& state)
{
    DrawingOf(kManagerDevices, kCableStep);
    for (auto _ : state)
        benchmark::DoNotOptimize(EquipmentListMethods::GetEquipmentListFromDrawing());
}

// Selects 100 device rows spread over the table, runs "Delete" from the
// context menu and answers the confirmation; each run on a fresh drawing.
void BM_ManagerDeleteHundred(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        AcApDocument* doc = DrawingOf(kManagerDevices, kCableStep, true);
        const QString folder = QFileInfo(QString::fromWCharArray(doc->fileName())).absolutePath() + "/";
        auto window = std::make_unique<SchemesManager>(folder, nullptr);
        auto* table = window->findChild<DolviTableWidget*>("EquipmentListTable");
        QStandardItemModel* model = table->GetSourceModel();
        int picked = 0;
        for (int r = 1; r < model->rowCount() && picked < 100; r += 97) {
            table->View()->selectionModel()->select(table->GetProxy()->mapFromSource(model->index(r, 0)),
                                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
            ++picked;
        }
        dolvi::fixtures::ModalWatcher driver;
        driver.on("ConfirmDelete", [](QWidget* box) { static_cast<QMessageBox*>(box)->done(QMessageBox::Yes); });
        QTimer::singleShot(0, [] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (QAction* a : menu->actions())
                if (a->text() == "Delete") {
                    menu->hide();
                    a->trigger();
                    return;
                }
        });
        state.ResumeTiming();
        emit table->View()->customContextMenuRequested(QPoint(2, 2));
        state.PauseTiming();
        if (driver.pendingSteps() != 0 || model == table->GetSourceModel())
            state.SkipWithError("the delete did not run");
        window.reset();
        hostsdk::closeDocument(doc);
        state.ResumeTiming();
    }
}

BENCHMARK(BM_ManagerOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ManagerBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ManagerEquipmentList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ManagerDeleteHundred)->Unit(benchmark::kMillisecond)->Iterations(3);


// Ordering picked blocks for an alignment reads every block with the alignment's
// one library context; beside it, the same blocks read one by one outside any
// operation, each with a library query of its own.
std::vector<AcDbObjectId> BlocksOf(int devices)
{
    DrawingOf(devices);
    std::vector<AcDbObjectId> ids;
    EquipmentListMethods::GetAllBlockReferences(ids, nullptr);
    return ids;
}
void BM_AlignSortOneContext(benchmark::State& state)
{
    const std::vector<AcDbObjectId> ids = BlocksOf(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(BlocksAlignProbes::SortBlockReferences(ids));
}
void BM_AlignSortLoneReadings(benchmark::State& state)
{
    const std::vector<AcDbObjectId> ids = BlocksOf(static_cast<int>(state.range(0)));
    for (auto _ : state)
        for (const AcDbObjectId& id : ids)
            benchmark::DoNotOptimize(EquipmentListMethods::HandleItem(id));
}

BENCHMARK(BM_AlignSortOneContext)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AlignSortLoneReadings)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EquipmentList)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EquipmentBaseline)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CableList)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CableBaseline)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Keeps the time per iteration of every run, by name, for the closing summary.
class RecordingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
            {
                real[run.benchmark_name()] = run.GetAdjustedRealTime();
                cpu[run.benchmark_name()] = run.GetAdjustedCPUTime();
            }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> real;
    std::map<std::string, double> cpu;
};

// The time of the run whose name is `name` or begins with it followed by "/".
const double* Time(const std::map<std::string, double>& t, const std::string& name)
{
    for (const auto& [run, time] : t)
        if (run == name || run.rfind(name + "/", 0) == 0)
            return &time;
    return nullptr;
}

double Ratio(const std::map<std::string, double>& t, const std::string& a, const std::string& b)
{
    const double* x = Time(t, a);
    const double* y = Time(t, b);
    return !x || !y || *y <= 0 ? -1 : *x / *y;
}

}  // namespace

int main(int argc, char** argv)
{
    dolvi::testenv::prepareProcess();
    QApplication app(argc, argv);
    hostsdk::testing::reset();
    if (!dolvi::testlib::installDemoLibrary()) {
        std::fprintf(stderr, "bench_lists: the demo library could not be built\n");
        return 1;
    }
    drawingsDir = std::make_unique<QTemporaryDir>();

    // Short runs of the 10,000-block cases are dominated by noise: unless told
    // otherwise, every case runs for at least two seconds.
    std::vector<char*> args(argv, argv + argc);
    std::string minTime = "--benchmark_min_time=2";
    bool given = false;
    for (int i = 1; i < argc; ++i)
        given = given || std::string(argv[i]).rfind("--benchmark_min_time", 0) == 0;
    if (!given)
        args.push_back(minTime.data());
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    // Wall time is what the user waits for; CPU time is shown beside it because
    // other work on a shared machine inflates wall time unevenly.
    std::printf("\nRatios (targets: list/baseline at 10000 <= 3, time at 10000 / time at 1000 <= 12)\n");
    for (const auto& [clock, t] : {std::make_pair("wall", &reporter.real), std::make_pair("cpu ", &reporter.cpu)}) {
        for (const char* list : {"Equipment", "Cable"}) {
            const std::string l = std::string("BM_") + list + "List/";
            const std::string b = std::string("BM_") + list + "Baseline/";
            std::printf("  %s %-9s list/baseline at 10000: %6.2f   list 10000/1000: %6.2f   "
                        "baseline 10000/1000: %6.2f\n",
                        clock, list, Ratio(*t, l + "10000", b + "10000"), Ratio(*t, l + "10000", l + "1000"),
                        Ratio(*t, b + "10000", b + "1000"));
        }
    }
    std::printf("\nSchemes manager at 10000 devices and 5000 cables (targets: open/baseline <= 2, "
                "delete 100/equipment list <= 4)\n");
    for (const auto& [clock, t] : {std::make_pair("wall", &reporter.real), std::make_pair("cpu ", &reporter.cpu)})
        std::printf("  %s open/baseline: %6.2f   delete 100 rows/equipment list: %6.2f\n", clock,
                    Ratio(*t, "BM_ManagerOpen", "BM_ManagerBaseline"),
                    Ratio(*t, "BM_ManagerDeleteHundred", "BM_ManagerEquipmentList"));
    benchmark::Shutdown();
    drawings.clear();
    hostsdk::testing::reset();
    return 0;
}
