/*
 * Keeps the project database's list of attribute names, the Parameters table, through add, rename
 * and delete calls that return an empty text on success and a message for the user otherwise. Add
 * and Rename both pass the candidate name through Refusal, which checks for blank input first and
 * then for an existing row via Exists. Delete removes the values stored under a name before the
 * name itself.
 */
#include "GUI/projectattributes/attributenames.h"

#include "GUI/SqliteMethods/sqlitemethods.h"

namespace {

bool Exists(const std::string& path, const QString& name)
{
    // A non-empty result means a row matched; the name is compared as given, not trimmed.
    return !SqliteMethods::ReturnValue(path, "SELECT 1 FROM Parameters WHERE parameter=?1", {name.toStdString()})
                .empty();
}

QString Refusal(const std::string& path, const QString& name)
{
    if (name.trimmed().isEmpty())
        return QStringLiteral("Enter a name for the project attribute.");
    if (Exists(path, name))
        return QStringLiteral("A project attribute named \"%1\" already exists.").arg(name);
    return QString();
}

}  // namespace

namespace AttributeNames {

QStringList List(const QString& database)
{
    return SqliteMethods::GetAllParameters(database, QString(), QString()).names;
}

QString Add(const QString& database, const QString& name)
{
    const std::string path = database.toStdString();
    const QString refusal = Refusal(path, name);
    if (!refusal.isEmpty())
        return refusal;
    if (!SqliteMethods::RunQuery(path, "INSERT INTO Parameters(parameter) VALUES (?1)", {name.toStdString()}))
        return QStringLiteral("The project attribute \"%1\" could not be added.").arg(name);
    return QString();
}

QString Rename(const QString& database, const QString& oldName, const QString& newName)
{
    // Renaming to the same text does nothing; without this early return, Refusal would find the
    // old name and refuse it.
    if (newName == oldName)
        return QString();
    const std::string path = database.toStdString();
    const QString refusal = Refusal(path, newName);
    if (!refusal.isEmpty())
        return refusal;
    if (!SqliteMethods::RunQuery(path, "UPDATE Parameters SET parameter=?1 WHERE parameter=?2",
                                 {newName.toStdString(), oldName.toStdString()}))
        return QStringLiteral("The project attribute \"%1\" could not be renamed.").arg(oldName);
    return QString();
}

QString Delete(const QString& database, const QString& name)
{
    const std::string path = database.toStdString();
    const std::string value = name.toStdString();
    // Values go first because their subquery finds the attribute's id through the Parameters row;
    // deleting that row first would leave the values unreachable.
    if (!SqliteMethods::RunQuery(path,
                                 "DELETE FROM Devices WHERE parameter IN (SELECT id FROM Parameters WHERE parameter=?1)",
                                 {value}) ||
        !SqliteMethods::RunQuery(path, "DELETE FROM Parameters WHERE parameter=?1", {value}))
        return QStringLiteral("The project attribute \"%1\" could not be deleted.").arg(name);
    return QString();
}

}  // namespace AttributeNames
