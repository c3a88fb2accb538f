// The project rows the manager's renames and deletes change follow the
// drawing: kept per document from the plug-in's load, forgotten when the
// drawing is saved to its own folder, put back when it goes unsaved or is saved
// into another folder; a database that cannot be written is named on the
// command line with its devices.
#include "core/CommandTable.h"
#include "core/ProjectJournal.h"

#include "GUI/SqliteMethods/sqlitemethods.h"

#include <hostsdk/host.h>
#include <hostsdk/testing.h>

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

namespace test_project_journal {

using Rows = std::vector<std::string>;

class ProjectJournalTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        hostsdk::testing::reset();
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir(dir.path()).mkdir("elsewhere"));
        ASSERT_TRUE(SqliteMethods::RunQuery(
            db(), "CREATE TABLE Parameters (id INTEGER PRIMARY KEY AUTOINCREMENT, parameter VARCHAR(200)); CREATE "
                  "TABLE Devices (id INTEGER PRIMARY KEY AUTOINCREMENT, sysname STRING, manufacturer STRING, model "
                  "STRING, value STRING, parameter INTEGER); INSERT INTO Parameters(parameter) VALUES ('Room'); "
                  "INSERT INTO Devices(sysname, manufacturer, model, value, parameter) VALUES ('SW', 'M', 'X', "
                  "'Wall', 1), ('DISP', 'M', 'Y', 'Stage', 1), ('SW2', 'M', 'X', 'Ceiling', 1);"));
        original = rows();
        doc = &hostsdk::testing::newDocument(dir.filePath("d.dxf"));
        ASSERT_EQ(HandleAppMessage(AcRx::kInitAppMsg, this), AcRx::kRetOK);
        ASSERT_TRUE(ProjectJournal::Attached());
    }
    void TearDown() override
    {
        HandleAppMessage(AcRx::kUnloadAppMsg, this);
        hostsdk::testing::reset();
    }
    std::string db() const { return dir.filePath("DolviParameters.sqlite3").toStdString(); }
    QString path() const { return QString::fromStdString(db()); }
    Rows rows() const
    {
        return SqliteMethods::ReturnList(db(), "SELECT id || ':' || sysname || '=' || value AS r FROM Devices ORDER BY id",
                                         "r");
    }
    // SW renamed SW2 (the erased device's row under SW2 goes), DISP deleted.
    void edit()
    {
        ASSERT_EQ(ProjectJournal::Rename(path(), {{"SW", "SW2"}}), QString());
        ASSERT_EQ(ProjectJournal::Remove(path(), {"DISP"}), QString());
        ASSERT_EQ(rows(), Rows{"1:SW2=Wall"});
    }

    QTemporaryDir dir;
    AcApDocument* doc = nullptr;
    Rows original;
};

TEST_F(ProjectJournalTest, ADocumentClosedUnsavedPutsTheRowsBack)
{
    edit();
    EXPECT_EQ(ProjectJournal::PendingRows(doc), 3);
    hostsdk::closeDocument(doc);
    EXPECT_EQ(rows(), original);
    EXPECT_EQ(hostsdk::testing::transcript(), QString());
}

TEST_F(ProjectJournalTest, ASaveToItsOwnFolderKeepsTheRows)
{
    edit();
    hostsdk::raiseSaveComplete(doc->database(), dir.filePath("d.dxf"));
    EXPECT_EQ(ProjectJournal::PendingRows(doc), 0);
    // Saved under another name in the same folder: the same project database.
    ASSERT_EQ(ProjectJournal::Rename(path(), {{"SW2", "SW3"}}), QString());
    hostsdk::raiseSaveComplete(doc->database(), dir.filePath("renamed.dxf"));
    hostsdk::closeDocument(doc);
    EXPECT_EQ(rows(), Rows{"1:SW3=Wall"});
}

// Saved into another folder, the file left in the old one keeps the old
// names: its rows are put back at once, and later edits follow the new folder.
TEST_F(ProjectJournalTest, ASaveIntoAnotherFolderPutsTheOldFoldersRowsBack)
{
    edit();
    hostsdk::raiseSaveComplete(doc->database(), dir.filePath("elsewhere/d.dxf"));
    EXPECT_EQ(rows(), original);
    EXPECT_EQ(ProjectJournal::PendingRows(doc), 0);
}

