// DeviceJig: a click inserts, Escape and Enter insert nothing, a failed append
// leaves the drawing as it was.
#include "Classes/Jigs/Jigs.h"

#include "drawingbuilders.h"

namespace test_DeviceJig {

using namespace dolvi::fixtures;

namespace {

AcGePoint3d P(double x, double y)
{
    return AcGePoint3d(x, y, 0);
}

// Counts the preview updates the host asks for.
class CountingJig : public DeviceJig {
public:
    using DeviceJig::DeviceJig;
    Adesk::Boolean update() override
    {
        ++updates;
        return DeviceJig::update();
    }
    int updates = 0;
};

}  // namespace

class JigTest : public BlankDrawingTest {
protected:
    void SetUp() override
    {
        BlankDrawingTest::SetUp();
        block = buildBlock(db, deviceBlock(hdmiInXlrOutDevice()));
    }
    AcDbObjectId block;
};

TEST_F(JigTest, ClickInsertsAtThePointAndHandsTheReferenceOver)
{
    // The lock is taken before the input is queued and held across the insert, as the command
    // holds it in the host.
    const hostsdk::testing::TestLock lock(doc);  // the lock the command holds in the host
    // Two drag samples are queued, then a click at (120, 40); the position and the written point
    // come from the click, not from the last sample.
    input().dragTo({P(10, 10), P(80, 20)}, AcGePoint3d(120, 40, 0));
    // The point is seeded with (-1, -1, -1), so the check on it shows InsertBlockWithJig overwrote
    // it.
    AcGePoint3d point(-1, -1, -1);
    AcDbBlockReference* reference = DeviceJig::InsertBlockWithJig(block, point);
    ASSERT_NE(reference, nullptr);
    // The reference comes back still open for write, so it must be closed before model space is
    // read back.
    EXPECT_TRUE(reference->isWriteEnabled());
    EXPECT_TRUE(reference->position().isEqualTo(AcGePoint3d(120, 40, 0)));
    EXPECT_EQ(reference->blockTableRecord(), block);
    // The id is taken before close, because the pointer is not used once the reference is closed.
    const AcDbObjectId id = reference->objectId();
    reference->close();
    EXPECT_TRUE(point.isEqualTo(AcGePoint3d(120, 40, 0)));
    EXPECT_EQ(modelSpaceIds(db), std::vector<AcDbObjectId>{id});
}

TEST_F(JigTest, FirstFormInsertsToo)
{
    const hostsdk::testing::TestLock lock(doc);  // the lock the command holds in the host
    // No samples, only the click; the one-argument form has no point to write.
    input().dragTo({}, P(5, 6));
    AcDbBlockReference* reference = DeviceJig::InsertBlockWithJig(block);
    ASSERT_NE(reference, nullptr);
    EXPECT_TRUE(reference->position().isEqualTo(P(5, 6)));
    reference->close();
}

// One way to end the drag without a click, with the name used for the test name.
struct EndCase {
    const char* name;
    hostsdk::InputAnswer end;
};
void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class JigEndsWithoutClick : public JigTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(JigEndsWithoutClick, NothingAddedAndPointUntouched)
{
    // drag, unlike dragTo, ends the queued samples with the given answer instead of a click.
    input().drag({P(10, 10), P(30, 30)}, GetParam().end);
    AcGePoint3d point(7, 8, 9);
    EXPECT_EQ(DeviceJig::InsertBlockWithJig(block, point), nullptr);
    EXPECT_TRUE(point.isEqualTo(AcGePoint3d(7, 8, 9)));
    EXPECT_EQ(modelSpaceCount(db), 0);
    // Every queued sample and the ending answer were consumed.
    EXPECT_EQ(input().pending(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, JigEndsWithoutClick,
                         ::testing::ValuesIn(std::vector<EndCase>{
                             {"Escape", hostsdk::InputAnswer::escape()},
                             {"Enter", hostsdk::InputAnswer::enter()},
                         }),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(JigTest, NullBlockIdReturnsAtOnceWithoutDrag)
{
    // One click is queued; with a null id it stays pending, which shows no sample was asked for,
    // and it is cleared so it cannot leak into the drawing check.
    input().dragTo({}, P(1, 1));
    EXPECT_EQ(DeviceJig::InsertBlockWithJig(AcDbObjectId::kNull), nullptr);
    EXPECT_EQ(input().pending(), 1) << "no sample was asked for";
    input().clear();
    EXPECT_EQ(modelSpaceCount(db), 0);
}

// Model space held open elsewhere: the append cannot happen, the reference is
// discarded once and the drawing is unchanged.
TEST_F(JigTest, FailedAppendLeavesTheDrawingUnchanged)
{
    // Model space is opened for read and stays open through the insert, so the jig's append cannot
    // get it for write.
    AcDbBlockTableRecord* space = nullptr;
    {
        // Only the table pointer closes at the end of this scope; `space` stays open until it is
        // closed explicitly.
        AcDbObjectPointer<AcDbBlockTable> table(db->blockTableId(), AcDb::kForRead);
        ASSERT_EQ(table->getAt(ACDB_MODEL_SPACE, space, AcDb::kForRead), Acad::eOk);
    }
    input().dragTo({P(3, 3)}, P(120, 40));
    AcGePoint3d point;
    EXPECT_EQ(DeviceJig::InsertBlockWithJig(block, point), nullptr);
    EXPECT_TRUE(point.isEqualTo(P(120, 40))) << "the point is written before the append is tried";
    // One open object means the jig did not leave its own reference open.
    EXPECT_EQ(hostsdk::testing::openObjects(), 1) << "only the test's own reader";
    space->close();
    EXPECT_EQ(modelSpaceCount(db), 0);
    // The definition lists no references, so the discarded reference was not left attached to it.
    AcDbObjectIdArray references;
    AcDbObjectPointer<AcDbBlockTableRecord> definition(block, AcDb::kForRead);
    definition->getBlockReferenceIds(references);
    EXPECT_EQ(references.length(), 0);
}

TEST_F(JigTest, SameSampleTwiceIsNoChange)
{
    // Samples (5,5), (5,5), (7,7), then a click at (7,7): only the first (5,5) and the (7,7)
    // sample change the position, so update runs twice.
    input().dragTo({P(5, 5), P(5, 5), P(7, 7)}, P(7, 7));
    CountingJig jig(block);
    AcGePoint3d point;
    EXPECT_EQ(jig.doIt(point), AcEdJig::kNormal);
    EXPECT_TRUE(point.isEqualTo(P(7, 7)));
    EXPECT_EQ(jig.updates, 2) << "the repeated sample and the click at the last point redraw nothing";
    EXPECT_EQ(jig.getEntity(), jig.entity());
}

TEST_F(JigTest, JigWithoutBlockCancelsWithoutDragging)
{
    // With a null block id the jig builds no entity.
    CountingJig jig(AcDbObjectId::kNull);
    AcGePoint3d point(1, 2, 3);
    EXPECT_EQ(jig.entity(), nullptr);
    // doIt cancels without asking for a sample, and still copies the jig's position, which is the
    // origin, into `point`.
    EXPECT_EQ(jig.doIt(point), AcEdJig::kCancel);
    EXPECT_TRUE(point.isEqualTo(AcGePoint3d::kOrigin)) << "doIt copies the jig's position";
    EXPECT_FALSE(jig.update());
}

}  // namespace test_DeviceJig
