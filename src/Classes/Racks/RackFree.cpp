// Free placement: one device or panel is dragged as a rectangle of its front
// size and drawn where the user clicks; inside a rack view the click gives the
// rack location, and a front or rear drop also draws the item into the rack's
// side view at that unit.
#include "Classes/Racks/RackMethods.h"
#include "Classes/Racks/RackParts.h"
#include "Classes/Racks/RackScan.h"

#include "Classes/Attributes/CommonMethods.h"
#include "Classes/AutoCAD/AutoCADLayers.h"
#include "Classes/AutoCAD/DrawingScopes.h"
#include "Classes/AutoCAD/StaticGeometry.h"
#include "Classes/EquipmentList/EquipmentListMethods.h"
#include "Classes/Jigs/Jigs.h"
#include "GUI/SqliteMethods/librarycontext.h"

#include <cmath>
#include <memory>

using DrawingScopes::OpenedObject;

namespace {

using RackParts::Say;

void EraseObject(const AcDbObjectId& id)
{
    if (id.isNull())
        return;
    AcDbObjectPointer<AcDbObject> object(id, AcDb::kForWrite);
    if (object.openStatus() == Acad::eOk)
        object->erase(true);
}

// The rectangle the user drags: a block definition of its own and, once
// dragged, its reference. Both are erased when the placement ends, however it
// ends, so no run leaves a definition behind.
class TemporaryRectangle {
public:
    TemporaryRectangle(AcDbDatabase* db, double width, double height) { definition_ = Create(db, width, height); }
    ~TemporaryRectangle() { Remove(); }

    AcDbObjectId definition() const { return definition_; }
    void Adopt(const AcDbObjectId& reference) { reference_ = reference; }
    void Remove()
    {
        EraseObject(reference_);
        EraseObject(definition_);
        reference_ = definition_ = AcDbObjectId::kNull;
    }

    TemporaryRectangle(const TemporaryRectangle&) = delete;
    TemporaryRectangle& operator=(const TemporaryRectangle&) = delete;

private:
    static AcDbObjectId Create(AcDbDatabase* db, double w, double h)
    {
        AcDbBlockTable* rawTable = nullptr;
        if (!db || db->getBlockTable(rawTable, AcDb::kForWrite) != Acad::eOk)
            return AcDbObjectId::kNull;
        OpenedObject<AcDbBlockTable> table(rawTable);
        OpenedObject<AcDbBlockTableRecord> definition(
            CommonMethods::CreateUniqueBlock(db, QStringLiteral("drawfree_temp_rectangle"), table));
        if (!definition)
            return AcDbObjectId::kNull;
        auto outline = std::make_unique<AcDbPolyline>(4);
        outline->addVertexAt(0, AcGePoint2d(0, 0));
        outline->addVertexAt(1, AcGePoint2d(0, h));
        outline->addVertexAt(2, AcGePoint2d(w, h));
        outline->addVertexAt(3, AcGePoint2d(w, 0));
        outline->setClosed(true);
        if (definition->appendAcDbEntity(outline.get()) == Acad::eOk)
            outline.release()->close();
        return definition->objectId();
    }

    AcDbObjectId definition_;
    AcDbObjectId reference_;
};

// The first model-space rack view whose extents (frame, caption and attributes)
// hold the point; the null id when none does.
AcDbObjectId CheckIfDeviceIsInsideRack(AcDbDatabase* db, const AcGePoint2d& point)
{
    AcDbObjectId found;
    DrawingScopes::ForEachModelSpaceEntity(db, [&](const AcDbObjectId& id) {
        if (!found.isNull())
            return;
        AcDbObjectPointer<AcDbBlockReference> reference(id, AcDb::kForRead);
        if (reference.openStatus() != Acad::eOk)
            return;
        if (StaticGeometry::GetAttributeValue(reference.object(), L"RACKNAME", StaticGeometry::TagMatch::Exact)
            == StaticGeometry::kNotFound)
            return;
        AcDbExtents extents;
        if (reference->getGeomExtents(extents) != Acad::eOk)
            return;
        const AcDbExtents2d box = StaticGeometry::MakeExtents(StaticGeometry::Point3dTo2d(extents.minPoint()),
                                                              StaticGeometry::Point3dTo2d(extents.maxPoint()));
        if (StaticGeometry::IsPointInsideExtents2d(point, box))
            found = id;
    });
    return found;
}

// The first of the view words the RACKVIEW text contains, in this order.
QString PlacementWord(const QString& viewText)
{
    for (const char* word : {"FRONT", "REAR", "SIDE"})
        if (viewText.contains(QLatin1String(word)))
            return QLatin1String(word);
    return QString();
}

// The unit of a drop: the nearest unit boundary below the point, counted from 1.
int DropUnit(double y, const AcGePoint3d& lowerLeft)
{
    return static_cast<int>(std::round((y - lowerLeft.y) / RackDrawing::kUnitSize)) + 1;
}

}  // namespace

