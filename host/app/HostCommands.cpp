#include "HostCommands.h"

#include <hostsdk/sdk.h>

#include <vector>

namespace dolvihost {
namespace {

const ACHAR* kGroup = L"DOLVI_HOST";

// Appends the polyline to the current space on the current layer; false
// (and the polyline deleted) when the drawing refused it.
bool appendToCurrentSpace(AcDbDatabase* db, AcDbPolyline* pl)
{
    pl->setLayer(db->clayer());
    AcDbBlockTableRecordPointer space(db->currentSpaceId(), AcDb::kForWrite);
    AcDbObjectId id;
    if (space.openStatus() != Acad::eOk || space->appendAcDbEntity(id, pl) != Acad::eOk) {
        delete pl;
        return false;
    }
    pl->close();
    return true;
}

void plineCommand()
{
    AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
    if (!db) return;
    std::vector<AcGePoint2d> points;
    bool closed = false;
    ads_point last;
    for (;;) {
        int rc;
        ads_point p;
        if (points.empty()) {
            rc = acedGetPoint(nullptr, L"\nSpecify start point: ", p);
        } else if (points.size() < 3) {
            rc = acedGetPoint(last, L"\nSpecify next point: ", p);
        } else {
            acedInitGet(0, L"Close");
            rc = acedGetPoint(last, L"\nSpecify next point or [Close]: ", p);
        }
        if (rc == RTKWORD) {  // the one keyword, Close
            closed = true;
            break;
        }
        if (rc != RTNORM) break;  // Enter or Escape ends the polyline
        const AcGePoint2d at(p[0], p[1]);
        // A point given twice adds no vertex (a double click, a repeated line).
        if (!points.empty() && points.back().isEqualTo(at)) continue;
        points.push_back(at);
        last[0] = p[0];
        last[1] = p[1];
        last[2] = p[2];
    }
    if (points.size() < 2) {
        acutPrintf(L"\nNo polyline: it needs two points.");
        return;
    }
    auto* pl = new AcDbPolyline(static_cast<unsigned int>(points.size()));
    for (unsigned int i = 0; i < points.size(); ++i) pl->addVertexAt(i, points[i]);
    pl->setClosed(closed);
    if (!appendToCurrentSpace(db, pl)) acutPrintf(L"\nThe drawing refused the polyline.");
}

// The objects of a standard selection, each erased. One the drawing will not
// let be changed (held open elsewhere) stays and is counted apart, so that the
// line says what the drawing lost.
void eraseCommand()
{
    ads_name ss;
    const int rc = acedSSGet(nullptr, nullptr, nullptr, nullptr, ss);
    if (rc == RTERROR) acutPrintf(L"\nNothing selected.");
    if (rc != RTNORM) return;  // Escape, or nothing picked: no set was made
    Adesk::Int32 length = 0;
    acedSSLength(ss, &length);
    int erased = 0;
    int kept = 0;
    for (Adesk::Int32 i = 0; i < length; ++i) {
        ads_name name;
        AcDbObjectId id;
        if (acedSSName(ss, i, name) != RTNORM || acdbGetObjectId(id, name) != Acad::eOk) {
            ++kept;
            continue;
        }
        AcDbEntityPointer entity(id, AcDb::kForWrite);
        if (entity.openStatus() == Acad::eOk && entity->erase() == Acad::eOk)
            ++erased;
        else
            ++kept;
    }
    acedSSFree(ss);
    acutPrintf(L"\n%d erased.", erased);
    if (kept > 0) acutPrintf(L"\n%d could not be erased.", kept);
}

}  // namespace

bool registerHostCommands()
{
    return acedRegCmds->addCommand(kGroup, L"PLINE", L"PLINE", ACRX_CMD_MODAL, plineCommand) == Acad::eOk &&
           acedRegCmds->addCommand(kGroup, L"ERASE", L"ERASE", ACRX_CMD_MODAL, eraseCommand) == Acad::eOk;
}

}  // namespace dolvihost
