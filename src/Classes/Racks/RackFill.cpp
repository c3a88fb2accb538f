// Filling a rack: the selected devices and panels are drawn into the chosen
// views of a rack one above the other from a start unit, and their new location
// goes into all their blocks and cable ends.
#include "Classes/Racks/RackMethods.h"
#include "Classes/Racks/RackParts.h"
#include "Classes/Racks/RackScan.h"

#include "Classes/Attributes/CommonMethods.h"
#include "Classes/AutoCAD/AutoCADLayers.h"
#include "Classes/AutoCAD/DrawingScopes.h"
#include "Classes/EquipmentList/EquipmentListMethods.h"
#include "GUI/SqliteMethods/librarycontext.h"

#include <optional>
#include <utility>

namespace {

using RackParts::Quoted;
using RackParts::Say;

// The selected items the fill draws, each system name once, in selection order.
// Blocks that are no device or panel are left out; an unnamed one is refused,
// because a fill finds an item's blocks by its name.
std::vector<EquipmentItem> ReadSelection(const std::vector<AcDbObjectId>& ids, LibraryContext& library)
{
    std::vector<EquipmentItem> items;
    QSet<QString> seen;
    for (const AcDbObjectId& id : ids) {
        EquipmentItem item = EquipmentListMethods::HandleItem(id, library);
        const bool drawable = item.Type == QLatin1String("Device") || item.Type.contains(QLatin1String("Panel"));
        if (!drawable)
            continue;
        if (item.Sysname.isEmpty()) {
            Say(QStringLiteral("\nA selected ") + item.Type.toLower()
                + QStringLiteral(" has no system name; it is not drawn into the rack.\n"));
            continue;
        }
        if (seen.contains(item.Sysname))
            continue;
        seen.insert(item.Sysname);
        items.push_back(item);
    }
    return items;
}

// Why the item cannot be drawn from unit `first`, or empty when it can.
QString Refusal(const EquipmentItem& item, int first, const QString& rackName, std::optional<int> rackSize)
{
    if (RackDrawing::SizeOf(item).H <= 0)
        return Quoted(item.Sysname) + QStringLiteral(" has no height in the device library; it is not drawn.");
    if (const QString misfit = RackScan::FitRefusal(item, first, rackName, rackSize); !misfit.isEmpty())
        return misfit;
    if (!RackDrawing::AcceptsBlockName(item.Sysname))
        return QStringLiteral("The drawing does not accept ") + Quoted(item.Sysname)
               + QStringLiteral(" as a block name; it is not drawn.");
    return QString();
}

// The fill's last line: how many items went into the rack, or that none did.
QString Summary(int drawn, const QString& rackName, int start)
{
    if (drawn == 0)
        return QStringLiteral("\nNo item was drawn into rack ") + rackName + QStringLiteral(".\n");
    const QString items = drawn == 1 ? QStringLiteral(" item") : QStringLiteral(" items");
    return QStringLiteral("\n") + QString::number(drawn) + items + QStringLiteral(" drawn into rack ") + rackName
           + QStringLiteral(" from unit ") + QString::number(start) + QStringLiteral(".\n");
}

}  // namespace

