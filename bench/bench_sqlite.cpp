// The step budget of a query on a file from outside: the virtual machine steps
// of every query the product runs on a library file, per 4 KiB page of the
// file, measured on large valid libraries of three shapes (ordinary rows,
// rows of empty texts under NOT NULL constraints, which the whole-file check
// evaluates one by one, and one-character models in a group table: the most
// rows a page holds); and the steps per second of a view over an endless
// recursion, so that the floor of the budget is shown to stop it within its
// time. The figures of the budget (Connection::kStepsPerPage, kStepFloor) are
// the largest count per page times the margin README states; the closing
// summary prints both and what they give. Two more shapes hold a group table
// of rows stored before it grew to 2,000 columns (typeless columns, and
// number columns whose default is a text, the most the whole-file check
// spends on a column): what the statements that read every column spend on
// them is counted per column of the widest table and per row a 4 KiB page can
// hold, against Connection::kStepsPerColumn.
#include "benchreport.h"
#include "testenv.h"

#include "GUI/SqliteMethods/sqlitehandles.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

using dolvi::sql::Access;
using dolvi::sql::Connection;
using dolvi::sql::Statement;

constexpr int kModels = 300000;

struct Shape {
    const char* name;
    std::string sql;
    bool widened = false;  // counted per column and row, not per page
};

const std::string kTables =
    "CREATE TABLE Options (Manufacturer TEXT, Model TEXT, Comment TEXT, OptName TEXT);"
    "CREATE TABLE Options_Hard (Manufacturer TEXT, Model TEXT, INs TEXT, OUTs TEXT, Comment TEXT, Power TEXT,"
    " OptName TEXT);"
    "CREATE TABLE Group1 (Model TEXT);";

const std::string kRows = "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < " +
                          std::to_string(kModels) + ")";

// A group table of the shortest rows SQLite writes (one NULL), then grown to
// 2,000 columns as ALTER
// TABLE ADD COLUMN grows it (its schema text changed; 2,000 ALTER statements
// would take minutes), each added column `column`.
std::string Widened(const std::string& column)
{
    std::string columns = "Model TEXT";
    for (int c = 1; c < 2000; ++c)
        columns += ", c" + std::to_string(c) + " " + column;
    return "CREATE TABLE Full_Table (Manufacturer TEXT, Model TEXT, Manuf TEXT, Mod TEXT, Sysname TEXT, INs TEXT, "
           "OUTs TEXT, Power TEXT, Options TEXT, Type TEXT, Options_Hard TEXT, User TEXT, Comment TEXT, Width TEXT, "
           "Height TEXT, Depth TEXT);" +
           kTables +
           "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 28000) INSERT INTO Group1 "
           "SELECT NULL FROM c; PRAGMA writable_schema = ON; UPDATE sqlite_master SET sql = 'CREATE TABLE "
           "Group1 (" +
           columns + ")' WHERE name = 'Group1'; PRAGMA writable_schema = OFF; PRAGMA schema_version = 1000;";
}

std::vector<Shape> Shapes()
{
    return {
        {"Ordinary",
         "CREATE TABLE Full_Table (Manufacturer TEXT, Model TEXT, Manuf TEXT, Mod TEXT, Sysname TEXT, INs TEXT, OUTs "
         "TEXT, Power TEXT, Options TEXT, Type TEXT, Options_Hard TEXT, User TEXT, Comment TEXT, Width TEXT, Height "
         "TEXT, Depth TEXT);" +
             kTables + kRows +
             " INSERT INTO Full_Table SELECT 'Maker', 'MODEL-' || x, 'Maker', 'MODEL-' || x, 'DEV', "
             "'AUDIO:2_XLR(In)\\LAN:1_RJ45(Control)', 'AUDIO:2_XLR(Out)', '25', '', 'Amplifier', '', '', "
             "'A device of the library, number ' || x, '19', '1', '300' FROM c;"
             "INSERT INTO Group1 SELECT Model FROM Full_Table;"
             "INSERT INTO Options SELECT Manufacturer, Model, 'licence', 'SW' || x FROM Full_Table, (SELECT 1 AS x);"
             "INSERT INTO Options_Hard SELECT Manufacturer, Model, 'DANTE:2_RJ45(Net)', '', 'card', '7', 'CARD' "
             "FROM Full_Table;"},
        {"EmptyTextsNotNull",
         "CREATE TABLE Full_Table (Manufacturer TEXT NOT NULL, Model TEXT NOT NULL, Manuf TEXT NOT NULL, Mod TEXT "
         "NOT NULL, Sysname TEXT NOT NULL, INs TEXT NOT NULL, OUTs TEXT NOT NULL, Power TEXT NOT NULL, Options TEXT "
         "NOT NULL, Type TEXT NOT NULL, Options_Hard TEXT NOT NULL, User TEXT NOT NULL, Comment TEXT NOT NULL, "
         "Width TEXT NOT NULL, Height TEXT NOT NULL, Depth TEXT NOT NULL);" +
             kTables + kRows +
             " INSERT INTO Full_Table SELECT '', x, '', '', '', '', '', '', '', '', '', '', '', '', '', '' FROM c;"
             "INSERT INTO Options SELECT '', Model, '', '' FROM Full_Table;"
             "INSERT INTO Options_Hard SELECT '', Model, '', '', '', '', '' FROM Full_Table;"},
        {"OneCharacterModels",
         "CREATE TABLE Full_Table (Manufacturer TEXT, Model TEXT, Manuf TEXT, Mod TEXT, Sysname TEXT, INs TEXT, OUTs "
         "TEXT, Power TEXT, Options TEXT, Type TEXT, Options_Hard TEXT, User TEXT, Comment TEXT, Width TEXT, Height "
         "TEXT, Depth TEXT);" +
             kTables + kRows + " INSERT INTO Group1 SELECT char(65 + x % 26) FROM c;"
                               "INSERT INTO Full_Table (Model) SELECT Model FROM Group1;"},
        {"WidenedTypeless", Widened("NOT NULL DEFAULT 0"), true},
        {"WidenedRealOfText", Widened("REAL NOT NULL DEFAULT ''x''"), true},
    };
}

