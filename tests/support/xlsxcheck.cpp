#include "xlsxcheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include "testpaths.h"

namespace dolvi::fixtures {

QJsonObject inspectWithOpenpyxl(const QString& file, QString& problem)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(DOLVI_SOURCE_DIR "/tools/xlsx_read.py"), file});
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        problem = QString::fromUtf8(p.readAllStandardError());
        if (problem.isEmpty())
            problem = QStringLiteral("tools/xlsx_read.py did not run: ") + p.errorString();
        return {};
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

QString libreOfficeProgram()
{
    for (const char* name : {"soffice", "libreoffice"}) {
        const QString found = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!found.isEmpty())
            return found;
    }
    return QString();
}

QString convertWithLibreOffice(const QString& file, QString& problem)
{
    const QString program = libreOfficeProgram();
    if (program.isEmpty()) {
        problem = QStringLiteral("LibreOffice is not installed (scripts/setup.sh installs libreoffice-calc-nogui)");
        return QString();
    }
    // A profile of its own, so that runs in parallel never share one.
    QTemporaryDir work;
    if (!work.isValid()) {
        problem = QStringLiteral("no temporary folder");
        return QString();
    }
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, {QStringLiteral("-env:UserInstallation=file://") + work.filePath("profile"),
                      QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--convert-to"),
                      QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1,,0,true"), QStringLiteral("--outdir"),
                      work.path(), file});
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        problem = QStringLiteral("LibreOffice failed: ") + QString::fromUtf8(p.readAll());
        return QString();
    }
    QFile csv(work.filePath(QFileInfo(file).completeBaseName() + ".csv"));
    if (!csv.open(QIODevice::ReadOnly)) {
        problem = QStringLiteral("LibreOffice wrote no CSV: ") + QString::fromUtf8(p.readAll());
        return QString();
    }
    return QString::fromUtf8(csv.readAll());
}

}  // namespace dolvi::fixtures
