// "MarkCables" and "RUMB" from start to end in the host program, on a drawing
// with two placed devices: the script fills the cable-marking window, finds the
// next free number, marks two cables with feathers by picking connectors, then
// routes a bundle along a reference polyline. The saved drawing is read by an
// independent DXF reader, and the cable list read back out of it lists both
// cables with both ends.
#include "cablefixtures.h"
#include "ezdxf.h"
#include "e2e_support.h"
#include "testenv.h"
#include "xlsxcheck.h"

#include "Classes/CableList/CableListMethods.h"
#include "DxfFile.h"

#include <hostsdk/host.h>
#include <hostsdk/testing.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

namespace test_e2e_cables {

using namespace cables;

namespace {

using dolvi::e2e::Hex;
using dolvi::e2e::InspectSaved;

using dolvi::fixtures::ezdxfAvailable;

// Feathers between the top two outputs of SRC and the top two inputs of DST;
// the leg width typed into the window reaches the shapes. Then a bundle joins
// the third output and the third input along the reference polyline.
// The two passes of a feather run over the top two rows of each device, then
// the window closed.
const char* const kTopTwoRowsThenClose = R"(point 19,-11
corner 30,0
enter
point 70,-11
corner 81,0
enter
wait shown MarkCables
close MarkCables
wait closed MarkCables
)";

const QString kScript = QStringLiteral(R"(command MarkCables
wait shown MarkCables
type MarkCables FirstPart_TextBox_2 "C"
type MarkCables FeatherLegWidthTextBox "30"
type MarkCables Suffix_TextBox_2 "-V"
click MarkCables GetFirstAvailbaleButton_2
click MarkCables OK_BTN_2
)") + kTopTwoRowsThenClose + QStringLiteral(R"(command RUMB
pick %1
point 19,-16
corner 30,-12
enter
point 70,-16
corner 81,-12
enter
)");

// Adds a polyline to the fixture drawing's model space; its id.
AcDbObjectId AppendToModelSpace(AcDbDatabase* db, std::unique_ptr<AcDbPolyline> polyline)
{
    TestLock lock;
    AcDbBlockTable* table = nullptr;
    db->getBlockTable(table, AcDb::kForRead);
    AcDbBlockTableRecord* space = nullptr;
    table->getAt(ACDB_MODEL_SPACE, space, AcDb::kForWrite);
    table->close();
    AcDbObjectId id;
    space->appendAcDbEntity(id, polyline.get());
    polyline.release()->close();
    space->close();
    return id;
}

class CablesE2e : public dolvi::e2e::HostTest {
protected:
    // The fixture drawing: two devices and the bundle's reference, saved as DXF.
    QString BuildDrawing()
    {
        hostsdk::testing::reset();
        AcApDocument& doc = hostsdk::testing::newDocument(dir.filePath("start.dxf"));
        AcDbDatabase* db = doc.database();
        PlaceDevices(db, 3, 3);
        auto reference = std::make_unique<AcDbPolyline>();
        const double points[5][2] = {{25, -20}, {40, -20}, {40, -40}, {60, -40}, {75, -20}};
        for (unsigned int i = 0; i < 5; ++i)
            reference->addVertexAt(i, AcGePoint2d(points[i][0], points[i][1]));
        referenceHandle = Hex(AppendToModelSpace(db, std::move(reference)));
        const QString problem = dolvihost::dxf::save(db, dir.filePath("start.dxf"));
        hostsdk::testing::reset();
        return problem;
    }

    bool RunHost(const QString& script, QString& output)
    {
        return dolvi::e2e::runHost(dir, QStringLiteral("cables.script"), script,
                                   {"--open", dir.filePath("start.dxf"), "--save-as", dir.filePath("result.dxf")}, output);
    }

