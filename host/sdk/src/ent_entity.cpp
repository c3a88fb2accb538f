// Entities: common properties, lines, polylines, circles and intersections.
#include "db_internal.h"
#include <cmath>

using namespace hostsdk;

// ---------------------------------------------------------------- AcDbEntity

namespace {
// An entity not yet in a database resolves layers against the working database.
AcDbDatabase* layerDatabase(const AcDbEntity* e) { return e->database() ? e->database() : hostsdk::workingDatabase(); }
}  // namespace

// The two flag parameters are ignored. The layer must exist in the resolved database. Only its
// name reference is stored, so layerId() looks the layer up by name again on every call.
Acad::ErrorStatus AcDbEntity::setLayer(const ACHAR* name, bool, bool) {
    AcDbDatabase* db = layerDatabase(this);
    if (!db) return Acad::eNoDatabase;
    if (!name) return Acad::eInvalidInput;
    AcDbLayerTableRecord* layer = findLayer(db, name);
    if (!layer) return Acad::eKeyNotFound;
    assertWriteEnabled();
    layer_ = layer->nameRef();
    return Acad::eOk;
}

Acad::ErrorStatus AcDbEntity::setLayer(AcDbObjectId layerId, bool, bool) {
    // Lookup by id needs no database. An erased layer is rejected like a missing one.
    auto* layer = peekAs<AcDbLayerTableRecord>(layerId);
    if (!layer || layerId.isErased()) return Acad::eKeyNotFound;
    assertWriteEnabled();
    layer_ = layer->nameRef();
    return Acad::eOk;
}

ACHAR* AcDbEntity::layer() const { assertReadEnabled(); return dupString(layer_.c_str()); }

AcDbObjectId AcDbEntity::layerId() const {
    assertReadEnabled();
    // Returns null when no database can be resolved or no layer has the stored name anymore.
    AcDbLayerTableRecord* layer = findLayer(layerDatabase(this), layer_);
    return layer ? layer->objectId() : AcDbObjectId::kNull;
}

