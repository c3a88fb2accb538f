/*
 * Forwards both assignment entries to the Assignments drawing code, passing each vector through
 * and returning its success flag unchanged.
 */
#include "GUI/autocad_create/AutoCAD_Create.h"

#include "Classes/AutoCAD/Assignments.h"

bool AutoCAD_Create::CreateDeviceAssignments(std::vector<DeviceAssignment> templates)
{
    return Assignments::CreateDeviceAssignments(templates);
}

bool AutoCAD_Create::CreateAssignments(std::vector<Assignment> rows)
{
    return Assignments::CreateAssignments(rows);
}
