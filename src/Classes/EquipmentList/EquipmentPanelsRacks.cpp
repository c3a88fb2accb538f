// The block reader for patch panels, termination panels and racks: what their
// blocks say, with the sizes they carry themselves or, for a rack, measure.
#include "Classes/AutoCAD/StaticGeometry.h"
#include "Classes/EquipmentList/EquipmentReading.h"

#include <cmath>
#include <utility>

namespace EquipmentReading {

namespace {

// Drawing units per rack unit.
constexpr double kRackUnitHeight = 4.4;

// What a panel of either kind reads first: one panel, its location, and whether
// it is a drawing inside a rack.
EquipmentItem PanelItem(const QString& name, const QString& type, AcDbBlockReference* reference)
{
    EquipmentItem item;
    item.Sysname = name;
    item.Type = type;
    item.Location = Attribute(reference, L"LOCATION");
    item.Quantity = QStringLiteral("1");
    item.InRack = Carries(reference, L"RACK");
    return item;
}

}  // namespace

EquipmentItem ReadPatchPanel(const QString& name, AcDbBlockReference* reference, const ReadContext& context)
{
    EquipmentItem item = PanelItem(name, kPatchPanel, reference);
    if (context.detail == Detail::Identity)
        return item;
    const QString quantity = Attribute(reference, L"QUANTITY");
    const QString type = Attribute(reference, L"TYPE");
    item.Height = Attribute(reference, L"PATCHHEIGHT");
    item.Width = Attribute(reference, L"PATCHWIDTH");
    item.Depth = Attribute(reference, L"PATCHDEPTH");
    item.Model = QStringLiteral("Patch Panel, Size is ") + quantity + QStringLiteral(", Depth is ") + item.Depth
                 + QStringLiteral(", Connectors: ") + type;
    return item;
}

EquipmentItem ReadTerminationPanel(const QString& name, AcDbBlockReference* reference, const ReadContext& context)
{
    EquipmentItem item = PanelItem(name, kTerminationPanel, reference);
    if (context.connectors) {
        // Rack filling draws a panel into a rack without its connector type: such
        // a drawing has no connector of its own, and counting it would list a
        // connector named "not_found".
        std::wstring type = StaticGeometry::GetAttributeValue(reference, L"TYPE", StaticGeometry::TagMatch::Exact);
        if (!(item.InRack && type == StaticGeometry::kNotFound))
            context.connectors->push_back(std::move(type));
    }
    if (context.detail == Detail::Identity)
        return item;
    const QString description = Attribute(reference, L"FULL DESCRIPTION");
    item.Height = Attribute(reference, L"TERMHEIGHT");
    item.Width = Attribute(reference, L"TERMWIDTH");
    item.Depth = Attribute(reference, L"TERMDEPTH");
    item.Model = QStringLiteral("Term Panel with connectors:") + description + QStringLiteral(", depth is ") + item.Depth;
    return item;
}

EquipmentItem ReadRack(const QString& name, AcDbBlockReference* reference, const ReadContext& context)
{
    EquipmentItem item;
    item.Sysname = name;
    item.Type = Attribute(reference, L"RACKVIEW") == QLatin1String("SIDE") ? kRackSide : kRack;
    item.Quantity = QStringLiteral("1");
    if (context.detail == Detail::Identity)
        return item;
    const QString size = Attribute(reference, L"SIZE");
    item.Depth = Attribute(reference, L"DEPTH");
    const double width = StaticGeometry::GetXDistanceBetweenLines(reference);
    item.Model = QStringLiteral("Rack, width ") + FormatNumber(width) + QStringLiteral(", ") + size
                 + QStringLiteral(" units, depth ") + item.Depth;
    item.Width = FormatNumber(std::ceil(width));
    bool ok = false;
    const double units = size.toDouble(&ok);
    item.Height = FormatNumber((ok ? units : 0.0) * kRackUnitHeight);
    return item;
}

}  // namespace EquipmentReading
