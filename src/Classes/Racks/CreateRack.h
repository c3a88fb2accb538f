#pragma once
// Rack elevations: one block reference per view of a rack (front, rear or side),
// a frame as wide as the rack (or as deep, for the side view) and as high as its
// units, unit ticks and numbers down the left side, a caption under the frame,
// and the four attributes the rest of the program finds racks by: RACKNAME,
// RACKVIEW, SIZE and DEPTH.
#include "hostsdk.h"

#include <QString>

#include <vector>

class CreateRack {
public:
    CreateRack() = delete;

    // Drawing units (centimetres) per rack unit.
    static constexpr double unitSize = 4.4;

    // Draws one view of a rack and lets the user drag it into place. side is
    // "Front", "Rear" or "Side"; width the rack width in inches ("19" or "10");
    // depth in millimetres ("Metric") or inches ("Imperial"). With checkDuplicates
    // a view the drawing already has for that rack name is refused with a message
    // box. A name the drawing does not accept as a block name is refused with a
    // message box, nothing drawn. A cancelled drag leaves the new definition
    // without a reference. Holds the current document's write lock throughout.
    static void DrawRack(QString side, QString name, QString units, QString width, QString depth, QString system,
                         bool checkDuplicates);
};

// The geometry of a rack view, in block coordinates whose origin is the top
// centre of the frame; the entities are new, outside any database, and go to the
// caller.
namespace RackGeometry {

// Frame width of a view: the width word in inches for front and rear (and any
// other side word), the depth for "Side" (inches for "Imperial", else mm).
double FrameWidth(const QString& side, const QString& width, const QString& depth, const QString& system);
// "FRONT", "REAR", "SIDE" for "Front", "Rear", "Side"; empty for anything else.
QString ViewWord(const QString& side);

// The four frame lines and the view caption.
void RackBordersAndLabel(double height, double width, std::vector<AcDbEntity*>& entities, const std::wstring& caption);
// The unit ticks: one per unit boundary, bottom one first.
void LinesSquare(std::vector<AcDbEntity*>& entities, double units, double width);
// The unit numbers: constant attribute definitions, the highest at the top.
void Numbers(std::vector<AcDbEntity*>& entities, double units, double width);

}  // namespace RackGeometry
