// The equipment list and the cable list on generated drawings of 1,000, 10,000
// and 100,000 device blocks with a cable between each pair of neighbours,
// beside floors that do the least work that gets the same answer (see
// FLOORS.md): one walk of model space reading each block's attributes in one
// pass and each entity's assignment record; one walk reading the report record
// of each text. Goals: each list within 1.5x of its floor at 10,000 blocks, and
// ten times the blocks costing at most eleven times the time.
//
// The schemes manager on a drawing of 10,000 device blocks and 5,000 cables,
// beside two references: the three lists alone, and the three lists with their
// rows filled straight into plain item models (the floor of the goals; it
// contains the product's three list readers, whose own floors are above).
// Opening it (until its three tables are filled, offscreen): goal within 1.3x
// of the floor when warm, the two timed in turn in pairs (the median of the
// pairs' ratios). Deleting 100 selected equipment rows with their cables (from
// the menu action, the confirmation answered, to the end of the refill): goal
// within 2x of the three lists. Both print cold (the first run in the process)
// and warm (the median of the rest). The ratios are printed at the end.
#include "bench_support.h"
#include "benchreport.h"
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

#include <sys/resource.h>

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
#include <tuple>
#include <vector>

namespace {

using namespace dolvi::bench;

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

    // Models of the demo library, one with options.
    std::vector<dolvi::fixtures::DeviceFixture> models = {HdmiDevice("Vireo", "VC-30X"), HdmiDevice("Vireo", "VD-55Q"),
                                                          HdmiDevice("Northlake", "NL-CP4"),
                                                          HdmiDevice("Altamira Audio", "AX-1608")};
    models.back().hardOptions = {"AX-CARD-AEC8"};
    models.back().softOptions = {"AX-LIC-AEC16"};
    const auto blocks = DeviceBlocks(db, models);
    XDataClass xdata;
    for (int i = 0; i < devices; ++i) {
        InsertGridDevice(db, blocks, i);
        if (i == 0 || i % cableStep != 0)
            continue;
        // A cable from the previous device to this one: a number text at each end
        // with the report record, and a label at each end with the cabling record.
        AddCable(db, xdata, GridPoint(i) + AcGeVector3d(0, -20, 0), QString::asprintf("K%05d", i),
                 QString::asprintf("D%05d", i - 1), QString::asprintf("D%05d", i), true);
    }
    if (!fresh)
        drawings[{devices, cableStep}] = {&doc};
    return &doc;
}

// Walks model space once: each entity's assignment record and, for a block,
// the tag and text of each of its attributes, each opened once.
int EquipmentFloor()
{
    int read = 0;
    std::wstring text;
    for (const AcDbObjectId& id : dolvi::fixtures::modelSpaceIds(hostsdk::workingDatabase())) {
        AcDbObjectPointer<AcDbEntity> entity(id, AcDb::kForRead);
        if (entity.openStatus() != Acad::eOk)
            continue;
        resbuf* rb = entity->xData(XDataClass::kAssignmentApp);
        acutRelRb(rb);
        AcDbBlockReference* ref = AcDbBlockReference::cast(entity.object());
        if (!ref)
            continue;
        std::unique_ptr<AcDbObjectIterator> it(ref->attributeIterator());
        for (it->start(); !it->done(); it->step()) {
            AcDbAttribute* attribute = nullptr;
            if (acdbOpenObject(attribute, it->objectId(), AcDb::kForRead) != Acad::eOk || !attribute)
                continue;
            const ACHAR* tag = attribute->tagConst();
            const ACHAR* value = attribute->textStringConst();
            text.assign(value ? value : L"");
            read += tag != nullptr && !text.empty();
            attribute->close();
        }
    }
    return read;
}

// Walks model space once and reads the report record of every multiline text.
int CableFloor()
{
    int read = 0;
    for (const AcDbObjectId& id : dolvi::fixtures::modelSpaceIds(hostsdk::workingDatabase())) {
        AcDbObjectPointer<AcDbMText> text(id, AcDb::kForRead);
        if (text.openStatus() != Acad::eOk)
            continue;
        resbuf* rb = text->xData(XDataClass::kCableReportApp);
        read += rb != nullptr;
        acutRelRb(rb);
    }
    return read;
}

