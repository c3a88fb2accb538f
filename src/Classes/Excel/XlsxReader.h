#pragma once
// A small reader of .xlsx workbooks: the active sheet's cell values, nothing
// else (no formulas evaluated, no styles beyond number formats, nothing written).
//
// A workbook is a zip archive of XML parts. The reader follows the package's
// relationships from the root to the workbook, from the workbook to its sheets,
// shared strings and styles, takes the sheet the workbook names as active, and
// keeps every cell that holds a value. Files of the common writers read alike:
// shared strings, inline strings, rich-text runs, relative and absolute
// relationship targets, cells with or without their reference.
//
// Anything that is not a readable workbook throws XlsxError with a reason a
// user can act on; nothing here crashes or loops on a damaged or hostile file:
// the archive's inflated parts together may not exceed 64 MiB, encrypted
// entries are refused, cell references beyond the sheet's limits are refused,
// cell texts longer than a cell can hold are refused, a part that declares
// XML entities (a document type) is refused before any entity is expanded, a
// part whose elements nest deeper than 256 levels is refused at that depth, and
// a workbook of more shared strings, or a sheet of more rows with values, than
// the bounds below is refused when the reader passes the bound (a small file of
// millions of tiny items would otherwise take gigabytes).
#include <cstddef>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>

class XlsxError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One cell that holds a value. Texts are UTF-8.
struct XlsxCell {
    enum class Kind { Number, Text, Boolean, Error };
    Kind kind = Kind::Text;
    // Number: the stored decimal text ("2", "2.5", "1E-3"); Text: the string;
    // Boolean: "TRUE" or "FALSE"; Error: the error text ("#N/A").
    std::string value;
    // Number cells: the format code of the cell's number format; empty for the
    // general format.
    std::string numberFormat;
};

// The cells of one sheet by 0-based row and column, only those with a value.
struct XlsxSheet {
    std::string name;
    std::map<int, std::map<int, XlsxCell>> rows;

    bool empty() const { return rows.empty(); }
    // The used range: the smallest rectangle holding every cell. Only meaningful
    // for a sheet that is not empty.
    int firstRow() const;
    int lastRow() const;
    int firstColumn() const;
    int lastColumn() const;
};

class XlsxReader {
public:
    XlsxReader() = delete;

    // The inflated size all parts of one workbook may reach together.
    static constexpr std::int64_t kInflatedLimit = 64LL * 1024 * 1024;
    // The longest text a cell holds (the most a spreadsheet cell can): a cell
    // whose text is longer is refused, naming the cell.
    static constexpr int kMaxCellText = 32767;
    // The most shared strings a workbook may hold.
    static constexpr std::size_t kMaxSharedStrings = 1000000;
    // The most rows with a value the active sheet may hold.
    static constexpr std::size_t kMaxSheetRows = 100000;

    // The sheet the workbook shows first when opened (its active tab). path is UTF-8.
    static XlsxSheet ReadActiveSheet(const std::string& path);
};
