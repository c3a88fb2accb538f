#pragma once
// Scoped SQLite handles for the access layer: a connection closed and a statement
// finalized on every exit. Internal to SqliteMethods.
#include <sqlite3.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace dolvi::sql {

enum class Access {
    ReadOnly,         // never writes, never creates (library files)
    ReadWriteCreate,  // SQLite's default: creates a missing file when its folder exists
    ReadWrite,        // writes a file that exists, never creates one
};

class Connection {
public:
    // How long a statement waits for a lock another program holds on the file
    // before it fails as busy.
    static constexpr int kBusyTimeoutMs = 5000;
    // How long one query on a library file may work before it is stopped: a
    // library is only ever read, and a file whose query never ends (a view over
    // an endless recursion) must not hold the window. The project and
    // parameters databases are never limited, so that no write is cut short.
    static constexpr int kLibraryQueryLimitMs = 2000;

    Connection(const std::string& path, Access access);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool ok() const { return ok_; }
    sqlite3* get() const { return db_; }
    // SQLite's message for the last failure on this connection.
    std::string error() const;
    // True when the last failure was a lock that another connection kept past
    // the busy timeout.
    bool busy() const;
    // True when the last query on this connection was stopped at the library
    // query limit (its step failed as interrupted).
    bool timedOut() const { return timedOut_; }
    // A query starts: the limit counts from now (on a limited connection).
    void startQuery() const;

private:
    static int progress(void* connection);

    sqlite3* db_ = nullptr;
    bool ok_ = false;
    bool limited_ = false;
    mutable bool timedOut_ = false;
    mutable std::chrono::steady_clock::time_point deadline_{};
    std::string openError_;
};

class Statement {
public:
    // Prepares the first statement of sql; tail() is what follows it.
    Statement(const Connection& connection, const std::string& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Prepared and non-empty (a text of only blanks or comments prepares to nothing).
    bool ok() const { return stmt_ != nullptr; }
    bool prepared() const { return rc_ == SQLITE_OK; }
    sqlite3_stmt* get() const { return stmt_; }
    const std::string& tail() const { return tail_; }

    // Binds the values as text to ?1, ?2, ...; fails unless there is exactly one
    // value per placeholder.
    bool bind(const std::vector<std::string>& values);
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int step();
    void reset();

    // Text of column i of the current row, "" for NULL.
    std::string text(int i) const;

private:
    const Connection* connection_ = nullptr;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
    int rc_ = SQLITE_ERROR;
    std::string tail_;
};

// Text of column i of the current row of st, "" for NULL; the bytes as stored,
// a NUL inside included.
std::string columnText(sqlite3_stmt* st, int i);

// True for a connection that is limited in time: read-only, to a library file.
bool isLimited(const std::string& path, Access access);

// The access a path gets from the functions that may create or write: library
// files stay read-only.
Access accessFor(const std::string& path);

// True when sql holds another statement after the first one.
bool hasFurtherStatement(const Connection& connection, const Statement& first);

// The text with the ASCII letters a-z in upper case and every other byte as it
// is: SQLite's own upper() folds the same letters, so a key folded here matches
// upper(column) in a statement.
std::string upperAscii(std::string text);

// Where a read of rows stopped, for the readers that report it.
enum class ReadFailure {
    None,
    Prepare,  // the statement did not prepare
    Bind,     // it does not take the values given
    Step,     // a row could not be read; the rows before it are kept
};

// The row reader every multi-row read goes through: runs the first statement of
// sql on db with the values bound to ?1, ?2, ... and hands each row to make, which
// turns it into a Record. A connection that is not open, or a statement that does
// not take exactly these values, gives no rows.
template <typename Record, typename Make>
std::vector<Record> readRows(const Connection& db, const std::string& sql, const std::vector<std::string>& values,
                             Make&& make, ReadFailure* failure = nullptr)
{
    std::vector<Record> rows;
    ReadFailure stopped = ReadFailure::None;
    Statement st(db, sql);
    if (!st.prepared()) {
        stopped = ReadFailure::Prepare;
    } else if (!st.bind(values)) {
        stopped = ReadFailure::Bind;
    } else if (st.ok()) {  // a text of only blanks or comments prepares to nothing
        int rc;
        while ((rc = st.step()) == SQLITE_ROW)
            rows.push_back(make(st.get()));
        if (rc != SQLITE_DONE)
            stopped = ReadFailure::Step;
    }
    if (failure)
        *failure = stopped;
    return rows;
}

// The same on a connection of its own to path (read-only for a library file).
template <typename Record, typename Make>
std::vector<Record> readRows(const std::string& path, const std::string& sql, const std::vector<std::string>& values,
                             Make&& make, ReadFailure* failure = nullptr)
{
    Connection db(path, accessFor(path));
    return readRows<Record>(db, sql, values, std::forward<Make>(make), failure);
}

}  // namespace dolvi::sql
