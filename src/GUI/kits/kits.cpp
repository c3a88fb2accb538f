/*
 * A dialog that fills a combo box from the Kits table, with each item carrying its kit id. A
 * change of kit rebuilds two standard item models, device lines and additional lines, from that
 * kit's rows. Device states come from the library lookup. The Add buttons read the current row
 * back from its cells, place or assign it through the drawing facade, then mark the row. The table
 * models are the only state kept between loading and placing, so reselecting a kit rebuilds the
 * rows and resets their placed counts.
 */
#include "GUI/kits/kits.h"

#include "GUI/SqliteMethods/sqlitemethods.h"
#include "GUI/appsettings.h"
#include "GUI/autocad_create/AutoCAD_Create.h"
#include "GUI/dolvithemes.h"
#include "GUI/kits/kitlines.h"
#include "GUI/kuvo/dolvifilterwidget.h"
#include "core/CommandGuard.h"
#include "ui_kits.h"

#include <QDir>
#include <QHeaderView>
#include <QStandardItemModel>

namespace {

// The dialog's settings object, made on first use (the settings store finds its
// file from the user's folders, which are not in place at load time).
AppSettings& kitsSettings()
{
    // Constructed on the first call, not at load time.
    static AppSettings settings;
    return settings;
}

// Column positions must match the header labels set on each model; columns 0 and 1 (ID, KitID) are
// the ones Install hides.
enum DeviceColumn { DeviceId, DeviceKitId, DeviceManufacturer, DeviceModel, DeviceState, DeviceQuantity };
enum AdditionalColumn { AdditionalId, AdditionalKitId, AdditionalDescription, AdditionalState, AdditionalQuantity };

// IF NOT EXISTS leaves existing tables as they are, so running these on every open keeps stored
// kits. Quantities are stored as text, which is why they are parsed before placing.
const char* const kCreateStatements[] = {
    "CREATE TABLE IF NOT EXISTS Kits ( id INTEGER PRIMARY KEY AUTOINCREMENT, kit_title VARCHAR(250), kit_version "
    "VARCHAR(250))",
    "CREATE TABLE IF NOT EXISTS KitsDevices ( id INTEGER PRIMARY KEY AUTOINCREMENT, kit_id VARCHAR(250), manufacturer "
    "VARCHAR(250), model VARCHAR(250), quantity VARCHAR(250))",
    "CREATE TABLE IF NOT EXISTS KitsAdditional ( id INTEGER PRIMARY KEY AUTOINCREMENT, kit_id VARCHAR(250), "
    "description VARCHAR(250), quantity VARCHAR(250))",
};

QString FromUtf8(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QList<QStandardItem*> RowOf(const QStringList& texts)
{
    // The items are unowned until appendRow hands them to the model.
    QList<QStandardItem*> items;
    for (const QString& text : texts)
        items << new QStandardItem(text);
    return items;
}

// Installs a fresh model on the view; the previous one goes with it.
void Install(QTableView* view, QStandardItemModel* model, int quantityColumn, QList<int> stretched)
{
    QAbstractItemModel* previous = view->model();
    view->setModel(model);
    // Only a model parented to the view is deleted, so a model owned elsewhere is left alone;
    // deleteLater defers the deletion until control returns to the event loop.
    if (previous && previous->parent() == view)
        previous->deleteLater();
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Both tables start with ID and KitID, which are kept for reading rows back but not shown.
    view->hideColumn(0);
    view->hideColumn(1);
    for (int column : stretched)
        view->horizontalHeader()->setSectionResizeMode(column, QHeaderView::Stretch);
    view->horizontalHeader()->setSectionResizeMode(quantityColumn, QHeaderView::Fixed);
    // The quantity column gets a fixed 80-pixel width, while the listed columns share the
    // remaining width.
    view->setColumnWidth(quantityColumn, 80);
}

}  // namespace

std::optional<KitDevice> GetSelectedDevice(QTableView* view)
{
    const int row = KitLines::CurrentRow(view);
    if (row < 0)
        return std::nullopt;
    KitDevice line;
    // Every field is read back from the cell text, so the state checks in the Add slots see
    // exactly what the row shows.
    line.id = KitLines::CellText(view, row, DeviceId);
    line.kit_id = KitLines::CellText(view, row, DeviceKitId);
    line.manufacturer = KitLines::CellText(view, row, DeviceManufacturer);
    line.model = KitLines::CellText(view, row, DeviceModel);
    line.state = KitLines::CellText(view, row, DeviceState);
    line.quantity = KitLines::CellText(view, row, DeviceQuantity);
    // The placed count is not a column; it is stored as data on the quantity cell.
    line.placed = KitLines::PlacedOf(view, row, DeviceQuantity);
    return line;
}

std::optional<KitAdditional> GetSelectedAssignments(QTableView* view)
{
    const int row = KitLines::CurrentRow(view);
    if (row < 0)
        return std::nullopt;
    KitAdditional line;
    line.id = KitLines::CellText(view, row, AdditionalId);
    line.kit_id = KitLines::CellText(view, row, AdditionalKitId);
    line.description = KitLines::CellText(view, row, AdditionalDescription);
    line.state = KitLines::CellText(view, row, AdditionalState);
    line.quantity = KitLines::CellText(view, row, AdditionalQuantity);
    return line;
}

Kits::Kits(QWidget* parent) : QDialog(parent), ui(new Ui_Kits)
{
    ui->setupUi(this);
    // The theme is applied through the settings object, which is made on this first use.
    DolviThemes::applyTheme(kitsSettings());

    // A new user has no parameters database yet: the tables (and the file) are
    // made here, so the dialog opens empty rather than failing.
    const std::string parameters = SqliteMethods::ParametersDatabasePath();
    QDir().mkpath(QString::fromStdString(SqliteMethods::LibraryFolder()));
    // Each statement runs separately, and its result is not checked.
    for (const char* statement : kCreateStatements)
        SqliteMethods::RunQuery(parameters, statement);

    // The first item added becomes current and shows its kit.
    for (const Kit& kit : SqliteMethods::ReturnKits(parameters, "SELECT * FROM Kits"))
        ui->KitsComboBox->addItem(FromUtf8(kit.toString()), FromUtf8(kit.id));
}

Kits::~Kits()
{
    delete ui;
}

QList<QString> Kits::SelectedTypes() const
{
    return ui->FiltersWidget->GetSelectedTypes();
}

void Kits::on_KitsComboBox_currentIndexChanged(int)
{
    // The index argument is unused; the kit id comes from the current item's data.
    SafeExecute(QStringLiteral("Kits"), [this] {
        const std::string parameters = SqliteMethods::ParametersDatabasePath();
        const std::string kitId = ui->KitsComboBox->currentData().toString().toUtf8().toStdString();

        // The model is parented to the view so the next Install deletes it.
        auto* devices = new QStandardItemModel(0, 6, ui->devicesTableView);
        devices->setHorizontalHeaderLabels({"ID", "KitID", "Manufacturer", "Model", "State", "Quantity"});
        // The kit id is passed as a bound value for ?1.
        std::vector<KitDevice> lines =
            SqliteMethods::ReturnKitDevices(parameters, "SELECT * FROM KitsDevices WHERE kit_id = ?1", {kitId});
        std::vector<std::pair<std::string, std::string>> named;
        for (const KitDevice& line : lines)
            named.emplace_back(line.manufacturer, line.model);
        // No unread list is passed, so rows of an unreadable library show "Not In Database" rather
        // than "Library not read".
        const std::vector<std::string> states = KitLines::LibraryStates(named);
        for (size_t i = 0; i < lines.size(); ++i) {
            KitDevice& line = lines[i];
            // The library state replaces any state the stored row carried.
            line.state = states[i];
            devices->appendRow(RowOf({FromUtf8(line.id), FromUtf8(line.kit_id), FromUtf8(line.manufacturer),
                                      FromUtf8(line.model), FromUtf8(line.state), FromUtf8(line.quantity)}));
        }
        // The rows are new, so no placed count is stored and PlacedOf reads 0.
        Install(ui->devicesTableView, devices, DeviceQuantity, {DeviceManufacturer, DeviceModel, DeviceState});

        auto* additional = new QStandardItemModel(0, 5, ui->assignmentsTableView);
        additional->setHorizontalHeaderLabels({"ID", "KitID", "Description", "State", "Quantity"});
        // Additional rows keep the state text the database returned.
        for (const KitAdditional& line : SqliteMethods::ReturnKitAdditional(
                 parameters, "SELECT * FROM KitsAdditional WHERE kit_id = ?1", {kitId})) {
            additional->appendRow(RowOf({FromUtf8(line.id), FromUtf8(line.kit_id), FromUtf8(line.description),
                                         FromUtf8(line.state), FromUtf8(line.quantity)}));
        }
        Install(ui->assignmentsTableView, additional, AdditionalQuantity, {AdditionalDescription, AdditionalState});
    });
}

void Kits::on_AddDeviceBtn_clicked()
{
    SafeExecute(QStringLiteral("Kits"), [this] {
        std::optional<KitDevice> line = GetSelectedDevice(ui->devicesTableView);
        // Lines missing from the library or already done are skipped without a message.
        if (!line || line->state == KitLines::kNotInDatabase || line->state == KitLines::kDone)
            return;
        // A quantity that is not a whole number warns and places nothing.
        if (!KitLines::Remaining(*line)) {
            KitLines::WarnQuantity(this, *line);
            return;
        }
        const QList<QString> filter = SelectedTypes();
        {
            // The inner block limits hidden's lifetime to the placing call.
            HiddenWhileRunning hidden(this);
            KitLines::PlaceRemainder(*line, filter);
        }
        // The outcome goes to the view's current row, the same row that was read above, provided
        // the selection has not moved.
        KitLines::ShowOutcome(ui->devicesTableView, DeviceState, DeviceQuantity, *line);
    });
}

void Kits::on_AddAssignmentBtn_clicked()
{
    SafeExecute(QStringLiteral("Kits"), [this] {
        std::optional<KitAdditional> line = GetSelectedAssignments(ui->assignmentsTableView);
        // Unlike device lines, the quantity here is not parsed; its text goes to the assignment as
        // it stands.
        if (!line || line->state == KitLines::kDone)
            return;
        bool assigned = false;
        {
            HiddenWhileRunning hidden(this);
            // Only Description and Quantity are set; the other fields of the assignment stay
            // empty.
            Assignment row;
            row.Description = FromUtf8(line->description);
            row.Quantity = FromUtf8(line->quantity);
            assigned = AutoCAD_Create::CreateAssignments({row});
        }
        // A failed assignment leaves the row unchanged, so it can be tried again.
        if (!assigned)
            return;
        auto* model = qobject_cast<QStandardItemModel*>(ui->assignmentsTableView->model());
        const QModelIndex current = ui->assignmentsTableView->currentIndex();
        if (!model || !current.isValid())
            return;
        // Unlike ShowOutcome, missing cells are not created, so only the existing cells are
        // coloured.
        for (int column = 0; column < model->columnCount(); ++column)
            if (QStandardItem* item = model->item(current.row(), column))
                item->setBackground(KitLines::DoneColor());
        if (QStandardItem* state = model->item(current.row(), AdditionalState))
            state->setText(QString::fromUtf8(KitLines::kDone));
    });
}
