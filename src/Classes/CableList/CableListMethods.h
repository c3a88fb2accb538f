#pragma once
// The cable list, read back from the records that cable marking leaves on the
// drawing, and the edits made through it.
//
// A cable exists only as records on drawing objects: every multiline text that
// shows a cable's number at a cable end carries the report record
// ("KUVOMarkCablesReport": number, out-end text, in-end text), and every shape
// and label drawn at the ends carries the advanced cabling record
// ("KUVOAdvancedCabling": the number). Nothing is cached between calls: every
// read and every edit scans model space afresh.
//
// Every editor that changes the drawing takes the document write lock itself
// and gives it back on every exit (locks nest, so a caller's lock is fine).
// Editors that would store a cable field holding "|" refuse: "|" separates the
// fields of the stored record, so such a value would shift every field after
// it. They print why on the command line, change nothing and return false. So
// do editors whose records would outgrow what the host keeps of one record
// string (CableNumbers::RecordLengthRefusal); given a check, they tell the
// check instead, which then refuses the whole edit.
//
// The editors that take a WriteCheck change nothing when given one: they note
// in it every object they would open for write (and return true), so that an
// edit made of several editors can find out first whether all can be written.
// The removers and RenameCableNumbers note each object with the change they
// would make to it (erase it, write its new records): once the check has
// passed, WriteCheck::ApplyNoted makes those changes without another walk.
#include "hostsdk.h"

#include "Classes/Attributes/CommonMethods.h"
#include "GUI/listrecords/cableitem.h"
#include "GUI/listrecords/equipmentitem.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class WriteCheck;

class CableListMethods {
public:
    CableListMethods() = delete;

    // One cable and the multiline texts that carry its report record.
    struct CablePlacement {
        CableItem item;                  // as read from the first text met with this number
        QList<AcDbObjectId> objects;     // every text of this number, in scan order, each once

        // Appends id unless it is listed already.
        void AddObject(const AcDbObjectId& id);
    };
    using Placements = QMap<QString, CablePlacement>;

    // Passed as a new cable number or a new system name: leave that field as it is.
    static constexpr const char* kNotChanged = CommonMethods::kNameNotChanged;

    // Empty when value may be stored in a cable field; otherwise the reason, for
    // a message box or the command line.
    static QString CableFieldError(const QString& value);

    // ---- reading

    // One item per distinct cable number, in model-space order of its first text;
    // Ids run 1, 2, ... in list order. Every text's id is added to placements
    // (which is not cleared first). Takes no lock; opens everything for read.
    static QList<CableItem> GetCableList(Placements& placements);
    // A cable label: a multiline text with the advanced cabling record, its
    // contents and its cable's number.
    struct Label {
        AcDbObjectId id;
        QString contents;
        QString number;
    };
    // The same list, and in the same walk every cable label of the drawing in
    // model-space order, for an edit that renames the devices they name.
    // visit, where given, takes each entity's id as the walk meets it, for a
    // reading another edit makes in the same walk. placed, where given, says
    // which cables go into placements: an edit that writes a few cables'
    // records need not place every cable.
    // visitText, where given, takes each multiline text the walk holds open
    // for read, after visit has taken its id.
    static QList<CableItem> GetCableList(Placements& placements, std::vector<Label>& labels,
                                         const std::function<void(const AcDbObjectId&)>& visit = {},
                                         const std::function<bool(const CableItem&)>& placed = {},
                                         const std::function<void(const AcDbEntity*)>& visitText = {});
    // The numbers of the items of that list with an end on one of the system
    // names (an empty name owns no end), each read only as far as its number
    // and the names of its ends.
    static QSet<QString> CablesOfDevices(const QStringList& sysnames);

    // ---- edits inside a caller's operation (the caller holds the lock; a nested
    // one is taken here all the same)

    // A rack renamed from oldLocation to newLocation (UTF-8): every cable end
    // placed in that rack (CommonMethods::ReplaceLocationName) takes the new rack
    // name and keeps its unit and view; other locations stay. Texts whose
    // locations do not change keep their records untouched. An empty old name
    // matches nothing. False when refused, when the working drawing has
    // no document to lock (nothing is changed then) or when a text refused its
    // new record.
    static bool UpdateCableLocations(std::string oldLocation, std::string newLocation, WriteCheck* check = nullptr);

    // Brings the ends of cable that belong to device (by Sysname) to the device's
    // Location, renames them to newSysname and renumbers the cable to
    // newCableNumber (each unless kNotChanged), then rewrites the report record on
    // every text of placements[cable.CableNumber]. A device without a Sysname
    // owns no end (ends keep their names and locations), so an empty record only
    // renumbers. The number texts' contents are not changed here
    // (ReplaceMTextIfHasReportXData does that). False when refused, when the
    // working drawing has no document to lock (nothing is changed then) or when
    // a text refused its new record.
    static bool UpdateCableItem(Placements& placements, CableItem cable, EquipmentItem device,
                                std::string newCableNumber, std::string newSysname, WriteCheck* check = nullptr);

    // The report record of every text of the cable (placements[cable.CableNumber])
    // written from cable as it stands: each text is noted in check with that
    // change, for WriteCheck::ApplyNoted, and given in records (by old id) unless
    // check had it already. False, noting nothing, when a field may not be
    // stored (said on the command line); records too long are told to the check.
    static bool NoteCableRecords(const Placements& placements, const CableItem& cable, WriteCheck& check,
                                 QHash<qulonglong, CableItem>* records = nullptr);
    // UpdateCableLocations for racks renamed together (old name, new name), in
    // one walk: in each cable text whose out or in location lies in one of the
    // racks (the first that CommonMethods::ReplaceLocationName matches), the
    // rack takes its new name. Each such text is noted in check with its new
    // record for WriteCheck::ApplyNoted, and given in records (by old id)
    // unless check had it already. False when a new name may not be stored
    // (said on the command line) or the drawing cannot be read.
    static bool NoteCableLocations(const QList<QPair<QString, QString>>& racks, WriteCheck& check,
                                   QHash<qulonglong, CableItem>* records = nullptr);

