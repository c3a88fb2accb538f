// The cable list: its text form, the reader over the report records, and the
// edits by number, by location and by device, on drawings whose number texts,
// shapes and labels carry the records cable marking writes.
#include "Classes/CableList/CableListMethods.h"

#include "Classes/Attributes/CommonMethods.h"
#include "Classes/AutoCAD/WriteCheck.h"
#include "Classes/AutoCAD/XDataClass.h"
#include "GUI/autocad_get/AutoCAD_Get.h"

#include "drawingbuilders.h"

#include <functional>
#include <memory>
#include <optional>

using namespace dolvi::fixtures;

// Readable failures for Qt strings.
void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

// Table rows print as their names.
#define PRINTS_AS_ITS_NAME(Case) \
    [[maybe_unused]] void PrintTo(const Case& row, std::ostream* os) { *os << row.name; }

namespace {

// Shorthand for the project's QString-to-AcString conversion, used wherever a test hands text to
// the host API.
AcString Ac(const QString& text)
{
    return CommonMethods::formatQStringToAcString(text);
}

// Frees a resbuf chain through acutRelRb when a Chain goes out of scope. Early returns and failed
// ASSERTs inside a test therefore do not leak the chain.
struct ChainReleaser {
    void operator()(resbuf* chain) const { acutRelRb(chain); }
};
using Chain = std::unique_ptr<resbuf, ChainReleaser>;

// The strings after the application name of one record, or {"<none>"} without one.
QStringList RecordOf(AcDbObjectId id, const ACHAR* application)
{
    AcDbObjectPointer<AcDbEntity> entity(id, AcDb::kForRead, true);
    if (entity.openStatus() != Acad::eOk)
        return {"<unreadable>"};
    Chain chain(entity->xData(application));
    if (!chain)
        return {"<none>"};
    QStringList strings;
    // Starts at rbnext to skip the application-name item, so only the record's own items are
    // listed. Any item that is not an ASCII string shows its group code, e.g. a real as "<group
    // 1040>", so a test can see that such items survive a rewrite.
    for (const resbuf* item = chain->rbnext; item; item = item->rbnext)
        strings << (item->restype == AcDb::kDxfXdAsciiString ? QString::fromWCharArray(item->resval.rstring)
                                                              : QStringLiteral("<group %1>").arg(item->restype));
    return strings;
}

QString ReportOf(AcDbObjectId id)
{
    return RecordOf(id, XDataClass::kCableReportApp).join('|');
}

QString ContentsOf(AcDbObjectId id)
{
    AcDbObjectPointer<AcDbMText> text(id, AcDb::kForRead, true);
    // Raw MText contents, format codes such as \P included, so label tests compare exactly what is
    // stored.
    return text.openStatus() == Acad::eOk ? QString::fromWCharArray(text->contentsConst()) : QString("<unreadable>");
}

// The out or in end of a cable text as the report record stores it.
QString End(const QString& name, const QString& location, const QString& port = "1")
{
    // Connector "SDI" and model "M" are fixed, so ends differ only in name, location and port.
    // With the default port, End("A", "Hall") reads "A|SDI|1||Hall|M", the empty fourth field
    // included.
    ConnectorInfo info;
    info.name = Ac(name);
    info.connector = L"SDI";
    info.port = Ac(port);
    info.location = Ac(location);
    info.model = L"M";
    return QString::fromWCharArray(CommonMethods::MakeXDataString(info).kwszPtr());
}

// A blank drawing with helpers that place the objects cable marking leaves: number texts with a
// report record, and shapes and labels with an advanced-cabling record.
class CableDrawing : public BlankDrawingTest {
protected:
    // A number text at one cable end, with its report record.
    AcDbObjectId NumberText(const QString& number, const QString& outEnd, const QString& inEnd,
                            const QString& contents = QString())
    {
        // Each helper moves y_ down by 5 before placing, so no two objects share a position. A
        // null contents argument means the text reads its own cable number.
        const AcDbObjectId id = addMText(db, AcGePoint3d(0, y_ -= 5, 0), contents.isNull() ? number : contents);
        // The lock is taken only for the record write, after the text is added, and is released on
        // return.
        const hostsdk::testing::TestLock lock(doc);  // arranged outside any command
        XDataClass writer;
        EXPECT_EQ(writer.AttachXDataToObject(id, Ac(number), Ac(outEnd), Ac(inEnd), XDataClass::kCableReportApp),
                  Acad::eOk);
        return id;
    }
    // A cable marked at both ends: two number texts with the same record.
    std::pair<AcDbObjectId, AcDbObjectId> Cable(const QString& number, const QString& outEnd, const QString& inEnd)
    {
        // Braced initialisation evaluates left to right, so first is always the text created
        // first; the placement comparisons depend on that order.
        return {NumberText(number, outEnd, inEnd), NumberText(number, outEnd, inEnd)};
    }
    // A feather shape of a cable.
    AcDbObjectId Shape(const QString& number)
    {
        y_ -= 5;
        // A line, not a text, so the shape can never be taken for a number text or a label.
        const AcDbObjectId id = addLine(db, AcGePoint3d(10, y_, 0), AcGePoint3d(20, y_, 0));
        const hostsdk::testing::TestLock lock(doc);  // arranged outside any command
        XDataClass writer;
        EXPECT_EQ(writer.AttachXDataToObjectAdvancedCabling(id, Ac(number)), Acad::eOk);
        return id;
    }
    // A label text drawn at a cable end ("CAM1 Out 2"), marked with the cable number.
    AcDbObjectId Label(const QString& contents, const QString& number)
    {
        const AcDbObjectId id = addMText(db, AcGePoint3d(30, y_ -= 5, 0), contents);
        const hostsdk::testing::TestLock lock(doc);  // arranged outside any command
        XDataClass writer;
        // The label carries only the advanced-cabling record with the cable number, never a report
        // record.
        EXPECT_EQ(writer.AttachXDataToObjectAdvancedCabling(id, Ac(number)), Acad::eOk);
        return id;
    }
    // Every editor gives back its lock and closes what it opened.
    void ExpectUnlocked()
    {
        // A lock depth other than zero, or a non-empty message from checkClean, fails the calling
        // test.
        EXPECT_EQ(hostsdk::testing::lockDepth(doc), 0);
        EXPECT_EQ(hostsdk::testing::checkClean(), QString());
    }

    // Vertical position of the last object placed; it starts at 0 and only decreases.
    double y_ = 0;
};

}  // namespace

// ---------------------------------------------------------------- the text form

struct ParseCase {
    const char* name;
    // The cable text fed to the parser, up to thirteen parts separated by "|".
    QString text;
    QStringList fields;  // number, out name/connector/port/location/model, in the same
    QString formatted;   // CableItemToString of the parsed item
};
PRINTS_AS_ITS_NAME(ParseCase)

class CableText : public ::testing::TestWithParam<ParseCase> {};

TEST_P(CableText, ParsesTheStoredFieldsAndFormatsThemBack)
{
    // Parsing fills the number and the five stored fields of each end. The fourth and tenth parts
    // have no field, as the PartsFourTen case shows by dropping its x and y.
    const CableItem item = ParseCableItemFromString(GetParam().text);
    const QStringList fields{item.CableNumber, item.SysnameOut, item.ConnectorOut, item.PortOut,
                             item.LocationOut, item.ModelOut,   item.SysnameIn,    item.ConnectorIn,
                             item.PortIn,      item.LocationIn, item.ModelIn};
    EXPECT_EQ(fields, GetParam().fields);
    // Parsing never fills Id, type or length; only the fields carried in the text are set.
    EXPECT_TRUE(item.Id.isEmpty());
    EXPECT_TRUE(item.CableType.isEmpty());
    EXPECT_TRUE(item.CableLength.isEmpty());
    // Formatting writes all thirteen parts back, with the fourth and tenth left empty. For
    // example, "K2|A|SDI" becomes "K2|A|SDI" followed by ten bars, twelve bars in all.
    EXPECT_EQ(CableItemToString(item), GetParam().formatted);
}

