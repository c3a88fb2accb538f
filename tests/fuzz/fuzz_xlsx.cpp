// The workbook reader on whole files, as "Load Excel" reads them: any file
// gives the active sheet's cells or a reason, never a crash, and the device
// list read from it either has its rows or says why it has none.
#include "fuzz_target.h"

#include "Classes/Excel/XlsxReader.h"
#include "GUI/autocad_get/AutoCAD_Get.h"

DOLVI_FUZZ_TARGET(xlsx)
{
    const QString in = dolvi::fuzz::scratchFile(QStringLiteral("in.xlsx"));
    if (!dolvi::fuzz::writeFile(in, data, size))
        return 0;
    const std::string path = in.toStdString();
    try {
        XlsxReader::ReadActiveSheet(path);
    } catch (const XlsxError& e) {
        dolvi::fuzz::check(*e.what() != '\0', "a refused workbook has a reason");
    }
    std::string failure;
    const std::vector<KitDevice> devices = AutoCAD_Get::GetExcelItemsFromDm(path, &failure);
    dolvi::fuzz::check(devices.empty() || failure.empty(), "a list with rows has no failure");
    return 0;
}
