// How dolvi-host starts: its options are read before the window system starts
// (so --help and a bad option need no display), a run that opens the window
// for a person keeps a drawing file that exists, and the host's own lines
// stand apart from the echoed command line.
#include "hosttestutil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <ostream>
#include <vector>
#include "testpaths.h"

namespace test_host_start {

namespace {

using hosttest::Display;

// ---------------------------------------------------------------- options without a display

struct OptionCase {
    const char* name;
    std::vector<const char*> args;
    int exitCode;
    const char* out;  // expected on standard output ("" for none)
    const char* err;  // expected on standard error ("" for none)
};

const OptionCase kOptionCases[] = {
    {"Help", {"--help"}, 0, "Usage: dolvi-host [options]", ""},
    {"HelpAfterAQtOption", {"-platform", "offscreen", "--help"}, 0, "Script language", ""},
    {"UnknownOption", {"--bogus"}, 2, "", "dolvi-host: unknown option --bogus (see --help)"},
    {"StrayWord", {"first.dxf"}, 2, "", "dolvi-host: unknown option first.dxf (see --help)"},
    {"MissingValue", {"--no-module", "--new"}, 2, "", "dolvi-host: --new needs a value"},
    {"BadTimeout", {"--timeout", "soon"}, 2, "", "--timeout needs a positive number of milliseconds"},
    {"NewAndOpen", {"--new", "a.dxf", "--open", "b.dxf"}, 2, "", "--new and --open exclude each other"},
    {"RenderSizeBeyondTheLimit", {"--render-size", "8193x600"}, 2, "",
     "dolvi-host: --render-size needs WIDTHxHEIGHT in pixels, each from 1 to 8192"},
    {"RenderSizeEmptySide", {"--render-size", "0x600"}, 2, "", "--render-size needs WIDTHxHEIGHT"},
    {"RenderSizeNotASize", {"--render-size", "large"}, 2, "", "--render-size needs WIDTHxHEIGHT"},
};

class StartWithoutADisplay : public ::testing::TestWithParam<OptionCase> {};

TEST_P(StartWithoutADisplay, EndsWithItsExitCodeInsteadOfAborting)
{
    const OptionCase& c = GetParam();
    QTemporaryDir dir;
    QStringList args;
    for (const char* a : c.args) args << QString::fromUtf8(a);
    const hosttest::Run r = hosttest::runHost(args, dir.path(), Display::None, 20000);
    ASSERT_TRUE(r.finished) << "the run crashed or hung: " << r.err.toStdString();
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
    if (*c.out) { EXPECT_TRUE(r.out.contains(QString::fromUtf8(c.out))) << r.out.toStdString(); }
    if (*c.err) { EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.err))) << r.err.toStdString(); }
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty()) << "nothing written";
}

