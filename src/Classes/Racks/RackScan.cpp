// The reading a fill or a free placement makes of the drawing before it draws,
// and the writes they end with.
#include "Classes/Racks/RackScan.h"
#include "Classes/Racks/RackParts.h"

#include "Classes/Attributes/CommonMethods.h"
#include "Classes/AutoCAD/AutoCADBlocksAlign.h"
#include "Classes/AutoCAD/DrawingScopes.h"
#include "Classes/AutoCAD/StaticGeometry.h"
#include "Classes/CableList/CableListMethods.h"
#include "Classes/EquipmentList/EquipmentListMethods.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace RackScan {

using RackParts::Quoted;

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

std::optional<int> RackSize(const std::vector<RackDrawing::RackView>& views)
{
    for (const RackDrawing::RackView& view : views) {
        bool ok = false;
        const int size = view.size.toInt(&ok);
        if (ok && size > 0)
            return size;
    }
    return std::nullopt;
}

QString FitRefusal(const EquipmentItem& item, int first, const QString& rackName, std::optional<int> rackSize)
{
    const int top = first + RackDrawing::UnitsTaken(item) - 1;
    if (first >= 1 && (!rackSize || top <= *rackSize))
        return QString();
    return Quoted(item.Sysname) + QStringLiteral(" does not fit into rack ") + Quoted(rackName)
           + QStringLiteral(" from unit ") + QString::number(first) + QStringLiteral("; it is not drawn.");
}

TakenUnits::TakenUnits(const std::vector<RackDrawing::RackView>& views, LibraryContext& library)
{
    if (views.empty())
        return;
    struct Frame {
        AcDbObjectId id;
        AcDbExtents extents;
        AcGePoint3d lowerLeft;
    };
    std::vector<Frame> frames;
    for (const RackDrawing::RackView& view : views) {
        AcDbObjectPointer<AcDbBlockReference> reference(view.id, AcDb::kForRead);
        Frame frame{view.id, {}, view.lowerLeft};
        if (reference.openStatus() == Acad::eOk && reference->getGeomExtents(frame.extents) == Acad::eOk)
            frames.push_back(frame);
    }
    std::vector<std::pair<AcDbObjectId, AcGePoint3d>> marked;
    DrawingScopes::ForEachModelSpaceEntity(DrawingScopes::WorkingDatabase(), [&](const AcDbObjectId& id) {
        AcDbObjectPointer<AcDbBlockReference> reference(id, AcDb::kForRead);
        if (reference.openStatus() != Acad::eOk)
            return;
        if (StaticGeometry::GetAttributeValue(reference.object(), L"RACK", StaticGeometry::TagMatch::Exact)
            != StaticGeometry::kNotFound)
            marked.emplace_back(id, reference->position());
    });
    constexpr double kTolerance = 1e-6;
    for (const auto& [id, at] : marked) {
        for (const Frame& frame : frames) {
            const AcGePoint3d& lo = frame.extents.minPoint();
            const AcGePoint3d& hi = frame.extents.maxPoint();
            if (at.x < lo.x - kTolerance || at.x > hi.x + kTolerance || at.y < lo.y - kTolerance
                || at.y > hi.y + kTolerance)
                continue;
            const EquipmentItem read = EquipmentListMethods::HandleItem(id, library);
            if (!read.InRack)
                break;
            const int first =
                static_cast<int>(std::round((at.y - frame.lowerLeft.y) / RackDrawing::kUnitSize)) + 1;
            const int units = std::max(1, RackDrawing::UnitsTaken(read));
            taken_.push_back({frame.id, read.Sysname, read.Type, first, first + units - 1});
            break;
        }
    }
}

QString TakenUnits::Refusal(const EquipmentItem& item, int first, const RackDrawing::RackView& view,
                            const QString& rackName) const
{
    const int last = first + std::max(1, RackDrawing::UnitsTaken(item)) - 1;
    for (const Taken& t : taken_) {
        if (t.view != view.id || (t.sysname == item.Sysname && t.type == item.Type))
            continue;
        if (t.last < first || t.first > last)
            continue;
        return Quoted(item.Sysname) + QStringLiteral(" would take units %1-%2 of rack ").arg(first).arg(last)
               + Quoted(rackName) + QStringLiteral(", where ") + Quoted(t.sysname)
               + QStringLiteral(" is; it is not drawn.");
    }
    return QString();
}

bool IsRackLocation(const QString& location, LibraryContext& library)
{
    static const QRegularExpression kRackPlace(QStringLiteral("^(.+), Unit -?\\d+, (FRONT|REAR|SIDE)$"));
    const QRegularExpressionMatch match = kRackPlace.match(location);
    if (!match.hasMatch())
        return false;
    return !Read(match.captured(1), {}, library).views.empty();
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
