#pragma once
// The equipment-assignment window: the plain and the per-model assignment
// templates of the shared parameters database, each on a tab with a search
// field, and "Assign", which attaches the selected rows to objects the user
// selects in the drawing. The window only reads the templates: a missing table
// shows as an empty list and is not created.
#include <QMainWindow>
#include <QString>

QT_BEGIN_NAMESPACE
class Ui_EquipmentAssignment;
QT_END_NAMESPACE

class EquipmentAssignment : public QMainWindow {
    Q_OBJECT
public:
    explicit EquipmentAssignment(QWidget* parent = nullptr);
    ~EquipmentAssignment() override;

    EquipmentAssignment(const EquipmentAssignment&) = delete;
    EquipmentAssignment& operator=(const EquipmentAssignment&) = delete;

private slots:
    void on_lineEdit_2_textChanged(const QString& text);
    // Nothing selected: nothing to attach, no selection prompt.
    void on_assignDevBtn_clicked();
    void on_assignBtn_clicked();
    void on_lineEdit_textChanged(const QString& text);

private:
    void FillAssignments(const QString& filter);
    void FillDeviceAssignments(const QString& filter);

    Ui_EquipmentAssignment* ui;
};
