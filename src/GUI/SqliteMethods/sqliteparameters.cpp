// The shared parameters database and the project databases: statement helpers,
// parameter and project-attribute readers, assignment tables and kits.
#include "GUI/SqliteMethods/sqlitemethods.h"

#include "GUI/SqliteMethods/sqlitehandles.h"

#include <QFileInfo>

#include <cstring>
#include <iostream>
#include <unordered_map>
#include <vector>

using dolvi::sql::Access;
using dolvi::sql::Connection;
using dolvi::sql::Statement;
using dolvi::sql::ReadFailure;
using dolvi::sql::accessFor;
using dolvi::sql::columnText;
using dolvi::sql::readRows;

namespace {

// Prepares sql on db and binds the values; the statement is usable when ok().
// A statement that does not take exactly these values is left unusable.
bool prepareBound(Statement& st, const SqlValues& values)
{
    return st.ok() && st.bind(values);
}

// How much of a caller's SQL text a reader runs. The bare forms run the first
// statement and ignore the rest, as their callers rely on; the bound forms take
// exactly one statement and refuse a text holding more, so that nothing beyond
// what the caller meant can run.
enum class Statements { FirstOnly, ExactlyOne };

// True (with a line on standard error) when the text must be refused.
bool refusedForFurtherStatements(const Connection& db, const Statement& st, Statements statements)
{
    if (statements == Statements::FirstOnly || !dolvi::sql::hasFurtherStatement(db, st))
        return false;
    std::cerr << "SQLite Error: one statement per call; nothing was run" << std::endl;
    return true;
}

// Looks a parameter name up by its id, on the caller's connection. Rows of a
// table share a few ids: each id is looked up once per reader.
class ParameterNames {
public:
    explicit ParameterNames(const Connection& db) : st_(db, "SELECT parameter FROM Parameters WHERE id=?1") {}
    const std::string& nameOf(const std::string& id)
    {
        const auto known = names_.find(id);
        if (known != names_.end())
            return known->second;
        return names_.emplace(id, lookUp(id)).first->second;
    }

private:
    std::string lookUp(const std::string& id)
    {
        if (!st_.ok())
            return {};
        st_.reset();
        if (!st_.bind({id}) || st_.step() != SQLITE_ROW)
            return {};
        return st_.text(0);
    }

