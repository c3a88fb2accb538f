// The equipment list and the cable list on generated drawings of 10,000 and
// 100,000 device blocks with a cable between each pair of neighbours, beside
// floors that do the least work that gets the same answer (see FLOORS.md):
// one walk of model space reading each block's attributes in one pass and
// each entity's assignment record; one walk reading the report record of each
// text. Goals: each list within 1.5x of its floor at 10,000 blocks, and ten
// times the blocks costing at most eleven times the time.
//
// The schemes manager on a drawing of 10,000 device blocks and 5,000 cables.
// Opening it (until its three tables are filled, offscreen) beside its floor:
// one walk of model space with the SDK alone, each entity opened once, reading
// what the three tables need (a block's attributes, a text's report record,
// an entity's assignment record), the rows put into plain item models, each
// model's rows made at once and a repeated text's item copied (a fill no
// dearer than the manager's own); goal within 2x of the floor when warm, the
// two timed in turn in pairs (the median of the pairs' ratios). The three
// lists read through the facade are printed beside it as a reference.
// Renaming one device (from the dialog's OK to the end of the refill) at
// 10,000 and 100,000 devices, against a one-walk rename with the SDK alone,
// timed in turn; goals within 4x of it at 10,000 devices and 5x at 100,000.
// Deleting 100 selected equipment rows with their cables (from the menu
// action, the confirmation answered, to the end of the refill), printed
// against a one-walk delete of the same devices from plain tables and against
// the three lists, each timed in turn with it; no goal. Deleting one device
// that ends a cable and has project rows (from the confirmation's Yes to the
// end of the refill) against the one-walk delete of that device, in turn;
// goal within 4x. Both print cold (the
// first run in the process) and warm (the median of the rest). The ratios are
// printed at the end.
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
#include "GUI/SqliteMethods/sqlitemethods.h"
#include "GUI/itemtomapconversion.h"
#include "GUI/schemesmanager/schemesmanager.h"

#include <sys/resource.h>

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QMenu>
#include <QSignalBlocker>
#include <QMessageBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_set>
#include <cwchar>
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

    // Models of the demo library, one with options; a cable from the previous
    // device to this one: a number text at each end with the report record,
    // and a label at each end with the cabling record.
    AddGrid(db, GridModels(), devices, cableStep);
    if (!fresh)
        drawings[{devices, cableStep}] = {&doc};
    return &doc;
}

// Gives `read` the tag and text of each attribute of the block, each opened
// once, until it answers false.
template <typename Read>
void ForEachAttribute(AcDbBlockReference* ref, Read&& read)
{
    std::unique_ptr<AcDbObjectIterator> it(ref->attributeIterator());
    for (it->start(); !it->done(); it->step()) {
        AcDbAttribute* attribute = nullptr;
        if (acdbOpenObject(attribute, it->objectId(), AcDb::kForRead) != Acad::eOk || !attribute)
            continue;
        const bool more = read(attribute->tagConst(), attribute->textStringConst());
        attribute->close();
        if (!more)
            return;
    }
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
        ForEachAttribute(ref, [&](const ACHAR* tag, const ACHAR* value) {
            text.assign(value ? value : L"");
            read += tag != nullptr && !text.empty();
            return true;
        });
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

// ---- the manager's floor: one walk of model space with the SDK alone

// The fields of a cable end in its report record: "name|connector|port|
// |location|model".
constexpr int kEndFields = 6;

QString Text(const ACHAR* text)
{
    return text ? QString::fromWCharArray(text) : QString();
}

// The strings of a record after its application's name.
void RecordStrings(const resbuf* chain, std::vector<const ACHAR*>& out)
{
    out.clear();
    for (const resbuf* item = chain ? chain->rbnext : nullptr; item; item = item->rbnext)
        if (item->restype == AcDb::kDxfXdAsciiString && item->resval.rstring)
            out.push_back(item->resval.rstring);
}

// The cells, row after row, into a model of their columns: its rows made at
// once and its signals off, as a table is filled before anything watches it.
// The walk gives the texts every row repeats (a type, a quantity, an empty
// cell) as one shared string; a cell holding the very string of the cell
// above it is a copy of that cell's item, which shares the item's values.
void PutCells(QStandardItemModel& model, const std::vector<QString>& texts)
{
    const int columns = model.columnCount();
    const int rows = static_cast<int>(texts.size()) / columns;
    const QSignalBlocker quiet(&model);
    model.setRowCount(rows);
    std::vector<QStandardItem*> above(static_cast<size_t>(columns), nullptr);
    const QString* cell = texts.data();
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c, ++cell) {
            QStandardItem*& up = above[static_cast<size_t>(c)];
            QStandardItem* item = nullptr;
            if (up && cell[-columns].constData() == cell->constData() && cell[-columns].size() == cell->size())
                item = up->clone();
            else
                item = new QStandardItem(*cell);
            model.setItem(r, c, item);
            up = item;
        }
    }
}

// The three tables of the floor.
struct FloorModels {
    QStandardItemModel equipment, cables, assignments;
};

