/*
 * Asks two outside readers what they find in workbooks: openpyxl, through a Python script whose
 * standard output is parsed as JSON, and LibreOffice, which converts a list of workbooks to CSV in
 * one headless start. Every public function here returns an empty result and sets problem when its
 * reader is missing, times out or fails.
 */
#include "xlsxcheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include "testenv.h"
#include "testpaths.h"

namespace dolvi::fixtures {

namespace {

// Standard output and standard error stay apart, so only the script's output is parsed as JSON. On
// a timeout, crash or nonzero exit, problem gets the script's standard error, or the process's own
// error text when that is empty.
QJsonObject RunXlsxRead(const QStringList& arguments, QString& problem)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            QStringList{QStringLiteral(DOLVI_SOURCE_DIR "/tools/xlsx_read.py")} + arguments);
    if (!p.waitForFinished(testenv::readerWaitMs()) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        problem = QString::fromUtf8(p.readAllStandardError());
        if (problem.isEmpty())
            problem = QStringLiteral("tools/xlsx_read.py did not run: ") + p.errorString();
        return {};
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

}  // namespace

QJsonObject inspectWithOpenpyxl(const QString& file, QString& problem)
{
    return RunXlsxRead({file}, problem);
}

QJsonObject inspectWithOpenpyxlReadOnly(const QString& file, QString& problem)
{
    return RunXlsxRead({QStringLiteral("--read-only"), file}, problem);
}

QString libreOfficeProgram()
{
    // soffice is tried first, so when both are on the PATH it is the one returned.
    for (const char* name : {"soffice", "libreoffice"}) {
        const QString found = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!found.isEmpty())
            return found;
    }
    return QString();
}

QStringList convertWithLibreOffice(const QStringList& files, QString& problem)
{
    const QString program = libreOfficeProgram();
    if (program.isEmpty()) {
        problem = QStringLiteral("LibreOffice is not installed (scripts/setup.sh installs libreoffice-calc-nogui)");
        return {};
    }
    // Each CSV is named after its workbook, so two workbooks of one name would
    // overwrite each other's.
    QStringList names;
    for (const QString& file : files) {
        // completeBaseName drops only the last suffix, so report.v2.xlsx becomes report.v2.csv,
        // and a/book.xlsx and b/book.xlsx both become book.csv.
        const QString name = QFileInfo(file).completeBaseName() + ".csv";
        if (names.contains(name)) {
            problem = QStringLiteral("two workbooks convert to ") + name;
            return {};
        }
        names << name;
    }
    QTemporaryDir work;
    if (!work.isValid()) {
        problem = QStringLiteral("no temporary folder");
        return {};
    }
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    // The profile folder lies inside work, so it is removed with the CSVs when work goes out of
    // scope.
    p.start(program, QStringList{QStringLiteral("-env:UserInstallation=file://") + work.filePath("profile"),
                                 QStringLiteral("--headless"), QStringLiteral("--norestore"),
                                 QStringLiteral("--convert-to"),
                                 QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1,,0,true"),
                                 QStringLiteral("--outdir"), work.path()} +
                         files);
    const int wait = testenv::readerWaitMs();
    if (!p.waitForFinished(wait)) {
        // wait is in milliseconds and is shown in whole seconds: 90000 shows as 90.
        problem = QStringLiteral("LibreOffice did not finish within %1 s: ").arg(wait / 1000) + QString::fromUtf8(p.readAll());
        return {};
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        problem = QStringLiteral("LibreOffice failed: ") + QString::fromUtf8(p.readAll());
        return {};
    }
    // LibreOffice's output is read once here and kept only to explain a CSV it did not write.
    const QString output = QString::fromUtf8(p.readAll());
    QStringList sheets;
    // The CSVs are read in the order of names, which follows files, so each result sits at its
    // workbook's index.
    for (const QString& name : names) {
        QFile csv(work.filePath(name));
        if (!csv.open(QIODevice::ReadOnly)) {
            problem = QStringLiteral("LibreOffice wrote no ") + name + ": " + output;
            return {};
        }
        sheets << QString::fromUtf8(csv.readAll());
    }
    return sheets;
}

}  // namespace dolvi::fixtures