    Statement st_;
    std::unordered_map<std::string, std::string> names_;
};

// Texts of a statement's columns by name, as GetColumnText reads them (the
// first column of that name; "" when there is none); the names are matched
// once, at the first row, since every row of a statement has the same columns.
class NamedColumns {
public:
    explicit NamedColumns(std::vector<const char*> names) : names_(std::move(names)) {}
    std::string text(sqlite3_stmt* st, size_t which)
    {
        if (indices_.empty()) {
            const int count = sqlite3_column_count(st);
            for (const char* wanted : names_) {
                int index = -1;
                for (int i = 0; i < count && index < 0; ++i) {
                    const char* name = sqlite3_column_name(st, i);
                    if (name && std::strcmp(name, wanted) == 0)
                        index = i;
                }
                indices_.push_back(index);
            }
        }
        const int i = indices_[which];
        return i < 0 ? std::string() : columnText(st, i);
    }

private:
    std::vector<const char*> names_;
    std::vector<int> indices_;
};

// Creates a missing assignment table and reports whether the required columns
// are there with the type "TEXT".
void checkAssignmentTable(const std::string& path, const std::string& table, const std::string& createSql,
                          const std::vector<std::string>& requiredColumns)
{
    Connection db(path, accessFor(path));
    if (!db.ok()) {
        std::cerr << "Error opening database: " << db.error() << "\n" << std::flush;
        return;
    }

    bool exists = false;
    {
        Statement st(db, "SELECT name FROM sqlite_master WHERE type='table' AND name='" + table + "';");
        exists = st.ok() && st.step() == SQLITE_ROW;
    }
    if (exists) {
        std::cout << "Table '" << table << "' already exists.\n";
    } else {
        if (db.exec(createSql))
            std::cout << "Table '" << table << "' has been created.\n";
        else
            std::cerr << "Failed to create table.\n" << std::flush;
    }

    std::vector<bool> found(requiredColumns.size(), false);
    {
        Statement st(db, "PRAGMA table_info(" + table + ");");
        while (st.ok() && st.step() == SQLITE_ROW) {
            const std::string name = st.text(1);
            const std::string type = st.text(2);
            for (size_t i = 0; i < requiredColumns.size(); ++i) {
                if (name == requiredColumns[i] && type == "TEXT")
                    found[i] = true;
            }
        }
    }
    bool all = true;
    for (bool f : found)
        all = all && f;
    std::cout << (all ? "All required columns are present.\n" : "Some required columns are missing or have wrong types.\n")
              << std::flush;
}

// What the user is told of a database another program kept locked past the
// busy timeout.
QString inUseMessage(const QString& path)
{
    return QStringLiteral("The database \"%1\" is in use by another program: it stayed locked for %2 "
                          "seconds. Close that program or wait until it has finished, then try again.")
        .arg(path)
        .arg(Connection::kBusyTimeoutMs / 1000);
}

// What the user is told of a read of a parameters or project database that was
// stopped: it went past the work or the memory a file of its size needs.
QString stoppedMessage(const QString& path)
{
    return QStringLiteral("The database \"%1\" is not used: a query on it went past the work or the memory that "
                          "a database of its size needs.")
        .arg(path);
}

// The rows of a Devices table as project attributes, each name looked up in
// Parameters by the row's id, on the caller's connection.
std::vector<ProjectAttribute> projectAttributes(const Connection& db, const std::string& sql,
                                                const SqlValues& values)
{
    ParameterNames names(db);
    NamedColumns columns({"sysname", "manufacturer", "model", "value", "parameter"});
    return readRows<ProjectAttribute>(db, sql, values, [&](sqlite3_stmt* s) {
        ProjectAttribute a;
        a.sysname = columns.text(s, 0);
        a.manufacturer = columns.text(s, 1);
        a.model = columns.text(s, 2);
        a.value = columns.text(s, 3);
        a.name = names.nameOf(columns.text(s, 4));
        return a;
    });
}

// A database another program keeps locked past the busy timeout reads as
// nothing, with the reason for the user.
AllParametersResult allParameters(const QString& path, const std::string& valuesSql, const SqlValues& values)
{
    AllParametersResult result;
    const std::string file = path.toStdString();
    Connection db(file, accessFor(file));
    if (!db.ok())
        return result;
    if (!db.admit() && db.refused()) {
        result.error = QString::fromStdString(db.error());
        return result;
    }
    auto inUse = [&] {
        if (!db.busy())
            return false;
        result = AllParametersResult();
        result.error = inUseMessage(path);
        return true;
    };
    {
        Statement st(db, valuesSql);
        if (prepareBound(st, values)) {
            while (st.step() == SQLITE_ROW)
                result.valuesById.insert(QString::fromStdString(st.text(0)), QString::fromStdString(st.text(1)));
        }
    }
    if (inUse())
        return result;
    {
        Statement st(db, "SELECT parameter, id FROM Parameters;");
        while (st.ok() && st.step() == SQLITE_ROW) {
            const QString name = QString::fromStdString(st.text(0));
            result.idsByName.insert(name, QString::fromStdString(st.text(1)));
            result.names.append(name);
        }
    }
    inUse();
    return result;
}

// Opens path and reads the rows through the shared row reader; a text holding
// further statements is refused first where the form asks for exactly one.
template <typename Record, typename Make>
std::vector<Record> readRows(const std::string& path, const std::string& sql, const SqlValues& values,
                             Statements statements, Make make)
{
    Connection db(path, accessFor(path));
    {
        const Statement first(db, sql);
        if (refusedForFurtherStatements(db, first, statements))
            return {};
    }
    return dolvi::sql::readRows<Record>(db, sql, values, make);
}

// The rows of an assignment table; a non-empty filter is matched anywhere in any
// column. Failures are reported on standard error and give the rows read so far.
template <typename Record, typename Make>
std::vector<Record> loadAssignmentRows(const std::string& path, const std::string& sql, const std::string& filter,
                                       Make make)
{
    Connection db(path, accessFor(path));
    if (!db.ok()) {
        std::cerr << "Error opening DB: " << db.error() << "\n" << std::flush;
        return {};
    }
    ReadFailure failure = ReadFailure::None;
    const SqlValues values = filter.empty() ? SqlValues() : SqlValues{"%" + filter + "%"};
    std::vector<Record> rows = dolvi::sql::readRows<Record>(db, sql, values, make, &failure);
    if (failure == ReadFailure::Prepare || failure == ReadFailure::Bind)
        std::cerr << "Query error: " << db.error() << "\n" << std::flush;
    else if (failure == ReadFailure::Step)
        std::cerr << "Step error: " << db.error() << "\n" << std::flush;
    return rows;
}

}  // namespace

