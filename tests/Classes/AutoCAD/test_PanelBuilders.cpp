// Patch, termination and single-pole panels as the builders draw them: every row
// block compared piece by piece with the fixture drawings that the connector
// picking and list readers are tested against, the names refused before
// anything is drawn, the duplicate check, a cancelled drag, and the panels read
// back by the connector picking, the cable list and the equipment list.
#include "Classes/AutoCAD/CreatePatch.h"
#include "Classes/AutoCAD/CreateTerm.h"
#include "Classes/AutoCAD/StaticGeometry.h"
#include "Classes/AutoCAD/XDataClass.h"
#include "Classes/Attributes/CommonMethods.h"
#include "Classes/CableList/CableListMethods.h"
#include "Classes/EquipmentList/EquipmentListMethods.h"
#include "GUI/appsettings.h"

#include "blockcheck.h"
#include "drawingbuilders.h"
#include "modalwatch.h"

#include <QMap>

#include <cmath>
#include <functional>

namespace test_PanelBuilders {

using namespace dolvi::fixtures;

namespace {

// Opens the layer table for read and closes it before returning; a table that cannot be opened
// counts as not having the layer.
bool HasLayer(AcDbDatabase* db, const wchar_t* name)
{
    AcDbLayerTable* table = nullptr;
    if (db->getLayerTable(table, AcDb::kForRead) != Acad::eOk)
        return false;
    const bool has = table->has(name);
    table->close();
    return has;
}

// The defaults describe a 24-row metric panel named PP1 starting at 1; every field is text as the
// dialog would hand it over.
struct PatchArgs {
    QString sysname = "PP1";
    QString start = "1";
    QString type = "RJ45";
    QString a, b;
    QString system = "Metric";
    QString depth = "10";
    QString width = "19";
    QString height = "1";
    QString quantity = "24";
    // Passed as the builder's last argument; on, a name already in the equipment list is refused.
    bool check = true;
};

void DrawPatch(const PatchArgs& p)
{
    CreatePatch::CreatePatchPanel(p.sysname, p.start, p.type, p.a, p.b, p.system, p.depth, p.width, p.height,
                                  p.quantity, p.check);
}

struct TermArgs {
    // The defaults give a termination panel TP1 with three rows, one per connector.
    QString kind = "TermPanel";
    QString sysname = "TP1";
    QString start = "1";
    QStringList connectors = {"HDMI", "HDMI", "BNC"};
    QString a, b;
    QString system = "Metric";
    QString depth = "10";
    QString width = "19";
    QString height = "1";
    bool check = true;
};

void DrawTerm(const TermArgs& t)
{
    CreateTerm::CreateTermPanel(t.kind, t.sysname, t.start, t.connectors, t.a, t.b, t.system, t.depth, t.width,
                                t.height, t.check);
}

// The point the queued drags answer with; every column's first row lands here.
const AcGePoint3d kDrop(100, 50, 0);

// Row i lies 4 units under row i - 1, its block named after the panel.
void ExpectColumn(const std::vector<PlacedBlock>& rows, const QString& sysname, int firstSuffix)
{
    // Row i must stand 4 units under row i - 1, and its block take suffix firstSuffix + i, e.g.
    // firstSuffix 2 gives R1_2, R1_3 and so on.
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE("row " + std::to_string(i));
        EXPECT_TRUE(rows[i].position.isEqualTo(AcGePoint3d(kDrop.x, kDrop.y - 4.0 * double(i), 0), builderTolerance()));
        EXPECT_EQ(rows[i].blockName, sysname + "_" + QString::number(firstSuffix + int(i)));
    }
}

// ---------------------------------------------------------------- patch panels

struct PatchCase {
    const char* name;
    PatchArgs args;
    // How many row blocks the panel must place.
    int rows;
    // The number drawn on the first row.
    int firstNumber;
    // Written to the PatchPanelWidth setting before drawing.
    double rowWidth;
};
void PrintTo(const PatchCase& c, std::ostream* os) { *os << c.name; }

class PatchPanel : public BlankDrawingTest, public ::testing::WithParamInterface<PatchCase> {};

TEST_P(PatchPanel, RowsAreTheFixtureRowsStackedDownwards)
{
    const PatchCase& c = GetParam();
    AppSettings settings;
    settings.setPatchPanelWidth(c.rowWidth);
    // Queues one drag answered with kDrop; pending() returning 0 afterwards shows the builder
    // asked for it.
    input().dragTo({AcGePoint3d(3, 3, 0)}, kDrop);

    DrawPatch(c.args);

    EXPECT_EQ(input().pending(), 0);
    const std::vector<PlacedBlock> rows = placedBlocks(db);
    ASSERT_EQ(int(rows.size()), c.rows);
    ExpectColumn(rows, c.args.sysname, 1);
    for (int i = 0; i < c.rows; ++i) {
        SCOPED_TRACE("row " + std::to_string(i));
        // Each row is rebuilt by hand from the same arguments, so the drawn definition is checked
        // against the fixture drawing.
        PatchRowFixture fixture;
        fixture.sysname = c.args.sysname;
        fixture.number = c.firstNumber + i;
        fixture.connectorType = c.args.type;
        fixture.directionA = c.args.a;
        fixture.directionB = c.args.b;
        fixture.system = c.args.system;
        fixture.depth = c.args.depth;
        fixture.width = c.args.width;
        fixture.height = c.args.height;
        fixture.quantity = c.args.quantity;
        fixture.rowWidth = c.rowWidth;
        const BlockSpec spec = patchRowBlock(fixture);
        expectDefinitionIs(rows[size_t(i)].block, spec);
        // One attribute per definition, in the definition's order, with its default.
        EXPECT_EQ(rows[size_t(i)].tags, QStringList({"PATCHNAME", "LOCATION", "QUANTITY", "TYPE", "PATCHHEIGHT",
                                                    "PATCHWIDTH", "PATCHDEPTH"}));
        // Every attribute must hold its definition's default text.
        for (const AttDefSpec& d : spec.definitions())
            EXPECT_EQ(rows[size_t(i)].values.value(d.tag), d.text) << d.tag.toStdString();
    }
    // The builder must have created each layer the row pieces go on.
    for (const wchar_t* layer : {L"PatchBorder", L"PatchNumber", L"PatchDirection", L"PatchName", L"PatchConn"})
        EXPECT_TRUE(HasLayer(db, layer)) << QString::fromWCharArray(layer).toStdString();
}

// Starts from the defaults, applies the change and returns the altered copy, so each case states
// only what differs.
PatchArgs Patch(std::function<void(PatchArgs&)> change)
{
    PatchArgs p;
    change(p);
    return p;
}

// Quantity 0, empty or not a number all still draw one row, and a start that is not a number
// counts from 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, PatchPanel,
    ::testing::ValuesIn(std::vector<PatchCase>{
        // Rows 1 to 9 use the one-digit places, 10 to 24 the two-digit ones.
        {"TwentyFourFromOne", PatchArgs{}, 24, 1, 14},
        // 100 and 101 are squeezed with the width code and height 1.4.
        {"AcrossAHundred", Patch([](PatchArgs& p) { p.start = "99"; p.quantity = "3"; }), 3, 99, 14},
        {"QuantityZeroDrawsOneRow", Patch([](PatchArgs& p) { p.quantity = "0"; }), 1, 1, 14},
        {"QuantityEmptyDrawsOneRow", Patch([](PatchArgs& p) { p.quantity = ""; }), 1, 1, 14},
        {"QuantityNotANumberDrawsOneRow", Patch([](PatchArgs& p) { p.quantity = "x"; }), 1, 1, 14},
        {"StartNotANumberCountsFromZero", Patch([](PatchArgs& p) { p.start = "a"; p.quantity = "2"; }), 2, 0, 14},
        {"ImperialDepthGetsTheInchMark",
         Patch([](PatchArgs& p) { p.system = "Imperial"; p.depth = "3"; p.width = "10"; p.quantity = "1"; }), 1, 1, 14},
        {"SideLabelsAndAWiderRow",
         Patch([](PatchArgs& p) { p.a = "Front"; p.b = "R\u00fcck"; p.quantity = "2"; }), 2, 1, 20},
    }),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- termination panels

struct TermCase {
    const char* name;
    TermArgs args;
    int firstNumber;
    // The builder's row width; termination rows follow it, single-pole rows do not.
    double rowWidth;  // setting TerminationPanelWidth
    // Default -9.1, width 20 gives -12.1, single pole -8.6.
    double typeX;     // where TYPE stands
};
void PrintTo(const TermCase& c, std::ostream* os) { *os << c.name; }

class TermPanel : public BlankDrawingTest, public ::testing::WithParamInterface<TermCase> {};

TEST_P(TermPanel, OneFixtureRowPerConnector)
{
    const TermCase& c = GetParam();
    AppSettings settings;
    settings.setTerminationPanelWidth(c.rowWidth);
    // An empty preview list, yet the drop is still answered with kDrop.
    input().dragTo({}, kDrop);

    DrawTerm(c.args);

    const std::vector<PlacedBlock> rows = placedBlocks(db);
    // One row block per connector, in the connector list's order.
    ASSERT_EQ(rows.size(), size_t(c.args.connectors.size()));
    ExpectColumn(rows, c.args.sysname, 1);
    // Built the same way as the builder's text: "HDMI,HDMI,BNC," with its trailing comma, the same
    // on every row.
    QString full;
    for (const QString& connector : c.args.connectors)
        full += connector + ",";
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE("row " + std::to_string(i));
        TermRowFixture fixture;
        fixture.kind = c.args.kind;
        fixture.sysname = c.args.sysname;
        fixture.number = c.firstNumber + int(i);
        fixture.connectors = c.args.connectors;
        // Picks which connector of the list is this row's TYPE.
        fixture.index = int(i);
        fixture.directionA = c.args.a;
        fixture.directionB = c.args.b;
        fixture.system = c.args.system;
        fixture.depth = c.args.depth;
        fixture.width = c.args.width;
        fixture.height = c.args.height;
        fixture.rowWidth = c.rowWidth;
        const BlockSpec spec = termRowBlock(fixture);
        expectDefinitionIs(rows[i].block, spec);
        EXPECT_NEAR(spec.definition("TYPE")->point.x, c.typeX, kBuilderEps);
        EXPECT_EQ(rows[i].tags, QStringList({"TERMNAME", "LOCATION", "TYPE", "TERMHEIGHT", "TERMWIDTH",
                                             "FULL DESCRIPTION", "TERMDEPTH"}));
        // Each row names only its own connector in TYPE.
        EXPECT_EQ(rows[i].values.value("TYPE"), c.args.connectors[int(i)]);
        EXPECT_EQ(rows[i].values.value("FULL DESCRIPTION"), full);
    }
    for (const wchar_t* layer : {L"TermBorder", L"TermNumber", L"TermName", L"TermConn"})
        EXPECT_TRUE(HasLayer(db, layer)) << QString::fromWCharArray(layer).toStdString();
}

