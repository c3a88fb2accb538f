/*
 * Builds the names and numbers a batch rename hands out, decides whether such a batch may be
 * applied, and words the questions shown before a delete. Numbering starts from parsed text that
 * falls back to zero. RenameRefusal gathers every problem with a batch into one message, titled by
 * the first problem found, and RenameProblem is that message alone.
 */
#include "GUI/autocad_create/ListEdits.h"

#include <QMap>

#include <algorithm>

namespace ListEdits {

// Text that is not a whole base-10 number, including empty text, counts as 0.
qint64 NumberOf(const QString& text)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    return ok ? value : 0;
}

// Base "SW", number "5" and count 3 give SW5, SW6, SW7. An empty number gives the bare base for
// every row, and a number such as "x" counts from 0.
QStringList NewSystemNames(const QString& base, const QString& number, int count)
{
    QStringList names;
    const qint64 first = NumberOf(number);
    for (int i = 0; i < count; ++i)
        names << (number.isEmpty() ? base : base + QString::number(first + i));
    return names;
}

// Prefix "C-", start "10", suffix "A" and count 2 give C-10A and C-11A. A number is always put in,
// counting from 0 when start does not parse.
QStringList NewCableNumbers(const QString& prefix, const QString& start, const QString& suffix, int count)
{
    QStringList numbers;
    const qint64 first = NumberOf(start);
    for (int i = 0; i < count; ++i)
        numbers << prefix + QString::number(first + i) + suffix;
    return numbers;
}

QString RenameProblem(const QStringList& newNames, const QSet<QString>& takenElsewhere, const QString& takenWording)
{
    return RenameRefusal(newNames, takenElsewhere, takenWording).message;
}

// Problems are checked in a fixed order: empty, holding '|', given twice, taken elsewhere. Each
// offending name is listed once per problem. The title is the kind of the first problem met, so an
// empty name outranks the rest.
TypedNames::Refusal RenameRefusal(const QStringList& newNames, const QSet<QString>& takenElsewhere,
                                  const QString& takenWording)
{
    QStringList problems;
    QString title;  // the kind of the first problem
    auto kind = [&title](const char* what) {
        if (title.isEmpty())
            title = QString::fromLatin1(what);
    };
    if (std::any_of(newNames.begin(), newNames.end(), [](const QString& n) { return n.trimmed().isEmpty(); })) {
        problems << QStringLiteral("A new name would be empty.");
        kind(TypedNames::kEmptyName);
    }
    QStringList withBar;
    QStringList twice;
    QStringList taken;
    QMap<QString, int> uses;
    for (const QString& name : newNames)
        ++uses[name];
    for (const QString& name : newNames) {
        if (name.contains(QLatin1Char('|')) && !withBar.contains(name))
            withBar << name;
        // Blank names are left out here because they were already reported as empty; "A", "A"
        // lists A once.
        if (uses.value(name) > 1 && !name.trimmed().isEmpty() && !twice.contains(name))
            twice << name;
        if (takenElsewhere.contains(name) && !taken.contains(name))
            taken << name;
    }
    if (!withBar.isEmpty()) {
        problems << QStringLiteral("A name cannot hold \"|\": ") + withBar.join(QStringLiteral(", "));
        kind(TypedNames::kCharacterNotAllowed);
    }
    if (!twice.isEmpty()) {
        problems << QStringLiteral("These names would be given to more than one row: ")
                        + twice.join(QStringLiteral(", "));
        kind(TypedNames::kNameInUse);
    }
    if (!taken.isEmpty()) {
        problems << takenWording + taken.join(QStringLiteral(", "));
        kind(TypedNames::kNameInUse);
    }
    if (problems.isEmpty())
        return {};
    return {title, problems.join(QLatin1Char('\n')) + QStringLiteral("\nNothing was renamed.")};
}

namespace {

// "a", "a and b", "a, b and c".
QString Enumerate(const QStringList& parts)
{
    // No parts give an empty string, and one part gives that part alone.
    if (parts.size() < 2)
        return parts.join(QString());
    return QStringList(parts.mid(0, parts.size() - 1)).join(QStringLiteral(", ")) + QStringLiteral(" and ")
           + parts.last();
}

QString Question(const QString& what)
{
    return QStringLiteral("Delete ") + what + QStringLiteral(" from the drawing?");
}

}  // namespace

// One label "R1" with 2 cables and project attributes gives "Delete R1, its 2 cables and its
// project attributes from the drawing?". Three devices with no cables give "Delete 3 devices from
// the drawing? They have no cables."
QString DeleteEquipmentQuestion(const QStringList& labels, bool allDevices, int cables, bool projectAttributes,
                                int racks, const QStringList& drawnInRacks)
{
    const bool one = labels.size() == 1;
    const QString their = one ? QStringLiteral("its") : QStringLiteral("their");
    QStringList parts;
    parts << (one ? labels.first()
                  : QString::number(labels.size()) + (allDevices ? QStringLiteral(" devices") : QStringLiteral(" items")));
    if (cables == 1)
        parts << their + QStringLiteral(" cable");
    else if (cables > 1)
        parts << their + QStringLiteral(" %1 cables").arg(cables);
    if (projectAttributes)
        parts << their + QStringLiteral(" project attributes");
    QString question = Question(Enumerate(parts));
    if (cables == 0)
        question += one ? QStringLiteral(" It has no cables.") : QStringLiteral(" They have no cables.");
    if (drawnInRacks.isEmpty())
        return question;
    // At most five devices are named; seven give five names and "2 more", so the list ends "and 2
    // more".
    constexpr qsizetype kNamed = 5;
    QStringList named = drawnInRacks.mid(0, kNamed);
    if (const qsizetype more = drawnInRacks.size() - named.size(); more > 0)
        named << QStringLiteral("%1 more").arg(more);
    const bool oneDevice = drawnInRacks.size() == 1;
    // A rack count of zero is worded like one rack.
    const bool oneRack = racks <= 1;
    return question + QStringLiteral(" %1 %2 drawn in %3: %4 drawings in the %5 go and %4 location is cleared.")
                          .arg(Enumerate(named), oneDevice ? QStringLiteral("is") : QStringLiteral("are"),
                               oneRack ? QStringLiteral("it") : QStringLiteral("them"),
                               oneDevice ? QStringLiteral("its") : QStringLiteral("their"),
                               oneRack ? QStringLiteral("rack") : QStringLiteral("racks"));
}

QString DeleteCablesQuestion(const QStringList& numbers)
{
    if (numbers.size() == 1)
        return Question(QStringLiteral("cable ") + numbers.first());
    return Question(QStringLiteral("%1 cables").arg(numbers.size()));
}

QString DeleteAssignmentsQuestion(const QStringList& descriptions)
{
    if (descriptions.size() == 1)
        return Question(QStringLiteral("assignment \"%1\"").arg(descriptions.first()));
    return Question(QStringLiteral("%1 assignments").arg(descriptions.size()));
}

}  // namespace ListEdits