    QString referenceHandle;
};

std::vector<std::pair<double, double>> Points(const QJsonObject& polyline)
{
    std::vector<std::pair<double, double>> out;
    for (const auto& p : polyline["points"].toArray())
        out.emplace_back(p.toArray()[0].toDouble(), p.toArray()[1].toDouble());
    return out;
}

TEST_F(CablesE2e, FeathersThroughTheWindowThenABundle)
{
    ASSERT_EQ(BuildDrawing(), QString());
    QString output;
    ASSERT_TRUE(RunHost(QString(kScript).arg(referenceHandle), output)) << output.toStdString();

    QSettings settings(dolvi::testenv::home() + "/.config/KUVO/DOLVI.conf", QSettings::IniFormat);
    EXPECT_DOUBLE_EQ(settings.value("FeatherLegWidth").toDouble(), 30.0);

    // The cable list read back out of the saved drawing: both cables, both ends.
    {
        hostsdk::testing::reset();
        QString error;
        AcDbDatabase* loaded = dolvihost::dxf::load(dir.filePath("result.dxf"), error);
        ASSERT_NE(loaded, nullptr) << error.toStdString();
        hostsdk::createDocument(dir.filePath("result.dxf"), loaded, true);
        CableListMethods::Placements placements;
        const QList<CableItem> cables = CableListMethods::GetCableList(placements);
        ASSERT_EQ(cables.size(), 2);
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(cables[i].CableNumber, QString("C%1-V").arg(i + 1));
            EXPECT_EQ(cables[i].SysnameOut, "SRC");
            EXPECT_EQ(cables[i].LocationOut, "Rack A");
            EXPECT_EQ(cables[i].PortOut, QString("Out 0%1").arg(i + 1));
            EXPECT_EQ(cables[i].SysnameIn, "DST");
            EXPECT_EQ(cables[i].LocationIn, "Hall");
            EXPECT_EQ(cables[i].PortIn, QString("In 0%1").arg(i + 1));
            EXPECT_EQ(placements.value(cables[i].CableNumber).objects.size(), 2) << "a number text at both ends";
        }
        hostsdk::testing::reset();
    }

    ASSERT_TRUE(ezdxfAvailable());
    QJsonObject doc;
    ASSERT_TRUE(InspectSaved(dir.filePath("result.dxf"), doc));

    QList<QJsonObject> shapes, others, numberTexts, labels;
    int circles = 0;
    for (const auto& v : doc["modelspace"].toArray()) {
        const QJsonObject e = v.toObject();
        const QJsonObject xdata = e["xdata"].toObject();
        if (e["type"] == "CIRCLE")
            ++circles;
        else if (e["type"] == "LWPOLYLINE")
            (xdata.contains("KUVOAdvancedCabling") ? shapes : others) << e;
        else if (e["type"] == "MTEXT" && xdata.contains("KUVOMarkCablesReport"))
            numberTexts << e;
        else if (e["type"] == "MTEXT" && xdata.contains("KUVOAdvancedCabling"))
            labels << e;
    }
    EXPECT_EQ(circles, 0) << "no pick marks are left";

    // Four feathers, 30 long in the leg, each tagged with its cable.
    ASSERT_EQ(shapes.size(), 4);
    for (const QJsonObject& shape : shapes) {
        const auto p = Points(shape);
        ASSERT_EQ(p.size(), 8u);
        EXPECT_NEAR(std::fabs(p[1].first - p[0].first), 30.0, 1.7) << "the leg (t shorter at an in end)";
        const QJsonArray tag = shape["xdata"].toObject()["KUVOAdvancedCabling"].toArray();
        EXPECT_TRUE(tag.last().toArray()[1].toString().endsWith("-V"));
    }
    QStringList texts;
    for (const QJsonObject& t : numberTexts)
        texts << t["text"].toString();
    EXPECT_EQ(texts, (QStringList{"C1-V", "C1-V", "C2-V", "C2-V"}));
    QStringList labelTexts;
    for (const QJsonObject& t : labels)
        labelTexts << t["text"].toString();
    labelTexts.sort();
    EXPECT_EQ(labelTexts, (QStringList{"DST In 01", "DST In 02", "SRC Out 01", "SRC Out 02"}));

    // The reference and the bundle's one route along it.
    ASSERT_EQ(others.size(), 2);
    const auto route = Points(others[1]);
    const std::vector<std::pair<double, double>> expected = {{22, -14}, {40, -14}, {40, -40}, {60, -14}, {78, -14}};
    EXPECT_EQ(route, expected);
    EXPECT_EQ(others[1]["layer"].toString(), "VideoD");
}

