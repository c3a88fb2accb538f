// The reading a fill or a free placement makes of the drawing before it draws,
// and the writes they end with.
#include "Classes/Racks/RackScan.h"
#include "Classes/Racks/RackParts.h"

#include "Classes/Attributes/CommonMethods.h"
#include "Classes/AutoCAD/AutoCADBlocksAlign.h"
#include "Classes/AutoCAD/DrawingScopes.h"
#include "Classes/AutoCAD/StaticGeometry.h"
#include "Classes/AutoCAD/WriteCheck.h"
#include "Classes/CableList/CableListMethods.h"
#include "Classes/Cables/CableNumbers.h"
#include "Classes/EquipmentList/EquipmentListMethods.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// The x extent in model space of an in-rack drawing's outline (its closed
// polyline on the outline layer), as the reference shows it; none without one.
std::optional<std::pair<double, double>> OutlineExtent(const AcDbBlockReference* reference)
{
    // Explodes the reference into the entities it shows, so the extents found are in model space.
    // The first closed polyline on the layer RackDeviceBorder gives the answer, and other pieces
    // are passed over.
    DrawingScopes::ExplodedPieces pieces;
    if (!pieces.explode(reference))
        return std::nullopt;
    for (int i = 0; i < pieces.length(); ++i) {
        const AcDbPolyline* outline = AcDbPolyline::cast(pieces.at(i));
        if (!outline || !outline->isClosed())
            continue;
        // layer() hands back a copy that the caller must free. It is freed before either continue,
        // so no path keeps it.
        ACHAR* layer = outline->layer();
        const bool border = layer && std::wstring(layer) == L"RackDeviceBorder";
        if (layer)
            acutDelString(layer);
        if (!border)
            continue;
        AcDbExtents extents;
        // A border polyline without computable extents is skipped, and the next piece is still
        // tried.
        if (outline->getGeomExtents(extents) != Acad::eOk)
            continue;
        return std::make_pair(extents.minPoint().x, extents.maxPoint().x);
    }
    return std::nullopt;
}

}  // namespace

namespace RackScan {

using RackParts::Quoted;

// Both name and type must match. A block of the same name but another type is neither erased nor
// counted as the item's own.
std::vector<AcDbObjectId> Found::InRackDrawingsOf(const EquipmentItem& item) const
{
    std::vector<AcDbObjectId> ids;
    for (const auto& [id, drawing] : inRack)
        if (drawing.Sysname == item.Sysname && drawing.Type == item.Type)
            ids.push_back(id);
    return ids;
}

std::vector<AcDbObjectId> Found::BlocksOf(const EquipmentItem& item) const
{
    std::vector<AcDbObjectId> ids;
    for (const auto& [id, block] : blocks)
        if (block.Sysname == item.Sysname && block.Type == item.Type)
            ids.push_back(id);
    return ids;
}

// The walk only sorts blocks by their attribute texts into candidates. The costly HandleItem read
// runs afterwards, only on those candidates.
Found Read(const QString& rackName, const QSet<QString>& names, LibraryContext& library)
{
    Found found;
    AcDbDatabase* db = DrawingScopes::WorkingDatabase();
    using TagMatch = StaticGeometry::TagMatch;
    std::vector<AcDbObjectId> candidates;
    // One reader for every block: each block's texts take the memory of the last.
    StaticGeometry::BlockAttributes attributes;
    DrawingScopes::ForEachModelSpaceEntity(db, [&](const AcDbObjectId& id) {
        AcDbObjectPointer<AcDbBlockReference> reference(id, AcDb::kForRead);
        if (reference.openStatus() != Acad::eOk)
            return;
        // Only views of the rack and blocks of the named items are read in
        // full; every other block costs one pass over its attributes.
        attributes.Read(reference.object());
        // What the taken units are told from, in the same walk.
        if (!rackName.isNull() && attributes.Known(L"RACK", TagMatch::Exact))
            found.marked.push_back({id, reference->position(), OutlineExtent(reference.object())});
        // rackName is tested with isNull, not isEmpty. A null name reads neither views nor RACK
        // markers, while an empty one matches blocks whose RACKNAME is empty.
        const std::wstring* rack = attributes.Known(L"RACKNAME", TagMatch::Exact);
        const bool view = !rackName.isNull() && rack && CommonMethods::WideToQString(*rack) == rackName;
        bool named = false;
        // Any one of the three tags naming a listed item makes the block a candidate.
        if (!names.isEmpty())
            for (const wchar_t* tag : {L"SYSNAME", L"PATCHNAME", L"TERMNAME"})
                if (const std::wstring* name = attributes.Find(tag, TagMatch::Exact))
                    named = named || names.contains(CommonMethods::WideToQString(*name));
        if (view || named)
            candidates.push_back(id);
    });
    for (const AcDbObjectId& id : candidates) {
        // The block reader has the last word. A candidate is a view only if it reads as a Rack or
        // Rack Side of rackName. Otherwise a listed name sorts it by InRack into inRack or blocks.
        // A candidate matching neither is dropped.
        const EquipmentItem read = EquipmentListMethods::HandleItem(id, library);
        if ((read.Type == QLatin1String("Rack") || read.Type == QLatin1String("Rack Side"))
            && read.Sysname == rackName) {
            AcDbObjectPointer<AcDbBlockReference> reference(id, AcDb::kForRead);
            if (reference.openStatus() != Acad::eOk)
                continue;
            RackDrawing::RackView v;
            v.id = id;
            // A fresh reader is needed here, because the shared one from the walk holds only the
            // last block's texts.
            const StaticGeometry::BlockAttributes attributes(reference.object());
            v.word = CommonMethods::WideToQString(attributes.Value(L"RACKVIEW", TagMatch::Exact));
            v.size = CommonMethods::WideToQString(attributes.Value(L"SIZE", TagMatch::Exact));
            v.lowerLeft = RackDrawing::GetLowerXCoordinate(reference.object());
            v.frameWidth = AutoCADBlocksAlign::GetDistanceBetweenLeftAndRightVerticalLines(reference.object());
            found.views.push_back(v);
        } else if (names.contains(read.Sysname)) {
            (read.InRack ? found.inRack : found.blocks).emplace_back(id, read);
        }
    }
    return found;
}

// Example: views with SIZE "not_found", "0" and "42" give 42, since non-numbers and non-positive
// sizes are passed over.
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
    // Example: an item 8.8 high takes 2 units. From unit 41 its top is 42 and it fits a 42-unit
    // rack, while from unit 42 the top is 43 and it is refused. Without a known rack size only
    // first >= 1 is checked.
    const int top = first + RackDrawing::UnitsTaken(item) - 1;
    if (first >= 1 && (!rackSize || top <= *rackSize))
        return QString();
    return Quoted(item.Sysname) + QStringLiteral(" does not fit into rack ") + Quoted(rackName)
           + QStringLiteral(" from unit ") + QString::number(first) + QStringLiteral("; it is not drawn.");
}

