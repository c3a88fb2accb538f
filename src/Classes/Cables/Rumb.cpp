#include "Classes/Cables/Rumb.h"

#include "Classes/Attributes/CommonMethods.h"
#include "Classes/AutoCAD/CreateLabel.h"
#include "Classes/AutoCAD/DrawingScopes.h"

#include <algorithm>
#include <cmath>
#include <memory>

using DrawingScopes::OpenedObject;
using Circle = CreateFeather::ConnectorCircle;

namespace {

OpenedObject<AcDbCircle> OpenMark(const Circle& mark)
{
    AcDbCircle* raw = nullptr;
    if (acdbOpenObject(raw, mark.circle, AcDb::kForRead) != Acad::eOk || !raw)
        return OpenedObject<AcDbCircle>();
    return OpenedObject<AcDbCircle>(raw);
}

// The route of one pair: a's end, the reference's interior vertices (the first
// at a's height, the last at b's), b's end.
std::unique_ptr<AcDbPolyline> Route(const AcDbPolyline* reference, const AcGePoint3d& a, const AcGePoint3d& b)
{
    const unsigned int m = reference->numVerts() - 1;
    auto route = std::make_unique<AcDbPolyline>();
    route->addVertexAt(0, AcGePoint2d(a.x, a.y), 0.0, -1.0, -1.0);
    for (unsigned int j = 1; j < m; ++j) {
        AcGePoint2d r;
        reference->getPointAt(j, r);
        double y = r.y;
        if (j == 1)
            y = a.y;
        else if (j == m - 1)
            y = b.y;
        route->addVertexAt(j, AcGePoint2d(r.x, y), 0.0, -1.0, -1.0);
    }
    route->addVertexAt(m, AcGePoint2d(b.x, b.y), 0.0, -1.0, -1.0);
    return route;
}

bool HasTwoVertices(const AcDbObjectId& polyline)
{
    AcDbObjectPointer<AcDbPolyline> reference(polyline, AcDb::kForRead);
    return reference.openStatus() == Acad::eOk && reference->numVerts() >= 2;
}

}  // namespace

void SortCircles(std::vector<Circle>& sideA, std::vector<Circle>& sideB)
{
    const auto topFirst = [](const Circle& a, const Circle& b) { return a.centre.y > b.centre.y; };
    std::stable_sort(sideA.begin(), sideA.end(), topFirst);
    std::stable_sort(sideB.begin(), sideB.end(), topFirst);
}

Acad::ErrorStatus AddLightweightPolyline(const AcDbObjectId& referenceId, std::vector<Circle>& sideA,
                                         std::vector<Circle>& sideB, AcDbDatabase* db)
{
    Acad::ErrorStatus es = Acad::eOk;
    OpenedObject<AcDbBlockTableRecord> space = DrawingScopes::OpenModelSpace(db, AcDb::kForWrite, &es);
    if (!space)
        return es;
    AcDbPolyline* rawReference = nullptr;
    es = acdbOpenObject(rawReference, referenceId, AcDb::kForWrite);
    if (es != Acad::eOk || !rawReference)
        return es != Acad::eOk ? es : Acad::eNullObjectPointer;
    OpenedObject<AcDbPolyline> reference(rawReference);
    if (reference->numVerts() < 2)
        return Acad::eInvalidInput;

    SortCircles(sideA, sideB);
    AcGePoint3d s0, t0;
    reference->getStartPoint(s0);
    reference->getEndPoint(t0);

    // The reference runs from side A: turned only when its far end lies nearer
    // in x to side A's topmost connector than its start does, so a reference
    // drawn a little off the connectors' x keeps its direction.
    if (!sideA.empty() && OpenMark(sideA.front())) {
        const double ax = sideA.front().centre.x;
        if (std::fabs(t0.x - ax) < std::fabs(s0.x - ax))
            CreateLabel::ReversePolylineDirection(reference.get());
    }

    const size_t count = std::min(sideA.size(), sideB.size());
    for (size_t i = 0; i < count; ++i) {
        const Circle& a = sideA[i];
        const Circle& b = sideB[i];
        OpenedObject<AcDbCircle> aMark = OpenMark(a);
        OpenedObject<AcDbCircle> bMark = OpenMark(b);
        if (!aMark || !bMark) {
            acutPrintf(L"\nA connector mark is missing. The bundle is not drawn further.\n");
            return Acad::eWasErased;
        }
        // s0 and t0 as read before any turn: a pair that the reference itself
        // joins needs no polyline of its own.
        if ((s0.isEqualTo(a.centre) && t0.isEqualTo(b.centre)) || (t0.isEqualTo(a.centre) && s0.isEqualTo(b.centre)))
            continue;
        std::unique_ptr<AcDbPolyline> route = Route(reference.get(), aMark->center(), bMark->center());
        route->setLayer(aMark->layerId());
        AcDbObjectId id;
        if (space->appendAcDbEntity(id, route.get()) == Acad::eOk)
            route.release()->close();
    }
    return Acad::eOk;
}

void Rumb::DrawRumbPolylines()
{
    AcApDocument* doc = DrawingScopes::CurrentDocument();
    if (!doc)
        return;
    DrawingScopes::DocumentLock lock(doc);
    if (!lock.locked())
        return;  // the host refused the lock: nothing changed
    AcDbDatabase* db = DrawingScopes::WorkingDatabase();

    const std::vector<AcDbObjectId> references = CommonMethods::SelectSinglePolyline();
    if (references.empty() || references.front().isNull())
        return;
    // Said at the pick: a route needs a start and an end, and the user should
    // not mark both sides' connectors only to see nothing drawn.
    if (!HasTwoVertices(references.front())) {
        CommonMethods::PrintLine(QStringLiteral("\nThe reference polyline needs at least two vertices.\n"));
        return;
    }

    std::vector<Circle> picks;
    CreateFeather::MarkGuard marks(picks);  // every mark goes, whatever ends the command
    CreateFeather::MainNative(255, 0, picks, L"Select the connectors on one side and press Enter");
    CreateFeather::MainNative(0, 255, picks, L"Select the connectors on the other side and press Enter");

    std::vector<Circle> sideA, sideB;
    for (const Circle& pick : picks)
        (pick.side == 0 ? sideA : sideB).push_back(pick);
    if (sideA.empty() && sideB.empty())
        return;
    AddLightweightPolyline(references.front(), sideA, sideB, db);
}
