#pragma once
// What the two ways of marking cables share: the number pattern (prefix, start,
// suffix), the check that no number is used twice, the warning that stops a run
// on a duplicate, the side of a block a connector end lies on, and the search
// for the next free start number.
#include "hostsdk.h"

#include "Classes/Attributes/TypedNames.h"
#include "GUI/listrecords/cableitem.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

struct ConnectorInfo;

namespace CableNumbers {

// Why prefix or suffix cannot go into a cable number (the one check of typed
// names: "|" would shift every field of the stored record after it, and the
// number text is a multiline text that format characters would change), or a
// refusal that is not refused.
TypedNames::Refusal PatternRefusal(const QString& prefix, const QString& suffix);
// The message of PatternRefusal, or empty.
QString PatternError(const QString& prefix, const QString& suffix);
// Prints the pattern's error on the command line and returns true when prefix
// or suffix cannot go into a cable number: the marking run stops before it
// changes anything.
bool StopOnPatternError(const QString& prefix, const QString& suffix);

// The most bytes (UTF-8) one string of a drawing object's extended data may
// hold on the host; each end's record is one such string.
constexpr int kLongestRecordBytes = 255;

// Why the records of one cable cannot be written, or empty. Read from the
// drawing, a field may hold "|" by another road than typing (a model text from
// a library row, an attribute edited by hand): it would shift every field after
// it. A string longer than a record holds (the number, which the shapes and
// labels carry too, or an end's text) would be cut by the host. The message
// names the cable, the device and the field.
QString RecordRefusal(const QString& number, const ConnectorInfo& out, const ConnectorInfo& in);

// Why the records a cable's objects will carry once an edit has written them
// cannot be written: the first of their strings (the number, the out end's
// text, the in end's text) longer than kLongestRecordBytes, in the words of the
// marking refusal, naming the cable: "the record of the end of cable "C1" at DST
// would be 266 bytes long; a record holds at most 255 bytes."; empty when every
// string fits. Every edit that rewrites records asks it of the cable as it will
// be written (renumbering, renames, rack renames, fills, free drops), before it
// changes anything.
QString RecordLengthRefusal(const CableItem& cable);

// Writes the report record of one cable (its number, its out end, its in end)
// onto the number text at each of its ends, where the cable list reads it back.
void RecordCable(const AcString& number, const AcDbObjectId& outText, const AcDbObjectId& inText,
                 const ConnectorInfo& out, const ConnectorInfo& in);

// The start number as typed: a decimal integer, 0 when the text is not one.
qlonglong StartNumberFrom(const QString& text);

// Feather marking writes the plain counter; labels pad it to two digits.
QString FeatherNumber(const QString& prefix, qlonglong counter, const QString& suffix);
QString LabelNumber(const QString& prefix, qlonglong counter, const QString& suffix);

// The cable numbers in use: those of the drawing when the run starts, and every
// number the run places after that. Exact, case-sensitive comparison.
class UsedNumbers {
public:
    // The numbers of the cable list of the working drawing.
    static UsedNumbers FromDrawing();
    bool contains(const QString& number) const { return numbers_.contains(number); }
    void insert(const QString& number) { numbers_.insert(number); }

private:
    QSet<QString> numbers_;
};

// The modal warning that stops a marking run at a number in use.
void ShowDuplicateWarning(const QString& number);

// Where a connector end lies on its block: the probe point right of the end
// (6 units for a block of exactly 13 pieces, else 12) inside the block's
// extents (border included) means the block lies right of the end, so texts and
// shapes go left. Unknown when the block's extents cannot be read.
enum class EndSide { Left, Right, Unknown };
// Left: the block lies to the right of the end (the probe is inside).
EndSide SideOfEnd(AcDbBlockReference* block, const AcGePoint3d& end);

// The largest start number the marking window takes.
constexpr int kMaxStartNumber = 999999;

// The next free start number for prefix + counter + suffix among the cable
// numbers: one more than the largest counter of any length that matches
// exactly, 1 when none does. Prefix and suffix match literally. Nothing when
// that number would pass `limit`: the count never wraps.
std::optional<qlonglong> NextFreeNumber(const QList<CableItem>& cables, const QString& prefix, const QString& suffix,
                                        qlonglong limit = kMaxStartNumber);

}  // namespace CableNumbers
