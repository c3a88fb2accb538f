// Block references: transform, explode into world coordinates, attributes,
// extents, erasure and bounding-box intersections.
#include "db_fixture.h"

#include <hostsdk/testing.h>

#include <cmath>

namespace dbtest {
namespace test_db_blocks {
namespace {

using Blocks = DbTest;

// A reference placed at (100, 50), scaled (2, 3, 1) and turned 90 degrees.
// Definition: a line (0,0)-(10,0), a circle at (0,5) r 1, a constant attribute
// definition at (1,1), a nested reference of block "Inner" at (5,0).
TEST_F(Blocks, ExplodeOfScaledAndRotatedReferenceGivesWorldCoordinates) {
    // Block "Inner" holds one line. Explode keeps the nested reference to it as a single block
    // reference (pieces[3]) rather than breaking it into its line, so explode goes down one level
    // only.
    AcDbObjectId inner = addBlock(L"Inner", {new AcDbLine({0, 0, 0}, {1, 0, 0})});
    // A constant attribute definition in the definition comes out of explode as an
    // AcDbAttributeDefinition (pieces[2]), placed like the other geometry.
    auto* def = new AcDbAttributeDefinition({1, 1, 0}, L"v", L"CONST", L"");
    def->setConstant(true);
    AcDbObjectId block = addBlock(L"Device", {new AcDbLine({0, 0, 0}, {10, 0, 0}),
                                              new AcDbCircle({0, 5, 0}, AcGeVector3d::kZAxis, 1), def,
                                              new AcDbBlockReference({5, 0, 0}, inner)});
    // Definition points are scaled first, then turned 90 degrees, which maps (x, y) to (-y, x),
    // and then moved by (100, 50). The expected points below follow that order.
    auto* ref = new AcDbBlockReference({100, 50, 0}, block);
    ref->setScaleFactors(AcGeScale3d(2, 3, 1));
    ref->setRotation(M_PI / 2);
    AcDbObjectId refId = add(ref);

    // The reference's own attribute must not come out of explode.
    {
        // The write open is confined to this scope so the reference is closed before it is opened
        // again for read below.
        AcDbObjectPointer<AcDbBlockReference> open(refId, AcDb::kForWrite);
        auto* attr = new AcDbAttribute({0, 0, 0}, L"x", L"OWN");
        ASSERT_EQ(open->appendAttribute(attr), Acad::eOk);
        attr->close();
    }

    AcDbObjectPointer<AcDbBlockReference> open(refId, AcDb::kForRead);
    ASSERT_EQ(open.openStatus(), Acad::eOk);
    AcDbVoidPtrArray pieces;
    ASSERT_EQ(open->explode(pieces), Acad::eOk);
    // The four pieces come in definition order: line, circle, attribute definition, nested
    // reference. The attribute appended above makes no fifth piece.
    ASSERT_EQ(pieces.length(), 4);
    auto* line = AcDbLine::cast(static_cast<AcDbObject*>(pieces[0]));
    ASSERT_NE(line, nullptr);
    // Exploded pieces belong to no database, so they have null ids. The caller owns them and
    // deletes them at the end.
    EXPECT_TRUE(line->objectId().isNull());
    expectPoint(line->startPoint(), 100, 50);
    expectPoint(line->endPoint(), 100, 70);  // (10,0) -> (20,0) -> (0,20)
    auto* circle = AcDbCircle::cast(static_cast<AcDbObject*>(pieces[1]));
    ASSERT_NE(circle, nullptr);
    expectPoint(circle->center(), 85, 50);  // (0,5) -> (0,15) -> (-15,0)
    auto* attdef = AcDbAttributeDefinition::cast(static_cast<AcDbObject*>(pieces[2]));
    ASSERT_NE(attdef, nullptr);
    EXPECT_STREQ(attdef->tagConst(), L"CONST");
    expectPoint(attdef->position(), 97, 52);  // (1,1) -> (2,3) -> (-3,2)
    auto* nested = AcDbBlockReference::cast(static_cast<AcDbObject*>(pieces[3]));
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(nested->blockTableRecord(), inner);
    // The nested insertion point (5,0) is scaled to (10,0), turned to (0,10) and moved to
    // (100,60). The nested rotation takes on the outer 90 degrees.
    expectPoint(nested->position(), 100, 60);
    EXPECT_NEAR(nested->rotation(), M_PI / 2, 1e-12);
    // The pieces were never added to a database, so they are deleted directly instead of closed.
    for (void* p : pieces) delete static_cast<AcDbObject*>(p);
}

TEST_F(Blocks, BlockTransformIsTranslationRotationScale) {
    AcDbObjectId block = addBlock(L"B", {new AcDbLine({0, 0, 0}, {1, 0, 0})});
    AcDbBlockReference ref({3, 4, 0}, block);
    ref.setScaleFactors(AcGeScale3d(2, 2, 2));
    ref.setRotation(M_PI);
    // The rightmost factor acts on points first: scale by 2, turn by pi about Z, then move by
    // (3,4).
    AcGeMatrix3d expected = AcGeMatrix3d::translation({3, 4, 0}) * AcGeMatrix3d::rotation(M_PI, AcGeVector3d::kZAxis) *
                            AcGeMatrix3d::scaling(2.0);
    EXPECT_TRUE(ref.blockTransform().isEqualTo(expected));
    // (1,0,0) is scaled to (2,0), turned to (-2,0) and moved to (1,4).
    expectPoint(ref.blockTransform() * AcGePoint3d(1, 0, 0), 1, 4);
    AcGeMatrix3d inv = ref.blockTransform().inverse();
    // A point with nonzero z goes through the transform and its inverse and returns unchanged.
    expectPoint(inv * (ref.blockTransform() * AcGePoint3d(7, 8, 9)), 7, 8, 9);
}

// Attributes come back in append order; erasing the reference erases them.
TEST_F(Blocks, AttributesInAppendOrderAndErasedWithTheReference) {
    AcDbObjectId block = addBlock(L"B", {new AcDbLine({0, 0, 0}, {1, 0, 0})});
    AcDbObjectId refId = add(new AcDbBlockReference({0, 0, 0}, block));
    std::vector<AcDbObjectId> attrs;
    {
        // One write open serves all three appends. The reference closes when this scope ends.
        AcDbObjectPointer<AcDbBlockReference> ref(refId, AcDb::kForWrite);
        for (const ACHAR* tag : {L"SYSNAME", L"MODEL", L"LOCATION"}) {
            AcDbObjectId id;
            auto* attr = new AcDbAttribute({0, 0, 0}, L"", tag);
            // This overload of appendAttribute also returns the new attribute's id, which is kept
            // so the order can be compared later.
            ASSERT_EQ(ref->appendAttribute(id, attr), Acad::eOk);
            attr->close();
            attrs.push_back(id);
        }
    }
    {
        AcDbObjectPointer<AcDbBlockReference> ref(refId, AcDb::kForRead);
        // The caller owns the iterator, so unique_ptr deletes it.
        std::unique_ptr<AcDbObjectIterator> it(ref->attributeIterator());
        std::vector<AcDbObjectId> seen;
        for (it->start(); !it->done(); it->step()) seen.push_back(it->objectId());
        EXPECT_EQ(seen, attrs);
        // Appended attributes belong to the reference's database.
        EXPECT_EQ(attrs[0].database(), db.get());
    }
    {
        AcDbObjectPointer<AcDbBlockReference> ref(refId, AcDb::kForWrite);
        // Erasing the reference also erases every attribute it owns, which the loop below checks.
        ASSERT_EQ(ref->erase(), Acad::eOk);
    }
    for (auto id : attrs) EXPECT_TRUE(id.isErased());
    // A reference outside any database refuses attributes with eNoDatabase. The attribute then
    // stays with the caller, hence the delete.
    AcDbBlockReference loose({0, 0, 0}, block);
    auto* attr = new AcDbAttribute();
    EXPECT_EQ(loose.appendAttribute(attr), Acad::eNoDatabase);
    delete attr;
}

// Extents: the definition's geometry under the transform, constant attribute
// definitions, and the reference's shown attributes; hidden ones and the
// definition's variable attribute definitions are left out.
TEST_F(Blocks, ExtentsOfAReference) {
    // Under the reference's transform this variable definition would sit at (200,100). The
    // expected box stops well short of that, which shows it is left out.
    auto* variable = new AcDbAttributeDefinition({50, 50, 0}, L"far away", L"TAG", L"");
    AcDbObjectId block = addBlock(L"Frame", {new AcDbLine({0, 0, 0}, {10, 5, 0}), variable});
    auto* ref = new AcDbBlockReference({100, 0, 0}, block);
    ref->setScaleFactors(AcGeScale3d(2, 2, 1));
    // The line (0,0)-(10,5), scaled by 2 and placed at (100,0), spans (100,0)-(120,10).
    AcDbObjectId refId = add(ref);
    {
        AcDbObjectPointer<AcDbBlockReference> open(refId, AcDb::kForWrite);
        auto* shown = new AcDbAttribute({100, 10, 0}, L"ABCDEFGHIJKLMNOPQRSTUVWXYZ", L"SHOWN");
        // At height 1 on baseline y 10, the text top reaches y 11, which sets the expected maximum
        // y.
        shown->setHeight(1.0);  // width 20.8: reaches x = 120.8
        open->appendAttribute(shown);
        shown->close();
        auto* hidden = new AcDbAttribute({0, -500, 0}, L"hidden", L"HIDDEN");
        // setInvisible and AcDb::kInvisible visibility are two separate ways to hide an attribute.
        // Counting either one would stretch the box to y -500 or y 500.
        hidden->setInvisible(true);
        open->appendAttribute(hidden);
        hidden->close();
        auto* notVisible = new AcDbAttribute({0, 500, 0}, L"hidden", L"NOTVISIBLE");
        notVisible->setVisibility(AcDb::kInvisible);
        open->appendAttribute(notVisible);
        notVisible->close();
    }
    AcDbObjectPointer<AcDbBlockReference> open(refId, AcDb::kForRead);
    AcDbExtents ext;
    ASSERT_EQ(open->getGeomExtents(ext), Acad::eOk);
    expectPoint(ext.minPoint(), 100, 0);
    // The maximum x comes from the shown attribute's text, and the maximum y from its top. The
    // line alone would stop at (120,10).
    expectPoint(ext.maxPoint(), 120.8, 11);
}

// The points where a's box meets b, ordered along b from its start.
TEST_F(Blocks, BoundingBoxIntersectionOrderedAlongTheOtherEntity) {
    AcDbLine a({0, 0, 0}, {10, 10, 0});  // box (0,0)-(10,10)
    AcDbPolyline b;
    b.addVertexAt(0, {20, 5});
    b.addVertexAt(1, {-5, 5});
    b.addVertexAt(2, {-5, 8});
    b.addVertexAt(3, {5, 8});
    AcGePoint3dArray points;
    // b's first segment, (20,5)-(-5,5), crosses the box edges at x 10 and then x 0. Its second
    // segment lies left of the box. Its third enters at (0,8) and ends inside. That gives three
    // points in b's order.
    ASSERT_EQ(a.boundingBoxIntersectWith(&b, AcDb::kOnBothOperands, points), Acad::eOk);
    ASSERT_EQ(points.length(), 3);
    expectPoint(points[0], 10, 5);
    expectPoint(points[1], 0, 5);
    expectPoint(points[2], 0, 8);
    // Disjoint boxes still return eOk, with an empty array.
    AcDbLine far({50, 50, 0}, {60, 50, 0});
    points.removeAll();
    ASSERT_EQ(a.boundingBoxIntersectWith(&far, AcDb::kOnBothOperands, points), Acad::eOk);
    EXPECT_TRUE(points.isEmpty());
}

TEST_F(Blocks, TransformMovesTheReferenceAndItsAttributes) {
    AcDbObjectId block = addBlock(L"B", {new AcDbLine({0, 0, 0}, {1, 0, 0})});
    AcDbObjectId refId = add(new AcDbBlockReference({1, 1, 0}, block));
    AcDbObjectId attrId;
    {
        AcDbObjectPointer<AcDbBlockReference> ref(refId, AcDb::kForWrite);
        auto* attr = new AcDbAttribute({2, 1, 0}, L"A", L"T");
        // The attribute is appended before the transform, so transformBy has to carry it along.
        ref->appendAttribute(attrId, attr);
        attr->close();
        // A move of 10 along X takes the reference from (1,1) to (11,1) and the attribute from
        // (2,1) to (12,1).
        ASSERT_EQ(ref->transformBy(AcGeMatrix3d::translation({10, 0, 0})), Acad::eOk);
        expectPoint(ref->position(), 11, 1);
    }
    AcDbObjectPointer<AcDbAttribute> attr(attrId, AcDb::kForRead);
    expectPoint(attr->position(), 12, 1);
}

// Each iterator over model space counts as one walk of it; iterators over a
// block definition do not, nor does stepping.
TEST_F(Blocks, WalksOfModelSpaceAreCounted) {
    AcDbObjectId block = addBlock(L"B", {new AcDbLine({0, 0, 0}, {1, 0, 0})});
    add(new AcDbBlockReference({1, 1, 0}, block));
    add(new AcDbLine({0, 0, 0}, {1, 1, 0}));
    // The counter keeps running across calls, so only the change from here is checked.
    const int before = hostsdk::testing::modelSpaceWalks();
    // Model space is walked twice and the block definition once, which gives the expected
    // difference of 2.
    for (const AcDbObjectId& owner : {db->modelSpaceId(), block, db->modelSpaceId()}) {
        AcDbBlockTableRecord* record = nullptr;
        ASSERT_EQ(acdbOpenObject(record, owner, AcDb::kForRead), Acad::eOk);
        AcDbBlockTableRecordIterator* it = nullptr;
        ASSERT_EQ(record->newIterator(it), Acad::eOk);
        // Stepping through every entity adds nothing to the count.
        for (; !it->done(); it->step()) {
        }
        delete it;
        record->close();
    }
    EXPECT_EQ(hostsdk::testing::modelSpaceWalks() - before, 2);
}

}  // namespace
}  // namespace test_db_blocks
}  // namespace dbtest
