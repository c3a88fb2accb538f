/*
 * Builds the Name/Value/Action tables that show one device's library parameters or project
 * attributes, and writes edited attributes back. The Show functions set the labels, read an
 * AllParametersResult from the chosen database and give Install a new ParameterValueTable parented
 * to the view, which replaces the previous table and disposes of it. ShownDevice, FollowRename,
 * ClearShownDevice and SaveProjectAttributesOf then work on whatever table the view holds, found
 * by qobject_cast. Because the table carries its own device, a save made after the device list
 * moves on still writes under the device that was read.
 */
#include "GUI/projectattributes/parametervalues.h"

#include "GUI/SqliteMethods/sqlitemethods.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMessageBox>
#include <QTableView>

QString FindValueForParameter(const QMap<QString, QString>& values, const QString& name,
                              const QMap<QString, QString>& ids)
{
    // Two lookups are made: name to id, then id to value. A name without an id gives an empty
    // text, and so does an id without a value.
    const auto id = ids.constFind(name);
    if (id == ids.constEnd())
        return QString();
    return values.value(id.value());
}

ParameterDevice DeviceOfRow(const QModelIndex& index)
{
    ParameterDevice device;
    // An invalid index gives a device whose three fields are empty.
    if (!index.isValid())
        return device;
    device.sysname = index.siblingAtColumn(0).data(Qt::DisplayRole).toString();
    device.manufacturer = index.siblingAtColumn(1).data(Qt::DisplayRole).toString();
    device.model = index.siblingAtColumn(2).data(Qt::DisplayRole).toString();
    return device;
}

ParameterValueTable::ParameterValueTable(const ParameterDevice& device, const AllParametersResult& result,
                                         bool editableValues, QObject* parent)
    : QStandardItemModel(0, 3, parent), device_(device)
{
    setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Value"), QStringLiteral("Action")});
    for (const QString& name : result.names) {
        auto* nameItem = new QStandardItem(name);
        nameItem->setEditable(false);
        // Only the value column can be edited, and only when editableValues is set; the Action
        // column starts empty.
        auto* valueItem = new QStandardItem(FindValueForParameter(result.valuesById, name, result.idsByName));
        valueItem->setEditable(editableValues);
        auto* actionItem = new QStandardItem();
        actionItem->setEditable(false);
        appendRow({nameItem, valueItem, actionItem});
    }
}

namespace {

// Puts a new value table on the view; the one it replaces goes with it.
void Install(QTableView* table, ParameterValueTable* model)
{
    QAbstractItemModel* previous = table->model();
    table->setModel(model);
    // Only a model parented to this view is disposed of, so a model owned elsewhere survives; the
    // deletion waits until control returns to the event loop.
    if (previous != nullptr && previous->parent() == table)
        previous->deleteLater();
    QHeaderView* header = table->horizontalHeader();
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    header->setSectionResizeMode(1, QHeaderView::Stretch);
    header->setSectionResizeMode(2, QHeaderView::ResizeToContents);
}

void SetLabels(QLabel* fullModel, QLabel* sysnameLabel, const ParameterDevice& device)
{
    if (fullModel != nullptr)
        fullModel->setText(FullModelText(device));
    if (sysnameLabel != nullptr)
        sysnameLabel->setText(device.sysname);
}

}  // namespace

void ShowLibraryParameters(QTableView* table, QLabel* fullModel, QLabel* sysnameLabel, const QString& sharedDatabase,
                           const ParameterDevice& device)
{
    SetLabels(fullModel, sysnameLabel, device);
    // Without the database file the labels still change, but the previous table stays on the view.
    if (!QFileInfo(sharedDatabase).isFile())
        return;
    const AllParametersResult result =
        SqliteMethods::GetAllParameters(sharedDatabase, device.manufacturer, device.model);
    Install(table, new ParameterValueTable(device, result, false, table));
}

void ShowProjectAttributes(QTableView* table, QLabel* fullModel, QLabel* sysnameLabel, const QString& projectDatabase,
                           const ParameterDevice& device, const QString& storedName)
{
    SetLabels(fullModel, sysnameLabel, device);
    if (!QFileInfo(projectDatabase).isFile())
        return;
    // Values are read under storedName when it is given, else under the device's own system name.
    const AllParametersResult result = SqliteMethods::GetAllProjectAttributes(
        projectDatabase, device.manufacturer, device.model, storedName.isEmpty() ? device.sysname : storedName);
    Install(table, new ParameterValueTable(device, result, true, table));
    // An empty table alone would read as a device without attributes.
    if (!result.error.isEmpty())
        QMessageBox::warning(table->window(), QStringLiteral("Project Attributes"), result.error);
}

ParameterDevice ShownDevice(const QTableView* table)
{
    const auto* values = table ? qobject_cast<const ParameterValueTable*>(table->model()) : nullptr;
    return values ? values->device() : ParameterDevice();
}

