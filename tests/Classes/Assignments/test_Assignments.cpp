// Equipment assignments: attached to objects the user selects, read back per
// object and for the whole drawing, removed one by one; writes the host refuses
// are reported as failures.
#include "Classes/Assignments/EquipmentAssignmentsMethods.h"
#include "Classes/AutoCAD/Assignments.h"

#include "Classes/Attributes/CommonMethods.h"
#include "Classes/AutoCAD/XDataClass.h"
#include "GUI/autocad_create/AutoCAD_Create.h"
#include "GUI/autocad_get/AutoCAD_Get.h"

#include "drawingbuilders.h"

#include <functional>
#include <memory>

// QString lives in the global namespace: GoogleTest finds its printer there.
void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace test_Assignments {

using namespace dolvi::fixtures;

// Each case struct prints as its name in failure messages; maybe_unused keeps a warning away when
// GoogleTest never calls it.
#define PRINTS_AS_ITS_NAME(Case) \
    [[maybe_unused]] void PrintTo(const Case& row, std::ostream* os) { *os << row.name; }

namespace {

// Family, Description, Quantity: how a row is written in the tables below.
using Triple = std::vector<QString>;
using Triples = std::vector<Triple>;

// at() throws on a triple shorter than three, so a malformed table row fails loudly; the Id stays
// empty.
Assignment Row(const Triple& t)
{
    Assignment a;
    a.Family = t.at(0);
    a.Description = t.at(1);
    a.Quantity = t.at(2);
    return a;
}

std::vector<Assignment> Rows(const Triples& triples)
{
    std::vector<Assignment> rows;
    for (const Triple& t : triples)
        rows.push_back(Row(t));
    return rows;
}

// Drops the Id, so comparisons look only at Family, Description and Quantity.
Triples TriplesOf(const QList<Assignment>& assignments)
{
    Triples triples;
    for (const Assignment& a : assignments)
        triples.push_back({a.Family, a.Description, a.Quantity});
    return triples;
}

// The deleter gives the whole resbuf chain back with acutRelRb when a Chain goes out of scope,
// early returns included.
struct ChainReleaser {
    void operator()(resbuf* chain) const { acutRelRb(chain); }
};
using Chain = std::unique_ptr<resbuf, ChainReleaser>;

// The raw record on an entity: every item after the name, strings as text and
// other items as "<group N>"; {"<none>"} without a record.
QStringList RawRecord(AcDbObjectId id, const ACHAR* application = XDataClass::kAssignmentApp)
{
    AcDbObjectPointer<AcDbEntity> entity(id, AcDb::kForRead);
    // "<unreadable>" keeps an entity that cannot be opened apart from one without a record.
    if (entity.openStatus() != Acad::eOk)
        return {"<unreadable>"};
    // The chain starts with the application name; the loop below skips it by beginning at rbnext.
    Chain chain(entity->xData(application));
    if (!chain)
        return {"<none>"};
    QStringList items;
    // A string item shows as its text, anything else by group code, e.g. a 16-bit integer as
    // "<group 1070>".
    for (const resbuf* item = chain->rbnext; item; item = item->rbnext)
        items << (item->restype == AcDb::kDxfXdAsciiString ? QString::fromWCharArray(item->resval.rstring)
                                                            : QStringLiteral("<group %1>").arg(item->restype));
    return items;
}

// Three entities of different kinds; the case tables refer to them by index: 0 the block, 1 the
// line, 2 the text.
class AssignmentDrawing : public BlankDrawingTest {
public:
    void SetUp() override
    {
        // The base runs first, since placing entities needs its database.
        BlankDrawingTest::SetUp();
        // A device block, a line and a multiline text: any kind of entity can carry assignments.
        objects = {placeBlock(db, deviceBlock(hdmiInXlrOutDevice()), AcGePoint3d(0, 0, 0)),
                   addLine(db, AcGePoint3d(100, 0, 0), AcGePoint3d(120, 0, 0)),
                   addMText(db, AcGePoint3d(200, 0, 0), "note")};
        // A fatal failure in SetUp skips the test body, so no test runs with a null object.
        for (const AcDbObjectId& id : objects)
            ASSERT_FALSE(id.isNull());
    }

    // Arranges a record as an earlier operation left it (outside any command).
    void Store(AcDbObjectId id, const Triples& triples)
    {
        // The lock is released when Store returns, so it never counts against ExpectNothingHeld.
        const hostsdk::testing::TestLock lock(doc);
        XDataClass writer;
        // Writes the rows as the record on id; anything but eOk stops the test.
        ASSERT_EQ(writer.SetAssignments(Rows(triples), id), Acad::eOk);
    }

    // Puts the entity on a new layer and locks that layer, so the host refuses to
    // open it for write.
    void PutOnLockedLayer(AcDbObjectId id)
    {
        const hostsdk::testing::TestLock lock(doc);
        AcDbLayerTable* table = nullptr;
        ASSERT_EQ(db->getLayerTable(table, AcDb::kForWrite), Acad::eOk);
        // The layer record stays open for write after add, so it can be locked last, after the
        // entity has moved.
        auto* layer = new AcDbLayerTableRecord();
        layer->setName(L"Locked");
        ASSERT_EQ(table->add(layer), Acad::eOk);
        table->close();
        {
            // The entity is moved and closed while the layer is still unlocked; once the layer is
            // locked, the entity could not be opened for write to move it.
            AcDbObjectPointer<AcDbEntity> entity(id, AcDb::kForWrite);
            ASSERT_EQ(entity->setLayer(L"Locked"), Acad::eOk);
        }
        layer->setIsLocked(true);
        layer->close();
    }

    // Checks that no object was left open and that every lock was given back.
    void ExpectNothingHeld()
    {
        EXPECT_EQ(hostsdk::testing::checkClean(), QString());
        EXPECT_EQ(hostsdk::testing::lockDepth(doc), 0);
    }

    std::vector<AcDbObjectId> objects;
};

}  // namespace

// ---------------------------------------------------------------- attaching rows to a selection

struct AttachCase {
    const char* name;
    // Indexed by object; an empty entry stores nothing, so that object starts without a record.
    std::vector<Triples> earlier;  // per object, before
    // Indices into objects, in the order the user picks them.
    std::vector<int> picked;       // objects the user picks, in order
    Triples rows;
    std::vector<Triples> expected;  // per object, after
    // The run's message must end the transcript: one row is named by its description, several are
    // counted, and a single object is written "1 object".
    const char* said;               // the run's last line
};
PRINTS_AS_ITS_NAME(AttachCase)

class AttachAssignments : public AssignmentDrawing, public ::testing::WithParamInterface<AttachCase> {};

TEST_P(AttachAssignments, NewRowsGoInFrontOfEachObjectsOwn)
{
    const AttachCase& c = GetParam();
    // Only non-empty entries are stored.
    for (size_t i = 0; i < c.earlier.size(); ++i) {
        if (!c.earlier[i].empty())
            Store(objects[i], c.earlier[i]);
    }
    std::vector<AcDbObjectId> picked;
    for (int i : c.picked)
        picked.push_back(objects[i]);
    input().pick(picked);
    // Cleared after the arranging, so the checks look only at what this run printed.
    hostsdk::testing::clearTranscript();

    EXPECT_TRUE(AutoCAD_Create::CreateAssignments(Rows(c.rows)));

    ExpectNothingHeld();
    EXPECT_FALSE(transcript().contains("Wrong selection"));
    // Before, an assignment that worked ended without a word.
    EXPECT_TRUE(transcript().endsWith(QString::fromUtf8(c.said))) << transcript().toStdString();
    // Every object is checked, picked or not, so rows written on unpicked objects would be caught.
    for (size_t i = 0; i < objects.size(); ++i)
        EXPECT_EQ(TriplesOf(EquipmentAssignmentsMethods::GetAssignmentsFromId(objects[i])), c.expected[i])
            << "object " << i;
}

const Triple kRack{"Rack", "19 inch shelf", "2"};
const Triple kCable{"Cable", "Patch cord 2 m", "10"};
const Triple kMic{"Microphone", "Handheld", "1"};

// The expected tables put the new rows in front of the rows an object already held, and write one
// row twice when the object already holds it.
INSTANTIATE_TEST_SUITE_P(
    Cases, AttachAssignments,
    ::testing::ValuesIn(std::vector<AttachCase>{
        {"TwoRowsBeforeTheOldOne", {{kMic}, {}, {}}, {0}, {kRack, kCable}, {{kRack, kCable, kMic}, {}, {}},
         "\nAssigned 2 assignments to 1 object.\n"},
        {"EachSelectedObjectKeepsItsOwn",
         {{kMic}, {}, {kCable}},
         {2, 0, 1},
         {kRack},
         {{kRack, kMic}, {kRack}, {kRack, kCable}},
         "\nAssigned 19 inch shelf to 3 objects.\n"},
        {"TheSameRowTwiceIsStoredTwice", {{kRack}, {}, {}}, {0}, {kRack}, {{kRack, kRack}, {}, {}},
         "\nAssigned 19 inch shelf to 1 object.\n"},
        {"UnpickedObjectsUntouched", {{kMic}, {kMic}, {}}, {1}, {kCable}, {{kMic}, {kCable, kMic}, {}},
         "\nAssigned Patch cord 2 m to 1 object.\n"},
    }),
    [](const auto& info) { return info.param.name; });

TEST_F(AssignmentDrawing, TemplatesBecomeRowsOfQuantityOne)
{
    // Each template becomes one row: its first field is the Family, the other three joined by
    // single spaces are the Description, and the Quantity is 1; the rows go in front of kMic.
    const std::vector<DeviceAssignment> templates{{"Rack", "Acme", "MX-4", "shelf"},
                                                  {"Cable", "Kabelwerk", "Größe 2", "Ø 6 mm"}};
    Store(objects[1], {kMic});
    input().pick(std::vector<AcDbObjectId>{objects[1]});
    hostsdk::testing::clearTranscript();
    EXPECT_TRUE(AutoCAD_Create::CreateDeviceAssignments(templates));
    ExpectNothingHeld();
    EXPECT_TRUE(transcript().endsWith("\nAssigned 2 assignments to 1 object.\n")) << transcript().toStdString();
    EXPECT_EQ(TriplesOf(EquipmentAssignmentsMethods::GetAssignmentsFromId(objects[1])),
              (Triples{{"Rack", "Acme MX-4 shelf", "1"}, {"Cable", "Kabelwerk Größe 2 Ø 6 mm", "1"}, kMic}));
}

// ---------------------------------------------------------------- failures

struct FailureCase {
    const char* name;
    std::function<void(AssignmentDrawing&)> arrange;
    QStringList messages;      // printed on the command line
    // Per object, whether its first row is now kRack; an empty list checks no object.
    std::vector<bool> written;  // per object: got the new row
};
PRINTS_AS_ITS_NAME(FailureCase)

class AttachFailure : public AssignmentDrawing, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(AttachFailure, IsReportedAndTheOtherObjectsAreStillWritten)
{
    // Runs on this fixture, so it can reach objects, Store and PutOnLockedLayer.
    GetParam().arrange(*this);
    hostsdk::testing::clearTranscript();

    // Every case expects a false result.
    EXPECT_FALSE(AutoCAD_Create::CreateAssignments(Rows({kRack})));
    ExpectNothingHeld();
    for (const QString& message : GetParam().messages)
        EXPECT_TRUE(transcript().contains(message)) << qPrintable(message) << " in " << qPrintable(transcript());
    EXPECT_FALSE(transcript().contains("Assigned")) << "a run that failed says so, not that it assigned";
    for (size_t i = 0; i < GetParam().written.size(); ++i) {
        const Triples now = TriplesOf(EquipmentAssignmentsMethods::GetAssignmentsFromId(objects[i]));
        // The new row goes in front, so a written object has kRack first.
        EXPECT_EQ(!now.empty() && now.front() == kRack, GetParam().written[i]) << "object " << i;
    }
}

// One refused object does not stop the others; the message counts the refused ones against those
// selected, and a missing document prints nothing and checks nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, AttachFailure,
    ::testing::ValuesIn(std::vector<FailureCase>{
        {"EscapeAtTheSelection", [](AssignmentDrawing&) { hostsdk::testing::input().escape(); },
         {"\nNothing selected.\n", "\nWrong selection. Operation stopped.\n"},
         {false, false, false}},
        {"NoCurrentDocument",
         [](AssignmentDrawing& t) {
             hostsdk::testing::input().pick(std::vector<AcDbObjectId>{t.objects[0]});
             // The pick is queued first; the run then finds no current document.
             hostsdk::testing::setCurrentDocument(nullptr);
         },
         {},
         {}},
        {"ObjectOnALockedLayer",
         [](AssignmentDrawing& t) {
             t.PutOnLockedLayer(t.objects[1]);
             hostsdk::testing::input().pick(t.objects);
         },
         {"\nThe assignments could not be written on 1 of 3 selected objects.\n"},
         {true, false, true}},
        {"RecordPastTheHostsSizeLimit",
         [](AssignmentDrawing& t) {
             // Object 0 already holds a row long enough that one more row passes the host's size
             // limit.
             t.Store(t.objects[0], {{"Spare", QString(16340, QLatin1Char('x')), "1"}});
             // Object 1 is not picked, so it is expected unwritten as well.
             hostsdk::testing::input().pick(std::vector<AcDbObjectId>{t.objects[0], t.objects[2]});
         },
         {"\nThe assignments could not be written on 1 of 2 selected objects.\n"},
         {false, false, true}},
    }),
    [](const auto& info) { return info.param.name; });

