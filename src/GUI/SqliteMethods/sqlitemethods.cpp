// Device library: the manufacturer library files and the helpers every database
// read of SqliteMethods shares.
#include "GUI/SqliteMethods/sqlitemethods.h"

#include "GUI/SqliteMethods/sqlitehandles.h"

#include <QComboBox>
#include <QItemSelectionModel>
#include <QDir>
#include <QListView>
#include <QStandardItem>
#include <QStandardItemModel>
#include <QStringListModel>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <optional>
#include <set>
#include <system_error>

using dolvi::sql::Access;
using dolvi::sql::Connection;
using dolvi::sql::Statement;
using dolvi::sql::readRows;
using dolvi::sql::quotedPath;
using dolvi::sql::upperAscii;

std::map<std::string, std::string> SqliteMethods::_searchEverywhere;

namespace {

// A name that stays inside its folder as one file name: not "." or "..", and
// without a path separator or a NUL (which would cut the name short). Dots
// inside a name ("Acme..Pro") are ordinary characters.
bool isPlainFileName(const std::string& name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    return name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

// The file as the whole-file check saw it: path, size and modification time.
// Empty when the file cannot be looked at.
std::string stampOf(const std::string& path)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    if (ec)
        return {};
    const auto time = fs::last_write_time(path, ec);
    if (ec)
        return {};
    return path + '\n' + std::to_string(size) + '\n' + std::to_string(time.time_since_epoch().count());
}

// The verdicts of the whole-file check while the host runs, by stamp: "" for a
// sound file, else what the user is told. Checking a large file costs seconds,
// and the file does not change unless its stamp does.
std::map<std::string, std::string>& verdicts()
{
    static std::map<std::string, std::string> known;
    return known;
}

std::optional<std::string> knownVerdict(const std::string& stamp)
{
    if (stamp.empty())
        return std::nullopt;
    const auto found = verdicts().find(stamp);
    if (found == verdicts().end())
        return std::nullopt;
    return found->second;
}

void rememberVerdict(const std::string& stamp, const std::string& verdict)
{
    if (!stamp.empty())
        verdicts()[stamp] = verdict;
}

// True when a column of the current row is NULL.
bool anyNull(const Statement& st)
{
    const int count = sqlite3_column_count(st.get());
    for (int i = 0; i < count; ++i) {
        if (sqlite3_column_type(st.get(), i) == SQLITE_NULL)
            return true;
    }
    return false;
}

// One row of Options_Hard or Options, read by column name.
HardOption hardOptionOf(sqlite3_stmt* st)
{
    HardOption o;
    o.Manufacturer = SqliteMethods::GetColumnText(st, "Manufacturer");
    o.Model = SqliteMethods::GetColumnText(st, "Model");
    o.INs = SqliteMethods::GetColumnText(st, "INs");
    o.OUTs = SqliteMethods::GetColumnText(st, "OUTs");
    o.Comment = SqliteMethods::GetColumnText(st, "Comment");
    o.Power = SqliteMethods::GetColumnText(st, "Power");
    o.OptName = SqliteMethods::GetColumnText(st, "OptName");
    return o;
}

SoftOption softOptionOf(sqlite3_stmt* st)
{
    SoftOption o;
    o.Manufacturer = SqliteMethods::GetColumnText(st, "Manufacturer");
    o.Model = SqliteMethods::GetColumnText(st, "Model");
    o.Comment = SqliteMethods::GetColumnText(st, "Comment");
    o.OptName = SqliteMethods::GetColumnText(st, "OptName");
    return o;
}

// The eleven device columns, read from one table of a library file.
std::string deviceQuery(const std::string& table)
{
    return "SELECT Manuf, Mod, Sysname, INs, OUTs, Power, Options, Type, Options_Hard, User, Comment FROM " +
           SqliteMethods::QuoteIdentifier(table) + " WHERE upper(Model) = ?1";
}

// The device of the current row of deviceQuery's statement.
Device deviceOf(const Statement& st)
{
    Device device;
    device.Manuf = st.text(0);
    device.Mod = st.text(1);
    device.Sysname = st.text(2);
    device.INs = st.text(3);
    device.OUTs = st.text(4);
    device.Power = SqliteMethods::GetDouble(st.text(5), 0);
    device.Options = st.text(6);
    device.Type = st.text(7);
    device.Options_Hard = st.text(8);
    device.User = st.text(9);
    device.Comment = st.text(10);
    return device;
}

const char* const kModelSearch =
    "SELECT Model FROM Full_Table WHERE upper(Model) LIKE '%' || ?1 || '%' ORDER BY Model";

}  // namespace

