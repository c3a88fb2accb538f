#include "GUI/itemtomapconversion.h"

#include <initializer_list>
#include <utility>

namespace {

template <typename Record>
using Field = std::pair<const char*, QString Record::*>;

// The key tables: the whole contract between the records and the list tables.
const std::initializer_list<Field<EquipmentItem>> equipmentKeys{
    {"Id", &EquipmentItem::Id},
    {"Type", &EquipmentItem::Type},
    {"Number", &EquipmentItem::Number},
    {"Sysname", &EquipmentItem::Sysname},
    {"Manufacturer", &EquipmentItem::Manufacturer},
    {"Model", &EquipmentItem::Model},
    {"Description", &EquipmentItem::Description},
    {"Quantity", &EquipmentItem::Quantity},
    {"Power", &EquipmentItem::Power},
    {"Location", &EquipmentItem::Location},
    {"IP", &EquipmentItem::IP},
};

const std::initializer_list<Field<CableItem>> cableKeys{
    {"Id", &CableItem::Id},
    {"CableNumber", &CableItem::CableNumber},
    {"SysnameOut", &CableItem::SysnameOut},
    {"ConnectorOut", &CableItem::ConnectorOut},
    {"PortOut", &CableItem::PortOut},
    {"LocationOut", &CableItem::LocationOut},
    {"ModelOut", &CableItem::ModelOut},
    {"SysnameIn", &CableItem::SysnameIn},
    {"ConnectorIn", &CableItem::ConnectorIn},
    {"PortIn", &CableItem::PortIn},
    {"LocationIn", &CableItem::LocationIn},
    {"ModelIn", &CableItem::ModelIn},
    {"CableType", &CableItem::CableType},
    {"CableLength", &CableItem::CableLength},
};

const std::initializer_list<Field<Assignment>> assignmentKeys{
    {"Id", &Assignment::Id},
    {"Family", &Assignment::Family},
    {"Description", &Assignment::Description},
    {"Quantity", &Assignment::Quantity},
};

template <typename Record>
QMap<QString, QVariant> toMap(const Record& record, const std::initializer_list<Field<Record>>& keys)
{
    QMap<QString, QVariant> map;
    for (const auto& [key, field] : keys)
        map.insert(QString::fromLatin1(key), QVariant(record.*field));
    return map;
}

// A new record with the keyed fields read from the row; a missing key reads as an
// empty text (value() never inserts).
template <typename Record>
Record fromMap(const QMap<QString, QVariant>& row, const std::initializer_list<Field<Record>>& keys, bool readId)
{
    Record record;
    for (const auto& [key, field] : keys) {
        if (!readId && QLatin1String(key) == QLatin1String("Id"))
            continue;
        record.*field = row.value(QString::fromLatin1(key)).toString();
    }
    return record;
}

template <typename Record>
QList<QMap<QString, QVariant>> toMaps(const QList<Record>& items, const std::initializer_list<Field<Record>>& keys)
{
    QList<QMap<QString, QVariant>> maps;
    maps.reserve(items.size());
    for (const Record& item : items)
        maps.append(toMap(item, keys));
    return maps;
}

template <typename Record>
QList<Record> fromMaps(const QList<QMap<QString, QVariant>>& rows, const std::initializer_list<Field<Record>>& keys,
                       bool readId)
{
    QList<Record> records;
    records.reserve(rows.size());
    for (const auto& row : rows)
        records.append(fromMap(row, keys, readId));
    return records;
}

}  // namespace

ItemToMapConversion::ItemToMapConversion() = default;

QList<QMap<QString, QVariant>> ItemToMapConversion::ConvertToVariantMap(const QList<EquipmentItem>& items)
{
    return toMaps(items, equipmentKeys);
}

QList<QMap<QString, QVariant>> ItemToMapConversion::ConvertToVariantMap(const QList<CableItem>& items)
{
    return toMaps(items, cableKeys);
}

QList<QMap<QString, QVariant>> ItemToMapConversion::ConvertToVariantMap(const QList<Assignment>& items)
{
    return toMaps(items, assignmentKeys);
}

QMap<QString, QVariant> ItemToMapConversion::ConvertToVariantMap(const EquipmentItem& item)
{
    return toMap(item, equipmentKeys);
}

QMap<QString, QVariant> ItemToMapConversion::ConvertToVariantMap(const CableItem& item)
{
    return toMap(item, cableKeys);
}

QMap<QString, QVariant> ItemToMapConversion::ConvertToVariantMap(const Assignment& item)
{
    return toMap(item, assignmentKeys);
}

EquipmentItem ItemToMapConversion::ConvertFromVariantMapToEquipmentItem(const QMap<QString, QVariant>& row)
{
    return fromMap(row, equipmentKeys, false);
}

CableItem ItemToMapConversion::ConvertFromVariantMapToCableItem(const QMap<QString, QVariant>& row)
{
    return fromMap(row, cableKeys, false);
}

Assignment ItemToMapConversion::ConvertFromVariantMapToAssignment(const QMap<QString, QVariant>& row)
{
    return fromMap(row, assignmentKeys, true);
}

QList<EquipmentItem> ItemToMapConversion::ConvertFromVariantMapToEquipmentItemList(
    const QList<QMap<QString, QVariant>>& rows)
{
    return fromMaps(rows, equipmentKeys, false);
}

QList<CableItem> ItemToMapConversion::ConvertFromVariantMapToCableItemList(const QList<QMap<QString, QVariant>>& rows)
{
    return fromMaps(rows, cableKeys, false);
}

QList<Assignment> ItemToMapConversion::ConvertFromVariantMapToAssignmentList(const QList<QMap<QString, QVariant>>& rows)
{
    return fromMaps(rows, assignmentKeys, true);
}
