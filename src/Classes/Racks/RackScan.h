#pragma once
// What a fill or a free placement reads of the drawing before it draws, in one
// walk of model space, and the writes they end with. Private to
// src/Classes/Racks.
#include "Classes/Racks/RackMethods.h"

#include <QSet>

#include <utility>
#include <vector>

namespace RackScan {

struct Found {
    // The views of the rack, in model-space order.
    std::vector<RackDrawing::RackView> views;
    // In-rack drawings of the items asked about, as the block reader reads them.
    std::vector<std::pair<AcDbObjectId, EquipmentItem>> inRack;

    // The ids of the item's earlier in-rack drawings (same name and type).
    std::vector<AcDbObjectId> InRackDrawingsOf(const EquipmentItem& item) const;
};

// The views of the rack named rackName (none when it is null) and the in-rack
// drawings of the items named in names, read with the operation's library.
Found Read(const QString& rackName, const QSet<QString>& names, LibraryContext& library);

// Every cable end on one of the items takes the item's Location; the cable list
// is read once for all of them.
void UpdateCables(const std::vector<EquipmentItem>& items);

// Erases the entities that can be opened for write.
void Erase(const std::vector<AcDbObjectId>& ids);

}  // namespace RackScan
