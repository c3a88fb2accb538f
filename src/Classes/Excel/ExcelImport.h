#pragma once
// Device lists read from Excel workbooks: the active sheet's rows by the header
// names "Manufacturer", "Model" and "Quantity".
#include "Classes/Excel/XlsxReader.h"
#include "GUI/SqliteMethods/parameterrecords.h"

#include <string>
#include <vector>

class ExcelImport {
public:
    ExcelImport() = delete;

    // One record per data row of the active sheet, in sheet order; rows whose
    // three cells are all empty are left out. The header row is the first row of
    // the sheet's used range; names match exactly (case and blanks included), and
    // of a name that stands twice the right-most column counts. Throws
    // std::runtime_error "Excel must contain Manufacturer, Model and Quantity
    // columns" when one is missing, and XlsxError (a std::runtime_error) with
    // its reason when the file is not a readable workbook.
    static std::vector<KitDevice> ReadDevicesFromExcel(std::string path);
};

// The text a cell shows: a number in a plain decimal format ("0", "0.00",
// "#,##0", "#,##0.00" and the like, with at most 30 decimals, or the general
// format) as that format renders it, any other value as stored.
std::string CellToString(XlsxCell const& cell);

// Replaces every occurrence of from (not empty) in text, left to right; an
// inserted `to` is never searched again.
void ReplaceAll(std::string& text, std::string const& from, std::string const& to);