TEST_F(AssignmentDrawing, DeviceTemplatesReportARefusedWriteToo)
{
    PutOnLockedLayer(objects[0]);
    input().pick(std::vector<AcDbObjectId>{objects[0]});
    EXPECT_FALSE(AutoCAD_Create::CreateDeviceAssignments({{"Rack", "Acme", "MX-4", "shelf"}}));
    // A refused write leaves no record at all, not a partial one.
    EXPECT_EQ(RawRecord(objects[0]), QStringList{"<none>"});
    ExpectNothingHeld();
}

// ---------------------------------------------------------------- reading back

TEST_F(AssignmentDrawing, DrawingListGoesObjectByObjectWithEachObjectsId)
{
    // Stored out of order, so the list's order can only come from model space, not from the order
    // of writing.
    Store(objects[2], {kCable});
    Store(objects[0], {kRack, kMic});
    const QList<Assignment> list = AutoCAD_Get::GetAssignmentList();
    ExpectNothingHeld();
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(TriplesOf(list), (Triples{kRack, kMic, kCable})) << "model-space order, then record order";
    // The Id is the object's old id as decimal text; both rows of object 0 carry the same Id.
    const QString first = QString::number(static_cast<qint64>(objects[0].asOldId()));
    EXPECT_EQ(list[0].Id, first);
    EXPECT_EQ(list[1].Id, first);
    EXPECT_EQ(list[2].Id, QString::number(static_cast<qint64>(objects[2].asOldId())));

    // The Id leads back to the object that carries the row.
    AcDbObjectId back;
    // Read back through toULongLong and setFromOldId, the Id gives the same object.
    back.setFromOldId(static_cast<Adesk::IntDbId>(list[2].Id.toULongLong()));
    EXPECT_EQ(back, objects[2]);
}