// EmptyText formats to twelve bars alone: thirteen empty parts.
INSTANTIATE_TEST_SUITE_P(
    Cases, CableText,
    ::testing::ValuesIn(std::vector<ParseCase>{
        {"ThirteenFields", "K1|A|SDI|1||Hall|M|B|SDI|2||Hall|M",
         {"K1", "A", "SDI", "1", "Hall", "M", "B", "SDI", "2", "Hall", "M"},
         "K1|A|SDI|1||Hall|M|B|SDI|2||Hall|M"},
        {"ThreeFieldsLeaveTheRestEmpty", "K2|A|SDI", {"K2", "A", "SDI", "", "", "", "", "", "", "", ""},
         "K2|A|SDI||||||||||"},
        {"EmptyPartsKeepTheirPlace", "K3||||||||B", {"K3", "", "", "", "", "", "", "B", "", "", ""},
         "K3||||||||B||||"},
        {"PartsFourTenAndBeyondThirteenIgnored", "K4|A|C|P|x|L|M|B|C|P|y|L|M|extra",
         {"K4", "A", "C", "P", "L", "M", "B", "C", "P", "L", "M"}, "K4|A|C|P||L|M|B|C|P||L|M"},
        {"EmptyText", "", {"", "", "", "", "", "", "", "", "", "", ""}, "||||||||||||"},
    }),
    [](const auto& info) { return info.param.name; });

// ---------------------------------------------------------------- one report record

struct ChainCase {
    const char* name;
    // Items that follow the application name, each a group code and its text. Real items store the
    // text as a number.
    std::vector<std::pair<int, QString>> items;  // after the application name
    // Numbers already seen before the call; seenAfter is what the call must leave in the list.
    QStringList seenBefore;
    QStringList expected;
    QStringList seenAfter;
};
PRINTS_AS_ITS_NAME(ChainCase)

class ReportChain : public ::testing::TestWithParam<ChainCase> {};

TEST_P(ReportChain, GivesOneCableTextPerNewNumber)
{
    // The chain is built by hand, starting with the application-name item, so the cases can hold
    // items cable marking would never write.
    Chain chain(acutNewRb(AcDb::kDxfRegAppName));
    // acutNewString allocates a copy owned by the chain, which ChainReleaser frees with it.
    acutNewString(XDataClass::kCableReportApp, chain->resval.rstring);
    resbuf* tail = chain.get();
    for (const auto& [group, text] : GetParam().items) {
        tail->rbnext = acutNewRb(group);
        tail = tail->rbnext;
        // String groups get a copy of the text. Any other group is stored as a real parsed from
        // the text, e.g. "2.5".
        if (group == AcDb::kDxfXdAsciiString)
            acutNewString(Ac(text).kwszPtr(), tail->resval.rstring);
        else
            tail->resval.rreal = text.toDouble();
    }
    // seen is passed in and out: the collector skips numbers already in it and adds the number it
    // reads.
    QList<QString> seen = GetParam().seenBefore;
    // The cases show the number is added to seen even when no cable text comes back (MissingInEnd,
    // NotAString), and a number already seen gives nothing. Only the first three strings are
    // joined: "K1", "A", "B", "C" gives "K1|A|B".
    EXPECT_EQ(QStringList(CollectKUVOMarkCablesReportXData(chain.get(), seen)), GetParam().expected);
    EXPECT_EQ(QStringList(seen), GetParam().seenAfter);
}

// Short names for the two group codes the cases use.
constexpr int kStr = AcDb::kDxfXdAsciiString;
constexpr int kReal = AcDb::kDxfXdReal;

INSTANTIATE_TEST_SUITE_P(
    Cases, ReportChain,
    ::testing::ValuesIn(std::vector<ChainCase>{
        {"ThreeStrings", {{kStr, "K1"}, {kStr, "A|C|1||L|M"}, {kStr, "B|C|2||L|M"}}, {},
         {"K1|A|C|1||L|M|B|C|2||L|M"}, {"K1"}},
        {"NumberSeenAlready", {{kStr, "K1"}, {kStr, "A"}, {kStr, "B"}}, {"K1"}, {}, {"K1"}},
        {"ItemsAfterTheThirdIgnored", {{kStr, "K1"}, {kStr, "A"}, {kStr, "B"}, {kStr, "C"}}, {}, {"K1|A|B"}, {"K1"}},
        {"MissingInEndGivesNothing", {{kStr, "K1"}, {kStr, "A"}}, {}, {}, {"K1"}},
        {"NumberOnlyGivesNothing", {{kStr, "K1"}}, {}, {}, {"K1"}},
        {"NotAStringGivesNothing", {{kStr, "K1"}, {kReal, "2.5"}, {kStr, "B"}}, {}, {}, {"K1"}},
        {"NoNumberGivesNothing", {}, {}, {}, {}},
    }),
    [](const auto& info) { return info.param.name; });

TEST(ReportChainNull, GivesNothing)
{
    QList<QString> seen;
    // A null chain yields no text and leaves seen empty.
    EXPECT_TRUE(CollectKUVOMarkCablesReportXData(nullptr, seen).isEmpty());
    EXPECT_TRUE(seen.isEmpty());
}

// ---------------------------------------------------------------- reading the list

TEST_F(CableDrawing, ListsEachNumberOnceWithAllItsTexts)
{
    // K1 and K2 each have two number texts. The shape, the label and the plain text carry no
    // report record.
    const auto k1 = Cable("K1", End("A", "Hall"), End("B", "Hall"));
    Shape("K1");  // shapes and labels carry no report record: not listed
    Label("A Out 1", "K1");
    addMText(db, AcGePoint3d(50, 50, 0), "K9");  // a plain text, no record
    const auto k2 = Cable("K2", End("C", "Studio"), End("D", "Studio"));
    // A second cable numbered K1 by hand: not listed, its text joins K1's placement.
    const AcDbObjectId handK1 = NumberText("K1", End("E", "Roof"), End("F", "Roof"));

    CableListMethods::Placements placements;
    // GetCableList returns one row per number and fills placements with every number text of that
    // number.
    const QList<CableItem> cables = CableListMethods::GetCableList(placements);

    ASSERT_EQ(cables.size(), 2);
    EXPECT_EQ(cables[0].CableNumber, "K1");
    // Ids count rows from "1", in the order the numbers are first met.
    EXPECT_EQ(cables[0].Id, "1");
    EXPECT_EQ(cables[0].SysnameOut, "A");
    EXPECT_EQ(cables[0].SysnameIn, "B");
    EXPECT_EQ(cables[1].CableNumber, "K2");
    EXPECT_EQ(cables[1].Id, "2");
    EXPECT_EQ(cables[1].LocationOut, "Studio");

    ASSERT_EQ(placements.keys(), QStringList({"K1", "K2"}));
    // The hand-numbered K1 text is not a row of its own but joins K1's objects. It comes third
    // because it was created last.
    EXPECT_EQ(placements["K1"].objects, QList<AcDbObjectId>({k1.first, k1.second, handK1}));
    // The placement's item comes from the first K1 text, so its out end is A, not E.
    EXPECT_EQ(placements["K1"].item.SysnameOut, "A");
    EXPECT_EQ(placements["K2"].objects, QList<AcDbObjectId>({k2.first, k2.second}));

    // The windows' entry gives the same rows.
    const QList<CableItem> viaFacade = AutoCAD_Get::GetCableList();
    ASSERT_EQ(viaFacade.size(), 2);
    EXPECT_EQ(CableItemToString(viaFacade[0]), CableItemToString(cables[0]));
    EXPECT_EQ(viaFacade[1].Id, "2");
}

TEST_F(CableDrawing, KeepsThePlacementsGivenAndAddsToThem)
{
    Cable("K1", End("A", "Hall"), End("B", "Hall"));
    CableListMethods::Placements placements;
    CableListMethods::CablePlacement earlier;
    earlier.item.CableNumber = "K0";
    // A placement from an earlier call, for a number the drawing does not hold.
    placements.insert("K0", earlier);
    CableListMethods::GetCableList(placements);
    // K0 stays: GetCableList adds to the map it is given and does not clear it.
    EXPECT_EQ(placements.keys(), QStringList({"K0", "K1"}));
    EXPECT_EQ(placements["K1"].objects.size(), 2);
}

