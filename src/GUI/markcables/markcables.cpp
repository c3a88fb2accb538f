/*
 * Runs the cable-marking window. It loads the feather options from one settings object, checks the
 * typed number pattern before any drawing call, and hands each marking or labelling request to the
 * drawing facade. A feather field edit is raised to its minimum, written back to the field and
 * stored in the settings; the defaults button resets the fields and the settings together. The
 * next-free-number search reads the drawing's cable list and fills in the start number.
 */
#include "GUI/markcables/markcables.h"

#include "Classes/Cables/CableNumbers.h"
#include "GUI/appsettings.h"
#include "GUI/autocad_create/AutoCAD_Create.h"
#include "GUI/autocad_get/AutoCAD_Get.h"
#include "GUI/dolvithemes.h"
#include "core/CommandGuard.h"
#include "ui_markcables.h"

#include <QApplication>
#include <QMessageBox>

#include <cmath>

namespace {

// The window's own settings object, made on first use (the settings store finds
// its file from the user's folders, which are not in place at load time).
AppSettings& appSettingsMarkCables()
{
    // A function-local static: built on the first call, then shared by every handler of this
    // window.
    static AppSettings settings;
    return settings;
}

QString FieldText(double value)
{
    return QString::number(value, 'g', 6);
}

}  // namespace

// The pictures live in the plug-in's static library: registered once, here
// (outside any namespace, as the resource's registration function is global).
static void InitPictures()
{
    // The lambda runs once per process, so building the window again does not register the
    // resource again.
    static const bool done = [] {
        Q_INIT_RESOURCE(markcables);
        return true;
    }();
    (void)done;
}

MarkCables::MarkCables(QWidget* parent) : QMainWindow(parent), ui(new Ui_MarkCables)
{
    InitPictures();
    ui->setupUi(this);
    AppSettings& settings = appSettingsMarkCables();
    DolviThemes::applyTheme(settings);
    setTabOrder(ui->FirstPart_TextBox_2, ui->StartNumber_TextBox_2);
    setTabOrder(ui->StartNumber_TextBox_2, ui->Suffix_TextBox_2);

    ui->FeatherHeightTextBox->setText(FieldText(settings.FeatherHeight()));
    ui->FeatherLegWidthTextBox->setText(FieldText(settings.FeatherLegWidth()));
    // Only ever ticks the box; when the setting is off, the box keeps the state the form gives it.
    if (settings.TwoLinesInText())
        ui->TextInTwoLinesCheckBox->setChecked(true);
}

MarkCables::~MarkCables()
{
    delete ui;
}

double MarkCables::FeatherValueFrom(const QString& text, double minimum)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);  // C locale: a decimal point only
    // Example: " 4.5 " gives 4.5; "2" with minimum 3.2 gives 3.2; "abc" or "inf" gives the
    // minimum.
    if (!ok || !std::isfinite(value) || value < minimum)
        return minimum;
    return value;
}

// ---------------------------------------------------------------- marking

bool MarkCables::patternAccepted()
{
    // Refuse shows the refusal built from prefix and suffix when there is one; this returns true
    // only when nothing was refused.
    return !TypedNames::Refuse(
        this, CableNumbers::PatternRefusal(ui->FirstPart_TextBox_2->text(), ui->Suffix_TextBox_2->text()));
}

void MarkCables::markWith(const QString& shapeName)
{
    if (!patternAccepted())
        return;
    // The field values are read when the lambda runs; a partly checked box counts as checked,
    // since only Unchecked gives false.
    SafeExecuteHidden(this, QStringLiteral("MarkCables"), [this, &shapeName] {
        AutoCAD_Create::CreateFeather(shapeName, ui->FirstPart_TextBox_2->text(), ui->StartNumber_TextBox_2->text(),
                                      ui->Suffix_TextBox_2->text(),
                                      ui->TextInTwoLinesCheckBox->checkState() != Qt::Unchecked,
                                      ui->CheckForDuplicatesCheckbox_2->checkState() != Qt::Unchecked);
    });
}

void MarkCables::on_ARR_OK_2_clicked()
{
    markWith(QStringLiteral("Arrow"));
}

void MarkCables::on_OK_BTN_2_clicked()
{
    markWith(QStringLiteral("Feather"));
}

void MarkCables::on_RectanglesButton_2_clicked()
{
    markWith(QStringLiteral("Rectangle"));
}

void MarkCables::on_ChamferedRectanglesButton_2_clicked()
{
    markWith(QStringLiteral("Hexagon"));
}

void MarkCables::on_OK_2_clicked()
{
    if (!patternAccepted())
        return;
    SafeExecuteHidden(this, QStringLiteral("MarkCables"), [this] {
        // The label direction is "IN" when the IN radio button is checked and "OUT" otherwise.
        AutoCAD_Create::CreateLabel(ui->FirstPart_TextBox_2->text(), ui->StartNumber_TextBox_2->text(),
                                    ui->Suffix_TextBox_2->text(),
                                    ui->IN_RBTN_2->isChecked() ? QStringLiteral("IN") : QStringLiteral("OUT"),
                                    ui->CheckForDuplicatesCheckbox_2->checkState() != Qt::Unchecked);
    });
}

void MarkCables::on_GetFirstAvailbaleButton_2_clicked()
{
    SafeExecute(QStringLiteral("MarkCables"), [this] {
        // The search is bounded by the spin box's maximum; an empty result is reported as no free
        // number up to that maximum.
        const std::optional<qlonglong> next =
            CableNumbers::NextFreeNumber(AutoCAD_Get::GetCableList(), ui->FirstPart_TextBox_2->text(),
                                         ui->Suffix_TextBox_2->text(), ui->StartNumber_TextBox_2->maximum());
        if (!next) {
            QMessageBox::warning(this, QStringLiteral("Mark Cables"),
                                 QStringLiteral("No free cable number up to %1.").arg(ui->StartNumber_TextBox_2->maximum()),
                                 QMessageBox::Ok);
            return;
        }
        ui->StartNumber_TextBox_2->setValue(int(*next));
    });
}

// ---------------------------------------------------------------- feather options

void MarkCables::on_FeatherHeightTextBox_editingFinished()
{
    const double value = FeatherValueFrom(ui->FeatherHeightTextBox->text(), kMinimumFeatherHeight);
    // The field shows the accepted value, so a refused entry visibly turns into the minimum before
    // it is stored.
    ui->FeatherHeightTextBox->setText(FieldText(value));
    appSettingsMarkCables().setFeatherHeight(value);
}

void MarkCables::on_FeatherLegWidthTextBox_editingFinished()
{
    const double value = FeatherValueFrom(ui->FeatherLegWidthTextBox->text(), kMinimumFeatherLegWidth);
    ui->FeatherLegWidthTextBox->setText(FieldText(value));
    appSettingsMarkCables().setFeatherLegWidth(value);
}

void MarkCables::on_TextInTwoLinesCheckBox_stateChanged(int state)
{
    // A partly checked state counts as on.
    appSettingsMarkCables().setTwoLinesInText(state != Qt::Unchecked);
}

void MarkCables::on_defaultValuesBtn_clicked()
{
    // The defaults equal the two minimums; fields and settings are set separately because setText
    // does not emit editingFinished.
    ui->FeatherHeightTextBox->setText(QStringLiteral("3.2"));
    ui->FeatherLegWidthTextBox->setText(QStringLiteral("25"));
    ui->TextInTwoLinesCheckBox->setChecked(false);
    AppSettings& settings = appSettingsMarkCables();
    settings.setFeatherHeight(3.2);
    settings.setFeatherLegWidth(25.0);
    settings.setTwoLinesInText(false);
}
