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
#include <iterator>
#include <map>
#include <optional>
#include <unordered_set>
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

// What one walk of model space reads: one row per distinct listed block (the
// first reference in model-space order giving it), and the assignments of every
// entity in model-space order. Each entity is opened once for both.
struct DrawingReading {
    std::vector<EquipmentItem> rows;
    QList<Assignment> assignments;
};

DrawingReading ReadDrawing(LibraryContext& library, std::vector<std::wstring>& connectors)
{
    DrawingReading reading;
    AcDbDatabase* db = DrawingScopes::WorkingDatabase();
    if (!db)
        return reading;
    ModelFieldsByText models;
    ReadContext context;
    context.library = &library;
    context.connectors = &connectors;
    context.models = &models;
    // The ids first: the rows then go into memory taken once, never moved
    // about while the list grows (a long list is the bulk of the build's memory).
    std::vector<AcDbObjectId> ids;
    Acad::ErrorStatus es = Acad::eOk;
    DrawingScopes::ForEachModelSpaceEntity(db, [&](const AcDbObjectId& id) { ids.push_back(id); }, &es);
    // A model space that cannot be read lists nothing.
    if (es != Acad::eOk)
        return reading;
    reading.rows.reserve(ids.size());

    // The rows kept so far, by manufacturer, model and system name.
    const auto keyHash = [&reading](size_t i) {
        const EquipmentItem& row = reading.rows[i];
        return static_cast<size_t>(qHashMulti(0, row.Manufacturer, row.Model, row.Sysname));
    };
    const auto sameKey = [&reading](size_t a, size_t b) {
        const EquipmentItem& x = reading.rows[a];
        const EquipmentItem& y = reading.rows[b];
        return x.Sysname == y.Sysname && x.Model == y.Model && x.Manufacturer == y.Manufacturer;
    };
    std::unordered_set<size_t, decltype(keyHash), decltype(sameKey)> kept(16, keyHash, sameKey);
    // One reading of attributes for the whole walk: its texts keep their memory
    // from block to block.
    StaticGeometry::BlockAttributes attributes;
    for (const AcDbObjectId& id : ids) {
        AcDbObjectPointer<AcDbEntity> entity(id, AcDb::kForRead);
        if (entity.openStatus() != Acad::eOk)
            continue;
        EquipmentAssignmentsMethods::AppendAssignmentsOf(entity.object(), reading.assignments);
        AcDbBlockReference* reference = AcDbBlockReference::cast(entity.object());
        if (!reference)
            continue;
        attributes.Read(reference);
        EquipmentItem item = ReadReference(reference, attributes, context);
        if (!IsListed(item))
            continue;
        // Added, and taken back when a row of the same key is kept already.
        reading.rows.push_back(std::move(item));
        if (!kept.insert(reading.rows.size() - 1).second)
            reading.rows.pop_back();
    }
    return reading;
}

// The rows ordered by system name: stable, so rows with the same name keep their
// drawing order from build to build. The rows stay where they are; only their
// places are sorted.
std::vector<EquipmentItem*> SortedBySysname(std::vector<EquipmentItem>& rows)
{
    std::vector<EquipmentItem*> order;
    order.reserve(rows.size());
    for (EquipmentItem& row : rows)
        order.push_back(&row);
    std::stable_sort(order.begin(), order.end(),
                     [](const EquipmentItem* a, const EquipmentItem* b) { return a->Sysname < b->Sysname; });
    return order;
}

// The rows in list order, each device followed by a row per hard option and
// then a row per soft option. The rows are moved into the list.
QList<EquipmentItem> ExpandOptions(const std::vector<EquipmentItem*>& rows, LibraryContext& library)
{
    qsizetype total = 0;
    for (const EquipmentItem* row : rows)
        total += 1 + (row->Type == kDevice ? row->HardOptions.size() + row->SoftOptions.size() : 0);
    QList<EquipmentItem> expanded;
    expanded.reserve(total);
    auto addOption = [&](const QString& type, const std::string& manufacturer, const std::string& name) {
        EquipmentItem option;
        option.Type = type;
        option.Manufacturer = QString::fromStdString(manufacturer);
        option.Model = QString::fromStdString(name);
        const std::optional<std::string> description = library.GetOptionDescription(manufacturer, name);
        option.Description = description ? QString::fromStdString(*description) : kNoDescription;
        expanded.append(std::move(option));
    };
    for (EquipmentItem* row : rows) {
        expanded.append(std::move(*row));
        const EquipmentItem& device = expanded.back();
        if (device.Type != kDevice)
            continue;
        // Copies of the lists (shared, not duplicated): appending may move the device.
        const QList<HardOption> hard = device.HardOptions;
        const QList<SoftOption> soft = device.SoftOptions;
        for (const HardOption& o : hard)
            addOption(kHardOption, o.Manufacturer, o.OptName);
        for (const SoftOption& o : soft)
            addOption(kSoftOption, o.Manufacturer, o.OptName);
    }
    return expanded;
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

// The number as "%05d" writes it: at least five digits, zeros in front.
QString FiveDigits(int number)
{
    char digits[16];
    const char* end = std::to_chars(std::begin(digits), std::end(digits), number).ptr;
    const auto length = static_cast<qsizetype>(end - digits);
    QString text(std::max<qsizetype>(5, length), QLatin1Char('0'));
    QChar* out = text.data() + (text.size() - length);
    for (const char* d = digits; d != end; ++d)
        *out++ = QLatin1Char(*d);
    return text;
}

void NumberRows(QList<EquipmentItem>& list)
{
    int counter = 1;
    int sub = 1;
    QString base;
    for (EquipmentItem& row : list) {
        if (row.Type == kHardOption || row.Type == kSoftOption) {
            row.Number = base + QLatin1Char('.') + QString::number(sub);
            ++sub;
        } else {
            base = FiveDigits(counter);
            row.Number = base + QLatin1String(".0");
            sub = 1;
            ++counter;
        }
    }
}

}  // namespace

QList<EquipmentItem> EquipmentListMethods::GetEquipmentListFromDrawing()
{
    // The build's own library and connector types; both end with the build.
    LibraryContext library;
    std::vector<std::wstring> connectors;

    DrawingReading reading = ReadDrawing(library, connectors);
    QList<EquipmentItem> list = ExpandOptions(SortedBySysname(reading.rows), library);
    AppendPanelConnectorRows(list, connectors);
    AppendAssignmentRows(list, reading.assignments);
    NumberRows(list);
    return list;
}
