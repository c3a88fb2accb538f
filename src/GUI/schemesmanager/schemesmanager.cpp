#include "GUI/schemesmanager/schemesmanager.h"

#include "GUI/SqliteMethods/projectattributerows.h"
#include "GUI/SqliteMethods/sqlitemethods.h"
#include "GUI/appsettings.h"
#include "GUI/autocad_create/AutoCAD_Create.h"
#include "GUI/autocad_get/AutoCAD_Get.h"
#include "GUI/dolvitablewidget/dolvitablewidget.h"
#include "GUI/dolvithemes.h"
#include "GUI/itemtomapconversion.h"
#include "GUI/projectattributes/parametervalues.h"
#include "GUI/projectattributes/projectattributes.h"
#include "core/CommandGuard.h"
#include "core/ProjectRecord.h"
#include "ui_schemesmanager.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>

#include <algorithm>
#include <optional>

using ListEdits::Result;
using Outcome = ListEdits::Result::Outcome;

namespace {

// The window's settings object for the theme, made on first use (see BlocksAlign).
AppSettings& appSettingsSm()
{
    static AppSettings settings;
    return settings;
}

const QString kWindowTitle = QStringLiteral("Schemes Manager");

const char* const kCreateParameters =
    "CREATE TABLE IF NOT EXISTS Parameters (id INTEGER PRIMARY KEY AUTOINCREMENT, parameter VARCHAR(200));";
const char* const kCreateDevices =
    "CREATE TABLE IF NOT EXISTS Devices (id INTEGER PRIMARY KEY AUTOINCREMENT, sysname STRING, manufacturer STRING, "
    "model STRING, value STRING, parameter INTEGER, FOREIGN KEY(parameter) REFERENCES Parameters(id));";

// The header texts of the source model's columns, in column order.
QStringList Headers(const QStandardItemModel* model)
{
    QStringList headers;
    headers.reserve(model->columnCount());
    for (int c = 0; c < model->columnCount(); ++c)
        headers << model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    return headers;
}

// The source rows of the given proxy indexes; with none given, every data row
// that the filters show, in the table's order. A row hidden by a filter is left
// out: the user does not see it, so no action or export takes it.
QList<int> SourceRows(DolviTableWidget* table, const QList<QModelIndex>& indexes)
{
    QList<int> rows;
    const FilterProxy* proxy = table->GetProxy();
    const QStandardItemModel* model = table->GetSourceModel();
    if (!proxy || !model)
        return rows;
    if (indexes.isEmpty()) {
        for (int r = 1; r < model->rowCount(); ++r)
            if (proxy->mapFromSource(model->index(r, 0)).isValid())
                rows.append(r);
        return rows;
    }
    for (const QModelIndex& index : indexes) {
        const QModelIndex source = proxy->mapToSource(index);
        if (source.isValid() && source.row() > 0)
            rows.append(source.row());
    }
    return rows;
}

// Each row read field by field from the column its header names (see
// ItemToMapConversion's field columns): a missing cell reads as empty.
template <typename Record, typename Columns>
QList<Record> ReadRows(DolviTableWidget* table, const QList<QModelIndex>& indexes, Columns (*columnsOf)(const QStringList&))
{
    QList<Record> records;
    if (!table)
        return records;
    const QList<int> rows = SourceRows(table, indexes);
    const QStandardItemModel* model = table->GetSourceModel();
    if (rows.isEmpty() || !model)
        return records;
    const Columns columns = columnsOf(Headers(model));
    records.reserve(rows.size());
    for (const int row : rows) {
        Record& record = records.emplace_back();
        for (const auto& [column, field] : columns)
            if (const QStandardItem* item = model->item(row, column))
                record.*field = item->text();
    }
    return records;
}

// The folder of a file, or a folder itself, in one spelling for paths reached
// by different ways.
QString SameSpelling(const QString& folder)
{
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QFileInfo(folder).absoluteFilePath()) : canonical;
}

// The system names of equipment rows (rows without one own no cable end and no
// project attributes), each once.
QStringList SystemNames(const QList<EquipmentItem>& rows)
{
    QStringList names;
    for (const EquipmentItem& row : rows)
        if (!row.Sysname.isEmpty() && !names.contains(row.Sysname))
            names << row.Sysname;
    return names;
}

bool IsOptionRow(const QString& type)
{
    return type == QLatin1String("Hard Option") || type == QLatin1String("Soft Option");
}

bool IsBlockRow(const QString& type)
{
    return type == QLatin1String("Device") || type == QLatin1String("Rack") || type == QLatin1String("Rack Side")
           || type == QLatin1String("Patch Panel") || type == QLatin1String("Termination Panel");
}

enum KeyKind : size_t { Block = 1, Connector, Assigned, Option };

// The item part of a row's number ("00012" of "00012.3").
QStringView ItemOf(const QString& number)
{
    const qsizetype point = number.indexOf(QLatin1Char('.'));
    return QStringView(number).left(point < 0 ? number.size() : point);
}

