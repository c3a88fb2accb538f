// Device lists read from workbooks that other writers made while the test runs:
// libxlsxwriter (shared strings, relative targets) and openpyxl (inline strings,
// absolute targets); LibreOffice's re-saved file is read in tests/libreoffice.
// Rows are read
// by their header names from the active sheet only; files that are not
// readable workbooks fail with a reason and never crash or hang the reader.
#include "Classes/Excel/ExcelImport.h"
#include "Classes/Excel/XlsxReader.h"
#include "GUI/autocad_get/AutoCAD_Get.h"
#include "workbooks.h"

#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace test_ExcelImport {

using namespace dolvi::workbooks;

namespace {

using Row = std::vector<Cell>;
// T, N and E are shorthands for the Cell values the xlsxwriter workbooks are built from. N takes a
// number format code, left empty when the case gives none.
Cell T(const char* text) { return Cell::Text(text); }
Cell N(double n, const char* format = "") { return Cell::Number(n, format); }
Cell E() { return Cell::Empty(); }

// "Manufacturer|Model|Quantity" per record.
std::vector<std::string> Rows(const std::vector<KitDevice>& devices)
{
    // Each device becomes one "Manufacturer|Model|Quantity" string, so a whole list compares as
    // one vector and a failure prints every record.
    std::vector<std::string> out;
    for (const KitDevice& d : devices) {
        out.push_back(d.manufacturer + "|" + d.model + "|" + d.quantity);
        // The reader fills only the three listed fields. A device with an id, kit id, state or a
        // nonzero placed count fails every case that goes through Rows.
        EXPECT_TRUE(d.id.empty() && d.kit_id.empty() && d.state.empty() && d.placed == 0);
    }
    return out;
}

// One workbook per case: write puts it at the given path, and rows lists the records expected from
// it, in order.
struct ReadCase {
    const char* name;
    // Writes the workbook to the path; false when the writer failed.
    std::function<bool(const QString& path, QString* log)> write;
    std::vector<std::string> rows;  // expected records
};

// Makes gtest print a case by its name instead of by its bytes.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

// The lambda captures the sheets by value, so the case keeps its cells after the vector passed in
// is gone. The log argument is ignored here. In the active-sheet case, the expected rows are those
// of the Sheet marked true.
std::function<bool(const QString&, QString*)> Xlsxwriter(std::vector<Sheet> sheets)
{
    return [sheets](const QString& path, QString*) { return writeWithXlsxwriter(path, sheets); };
}

// The same for a workbook of one sheet, given as its rows only.
std::function<bool(const QString&, QString*)> Xlsxwriter(std::vector<Row> rows)
{
    return [rows](const QString& path, QString*) { return writeWithXlsxwriter(path, rows); };
}

// Only the pointer is captured, not a copy of the code, so the text must outlive the case. Every
// caller passes a string literal.
std::function<bool(const QString&, QString*)> Openpyxl(const char* code)
{
    return [code](const QString& path, QString* log) { return writeWithOpenpyxl(path, code, log); };
}

// A package no spreadsheet program writes but the format allows: the workbook
// at an unusual name found through the root relationships, a "../" target,
// prefixed element names, shared strings with rich-text runs and phonetic
// hints, cells and rows without references, formula strings and booleans.
const char* const kHandWritten = R"(
ns = 'http://schemas.openxmlformats.org/spreadsheetml/2006/main'
rel = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships'
pkg = 'http://schemas.openxmlformats.org/package/2006/relationships'
parts = {
 '[Content_Types].xml': '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>',
 '_rels/.rels': '<Relationships xmlns="%s"><Relationship Id="r1" Type="%s/officeDocument" Target="book/wb.xml"/></Relationships>' % (pkg, rel),
 'book/wb.xml': '<x:workbook xmlns:x="%s" xmlns:q="%s"><x:sheets><x:sheet name="L" sheetId="1" q:id="a"/></x:sheets></x:workbook>' % (ns, rel),
 'book/_rels/wb.xml.rels': '<Relationships xmlns="%s"><Relationship Id="a" Type="%s/worksheet" Target="../data/s.xml"/><Relationship Id="b" Type="%s/sharedStrings" Target="./strings.xml"/></Relationships>' % (pkg, rel, rel),
 'book/strings.xml': '<x:sst xmlns:x="%s"><x:si><x:t>Manufacturer</x:t></x:si><x:si><x:r><x:t>Mo</x:t></x:r><x:r><x:rPr/><x:t>del</x:t></x:r><x:rPh><x:t>IGNORED</x:t></x:rPh></x:si><x:si><x:t xml:space="preserve">Quantity</x:t></x:si></x:sst>' % ns,
 'data/s.xml': '<x:worksheet xmlns:x="%s"><x:sheetData><x:row><x:c t="s"><x:v>0</x:v></x:c><x:c t="s"><x:v>1</x:v></x:c><x:c t="s"><x:v>2</x:v></x:c></x:row><x:row><x:c t="str"><x:f>A1</x:f><x:v>Vireo</x:v></x:c><x:c t="inlineStr"><x:is><x:r><x:t>VF-</x:t></x:r><x:r><x:t>TX1</x:t></x:r></x:is></x:c><x:c><x:v>2</x:v></x:c></x:row><x:row><x:c t="b"><x:v>1</x:v></x:c><x:c t="e"><x:v>#N/A</x:v></x:c></x:row></x:sheetData></x:worksheet>' % ns,
}
with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED) as z:
    for n, b in parts.items():
        z.writestr(n, b)
)";

