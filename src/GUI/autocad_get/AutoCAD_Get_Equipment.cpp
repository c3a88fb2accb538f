/*
 * Forwards equipment reads to the equipment list code.
 */
#include "GUI/autocad_get/AutoCAD_Get.h"

#include "Classes/EquipmentList/EquipmentListMethods.h"

QList<EquipmentItem> AutoCAD_Get::GetEquipmentList()
{
    return EquipmentListMethods::GetEquipmentListFromDrawing();
}

QList<EquipmentItem> AutoCAD_Get::GetEquipmentList(QList<Assignment>& assignments)
{
    // The caller's list is passed by address, so the same walk of the drawing fills it with the
    // assignments.
    return EquipmentListMethods::GetEquipmentListFromDrawing(&assignments);
}

bool AutoCAD_Get::HoldsBlockOf(const QString& sysname, const QString& manufacturer, const QString& model)
{
    return EquipmentListMethods::HoldsBlockOf(sysname, manufacturer, model);
}