// The keys the list builder knows its rows by, as hashes: a device, rack or
// panel by manufacturer, model and system name; an option by its device's key
// and its place among the device's options (the part of its number after the
// point); a panel-connector row by its model; an assignment row by
// manufacturer, model and description.
QList<size_t> EquipmentKeys(const QList<EquipmentItem>& rows)
{
    const auto itemOf = ItemOf;
    QList<size_t> keys(rows.size());
    std::vector<bool> options(static_cast<size_t>(rows.size()));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const EquipmentItem& row = rows.at(i);
        if ((options[static_cast<size_t>(i)] = IsOptionRow(row.Type)))
            continue;
        size_t& key = keys[i];
        if (IsBlockRow(row.Type))
            key = qHashMulti(Block, row.Manufacturer, row.Model, row.Sysname);
        else if (row.Type == QLatin1String("Panel Connector"))
            key = qHashMulti(Connector, row.Model);
        else
            key = qHashMulti(Assigned, row.Manufacturer, row.Model, row.Description);
    }
    // The list puts a device's options right after it: the items of the
    // numbers are looked up in a table only when an option does not follow
    // its own item.
    std::optional<QHash<QStringView, size_t>> itemKeys;  // the item part of a number -> its row's key
    qsizetype item = -1;                                  // the last row that is not an option
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (!options[static_cast<size_t>(i)]) {
            item = i;
            continue;
        }
        const QString& number = rows.at(i).Number;
        const QStringView part = itemOf(number);
        size_t itemKey = 0;
        if (item >= 0 && itemOf(rows.at(item).Number) == part) {
            itemKey = keys.at(item);
        } else {
            if (!itemKeys) {
                itemKeys.emplace();
                for (qsizetype k = 0; k < rows.size(); ++k)
                    if (!options[static_cast<size_t>(k)])
                        itemKeys->insert(itemOf(rows.at(k).Number), keys.at(k));
            }
            itemKey = itemKeys->value(part);
        }
        keys[i] = qHashMulti(Option, itemKey, QStringView(number).mid(part.size()));
    }
    return keys;
}

// The old name of each new name of a rename (`renamed`: old -> new), looked
// up for every row of a list: most renames name one device, whose new name
// is compared directly.
class OldNames {
public:
    explicit OldNames(const QMap<QString, QString>& renamed)
    {
        for (auto it = renamed.cbegin(); it != renamed.cend(); ++it)
            before_.insert(it.value(), it.key());
        if (before_.size() == 1) {
            onlyNew_ = before_.cbegin().key();
            onlyOld_ = before_.cbegin().value();
        }
    }
    bool IsEmpty() const { return before_.isEmpty(); }
    // The old name of a new one; null for a name no rename gave.
    const QString* Of(const QString& name) const
    {
        if (before_.size() <= 1)
            return !before_.isEmpty() && name == onlyNew_ ? &onlyOld_ : nullptr;
        const auto found = before_.constFind(name);
        return found != before_.cend() ? &found.value() : nullptr;
    }

private:
    QHash<QString, QString> before_;
    QString onlyNew_;
    QString onlyOld_;
};

// The same keys with the new names of a rename read as their old names, made
// from `keys`: only the rows of those names and the options right after them
// differ.
QList<size_t> RenamedKeys(const QList<EquipmentItem>& rows, QList<size_t> keys, const OldNames& before)
{
    if (before.IsEmpty())
        return keys;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const EquipmentItem& row = rows.at(i);
        const QString* name = before.Of(row.Sysname);
        if (row.Sysname.isEmpty() || !name || !IsBlockRow(row.Type))
            continue;
        keys[i] = qHashMulti(Block, row.Manufacturer, row.Model, *name);
        const QStringView item = ItemOf(row.Number);
        for (qsizetype k = i + 1; k < rows.size() && IsOptionRow(rows.at(k).Type) && ItemOf(rows.at(k).Number) == item;
             ++k)
            keys[k] = qHashMulti(Option, keys.at(i), QStringView(rows.at(k).Number).mid(item.size()));
    }
    return keys;
}

// The most rows of the device list that go or come (a moved row counting
// twice) with its views watching; a larger change is made with the views let
// go of the list, which costs them a new layout of every row but no step of
// their own per row.
constexpr qsizetype kWatchedDeviceRows = 32;

// A view that takes a model leaves each of its headers the selection models
// the header made for itself on the way (the view's own replaces them): they
// go, with their watching of the model.
void DropHeaderSelections(QTableView* view)
{
    for (QHeaderView* header : {view->horizontalHeader(), view->verticalHeader()})
        for (QItemSelectionModel* made : header->findChildren<QItemSelectionModel*>(Qt::FindDirectChildrenOnly))
            if (made != header->selectionModel() && made != view->selectionModel())
                delete made;
}

