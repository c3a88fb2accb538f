#include "GUI/SqliteMethods/projectattributerows.h"

#include "GUI/SqliteMethods/sqlitehandles.h"

#include <QFileInfo>

#include <memory>
#include <string>
#include <utility>
#include <vector>

using dolvi::sql::Access;
using dolvi::sql::Connection;
using dolvi::sql::Statement;

namespace {

// One row of Devices: its id and the system name it is kept under.
using Row = std::pair<std::string, QString>;

QString Failure(const Connection& db)
{
    return QStringLiteral("The project database could not be changed: %1.")
        .arg(QString::fromStdString(db.error()));
}

// An open connection to a database that exists and has a Devices table; none
// otherwise (nothing to read or change). A database that exists but cannot be
// opened or read (another program holds it) sets error.
std::unique_ptr<Connection> OpenWithDevices(const QString& path, QString& error)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return nullptr;
    auto db = std::make_unique<Connection>(path.toStdString(), Access::ReadWrite);
    if (!db->ok()) {
        error = Failure(*db);
        return nullptr;
    }
    dolvi::sql::ReadFailure failure = dolvi::sql::ReadFailure::None;
    const auto tables = dolvi::sql::readRows<int>(
        *db, "SELECT count(*) FROM sqlite_master WHERE type='table' AND name='Devices';", {},
        [](sqlite3_stmt* st) { return sqlite3_column_int(st, 0); }, &failure);
    if (failure != dolvi::sql::ReadFailure::None) {
        error = Failure(*db);
        return nullptr;
    }
    if (tables.empty() || tables.front() == 0)
        return nullptr;
    return db;
}

std::vector<Row> ReadRows(const Connection& db)
{
    return dolvi::sql::readRows<Row>(db, "SELECT id, sysname FROM Devices;", {}, [](sqlite3_stmt* st) {
        return Row{dolvi::sql::columnText(st, 0), QString::fromStdString(dolvi::sql::columnText(st, 1))};
    });
}

bool Run(const Connection& db, const std::string& sql, const std::vector<std::string>& values = {})
{
    Statement st(db, sql);
    return st.ok() && st.bind(values) && st.step() == SQLITE_DONE;
}

// Runs one statement per row whose name is in the keys of `change`, all in one
// transaction; change gives each row's statement values.
template <typename Values>
QString ChangeRows(const QString& path, const QString& sql, Values values)
{
    QString error;
    const std::unique_ptr<Connection> db = OpenWithDevices(path, error);
    if (!db)
        return error;
    if (!Run(*db, "BEGIN IMMEDIATE;"))
        return Failure(*db);
    for (const Row& row : ReadRows(*db)) {
        std::vector<std::string> bound;
        if (!values(row, bound))
            continue;
        if (!Run(*db, sql.toStdString(), bound)) {
            const QString why = Failure(*db);
            Run(*db, "ROLLBACK;");
            return why;
        }
    }
    if (!Run(*db, "COMMIT;")) {
        const QString why = Failure(*db);
        Run(*db, "ROLLBACK;");
        return why;
    }
    return QString();
}

}  // namespace

namespace ProjectAttributeRows {

int Count(const QString& databasePath, const QStringList& sysnames)
{
    QString error;
    const std::unique_ptr<Connection> db = OpenWithDevices(databasePath, error);
    if (!db)
        return 0;
    int count = 0;
    for (const Row& row : ReadRows(*db))
        count += !row.second.isEmpty() && sysnames.contains(row.second) ? 1 : 0;
    return count;
}

QString Rename(const QString& databasePath, const QMap<QString, QString>& newByOld)
{
    if (newByOld.isEmpty())
        return QString();
    // Each row is read once and given the new name of the name it had, so a
    // chain of renames never moves a row twice.
    return ChangeRows(databasePath, QStringLiteral("UPDATE Devices SET sysname=?1 WHERE id=?2;"),
                      [&](const Row& row, std::vector<std::string>& bound) {
                          const auto found = newByOld.constFind(row.second);
                          if (found == newByOld.constEnd() || found.value() == row.second)
                              return false;
                          bound = {found.value().toStdString(), row.first};
                          return true;
                      });
}

QString Remove(const QString& databasePath, const QStringList& sysnames)
{
    if (sysnames.isEmpty())
        return QString();
    return ChangeRows(databasePath, QStringLiteral("DELETE FROM Devices WHERE id=?1;"),
                      [&](const Row& row, std::vector<std::string>& bound) {
                          if (row.second.isEmpty() || !sysnames.contains(row.second))
                              return false;
                          bound = {row.first};
                          return true;
                      });
}

}  // namespace ProjectAttributeRows
