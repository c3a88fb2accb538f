#pragma once
// The project database beside a drawing follows the names the drawing file
// beside it carries, through the schemes manager's renames and deletes, by one
// rule for every folder the document has stood in:
//
// - The document keeps its list of name edits in order: each rename (old ->
//   new) and delete (names removed), wherever it was made.
// - Every folder the document has stood in (opened from it or saved into it)
//   has a saved point: how many of those edits its database has taken; at the
//   moment it is stood in, the number of edits then. A folder it never stood in
//   starts at the newest edit and takes nothing.
// - The folder the drawing lives in takes each edit at once; the rows changed
//   are kept in memory until the drawing is saved there (Save, or Save As
//   there under any file name: the rows stay and the saved point moves to the
//   newest edit) or leaves without such a save.
// - Leaving it, by a Save As into another folder or by the document going
//   unsaved (Discard on Quit, New or Open), puts its rows back to its saved
//   point; a row the tab's Save added for a device that came after its name
//   was deleted or renamed away goes first, so a name keeps one row per
//   attribute.
// - A Save As into another folder F brings F's database the edits from F's
//   saved point on, in order, in one transaction, each as the manager's own
//   edit means it (by name); F's saved point becomes the newest edit and the
//   drawing lives in F.
// - A database that cannot be written is named on the command line with the
//   devices whose values stay behind. A folder whose put-back failed stands at
//   the edits of that moment. A folder whose catch-up failed keeps its saved
//   point; until it has taken the edits, each save into it and each rename,
//   delete or tab Save there tries again first, and while that fails renames
//   and deletes refuse with the database's error.
//
// The host tells the plug-in of opened and destroyed documents and of saves
// through its document-manager and editor reactors, added at load (Attach,
// which also takes the documents already open) and removed at unload (Detach).
// While detached nothing is kept: no one would hear when to keep or put back.
#include "GUI/SqliteMethods/projectattributerows.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

class AcApDocument;

namespace ProjectJournal {

void Attach();
void Detach();
bool Attached();

// ProjectAttributeRows::Rename and Remove on the current document's project
// database, once that database has taken the edits it owes; what they change
// is kept for the current document while attached. Empty when done, otherwise
// the database's error and nothing changed.
QString Rename(const QString& databasePath, const QMap<QString, QString>& newByOld);
QString Remove(const QString& databasePath, const QStringList& sysnames);

// Before the project-attributes tab's Save writes to the current document's
// project database: the edits that database owes, taken now. Empty when it has
// them all (or none is owed), otherwise the database's error.
QString CaughtUp();

// Rows that the project-attributes tab's Save added under sysname, in the
// current document's project database. Walking back through the edits since
// its saved point: a row of a device that a rename gave the name goes back to
// the name it had at that point; a row of a device that came after its name
// was deleted or renamed away goes when that edit is put back.
void Added(const QString& databasePath, const QString& sysname, const QList<qlonglong>& ids);

// How many changed rows are kept for the document.
int PendingRows(AcApDocument* doc);

}  // namespace ProjectJournal