TEST_F(CableDrawing, AddsOnlyTheMissingTextsToAPlacementGivenAndKeepsItsItem)
{
    const auto k1 = Cable("K1", End("A", "Hall"), End("B", "Hall"));
    const auto k3 = Cable("K3", End("E", "Roof"), End("F", "Roof"));
    const auto k2 = Cable("K2", End("C", "Studio"), End("D", "Studio"));
    CableListMethods::Placements placements;
    CableListMethods::CablePlacement earlier;
    earlier.item.CableNumber = "K1";
    earlier.item.SysnameOut = "from an earlier reading";
    // The earlier placement already holds the second K1 text, together with a stale out name.
    earlier.objects = {k1.second};
    placements.insert("K1", earlier);

    const QList<CableItem> cables = CableListMethods::GetCableList(placements);

    // The list is the drawing's all the same, numbered in scan order.
    ASSERT_EQ(cables.size(), 3);
    // Rows come from the drawing, not from the placement given. K1's out name is A, and Ids follow
    // the creation order K1, K3, K2.
    EXPECT_EQ(cables[0].CableNumber, "K1");
    EXPECT_EQ(cables[0].SysnameOut, "A");
    EXPECT_EQ(cables[1].CableNumber, "K3");
    EXPECT_EQ(cables[1].Id, "2");
    EXPECT_EQ(cables[2].CableNumber, "K2");
    EXPECT_EQ(cables[2].Id, "3");
    // keys() comes back sorted (K1, K2, K3), unlike the row order.
    ASSERT_EQ(placements.keys(), QStringList({"K1", "K2", "K3"}));
    // Only the missing first text is appended after the one already held, and the earlier item is
    // kept, not replaced.
    EXPECT_EQ(placements["K1"].objects, QList<AcDbObjectId>({k1.second, k1.first}));
    EXPECT_EQ(placements["K1"].item.SysnameOut, "from an earlier reading");
    EXPECT_EQ(placements["K2"].objects, QList<AcDbObjectId>({k2.first, k2.second}));
    // A placement created during this call takes its row's item, Id "3" included.
    EXPECT_EQ(placements["K2"].item.Id, "3");
    EXPECT_EQ(placements["K3"].objects, QList<AcDbObjectId>({k3.first, k3.second}));
}

// A report record's three texts, stored as they stand (whole code points, bars
// anywhere), read into the same cable as their text joined by "|" parses to.
struct RecordCase {
    const char* name;
    // The three record strings, written as they stand without the helpers' formatting.
    std::wstring number, outEnd, inEnd;
};
PRINTS_AS_ITS_NAME(RecordCase)

class CableRecord : public CableDrawing, public ::testing::WithParamInterface<RecordCase> {};

TEST_P(CableRecord, ReadsAsItsJoinedTextParses)
{
    const RecordCase& c = GetParam();
    // Both texts read "K", so only the record decides the number.
    const AcDbObjectId first = addMText(db, AcGePoint3d(0, 0, 0), "K");
    const AcDbObjectId second = addMText(db, AcGePoint3d(0, 5, 0), "K");
    {
        const hostsdk::testing::TestLock lock(doc);  // arranged outside any command
        // The application must be registered before setXData accepts a record under it.
        acdbRegApp(XDataClass::kCableReportApp);
        for (const AcDbObjectId& id : {first, second}) {
            AcDbObjectPointer<AcDbEntity> text(id, AcDb::kForWrite);
            // acutBuildList takes group/value pairs ended by 0. The chain starts with the
            // application name, as cable marking writes it.
            Chain chain(acutBuildList(AcDb::kDxfRegAppName, XDataClass::kCableReportApp, AcDb::kDxfXdAsciiString,
                                      c.number.c_str(), AcDb::kDxfXdAsciiString, c.outEnd.c_str(),
                                      AcDb::kDxfXdAsciiString, c.inEnd.c_str(), 0));
            ASSERT_EQ(text->setXData(chain.get()), Acad::eOk);
        }
    }
    // The expected row is the parse of the three strings joined with "|". For example,
    // BarsInTheNumber joins to "K4|A|C|P|x|L|M", so the number is "K4" and the bars shift the rest
    // into the end fields.
    CableItem expected =
        ParseCableItemFromString(CommonMethods::WideToQString(c.number) + '|' + CommonMethods::WideToQString(c.outEnd)
                                 + '|' + CommonMethods::WideToQString(c.inEnd));
    // The only row gets Id "1".
    expected.Id = "1";

    CableListMethods::Placements placements;
    const QList<CableItem> cables = CableListMethods::GetCableList(placements);

    ASSERT_EQ(cables.size(), 1);
    EXPECT_EQ(CableItemToString(cables[0]), CableItemToString(expected));
    EXPECT_EQ(cables[0].CableNumber, expected.CableNumber);
    EXPECT_EQ(cables[0].Id, "1");
    ASSERT_EQ(placements.keys(), QStringList({expected.CableNumber}));
    // Both texts share the one placement, in creation order.
    EXPECT_EQ(placements.first().objects, QList<AcDbObjectId>({first, second}));
    EXPECT_EQ(CableItemToString(placements.first().item), CableItemToString(expected));
}

// Each case writes number, out and in exactly as given. Where the joined text has more than
// thirteen parts, the extra ones are ignored, as in the parser cases.
INSTANTIATE_TEST_SUITE_P(
    Cases, CableRecord,
    ::testing::ValuesIn(std::vector<RecordCase>{
        {"AsCableMarkingWritesThem", L"K1", L"A|SDI|1||Hall|M", L"B|SDI|2||Hall|M"},
        {"ShortEndsLeaveTheRestEmpty", L"K2", L"A", L""},
        {"PartsBeyondTheThirteenthIgnored", L"K3", L"A|C|P|x|L|M|B|C|P|y|L|M", L"more|parts"},
        {"BarsInTheNumberShiftTheFields", L"K4|A|C", L"P|x|L", L"M"},
        {"EmptyTexts", L"", L"", L""},
        {"CharactersBeyondTheBasicPlane", L"K\U0001F50C", L"A\U0001F3A4|C", L"B"},
        {"InvalidCodePointsReadAsReplacement", std::wstring(L"K") + wchar_t(0x110000), L"A", L"B"},
    }),
    [](const auto& info) { return info.param.name; });

TEST_F(CableDrawing, SkipsRecordsThatHoldNoCable)
{
    // A report record with only the number: nothing to parse, so neither a row nor a placement.
    const AcDbObjectId broken = addMText(db, AcGePoint3d(0, 0, 0), "K5");
    {
        const hostsdk::testing::TestLock lock(doc);  // arranged outside any command
        // The record is written by hand because the helpers always write all three strings.
        AcDbObjectPointer<AcDbEntity> text(broken, AcDb::kForWrite);
        acdbRegApp(XDataClass::kCableReportApp);
        Chain chain(acutBuildList(AcDb::kDxfRegAppName, XDataClass::kCableReportApp, AcDb::kDxfXdAsciiString,
                                  L"K5", 0));
        ASSERT_EQ(text->setXData(chain.get()), Acad::eOk);
    }
    CableListMethods::Placements placements;
    // A record holding only its number yields neither a row nor a placement.
    EXPECT_TRUE(CableListMethods::GetCableList(placements).isEmpty());
    EXPECT_TRUE(placements.isEmpty());
    // The location edit returns true on a drawing with nothing to move and leaves the short record
    // as it was.
    EXPECT_TRUE(CableListMethods::UpdateCableLocations("K", "X"));
    EXPECT_EQ(ReportOf(broken), "K5");
}

TEST_F(CableDrawing, EmptyOrMissingDrawingGivesAnEmptyList)
{
    CableListMethods::Placements placements;
    EXPECT_TRUE(CableListMethods::GetCableList(placements).isEmpty());
    EXPECT_TRUE(placements.isEmpty());
    // With no working database the facade returns an empty list.
    hostsdk::testing::setWorkingDatabaseNone();
    EXPECT_TRUE(AutoCAD_Get::GetCableList().isEmpty());
}

// ---------------------------------------------------------------- moving cable ends to a new location

struct LocationCase {
    const char* name;
    // Locations of the two K1 ends before the edit.
    QString outLocation, inLocation;
    // The rack to rename and its new name, as the std::string the editor takes.
    std::string oldLocation, newLocation;
    QString expectedOut, expectedIn;
    // Whether the edit accepts the new name; a refused one writes the refusal to the transcript.
    bool accepted;
};
PRINTS_AS_ITS_NAME(LocationCase)

class CableLocations : public CableDrawing, public ::testing::WithParamInterface<LocationCase> {};

