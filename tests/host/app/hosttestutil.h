#pragma once
// Running dolvi-host from a test: a fresh folder, a script, a time limit.
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <ostream>

namespace hosttest {

struct Run {
    int exitCode = -1;
    bool finished = false;  // within the time limit, without a crash
    QString out, err;
};

enum class Display { Offscreen, Xvfb };

// Test parameters print as the display's name, never as bytes.
inline void PrintTo(Display d, std::ostream* os) { *os << (d == Display::Offscreen ? "offscreen" : "xvfb"); }

inline bool haveXvfb() { return !QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty(); }

// Runs dolvi-host with args in dir; kills it after limitMs.
inline Run runHostOnce(const QStringList& args, const QString& dir, Display display = Display::Offscreen,
                   int limitMs = 60000)
{
    QProcess p;
    p.setWorkingDirectory(dir);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QString program = QStringLiteral(DOLVI_HOST_BIN);
    QStringList all = args;
    if (display == Display::Offscreen) {
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    } else {
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        all.prepend(program);
        all.prepend(QStringLiteral("-a"));
        program = QStringLiteral("xvfb-run");
    }
    p.setProcessEnvironment(env);
    p.start(program, all);
    Run r;
    if (!p.waitForFinished(limitMs)) {
        p.kill();
        p.waitForFinished(5000);
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }
    r.finished = p.exitStatus() == QProcess::NormalExit;
    r.exitCode = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// As runHostOnce, but a run that xvfb-run itself spoiled is tried again: a
// virtual display that failed to start (two xvfb-run picking the same display
// number when tests run in parallel), or a wrapper that could not remove its
// own temporary folder and so replaced the program's exit code with its own.
inline Run runHost(const QStringList& args, const QString& dir, Display display = Display::Offscreen,
                   int limitMs = 60000)
{
    Run r;
    for (int attempt = 0; attempt < 3; ++attempt) {
        r = runHostOnce(args, dir, display, limitMs);
        const bool wrapperFailed = r.err.contains(QStringLiteral("Xvfb failed to start")) ||
                                   r.err.contains(QStringLiteral("problem while cleaning up temporary directory"));
        if (display != Display::Xvfb || !wrapperFailed) break;
    }
    return r;
}

}  // namespace hosttest
