// The list builder: every block of model space read once with one library for
// the whole build, turned into numbered rows with the options under their
// devices, the panel connector counts and the merged assignments.
#include "Classes/EquipmentList/EquipmentListMethods.h"

#include "Classes/Assignments/EquipmentAssignmentsMethods.h"
#include "Classes/Attributes/CommonMethods.h"
#include "Classes/AutoCAD/DrawingScopes.h"
#include "Classes/EquipmentList/EquipmentReading.h"
#include "GUI/SqliteMethods/librarycontext.h"
#include "GUI/SqliteMethods/sqlitemethods.h"

#include <QHash>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <iterator>
#include <map>
#include <optional>
#include <utility>

using namespace EquipmentReading;

namespace {

bool IsListed(const EquipmentItem& item)
{
    if (item.Type.isEmpty() || item.Type == kNotDolvi || item.Type == kRackSide)
        return false;
    // Panels drawn inside rack elevations are not equipment of their own.
    return !(item.InRack && item.Type.contains(QLatin1String("Panel")));
}

qsizetype OptionCount(const EquipmentItem& row)
{
    return row.Type == kDevice ? row.HardOptions.size() + row.SoftOptions.size() : 0;
}

// What one walk of model space reads: one row per distinct listed block (the
// first reference in model-space order giving it), each with the order key of
// its system name, and the assignments of every entity in model-space order.
// Each entity is opened once for both. Each device row is followed by an empty
// row for each of its options: the rows of a drawing placed in name order then
// stand where the list wants them, and the list is made without moving any.
struct DrawingReading {
    QList<EquipmentItem> rows;
    std::vector<qsizetype> starts;               // where each block's row lies in rows
    std::vector<unsigned __int128> sysnameKeys;  // CommonMethods::OrderKey of each block's Sysname
    QList<Assignment> assignments;
};

// The rows kept so far, by manufacturer, model and system name. No memory is
// taken per row, and a row is compared only when the hashes agree; a node per
// row would be taken and given back all over a long list's memory.
class KeptRows {
public:
    explicit KeptRows(const QList<EquipmentItem>& rows) : rows_(rows) {}

    // The hash of rows[index]'s key, its place in the table asked for from
    // memory: a long list's table does not stay in the caches while the
    // drawing is walked, and the next block is read while the place arrives.
    uint32_t Announce(size_t index) const
    {
        const EquipmentItem& row = rows_[static_cast<qsizetype>(index)];
        const auto hash = static_cast<uint32_t>(qHashMulti(0, row.Manufacturer, row.Model, row.Sysname));
        table_.Prefetch(hash);
        return hash;
    }

    // Keeps rows[index] (its key's hash announced) unless a kept row has its
    // key; true when kept.
    bool Keep(size_t index, uint32_t hash)
    {
        const EquipmentItem& row = rows_[static_cast<qsizetype>(index)];
        return table_.FindOrAdd(hash, index, [&](size_t kept) {
                   return SameKey(rows_[static_cast<qsizetype>(kept)], row);
               }) == index;
    }

private:
    static bool SameKey(const EquipmentItem& x, const EquipmentItem& y)
    {
        return x.Sysname == y.Sysname && x.Model == y.Model && x.Manufacturer == y.Manufacturer;
    }

    const QList<EquipmentItem>& rows_;
    CommonMethods::IndexTable table_;
};

// Reads entities one by one into a DrawingReading: each entity's assignments
// and, for a listed block, its row. Each listed block's row is added at once,
// and kept or taken back (when a row of the same key is kept already) once the
// next listed block has been read or the reading ends. The order key is taken
// while the name is at hand.
class EntityReader {
public:
    EntityReader(size_t count, LibraryContext& library, std::vector<std::wstring>& connectors) : kept_(reading_.rows)
    {
        context_.library = &library;
        context_.connectors = &connectors;
        context_.models = &models_;
        context_.sharedTexts = &sharedTexts_;
        // The ids are known first: the rows then go into memory taken once,
        // never moved about while the list grows (a long list is the bulk of
        // the build's memory). That memory becomes the list itself: there is
        // room for a row per entity, which only devices with many options and
        // little else around them outgrow.
        reading_.rows.reserve(static_cast<qsizetype>(count));
        CommonMethods::AdviseHugePages(reading_.rows);
    }
    EntityReader(const EntityReader&) = delete;
    EntityReader& operator=(const EntityReader&) = delete;