// True when the header's sections are as a new list lays them out: in
// their order, none hidden, each as wide as a new section, or stretched as
// the last one.
bool SectionsAsNew(const QHeaderView& header)
{
    if (header.hiddenSectionCount() > 0 || header.sectionsMoved())
        return false;
    const int last = header.count() - 1;
    for (int section = 0; section < header.count(); ++section)
        if (!(section == last && header.stretchLastSection()) && header.sectionSize(section) != header.defaultSectionSize())
            return false;
    return true;
}

// The view, which watched its list change, shows it as it shows a new list:
// no selection and no current row, the columns as they start (widths,
// order, none hidden, the last one stretched), scrolled to the top. Its rows
// are left as they are: they have the heights a new list gives them unless
// the user resized them.
void ShowAsNewList(QTableView* view)
{
    QItemSelectionModel* selection = view->selectionModel();
    selection->clear();
    // Columns the user changed: the columns' header takes the list again as
    // a new one, which lays its sections out as they start, and then the
    // view's selection model again.
    QHeaderView* header = view->horizontalHeader();
    if (!SectionsAsNew(*header)) {
        QAbstractItemModel* list = header->model();
        header->setModel(nullptr);
        header->setModel(list);
        header->setSelectionModel(selection);
        DropHeaderSelections(view);
    }
    view->scrollToTop();
    view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->minimum());
}

}  // namespace

// The device list's rows: the system name, manufacturer and model of each
// equipment row that has a system name, read where the list keeps them.
class DeviceTexts final : public TableTexts {
public:
    explicit DeviceTexts(QList<EquipmentItem> equipment) : equipment_(std::move(equipment))
    {
        for (qsizetype i = 0; i < equipment_.size(); ++i)
            if (!equipment_.at(i).Sysname.isEmpty())
                rows_.push_back(i);
    }
    int RowCount() const override { return static_cast<int>(rows_.size()); }
    const QString* Text(int row, int column) const override
    {
        const EquipmentItem& device = Device(row);
        switch (column) {
        case 0:
            return &device.Sysname;
        case 1:
            return &device.Manufacturer;
        case 2:
            return &device.Model;
        default:
            return nullptr;
        }
    }
    const EquipmentItem& Device(int row) const { return equipment_.at(rows_[static_cast<size_t>(row)]); }

private:
    const QList<EquipmentItem> equipment_;
    std::vector<qsizetype> rows_;  // the places of the rows with a system name
};

// The button pictures live in the static library, which the linker would
// otherwise leave out of the module.
static void InitResources()
{
    Q_INIT_RESOURCE(schemesmanager);
}

// ---------------------------------------------------------------- row readers

QList<EquipmentItem> GetEquipmentItemsFromIndexes(DolviTableWidget* table, const QList<QModelIndex>& indexes)
{
    return ReadRows<EquipmentItem>(table, indexes, ItemToMapConversion::EquipmentFieldColumns);
}

QList<CableItem> GetCableItemsFromIndexes(DolviTableWidget* table, const QList<QModelIndex>& indexes)
{
    return ReadRows<CableItem>(table, indexes, ItemToMapConversion::CableFieldColumns);
}

QList<Assignment> GetAssignmentsFromIndexes(DolviTableWidget* table, const QList<QModelIndex>& indexes)
{
    return ReadRows<Assignment>(table, indexes, ItemToMapConversion::AssignmentFieldColumns);
}

EquipmentItem GetEquipmentItemFromIndex(DolviTableWidget* table, const QModelIndex& index)
{
    const QList<EquipmentItem> rows = GetEquipmentItemsFromIndexes(table, {index});
    return rows.isEmpty() ? EquipmentItem() : rows.first();
}

// ---------------------------------------------------------------- window

const QList<QString>& SchemesManager::EquipmentColumns()
{
    static const QList<QString> columns{"Id",          "Type",     "Number", "Sysname",  "Manufacturer", "Model",
                                        "Description", "Quantity", "Power",  "Location", "IP"};
    return columns;
}

const QList<QString>& SchemesManager::CableColumns()
{
    static const QList<QString> columns{"CableNumber", "SysnameOut", "ConnectorOut", "PortOut", "LocationOut",
                                        "ModelOut",    "SysnameIn",  "ConnectorIn",  "PortIn",  "LocationIn",
                                        "ModelIn",     "CableType",  "CableLength"};
    return columns;
}

const QList<QString>& SchemesManager::AssignmentColumns()
{
    static const QList<QString> columns{"Family", "Description", "Quantity", "Id"};
    return columns;
}

