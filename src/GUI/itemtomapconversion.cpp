#include "GUI/itemtomapconversion.h"

#include <algorithm>
#include <initializer_list>
#include <map>
#include <utility>
#include <vector>

namespace {

template <typename Record>
using Field = std::pair<QStringView, QString Record::*>;

// The key tables: the whole contract between the records and the list tables.
const std::initializer_list<Field<EquipmentItem>> equipmentKeys{
    {u"Id", &EquipmentItem::Id},
    {u"Type", &EquipmentItem::Type},
    {u"Number", &EquipmentItem::Number},
    {u"Sysname", &EquipmentItem::Sysname},
    {u"Manufacturer", &EquipmentItem::Manufacturer},
    {u"Model", &EquipmentItem::Model},
    {u"Description", &EquipmentItem::Description},
    {u"Quantity", &EquipmentItem::Quantity},
    {u"Power", &EquipmentItem::Power},
    {u"Location", &EquipmentItem::Location},
    {u"IP", &EquipmentItem::IP},
};

const std::initializer_list<Field<CableItem>> cableKeys{
    {u"Id", &CableItem::Id},
    {u"CableNumber", &CableItem::CableNumber},
    {u"SysnameOut", &CableItem::SysnameOut},
    {u"ConnectorOut", &CableItem::ConnectorOut},
    {u"PortOut", &CableItem::PortOut},
    {u"LocationOut", &CableItem::LocationOut},
    {u"ModelOut", &CableItem::ModelOut},
    {u"SysnameIn", &CableItem::SysnameIn},
    {u"ConnectorIn", &CableItem::ConnectorIn},
    {u"PortIn", &CableItem::PortIn},
    {u"LocationIn", &CableItem::LocationIn},
    {u"ModelIn", &CableItem::ModelIn},
    {u"CableType", &CableItem::CableType},
    {u"CableLength", &CableItem::CableLength},
};

const std::initializer_list<Field<Assignment>> assignmentKeys{
    {u"Id", &Assignment::Id},
    {u"Family", &Assignment::Family},
    {u"Description", &Assignment::Description},
    {u"Quantity", &Assignment::Quantity},
};

// The keys of a record's map made once, in the map's own order, each beside
// its field: a row's map is then built by adding each field at its end, with
// no key text made and no key compared per field. The keys are the tables'
// own constant texts, which a map's copy takes without counting references.
template <typename Record>
class Keys {
public:
    explicit Keys(const std::initializer_list<Field<Record>>& fields)
    {
        for (const auto& [key, field] : fields)
            sorted_.push_back({QString::fromRawData(key.data(), key.size()), field});
        std::sort(sorted_.begin(), sorted_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [key, field] : sorted_)
            blank_.emplace_hint(blank_.end(), key, QVariant(QString()));
    }

    // Built as the standard map the Qt map holds and handed over whole: a copy
    // of the blank map, which takes the shape of its tree without comparing a
    // key or balancing the tree, whose values are then set in the keys' order.
    QMap<QString, QVariant> ToMap(const Record& record) const
    {
        std::map<QString, QVariant> map(blank_);
        auto entry = map.begin();
        for (const auto& [key, field] : sorted_) {
            entry->second.setValue(record.*field);
            ++entry;
        }
        return QMap<QString, QVariant>(std::move(map));
    }

    // A new record with the keyed fields read from the row; a missing key reads
    // as an empty text (value() never inserts).
    Record FromMap(const QMap<QString, QVariant>& row, bool readId) const
    {
        Record record;
        for (const auto& [key, field] : sorted_) {
            if (!readId && key == QLatin1String("Id"))
                continue;
            record.*field = row.value(key).toString();
        }
        return record;
    }

    // The column of each field that FromMap reads, for a table whose columns
    // the headers name: the last column of the field's key, as a map made of
    // a row keeps the last of equal keys; fields with no column are left out.
    std::vector<std::pair<int, QString Record::*>> Columns(const QStringList& headers, bool readId) const
    {
        std::vector<std::pair<int, QString Record::*>> columns;
        for (const auto& [key, field] : sorted_) {
            if (!readId && key == QLatin1String("Id"))
                continue;
            const qsizetype column = headers.lastIndexOf(key);
            if (column >= 0)
                columns.push_back({static_cast<int>(column), field});
        }
        return columns;
    }