std::string SqliteMethods::LibraryFolder()
{
    return (QDir::homePath() + QStringLiteral("/Library/Application Support/DOLVI/Databases")).toStdString();
}

std::string SqliteMethods::ParametersDatabasePath()
{
    return LibraryFolder() + "/Parameters.sqlite3";
}

std::string SqliteMethods::GetDatabasePath(const std::string& manufacturer)
{
    if (!isPlainFileName(manufacturer))
        return {};
    // Joined as text, never through QDir::filePath: that keeps a name that looks
    // absolute (":Evil" is a resource path to Qt, "C:x" a drive on Windows) as it
    // stands, and SQLite would then open it in the working folder.
    return LibraryFolder() + "/" + manufacturer + ".xml";
}

bool SqliteMethods::IsLibraryFile(const std::string& path)
{
    if (path.size() < 4)
        return false;
    return upperAscii(path.substr(path.size() - 4)) == ".XML";
}

std::string SqliteMethods::QuoteIdentifier(const std::string& name)
{
    std::string out = "\"";
    for (char c : name) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
    return out;
}

std::string SqliteMethods::GetColumnText(sqlite3_stmt* statement, const std::string& column)
{
    if (!statement)
        return {};
    const int count = sqlite3_column_count(statement);
    for (int i = 0; i < count; ++i) {
        const char* name = sqlite3_column_name(statement, i);
        if (name && column == name)
            return dolvi::sql::columnText(statement, i);
    }
    return {};
}

double SqliteMethods::GetDouble(const std::string& text, double defaultValue)
{
    std::string s = text;
    for (char& c : s) {
        if (c == ',')
            c = '.';
    }
    // Parsed independently of the process locale, which the host may have set to
    // one with a decimal comma.
    const char* first = s.c_str();
    const char* last = first + s.size();
    while (first < last && (*first == ' ' || (*first >= '\t' && *first <= '\r')))
        ++first;
    // One sign at most: from_chars reads a '-' itself, so after a '+' only a digit
    // or a decimal point may follow ("+-5" is not a number).
    if (first < last && *first == '+') {
        ++first;
        if (first < last && *first == '-')
            return defaultValue;
    }
    double value = 0;
    const auto [end, ec] = std::from_chars(first, last, value, std::chars_format::general);
    if (ec != std::errc() || end == first || !std::isfinite(value))
        return defaultValue;
    return value;
}

std::vector<std::string> SqliteMethods::ReturnList(const std::string& path, const std::string& sql,
                                                   const std::string& column)
{
    return ReturnList(path, sql, {}, column);
}

std::vector<std::string> SqliteMethods::ReturnList(const std::string& path, const std::string& sql,
                                                   const SqlValues& values, const std::string& column,
                                                   bool* timedOut)
{
    if (timedOut)
        *timedOut = false;
    std::string file = path;
    const std::string prefix = "Data Source=";
    if (file.compare(0, prefix.size(), prefix) == 0)
        file.erase(0, prefix.size());

    std::error_code ec;
    std::filesystem::path parent = std::filesystem::path(file).parent_path();
    if (!file.empty() && !parent.empty() && !std::filesystem::is_directory(parent, ec)) {
        std::cerr << "Error: Directory does not exist: " << quotedPath(parent.string()) << std::endl;
        return {};
    }

    // A reader: it never writes and never creates, whatever file it is given.
    Connection db(file, Access::ReadOnly);
    if (!db.ok()) {
        std::cerr << "Can't open database: " << db.error() << std::endl;
        return {};
    }
    dolvi::sql::ReadFailure failure = dolvi::sql::ReadFailure::None;
    std::vector<std::string> result = readRows<std::string>(
        db, sql, values, [&](sqlite3_stmt* st) { return GetColumnText(st, column); }, &failure);
    if (timedOut)
        *timedOut = db.timedOut();
    if (db.timedOut()) {
        std::cerr << LibraryTimeoutMessage(file) << std::endl;
        return {};
    }
    switch (failure) {
    case dolvi::sql::ReadFailure::None:
        break;
    case dolvi::sql::ReadFailure::Prepare:
        std::cerr << "SQL prepare error: " << db.error() << std::endl;
        break;
    case dolvi::sql::ReadFailure::Bind:
        std::cerr << "SQL prepare error: " << "the statement does not take " << values.size() << " values"
                  << std::endl;
        break;
    case dolvi::sql::ReadFailure::Step:
        std::cerr << "SQL step error: " << db.error() << std::endl;
        break;
    }
    return result;
}