// One walk, the rows going into plain models, an item per shown cell: each
// entity opened once; its assignment record (a row of the assignment table,
// and one at the end of the equipment table, as the list ends); for a block its attributes, each opened once (a row of the equipment
// table: the library's fields, the options' rows and the sort are left out);
// for a multiline text its report record (a row of the cable table per cable
// number, from its first text; an end "name|connector|port||location|model"
// gives five cells). The texts are kept as the walk reads them; the models
// take them at the end.
void FillFloor(FloorModels& m)
{
    const QList<QString>& equipmentHeaders = SchemesManager::EquipmentColumns();
    const QList<QString>& cableHeaders = SchemesManager::CableColumns();
    const QList<QString>& assignmentHeaders = SchemesManager::AssignmentColumns();
    m.equipment.setColumnCount(static_cast<int>(equipmentHeaders.size()));
    m.equipment.setHorizontalHeaderLabels(equipmentHeaders);
    m.cables.setColumnCount(static_cast<int>(cableHeaders.size()));
    m.cables.setHorizontalHeaderLabels(cableHeaders);
    m.assignments.setColumnCount(static_cast<int>(assignmentHeaders.size()));
    m.assignments.setHorizontalHeaderLabels(assignmentHeaders);

    const QString none, device = QStringLiteral("Device"), one = QStringLiteral("1");
    std::unordered_set<std::wstring> numbers;
    std::vector<const ACHAR*> strings;
    std::vector<QString> assignmentRows;  // family, description, quantity, id
    std::vector<QString> equipmentCells, cableCells;
    int devices = 0;
    for (const AcDbObjectId& id : dolvi::fixtures::modelSpaceIds(hostsdk::workingDatabase())) {
        AcDbObjectPointer<AcDbEntity> entity(id, AcDb::kForRead);
        if (entity.openStatus() != Acad::eOk)
            continue;
        if (resbuf* rb = entity->xData(XDataClass::kAssignmentApp)) {
            RecordStrings(rb, strings);
            const QString owner = QString::number(static_cast<qint64>(id.asOldId()));
            for (size_t i = 0; i + 2 < strings.size(); i += 3) {
                for (size_t k = 0; k < 3; ++k)
                    assignmentRows.push_back(Text(strings[i + k]));
                assignmentRows.push_back(owner);
            }
            acutRelRb(rb);
        }
        if (AcDbBlockReference* ref = AcDbBlockReference::cast(entity.object())) {
            QString sysname, power, location, ip;
            ForEachAttribute(ref, [&](const ACHAR* tag, const ACHAR* text) {
                if (tag && std::wcscmp(tag, L"SYSNAME") == 0)
                    sysname = Text(text);
                else if (tag && std::wcscmp(tag, L"POWER") == 0)
                    power = Text(text);
                else if (tag && std::wcscmp(tag, L"LOCATION") == 0)
                    location = Text(text);
                else if (tag && std::wcscmp(tag, L"IP") == 0)
                    ip = Text(text);
                return true;
            });
            if (sysname.isEmpty())
                continue;
            // Id, Type, Number, Sysname, Manufacturer, Model, Description, Quantity, Power, Location, IP
            equipmentCells.insert(equipmentCells.end(),
                                  {QString::number(static_cast<qint64>(id.asOldId())), device,
                                   QString::number(++devices), sysname, none, none, none, one, power, location, ip});
            continue;
        }
        if (!AcDbMText::cast(entity.object()))
            continue;
        resbuf* rb = entity->xData(XDataClass::kCableReportApp);
        RecordStrings(rb, strings);
        if (strings.size() >= 3 && numbers.insert(strings[0]).second) {
            const size_t start = cableCells.size();
            cableCells.push_back(Text(strings[0]));
            for (size_t end = 1; end <= 2; ++end) {
                const ACHAR* field = strings[end];
                for (int f = 0; f < kEndFields; ++f) {
                    const ACHAR* bar = std::wcschr(field, L'|');
                    const int length = bar ? static_cast<int>(bar - field) : static_cast<int>(std::wcslen(field));
                    if (f != 3)  // the empty field between the port and the location
                        cableCells.push_back(QString::fromWCharArray(field, length));
                    field = bar ? bar + 1 : field + length;
                }
            }
            while (cableCells.size() - start < static_cast<size_t>(cableHeaders.size()))
                cableCells.push_back(none);
        }
        acutRelRb(rb);
    }
    for (size_t i = 0; i + 3 < assignmentRows.size(); i += 4)
        equipmentCells.insert(equipmentCells.end(), {assignmentRows[i + 3], assignmentRows[i], none, none, none, none,
                                                     assignmentRows[i + 1], assignmentRows[i + 2], none, none, none});
    PutCells(m.equipment, equipmentCells);
    PutCells(m.cables, cableCells);
    PutCells(m.assignments, assignmentRows);
}

// One run of the floor: the walk and the fill, all released again.
void FloorOnce()
{
    FloorModels m;
    FillFloor(m);
    benchmark::DoNotOptimize(m.equipment.rowCount() + m.cables.rowCount() + m.assignments.rowCount());
}

const char* const kOpenInTurn = "BM_ManagerOpenInTurn/open";
const char* const kFloorInTurn = "BM_ManagerOpenInTurn/floor";

// The device rows of a plain equipment model (its first rows), each as the
// texts the floor reads from the block: system name, power, location, IP;
// sorted.
QStringList DeviceTexts(const QStandardItemModel& model, int rows)
{
    QStringList out;
    for (int r = 0; r < rows; ++r)
        out << QStringList{model.item(r, 3)->text(), model.item(r, 8)->text(), model.item(r, 9)->text(),
                           model.item(r, 10)->text()}
                   .join('|');
    out.sort();
    return out;
}

