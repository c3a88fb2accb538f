// The project rows a save moves or removes by the record of the file saved:
// the saved names (by block handle) compared with the drawing's names now, all
// in one transaction, the record then taking the drawing's names. Swaps and
// chains hold, a name another file of the folder carries keeps its rows, a
// name freed by a removal takes the moved rows, a block drawn anew under its
// name keeps the rows, and stored values keep their types.
#include "GUI/SqliteMethods/projectattributerows.h"
#include "GUI/SqliteMethods/sqlitemethods.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>

#include <string>
#include <vector>

namespace test_projectattributerows {

using ProjectAttributeRows::Names;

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
    // Every row as "sysname=value(type)", sorted.
    std::vector<std::string> rows() const
    {
        return SqliteMethods::ReturnList(db(),
                                         "SELECT sysname || '=' || coalesce(value, 'NULL') || '(' || typeof(value) "
                                         "|| ')' AS r FROM Devices ORDER BY r",
                                         "r");
    }
    std::vector<std::string> record(const char* file) const
    {
        return SqliteMethods::ReturnList(db(),
                                         "SELECT handle || '=' || sysname || ':' || unsaved AS r FROM DrawingRecords "
                                         "WHERE file=?1 ORDER BY r",
                                         {file}, "r");
    }

    QTemporaryDir dir;
};

using Rows = std::vector<std::string>;

struct SaveCase {
    const char* name;
    Names saved;        // the record of the file: handle -> name
    Names current;      // the drawing now
    QSet<QString> others;  // names another file of the folder carries
    Rows before;        // sysname=value
    Rows after;         // sysname=value(type), sorted
};
void PrintTo(const SaveCase& c, std::ostream* os)
{
    *os << c.name;
}

class SaveFollowsTheRecord : public ProjectRowsTest, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(SaveFollowsTheRecord, RowsTakeTheNamesTheDrawingCarries)
{
    const SaveCase& c = GetParam();
    for (const std::string& row : c.before) {
        const auto eq = row.find('=');
        add(row.substr(0, eq), row.substr(eq + 1));
    }
    const ProjectAttributeRows::Plan plan = ProjectAttributeRows::Compare(c.saved, c.current, c.others);
    ASSERT_EQ(ProjectAttributeRows::ApplySave(path(), "d.dxf", plan, c.current, {}), QString());
    EXPECT_EQ(rows(), c.after);
    Rows expected{"=:0"};
    for (auto it = c.current.constBegin(); it != c.current.constEnd(); ++it)
        expected.push_back((it.key() + "=" + it.value() + ":0").toStdString());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(record("d.dxf"), expected);
}

const SaveCase kSaves[] = {
    {"Renamed", {{"1", "DISP"}, {"2", "CAM"}}, {{"1", "SCREEN"}, {"2", "CAM"}}, {}, {"DISP=w", "CAM=c"},
     {"CAM=c(text)", "SCREEN=w(text)"}},
    {"Swapped", {{"1", "DISP"}, {"2", "DISP2"}}, {{"1", "DISP2"}, {"2", "DISP"}}, {}, {"DISP=a", "DISP2=b"},
     {"DISP2=a(text)", "DISP=b(text)"}},
    {"Chain", {{"1", "A"}, {"2", "B"}}, {{"1", "B"}, {"2", "C"}}, {}, {"A=a", "B=b", "C=orphan"},
     {"B=a(text)", "C=b(text)"}},
    {"Deleted", {{"1", "A"}, {"2", "B"}}, {{"2", "B"}}, {}, {"A=a", "B=b"}, {"B=b(text)"}},
    {"DrawnAnewKeeps", {{"1", "A"}}, {{"9", "A"}}, {}, {"A=a"}, {"A=a(text)"}},
    {"ErasedThenAnotherTakesItsName", {{"1", "DISP"}, {"2", "DISP2"}}, {{"2", "DISP"}}, {}, {"DISP=a", "DISP2=b"},
     {"DISP=b(text)"}},
    {"CopyRenamedTakesACopy", {{"1", "CAM"}, {"2", "CAM"}}, {{"1", "CAM"}, {"2", "CAM2"}}, {}, {"CAM=c"},
     {"CAM2=c(text)", "CAM=c(text)"}},
    {"OtherFileKeepsItsRowsOnAMove", {{"1", "CAM"}}, {{"1", "CAM2"}}, {"CAM"}, {"CAM=c"},
     {"CAM2=c(text)", "CAM=c(text)"}},
    {"OtherFileKeepsItsRowsOnADelete", {{"1", "CAM"}}, {}, {"CAM"}, {"CAM=c"}, {"CAM=c(text)"}},
    {"NoMoveOntoAnotherFilesName", {{"1", "DISP"}}, {{"1", "PROJ"}}, {"PROJ"}, {"DISP=w", "PROJ=s"},
     {"PROJ=s(text)"}},
    {"RowsNoRecordCarriesStay", {{"1", "A"}}, {{"1", "A"}}, {}, {"A=a", "OLD=o"}, {"A=a(text)", "OLD=o(text)"}},
    {"NumbersStayNumbers", {{"1", "A"}}, {{"1", "B"}}, {}, {"A=007"}, {"B=7(integer)"}},
};
INSTANTIATE_TEST_SUITE_P(Cases, SaveFollowsTheRecord, ::testing::ValuesIn(kSaves),
                         [](const ::testing::TestParamInfo<SaveCase>& info) { return std::string(info.param.name); });

