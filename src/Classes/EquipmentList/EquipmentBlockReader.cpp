// The block reader: which of the program's blocks a reference is, by the name
// tag it carries, and what a device block says. Panels and racks are read in
// EquipmentPanelsRacks.cpp.
#include "Classes/EquipmentList/EquipmentListMethods.h"

#include "Classes/Attributes/CommonMethods.h"
#include "Classes/AutoCAD/DrawingScopes.h"
#include "Classes/AutoCAD/StaticGeometry.h"
#include "Classes/EquipmentList/EquipmentReading.h"
#include "GUI/SqliteMethods/librarycontext.h"

#include <charconv>
#include <cwchar>
#include <iterator>
#include <tuple>
#include <utility>

namespace EquipmentReading {

namespace {

using TagMatch = StaticGeometry::TagMatch;

// More option attributes than any block carries; ends the reading of a damaged one.
constexpr int kMaxOptionNumber = 499;

std::vector<QString> MultiWordManufacturers(LibraryContext* library)
{
    const std::vector<std::string> names =
        library ? library->MultiWordManufacturers() : LibraryContext::ReadMultiWordManufacturers();
    std::vector<QString> result;
    result.reserve(names.size());
    for (const std::string& name : names)
        result.push_back(QString::fromStdString(name));
    return result;
}

// Splits a device's "MODEL" text (manufacturer, a blank, model) into its two
// parts. Blanks are collapsed. A library manufacturer whose name has several
// words is kept whole when the text starts with it; otherwise the first word is
// the manufacturer.
std::pair<QString, QString> SplitModelText(const QString& text, LibraryContext* library)
{
    const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return {QString(), QString()};
    const QString joined = parts.join(QLatin1Char(' '));
    // A single word names no manufacturer of several: the folder is not listed.
    if (parts.size() > 2) {
        for (const QString& maker : MultiWordManufacturers(library)) {
            if (joined.size() > maker.size() + 1 && joined.startsWith(maker)
                && joined.at(maker.size()) == QLatin1Char(' '))
                return {maker, joined.mid(maker.size() + 1)};
        }
    }
    return {parts.first(), parts.mid(1).join(QLatin1Char(' '))};
}

ModelSummary SummaryOf(const QString& manufacturer, const QString& model, LibraryContext* library)
{
    const std::string maker = manufacturer.toStdString();
    const std::string name = model.toStdString();
    return library ? library->GetModelSummary(maker, name) : LibraryContext::ReadModelSummary(maker, name);
}

// The options of a device: "OPTION n" and "HARD OPTION n" for n = 1, 2, ...,
// both kinds running independently until neither has the next number.
void ReadOptions(const Attributes& attributes, EquipmentItem& item)
{
    std::string maker;
    std::string modelText;
    std::wstring softTag = L"OPTION ";
    std::wstring hardTag = L"HARD OPTION ";
    const size_t softPrefix = softTag.size();
    const size_t hardPrefix = hardTag.size();
    for (int n = 1; n <= kMaxOptionNumber; ++n) {
        char digits[16];
        const char* end = std::to_chars(std::begin(digits), std::end(digits), n).ptr;
        softTag.resize(softPrefix);
        hardTag.resize(hardPrefix);
        for (const char* d = digits; d != end; ++d) {
            softTag.push_back(static_cast<wchar_t>(*d));
            hardTag.push_back(static_cast<wchar_t>(*d));
        }
        const std::wstring* soft = attributes.Known(softTag, TagMatch::Prefix);
        const std::wstring* hard = attributes.Known(hardTag, TagMatch::Prefix);
        if ((soft || hard) && n == 1) {
            maker = item.Manufacturer.toStdString();
            modelText = item.Model.toStdString();
        }
        if (soft) {
            SoftOption option;
            option.Manufacturer = maker;
            option.Model = modelText;
            option.OptName = CommonMethods::WideToQString(*soft).toStdString();
            item.SoftOptions.append(std::move(option));
        }
        if (hard) {
            HardOption option;
            option.Manufacturer = maker;
            option.Model = modelText;
            option.OptName = CommonMethods::WideToQString(*hard).toStdString();
            item.HardOptions.append(std::move(option));
        }
        if (!soft && !hard)
            break;
    }
}

// The device fields that follow from the "MODEL" text alone.
ModelFields FieldsOfModelText(const std::wstring& text, LibraryContext* library)
{
    ModelFields fields;
    std::tie(fields.manufacturer, fields.model) = SplitModelText(CommonMethods::WideToQString(text), library);
    const ModelSummary summary = SummaryOf(fields.manufacturer, fields.model, library);
    fields.description = summary.Description ? QString::fromStdString(*summary.Description) : kNoDescription;
    fields.width = FormatNumber(summary.Size.Width);
    fields.height = FormatNumber(summary.Size.Height);
    fields.depth = FormatNumber(summary.Size.Depth);
    return fields;
}

}  // namespace

QString Attribute(const Attributes& attributes, const wchar_t* tag)
{
    const std::wstring* text = attributes.Find(tag, TagMatch::Exact);
    return CommonMethods::WideToQString(text ? *text : std::wstring(StaticGeometry::kNotFound));
}

QString SharedAttribute(const Attributes& attributes, const wchar_t* tag, const ReadContext& context)
{
    if (!context.sharedTexts)
        return Attribute(attributes, tag);
    const std::wstring* found = attributes.Find(tag, TagMatch::Exact);
    return context.sharedTexts->Get(found ? std::wstring_view(*found) : std::wstring_view(StaticGeometry::kNotFound));
}

bool Carries(const Attributes& attributes, const wchar_t* tag)
{
    return attributes.Known(tag, TagMatch::Exact) != nullptr;
}

QString FormatNumber(double value)
{
    return QString::number(value, 'g', 6);
}

EquipmentItem ReadDevice(const QString& sysname, AcDbBlockReference*, const Attributes& attributes,
                         const ReadContext& context)
{
    EquipmentItem item;
    item.Sysname = sysname;
    item.Location = SharedAttribute(attributes, L"LOCATION", context);
    item.IP = Attribute(attributes, L"IP");
    item.Type = kDevice;
    item.Quantity = QStringLiteral("1");
    item.InRack = Carries(attributes, L"RACK");
    if (context.detail == Detail::Identity)
        return item;

    item.Power = SharedAttribute(attributes, L"POWER", context);
    static const std::wstring kNoModelText(StaticGeometry::kNotFound);
    const std::wstring* modelText = attributes.Find(L"MODEL", TagMatch::Exact);
    const std::wstring& text = modelText ? *modelText : kNoModelText;
    ModelFields ownFields;
    const ModelFields* known = &ownFields;
    if (context.models) {
        auto found = context.models->find(text);
        if (found == context.models->end())
            found = context.models->emplace(text, FieldsOfModelText(text, context.library)).first;
        known = &found->second;
    } else {
        ownFields = FieldsOfModelText(text, context.library);
    }
    const ModelFields& fields = *known;
    item.Manufacturer = fields.manufacturer;
    item.Model = fields.model;
    item.Description = fields.description;
    item.Width = fields.width;
    item.Height = fields.height;
    item.Depth = fields.depth;
    ReadOptions(attributes, item);
    return item;
}

EquipmentItem ReadItem(const AcDbObjectId& id, const ReadContext& context)
{
    AcDbObjectPointer<AcDbBlockReference> reference(id, AcDb::kForRead);
    if (reference.openStatus() != Acad::eOk)
        return EquipmentItem();
    AcDbBlockReference* ref = reference.object();
    return ReadReference(ref, Attributes(ref), context);
}

namespace {

// The name tags, in the order in which the first one present decides what a
// block is.
const struct {
    const wchar_t* tag;
    EquipmentItem (*read)(const QString&, AcDbBlockReference*, const Attributes&, const ReadContext&);
} kKinds[] = {
    {L"SYSNAME", ReadDevice},
    {L"PATCHNAME", ReadPatchPanel},
    {L"TERMNAME", ReadTerminationPanel},
    {L"RACKNAME", ReadRack},
};
constexpr size_t kKindCount = std::size(kKinds);

}  // namespace

bool MayBeNamed(AcDbBlockReference* reference, const QSet<QString>& names)
{
    // The reader takes the first attribute of a name tag and passes over one
    // that reads kNotFound; of the tags it finds so, the first in kKinds
    // decides. The deciding text is one of those first texts: when none of
    // them is among the names, the block's name is not either. A device's
    // tag comes first in kKinds, so its text decides as soon as it is read.
    bool seen[kKindCount] = {};
    bool may = false;
    StaticGeometry::VisitAttributes(reference, [&](const wchar_t* tag, const wchar_t* text) {
        for (size_t k = 0; k < kKindCount; ++k) {
            if (seen[k] || std::wcscmp(tag, kKinds[k].tag) != 0)
                continue;
            seen[k] = true;
            if (std::wcscmp(text, StaticGeometry::kNotFound) == 0)
                return false;
            may = names.contains(CommonMethods::WideToQString(text));
            return may || k == 0;
        }
        return false;
    });
    return may;
}

const std::wstring* DecidingName(const Attributes& attributes)
{
    for (const auto& kind : kKinds)
        if (const std::wstring* name = attributes.Known(kind.tag, TagMatch::Exact))
            return name;
    return nullptr;
}

EquipmentItem ReadReference(AcDbBlockReference* ref, const Attributes& attributes, const ReadContext& context)
{
    for (const auto& kind : kKinds) {
        if (const std::wstring* name = attributes.Known(kind.tag, TagMatch::Exact))
            return kind.read(CommonMethods::WideToQString(*name), ref, attributes, context);
    }
    EquipmentItem item;
    item.Type = kNotDolvi;
    return item;
}

}  // namespace EquipmentReading

