// "DrawRack" and "FillRack" from start to end in the host program, on a drawing
// holding two placed devices: the rack window draws the front and side views of
// a rack from the fields the script sets, its "Fill Rack" button sends the
// command that opens the fill-rack window, and that window fills the rack with
// the two devices the script picks. The saved drawing is read by an independent
// DXF reader, and the equipment list read back out of it shows each device once
// with its rack location. A free drop or a fill that the rack refuses (units
// outside it, units another item takes) draws and records nothing, and a free
// drop outside every rack keeps a room the user typed while it empties a place
// in a rack of the drawing.
#include "../Classes/EquipmentList/equipment_support.h"
#include "demolibrary.h"
#include "drawingbuilders.h"
#include "ezdxf.h"
#include "goldenfile.h"
#include "e2e_support.h"
#include "testenv.h"

#include "Classes/EquipmentList/EquipmentListMethods.h"
#include "DrawingDump.h"
#include "DxfFile.h"

#include <hostsdk/host.h>
#include <hostsdk/testing.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace test_e2e_racks {

namespace {

using dolvi::e2e::Hex;
using dolvi::e2e::InspectSaved;
using dolvi::e2e::ReferencesByKind;
using dolvi::e2e::SortReferences;


// The "Fill Rack" window's steps from its showing to its closing: the rack and
// the start unit chosen, each view box in `views` ticked as given ("Front on",
// "Side off"), the blocks `picks` picked and the selection ended.
QString FillRackSteps(const QString& rack, int unit, const QStringList& views, const QString& picks)
{
    QString steps = QStringLiteral("wait shown FillRack\n"
                                   "choose FillRack RacksListView \"%1\"\n"
                                   "choose FillRack StartUnitComboBox \"%2\"\n")
                        .arg(rack)
                        .arg(unit);
    for (const QString& view : views)
        steps += QStringLiteral("tick FillRack %1ViewCheckBox %2\n").arg(view.section(' ', 0, 0), view.section(' ', 1, 1));
    return steps + "click FillRack AddToRackBtn\npick " + picks + "\nenter\nwait closed FillRack\n";
}

// The ends of the HDMI cable, as its two number texts record them.
QStringList HdmiCableEnds(const QJsonObject& doc)
{
    QStringList ends;
    for (const QJsonValue& v : doc["modelspace"].toArray()) {
        const QJsonArray report = v.toObject()["xdata"].toObject()["KUVOMarkCablesReport"].toArray();
        for (const QJsonValue& item : report)
            if (item.toArray().size() == 2 && item.toArray()[1].toString().contains("|HDMI|"))
                ends << item.toArray()[1].toString();
    }
    return ends;
}

class RacksE2e : public dolvi::e2e::DemoLibraryTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(DemoLibraryTest::SetUp());
        AcApDocument& doc = hostsdk::testing::newDocument(dir.filePath("fixture.dxf"));
        AcDbDatabase* db = doc.database();
        auto place = [db](const QString& sysname, const QString& manuf, const QString& mod, const QString& location,
                          std::vector<double> xs) {
            dolvi::fixtures::DeviceFixture d;
            d.sysname = sysname;
            d.manuf = manuf;
            d.mod = mod;
            d.location = location;
            d.inputs = {{"VideoD", "HDMI", "In", 1, false}};
            const dolvi::fixtures::BlockSpec spec = dolvi::fixtures::deviceBlock(d);
            const AcDbObjectId definition = dolvi::fixtures::buildBlock(db, spec);
            AcDbObjectId first;
            for (double x : xs) {
                const AcDbObjectId placed = dolvi::fixtures::insertBlock(db, definition, spec, AcGePoint3d(x, 300, 0));
                if (first.isNull())
                    first = placed;
            }
            return first;
        };
        amp = Hex(place("AMP", "Vireo", "VMX-88", ampLocation, {0}));  // 2 units
        // 1 unit; a second block of the switcher when asked
        sw = Hex(place("SW", "Northlake", "NL-S2428P", swLocation, swTwice ? std::vector<double>{100, 400}
                                                                             : std::vector<double>{100}));
        if (withExtenders) {
            tx = Hex(place("TX", "Vireo", "VF-TX1", "Hall", {700}));  // 95 mm deep
            rx = Hex(place("RX", "Vireo", "VF-RX1", "Hall", {800}));  // 95 mm deep
        }
        if (withCable) {
            ASSERT_NO_FATAL_FAILURE(equipmenttest::DrawCable(
                &doc, db, {"K1", "SW", "Out 1", swLocation, "NL-S2428P", "AMP", "In 1", ampLocation, "VMX-88"}, 500));
        }
        if (withRack) {
            // Rack R2: front view from x -24.13, side view (60 wide) from x 170,
            // both frames from y -184.8.
            dolvi::fixtures::RackFixture rack;
            rack.name = "R2";
            dolvi::fixtures::placeBlock(db, dolvi::fixtures::rackViewBlock(rack), AcGePoint3d(0, 0, 0));
            rack.side = "Side";
            dolvi::fixtures::placeBlock(db, dolvi::fixtures::rackViewBlock(rack), AcGePoint3d(200, 0, 0));
            if (withRear) {
                rack.side = "Rear";
                dolvi::fixtures::placeBlock(db, dolvi::fixtures::rackViewBlock(rack), AcGePoint3d(100, 0, 0));
            }
        }
        ASSERT_EQ(dolvihost::dxf::save(db, dir.filePath("fixture.dxf")), QString());
        hostsdk::testing::reset();
    }

    bool RunScript(const QString& script, QString& output)
    {
        return dolvi::e2e::runHost(dir, QStringLiteral("racks.script"), script,
                                   {"--open", dir.filePath("fixture.dxf"), "--save-as", dir.filePath("result.dxf"),
                                    "--echo"},
                                   output);
    }

    // Runs `script` and reads the saved drawing with ezdxf into `doc`.
    ::testing::AssertionResult RunAndInspect(const QString& script, QString& output, QJsonObject& doc)
    {
        if (!RunScript(script, output))
            return ::testing::AssertionFailure() << output.toStdString();
        return InspectSaved(dir.filePath("result.dxf"), doc);
    }

    QString amp, sw, tx, rx;
    bool withRack = false;
    // A rear view of R2 beside its front and side views; two shallow extenders.
    bool withRear = false, withExtenders = false;
    // What the fixture's devices stand at, whether the switcher has a second
    // block, and whether cable K1 runs from the switcher to the amplifier.
    QString ampLocation = "Hall", swLocation = "Hall";
    bool swTwice = false, withCable = false;
};