// Checks once, untimed, that the floor's tables hold what the manager's
// lists give: the same cable and assignment rows, cell by cell, and a device
// row for each of the equipment list's devices with its system name, power,
// location and IP.
bool FloorShowsTheLists()
{
    const ManagerLists lists = ReadManagerLists();
    FloorModels floor;
    FillFloor(floor);
    QStandardItemModel cables, assignments;
    FillStraight(cables, lists.cables, SchemesManager::CableColumns(), kCableFields);
    FillStraight(assignments, lists.assignments, SchemesManager::AssignmentColumns(), kAssignmentFields);
    QStringList devices;
    for (const EquipmentItem& item : lists.equipment)
        if (item.Type == "Device")
            devices << QStringList{item.Sysname, item.Power, item.Location, item.IP}.join('|');
    devices.sort();
    const int count = static_cast<int>(devices.size());
    return SameTexts(floor.cables, cables) && SameTexts(floor.assignments, assignments) &&
           floor.equipment.rowCount() >= count && DeviceTexts(floor.equipment, count) == devices;
}

void BM_ManagerBaseline(benchmark::State& state)
{
    DrawingOf(kManagerDevices, kCableStep);
    if (!FloorShowsTheLists()) {
        state.SkipWithError("the floor's tables differ from the manager's lists");
        return;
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

// ---- the delete's floor: one walk that erases and the rows taken out

// Deletes the devices of `picked` (system names) in one walk of model space:
// their blocks, and each text and label of the cables that reach them, found
// by the report record's ends and the labels' cabling records; then the rows
// of those devices, of their assignments and of those cables taken out of the
// tables, and the device rows numbered again. Option rows have no system name
// and stay, as the product leaves them.
int DeleteFloor(AcApDocument* doc, const std::unordered_set<QString>& picked, FloorModels& m)
{
    std::unordered_set<std::wstring> cables;  // numbers of the cables erased
    std::unordered_set<QString> carriers;     // ids of the blocks erased
    std::vector<std::pair<AcDbObjectId, std::wstring>> labels;
    std::vector<const ACHAR*> strings;
    const auto endName = [](const ACHAR* end) {
        const ACHAR* bar = std::wcschr(end, L'|');
        return QString::fromWCharArray(end, bar ? static_cast<int>(bar - end) : static_cast<int>(std::wcslen(end)));
    };
    int erased = 0;
    const auto erase = [&erased](AcDbEntity* entity) {
        if (entity->upgradeOpen() == Acad::eOk && entity->erase() == Acad::eOk)
            ++erased;
    };
    if (acDocManager->lockDocument(doc, AcAp::kWrite, nullptr, nullptr, true) != Acad::eOk)
        return -1;
    for (const AcDbObjectId& id : dolvi::fixtures::modelSpaceIds(doc->database())) {
        AcDbObjectPointer<AcDbEntity> entity(id, AcDb::kForRead);
        if (entity.openStatus() != Acad::eOk)
            continue;
        if (AcDbBlockReference* ref = AcDbBlockReference::cast(entity.object())) {
            bool pick = false;
            ForEachAttribute(ref, [&](const ACHAR* tag, const ACHAR* text) {
                pick = tag && std::wcscmp(tag, L"SYSNAME") == 0 && picked.count(Text(text));
                return !pick;
            });
            if (pick) {
                carriers.insert(QString::number(static_cast<qint64>(id.asOldId())));
                erase(entity.object());
            }
            continue;
        }
        if (!AcDbMText::cast(entity.object()))
            continue;
        if (resbuf* rb = entity->xData(XDataClass::kCableReportApp)) {
            RecordStrings(rb, strings);
            if (strings.size() >= 3 &&
                (cables.count(strings[0]) || picked.count(endName(strings[1])) || picked.count(endName(strings[2])))) {
                cables.insert(strings[0]);
                erase(entity.object());
            }
            acutRelRb(rb);
            continue;
        }
        if (resbuf* rb = entity->xData(XDataClass::kAdvancedCablingApp)) {
            RecordStrings(rb, strings);
            if (!strings.empty())
                labels.emplace_back(id, strings[0]);
            acutRelRb(rb);
        }
    }
    // A label is known by its cable's number, which its texts may give later
    // in the walk: the labels are erased once every number is known.
    for (const auto& [id, number] : labels) {
        if (!cables.count(number))
            continue;
        AcDbObjectPointer<AcDbEntity> label(id, AcDb::kForWrite);
        if (label.openStatus() == Acad::eOk && label->erase() == Acad::eOk)
            ++erased;
    }
    acDocManager->unlockDocument(doc);

    // The rows, from the last up, in runs.
    const auto removeRows = [](QStandardItemModel& model, auto&& goes) {
        for (int r = model.rowCount() - 1; r >= 0;) {
            if (!goes(r)) {
                --r;
                continue;
            }
            int first = r;
            while (first > 0 && goes(first - 1))
                --first;
            model.removeRows(first, r - first + 1);
            r = first - 1;
        }
    };
    const auto text = [](const QStandardItemModel& model, int r, int c) { return model.item(r, c)->text(); };
    removeRows(m.equipment, [&](int r) {
        return picked.count(text(m.equipment, r, 3)) || (text(m.equipment, r, 3).isEmpty() &&
                                                         carriers.count(text(m.equipment, r, 0)));
    });
    removeRows(m.cables, [&](int r) { return cables.count(text(m.cables, r, 0).toStdWString()) != 0; });
    removeRows(m.assignments, [&](int r) { return carriers.count(text(m.assignments, r, 3)) != 0; });
    int number = 0;
    for (int r = 0; r < m.equipment.rowCount(); ++r)
        if (text(m.equipment, r, 1) == QLatin1String("Device"))
            m.equipment.item(r, 2)->setText(QString::number(++number));
    return erased;
}

// True when the floor's equipment table and the manager's (its first row the
// filters) name different devices.
bool DeviceRows(const FloorModels& floor, const QStandardItemModel& manager)
{
    const int sysname = static_cast<int>(SchemesManager::EquipmentColumns().indexOf("Sysname"));
    QStringList managers, floors;
    for (int r = 1; r < manager.rowCount(); ++r)
        if (!manager.item(r, sysname)->text().isEmpty())
            managers << manager.item(r, sysname)->text();
    for (int r = 0; r < floor.equipment.rowCount(); ++r)
        if (!floor.equipment.item(r, 3)->text().isEmpty())
            floors << floor.equipment.item(r, 3)->text();
    managers.sort();
    floors.sort();
    return managers != floors;
}

// Selects 100 device rows spread over the table, runs "Delete" from the
// context menu and answers the confirmation; each run on a fresh drawing.
// Once the event loop runs again, chooses the action named `text` of the
// context menu then open, as a user's click does.
void ChooseFromMenu(const char* text)
{
    QTimer::singleShot(0, [text] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction* a : menu->actions())
            if (a->text() == text) {
                menu->hide();
                a->trigger();
                return;
            }
    });
}