// Another document's save or close leaves this one's rows alone.
TEST_F(ProjectJournalTest, EachDocumentKeepsItsOwnRows)
{
    edit();
    AcApDocument& other = hostsdk::testing::newDocument(dir.filePath("other.dxf"));
    hostsdk::raiseSaveComplete(other.database(), dir.filePath("elsewhere/other.dxf"));
    hostsdk::closeDocument(&other);
    EXPECT_EQ(rows(), Rows{"1:SW2=Wall"});
    EXPECT_EQ(ProjectJournal::PendingRows(doc), 3);
}

TEST_F(ProjectJournalTest, AfterTheUnloadNothingIsKeptOrPutBack)
{
    ASSERT_EQ(HandleAppMessage(AcRx::kUnloadAppMsg, this), AcRx::kRetOK);
    EXPECT_FALSE(ProjectJournal::Attached());
    edit();
    EXPECT_EQ(ProjectJournal::PendingRows(doc), 0);
    hostsdk::closeDocument(doc);
    EXPECT_EQ(rows(), Rows{"1:SW2=Wall"});
}

TEST_F(ProjectJournalTest, ADatabaseThatCannotBeWrittenIsNamedWithItsDevices)
{
    edit();
    ASSERT_TRUE(SqliteMethods::RunQuery(db(), "ALTER TABLE Devices RENAME COLUMN value TO worth"));
    hostsdk::testing::clearTranscript();
    hostsdk::closeDocument(doc);
    const QString said = hostsdk::testing::transcript();
    EXPECT_TRUE(said.contains("\"DISP\", \"SW2\", \"SW\"") && said.contains(QDir::toNativeSeparators(path())))
        << said.toStdString();
}

// Saved back into the folder it left, the drawing brings its database the
// renames and deletes made since, wherever they were made (here a rename made
// while the drawing lived in a folder without project rows); they stay when
// the document goes.
TEST_F(ProjectJournalTest, SavedBackTheFolderTakesTheEditsMadeSince)
{
    edit();
    hostsdk::raiseSaveComplete(doc->database(), dir.filePath("elsewhere/d.dxf"));
    ASSERT_EQ(rows(), original);
    ASSERT_EQ(ProjectJournal::Rename(dir.filePath("elsewhere/DolviParameters.sqlite3"), {{"SW2", "SW5"}}), QString());
    hostsdk::raiseSaveComplete(doc->database(), dir.filePath("back.dxf"));
    EXPECT_EQ(rows(), Rows{"1:SW5=Wall"});
    EXPECT_EQ(ProjectJournal::PendingRows(doc), 0);
    hostsdk::closeDocument(doc);
    EXPECT_EQ(rows(), Rows{"1:SW5=Wall"});
    EXPECT_EQ(hostsdk::testing::transcript(), QString());
}

// The edits reach rows by name, as the manager's own edits do: a row another
// program renamed meanwhile stays under its name, a row added since under a
// deleted name goes with it, and the row under the name SW took goes first.
TEST_F(ProjectJournalTest, SavedBackTheEditsReachRowsByName)
{
    edit();
    hostsdk::raiseSaveComplete(doc->database(), dir.filePath("elsewhere/d.dxf"));
    ASSERT_TRUE(SqliteMethods::RunQuery(db(), "UPDATE Devices SET sysname='AMP' WHERE id=1; INSERT INTO "
                                              "Devices(sysname, manufacturer, model, value, parameter) VALUES "
                                              "('DISP', 'M', 'Y', 'Later', 1);"));
    hostsdk::raiseSaveComplete(doc->database(), dir.filePath("d.dxf"));
    EXPECT_EQ(rows(), (Rows{"1:AMP=Wall"}));
}

// A row that the tab's Save adds under a name a rename gave, before the
// drawing is saved, goes back with the rename; after a save it stays.
TEST_F(ProjectJournalTest, ARowAddedUnderARenamedNameGoesBackWithTheRename)
{
    ASSERT_EQ(ProjectJournal::Rename(path(), {{"CAM", "CAM1"}}), QString());
    ASSERT_EQ(ProjectJournal::Rename(path(), {{"CAM1", "SCREEN"}}), QString());
    ASSERT_TRUE(SqliteMethods::RunQuery(db(), "INSERT INTO Devices(sysname, manufacturer, model, value, parameter) "
                                              "VALUES ('SCREEN', 'M', 'Z', 'Floor', 1);"));
    ProjectJournal::Added(path(), "SCREEN", {4});
    EXPECT_EQ(ProjectJournal::PendingRows(doc), 1);
    // A name no rename gave is not journaled.
    ProjectJournal::Added(path(), "SW", {1});
    EXPECT_EQ(ProjectJournal::PendingRows(doc), 1);
    hostsdk::closeDocument(doc);
    EXPECT_EQ(rows(), (Rows{"1:SW=Wall", "2:DISP=Stage", "3:SW2=Ceiling", "4:CAM=Floor"}));
}

