#pragma once
// The writers of equipment assignments: the user selects objects, and each gets
// the new rows in front of the assignments it held already.
//
// Both lock the current document for the whole operation (the selection
// included) and give the lock back on every exit. A write the host refuses (an
// object on a locked layer, a record grown past the host's size limit) is
// reported on the command line and makes the operation a failure; the other
// selected objects are still written.
#include "GUI/SqliteMethods/parameterrecords.h"
#include "GUI/listrecords/assignment.h"

#include <QString>
#include <vector>

class Assignments {
public:
    Assignments() = delete;

    // One row per template: Family, Description "Manufacturer Model Description",
    // Quantity "1". False when there is no document, nothing was selected, or a
    // selected object refused the write.
    static bool CreateDeviceAssignments(std::vector<DeviceAssignment> templates);

    // The given rows as they are. False as above.
    static bool CreateAssignments(std::vector<Assignment> rows);

    // The assignment row a template becomes.
    static Assignment FromTemplate(const DeviceAssignment& deviceAssignment);
};
