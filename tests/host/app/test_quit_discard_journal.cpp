// The host window's Quit as a person uses it, on a drawing whose devices the
// schemes manager renamed and deleted: answered "Discard", the drawing file
// keeps the old names and so does its project database once the host has
// closed the drawing (before it unloads the plug-in). The project-attributes
// tab's own Save changes no drawing: Quit asks nothing and the value stays.
#include "DxfFile.h"
#include "HostWindow.h"
#include "PluginModule.h"
#include "WidgetActions.h"
#include "drawingbuilders.h"
#include "ezdxf.h"
#include "inprocessscript.h"
#include "interactivetestutil.h"

#include <hostsdk/host.h>
#include <hostsdk/interactive.h>
#include <hostsdk/sdk.h>
#include <hostsdk/testing.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <string>
#include "testpaths.h"

namespace test_quit_discard_journal {

namespace {

// Every project row as "id:sysname=value", by id, joined by "|"; "!" and the
// message when the file cannot be read.
std::string ProjectRows(const QString& path)
{
    QStringList rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        rows << QStringLiteral("!") + QString::fromUtf8(db ? sqlite3_errmsg(db) : "open");
        sqlite3_close(db);
        return rows.join('|').toStdString();
    }
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT id || ':' || sysname || '=' || value FROM Devices ORDER BY id", -1, &st,
                           nullptr) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW)
            rows << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    else
        rows << QStringLiteral("!") + QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(st);
    sqlite3_close(db);
    return rows.join('|').toStdString();
}

bool Exec(const QString& path, const char* sql)
{
    sqlite3* db = nullptr;
    const bool opened = sqlite3_open(path.toUtf8().constData(), &db) == SQLITE_OK;
    const bool ok = opened && sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

class QuitDiscardJournal : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        hostsdk::testing::reset();
        {
            AcApDocument* doc = hostsdk::createDocument(dir.filePath("d.dxf"));
            hostsdk::testing::TestLock lock(doc);
            double y = 0;
            for (const char* name : {"SW", "DISP"}) {
                dolvi::fixtures::DeviceFixture d;
                d.sysname = name;
                d.manuf = "Altamira Audio";
                d.mod = "AP-4250";
                d.inputs = {{"VideoD", "HDMI", "In", 1, false}};
                d.outputs = {{"VideoD", "HDMI", "Out", 1, false}};
                dolvi::fixtures::placeBlock(doc->database(), dolvi::fixtures::deviceBlock(d), {0, y, 0},
                                            {{"SYSNAME", name}});
                y += 100;
            }
            ASSERT_EQ(dolvihost::dxf::save(doc->database(), dir.filePath("d.dxf")), QString());
        }
        hostsdk::testing::reset();
        ASSERT_TRUE(Exec(project(),
                         "CREATE TABLE Parameters (id INTEGER PRIMARY KEY AUTOINCREMENT, parameter VARCHAR(200)); "
                         "CREATE TABLE Devices (id INTEGER PRIMARY KEY AUTOINCREMENT, sysname STRING, manufacturer "
                         "STRING, model STRING, value STRING, parameter INTEGER); INSERT INTO Parameters(parameter) "
                         "VALUES ('Room'); INSERT INTO Devices(sysname, manufacturer, model, value, parameter) VALUES "
                         "('SW', 'Altamira Audio', 'AP-4250', 'Wall', 1), ('DISP', 'Altamira Audio', 'AP-4250', "
                         "'Stage', 1), ('SW2', 'Altamira Audio', 'AP-4250', 'Ceiling', 1);"));
        before = ProjectRows(project());

        hostsdk::setInputSource(&input);
        window = std::make_unique<dolvihost::HostWindow>(&input);
        window->setErrorReporter([this](const QString&, const QString& text) { errors << text; });
        window->show();
        QApplication::setActiveWindow(window.get());
        ASSERT_EQ(window->openDrawing(dir.filePath("d.dxf")), QString());
        QString error;
        ASSERT_TRUE(module.load(QStringLiteral(DOLVI_BINARY_DIR "/bin/dolvi-acad2025.so"), error)) << error.toStdString();
        ASSERT_TRUE(module.init(error)) << error.toStdString();
    }

    void TearDown() override
    {
        // What the host program does at its end: the drawing closed, then the
        // plug-in unloaded.
        hostsdk::closeAllDocuments();
        window->showCurrentDocument();
        QString error;
        module.unload(error);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        input.shutDown();
        window.reset();
        hostsdk::setInputSource(nullptr);
        hostsdk::testing::reset();
    }

    QString project() const { return dir.filePath("DolviParameters.sqlite3"); }

    // Runs the steps as a script, the window's input source put back after.
    void RunSteps(const QString& text)
    {
        const QString failure = hosttest::runScriptInProcess(text);
        hostsdk::setInputSource(&input);
        ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    }

    // Quit from the File menu, each question answered with `button`; the
    // questions asked.
    QStringList Quit(const QString& button)
    {
        hosttest::BoxAnswerer answerer(button);
        window->findChild<QAction*>(QStringLiteral("actionQuit"))->trigger();
        EXPECT_FALSE(window->isVisible());
        hostsdk::closeAllDocuments();
        window->showCurrentDocument();
        return answerer.asked;
    }

    QTemporaryDir dir;
    hostsdk::InteractiveInput input;
    std::unique_ptr<dolvihost::HostWindow> window;
    dolvihost::PluginModule module;
    QStringList errors;
    std::string before;
};

