#pragma once
// Connector lists: the text form of a device's inputs or outputs, entries joined by
// "\", each "type:count_name(label". Parsing, expansion into numbered connectors,
// writing back, and the height of a device block.
#include <QList>
#include <QString>

class AppSettings;

struct Connector {
    QString Type;   // signal type, backslashes removed
    QString Count;  // decimal digits as written
    QString Name;   // connector name, may be empty
    QString Label;  // label or description, may be empty
};

class BlockCalculations {
public:
    // The most connectors one entry may ask for. A list with an entry above it
    // is refused as a whole: both readers give an empty list and, when error is
    // given, the reason naming the entry, for the caller to show.
    static constexpr int kMaxConnectorsPerEntry = 1024;

    // One record per entry whose type passes the filter (empty filter: all).
    static QList<Connector> GetConnectors(const QString& list, const QList<QString>& filter,
                                          QString* error = nullptr);
    // One record per physical connector, Count "1"; repeated labels get running
    // numbers " 01", " 02", ... per type|name|label. Spacer entries stay unnumbered.
    static QList<Connector> GetConnectorsExpanded(const QString& list, const QList<QString>& filter,
                                                  QString* error = nullptr);
    // The list text of the records; entries end without ")".
    static QString GetStringFromConnectors(QList<Connector> connectors);

    // The larger of the input and output count sums; the flag has no effect.
    static int BlockHeight(const QList<Connector>& inputs, const QList<Connector>& outputs, bool flag);
    // 4 times the larger count sum plus 8.
    static int BlockHeight(const QList<Connector>& inputs, const QList<Connector>& outputs);
    // Height of a device block in drawing units, from the pitch and the
    // first-and-last-space settings.
    static double GetBlockHeight(AppSettings& settings, const QList<Connector>& inputs,
                                 const QList<Connector>& outputs);

    static bool IsSpacer(const Connector& connector);
};
