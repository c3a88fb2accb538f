#include "GUI/checkuniquenamemultiple/checkuniquenamemultiple.h"

#include "Classes/Attributes/TypedNames.h"
#include "Classes/AutoCAD/DeviceNaming.h"
#include "GUI/appsettings.h"
#include "GUI/autocad_get/AutoCAD_Get.h"
#include "GUI/dolvithemes.h"
#include "core/CommandGuard.h"
#include "ui_checkuniquenamemultiple.h"

#include <QMessageBox>
#include <QStringList>

#include <climits>

namespace {

// The dialog's own settings object, made on first use (see BlocksAlign).
AppSettings& cunmSettings()
{
    static AppSettings settings;
    return settings;
}

}  // namespace

CheckUniqueNameMultiple::CheckUniqueNameMultiple(const QString& sysname, bool checkNames, QString quantity,
                                                 bool lockQuantityAndLocation, QWidget* parent)
    : QDialog(parent), ui(new Ui_CheckUniqueNameMultiple), sysname(sysname), checkNames(checkNames)
{
    ui->setupUi(this);
    ui->SysnameTextBox->setText(sysname);
    ui->QuantityTextBox->setText(quantity);
    DolviThemes::applyTheme(cunmSettings());
    if (lockQuantityAndLocation) {
        ui->QuantityTextBox->setEnabled(false);
        ui->LocationTextBox->setEnabled(false);
    }
}

CheckUniqueNameMultiple::~CheckUniqueNameMultiple()
{
    delete ui;
}

QString CheckUniqueNameMultiple::ReturnSysname() const
{
    return sysname;
}

QString CheckUniqueNameMultiple::ReturnNumber() const
{
    return number;
}

QString CheckUniqueNameMultiple::ReturnLocation() const
{
    return location;
}

QString CheckUniqueNameMultiple::ReturnQuantity() const
{
    return quantity.trimmed().isEmpty() ? QStringLiteral("1") : quantity;
}

void CheckUniqueNameMultiple::on_pushButton_2_clicked()
{
    // The placement reads the two numbers by the same rule; refusing here what it
    // would refuse lets the user correct the texts instead of losing the run.
    // The name and the location go into every cable record and the name into
    // block names: what would break them is refused here, before anything is drawn.
    using TypedNames::Role;
    if (TypedNames::Refuse(
            this, TypedNames::First({TypedNames::Check(ui->SysnameTextBox->text(), Role::SystemName,
                                                       QStringLiteral("The system name")),
                                     TypedNames::Check(ui->LocationTextBox->text(), Role::Location,
                                                       QStringLiteral("The location"))})))
        return;
    const DeviceNaming naming = DeviceNaming::Read(ui->NumberTextBox->text(), ui->QuantityTextBox->text());
    if (!naming.ok()) {
        QMessageBox::warning(this, windowTitle(), naming.error);
        return;
    }
    sysname = ui->SysnameTextBox->text();
    quantity = ui->QuantityTextBox->text();
    location = ui->LocationTextBox->text();
    // Several copies without a number would all carry one name: they are numbered from 1.
    number = ui->NumberTextBox->text().trimmed().isEmpty() ? naming.number : ui->NumberTextBox->text();
    accept();
}

void CheckUniqueNameMultiple::on_GetFirstAvailableBtn_clicked()
{
    QStringList names;
    bool read = false;
    SafeExecute(QStringLiteral("CheckUniqueNameMultiple"), [&] {
        for (const EquipmentItem& item : AutoCAD_Get::GetEquipmentList())
            names << item.Sysname;
        read = true;
    });
    if (!read)
        return;
    const std::optional<int> next = NextFreeNumber(ui->SysnameTextBox->text(), names);
    if (!next) {
        QMessageBox::warning(this, windowTitle(),
                             QStringLiteral("No free number for \"%1\" up to %2.").arg(ui->SysnameTextBox->text()).arg(INT_MAX));
        return;
    }
    ui->NumberTextBox->setText(QString::number(*next));
}
