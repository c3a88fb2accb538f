#include "Classes/Excel/ExcelExport.h"

#include "GUI/SqliteMethods/sqlitemethods.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

#include <xlsxwriter.h>

#include <algorithm>
#include <clocale>
#include <locale.h>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

const QString kCaption = QStringLiteral("Save Excel-file");
const QString kFilter = QStringLiteral("Excel Files (*.xlsx)");

// The calling thread's numbers formatted the C way while it lives. libxlsxwriter
// prints the numbers of its XML (page margins, row heights, widths) with the C
// library's printf, which follows the locale: with a decimal comma the workbook
// would hold "0,7" where a reader expects "0.7" and refuse the file.
class CNumericLocale {
public:
    CNumericLocale()
    {
        locale_t base = duplocale(uselocale(static_cast<locale_t>(nullptr)));
        if (base == static_cast<locale_t>(nullptr))
            return;
        c_ = newlocale(LC_NUMERIC_MASK, "C", base);
        if (c_ == static_cast<locale_t>(nullptr)) {
            freelocale(base);
            return;
        }
        previous_ = uselocale(c_);
    }
    ~CNumericLocale()
    {
        if (c_ == static_cast<locale_t>(nullptr))
            return;
        uselocale(previous_);
        freelocale(c_);
    }
    CNumericLocale(const CNumericLocale&) = delete;
    CNumericLocale& operator=(const CNumericLocale&) = delete;

private:
    locale_t c_ = static_cast<locale_t>(nullptr);
    locale_t previous_ = static_cast<locale_t>(nullptr);
};

// The length QString::length would give for a UTF-8 text: one per character,
// two for a character beyond the BMP (a four-byte sequence).
int Utf16Length(const std::string& utf8)
{
    int length = 0;
    for (const unsigned char byte : utf8) {
        if ((byte & 0xC0) != 0x80)
            length += byte >= 0xF0 ? 2 : 1;
    }
    return length;
}

// One worksheet of string cells, streamed: the header row first, then the
// data rows as they come, each written out to a temporary file in the
// system's temporary folder when the next one starts, so that a long list
// does not hold its cells in memory until the close; the column widths are
// set at the close. Widths count UTF-16 code units, the longest text of the
// column plus 2. The first write the library refuses ends the export with the
// library's word for it, and no workbook is written.
class SheetWriter {
public:
    SheetWriter(const QString& file, const char* sheetName, const QStringList& headers)
        : headers_(headers), widths_(size_t(headers.size()), 0), tmpdir_(QDir::tempPath().toLocal8Bit())
    {
        const QByteArray path = file.toUtf8();
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        options.tmpdir = tmpdir_.isEmpty() ? nullptr : tmpdir_.data();
        workbook_ = workbook_new_opt(path.constData(), &options);
        if (workbook_ == nullptr) {
            error_ = QStringLiteral("The workbook could not be created.");
            return;
        }
        // The rows' temporary file is made with the sheet.
        sheet_ = workbook_add_worksheet(workbook_, sheetName);
        if (sheet_ == nullptr) {
            error_ = QStringLiteral("The workbook could not be written: no temporary file could be made in %1.")
                         .arg(QDir::toNativeSeparators(QDir::tempPath()));
            return;
        }
        header_ = workbook_add_format(workbook_);
        data_ = workbook_add_format(workbook_);
        if (header_ == nullptr || data_ == nullptr) {
            error_ = QStringLiteral("The workbook could not be created.");
            return;
        }
        format_set_bold(header_);
        format_set_bg_color(header_, 0xFF87CEEB);
        format_set_font_color(header_, LXW_COLOR_BLACK);
        format_set_border(header_, LXW_BORDER_THIN);
        format_set_border(data_, LXW_BORDER_THIN);
        // Rows are written in order only: the header row comes first.
        for (int c = 0; c < headers.size() && ok(); ++c) {
            const QByteArray utf8 = headers[c].toUtf8();
            Check(worksheet_write_string(sheet_, 0, lxw_col_t(c), utf8.constData(), header_));
            widths_[size_t(c)] = headers[c].length();
        }
    }

    ~SheetWriter()
    {
        // A writer left without close() must not leave a half-made file behind
        // or the workbook's memory: nothing is written then.
        if (workbook_ != nullptr)
            lxw_workbook_free(workbook_);
    }

    SheetWriter(const SheetWriter&) = delete;
    SheetWriter& operator=(const SheetWriter&) = delete;

