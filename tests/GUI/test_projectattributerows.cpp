// The project rows a rename or delete of the schemes manager changes, and
// putting them back: a rename drops the rows a new name already held (they
// belong to no device of the drawing) so that a name keeps one value per
// attribute; what changed is reported whole, and putting it back restores
// the rows as they were (ids and stored values), touching only rows still as
// the change left them.
#include "GUI/SqliteMethods/projectattributerows.h"
#include "GUI/SqliteMethods/sqlitemethods.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace test_projectattributerows {

using ProjectAttributeRows::Changes;

class ProjectRowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(SqliteMethods::RunQuery(
            db(), "CREATE TABLE Parameters (id INTEGER PRIMARY KEY AUTOINCREMENT, parameter VARCHAR(200)); CREATE "
                  "TABLE Devices (id INTEGER PRIMARY KEY AUTOINCREMENT, sysname STRING, manufacturer STRING, model "
                  "STRING, value STRING, parameter INTEGER, FOREIGN KEY(parameter) REFERENCES Parameters(id)); "
                  "INSERT INTO Parameters(parameter) VALUES ('Room');"));
    }
    std::string db() const { return (dir.path() + "/DolviParameters.sqlite3").toStdString(); }
    QString path() const { return QString::fromStdString(db()); }
    void add(const std::string& sysname, const std::string& value)
    {
        ASSERT_TRUE(SqliteMethods::RunQuery(
            db(), "INSERT INTO Devices(sysname, manufacturer, model, value, parameter) VALUES (?1, 'M', 'X', ?2, 1)",
            {sysname, value}));
    }
    // Every row as "id:sysname=value(type)", by id.
    std::vector<std::string> rows() const
    {
        return SqliteMethods::ReturnList(db(),
                                         "SELECT id || ':' || sysname || '=' || coalesce(value, 'NULL') || '(' || "
                                         "typeof(value) || ')' || manufacturer || model || parameter AS r FROM "
                                         "Devices ORDER BY id",
                                         "r");
    }

    QTemporaryDir dir;
};

using Rows = std::vector<std::string>;

// Renames, each with rows under the old and the new names.
struct RenameCase {
    const char* name;
    QMap<QString, QString> newByOld;
    Rows before;  // sysname=value, in insert order (ids from 1)
    Rows after;
};
void PrintTo(const RenameCase& c, std::ostream* os)
{
    *os << c.name;
}

class RenameTakesTheNewName : public ProjectRowsTest, public ::testing::WithParamInterface<RenameCase> {};

TEST_P(RenameTakesTheNewName, RowsUnderAFreeNewNameGoAndTheMovedRowsPutBackRestoresAll)
{
    const RenameCase& c = GetParam();
    for (const std::string& row : c.before) {
        const auto eq = row.find('=');
        add(row.substr(0, eq), row.substr(eq + 1));
    }
    const Rows original = rows();
    Changes changes;
    ASSERT_EQ(ProjectAttributeRows::Rename(path(), c.newByOld, &changes), QString());
    EXPECT_EQ(rows(), c.after);
    EXPECT_EQ(changes.databasePath, path());

    EXPECT_TRUE(ProjectAttributeRows::Undo({changes}).empty());
    EXPECT_EQ(rows(), original);
}

const RenameCase kRenames[] = {
    {"AnErasedDevicesRowsGiveWay", {{"SW", "SW2"}}, {"SW=Wall", "SW2=Ceiling", "DISP=Stage"},
     {"1:SW2=Wall(text)MX1", "3:DISP=Stage(text)MX1"}},
    {"ChainKeepsEachValueWithItsDevice", {{"A", "B"}, {"B", "C"}}, {"A=a", "B=b", "C=c", "D=d"},
     {"1:B=a(text)MX1", "2:C=b(text)MX1", "4:D=d(text)MX1"}},
    {"SwapKeepsBoth", {{"A", "B"}, {"B", "A"}}, {"A=a", "B=b"}, {"1:B=a(text)MX1", "2:A=b(text)MX1"}},
    {"NumbersStayNumbers", {{"A", "B"}}, {"A=007", "B=1.5"}, {"1:B=7(integer)MX1"}},
};
INSTANTIATE_TEST_SUITE_P(Cases, RenameTakesTheNewName, ::testing::ValuesIn(kRenames),
                         [](const ::testing::TestParamInfo<RenameCase>& info) { return std::string(info.param.name); });

TEST_F(ProjectRowsTest, RemovedRowsComeBackWhole)
{
    add("A", "a");
    add("B", "1.5");
    add("C", "c");
    const Rows original = rows();
    Changes changes;
    ASSERT_EQ(ProjectAttributeRows::Remove(path(), {"A", "B"}, &changes), QString());
    EXPECT_EQ(rows(), Rows{"3:C=c(text)MX1"});
    ASSERT_EQ(changes.rows.size(), 2u);
    EXPECT_TRUE(ProjectAttributeRows::Undo({changes}).empty());
    EXPECT_EQ(rows(), original);
}

