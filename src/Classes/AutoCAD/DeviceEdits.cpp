// The device edit operations: change filters, add spaces, change connectors.
// Each places a new block of the device behind a picked one.
#include "Classes/AutoCAD/DeviceEdits.h"

#include "Classes/Attributes/CommonMethods.h"
#include "Classes/AutoCAD/CreateBlockDef.h"
#include "Classes/AutoCAD/CreateDevice.h"
#include "Classes/AutoCAD/CreateFeather.h"
#include "Classes/AutoCAD/DeviceLibrary.h"
#include "Classes/AutoCAD/DrawingScopes.h"
#include "Classes/EquipmentList/EquipmentListMethods.h"
#include "GUI/SqliteMethods/librarycontext.h"
#include "GUI/SqliteMethods/sqlitemethods.h"
#include "GUI/addspaces/addspaces.h"
#include "GUI/changefilters/changefilters.h"

#include <QFileInfo>

#include <algorithm>
#include <iterator>

namespace {

using Circle = CreateFeather::ConnectorCircle;

// The library row of an option by name: an exact match first, else one that
// differs only in ASCII case (the library's own rule for option names).
template <typename Option>
const Option* FindOption(const std::vector<Option>& rows, const std::string& name)
{
    // The exact pass runs over all rows first, so an exact name wins even when a row differing
    // only in case comes earlier.
    for (const Option& row : rows)
        if (row.OptName == name)
            return &row;
    const QString wanted = QString::fromStdString(name);
    for (const Option& row : rows)
        if (QString::fromStdString(row.OptName).compare(wanted, Qt::CaseInsensitive) == 0)
            return &row;
    // The pointer returned on a match points into rows and is valid only while that vector is
    // unchanged. Without a match in either pass it is nullptr, and the callers report the option
    // and skip it.
    return nullptr;
}

void SayOptionGone(const std::string& option, const Device& device)
{
    CommonMethods::PrintLine(QStringLiteral("\nThe option %1 of %2 %3 is no longer in the library; it is left out.")
                  .arg(QString::fromStdString(option), QString::fromStdString(device.Manuf),
                       QString::fromStdString(device.Mod)));
}

// The block's options as the library describes them now, in the block's order.
void CompleteOptions(Device& device, const EquipmentItem& item, DeviceEdits::OptionConnectors connectors)
{
    // Both option lists are rebuilt from library rows. Only the option names are taken from the
    // block, so the library's current details replace what the block recorded.
    const DeviceLibrary::ModelOptions library = DeviceLibrary::OptionsOf(device.Manuf, device.Mod);
    device.HardOptions.clear();
    device.SoftOptions.clear();
    for (const HardOption& read : item.HardOptions) {
        const HardOption* row = FindOption(library.hard, read.OptName);
        if (!row) {
            SayOptionGone(read.OptName, device);
            continue;
        }
        HardOption option = *row;
        // With AlreadyDrawn, the option's IN and OUT lists become "No", so only the device's own
        // lists carry connectors.
        if (connectors == DeviceEdits::OptionConnectors::AlreadyDrawn)
            option.INs = option.OUTs = "No";
        device.HardOptions.push_back(option);
    }
    for (const SoftOption& read : item.SoftOptions) {
        const SoftOption* row = FindOption(library.soft, read.OptName);
        if (!row) {
            SayOptionGone(read.OptName, device);
            continue;
        }
        device.SoftOptions.push_back(*row);
    }
}

bool LibraryFileExists(const std::string& manufacturer)
{
    const std::string path = SqliteMethods::GetDatabasePath(manufacturer);
    // An empty path and a path that is not a regular file both count as a missing library file.
    return !path.empty() && QFileInfo(QString::fromStdString(path)).isFile();
}

// The first pick of a change-filters or add-spaces run: a device block of the
// current drawing, read back. None when there is no drawing, nothing was picked
// (said) or the block cannot be placed again.
std::optional<Device> PickDevice(LibraryContext& library)
{
    // Without a drawing the function returns without a message; an empty pick, in contrast, is
    // reported.
    if (!DrawingScopes::CurrentDocument())
        return std::nullopt;
    const AcDbObjectId id = CommonMethods::SelectSingleBlockReference();
    if (id.isNull()) {
        acutPrintf(L"\nWrong selection. Operation stopped.\n");
        return std::nullopt;
    }
    return DeviceEdits::ReadPlacedDevice(id, library, DeviceEdits::OptionConnectors::FromLibrary);
}

// Markers of one side, in marking order.
std::vector<Circle> SideOf(const std::vector<Circle>& circles, int side)
{
    std::vector<Circle> out;
    // copy_if keeps the marking order within the side.
    std::copy_if(circles.begin(), circles.end(), std::back_inserter(out),
                 [side](const Circle& c) { return c.side == side; });
    return out;
}

// The connector list of the marked connectors of one side; "No" without any.
// False when a connector cannot be written (said on the command line).
bool MarkedList(AcDbBlockReference* block, const std::vector<Circle>& marks, std::string& list)
{
    QString text;
    for (const Circle& mark : marks) {
        const ConnectorInfo info = StaticGeometry::GetConnectorInfo(block, StaticGeometry::Point3dTo2d(mark.centre));
        QString refused;
        const QString entry = DeviceEdits::ConnectorEntry(info, &refused);
        if (entry.isEmpty()) {
            CommonMethods::PrintLine(QStringLiteral("\n") + refused + QStringLiteral(" Nothing was placed."));
            // The first connector that cannot be written stops the whole side. On false, list is
            // left as it was.
            return false;
        }
        // Entries are joined by a backslash, for example "XLR:1_In(1\XLR:1_In(2".
        if (!text.isEmpty())
            text += QLatin1Char('\\');
        text += entry;
    }
    // Without marks the list is "No", the same word the option rows use for no connectors.
    list = text.isEmpty() ? std::string("No") : text.toUtf8().toStdString();
    return true;
}

}  // namespace

