// The DXF loader through what a person does with the drawing it gives: the
// window's picture of its extents, and the four lists the plug-in reads out of
// it (equipment, cables, assignments, racks). Each either gives its result or
// throws the error the windows show; none leaves an object open, a document
// locked or a selection set behind.
#include "fuzz_target.h"

#include "DrawingRenderer.h"
#include "DxfFile.h"
#include "GUI/autocad_get/AutoCAD_Get.h"

#include <hostsdk/host.h>
#include <hostsdk/sdk.h>
#include <hostsdk/testing.h>

#include <exception>

namespace fuzz_dxf_lists {

template <typename F>
void readList(F&& read)
{
    try {
        read();
    } catch (const std::exception&) {
        // Refused with a reason, as the window would show it.
    }
    const QString left = hostsdk::testing::checkClean();
    dolvi::fuzz::check(left.isEmpty(), "the list leaves nothing open: " + left.toStdString());
}

}  // namespace fuzz_dxf_lists

DOLVI_FUZZ_TARGET(dxf_lists)
{
    using fuzz_dxf_lists::readList;
    const QString in = dolvi::fuzz::scratchFile(QStringLiteral("lists.dxf"));
    if (!dolvi::fuzz::writeFile(in, data, size))
        return 0;
    QString error;
    AcDbDatabase* db = dolvihost::dxf::load(in, error);
    if (!db)
        return 0;
    AcApDocument* doc = hostsdk::createDocument(in, db, true);
    dolvihost::renderExtents(db, QSize(64, 48));
    readList([] { AutoCAD_Get::GetEquipmentList(); });
    readList([] { AutoCAD_Get::GetCableList(); });
    readList([] { AutoCAD_Get::GetAssignmentList(); });
    readList([] { AutoCAD_Get::GetRackList(); });
    hostsdk::closeDocument(doc);
    return 0;
}
