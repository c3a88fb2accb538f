#include "Classes/CableList/CableListMethods.h"

#include "Classes/Attributes/CommonMethods.h"
#include "Classes/AutoCAD/DrawingScopes.h"
#include "Classes/AutoCAD/StaticGeometry.h"
#include "Classes/AutoCAD/WriteCheck.h"
#include "Classes/AutoCAD/XDataClass.h"
#include "Classes/Cables/CableNumbers.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <memory>
#include <string_view>
#include <vector>

namespace {

constexpr int kStringItem = AcDb::kDxfXdAsciiString;  // group 1000
constexpr int kNameItem = AcDb::kDxfRegAppName;       // group 1001

using Chain = DrawingScopes::ResultChain;

QString ToQString(const ACHAR* text)
{
    return CommonMethods::WideToQString(text);
}

AcString ToAcString(const QString& text)
{
    return CommonMethods::formatQStringToAcString(text);
}

bool IsStringItem(const resbuf* item)
{
    return item && item->restype == kStringItem && item->resval.rstring;
}

// The raw contents of a multiline text, format codes included.
AcString ContentsOf(const AcDbMText* text)
{
    ACHAR* raw = text->contents();
    AcString contents(raw);
    acutDelString(raw);
    return contents;
}

// True when any group-1000 string of the chain equals text.
bool ChainHoldsString(const resbuf* chain, const AcString& text)
{
    for (const resbuf* item = chain; item; item = item->rbnext) {
        if (IsStringItem(item) && text == item->resval.rstring)
            return true;
    }
    return false;
}

// Prints why a value was refused; true when it may be stored.
bool AcceptCableField(const QString& value)
{
    const QString error = CableListMethods::CableFieldError(value);
    if (error.isEmpty())
        return true;
    const QString line = QStringLiteral("\n") + error + QStringLiteral(" Nothing was changed.\n");
    CommonMethods::PrintLine(line);
    return false;
}

// Refuses a cable whose records, written as they stand, would outgrow what a
// record holds: given a check, the check is told (and refuses the whole edit);
// without one the command line says why. True when the records fit.
bool AcceptRecordLength(const CableItem& cable, WriteCheck* check)
{
    const QString refusal = CableNumbers::RecordLengthRefusal(cable);
    if (refusal.isEmpty())
        return true;
    if (check)
        check->Refuse(refusal);
    else
        CommonMethods::PrintLine(QStringLiteral("\nNothing was changed: ") + refusal + QLatin1Char('\n'));
    return false;
}

using DrawingScopes::ForEachModelSpaceEntity;

// The shared frame of the drawing editors: the current document, locked for
// write for the whole walk over its model space; nothing without a document.
// False when there is no document, no lock or no readable model space.
template <typename Visit>
bool WalkCurrentDrawingForEdit(Visit&& visit)
{
    DrawingScopes::DocumentLock lock(DrawingScopes::CurrentDocument());
    if (!lock.locked())
        return false;
    return ForEachModelSpaceEntity(lock.document()->database(), visit);
}

// The frame of the editors that note each change with its object: the current
// document locked for the walk over its model space and for the changes. Given
// a check, visit notes the changes in it and the caller makes them once the
// check has passed; without one, in a check of the editor's own whose changes
// are made after the walk. False when there is no document, no lock or no
// readable model space, or (without a check) an object refused its change.
template <typename Visit>
bool NoteChangesInCurrentDrawing(WriteCheck* check, Visit&& visit)
{
    DrawingScopes::DocumentLock lock(DrawingScopes::CurrentDocument());
    if (!lock.locked())
        return false;
    WriteCheck own;
    WriteCheck& noted = check ? *check : own;
    if (!ForEachModelSpaceEntity(lock.document()->database(), [&](const AcDbObjectId& id) { visit(id, noted); }))
        return false;
    return check || own.ApplyNoted();
}

// What one entity carries, read with one open for read.
struct EntityRecords {
    bool isMText = false;
    AcString contents;  // multiline texts only
    Chain report;       // "KUVOMarkCablesReport", multiline texts only
    Chain cabling;      // "KUVOAdvancedCabling"
};

// What ReadEntity reads besides the report record of a multiline text.
enum class EntityParts {
    Contents,                  // the contents of a multiline text
    Cabling,                   // the advanced cabling record
    ContentsAndCabling,        // both
    NumberContentsAndCabling,  // the cabling record, and the contents of a text with a report record
};

// False when the entity cannot be opened; it is closed again before returning.
bool ReadEntity(const AcDbObjectId& id, EntityRecords& out, EntityParts parts)
{
    const bool wantContents = parts != EntityParts::Cabling;
    const bool wantCabling = parts != EntityParts::Contents;
    AcDbObjectPointer<AcDbEntity> entity(id, AcDb::kForRead);
    if (entity.openStatus() != Acad::eOk)
        return false;
    if (const AcDbMText* text = AcDbMText::cast(entity.object())) {
        out.isMText = true;
        out.report.reset(text->xData(XDataClass::kCableReportApp));
        if (wantContents && (parts != EntityParts::NumberContentsAndCabling || out.report))
            out.contents = ContentsOf(text);
    }
    if (wantCabling)
        out.cabling.reset(entity->xData(XDataClass::kAdvancedCablingApp));
    return true;
}

// The three texts of a report record (number, out end, in end): the items at
// positions 1 to 3, when all are group-1000 strings; null otherwise.
const resbuf* ReportNumber(const resbuf* chain)
{
    const resbuf* number = chain ? chain->rbnext : nullptr;
    const resbuf* outEnd = IsStringItem(number) ? number->rbnext : nullptr;
    const resbuf* inEnd = IsStringItem(outEnd) ? outEnd->rbnext : nullptr;
    return IsStringItem(inEnd) ? number : nullptr;
}

// The cable number that the record's cable text begins with: its number text up
// to the first "|".
QString NumberOfReport(const resbuf* number)
{
    const std::wstring_view text(number->resval.rstring);
    return CommonMethods::WideToQString(text.substr(0, text.find(L'|')));
}

// What CableOfReport reads of a record.
enum class CableFields {
    All,
    Ends,  // the number and the system names of the two ends only
};

// The cable of a record's three texts, as ParseCableItemFromString reads them
// joined by "|", without joining and splitting them. A number the caller has
// read already is taken as it is. The fields of the ends (names, connectors,
// ports, locations, models) come from shared when given.
CableItem CableOfReport(const resbuf* number, const QString* knownNumber = nullptr,
                        CommonMethods::SharedTexts* shared = nullptr, CableFields read = CableFields::All)
{
    CableItem cable;
    if (knownNumber)
        cable.CableNumber = *knownNumber;
    const bool all = read == CableFields::All;
    QString* const fields[13] = {knownNumber ? nullptr : &cable.CableNumber,
                                 &cable.SysnameOut,
                                 all ? &cable.ConnectorOut : nullptr,
                                 all ? &cable.PortOut : nullptr,
                                 nullptr,
                                 all ? &cable.LocationOut : nullptr,
                                 all ? &cable.ModelOut : nullptr,
                                 &cable.SysnameIn,
                                 all ? &cable.ConnectorIn : nullptr,
                                 all ? &cable.PortIn : nullptr,
                                 nullptr,
                                 all ? &cable.LocationIn : nullptr,
                                 all ? &cable.ModelIn : nullptr};
    // The number and the system names are the cable's own, or nearly so: looking
    // them up among the shared texts would cost more than it saves.
    constexpr bool kOwnText[13] = {true, true, false, false, false, false, false, true};
    int field = 0;
    for (const resbuf* item = number; item && item != number->rbnext->rbnext->rbnext; item = item->rbnext) {
        const std::wstring_view text(item->resval.rstring);
        for (size_t start = 0; field < 13; ++field) {
            const size_t bar = text.find(L'|', start);
            if (fields[field]) {
                const std::wstring_view part = text.substr(start, bar - start);
                *fields[field] = shared && !kOwnText[field] ? shared->Get(part) : CommonMethods::WideToQString(part);
            }
            if (bar == std::wstring_view::npos) {
                ++field;
                break;
            }
            start = bar + 1;
        }
    }
    return cable;
}

// The cable of a report record (read as far as asked), or false when the
// record yields no cable text.
bool CableFromReport(const resbuf* chain, CableItem& cable, CableFields read = CableFields::All)
{
    const resbuf* number = ReportNumber(chain);
    if (!number)
        return false;
    cable = CableOfReport(number, nullptr, nullptr, read);
    return true;
}

// True when one end of the cable is on one of the names.
bool HasEndOn(const CableItem& cable, const QSet<QString>& names)
{
    return names.contains(cable.SysnameOut) || names.contains(cable.SysnameIn);
}

// The cable that a multiline text's report record holds; false for any other
// entity. The text is closed again before this returns, so the caller may
// rewrite the record.
bool ReadCableText(const AcDbObjectId& id, CableItem& cable)
{
    AcDbObjectPointer<AcDbMText> text(id, AcDb::kForRead);
    if (text.openStatus() != Acad::eOk)
        return false;
    Chain report(text->xData(XDataClass::kCableReportApp));
    return report && CableFromReport(report.get(), cable);
}

// The three strings of a cable's report record: the number, the out end and the in end.
std::vector<AcString> ReportStrings(const CableItem& cable)
{
    ConnectorInfo out;
    out.name = ToAcString(cable.SysnameOut);
    out.connector = ToAcString(cable.ConnectorOut);
    out.port = ToAcString(cable.PortOut);
    out.location = ToAcString(cable.LocationOut);
    out.model = ToAcString(cable.ModelOut);
    ConnectorInfo in;
    in.name = ToAcString(cable.SysnameIn);
    in.connector = ToAcString(cable.ConnectorIn);
    in.port = ToAcString(cable.PortIn);
    in.location = ToAcString(cable.LocationIn);
    in.model = ToAcString(cable.ModelIn);
    return {ToAcString(cable.CableNumber), CommonMethods::MakeXDataString(out), CommonMethods::MakeXDataString(in)};
}

// Rewrites the report record of one text from the cable; the text must be closed.
bool WriteReport(const AcDbObjectId& id, const CableItem& cable)
{
    const std::vector<AcString> strings = ReportStrings(cable);
    XDataClass writer;
    return writer.AttachXDataToObject(id, strings[0], strings[1], strings[2], XDataClass::kCableReportApp)
           == Acad::eOk;
}

// The fields of a cable that the report record stores.
QStringList StoredFields(const CableItem& cable)
{
    return {cable.CableNumber, cable.SysnameOut, cable.ConnectorOut, cable.PortOut, cable.LocationOut,
            cable.ModelOut,    cable.SysnameIn,  cable.ConnectorIn,  cable.PortIn,  cable.LocationIn,
            cable.ModelIn};
}

// Replaces every group-1000 string found in newByOld; true when one changed.
bool RenameStrings(resbuf* chain, const QMap<QString, QString>& newByOld)
{
    bool changed = false;
    for (resbuf* item = chain; item; item = item->rbnext) {
        if (!IsStringItem(item))
            continue;
        const auto found = newByOld.constFind(ToQString(item->resval.rstring));
        if (found == newByOld.constEnd())
            continue;
        acutUpdString(ToAcString(found.value()).kwszPtr(), item->resval.rstring);
        changed = true;
    }
    return changed;
}

using DrawingScopes::WorkingDatabase;

// What a checked object is, for the user.
QString NumberTextOf(const QString& number)
{
    return QStringLiteral("the number text of cable \"%1\"").arg(number);
}

QString ShapeOf(const QString& number)
{
    return QStringLiteral("a shape or label of cable \"%1\"").arg(number);
}

// The same into a text the caller holds open for write.
bool WriteReportTo(AcDbObject& text, const CableItem& cable)
{
    return XDataClass::WriteRecordTo(text, XDataClass::kCableReportApp, ReportStrings(cable)) == Acad::eOk;
}

// Notes the text with the change that writes the cable's report record into
// it; records gets the record unless the check had the text already.
void NoteReport(const AcDbObjectId& id, const CableItem& cable, WriteCheck& check,
                QHash<qulonglong, CableItem>* records)
{
    const int before = check.Count();
    check.Add(id, NumberTextOf(cable.CableNumber),
              [cable](AcDbEntity& text) { return WriteReportTo(text, cable); });
    if (records && check.Count() > before)
        records->insert(static_cast<qulonglong>(id.asOldId()), cable);
}

// The cable list as GetCableList makes it, from the report records of the
// number texts handed to it in model-space order.
class CableListReading {
public:
    // Room for as many cables, when the caller knows at most how many come:
    // the list then never moves while it grows.
    void Reserve(size_t count)
    {
        cables_.reserve(static_cast<qsizetype>(count));
        texts_.reserve(count);
    }

