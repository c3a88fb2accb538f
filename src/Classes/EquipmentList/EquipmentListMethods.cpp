#include "Classes/EquipmentList/EquipmentListMethods.h"

#include "Classes/Assignments/EquipmentAssignmentsMethods.h"
#include "Classes/Attributes/CommonMethods.h"
#include "Classes/AutoCAD/AutoCADLayers.h"
#include "Classes/AutoCAD/DrawingScopes.h"
#include "Classes/AutoCAD/StaticGeometry.h"
#include "Classes/CableList/CableListMethods.h"
#include "GUI/SqliteMethods/sqlitemethods.h"

#include <QHash>
#include <QMap>

#include <algorithm>
#include <cmath>
#include <exception>
#include <filesystem>
#include <map>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace {

const QString kNotFound = QStringLiteral("not_found");
const QString kNotDolvi = QStringLiteral("not_dolvi");
const QString kDevice = QStringLiteral("Device");
const QString kPatchPanel = QStringLiteral("Patch Panel");
const QString kTerminationPanel = QStringLiteral("Termination Panel");
const QString kRack = QStringLiteral("Rack");
const QString kRackSide = QStringLiteral("Rack Side");
const QString kHardOption = QStringLiteral("Hard Option");
const QString kSoftOption = QStringLiteral("Soft Option");
const QString kPanelConnector = QStringLiteral("Panel Connector");
const QString kNoDescription = QStringLiteral("Description");
const std::string kNameNotChanged = "dolvi_sysname_not_changed";

// More option attributes than any block carries; ends the reading of a damaged one.
constexpr int kMaxOptionNumber = 499;
// Drawing units per rack unit.
constexpr double kRackUnitHeight = 4.4;

// Numbers shown in the list: general format, six significant digits.
QString FormatNumber(double value)
{
    return QString::number(value, 'g', 6);
}

QString Attribute(AcDbBlockReference* reference, const wchar_t* tag)
{
    return CommonMethods::WideToQString(StaticGeometry::GetAttributeValue(reference, tag, true));
}

bool Carries(AcDbBlockReference* reference, const wchar_t* tag)
{
    return StaticGeometry::GetAttributeValue(reference, tag, true) != L"not_found";
}