SchemesManager::SchemesManager(const QString& folder, QWidget* parent)
    : QMainWindow(parent), ui(new Ui_SchemesManager), databasePath(folder), windowFolder(folder)
{
    InitResources();
    ui->setupUi(this);
    DolviThemes::applyTheme(appSettingsSm());

    document = AutoCAD_Get::CurrentDocument();
    documentFile = AutoCAD_Get::CurrentDrawingFile();

    databasePath += QStringLiteral("DolviParameters.sqlite3");
    CreateProjectTables();

    for (QAbstractItemView* view : {ui->ParametersTableView, ui->ProjectAttributesTableView}) {
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    }
    ui->ParametersTableView->horizontalHeader()->setStretchLastSection(true);
    ui->ProjectAttributesTableView->horizontalHeader()->setStretchLastSection(true);
    // Rows the user resizes get their heights back at the next refill of the
    // device list, as a new list gives them.
    for (QTableView* view : {ui->ParametersTableView, ui->ProjectAttributesTableView})
        connect(view->verticalHeader(), &QHeaderView::sectionResized, this, [this] { deviceRowsResized = true; });

    // The drawing is read first and the tables built after, so that building
    // a table does not leave its garbage in the way of the next reading. Two
    // walks: the equipment list's reads every entity's assignments as it goes.
    QList<Assignment> assignments;
    const QList<EquipmentItem> equipment = AutoCAD_Get::GetEquipmentList(assignments);
    QList<CableItem> cables = AutoCAD_Get::GetCableList();
    FillEquipment(equipment);
    FillCables(cables);
    FillAssignments(std::move(assignments));
    InstallMenus();
}

SchemesManager::~SchemesManager()
{
    delete ui;
}

void SchemesManager::CreateProjectTables()
{
    // One wait at most for another program's lock, and one word of it: the
    // window opens all the same.
    const QString problem =
        SqliteMethods::EnsureProjectTables(databasePath, std::string(kCreateParameters) + kCreateDevices);
    if (!problem.isEmpty())
        QMessageBox::warning(this, kWindowTitle, problem);
}

void SchemesManager::FillEquipment()
{
    FillEquipment(AutoCAD_Get::GetEquipmentList());
}

void SchemesManager::FillEquipment(const QList<EquipmentItem>& equipment, const QMap<QString, QString>& renamed)
{
    // Rows the table shows are paired with the list's by the builder's keys,
    // so that a renamed row moves with its items: a renamed row is paired
    // with the row shown under its old name.
    DolviTableWidget::RowKeys keys;
    keys.rows = EquipmentKeys(equipment);
    if (!renamed.isEmpty()) {
        keys.pairing = RenamedKeys(equipment, keys.rows, OldNames(renamed));
    }
    ui->EquipmentListTable->RefillTable(
        std::make_shared<RecordTexts<EquipmentItem>>(equipment,
                                                    ItemToMapConversion::EquipmentShownFields(EquipmentColumns())),
        EquipmentColumns(), &keys);
    FillDeviceList(equipment, renamed);
}

void SchemesManager::FillCables()
{
    FillCables(AutoCAD_Get::GetCableList());
}

void SchemesManager::FillCables(const QList<CableItem>& cables)
{
    // A cable row is known by its number.
    DolviTableWidget::RowKeys keys;
    keys.rows.reserve(cables.size());
    for (const CableItem& cable : cables)
        keys.rows << qHash(cable.CableNumber);
    ui->CableListTable->RefillTable(
        std::make_shared<RecordTexts<CableItem>>(cables, ItemToMapConversion::CableShownFields(CableColumns())),
        CableColumns(), &keys);
}

void SchemesManager::FillAssignments()
{
    FillAssignments(AutoCAD_Get::GetAssignmentList());
}

void SchemesManager::FillAssignments(QList<Assignment> assignments)
{
    shownAssignments = std::move(assignments);
    ui->AssignmentsListTable->RefillTable(
        std::make_shared<RecordTexts<Assignment>>(shownAssignments,
                                                 ItemToMapConversion::AssignmentShownFields(AssignmentColumns())),
        AssignmentColumns());
}

