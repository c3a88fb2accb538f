/*
 * Shows a workbook's device list in a four-column table and places the devices of the current row.
 * Load reads the file through AutoCAD_Get, Install works out each row's state with StatesOf and
 * builds a coloured model, and AddSelected reads the current row back through GetSelectedDeviceDm
 * and hands it to KitLines for placement. States are plain strings: kKit and kAdditionalToKit are
 * decided here, and every other state comes from KitLines::LibraryStates. The state text in the
 * table is what later decides whether a row may be placed.
 */
#include "GUI/excelimport/exceldevicelist.h"

#include "GUI/SqliteMethods/sqlitemethods.h"
#include "GUI/autocad_get/AutoCAD_Get.h"
#include "GUI/kits/kitlines.h"
#include "core/CommandGuard.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QMessageBox>
#include <QStandardItemModel>
#include <QTableView>

#include <functional>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace ExcelDeviceList {

const char* const kKit = "Kit";
const char* const kAdditionalToKit = "Additional to Kit";

namespace {

// Passing the explicit size makes the whole byte string count as UTF-8, embedded zero bytes
// included.
QString FromUtf8(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

QColor KitColor()
{
    return QColor(200, 180, 255);
}

QColor AdditionalColor()
{
    return QColor(255, 220, 150);
}

std::string StateOf(const KitDevice& record)
{
    // StatesOf returns one state per record, so for a one-element vector front() always has an
    // element.
    return StatesOf({record}).front();
}

std::vector<std::string> StatesOf(const std::vector<KitDevice>& records, std::vector<std::string>* unread)
{
    // Rows that are no library devices are not looked up, and a device that
    // stands on many rows is looked up once.
    using Device = std::pair<std::string_view, std::string_view>;
    // std::pair has no std::hash, so the two string hashes are combined as hash(manufacturer) * 31
    // + hash(model).
    struct DeviceHash {
        size_t operator()(const Device& d) const
        {
            return std::hash<std::string_view>()(d.first) * 31 + std::hash<std::string_view>()(d.second);
        }
    };
    // One state per record, in record order: kit lines get theirs in the loop, and the other rows
    // get theirs from found afterwards.
    std::vector<std::string> states(records.size());
    std::unordered_map<Device, size_t, DeviceHash> distinct;
    std::vector<std::pair<std::string, std::string>> devices;
    std::vector<std::pair<size_t, size_t>> checked;  // row -> its device
    for (size_t i = 0; i < records.size(); ++i) {
        const KitDevice& record = records[i];
        // A manufacturer text with no model marks a kit line. For a row ("M", "", "") the empty
        // quantity gives kKit; for ("M", "", "2") it gives kAdditionalToKit.
        if (!record.manufacturer.empty() && record.model.empty()) {
            states[i] = record.quantity.empty() ? kKit : kAdditionalToKit;
            continue;
        }
        // The key holds string_views into records, which outlive the map; devices keeps owning
        // copies because those go to LibraryStates. Rows (M,X), (M,X), (N,Y) give devices [(M,X),
        // (N,Y)] and checked [(0,0), (1,0), (2,1)].
        const auto [it, added] = distinct.try_emplace(Device(record.manufacturer, record.model), devices.size());
        if (added)
            devices.emplace_back(record.manufacturer, record.model);
        checked.emplace_back(i, it->second);
    }
    std::vector<std::string> unreadHere;
    // found is indexed by device position, so it must hold one state per entry of devices, in the
    // same order.
    const std::vector<std::string> found = KitLines::LibraryStates(devices, &unreadHere);
    for (const auto& [row, device] : checked)
        states[row] = found[device];
    if (unread)
        *unread = std::move(unreadHere);
    return states;
}

void Install(QTableView* view, const std::vector<KitDevice>& records, std::vector<std::string>* unread)
{
    auto* model = new QStandardItemModel(0, 4, view);
    model->setHorizontalHeaderLabels({"Manufacturer", "Model", "State", "Quantity"});
    const std::vector<std::string> states = StatesOf(records, unread);
    // Lists repeat their texts (a manufacturer on every row, the same state):
    // each text is converted once and its cells share it.
    std::unordered_map<std::string_view, QString> shared;
    // The keys are string_views into records and states, both of which outlive the loop. Copies of
    // a QString share one buffer, so 100 rows of one manufacturer convert that text once.
    auto text = [&shared](const std::string& utf8) {
        const auto [it, added] = shared.try_emplace(utf8);
        if (added)
            it->second = FromUtf8(utf8);
        return it->second;
    };
    for (size_t i = 0; i < records.size(); ++i) {
        const KitDevice& record = records[i];
        const std::string& state = states[i];
        QList<QStandardItem*> row{new QStandardItem(text(record.manufacturer)), new QStandardItem(text(record.model)),
                                  new QStandardItem(text(state)), new QStandardItem(text(record.quantity))};
        // Only the two kit states are coloured, on every cell of the row; rows with library states
        // keep the default background.
        if (state == kKit || state == kAdditionalToKit)
            for (QStandardItem* item : row)
                item->setBackground(state == kKit ? KitColor() : AdditionalColor());
        model->appendRow(row);
    }
    QAbstractItemModel* previous = view->model();
    view->setModel(model);
    // Only a model whose parent is the view, as models made here are, is deleted, and only later
    // from the event loop.
    if (previous && previous->parent() == view)
        previous->deleteLater();
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The three text columns share the free width, and the quantity column stays at 80 pixels.
    for (int column : {Manufacturer, Model, State})
        view->horizontalHeader()->setSectionResizeMode(column, QHeaderView::Stretch);
    view->horizontalHeader()->setSectionResizeMode(Quantity, QHeaderView::Fixed);
    view->setColumnWidth(Quantity, 80);
}

void Load(QWidget* window, QTableView* view)
{
    const QString file = QFileDialog::getOpenFileName(
        window, QCoreApplication::translate("KUVO", "Choose an Excel file"), QDir::homePath(),
        QCoreApplication::translate("KUVO", "Excel files (*.xlsx)"));
    // An empty name means the dialog was cancelled, and the table is left untouched.
    if (file.isEmpty())
        return;
    std::string failure;
    const std::vector<KitDevice> records = AutoCAD_Get::GetExcelItemsFromDm(file.toUtf8().toStdString(), &failure);
    // Any failure text stops the load, even if records came back, so the current model is not
    // replaced.
    if (!failure.empty()) {
        // The list shown stays as it was, with what was placed from it.
        QMessageBox::warning(window, QStringLiteral("Load Excel"),
                             QStringLiteral("The device list could not be read from %1:\n%2")
                                 .arg(QDir::toNativeSeparators(file), FromUtf8(failure)));
        return;
    }
    std::vector<std::string> unread;
    Install(view, records, &unread);
    if (!unread.empty()) {
        QStringList reasons;
        // Each unread library path becomes one line of reasons, and the box then names the state
        // text that those rows show.
        for (const std::string& path : unread)
            reasons << FromUtf8(KitLines::UnreadReason(path));
        QMessageBox::warning(window, QStringLiteral("Load Excel"),
                             QStringLiteral("%1\nIts rows show \"%2\" and cannot be placed; load the list again to "
                                            "read them.")
                                 .arg(reasons.join(QLatin1Char('\n')), QString::fromLatin1(KitLines::kLibraryNotRead)));
    }
}

void AddSelected(QWidget* window, QTableView* view, const QList<QString>& filter)
{
    std::optional<KitDevice> row = GetSelectedDeviceDm(view);
    if (!row)
        return;
    // Each comparison of std::string with const char* compares text. Rows not in the database,
    // rows already done and kit lines return without a message.
    for (const char* blocked : {KitLines::kNotInDatabase, KitLines::kDone, kKit, kAdditionalToKit})
        if (row->state == blocked)
            return;
    // The row keeps no library path, so the path is derived again from the manufacturer to give
    // the reason.
    if (row->state == KitLines::kLibraryNotRead) {
        QMessageBox::warning(
            window, QStringLiteral("Add Device"),
            QStringLiteral("%1 %2 cannot be placed: its library was not read when the list was loaded.\n%3\n"
                           "Nothing was placed.")
                .arg(FromUtf8(row->manufacturer), FromUtf8(row->model),
                     FromUtf8(KitLines::UnreadReason(SqliteMethods::GetDatabasePath(row->manufacturer)))));
        return;
    }
    if (!KitLines::Remaining(*row)) {
        KitLines::WarnQuantity(window, *row);
        return;
    }
    {
        // The inner block ends the hider's lifetime before ShowOutcome runs, so the window is back
        // when the row's outcome is shown.
        HiddenWhileRunning hidden(window);
        KitLines::PlaceRemainder(*row, filter);
    }
    KitLines::ShowOutcome(view, State, Quantity, *row);
}

}  // namespace ExcelDeviceList

std::optional<KitDevice> GetSelectedDeviceDm(QTableView* view)
{
    using namespace ExcelDeviceList;
    // A negative row means there is no current row.
    const int row = KitLines::CurrentRow(view);
    if (row < 0)
        return std::nullopt;
    KitDevice record;
    record.manufacturer = KitLines::CellText(view, row, Manufacturer);
    record.model = KitLines::CellText(view, row, Model);
    record.state = KitLines::CellText(view, row, State);
    record.quantity = KitLines::CellText(view, row, Quantity);
    record.placed = KitLines::PlacedOf(view, row, Quantity);
    return record;
}