    // A multiline text and its report record (null: none); a record that
    // yields no cable text lists nothing.
    void Add(const AcDbObjectId& id, const resbuf* report)
    {
        const resbuf* number = ReportNumber(report);
        if (!number)
            return;
        const QString cableNumber = NumberOfReport(number);
        // Cable marking writes the texts of a cable's ends one after the other:
        // the last cable listed is looked at before all of them.
        if (!cables_.isEmpty() && cables_.constLast().CableNumber == cableNumber) {
            texts_.back().append(id);
            return;
        }
        // Each listed cable's place in the list by its number, and its texts in
        // scan order. A text of a number listed already costs the reading of its
        // number.
        const auto next = static_cast<size_t>(cables_.size());
        const size_t found = listed_.FindOrAdd(static_cast<uint32_t>(qHash(cableNumber)), next, [&](size_t at) {
            return cables_.at(static_cast<qsizetype>(at)).CableNumber == cableNumber;
        });
        if (found != next) {
            texts_[found].append(id);
            return;
        }
        CableItem cable = CableOfReport(number, &cableNumber, &shared_);
        cable.Id = QString::number(cables_.size() + 1);
        CommonMethods::AppendToLargeList(cables_, std::move(cable));
        texts_.push_back({id});
    }

    // The list; every text's id goes into placements when given (which is
    // not cleared first), or only those of the cables `placed` takes, where
    // given. Ids run 1, 2, ... in list order.
    QList<CableItem> Take(CableListMethods::Placements* given,
                          const std::function<bool(const CableItem&)>& placed = {})
    {
        if (!given) {
            texts_.clear();
            return std::move(cables_);
        }
        CableListMethods::Placements& placements = *given;
        // Into the placements: a number placed already gains the texts it
        // lacks; a new one takes its list item. Into an empty map the new ones
        // go in key order, each at its end.
        const bool fresh = placements.isEmpty();
        // Each number beside the start of its text, so that most comparisons
        // stay out of the texts (which lie all over a long list's memory).
        struct Place {
            unsigned __int128 key;
            qsizetype index;
        };
        std::vector<Place> places;
        places.reserve(static_cast<size_t>(cables_.size()));
        for (qsizetype i = 0; i < cables_.size(); ++i)
            if (!placed || placed(cables_.at(i)))
                places.push_back({fresh ? CommonMethods::OrderKey(cables_.at(i).CableNumber) : 0, i});
        if (fresh) {
            std::sort(places.begin(), places.end(), [this](const Place& a, const Place& b) {
                if (a.key != b.key)
                    return a.key < b.key;
                return cables_.at(a.index).CableNumber < cables_.at(b.index).CableNumber;
            });
        }
        for (const Place& place : places) {
            const qsizetype i = place.index;
            const CableItem& cable = cables_.at(i);
            QList<AcDbObjectId>& ids = texts_[static_cast<size_t>(i)];
            if (!fresh) {
                const auto placed = placements.find(cable.CableNumber);
                if (placed != placements.end()) {
                    for (const AcDbObjectId& id : ids)
                        placed->AddObject(id);
                    continue;
                }
            }
            // Placed empty, then filled: the item is copied once, its texts shared.
            const auto placed = fresh ? placements.insert(placements.constEnd(), cable.CableNumber,
                                                          CableListMethods::CablePlacement())
                                      : placements.insert(cable.CableNumber, CableListMethods::CablePlacement());
            placed->item = cable;
            placed->objects = std::move(ids);
        }
        texts_.clear();
        return std::move(cables_);
    }

private:
    QList<CableItem> cables_;
    CommonMethods::IndexTable listed_;
    std::vector<QList<AcDbObjectId>> texts_;
    // The ends' texts repeat from cable to cable (ports, locations, models).
    CommonMethods::SharedTexts shared_;
};

// The document whose database is the working one; null when there is none.
AcApDocument* WorkingDocument()
{
    AcDbDatabase* db = WorkingDatabase();
    return db && acDocManager ? acDocManager->document(db) : nullptr;
}

}  // namespace

