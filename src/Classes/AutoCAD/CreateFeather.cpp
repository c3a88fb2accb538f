#include "Classes/AutoCAD/CreateFeather.h"

#include "Classes/AutoCAD/DrawingScopes.h"
#include "Classes/AutoCAD/StaticGeometry.h"

#include <algorithm>
#include <cmath>
#include <memory>

using DrawingScopes::ExplodedPieces;
using DrawingScopes::OpenedObject;
using DrawingScopes::SelectionSet;

namespace {

constexpr double kFeatherTolerance = 1e-6;
constexpr double kMarkerRadius = 2.0;

using DrawingScopes::WorkingDatabase;

bool InBox(const AcGePoint3d& p, const AcGePoint3d& low, const AcGePoint3d& high)
{
    return low.x <= p.x && p.x <= high.x && low.y <= p.y && p.y <= high.y;
}

bool IsVertical(const LineGeom& line)
{
    return std::fabs(line.start.x - line.end.x) < kFeatherTolerance;
}

// Whether p lies on the line's segment (in plan, within the tolerance).
bool OnSegment(const AcGePoint3d& p, const LineGeom& line)
{
    const double dx = line.end.x - line.start.x;
    const double dy = line.end.y - line.start.y;
    const double lengthSquared = dx * dx + dy * dy;
    double t = 0.0;
    if (lengthSquared > 0.0)
        t = std::clamp(((p.x - line.start.x) * dx + (p.y - line.start.y) * dy) / lengthSquared, 0.0, 1.0);
    const double nx = line.start.x + t * dx - p.x;
    const double ny = line.start.y + t * dy - p.y;
    return std::sqrt(nx * nx + ny * ny) < kFeatherTolerance;
}

// The layer of a marker circle: the signal type's layer of a stub on its
// "<Type>_Conn" layer. Only the trailing "_Conn" goes, so type names that hold
// "_" themselves keep their layer.
std::wstring MarkerLayer(const AcString& stubLayer)
{
    static const std::wstring suffix = L"_Conn";
    std::wstring layer = stubLayer.wstring();
    if (layer.size() > suffix.size() && layer.compare(layer.size() - suffix.size(), suffix.size(), suffix) == 0)
        layer.erase(layer.size() - suffix.size());
    return layer;
}

// One picking pass over the blocks the crossing window caught: their stubs, in
// selection order. False when the window caught no block.
bool CollectStubsInWindow(const ads_point first, const ads_point second, std::vector<LineEndpoints>& stubs)
{
    resbuf filter{};
    std::wstring type = L"INSERT";
    filter.rbnext = nullptr;
    filter.restype = 0;
    filter.resval.rstring = type.data();

    SelectionSet set;
    if (acedSSGet(L"_C", first, second, &filter, set.target()) != RTNORM)
        return false;
    set.adopt();

    const AcGePoint3d low(std::min(first[0], second[0]), std::min(first[1], second[1]),
                          std::min(first[2], second[2]));
    const AcGePoint3d high(std::max(first[0], second[0]), std::max(first[1], second[1]),
                           std::max(first[2], second[2]));
    const Adesk::Int32 count = set.length();
    for (Adesk::Int32 i = 0; i < count; ++i) {
        ads_name entity = {0, 0};
        AcDbObjectId id;
        if (acedSSName(set.name(), i, entity) != RTNORM || acdbGetObjectId(id, entity) != Acad::eOk)
            continue;
        AcDbBlockReference* raw = nullptr;
        if (acdbOpenObject(raw, id, AcDb::kForRead) != Acad::eOk || !raw)
            continue;
        OpenedObject<AcDbBlockReference> reference(raw);
        CollectLinesFromBlock(reference.get(), stubs, low, high);
    }
    return true;
}

}  // namespace

void CreateFeather::MainNative(unsigned char red, unsigned char green, std::vector<ConnectorCircle>& circles,
                               std::wstring prompt)
{
    for (;;) {
        ads_point first = {0, 0, 0};
        if (acedGetPoint(nullptr, prompt.c_str(), first) != RTNORM)
            return;
        ads_point second = {0, 0, 0};
        if (acedGetCorner(first, prompt.c_str(), second) != RTNORM)
            return;

        std::vector<LineEndpoints> stubs;
        if (!CollectStubsInWindow(first, second, stubs)) {
            acutPrintf(L"\nNo blocks selected.");
            return;
        }

        for (const LineEndpoints& stub : stubs) {
            const ConnectorCircle* marked = nullptr;
            for (const ConnectorCircle& mark : circles) {
                if (std::fabs(mark.centre.x - stub.outer.x) < kFeatherTolerance
                    && std::fabs(mark.centre.y - stub.outer.y) < kFeatherTolerance) {
                    marked = &mark;
                    break;
                }
            }
            if (marked) {
                const ConnectorCircle copy = *marked;
                RemoveCircle(circles, copy);
            } else {
                DrawCircle(stub, red, green, circles);
            }
        }
    }
}

