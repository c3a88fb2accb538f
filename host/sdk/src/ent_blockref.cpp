// Block references: transform, attributes, explode and extents.
#include "db_internal.h"
#include <cmath>

using namespace hostsdk;

AcDbBlockReference::~AcDbBlockReference() = default;

// The copy keeps every field except the attribute ids, so a cloned reference owns no attributes;
// the existing attribute objects stay tied to the original reference only.
AcDbObject* AcDbBlockReference::clone() const {
    auto* c = new AcDbBlockReference(*this);
    c->attributes_.clear();
    return c;
}

Acad::ErrorStatus AcDbBlockReference::setBlockTableRecord(AcDbObjectId id) { assertWriteEnabled(); block_ = id; return Acad::eOk; }
Acad::ErrorStatus AcDbBlockReference::setPosition(const AcGePoint3d& p) { assertWriteEnabled(); position_ = p; return Acad::eOk; }
Acad::ErrorStatus AcDbBlockReference::setRotation(double r) { assertWriteEnabled(); rotation_ = r; return Acad::eOk; }
Acad::ErrorStatus AcDbBlockReference::setScaleFactors(const AcGeScale3d& s) {
    // A zero component is rejected before the write check, so invalid input returns eInvalidInput
    // even when the object is not open for write. A zero scale would also make the transform
    // impossible to decompose in setBlockTransform.
    if (s.sx == 0 || s.sy == 0 || s.sz == 0) return Acad::eInvalidInput;
    assertWriteEnabled();
    scale_ = s;
    return Acad::eOk;
}

// Definition space maps to reference space by moving the definition origin to zero, then scaling,
// rotating about Z and moving to position_. For example, with origin (1,0,0), scale 2, rotation 0
// and position (10,0,0), the point (2,0,0) goes to (1,0,0), then (2,0,0), then (12,0,0). A missing
// definition is treated as having its origin at zero.
AcGeMatrix3d AcDbBlockReference::blockTransform() const {
    assertReadEnabled();
    InternalChange internal;  // the definition and attributes are not opened
    auto* btr = peekAs<AcDbBlockTableRecord>(block_);
    AcGeVector3d origin = btr ? btr->origin().asVector() : AcGeVector3d();
    return AcGeMatrix3d::translation(position_.asVector()) * AcGeMatrix3d::rotation(rotation_, AcGeVector3d::kZAxis) *
           AcGeMatrix3d::scaling(scale_) * AcGeMatrix3d::translation(-origin);
}

// This method is the inverse of blockTransform. X scale and rotation come from the image of the X
// axis, and the Y and Z scales from the lengths of the other axis images. A negative 2D cross
// product of the X and Y images makes the Y scale negative. For example, scaling(-1,1,1) gives
// rotation pi and scale (1,-1,1), which maps (x,y) to (-x,y) again.
Acad::ErrorStatus AcDbBlockReference::setBlockTransform(const AcGeMatrix3d& m) {
    AcGePoint3d origin = AcGePoint3d::kOrigin;
    {
        InternalChange internal;  // the definition is not opened
        if (auto* btr = peekAs<AcDbBlockTableRecord>(block_)) origin = btr->origin();
    }
    AcGeVector3d c0 = m.apply(AcGeVector3d::kXAxis), c1 = m.apply(AcGeVector3d::kYAxis), c2 = m.apply(AcGeVector3d::kZAxis);
    double sx = c0.length();
    if (sx == 0) return Acad::eInvalidInput;
    assertWriteEnabled();
    double sign = (c0.x * c1.y - c0.y * c1.x) < 0 ? -1.0 : 1.0;
    // Applying m to the definition origin undoes the trailing translation(-origin) in
    // blockTransform, which gives the insertion point.
    position_ = m * origin;
    rotation_ = std::atan2(c0.y, c0.x);
    scale_ = AcGeScale3d(sx, sign * c1.length(), c2.length());
    return Acad::eOk;
}

Acad::ErrorStatus AcDbBlockReference::transformBy(const AcGeMatrix3d& m) {
    // The new transform is m applied after the current one, decomposed again. On failure, the
    // attributes are left untransformed.
    Acad::ErrorStatus es = setBlockTransform(m * blockTransform());
    if (es != Acad::eOk) return es;
    InternalChange internal;
    // Attributes are separate objects with their own reference-space geometry, so they are moved
    // one by one. They are peeked inside the InternalChange scope.
    for (const AcDbObjectId& id : attributes_)
        if (auto* attr = peekAs<AcDbAttribute>(id)) attr->transformBy(m);
    return Acad::eOk;
}

// ---------------------------------------------------------------- attributes

AcDbObjectIterator* AcDbBlockReference::attributeIterator() const { assertReadEnabled(); return new AcDbObjectIterator(attributes_); }

// The overload for callers that do not need the new id; the id is discarded.
Acad::ErrorStatus AcDbBlockReference::appendAttribute(AcDbAttribute* attr) {
    AcDbObjectId id;
    return appendAttribute(id, attr);
}