TEST_P(CableLocations, MovesTheEndsPlacedInTheRenamedRack)
{
    const LocationCase& c = GetParam();
    const auto cable = Cable("K1", End("A", c.outLocation), End("B", c.inLocation));
    // K2's ends are at Roof, which no case renames, so its report must come out unchanged.
    const AcDbObjectId other = NumberText("K2", End("C", "Roof"), End("D", "Roof"));
    const QString otherBefore = ReportOf(other);
    // Clears the transcript so the check below sees only this edit's messages.
    hostsdk::testing::clearTranscript();

    EXPECT_EQ(CableListMethods::UpdateCableLocations(c.oldLocation, c.newLocation), c.accepted);

    // Both K1 texts must hold the same report afterwards.
    const QString expected = QStringList{"K1", End("A", c.expectedOut), End("B", c.expectedIn)}.join('|');
    EXPECT_EQ(ReportOf(cable.first), expected);
    EXPECT_EQ(ReportOf(cable.second), expected);
    EXPECT_EQ(ReportOf(other), otherBefore);
    // The refusal message appears exactly when the edit is refused.
    EXPECT_EQ(transcript().contains("cannot hold \"|\""), !c.accepted);
    ExpectUnlocked();
}

// From the cases, a location moves only when it begins with the old name followed by ", ": "Hall,
// Unit 2, FRONT" becomes "Studio, Unit 2, FRONT". "Hall 2, ...", "Old Hall, ...", plain "Hall", a
// different case and an empty old name all stay. A new name holding "|" changes nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, CableLocations,
    ::testing::ValuesIn(std::vector<LocationCase>{
        {"RackPositionMoved", "Hall, Unit 2, FRONT", "Studio", "Hall", "Studio", "Studio, Unit 2, FRONT", "Studio",
         true},
        {"BothEndsInTheRack", "Hall, Unit 1, FRONT", "Hall, Unit 12, REAR", "Hall", "Studio", "Studio, Unit 1, FRONT",
         "Studio, Unit 12, REAR", true},
        {"OtherRackBeginningWithTheName", "Hall 2, Unit 1, FRONT", "Hall, Unit 1, SIDE", "Hall", "Studio",
         "Hall 2, Unit 1, FRONT", "Studio, Unit 1, SIDE", true},
        {"PlainLocationsStay", "Hall 2", "Hall", "Hall", "Studio", "Hall 2", "Hall", true},
        {"NotAtTheStartLeftAlone", "Old Hall, Unit 1, FRONT", "Old Hall", "Hall", "Studio", "Old Hall, Unit 1, FRONT",
         "Old Hall", true},
        {"CaseSensitive", "hall, Unit 2, FRONT", "HALL, Unit 1, REAR", "Hall", "Studio", "hall, Unit 2, FRONT",
         "HALL, Unit 1, REAR", true},
        {"EmptyOldLocationMovesNothing", "Hall", "Hall", "", "Studio", "Hall", "Hall", true},
        {"BarRefused", "Hall, Unit 2, FRONT", "Hall", "Hall", "St|udio", "Hall, Unit 2, FRONT", "Hall", false},
    }),
    [](const auto& info) { return info.param.name; });

// Cable ends placed in a rack whose name is a number keep their unit number and
// view word when the rack is renamed.
TEST_F(CableDrawing, RackRenameKeepsUnitAndViewOfEveryEnd)
{
    // A rack named "1": the unit numbers 1 and 12 must not be taken for the rack name, and only
    // the leading "1," changes.
    const auto cable = Cable("K1", End("A", "1, Unit 1, FRONT"), End("B", "1, Unit 12, REAR"));
    EXPECT_TRUE(CableListMethods::UpdateCableLocations("1", "2"));
    const QString expected = QStringList{"K1", End("A", "2, Unit 1, FRONT"), End("B", "2, Unit 12, REAR")}.join('|');
    EXPECT_EQ(ReportOf(cable.first), expected);
    EXPECT_EQ(ReportOf(cable.second), expected);
    ExpectUnlocked();
}

// ---------------------------------------------------------------- bringing one cable in line with a device

struct UpdateCase {
    const char* name;
    // The device the edit brings the cable in line with: its system name and location.
    QString deviceSysname, deviceLocation;
    // The new number and new name, or kNotChanged to keep each as it is.
    std::string newNumber, newSysname;
    QString expectedNumber;
    QString expectedOut, expectedIn;  // the end texts afterwards
    bool accepted;
};
PRINTS_AS_ITS_NAME(UpdateCase)

class CableUpdate : public CableDrawing, public ::testing::WithParamInterface<UpdateCase> {};

TEST_P(CableUpdate, RewritesEveryTextOfTheCable)
{
    const UpdateCase& c = GetParam();
    const auto cable = Cable("K1", End("A", "Hall"), End("B", "Hall"));
    // K2 shares end A with K1, so a change by device name alone would reach it too; the test
    // expects K2 untouched.
    const AcDbObjectId other = NumberText("K2", End("A", "Hall"), End("C", "Hall"));
    CableListMethods::Placements placements;
    // UpdateCableItem takes the placements and the row from this fresh read.
    const QList<CableItem> cables = CableListMethods::GetCableList(placements);
    ASSERT_EQ(cables.size(), 2);
    EquipmentItem device;
    device.Sysname = c.deviceSysname;
    device.Location = c.deviceLocation;
    hostsdk::testing::clearTranscript();

    // Worked case SentinelsMoveOnlyTheDevicesEnd: device B at "Rack 1, Unit 3", with number and
    // name unchanged, moves only K1's in end, B, to that location.
    EXPECT_EQ(CableListMethods::UpdateCableItem(placements, cables[0], device, c.newNumber, c.newSysname),
              c.accepted);

    const QString expected = QStringList{c.expectedNumber, c.expectedOut, c.expectedIn}.join('|');
    EXPECT_EQ(ReportOf(cable.first), expected);
    EXPECT_EQ(ReportOf(cable.second), expected);
    EXPECT_EQ(ReportOf(other), QStringList({"K2", End("A", "Hall"), End("C", "Hall")}).join('|'))
        << "only the cable given is rewritten";
    // Even with a new number the texts still read K1, because this editor rewrites records only.
    EXPECT_EQ(ContentsOf(cable.first), "K1") << "the number texts are renamed by their own editor";
    EXPECT_EQ(transcript().contains("cannot hold \"|\""), !c.accepted);
    ExpectUnlocked();
}

// The value that tells UpdateCableItem to keep the number or name as it is.
const std::string kSame = CableListMethods::kNotChanged;

// From the cases, the device's end takes its location and, if given, the new name. A device named
// by neither end (Z) leaves both ends as they are, yet a new number is still written. A "|" in the
// number, name or location refuses the whole edit.
INSTANTIATE_TEST_SUITE_P(
    Cases, CableUpdate,
    ::testing::ValuesIn(std::vector<UpdateCase>{
        {"SentinelsMoveOnlyTheDevicesEnd", "B", "Rack 1, Unit 3", kSame, kSame, "K1", End("A", "Hall"),
         End("B", "Rack 1, Unit 3"), true},
        {"RenamesTheDevicesEnd", "A", "Studio", kSame, "CAM7", "K1", End("CAM7", "Studio"), End("B", "Hall"), true},
        {"NewNumber", "Z", "Nowhere", "K100", kSame, "K100", End("A", "Hall"), End("B", "Hall"), true},
        {"BarInNumberRefused", "A", "Studio", "K|1", kSame, "K1", End("A", "Hall"), End("B", "Hall"), false},
        {"BarInNameRefused", "A", "Studio", kSame, "CAM|7", "K1", End("A", "Hall"), End("B", "Hall"), false},
        {"BarInDeviceLocationRefused", "B", "Rack|1", kSame, kSame, "K1", End("A", "Hall"), End("B", "Hall"),
         false},
    }),
    [](const auto& info) { return info.param.name; });

