#pragma once
// The SQLite access layer: the manufacturer library files, the shared parameters
// database "Parameters.sqlite3" and the project database "DolviParameters.sqlite3".
//
// Every call opens its own connection and closes it before it returns. Library
// files ("<Manufacturer>.xml") are only ever opened read-only: no call writes to
// one or creates one, whichever function reaches it. Failures give empty results
// (and, where noted, a line on standard error); nothing here throws.
//
// Values that come from outside (library text, drawing text, typed text, workbook
// cells) must reach SQL as bound parameters: use the forms that take a statement
// with "?" placeholders and a list of values. The forms that take a bare SQL text
// are for constant statements only.
#include "GUI/SqliteMethods/libraryrecords.h"
#include "GUI/SqliteMethods/parameterrecords.h"
#include "GUI/listrecords/assignment.h"
#include "GUI/listrecords/parameterrecords.h"

#include <QString>

#include <map>
#include <optional>
#include <string>
#include <vector>

struct sqlite3_stmt;
class QComboBox;
class QListView;

// Values bound in order to the placeholders ?1, ?2, ... of one statement, as text.
using SqlValues = std::vector<std::string>;

class SqliteMethods {
public:
    SqliteMethods() = delete;

    // Model name -> manufacturer of the hits of the last search over all libraries.
    static std::map<std::string, std::string> _searchEverywhere;

    // ---- library folder and shared helpers ----

    // "<home>/Library/Application Support/DOLVI/Databases".
    static std::string LibraryFolder();
    // "<library folder>/Parameters.sqlite3".
    static std::string ParametersDatabasePath();
    // Path of the manufacturer's library file; empty when the name is not a plain
    // file name (empty, "." or "..", or holding a path separator or a NUL), so
    // that a name read from a drawing can never reach a file outside the library
    // folder. Any other name is accepted ("Acme..Pro" too).
    static std::string GetDatabasePath(const std::string& manufacturer);
    // True for a path that names a library file (extension ".xml"): such files are
    // opened read-only by every function here.
    static bool IsLibraryFile(const std::string& path);
    // The name quoted as an SQL identifier, for table names read from a library.
    static std::string QuoteIdentifier(const std::string& name);

    // Text of the named column (exact, case-sensitive) in the current row; "" for
    // NULL or a name no column has.
    static std::string GetColumnText(sqlite3_stmt* statement, const std::string& column);
    // Decimal number with ',' or '.' as separator, the longest numeric prefix;
    // the default when nothing reads or the value is out of range.
    static double GetDouble(const std::string& text, double defaultValue);

    // One text per row of the named column. Opens read-only, never creates. A
    // leading "Data Source=" is ignored. A library file's query stopped at its
    // step budget gives no rows and, when timedOut is given, sets it.
    static std::vector<std::string> ReturnList(const std::string& path, const std::string& sql,
                                               const std::string& column);
    static std::vector<std::string> ReturnList(const std::string& path, const std::string& sql,
                                               const SqlValues& values, const std::string& column,
                                               bool* timedOut = nullptr);

    // ---- library look-ups ----

