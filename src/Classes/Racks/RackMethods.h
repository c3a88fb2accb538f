#pragma once
// Racks read from the drawing, devices and panels drawn into the views of a
// rack (a fill), and one device placed freely.
//
// An in-rack drawing is a block of its own: the item's outline at a rack unit
// with the item's name tag, its location in the rack and, hidden, the RACK
// marker and its properties, so that the equipment list knows it as a drawing
// of that item. Filling or placing an item writes its new location ("R1, Unit
// 3, FRONT") into every block of the item and into the ends of its cables.
//
// Nothing already drawn is lost: the ids of an item's earlier in-rack drawings
// are taken before anything is drawn, and exactly those are erased once the new
// drawings exist. An item that cannot be drawn keeps them and its location.
#include "hostsdk.h"

#include "GUI/listrecords/equipmentitem.h"
#include "GUI/listrecords/rack.h"

#include <QList>
#include <QString>

#include <string>
#include <vector>

class LibraryContext;

class RackMethods {
public:
    RackMethods() = delete;

    // One record per rack view (a model-space block reference with a RACKNAME
    // attribute), in model-space order: name, view, two empty texts, size. A
    // missing RACKVIEW or SIZE reads "not_found". Reads only, takes no lock.
    static QList<Rack> GetRacksFromDrawing();

    // Asks for the devices and panels to draw into the views of the rack named
    // rack.name that side selects ("F", "R", "S" and their combinations, see
    // RackDrawing::SideCode), stacked upwards from the start unit. Refusals are
    // said on the command line. Holds the document write lock throughout and
    // reads the drawing and the device library once.
    static void FillRack(Rack rack, QString unit, QString side);

    // Asks for one device or panel, lets the user drag a rectangle of its front
    // size and draws it at the click; a click inside a rack view records the
    // rack location (a front or rear drop also draws it into the rack's side
    // view). The temporary rectangle is gone when the placement ends.
    static void DrawFree();
};

// The pieces both operations share; public for the tests.
namespace RackDrawing {

// Drawing units per rack unit.
constexpr double kUnitSize = 4.4;

// What a side code draws. The fill-rack window joins "F", "R" and "S" in that
// order; the free placement uses "S" and "SDF" (the side view, right-aligned).
// Front and rear together draw both views; their location names the front view.
struct SideCode {
    bool front = false;
    bool rear = false;
    bool side = false;
    bool sideRightAligned = false;  // after a rear view: flush with the frame's right side
    QString word;                   // the location's view word; empty for the side view's own
    bool valid() const { return front || rear || side; }
    // Whether a rack view of this word is drawn.
    bool Draws(const QString& viewWord) const;
    // The view word the location of a drawing in that view names.
    QString LocationWord(const QString& viewWord) const;
};
SideCode ParseSideCode(const QString& code);

// The outline sizes of an item in drawing units: H high, W wide in front and
// rear views, D wide in a side view.
struct ItemSize {
    double H = 0;
    double W = 0;
    double D = 0;
};
ItemSize SizeOf(const EquipmentItem& item);
// Rack units an item takes: H / 4.4 rounded up.
int UnitsTaken(const EquipmentItem& item);
// The width of the item's outline in a view of this word.
double OutlineWidth(const EquipmentItem& item, const QString& viewWord);

// "<rack>, Unit <n>, <word>".
QString LocationText(const QString& rackName, int unit, const QString& word);

// The lower-left corner of a rack view's frame in model space (the lower end of
// the left one of exactly two vertical lines); the origin otherwise.
AcGePoint3d GetLowerXCoordinate(AcDbBlockReference* rack);

// Appends the item's closed outline for a view of this word.
void DrawRackDevice(std::vector<AcDbEntity*>& entities, const EquipmentItem& item, const std::string& view);

// One view of a rack as a fill draws into it.
struct RackView {
    AcDbObjectId id;
    QString word;           // its RACKVIEW text
    AcGePoint3d lowerLeft;  // GetLowerXCoordinate
    double frameWidth = 0;  // distance between its left and right sides
    QString size;           // its SIZE text
};

// Where the item's outline starts in x in the view: at the frame's left side,
// or, right-aligned, ending at its right side.
double OutlineX(const RackView& view, const EquipmentItem& item, bool rightAligned);

// One drawing of an item in one view: the outline block named from the item's
// system name with its attributes, referenced in model space at `at`. The item's
// Location is written to its LOCATION attribute. nameVisible shows the name in
// every view. The new reference's id; null when the drawing refuses the block
// (nothing of it stays but an empty definition).
AcDbObjectId DrawItemBlock(AcDbDatabase* db, const EquipmentItem& item, const QString& viewWord,
                           const AcGePoint3d& at, bool nameVisible);

// Whether the drawing accepts blocks named from this system name.
bool AcceptsBlockName(const QString& sysname);

}  // namespace RackDrawing
