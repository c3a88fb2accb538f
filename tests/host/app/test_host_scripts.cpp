// dolvi-host end to end, with the probe module: scripts that answer prompts,
// press a modal dialog's buttons inside a command, cancel a drag, and fail with
// the line of the step that could not be carried out. Every run has a time
// limit and runs headless (offscreen) and under Xvfb.
#include "demolibrary.h"
#include "ezdxf.h"
#include "hosttestutil.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include "testpaths.h"

namespace test_host_scripts {

namespace {

using hosttest::Display;

// Each test instance gets one Display parameter and a fresh temporary folder. Every run uses that
// folder as its working directory, so the relative names used below (s.script, dump.txt, d.dxf)
// all resolve inside it.
class HostScriptTest : public ::testing::TestWithParam<Display> {
protected:
    void SetUp() override
    {
        // A fatal assertion in SetUp skips the test body and marks the test failed. So on a
        // machine without Xvfb the Xvfb instances fail rather than being silently skipped.
        if (GetParam() == Display::Xvfb) { ASSERT_TRUE(hosttest::haveXvfb()) << "Xvfb is not installed (scripts/setup.sh installs xvfb)"; }
        // Every path below is built from dir, so a folder that could not be created would make
        // every later check meaningless.
        ASSERT_TRUE(dir.isValid());
    }

    // write returns the full path from writeFile, and probe passes that path as the --script
    // value.
    QString write(const QString& name, const QString& text) { return hosttest::writeFile(dir, name, text); }
    QString read(const QString& name) { return hosttest::readFile(dir, name); }

    // Runs a script with the probe module on a new drawing (or the one given by
    // extra options); the dump goes to dump.txt.
    hosttest::Run probe(const QString& script, QStringList extra = {QStringLiteral("--new"), QStringLiteral("d.dxf")})
    {
        // The script is always written to s.script and the dump always goes to dump.txt. A second
        // probe call in the same test overwrites both, so each test reads the dump of its last run
        // only.
        QStringList args{QStringLiteral("--module"), QStringLiteral(DOLVI_PROBE_MODULE), QStringLiteral("--script"),
                         write(QStringLiteral("s.script"), script), QStringLiteral("--dump"), QStringLiteral("dump.txt")};
        // The extra options replace the default pair entirely. A caller that passes its own list
        // must repeat --new d.dxf itself, as the dialog and bad-step tests do.
        args << extra;
        return hosttest::runHost(args, dir.path(), GetParam());
    }

