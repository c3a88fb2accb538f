/*
 * Keeps a folder's project attribute rows in step with its drawings, through the Devices and
 * DrawingRecords tables of one SQLite file. Every entry point first opens through OpenWithDevices,
 * so a missing file or a file without Devices reads as empty and is never created. ApplySave
 * carries out a Plan built by Compare: ApplyPlan deletes, copies and renames Devices rows by the
 * ids read before any change, and WriteRecord then replaces the file's record. MarkUnsaved,
 * TakeUnsaved and PutTyped handle the values typed for blocks that no save has recorded yet. Each
 * write runs inside InTransaction, so a failed step rolls back everything before it.
 */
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
using ProjectAttributeRows::Names;
using ProjectAttributeRows::Plan;

namespace {

// One row of Devices: its id and the system name it is kept under.
struct Row {
    qlonglong id = 0;
    QString sysname;
};

// The message wraps the connection's own error text, so the same wording covers a failed open, a
// failed read and a failed statement.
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
    // A path that is empty or is not a regular file gives no connection and leaves error empty,
    // which callers treat as "nothing there" rather than as a failure.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return nullptr;
    // ReadWrite rather than a creating mode, so that opening never makes a new database file.
    auto db = std::make_unique<Connection>(path.toStdString(), Access::ReadWrite);
    if (!db->ok()) {
        error = Failure(*db);
        return nullptr;
    }
    dolvi::sql::ReadFailure failure = dolvi::sql::ReadFailure::None;
    // sqlite_master is queried for the Devices table. A failed read sets error, and a file that
    // merely lacks the table returns null with no error.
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

// Only callers that pass ok can tell a failed read from an empty table. Count passes none and
// counts whatever rows come back.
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

// An invalid QVariant binds as NULL, Int and LongLong bind as integers, and every other value
// binds as UTF-8 text. SQLITE_TRANSIENT makes SQLite copy the text, because the local QByteArray
// is gone once this returns.
bool BindValue(sqlite3_stmt* st, int i, const QVariant& value)
{
    if (!value.isValid())
        return sqlite3_bind_null(st, i) == SQLITE_OK;
    if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int)
        return sqlite3_bind_int64(st, i, value.toLongLong()) == SQLITE_OK;
    const QByteArray text = value.toString().toUtf8();
    return sqlite3_bind_text(st, i, text.constData(), static_cast<int>(text.size()), SQLITE_TRANSIENT) == SQLITE_OK;
}

// Runs one statement with the values bound to ?1, ?2, ...; true when it ran through.
bool Run(const Connection& db, const std::string& sql, const QVariantList& values = {})
{
    Statement st(db, sql);
    // The number of values must match the statement's placeholders exactly, so a missing value
    // fails the call instead of leaving that placeholder NULL.
    if (!st.ok() || sqlite3_bind_parameter_count(st.get()) != values.size())
        return false;
    for (int i = 0; i < values.size(); ++i)
        if (!BindValue(st.get(), i + 1, values.at(i)))
            return false;
    // Only SQLITE_DONE counts as success, so a statement that yields a row is reported as a
    // failure.
    return st.step() == SQLITE_DONE;
}

// When the database or Devices is missing, this returns OpenWithDevices' error, which is empty in
// that case, so the caller sees success with nothing written. BEGIN IMMEDIATE takes the write lock
// before change runs.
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
        // The message is taken before ROLLBACK, because the rollback would replace the
        // connection's last error.
        const QString why = Failure(*db);
        Run(*db, "ROLLBACK;");
        return why;
    }
    return QString();
}


// A row with an empty handle and an empty sysname only marks that the file has a record at all.
const char* const kCreateRecords =
    "CREATE TABLE IF NOT EXISTS DrawingRecords (file TEXT NOT NULL, handle TEXT NOT NULL, sysname TEXT NOT NULL, "
    "unsaved INTEGER NOT NULL DEFAULT 0);";