TermArgs Term(std::function<void(TermArgs&)> change)
{
    TermArgs t;
    change(t);
    return t;
}

// NumbersPastAHundred starts at 98, so its rows 98, 99 and 100 cross into three digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, TermPanel,
    ::testing::ValuesIn(std::vector<TermCase>{
        {"HdmiHdmiBnc", TermArgs{}, 1, 14, -9.1},
        // A wider row moves the boxes out and TYPE with them.
        {"WidthTwenty", TermArgs{}, 1, 20, -12.1},
        {"SinglePoleTwelve",
         Term([](TermArgs& t) {
             t.kind = "SinglePole";
             // Twelve connectors give twelve single-pole rows.
             t.connectors = {"X3M", "X3M", "X3M", "X3M", "X3M", "X3M", "X3F", "X3F", "X3F", "X3F", "BNC", "BNC"};
         }),
         1, 14, -8.6},
        // The single-pole width stays 14 whatever the setting holds.
        {"SinglePoleIgnoresTheWidthSetting", Term([](TermArgs& t) { t.kind = "SinglePole"; }), 1, 20, -8.6},
        {"NumbersPastAHundred", Term([](TermArgs& t) { t.start = "98"; }), 98, 14, -9.1},
        {"ImperialDepth", Term([](TermArgs& t) { t.system = "Imperial"; t.depth = "3"; }), 1, 14, -9.1},
    }),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- refused before drawing