bool SqliteMethods::RunQuery(const std::string& path, const std::string& sql)
{
    Connection db(path, accessFor(path));
    if (!db.ok())
        return false;
    // Statement by statement, each checked and counted like every other.
    std::string message;
    const bool ok = db.exec(sql, &message);
    if (!ok)
        std::cerr << "SQLite Error: " << message << std::endl;
    return ok;
}

bool SqliteMethods::RunQuery(const std::string& path, const std::string& sql, const SqlValues& values)
{
    Connection db(path, accessFor(path));
    if (!db.ok())
        return false;
    Statement st(db, sql);
    if (!st.prepared()) {
        std::cerr << "SQLite Error: " << db.error() << std::endl;
        return false;
    }
    if (dolvi::sql::hasFurtherStatement(db, st)) {
        std::cerr << "SQLite Error: one statement per call; nothing was run" << std::endl;
        return false;
    }
    if (!st.bind(values)) {
        std::cerr << "SQLite Error: the statement does not take " << values.size() << " values" << std::endl;
        return false;
    }
    if (!st.ok())
        return true;
    int rc;
    while ((rc = st.step()) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
        std::cerr << "SQLite Error: " << db.error() << std::endl;
        return false;
    }
    return true;
}

namespace {

std::string returnValue(const std::string& path, const std::string& sql, const SqlValues& values,
                        Statements statements)
{
    Connection db(path, accessFor(path));
    Statement st(db, sql);
    if (refusedForFurtherStatements(db, st, statements) || !prepareBound(st, values) || st.step() != SQLITE_ROW)
        return {};
    return st.text(0);
}

}  // namespace

std::string SqliteMethods::ReturnValue(const std::string& path, const std::string& sql)
{
    return returnValue(path, sql, {}, Statements::FirstOnly);
}

std::string SqliteMethods::ReturnValue(const std::string& path, const std::string& sql, const SqlValues& values)
{
    return returnValue(path, sql, values, Statements::ExactlyOne);
}

std::vector<Parameter> SqliteMethods::ReturnParameters(const std::string& path, const std::string& sql)
{
    return ReturnParameters(path, sql, {});
}

std::vector<Parameter> SqliteMethods::ReturnParameters(const std::string& path, const std::string& sql,
                                                       const SqlValues& values)
{
    Connection db(path, accessFor(path));
    ParameterNames names(db);
    NamedColumns columns({"manufacturer", "model", "value", "parameter"});
    return readRows<Parameter>(db, sql, values, [&](sqlite3_stmt* s) {
        Parameter p;
        p.manufacturer = columns.text(s, 0);
        p.model = columns.text(s, 1);
        p.value = columns.text(s, 2);
        p.name = names.nameOf(columns.text(s, 3));
        return p;
    });
}

std::vector<ProjectAttribute> SqliteMethods::ReturnProjectAttributes(const std::string& path, const std::string& sql)
{
    return ReturnProjectAttributes(path, sql, {});
}

std::vector<ProjectAttribute> SqliteMethods::ReturnProjectAttributes(const std::string& path, const std::string& sql,
                                                                     const SqlValues& values)
{
    return projectAttributes(Connection(path, accessFor(path)), sql, values);
}

