// Feather marking of cables: picks paired from the top down, numbers, the
// shapes and number texts at both ends by the side of each block, the report
// records read back by the cable list, duplicates, refused patterns, and every
// way the picking can end.
#include "Classes/AutoCAD/CreateFeather.h"
#include "Classes/AutoCAD/XDataClass.h"
#include "Classes/CableList/CableListMethods.h"
#include "Classes/Cables/CableNumbers.h"
#include "GUI/autocad_create/AutoCAD_Create.h"

#include "cablefixtures.h"
#include "modalwatch.h"

namespace test_FeatherMarking {

using namespace cables;

namespace {

const QString kOutputPrompt = "Select the connectors on the output side and press Enter";
const QString kInputPrompt = "Select the connectors on the input side and press Enter";

// Windows over the connector ends (rows 0 and 1, or all rows) of each device.
struct Box {
    AcGePoint3d a, b;
};
const Box kAllOutputs{P(19, -30), P(30, 0)};
const Box kAllInputs{P(70, -30), P(81, 0)};

Box Row(double x, int r)
{
    const double y = -6 - 4 * r;
    return {P(x - 1, y - 1), P(x + 1, y + 1)};
}

int Circles(AcDbDatabase* db)
{
    return int(IdsOf<AcDbCircle>(db).size());
}

}  // namespace

class MarkingTest : public BlankDrawingTest {
protected:
    void Window(const Box& box) { input().point(box.a).corner(box.b); }
    void Run(const QString& shape = "Feather", const QString& prefix = "C", const QString& start = "7",
             const QString& suffix = "", bool checkDuplicates = true)
    {
        AutoCAD_Create::CreateFeather(shape, prefix, start, suffix, false, checkDuplicates);
        EXPECT_EQ(input().pending(), 0);
    }
    // Output pass over the given windows, then the input pass.
    void Passes(const std::vector<Box>& outputs, const std::vector<Box>& inputs)
    {
        for (const Box& b : outputs)
            Window(b);
        input().enter();
        for (const Box& b : inputs)
            Window(b);
        input().enter();
    }
};

// Three outputs and two inputs: two cables between the two highest picks of
// each side, numbered start and start + 1; the third output's mark is erased.
TEST_F(MarkingTest, ThreeOutputsTwoInputsGiveTwoCablesReadBackWithBothEnds)
{
    PlaceDevices(db, 3, 2);
    Passes({kAllOutputs}, {kAllInputs});
    Run();

    EXPECT_EQ(Circles(db), 0) << "every mark is erased";
    EXPECT_EQ(IdsOf<AcDbPolyline>(db).size(), 4u) << "a shape at both ends of both cables";
    const QList<CableItem> cables = Cables();
    ASSERT_EQ(cables.size(), 2);
    const char* ports[2][2] = {{"Out 01", "In 01"}, {"Out 02", "In 02"}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const CableItem& c = cables[i];
        EXPECT_EQ(c.CableNumber, QString("C%1").arg(7 + i));
        EXPECT_EQ(c.SysnameOut, "SRC");
        EXPECT_EQ(c.LocationOut, "Rack A");
        EXPECT_EQ(c.ConnectorOut, "HDMI");
        EXPECT_EQ(c.PortOut, ports[i][0]);
        EXPECT_EQ(c.SysnameIn, "DST");
        EXPECT_EQ(c.LocationIn, "Hall");
        EXPECT_EQ(c.PortIn, ports[i][1]);
    }
    // Each end's number text: right of the source's connector, left of the
    // destination's (its block lies right of the end).
    const std::vector<AcDbObjectId> texts = ReportTexts(db);
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_TRUE(Text(texts[0]).location.isEqualTo(P(27, -4)));
    EXPECT_TRUE(Text(texts[1]).location.isEqualTo(P(65, -4)));
    EXPECT_EQ(Text(texts[0]).contents, "C7");
    EXPECT_DOUBLE_EQ(Text(texts[0]).height, 1.8);
    EXPECT_TRUE(transcript().contains(kOutputPrompt));
    EXPECT_TRUE(transcript().contains(kInputPrompt));
}

// Which way each end's shape and text go follows the side of the end's own
// block; the output end is always outgoing, the input end incoming.
struct SideCase {
    const char* name;
    Box output;
    Box input;
    double outTextX, inTextX;      // number texts
    double outVertex1, inVertex1;  // vertex 1 of each shape: the leg's end
};

void PrintTo(const SideCase& c, std::ostream* os)
{
    *os << c.name;
}

const SideCase kSides[] = {
    // output side value 0, input 1
    {"SourceRightToDestinationLeft", Row(22, 0), Row(78, 0), 27, 65, 22 + 25, 78 - 23.4},
    // 1, 0
    {"DestinationPicksFirst", Row(78, 0), Row(22, 0), 65, 27, 78 - 25, 22 + 23.4},
    // 0, 0
    {"BothEndsRightOfTheirBlock", Row(22, 0), Row(22, 1), 27, 27, 22 + 25, 22 + 23.4},
    // 1, 1
    {"BothEndsLeftOfTheirBlock", Row(78, 0), Row(78, 1), 65, 65, 78 - 25, 78 - 23.4},
};

class MarkingSides : public MarkingTest, public ::testing::WithParamInterface<SideCase> {};

TEST_P(MarkingSides, ShapesAndTextsFollowTheSideOfEachBlock)
{
    const SideCase& c = GetParam();
    PlaceDevices(db, 2, 2);
    Passes({c.output}, {c.input});
    Run();
    const std::vector<AcDbObjectId> texts = ReportTexts(db);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_DOUBLE_EQ(Text(texts[0]).location.x, c.outTextX);
    EXPECT_DOUBLE_EQ(Text(texts[1]).location.x, c.inTextX);
    const std::vector<AcDbObjectId> shapes = IdsOf<AcDbPolyline>(db);
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_NEAR(Vertices(shapes[0])[1].x, c.outVertex1, 1e-9);
    EXPECT_NEAR(Vertices(shapes[1])[1].x, c.inVertex1, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Ends, MarkingSides, ::testing::ValuesIn(kSides),
                         [](const ::testing::TestParamInfo<SideCase>& info) { return std::string(info.param.name); });

// Every way the picking ends: an Escape in the output pass does not cancel the
// input pass; a run with picks on one side only draws nothing; no mark, lock or
// open object is left (the fixture checks the last two).
struct EndCase {
    const char* name;
    std::function<void(hostsdk::ScriptedInput&)> script;
    int cables;
};

void PrintTo(const EndCase& c, std::ostream* os)
{
    *os << c.name;
}

void Over(hostsdk::ScriptedInput& in, const Box& b)
{
    in.point(b.a).corner(b.b);
}

const EndCase kEnds[] = {
    {"EscapeAtOutputFirstPoint", [](auto& in) { in.escape(); Over(in, kAllInputs); in.enter(); }, 0},
    {"EscapeAtOutputCorner", [](auto& in) { in.point(P(19, -30)).escape(); Over(in, kAllInputs); in.enter(); }, 0},
    {"EscapeAtInputFirstPoint", [](auto& in) { Over(in, kAllOutputs); in.enter(); in.escape(); }, 0},
    {"EscapeAtInputCorner", [](auto& in) { Over(in, kAllOutputs); in.enter(); in.point(P(70, -30)).escape(); }, 0},
    {"EnterAtBothFirstPoints", [](auto& in) { in.enter().enter(); }, 0},
    {"EscapeEndsEachPassLikeEnter", [](auto& in) { Over(in, kAllOutputs); in.escape(); Over(in, kAllInputs); in.escape(); }, 2},
    {"WindowOverNothingEndsThePass", [](auto& in) { Over(in, kAllOutputs); Over(in, {P(40, 40), P(50, 50)}); Over(in, kAllInputs); in.enter(); }, 2},
};

class MarkingEnds : public MarkingTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(MarkingEnds, NothingIsLeftBehind)
{
    PlaceDevices(db, 2, 2);
    const int before = modelSpaceCount(db);
    GetParam().script(input());
    Run();
    EXPECT_EQ(Circles(db), 0);
    EXPECT_EQ(Cables().size(), GetParam().cables);
    if (GetParam().cables == 0) {
        EXPECT_EQ(modelSpaceCount(db), before);
    }
    EXPECT_EQ(hostsdk::testing::lockDepth(doc), 0);
}

INSTANTIATE_TEST_SUITE_P(Picking, MarkingEnds, ::testing::ValuesIn(kEnds),
                         [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

// prefix + plain counter + suffix; a start that is no number counts from 0.
struct NumberCase {
    const char* name;
    const char* prefix;
    const char* start;
    const char* suffix;
    QStringList numbers;
};

void PrintTo(const NumberCase& c, std::ostream* os)
{
    *os << c.name;
}

const NumberCase kNumbers[] = {
    {"PrefixAndSuffix", "C-", "7", "/A", {"C-7/A", "C-8/A"}},
    {"LeadingZerosAreDropped", "C-", "007", "/A", {"C-7/A", "C-8/A"}},
    {"NotANumberCountsFromZero", "C", "abc", "", {"C0", "C1"}},
    {"NoPadding", "", "9", "", {"9", "10"}},
};

class MarkingNumbers : public MarkingTest, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(MarkingNumbers, NumbersRunFromTheStart)
{
    const NumberCase& c = GetParam();
    PlaceDevices(db, 2, 2);
    Passes({kAllOutputs}, {kAllInputs});
    Run("Arrow", c.prefix, c.start, c.suffix);
    EXPECT_EQ(Numbers(), c.numbers);
}

INSTANTIATE_TEST_SUITE_P(Numbers, MarkingNumbers, ::testing::ValuesIn(kNumbers),
                         [](const ::testing::TestParamInfo<NumberCase>& info) { return std::string(info.param.name); });

// With the check on, the run stops at the first number in use: cables drawn
// before it stay. With it off, the number is drawn again.
TEST_F(MarkingTest, DuplicateStopsTheRunAtTheFirstNumberInUse)
{
    PlaceDevices(db, 3, 3);
    Passes({Row(22, 2)}, {Row(78, 2)});
    Run("Feather", "C", "2");
    ASSERT_EQ(Numbers(), QStringList{"C2"});

    ModalWatcher boxes;
    Passes({kAllOutputs}, {kAllInputs});
    Run("Feather", "C", "1");
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].title, "Duplicate element");
    EXPECT_EQ(boxes.boxes[0].text, "The cable number C2 already exists. Operation stopped");
    EXPECT_EQ(boxes.boxes[0].parent, nullptr);
    EXPECT_EQ(Numbers(), (QStringList{"C2", "C1"})) << "C1 was drawn before the clash";
    EXPECT_EQ(Circles(db), 0);

    Passes({Row(22, 0)}, {Row(78, 0)});
    Run("Feather", "C", "1", "", false);
    EXPECT_EQ(ReportTexts(db).size(), 6u) << "unchecked, C1 is drawn a second time";
    EXPECT_EQ(boxes.boxes.size(), 1u);
}

// The numbers a run places count as used for the rest of the run.
TEST(CableNumbersUsed, NumbersPlacedInARunCountAsUsed)
{
    CableNumbers::UsedNumbers used;
    EXPECT_FALSE(used.contains("C1"));
    used.insert("C1");
    EXPECT_TRUE(used.contains("C1"));
    EXPECT_FALSE(used.contains("c1")) << "exact, case-sensitive";
}

// "|" separates the fields of the stored record: a prefix or suffix holding it
// is refused before any prompt, with the reason on the command line.
TEST_F(MarkingTest, PatternHoldingABarIsRefusedBeforeAnyPrompt)
{
    PlaceDevices(db, 2, 2);
    const int before = modelSpaceCount(db);
    for (const auto& [prefix, suffix] : {std::pair<QString, QString>{"C|", ""}, {"C", "|A"}}) {
        AutoCAD_Create::CreateFeather("Feather", prefix, "1", suffix, false, true);
        EXPECT_TRUE(hostsdk::promptLog().empty());
        EXPECT_TRUE(transcript().contains("cannot hold \"|\"")) << transcript().toStdString();
    }
    EXPECT_EQ(modelSpaceCount(db), before);
}

// A field read from the drawing can hold "|" by another road than typing (a
// model text from a library row, an attribute edited by hand), and a record can
// outgrow the 255 bytes one extended-data string holds on the host. Before, such
// a cable was written and read back with its fields shifted or cut; now marking
// refuses it, names the device and the field, and draws nothing for it.
struct RecordCase {
    const char* name;
    bool onSource;  // else on the destination
    const char* tag;
    QString value;
    QString says;
};
void PrintTo(const RecordCase& c, std::ostream* os) { *os << c.name; }

class MarkingRecordRefused : public MarkingTest, public ::testing::WithParamInterface<RecordCase> {};

TEST_P(MarkingRecordRefused, NamesTheDeviceAndTheFieldAndDrawsNothing)
{
    const RecordCase& c = GetParam();
    {
        TestLock lock;
        const QMap<QString, QString> changed = {{c.tag, c.value}};
        placeBlock(db, deviceBlock(Source(2)), P(0, 0), c.onSource ? changed : QMap<QString, QString>{});
        placeBlock(db, deviceBlock(Destination(2)), P(100, 0), c.onSource ? QMap<QString, QString>{} : changed);
    }
    const int before = modelSpaceCount(db);
    Passes({kAllOutputs}, {kAllInputs});
    Run();
    EXPECT_EQ(modelSpaceCount(db), before) << "no shape, no number text, no mark left";
    EXPECT_TRUE(Cables().isEmpty());
    for (const char* number : {"C7", "C8"})
        EXPECT_TRUE(transcript().contains(QString("\nThe cable %1 was not marked: %2").arg(number, c.says)))
            << transcript().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Fields, MarkingRecordRefused,
    ::testing::ValuesIn(std::vector<RecordCase>{
        {"BarInModel", false, "MODEL", "Acme|RX-2", "the model of DST holds \"|\""},
        {"BarInLocation", true, "LOCATION", "Rack|A", "the location of SRC holds \"|\""},
        {"BarInName", true, "SYSNAME", "S|1", "the system name of S|1 holds \"|\""},
        {"RecordTooLong", false, "LOCATION", QString(240, 'x'),
         "the record of its end at DST would be 266 bytes long; a record holds at most 255 bytes."},
        // 120 characters, but two bytes each in the record
        {"TooLongInBytes", false, "LOCATION", QString(120, QChar(0x416)),
         "the record of its end at DST would be 266 bytes long; a record holds at most 255 bytes."},
    }),
    [](const auto& info) { return std::string(info.param.name); });

// At the limit the record is written whole and read back unchanged.
TEST_F(MarkingTest, RecordOfExactly255BytesIsWritten)
{
    {
        TestLock lock;
        placeBlock(db, deviceBlock(Source(1)), P(0, 0));
        // "DST|HDMI|In||" (13) + location + "|Acme RX-2" (10) = 255
        placeBlock(db, deviceBlock(Destination(1)), P(100, 0), {{"LOCATION", QString(232, 'x')}});
    }
    Passes({kAllOutputs}, {kAllInputs});
    Run();
    ASSERT_EQ(Cables().size(), 1);
    EXPECT_EQ(Cables()[0].LocationIn, QString(232, 'x'));
}

// The number goes into every record of the cable, its shapes' and labels'
// too: a number longer than a record holds is refused like a long end (before,
// a 300-character prefix wrote 301-byte strings into every record).
TEST_F(MarkingTest, NumberLongerThanARecordHoldsIsRefused)
{
    PlaceDevices(db, 1, 1);
    const int before = modelSpaceCount(db);
    const QString prefix(300, 'C');
    Passes({kAllOutputs}, {kAllInputs});
    Run("Feather", prefix, "1");
    EXPECT_EQ(modelSpaceCount(db), before) << "no shape, no number text, no mark left";
    EXPECT_TRUE(Cables().isEmpty());
    EXPECT_TRUE(transcript().contains("\nThe cable " + prefix +
                                      "1 was not marked: its number would be 301 bytes long; a record holds at "
                                      "most 255 bytes."))
        << transcript().toStdString();
}

// A shape name none of the five knows still numbers the cables, without shapes.
TEST_F(MarkingTest, UnknownShapeGivesNumbersWithoutShapes)
{
    PlaceDevices(db, 2, 2);
    Passes({kAllOutputs}, {kAllInputs});
    Run("Circle");
    EXPECT_EQ(Numbers(), (QStringList{"C7", "C8"}));
    EXPECT_TRUE(IdsOf<AcDbPolyline>(db).empty());
    EXPECT_EQ(ReportTexts(db).size(), 4u);
}

// Shapes and labels of a cable carry its number, so the cable list's editors find them.
TEST_F(MarkingTest, ShapesAndLabelsCarryTheCableNumber)
{
    PlaceDevices(db, 1, 1);
    Passes({kAllOutputs}, {kAllInputs});
    Run("Hexagon", "V", "3");
    int tagged = 0;
    for (const AcDbObjectId& id : modelSpaceIds(db))
        if (Record(id, XDataClass::kAdvancedCablingApp) == QStringList{"V3"})
            ++tagged;
    EXPECT_EQ(tagged, 4) << "two outlines, two labels";
    CableListMethods::RemoveObjectsByCableNumber(L"V3");
    EXPECT_TRUE(IdsOf<AcDbPolyline>(db).empty());
}

// No document: nothing is asked.
TEST_F(MarkingTest, NoDocumentDoesNothing)
{
    hostsdk::testing::setCurrentDocument(nullptr);
    Run();
    EXPECT_TRUE(hostsdk::promptLog().empty());
}

}  // namespace test_FeatherMarking