INSTANTIATE_TEST_SUITE_P(Options, StartWithoutADisplay, ::testing::ValuesIn(kOptionCases),
                         [](const ::testing::TestParamInfo<OptionCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- a person's file is kept

struct ExistingFileCase {
    const char* name;
    std::vector<const char*> args;
    const char* file;  // the file that exists
    Display display;
};

const ExistingFileCase kExistingFileCases[] = {
    {"NewFileExists", {"--new", "first.dxf"}, "first.dxf", Display::Offscreen},
    {"NewFileExistsWithThePlugIn", {"--new", "sub/first.dxf"}, "sub/first.dxf", Display::Offscreen},
    {"DefaultDrawingExists", {"--no-module"}, "Drawing1.dxf", Display::Offscreen},
    {"NewFileExistsWithoutADisplay", {"--no-module", "--new", "first.dxf"}, "first.dxf", Display::None},
};

class WindowRunOnAnExistingFile : public ::testing::TestWithParam<ExistingFileCase> {};

// A window run's first Save would replace the file with the new, empty
// drawing: the run ends at start, before any window opens, and says what to do.
TEST_P(WindowRunOnAnExistingFile, EndsAtStartAndLeavesTheFileAsItWas)
{
    const ExistingFileCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("sub")));
    const QString kept = QStringLiteral("0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n# a person's drawing\n");
    const QString path = hosttest::writeFile(dir, QString::fromUtf8(c.file), kept);
    QStringList args;
    for (const char* a : c.args) args << QString::fromUtf8(a);
    // A window that opened would wait for a person until the time limit.
    const hosttest::Run r = hosttest::runHost(args, dir.path(), c.display, 15000);
    ASSERT_TRUE(r.finished) << "the window opened over the existing file: " << r.err.toStdString();
    EXPECT_EQ(r.exitCode, 2) << r.err.toStdString();
    const QString absolute = QFileInfo(path).absoluteFilePath();
    EXPECT_TRUE(r.err.contains(QStringLiteral("dolvi-host: %1 exists: open it with --open %1, or choose another name with --new")
                                   .arg(absolute)))
        << r.err.toStdString();
    EXPECT_FALSE(r.out.contains(QStringLiteral("loaded"))) << "the plug-in was loaded: " << r.out.toStdString();
    EXPECT_EQ(hosttest::readFile(dir, QString::fromUtf8(c.file)), kept);
}

INSTANTIATE_TEST_SUITE_P(Files, WindowRunOnAnExistingFile, ::testing::ValuesIn(kExistingFileCases),
                         [](const ::testing::TestParamInfo<ExistingFileCase>& info) { return std::string(info.param.name); });

// A script run writes its --new file with --save, as before: there the file is
// what the run is asked to write.
TEST(ScriptRunOnAnExistingFile, SavesOverItAsAsked)
{
    QTemporaryDir dir;
    hosttest::writeFile(dir, QStringLiteral("first.dxf"), QStringLiteral("old"));
    const QString script = hosttest::writeFile(dir, QStringLiteral("s.script"),
                                               QStringLiteral("command PLINE\npoint 0,0\npoint 10,0\nenter\n"));
    const hosttest::Run r = hosttest::runHost({"--no-module", "--new", "first.dxf", "--script", script, "--save"}, dir.path());
    ASSERT_TRUE(r.finished) << r.err.toStdString();
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString saved = hosttest::readFile(dir, QStringLiteral("first.dxf"));
    EXPECT_TRUE(saved.contains(QStringLiteral("LWPOLYLINE"))) << saved.left(200).toStdString();
}

// ---------------------------------------------------------------- a new drawing's folder

struct MissingFolderCase {
    const char* name;
    std::vector<const char*> args;  // "S" stands for the script's path
    int exitCode;
    const char* err;       // expected on standard error ("" for none)
    const char* written;   // the file the run writes ("" for none)
};

void PrintTo(const MissingFolderCase& c, std::ostream* os) { *os << c.name; }

// A run that would save the new drawing to its own file, in a folder that
// does not exist, ends at start; one that saves elsewhere goes on.
const MissingFolderCase kMissingFolderCases[] = {
    {"WindowRun", {"--no-module", "--new", "nodir/x.dxf"}, 2, "the folder nodir does not exist", ""},
    {"ScriptRunSavingItsFile", {"--no-module", "--new", "nodir/x.dxf", "--script", "S", "--save"}, 2,
     "the folder nodir does not exist", ""},
    {"ScriptRunSavingElsewhere", {"--no-module", "--new", "nodir/x.dxf", "--script", "S", "--save-as", "y.dxf"}, 0, "",
     "y.dxf"},
    {"ScriptSavingToAPath", {"--no-module", "--new", "nodir/x.dxf", "--script", "P"}, 0, "", "z.dxf"},
};

class NewDrawingInAMissingFolder : public ::testing::TestWithParam<MissingFolderCase> {};