ProjectDatabaseRows SqliteMethods::ReadProjectDatabase(const QString& path)
{
    ProjectDatabaseRows result;
    const std::string file = path.toStdString();
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return result;
    const Connection db(file, Access::ReadWrite);
    if (!db.ok())
        return result;
    // A table read that is not an ordinary table of stored values is refused
    // before anything is read; a lock is waited for once.
    if (!db.admit()) {
        if (db.refused())
            result.error = QString::fromStdString(db.error());
        else if (db.busy())
            result.error = inUseMessage(path);
        return result;
    }
    // One read transaction: a lock is waited for at the first read only, and
    // names and rows are read from one state of the file.
    db.exec("BEGIN;");
    {
        Statement st(db, "SELECT * FROM Parameters;");
        NamedColumns columns({"parameter"});
        while (st.ok() && st.step() == SQLITE_ROW)
            result.names.push_back(columns.text(st.get(), 0));
    }
    if (!db.busy())
        result.rows = projectAttributes(db, "SELECT * FROM Devices;", {});
    if (db.busy()) {
        result = ProjectDatabaseRows();
        result.error = inUseMessage(path);
    }
    // A read stopped at its budget, or holding a value past the longest
    // length, is not taken for a database without rows.
    if (result.error.isEmpty() && (db.timedOut() || sqlite3_errcode(db.get()) == SQLITE_TOOBIG)) {
        result = ProjectDatabaseRows();
        result.error = db.timedOut() ? stoppedMessage(path) : QString::fromStdString(db.error());
    }
    db.exec("COMMIT;");
    return result;
}

QString SqliteMethods::EnsureProjectTables(const QString& path, const std::string& createSql)
{
    const std::string file = path.toStdString();
    const Connection db(file, accessFor(file));
    if (!db.ok())
        return QString();
    // A file whose tables are refused is not written at all: a trigger would
    // run inside the product's own writes, a view would be read without end.
    if (!db.admit()) {
        if (db.refused())
            return QString::fromStdString(db.error());
        if (db.busy())
            return inUseMessage(path);
        std::cerr << "SQLite Error: " << db.error() << std::endl;
        return QString();
    }
    // Tables that are there need no write, so a reader's lock does not hold
    // the window up; a lock that keeps even reading out is waited for once.
    std::string tables;
    {
        Statement st(db, "SELECT count(*) FROM sqlite_master WHERE type='table' AND name IN ('Parameters', "
                         "'Devices');");
        if (st.ok() && st.step() == SQLITE_ROW)
            tables = st.text(0);
    }
    if (db.busy())
        return inUseMessage(path);
    if (tables == "2")
        return QString();
    std::string message;
    const bool ok = db.exec(createSql, &message);
    if (!ok)
        std::cerr << "SQLite Error: " << message << std::endl;
    return !ok && db.busy() ? inUseMessage(path) : QString();
}

QString SqliteMethods::DatabaseProblem(const QString& path)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return QString();
    const Connection db(path.toStdString(), Access::ReadOnly);
    if (db.ok() && !db.admit() && db.refused())
        return QString::fromStdString(db.error());
    return QString();
}

void SqliteMethods::CheckIfTableExistsDeviceAssignments(const std::string& path)
{
    checkAssignmentTable(path, "Assignments",
                         "CREATE TABLE Assignments (Family TEXT,Manufacturer TEXT,Model TEXT,Description TEXT);",
                         {"Manufacturer", "Model", "Description"});
}

void SqliteMethods::CheckIfTableExistsAssignments(const std::string& path)
{
    checkAssignmentTable(path, "EquipmentAssignments",
                         "CREATE TABLE EquipmentAssignments (Family TEXT,Description TEXT,Quantity TEXT);",
                         {"Quantity", "Description"});
}

std::vector<DeviceAssignment> SqliteMethods::LoadDeviceAssignments(const std::string& path, const std::string& filter)
{
    const std::string sql =
        filter.empty() ? "SELECT Family, Manufacturer, Model, Description FROM Assignments;"
                       : "SELECT Family, Manufacturer, Model, Description FROM Assignments WHERE Family LIKE ?1 OR "
                         "Manufacturer LIKE ?1 OR Model LIKE ?1 OR Description LIKE ?1;";
    return loadAssignmentRows<DeviceAssignment>(path, sql, filter, [](sqlite3_stmt* s) {
        return DeviceAssignment{columnText(s, 0), columnText(s, 1), columnText(s, 2), columnText(s, 3)};
    });
}

