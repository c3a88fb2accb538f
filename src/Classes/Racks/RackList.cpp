// The racks of the drawing: every model-space block reference with a RACKNAME
// attribute is one view of a rack.
#include "Classes/Racks/RackMethods.h"

#include "Classes/Attributes/CommonMethods.h"
#include "Classes/AutoCAD/DrawingScopes.h"
#include "Classes/AutoCAD/StaticGeometry.h"

// Walks model space of the working database once. Each entity that opens as a block reference and
// has a RACKNAME attribute (exact tag match) gives one record, in walk order, so a rack drawn in
// three views appears three times.
QList<Rack> RackMethods::GetRacksFromDrawing()
{
    QList<Rack> racks;
    AcDbDatabase* db = DrawingScopes::WorkingDatabase();
    DrawingScopes::ForEachModelSpaceEntity(db, [&](const AcDbObjectId& id) {
        AcDbObjectPointer<AcDbBlockReference> reference(id, AcDb::kForRead);
        // Entities that are not block references fail to open as one and are skipped.
        if (reference.openStatus() != Acad::eOk)
            return;
        auto text = [&](const wchar_t* tag) {
            return StaticGeometry::GetAttributeValue(reference.object(), tag, StaticGeometry::TagMatch::Exact);
        };
        const std::wstring name = text(L"RACKNAME");
        if (name == StaticGeometry::kNotFound)
            return;
        Rack rack;
        rack.name = CommonMethods::WideToQString(name);
        // RACKVIEW and SIZE are not checked against kNotFound, so a missing one is kept as that
        // value converted.
        rack.view = CommonMethods::WideToQString(text(L"RACKVIEW"));
        rack.size = CommonMethods::WideToQString(text(L"SIZE"));
        racks.append(rack);
    });
    return racks;
}