    // There is one folder per test instance, removed when the fixture is destroyed.
    QTemporaryDir dir;
};

TEST_P(HostScriptTest, PointsAndAWindowSelectionReachTheCommands)
{
    // The trailing "# ..." shows that a step line may end with a comment. The lowercase name must
    // still find PROBERECT.
    const hosttest::Run r = probe(QStringLiteral("command PROBELINE\n"
                                                 "point 0,0\n"
                                                 "point 10,5\n"
                                                 "command proberect   # names without case\n"
                                                 "point 20,20\n"
                                                 "corner 30,25\n"
                                                 "command PROBESELECT\n"
                                                 "window -1,-1 11,6\n"
                                                 "enter\n"));
    // This is asserted before the exit code because a run that hit its time limit has no
    // meaningful exit code.
    ASSERT_TRUE(r.finished) << r.err.toStdString();
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString dump = read(QStringLiteral("dump.txt"));
    // In QRegularExpression "." does not match a newline, so ".*" only spans the other fields on
    // the same LINE entry of the dump.
    EXPECT_TRUE(dump.contains(QRegularExpression("LINE A .* start=\\(0,0,0\\) end=\\(10,5,0\\)"))) << dump.toStdString();
    // This matches a vertex at the corner point 30,25 with zero bulge. It checks only that the
    // corner given by the corner step reached the polyline.
    EXPECT_TRUE(dump.contains(QRegularExpression("POLYLINE B .* \\[30,25 bulge=0"))) << dump.toStdString();
    // The window held the line only: the rectangle lies outside it.
    EXPECT_TRUE(dump.contains("text=\"selected 1: A\"")) << dump.toStdString();
}

TEST_P(HostScriptTest, CommandNamesTakeTheCommandLinePrefixes)
{
    // "_" (English name) and "." (built-in) before a name, as on the command line.
    const hosttest::Run r = probe(QStringLiteral("command _PROBELINE\n"
                                                 "point 0,0\n"
                                                 "point 10,5\n"
                                                 "command ._proberect\n"
                                                 "point 20,20\n"
                                                 "corner 30,25\n"));
    // These are the same checks as the test above, so the prefixed names must reach the same two
    // commands.
    ASSERT_TRUE(r.finished) << r.err.toStdString();
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString dump = read(QStringLiteral("dump.txt"));
    EXPECT_TRUE(dump.contains(QRegularExpression("LINE A .* start=\\(0,0,0\\) end=\\(10,5,0\\)"))) << dump.toStdString();
    EXPECT_TRUE(dump.contains(QRegularExpression("POLYLINE B .* \\[30,25 bulge=0"))) << dump.toStdString();
}

TEST_P(HostScriptTest, WidgetStepsFillAndAcceptAModalDialogInsideACommand)
{
    // After C++ escaping, the script text reads "Zoë \"Q\"". The script's quoting must turn \"
    // into a plain quote and keep the non-ASCII ë.
    const hosttest::Run r = probe(QStringLiteral("command PROBEDIALOG\n"
                                                 "type ProbeDialog nameEdit \"Zo\u00eb \\\"Q\\\"\"\n"
                                                 "tick ProbeDialog flagCheck on\n"
                                                 "choose ProbeDialog choiceCombo Beta\n"
                                                 "choose ProbeDialog itemList two\n"
                                                 "accept ProbeDialog\n"
                                                 "command PROBEDIALOG\n"
                                                 "click ProbeDialog cancelButton\n"
                                                 "transcript\n"),
                                  {QStringLiteral("--new"), QStringLiteral("d.dxf"), QStringLiteral("--save")});
    ASSERT_TRUE(r.finished) << r.err.toStdString();
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The dump prints the accepted values, with the quotes inside the name escaped again as \". So
    // the expected text is name=Zoë \"Q\" followed by the other three fields.
    EXPECT_TRUE(read(QStringLiteral("dump.txt")).contains(QString::fromUtf8("text=\"name=Zoë \\\"Q\\\" flag=on choice=Beta item=two\"")))
        << read(QStringLiteral("dump.txt")).toStdString();
    // The second PROBEDIALOG is closed by its cancel button instead of accept. Its message is
    // looked for in standard output, after the transcript step at the script's end.
    EXPECT_TRUE(r.out.contains("Probe: dialog cancelled.")) << r.out.toStdString();
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("d.dxf"))));
}

// A widget on a tab that is not shown is hidden; choosing the tab by its text
// (without the mnemonic ampersand) makes it usable.
TEST_P(HostScriptTest, ChoosingATabShowsItsWidgets)
{
    // "Second" is quoted and First is not; the step accepts both forms. tabFlag can only be ticked
    // once Second is chosen, as the widget_on_a_tab_not_shown case below shows.
    const hosttest::Run r = probe(QStringLiteral("command PROBEDIALOG\n"
                                                 "choose ProbeDialog probeTabs \"Second\"\n"
                                                 "tick ProbeDialog tabFlag on\n"
                                                 "choose ProbeDialog probeTabs First\n"
                                                 "accept ProbeDialog\n"));
    ASSERT_TRUE(r.finished) << r.err.toStdString();
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
}

// The wait step comes before the first click because a click on a window that is not shown fails
// the run. The point step answers the prompt that drawButton raises.
TEST_P(HostScriptTest, WindowButtonsAskForPointsAndTheWindowCloses)
{
    const hosttest::Run r = probe(QStringLiteral("command PROBEWINDOW\n"
                                                 "wait shown ProbeWindow\n"
                                                 "click ProbeWindow drawButton\n"
                                                 "point 50,50\n"
                                                 "click ProbeWindow closeButton\n"
                                                 "wait closed ProbeWindow 5000\n"));
    ASSERT_TRUE(r.finished) << r.err.toStdString();
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The script gives only the centre, so the radius of 2 comes from the probe command itself.
    EXPECT_TRUE(read(QStringLiteral("dump.txt")).contains("center=(50,50,0) radius=2"));
}

