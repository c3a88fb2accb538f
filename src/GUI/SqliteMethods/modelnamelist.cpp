/*
 * Keeps the model names that a library list shows. Any name longer than kShownCharacters
 * characters is held only as its beginning, together with a count of the earlier cut rows that
 * share its maker and beginning, so that ModelName can fetch the whole name again with an OFFSET
 * query. Rows arrive in scan order through AddMaker and then AddName. DropFrom can trim them, and
 * SortByShownText or SortByCollation can reorder them. Every change is wrapped in Qt's begin/end
 * insert, remove or reset calls so attached views stay in step, and kept_ follows the bytes of the
 * names held.
 */
#include "GUI/SqliteMethods/modelnamelist.h"

#include "GUI/SqliteMethods/sqlitehandles.h"
#include "GUI/SqliteMethods/sqlitemethods.h"

#include <algorithm>
#include <string_view>

using dolvi::sql::Access;
using dolvi::sql::Connection;
using dolvi::sql::Statement;

namespace {

// A UTF-8 continuation byte has the form 10xxxxxx and never starts a character, so skipping these
// bytes counts characters rather than bytes.
bool continuation(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The byte where the text's character number `count` starts (its size when it
// has no more characters).
size_t bytesOfCharacters(const std::string& text, size_t count)
{
    // Trace for "aé b" with count 2: 'a' at byte 0 makes seen 1, the lead byte of 'é' at byte 1
    // makes seen 2, byte 2 is a continuation and is skipped, and byte 3 returns 3.
    size_t seen = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (continuation(text[i]))
            continue;
        if (seen == count)
            return i;
        ++seen;
    }
    return text.size();
}

// The part a collation compares: RTRIM leaves out trailing blanks.
std::string_view compared(const std::string& text, bool rtrim)
{
    std::string_view v(text);
    if (rtrim) {
        while (!v.empty() && v.back() == ' ')
            v.remove_suffix(1);
    }
    return v;
}

// Folds only ASCII A–Z, as SQLite's NOCASE does; bytes from 0x80 up compare unchanged. When one
// text is a prefix of the other, the shorter sorts first, so "ab" comes before "abc".
int compareNoCase(std::string_view a, std::string_view b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z')
            x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

}  // namespace

ModelNameList::ModelNameList(std::string table, QObject* parent)
    : QAbstractListModel(parent), table_(std::move(table))
{
}

bool ModelNameList::KnowsCollation(const std::string& collation)
{
    const std::string name = dolvi::sql::upperAscii(collation);
    return name == "BINARY" || name == "NOCASE" || name == "RTRIM";
}

int ModelNameList::AddMaker(const std::string& maker)
{
    makers_.push_back(maker);
    return static_cast<int>(makers_.size()) - 1;
}

void ModelNameList::AddName(int maker, std::string name, bool blob)
{
    Row row;
    row.maker = maker;
    row.blob = blob;
    // A text of exactly 256 characters gives its full size here and is not cut. A text of 257
    // characters gives the byte where character 257 starts, so it is cut. A blob counts bytes
    // instead.
    const size_t shownBytes = blob ? std::min<size_t>(name.size(), kShownCharacters)
                                   : bytesOfCharacters(name, kShownCharacters);
    row.cut = shownBytes < name.size();
    if (row.cut) {
        // The first cut row of a maker and beginning gets 0, the next 1, and so on; ModelName
        // binds this number as the query's OFFSET.
        row.ordinal = seen_[{maker, name}]++;
        row.shownBytes = static_cast<unsigned short>(shownBytes);
    }
    kept_ += static_cast<long long>(name.size());
    row.name = std::move(name);
    const int at = static_cast<int>(rows_.size());
    beginInsertRows(QModelIndex(), at, at);
    rows_.push_back(std::move(row));
    endInsertRows();
}

void ModelNameList::DropFrom(int rows)
{
    // A negative count, or one at or past the current size, changes nothing. DropFrom(0) empties
    // the list, and kept_ is reduced by every dropped name.
    if (rows < 0 || rows >= static_cast<int>(rows_.size()))
        return;
    beginRemoveRows(QModelIndex(), rows, static_cast<int>(rows_.size()) - 1);
    for (size_t i = static_cast<size_t>(rows); i < rows_.size(); ++i)
        kept_ -= static_cast<long long>(rows_[i].name.size());
    rows_.resize(static_cast<size_t>(rows));
    endRemoveRows();
}

QString ModelNameList::Shown(const Row& row)
{
    if (!row.cut)
        return QString::fromStdString(row.name);
    // The ellipsis U+2026 marks a cut row; its bytes are never kept in name.
    return QString::fromUtf8(row.name.data(), row.shownBytes) + QChar(0x2026);
}

void ModelNameList::SortByShownText()
{
    std::vector<std::pair<QString, size_t>> keys;
    keys.reserve(rows_.size());
    for (size_t i = 0; i < rows_.size(); ++i)
        keys.emplace_back(Shown(rows_[i]), i);
    // QString's operator< compares UTF-16 code units. The stable sort keeps the insertion order of
    // rows whose shown texts are equal.
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Row> sorted;
    sorted.reserve(rows_.size());
    for (const auto& key : keys)
        sorted.push_back(std::move(rows_[key.second]));
    beginResetModel();
    rows_ = std::move(sorted);
    endResetModel();
}

bool ModelNameList::SortByCollation(const std::string& collation, int from)
{
    if (!KnowsCollation(collation))
        return false;
    const std::string name = dolvi::sql::upperAscii(collation);
    const bool nocase = name == "NOCASE";
    const bool rtrim = name == "RTRIM";
    // What is compared is the beginning a search matches, without the
    // character that only tells a cut name.
    auto beginning = [](const Row& r) { return r.cut ? r.name.substr(0, r.shownBytes) : r.name; };
    // from is clamped to the row count, so -3 sorts every row and a value past the end sorts none.
    const size_t first = static_cast<size_t>(std::clamp(from, 0, static_cast<int>(rows_.size())));
    std::vector<std::pair<std::string, size_t>> keys;
    keys.reserve(rows_.size() - first);
    for (size_t i = first; i < rows_.size(); ++i)
        keys.emplace_back(beginning(rows_[i]), i);
    std::stable_sort(keys.begin(), keys.end(), [&](const auto& a, const auto& b) {
        const std::string_view x = compared(a.first, rtrim);
        const std::string_view y = compared(b.first, rtrim);
        return nocase ? compareNoCase(x, y) < 0 : x.compare(y) < 0;
    });
    std::vector<Row> sorted;
    sorted.reserve(keys.size());
    for (const auto& key : keys)
        sorted.push_back(std::move(rows_[key.second]));
    beginResetModel();
    // Only the rows from first onward are written back; earlier rows keep their places, although
    // views are still told of a full reset.
    std::move(sorted.begin(), sorted.end(), rows_.begin() + static_cast<std::ptrdiff_t>(first));
    endResetModel();
    return true;
}

int ModelNameList::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant ModelNameList::data(const QModelIndex& index, int role) const
{
    // An index outside the rows gives an empty QVariant rather than reading past rows_.
    if (!index.isValid() || index.row() < 0 || index.row() >= static_cast<int>(rows_.size()))
        return {};
    const Row& row = rows_[static_cast<size_t>(index.row())];
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return Shown(row);
    if (role == Qt::UserRole)
        return QString::fromStdString(makers_[static_cast<size_t>(row.maker)]);
    return {};
}

std::string ModelNameList::Maker(int row) const
{
    if (row < 0 || row >= static_cast<int>(rows_.size()))
        return {};
    return makers_[static_cast<size_t>(rows_[static_cast<size_t>(row)].maker)];
}

bool ModelNameList::IsCut(int row) const
{
    return row >= 0 && row < static_cast<int>(rows_.size()) && rows_[static_cast<size_t>(row)].cut;
}

std::string ModelNameList::ModelName(int row, std::string& problem) const
{
    problem.clear();
    if (row < 0 || row >= static_cast<int>(rows_.size()))
        return {};
    const Row& r = rows_[static_cast<size_t>(row)];
    if (!r.cut)
        return r.name;
    // The table is scanned in its stored order, as the list read it, and never
    // through an index: the rows of this beginning come in the same order.
    const std::string maker = makers_[static_cast<size_t>(r.maker)];
    const std::string path = SqliteMethods::GetDatabasePath(maker);
    const std::string shown = Shown(r).toStdString();
    const Connection db(path, Access::ReadOnly);
    // The table name comes from the constructor and is quoted as an identifier. substr(Model, 1,
    // kShownCharacters + 1) gives the same beginning that AddName stored, and OFFSET ?2 skips the
    // earlier rows with that beginning.
    Statement st(db, "SELECT Model FROM " + SqliteMethods::QuoteIdentifier(table_) +
                         " NOT INDEXED WHERE substr(Model, 1, " + std::to_string(kShownCharacters + 1) +
                         ") = ?1 LIMIT 1 OFFSET ?2");
    // A blob row is bound as a blob and a text row as text, because SQLite never finds a text
    // value equal to a blob, so binding the wrong storage class would match nothing.
    const int bound = !st.ok() ? SQLITE_ERROR
                      : r.blob ? sqlite3_bind_blob(st.get(), 1, r.name.data(), static_cast<int>(r.name.size()),
                                                   SQLITE_TRANSIENT)
                               : sqlite3_bind_text(st.get(), 1, r.name.data(), static_cast<int>(r.name.size()),
                                                   SQLITE_TRANSIENT);
    if (bound == SQLITE_OK && sqlite3_bind_int(st.get(), 2, r.ordinal) == SQLITE_OK) {
        const int rc = st.step();
        if (rc == SQLITE_ROW)
            return st.text(0);
        // SQLITE_DONE means the file now holds no more than ordinal rows with this beginning, so
        // the listed row is gone.
        if (rc == SQLITE_DONE) {
            problem = maker + " " + shown +
                      " cannot be read from the library: the library no longer holds this model; choose its maker "
                      "again to list its models anew.";
            return {};
        }
    }
    // Reached when preparing, binding or stepping fails. A timed-out query gets the library
    // timeout message, and any other failure gets the connection's error text.
    problem = maker + " " + shown + " cannot be read from the library: " +
              (db.timedOut() ? SqliteMethods::LibraryTimeoutMessage(path) : db.error() + ".");
    return {};
}