// Connector types longer than the port names on both sides: before, the reader
// took the nearest text and stored the port name as the connector
// ("AMP|Line In 01|Line In 01|..."). Marked through the window, the saved DXF's
// records and the cable workbook's connector columns hold the types.
const QString kLongTypesScript = QStringLiteral(R"(command MarkCables
wait shown MarkCables
type MarkCables FirstPart_TextBox_2 "L"
click MarkCables GetFirstAvailbaleButton_2
click MarkCables OK_BTN_2
)") + kTopTwoRowsThenClose + QStringLiteral(R"(command SchemesManager
wait shown SchemesManager
tab SchemesManager tabWidget "Cable List"
click SchemesManager ExportCable_BTN
file "%1"
close SchemesManager
wait closed SchemesManager
)");

TEST_F(CablesE2e, LongConnectorTypesReachTheRecordsAndTheWorkbook)
{
    {
        hostsdk::testing::reset();
        AcApDocument& doc = hostsdk::testing::newDocument(dir.filePath("start.dxf"));
        AcDbDatabase* db = doc.database();
        DeviceFixture source = Source(2);
        source.outputs = {{"AudioA", "Phoenix 3.81 terminal block", "Line Out", 2, false}};
        DeviceFixture destination = Destination(2);
        destination.sysname = "AMP";
        destination.inputs = {{"AudioA", "Phoenix 3.5", "Line In", 2, false}};
        {
            TestLock lock;
            placeBlock(db, deviceBlock(source), P(0, 0));
            placeBlock(db, deviceBlock(destination), P(100, 0));
        }
        ASSERT_EQ(dolvihost::dxf::save(db, dir.filePath("start.dxf")), QString());
        hostsdk::testing::reset();
    }
    QString output;
    ASSERT_TRUE(RunHost(QString(kLongTypesScript).arg(dir.filePath("cables.xlsx")), output))
        << output.toStdString();

    QJsonObject doc;
    ASSERT_TRUE(InspectSaved(dir.filePath("result.dxf"), doc));
    QStringList records;
    for (const auto& v : doc["modelspace"].toArray()) {
        const QJsonObject e = v.toObject();
        const QJsonArray record = e["xdata"].toObject()["KUVOMarkCablesReport"].toArray();
        if (e["type"] != "MTEXT" || record.isEmpty())
            continue;
        QStringList strings;
        for (const auto& item : record)
            if (item.toArray()[0].toInt() == 1000)
                strings << item.toArray()[1].toString();
        records << strings.join(" / ");
    }
    const QString first = "L1 / SRC|Phoenix 3.81 terminal block|Line Out 01||Rack A|Acme MX-4 / "
                          "AMP|Phoenix 3.5|Line In 01||Hall|Acme RX-2";
    const QString second = "L2 / SRC|Phoenix 3.81 terminal block|Line Out 02||Rack A|Acme MX-4 / "
                           "AMP|Phoenix 3.5|Line In 02||Hall|Acme RX-2";
    EXPECT_EQ(records.join("\n").toStdString(), QStringList({first, first, second, second}).join("\n").toStdString());

    QString problem;
    const QJsonObject book = dolvi::fixtures::inspectWithOpenpyxl(dir.filePath("cables.xlsx"), problem);
    ASSERT_FALSE(book.isEmpty()) << problem.toStdString();
    QList<QStringList> rows;
    for (const auto& row : book["sheet"].toObject()["Cables"].toObject()["rows"].toArray()) {
        QStringList cells;
        for (const auto& cell : row.toArray())
            cells << cell.toObject()["value"].toString();
        rows << cells;
    }
    ASSERT_EQ(rows.size(), 3);
    const qsizetype connectorOut = rows[0].indexOf("ConnectorOut");
    const qsizetype connectorIn = rows[0].indexOf("ConnectorIn");
    ASSERT_GE(connectorOut, 0) << rows[0].join(",").toStdString();
    ASSERT_GE(connectorIn, 0) << rows[0].join(",").toStdString();
    for (int r = 1; r <= 2; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(rows[r].value(connectorOut), "Phoenix 3.81 terminal block");
        EXPECT_EQ(rows[r].value(connectorIn), "Phoenix 3.5");
    }
}

}  // namespace

