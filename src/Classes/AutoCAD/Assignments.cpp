#include "Classes/AutoCAD/Assignments.h"

#include "Classes/Assignments/EquipmentAssignmentsMethods.h"
#include "Classes/Attributes/CommonMethods.h"
#include "Classes/AutoCAD/DrawingScopes.h"
#include "Classes/AutoCAD/XDataClass.h"

#include "hostsdk.h"

namespace {

// Locks the current document, lets the user select objects and puts rows in
// front of each object's own assignments.
bool WriteOntoSelection(const std::vector<Assignment>& rows)
{
    DrawingScopes::DocumentLock lock(DrawingScopes::CurrentDocument());
    if (!lock.locked())
        return false;

    const std::vector<AcDbObjectId> selected = CommonMethods::SelectMultipleObjects();
    if (selected.empty()) {
        acutPrintf(L"\nWrong selection. Operation stopped.\n");
        return false;
    }

    int refused = 0;
    XDataClass writer;
    for (const AcDbObjectId& id : selected) {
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
    return true;
}

}  // namespace

Assignment Assignments::FromTemplate(const DeviceAssignment& deviceAssignment)
{
    Assignment row;
    row.Family = QString::fromStdString(deviceAssignment.Family);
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
