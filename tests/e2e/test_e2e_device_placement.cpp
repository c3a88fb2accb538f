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

// Places two Vireo devices into a new drawing. The VMX-88 passes through two Options dialogs: the
// first picks the hard option and the second the soft one. The VF-TX1 shows no Options dialog and
// goes straight to the drag. Sysname and Number are joined into the placed name, so "MX" and "1"
// give MX1, while "TX", typed with no number, stays TX. Each move/point pair drags and drops a
// block, and the drops at x 50 and 200 keep the two references apart.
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

// Collects the tag of each attribute of a reference in the order the saved drawing stores them, so
// a test can check both which attributes exist and their sequence. A reference with no "attribs"
// array gives an empty list.
QStringList Tags(const QJsonObject& insert)
{
    QStringList out;
    for (const QJsonValue& v : insert["attribs"].toArray())
        out << v.toObject()["tag"].toString();
    return out;
}

// Fixture over the demo library test, whose temporary dir receives both the script and the
// drawing.
class DevicePlacementE2e : public dolvi::e2e::DemoLibraryTest {
protected:
    // Runs kScript against a new placed.dxf that the host is asked to save with --save. It returns
    // whether the host run succeeded and leaves the host's output in output for failure messages.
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
    // One hundred thousand copies of the same one-connector entry. Joined by backslashes below,
    // they form a single INs cell holding the device's whole input list.
    QStringList entries;
    for (int i = 0; i < 100000; ++i)
        entries << QStringLiteral("LAN:1_RJ45(P");
    const QString folder = dolvi::testlib::libraryFolder();
    // Writes the Bulkco library: the three tables the host reads for models and options, plus a
    // Switches table whose name is the group chosen in the script and whose one row lists BK-1.
    // The model's row holds the huge INs cell, an empty OUTs and power 5. Both option tables stay
    // empty, and the script expects no Options dialog.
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
    // The main window follows the naming dialog straight away, with no drag scripted, because the
    // block must be refused before anything is placed.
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
    // Child processor time is read before the run so that the 30000 ms bound covers only this host
    // run. The peak size is compared as read, with no baseline.
    const long long cpuBefore = dolvi::e2e::ChildrenCpuMs();
    ASSERT_TRUE(dolvi::e2e::runHost(dir, QStringLiteral("bulk.script"), QString::fromUtf8(script),
                                    {"--new", dir.filePath("bulk.dxf"), "--save"}, output))
        << output.toStdString();
    EXPECT_LT(dolvi::e2e::ChildrenCpuMs() - cpuBefore, 30000) << "processor time of the host run, in ms";
    EXPECT_LT(dolvi::e2e::ChildrenPeakKiB(), dolvi::e2e::kHostPeakBoundKiB) << "peak resident size in KiB";
    // The refusal must name the maker, the model and the 4096-connector cap that the hundred
    // thousand entries exceed.
    EXPECT_TRUE(output.contains("The block of Bulkco BK-1 could not be built: The connector lists ask for more than "
                                "4096 connectors together"))
        << output.toStdString();
    QJsonObject doc;
    ASSERT_TRUE(InspectSaved(dir.filePath("bulk.dxf"), doc));
    // An empty model space shows the refusal drew nothing, not even a partial block.
    EXPECT_EQ(doc["modelspace"].toArray().size(), 0);
}

// Typeless columns "NOT NULL DEFAULT 0" from c<has> up to the column count.
std::string ZeroColumns(int has, int columns)
{
    // For example, ZeroColumns(16, 2000) gives ", c16 NOT NULL DEFAULT 0" through ", c1999 NOT
    // NULL DEFAULT 0": 1984 columns that bring sixteen named ones to 2000. Each piece starts with
    // a comma so it can follow the named columns directly, and has equal to columns gives an empty
    // string.
    std::string sql;
    for (int c = has; c < columns; ++c)
        sql += ", c" + std::to_string(c) + " NOT NULL DEFAULT 0";
    return sql;
}

