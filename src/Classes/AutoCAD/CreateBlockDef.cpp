#include "Classes/AutoCAD/CreateBlockDef.h"

#include "Classes/Attributes/CommonMethods.h"
#include "Classes/AutoCAD/AutoCADLayers.h"
#include "Classes/AutoCAD/DeviceLibrary.h"
#include "Classes/AutoCAD/DrawingScopes.h"
#include "GUI/SqliteMethods/sqlitemethods.h"
#include "GUI/appsettings.h"
#include "GUI/blockcalculations.h"
#include "GUI/options/options.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>

using DrawingScopes::OpenedObject;

namespace {

using EntityList = std::vector<std::unique_ptr<AcDbEntity>>;

// Settings beyond this many drawing units are typing slips, not blocks anyone
// draws; they would make blocks the host cannot show and loops that never end.
// Below one whole unit (zero or negative after truncation) they would mirror the
// block: inputs on the right, stubs pointing inward. A half width below two puts
// the input port names (one unit inside the left border) on or right of the insertion
// point, where the connector reader takes them for the output side's.
constexpr double kLargestSetting = 1000.0;
constexpr double kSmallestSetting = 1.0;
constexpr double kSmallestHalfWidth = 2.0;
constexpr double kDefaultBlockWidth = 16.0;
constexpr double kDefaultSpaceHeight = 4.0;

double SaneSetting(double value, double fallback, double smallest = kSmallestSetting)
{
    return std::isfinite(value) && value >= smallest && value <= kLargestSetting ? value : fallback;
}

// The three settings that shape a device block, read once per build.
struct BlockSettings {
    int halfWidth = 16;  // W
    int pitch = 4;       // h
    bool firstLastSpace = false;

    int rowOffset() const { return firstLastSpace ? pitch - 4 : 0; }
    double rowY(int row) const { return -6.0 - row * pitch - rowOffset(); }

