/*
 * Lists the drawing's racks by name, offers the chosen rack's units as start positions and, once
 * the choice is confirmed, closes and has the drawing code fill the rack. The racks are read once
 * in the constructor and kept in racks. The list view holds only names, so each handler finds its
 * rack again through RackNamed. A fill needs a rack clicked first, because only that click fills
 * the start-unit box.
 */
#include "GUI/fillrack/fillrack.h"

#include "GUI/appsettings.h"
#include "GUI/autocad_create/AutoCAD_Create.h"
#include "GUI/autocad_get/AutoCAD_Get.h"
#include "GUI/dolvithemes.h"
#include "core/CommandGuard.h"
#include "ui_fillrack.h"

#include <QMessageBox>
#include <QSet>
#include <QStringListModel>

#include <algorithm>

namespace {

// The window's own settings object, made on first use (see the rack window).
AppSettings& frSettings()
{
    static AppSettings settings;
    return settings;
}

}  // namespace

FillRack::FillRack(QWidget* parent) : QMainWindow(parent), ui(new Ui_FillRack), names(new QStringListModel(this))
{
    ui->setupUi(this);
    DolviThemes::applyTheme(frSettings());

    racks = AutoCAD_Get::GetRackList();
    // The set drops repeated and empty names, so racks sharing a name appear once, and RackNamed
    // returns the first of them.
    QSet<QString> unique;
    for (const Rack& rack : racks)
        if (!rack.name.isEmpty())
            unique.insert(rack.name);
    QStringList sorted(unique.begin(), unique.end());
    std::sort(sorted.begin(), sorted.end());
    names->setStringList(sorted);
    ui->RacksListView->setModel(names);
}

FillRack::~FillRack()
{
    delete ui;
}

const Rack* FillRack::RackNamed(const QString& name) const
{
    for (const Rack& rack : racks)
        if (rack.name == name)
            return &rack;
    return nullptr;
}

void FillRack::on_RacksListView_clicked(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    const Rack* rack = RackNamed(index.data().toString());
    if (!rack)
        return;
    bool ok = false;
    // Parsed in base 10, a size of "42" offers units 1 to 42, each with its number as item data. A
    // non-numeric or non-positive size returns before clear(), so the box keeps the previous
    // rack's units.
    const int size = rack->size.toInt(&ok, 10);
    if (!ok || size <= 0)
        return;
    ui->StartUnitComboBox->clear();
    for (int n = 1; n <= size; ++n)
        ui->StartUnitComboBox->addItem(QString::number(n), n);
}

void FillRack::on_AddToRackBtn_clicked()
{
    const QModelIndex current = ui->RacksListView->currentIndex();
    if (!current.isValid())
        return;
    const Rack* found = RackNamed(current.data().toString());
    if (!found)
        return;
    // A copy, so the rack handed to the drawing code does not point into the window's list.
    const Rack rack = *found;
    const QString unit = ui->StartUnitComboBox->currentText();
    // The views are joined as letters in a fixed order; with front and side ticked, side is "FS".
    QString side;
    if (ui->FrontViewCheckBox->isChecked())
        side += QLatin1Char('F');
    if (ui->RearViewCheckBox->isChecked())
        side += QLatin1Char('R');
    if (ui->SideViewCheckBox->isChecked())
        side += QLatin1Char('S');
    // Said here, with the window still open to put it right: a fill without a
    // view or a start unit could draw nothing.
    if (side.isEmpty()) {
        QMessageBox::warning(this, windowTitle(), QStringLiteral("Tick at least one rack view."));
        return;
    }
    if (unit.isEmpty()) {
        QMessageBox::warning(this, windowTitle(), QStringLiteral("Choose a start unit: click the rack's name."));
        return;
    }
    // Deleted once control is back in the event loop; nothing below touches it.
    close();
    SafeExecute(QStringLiteral("FillRack"), [&] { AutoCAD_Create::DrawFillRack(rack, unit, side); });
}
