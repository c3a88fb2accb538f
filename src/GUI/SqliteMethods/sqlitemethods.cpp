// Device library: the manufacturer library files and the helpers every database
// read of SqliteMethods shares.
#include "GUI/SqliteMethods/sqlitemethods.h"

#include "GUI/SqliteMethods/modelnamelist.h"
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

// A search matches the first ModelNameList::kShownCharacters characters of each
// name and reads one more, which tells a name cut. The table is read in its
// stored order, never through an index, as a cut row is read back; the hits
// are sorted afterwards by the Model column's collation.
const char* const kModelSearch =
    "SELECT substr(Model, 1, 257) AS Model FROM Full_Table NOT INDEXED WHERE upper(substr(Model, 1, 256)) LIKE "
    "'%' || ?1 || '%'";
static_assert(ModelNameList::kShownCharacters == 256, "the search's SQL cuts names at 256 characters");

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

// What became of one library file in a search or a group's listing.
enum class Listed {
    Whole,    // every name it gave is in the list
    Refused,  // left out; problem says why
    Stopped,  // the action's kept text passed its bound: the names before are listed
};

// Reads the names of st's rows into list for the maker. kept counts what the
// whole action keeps, against budget; a file's own rows stay within what one
// read of it may keep, else its rows are dropped and it is refused.
Listed readNames(const Connection& db, Statement& st, ModelNameList& list, int maker, long long& kept,
                 long long budget, std::string& problem)
{
    const int before = list.rowCount();
    long long keptHere = 0;
    long long added = 0;
    int rc;
    while ((rc = st.step()) == SQLITE_ROW) {
        const long long bytes = dolvi::sql::rowBytes(st.get());
        keptHere += bytes;
        if (keptHere > db.keptLimit()) {
            db.stopForSize();
            break;
        }
        if (kept + bytes > budget)
            return Listed::Stopped;
        kept += bytes;
        added += bytes;
        list.AddName(maker, st.text(0), sqlite3_column_type(st.get(), 0) == SQLITE_BLOB);
    }
    if (rc == SQLITE_DONE)
        return Listed::Whole;
    if (db.timedOut() || sqlite3_errcode(db.get()) == SQLITE_TOOBIG) {
        kept -= added;
        list.DropFrom(before);
        problem = db.timedOut() ? SqliteMethods::LibraryTimeoutMessage(db.path())
                                : "The library file " + quotedPath(db.path()) + " cannot be read: " + db.error() + ".";
        return Listed::Refused;
    }
    // A file damaged past its schema gives what it can; its whole-file check
    // tells the user when its maker is chosen.
    std::cerr << "SQL step error: " << db.error() << std::endl;
    return Listed::Whole;
}

// The hits of one library in a search, added to list. A search never checks
// a whole file itself, which may take seconds for each: a file is left out
// when it is not a file, when its schema is refused, when the whole-file check
// found it unsound, or when its query cannot run or is stopped; problem then
// says why.
Listed searchLibrary(const std::string& path, const std::string& pattern, ModelNameList& list, int maker,
                     long long& kept, long long& budget, std::string& problem)
{
    const std::string lead = "The library file " + quotedPath(path) + " cannot be read: ";
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        problem = lead + "it does not exist or is not a file.";
        return Listed::Refused;
    }
    if (const std::optional<std::string> known = knownVerdict(stampOf(path)); known && !known->empty()) {
        problem = *known;
        return Listed::Refused;
    }
    const Connection db(path, Access::ReadOnly);
    if (!db.ok()) {
        problem = lead + db.error() + ".";
        return Listed::Refused;
    }
    if (!db.admit()) {
        // Refused by its schema, or a schema that cannot be read at all.
        if (db.refused())
            problem = db.error();
        else if (!db.busy())
            problem = lead + db.error() + ".";
        else
            std::cerr << "SQL prepare error: " << db.error() << std::endl;
        return Listed::Refused;
    }
    // What one search keeps grows with the files it reads, from one floor.
    budget += dolvi::sql::Connection::kKeptPerFileByte * db.fileBytes();
    const std::string cannotSearch = "The library file " + quotedPath(path) + " cannot be searched: ";
    Statement st(db, kModelSearch);
    if (!st.ok() || !st.bind({pattern})) {
        problem = cannotSearch + db.error() + ".";
        return Listed::Refused;
    }
    // The hits are in the order of the Model column's collation, which a
    // library may name without this program having it.
    const char* collation = nullptr;
    if (sqlite3_table_column_metadata(db.get(), "main", "Full_Table", "Model", nullptr, &collation, nullptr, nullptr,
                                      nullptr) != SQLITE_OK ||
        !collation)
        collation = "BINARY";
    const std::string order = collation;
    if (!ModelNameList::KnowsCollation(order)) {
        problem = cannotSearch + "its Model column is compared by the collation \"" + order +
                  "\", which this program does not have.";
        return Listed::Refused;
    }
    const int before = list.rowCount();
    const Listed listed = readNames(db, st, list, maker, kept, budget, problem);
    list.SortByCollation(order, before);
    return listed;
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

