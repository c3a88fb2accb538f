// The list builder: every block of model space read once with one library for
// the whole build, turned into numbered rows with the options under their
// devices, the panel connector counts and the merged assignments.
#include "Classes/EquipmentList/EquipmentListMethods.h"

#include "Classes/Assignments/EquipmentAssignmentsMethods.h"
#include "Classes/Attributes/CommonMethods.h"
#include "Classes/EquipmentList/EquipmentReading.h"
#include "GUI/SqliteMethods/librarycontext.h"
#include "GUI/SqliteMethods/sqlitemethods.h"

#include <QHash>

#include <algorithm>
#include <map>
#include <optional>
#include <unordered_set>
#include <utility>

using namespace EquipmentReading;

namespace {

struct RowKey {
    QString manufacturer, model, sysname;
    bool operator==(const RowKey& o) const
    {
        return manufacturer == o.manufacturer && model == o.model && sysname == o.sysname;
    }
};
struct RowKeyHash {
    size_t operator()(const RowKey& k) const
    {
        return qHashMulti(0, k.manufacturer, k.model, k.sysname);
    }
};

bool IsListed(const EquipmentItem& item)
{
    if (item.Type.isEmpty() || item.Type == kNotDolvi || item.Type == kRackSide)
        return false;
    // Panels drawn inside rack elevations are not equipment of their own.
    return !(item.InRack && item.Type.contains(QLatin1String("Panel")));
}

// One row per distinct block, the first reference in model-space order giving it.
std::vector<EquipmentItem> KeepListedBlocks(const std::vector<AcDbObjectId>& ids, LibraryContext& library,
                                            std::vector<std::wstring>& connectors)
{
    ReadContext context;
    context.library = &library;
    context.connectors = &connectors;
    std::vector<EquipmentItem> rows;
    rows.reserve(ids.size());
    std::unordered_set<RowKey, RowKeyHash> kept;
    kept.reserve(ids.size());
    for (const AcDbObjectId& id : ids) {
        EquipmentItem item = ReadItem(id, context);
        if (!IsListed(item))
            continue;
        if (!kept.insert({item.Manufacturer, item.Model, item.Sysname}).second)
            continue;
        rows.push_back(std::move(item));
    }
    return rows;
}

// The rows in list order, each device followed by a row per hard option and
// then a row per soft option.
QList<EquipmentItem> ExpandOptions(std::vector<EquipmentItem>& rows, LibraryContext& library)
{
    qsizetype total = 0;
    for (const EquipmentItem& row : rows)
        total += 1 + (row.Type == kDevice ? row.HardOptions.size() + row.SoftOptions.size() : 0);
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
    for (EquipmentItem& row : rows) {
        const bool device = row.Type == kDevice;
        const QList<HardOption> hard = device ? row.HardOptions : QList<HardOption>();
        const QList<SoftOption> soft = device ? row.SoftOptions : QList<SoftOption>();
        expanded.append(std::move(row));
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

void AppendAssignmentRows(QList<EquipmentItem>& list)
{
    const QList<Assignment> assignments = EquipmentAssignmentsMethods::GetAssignmentsFromDrawing();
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
            row.Number = QString::asprintf("%05d.0", counter);
            base = QString::asprintf("%05d", counter);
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

    std::vector<EquipmentItem> rows;
    std::vector<AcDbObjectId> ids;
    if (GetAllBlockReferences(ids, nullptr) == Acad::eOk)
        rows = KeepListedBlocks(ids, library, connectors);
    // Stable, so rows with the same name keep their drawing order from build to build.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const EquipmentItem& a, const EquipmentItem& b) { return a.Sysname < b.Sysname; });
    QList<EquipmentItem> list = ExpandOptions(rows, library);
    AppendPanelConnectorRows(list, connectors);
    AppendAssignmentRows(list);
    NumberRows(list);
    return list;
}