std::vector<HardOption> SqliteMethods::GetHardOptions(const std::string& manufacturer, const std::string& model)
{
    Connection db(GetDatabasePath(manufacturer), Access::ReadOnly);
    if (!db.ok()) {
        std::cerr << "Cannot open database: " << db.error() << std::endl;
        return {};
    }
    return readRows<HardOption>(db,
                                "SELECT * FROM Options_Hard WHERE upper(Manufacturer) = upper(?1) AND "
                                "upper(Model) = upper(?2) ORDER BY Manufacturer;",
                                {manufacturer, model}, hardOptionOf);
}

std::vector<SoftOption> SqliteMethods::GetSoftOptions(const std::string& manufacturer, const std::string& model)
{
    Connection db(GetDatabasePath(manufacturer), Access::ReadOnly);
    return readRows<SoftOption>(db,
                                "SELECT * FROM Options WHERE upper(Manufacturer) = upper(?1) AND "
                                "upper(Model) = upper(?2) ORDER BY Manufacturer;",
                                {manufacturer, model}, softOptionOf);
}

HardOption SqliteMethods::GetHardOption(const std::string& manufacturer, const std::string& optionName)
{
    Connection db(GetDatabasePath(manufacturer), Access::ReadOnly);
    Statement st(db, "SELECT * FROM Options_Hard WHERE upper(OptName) = upper(?1);");
    if (!st.ok() || !st.bind({optionName}) || st.step() != SQLITE_ROW)
        return HardOption();
    return hardOptionOf(st.get());
}

SoftOption SqliteMethods::GetSoftOption(const std::string& manufacturer, const std::string& optionName)
{
    Connection db(GetDatabasePath(manufacturer), Access::ReadOnly);
    Statement st(db, "SELECT * FROM Options WHERE upper(OptName) = upper(?1);");
    if (!st.ok() || !st.bind({optionName}) || st.step() != SQLITE_ROW)
        return SoftOption();
    return softOptionOf(st.get());
}

Device SqliteMethods::GetDeviceInfo(const std::string&, const std::string& table, const std::string& manufacturer,
                                    const std::string& model)
{
    Connection db(GetDatabasePath(manufacturer), Access::ReadOnly);
    // Each field is read from its own column, so a value holding any character
    // (a '?' included) comes back exactly as stored. A row with any of the eleven
    // columns NULL is an incomplete library entry and gives the default device.
    Statement st(db, deviceQuery(table));
    if (!st.ok() || !st.bind({upperAscii(model)}) || st.step() != SQLITE_ROW || anyNull(st))
        return Device();
    return deviceOf(st);
}

Device SqliteMethods::ReadDevice(const std::string& manufacturer, const std::string& model, std::string& problem)
{
    problem.clear();
    const std::string path = GetDatabasePath(manufacturer);
    {
        Connection db(path, Access::ReadOnly);
        Statement st(db, deviceQuery("Full_Table"));
        if (st.ok() && st.bind({upperAscii(model)})) {
            if (st.step() == SQLITE_ROW && !anyNull(st))
                return deviceOf(st);
            // Asking again would wait as long once more.
            if (db.timedOut()) {
                problem = manufacturer + " " + model + " cannot be read from the library: " +
                          LibraryTimeoutMessage(path);
                return Device();
            }
        }
    }
    problem = DeviceReadProblem(manufacturer, model);
    return Device();
}

std::string SqliteMethods::LibraryTimeoutMessage(const std::string& path)
{
    return "The library file " + quotedPath(path) +
           " is not read: a query on it went past the work or the memory that a library of its size needs.";
}

