#include "GUI/renameitem/renameitem.h"

#include "Classes/Cables/CableNumbers.h"
#include "GUI/appsettings.h"
#include "GUI/dolvithemes.h"
#include "ui_renameitem.h"

namespace {

// The dialog's own settings object, made on first use (see BlocksAlign).
AppSettings& riSettings()
{
    static AppSettings settings;
    return settings;
}

}  // namespace

RenameItem::RenameItem(QWidget* parent) : QDialog(parent), ui(new Ui_RenameItem)
{
    ui->setupUi(this);
    DolviThemes::applyTheme(riSettings());
}

RenameItem::~RenameItem()
{
    delete ui;
}

QString RenameItem::ReturnPrefix() const
{
    return prefix;
}

QString RenameItem::ReturnStartNumber() const
{
    return startNumber;
}

QString RenameItem::ReturnSuffix() const
{
    return suffix;
}

void RenameItem::on_SubmitBtn_clicked()
{
    // The new numbers go into the cable records and are drawn as multiline text.
    if (TypedNames::Refuse(this, CableNumbers::PatternRefusal(ui->PrefixTextBox->text(), ui->SuffixTextBox->text())))
        return;
    prefix = ui->PrefixTextBox->text();
    startNumber = ui->StartNumberTextBox->text();
    suffix = ui->SuffixTextBox->text();
    accept();
}
