// The scope types give back what the host handed out on every exit.
#include "Classes/AutoCAD/DrawingScopes.h"

#include "drawingbuilders.h"

#include <stdexcept>

using namespace dolvi::fixtures;
using namespace DrawingScopes;

TEST_F(DrawingTest, DocumentLockIsReleasedWhenAnOperationThrows)
{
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

TEST_F(DrawingTest, DocumentLockWithoutDocumentHoldsNothing)
{
    DocumentLock lock(nullptr);
    EXPECT_FALSE(lock.locked());
}

TEST_F(DrawingTest, SelectionSetIsFreedOnceAtScopeEnd)
{
    addLine(db, AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 0));
    {
        SelectionSet set;
        ASSERT_EQ(acedSSGet(L"_X", nullptr, nullptr, nullptr, set.target()), RTNORM);
        set.adopt();
        EXPECT_EQ(set.length(), 1);
        EXPECT_EQ(hostsdk::testing::liveSelectionSets(), 1);
        set.free();
        EXPECT_EQ(set.length(), 0);
    }
    EXPECT_EQ(hostsdk::testing::liveSelectionSets(), 0);
    EXPECT_EQ(hostsdk::testing::misuseCount(), 0);
}

TEST_F(DrawingTest, ExplodedPiecesAreTemporaryCopies)
{
    const BlockSpec spec = deviceBlock(workedExampleDevice());
    const AcDbObjectId id = placeBlock(db, spec, AcGePoint3d(10, 0, 0));
    AcDbObjectPointer<AcDbBlockReference> reference(id, AcDb::kForRead);
    ExplodedPieces pieces;
    ASSERT_TRUE(pieces.explode(reference.object()));
    EXPECT_EQ(pieces.length(), static_cast<int>(spec.pieces.size()));
    EXPECT_FALSE(pieces.at(0)->isDatabaseResident());
    EXPECT_FALSE(pieces.explode(nullptr));
    EXPECT_EQ(pieces.length(), 0);
}

TEST_F(DrawingTest, OpenModelSpaceReportsWhyItFailed)
{
    const hostsdk::testing::TestLock lock(doc);  // the lock the command holds in the host
    Acad::ErrorStatus status = Acad::eOk;
    EXPECT_FALSE(OpenModelSpace(nullptr, AcDb::kForRead, &status));
    EXPECT_EQ(status, Acad::eNoDatabase);
    auto space = OpenModelSpace(db, AcDb::kForWrite, &status);
    EXPECT_TRUE(space);
    EXPECT_EQ(status, Acad::eOk);
}
