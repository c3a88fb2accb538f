// Cable labels on drawn polylines: the reversal of a polyline (arcs and widths
// kept), turning every cable towards the reference block, numbering from the top
// down with padding, the label of each end by the side of its block, the report
// records read back by the cable list, duplicates, and every prompt answered
// with Escape. Nothing is held open while the user picks.
#include "Classes/AutoCAD/CreateLabel.h"
#include "Classes/AutoCAD/DrawingScopes.h"
#include "Classes/AutoCAD/XDataClass.h"
#include "Classes/CableList/CableListMethods.h"
#include "GUI/autocad_create/AutoCAD_Create.h"

#include "cablefixtures.h"
#include "modalwatch.h"

#include <cmath>
#include <memory>

namespace test_CreateLabel {

using namespace cables;

namespace {

struct Vertex {
    AcGePoint2d point;
    double bulge = 0, startWidth = 0, endWidth = 0;
};

AcDbObjectId AddPolyline(AcDbDatabase* db, const std::vector<Vertex>& vertices, bool closed = false)
{
    auto polyline = std::make_unique<AcDbPolyline>();
    for (unsigned int i = 0; i < vertices.size(); ++i)
        polyline->addVertexAt(i, vertices[i].point, vertices[i].bulge, vertices[i].startWidth, vertices[i].endWidth);
    polyline->setClosed(closed);
    TestLock lock;
    auto space = DrawingScopes::OpenModelSpace(db, AcDb::kForWrite);
    AcDbObjectId id;
    EXPECT_TRUE(space && space->appendAcDbEntity(id, polyline.get()) == Acad::eOk);
    polyline.release()->close();
    return id;
}

std::vector<Vertex> Read(const AcDbObjectId& id, bool* closed = nullptr)
{
    std::vector<Vertex> out;
    AcDbObjectPointer<AcDbPolyline> polyline(id, AcDb::kForRead);
    if (polyline.openStatus() != Acad::eOk)
        return out;
    for (unsigned int i = 0; i < polyline->numVerts(); ++i) {
        Vertex v;
        polyline->getPointAt(i, v.point);
        polyline->getBulgeAt(i, v.bulge);
        polyline->getWidthsAt(i, v.startWidth, v.endWidth);
        out.push_back(v);
    }
    if (closed)
        *closed = polyline->isClosed();
    return out;
}

// The middle of the arc from p to q with this bulge.
AcGePoint2d ArcMiddle(const AcGePoint2d& p, const AcGePoint2d& q, double bulge)
{
    const double dx = q.x - p.x, dy = q.y - p.y;
    const double half = std::sqrt(dx * dx + dy * dy) / 2.0;
    const double sagitta = bulge * half;
    // A positive bulge turns counter-clockwise: the arc lies right of p -> q.
    const double nx = dy / (2 * half), ny = -dx / (2 * half);
    return AcGePoint2d((p.x + q.x) / 2 + nx * sagitta, (p.y + q.y) / 2 + ny * sagitta);
}

AcGePoint2d Start(const AcDbObjectId& id)
{
    const std::vector<Vertex> v = Read(id);
    return v.empty() ? AcGePoint2d() : v.front().point;
}

}  // namespace

// ---------------------------------------------------------------- reversal

class ReversalTest : public BlankDrawingTest {};

// The order of the vertices turns round; each new segment takes the bulge
// (negated) and the widths (swapped) of the segment it retraces. An open
// polyline's last bulge belongs to no segment and moves to the end; a closed
// polyline's closing segment is retraced by the new closing segment.
TEST_F(ReversalTest, VerticesBulgesAndWidthsRunTheOtherWay)
{
    for (bool closed : {false, true}) {
        SCOPED_TRACE(closed ? "closed" : "open");
        const std::vector<Vertex> old = {{AcGePoint2d(0, 0), 0.5, 0, 1},
                                         {AcGePoint2d(10, 0), -0.25, 1, 2},
                                         {AcGePoint2d(10, 10), 0, 2, 3},
                                         {AcGePoint2d(0, 10), 0.7, 3, 4}};
        const AcDbObjectId id = AddPolyline(db, old, closed);
        {
            TestLock lock;
            AcDbObjectPointer<AcDbPolyline> polyline(id, AcDb::kForRead);
            ASSERT_EQ(CreateLabel::ReversePolylineDirection(polyline.object()), Acad::eOk);
        }
        bool isClosed = !closed;
        const std::vector<Vertex> now = Read(id, &isClosed);
        EXPECT_EQ(isClosed, closed);
        ASSERT_EQ(now.size(), 4u);
        const int retraced[4] = {2, 1, 0, 3};
        for (int j = 0; j < 4; ++j) {
            SCOPED_TRACE(j);
            EXPECT_TRUE(now[j].point.isEqualTo(old[3 - j].point));
            EXPECT_EQ(now[j].bulge, -old[retraced[j]].bulge);
            EXPECT_EQ(now[j].startWidth, old[retraced[j]].endWidth);
            EXPECT_EQ(now[j].endWidth, old[retraced[j]].startWidth);
        }
        // Every arc stays between the same two points, bulging to the same side.
        for (int s = 0; s < 3; ++s)
            EXPECT_TRUE(ArcMiddle(old[s].point, old[s + 1].point, old[s].bulge)
                            .isEqualTo(ArcMiddle(now[2 - s].point, now[3 - s].point, now[2 - s].bulge)));
    }
}

TEST_F(ReversalTest, NullPolylineIsRefused)
{
    EXPECT_EQ(CreateLabel::ReversePolylineDirection(nullptr), Acad::eNullObjectPointer);
}

// ---------------------------------------------------------------- labels

class LabelTest : public BlankDrawingTest {
protected:
    // A cable drawn from `from` to `to`.
    AcDbObjectId Cable(const AcGePoint3d& from, const AcGePoint3d& to)
    {
        return AddPolyline(db, {{AcGePoint2d(from.x, from.y)}, {AcGePoint2d(50, from.y)}, {AcGePoint2d(to.x, to.y)}});
    }
    void Run(const QString& prefix, const QString& start, const QString& suffix, const QString& direction,
             bool checkDuplicates = true)
    {
        AutoCAD_Create::CreateLabel(prefix, start, suffix, direction, checkDuplicates);
        EXPECT_EQ(input().pending(), 0);
    }
};

// Three cables drawn towards the reference block and picked bottom first: each
// is turned to start at the block ("OUT"), numbered top down with the counter
// padded to two digits, and labelled right of the source's connector and left
// of the destination's. The cable list reads both ends back.
TEST_F(LabelTest, CablesAreTurnedNumberedTopDownAndReadBack)
{
    const Devices devices = PlaceDevices(db, 3, 3);
    std::vector<AcDbObjectId> cables;
    for (int r = 2; r >= 0; --r)
        cables.push_back(Cable(InEnd(r), OutEnd(r)));
    input().pick(devices.source).pick(cables);
    Run("C", "8", "-A", "OUT");

    for (int r = 0; r < 3; ++r)
        EXPECT_TRUE(Start(cables[2 - r]).isEqualTo(AcGePoint2d(22, -6 - 4 * r))) << "turned to start at the block";
    EXPECT_EQ(Numbers(), (QStringList{"C08-A", "C09-A", "C10-A"}));
    const QList<CableItem> list = Cables();
    for (int r = 0; r < 3; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(list[r].SysnameOut, "SRC");
        EXPECT_EQ(list[r].PortOut, QString("Out %1").arg(r + 1, 2, 10, QChar('0')));
        EXPECT_EQ(list[r].SysnameIn, "DST");
        EXPECT_EQ(list[r].PortIn, QString("In %1").arg(r + 1, 2, 10, QChar('0')));
        EXPECT_EQ(list[r].LocationIn, "Hall");
    }
    const std::vector<AcDbObjectId> labels = ReportTexts(db);
    ASSERT_EQ(labels.size(), 6u);
    EXPECT_TRUE(Text(labels[0]).location.isEqualTo(P(27, -4)));
    EXPECT_TRUE(Text(labels[1]).location.isEqualTo(P(65, -4)));
    EXPECT_EQ(Text(labels[0]).contents, "C08-A");
    EXPECT_TRUE(transcript().contains("Number of polylines selected: 3\n"));
}

// Which end comes first: the reference block's end for "OUT", last otherwise.
struct TurnCase {
    const char* name;
    bool referenceIsSource;
    const char* direction;
    bool drawnFromSource;
    AcGePoint2d startAfter;
    const char* sysnameOut;
};

void PrintTo(const TurnCase& c, std::ostream* os)
{
    *os << c.name;
}

const TurnCase kTurns[] = {
    {"OutTurnsACableDrawnTowardsTheBlock", true, "OUT", false, AcGePoint2d(22, -6), "SRC"},
    {"OutKeepsACableStartingAtTheBlock", true, "OUT", true, AcGePoint2d(22, -6), "SRC"},
    {"InTurnsACableDrawnAwayFromTheBlock", true, "IN", true, AcGePoint2d(78, -6), "DST"},
    {"InKeepsACableEndingAtTheBlock", false, "IN", true, AcGePoint2d(22, -6), "SRC"},
    {"AnyOtherWordMeansIn", false, "in", false, AcGePoint2d(22, -6), "SRC"},
};

class LabelTurns : public LabelTest, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(LabelTurns, TheReferenceBlockDecidesTheDirection)
{
    const TurnCase& c = GetParam();
    const Devices devices = PlaceDevices(db, 1, 1);
    const AcDbObjectId cable = c.drawnFromSource ? Cable(OutEnd(0), InEnd(0)) : Cable(InEnd(0), OutEnd(0));
    input().pick(c.referenceIsSource ? devices.source : devices.destination).pick(cable);
    Run("L", "1", "", c.direction);
    EXPECT_TRUE(Start(cable).isEqualTo(c.startAfter));
    ASSERT_EQ(Cables().size(), 1);
    EXPECT_EQ(Cables()[0].SysnameOut, c.sysnameOut);
}

INSTANTIATE_TEST_SUITE_P(Directions, LabelTurns, ::testing::ValuesIn(kTurns),
                         [](const ::testing::TestParamInfo<TurnCase>& info) { return std::string(info.param.name); });

// A counter past 99 keeps all its digits.
TEST_F(LabelTest, CountersKeepAllTheirDigits)
{
    const Devices devices = PlaceDevices(db, 2, 2);
    input().pick(devices.source).pick({Cable(OutEnd(0), InEnd(0)), Cable(OutEnd(1), InEnd(1))});
    Run("", "99", "", "OUT");
    EXPECT_EQ(Numbers(), (QStringList{"99", "100"}));
}

// A cable whose far end lies at the height of no block gets no labels, and
// its number is used up: the next cable takes the following one. An end level
// with a block's top edge does not belong to the block.
TEST_F(LabelTest, EndAtNoBlockUsesUpItsNumber)
{
    const Devices devices = PlaceDevices(db, 3, 3);
    AcDbExtents box;
    {
        AcDbObjectPointer<AcDbBlockReference> destination(devices.destination, AcDb::kForRead);
        ASSERT_EQ(destination->getGeomExtents(box), Acad::eOk);
    }
    const std::vector<AcDbObjectId> cables = {Cable(OutEnd(0), InEnd(0)), Cable(OutEnd(1), P(78, box.maxPoint().y)),
                                              Cable(OutEnd(2), InEnd(2))};
    input().pick(devices.source).pick(cables);
    Run("C", "1", "", "OUT");
    EXPECT_EQ(Numbers(), (QStringList{"C01", "C03"}));
    EXPECT_EQ(ReportTexts(db).size(), 4u);
}

// An end belongs to a block level with it only across the block or no further
// beside it than the label's probe reaches (12 for these blocks): the
// destination's inputs end at x = 78. A cable ending further out, on empty
// paper, gets no labels and uses up its number.
struct ReachCase {
    const char* name;
    double endX;  // of the cable on the second row
    QStringList numbers;
};

void PrintTo(const ReachCase& c, std::ostream* os)
{
    *os << c.name;
}

class LabelReach : public LabelTest, public ::testing::WithParamInterface<ReachCase> {};

TEST_P(LabelReach, AnEndOnEmptyPaperBelongsToNoBlock)
{
    const ReachCase& c = GetParam();
    const Devices devices = PlaceDevices(db, 3, 3);
    input().pick(devices.source).pick({Cable(OutEnd(1), P(c.endX, -10)), Cable(OutEnd(2), InEnd(2))});
    Run("C", "1", "", "OUT");
    EXPECT_EQ(Numbers(), c.numbers);
    EXPECT_EQ(ReportTexts(db).size(), 2u * c.numbers.size());
}

INSTANTIATE_TEST_SUITE_P(Ends, LabelReach,
                         ::testing::Values(ReachCase{"AtTheTip", 78, {"C01", "C02"}},
                                           ReachCase{"AsFarAsTheProbeReaches", 66, {"C01", "C02"}},
                                           ReachCase{"BeyondTheProbe", 65.5, {"C02"}},
                                           ReachCase{"EmptyPaperBetweenTheBlocks", 50, {"C02"}}),
                         [](const ::testing::TestParamInfo<ReachCase>& info) { return std::string(info.param.name); });

// With the check on, the third number already in the drawing stops the run
// after the first two; the fourth cable stays unlabelled.
TEST_F(LabelTest, DuplicateStopsBeforeTheNumberInUse)
{
    const Devices devices = PlaceDevices(db, 5, 5);
    input().pick(devices.source).pick(Cable(OutEnd(4), InEnd(4)));
    Run("C", "10", "", "OUT");
    ASSERT_EQ(Numbers(), QStringList{"C10"});

    std::vector<AcDbObjectId> cables;
    for (int r = 0; r < 4; ++r)
        cables.push_back(Cable(OutEnd(r), InEnd(r)));
    ModalWatcher boxes;
    input().pick(devices.source).pick(cables);
    Run("C", "8", "", "OUT");
    EXPECT_EQ(boxes.titles(), QStringList{"Duplicate element"});
    EXPECT_EQ(boxes.texts(), QStringList{"The cable number C10 already exists. Operation stopped"});
    EXPECT_EQ(Numbers(), (QStringList{"C10", "C08", "C09"}));
    EXPECT_EQ(ReportTexts(db).size(), 6u);
}

// Escape at either prompt ends the run with its message and writes nothing.
TEST_F(LabelTest, EscapeAtEitherPromptWritesNothing)
{
    const Devices devices = PlaceDevices(db, 1, 1);
    const AcDbObjectId cable = Cable(InEnd(0), OutEnd(0));
    const int before = modelSpaceCount(db);

    input().escape();
    Run("C", "1", "", "OUT");
    EXPECT_TRUE(transcript().contains("\nWrong selection. Operation stopped.\n"));

    input().pick(devices.source).escape();
    Run("C", "1", "", "OUT");
    EXPECT_TRUE(transcript().contains("Number of polylines selected: 0\n"));

    EXPECT_EQ(modelSpaceCount(db), before);
    EXPECT_TRUE(Start(cable).isEqualTo(AcGePoint2d(78, -6))) << "not turned";
    EXPECT_EQ(hostsdk::testing::lockDepth(doc), 0);
}

// Watches what is open whenever the user is asked something.
class OpenWhileAsked : public hostsdk::InputSource {
public:
    hostsdk::InputAnswer next(const hostsdk::InputRequest& request) override
    {
        if (hostsdk::testing::openObjects() != 0)
            ++openAtPrompt;
        return hostsdk::testing::input().next(request);
    }
    int openAtPrompt = 0;
};

// Nothing is open while a prompt waits (a modeless window could act meanwhile),
// and the current space is closed again before labels go into model space.
TEST_F(LabelTest, NothingIsOpenWhileThePromptsWait)
{
    const Devices devices = PlaceDevices(db, 2, 2);
    input().pick(devices.source).pick({Cable(OutEnd(0), InEnd(0)), Cable(OutEnd(1), InEnd(1))});
    OpenWhileAsked watch;
    hostsdk::setInputSource(&watch);
    Run("C", "1", "", "OUT");
    hostsdk::setInputSource(nullptr);
    EXPECT_EQ(watch.openAtPrompt, 0);
    EXPECT_EQ(ReportTexts(db).size(), 4u) << "labels were added: the space was not held open for write";
}

// "|" in the pattern would shift the stored record's fields: refused at once.
TEST_F(LabelTest, PatternHoldingABarIsRefused)
{
    PlaceDevices(db, 1, 1);
    Run("A|", "1", "", "OUT");
    EXPECT_TRUE(hostsdk::promptLog().empty());
    EXPECT_TRUE(transcript().contains("cannot hold \"|\""));
}

// A "|" read from the drawing (here a location edited by hand) reaches the
// record by another road than the pattern: the cable on that device gets no
// label and the reason names the device and the field; the other cable is
// labelled as usual.
TEST_F(LabelTest, CableWhoseRecordWouldHoldABarIsRefused)
{
    Devices devices = PlaceDevices(db, 1, 1);
    {
        TestLock lock;
        placeBlock(db, deviceBlock(Destination(1)), P(100, -50), {{"SYSNAME", "DST2"}, {"LOCATION", "Hall|2"}});
    }
    const AcGePoint3d farIn = P(78, -56);
    input().pick(devices.source).pick({Cable(OutEnd(0), InEnd(0)), Cable(P(22, -6), farIn)});
    Run("C", "1", "", "OUT");
    EXPECT_TRUE(transcript().contains("was not marked: the location of DST2 holds \"|\""))
        << transcript().toStdString();
    ASSERT_EQ(Cables().size(), 1);
    EXPECT_EQ(Cables()[0].SysnameIn, "DST");
    EXPECT_EQ(ReportTexts(db).size(), 2u) << "no label for the refused cable";
}

// ---------------------------------------------------------------- a layout

// Makes the paper-space layout the current space.
bool MakeLayoutCurrent(AcDbDatabase* db)
{
    return db->setTilemode(false) == Acad::eOk;
}

AcDbObjectId PaperSpaceId(AcDbDatabase* db)
{
    AcDbBlockTable* table = nullptr;
    if (db->getBlockTable(table, AcDb::kForRead) != Acad::eOk)
        return AcDbObjectId::kNull;
    AcDbObjectId id;
    table->getAt(ACDB_PAPER_SPACE, id);
    table->close();
    return id;
}

// A reference of a fixture block in paper space, with its attributes.
AcDbObjectId PlaceInPaperSpace(AcDbDatabase* db, const BlockSpec& spec, const AcGePoint3d& at)
{
    TestLock lock;
    const AcDbObjectId block = buildBlock(db, spec);
    AcDbBlockTableRecord* space = nullptr;
    if (acdbOpenObject(space, PaperSpaceId(db), AcDb::kForWrite) != Acad::eOk)
        return AcDbObjectId::kNull;
    auto reference = std::make_unique<AcDbBlockReference>(at, block);
    AcDbObjectId id;
    if (space->appendAcDbEntity(id, reference.get()) != Acad::eOk) {
        space->close();
        return AcDbObjectId::kNull;
    }
    AcDbBlockReference* placed = reference.release();
    AcDbBlockTableRecord* definition = nullptr;
    if (acdbOpenObject(definition, block, AcDb::kForRead) == Acad::eOk) {
        AcDbBlockTableRecordIterator* it = nullptr;
        definition->newIterator(it);
        for (; it && !it->done(); it->step()) {
            AcDbEntity* e = nullptr;
            if (it->getEntity(e, AcDb::kForRead) != Acad::eOk)
                continue;
            if (auto* def = AcDbAttributeDefinition::cast(e); def && !def->isConstant()) {
                auto* attribute = new AcDbAttribute();
                attribute->setAttributeFromBlock(def, placed->blockTransform());
                placed->appendAttribute(attribute);
                attribute->close();
            }
            e->close();
        }
        delete it;
        definition->close();
    }
    placed->close();
    space->close();
    return id;
}

AcDbObjectId PaperSpaceCable(AcDbDatabase* db, const AcGePoint3d& from, const AcGePoint3d& to)
{
    auto polyline = std::make_unique<AcDbPolyline>();
    polyline->addVertexAt(0, AcGePoint2d(from.x, from.y));
    polyline->addVertexAt(1, AcGePoint2d(to.x, to.y));
    TestLock lock;
    AcDbBlockTableRecord* space = nullptr;
    if (acdbOpenObject(space, PaperSpaceId(db), AcDb::kForWrite) != Acad::eOk)
        return AcDbObjectId::kNull;
    AcDbObjectId id;
    if (space->appendAcDbEntity(id, polyline.get()) == Acad::eOk)
        polyline.release()->close();
    space->close();
    return id;
}

// With a layout current, the reference block, the cables and the end blocks
// are those of the layout; the labels go to model space, where the cable list
// reads them.
TEST_F(LabelTest, CablesOnAPaperSpaceLayout)
{
    const AcDbObjectId source = PlaceInPaperSpace(db, deviceBlock(Source(2)), P(0, 0));
    PlaceInPaperSpace(db, deviceBlock(Destination(2)), P(100, 0));
    const std::vector<AcDbObjectId> cables = {PaperSpaceCable(db, InEnd(1), OutEnd(1)),
                                              PaperSpaceCable(db, InEnd(0), OutEnd(0))};
    ASSERT_TRUE(MakeLayoutCurrent(db));
    ASSERT_EQ(db->currentSpaceId(), PaperSpaceId(db));

    input().pick(source).pick(cables);
    Run("P", "1", "", "OUT");
    EXPECT_TRUE(Start(cables[0]).isEqualTo(AcGePoint2d(22, -10)));
    EXPECT_EQ(Numbers(), (QStringList{"P01", "P02"}));
    EXPECT_EQ(ReportTexts(db).size(), 4u) << "the labels are in model space";
    EXPECT_EQ(Cables()[0].SysnameIn, "DST");
}

}  // namespace test_CreateLabel
