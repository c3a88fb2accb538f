/*
 * Reads the naming dialog's quantity and number texts into a DeviceNaming and finds the next
 * unused counter after a name. Read checks the quantity first, then the number, and refuses text
 * that is not plain digits or that would overflow int. name and names then build the copy names
 * from that result. NextFreeCounter scans existing texts for prefix, digits and suffix, and
 * NextFreeNumber applies it with an empty suffix and INT_MAX as the limit.
 */
#include "Classes/AutoCAD/DeviceNaming.h"

#include <QRegularExpression>

#include <algorithm>
#include <climits>

namespace {

enum class WholeNumber { Ok, NotANumber, TooLarge };

// An optional sign and decimal digits, nothing else, within the range of an int.
WholeNumber ReadWholeNumber(const QString& text, bool allowSign, long long& value)
{
    static const QRegularExpression signedPattern(QStringLiteral("^[+-]?[0-9]+$"));
    // The unsigned pattern still accepts a leading plus, so "+3" reads as 3, while "-3" is
    // NotANumber rather than a negative count.
    static const QRegularExpression unsignedPattern(QStringLiteral("^\\+?[0-9]+$"));
    if (!(allowSign ? signedPattern : unsignedPattern).match(text).hasMatch())
        return WholeNumber::NotANumber;
    bool ok = false;
    // The text is all digits by now, so a failed conversion can only mean too many digits; that,
    // like a value outside int, counts as TooLarge.
    value = text.toLongLong(&ok);
    return ok && value >= INT_MIN && value <= INT_MAX ? WholeNumber::Ok : WholeNumber::TooLarge;
}

}  // namespace

QString DeviceNaming::name(const QString& sysname, int i) const
{
    // start is widened before i is added so the sum cannot overflow int. For example, start 5 and
    // i 2 give the system name followed by "7".
    return numbered ? sysname + QString::number(static_cast<long long>(start) + i) : sysname;
}

QStringList DeviceNaming::names(const QString& sysname) const
{
    QStringList out;
    // A refused reading yields no names at all rather than a partial list.
    if (!ok())
        return out;
    for (int i = 0; i < copies; ++i)
        out << name(sysname, i);
    return out;
}

DeviceNaming DeviceNaming::Read(const QString& numberText, const QString& quantityText)
{
    DeviceNaming naming;
    const QString quantity = quantityText.trimmed();
    long long copies = 1;
    if (!quantity.isEmpty()) {
        const WholeNumber read = ReadWholeNumber(quantity, false, copies);
        if (read == WholeNumber::NotANumber) {
            naming.error =
                QStringLiteral("The quantity \"%1\" is not a whole number of 0 or more.").arg(quantityText);
            return naming;
        }
        if (read == WholeNumber::TooLarge) {
            naming.error = QStringLiteral("The quantity \"%1\" is too large.").arg(quantityText);
            return naming;
        }
    }
    naming.copies = static_cast<int>(copies);

    naming.number = numberText.trimmed();
    // Several copies with no number would all share the bare system name, so they are numbered
    // from 1: quantity 3 and an empty number give name1, name2, name3.
    if (naming.number.isEmpty() && copies > 1)
        naming.number = QStringLiteral("1");
    if (naming.number.isEmpty())
        return naming;

    long long start = 0;
    const WholeNumber read = ReadWholeNumber(naming.number, true, start);
    if (read == WholeNumber::NotANumber) {
        naming.error = QStringLiteral("The number \"%1\" is not a whole number.").arg(numberText);
        return naming;
    }
    if (read == WholeNumber::TooLarge) {
        naming.error = QStringLiteral("The number \"%1\" is too large.").arg(numberText);
        return naming;
    }
    // This guards the last copy's number. Start INT_MAX-1 with 3 copies would end at INT_MAX+1 and
    // is refused; with 0 copies nothing is named, so any start passes.
    if (copies > 0 && start + copies - 1 > INT_MAX) {
        naming.error = QStringLiteral("Numbering %1 copies from %2 goes past %3.")
                           .arg(copies)
                           .arg(start)
                           .arg(INT_MAX);
        return naming;
    }
    naming.numbered = true;
    naming.start = static_cast<int>(start);
    return naming;
}

std::optional<qint64> NextFreeCounter(const QStringList& texts, const QString& prefix, const QString& suffix,
                                      qint64 limit)
{
    const QRegularExpression pattern(QStringLiteral("^") + QRegularExpression::escape(prefix) +
                                     QStringLiteral("0*([0-9]*)") + QRegularExpression::escape(suffix) +
                                     QStringLiteral("$"));
    // Starting at 0 makes the result 1 when no text matches.
    qint64 highest = 0;
    for (const QString& text : texts) {
        const QRegularExpressionMatch match = pattern.match(text);
        // At least one digit: the prefix and suffix alone are no counter.
        if (!match.hasMatch() || match.capturedLength(0) == prefix.size() + suffix.size())
            continue;
        // A counter past the limit is one nobody can make again: it never
        // conflicts with a number up to the limit, so it is left out (read
        // without wrapping, however many digits it has).
        const QStringView digits = match.capturedView(1);
        // 18 digits always fit in a qint64, so the parse below cannot wrap; longer runs are
        // skipped.
        if (digits.size() > 18)
            continue;
        // An empty capture means every digit was a zero taken by 0*, as in "name00", which counts
        // as 0.
        const qint64 value = digits.isEmpty() ? 0 : digits.toLongLong();
        if (value <= limit)
            highest = std::max(highest, value);
    }
    // When the highest counter equals the limit there is no next number: names reaching INT_MAX
    // give nothing instead of wrapping.
    if (highest >= limit)
        return std::nullopt;
    return highest + 1;
}

std::optional<int> NextFreeNumber(const QString& sysname, const QStringList& existingNames)
{
    // With an empty suffix the digits must end the name, so "name12" counts but "name12a" does
    // not.
    const std::optional<qint64> next = NextFreeCounter(existingNames, sysname, QString(), INT_MAX);
    if (!next)
        return std::nullopt;
    // The cast is exact because the counter below the limit plus one is at most INT_MAX.
    return static_cast<int>(*next);
}
