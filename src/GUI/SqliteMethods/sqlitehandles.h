#pragma once
// Scoped SQLite handles for the access layer: a connection closed and a statement
// finalized on every exit. Internal to SqliteMethods.
#include <sqlite3.h>

#include <string>
#include <utility>
#include <vector>

namespace dolvi::sql {

enum class Access {
    ReadOnly,         // never writes, never creates (library files)
    ReadWriteCreate,  // SQLite's default: creates a missing file when its folder exists
    ReadWrite,        // writes a file that exists, never creates one
};

// What a file is to the product, from its name: which of its tables are read
// (and, in the files the product writes, written), and so what is checked
// before anything is read from it.
enum class FileKind {
    Library,   // "<Manufacturer>.xml": only ever read
    Writable,  // the parameters and project databases, and any other file
};

// What a statement reads of each row: the columns it names, or every column
// of a table (SELECT *, the whole-file check).
enum class Reads {
    Columns,
    WholeRows,
};

class Connection {
public:
    // How long a statement waits for a lock another program holds on the file
    // before it fails as busy.
    static constexpr int kBusyTimeoutMs = 5000;

    // Every file is from outside. What one statement on it may cost is counted
    // in virtual machine steps, never in time, so that a query gives the same
    // answer on an idle machine and a busy one: a fixed floor and a number of
    // steps per 4 KiB page of the file. A query over ordinary tables costs steps
    // in proportion to its rows, and the rows fit in the pages, so no valid file
    // reaches its budget; a view over an endless recursion does, after the
    // floor. The figure per page is the most the product's own queries take on
    // large valid libraries (bench_sqlite: 3,262) with a margin of five; the
    // floor stops an endless recursion in about a second of processor time.
    static constexpr long long kStepFloor = 50'000'000;
    static constexpr long long kStepsPerPage = 16'384;
    // A row stored before columns were added to its table holds none of them:
    // it takes a few bytes of its page, yet a statement that reads every
    // column (Reads::WholeRows) spends steps on each column of it. Such a
    // statement is also allowed, per 4 KiB of the file, the steps of the
    // widest table's columns in as many rows as 4 KiB can hold. A row takes
    // at least 6 bytes of a page: SQLite keeps no cell shorter than 4 bytes
    // (shorter payloads are padded, and the whole-file check refuses cells
    // that overlap), and each cell has a 2-byte pointer; so 4096 / 6 rows,
    // 683 rounded up, and a larger page holds no more per 4 KiB. A column
    // costs SELECT * one step; the whole-file check at most six (the test
    // for NULL, the test for a text in a number column and, for a text
    // there, the read, two affinities and the test again).
    static constexpr long long kRowsPer4KiB = 683;
    static constexpr long long kStepsPerColumn = 6;
    // How often (in steps) the budget is looked at.
    static constexpr int kStepPeriod = 1000;
    // The longest value or row any statement may make: above every row a valid
    // library or project database holds or the product writes, and low enough
    // that a few such values in one step stay far below the memory a window may
    // take. A longer one fails its statement as too big.
    static constexpr int kLongestValueBytes = 16 * 1024 * 1024;
    // What one read keeps (the bytes of the rows it yields, as text): a floor
    // and eight times the file's own size, which a valid file's rows never pass
    // (a stored number turns into at most a few times its bytes as text); rows
    // that repeat a column default made long stop the read there.
    static constexpr long long kKeptFloorBytes = 64LL * 1024 * 1024;
    static constexpr long long kKeptPerFileByte = 8;

    Connection(const std::string& path, Access access);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool ok() const { return ok_; }
    sqlite3* get() const { return db_; }
    const std::string& path() const { return path_; }
    FileKind kind() const { return kind_; }
    // SQLite's message for the last failure on this connection; the reason, in
    // words that name the file, when the file was refused.
    std::string error() const;
    // True when the last failure was a lock that another connection kept past
    // the busy timeout.
    bool busy() const;

    // The schema check, run once per connection before its first statement:
    // every table the product reads from this kind of file is an ordinary table
    // (not a view, not a virtual table) without generated columns, and, in a
    // file the product writes, carries no trigger. False when the file is
    // refused (refused() then holds and error() says why) or its schema cannot
    // be read (error() says why). Statements on a connection that fails it do
    // not prepare.
    bool admit() const;
    bool refused() const { return !refusal_.empty(); }

