// Whether the drawing holds a block of one row of the equipment list, read in
// one pass over model space that reads only the blocks that may carry the name.
#include "Classes/EquipmentList/EquipmentListMethods.h"

#include "Classes/EquipmentList/EquipmentReading.h"
#include "GUI/SqliteMethods/librarycontext.h"

using namespace EquipmentReading;

bool EquipmentListMethods::HoldsBlockOf(const QString& sysname, const QString& manufacturer, const QString& model)
{
    if (sysname.isEmpty())
        return false;
    const QSet<QString> names{sysname};
    LibraryContext library;
    ReadContext context;
    context.library = &library;
    StaticGeometry::BlockAttributes attributes;
    bool held = false;
    const Acad::ErrorStatus es = ForEachEntityIn(nullptr, [&](const AcDbObjectId& id) {
        if (held)
            return;
        AcDbObjectPointer<AcDbBlockReference> block(id, AcDb::kForRead);
        if (block.openStatus() != Acad::eOk)
            return;
        AcDbBlockReference* reference = block.object();
        if (!MayBeNamed(reference, names))
            return;
        attributes.Read(reference);
        const EquipmentItem item = ReadReference(reference, attributes, context);
        held = item.Type != kNotDolvi && item.Sysname == sysname && item.Manufacturer == manufacturer
               && item.Model == model;
    });
    return es == Acad::eOk && held;
}
