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

}  // namespace test_project_journal
