#include "GUI/dolvisettings/dolvisettingswindow.h"

#include "GUI/appsettings.h"
#include "GUI/autocad_create/AutoCAD_Create.h"
#include "GUI/dolvithemes.h"
#include "core/CommandGuard.h"
#include "ui_dolvisettingswindow.h"

#include <QApplication>
#include <QFile>
#include <QIcon>

namespace {

AppSettings& settingsWindowSettings()
{
    static AppSettings settings;
    return settings;
}

const QString kAppIcon = QStringLiteral(":/icons/app_icon.png");

// The caption names the theme the button switches to.
QString CaptionFor(int theme)
{
    return theme != 0 ? QStringLiteral("Light Mode") : QStringLiteral("Dark Mode");
}

}  // namespace

DolviSettingsWindow::DolviSettingsWindow(QWidget* parent) : QMainWindow(parent), ui(new Ui::DolviSettingsWindow)
{
    ui->setupUi(this);
    const int theme = settingsWindowSettings().theme();
    DolviThemes::applyTheme(settingsWindowSettings());
    ui->ChangeThemeBtn->setText(CaptionFor(theme));
    // Only a picture the module really carries replaces the host's icon; a
    // missing one would leave the host with an empty icon.
    if (QFile::exists(kAppIcon))
        QApplication::setWindowIcon(QIcon(kAppIcon));
}

DolviSettingsWindow::~DolviSettingsWindow()
{
    delete ui;
}

void DolviSettingsWindow::on_ChangeThemeBtn_clicked()
{
    AppSettings& settings = settingsWindowSettings();
    const int next = settings.theme() != 0 ? 0 : 1;
    settings.setTheme(next == 0 ? AppTheme::Light : AppTheme::Dark);
    ui->ChangeThemeBtn->setText(CaptionFor(next));
    DolviThemes::applyPalette(next);
}

void DolviSettingsWindow::on_CheckUpdatesBtn_clicked()
{
    SafeExecute(QStringLiteral("DolviSettings"), [] { AutoCAD_Create::CheckUpdates(); });
}
