#pragma once
// The project attribute rows of the devices of the drawings of one folder, in
// the project database there (table Devices, keyed by system name), and the
// record that keeps them with their devices (table DrawingRecords).
//
// Between saves Devices holds the values under the names the saved drawing
// files carry. The record keeps, for each drawing file of the folder saved or
// opened there, each device, panel and rack block of its model space by handle
// with the name that file gives it; and the blocks whose values were typed
// before any saved file of the folder carried them (unsaved). A save compares
// the record of the file with the drawing's names now (Compare) and moves or
// removes rows by the outcome (ApplySave), all in one transaction; the record
// then takes the drawing's names.
//
// A database that does not exist or has no Devices table holds nothing; no
// operation here creates one.
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <vector>

namespace ProjectAttributeRows {

// Blocks by handle (upper-case hex) with their system names.
using Names = QMap<QString, QString>;

// What the record of a folder says for one drawing file.
struct FolderRecord {
    bool devices = false;    // the database exists and has a Devices table
    bool recorded = false;   // the file has a record
    Names saved;             // the file's blocks as it was last saved or opened
    Names unsaved;           // blocks of the file whose values were typed before a save carried them
    QMap<QString, QString> fileByOtherName;  // names the other files' records carry, with one such file
};

// Reads the record of `file` (a name within the folder); empty when read (also
// when there is nothing to read), otherwise the database's error.
QString ReadRecord(const QString& databasePath, const QString& file, FolderRecord& record);

// What the rows of a folder's database go through at a save or open.
struct Plan {
    // Each name the drawing carries -> the name its rows are kept under (an
    // UnsavedName when a block drawn since carries a name whose own blocks
    // moved to other names).
    QMap<QString, QString> storedByName;
    QMap<QString, QStringList> targetsOf;   // a saved name -> the names its rows go to
    QSet<QString> keptSources;              // saved names among them that keep their rows (copies go)
    QStringList removed;                    // names whose rows go
    bool changes() const { return !targetsOf.isEmpty() || !removed.isEmpty(); }
    // The names whose rows stay behind when the plan cannot be carried out.
    QStringList behind() const;
};

// Compares the names a file was saved with (saved, by handle) with the
// drawing's names now (current). A saved name a block still carries keeps its
// rows; one whose blocks carry other names now moves its rows to them (a copy
// each when it keeps its own or ends under several); one that neither keeps
// nor moves loses its rows, when `removable` allows (null: every name). A name
// another file of the folder carries (others) keeps its rows and takes none.
Plan Compare(const Names& saved, const Names& current, const QSet<QString>& others,
             const QSet<QString>* removable = nullptr);

// The name values typed for a block placed since the last save are kept under
// while its name is a saved name whose own device has left it: a name no
// device is ever given, so that the saved device's values stay apart. A save
// moves them to the name the block carries.
QString UnsavedName(const QString& name);
bool IsUnsavedName(const QString& name);

// In one transaction: removals, then the moves as one batch, then the record
// of `file` becomes `current` and the unsaved marks of `file` and of
// `markedFiles` go (their blocks are saved now, or gone). The record table is
// created when missing. Empty when done, otherwise why, and nothing changed.
QString ApplySave(const QString& databasePath, const QString& file, const Plan& plan, const Names& current,
                  const QStringList& markedFiles);

// Marks blocks of `file` as carrying values typed before a save of the folder
// carried them, under `sysname`.
QString MarkUnsaved(const QString& databasePath, const QString& file, const QStringList& handles,
                    const QString& sysname);

// The values typed for unsaved blocks of `file`, as Devices rows, by name; with
// `drop`, they and their marks are removed (one transaction).
struct TypedRows {
    QString sysname;
    QString manufacturer, model, value, parameter;  // parameter: its name
};
QString TakeUnsaved(const QString& databasePath, const QString& file, bool drop, std::vector<TypedRows>* rows);

// Writes the rows under the names given, replacing the same name and attribute.
QString PutTyped(const QString& databasePath, const std::vector<TypedRows>& rows);

// How many rows the names hold; 0 without a database or table.
int Count(const QString& databasePath, const QStringList& sysnames);

}  // namespace ProjectAttributeRows
