// Placing devices from the main window in the host program: "KUVO" opens the
// window, a model is chosen in the browser with a connector filter, "Add to
// Drawing" runs the naming dialog and the drag, then a second model is found by
// a search over all libraries and placed without the name check. The saved
// drawing is read by ezdxf: the references with their attributes, and block
// definitions that hold only the filtered connector rows.
#include "demolibrary.h"
#include "ezdxf.h"
#include "e2e_support.h"
#include "testenv.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace test_e2e_main_window {

namespace {

using dolvi::e2e::Attribs;
using dolvi::e2e::InsertOf;
using dolvi::e2e::InspectSaved;

const char* const kScript = R"(command KUVO
wait shown KUVO
choose KUVO manufacturersComboBox "Vireo"
choose KUVO groupsCombobox "Extenders"
choose KUVO devicesListView "VF-TX1"
tick KUVO DolviDevicesWidget/FiltersWidget/videoDigitalCheckbox on
tick KUVO DolviDevicesWidget/FiltersWidget/controlCheckbox on
click KUVO addToDrawingButton
wait shown CheckUniqueNameMultiple
type CheckUniqueNameMultiple SysnameTextBox "TX"
type CheckUniqueNameMultiple NumberTextBox "1"
type CheckUniqueNameMultiple LocationTextBox "Stage"
click CheckUniqueNameMultiple pushButton_2
move 40,40
point 50,50
wait shown KUVO
# a model found in all libraries, filter cleared, name check off
tick KUVO DolviDevicesWidget/FiltersWidget/videoDigitalCheckbox off
tick KUVO DolviDevicesWidget/FiltersWidget/controlCheckbox off
tick KUVO SearchEverywhereCheckBox on
type KUVO SearchDeviceTextBox "ap-42"
choose KUVO devicesListView "AP-4250"
tick KUVO checkSysnameCheckbox off
click KUVO addToDrawingButton
wait shown CheckUniqueNameMultiple
type CheckUniqueNameMultiple SysnameTextBox "AMP"
click CheckUniqueNameMultiple pushButton_2
move 190,40
point 200,50
wait shown KUVO
close KUVO
)";

// Connector rows of a block definition: the attribute definitions on the
// signal layers, as "layer:tag".
QStringList ConnectorRows(const QJsonObject& doc, const QString& block)
{
    QStringList out;
    for (const QJsonValue& v : doc["blocks"].toObject()[block].toArray()) {
        const QJsonObject e = v.toObject();
        const QString layer = e["layer"].toString();
        if (e["type"].toString() == "ATTDEF" && !layer.startsWith("Device_") && layer != "Comment" &&
            !layer.endsWith("_Note") && layer != "0")
            out << layer + ":" + e["tag"].toString();
    }
    return out;
}

class MainWindowE2e : public dolvi::e2e::DemoLibraryTest {};

// The main window closed while its "Load Excel" file dialog is open: the window
// waits for the dialog (which it owns) before it goes, and the host ends
// normally with the drawing saved.
TEST_F(MainWindowE2e, ClosedDuringTheLoadExcelFileDialog)
{
    const char* const script = R"(command KUVO
wait shown KUVO
tab KUVO tabWidget "External Sources"
click KUVO LoadExcelBtn
close KUVO
reject
wait closed KUVO
)";
    const QString saved = dir.filePath("kuvo.dxf");
    QString output;
    ASSERT_TRUE(dolvi::e2e::runHost(dir, QStringLiteral("close.script"), QString::fromUtf8(script),
                                    {"--new", saved, "--save"}, output))
        << output.toStdString();
    EXPECT_TRUE(QFile::exists(saved)) << output.toStdString();
}