    // False once anything went wrong: later writes are not made.
    bool ok() const { return error_.isEmpty(); }

    void writeCell(int column, const QString& text)
    {
        if (!ok())
            return;
        const QByteArray utf8 = text.toUtf8();
        Check(worksheet_write_string(sheet_, lxw_row_t(row_), lxw_col_t(column), utf8.constData(), data_));
        int& width = widths_[size_t(column)];
        if (text.length() > width)
            width = text.length();
    }
    // The same for a UTF-8 text, written as it is.
    void writeCell(int column, const std::string& utf8)
    {
        if (!ok())
            return;
        Check(worksheet_write_string(sheet_, lxw_row_t(row_), lxw_col_t(column), utf8.c_str(), data_));
        const int length = Utf16Length(utf8);
        int& width = widths_[size_t(column)];
        if (length > width)
            width = length;
    }
    void nextRow() { ++row_; }

    ExcelExportResult close()
    {
        ExcelExportResult result;
        // The widths may still be set after the rows: they are kept apart from them.
        for (int c = 0; c < headers_.size() && ok(); ++c)
            Check(worksheet_set_column(sheet_, lxw_col_t(c), lxw_col_t(c), double(widths_[size_t(c)] + 2), nullptr));
        if (!ok()) {
            result.error = error_;
            return result;  // the destructor frees the workbook without writing it
        }
        const lxw_error status = workbook_close(workbook_);
        workbook_ = nullptr;  // closed and freed, whatever the status
        if (status != LXW_NO_ERROR) {
            result.error = QString::fromUtf8(lxw_strerror(status));
            return result;
        }
        result.written = true;
        return result;
    }

private:
    void Check(lxw_error status)
    {
        if (status != LXW_NO_ERROR && ok())
            error_ = QString::fromUtf8(lxw_strerror(status));
    }

    const CNumericLocale cNumbers_;
    QStringList headers_;
    std::vector<int> widths_;
    QByteArray tmpdir_;  // the library keeps the pointer
    QString error_;
    lxw_workbook* workbook_ = nullptr;
    lxw_worksheet* sheet_ = nullptr;
    lxw_format* header_ = nullptr;
    lxw_format* data_ = nullptr;
    long row_ = 1;
};

QString AskForFile(QWidget* parent, const QString& proposedName)
{
    return QFileDialog::getSaveFileName(parent, kCaption, QDir::homePath() + "/" + proposedName, kFilter);
}

void ReportFailure(QWidget* parent, const QString& file, const ExcelExportResult& result)
{
    if (result.written)
        return;
    QMessageBox::warning(parent, kCaption,
                         QStringLiteral("The file %1 was not written:\n%2")
                             .arg(QDir::toNativeSeparators(file), result.error));
}

// Rows of a Devices table, read through the access layer in one connection;
// a missing file is not created.
std::vector<Parameter> LibraryRows(const QString& database)
{
    if (database.isEmpty() || !QFileInfo(database).isFile())
        return {};
    return SqliteMethods::ReturnParameters(database.toStdString(), "SELECT * FROM Devices", SqlValues{});
}

// The columns of each name, in order (a name listed twice fills both).
std::unordered_map<std::string, std::vector<size_t>> ColumnsByName(const QStringList& names)
{
    std::unordered_map<std::string, std::vector<size_t>> columns;
    for (int i = 0; i < names.size(); ++i)
        columns[names[i].toStdString()].push_back(size_t(i));
    return columns;
}

// Per column, the value of the first record (in the records' order) of the
// manufacturer and model with the column's name; null where none is. One pass
// over the records, whatever the number of columns.
template <typename Record>
void FirstValues(const std::vector<Record>& records, const std::string& manufacturer, const std::string& model,
                 const std::unordered_map<std::string, std::vector<size_t>>& columns,
                 std::vector<const std::string*>& values)
{
    std::fill(values.begin(), values.end(), nullptr);
    for (const Record& r : records) {
        if (r.model != model || r.manufacturer != manufacturer)
            continue;
        const auto found = columns.find(r.name);
        if (found == columns.end())
            continue;
        for (const size_t c : found->second)
            if (!values[c])
                values[c] = &r.value;
    }
}

// Something of each model: by manufacturer, then by model. A row's texts are
// looked up as they are, without building a key of their own.
template <typename T>
using ByModel = std::unordered_map<std::string, std::unordered_map<std::string, T>>;

