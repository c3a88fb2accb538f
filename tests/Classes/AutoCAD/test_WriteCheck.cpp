// A check that has found an edit's objects makes exactly the changes noted
// with them: each object changed once, however often it was noted; objects
// noted to be checked only stay; when one object refuses, the others are
// changed all the same and the check says so.
#include "Classes/AutoCAD/WriteCheck.h"

#include "drawingbuilders.h"

#include <hostsdk/testing.h>

namespace test_WriteCheck {

using namespace dolvi::fixtures;

TEST_F(BlankDrawingTest, ApplyNotedChangesEachNotedObjectOnce)
{
    hostsdk::testing::TestLock lock(doc);
    const AcDbObjectId kept = addLine(db, {0, 0, 0}, {1, 0, 0});
    const AcDbObjectId checkedOnly = addLine(db, {0, 3, 0}, {1, 3, 0});
    const AcDbObjectId line = addLine(db, {0, 1, 0}, {1, 1, 0});
    const AcDbObjectId text = addMText(db, {0, 2, 0}, "K1");
    int changes = 0;
    WriteCheck check;
    check.Add(line, "a line", WriteCheck::Erase());
    check.Add(checkedOnly, "a line to check");
    check.Add(text, "a text", [&changes](AcDbEntity& entity) {
        ++changes;
        AcDbMText::cast(&entity)->setContents(L"K2");
        return true;
    });
    // A label found both as a shape and as a number text is erased once.
    check.Add(line, "the line again", WriteCheck::Erase());
    check.Add(text, "the text again", [&changes](AcDbEntity&) { return ++changes > 0; });
    EXPECT_EQ(check.Count(), 3);
    EXPECT_TRUE(check.Refusal().isEmpty());
    EXPECT_TRUE(check.ApplyNoted());
    EXPECT_TRUE(line.isErased());
    EXPECT_FALSE(checkedOnly.isErased());
    EXPECT_FALSE(kept.isErased());
    EXPECT_EQ(changes, 1);
    AcDbObjectPointer<AcDbMText> changed(text, AcDb::kForRead);
    ASSERT_EQ(changed.openStatus(), Acad::eOk);
    EXPECT_EQ(QString::fromStdWString(changed->contentsConst()), "K2");
}

TEST_F(BlankDrawingTest, ApplyNotedSaysWhenAnObjectStays)
{
    hostsdk::testing::TestLock lock(doc);
    const AcDbObjectId refused = addLine(db, {0, 0, 0}, {1, 0, 0});
    const AcDbObjectId refusing = addLine(db, {0, 2, 0}, {1, 2, 0});
    const AcDbObjectId line = addLine(db, {0, 1, 0}, {1, 1, 0});
    hostsdk::testing::refuseWriteOpens(refused, Acad::eWasOpenForWrite);
    WriteCheck check;
    check.Add(refused, "a line in use", WriteCheck::EraseBlock());
    check.Add(refusing, "a line that refuses its change", [](AcDbEntity&) { return false; });
    check.Add(line, "a line", WriteCheck::EraseBlock());
    EXPECT_FALSE(check.ApplyNoted());
    EXPECT_FALSE(refused.isErased());
    EXPECT_FALSE(refusing.isErased());
    EXPECT_TRUE(line.isErased());
    EXPECT_TRUE(WriteCheck().ApplyNoted());
}

// A reason noted by the edit (a record too long for the host) refuses it
// whatever the host allows, each reason said once.
TEST_F(BlankDrawingTest, ANotedReasonRefusesTheEditAndIsSaidOnce)
{
    hostsdk::testing::TestLock lock(doc);
    const AcDbObjectId line = addLine(db, {0, 0, 0}, {1, 0, 0});
    WriteCheck check;
    check.Add(line, "a line", WriteCheck::Erase());
    EXPECT_TRUE(check.Refusal().isEmpty());
    check.Refuse("the number of cable \"K1\" is too long.");
    check.Refuse("the number of cable \"K1\" is too long.");
    EXPECT_EQ(check.Refusal(), "Nothing was changed: the number of cable \"K1\" is too long.");
    EXPECT_FALSE(line.isErased());
}

// A refusal of several clauses puts each on its own line, every line after the
// first beginning with a capital letter, the first kept as it reads.
TEST_F(BlankDrawingTest, EachClauseOfARefusalIsALineOfItsOwn)
{
    hostsdk::testing::TestLock lock(doc);
    WriteCheck reasons;
    for (int i = 1; i <= 7; ++i)
        reasons.Refuse(QStringLiteral("the record of the end of cable \"C%1\" is too long.").arg(i));
    EXPECT_EQ(reasons.Refusal(), "Nothing was changed: the record of the end of cable \"C1\" is too long.\n"
                                 "The record of the end of cable \"C2\" is too long.\n"
                                 "The record of the end of cable \"C3\" is too long.\n"
                                 "The record of the end of cable \"C4\" is too long.\n"
                                 "The record of the end of cable \"C5\" is too long.\n"
                                 "And 2 more.");

    WriteCheck objects;
    for (int i = 0; i < 7; ++i) {
        const AcDbObjectId line = addLine(db, {0, double(i), 0}, {1, double(i), 0});
        hostsdk::testing::refuseWriteOpens(line, Acad::eWasOpenForWrite);
        objects.Add(line, QStringLiteral("the line %1").arg(i), WriteCheck::Erase());
    }
    EXPECT_EQ(objects.Refusal(), "Nothing was changed: the drawing refuses to change\n"
                                 "The line 0: it is in use elsewhere\n"
                                 "The line 1: it is in use elsewhere\n"
                                 "The line 2: it is in use elsewhere\n"
                                 "The line 3: it is in use elsewhere\n"
                                 "The line 4: it is in use elsewhere\n"
                                 "And 2 more objects.");
}

}  // namespace test_WriteCheck
