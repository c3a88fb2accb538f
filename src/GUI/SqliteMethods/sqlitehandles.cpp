#include "GUI/SqliteMethods/sqlitehandles.h"

#include "GUI/SqliteMethods/sqlitemethods.h"

#include <algorithm>
#include <limits>

namespace dolvi::sql {

std::string quotedPath(const std::string& text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    out += '"';
    return out;
}

namespace {

// Tables of a library file that no operation reads; every other table is read
// (the device and option tables, and the device groups).
bool unreadLibraryTable(const std::string& upperName)
{
    return upperName == "SQLITE_SEQUENCE" || upperName == "OPTIONS_BACKUP" || upperName == "PARAMETERS" ||
           upperName == "OPTIONSHARD_BACKUP";
}

bool libraryMainTable(const std::string& upperName)
{
    return upperName == "FULL_TABLE" || upperName == "OPTIONS" || upperName == "OPTIONS_HARD";
}

// Tables the product reads and writes in the parameters and project databases.
bool writableTable(const std::string& upperName)
{
    static const char* const kTables[] = {"PARAMETERS", "DEVICES",     "ASSIGNMENTS",   "EQUIPMENTASSIGNMENTS",
                                          "KITS",       "KITSDEVICES", "KITSADDITIONAL"};
    for (const char* table : kTables)
        if (upperName == table)
            return true;
    return false;
}

bool isVirtual(const std::string& sql)
{
    const std::string text = upperAscii(sql);
    const size_t start = text.find_first_not_of(" \t\r\n");
    return start != std::string::npos && text.compare(start, 20, "CREATE VIRTUAL TABLE") == 0;
}

struct SchemaEntry {
    std::string type;
    std::string name;
    std::string table;
    std::string sql;
};

}  // namespace

Connection::Connection(const std::string& path, Access access) : path_(path), kind_(kindOf(path))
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
    sqlite3_limit(db_, SQLITE_LIMIT_LENGTH, kLongestValueBytes);
    sqlite3_progress_handler(db_, kStepPeriod, &Connection::progress, this);
}

void Connection::startQuery(Reads reads) const
{
    timedOut_ = false;
    periods_ = 0;
    budget_ = reads == Reads::WholeRows ? wholeRowBudget_ : stepBudget_;
}

int Connection::progress(void* connection)
{
    auto* self = static_cast<Connection*>(connection);
    ++self->periods_;
    if (self->periods_ * kStepPeriod <= self->budget_)
        return 0;
    self->timedOut_ = true;
    return 1;  // the step in progress fails with SQLITE_INTERRUPT
}

bool Connection::admit() const
{
    if (!ok_)
        return false;
    if (!checked_) {
        checked_ = true;
        refusal_ = checkSchema();
    }
    return refusal_.empty() && !checkFailed_;
}