void SchemesManager::FillDeviceList(const QList<EquipmentItem>& equipment, const QMap<QString, QString>& renamed)
{
    auto rows = std::make_shared<DeviceTexts>(equipment);
    if (!deviceList) {
        deviceList = new QStandardItemModel(0, 3, this);
        deviceList->setHorizontalHeaderLabels({"Sysname", "Manufacturer", "Model"});
    }
    // A device is known by its system name, manufacturer and model; a renamed
    // one is paired with the row of its old name.
    const OldNames before(renamed);
    QList<size_t> keys, pairing;
    keys.reserve(rows->RowCount());
    pairing.reserve(rows->RowCount());
    for (int r = 0; r < rows->RowCount(); ++r) {
        const QString& name = *rows->Text(r, 0);
        keys << qHashMulti(0, name, *rows->Text(r, 1), *rows->Text(r, 2));
        const QString* old = before.Of(name);
        pairing << (old ? qHashMulti(0, *old, *rows->Text(r, 1), *rows->Text(r, 2)) : keys.last());
    }
    // Only this function changes the list, row for row as the devices it was
    // last filled from: their texts and keys tell what it shows.
    const bool known = shownDevices && shownDevices->RowCount() == deviceList->rowCount() &&
                       shownDeviceKeys.size() == deviceList->rowCount();
    // After the refill the views show the list as they show a new one: no
    // selection and no current row, columns and rows as they start, at the
    // top. A change of a few rows (a rename, a delete) is made with the views
    // watching, which are then set as for a new list (ShowAsNewList); for any
    // other the views let go of the list while it changes, so that they do
    // not lay themselves out again for every row, and take it again as a new
    // list. So they also do when the user gave rows heights of their own,
    // which only a new list sets back. A view leaves the selection model of
    // the list it shows to its owner.
    const QList<QTableView*> views{ui->ParametersTableView, ui->ProjectAttributesTableView};
    bool rowsAsNew = !deviceRowsResized;
    for (QTableView* view : views)
        rowsAsNew = rowsAsNew && view->verticalHeader()->hiddenSectionCount() == 0 &&
                    !view->verticalHeader()->sectionsMoved();
    bool letGo = false;
    const auto letViewsGo = [&views, &letGo] {
        for (QTableView* view : views) {
            QItemSelectionModel* oldSelection = view->selectionModel();
            view->setModel(nullptr);
            delete oldSelection;
        }
        letGo = true;
    };
    if (!known || !rowsAsNew)
        letViewsGo();
    const RowsWatch watch{kWatchedDeviceRows, letViewsGo};
    // Rows that stay keep their items.
    if (known)
        ReplaceRowsInPlace(*deviceList, 0, *rows, shownDevices.get(), &shownDeviceKeys, &pairing,
                           letGo ? nullptr : &watch);
    else
        ReplaceRowsInPlace(*deviceList, 0, *rows, nullptr, nullptr, nullptr);
    shownDevices = rows;
    shownDeviceKeys = std::move(keys);
    ForgetDevicesGone(*rows);
    for (QTableView* view : views) {
        if (!letGo) {
            ShowAsNewList(view);
            continue;
        }
        QItemSelectionModel* emptySelection = view->selectionModel();
        view->setModel(deviceList);
        delete emptySelection;
        DropHeaderSelections(view);
    }
    deviceRowsResized = false;
}

void SchemesManager::ForgetDevicesGone(const DeviceTexts& rows)
{
    // A tab goes on showing its device while the list has a row of it (same
    // name, manufacturer and model); the values of a device gone are not
    // left where a save would write them under a name nothing carries.
    const auto listed = [&rows](const ParameterDevice& device) {
        for (int r = 0; r < rows.RowCount(); ++r) {
            const EquipmentItem& row = rows.Device(r);
            if (row.Sysname == device.sysname && row.Manufacturer == device.manufacturer && row.Model == device.model)
                return true;
        }
        return false;
    };
    const struct {
        QTableView* table;
        QLabel* fullModel;
        QLabel* sysname;
    } tabs[] = {{ui->parametersFromSqliteTableView, ui->ParameterFullModel, ui->ParameterSysname},
                {ui->pasFromSqliteTableView, ui->ProjectAttributesFullModel, ui->ProjectAttributeSysname}};
    for (const auto& tab : tabs) {
        const ParameterDevice shown = ShownDevice(tab.table);
        if (!shown.sysname.isEmpty()) {
            if (!listed(shown))
                ClearShownDevice(tab.table, tab.fullModel, tab.sysname);
            continue;
        }
        // Labels alone: the device was shown without a database to read.
        if (tab.sysname->text().isEmpty())
            continue;
        bool stays = false;
        for (int r = 0; r < rows.RowCount() && !stays; ++r) {
            const EquipmentItem& row = rows.Device(r);
            stays = row.Sysname == tab.sysname->text() &&
                    FullModelText({row.Sysname, row.Manufacturer, row.Model}) == tab.fullModel->text();
        }
        if (!stays)
            ClearShownDevice(tab.table, tab.fullModel, tab.sysname);
    }
}

void SchemesManager::Refill(int tables, bool erases, std::optional<QList<CableItem>> cables,
                            const QMap<QString, QString>& renamed, std::optional<AutoCAD_Create::EquipmentRead> equipment)
{
    // The assignments read to see whether they changed fill their table. When
    // the equipment table is refilled anyway, one walk of the drawing reads
    // both lists, or the edit's own walk read them: then they are compared
    // after any edit, as they come without a walk.
    std::optional<QList<Assignment>> assignmentsNow;
    std::optional<QList<EquipmentItem>> equipmentNow;
    const bool equipmentRead = equipment && (tables & EquipmentTable);
    if (equipmentRead)
        equipmentNow = std::move(equipment->equipment);
    if ((erases || equipmentRead) && !(tables & AssignmentTable)) {
        QList<Assignment> now;
        if (equipmentRead)
            now = std::move(equipment->assignments);
        else if (tables & EquipmentTable)
            equipmentNow = AutoCAD_Get::GetEquipmentList(now);
        else
            now = AutoCAD_Get::GetAssignmentList();
        const bool same = now.size() == shownAssignments.size()
                          && std::equal(now.begin(), now.end(), shownAssignments.begin(),
                                        [](const Assignment& a, const Assignment& b) {
                                            return a.Id == b.Id && a.Family == b.Family
                                                   && a.Description == b.Description && a.Quantity == b.Quantity;
                                        });
        if (!same) {
            tables |= AssignmentTable | EquipmentTable;
            assignmentsNow = std::move(now);
        }
    }
    if (tables & EquipmentTable) {
        if (equipmentNow)
            FillEquipment(*equipmentNow, renamed);
        else
            FillEquipment(AutoCAD_Get::GetEquipmentList(), renamed);
    }
    if (tables & CableTable) {
        if (cables)
            FillCables(*cables);
        else
            FillCables();
    }
    if (tables & AssignmentTable) {
        if (assignmentsNow)
            FillAssignments(std::move(*assignmentsNow));
        else
            FillAssignments();
    }
}