TEST_P(HostScriptTest, EscapeDuringADragLeavesTheDrawingUnchanged)
{
    // The drawing before: one line, saved by the host itself.
    write(QStringLiteral("base.script"), QStringLiteral("command PROBELINE\npoint 0,0\npoint 3,4\n"));
    // This first run builds the reference: it saves base.dxf and dumps the drawing as it stands
    // into before.txt.
    const hosttest::Run base = hosttest::runHost(
        {"--module", DOLVI_PROBE_MODULE, "--new", "base.dxf", "--script", "base.script", "--save", "--dump", "before.txt"},
        dir.path());
    ASSERT_EQ(base.exitCode, 0) << base.err.toStdString();

    // This run opens base.dxf without --save. The comparison below is between the two dumps, not
    // between saved files.
    const hosttest::Run r = probe(QStringLiteral("command PROBEDRAG\n"
                                                 "move 1,1\n"
                                                 "move 2,2\n"
                                                 "escape\n"
                                                 "transcript\n"),
                                  {QStringLiteral("--open"), QStringLiteral("base.dxf")});
    ASSERT_TRUE(r.finished) << r.err.toStdString();
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("Operation has been cancelled.")) << r.out.toStdString();
    // The two dumps must match character for character. Any entity the drag left behind would show
    // as an extra dump line.
    EXPECT_EQ(read(QStringLiteral("dump.txt")).toStdString(), read(QStringLiteral("before.txt")).toStdString());
}

// One row of the bad-step table. exitCode is 2 only for the unknown-step row and 1 for every other
// row.
struct BadStep {
    const char* name;
    const char* script;
    int exitCode;
    const char* message;  // expected in standard error, with the line
};

// "refuse" makes the host refuse write opens of the objects it names, as when
// another application holds them: the probe's erase gets the status for the
// refused line and takes the other one; reads still work.
TEST_P(HostScriptTest, RefuseStepKeepsTheNamedObjectsFromBeingWritten)
{
    // Line A runs along y=0 and line B along y=5. The window -1,-1 11,6 later encloses both, so
    // the erase is offered both objects.
    const hosttest::Run r = probe(QStringLiteral("command PROBELINE\n"
                                                 "point 0,0\n"
                                                 "point 10,0\n"
                                                 "command PROBELINE\n"
                                                 "point 0,5\n"
                                                 "point 10,5\n"
                                                 "refuse A\n"
                                                 "command PROBESELECT\n"
                                                 "pick A\n"
                                                 "enter\n"
                                                 "command PROBEERASE\n"
                                                 "window -1,-1 11,6\n"
                                                 "enter\n"
                                                 "transcript\n"));
    ASSERT_TRUE(r.finished) << r.err.toStdString();
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Picking A after the refuse step still selects it, because refuse blocks only write opens.
    EXPECT_TRUE(r.out.contains("Probe: selected 1: A")) << r.out.toStdString();
    // The exact status number in the message text is matched.
    EXPECT_TRUE(r.out.contains("Probe: A refused (status 83).")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("Probe: erased B.")) << r.out.toStdString();
    const QString dump = read(QStringLiteral("dump.txt"));
    EXPECT_TRUE(dump.contains(QRegularExpression("LINE A .* start=\\(0,0,0\\) end=\\(10,0,0\\)"))) << dump.toStdString();
    EXPECT_FALSE(dump.contains(QRegularExpression("LINE B "))) << dump.toStdString();
}

// The class derives from HostScriptTest to reuse probe and the Display parameter. Its cases run in
// a loop inside one test, not as separate parameters, so all rows share one temporary folder.
class HostBadStepTest : public HostScriptTest {
public:
    static const BadStep kCases[];
};