// ------------------------------------------------------------------ text form

QString CableItemToString(const CableItem& item)
{
    const QStringList fields{item.CableNumber, item.SysnameOut,  item.ConnectorOut, item.PortOut, QString(),
                             item.LocationOut, item.ModelOut,    item.SysnameIn,    item.ConnectorIn,
                             item.PortIn,      QString(),        item.LocationIn,   item.ModelIn};
    return fields.join(QLatin1Char('|'));
}

CableItem ParseCableItemFromString(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char('|'), Qt::KeepEmptyParts, Qt::CaseSensitive);
    CableItem item;
    QString* const fields[13] = {&item.CableNumber, &item.SysnameOut,  &item.ConnectorOut, &item.PortOut,
                                 nullptr,           &item.LocationOut, &item.ModelOut,     &item.SysnameIn,
                                 &item.ConnectorIn, &item.PortIn,      nullptr,            &item.LocationIn,
                                 &item.ModelIn};
    for (int i = 0; i < 13 && i < parts.size(); ++i) {
        if (fields[i])
            *fields[i] = parts.at(i);
    }
    return item;
}

QList<QString> CollectKUVOMarkCablesReportXData(resbuf* chain, QList<QString>& seen)
{
    QList<QString> result;
    if (!chain)
        return result;
    const resbuf* number = chain->rbnext;
    if (!IsStringItem(number))
        return result;
    const QString cableNumber = ToQString(number->resval.rstring);
    if (seen.contains(cableNumber))
        return result;
    seen.append(cableNumber);
    const resbuf* outEnd = number->rbnext;
    const resbuf* inEnd = outEnd ? outEnd->rbnext : nullptr;
    if (!IsStringItem(outEnd) || !IsStringItem(inEnd))
        return result;
    result.append(cableNumber + QLatin1Char('|') + ToQString(outEnd->resval.rstring) + QLatin1Char('|')
                  + ToQString(inEnd->resval.rstring));
    return result;
}