std::string UpperAscii(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

struct PairHash {
    size_t operator()(const std::pair<std::string, std::string>& key) const
    {
        const size_t a = std::hash<std::string>()(key.first);
        return a ^ (std::hash<std::string>()(key.second) + 0x9e3779b97f4a7c15ULL + (a << 6) + (a >> 2));
    }
};
using TextPairMap = std::unordered_map<std::pair<std::string, std::string>, std::string, PairHash>;

// The library data one list build (or one reading of a block outside a build)
// needs, read when first asked for and dropped with the object: descriptions of
// models and options, dimensions of models, and the manufacturer names.
class LibrarySnapshot {
public:
    // The comment of the first library row of this manufacturer and model, in the
    // order the libraries are read; "Description" when there is none.
    QString DeviceDescription(const QString& manufacturer, const QString& model)
    {
        LoadDescriptions();
        const auto it = deviceComments_.find({manufacturer.toStdString(), model.toStdString()});
        return it == deviceComments_.end() ? kNoDescription : QString::fromStdString(it->second);
    }

    // The comment of the first option row (soft and hard together) of this
    // manufacturer with this option name; "Description" when there is none.
    QString OptionDescription(const QString& manufacturer, const QString& optionName)
    {
        LoadDescriptions();
        const auto it = optionComments_.find({manufacturer.toStdString(), optionName.toStdString()});
        return it == optionComments_.end() ? kNoDescription : QString::fromStdString(it->second);
    }

    // Dimensions of the first row of the manufacturer's library file whose model
    // matches without regard to ASCII case; zeros when there is none. Each file
    // is read once per snapshot.
    Dimensions DeviceDimensions(const QString& manufacturer, const QString& model)
    {
        const std::string maker = manufacturer.toStdString();
        auto file = dimensions_.find(maker);
        if (file == dimensions_.end())
            file = dimensions_.emplace(maker, ReadDimensions(maker)).first;
        const auto it = file->second.find(UpperAscii(model.toStdString()));
        return it == file->second.end() ? Dimensions{} : it->second;
    }

    // Library manufacturer names made of more than one word, longest first: the
    // "MODEL" text of a device cannot tell where such a name ends by itself.
    const std::vector<QString>& MultiWordManufacturers()
    {
        if (!manufacturersRead_) {
            manufacturersRead_ = true;
            namespace fs = std::filesystem;
            std::error_code ec;
            fs::directory_iterator it(fs::path(SqliteMethods::LibraryFolder()), ec);
            for (const fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
                if (it->path().extension() != ".xml")
                    continue;
                const QString name = QString::fromStdString(it->path().stem().string());
                if (name.contains(QLatin1Char(' '))
                    && name.split(QLatin1Char(' '), Qt::SkipEmptyParts).join(QLatin1Char(' ')) == name)
                    manufacturers_.push_back(name);
            }
            std::stable_sort(manufacturers_.begin(), manufacturers_.end(),
                             [](const QString& a, const QString& b) { return a.size() > b.size(); });
        }
        return manufacturers_;
    }

private:
    void LoadDescriptions()
    {
        if (descriptionsRead_)
            return;
        descriptionsRead_ = true;
        std::vector<DeviceCache> devices;
        std::vector<OptionCache> options;
        SqliteMethods::GetDatabaseCache(devices, options);
        // emplace keeps the first row of a key, as a walk in library order would.
        deviceComments_.reserve(devices.size());
        for (DeviceCache& row : devices)
            deviceComments_.emplace(std::make_pair(std::move(row.Manufacturer), std::move(row.Model)),
                                    std::move(row.Comment));
        optionComments_.reserve(options.size());
        for (OptionCache& row : options)
            optionComments_.emplace(std::make_pair(std::move(row.Manufacturer), std::move(row.OptName)),
                                    std::move(row.Comment));
    }

    // Every model of one library file with its dimensions, read in one query.
    static std::unordered_map<std::string, Dimensions> ReadDimensions(const std::string& manufacturer)
    {
        std::unordered_map<std::string, Dimensions> byModel;
        const std::string path = SqliteMethods::GetDatabasePath(manufacturer);
        if (path.empty())
            return byModel;
        // One text column per row (the access layer reads columns by name): the
        // three sizes first, then the model, which may hold anything. A row with
        // any size missing gives zeros for all three.
        static const std::string kSql =
            "SELECT ifnull(Width || char(31) || Height || char(31) || Depth, char(31) || char(31))"
            " || char(31) || Model AS DimensionRow FROM Full_Table WHERE Model IS NOT NULL";
        for (const std::string& row : SqliteMethods::ReturnList(path, kSql, "DimensionRow")) {
            const size_t a = row.find('\x1f');
            const size_t b = a == std::string::npos ? a : row.find('\x1f', a + 1);
            const size_t c = b == std::string::npos ? b : row.find('\x1f', b + 1);
            if (c == std::string::npos)
                continue;
            Dimensions d;
            d.Width = SqliteMethods::GetDouble(row.substr(0, a), 0);
            d.Height = SqliteMethods::GetDouble(row.substr(a + 1, b - a - 1), 0);
            d.Depth = SqliteMethods::GetDouble(row.substr(b + 1, c - b - 1), 0);
            byModel.emplace(UpperAscii(row.substr(c + 1)), d);
        }
        return byModel;
    }

    bool descriptionsRead_ = false;
    TextPairMap deviceComments_;
    TextPairMap optionComments_;
    bool manufacturersRead_ = false;
    std::vector<QString> manufacturers_;
    std::unordered_map<std::string, std::unordered_map<std::string, Dimensions>> dimensions_;
};

// What a reading of a block may use and where it leaves its traces.
enum class Detail {
    Full,      // every field, with library data and measured rack widths
    Identity,  // only what the edits match and write by: Sysname, Type, Location, IP, InRack
};
struct ReadContext {
    Detail detail = Detail::Full;
    LibrarySnapshot* library = nullptr;              // needed for Detail::Full
    std::vector<std::wstring>* connectors = nullptr;  // termination-panel types of a running build
};

// The list build that is running, if any: its library data and the termination
// panel types read so far. Set only for the length of one build.
struct BuildState {
    LibrarySnapshot library;
    std::vector<std::wstring> connectors;
};
BuildState* activeBuild = nullptr;

class ActiveBuild {
public:
    explicit ActiveBuild(BuildState* state) : previous_(activeBuild) { activeBuild = state; }
    ~ActiveBuild() { activeBuild = previous_; }
    ActiveBuild(const ActiveBuild&) = delete;
    ActiveBuild& operator=(const ActiveBuild&) = delete;

private:
    BuildState* previous_;
};

// Splits a device's "MODEL" text (manufacturer, a blank, model) into its two
// parts. Blanks are collapsed. A library manufacturer whose name has several
// words is kept whole when the text starts with it; otherwise the first word is
// the manufacturer.
std::pair<QString, QString> SplitModelText(const QString& text, LibrarySnapshot* library)
{
    const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return {QString(), QString()};
    const QString joined = parts.join(QLatin1Char(' '));
    if (library) {
        for (const QString& maker : library->MultiWordManufacturers()) {
            if (joined.size() > maker.size() + 1 && joined.startsWith(maker)
                && joined.at(maker.size()) == QLatin1Char(' '))
                return {maker, joined.mid(maker.size() + 1)};
        }
    }
    return {parts.first(), parts.mid(1).join(QLatin1Char(' '))};
}

EquipmentItem ReadDevice(const QString& sysname, AcDbBlockReference* reference, const ReadContext& context)
{
    EquipmentItem item;
    item.Sysname = sysname;
    item.Location = Attribute(reference, L"LOCATION");
    item.IP = Attribute(reference, L"IP");
    item.Type = kDevice;
    item.Quantity = QStringLiteral("1");
    item.InRack = Carries(reference, L"RACK");
    if (context.detail == Detail::Identity)
        return item;

    item.Power = Attribute(reference, L"POWER");
    const auto [manufacturer, model] = SplitModelText(Attribute(reference, L"MODEL"), context.library);
    item.Manufacturer = manufacturer;
    item.Model = model;
    item.Description = context.library->DeviceDescription(item.Manufacturer, item.Model);

    const std::string maker = item.Manufacturer.toStdString();
    const std::string modelText = item.Model.toStdString();
    for (int n = 1; n <= kMaxOptionNumber; ++n) {
        const std::wstring number = std::to_wstring(n);
        const std::wstring soft = StaticGeometry::GetAttributeValue(reference, (L"OPTION " + number).c_str(), false);
        const std::wstring hard =
            StaticGeometry::GetAttributeValue(reference, (L"HARD OPTION " + number).c_str(), false);
        const bool hasSoft = soft != L"not_found";
        const bool hasHard = hard != L"not_found";
        if (hasSoft) {
            SoftOption option;
            option.Manufacturer = maker;
            option.Model = modelText;
            option.OptName = CommonMethods::WideToQString(soft).toStdString();
            item.SoftOptions.append(option);
        }
        if (hasHard) {
            HardOption option;
            option.Manufacturer = maker;
            option.Model = modelText;
            option.OptName = CommonMethods::WideToQString(hard).toStdString();
            item.HardOptions.append(option);
        }
        if (!hasSoft && !hasHard)
            break;
    }
    return item;
}

EquipmentItem ReadPatchPanel(const QString& name, AcDbBlockReference* reference, const ReadContext& context)
{
    EquipmentItem item;
    item.Sysname = name;
    item.Type = kPatchPanel;
    item.Location = Attribute(reference, L"LOCATION");
    item.Quantity = QStringLiteral("1");
    item.InRack = Carries(reference, L"RACK");
    if (context.detail == Detail::Identity)
        return item;
    const QString quantity = Attribute(reference, L"QUANTITY");
    const QString type = Attribute(reference, L"TYPE");
    item.Height = Attribute(reference, L"PATCHHEIGHT");
    item.Width = Attribute(reference, L"PATCHWIDTH");
    item.Depth = Attribute(reference, L"PATCHDEPTH");
    item.Model = QStringLiteral("Patch Panel, Size is ") + quantity + QStringLiteral(", Depth is ") + item.Depth
                 + QStringLiteral(", Connectors: ") + type;
    return item;
}

EquipmentItem ReadTerminationPanel(const QString& name, AcDbBlockReference* reference, const ReadContext& context)
{
    EquipmentItem item;
    item.Sysname = name;
    item.Type = kTerminationPanel;
    item.Location = Attribute(reference, L"LOCATION");
    item.Quantity = QStringLiteral("1");
    item.InRack = Carries(reference, L"RACK");
    if (context.connectors) {
        // Rack filling draws a panel into a rack without its connector type: such
        // a drawing has no connector of its own, and counting it would list a
        // connector named "not_found".
        std::wstring type = StaticGeometry::GetAttributeValue(reference, L"TYPE", true);
        if (!(item.InRack && type == L"not_found"))
            context.connectors->push_back(std::move(type));
    }
    if (context.detail == Detail::Identity)
        return item;
    const QString description = Attribute(reference, L"FULL DESCRIPTION");
    item.Height = Attribute(reference, L"TERMHEIGHT");
    item.Width = Attribute(reference, L"TERMWIDTH");
    item.Depth = Attribute(reference, L"TERMDEPTH");
    item.Model = QStringLiteral("Term Panel with connectors:") + description + QStringLiteral(", depth is ") + item.Depth;
    return item;
}

EquipmentItem ReadRack(const QString& name, AcDbBlockReference* reference, const ReadContext& context)
{
    EquipmentItem item;
    item.Sysname = name;
    item.Type = Attribute(reference, L"RACKVIEW") == QLatin1String("SIDE") ? kRackSide : kRack;
    item.Quantity = QStringLiteral("1");
    if (context.detail == Detail::Identity)
        return item;
    const QString size = Attribute(reference, L"SIZE");
    item.Depth = Attribute(reference, L"DEPTH");
    const double width = StaticGeometry::GetXDistanceBetweenLines(reference);
    item.Model = QStringLiteral("Rack, width ") + FormatNumber(width) + QStringLiteral(", ") + size
                 + QStringLiteral(" units, depth ") + item.Depth;
    item.Width = FormatNumber(std::ceil(width));
    bool ok = false;
    const double units = size.toDouble(&ok);
    item.Height = FormatNumber((ok ? units : 0.0) * kRackUnitHeight);
    return item;
}

EquipmentItem ReadItem(const AcDbObjectId& id, const ReadContext& context)
{
    AcDbObjectPointer<AcDbBlockReference> reference(id, AcDb::kForRead);
    if (reference.openStatus() != Acad::eOk)
        return EquipmentItem();
    AcDbBlockReference* ref = reference.object();

    const std::wstring sysname = StaticGeometry::GetAttributeValue(ref, L"SYSNAME", true);
    if (sysname != L"not_found") {
        EquipmentItem item = ReadDevice(CommonMethods::WideToQString(sysname), ref, context);
        if (context.detail == Detail::Full) {
            const Dimensions d = context.library->DeviceDimensions(item.Manufacturer, item.Model);
            item.Width = FormatNumber(d.Width);
            item.Height = FormatNumber(d.Height);
            item.Depth = FormatNumber(d.Depth);
        }
        return item;
    }
    const std::wstring patch = StaticGeometry::GetAttributeValue(ref, L"PATCHNAME", true);
    if (patch != L"not_found")
        return ReadPatchPanel(CommonMethods::WideToQString(patch), ref, context);
    const std::wstring term = StaticGeometry::GetAttributeValue(ref, L"TERMNAME", true);
    if (term != L"not_found")
        return ReadTerminationPanel(CommonMethods::WideToQString(term), ref, context);
    const std::wstring rack = StaticGeometry::GetAttributeValue(ref, L"RACKNAME", true);
    if (rack != L"not_found")
        return ReadRack(CommonMethods::WideToQString(rack), ref, context);
    EquipmentItem item;
    item.Type = kNotDolvi;
    return item;
}

// A public handler: opens the reference itself and reads it like the block
// reader does, with the running build's data or with data of its own.
template <typename Reader>
EquipmentItem ReadWithHandler(const QString& name, const AcDbObjectId& id, Reader reader)
{
    AcDbObjectPointer<AcDbBlockReference> reference(id, AcDb::kForRead);
    if (reference.openStatus() != Acad::eOk)
        return EquipmentItem();
    LibrarySnapshot ownLibrary;
    ReadContext context;
    context.library = activeBuild ? &activeBuild->library : &ownLibrary;
    context.connectors = activeBuild ? &activeBuild->connectors : nullptr;
    return reader(name, reference.object(), context);
}

// ---- list builder steps

struct RowKey {
    QString manufacturer, model, sysname;
    bool operator==(const RowKey& o) const
    {
        return manufacturer == o.manufacturer && model == o.model && sysname == o.sysname;
    }
};
struct RowKeyHash {
    size_t operator()(const RowKey& k) const
    {
        return qHashMulti(0, k.manufacturer, k.model, k.sysname);
    }
};

bool IsListed(const EquipmentItem& item)
{
    if (item.Type.isEmpty() || item.Type == kNotDolvi || item.Type == kRackSide)
        return false;
    // Panels drawn inside rack elevations are not equipment of their own.
    return !(item.InRack && item.Type.contains(QLatin1String("Panel")));
}

// One row per distinct block, the first reference in model-space order giving it.
std::vector<EquipmentItem> KeepListedBlocks(const std::vector<AcDbObjectId>& ids, BuildState& state)
{
    ReadContext context;
    context.library = &state.library;
    context.connectors = &state.connectors;
    std::vector<EquipmentItem> rows;
    rows.reserve(ids.size());
    std::unordered_set<RowKey, RowKeyHash> kept;
    kept.reserve(ids.size());
    for (const AcDbObjectId& id : ids) {
        EquipmentItem item = ReadItem(id, context);
        if (!IsListed(item))
            continue;
        if (!kept.insert({item.Manufacturer, item.Model, item.Sysname}).second)
            continue;
        rows.push_back(std::move(item));
    }
    return rows;
}

// The rows in list order, each device followed by a row per hard option and
// then a row per soft option.
QList<EquipmentItem> ExpandOptions(std::vector<EquipmentItem>& rows, LibrarySnapshot& library)
{
    qsizetype total = 0;
    for (const EquipmentItem& row : rows)
        total += 1 + (row.Type == kDevice ? row.HardOptions.size() + row.SoftOptions.size() : 0);
    QList<EquipmentItem> expanded;
    expanded.reserve(total);
    auto addOption = [&](const QString& type, const std::string& manufacturer, const std::string& name) {
        EquipmentItem option;
        option.Type = type;
        option.Manufacturer = QString::fromStdString(manufacturer);
        option.Model = QString::fromStdString(name);
        option.Description = library.OptionDescription(option.Manufacturer, option.Model);
        expanded.append(std::move(option));
    };
    for (EquipmentItem& row : rows) {
        const bool device = row.Type == kDevice;
        const QList<HardOption> hard = device ? row.HardOptions : QList<HardOption>();
        const QList<SoftOption> soft = device ? row.SoftOptions : QList<SoftOption>();
        expanded.append(std::move(row));
        for (const HardOption& o : hard)
            addOption(kHardOption, o.Manufacturer, o.OptName);
        for (const SoftOption& o : soft)
            addOption(kSoftOption, o.Manufacturer, o.OptName);
    }
    return expanded;
}

void AppendPanelConnectorRows(QList<EquipmentItem>& list, const std::vector<std::wstring>& connectors)
{
    std::map<std::wstring, int> counts;  // code-point order of the type texts
    for (const std::wstring& type : connectors)
        ++counts[type];
    for (const auto& [type, count] : counts) {
        EquipmentItem row;
        row.Type = kPanelConnector;
        row.Model = CommonMethods::WideToQString(type);
        row.Quantity = QString::number(count);
        list.append(std::move(row));
    }
}

// Rows merged by manufacturer, model and description; integer quantities add up,
// and the first row of a key keeps its other fields.
QList<EquipmentItem> SummarizeAssignments(const QList<EquipmentItem>& rows)
{
    std::map<QString, EquipmentItem> byKey;  // QString ordering: UTF-16 code units
    for (const EquipmentItem& row : rows) {
        const QString key = row.Manufacturer + QLatin1Char('|') + row.Model + QLatin1Char('|') + row.Description;
        auto it = byKey.find(key);
        if (it == byKey.end()) {
            byKey.emplace(key, row);
            continue;
        }
        bool keptOk = false, rowOk = false;
        const qlonglong kept = it->second.Quantity.toLongLong(&keptOk, 10);
        const qlonglong added = row.Quantity.toLongLong(&rowOk, 10);
        if (keptOk && rowOk)
            it->second.Quantity = QString::number(kept + added);
    }
    QList<EquipmentItem> result;
    result.reserve(static_cast<qsizetype>(byKey.size()));
    for (auto& entry : byKey)
        result.append(std::move(entry.second));
    return result;
}

void AppendAssignmentRows(QList<EquipmentItem>& list)
{
    const QList<Assignment> assignments = EquipmentAssignmentsMethods::GetAssignmentsFromDrawing();
    const std::string path = SqliteMethods::ParametersDatabasePath();
    SqliteMethods::CheckIfTableExistsAssignments(path);
    SqliteMethods::CheckIfTableExistsDeviceAssignments(path);
    const std::vector<DeviceAssignment> templates = SqliteMethods::LoadDeviceAssignments(path, std::string());

    // "Manufacturer Model Description" of each template -> its first row.
    QHash<QString, size_t> byText;
    byText.reserve(static_cast<qsizetype>(templates.size()));
    for (size_t i = 0; i < templates.size(); ++i) {
        const DeviceAssignment& d = templates[i];
        const QString text = QString::fromStdString(d.Manufacturer + " " + d.Model + " " + d.Description);
        if (!byText.contains(text))
            byText.insert(text, i);
    }

    QList<EquipmentItem> rows;
    rows.reserve(assignments.size());
    for (const Assignment& a : assignments) {
        EquipmentItem row;
        const auto found = byText.constFind(a.Description);
        if (found != byText.constEnd()) {
            const DeviceAssignment& d = templates[found.value()];
            row.Type = QString::fromStdString(d.Family);
            row.Manufacturer = QString::fromStdString(d.Manufacturer);
            row.Model = QString::fromStdString(d.Model);
            row.Description = QString::fromStdString(d.Description);
            row.Quantity = QStringLiteral("1");
        } else {
            row.Type = a.Family;
            row.Description = a.Description;
            row.Quantity = a.Quantity;
        }
        rows.append(std::move(row));
    }
    list.append(SummarizeAssignments(rows));
}

void NumberRows(QList<EquipmentItem>& list)
{
    int counter = 1;
    int sub = 1;
    QString base;
    for (EquipmentItem& row : list) {
        if (row.Type == kHardOption || row.Type == kSoftOption) {
            row.Number = base + QLatin1Char('.') + QString::number(sub);
            ++sub;
        } else {
            row.Number = QString::asprintf("%05d.0", counter);
            base = QString::asprintf("%05d", counter);
            sub = 1;
            ++counter;
        }
    }
}

// ---- edits

// One block reference as the edits see it.
struct FoundBlock {
    AcDbObjectId id;
    EquipmentItem item;  // identity fields only
};

// Every block of the program in space (null: model space), read once. False when
// the space cannot be read.
bool ScanBlocks(AcDbBlockTableRecord* space, std::vector<FoundBlock>& blocks)
{
    std::vector<AcDbObjectId> ids;
    if (EquipmentListMethods::GetAllBlockReferences(ids, space) != Acad::eOk)
        return false;
    ReadContext context;
    context.detail = Detail::Identity;
    blocks.reserve(ids.size());
    for (const AcDbObjectId& id : ids) {
        EquipmentItem item = ReadItem(id, context);
        if (item.Type.isEmpty() || item.Type == kNotDolvi)
            continue;
        blocks.push_back({id, std::move(item)});
    }
    return true;
}

// A row's blocks: same name and type; the side view belongs to a rack row.
bool BelongsToRow(const EquipmentItem& block, const EquipmentItem& row)
{
    if (block.Sysname != row.Sysname)
        return false;
    return block.Type == row.Type || (row.Type == kRack && block.Type == kRackSide);
}

const wchar_t* NameTag(const QString& type)
{
    if (type == kDevice)
        return L"SYSNAME";
    if (type.contains(QLatin1String("Patch")))
        return L"PATCHNAME";
    if (type.contains(QLatin1String("Termination")))
        return L"TERMNAME";
    if (type.contains(QLatin1String("Rack")))
        return L"RACKNAME";
    return nullptr;
}

void PrintTakenName(const QString& name)
{
    const std::vector<wchar_t> text = CommonMethods::QStringToWCharBuffer(name);
    acutPrintf(L"\nThe name \"%ls\" is already used in the drawing. Rename stopped.\n", text.data());
}

}  // namespace

