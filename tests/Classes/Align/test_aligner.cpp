// The aligner on fixture drawings: placement in both directions with the gap
// settings, system-name order, the reference left in place, the way it ends on
// Escape or an empty selection, and blocks it cannot move.
#include "Classes/AutoCAD/AutoCADBlocksAlign.h"
#include "align_support.h"

#include <map>
#include <vector>

namespace test_aligner {

namespace {

using namespace aligntest;
using dolvi::fixtures::BlockSpec;
using dolvi::fixtures::LineSpec;

constexpr double kEps = 1e-9;

struct AlignCase {
    const char* name;
    const char* direction;
    double distance;
    bool expectVertical;
    double expectGap;
    bool pickReferenceToo;  // the reference is also part of the second selection
    bool withForeignBlock;  // a plain block without our name tags is picked too
    const char* referenceName = "A";
};

// Failure messages name the case rather than dumping its bytes.
void PrintTo(const AlignCase& c, std::ostream* os) { *os << c.name; }

class AlignTest : public EmptyLibraryDrawingTest, public ::testing::WithParamInterface<AlignCase> {};

// Blocks of different sizes, scattered and picked out of name order: each must
// end beside the one before it in name order, measured on the fixture geometry.
TEST_P(AlignTest, PlacesEachBlockBesideThePreviousInNameOrder)
{
    const AlignCase& c = GetParam();
    const DeviceFixture ref = Device(c.referenceName, 16, 2, 1);
    std::map<QString, DeviceFixture> devices = {
        {"B", Device("B", 20, 3, 1)},
        {"C", Device("C", 10, 0, 1)},
        {"D", Device("D", 16, 2, 4)},
    };
    const AcGePoint3d refAt(0, 0, 0);
    const AcDbObjectId refId = Place(ref, refAt);
    std::map<QString, AcDbObjectId> ids = {
        {"D", Place(devices["D"], AcGePoint3d(100, -400, 0))},
        {"B", Place(devices["B"], AcGePoint3d(500, 300, 0))},
        {"C", Place(devices["C"], AcGePoint3d(-200, 50, 0))},
    };

    // The foreign block: a 10 x 6 rectangle of lines, its insertion point at the
    // top-left corner. Without a name it sorts first.
    BlockSpec foreign{"Frame", {LineSpec{{0, 0, 0}, {10, 0, 0}, ""}, LineSpec{{10, 0, 0}, {10, -6, 0}, ""},
                                LineSpec{{10, -6, 0}, {0, -6, 0}, ""}, LineSpec{{0, -6, 0}, {0, 0, 0}, ""}}};
    const Edges foreignEdges{0, 10, 0, -6};
    AcDbObjectId foreignId;
    if (c.withForeignBlock)
        foreignId = dolvi::fixtures::placeBlock(db, foreign, AcGePoint3d(-50, -50, 0));

    std::vector<AcDbObjectId> picked = {ids["D"], ids["B"], ids["C"]};
    if (c.pickReferenceToo)
        picked.insert(picked.begin() + 1, refId);
    if (c.withForeignBlock)
        picked.push_back(foreignId);
    hostsdk::testing::input().pick(refId).pick(picked).enter();

    AutoCADBlocksAlign::BlockAlign(QString::fromUtf8(c.direction), c.distance);

    struct Placed {
        AcDbObjectId id;
        Edges edges;
    };
    std::vector<Placed> chain = {{refId, EdgesOf(ref)}};
    if (c.withForeignBlock)
        chain.push_back({foreignId, foreignEdges});
    for (const char* name : {"B", "C", "D"})
        chain.push_back({ids[name], EdgesOf(devices[name])});

    const AcGePoint3d refNow = PositionOf(refId);
    EXPECT_NEAR(refNow.x, refAt.x, kEps);
    EXPECT_NEAR(refNow.y, refAt.y, kEps);

    for (size_t i = 1; i < chain.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "block " << i << " of the chain");
        const AcGePoint3d prev = PositionOf(chain[i - 1].id);
        const AcGePoint3d cur = PositionOf(chain[i].id);
        const Edges& pe = chain[i - 1].edges;
        const Edges& ce = chain[i].edges;
        if (c.expectVertical) {
            EXPECT_NEAR(cur.y, prev.y + pe.bottom - c.expectGap, kEps);
            EXPECT_NEAR(cur.x + ce.left, prev.x + pe.left, kEps);
        } else {
            EXPECT_NEAR(cur.x, prev.x + pe.right + c.expectGap, kEps);
            EXPECT_NEAR(cur.y + ce.top, prev.y + pe.top, kEps);
        }
        EXPECT_NEAR(cur.z, 0.0, kEps);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Settings, AlignTest,
    ::testing::Values(
        AlignCase{"HorizontalTwenty", "Horizontal", 20, false, 36, false, false},
        AlignCase{"VerticalTwenty", "Vertical", 20, true, 22, false, false},
        AlignCase{"VerticalZero", "Vertical", 0, true, 2, false, false},
        AlignCase{"HorizontalFractional", "Horizontal", 2.5, false, 18.5, false, false},
        AlignCase{"LowerCaseVerticalMeansHorizontal", "vertical", 20, false, 36, false, false},
        AlignCase{"EmptyDirectionMeansHorizontal", "", 5, false, 21, false, false},
        // The reference sorts between C and D: the chain goes on from C to D.
        AlignCase{"ReferenceAlsoPickedStaysPut", "Horizontal", 20, false, 36, true, false, "C2"},
        AlignCase{"BlockWithoutNameComesFirst", "Vertical", 10, true, 12, false, true}),
    [](const ::testing::TestParamInfo<AlignCase>& info) { return std::string(info.param.name); });

// With the reference's own numbers written out: the first block's insertion
// point lands 36 right of the reference's right border (x 16) with the tops
// level, or 22 below its lowest border end (y 2 - 16) with the stub ends level.
struct FirstBlockCase {
    const char* name;
    const char* direction;
    AcGePoint3d expected;
};

// Failure messages name the case rather than dumping its bytes.
void PrintTo(const FirstBlockCase& c, std::ostream* os) { *os << c.name; }

class FirstBlockTest : public EmptyLibraryDrawingTest, public ::testing::WithParamInterface<FirstBlockCase> {};

TEST_P(FirstBlockTest, LandsAtTheHandComputedPoint)
{
    const AcDbObjectId refId = Place(Device("A", 16, 2, 1), AcGePoint3d(0, 0, 0));
    const AcDbObjectId blockId = Place(Device("B", 16, 2, 1), AcGePoint3d(300, 200, 0));
    hostsdk::testing::input().pick(refId).pick(std::vector<AcDbObjectId>{blockId}).enter();

    AutoCADBlocksAlign::BlockAlign(QString::fromUtf8(GetParam().direction), 20);

    const AcGePoint3d at = PositionOf(blockId);
    EXPECT_NEAR(at.x, GetParam().expected.x, kEps);
    EXPECT_NEAR(at.y, GetParam().expected.y, kEps);
}

INSTANTIATE_TEST_SUITE_P(
    Directions, FirstBlockTest,
    ::testing::Values(FirstBlockCase{"Horizontal", "Horizontal", AcGePoint3d(52, 0, 0)},
                      FirstBlockCase{"Vertical", "Vertical", AcGePoint3d(0, -36, 0)}),
    [](const ::testing::TestParamInfo<FirstBlockCase>& info) { return std::string(info.param.name); });

// Ways the operation ends early: nothing moves and nothing stays open or locked.
struct EndCase {
    const char* name;
    // Answers the prompts; gets the reference, a block to align and a loose line.
    std::function<void(const AcDbObjectId& ref, const AcDbObjectId& block, const AcDbObjectId& line)> answer;
    bool wrongSelectionMessage;
    int prompts;
};

// Failure messages name the case rather than dumping its bytes.
void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class EndTest : public EmptyLibraryDrawingTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(EndTest, MovesNothing)
{
    const AcDbObjectId refId = Place(Device("A", 16, 2, 1), AcGePoint3d(0, 0, 0));
    const AcDbObjectId blockId = Place(Device("B", 16, 2, 1), AcGePoint3d(300, 200, 0));
    const AcDbObjectId lineId = dolvi::fixtures::addLine(db, AcGePoint3d(-40, -40, 0), AcGePoint3d(-30, -40, 0));
    GetParam().answer(refId, blockId, lineId);
    hostsdk::testing::clearTranscript();

    AutoCADBlocksAlign::BlockAlign("Horizontal", 20);

    EXPECT_NEAR(PositionOf(blockId).x, 300, kEps);
    EXPECT_NEAR(PositionOf(blockId).y, 200, kEps);
    EXPECT_EQ(hostsdk::testing::transcript().contains("\nWrong selection. Operation stopped.\n"),
              GetParam().wrongSelectionMessage);
    EXPECT_EQ(static_cast<int>(hostsdk::promptLog().size()), GetParam().prompts);
}

INSTANTIATE_TEST_SUITE_P(
    Selections, EndTest,
    ::testing::Values(
        EndCase{"EscapeAtReference", [](auto&, auto&, auto&) { hostsdk::testing::input().escape(); }, true, 1},
        EndCase{"LineAsReference",
                [](auto&, auto&, const AcDbObjectId& line) { hostsdk::testing::input().pick(line); }, true, 1},
        EndCase{"EscapeAtBlocks",
                [](const AcDbObjectId& ref, auto&, auto&) { hostsdk::testing::input().pick(ref).escape(); }, false,
                2},
        EndCase{"NothingSelected",
                [](const AcDbObjectId& ref, auto&, auto&) { hostsdk::testing::input().pick(ref).enter(); }, false,
                2},
        EndCase{"OnlyTheReferenceSelected",
                [](const AcDbObjectId& ref, auto&, auto&) {
                    hostsdk::testing::input().pick(ref).pick(ref).enter();
                },
                false, 3}),
    [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

TEST_F(EmptyLibraryDrawingTest, WithoutCurrentDocumentAsksNothing)
{
    const AcDbObjectId blockId = Place(Device("B", 16, 2, 1), AcGePoint3d(300, 200, 0));
    hostsdk::testing::setCurrentDocument(nullptr);

    AutoCADBlocksAlign::BlockAlign("Vertical", 20);

    EXPECT_TRUE(hostsdk::promptLog().empty());
    EXPECT_NEAR(PositionOf(blockId).x, 300, kEps);
}

// A reference that cannot be read (here another writer holds it open) ends the
// operation before the blocks are asked for, without a message.
TEST_F(EmptyLibraryDrawingTest, UnreadableReferenceEndsSilently)
{
    const AcDbObjectId refId = Place(Device("A", 16, 2, 1), AcGePoint3d(0, 0, 0));
    const AcDbObjectId blockId = Place(Device("B", 16, 2, 1), AcGePoint3d(300, 200, 0));
    // Only the reference is answered: a second prompt would find nothing to answer it.
    hostsdk::testing::input().pick(refId);
    {
        AcDbObjectPointer<AcDbBlockReference> writer;
        {
            const hostsdk::testing::TestLock lock(doc);  // opened outside any command; held open after
            writer.open(refId, AcDb::kForWrite);
        }
        ASSERT_EQ(writer.openStatus(), Acad::eOk);
        hostsdk::testing::clearTranscript();

        AutoCADBlocksAlign::BlockAlign("Horizontal", 20);

        EXPECT_EQ(hostsdk::promptLog().size(), 1u);
        EXPECT_FALSE(hostsdk::testing::transcript().contains("Wrong selection"));
        EXPECT_EQ(hostsdk::testing::lockDepth(doc), 0);
    }
    EXPECT_NEAR(PositionOf(blockId).x, 300, kEps);
    EXPECT_NEAR(PositionOf(blockId).y, 200, kEps);
}

// The caller's lock (a command's) stays as it was: the aligner's own lock nests
// inside it and is given back.
TEST_F(EmptyLibraryDrawingTest, LockNestsInsideTheCallersLock)
{
    const AcDbObjectId refId = Place(Device("A", 16, 2, 1), AcGePoint3d(0, 0, 0));
    const AcDbObjectId blockId = Place(Device("B", 16, 2, 1), AcGePoint3d(300, 200, 0));
    hostsdk::testing::input().pick(refId).pick(std::vector<AcDbObjectId>{blockId}).enter();
    ASSERT_EQ(acDocManager->lockDocument(doc, AcAp::kWrite, nullptr, nullptr, true), Acad::eOk);

    AutoCADBlocksAlign::BlockAlign("Horizontal", 20);

    EXPECT_EQ(hostsdk::testing::lockDepth(doc), 1);
    EXPECT_NEAR(PositionOf(blockId).x, 52, kEps);
    EXPECT_EQ(acDocManager->unlockDocument(doc), Acad::eOk);
}

// A block on a locked layer cannot be opened for write: it stays where it is and
// the block after it lines up with the last block that did move.
TEST_F(EmptyLibraryDrawingTest, BlockOnLockedLayerIsSkipped)
{
    const AcDbObjectId refId = Place(Device("A", 16, 2, 1), AcGePoint3d(0, 0, 0));
    const AcDbObjectId b = Place(Device("B", 16, 2, 1), AcGePoint3d(300, 200, 0));
    const AcDbObjectId c = Place(Device("C", 16, 2, 1), AcGePoint3d(-300, 90, 0));
    const AcDbObjectId d = Place(Device("D", 16, 2, 1), AcGePoint3d(40, -500, 0));
    {
        const hostsdk::testing::TestLock lock(doc);  // arranged outside any command
        AcDbLayerTable* table = nullptr;
        ASSERT_EQ(db->getLayerTable(table, AcDb::kForWrite), Acad::eOk);
        auto* layer = new AcDbLayerTableRecord();
        ASSERT_EQ(layer->setName(L"Frozen work"), Acad::eOk);
        AcDbObjectId layerId;
        ASSERT_EQ(table->add(layerId, layer), Acad::eOk);
        table->close();
        AcDbObjectPointer<AcDbBlockReference> ref(c, AcDb::kForWrite);
        ASSERT_EQ(ref.openStatus(), Acad::eOk);
        ASSERT_EQ(ref->setLayer(L"Frozen work"), Acad::eOk);
        layer->setIsLocked(true);
        layer->close();
    }
    hostsdk::testing::input().pick(refId).pick(std::vector<AcDbObjectId>{d, c, b}).enter();

    AutoCADBlocksAlign::BlockAlign("Horizontal", 20);

    EXPECT_NEAR(PositionOf(b).x, 52, kEps);
    EXPECT_NEAR(PositionOf(c).x, -300, kEps);
    EXPECT_NEAR(PositionOf(c).y, 90, kEps);
    EXPECT_NEAR(PositionOf(d).x, 52 + 52, kEps);
    EXPECT_NEAR(PositionOf(d).y, 0, kEps);
}

}  // namespace

}  // namespace test_aligner
