#pragma once
// Workbooks made while a test runs, by writers we did not write: openpyxl
// (through Debian's own Python 3), libxlsxwriter, and LibreOffice re-saving a
// file. Nothing binary is kept in the repository.
//
// Header-only: libxlsxwriter reaches the executables through the plug-in
// library they link.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

#include <clocale>
#include <optional>
#include <string>
#include <vector>
#include <xlsxwriter.h>

#include "testenv.h"

namespace dolvi::workbooks {

// Debian's Python: another python3 first on the PATH may not see its modules.
inline QString python()
{
    return QStringLiteral("/usr/bin/python3");
}

// Runs Python code with openpyxl imported and `path` bound to the file to write;
// false with the interpreter's output in *log.
inline bool writeWithOpenpyxl(const QString& path, const QString& code, QString* log = nullptr)
{
    const QString script = QStringLiteral("import sys, openpyxl\npath = sys.argv[1]\n") + code;
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(python(), {QStringLiteral("-c"), script, path});
    const bool done = p.waitForFinished(dolvi::testenv::readerWaitMs());
    if (log)
        *log = QString::fromUtf8(p.readAll());
    return done && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 && QFileInfo::exists(path);
}

// Runs Python code (zipfile and the rest of the standard library) with `path`
// bound; for files no spreadsheet writer would make.
inline bool runPython(const QString& path, const QString& code, QString* log = nullptr)
{
    const QString script = QStringLiteral("import sys, zipfile, io, os\npath = sys.argv[1]\n") + code;
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(python(), {QStringLiteral("-c"), script, path});
    const bool done = p.waitForFinished(dolvi::testenv::readerWaitMs());
    if (log)
        *log = QString::fromUtf8(p.readAll());
    return done && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Python code that turns the inline strings of `parts['xl/worksheets/sheet1.xml']`
// (as openpyxl writes them) into shared strings, with the part and its
// relationship added: for tests of the shared-strings part.
inline const char* toSharedStrings()
{
    return "import re\n"
           "texts = []\n"
           "def shared(m):\n"
           "    texts.append(m.group(2))\n"
           "    return b'<c r=\"%s\" t=\"s\"><v>%d</v></c>' % (m.group(1), len(texts) - 1)\n"
           "parts['xl/worksheets/sheet1.xml'] = re.sub(rb'<c r=\"([A-Z]+[0-9]+)\" t=\"inlineStr\"><is><t>([^<]*)"
           "</t></is></c>', shared, parts['xl/worksheets/sheet1.xml'])\n"
           "parts['xl/sharedStrings.xml'] = (b'<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst xmlns=\"http://"
           "schemas.openxmlformats.org/spreadsheetml/2006/main\">' + b''.join(b'<si><t>' + t + b'</t></si>' for t in "
           "texts) + b'</sst>')\n"
           "parts['xl/_rels/workbook.xml.rels'] = parts['xl/_rels/workbook.xml.rels'].replace(b'</Relationships>', "
           "b'<Relationship Id=\"rIdShared\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
           "relationships/sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>')\n";
}

// One cell for libxlsxwriter: a text, or a number with an optional format code.
struct Cell {
    std::string text;
    std::optional<double> number;
    std::string format;

    static Cell Text(std::string t) { Cell c; c.text = std::move(t); return c; }
    static Cell Number(double n, std::string f = {}) { Cell c; c.number = n; c.format = std::move(f); return c; }
    static Cell Empty() { return {}; }
    bool empty() const { return text.empty() && !number; }
};

struct Sheet {
    std::string name;
    int firstRow = 0;     // where the rows start
    int firstColumn = 0;
    std::vector<std::vector<Cell>> rows;
    bool active = false;  // the sheet the workbook opens on
};

// Writes the sheets with libxlsxwriter (shared strings, relative targets).
inline bool writeWithXlsxwriter(const QString& path, const std::vector<Sheet>& sheets)
{
    // libxlsxwriter formats numbers with the C library's decimal point.
    const std::string oldLocale = std::setlocale(LC_NUMERIC, nullptr);
    std::setlocale(LC_NUMERIC, "C");
    const QByteArray file = path.toUtf8();
    lxw_workbook* workbook = workbook_new(file.constData());
    if (!workbook) {
        std::setlocale(LC_NUMERIC, oldLocale.c_str());
        return false;
    }
    for (const Sheet& s : sheets) {
        lxw_worksheet* sheet = workbook_add_worksheet(workbook, s.name.empty() ? nullptr : s.name.c_str());
        for (size_t r = 0; r < s.rows.size(); ++r) {
            for (size_t c = 0; c < s.rows[r].size(); ++c) {
                const Cell& cell = s.rows[r][c];
                const lxw_row_t row = static_cast<lxw_row_t>(s.firstRow + static_cast<int>(r));
                const lxw_col_t col = static_cast<lxw_col_t>(s.firstColumn + static_cast<int>(c));
                if (cell.number) {
                    lxw_format* format = nullptr;
                    if (!cell.format.empty()) {
                        format = workbook_add_format(workbook);
                        format_set_num_format(format, cell.format.c_str());
                    }
                    worksheet_write_number(sheet, row, col, *cell.number, format);
                } else if (!cell.text.empty()) {
                    worksheet_write_string(sheet, row, col, cell.text.c_str(), nullptr);
                }
            }
        }
        if (s.active)
            worksheet_activate(sheet);
    }
    const lxw_error error = workbook_close(workbook);
    std::setlocale(LC_NUMERIC, oldLocale.c_str());
    return error == LXW_NO_ERROR;
}

// One sheet whose rows start at A1.
inline bool writeWithXlsxwriter(const QString& path, const std::vector<std::vector<Cell>>& rows)
{
    Sheet sheet;
    sheet.rows = rows;
    return writeWithXlsxwriter(path, std::vector<Sheet>{sheet});
}

// LibreOffice opens `source` and saves it as .xlsx into `outputFolder` (same base
// name), with a profile folder of its own; the path written, or empty with
// LibreOffice's output in *log. Tests that call it live in the test_libreoffice
// program, which runs one test at a time.
inline QString resaveWithLibreOffice(const QString& source, const QString& outputFolder, QString* log = nullptr)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (program.isEmpty()) {
        if (log)
            *log = QStringLiteral("LibreOffice is not installed (scripts/setup.sh installs libreoffice-calc-nogui)");
        return QString();
    }
    QTemporaryDir profile;
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program,
            {QStringLiteral("-env:UserInstallation=file://") + profile.path(), QStringLiteral("--headless"),
             QStringLiteral("--norestore"), QStringLiteral("--convert-to"), QStringLiteral("xlsx:Calc MS Excel 2007 XML"),
             QStringLiteral("--outdir"), outputFolder, source});
    const bool done = p.waitForFinished(dolvi::testenv::readerWaitMs());
    if (log)
        *log = QString::fromUtf8(p.readAll());
    const QString written = QDir(outputFolder).filePath(QFileInfo(source).completeBaseName() + ".xlsx");
    return done && QFileInfo::exists(written) ? written : QString();
}

