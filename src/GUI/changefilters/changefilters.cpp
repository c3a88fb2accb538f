#include "GUI/changefilters/changefilters.h"

#include "GUI/appsettings.h"
#include "GUI/dolvithemes.h"
#include "ui_changefilters.h"

namespace {

// Built on first use: the settings store finds its file from the user's folders
// the first time a settings object is made.
AppSettings& cfSettings()
{
    static AppSettings settings;
    return settings;
}

}  // namespace

ChangeFilters::ChangeFilters(QWidget* parent) : QDialog(parent), ui(new Ui_ChangeFilters)
{
    ui->setupUi(this);
    DolviThemes::applyTheme(cfSettings());
}

ChangeFilters::~ChangeFilters()
{
    delete ui;
}

QList<QString> ChangeFilters::GetSelectedTypes() const
{
    return selectedTypes_;
}

void ChangeFilters::on_SubmitBtn_clicked()
{
    selectedTypes_ = ui->FiltersWidget->GetSelectedTypes();
    accept();
}