TEST_F(RacksE2e, DrawRackThenFillItThroughTheWindows)
{
    const QString script = QStringLiteral(
                               "command DrawRack\n"
                               "wait shown Racks\n"
                               "type Racks RackNameTextBox \"R1\"\n"
                               "set Racks RackUnitsTextBox 42\n"
                               "set Racks RackDepthTextBox 600\n"
                               "click Racks RackDrawFrontBtn\n"
                               "move 5,5\n"
                               "point 0,0\n"
                               "wait shown Racks\n"
                               "click Racks RackDrawSideBtn\n"
                               "point 100,0\n"
                               "wait shown Racks\n"
                               "tab Racks tabWidget \"Rack Elevations\"\n"
                               "click Racks FillRackBtn\n"
                               "wait closed Racks\n") +
                           FillRackSteps("R1", 3, {"Front on", "Side on"}, amp + " " + sw) + "transcript\n";
    QString output;
    QJsonObject doc;
    ASSERT_TRUE(RunAndInspect(script, output, doc));
    EXPECT_TRUE(output.contains("\n2 items drawn into rack R1 from unit 3.\n")) << output.toStdString();

    // AMP (2 units) from unit 3, SW (1 unit) above it.
    const QString ampAt = "R1, Unit 3, FRONT";
    const QString swAt = "R1, Unit 5, FRONT";

    const ReferencesByKind refs = SortReferences(doc["modelspace"].toArray());
    EXPECT_EQ(refs.rackViews, QStringList({"R1_1 R1 FRONT 42", "R1_2 R1 SIDE 42"}));
    EXPECT_EQ(refs.inRack, QStringList({"AMP_1 AMP " + ampAt, "AMP_2 AMP " + ampAt, "SW_1 SW " + swAt,
                                   "SW_2 SW " + swAt}));
    EXPECT_EQ(refs.devices, QStringList({"AMP " + ampAt, "SW " + swAt}));
    // The front view's block: the frame's four lines and 43 unit ticks, 42 unit
    // numbers, the caption.
    QMap<QString, int> kinds;
    for (const auto& v : doc["blocks"].toObject()["R1_1"].toArray())
        ++kinds[v.toObject()["type"].toString()];
    EXPECT_EQ(kinds.value("LINE"), 47);
    EXPECT_EQ(kinds.value("ATTDEF"), 42 + 4);
    EXPECT_EQ(kinds.value("MTEXT"), 1);

    // The equipment list read back out of the saved drawing: each device once.
    hostsdk::testing::reset();
    QString error;
    AcDbDatabase* loaded = dolvihost::dxf::load(dir.filePath("result.dxf"), error);
    ASSERT_NE(loaded, nullptr) << error.toStdString();
    hostsdk::createDocument(dir.filePath("result.dxf"), loaded, true);
    QStringList rows;
    for (const EquipmentItem& row : EquipmentListMethods::GetEquipmentListFromDrawing())
        if (row.Type == "Device")
            rows << row.Sysname + " " + row.Location;
    EXPECT_EQ(rows, QStringList({"AMP " + ampAt, "SW " + swAt}));
    hostsdk::testing::reset();
}

// The rear view drawn from the window and filled "R": the item's outline sits
// at the frame's left as in the front view, and its location says REAR.
TEST_F(RacksE2e, RearViewDrawnAndFilled)
{
    const QString script = QStringLiteral(
                               "command DrawRack\n"
                               "wait shown Racks\n"
                               "type Racks RackNameTextBox \"R3\"\n"
                               "set Racks RackUnitsTextBox 24\n"
                               "set Racks RackDepthTextBox 600\n"
                               "click Racks RackDrawRearBtn\n"
                               "move 5,5\n"
                               "point 0,0\n"
                               "wait shown Racks\n"
                               "tab Racks tabWidget \"Rack Elevations\"\n"
                               "click Racks FillRackBtn\n"
                               "wait closed Racks\n") +
                           FillRackSteps("R3", 1, {"Front off", "Rear on", "Side off"}, amp);
    QString output;
    QJsonObject doc;
    ASSERT_TRUE(RunAndInspect(script, output, doc));
    const ReferencesByKind refs = SortReferences(doc["modelspace"].toArray());
    EXPECT_EQ(refs.rackViews, QStringList({"R3_1 R3 REAR 24"}));
    EXPECT_EQ(refs.inRack, QStringList({"AMP_1 AMP R3, Unit 1, REAR"}));
    EXPECT_EQ(refs.devices, QStringList({"AMP R3, Unit 1, REAR", "SW Hall"}));
    // The rear view's block: the frame's four lines and 25 unit ticks.
    int lines = 0;
    for (const auto& v : doc["blocks"].toObject()["R3_1"].toArray())
        lines += v.toObject()["type"].toString() == "LINE";
    EXPECT_EQ(lines, 4 + 25);
    // The item's name shows in the rear view (attribute flag 1: invisible).
    int names = 0;
    for (const auto& v : doc["modelspace"].toArray())
        for (const auto& a : v.toObject()["attribs"].toArray())
            if (v.toObject()["block"] == "AMP_1" && a.toObject()["tag"] == "SYSNAME") {
                ++names;
                EXPECT_EQ(a.toObject()["flags"].toInt() & 1, 0);
            }
    EXPECT_EQ(names, 1);
}

