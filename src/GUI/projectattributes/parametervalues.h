#pragma once
// The names and values of one placed device: library parameters (read-only,
// from the shared parameters database) and project attributes (editable, from
// the project database beside the drawing), shown as Name / Value / Action
// tables beside the device list, and the save of edited project attributes.
#include "GUI/SqliteMethods/parameterrecords.h"

#include <QList>
#include <QMap>
#include <QStandardItemModel>
#include <QString>
#include <QStringList>

class QLabel;
class QModelIndex;
class QTableView;
class QWidget;

// values[ids[name]] when ids holds the name and values that id; else empty.
QString FindValueForParameter(const QMap<QString, QString>& values, const QString& name,
                              const QMap<QString, QString>& ids);

// A device as the device list shows it.
struct ParameterDevice {
    QString sysname;
    QString manufacturer;
    QString model;
};

// The device of a row of the device list: columns 0, 1 and 2 of index's row.
ParameterDevice DeviceOfRow(const QModelIndex& index);

// A value table: one row per name, "Name", "Value", "Action"; it keeps the
// device it was read for, so a save writes under that device whatever row of
// the device list is current by then.
class ParameterValueTable : public QStandardItemModel {
    Q_OBJECT
public:
    ParameterValueTable(const ParameterDevice& device, const AllParametersResult& result, bool editableValues,
                        QObject* parent = nullptr);
    const ParameterDevice& device() const { return device_; }
    // The device took a new system name: the table shows it under that name,
    // its values (typed ones included) as they are.
    void Rename(const QString& sysname) { device_.sysname = sysname; }

private:
    ParameterDevice device_;
};

// Shows the library parameters of the device: the labels change, and when the
// shared database exists the table shows a new read-only value table.
void ShowLibraryParameters(QTableView* table, QLabel* fullModel, QLabel* sysnameLabel, const QString& sharedDatabase,
                           const ParameterDevice& device);

// Shows the project attributes of the device with editable values: those kept
// under storedName (the name the saved drawing file gives the device; empty:
// its own).
void ShowProjectAttributes(QTableView* table, QLabel* fullModel, QLabel* sysnameLabel, const QString& projectDatabase,
                           const ParameterDevice& device, const QString& storedName = QString());

// What the full-model label shows of a device: manufacturer, a space, model.
QString FullModelText(const ParameterDevice& device);

// The device the view's value table was read for; none (an empty name) when
// the view shows no value table.
ParameterDevice ShownDevice(const QTableView* table);

// Follows a rename into a view and its labels: a value table read for one of
// the old names shows the device under its new name, values kept as shown.
void FollowRename(QTableView* table, QLabel* sysnameLabel, const QMap<QString, QString>& newByOld);

// Takes the value table off the view and empties the labels: nothing is
// shown, and a save has nothing to write.
void ClearShownDevice(QTableView* table, QLabel* fullModel, QLabel* sysnameLabel);

struct ProjectAttributesSave {
    int saved = 0;
    QList<qlonglong> created;  // ids of the rows added (none was stored for the name and attribute)
    QStringList unknown;  // names the project database no longer holds: not saved
    QStringList failed;   // names whose statement failed
    bool ok() const { return unknown.isEmpty() && failed.isEmpty(); }
    // The message for the user when not ok().
    QString message() const;
};

// Writes every row of the table under the table's device: a row already stored
// for that system name and name is updated in place, else one is added. Values
// are bound, never spliced into the statement.
// storedName: the name the values are kept under (empty: the device's own).
ProjectAttributesSave SaveProjectAttributes(const QString& projectDatabase, const ParameterValueTable& table,
                                            const QString& storedName = QString());

// The "Save" button: saves the value table the view shows (nothing when it shows
// none) and tells the user what was not saved.
void SaveProjectAttributesOf(QTableView* table, const QString& projectDatabase, QWidget* parent);