// Beside each delete, untimed by the case, two laps of their own: the three
// lists read once on the kept drawing of the same size (a reference), and the
// delete's floor on a fresh drawing of its own deleting the same devices from
// its plain tables; the order of the three turns from one iteration to the
// next.
const char* const kDeleteInTurn = "BM_ManagerDeleteHundred";
const char* const kListsInTurn = "BM_ManagerDeleteHundred/lists";
const char* const kDeleteFloorInTurn = "BM_ManagerDeleteHundred/floor";

void BM_ManagerDeleteHundred(benchmark::State& state)
{
    int turn = 0;
    for (auto _ : state) {
        state.PauseTiming();
        AcApDocument* kept = DrawingOf(kManagerDevices, kCableStep);
        AcApDocument* floorDoc = DrawingOf(kManagerDevices, kCableStep, true);
        auto floorModels = std::make_unique<FloorModels>();
        FillFloor(*floorModels);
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
        const int sysnameColumn = static_cast<int>(SchemesManager::EquipmentColumns().indexOf("Sysname"));
        std::unordered_set<QString> picked;
        int selected = 0;
        for (int r = 1; r < model->rowCount() && selected < 100; r += 97) {
            table->View()->selectionModel()->select(table->GetProxy()->mapFromSource(model->index(r, 0)),
                                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
            // An option row names no device: the delete leaves it, and so does the floor.
            if (!model->item(r, sysnameColumn)->text().isEmpty())
                picked.insert(model->item(r, sysnameColumn)->text());
            ++selected;
        }
        int floorErased = 0;
        auto floorLap = [&] {
            hostsdk::testing::setCurrentDocument(floorDoc);
            {
                const benchreport::Lap lap(kDeleteFloorInTurn);
                floorErased = DeleteFloor(floorDoc, picked, *floorModels);
            }
            hostsdk::testing::setCurrentDocument(doc);
        };
        dolvi::fixtures::ModalWatcher driver;
        driver.on("ConfirmDelete", [](QWidget* box) { static_cast<QMessageBox*>(box)->done(QMessageBox::Yes); });
        ChooseFromMenu("Delete");
        // Turns: lists, floor, delete; floor, delete, lists; delete, lists, floor.
        const int position = turn % 3;
        ++turn;
        if (position == 0)
            listsLap();
        if (position != 2)
            floorLap();
        state.ResumeTiming();
        {
            benchreport::Lap lap(kDeleteInTurn);
            emit table->View()->customContextMenuRequested(QPoint(2, 2));
        }
        state.PauseTiming();
        if (position == 2)
            floorLap();
        if (position != 0)
            listsLap();
        // The picked rows go, and the assignment rows their devices carried;
        // the floor erased blocks, texts and labels.
        const char* error = nullptr;
        if (driver.pendingSteps() != 0 ||
            table->GetSourceModel()->rowCount() > rowsBefore - static_cast<int>(picked.size()) || picked.empty())
            error = "the delete did not run";
        else if (floorErased < static_cast<int>(picked.size()) || DeviceRows(*floorModels, *table->GetSourceModel()) ||
                 floorModels->cables.rowCount() !=
                     window->findChild<DolviTableWidget*>("CableListTable")->GetSourceModel()->rowCount() - 1)
            error = "the delete's floor did not erase what the delete erased";
        if (error)
            std::fprintf(stderr, "%s: floor erased %d, floor rows %d / %d, manager rows %d / %d\n", error, floorErased,
                         floorModels->equipment.rowCount(), floorModels->cables.rowCount(),
                         table->GetSourceModel()->rowCount(),
                         window->findChild<DolviTableWidget*>("CableListTable")->GetSourceModel()->rowCount());
        window.reset();
        floorModels.reset();
        hostsdk::closeDocument(doc);
        hostsdk::closeDocument(floorDoc);
        if (error) {
            state.SkipWithError(error);
            break;
        }
        state.ResumeTiming();
    }
}

// Fixed iterations: the first is the cold one.
BENCHMARK(BM_ManagerOpen)->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(BM_ManagerLists)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ManagerBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ManagerOpenInTurn)->Unit(benchmark::kMillisecond)->Iterations(21);
BENCHMARK(BM_ManagerDeleteHundred)->Unit(benchmark::kMillisecond)->Iterations(7);