class DrawFreeE2e : public RacksE2e {
protected:
    void SetUp() override
    {
        withRack = true;
        RacksE2e::SetUp();
    }

    // Runs `script`, which drops the switcher 9 above the front frame's bottom
    // of R2; ezdxf finds it drawn at unit 3 in the front and the side views,
    // and nothing left of the dragged rectangle.
    void ExpectSwitchDrawnFreeAtUnit3(const QString& script)
    {
        QString output;
        QJsonObject doc;
        ASSERT_TRUE(RunAndInspect(script, output, doc));
        const ReferencesByKind refs = SortReferences(doc["modelspace"].toArray());
        EXPECT_EQ(refs.inRack, QStringList({"SW_1 SW R2, Unit 3, SIDE", "SW_2 SW R2, Unit 3, SIDE"}));
        EXPECT_EQ(refs.devices, QStringList({"AMP Hall", "SW R2, Unit 3, SIDE"}));
        for (const QString& block : doc["blocks"].toObject().keys())
            EXPECT_FALSE(block.startsWith("drawfree_temp_rectangle")) << block.toStdString();
    }
};

// "Draw Free" sends the command, which runs once the button's slot has
// returned: the device is dropped 9 above the front frame's bottom (unit 3) and
// also drawn into the side view; the dragged rectangle leaves nothing behind.
TEST_F(DrawFreeE2e, DrawFreeButtonPlacesADeviceIntoTheRack)
{
    const QString script = QStringLiteral(
                               "command DrawRack\n"
                               "wait shown Racks\n"
                               "tab Racks tabWidget \"Rack Elevations\"\n"
                               "click Racks DrawFreeBtn\n"
                               "pick %1\n"
                               "move 0,0\n"
                               "point -20,-175.8\n"
                               "wait shown Racks\n"
                               "close Racks\n"
                               "wait closed Racks\n")
                               .arg(sw);
    ASSERT_NO_FATAL_FAILURE(ExpectSwitchDrawnFreeAtUnit3(script));
}

// The same placement from the command line, without the rack window.
TEST_F(DrawFreeE2e, DrawFreeCommandPlacesADeviceIntoTheRack)
{
    ASSERT_NO_FATAL_FAILURE(ExpectSwitchDrawnFreeAtUnit3(QStringLiteral("command DrawFree\n"
                                                                        "pick %1\n"
                                                                        "move 0,0\n"
                                                                        "point -20,-175.8\n")
                                                             .arg(sw)));
}

// ---------------------------------------------------------------- what a rack refuses

// A placement through the Racks window that the rack refuses: the script's
// steps after the window shows its "Rack Elevations" tab ("@AMP" stands for
// the amplifier's handle, "@SW" for the switcher's), the refusal on the
// command line, and what the saved drawing then holds of the rack's items and
// of the devices.
struct RackRefusalCase {
    const char* name;
    const char* steps;
    const char* says;  // lines printed in this order
    QStringList inRack, devices;
};
void PrintTo(const RackRefusalCase& c, std::ostream* os)
{
    *os << c.name;
}

class RackRefusalE2e : public DrawFreeE2e, public ::testing::WithParamInterface<RackRefusalCase> {};

// Nothing of the refused item is drawn or recorded (before, a free drop
// recorded "Unit 0" or a unit past the top with its outline outside the frame,
// and an item dropped or filled onto taken units was drawn over the other one,
// both then claiming the units); what was placed before stays.
TEST_P(RackRefusalE2e, NothingIsDrawnOrRecorded)
{
    const RackRefusalCase& c = GetParam();
    const QString script = QStringLiteral("command DrawRack\n"
                                          "wait shown Racks\n"
                                          "tab Racks tabWidget \"Rack Elevations\"\n") +
                           QString::fromUtf8(c.steps).replace("@AMP", amp).replace("@SW", sw);
    QString output;
    QJsonObject doc;
    ASSERT_TRUE(RunAndInspect(script, output, doc));
    // Each line of the refusal, in order.
    qsizetype at = 0;
    for (const QString& line : QString::fromUtf8(c.says).split('\n')) {
        at = output.indexOf(line, at);
        ASSERT_GE(at, 0) << line.toStdString() << "\n" << output.toStdString();
    }
    const ReferencesByKind refs = SortReferences(doc["modelspace"].toArray());
    EXPECT_EQ(refs.inRack, c.inRack) << refs.inRack.join("|").toStdString();
    EXPECT_EQ(refs.devices, c.devices) << refs.devices.join("|").toStdString();
    EXPECT_EQ(refs.rackViews, QStringList({"R2_1 R2 FRONT 42", "R2_2 R2 SIDE 42"}));
    for (const QString& block : doc["blocks"].toObject().keys()) {
        EXPECT_FALSE(block.startsWith("drawfree_temp_rectangle")) << block.toStdString();
        EXPECT_FALSE(block.startsWith("AMP_")) << block.toStdString();
    }
}

// A device dropped freely into R2's front view at the height y, through the
// window's "Draw Free" button; the window comes back after the drop.
#define DROP(handle, y) \
    "click Racks DrawFreeBtn\npick " handle "\nmove 0,0\npoint -20," y "\nwait shown Racks\n"
#define CLOSE "close Racks\nwait closed Racks\n"