TEST_F(CableDrawing, AnEmptyDeviceRecordOnlyRenumbers)
{
    // Renumbering passes an empty equipment record: an end without a system name
    // must keep its location.
    const auto cable = Cable("K1", End("", "Hall 2"), End("B", "Studio"));
    CableListMethods::Placements placements;
    const QList<CableItem> cables = CableListMethods::GetCableList(placements);
    ASSERT_EQ(cables.size(), 1);
    // An empty EquipmentItem has an empty system name, and the out end's empty name must not match
    // it. So "Hall 2" stays while the number becomes K2.
    EXPECT_TRUE(CableListMethods::UpdateCableItem(placements, cables[0], EquipmentItem(), "K2", kSame));
    const QString expected = QStringList{"K2", End("", "Hall 2"), End("B", "Studio")}.join('|');
    EXPECT_EQ(ReportOf(cable.first), expected);
    EXPECT_EQ(ReportOf(cable.second), expected);
    ExpectUnlocked();
}

TEST_F(CableDrawing, UpdatingAnUnknownCableRewritesNothing)
{
    const auto cable = Cable("K1", End("A", "Hall"), End("B", "Hall"));
    const QString before = ReportOf(cable.first);
    CableListMethods::Placements placements;
    CableItem unknown;
    unknown.CableNumber = "K77";
    // K77 has no placement, so nothing is rewritten, yet the call returns true.
    EXPECT_TRUE(CableListMethods::UpdateCableItem(placements, unknown, EquipmentItem(), "K78", kSame));
    EXPECT_EQ(ReportOf(cable.first), before);
    // The call leaves an empty placement for K77 in the map.
    EXPECT_TRUE(placements.contains("K77"));
    EXPECT_TRUE(placements["K77"].objects.isEmpty());
}

// A working drawing that no document holds cannot be locked: the location
// update and the single-cable update stop there, as every other editor does.
TEST_F(CableDrawing, WithoutADocumentTheUpdatesChangeNothing)
{
    // A database held by no document. With db pointing at it, the helpers write the cable into it.
    AcDbDatabase loose(true);
    db = &loose;
    hostsdk::setWorkingDatabase(&loose);
    const auto cable = Cable("K1", End("A", "Hall 2"), End("B", "Hall"));
    const QString before = ReportOf(cable.first);
    CableListMethods::Placements placements;
    const QList<CableItem> cables = CableListMethods::GetCableList(placements);
    ASSERT_EQ(cables.size(), 1);
    EquipmentItem device;
    device.Sysname = "A";
    device.Location = "Roof";

    // Both updates return false, and the records read back unchanged below.
    EXPECT_FALSE(CableListMethods::UpdateCableLocations("Hall", "Studio"));
    EXPECT_FALSE(CableListMethods::UpdateCableItem(placements, cables[0], device, "K2", "CAM"));

    EXPECT_EQ(ReportOf(cable.first), before);
    EXPECT_EQ(ReportOf(cable.second), before);
    // No object may be left open by the refused edits.
    EXPECT_EQ(hostsdk::testing::checkClean(), QString());
    // Points db and the working database back at the document's database before loose goes out of
    // scope.
    db = doc->database();
    hostsdk::setWorkingDatabase(db);
}

// A host whose services are not set up reads as a host without a drawing: an
// empty list, and updates that change nothing.
TEST_F(CableDrawing, NoHostServicesReadsNothingAndChangesNothing)
{
    const auto cable = Cable("K1", End("A", "Hall 2"), End("B", "Hall"));
    const QString before = ReportOf(cable.first);
    CableListMethods::Placements placements;
    const QList<CableItem> cables = CableListMethods::GetCableList(placements);
    ASSERT_EQ(cables.size(), 1);

    // While services are withheld, the reader returns an empty list and both editors return false.
    hostsdk::testing::setHostServicesWithheld(true);
    CableListMethods::Placements none;
    EXPECT_TRUE(CableListMethods::GetCableList(none).isEmpty());
    EXPECT_TRUE(none.isEmpty());
    EXPECT_FALSE(CableListMethods::UpdateCableLocations("Hall", "Studio"));
    EXPECT_FALSE(CableListMethods::UpdateCableItem(placements, cables[0], EquipmentItem(), "K2", kSame));
    hostsdk::testing::setHostServicesWithheld(false);
    EXPECT_EQ(ReportOf(cable.first), before);
    ExpectUnlocked();
}

// ---------------------------------------------------------------- removing cables by number

// The drawing of two cables that the removers must tell apart, K1 and K10.
class CableRemoval : public CableDrawing {
protected:
    // K1 and K10 share a prefix, so every remover here must match numbers exactly.
    void SetUp() override
    {
        CableDrawing::SetUp();
        // k1OutLocation is read here, so a derived fixture sets it in its constructor, which runs
        // before SetUp.
        k1 = Cable("K1", End("A", k1OutLocation), End("B", "Hall"));
        k1Shape = Shape("K1");
        k1Label = Label("A Out 1", "K1");
        k10 = Cable("K10", End("C", "Hall"), End("D", "Hall"));
        k10Shape = Shape("K10");
        plainK1 = addMText(db, AcGePoint3d(80, 0, 0), "K1");  // reads K1, carries no record
        // A label reading exactly the number: a text with advanced cabling data only.
        k1LabelNamedK1 = Label("K1", "K1");
    }
    // isErased reports erasure through the id, without opening the object.
    bool Erased(AcDbObjectId id) const { return id.isErased(); }

    std::pair<AcDbObjectId, AcDbObjectId> k1, k10;
    AcDbObjectId k1Shape, k1Label, k10Shape, plainK1, k1LabelNamedK1;
    QString k1OutLocation = "Hall";  // where K1 leaves A
};

TEST_F(CableRemoval, ShapesAndLabelsFirstThenNumberTexts)
{
    // The first remover erases objects whose advanced-cabling record holds the number: the shape
    // and both labels. It leaves the number texts and K10's shape.
    CableListMethods::RemoveObjectsByCableNumber(L"K1");
    ExpectUnlocked();
    EXPECT_TRUE(Erased(k1Shape));
    EXPECT_TRUE(Erased(k1Label));
    EXPECT_TRUE(Erased(k1LabelNamedK1));
    EXPECT_FALSE(Erased(k1.first)) << "number texts carry no advanced cabling record";
    EXPECT_FALSE(Erased(k10Shape));

    // The second remover erases texts that read the number and carry a report record. The plain K1
    // text and K10's texts stay.
    CableListMethods::RemoveMTextIfCableNumberAndReportXData(L"K1");
    ExpectUnlocked();
    EXPECT_TRUE(Erased(k1.first));
    EXPECT_TRUE(Erased(k1.second));
    EXPECT_FALSE(Erased(plainK1)) << "a text without a report record is not a cable's";
    EXPECT_FALSE(Erased(k10.first));
    EXPECT_FALSE(Erased(k10.second));

    CableListMethods::Placements placements;
    // Afterwards only K10 is listed.
    const QList<CableItem> cables = CableListMethods::GetCableList(placements);
    ASSERT_EQ(cables.size(), 1);
    EXPECT_EQ(cables[0].CableNumber, "K10");
}

TEST_F(CableRemoval, SeveralNumbersInOneEdit)
{
    // One call takes several numbers and erases both kinds of object for each.
    CableListMethods::RemoveCablesByNumbers({"K1", "K10"});
    ExpectUnlocked();
    for (AcDbObjectId id : {k1.first, k1.second, k1Shape, k1Label, k10.first, k10.second, k10Shape, k1LabelNamedK1})
        EXPECT_TRUE(Erased(id));
    EXPECT_FALSE(Erased(plainK1));
    CableListMethods::Placements placements;
    EXPECT_TRUE(CableListMethods::GetCableList(placements).isEmpty());
}

TEST_F(CableRemoval, WithoutACurrentDocumentNothingIsRemoved)
{
    // With no current document none of the three removers erases anything, and no lock is left on
    // any document.
    hostsdk::testing::setCurrentDocument(nullptr);
    CableListMethods::RemoveObjectsByCableNumber(L"K1");
    CableListMethods::RemoveMTextIfCableNumberAndReportXData(L"K1");
    CableListMethods::RemoveCablesByNumbers({"K1"});
    EXPECT_FALSE(Erased(k1Shape));
    EXPECT_FALSE(Erased(k1.first));
    EXPECT_EQ(hostsdk::testing::totalLockDepth(), 0);
}

