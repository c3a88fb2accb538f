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

// Only rows still as the putting-back left them follow: a row another program
// renamed meanwhile, and a row added since under an old name, stay as they are.
TEST_F(ProjectJournalTest, SavedBackRowsChangedMeanwhileStay)
{
    edit();
    hostsdk::raiseSaveComplete(doc->database(), dir.filePath("elsewhere/d.dxf"));
    ASSERT_TRUE(SqliteMethods::RunQuery(db(), "UPDATE Devices SET sysname='AMP' WHERE id=1; INSERT INTO "
                                              "Devices(sysname, manufacturer, model, value, parameter) VALUES "
                                              "('DISP', 'M', 'Y', 'Later', 1);"));
    hostsdk::raiseSaveComplete(doc->database(), dir.filePath("d.dxf"));
    EXPECT_EQ(rows(), (Rows{"1:AMP=Wall", "3:SW2=Ceiling", "4:DISP=Later"}));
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

}  // namespace test_project_journal
