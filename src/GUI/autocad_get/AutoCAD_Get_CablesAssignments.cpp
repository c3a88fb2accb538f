#include "GUI/autocad_get/AutoCAD_Get.h"

#include "Classes/Assignments/EquipmentAssignmentsMethods.h"
#include "Classes/CableList/CableListMethods.h"

QList<CableItem> AutoCAD_Get::GetCableList()
{
    CableListMethods::Placements placements;
    return CableListMethods::GetCableList(placements);
}

int AutoCAD_Get::CountCablesOfDevices(const QStringList& sysnames)
{
    return static_cast<int>(CableListMethods::CablesOfDevices(sysnames).size());
}

QList<Assignment> AutoCAD_Get::GetAssignmentList()
{
    return EquipmentAssignmentsMethods::GetAssignmentsFromDrawing();
}
