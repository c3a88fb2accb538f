#pragma once
// The one check of a name a user types: a system name, a location, a block name
// (rack, panel, in-rack drawing) or the prefix and suffix of cable numbers.
// Every window where such a text is typed asks it before anything is drawn, and
// shows the refusal in the dialog with the title the refusal carries.
//
// An empty text passes: placement may leave a device unnamed. Where a name must
// not be empty (renames, panels), the caller says so with EmptyNameRefusal.
#include <QString>

#include <initializer_list>

class QWidget;

namespace TypedNames {

// What the typed text becomes; each role adds its own rule to the shared ones.
enum class Role {
    // A device, rack or panel name: it goes into cable records and names blocks
    // (racks, panels, in-rack drawings), so no leading "*" either: the host reads
    // such a block name as an anonymous block.
    SystemName,
    Location,    // goes into cable records
    CableAffix,  // prefix or suffix of a cable number: also no multiline-text format characters
};

// The titles of the refusal boxes, by the kind of the first problem.
inline constexpr const char* kCharacterNotAllowed = "Character not allowed";
inline constexpr const char* kEmptyName = "Empty name";
inline constexpr const char* kNameInUse = "Name in use";

struct Refusal {
    QString title;    // one of the titles above; empty when the text passes
    QString message;  // names the field and the problem
    bool refused() const { return !title.isEmpty(); }
};

// Why text cannot be used as role, or a refusal that is not refused. field names
// the widget's meaning in the message ("The system name", "The prefix").
Refusal Check(const QString& text, Role role, const QString& field);

// The refusal of an empty name, for the callers where a name is required.
Refusal EmptyNameRefusal(const QString& field);

// The first refusal of several checks, in order; not refused when none is.
Refusal First(std::initializer_list<Refusal> refusals);

// Shows the refusal as a warning box over parent, titled by its kind; returns
// true when there was one to show (the caller then stops).
bool Refuse(QWidget* parent, const Refusal& refusal);

}  // namespace TypedNames