struct RefusedCase {
    const char* name;
    QString sysname;
    // The part of the message that says why the name is refused.
    const char* reason;
};
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class RefusedName : public BlankDrawingTest, public ::testing::WithParamInterface<RefusedCase> {
protected:
    // Nothing of the panel may be left: no block, no layer, no reference, and
    // no drag was started.
    void ExpectNothingDrawn(int blocksBefore)
    {
        // Compared with the count taken before the attempt, not with zero.
        EXPECT_EQ(blockCount(db), blocksBefore);
        EXPECT_EQ(modelSpaceCount(db), 0);
        EXPECT_FALSE(HasLayer(db, L"PatchBorder"));
        EXPECT_FALSE(HasLayer(db, L"TermBorder"));
        // The queued drag is still unanswered.
        EXPECT_EQ(input().pending(), 1);  // the drop was never asked for
    }
};

TEST_P(RefusedName, PatchAndTermPanelsAreRefusedWithAMessage)
{
    const RefusedCase& c = GetParam();
    const int blocksBefore = blockCount(db);
    // Both builders must show exactly this text.
    const QString expected = "The sysname \"" + c.sysname + "\" cannot be used: " + c.reason + ". Operation stopped";
    {
        ModalWatcher watch;
        input().dragTo({}, kDrop);
        // The duplicate check is off, so the refusal comes from the name rules alone.
        DrawPatch(Patch([&](PatchArgs& p) { p.sysname = c.sysname; p.check = false; }));
        ASSERT_EQ(watch.boxes.size(), 1u);
        EXPECT_EQ(watch.boxes[0].title, "Invalid sysname");
        EXPECT_EQ(watch.boxes[0].text, expected);
        EXPECT_EQ(watch.boxes[0].buttons, int(QMessageBox::Ok));
        ExpectNothingDrawn(blocksBefore);
    }
    {
        ModalWatcher watch;
        // No new drag is queued: the one left by the patch attempt must stay unanswered.
        DrawTerm(Term([&](TermArgs& t) { t.sysname = c.sysname; t.kind = "SinglePole"; }));
        EXPECT_EQ(watch.texts(), QStringList{expected});
        ExpectNothingDrawn(blocksBefore);
    }
    // Drops the drag neither builder asked for.
    input().clear();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedName,
    ::testing::ValuesIn(std::vector<RefusedCase>{
        // Empty would also match every unnamed row of the equipment list.
        {"Empty", "", "the name is empty"},
        {"LineBreak", "PP\n1", "the name holds a line break"},
        {"CarriageReturn", "PP1\r", "the name holds a line break"},
        {"Slash", "PP/1", "the drawing does not accept it as a block name"},
        {"Semicolon", "A;B", "the drawing does not accept it as a block name"},
        {"TooLong", QString(260, 'P'), "the drawing does not accept it as a block name"},
    }),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- duplicates, cancel, no document

// A name the equipment list holds (here a rack's) is refused with the check on.
TEST_F(BlankDrawingTest, DuplicateNameIsRefusedOnlyWithTheCheck)
{
    // The rack block is placed without a lock scope here, unlike the line erased in the scope
    // tests.
    placeBlock(db, rackViewBlock(RackFixture{}), AcGePoint3d(500, 0, 0));  // rack "R1"
    const int before = modelSpaceCount(db);
    {
        ModalWatcher watch;
        input().dragTo({}, kDrop);
        // The check is on by default, so the rack's name R1 is refused before any drag.
        DrawPatch(Patch([](PatchArgs& p) { p.sysname = "R1"; p.quantity = "2"; }));
        ASSERT_EQ(watch.boxes.size(), 1u);
        EXPECT_EQ(watch.boxes[0].title, "Duplicate element");
        EXPECT_EQ(watch.boxes[0].text, "The sysname R1 already exists. Operation stopped");
        EXPECT_EQ(watch.boxes[0].buttons, int(QMessageBox::Ok));
        // The message box has no parent window.
        EXPECT_EQ(watch.boxes[0].parent, nullptr);
        EXPECT_EQ(modelSpaceCount(db), before);
        EXPECT_EQ(input().pending(), 1);
        // Drops the unanswered drag before the next attempt.
        input().clear();
    }
    {
        ModalWatcher watch;
        input().dragTo({}, kDrop);
        // With the check off the same name is drawn: three rows for the three default connectors.
        DrawTerm(Term([](TermArgs& t) { t.sysname = "R1"; t.check = false; }));
        EXPECT_TRUE(watch.boxes.empty());
        EXPECT_EQ(modelSpaceCount(db), before + 3);
    }
    // The rack view's block is "R1_1": the panel's rows take the next free numbers.
    std::vector<PlacedBlock> rows = placedBlocks(db);
    // Removes the rack reference, which is the first placed block, leaving only the panel rows.
    rows.erase(rows.begin());
    ExpectColumn(rows, "R1", 2);
}

TEST_F(BlankDrawingTest, SecondPanelOfTheSameNameWithoutTheCheckGetsTheNextBlockNumbers)
{
    input().dragTo({}, kDrop);
    DrawPatch(Patch([](PatchArgs& p) { p.quantity = "2"; }));
    input().dragTo({}, kDrop);
    // The second panel's rows continue at PP1_3 and PP1_4 instead of reusing the first panel's
    // block names.
    DrawPatch(Patch([](PatchArgs& p) { p.quantity = "2"; p.check = false; }));
    const std::vector<PlacedBlock> rows = placedBlocks(db);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[2].blockName, "PP1_3");
    EXPECT_EQ(rows[3].blockName, "PP1_4");
}

