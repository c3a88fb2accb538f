// The scope types give back what the host handed out on every exit.
#include "Classes/AutoCAD/DrawingScopes.h"

#include "drawingbuilders.h"

#include <stdexcept>

namespace test_DrawingScopes {

using namespace dolvi::fixtures;
using namespace DrawingScopes;

TEST_F(BlankDrawingTest, DocumentLockIsReleasedWhenAnOperationThrows)
{
    // Both locks are released by their destructors while the exception unwinds, taking the depth
    // from 2 back to 0.
    EXPECT_THROW(
        {
            DocumentLock outer(doc);
            DocumentLock inner(doc);  // locks nest
            EXPECT_TRUE(outer.locked() && inner.locked());
            EXPECT_EQ(hostsdk::testing::lockDepth(doc), 2);
            throw std::runtime_error("failed mid-operation");
        },
        std::runtime_error);
    EXPECT_EQ(hostsdk::testing::lockDepth(doc), 0);
}

TEST_F(BlankDrawingTest, DocumentLockWithoutDocumentHoldsNothing)
{
    // A null document takes no lock and does not fail.
    DocumentLock lock(nullptr);
    EXPECT_FALSE(lock.locked());
}

TEST_F(BlankDrawingTest, SelectionSetIsFreedOnceAtScopeEnd)
{
    addLine(db, AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 0));
    {
        SelectionSet set;
        // target() is the out parameter the host fills; adopt() then takes ownership of the set it
        // returned.
        ASSERT_EQ(acedSSGet(L"_X", nullptr, nullptr, nullptr, set.target()), RTNORM);
        set.adopt();
        EXPECT_EQ(set.length(), 1);
        EXPECT_EQ(hostsdk::testing::liveSelectionSets(), 1);
        // Freeing early empties the set; the scope end must then not free it a second time, which
        // misuseCount would record.
        set.free();
        EXPECT_EQ(set.length(), 0);
    }
    EXPECT_EQ(hostsdk::testing::liveSelectionSets(), 0);
    EXPECT_EQ(hostsdk::testing::misuseCount(), 0);
}

TEST_F(BlankDrawingTest, ExplodedPiecesAreTemporaryCopies)
{
    const BlockSpec spec = deviceBlock(hdmiInXlrOutDevice());
    const AcDbObjectId id = placeBlock(db, spec, AcGePoint3d(10, 0, 0));
    AcDbObjectPointer<AcDbBlockReference> reference(id, AcDb::kForRead);
    ExplodedPieces pieces;
    ASSERT_TRUE(pieces.explode(reference.object()));
    // One temporary copy per piece of the block spec, none of them added to the drawing.
    EXPECT_EQ(pieces.length(), static_cast<int>(spec.pieces.size()));
    EXPECT_FALSE(pieces.at(0)->isDatabaseResident());
    // A failed explode also drops the pieces of the earlier one.
    EXPECT_FALSE(pieces.explode(nullptr));
    EXPECT_EQ(pieces.length(), 0);
}

TEST_F(BlankDrawingTest, OpenModelSpaceReportsWhyItFailed)
{
    // Opening model space for write needs the document lock held.
    const hostsdk::testing::TestLock lock(doc);  // the lock the command holds in the host
    Acad::ErrorStatus status = Acad::eOk;
    EXPECT_FALSE(OpenModelSpace(nullptr, AcDb::kForRead, &status));
    EXPECT_EQ(status, Acad::eNoDatabase);
    auto space = OpenModelSpace(db, AcDb::kForWrite, &status);
    EXPECT_TRUE(space);
    EXPECT_EQ(status, Acad::eOk);
}

// The editors lock whatever document is current, and nothing when none is.
TEST_F(BlankDrawingTest, CurrentDocumentLockFollowsTheCurrentDocument)
{
    {
        DocumentLock lock(CurrentDocument());
        EXPECT_TRUE(lock.locked());
        EXPECT_EQ(lock.document(), doc);
        EXPECT_EQ(hostsdk::testing::lockDepth(doc), 1);
    }
    EXPECT_EQ(hostsdk::testing::lockDepth(doc), 0);
    // With no current document the lock holds nothing; the document is set back afterwards so the
    // rest of the fixture finds it.
    hostsdk::testing::setCurrentDocument(nullptr);
    DocumentLock none(CurrentDocument());
    EXPECT_FALSE(none.locked());
    EXPECT_EQ(hostsdk::testing::lockDepth(doc), 0);
    hostsdk::testing::setCurrentDocument(doc);
}

// The walk visits live entities in drawing order, skips erased ones, and tells
// why it could not walk; model space is closed again after it.
TEST_F(BlankDrawingTest, ModelSpaceWalkSkipsErasedEntitiesAndSaysWhyItFailed)
{
    const AcDbObjectId first = addLine(db, AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0));
    const AcDbObjectId erased = addLine(db, AcGePoint3d(0, 1, 0), AcGePoint3d(1, 1, 0));
    const AcDbObjectId last = addLine(db, AcGePoint3d(0, 2, 0), AcGePoint3d(1, 2, 0));
    {
        // The line is erased under its own lock and closed at the scope end, before the walk opens
        // model space.
        DocumentLock lock(doc);
        AcDbObjectPointer<AcDbLine> line(erased, AcDb::kForWrite);
        ASSERT_EQ(line.openStatus(), Acad::eOk);
        ASSERT_EQ(line->erase(true), Acad::eOk);
    }
    std::vector<AcDbObjectId> seen;
    // Preset to a value other than eOk so the check below proves the walk wrote the status.
    Acad::ErrorStatus status = Acad::eInvalidInput;
    EXPECT_TRUE(ForEachModelSpaceEntity(db, [&](const AcDbObjectId& id) { seen.push_back(id); }, &status));
    EXPECT_EQ(status, Acad::eOk);
    EXPECT_EQ(seen, std::vector<AcDbObjectId>({first, last}));

    seen.clear();
    // A null database and a null owner fail with different statuses, and the callback is never
    // called.
    EXPECT_FALSE(ForEachModelSpaceEntity(nullptr, [&](const AcDbObjectId& id) { seen.push_back(id); }, &status));
    EXPECT_EQ(status, Acad::eNoDatabase);
    EXPECT_FALSE(ForEachEntity(nullptr, [&](const AcDbObjectId& id) { seen.push_back(id); }, &status));
    EXPECT_EQ(status, Acad::eNullObjectPointer);
    EXPECT_TRUE(seen.empty());
}

}  // namespace test_DrawingScopes
