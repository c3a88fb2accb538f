#include "GUI/autocad_create/AutoCAD_Create.h"

#include "Classes/Excel/ExcelExport.h"

void AutoCAD_Create::ExportCableListToExcel(QList<CableItem> list)
{
    ExcelExport::CreateExcelCableList(list, nullptr);
}

void AutoCAD_Create::ExportEquipmentListToExcel(QList<EquipmentItem> items, QString databasePath)
{
    ExcelExport::CreateExcelEquipmentList(items, databasePath, nullptr);
}
