#include "GUI/autocad_create/AutoCAD_Create.h"

#include "Classes/Excel/ExcelExport.h"
#include "core/ProjectRecord.h"

void AutoCAD_Create::ExportCableListToExcel(QList<CableItem> list)
{
    ExcelExport::CreateExcelCableList(list, nullptr);
}

void AutoCAD_Create::ExportEquipmentListToExcel(QList<EquipmentItem> items, QString databasePath)
{
    // The values are kept under the names the saved file gave the devices.
    ExcelExport::CreateExcelEquipmentList(items, databasePath, nullptr, ProjectRecord::StoredNames(databasePath));
}