    // One entity as it reads now: one erased since its id was taken gives
    // nothing, as a walk passes it over. Its assignments given withAssignments;
    // a block that defer(id, reference, attributes) takes gives no row.
    template <typename Defer>
    void Read(const AcDbObjectId& id, bool withAssignments, Defer&& defer)
    {
        AcDbObjectPointer<AcDbEntity> entity(id, AcDb::kForRead);
        if (entity.openStatus() != Acad::eOk)
            return;
        if (withAssignments)
            EquipmentAssignmentsMethods::AppendAssignmentsOf(entity.object(), reading_.assignments);
        AcDbBlockReference* reference = AcDbBlockReference::cast(entity.object());
        if (!reference)
            return;
        attributes_.Read(reference);
        if (defer(id, reference, attributes_))
            return;
        EquipmentItem item = ReadReference(reference, attributes_, context_);
        if (!IsListed(item))
            return;
        Settle();
        pending_.options = OptionCount(item);
        pending_.start = reading_.rows.size();
        CommonMethods::AppendToLargeList(reading_.rows, std::move(item));
        pending_.hash = kept_.Announce(static_cast<size_t>(pending_.start));
    }

    // Assignments of an entity read elsewhere, in its place among the others.
    void AppendAssignments(const Assignment* first, const Assignment* last)
    {
        for (; first != last; ++first)
            reading_.assignments.append(*first);
    }

    // What was read; the reader is done with.
    DrawingReading Take()
    {
        Settle();
        return std::move(reading_);
    }

private:
    void Settle()
    {
        if (pending_.start < 0)
            return;
        if (kept_.Keep(static_cast<size_t>(pending_.start), pending_.hash)) {
            reading_.starts.push_back(pending_.start);
            reading_.sysnameKeys.push_back(CommonMethods::OrderKey(reading_.rows[pending_.start].Sysname));
            for (qsizetype o = 0; o < pending_.options; ++o)
                CommonMethods::AppendToLargeList(reading_.rows, EquipmentItem());
        } else {
            reading_.rows.removeLast();
        }
        pending_.start = -1;
    }