void RackMethods::FillRack(Rack rack, QString unit, QString side)
{
    DrawingScopes::DocumentLock lock(DrawingScopes::CurrentDocument());
    if (!lock.locked())
        return;
    try {
        AcDbDatabase* db = lock.document()->database();
        const RackDrawing::SideCode code = RackDrawing::ParseSideCode(side);
        if (!code.valid()) {
            Say(QStringLiteral("\nNo rack view was chosen. Operation stopped.\n"));
            return;
        }
        bool isNumber = false;
        const int start = unit.trimmed().toInt(&isNumber);
        if (!isNumber || start < 1) {
            Say(QStringLiteral("\nThe start unit ") + Quoted(unit)
                + QStringLiteral(" is not a whole number from 1. Operation stopped.\n"));
            return;
        }
        if (!db)
            return;
        AutoCADLayers::AddDefaultLayers();

        const std::vector<AcDbObjectId> selected = CommonMethods::SelectMultipleBlockReferences();
        if (selected.empty())
            return;
        LibraryContext library;
        std::vector<EquipmentItem> items = ReadSelection(selected, library);
        if (items.empty()) {
            Say(Summary(0, rack.name, start));
            return;
        }
        QSet<QString> names;
        for (const EquipmentItem& item : items)
            names.insert(item.Sysname);
        const RackScan::Found found = RackScan::Read(rack.name, names, library);

        bool anyView = false;
        for (const RackDrawing::RackView& view : found.views)
            anyView = anyView || code.Draws(view.word);
        if (!anyView) {
            Say(QStringLiteral("\nThe rack ") + Quoted(rack.name)
                + QStringLiteral(" has no view to draw into. Operation stopped.\n"));
            return;
        }
        const std::optional<int> rackSize = RackScan::RackSize(found.views);
        const RackScan::TakenUnits taken(found, library);
        RackScan::Cables cables = RackScan::Cables::Read();

        int units = 0;  // rack units taken by the items drawn so far
        std::vector<EquipmentItem> placed;
        // The blocks the placed items' locations go into: those read before
        // the fill and the new drawings, the earlier in-rack drawings gone.
        std::vector<std::pair<AcDbObjectId, EquipmentItem>> blocks = found.blocks;
        for (EquipmentItem& item : items) {
            auto xIn = [&](const RackDrawing::RackView& view) {
                return RackDrawing::OutlineX(view, item, view.word == QLatin1String("SIDE") && code.sideRightAligned);
            };
            QString refusal = Refusal(item, start + units, rack.name, rackSize);
            // Units another item takes in a view are not drawn over.
            for (const RackDrawing::RackView& view : found.views)
                if (refusal.isEmpty() && code.Draws(view.word))
                    refusal = taken.Refusal(item, start + units, view, xIn(view), rack.name);
            if (!refusal.isEmpty()) {
                Say(QLatin1Char('\n') + refusal + QLatin1Char('\n'));
                continue;
            }
            // The item ends with the location of the last view drawn. Whatever
            // it will change must take it, or nothing of it is drawn: its blocks
            // and cable ends never disagree about where it is.
            QString location;
            for (const RackDrawing::RackView& view : found.views)
                if (code.Draws(view.word))
                    location = RackDrawing::LocationText(rack.name, start + units, code.LocationWord(view.word));
            if (const QStringList refused = RackScan::WriteRefusals(item, location, found, cables);
                !refused.isEmpty()) {
                Say(QLatin1Char('\n') + Quoted(item.Sysname) + QStringLiteral(" is not drawn into rack ")
                    + Quoted(rack.name) + QStringLiteral(": ") + refused.join(QStringLiteral("; "))
                    + QStringLiteral(".\n"));
                continue;
            }
            const QString oldLocation = item.Location;
            std::vector<AcDbObjectId> drawn;
            bool failed = false;
            for (const RackDrawing::RackView& view : found.views) {
                if (!code.Draws(view.word))
                    continue;
                const AcGePoint3d at(xIn(view), view.lowerLeft.y + (start - 1 + units) * RackDrawing::kUnitSize, 0);
                item.Location = RackDrawing::LocationText(rack.name, start + units, code.LocationWord(view.word));
                const AcDbObjectId id = RackDrawing::DrawItemBlock(db, item, view.word, at, false);
                if (id.isNull()) {
                    failed = true;
                    break;
                }
                drawn.push_back(id);
            }
            if (failed || drawn.empty()) {
                // Half an item is no drawing: what was drawn of it goes, what it
                // had stays.
                RackScan::Erase(drawn);
                item.Location = oldLocation;
                if (failed)
                    acutPrintf(L"\nOperation has been cancelled.");
                continue;
            }
            RackScan::Erase(found.InRackDrawingsOf(item));
            units += RackDrawing::UnitsTaken(item);
            for (const AcDbObjectId& id : drawn)
                blocks.emplace_back(id, EquipmentListMethods::HandleItem(id, library));
            placed.push_back(item);
        }
        if (placed.empty()) {
            Say(Summary(0, rack.name, start));
            return;
        }
        EquipmentListMethods::UpdateEquipmentItemsIn(placed, blocks);
        RackScan::UpdateCables(placed, cables);
        Say(Summary(static_cast<int>(placed.size()), rack.name, start));
    } catch (...) {
        // Ends quietly; every scope above has given back what it held.
    }
}
