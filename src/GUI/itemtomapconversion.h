#pragma once
// Equipment, cable and assignment records to and from maps keyed by field name, one
// map per table row.
#include "GUI/listrecords/assignment.h"
#include "GUI/listrecords/cableitem.h"
#include "GUI/listrecords/equipmentitem.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <utility>
#include <vector>

class ItemToMapConversion {
public:
    ItemToMapConversion();

    static QList<QMap<QString, QVariant>> ConvertToVariantMap(const QList<EquipmentItem>& items);
    static QList<QMap<QString, QVariant>> ConvertToVariantMap(const QList<CableItem>& items);
    static QList<QMap<QString, QVariant>> ConvertToVariantMap(const QList<Assignment>& items);

    static QMap<QString, QVariant> ConvertToVariantMap(const EquipmentItem& item);
    static QMap<QString, QVariant> ConvertToVariantMap(const CableItem& item);
    static QMap<QString, QVariant> ConvertToVariantMap(const Assignment& item);

    // Id is not read back for equipment and cables; it is for assignments, whose
    // Id names the drawing entity that carries them.
    static EquipmentItem ConvertFromVariantMapToEquipmentItem(const QMap<QString, QVariant>& row);
    static CableItem ConvertFromVariantMapToCableItem(const QMap<QString, QVariant>& row);
    static Assignment ConvertFromVariantMapToAssignment(const QMap<QString, QVariant>& row);

    static QList<EquipmentItem> ConvertFromVariantMapToEquipmentItemList(const QList<QMap<QString, QVariant>>& rows);
    static QList<CableItem> ConvertFromVariantMapToCableItemList(const QList<QMap<QString, QVariant>>& rows);
    static QList<Assignment> ConvertFromVariantMapToAssignmentList(const QList<QMap<QString, QVariant>>& rows);

    // For rows of a table whose columns the headers name: the column each field
    // is read from, so that a row becomes a record with no map made of it. A
    // record read so equals the one the map of the same row converts to (the
    // same fields, Id as above; a key in two columns reads from the last).
    using EquipmentColumns = std::vector<std::pair<int, QString EquipmentItem::*>>;
    using CableColumns = std::vector<std::pair<int, QString CableItem::*>>;
    using AssignmentColumns = std::vector<std::pair<int, QString Assignment::*>>;
    static EquipmentColumns EquipmentFieldColumns(const QStringList& headers);
    static CableColumns CableFieldColumns(const QStringList& headers);
    static AssignmentColumns AssignmentFieldColumns(const QStringList& headers);

    // The other way, for showing records in a table whose columns the headers
    // name: per column the field its cell shows, Id included (null where a
    // header names no field, a cell its map would leave empty). A table filled
    // so shows what the records' maps show.
    template <typename Record>
    using ShownFields = std::vector<QString Record::*>;
    static ShownFields<EquipmentItem> EquipmentShownFields(const QStringList& headers);
    static ShownFields<CableItem> CableShownFields(const QStringList& headers);
    static ShownFields<Assignment> AssignmentShownFields(const QStringList& headers);
};