void CableListMethods::CablePlacement::AddObject(const AcDbObjectId& id)
{
    if (!objects.contains(id))
        objects.append(id);
}

void AddCableOrObject(QMap<QString, CableListMethods::CablePlacement>& placements, const CableItem& item,
                      const AcDbObjectId& id)
{
    auto found = placements.find(item.CableNumber);
    if (found != placements.end()) {
        found->AddObject(id);
        return;
    }
    CableListMethods::CablePlacement placement;
    placement.item = item;
    placement.objects.append(id);
    placements.insert(item.CableNumber, placement);
}

QString CableListMethods::CableFieldError(const QString& value)
{
    if (!value.contains(QLatin1Char('|')))
        return QString();
    return QStringLiteral("A cable field cannot hold \"|\": \"%1\".").arg(value);
}

// ------------------------------------------------------------------ reading

namespace {

// The cable list, and the labels where asked for, in one walk.
QList<CableItem> ReadCableList(CableListMethods::Placements& placements, std::vector<CableListMethods::Label>* labels,
                               const std::function<void(const AcDbObjectId&)>& visit = {},
                               const std::function<bool(const CableItem&)>& placed = {},
                               const std::function<void(const AcDbEntity*)>& visitText = {})
{
    AcDbDatabase* db = WorkingDatabase();
    if (!db)
        return {};
    CableListReading reading;
    // One walk: each entity is read as the walk meets it, while the host's
    // record of it is still at hand.
    ForEachModelSpaceEntity(db, [&](const AcDbObjectId& id) {
        if (visit)
            visit(id);
        AcDbObjectPointer<AcDbMText> text(id, AcDb::kForRead);
        if (text.openStatus() != Acad::eOk)
            return;
        if (visitText)
            visitText(text.object());
        const Chain report(text->xData(XDataClass::kCableReportApp));
        reading.Add(id, report.get());
        if (!labels)
            return;
        const Chain cabling(text->xData(XDataClass::kAdvancedCablingApp));
        if (cabling && IsStringItem(cabling->rbnext))
            labels->push_back({id, ToQString(ContentsOf(text.object()).kwszPtr()),
                               ToQString(cabling->rbnext->resval.rstring)});
    });
    return reading.Take(&placements, placed);
}

}  // namespace

QList<CableItem> CableListMethods::GetCableList(Placements& placements)
{
    return ReadCableList(placements, nullptr);
}