// Two makers whose tables grew to 2,000 columns after their 28,000 rows were
// stored: a group table (a few hundred KiB), and the device and option tables.
// Their files pass the whole-file check when chosen, a device of each is
// listed, described and placed, and the equipment list of the saved drawing
// (which reads every column of the device table) lists both.
TEST_F(DevicePlacementE2e, LibrariesOfTablesWidenedAfterTheirRowsAreListedAndPlaced)
{
    using dolvi::testlib::addColumnsToStoredRows;
    const QString folder = dolvi::testlib::libraryFolder();
    // The sixteen-column device layout that the Wideco INSERT fills by position, one value per
    // column.
    const std::string fullTable =
        "CREATE TABLE Full_Table (Manufacturer TEXT, Model TEXT, Manuf TEXT, Mod TEXT, Sysname TEXT, INs TEXT, OUTs "
        "TEXT, Power TEXT, Options TEXT, Type TEXT, Options_Hard TEXT, User TEXT, Comment TEXT, Width TEXT, Height "
        "TEXT, Depth TEXT);";
    // The hard-option schema, created empty in both libraries.
    const std::string optionsHard = "CREATE TABLE Options_Hard (Manufacturer TEXT, Model TEXT, INs TEXT, OUTs TEXT, "
                                    "Comment TEXT, Power TEXT, OptName TEXT);";
    // A recursive common table expression counting x from 1 to 28000. Put before an INSERT ...
    // SELECT FROM c, it yields 28000 rows; for example, 'W-' || x gives W-1 through W-28000.
    const std::string rows = "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 28000) ";
    // Wideco keeps a one-row device table with W-1 and makes its group table Wide the large one.
    // Its 28000 models are stored first, then the table is widened to Model plus c1 to c1999, 2000
    // columns in all.
    ASSERT_TRUE(dolvi::testlib::runSql(
        folder + "/Wideco.xml",
        fullTable + optionsHard +
            "CREATE TABLE Options (Manufacturer TEXT, Model TEXT, Comment TEXT, OptName TEXT);"
            "INSERT INTO Full_Table VALUES ('Wideco', 'W-1', 'Wideco', 'W-1', 'W', 'AUDIO:2_XLR(In)', '', '5', '', "
            "'Amplifier', '', '', 'wide one', '19', '1', '200');"
            "CREATE TABLE Wide (Model TEXT);" +
            rows + "INSERT INTO Wide SELECT 'W-' || x FROM c;" +
            addColumnsToStoredRows("Wide", "Model TEXT" + ZeroColumns(1, 2000))));
    // Twinco stores only Model and Mod for its 28000 devices, and only Model and OptName for its
    // 28000 option rows, then widens both tables. The added device columns carry defaults (maker,
    // sysname T, one audio input, power 5, type Amplifier, comment twin, sizes) that the stored
    // rows then read. Zero columns pad each table to 2000. The Twins group lists the first and the
    // last stored model.
    ASSERT_TRUE(dolvi::testlib::runSql(
        folder + "/Twinco.xml",
        "CREATE TABLE Full_Table (Model TEXT, Mod TEXT);" + rows +
            "INSERT INTO Full_Table SELECT 'T-' || x, 'T-' || x FROM c;"
            "CREATE TABLE Options (Model TEXT, OptName TEXT);" +
            rows + "INSERT INTO Options SELECT 'O-' || x, 'TO-' || x FROM c;" + optionsHard +
            "CREATE TABLE Twins (Model TEXT); INSERT INTO Twins VALUES ('T-1'), ('T-28000');" +
            addColumnsToStoredRows(
                "Full_Table", "Model TEXT, Mod TEXT, Manufacturer TEXT DEFAULT 'Twinco', Manuf TEXT DEFAULT 'Twinco', "
                              "Sysname TEXT DEFAULT 'T', INs TEXT DEFAULT 'AUDIO:2_XLR(In)', OUTs TEXT DEFAULT '', "
                              "Power TEXT DEFAULT '5', Options TEXT DEFAULT '', Type TEXT DEFAULT 'Amplifier', "
                              "Options_Hard TEXT DEFAULT '', User TEXT DEFAULT '', Comment TEXT DEFAULT 'twin', "
                              "Width TEXT DEFAULT '19', Height TEXT DEFAULT '1', Depth TEXT DEFAULT '200'" +
                                  ZeroColumns(16, 2000)) +
            addColumnsToStoredRows("Options", "Model TEXT, OptName TEXT, Manufacturer TEXT DEFAULT 'Twinco', "
                                              "Comment TEXT DEFAULT 'card'" +
                                                  ZeroColumns(4, 2000))));
    // Places W-1 from the wide group, then T-28000, the last of Twinco's stored rows. Each gets
    // only a Sysname, so the names stay W and T.
    const char* const script = R"(command KUVO
wait shown KUVO
choose KUVO manufacturersComboBox "Wideco"
choose KUVO groupsCombobox "Wide"
choose KUVO devicesListView "W-1"
click KUVO addToDrawingButton
wait shown CheckUniqueNameMultiple
type CheckUniqueNameMultiple SysnameTextBox "W"
click CheckUniqueNameMultiple pushButton_2
move 40,40
point 50,50
wait shown KUVO
choose KUVO manufacturersComboBox "Twinco"
choose KUVO groupsCombobox "Twins"
choose KUVO devicesListView "T-28000"
click KUVO addToDrawingButton
wait shown CheckUniqueNameMultiple
type CheckUniqueNameMultiple SysnameTextBox "T"
click CheckUniqueNameMultiple pushButton_2
move 190,40
point 200,50
wait shown KUVO
close KUVO
)";
    QString output;
    ASSERT_TRUE(dolvi::e2e::runHost(dir, QStringLiteral("wide.script"), QString::fromUtf8(script),
                                    {"--new", dir.filePath("wide.dxf"), "--save"}, output))
        << output.toStdString();
    EXPECT_FALSE(output.contains("is not read")) << output.toStdString();
    const QString saved = dir.filePath("wide.dxf");
    QJsonObject doc;
    ASSERT_TRUE(InspectSaved(saved, doc));
    const QJsonArray modelspace = doc["modelspace"].toArray();
    // One reference per maker, each block named by maker, model and a _1 suffix.
    EXPECT_EQ(modelspace.size(), 2);
    EXPECT_EQ(Attribs(InsertOf(modelspace, "Wideco_W-1_1"))["SYSNAME"], "W");
    EXPECT_EQ(Attribs(InsertOf(modelspace, "Twinco_T-28000_1"))["SYSNAME"], "T");

    QString error;
    // The saved file is loaded back into this test process and made a document, which
    // GetEquipmentList then reads. error carries the load's reason when the result is null.
    AcDbDatabase* loaded = dolvihost::dxf::load(saved, error);
    ASSERT_NE(loaded, nullptr) << error.toStdString();
    hostsdk::createDocument(saved, loaded, true);
    // Standard error is captured only around the equipment list, which reads every column of the
    // device table, so any "is not read" warning from that read can be checked below.
    testing::internal::CaptureStderr();
    QStringList listed;
    for (const EquipmentItem& item : AutoCAD_Get::GetEquipmentList())
        listed << item.Type + ":" + item.Sysname + ":" + item.Model + ":" + item.Description;
    const std::string said = testing::internal::GetCapturedStderr();
    // Each row joins type, sysname, model and description. The descriptions come from the Comment
    // column, so Twinco's default "twin" and Wideco's "wide one" both appear, with Twinco expected
    // first.
    EXPECT_EQ(listed, QStringList({"Device:T:T-28000:twin", "Device:W:W-1:wide one"}))
        << listed.join("\n").toStdString();
    EXPECT_EQ(said.find("is not read"), std::string::npos) << said;
    // The host SDK's testing state is reset at the end, after the document this test created.
    hostsdk::testing::reset();
}