    DrawingReading reading_;
    ModelFieldsByText models_;
    ReadContext context_;
    CommonMethods::SharedTexts sharedTexts_;
    KeptRows kept_;
    // One reading of attributes for the whole walk: its texts keep their
    // memory from block to block.
    StaticGeometry::BlockAttributes attributes_;
    struct {
        qsizetype start = -1;  // none
        qsizetype options = 0;
        uint32_t hash = 0;
    } pending_;
};

const auto kDeferNone = [](const AcDbObjectId&, AcDbBlockReference*, const StaticGeometry::BlockAttributes&) {
    return false;
};

// The entities, in model-space order, as they read now.
DrawingReading ReadEntities(const std::vector<AcDbObjectId>& ids, LibraryContext& library,
                            std::vector<std::wstring>& connectors)
{
    EntityReader reader(ids.size(), library, connectors);
    for (const AcDbObjectId& id : ids)
        reader.Read(id, true, kDeferNone);
    return reader.Take();
}

DrawingReading ReadDrawing(LibraryContext& library, std::vector<std::wstring>& connectors)
{
    AcDbDatabase* db = DrawingScopes::WorkingDatabase();
    if (!db)
        return {};
    std::vector<AcDbObjectId> ids;
    Acad::ErrorStatus es = Acad::eOk;
    DrawingScopes::ForEachModelSpaceEntity(db, [&](const AcDbObjectId& id) { ids.push_back(id); }, &es);
    // A model space that cannot be read lists nothing.
    if (es != Acad::eOk)
        return {};
    return ReadEntities(ids, library, connectors);
}

// Where each block's row stands when ordered by system name: stable, so rows
// with the same name keep their drawing order from build to build. The rows
// stay where they are; only their places are sorted, each beside the start of
// its name, so that most comparisons need not reach into the rows (which lie
// all over a long list's memory).
std::vector<qsizetype> SortedBySysname(const DrawingReading& reading)
{
    struct Place {
        unsigned __int128 key;
        qsizetype row;
    };
    std::vector<Place> places;
    places.reserve(reading.starts.size());
    for (size_t i = 0; i < reading.starts.size(); ++i)
        places.push_back({reading.sysnameKeys[i], reading.starts[i]});
    std::stable_sort(places.begin(), places.end(), [&](const Place& a, const Place& b) {
        if (a.key != b.key)
            return a.key < b.key;
        return reading.rows[a.row].Sysname < reading.rows[b.row].Sysname;
    });
    std::vector<qsizetype> order;
    order.reserve(places.size());
    for (const Place& place : places)
        order.push_back(place.row);
    return order;
}

// The rows become the list where they are, in list order (`order`, the rows
// of the blocks), each device followed by a row per hard option and then a row
// per soft option: the empty rows behind it move with it. Rows move within
// their own memory rather than into a second list as long as the first, each
// displaced row once along its cycle; a drawing placed in name order moves
// none. `room` more rows can be appended afterwards without the list growing.
void ExpandOptions(QList<EquipmentItem>& rows, const std::vector<qsizetype>& order, qsizetype room,
                   LibraryContext& library)
{
    const qsizetype total = rows.size();
    if (total + room > rows.capacity()) {
        rows.reserve(total + room);
        CommonMethods::AdviseHugePages(rows);
    }
    // from[at]: where the row that belongs at `at` lies now.
    std::vector<qsizetype> from(static_cast<size_t>(total));
    qsizetype next = 0;
    for (const qsizetype start : order)
        for (qsizetype o = 0, options = OptionCount(rows[start]); o <= options; ++o)
            from[static_cast<size_t>(next++)] = start + o;
    for (qsizetype start = 0; start < total; ++start) {
        if (from[static_cast<size_t>(start)] == start)
            continue;
        EquipmentItem first = std::move(rows[start]);
        qsizetype at = start;
        for (qsizetype source = from[static_cast<size_t>(at)]; source != start;
             source = from[static_cast<size_t>(at)]) {
            rows[at] = std::move(rows[source]);
            from[static_cast<size_t>(at)] = at;
            at = source;
        }
        rows[at] = std::move(first);
        from[static_cast<size_t>(at)] = at;
    }

    // The texts of each option, made once: the many rows of one option share them.
    struct OptionTexts {
        QString manufacturer, model, description;
    };
    std::map<std::pair<std::string, std::string>, OptionTexts> optionTexts;
    auto fillOption = [&](EquipmentItem& option, const QString& type, const std::string& manufacturer,
                          const std::string& name) {
        auto known = optionTexts.find({manufacturer, name});
        if (known == optionTexts.end()) {
            const std::optional<std::string> description = library.GetOptionDescription(manufacturer, name);
            known = optionTexts
                        .emplace(std::make_pair(manufacturer, name),
                                 OptionTexts{QString::fromStdString(manufacturer), QString::fromStdString(name),
                                             description ? QString::fromStdString(*description) : kNoDescription})
                        .first;
        }
        option.Type = type;
        option.Manufacturer = known->second.manufacturer;
        option.Model = known->second.model;
        option.Description = known->second.description;
    };
    for (qsizetype at = 0; at < total; ++at) {
        const EquipmentItem& device = rows[at];
        if (OptionCount(device) == 0)
            continue;
        qsizetype option = at;
        for (const HardOption& o : device.HardOptions)
            fillOption(rows[++option], kHardOption, o.Manufacturer, o.OptName);
        for (const SoftOption& o : device.SoftOptions)
            fillOption(rows[++option], kSoftOption, o.Manufacturer, o.OptName);
        at = option;
    }
}

void AppendPanelConnectorRows(QList<EquipmentItem>& list, const std::vector<std::wstring>& connectors)
{
    std::map<std::wstring, int> counts;  // code-point order of the type texts
    for (const std::wstring& type : connectors)
        ++counts[type];
    for (const auto& [type, count] : counts) {
        EquipmentItem row;
        row.Type = kPanelConnector;
        row.Model = CommonMethods::WideToQString(type);
        row.Quantity = QString::number(count);
        list.append(std::move(row));
    }
}

// Rows merged by manufacturer, model and description; integer quantities add up,
// and the first row of a key keeps its other fields.
QList<EquipmentItem> SummarizeAssignments(const QList<EquipmentItem>& rows)
{
    std::map<QString, EquipmentItem> byKey;  // QString ordering: UTF-16 code units
    for (const EquipmentItem& row : rows) {
        const QString key = row.Manufacturer + QLatin1Char('|') + row.Model + QLatin1Char('|') + row.Description;
        auto it = byKey.find(key);
        if (it == byKey.end()) {
            byKey.emplace(key, row);
            continue;
        }
        bool keptOk = false, rowOk = false;
        const qlonglong kept = it->second.Quantity.toLongLong(&keptOk, 10);
        const qlonglong added = row.Quantity.toLongLong(&rowOk, 10);
        if (keptOk && rowOk)
            it->second.Quantity = QString::number(kept + added);
    }
    QList<EquipmentItem> result;
    result.reserve(static_cast<qsizetype>(byKey.size()));
    for (auto& entry : byKey)
        result.append(std::move(entry.second));
    return result;
}

void AppendAssignmentRows(QList<EquipmentItem>& list, const QList<Assignment>& assignments)
{
    const std::string path = SqliteMethods::ParametersDatabasePath();
    SqliteMethods::CheckIfTableExistsAssignments(path);
    SqliteMethods::CheckIfTableExistsDeviceAssignments(path);
    const std::vector<DeviceAssignment> templates = SqliteMethods::LoadDeviceAssignments(path, std::string());

    // "Manufacturer Model Description" of each template -> its first row.
    QHash<QString, size_t> byText;
    byText.reserve(static_cast<qsizetype>(templates.size()));
    for (size_t i = 0; i < templates.size(); ++i) {
        const DeviceAssignment& d = templates[i];
        const QString text = QString::fromStdString(d.Manufacturer + " " + d.Model + " " + d.Description);
        if (!byText.contains(text))
            byText.insert(text, i);
    }

    QList<EquipmentItem> rows;
    rows.reserve(assignments.size());
    for (const Assignment& a : assignments) {
        EquipmentItem row;
        const auto found = byText.constFind(a.Description);
        if (found != byText.constEnd()) {
            const DeviceAssignment& d = templates[found.value()];
            row.Type = QString::fromStdString(d.Family);
            row.Manufacturer = QString::fromStdString(d.Manufacturer);
            row.Model = QString::fromStdString(d.Model);
            row.Description = QString::fromStdString(d.Description);
            row.Quantity = QStringLiteral("1");
        } else {
            row.Type = a.Family;
            row.Description = a.Description;
            row.Quantity = a.Quantity;
        }
        rows.append(std::move(row));
    }
    list.append(SummarizeAssignments(rows));
}

// The number of a row as "%05d.%d" writes it, made in one piece: the item's
// number with at least five digits, zeros in front, a point and the option's
// number (0 for the item itself). Item 0: an option row before any item, which
// has no item number before its point.
QString RowNumber(int item, int option)
{
    char digits[32];
    char* const end = std::end(digits);
    const char* itemEnd = item > 0 ? std::to_chars(digits, end, item).ptr : digits;
    const auto itemLength = static_cast<qsizetype>(itemEnd - digits);
    char* const optionStart = digits + itemLength;
    const char* optionEnd = std::to_chars(optionStart, end, option).ptr;
    const auto optionLength = static_cast<qsizetype>(optionEnd - optionStart);
    const qsizetype zeros = item > 0 ? std::max<qsizetype>(0, 5 - itemLength) : 0;
    QString text(zeros + itemLength + 1 + optionLength, Qt::Uninitialized);
    QChar* out = text.data();
    for (qsizetype i = 0; i < zeros; ++i)
        *out++ = QLatin1Char('0');
    for (const char* d = digits; d != itemEnd; ++d)
        *out++ = QLatin1Char(*d);
    *out++ = QLatin1Char('.');
    for (const char* d = optionStart; d != optionEnd; ++d)
        *out++ = QLatin1Char(*d);
    return text;
}

void NumberRows(QList<EquipmentItem>& list)
{
    int counter = 0;
    int sub = 0;
    for (EquipmentItem& row : list) {
        if (row.Type == kHardOption || row.Type == kSoftOption) {
            ++sub;
        } else {
            ++counter;
            sub = 0;
        }
        row.Number = RowNumber(counter, sub);
    }
}

}  // namespace