using namespace EquipmentReading;

namespace {

// A public handler: opens the reference itself and reads it as the block
// reader does.
EquipmentItem ReadWithHandler(const QString& name, const AcDbObjectId& id,
                              EquipmentItem (*reader)(const QString&, AcDbBlockReference*, const Attributes&,
                                                      const ReadContext&),
                              LibraryContext* library)
{
    AcDbObjectPointer<AcDbBlockReference> reference(id, AcDb::kForRead);
    if (reference.openStatus() != Acad::eOk)
        return EquipmentItem();
    ReadContext context;
    context.library = library;
    return reader(name, reference.object(), Attributes(reference.object()), context);
}

}  // namespace

Acad::ErrorStatus EquipmentListMethods::GetAllBlockReferences(std::vector<AcDbObjectId>& ids,
                                                              AcDbBlockTableRecord* space)
{
    ids.clear();
    const Acad::ErrorStatus es = ForEachEntityIn(space, [&](const AcDbObjectId& id) {
        AcDbObjectPointer<AcDbEntity> entity(id, AcDb::kForRead);
        if (entity.openStatus() == Acad::eOk && entity->isKindOf(AcDbBlockReference::desc()))
            ids.push_back(id);
    });
    if (es != Acad::eOk)
        ids.clear();
    return es;
}

