#pragma once
// The project attribute rows of the devices of a drawing, in the project
// database beside it (table Devices, keyed by system name), kept with their
// devices when the schemes manager renames or deletes them. Each change is one
// transaction: all rows move (or go) or none does. A database that does not
// exist (the drawing was never saved) or has no Devices table holds nothing to
// move; nothing is created then.
//
// Each change can report what it did, so that it can be put back when the
// drawing is dropped without being saved with the new names (Undo).
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <vector>

namespace ProjectAttributeRows {

// One Devices row that a rename or delete changed, as it was before; or a row
// added since that putting back takes away (sysname empty, movedTo its name).
struct ChangedRow {
    qlonglong id = 0;
    QString sysname;  // the name it was kept under; empty for a row added
    QString movedTo;  // its new name; empty when the row was deleted
    // A deleted row: its columns and their values as stored (an invalid value
    // for NULL), to write it back whole.
    QStringList columns;
    QVariantList values;
};

// What one rename or delete changed in one project database, in the order done.
struct Changes {
    QString databasePath;
    std::vector<ChangedRow> rows;
};

// How many rows the names hold; 0 without a database or table.
int Count(const QString& databasePath, const QStringList& sysnames);

// Every row under an old name takes its new name, all at once, so that names
// the batch vacates are free (AMP1 -> AMP2 while AMP2 -> AMP3). Rows already
// under a new name that is not itself an old name of the batch belong to no
// device of the drawing (the rename refuses names that blocks carry) and are
// deleted first, so that a name keeps one value per attribute. Empty when done
// (or nothing to do); otherwise why it failed, and no row has changed. When
// done, `done` (if given) receives what changed.
QString Rename(const QString& databasePath, const QMap<QString, QString>& newByOld, Changes* done = nullptr);

// Removes every row under the names. As Rename.
QString Remove(const QString& databasePath, const QStringList& sysnames, Changes* done = nullptr);

// One rename or delete of the schemes manager as what it did to names: each
// old name's new name, or the names removed.
struct NameEdit {
    QMap<QString, QString> newByOld;
    QStringList removed;
};

// Brings a database the edits the drawing made while it lived elsewhere: each
// edit, in order and all in one transaction, does what the manager's own edit
// does, by name: a rename moves every row under an old name to its new name,
// the rows already under a new name that is not an old name of the same edit
// being deleted first (as Rename); a delete removes every row under the names
// (as Remove). As Rename otherwise.
QString Replay(const QString& databasePath, const std::vector<NameEdit>& edits, Changes* done = nullptr);

// A database whose rows could not be put back: why, and the devices (by the
// names the rows had before the change) whose values stay changed.
struct UndoFailure {
    QString databasePath;
    QString why;
    QStringList devices;
};

// Puts the rows back as they were before the changes, the latest change first,
// each database in one transaction. Only rows still as the change left them
// are touched: a moved row with the same id and new name, a deleted row whose
// id no row holds, an added row with the same id and name (it goes). Empty
// when every database was put back.
std::vector<UndoFailure> Undo(const std::vector<Changes>& changes);

}  // namespace ProjectAttributeRows