    // ---- the drawing editors (each locks the current document itself)

    // Erases every model-space entity whose advanced cabling record holds number.
    static void RemoveObjectsByCableNumber(const AcString& number);
    // Erases every multiline text reading exactly number that carries a report record.
    static void RemoveMTextIfCableNumberAndReportXData(const AcString& number);
    // Gives every multiline text reading exactly oldText that carries report data
    // the contents newText. False when refused.
    static bool ReplaceMTextIfHasReportXData(const AcString& oldText, const AcString& newText);
    // Replaces oldNumber by newNumber in every advanced cabling record. False when refused.
    static bool ReplaceCableNumberInXData(const AcString& oldNumber, const AcString& newNumber);
    // The labels of oldName's cable ends take newName: a label text (advanced
    // cabling data) is rewritten only when the cable of its number has oldName
    // at one end and the label reads that end's name and port, "name port" or,
    // on two lines, "name\Pport". A label that merely begins with oldName and a
    // blank ("CAM 2 In 1" when "CAM" is renamed) names another device and stays.
    static void ReplaceMTextPrefixByVariable(const AcString& oldName, const AcString& newName);

    // ---- the same edits for several rows in one scan of the drawing

    // Both removers above for every number given, in one scan. False when the
    // drawing could not be edited (no current document, no lock, model space
    // unreadable) or an object of the cables refused to be erased; no numbers:
    // nothing to do, true.
    static bool RemoveCablesByNumbers(const QStringList& numbers, WriteCheck* check = nullptr);
    // Removes, as RemoveCablesByNumbers, every cable with an end on one of the
    // system names, in one scan: the cables are told by the report records of
    // their number texts. An empty name owns no end (cable ends without a name
    // belong to no device). Returns as RemoveCablesByNumbers.
    //
    // That scan reads every cable text: given remaining, it gives the cable
    // list too, as GetCableList reads the working drawing once every object
    // the call noted (or erased) is gone, so that a caller who shows the list
    // after the delete need not read it again. No list when the scan did not
    // run (no name, no lock, model space unreadable) or read another drawing
    // than the working one.
    // along: what another edit reads in the same walk: `visit` takes each
    // entity's id as the walk meets it, and `done`, once the walk is over and
    // before the cables are noted, notes that edit's own changes.
    struct WalkAlong {
        std::function<void(const AcDbObjectId&)> visit;
        std::function<void()> done;
    };
    static bool RemoveCablesOfDevices(const QStringList& sysnames, WriteCheck* check = nullptr,
                                      std::optional<QList<CableItem>>* remaining = nullptr,
                                      const WalkAlong* along = nullptr);
    // Renumbers cables old -> new in one scan: the number texts' contents, the
    // number in their report records and the advanced cabling records. Each
    // object is changed from what it held before the call, so a chain such as
    // K1 -> K2, K2 -> K3 swaps nothing into the wrong cable. False (nothing
    // changed) when a new number holds "|"; false too when the drawing could not
    // be edited or an object refused its change.
    static bool RenameCableNumbers(const QMap<QString, QString>& newByOld, WriteCheck* check = nullptr);
    // ReplaceMTextPrefixByVariable for several names in one scan; each label
    // follows the end of its cable that it reads.
    static void ReplaceMTextPrefixesByVariable(const QMap<QString, QString>& newByOld, WriteCheck* check = nullptr);
    // The same from the labels and the cable list read in one walk before
    // (GetCableList with labels), with no walk of its own.
    static void ReplaceMTextPrefixesIn(const QMap<QString, QString>& newByOld, const std::vector<Label>& labels,
                                       const QList<CableItem>& cables, WriteCheck* check = nullptr);

private:
    // Notes (or, without a check, writes) each label's new contents: a label
    // that reads a renamed end of its cable (cables: by number) takes the new name.
    static void NoteLabelRenames(const QMap<QString, QString>& newByOld, const std::vector<Label>& labels,
                                 const QHash<QString, CableItem>& cables, WriteCheck* check);
    // What the removers erase of a cable.
    enum class CableParts {
        Shapes,                // shapes and labels: advanced cabling records holding the number
        NumberTexts,           // number texts: reading the number, with a report record
        ShapesAndNumberTexts,  // both
    };
    // The removers, over all numbers in one scan. As RemoveCablesByNumbers.
    static bool RemoveCables(const QStringList& numbers, CableParts parts, WriteCheck* check = nullptr);
};

// ---- the cable text: 13 fields joined by "|" (number, then name, connector,
// port, an empty field, location and model of the out end, then the same of the
// in end)

QString CableItemToString(const CableItem& item);
// Splits at every "|" keeping empty parts; missing fields stay empty, parts 4, 10
// and any after the thirteenth are ignored.
CableItem ParseCableItemFromString(const QString& text);
// The cable text of one report record chain (at most one entry): number + "|" +
// out end + "|" + in end, when the number is not in seen (it is then added).
// Only the items at positions 1 to 3 (after the name) are read, when they are
// group-1000 strings; a record without all three gives nothing.
QList<QString> CollectKUVOMarkCablesReportXData(resbuf* chain, QList<QString>& seen);
// Adds id to the placement of item.CableNumber, or inserts a new placement.
void AddCableOrObject(QMap<QString, CableListMethods::CablePlacement>& placements, const CableItem& item,
                      const AcDbObjectId& id);
