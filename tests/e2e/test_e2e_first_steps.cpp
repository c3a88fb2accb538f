// The README's "First steps" as the script data/demo/first-steps.script: run
// by the host program as it stands, on the demo library, it places two devices
// 50 wide, marks one cable between them with feathers, draws a second one with
// the host's PLINE and labels it, and exports both lists from the schemes
// manager; ezdxf reads the saved drawing, openpyxl the workbooks. The run is
// echoed, and every prompt stands on a line of its own.
#include "e2e_support.h"
#include "ezdxf.h"
#include "xlsxcheck.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace test_e2e_first_steps {

namespace {

using dolvi::e2e::Attribs;
using dolvi::e2e::Columns;
using dolvi::e2e::InspectSaved;
using dolvi::e2e::RowsByHeader;

class FirstStepsE2e : public dolvi::e2e::DemoLibraryTest {};

TEST_F(FirstStepsE2e, PlaceDevicesMarkAndLabelCablesAndExportTheListsAsTheReadmeSays)
{
    QString output;
    ASSERT_TRUE(dolvi::e2e::runHostOnScriptFile(dir.path(), DOLVI_SOURCE_DIR "/data/demo/first-steps.script",
                                                {"--new", "first.dxf", "--save", "--echo"}, output))
        << output.toStdString();

    QJsonObject doc;
    ASSERT_TRUE(InspectSaved(dir.filePath("first.dxf"), doc));
    QStringList devices, cableNumbers, labels;
    QList<QJsonObject> drawn;  // polylines without a record: cables drawn by hand
    int feathers = 0, marks = 0;
    for (const auto& v : doc["modelspace"].toArray()) {
        const QJsonObject e = v.toObject();
        const QJsonObject xdata = e["xdata"].toObject();
        if (e["type"] == "INSERT")
            devices << e["block"].toString() + " " + Attribs(e)["SYSNAME"];
        else if (e["type"] == "MTEXT" && xdata.contains("KUVOMarkCablesReport"))
            cableNumbers << e["text"].toString();
        else if (e["type"] == "MTEXT" && xdata.contains("KUVOAdvancedCabling"))
            labels << e["text"].toString();
        else if (e["type"] == "LWPOLYLINE" && xdata.contains("KUVOAdvancedCabling"))
            ++feathers;
        else if (e["type"] == "LWPOLYLINE" && xdata.isEmpty())
            drawn << e;
        else if (e["type"] == "CIRCLE")
            ++marks;
    }
    EXPECT_EQ(devices, QStringList({"Vireo_VC-30X_1 CAM", "Vireo_VMX-88_1 SW"}));
    EXPECT_EQ(cableNumbers, QStringList({"C1", "C1", "C02", "C02"}))
        << "\"Get First Available\" gave the first number, then the next; labels pad it";
    labels.sort();
    EXPECT_EQ(labels, QStringList({"CAM HDMI Out", "SW In 01"}));
    EXPECT_EQ(feathers, 2);
    EXPECT_EQ(marks, 0) << "no pick mark is left";

    // The polyline PLINE drew on the current layer, turned by the labels so
    // that it starts at the camera (the OUT side).
    ASSERT_EQ(drawn.size(), 1);
    EXPECT_EQ(drawn[0]["layer"].toString(), "0");
    QStringList vertices;
    for (const auto& p : drawn[0]["points"].toArray())
        vertices << QStringLiteral("%1,%2").arg(p.toArray()[0].toDouble()).arg(p.toArray()[1].toDouble());
    EXPECT_EQ(vertices, QStringList({"31,92", "80,92", "80,64", "129,64"}));
    EXPECT_FALSE(drawn[0]["closed"].toBool());

    // The block width typed in the main window: each border's top line is 50 long.
    for (const char* block : {"Vireo_VC-30X_1", "Vireo_VMX-88_1"})
        EXPECT_EQ(dolvi::e2e::BorderWidths(doc, block), QList<double>({50.0, 50.0})) << block;

    // Both workbooks, exported from the schemes manager.
    QString problem;
    const QJsonObject equipment = dolvi::fixtures::inspectWithOpenpyxl(dir.filePath("EquipmentList.xlsx"), problem);
    ASSERT_FALSE(equipment.isEmpty()) << problem.toStdString();
    QStringList rows = Columns(RowsByHeader(equipment, "Equipment"), {"Type", "Sysname", "Model", "Location"});
    rows.sort();
    EXPECT_EQ(rows, QStringList({"Device|CAM|VC-30X|Stage", "Device|SW|VMX-88|Control Room"})) << rows.join('\n').toStdString();
    const QJsonObject cables = dolvi::fixtures::inspectWithOpenpyxl(dir.filePath("CableList.xlsx"), problem);
    ASSERT_FALSE(cables.isEmpty()) << problem.toStdString();
    rows = Columns(RowsByHeader(cables, "Cables"), {"CableNumber", "SysnameOut", "PortOut", "SysnameIn", "PortIn"});
    rows.sort();
    EXPECT_EQ(rows, QStringList({"C02|CAM|IP Stream|SW|Control", "C1|CAM|HDMI Out|SW|In 01"})) << rows.join('\n').toStdString();

    // The labels' polyline selection is said on a line of its own, after the
    // answered prompt's line.
    EXPECT_TRUE(output.contains("\nNumber of polylines selected: 1\n")) << output.toStdString();

    // The echoed command line: each marking prompt begins its own line, once
    // per window (not again for the window's second corner).
    for (const char* prompt : {"Select the connectors on the output side and press Enter",
                               "Select the connectors on the input side and press Enter"}) {
        const QString text = QString::fromUtf8(prompt);
        EXPECT_GE(output.count(text), 2) << prompt;
        EXPECT_EQ(output.count(text), output.count("\n" + text)) << output.toStdString();
        EXPECT_FALSE(output.contains(text + text)) << output.toStdString();
    }
}

}  // namespace

}  // namespace test_e2e_first_steps
