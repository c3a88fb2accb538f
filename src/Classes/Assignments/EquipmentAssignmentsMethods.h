#pragma once
// Reading the equipment assignments stored on drawing entities, and removing one.
//
// An assignment lives only in the "DOLVIEquipmentAssignment" record of the entity
// it was attached to: after the application name, three strings per assignment
// (Family, Description, Quantity). Its Id exists only in memory: the decimal old
// id of the carrying entity, so that a table row can be traced back to it.
#include "hostsdk.h"

#include "GUI/listrecords/assignment.h"

#include <QList>

class EquipmentAssignmentsMethods {
public:
    EquipmentAssignmentsMethods() = delete;

    // The assignments on one entity, in record order, each with its Id; empty
    // when it has none or cannot be read. Takes no lock.
    static QList<Assignment> GetAssignmentsFromId(const AcDbObjectId& id);
    // The same of an entity the caller holds open for read, appended to
    // assignments: a walk that opens every entity for other reasons as well
    // reads them without opening it again.
    static void AppendAssignmentsOf(const AcDbEntity* entity, QList<Assignment>& assignments);

    // The assignments of every entity of model space of the working drawing,
    // entity by entity in model-space order. Takes no lock.
    static QList<Assignment> GetAssignmentsFromDrawing();

    // Removes the first stored assignment equal to assignment in Family,
    // Description and Quantity (the Id is not compared); the record goes when
    // none is left. Locks the entity's document for the change (nested in the
    // caller's lock). False when nothing matched or the entity refused the change.
    static bool RemoveAssignmentsFromId(const AcDbObjectId& id, const Assignment& assignment);
};