TakenUnits::TakenUnits(const Found& found, LibraryContext& library)
{
    const std::vector<RackDrawing::RackView>& views = found.views;
    if (views.empty())
        return;
    struct Frame {
        AcDbObjectId id;
        AcDbExtents extents;
        AcGePoint3d lowerLeft;
    };
    std::vector<Frame> frames;
    // Only views whose reference opens and reports geometric extents become frames. Markers
    // standing in any other view take no units.
    for (const RackDrawing::RackView& view : views) {
        AcDbObjectPointer<AcDbBlockReference> reference(view.id, AcDb::kForRead);
        Frame frame{view.id, {}, view.lowerLeft};
        if (reference.openStatus() == Acad::eOk && reference->getGeomExtents(frame.extents) == Acad::eOk)
            frames.push_back(frame);
    }
    constexpr double kTolerance = 1e-6;
    // Each marked block belongs to the first frame whose extents hold its insertion point, within
    // kTolerance. Later frames are not tried once one matches.
    for (const auto& [id, at, outline] : found.marked) {
        for (const Frame& frame : frames) {
            const AcGePoint3d& lo = frame.extents.minPoint();
            const AcGePoint3d& hi = frame.extents.maxPoint();
            if (at.x < lo.x - kTolerance || at.x > hi.x + kTolerance || at.y < lo.y - kTolerance
                || at.y > hi.y + kTolerance)
                continue;
            const EquipmentItem read = EquipmentListMethods::HandleItem(id, library);
            // A marker the reader does not take as in-rack is dropped here, and it is not tried
            // against the remaining frames.
            if (!read.InRack)
                break;
            // Example: an insertion 8.8 above the frame's lower-left corner gives 8.8 / 4.4 = 2,
            // which is unit 3. Rounding absorbs small drift in the drawn position.
            const int first =
                static_cast<int>(std::round((at.y - frame.lowerLeft.y) / RackDrawing::kUnitSize)) + 1;
            // An item with no height still takes one unit.
            const int units = std::max(1, RackDrawing::UnitsTaken(read));
            Taken t{frame.id, read.Sysname, read.Type, first, first + units - 1};
            // Without an outline extent, known stays false and the drawing counts as filling the
            // whole depth of a side view.
            if (outline) {
                t.known = true;
                t.left = outline->first;
                t.right = outline->second;
            }
            taken_.push_back(t);
            break;
        }
    }
}

QString TakenUnits::Refusal(const EquipmentItem& item, int first, const RackDrawing::RackView& view, double x,
                            const QString& rackName) const
{
    const int last = first + std::max(1, RackDrawing::UnitsTaken(item)) - 1;
    const bool inDepth = view.word == QLatin1String("SIDE");
    const double right = x + RackDrawing::OutlineWidth(item, view.word);
    constexpr double kTouching = 1e-6;  // outlines that only touch do not clash
    for (const Taken& t : taken_) {
        // Drawings in other views are ignored. So are the item's own earlier drawings (same name
        // and type), since those are erased once the new ones exist.
        if (t.view != view.id || (t.sysname == item.Sysname && t.type == item.Type))
            continue;
        // Inclusive ranges: taken units 3-4 against asked units 5-6 do not overlap, but against
        // 4-5 they do.
        if (t.last < first || t.first > last)
            continue;
        // Only a side view compares x. In front and rear views any shared unit clashes. An outline
        // ending exactly where the other begins, within 1e-6, does not clash.
        if (inDepth && t.known && (t.right <= x + kTouching || right <= t.left + kTouching))
            continue;
        // Only the first clashing drawing is named.
        return Quoted(item.Sysname) + QStringLiteral(" would take units %1-%2 of rack ").arg(first).arg(last)
               + Quoted(rackName) + QStringLiteral(", where ") + Quoted(t.sysname)
               + QStringLiteral(" is; it is not drawn.");
    }
    return QString();
}