namespace {

// A reference polyline of one vertex, in a drawing another program (ezdxf)
// wrote: "RUMB" says why at the pick and ends there, before asking for any
// connector (the script answers no more prompts, so asking would fail it).
TEST_F(CablesE2e, AReferenceOfOneVertexIsRefusedAtThePick)
{
    const QString start = dir.filePath("one-vertex.dxf");
    QProcess writer;
    writer.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import ezdxf, sys\n"
                                 "doc = ezdxf.new('R2000')\n"
                                 "line = doc.modelspace().add_lwpolyline([(25, -20)])\n"
                                 "doc.saveas(sys.argv[1])\n"
                                 "print(line.dxf.handle)\n"),
                  start});
    ASSERT_TRUE(writer.waitForFinished(60000) && writer.exitCode() == 0)
        << "Debian's python3-ezdxf writes the drawing: " << writer.readAllStandardError().toStdString();
    const QString handle = QString::fromUtf8(writer.readAllStandardOutput()).trimmed();
    ASSERT_FALSE(handle.isEmpty());

    QString output;
    ASSERT_TRUE(dolvi::e2e::runHost(dir, QStringLiteral("rumb.script"),
                                    QStringLiteral("command RUMB\npick %1\ntranscript\n").arg(handle),
                                    {"--open", start, "--save-as", dir.filePath("result.dxf")}, output))
        << output.toStdString();
    EXPECT_TRUE(output.contains("\nThe reference polyline needs at least two vertices.\n")) << output.toStdString();
    EXPECT_FALSE(output.contains("Select the connectors")) << output.toStdString();

    QJsonObject doc;
    ASSERT_TRUE(InspectSaved(dir.filePath("result.dxf"), doc));
    const QJsonArray modelspace = doc["modelspace"].toArray();
    ASSERT_EQ(modelspace.size(), 1) << "nothing drawn, no pick mark left";
    EXPECT_EQ(modelspace[0].toObject()["type"].toString(), "LWPOLYLINE");
}

// ---- the other shapes, labels on drawn cables, marking onto a patch panel

// A drawing built by `fill`, saved as start.dxf; the handles `fill` returns.
class MarkingE2e : public CablesE2e {
protected:
    QStringList Build(const std::function<QStringList(AcDbDatabase*)>& fill)
    {
        hostsdk::testing::reset();
        AcApDocument& doc = hostsdk::testing::newDocument(dir.filePath("start.dxf"));
        const QStringList handles = fill(doc.database());
        EXPECT_EQ(dolvihost::dxf::save(doc.database(), dir.filePath("start.dxf")), QString());
        hostsdk::testing::reset();
        return handles;
    }

    // The cables of the saved drawing as "number out-end in-end".
    QStringList SavedCables()
    {
        hostsdk::testing::reset();
        QString error;
        AcDbDatabase* loaded = dolvihost::dxf::load(dir.filePath("result.dxf"), error);
        EXPECT_NE(loaded, nullptr) << error.toStdString();
        if (!loaded)
            return {};
        hostsdk::createDocument(dir.filePath("result.dxf"), loaded, true);
        CableListMethods::Placements placements;
        QStringList out;
        for (const CableItem& c : CableListMethods::GetCableList(placements))
            out << c.CableNumber + " " + c.SysnameOut + " " + c.PortOut + " " + c.SysnameIn + " " + c.PortIn;
        hostsdk::testing::reset();
        return out;
    }

    // The saved model space's entities that carry `app`'s extended data.
    QList<QJsonObject> Tagged(const QJsonObject& doc, const QString& type, const QString& app)
    {
        QList<QJsonObject> out;
        for (const auto& v : doc["modelspace"].toArray())
            if (v.toObject()["type"] == type && v.toObject()["xdata"].toObject().contains(app))
                out << v.toObject();
        return out;
    }
};

const QString kShapeScript = QStringLiteral(R"(command MarkCables
wait shown MarkCables
type MarkCables FirstPart_TextBox_2 "W"
click MarkCables GetFirstAvailbaleButton_2
click MarkCables %1
)") + kTopTwoRowsThenClose;

struct ShapeCase {
    const char* name;
    const char* button;
    double step;  // vertex 2 x minus vertex 1 x of the out end's outline
    bool labelled;
};
void PrintTo(const ShapeCase& c, std::ostream* os)
{
    *os << c.name;
}

class ShapeE2e : public MarkingE2e, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(ShapeE2e, MarksOneCableWithItsShape)
{
    const ShapeCase& c = GetParam();
    Build([](AcDbDatabase* db) {
        PlaceDevices(db, 1, 1);
        return QStringList();
    });
    QString output;
    ASSERT_TRUE(RunHost(QString(kShapeScript).arg(c.button), output)) << output.toStdString();
    EXPECT_EQ(SavedCables(), QStringList{"W1 SRC Out DST In"});