void FollowRename(QTableView* table, QLabel* sysnameLabel, const QMap<QString, QString>& newByOld)
{
    // The labels show a device without a table when its database is missing.
    auto* values = table ? qobject_cast<ParameterValueTable*>(table->model()) : nullptr;
    // The label text stands in for the device name when the view holds no value table. Example:
    // newByOld maps A1 to B1 and the shown name is A1, so the table's device and the label both
    // become B1; an empty or unmapped name changes nothing.
    const QString shown = values ? values->device().sysname : sysnameLabel ? sysnameLabel->text() : QString();
    const auto found = newByOld.constFind(shown);
    if (shown.isEmpty() || found == newByOld.constEnd())
        return;
    if (values != nullptr)
        values->Rename(found.value());
    if (sysnameLabel != nullptr)
        sysnameLabel->setText(found.value());
}

QString FullModelText(const ParameterDevice& device)
{
    return device.manufacturer + " " + device.model;
}

void ClearShownDevice(QTableView* table, QLabel* fullModel, QLabel* sysnameLabel)
{
    if (table != nullptr) {
        QAbstractItemModel* previous = table->model();
        QItemSelectionModel* selection = table->selectionModel();
        table->setModel(nullptr);
        // Setting a null model does not delete the old selection model, so it is deleted here; the
        // model itself is disposed of as in Install.
        delete selection;
        if (previous != nullptr && previous->parent() == table)
            previous->deleteLater();
    }
    if (fullModel != nullptr)
        fullModel->clear();
    if (sysnameLabel != nullptr)
        sysnameLabel->clear();
}

QString ProjectAttributesSave::message() const
{
    // Gives one line for each non-empty list, joined by a line feed; when ok() both lists are
    // empty, and so is the message.
    QStringList parts;
    if (!unknown.isEmpty())
        parts << QStringLiteral("These project attributes no longer exist and were not saved: %1.")
                     .arg(unknown.join(", "));
    if (!failed.isEmpty())
        parts << QStringLiteral("These project attributes could not be saved: %1.").arg(failed.join(", "));
    return parts.join("\n");
}

ProjectAttributesSave SaveProjectAttributes(const QString& projectDatabase, const ParameterValueTable& table,
                                            const QString& storedName)
{
    ProjectAttributesSave result;
    const std::string path = projectDatabase.toStdString();
    const ParameterDevice& device = table.device();
    const std::string sysname = (storedName.isEmpty() ? device.sysname : storedName).toStdString();
    for (int row = 0; row < table.rowCount(); ++row) {
        const QString name = table.index(row, 0).data(Qt::DisplayRole).toString();
        const std::string value = table.index(row, 1).data(Qt::DisplayRole).toString().toStdString();
        // A name deleted since the table was read has no id: writing it would
        // leave a value row that belongs to no name.
        const std::string id =
            SqliteMethods::ReturnValue(path, "SELECT id FROM Parameters WHERE parameter=?1", {name.toStdString()});
        if (id.empty()) {
            result.unknown << name;
            continue;
        }
        // An empty result means no value row exists yet for this system name and attribute id.
        // When one exists, say id 12, the REPLACE names id 12 and rewrites that row in place;
        // otherwise it leaves the id out and the database assigns a new one.
        const std::string existing = SqliteMethods::ReturnValue(
            path, "SELECT id FROM Devices WHERE sysname=?1 AND parameter=?2", {sysname, id});
        const bool written =
            existing.empty()
                ? SqliteMethods::RunQuery(path,
                                          "REPLACE INTO Devices(sysname, manufacturer, model, value, parameter) "
                                          "VALUES (?1, ?2, ?3, ?4, ?5)",
                                          {sysname, device.manufacturer.toStdString(), device.model.toStdString(),
                                           value, id})
                : SqliteMethods::RunQuery(path,
                                          "REPLACE INTO Devices(id, sysname, manufacturer, model, value, parameter) "
                                          "VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
                                          {existing, sysname, device.manufacturer.toStdString(),
                                           device.model.toStdString(), value, id});
        if (!written) {
            result.failed << name;
            continue;
        }
        ++result.saved;
        // Only newly added rows are reported: the id is read back as the largest id for this
        // system name and attribute, and kept only when it parses as a number. Example: attribute
        // id 7 with no stored row is inserted, saved goes up by one and the new row's id joins
        // created.
        if (existing.empty()) {
            const std::string added = SqliteMethods::ReturnValue(
                path, "SELECT max(id) FROM Devices WHERE sysname=?1 AND parameter=?2", {sysname, id});
            bool number = false;
            const qlonglong addedId = QString::fromStdString(added).toLongLong(&number);
            if (number)
                result.created << addedId;
        }
    }
    return result;
}

void SaveProjectAttributesOf(QTableView* table, const QString& projectDatabase, QWidget* parent)
{
    const auto* values = qobject_cast<const ParameterValueTable*>(table->model());
    // Nothing is saved when the view holds no value table, for instance after ClearShownDevice;
    // the default storedName means the values go under the table device's own system name.
    if (values == nullptr)
        return;
    const ProjectAttributesSave result = SaveProjectAttributes(projectDatabase, *values);
    if (!result.ok())
        QMessageBox::warning(parent, QStringLiteral("Project Attributes"), result.message());
}