TEST_F(QuitDiscardJournal, RenameAndDeleteDiscardedOnQuitLeaveTheProjectRowsAsSaved)
{
    ASSERT_NO_FATAL_FAILURE(RunSteps(QStringLiteral(R"(command SchemesManager
wait shown SchemesManager
choose SchemesManager EquipmentListTable "SW"
menu SchemesManager EquipmentListTable "SW"
trigger "Rename"
type CheckUniqueNameMultiple SysnameTextBox "SW"
type CheckUniqueNameMultiple NumberTextBox "2"
click CheckUniqueNameMultiple pushButton_2
choose SchemesManager EquipmentListTable "DISP"
menu SchemesManager EquipmentListTable "DISP"
trigger "Delete"
answer "Yes"
)")));
    // A rename and a delete write nothing to the project database until the
    // drawing is saved: it keeps the saved file's names.
    ASSERT_EQ(ProjectRows(project()), before);
    EXPECT_EQ(Quit(QStringLiteral("Discard")), QStringList{QStringLiteral("dolvi-host: Save changes to %1?").arg(dir.filePath("d.dxf"))});
    EXPECT_EQ(ProjectRows(project()), before);
    EXPECT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
}

TEST_F(QuitDiscardJournal, TheTabsSaveAloneIsKeptAndQuitAsksNothing)
{
    ASSERT_NO_FATAL_FAILURE(RunSteps(QStringLiteral(R"(command SchemesManager
wait shown SchemesManager
tab SchemesManager tabWidget "Project Attributes"
choose SchemesManager ProjectAttributesTableView "DISP"
edit SchemesManager pasFromSqliteTableView "Room" "Value" "Backstage"
click SchemesManager SavePaBtn
)")));
    EXPECT_EQ(Quit(QStringLiteral("Discard")), QStringList());
    EXPECT_EQ(ProjectRows(project()), "1:SW=Wall|2:DISP=Backstage|3:SW2=Ceiling");
}

const char* const kRenameSteps = R"(command SchemesManager
wait shown SchemesManager
choose SchemesManager EquipmentListTable "%1"
menu SchemesManager EquipmentListTable "%1"
trigger "Rename"
type CheckUniqueNameMultiple SysnameTextBox "%2"
type CheckUniqueNameMultiple NumberTextBox ""
click CheckUniqueNameMultiple pushButton_2
close SchemesManager
wait closed SchemesManager
)";

// The system names a saved drawing carries, as ezdxf reads them, sorted.
QStringList SavedNames(const QString& file)
{
    QString problem;
    const QJsonObject drawing = dolvi::fixtures::inspectWithEzdxf(file, problem);
    QStringList names;
    for (const auto& entity : drawing["modelspace"].toArray())
        for (const auto& attribute : entity.toObject()["attribs"].toArray())
            if (attribute.toObject()["tag"].toString() == "SYSNAME")
                names << attribute.toObject()["text"].toString();
    names.sort();
    return problem.isEmpty() ? names : QStringList{problem};
}

// DISP renamed SCREEN here, then the drawing saved into b while another
// program holds this folder's database: this folder's file still says DISP, so
// its database keeps DISP's value under that name. SW renamed SW9 in b and the
// drawing saved back, this folder takes both renames from its record of d.dxf,
// and its file and database agree.
TEST_F(QuitDiscardJournal, ASaveAsWhileTheLeftFoldersDatabaseIsLockedLosesNothingThere)
{
    ASSERT_NO_FATAL_FAILURE(RunSteps(QString::fromUtf8(kRenameSteps).arg("DISP", "SCREEN")));
    ASSERT_TRUE(QDir(dir.path()).mkdir("b"));
    sqlite3* locker = nullptr;
    ASSERT_EQ(sqlite3_open(project().toUtf8().constData(), &locker), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(locker, "BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr), SQLITE_OK);
    hostsdk::clearTranscript();
    // File > Save As.
    const QString saved = window->saveDrawingAs(dir.filePath("b/d.dxf"));
    sqlite3_exec(locker, "ROLLBACK;", nullptr, nullptr, nullptr);
    sqlite3_close(locker);
    ASSERT_EQ(saved, QString());
    EXPECT_EQ(ProjectRows(project()), before);

    ASSERT_NO_FATAL_FAILURE(RunSteps(QString::fromUtf8(kRenameSteps).arg("SW", "SW9")));
    ASSERT_EQ(window->saveDrawingAs(dir.filePath("d.dxf")), QString());
    EXPECT_EQ(ProjectRows(project()), "1:SW9=Wall|2:SCREEN=Stage|3:SW2=Ceiling");
    EXPECT_EQ(SavedNames(dir.filePath("d.dxf")).join("|").toStdString(), "SCREEN|SW9");
}

}  // namespace

}  // namespace test_quit_discard_journal
