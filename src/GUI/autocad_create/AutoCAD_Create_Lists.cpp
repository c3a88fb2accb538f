#include "GUI/autocad_create/AutoCAD_Create.h"

#include "Classes/Assignments/EquipmentAssignmentsMethods.h"
#include "Classes/Attributes/CommonMethods.h"
#include "Classes/AutoCAD/DrawingScopes.h"
#include "Classes/AutoCAD/WriteCheck.h"
#include "Classes/CableList/CableListMethods.h"
#include "Classes/EquipmentList/EquipmentListMethods.h"
#include "GUI/checkuniquenamemultiple/checkuniquenamemultiple.h"
#include "GUI/renameitem/renameitem.h"
#include "core/ProjectRecord.h"

#include <QHash>
#include <QMap>
#include <QSet>

#include <algorithm>
#include <functional>
#include <optional>

using ListEdits::Result;
using Outcome = ListEdits::Result::Outcome;

namespace {

const QString kRack = QStringLiteral("Rack");
const QString kRackSide = QStringLiteral("Rack Side");
const QString kNotWritten = QStringLiteral(
    "Part of the change could not be written to the drawing. The lists now show what the drawing holds.");

// Asks the host to regenerate the drawing once the current action returns.
void Regenerate(AcApDocument* doc)
{
    acDocManager->sendStringToExecute(doc, L"REGENALL\n", true, false, true);
}

// The blocks of a row: its system name and type; a rack row owns its side view.
bool SameEquipment(const EquipmentItem& row, const EquipmentItem& listed)
{
    return listed.Sysname == row.Sysname
           && (listed.Type == row.Type || (row.Type == kRack && listed.Type == kRackSide));
}

bool IsBlockRow(const EquipmentItem& row)
{
    static const QSet<QString> kBlockTypes{QStringLiteral("Device"), QStringLiteral("Patch Panel"),
                                           QStringLiteral("Termination Panel"), kRack, kRackSide};
    return kBlockTypes.contains(row.Type);
}

// The cable ends on renamed equipment take its new name and its location;
// each cable's records are noted in check with their change, made from what
// they held before the rename, and given in records (by the texts' old ids).
bool NoteCableEnds(const QList<CableItem>& cables, const CableListMethods::Placements& placements,
                   const QMap<QString, QPair<QString, QString>>& nameAndLocationByOld, WriteCheck& check,
                   QHash<qulonglong, CableItem>& records)
{
    for (const CableItem& listed : cables) {
        // Only a cable with an end on renamed equipment is copied and changed.
        if (!nameAndLocationByOld.contains(listed.SysnameOut) && !nameAndLocationByOld.contains(listed.SysnameIn))
            continue;
        CableItem cable = listed;
        bool changed = false;
        for (auto [name, location] : {std::pair{&cable.SysnameOut, &cable.LocationOut},
                                      std::pair{&cable.SysnameIn, &cable.LocationIn}}) {
            const auto found = nameAndLocationByOld.constFind(*name);
            if (found == nameAndLocationByOld.constEnd())
                continue;
            *name = found->first;
            *location = found->second;
            changed = true;
        }
        if (changed && !CableListMethods::NoteCableRecords(placements, cable, check, &records))
            return false;
    }
    return true;
}

// The cable list as a read after the noted records are written gives it: a
// cable is listed from its first text, so it takes that text's new record.
// The list is changed where it is (the caller hands over its own), and only
// the cables that take a record are looked up.
QList<CableItem> CablesAfter(QList<CableItem> cables, const CableListMethods::Placements& placements,
                             const QHash<qulonglong, CableItem>& records)
{
    if (records.isEmpty())
        return cables;
    QSet<QString> numbers;
    for (const CableItem& record : records)
        numbers.insert(record.CableNumber);
    for (qsizetype i = 0; i < cables.size(); ++i) {
        if (!numbers.contains(cables.at(i).CableNumber))
            continue;
        CableItem& cable = cables[i];
        const auto placed = placements.constFind(cable.CableNumber);
        if (placed == placements.constEnd() || placed->objects.isEmpty())
            continue;
        const auto record = records.constFind(static_cast<qulonglong>(placed->objects.constFirst().asOldId()));
        if (record == records.constEnd())
            continue;
        const QString id = cable.Id;
        cable = *record;
        cable.Id = id;
    }
    return cables;
}

// The rows the drawing no longer holds as listed, as the refusal of an edit
// that would otherwise change the others only.
Result MissingRows(const std::vector<EquipmentListMethods::Rename>& renames, const std::vector<bool>& found)
{
    QStringList missing;
    for (size_t i = 0; i < renames.size(); ++i)
        if (!found[i] && !missing.contains(renames[i].item.Sysname))
            missing << QLatin1Char('"') + renames[i].item.Sysname + QLatin1Char('"');
    return Result::with(Outcome::Failed, QStringLiteral("The drawing no longer holds %1 as listed. Nothing was "
                                                        "changed; the lists now show what the drawing holds.")
                                             .arg(missing.join(QStringLiteral(", "))));
}

// The equipment list of the entities the edit's walk met, read once the edit
// has written.
void FinishReading(EquipmentListMethods::ListReading& reading,
                   std::optional<AutoCAD_Create::EquipmentRead>* equipmentAfter)
{
    AutoCAD_Create::EquipmentRead read;
    std::optional<QList<EquipmentItem>> equipment = reading.Finish(&read.assignments);
    if (!equipment)
        return;
    read.equipment = std::move(*equipment);
    *equipmentAfter = std::move(read);
}

Result RenameEquipmentRows(const QList<EquipmentItem>& items, const QString& base, const QString& number,
                           const QString& projectDatabase, std::optional<QList<CableItem>>* cablesAfter,
                           std::optional<AutoCAD_Create::EquipmentRead>* equipmentAfter)
{
    const QStringList newNames = ListEdits::NewSystemNames(base, number, static_cast<int>(items.size()));
    std::vector<EquipmentListMethods::Rename> renames;
    QList<QPair<QString, QString>> racks;  // old name, new name
    QMap<QString, QPair<QString, QString>> ends;
    QSet<QString> names;  // the rows' names and the new ones
    for (int i = 0; i < items.size(); ++i) {
        const EquipmentItem& row = items.at(i);
        names.insert(newNames.at(i));
        // Rows that no block carries (options, panel connectors, assignments)
        // keep their place in the numbering but have nothing to rename.
        if (!IsBlockRow(row))
            continue;
        names.insert(row.Sysname);
        renames.push_back({row, newNames.at(i).toStdString()});
        if (row.Type == kRack)
            racks.append({row.Sysname, newNames.at(i)});
        else if (!row.Sysname.isEmpty())
            ends.insert(row.Sysname, {newNames.at(i), row.Location});
    }
    // One walk finds the rows' blocks and any other block that holds a new
    // name (a rack renamed reaches the location of any block, so then every
    // block is read), and reads the cable list the cable ends are read from,
    // which the cable table shows after the rename with the records written
    // put in, and the cable labels, which follow the renamed devices; given
    // equipmentAfter, it takes the ids the equipment list is read from once
    // the rename has written. Without racks, those blocks are the only ones
    // the rename writes, and no assignment: the list is then read right after
    // the walk (the texts' assignments in it), those blocks found as it reads
    // them and read again once written, and the walk looks at no block.
    EquipmentListMethods::Blocks blocks;
    CableListMethods::Placements placements;
    std::vector<CableListMethods::Label> labels;
    std::optional<EquipmentListMethods::ListReading> reading;
    if (equipmentAfter)
        reading.emplace();
    const bool readFirst = reading && racks.isEmpty();
    std::function<void(const AcDbObjectId&)> scan;
    if (!readFirst)
        scan = EquipmentListMethods::ScanBlocksForRenameAlong(racks.isEmpty() ? &names : nullptr, blocks);
    // Only the cables whose records the rename writes are placed: those with
    // an end on a renamed device, or with racks renamed (their cables'
    // locations change) every one.
    std::function<bool(const CableItem&)> placed;
    if (racks.isEmpty())
        placed = [&ends](const CableItem& cable) {
            return ends.contains(cable.SysnameOut) || ends.contains(cable.SysnameIn);
        };
    QList<CableItem> cables = CableListMethods::GetCableList(
        placements, labels,
        [&](const AcDbObjectId& id) {
            if (scan)
                scan(id);
            if (reading)
                reading->Visit(id);
        },
        placed,
        [&](const AcDbEntity* text) {
            if (readFirst)
                reading->VisitOpen(text);
        });
    if (readFirst)
        reading->ReadAllBut(names, blocks);
    QSet<QString> heldElsewhere;
    for (const auto& entry : blocks) {
        const auto& block = entry.second;
        if (block.Sysname.isEmpty() || !IsBlockRow(block))
            continue;
        const bool ofBatch = std::any_of(items.begin(), items.end(),
                                         [&](const EquipmentItem& row) { return SameEquipment(row, block); });
        if (!ofBatch)
            heldElsewhere.insert(block.Sysname);
    }
    const TypedNames::Refusal problem =
        ListEdits::RenameRefusal(newNames, heldElsewhere, QStringLiteral("These sysnames already exist: "));
    if (problem.refused())
        return Result::refused(problem);
    // A name means one device in a folder: another drawing file there carries it.
    QStringList taken;
    for (int i = 0; i < items.size(); ++i)
        if (items.at(i).Sysname != newNames.at(i))
            taken << newNames.at(i);
    if (const QString other = ProjectRecord::RenameRefusal(projectDatabase, taken); !other.isEmpty())
        return Result::with(Outcome::Failed, other);

    // Decide first: every object the rename writes can be written, or nothing
    // is. The check notes each with its change; under the caller's document
    // lock nothing else changes the drawing, so they are written as noted.
    WriteCheck check;
    const EquipmentListMethods::CableLabels cableLabels{&labels, &cables};
    const std::vector<bool> found = EquipmentListMethods::NoteRename(renames, blocks, racks, check, &cableLabels);
    if (!std::all_of(found.begin(), found.end(), [](bool b) { return b; }))
        return MissingRows(renames, found);
    // A cable end on a renamed device is written whole from the list, so it
    // goes before the racks' locations in the cable records.
    QHash<qulonglong, CableItem> records;
    if (!ends.isEmpty() && !NoteCableEnds(cables, placements, ends, check, records))
        return Result::with(Outcome::Failed, kNotWritten);
    if (!racks.isEmpty() && !CableListMethods::NoteCableLocations(racks, check, &records))
        return Result::with(Outcome::Failed, kNotWritten);
    if (const QString refusal = check.Refusal(); !refusal.isEmpty())
        return Result::with(Outcome::Failed, refusal);

    // The project attributes follow at the drawing's save.
    QMap<QString, QString> attributeMoves;
    for (const auto& rename : renames)
        if (!rename.item.Sysname.isEmpty())
            attributeMoves.insert(rename.item.Sysname, QString::fromStdString(rename.newName));

    if (!check.ApplyNoted())
        return Result::with(Outcome::Failed, kNotWritten);
    if (cablesAfter)
        *cablesAfter = CablesAfter(std::move(cables), placements, records);
    if (reading)
        FinishReading(*reading, equipmentAfter);
    Result done = Result::done();
    done.renamed = attributeMoves;
    return done;
}

Result RenameCableRows(const QList<CableItem>& items, const QString& prefix, const QString& start,
                       const QString& suffix)
{
    const QStringList newNumbers =
        ListEdits::NewCableNumbers(prefix, start, suffix, static_cast<int>(items.size()));
    QSet<QString> renamed;
    for (const CableItem& cable : items)
        renamed.insert(cable.CableNumber);
    QSet<QString> elsewhere;
    CableListMethods::Placements placements;
    for (const CableItem& cable : CableListMethods::GetCableList(placements))
        if (!renamed.contains(cable.CableNumber))
            elsewhere.insert(cable.CableNumber);
    const TypedNames::Refusal problem =
        ListEdits::RenameRefusal(newNumbers, elsewhere, QStringLiteral("These cable numbers already exist: "));
    if (problem.refused())
        return Result::refused(problem);

    // One pass renames number texts, report records and shape records alike,
    // each object from what it held before, so overlapping numbers stay apart.
    QMap<QString, QString> newByOld;
    for (int i = 0; i < items.size(); ++i)
        newByOld.insert(items.at(i).CableNumber, newNumbers.at(i));
    // The check finds every object and its new records; under the caller's
    // document lock nothing else changes the drawing, so they are written as
    // it noted them.
    WriteCheck check;
    if (!CableListMethods::RenameCableNumbers(newByOld, &check))
        return Result::with(Outcome::Failed, kNotWritten);
    if (const QString refusal = check.Refusal(); !refusal.isEmpty())
        return Result::with(Outcome::Failed, refusal);
    return check.ApplyNoted() ? Result::done() : Result::with(Outcome::Failed, kNotWritten);
}

// The racks among the rows.
QSet<QString> RackNames(const QList<EquipmentItem>& rows)
{
    QSet<QString> racks;
    for (const EquipmentItem& row : rows)
        if (row.Type == kRack && !row.Sysname.isEmpty())
            racks.insert(row.Sysname);
    return racks;
}

// What a delete of racks does to the devices drawn in them beyond their blocks
// (noted in the delete's check): the ends of their cables that stay lose their
// location, written once the check has passed.
struct RackContents {
    bool ok = true;
    CableListMethods::Placements placements;
    QList<CableItem> cableEnds;  // the cables as they are to be written

