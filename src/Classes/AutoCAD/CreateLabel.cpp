#include "Classes/AutoCAD/CreateLabel.h"

#include "Classes/Attributes/CommonMethods.h"
#include "Classes/AutoCAD/DrawingScopes.h"
#include "Classes/AutoCAD/StaticGeometry.h"
#include "Classes/Cables/CableNumbers.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

using DrawingScopes::OpenedObject;

namespace {

// A polyline whose reference-side end lies this far or further from its first
// contact with the reference block is turned round.
constexpr double kTurnDistance = 12.0;

template <typename T>
OpenedObject<T> OpenForRead(const AcDbObjectId& id)
{
    T* raw = nullptr;
    if (acdbOpenObject(raw, id, AcDb::kForRead) != Acad::eOk || !raw)
        return OpenedObject<T>();
    return OpenedObject<T>(raw);
}

AcGePoint3d StartOf(const AcDbPolyline* polyline)
{
    AcGePoint3d p;
    polyline->getStartPoint(p);
    return p;
}

AcGePoint3d EndOf(const AcDbPolyline* polyline)
{
    AcGePoint3d p;
    polyline->getEndPoint(p);
    return p;
}

// A cable polyline kept for numbering, with the height of its reference-side
// end read once (the sort compares plain values, never opens anything).
struct KeptPolyline {
    AcDbObjectId id;
    double referenceSideY = 0.0;
};

// Turns the polyline, when needed, so that its reference-side end lies at the
// block; false when it cannot be read (it is then left out).
bool TurnTowardsReference(const AcDbObjectId& id, AcDbBlockReference* reference, const AcDbExtents& extents,
                          bool out, KeptPolyline& kept)
{
    OpenedObject<AcDbPolyline> polyline = OpenForRead<AcDbPolyline>(id);
    if (!polyline)
        return false;
    AcGePoint3dArray contacts = FindIntersect(reference, polyline.get());
    const AcGePoint3d end = out ? StartOf(polyline.get()) : EndOf(polyline.get());
    if (contacts.isEmpty())
        contacts.append(AcGePoint3d(out ? extents.maxPoint().x : extents.minPoint().x, end.y, 0.0));
    const AcGePoint3d& first = contacts[0];
    if (first.distanceTo(end) >= kTurnDistance || first.y != end.y)
        CreateLabel::ReversePolylineDirection(polyline.get());
    kept.id = id;
    kept.referenceSideY = out ? StartOf(polyline.get()).y : EndOf(polyline.get()).y;
    return true;
}

// A candidate end block with its extents and the reach of its connectors, read
// once.
struct Candidate {
    AcDbObjectId id;
    AcDbExtents extents;
    double probe = 12.0;  // how far right of an end its label's side is probed
};

std::vector<Candidate> ReadCandidates(const std::vector<AcDbObjectId>& ids)
{
    std::vector<Candidate> out;
    for (const AcDbObjectId& id : ids) {
        OpenedObject<AcDbBlockReference> block = OpenForRead<AcDbBlockReference>(id);
        if (!block)
            continue;
        Candidate c{id, AcDbExtents()};
        if (block->getGeomExtents(c.extents) != Acad::eOk)
            continue;
        c.probe = StaticGeometry::GetQuantityOfEntities(block.get()) == 13 ? 6.0 : 12.0;
        out.push_back(c);
    }
    return out;
}

// The block a cable end belongs to: its height lies strictly inside the block's
// and it lies across the block or no further beside it than the probe reaches
// (a connector's tip); of those the block whose middle is nearest in x (the
// first of equals). An end on empty paper, however level with a block, belongs
// to none: the cable list would give it that block's nearest connector.
std::optional<AcDbObjectId> BlockAt(const std::vector<Candidate>& candidates, const AcGePoint3d& point)
{
    std::optional<AcDbObjectId> best;
    double bestDistance = 1e99;
    for (const Candidate& c : candidates) {
        if (!(c.extents.minPoint().y < point.y && point.y < c.extents.maxPoint().y))
            continue;
        if (point.x < c.extents.minPoint().x - c.probe || point.x > c.extents.maxPoint().x + c.probe)
            continue;
        const double distance = std::fabs((c.extents.minPoint().x + c.extents.maxPoint().x) / 2.0 - point.x);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = c.id;
        }
    }
    return best;
}