const RackRefusalCase kRackRefusals[] = {
    // Its top would stand above unit 42: the drop 2 below the frame's top
    // rounds to unit 43.
    {"FreeDropAboveTheTop", DROP("@SW", "-2") CLOSE,
     "\"SW\" does not fit into rack \"R2\" from unit 43; it is not drawn.", {}, {"AMP Hall", "SW Hall"}},
    // Two units from unit 42: the second is past the top.
    {"FreeDropOfTwoUnitsAtTheTopUnit", DROP("@AMP", "-4.4") CLOSE,
     "\"AMP\" does not fit into rack \"R2\" from unit 42; it is not drawn.", {}, {"AMP Hall", "SW Hall"}},
    // Below the frame: unit 0.
    {"FreeDropBelowUnit1", DROP("@SW", "-187.1") CLOSE,
     "\"SW\" does not fit into rack \"R2\" from unit 0; it is not drawn.", {}, {"AMP Hall", "SW Hall"}},
    // The amplifier dropped at unit 2 would take units 2-3, where the switcher is.
    {"FreeDropOntoAnotherItem", DROP("@SW", "-175.8") DROP("@AMP", "-180.2") CLOSE,
     "\"AMP\" would take units 2-3 of rack \"R2\", where \"SW\" is; it is not drawn.",
     {"SW_1 SW R2, Unit 3, SIDE", "SW_2 SW R2, Unit 3, SIDE"}, {"AMP Hall", "SW R2, Unit 3, SIDE"}},
    // The same through "Fill Rack" from unit 2 of the front view.
    {"FillOntoAnotherItem", DROP("@SW", "-175.8") R"(click Racks FillRackBtn
wait closed Racks
wait shown FillRack
choose FillRack RacksListView "R2"
choose FillRack StartUnitComboBox "2"
tick FillRack FrontViewCheckBox on
tick FillRack SideViewCheckBox off
click FillRack AddToRackBtn
pick @AMP
enter
wait closed FillRack
)",
     "\"AMP\" would take units 2-3 of rack \"R2\", where \"SW\" is; it is not drawn.\nNo item was drawn into rack R2.",
     {"SW_1 SW R2, Unit 3, SIDE", "SW_2 SW R2, Unit 3, SIDE"}, {"AMP Hall", "SW R2, Unit 3, SIDE"}},
};
#undef DROP
#undef CLOSE

INSTANTIATE_TEST_SUITE_P(Placements, RackRefusalE2e, ::testing::ValuesIn(kRackRefusals),
                         [](const ::testing::TestParamInfo<RackRefusalCase>& info) {
                             return std::string(info.param.name);
                         });

// ---------------------------------------------------------------- an item whose writes are refused

class FillRefusedWritesE2e : public DrawFreeE2e {
protected:
    void SetUp() override
    {
        withCable = true;
        DrawFreeE2e::SetUp();
    }
};

// The switcher's block is held by another application: the fill through the
// window draws the amplifier whole (its block, its in-rack drawing, its cable
// end) and nothing of the switcher, and says so. Before, the switcher was
// drawn too and both cable ends moved while both blocks kept "Hall".
TEST_F(FillRefusedWritesE2e, TheRefusedItemIsLeftWholeAndTheOtherDrawn)
{
    const QString script = QStringLiteral("refuse %1\n"
                                          "command DrawRack\n"
                                          "wait shown Racks\n"
                                          "tab Racks tabWidget \"Rack Elevations\"\n"
                                          "click Racks FillRackBtn\n"
                                          "wait closed Racks\n")
                               .arg(sw) +
                           FillRackSteps("R2", 3, {"Front on"}, amp + " " + sw);
    QString output;
    QJsonObject doc;
    ASSERT_TRUE(RunAndInspect(script, output, doc));
    EXPECT_TRUE(output.contains("\"SW\" is not drawn into rack \"R2\": the block of \"SW\": it is in use elsewhere.\n"))
        << output.toStdString();
    EXPECT_TRUE(output.contains("\n1 item drawn into rack R2 from unit 3.\n")) << output.toStdString();
    EXPECT_FALSE(output.contains("Nothing was changed")) << output.toStdString();

    const ReferencesByKind refs = SortReferences(doc["modelspace"].toArray());
    EXPECT_EQ(refs.inRack, QStringList({"AMP_1 AMP R2, Unit 3, FRONT"}));
    EXPECT_EQ(refs.devices, QStringList({"AMP R2, Unit 3, FRONT", "SW Hall"}));
    for (const QString& block : doc["blocks"].toObject().keys())
        EXPECT_FALSE(block.startsWith("SW_")) << block.toStdString();
    const QStringList ends = HdmiCableEnds(doc);
    EXPECT_EQ(ends, QStringList({"SW|HDMI|Out 1||Hall|NL-S2428P", "AMP|HDMI|In 1||R2, Unit 3, FRONT|VMX-88",
                                 "SW|HDMI|Out 1||Hall|NL-S2428P", "AMP|HDMI|In 1||R2, Unit 3, FRONT|VMX-88"}))
        << ends.join("\n").toStdString();
}

// ---------------------------------------------------------------- front and rear in depth

class DepthE2e : public DrawFreeE2e {
protected:
    void SetUp() override
    {
        withRear = true;
        withExtenders = true;
        DrawFreeE2e::SetUp();
    }
};

// A 95 mm transmitter filled "Front + Side" and a 95 mm receiver filled "Rear +
// Side" at unit 3 of the 600 mm rack: their side outlines do not meet, so both
// are drawn. Before, the receiver was refused as taking the transmitter's unit.
TEST_F(DepthE2e, ShallowItemsFrontAndRearShareAUnit)
{
    const QString script = "command FillRack\n" + FillRackSteps("R2", 3, {"Front on", "Rear off", "Side on"}, tx) +
                           "command FillRack\n" + FillRackSteps("R2", 3, {"Front off", "Rear on", "Side on"}, rx);
    QString output;
    QJsonObject doc;
    ASSERT_TRUE(RunAndInspect(script, output, doc));
    EXPECT_EQ(output.count("\n1 item drawn into rack R2 from unit 3.\n"), 2) << output.toStdString();
    const ReferencesByKind refs = SortReferences(doc["modelspace"].toArray());
    EXPECT_EQ(refs.inRack, QStringList({"TX_1 TX R2, Unit 3, FRONT", "TX_2 TX R2, Unit 3, FRONT",
                                        "RX_1 RX R2, Unit 3, REAR", "RX_2 RX R2, Unit 3, REAR"}));
    EXPECT_EQ(refs.devices,
              QStringList({"AMP Hall", "SW Hall", "TX R2, Unit 3, FRONT", "RX R2, Unit 3, REAR"}));
}

