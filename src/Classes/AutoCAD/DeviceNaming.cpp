#include "Classes/AutoCAD/DeviceNaming.h"

#include <QRegularExpression>

#include <climits>

namespace {

enum class WholeNumber { Ok, NotANumber, TooLarge };

// An optional sign and decimal digits, nothing else, within the range of an int.
WholeNumber ReadWholeNumber(const QString& text, bool allowSign, long long& value)
{
    static const QRegularExpression signedPattern(QStringLiteral("^[+-]?[0-9]+$"));
    static const QRegularExpression unsignedPattern(QStringLiteral("^\\+?[0-9]+$"));
    if (!(allowSign ? signedPattern : unsignedPattern).match(text).hasMatch())
        return WholeNumber::NotANumber;
    bool ok = false;
    value = text.toLongLong(&ok);
    return ok && value >= INT_MIN && value <= INT_MAX ? WholeNumber::Ok : WholeNumber::TooLarge;
}

}  // namespace

QString DeviceNaming::name(const QString& sysname, int i) const
{
    return numbered ? sysname + QString::number(static_cast<long long>(start) + i) : sysname;
}

QStringList DeviceNaming::names(const QString& sysname) const
{
    QStringList out;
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

qint64 NextFreeNumber(const QString& sysname, const QStringList& existingNames)
{
    const QRegularExpression pattern(QStringLiteral("^") + QRegularExpression::escape(sysname) +
                                     QStringLiteral("([0-9]+)$"));
    qint64 highest = 0;
    for (const QString& name : existingNames) {
        const QRegularExpressionMatch match = pattern.match(name);
        if (!match.hasMatch())
            continue;
        bool ok = false;
        const qint64 value = match.captured(1).toLongLong(&ok);
        if (ok && value > highest)
            highest = value;
    }
    return highest + 1;
}