// ---------------------------------------------------------------- block reader

Acad::ErrorStatus EquipmentListMethods::GetAllBlockReferences(std::vector<AcDbObjectId>& ids,
                                                              AcDbBlockTableRecord* space)
{
    ids.clear();
    DrawingScopes::OpenedObject<AcDbBlockTableRecord> ownSpace;
    if (!space) {
        AcDbHostApplicationServices* services = acdbHostApplicationServices();
        AcDbDatabase* db = services ? services->workingDatabase() : nullptr;
        if (!db)
            return Acad::eNoDatabase;
        Acad::ErrorStatus es = Acad::eOk;
        ownSpace = DrawingScopes::OpenModelSpace(db, AcDb::kForRead, &es);
        if (!ownSpace)
            return es;
        space = ownSpace.get();
    }
    AcDbBlockTableRecordIterator* rawIterator = nullptr;
    const Acad::ErrorStatus es = space->newIterator(rawIterator);
    std::unique_ptr<AcDbBlockTableRecordIterator> iterator(rawIterator);
    if (es != Acad::eOk || !iterator)
        return es != Acad::eOk ? es : Acad::eNullObjectPointer;
    for (iterator->start(); !iterator->done(); iterator->step()) {
        AcDbObjectId id;
        if (iterator->getEntityId(id) != Acad::eOk)
            continue;
        AcDbObjectPointer<AcDbEntity> entity(id, AcDb::kForRead);
        if (entity.openStatus() == Acad::eOk && entity->isKindOf(AcDbBlockReference::desc()))
            ids.push_back(id);
    }
    return Acad::eOk;
}