namespace {

// What the user is told of a search stopped at the text one search keeps: the
// makers it did not search, the one stopped in the middle first.
std::string searchStoppedMessage(const std::vector<std::string>& notSearched)
{
    std::string text = "The search stopped: the model names it found passed what one search keeps (" +
                       std::to_string(dolvi::sql::Connection::kKeptFloorBytes / (1024 * 1024)) +
                       " MiB and eight times the size of the files read). The hits found so far are listed. Not "
                       "searched: ";
    for (size_t i = 0; i < notSearched.size(); ++i)
        text += (i == 0 ? "" : ", ") + notSearched[i] + (i == 0 ? " (in part)" : "");
    return text + ".";
}

}  // namespace

void SqliteMethods::GetModelsFromFull(const std::string& search, QComboBox* combo, QListView* view,
                                      std::string* problems)
{
    if (problems)
        problems->clear();
    if (!view)
        return;
    auto* list = new ModelNameList("Full_Table", view);
    try {
        const std::string maker = combo ? combo->currentText().toStdString() : std::string();
        const std::string path = GetDatabasePath(maker);
        std::string problem;
        long long kept = 0;
        long long budget = dolvi::sql::Connection::kKeptFloorBytes;
        // No maker (an empty folder) has nothing to search and nothing to say.
        const Listed listed = maker.empty() ? Listed::Whole
                              : path.empty()
                                  ? (problem = LibraryFileProblem(maker), Listed::Refused)
                                  : searchLibrary(path, upperAscii(search), *list, list->AddMaker(maker), kept, budget,
                                                  problem);
        if (listed == Listed::Stopped)
            problem = searchStoppedMessage({maker});
        if (problems)
            *problems = problem;
    } catch (...) {
        list->DropFrom(0);
    }
    ShowHits(view, list);
}

void SqliteMethods::GetModelsFromAllDatabases(const std::string& search, QComboBox* combo, QListView* view,
                                              std::string* problems)
{
    if (problems)
        problems->clear();
    if (!view)
        return;
    _searchEverywhere.clear();
    auto* list = new ModelNameList("Full_Table", view);
    try {
        const std::string pattern = upperAscii(search);
        long long kept = 0;
        long long budget = dolvi::sql::Connection::kKeptFloorBytes;
        std::vector<std::string> notSearched;
        const int count = combo ? combo->count() : 0;
        for (int i = 0; i < count; ++i) {
            const std::string name = combo->itemText(i).toStdString();
            if (name == "Parameters")
                continue;
            const std::string path = GetDatabasePath(name);
            if (path.empty())
                continue;
            // Past the text one search keeps, the makers left are named, not searched.
            if (!notSearched.empty()) {
                notSearched.push_back(name);
                continue;
            }
            try {
                std::string problem;
                const Listed listed = searchLibrary(path, pattern, *list, list->AddMaker(name), kept, budget, problem);
                if (listed == Listed::Stopped)
                    notSearched.push_back(name);
                // Each refused file is said once while the host runs, not at
                // every key typed.
                if (!problem.empty() && saidInSearch().insert(stampOf(path) + '\n' + problem).second && problems)
                    *problems += (problems->empty() ? "" : "\n") + problem;
            } catch (...) {
                // One manufacturer's failure leaves the others' hits in place.
            }
        }
        // The stop belongs to this search, not to a file: it is said each time.
        if (!notSearched.empty() && problems)
            *problems += (problems->empty() ? "" : "\n") + searchStoppedMessage(notSearched);
        for (int row = 0; row < list->rowCount(); ++row)
            _searchEverywhere[list->index(row).data().toString().toStdString()] = list->Maker(row);
    } catch (...) {
        list->DropFrom(0);
    }
    ShowHits(view, list);
}

void SqliteMethods::GetModelsOfGroup(const std::string& manufacturer, const std::string& group, QListView* view,
                                     std::string* problems)
{
    if (problems)
        problems->clear();
    if (!view)
        return;
    auto* list = new ModelNameList(group, view);
    try {
        const int maker = list->AddMaker(manufacturer);
        const std::string path = GetDatabasePath(manufacturer);
        // A group name is a table name read from the file: it reaches SQL quoted
        // as an identifier, never spliced into the text.
        const Connection db(path, Access::ReadOnly);
        Statement st(db, "SELECT substr(Model, 1, " + std::to_string(ModelNameList::kShownCharacters + 1) +
                             ") AS Model FROM " + QuoteIdentifier(group) + " NOT INDEXED");
        if (path.empty() || !db.ok()) {
            std::cerr << "Can't open database: " << db.error() << std::endl;
        } else if (!st.ok()) {
            std::cerr << "SQL prepare error: " << db.error() << std::endl;
        } else {
            std::string problem;
            long long kept = 0;
            readNames(db, st, *list, maker, kept, db.keptLimit(), problem);
            if (problems)
                *problems = problem;
        }
        list->SortByShownText();
    } catch (...) {
        list->DropFrom(0);
    }
    ShowHits(view, list);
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
