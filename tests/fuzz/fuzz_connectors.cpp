// The connector-list parsers, on lists as a library row or a block stores them:
// each reads or refuses with a reason, and a list written from the records
// GetConnectors read gives the same records back.
#include "fuzz_target.h"

#include "GUI/blockcalculations.h"

namespace fuzz_connectors {

bool sameRecords(const QList<Connector>& a, const QList<Connector>& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i].Type != b[i].Type || a[i].Count != b[i].Count || a[i].Name != b[i].Name || a[i].Label != b[i].Label)
            return false;
    return true;
}

}  // namespace fuzz_connectors

DOLVI_FUZZ_TARGET(connectors)
{
    const QString list = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QString error;
    const QList<Connector> records = BlockCalculations::GetConnectors(list, {}, &error);
    dolvi::fuzz::check(records.isEmpty() || error.isEmpty(), "a refused list gives no records");
    if (error.isEmpty()) {
        const QString written = BlockCalculations::GetStringFromConnectors(records);
        QString again;
        const QList<Connector> reread = BlockCalculations::GetConnectors(written, {}, &again);
        dolvi::fuzz::check(again.isEmpty() && fuzz_connectors::sameRecords(records, reread),
                           "the written list reads back as the same records: " + written.toStdString());
    }
    QString expandedError;
    const QList<Connector> expanded = BlockCalculations::GetConnectorsExpanded(list, {}, &expandedError);
    dolvi::fuzz::check(expandedError.isEmpty() == error.isEmpty(), "both readers refuse the same lists");
    dolvi::fuzz::check(expanded.size() <= BlockCalculations::kMaxConnectorsPerDevice,
                       "no list expands past a device's connectors");
    BlockCalculations::BlockHeight(records, expanded, false);
    BlockCalculations::ConnectorsRefusal({list});
    return 0;
}