EquipmentItem EquipmentListMethods::HandleItem(const AcDbObjectId& id)
{
    if (activeBuild) {
        ReadContext context;
        context.library = &activeBuild->library;
        context.connectors = &activeBuild->connectors;
        return ReadItem(id, context);
    }
    // Outside a build the library is read afresh for this one block.
    LibrarySnapshot library;
    ReadContext context;
    context.library = &library;
    return ReadItem(id, context);
}

EquipmentItem EquipmentListMethods::HandleDevice(const QString& sysname, const AcDbObjectId& id)
{
    return ReadWithHandler(sysname, id, ReadDevice);
}

EquipmentItem EquipmentListMethods::HandlePatchPanel(const QString& name, const AcDbObjectId& id)
{
    return ReadWithHandler(name, id, ReadPatchPanel);
}

EquipmentItem EquipmentListMethods::HandleTerminationPanel(const QString& name, const AcDbObjectId& id)
{
    return ReadWithHandler(name, id, ReadTerminationPanel);
}

EquipmentItem EquipmentListMethods::HandleRack(const QString& name, const AcDbObjectId& id)
{
    return ReadWithHandler(name, id, ReadRack);
}

// ---------------------------------------------------------------- list builder

QList<EquipmentItem> EquipmentListMethods::GetEquipmentListFromDrawing()
{
    BuildState state;
    ActiveBuild running(&state);

    std::vector<EquipmentItem> rows;
    std::vector<AcDbObjectId> ids;
    if (GetAllBlockReferences(ids, nullptr) == Acad::eOk)
        rows = KeepListedBlocks(ids, state);
    // Stable, so rows with the same name keep their drawing order from build to build.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const EquipmentItem& a, const EquipmentItem& b) { return a.Sysname < b.Sysname; });
    QList<EquipmentItem> list = ExpandOptions(rows, state.library);
    AppendPanelConnectorRows(list, state.connectors);
    AppendAssignmentRows(list);
    NumberRows(list);
    return list;
}

