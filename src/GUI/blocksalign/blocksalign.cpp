#include "GUI/blocksalign/blocksalign.h"

#include "GUI/appsettings.h"
#include "GUI/autocad_create/AutoCAD_Create.h"
#include "GUI/dolvithemes.h"
#include "core/CommandGuard.h"
#include "ui_blocksalign.h"

#include <QMessageBox>
#include <cmath>

namespace {

// The dialog's own settings object. Built on first use rather than when the
// plug-in loads: the settings store finds its file from the user's folders the
// first time any settings object is made, and at load time the host's (or a
// test's) environment is not in place yet.
AppSettings& baSettings()
{
    static AppSettings settings;
    return settings;
}

}  // namespace

BlocksAlign::BlocksAlign(QWidget* parent) : QDialog(parent), ui(new Ui_BlocksAlign)
{
    ui->setupUi(this);
    DolviThemes::applyTheme(baSettings());

    if (baSettings().alignType() == QStringLiteral("Horizontal"))
        ui->HorizontalRbtn->setChecked(true);
    else
        ui->VerticalRbtn->setChecked(true);
    ui->DistanceLineEdit->setText(QString::number(baSettings().alignDistance(), 'g', 6));
}

BlocksAlign::~BlocksAlign()
{
    delete ui;
}

void BlocksAlign::on_SubmitBtn_clicked()
{
    // Read as a plain number with a decimal point. A typo, an empty field or a
    // decimal comma would otherwise turn into a distance of 0 without a word and
    // the blocks would be packed together; the user gets a chance to correct it.
    bool isNumber = false;
    const double distance = ui->DistanceLineEdit->text().trimmed().toDouble(&isNumber);
    if (!isNumber || !std::isfinite(distance)) {
        QMessageBox::warning(this, windowTitle(),
                             tr("The distance must be a number written with a decimal point, "
                                "for example 20 or 12.5."));
        return;
    }

    AppSettings& settings = baSettings();
    settings.setAlignType(ui->HorizontalRbtn->isChecked() ? QStringLiteral("Horizontal")
                                                         : QStringLiteral("Vertical"));
    settings.setAlignDistance(distance);
    const QString direction = settings.alignType();
    const double storedDistance = settings.alignDistance();

    // Out of the way before the selection prompts start. With delete-on-close the
    // dialog goes once control is back in the event loop, so nothing below may
    // touch it.
    close();

    SafeExecute(QStringLiteral("DOLVIBlocksAlign"),
                [&] { AutoCAD_Create::BlockAlign(direction, storedDistance); });
}