TEST_F(ProjectJournalTest, ARowAddedAfterTheSaveStays)
{
    ASSERT_EQ(ProjectJournal::Rename(path(), {{"CAM", "SCREEN"}}), QString());
    hostsdk::raiseSaveComplete(doc->database(), dir.filePath("d.dxf"));
    ASSERT_TRUE(SqliteMethods::RunQuery(db(), "INSERT INTO Devices(sysname, manufacturer, model, value, parameter) "
                                              "VALUES ('SCREEN', 'M', 'Z', 'Floor', 1);"));
    ProjectJournal::Added(path(), "SCREEN", {4});
    EXPECT_EQ(ProjectJournal::PendingRows(doc), 0);
    hostsdk::closeDocument(doc);
    EXPECT_EQ(rows().back(), "4:SCREEN=Floor");
}

// ---------------------------------------------------------------- the tab's Save and newcomers

// Steps on the current document's database: "rename OLD>NEW[,OLD>NEW]",
// "remove NAME", "add NAME PARAMETER VALUE" (the tab's Save adding a row).
struct AddedCase {
    const char* name;
    std::vector<std::string> steps;
    Rows afterDiscard;
};
void PrintTo(const AddedCase& c, std::ostream* os) { *os << c.name; }

class TabSaveGoesBack : public ProjectJournalTest, public ::testing::WithParamInterface<AddedCase> {
protected:
    void Step(const std::string& step)
    {
        const QStringList words = QString::fromStdString(step).split(' ');
        if (words[0] == "rename") {
            QMap<QString, QString> newByOld;
            for (const QString& pair : words[1].split(','))
                newByOld.insert(pair.section('>', 0, 0), pair.section('>', 1));
            ASSERT_EQ(ProjectJournal::Rename(path(), newByOld), QString()) << step;
        } else if (words[0] == "remove") {
            ASSERT_EQ(ProjectJournal::Remove(path(), {words[1]}), QString()) << step;
        } else {
            ASSERT_EQ(words[0], "add");
            ASSERT_TRUE(SqliteMethods::RunQuery(
                db(),
                "INSERT INTO Devices(sysname, manufacturer, model, value, parameter) SELECT ?1, 'M', 'Z', ?3, id "
                "FROM Parameters WHERE parameter=?2",
                {words[1].toStdString(), words[2].toStdString(), words[3].toStdString()}));
            const qlonglong id = QString::fromStdString(SqliteMethods::ReturnValue(db(), "SELECT max(id) FROM Devices"))
                                     .toLongLong();
            ProjectJournal::Added(path(), words[1], {id});
        }
    }
};

// The steps, then the drawing dropped unsaved: a row the tab's Save added goes
// back with the renames that gave its name, past renames of other names; a row
// added for a device that came after its name was deleted or renamed away (a
// newcomer) goes, so that the name keeps the one row its saved device had.
TEST_P(TabSaveGoesBack, DroppedUnsaved)
{
    ASSERT_TRUE(SqliteMethods::RunQuery(db(), "INSERT INTO Parameters(parameter) VALUES ('Finish');"));
    for (const std::string& step : GetParam().steps)
        ASSERT_NO_FATAL_FAILURE(Step(step));
    hostsdk::closeDocument(doc);
    EXPECT_EQ(rows(), GetParam().afterDiscard);
    EXPECT_EQ(hostsdk::testing::transcript(), QString());
}

const Rows kOriginal{"1:SW=Wall", "2:DISP=Stage", "3:SW2=Ceiling"};

