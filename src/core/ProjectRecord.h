#pragma once
// The project database of a folder keeps the project attribute values under
// the names its saved drawing files carry, and a record of each such file's
// device, panel and rack blocks (by handle) with those names. Renames and
// deletes write nothing there. Every save into the folder compares the record
// of the file saved (or of the file the drawing came from in that folder) with
// the drawing's names: a name a block still carries keeps its values, one whose
// blocks now carry other names moves its values to them, one that neither keeps
// nor moves loses them, a name another file of the folder carries keeps them;
// then the record takes the drawing's names. An open finishes a save the
// database missed (moves only). Values typed for a block no saved file of the
// folder carries are marked with the block; a save carries them, a Discard or
// a later open without the block removes them.
//
// The host tells the plug-in of opened and destroyed documents and of saves
// through its document-manager and editor reactors, added at load (Attach,
// which also takes the documents already open) and removed at unload (Detach).
#include <QMap>
#include <QString>
#include <QStringList>

namespace ProjectRecord {

void Attach();
void Detach();
bool Attached();

// For the current drawing and the project database of its folder: each name
// the drawing carries, with the name its values are kept under until the next
// save (the name the saved file gave its blocks). Empty on error (said in
// `error` when given).
QMap<QString, QString> StoredNames(const QString& databasePath, QString* error = nullptr);
QString StoredName(const QString& databasePath, const QString& sysname);

// Why a rename of the current drawing's devices to `newNames` is refused: a
// name another drawing file of the folder carries, or the database's error.
QString RenameRefusal(const QString& databasePath, const QStringList& newNames);

// The name values typed for `sysname` in the current drawing are written
// under: its stored name, or for a device drawn since the last save under a
// name a device of the saved file had, a name of its own (see
// ProjectAttributeRows::UnsavedName). The database's error in `error`.
QString TypingName(const QString& databasePath, const QString& sysname, QString* error = nullptr);

// After values were typed for `sysname` under `storedName`: when no saved file
// of the folder carries that name, its blocks are marked as unsaved, so that a
// Discard takes the values and a save carries them.
void Typed(const QString& databasePath, const QString& sysname, const QString& storedName);

}  // namespace ProjectRecord