    static std::vector<HardOption> GetHardOptions(const std::string& manufacturer, const std::string& model);
    static std::vector<SoftOption> GetSoftOptions(const std::string& manufacturer, const std::string& model);
    static HardOption GetHardOption(const std::string& manufacturer, const std::string& optionName);
    static SoftOption GetSoftOption(const std::string& manufacturer, const std::string& optionName);
    // The path argument is not used: the file is the manufacturer's library file.
    static Device GetDeviceInfo(const std::string& path, const std::string& table, const std::string& manufacturer,
                                const std::string& model);
    // The model's device from Full_Table in one query, as the library window
    // loads it; when it gives none, problem says why (as DeviceReadProblem),
    // and a query stopped at its step budget is said without asking again.
    static Device ReadDevice(const std::string& manufacturer, const std::string& model, std::string& problem);
    static Dimensions GetDeviceDimensions(const std::string& path, const std::string& table,
                                          const std::string& manufacturer, const std::string& model);
    // Why the manufacturer's library file cannot be read, as the user is told:
    // a name that is not a plain file name, a missing or empty file, a file that
    // is not a database, a table it reads that is not an ordinary table of
    // stored values (a view over an endless query would never answer; the
    // schema is checked first), a file that is damaged (the whole-file check,
    // whose verdict is kept while the host runs, per path, size and time).
    // Empty when it can be read.
    static std::string LibraryFileProblem(const std::string& manufacturer);
    // What the user is told of a library file whose query was stopped: it went
    // past the step budget or the memory a read of a file of its size may take
    // (the name is older than the budget; the flag readers set is timedOut).
    static std::string LibraryTimeoutMessage(const std::string& path);
    // Before the whole-file check of a library larger than this, the window
    // says so: the check reads every page once.
    static constexpr unsigned long long kCheckNoticeBytes = 32ULL * 1024 * 1024;
    // "Checking the library file "<path>" (N MiB)" when LibraryFileProblem
    // would check a file larger than kCheckNoticeBytes that it has not checked
    // while the host runs; empty otherwise.
    static std::string LibraryCheckNotice(const std::string& manufacturer);
    // The verdict kept of the whole-file check of the file at path as it is
    // now: "" when sound, the reason when not, none when not checked yet.
    static std::optional<std::string> KnownLibraryProblem(const std::string& path);
    // Why GetDeviceInfo gives no device for the model, naming manufacturer and
    // model: the file's problem, a device table or column it lacks, an empty
    // (NULL) column, or no row of the model. Empty when it gives one.
    static std::string DeviceReadProblem(const std::string& manufacturer, const std::string& model);
    // Every row of Full_Table, Options and Options_Hard of every library file.
    static void GetDatabaseCache(std::vector<DeviceCache>& devices, std::vector<OptionCache>& options);
    // The model lists of the library window. Each installs a new ModelNameList
    // on the view (freeing the list before) whose names longer than
    // ModelNameList::kShownCharacters are shown cut, and reads them back whole
    // when a row is chosen; problems (when given) gets what the user is told.
    //
    // Model search in the library of the combo box's current manufacturer: the
    // names whose first kShownCharacters characters hold the search text (ASCII
    // case folded; '%' and '_' are wildcards), in the order of the Model
    // column's collation.
    static void GetModelsFromFull(const std::string& search, QComboBox* combo, QListView* view,
                                  std::string* problems = nullptr);
    // The same over every manufacturer of the combo box, rebuilding
    // _searchEverywhere (keyed by the names as listed). Each hit's item carries
    // its manufacturer (Qt::UserRole): two manufacturers may list the same model
    // name. Both searches leave out a file that is not a file, whose schema is
    // refused, whose kept whole-file verdict is unsound (a search never checks
    // a whole file itself), or whose query cannot run or is stopped, and say
    // why: the search over all says each file once while the host runs. What
    // one search keeps of the names it finds is bounded over all the files it
    // reads (the floor of one read and eight times the size of each file read):
    // past it the search stops, lists the hits found, and says which makers it
    // did not search, at every search that stops.
    static void GetModelsFromAllDatabases(const std::string& search, QComboBox* combo, QListView* view,
                                          std::string* problems = nullptr);
    // The models of a device group (a table of the manufacturer's library file,
    // column Model), sorted by their shown text as UTF-16 code units. A read
    // stopped lists none and is said in problems; other failures are written
    // to standard error.
    static void GetModelsOfGroup(const std::string& manufacturer, const std::string& group, QListView* view,
                                 std::string* problems = nullptr);
    // First column of the first row of sql on "C:/Users/Public/SharedLibrary/<name>.db"
    // when that file exists; "" for NULL, no row, a missing file, a name that is not
    // a plain file name, or any failure. Opens read-only and runs the first
    // statement of sql only.
    static std::string GetInfoSQLite(const std::string& name, const std::string& sql);

    // ---- shared parameters and project databases ----
    // These open read-write and create a missing file, except on a library file,
    // which they open read-only.

