#include "GUI/blockcalculations.h"

#include "GUI/appsettings.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Groups: 1 type, 2 count, 3 name, 4 label. Group 1 swallows the backslash that
// separates two entries (and any stray text before the next type), so every
// reader strips backslashes from the type.
const QRegularExpression connectorsRegex(R"(([^:]+):(\d+)_([^()]*)?\(([^)\\]*)\)?)");

Connector connectorFromMatch(const QRegularExpressionMatch& match)
{
    Connector c;
    c.Type = match.captured(1).remove(QLatin1Char('\\'));
    c.Count = match.captured(2);
    c.Name = match.captured(3);
    c.Label = match.captured(4);
    return c;
}

bool passes(const QString& type, const QList<QString>& filter)
{
    return filter.isEmpty() || filter.contains(type);
}

// True when a count of ASCII digits asks for more connectors than one entry may
// hold, however many digits it has. Other digits the pattern lets through keep
// their rule (they read as no number).
bool countTooLarge(const QString& count)
{
    qsizetype first = 0;
    while (first < count.size() && count.at(first) == QLatin1Char('0'))
        ++first;
    for (qsizetype i = first; i < count.size(); ++i) {
        if (count.at(i) < QLatin1Char('0') || count.at(i) > QLatin1Char('9'))
            return false;
    }
    const QString digits = count.mid(first);
    return digits.size() > 4 || (!digits.isEmpty() && digits.toInt() > BlockCalculations::kMaxConnectorsPerEntry);
}

// Copies of one entry when expanding: a count that does not read or is below 1 is 1.
int copiesOf(const Connector& c)
{
    bool ok = false;
    const int n = c.Count.toInt(&ok);
    return (ok && n >= 1) ? n : 1;
}

QString TooManyForOneDevice()
{
    return QStringLiteral("The connector lists ask for more than %1 connectors together; one device may have at "
                          "most %1. The lists were not read.")
        .arg(BlockCalculations::kMaxConnectorsPerDevice);
}

// All entries of the list that pass the filter, in list order. An entry (of any
// type: one bad library row must not expand into millions of connectors) with a
// count above the limit refuses the whole list: empty, with the reason in error.
// So does a list whose entries together, whatever their type, ask for more
// connectors than one device may have; reading stops there. total, when given,
// receives the connectors the list asks for.
QList<Connector> parse(const QString& list, const QList<QString>& filter, QString* error, long long* total = nullptr)
{
    if (error)
        error->clear();
    if (total)
        *total = 0;
    QList<Connector> result;
    if (list.isEmpty())
        return result;
    long long connectors = 0;
    auto it = connectorsRegex.globalMatch(list);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        Connector c = connectorFromMatch(match);
        if (countTooLarge(c.Count)) {
            if (error) {
                QString entry = match.captured(0);
                while (entry.startsWith(QLatin1Char('\\')))
                    entry.remove(0, 1);
                *error = QStringLiteral("The connector list entry \"%1\" asks for %2 connectors; one entry may "
                                        "hold at most %3. The list was not read.")
                             .arg(entry, c.Count)
                             .arg(BlockCalculations::kMaxConnectorsPerEntry);
            }
            return {};
        }
        connectors += copiesOf(c);
        if (connectors > BlockCalculations::kMaxConnectorsPerDevice) {
            if (error)
                *error = TooManyForOneDevice();
            if (total)
                *total = connectors;
            return {};
        }
        if (passes(c.Type, filter))
            result.append(c);
    }
    if (total)
        *total = connectors;
    return result;
}

// Sum of the counts; a count that does not read adds 0. Summed wide and clamped
// so that absurd library counts cannot overflow.
int countSum(const QList<Connector>& connectors)
{
    long long sum = 0;
    for (const Connector& c : connectors) {
        bool ok = false;
        const int n = c.Count.toInt(&ok);
        if (ok)
            sum += n;
    }
    return static_cast<int>(std::clamp<long long>(sum, INT_MIN, INT_MAX));
}

QString keyOf(const Connector& c)
{
    return c.Type + QLatin1Char('|') + c.Name + QLatin1Char('|') + c.Label;
}

}  // namespace