    bool WriteCableEnds() const
    {
        CableListMethods::Placements writing = placements;
        bool all = true;
        for (const CableItem& cable : cableEnds)
            all = CableListMethods::UpdateCableItem(writing, cable, EquipmentItem(), CableListMethods::kNotChanged,
                                                    CableListMethods::kNotChanged)
                  && all;
        return all;
    }
};

RackContents EmptyDeletedRacks(const QList<EquipmentItem>& rows, const QStringList& deleted, WriteCheck& check)
{
    RackContents contents;
    const QSet<QString> racks = RackNames(rows);
    if (racks.isEmpty())
        return contents;
    const QSet<QString> leaving(deleted.begin(), deleted.end());
    QStringList devices;
    if (!EquipmentListMethods::EmptyRacks(racks, leaving, check, devices)) {
        contents.ok = false;
        return contents;
    }
    if (devices.isEmpty())
        return contents;
    const QSet<QString> moved(devices.begin(), devices.end());
    // Cables with an end on a deleted device go with it and are not rewritten.
    const QSet<QString> erased = CableListMethods::CablesOfDevices(deleted);
    for (CableItem cable : CableListMethods::GetCableList(contents.placements)) {
        if (erased.contains(cable.CableNumber))
            continue;
        bool changed = false;
        // Both ends of a cable that loops back to its device.
        for (auto [name, location] : {std::pair{&cable.SysnameOut, &cable.LocationOut},
                                      std::pair{&cable.SysnameIn, &cable.LocationIn}}) {
            if (moved.contains(*name) && !location->isEmpty()) {
                location->clear();
                changed = true;
            }
        }
        if (!changed)
            continue;
        if (!CableListMethods::UpdateCableItem(contents.placements, cable, EquipmentItem(),
                                               CableListMethods::kNotChanged, CableListMethods::kNotChanged,
                                               &check)) {
            contents.ok = false;
            return contents;
        }
        contents.cableEnds.append(cable);
    }
    return contents;
}

// Runs one list edit on the current drawing under its document lock: with no
// drawing there is nothing to edit, and a refused lock writes nothing.
template <class Edit>
Result EditCurrentDrawing(Edit edit)
{
    AcApDocument* doc = DrawingScopes::CurrentDocument();
    if (!doc)
        return Result::with(Outcome::NoDocument);
    DrawingScopes::DocumentLock lock(doc);
    if (!lock.locked())
        return Result::with(Outcome::Failed, kNotWritten);
    return edit(doc);
}

}  // namespace