struct LabelEnd {
    AcGePoint3d point;
    AcGePoint2d label;
    ConnectorInfo info;
};

// Where the label of an end goes and what connector the end meets.
LabelEnd ReadEnd(AcDbBlockReference* block, const AcGePoint3d& point)
{
    LabelEnd end;
    end.point = point;
    const bool left = CableNumbers::SideOfEnd(block, point) == CableNumbers::EndSide::Left;
    end.label = AcGePoint2d(left ? point.x - 13.0 : point.x + 5.0, point.y + 2.0);
    end.info = StaticGeometry::GetConnectorInfo(block, StaticGeometry::Point3dTo2d(point));
    return end;
}

void LabelPolyline(const KeptPolyline& kept, const std::vector<Candidate>& candidates, const QString& number)
{
    AcGePoint3d s, t;
    {
        OpenedObject<AcDbPolyline> polyline = OpenForRead<AcDbPolyline>(kept.id);
        if (!polyline)
            return;
        s = StartOf(polyline.get());
        t = EndOf(polyline.get());
    }
    const std::optional<AcDbObjectId> sBlockId = BlockAt(candidates, s);
    const std::optional<AcDbObjectId> tBlockId = BlockAt(candidates, t);
    if (!sBlockId || !tBlockId)
        return;
    LabelEnd sEnd, tEnd;
    {
        OpenedObject<AcDbBlockReference> sBlock = OpenForRead<AcDbBlockReference>(*sBlockId);
        OpenedObject<AcDbBlockReference> tBlock = OpenForRead<AcDbBlockReference>(*tBlockId);
        if (!sBlock || !tBlock)
            return;
        sEnd = ReadEnd(sBlock.get(), s);
        tEnd = ReadEnd(tBlock.get(), t);
    }
    // A cable whose records cannot be written is refused whole: no label.
    const QString refusal = CableNumbers::RecordRefusal(number, sEnd.info, tEnd.info);
    if (!refusal.isEmpty()) {
        CommonMethods::PrintLine(QStringLiteral("\n") + refusal);
        return;
    }
    const AcString text = CommonMethods::formatStringToAcString({number});
    const AcDbObjectId sLabel = StaticGeometry::AddMText(sEnd.label, text);
    const AcDbObjectId tLabel = StaticGeometry::AddMText(tEnd.label, text);
    CableNumbers::RecordCable(text, sLabel, tLabel, sEnd.info, tEnd.info);
}

}  // namespace

