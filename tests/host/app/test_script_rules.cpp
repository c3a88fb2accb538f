// dolvi-host with the probe module: a window's slot that breaks a host rule
// (a write without the document lock, a read after close) fails its step with
// the line number, as it would misbehave on the real host; the space step
// switches between model space and the paper-space layout, which is what
// selections and the host's own drawing then work on. Offscreen and under Xvfb.
#include "ezdxf.h"
#include "hosttestutil.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <tuple>
#include "testpaths.h"

namespace test_script_rules {

namespace {

using hosttest::Display;

// Runs a script with the probe module on a new drawing d.dxf in dir, saved when
// the script succeeds.
hosttest::Run runProbe(const QTemporaryDir& dir, const QString& script, Display display)
{
    // The script is written into dir, and the host runs with dir as its working folder. So "--new
    // d.dxf" with "--save" means dir/d.dxf, which the tests then look for or read.
    const QString path = hosttest::writeFile(dir, QStringLiteral("s.script"), script);
    return hosttest::runHost({QStringLiteral("--module"), QStringLiteral(DOLVI_PROBE_MODULE), QStringLiteral("--new"),
                              QStringLiteral("d.dxf"), QStringLiteral("--script"), path, QStringLiteral("--save"),
                              QStringLiteral("--timeout"), QStringLiteral("3000")},
                             dir.path(), display);
}

// ---------------------------------------------------------------- the misuse table

struct MisuseCase {
    // name becomes the first part of the test name, before the display's name.
    const char* name;
    const char* button;   // the slot of ProbeWindow that breaks the rule
    const char* message;  // expected in standard error after "line 3:"
};

// Lets gtest print a failing parameter by its case name instead of a dump of the struct's bytes.
void PrintTo(const MisuseCase& c, std::ostream* os) { *os << c.name; }

// Combine pairs every case with both displays, so these two cases become four tests.
const MisuseCase kMisuses[] = {
    {"WriteWithoutALockFromAWindowSlot", "unlockedDrawButton", "eLockViolation): document d.dxf is not locked"},
    {"ReadAfterClose", "readClosedButton", "read of AcDbBlockTableRecord"},
};

class ScriptMisuse : public ::testing::TestWithParam<std::tuple<MisuseCase, Display>> {
protected:
    // An Xvfb instance on a machine without Xvfb fails here, and a fatal failure in SetUp keeps
    // the test body from running, rather than skipping it.
    void SetUp() override
    {
        if (std::get<1>(GetParam()) == Display::Xvfb) { ASSERT_TRUE(hosttest::haveXvfb()) << "Xvfb is not installed (scripts/setup.sh installs xvfb)"; }
    }
    QTemporaryDir dir;
};

TEST_P(ScriptMisuse, IsCountedAndFailsTheStep)
{
    const MisuseCase& c = std::get<0>(GetParam());
    const hosttest::Run r = runProbe(dir,
                                     QStringLiteral("command PROBEWINDOW\n"
                                                    "wait shown ProbeWindow\n"
                                                    "click ProbeWindow %1\n"
                                                    "echo not reached\n")
                                         .arg(QString::fromLatin1(c.button)),
                                     std::get<1>(GetParam()));
    ASSERT_TRUE(r.finished) << r.err.toStdString();
    // Exit code 1 marks a step that broke a host rule, while AnUnknownSpaceIsABadScript expects 2
    // for a bad script.
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("line 3: \"click ProbeWindow %1\" broke a host rule").arg(QString::fromLatin1(c.button))))
        << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QString::fromLatin1(c.message))) << r.err.toStdString();
    EXPECT_FALSE(r.out.contains(QStringLiteral("not reached")));
    // --save only saves after a successful script, so a failed run must leave no d.dxf behind.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("d.dxf")))) << "a failed run saves nothing";
}

INSTANTIATE_TEST_SUITE_P(Cases, ScriptMisuse,
                         ::testing::Combine(::testing::ValuesIn(kMisuses),
                                            ::testing::Values(Display::Offscreen, Display::Xvfb)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    hosttest::displayName(std::get<1>(info.param));
                         });

