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
    if (!ok_) {
        openError_ = db_ ? sqlite3_errmsg(db_) : "out of memory";
        return;
    }
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    limited_ = isLimited(path, access);
    if (limited_) {
        // Asked every hundred virtual machine steps: a step may be a costly
        // function over a large value (a computed column), so a longer period
        // could overrun the deadline by seconds; reading the clock this often
        // costs a few percent.
        startQuery();
        sqlite3_progress_handler(db_, 100, &Connection::progress, this);
    }
}

void Connection::startQuery() const
{
    timedOut_ = false;
    if (limited_)
        deadline_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLibraryQueryLimitMs);
}

int Connection::progress(void* connection)
{
    auto* self = static_cast<Connection*>(connection);
    if (std::chrono::steady_clock::now() < self->deadline_)
        return 0;
    self->timedOut_ = true;
    return 1;  // the step in progress fails with SQLITE_INTERRUPT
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

Statement::Statement(const Connection& connection, const std::string& sql)
    : connection_(&connection), db_(connection.get())
{
    if (!connection.ok())
        return;
    connection.startQuery();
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
    if (!stmt_)
        return SQLITE_MISUSE;
    // The first step of a run starts the query's time; the steps that follow
    // give its further rows within the same time.
    if (!sqlite3_stmt_busy(stmt_))
        connection_->startQuery();
    return sqlite3_step(stmt_);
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

bool isLimited(const std::string& path, Access access)
{
    return access == Access::ReadOnly && SqliteMethods::IsLibraryFile(path);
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