// Every query the product runs on a library file, as it runs them.
const std::vector<std::pair<const char*, const char*>>& Queries()
{
    static const std::vector<std::pair<const char*, const char*>> queries{
        {"FullTable", "SELECT * FROM Full_Table"},
        {"Options", "SELECT * FROM Options"},
        {"OptionsHard", "SELECT * FROM Options_Hard"},
        {"Group", "SELECT Model FROM \"Group1\""},
        {"Search", "SELECT Model FROM Full_Table WHERE upper(Model) LIKE '%' || 'M' || '%' ORDER BY Model"},
        {"Distinct", "SELECT DISTINCT Model FROM Full_Table WHERE Manufacturer = 'Maker' AND Model IS NOT NULL"},
        {"Device", "SELECT Manuf, Mod, Sysname, INs, OUTs, Power, Options, Type, Options_Hard, User, Comment FROM "
                   "\"Full_Table\" WHERE upper(Model) = 'NONE'"},
        {"HardOptions", "SELECT * FROM Options_Hard WHERE upper(Manufacturer) = upper('Maker') AND upper(Model) = "
                        "upper('NONE') ORDER BY Manufacturer"},
        {"GroupNames", "SELECT name FROM sqlite_master WHERE type='table' AND name IS NOT 'sqlite_sequence' ORDER BY "
                       "name"},
        {"QuickCheck", "PRAGMA quick_check"},
    };
    return queries;
}

// The queries that read every column of their rows, run under that budget.
bool ReadsWholeRows(const std::string& query)
{
    return query == "FullTable" || query == "Options" || query == "OptionsHard" || query == "QuickCheck";
}

QTemporaryDir& Folder()
{
    static QTemporaryDir dir;
    return dir;
}

std::string PathOf(const std::string& shape)
{
    return (Folder().path() + "/" + QString::fromStdString(shape) + ".xml").toStdString();
}