TEST_F(CableRemoval, InsideACallersLockTheLockIsNested)
{
    // The caller holds a write lock before the call.
    ASSERT_EQ(acDocManager->lockDocument(doc, AcAp::kWrite, nullptr, nullptr, true), Acad::eOk);
    CableListMethods::RemoveCablesByNumbers({"K10"});
    // After the call the depth is back to 1: the remover's own lock was nested in the caller's and
    // released, while the caller's lock remains.
    EXPECT_EQ(hostsdk::testing::lockDepth(doc), 1);
    acDocManager->unlockDocument(doc);
    // The erasures took effect within the caller's lock.
    EXPECT_TRUE(Erased(k10Shape));
    EXPECT_TRUE(Erased(k10.first));
}

// ---------------------------------------------------------------- the list a device delete leaves

// Cables K1 A->B (with a shape and labels), K10 C->D, K2 B->C; K3 E->A whose
// one number text reads "X9"; K4 F->G whose first number text also carries
// K1's shape record; K5 H->A whose second number text reads "K5 ". A delete
// erases number texts by what they read, so K3 and K5 keep a text, and K4
// loses its first text with K1.
class RemainingList : public CableRemoval {
protected:
    // Adds K2 to K5 on top of K1 and K10 from CableRemoval, so six numbers are listed before any
    // delete.
    void SetUp() override
    {
        CableRemoval::SetUp();
        Cable("K2", End("B", "Hall"), End("C", "Hall"));
        // K3's only number text reads "X9", so a delete by text contents never finds it.
        NumberText("K3", End("E", "Hall"), End("A", "Hall"), "X9");
        const AcDbObjectId k4 = NumberText("K4", End("F", "Hall"), End("G", "Hall"));
        {
            const hostsdk::testing::TestLock lock(doc);
            // The first K4 text also carries K1's shape record, so deleting K1's objects erases
            // it.
            ASSERT_EQ(XDataClass().AttachXDataToObjectAdvancedCabling(k4, Ac("K1")), Acad::eOk);
        }
        // K4's second text has Lobby as its in location, so once the first text goes, K4's row
        // changes.
        NumberText("K4", End("F", "Hall"), End("G", "Lobby"));
        NumberText("K5", End("H", "Hall"), End("A", "Hall"));
        // K5's second text reads "K5 " with a trailing blank and has Lobby as its out location. It
        // stays through a delete, and the row then comes from it.
        NumberText("K5", End("H", "Lobby"), End("A", "Hall"), "K5 ");
    }

    // Every field of every row, with its Id.
    static QStringList Rows(const QList<CableItem>& cables)
    {
        QStringList rows;
        // Every field goes into the row, Id, type and length included, so a row read from a
        // different text of the same number shows a difference.
        for (const CableItem& cable : cables)
            rows << cable.Id + ": " + CableItemToString(cable) + "|" + cable.CableType + "|" + cable.CableLength;
        return rows;
    }
    static QStringList ReadNow()
    {
        // A fresh read with empty placements, as a caller would do after the delete.
        CableListMethods::Placements placements;
        return Rows(CableListMethods::GetCableList(placements));
    }
};

struct RemainingCase {
    const char* name;
    QStringList devices;
    bool checked;  // erased through a check the caller applies
    int listed;    // rows of the list read afterwards
};
PRINTS_AS_ITS_NAME(RemainingCase)

class RemainingListTest : public RemainingList, public ::testing::WithParamInterface<RemainingCase> {};

// The list the delete's walk leaves is the list a read after the delete gives,
// row for row and field for field, whichever texts went.
TEST_P(RemainingListTest, IsTheListReadAfterTheDelete)
{
    const RemainingCase& c = GetParam();
    // The delete's walk returns here the list the drawing should read afterwards.
    std::optional<QList<CableItem>> remaining;
    if (c.checked) {
        const hostsdk::testing::TestLock lock(doc);  // the caller of a check holds the lock
        // Through a check, the delete only notes its erasures; ApplyNoted then performs them under
        // the caller's lock.
        WriteCheck check;
        ASSERT_TRUE(CableListMethods::RemoveCablesOfDevices(c.devices, &check, &remaining));
        // An empty Refusal means the check accepted everything noted.
        ASSERT_TRUE(check.Refusal().isEmpty()) << check.Refusal().toStdString();
        ASSERT_TRUE(check.ApplyNoted());
    } else {
        ASSERT_TRUE(CableListMethods::RemoveCablesOfDevices(c.devices, nullptr, &remaining));
    }
    ExpectUnlocked();
    ASSERT_TRUE(remaining.has_value());
    const QStringList after = ReadNow();
    EXPECT_EQ(after.size(), c.listed) << after.join("\n").toStdString();
    // The walk's list must equal a fresh read row for row. Rows of numbers that lost a text are
    // now read from the text left.
    EXPECT_EQ(Rows(*remaining), after);
}

