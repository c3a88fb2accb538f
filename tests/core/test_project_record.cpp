// The record the project database keeps of the drawing files of its folder,
// through the host's reactors: an open makes the record of the file opened
// (and creates no database), a save moves the values of renamed blocks and
// takes the new names, and a database that cannot be written at the save is
// named on the command line with the devices whose values stay behind, its
// record unmoved, so that the next save finishes the move.
#include "core/CommandTable.h"
#include "core/ProjectRecord.h"

#include "Classes/AutoCAD/StaticGeometry.h"
#include "DxfFile.h"
#include "GUI/SqliteMethods/sqlitemethods.h"
#include "drawingbuilders.h"

#include <hostsdk/host.h>
#include <hostsdk/testing.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

namespace test_project_record {

using Rows = std::vector<std::string>;

// Each test starts from a drawing file on disk holding two device blocks, SW and DISP, with no
// document open and the plug-in not yet loaded.
class ProjectRecordTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        hostsdk::testing::reset();
        ASSERT_TRUE(dir.isValid());
        // Each block sits 100 units above the one before, since the y offset is 100 times the
        // count already placed: SW at y 0 and DISP at y 100.
        AcApDocument& built = hostsdk::testing::newDocument(file());
        {
            hostsdk::testing::TestLock lock(&built);
            for (const char* name : {"SW", "DISP"}) {
                const dolvi::fixtures::DeviceFixture d = dolvi::fixtures::hdmiDevice(name, "M", "X");
                blocks.push_back(dolvi::fixtures::placeBlock(built.database(), dolvi::fixtures::deviceBlock(d),
                                                             {0, 100.0 * blocks.size(), 0}, {{"SYSNAME", name}}));
            }
        }
        // dxf::save returns an empty string on success and the error text otherwise.
        ASSERT_EQ(dolvihost::dxf::save(built.database(), file()), QString());
        // The built document is dropped, and the ids in blocks belong to it, so they are cleared;
        // Open refills them from the reloaded file.
        hostsdk::testing::reset();
        blocks.clear();
    }
    void TearDown() override
    {
        // The plug-in is unloaded before the host is reset, whether or not the test loaded or
        // already unloaded it.
        HandleAppMessage(AcRx::kUnloadAppMsg, this);
        hostsdk::testing::reset();
    }
    QString file() const { return dir.filePath("d.dxf"); }
    // The database lies in the drawing's own folder, which is where the record looks for it.
    std::string db() const { return dir.filePath("DolviParameters.sqlite3").toStdString(); }
    void MakeDatabase()
    {
        // Two device rows share parameter 1 (Room), so rows() reads DISP=Stage and SW=Wall until a
        // save moves them.
        ASSERT_TRUE(SqliteMethods::RunQuery(
            db(), "CREATE TABLE Parameters (id INTEGER PRIMARY KEY AUTOINCREMENT, parameter VARCHAR(200)); CREATE "
                  "TABLE Devices (id INTEGER PRIMARY KEY AUTOINCREMENT, sysname STRING, manufacturer STRING, model "
                  "STRING, value STRING, parameter INTEGER); INSERT INTO Parameters(parameter) VALUES ('Room'); "
                  "INSERT INTO Devices(sysname, manufacturer, model, value, parameter) VALUES ('SW', 'M', 'X', "
                  "'Wall', 1), ('DISP', 'M', 'X', 'Stage', 1);"));
    }
    // Opens the file as the host does, with the plug-in loaded.
    void Open()
    {
        // The plug-in must be loaded before the document is created so that its reactors see the
        // open.
        ASSERT_EQ(HandleAppMessage(AcRx::kInitAppMsg, this), AcRx::kRetOK);
        QString error;
        AcDbDatabase* loaded = dolvihost::dxf::load(file(), error);
        ASSERT_NE(loaded, nullptr) << error.toStdString();
        doc = hostsdk::createDocument(file(), loaded, true);
        // The tests rely on model-space order: index 0 is SW and index 1 is DISP.
        for (const AcDbObjectId& id : dolvi::fixtures::modelSpaceIds(loaded))
            blocks.push_back(id);
    }
    void Rename(size_t block, const QString& name)
    {
        hostsdk::testing::TestLock lock(doc);
        AcDbObjectPointer<AcDbBlockReference> reference(blocks[block], AcDb::kForWrite);
        ASSERT_EQ(reference.openStatus(), Acad::eOk);
        ASSERT_TRUE(StaticGeometry::SetAttributeValue(reference.object(), L"SYSNAME", name.toStdWString().c_str()));
    }
    // Only the host's save-complete notification is raised for the file; that event alone drives
    // the move.
    void Save() { hostsdk::raiseSaveComplete(doc->database(), file()); }
    Rows rows() const
    {
        // Joining name and value and ordering the result makes the comparison independent of row
        // order.
        return SqliteMethods::ReturnList(db(), "SELECT sysname || '=' || value AS r FROM Devices ORDER BY r", "r");
    }
    Rows record() const
    {
        // Rows with an empty handle are left out, so only records tied to a block are counted.
        return SqliteMethods::ReturnList(db(), "SELECT sysname AS r FROM DrawingRecords WHERE handle <> '' ORDER BY r",
                                         "r");
    }

    QTemporaryDir dir;
    AcApDocument* doc = nullptr;
    std::vector<AcDbObjectId> blocks;
};

