#include "ezdxf.h"

#include <QJsonDocument>
#include <QProcess>
#include "testpaths.h"

namespace dolvi::fixtures {

QJsonObject inspectWithEzdxf(const QString& file, QString& problem)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(DOLVI_SOURCE_DIR "/tools/dxf_read.py"), file});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        problem = QString::fromUtf8(p.readAllStandardError());
        return {};
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

bool ezdxfAvailable()
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import ezdxf")});
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

}  // namespace dolvi::fixtures