// ---- the rename of one device: from the dialog's OK to the tables refilled

// Renames the device oldName to newName in one walk of model space with the
// SDK alone: its blocks' SYSNAME, the report records of the cables with an
// end on it (that end's name) and the labels that read its name and a port.
// No project database, no refill, no dialog.
int RenameFloor(AcApDocument* doc, const QString& oldName, const QString& newName)
{
    const std::wstring oldText = oldName.toStdWString(), newText = newName.toStdWString();
    int written = 0;
    std::vector<const ACHAR*> strings;
    if (acDocManager->lockDocument(doc, AcAp::kWrite, nullptr, nullptr, true) != Acad::eOk)
        return -1;
    for (const AcDbObjectId& id : dolvi::fixtures::modelSpaceIds(doc->database())) {
        AcDbObjectPointer<AcDbEntity> entity(id, AcDb::kForRead);
        if (entity.openStatus() != Acad::eOk)
            continue;
        if (AcDbBlockReference* ref = AcDbBlockReference::cast(entity.object())) {
            // The first SYSNAME attribute, when it reads the old name.
            AcDbObjectId name;
            std::unique_ptr<AcDbObjectIterator> it(ref->attributeIterator());
            for (it->start(); !it->done(); it->step()) {
                AcDbObjectPointer<AcDbAttribute> attribute(it->objectId(), AcDb::kForRead);
                if (attribute.openStatus() != Acad::eOk || std::wcscmp(attribute->tagConst(), L"SYSNAME") != 0)
                    continue;
                if (oldText == attribute->textStringConst())
                    name = it->objectId();
                break;
            }
            if (!name.isNull()) {
                AcDbObjectPointer<AcDbAttribute> attribute(name, AcDb::kForWrite);
                if (attribute.openStatus() == Acad::eOk && attribute->setTextString(newText.c_str()) == Acad::eOk)
                    ++written;
            }
            continue;
        }
        AcDbMText* text = AcDbMText::cast(entity.object());
        if (!text)
            continue;
        if (resbuf* rb = text->xData(XDataClass::kCableReportApp)) {
            // The two ends after the number: "name|connector|port||location|model".
            bool changed = false;
            int item = 0;
            for (resbuf* r = rb; r; r = r->rbnext) {
                if (r->restype != 1000 || ++item < 2 || item > 3)
                    continue;
                const std::wstring end(r->resval.rstring);
                if (end.compare(0, oldText.size(), oldText) == 0 && end.size() > oldText.size() &&
                    end[oldText.size()] == L'|') {
                    acutUpdString((newText + end.substr(oldText.size())).c_str(), r->resval.rstring);
                    changed = true;
                }
            }
            if (changed && text->upgradeOpen() == Acad::eOk && text->setXData(rb) == Acad::eOk)
                ++written;
            acutRelRb(rb);
            continue;
        }
        if (resbuf* rb = text->xData(XDataClass::kAdvancedCablingApp)) {
            acutRelRb(rb);
            const std::wstring contents(text->contentsConst());
            for (const std::wstring separator : {L" ", L"\\P"})
                if (contents.compare(0, oldText.size() + separator.size(), oldText + separator) == 0) {
                    if (text->upgradeOpen() == Acad::eOk &&
                        text->setContents((newText + contents.substr(oldText.size())).c_str()) == Acad::eOk)
                        ++written;
                    break;
                }
        }
    }
    acDocManager->unlockDocument(doc);
    return written;
}

// What a drawing holds of one device: the attributes of its blocks, the
// labels that begin with its name, and the number texts and report records of
// the cables with an end on it, in drawing order.
QStringList HeldOf(AcApDocument* doc, const QString& name)
{
    QStringList held;
    const std::wstring text = name.toStdWString();
    for (const AcDbObjectId& id : dolvi::fixtures::modelSpaceIds(doc->database())) {
        AcDbObjectPointer<AcDbEntity> entity(id, AcDb::kForRead);
        if (entity.openStatus() != Acad::eOk)
            continue;
        if (AcDbBlockReference* ref = AcDbBlockReference::cast(entity.object())) {
            QStringList attributes;
            bool named = false;
            ForEachAttribute(ref, [&](const ACHAR* tag, const ACHAR* value) {
                attributes << Text(tag) + "=" + Text(value);
                named = named || (std::wcscmp(tag, L"SYSNAME") == 0 && text == value);
                return true;
            });
            if (named)
                held << "block " + attributes.join(";");
            continue;
        }
        AcDbMText* mtext = AcDbMText::cast(entity.object());
        if (!mtext)
            continue;
        const QString contents = Text(mtext->contentsConst());
        if (resbuf* rb = mtext->xData(XDataClass::kCableReportApp)) {
            std::vector<const ACHAR*> strings;
            RecordStrings(rb, strings);
            QStringList record;
            for (const ACHAR* s : strings)
                record << Text(s);
            if (record.size() >= 3 && (record[1].startsWith(name + "|") || record[2].startsWith(name + "|")))
                held << "cable " + contents + ": " + record.join(" / ");
            acutRelRb(rb);
        } else if (contents.startsWith(name + " ")) {
            held << "label " + contents;
        }
    }
    return held;
}