    static BlockSettings Read()
    {
        AppSettings settings;
        BlockSettings s;
        s.halfWidth =
            static_cast<int>(std::trunc(SaneSetting(settings.blockWidth(), kDefaultBlockWidth, kSmallestHalfWidth)));
        s.pitch = static_cast<int>(std::trunc(SaneSetting(settings.spaceHeight(), kDefaultSpaceHeight)));
        s.firstLastSpace = settings.addFirstLastSpace();
        return s;
    }
};

// The options the user picks in the dialog, in library order, each as many times
// as it was picked. A dialog closed without "Ok" picks nothing.
// An option is one name: a name the library lists more than once for the model
// (two revisions of a card, rows copied twice) is offered once, and each pick
// of it places the first of its rows. A picked name that is no option
// of the model (the lists let the user edit their rows) places nothing; the
// user is told, once for each such name, and the placement goes on.
template <typename Option>
std::vector<Option> AskOptions(const std::vector<Option>& library, const Device& device, bool hard)
{
    std::vector<Option> chosen;
    if (library.empty())
        return chosen;
    QList<QString> names;
    std::vector<const Option*> firstRows;
    QSet<QString> listed;
    for (const Option& option : library) {
        const QString name = QString::fromStdString(option.OptName);
        if (listed.contains(name))
            continue;
        listed.insert(name);
        names << name;
        firstRows.push_back(&option);
    }
    QList<QString> picked;
    {
        Options dialog(names, QString::fromStdString(device.Manuf), hard, nullptr);
        if (dialog.exec() == QDialog::Accepted)
            picked = dialog.getSelectedOptions();
    }
    QHash<QString, qsizetype> times;
    for (const QString& name : picked)
        ++times[name];
    for (qsizetype i = 0; i < names.size(); ++i) {
        const qsizetype count = times.take(names[i]);
        for (qsizetype k = 0; k < count; ++k)
            chosen.push_back(*firstRows[static_cast<size_t>(i)]);
    }
    for (const QString& name : picked) {
        if (!times.remove(name))
            continue;  // an option of the model, or said already
        CommonMethods::PrintLine(QStringLiteral("\nThe option \"%1\" is not an option of %2; it was not placed.")
                                     .arg(name, QString::fromStdString(device.Mod)));
    }
    return chosen;
}

// Adds the chosen hard options' connectors to the device copy and gives the sum
// of their powers. A power that is not a number adds nothing and is reported.
double MergeHardOptions(Device& device, const std::vector<HardOption>& options)
{
    double power = 0;
    for (const HardOption& option : options) {
        device.INs = MergeConnectorList(device.INs, option.INs);
        device.OUTs = MergeConnectorList(device.OUTs, option.OUTs);
        const double value = SqliteMethods::GetDouble(option.Power, std::nan(""));
        if (std::isnan(value)) {
            const std::wstring name = CommonMethods::Utf8ToWstring(option.OptName);
            acutPrintf(L"\nThe power of the option %ls is not a number; it is not counted.", name.c_str());
            continue;
        }
        power += value;
    }
    return power;
}

// The signal types of the connectors a list draws, each once, in sorted order.
std::vector<std::string> ConnectorTypes(const QList<Connector>& connectors)
{
    std::set<std::string> types;
    for (const Connector& c : connectors)
        types.insert(c.Type.toUtf8().toStdString());
    return {types.begin(), types.end()};
}

// The layers of the connector types that the chosen hard options bring, made as
// the placement makes the device's own: otherwise their rows fall on layer "0".
void AddOptionLayers(const std::vector<HardOption>& options, const QList<QString>& filter)
{
    std::set<std::string> types;
    for (const HardOption& option : options) {
        for (const std::string* list : {&option.INs, &option.OUTs}) {
            if (*list == "No" || list->empty())
                continue;
            for (const std::string& type : ConnectorTypes(BlockCalculations::GetConnectors(QString::fromStdString(*list), filter)))
                types.insert(type);
        }
    }
    if (!types.empty())
        AutoCADLayers::AddCustomLayers({types.begin(), types.end()});
}

int ConnectorCount(const Connector& connector)
{
    bool ok = false;
    const int count = connector.Count.toInt(&ok);
    if (!ok)
        throw BlockBuildError("the connector " + connector.Name.toStdString() + " has a count of " +
                              connector.Count.toStdString() + ", which cannot be drawn");
    return count;
}

// The rows of one side: type text, description and stub per physical connector.
void AddConnectorRows(EntityList& entities, const QList<Connector>& connectors, bool input,
                      const BlockSettings& settings)
{
    const double W = settings.halfWidth;
    const std::string side = input ? "IN" : "OUT";
    int row = 0;
    for (const Connector& connector : connectors) {
        if (BlockCalculations::IsSpacer(connector)) {
            ++row;
            continue;
        }
        const int count = ConnectorCount(connector);
        const std::string type = connector.Type.toUtf8().toStdString();
        const std::string name = connector.Name.toUtf8().toStdString();
        const std::string label = connector.Label.toUtf8().toStdString();
        for (int j = 1; j <= count; ++j) {
            const double y = settings.rowY(row);
            const std::string description = count == 1 ? label : label + " " + formatNumber(j, 2);
            const AcGePoint3d typeAt(input ? -W - 1 : W + 1, y + 0.5, 0);
            const AcGePoint3d noteAt(input ? 1 - W : W - 1, y - 0.6, 0);
            entities.emplace_back(AddAttributeDefinition(type, 1.6, typeAt, side, name, name, "Type"));
            entities.emplace_back(
                AddAttributeDefinition(type + "_Note", 1.8, noteAt, side, label, description, "Description"));
            for (AcDbEntity* stub :
                 ConnectorLines(connector.Type, QString::fromStdString(side), row, settings.pitch, W))
                entities.emplace_back(stub);
            ++row;
        }
    }
}

AcDbEntity* BorderLine(double x1, double y1, double x2, double y2)
{
    auto line = std::make_unique<AcDbLine>(AcGePoint3d(x1, y1, 0), AcGePoint3d(x2, y2, 0));
    line->setLayer(L"Device_Border", true, false);
    line->setLineWeight(AcDb::kLnWtByLayer, true);
    return line.release();
}

AcDbEntity* Variable(const AcGePoint3d& at, const std::string& layer, const std::string& tag,
                     const std::string& text, double height, bool invisible)
{
    return CommonMethods::AttributeAdd(at, layer, tag, text, height, invisible);
}

// Every entity of the definition, in append order, before anything reaches the
// drawing: a failure here leaves the drawing untouched.
EntityList BuildEntities(AcDbDatabase* db, const Device& device, const QList<QString>& filter,
                         const std::vector<HardOption>& hard, const std::vector<SoftOption>& soft,
                         double optionPower)
{
    const BlockSettings settings = BlockSettings::Read();
    // Connector lists the reader refuses (an entry asking for more connectors
    // than one entry may hold, or more connectors in all lists together, the
    // options' merged in, than one device may have) end the build with the
    // reader's reason.
    const QString refusal = BlockCalculations::ConnectorsRefusal(
        {QString::fromStdString(device.INs), QString::fromStdString(device.OUTs)});
    if (!refusal.isEmpty())
        throw BlockBuildError(refusal.toStdString());
    QString error;
    const QList<Connector> inputs = BlockCalculations::GetConnectors(QString::fromStdString(device.INs), filter, &error);
    if (!error.isEmpty())
        throw BlockBuildError(error.toStdString());
    const QList<Connector> outputs = BlockCalculations::GetConnectors(QString::fromStdString(device.OUTs), filter, &error);
    if (!error.isEmpty())
        throw BlockBuildError(error.toStdString());
    const double W = settings.halfWidth;
    const int h = settings.pitch;
    const int n = BlockCalculations::BlockHeight(inputs, outputs, false);
    const double H = static_cast<double>(h) * n + 8 + (settings.firstLastSpace ? h - 4 : 4 - h);

    EntityList entities;
    entities.emplace_back(BorderLine(-W, 2 - H, W, 2 - H));
    entities.emplace_back(BorderLine(W, 2 - H, W, 2));
    entities.emplace_back(BorderLine(W, 2, -W, 2));
    entities.emplace_back(BorderLine(-W, 2, -W, 2 - H));

    AddConnectorRows(entities, inputs, true, settings);
    AddConnectorRows(entities, outputs, false, settings);
    for (AcDbEntity* text : mod_manuf_attribute(db, device))
        entities.emplace_back(text);

    const AcGePoint3d below(0, -H - 11, 0);
    entities.emplace_back(Variable({0, 3, 0}, "Device_Sysname", "SYSNAME", device.Sysname, 2.5, false));
    entities.emplace_back(Variable({0, -H - 1, 0}, "Comment", "LOCATION", device.Location, 2, false));
    entities.emplace_back(Variable({0, -H - 4, 0}, "Comment", "IP", device.IP, 2, false));
    entities.emplace_back(Variable(below, "Comment", "MODEL", device.Manuf + " " + device.Mod, 2, true));
    for (size_t k = 0; k < hard.size(); ++k)
        entities.emplace_back(
            Variable(below, "Comment", "HARD OPTION " + std::to_string(k + 1), hard[k].OptName, 2, true));
    for (size_t k = 0; k < soft.size(); ++k)
        entities.emplace_back(Variable(below, "Comment", "OPTION " + std::to_string(k + 1), soft[k].OptName, 2, true));
    const QString power = QString::number(device.Power + optionPower, 'g', 6) + QStringLiteral(" W");
    entities.emplace_back(Variable({0, -H + 2.5, 0}, "Comment", "POWER", power.toStdString(), 2, false));
    entities.emplace_back(Variable({0, -H - 2, 0}, "Comment", "USER", device.User, 2, true));
    return entities;
}

// A new block record that is taken out of the drawing again unless the build
// completes: a failed build leaves no half-filled definition behind.
class NewRecord {
public:
    explicit NewRecord(AcDbBlockTableRecord* record) : record_(record) {}
    ~NewRecord()
    {
        if (!record_)
            return;
        if (!committed_)
            record_->erase();
        record_->close();
    }
    AcDbBlockTableRecord* operator->() const { return record_; }
    AcDbObjectId commit()
    {
        committed_ = true;
        return record_->objectId();
    }
    NewRecord(const NewRecord&) = delete;
    NewRecord& operator=(const NewRecord&) = delete;

private:
    AcDbBlockTableRecord* record_;
    bool committed_ = false;
};

}  // namespace