// The workbook openpyxl writes, its central-directory headers then rewritten
// as some writers always write them: sizes and local-header offsets given as
// 0xFFFFFFFF, their values in a zip64 extra field. Python's zipfile and
// openpyxl read it back before the test goes on.
const char* const kZip64Fields = R"(
import struct, openpyxl
wb = openpyxl.Workbook()
wb.active.append(['Manufacturer', 'Model', 'Quantity'])
wb.active.append(['Vireo', 'VF-TX1', 2])
wb.active.append(['Northlake', 'NL-1', 3])
buf = io.BytesIO(); wb.save(buf); data = buf.getvalue()
e = data.rfind(b'PK\x05\x06')
sig, disk, cddisk, here, count, size, offset, clen = struct.unpack('<IHHHHIIH', data[e:e + 22])
out = bytearray(); p = offset
for _ in range(count):
    h = bytearray(data[p:p + 46])
    n, x, c = struct.unpack('<HHH', h[28:34])
    packed, plain = struct.unpack('<II', h[20:28])
    local = struct.unpack('<I', h[42:46])[0]
    extra = struct.pack('<HHQQQ', 1, 24, plain, packed, local) + data[p + 46 + n:p + 46 + n + x]
    h[20:28] = struct.pack('<II', 0xFFFFFFFF, 0xFFFFFFFF)
    h[42:46] = struct.pack('<I', 0xFFFFFFFF)
    h[30:32] = struct.pack('<H', len(extra))
    out += h + data[p + 46:p + 46 + n] + extra + data[p + 46 + n + x:p + 46 + n + x + c]
    p += 46 + n + x + c
open(path, 'wb').write(data[:offset] + out + struct.pack('<IHHHHIIH', sig, disk, cddisk, here, count, len(out), offset, 0))
with zipfile.ZipFile(path) as z:
    assert z.testzip() is None
assert [list(r) for r in openpyxl.load_workbook(path).active.values][1:] == [['Vireo', 'VF-TX1', 2], ['Northlake', 'NL-1', 3]]
)";

// Traced: columns are found by header name in any order, and unlisted columns such as Remarks are
// ignored. A quantity is shown as its format renders it: 1500 under "#,##0" gives "1,500", while
// date and percent formats keep the stored "45000" and "0.25". Of two "Model" headers, the
// right-most wins. A row is skipped only when all three columns are empty, even if Note has text.
// The hand-written package gives the formula's cached "Vireo", joins the runs "VF-" and "TX1",
// shows a boolean as TRUE, and gives an empty quantity for a row without a third cell.
const std::vector<ReadCase> kReadCases = {
    {"XlsxwriterHeadersAnyOrderAndColumn",
     Xlsxwriter({Sheet{"List", 2, 1,
                       {{T("Quantity"), T("Remarks"), T("Model"), T("Manufacturer")},
                        {N(2), T("stage left"), T("VF-TX1"), T("Vireo")},
                        {N(1), E(), T("UNKNOWN-9"), T("Vireo")},
                        {N(3), E(), T("O'Neil 4"), T("Northlake")},
                        {T("4 pcs"), E(), T("DSP-1"), T("Altamira Audio")}},
                       true}}),
     {"Vireo|VF-TX1|2", "Vireo|UNKNOWN-9|1", "Northlake|O'Neil 4|3", "Altamira Audio|DSP-1|4 pcs"}},
    {"XlsxwriterNumberFormats",
     Xlsxwriter({{T("Manufacturer"), T("Model"), T("Quantity")},
                 {T("Vireo"), T("A"), N(2, "0.00")},
                 {T("Vireo"), T("B"), N(1500, "#,##0")},
                 {T("Vireo"), T("C"), N(1234.5, "#,##0.00")},
                 {T("Vireo"), T("D"), N(2.5)},
                 {T("Vireo"), T("E"), N(45000, "yyyy-mm-dd")},
                 {T("Vireo"), T("F"), N(0.25, "0%")}}),
     {"Vireo|A|2.00", "Vireo|B|1,500", "Vireo|C|1,234.50", "Vireo|D|2.5", "Vireo|E|45000", "Vireo|F|0.25"}},
    {"XlsxwriterOnlyTheActiveSheet",
     Xlsxwriter({Sheet{"Other", 0, 0, {{T("Manufacturer"), T("Model"), T("Quantity")}, {T("X"), T("Y"), N(9)}}, false},
                 Sheet{"Devices", 0, 0, {{T("Manufacturer"), T("Model"), T("Quantity")}, {T("Vireo"), T("VF-TX1"), N(1)}},
                       true}}),
     {"Vireo|VF-TX1|1"}},
    {"XlsxwriterDuplicateHeaderRightMostWins",
     Xlsxwriter({{T("Model"), T("Manufacturer"), T("Model"), T("Quantity")},
                 {T("left"), T("Vireo"), T("right"), N(1)}}),
     {"Vireo|right|1"}},
    {"XlsxwriterEmptyRowsSkippedQuantityOnlyKept",
     Xlsxwriter({{T("Manufacturer"), T("Model"), T("Quantity"), T("Note")},
                 {E(), E(), E(), T("only a note")},
                 {T("Vireo"), T("VF-TX1"), N(1)},
                 {},
                 {E(), E(), N(5)},
                 {T("Stage kit")},
                 {T("Cable tray"), E(), N(10)}}),
     {"Vireo|VF-TX1|1", "||5", "Stage kit||", "Cable tray||10"}},
    {"OpenpyxlInlineStringsAbsoluteTargets",
     Openpyxl("wb = openpyxl.Workbook()\n"
              "ws = wb.active\n"
              "ws.append(['Manufacturer', 'Model', 'Quantity'])\n"
              "ws.append(['Vireo', 'VF-TX1', 2])\n"
              "ws.append(['Vireo', \"Bob's \\u00c9cran\", 1.0])\n"
              "ws.append(['Northlake', 'NL-1', '3'])\n"
              "wb.save(path)\n"),
     {"Vireo|VF-TX1|2", "Vireo|Bob's \xc3\x89" "cran|1", "Northlake|NL-1|3"}},
    {"OpenpyxlActiveSheetAndNumberFormat",
     Openpyxl("wb = openpyxl.Workbook()\n"
              "first = wb.active\n"
              "first.append(['Manufacturer', 'Model', 'Quantity'])\n"
              "first.append(['Wrong', 'Sheet', 1])\n"
              "second = wb.create_sheet('Chosen')\n"
              "second['C3'] = 'Manufacturer'\n"
              "second['D3'] = 'Model'\n"
              "second['E3'] = 'Quantity'\n"
              "second['C4'] = 'Vireo'\n"
              "second['D4'] = 'VMX-88'\n"
              "second['E4'] = 2\n"
              "second['E4'].number_format = '0.0'\n"
              "wb.active = 1\n"
              "wb.save(path)\n"),
     {"Vireo|VMX-88|2.0"}},
    {"OpenpyxlWriteOnly",
     Openpyxl("wb = openpyxl.Workbook(write_only=True)\n"
              "ws = wb.create_sheet()\n"
              "ws.append(['Manufacturer', 'Model', 'Quantity'])\n"
              "for i in range(3):\n"
              "    ws.append(['Vireo', 'M%d' % i, i + 1])\n"
              "wb.save(path)\n"),
     {"Vireo|M0|1", "Vireo|M1|2", "Vireo|M2|3"}},
    {"Zip64FieldsInTheCentralDirectory",
     [](const QString& path, QString* log) { return runPython(path, kZip64Fields, log); },
     {"Vireo|VF-TX1|2", "Northlake|NL-1|3"}},
    {"HandWrittenPackage",
     [](const QString& path, QString* log) { return runPython(path, kHandWritten, log); },
     {"Vireo|VF-TX1|2", "TRUE|#N/A|"}},
};

