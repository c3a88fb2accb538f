/*
 * The library browser's logic. The constructor lists each .xml file in
 * SqliteMethods::LibraryFolder as a manufacturer, with the base name as the item's text and the
 * absolute path as its data. Choosing a manufacturer fills the groups, choosing a group fills the
 * model list, and making a row current or clicking it runs LoadSelected and then Load. Load reads
 * the Device, shows its description or the reason it failed, emits requestDrawDevice and keeps the
 * device in device_. In search-everywhere mode the two combo-box handlers do nothing, and each hit
 * names its own manufacturer. Problems reported by SqliteMethods go into the description box.
 */
#include "GUI/kuvo/dolvidevicesselectwidget.h"

#include "GUI/SqliteMethods/modelnamelist.h"
#include "GUI/SqliteMethods/sqlitemethods.h"
#include "GUI/kuvo/modelnamedelegate.h"
#include "ui_dolvidevicesselectwidget.h"

#include <QCompleter>
#include <QDebug>
#include <QDir>
#include <QItemSelectionModel>
#include <QLineEdit>

namespace {

// The groups are the database's table names, without the listed bookkeeping tables, sorted by
// name.
const char* const kGroupTables =
    "SELECT name FROM sqlite_master WHERE type='table' AND name IS NOT 'sqlite_sequence' AND name IS NOT "
    "'Options' AND name IS NOT 'Options_Hard' AND name IS NOT 'Full_Table' AND name IS NOT 'Options_Backup' "
    "AND name IS NOT 'Parameters' AND name IS NOT 'OptionsHard_Backup' ORDER BY name";

}  // namespace

// A comment of exactly kDescriptionShownBytes bytes is still shown whole; only a longer one is
// cut.
QString DolviDevicesSelectWidget::DescriptionShown(const std::string& comment)
{
    if (comment.size() <= kDescriptionShownBytes)
        return QString::fromStdString(comment);
    // Cut before a character, never inside one.
    size_t end = kDescriptionShownBytes;
    // end is the first byte dropped. UTF-8 continuation bytes have the form 10xxxxxx, so if a
    // three-byte character starts at 65535, end steps back from 65536 to 65535.
    while (end > 0 && (static_cast<unsigned char>(comment[end]) & 0xC0) == 0x80)
        --end;
    return QString::fromUtf8(comment.data(), static_cast<qsizetype>(end)) +
           QStringLiteral("\n\n[The description was cut: it holds %1 bytes, of which the first %2 KiB are shown.]")
               .arg(comment.size())
               .arg(kDescriptionShownBytes / 1024);
}