// A device name and a value of 68,000 characters of four bytes each, longer
// than anything a drawing is expected to carry, are renamed, deleted and put
// back whole under the bounds every connection to the file has.
TEST_F(ProjectRowsTest, TheLongestNamesAndValuesAreRenamedDeletedAndPutBack)
{
    std::string name;
    for (int i = 0; i < 68000; ++i)
        name += "\U0001F50A";
    const std::string value = name + "v";
    add(name, value);
    add("B", "b");
    const Rows original = rows();
    const QString longName = QString::fromStdString(name);
    Changes renamed, removed;
    ASSERT_EQ(ProjectAttributeRows::Rename(path(), {{longName, longName + "2"}}, &renamed), QString());
    ASSERT_EQ(ProjectAttributeRows::Count(path(), {longName + "2"}), 1);
    ASSERT_EQ(ProjectAttributeRows::Remove(path(), {longName + "2"}, &removed), QString());
    EXPECT_EQ(rows(), Rows{"2:B=b(text)MX1"});
    EXPECT_TRUE(ProjectAttributeRows::Undo({renamed, removed}).empty());
    EXPECT_EQ(rows(), original);
    const ProjectDatabaseRows read = SqliteMethods::ReadProjectDatabase(path());
    ASSERT_EQ(read.rows.size(), 2u);
    EXPECT_EQ(read.rows[0].sysname, name);
    EXPECT_EQ(read.rows[0].value, value);
}

// Changes are put back latest first: a rename after a delete of the name it
// took ends as before both.
TEST_F(ProjectRowsTest, SeveralChangesArePutBackLatestFirst)
{
    add("A", "a");
    add("B", "b");
    const Rows original = rows();
    Changes removed, renamed;
    ASSERT_EQ(ProjectAttributeRows::Remove(path(), {"B"}, &removed), QString());
    ASSERT_EQ(ProjectAttributeRows::Rename(path(), {{"A", "B"}}, &renamed), QString());
    EXPECT_EQ(rows(), Rows{"1:B=a(text)MX1"});
    EXPECT_TRUE(ProjectAttributeRows::Undo({removed, renamed}).empty());
    EXPECT_EQ(rows(), original);
}

// A row changed again since (another name given by hand, or a deleted row's
// id taken) is left as it is now; the others are put back.
TEST_F(ProjectRowsTest, RowsNoLongerAsTheChangeLeftThemStay)
{
    add("A", "a");
    add("B", "b");
    add("C", "c");
    Changes renamed, removed;
    ASSERT_EQ(ProjectAttributeRows::Rename(path(), {{"A", "A2"}, {"B", "B2"}}, &renamed), QString());
    ASSERT_EQ(ProjectAttributeRows::Remove(path(), {"C"}, &removed), QString());
    ASSERT_TRUE(SqliteMethods::RunQuery(db(), "UPDATE Devices SET sysname='OTHER' WHERE id=2"));
    ASSERT_TRUE(SqliteMethods::RunQuery(
        db(), "INSERT INTO Devices(id, sysname, manufacturer, model, value, parameter) VALUES (3, 'NEW', 'M', 'X', "
              "'n', 1)"));
    EXPECT_TRUE(ProjectAttributeRows::Undo({renamed, removed}).empty());
    EXPECT_EQ(rows(), (Rows{"1:A=a(text)MX1", "2:OTHER=b(text)MX1", "3:NEW=n(text)MX1"}));
}

// A database that cannot be written any more: nothing is put back, and the
// devices are named with the reason.
TEST_F(ProjectRowsTest, ADatabaseThatCannotBeWrittenNamesTheDevices)
{
    add("A", "a");
    add("B", "b");
    Changes renamed, removed;
    ASSERT_EQ(ProjectAttributeRows::Rename(path(), {{"A", "A2"}}, &renamed), QString());
    ASSERT_EQ(ProjectAttributeRows::Remove(path(), {"B"}, &removed), QString());
    ASSERT_TRUE(SqliteMethods::RunQuery(db(), "ALTER TABLE Devices RENAME COLUMN value TO worth"));

    std::vector<ProjectAttributeRows::UndoFailure> failures = ProjectAttributeRows::Undo({renamed, removed});
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].databasePath, path());
    EXPECT_EQ(failures[0].devices, (QStringList{"B", "A"}));
    EXPECT_TRUE(failures[0].why.contains("worth") || failures[0].why.contains("value")) << failures[0].why.toStdString();
    // All or nothing: the rename was not put back either.
    EXPECT_EQ(SqliteMethods::ReturnValue(db(), "SELECT sysname FROM Devices WHERE id=1"), "A2");

    ASSERT_TRUE(QFile::remove(path()));
    failures = ProjectAttributeRows::Undo({renamed});
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].devices, QStringList{"A"});
}

}  // namespace test_projectattributerows
