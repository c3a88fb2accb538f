#pragma once
// What independent readers find in an .xlsx workbook we wrote: openpyxl (run
// with Debian's Python through tools/xlsx_read.py) and LibreOffice's headless
// conversion to CSV.
#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace dolvi::fixtures {

// openpyxl's description of the workbook (see tools/xlsx_read.py); empty, with
// the reader's complaint in problem, when it cannot read it.
QJsonObject inspectWithOpenpyxl(const QString& file, QString& problem);
// The same in openpyxl's read-only mode, for long sheets: per sheet its row
// count and the values of its first and last rows (see tools/xlsx_read.py).
QJsonObject inspectWithOpenpyxlReadOnly(const QString& file, QString& problem);

// The path of LibreOffice's program, empty when it is not installed.
QString libreOfficeProgram();

// The first sheet of each file as LibreOffice writes it to CSV (UTF-8, comma,
// every text quoted), in the order of files; empty, with the reason in problem,
// when the conversion fails. All files go through one start of LibreOffice with
// a profile folder of its own: a start is what costs, tens of seconds on a busy
// machine. Tests that call it live in the test_libreoffice program, which runs
// one test at a time.
QStringList convertWithLibreOffice(const QStringList& files, QString& problem);

}  // namespace dolvi::fixtures
