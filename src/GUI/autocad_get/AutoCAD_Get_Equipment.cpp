#include "GUI/autocad_get/AutoCAD_Get.h"

#include "Classes/EquipmentList/EquipmentListMethods.h"

QList<EquipmentItem> AutoCAD_Get::GetEquipmentList()
{
    return EquipmentListMethods::GetEquipmentListFromDrawing();
}

QList<EquipmentItem> AutoCAD_Get::GetEquipmentList(QList<Assignment>& assignments)
{
    return EquipmentListMethods::GetEquipmentListFromDrawing(&assignments);
}
