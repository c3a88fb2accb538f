// What every fuzz target shares: the checks, the process's Qt application and
// its folder of scratch files.
#include "fuzz_target.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace dolvi::fuzz {

std::map<std::string, Body>& targets()
{
    static std::map<std::string, Body> all;
    return all;
}

void check(bool ok, const std::string& what)
{
    if (ok)
        return;
#if defined(DOLVI_FUZZ_PROGRAM)
    std::fprintf(stderr, "fuzz check failed: %s\n", what.c_str());
    std::abort();
#else
    throw CheckFailed{what};
#endif
}

namespace {

// A folder per process: libFuzzer's fork mode runs several workers at once,
// and each runs the empty input first. Were the input files shared, one
// worker would read what another just wrote, and a finding would be reported
// against the empty input, not reproducible alone.
QTemporaryDir& scratch()
{
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/dolvi-fuzz-XXXXXX"));
    return dir;
}

}  // namespace

void setUp()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    if (!QCoreApplication::instance()) {
        // The fuzzing program: headless, with a home and settings of its own so
        // that nothing of the person running it is read or changed.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        const QString home = scratch().filePath(QStringLiteral("home"));
        QDir().mkpath(home + QStringLiteral("/.config"));
        qputenv("HOME", QFile::encodeName(home));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + QStringLiteral("/.config")));
        static int argc = 1;
        static char name[] = "dolvi-fuzz";
        static char* argv[] = {name, nullptr};
        // Kept for the life of the process: the targets run until it ends.
        new QApplication(argc, argv);
    }
}

QString scratchFile(const QString& name)
{
    return scratch().filePath(name);
}

bool writeFile(const QString& path, const uint8_t* data, size_t size)
{
    // The settings file's folder is made by the first save, which a fuzz run
    // never makes: without it every settings input would be dropped here.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) == static_cast<qint64>(size);
}

}  // namespace dolvi::fuzz