EquipmentItem EquipmentListMethods::HandleItem(const AcDbObjectId& id, LibraryContext& library)
{
    ReadContext context;
    context.library = &library;
    return ReadItem(id, context);
}

EquipmentItem EquipmentListMethods::HandleItem(const AcDbObjectId& id)
{
    return ReadItem(id, ReadContext());
}

EquipmentItem EquipmentListMethods::HandleDevice(const QString& sysname, const AcDbObjectId& id,
                                                 LibraryContext& library)
{
    return ReadWithHandler(sysname, id, ReadDevice, &library);
}

EquipmentItem EquipmentListMethods::HandleDevice(const QString& sysname, const AcDbObjectId& id)
{
    return ReadWithHandler(sysname, id, ReadDevice, nullptr);
}

EquipmentItem EquipmentListMethods::HandlePatchPanel(const QString& name, const AcDbObjectId& id)
{
    return ReadWithHandler(name, id, ReadPatchPanel, nullptr);
}

EquipmentItem EquipmentListMethods::HandleTerminationPanel(const QString& name, const AcDbObjectId& id)
{
    return ReadWithHandler(name, id, ReadTerminationPanel, nullptr);
}

EquipmentItem EquipmentListMethods::HandleRack(const QString& name, const AcDbObjectId& id)
{
    return ReadWithHandler(name, id, ReadRack, nullptr);
}
