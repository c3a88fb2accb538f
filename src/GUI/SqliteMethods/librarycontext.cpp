#include "GUI/SqliteMethods/librarycontext.h"

#include "GUI/SqliteMethods/sqlitehandles.h"
#include "GUI/SqliteMethods/sqlitemethods.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <map>
#include <system_error>
#include <unordered_map>
#include <utility>

using dolvi::sql::Access;
using dolvi::sql::Connection;
using dolvi::sql::Reads;
using dolvi::sql::readRows;
using dolvi::sql::upperAscii;

namespace {

// The eleven columns a Device is made of, in the record's order.
const char* const kDeviceColumns[] = {"Manuf", "Mod",     "Sysname",      "INs",  "OUTs",   "Power",
                                      "Options", "Type", "Options_Hard", "User", "Comment"};

// Text of the named column of the current row; none for NULL or a name no
// column has.
std::optional<std::string> ColumnValue(sqlite3_stmt* st, const char* column)
{
    const int count = sqlite3_column_count(st);
    for (int i = 0; i < count; ++i) {
        const char* name = sqlite3_column_name(st, i);
        if (!name || std::string(name) != column)
            continue;
        if (sqlite3_column_type(st, i) == SQLITE_NULL)
            return std::nullopt;
        return dolvi::sql::columnText(st, i);
    }
    return std::nullopt;
}

// The columns of one statement's rows by name (the first of a name), found
// at its first row: a table of thousands of columns is not searched name by
// name for every row.
class ColumnsByName {
public:
    std::optional<std::string> value(sqlite3_stmt* st, const char* column)
    {
        if (!found_) {
            found_ = true;
            const int count = sqlite3_column_count(st);
            for (int i = 0; i < count; ++i)
                if (const char* name = sqlite3_column_name(st, i))
                    index_.emplace(name, i);
        }
        const auto it = index_.find(column);
        if (it == index_.end() || sqlite3_column_type(st, it->second) == SQLITE_NULL)
            return std::nullopt;
        return dolvi::sql::columnText(st, it->second);
    }

private:
    bool found_ = false;
    std::unordered_map<std::string, int> index_;
};

// Zeros unless all three sizes are there.
Dimensions SizesOf(const std::optional<std::string>& width, const std::optional<std::string>& height,
                   const std::optional<std::string>& depth)
{
    Dimensions d;
    if (!width || !height || !depth)
        return d;
    d.Width = SqliteMethods::GetDouble(*width, 0);
    d.Height = SqliteMethods::GetDouble(*height, 0);
    d.Depth = SqliteMethods::GetDouble(*depth, 0);
    return d;
}

struct ModelRow {
    bool hasModel = false;  // a row without a model is found by no look-up
    std::string manufacturer;
    std::string model;
    std::string comment;
    std::optional<Device> device;  // none when a device column is missing
    Dimensions size;
};

}  // namespace

// Everything of one library file an operation may ask about, keyed as the
// look-ups match.
struct LibraryContext::Library {
    std::vector<ModelRow> models;
    std::unordered_map<std::string, size_t> byUpperModel;                      // first row of each model
    std::map<std::pair<std::string, std::string>, size_t> byMakerAndModel;     // exact, first row
    std::map<std::pair<std::string, std::string>, std::string> optionComments;  // exact, first row

    // A file whose query was stopped (past its step budget or what a read may
    // keep), or that holds a value past the longest length, is not read: it
    // reads as a library without rows, and the user is told.
    void Read(const Connection& db, const std::string& path)
    {
        ReadTables(db);
        if (db.timedOut())
            std::cerr << SqliteMethods::LibraryTimeoutMessage(path) << std::endl;
        else if (db.refused() || sqlite3_errcode(db.get()) == SQLITE_TOOBIG)
            std::cerr << db.error() << std::endl;
        else
            return;
        *this = Library();
    }