QList<CableItem> CableListMethods::GetCableList(Placements& placements, std::vector<Label>& labels,
                                                const std::function<void(const AcDbObjectId&)>& visit,
                                                const std::function<bool(const CableItem&)>& placed,
                                                const std::function<void(const AcDbEntity*)>& visitText)
{
    labels.clear();
    return ReadCableList(placements, &labels, visit, placed, visitText);
}

QSet<QString> CableListMethods::CablesOfDevices(const QStringList& sysnames)
{
    QSet<QString> numbers;
    QSet<QString> names;
    for (const QString& name : sysnames)
        if (!name.isEmpty())
            names.insert(name);
    AcDbDatabase* db = WorkingDatabase();
    if (!db || names.isEmpty())
        return numbers;
    // The list's item of a number is read from its first text.
    QSet<QString> listed;
    ForEachModelSpaceEntity(db, [&](const AcDbObjectId& id) {
        AcDbObjectPointer<AcDbMText> text(id, AcDb::kForRead);
        if (text.openStatus() != Acad::eOk)
            return;
        const Chain report(text->xData(XDataClass::kCableReportApp));
        const resbuf* number = ReportNumber(report.get());
        if (!number)
            return;
        const QString cableNumber = NumberOfReport(number);
        if (listed.contains(cableNumber))
            return;
        listed.insert(cableNumber);
        if (HasEndOn(CableOfReport(number, &cableNumber, nullptr, CableFields::Ends), names))
            numbers.insert(cableNumber);
    });
    return numbers;
}

// ------------------------------------------------------------------ edits in a caller's operation

bool CableListMethods::UpdateCableLocations(std::string oldLocation, std::string newLocation, WriteCheck* check)
{
    const QString oldText = QString::fromStdString(oldLocation);
    const QString newText = QString::fromStdString(newLocation);
    if (!AcceptCableField(newText))
        return false;
    // An empty name is no rack's: nothing is moved.
    if (oldText.isEmpty())
        return true;

    // Like every other editor, nothing is changed without a document to lock.
    DrawingScopes::DocumentLock lock(WorkingDocument());
    if (!lock.locked())
        return false;
    // Every changed record is known, and fits, before the first is written.
    std::vector<std::pair<AcDbObjectId, CableItem>> changes;
    bool fits = true;
    ForEachModelSpaceEntity(lock.document()->database(), [&](const AcDbObjectId& id) {
        CableItem cable;
        if (!ReadCableText(id, cable))
            return;
        bool changed = false;
        for (QString* location : {&cable.LocationIn, &cable.LocationOut}) {
            QString renamed;
            if (CommonMethods::ReplaceLocationName(*location, oldText, newText, renamed)) {
                *location = renamed;
                changed = true;
            }
        }
        if (!changed)
            return;
        // Both texts of a cable hold the same record: one refusal says it.
        if (fits || check)
            fits = AcceptRecordLength(cable, check) && fits;
        if (check)
            check->Add(id, NumberTextOf(cable.CableNumber));
        else
            changes.emplace_back(id, std::move(cable));
    });
    if (check || !fits)
        return fits;
    bool allWritten = true;
    for (const auto& [id, cable] : changes)
        if (!WriteReport(id, cable))
            allWritten = false;
    return allWritten;
}

bool CableListMethods::UpdateCableItem(Placements& placements, CableItem cable, EquipmentItem device,
                                       std::string newCableNumber, std::string newSysname, WriteCheck* check)
{
    const bool rename = newSysname != kNotChanged;
    const QString newName = QString::fromStdString(newSysname);
    // A record without a system name (the renumbering passes an empty one) is no
    // device: an end without a name is not its end and keeps its location.
    const bool isDevice = !device.Sysname.isEmpty();
    if (isDevice && cable.SysnameIn == device.Sysname) {
        cable.LocationIn = device.Location;
        if (rename)
            cable.SysnameIn = newName;
    }
    if (isDevice && cable.SysnameOut == device.Sysname) {
        cable.LocationOut = device.Location;
        if (rename)
            cable.SysnameOut = newName;
    }
    const CablePlacement placement = placements[cable.CableNumber];
    if (newCableNumber != kNotChanged)
        cable.CableNumber = QString::fromStdString(newCableNumber);

    for (const QString& field : StoredFields(cable)) {
        if (!AcceptCableField(field))
            return false;
    }
    if (!AcceptRecordLength(cable, check))
        return check != nullptr;
    if (check) {
        for (const AcDbObjectId& id : placement.objects)
            check->Add(id, NumberTextOf(cable.CableNumber));
        return true;
    }

    DrawingScopes::DocumentLock lock(WorkingDocument());
    if (!lock.locked())
        return false;
    bool allWritten = true;
    for (const AcDbObjectId& id : placement.objects) {
        if (!id.isNull() && !WriteReport(id, cable))
            allWritten = false;
    }
    return allWritten;
}

bool CableListMethods::NoteCableRecords(const Placements& placements, const CableItem& cable, WriteCheck& check,
                                        QHash<qulonglong, CableItem>* records)
{
    for (const QString& field : StoredFields(cable)) {
        if (!AcceptCableField(field))
            return false;
    }
    if (!AcceptRecordLength(cable, &check))
        return true;
    const auto placed = placements.constFind(cable.CableNumber);
    if (placed == placements.constEnd())
        return true;
    for (const AcDbObjectId& id : placed->objects)
        NoteReport(id, cable, check, records);
    return true;
}

