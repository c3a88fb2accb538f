#pragma once
// Scoped SQLite handles for the access layer: a connection closed and a statement
// finalized on every exit. Internal to SqliteMethods.
#include <sqlite3.h>

#include <string>
#include <vector>

namespace dolvi::sql {

enum class Access {
    ReadOnly,         // never writes, never creates (library files)
    ReadWriteCreate,  // SQLite's default: creates a missing file when its folder exists
};

class Connection {
public:
    Connection(const std::string& path, Access access);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool ok() const { return ok_; }
    sqlite3* get() const { return db_; }
    // SQLite's message for the last failure on this connection.
    std::string error() const;

private:
    sqlite3* db_ = nullptr;
    bool ok_ = false;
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
    sqlite3* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
    int rc_ = SQLITE_ERROR;
    std::string tail_;
};

// The access a path gets from the functions that may create or write: library
// files stay read-only.
Access accessFor(const std::string& path);

// True when sql holds another statement after the first one.
bool hasFurtherStatement(const Connection& connection, const Statement& first);

}  // namespace dolvi::sql