// The page faults of the process per timed run, shown beside each list and
// floor case: memory the system had to hand over (and clear) during the runs.
// A 100,000-block list's row arrays are too large for the C library to keep
// between runs, so each run takes them afresh; a 10,000-block list reuses its.
class FaultsPerRun {
public:
    explicit FaultsPerRun(benchmark::State& state) : state_(state) { start_ = Faults(); }
    ~FaultsPerRun()
    {
        if (state_.iterations() > 0)
            state_.counters["faults"] = static_cast<double>(Faults() - start_) / static_cast<double>(state_.iterations());
    }
    FaultsPerRun(const FaultsPerRun&) = delete;
    FaultsPerRun& operator=(const FaultsPerRun&) = delete;

private:
    static long Faults()
    {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return usage.ru_minflt + usage.ru_majflt;
    }
    benchmark::State& state_;
    long start_ = 0;
};

// Every list and floor case runs once untimed first: a 100,000-block list runs
// only once or twice in its two seconds, and its first run in the process also
// pays for the process's memory growing to hold it, which the many runs of the
// smaller cases do not; so the sizes compare run for run.
CableListMethods::Placements::size_type CableListOnce()
{
    CableListMethods::Placements placements;
    return CableListMethods::GetCableList(placements).size() + placements.size();
}

void BM_EquipmentList(benchmark::State& state)
{
    DrawingOf(static_cast<int>(state.range(0)));
    benchmark::DoNotOptimize(EquipmentListMethods::GetEquipmentListFromDrawing());
    const FaultsPerRun faults(state);
    for (auto _ : state)
        benchmark::DoNotOptimize(EquipmentListMethods::GetEquipmentListFromDrawing());
}
void BM_EquipmentFloor(benchmark::State& state)
{
    DrawingOf(static_cast<int>(state.range(0)));
    benchmark::DoNotOptimize(EquipmentFloor());
    const FaultsPerRun faults(state);
    for (auto _ : state)
        benchmark::DoNotOptimize(EquipmentFloor());
}
void BM_CableList(benchmark::State& state)
{
    DrawingOf(static_cast<int>(state.range(0)));
    benchmark::DoNotOptimize(CableListOnce());
    const FaultsPerRun faults(state);
    for (auto _ : state)
        benchmark::DoNotOptimize(CableListOnce());
}
void BM_CableFloor(benchmark::State& state)
{
    DrawingOf(static_cast<int>(state.range(0)));
    benchmark::DoNotOptimize(CableFloor());
    const FaultsPerRun faults(state);
    for (auto _ : state)
        benchmark::DoNotOptimize(CableFloor());
}

// Each list and its floor at 10,000 blocks, timed in turn in one process, which
// goes first alternating (see PairedWarm): the figures of the goals list/floor.
const char* const kEquipmentListInTurn = "BM_ListsInTurn/equipment list";
const char* const kEquipmentFloorInTurn = "BM_ListsInTurn/equipment floor";
const char* const kCableListInTurn = "BM_ListsInTurn/cable list";
const char* const kCableFloorInTurn = "BM_ListsInTurn/cable floor";

void BM_ListsInTurn(benchmark::State& state)
{
    DrawingOf(10000);
    bool listFirst = true;
    for (auto _ : state) {
        benchreport::LapPair(
            kEquipmentListInTurn, [] { benchmark::DoNotOptimize(EquipmentListMethods::GetEquipmentListFromDrawing()); },
            kEquipmentFloorInTurn, [] { benchmark::DoNotOptimize(EquipmentFloor()); }, listFirst);
        benchreport::LapPair(
            kCableListInTurn, [] { benchmark::DoNotOptimize(CableListOnce()); }, kCableFloorInTurn,
            [] { benchmark::DoNotOptimize(CableFloor()); }, listFirst);
        listFirst = !listFirst;
    }
}

// ---- the schemes manager: 10,000 devices, 5,000 cables

constexpr int kManagerDevices = 10000;
constexpr int kCableStep = 2;

void BM_ManagerOpen(benchmark::State& state)
{
    AcApDocument* doc = DrawingOf(kManagerDevices, kCableStep);
    const QString folder = QFileInfo(QString::fromWCharArray(doc->fileName())).absolutePath() + "/";
    for (auto _ : state) {
        benchreport::Lap lap("BM_ManagerOpen");
        SchemesManager window(folder, nullptr);
        benchmark::DoNotOptimize(window.findChild<DolviTableWidget*>("CableListTable")->GetSourceModel());
    }
}

// The fields each table shows, in the order of its columns.
const std::vector<QString EquipmentItem::*> kEquipmentFields{
    &EquipmentItem::Id,          &EquipmentItem::Type,     &EquipmentItem::Number, &EquipmentItem::Sysname,
    &EquipmentItem::Manufacturer, &EquipmentItem::Model,   &EquipmentItem::Description, &EquipmentItem::Quantity,
    &EquipmentItem::Power,       &EquipmentItem::Location, &EquipmentItem::IP};