// ---------------------------------------------------------------- edits

bool EquipmentListMethods::UpdateEquipmentItem(EquipmentItem item, std::string newName)
{
    return UpdateEquipmentItems({Rename{std::move(item), std::move(newName)}}).front();
}

std::vector<bool> EquipmentListMethods::UpdateEquipmentItems(const std::vector<Rename>& rows)
{
    std::vector<bool> updated(rows.size(), false);
    AcApDocument* doc = acDocManager ? acDocManager->curDocument() : nullptr;
    if (!doc)
        return updated;
    DrawingScopes::DocumentLock lock(doc);
    if (!lock.locked())
        return updated;
    try {
        AutoCADLayers::AddDefaultLayers();

        // Names are converted before anything changes, so a text that cannot be
        // converted stops the edit with the drawing untouched.
        std::vector<AcString> newNames;
        newNames.reserve(rows.size());
        for (const Rename& row : rows)
            newNames.push_back(row.newName == kNameNotChanged ? AcString()
                                                               : AcString(CommonMethods::Utf8ToWstring(row.newName)));

        std::vector<FoundBlock> blocks;
        if (!ScanBlocks(nullptr, blocks))
            return updated;

        // Decide every row against the names the blocks carry as the rows before
        // it take effect, then change the labels in one go and write the blocks.
        std::vector<QString> names;
        names.reserve(blocks.size());
        for (const FoundBlock& b : blocks)
            names.push_back(b.item.Sysname);
        std::vector<std::vector<size_t>> blocksOfRow(rows.size());
        QMap<QString, QString> labelRenames;
        for (size_t r = 0; r < rows.size(); ++r) {
            const EquipmentItem& row = rows[r].item;
            std::vector<size_t>& mine = blocksOfRow[r];
            for (size_t i = 0; i < blocks.size(); ++i)
                if (BelongsToRow(blocks[i].item, row))
                    mine.push_back(i);
            if (rows[r].newName != kNameNotChanged) {
                const QString newName = QString::fromStdString(rows[r].newName);
                // A name another block already carries would merge two pieces of
                // equipment into one row and their cable labels into one set.
                bool taken = false;
                for (size_t i = 0; i < blocks.size() && !taken; ++i)
                    taken = names[i] == newName && std::find(mine.begin(), mine.end(), i) == mine.end();
                if (taken) {
                    PrintTakenName(newName);
                    mine.clear();
                    continue;
                }
                for (const size_t i : mine)
                    names[i] = newName;
                if (!mine.empty() && row.Sysname != newName)
                    labelRenames.insert(row.Sysname, newName);
            }
            updated[r] = true;
        }

        if (labelRenames.size() == 1)
            CableListMethods::ReplaceMTextPrefixByVariable(
                CommonMethods::formatQStringToAcString(labelRenames.firstKey()),
                CommonMethods::formatQStringToAcString(labelRenames.first()));
        else if (!labelRenames.isEmpty())
            CableListMethods::ReplaceMTextPrefixesByVariable(labelRenames);

        for (size_t r = 0; r < rows.size(); ++r) {
            const bool rename = rows[r].newName != kNameNotChanged;
            const std::vector<wchar_t> location = CommonMethods::QStringToWCharBuffer(rows[r].item.Location);
            const std::vector<wchar_t> ip = CommonMethods::QStringToWCharBuffer(rows[r].item.IP);
            for (const size_t i : blocksOfRow[r]) {
                AcDbObjectPointer<AcDbBlockReference> reference(blocks[i].id, AcDb::kForWrite);
                if (reference.openStatus() != Acad::eOk)
                    continue;
                StaticGeometry::SetAttributeValue(reference.object(), L"LOCATION", location.data());
                StaticGeometry::SetAttributeValue(reference.object(), L"IP", ip.data());
                if (rename)
                    if (const wchar_t* tag = NameTag(blocks[i].item.Type))
                        StaticGeometry::SetAttributeValue(reference.object(), tag, newNames[r].constPtr());
            }
        }
    } catch (const std::exception& e) {
        acutPrintf(L"\nException in UpdateEquipmentItem: %hs", e.what());
        std::fill(updated.begin(), updated.end(), false);
    } catch (...) {
        acutPrintf(L"\nUnknown non-std exception in UpdateEquipmentItem.");
        std::fill(updated.begin(), updated.end(), false);
    }
    return updated;
}