// ---------------------------------------------------------------- a drop outside every rack

class OutsideRacksE2e : public DrawFreeE2e {
protected:
    void SetUp() override
    {
        swLocation = "Hall 1";
        ampLocation = "R2, Unit 3, FRONT";
        swTwice = true;
        withCable = true;
        DrawFreeE2e::SetUp();
    }
};

// Dropped outside every rack, the switcher keeps the room the user typed on
// both its blocks and its cable end (before, the drop emptied it), while the
// amplifier's place in rack R2, which the drawing holds, is emptied on its
// block and its cable end.
TEST_F(OutsideRacksE2e, KeepsARoomAndEmptiesARackLocation)
{
    const QString script = QStringLiteral("command DrawRack\n"
                                          "wait shown Racks\n"
                                          "tab Racks tabWidget \"Rack Elevations\"\n"
                                          "click Racks DrawFreeBtn\npick %2\nmove 0,0\npoint 600,600\nwait shown Racks\n"
                                          "click Racks DrawFreeBtn\npick %1\nmove 0,0\npoint 600,700\nwait shown Racks\n"
                                          "close Racks\nwait closed Racks\n")
                               .arg(amp, sw);
    QString output;
    QJsonObject doc;
    ASSERT_TRUE(RunAndInspect(script, output, doc));
    const ReferencesByKind refs = SortReferences(doc["modelspace"].toArray());
    EXPECT_EQ(refs.devices, QStringList({"AMP ", "SW Hall 1", "SW Hall 1"})) << refs.devices.join("|").toStdString();
    const QStringList ends = HdmiCableEnds(doc);
    EXPECT_EQ(ends, QStringList({"SW|HDMI|Out 1||Hall 1|NL-S2428P", "AMP|HDMI|In 1|||VMX-88",
                                 "SW|HDMI|Out 1||Hall 1|NL-S2428P", "AMP|HDMI|In 1|||VMX-88"}))
        << ends.join("\n").toStdString();
}

// ---------------------------------------------------------------- a whole fill, pinned

class FillDumpE2e : public DrawFreeE2e {
protected:
    void SetUp() override
    {
        withRear = true;
        withExtenders = true;
        withCable = true;
        swTwice = true;
        DrawFreeE2e::SetUp();
    }
};

// Four items (one with two blocks, two with a cable between them) filled into
// the front, rear and side views of R2, then the receiver and the amplifier
// filled into the front view again: the receiver is refused (the amplifier's
// earlier drawing takes unit 1), the amplifier replaces its three drawings by
// one. The property dump of the saved drawing and the fill's messages are kept
// under tests/e2e/golden: whatever a change to the fill's reading or writing
// does, the drawing it leaves must stay the same, handle for handle.
TEST_F(FillDumpE2e, TheDrawingOfTwoFillsStaysTheSame)
{
    const QString script = "command FillRack\n" +
                           FillRackSteps("R2", 1, {"Front on", "Rear on", "Side on"},
                                         amp + " " + sw + " " + tx + " " + rx) +
                           "command FillRack\n" +
                           FillRackSteps("R2", 1, {"Front on", "Rear off", "Side off"}, rx + " " + amp) +
                           "transcript\n";
    QString output;
    ASSERT_TRUE(RunScript(script, output)) << output.toStdString();
    hostsdk::testing::reset();
    QString error;
    std::unique_ptr<AcDbDatabase> saved(dolvihost::dxf::load(dir.filePath("result.dxf"), error));
    ASSERT_NE(saved, nullptr) << error.toStdString();
    // The fill's own lines of the command line, in their order.
    QStringList said;
    for (const QString& line : output.split('\n'))
        if (line.contains(" drawn into rack ") || line.contains(" is not drawn") || line.contains("it is not drawn")
            || line.contains("Operation"))
            said << line;
    const QString actual = said.join('\n') + "\n----\n" + dolvihost::dumpDrawing(saved.get());
    dolvi::fixtures::ExpectSameAsKept(actual,
                                      QStringLiteral(DOLVI_SOURCE_DIR "/tests/e2e/golden/fill_rack_two_fills.txt"),
                                      QStringLiteral(DOLVI_BINARY_DIR "/fill_rack_two_fills.actual.txt"));
}

// ---------------------------------------------------------------- a rack deleted with what is drawn in it

