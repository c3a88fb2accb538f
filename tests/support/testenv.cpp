#include "testenv.h"

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <QByteArray>
#include <cstdlib>
#include <memory>
#include <gtest/gtest.h>

namespace dolvi::testenv {
namespace {

std::unique_ptr<QTemporaryDir>& homeDir()
{
    static std::unique_ptr<QTemporaryDir> dir;
    return dir;
}

// Clears the per-user settings store so no test sees what another wrote.
class SettingsReset : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override
    {
        QSettings("KUVO", "DOLVI").clear();
        QSettings("KUVO", "DOLVI").sync();
    }
};

}  // namespace

void prepareProcess()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    auto& dir = homeDir();
    dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/dolvi-test-home-XXXXXX");
    const QByteArray path = QFile::encodeName(dir->path());
    qputenv("HOME", path);
    qputenv("XDG_CONFIG_HOME", path + "/.config");
    qputenv("XDG_DATA_HOME", path + "/.local/share");
    qputenv("XDG_CACHE_HOME", path + "/.cache");
    QDir().mkpath(dir->path() + "/.config");
}

QString home()
{
    return homeDir() ? homeDir()->path() : QDir::homePath();
}

void installListeners()
{
    auto& listeners = ::testing::UnitTest::GetInstance()->listeners();
    listeners.Append(new SettingsReset);
}

}  // namespace dolvi::testenv