std::string Connection::checkSchema() const
{
    auto fail = [this]() -> std::string {
        const int code = sqlite3_errcode(db_);
        checkBusy_ = code == SQLITE_BUSY || code == SQLITE_LOCKED;
        checkError_ = error();
        checkFailed_ = true;
        return {};
    };
    // Runs one schema statement, handing each row to row; false on failure.
    auto each = [this](const std::string& sql, auto&& row) {
        startQuery();
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &st, nullptr) != SQLITE_OK) {
            sqlite3_finalize(st);
            return false;
        }
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW)
            row(st);
        sqlite3_finalize(st);
        return rc == SQLITE_DONE;
    };

    long long pages = 0;
    long long pageSize = 0;
    if (!each("PRAGMA page_count", [&](sqlite3_stmt* st) { pages = sqlite3_column_int64(st, 0); }) ||
        !each("PRAGMA page_size", [&](sqlite3_stmt* st) { pageSize = sqlite3_column_int64(st, 0); }))
        return fail();
    fileBytes_ = pages * pageSize;
    // Per 4 KiB, whatever the page size: a larger page holds more rows.
    const long long units = (fileBytes_ + 4095) / 4096;
    stepBudget_ = kStepFloor + kStepsPerPage * units;
    keptLimit_ = kKeptFloorBytes + kKeptPerFileByte * fileBytes_;

    std::vector<SchemaEntry> entries;
    if (!each("SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY name", [&](sqlite3_stmt* st) {
            entries.push_back({columnText(st, 0), columnText(st, 1), columnText(st, 2), columnText(st, 3)});
        }))
        return fail();

    const bool library = kind_ == FileKind::Library;
    const std::string lead = library ? "The library file " + quotedPath(path_) + " cannot be read: its "
                                     : "The database " + quotedPath(path_) + " is not used: its table ";
    const std::string tail = library ? "; a library keeps its devices and options in tables."
                                     : ". Nothing was read from it or written to it.";
    // The device and option tables are named first: they are what a library is.
    if (library)
        std::stable_partition(entries.begin(), entries.end(),
                              [](const SchemaEntry& e) { return libraryMainTable(upperAscii(e.name)); });
    // The widest table: every table counts, since the whole-file check reads
    // them all. A virtual table has no rows of its own in the file.
    for (const SchemaEntry& e : entries) {
        if (e.type != "table" || isVirtual(e.sql))
            continue;
        long long columns = 0;
        if (!each("PRAGMA table_xinfo(" + SqliteMethods::QuoteIdentifier(e.name) + ")",
                  [&](sqlite3_stmt*) { ++columns; }))
            return fail();
        widestTable_ = std::max(widestTable_, columns);
    }
    // Saturated: no file is that large, but the product must not wrap.
    const long long perUnit = widestTable_ * kRowsPer4KiB * kStepsPerColumn;
    wholeRowBudget_ = units > (std::numeric_limits<long long>::max() - stepBudget_) / std::max(perUnit, 1LL)
                          ? std::numeric_limits<long long>::max()
                          : stepBudget_ + perUnit * units;

    for (const SchemaEntry& e : entries) {
        const std::string name = upperAscii(e.name);
        if (e.type != "table") {
            // A view or an index in the place of a table the product reads: a
            // view runs whatever query it holds, which may never end. A trigger
            // runs inside the product's own writes, where no budget holds.
            if (library && libraryMainTable(name) && (e.type == "view" || e.type == "index"))
                return lead + e.name + " is " + (e.type == "view" ? "a view" : "an index") +
                       ", not an ordinary table" + tail;
            if (!library && writableTable(name) && e.type == "view")
                return lead + e.name + " is a view, not an ordinary table" + tail;
            if (!library && e.type == "trigger" && writableTable(upperAscii(e.table)))
                return lead + e.table + " carries a trigger (" + e.name +
                       ") that would run inside the plug-in's own changes" + tail;
            continue;
        }
        if (library ? unreadLibraryTable(name) : !writableTable(name))
            continue;
        // A virtual table shows as a table: only its text tells it.
        if (isVirtual(e.sql))
            return lead + e.name + " is a virtual table, not an ordinary table" + tail;
        std::string generated;
        if (!each("PRAGMA table_xinfo(" + SqliteMethods::QuoteIdentifier(e.name) + ")", [&](sqlite3_stmt* st) {
                if (generated.empty() && sqlite3_column_int(st, 6) != 0)
                    generated = columnText(st, 1);
            }))
            return fail();
        if (!generated.empty())
            return lead + e.name + " has a generated column (" + generated +
                   "), computed anew at every read, not a stored value" + tail;
    }
    startQuery();
    return {};
}

bool Connection::exec(const std::string& sql, std::string* message) const
{
    std::string rest = sql;
    while (rest.find_first_not_of(" \t\r\n;") != std::string::npos) {
        Statement st(*this, rest);
        int rc = st.prepared() ? SQLITE_DONE : SQLITE_ERROR;
        if (st.ok()) {
            while ((rc = st.step()) == SQLITE_ROW) {
            }
        }
        if (rc != SQLITE_DONE) {
            if (message)
                *message = error();
            return false;
        }
        if (st.tail().size() >= rest.size())
            break;
        rest = st.tail();
    }
    return true;
}

bool Connection::busy() const
{
    if (!db_)
        return false;
    if (checkBusy_)
        return true;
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
    if (!refusal_.empty())
        return refusal_;
    if (checkFailed_)
        return checkError_;
    if (!db_)
        return "unable to open database file";
    if (sqlite3_errcode(db_) == SQLITE_TOOBIG)
        return "the file " + quotedPath(path_) + " holds a value or row longer than " +
               std::to_string(kLongestValueBytes / (1024 * 1024)) + " MiB, the longest the plug-in reads";
    return sqlite3_errmsg(db_);
}

Statement::Statement(const Connection& connection, const std::string& sql, Reads reads)
    : connection_(&connection), db_(connection.get()), reads_(reads)
{
    // A file refused by its schema check runs nothing at all.
    if (!connection.ok() || !connection.admit())
        return;
    connection.startQuery(reads);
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
    // The first step of a run starts the query's count; the steps that follow
    // give its further rows within the same budget.
    if (!sqlite3_stmt_busy(stmt_))
        connection_->startQuery(reads_);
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

long long rowBytes(sqlite3_stmt* st)
{
    long long bytes = 0;
    const int count = sqlite3_column_count(st);
    for (int i = 0; i < count; ++i) {
        // A number is counted as the text it turns into (a real as the longest), without
        // turning it: a reader may still want its stored type.
        switch (sqlite3_column_type(st, i)) {
        case SQLITE_NULL:
            break;
        case SQLITE_INTEGER: {
            const sqlite3_int64 v = sqlite3_column_int64(st, i);
            bytes += v < 0 ? 2 : 1;
            for (sqlite3_int64 rest = v / 10; rest != 0; rest /= 10)
                ++bytes;
            break;
        }
        case SQLITE_FLOAT:
            bytes += 24;
            break;
        default:
            bytes += sqlite3_column_bytes(st, i);
        }
    }
    return bytes;
}

FileKind kindOf(const std::string& path)
{
    return SqliteMethods::IsLibraryFile(path) ? FileKind::Library : FileKind::Writable;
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
