// Every input a fuzzer found (tests/fuzz/regressions/<target>/) and every seed
// (tests/fuzz/corpus/<target>/), run through its target's own code and checks
// as the fuzzing program runs them. A sanitizer build of the suite
// (scripts/sanitize.sh) catches the leaks and overflows of a replay.
#include "fuzz_target.h"

#include "testpaths.h"

#include <hostsdk/testing.h>

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <exception>

namespace test_fuzz_replay {

namespace {

const char* const kTargets[] = {"dxf", "dxf_lists", "xlsx", "xlsx_parts", "connectors", "texts"};

class FuzzReplay : public ::testing::TestWithParam<const char*> {};

// The files of a target's folder under tests/fuzz/<kind>/.
QStringList inputs(const char* kind, const char* target)
{
    const QDir folder(QStringLiteral(DOLVI_SOURCE_DIR "/tests/fuzz/%1/%2").arg(kind, target));
    QStringList out;
    for (const QString& name : folder.entryList(QDir::Files, QDir::Name))
        if (!name.startsWith(QLatin1Char('.')))
            out << folder.filePath(name);
    return out;
}

TEST_P(FuzzReplay, KeptInputsPassTheChecks)
{
    const auto found = dolvi::fuzz::targets().find(GetParam());
    ASSERT_NE(found, dolvi::fuzz::targets().end()) << "target not built into the replay";
    dolvi::fuzz::setUp();
    const QStringList corpus = inputs("corpus", GetParam());
    EXPECT_FALSE(corpus.isEmpty()) << "every target has seeds";
    for (const QString& path : inputs("regressions", GetParam()) + corpus) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        const QByteArray bytes = file.readAll();
        try {
            found->second(reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<size_t>(bytes.size()));
        } catch (const dolvi::fuzz::CheckFailed& failed) {
            ADD_FAILURE() << path.toStdString() << ": " << failed.what;
        } catch (const std::exception& e) {
            ADD_FAILURE() << path.toStdString() << ": threw " << e.what();
        }
        hostsdk::testing::reset();
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplay, ::testing::ValuesIn(kTargets),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace

}  // namespace test_fuzz_replay