// The return value says whether the query ran. has carries the answer, and it is false whenever
// the read failed.
bool HasRecords(const Connection& db, bool& has)
{
    dolvi::sql::ReadFailure failure = dolvi::sql::ReadFailure::None;
    const auto tables = dolvi::sql::readRows<int>(
        db, "SELECT count(*) FROM sqlite_master WHERE type='table' AND name='DrawingRecords';", {},
        [](sqlite3_stmt* st) { return sqlite3_column_int(st, 0); }, &failure);
    has = !tables.empty() && tables.front() != 0;
    return failure == dolvi::sql::ReadFailure::None;
}

// The ids of the rows under each name.
QMap<QString, QList<qlonglong>> IdsByName(const std::vector<Row>& rows)
{
    QMap<QString, QList<qlonglong>> ids;
    for (const Row& row : rows)
        ids[row.sysname] << row.id;
    return ids;
}

bool DeleteUnder(const Connection& db, const QList<qlonglong>& ids)
{
    for (const qlonglong id : ids)
        if (!Run(db, "DELETE FROM Devices WHERE id=?1;", {id}))
            return false;
    return true;
}

// Each id's row is duplicated under name with the same manufacturer, model, value and parameter.
// The copies are not in the id lists read earlier, so later renames never touch them.
bool CopyTo(const Connection& db, const QList<qlonglong>& ids, const QString& name)
{
    for (const qlonglong id : ids)
        if (!Run(db, "INSERT INTO Devices(sysname, manufacturer, model, value, parameter) SELECT ?1, manufacturer, "
                     "model, value, parameter FROM Devices WHERE id=?2;",
                 {name, id}))
            return false;
    return true;
}

// Removals first, then every move from what the rows were before any of them.
bool ApplyPlan(const Connection& db, const Plan& plan)
{
    // Ids are read once, before any change, so a swap such as A to B plus B to A works: each
    // UPDATE picks rows by id, not by their current name.
    bool read = false;
    const std::vector<Row> rows = ReadRows(db, &read);
    if (!read)
        return false;
    const QMap<QString, QList<qlonglong>> ids = IdsByName(rows);
    for (const QString& name : plan.removed)
        if (!DeleteUnder(db, ids.value(name)))
            return false;
    // A name that takes rows gives up the rows it held, unless they move away
    // themselves or were removed already.
    QSet<QString> targets;
    for (const QStringList& names : plan.targetsOf)
        for (const QString& name : names)
            targets.insert(name);
    // Example: A moves to B, and B is neither a source nor removed. B's old rows are deleted here,
    // otherwise B would end up with two sets of values once A's rows arrive.
    for (const QString& name : targets)
        if (!plan.targetsOf.contains(name) && !plan.removed.contains(name) && !DeleteUnder(db, ids.value(name)))
            return false;
    // Copies first, from rows no update has touched yet.
    for (auto it = plan.targetsOf.constBegin(); it != plan.targetsOf.constEnd(); ++it) {
        const bool keeps = plan.keptSources.contains(it.key());
        // A source that keeps its rows copies to every target. Otherwise its first target receives
        // the original rows by the rename below, and only the rest get copies. For example, A to
        // [B, C] not kept copies to C and renames to B.
        for (qsizetype i = keeps ? 0 : 1; i < it.value().size(); ++i)
            if (!CopyTo(db, ids.value(it.key()), it.value().at(i)))
                return false;
    }
    for (auto it = plan.targetsOf.constBegin(); it != plan.targetsOf.constEnd(); ++it) {
        if (plan.keptSources.contains(it.key()) || it.value().isEmpty())
            continue;
        for (const qlonglong id : ids.value(it.key()))
            if (!Run(db, "UPDATE Devices SET sysname=?1 WHERE id=?2;", {it.value().first(), id}))
                return false;
    }
    return true;
}

