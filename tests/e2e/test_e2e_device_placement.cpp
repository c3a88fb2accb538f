// Placing devices from start to end in the host program: a device with options
// and one without, chosen in the main window and placed by its "Add to
// Drawing" button, with the naming dialog and both option dialogs answered
// through their widgets and the drags scripted. The saved drawing is read by
// ezdxf (blocks, attributes, layers), then loaded back, and its equipment list
// lists both devices with the option rows.
#include "demolibrary.h"
#include "ezdxf.h"
#include "e2e_support.h"
#include "testenv.h"

#include "DxfFile.h"
#include "GUI/autocad_get/AutoCAD_Get.h"

#include <hostsdk/testing.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace test_e2e_device_placement {

namespace {

using dolvi::e2e::Attribs;
using dolvi::e2e::InsertOf;
using dolvi::e2e::InspectSaved;

const char* const kScript = R"(command KUVO
wait shown KUVO
choose KUVO manufacturersComboBox "Vireo"
# a device with a hard and a soft option
choose KUVO groupsCombobox "Matrix Switchers"
choose KUVO devicesListView "VMX-88"
click KUVO addToDrawingButton
wait shown CheckUniqueNameMultiple
type CheckUniqueNameMultiple SysnameTextBox "MX"
type CheckUniqueNameMultiple NumberTextBox "1"
type CheckUniqueNameMultiple LocationTextBox "Rack A"
click CheckUniqueNameMultiple pushButton_2
wait shown Options
choose Options PossibleOptionsListView "VMX-IN-HDBT4"
click Options AddBtn
click Options SubmitBtn
wait shown Options
choose Options PossibleOptionsListView "VMX-LIC-DANTE"
click Options AddBtn
click Options SubmitBtn
move 40,40
point 50,50
wait shown KUVO
# a device without options: no option dialogs
choose KUVO groupsCombobox "Extenders"
choose KUVO devicesListView "VF-TX1"
click KUVO addToDrawingButton
wait shown CheckUniqueNameMultiple
type CheckUniqueNameMultiple SysnameTextBox "TX"
click CheckUniqueNameMultiple pushButton_2
move 190,40
point 200,50
wait shown KUVO
close KUVO
)";

QStringList Tags(const QJsonObject& insert)
{
    QStringList out;
    for (const QJsonValue& v : insert["attribs"].toArray())
        out << v.toObject()["tag"].toString();
    return out;
}

class DevicePlacementE2e : public dolvi::e2e::DemoLibraryTest {
protected:
    bool RunHost(QString& output)
    {
        return dolvi::e2e::runHost(dir, QStringLiteral("place.script"), QString::fromUtf8(kScript),
                                   {"--new", dir.filePath("placed.dxf"), "--save"}, output);
    }
};

// A library row of a hundred thousand small connector entries: the model is
// chosen (its preview) and placed through the main window, and the placement
// is refused naming the device, within 30 s and 512 MiB; nothing is drawn.
TEST_F(DevicePlacementE2e, AModelOfAHundredThousandConnectorsIsRefusedQuicklyInLittleMemory)
{
    QStringList entries;
    for (int i = 0; i < 100000; ++i)
        entries << QStringLiteral("LAN:1_RJ45(P");
    const QString folder = dolvi::testlib::libraryFolder();
    ASSERT_TRUE(dolvi::testlib::runSql(
        folder + "/Bulkco.xml",
        "CREATE TABLE Full_Table (Manufacturer TEXT, Model TEXT, Manuf TEXT, Mod TEXT, Sysname TEXT, INs TEXT, OUTs "
        "TEXT, Power TEXT, Options TEXT, Type TEXT, Options_Hard TEXT, User TEXT, Comment TEXT, Width TEXT, Height "
        "TEXT, Depth TEXT);"
        "CREATE TABLE Options (Manufacturer TEXT, Model TEXT, Comment TEXT, OptName TEXT);"
        "CREATE TABLE Options_Hard (Manufacturer TEXT, Model TEXT, INs TEXT, OUTs TEXT, Comment TEXT, Power TEXT, "
        "OptName TEXT);"
        "CREATE TABLE Switches (Model TEXT); INSERT INTO Switches VALUES ('BK-1');"
        "INSERT INTO Full_Table VALUES ('Bulkco','BK-1','Bulkco','BK-1','BK','" +
            entries.join(QLatin1Char('\\')).toStdString() + "','','5','','Switch','','','bulk','','','');"));
    const char* const script = R"(command KUVO
wait shown KUVO
choose KUVO manufacturersComboBox "Bulkco"
choose KUVO groupsCombobox "Switches"
choose KUVO devicesListView "BK-1"
click KUVO addToDrawingButton
wait shown CheckUniqueNameMultiple
type CheckUniqueNameMultiple SysnameTextBox "BK"
click CheckUniqueNameMultiple pushButton_2
wait shown KUVO
transcript
close KUVO
)";
    QString output;
    const long long cpuBefore = dolvi::e2e::ChildrenCpuMs();
    ASSERT_TRUE(dolvi::e2e::runHost(dir, QStringLiteral("bulk.script"), QString::fromUtf8(script),
                                    {"--new", dir.filePath("bulk.dxf"), "--save"}, output))
        << output.toStdString();
    EXPECT_LT(dolvi::e2e::ChildrenCpuMs() - cpuBefore, 30000) << "processor time of the host run, in ms";
    EXPECT_LT(dolvi::e2e::ChildrenPeakKiB(), dolvi::e2e::kHostPeakBoundKiB) << "peak resident size in KiB";
    EXPECT_TRUE(output.contains("The block of Bulkco BK-1 could not be built: The connector lists ask for more than "
                                "4096 connectors together"))
        << output.toStdString();
    QJsonObject doc;
    ASSERT_TRUE(InspectSaved(dir.filePath("bulk.dxf"), doc));
    EXPECT_EQ(doc["modelspace"].toArray().size(), 0);
}