    // True when the last query on this connection was stopped: it went past its
    // step budget, or its rows past what one read may keep.
    bool timedOut() const { return timedOut_; }
    // A query starts: its steps count from zero, against the budget of what
    // it reads.
    void startQuery(Reads reads = Reads::Columns) const;
    // The step budget of one statement on this file.
    long long stepBudget() const { return stepBudget_; }
    // The step budget of a statement that reads every column of its rows.
    long long wholeRowBudget() const { return wholeRowBudget_; }
    // The most columns a table of this file has (0 before the schema check).
    long long widestTable() const { return widestTable_; }
    // What one read on this file may keep, in bytes.
    long long keptLimit() const { return keptLimit_; }
    // The read in progress kept more than keptLimit(): the query is stopped.
    void stopForSize() const { timedOut_ = true; }
    // Steps counted for the statement run last (in whole periods).
    long long stepsCounted() const { return periods_ * kStepPeriod; }
    // The file's size as SQLite sees it (pages times page size); 0 before the
    // first statement.
    long long fileBytes() const { return fileBytes_; }

    // Runs every statement of sql in order, each checked and counted as
    // Statement::step does; the first failing one stops the rest. False on
    // failure, with SQLite's message (or the refusal) in message when given.
    bool exec(const std::string& sql, std::string* message = nullptr) const;

private:
    static int progress(void* connection);
    std::string checkSchema() const;

    sqlite3* db_ = nullptr;
    bool ok_ = false;
    std::string path_;
    FileKind kind_ = FileKind::Writable;
    mutable bool checked_ = false;
    mutable bool checkFailed_ = false;
    mutable bool checkBusy_ = false;
    mutable std::string refusal_;
    mutable std::string checkError_;
    mutable bool timedOut_ = false;
    mutable long long periods_ = 0;
    mutable long long stepBudget_ = kStepFloor;
    mutable long long wholeRowBudget_ = kStepFloor;
    mutable long long widestTable_ = 0;
    mutable long long budget_ = kStepFloor;  // of the statement running
    mutable long long keptLimit_ = kKeptFloorBytes;
    mutable long long fileBytes_ = 0;
    std::string openError_;
};

class Statement {
public:
    // Prepares the first statement of sql; tail() is what follows it. reads
    // says which step budget it runs under.
    Statement(const Connection& connection, const std::string& sql, Reads reads = Reads::Columns);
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
    Reads reads_ = Reads::Columns;
    std::string tail_;
};

// Text of column i of the current row of st, "" for NULL; the bytes as stored,
// a NUL inside included.
std::string columnText(sqlite3_stmt* st, int i);

// The bytes of the current row's values as text, as a reader keeps them.
long long rowBytes(sqlite3_stmt* st);

// The kind of file a path names.
FileKind kindOf(const std::string& path);

// The access a path gets from the functions that may create or write: library
// files stay read-only.
Access accessFor(const std::string& path);

// True when sql holds another statement after the first one.
bool hasFurtherStatement(const Connection& connection, const Statement& first);

// The text with the ASCII letters a-z in upper case and every other byte as it
// is: SQLite's own upper() folds the same letters, so a key folded here matches
// upper(column) in a statement.
std::string upperAscii(std::string text);

// "..." with a backslash before every '"' and '\', as messages show a path.
std::string quotedPath(const std::string& text);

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
                             Make&& make, ReadFailure* failure = nullptr, Reads reads = Reads::Columns)
{
    std::vector<Record> rows;
    ReadFailure stopped = ReadFailure::None;
    Statement st(db, sql, reads);
    if (!st.prepared()) {
        stopped = ReadFailure::Prepare;
    } else if (!st.bind(values)) {
        stopped = ReadFailure::Bind;
    } else if (st.ok()) {  // a text of only blanks or comments prepares to nothing
        int rc;
        long long kept = 0;
        while ((rc = st.step()) == SQLITE_ROW) {
            // Counted before the row is made: a row is at most a few values of
            // the longest length, and what it adds stops the read past the limit.
            kept += rowBytes(st.get());
            if (kept > db.keptLimit()) {
                db.stopForSize();
                rc = SQLITE_INTERRUPT;
                break;
            }
            rows.push_back(make(st.get()));
        }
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
                             Make&& make, ReadFailure* failure = nullptr, Reads reads = Reads::Columns)
{
    Connection db(path, accessFor(path));
    return readRows<Record>(db, sql, values, std::forward<Make>(make), failure, reads);
}

}  // namespace dolvi::sql