// Worked case TwoDevices: B and C take K1, K10 and K2, and K4's first text goes with K1, leaving
// K3, K4 and K5 as three rows. EveryDevice leaves only K3 and K5, by their texts that do not read
// their number exactly.
INSTANTIATE_TEST_SUITE_P(
    Devices, RemainingListTest,
    ::testing::Values(RemainingCase{"NoCableOfTheDevice", {"NOBODY"}, false, 6},
                      // K1 goes; K3 and K5 stay by their other texts.
                      RemainingCase{"OneDevice", {"A"}, false, 5},
                      RemainingCase{"OneDeviceThroughACheck", {"A"}, true, 5},
                      RemainingCase{"TwoDevices", {"B", "C"}, true, 3},
                      RemainingCase{"EveryDevice", {"A", "B", "C", "D", "E", "F", "G", "H"}, false, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// The delete's question counts the cables of the list with an end on the
// devices, each read from its first text as the list reads it: K7's second
// text, which names A, does not make it A's.
TEST_F(RemainingList, CablesOfDevicesAreThoseOfTheList)
{
    // K7's first text, the one the list reads, joins E and F; its second names A and B.
    NumberText("K7", End("E", "Hall"), End("F", "Hall"));
    NumberText("K7", End("A", "Hall"), End("B", "Hall"));
    for (const QStringList& devices :
         {QStringList{"A"}, QStringList{"B", "C"}, QStringList{"F"}, QStringList{"NOBODY"}, QStringList{""},
          QStringList{"A", "B", "C", "D", "E", "F", "G", "H"}}) {
        CableListMethods::Placements placements;
        QSet<QString> listed;
        // The expected set: numbers of listed cables with a non-empty out or in name among the
        // devices.
        for (const CableItem& cable : CableListMethods::GetCableList(placements))
            if ((!cable.SysnameOut.isEmpty() && devices.contains(cable.SysnameOut))
                || (!cable.SysnameIn.isEmpty() && devices.contains(cable.SysnameIn)))
                listed.insert(cable.CableNumber);
        // CablesOfDevices must give exactly that set for each device list, including {""}, where
        // the set is empty.
        EXPECT_EQ(CableListMethods::CablesOfDevices(devices), listed) << devices.join(",").toStdString();
    }
    // For A that is K1, K3 and K5, but not K7.
    EXPECT_EQ(CableListMethods::CablesOfDevices({"A"}), QSet<QString>({"K1", "K3", "K5"}));
    ExpectUnlocked();
}

// Without a walk there is no list: no name to delete, or no document.
TEST_F(RemainingList, WithoutAWalkThereIsNoList)
{
    std::optional<QList<CableItem>> remaining = QList<CableItem>();
    // An empty name leaves nothing to delete: the call returns true and resets remaining to no
    // value.
    EXPECT_TRUE(CableListMethods::RemoveCablesOfDevices({""}, nullptr, &remaining));
    EXPECT_FALSE(remaining.has_value());
    hostsdk::testing::setCurrentDocument(nullptr);
    remaining = QList<CableItem>();
    // Without a current document the call returns false and likewise leaves no list.
    EXPECT_FALSE(CableListMethods::RemoveCablesOfDevices({"A"}, nullptr, &remaining));
    EXPECT_FALSE(remaining.has_value());
    hostsdk::testing::setCurrentDocument(doc);
}

// ---------------------------------------------------------------- renumbering

TEST_F(CableRemoval, RenumberingOneCableChangesOnlyItsNumberTextsAndRecords)
{
    CableListMethods::Placements placements;
    const QList<CableItem> cables = CableListMethods::GetCableList(placements);
    ASSERT_EQ(cables[0].CableNumber, "K1");

    // Renumbering takes three calls: number texts with a report record, then advanced-cabling
    // records, then the report records through UpdateCableItem.
    EXPECT_TRUE(CableListMethods::ReplaceMTextIfHasReportXData(L"K1", L"K5"));
    EXPECT_TRUE(CableListMethods::ReplaceCableNumberInXData(L"K1", L"K5"));
    EXPECT_TRUE(CableListMethods::UpdateCableItem(placements, cables[0], EquipmentItem(), "K5", kSame));
    ExpectUnlocked();

    EXPECT_EQ(ContentsOf(k1.first), "K5");
    EXPECT_EQ(ContentsOf(k1.second), "K5");
    EXPECT_EQ(ContentsOf(plainK1), "K1") << "no report record: not a number text";
    EXPECT_EQ(ContentsOf(k1LabelNamedK1), "K1") << "labels keep their contents";
    // Shapes and labels keep their contents while their records change to K5; K10's shape keeps
    // K10.
    EXPECT_EQ(RecordOf(k1Shape, XDataClass::kAdvancedCablingApp), QStringList{"K5"});
    EXPECT_EQ(RecordOf(k1Label, XDataClass::kAdvancedCablingApp), QStringList{"K5"});
    EXPECT_EQ(RecordOf(k10Shape, XDataClass::kAdvancedCablingApp), QStringList{"K10"});

    // Cleared so the reread shows only the drawing's state.
    placements.clear();
    const QList<CableItem> after = CableListMethods::GetCableList(placements);
    ASSERT_EQ(after.size(), 2);
    // K5 is listed first because its texts were created before K10's.
    EXPECT_EQ(after[0].CableNumber, "K5");
    EXPECT_EQ(after[0].SysnameOut, "A");
    EXPECT_EQ(placements["K5"].objects.size(), 2);
}

TEST_F(CableRemoval, RenumberingKeepsOtherItemsOfTheRecord)
{
    // Another program's items in the same record survive the rewrite in place.
    {
        const hostsdk::testing::TestLock lock(doc);  // arranged outside any command
        AcDbObjectPointer<AcDbEntity> shape(k1Shape, AcDb::kForWrite);
        // A record with a real between two copies of the number, standing for another program's
        // items.
        Chain chain(acutBuildList(AcDb::kDxfRegAppName, XDataClass::kAdvancedCablingApp, AcDb::kDxfXdAsciiString,
                                  L"K1", AcDb::kDxfXdReal, 2.5, AcDb::kDxfXdAsciiString, L"K1", 0));
        ASSERT_EQ(shape->setXData(chain.get()), Acad::eOk);
    }
    EXPECT_TRUE(CableListMethods::ReplaceCableNumberInXData(L"K1", L"K2"));
    // Both strings that held K1 now hold K2, and the real stays, shown by its group code 1040.
    EXPECT_EQ(RecordOf(k1Shape, XDataClass::kAdvancedCablingApp), QStringList({"K2", "<group 1040>", "K2"}));
}

TEST_F(CableRemoval, SeveralRenumbersInOneEditDoNotChain)
{
    // K1 -> K10 and K10 -> K11 at once: each object changes from what it held.
    EXPECT_TRUE(CableListMethods::RenameCableNumbers({{"K1", "K10"}, {"K10", "K11"}}));
    ExpectUnlocked();
    // Both pairs apply to what each object held before the call: K1's objects become K10, not K11,
    // and K10's become K11.
    EXPECT_EQ(ContentsOf(k1.first), "K10");
    EXPECT_EQ(ContentsOf(k10.first), "K11");
    EXPECT_EQ(ReportOf(k1.second), QStringList({"K10", End("A", "Hall"), End("B", "Hall")}).join('|'));
    EXPECT_EQ(ReportOf(k10.second), QStringList({"K11", End("C", "Hall"), End("D", "Hall")}).join('|'));
    EXPECT_EQ(RecordOf(k1Shape, XDataClass::kAdvancedCablingApp), QStringList{"K10"});
    EXPECT_EQ(RecordOf(k10Shape, XDataClass::kAdvancedCablingApp), QStringList{"K11"});
    EXPECT_EQ(ContentsOf(plainK1), "K1");
    EXPECT_EQ(ContentsOf(k1LabelNamedK1), "K1");
}

struct RefusedNumberCase {
    const char* name;
    // The edit to run; it must return false.
    std::function<bool()> edit;
};
PRINTS_AS_ITS_NAME(RefusedNumberCase)

class RefusedNumber : public CableRemoval, public ::testing::WithParamInterface<RefusedNumberCase> {};

TEST_P(RefusedNumber, ABarInANewNumberChangesNothing)
{
    const QString report = ReportOf(k1.first);
    hostsdk::testing::clearTranscript();
    EXPECT_FALSE(GetParam().edit());
    // The refusal quotes the offending text and says nothing was changed.
    EXPECT_TRUE(transcript().contains("A cable field cannot hold \"|\": \"K|5\". Nothing was changed."))
        << qPrintable(transcript());
    EXPECT_EQ(ContentsOf(k1.first), "K1");
    EXPECT_EQ(ReportOf(k1.first), report);
    // The shape's record is also left as it was, in every case.
    EXPECT_EQ(RecordOf(k1Shape, XDataClass::kAdvancedCablingApp), QStringList{"K1"});
    ExpectUnlocked();
}

// SeveralAtOnce puts a valid pair first; the edit still returns false with the same message, and
// K1 keeps its number.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedNumber,
    ::testing::ValuesIn(std::vector<RefusedNumberCase>{
        {"NumberTexts", [] { return CableListMethods::ReplaceMTextIfHasReportXData(L"K1", L"K|5"); }},
        {"AdvancedCabling", [] { return CableListMethods::ReplaceCableNumberInXData(L"K1", L"K|5"); }},
        {"SeveralAtOnce",
         [] { return CableListMethods::RenameCableNumbers({{"K10", "K11"}, {"K1", "K|5"}}); }},
    }),
    [](const auto& info) { return info.param.name; });

// An edit whose records would outgrow the 255 bytes one record string holds on
// the host: a long new number, a device renamed to a long name, a rack renamed
// to a long one. Before, the strings were written and the host cut them; now
// the edit changes nothing and says why in the words of the marking refusal.
struct LongRecordCase {
    const char* name;
    // Runs the edit on the list and placements read just before it.
    std::function<bool(CableListMethods::Placements&, const QList<CableItem>&)> edit;
    // The reason that follows "Nothing was changed: " on a new line of the transcript.
    QString says;
};
PRINTS_AS_ITS_NAME(LongRecordCase)

// K1 leaves A from rack "Hall", so that a rename of the rack reaches it.
class LongRecord : public CableRemoval, public ::testing::WithParamInterface<LongRecordCase> {
protected:
    // Set in the constructor so that SetUp places K1's out end in a rack the RackRenamed case
    // reaches.
    LongRecord() { k1OutLocation = "Hall, Unit 1, FRONT"; }
};

TEST_P(LongRecord, ChangesNothingAndSaysWhy)
{
    const QString report = ReportOf(k1.first);
    CableListMethods::Placements placements;
    const QList<CableItem> cables = CableListMethods::GetCableList(placements);
    hostsdk::testing::clearTranscript();
    EXPECT_FALSE(GetParam().edit(placements, cables));
    EXPECT_TRUE(transcript().contains("\nNothing was changed: " + GetParam().says)) << qPrintable(transcript());
    EXPECT_EQ(ContentsOf(k1.first), "K1");
    EXPECT_EQ(ReportOf(k1.first), report);
    EXPECT_EQ(ReportOf(k1.second), report);
    EXPECT_EQ(RecordOf(k1Shape, XDataClass::kAdvancedCablingApp), QStringList{"K1"});
    ExpectUnlocked();
}

EquipmentItem DeviceNamed(const QString& name, const QString& location)
{
    EquipmentItem device;
    device.Sysname = name;
    device.Location = location;
    return device;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LongRecord,
    ::testing::ValuesIn(std::vector<LongRecordCase>{
        {"NewNumber",
         [](CableListMethods::Placements&, const QList<CableItem>&) {
             // "K" plus 300 ones is 301 bytes, above the 255 a record string holds.
             return CableListMethods::RenameCableNumbers({{"K1", "K" + QString(300, '1')}});
         },
         "the number of cable \"K" + QString(300, '1') + "\" would be 301 bytes long; a record holds at most 255 "
         "bytes."},
        {"DeviceRenamed",
         [](CableListMethods::Placements& placements, const QList<CableItem>& cables) {
             // A 250-byte name plus "|SDI|1||Hall|M" (14 bytes) gives the 264 the message names;
             // the number stays K1.
             return CableListMethods::UpdateCableItem(placements, cables[0], DeviceNamed("A", "Hall"), "K1",
                                                      QString(250, 'A').toStdString());
         },
         "the record of the end of cable \"K1\" at " + QString(250, 'A') +
             " would be 264 bytes long; a record holds at most 255 bytes."},
        {"RackRenamed",
         [](CableListMethods::Placements&, const QList<CableItem>&) {
             // The out end at A would read "A|SDI|1||" (9) + 250 R + ", Unit 1, FRONT" (15) + "|M"
             // (2) = 276 bytes.
             return CableListMethods::UpdateCableLocations("Hall", QString(250, 'R').toStdString());
         },
         "the record of the end of cable \"K1\" at A would be 276 bytes long; a record holds at most 255 bytes."},
    }),
    [](const auto& info) { return info.param.name; });

// ---------------------------------------------------------------- label prefixes

struct PrefixCase {
    const char* name;
    QString contents;
    // Whether the text carries K1's advanced-cabling record; without it the text is not a label.
    bool cablingRecord;
    QString expected;
    QString endName = "CAM1";  // the out end of the label's cable K1
    QString endPort = "Out 2";
};
PRINTS_AS_ITS_NAME(PrefixCase)

class LabelPrefix : public CableDrawing, public ::testing::WithParamInterface<PrefixCase> {};

TEST_P(LabelPrefix, RenamesTheSystemNameAtTheStartOfALabel)
{
    const PrefixCase& c = GetParam();
    // K1's out end gets the case's name and port, so a label reads that end only when it holds
    // that name, then a blank or \P, then that port.
    Cable("K1", End(c.endName, "Hall", c.endPort), End("MON", "Hall", "In 1"));
    const AcDbObjectId label = c.cablingRecord ? Label(c.contents, "K1") : addMText(db, AcGePoint3d(), c.contents);
    // Renames CAM1 to CAM7 at the start of labels.
    CableListMethods::ReplaceMTextPrefixByVariable(L"CAM1", L"CAM7");
    ExpectUnlocked();
    EXPECT_EQ(ContentsOf(label), c.expected);
}

// From the cases, a label is renamed only when it carries K1's record and reads K1's out end as
// CAM1, then a blank or \P, then the port. A longer name, a name with a blank in it ("CAM1 2"), no
// record, text before the name, or a cable end named otherwise leaves it unchanged.
INSTANTIATE_TEST_SUITE_P(Cases, LabelPrefix,
                         ::testing::ValuesIn(std::vector<PrefixCase>{
                             {"Renamed", "CAM1 Out 2", true, "CAM7 Out 2"},
                             {"LongerNameLeftAlone", "CAM12 Out 2", true, "CAM12 Out 2", "CAM12"},
                             {"NoBlankAfterTheName", "CAM1", true, "CAM1"},
                             {"NotALabel", "CAM1 Out 2", false, "CAM1 Out 2"},
                             {"OnlyTheStart", "X CAM1 Out", true, "X CAM1 Out", "CAM1", "Out"},
                             {"TwoLineLabelRenamed", "CAM1\\P2", true, "CAM7\\P2", "CAM1", "2"},
                             {"TwoLineLongerNameLeftAlone", "CAM12\\P2", true, "CAM12\\P2", "CAM12", "2"},
                             {"TwoLineNotALabel", "CAM1\\P2", false, "CAM1\\P2", "CAM1", "2"},
                             // Names may hold blanks: this label names the device "CAM1 2".
                             {"AnotherDeviceWhoseNameBeginsWithIt", "CAM1 2 In 1", true, "CAM1 2 In 1", "CAM1 2",
                              "In 1"},
                             {"TwoLineAnotherDevice", "CAM1 2\\PIn 1", true, "CAM1 2\\PIn 1", "CAM1 2", "In 1"},
                             // A label whose number no cable carries names no end to follow.
                             {"CableNotInTheDrawing", "CAM1 Out 2", true, "CAM1 Out 2", "CAM5"},
                         }),
                         [](const auto& info) { return info.param.name; });

// "CAM" renamed "CAMX" beside "CAM 2" and "CAMERA": only the labels that read
// CAM's own ends follow, on one line or two (before, "CAM 2 In 1" became
// "CAMX 2 In 1" while the device "CAM 2" and its records kept their name).
TEST_F(CableDrawing, ARenameRewritesOnlyTheLabelsOfTheRenamedDevicesEnds)
{
    Cable("K1", End("CAM", "Hall", "Out 1"), End("CAM 2", "Hall", "In 1"));
    Cable("K2", End("CAM", "Hall", "Out 2"), End("CAM 2", "Hall", "In 2"));
    Cable("K3", End("CAMERA", "Hall", "Out 1"), End("CAM", "Hall", "In 1"));
    const AcDbObjectId atCam2 = Label("CAM Out 1", "K1");
    const AcDbObjectId atCam = Label("CAM 2 In 1", "K1");
    const AcDbObjectId twoLinesAtCam2 = Label("CAM\\POut 2", "K2");
    const AcDbObjectId twoLinesAtCam = Label("CAM 2\\PIn 2", "K2");
    // K3's in end is "CAM" port "In 1", so this label is renamed even though CAMERA is its cable's
    // other end.
    const AcDbObjectId atCamera = Label("CAM In 1", "K3");
    const AcDbObjectId atCamAgain = Label("CAMERA Out 1", "K3");
    CableListMethods::ReplaceMTextPrefixesByVariable({{"CAM", "CAMX"}});
    ExpectUnlocked();
    EXPECT_EQ(ContentsOf(atCam2), "CAMX Out 1");
    // Reads the end "CAM 2" port "In 1", so it stays, although it begins with "CAM" and a blank.
    EXPECT_EQ(ContentsOf(atCam), "CAM 2 In 1");
    EXPECT_EQ(ContentsOf(twoLinesAtCam2), "CAMX\\POut 2");
    EXPECT_EQ(ContentsOf(twoLinesAtCam), "CAM 2\\PIn 2");
    EXPECT_EQ(ContentsOf(atCamera), "CAMX In 1");
    EXPECT_EQ(ContentsOf(atCamAgain), "CAMERA Out 1");
}

// Several names in one edit: each label follows the end it reads, also where
// one old name begins another.
TEST_F(CableDrawing, SeveralLabelRenamesInOneEditFollowTheEndsTheyRead)
{
    Cable("K1", End("CAM 1", "Hall", "Out 2"), End("MON", "Hall", "In 1"));
    Cable("K2", End("CAM", "Hall", "Out 3"), End("MON", "Hall", "In 2"));
    Cable("K3", End("MON", "Hall", "Out 1"), End("CAM1", "Hall", "In 1"));
    Cable("K4", End("CAM 1", "Hall", "2"), End("MON", "Hall", "In 4"));
    const AcDbObjectId a = Label("CAM 1 Out 2", "K1");
    const AcDbObjectId b = Label("CAM Out 3", "K2");
    const AcDbObjectId c = Label("CAM1 In 1", "K3");
    // Label a also begins with "CAM" and a blank, but its cable's end is "CAM 1", so it takes CAM
    // 9, not VID.
    CableListMethods::ReplaceMTextPrefixesByVariable({{"CAM", "VID"}, {"CAM 1", "CAM 9"}, {"CAM1", "CAM1 A"}});
    ExpectUnlocked();
    EXPECT_EQ(ContentsOf(a), "CAM 9 Out 2");
    EXPECT_EQ(ContentsOf(b), "VID Out 3");
    EXPECT_EQ(ContentsOf(c), "CAM1 A In 1") << "renamed once, the new name not inserted twice";
    // K4's out end is "CAM 1" with port "2", so the label "CAM 1\P2" reads it across the paragraph
    // break.
    const AcDbObjectId d = Label("CAM 1\\P2", "K4");
    CableListMethods::ReplaceMTextPrefixesByVariable({{"CAM", "VID"}, {"CAM 1", "CAM 2"}});
    EXPECT_EQ(ContentsOf(d), "CAM 2\\P2") << "a two-line label follows its end too";
}