    void ReadTables(const Connection& db)
    {
        auto rowOf = [columns = ColumnsByName()](sqlite3_stmt* st) mutable {
            ModelRow row;
            row.manufacturer = columns.value(st, "Manufacturer").value_or(std::string());
            const std::optional<std::string> model = columns.value(st, "Model");
            row.hasModel = model.has_value();
            row.model = model.value_or(std::string());
            row.comment = columns.value(st, "Comment").value_or(std::string());
            row.size = SizesOf(columns.value(st, "Width"), columns.value(st, "Height"), columns.value(st, "Depth"));
            std::optional<std::string> values[std::size(kDeviceColumns)];
            for (size_t i = 0; i < std::size(kDeviceColumns); ++i) {
                values[i] = columns.value(st, kDeviceColumns[i]);
                if (!values[i])
                    return row;
            }
            Device d;
            d.Manuf = *values[0];
            d.Mod = *values[1];
            d.Sysname = *values[2];
            d.INs = *values[3];
            d.OUTs = *values[4];
            d.Power = SqliteMethods::GetDouble(*values[5], 0);
            d.Options = *values[6];
            d.Type = *values[7];
            d.Options_Hard = *values[8];
            d.User = *values[9];
            d.Comment = *values[10];
            row.device = std::move(d);
            return row;
        };
        models = readRows<ModelRow>(db, "SELECT * FROM Full_Table", {}, std::move(rowOf), nullptr, Reads::WholeRows);
        if (db.timedOut() || sqlite3_errcode(db.get()) == SQLITE_TOOBIG)
            return;
        for (size_t i = 0; i < models.size(); ++i) {
            if (!models[i].hasModel)
                continue;
            byUpperModel.emplace(upperAscii(models[i].model), i);
            byMakerAndModel.emplace(std::make_pair(models[i].manufacturer, models[i].model), i);
        }
        using Option = std::pair<std::pair<std::string, std::string>, std::string>;
        for (const char* sql : {"SELECT * FROM Options", "SELECT * FROM Options_Hard"}) {
            for (Option& o : readRows<Option>(db, sql, {}, [columns = ColumnsByName()](sqlite3_stmt* st) mutable {
                     return Option{{columns.value(st, "Manufacturer").value_or(std::string()),
                                    columns.value(st, "OptName").value_or(std::string())},
                                   columns.value(st, "Comment").value_or(std::string())};
                 }, nullptr, Reads::WholeRows))
                optionComments.emplace(std::move(o.first), std::move(o.second));
            if (db.timedOut() || sqlite3_errcode(db.get()) == SQLITE_TOOBIG)
                return;
        }
    }

    const ModelRow* FirstOfModel(const std::string& model) const
    {
        const auto it = byUpperModel.find(upperAscii(model));
        return it == byUpperModel.end() ? nullptr : &models[it->second];
    }
};

struct LibraryContext::State {
    std::map<std::string, Library> libraries;  // by manufacturer name, as asked
    std::optional<std::vector<std::string>> multiWord;
    int filesOpened = 0;
};

LibraryContext::LibraryContext() : state_(std::make_unique<State>()) {}

LibraryContext::~LibraryContext() = default;

const LibraryContext::Library& LibraryContext::Of(const std::string& manufacturer)
{
    auto found = state_->libraries.find(manufacturer);
    if (found != state_->libraries.end())
        return found->second;
    Library& library = state_->libraries[manufacturer];
    // A refused name gives an empty path: such a manufacturer has no rows.
    const std::string path = SqliteMethods::GetDatabasePath(manufacturer);
    if (!path.empty()) {
        ++state_->filesOpened;
        const Connection db(path, Access::ReadOnly);
        if (db.ok())
            library.Read(db, path);
    }
    return library;
}

Device LibraryContext::GetDevice(const std::string& manufacturer, const std::string& model)
{
    const ModelRow* row = Of(manufacturer).FirstOfModel(model);
    return row && row->device ? *row->device : Device();
}