bool CableListMethods::NoteCableLocations(const QList<QPair<QString, QString>>& racks, WriteCheck& check,
                                          QHash<qulonglong, CableItem>* records)
{
    for (const auto& rack : racks)
        if (!AcceptCableField(rack.second))
            return false;
    AcDbDatabase* db = WorkingDatabase();
    if (!db)
        return false;
    // An empty name "begins" every location: it moves nothing.
    return ForEachModelSpaceEntity(db, [&](const AcDbObjectId& id) {
        CableItem cable;
        if (!ReadCableText(id, cable))
            return;
        bool changed = false;
        for (QString* location : {&cable.LocationIn, &cable.LocationOut}) {
            for (const auto& [oldName, newName] : racks) {
                QString renamed;
                if (!oldName.isEmpty() && CommonMethods::ReplaceLocationName(*location, oldName, newName, renamed)) {
                    *location = renamed;
                    changed = true;
                    break;
                }
            }
        }
        if (changed && AcceptRecordLength(cable, &check))
            NoteReport(id, cable, check, records);
    });
}

// ------------------------------------------------------------------ the drawing editors

void CableListMethods::RemoveObjectsByCableNumber(const AcString& number)
{
    RemoveCables({ToQString(number.kwszPtr())}, CableParts::Shapes);
}

void CableListMethods::RemoveMTextIfCableNumberAndReportXData(const AcString& number)
{
    RemoveCables({ToQString(number.kwszPtr())}, CableParts::NumberTexts);
}

bool CableListMethods::ReplaceMTextIfHasReportXData(const AcString& oldText, const AcString& newText)
{
    if (!AcceptCableField(ToQString(newText.kwszPtr())))
        return false;
    WalkCurrentDrawingForEdit([&](const AcDbObjectId& id) {
        EntityRecords records;
        if (!ReadEntity(id, records, EntityParts::Contents) || !records.isMText)
            return;
        if (records.contents != oldText || !records.report)
            return;
        AcDbObjectPointer<AcDbMText> text(id, AcDb::kForWrite);
        if (text.openStatus() == Acad::eOk)
            text->setContents(newText.kwszPtr());
    });
    return true;
}

bool CableListMethods::ReplaceCableNumberInXData(const AcString& oldNumber, const AcString& newNumber)
{
    QMap<QString, QString> rename;
    rename.insert(ToQString(oldNumber.kwszPtr()), ToQString(newNumber.kwszPtr()));
    if (!AcceptCableField(rename.first()))
        return false;
    WalkCurrentDrawingForEdit([&](const AcDbObjectId& id) {
        EntityRecords records;
        if (!ReadEntity(id, records, EntityParts::Cabling) || !records.cabling)
            return;
        if (!ChainHoldsString(records.cabling.get(), oldNumber))
            return;
        AcDbObjectPointer<AcDbEntity> entity(id, AcDb::kForWrite);
        if (entity.openStatus() != Acad::eOk)
            return;
        RenameStrings(records.cabling.get(), rename);
        entity->setXData(records.cabling.get());
    });
    return true;
}

void CableListMethods::ReplaceMTextPrefixByVariable(const AcString& oldName, const AcString& newName)
{
    QMap<QString, QString> rename;
    rename.insert(ToQString(oldName.kwszPtr()), ToQString(newName.kwszPtr()));
    ReplaceMTextPrefixesByVariable(rename);
}

// ------------------------------------------------------------------ several rows, one scan

bool CableListMethods::RemoveCablesByNumbers(const QStringList& numbers, WriteCheck* check)
{
    return RemoveCables(numbers, CableParts::ShapesAndNumberTexts, check);
}

bool CableListMethods::RemoveCables(const QStringList& numbers, CableParts parts, WriteCheck* check)
{
    if (numbers.isEmpty())
        return true;
    const bool shapes = parts != CableParts::NumberTexts;
    const bool numberTexts = parts != CableParts::Shapes;
    const EntityParts readParts = !shapes ? EntityParts::Contents
                                  : numberTexts ? EntityParts::ContentsAndCabling
                                                : EntityParts::Cabling;
    std::vector<AcString> wanted;
    for (const QString& number : numbers)
        wanted.push_back(ToAcString(number));
    const QSet<QString> numberSet(numbers.begin(), numbers.end());

    return NoteChangesInCurrentDrawing(check, [&](const AcDbObjectId& id, WriteCheck& noted) {
        EntityRecords records;
        if (!ReadEntity(id, records, readParts))
            return;
        bool erase = false;
        QString what;
        // The shapes and labels of the cables.
        if (shapes && records.cabling) {
            for (const resbuf* item = records.cabling.get(); item && !erase; item = item->rbnext) {
                erase = IsStringItem(item) && numberSet.contains(ToQString(item->resval.rstring));
                if (erase)
                    what = ShapeOf(ToQString(item->resval.rstring));
            }
        }
        // The number texts at the cable ends.
        if (!erase && numberTexts && records.isMText && records.report && records.report->rbnext) {
            erase = std::find(wanted.begin(), wanted.end(), records.contents) != wanted.end();
            what = NumberTextOf(ToQString(records.contents.kwszPtr()));
        }
        if (erase)
            noted.Add(id, what, WriteCheck::Erase());
    });
}