TEST_F(AssignmentDrawing, NothingToReadGivesEmptyLists)
{
    EXPECT_TRUE(EquipmentAssignmentsMethods::GetAssignmentsFromDrawing().isEmpty());
    // A null id and an object that is not an entity both read as no rows.
    EXPECT_TRUE(EquipmentAssignmentsMethods::GetAssignmentsFromId(AcDbObjectId::kNull).isEmpty());
    // The block table is an object but not an entity.
    EXPECT_TRUE(EquipmentAssignmentsMethods::GetAssignmentsFromId(db->blockTableId()).isEmpty());
    Store(objects[0], {kRack});
    // With no working database the drawing's list is empty, even though object 0 has a record.
    hostsdk::testing::setWorkingDatabaseNone();
    EXPECT_TRUE(AutoCAD_Get::GetAssignmentList().isEmpty());
}

// A host whose services are not set up reads as a host without a drawing.
TEST_F(AssignmentDrawing, NoHostServicesGivesEmptyLists)
{
    Store(objects[0], {kRack});
    hostsdk::testing::setHostServicesWithheld(true);
    EXPECT_TRUE(EquipmentAssignmentsMethods::GetAssignmentsFromDrawing().isEmpty());
    EXPECT_TRUE(AutoCAD_Get::GetAssignmentList().isEmpty());
    // Once the services are back the record is read again, so the empty lists came from the
    // withheld services alone.
    hostsdk::testing::setHostServicesWithheld(false);
    EXPECT_FALSE(EquipmentAssignmentsMethods::GetAssignmentsFromDrawing().isEmpty());
}