const BadStep HostBadStepTest::kCases[] = {
    {"no_such_window", "echo start\nclick NoSuchWindow okButton\n", 1, "line 2: no window \"NoSuchWindow\" is shown"},
    {"no_such_widget", "command PROBEDIALOG\nclick ProbeDialog noSuchButton\n", 1,
     "line 2: window \"ProbeDialog\" has no widget \"noSuchButton\""},
    {"prompt_left_unanswered", "command PROBELINE\npoint 0,0\ncommand PROBELINE\n", 1, "line 3: point prompt"},
    {"answer_nobody_asked_for", "echo a\n\n# comment\npoint 1,1\n", 1, "line 4: an answer nobody asked for"},
    {"answer_that_does_not_fit", "command PROBESELECT\npoint 1,1\n", 1, "line 2:"},
    {"dialog_waits_for_ever", "command PROBEDIALOG\npoint 1,1\n", 1, "line 2: time-out"},
    {"script_ends_at_a_prompt", "command PROBELINE\n", 1, "left unanswered: the script ended"},
    {"unknown_command", "command NOPE\n", 1, "line 1: no command named \"NOPE\""},
    {"widget_on_a_tab_not_shown", "command PROBEDIALOG\ntick ProbeDialog tabFlag on\n", 1,
     "line 2: widget \"probeTabs/tabFlag\" is on the tab \"Second\" of \"probeTabs\", which is not shown"},
    {"no_such_tab", "command PROBEDIALOG\nchoose ProbeDialog probeTabs Third\n", 1,
     "line 2: tab widget \"probeTabs\" has no tab \"Third\""},
    {"unknown_step", "command PROBELINE\nfrobnicate now\n", 2, "line 2: unknown step \"frobnicate\""},
    {"refuse_names_no_object", "command PROBELINE\npoint 0,0\npoint 1,1\nrefuse A 7FFF\n", 1,
     "line 4: the drawing has no object with the handle 7FFF"},
};

// This test runs every kCases row once per display instance.
TEST_P(HostBadStepTest, StopsTheRunWithTheLineAndANonZeroExit)
{
    for (const BadStep& c : kCases) {
        SCOPED_TRACE(c.name);
        // --timeout 1500 bounds the wait in dialog_waits_for_ever. --save is requested so that the
        // final check proves a failing run suppresses the save.
        const hosttest::Run r = probe(QString::fromUtf8(c.script),
                                      {QStringLiteral("--new"), QStringLiteral("d.dxf"), QStringLiteral("--save"),
                                       QStringLiteral("--timeout"), QStringLiteral("1500")});
        // finished is false only when the run outlived the time limit that runHost enforces.
        ASSERT_TRUE(r.finished) << "the run must end within its time limit: " << r.err.toStdString();
        // Each row's expected exit code is compared here, so a row can tell a refused script (2)
        // from a failed step (1).
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.message))) << r.err.toStdString();
        // A failed run leaves no half-done drawing behind.
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("d.dxf"))));
    }
}

// Both suites are instantiated for both displays. The name generator turns each Display into a
// readable suffix for the test names.
INSTANTIATE_TEST_SUITE_P(Displays, HostScriptTest, ::testing::Values(Display::Offscreen, Display::Xvfb),
                         [](const auto& info) { return hosttest::displayName(info.param); });
INSTANTIATE_TEST_SUITE_P(Displays, HostBadStepTest, ::testing::Values(Display::Offscreen, Display::Xvfb),
                         [](const auto& info) { return hosttest::displayName(info.param); });

// The real plug-in loads, the README demo script runs and leaves a drawing.
TEST(HostProgram, RunsTheDemoScriptWithThePlugIn)
{
    // The demo places devices from the demo library, as scripts/demo.sh sets it up.
    ASSERT_TRUE(dolvi::testlib::installDemoLibrary());
    QTemporaryDir dir;
    // DOLVI_SOURCE_DIR is joined to the path by string-literal concatenation. No --module or
    // --no-module is given, and the output check below requires that the real plug-in loads.
    const hosttest::Run r = hosttest::runHost(
        {"--new", "demo.dxf", "--script", DOLVI_SOURCE_DIR "/data/demo/demo.script", "--save"}, dir.path());
    ASSERT_TRUE(r.finished) << r.err.toStdString();
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("loaded dolvi-acad2025.so")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("Registered commands:")) << r.out.toStdString();
    EXPECT_TRUE(QFile::exists(dir.filePath("demo.dxf")));
}

