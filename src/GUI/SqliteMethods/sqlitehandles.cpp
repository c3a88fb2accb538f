#include "GUI/SqliteMethods/sqlitehandles.h"

#include "GUI/SqliteMethods/sqlitemethods.h"

namespace dolvi::sql {

Connection::Connection(const std::string& path, Access access)
{
    // An empty name would make SQLite open a private temporary database; here it
    // means "no such file" (for example a manufacturer name that is refused).
    if (path.empty()) {
        openError_ = "unable to open database file";
        return;
    }
    const int flags = access == Access::ReadOnly    ? SQLITE_OPEN_READONLY
                      : access == Access::ReadWrite ? SQLITE_OPEN_READWRITE
                                                    : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    ok_ = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) == SQLITE_OK;
    if (!ok_)
        openError_ = db_ ? sqlite3_errmsg(db_) : "out of memory";
    else
        sqlite3_busy_timeout(db_, kBusyTimeoutMs);
}

bool Connection::busy() const
{
    if (!db_)
        return false;
    const int code = sqlite3_errcode(db_);
    return code == SQLITE_BUSY || code == SQLITE_LOCKED;
}

Connection::~Connection()
{
    if (db_)
        sqlite3_close(db_);
}

std::string Connection::error() const
{
    if (!openError_.empty())
        return openError_;
    return db_ ? sqlite3_errmsg(db_) : std::string("unable to open database file");
}

Statement::Statement(const Connection& connection, const std::string& sql) : db_(connection.get())
{
    if (!connection.ok())
        return;
    const char* tail = nullptr;
    rc_ = sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &stmt_, &tail);
    if (rc_ != SQLITE_OK) {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        return;
    }
    if (tail)
        tail_.assign(tail, sql.c_str() + sql.size());
}

Statement::~Statement()
{
    sqlite3_finalize(stmt_);
}

bool Statement::bind(const std::vector<std::string>& values)
{
    if (!stmt_)
        return values.empty();
    if (sqlite3_bind_parameter_count(stmt_) != static_cast<int>(values.size()))
        return false;
    for (size_t i = 0; i < values.size(); ++i) {
        const std::string& v = values[i];
        if (sqlite3_bind_text(stmt_, static_cast<int>(i + 1), v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT) !=
            SQLITE_OK)
            return false;
    }
    return true;
}

int Statement::step()
{
    return stmt_ ? sqlite3_step(stmt_) : SQLITE_MISUSE;
}

void Statement::reset()
{
    if (stmt_) {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
}

std::string Statement::text(int i) const
{
    return columnText(stmt_, i);
}

std::string columnText(sqlite3_stmt* st, int i)
{
    const unsigned char* t = sqlite3_column_text(st, i);
    if (!t)
        return {};
    return std::string(reinterpret_cast<const char*>(t), static_cast<size_t>(sqlite3_column_bytes(st, i)));
}

Access accessFor(const std::string& path)
{
    return SqliteMethods::IsLibraryFile(path) ? Access::ReadOnly : Access::ReadWriteCreate;
}

bool hasFurtherStatement(const Connection& connection, const Statement& first)
{
    // Preparing runs nothing; anything other than blanks, semicolons and comments
    // after the first statement counts as a further statement.
    std::string rest = first.tail();
    while (rest.find_first_not_of(" \t\r\n;") != std::string::npos) {
        Statement next(connection, rest);
        if (!next.prepared() || next.ok())
            return true;
        if (next.tail().size() >= rest.size())
            return true;
        rest = next.tail();
    }
    return false;
}

std::string upperAscii(std::string text)
{
    for (char& c : text) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

}  // namespace dolvi::sql
