#pragma once
// Running dolvi-host from a test: a fresh folder, a script, a time limit,
// offscreen or on a virtual X display of its own.
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSize>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <sys/resource.h>
#include <ostream>
#include "testenv.h"
#include "testpaths.h"

namespace hosttest {

struct Run {
    int exitCode = -1;
    bool finished = false;  // within the time limit, without a crash
    QString out, err;
    // The largest peak resident size of the test's children reaped so far (the
    // host among them), in KiB: an upper bound for the host's own.
    long peakKiB = 0;
    // The processor time (user and system) of this run, in ms; -1 when it did
    // not finish.
    long long cpuMs = -1;
};

// How much longer and larger a run may be in an address-sanitizer build, whose
// checks, shadow memory and quarantine of freed blocks add to everything.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr int kSanitizerScale = 4;
#else
inline constexpr int kSanitizerScale = 1;
#endif

// Processor time grows more than that: scripts/sanitize.sh unwinds the whole
// stack at every allocation (so that its leak rules can name the function of
// the system library that allocated), which makes a run that allocates much,
// such as opening a drawing of tens of thousands of blocks, 15 to 30 times
// slower. The bounds still catch a cost that grows faster than the file.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr int kSanitizerCpuScale = 30;
#else
inline constexpr int kSanitizerCpuScale = 1;
#endif

// The processor time of the test's children reaped so far, in ms.
inline long long childrenCpuMs()
{
    struct rusage usage {};
    if (getrusage(RUSAGE_CHILDREN, &usage) != 0) return -1;
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000LL +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
}

// None: no display at all (no DISPLAY, no QT_QPA_PLATFORM), as a terminal
// without a desktop; only what ends before the window system starts works there.
enum class Display { Offscreen, Xvfb, None };

inline const char* displayName(Display d)
{
    return d == Display::Offscreen ? "offscreen" : d == Display::Xvfb ? "xvfb" : "none";
}

// Test parameters print as the display's name, never as bytes.
inline void PrintTo(Display d, std::ostream* os) { *os << displayName(d); }

inline bool haveXvfb() { return !QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty(); }

// A virtual X display of its own for one run. Xvfb picks a free display number
// itself (-displayfd) and reports it when it is ready, so that runs in parallel
// never race for a number as xvfb-run -a does. With a window manager, windows
// get frames and title bars as on a desktop (Openbox; scripts/setup.sh
// installs it); it is started once the display is ready, and its name stays
// empty when it did not start.
class VirtualDisplay {
public:
    enum class Manager { None, Openbox };
    explicit VirtualDisplay(QSize size = QSize(1280, 1024), Manager manager = Manager::None)
    {
        server_.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                               QStringLiteral("0"),
                                               QStringLiteral("%1x%2x24").arg(size.width()).arg(size.height()),
                                               QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        if (!server_.waitForStarted(10000)) return;
        QByteArray out;
        for (int waited = 0; !out.contains('\n') && waited < 100; ++waited) {
            server_.waitForReadyRead(100);
            out += server_.readAllStandardOutput();
            if (server_.state() != QProcess::Running) return;
        }
        bool ok = false;
        const int number = out.trimmed().toInt(&ok);
        if (!ok) return;
        const QString name = QStringLiteral(":%1").arg(number);
        if (manager == Manager::Openbox) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("DISPLAY"), name);
            env.remove(QStringLiteral("XAUTHORITY"));
            manager_.setProcessEnvironment(env);
            manager_.setProcessChannelMode(QProcess::MergedChannels);
            manager_.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
            if (!manager_.waitForStarted(10000)) return;
        }
        name_ = name;
    }
    ~VirtualDisplay()
    {
        stop(manager_);
        stop(server_);
    }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;
    // ":N", or empty when the server did not start.
    const QString& name() const { return name_; }
    QString errors()
    {
        return QString::fromUtf8(server_.readAllStandardError() + manager_.readAll()) +
               (manager_.error() == QProcess::FailedToStart ? QStringLiteral("openbox did not start (scripts/setup.sh installs it)")
                                                            : QString());
    }

private:
    static void stop(QProcess& p)
    {
        if (p.state() == QProcess::NotRunning) return;
        p.terminate();
        if (!p.waitForFinished(5000)) {
            p.kill();
            p.waitForFinished(5000);
        }
    }

    QProcess server_;
    QProcess manager_;
    QString name_;
};

// Runs dolvi-host with args in dir; kills it after limitMs.
inline Run runHostOnce(const QStringList& args, const QString& dir, Display display = Display::Offscreen,
                       int limitMs = dolvi::testenv::readerWaitMs())
{
    Run r;
    QProcess p;
    p.setWorkingDirectory(dir);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    std::unique_ptr<VirtualDisplay> screen;
    if (display == Display::Offscreen) {
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    } else if (display == Display::None) {
        for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY"})
            env.remove(QString::fromLatin1(name));
    } else {
        screen = std::make_unique<VirtualDisplay>();
        if (screen->name().isEmpty()) {
            r.err = QStringLiteral("Xvfb failed to start: ") + screen->errors();
            return r;
        }
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("DISPLAY"), screen->name());
        env.remove(QStringLiteral("XAUTHORITY"));
    }
    p.setProcessEnvironment(env);
    const long long cpuBefore = childrenCpuMs();
    p.start(QStringLiteral(DOLVI_HOST_BIN), args);
    if (!p.waitForFinished(limitMs)) {
        p.kill();
        p.waitForFinished(5000);
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }
    struct rusage usage {};
    if (getrusage(RUSAGE_CHILDREN, &usage) == 0) r.peakKiB = usage.ru_maxrss;
    r.cpuMs = childrenCpuMs() - cpuBefore;
    r.finished = p.exitStatus() == QProcess::NormalExit;
    r.exitCode = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// As runHostOnce, but a virtual display that failed to start is tried again.
inline Run runHost(const QStringList& args, const QString& dir, Display display = Display::Offscreen,
                   int limitMs = dolvi::testenv::readerWaitMs())
{
    Run r;
    for (int attempt = 0; attempt < 3; ++attempt) {
        r = runHostOnce(args, dir, display, limitMs);
        if (display != Display::Xvfb || !r.err.startsWith(QStringLiteral("Xvfb failed to start"))) break;
    }
    return r;
}

// A file of the test's folder: written (UTF-8), or read back (empty when missing).
inline QString writeFile(const QTemporaryDir& dir, const QString& name, const QString& text)
{
    QFile f(dir.filePath(name));
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(text.toUtf8());
    return f.fileName();
}

inline QString readFile(const QTemporaryDir& dir, const QString& name)
{
    QFile f(dir.filePath(name));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

}  // namespace hosttest
