// The README demo from start to end: the host program runs data/demo/demo.script
// as it stands, in a fresh folder with the demo library installed, the way
// scripts/demo.sh runs it. What it leaves there is read back by independent
// readers: ezdxf for the drawing (the three devices, the option rows, both
// cables, the rack with the switcher in it, the patch panel, the rename), and
// the picture of it; openpyxl for both exported workbooks.
#include "demolibrary.h"
#include "e2e_support.h"
#include "ezdxf.h"
#include "testenv.h"
#include "xlsxcheck.h"

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include "testpaths.h"

namespace test_e2e_demo {

namespace {

using dolvi::e2e::Attribs;
using dolvi::e2e::Columns;
using dolvi::e2e::InspectSaved;
using dolvi::e2e::RowsByHeader;
using dolvi::e2e::ReferencesByKind;
using dolvi::e2e::SortReferences;
using dolvi::fixtures::ezdxfAvailable;
using dolvi::fixtures::inspectWithOpenpyxl;

// One run of the demo script for the whole suite: it is the slow part, and
// every test reads a different part of what it left.
class DemoE2e : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir = new QTemporaryDir;
        ASSERT_TRUE(dir->isValid());
        ASSERT_TRUE(dolvi::testlib::installDemoLibrary());

        // The demo's file steps name their files relative to the working folder,
        // which scripts/demo.sh makes the output folder.
        output = new QString;
        succeeded = dolvi::e2e::runHostOnScriptFile(dir->path(), DOLVI_SOURCE_DIR "/data/demo/demo.script",
                                                    {"--new", "demo.dxf", "--save", "--render", "demo.png", "--echo"},
                                                    *output,
                                                    240000);
    }

    static void TearDownTestSuite()
    {
        delete dir;
        dir = nullptr;
        delete output;
        output = nullptr;
    }

    void SetUp() override { ASSERT_TRUE(succeeded) << (output ? output->toStdString() : std::string()); }

    static QTemporaryDir* dir;
    static QString* output;
    static bool succeeded;
};

QTemporaryDir* DemoE2e::dir = nullptr;
QString* DemoE2e::output = nullptr;
bool DemoE2e::succeeded = false;

TEST_F(DemoE2e, TheRunSaysWhatItDoesAndLeavesAPicture)
{
    EXPECT_TRUE(output->contains("Registered commands:")) << output->toStdString();
    EXPECT_TRUE(output->contains("saved")) << output->toStdString();
    // The picture shows the drawing: ink on white, not an empty page.
    const QImage picture(dir->filePath("demo.png"));
    ASSERT_FALSE(picture.isNull());
    int ink = 0;
    for (int y = 0; y < picture.height(); y += 2)
        for (int x = 0; x < picture.width(); x += 2)
            ink += qGray(picture.pixel(x, y)) < 128;
    EXPECT_GT(ink, 1000);
}

// The command line echoed as the demo runs: every prompt begins a line of its
// own, and a window's second corner does not repeat its prompt. Before, the
// marking prompts ran on after each other and after what came before them.
TEST_F(DemoE2e, EveryEchoedPromptStandsOnItsOwnLine)
{
    for (const char* prompt : {"Select the connectors on the output side and press Enter",
                               "Select the connectors on the input side and press Enter", "Select objects: "}) {
        const QString text = QString::fromUtf8(prompt);
        EXPECT_GE(output->count(text), 1) << prompt;
        EXPECT_EQ(output->count(text), output->count("\n" + text)) << prompt << " in\n" << output->toStdString();
        EXPECT_FALSE(output->contains(text + text)) << prompt;
    }
}

