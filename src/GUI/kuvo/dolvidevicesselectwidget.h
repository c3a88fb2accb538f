#pragma once
// The library browser: manufacturers (one per library file), their device
// groups, the models of a group, a search in one or all libraries, the loaded
// device's description and the connector-type filter panel. Every load, and
// every filter change, announces the device with requestDrawDevice.
#include "GUI/SqliteMethods/libraryrecords.h"

#include <QList>
#include <QModelIndex>
#include <QPersistentModelIndex>
#include <QString>
#include <QWidget>

#include <string>

namespace Ui {
class DolviDevicesSelectWidget;
}

class DolviDevicesSelectWidget : public QWidget {
    Q_OBJECT
public:
    explicit DolviDevicesSelectWidget(QWidget* parent = nullptr);
    ~DolviDevicesSelectWidget() override;

    // The device last loaded; empty before the first load.
    Device& ReturnDevice();
    // Why the model last chosen could not be read (naming manufacturer and
    // model); empty when it was read or none was chosen.
    const QString& LoadFailure() const;
    // The filter panel's types at the time of the call.
    QList<QString> GetFilters() const;
    // Loads the device of the list's current row from the manufacturer box's text.
    void GetModelsFromDatabase();
    // Fills the group box from the library file of manufacturer item index.
    void GetTablesFromDatabase(int index);

    // The most of a device's description the box shows, in bytes of UTF-8: a
    // description of many megabytes would take the box seconds and a gigabyte
    // to lay out. The device keeps its whole description.
    static constexpr size_t kDescriptionShownBytes = 64 * 1024;
    // The description as the box shows it: whole, or its first
    // kDescriptionShownBytes (cut before a character) with a line saying so.
    static QString DescriptionShown(const std::string& comment);

signals:
    void requestDrawDevice(const Device& dv, const QList<QString>& typesOfSignal, bool addSpace);

public slots:
    void on_manufacturersComboBox_currentIndexChanged(int index);
    void on_groupsCombobox_currentIndexChanged(int index);
    void on_devicesListView_clicked(const QModelIndex& index);
    void on_SearchDeviceTextBox_textChanged();
    void UpdateFilters();
    void onCurrentChanged(const QModelIndex& current, const QModelIndex& previous);

private:
    bool GlobalSearch() const;
    void LoadSelected();
    void Load(const std::string& manufacturer, const QModelIndex& row);

    Ui::DolviDevicesSelectWidget* ui;
    Device device_;
    QString loadFailure_;
    // The row that last became the list's current row, loaded then. A click
    // makes its row current as the button goes down and says it was clicked
    // as it comes up: that click asks for the device just read, which is not
    // read again.
    QPersistentModelIndex loadedAsCurrent_;
};