const std::vector<QString CableItem::*> kCableFields{
    &CableItem::CableNumber, &CableItem::SysnameOut, &CableItem::ConnectorOut, &CableItem::PortOut,
    &CableItem::LocationOut, &CableItem::ModelOut,   &CableItem::SysnameIn,    &CableItem::ConnectorIn,
    &CableItem::PortIn,      &CableItem::LocationIn, &CableItem::ModelIn,      &CableItem::CableType,
    &CableItem::CableLength};
const std::vector<QString Assignment::*> kAssignmentFields{&Assignment::Family, &Assignment::Description,
                                                           &Assignment::Quantity, &Assignment::Id};

// A list's rows put straight into a plain model, a text item per shown field.
template <typename Record>
void FillStraight(QStandardItemModel& model, const QList<Record>& rows, const QList<QString>& headers,
                  const std::vector<QString Record::*>& fields)
{
    model.setColumnCount(static_cast<int>(headers.size()));
    model.setHorizontalHeaderLabels(headers);
    for (const Record& row : rows) {
        QList<QStandardItem*> items;
        items.reserve(static_cast<qsizetype>(fields.size()));
        for (QString Record::*field : fields)
            items << new QStandardItem(row.*field);
        model.appendRow(items);
    }
}

// The same through the manager's maps, to check once that the floor shows what
// the manager does.
void FillThroughMaps(QStandardItemModel& model, const QList<QMap<QString, QVariant>>& rows,
                     const QList<QString>& headers)
{
    model.setColumnCount(static_cast<int>(headers.size()));
    for (const QMap<QString, QVariant>& row : rows) {
        QList<QStandardItem*> items;
        for (const QString& h : headers)
            items << new QStandardItem(row.value(h).toString());
        model.appendRow(items);
    }
}

bool SameTexts(const QStandardItemModel& a, const QStandardItemModel& b)
{
    if (a.rowCount() != b.rowCount() || a.columnCount() != b.columnCount())
        return false;
    for (int r = 0; r < a.rowCount(); ++r)
        for (int c = 0; c < a.columnCount(); ++c)
            if (a.item(r, c)->text() != b.item(r, c)->text())
                return false;
    return true;
}

// The three lists the manager shows, read through the facade.
struct ManagerLists {
    QList<EquipmentItem> equipment;
    QList<CableItem> cables;
    QList<Assignment> assignments;
};

ManagerLists ReadManagerLists()
{
    return {AutoCAD_Get::GetEquipmentList(), AutoCAD_Get::GetCableList(), AutoCAD_Get::GetAssignmentList()};
}

void BM_ManagerLists(benchmark::State& state)
{
    DrawingOf(kManagerDevices, kCableStep);
    for (auto _ : state) {
        const ManagerLists lists = ReadManagerLists();
        benchmark::DoNotOptimize(lists.equipment.size() + lists.cables.size() + lists.assignments.size());
    }
}

// One run of the floor: the three lists, their rows filled straight into
// plain models, all released again.
void FloorOnce()
{
    const ManagerLists lists = ReadManagerLists();
    QStandardItemModel equipment, cables, assignments;
    FillStraight(equipment, lists.equipment, SchemesManager::EquipmentColumns(), kEquipmentFields);
    FillStraight(cables, lists.cables, SchemesManager::CableColumns(), kCableFields);
    FillStraight(assignments, lists.assignments, SchemesManager::AssignmentColumns(), kAssignmentFields);
    benchmark::DoNotOptimize(equipment.rowCount() + cables.rowCount() + assignments.rowCount());
}

const char* const kOpenInTurn = "BM_ManagerOpenInTurn/open";
const char* const kFloorInTurn = "BM_ManagerOpenInTurn/floor";

void BM_ManagerBaseline(benchmark::State& state)
{
    DrawingOf(kManagerDevices, kCableStep);
    {
        const ManagerLists lists = ReadManagerLists();
        QStandardItemModel straight, mapped;
        FillStraight(straight, lists.equipment, SchemesManager::EquipmentColumns(), kEquipmentFields);
        FillThroughMaps(mapped, ItemToMapConversion::ConvertToVariantMap(lists.equipment),
                        SchemesManager::EquipmentColumns());
        bool same = SameTexts(straight, mapped);
        straight.clear();
        mapped.clear();
        FillStraight(straight, lists.cables, SchemesManager::CableColumns(), kCableFields);
        FillThroughMaps(mapped, ItemToMapConversion::ConvertToVariantMap(lists.cables), SchemesManager::CableColumns());
        same = same && SameTexts(straight, mapped);
        straight.clear();
        mapped.clear();
        FillStraight(straight, lists.assignments, SchemesManager::AssignmentColumns(), kAssignmentFields);
        FillThroughMaps(mapped, ItemToMapConversion::ConvertToVariantMap(lists.assignments),
                        SchemesManager::AssignmentColumns());
        same = same && SameTexts(straight, mapped);
        if (!same) {
            state.SkipWithError("the floor's tables differ from the manager's");
            return;
        }
    }
    for (auto _ : state)
        FloorOnce();
}