std::string SqliteMethods::LibraryFileProblem(const std::string& manufacturer)
{
    const std::string path = GetDatabasePath(manufacturer);
    if (path.empty())
        return "The library file of \"" + manufacturer +
               "\" is not read: a manufacturer's name must be a plain file name, without \"/\" or \"\\\", so "
               "that no name read from a drawing can reach a file outside the library folder.";
    const std::string lead = "The library file " + quotedPath(path) + " cannot be read: ";
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return lead + "it does not exist or is not a file.";
    if (std::filesystem::file_size(path, ec) == 0 && !ec)
        return lead + "the file is empty.";
    Connection db(path, Access::ReadOnly);
    if (!db.ok())
        return lead + db.error() + ".";
    // The schema first, which costs nothing: a view, a virtual table or a
    // generated column in a table that is read is refused before any row is.
    const std::string stamp = stampOf(path);
    if (!db.admit()) {
        if (db.refused())
            return db.error();
        // A schema that cannot be read is the file's verdict too.
        const std::string verdict = lead + db.error() + ".";
        if (!db.busy())
            rememberVerdict(stamp, verdict);
        return verdict;
    }
    // Then the whole file, once while the host runs: a truncated file is found
    // here and not by whichever later read reaches its missing pages.
    if (const std::optional<std::string> known = knownVerdict(stamp))
        return *known;
    std::string verdict;
    {
        Statement check(db, "PRAGMA quick_check", dolvi::sql::Reads::WholeRows);
        const int rc = check.ok() ? check.step() : SQLITE_ERROR;
        if (rc == SQLITE_ROW) {
            if (check.text(0) != "ok")
                verdict = lead + "the file is damaged (" + check.text(0) + ").";
        } else {
            verdict = db.timedOut() ? LibraryTimeoutMessage(path) : lead + db.error() + ".";
        }
    }
    // A lock another program held says nothing about the file.
    if (!db.busy())
        rememberVerdict(stamp, verdict);
    return verdict;
}

std::string SqliteMethods::LibraryCheckNotice(const std::string& manufacturer)
{
    const std::string path = GetDatabasePath(manufacturer);
    std::error_code ec;
    if (path.empty() || !std::filesystem::is_regular_file(path, ec))
        return {};
    const auto size = std::filesystem::file_size(path, ec);
    if (ec || size <= kCheckNoticeBytes || knownVerdict(stampOf(path)))
        return {};
    return "Checking the library file " + quotedPath(path) + " (" + std::to_string(size / (1024 * 1024)) + " MiB)";
}

std::optional<std::string> SqliteMethods::KnownLibraryProblem(const std::string& path)
{
    return knownVerdict(stampOf(path));
}

std::string SqliteMethods::DeviceReadProblem(const std::string& manufacturer, const std::string& model)
{
    const std::string lead = manufacturer + " " + model + " cannot be read from the library: ";
    const std::string file = LibraryFileProblem(manufacturer);
    if (!file.empty())
        return lead + file;
    Connection db(GetDatabasePath(manufacturer), Access::ReadOnly);
    Statement st(db, deviceQuery("Full_Table"));
    if (!st.ok())
        return lead + "its device table does not read (" + db.error() + ").";
    if (!st.bind({upperAscii(model)}))
        return lead + db.error() + ".";
    const int rc = st.step();
    if (rc == SQLITE_DONE)
        return lead + "the library has no row of this model.";
    if (rc != SQLITE_ROW)
        return lead + (db.timedOut() ? LibraryTimeoutMessage(GetDatabasePath(manufacturer)) : db.error() + ".");
    for (int i = 0; i < sqlite3_column_count(st.get()); ++i) {
        if (sqlite3_column_type(st.get(), i) == SQLITE_NULL)
            return lead + "its row has no value in the column " + sqlite3_column_name(st.get(), i) + ".";
    }
    return {};
}