bool BlockCalculations::IsSpacer(const Connector& connector)
{
    return connector.Type == QLatin1String("AudioA") && connector.Name == QLatin1String("SPACE") &&
           connector.Label == QLatin1String("SPACE");
}

QString BlockCalculations::ConnectorsRefusal(const QList<QString>& lists)
{
    long long connectors = 0;
    for (const QString& list : lists) {
        QString error;
        long long count = 0;
        parse(list, {}, &error, &count);
        if (!error.isEmpty())
            return error;
        connectors += count;
        if (connectors > kMaxConnectorsPerDevice)
            return TooManyForOneDevice();
    }
    return {};
}

QString BlockCalculations::DeviceConnectorsRefusal(const Device& device, const std::vector<HardOption>& options)
{
    QList<QString> lists{QString::fromStdString(device.INs), QString::fromStdString(device.OUTs)};
    for (const HardOption& option : options)
        lists << QString::fromStdString(option.INs) << QString::fromStdString(option.OUTs);
    const QString reason = ConnectorsRefusal(lists);
    if (reason.isEmpty())
        return reason;
    return QStringLiteral("The connectors of %1 %2 cannot be read: %3")
        .arg(QString::fromStdString(device.Manuf), QString::fromStdString(device.Mod), reason);
}

QList<Connector> BlockCalculations::GetConnectors(const QString& list, const QList<QString>& filter,
                                                 QString* error)
{
    return parse(list, filter, error);
}

QList<Connector> BlockCalculations::GetConnectorsExpanded(const QString& list, const QList<QString>& filter,
                                                         QString* error)
{
    const QList<Connector> entries = parse(list, filter, error);

    QHash<QString, long long> totals;
    for (const Connector& c : entries) {
        if (!IsSpacer(c))
            totals[keyOf(c)] += copiesOf(c);
    }

    QList<Connector> result;
    QHash<QString, long long> running;
    for (const Connector& c : entries) {
        const int n = copiesOf(c);
        const bool spacer = IsSpacer(c);
        const QString key = keyOf(c);
        const long long total = spacer ? 0 : totals.value(key);
        for (int i = 0; i < n; ++i) {
            Connector copy = c;
            copy.Count = QStringLiteral("1");
            if (!spacer) {
                const long long number = ++running[key];
                if (total > 1)
                    copy.Label = c.Label + QLatin1Char(' ') +
                                 QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0'));
            }
            result.append(copy);
        }
    }
    return result;
}

QString BlockCalculations::GetStringFromConnectors(QList<Connector> connectors)
{
    QStringList entries;
    entries.reserve(connectors.size());
    for (const Connector& c : connectors) {
        // An entry needs at least one character before its ":"; a type that
        // reads empty (it was only backslashes) is written as one backslash,
        // which every reader strips again. Without it a first entry would not
        // read at all and its count, name and label would become the front of
        // the next entry's type.
        const QString type = c.Type.isEmpty() ? QStringLiteral("\\") : c.Type;
        entries.append(type + QLatin1Char(':') + c.Count + QLatin1Char('_') + c.Name + QLatin1Char('(') + c.Label);
    }
    return entries.join(QLatin1Char('\\'));
}

int BlockCalculations::BlockHeight(const QList<Connector>& inputs, const QList<Connector>& outputs, bool)
{
    return std::max(countSum(inputs), countSum(outputs));
}

int BlockCalculations::BlockHeight(const QList<Connector>& inputs, const QList<Connector>& outputs)
{
    const long long n = BlockHeight(inputs, outputs, false);
    return static_cast<int>(std::clamp<long long>(4 * n + 8, INT_MIN, INT_MAX));
}

double BlockCalculations::GetBlockHeight(AppSettings& settings, const QList<Connector>& inputs,
                                         const QList<Connector>& outputs)
{
    const double pitch = std::trunc(settings.spaceHeight());
    const long long h = std::isfinite(pitch) ? static_cast<long long>(std::clamp(pitch, -1e9, 1e9)) : 0;
    const long long n = BlockHeight(inputs, outputs, false);
    const long long edge = settings.addFirstLastSpace() ? h - 4 : 4 - h;
    return static_cast<double>(h * n + 8 + edge);
}