DolviDevicesSelectWidget::DolviDevicesSelectWidget(QWidget* parent)
    : QWidget(parent), ui(new Ui::DolviDevicesSelectWidget)
{
    ui->setupUi(this);
    ui->devicesListView->setItemDelegate(new ModelNameDelegate(ui->devicesListView));
    // activated also fires when the same item is chosen again, which currentIndexChanged does not,
    // so choosing the same manufacturer again refills its groups.
    connect(ui->manufacturersComboBox, &QComboBox::activated, this,
            [this](int index) { GetTablesFromDatabase(index); });
    if (QLineEdit* edit = ui->manufacturersComboBox->lineEdit()) {
        connect(edit, &QLineEdit::returnPressed, this, [this] {
            if (ui->manufacturersComboBox->currentIndex() >= 0)
                GetTablesFromDatabase(ui->manufacturersComboBox->currentIndex());
        });
    }
    connect(ui->FiltersWidget, &DolviFilterWidget::filtersChanged, this, &DolviDevicesSelectWidget::UpdateFilters);

    // If the folder cannot be created, this is only logged, and the manufacturer list stays empty.
    const QString folder = QString::fromStdString(SqliteMethods::LibraryFolder());
    if (QDir(folder).exists())
        qDebug() << "Database folder exists:" << folder;
    else if (QDir().mkpath(folder))
        qDebug() << "Database folder created:" << folder;
    else
        qWarning() << "Failed to create database folder:" << folder;

    // The list is sorted by file name without regard to case. GetTablesFromDatabase later finds
    // each file through its item data.
    const QFileInfoList files =
        QDir(folder).entryInfoList({"*.xml"}, QDir::Files | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    ui->manufacturersComboBox->clear();
    for (const QFileInfo& file : files)
        ui->manufacturersComboBox->addItem(file.completeBaseName(), file.absoluteFilePath());

    // Typing any part of a manufacturer's name, in any case, offers the matching items.
    auto* completer = new QCompleter(ui->manufacturersComboBox->model(), this);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setFilterMode(Qt::MatchContains);
    ui->manufacturersComboBox->setCompleter(completer);
}

DolviDevicesSelectWidget::~DolviDevicesSelectWidget()
{
    delete ui;
}

Device& DolviDevicesSelectWidget::ReturnDevice()
{
    return device_;
}

const QString& DolviDevicesSelectWidget::LoadFailure() const
{
    return loadFailure_;
}

QList<QString> DolviDevicesSelectWidget::GetFilters() const
{
    return ui->FiltersWidget->GetSelectedTypes();
}

// In this mode the manufacturer and group handlers return at once, so they do not replace the
// search hits in the list.
bool DolviDevicesSelectWidget::GlobalSearch() const
{
    return ui->SearchEverywhereCheckBox->isChecked() && !ui->SearchDeviceTextBox->toPlainText().isEmpty();
}

void DolviDevicesSelectWidget::on_manufacturersComboBox_currentIndexChanged(int index)
{
    if (index < 0 || GlobalSearch())
        return;
    GetTablesFromDatabase(index);
}

void DolviDevicesSelectWidget::GetTablesFromDatabase(int index)
{
    // An invalid index, such as -1 from a failed findText, has no item data and stops here.
    const QString path = ui->manufacturersComboBox->itemData(index).toString();
    if (path.isEmpty()) {
        qDebug() << "No database file path found for index" << index;
        return;
    }
    // A file that cannot be read, or whose name is refused, lists no groups; the
    // reason is said where the description goes, and every other library stays
    // usable. A large file's first check reads all of it: the window says so
    // first.
    const std::string manufacturer = ui->manufacturersComboBox->itemText(index).toStdString();
    const std::string notice = SqliteMethods::LibraryCheckNotice(manufacturer);
    if (!notice.empty()) {
        ui->descriptionTextEdit->setText(QString::fromStdString(notice));
        // repaint paints the notice at once, before the possibly long check below blocks the event
        // loop.
        ui->descriptionTextEdit->repaint();
    }
    const std::string problem = SqliteMethods::LibraryFileProblem(manufacturer);
    // The groups are cleared before the problem test, so a refused library leaves the group box
    // empty.
    ui->groupsCombobox->clear();
    if (!problem.empty()) {
        ui->descriptionTextEdit->setText(QString::fromStdString(problem));
        return;
    }
    if (!notice.empty())
        ui->descriptionTextEdit->clear();
    const std::vector<std::string> names = SqliteMethods::ReturnList(path.toStdString(), kGroupTables, "name");
    for (const std::string& name : names)
        ui->groupsCombobox->addItem(QString::fromStdString(name));
}

void DolviDevicesSelectWidget::on_groupsCombobox_currentIndexChanged(int index)
{
    if (index < 0 || GlobalSearch())
        return;
    const std::string group = ui->groupsCombobox->currentText().toStdString();
    std::string problem;
    SqliteMethods::GetModelsOfGroup(ui->manufacturersComboBox->currentText().toStdString(), group,
                                    ui->devicesListView, &problem);
    if (!problem.empty())
        ui->descriptionTextEdit->setText(QString::fromStdString(problem));
    // Each current-row change of the filled list then goes to onCurrentChanged.
    connect(ui->devicesListView->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &DolviDevicesSelectWidget::onCurrentChanged);
}

void DolviDevicesSelectWidget::Load(const std::string& manufacturer, const QModelIndex& row)
{
    // A row may show only the beginning of a long name: the whole name is read
    // back from the row's file, and the device by it.
    std::string problem;
    std::string model;
    if (const auto* list = qobject_cast<const ModelNameList*>(row.model()))
        model = list->ModelName(row.row(), problem);
    else
        model = row.data().toString().toStdString();
    // A name that cannot be read back skips ReadDevice and gives an empty Device.
    Device device = problem.empty() ? SqliteMethods::ReadDevice(manufacturer, model, problem) : Device();
    // A model the user chose but whose row cannot be read is named with the
    // reason, here and when it is to be placed.
    loadFailure_ = device.Manuf.empty() || device.Mod.empty() ? QString::fromStdString(problem) : QString();
    ui->descriptionTextEdit->setText(loadFailure_.isEmpty() ? DescriptionShown(device.Comment) : loadFailure_);
    // device_ is assigned only after the signal, so a directly connected receiver that calls
    // ReturnDevice still sees the previous device.
    emit requestDrawDevice(device, GetFilters(), false);
    device_ = device;
}

void DolviDevicesSelectWidget::GetModelsFromDatabase()
{
    const std::string manufacturer = ui->manufacturersComboBox->currentText().toStdString();
    const QModelIndex current = ui->devicesListView->currentIndex();
    // With no current row, nothing is loaded and device_ keeps the previous device.
    if (!current.isValid())
        return;
    Load(manufacturer, current);
}

void DolviDevicesSelectWidget::LoadSelected()
{
    if (!GlobalSearch()) {
        GetModelsFromDatabase();
        return;
    }
    const QModelIndex current = ui->devicesListView->currentIndex();
    if (!current.isValid())
        return;
    // Each hit carries the manufacturer it was found in: two makers may share a
    // model name, and the name alone would pick one of them.
    std::string manufacturer = current.data(Qt::UserRole).toString().toStdString();
    if (manufacturer.empty()) {
        // A hit without a manufacturer in Qt::UserRole is looked up by its shown name; a name that
        // is not there loads nothing.
        const auto found = SqliteMethods::_searchEverywhere.find(current.data().toString().toStdString());
        if (found == SqliteMethods::_searchEverywhere.end())
            return;
        manufacturer = found->second;
    }
    const QString name = QString::fromStdString(manufacturer);
    ui->manufacturersComboBox->setEditText(name);
    GetTablesFromDatabase(ui->manufacturersComboBox->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive));
    // Setting the group index to -1 reaches on_groupsCombobox_currentIndexChanged with -1, which
    // returns early, so the hit list stays.
    ui->groupsCombobox->setCurrentIndex(-1);
    ui->manufacturersComboBox->setEditText(name);
    Load(manufacturer, current);
}

