// "DrawRack" and "FillRack" from start to end in the host program, on a drawing
// holding two placed devices: the rack window draws the front and side views of
// a rack from the fields the script sets, its "Fill Rack" button sends the
// command that opens the fill-rack window, and that window fills the rack with
// the two devices the script picks. The saved drawing is read by an independent
// DXF reader, and the equipment list read back out of it shows each device once
// with its rack location.
#include "demolibrary.h"
#include "drawingbuilders.h"
#include "ezdxf.h"
#include "e2e_support.h"
#include "testenv.h"

#include "Classes/EquipmentList/EquipmentListMethods.h"
#include "DxfFile.h"

#include <hostsdk/host.h>
#include <hostsdk/testing.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using dolvi::e2e::Hex;
using dolvi::e2e::InspectSaved;
using dolvi::e2e::ReferencesByKind;
using dolvi::e2e::SortReferences;

using dolvi::fixtures::ezdxfAvailable;

class RacksE2e : public dolvi::e2e::DemoLibraryTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(DemoLibraryTest::SetUp());
        AcApDocument& doc = hostsdk::testing::newDocument(dir.filePath("fixture.dxf"));
        AcDbDatabase* db = doc.database();
        auto place = [db](const QString& sysname, const QString& manuf, const QString& mod, double x) {
            dolvi::fixtures::DeviceFixture d;
            d.sysname = sysname;
            d.manuf = manuf;
            d.mod = mod;
            d.location = "Hall";
            d.inputs = {{"VideoD", "HDMI", "In", 1, false}};
            return dolvi::fixtures::placeBlock(db, dolvi::fixtures::deviceBlock(d), AcGePoint3d(x, 300, 0));
        };
        amp = Hex(place("AMP", "Vireo", "VMX-88", 0));        // 2 units
        sw = Hex(place("SW", "Northlake", "NL-S2428P", 100));  // 1 unit
        if (withRack) {
            // Rack R2: front view from x -24.13, side view (60 wide) from x 170,
            // both frames from y -184.8.
            dolvi::fixtures::RackFixture rack;
            rack.name = "R2";
            dolvi::fixtures::placeBlock(db, dolvi::fixtures::rackViewBlock(rack), AcGePoint3d(0, 0, 0));
            rack.side = "Side";
            dolvi::fixtures::placeBlock(db, dolvi::fixtures::rackViewBlock(rack), AcGePoint3d(200, 0, 0));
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

    QString amp, sw;
    bool withRack = false;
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
                               "wait closed Racks\n"
                               "wait shown FillRack\n"
                               "choose FillRack RacksListView \"R1\"\n"
                               "choose FillRack StartUnitComboBox \"3\"\n"
                               "tick FillRack FrontViewCheckBox on\n"
                               "tick FillRack SideViewCheckBox on\n"
                               "click FillRack AddToRackBtn\n"
                               "pick %1 %2\n"
                               "enter\n"
                               "wait closed FillRack\n"
                               "transcript\n")
                               .arg(amp, sw);
    QString output;
    ASSERT_TRUE(RunScript(script, output)) << output.toStdString();
    EXPECT_TRUE(output.contains("\n2 items drawn into rack R1 from unit 3.\n")) << output.toStdString();

    // AMP (2 units) from unit 3, SW (1 unit) above it.
    const QString ampAt = "R1, Unit 3, FRONT";
    const QString swAt = "R1, Unit 5, FRONT";

    ASSERT_TRUE(ezdxfAvailable());
    QJsonObject doc;
    ASSERT_TRUE(InspectSaved(dir.filePath("result.dxf"), doc));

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
                               "wait closed Racks\n"
                               "wait shown FillRack\n"
                               "choose FillRack RacksListView \"R3\"\n"
                               "choose FillRack StartUnitComboBox \"1\"\n"
                               "tick FillRack FrontViewCheckBox off\n"
                               "tick FillRack RearViewCheckBox on\n"
                               "tick FillRack SideViewCheckBox off\n"
                               "click FillRack AddToRackBtn\n"
                               "pick %1\n"
                               "enter\n"
                               "wait closed FillRack\n")
                               .arg(amp);
    QString output;
    ASSERT_TRUE(RunScript(script, output)) << output.toStdString();

    ASSERT_TRUE(ezdxfAvailable());
    QJsonObject doc;
    ASSERT_TRUE(InspectSaved(dir.filePath("result.dxf"), doc));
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
        ASSERT_TRUE(RunScript(script, output)) << output.toStdString();

        ASSERT_TRUE(ezdxfAvailable());
        QJsonObject doc;
        ASSERT_TRUE(InspectSaved(dir.filePath("result.dxf"), doc));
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

}  // namespace
