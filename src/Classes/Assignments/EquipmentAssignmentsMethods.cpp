/*
 * Reads the assignment triples stored in an entity's extended data and removes one of them.
 * Reading fetches the entity's record for the assignment application as a ResultChain, and
 * ParseRecord turns the string items into assignments in record order. The Id of each assignment
 * is then set to the carrying entity's old id. Reading a whole drawing repeats this for every
 * model-space entity, in model-space order. Removing parses the stored record, drops the first
 * matching triple, builds a new chain with BuildRecord and writes it back with setXData under a
 * lock on the entity's document.
 */
#include "Classes/Assignments/EquipmentAssignmentsMethods.h"

#include "Classes/Attributes/CommonMethods.h"
#include "Classes/AutoCAD/DrawingScopes.h"
#include "Classes/AutoCAD/XDataClass.h"

#include <utility>

namespace {

using Chain = DrawingScopes::ResultChain;

// A null item is not a string, so reaching the end of the chain ends a walk like an item of
// another kind does.
bool IsString(const resbuf* item)
{
    return item && item->restype == AcDb::kDxfXdAsciiString && item->resval.rstring;
}

// The complete triples of a record, in order; an incomplete triple or an item of
// another kind ends the walk. Ids are left empty.
QList<Assignment> ParseRecord(const resbuf* chain)
{
    QList<Assignment> assignments;
    // A chain that does not begin with the application name item yields no assignments.
    if (!chain || chain->restype != AcDb::kDxfRegAppName)
        return assignments;
    // item holds the Family of the next triple. For name, "F", "D", "3", "F2", "D2" the walk gives
    // one assignment and drops the unfinished second triple.
    for (const resbuf* item = chain->rbnext; IsString(item);) {
        const resbuf* description = item->rbnext;
        const resbuf* quantity = description ? description->rbnext : nullptr;
        if (!IsString(description) || !IsString(quantity))
            break;
        Assignment assignment;
        assignment.Family = CommonMethods::WideToQString(item->resval.rstring);
        assignment.Description = CommonMethods::WideToQString(description->resval.rstring);
        assignment.Quantity = CommonMethods::WideToQString(quantity->resval.rstring);
        assignments.append(assignment);
        item = quantity->rbnext;
    }
    return assignments;
}

resbuf* NewString(int type, const AcString& text)
{
    // Null when acutNewRb fails, which BuildRecord reads as memory running out.
    resbuf* item = acutNewRb(type);
    if (item)
        acutNewString(text.kwszPtr(), item->resval.rstring);
    return item;
}

// The record of the assignments: the name alone (which removes the record) when
// the list is empty. Null when memory runs out.
Chain BuildRecord(const QList<Assignment>& assignments)
{
    // Items are linked at tail in the order Family, Description, Quantity, so two assignments give
    // the name item plus six strings.
    Chain chain(NewString(AcDb::kDxfRegAppName, XDataClass::kAssignmentApp));
    resbuf* tail = chain.get();
    for (const Assignment& assignment : assignments) {
        for (const QString* text : {&assignment.Family, &assignment.Description, &assignment.Quantity}) {
            // A null from the previous NewString left tail null; the whole build then gives an
            // empty Chain rather than a shortened record.
            if (!tail)
                return Chain();
            tail->rbnext = NewString(AcDb::kDxfXdAsciiString, CommonMethods::formatQStringToAcString(*text));
            tail = tail->rbnext;
        }
    }
    // Covers the last string added, which the loop no longer checks.
    if (!tail)
        return Chain();
    return chain;
}

bool SameAssignment(const Assignment& a, const Assignment& b)
{
    // Id is left out of the comparison, so an assignment read from any entity matches by its three
    // texts alone.
    return a.Family == b.Family && a.Description == b.Description && a.Quantity == b.Quantity;
}

}  // namespace

QList<Assignment> EquipmentAssignmentsMethods::GetAssignmentsFromId(const AcDbObjectId& id)
{
    QList<Assignment> assignments;
    AcDbObjectPointer<AcDbEntity> entity(id, AcDb::kForRead);
    // An entity that cannot be opened for read gives an empty list, like one without a record.
    if (entity.openStatus() == Acad::eOk)
        AppendAssignmentsOf(entity.object(), assignments);
    return assignments;
}

void EquipmentAssignmentsMethods::AppendAssignmentsOf(const AcDbEntity* entity, QList<Assignment>& assignments)
{
    // The chain owns the record the entity returns and is null when the entity has no record for
    // this application.
    const Chain chain(entity->xData(XDataClass::kAssignmentApp));
    if (!chain)
        return;
    const QList<Assignment> read = ParseRecord(chain.get());
    // The owner is the decimal old id: an entity whose old id is 4242 gives "4242" to every
    // assignment it carries.
    const QString owner = QString::number(static_cast<qint64>(entity->objectId().asOldId()));
    // Each assignment is taken by value so its Id can be set before it is moved into the list.
    for (Assignment assignment : read) {
        assignment.Id = owner;
        assignments.append(std::move(assignment));
    }
}

QList<Assignment> EquipmentAssignmentsMethods::GetAssignmentsFromDrawing()
{
    QList<Assignment> assignments;
    AcDbDatabase* db = DrawingScopes::WorkingDatabase();
    DrawingScopes::ForEachModelSpaceEntity(db, [&](const AcDbObjectId& id) {
        AcDbObjectPointer<AcDbEntity> entity(id, AcDb::kForRead);
        if (entity.openStatus() == Acad::eOk)
            AppendAssignmentsOf(entity.object(), assignments);
    });
    return assignments;
}

bool EquipmentAssignmentsMethods::RemoveAssignmentsFromId(const AcDbObjectId& id, const Assignment& assignment)
{
    // doc stays null when there is no document manager or the id belongs to no database.
    AcApDocument* doc = acDocManager && id.database() ? acDocManager->document(id.database()) : nullptr;
    DrawingScopes::DocumentLock lock(doc);

    AcDbObjectPointer<AcDbEntity> entity(id, AcDb::kForWrite);
    if (entity.openStatus() != Acad::eOk)
        return false;
    QList<Assignment> remaining;
    {
        // The stored copy lives only in this block, so it is released before the new record is
        // built.
        Chain stored(entity->xData(XDataClass::kAssignmentApp));
        if (!stored)
            return false;
        remaining = ParseRecord(stored.get());
    }
    bool removed = false;
    // Only the first equal assignment is removed; any later duplicates stay in the record.
    for (int i = 0; i < remaining.size(); ++i) {
        if (SameAssignment(remaining.at(i), assignment)) {
            remaining.removeAt(i);
            removed = true;
            break;
        }
    }
    if (!removed)
        return false;
    Chain record = BuildRecord(remaining);
    // An empty remaining list builds the name-only record. False when the build ran out of memory
    // or the entity refused setXData.
    return record && entity->setXData(record.get()) == Acad::eOk;
}