TEST(HostProgram, ABrokenDrawingFailsWithItsOwnExitCode)
{
    QTemporaryDir dir;
    QFile f(dir.filePath("broken.dxf"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n");
    f.close();
    // --no-module keeps the plug-in out, so the exit code and message come from reading the
    // drawing alone.
    const hosttest::Run r = hosttest::runHost({"--open", "broken.dxf", "--no-module"}, dir.path());
    ASSERT_TRUE(r.finished);
    // Exit code 4 is expected here, apart from the 1 of a failed step and the 2 of a refused start
    // in the tests above.
    EXPECT_EQ(r.exitCode, 4);
    EXPECT_TRUE(r.err.contains("broken.dxf:7: the file is truncated")) << r.err.toStdString();
}

// The host's ERASE answered by a script's pick: of two polylines drawn in a
// first run, the one picked in a second run is gone from the saved file, as
// ezdxf reads it, and the other keeps its handle.
TEST(HostProgram, AScriptErasesThePickedPolylineWithTheHostsErase)
{
    // The check goes through ezdxf, so the test fails outright when ezdxf cannot be used, instead
    // of passing unchecked.
    ASSERT_TRUE(dolvi::fixtures::ezdxfAvailable());
    QTemporaryDir dir;
    // Each PLINE ends with enter after two points, giving two open LWPOLYLINE entities.
    const QString draw = hosttest::writeFile(dir, QStringLiteral("draw.script"),
                                             QStringLiteral("command PLINE\npoint 0,0\npoint 10,0\nenter\n"
                                                            "command PLINE\npoint 0,5\npoint 10,5\nenter\n"));
    hosttest::Run r = hosttest::runHost({"--no-module", "--new", "two.dxf", "--script", draw, "--save"}, dir.path());
    ASSERT_TRUE(r.finished) << r.err.toStdString();
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The lambda re-reads two.dxf on every call and collects the handles of its LWPOLYLINE
    // entities in modelspace order. It returns ezdxf's problem text, which is empty on success,
    // and clears the list first so it can be reused.
    auto polylines = [&dir](QStringList& handles) {
        QString problem;
        const QJsonObject doc = dolvi::fixtures::inspectWithEzdxf(dir.filePath(QStringLiteral("two.dxf")), problem);
        handles.clear();
        for (const auto& v : doc["modelspace"].toArray())
            if (v.toObject()["type"] == "LWPOLYLINE") handles << v.toObject()["handle"].toString();
        return problem;
    };
    QStringList drawn;
    ASSERT_EQ(polylines(drawn), QString());
    ASSERT_EQ(drawn.size(), 2);

    // The script picks the first polyline by the handle that ezdxf reported, so the pick does not
    // depend on coordinates.
    const QString erase = hosttest::writeFile(dir, QStringLiteral("erase.script"),
                                              QStringLiteral("command ERASE\npick %1\nenter\n").arg(drawn[0]));
    // This run opens two.dxf and saves over it. --echo puts the command line on standard output,
    // so the host's "1 erased." appears at the start of a line.
    r = hosttest::runHost({"--no-module", "--open", "two.dxf", "--script", erase, "--save", "--echo"}, dir.path());
    ASSERT_TRUE(r.finished) << r.err.toStdString();
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("\n1 erased."))) << r.out.toStdString();
    QStringList left;
    ASSERT_EQ(polylines(left), QString());
    // Exactly the second handle must remain. This shows both that the right polyline was erased
    // and that the survivor's handle was not renumbered.
    EXPECT_EQ(left, QStringList{drawn[1]});
}

TEST(HostProgram, HelpExplainsOptionsAndTheScriptLanguage)
{
    QTemporaryDir dir;
    // No display is requested for this run.
    const hosttest::Run r = hosttest::runHost({"--help"}, dir.path());
    EXPECT_EQ(r.exitCode, 0);
    // Each word is checked separately, so a failure names the missing option or script step.
    for (const char* word : {"--new", "--open", "--script", "--save", "--dump", "Script language", "wait shown", "tab WINDOW WIDGET", "set WINDOW",
                             "key WINDOW", "extend WINDOW", "doubleclick WINDOW", "sort WINDOW", "edit WINDOW",
                             "check WINDOW", "filter WINDOW", "menu WINDOW", "trigger \"ACTION\"", "answer \"BUTTON\"",
                             "file \"PATH\"", "NAME#N", "refuse HANDLE", "wait MS", "PLINE", "ERASE"})
        EXPECT_TRUE(r.out.contains(word)) << word;
}

}  // namespace

}  // namespace test_host_scripts
