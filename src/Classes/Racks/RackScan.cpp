// The reading a fill or a free placement makes of the drawing before it draws,
// and the writes they end with.
#include "Classes/Racks/RackScan.h"

#include "Classes/Attributes/CommonMethods.h"
#include "Classes/AutoCAD/AutoCADBlocksAlign.h"
#include "Classes/AutoCAD/DrawingScopes.h"
#include "Classes/AutoCAD/StaticGeometry.h"
#include "Classes/CableList/CableListMethods.h"
#include "Classes/EquipmentList/EquipmentListMethods.h"

namespace RackScan {

std::vector<AcDbObjectId> Found::InRackDrawingsOf(const EquipmentItem& item) const
{
    std::vector<AcDbObjectId> ids;
    for (const auto& [id, drawing] : inRack)
        if (drawing.Sysname == item.Sysname && drawing.Type == item.Type)
            ids.push_back(id);
    return ids;
}

Found Read(const QString& rackName, const QSet<QString>& names, LibraryContext& library)
{
    Found found;
    AcDbDatabase* db = DrawingScopes::WorkingDatabase();
    using TagMatch = StaticGeometry::TagMatch;
    std::vector<AcDbObjectId> candidates;
    DrawingScopes::ForEachModelSpaceEntity(db, [&](const AcDbObjectId& id) {
        AcDbObjectPointer<AcDbBlockReference> reference(id, AcDb::kForRead);
        if (reference.openStatus() != Acad::eOk)
            return;
        // Only views of the rack and in-rack drawings of the named items are
        // read in full; every other block costs one pass over its attributes.
        const StaticGeometry::BlockAttributes attributes(reference.object());
        const std::wstring* rack = attributes.Known(L"RACKNAME", TagMatch::Exact);
        const bool view = !rackName.isNull() && rack && CommonMethods::WideToQString(*rack) == rackName;
        const bool marked = !names.isEmpty() && attributes.Known(L"RACK", TagMatch::Exact);
        if (view || marked)
            candidates.push_back(id);
    });
    for (const AcDbObjectId& id : candidates) {
        const EquipmentItem read = EquipmentListMethods::HandleItem(id, library);
        if ((read.Type == QLatin1String("Rack") || read.Type == QLatin1String("Rack Side"))
            && read.Sysname == rackName) {
            AcDbObjectPointer<AcDbBlockReference> reference(id, AcDb::kForRead);
            if (reference.openStatus() != Acad::eOk)
                continue;
            RackDrawing::RackView v;
            v.id = id;
            const StaticGeometry::BlockAttributes attributes(reference.object());
            v.word = CommonMethods::WideToQString(attributes.Value(L"RACKVIEW", TagMatch::Exact));
            v.size = CommonMethods::WideToQString(attributes.Value(L"SIZE", TagMatch::Exact));
            v.lowerLeft = RackDrawing::GetLowerXCoordinate(reference.object());
            v.frameWidth = AutoCADBlocksAlign::GetDistanceBetweenLeftAndRightVerticalLines(reference.object());
            found.views.push_back(v);
        } else if (read.InRack && names.contains(read.Sysname)) {
            found.inRack.emplace_back(id, read);
        }
    }
    return found;
}

void UpdateCables(const std::vector<EquipmentItem>& items)
{
    CableListMethods::Placements placements;
    QList<CableItem> cables = CableListMethods::GetCableList(placements);
    for (const EquipmentItem& item : items) {
        if (item.Sysname.isEmpty())
            continue;
        for (CableItem& cable : cables) {
            if (cable.SysnameIn != item.Sysname && cable.SysnameOut != item.Sysname)
                continue;
            CableListMethods::UpdateCableItem(placements, cable, item, CableListMethods::kNotChanged,
                                              CableListMethods::kNotChanged);
            // The list was read once: it follows what was written, so a cable
            // between two items of the fill keeps both new locations.
            if (cable.SysnameIn == item.Sysname)
                cable.LocationIn = item.Location;
            if (cable.SysnameOut == item.Sysname)
                cable.LocationOut = item.Location;
        }
    }
}

void Erase(const std::vector<AcDbObjectId>& ids)
{
    for (const AcDbObjectId& id : ids) {
        AcDbObjectPointer<AcDbEntity> entity(id, AcDb::kForWrite);
        if (entity.openStatus() == Acad::eOk && entity->erase(true) == Acad::eOk)
            entity->recordGraphicsModified(true);
    }
}

}  // namespace RackScan
