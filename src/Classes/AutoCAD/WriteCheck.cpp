/*
 * Implements the all-or-nothing gate for edits. Add notes each object once, keyed by its old id,
 * with a label for the user and an optional change. Refuse collects reasons that block the edit
 * whatever the host allows. Refusal reports those reasons first; only when there are none does it
 * try a write open of every noted object. ApplyNoted, called after Refusal has passed under the
 * same document lock, runs each noted change.
 */
#include "Classes/AutoCAD/WriteCheck.h"

#include <utility>

namespace {

// More refused objects than this are summed up rather than listed.
constexpr int kListedRefusals = 5;

// The refusal's clauses, each on its own line: the first follows "Nothing was
// changed: " as it stands, every later one begins as a sentence does.
QString Lines(const QStringList& clauses)
{
    // Numbering starts at 1 so that the first clause stays lowercase after the prefix: {"the
    // drawing refuses to change", "the block of \"AMP1\": …"} becomes "…change" followed by a line
    // "The block of \"AMP1\": …".
    QStringList lines = clauses;
    for (qsizetype i = 1; i < lines.size(); ++i)
        if (!lines[i].isEmpty())
            lines[i][0] = lines[i][0].toUpper();
    return QStringLiteral("Nothing was changed: ") + lines.join(QLatin1Char('\n'));
}

}  // namespace

WriteCheck::Change WriteCheck::Erase()
{
    return [](AcDbEntity& entity) { return entity.erase(true) == Acad::eOk; };
}

WriteCheck::Change WriteCheck::EraseBlock()
{
    return [](AcDbEntity& entity) {
        if (entity.erase(true) != Acad::eOk)
            return false;
        // Graphics are marked as changed only once the erase has succeeded; a failed erase returns
        // false without touching them.
        entity.recordGraphicsModified(true);
        return true;
    };
}

void WriteCheck::Add(const AcDbObjectId& id, const QString& what)
{
    Add(id, what, Change());
}

void WriteCheck::Add(const AcDbObjectId& id, const QString& what, Change change)
{
    // Null ids are dropped, and a second Add of the same object does nothing, so the first label
    // and change are the ones kept.
    if (id.isNull() || !noted_.insert(id.asOldId()).second)
        return;
    objects_.push_back({id, what, std::move(change)});
}

void WriteCheck::Refuse(const QString& why)
{
    if (!reasons_.contains(why))
        reasons_ << why;
}

QStringList WriteCheck::Refusals() const
{
    QStringList refused;
    for (const Noted& noted : objects_) {
        Acad::ErrorStatus status;
        {
            AcDbObjectPointer<AcDbObject> object(noted.id, AcDb::kForWrite);
            status = object.openStatus();
        }
        if (status != Acad::eOk)
            refused << noted.what + QStringLiteral(": ") + Reason(status);
    }
    return refused;
}

QString WriteCheck::Refusal() const
{
    if (!reasons_.isEmpty()) {
        // Seven reasons give the first five plus a line "and 2 more."
        QStringList lines = reasons_.mid(0, kListedRefusals);
        if (const qsizetype more = reasons_.size() - lines.size(); more > 0)
            lines << QStringLiteral("and %1 more.").arg(more);
        return Lines(lines);
    }
    QStringList refused = Refusals();
    if (refused.isEmpty())
        return QString();
    // Eight refusing objects list five, then "and 3 more objects."; six refusing objects end with
    // "and 1 more object."
    const qsizetype more = refused.size() - kListedRefusals;
    if (more > 0)
        refused.erase(refused.begin() + kListedRefusals, refused.end());
    QStringList lines{QStringLiteral("the drawing refuses to change")};
    lines << refused;
    if (more > 0)
        lines << QStringLiteral("and %1 more %2.").arg(more).arg(more == 1 ? QStringLiteral("object")
                                                                          : QStringLiteral("objects"));
    return Lines(lines);
}

bool WriteCheck::ApplyNoted() const
{
    bool allChanged = true;
    for (const Noted& noted : objects_) {
        // An object noted without a change is not opened here at all.
        if (!noted.change)
            continue;
        AcDbObjectPointer<AcDbEntity> entity(noted.id, AcDb::kForWrite);
        // A failure clears the result but does not stop the loop, so the later objects are still
        // changed.
        if (entity.openStatus() != Acad::eOk || !noted.change(*entity.object()))
            allChanged = false;
    }
    return allChanged;
}

QString WriteCheck::Reason(Acad::ErrorStatus status)
{
    switch (status) {
    case Acad::eOnLockedLayer:
        return QStringLiteral("it is on a locked layer");
    case Acad::eWasOpenForRead:
    case Acad::eWasOpenForWrite:
        return QStringLiteral("it is in use elsewhere");
    case Acad::eWasErased:
        return QStringLiteral("it was erased");
    case Acad::eLockViolation:
        return QStringLiteral("the drawing is locked");
    default:
        // Any status not named above is shown by its number.
        return QStringLiteral("the host refused it (error %1)").arg(static_cast<int>(status));
    }
}