void SchemesManager::InstallMenus()
{
    DolviTableWidget* equipment = ui->EquipmentListTable;
    DolviTableWidget* cables = ui->CableListTable;
    DolviTableWidget* assignments = ui->AssignmentsListTable;

    equipment->SetContextMenuGenerator([this, equipment](QMenu* menu, const QList<QModelIndex>& indexes) {
        // A rename changes names and, for a rack, locations: of blocks and of cable ends.
        connect(menu->addAction(QStringLiteral("Rename")), &QAction::triggered, menu, [this, equipment, indexes] {
            RunEdit(indexes, EquipmentTable | CableTable, false, [&] {
                const QList<EquipmentItem> rows = GetEquipmentItemsFromIndexes(equipment, indexes);
                // The cable list its ends were read from is the one the cable table shows after.
                return rows.isEmpty() ? Result::with(Outcome::Cancelled)
                                      : AutoCAD_Create::RenameSelectedEquipmentItems(
                                            rows, databasePath, &cablesAfterEdit, &equipmentAfterEdit);
            });
        });
        // A delete erases blocks and their cables.
        connect(menu->addAction(QStringLiteral("Delete")), &QAction::triggered, menu, [this, equipment, indexes] {
            RunEdit(indexes, EquipmentTable | CableTable, true, [&] {
                const QList<EquipmentItem> rows = GetEquipmentItemsFromIndexes(equipment, indexes);
                if (rows.isEmpty() || !ConfirmDelete(EquipmentQuestion(rows)))
                    return Result::with(Outcome::Cancelled);
                // The walk that finds the cables reads the lists the tables show after.
                return AutoCAD_Create::DeleteSelectedEquipmentItems(rows, databasePath, &cablesAfterEdit,
                                                                    &equipmentAfterEdit);
            });
        });
    });

    cables->SetContextMenuGenerator([this, cables](QMenu* menu, const QList<QModelIndex>& indexes) {
        // Cable numbers appear in the cable table only.
        connect(menu->addAction(QStringLiteral("Rename")), &QAction::triggered, menu, [this, cables, indexes] {
            RunEdit(indexes, CableTable, false, [&] {
                const QList<CableItem> rows = GetCableItemsFromIndexes(cables, indexes);
                return rows.isEmpty() ? Result::with(Outcome::Cancelled) : AutoCAD_Create::RenameSelectedCableItems(rows);
            });
        });
        connect(menu->addAction(QStringLiteral("Delete")), &QAction::triggered, menu, [this, cables, indexes] {
            RunEdit(indexes, CableTable, true, [&] {
                const QList<CableItem> rows = GetCableItemsFromIndexes(cables, indexes);
                QStringList numbers;
                for (const CableItem& cable : rows)
                    if (!numbers.contains(cable.CableNumber))
                        numbers << cable.CableNumber;
                if (rows.isEmpty() || !ConfirmDelete(ListEdits::DeleteCablesQuestion(numbers)))
                    return Result::with(Outcome::Cancelled);
                return AutoCAD_Create::DeleteSelectedCableItems(rows);
            });
        });
    });

    assignments->SetContextMenuGenerator([this, assignments](QMenu* menu, const QList<QModelIndex>& indexes) {
        // The equipment list counts the assignments.
        connect(menu->addAction(QStringLiteral("Delete")), &QAction::triggered, menu, [this, assignments, indexes] {
            RunEdit(indexes, AssignmentTable | EquipmentTable, false, [&] {
                const QList<Assignment> rows = GetAssignmentsFromIndexes(assignments, indexes);
                QStringList descriptions;
                for (const Assignment& assignment : rows)
                    descriptions << assignment.Description;
                if (rows.isEmpty() || !ConfirmDelete(ListEdits::DeleteAssignmentsQuestion(descriptions)))
                    return Result::with(Outcome::Cancelled);
                return AutoCAD_Create::DeleteSelectedAssignments(rows);
            });
        });
    });
}