    ASSERT_TRUE(ezdxfAvailable());
    QJsonObject doc;
    ASSERT_TRUE(InspectSaved(dir.filePath("result.dxf"), doc));
    const QList<QJsonObject> shapes = Tagged(doc, "LWPOLYLINE", "KUVOAdvancedCabling");
    ASSERT_EQ(shapes.size(), 2);
    const auto outline = Points(shapes[0]);
    ASSERT_GE(outline.size(), 3u);
    EXPECT_NEAR(outline[2].first - outline[1].first, c.step, 1e-6);
    QStringList numbers;
    for (const QJsonObject& t : Tagged(doc, "MTEXT", "KUVOMarkCablesReport"))
        numbers << t["text"].toString();
    EXPECT_EQ(numbers, QStringList({"W1", "W1"}));
    EXPECT_EQ(Tagged(doc, "MTEXT", "KUVOAdvancedCabling").size(), c.labelled ? 2 : 0);
}

INSTANTIATE_TEST_SUITE_P(Buttons, ShapeE2e,
                         ::testing::Values(ShapeCase{"Arrows", "ARR_OK_2", -1.6, false},
                                           ShapeCase{"Rectangles", "RectanglesButton_2", 0.0, true},
                                           ShapeCase{"Hexagons", "ChamferedRectanglesButton_2", 1.6, true}),
                         [](const ::testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.name); });

// "Choose Reference Block": two drawn polylines picked by their handles are
// numbered top first, their ends found at the connectors they touch.
TEST_F(MarkingE2e, LabelsOnPolylinesPickedByHandle)
{
    const QStringList handles = Build([](AcDbDatabase* db) {
        const Devices devices = PlaceDevices(db, 2, 2);
        QStringList out{Hex(devices.source)};
        for (int r : {1, 0}) {
            auto polyline = std::make_unique<AcDbPolyline>();
            polyline->addVertexAt(0, AcGePoint2d(OutEnd(r).x, OutEnd(r).y));
            polyline->addVertexAt(1, AcGePoint2d(InEnd(r).x, InEnd(r).y));
            out << Hex(AppendToModelSpace(db, std::move(polyline)));
        }
        return out;
    });
    ASSERT_EQ(handles.size(), 3);
    const QString script = QStringLiteral("command MarkCables\n"
                                          "wait shown MarkCables\n"
                                          "type MarkCables FirstPart_TextBox_2 \"L\"\n"
                                          "click MarkCables GetFirstAvailbaleButton_2\n"
                                          "click MarkCables OK_2\n"
                                          "pick %1\n"
                                          "pick %2 %3\n"
                                          "wait shown MarkCables\n"
                                          "close MarkCables\n"
                                          "wait closed MarkCables\n")
                               .arg(handles[0], handles[1], handles[2]);
    QString output;
    ASSERT_TRUE(RunHost(script, output)) << output.toStdString();
    EXPECT_EQ(SavedCables(), QStringList({"L01 SRC Out 01 DST In 01", "L02 SRC Out 02 DST In 02"}));

    ASSERT_TRUE(ezdxfAvailable());
    QJsonObject doc;
    ASSERT_TRUE(InspectSaved(dir.filePath("result.dxf"), doc));
    QStringList numbers;
    for (const QJsonObject& t : Tagged(doc, "MTEXT", "KUVOMarkCablesReport"))
        numbers << t["text"].toString();
    numbers.sort();
    EXPECT_EQ(numbers, QStringList({"L01", "L01", "L02", "L02"}));
}