// A drawing that holds the last handle takes no new block: the placement is
// refused saying so in words.
TEST_F(DevicePlacementE2e, ADrawingWithNoHandleLeftRefusesTheBlockInWords)
{
    // Writes a minimal DXF with a HEADER whose $HANDSEED and an ENTITIES section whose only LINE
    // carry the same all-F handle. The LINE runs from 0,0 (group codes 10/20) to 1,1 (11/21).
    QFile dxf(dir.filePath("last.dxf"));
    ASSERT_TRUE(dxf.open(QIODevice::WriteOnly));
    dxf.write("0\nSECTION\n2\nHEADER\n9\n$HANDSEED\n5\nFFFFFFFFFFFFFFFF\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n"
              "0\nLINE\n5\nFFFFFFFFFFFFFFFF\n10\n0\n20\n0\n11\n1\n21\n1\n0\nENDSEC\n0\nEOF\n");
    dxf.close();
    // The camera shows one Options dialog, submitted with nothing chosen. No drag follows, because
    // the block must be refused first.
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
    // The drawing is opened rather than created, and no --save is passed, so only the host's
    // output is checked.
    ASSERT_TRUE(dolvi::e2e::runHost(dir, QStringLiteral("last.script"), QString::fromUtf8(script),
                                    {"--open", dir.filePath("last.dxf")}, output))
        << output.toStdString();
    EXPECT_TRUE(output.contains("The block of Vireo VC-30X could not be built: the drawing has used its last handle, "
                                "so nothing can be added to it"))
        << output.toStdString();
    EXPECT_FALSE(output.contains("status 141")) << output.toStdString();
}

