/*
 * Runs tools/dxf_read.py under /usr/bin/python3 to describe a DXF file as JSON, and checks
 * beforehand that that python3 can import ezdxf. Both functions start a child process and wait
 * only as long as testenv::readerWaitMs() allows. A timeout or a non-zero exit becomes text for
 * the caller: the problem string in one case, a failed AssertionResult in the other.
 */
#include "ezdxf.h"

#include <QJsonDocument>
#include <QProcess>
#include "testenv.h"
#include "testpaths.h"

namespace dolvi::fixtures {

QJsonObject inspectWithEzdxf(const QString& file, QString& problem)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(DOLVI_SOURCE_DIR "/tools/dxf_read.py"), file});
    const int wait = testenv::readerWaitMs();
    // A false result means a timeout or a failed start, and errorString tells which. The integer
    // division truncates, so 2500 ms is reported as "2 s".
    if (!p.waitForFinished(wait)) {
        problem = QStringLiteral("tools/dxf_read.py did not finish within %1 s: %2")
                      .arg(wait / 1000)
                      .arg(p.errorString() + "\n" + QString::fromUtf8(p.readAllStandardError()));
        return {};
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        problem = QString::fromUtf8(p.readAllStandardError());
        return {};
    }
    // Output that is not a JSON object yields an empty object while problem stays unset.
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

::testing::AssertionResult ezdxfAvailable()
{
    QProcess p;
    // Merging the channels lets readAll() return Python's error text together with its normal
    // output.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import ezdxf")});
    const int wait = testenv::readerWaitMs();
    if (!p.waitForFinished(wait))
        return ::testing::AssertionFailure()
               << "Debian's python3 did not import ezdxf within " << wait / 1000 << " s (" << p.errorString().toStdString()
               << "): " << QString::fromUtf8(p.readAll()).toStdString();
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return ::testing::AssertionFailure()
               << "Debian's python3 cannot import ezdxf (scripts/setup.sh installs python3-ezdxf): "
               << QString::fromUtf8(p.readAll()).toStdString();
    return ::testing::AssertionSuccess();
}

}  // namespace dolvi::fixtures