// Feathers from a device's output to the left connector of a patch panel row:
// the panel is the cable's in end.
TEST_F(MarkingE2e, FeatherOntoAPatchPanelRow)
{
    Build([](AcDbDatabase* db) {
        TestLock lock;
        placeBlock(db, deviceBlock(Source(1)), P(0, 0));
        PatchRowFixture row;
        row.sysname = "PP1";
        placeBlock(db, patchRowBlock(row), P(100, 0));
        return QStringList();
    });
    const QString script = QStringLiteral("command MarkCables\n"
                                          "wait shown MarkCables\n"
                                          "type MarkCables FirstPart_TextBox_2 \"P\"\n"
                                          "click MarkCables GetFirstAvailbaleButton_2\n"
                                          "click MarkCables OK_BTN_2\n"
                                          "point 19,-11\n"
                                          "corner 30,0\n"
                                          "enter\n"
                                          "point 89,-3\n"
                                          "corner 90.5,-1\n"
                                          "enter\n"
                                          "wait shown MarkCables\n"
                                          "close MarkCables\n"
                                          "wait closed MarkCables\n");
    QString output;
    ASSERT_TRUE(RunHost(script, output)) << output.toStdString();
    EXPECT_EQ(SavedCables(), QStringList{"P1 SRC Out PP1 1A"});

    ASSERT_TRUE(ezdxfAvailable());
    QJsonObject doc;
    ASSERT_TRUE(InspectSaved(dir.filePath("result.dxf"), doc));
    const QList<QJsonObject> shapes = Tagged(doc, "LWPOLYLINE", "KUVOAdvancedCabling");
    ASSERT_EQ(shapes.size(), 2);
    // The in end's feather points at the panel's left connector end (90, -2).
    double nearest = 1e9;
    for (const auto& p : Points(shapes[1]))
        nearest = std::min(nearest, std::hypot(p.first - 90, p.second + 2));
    EXPECT_LT(nearest, 1e-6);
}

// ---- labels on cables drawn by hand on the README demo's drawing

// The demo's drawing, made by running its script as it stands: the camera CAM
// (outputs' tips at x = 31, y = 104, 100, 96, 92), the switcher SW (extents x
// 129 to 191; inputs' tips at x = 129, outputs' at x = 191, rows every 4 down
// from y = 104) and the display SCREEN (inputs' tips at x = 289, y = 104, 100,
// ...), C1 and C2 marked with feathers; C1's shape on the switcher's side runs
// from its In 01 at (129, 104) out to x = 77, between y = 100.8 and 107.2.
class DemoLabelsE2e : public dolvi::e2e::DemoLibraryTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(DemoLibraryTest::SetUp());
        QString output;
        ASSERT_TRUE(dolvi::e2e::runHostOnScriptFile(dir.path(), DOLVI_SOURCE_DIR "/data/demo/demo.script",
                                                    {"--new", "demo.dxf", "--save"}, output, 240000))
            << output.toStdString();
        ASSERT_TRUE(ezdxfAvailable());
        ASSERT_TRUE(InspectSaved(dir.filePath("demo.dxf"), demo));
        for (const auto& v : demo["modelspace"].toArray()) {
            const QMap<QString, QString> a = dolvi::e2e::Attribs(v.toObject());
            if (a.value("SYSNAME") == "SW" && !a.contains("RACK"))
                switcher = v.toObject()["handle"].toString();
        }
        ASSERT_FALSE(switcher.isEmpty()) << "the demo placed no switcher";
    }

    // Draws the polylines (each a list of "x,y"), labels the cables a crossing
    // window from `from` to `to` takes with SW as the reference block on the
    // given side, from the next free number after "C", then exports the cable
    // list; the drawing is saved as result.dxf.
    bool Label(const QList<QStringList>& polylines, const QString& side, const QString& from, const QString& to,
               QString& output)
    {
        QString script;
        for (const QStringList& points : polylines) {
            script += "command PLINE\n";
            for (const QString& p : points)
                script += "point " + p + "\n";
            script += "enter\n";
        }
        script += QStringLiteral("command MarkCables\n"
                                 "wait shown MarkCables\n"
                                 "type MarkCables FirstPart_TextBox_2 \"C\"\n"
                                 "click MarkCables GetFirstAvailbaleButton_2\n"
                                 "click MarkCables %1_RBTN_2\n"
                                 "click MarkCables OK_2\n"
                                 "pick %2\n"
                                 "crossing %3 %4\n"
                                 "wait shown MarkCables\n"
                                 "close MarkCables\n"
                                 "wait closed MarkCables\n"
                                 "transcript\n"
                                 "command SchemesManager\n"
                                 "wait shown SchemesManager\n"
                                 "tab SchemesManager tabWidget \"Cable List\"\n"
                                 "click SchemesManager ExportCable_BTN\n"
                                 "file \"Labelled.xlsx\"\n"
                                 "close SchemesManager\n"
                                 "wait closed SchemesManager\n")
                      .arg(side, switcher, from, to);
        return dolvi::e2e::runHost(dir, QStringLiteral("labels.script"), script,
                                   {"--open", dir.filePath("demo.dxf"), "--save-as", dir.filePath("result.dxf")},
                                   output);
    }

    // The rows of the exported cable list read by openpyxl.
    QList<QMap<QString, QString>> ExportedRows()
    {
        QString problem;
        const QJsonObject book = dolvi::fixtures::inspectWithOpenpyxl(dir.filePath("Labelled.xlsx"), problem);
        EXPECT_FALSE(book.isEmpty()) << problem.toStdString();
        return dolvi::e2e::RowsByHeader(book, "Cables");
    }

    // The same, each as "number out-device out-port in-device in-port", sorted.
    QStringList ExportedCables()
    {
        QStringList rows =
            dolvi::e2e::Columns(ExportedRows(), {"CableNumber", "SysnameOut", "PortOut", "SysnameIn", "PortIn"});
        rows.replaceInStrings("|", " ");
        rows.sort();
        return rows;
    }

    // The saved drawing's cable-number texts, sorted, and its polylines by handle.
    void ReadResult(QStringList& numbers, QMap<QString, QJsonArray>& polylines)
    {
        QJsonObject doc;
        ASSERT_TRUE(InspectSaved(dir.filePath("result.dxf"), doc));
        for (const auto& v : doc["modelspace"].toArray()) {
            const QJsonObject e = v.toObject();
            if (e["type"] == "MTEXT" && e["xdata"].toObject().contains("KUVOMarkCablesReport"))
                numbers << e["text"].toString();
            else if (e["type"] == "LWPOLYLINE")
                polylines[e["handle"].toString()] = e["points"].toArray();
        }
        numbers.sort();
    }

    // The demo's polylines (the feather shapes) by handle.
    QMap<QString, QJsonArray> DemoPolylines() const
    {
        QMap<QString, QJsonArray> out;
        for (const auto& v : demo["modelspace"].toArray())
            if (v.toObject()["type"] == "LWPOLYLINE")
                out[v.toObject()["handle"].toString()] = v.toObject()["points"].toArray();
        return out;
    }

    QJsonObject demo;
    QString switcher;  // the handle of SW's block
};

