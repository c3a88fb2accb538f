#pragma once
// What a fill or a free placement reads of the drawing before it draws, in one
// walk of model space, and the writes they end with. Private to
// src/Classes/Racks.
#include "Classes/Racks/RackMethods.h"

#include "Classes/CableList/CableListMethods.h"

#include <QSet>

#include <optional>

#include <utility>
#include <vector>

namespace RackScan {

struct Found {
    // The views of the rack, in model-space order.
    std::vector<RackDrawing::RackView> views;
    // In-rack drawings of the items asked about, as the block reader reads them.
    std::vector<std::pair<AcDbObjectId, EquipmentItem>> inRack;
    // The other blocks of the items asked about (those that take the new
    // location), as the block reader reads them.
    std::vector<std::pair<AcDbObjectId, EquipmentItem>> blocks;
    // Every block carrying RACK (an in-rack drawing of any item), where it is
    // inserted and the x extent of its outline (none without one), in
    // model-space order; read only when a rack is asked about.
    struct Marked {
        AcDbObjectId id;
        AcGePoint3d at;
        std::optional<std::pair<double, double>> outline;
    };
    std::vector<Marked> marked;

    // The ids of the item's earlier in-rack drawings (same name and type).
    std::vector<AcDbObjectId> InRackDrawingsOf(const EquipmentItem& item) const;
    // The ids of the item's blocks outside racks (same name and type).
    std::vector<AcDbObjectId> BlocksOf(const EquipmentItem& item) const;
};

// The cable list as an operation read it before drawing: what it checks an
// item's cable ends against and what it rewrites them from.
struct Cables {
    CableListMethods::Placements placements;
    QList<CableItem> list;
    static Cables Read();
};

// Why the item cannot be placed at `location`: what of it refuses to be
// written (its blocks and their LOCATION attributes, its earlier in-rack
// drawings, the number texts of its cables), each with why, or a cable record
// that the location would make too long. Empty when every one can be written.
// Nothing is changed; the caller holds the document lock.
QStringList WriteRefusals(const EquipmentItem& item, const QString& location, const Found& found,
                          const Cables& cables);

// The rack's height in units from the first view that states it; none when no
// view does.
std::optional<int> RackSize(const std::vector<RackDrawing::RackView>& views);

// Why an item cannot take units first.. of a rack of rackSize units: its top
// would stand above the rack, or first is below unit 1; empty when it fits.
QString FitRefusal(const EquipmentItem& item, int first, const QString& rackName, std::optional<int> rackSize);

// The units the in-rack drawings standing in the rack's views take, told by
// where each stands in its view's frame.
class TakenUnits {
public:
    // From the views and the marked blocks of one Read, before anything is drawn.
    TakenUnits(const Found& found, LibraryContext& library);
    // Why item cannot take units first.. in the view with its outline's left
    // side at x: another item's drawing takes one of them there (the item's own
    // earlier drawings do not count, they are replaced); empty when all are
    // free. In a side view the outlines must meet in depth as well: an item at
    // the front and one at the rear of the same unit clash only when together
    // they are deeper than the rack.
    QString Refusal(const EquipmentItem& item, int first, const RackDrawing::RackView& view, double x,
                    const QString& rackName) const;

private:
    struct Taken {
        AcDbObjectId view;
        QString sysname;
        QString type;
        int first = 0;
        int last = 0;
        // The x extent of its outline as drawn; unknown (no outline found):
        // it takes the whole depth.
        bool known = false;
        double left = 0;
        double right = 0;
    };
    std::vector<Taken> taken_;
};

// Whether location names a place in a rack of the drawing ("<rack>, Unit <n>,
// FRONT|REAR|SIDE" with a rack of that name), as a placement outside every
// rack must clear; any other location is the user's own and stays.
bool IsRackLocation(const QString& location, LibraryContext& library);

// The views of the rack named rackName (none when it is null), the blocks
// marked as in-rack drawings (when it is not) and the blocks of the items named
// in names, read with the operation's library in one walk of model space.
Found Read(const QString& rackName, const QSet<QString>& names, LibraryContext& library);

// Every cable end on one of the items takes the item's Location, written from
// the cable list as read before the drawing.
void UpdateCables(const std::vector<EquipmentItem>& items, Cables& cables);

// Erases the entities that can be opened for write.
void Erase(const std::vector<AcDbObjectId>& ids);

}  // namespace RackScan