// Runs kScript through the fixture, then checks the saved drawing twice: as ezdxf reads it, and as
// the host itself loads it.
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
        // Option attributes sit between MODEL and POWER, hard before soft. The VF-TX1 below has no
        // options, so its list lacks both.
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
        // Counts the card's rows in the switcher's definition, taken as ATTDEF entities tagged
        // RJ45 on the Hybrid layer, which must equal the card's four inputs.
        for (const QJsonValue& v : doc["blocks"].toObject()["Vireo_VMX-88_1"].toArray()) {
            const QJsonObject e = v.toObject();
            if (e["type"].toString() == "ATTDEF" && e["tag"].toString() == "RJ45" && e["layer"].toString() == "Hybrid")
                ++hybridRows;
        }
        EXPECT_EQ(hybridRows, 4) << "the card's four inputs";
        QStringList layers;
        for (const QJsonValue& v : doc["layers"].toArray())
            layers << v.toString();
        // Every layer the two blocks need must be in the layer table, including the _Conn and
        // _Note layers of the signal types used.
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
    // Option rows follow their device with an empty sysname, hard option before soft, and the
    // VF-TX1 comes after them.
    EXPECT_EQ(rows, QStringList({"Device:MX1:VMX-88", "Hard Option::VMX-IN-HDBT4", "Soft Option::VMX-LIC-DANTE",
                                 "Device:TX:VF-TX1"}))
        << rows.join("\n").toStdString();
    hostsdk::testing::reset();
}

// Return in any field of the naming dialog presses its "Ok": each device is
// placed under the name typed, never with a number "Get First Available" wrote
// into the dialog behind the person's back (it once made DISP1 "DISP11").
TEST_F(DevicePlacementE2e, ReturnInEachFieldOfTheNamingDialogPlacesTheTypedName)
{
    // The maker, group and model are chosen once; the loop then appends four placements of the
    // same VF-TX1.
    QString script = QStringLiteral("command KUVO\nwait shown KUVO\nchoose KUVO manufacturersComboBox \"Vireo\"\n"
                                    "choose KUVO groupsCombobox \"Extenders\"\nchoose KUVO devicesListView \"VF-TX1\"\n");
    // Placement i presses Return in fields[i], so each of the four fields gets one turn.
    const char* const fields[] = {"LocationTextBox", "SysnameTextBox", "NumberTextBox", "QuantityTextBox"};
    QStringList expected;
    for (int i = 0; i < 4; ++i) {
        const QString name = QStringLiteral("DISP%1").arg(i + 1);
        expected << name;
        // No Ok click follows the Return, so the dialog must close on its own before the drag. The
        // first .arg fills %1 with the name and %2 with the field. The second fills %3 with x = 50
        // + 150 * i, that is 50, 200, 350 and 500, used by both move and point so the references
        // stay apart.
        script += QStringLiteral("click KUVO addToDrawingButton\n"
                                 "wait shown CheckUniqueNameMultiple\n"
                                 "type CheckUniqueNameMultiple SysnameTextBox \"%1\"\n"
                                 "type CheckUniqueNameMultiple LocationTextBox \"Hall\"\n"
                                 "key CheckUniqueNameMultiple %2 Return\n"
                                 "wait closed CheckUniqueNameMultiple 5000\n"
                                 "move %3,40\npoint %3,50\nwait shown KUVO\n")
                      .arg(name, QString::fromUtf8(fields[i]))
                      .arg(50 + 150 * i);
    }
    script += QStringLiteral("close KUVO\n");
    QString output;
    ASSERT_TRUE(dolvi::e2e::runHost(dir, QStringLiteral("return.script"), script,
                                    {"--new", dir.filePath("return.dxf"), "--save"}, output))
        << output.toStdString();

    QJsonObject doc;
    ASSERT_TRUE(InspectSaved(dir.filePath("return.dxf"), doc));
    QStringList names, locations;
    for (const QJsonValue& v : doc["modelspace"].toArray()) {
        const QJsonObject e = v.toObject();
        if (e["type"].toString() != "INSERT") continue;
        names << Attribs(e)["SYSNAME"];
        locations << Attribs(e)["LOCATION"];
    }
    // Sorted before comparing because the model-space order of the four references is not relied
    // on. Locations need no sort, since all four must be Hall.
    names.sort();
    EXPECT_EQ(names, expected);
    EXPECT_EQ(locations, QStringList(4, QStringLiteral("Hall")));
}