// The devices placed from the main window, renamed where the schemes manager
// renamed them, the switcher's location the rack's, its option's rows in its
// block; both cables' numbers at both ends and their end labels.
TEST_F(DemoE2e, TheDrawingHoldsTheDevicesAndTheCables)
{
    ASSERT_TRUE(ezdxfAvailable());
    QJsonObject doc;
    ASSERT_TRUE(InspectSaved(dir->filePath("demo.dxf"), doc));

    QStringList devices, cableNumbers, labels;
    for (const auto& v : doc["modelspace"].toArray()) {
        const QJsonObject e = v.toObject();
        const QMap<QString, QString> a = Attribs(e);
        if (e["type"] == "INSERT" && a.contains("SYSNAME") && !a.contains("RACK"))
            devices << e["block"].toString() + " " + a["SYSNAME"] + " " + a["LOCATION"];
        else if (e["type"] == "MTEXT" && e["xdata"].toObject().contains("KUVOMarkCablesReport"))
            cableNumbers << e["text"].toString();
        else if (e["type"] == "MTEXT" && e["xdata"].toObject().contains("KUVOAdvancedCabling"))
            labels << e["text"].toString();
    }
    EXPECT_EQ(devices, QStringList({"Vireo_VC-30X_1 CAM Stage", "Vireo_VMX-88_1 SW R1, Unit 3, FRONT",
                                    "Vireo_VD-55Q_1 SCREEN Hall"}));
    cableNumbers.sort();
    EXPECT_EQ(cableNumbers, QStringList({"C1", "C1", "C2", "C2"}));
    labels.sort();
    EXPECT_EQ(labels, QStringList({"CAM HDMI Out", "SCREEN In 01", "SW In 01", "SW Out 01"}));

    // The receiver card (a hard option) adds four HDBaseT inputs to the
    // switcher's block; the other devices were placed without options.
    QMap<QString, int> hybridRows;
    const QJsonObject blocks = doc["blocks"].toObject();
    for (const char* block : {"Vireo_VC-30X_1", "Vireo_VMX-88_1", "Vireo_VD-55Q_1"})
        for (const auto& v : blocks[block].toArray())
            if (v.toObject()["type"] == "ATTDEF" && v.toObject()["layer"] == "Hybrid")
                ++hybridRows[block];
    EXPECT_EQ(hybridRows, (QMap<QString, int>{{"Vireo_VMX-88_1", 4}}));

    // The block width set in the main window: the border's top line is 50 long.
    for (const char* block : {"Vireo_VC-30X_1", "Vireo_VMX-88_1", "Vireo_VD-55Q_1"})
        EXPECT_EQ(dolvi::e2e::BorderWidths(doc, block), QList<double>({50.0, 50.0})) << block;
}

// Rack R1 in its front and side views, the switcher drawn into both; the
// patch panel's three rows.
TEST_F(DemoE2e, TheDrawingHoldsTheRackAndThePanel)
{
    ASSERT_TRUE(ezdxfAvailable());
    QJsonObject doc;
    ASSERT_TRUE(InspectSaved(dir->filePath("demo.dxf"), doc));

    const ReferencesByKind refs = SortReferences(doc["modelspace"].toArray());
    EXPECT_EQ(refs.rackViews, QStringList({"R1_1 R1 FRONT 24", "R1_2 R1 SIDE 24"}));
    EXPECT_EQ(refs.inRack, QStringList({"SW_1 SW R1, Unit 3, FRONT", "SW_2 SW R1, Unit 3, FRONT"}));
    EXPECT_EQ(refs.patchPanels, QStringList({"PP1_1 PP1 RJ45 3", "PP1_2 PP1 RJ45 3", "PP1_3 PP1 RJ45 3"}));
}

// The equipment list exported from the schemes manager: the three devices
// (the renamed one by its new name), the switcher's two options under it, the
// rack and the patch panel. The cable list: both cables end to end, the
// switcher's ends in the rack, the display's under its new name.
TEST_F(DemoE2e, BothWorkbooksListTheDrawing)
{
    QString problem;
    const QJsonObject equipment = inspectWithOpenpyxl(dir->filePath("EquipmentList.xlsx"), problem);
    ASSERT_FALSE(equipment.isEmpty()) << problem.toStdString();
    EXPECT_EQ(equipment["sheets"].toArray(), QJsonArray{"Equipment"});
    QStringList rows = Columns(RowsByHeader(equipment, "Equipment"), {"Type", "Sysname", "Model", "Location"});
    rows.sort();
    EXPECT_EQ(rows, QStringList({"Device|CAM|VC-30X|Stage", "Device|SCREEN|VD-55Q|Hall",
                                 "Device|SW|VMX-88|R1, Unit 3, FRONT", "Hard Option||VMX-IN-HDBT4|",
                                 "Patch Panel|PP1|Patch Panel, Size is 3, Depth is 80, Connectors: RJ45|",
                                 "Rack|R1|Rack, width 482.6, 24 units, depth 600|", "Soft Option||VMX-LIC-DANTE|"}))
        << rows.join('\n').toStdString();

    const QJsonObject cables = inspectWithOpenpyxl(dir->filePath("CableList.xlsx"), problem);
    ASSERT_FALSE(cables.isEmpty()) << problem.toStdString();
    EXPECT_EQ(cables["sheets"].toArray(), QJsonArray{"Cables"});
    EXPECT_EQ(Columns(RowsByHeader(cables, "Cables"),
                      {"CableNumber", "SysnameOut", "PortOut", "LocationOut", "SysnameIn", "PortIn", "LocationIn"}),
              QStringList({"C1|CAM|HDMI Out|Stage|SW|In 01|R1, Unit 3, FRONT",
                           "C2|SW|Out 01|R1, Unit 3, FRONT|SCREEN|In 01|Hall"}));
}

}  // namespace

}  // namespace test_e2e_demo