void CreateLabel::CreateCableLabel(QString prefix, QString startNumber, QString suffix, QString direction,
                                   bool checkDuplicates)
{
    AcApDocument* doc = DrawingScopes::CurrentDocument();
    if (!doc)
        return;
    if (CableNumbers::StopOnPatternError(prefix, suffix))
        return;
    DrawingScopes::DocumentLock lock(doc);
    if (!lock.locked())
        return;  // the host refused the lock: nothing changed
    AcDbDatabase* db = doc->database();
    const bool out = direction == QLatin1String("OUT");

    // The prompts come first: nothing is held open while the user picks.
    const AcDbObjectId referenceId = CommonMethods::SelectSingleBlockReference();
    if (referenceId.isNull()) {
        acutPrintf(L"\nWrong selection. Operation stopped.\n");
        return;
    }
    if (!OpenForRead<AcDbBlockReference>(referenceId)) {
        acutPrintf(L"\nCannot open selected block.\n");
        return;
    }
    const std::vector<AcDbObjectId> selected = CommonMethods::SelectMultiplePolylines();
    acutPrintf(L"Number of polylines selected: %lu\n", static_cast<unsigned long>(selected.size()));
    if (selected.empty())
        return;

    AcDbBlockTableRecord* rawSpace = nullptr;
    if (!db || acdbOpenObject(rawSpace, db->currentSpaceId(), AcDb::kForWrite) != Acad::eOk || !rawSpace) {
        acutPrintf(L"\nCannot open ModelSpace.\n");
        return;
    }
    OpenedObject<AcDbBlockTableRecord> space(rawSpace);

    std::vector<KeptPolyline> kept;
    {
        OpenedObject<AcDbBlockReference> reference = OpenForRead<AcDbBlockReference>(referenceId);
        if (!reference) {
            acutPrintf(L"\nCannot open selected block.\n");
            return;
        }
        AcDbExtents extents;
        const bool haveExtents = reference->getGeomExtents(extents) == Acad::eOk;
        for (const AcDbObjectId& id : selected) {
            KeptPolyline k;
            if (haveExtents && TurnTowardsReference(id, reference.get(), extents, out, k))
                kept.push_back(k);
        }
    }
    // Top first; equal heights keep the selection order.
    std::stable_sort(kept.begin(), kept.end(), [](const KeptPolyline& a, const KeptPolyline& b) {
        return a.referenceSideY > b.referenceSideY;
    });

    // The scan closes the current space: it is closed before the first label.
    const std::vector<Candidate> candidates = ReadCandidates(FindBlocksWithSpecialTags(space.release()));

    CableNumbers::UsedNumbers used;
    if (checkDuplicates)
        used = CableNumbers::UsedNumbers::FromDrawing();
    const qlonglong start = CableNumbers::StartNumberFrom(startNumber);
    for (size_t i = 0; i < kept.size(); ++i) {
        const QString number = CableNumbers::LabelNumber(prefix, start + qlonglong(i), suffix);
        if (checkDuplicates) {
            if (used.contains(number)) {
                CableNumbers::ShowDuplicateWarning(number);
                return;
            }
            used.insert(number);
        }
        LabelPolyline(kept[i], candidates, number);
    }
}

Acad::ErrorStatus CreateLabel::ReversePolylineDirection(AcDbPolyline* polyline)
{
    if (!polyline)
        return Acad::eNullObjectPointer;
    const unsigned int n = polyline->numVerts();
    std::vector<PerVertexData> old(n);
    for (unsigned int i = 0; i < n; ++i) {
        polyline->getPointAt(i, old[i].point);
        polyline->getBulgeAt(i, old[i].bulge);
        polyline->getWidthsAt(i, old[i].startWidth, old[i].endWidth);
    }
    if (!polyline->isWriteEnabled()) {
        const Acad::ErrorStatus es = polyline->upgradeOpen();
        if (es != Acad::eOk)
            return es;
    }
    for (unsigned int j = 0; j < n; ++j) {
        // New segment j retraces old segment n-2-j; the last (the closing one
        // of a closed polyline) retraces the old closing segment.
        const PerVertexData& segment = j + 1 < n ? old[n - 2 - j] : old[n - 1];
        polyline->setPointAt(j, old[n - 1 - j].point);
        polyline->setBulgeAt(j, -segment.bulge);
        polyline->setWidthsAt(j, segment.endWidth, segment.startWidth);
    }
    return Acad::eOk;
}

std::vector<AcDbObjectId> FindBlocksWithSpecialTags(AcDbBlockTableRecord* rawSpace)
{
    std::vector<AcDbObjectId> ids;
    OpenedObject<AcDbBlockTableRecord> space(rawSpace);  // closed here on every path
    if (!space)
        return ids;
    DrawingScopes::ForEachEntity(space.get(), [&ids](const AcDbObjectId& id) {
        OpenedObject<AcDbBlockReference> block = OpenForRead<AcDbBlockReference>(id);
        if (!block)
            return;
        for (const wchar_t* tag : {L"SYSNAME", L"PATCHNAME", L"TERMNAME"}) {
            const std::wstring value =
                StaticGeometry::GetAttributeValue(block.get(), tag, StaticGeometry::TagMatch::Exact);
            if (!value.empty() && value != StaticGeometry::kNotFound) {
                ids.push_back(id);
                return;
            }
        }
    });
    return ids;
}

AcGePoint3dArray FindIntersect(const AcDbEntity* a, const AcDbEntity* b)
{
    AcGePoint3dArray points;
    if (a && b)
        a->boundingBoxIntersectWith(b, AcDb::kOnBothOperands, points, 0, 0);
    return points;
}
