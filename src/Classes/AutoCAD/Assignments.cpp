/*
 * Writes assignment rows onto objects the user selects. FromTemplate turns device templates into
 * rows, and both public entry points end in WriteOntoSelection. That function holds the document
 * lock for the selection and for every write. Each object gets the new rows first, followed by its
 * own earlier ones, so nothing already assigned is lost.
 */
#include "Classes/AutoCAD/Assignments.h"

#include "Classes/Assignments/EquipmentAssignmentsMethods.h"
#include "Classes/Attributes/CommonMethods.h"
#include "Classes/AutoCAD/DrawingScopes.h"
#include "Classes/AutoCAD/XDataClass.h"

#include "hostsdk.h"

namespace {

// What an assignment run did, for the command line: one row by its
// description, several by their count.
QString Summary(const std::vector<Assignment>& rows, int objects)
{
    // With three rows on two objects, this reads "Assigned 3 assignments to 2 objects."
    const QString what = rows.size() == 1 ? rows.front().Description
                                          : QString::number(rows.size()) + QStringLiteral(" assignments");
    return QStringLiteral("\nAssigned ") + what + QStringLiteral(" to ") + QString::number(objects)
           + (objects == 1 ? QStringLiteral(" object.\n") : QStringLiteral(" objects.\n"));
}

// Locks the current document, lets the user select objects and puts rows in
// front of each object's own assignments.
bool WriteOntoSelection(const std::vector<Assignment>& rows)
{
    // The CommonMethods writers take no lock, so this one covers the selection and every
    // SetAssignments call; without it nothing is selected.
    DrawingScopes::DocumentLock lock(DrawingScopes::CurrentDocument());
    if (!lock.locked())
        return false;

    const std::vector<AcDbObjectId> selected = CommonMethods::SelectMultipleObjects();
    if (selected.empty()) {
        acutPrintf(L"\nWrong selection. Operation stopped.\n");
        return false;
    }

    // A failed write does not stop the loop: the other objects are still written, and the refusal
    // count replaces the summary.
    int refused = 0;
    XDataClass writer;
    for (const AcDbObjectId& id : selected) {
        // A fresh copy of rows for each object keeps one object's earlier assignments out of the
        // next object's list.
        std::vector<Assignment> list = rows;
        for (const Assignment& earlier : EquipmentAssignmentsMethods::GetAssignmentsFromId(id))
            list.push_back(earlier);
        if (writer.SetAssignments(list, id) != Acad::eOk)
            ++refused;
    }
    if (refused > 0) {
        acutPrintf(L"\nThe assignments could not be written on %d of %d selected objects.\n", refused,
                   static_cast<int>(selected.size()));
        return false;
    }
    CommonMethods::PrintLine(Summary(rows, static_cast<int>(selected.size())));
    return true;
}

}  // namespace

Assignment Assignments::FromTemplate(const DeviceAssignment& deviceAssignment)
{
    Assignment row;
    row.Family = QString::fromStdString(deviceAssignment.Family);
    // Manufacturer, model and description are joined by single spaces, so an empty part leaves a
    // doubled space.
    row.Description = QString::fromStdString(deviceAssignment.Manufacturer + " " + deviceAssignment.Model + " "
                                             + deviceAssignment.Description);
    row.Quantity = QStringLiteral("1");
    return row;
}

bool Assignments::CreateDeviceAssignments(std::vector<DeviceAssignment> templates)
{
    std::vector<Assignment> rows;
    rows.reserve(templates.size());
    for (const DeviceAssignment& deviceAssignment : templates)
        rows.push_back(FromTemplate(deviceAssignment));
    return WriteOntoSelection(rows);
}

bool Assignments::CreateAssignments(std::vector<Assignment> rows)
{
    return WriteOntoSelection(rows);
}