// Each parameter gets its own QTemporaryDir, made with the fixture and removed with it, so the
// cases never share a file.
class ReadTest : public ::testing::TestWithParam<ReadCase> {
protected:
    QTemporaryDir dir;
};

TEST_P(ReadTest, RecordsByHeaderName)
{
    // A reference to the parameter; gtest keeps kReadCases' copies for the whole run.
    const ReadCase& c = GetParam();
    const QString path = dir.filePath("list.xlsx");
    QString log;
    // A writer that fails, such as Python or openpyxl not running, stops the case with the
    // writer's log, before the reader is blamed.
    ASSERT_TRUE(c.write(path, &log)) << log.toStdString();
    // The same file is read through both entry points: the one that throws and the one that
    // reports through an out-parameter.
    EXPECT_EQ(Rows(ExcelImport::ReadDevicesFromExcel(path.toStdString())), c.rows);
    // Preset to a non-empty text, so the check below proves that a successful read clears the
    // failure text rather than leaving it alone.
    std::string failure = "untouched";
    EXPECT_EQ(Rows(AutoCAD_Get::GetExcelItemsFromDm(path.toStdString(), &failure)), c.rows);
    EXPECT_EQ(failure, "");
}

// Each case's name becomes its test name, so names must be unique and made only of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Workbooks, ReadTest, ::testing::ValuesIn(kReadCases),
                         [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

// ---- files that give no list, each with its reason

struct FailCase {
    const char* name;
    std::function<bool(const QString& path, QString* log)> write;
    // Matched as a substring of the failure text, so a case may give only the start of a longer
    // message.
    const char* reason;  // part of the text the user is shown
};

void PrintTo(const FailCase& c, std::ostream* os) { *os << c.name; }

// Unlike Openpyxl, this captures the code by value, because most fail cases build their code at
// run time into temporary strings.
std::function<bool(const QString&, QString*)> Python(std::string code)
{
    return [code](const QString& path, QString* log) {
        return runPython(path, QString::fromStdString(code), log);
    };
}

// An openpyxl workbook whose parts are then rewritten by `code` (with `parts`,
// a dict of name -> bytes, to change, and write(parts) to store them).
std::string Rewritten(const char* code)
{
    // The prefix makes, in memory, a one-sheet openpyxl workbook with the header row and the row
    // Vireo, VF-TX1, 1, and loads its parts into a dict. Nothing reaches the path until the
    // appended code calls write(parts).
    return std::string("import openpyxl\n"
                       "wb = openpyxl.Workbook()\n"
                       "wb.active.append(['Manufacturer', 'Model', 'Quantity'])\n"
                       "wb.active.append(['Vireo', 'VF-TX1', 1])\n"
                       "buf = io.BytesIO(); wb.save(buf)\n"
                       "src = zipfile.ZipFile(io.BytesIO(buf.getvalue()))\n"
                       "parts = {n: src.read(n) for n in src.namelist()}\n"
                       "def write(parts):\n"
                       "    with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED) as z:\n"
                       "        for n, b in parts.items():\n"
                       "            z.writestr(n, b)\n") +
           code;
}

// Dropping the sheet part leaves the workbook's relationship pointing at a name the zip lacks.
const std::string kMissingSheet = Rewritten("del parts['xl/worksheets/sheet1.xml']\nwrite(parts)\n");
// Appending 65 MiB of blanks puts the sheet part past the 64 MiB bound the reason names.
const std::string kOversized =
    Rewritten("parts['xl/worksheets/sheet1.xml'] = parts['xl/worksheets/sheet1.xml'] + b' ' * (65 * 1024 * 1024)\n"
              "write(parts)\n");
// Three unclosed elements and no namespace make the sheet part fail to parse.
const std::string kBadXml = Rewritten("parts['xl/worksheets/sheet1.xml'] = b'<worksheet><sheetData><row>'\nwrite(parts)\n");
// XFE is one column past XFD, the last of the 16,384 columns an Excel sheet has, so cell C2 moves
// off the sheet.
const std::string kFarCell = Rewritten(
    "parts['xl/worksheets/sheet1.xml'] = parts['xl/worksheets/sheet1.xml'].replace(b'C2', b'XFE2')\nwrite(parts)\n");
// The zip's "encrypted" flag set on every entry, local and central headers.
const std::string kEncryptedEntries = Rewritten(
    "write(parts)\n"
    "data = bytearray(open(path, 'rb').read())\n"
    "for sig, off in ((b'PK\\x03\\x04', 6), (b'PK\\x01\\x02', 8)):\n"
    "    i = data.find(sig)\n"
    "    while i >= 0:\n"
    "        data[i + off] |= 1\n"
    "        i = data.find(sig, i + 4)\n"
    "open(path, 'wb').write(bytes(data))\n");

// The shared string of A2 ("Vireo") made n characters long.
std::string LongSharedString(long n)
{
    // The toSharedStrings code runs first, since the replace is made in xl/sharedStrings.xml. The
    // replace swaps every "Vireo" for n copies of "V"; at n = 32768 that is one character past the
    // cell limit. The c_str() pointer is copied into Rewritten's result before the temporary
    // string ends with the full expression.
    return Rewritten((std::string(dolvi::workbooks::toSharedStrings()) +
                      "parts['xl/sharedStrings.xml'] = parts['xl/sharedStrings.xml'].replace(b'Vireo', b'V' * " +
                      std::to_string(n) + ")\nwrite(parts)\n")
                         .c_str());
}
// The inline string of A2 (as openpyxl writes it) made n characters long.
std::string LongInlineString(long n)
{
    // The same change made to the inline string openpyxl writes in the sheet part, with "W" as the
    // repeated character.
    return Rewritten(("parts['xl/worksheets/sheet1.xml'] = parts['xl/worksheets/sheet1.xml'].replace("
                      "b'<t>Vireo</t>', b'<t>' + b'W' * " +
                      std::to_string(n) + " + b'</t>')\nwrite(parts)\n")
                         .c_str());
}
// Entities that expand to 10^9 characters, in a part's document type, used in
// the part's first text.
std::string Laughs(const char* part, const char* text)
{
    // l0 is "lol" and each of l1 to l9 holds ten references to the entity before it, so &l9;
    // stands for 10^9 copies of "lol". The DTD goes right after an XML declaration when the part
    // has one, since a document type may not come before it. The first occurrence of text is then
    // replaced by &l9;.
    const std::string code = std::string(dolvi::workbooks::toSharedStrings()) +
                             "dtd = b'<!DOCTYPE x [<!ENTITY l0 \"lol\">' + b''.join(b'<!ENTITY l%d \"' % i + "
                             "b'&l%d;' % (i - 1) * 10 + b'\">' for i in range(1, 10)) + b']>'\n"
                             "p = parts['" + part + "']\n"
                             "p = p.replace(b'?>', b'?>' + dtd, 1) if p.startswith(b'<?xml') else dtd + p\n"
                             "p = p.replace(b'" + text + "', b'&l9;', 1)\n"
                             "parts['" + part + "'] = p\nwrite(parts)\n";
    return Rewritten(code.c_str());
}
// The part's root element made to hold `levels` more levels of elements
// nested in one another, so the deepest element lies at 1 + levels.
std::string Nested(const char* part, int levels)
{
    // The regex finds the first start tag that is not self-closing; the leading letter skips an
    // "<?xml" declaration. The levels of <x> elements are opened and closed right after it.
    // Worked: levels 256 puts the deepest <x> at 257, one past the bound, and 255 puts it at 256.
    const std::string code = std::string(dolvi::workbooks::toSharedStrings()) + "import re\np = parts['" + part +
                             "']\nm = re.search(rb'<[A-Za-z][^>]*[^/]>', p)\n"
                             "p = p[:m.end()] + b'<x>' * " + std::to_string(levels) + " + b'</x>' * " +
                             std::to_string(levels) + " + p[m.end():]\nparts['" + part + "'] = p\nwrite(parts)\n";
    return Rewritten(code.c_str());
}
std::string NestedReason(const char* part)
{
    // The exact message the reader gives for a part nested past 256 levels.
    return std::string("The workbook part \"") + part + "\" nests its elements deeper than 256 levels; it is not read.";
}
struct ReadPart {
    const char* name;
    const char* part;
};
// The six parts the nesting cases and the 256-level test walk through; the name goes into each
// test name.
const ReadPart kReadParts[] = {{"RootRelationships", "_rels/.rels"},
                               {"Workbook", "xl/workbook.xml"},
                               {"WorkbookRelationships", "xl/_rels/workbook.xml.rels"},
                               {"SharedStrings", "xl/sharedStrings.xml"},
                               {"Styles", "xl/styles.xml"},
                               {"Sheet", "xl/worksheets/sheet1.xml"}};
// The cells name shared strings once toSharedStrings has run, and the part they name is then
// deleted, so the reason names that part as missing.
const std::string kMissingSharedStrings = Rewritten(
    (std::string(dolvi::workbooks::toSharedStrings()) + "del parts['xl/sharedStrings.xml']\nwrite(parts)\n").c_str());
// Only the first "<v>1</v>" changes, and no document type declares &nope;. The part therefore
// fails as XML, not through the entity refusal the billion-laughs cases get.
const std::string kUndeclaredEntity = Rewritten(
    "parts['xl/worksheets/sheet1.xml'] = parts['xl/worksheets/sheet1.xml'].replace(b'<v>1</v>', b'<v>&nope;</v>', 1)\n"
    "write(parts)\n");

// Header names match exactly: "quantity" and "Model " miss the required columns as surely as an
// empty sheet does. TruncatedZip keeps half the bytes, cutting off the central directory.
// EncryptedCompoundFile starts with the OLE compound-file signature, the container encrypted
// Office files use. MissingFile writes nothing but reports success, so the path never exists.
const std::vector<FailCase> kFailCases = {
    {"EmptySheet", Xlsxwriter(std::vector<Row>{}), "Excel must contain Manufacturer, Model and Quantity columns"},
    {"HeaderInLowerCase", Xlsxwriter({{T("Manufacturer"), T("Model"), T("quantity")}, {T("Vireo"), T("VF-TX1"), N(1)}}),
     "Excel must contain Manufacturer, Model and Quantity columns"},
    {"HeaderWithTrailingBlank", Xlsxwriter({{T("Manufacturer"), T("Model "), T("Quantity")}, {T("V"), T("M"), N(1)}}),
     "Excel must contain Manufacturer, Model and Quantity columns"},
    {"NotAWorkbook", Python("open(path, 'w').write('Manufacturer;Model;Quantity\\nVireo;VF-TX1;1\\n')\n"),
     "not an Excel workbook"},
    {"ZipWithoutWorkbook", Python("zipfile.ZipFile(path, 'w').writestr('readme.txt', 'hello')\n"),
     "holds no workbook part"},
    {"TruncatedZip",
     Python(Rewritten("write(parts)\n") + "data = open(path, 'rb').read()\nopen(path, 'wb').write(data[:len(data) // 2])\n"),
     "not an Excel workbook"},
    {"EncryptedCompoundFile",
     Python("open(path, 'wb').write(bytes.fromhex('d0cf11e0a1b11ae1') + bytes(4096))\n"), "encrypted"},
    {"EncryptedEntries", Python(kEncryptedEntries), "encrypted"},
    {"OversizedEntry", Python(kOversized), "more than 64 MiB"},
    {"MissingSheetPart", Python(kMissingSheet), "is missing"},
    {"BrokenSheetXml", Python(kBadXml), "not readable XML"},
    {"CellBeyondTheSheet", Python(kFarCell), "out of range"},
    {"MissingFile", [](const QString&, QString*) { return true; }, "does not exist"},
    {"SharedStringOnePastTheCellLimit", Python(LongSharedString(32768)),
     "Cell A2 of sheet \"Sheet\" holds a text of 32768 characters; a cell holds at most 32767"},
    {"InlineStringOnePastTheCellLimit", Python(LongInlineString(32768)),
     "Cell A2 of sheet \"Sheet\" holds a text of 32768 characters; a cell holds at most 32767"},
    {"SixtyMillionCharacterSharedString", Python(LongSharedString(60000000)),
     "Cell A2 of sheet \"Sheet\" holds a text of 60000000 characters"},
    {"BillionLaughsInTheSheet", Python(Laughs("xl/worksheets/sheet1.xml", "<v>1</v>")),
     "part \"xl/worksheets/sheet1.xml\" declares a document type with XML entities"},
    {"BillionLaughsInTheSharedStrings", Python(Laughs("xl/sharedStrings.xml", "Vireo")),
     "part \"xl/sharedStrings.xml\" declares a document type with XML entities"},
    {"UndeclaredEntityInACell", Python(kUndeclaredEntity), "not readable XML"},
    {"MissingSharedStringsPart", Python(kMissingSharedStrings), "part \"xl/sharedStrings.xml\" is missing"},
};

// Every part the reader reads is refused one level past 256, and read at 256.
std::vector<FailCase> NestedCases()
{
    // FailCase keeps const char* pointers, so the names and reasons live in function-static
    // vectors that outlast the parameters gtest keeps. They are filled only once. A second call
    // would append again and could move the strings, leaving the pointers from the first call
    // dangling.
    static std::vector<std::string> names, reasons;
    if (names.empty())
        for (const ReadPart& p : kReadParts) {
            names.push_back(std::string("NestedPast256In") + p.name);
            reasons.push_back(NestedReason(p.part));
        }
    std::vector<FailCase> out;
    for (size_t i = 0; i < names.size(); ++i)
        out.push_back({names[i].c_str(), Python(Nested(kReadParts[i].part, 256)), reasons[i].c_str()});
    return out;
}

// The same per-case temporary folder as ReadTest.
class FailTest : public ::testing::TestWithParam<FailCase> {
protected:
    QTemporaryDir dir;
};

TEST_P(FailTest, EmptyListAndTheReason)
{
    const FailCase& c = GetParam();
    const QString path = dir.filePath("list.xlsx");
    QString log;
    ASSERT_TRUE(c.write(path, &log)) << log.toStdString();
    // The throwing entry point must refuse the file with a std::runtime_error, or with an
    // exception derived from it.
    EXPECT_THROW(ExcelImport::ReadDevicesFromExcel(path.toStdString()), std::runtime_error);
    std::string failure;
    std::vector<KitDevice> devices;
    // The reporting entry point must not throw. It gives an empty list, with the reason in
    // failure.
    EXPECT_NO_THROW(devices = AutoCAD_Get::GetExcelItemsFromDm(path.toStdString(), &failure));
    EXPECT_TRUE(devices.empty());
    EXPECT_NE(failure.find(c.reason), std::string::npos) << failure;
    // The form without a reason gives the same empty list.
    EXPECT_TRUE(AutoCAD_Get::GetExcelItemsFromDm(path.toStdString()).empty());
}

// Both instantiations use FailTest; the Files and Nesting prefixes keep their test names apart.
INSTANTIATE_TEST_SUITE_P(Files, FailTest, ::testing::ValuesIn(kFailCases),
                         [](const ::testing::TestParamInfo<FailCase>& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Nesting, FailTest, ::testing::ValuesIn(NestedCases()),
                         [](const ::testing::TestParamInfo<FailCase>& info) { return std::string(info.param.name); });

// 256 levels, the most a part may nest, are read in every part.
TEST(ExcelImportLimits, PartsNestingTwoHundredFiftySixLevelsAreRead)
{
    // Each part gets its own folder, so a failure names the part through the streamed p.part.
    for (const ReadPart& p : kReadParts) {
        QTemporaryDir dir;
        const QString path = dir.filePath("nested.xlsx");
        QString log;
        // 255 added levels put the deepest element at exactly 256, the most a part may nest.
        ASSERT_TRUE(runPython(path, QString::fromStdString(Nested(p.part, 255)), &log)) << log.toStdString();
        EXPECT_EQ(Rows(ExcelImport::ReadDevicesFromExcel(path.toStdString())),
                  std::vector<std::string>({"Vireo|VF-TX1|1"}))
            << p.part;
    }
}

// The longest text a cell can hold is read whole, shared or inline.
TEST(ExcelImportLimits, CellTextsAtTheLimitAreRead)
{
    // Both builders at 32767 characters, the most a cell holds, read through XlsxReader directly.
    for (const std::string& code : {LongSharedString(32767), LongInlineString(32767)}) {
        QTemporaryDir dir;
        const QString path = dir.filePath("long.xlsx");
        QString log;
        ASSERT_TRUE(runPython(path, QString::fromStdString(code), &log)) << log.toStdString();
        const XlsxSheet sheet = XlsxReader::ReadActiveSheet(path.toStdString());
        // Row 1 in the map is the sheet's second row and cell 0 is column A, so this is A2, the
        // cell whose text was lengthened.
        ASSERT_EQ(sheet.rows.count(1), 1u);
        const std::string& text = sheet.rows.at(1).at(0).value();
        EXPECT_EQ(text.size(), 32767u);
        // Every character equals the first, so no part of the text was replaced or cut.
        EXPECT_EQ(text.find_first_not_of(text.front()), std::string::npos);
    }
}

// A workbook of exactly as many shared strings, and a sheet of exactly as many
// rows with values, as the reader takes is read; one more is refused, naming
// the bound.
TEST(ExcelImportLimits, SharedStringsAndRowsAtTheirBoundsAreReadAndOneMoreIsRefused)
{
    // One data row whose first two cells name shared strings 3 and 4 and whose third holds the
    // number 1. Each (bytes, count) piece repeats that many times.
    const std::string row = "rows = [(b'<row><c t=\"s\"><v>3</v></c><c t=\"s\"><v>4</v></c><c><v>1</v></c></row>', ";
    struct Case {
        std::string pieces;
        // A null refusal means the workbook must be read.
        const char* refusal;  // none: read
        size_t records;
    };
    // The header's five strings come first; the header row is the first row.
    const Case cases[] = {
        {"strings = [(b'<si/>', 1000000 - 5)]\nrows = []\n", nullptr, 0},
        {"strings = [(b'<si/>', 1000000 - 4)]\nrows = []\n",
         "The workbook holds more than 1000000 shared strings; a workbook is read with at most 1000000. The "
         "workbook was not read.",
         0},
        {"strings = []\n" + row + "100000 - 1)]\n", nullptr, 99999},
        {"strings = []\n" + row + "100000)]\n",
         "Sheet \"Sheet1\" holds more than 100000 rows with values; a sheet is read with at most 100000. The workbook "
         "was not read.",
         0},
    };
    // SCOPED_TRACE prints the pieces of the case that failed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pieces);
        QTemporaryDir dir;
        const QString path = dir.filePath("many.xlsx");
        QString log;
        ASSERT_TRUE(runPython(path, QString::fromStdString(c.pieces) + dolvi::workbooks::kPiecesWorkbook, &log))
            << log.toStdString();
        if (!c.refusal) {
            const std::vector<KitDevice> devices = ExcelImport::ReadDevicesFromExcel(path.toStdString());
            ASSERT_EQ(devices.size(), c.records);
            // With no data rows there is no last record to check.
            if (!devices.empty()) {
                EXPECT_EQ(Rows({devices.back()}), std::vector<std::string>({"Vireo|VF-TX1|1"}));
            }
            continue;
        }
        // The refusal must be an XlsxError carrying the exact text. A read that does not throw is
        // a failure.
        try {
            ExcelImport::ReadDevicesFromExcel(path.toStdString());
            ADD_FAILURE() << "read";
        } catch (const XlsxError& e) {
            EXPECT_EQ(std::string(e.what()), c.refusal);
        }
    }
}

// The text the kept cells show is bounded, each cell counted however many
// cells share its text: a sheet whose header row and three columns show
// exactly the bound is read, one character more is refused.
TEST(ExcelImportLimits, KeptTextAtItsBoundIsReadAndOneCharacterMoreIsRefused)
{
    // The header row shows 25 characters; 2,334 rows name a text of 32,767
    // characters and one row a text of the rest.
    const long long rest = XlsxReader::kMaxKeptText - 25 - 2334LL * 32767;
    // The header names are 12 + 5 + 8 = 25 characters. With the bound of 76,500,000 that the
    // refusal names, rest is 76,500,000 − 25 − 76,478,178 = 21,797. So rest fills the bound
    // exactly and rest + 1 passes it by one. The 2,334 rows all name one shared string, yet each
    // row counts its 32,767 characters.
    for (const long long last : {rest, rest + 1}) {
        SCOPED_TRACE(last);
        QTemporaryDir dir;
        const QString path = dir.filePath("long.xlsx");
        const std::string pieces = "strings = [(b'<si><t>' + b'x' * 32767 + b'</t></si>', 1), (b'<si><t>' + b'y' * " +
                                   std::to_string(last) + " + b'</t></si>', 1)]\n"
                                   "rows = [(b'<row><c t=\"s\"><v>5</v></c></row>', 2334), "
                                   "(b'<row><c t=\"s\"><v>6</v></c></row>', 1)]\n";
        QString log;
        // The pieces go before kPiecesWorkbook, which turns them into the workbook at path.
        ASSERT_TRUE(runPython(path, QString::fromStdString(pieces) + kPiecesWorkbook, &log)) << log.toStdString();
        std::string failure;
        const std::vector<KitDevice> devices = AutoCAD_Get::GetExcelItemsFromDm(path.toStdString(), &failure);
        if (last == rest) {
            EXPECT_EQ(failure, "");
            // 2,334 rows of the long text plus the one row of the rest.
            ASSERT_EQ(devices.size(), 2335u);
            // The single cell of each row is column A, read as the manufacturer.
            EXPECT_EQ(devices.back().manufacturer.size(), static_cast<size_t>(rest));
        } else {
            EXPECT_TRUE(devices.empty());
            EXPECT_EQ(failure,
                      "Sheet \"Sheet1\" holds more than 76500000 characters in its header row and its columns "
                      "\"Manufacturer\", \"Model\" and \"Quantity\" (a shared string counts once for each cell that "
                      "names it); a sheet is read with at most 76500000. The workbook was not read.");
        }
    }
}

// Below the header row only the columns asked for are kept; a shared string
// is held once, however many cells name it. A sheet whose rows come out of
// order (the header row given last) is read the same.
TEST(ExcelImportLimits, OnlyTheColumnsAskedForAreKeptAndASharedStringIsHeldOnce)
{
    // One shared string of 32,767 characters, named by column D of both data rows. The header has
    // no name for column D.
    const std::string remark = "strings = [(b'<si><t>' + b'r' * 32767 + b'</t></si>', 1)]\n";
    const std::string row = "<c t=\"s\"><v>3</v></c><c t=\"s\"><v>4</v></c><c><v>2</v></c><c t=\"s\"><v>5</v></c>";
    const std::vector<std::string> columns{"Manufacturer", "Model", "Quantity"};
    for (const bool ordered : {true, false}) {
        SCOPED_TRACE(ordered);
        QTemporaryDir dir;
        const QString path = dir.filePath("remarks.xlsx");
        std::string pieces = remark + "rows = [(b'<row r=\"2\">" + row + "</row><row r=\"3\">" + row + "</row>', 1)]\n";
        std::string code = pieces + kPiecesWorkbook;
        if (!ordered) {
            // The header row moves behind the rows below it.
            const std::string header = "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v>"
                                       "</c><c r=\"C1\" t=\"s\"><v>2</v></c></row>";
            // The header row goes in again as the last rows piece, with explicit cell references.
            code = pieces + "rows = rows + [(b'" + header + "', 1)]\n" + kPiecesWorkbook;
            // The search starts past the appended header in pieces, so it finds the header row
            // kPiecesWorkbook itself writes. It erases that row through its "</row>", which is six
            // characters long. The ASSERT stops the case if that text is not where the search
            // expects it.
            const size_t start = code.find("<row r=\"1\"><c r=\"A1\"", pieces.size() + header.size());
            ASSERT_NE(start, std::string::npos);
            code.erase(start, code.find("</row>", start) + 6 - start);
        }
        QString log;
        ASSERT_TRUE(runPython(path, QString::fromStdString(code), &log)) << log.toStdString();
        // Out of order or not, both data rows give the same records.
        EXPECT_EQ(Rows(ExcelImport::ReadDevicesFromExcel(path.toStdString())),
                  std::vector<std::string>({"Vireo|VF-TX1|2", "Vireo|VF-TX1|2"}));

        const XlsxSheet kept = XlsxReader::ReadActiveSheet(path.toStdString(), columns);
        // The header row and the two data rows.
        ASSERT_EQ(kept.rows.size(), 3u);
        for (int r : {1, 2})
            EXPECT_EQ(kept.rows.at(r).size(), 3u) << r;
        const XlsxSheet whole = XlsxReader::ReadActiveSheet(path.toStdString());
        EXPECT_EQ(whole.rows.at(1).at(3).value().size(), 32767u);
        // Read whole, both rows' D cells give the same std::string object, so the long text is
        // held once, not once per cell.
        EXPECT_EQ(&whole.rows.at(1).at(3).value(), &whole.rows.at(2).at(3).value());
    }
}

// A zip bomb whose headers claim a small size: no more than the claimed size is
// inflated, and the part then fails its check sum.
TEST(ExcelImportLimits, HeaderThatUnderstatesTheSizeInflatesNoFurther)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("bomb.xlsx");
    // The sheet part is padded to over 70 MiB. Offsets 22 and 24 are the uncompressed-size fields
    // of the zip's local and central headers, and the name follows them at 30 and 46. Only the
    // sheet entry's size is set to 1000, so the reader has a size under the 64 MiB bound to trust.
    const std::string code = Rewritten(
        "parts['xl/worksheets/sheet1.xml'] = parts['xl/worksheets/sheet1.xml'] + b' ' * (70 * 1024 * 1024)\n"
        "write(parts)\n"
        "data = bytearray(open(path, 'rb').read())\n"
        "import struct\n"
        "name = b'xl/worksheets/sheet1.xml'\n"
        "for sig, off in ((b'PK\\x03\\x04', 22), (b'PK\\x01\\x02', 24)):\n"
        "    i = data.find(sig)\n"
        "    while i >= 0:\n"
        "        nameoff = i + (30 if sig == b'PK\\x03\\x04' else 46)\n"
        "        if data[nameoff:nameoff + len(name)] == name:\n"
        "            data[i + off:i + off + 4] = struct.pack('<I', 1000)\n"
        "        i = data.find(sig, i + 4)\n"
        "open(path, 'wb').write(bytes(data))\n");
    QString log;
    ASSERT_TRUE(runPython(path, QString::fromStdString(code), &log)) << log.toStdString();
    std::string failure;
    EXPECT_TRUE(AutoCAD_Get::GetExcelItemsFromDm(path.toStdString(), &failure).empty());
    // Inflating stops at the stated 1000 bytes, and the CRC of what was read does not match the
    // entry's.
    EXPECT_NE(failure.find("fails its check sum"), std::string::npos) << failure;
}

