#pragma once
// The naming rules of the list edits: the new names of renamed rows, and the
// check that refuses a rename before anything changes.
#include "Classes/Attributes/TypedNames.h"

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

namespace ListEdits {

// What a list edit came to, for the window to tell the user.
struct Result {
    enum class Outcome {
        Done,        // carried out in full
        Cancelled,   // the user cancelled a dialog: nothing changed
        Refused,     // the input was refused before anything changed; message says why
        Failed,      // the drawing refused part of the edit; message says what
        NoDocument,  // no current document: nothing changed
    };
    Outcome outcome = Outcome::Done;
    QString message;
    QString title;  // of a refusal: the kind of its first problem; empty for the window's own
    // Of a rename carried out: the new system name of each old one, so that the
    // window can follow the devices it shows.
    QMap<QString, QString> renamed;

    static Result done() { return {}; }
    static Result with(Outcome outcome, const QString& message = QString())
    {
        return {outcome, message, {}, {}};
    }
    static Result refused(const TypedNames::Refusal& refusal)
    {
        return {Outcome::Refused, refusal.message, refusal.title, {}};
    }
};

// The decimal value of a number text; 0 when it is not a decimal integer.
qint64 NumberOf(const QString& text);

// Row i of count gets base followed by number + i (no separator, no leading
// zeros); all rows get base alone when number is empty.
QStringList NewSystemNames(const QString& base, const QString& number, int count);

// Row i of count gets prefix + (start + i) + suffix, without leading zeros.
QStringList NewCableNumbers(const QString& prefix, const QString& start, const QString& suffix, int count);

// Why newNames cannot be given, or an empty text when they can: a name that is
// empty, holds "|" (the separator of the stored cable records), would be given
// to two rows, or is held by something outside the renamed rows (takenElsewhere;
// names the renamed rows give up are free). takenWording opens the list of
// taken names ("These sysnames already exist: ").
QString RenameProblem(const QStringList& newNames, const QSet<QString>& takenElsewhere, const QString& takenWording);
// The same, titled by the kind of the first problem: "Empty name", "Character
// not allowed" or "Name in use"; not refused when the names can be given.
TypedNames::Refusal RenameRefusal(const QStringList& newNames, const QSet<QString>& takenElsewhere,
                                  const QString& takenWording);

// The questions asked before a delete, naming what goes, singular and plural
// right. An equipment delete names its one row (its label) or counts its rows
// ("devices" when every row is a device, else "items"), and says what goes with
// them: their cables (counted), their project attributes, or that they have no
// cables: "Delete SW, its 2 cables and its project attributes from the drawing?",
// "Delete SW from the drawing? It has no cables."
// Deleting racks (racks: how many rows are racks) names the devices drawn in
// them, at most five and then how many more, and what happens to them:
// "Delete R1 from the drawing? It has no cables. AMP and GW are drawn in it:
// their drawings in the rack go and their location is cleared."
QString DeleteEquipmentQuestion(const QStringList& labels, bool allDevices, int cables, bool projectAttributes,
                                int racks = 0, const QStringList& drawnInRacks = {});
// "Delete cable C4 from the drawing?", "Delete 2 cables from the drawing?"
QString DeleteCablesQuestion(const QStringList& numbers);
// "Delete assignment "Rack ears" from the drawing?", "Delete 2 assignments from the drawing?"
QString DeleteAssignmentsQuestion(const QStringList& descriptions);

}  // namespace ListEdits