// Python lines that write, to `path`, a workbook of one sheet "Sheet1" whose
// shared strings are "Manufacturer", "Model", "Quantity", "Vireo", "VF-TX1"
// and then the items of `strings`, and whose sheet holds a header row of the
// first three and then the rows of `rows`: each a list of (bytes, count)
// pieces written count times, streamed so that the writer stays small. When
// `styles` is defined (bytes), it is the workbook's styles part.
inline constexpr char kPiecesWorkbook[] =
    "NS = b'http://schemas.openxmlformats.org/spreadsheetml/2006/main'\n"
    "R = b'http://schemas.openxmlformats.org/officeDocument/2006/relationships'\n"
    "def emit(z, name, head, pieces, tail):\n"
    "    with z.open(name, 'w') as out:\n"
    "        out.write(head)\n"
    "        for piece, count in pieces:\n"
    "            for _ in range(count // 10000):\n"
    "                out.write(piece * 10000)\n"
    "            out.write(piece * (count % 10000))\n"
    "        out.write(tail)\n"
    "STYLES = globals().get('styles')\n"
    "with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED, compresslevel=9) as z:\n"
    "    z.writestr('[Content_Types].xml', b'<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/"
    "package/2006/content-types\"><Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package."
    "relationships+xml\"/><Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>')\n"
    "    z.writestr('_rels/.rels', b'<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/"
    "package/2006/relationships\"><Relationship Id=\"rId1\" Type=\"' + R + b'/officeDocument\" "
    "Target=\"xl/workbook.xml\"/></Relationships>')\n"
    "    z.writestr('xl/workbook.xml', b'<?xml version=\"1.0\"?><workbook xmlns=\"' + NS + b'\" xmlns:r=\"' + R + "
    "b'\"><sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>')\n"
    "    z.writestr('xl/_rels/workbook.xml.rels', b'<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas."
    "openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" Type=\"' + R + b'/worksheet\" "
    "Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"' + R + b'/sharedStrings\" "
    "Target=\"sharedStrings.xml\"/>' + (b'<Relationship Id=\"rId3\" Type=\"' + R + b'/styles\" "
    "Target=\"styles.xml\"/>' if STYLES else b'') + b'</Relationships>')\n"
    "    if STYLES:\n"
    "        z.writestr('xl/styles.xml', STYLES)\n"
    "    emit(z, 'xl/sharedStrings.xml', b'<?xml version=\"1.0\"?><sst xmlns=\"' + NS + b'\"><si><t>Manufacturer</t>"
    "</si><si><t>Model</t></si><si><t>Quantity</t></si><si><t>Vireo</t></si><si><t>VF-TX1</t></si>', strings, "
    "b'</sst>')\n"
    "    emit(z, 'xl/worksheets/sheet1.xml', b'<?xml version=\"1.0\"?><worksheet xmlns=\"' + NS + b'\"><sheetData>"
    "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c><c r=\"C1\" t=\"s\"><v>2</v></c>"
    "</row>', rows, b'</sheetData></worksheet>')\n";

}  // namespace dolvi::workbooks