// A list as one line, sorted: GoogleTest prints a QStringList as bytes.
std::string Sorted(QStringList items)
{
    items.sort();
    return items.join(" / ").toStdString();
}

const QStringList kDemoCables = {"C1 CAM HDMI Out SW In 01", "C2 SW Out 01 SCREEN In 01"};

// A crossing window inside the box of a drawn polyline that touches none of its
// segments selects nothing: nothing is turned round or labelled. Before, the
// box was enough; the polyline was turned and its number used.
TEST_F(DemoLabelsE2e, ACrossingWindowThatTouchesNoSegmentSelectsNothing)
{
    QString output;
    ASSERT_TRUE(Label({{"400,400", "410,400", "410,410"}}, "OUT", "401,405", "402,406", output))
        << output.toStdString();
    EXPECT_TRUE(output.contains("Number of polylines selected: 0")) << output.toStdString();

    QStringList numbers;
    QMap<QString, QJsonArray> polylines;
    ASSERT_NO_FATAL_FAILURE(ReadResult(numbers, polylines));
    EXPECT_EQ(Sorted(numbers), Sorted(QStringList({"C1", "C1", "C2", "C2"})));
    QStringList drawn;
    for (auto it = polylines.begin(); it != polylines.end(); ++it)
        if (!DemoPolylines().contains(it.key()))
            for (const auto& p : it.value())
                drawn << QString("%1,%2").arg(p.toArray()[0].toDouble()).arg(p.toArray()[1].toDouble());
    EXPECT_EQ(drawn.join(" ").toStdString(), "400,400 410,400 410,410") << "not turned round";
    EXPECT_EQ(Sorted(ExportedCables()), Sorted(kDemoCables));
}