// The open and its floor in turn in one process, each iteration one of each,
// which goes first alternating: the two laps of a pair meet the same state of
// the heap and of the machine (see PairedWarm). The goal's figure.
void BM_ManagerOpenInTurn(benchmark::State& state)
{
    AcApDocument* doc = DrawingOf(kManagerDevices, kCableStep);
    const QString folder = QFileInfo(QString::fromWCharArray(doc->fileName())).absolutePath() + "/";
    bool openFirst = true;
    for (auto _ : state) {
        benchreport::LapPair(
            kOpenInTurn,
            [&folder] {
                SchemesManager window(folder, nullptr);
                benchmark::DoNotOptimize(window.findChild<DolviTableWidget*>("CableListTable")->GetSourceModel());
            },
            kFloorInTurn, FloorOnce, openFirst);
        openFirst = !openFirst;
    }
}

// Selects 100 device rows spread over the table, runs "Delete" from the
// context menu and answers the confirmation; each run on a fresh drawing.
// Beside each delete, untimed by the case, the three lists are read once as a
// lap of their own on the kept drawing of the same size, before the delete in
// one iteration and after it in the next: the pairs give the goal's figure.
const char* const kDeleteInTurn = "BM_ManagerDeleteHundred";
const char* const kListsInTurn = "BM_ManagerDeleteHundred/lists";

void BM_ManagerDeleteHundred(benchmark::State& state)
{
    bool listsFirst = true;
    for (auto _ : state) {
        state.PauseTiming();
        AcApDocument* kept = DrawingOf(kManagerDevices, kCableStep);
        AcApDocument* doc = DrawingOf(kManagerDevices, kCableStep, true);
        auto listsLap = [kept, doc] {
            hostsdk::testing::setCurrentDocument(kept);
            {
                const benchreport::Lap lap(kListsInTurn);
                const ManagerLists lists = ReadManagerLists();
                benchmark::DoNotOptimize(lists.equipment.size() + lists.cables.size() + lists.assignments.size());
            }
            hostsdk::testing::setCurrentDocument(doc);
        };
        const QString folder = QFileInfo(QString::fromWCharArray(doc->fileName())).absolutePath() + "/";
        auto window = std::make_unique<SchemesManager>(folder, nullptr);
        auto* table = window->findChild<DolviTableWidget*>("EquipmentListTable");
        QStandardItemModel* model = table->GetSourceModel();
        const int rowsBefore = model->rowCount();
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
        if (listsFirst)
            listsLap();
        state.ResumeTiming();
        {
            benchreport::Lap lap(kDeleteInTurn);
            emit table->View()->customContextMenuRequested(QPoint(2, 2));
        }
        state.PauseTiming();
        if (!listsFirst)
            listsLap();
        listsFirst = !listsFirst;
        // The picked rows go, and the assignment rows their devices carried.
        if (driver.pendingSteps() != 0 || table->GetSourceModel()->rowCount() > rowsBefore - picked)
            state.SkipWithError("the delete did not run");
        window.reset();
        hostsdk::closeDocument(doc);
        state.ResumeTiming();
    }
}

// Fixed iterations: the first is the cold one.
BENCHMARK(BM_ManagerOpen)->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(BM_ManagerLists)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ManagerBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ManagerOpenInTurn)->Unit(benchmark::kMillisecond)->Iterations(21);
BENCHMARK(BM_ManagerDeleteHundred)->Unit(benchmark::kMillisecond)->Iterations(7);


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
// The 100,000-block cases build a drawing of their own (over a minute and
// about a gigabyte); --benchmark_filter='/(1000|10000)$' leaves them out.
BENCHMARK(BM_EquipmentList)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EquipmentFloor)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CableList)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CableFloor)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
// Fixed iterations: the first pair is left out of the ratios.
BENCHMARK(BM_ListsInTurn)->Unit(benchmark::kMillisecond)->Iterations(31);

}  // namespace