bool IsRackLocation(const QString& location, LibraryContext& library)
{
    // The greedy (.+) lets a rack name contain commas, and a negative unit still matches. The
    // expression is compiled once and then shared.
    static const QRegularExpression kRackPlace(QStringLiteral("^(.+), Unit -?\\d+, (FRONT|REAR|SIDE)$"));
    const QRegularExpressionMatch match = kRackPlace.match(location);
    if (!match.hasMatch())
        return false;
    // The text alone is not enough: a rack of that name must have a view in the drawing now. Each
    // call walks model space once.
    return !Read(match.captured(1), {}, library).views.empty();
}

Cables Cables::Read()
{
    Cables cables;
    cables.list = CableListMethods::GetCableList(cables.placements);
    return cables;
}

QStringList WriteRefusals(const EquipmentItem& item, const QString& location, const Found& found,
                          const Cables& cables)
{
    // Every entity the item's new location would be written to is added here, each with the words
    // its refusal uses.
    WriteCheck check;
    for (const AcDbObjectId& id : found.InRackDrawingsOf(item))
        check.Add(id, QStringLiteral("the in-rack drawing of %1").arg(Quoted(item.Sysname)));
    for (const AcDbObjectId& id : found.BlocksOf(item)) {
        check.Add(id, QStringLiteral("the block of %1").arg(Quoted(item.Sysname)));
        // The attribute itself may refuse (a locked layer of its own) where
        // its block does not; one whose text stays is not written.
        AcDbObjectId attribute;
        std::wstring text;
        {
            AcDbObjectPointer<AcDbBlockReference> reference(id, AcDb::kForRead);
            if (reference.openStatus() == Acad::eOk)
                attribute = StaticGeometry::FindAttribute(reference.object(), L"LOCATION", &text);
        }
        // An attribute already reading the new location is not written, so only a differing one is
        // checked.
        if (!attribute.isNull() && CommonMethods::WideToQString(text) != location)
            check.Add(attribute, QStringLiteral("the attribute LOCATION of %1").arg(Quoted(item.Sysname)));
    }
    QStringList refused;
    // An item with an empty name is matched to no cable, because it would otherwise catch every
    // cable with an unnamed end.
    if (!item.Sysname.isEmpty()) {
        for (const CableItem& cable : cables.list) {
            const bool out = cable.SysnameOut == item.Sysname;
            const bool in = cable.SysnameIn == item.Sysname;
            if (!out && !in)
                continue;
            for (const AcDbObjectId& id : cables.placements.value(cable.CableNumber).objects)
                check.Add(id, QStringLiteral("the number text of cable %1").arg(Quoted(cable.CableNumber)));
            // The records the cable's texts will carry once the item has moved.
            CableItem moved = cable;
            if (out)
                moved.LocationOut = location;
            if (in)
                moved.LocationIn = location;
            // The length check runs on the records as they will read after the move, so a location
            // that only now overflows is caught before anything is written.
            QString tooLong = CableNumbers::RecordLengthRefusal(moved);
            if (tooLong.endsWith(QLatin1Char('.')))
                tooLong.chop(1);
            if (!tooLong.isEmpty())
                refused << tooLong;
        }
    }
    // The two number texts of one cable refuse alike: said once.
    QStringList all = check.Refusals() + refused;
    // removeDuplicates keeps each text's first place, so write refusals stay ahead of length
    // refusals.
    all.removeDuplicates();
    return all;
}

void UpdateCables(const std::vector<EquipmentItem>& items, Cables& cables)
{
    for (const EquipmentItem& item : items) {
        // Items without a name move no cable ends, as in WriteRefusals.
        if (item.Sysname.isEmpty())
            continue;
        for (CableItem& cable : cables.list) {
            if (cable.SysnameIn != item.Sysname && cable.SysnameOut != item.Sysname)
                continue;
            CableListMethods::UpdateCableItem(cables.placements, cable, item, CableListMethods::kNotChanged,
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

// Entities that cannot be opened for write or refuse erasure are silently left standing.
// recordGraphicsModified makes each erased one vanish from the display.
void Erase(const std::vector<AcDbObjectId>& ids)
{
    for (const AcDbObjectId& id : ids) {
        AcDbObjectPointer<AcDbEntity> entity(id, AcDb::kForWrite);
        if (entity.openStatus() == Acad::eOk && entity->erase(true) == Acad::eOk)
            entity->recordGraphicsModified(true);
    }
}

}  // namespace RackScan