Result AutoCAD_Create::DeleteSelectedEquipmentItems(QList<EquipmentItem> items, QString projectDatabase,
                                                    std::optional<QList<CableItem>>* cablesAfter,
                                                    std::optional<EquipmentRead>* equipmentAfter)
{
    // The project attribute values of the deleted devices go at the drawing's
    // save, when no block carries their names any more.
    Q_UNUSED(projectDatabase);
    if (cablesAfter)
        cablesAfter->reset();
    if (equipmentAfter)
        equipmentAfter->reset();
    return EditCurrentDrawing([&](AcApDocument* doc) {
        // The cables go with their devices; a row without a system name (an option,
        // a panel connector) owns no cable end.
        QStringList names;
        for (const EquipmentItem& row : items)
            if (!row.Sysname.isEmpty() && !names.contains(row.Sysname))
                names.append(row.Sysname);
        // Decide first: a device that stays keeps its cables, and the reverse.
        // The check finds every object the delete erases; under the same lock
        // nothing else changes the drawing, so they are erased as it noted them.
        WriteCheck check;
        std::optional<QList<CableItem>> remaining;
        // One walk finds the rows' blocks and their cables' texts and labels
        // and, given equipmentAfter, takes the ids the equipment list is read
        // from once the delete has written; rows without a name own no cable,
        // and their blocks take a walk alone.
        bool found = false;
        std::optional<EquipmentListMethods::ListReading> reading;
        if (names.isEmpty()) {
            found = EquipmentListMethods::RemoveEquipmentItems(items, false, nullptr, &check);
        } else {
            const EquipmentListMethods::RemovalWalk blocks = EquipmentListMethods::RemoveEquipmentItemsAlong(items);
            if (equipmentAfter)
                reading.emplace();
            const auto visit = [&](const AcDbObjectId& id) {
                blocks.visit(id);
                if (reading)
                    reading->Visit(id);
            };
            const CableListMethods::WalkAlong along{visit, [&] { blocks.note(check); }};
            found = CableListMethods::RemoveCablesOfDevices(names, &check, cablesAfter ? &remaining : nullptr, &along);
        }
        if (!found)
            return Result::with(Outcome::Failed, kNotWritten);
        // A deleted rack takes what is drawn in it: the devices stay, out of the rack.
        const RackContents contents = EmptyDeletedRacks(items, names, check);
        if (!contents.ok)
            return Result::with(Outcome::Failed, kNotWritten);
        if (const QString refusal = check.Refusal(); !refusal.isEmpty())
            return Result::with(Outcome::Failed, refusal);

        bool ok = check.ApplyNoted();
        if (!contents.cableEnds.isEmpty())
            ok = contents.WriteCableEnds() && ok;
        Regenerate(doc);
        if (!ok)
            return Result::with(Outcome::Failed, kNotWritten);
        // Every object noted is gone: the list read beside them is the drawing's,
        // unless cable ends left a rack after it was read.
        if (cablesAfter && contents.cableEnds.isEmpty())
            *cablesAfter = std::move(remaining);
        if (reading)
            FinishReading(*reading, equipmentAfter);
        return Result::done();
    });
}