    // Runs every statement of a constant SQL text in order; false on failure
    // ("SQLite Error: " on standard error).
    static bool RunQuery(const std::string& path, const std::string& sql);
    // Runs exactly one statement with its values bound; a text holding further
    // statements is refused and runs nothing.
    static bool RunQuery(const std::string& path, const std::string& sql, const SqlValues& values);

    // First column of the first row, "" for NULL, no row or any failure. The bare
    // form runs the first statement of sql and ignores the rest; the bound form
    // refuses a text holding further statements and runs nothing (as the bound
    // RunQuery does). The kit readers below follow the same rule.
    static std::string ReturnValue(const std::string& path, const std::string& sql);
    static std::string ReturnValue(const std::string& path, const std::string& sql, const SqlValues& values);

    // Rows of Devices; each name is looked up in Parameters by the row's id.
    static std::vector<Parameter> ReturnParameters(const std::string& path, const std::string& sql);
    static std::vector<Parameter> ReturnParameters(const std::string& path, const std::string& sql,
                                                   const SqlValues& values);
    static std::vector<ProjectAttribute> ReturnProjectAttributes(const std::string& path, const std::string& sql);
    static std::vector<ProjectAttribute> ReturnProjectAttributes(const std::string& path, const std::string& sql,
                                                                 const SqlValues& values);

    // Create the assignment tables when missing and report on their columns.
    static void CheckIfTableExistsDeviceAssignments(const std::string& path);
    static void CheckIfTableExistsAssignments(const std::string& path);
    // Rows of Assignments / EquipmentAssignments; a non-empty filter matches
    // anywhere in any column (LIKE, '%' and '_' are wildcards).
    static std::vector<DeviceAssignment> LoadDeviceAssignments(const std::string& path, const std::string& filter);
    static std::vector<Assignment> LoadAssignments(const std::string& path, const std::string& filter);

    static AllParametersResult GetAllParameters(const QString& path, const QString& manufacturer,
                                                const QString& model);
    static AllParametersResult GetAllProjectAttributes(const QString& path, const QString& manufacturer,
                                                       const QString& model, const QString& sysname);

    // ---- the project database as an export and the schemes manager open it ----
    // Another program's lock on an existing file is waited for once, up to the
    // busy timeout; one kept past it is said in error (the reason, for the
    // user), never read as an empty database.

    // The attribute names (table Parameters, in the order it yields them) and
    // every row of table Devices, read in one connection and one read
    // transaction. A missing file gives none, silently, and is not created; a
    // refused one (see DatabaseProblem) or a read stopped gives none, with why.
    static ProjectDatabaseRows ReadProjectDatabase(const QString& path);
    // Runs createSql (constant statements that create the project tables) on
    // path unless both tables are there; a missing file is created when its
    // folder exists. Empty when done or when it failed otherwise (said on
    // standard error); the reason for the user when the file stayed locked.
    static QString EnsureProjectTables(const QString& path, const std::string& createSql);

    // Why the parameters or project database at path is not used, naming the
    // file and the table: a table the product reads or writes there is a view,
    // a virtual table, has generated columns or carries a trigger. Every
    // connection to such a file refuses it (nothing is read or written); this
    // says so before a window starts. Empty for a sound or missing file.
    static QString DatabaseProblem(const QString& path);

    static std::vector<Kit> ReturnKits(const std::string& path, const std::string& sql);
    static std::vector<Kit> ReturnKits(const std::string& path, const std::string& sql, const SqlValues& values);
    static std::vector<KitDevice> ReturnKitDevices(const std::string& path, const std::string& sql);
    static std::vector<KitDevice> ReturnKitDevices(const std::string& path, const std::string& sql,
                                                   const SqlValues& values);
    static std::vector<KitAdditional> ReturnKitAdditional(const std::string& path, const std::string& sql);
    static std::vector<KitAdditional> ReturnKitAdditional(const std::string& path, const std::string& sql,
                                                          const SqlValues& values);
};
