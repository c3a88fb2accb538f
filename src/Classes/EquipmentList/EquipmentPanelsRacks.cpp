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
EquipmentItem PanelItem(const QString& name, const QString& type, const Attributes& attributes)
{
    EquipmentItem item;
    item.Sysname = name;
    item.Type = type;
    item.Location = Attribute(attributes, L"LOCATION");
    item.Quantity = QStringLiteral("1");
    item.InRack = Carries(attributes, L"RACK");
    return item;
}

}  // namespace

EquipmentItem ReadPatchPanel(const QString& name, AcDbBlockReference*, const Attributes& attributes,
                             const ReadContext& context)
{
    EquipmentItem item = PanelItem(name, kPatchPanel, attributes);
    if (context.detail == Detail::Identity)
        return item;
    const QString quantity = Attribute(attributes, L"QUANTITY");
    const QString type = Attribute(attributes, L"TYPE");
    item.Height = Attribute(attributes, L"PATCHHEIGHT");
    item.Width = Attribute(attributes, L"PATCHWIDTH");
    item.Depth = Attribute(attributes, L"PATCHDEPTH");
    item.Model = QStringLiteral("Patch Panel, Size is ") + quantity + QStringLiteral(", Depth is ") + item.Depth
                 + QStringLiteral(", Connectors: ") + type;
    return item;
}

EquipmentItem ReadTerminationPanel(const QString& name, AcDbBlockReference*, const Attributes& attributes,
                                   const ReadContext& context)
{
    EquipmentItem item = PanelItem(name, kTerminationPanel, attributes);
    if (context.connectors) {
        // Rack filling draws a panel into a rack without its connector type: such
        // a drawing has no connector of its own, and counting it would list a
        // connector named "not_found".
        std::wstring type = attributes.Value(L"TYPE", StaticGeometry::TagMatch::Exact);
        if (!(item.InRack && type == StaticGeometry::kNotFound))
            context.connectors->push_back(std::move(type));
    }
    if (context.detail == Detail::Identity)
        return item;
    const QString description = Attribute(attributes, L"FULL DESCRIPTION");
    item.Height = Attribute(attributes, L"TERMHEIGHT");
    item.Width = Attribute(attributes, L"TERMWIDTH");
    item.Depth = Attribute(attributes, L"TERMDEPTH");
    item.Model = QStringLiteral("Term Panel with connectors:") + description + QStringLiteral(", depth is ") + item.Depth;
    return item;
}

EquipmentItem ReadRack(const QString& name, AcDbBlockReference* reference, const Attributes& attributes,
                       const ReadContext& context)
{
    EquipmentItem item;
    item.Sysname = name;
    item.Type = Attribute(attributes, L"RACKVIEW") == QLatin1String("SIDE") ? kRackSide : kRack;
    item.Quantity = QStringLiteral("1");
    if (context.detail == Detail::Identity)
        return item;
    const QString size = Attribute(attributes, L"SIZE");
    item.Depth = Attribute(attributes, L"DEPTH");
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