Result AutoCAD_Create::RenameSelectedEquipmentItems(QList<EquipmentItem> items, QString projectDatabase,
                                                    std::optional<QList<CableItem>>* cablesAfter,
                                                    std::optional<EquipmentRead>* equipmentAfter)
{
    if (cablesAfter)
        cablesAfter->reset();
    if (equipmentAfter)
        equipmentAfter->reset();
    return EditCurrentDrawing([&](AcApDocument* doc) {
        Result result = Result::with(Outcome::Cancelled);
        {
            CheckUniqueNameMultiple dialog(QString(), true, QStringLiteral("1"), true, nullptr);
            if (dialog.exec() == 1)
                result = RenameEquipmentRows(items, dialog.ReturnSysname(), dialog.ReturnNumber(), projectDatabase,
                                             cablesAfter, equipmentAfter);
        }
        Regenerate(doc);
        return result;
    });
}

Result AutoCAD_Create::DeleteSelectedCableItems(QList<CableItem> items)
{
    return EditCurrentDrawing([&](AcApDocument*) {
        QStringList numbers;
        for (const CableItem& cable : items)
            if (!numbers.contains(cable.CableNumber))
                numbers.append(cable.CableNumber);
        WriteCheck check;
        if (!CableListMethods::RemoveCablesByNumbers(numbers, &check))
            return Result::with(Outcome::Failed, kNotWritten);
        if (const QString refusal = check.Refusal(); !refusal.isEmpty())
            return Result::with(Outcome::Failed, refusal);
        return check.ApplyNoted() ? Result::done() : Result::with(Outcome::Failed, kNotWritten);
    });
}

