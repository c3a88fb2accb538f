#pragma once
// The model names a list of the library window shows: a group's models and the
// hits of a search in one maker's library or in all of them.
//
// A library may give every row a model name of many kilobytes (a column added
// with a long default reads that text in every row while the file holds it
// once): laying out thousands of such names holds the window for seconds, and
// keeping them takes hundreds of megabytes. So a list reads and keeps no more
// than the first kShownCharacters + 1 characters of a name; a longer name is
// shown as its first kShownCharacters characters and an ellipsis. Such a row
// keeps what finds its model again when it is chosen: its beginning and how
// many rows of the same beginning come before it in the table, which reads the
// whole name back from the row's file.
#include <QAbstractListModel>
#include <QString>

#include <map>
#include <string>
#include <utility>
#include <vector>

class ModelNameList : public QAbstractListModel {
    Q_OBJECT
public:
    // The most of a model name a list shows and a search matches, in characters.
    static constexpr int kShownCharacters = 256;

    // table: the table the names are read from (a group's, or Full_Table).
    ModelNameList(std::string table, QObject* parent);

    // A maker whose rows follow; its number for AddName.
    int AddMaker(const std::string& maker);
    // One name as the table was scanned, as substr(Model, 1, kShownCharacters + 1)
    // gives it (a blob counts bytes, as SQLite does). Rows are numbered among
    // those of the same maker and beginning in the order they are added.
    void AddName(int maker, std::string name, bool blob);
    // Drops the rows added since the list held rows rows.
    void DropFrom(int rows);

    // Rows in ascending order of their shown text compared by UTF-16 code units
    // (upper case before lower); rows of the same text keep their order.
    void SortByShownText();
    // Rows from row from on in ascending order of the names' beginnings as the
    // named collation (BINARY, NOCASE or RTRIM) compares them; rows alike keep
    // their order. False, leaving the order, for a collation it does not know.
    bool SortByCollation(const std::string& collation, int from = 0);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    // Display: the name, or its beginning and an ellipsis; Qt::UserRole: the
    // maker of a list over several makers (empty in a list of one maker's).
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // The row's maker, as AddMaker was given it.
    std::string Maker(int row) const;
    // True when the row shows only the beginning of its name.
    bool IsCut(int row) const;
    // The whole model name of the row: its text, or for a cut row the name read
    // back from the maker's library file. Empty with problem set when the row's
    // name is no longer there.
    std::string ModelName(int row, std::string& problem) const;
    // The bytes of names the list keeps.
    long long KeptBytes() const { return kept_; }

    // True for the collations SortByCollation knows: SQLite's own.
    static bool KnowsCollation(const std::string& collation);

private:
    struct Row {
        std::string name;  // as read: whole, or its first kShownCharacters + 1 characters
        int maker = 0;
        int ordinal = 0;  // rows of the same maker and beginning before this one, for a cut name
        unsigned short shownBytes = 0;  // of a cut name: the bytes shown before the ellipsis
        bool blob = false;
        bool cut = false;
    };
    // The text a row shows, made when asked: a list keeps each name once.
    static QString Shown(const Row& row);

    std::string table_;
    std::vector<std::string> makers_;
    std::vector<Row> rows_;
    std::map<std::pair<int, std::string>, int> seen_;  // cut rows added so far, by maker and beginning
    long long kept_ = 0;
};