TEST_F(BlankDrawingTest, CancelledDragDrawsNothingVisible)
{
    // Escape ends the drag after one preview point; the builder reports the cancel in the
    // transcript and leaves model space empty.
    input().drag({AcGePoint3d(1, 1, 0)}, hostsdk::InputAnswer::escape());
    DrawPatch(PatchArgs{});
    EXPECT_EQ(modelSpaceCount(db), 0);
    EXPECT_TRUE(transcript().contains("\nOperation has been cancelled.")) << transcript().toStdString();

    input().drag({}, hostsdk::InputAnswer::escape());
    DrawTerm(TermArgs{});
    EXPECT_EQ(modelSpaceCount(db), 0);
    // Each cancelled builder writes the message once.
    EXPECT_EQ(transcript().count("Operation has been cancelled."), 2);
}

TEST_F(BlankDrawingTest, EmptyConnectorListOrNoDocumentDrawsNothing)
{
    input().dragTo({}, kDrop);
    // An empty connector list returns before asking for the drop, so the drag stays queued.
    DrawTerm(Term([](TermArgs& t) { t.connectors.clear(); }));
    EXPECT_EQ(input().pending(), 1);

    // With no current document both builders return without taking the still-queued drag.
    hostsdk::testing::setCurrentDocument(nullptr);
    DrawTerm(TermArgs{});
    DrawPatch(PatchArgs{});
    EXPECT_EQ(input().pending(), 1);
    input().clear();
    EXPECT_EQ(modelSpaceCount(db), 0);
}