void DolviDevicesSelectWidget::onCurrentChanged(const QModelIndex& current, const QModelIndex&)
{
    loadedAsCurrent_ = current;
    LoadSelected();
}

void DolviDevicesSelectWidget::on_devicesListView_clicked(const QModelIndex& index)
{
    const bool justRead = loadedAsCurrent_.isValid() && loadedAsCurrent_ == index;
    // Clearing the mark makes a second click on the same row load it again.
    loadedAsCurrent_ = QPersistentModelIndex();
    if (!justRead)
        LoadSelected();
}

void DolviDevicesSelectWidget::on_SearchDeviceTextBox_textChanged()
{
    const QString text = ui->SearchDeviceTextBox->toPlainText();
    // Clearing the search reloads the list's current row under the manufacturer box's text; with
    // no current row nothing happens.
    if (text.isEmpty()) {
        GetModelsFromDatabase();
        return;
    }
    // A library whose search was stopped or refused is said where the
    // description goes.
    std::string problems;
    // Searches every library when ticked, otherwise through the manufacturer box's current
    // library.
    if (ui->SearchEverywhereCheckBox->isChecked())
        SqliteMethods::GetModelsFromAllDatabases(text.toStdString(), ui->manufacturersComboBox, ui->devicesListView,
                                                 &problems);
    else
        SqliteMethods::GetModelsFromFull(text.toStdString(), ui->manufacturersComboBox, ui->devicesListView,
                                         &problems);
    if (!problems.empty())
        ui->descriptionTextEdit->setText(QString::fromStdString(problems));
}

// Redraws the last loaded device with the new types without reading it again.
void DolviDevicesSelectWidget::UpdateFilters()
{
    emit requestDrawDevice(device_, GetFilters(), false);
}
