// "CreatePanel" from start to end in the host program: the command opens the
// panels window, the script fills the patch tab and draws a patch panel, then
// builds a termination panel's connector list (search, add, a custom name, a
// move) and draws it; both first rows are dropped by dragging. The saved
// drawing is read by an independent DXF reader, and the equipment list read
// back out of it lists both panels.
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
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>

namespace test_e2e_panels {

namespace {

using dolvi::e2e::Attribs;
using dolvi::e2e::InspectSaved;

using dolvi::fixtures::ezdxfAvailable;

// The window's fields and the connector chooser, as a user fills them; the
// connector names are exported and a list with Windows line ends imported
// through the file dialogs. %1 is the test's folder.
const char* const kScript = R"(command CreatePanel
wait shown Panels
type Panels PatchNameTextBox "PP1"
type Panels PatchConnectorTypeTextBox "RJ45"
type Panels PatchDirectionATextBox "Front"
click Panels PatchInchesRbtn
click Panels PatchWidthHalfRbtn
set Panels PatchQuantityTextBox 3
click Panels CreatePatchBtn
move 5,5
point 0,0
wait shown Panels
choose Panels tabWidget "Termination Panels"
type Panels TermNameTextBox "TP1"
type Panels TermCustomConnectorSearch "hd"
choose Panels TermAvailableConnectorsListBox "HDMI"
click Panels TermAddConnectorToSelectedBtn
click Panels TermAddConnectorToSelectedBtn
type Panels TermCustomConnectorSearch ""
type Panels TermCustomConnectorsTextBox "SDI"
click Panels TermAddCustomBtn
choose Panels TermAvailableConnectorsListBox "SDI"
click Panels TermAddConnectorToSelectedBtn
choose Panels TermAvailableConnectorsListBox "BNC"
click Panels TermAddConnectorToSelectedBtn
choose Panels TermSelectedConnectorsListBox "BNC"
click Panels TermSelectedConnectorUpBtn
click Panels CreateTermBtn
move 90,10
point 100,0
wait shown Panels
tab Panels tabWidget "Settings"
click Panels ExportTxtBTN
file "%1/names.txt"
click Panels ImportTxtBTN
file "%1/crlf.txt"
close Panels
wait closed Panels
)";

class PanelsE2e : public dolvi::e2e::HostTest {
protected:
    bool RunHost(const QString& script, QString& output)
    {
        return dolvi::e2e::runHost(dir, QStringLiteral("panels.script"), script,
                                   {"--new", dir.filePath("drawing.dxf"), "--save-as", dir.filePath("result.dxf")}, output);
    }
};

// The panels window closed while its export asks whether to replace the file:
// the window stays until the export has written, then closes; the host ends
// normally with the drawing saved.
TEST_F(PanelsE2e, ClosedDuringTheExportsReplaceQuestion)
{
    QFile old(dir.filePath("names.txt"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old\n");
    old.close();
    const QString script = QStringLiteral(R"(command CreatePanel
wait shown Panels
tab Panels tabWidget "Settings"
click Panels ExportTxtBTN
file "%1/names.txt"
close Panels
answer "Yes"
wait closed Panels
)").arg(dir.path());
    QString output;
    ASSERT_TRUE(RunHost(script, output)) << output.toStdString();
    EXPECT_TRUE(QFile::exists(dir.filePath("result.dxf"))) << output.toStdString();
    QFile exported(dir.filePath("names.txt"));
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
    EXPECT_FALSE(QString::fromUtf8(exported.readAll()).startsWith("old")) << output.toStdString();
}

TEST_F(PanelsE2e, PatchAndTerminationPanelsThroughTheWindow)
{
    QFile crlf(dir.filePath("crlf.txt"));
    ASSERT_TRUE(crlf.open(QIODevice::WriteOnly));
    crlf.write("XLR\r\n\r\n   \r\nAES\r\n");
    crlf.close();

    QString output;
    ASSERT_TRUE(RunHost(QString::fromUtf8(kScript).arg(dir.path()), output)) << output.toStdString();

    // The exported list held the custom name; the imported one replaced the
    // names kept in the per-user settings, without its blank lines.
    QFile exported(dir.filePath("names.txt"));
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(exported.readAll()).split('\n').contains("SDI"));
    QSettings settings(dolvi::testenv::home() + "/.config/KUVO/DOLVI.conf", QSettings::IniFormat);
    EXPECT_EQ(settings.value("Connectors").toStringList(), QStringList({"XLR", "AES"}));
    EXPECT_FALSE(settings.value("UseMillimeters").toBool());

    ASSERT_TRUE(ezdxfAvailable());
    QJsonObject doc;
    ASSERT_TRUE(InspectSaved(dir.filePath("result.dxf"), doc));

    QList<QJsonObject> patch, term;
    for (const auto& v : doc["modelspace"].toArray()) {
        const QJsonObject e = v.toObject();
        if (e["type"] != "INSERT")
            continue;
        const QMap<QString, QString> values = Attribs(e);
        if (values.contains("PATCHNAME"))
            patch << e;
        else if (values.contains("TERMNAME"))
            term << e;
    }
    // Three rows of one panel, each its own block carrying the panel's attributes.
    ASSERT_EQ(patch.size(), 3);
    for (int i = 0; i < patch.size(); ++i) {
        SCOPED_TRACE(i);
        const QMap<QString, QString> p = Attribs(patch[i]);
        EXPECT_EQ(p.value("PATCHNAME"), "PP1");
        EXPECT_EQ(p.value("TYPE"), "RJ45");
        EXPECT_EQ(p.value("QUANTITY"), "3");
        EXPECT_EQ(p.value("PATCHDEPTH"), "3\"");
        EXPECT_EQ(p.value("PATCHWIDTH"), "10");
        EXPECT_EQ(p.value("PATCHHEIGHT"), "1");
        EXPECT_EQ(patch[i]["block"].toString(), "PP1_" + QString::number(i + 1));
    }

    // HDMI twice, BNC moved above SDI.
    ASSERT_EQ(term.size(), 4);
    const QStringList types = {"HDMI", "HDMI", "BNC", "SDI"};
    for (int i = 0; i < term.size(); ++i) {
        SCOPED_TRACE(i);
        const QMap<QString, QString> t = Attribs(term[i]);
        EXPECT_EQ(t.value("TERMNAME"), "TP1");
        EXPECT_EQ(t.value("TYPE"), types[i]);
        EXPECT_EQ(t.value("FULL DESCRIPTION"), "HDMI,HDMI,BNC,SDI,");
        EXPECT_EQ(t.value("TERMDEPTH"), "3\"");  // one unit for both tabs
        EXPECT_EQ(term[i]["block"].toString(), "TP1_" + QString::number(i + 1));
    }

    // The first patch row's block: its lines on the panel layer, its numbers and letters.
    const QJsonArray block = doc["blocks"].toObject()["PP1_1"].toArray();
    int lines = 0;
    QStringList texts;
    for (const auto& v : block) {
        const QJsonObject e = v.toObject();
        if (e["type"] == "LINE") {
            ++lines;
            EXPECT_EQ(e["layer"].toString(), "PatchBorder");
        } else if (e["type"] == "MTEXT") {
            texts << e["text"].toString();
        }
    }
    EXPECT_EQ(lines, 11);
    EXPECT_EQ(texts, QStringList({"1", "1", "Front", "B"}));
    QStringList layers;
    for (const auto& v : doc["layers"].toArray())
        layers << (v.isObject() ? v.toObject()["name"].toString() : v.toString());
    for (const char* layer : {"PatchBorder", "PatchNumber", "PatchDirection", "PatchName", "PatchConn",
                              "TermBorder", "TermNumber", "TermDirection", "TermName", "TermConn"})
        EXPECT_TRUE(layers.contains(layer)) << layer;

    // The equipment list read back out of the saved drawing.
    hostsdk::testing::reset();
    QString error;
    AcDbDatabase* loaded = dolvihost::dxf::load(dir.filePath("result.dxf"), error);
    ASSERT_NE(loaded, nullptr) << error.toStdString();
    hostsdk::createDocument(dir.filePath("result.dxf"), loaded, true);
    const QList<EquipmentItem> list = EquipmentListMethods::GetEquipmentListFromDrawing();
    QStringList rows;
    for (const EquipmentItem& row : list)
        rows << row.Type + "|" + (row.Sysname.isEmpty() ? row.Model : row.Sysname) + "|" + row.Quantity;
    EXPECT_EQ(rows.join("\n").toStdString(), "Patch Panel|PP1|1\n"
                                             "Termination Panel|TP1|1\n"
                                             "Panel Connector|BNC|1\n"
                                             "Panel Connector|HDMI|2\n"
                                             "Panel Connector|SDI|1");
    hostsdk::testing::reset();
}

// A single-pole panel from the termination tab: one row per connector with its
// number and type, drawn as the left cell of a 14-wide row, no direction texts.
const char* const kSinglePoleScript = R"(command CreatePanel
wait shown Panels
choose Panels tabWidget "Termination Panels"
type Panels TermNameTextBox "SP1"
choose Panels TermAvailableConnectorsListBox "BNC"
click Panels TermAddConnectorToSelectedBtn
choose Panels TermAvailableConnectorsListBox "HDMI"
click Panels TermAddConnectorToSelectedBtn
click Panels CreateSinglePoleBtn
move 5,5
point 0,0
wait shown Panels
close Panels
wait closed Panels
)";

TEST_F(PanelsE2e, SinglePolePanelThroughTheWindow)
{
    QString output;
    ASSERT_TRUE(RunHost(QString::fromUtf8(kSinglePoleScript), output)) << output.toStdString();
    ASSERT_TRUE(ezdxfAvailable());
    QJsonObject doc;
    ASSERT_TRUE(InspectSaved(dir.filePath("result.dxf"), doc));

    QStringList rows;
    for (const auto& v : doc["modelspace"].toArray()) {
        const QJsonObject e = v.toObject();
        const QMap<QString, QString> t = Attribs(e);
        rows << e["block"].toString() + " " + t.value("TERMNAME") + " " + t.value("TYPE") + " " +
                    t.value("FULL DESCRIPTION");
    }
    EXPECT_EQ(rows, QStringList({"SP1_1 SP1 BNC BNC,HDMI,", "SP1_2 SP1 HDMI BNC,HDMI,"}));

    // Each cell: the left box and stub of a panel 14 wide whatever the width
    // setting (x -10 to -5), its number, and nothing on the direction layer.
    for (const QString& block : QStringList{"SP1_1", "SP1_2"}) {
        SCOPED_TRACE(block.toStdString());
        double left = 1e9, right = -1e9;
        QStringList texts;
        for (const auto& v : doc["blocks"].toObject()[block].toArray()) {
            const QJsonObject e = v.toObject();
            EXPECT_NE(e["layer"].toString(), "TermDirection");
            if (e["type"] == "LINE" && e["layer"] == "TermBorder") {
                for (const char* end : {"start", "end"}) {
                    const double x = e[end].toArray()[0].toDouble();
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            } else if (e["type"] == "MTEXT") {
                texts << e["text"].toString();
            }
        }
        EXPECT_NEAR(left, -10, 1e-6);
        EXPECT_NEAR(right, -5, 1e-6);
        EXPECT_EQ(texts, QStringList{block.right(1)});
    }
}

}  // namespace

}  // namespace test_e2e_panels