const char* const kRenameInTurn = "BM_ManagerRenameOne/";
const char* const kRenameFloorInTurn = "BM_ManagerRenameOne/floor/";

// At each iteration one device with a cable is renamed through the manager's
// menu (the naming dialog answered; timed from its OK to the end of the
// refill) and by the floor on a drawing of its own, in turn, which goes first
// alternating; then both drawings are checked to hold the same of the new
// name (blocks, labels, cable records) and nothing of the old.
void BM_ManagerRenameOne(benchmark::State& state)
{
    const int devices = static_cast<int>(state.range(0));
    const std::string product = kRenameInTurn + std::to_string(devices);
    const std::string floor = kRenameFloorInTurn + std::to_string(devices);
    AcApDocument* floorDoc = DrawingOf(devices, kCableStep, true);
    AcApDocument* doc = DrawingOf(devices, kCableStep);
    const QString folder = QFileInfo(QString::fromWCharArray(doc->fileName())).absolutePath() + "/";
    auto window = std::make_unique<SchemesManager>(folder, nullptr);
    auto* table = window->findChild<DolviTableWidget*>("EquipmentListTable");
    const int sysnameColumn = static_cast<int>(SchemesManager::EquipmentColumns().indexOf("Sysname"));
    bool productFirst = true;
    int turn = 0;
    for (auto _ : state) {
        // A device at an in end of a cable, further into the drawing each time.
        const QString oldName = QString::asprintf("D%05d", devices / 2 + 2 * turn);
        const QString newName = QString::asprintf("RN%05d", devices / 2 + 2 * turn);
        ++turn;
        QStandardItemModel* model = table->GetSourceModel();
        table->View()->clearSelection();
        for (int r = 1; r < model->rowCount(); ++r)
            if (model->item(r, sysnameColumn)->text() == oldName) {
                table->View()->selectionModel()->select(table->GetProxy()->mapFromSource(model->index(r, 0)),
                                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
                break;
            }
        int floorWritten = 0;
        auto floorLap = [&] {
            hostsdk::testing::setCurrentDocument(floorDoc);
            {
                const benchreport::Lap lap(floor);
                floorWritten = RenameFloor(floorDoc, oldName, newName);
            }
            hostsdk::testing::setCurrentDocument(doc);
        };
        std::optional<benchreport::Lap> lap;
        dolvi::fixtures::ModalWatcher driver;
        driver.on("CheckUniqueNameMultiple", [&](QWidget* d) {
            dolvi::fixtures::ModalWatcher::type(d, "SysnameTextBox", newName);
            dolvi::fixtures::ModalWatcher::type(d, "NumberTextBox", "");
            lap.emplace(product);
            dolvi::fixtures::ModalWatcher::click(d, "pushButton_2");
        });
        ChooseFromMenu("Rename");
        if (!productFirst)
            floorLap();
        emit table->View()->customContextMenuRequested(QPoint(2, 2));
        const bool ran = lap.has_value();
        lap.reset();
        if (productFirst)
            floorLap();
        productFirst = !productFirst;
        state.PauseTiming();
        const QStringList held = HeldOf(doc, newName);
        const char* error = nullptr;
        if (!ran || driver.pendingSteps() != 0 || held.isEmpty())
            error = "the rename did not run";
        else if (held != HeldOf(floorDoc, newName) || floorWritten <= 0 || !HeldOf(doc, oldName).isEmpty())
            error = "the rename's floor did not write what the rename wrote";
        if (error) {
            std::fprintf(stderr, "%s: %s -> %s\nproduct:\n%s\nfloor:\n%s\n", error, qPrintable(oldName),
                         qPrintable(newName), qPrintable(held.join("\n")),
                         qPrintable(HeldOf(floorDoc, newName).join("\n")));
            state.SkipWithError(error);
            break;
        }
        state.ResumeTiming();
    }
    window.reset();
    hostsdk::closeDocument(floorDoc);
    // No other case reads the 100,000-device drawing of this make: its memory
    // goes back before the lists build theirs.
    if (devices > kManagerDevices) {
        drawings.erase({devices, kCableStep});
        hostsdk::closeDocument(doc);
    }
}

// Fixed iterations: the first pair is left out of the ratios.
BENCHMARK(BM_ManagerRenameOne)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(11);
BENCHMARK(BM_ManagerRenameOne)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);

// ---- the delete of one device: from the confirmation's Yes to the tables refilled

const char* const kDeleteOneInTurn = "BM_ManagerDeleteOne";
const char* const kDeleteOneFloorInTurn = "BM_ManagerDeleteOne/floor";