// Rack R1 (front, rear and side views) and rack R10 (front view); AMP, GW, DSP
// and SW at "Hall", cables C1 DSP -> AMP and C3 AMP -> DSP. The script first
// fills AMP (front and side) and GW (rear and side) into R1 and SW into R10.
class RackDeleteE2e : public dolvi::e2e::DemoLibraryTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(DemoLibraryTest::SetUp());
        AcApDocument& doc = hostsdk::testing::newDocument(dir.filePath("fixture.dxf"));
        AcDbDatabase* db = doc.database();
        {
            hostsdk::testing::TestLock lock(&doc);
            double x = 0;
            auto place = [&](const QString& sysname, const QString& manuf, const QString& mod) {
                const AcDbObjectId id = dolvi::fixtures::placeBlock(
                    db, dolvi::fixtures::deviceBlock(dolvi::fixtures::hdmiDevice(sysname, manuf, mod)),
                    AcGePoint3d(x, 300, 0));
                x += 100;
                return id;
            };
            amp = Hex(place("AMP", "Vireo", "VMX-88"));  // 2 units
            const AcDbObjectId gwBlock = place("GW", "Northlake", "NL-S2428P");
            gw = Hex(gwBlock);
            gwLocation = Hex(equipmenttest::AttributeTagged(gwBlock, L"LOCATION"));
            dsp = Hex(place("DSP", "Vireo", "VF-TX1"));
            sw = Hex(place("SW", "Vireo", "VF-RX1"));
            dolvi::fixtures::RackFixture rack;
            x = 0;
            for (const char* side : {"Front", "Rear", "Side"}) {
                rack.side = side;
                dolvi::fixtures::placeBlock(db, dolvi::fixtures::rackViewBlock(rack), AcGePoint3d(x, 0, 0));
                x += 100;
            }
            rack.name = "R10";
            rack.side = "Front";
            dolvi::fixtures::placeBlock(db, dolvi::fixtures::rackViewBlock(rack), AcGePoint3d(400, 0, 0));
            if (withHallRack) {
                rack.name = "R1 Hall";
                x = 600;
                for (const char* side : {"Front", "Rear"}) {
                    rack.side = side;
                    dolvi::fixtures::placeBlock(db, dolvi::fixtures::rackViewBlock(rack), AcGePoint3d(x, 0, 0));
                    x += 100;
                }
            }
        }
        ASSERT_NO_FATAL_FAILURE(equipmenttest::DrawCable(
            &doc, db, {"C1", "DSP", "Out 1", "Hall", "VF-TX1", "AMP", "In 1", "Hall", "VMX-88"}, 500));
        ASSERT_NO_FATAL_FAILURE(equipmenttest::DrawCable(
            &doc, db, {"C3", "AMP", "Out 1", "Hall", "VMX-88", "DSP", "In 1", "Hall", "VF-TX1"}, 600));
        ASSERT_EQ(dolvihost::dxf::save(db, dir.filePath("fixture.dxf")), QString());
        hostsdk::testing::reset();
    }

    QString Fills() const
    {
        return "command FillRack\n" + FillRackSteps("R1", 3, {"Front on", "Rear off", "Side on"}, amp) +
               "command FillRack\n" + FillRackSteps("R1", 6, {"Front off", "Rear on", "Side on"}, gw) +
               "command FillRack\n" + FillRackSteps("R10", 1, {"Front on", "Rear off", "Side off"}, sw);
    }

    // The schemes manager's delete of the rows, answered; then the equipment list exported.
    QString Delete(const QString& first, const QString& more = QString()) const
    {
        QString steps = QStringLiteral("command SchemesManager\nwait shown SchemesManager\n"
                                       "choose SchemesManager EquipmentListTable \"%1\"\n")
                            .arg(first);
        if (!more.isEmpty())
            steps += QStringLiteral("extend SchemesManager EquipmentListTable \"%1\"\n").arg(more);
        return steps + QStringLiteral("menu SchemesManager EquipmentListTable \"%1\"\n"
                                      "trigger \"Delete\"\n"
                                      "answer \"Yes\"\n"
                                      "click SchemesManager ExportEquip_BTN\n"
                                      "file \"%2\"\n"
                                      "close SchemesManager\n"
                                      "wait closed SchemesManager\n")
                           .arg(first, dir.filePath("equipment.xlsx"));
    }

    bool Run(const QString& script, const QString& open, const QString& saveAs, QString& output)
    {
        return dolvi::e2e::runHost(dir, QStringLiteral("delete.script"), script,
                                   {"--open", dir.filePath(open), "--save-as", dir.filePath(saveAs)}, output);
    }

    // "AMP=<location>" for each row of the exported equipment list.
    ::testing::AssertionResult ExportedLocations(QStringList& rows)
    {
        QString problem;
        const QJsonObject book = dolvi::fixtures::inspectWithOpenpyxl(dir.filePath("equipment.xlsx"), problem);
        if (book.isEmpty())
            return ::testing::AssertionFailure() << problem.toStdString();
        const QJsonArray sheet = book["sheet"].toObject()["Equipment"].toObject()["rows"].toArray();
        if (sheet.isEmpty())
            return ::testing::AssertionFailure() << "no rows";
        QStringList header;
        for (const auto& cell : sheet[0].toArray())
            header << cell.toObject()["value"].toString();
        const qsizetype sysname = header.indexOf("Sysname");
        const qsizetype location = header.indexOf("Location");
        if (sysname < 0 || location < 0)
            return ::testing::AssertionFailure() << header.join("|").toStdString();
        rows.clear();
        for (qsizetype i = 1; i < sheet.size(); ++i) {
            const QJsonArray cells = sheet[i].toArray();
            rows << cells[sysname].toObject()["value"].toString() + "=" +
                        cells[location].toObject()["value"].toVariant().toString();
        }
        rows.sort();
        return ::testing::AssertionSuccess();
    }

    QString amp, gw, dsp, sw, gwLocation;
    // A rack "R1 Hall" (front and rear views) beside R1, whose name begins with R1's.
    bool withHallRack = false;
};

QStringList Sorted(QStringList list)
{
    list.sort();
    return list;
}