bool CableListMethods::RemoveCablesOfDevices(const QStringList& sysnames, WriteCheck* check,
                                             std::optional<QList<CableItem>>* remaining, const WalkAlong* along)
{
    if (remaining)
        remaining->reset();
    QSet<QString> names;
    for (const QString& name : sysnames)
        if (!name.isEmpty())
            names.insert(name);
    if (names.isEmpty())
        return true;

    // One walk reads what every entity carries; the cables of the devices are
    // known only once every number text has been read, so the erasing follows.
    // The report record of every multiline text, in walk order, when the list
    // that remains is asked for; those of the texts the delete erases go from it.
    struct Report {
        AcDbObjectId id;
        Chain record;
        bool erased = false;
    };
    // A number text or a shape, with the place of its report record in that
    // list (none: -1).
    struct NumberText {
        AcDbObjectId id;
        QString contents;
        long report;
    };
    struct Shape {
        AcDbObjectId id;
        QStringList strings;
        long report;
    };
    std::vector<NumberText> numberTexts;
    std::vector<Shape> shapes;
    std::vector<Report> reports;
    QSet<QString> numbers;
    DrawingScopes::DocumentLock lock(DrawingScopes::CurrentDocument());
    if (!lock.locked())
        return false;
    // The list is the one GetCableList reads, of the working drawing.
    const bool listing = remaining && lock.document()->database() == WorkingDatabase();
    const bool walked = ForEachModelSpaceEntity(lock.document()->database(), [&](const AcDbObjectId& id) {
        if (along && along->visit)
            along->visit(id);
        EntityRecords records;
        if (!ReadEntity(id, records, EntityParts::NumberContentsAndCabling))
            return;
        const long report = listing && records.report ? static_cast<long>(reports.size()) : -1;
        if (records.isMText && records.report && records.report->rbnext) {
            numberTexts.push_back({id, ToQString(records.contents.kwszPtr()), report});
            CableItem cable;
            if (CableFromReport(records.report.get(), cable, CableFields::Ends) && HasEndOn(cable, names))
                numbers.insert(cable.CableNumber);
        }
        if (records.cabling) {
            Shape shape{id, {}, report};
            for (const resbuf* item = records.cabling.get(); item; item = item->rbnext)
                if (IsStringItem(item))
                    shape.strings.append(ToQString(item->resval.rstring));
            shapes.push_back(std::move(shape));
        }
        if (report >= 0)
            reports.push_back({id, std::move(records.report)});
    });
    if (!walked)
        return false;
    if (along && along->done)
        along->done();

    // Given a check, what goes waits in it for the caller to erase.
    WriteCheck own;
    WriteCheck& noted = check ? *check : own;
    const auto erase = [&](const AcDbObjectId& id, const QString& what, long report) {
        noted.Add(id, what, WriteCheck::Erase());
        if (report >= 0)
            reports[static_cast<size_t>(report)].erased = true;
    };
    if (!numbers.isEmpty()) {
        for (const Shape& shape : shapes) {
            const auto number = std::find_if(shape.strings.begin(), shape.strings.end(),
                                             [&](const QString& s) { return numbers.contains(s); });
            if (number != shape.strings.end())
                erase(shape.id, ShapeOf(*number), shape.report);
        }
        for (const NumberText& text : numberTexts)
            if (numbers.contains(text.contents))
                erase(text.id, NumberTextOf(text.contents), text.report);
    }
    // The texts that stay make the list, as a walk after the erasing reads it.
    if (listing) {
        CableListReading reading;
        reading.Reserve(reports.size());
        for (const Report& report : reports)
            if (!report.erased)
                reading.Add(report.id, report.record.get());
        *remaining = reading.Take(nullptr);
    }
    if (numbers.isEmpty())
        return true;
    return check || own.ApplyNoted();
}

bool CableListMethods::RenameCableNumbers(const QMap<QString, QString>& newByOld, WriteCheck* check)
{
    for (const QString& number : newByOld) {
        if (!AcceptCableField(number))
            return false;
    }
    if (newByOld.isEmpty())
        return true;
    // The ends stay as they are; the new number goes into every record.
    bool fits = true;
    for (const QString& number : newByOld) {
        CableItem renumbered;
        renumbered.CableNumber = number;
        fits = AcceptRecordLength(renumbered, check) && fits;
        if (!fits && !check)
            return false;
    }
    if (!fits)
        return true;

    // Each object's new records are made from what it holds now and noted with it.
    return NoteChangesInCurrentDrawing(check, [&](const AcDbObjectId& id, WriteCheck& noted) {
        auto records = std::make_shared<EntityRecords>();
        if (!ReadEntity(id, *records, EntityParts::ContentsAndCabling))
            return;
        const bool hasReport = records->isMText && records->report;
        const auto newContents = hasReport ? newByOld.constFind(ToQString(records->contents.kwszPtr()))
                                           : newByOld.constEnd();
        const bool renameContents = newContents != newByOld.constEnd();
        // Only the number (the first string after the name) is renamed in a report
        // record: an end text that happens to read like a number stays as it is.
        bool renameReport = false;
        if (hasReport && IsStringItem(records->report->rbnext)) {
            const auto found = newByOld.constFind(ToQString(records->report->rbnext->resval.rstring));
            if (found != newByOld.constEnd()) {
                acutUpdString(ToAcString(found.value()).kwszPtr(), records->report->rbnext->resval.rstring);
                renameReport = true;
            }
        }
        const bool renameCabling = records->cabling && RenameStrings(records->cabling.get(), newByOld);
        if (!renameContents && !renameReport && !renameCabling)
            return;
        const QString what = hasReport ? NumberTextOf(ToQString(records->contents.kwszPtr()))
                                       : QStringLiteral("a shape or label of a renamed cable");
        const AcString contents = renameContents ? ToAcString(newContents.value()) : AcString();
        noted.Add(id, what, [records, contents, renameContents, renameReport, renameCabling](AcDbEntity& entity) {
            if (renameContents) {
                if (AcDbMText* text = AcDbMText::cast(&entity))
                    text->setContents(contents.kwszPtr());
            }
            bool written = true;
            if (renameReport && entity.setXData(records->report.get()) != Acad::eOk)
                written = false;
            if (renameCabling && entity.setXData(records->cabling.get()) != Acad::eOk)
                written = false;
            return written;
        });
    });
}

