#pragma once
// The schemes manager: the equipment, cable and assignment lists of the drawing
// it was opened for, each in a filterable table whose context menu renames and
// deletes the selected rows in the drawing, and the list of placed devices.
// Every list is read afresh from the drawing; after an edit, the tables that
// edit can change are read again. The window keeps the path of the drawing folder's project
// database and makes sure its tables exist; once the drawing is saved into
// another folder, the window edits, saves and exports nothing more.
#include "GUI/autocad_create/AutoCAD_Create.h"
#include "GUI/autocad_create/ListEdits.h"
#include "GUI/listrecords/assignment.h"
#include "GUI/listrecords/cableitem.h"
#include "GUI/listrecords/equipmentitem.h"

#include <QList>
#include <QMainWindow>
#include <QModelIndex>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

QT_BEGIN_NAMESPACE
class Ui_SchemesManager;
QT_END_NAMESPACE

class AcApDocument;
class DeviceTexts;
class DolviTableWidget;
class QMenu;
class QStandardItemModel;

// Rows of a table back to records, one per index in the order given, each read
// from the source model by header name (hidden and moved columns included). An
// empty index list means every data row the filters show, in the table's order.
QList<EquipmentItem> GetEquipmentItemsFromIndexes(DolviTableWidget* table, const QList<QModelIndex>& indexes);
QList<CableItem> GetCableItemsFromIndexes(DolviTableWidget* table, const QList<QModelIndex>& indexes);
QList<Assignment> GetAssignmentsFromIndexes(DolviTableWidget* table, const QList<QModelIndex>& indexes);
EquipmentItem GetEquipmentItemFromIndex(DolviTableWidget* table, const QModelIndex& index);

class SchemesManager : public QMainWindow {
    Q_OBJECT
public:
    // folder: the drawing's folder, ending in "/". The window belongs to the
    // drawing that is current now.
    explicit SchemesManager(const QString& folder, QWidget* parent = nullptr);
    ~SchemesManager() override;

    QString DatabasePath() const { return databasePath; }

    // The column keys of the three tables, in column order.
    static const QList<QString>& EquipmentColumns();
    static const QList<QString>& CableColumns();
    static const QList<QString>& AssignmentColumns();

    SchemesManager(const SchemesManager&) = delete;
    SchemesManager& operator=(const SchemesManager&) = delete;

private slots:
    void on_ScanAgainBtn_clicked();
    void on_ScanAginCableListBtn_clicked();
    void on_ScanAgainEquipmentAssignmentsBtn_clicked();

    // Both lists as the tables show them, to workbooks the user names.
    void on_ExportEquip_BTN_clicked();
    void on_ExportCable_BTN_clicked();

    // A click on a device shows its library parameters or its project
    // attributes; "Save" stores the edited attributes under the device shown
    // (followed through this window's renames) when the drawing still holds it,
    // "Project Attributes" opens the dialog of the attribute names.
    void on_ParametersTableView_clicked(const QModelIndex& index);
    void on_ProjectAttributesTableView_clicked(const QModelIndex& index);
    void on_PasBtn_clicked();
    void on_SavePaBtn_clicked();

private:
    // The tables an edit can change, read again after it.
    enum Table { EquipmentTable = 1, CableTable = 2, AssignmentTable = 4 };

    void CreateProjectTables();
    // The equipment table and the device list, from one read of the drawing.
    void FillEquipment();
    // The same from a list just read; renamed: the old system names of the
    // rows shown with their new ones, after a rename.
    void FillEquipment(const QList<EquipmentItem>& equipment, const QMap<QString, QString>& renamed = {});
    void FillCables();
    // The cable table from a list just read.
    void FillCables(const QList<CableItem>& cables);
    void FillAssignments();
    // The assignment table from a list just read.
    void FillAssignments(QList<Assignment> assignments);
    void FillDeviceList(const QList<EquipmentItem>& equipment, const QMap<QString, QString>& renamed = {});
    // Empties a tab whose device the new device list (sysname, manufacturer,
    // model rows) no longer has.
    void ForgetDevicesGone(const DeviceTexts& rows);
    // The tables named in `tables`, read again. An erased entity takes the
    // assignments it carried with it, so an edit that erases (`erases`) has the
    // assignments read again, and their table and the equipment rows they add
    // refilled when they changed. cables: the cable list as the edit left the
    // drawing, when the edit read it; the cable table then shows it without a
    // read of its own.
    // renamed: the old system names of a rename with their new ones.
    // equipment: the equipment list and the assignments as the edit left the
    // drawing, when the edit read them; neither is then read again.
    void Refill(int tables, bool erases, std::optional<QList<CableItem>> cables = std::nullopt,
                const QMap<QString, QString>& renamed = {},
                std::optional<AutoCAD_Create::EquipmentRead> equipment = std::nullopt);
    void InstallMenus();

    // True when the drawing this window belongs to is the current one and is
    // still saved in the window's folder; else says so and is false.
    bool DrawingIsCurrent();
    // False, after saying so, when the window's drawing is current and now saved
    // in another folder than the window's: the window's database is no longer
    // the one beside the drawing, so nothing may go through it.
    bool DrawingStaysInFolder();
    // Asks before erasing rows from the drawing.
    bool ConfirmDelete(const QString& question);
    // The question before equipment rows go: what goes with them (their cables
    // as the drawing holds them now, their project attributes).
    QString EquipmentQuestion(const QList<EquipmentItem>& rows) const;
    // Runs one edit of the selected rows, tells the user what went wrong, and
    // reads again the tables the edit can change (see Refill).
    void RunEdit(const QList<QModelIndex>& indexes, int tables, bool erases,
                 const std::function<ListEdits::Result()>& edit);
    void Report(const ListEdits::Result& result);

    Ui_SchemesManager* ui;
    QString databasePath;
    QString windowFolder;  // the folder given, ending in "/"
    AcApDocument* document = nullptr;  // compared only, never used
    QString documentFile;  // as last seen current in the window's folder
    QStandardItemModel* deviceList = nullptr;
    // What the device list shows, row for row, and each row's key.
    std::shared_ptr<const DeviceTexts> shownDevices;
    QList<size_t> shownDeviceKeys;
    // A view of the device list had a row resized since the list's last refill.
    bool deviceRowsResized = false;
    // What the assignment table shows, as read from the drawing.
    QList<Assignment> shownAssignments;
    // The cable list as the running edit leaves the drawing, when the edit
    // read it so (see RunEdit).
    std::optional<QList<CableItem>> cablesAfterEdit;
    // The same of the equipment list and the assignments.
    std::optional<AutoCAD_Create::EquipmentRead> equipmentAfterEdit;
};