template <typename T>
const T* FindModel(const ByModel<T>& map, const std::string& manufacturer, const std::string& model)
{
    const auto maker = map.find(manufacturer);
    if (maker == map.end())
        return nullptr;
    const auto found = maker->second.find(model);
    return found == maker->second.end() ? nullptr : &found->second;
}

// Both databases read once and grouped by model (manufacturer and model):
// its library rows, and its project rows by system name, each group in the
// databases' order.
class Records {
public:
    Records(const QString& libraryDatabase, std::vector<ProjectAttribute> projectRows)
    {
        for (Parameter& p : LibraryRows(libraryDatabase)) {
            Group& group = models_[p.manufacturer][p.model];
            group.library.push_back(std::move(p));
        }
        for (ProjectAttribute& a : projectRows) {
            Group& group = models_[a.manufacturer][a.model];
            std::vector<ProjectAttribute>& own = group.project[a.sysname];
            own.push_back(std::move(a));
        }
    }

    // The rows of an item's model and of the item itself (empty when none).
    struct Of {
        const std::vector<Parameter>& library;
        const std::vector<ProjectAttribute>& project;
    };
    // The item's manufacturer, model and system name, as UTF-8.
    Of of(const std::string& manufacturer, const std::string& model, const std::string& sysname) const
    {
        static const std::vector<Parameter> noLibrary;
        static const std::vector<ProjectAttribute> noProject;
        const Group* group = FindModel(models_, manufacturer, model);
        if (!group)
            return {noLibrary, noProject};
        const auto own = group->project.find(sysname);
        return {group->library, own == group->project.end() ? noProject : own->second};
    }

    // Calls f(manufacturer, model, library rows, project rows by system name)
    // for every model.
    template <typename F>
    void forEachModel(F&& f) const
    {
        for (const auto& [manufacturer, models] : models_)
            for (const auto& [model, group] : models)
                f(manufacturer, model, group.library, group.project);
    }

private:
    struct Group {
        std::vector<Parameter> library;
        std::unordered_map<std::string, std::vector<ProjectAttribute>> project;  // by system name
    };
    ByModel<Group> models_;
};

// Each model's library columns and each placed device's project columns,
// taken once from the grouped rows as FirstValues takes them; the rows are
// let go before the sheet is written.
class ColumnValues {
public:
    ColumnValues(const QString& libraryDatabase, std::vector<ProjectAttribute> projectRows,
                 const QStringList& libraryNames, const QStringList& projectNames)
        : libraryCount_(size_t(libraryNames.size())), projectCount_(size_t(projectNames.size()))
    {
        const Records records(libraryDatabase, std::move(projectRows));
        const auto libraryColumns = ColumnsByName(libraryNames);
        const auto projectColumns = ColumnsByName(projectNames);
        std::vector<const std::string*> found;
        records.forEachModel([&](const std::string& manufacturer, const std::string& modelName,
                                 const std::vector<Parameter>& library,
                                 const std::unordered_map<std::string, std::vector<ProjectAttribute>>& project) {
            Model& model = models_[manufacturer][modelName];
            if (!library.empty()) {
                found.assign(libraryCount_, nullptr);
                FirstValues(library, library.front().manufacturer, library.front().model, libraryColumns, found);
                model.library = Texts(found);
            }
            for (const auto& [sysname, rows] : project) {
                found.assign(projectCount_, nullptr);
                FirstValues(rows, rows.front().manufacturer, rows.front().model, projectColumns, found);
                model.project.emplace(sysname, Texts(found));
            }
        });
    }

    // Points each column at the value of the item of this manufacturer, model
    // and system name; null where it has none.
    void of(const std::string& manufacturer, const std::string& model, const std::string& sysname,
            std::vector<const std::string*>& library, std::vector<const std::string*>& project) const
    {
        std::fill(library.begin(), library.end(), nullptr);
        std::fill(project.begin(), project.end(), nullptr);
        const Model* found = FindModel(models_, manufacturer, model);
        if (!found)
            return;
        for (size_t c = 0; c < found->library.size(); ++c)
            library[c] = &found->library[c];
        const auto own = found->project.find(sysname);
        if (own == found->project.end())
            return;
        for (size_t c = 0; c < own->second.size(); ++c)
            project[c] = &own->second[c];
    }

private:
    static std::vector<std::string> Texts(const std::vector<const std::string*>& values)
    {
        std::vector<std::string> texts;
        texts.reserve(values.size());
        for (const std::string* v : values)
            texts.push_back(v ? *v : std::string());
        return texts;
    }