std::vector<Assignment> SqliteMethods::LoadAssignments(const std::string& path, const std::string& filter)
{
    const std::string sql = filter.empty() ? "SELECT Family, Description, Quantity FROM EquipmentAssignments;"
                                           : "SELECT Family, Description, Quantity FROM EquipmentAssignments WHERE "
                                             "Family LIKE ?1 OR Description LIKE ?1;";
    return loadAssignmentRows<Assignment>(path, sql, filter, [](sqlite3_stmt* s) {
        Assignment a;
        a.Family = QString::fromStdString(columnText(s, 0));
        a.Description = QString::fromStdString(columnText(s, 1));
        a.Quantity = QString::fromStdString(columnText(s, 2));
        return a;
    });
}

AllParametersResult SqliteMethods::GetAllParameters(const QString& path, const QString& manufacturer,
                                                    const QString& model)
{
    return allParameters(path, "SELECT parameter, value FROM Devices WHERE manufacturer=?1 AND model=?2;",
                         {manufacturer.toStdString(), model.toStdString()});
}

AllParametersResult SqliteMethods::GetAllProjectAttributes(const QString& path, const QString& manufacturer,
                                                           const QString& model, const QString& sysname)
{
    return allParameters(path,
                         "SELECT parameter, value FROM Devices WHERE manufacturer=?1 AND model=?2 AND sysname=?3;",
                         {manufacturer.toStdString(), model.toStdString(), sysname.toStdString()});
}

namespace {

Kit kitOf(sqlite3_stmt* s)
{
    return Kit{SqliteMethods::GetColumnText(s, "id"), SqliteMethods::GetColumnText(s, "kit_title"),
               SqliteMethods::GetColumnText(s, "kit_version")};
}

KitDevice kitDeviceOf(sqlite3_stmt* s)
{
    KitDevice d;
    d.id = SqliteMethods::GetColumnText(s, "id");
    d.kit_id = SqliteMethods::GetColumnText(s, "kit_id");
    d.manufacturer = SqliteMethods::GetColumnText(s, "manufacturer");
    d.model = SqliteMethods::GetColumnText(s, "model");
    d.quantity = SqliteMethods::GetColumnText(s, "quantity");
    return d;
}

KitAdditional kitAdditionalOf(sqlite3_stmt* s)
{
    KitAdditional a;
    a.id = SqliteMethods::GetColumnText(s, "id");
    a.kit_id = SqliteMethods::GetColumnText(s, "kit_id");
    a.description = SqliteMethods::GetColumnText(s, "description");
    a.quantity = SqliteMethods::GetColumnText(s, "quantity");
    return a;
}

}  // namespace

std::vector<Kit> SqliteMethods::ReturnKits(const std::string& path, const std::string& sql)
{
    return readRows<Kit>(path, sql, {}, Statements::FirstOnly, kitOf);
}

std::vector<Kit> SqliteMethods::ReturnKits(const std::string& path, const std::string& sql, const SqlValues& values)
{
    return readRows<Kit>(path, sql, values, Statements::ExactlyOne, kitOf);
}

std::vector<KitDevice> SqliteMethods::ReturnKitDevices(const std::string& path, const std::string& sql)
{
    return readRows<KitDevice>(path, sql, {}, Statements::FirstOnly, kitDeviceOf);
}

std::vector<KitDevice> SqliteMethods::ReturnKitDevices(const std::string& path, const std::string& sql,
                                                       const SqlValues& values)
{
    return readRows<KitDevice>(path, sql, values, Statements::ExactlyOne, kitDeviceOf);
}

std::vector<KitAdditional> SqliteMethods::ReturnKitAdditional(const std::string& path, const std::string& sql)
{
    return readRows<KitAdditional>(path, sql, {}, Statements::FirstOnly, kitAdditionalOf);
}

std::vector<KitAdditional> SqliteMethods::ReturnKitAdditional(const std::string& path, const std::string& sql,
                                                              const SqlValues& values)
{
    return readRows<KitAdditional>(path, sql, values, Statements::ExactlyOne, kitAdditionalOf);
}