bool SchemesManager::DrawingIsCurrent()
{
    AcApDocument* current = AutoCAD_Get::CurrentDocument();
    if (!current) {
        QMessageBox::warning(this, kWindowTitle, QStringLiteral("No active document."));
        return false;
    }
    if (current != document) {
        QMessageBox::warning(this, kWindowTitle,
                             QStringLiteral("This window shows the lists of %1, which is not the current drawing. "
                                            "Make it the current drawing first; nothing was changed.")
                                 .arg(QFileInfo(documentFile).fileName()));
        return false;
    }
    return DrawingStaysInFolder();
}

bool SchemesManager::DrawingStaysInFolder()
{
    if (AutoCAD_Get::CurrentDocument() != document)
        return true;
    // The window keeps its database for good; a Save As under another name in
    // the same folder keeps the database beside the drawing, one into another
    // folder leaves it behind.
    const QString file = AutoCAD_Get::CurrentDrawingFile();
    if (file == documentFile || SameSpelling(QFileInfo(file).absolutePath()) == SameSpelling(windowFolder)) {
        documentFile = file;
        return true;
    }
    QMessageBox::warning(this, kWindowTitle,
                         QStringLiteral("This window belongs to the folder %1; %2 is now saved in another folder. "
                                        "Close this window and open the Schemes Manager again. Nothing was changed.")
                             .arg(QDir::toNativeSeparators(QDir::cleanPath(windowFolder)), QFileInfo(file).fileName()));
    return false;
}

QString SchemesManager::EquipmentQuestion(const QList<EquipmentItem>& rows) const
{
    QStringList labels;
    bool allDevices = true;
    QSet<QString> racks;
    for (const EquipmentItem& row : rows) {
        labels << (row.Sysname.isEmpty() ? row.Model : row.Sysname);
        allDevices = allDevices && row.Type == QLatin1String("Device");
        if (row.Type == QLatin1String("Rack") && !row.Sysname.isEmpty())
            racks.insert(row.Sysname);
    }
    const QStringList names = SystemNames(rows);
    // Their values are kept under the names the saved drawing file gives them.
    const QMap<QString, QString> stored = ProjectRecord::StoredNames(databasePath);
    QStringList kept;
    for (const QString& name : names)
        kept << stored.value(name, name);
    // Their cables, and what is drawn in the racks, as the drawing holds them now.
    const QStringList drawnInRacks =
        racks.isEmpty() ? QStringList() : AutoCAD_Get::DevicesInRacks(racks, QSet<QString>(names.begin(), names.end()));
    return ListEdits::DeleteEquipmentQuestion(labels, allDevices, AutoCAD_Get::CountCablesOfDevices(names),
                                              ProjectAttributeRows::Count(databasePath, kept) > 0,
                                              static_cast<int>(racks.size()), drawnInRacks);
}

bool SchemesManager::ConfirmDelete(const QString& question)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Delete"), question, QMessageBox::Yes | QMessageBox::No,
                    this);
    box.setObjectName(QStringLiteral("ConfirmDelete"));
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void SchemesManager::RunEdit(const QList<QModelIndex>& indexes, int tables, bool erases,
                             const std::function<Result()>& edit)
{
    // With no row selected there is nothing to act on: the whole list is never
    // taken for an empty selection.
    if (indexes.isEmpty())
        return;
    if (!DrawingIsCurrent())
        return;
    Result result = Result::with(Outcome::Cancelled);
    cablesAfterEdit.reset();
    equipmentAfterEdit.reset();
    SafeExecute(QStringLiteral("SchemesManager"), [&] { result = edit(); });
    // Lists the edit read as it left the drawing are shown when the edit is
    // done; after anything else (a message box waits for the user first) the
    // drawing is read again.
    std::optional<QList<CableItem>> cables = std::move(cablesAfterEdit);
    std::optional<AutoCAD_Create::EquipmentRead> equipment = std::move(equipmentAfterEdit);
    cablesAfterEdit.reset();
    equipmentAfterEdit.reset();
    if (result.outcome != Outcome::Done) {
        cables.reset();
        equipment.reset();
    }
    Report(result);
    // The tabs show a renamed device under its new name before the device
    // list is read again.
    if (!result.renamed.isEmpty()) {
        FollowRename(ui->parametersFromSqliteTableView, ui->ParameterSysname, result.renamed);
        FollowRename(ui->pasFromSqliteTableView, ui->ProjectAttributeSysname, result.renamed);
    }
    SafeExecute(QStringLiteral("SchemesManager"),
                [&] { Refill(tables, erases, std::move(cables), result.renamed, std::move(equipment)); });
}

void SchemesManager::Report(const Result& result)
{
    switch (result.outcome) {
    case Outcome::Done:
    case Outcome::Cancelled:
        return;
    case Outcome::NoDocument:
        QMessageBox::warning(this, kWindowTitle, QStringLiteral("No active document."));
        return;
    case Outcome::Refused:
        // A rename refusal is titled by the kind of its first problem.
        QMessageBox::warning(this, result.title.isEmpty() ? QStringLiteral("Duplicate element") : result.title,
                             result.message);
        return;
    case Outcome::Failed:
        QMessageBox::warning(this, kWindowTitle, result.message);
        return;
    }
}