    // Per header, the field its key names, or null.
    std::vector<QString Record::*> Shown(const QStringList& headers) const
    {
        std::vector<QString Record::*> fields;
        fields.reserve(static_cast<size_t>(headers.size()));
        for (const QString& header : headers) {
            const auto found = std::find_if(sorted_.begin(), sorted_.end(),
                                            [&header](const auto& entry) { return entry.first == header; });
            fields.push_back(found == sorted_.end() ? nullptr : found->second);
        }
        return fields;
    }

private:
    std::vector<std::pair<QString, QString Record::*>> sorted_;
    std::map<QString, QVariant> blank_;  // every key, each with a null text
};

const Keys<EquipmentItem>& EquipmentKeys()
{
    static const Keys<EquipmentItem> keys(equipmentKeys);
    return keys;
}

const Keys<CableItem>& CableKeys()
{
    static const Keys<CableItem> keys(cableKeys);
    return keys;
}

const Keys<Assignment>& AssignmentKeys()
{
    static const Keys<Assignment> keys(assignmentKeys);
    return keys;
}

template <typename Record>
QList<QMap<QString, QVariant>> toMaps(const QList<Record>& items, const Keys<Record>& keys)
{
    QList<QMap<QString, QVariant>> maps;
    maps.reserve(items.size());
    for (const Record& item : items)
        maps.append(keys.ToMap(item));
    return maps;
}

template <typename Record>
QList<Record> fromMaps(const QList<QMap<QString, QVariant>>& rows, const Keys<Record>& keys, bool readId)
{
    QList<Record> records;
    records.reserve(rows.size());
    for (const auto& row : rows)
        records.append(keys.FromMap(row, readId));
    return records;
}

}  // namespace

ItemToMapConversion::ItemToMapConversion() = default;

QList<QMap<QString, QVariant>> ItemToMapConversion::ConvertToVariantMap(const QList<EquipmentItem>& items)
{
    return toMaps(items, EquipmentKeys());
}

QList<QMap<QString, QVariant>> ItemToMapConversion::ConvertToVariantMap(const QList<CableItem>& items)
{
    return toMaps(items, CableKeys());
}

QList<QMap<QString, QVariant>> ItemToMapConversion::ConvertToVariantMap(const QList<Assignment>& items)
{
    return toMaps(items, AssignmentKeys());
}

QMap<QString, QVariant> ItemToMapConversion::ConvertToVariantMap(const EquipmentItem& item)
{
    return EquipmentKeys().ToMap(item);
}

QMap<QString, QVariant> ItemToMapConversion::ConvertToVariantMap(const CableItem& item)
{
    return CableKeys().ToMap(item);
}

QMap<QString, QVariant> ItemToMapConversion::ConvertToVariantMap(const Assignment& item)
{
    return AssignmentKeys().ToMap(item);
}

EquipmentItem ItemToMapConversion::ConvertFromVariantMapToEquipmentItem(const QMap<QString, QVariant>& row)
{
    return EquipmentKeys().FromMap(row, false);
}

CableItem ItemToMapConversion::ConvertFromVariantMapToCableItem(const QMap<QString, QVariant>& row)
{
    return CableKeys().FromMap(row, false);
}

Assignment ItemToMapConversion::ConvertFromVariantMapToAssignment(const QMap<QString, QVariant>& row)
{
    return AssignmentKeys().FromMap(row, true);
}

QList<EquipmentItem> ItemToMapConversion::ConvertFromVariantMapToEquipmentItemList(
    const QList<QMap<QString, QVariant>>& rows)
{
    return fromMaps(rows, EquipmentKeys(), false);
}

QList<CableItem> ItemToMapConversion::ConvertFromVariantMapToCableItemList(const QList<QMap<QString, QVariant>>& rows)
{
    return fromMaps(rows, CableKeys(), false);
}

QList<Assignment> ItemToMapConversion::ConvertFromVariantMapToAssignmentList(const QList<QMap<QString, QVariant>>& rows)
{
    return fromMaps(rows, AssignmentKeys(), true);
}

ItemToMapConversion::EquipmentColumns ItemToMapConversion::EquipmentFieldColumns(const QStringList& headers)
{
    return EquipmentKeys().Columns(headers, false);
}

ItemToMapConversion::CableColumns ItemToMapConversion::CableFieldColumns(const QStringList& headers)
{
    return CableKeys().Columns(headers, false);
}

ItemToMapConversion::AssignmentColumns ItemToMapConversion::AssignmentFieldColumns(const QStringList& headers)
{
    return AssignmentKeys().Columns(headers, true);
}

ItemToMapConversion::ShownFields<EquipmentItem> ItemToMapConversion::EquipmentShownFields(const QStringList& headers)
{
    return EquipmentKeys().Shown(headers);
}

ItemToMapConversion::ShownFields<CableItem> ItemToMapConversion::CableShownFields(const QStringList& headers)
{
    return CableKeys().Shown(headers);
}

ItemToMapConversion::ShownFields<Assignment> ItemToMapConversion::AssignmentShownFields(const QStringList& headers)
{
    return AssignmentKeys().Shown(headers);
}