int main(int argc, char** argv)
{
    dolvi::testenv::prepareProcess();
    QApplication app(argc, argv);
    if (!InstallDemoLibrary("bench_lists"))
        return 1;
    drawingsDir = std::make_unique<QTemporaryDir>();

    // Short runs of the 10,000-block cases are dominated by noise: unless told
    // otherwise, every case runs for at least two seconds.
    benchreport::RecordingReporter reporter;
    benchreport::RunBenchmarks(argc, argv, reporter, "2");

    // Wall time is what the user waits for; CPU time is shown beside it because
    // other work on a shared machine inflates wall time unevenly.
    std::printf("\nLists (goals: list/floor at 10000 in turn <= 1.5, list 100000/10000 <= 11)\n");
    for (const auto& [clock, t] : {std::make_pair("wall", &reporter.real), std::make_pair("cpu ", &reporter.cpu)}) {
        for (const char* list : {"Equipment", "Cable"}) {
            const std::string l = std::string("BM_") + list + "List/";
            const std::string f = std::string("BM_") + list + "Floor/";
            std::printf("  %s %-9s list/floor at 10000: %6.2f   list 10000/1000: %6.2f   list 100000/10000: %6.2f   "
                        "floor 100000/10000: %6.2f\n",
                        clock, list, benchreport::Ratio(*t, l + "10000", f + "10000"),
                        benchreport::Ratio(*t, l + "10000", l + "1000"),
                        benchreport::Ratio(*t, l + "100000", l + "10000"),
                        benchreport::Ratio(*t, f + "100000", f + "10000"));
        }
    }
    for (const auto& [clockName, clock] : {std::make_pair("wall", benchreport::Clock::Wall),
                                           std::make_pair("cpu ", benchreport::Clock::Cpu)}) {
        for (const auto& [list, listLaps, floorLaps] :
             {std::make_tuple("Equipment", kEquipmentListInTurn, kEquipmentFloorInTurn),
              std::make_tuple("Cable", kCableListInTurn, kCableFloorInTurn)})
            std::printf("  %s %-9s list/floor at 10000 in turn, median of pairs: %6.2f   (list %.1f ms, floor %.1f "
                        "ms)\n",
                        clockName, list, benchreport::PairedWarm(listLaps, floorLaps, clock),
                        1e3 * benchreport::Warm(listLaps, clock), 1e3 * benchreport::Warm(floorLaps, clock));
    }
    // The references run warm; the manager's cases are timed lap by lap.
    using benchreport::Clock;
    std::printf("\nSchemes manager at 10000 devices and 5000 cables, against the three lists filled straight into "
                "plain models (the floor) and against the three lists alone (goals: open warm/floor in turn <= 1.3, "
                "delete 100 rows warm/lists in turn <= 2)\n");
    for (const auto& [clockName, clock, times] : {std::make_tuple("wall", Clock::Wall, &reporter.real),
                                                 std::make_tuple("cpu ", Clock::Cpu, &reporter.cpu)}) {
        const double* floor = benchreport::Time(*times, "BM_ManagerBaseline");
        const double floorSeconds = floor ? *floor / 1e3 : -1;  // reported in milliseconds
        const double* lists = benchreport::Time(*times, "BM_ManagerLists");
        const double listsSeconds = lists ? *lists / 1e3 : -1;
        for (const char* name : {"BM_ManagerOpen", "BM_ManagerDeleteHundred"})
            std::printf("  %s %-24s cold/floor: %6.2f   warm/floor: %6.2f   warm/lists: %6.2f\n", clockName, name,
                        benchreport::LapRatio(benchreport::Cold(name, clock), floorSeconds),
                        benchreport::LapRatio(benchreport::Warm(name, clock), floorSeconds),
                        benchreport::LapRatio(benchreport::Warm(name, clock), listsSeconds));
        std::printf("  %s floor/lists: %6.2f\n", clockName, benchreport::LapRatio(floorSeconds, listsSeconds));
        std::printf("  %s open warm/floor in turn, median of pairs: %6.2f   (open %.1f ms, floor %.1f ms)\n",
                    clockName, benchreport::PairedWarm(kOpenInTurn, kFloorInTurn, clock),
                    1e3 * benchreport::Warm(kOpenInTurn, clock), 1e3 * benchreport::Warm(kFloorInTurn, clock));
        std::printf("  %s delete 100 rows warm/lists in turn, median of pairs: %6.2f   (delete %.1f ms, lists %.1f "
                    "ms)\n",
                    clockName, benchreport::PairedWarm(kDeleteInTurn, kListsInTurn, clock),
                    1e3 * benchreport::Warm(kDeleteInTurn, clock), 1e3 * benchreport::Warm(kListsInTurn, clock));
    }
    benchmark::Shutdown();
    drawings.clear();
    hostsdk::testing::reset();
    return 0;
}