// At each iteration, on a fresh drawing of 10,000 devices, one device at the
// in end of a cable, with rows of its own in the project database, is deleted
// through the manager's menu (timed from the confirmation's Yes to the end of
// the refill) and by the delete's floor with that one device picked on a
// drawing of its own, in turn, which goes first alternating; then both are
// checked to have erased the same.
void BM_ManagerDeleteOne(benchmark::State& state)
{
    bool productFirst = true;
    int turn = 0;
    for (auto _ : state) {
        state.PauseTiming();
        AcApDocument* floorDoc = DrawingOf(kManagerDevices, kCableStep, true);
        auto floorModels = std::make_unique<FloorModels>();
        FillFloor(*floorModels);
        AcApDocument* doc = DrawingOf(kManagerDevices, kCableStep, true);
        const QString folder = QFileInfo(QString::fromWCharArray(doc->fileName())).absolutePath() + "/";
        auto window = std::make_unique<SchemesManager>(folder, nullptr);
        auto* table = window->findChild<DolviTableWidget*>("EquipmentListTable");
        auto* cableTable = window->findChild<DolviTableWidget*>("CableListTable");
        QStandardItemModel* model = table->GetSourceModel();
        const int rowsBefore = model->rowCount();
        const int cablesBefore = cableTable->GetSourceModel()->rowCount();
        const auto column = [](const char* name) {
            return static_cast<int>(SchemesManager::EquipmentColumns().indexOf(name));
        };
        const QString name = QString::asprintf("D%05d", kManagerDevices / 2 + 2 * (turn % 100));
        ++turn;
        int row = -1;
        for (int r = 1; r < model->rowCount(); ++r)
            if (model->item(r, column("Sysname"))->text() == name)
                row = r;
        bool projectRows = false;
        if (row > 0) {
            table->View()->clearSelection();
            table->View()->selectionModel()->select(table->GetProxy()->mapFromSource(model->index(row, 0)),
                                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
            // Rows of the bench's own names: nothing in them needs quoting.
            projectRows = SqliteMethods::RunQuery(
                window->DatabasePath().toStdString(),
                QString("INSERT INTO Parameters(parameter) VALUES ('Room'); INSERT INTO Devices(sysname, "
                        "manufacturer, model, value, parameter) VALUES ('%1', '%2', '%3', 'Hall', "
                        "(SELECT max(id) FROM Parameters));")
                    .arg(name, model->item(row, column("Manufacturer"))->text(),
                         model->item(row, column("Model"))->text())
                    .toStdString());
        }
        int floorErased = 0;
        auto floorLap = [&] {
            hostsdk::testing::setCurrentDocument(floorDoc);
            {
                const benchreport::Lap lap(kDeleteOneFloorInTurn);
                floorErased = DeleteFloor(floorDoc, {name}, *floorModels);
            }
            hostsdk::testing::setCurrentDocument(doc);
        };
        std::optional<benchreport::Lap> lap;
        dolvi::fixtures::ModalWatcher driver;
        driver.on("ConfirmDelete", [&lap](QWidget* box) {
            lap.emplace(kDeleteOneInTurn);
            static_cast<QMessageBox*>(box)->done(QMessageBox::Yes);
        });
        ChooseFromMenu("Delete");
        if (!productFirst)
            floorLap();
        state.ResumeTiming();
        emit table->View()->customContextMenuRequested(QPoint(2, 2));
        const bool ran = lap.has_value();
        lap.reset();
        state.PauseTiming();
        if (productFirst)
            floorLap();
        productFirst = !productFirst;
        const char* error = nullptr;
        const int cablesAfter = cableTable->GetSourceModel()->rowCount();
        if (row < 0 || !projectRows)
            error = "no device to delete";
        else if (!ran || driver.pendingSteps() != 0 || table->GetSourceModel()->rowCount() >= rowsBefore ||
                 cablesAfter >= cablesBefore)
            error = "the delete did not run";
        else if (floorErased <= 0 || DeviceRows(*floorModels, *table->GetSourceModel()) ||
                 floorModels->cables.rowCount() != cablesAfter - 1)
            error = "the delete's floor did not erase what the delete erased";
        if (error)
            std::fprintf(stderr, "%s: %s, floor erased %d, cable rows %d -> %d, floor %d\n", error, qPrintable(name),
                         floorErased, cablesBefore - 1, cablesAfter - 1, floorModels->cables.rowCount());
        window.reset();
        floorModels.reset();
        hostsdk::closeDocument(doc);
        hostsdk::closeDocument(floorDoc);
        if (error) {
            state.SkipWithError(error);
            break;
        }
        state.ResumeTiming();
    }
}

// Fixed iterations: the first pair is left out of the ratios.
BENCHMARK(BM_ManagerDeleteOne)->Unit(benchmark::kMillisecond)->Iterations(11);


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
BENCHMARK(BM_EquipmentList)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EquipmentFloor)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CableList)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CableFloor)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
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
            std::printf("  %s %-9s list/floor at 10000: %6.2f   list 100000/10000: %6.2f   "
                        "floor 100000/10000: %6.2f\n",
                        clock, list, benchreport::Ratio(*t, l + "10000", f + "10000"),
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
    std::printf("\nSchemes manager at 10000 devices and 5000 cables, against one walk of model space with the SDK "
                "alone put into plain models (the floor), against the three lists alone, and the delete "
                "against a one-walk delete (goal: open warm/floor in turn <= 2; the delete has no goal)\n");
    for (const auto& [clockName, clock, times] : {std::make_tuple("wall", Clock::Wall, &reporter.real),
                                                 std::make_tuple("cpu ", Clock::Cpu, &reporter.cpu)}) {
        const double* floor = benchreport::Time(*times, "BM_ManagerBaseline");
        const double floorSeconds = floor ? *floor / 1e3 : -1;  // reported in milliseconds
        const double* lists = benchreport::Time(*times, "BM_ManagerLists");
        const double listsSeconds = lists ? *lists / 1e3 : -1;
        std::printf("  %s BM_ManagerOpen cold/floor: %6.2f   warm/floor: %6.2f   warm/lists: %6.2f   (cold %.1f ms)\n",
                    clockName, benchreport::LapRatio(benchreport::Cold("BM_ManagerOpen", clock), floorSeconds),
                    benchreport::LapRatio(benchreport::Warm("BM_ManagerOpen", clock), floorSeconds),
                    benchreport::LapRatio(benchreport::Warm("BM_ManagerOpen", clock), listsSeconds),
                    1e3 * benchreport::Cold("BM_ManagerOpen", clock));
        std::printf("  %s floor/lists: %6.2f   (floor %.1f ms, lists %.1f ms)\n", clockName,
                    benchreport::LapRatio(floorSeconds, listsSeconds), 1e3 * floorSeconds, 1e3 * listsSeconds);
        std::printf("  %s open warm/floor in turn, median of pairs: %6.2f   (open %.1f ms, floor %.1f ms)\n",
                    clockName, benchreport::PairedWarm(kOpenInTurn, kFloorInTurn, clock),
                    1e3 * benchreport::Warm(kOpenInTurn, clock), 1e3 * benchreport::Warm(kFloorInTurn, clock));
        std::printf("  %s delete 100 rows warm/floor in turn, median of pairs: %6.2f   warm/lists in turn, median of "
                    "pairs: %6.2f   cold/floor: %6.2f   (delete %.1f ms, floor %.1f ms, lists %.1f ms)\n",
                    clockName, benchreport::PairedWarm(kDeleteInTurn, kDeleteFloorInTurn, clock),
                    benchreport::PairedWarm(kDeleteInTurn, kListsInTurn, clock),
                    benchreport::LapRatio(benchreport::Cold(kDeleteInTurn, clock),
                                          benchreport::Cold(kDeleteFloorInTurn, clock)),
                    1e3 * benchreport::Warm(kDeleteInTurn, clock), 1e3 * benchreport::Warm(kDeleteFloorInTurn, clock),
                    1e3 * benchreport::Warm(kListsInTurn, clock));
    }
    std::printf("\nRename of one device, from the dialog's OK to the tables refilled, against a one-walk rename "
                "with the SDK alone (goals: rename/floor in turn <= 4 at 10000 and <= 5 at 100000)\n");
    for (const auto& [clockName, clock] : {std::make_pair("wall", Clock::Wall), std::make_pair("cpu ", Clock::Cpu)}) {
        const std::string small = std::string(kRenameInTurn) + "10000", large = std::string(kRenameInTurn) + "100000";
        const std::string smallFloor = std::string(kRenameFloorInTurn) + "10000";
        const std::string largeFloor = std::string(kRenameFloorInTurn) + "100000";
        std::printf("  %s rename/floor at 10000 in turn, median of pairs: %6.2f   rename 100000/10000: %6.2f   "
                    "rename/floor at 100000 in turn: %6.2f   floor 100000/10000: %6.2f   (rename %.1f and %.1f ms, "
                    "floor %.1f and %.1f ms)\n",
                    clockName, benchreport::PairedWarm(small, smallFloor, clock),
                    benchreport::LapRatio(benchreport::Warm(large, clock), benchreport::Warm(small, clock)),
                    benchreport::PairedWarm(large, largeFloor, clock),
                    benchreport::LapRatio(benchreport::Warm(largeFloor, clock), benchreport::Warm(smallFloor, clock)),
                    1e3 * benchreport::Warm(small, clock), 1e3 * benchreport::Warm(large, clock),
                    1e3 * benchreport::Warm(smallFloor, clock), 1e3 * benchreport::Warm(largeFloor, clock));
    }
    std::printf("\nDelete of one device that ends a cable and has project rows, from the confirmation's Yes to the "
                "tables refilled, against the one-walk delete with that one device picked (goal: delete/floor at "
                "10000 in turn <= 4)\n");
    for (const auto& [clockName, clock] : {std::make_pair("wall", Clock::Wall), std::make_pair("cpu ", Clock::Cpu)})
        std::printf("  %s delete/floor at 10000 in turn, median of pairs: %6.2f   (delete %.1f ms, floor %.1f ms)\n",
                    clockName, benchreport::PairedWarm(kDeleteOneInTurn, kDeleteOneFloorInTurn, clock),
                    1e3 * benchreport::Warm(kDeleteOneInTurn, clock),
                    1e3 * benchreport::Warm(kDeleteOneFloorInTurn, clock));
    benchmark::Shutdown();
    drawings.clear();
    hostsdk::testing::reset();
    return 0;
}