// Yes to the question takes R1's views and the drawings of AMP and GW in it,
// and empties their locations on their blocks, at their cable ends and in the
// export; R10 and SW stay as they were, DSP's ends too. Before, the drawings
// stayed on the empty paper and AMP and GW kept R1's places.
TEST_F(RackDeleteE2e, ARackDeletedTakesWhatIsDrawnInIt)
{
    QString output;
    ASSERT_TRUE(Run(Fills() + Delete("R1"), "fixture.dxf", "result.dxf", output)) << output.toStdString();
    EXPECT_TRUE(output.contains("Delete R1 from the drawing? It has no cables. AMP and GW are drawn in it: their "
                                "drawings in the rack go and their location is cleared. -> Yes"))
        << output.toStdString();
    QJsonObject doc;
    ASSERT_TRUE(InspectSaved(dir.filePath("result.dxf"), doc));
    const ReferencesByKind refs = SortReferences(doc["modelspace"].toArray());
    EXPECT_EQ(refs.rackViews, QStringList({"R10_1 R10 FRONT 42"})) << output.toStdString();
    EXPECT_EQ(refs.inRack, QStringList({"SW_1 SW R10, Unit 1, FRONT"}));
    EXPECT_EQ(refs.devices, QStringList({"AMP ", "GW ", "DSP Hall", "SW R10, Unit 1, FRONT"}));
    EXPECT_EQ(Sorted(HdmiCableEnds(doc)),
              Sorted({"DSP|HDMI|Out 1||Hall|VF-TX1", "AMP|HDMI|In 1|||VMX-88", "DSP|HDMI|Out 1||Hall|VF-TX1",
                      "AMP|HDMI|In 1|||VMX-88", "AMP|HDMI|Out 1|||VMX-88", "DSP|HDMI|In 1||Hall|VF-TX1",
                      "AMP|HDMI|Out 1|||VMX-88", "DSP|HDMI|In 1||Hall|VF-TX1"}));
    QStringList exported;
    ASSERT_TRUE(ExportedLocations(exported));
    EXPECT_EQ(exported, QStringList({"AMP=", "DSP=Hall", "GW=", "R10=", "SW=R10, Unit 1, FRONT"}))
        << exported.join("|").toStdString();
}

// Deleted with the rack, AMP goes whole with its cables; the question names
// only GW, which leaves the rack.
TEST_F(RackDeleteE2e, ADeviceDeletedWithItsRackIsNotNamed)
{
    QString output;
    ASSERT_TRUE(Run(Fills() + Delete("R1", "AMP"), "fixture.dxf", "result.dxf", output)) << output.toStdString();
    EXPECT_TRUE(output.contains("Delete 2 items and their 2 cables from the drawing? GW is drawn in it: its drawings "
                                "in the rack go and its location is cleared. -> Yes"))
        << output.toStdString();
    QJsonObject doc;
    ASSERT_TRUE(InspectSaved(dir.filePath("result.dxf"), doc));
    const ReferencesByKind refs = SortReferences(doc["modelspace"].toArray());
    EXPECT_EQ(refs.rackViews, QStringList({"R10_1 R10 FRONT 42"}));
    EXPECT_EQ(refs.inRack, QStringList({"SW_1 SW R10, Unit 1, FRONT"}));
    EXPECT_EQ(refs.devices, QStringList({"GW ", "DSP Hall", "SW R10, Unit 1, FRONT"}));
    EXPECT_TRUE(HdmiCableEnds(doc).isEmpty()) << HdmiCableEnds(doc).join("\n").toStdString();
}

// GW's LOCATION held elsewhere: the delete changes nothing, R1 included, and
// says which object stopped it.
TEST_F(RackDeleteE2e, ARefusedLocationLeavesTheWholeDrawing)
{
    QString output;
    ASSERT_TRUE(Run(Fills(), "fixture.dxf", "filled.dxf", output)) << output.toStdString();
    ASSERT_TRUE(Run("refuse " + gwLocation + "\n" +
                        QString(Delete("R1")).replace("answer \"Yes\"\n", "answer \"Yes\"\nanswer \"OK\"\n"),
                    "filled.dxf", "result.dxf", output))
        << output.toStdString();
    EXPECT_TRUE(output.contains("Nothing was changed: the drawing refuses to change")) << output.toStdString();
    EXPECT_TRUE(output.contains("The attribute LOCATION of \"GW\": it is in use elsewhere")) << output.toStdString();
    QJsonObject filled, result;
    ASSERT_TRUE(InspectSaved(dir.filePath("filled.dxf"), filled));
    ASSERT_TRUE(InspectSaved(dir.filePath("result.dxf"), result));
    const ReferencesByKind refs = SortReferences(result["modelspace"].toArray());
    EXPECT_EQ(refs.rackViews.size(), 4) << refs.rackViews.join("|").toStdString();
    EXPECT_EQ(refs.devices, QStringList({"AMP R1, Unit 3, FRONT", "GW R1, Unit 6, REAR", "DSP Hall",
                                         "SW R10, Unit 1, FRONT"}));
    EXPECT_EQ(result["modelspace"], filled["modelspace"]);
    QStringList exported;
    ASSERT_TRUE(ExportedLocations(exported));
    EXPECT_EQ(exported, QStringList({"AMP=R1, Unit 3, FRONT", "DSP=Hall", "GW=R1, Unit 6, REAR", "R10=", "R1=",
                                     "SW=R10, Unit 1, FRONT"}))
        << exported.join("|").toStdString();
}

// ---------------------------------------------------------------- a rack whose name begins another's

// Rack "R1 Hall" beside R1; AMP filled into R1 (front and side) and DSP into
// "R1 Hall" at unit 3, rear only.
class RackNamePrefixE2e : public RackDeleteE2e {
protected:
    RackNamePrefixE2e() { withHallRack = true; }

    QString HallFills() const
    {
        return "command FillRack\n" + FillRackSteps("R1", 3, {"Front on", "Rear off", "Side on"}, amp) +
               "command FillRack\n" + FillRackSteps("R1 Hall", 3, {"Front off", "Rear on", "Side off"}, dsp);
    }