ConnectorLists LibraryContext::GetConnectorLists(const std::string& manufacturer, const std::string& model)
{
    const Device device = GetDevice(manufacturer, model);
    return {device.INs, device.OUTs};
}

Dimensions LibraryContext::GetDimensions(const std::string& manufacturer, const std::string& model)
{
    const ModelRow* row = Of(manufacturer).FirstOfModel(model);
    return row ? row->size : Dimensions();
}

ModelSummary LibraryContext::GetModelSummary(const std::string& manufacturer, const std::string& model)
{
    const Library& library = Of(manufacturer);
    ModelSummary summary;
    const auto described = library.byMakerAndModel.find({manufacturer, model});
    if (described != library.byMakerAndModel.end())
        summary.Description = library.models[described->second].comment;
    if (const ModelRow* row = library.FirstOfModel(model))
        summary.Size = row->size;
    return summary;
}

std::optional<std::string> LibraryContext::GetOptionDescription(const std::string& manufacturer,
                                                                const std::string& optionName)
{
    const Library& library = Of(manufacturer);
    const auto found = library.optionComments.find({manufacturer, optionName});
    if (found == library.optionComments.end())
        return std::nullopt;
    return found->second;
}

const std::vector<std::string>& LibraryContext::MultiWordManufacturers()
{
    if (!state_->multiWord)
        state_->multiWord = ReadMultiWordManufacturers();
    return *state_->multiWord;
}

int LibraryContext::FilesOpened() const
{
    return state_->filesOpened;
}

ModelSummary LibraryContext::ReadModelSummary(const std::string& manufacturer, const std::string& model)
{
    ModelSummary summary;
    const std::string path = SqliteMethods::GetDatabasePath(manufacturer);
    if (path.empty())
        return summary;
    // One statement answers both look-ups: the description row matches maker and
    // model exactly, the size row the model without regard to ASCII case. The
    // outer row is always there, so "no such row" reads as NULL markers.
    static const char* const kSql =
        "SELECT d.found AS DescFound, d.Comment AS Comment, s.found AS SizeFound,"
        " s.Width AS Width, s.Height AS Height, s.Depth AS Depth"
        " FROM (SELECT 1) AS one"
        " LEFT JOIN (SELECT 1 AS found, Comment FROM Full_Table WHERE Manufacturer = ?1 AND Model = ?2 LIMIT 1)"
        "   AS d ON 1"
        " LEFT JOIN (SELECT 1 AS found, Width, Height, Depth FROM Full_Table WHERE upper(Model) = ?3 LIMIT 1)"
        "   AS s ON 1";
    const Connection db(path, Access::ReadOnly);
    const std::vector<ModelSummary> rows =
        readRows<ModelSummary>(db, kSql, {manufacturer, model, upperAscii(model)}, [](sqlite3_stmt* st) {
            ModelSummary s;
            if (ColumnValue(st, "DescFound"))
                s.Description = ColumnValue(st, "Comment").value_or(std::string());
            if (ColumnValue(st, "SizeFound"))
                s.Size = SizesOf(ColumnValue(st, "Width"), ColumnValue(st, "Height"), ColumnValue(st, "Depth"));
            return s;
        });
    return rows.empty() ? summary : rows.front();
}

std::vector<std::string> LibraryContext::ReadMultiWordManufacturers()
{
    std::vector<std::string> names;
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::directory_iterator it(fs::path(SqliteMethods::LibraryFolder()), ec);
    for (const fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
        if (it->path().extension() != ".xml")
            continue;
        const std::string name = it->path().stem().string();
        // Words joined by single blanks, none at either end: the only form a
        // "MODEL" text can start with after its blanks are collapsed.
        const bool plainWords = !name.empty() && name.front() != ' ' && name.back() != ' '
                                && name.find("  ") == std::string::npos;
        if (plainWords && name.find(' ') != std::string::npos)
            names.push_back(name);
    }
    // Longest first, ties in name order so that every listing gives the same order.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return a.size() != b.size() ? a.size() > b.size() : a < b;
    });
    return names;
}