// Every row of file is deleted first, its unsaved marks included. The empty-handle row then makes
// ReadRecord report recorded even when current is empty.
bool WriteRecord(const Connection& db, const QString& file, const Names& current)
{
    if (!Run(db, kCreateRecords) || !Run(db, "DELETE FROM DrawingRecords WHERE file=?1;", {file})
        || !Run(db, "INSERT INTO DrawingRecords(file, handle, sysname, unsaved) VALUES (?1, '', '', 0);", {file}))
        return false;
    // One statement for every block: a drawing holds up to some 100,000.
    Statement insert(db, "INSERT INTO DrawingRecords(file, handle, sysname, unsaved) VALUES (?1, ?2, ?3, 0);");
    if (!insert.ok())
        return false;
    const std::string fileName = file.toStdString();
    for (auto it = current.constBegin(); it != current.constEnd(); ++it) {
        // reset also clears the previous bindings before the next block's values are bound.
        insert.reset();
        if (!insert.bind({fileName, it.key().toStdString(), it.value().toStdString()}) || insert.step() != SQLITE_DONE)
            return false;
    }
    return true;
}

}  // namespace

namespace ProjectAttributeRows {

// The removed names come first, then each move source not already listed.
QStringList Plan::behind() const
{
    QStringList names = removed;
    for (auto it = targetsOf.constBegin(); it != targetsOf.constEnd(); ++it)
        if (!names.contains(it.key()))
            names << it.key();
    return names;
}

// record is cleared first, so on any early return it holds only what was read so far. devices is
// set once Devices is known to exist, and a missing DrawingRecords table is no error. For other
// files, only saved rows with a handle and a name count, and the first such row for a name, in
// table order, names its file.
QString ReadRecord(const QString& databasePath, const QString& file, FolderRecord& record)
{
    record = FolderRecord();
    QString error;
    const std::unique_ptr<Connection> db = OpenWithDevices(databasePath, error);
    if (!db)
        return error;
    record.devices = true;
    bool has = false;
    if (!HasRecords(*db, has))
        return Failure(*db);
    if (!has)
        return QString();
    struct Entry {
        QString file, handle, sysname;
        bool unsaved = false;
    };
    dolvi::sql::ReadFailure failure = dolvi::sql::ReadFailure::None;
    const auto entries = dolvi::sql::readRows<Entry>(
        *db, "SELECT file, handle, sysname, unsaved FROM DrawingRecords;", {},
        [](sqlite3_stmt* st) {
            return Entry{QString::fromStdString(dolvi::sql::columnText(st, 0)),
                         QString::fromStdString(dolvi::sql::columnText(st, 1)),
                         QString::fromStdString(dolvi::sql::columnText(st, 2)), sqlite3_column_int(st, 3) != 0};
        },
        &failure);
    if (failure != dolvi::sql::ReadFailure::None)
        return Failure(*db);
    for (const Entry& entry : entries) {
        if (entry.file == file) {
            if (entry.handle.isEmpty())
                record.recorded = true;
            else
                (entry.unsaved ? record.unsaved : record.saved).insert(entry.handle, entry.sysname);
        } else if (!entry.unsaved && !entry.handle.isEmpty() && !entry.sysname.isEmpty()
                   && !record.fileByOtherName.contains(entry.sysname)) {
            record.fileByOtherName.insert(entry.sysname, entry.file);
        }
    }
    return QString();
}

// Example: saved {h1:A, h2:B}, current {h1:B, h2:C}, no others. Then own is A:[B] and B:[C], and
// nothing is kept. The plan moves A to B and B to C, and storedByName maps B to A and C to B.
Plan Compare(const Names& saved, const Names& current, const QSet<QString>& others, const QSet<QString>* removable)
{
    Plan plan;
    QSet<QString> carried;
    for (const QString& name : current)
        carried.insert(name);
    // Each saved name with the names its own blocks carry now.
    QMap<QString, QStringList> own;
    for (auto it = saved.constBegin(); it != saved.constEnd(); ++it) {
        // Taking own[...] creates the entry even when the block is gone, so a saved name whose
        // blocks were all deleted gets an empty list. It is later removed unless it stays.
        QStringList& names = own[it.value()];
        const auto now = current.constFind(it.key());
        if (now != current.constEnd() && !names.contains(now.value()))
            names << now.value();
    }
    QSet<QString> kept;
    QSet<QString> taken;  // names some saved name's blocks carry now
    for (auto it = own.constBegin(); it != own.constEnd(); ++it) {
        if (it.value().contains(it.key()))
            kept.insert(it.key());
        for (const QString& name : it.value())
            if (name != it.key())
                taken.insert(name);
    }
    // A name none of its own blocks is left with but a block drawn anew
    // carries keeps its rows, unless a block of another saved name took it.
    for (auto it = own.constBegin(); it != own.constEnd(); ++it)
        if (it.value().isEmpty() && carried.contains(it.key()) && !taken.contains(it.key()))
            kept.insert(it.key());
    QSet<QString> given;
    for (auto it = own.constBegin(); it != own.constEnd(); ++it) {
        const QString& name = it.key();
        QStringList targets;
        for (const QString& target : it.value())
            if (target != name && !kept.contains(target) && !others.contains(target) && !given.contains(target)) {
                targets << target;
                given.insert(target);
            }
        // A source that stays gets copies for all its targets, never a rename, so its own rows
        // remain.
        const bool stays = kept.contains(name) || others.contains(name);
        if (!targets.isEmpty()) {
            plan.targetsOf.insert(name, targets);
            if (stays)
                plan.keptSources.insert(name);
        } else if (!stays && (!removable || removable->contains(name))) {
            plan.removed << name;
        }
    }
    // Every current name first maps to itself. Each target then maps to the source whose rows it
    // will receive, the last source in name order winning when several list it.
    for (const QString& name : current)
        plan.storedByName.insert(name, name);
    for (auto it = plan.targetsOf.constBegin(); it != plan.targetsOf.constEnd(); ++it)
        for (const QString& target : it.value())
            plan.storedByName.insert(target, it.key());
    // A name whose rows move away is no block's source when a block drawn since
    // carries it: that block starts without values.
    for (auto it = plan.targetsOf.constBegin(); it != plan.targetsOf.constEnd(); ++it)
        if (!plan.keptSources.contains(it.key()) && carried.contains(it.key()) && !given.contains(it.key()))
            plan.storedByName.insert(it.key(), UnsavedName(it.key()));
    return plan;
}

QString UnsavedName(const QString& name)
{
    // IsUnsavedName tests for this same leading character, so the two must stay in step.
    return QLatin1Char('\x01') + name;
}

bool IsUnsavedName(const QString& name)
{
    return name.startsWith(QLatin1Char('\x01'));
}

QString ApplySave(const QString& databasePath, const QString& file, const Plan& plan, const Names& current,
                  const QStringList& markedFiles)
{
    return InTransaction(databasePath, [&](const Connection& db) {
        // The plan runs before WriteRecord, while the rows still sit under the saved names.
        // WriteRecord already drops file's own unsaved marks, so the loop clears only the other
        // marked files.
        if (!ApplyPlan(db, plan) || !WriteRecord(db, file, current))
            return false;
        for (const QString& marked : markedFiles)
            if (!Run(db, "DELETE FROM DrawingRecords WHERE file=?1 AND unsaved=1;", {marked}))
                return false;
        return true;
    });
}

QString MarkUnsaved(const QString& databasePath, const QString& file, const QStringList& handles,
                    const QString& sysname)
{
    return InTransaction(databasePath, [&](const Connection& db) {
        if (!Run(db, kCreateRecords))
            return false;
        for (const QString& handle : handles)
            if (!Run(db, "DELETE FROM DrawingRecords WHERE file=?1 AND handle=?2 AND unsaved=1;", {file, handle})
                || !Run(db, "INSERT INTO DrawingRecords(file, handle, sysname, unsaved) VALUES (?1, ?2, ?3, 1);",
                        {file, handle, sysname}))
                return false;
        return true;
    });
}

// The record is read on its own connection before Devices is opened again. rows is appended to,
// never cleared. The JOIN leaves out any row whose parameter id has no Parameters entry. With rows
// null and drop false, only the record is read.
QString TakeUnsaved(const QString& databasePath, const QString& file, bool drop, std::vector<TypedRows>* rows)
{
    FolderRecord record;
    if (QString error = ReadRecord(databasePath, file, record); !error.isEmpty())
        return error;
    if (record.unsaved.isEmpty())
        return QString();
    QSet<QString> names;
    for (const QString& name : record.unsaved)
        names.insert(name);
    QString error;
    const std::unique_ptr<Connection> db = OpenWithDevices(databasePath, error);
    if (!db)
        return error;
    if (rows) {
        for (const QString& name : names) {
            dolvi::sql::ReadFailure failure = dolvi::sql::ReadFailure::None;
            const auto found = dolvi::sql::readRows<TypedRows>(
                *db,
                "SELECT d.sysname, d.manufacturer, d.model, d.value, p.parameter FROM Devices d JOIN Parameters p ON "
                "p.id = d.parameter WHERE d.sysname=?1;",
                {name.toStdString()},
                [](sqlite3_stmt* st) {
                    return TypedRows{QString::fromStdString(dolvi::sql::columnText(st, 0)),
                                     QString::fromStdString(dolvi::sql::columnText(st, 1)),
                                     QString::fromStdString(dolvi::sql::columnText(st, 2)),
                                     QString::fromStdString(dolvi::sql::columnText(st, 3)),
                                     QString::fromStdString(dolvi::sql::columnText(st, 4))};
                },
                &failure);
            if (failure != dolvi::sql::ReadFailure::None)
                return Failure(*db);
            rows->insert(rows->end(), found.begin(), found.end());
        }
    }
    if (!drop)
        return QString();
    return InTransaction(databasePath, [&](const Connection& db) {
        for (const QString& name : names)
            // A name a saved file carries keeps its rows: they are that device's.
            if (!record.fileByOtherName.contains(name) && !record.saved.values().contains(name)
                && !Run(db, "DELETE FROM Devices WHERE sysname=?1;", {name}))
                return false;
        return Run(db, "DELETE FROM DrawingRecords WHERE file=?1 AND unsaved=1;", {file});
    });
}

// Each row first makes sure its parameter name exists in Parameters, then replaces the Devices row
// for that sysname and parameter. A later row with the same pair overwrites an earlier one, and
// the insert uses the lowest matching parameter id.
QString PutTyped(const QString& databasePath, const std::vector<TypedRows>& rows)
{
    if (rows.empty())
        return QString();
    return InTransaction(databasePath, [&](const Connection& db) {
        for (const TypedRows& row : rows) {
            if (!Run(db, "INSERT INTO Parameters(parameter) SELECT ?1 WHERE NOT EXISTS (SELECT 1 FROM Parameters "
                         "WHERE parameter=?1);",
                     {row.parameter})
                || !Run(db, "DELETE FROM Devices WHERE sysname=?1 AND parameter IN (SELECT id FROM Parameters WHERE "
                            "parameter=?2);",
                        {row.sysname, row.parameter})
                || !Run(db, "INSERT INTO Devices(sysname, manufacturer, model, value, parameter) SELECT ?1, ?2, ?3, "
                            "?4, id FROM Parameters WHERE parameter=?5 ORDER BY id LIMIT 1;",
                        {row.sysname, row.manufacturer, row.model, row.value, row.parameter}))
                return false;
        }
        return true;
    });
}

// Each Devices row counts once when its non-empty sysname is among sysnames. An open error, a
// missing table or a failed read all give 0, and the error text is dropped.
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

}  // namespace ProjectAttributeRows
