// Library parameters and project attributes of placed devices: the value
// lookup, the two value tables, the save of edited project attributes, and the
// dialogs that add, rename and delete attribute names. Texts with quotes and
// SQL in them are stored as values, never run.
#include "GUI/SqliteMethods/sqlitemethods.h"
#include "GUI/addparameter/addparameter.h"
#include "GUI/projectattributes/attributenames.h"
#include "GUI/projectattributes/parametervalues.h"
#include "GUI/projectattributes/projectattributes.h"

#include "demolibrary.h"
#include "modalwatch.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <memory>
#include <thread>

namespace test_projectattributes {

using namespace dolvi::fixtures;

namespace {

// Schema for the project database. IF NOT EXISTS lets the same text run on a file that already has
// the tables. Devices.parameter holds a Parameters id, which is the only link between a stored
// value and its attribute name.
const char* const kTables =
    "CREATE TABLE IF NOT EXISTS Parameters (id INTEGER PRIMARY KEY AUTOINCREMENT, parameter VARCHAR(200));"
    "CREATE TABLE IF NOT EXISTS Devices (id INTEGER PRIMARY KEY AUTOINCREMENT, sysname STRING, manufacturer STRING, "
    "model STRING, value STRING, parameter INTEGER, FOREIGN KEY(parameter) REFERENCES Parameters(id));";

// Text that would end a quoted SQL literal and drop Devices if it were pasted into a statement.
// The tests store it as a name and as a value and expect it back exactly, with Devices still
// there.
const QString kInjection = QStringLiteral("'); DROP TABLE Devices; --");

// ---------------------------------------------------------------- the value lookup

struct LookupCase {
    const char* name;
    // values is keyed by parameter id and ids maps each name to its id, so a lookup goes name to
    // id to value. expected is what FindValueForParameter must return for asked.
    QMap<QString, QString> values;
    QMap<QString, QString> ids;
    QString asked;
    QString expected;
};
// Lets gtest print a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const LookupCase& c, std::ostream* os)
{
    *os << c.name;
}

class ValueLookup : public ::testing::TestWithParam<LookupCase> {};

TEST_P(ValueLookup, FindsTheValueThroughTheNamesId)
{
    const LookupCase& c = GetParam();
    // Tracing "Found": "Warranty" maps to id "2", and id "2" maps to "3". In NameWithoutValue the
    // id exists but has no value, and in UnknownName there is no id; both give the empty string.
    EXPECT_EQ(FindValueForParameter(c.values, c.asked, c.ids), c.expected);
}

// The generator names each instance after the case's name field, so those names must be unique and
// usable as gtest identifiers.
INSTANTIATE_TEST_SUITE_P(
    Cases, ValueLookup,
    ::testing::Values(LookupCase{"Found", {{"1", "17.5"}, {"2", "3"}}, {{"Weight", "1"}, {"Warranty", "2"}},
                                 "Warranty", "3"},
                      LookupCase{"NameWithoutValue", {{"1", "17.5"}}, {{"Weight", "1"}, {"Warranty", "2"}},
                                 "Warranty", ""},
                      LookupCase{"UnknownName", {{"1", "17.5"}}, {{"Weight", "1"}}, "Colour", ""},
                      LookupCase{"EmptyValueStaysEmpty", {{"1", ""}}, {{"Weight", "1"}}, "Weight", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- tables and the save

class ProjectDatabase : public ::testing::Test {
protected:
    // Each test gets a fresh database in its own temporary folder. The three names are added in
    // order to fresh AUTOINCREMENT tables, so Room, Colour and Note get ids 1, 2 and 3. Later
    // inserts that use parameter 1 rely on that to mean Room.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        project = dir.filePath("DolviParameters.sqlite3");
        ASSERT_TRUE(dolvi::testlib::runSql(project, kTables));
        for (const char* name : {"Room", "Colour", "Note"})
            ASSERT_EQ(AttributeNames::Add(project, name), QString());
    }

    // Returns one value of the query as text, with the optional values bound to its ?N
    // placeholders.
    std::string Value(const char* sql, const SqlValues& values = {}) const
    {
        return SqliteMethods::ReturnValue(project.toStdString(), sql, values);
    }
    // "sysname|name|value" per Devices row, in id order.
    QStringList Rows() const
    {
        QStringList out;
        // Each string also carries manufacturer and model. The join is LEFT, so a Devices row
        // whose parameter id no longer names anything still appears, with '?' as its name, instead
        // of silently dropping out of the list.
        for (const std::string& row :
             SqliteMethods::ReturnList(project.toStdString(),
                                       "SELECT d.sysname || '|' || d.manufacturer || '|' || d.model || '|' || "
                                       "coalesce(p.parameter, '?') || '|' || d.value AS r FROM Devices d LEFT JOIN "
                                       "Parameters p ON p.id = d.parameter ORDER BY d.id",
                                       "r"))
            out << QString::fromStdString(row);
        return out;
    }

    QTemporaryDir dir;
    QString project;
    // Widgets owned by the fixture. Successive Show calls in one test reuse the same view and
    // labels, so a test can see whether a call replaced the model or left it alone.
    QTableView view;
    QLabel fullModel;
    QLabel sysnameLabel;
};

ParameterValueTable* TableOf(QTableView& view)
{
    // qobject_cast yields null when the view has no model or a model of another type, which is why
    // callers assert on it before use.
    return qobject_cast<ParameterValueTable*>(view.model());
}

TEST_F(ProjectDatabase, ProjectAttributesShowEveryNameWithEditableValues)
{
    // Parameter "1" is Room from SetUp, so TV1 has a value only for Room.
    ASSERT_TRUE(SqliteMethods::RunQuery(
        project.toStdString(),
        "INSERT INTO Devices(sysname, manufacturer, model, value, parameter) VALUES (?1, ?2, ?3, ?4, ?5)",
        {"TV1", "Vireo", "VD-55Q", "Hall", "1"}));
    ShowProjectAttributes(&view, &fullModel, &sysnameLabel, project, {"TV1", "Vireo", "VD-55Q"});

    // The first label gets manufacturer and model joined by a space, and the second gets the
    // sysname.
    EXPECT_EQ(fullModel.text(), "Vireo VD-55Q");
    EXPECT_EQ(sysnameLabel.text(), "TV1");
    ParameterValueTable* table = TableOf(view);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->headerData(0, Qt::Horizontal).toString(), "Name");
    EXPECT_EQ(table->headerData(1, Qt::Horizontal).toString(), "Value");
    EXPECT_EQ(table->headerData(2, Qt::Horizontal).toString(), "Action");
    // One row for each name in Parameters, in id order. Colour has no Devices row, so its value
    // cell is empty rather than missing.
    ASSERT_EQ(table->rowCount(), 3);
    EXPECT_EQ(table->item(0, 0)->text(), "Room");
    EXPECT_EQ(table->item(0, 1)->text(), "Hall");
    EXPECT_EQ(table->item(1, 1)->text(), "");
    // Only the Value column may be edited; the name and action cells are fixed.
    for (int row = 0; row < 3; ++row) {
        EXPECT_FALSE(table->item(row, 0)->isEditable());
        EXPECT_TRUE(table->item(row, 1)->isEditable());
        EXPECT_FALSE(table->item(row, 2)->isEditable());
    }

    // The next device replaces the table; a missing file changes only the labels.
    ShowProjectAttributes(&view, &fullModel, &sysnameLabel, project, {"TV2", "Vireo", "VD-55Q"});
    // The table now belongs to TV2, so a later save would file its values under TV2.
    EXPECT_EQ(TableOf(view)->device().sysname, "TV2");
    // A path that does not exist changes the labels but leaves the TV2 table in place. The check
    // on the following lines shows the call does not create the file as a side effect.
    ShowProjectAttributes(&view, &fullModel, &sysnameLabel, dir.filePath("none.sqlite3"), {"TV3", "Acme", "X"});
    EXPECT_EQ(sysnameLabel.text(), "TV3");
    EXPECT_EQ(TableOf(view)->device().sysname, "TV2");
    EXPECT_FALSE(QFile::exists(dir.filePath("none.sqlite3")));
}

// Another program's lock on the project database: one released within the
// busy timeout is waited for; one held past it is said in a message box, never
// shown as a device without attributes.
TEST_F(ProjectDatabase, ALockOfAnotherProgramIsWaitedForThenSaid)
{
    ASSERT_TRUE(SqliteMethods::RunQuery(
        project.toStdString(),
        "INSERT INTO Devices(sysname, manufacturer, model, value, parameter) VALUES (?1, ?2, ?3, ?4, ?5)",
        {"TV1", "Vireo", "VD-55Q", "Hall", "1"}));
    // A second connection that stands for another program holding the file.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(project.toUtf8().constData(), &other), SQLITE_OK);
    // Closes the connection on every way out of the test, including a failed ASSERT.
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> closer(other, sqlite3_close);
    ModalWatcher watch;

    // An exclusive transaction blocks readers, so reading attribute names has to wait.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    // Released after one second, well inside the busy timeout. Join before checking, so the thread
    // no longer touches the connection.
    std::thread release([other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    });
    ShowProjectAttributes(&view, &fullModel, &sysnameLabel, project, {"TV1", "Vireo", "VD-55Q"});
    release.join();
    EXPECT_TRUE(watch.boxes.empty()) << watch.texts().join("\n").toStdString();
    ASSERT_NE(TableOf(view), nullptr);
    ASSERT_EQ(TableOf(view)->rowCount(), 3);
    EXPECT_EQ(TableOf(view)->item(0, 1)->text(), "Hall");

    // This time the lock is held past the whole call. At least 4500 ms must pass, which shows the
    // call waits out its busy timeout before it gives up.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    QElapsedTimer waited;
    waited.start();
    ShowProjectAttributes(&view, &fullModel, &sysnameLabel, project, {"TV1", "Vireo", "VD-55Q"});
    EXPECT_GE(waited.elapsed(), 4500) << "waits for the lock first";
    ASSERT_EQ(watch.boxes.size(), 1u);
    // The message quotes the database path, so the user can tell which file is held.
    EXPECT_TRUE(watch.boxes[0].text.contains(QStringLiteral("\"%1\" is in use by another program").arg(project)))
        << watch.boxes[0].text.toStdString();
    // The table is emptied rather than filled with names and blank values, which would look like a
    // device with no attributes.
    EXPECT_EQ(TableOf(view)->rowCount(), 0);
    // Releases the lock so the temporary folder can be removed afterwards.
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
}

TEST_F(ProjectDatabase, LibraryParametersAreReadOnly)
{
    // The library values are read from the shared database at ParametersDatabasePath, which the
    // demo library install provides.
    ASSERT_TRUE(dolvi::testlib::installDemoLibrary());
    const QString shared = QString::fromStdString(SqliteMethods::ParametersDatabasePath());
    // Same view and labels as for project attributes, but no cell is editable, the action column
    // included.
    ShowLibraryParameters(&view, &fullModel, &sysnameLabel, shared, {"TV1", "Vireo", "VD-55Q"});
    ParameterValueTable* table = TableOf(view);
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->rowCount(), 3);
    EXPECT_EQ(table->item(0, 0)->text(), "Weight, kg");
    EXPECT_EQ(table->item(0, 1)->text(), "17.5");
    EXPECT_EQ(table->item(2, 1)->text(), "495");
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            EXPECT_FALSE(table->item(row, column)->isEditable());
}

TEST_F(ProjectDatabase, SaveWritesEveryRowThenUpdatesInPlace)
{
    // Quotes in the device's names and SQL in a value: all stored as text.
    const ParameterDevice device{"TV'1", "O'Brien", "Q'7"};
    ShowProjectAttributes(&view, &fullModel, &sysnameLabel, project, device);
    ParameterValueTable* table = TableOf(view);
    ASSERT_NE(table, nullptr);
    table->item(0, 1)->setText("Hall");
    table->item(1, 1)->setText(kInjection);

    // Every name is written, Note with an empty value, so saved counts 3 even though only two
    // cells were typed into.
    ProjectAttributesSave saved = SaveProjectAttributes(project, *table);
    EXPECT_TRUE(saved.ok()) << saved.message().toStdString();
    EXPECT_EQ(saved.saved, 3);
    EXPECT_EQ(Rows(), (QStringList{"TV'1|O'Brien|Q'7|Room|Hall", "TV'1|O'Brien|Q'7|Colour|" + kInjection,
                                   "TV'1|O'Brien|Q'7|Note|"}));
    // Kept so the second save can be checked to update the existing rows rather than delete and
    // insert them.
    const std::string firstId = Value("SELECT min(id) FROM Devices");

    // Read back, changed and saved again: the same rows, their ids kept.
    ShowProjectAttributes(&view, &fullModel, &sysnameLabel, project, device);
    // The Show call replaced the model, so the earlier table pointer is no longer used.
    table = TableOf(view);
    EXPECT_EQ(table->item(1, 1)->text(), kInjection);
    table->item(0, 1)->setText("Lobby");
    saved = SaveProjectAttributes(project, *table);
    EXPECT_TRUE(saved.ok());
    EXPECT_EQ(Rows(), (QStringList{"TV'1|O'Brien|Q'7|Room|Lobby", "TV'1|O'Brien|Q'7|Colour|" + kInjection,
                                   "TV'1|O'Brien|Q'7|Note|"}));
    // The same smallest id means the rows were updated in place.
    EXPECT_EQ(Value("SELECT min(id) FROM Devices"), firstId);
}

// The table remembers its device: moving the device list's current row after
// the click must not file the values under another device.
TEST_F(ProjectDatabase, SaveWritesUnderTheDeviceTheTableWasReadFor)
{
    QStandardItemModel devices;
    devices.appendRow({new QStandardItem("TV1"), new QStandardItem("Vireo"), new QStandardItem("VD-55Q")});
    devices.appendRow({new QStandardItem("TV2"), new QStandardItem("Vireo"), new QStandardItem("VD-55Q")});
    // Column 1 of the TV1 row. DeviceOfRow has to gather sysname, manufacturer and model from that
    // row's columns, whichever column was clicked.
    const QModelIndex first = devices.index(0, 1);
    ShowProjectAttributes(&view, &fullModel, &sysnameLabel, project, DeviceOfRow(first));
    TableOf(view)->item(0, 1)->setText("Hall");

    // No row is current in the device list here. The save takes its device from the table itself.
    SaveProjectAttributesOf(&view, project, nullptr);
    EXPECT_EQ(Rows().value(0), "TV1|Vireo|VD-55Q|Room|Hall");
    // Nothing is filed under TV2.
    EXPECT_EQ(Value("SELECT count(*) FROM Devices WHERE sysname = 'TV2'"), "0");
}

TEST_F(ProjectDatabase, SaveRefusesANameDeletedSinceTheClickAndSaysSo)
{
    ShowProjectAttributes(&view, &fullModel, &sysnameLabel, project, {"TV1", "Vireo", "VD-55Q"});
    TableOf(view)->item(0, 1)->setText("Hall");
    TableOf(view)->item(1, 1)->setText("red");
    // The name is deleted after the table was read, so the table still holds a Colour row with a
    // typed value.
    ASSERT_EQ(AttributeNames::Delete(project, "Colour"), QString());

    ModalWatcher watch;
    SaveProjectAttributesOf(&view, project, nullptr);
    ASSERT_EQ(watch.boxes.size(), 1u);
    // A single box names the refused attribute, and the save goes on with the rest.
    EXPECT_TRUE(watch.boxes[0].text.contains("Colour")) << watch.boxes[0].text.toStdString();
    // The other names are saved; no row without a name is written.
    EXPECT_EQ(Rows(), (QStringList{"TV1|Vireo|VD-55Q|Room|Hall", "TV1|Vireo|VD-55Q|Note|"}));
}

TEST_F(ProjectDatabase, SaveReportsAFailingStatement)
{
    ShowProjectAttributes(&view, &fullModel, &sysnameLabel, project, {"TV1", "Vireo", "VD-55Q"});
    // Values cannot be written any more; the names can still be read.
    ASSERT_TRUE(SqliteMethods::RunQuery(project.toStdString(), "DROP TABLE Devices;"));
    // The names are read from Parameters and can still be found, but each write to the dropped
    // Devices table fails.
    const ProjectAttributesSave saved = SaveProjectAttributes(project, *TableOf(view));
    EXPECT_FALSE(saved.ok());
    // Every name is reported, in table order, and none is counted as saved.
    EXPECT_EQ(saved.failed, (QStringList{"Room", "Colour", "Note"}));
    EXPECT_EQ(saved.saved, 0);
}

// ---------------------------------------------------------------- attribute names

TEST_F(ProjectDatabase, NamesAreAddedRenamedAndDeletedAsTyped)
{
    // Quotes of both kinds are stored as typed.
    EXPECT_EQ(AttributeNames::Add(project, "O'Neil's \"room\""), QString());
    EXPECT_EQ(AttributeNames::Add(project, kInjection), QString());
    // List returns names in the order they were added.
    EXPECT_EQ(AttributeNames::List(project), (QStringList{"Room", "Colour", "Note", "O'Neil's \"room\"", kInjection}));

    EXPECT_EQ(AttributeNames::Rename(project, "Note", "Remark"), QString());
    EXPECT_EQ(AttributeNames::Rename(project, "Room", "Room"), QString());  // unchanged: nothing to do
    EXPECT_EQ(AttributeNames::List(project), (QStringList{"Room", "Colour", "Remark", "O'Neil's \"room\"", kInjection}));

    // Deleting a name takes its values of every device with it.
    for (const char* sysname : {"TV1", "TV2"})
        ASSERT_TRUE(SqliteMethods::RunQuery(
            project.toStdString(),
            "INSERT INTO Devices(sysname, manufacturer, model, value, parameter) VALUES (?1, 'V', 'M', 'x', ?2)",
            {sysname, Value("SELECT id FROM Parameters WHERE parameter = ?1", {kInjection.toStdString()})}));
    // One row under Room, which must survive the delete.
    ASSERT_TRUE(SqliteMethods::RunQuery(
        project.toStdString(),
        "INSERT INTO Devices(sysname, manufacturer, model, value, parameter) VALUES ('TV1', 'V', 'M', 'y', 1)"));
    // Removes the name together with both of its values, and leaves TV1's Room row in place.
    EXPECT_EQ(AttributeNames::Delete(project, kInjection), QString());
    EXPECT_EQ(AttributeNames::List(project), (QStringList{"Room", "Colour", "Remark", "O'Neil's \"room\""}));
    EXPECT_EQ(Rows(), QStringList{"TV1|V|M|Room|y"});
}

struct RefusedName {
    const char* name;
    // An empty oldName selects Add; anything else selects Rename from that name.
    const char* oldName;  // empty: added
    QString typed;
};
void PrintTo(const RefusedName& c, std::ostream* os)
{
    *os << c.name;
}

class RefusedNames : public ProjectDatabase, public ::testing::WithParamInterface<RefusedName> {};

TEST_P(RefusedNames, ChangeNothingAndSayWhy)
{
    const RefusedName& c = GetParam();
    const QStringList before = AttributeNames::List(project);
    // The empty check runs on the QString made from oldName.
    const QString problem = QString(c.oldName).isEmpty() ? AttributeNames::Add(project, c.typed)
                                                        : AttributeNames::Rename(project, c.oldName, c.typed);
    EXPECT_FALSE(problem.isEmpty());
    // A refused change must leave the names exactly as they were, order included.
    EXPECT_EQ(AttributeNames::List(project), before);
}

// Duplicates, empty text and text of blanks only are refused, both when adding and when renaming.
INSTANTIATE_TEST_SUITE_P(Cases, RefusedNames,
                         ::testing::Values(RefusedName{"AddExisting", "", "Colour"},
                                           RefusedName{"AddEmpty", "", ""},
                                           RefusedName{"AddBlanks", "", "   "},
                                           RefusedName{"RenameOntoExisting", "Room", "Colour"},
                                           RefusedName{"RenameToEmpty", "Room", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- the dialogs

TEST_F(ProjectDatabase, AddDialogAcceptsOnlyWhatItStored)
{
    {
        // The two-argument constructor opens the dialog for adding a name.
        AddParameter dialog(project, nullptr);
        dialog.show();
        dialog.findChild<QLineEdit*>("lineEdit")->setText("Colour");
        ModalWatcher watch;
        dialog.findChild<QPushButton*>("AddBtn")->click();
        // The existing name is refused with one box, and the dialog stays open and not accepted.
        EXPECT_EQ(watch.boxes.size(), 1u);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_NE(dialog.result(), QDialog::Accepted);

        // A new name closes the dialog as accepted, and only after it has been stored.
        dialog.findChild<QLineEdit*>("lineEdit")->setText("Cable route");
        dialog.findChild<QPushButton*>("AddBtn")->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_FALSE(dialog.isVisible());
    }
    EXPECT_TRUE(AttributeNames::List(project).contains("Cable route"));

    // A database that cannot be written: the failure is shown, the dialog stays.
    AddParameter broken(dir.filePath("missing/DolviParameters.sqlite3"), nullptr);
    // The folder does not exist, so the database cannot be opened for writing.
    broken.show();
    broken.findChild<QLineEdit*>("lineEdit")->setText("Room");
    ModalWatcher watch;
    broken.findChild<QPushButton*>("AddBtn")->click();
    EXPECT_EQ(watch.boxes.size(), 1u);
    EXPECT_TRUE(broken.isVisible());
}

TEST_F(ProjectDatabase, RenameDialogStartsWithTheOldName)
{
    // The constructor taking an old name opens the dialog for renaming, with that name already in
    // the edit field.
    AddParameter dialog("Room", project, nullptr);
    dialog.show();
    QLineEdit* edit = dialog.findChild<QLineEdit*>("lineEdit");
    EXPECT_EQ(edit->text(), "Room");
    edit->setText("Meeting room");
    dialog.findChild<QPushButton*>("AddBtn")->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The renamed entry keeps its place in the list, since only its text changes.
    EXPECT_EQ(AttributeNames::List(project), (QStringList{"Meeting room", "Colour", "Note"}));
}

// Presses the button of the next message box that opens.
void AnswerNextBox(QMessageBox::StandardButton answer)
{
    // A timer parented to qApp polls every 10 ms and clicks the answer on the first modal
    // QMessageBox it finds, then deletes itself. It must be started before the click, because the
    // box's exec blocks; the timer fires inside that box's own event loop.
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, [timer, answer] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            box->button(answer)->click();
            timer->deleteLater();
        }
    });
    timer->start(10);
}

TEST_F(ProjectDatabase, NamesDialogListsAndDeletesAfterAsking)
{
    // The dialog lists the project's attribute names in its table view.
    ProjectAttributes dialog(project, nullptr);
    dialog.show();
    auto* table = dialog.findChild<QTableView*>("tableView");
    ASSERT_NE(table->model(), nullptr);
    EXPECT_EQ(table->model()->headerData(0, Qt::Horizontal).toString(), "Project Attribute");
    ASSERT_EQ(table->model()->rowCount(), 3);

    // No current row: nothing is asked, nothing deleted.
    dialog.findChild<QPushButton*>("DeleteBtn")->click();
    // With no current row, nothing is asked and nothing is deleted.
    EXPECT_EQ(table->model()->rowCount(), 3);

    // Row 1 is Colour.
    table->setCurrentIndex(table->model()->index(1, 0));
    AnswerNextBox(QMessageBox::No);
    dialog.findChild<QPushButton*>("DeleteBtn")->click();
    // The answer No keeps all three names.
    EXPECT_EQ(AttributeNames::List(project).size(), 3);

    AnswerNextBox(QMessageBox::Yes);
    dialog.findChild<QPushButton*>("DeleteBtn")->click();
    // The answer Yes removes Colour, and the dialog's model is reloaded to two rows.
    EXPECT_EQ(AttributeNames::List(project), (QStringList{"Room", "Note"}));
    EXPECT_EQ(table->model()->rowCount(), 2);
}

}  // namespace

}  // namespace test_projectattributes
