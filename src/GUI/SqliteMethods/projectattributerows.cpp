#include "GUI/SqliteMethods/projectattributerows.h"

#include "GUI/SqliteMethods/sqlitehandles.h"

#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using dolvi::sql::Access;
using dolvi::sql::Connection;
using dolvi::sql::Statement;
using ProjectAttributeRows::ChangedRow;
using ProjectAttributeRows::Changes;

namespace {

// One row of Devices: its id and the system name it is kept under.
struct Row {
    qlonglong id = 0;
    QString sysname;
};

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

std::vector<Row> ReadRows(const Connection& db, bool* ok = nullptr)
{
    dolvi::sql::ReadFailure failure = dolvi::sql::ReadFailure::None;
    auto rows = dolvi::sql::readRows<Row>(
        db, "SELECT id, sysname FROM Devices;", {},
        [](sqlite3_stmt* st) {
            return Row{sqlite3_column_int64(st, 0), QString::fromStdString(dolvi::sql::columnText(st, 1))};
        },
        &failure);
    if (ok)
        *ok = failure == dolvi::sql::ReadFailure::None;
    return rows;
}

// A value as SQLite stores it: integer, real, text, blob, or invalid for NULL.
QVariant StoredValue(sqlite3_stmt* st, int i)
{
    switch (sqlite3_column_type(st, i)) {
    case SQLITE_INTEGER:
        return QVariant(static_cast<qlonglong>(sqlite3_column_int64(st, i)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(st, i));
    case SQLITE_BLOB: {
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(st, i));
        return QVariant(QByteArray(bytes, sqlite3_column_bytes(st, i)));
    }
    case SQLITE_NULL:
        return QVariant();
    default:
        return QVariant(QString::fromStdString(dolvi::sql::columnText(st, i)));
    }
}

bool BindValue(sqlite3_stmt* st, int i, const QVariant& value)
{
    if (!value.isValid())
        return sqlite3_bind_null(st, i) == SQLITE_OK;
    switch (value.typeId()) {
    case QMetaType::LongLong:
        return sqlite3_bind_int64(st, i, value.toLongLong()) == SQLITE_OK;
    case QMetaType::Double:
        return sqlite3_bind_double(st, i, value.toDouble()) == SQLITE_OK;
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return sqlite3_bind_blob(st, i, bytes.constData(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT) ==
               SQLITE_OK;
    }
    default: {
        const QByteArray text = value.toString().toUtf8();
        return sqlite3_bind_text(st, i, text.constData(), static_cast<int>(text.size()), SQLITE_TRANSIENT) ==
               SQLITE_OK;
    }
    }
}

// Runs one statement with the values bound to ?1, ?2, ...; true when it ran through.
bool Run(const Connection& db, const std::string& sql, const QVariantList& values = {})
{
    Statement st(db, sql);
    if (!st.ok() || sqlite3_bind_parameter_count(st.get()) != values.size())
        return false;
    for (int i = 0; i < values.size(); ++i)
        if (!BindValue(st.get(), i + 1, values.at(i)))
            return false;
    return st.step() == SQLITE_DONE;
}

// The whole row as stored, to write it back when it is put back.
bool ReadWholeRow(const Connection& db, ChangedRow& row)
{
    Statement st(db, "SELECT * FROM Devices WHERE id=?1;");
    if (!st.ok() || sqlite3_bind_int64(st.get(), 1, row.id) != SQLITE_OK || st.step() != SQLITE_ROW)
        return false;
    for (int i = 0; i < sqlite3_column_count(st.get()); ++i) {
        row.columns << QString::fromUtf8(sqlite3_column_name(st.get(), i));
        row.values << StoredValue(st.get(), i);
    }
    return true;
}

// Runs `change` inside one write transaction on a database with a Devices
// table; it returns false when a statement failed. Everything or nothing.
template <typename Change>
QString InTransaction(const QString& path, Change change)
{
    QString error;
    const std::unique_ptr<Connection> db = OpenWithDevices(path, error);
    if (!db)
        return error;
    if (!Run(*db, "BEGIN IMMEDIATE;"))
        return Failure(*db);
    if (!change(*db) || !Run(*db, "COMMIT;")) {
        const QString why = Failure(*db);
        Run(*db, "ROLLBACK;");
        return why;
    }
    return QString();
}

// Deletes the rows (noting each whole in `changes`); false when one could not be.
bool DeleteRows(const Connection& db, const std::vector<Row>& rows, std::vector<ChangedRow>& changes)
{
    for (const Row& row : rows) {
        ChangedRow changed;
        changed.id = row.id;
        changed.sysname = row.sysname;
        if (!ReadWholeRow(db, changed) || !Run(db, "DELETE FROM Devices WHERE id=?1;", {row.id}))
            return false;
        changes.push_back(std::move(changed));
    }
    return true;
}

QString QuotedColumn(const QString& name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// Writes a deleted row back whole, unless its id has been taken since.
bool PutBackDeleted(const Connection& db, const ChangedRow& row)
{
    if (row.columns.isEmpty() || row.columns.size() != row.values.size())
        return false;
    QStringList names, places;
    for (int i = 0; i < row.columns.size(); ++i) {
        names << QuotedColumn(row.columns.at(i));
        places << QStringLiteral("?%1").arg(i + 1);
    }
    const QString sql = QStringLiteral("INSERT INTO Devices(%1) SELECT %2 WHERE NOT EXISTS (SELECT 1 FROM Devices "
                                       "WHERE id=?%3);")
                            .arg(names.join(QLatin1Char(',')), places.join(QLatin1Char(',')))
                            .arg(row.values.size() + 1);
    return Run(db, sql.toStdString(), QVariantList(row.values) << row.id);
}

// The devices whose rows the changes hold, by their names before the change.
QStringList DevicesOf(const std::vector<const Changes*>& changes)
{
    QStringList names;
    for (const Changes* change : changes)
        for (const ChangedRow& row : change->rows) {
            const QString& name = row.sysname.isEmpty() ? row.movedTo : row.sysname;
            if (!names.contains(name))
                names << name;
        }
    return names;
}

// Every row under an old name takes its new name; rows under a new name that
// is not an old name of the same batch go first (see Rename).
bool RenameRows(const Connection& db, const QMap<QString, QString>& newByOld, std::vector<ChangedRow>& changes)
{
    if (newByOld.isEmpty())
        return true;
    QSet<QString> taken;
    for (auto it = newByOld.constBegin(); it != newByOld.constEnd(); ++it)
        if (!it.value().isEmpty() && !newByOld.contains(it.value()))
            taken.insert(it.value());
    bool read = false;
    const std::vector<Row> rows = ReadRows(db, &read);
    if (!read)
        return false;
    std::vector<Row> stale;
    for (const Row& row : rows)
        if (taken.contains(row.sysname))
            stale.push_back(row);
    if (!DeleteRows(db, stale, changes))
        return false;
    // Each row is read once and given the new name of the name it had, so a
    // chain of renames never moves a row twice.
    for (const Row& row : rows) {
        const auto found = newByOld.constFind(row.sysname);
        if (row.sysname.isEmpty() || found == newByOld.constEnd() || found.value() == row.sysname)
            continue;
        if (!Run(db, "UPDATE Devices SET sysname=?1 WHERE id=?2;", {found.value(), row.id}))
            return false;
        changes.push_back(ChangedRow{row.id, row.sysname, found.value(), {}, {}});
    }
    return true;
}

// Every row under the names goes.
bool RemoveRows(const Connection& db, const QStringList& sysnames, std::vector<ChangedRow>& changes)
{
    if (sysnames.isEmpty())
        return true;
    bool read = false;
    std::vector<Row> rows = ReadRows(db, &read);
    if (!read)
        return false;
    rows.erase(std::remove_if(rows.begin(), rows.end(),
                              [&](const Row& row) { return row.sysname.isEmpty() || !sysnames.contains(row.sysname); }),
               rows.end());
    return DeleteRows(db, rows, changes);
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
        count += !row.sysname.isEmpty() && sysnames.contains(row.sysname) ? 1 : 0;
    return count;
}

QString Rename(const QString& databasePath, const QMap<QString, QString>& newByOld, Changes* done)
{
    if (newByOld.isEmpty())
        return QString();
    std::vector<ChangedRow> changes;
    const QString error =
        InTransaction(databasePath, [&](const Connection& db) { return RenameRows(db, newByOld, changes); });
    if (error.isEmpty() && done)
        *done = Changes{databasePath, std::move(changes)};
    return error;
}

QString Remove(const QString& databasePath, const QStringList& sysnames, Changes* done)
{
    if (sysnames.isEmpty())
        return QString();
    std::vector<ChangedRow> changes;
    const QString error =
        InTransaction(databasePath, [&](const Connection& db) { return RemoveRows(db, sysnames, changes); });
    if (error.isEmpty() && done)
        *done = Changes{databasePath, std::move(changes)};
    return error;
}

QString Replay(const QString& databasePath, const std::vector<NameEdit>& edits, Changes* done)
{
    if (edits.empty())
        return QString();
    std::vector<ChangedRow> changes;
    const QString error = InTransaction(databasePath, [&](const Connection& db) {
        for (const NameEdit& edit : edits)
            if (!RenameRows(db, edit.newByOld, changes) || !RemoveRows(db, edit.removed, changes))
                return false;
        return true;
    });
    if (error.isEmpty() && done)
        *done = Changes{databasePath, std::move(changes)};
    return error;
}

std::vector<UndoFailure> Undo(const std::vector<Changes>& changes)
{
    // The changes of each database, latest first.
    QStringList paths;
    QMap<QString, std::vector<const Changes*>> byPath;
    for (auto it = changes.rbegin(); it != changes.rend(); ++it) {
        if (it->rows.empty())
            continue;
        if (!byPath.contains(it->databasePath))
            paths << it->databasePath;
        byPath[it->databasePath].push_back(&*it);
    }
    std::vector<UndoFailure> failures;
    for (const QString& path : paths) {
        const std::vector<const Changes*>& latestFirst = byPath[path];
        QString error;
        if (!OpenWithDevices(path, error) && error.isEmpty())
            error = QFileInfo(path).isFile()
                        ? QStringLiteral("The project database could not be changed: it has no table Devices.")
                        : QStringLiteral("The project database could not be changed: the file no longer exists.");
        if (error.isEmpty())
            error = InTransaction(path, [&](const Connection& db) {
                for (const Changes* change : latestFirst)
                    for (auto row = change->rows.rbegin(); row != change->rows.rend(); ++row) {
                        const bool ok =
                            row->movedTo.isEmpty()   ? PutBackDeleted(db, *row)
                            : row->sysname.isEmpty() ? Run(db, "DELETE FROM Devices WHERE id=?1 AND sysname=?2;",
                                                           {row->id, row->movedTo})
                                                     : Run(db, "UPDATE Devices SET sysname=?1 WHERE id=?2 AND "
                                                               "sysname=?3;",
                                                           {row->sysname, row->id, row->movedTo});
                        if (!ok)
                            return false;
                    }
                return true;
            });
        if (!error.isEmpty())
            failures.push_back(UndoFailure{path, error, DevicesOf(latestFirst)});
    }
    return failures;
}

}  // namespace ProjectAttributeRows