TEST_P(NewDrawingInAMissingFolder, IsRefusedAtStartWhenItsFileIsToBeSaved)
{
    const MissingFolderCase& c = GetParam();
    QTemporaryDir dir;
    const QString script = hosttest::writeFile(dir, QStringLiteral("s.script"),
                                               QStringLiteral("command PLINE\npoint 0,0\npoint 10,0\nenter\n"));
    const QString savesToPath = hosttest::writeFile(dir, QStringLiteral("p.script"),
                                                    QStringLiteral("command PLINE\npoint 0,0\npoint 10,0\nenter\nsave z.dxf\n"));
    QStringList args;
    for (const char* a : c.args) {
        const QString arg = QString::fromUtf8(a);
        args << (arg == QLatin1String("S") ? script : arg == QLatin1String("P") ? savesToPath : arg);
    }
    // A window that opened would wait for a person until the time limit.
    const hosttest::Run r = hosttest::runHost(args, dir.path(), Display::Offscreen, 15000);
    ASSERT_TRUE(r.finished) << "the run did not end at start: " << r.err.toStdString();
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
    if (*c.err) { EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.err))) << r.err.toStdString(); }
    if (*c.written) {
        EXPECT_TRUE(hosttest::readFile(dir, QString::fromUtf8(c.written)).contains(QStringLiteral("LWPOLYLINE")));
    }
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("nodir")))) << "no folder made";
}

INSTANTIATE_TEST_SUITE_P(Runs, NewDrawingInAMissingFolder, ::testing::ValuesIn(kMissingFolderCases),
                         [](const ::testing::TestParamInfo<MissingFolderCase>& info) { return std::string(info.param.name); });

// A save that fails names the file, the folder where that is the cause, and
// the system's reason.
TEST(FailedSave, NamesTheFileAndTheSystemsReason)
{
    QTemporaryDir dir;
    hosttest::writeFile(dir, QStringLiteral("notes.txt"), QStringLiteral("a file, not a folder"));
    const QString script = hosttest::writeFile(
        dir, QStringLiteral("s.script"), QStringLiteral("command PLINE\npoint 0,0\npoint 10,0\nenter\nsave notes.txt/d.dxf\n"));
    const hosttest::Run r = hosttest::runHost({"--no-module", "--new", "d.dxf", "--script", script}, dir.path());
    ASSERT_TRUE(r.finished) << r.err.toStdString();
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
    const QString target = QDir(dir.path()).absoluteFilePath(QStringLiteral("notes.txt/d.dxf"));
    const QString folder = QDir(dir.path()).absoluteFilePath(QStringLiteral("notes.txt"));
    EXPECT_TRUE(r.err.contains(QStringLiteral("cannot write %1: %2 is not a folder (Not a directory)").arg(target, folder)))
        << r.err.toStdString();
}

// ---------------------------------------------------------------- --echo line endings

// The host's "Saved" message and its own "saved" line each end their line,
// and a prompt's line ends when it is answered, so standard output reads as
// the command line does.
TEST(EchoedCommandLine, HostLinesAndAnsweredPromptsEndTheirLines)
{
    QTemporaryDir dir;
    const QString script = hosttest::writeFile(dir, QStringLiteral("s.script"),
                                               QStringLiteral("command PROBELINE\n"
                                                              "point 0,0\n"
                                                              "point 10,5\n"
                                                              "save\n"
                                                              "echo after the save\n"));
    const hosttest::Run r = hosttest::runHost({"--module", DOLVI_PROBE_MODULE, "--new", "d.dxf", "--script", script, "--echo"},
                                              dir.path());
    ASSERT_TRUE(r.finished) << r.err.toStdString();
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString file = QDir(dir.path()).absoluteFilePath(QStringLiteral("d.dxf"));
    const QString out = r.out;
    EXPECT_TRUE(out.contains(QStringLiteral("\nSaved %1\ndolvi-host: saved %1\nafter the save\n").arg(file))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("First point: \nSecond point: \nProbe: drew "))) << out.toStdString();
}

}  // namespace

}  // namespace test_host_start
