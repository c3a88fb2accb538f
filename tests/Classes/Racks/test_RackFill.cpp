// Filling a rack: the selected items are drawn into the chosen views stacked
// from the start unit, their new location reaches all their blocks and cable
// ends, and nothing already drawn is lost when an item or a fill cannot be drawn.
#include "racks_support.h"

#include "Classes/Racks/RackMethods.h"
#include "fileopens.h"

namespace test_RackFill {

using namespace rackstest;
using equipmenttest::TagText;

namespace {

// Frame corners of the fixture's 19-inch, 42-unit views placed at (x, 0).
constexpr double kHalfWidth = 24.13;
constexpr double kRackHeight = 184.8;

// The outline of an in-rack drawing: its polyline's far corner.
AcGePoint2d OutlineCorner(const AcDbObjectId& block)
{
    AcDbObjectPointer<AcDbBlockTableRecord> record(block, AcDb::kForRead);
    AcDbBlockTableRecordIterator* raw = nullptr;
    if (record.openStatus() != Acad::eOk || record->newIterator(raw) != Acad::eOk)
        return AcGePoint2d(-1, -1);
    std::unique_ptr<AcDbBlockTableRecordIterator> it(raw);
    for (; !it->done(); it->step()) {
        AcDbObjectId id;
        it->getEntityId(id);
        AcDbObjectPointer<AcDbPolyline> outline(id, AcDb::kForRead);
        if (outline.openStatus() == Acad::eOk && outline->numVerts() == 4 && outline->isClosed()) {
            AcGePoint2d p;
            outline->getPointAt(2, p);
            return p;
        }
    }
    return AcGePoint2d(-1, -1);
}

class FillTest : public RackTest {
protected:
    void Fill(const std::vector<AcDbObjectId>& picked, const QString& unit, const QString& side,
              const QString& rack = "R1")
    {
        input().pick(picked).enter();
        Rack r;
        r.name = rack;
        RackMethods::FillRack(r, unit, side);
    }
};

// Two devices of 2 and 1 units from unit 3: stacked in the front view, each
// location on every block of the device and on both ends of the cable between them.
TEST_F(FillTest, TwoDevicesStackFromTheStartUnit)
{
    PlaceRack("Front", P(0, 0));
    const AcDbObjectId a = PlaceDevice("AMP", kTwoUnits, P(300, 0));
    const AcDbObjectId b = PlaceDevice("SW", kOneUnit, P(400, 0));
    equipmenttest::DrawCable(doc, db, {"K1", "AMP", "Out 1", "Hall", "VMX-88", "SW", "In 1", "Hall", "NL"}, -50);
    equipmenttest::DrawCable(doc, db, {"K2", "SW", "Out 2", "Hall", "NL", "TV", "In 1", "Lobby", "X"}, -80);

    Fill({a, b}, "3", "F");

    const std::vector<PlacedBlock> inRack = InRack();
    ASSERT_EQ(inRack.size(), 2u);
    EXPECT_EQ(inRack[0].blockName, "AMP_1");
    EXPECT_NEAR(inRack[0].position.x, -kHalfWidth, kEps);
    EXPECT_NEAR(inRack[0].position.y, -kRackHeight + 8.8, 1e-9);
    EXPECT_EQ(inRack[0].tags, (QStringList{"SYSNAME", "LOCATION", "RACK", "MODEL", "IP", "USER", "POWER"}));
    EXPECT_EQ(inRack[0].values["SYSNAME"], "AMP");
    EXPECT_EQ(inRack[0].values["LOCATION"], "R1, Unit 3, FRONT");
    EXPECT_EQ(inRack[0].values["MODEL"], "Vireo VMX-88");
    EXPECT_EQ(inRack[0].values["USER"], "Yes");
    const AcGePoint2d corner = OutlineCorner(inRack[0].block);
    EXPECT_NEAR(corner.x, 48.3, 1e-9);
    EXPECT_NEAR(corner.y, 8.8, 1e-9);
    EXPECT_EQ(inRack[1].blockName, "SW_1");
    EXPECT_NEAR(inRack[1].position.y, -kRackHeight + 17.6, 1e-9);
    EXPECT_EQ(inRack[1].values["LOCATION"], "R1, Unit 5, FRONT");

    EXPECT_EQ(TagText(a, L"LOCATION"), "R1, Unit 3, FRONT");
    EXPECT_EQ(TagText(b, L"LOCATION"), "R1, Unit 5, FRONT");
    const QList<CableItem> cables = Cables();
    ASSERT_EQ(cables.size(), 2);
    EXPECT_EQ(cables[0].LocationOut, "R1, Unit 3, FRONT");
    EXPECT_EQ(cables[0].LocationIn, "R1, Unit 5, FRONT");
    EXPECT_EQ(cables[1].LocationOut, "R1, Unit 5, FRONT");
    EXPECT_EQ(cables[1].LocationIn, "Lobby");

    // The equipment list sees each device once, at its rack location.
    int amps = 0;
    for (const EquipmentItem& row : EquipmentListMethods::GetEquipmentListFromDrawing())
        if (row.Sysname == "AMP") {
            ++amps;
            EXPECT_EQ(row.Location, "R1, Unit 3, FRONT");
        }
    EXPECT_EQ(amps, 1);
}

TEST_F(FillTest, TheSameDevicePickedTwiceIsDrawnOnce)
{
    PlaceRack("Front", P(0, 0));
    const AcDbObjectId a = PlaceDevice("AMP", kTwoUnits, P(300, 0));
    const AcDbObjectId copy = PlaceDevice("AMP", kTwoUnits, P(300, 100));
    const AcDbObjectId b = PlaceDevice("SW", kOneUnit, P(400, 0));
    Fill({a, copy, b}, "1", "F");
    const std::vector<PlacedBlock> inRack = InRack();
    ASSERT_EQ(inRack.size(), 2u);
    EXPECT_EQ(inRack[1].values["LOCATION"], "R1, Unit 3, FRONT");
    EXPECT_EQ(TagText(copy, L"LOCATION"), "R1, Unit 1, FRONT");
}

// ---- side codes: which views are drawn, where the side view's outline sits,
// what the location says

struct SideCase {
    const char* name;
    const char* code;
    // x of the outline's corner relative to each view's frame corner, in the
    // order front, rear, side; NAN: that view gets nothing.
    double front, rear, side;
    const char* location;
};

void PrintTo(const SideCase& c, std::ostream* os) { *os << c.name; }

class SideCodes : public FillTest, public ::testing::WithParamInterface<SideCase> {};

TEST_P(SideCodes, DrawTheirViews)
{
    const SideCase& c = GetParam();
    const AcDbObjectId front = PlaceRack("Front", P(0, 0));
    const AcDbObjectId rear = PlaceRack("Rear", P(100, 0));
    const AcDbObjectId side = PlaceRack("Side", P(200, 0));  // 600 mm deep: 60 wide
    const AcDbObjectId a = PlaceDevice("AMP", kTwoUnits, P(400, 0));  // 320 mm deep: 32 wide
    Fill({a}, "2", c.code);

    std::map<AcDbObjectId, double> lowerLeftX;
    for (const AcDbObjectId& view : {front, rear, side}) {
        AcDbObjectPointer<AcDbBlockReference> ref(view, AcDb::kForRead);
        lowerLeftX[view] = RackDrawing::GetLowerXCoordinate(ref.object()).x;
    }
    const std::vector<PlacedBlock> inRack = InRack();
    const double expected[] = {c.front, c.rear, c.side};
    const AcDbObjectId views[] = {front, rear, side};
    size_t next = 0;
    for (int v = 0; v < 3; ++v) {
        if (std::isnan(expected[v]))
            continue;
        ASSERT_LT(next, inRack.size()) << "view " << v << " got nothing";
        EXPECT_NEAR(inRack[next].position.x - lowerLeftX[views[v]], expected[v], 1e-9) << "view " << v;
        EXPECT_NEAR(inRack[next].position.y, -kRackHeight + 4.4, 1e-9);
        EXPECT_EQ(inRack[next].values["LOCATION"], c.location);
        // The name shows in front and rear views only.
        EXPECT_EQ(inRack[next].invisible.contains("SYSNAME"), v == 2) << "view " << v;
        ++next;
    }
    EXPECT_EQ(inRack.size(), next);
    EXPECT_EQ(TagText(a, L"LOCATION"), c.location);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, SideCodes,
    ::testing::Values(SideCase{"F", "F", 0, NAN, NAN, "R1, Unit 2, FRONT"},
                      SideCase{"R", "R", NAN, 0, NAN, "R1, Unit 2, REAR"},
                      SideCase{"S", "S", NAN, NAN, 0, "R1, Unit 2, SIDE"},
                      SideCase{"FS", "FS", 0, NAN, 0, "R1, Unit 2, FRONT"},
                      SideCase{"RS", "RS", NAN, 0, 60 - 32, "R1, Unit 2, REAR"},
                      SideCase{"SDF", "SDF", NAN, NAN, 60 - 32, "R1, Unit 2, SIDE"},
                      SideCase{"FrontAndRear", "FR", 0, 0, NAN, "R1, Unit 2, FRONT"},
                      SideCase{"FrontRearAndSide", "FRS", 0, 0, 0, "R1, Unit 2, FRONT"}),
    [](const ::testing::TestParamInfo<SideCase>& info) { return std::string(info.param.name); });

// "S" alone stacks in the side view as "F" does in the front view.
TEST_F(FillTest, SideAloneStacks)
{
    PlaceRack("Side", P(0, 0));
    const AcDbObjectId a = PlaceDevice("AMP", kTwoUnits, P(300, 0));
    const AcDbObjectId b = PlaceDevice("SW", kOneUnit, P(400, 0));
    Fill({a, b}, "1", "S");
    const std::vector<PlacedBlock> inRack = InRack();
    ASSERT_EQ(inRack.size(), 2u);
    EXPECT_NEAR(inRack[1].position.y - inRack[0].position.y, 8.8, 1e-9);
    EXPECT_EQ(inRack[1].values["LOCATION"], "R1, Unit 3, SIDE");
    EXPECT_NEAR(OutlineCorner(inRack[1].block).x, 30, 1e-9);
}

// ---- what is refused, and what it leaves

struct RefusalCase {
    const char* name;
    const char* unit;
    const char* code;
    const char* rack;
    bool unknownModel;     // the picked device is not in the library
    const char* sysname;   // of the picked device
    const char* message;   // on the command line; empty: none
    bool selectionAsked;
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class Refusals : public FillTest, public ::testing::WithParamInterface<RefusalCase> {};

// Each refusal draws nothing and leaves the device's earlier in-rack drawing,
// its location and its cable as they were.
TEST_P(Refusals, LeaveWhatWasDrawn)
{
    const RefusalCase& c = GetParam();
    PlaceRack("Front", P(0, 0));
    const AcDbObjectId other = PlaceDevice("SW", kOneUnit, P(500, 0));
    Fill({other}, "10", "F");  // an earlier fill: SW's in-rack drawing
    const AcDbObjectId picked = PlaceDevice(c.sysname, c.unknownModel ? kUnknown : kTwoUnits, P(300, 0), "Hall");
    const std::vector<PlacedBlock> before = InRack();
    ASSERT_EQ(before.size(), 1u);
    hostsdk::testing::clearTranscript();

    input().pick({picked, other}).enter();
    Rack rack;
    rack.name = c.rack;
    RackMethods::FillRack(rack, c.unit, c.code);

    if (!c.selectionAsked) {
        EXPECT_EQ(input().pending(), 2);
    }
    input().clear();
    EXPECT_TRUE(transcript().contains(c.message)) << transcript().toStdString();
    const std::vector<PlacedBlock> after = InRack();
    // SW itself is drawn again only when the fill runs at all.
    for (const PlacedBlock& b : after)
        EXPECT_NE(b.values["SYSNAME"], QString(c.sysname)) << "the refused device was drawn";
    if (!c.selectionAsked || QString(c.rack) != "R1" || QString(c.code) == "R") {
        ASSERT_EQ(after.size(), 1u);
        EXPECT_EQ(after[0].id, before[0].id);
    }
    EXPECT_EQ(TagText(picked, L"LOCATION"), "Hall");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Refusals,
    ::testing::Values(
        RefusalCase{"NoLibraryDimensions", "1", "F", "R1", true, "AMP",
                    "\n\"AMP\" has no height in the device library; it is not drawn.\n", true},
        RefusalCase{"NoSystemName", "1", "F", "R1", false, "",
                    "\nA selected device has no system name; it is not drawn into the rack.\n", true},
        RefusalCase{"DoesNotFitUnderTheTop", "42", "F", "R1", false, "AMP",
                    "\n\"AMP\" does not fit into rack \"R1\" from unit 42; it is not drawn.\n", true},
        // SW stands at unit 10: AMP (2 units) from 9 would cover it.
        RefusalCase{"UnitsAnotherItemTakes", "9", "F", "R1", false, "AMP",
                    "\n\"AMP\" would take units 9-10 of rack \"R1\", where \"SW\" is; it is not drawn.\n", true},
        RefusalCase{"NameTheDrawingRefuses", "1", "F", "R1", false, "AMP|2",
                    "\nThe drawing does not accept \"AMP|2\" as a block name; it is not drawn.\n", true},
        RefusalCase{"EmptyStartUnit", "", "F", "R1", false, "AMP",
                    "\nThe start unit \"\" is not a whole number from 1. Operation stopped.\n", false},
        RefusalCase{"StartUnitNotANumber", "x", "F", "R1", false, "AMP",
                    "\nThe start unit \"x\" is not a whole number from 1. Operation stopped.\n", false},
        RefusalCase{"StartUnitZero", "0", "F", "R1", false, "AMP",
                    "\nThe start unit \"0\" is not a whole number from 1. Operation stopped.\n", false},
        RefusalCase{"NoViewTicked", "1", "", "R1", false, "AMP",
                    "\nNo rack view was chosen. Operation stopped.\n", false},
        RefusalCase{"CodeWithoutItsView", "1", "R", "R1", false, "AMP",
                    "\nThe rack \"R1\" has no view to draw into. Operation stopped.\n", true},
        RefusalCase{"UnknownRack", "1", "F", "R9", false, "AMP",
                    "\nThe rack \"R9\" has no view to draw into. Operation stopped.\n", true}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

// ---- the fill's last line says what it did

struct SummaryCase {
    const char* name;
    std::vector<const char*> picked;  // of AMP (2 units), SW (1 unit) and the rack view
    const char* unit;
    const char* refusal;  // printed before the summary; empty: none
    const char* summary;
};

void PrintTo(const SummaryCase& c, std::ostream* os) { *os << c.name; }

class Summaries : public FillTest, public ::testing::WithParamInterface<SummaryCase> {};

// Before, a fill that worked ended without a word.
TEST_P(Summaries, EndTheFill)
{
    const SummaryCase& c = GetParam();
    std::map<std::string, AcDbObjectId> blocks;
    blocks["R1"] = PlaceRack("Front", P(0, 0));
    blocks["AMP"] = PlaceDevice("AMP", kTwoUnits, P(300, 0));
    blocks["SW"] = PlaceDevice("SW", kOneUnit, P(400, 0));
    std::vector<AcDbObjectId> picked;
    for (const char* name : c.picked)
        picked.push_back(blocks[name]);
    hostsdk::testing::clearTranscript();

    Fill(picked, c.unit, "F");

    const QString said = transcript();
    EXPECT_TRUE(said.endsWith(QString::fromUtf8(c.summary))) << said.toStdString();
    EXPECT_EQ(said.count(QStringLiteral(" drawn into rack ")), 1) << said.toStdString();
    if (*c.refusal) {
        EXPECT_LT(said.indexOf(QString::fromUtf8(c.refusal)), said.indexOf(QString::fromUtf8(c.summary)))
            << said.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Summaries,
    ::testing::Values(
        SummaryCase{"TwoItems", {"AMP", "SW"}, "3", "", "\n2 items drawn into rack R1 from unit 3.\n"},
        SummaryCase{"OneItem", {"SW"}, "1", "", "\n1 item drawn into rack R1 from unit 1.\n"},
        SummaryCase{"OneOfTwoRefused", {"SW", "AMP"}, "41",
                    "\n\"AMP\" does not fit into rack \"R1\" from unit 42; it is not drawn.\n",
                    "\n1 item drawn into rack R1 from unit 41.\n"},
        SummaryCase{"EveryItemRefused", {"AMP"}, "42",
                    "\n\"AMP\" does not fit into rack \"R1\" from unit 42; it is not drawn.\n",
                    "\nNo item was drawn into rack R1.\n"},
        SummaryCase{"NoItemSelected", {"R1"}, "1", "", "\nNo item was drawn into rack R1.\n"}),
    [](const ::testing::TestParamInfo<SummaryCase>& info) { return std::string(info.param.name); });

// ---- an item some of whose objects refuse the fill's writes

enum class Refuses { Block, LocationAttribute, EarlierDrawing, NumberText, LongRecord };

struct WriteRefusalCase {
    const char* name;
    Refuses what;
    const char* says;  // after "\"SW\" is not drawn into rack \"R1\": "
};

void PrintTo(const WriteRefusalCase& c, std::ostream* os) { *os << c.name; }

class WriteRefusals : public FillTest, public ::testing::WithParamInterface<WriteRefusalCase> {};

// A fill of two items, one of which has an object that refuses to change: that
// item draws and records nothing and says why; the other is drawn whole, its
// block and its cable end included. Before, the refused item was drawn and its
// cable ends moved while its block kept the old location, every other item of
// the fill kept its old location on its block, and the summary counted both.
TEST_P(WriteRefusals, LeaveThatItemWholeAndDrawTheOthers)
{
    const WriteRefusalCase& c = GetParam();
    PlaceRack("Front", P(0, 0));
    const AcDbObjectId amp = PlaceDevice("AMP", kTwoUnits, P(300, 0));
    const AcDbObjectId sw = PlaceDevice("SW", kOneUnit, P(400, 0));
    equipmenttest::DrawCable(doc, db, {"K1", "AMP", "Out 1", "Hall", "VMX-88", "SW", "In 1", "Hall", "NL"}, -50);
    // SW's end of K2 holds 247 bytes in the hall; at "R1, Unit 5, FRONT", 260.
    const QString port = c.what == Refuses::LongRecord ? QString(230, 'P') : QStringLiteral("Out 2");
    equipmenttest::DrawCable(doc, db, {"K2", "SW", port, "Hall", "NL", "TV", "In 1", "Lobby", "X"}, -80);

    switch (c.what) {
    case Refuses::Block:
        hostsdk::testing::refuseWriteOpens(sw, Acad::eWasOpenForWrite);
        break;
    case Refuses::LocationAttribute: {
        AcDbObjectId location;
        {
            AcDbObjectPointer<AcDbBlockReference> ref(sw, AcDb::kForRead);
            std::unique_ptr<AcDbObjectIterator> it(ref->attributeIterator());
            for (it->start(); !it->done(); it->step()) {
                AcDbObjectPointer<AcDbAttribute> att(it->objectId(), AcDb::kForRead);
                if (std::wstring(att->tagConst()) == L"LOCATION")
                    location = it->objectId();
            }
        }
        ASSERT_FALSE(location.isNull());
        equipmenttest::LockLayerOf(doc, db, location);
        break;
    }
    case Refuses::EarlierDrawing:
        Fill({sw}, "20", "F");
        ASSERT_EQ(InRack().size(), 1u);
        hostsdk::testing::refuseWriteOpens(InRack()[0].id, Acad::eWasOpenForWrite);
        break;
    case Refuses::NumberText:
        for (const AcDbObjectId& id : dolvi::fixtures::modelSpaceIds(db)) {
            AcDbObjectPointer<AcDbMText> text(id, AcDb::kForRead);
            if (text.openStatus() == Acad::eOk && QString::fromStdWString(text->contentsConst()) == "K2")
                hostsdk::testing::refuseWriteOpens(id, Acad::eWasOpenForWrite);
        }
        break;
    case Refuses::LongRecord:
        break;
    }
    const std::vector<PlacedBlock> before = InRack();
    const QString swBefore = TagText(sw, L"LOCATION");
    hostsdk::testing::clearTranscript();

    Fill({amp, sw}, "3", "F");

    const QString said = transcript();
    EXPECT_TRUE(said.contains(QStringLiteral("\n\"SW\" is not drawn into rack \"R1\": ") + c.says + ".\n"))
        << said.toStdString();
    EXPECT_TRUE(said.endsWith("\n1 item drawn into rack R1 from unit 3.\n")) << said.toStdString();
    EXPECT_FALSE(said.contains("Nothing was changed")) << said.toStdString();

    QStringList drawn;
    for (const PlacedBlock& b : InRack())
        drawn << b.values["SYSNAME"] + " " + b.values["LOCATION"];
    QStringList expected{"AMP R1, Unit 3, FRONT"};
    for (const PlacedBlock& b : before)
        expected.prepend(b.values["SYSNAME"] + " " + b.values["LOCATION"]);
    EXPECT_EQ(drawn, expected);
    EXPECT_EQ(TagText(amp, L"LOCATION"), "R1, Unit 3, FRONT");
    EXPECT_EQ(TagText(sw, L"LOCATION"), swBefore);
    const QList<CableItem> cables = Cables();
    ASSERT_EQ(cables.size(), 2);
    EXPECT_EQ(cables[0].LocationOut, "R1, Unit 3, FRONT");
    EXPECT_EQ(cables[0].LocationIn, swBefore);
    EXPECT_EQ(cables[1].LocationOut, swBefore);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WriteRefusals,
    ::testing::Values(
        WriteRefusalCase{"ItsBlock", Refuses::Block, "the block of \"SW\": it is in use elsewhere"},
        WriteRefusalCase{"ItsLocationAttribute", Refuses::LocationAttribute,
                         "the attribute LOCATION of \"SW\": it is on a locked layer"},
        WriteRefusalCase{"ItsEarlierInRackDrawing", Refuses::EarlierDrawing,
                         "the in-rack drawing of \"SW\": it is in use elsewhere"},
        WriteRefusalCase{"ANumberTextOfItsCable", Refuses::NumberText,
                         "the number text of cable \"K2\": it is in use elsewhere"},
        WriteRefusalCase{"ACableRecordGrowingPastTheLimit", Refuses::LongRecord,
                         "the record of the end of cable \"K2\" at SW would be 260 bytes long; a record holds at most "
                         "255 bytes"}),
    [](const ::testing::TestParamInfo<WriteRefusalCase>& info) { return std::string(info.param.name); });

// ---- front and rear items in the side view

struct DepthCase {
    const char* name;
    Model front, rear;
    bool shared;  // both take unit 3
};

void PrintTo(const DepthCase& c, std::ostream* os) { *os << c.name; }

class Depths : public FillTest, public ::testing::WithParamInterface<DepthCase> {};

// An item filled at the front and one at the rear of the same unit share it
// when their side outlines do not meet (95 + 95 mm in a 600 mm rack); two
// deeper than half the rack (320 and 300 mm) clash. Before, the side view
// refused any two items at one unit.
TEST_P(Depths, FrontAndRearShareAUnitWhenTheyFit)
{
    const DepthCase& c = GetParam();
    PlaceRack("Front", P(0, 0));
    PlaceRack("Rear", P(100, 0));
    PlaceRack("Side", P(200, 0));  // 600 mm deep
    const AcDbObjectId front = PlaceDevice("TX", c.front, P(400, 0));
    const AcDbObjectId rear = PlaceDevice("RX", c.rear, P(500, 0));
    Fill({front}, "3", "FS");
    hostsdk::testing::clearTranscript();
    Fill({rear}, "3", "RS");

    EXPECT_EQ(TagText(front, L"LOCATION"), "R1, Unit 3, FRONT");
    if (c.shared) {
        EXPECT_TRUE(transcript().endsWith("\n1 item drawn into rack R1 from unit 3.\n")) << transcript().toStdString();
        EXPECT_EQ(InRack().size(), 4u);
        EXPECT_EQ(TagText(rear, L"LOCATION"), "R1, Unit 3, REAR");
    } else {
        EXPECT_TRUE(transcript().contains("\n\"RX\" would take units 3-3 of rack \"R1\", where \"TX\" is; it is not "
                                          "drawn.\n"))
            << transcript().toStdString();
        EXPECT_EQ(InRack().size(), 2u);
        EXPECT_EQ(TagText(rear, L"LOCATION"), "Hall");
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Depths,
                         ::testing::Values(DepthCase{"ShallowItemsShare", {"Vireo", "VF-TX1"}, {"Vireo", "VF-RX1"}, true},
                                           DepthCase{"DeepItemsClash", kTwoUnits, kOneUnit, false}),
                         [](const ::testing::TestParamInfo<DepthCase>& info) { return std::string(info.param.name); });

// A selected rack view is not drawn as an item.
TEST_F(FillTest, SelectedRackViewIsSkipped)
{
    const AcDbObjectId view = PlaceRack("Front", P(0, 0));
    const AcDbObjectId a = PlaceDevice("AMP", kTwoUnits, P(300, 0));
    Fill({view, a}, "1", "F");
    const std::vector<PlacedBlock> inRack = InRack();
    ASSERT_EQ(inRack.size(), 1u);
    EXPECT_EQ(inRack[0].values["SYSNAME"], "AMP");
}

// Before, the earlier drawings were erased by name after drawing, which took the
// new ones too, or before it, which lost them when nothing could be drawn.
TEST_F(FillTest, RefillReplacesExactlyTheEarlierDrawings)
{
    PlaceRack("Front", P(0, 0));
    const AcDbObjectId a = PlaceDevice("AMP", kTwoUnits, P(300, 0));
    const AcDbObjectId b = PlaceDevice("SW", kOneUnit, P(400, 0));
    Fill({a, b}, "1", "F");
    const std::vector<PlacedBlock> first = InRack();
    ASSERT_EQ(first.size(), 2u);

    Fill({a}, "20", "F");
    const std::vector<PlacedBlock> second = InRack();
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(second[0].id, first[1].id);  // SW's drawing stays
    EXPECT_EQ(second[1].values["SYSNAME"], "AMP");
    EXPECT_EQ(second[1].values["LOCATION"], "R1, Unit 20, FRONT");
    EXPECT_TRUE(first[0].id.isErased());
    EXPECT_EQ(TagText(a, L"LOCATION"), "R1, Unit 20, FRONT");

    // Escape at the selection: nothing changes.
    input().escape();
    Rack rack;
    rack.name = "R1";
    RackMethods::FillRack(rack, "30", "F");
    EXPECT_EQ(InRack().size(), 2u);
    EXPECT_EQ(TagText(a, L"LOCATION"), "R1, Unit 20, FRONT");
}

// Before, every item read the whole drawing again, and every block of it the
// library: a fill now reads each maker's file once, and closes it.
TEST_F(FillTest, OneFillOpensEachMakersFileOnce)
{
    PlaceRack("Front", P(0, 0));
    std::vector<AcDbObjectId> picked;
    for (int i = 0; i < 4; ++i)
        picked.push_back(PlaceDevice("D" + QString::number(i), i % 2 ? kOneUnit : kTwoUnits, P(300 + 50 * i, 0)));
    Fill({picked[0]}, "30", "F");  // an earlier drawing the fill reads and replaces
    dolvi::testlib::FileOpenWatch watch(dolvi::testlib::libraryFolder());
    ASSERT_TRUE(watch.ok());
    Fill(picked, "1", "F");
    EXPECT_EQ(watch.take(".xml"), QStringList({"Northlake.xml: 1", "Vireo.xml: 1"}));
    EXPECT_EQ(dolvi::testlib::openFilesUnder(dolvi::testlib::libraryFolder()), QStringList());
    EXPECT_EQ(InRack().size(), 4u);
}

TEST_F(FillTest, PanelsTakeRackUnitsAndInches)
{
    PlaceRack("Front", P(0, 0));
    PlaceRack("Side", P(200, 0));
    dolvi::fixtures::PatchRowFixture row;
    row.sysname = "PP1";
    row.height = "2";
    row.depth = "0";
    AcDbObjectId panel;
    {
        DrawingScopes::DocumentLock lock(doc);
        panel = dolvi::fixtures::placeBlock(db, dolvi::fixtures::patchRowBlock(row), P(300, 0));
    }
    Fill({panel}, "1", "FS");
    const std::vector<PlacedBlock> inRack = InRack();
    ASSERT_EQ(inRack.size(), 2u);
    EXPECT_EQ(inRack[0].tags, (QStringList{"PATCHNAME", "LOCATION", "RACK", "PATCHWIDTH", "PATCHHEIGHT", "PATCHDEPTH"}));
    const AcGePoint2d front = OutlineCorner(inRack[0].block);
    EXPECT_NEAR(front.x, 48.26, 1e-9);
    EXPECT_NEAR(front.y, 8.8, 1e-9);
    EXPECT_NEAR(OutlineCorner(inRack[1].block).x, 8, 1e-9);  // no depth: 8 wide in the side view
}

// What an in-rack drawing carries beyond its outline: the name in a smaller
// text on an item narrower than 120 mm, shown in the front view and hidden in
// the side view; the options hidden on the comment layer, hard ones larger than
// soft ones; a panel depth given in inches drawn as the side view's width.
TEST_F(FillTest, AttributeDetailsOfTheInRackDrawings)
{
    PlaceRack("Front", P(0, 0));
    PlaceRack("Side", P(200, 0));
    DeviceFixture wide;
    wide.sysname = "MX";
    wide.manuf = kTwoUnits.manuf;
    wide.mod = kTwoUnits.mod;
    wide.hardOptions = {"VMX-IN-HDBT4"};
    wide.softOptions = {"VMX-LIC-DANTE"};
    wide.inputs = {{"VideoD", "HDMI", "In", 1, false}};
    dolvi::fixtures::PatchRowFixture row;
    row.sysname = "PP1";
    row.depth = "4\"";
    AcDbObjectId mx, tx, panel;
    {
        DrawingScopes::DocumentLock lock(doc);
        mx = dolvi::fixtures::placeBlock(db, dolvi::fixtures::deviceBlock(wide), P(300, 0), {{"SYSNAME", "MX"}});
        panel = dolvi::fixtures::placeBlock(db, dolvi::fixtures::patchRowBlock(row), P(500, 0));
    }
    tx = PlaceDevice("TX", Model{"Vireo", "VF-TX1"}, P(400, 0));  // 105 mm wide
    Fill({mx, tx, panel}, "1", "FS");

    std::map<QString, std::vector<PlacedBlock>> views;  // front then side, per name
    for (const PlacedBlock& b : InRack())
        views[b.values.value("SYSNAME", b.values.value("PATCHNAME"))].push_back(b);
    ASSERT_EQ(views["MX"].size(), 2u);
    ASSERT_EQ(views["TX"].size(), 2u);
    ASSERT_EQ(views["PP1"].size(), 2u);

    const PlacedBlock& front = views["MX"][0];
    EXPECT_EQ(front.tags, (QStringList{"SYSNAME", "LOCATION", "RACK", "MODEL", "IP", "USER", "POWER",
                                       "HARD OPTION 1", "OPTION 1"}));
    EXPECT_EQ(front.values["HARD OPTION 1"], "VMX-IN-HDBT4");
    EXPECT_EQ(front.values["OPTION 1"], "VMX-LIC-DANTE");
    EXPECT_EQ(front.invisible, (QStringList{"LOCATION", "RACK", "MODEL", "IP", "USER", "POWER", "HARD OPTION 1",
                                            "OPTION 1"}));
    EXPECT_DOUBLE_EQ(front.heights["SYSNAME"], 2.5);
    EXPECT_DOUBLE_EQ(front.heights["HARD OPTION 1"], 2);
    EXPECT_DOUBLE_EQ(front.heights["OPTION 1"], 1);
    EXPECT_TRUE(views["MX"][1].invisible.contains("SYSNAME"));

    EXPECT_DOUBLE_EQ(views["TX"][0].heights["SYSNAME"], 1.8);
    EXPECT_FALSE(views["TX"][0].invisible.contains("SYSNAME"));
    EXPECT_TRUE(views["TX"][1].invisible.contains("SYSNAME"));

    // 4 inches: 101.6 mm, drawn at a tenth.
    EXPECT_NEAR(OutlineCorner(views["PP1"][1].block).x, 10.16, 1e-9);
    EXPECT_FALSE(views["PP1"][0].invisible.contains("PATCHNAME"));
    EXPECT_TRUE(views["PP1"][1].invisible.contains("PATCHNAME"));
}

}  // namespace

}  // namespace test_RackFill