Acad::ErrorStatus CreateFeather::RemoveCircle(std::vector<ConnectorCircle>& circles, const ConnectorCircle& circle)
{
    if (!WorkingDatabase())
        return Acad::eNoDatabase;
    for (auto it = circles.begin(); it != circles.end(); ++it) {
        if (it->circle != circle.circle)
            continue;
        AcDbEntity* raw = nullptr;
        if (acdbOpenObject(raw, it->circle, AcDb::kForWrite) == Acad::eOk && raw) {
            OpenedObject<AcDbEntity> mark(raw);
            mark->erase();
        }
        circles.erase(it);
        break;
    }
    return Acad::eOk;
}

void CreateFeather::MarkGuard::eraseAll()
{
    while (!circles_.empty()) {
        const ConnectorCircle last = circles_.back();
        if (RemoveCircle(circles_, last) != Acad::eOk)
            circles_.pop_back();  // no drawing left to erase from: just forget the marks
    }
}

void CollectLinesFromBlock(AcDbBlockReference* reference, std::vector<LineEndpoints>& stubs,
                           const AcGePoint3d& low, const AcGePoint3d& high)
{
    if (!reference)
        return;
    ExplodedPieces pieces;
    if (!pieces.explode(reference))
        return;
    const AcString kind = StaticGeometry::CheckBlockType(reference);
    double stubLength = 0.0;
    if (kind == L"Device")
        stubLength = 6.0;
    else if (kind == L"PP" || kind == L"TP")
        stubLength = 2.0;
    else
        return;

    // Every other line of the block first: a stub is told from the block's
    // vertical lines wherever they come in the block, so that no stub is left
    // without ends (two such stubs would share one mark and undo each other).
    std::vector<LineGeom> others;
    for (int i = 0; i < pieces.length(); ++i) {
        const AcDbLine* line = AcDbLine::cast(pieces.at(i));
        if (!line)
            continue;
        const AcGePoint3d start = line->startPoint();
        const AcGePoint3d end = line->endPoint();
        if (start.distanceTo(end) != stubLength)
            others.push_back({start, end});
    }

    for (int i = 0; i < pieces.length(); ++i) {
        AcDbLine* line = AcDbLine::cast(pieces.at(i));
        if (!line)
            continue;
        const AcGePoint3d start = line->startPoint();
        const AcGePoint3d end = line->endPoint();
        if (std::fabs(start.distanceTo(end) - stubLength) >= kFeatherTolerance)
            continue;
        if (!InBox(start, low, high) && !InBox(end, low, high))
            continue;
        LineEndpoints stub;
        stub.block = reference->objectId();
        ACHAR* layer = line->layer();
        stub.layer = AcString(layer ? layer : L"");
        if (layer)
            acutDelString(layer);
        GetConnectedPoints(others, line, stub);
        stubs.push_back(stub);
    }
}

void GetConnectedPoints(const std::vector<LineGeom>& lines, AcDbLine* stub, LineEndpoints& result)
{
    if (!stub)
        return;
    const AcGePoint3d start = stub->startPoint();
    const AcGePoint3d end = stub->endPoint();
    for (const LineGeom& line : lines) {
        if (!IsVertical(line))
            continue;
        if (std::fabs(start.x - line.start.x) < kFeatherTolerance) {
            result.inner = start;
            result.outer = end;
            return;
        }
        if (std::fabs(end.x - line.start.x) < kFeatherTolerance) {
            result.inner = end;
            result.outer = start;
            return;
        }
    }
    // No vertical line at either end: the block is turned (its outline is no
    // longer upright) or the stub is loose. The end that lies on another line of
    // the block is the inner one; with none, the stub keeps its drawn direction.
    // Either way the mark stays on the stub: marks at the origin would land on
    // one another and cancel.
    for (const LineGeom& line : lines) {
        if (OnSegment(start, line)) {
            result.inner = start;
            result.outer = end;
            return;
        }
        if (OnSegment(end, line)) {
            result.inner = end;
            result.outer = start;
            return;
        }
    }
    result.inner = start;
    result.outer = end;
}

void DrawCircle(const LineEndpoints& stub, unsigned char red, unsigned char green,
                std::vector<CreateFeather::ConnectorCircle>& circles)
{
    auto space = DrawingScopes::OpenModelSpace(WorkingDatabase(), AcDb::kForWrite);
    if (!space)
        return;
    std::unique_ptr<AcDbCircle> circle(new AcDbCircle(stub.outer, AcGeVector3d::kZAxis, kMarkerRadius));
    AcCmColor colour;
    colour.setRGB(red, green, 255);
    circle->setColor(colour);
    const std::wstring layer = MarkerLayer(stub.layer);
    if (!layer.empty())
        circle->setLayer(layer.c_str());  // a missing layer leaves the host's default
    AcDbObjectId id;
    if (space->appendAcDbEntity(id, circle.get()) != Acad::eOk)
        return;  // dropped: the stub is simply not marked
    circles.push_back({stub.outer, id, red != 255 ? 1 : 0, stub.block});
    circle.release()->close();
}