Result AutoCAD_Create::RenameSelectedCableItems(QList<CableItem> items)
{
    return EditCurrentDrawing([&](AcApDocument* doc) {
        Result result = Result::with(Outcome::Cancelled);
        {
            RenameItem dialog(nullptr);
            if (dialog.exec() == QDialog::Accepted)
                result = RenameCableRows(items, dialog.ReturnPrefix(), dialog.ReturnStartNumber(),
                                         dialog.ReturnSuffix());
        }
        Regenerate(doc);
        return result;
    });
}

Result AutoCAD_Create::DeleteSelectedAssignments(QList<Assignment> items)
{
    return EditCurrentDrawing([&](AcApDocument* doc) {
        // A row whose Id names no entity cannot be traced back: skipped.
        std::vector<std::pair<AcDbObjectId, const Assignment*>> carriers;
        WriteCheck check;
        for (const Assignment& assignment : items) {
            bool isNumber = false;
            const qulonglong oldId = assignment.Id.toULongLong(&isNumber, 10);
            if (!isNumber)
                continue;
            AcDbObjectId id;
            id.setFromOldId(static_cast<Adesk::IntDbId>(oldId));
            carriers.emplace_back(id, &assignment);
            check.Add(id, QStringLiteral("the block carrying the assignment \"%1\"").arg(assignment.Description));
        }
        if (const QString refusal = check.Refusal(); !refusal.isEmpty())
            return Result::with(Outcome::Failed, refusal);
        bool ok = true;
        for (const auto& [id, assignment] : carriers)
            ok = EquipmentAssignmentsMethods::RemoveAssignmentsFromId(id, *assignment) && ok;
        Regenerate(doc);
        return ok ? Result::done() : Result::with(Outcome::Failed, kNotWritten);
    });
}