// Three cables drawn from the camera's free outputs to the switcher's inputs
// 3 to 5, taken by a crossing window that lies in the box of C1's shape but
// touches none of its lines: exactly the three are numbered, top first, on from
// the next free number. Before, the shape was taken too: turned round,
// numbered C03 and listed as a cable from SW In 01 to itself.
TEST_F(DemoLabelsE2e, ACrossingWindowBesideAFeatherLabelsOnlyTheCablesItCrosses)
{
    QString output;
    ASSERT_TRUE(Label({{"31,96", "129,96"},
                       {"31,92", "129,92"},
                       {"31,104", "40,104", "40,110", "110,110", "110,88", "129,88"}},
                      "IN", "118,102", "115,87", output))
        << output.toStdString();
    EXPECT_TRUE(output.contains("Number of polylines selected: 3")) << output.toStdString();

    EXPECT_EQ(Sorted(ExportedCables()), Sorted(kDemoCables + QStringList({"C03 CAM CVBS Out SW In 03", "C04 CAM IP Stream SW In 04",
                                                 "C05 CAM 3G-SDI Out SW In 05"})));
    for (const auto& row : ExportedRows())
        EXPECT_FALSE(row["SysnameOut"] == row["SysnameIn"] && row["PortOut"] == row["PortIn"])
            << row["CableNumber"].toStdString() << " runs from a connector to itself";

    QStringList numbers;
    QMap<QString, QJsonArray> polylines;
    ASSERT_NO_FATAL_FAILURE(ReadResult(numbers, polylines));
    EXPECT_EQ(Sorted(numbers), Sorted(QStringList({"C03", "C03", "C04", "C04", "C05", "C05", "C1", "C1", "C2", "C2"})));
    const QMap<QString, QJsonArray> shapes = DemoPolylines();
    for (auto it = shapes.begin(); it != shapes.end(); ++it)
        EXPECT_TRUE(polylines.value(it.key()) == it.value()) << "the shape " << it.key().toStdString() << " changed";
}

// A cable from the switcher's In 06 to empty paper level with the switcher
// and the display gets no label and no row, and uses up its number: the cable
// below it takes the next. Before, its open end was given to the switcher's
// mains connector 70 units away.
TEST_F(DemoLabelsE2e, ACableEndingOnEmptyPaperGetsNoLabel)
{
    QString output;
    ASSERT_TRUE(Label({{"129,84", "60,60"}, {"31,92", "95,92", "95,80", "129,80"}}, "IN", "99,73", "101,84", output))
        << output.toStdString();
    EXPECT_TRUE(output.contains("Number of polylines selected: 2")) << output.toStdString();
    EXPECT_EQ(Sorted(ExportedCables()), Sorted(kDemoCables + QStringList{"C04 CAM IP Stream SW In 07"}));
    QStringList numbers;
    QMap<QString, QJsonArray> polylines;
    ASSERT_NO_FATAL_FAILURE(ReadResult(numbers, polylines));
    EXPECT_EQ(Sorted(numbers), Sorted(QStringList({"C04", "C04", "C1", "C1", "C2", "C2"})));
}

// A cable from the tip of the switcher's Out 02 (its right side) to the tip
// of the display's In 02 (its left side) is labelled as before: right of the
// switcher's end and left of the display's.
TEST_F(DemoLabelsE2e, ACableEndingAtConnectorTipsOnEitherSideIsLabelled)
{
    QString output;
    ASSERT_TRUE(Label({{"191,100", "289,100"}}, "OUT", "240,98", "241,100.5", output)) << output.toStdString();
    EXPECT_EQ(Sorted(ExportedCables()), Sorted(kDemoCables + QStringList{"C03 SW Out 02 SCREEN In 02"}));

    QStringList numbers;
    QMap<QString, QJsonArray> polylines;
    ASSERT_NO_FATAL_FAILURE(ReadResult(numbers, polylines));
    EXPECT_EQ(Sorted(numbers), Sorted(QStringList({"C03", "C03", "C1", "C1", "C2", "C2"})));

    // Where the labels stand (the stand-in's own reader: ezdxf's report leaves
    // positions out).
    hostsdk::testing::reset();
    QString error;
    AcDbDatabase* loaded = dolvihost::dxf::load(dir.filePath("result.dxf"), error);
    ASSERT_NE(loaded, nullptr) << error.toStdString();
    hostsdk::createDocument(dir.filePath("result.dxf"), loaded, true);
    QStringList placed;
    for (const AcDbObjectId& id : ReportTexts(loaded)) {
        const auto text = Text(id);
        if (text.contents == "C03")
            placed << QString("%1,%2").arg(text.location.x).arg(text.location.y);
    }
    hostsdk::testing::reset();
    EXPECT_EQ(Sorted(placed), "196,102 / 276,102");
}

}  // namespace

}  // namespace test_e2e_cables