void SchemesManager::on_ScanAgainBtn_clicked()
{
    if (!DrawingIsCurrent())
        return;
    CreateProjectTables();
    SafeExecute(QStringLiteral("SchemesManager"), [this] { FillEquipment(); });
}

void SchemesManager::on_ScanAginCableListBtn_clicked()
{
    if (!DrawingIsCurrent())
        return;
    SafeExecute(QStringLiteral("SchemesManager"), [this] { FillCables(); });
}

void SchemesManager::on_ScanAgainEquipmentAssignmentsBtn_clicked()
{
    if (!DrawingIsCurrent())
        return;
    SafeExecute(QStringLiteral("SchemesManager"), [this] { FillAssignments(); });
}

void SchemesManager::on_ExportEquip_BTN_clicked()
{
    // The values come from the window's database, which is no longer the
    // drawing's once the drawing is saved elsewhere.
    if (!DrawingStaysInFolder())
        return;
    SafeExecute(QStringLiteral("SchemesManager"), [this] {
        AutoCAD_Create::ExportEquipmentListToExcel(GetEquipmentItemsFromIndexes(ui->EquipmentListTable, {}),
                                                   databasePath);
    });
}

void SchemesManager::on_ExportCable_BTN_clicked()
{
    if (!DrawingStaysInFolder())
        return;
    SafeExecute(QStringLiteral("SchemesManager"), [this] {
        AutoCAD_Create::ExportCableListToExcel(GetCableItemsFromIndexes(ui->CableListTable, {}));
    });
}

void SchemesManager::on_ParametersTableView_clicked(const QModelIndex& index)
{
    ShowLibraryParameters(ui->parametersFromSqliteTableView, ui->ParameterFullModel, ui->ParameterSysname,
                          QString::fromStdString(SqliteMethods::ParametersDatabasePath()), DeviceOfRow(index));
}

void SchemesManager::on_ProjectAttributesTableView_clicked(const QModelIndex& index)
{
    // The values are kept under the name the saved drawing file gives the device.
    const ParameterDevice device = DeviceOfRow(index);
    ShowProjectAttributes(ui->pasFromSqliteTableView, ui->ProjectAttributesFullModel, ui->ProjectAttributeSysname,
                          databasePath, device, ProjectRecord::StoredName(databasePath, device.sysname));
}

void SchemesManager::on_PasBtn_clicked()
{
    // The names dialog writes into this window's database: once the drawing
    // lives in another folder, that is no longer the drawing's.
    if (!DrawingStaysInFolder())
        return;
    // Owned by this window, freed when closed; tracked so that it too waits
    // for its own dialogs before it goes.
    auto* dialog = new ProjectAttributes(databasePath, this);
    // Nor may it write there once the drawing is saved into another folder.
    dialog->SetWriteCheck([this] { return DrawingStaysInFolder(); });
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    CommandWindows::Track(dialog);
    dialog->show();
}

void SchemesManager::on_SavePaBtn_clicked()
{
    const auto* values = qobject_cast<const ParameterValueTable*>(ui->pasFromSqliteTableView->model());
    if (values == nullptr)
        return;
    if (!DrawingIsCurrent())
        return;
    // The drawing as it is now, not the list shown: another window or command
    // may have renamed or erased the device since.
    const ParameterDevice device = values->device();
    bool held = false;
    SafeExecute(QStringLiteral("SchemesManager"),
                [&] { held = AutoCAD_Get::HoldsBlockOf(device.sysname, device.manufacturer, device.model); });
    if (!held) {
        QMessageBox::warning(this, QStringLiteral("Project Attributes"),
                             QStringLiteral("The project attributes of \"%1\" were not saved: the drawing has no "
                                            "\"%1\" any more.")
                                 .arg(device.sysname));
        return;
    }
    // Written under the name the saved drawing file gives the device; a device
    // no saved file carries yet is marked, so that a Discard takes its values.
    QString why;
    QString stored = device.sysname;
    SafeExecute(QStringLiteral("SchemesManager"),
                [&] { stored = ProjectRecord::TypingName(databasePath, device.sysname, &why); });
    if (!why.isEmpty()) {
        QMessageBox::warning(this, QStringLiteral("Project Attributes"),
                             QStringLiteral("The project attributes of \"%1\" were not saved: %2")
                                 .arg(device.sysname, why));
        return;
    }
    const ProjectAttributesSave result = SaveProjectAttributes(databasePath, *values, stored);
    if (result.saved > 0)
        SafeExecute(QStringLiteral("SchemesManager"),
                    [&] { ProjectRecord::Typed(databasePath, device.sysname, stored); });
    if (!result.ok())
        QMessageBox::warning(this, QStringLiteral("Project Attributes"), result.message());
}