// ---------------------------------------------------------------- the space step

class ScriptSpace : public ::testing::TestWithParam<Display> {
protected:
    void SetUp() override
    {
        if (GetParam() == Display::Xvfb) { ASSERT_TRUE(hosttest::haveXvfb()) << "Xvfb is not installed (scripts/setup.sh installs xvfb)"; }
    }
    QTemporaryDir dir;
};

// The "type" of each entity ezdxf reported, kept in the array's order.
QStringList typesOf(const QJsonArray& entities)
{
    QStringList types;
    for (const auto& e : entities) types << e.toObject()["type"].toString();
    return types;
}

TEST_P(ScriptSpace, SelectionsAndTheHostsDrawingFollowTheCurrentSpace)
{
    // A line runs from 0,0 to 10,0 in model space. After "space paper", the crossing box from
    // -1,-1 to 11,1 covers it but finds nothing, because the line is in the other space. The drag
    // then puts a circle into the layout at the last point 5,5, past the move to 3,3. Back in
    // model space, the same box selects the line.
    const hosttest::Run r = runProbe(dir,
                                     QStringLiteral("command PROBELINE\n"
                                                    "point 0,0\n"
                                                    "point 10,0\n"
                                                    "space paper\n"
                                                    "command PROBESELECT   # the line is not in this space\n"
                                                    "crossing -1,-1 11,1\n"
                                                    "enter\n"
                                                    "command PROBEDRAG     # the jig draws into the layout\n"
                                                    "move 3,3\n"
                                                    "point 5,5\n"
                                                    "space model\n"
                                                    "command PROBESELECT\n"
                                                    "crossing -1,-1 11,1\n"
                                                    "enter\n"
                                                    "transcript\n"),
                                     GetParam());
    ASSERT_TRUE(r.finished) << r.err.toStdString();
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Exactly one "Nothing selected.": only the paper-space selection may come up empty.
    EXPECT_EQ(r.out.count(QStringLiteral("Nothing selected.")), 1) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("Probe: selected 1: "))) << r.out.toStdString();

    QString problem;
    const QJsonObject saved = dolvi::fixtures::inspectWithEzdxf(dir.filePath(QStringLiteral("d.dxf")), problem);
    ASSERT_FALSE(saved.isEmpty()) << problem.toStdString();
    EXPECT_EQ(typesOf(saved["modelspace"].toArray()), QStringList({"LINE", "TEXT"}));
    const QJsonArray paper = saved["paperspace"].toArray();
    ASSERT_EQ(typesOf(paper), QStringList({"CIRCLE"}));
    // The circle's X is 5 from the final point, not 3 from the move, so the drag keeps the picked
    // point.
    EXPECT_EQ(paper[0].toObject()["center"].toArray()[0].toDouble(), 5.0);
    // The script's last space step was "space model", so the saved drawing has tilemode 1.
    EXPECT_EQ(saved["tilemode"].toInt(), 1) << "model space was current when the drawing was saved";
}

TEST_P(ScriptSpace, AnUnknownSpaceIsABadScript)
{
    const hosttest::Run r = runProbe(dir, QStringLiteral("echo a\nspace layout2\n"), GetParam());
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 2) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("line 2: expected \"space model|paper\""))) << r.err.toStdString();
}

TEST(ScriptSpaceHelp, TheHelpDescribesTheStep)
{
    QTemporaryDir dir;
    // --help alone, with no module or drawing, must still exit with code 0 and list the space
    // step.
    const hosttest::Run r = hosttest::runHost({QStringLiteral("--help")}, dir.path());
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.out.contains(QStringLiteral("space model|paper"))) << r.out.toStdString();
}

// Each instance is named after its display through displayName.
INSTANTIATE_TEST_SUITE_P(Displays, ScriptSpace, ::testing::Values(Display::Offscreen, Display::Xvfb),
                         [](const auto& info) { return std::string(hosttest::displayName(info.param)); });

}  // namespace

}  // namespace test_script_rules
