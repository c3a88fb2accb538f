#pragma once
// The kits dialog: choose a stored kit, place its device lines as device blocks
// and attach its additional lines as equipment assignments to objects the user
// selects. Each line shows whether it can still be placed or assigned.
#include "GUI/SqliteMethods/parameterrecords.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <optional>

class QTableView;
class Ui_Kits;

class Kits : public QDialog {
    Q_OBJECT

public:
    explicit Kits(QWidget* parent = nullptr);
    ~Kits() override;

private slots:
    void on_AddDeviceBtn_clicked();
    void on_AddAssignmentBtn_clicked();
    void on_KitsComboBox_currentIndexChanged(int index);

private:
    // The connector types the filter panel has ticked (empty: all).
    QList<QString> SelectedTypes() const;

    Ui_Kits* ui;
};

// The current row of the device-line table (columns ID, KitID, Manufacturer,
// Model, State, Quantity) with the placed count kept with it; none without a
// current row.
std::optional<KitDevice> GetSelectedDevice(QTableView* view);

// The current row of the additional-line table (ID, KitID, Description, State,
// Quantity); none without a current row.
std::optional<KitAdditional> GetSelectedAssignments(QTableView* view);
