#include "testenv.h"

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <QByteArray>
#include <cstdlib>
#include <memory>
#include <gtest/gtest.h>
#include <hostsdk/testing.h>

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

// After every test: fails it when the stand-in is left with objects open, a
// document lock held or a selection set not freed, then resets the stand-in so
// that one leak does not spill into the next test.
class StandInChecks : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        const QString leaks = hostsdk::testing::checkClean();
        EXPECT_TRUE(leaks.isEmpty()) << "The SDK stand-in is not clean after the test:\n" << leaks.toStdString();
        hostsdk::testing::reset();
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

int readerWaitMs()
{
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue("DOLVI_TEST_TIMEOUT", &ok);
    return (ok && seconds > 0 ? seconds : 120) * 900;
}

void installListeners()
{
    auto& listeners = ::testing::UnitTest::GetInstance()->listeners();
    listeners.Append(new SettingsReset);
    listeners.Append(new StandInChecks);
    // A prompt that nobody answers fails the running test (then acts as Escape).
    hostsdk::setInputFailureHandler([](const QString& message) {
        ADD_FAILURE() << "Unanswered or mismatched prompt: " << message.toStdString();
    });
}

}  // namespace dolvi::testenv