// ---- cell texts

struct CellCase {
    const char* name;
    XlsxCell cell;
    const char* text;
};

void PrintTo(const CellCase& c, std::ostream* os) { *os << c.name; }

// A number cell whose format comes from a format code, "General" unless one is given.
XlsxCell Num(const char* value, const char* format = "General")
{
    return XlsxCell(XlsxCell::Kind::Number, value, XlsxNumberFormat::FromCode(format));
}

class CellTextTest : public ::testing::TestWithParam<CellCase> {};

TEST_P(CellTextTest, ShownAsItsFormatRendersIt)
{
    EXPECT_EQ(CellToString(GetParam().cell), GetParam().text);
}

// Traced: General drops float noise (0.30000000000000004 gives 0.3) and exponents (1E-3 gives
// 0.001). "0.0" rounds 2.456 to 2.5. A tiny negative rounded to zero shows "0", not "-0". Formats
// with more than 30 decimals or a bare point keep the stored text. Dates, by code or built-in id,
// keep the serial number. A text cell keeps its blanks whatever its format.
INSTANTIATE_TEST_SUITE_P(
    Cells, CellTextTest,
    ::testing::Values(CellCase{"GeneralWhole", Num("2"), "2"}, CellCase{"GeneralFraction", Num("2.5"), "2.5"},
                      CellCase{"GeneralFloatNoise", Num("0.30000000000000004"), "0.3"},
                      CellCase{"GeneralExponent", Num("1E-3"), "0.001"},
                      CellCase{"TwoDecimals", Num("2", "0.00"), "2.00"},
                      CellCase{"RoundedToFormat", Num("2.456", "0.0"), "2.5"},
                      CellCase{"Thousands", Num("-1234567", "#,##0"), "-1,234,567"},
                      CellCase{"TinyNegativeShownAsZero", Num("-0.001", "0"), "0"},
                      // At most 30 decimals: a longer run of zeros is no plain format.
                      CellCase{"ThirtyDecimals", Num("2.5", "#,##0.000000000000000000000000000000"), "2.500000000000000000000000000000"},
                      CellCase{"ThirtyOneDecimalsKeepsStored", Num("2.5", "0.0000000000000000000000000000000"), "2.5"},
                      CellCase{"PointWithoutDecimalsKeepsStored", Num("2.5", "0."), "2.5"},
                      CellCase{"DateKeepsStored", Num("45000", "yyyy-mm-dd"), "45000"},
                      CellCase{"BuiltInDateKeepsStored",
                               XlsxCell(XlsxCell::Kind::Number, "45000", XlsxNumberFormat::BuiltIn(14)), "45000"},
                      CellCase{"NotANumberKeepsStored", Num("abc", "0.00"), "abc"},
                      CellCase{"TextAsIs",
                               XlsxCell(XlsxCell::Kind::Text, " 3 ", XlsxNumberFormat::FromCode("0.00")), " 3 "},
                      CellCase{"Boolean", XlsxCell(XlsxCell::Kind::Boolean, "TRUE"), "TRUE"},
                      CellCase{"Error", XlsxCell(XlsxCell::Kind::Error, "#N/A"), "#N/A"}),
    [](const ::testing::TestParamInfo<CellCase>& info) { return std::string(info.param.name); });

TEST(ReplaceAllTest, InsertedTextIsNotSearchedAgain)
{
    // The search resumes after the inserted text. "-" becoming "--" ends at "a--b--c" instead of
    // doubling again.
    std::string text = "a-b-c";
    ReplaceAll(text, "-", "--");
    EXPECT_EQ(text, "a--b--c");
    text = "aaa";
    // Each "a" is replaced once: "aaa" gives "bababa", and the new a's are not searched again.
    ReplaceAll(text, "a", "ba");
    EXPECT_EQ(text, "bababa");
    // An empty pattern changes nothing and must not loop.
    ReplaceAll(text, "", "x");
    EXPECT_EQ(text, "bababa");
}

}  // namespace

}  // namespace test_ExcelImport
