#pragma once
// The names of the project attributes in a project database: add, rename and
// delete. Each returns an empty text when done, else the message for the user
// (nothing changed then). Names are stored as typed; a name that is empty or
// only blanks, or one the database holds already, is refused.
#include <QString>
#include <QStringList>

namespace AttributeNames {

// The names in the order the Parameters table yields them.
QStringList List(const QString& database);

QString Add(const QString& database, const QString& name);
QString Rename(const QString& database, const QString& oldName, const QString& newName);
// Removes the name and every value stored under it, for every device.
QString Delete(const QString& database, const QString& name);

}  // namespace AttributeNames
