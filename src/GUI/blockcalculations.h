#pragma once
// Connector lists: the text form of a device's inputs or outputs, entries joined by
// "\", each "type:count_name(label". Parsing, expansion into numbered connectors,
// writing back, and the height of a device block.
#include "GUI/SqliteMethods/libraryrecords.h"

#include <QList>
#include <QString>

#include <vector>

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
    // The most connectors one device may have: every entry of its input and
    // output lists together, spacers, entries of any type and the lists of its
    // option cards included. A single list above it is refused by both readers
    // as soon as its running count passes it, so a library row of a hundred
    // thousand small entries is never expanded.
    static constexpr int kMaxConnectorsPerDevice = 4096;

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

    // Why the device's connectors cannot be read, naming its manufacturer and
    // model: an entry above the per-entry limit, or more connectors in its
    // lists and those of the given option cards together than one device may
    // have. Empty when they can be read.
    static QString DeviceConnectorsRefusal(const Device& device, const std::vector<HardOption>& options = {});
    // The same reason without the device's names, for callers that name it.
    static QString ConnectorsRefusal(const QList<QString>& lists);
};
