#pragma once
// A small reader of .xlsx workbooks: the active sheet's cell values, nothing
// else (no formulas evaluated, no styles beyond number formats, nothing written).
//
// A workbook is a zip archive of XML parts. The reader follows the package's
// relationships from the root to the workbook, from the workbook to its sheets,
// shared strings and styles, takes the sheet the workbook names as active, and
// keeps the cells that hold a value (every one, or those of the columns a
// caller names, see below). Files of the common writers read alike:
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
//
// A small file may also name one long text from many cells, or one long number
// format from many styles. A shared string is therefore held once and every
// cell naming it shares it; a number format is turned once into the few facts
// a number is shown by; a caller that needs only some columns names them, and
// the cells of the other columns below the header row are read and dropped.
// The text of the cells kept, each cell counted however many share its text,
// is what a caller's records will cost: past kMaxKeptText the workbook is
// refused.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

class XlsxError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// How a number cell's format shows its number.
struct XlsxNumberFormat {
    enum class Kind : std::uint8_t {
        General,  // the general format: up to 15 significant digits
        Decimal,  // a plain decimal format: "0", "0.00", "#,##0", "#,##0.00"...
        Stored,   // any other format (dates, percentages...): the stored number
    };
    // The most decimals a plain decimal format shows; one with more shows the
    // stored number.
    static constexpr int kMaxDecimals = 30;

    Kind kind = Kind::General;
    bool grouping = false;      // Decimal: thousands separated by ","
    std::uint8_t decimals = 0;  // Decimal: digits after the point

    // The format a format code gives ("General" is the general format).
    static XlsxNumberFormat FromCode(std::string_view code);
    // The format of a built-in format id (0 to 4 show plain numbers).
    static XlsxNumberFormat BuiltIn(int id);
};

// One cell that holds a value. Texts are UTF-8. Cells that name the same
// shared string share its text.
class XlsxCell {
public:
    enum class Kind { Number, Text, Boolean, Error };

    XlsxCell() = default;
    // Number: the stored decimal text ("2", "2.5", "1E-3"); Text: the string;
    // Boolean: "TRUE" or "FALSE"; Error: the error text ("#N/A"). The format
    // counts for Number cells only.
    XlsxCell(Kind kind, std::string value, XlsxNumberFormat format = {});
    XlsxCell(Kind kind, std::shared_ptr<const std::string> value, XlsxNumberFormat format = {});

    Kind kind = Kind::Text;
    // Number cells: how the cell's number format shows it.
    XlsxNumberFormat format;

    const std::string& value() const;
    // The text the cell shows: a number through its format (general: up to 15
    // significant digits; plain decimal: rounded to its decimals, grouped when
    // the format groups), any other value as stored.
    std::string shown() const;

private:
    std::shared_ptr<const std::string> value_;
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

    // The most characters (as a cell's length counts them) the cells a read
    // keeps may show together, each cell counted however many cells share its
    // text: a list of 100,000 rows of three fields of 255 characters.
    static constexpr std::int64_t kMaxKeptText = 100000LL * 3 * 255;

    // The sheet the workbook shows first when opened (its active tab), every
    // cell of it. path is UTF-8.
    static XlsxSheet ReadActiveSheet(const std::string& path);
    // The same with only the header row (the first row of the used range) and,
    // below it, the cells of the columns whose header shows one of `columns`
    // (of a name that stands twice, the right-most column); the other cells
    // are read and dropped, and the rows that held them stay, empty.
    static XlsxSheet ReadActiveSheet(const std::string& path, const std::vector<std::string>& columns);
};
