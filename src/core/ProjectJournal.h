#pragma once
// The project-database rows that the schemes manager's renames and deletes
// change, kept per document in memory until the drawing is saved with them or
// dropped without them: the project database must keep agreeing with the
// drawing file beside it.
//
// - Each rename and delete is also kept as what it did to names (old -> new,
//   removed), in order, for as long as the document lives, wherever the
//   drawing was when it was made.
// - A save of the document to its own file (Save, or Save As into the same
//   folder) forgets its row changes in that folder: the file now holds the
//   new names.
// - A document destroyed without such a save (closed unsaved, replaced by New
//   or Open, the host ending) has its changes put back; so do the changes in
//   the old folder when the document is saved into another one (the file left
//   there keeps the old names). Such a folder remembers how far into the list
//   of name edits its database stands: saved into it again, under any file
//   name, the drawing brings it the edits made since, in one transaction, to
//   the rows put back (and those the edits reach), kept like the edits' own.
// - Putting back touches only rows still as the change left them. When a
//   database cannot be written, the command line names the devices whose
//   values stay changed.
//
// The host tells the plug-in of saves and destroyed documents through its
// editor and document-manager reactors, added at load (Attach) and removed at
// unload (Detach). While detached nothing is kept: no one would hear when to
// forget or put back.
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
// database; what they change is kept for the current document while attached.
QString Rename(const QString& databasePath, const QMap<QString, QString>& newByOld);
QString Remove(const QString& databasePath, const QStringList& sysnames);

// Rows that the project-attributes tab's Save added under sysname, in the
// current document's project database: when a rename not yet saved with the
// drawing gave that name, they are kept as moved from the name it replaced, so
// that they go back with that rename's rows.
void Added(const QString& databasePath, const QString& sysname, const QList<qlonglong>& ids);

// How many changed rows are kept for the document.
int PendingRows(AcApDocument* doc);

}  // namespace ProjectJournal
