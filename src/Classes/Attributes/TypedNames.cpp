#include "Classes/Attributes/TypedNames.h"

#include <QMessageBox>

namespace TypedNames {

namespace {

// Control characters (a line break included) and the Unicode line and paragraph
// separators: none draws as text, and a record or block name holding one breaks
// where the host or the cable list splits lines.
bool IsControl(QChar c)
{
    const char16_t u = c.unicode();
    return u < 0x20 || (u >= 0x7f && u <= 0x9f) || u == 0x2028 || u == 0x2029;
}

Refusal NotAllowed(const QString& message)
{
    return {QString::fromLatin1(kCharacterNotAllowed), message};
}

}  // namespace

Refusal Check(const QString& text, Role role, const QString& field)
{
    if (text.contains(QLatin1Char('|')))
        return NotAllowed(QStringLiteral("%1 cannot hold \"|\": it separates the fields of a cable record.").arg(field));
    for (const QChar c : text)
        if (IsControl(c))
            return NotAllowed(
                QStringLiteral("%1 cannot hold a line break or another control character.").arg(field));
    if (role == Role::SystemName && text.startsWith(QLatin1Char('*')))
        return NotAllowed(
            QStringLiteral("%1 cannot begin with \"*\": the drawing reads such a block name as an anonymous block.")
                .arg(field));
    if (role == Role::CableAffix) {
        // The number text is a multiline text: these start format codes and groups.
        for (const QChar c : {QLatin1Char('\\'), QLatin1Char('{'), QLatin1Char('}')})
            if (text.contains(c))
                return NotAllowed(
                    QStringLiteral("%1 cannot hold \"%2\": it would change how the cable number is drawn.")
                        .arg(field, QString(c)));
    }
    return {};
}

Refusal EmptyNameRefusal(const QString& field)
{
    return {QString::fromLatin1(kEmptyName), QStringLiteral("%1 cannot be empty.").arg(field)};
}

Refusal First(std::initializer_list<Refusal> refusals)
{
    for (const Refusal& refusal : refusals)
        if (refusal.refused())
            return refusal;
    return {};
}

bool Refuse(QWidget* parent, const Refusal& refusal)
{
    if (!refusal.refused())
        return false;
    QMessageBox::warning(parent, refusal.title, refusal.message, QMessageBox::Ok);
    return true;
}

}  // namespace TypedNames