TEST_F(ProjectRecordTest, AnOpenMakesNoDatabaseButRecordsTheFileInOne)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    // Opening with no database beside the drawing must not create one.
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(db())));
    hostsdk::closeDocument(doc);
    ASSERT_NO_FATAL_FAILURE(MakeDatabase());
    doc = nullptr;
    blocks.clear();
    QString error;
    AcDbDatabase* loaded = dolvihost::dxf::load(file(), error);
    ASSERT_NE(loaded, nullptr) << error.toStdString();
    // The plug-in is still loaded from the first Open, so the reopen needs no second init message.
    doc = hostsdk::createDocument(file(), loaded, true);
    EXPECT_EQ(record(), (Rows{"DISP", "SW"}));
    EXPECT_EQ(rows(), (Rows{"DISP=Stage", "SW=Wall"}));
}

TEST_F(ProjectRecordTest, RenamesMoveTheValuesAtTheSaveOnly)
{
    ASSERT_NO_FATAL_FAILURE(MakeDatabase());
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_NO_FATAL_FAILURE(Rename(0, "DISP"));
    ASSERT_NO_FATAL_FAILURE(Rename(1, "SW"));
    EXPECT_EQ(rows(), (Rows{"DISP=Stage", "SW=Wall"}));
    // Before the save, the block now called DISP is still stored under its old name, SW.
    EXPECT_EQ(ProjectRecord::StoredName(QString::fromStdString(db()), "DISP"), "SW");
    Save();
    // The save swaps the values: Wall goes with the new DISP (the former SW) and Stage with the
    // new SW.
    EXPECT_EQ(rows(), (Rows{"DISP=Wall", "SW=Stage"}));
    EXPECT_EQ(ProjectRecord::StoredName(QString::fromStdString(db()), "DISP"), "DISP");
}

TEST_F(ProjectRecordTest, ASaveThatCannotWriteIsNamedAndTheNextSaveFinishesIt)
{
    ASSERT_NO_FATAL_FAILURE(MakeDatabase());
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_NO_FATAL_FAILURE(Rename(1, "SCREEN"));
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(db().c_str(), &holder), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock, so the plug-in's writes during the next save cannot go
    // through.
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr), SQLITE_OK);
    // Clearing the transcript keeps only what the failed save prints.
    hostsdk::testing::clearTranscript();
    Save();
    sqlite3_exec(holder, "ROLLBACK;", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    const QString said = hostsdk::testing::transcript();
    // The message names the stored name DISP, whose value stays behind, and the database path with
    // the platform's separators.
    EXPECT_TRUE(said.contains("\"DISP\"") && said.contains(QDir::toNativeSeparators(QString::fromStdString(db()))))
        << said.toStdString();
    EXPECT_EQ(rows(), (Rows{"DISP=Stage", "SW=Wall"}));
    // The record still holds the old names, so the unlocked second save can still match DISP and
    // move Stage to SCREEN.
    EXPECT_EQ(record(), (Rows{"DISP", "SW"}));
    Save();
    EXPECT_EQ(rows(), (Rows{"SCREEN=Stage", "SW=Wall"}));
    EXPECT_EQ(record(), (Rows{"SCREEN", "SW"}));
}

// Unloaded, the plug-in no longer follows the saves.
TEST_F(ProjectRecordTest, AfterTheUnloadASaveMovesNothing)
{
    ASSERT_NO_FATAL_FAILURE(MakeDatabase());
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_NO_FATAL_FAILURE(Rename(1, "SCREEN"));
    // The unload detaches the plug-in, so the following save finds nothing listening and leaves
    // the values unmoved.
    HandleAppMessage(AcRx::kUnloadAppMsg, this);
    EXPECT_FALSE(ProjectRecord::Attached());
    Save();
    EXPECT_EQ(rows(), (Rows{"DISP=Stage", "SW=Wall"}));
}

}  // namespace test_project_record