INSTANTIATE_TEST_SUITE_P(
    Walks, TabSaveGoesBack,
    ::testing::Values(
        AddedCase{"PastARenameOfAnotherName",
                  {"rename DISP>TMP", "rename SW>DISP", "rename CAM>CAM2", "add DISP Finish Black"},
                  {"1:SW=Wall", "2:DISP=Stage", "3:SW2=Ceiling", "4:SW=Black"}},
        AddedCase{"UnderANameGivenBeforeAnotherRename",
                  {"rename DISP>SCREEN", "rename CAM>CAM2", "add SCREEN Finish Black"},
                  {"1:SW=Wall", "2:DISP=Stage", "3:SW2=Ceiling", "4:DISP=Black"}},
        AddedCase{"ASwapGivesTheNameBack",
                  {"rename DISP>SW,SW>DISP", "add DISP Finish Black"},
                  {"1:SW=Wall", "2:DISP=Stage", "3:SW2=Ceiling", "4:SW=Black"}},
        AddedCase{"ANewcomerAfterADelete", {"remove DISP", "add DISP Room Ceiling"}, kOriginal},
        AddedCase{"ANewcomerAfterARenameAway", {"rename DISP>SCREEN", "add DISP Room Ceiling"}, kOriginal},
        AddedCase{"ANewcomerRenamedSince",
                  {"remove DISP", "add DISP Room Ceiling", "rename DISP>NEW", "add NEW Finish Black"},
                  kOriginal}),
    [](const ::testing::TestParamInfo<AddedCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- every folder it stood in

// The drawing d.dxf saved into the test's folder (A) and two others, b and c,
// each with a project database of its own; the document opened in A.
class FoldersTest : public ProjectJournalTest {
protected:
    void SetUp() override
    {
        ProjectJournalTest::SetUp();
        for (const char* folder : {"b", "c"}) {
            ASSERT_TRUE(QDir(dir.path()).mkdir(folder));
            ASSERT_TRUE(SqliteMethods::RunQuery(
                databaseIn(folder).toStdString(),
                "CREATE TABLE Parameters (id INTEGER PRIMARY KEY AUTOINCREMENT, parameter VARCHAR(200)); CREATE "
                "TABLE Devices (id INTEGER PRIMARY KEY AUTOINCREMENT, sysname STRING, manufacturer STRING, model "
                "STRING, value STRING, parameter INTEGER); INSERT INTO Parameters(parameter) VALUES ('Room');"));
        }
    }
    void TearDown() override
    {
        Unlock();
        ProjectJournalTest::TearDown();
    }
    // Empty: A.
    QString databaseIn(const QString& folder) const
    {
        return folder.isEmpty() ? path() : dir.filePath(folder + "/DolviParameters.sqlite3");
    }
    // Save As into the folder, as the host does it.
    void SaveAs(const QString& folder)
    {
        const QString file = folder.isEmpty() ? dir.filePath("d.dxf") : dir.filePath(folder + "/d.dxf");
        hostsdk::renameDocument(doc, file);
        hostsdk::raiseSaveComplete(doc->database(), file);
    }
    QString Rename(const QString& folder, const QString& from, const QString& to)
    {
        return ProjectJournal::Rename(databaseIn(folder), {{from, to}});
    }
    // Another program holds A's database locked for writing.
    void LockA()
    {
        ASSERT_EQ(sqlite3_open(db().c_str(), &locker), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(locker, "BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    void Unlock()
    {
        if (!locker)
            return;
        sqlite3_exec(locker, "ROLLBACK;", nullptr, nullptr, nullptr);
        sqlite3_close(locker);
        locker = nullptr;
    }

    sqlite3* locker = nullptr;
};

// Left for b before anything changed in A, renamed there, saved back into A:
// A takes the rename though no row of A changed while the drawing was there.
TEST_F(FoldersTest, AFolderLeftWithNothingChangedCatchesUp)
{
    SaveAs("b");
    ASSERT_EQ(Rename("b", "DISP", "SCREEN"), QString());
    SaveAs("");
    EXPECT_EQ(rows(), (Rows{"1:SW=Wall", "2:SCREEN=Stage", "3:SW2=Ceiling"}));
    hostsdk::closeDocument(doc);
    EXPECT_EQ(rows(), (Rows{"1:SW=Wall", "2:SCREEN=Stage", "3:SW2=Ceiling"}));
    EXPECT_EQ(hostsdk::testing::transcript(), QString());
}

// DISP renamed SCREEN in A; in b SW renamed SW9 and SCREEN renamed SW; saved
// back into A: SW's row follows SW to SW9 before the display takes the name.
TEST_F(FoldersTest, ARowUnderANameReusedElsewhereFollowsItsDevice)
{
    ASSERT_EQ(Rename("", "DISP", "SCREEN"), QString());
    SaveAs("b");
    ASSERT_EQ(rows(), kOriginal);
    ASSERT_EQ(Rename("b", "SW", "SW9"), QString());
    ASSERT_EQ(Rename("b", "SCREEN", "SW"), QString());
    SaveAs("");
    EXPECT_EQ(rows(), (Rows{"1:SW9=Wall", "2:SW=Stage", "3:SW2=Ceiling"}));
}

// A folder the drawing never stood in starts at the newest edit: its rows
// under the drawing's old names stay.
TEST_F(FoldersTest, AFolderNeverStoodInTakesNothing)
{
    ASSERT_TRUE(SqliteMethods::RunQuery(databaseIn("c").toStdString(),
                                        "INSERT INTO Devices(sysname, manufacturer, model, value, parameter) VALUES "
                                        "('DISP', 'M', 'Y', 'Other', 1);"));
    ASSERT_EQ(Rename("", "DISP", "SCREEN"), QString());
    SaveAs("c");
    EXPECT_EQ(SqliteMethods::ReturnList(databaseIn("c").toStdString(),
                                        "SELECT sysname || '=' || value AS r FROM Devices", "r"),
              Rows{"DISP=Other"});
}

// A's database locked when the drawing leaves it: the rename stays there and
// is named; A's saved point is the edits of that moment, so saved back it
// takes only what came since.
TEST_F(FoldersTest, APutBackThatFailsLeavesTheFolderAtTheNamesOfThatMoment)
{
    ASSERT_EQ(Rename("", "DISP", "SCREEN"), QString());
    ASSERT_NO_FATAL_FAILURE(LockA());
    hostsdk::testing::clearTranscript();
    SaveAs("b");
    const QString said = hostsdk::testing::transcript();
    EXPECT_TRUE(said.contains("\"DISP\"") && said.contains(QDir::toNativeSeparators(path())) &&
                said.contains("could not be put back"))
        << said.toStdString();
    Unlock();
    EXPECT_EQ(rows(), (Rows{"1:SW=Wall", "2:SCREEN=Stage", "3:SW2=Ceiling"}));
    ASSERT_EQ(Rename("b", "SW", "SW9"), QString());
    SaveAs("");
    EXPECT_EQ(rows(), (Rows{"1:SW9=Wall", "2:SCREEN=Stage", "3:SW2=Ceiling"}));
}

// A's database locked when the drawing comes back: A is named and stays as it
// was; a rename there refuses with the database's error while the catch-up
// fails (and so does the tab's Save), and once A can be written the catch-up
// comes first. Dropped unsaved, only what came after the save goes back.
TEST_F(FoldersTest, ACatchUpThatFailsIsTriedAgainBeforeTheNextEdit)
{
    SaveAs("b");
    ASSERT_EQ(Rename("b", "DISP", "SCREEN"), QString());
    ASSERT_NO_FATAL_FAILURE(LockA());
    hostsdk::testing::clearTranscript();
    SaveAs("");
    const QString said = hostsdk::testing::transcript();
    EXPECT_TRUE(said.contains("\"DISP\"") && said.contains(QDir::toNativeSeparators(path()))) << said.toStdString();
    EXPECT_TRUE(Rename("", "SW", "SW9").contains("locked"));
    // The tab's Save asks the same before it writes.
    EXPECT_TRUE(ProjectJournal::CaughtUp().contains("locked"));
    Unlock();
    EXPECT_EQ(rows(), kOriginal);
    EXPECT_EQ(ProjectJournal::CaughtUp(), QString());
    EXPECT_EQ(rows(), (Rows{"1:SW=Wall", "2:SCREEN=Stage", "3:SW2=Ceiling"}));
    ASSERT_EQ(Rename("", "SW", "SW9"), QString());
    EXPECT_EQ(rows(), (Rows{"1:SW9=Wall", "2:SCREEN=Stage", "3:SW2=Ceiling"}));
    hostsdk::closeDocument(doc);
    EXPECT_EQ(rows(), (Rows{"1:SW=Wall", "2:SCREEN=Stage", "3:SW2=Ceiling"}));
}

}  // namespace test_project_journal