    // R1 renamed RX in the schemes manager, then the equipment list exported.
    QString RenameR1() const
    {
        return QStringLiteral("command SchemesManager\nwait shown SchemesManager\n"
                              "choose SchemesManager EquipmentListTable \"R1\"\n"
                              "menu SchemesManager EquipmentListTable \"R1\"\n"
                              "trigger \"Rename\"\n"
                              "type CheckUniqueNameMultiple SysnameTextBox \"RX\"\n"
                              "type CheckUniqueNameMultiple NumberTextBox \"\"\n"
                              "click CheckUniqueNameMultiple pushButton_2\n"
                              "click SchemesManager ExportEquip_BTN\n"
                              "file \"%1\"\n"
                              "close SchemesManager\n"
                              "wait closed SchemesManager\n")
            .arg(dir.filePath("equipment.xlsx"));
    }
};

// Renaming R1 to RX moves AMP, which stands in R1, and nothing of "R1 Hall":
// DSP's block, its drawing in the rear view and both ends of its cables keep
// "R1 Hall, Unit 3, REAR". Deleting "R1 Hall" afterwards names DSP, takes its
// drawing and empties its location. Before, the rename wrote "RX Hall" into
// DSP's locations, and the delete then neither named DSP nor took its drawing.
TEST_F(RackNamePrefixE2e, ARackRenameMovesOnlyThatRacksDevices)
{
    const auto joined = [](const QStringList& list) { return Sorted(list).join("|").toStdString(); };
    QString output;
    ASSERT_TRUE(Run(HallFills() + RenameR1(), "fixture.dxf", "renamed.dxf", output)) << output.toStdString();
    QJsonObject doc;
    ASSERT_TRUE(InspectSaved(dir.filePath("renamed.dxf"), doc));
    ReferencesByKind refs = SortReferences(doc["modelspace"].toArray());
    EXPECT_EQ(joined(refs.rackViews), joined({"R1_1 RX FRONT 42", "R1_2 RX REAR 42", "R1_3 RX SIDE 42",
                                              "R10_1 R10 FRONT 42", "R1 Hall_1 R1 Hall FRONT 42",
                                              "R1 Hall_2 R1 Hall REAR 42"}));
    EXPECT_EQ(joined(refs.inRack), joined({"AMP_1 AMP RX, Unit 3, FRONT", "AMP_2 AMP RX, Unit 3, FRONT",
                                           "DSP_1 DSP R1 Hall, Unit 3, REAR"}));
    EXPECT_EQ(joined(refs.devices),
              joined({"AMP RX, Unit 3, FRONT", "GW Hall", "DSP R1 Hall, Unit 3, REAR", "SW Hall"}));
    EXPECT_EQ(joined(HdmiCableEnds(doc)),
              joined({"DSP|HDMI|Out 1||R1 Hall, Unit 3, REAR|VF-TX1", "AMP|HDMI|In 1||RX, Unit 3, FRONT|VMX-88",
                      "DSP|HDMI|Out 1||R1 Hall, Unit 3, REAR|VF-TX1", "AMP|HDMI|In 1||RX, Unit 3, FRONT|VMX-88",
                      "AMP|HDMI|Out 1||RX, Unit 3, FRONT|VMX-88", "DSP|HDMI|In 1||R1 Hall, Unit 3, REAR|VF-TX1",
                      "AMP|HDMI|Out 1||RX, Unit 3, FRONT|VMX-88", "DSP|HDMI|In 1||R1 Hall, Unit 3, REAR|VF-TX1"}));
    QStringList exported;
    ASSERT_TRUE(ExportedLocations(exported));
    EXPECT_EQ(joined(exported), joined({"AMP=RX, Unit 3, FRONT", "DSP=R1 Hall, Unit 3, REAR", "GW=Hall", "R1 Hall=",
                                        "R10=", "RX=", "SW=Hall"}));

    ASSERT_TRUE(QFile::remove(dir.filePath("equipment.xlsx")));
    ASSERT_TRUE(Run(Delete("R1 Hall"), "renamed.dxf", "result.dxf", output)) << output.toStdString();
    EXPECT_TRUE(output.contains("Delete R1 Hall from the drawing? It has no cables. DSP is drawn in it: its drawings "
                                "in the rack go and its location is cleared. -> Yes"))
        << output.toStdString();
    ASSERT_TRUE(InspectSaved(dir.filePath("result.dxf"), doc));
    refs = SortReferences(doc["modelspace"].toArray());
    EXPECT_EQ(joined(refs.rackViews),
              joined({"R1_1 RX FRONT 42", "R1_2 RX REAR 42", "R1_3 RX SIDE 42", "R10_1 R10 FRONT 42"}));
    EXPECT_EQ(joined(refs.inRack), joined({"AMP_1 AMP RX, Unit 3, FRONT", "AMP_2 AMP RX, Unit 3, FRONT"}));
    EXPECT_EQ(joined(refs.devices), joined({"AMP RX, Unit 3, FRONT", "GW Hall", "DSP ", "SW Hall"}));
    EXPECT_EQ(joined(HdmiCableEnds(doc)),
              joined({"DSP|HDMI|Out 1|||VF-TX1", "AMP|HDMI|In 1||RX, Unit 3, FRONT|VMX-88", "DSP|HDMI|Out 1|||VF-TX1",
                      "AMP|HDMI|In 1||RX, Unit 3, FRONT|VMX-88", "AMP|HDMI|Out 1||RX, Unit 3, FRONT|VMX-88",
                      "DSP|HDMI|In 1|||VF-TX1", "AMP|HDMI|Out 1||RX, Unit 3, FRONT|VMX-88",
                      "DSP|HDMI|In 1|||VF-TX1"}));
    ASSERT_TRUE(ExportedLocations(exported));
    EXPECT_EQ(joined(exported), joined({"AMP=RX, Unit 3, FRONT", "DSP=", "GW=Hall", "R10=", "RX=", "SW=Hall"}));
}

}  // namespace

}  // namespace test_e2e_racks