void EquipmentListMethods::UpdateLocationInItems(EquipmentItem, QString newName, QString oldName)
{
    AcApDocument* doc = acDocManager ? acDocManager->curDocument() : nullptr;
    if (!doc)
        return;
    DrawingScopes::DocumentLock lock(doc);
    if (!lock.locked())
        return;
    std::vector<FoundBlock> blocks;
    if (!ScanBlocks(nullptr, blocks))
        return;
    for (const FoundBlock& b : blocks) {
        QString location;
        if (!CommonMethods::ReplaceLocationName(b.item.Location, oldName, newName, location))
            continue;
        AcDbObjectPointer<AcDbBlockReference> reference(b.id, AcDb::kForWrite);
        if (reference.openStatus() != Acad::eOk)
            continue;
        const std::vector<wchar_t> text = CommonMethods::QStringToWCharBuffer(location);
        StaticGeometry::SetAttributeValue(reference.object(), L"LOCATION", text.data());
    }
}

void EquipmentListMethods::RemoveEquipmentItem(EquipmentItem item, bool inRackOnly, AcDbBlockTableRecord* space)
{
    RemoveEquipmentItems({item}, inRackOnly, space);
}

void EquipmentListMethods::RemoveEquipmentItems(const QList<EquipmentItem>& items, bool inRackOnly,
                                                AcDbBlockTableRecord* space)
{
    AcApDocument* doc = acDocManager ? acDocManager->curDocument() : nullptr;
    if (!doc)
        return;
    DrawingScopes::DocumentLock lock(doc);
    if (!lock.locked())
        return;
    std::vector<FoundBlock> blocks;
    if (!ScanBlocks(space, blocks))
        return;
    for (const FoundBlock& b : blocks) {
        if (inRackOnly && !b.item.InRack)
            continue;
        const bool matches = std::any_of(items.begin(), items.end(),
                                         [&](const EquipmentItem& row) { return BelongsToRow(b.item, row); });
        if (!matches)
            continue;
        AcDbObjectPointer<AcDbBlockReference> reference(b.id, AcDb::kForWrite);
        if (reference.openStatus() != Acad::eOk)
            continue;
        if (reference->erase(true) == Acad::eOk)
            reference->recordGraphicsModified(true);
    }
}