Dimensions SqliteMethods::GetDeviceDimensions(const std::string&, const std::string& table,
                                              const std::string& manufacturer, const std::string& model)
{
    Dimensions d;
    Connection db(GetDatabasePath(manufacturer), Access::ReadOnly);
    // A NULL dimension gives zeros for all three (an empty text reads as 0 alone),
    // as the equipment list reads sizes in bulk.
    Statement st(db, "SELECT Width, Height, Depth FROM " + QuoteIdentifier(table) + " WHERE upper(Model) = ?1");
    if (!st.ok() || !st.bind({upperAscii(model)}) || st.step() != SQLITE_ROW || anyNull(st))
        return d;
    d.Width = GetDouble(st.text(0), 0);
    d.Height = GetDouble(st.text(1), 0);
    d.Depth = GetDouble(st.text(2), 0);
    return d;
}

void SqliteMethods::GetDatabaseCache(std::vector<DeviceCache>& devices, std::vector<OptionCache>& options)
{
    devices.clear();
    options.clear();
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path folder = fs::absolute(fs::path(LibraryFolder()), ec);
    if (ec)
        return;
    fs::directory_iterator it(folder, ec);
    if (ec)
        return;
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec)
            break;
        const fs::path file = it->path();
        if (file.extension() != ".xml")
            continue;
        // One connection per file for its three tables. A file whose query was
        // stopped, or that holds a value past the longest length, is not read:
        // its rows read so far are dropped.
        const size_t devicesBefore = devices.size();
        const size_t optionsBefore = options.size();
        Connection db(file.string(), Access::ReadOnly);
        bool timedOut = false;
        for (DeviceCache& row : readRows<DeviceCache>(db, "SELECT * FROM Full_Table", {}, [](sqlite3_stmt* st) {
                 return DeviceCache{GetColumnText(st, "Manufacturer"), GetColumnText(st, "Model"),
                                    GetColumnText(st, "Comment")};
             }, nullptr, dolvi::sql::Reads::WholeRows))
            devices.push_back(std::move(row));
        auto stopped = [&db] { return db.timedOut() || sqlite3_errcode(db.get()) == SQLITE_TOOBIG; };
        timedOut = stopped();
        for (const char* sql : {"SELECT * FROM Options", "SELECT * FROM Options_Hard"}) {
            if (timedOut)
                break;
            for (OptionCache& row : readRows<OptionCache>(db, sql, {}, [](sqlite3_stmt* st) {
                     return OptionCache{GetColumnText(st, "Manufacturer"), GetColumnText(st, "Model"),
                                        GetColumnText(st, "OptName"), GetColumnText(st, "Comment")};
                 }, nullptr, dolvi::sql::Reads::WholeRows))
                options.push_back(std::move(row));
            timedOut = stopped();
        }
        if (timedOut) {
            std::cerr << (db.timedOut() ? LibraryTimeoutMessage(file.string()) : db.error()) << std::endl;
            devices.resize(devicesBefore);
            options.resize(optionsBefore);
        }
    }
}

namespace {

// The problems the search over all libraries has said while the host runs.
std::set<std::string>& saidInSearch()
{
    static std::set<std::string> said;
    return said;
}

// The hits of one library in the search over all of them. The search never
// checks a whole file itself, which may take seconds for each: a file is left
// out when its schema is refused, when the whole-file check found it unsound,
// or when its query is stopped; problem then says why.
std::vector<std::string> searchLibrary(const std::string& path, const std::string& pattern, std::string& problem)
{
    if (const std::optional<std::string> known = knownVerdict(stampOf(path)); known && !known->empty()) {
        problem = *known;
        return {};
    }
    const Connection db(path, Access::ReadOnly);
    if (!db.ok()) {
        std::cerr << "Can't open database: " << db.error() << std::endl;
        return {};
    }
    if (!db.admit()) {
        // Refused by its schema, or a schema that cannot be read at all.
        if (db.refused())
            problem = db.error();
        else if (!db.busy())
            problem = "The library file " + quotedPath(path) + " cannot be read: " + db.error() + ".";
        else
            std::cerr << "SQL prepare error: " << db.error() << std::endl;
        return {};
    }
    dolvi::sql::ReadFailure failure = dolvi::sql::ReadFailure::None;
    std::vector<std::string> hits = readRows<std::string>(
        db, kModelSearch, {pattern}, [](sqlite3_stmt* st) { return SqliteMethods::GetColumnText(st, "Model"); },
        &failure);
    if (db.timedOut()) {
        problem = SqliteMethods::LibraryTimeoutMessage(path);
        return {};
    }
    if (failure == dolvi::sql::ReadFailure::Step && sqlite3_errcode(db.get()) == SQLITE_TOOBIG) {
        problem = "The library file " + quotedPath(path) + " cannot be read: " + db.error() + ".";
        return {};
    }
    if (failure != dolvi::sql::ReadFailure::None)
        std::cerr << "SQL step error: " << db.error() << std::endl;
    return hits;
}

// Shows a search's hits in the view and frees the hits it showed before, with
// the selection model the view made for them: every keystroke searches, and
// what is left parented to the view lives as long as the window.
void ShowHits(QListView* view, QAbstractItemModel* hits)
{
    QAbstractItemModel* previous = view->model();
    QItemSelectionModel* previousSelection = view->selectionModel();
    view->setModel(hits);
    if (previous && previous != hits && previous->parent() == view)
        previous->deleteLater();
    if (previousSelection && previousSelection != view->selectionModel() && previousSelection->parent() == view)
        previousSelection->deleteLater();
}

}  // namespace

