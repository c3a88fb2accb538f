#pragma once
// What independent readers find in an .xlsx workbook we wrote: openpyxl (run
// with Debian's Python through tools/xlsx_read.py) and LibreOffice's headless
// conversion to CSV.
#include <QJsonObject>
#include <QString>

namespace dolvi::fixtures {

// openpyxl's description of the workbook (see tools/xlsx_read.py); empty, with
// the reader's complaint in problem, when it cannot read it.
QJsonObject inspectWithOpenpyxl(const QString& file, QString& problem);

// The path of LibreOffice's program, empty when it is not installed.
QString libreOfficeProgram();

// The first sheet as LibreOffice writes it to CSV (UTF-8, comma, every text
// quoted); empty, with the reason in problem, when the conversion fails.
QString convertWithLibreOffice(const QString& file, QString& problem);

}  // namespace dolvi::fixtures
