/*
 * Shows two searchable tables from the parameters database: assignments (family, description,
 * quantity) and per-device assignments (family, manufacturer, model, description). Each fill
 * queries the database with the search text as filter, builds a new item model and swaps it onto
 * its view, and the window's previous model is disposed of. The assign buttons turn the selected
 * rows back into records from the cell texts and hand them to the drawing code through
 * SafeExecuteHidden. The settings object is a function-local static shared by every window made
 * here.
 */
#include "GUI/equipmentassignment/equipmentassignment.h"

#include "GUI/SqliteMethods/sqlitemethods.h"
#include "GUI/appsettings.h"
#include "GUI/autocad_create/AutoCAD_Create.h"
#include "GUI/dolvithemes.h"
#include "core/CommandGuard.h"
#include "ui_equipmentassignment.h"

#include <QDebug>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMessageBox>
#include <QStandardItemModel>

#include <algorithm>

namespace {

// Made on first call and kept for the life of the process, so every window of this kind reads the
// same settings object.
AppSettings& eaSettings()
{
    static AppSettings settings;
    return settings;
}

// Whether the shared database holds the table. Asked read-only: a missing file
// or table is not created by looking at it.
bool HasTable(const std::string& path, const std::string& table)
{
    return !SqliteMethods::ReturnList(path, "SELECT name FROM sqlite_master WHERE type='table' AND name=?1",
                                      {table}, "name")
                .empty();
}

// Puts a new model on the view; the one it replaces, which the window made,
// goes with it.
void Install(QTableView* view, QStandardItemModel* model)
{
    QAbstractItemModel* previous = view->model();
    view->setModel(model);
    // Only a model with the same parent as the new one, the window for models made by the fills,
    // is deleted; any other model is left to its owner. deleteLater waits for the event loop, so
    // nothing on the current call stack is left holding a freed model.
    if (previous != nullptr && previous->parent() == model->parent())
        previous->deleteLater();
}

QList<int> SelectedRows(QTableView* view)
{
    QList<int> rows;
    // A view without a model has no selection model; the list is then empty and the assign
    // handlers return without doing anything.
    if (view->selectionModel() == nullptr)
        return rows;
    // selectedRows(0) gives one index per row whose every column is selected, which with row
    // selection is each chosen row.
    for (const QModelIndex& index : view->selectionModel()->selectedRows(0))
        rows << index.row();
    return rows;
}

}  // namespace

EquipmentAssignment::EquipmentAssignment(QWidget* parent) : QMainWindow(parent), ui(new Ui_EquipmentAssignment)
{
    ui->setupUi(this);
    DolviThemes::applyTheme(eaSettings());

    // A parameters database whose assignment tables are refused lists nothing;
    // the window says why once, naming the file and the table.
    const QString problem =
        SqliteMethods::DatabaseProblem(QString::fromStdString(SqliteMethods::ParametersDatabasePath()));
    // An empty text means no problem was found; after the box the fills still run, and each one
    // checks its own table.
    if (!problem.isEmpty())
        QMessageBox::warning(this, QStringLiteral("Equipment Assignments"), problem);

    ui->tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    // In MultiSelection mode each click toggles one row without a modifier key, so several rows
    // can be gathered for one assign.
    ui->tableView->setSelectionMode(QAbstractItemView::MultiSelection);
    FillAssignments(QString());
    // Set after FillAssignments so the three columns exist: the family fits its text, the
    // description takes the remaining width and the quantity column stays 100 pixels wide.
    QHeaderView* header = ui->tableView->horizontalHeader();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(1, QHeaderView::Stretch);
    header->setSectionResizeMode(2, QHeaderView::Fixed);
    header->resizeSection(2, 100);

    ui->tableView_2->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui->tableView_2->setSelectionMode(QAbstractItemView::MultiSelection);
    FillDeviceAssignments(QString());
    ui->tableView_2->resizeColumnsToContents();
    ui->tableView_2->horizontalHeader()->setStretchLastSection(true);
}

EquipmentAssignment::~EquipmentAssignment()
{
    delete ui;
}