void CableListMethods::ReplaceMTextPrefixesByVariable(const QMap<QString, QString>& newByOld, WriteCheck* check)
{
    if (newByOld.isEmpty())
        return;
    // A label names one end of its cable: "name port" on one line, or
    // "name\Pport" (the paragraph break) on two. Names may hold blanks, so a
    // label is known by its cable, not by how its text begins: it is rewritten
    // only when the cable of its number has a renamed device at one end and the
    // label reads that end's name and port ("CAM 2 In 1" stays when "CAM" is
    // renamed, unless the cable's end really is "CAM" at port "2 In 1").
    std::vector<Label> labels;
    QHash<QString, CableItem> cables;  // by number, from the first number text met
    DrawingScopes::DocumentLock lock(DrawingScopes::CurrentDocument());
    if (!lock.locked())
        return;
    const bool walked = ForEachModelSpaceEntity(lock.document()->database(), [&](const AcDbObjectId& id) {
        EntityRecords records;
        if (!ReadEntity(id, records, EntityParts::ContentsAndCabling) || !records.isMText)
            return;
        if (records.report) {
            CableItem cable;
            if (CableFromReport(records.report.get(), cable) && !cables.contains(cable.CableNumber))
                cables.insert(cable.CableNumber, cable);
        }
        if (records.cabling && IsStringItem(records.cabling->rbnext))
            labels.push_back({id, ToQString(records.contents.kwszPtr()),
                              ToQString(records.cabling->rbnext->resval.rstring)});
    });
    if (!walked)
        return;

    NoteLabelRenames(newByOld, labels, cables, check);
}

void CableListMethods::ReplaceMTextPrefixesIn(const QMap<QString, QString>& newByOld, const std::vector<Label>& labels,
                                              const QList<CableItem>& list, WriteCheck* check)
{
    if (newByOld.isEmpty())
        return;
    // A label follows a renamed end only when it reads one of the old names
    // first: the cables of the others are not looked up.
    std::vector<Label> reading;
    QSet<QString> numbers;
    for (const Label& label : labels)
        for (auto old = newByOld.cbegin(); old != newByOld.cend(); ++old)
            if (label.contents.startsWith(old.key())) {
                reading.push_back(label);
                numbers.insert(label.number);
                break;
            }
    if (reading.empty())
        return;
    QHash<QString, CableItem> cables;  // by number: the list's item is read from its first number text
    cables.reserve(numbers.size());
    for (const CableItem& cable : list)
        if (numbers.contains(cable.CableNumber) && !cables.contains(cable.CableNumber))
            cables.insert(cable.CableNumber, cable);
    DrawingScopes::DocumentLock lock(DrawingScopes::CurrentDocument());
    if (!lock.locked())
        return;
    NoteLabelRenames(newByOld, reading, cables, check);
}

void CableListMethods::NoteLabelRenames(const QMap<QString, QString>& newByOld, const std::vector<Label>& labels,
                                        const QHash<QString, CableItem>& cables, WriteCheck* check)
{
    static const QString kSeparators[] = {QStringLiteral(" "), QStringLiteral("\\P")};
    // Each label is noted with its new contents. A label that cannot be
    // written keeps its text, as it always has: the result is not needed.
    WriteCheck own;
    WriteCheck& noted = check ? *check : own;
    for (const Label& label : labels) {
        const auto cable = cables.constFind(label.number);
        if (cable == cables.constEnd())
            continue;
        QString renamed;
        for (const auto& [name, port] : {std::pair{&cable->SysnameOut, &cable->PortOut},
                                         std::pair{&cable->SysnameIn, &cable->PortIn}}) {
            const auto newName = newByOld.constFind(*name);
            if (newName == newByOld.constEnd())
                continue;
            for (const QString& separator : kSeparators)
                if (label.contents == *name + separator + *port)
                    renamed = newName.value() + separator + *port;
            if (!renamed.isNull())
                break;
        }
        if (renamed.isNull())
            continue;
        const AcString contents = ToAcString(renamed);
        noted.Add(label.id,
                  QStringLiteral("the cable label \"%1\"")
                      .arg(QString(label.contents).replace(QStringLiteral("\\P"), QStringLiteral(" "))),
                  [contents](AcDbEntity& entity) {
                      if (AcDbMText* text = AcDbMText::cast(&entity))
                          text->setContents(contents.kwszPtr());
                      return true;
                  });
    }
    if (!check)
        own.ApplyNoted();
}