// The connector rows of a definition on one signal layer: their type texts' tags.
QStringList RowsOnLayer(const QJsonObject& doc, const QString& block, const QString& layer)
{
    // Collects the tag of each ATTDEF on the given layer in stored order. A block absent from the
    // drawing gives an empty list.
    QStringList tags;
    for (const QJsonValue& v : doc["blocks"].toObject()[block].toArray()) {
        const QJsonObject e = v.toObject();
        if (e["type"].toString() == "ATTDEF" && e["layer"].toString() == layer)
            tags << e["tag"].toString();
    }
    return tags;
}

// An option name edited in the dialog's list (a double-click opens Qt's
// editor) no longer names an option of the model: the placement says so for
// the hard and for the soft option, and places the bare model.
TEST_F(DevicePlacementE2e, AnOptionNameEditedInTheDialogIsSaidAndNotPlaced)
{
    // Each Options dialog first renames a listed option through the list's item editor and then
    // picks the renamed entry. Both the hard and the soft pick therefore carry a name the model
    // does not have.
    const char* const script = R"(command KUVO
wait shown KUVO
choose KUVO manufacturersComboBox "Vireo"
choose KUVO groupsCombobox "Matrix Switchers"
choose KUVO devicesListView "VMX-88"
click KUVO addToDrawingButton
wait shown CheckUniqueNameMultiple
type CheckUniqueNameMultiple SysnameTextBox "SW"
click CheckUniqueNameMultiple pushButton_2
wait shown Options
edit Options PossibleOptionsListView "VMX-IN-HDBT4" "1" "VMX-IN-HDBT4x"
choose Options PossibleOptionsListView "VMX-IN-HDBT4x"
click Options AddBtn
click Options SubmitBtn
wait shown Options
edit Options PossibleOptionsListView "VMX-LIC-DANTE" "1" "My own licence"
choose Options PossibleOptionsListView "My own licence"
click Options AddBtn
click Options SubmitBtn
move 40,40
point 50,50
wait shown KUVO
transcript
close KUVO
)";
    QString output;
    ASSERT_TRUE(dolvi::e2e::runHost(dir, QStringLiteral("edited.script"), QString::fromUtf8(script),
                                    {"--new", dir.filePath("edited.dxf"), "--save"}, output))
        << output.toStdString();
    // Each refusal must be printed exactly once, one for the hard option and one for the soft
    // option.
    for (const char* line : {"The option \"VMX-IN-HDBT4x\" is not an option of VMX-88; it was not placed.",
                             "The option \"My own licence\" is not an option of VMX-88; it was not placed."})
        EXPECT_EQ(output.count(QString::fromUtf8(line)), 1) << line << "\n" << output.toStdString();

    QJsonObject doc;
    ASSERT_TRUE(InspectSaved(dir.filePath("edited.dxf"), doc));
    const QJsonObject sw = InsertOf(doc["modelspace"].toArray(), "Vireo_VMX-88_1");
    ASSERT_FALSE(sw.isEmpty()) << "the device is placed";
    // The device itself is placed bare: no option attributes, the model's own 48 W, and none of
    // the card's Hybrid rows.
    EXPECT_EQ(Tags(sw), QStringList({"SYSNAME", "LOCATION", "IP", "MODEL", "POWER", "USER"}));
    EXPECT_EQ(Attribs(sw)["SYSNAME"], "SW");
    EXPECT_EQ(Attribs(sw)["POWER"], "48 W") << "the bare model";
    EXPECT_TRUE(RowsOnLayer(doc, "Vireo_VMX-88_1", "Hybrid").isEmpty()) << "no card rows";
}