    struct Model {
        std::vector<std::string> library;  // empty: the model has no library rows
        std::unordered_map<std::string, std::vector<std::string>> project;  // by system name
    };
    size_t libraryCount_, projectCount_;
    ByModel<Model> models_;
};

// The equipment sheet: the ten fixed columns of each item, then one column per
// library name and one per project name, pointed at by valuesOf(item,
// manufacturer, model, system name, library, project) (null: empty). The
// texts a look-up needs are converted once and written as they are.
template <typename ValuesOf>
ExcelExportResult WriteEquipmentRows(const QList<EquipmentItem>& items, const QStringList& libraryNames,
                                     const QStringList& projectNames, const QString& file, ValuesOf&& valuesOf)
{
    const QStringList headers = ExcelExport::EquipmentHeaders() + libraryNames + projectNames;
    SheetWriter sheet(file, "Equipment", headers);
    if (!sheet.ok())
        return sheet.close();

    std::vector<const std::string*> library(size_t(libraryNames.size()));
    std::vector<const std::string*> project(size_t(projectNames.size()));
    for (const EquipmentItem& item : items) {
        const std::string sysname = item.Sysname.toStdString();
        const std::string manufacturer = item.Manufacturer.toStdString();
        const std::string model = item.Model.toStdString();
        sheet.writeCell(0, item.Type);
        sheet.writeCell(1, item.Number);
        sheet.writeCell(2, sysname);
        sheet.writeCell(3, manufacturer);
        sheet.writeCell(4, model);
        int column = 5;
        for (const QString* field : {&item.Description, &item.Quantity, &item.Power, &item.Location, &item.IP})
            sheet.writeCell(column++, *field);

        static const std::string none;
        valuesOf(item, manufacturer, model, sysname, library, project);
        for (const std::string* value : library)
            sheet.writeCell(column++, value ? *value : none);
        for (const std::string* value : project)
            sheet.writeCell(column++, value ? *value : none);
        sheet.nextRow();
    }
    return sheet.close();
}

// The rows under the names the drawing shows: each row kept under a name
// goes to every shown name kept under it; a shown name kept under another
// shows none of the rows under its own.
std::vector<ProjectAttribute> UnderShownNames(std::vector<ProjectAttribute> rows,
                                              const QMap<QString, QString>& storedByName)
{
    QMap<std::string, std::vector<std::string>> shownByStored;
    for (auto it = storedByName.constBegin(); it != storedByName.constEnd(); ++it)
        shownByStored[it.value().toStdString()].push_back(it.key().toStdString());
    std::vector<ProjectAttribute> shown;
    shown.reserve(rows.size());
    for (ProjectAttribute& row : rows) {
        const auto names = shownByStored.constFind(row.sysname);
        if (names == shownByStored.constEnd()) {
            if (!storedByName.contains(QString::fromStdString(row.sysname)))
                shown.push_back(std::move(row));
            continue;
        }
        for (const std::string& name : *names) {
            ProjectAttribute copy = row;
            copy.sysname = name;
            shown.push_back(std::move(copy));
        }
    }
    return shown;
}

}  // namespace

const QStringList& ExcelExport::CableHeaders()
{
    static const QStringList headers = {"CableNumber", "SysnameOut", "ConnectorOut", "PortOut", "LocationOut",
                                        "ModelOut",    "SysnameIn",  "ConnectorIn",  "PortIn",  "LocationIn",
                                        "ModelIn",     "CableType",  "CableLength"};
    return headers;
}

const QStringList& ExcelExport::EquipmentHeaders()
{
    static const QStringList headers = {"Type",        "Number",   "Sysname", "Manufacturer", "Model",
                                        "Description", "Quantity", "Power",   "Location",     "IP"};
    return headers;
}

ExcelExportResult ExcelExport::WriteCableList(const QList<CableItem>& list, const QString& file)
{
    SheetWriter sheet(file, "Cables", CableHeaders());
    if (!sheet.ok())
        return sheet.close();
    for (const CableItem& c : list) {
        const QString* fields[] = {&c.CableNumber, &c.SysnameOut, &c.ConnectorOut, &c.PortOut, &c.LocationOut,
                                   &c.ModelOut,    &c.SysnameIn,  &c.ConnectorIn,  &c.PortIn,  &c.LocationIn,
                                   &c.ModelIn,     &c.CableType,  &c.CableLength};
        int column = 0;
        for (const QString* field : fields)
            sheet.writeCell(column++, *field);
        sheet.nextRow();
    }
    return sheet.close();
}

