// The workbook reader on its XML parts: the first byte of an input chooses the
// part of a small valid workbook that the rest of the input replaces, so the
// fuzzer works on the XML itself instead of on the zip archive around it.
#include "fuzz_target.h"

#include "Classes/Excel/XlsxReader.h"

#include <minizip/zip.h>

#include <cstring>

namespace fuzz_xlsx_parts {

// One entry of the workbook archive: name is its path inside the zip and xml its whole text, which
// must end in a null byte because its length is taken with strlen.
struct Part {
    const char* name;
    const char* xml;
};

// A workbook as the common writers make it: one sheet with a shared string, an
// inline string, a number with a style and a boolean.
const Part kParts[] = {
    {"[Content_Types].xml",
     "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
     "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Default Extension=\"rels\" "
     "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/><Default Extension=\"xml\" "
     "ContentType=\"application/xml\"/></Types>"},
    {"_rels/.rels",
     "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
     "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" "
     "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
     "Target=\"xl/workbook.xml\"/></Relationships>"},
    {"xl/workbook.xml",
     "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook "
     "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
     "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><bookViews><workbookView "
     "activeTab=\"0\"/></bookViews><sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
    {"xl/_rels/workbook.xml.rels",
     "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
     "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" "
     "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
     "Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" "
     "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" "
     "Target=\"sharedStrings.xml\"/><Relationship Id=\"rId3\" "
     "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
     "Target=\"/xl/styles.xml\"/></Relationships>"},
    {"xl/sharedStrings.xml",
     "<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst "
     "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"3\" uniqueCount=\"3\"><si><t>"
     "Manufacturer</t></si><si><r><t>Mo</t></r><r><t>del</t></r><rPh><t>x</t></rPh></si><si><t>Vireo</t></si></sst>"},
    {"xl/styles.xml",
     "<?xml version=\"1.0\" encoding=\"UTF-8\"?><styleSheet "
     "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><numFmts count=\"1\"><numFmt "
     "numFmtId=\"164\" formatCode=\"0.000\"/></numFmts><cellXfs count=\"2\"><xf numFmtId=\"0\"/><xf "
     "numFmtId=\"164\"/></cellXfs></styleSheet>"},
    {"xl/worksheets/sheet1.xml",
     "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet "
     "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData><row r=\"1\"><c r=\"A1\" "
     "t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c><c r=\"C1\" t=\"inlineStr\"><is><t>Quantity</t></is></c>"
     "</row><row r=\"2\"><c r=\"A2\" t=\"s\"><v>2</v></c><c t=\"str\"><f>1+1</f><v>VF-TX1</v></c><c s=\"1\"><v>2"
     "</v></c><c r=\"E2\" t=\"b\"><v>1</v></c></row></sheetData></worksheet>"},
};
// The table holds seven parts, and the first input byte is taken modulo this count, so every byte
// value picks some part.
constexpr size_t kPartCount = sizeof kParts / sizeof kParts[0];

// Writes every part into a new zip at path, in table order, with part replaced holding the size
// bytes at data instead of its own XML. Returns false when the archive cannot be created or any
// entry or the close fails.
bool writeWorkbook(const QString& path, size_t replaced, const uint8_t* data, size_t size)
{
    // APPEND_STATUS_CREATE starts a new archive, so nothing from the scratch file's previous input
    // is carried into this one.
    zipFile zip = zipOpen64(path.toLocal8Bit().constData(), APPEND_STATUS_CREATE);
    if (!zip)
        return false;
    bool ok = true;
    // The loop stops at the first entry that fails, but zipClose below still runs, so the handle
    // is released on both paths.
    for (size_t i = 0; i < kPartCount && ok; ++i) {
        // The replacing bytes need not be text or end in a null byte: their length comes from size
        // rather than strlen, and a size of zero gives an empty entry.
        const char* bytes = i == replaced ? reinterpret_cast<const char*>(data) : kParts[i].xml;
        const size_t length = i == replaced ? size : std::strlen(kParts[i].xml);
        // A zeroed info leaves each entry's date and attributes at zero.
        zip_fileinfo info{};
        // Stored, not deflated: the reader inflates either the same way, and
        // storing keeps each input cheap.
        ok = zipOpenNewFileInZip64(zip, kParts[i].name, &info, nullptr, 0, nullptr, 0, nullptr, 0, 0, 1) == ZIP_OK &&
             zipWriteInFileInZip(zip, bytes, static_cast<unsigned>(length)) == ZIP_OK &&
             zipCloseFileInZip(zip) == ZIP_OK;
    }
    // zipClose is called before ok is tested, so the archive is closed even after a failed entry.
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

}  // namespace fuzz_xlsx_parts

DOLVI_FUZZ_TARGET(xlsx_parts)
{
    using namespace fuzz_xlsx_parts;
    // An empty input has no byte to choose a part with.
    if (size < 1)
        return 0;
    const QString path = dolvi::fuzz::scratchFile(QStringLiteral("parts.xlsx"));
    // For example, with data[0] = 9 and seven parts, 9 % 7 = 2 picks xl/workbook.xml, and the
    // remaining size - 1 bytes become that part. A failed write ends the input without a read,
    // since it says nothing about the reader.
    if (!writeWorkbook(path, data[0] % kPartCount, data + 1, size - 1))
        return 0;
    try {
        // Only the active sheet is read, yet a replaced part that this read never opens is still
        // written.
        const XlsxSheet sheet = XlsxReader::ReadActiveSheet(path.toStdString());
        for (const auto& [row, cells] : sheet.rows) {
            // Rows 0 to 1048575 and columns 0 to 16384 minus one give the grid's full 1048576 rows
            // and 16384 columns.
            dolvi::fuzz::check(row >= 0 && row < 1048576, "rows lie inside the sheet");
            for (const auto& [column, cell] : cells) {
                dolvi::fuzz::check(column >= 0 && column < 16384, "columns lie inside the sheet");
                // The text is measured in QString's UTF-16 units after conversion from the
                // reader's std::string.
                dolvi::fuzz::check(QString::fromStdString(cell.value()).size() <= XlsxReader::kMaxCellText,
                                   "no cell holds more than a cell can");
            }
        }
    } catch (const XlsxError& e) {
        // Refusing broken XML is an expected outcome, and only an empty reason fails the check. An
        // exception of any other type is not caught here and leaves the target.
        dolvi::fuzz::check(*e.what() != '\0', "a refused workbook has a reason");
    }
    return 0;
}