TEST_F(MainWindowE2e, PlacesTheChosenDevicesWithTheirFilters)
{
    const QString saved = dir.filePath("kuvo.dxf");
    QString output;
    ASSERT_TRUE(dolvi::e2e::runHost(dir, QStringLiteral("kuvo.script"), QString::fromUtf8(kScript),
                                    {"--new", saved, "--save"}, output))
        << output.toStdString();

    ASSERT_TRUE(dolvi::fixtures::ezdxfAvailable());
    QJsonObject doc;
    ASSERT_TRUE(InspectSaved(saved, doc));
    const QJsonArray modelspace = doc["modelspace"].toArray();
    EXPECT_EQ(modelspace.size(), 2);

    const QJsonObject tx = InsertOf(modelspace, "Vireo_VF-TX1_1");
    ASSERT_FALSE(tx.isEmpty()) << "no reference of Vireo_VF-TX1_1";
    const QMap<QString, QString> txValues = Attribs(tx);
    EXPECT_EQ(txValues["SYSNAME"], "TX1");
    EXPECT_EQ(txValues["LOCATION"], "Stage");
    EXPECT_EQ(txValues["MODEL"], "Vireo VF-TX1");
    EXPECT_EQ(txValues["POWER"], "6 W");
    // Video and control only: no USB input, no fibre output.
    const QStringList txRows = ConnectorRows(doc, "Vireo_VF-TX1_1");
    EXPECT_TRUE(txRows.contains("VideoD:HDMI")) << txRows.join(" ").toStdString();
    EXPECT_TRUE(txRows.contains("CTRL:Phoenix 3.5")) << txRows.join(" ").toStdString();
    for (const QString& row : txRows) {
        EXPECT_FALSE(row.startsWith("Data:")) << row.toStdString();
        EXPECT_FALSE(row.startsWith("Fibre:")) << row.toStdString();
    }

    const QJsonObject amp = InsertOf(modelspace, "Altamira Audio_AP-4250_1");
    ASSERT_FALSE(amp.isEmpty()) << "no reference of the amplifier found by the search";
    EXPECT_EQ(Attribs(amp)["SYSNAME"], "AMP");
    EXPECT_EQ(Attribs(amp)["MODEL"], "Altamira Audio AP-4250");
}

// "Check Sysname" ticked: a name the drawing holds is refused with a box and
// nothing is placed; cleared: the same name is placed.
const char* const kDuplicateScript = R"(command KUVO
wait shown KUVO
choose KUVO manufacturersComboBox "Vireo"
choose KUVO groupsCombobox "Extenders"
choose KUVO devicesListView "VF-TX1"
tick KUVO checkSysnameCheckbox on
click KUVO addToDrawingButton
wait shown CheckUniqueNameMultiple
type CheckUniqueNameMultiple SysnameTextBox "TX"
type CheckUniqueNameMultiple NumberTextBox "1"
click CheckUniqueNameMultiple pushButton_2
move 40,40
point 50,50
wait shown KUVO
click KUVO addToDrawingButton
wait shown CheckUniqueNameMultiple
type CheckUniqueNameMultiple SysnameTextBox "TX"
type CheckUniqueNameMultiple NumberTextBox "1"
click CheckUniqueNameMultiple pushButton_2
answer "OK"
wait shown KUVO
tick KUVO checkSysnameCheckbox off
click KUVO addToDrawingButton
wait shown CheckUniqueNameMultiple
type CheckUniqueNameMultiple SysnameTextBox "TX"
type CheckUniqueNameMultiple NumberTextBox "1"
click CheckUniqueNameMultiple pushButton_2
move 90,40
point 100,50
wait shown KUVO
close KUVO
)";

TEST_F(MainWindowE2e, DuplicateNameRefusedWithTheCheckAndPlacedWithoutIt)
{
    const QString saved = dir.filePath("duplicate.dxf");
    QString output;
    ASSERT_TRUE(dolvi::e2e::runHost(dir, QStringLiteral("duplicate.script"), QString::fromUtf8(kDuplicateScript),
                                    {"--new", saved, "--save"}, output))
        << output.toStdString();
    EXPECT_EQ(output.count("message box"), 1) << output.toStdString();
    EXPECT_TRUE(output.contains(
        "message box \"Duplicate element\": The sysname TX1 already exists. Operation stopped -> OK"))
        << output.toStdString();

    ASSERT_TRUE(dolvi::fixtures::ezdxfAvailable());
    QJsonObject doc;
    ASSERT_TRUE(InspectSaved(saved, doc));
    QStringList names;
    for (const QJsonValue& v : doc["modelspace"].toArray())
        names << Attribs(v.toObject())["SYSNAME"];
    EXPECT_EQ(names, QStringList({"TX1", "TX1"}));
}

}  // namespace

}  // namespace test_e2e_main_window
