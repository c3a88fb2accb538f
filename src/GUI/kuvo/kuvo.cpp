#include "GUI/kuvo/kuvo.h"

#include "GUI/appsettings.h"
#include "GUI/autocad_create/AutoCAD_Create.h"
#include "GUI/dolvithemes.h"
#include "GUI/excelimport/exceldevicelist.h"
#include "GUI/SqliteMethods/sqlitemethods.h"
#include "GUI/kits/kits.h"
#include "GUI/screenfit/screenfit.h"
#include "core/CommandGuard.h"
#include "ui_kuvo.h"

#include <QDebug>
#include <QMessageBox>
#include <QStyleFactory>

#include <cmath>

namespace {

AppSettings& appSettings()
{
    static AppSettings settings;
    return settings;
}

QString NumberText(double value)
{
    return QString::number(value, 'g', 6);
}

}  // namespace

// The resources live in the static core library: its registration is not kept
// by the linker unless something refers to it. (The macro must be used outside
// any namespace.)
static void InitKuvoResources()
{
    Q_INIT_RESOURCE(kuvo);
}

double KUVO::FieldValue(const QString& text, double minimum)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value) || value > kMaxFieldValue || value < minimum)
        return minimum;
    return value;
}

KUVO::KUVO(QWidget* parent) : QMainWindow(parent), ui(nullptr)
{
    InitKuvoResources();
    ui = new Ui::KUVO;
    ui->setupUi(this);
    qDebug() << "Available styles:" << QStyleFactory::keys();
    DolviThemes::applyTheme(appSettings());

    connect(ui->DolviDevicesWidget, &DolviDevicesSelectWidget::requestDrawDevice, ui->DolviCanvas,
            &DolviCanvasWidget::drawDevice);
    connect(ui->BlockWidthTextBox, &QLineEdit::editingFinished, this, &KUVO::on_BlockWidthEditingFinished);
    connect(ui->SpaceHeightTextBox, &QLineEdit::editingFinished, this, &KUVO::on_SpaceHeightEditingFinished);
    connect(ui->AddFirstLastSpaceCheckBox, &QCheckBox::clicked, this, &KUVO::on_AddFirstLastSpaceClicked);

    ui->BlockWidthTextBox->setText(NumberText(appSettings().blockWidth() * 2));
    ui->SpaceHeightTextBox->setText(NumberText(appSettings().spaceHeight()));
    ui->AddFirstLastSpaceCheckBox->setChecked(appSettings().addFirstLastSpace());
    ui->VersionLabel->setText(appSettings().versionNumber());
}

KUVO::~KUVO()
{
    delete ui;
}

void KUVO::on_addToDrawingButton_clicked()
{
    // The user chose a model that could not be read: say which and why rather
    // than ask for a choice already made.
    const QString failure = ui->DolviDevicesWidget->LoadFailure();
    if (!failure.isEmpty()) {
        QMessageBox::warning(this, QStringLiteral("Add to Drawing"), failure);
        return;
    }
    SafeExecuteHidden(this, QStringLiteral("KUVO"), [this] {
        Device device = ui->DolviDevicesWidget->ReturnDevice();
        AutoCAD_Create::CreateDolviDevice(device, ui->DolviDevicesWidget->GetFilters(),
                                          ui->checkSysnameCheckbox->isChecked(), QString());
    });
}

void KUVO::on_BlockWidthEditingFinished()
{
    const double value = FieldValue(ui->BlockWidthTextBox->text(), kMinBlockWidth);
    appSettings().setBlockWidth(value / 2);
    ui->BlockWidthTextBox->setText(NumberText(value));
}

void KUVO::on_SpaceHeightEditingFinished()
{
    const double value = FieldValue(ui->SpaceHeightTextBox->text(), kMinSpaceHeight);
    appSettings().setSpaceHeight(value);
    ui->SpaceHeightTextBox->setText(NumberText(value));
}

void KUVO::on_AddFirstLastSpaceClicked(bool checked)
{
    appSettings().setAddFirstLastSpace(checked);
}

void KUVO::on_ChangeFiltersBtn_clicked()
{
    SafeExecuteHidden(this, QStringLiteral("KUVO"), [] { AutoCAD_Create::ChangeFilters(); });
}

void KUVO::on_ChangeConnectorsBtn_clicked()
{
    SafeExecuteHidden(this, QStringLiteral("KUVO"), [] { AutoCAD_Create::ChangeConnectors(); });
}

// The kits dialog is a window of its own; this one stays hidden until it is gone.
void KUVO::on_addKitToDrawingButton_clicked()
{
    SafeExecute(QStringLiteral("KUVO"), [this] {
        // A parameters database whose kit tables are refused opens no dialog:
        // nothing would be read from it, and nothing is written to it.
        const QString problem =
            SqliteMethods::DatabaseProblem(QString::fromStdString(SqliteMethods::ParametersDatabasePath()));
        if (!problem.isEmpty()) {
            QMessageBox::warning(this, QStringLiteral("Kits"), problem);
            return;
        }
        auto* kits = new Kits();
        kits->setAttribute(Qt::WA_DeleteOnClose);
        CommandWindows::Track(kits);
        connect(kits, &QObject::destroyed, this, [this] { show(); });
        hide();
        FitContentsToScreen(kits);
        kits->show();
    });
}

void KUVO::on_LoadExcelBtn_clicked()
{
    SafeExecute(QStringLiteral("KUVO"), [this] { ExcelDeviceList::Load(this, ui->devicesTableView); });
}

void KUVO::on_AddDeviceBtn_clicked()
{
    SafeExecute(QStringLiteral("KUVO"), [this] {
        ExcelDeviceList::AddSelected(this, ui->devicesTableView, ui->FiltersWidget->GetSelectedTypes());
    });
}

void KUVO::on_AddSpacecBtn_clicked()
{
    SafeExecuteHidden(this, QStringLiteral("KUVO"), [] { AutoCAD_Create::AddSpaces(); });
}

void KUVO::on_CheckUpdatesBtn_clicked()
{
    SafeExecute(QStringLiteral("KUVO"), [] { AutoCAD_Create::CheckUpdates(); });
}
