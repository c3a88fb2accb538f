/*
 * Reads the device list of a workbook, turning any exception into an empty list and a reason.
 */
#include "GUI/autocad_get/AutoCAD_Get.h"

#include "Classes/Excel/ExcelImport.h"

#include <exception>

std::vector<KitDevice> AutoCAD_Get::GetExcelItemsFromDm(std::string path, std::string* failure)
{
    // Cleared first so that an empty reason means success.
    if (failure)
        failure->clear();
    try {
        return ExcelImport::ReadDevicesFromExcel(std::move(path));
    } catch (const std::exception& e) {
        if (failure)
            *failure = e.what();
    } catch (...) {
        if (failure)
            *failure = "The workbook could not be read.";
    }
    return {};
}
