#include "Classes/Excel/ExcelImport.h"

#include <QRegularExpression>
#include <QString>

#include <cmath>
#include <map>
#include <stdexcept>

namespace {

const std::string kManufacturer = "Manufacturer";
const std::string kModel = "Model";
const std::string kQuantity = "Quantity";

// "1234567" -> "1,234,567"; the sign stays in front.
QString GroupThousands(const QString& digits)
{
    const bool negative = digits.startsWith(QLatin1Char('-'));
    QString body = negative ? digits.mid(1) : digits;
    for (qsizetype i = body.size() - 3; i > 0; i -= 3)
        body.insert(i, QLatin1Char(','));
    return negative ? QStringLiteral("-") + body : body;
}

}  // namespace

std::string CellToString(XlsxCell const& cell)
{
    if (cell.kind != XlsxCell::Kind::Number)
        return cell.value;
    bool ok = false;
    const double number = QString::fromStdString(cell.value).trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return cell.value;
    if (cell.numberFormat.empty())
        return QString::number(number, 'g', 15).toStdString();

    // Plain decimal formats: an optional thousands group, then "0" and a fixed
    // number of decimals. Dates, percentages, fractions and the rest keep the
    // stored value.
    static const QRegularExpression plain(QStringLiteral("^(#,##)?0(?:\\.(0+))?$"));
    const QRegularExpressionMatch m = plain.match(QString::fromStdString(cell.numberFormat));
    if (!m.hasMatch())
        return cell.value;
    const int decimals = static_cast<int>(m.captured(2).size());
    // A tiny negative shown as zero has no sign.
    const double shown = std::round(number * std::pow(10.0, decimals)) == 0.0 ? 0.0 : number;
    QString text = QString::number(shown, 'f', decimals);
    if (!m.captured(1).isEmpty()) {
        const qsizetype point = text.indexOf(QLatin1Char('.'));
        const QString whole = point < 0 ? text : text.left(point);
        text = GroupThousands(whole) + (point < 0 ? QString() : text.mid(point));
    }
    return text.toStdString();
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
    const XlsxSheet sheet = XlsxReader::ReadActiveSheet(path);
    const std::runtime_error missingHeader("Excel must contain Manufacturer, Model and Quantity columns");
    if (sheet.empty())
        throw missingHeader;

    // Positions count from the used range's first column, empty cells included.
    const int firstColumn = sheet.firstColumn();
    std::map<std::string, int> headers;
    for (const auto& [column, cell] : sheet.rows.begin()->second) {
        const std::string name = CellToString(cell);
        if (!name.empty())
            headers[name] = column - firstColumn;  // a later column wins
    }
    for (const std::string* name : {&kManufacturer, &kModel, &kQuantity})
        if (headers.find(*name) == headers.end())
            throw missingHeader;

    const int manufacturerColumn = firstColumn + headers[kManufacturer];
    const int modelColumn = firstColumn + headers[kModel];
    const int quantityColumn = firstColumn + headers[kQuantity];
    auto textAt = [](const std::map<int, XlsxCell>& row, int column) {
        const auto it = row.find(column);
        return it == row.end() ? std::string() : CellToString(it->second);
    };

    std::vector<KitDevice> devices;
    for (auto row = std::next(sheet.rows.begin()); row != sheet.rows.end(); ++row) {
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
