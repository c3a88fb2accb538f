/*
 * Implements the add-or-rename dialog, where the constructor chosen sets the add flag. The Add
 * button passes the field's text to AttributeNames, and any text it returns is shown as a warning,
 * so only an empty answer accepts the dialog.
 */
#include "GUI/addparameter/addparameter.h"

#include "GUI/appsettings.h"
#include "GUI/dolvithemes.h"
#include "GUI/projectattributes/attributenames.h"
#include "ui_addparameter.h"

#include <QMessageBox>

namespace {

AppSettings& addParameterSettings()
{
    // One settings object serves every instance of the dialog and is built at first use.
    static AppSettings settings;
    return settings;
}

}  // namespace

// Delegates with an empty database path and stays in add mode.
AddParameter::AddParameter(QWidget* parent) : AddParameter(QString(), parent) {}

AddParameter::AddParameter(QString databasePath, QWidget* parent)
    : QDialog(parent), ui(new Ui_AddParameter), databasePath(std::move(databasePath)), add(true)
{
    ui->setupUi(this);
    DolviThemes::applyTheme(addParameterSettings());
}

AddParameter::AddParameter(QString oldName, QString databasePath, QWidget* parent)
    : QDialog(parent), ui(new Ui_AddParameter), oldName(std::move(oldName)), databasePath(std::move(databasePath)),
      add(false)
{
    ui->setupUi(this);
    // Reads the member, because the oldName parameter has already been moved from.
    ui->lineEdit->setText(this->oldName);
    DolviThemes::applyTheme(addParameterSettings());
}

AddParameter::~AddParameter()
{
    delete ui;
}

void AddParameter::on_AddBtn_clicked()
{
    newName = ui->lineEdit->text();
    const QString problem = add ? AttributeNames::Add(databasePath, newName)
                                : AttributeNames::Rename(databasePath, oldName, newName);
    if (!problem.isEmpty()) {
        QMessageBox::warning(this, QStringLiteral("Project Attribute"), problem);
        return;
    }
    accept();
}

void AddParameter::on_CloseBtn_clicked()
{
    reject();
}
