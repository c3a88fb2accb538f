// A check that has found an edit's objects erases exactly those: each once,
// however often it was noted, and the others still when one cannot go.
#include "Classes/AutoCAD/WriteCheck.h"

#include "drawingbuilders.h"

#include <hostsdk/testing.h>

namespace test_WriteCheck {

using namespace dolvi::fixtures;

TEST_F(BlankDrawingTest, EraseNotedErasesEachNotedObjectOnce)
{
    hostsdk::testing::TestLock lock(doc);
    const AcDbObjectId kept = addLine(db, {0, 0, 0}, {1, 0, 0});
    const AcDbObjectId line = addLine(db, {0, 1, 0}, {1, 1, 0});
    const AcDbObjectId text = addMText(db, {0, 2, 0}, "K1");
    WriteCheck check;
    check.Add(line, "a line", WriteCheck::OnErase::RedrawToo);
    check.Add(text, "a text");
    check.Add(line, "the line again");  // a label found as a shape and as a number text
    EXPECT_EQ(check.Count(), 2);
    EXPECT_TRUE(check.Refusal().isEmpty());
    EXPECT_TRUE(check.EraseNoted());
    EXPECT_TRUE(line.isErased());
    EXPECT_TRUE(text.isErased());
    EXPECT_FALSE(kept.isErased());
    EXPECT_EQ(modelSpaceCount(db), 1);
}

TEST_F(BlankDrawingTest, EraseNotedSaysWhenAnObjectStays)
{
    hostsdk::testing::TestLock lock(doc);
    const AcDbObjectId refused = addLine(db, {0, 0, 0}, {1, 0, 0});
    const AcDbObjectId line = addLine(db, {0, 1, 0}, {1, 1, 0});
    hostsdk::testing::refuseWriteOpens(refused, Acad::eWasOpenForWrite);
    WriteCheck check;
    check.Add(refused, "a line in use");
    check.Add(line, "a line");
    EXPECT_FALSE(check.EraseNoted());
    EXPECT_FALSE(refused.isErased());
    EXPECT_TRUE(line.isErased());
    EXPECT_TRUE(WriteCheck().EraseNoted());
}

}  // namespace test_WriteCheck