namespace {

// The list made of what was read: rows in name order with their options,
// then the panel connectors and the merged assignments, all numbered.
QList<EquipmentItem> FinishList(DrawingReading& reading, const std::vector<std::wstring>& connectors,
                                LibraryContext& library, QList<Assignment>* assignments)
{
    const std::vector<qsizetype> order = SortedBySysname(reading);
    QList<EquipmentItem> list = std::move(reading.rows);
    // Room for the rows appended after the options: at most a row per
    // connector and per assignment.
    const auto room = static_cast<qsizetype>(connectors.size()) + reading.assignments.size();
    ExpandOptions(list, order, room, library);
    AppendPanelConnectorRows(list, connectors);
    AppendAssignmentRows(list, reading.assignments);
    NumberRows(list);
    if (assignments)
        *assignments = std::move(reading.assignments);
    return list;
}

}  // namespace

QList<EquipmentItem> EquipmentListMethods::GetEquipmentListFromDrawing(QList<Assignment>* assignments)
{
    // The build's own library and connector types; both end with the build.
    LibraryContext library;
    std::vector<std::wstring> connectors;
    DrawingReading reading = ReadDrawing(library, connectors);
    return FinishList(reading, connectors, library, assignments);
}

// ---- the list read along another walk

struct EquipmentListMethods::ListReading::State {
    std::vector<AcDbObjectId> ids;  // in walk order
    AcDbDatabase* database = nullptr;  // of the first entity met
    bool ofWorkingDrawing = true;
    // Read before the edit writes (ReadAllBut): what was read, with the build's
    // library and connector types, and the blocks left to read at Finish.
    std::unique_ptr<LibraryContext> library;
    std::vector<std::wstring> connectors;
    std::unique_ptr<EntityReader> early;
    std::vector<AcDbObjectId> deferred;  // in walk order
    bool metAny = false;
    // Of the entities read in the walk (VisitOpen): their assignments in walk
    // order, and for each id visited how many of them are its own, or -1 when
    // it was not read there.
    QList<Assignment> walkAssignments;
    std::vector<int> walkRead;
};