void EquipmentAssignment::FillAssignments(const QString& filter)
{
    const std::string path = SqliteMethods::ParametersDatabasePath();
    std::vector<Assignment> rows;
    // Without an EquipmentAssignments table no query runs, and the model gets only its header
    // labels.
    if (HasTable(path, "EquipmentAssignments"))
        rows = SqliteMethods::LoadAssignments(path, filter.toStdString());
    // The window as parent is what lets Install recognise this model as its own and delete it when
    // the next fill replaces it.
    auto* model = new QStandardItemModel(0, 3, this);
    model->setHorizontalHeaderLabels({QStringLiteral("Family"), QStringLiteral("Description"),
                                      QStringLiteral("Quantity")});
    for (const Assignment& a : rows)
        model->appendRow({new QStandardItem(a.Family), new QStandardItem(a.Description),
                          new QStandardItem(a.Quantity)});
    Install(ui->tableView, model);
}

void EquipmentAssignment::FillDeviceAssignments(const QString& filter)
{
    const std::string path = SqliteMethods::ParametersDatabasePath();
    std::vector<DeviceAssignment> rows;
    if (HasTable(path, "Assignments"))
        rows = SqliteMethods::LoadDeviceAssignments(path, filter.toStdString());
    auto* model = new QStandardItemModel(0, 4, this);
    model->setHorizontalHeaderLabels({QStringLiteral("Family"), QStringLiteral("Manufacturer"),
                                      QStringLiteral("Model"), QStringLiteral("Description")});
    for (const DeviceAssignment& a : rows)
        model->appendRow({new QStandardItem(QString::fromStdString(a.Family)),
                          new QStandardItem(QString::fromStdString(a.Manufacturer)),
                          new QStandardItem(QString::fromStdString(a.Model)),
                          new QStandardItem(QString::fromStdString(a.Description))});
    Install(ui->tableView_2, model);
}

void EquipmentAssignment::on_lineEdit_textChanged(const QString& text)
{
    ui->tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui->tableView->setSelectionMode(QAbstractItemView::MultiSelection);
    // Every text change queries the database again with the text as filter and rebuilds the model,
    // then fits the columns to the filtered rows.
    FillAssignments(text);
    ui->tableView->resizeColumnsToContents();
    ui->tableView->horizontalHeader()->setStretchLastSection(true);
}

void EquipmentAssignment::on_lineEdit_2_textChanged(const QString& text)
{
    ui->tableView_2->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui->tableView_2->setSelectionMode(QAbstractItemView::MultiSelection);
    FillDeviceAssignments(text);
    ui->tableView_2->resizeColumnsToContents();
    ui->tableView_2->horizontalHeader()->setStretchLastSection(true);
}

void EquipmentAssignment::on_assignBtn_clicked()
{
    QAbstractItemModel* model = ui->tableView->model();
    if (model == nullptr)
        return;
    std::vector<Assignment> records;
    // Records are built from the displayed cell texts, so what is assigned is what the table
    // shows; two selected rows give a two-record vector.
    for (int row : SelectedRows(ui->tableView)) {
        Assignment a;
        a.Family = model->index(row, 0).data(Qt::DisplayRole).toString();
        a.Description = model->index(row, 1).data(Qt::DisplayRole).toString();
        a.Quantity = model->index(row, 2).data(Qt::DisplayRole).toString();
        records.push_back(a);
    }
    if (records.empty())
        return;
    qDebug() << "Assignments count:" << records.size();
    SafeExecuteHidden(this, QStringLiteral("EquipmentAssignments"),
                      [&records] { AutoCAD_Create::CreateAssignments(records); });
}

void EquipmentAssignment::on_assignDevBtn_clicked()
{
    QAbstractItemModel* model = ui->tableView_2->model();
    if (model == nullptr)
        return;
    std::vector<DeviceAssignment> records;
    for (int row : SelectedRows(ui->tableView_2)) {
        DeviceAssignment a;
        // Device records hold std::string fields, so each cell text is converted back from
        // QString; plain assignments keep QString fields.
        a.Family = model->index(row, 0).data(Qt::DisplayRole).toString().toStdString();
        a.Manufacturer = model->index(row, 1).data(Qt::DisplayRole).toString().toStdString();
        a.Model = model->index(row, 2).data(Qt::DisplayRole).toString().toStdString();
        a.Description = model->index(row, 3).data(Qt::DisplayRole).toString().toStdString();
        records.push_back(a);
    }
    if (records.empty())
        return;
    qDebug() << "Device Assignments count:" << records.size();
    SafeExecuteHidden(this, QStringLiteral("EquipmentAssignments"),
                      [&records] { AutoCAD_Create::CreateDeviceAssignments(records); });
}