Acad::ErrorStatus AcDbEntity::setColor(const AcCmColor& c, bool) {
    assertWriteEnabled();
    color_ = c;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbEntity::setColorIndex(Adesk::UInt16 i, bool) {
    AcCmColor c;
    // AcCmColor validates the index. On failure, its error is returned and the entity's colour is
    // not touched.
    Acad::ErrorStatus es = c.setColorIndex(i);
    return es == Acad::eOk ? setColor(c) : es;
}

Acad::ErrorStatus AcDbEntity::setLineWeight(AcDb::LineWeight w, bool) {
    assertWriteEnabled();
    lineWeight_ = w;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbEntity::setVisibility(AcDb::Visibility v, bool) {
    assertWriteEnabled();
    visibility_ = v;
    return Acad::eOk;
}

ACHAR* AcDbEntity::linetype() const { assertReadEnabled(); return dupString(linetype_.c_str()); }

Acad::ErrorStatus AcDbEntity::setLinetype(const ACHAR* name, bool) {
    // Null and empty names are rejected. Unlike setLayer, the name is not checked against any
    // table.
    if (!name || !*name) return Acad::eInvalidInput;
    assertWriteEnabled();
    linetype_ = name;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbEntity::setLinetypeScale(double s, bool) {
    assertWriteEnabled();
    linetypeScale_ = s;
    return Acad::eOk;
}

void AcDbEntity::setPropertiesFrom(const AcDbEntity* o, bool) {
    // A null source is a silent no-op and skips the write check. Only the six display properties
    // are copied.
    if (!o) return;
    assertWriteEnabled();
    layer_ = o->layer_;
    color_ = o->color_;
    lineWeight_ = o->lineWeight_;
    visibility_ = o->visibility_;
    linetype_ = o->linetype_;
    linetypeScale_ = o->linetypeScale_;
}

// These base defaults report no extents and refuse transformation and explosion. Entity kinds in
// this document override them as needed.
Acad::ErrorStatus AcDbEntity::getGeomExtents(AcDbExtents& ext) const {
    ext = AcDbExtents();
    return Acad::eInvalidExtents;
}
Acad::ErrorStatus AcDbEntity::transformBy(const AcGeMatrix3d&) { return Acad::eNotApplicable; }
Acad::ErrorStatus AcDbEntity::explode(AcDbVoidPtrArray&) const { return Acad::eNotApplicable; }

Acad::ErrorStatus AcDbEntity::getTransformedCopy(const AcGeMatrix3d& m, AcDbEntity*& copy) const {
    assertReadEnabled();
    // The caller owns the copy on success. If the clone cannot be transformed, it is deleted and
    // copy is null, so an entity using the base transformBy always yields null with
    // eNotApplicable.
    copy = static_cast<AcDbEntity*>(clone());
    Acad::ErrorStatus es = copy->transformBy(m);
    if (es != Acad::eOk) {
        delete copy;
        copy = nullptr;
    }
    return es;
}

// ---------------------------------------------------------------- intersections

namespace {
struct Hit {
    // Used only to sort hits of one segment before they are merged into the output.
    double t;  // along the segment of the entity the points are ordered by
    AcGePoint3d p;
};

// Intersections of segment a0-a1 with b0-b1 in XY; t is along a. Collinear
// overlaps give the overlap's end points.
void segmentHits(const AcGePoint3d& a0, const AcGePoint3d& a1, const AcGePoint3d& b0, const AcGePoint3d& b1,
                 std::vector<Hit>& hits) {
    // The test is the usual parametric one in XY. Here den is the cross product of the two
    // directions, t is the parameter along a and u the parameter along b. For a (0,0)-(2,0) and b
    // (1,-1)-(1,1): den=4, t=0.5, u=0.5, which gives the hit (1,0).
    const double eps = 1e-12;
    double rx = a1.x - a0.x, ry = a1.y - a0.y, sx = b1.x - b0.x, sy = b1.y - b0.y;
    double den = rx * sy - ry * sx, qx = b0.x - a0.x, qy = b0.y - a0.y;
    auto at = [&](double t) { return a0 + (a1 - a0) * t; };
    if (std::fabs(den) > eps) {
        double t = (qx * sy - qy * sx) / den, u = (qx * ry - qy * rx) / den;
        // The 1e-9 slack keeps hits that touch an end point. The point is computed from the
        // clamped t, so it never lies past a's ends.
        if (t >= -1e-9 && t <= 1 + 1e-9 && u >= -1e-9 && u <= 1 + 1e-9) hits.push_back({t, at(std::clamp(t, 0.0, 1.0))});
        return;
    }
    // A zero-length a gives no hits. Otherwise the cross of q with r, divided by the length of r,
    // is b0's distance from a's line; parallel segments farther apart than 1e-9 of that scale give
    // none.
    double rr = rx * rx + ry * ry;
    if (rr <= eps || std::fabs(qx * ry - qy * rx) > 1e-9 * std::sqrt(rr)) return;  // parallel, apart
    // b's ends are projected onto a and clipped to [0,1]. For a (0,0)-(4,0) and b (2,0)-(6,0):
    // t0=0.5 and t1=1.5, clipped to 0.5 and 1, which gives (2,0) and (4,0). Segments that only
    // touch end to end give lo equal to hi, and so one point.
    double t0 = (qx * rx + qy * ry) / rr, t1 = ((b1.x - a0.x) * rx + (b1.y - a0.y) * ry) / rr;
    double lo = std::max(0.0, std::min(t0, t1)), hi = std::min(1.0, std::max(t0, t1));
    if (lo > hi + 1e-12) return;
    hits.push_back({lo, at(lo)});
    if (hi > lo) hits.push_back({hi, at(hi)});
}

// The box's four XY edges are returned as point pairs, the same layout as outline(), all at the
// box's minimum z.
std::vector<AcGePoint3d> boxOutline(const AcDbExtents& e) {
    AcGePoint3d a = e.minPoint(), c = e.maxPoint();
    AcGePoint3d b(c.x, a.y, a.z), d(a.x, c.y, a.z);
    c.z = a.z;
    return {a, b, b, c, c, d, d, a};
}

// Points where the segments of `ordered` meet the segments of `other`, in the
// order of `ordered`, duplicates removed.
void collectHits(const std::vector<AcGePoint3d>& ordered, const std::vector<AcGePoint3d>& other, AcGePoint3dArray& out) {
    // Both inputs are flat lists of segment end points taken two at a time, so an odd trailing
    // point is ignored.
    for (size_t i = 0; i + 1 < ordered.size(); i += 2) {
        std::vector<Hit> hits;
        for (size_t j = 0; j + 1 < other.size(); j += 2) segmentHits(ordered[i], ordered[i + 1], other[j], other[j + 1], hits);
        // Hits are sorted along the current segment. The stable sort keeps equal-t hits in the
        // order of other's segments.
        std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.t < b.t; });
        for (const Hit& h : hits) {
            // The duplicate test runs over all of out, including points it held before the call. A
            // corner shared by two segments is therefore reported only once.
            bool dup = std::any_of(out.begin(), out.end(), [&](const AcGePoint3d& p) { return p.distanceTo(h.p) < 1e-9; });
            if (!dup) out.append(h.p);
        }
    }
}
}  // namespace

// Intersections are taken between the straight XY segments of both outlines. The intersect mode
// and markers are ignored, and points are appended to what the array already holds. An entity
// without an outline gives eNotApplicable.
Acad::ErrorStatus AcDbEntity::intersectWith(const AcDbEntity* other, AcDb::Intersect, AcGePoint3dArray& points,
                                            Adesk::GsMarker, Adesk::GsMarker) const {
    if (!other) return Acad::eNullEntityPointer;
    std::vector<AcGePoint3d> mine = outline(), theirs = other->outline();
    if (mine.empty() || theirs.empty()) return Acad::eNotApplicable;
    collectHits(mine, theirs, points);
    return Acad::eOk;
}

// The other entity's outline is crossed with this entity's extents box in XY. If the other entity
// has no outline, its own box is used instead. Results follow the order of the other entity's
// segments.
Acad::ErrorStatus AcDbEntity::boundingBoxIntersectWith(const AcDbEntity* other, AcDb::Intersect, AcGePoint3dArray& points,
                                                       Adesk::GsMarker, Adesk::GsMarker) const {
    if (!other) return Acad::eNullEntityPointer;
    AcDbExtents box;
    Acad::ErrorStatus es = getGeomExtents(box);
    if (es != Acad::eOk) return es;
    std::vector<AcGePoint3d> theirs = other->outline();
    if (theirs.empty()) {
        AcDbExtents otherBox;
        if ((es = other->getGeomExtents(otherBox)) != Acad::eOk) return es;
        theirs = boxOutline(otherBox);
    }
    collectHits(theirs, boxOutline(box), points);
    return Acad::eOk;
}

// ---------------------------------------------------------------- AcDbLine

Acad::ErrorStatus AcDbLine::setStartPoint(const AcGePoint3d& p) { assertWriteEnabled(); start_ = p; return Acad::eOk; }
Acad::ErrorStatus AcDbLine::setEndPoint(const AcGePoint3d& p) { assertWriteEnabled(); end_ = p; return Acad::eOk; }
Acad::ErrorStatus AcDbLine::setNormal(const AcGeVector3d& n) { assertWriteEnabled(); normal_ = n; return Acad::eOk; }

Acad::ErrorStatus AcDbLine::getGeomExtents(AcDbExtents& ext) const {
    assertReadEnabled();
    // The box spans only the two end points; the normal plays no part.
    ext.set(start_, end_);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbLine::transformBy(const AcGeMatrix3d& m) {
    assertWriteEnabled();
    start_ = m * start_;
    end_ = m * end_;
    return Acad::eOk;
}

// ---------------------------------------------------------------- AcDbPolyline

Acad::ErrorStatus AcDbPolyline::addVertexAt(unsigned int index, const AcGePoint2d& pt, double bulge, double sw, double ew) {
    assertWriteEnabled();
    // A negative width stands for the polyline's constant width. An index past the end appends, so
    // index 10 on three vertices inserts at position 3.
    Vertex v{pt, bulge, sw < 0 ? constantWidth_ : sw, ew < 0 ? constantWidth_ : ew};
    verts_.insert(verts_.begin() + std::min<size_t>(index, verts_.size()), v);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::removeVertexAt(unsigned int index) {
    // The index is checked before the write assertion, so a bad index fails with eInvalidIndex
    // regardless of open mode.
    if (!validIndex(index)) return Acad::eInvalidIndex;
    assertWriteEnabled();
    verts_.erase(verts_.begin() + index);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::getPointAt(unsigned int index, AcGePoint2d& pt) const {
    assertReadEnabled();
    if (!validIndex(index)) return Acad::eInvalidIndex;
    pt = verts_[index].pt;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::getPointAt(unsigned int index, AcGePoint3d& pt) const {
    assertReadEnabled();
    if (!validIndex(index)) return Acad::eInvalidIndex;
    // The 2D vertex is lifted to the polyline's elevation.
    pt.set(verts_[index].pt.x, verts_[index].pt.y, elevation_);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::setPointAt(unsigned int index, const AcGePoint2d& pt) {
    if (!validIndex(index)) return Acad::eInvalidIndex;
    assertWriteEnabled();
    verts_[index].pt = pt;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::getBulgeAt(unsigned int index, double& bulge) const {
    assertReadEnabled();
    if (!validIndex(index)) return Acad::eInvalidIndex;
    bulge = verts_[index].bulge;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::setBulgeAt(unsigned int index, double bulge) {
    if (!validIndex(index)) return Acad::eInvalidIndex;
    assertWriteEnabled();
    verts_[index].bulge = bulge;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::getWidthsAt(unsigned int index, double& sw, double& ew) const {
    assertReadEnabled();
    if (!validIndex(index)) return Acad::eInvalidIndex;
    sw = verts_[index].startWidth;
    ew = verts_[index].endWidth;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::setWidthsAt(unsigned int index, double sw, double ew) {
    if (!validIndex(index)) return Acad::eInvalidIndex;
    assertWriteEnabled();
    verts_[index].startWidth = sw;
    verts_[index].endWidth = ew;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::setConstantWidth(double w) {
    assertWriteEnabled();
    constantWidth_ = w;
    // Every vertex's widths are overwritten, not just the default for new vertices.
    for (auto& v : verts_) v.startWidth = v.endWidth = w;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::getConstantWidth(double& w) const {
    assertReadEnabled();
    // w receives the stored constant width even when the result is eNotApplicable. eOk means every
    // vertex matches it, which holds trivially with no vertices.
    w = constantWidth_;
    for (const auto& v : verts_)
        if (v.startWidth != w || v.endWidth != w) return Acad::eNotApplicable;
    return Acad::eOk;
}

void AcDbPolyline::setClosed(bool closed) { assertWriteEnabled(); closed_ = closed; }
void AcDbPolyline::setElevation(double e) { assertWriteEnabled(); elevation_ = e; }

Acad::ErrorStatus AcDbPolyline::getStartPoint(AcGePoint3d& p) const {
    assertReadEnabled();
    return verts_.empty() ? Acad::eInvalidIndex : getPointAt(0, p);
}

Acad::ErrorStatus AcDbPolyline::getEndPoint(AcGePoint3d& p) const {
    assertReadEnabled();
    if (verts_.empty()) return Acad::eInvalidIndex;
    // A closed polyline ends where it starts, so its end point is vertex 0.
    return getPointAt(closed_ ? 0 : numVerts() - 1, p);
}

std::vector<AcGePoint3d> AcDbPolyline::outline() const {
    std::vector<AcGePoint3d> segs;
    // An open polyline with n vertices has n-1 segments. A closed one has n, the last wrapping to
    // vertex 0 through the modulo. With fewer than two vertices there are none. Bulges are
    // ignored, so every segment is straight; a closed triangle yields six points.
    size_t n = verts_.size(), count = closed_ ? n : (n ? n - 1 : 0);
    if (n < 2) return segs;
    for (size_t i = 0; i < count; ++i) {
        const auto& a = verts_[i].pt;
        const auto& b = verts_[(i + 1) % n].pt;
        segs.emplace_back(a.x, a.y, elevation_);
        segs.emplace_back(b.x, b.y, elevation_);
    }
    return segs;
}

Acad::ErrorStatus AcDbPolyline::getGeomExtents(AcDbExtents& ext) const {
    assertReadEnabled();
    ext = AcDbExtents();
    if (verts_.empty()) return Acad::eInvalidExtents;
    // Only vertex points count, so widths and bulge arcs can reach outside this box.
    for (const auto& v : verts_) ext.addPoint(AcGePoint3d(v.pt.x, v.pt.y, elevation_));
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::transformBy(const AcGeMatrix3d& m) {
    assertWriteEnabled();
    // Widths scale by m.scale(). A mirroring matrix (negative determinant) reverses the turning
    // direction of arcs, hence the bulge sign flip.
    double s = m.scale();
    bool mirrored = m.det() < 0;
    for (auto& v : verts_) {
        AcGePoint3d p = m * AcGePoint3d(v.pt.x, v.pt.y, elevation_);
        // The transformed z of each vertex is dropped; the shared elevation is recomputed once
        // below from the point (0,0,elevation).
        v.pt.set(p.x, p.y);
        v.startWidth *= s;
        v.endWidth *= s;
        if (mirrored) v.bulge = -v.bulge;
    }
    elevation_ = (m * AcGePoint3d(0, 0, elevation_)).z;
    constantWidth_ *= s;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::explode(AcDbVoidPtrArray& pieces) const {
    assertReadEnabled();
    // Explosion yields one line per straight outline segment, carrying the polyline's properties.
    // Bulges and widths are lost, and the caller owns the lines.
    std::vector<AcGePoint3d> segs = outline();
    for (size_t i = 0; i + 1 < segs.size(); i += 2) {
        auto* line = new AcDbLine(segs[i], segs[i + 1]);
        line->setPropertiesFrom(this);
        pieces.append(line);
    }
    return Acad::eOk;
}

// ---------------------------------------------------------------- AcDbCircle

Acad::ErrorStatus AcDbCircle::setCenter(const AcGePoint3d& c) { assertWriteEnabled(); center_ = c; return Acad::eOk; }
Acad::ErrorStatus AcDbCircle::setRadius(double r) {
    // Zero and negative radii are rejected, so the radius stays positive.
    if (r <= 0) return Acad::eInvalidInput;
    assertWriteEnabled();
    radius_ = r;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbCircle::setNormal(const AcGeVector3d& n) { assertWriteEnabled(); normal_ = n; return Acad::eOk; }

Acad::ErrorStatus AcDbCircle::getGeomExtents(AcDbExtents& ext) const {
    assertReadEnabled();
    // The box is the XY square around the centre at the centre's z; the normal is not used.
    ext.set(center_ - AcGeVector3d(radius_, radius_, 0), center_ + AcGeVector3d(radius_, radius_, 0));
    return Acad::eOk;
}

Acad::ErrorStatus AcDbCircle::transformBy(const AcGeMatrix3d& m) {
    assertWriteEnabled();
    center_ = m * center_;
    // The radius scales by m.scale() whatever the matrix does along each axis.
    radius_ *= m.scale();
    return Acad::eOk;
}
