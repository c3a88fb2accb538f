/*
 * A dialog that lists the project attribute names from its database in a one-column table, with
 * add, edit, delete and close actions. Each action that changes names must first pass MayWrite. It
 * then goes through an AddParameter dialog or AttributeNames::Delete, and UpdateDataList rebuilds
 * the list afterwards.
 */
#include "GUI/projectattributes/projectattributes.h"

#include "GUI/addparameter/addparameter.h"
#include "GUI/appsettings.h"
#include "GUI/dolvithemes.h"
#include "GUI/projectattributes/attributenames.h"
#include "ui_projectattributes.h"

#include <QHeaderView>
#include <QMessageBox>
#include <QStandardItemModel>

namespace {

AppSettings& paSettings()
{
    // One settings object is shared by every dialog of this class and is built on the first call.
    static AppSettings settings;
    return settings;
}

}  // namespace

ProjectAttributes::ProjectAttributes(QWidget* parent) : ProjectAttributes(QString(), parent) {}

ProjectAttributes::ProjectAttributes(QString databasePath, QWidget* parent)
    : QDialog(parent), ui(new Ui_ProjectAttributes), databasePath(std::move(databasePath))
{
    ui->setupUi(this);
    DolviThemes::applyTheme(paSettings());
    UpdateDataList();
}

ProjectAttributes::~ProjectAttributes()
{
    delete ui;
}

void ProjectAttributes::UpdateDataList()
{
    const QStringList names = AttributeNames::List(databasePath);
    // Each call puts a fresh model, parented to the view, in place of the previous one; the old
    // model is disposed of only when the view owned it.
    auto* model = new QStandardItemModel(int(names.size()), 1, ui->tableView);
    model->setHorizontalHeaderLabels({QStringLiteral("Project Attribute")});
    for (int row = 0; row < names.size(); ++row) {
        auto* item = new QStandardItem(names[row]);
        item->setEditable(false);
        model->setItem(row, 0, item);
    }
    QAbstractItemModel* previous = ui->tableView->model();
    ui->tableView->setModel(model);
    if (previous != nullptr && previous->parent() == ui->tableView)
        previous->deleteLater();
    ui->tableView->horizontalHeader()->setStretchLastSection(true);
    ui->tableView->verticalHeader()->hide();
}

void ProjectAttributes::on_AddPaBtn_clicked()
{
    if (!MayWrite())
        return;
    AddParameter dialog(databasePath, this);
    // The list is rebuilt only when the dialog was accepted.
    if (dialog.exec() == QDialog::Accepted)
        UpdateDataList();
}

void ProjectAttributes::on_tableView_doubleClicked(const QModelIndex& index)
{
    if (!index.isValid() || !MayWrite())
        return;
    // The clicked name goes to the dialog together with the database path; the list is rebuilt
    // only when the dialog is accepted.
    AddParameter dialog(index.data(Qt::DisplayRole).toString(), databasePath, this);
    if (dialog.exec() == QDialog::Accepted)
        UpdateDataList();
}

void ProjectAttributes::on_DeleteBtn_clicked()
{
    const QModelIndex index = ui->tableView->currentIndex();
    if (!index.isValid() || !MayWrite())
        return;
    if (QMessageBox::question(this, QStringLiteral("Warning"),
                              QStringLiteral("Do you really want to delete this Project Attribute?"),
                              QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    const QString problem = AttributeNames::Delete(databasePath, index.data(Qt::DisplayRole).toString());
    if (!problem.isEmpty())
        QMessageBox::warning(this, QStringLiteral("Project Attribute"), problem);
    // The list is rebuilt even after a failed delete, so it shows what the database now holds.
    UpdateDataList();
}

void ProjectAttributes::on_SubmitBtn_clicked()
{
    close();
}