void RackMethods::DrawFree()
{
    DrawingScopes::DocumentLock lock(DrawingScopes::CurrentDocument());
    AcDbDatabase* db = lock.database();
    if (!db)
        return;  // the host refused the lock: nothing changed
    try {
        AutoCADLayers::AddDefaultLayers();
        const AcDbObjectId picked = CommonMethods::SelectSingleBlockReference();
        if (picked.isNull())
            return;
        LibraryContext library;
        EquipmentItem item = EquipmentListMethods::HandleItem(picked, library);
        if (item.Type != QLatin1String("Device") && !item.Type.contains(QLatin1String("Panel")))
            return;
        if (item.Sysname.isEmpty()) {
            Say(QStringLiteral("\nThe ") + item.Type.toLower()
                + QStringLiteral(" has no system name; it is not placed.\n"));
            return;
        }
        const RackDrawing::ItemSize size = RackDrawing::SizeOf(item);
        if (size.H <= 0) {
            Say(QStringLiteral("\n\"") + item.Sysname
                + QStringLiteral("\" has no height in the device library; it is not placed.\n"));
            return;
        }
        if (!RackDrawing::AcceptsBlockName(item.Sysname)) {
            Say(QStringLiteral("\nThe drawing does not accept \"") + item.Sysname
                + QStringLiteral("\" as a block name; it is not placed.\n"));
            return;
        }
        // Taken before anything is drawn: these, and only these, go once the
        // new drawings exist.
        const RackScan::Found own = RackScan::Read(QString(), {item.Sysname}, library);
        const std::vector<AcDbObjectId> earlier = own.InRackDrawingsOf(item);

        TemporaryRectangle rectangle(db, size.W, size.H);
        if (rectangle.definition().isNull())
            return;
        AcGePoint3d point;
        {
            OpenedObject<AcDbBlockReference> dragged(DeviceJig::InsertBlockWithJig(rectangle.definition(), point));
            if (!dragged) {
                acutPrintf(L"\nOperation has been cancelled.");
                return;
            }
            rectangle.Adopt(dragged->objectId());
        }
        const AcGePoint2d p(point.x, point.y);
        const AcGePoint3d at(point.x, point.y, 0);

        std::vector<AcDbObjectId> drawn;
        RackScan::Cables cables = RackScan::Cables::Read();
        // Whatever the placement will change must take the item's new location,
        // or nothing of it is drawn: its blocks and cable ends never disagree.
        auto refusedWrites = [&](const QString& location, const QString& where) {
            const QStringList refused = RackScan::WriteRefusals(item, location, own, cables);
            if (refused.isEmpty())
                return false;
            Say(QLatin1Char('\n') + RackParts::Quoted(item.Sysname) + where + QStringLiteral(": ")
                + refused.join(QStringLiteral("; ")) + QStringLiteral(".\n"));
            return true;
        };
        const AcDbObjectId rackId = CheckIfDeviceIsInsideRack(db, p);
        if (rackId.isNull()) {
            // Out of every rack the item is no longer in one; a place the user
            // typed ("Hall 1") is no rack place and stays.
            if (RackScan::IsRackLocation(item.Location, library))
                item.Location.clear();
            if (refusedWrites(item.Location, QStringLiteral(" is not placed")))
                return;
            drawn.push_back(RackDrawing::DrawItemBlock(db, item, QStringLiteral("FRONT"), at, true));
        } else {
            const EquipmentItem rack = EquipmentListMethods::HandleItem(rackId, library);
            QString viewText;
            AcGePoint3d lowerLeft;
            {
                AcDbObjectPointer<AcDbBlockReference> view(rackId, AcDb::kForRead);
                if (view.openStatus() != Acad::eOk)
                    return;
                viewText = CommonMethods::WideToQString(
                    StaticGeometry::GetAttributeValue(view.object(), L"RACKVIEW", StaticGeometry::TagMatch::Exact));
                lowerLeft = RackDrawing::GetLowerXCoordinate(view.object());
            }
            const int unit = DropUnit(p.y, lowerLeft);
            const QString word = PlacementWord(viewText);
            const bool withSide = word == QLatin1String("FRONT") || word == QLatin1String("REAR");
            // The side view shows the item at the dropped unit, flush with the
            // side the item was dropped on.
            const RackDrawing::SideCode code = RackDrawing::ParseSideCode(word == QLatin1String("FRONT") ? "S" : "SDF");
            const RackScan::Found found = RackScan::Read(rack.Sysname, {}, library);
            // Refused before anything is drawn: units outside the rack, or units
            // another item takes in the dropped view or the side view it shows in.
            QString refusal = RackScan::FitRefusal(item, unit, rack.Sysname, RackScan::RackSize(found.views));
            const RackScan::TakenUnits taken(found, library);
            for (const RackDrawing::RackView& view : found.views) {
                if (!refusal.isEmpty())
                    break;
                if (view.id == rackId)
                    refusal = taken.Refusal(item, unit, view, p.x, rack.Sysname);
                else if (withSide && code.Draws(view.word))
                    refusal = taken.Refusal(item, unit, view, RackDrawing::OutlineX(view, item, code.sideRightAligned),
                                            rack.Sysname);
            }
            if (!refusal.isEmpty()) {
                Say(QLatin1Char('\n') + refusal + QLatin1Char('\n'));
                return;
            }
            // The location the item ends with: that of the side view when it is
            // drawn there too.
            bool sideDrawn = false;
            for (const RackDrawing::RackView& view : found.views)
                sideDrawn = sideDrawn || (withSide && code.Draws(view.word));
            const QString finalLocation =
                RackDrawing::LocationText(rack.Sysname, unit, sideDrawn ? code.LocationWord(QStringLiteral("SIDE")) : word);
            if (refusedWrites(finalLocation, QStringLiteral(" is not drawn into rack ") + RackParts::Quoted(rack.Sysname)))
                return;
            item.Location = RackDrawing::LocationText(rack.Sysname, unit, word);
            drawn.push_back(RackDrawing::DrawItemBlock(db, item, word, at, true));

            if (withSide) {
                for (const RackDrawing::RackView& view : found.views) {
                    if (!code.Draws(view.word))
                        continue;
                    const AcGePoint3d sideAt(RackDrawing::OutlineX(view, item, code.sideRightAligned),
                                             view.lowerLeft.y + (unit - 1) * RackDrawing::kUnitSize, 0);
                    item.Location = RackDrawing::LocationText(rack.Sysname, unit, code.LocationWord(view.word));
                    drawn.push_back(RackDrawing::DrawItemBlock(db, item, view.word, sideAt, false));
                }
            }
        }
        rectangle.Remove();
        for (const AcDbObjectId& id : drawn) {
            if (id.isNull()) {
                // Half a placement is none: the item keeps what it had.
                RackScan::Erase(drawn);
                acutPrintf(L"\nOperation has been cancelled.");
                return;
            }
        }
        RackScan::Erase(earlier);
        EquipmentListMethods::UpdateEquipmentItem(item, CommonMethods::kNameNotChanged);
        RackScan::UpdateCables({item}, cables);
    } catch (...) {
        // Ends quietly; every scope above has given back what it held.
    }
}
