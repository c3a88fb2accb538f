#pragma once
// The project attribute rows of the devices of a drawing, in the project
// database beside it (table Devices, keyed by system name), kept with their
// devices when the schemes manager renames or deletes them. Each change is one
// transaction: all rows move (or go) or none does. A database that does not
// exist (the drawing was never saved) or has no Devices table holds nothing to
// move; nothing is created then.
#include <QMap>
#include <QString>
#include <QStringList>

namespace ProjectAttributeRows {

// How many rows the names hold; 0 without a database or table.
int Count(const QString& databasePath, const QStringList& sysnames);

// Every row under an old name takes its new name, all at once, so that names
// the batch vacates are free (AMP1 -> AMP2 while AMP2 -> AMP3). Empty when done
// (or nothing to do); otherwise why it failed, and no row has changed.
QString Rename(const QString& databasePath, const QMap<QString, QString>& newByOld);

// Removes every row under the names. As Rename.
QString Remove(const QString& databasePath, const QStringList& sysnames);

}  // namespace ProjectAttributeRows
