// Runs the stand-in host program the way the end-to-end tests need it:
// headless, with the test's HOME (settings and library folder), on a script
// written into the test's folder.
#pragma once

#include "testenv.h"

#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace dolvi::e2e {

// Writes `script` as `dir/scriptName` and runs dolvi-host with `args` (the
// drawing, module and save options) on it. True when the host ran the whole
// script and exited with 0; `output` holds what it printed either way.
inline bool runHost(const QTemporaryDir& dir, const QString& scriptName, const QString& script,
                    const QStringList& args, QString& output)
{
    QFile file(dir.filePath(scriptName));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.write(script.toUtf8());
    file.close();

    QProcess host;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("HOME", dolvi::testenv::home());
    env.insert("XDG_CONFIG_HOME", dolvi::testenv::home() + "/.config");
    host.setProcessEnvironment(env);
    host.setProcessChannelMode(QProcess::MergedChannels);
    host.start(QStringLiteral(DOLVI_BINARY_DIR "/bin/dolvi-host"),
               args + QStringList{"--script", file.fileName(), "--timeout", "20000"});
    const bool finished = host.waitForFinished(120000);
    output = QString::fromUtf8(host.readAll());
    return finished && host.exitStatus() == QProcess::NormalExit && host.exitCode() == 0;
}

}  // namespace dolvi::e2e