// ---------------------------------------------------------------- read back

ConnectorInfo InfoAt(const AcDbObjectId& ref, const AcGePoint2d& p)
{
    AcDbObjectPointer<AcDbBlockReference> reference(ref, AcDb::kForRead);
    // A failed open is recorded but does not stop the test.
    EXPECT_EQ(reference.openStatus(), Acad::eOk);
    return StaticGeometry::GetConnectorInfo(reference.object(), p);
}

// Rows of 100 and more carry a width code in their number texts; the port a
// cable records is the number the user sees, with its side letter.
TEST_F(BlankDrawingTest, CableRecordOnAPanelPortReadsBackThePortAsShown)
{
    input().dragTo({}, AcGePoint3d(0, 0, 0));
    // PP9 at the origin has rows 99 and 100; TP1 at x 100 starts at 100, so rows holds 99, 100,
    // then 100, 101, 102.
    DrawPatch(Patch([](PatchArgs& p) { p.start = "99"; p.quantity = "2"; p.sysname = "PP9"; }));
    input().dragTo({}, AcGePoint3d(100, 0, 0));
    DrawTerm(Term([](TermArgs& t) { t.start = "100"; }));
    const std::vector<PlacedBlock> rows = placedBlocks(db);
    ASSERT_EQ(rows.size(), 5u);

    // Left stub end of patch row 100 (at y -4), right stub end of termination row 101.
    const ConnectorInfo out = InfoAt(rows[1].id, AcGePoint2d(-10, -6));
    const ConnectorInfo in = InfoAt(rows[3].id, AcGePoint2d(108, -6));
    EXPECT_EQ(out.port.wstring(), L"100A");
    EXPECT_EQ(out.name.wstring(), L"PP9");
    EXPECT_EQ(out.connector.wstring(), L"RJ45");
    EXPECT_EQ(in.port.wstring(), L"101");
    EXPECT_EQ(in.connector.wstring(), L"HDMI");
    // The right stub end of row 99 gives side letter B.
    EXPECT_EQ(InfoAt(rows[0].id, AcGePoint2d(8, -2)).port.wstring(), L"99B");

    {
        DrawingScopes::DocumentLock lock(doc);
        const AcDbObjectId label = addMText(db, AcGePoint3d(50, 10, 0), "C01");
        XDataClass writer;
        // The label carries both ends as the connector info strings, under the cable report
        // application name.
        ASSERT_EQ(writer.AttachXDataToObject(label, L"C01", CommonMethods::MakeXDataString(out),
                                             CommonMethods::MakeXDataString(in), XDataClass::kCableReportApp),
                  Acad::eOk);
    }
    CableListMethods::Placements placements;
    // The cable list reads the label back and looks both panels up by name.
    const QList<CableItem> cables = CableListMethods::GetCableList(placements);
    ASSERT_EQ(cables.size(), 1);
    EXPECT_EQ(cables[0].SysnameOut, "PP9");
    EXPECT_EQ(cables[0].PortOut, "100A");
    // The panel end of the cable reports its model as "Panel".
    EXPECT_EQ(cables[0].ModelOut, "Panel");
    EXPECT_EQ(cables[0].SysnameIn, "TP1");
    EXPECT_EQ(cables[0].PortIn, "101");
    EXPECT_EQ(cables[0].ConnectorIn, "HDMI");
}

