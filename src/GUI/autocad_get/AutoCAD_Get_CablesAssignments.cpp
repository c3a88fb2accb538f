/*
 * Forwards cable, rack-content and assignment reads to the drawing code that owns each, adding
 * only small conversions.
 */
#include "GUI/autocad_get/AutoCAD_Get.h"

#include "Classes/Assignments/EquipmentAssignmentsMethods.h"
#include "Classes/CableList/CableListMethods.h"
#include "Classes/EquipmentList/EquipmentListMethods.h"

QList<CableItem> AutoCAD_Get::GetCableList()
{
    // The reader fills these placements too; they are dropped on return, so callers get the list
    // alone.
    CableListMethods::Placements placements;
    return CableListMethods::GetCableList(placements);
}

int AutoCAD_Get::CountCablesOfDevices(const QStringList& sysnames)
{
    return static_cast<int>(CableListMethods::CablesOfDevices(sysnames).size());
}

QStringList AutoCAD_Get::DevicesInRacks(const QSet<QString>& racks, const QSet<QString>& leaving)
{
    return EquipmentListMethods::DevicesInRacks(racks, leaving);
}

QList<Assignment> AutoCAD_Get::GetAssignmentList()
{
    return EquipmentAssignmentsMethods::GetAssignmentsFromDrawing();
}