EquipmentListMethods::ListReading::ListReading() : state_(std::make_unique<State>()) {}

EquipmentListMethods::ListReading::~ListReading() = default;

void EquipmentListMethods::ListReading::Visit(const AcDbObjectId& id)
{
    State& state = *state_;
    if (state.ids.empty()) {
        state.database = id.database();
        state.ofWorkingDrawing = state.database == DrawingScopes::WorkingDatabase();
    } else if (id.database() != state.database) {
        state.ofWorkingDrawing = false;
    }
    state.ids.push_back(id);
    state.walkRead.push_back(-1);
}

void EquipmentListMethods::ListReading::VisitOpen(const AcDbEntity* entity)
{
    State& state = *state_;
    if (state.walkRead.empty() || !entity || entity->objectId() != state.ids.back() ||
        AcDbBlockReference::cast(entity))
        return;
    const qsizetype before = state.walkAssignments.size();
    EquipmentAssignmentsMethods::AppendAssignmentsOf(entity, state.walkAssignments);
    state.walkRead.back() = static_cast<int>(state.walkAssignments.size() - before);
}

void EquipmentListMethods::ListReading::ReadAllBut(const QSet<QString>& names,
                                                   std::vector<std::pair<AcDbObjectId, EquipmentItem>>& blocks)
{
    State& state = *state_;
    blocks.clear();
    state.library = std::make_unique<LibraryContext>();
    state.connectors.clear();
    state.early = std::make_unique<EntityReader>(state.ids.size(), *state.library, state.connectors);
    state.deferred.clear();
    state.metAny = !state.ids.empty();
    // A named block is known as a scan of the edit's names knows it.
    ReadContext identity;
    identity.detail = Detail::Identity;
    const auto defer = [&](const AcDbObjectId& id, AcDbBlockReference* reference,
                           const StaticGeometry::BlockAttributes& attributes) {
        const std::wstring* name = DecidingName(attributes);
        if (!name || !names.contains(CommonMethods::WideToQString(*name)))
            return false;
        EquipmentItem item = ReadReference(reference, attributes, identity);
        if (item.Type != kNotDolvi)
            blocks.emplace_back(id, std::move(item));
        state.deferred.push_back(id);
        return true;
    };
    const Assignment* walkRead = state.walkAssignments.constData();
    for (size_t i = 0; i < state.ids.size(); ++i) {
        if (const int count = state.walkRead[i]; count >= 0) {
            state.early->AppendAssignments(walkRead, walkRead + count);
            walkRead += count;
            continue;
        }
        state.early->Read(state.ids[i], true, defer);
    }
    state.ids = {};
    state.walkRead = {};
    state.walkAssignments = {};
}

std::optional<QList<EquipmentItem>> EquipmentListMethods::ListReading::Finish(QList<Assignment>* assignments)
{
    State& state = *state_;
    if (state.early) {
        // The rows of the named blocks as the edit left them; every other
        // entity read before it wrote (see ReadAllBut). Their assignments were
        // read in their places then.
        for (const AcDbObjectId& id : state.deferred)
            state.early->Read(id, false, kDeferNone);
        DrawingReading reading = state.early->Take();
        state.early.reset();
        state.deferred = {};
        // A walk that met nothing may have been over another drawing, or none.
        if (!state.metAny || !state.ofWorkingDrawing)
            return std::nullopt;
        return FinishList(reading, state.connectors, *state.library, assignments);
    }
    // A walk that met nothing may have been over another drawing, or none.
    if (state.ids.empty() || !state.ofWorkingDrawing)
        return std::nullopt;
    LibraryContext library;
    std::vector<std::wstring> connectors;
    DrawingReading reading = ReadEntities(state.ids, library, connectors);
    state.ids = {};
    return FinishList(reading, connectors, library, assignments);
}