TEST_F(BlankDrawingTest, EquipmentListListsEachPanelOnceWithItsConnectorCounts)
{
    input().dragTo({}, kDrop);
    // Imperial depth 3 must come back with the inch mark as 3".
    DrawPatch(Patch([](PatchArgs& p) { p.system = "Imperial"; p.depth = "3"; p.height = "2"; }));
    input().dragTo({}, AcGePoint3d(200, 0, 0));
    DrawTerm(Term([](TermArgs& t) { t.width = "10"; }));

    const QList<EquipmentItem> list = EquipmentListMethods::GetEquipmentListFromDrawing();
    QList<EquipmentItem> panels, connectors;
    // Only panel and panel-connector rows are checked; every other row of the list is ignored.
    for (const EquipmentItem& row : list) {
        if (row.Type == "Patch Panel" || row.Type == "Termination Panel")
            panels << row;
        else if (row.Type == "Panel Connector")
            connectors << row;
    }
    // Each panel appears once, however many row blocks it placed.
    ASSERT_EQ(panels.size(), 2);
    EXPECT_EQ(panels[0].Type, "Patch Panel");
    EXPECT_EQ(panels[0].Sysname, "PP1");
    EXPECT_EQ(panels[0].Width, "19");
    EXPECT_EQ(panels[0].Height, "2");
    EXPECT_EQ(panels[0].Depth, "3\"");
    EXPECT_EQ(panels[1].Type, "Termination Panel");
    EXPECT_EQ(panels[1].Sysname, "TP1");
    EXPECT_EQ(panels[1].Width, "10");
    // Only the termination panel's connectors are listed: HDMI, HDMI, BNC become BNC once and HDMI
    // twice, and the patch panel's RJ45 ports add no row.
    ASSERT_EQ(connectors.size(), 2);
    EXPECT_EQ(connectors[0].Model, "BNC");
    EXPECT_EQ(connectors[0].Quantity, "1");
    EXPECT_EQ(connectors[1].Model, "HDMI");
    EXPECT_EQ(connectors[1].Quantity, "2");
}

}  // namespace

}  // namespace test_PanelBuilders