// A drawing that holds the last handle takes no new block: the placement is
// refused saying so in words.
TEST_F(DevicePlacementE2e, ADrawingWithNoHandleLeftRefusesTheBlockInWords)
{
    QFile dxf(dir.filePath("last.dxf"));
    ASSERT_TRUE(dxf.open(QIODevice::WriteOnly));
    dxf.write("0\nSECTION\n2\nHEADER\n9\n$HANDSEED\n5\nFFFFFFFFFFFFFFFF\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n"
              "0\nLINE\n5\nFFFFFFFFFFFFFFFF\n10\n0\n20\n0\n11\n1\n21\n1\n0\nENDSEC\n0\nEOF\n");
    dxf.close();
    const char* const script = R"(command KUVO
wait shown KUVO
choose KUVO manufacturersComboBox "Vireo"
choose KUVO groupsCombobox "Cameras"
choose KUVO devicesListView "VC-30X"
click KUVO addToDrawingButton
wait shown CheckUniqueNameMultiple
type CheckUniqueNameMultiple SysnameTextBox "CAM"
click CheckUniqueNameMultiple pushButton_2
wait shown Options
click Options SubmitBtn
wait shown KUVO
transcript
close KUVO
)";
    QString output;
    ASSERT_TRUE(dolvi::e2e::runHost(dir, QStringLiteral("last.script"), QString::fromUtf8(script),
                                    {"--open", dir.filePath("last.dxf")}, output))
        << output.toStdString();
    EXPECT_TRUE(output.contains("The block of Vireo VC-30X could not be built: the drawing has used its last handle, "
                                "so nothing can be added to it"))
        << output.toStdString();
    EXPECT_FALSE(output.contains("status 141")) << output.toStdString();
}

TEST_F(DevicePlacementE2e, TwoDevicesThroughTheDialogsAndBack)
{
    QString output;
    ASSERT_TRUE(RunHost(output)) << output.toStdString();
    const QString saved = dir.filePath("placed.dxf");

    // ---- what an independent reader finds
    ASSERT_TRUE(dolvi::fixtures::ezdxfAvailable());
    {
        QJsonObject doc;
        ASSERT_TRUE(InspectSaved(saved, doc));
        const QJsonArray modelspace = doc["modelspace"].toArray();
        EXPECT_EQ(modelspace.size(), 2);

        const QJsonObject mx = InsertOf(modelspace, "Vireo_VMX-88_1");
        ASSERT_FALSE(mx.isEmpty()) << "no reference of Vireo_VMX-88_1";
        EXPECT_EQ(Tags(mx), QStringList({"SYSNAME", "LOCATION", "IP", "MODEL", "HARD OPTION 1", "OPTION 1", "POWER",
                                         "USER"}));
        const QMap<QString, QString> mxValues = Attribs(mx);
        EXPECT_EQ(mxValues["SYSNAME"], "MX1");
        EXPECT_EQ(mxValues["LOCATION"], "Rack A");
        EXPECT_EQ(mxValues["MODEL"], "Vireo VMX-88");
        EXPECT_EQ(mxValues["HARD OPTION 1"], "VMX-IN-HDBT4");
        EXPECT_EQ(mxValues["OPTION 1"], "VMX-LIC-DANTE");
        EXPECT_EQ(mxValues["POWER"], "60.5 W") << "48 W and the card's \"12,5\"";

        const QJsonObject tx = InsertOf(modelspace, "Vireo_VF-TX1_1");
        ASSERT_FALSE(tx.isEmpty()) << "no reference of Vireo_VF-TX1_1";
        EXPECT_EQ(Tags(tx), QStringList({"SYSNAME", "LOCATION", "IP", "MODEL", "POWER", "USER"}));
        EXPECT_EQ(Attribs(tx)["SYSNAME"], "TX");
        EXPECT_EQ(Attribs(tx)["POWER"], "6 W");

        // The card's rows sit on the layers of their type.
        int hybridRows = 0;
        for (const QJsonValue& v : doc["blocks"].toObject()["Vireo_VMX-88_1"].toArray()) {
            const QJsonObject e = v.toObject();
            if (e["type"].toString() == "ATTDEF" && e["tag"].toString() == "RJ45" && e["layer"].toString() == "Hybrid")
                ++hybridRows;
        }
        EXPECT_EQ(hybridRows, 4) << "the card's four inputs";
        QStringList layers;
        for (const QJsonValue& v : doc["layers"].toArray())
            layers << v.toString();
        for (const char* name : {"Device_Border", "Device_Sysname", "Comment", "Hybrid", "Hybrid_Note",
                                 "Hybrid_Conn", "Fibre_Conn", "Data_Note"})
            EXPECT_TRUE(layers.contains(name)) << name;
    }

    // ---- loaded back: the equipment list lists both with the option rows
    QString error;
    AcDbDatabase* loaded = dolvihost::dxf::load(saved, error);
    ASSERT_NE(loaded, nullptr) << error.toStdString();
    hostsdk::createDocument(saved, loaded, true);
    QStringList rows;
    for (const EquipmentItem& item : AutoCAD_Get::GetEquipmentList())
        rows << item.Type + ":" + item.Sysname + ":" + item.Model;
    EXPECT_EQ(rows, QStringList({"Device:MX1:VMX-88", "Hard Option::VMX-IN-HDBT4", "Soft Option::VMX-LIC-DANTE",
                                 "Device:TX:VF-TX1"}))
        << rows.join("\n").toStdString();
    hostsdk::testing::reset();
}

}  // namespace

}  // namespace test_e2e_device_placement