QString DeviceBlockBaseName(const std::string& manufacturer, const std::string& model)
{
    // The characters the host refuses in symbol names, and control characters.
    static const QString refused = QStringLiteral("<>/\\\":;?*|,=`");
    QString base = QString::fromStdString(manufacturer) + QLatin1Char('_') + QString::fromStdString(model);
    for (QChar& c : base) {
        if (refused.contains(c) || c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = QLatin1Char('_');
    }
    // Room for the running number within the host's 255 characters.
    constexpr qsizetype kLongestBase = 240;
    if (base.size() > kLongestBase)
        base.truncate(kLongestBase);
    return base;
}

AcDbObjectId createBlockDef(AcDbDatabase* db, Device device, QList<QString> filter,
                            std::vector<HardOption> hardOptions, std::vector<SoftOption> softOptions,
                            bool askOptions)
{
    if (!db)
        throw BlockBuildError("there is no drawing to build the block in");
    if (device.Manuf.empty() || device.Mod.empty())
        throw BlockBuildError("the device has no manufacturer or no model");

    // 1-2. The options: chosen in the dialogs among the model's library options, or given.
    if (askOptions) {
        const DeviceLibrary::ModelOptions library = DeviceLibrary::OptionsOf(device.Manuf, device.Mod);
        hardOptions = AskOptions(library.hard, device, true);
        softOptions = AskOptions(library.soft, device, false);
    }

    // 3. The hard options add their connectors and power to this copy of the device.
    const double optionPower = MergeHardOptions(device, hardOptions);
    AddOptionLayers(hardOptions, filter);

    // 5-9. Every entity first, so that nothing reaches the drawing when one fails.
    EntityList entities = BuildEntities(db, device, filter, hardOptions, softOptions, optionPower);

    // 4. The uniquely named record.
    AcDbBlockTable* rawTable = nullptr;
    const Acad::ErrorStatus tableStatus = db->getBlockTable(rawTable, AcDb::kForWrite);
    if (tableStatus != Acad::eOk)
        throw BlockBuildError("the block table cannot be opened (status " +
                              std::to_string(static_cast<int>(tableStatus)) + ")");
    OpenedObject<AcDbBlockTable> table(rawTable);
    Acad::ErrorStatus recordStatus = Acad::eOk;
    AcDbBlockTableRecord* rawRecord = CommonMethods::CreateUniqueBlock(
        db, DeviceBlockBaseName(device.Manuf, device.Mod), table, &recordStatus);
    if (!rawRecord) {
        // The host gives a new object no handle once the drawing holds the last one.
        if (recordStatus == Acad::eOutOfRange && db->handseed().isNull())
            throw BlockBuildError("the drawing has used its last handle, so nothing can be added to it");
        throw BlockBuildError("the host refused the block record (status " +
                              std::to_string(static_cast<int>(recordStatus)) + ")");
    }
    NewRecord record(rawRecord);
    table.reset();

    // 8. Appended in order; an entity the record refuses is dropped.
    for (std::unique_ptr<AcDbEntity>& entity : entities) {
        if (record->appendAcDbEntity(entity.get()) != Acad::eOk)
            continue;  // the holder deletes it
        entity.release()->close();
    }
    return record.commit();
}

std::vector<AcDbEntity*> mod_manuf_attribute(AcDbDatabase* db, const Device& device)
{
    auto makeConstant = [](const std::string& tag, const std::string& text, const ACHAR* layer, double y) {
        const std::wstring wideTag = utf8_to_wstr(tag);
        const std::wstring wideText = utf8_to_wstr(text);
        auto definition = std::make_unique<AcDbAttributeDefinition>();
        definition->setTag(wideTag.c_str());
        definition->setTextString(wideText.c_str());
        definition->setLayer(layer, true, false);
        definition->setHeight(text.size() > 15 ? 1.5 : 2.0);
        definition->setConstant(true);
        definition->setLockPositionInBlock(true);
        definition->setHorizontalMode(AcDb::kTextCenter);
        definition->setAlignmentPoint(AcGePoint3d(0, y, 0));
        return definition;
    };
    auto manufacturer = makeConstant("MANUFACTURER", device.Manuf, L"Device_Manuf", -0.8);
    auto model = makeConstant("MODEL", device.Mod, L"Device_Model", -3.5);
    if (db)
        model->setTextStyle(db->textstyle());
    return {manufacturer.release(), model.release()};
}

AcDbAttributeDefinition* AddAttributeDefinition(const std::string& layer, double height, const AcGePoint3d& point,
                                                const std::string& side, const std::string& tag,
                                                const std::string& text, const std::string& kind)
{
    // Tags and layer names are decoded the way the layer maker decodes names, so a
    // connector type written in any language finds the layer made for it.
    const AcString wideTag = AutoCADLayers::toAcString(tag);
    const std::wstring wideText = utf8_to_wstring(text);
    auto definition = std::make_unique<AcDbAttributeDefinition>();
    definition->setTag(wideTag.kwszPtr());
    definition->setTextString(wideText.c_str());
    definition->setHeight(height);
    if (!layer.empty()) {
        const AcString wideLayer = AutoCADLayers::toAcString(layer);
        if (definition->setLayer(wideLayer.kwszPtr(), true, false) != Acad::eOk)
            acutPrintf(L"\nLayer issues '%s'", wideTag.kwszPtr());
    }
    const bool rightAligned = (side == "IN" && kind == "Type") || (side == "OUT" && kind != "Type");
    if (rightAligned) {
        definition->setHorizontalMode(AcDb::kTextRight);
        definition->setAlignmentPoint(point);
    } else {
        definition->setPosition(point);
    }
    definition->setConstant(true);
    definition->setVerifiable(true);
    return definition.release();
}

std::vector<AcDbEntity*> ConnectorLines(const QString& type, const QString& side, int row, int spaceHeight,
                                        double halfWidth)
{
    std::vector<AcDbEntity*> lines;
    double direction = 0;
    if (side == QLatin1String("IN"))
        direction = -1;
    else if (side == QLatin1String("OUT"))
        direction = 1;
    else
        return lines;
    const int offset = AppSettings().addFirstLastSpace() ? spaceHeight - 4 : 0;
    const double y = -6.0 - static_cast<double>(row) * spaceHeight - offset;
    auto line = std::make_unique<AcDbLine>(AcGePoint3d(direction * halfWidth, y, 0),
                                           AcGePoint3d(direction * (halfWidth + 6), y, 0));
    const AcString layer = AutoCADLayers::toAcString((type + QStringLiteral("_Conn")).toUtf8().toStdString());
    line->setLayer(layer.kwszPtr(), true, false);
    line->setLineWeight(AcDb::kLnWtByLayer, true);
    lines.push_back(line.release());
    return lines;
}

std::string formatNumber(int n, int width)
{
    std::string digits = std::to_string(n);
    if (static_cast<int>(digits.size()) < width)
        digits.insert(0, static_cast<size_t>(width) - digits.size(), '0');
    return digits;
}

std::wstring utf8_to_wstr(const std::string& text)
{
    if (text.empty())
        return {};
    // Not the locale's multibyte conversion: under the "C" locale it drops every
    // name outside ASCII, and library names are UTF-8 whatever the locale.
    const int size = static_cast<int>(text.size());
    const int needed = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    if (needed <= 0)
        return {};
    std::wstring wide(static_cast<size_t>(needed), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), needed);
    return wide;
}

std::wstring utf8_to_wstring(const std::string& text)
{
    if (text.empty())
        return {};
    const int size = static_cast<int>(text.size());
    const int needed = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
    if (needed <= 0)
        return L"[INVALID UTF-8]";
    std::wstring wide(static_cast<size_t>(needed), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, wide.data(), needed);
    return wide;
}

AcDbObjectId getTextStyleId(const wchar_t* name, AcDbDatabase* db)
{
    if (!db || !name)
        return AcDbObjectId::kNull;
    AcDbTextStyleTable* rawTable = nullptr;
    if (db->getTextStyleTable(rawTable, AcDb::kForRead) != Acad::eOk)
        return AcDbObjectId::kNull;
    OpenedObject<AcDbTextStyleTable> table(rawTable);
    AcDbObjectId id;
    if (table->getAt(name, id) != Acad::eOk)
        return AcDbObjectId::kNull;
    return id;
}

std::string MergeConnectorList(const std::string& device, const std::string& option)
{
    if (option == "No")
        return device;
    if (device == "No" || device.empty())
        return option;
    return device + "\\" + option;
}