// The equipment list's walk reads every entity's assignments as it goes, and
// hands them out as the drawing's list gives them: same rows, same order,
// same ids, on whatever carries them.
struct BothReadsCase {
    const char* name;
    std::vector<Triples> stored;  // per object: block, line, text
    // Erased after storing, each under its own lock.
    std::vector<int> erased;      // objects erased afterwards
    // Rows on erased entities are left out of both lists.
    size_t expected;              // rows the drawing's list gives
};
PRINTS_AS_ITS_NAME(BothReadsCase)

class BothReads : public AssignmentDrawing, public ::testing::WithParamInterface<BothReadsCase> {};

TEST_P(BothReads, TheEquipmentWalkGivesTheDrawingsList)
{
    const BothReadsCase& c = GetParam();
    for (size_t i = 0; i < c.stored.size(); ++i)
        if (!c.stored[i].empty())
            Store(objects[i], c.stored[i]);
    for (const int i : c.erased) {
        const hostsdk::testing::TestLock lock(doc);
        AcDbObjectPointer<AcDbEntity> entity(objects[size_t(i)], AcDb::kForWrite);
        ASSERT_EQ(entity.openStatus(), Acad::eOk);
        ASSERT_EQ(entity->erase(), Acad::eOk);
    }
    const QList<Assignment> drawings = AutoCAD_Get::GetAssignmentList();
    // Starts with one row so the test can tell the walk replaces the list rather than appending to
    // it.
    QList<Assignment> walks{Row(kMic)};  // replaced, not added to
    AutoCAD_Get::GetEquipmentList(walks);
    ExpectNothingHeld();
    EXPECT_EQ(drawings.size(), qsizetype(c.expected));
    // Same size, then row by row the same fields and the same Id.
    ASSERT_EQ(walks.size(), drawings.size());
    for (qsizetype i = 0; i < walks.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(TriplesOf({walks[i]}), TriplesOf({drawings[i]}));
        EXPECT_EQ(walks[i].Id, drawings[i].Id);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Drawings, BothReads,
    ::testing::ValuesIn(std::vector<BothReadsCase>{
        {"NoRecords", {}, {}, 0},
        {"OnABlockALineAndAText", {{kRack, kMic}, {kCable}, {kMic, kRack}}, {}, 5},
        {"OnlyOnEntitiesThatAreNotBlocks", {{}, {kCable, kRack}, {kMic}}, {}, 3},
        {"ErasedLineLeftOut", {{kRack}, {kCable}, {kMic}}, {1}, 2},
        {"ErasedBlockLeftOut", {{kRack}, {kCable}, {kMic}}, {0}, 2},
        {"EverythingErased", {{kRack}, {kCable}, {kMic}}, {0, 1, 2}, 0},
    }),
    [](const auto& info) { return info.param.name; });

struct RecordCase {
    const char* name;
    // Pairs of group code and text; a string code writes the text, any other code writes the text
    // read as a 16-bit integer.
    std::vector<std::pair<int, QString>> items;  // after the application name
    Triples expected;
};
PRINTS_AS_ITS_NAME(RecordCase)

class StoredRecord : public AssignmentDrawing, public ::testing::WithParamInterface<RecordCase> {
protected:
    // Builds the chain by hand, so it can hold layouts a normal write would not produce.
    void WriteRaw(AcDbObjectId id)
    {
        const hostsdk::testing::TestLock lock(doc);  // arranged outside any command
        AcDbObjectPointer<AcDbEntity> entity(id, AcDb::kForWrite);
        // Registered first; the host refuses xdata that names an unregistered application.
        acdbRegApp(XDataClass::kAssignmentApp);
        // The chain must begin with the application name.
        Chain chain(acutNewRb(AcDb::kDxfRegAppName));
        acutNewString(XDataClass::kAssignmentApp, chain->resval.rstring);
        // tail always points at the last item, so each new item is appended; the Chain frees the
        // whole list when WriteRaw returns.
        resbuf* tail = chain.get();
        for (const auto& [group, text] : GetParam().items) {
            tail->rbnext = acutNewRb(group);
            tail = tail->rbnext;
            if (group == AcDb::kDxfXdAsciiString)
                acutNewString(CommonMethods::formatQStringToAcString(text).kwszPtr(), tail->resval.rstring);
            else
                tail->resval.rint = static_cast<short>(text.toInt());
        }
        ASSERT_EQ(entity->setXData(chain.get()), Acad::eOk);
    }
};

TEST_P(StoredRecord, OnlyCompleteTriplesAreRead)
{
    WriteRaw(objects[1]);
    EXPECT_EQ(TriplesOf(EquipmentAssignmentsMethods::GetAssignmentsFromId(objects[1])), GetParam().expected);
}

constexpr int kStr = AcDb::kDxfXdAsciiString;
constexpr int kShort = AcDb::kDxfXdInteger16;

// Reading takes three strings at a time: a trailing incomplete triple is dropped, any other item
// stops the walk, a triple broken by one yields nothing, and characters outside the basic plane
// survive.
INSTANTIATE_TEST_SUITE_P(
    Cases, StoredRecord,
    ::testing::ValuesIn(std::vector<RecordCase>{
        {"TwoTriples",
         {{kStr, "Rack"}, {kStr, "19 inch shelf"}, {kStr, "2"}, {kStr, "Cable"}, {kStr, "Patch cord 2 m"},
          {kStr, "10"}},
         {kRack, kCable}},
        {"IncompleteLastTripleDropped", {{kStr, "Rack"}, {kStr, "19 inch shelf"}, {kStr, "2"}, {kStr, "Cable"}},
         {kRack}},
        {"OtherItemEndsTheWalk",
         {{kStr, "Rack"}, {kStr, "19 inch shelf"}, {kStr, "2"}, {kShort, "7"}, {kStr, "Cable"},
          {kStr, "Patch cord 2 m"}, {kStr, "10"}},
         {kRack}},
        {"OtherItemInsideATriple", {{kStr, "Rack"}, {kShort, "7"}, {kStr, "2"}}, {}},
        {"UnicodeKept", {{kStr, "Kabel"}, {kStr, "Ø 6 mm \U0001F50C"}, {kStr, "1"}}, {{"Kabel", "Ø 6 mm \U0001F50C", "1"}}},
    }),
    [](const auto& info) { return info.param.name; });

// ---------------------------------------------------------------- removing one by one

struct RemoveCase {
    const char* name;
    Triples stored;
    Triple removed;
    bool result;
    QStringList recordAfter;  // the raw record afterwards
};
PRINTS_AS_ITS_NAME(RemoveCase)

class RemoveAssignment : public AssignmentDrawing, public ::testing::WithParamInterface<RemoveCase> {};

TEST_P(RemoveAssignment, RemovesTheFirstEqualRowOnly)
{
    const RemoveCase& c = GetParam();
    Store(objects[1], c.stored);
    // Another application's record on the same object is not touched.
    {
        const hostsdk::testing::TestLock lock(doc);  // arranged outside any command
        XDataClass writer;
        // A record under another application on the same object; it must still read "K1"
        // afterwards.
        ASSERT_EQ(writer.AttachXDataToObjectAdvancedCabling(objects[1], L"K1"), Acad::eOk);
    }
    Assignment removed = Row(c.removed);
    // An Id matching no object; only the three fields decide which row is removed.
    removed.Id = "999";  // the Id is not compared

    EXPECT_EQ(EquipmentAssignmentsMethods::RemoveAssignmentsFromId(objects[1], removed), c.result);

    ExpectNothingHeld();
    EXPECT_EQ(RawRecord(objects[1]), c.recordAfter);
    EXPECT_EQ(RawRecord(objects[1], XDataClass::kAdvancedCablingApp), QStringList{"K1"});
}

// Only the first equal row goes and the rest keep their order; removing the last row removes the
// whole record; a row differing in quantity or letter case matches nothing and gives false.
INSTANTIATE_TEST_SUITE_P(
    Cases, RemoveAssignment,
    ::testing::ValuesIn(std::vector<RemoveCase>{
        {"OneOfTwoIdentical", {kRack, kRack}, kRack, true, {"Rack", "19 inch shelf", "2"}},
        {"TheFirstEqualOneKeepsTheOrder",
         {kMic, kRack, kCable, kRack},
         kRack,
         true,
         {"Microphone", "Handheld", "1", "Cable", "Patch cord 2 m", "10", "Rack", "19 inch shelf", "2"}},
        {"TheOnlyOneTakesTheRecord", {kRack}, kRack, true, {"<none>"}},
        {"NotHeldChangesNothing", {kRack}, kMic, false, {"Rack", "19 inch shelf", "2"}},
        {"EveryFieldMustMatch", {kRack}, {"Rack", "19 inch shelf", "3"}, false, {"Rack", "19 inch shelf", "2"}},
        {"CaseMatters", {kRack}, {"rack", "19 inch shelf", "2"}, false, {"Rack", "19 inch shelf", "2"}},
    }),
    [](const auto& info) { return info.param.name; });

TEST_F(AssignmentDrawing, RemovingOneByOneEmptiesTheList)
{
    Store(objects[0], {kRack, kMic});
    Store(objects[2], {kCable});
    // As the schemes manager does: each row's Id leads back to its object.
    for (const Assignment& row : AutoCAD_Get::GetAssignmentList()) {
        AcDbObjectId id;
        // Each row's Id leads back to the object that carries it.
        id.setFromOldId(static_cast<Adesk::IntDbId>(row.Id.toULongLong()));
        EXPECT_TRUE(EquipmentAssignmentsMethods::RemoveAssignmentsFromId(id, row));
        ExpectNothingHeld();
    }
    EXPECT_TRUE(AutoCAD_Get::GetAssignmentList().isEmpty());
    EXPECT_EQ(RawRecord(objects[0]), QStringList{"<none>"});
}

TEST_F(AssignmentDrawing, RemovalFromAMalformedRecordKeepsTheCompleteTriples)
{
    {
        const hostsdk::testing::TestLock lock(doc);  // arranged outside any command
        AcDbObjectPointer<AcDbEntity> entity(objects[0], AcDb::kForWrite);
        acdbRegApp(XDataClass::kAssignmentApp);
        // Seven strings: two complete triples and a dangling "Cable"; the 0 ends the list.
        Chain chain(acutBuildList(AcDb::kDxfRegAppName, XDataClass::kAssignmentApp, kStr, L"Rack", kStr,
                                  L"19 inch shelf", kStr, L"2", kStr, L"Microphone", kStr, L"Handheld", kStr, L"1",
                                  kStr, L"Cable", 0));
        ASSERT_EQ(entity->setXData(chain.get()), Acad::eOk);
    }
    EXPECT_TRUE(EquipmentAssignmentsMethods::RemoveAssignmentsFromId(objects[0], Row(kRack)));
    // The rewritten record keeps only the complete triples left, so the dangling "Cable" is gone
    // as well.
    EXPECT_EQ(RawRecord(objects[0]), QStringList({"Microphone", "Handheld", "1"}));
}

TEST_F(AssignmentDrawing, RemovalRefusedByTheHostIsReported)
{
    Store(objects[0], {kRack});
    PutOnLockedLayer(objects[0]);
    // The host refuses the write: false is returned and the record stays as it was.
    EXPECT_FALSE(EquipmentAssignmentsMethods::RemoveAssignmentsFromId(objects[0], Row(kRack)));
    EXPECT_EQ(RawRecord(objects[0]), QStringList({"Rack", "19 inch shelf", "2"}));
    ExpectNothingHeld();
}

}  // namespace test_Assignments
