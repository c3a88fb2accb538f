#pragma once
// Running a script's steps in this process, through the runner dolvi-host
// runs a script file with: for tests that hold the host window themselves.
#include "Script.h"
#include "ScriptRunner.h"

#include <QEventLoop>
#include <QObject>
#include <QString>

namespace hosttest {

// Runs `text` as a script until it ends, each step given `stepTimeoutMs`;
// gives why it failed, or an empty text when every step ran. The runner is
// gone when it returns.
inline QString runScriptInProcess(const QString& text, int stepTimeoutMs = 20000)
{
    const dolvihost::ParsedScript script = dolvihost::parseScript(text);
    if (!script.ok())
        return script.error.isEmpty() ? QStringLiteral("the script could not be read") : script.error;
    dolvihost::ScriptRunner::Options options;
    options.stepTimeoutMs = stepTimeoutMs;
    dolvihost::ScriptRunner runner(script.steps, options);
    bool ok = false;
    QEventLoop loop;
    QObject::connect(&runner, &dolvihost::ScriptRunner::finished, &loop, [&](bool done) {
        ok = done;
        loop.quit();
    });
    runner.start();
    loop.exec();
    if (ok)
        return QString();
    const QString failure = runner.failure();
    return failure.isEmpty() ? QStringLiteral("the script did not run to its end") : failure;
}

}  // namespace hosttest
