#include "Classes/Excel/ExcelImport.h"

#include <map>
#include <stdexcept>

namespace {

const std::string kManufacturer = "Manufacturer";
const std::string kModel = "Model";
const std::string kQuantity = "Quantity";

}  // namespace

std::string CellToString(XlsxCell const& cell)
{
    return cell.shown();
}

void ReplaceAll(std::string& text, std::string const& from, std::string const& to)
{
    if (from.empty())
        return;
    size_t at = 0;
    while ((at = text.find(from, at)) != std::string::npos) {
        text.replace(at, from.size(), to);
        at += to.size();
    }
}

std::vector<KitDevice> ExcelImport::ReadDevicesFromExcel(std::string path)
{
    // Only the three columns are kept below the header row: a list whose other
    // columns name long texts costs no more than its own three.
    const XlsxSheet sheet = XlsxReader::ReadActiveSheet(path, {kManufacturer, kModel, kQuantity});
    const std::runtime_error missingHeader("Excel must contain Manufacturer, Model and Quantity columns");
    if (sheet.empty())
        throw missingHeader;

    // A name's position counts from the used range's first column; the cells
    // below are found at the same column of the sheet.
    std::map<std::string, int> headers;
    for (const auto& [column, cell] : sheet.rows.begin()->second) {
        const std::string name = CellToString(cell);
        if (!name.empty())
            headers[name] = column;  // a later column wins
    }
    for (const std::string* name : {&kManufacturer, &kModel, &kQuantity})
        if (headers.find(*name) == headers.end())
            throw missingHeader;

    const int manufacturerColumn = headers[kManufacturer];
    const int modelColumn = headers[kModel];
    const int quantityColumn = headers[kQuantity];
    auto textAt = [](const std::map<int, XlsxCell>& row, int column) {
        const auto it = row.find(column);
        return it == row.end() ? std::string() : CellToString(it->second);
    };

    std::vector<KitDevice> devices;
    devices.reserve(sheet.rows.size() - 1);
    for (auto row = std::next(sheet.rows.begin()); row != sheet.rows.end(); ++row) {
        if (row->second.empty())
            continue;
        KitDevice device;
        device.manufacturer = textAt(row->second, manufacturerColumn);
        device.model = textAt(row->second, modelColumn);
        device.quantity = textAt(row->second, quantityColumn);
        if (device.manufacturer.empty() && device.model.empty() && device.quantity.empty())
            continue;
        devices.push_back(std::move(device));
    }
    return devices;
}