namespace DeviceEdits {

std::optional<Device> ReadPlacedDevice(const AcDbObjectId& block, LibraryContext& library, OptionConnectors connectors)
{
    // A block whose item type is not "Device" gives no device, and nothing is printed here.
    const EquipmentItem item = EquipmentListMethods::HandleItem(block, library);
    if (item.Type != QLatin1String("Device"))
        return std::nullopt;

    const std::string manufacturer = item.Manufacturer.toUtf8().toStdString();
    const std::string model = item.Model.toUtf8().toStdString();
    if (!LibraryFileExists(manufacturer)) {
        CommonMethods::PrintLine(QStringLiteral("\nThe library has no file for the manufacturer \"%1\" of %2; nothing was placed.")
                      .arg(item.Manufacturer, item.Sysname));
        return std::nullopt;
    }
    // An empty manufacturer or model from GetDevice is taken to mean the model is not in the
    // library.
    Device device = library.GetDevice(manufacturer, model);
    if (device.Manuf.empty() || device.Mod.empty()) {
        CommonMethods::PrintLine(QStringLiteral("\nThe model \"%1\" of %2 is not in the library of %3; nothing was placed.")
                      .arg(item.Model, item.Sysname, item.Manufacturer));
        return std::nullopt;
    }
    // Sysname, location and IP come from the placed block, not from the library row.
    device.Sysname = item.Sysname.toUtf8().toStdString();
    device.Location = item.Location.toUtf8().toStdString();
    device.IP = item.IP.toUtf8().toStdString();
    CompleteOptions(device, item, connectors);
    return device;
}

void MergeOptionRows(Device& device)
{
    // Each option's connectors are appended to the device's own lists in option order, and the
    // option's lists are then set to "No", so no connector is listed twice.
    for (HardOption& option : device.HardOptions) {
        device.INs = MergeConnectorList(device.INs, option.INs);
        device.OUTs = MergeConnectorList(device.OUTs, option.OUTs);
        option.INs = option.OUTs = "No";
    }
}

QString ConnectorEntry(const ConnectorInfo& info, QString* refused)
{
    const QString type = QString::fromStdString(CommonMethods::AcStringToStdString(info.layer));
    const QString name = QString::fromStdString(CommonMethods::AcStringToStdString(info.connector));
    const QString label = QString::fromStdString(CommonMethods::AcStringToStdString(info.port));
    // The reason is written only when refused is non-null; the empty string returned is what
    // callers test for.
    auto refuse = [&](const QString& why) {
        if (refused)
            *refused = QStringLiteral("The connector \"%1\" (%2) %3; it cannot be written in a connector list.")
                           .arg(name, label, why);
        return QString();
    };
    // A name may not contain "(", ")" or "\", and a label may not contain ")" or "\". In the entry
    // format, "(" ends the name and "\" separates entries.
    static const QString kNameRefused = QStringLiteral("()\\");
    static const QString kLabelRefused = QStringLiteral(")\\");
    for (const QChar c : name)
        if (kNameRefused.contains(c))
            return refuse(QStringLiteral("has \"%1\" in its name").arg(c));
    for (const QChar c : label)
        if (kLabelRefused.contains(c))
            return refuse(QStringLiteral("has \"%1\" in its label").arg(c));
    // The connector type is the stub's layer name. An empty layer name, or one containing ":" or
    // "\", would break the "type:" prefix or the entry separator.
    if (type.isEmpty() || type.contains(QLatin1Char(':')) || type.contains(QLatin1Char('\\')))
        return refuse(QStringLiteral("lies on a layer that is no connector type"));
    // Layer "XLR", connector "In" and port "3" give "XLR:1_In(3".
    return type + QStringLiteral(":1_") + name + QLatin1Char('(') + label;
}

}  // namespace DeviceEdits