void ExcelExport::FillParameters(QList<EquipmentItem>& items, const QString& libraryDatabase,
                                 const QString& projectDatabase)
{
    const Records records(libraryDatabase, SqliteMethods::ReadProjectDatabase(projectDatabase).rows);
    for (EquipmentItem& item : items) {
        const Records::Of own =
            records.of(item.Manufacturer.toStdString(), item.Model.toStdString(), item.Sysname.toStdString());
        item.Parameters = own.library;
        item.ProjectAttributes = own.project;
    }
}

QStringList ExcelExport::ParameterNames(const QString& database)
{
    QStringList names;
    if (database.isEmpty() || !QFileInfo(database).isFile())
        return names;
    for (const std::string& name : SqliteMethods::ReturnList(database.toStdString(), "SELECT * FROM Parameters",
                                                             "parameter"))
        names << QString::fromStdString(name);
    return names;
}

ExcelExportResult ExcelExport::WriteEquipmentList(const QList<EquipmentItem>& items, const QStringList& libraryNames,
                                                  const QStringList& projectNames, const QString& file)
{
    const auto libraryColumns = ColumnsByName(libraryNames);
    const auto projectColumns = ColumnsByName(projectNames);
    return WriteEquipmentRows(items, libraryNames, projectNames, file,
                              [&](const EquipmentItem& item, const std::string& manufacturer, const std::string& model,
                                  const std::string&, std::vector<const std::string*>& library,
                                  std::vector<const std::string*>& project) {
                                  FirstValues(item.Parameters, manufacturer, model, libraryColumns, library);
                                  FirstValues(item.ProjectAttributes, manufacturer, model, projectColumns, project);
                              });
}

ExcelExportResult ExcelExport::ExportEquipmentList(const QList<EquipmentItem>& items, const QString& libraryDatabase,
                                                   const QString& projectDatabase, const QString& file,
                                                   const QMap<QString, QString>& storedByName)
{
    // A project database another program keeps locked is not taken for one
    // without attributes: the workbook would lack their columns unsaid.
    ProjectDatabaseRows project = SqliteMethods::ReadProjectDatabase(projectDatabase);
    if (!project.error.isEmpty())
        return {false, project.error};
    if (!storedByName.isEmpty())
        project.rows = UnderShownNames(std::move(project.rows), storedByName);
    // Nor is a parameters database whose tables are refused taken for one
    // without parameters.
    const QString libraryProblem = SqliteMethods::DatabaseProblem(libraryDatabase);
    if (!libraryProblem.isEmpty())
        return {false, libraryProblem};
    QStringList projectNames;
    for (const std::string& name : project.names)
        projectNames << QString::fromStdString(name);
    // Each model's values are taken once; the rows only point at them.
    const QStringList libraryNames = ParameterNames(libraryDatabase);
    const ColumnValues values(libraryDatabase, std::move(project.rows), libraryNames, projectNames);
    return WriteEquipmentRows(items, libraryNames, projectNames, file,
                              [&values](const EquipmentItem&, const std::string& manufacturer, const std::string& model,
                                        const std::string& sysname, std::vector<const std::string*>& library,
                                        std::vector<const std::string*>& project) {
                                  values.of(manufacturer, model, sysname, library, project);
                              });
}

void ExcelExport::CreateExcelCableList(QList<CableItem>& list, QWidget* parent)
{
    const QString file = AskForFile(parent, QStringLiteral("CableList.xlsx"));
    if (file.isEmpty())
        return;
    ReportFailure(parent, file, WriteCableList(list, file));
}

void ExcelExport::CreateExcelEquipmentList(QList<EquipmentItem>& items, QString databasePath, QWidget* parent,
                                           const QMap<QString, QString>& storedByName)
{
    const QString file = AskForFile(parent, QStringLiteral("EquipmentList.xlsx"));
    if (file.isEmpty())
        return;
    const QString library = QString::fromStdString(SqliteMethods::ParametersDatabasePath());
    ReportFailure(parent, file, ExportEquipmentList(items, library, databasePath, file, storedByName));
}