Acad::ErrorStatus AcDbBlockReference::appendAttribute(AcDbObjectId& id, AcDbAttribute* attr) {
    // The id is cleared first, so every failure path leaves it null. The attribute must be new,
    // and this reference must be in a database and open for write.
    id = AcDbObjectId::kNull;
    if (!attr) return Acad::eNullObjectPointer;
    if (!isDatabaseResident()) return Acad::eNoDatabase;
    if (!isWriteEnabled()) return Acad::eNotOpenForWrite;
    if (attr->isDatabaseResident()) return Acad::eAlreadyInDb;
    // This reference's id is passed as the owner. A null stub means no handle could be assigned,
    // and nothing is recorded.
    ObjectStub* s = database()->impl()->add(attr, objectId());
    if (!s) return Acad::eOutOfRange;  // no handle left to give
    attributes_.push_back(AcDbObjectId(s));
    openNewForWrite(s);
    id = AcDbObjectId(s);
    return Acad::eOk;
}

void AcDbObjectIterator::start(bool atEnd) {
    // On an empty list, starting at the end gives index -1, which done() already treats as
    // finished.
    index_ = atEnd ? static_cast<int>(ids_.size()) - 1 : 0;
    skipErased(atEnd);
}

bool AcDbObjectIterator::done() const { return index_ < 0 || index_ >= static_cast<int>(ids_.size()); }

void AcDbObjectIterator::step(bool backwards, bool skipDeleted) {
    // Erased ids are skipped only when asked. A plain step can therefore land on an erased id,
    // which objectId() still returns.
    index_ += backwards ? -1 : 1;
    if (skipDeleted) skipErased(backwards);
}

void AcDbObjectIterator::skipErased(bool backwards) {
    while (!done() && ids_[static_cast<size_t>(index_)].isErased()) index_ += backwards ? -1 : 1;
}

AcDbObjectId AcDbObjectIterator::objectId() const { return done() ? AcDbObjectId::kNull : ids_[static_cast<size_t>(index_)]; }
AcDbEntity* AcDbObjectIterator::entity() { return nullptr; }

// If the id is not in the list, the current position is kept.
void AcDbObjectIterator::setPosition(AcDbObjectId id) {
    auto it = std::find(ids_.begin(), ids_.end(), id);
    if (it != ids_.end()) index_ = static_cast<int>(it - ids_.begin());
}

// ---------------------------------------------------------------- explode and extents

namespace {
// Nested references are followed to this depth (guards against cycles).
constexpr int kMaxNesting = 32;
// A single counter shared by every getGeomExtents call. Nested references re-enter getGeomExtents
// through their clones, so the counter measures the current recursion depth.
int& nesting() {
    static int depth = 0;
    return depth;
}

// An entity counts as shown only when its invisible flag is clear and its visibility is kVisible.
bool attributeShown(const AcDbEntity* e, bool invisibleFlag) { return !invisibleFlag && e->visibility() == AcDb::kVisible; }
}  // namespace

// Each live entity of the definition is cloned and moved into reference space, and the caller owns
// the appended pointers. Only definition entities are used, not the reference's own attributes.
Acad::ErrorStatus AcDbBlockReference::explode(AcDbVoidPtrArray& pieces) const {
    assertReadEnabled();
    InternalChange internal;  // the definition and attributes are not opened
    auto* btr = peekAs<AcDbBlockTableRecord>(block_);
    if (!btr) return Acad::eNullObjectId;
    AcGeMatrix3d xform = blockTransform();
    for (const AcDbObjectId& id : btr->entityIds()) {
        auto* ent = peekAs<AcDbEntity>(id);
        if (!ent || id.isErased()) continue;
        auto* copy = static_cast<AcDbEntity*>(ent->clone());
        copy->transformBy(xform);
        pieces.append(copy);
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDbBlockReference::getGeomExtents(AcDbExtents& ext) const {
    assertReadEnabled();
    InternalChange internal;  // the definition and attributes are not opened
    ext = AcDbExtents();
    auto* btr = peekAs<AcDbBlockTableRecord>(block_);
    // This return happens before the increment, so the counter stays balanced. At the depth limit,
    // a nested reference adds nothing to its parent's extents.
    if (!btr || nesting() >= kMaxNesting) return Acad::eInvalidExtents;
    ++nesting();
    AcGeMatrix3d xform = blockTransform();
    for (const AcDbObjectId& id : btr->entityIds()) {
        auto* ent = peekAs<AcDbEntity>(id);
        if (!ent || id.isErased()) continue;
        // An attribute definition adds to the extents only if it is constant and shown. Values of
        // non-constant ones come from the reference's own attributes, which are added below.
        if (auto* def = AcDbAttributeDefinition::cast(ent))
            if (!def->isConstant() || !attributeShown(def, def->isInvisible())) continue;
        // Extents are measured on a transformed copy because the definition entities are stored in
        // definition space.
        std::unique_ptr<AcDbEntity> copy(static_cast<AcDbEntity*>(ent->clone()));
        copy->transformBy(xform);
        AcDbExtents part;
        if (copy->getGeomExtents(part) == Acad::eOk) ext.addExt(part);
    }
    // The depth is released before the attributes are visited, since attributes do not nest
    // further.
    --nesting();
    for (const AcDbObjectId& id : attributes_) {
        auto* attr = peekAs<AcDbAttribute>(id);
        AcDbExtents part;
        if (attr && !id.isErased() && attributeShown(attr, attr->isInvisible()) && attr->getGeomExtents(part) == Acad::eOk)
            ext.addExt(part);
    }
    return ext.isEmpty() ? Acad::eInvalidExtents : Acad::eOk;
}