// A library that lists one option three thousand times for a model (rows
// copied over and over): the dialog lists it once, and one pick places it
// once, from the first of its rows.
TEST_F(DevicePlacementE2e, AnOptionListedThreeThousandTimesIsPlacedOnceForOnePick)
{
    // A counter n from 1 to 2999. With the single row inserted before it, each option is listed 1
    // + 2999 = 3000 times.
    const std::string copies = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2999) ";
    // Dupco's DX-1 has one HDMI video input and power 10. Its first CARD4 row adds an SDI video
    // input and 7; the 2999 copies after it name the same CARD4 with a USB data input and 12. LIC4
    // repeats the same way in Options, a first licence followed by later ones.
    ASSERT_TRUE(dolvi::testlib::runSql(
        dolvi::testlib::libraryFolder() + "/Dupco.xml",
        "CREATE TABLE Full_Table (Manufacturer TEXT, Model TEXT, Manuf TEXT, Mod TEXT, Sysname TEXT, INs TEXT, OUTs "
        "TEXT, Power TEXT, Options TEXT, Type TEXT, Options_Hard TEXT, User TEXT, Comment TEXT, Width TEXT, Height "
        "TEXT, Depth TEXT);"
        "CREATE TABLE Options (Manufacturer TEXT, Model TEXT, Comment TEXT, OptName TEXT);"
        "CREATE TABLE Options_Hard (Manufacturer TEXT, Model TEXT, INs TEXT, OUTs TEXT, Comment TEXT, Power TEXT, "
        "OptName TEXT);"
        "CREATE TABLE Switches (Model TEXT); INSERT INTO Switches VALUES ('DX-1');"
        "INSERT INTO Full_Table VALUES ('Dupco','DX-1','Dupco','DX-1','DX','VideoD:1_HDMI(In)','No','10','','Switch',"
        "'','','a switch','','','');"
        "INSERT INTO Options_Hard VALUES ('Dupco','DX-1','VideoD:1_SDI(SDI In)','No','first revision','7','CARD4');" +
            copies +
            "INSERT INTO Options_Hard SELECT 'Dupco','DX-1','Data:1_USB(USB port)','No','later revision','12','CARD4' "
            "FROM n;"
            "INSERT INTO Options VALUES ('Dupco','DX-1','first licence','LIC4');" +
            copies + "INSERT INTO Options SELECT 'Dupco','DX-1','later licence','LIC4' FROM n;"));
    // Picks CARD4 in the hard Options dialog and LIC4 in the soft one, once each.
    const char* const script = R"(command KUVO
wait shown KUVO
choose KUVO manufacturersComboBox "Dupco"
choose KUVO groupsCombobox "Switches"
choose KUVO devicesListView "DX-1"
click KUVO addToDrawingButton
wait shown CheckUniqueNameMultiple
type CheckUniqueNameMultiple SysnameTextBox "DX"
click CheckUniqueNameMultiple pushButton_2
wait shown Options
choose Options PossibleOptionsListView "CARD4"
click Options AddBtn
click Options SubmitBtn
wait shown Options
choose Options PossibleOptionsListView "LIC4"
click Options AddBtn
click Options SubmitBtn
move 40,40
point 50,50
wait shown KUVO
close KUVO
)";
    QString output;
    ASSERT_TRUE(dolvi::e2e::runHost(dir, QStringLiteral("dup.script"), QString::fromUtf8(script),
                                    {"--new", dir.filePath("dup.dxf"), "--save"}, output))
        << output.toStdString();

    QJsonObject doc;
    ASSERT_TRUE(InspectSaved(dir.filePath("dup.dxf"), doc));
    const QJsonObject dx = InsertOf(doc["modelspace"].toArray(), "Dupco_DX-1_1");
    ASSERT_FALSE(dx.isEmpty()) << "the device is placed";
    // Three thousand listed rows still yield a single HARD OPTION 1 and a single OPTION 1.
    EXPECT_EQ(Tags(dx), QStringList({"SYSNAME", "LOCATION", "IP", "MODEL", "HARD OPTION 1", "OPTION 1", "POWER",
                                     "USER"}));
    EXPECT_EQ(Attribs(dx)["HARD OPTION 1"], "CARD4");
    EXPECT_EQ(Attribs(dx)["OPTION 1"], "LIC4");
    EXPECT_EQ(Attribs(dx)["POWER"], "17 W") << "10 W and the first row's 7 W";
    // The VideoD rows must be exactly HDMI and SDI, so the first row's input is added once, and
    // the empty Data layer shows no later row's USB input was used.
    EXPECT_EQ(RowsOnLayer(doc, "Dupco_DX-1_1", "VideoD"), QStringList({"HDMI", "SDI"}))
        << "the model's input and the first row's, once";
    EXPECT_TRUE(RowsOnLayer(doc, "Dupco_DX-1_1", "Data").isEmpty()) << "no later row";
}

}  // namespace

}  // namespace test_e2e_device_placement