void SqliteMethods::GetModelsFromFull(const std::string& search, QComboBox* combo, QListView* view,
                                      std::string* problems)
{
    if (problems)
        problems->clear();
    if (!view)
        return;
    try {
        const std::string path = combo ? GetDatabasePath(combo->currentText().toStdString()) : std::string();
        bool timedOut = false;
        const std::vector<std::string> hits = ReturnList(path, kModelSearch, {upperAscii(search)}, "Model", &timedOut);
        if (timedOut && problems)
            *problems = LibraryTimeoutMessage(path);
        QStringList list;
        list.reserve(static_cast<qsizetype>(hits.size()));
        for (const std::string& hit : hits)
            list.append(QString::fromStdString(hit));
        ShowHits(view, new QStringListModel(list, view));
    } catch (...) {
        ShowHits(view, new QStringListModel(view));
    }
}

void SqliteMethods::GetModelsFromAllDatabases(const std::string& search, QComboBox* combo, QListView* view,
                                              std::string* problems)
{
    if (problems)
        problems->clear();
    if (!view)
        return;
    try {
        _searchEverywhere.clear();
        std::vector<std::pair<std::string, std::string>> hits;
        const std::string pattern = upperAscii(search);
        const int count = combo ? combo->count() : 0;
        for (int i = 0; i < count; ++i) {
            const std::string name = combo->itemText(i).toStdString();
            if (name == "Parameters")
                continue;
            try {
                const std::string path = GetDatabasePath(name);
                if (path.empty())
                    continue;
                std::string problem;
                for (const std::string& hit : searchLibrary(path, pattern, problem)) {
                    _searchEverywhere[hit] = name;
                    hits.emplace_back(hit, name);
                }
                // Each refused file is said once while the host runs, not at
                // every key typed.
                if (!problem.empty() && saidInSearch().insert(stampOf(path) + '\n' + problem).second && problems)
                    *problems += (problems->empty() ? "" : "\n") + problem;
            } catch (...) {
                // One manufacturer's failure leaves the others' hits in place.
            }
        }
        auto* model = new QStandardItemModel(view);
        for (const auto& [hit, maker] : hits) {
            // The maker travels with the hit: two makers may list the same model.
            auto* item = new QStandardItem(QString::fromStdString(hit));
            item->setData(QString::fromStdString(maker), Qt::UserRole);
            model->appendRow(item);
        }
        ShowHits(view, model);
    } catch (...) {
        ShowHits(view, new QStandardItemModel(view));
    }
}

std::string SqliteMethods::GetInfoSQLite(const std::string& name, const std::string& sql)
{
    // The name chooses a file: one that is not a plain file name could reach
    // outside the shared folder.
    if (!isPlainFileName(name))
        return {};
    const std::string path = "C:/Users/Public/SharedLibrary/" + name + ".db";
    std::error_code ec;
    if (!std::filesystem::is_regular_file(std::filesystem::path(path), ec))
        return {};
    Connection db(path, Access::ReadOnly);
    Statement st(db, sql);
    if (!st.ok() || st.step() != SQLITE_ROW)
        return {};
    return st.text(0);
}