void CreateDevice::ChangeFiltersCommand()
{
    LibraryContext library;
    std::optional<Device> device = PickDevice(library);
    if (!device)
        return;
    QList<QString> types;
    {
        // The dialog lives only inside these braces and is gone before the device is drawn again.
        ChangeFilters dialog(nullptr);
        if (dialog.exec() != QDialog::Accepted)
            return;
        types = dialog.GetSelectedTypes();
    }
    DrawDevice(*device, types, false, device->HardOptions, device->SoftOptions, false, QStringLiteral("1"));
}

void CreateDevice::AddSpacesCommand()
{
    LibraryContext library;
    std::optional<Device> device = PickDevice(library);
    if (!device)
        return;
    // Folds the option connectors into the device lists before the dialog sees the device.
    DeviceEdits::MergeOptionRows(*device);
    AddSpaces dialog(*device, nullptr);
    dialog.exec();
}

void CreateDevice::ChangeConnectorsCommand()
{
    // The lock is taken before any picking, because MainNative draws its marks in model space.
    DrawingScopes::DocumentLock lock(DrawingScopes::CurrentDocument());
    if (!lock.locked())
        return;  // no drawing, or the host refused the lock: nothing changed

    std::vector<Circle> circles;
    // Declared after the lock, so it is destroyed first: the marks are erased while the document
    // is still locked.
    CreateFeather::MarkGuard marks(circles);  // every marker goes, whatever ends the run
    // The first pass draws with red 0, so its marks get side 1 (inputs). The second pass uses red
    // 255, so its marks get side 0 (outputs). A stub marked in the first pass and picked again in
    // the second loses its mark.
    CreateFeather::MainNative(0, 255, circles, L"Select the connectors on the input side and press Enter");
    CreateFeather::MainNative(255, 0, circles, L"Select the connectors on the output side and press Enter");

    const std::vector<Circle> inputs = SideOf(circles, 1);
    const std::vector<Circle> outputs = SideOf(circles, 0);
    if (inputs.empty() && outputs.empty())
        return;
    // Every marker is read against the block it lies on: markers on two blocks
    // would mix connectors of two devices.
    const AcDbObjectId blockId = circles.front().block;
    for (const Circle& c : circles) {
        if (c.block != blockId) {
            acutPrintf(L"\nThe marked connectors lie on more than one block; mark the connectors of one device. "
                       L"Nothing was placed.");
            return;
        }
    }

    LibraryContext library;
    std::optional<Device> device =
        DeviceEdits::ReadPlacedDevice(blockId, library, DeviceEdits::OptionConnectors::AlreadyDrawn);
    if (!device)
        return;
    {
        // The block is opened only for reading the connectors and is closed at the brace, before
        // DrawDevice.
        AcDbObjectPointer<AcDbBlockReference> block(blockId, AcDb::kForRead);
        if (block.openStatus() != Acad::eOk)
            return;
        // The marked lists replace the device's IN and OUT lists, and a side without marks becomes
        // "No". If the input list fails, the output list is never built.
        if (!MarkedList(block.object(), inputs, device->INs) || !MarkedList(block.object(), outputs, device->OUTs))
            return;
    }
    DrawDevice(*device, {}, false, device->HardOptions, device->SoftOptions, false, QStringLiteral("1"));
}