// What each current name is kept under until the save: a renamed device under
// its saved name, a device placed since under its own.
TEST(ProjectRecordPlan, StoredNamesFollowTheSavedFile)
{
    const ProjectAttributeRows::Plan plan = ProjectAttributeRows::Compare(
        {{"1", "DISP"}, {"2", "DISP2"}, {"3", "CAM"}}, {{"1", "T"}, {"2", "DISP"}, {"3", "CAM"}, {"4", "NEW"}}, {});
    EXPECT_EQ(plan.storedByName, (QMap<QString, QString>{{"T", "DISP"}, {"DISP", "DISP2"}, {"CAM", "CAM"},
                                                         {"NEW", "NEW"}}));
    EXPECT_EQ(plan.behind(), (QStringList{"DISP", "DISP2"}));
}

// A save that cannot be written changes nothing, the record included.
TEST_F(ProjectRowsTest, ALockedDatabaseChangesNothing)
{
    add("A", "a");
    ASSERT_EQ(ProjectAttributeRows::ApplySave(path(), "d.dxf", {}, {{"1", "A"}}, {}), QString());
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(db().c_str(), &holder), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr), SQLITE_OK);
    const ProjectAttributeRows::Plan plan = ProjectAttributeRows::Compare({{"1", "A"}}, {{"1", "B"}}, {});
    EXPECT_FALSE(ProjectAttributeRows::ApplySave(path(), "d.dxf", plan, {{"1", "B"}}, {}).isEmpty());
    sqlite3_exec(holder, "ROLLBACK;", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    EXPECT_EQ(rows(), Rows{"A=a(text)"});
    EXPECT_EQ(record("d.dxf"), (Rows{"1=A:0", "=:0"}));
}

// Values typed for an unsaved block: taken with their marks (a Discard), and
// written under another name elsewhere (a Save As carries them).
TEST_F(ProjectRowsTest, UnsavedValuesAreTakenWithTheirMarks)
{
    add("A", "a");
    add("NEW", "n");
    ASSERT_EQ(ProjectAttributeRows::ApplySave(path(), "d.dxf", {}, {{"1", "A"}}, {}), QString());
    ASSERT_EQ(ProjectAttributeRows::MarkUnsaved(path(), "d.dxf", {"2"}, "NEW"), QString());
    ProjectAttributeRows::FolderRecord folder;
    ASSERT_EQ(ProjectAttributeRows::ReadRecord(path(), "d.dxf", folder), QString());
    EXPECT_TRUE(folder.recorded);
    EXPECT_EQ(folder.unsaved, (Names{{"2", "NEW"}}));
    std::vector<ProjectAttributeRows::TypedRows> typed;
    ASSERT_EQ(ProjectAttributeRows::TakeUnsaved(path(), "d.dxf", true, &typed), QString());
    ASSERT_EQ(typed.size(), 1u);
    EXPECT_EQ(typed[0].parameter, "Room");
    EXPECT_EQ(rows(), Rows{"A=a(text)"});
    EXPECT_EQ(record("d.dxf"), (Rows{"1=A:0", "=:0"}));
    typed[0].sysname = "MOVED";
    ASSERT_EQ(ProjectAttributeRows::PutTyped(path(), typed), QString());
    EXPECT_EQ(rows(), (Rows{"A=a(text)", "MOVED=n(text)"}));
}

}  // namespace test_projectattributerows
