/*
 * Builds the rack window, applies the stored length unit and the theme, and fills the chassis row
 * choices (1 to 10) and slot choices (1 to 32). Each draw or edit button reads the form's fields
 * as text and hands them to an AutoCAD_Create call run through SafeExecute, or through
 * SafeExecuteHidden, which is also given the window. DrawView checks the rack name before any
 * front, side or rear view is drawn. The two unit radio buttons store the chosen unit through
 * applyUnits.
 */
#include "GUI/racks/racks.h"

#include "Classes/Attributes/TypedNames.h"
#include "GUI/appsettings.h"
#include "GUI/autocad_create/AutoCAD_Create.h"
#include "GUI/dolvithemes.h"
#include "GUI/unitchoice.h"
#include "core/CommandGuard.h"
#include "ui_racks.h"

namespace {

// The window's own settings object, made on first use: the settings store finds
// its file from the user's folders, which are not in place when the plug-in loads.
AppSettings& appSettingsRacks()
{
    static AppSettings settings;
    return settings;
}

}  // namespace

Racks::Racks(QWidget* parent) : QMainWindow(parent), ui(new Ui_Racks)
{
    ui->setupUi(this);
    applyUnits(appSettingsRacks().useMillimeters());
    DolviThemes::applyTheme(appSettingsRacks());
    // Tab moves from the name to the units and then to the depth.
    setTabOrder(ui->RackNameTextBox, ui->RackUnitsTextBox);
    setTabOrder(ui->RackUnitsTextBox, ui->RackDepthTextBox);
    // Each choice's text is its own number, for example "3", and on_DrawModularChassisBtn_clicked
    // passes that current text as it stands.
    for (int n = 1; n <= 10; ++n)
        ui->ChassisRowsComboBox->addItem(QString::number(n));
    for (int n = 1; n <= 32; ++n)
        ui->ChassisSlotsComboBox->addItem(QString::number(n));
}

Racks::~Racks()
{
    delete ui;
}

void Racks::applyUnits(bool useMillimeters)
{
    UnitChoice::Apply(appSettingsRacks(), useMillimeters, {{ui->RackMmRbtn, ui->RackInchesRbtn}});
}

void Racks::DrawView(const QString& side)
{
    const QString name = ui->RackNameTextBox->toPlainText();
    // The rack name names the rack's blocks and goes into the locations of
    // everything drawn in it: what would break them is refused before drawing.
    if (TypedNames::Refuse(this, TypedNames::Check(name, TypedNames::Role::SystemName, QStringLiteral("The rack name"))))
        return;
    const QString units = ui->RackUnitsTextBox->text();
    // The width is passed as text: "19" when the full-width button is checked, and "10" otherwise.
    const QString width = ui->RackFullWidthRbtn->isChecked() ? QStringLiteral("19") : QStringLiteral("10");
    const QString depth = ui->RackDepthTextBox->text();
    // The unit word sent with the rack comes from the millimetre button as it is checked now, not
    // from the stored settings.
    const QString system = UnitChoice::SystemWord(ui->RackMmRbtn->isChecked());
    const bool check = ui->RackCheckDuplicatesCheckBox->isChecked();
    SafeExecuteHidden(this, QStringLiteral("DrawRack"),
                      [&] { AutoCAD_Create::CreateRack(side, name, units, width, depth, system, check); });
}

void Racks::on_RackDrawFrontBtn_clicked()
{
    DrawView(QStringLiteral("Front"));
}

void Racks::on_RackDrawSideBtn_clicked()
{
    DrawView(QStringLiteral("Side"));
}

void Racks::on_RackDrawRearBtn_clicked()
{
    DrawView(QStringLiteral("Rear"));
}

// The flag is ignored, and toggled is emitted both when a button is checked and when it is
// unchecked, so one switch of units calls both handlers.
void Racks::on_RackMmRbtn_toggled(bool)
{
    applyUnits(true);
}

void Racks::on_RackInchesRbtn_toggled(bool)
{
    applyUnits(false);
}

void Racks::on_FillRackBtn_clicked()
{
    // Deleted once control is back in the event loop; nothing below touches it.
    close();
    SafeExecute(QStringLiteral("FillRack"), [] { AutoCAD_Create::FillRack(); });
}

void Racks::on_DrawFreeBtn_clicked()
{
    SafeExecuteHidden(this, QStringLiteral("DrawFree"), [] { AutoCAD_Create::DrawFree(); });
}

void Racks::on_InsertDeviceBTN_clicked()
{
    SafeExecute(QStringLiteral("DrawRack"), [] { AutoCAD_Create::InsertRackDevice(); });
}

void Racks::on_ChangeDeviceViewBtn_clicked()
{
    SafeExecute(QStringLiteral("DrawRack"), [] { AutoCAD_Create::ChangeDeviceView(); });
}

void Racks::on_MoveAttributesBtn_clicked()
{
    SafeExecute(QStringLiteral("DrawRack"), [] { AutoCAD_Create::MoveRackAttributes(); });
}

void Racks::on_DrawModularChassisBtn_clicked()
{
    // Any state other than the vertical button being checked gives "Horizontal".
    const QString orientation =
        ui->ChassisVerticalSlotsRbtn->isChecked() ? QStringLiteral("Vertical") : QStringLiteral("Horizontal");
    const QString slotCount = ui->ChassisSlotsComboBox->currentText();
    const QString rowCount = ui->ChassisRowsComboBox->currentText();
    SafeExecute(QStringLiteral("DrawRack"), [&] { AutoCAD_Create::CreateChassis(orientation, slotCount, rowCount); });
}

void Racks::on_FillChassisBtn_clicked() {}

void Racks::on_HuhRowsSlotsBtn_clicked() {}

void Racks::on_ChassisChangeTextPropertiesBtn_clicked() {}