bool Build(const Shape& shape)
{
    sqlite3* db = nullptr;
    const std::string path = PathOf(shape.name);
    const bool ok = sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
                    sqlite3_exec(db, ("BEGIN;" + shape.sql + "COMMIT;").c_str(), nullptr, nullptr, nullptr) ==
                        SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

// Steps per 4 KiB page of each query on each shape, the largest kept.
std::map<std::string, double>& StepsPerPage()
{
    static std::map<std::string, double> measured;
    return measured;
}

// On the widened shapes: the steps of each query past what the budget per
// page allows, per column of the widest table and per row a 4 KiB page can
// hold.
std::map<std::string, double>& StepsPerColumn()
{
    static std::map<std::string, double> measured;
    return measured;
}

void BM_QuerySteps(benchmark::State& state, std::string shape, std::string query, bool widened)
{
    const std::string path = PathOf(shape);
    const auto& queries = Queries();
    const auto found = std::find_if(queries.begin(), queries.end(),
                                    [&](const auto& q) { return query == q.first; });
    long long steps = 0;
    long long rows = 0;
    double pages = 0;
    double perColumn = 0;
    for (auto _ : state) {
        const Connection db(path, Access::ReadOnly);
        Statement st(db, found->second,
                     ReadsWholeRows(query) ? dolvi::sql::Reads::WholeRows : dolvi::sql::Reads::Columns);
        if (!st.ok()) {
            state.SkipWithError(db.error().c_str());
            return;
        }
        int rc;
        rows = 0;
        while ((rc = st.step()) == SQLITE_ROW)
            ++rows;
        if (rc != SQLITE_DONE) {
            state.SkipWithError(db.error().c_str());
            return;
        }
        steps = sqlite3_stmt_status(st.get(), SQLITE_STMTSTATUS_VM_STEP, 0);
        pages = static_cast<double>(db.fileBytes()) / 4096.0;
        const long long units = (db.fileBytes() + 4095) / 4096;
        perColumn = static_cast<double>(std::max(0LL, steps - Connection::kStepsPerPage * units)) /
                    (static_cast<double>(db.widestTable()) * Connection::kRowsPer4KiB * static_cast<double>(units));
    }
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["steps"] = static_cast<double>(steps);
    state.counters["steps_per_page"] = steps / pages;
    if (widened) {
        state.counters["steps_per_column_row"] = perColumn;
        double& kept = StepsPerColumn()[shape + "/" + query];
        kept = std::max(kept, perColumn);
        return;
    }
    double& kept = StepsPerPage()[shape + "/" + query];
    kept = std::max(kept, steps / pages);
}

// A view over an endless recursion in a small file, run until its budget (the
// floor and the file's few pages) stops it: steps per second of processor time.
double g_endlessStepsPerSecond = 0;
double g_endlessSeconds = 0;

void BM_EndlessViewUntilStopped(benchmark::State& state)
{
    const std::string path = PathOf("Endless");
    sqlite3* raw = nullptr;
    sqlite3_open(path.c_str(), &raw);
    sqlite3_exec(raw,
                 "CREATE TABLE IF NOT EXISTS Pad (b); INSERT INTO Pad VALUES (zeroblob(90000));"
                 "CREATE VIEW IF NOT EXISTS Endless AS WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c)"
                 " SELECT x FROM c;",
                 nullptr, nullptr, nullptr);
    sqlite3_close(raw);
    long long steps = 0;
    double cpu = 0;
    for (auto _ : state) {
        const Connection db(path, Access::ReadOnly);
        Statement st(db, "SELECT * FROM Endless");
        const double start = benchreport::ThreadCpuSeconds();
        int rc;
        while ((rc = st.step()) == SQLITE_ROW) {
        }
        cpu = benchreport::ThreadCpuSeconds() - start;
        if (!db.timedOut()) {
            state.SkipWithError("the endless view was not stopped");
            return;
        }
        steps = sqlite3_stmt_status(st.get(), SQLITE_STMTSTATUS_VM_STEP, 0);
    }
    g_endlessStepsPerSecond = steps / cpu;
    g_endlessSeconds = cpu;
    state.counters["steps"] = static_cast<double>(steps);
    state.counters["steps_per_cpu_second"] = g_endlessStepsPerSecond;
}

}  // namespace

int main(int argc, char** argv)
{
    dolvi::testenv::prepareProcess();
    QCoreApplication app(argc, argv);
    for (const Shape& shape : Shapes()) {
        if (!Build(shape)) {
            std::fprintf(stderr, "could not build the library %s\n", shape.name);
            return 1;
        }
        for (const auto& [query, sql] : Queries()) {
            (void)sql;
            benchmark::RegisterBenchmark((std::string("BM_QuerySteps/") + shape.name + "/" + query).c_str(),
                                         BM_QuerySteps, std::string(shape.name), std::string(query), shape.widened)
                ->Iterations(1)
                ->Unit(benchmark::kMillisecond);
        }
    }
    benchmark::RegisterBenchmark("BM_EndlessViewUntilStopped", BM_EndlessViewUntilStopped)
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond);
    benchreport::RecordingReporter reporter;
    benchreport::RunBenchmarks(argc, argv, reporter);

    double most = 0;
    std::string where;
    for (const auto& [name, perPage] : StepsPerPage())
        if (perPage > most) {
            most = perPage;
            where = name;
        }
    std::printf("\nSteps per 4 KiB page: most %.0f (%s); budget %lld per page, margin %.1f\n", most, where.c_str(),
                Connection::kStepsPerPage, Connection::kStepsPerPage / std::max(most, 1.0));
    double mostPerColumn = 0;
    std::string whereColumn;
    for (const auto& [name, perColumn] : StepsPerColumn())
        if (perColumn > mostPerColumn) {
            mostPerColumn = perColumn;
            whereColumn = name;
        }
    std::printf("Steps per column of the widest table and per row a 4 KiB page holds (%lld), past the budget per "
                "page: most %.2f (%s); budget %lld per column and row\n",
                Connection::kRowsPer4KiB, mostPerColumn, whereColumn.c_str(), Connection::kStepsPerColumn);
    if (g_endlessStepsPerSecond > 0)
        std::printf("Endless view: %.0f steps per second of processor time; stopped after %.2f s; the floor of %lld "
                    "steps is %.2f s at that speed (goal: within 5 s)\n",
                    g_endlessStepsPerSecond, g_endlessSeconds, Connection::kStepFloor,
                    Connection::kStepFloor / g_endlessStepsPerSecond);
    benchmark::Shutdown();
    return 0;
}
