// XDataClass: the three records, written, replaced, removed, and refused on an
// erased entity.
#include "Classes/AutoCAD/XDataClass.h"

#include "Classes/Attributes/CommonMethods.h"
#include "drawingbuilders.h"

#include <functional>

namespace test_XDataClass {

using namespace dolvi::fixtures;

namespace {

// The record of one application on an entity: (group, text) items in order.
std::vector<std::pair<int, std::wstring>> Record(AcDbObjectId id, const wchar_t* app)
{
    std::vector<std::pair<int, std::wstring>> items;
    // The third argument opens erased entities too, so the erased-entity test can still look for a
    // record. Any other open failure gives an empty list, which never equals an Expected record,
    // because Expected always holds the 1001 item.
    AcDbObjectPointer<AcDbEntity> entity(id, AcDb::kForRead, true);
    if (entity.openStatus() != Acad::eOk)
        return items;
    // xData hands back a chain the caller owns, hence the acutRelRb below. With no record for the
    // application the chain is null and the loop adds nothing.
    resbuf* chain = entity->xData(app);
    for (resbuf* rb = chain; rb; rb = rb->rbnext)
        items.emplace_back(rb->restype, rb->resval.rstring ? rb->resval.rstring : L"");
    acutRelRb(chain);
    return items;
}

std::vector<std::pair<int, std::wstring>> Expected(const wchar_t* app, const std::vector<std::wstring>& strings)
{
    // Worked example: Expected(L"APP", {L"a", L"b"}) gives {{1001, L"APP"}, {1000, L"a"}, {1000,
    // L"b"}}. The registered application name comes first, then one ASCII-string item per string.
    std::vector<std::pair<int, std::wstring>> items{{1001, app}};
    for (const auto& s : strings)
        items.emplace_back(1000, s);
    return items;
}

Assignment MakeAssignment(const QString& family, const QString& description, const QString& quantity)
{
    Assignment a;
    a.Family = family;
    a.Description = description;
    a.Quantity = quantity;
    return a;
}

}  // namespace

// One row per record kind: the application name it is stored under, a writer that builds one
// record from a seed text, and the strings that record must hold. The three tests below run once
// for each row.
struct WriterCase {
    const char* name;
    const wchar_t* app;
    // Writes one record made of `seed`; returns the status and the strings it should hold.
    std::function<Acad::ErrorStatus(XDataClass&, AcDbObjectId, const QString& seed)> write;
    std::function<std::vector<std::wstring>(const QString& seed)> strings;
};
// Lets gtest print a case by its name in failure messages.
void PrintTo(const WriterCase& c, std::ostream* os) { *os << c.name; }

class XDataWriters : public CommandDrawingTest, public ::testing::WithParamInterface<WriterCase> {};

TEST_P(XDataWriters, WriteThenReplace)
{
    const AcDbObjectId id = addMText(db, AcGePoint3d(), "K12");
    XDataClass xdata;
    // Two writes with different seeds. If the writer appended instead of replacing, the second
    // read would hold the items of both writes.
    ASSERT_EQ(GetParam().write(xdata, id, "one"), Acad::eOk);
    EXPECT_EQ(Record(id, GetParam().app), Expected(GetParam().app, GetParam().strings("one")));
    ASSERT_EQ(GetParam().write(xdata, id, "two"), Acad::eOk);
    EXPECT_EQ(Record(id, GetParam().app), Expected(GetParam().app, GetParam().strings("two")))
        << "the record is replaced, not appended";
}

TEST_P(XDataWriters, LeavesOtherApplicationsAlone)
{
    const AcDbObjectId id = addMText(db, AcGePoint3d(), "K12");
    XDataClass xdata;
    // A cable-report record under another application name is written first. The parameterized
    // writer must leave its three strings as they were.
    ASSERT_EQ(xdata.AttachXDataToObject(id, L"a", L"b", L"c", L"OTHERAPP"), Acad::eOk);
    ASSERT_EQ(GetParam().write(xdata, id, "one"), Acad::eOk);
    EXPECT_EQ(Record(id, L"OTHERAPP"), Expected(L"OTHERAPP", {L"a", L"b", L"c"}));
}

TEST_P(XDataWriters, ErasedEntityRefusesAndKeepsNothing)
{
    const AcDbObjectId id = addMText(db, AcGePoint3d(), "K12");
    {
        // The pointer lives only in this block, so the entity is erased and closed before the
        // writer tries to open it.
        AcDbObjectPointer<AcDbEntity> entity(id, AcDb::kForWrite);
        ASSERT_EQ(entity->erase(), Acad::eOk);
    }
    XDataClass xdata;
    // The writer reports eWasErased instead of writing, and Record, which opens erased entities,
    // finds no record afterwards.
    EXPECT_EQ(GetParam().write(xdata, id, "one"), Acad::eWasErased);
    EXPECT_TRUE(Record(id, GetParam().app).empty());
}

// Test names come from the case names, e.g. Records/XDataWriters.WriteThenReplace/Assignments.
INSTANTIATE_TEST_SUITE_P(
    Records, XDataWriters,
    ::testing::ValuesIn(std::vector<WriterCase>{
        {"Assignments", L"DOLVIEquipmentAssignment",
         [](XDataClass& x, AcDbObjectId id, const QString& seed) {
             // One assignment becomes its Family, Description and Quantity strings, in that order.
             return x.SetAssignments({MakeAssignment("Rack", seed, "2")}, id);
         },
         [](const QString& seed) { return std::vector<std::wstring>{L"Rack", seed.toStdWString(), L"2"}; }},
        {"CableReport", L"KUVOMarkCablesReport",
         [](XDataClass& x, AcDbObjectId id, const QString& seed) {
             // The number, the seed as the out text and "in", stored under the report application
             // name passed as the last argument.
             return x.AttachXDataToObject(id, L"K12", CommonMethods::formatQStringToAcString(seed), L"in",
                                          L"KUVOMarkCablesReport");
         },
         [](const QString& seed) { return std::vector<std::wstring>{L"K12", seed.toStdWString(), L"in"}; }},
        {"AdvancedCabling", L"KUVOAdvancedCabling",
         [](XDataClass& x, AcDbObjectId id, const QString& seed) {
             // The advanced-cabling record holds only the single string given.
             return x.AttachXDataToObjectAdvancedCabling(id, CommonMethods::formatQStringToAcString(seed));
         },
         [](const QString& seed) { return std::vector<std::wstring>{seed.toStdWString()}; }},
    }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BlankDrawingTest, TwoAssignmentsGiveSevenItemsInOrder)
{
    const hostsdk::testing::TestLock lock(doc);  // the lock the command holds in the host
    const AcDbObjectId id = addLine(db, AcGePoint3d(), AcGePoint3d(1, 1, 0));
    XDataClass xdata;
    // Two assignments give six strings, three per assignment in list order; with the application
    // item that makes seven items.
    ASSERT_EQ(xdata.SetAssignments({MakeAssignment("Rack", "19 inch shelf", "2"),
                                    MakeAssignment("Cable", "Patch cord 2 m", "10")},
                                   id),
              Acad::eOk);
    EXPECT_EQ(Record(id, L"DOLVIEquipmentAssignment"),
              Expected(L"DOLVIEquipmentAssignment",
                       {L"Rack", L"19 inch shelf", L"2", L"Cable", L"Patch cord 2 m", L"10"}));
}

TEST_F(BlankDrawingTest, EmptyAssignmentsRemoveTheRecordOnly)
{
    const hostsdk::testing::TestLock lock(doc);  // the lock the command holds in the host
    const AcDbObjectId id = addLine(db, AcGePoint3d(), AcGePoint3d(1, 1, 0));
    XDataClass xdata;
    // A record of another application is written first, so the test can show that clearing
    // assignments touches only their own record.
    ASSERT_EQ(xdata.AttachXDataToObjectAdvancedCabling(id, L"K1"), Acad::eOk);
    ASSERT_EQ(xdata.SetAssignments({MakeAssignment("A", "a", "1"), MakeAssignment("B", "b", "2"),
                                    MakeAssignment("C", "c", "3")},
                                   id),
              Acad::eOk);
    // An empty list removes the assignment record instead of leaving an application item with no
    // strings.
    ASSERT_EQ(xdata.SetAssignments({}, id), Acad::eOk);
    EXPECT_TRUE(Record(id, L"DOLVIEquipmentAssignment").empty());
    EXPECT_EQ(Record(id, L"KUVOAdvancedCabling"), Expected(L"KUVOAdvancedCabling", {L"K1"}));
}

TEST_F(BlankDrawingTest, NonAsciiAssignmentTextSurvives)
{
    const hostsdk::testing::TestLock lock(doc);  // the lock the command holds in the host
    const AcDbObjectId id = addLine(db, AcGePoint3d(), AcGePoint3d(1, 1, 0));
    XDataClass xdata;
    // The umlaut and Ø must come back unchanged through the QString to wide-string conversion and
    // the record.
    ASSERT_EQ(xdata.SetAssignments({MakeAssignment("Bühne", "Kabel Ø 6 mm", "1")}, id), Acad::eOk);
    EXPECT_EQ(Record(id, L"DOLVIEquipmentAssignment"),
              Expected(L"DOLVIEquipmentAssignment", {L"Bühne", L"Kabel Ø 6 mm", L"1"}));
}

// The cable text read back is the number and the two end texts joined with "|":
// thirteen fields with the two empty fourth fields.
TEST_F(BlankDrawingTest, CableReportReadsBackAsThirteenFields)
{
    const hostsdk::testing::TestLock lock(doc);  // the lock the command holds in the host
    const AcDbObjectId id = addMText(db, AcGePoint3d(), "K12");
    // Each end text is name|connector|port, an empty fourth field, then location|model; e.g. out
    // gives "A|SDI|Out 1||Hall|M1". The sixth value of each ConnectorInfo does not appear in the
    // text read back.
    const ConnectorInfo out{L"A", L"Hall", L"SDI", L"Out 1", L"M1", L"VideoD"};
    const ConnectorInfo in{L"P1", L"Rack 1", L"BNC", L"12", L"Panel", L""};
    XDataClass xdata;
    ASSERT_EQ(xdata.AttachXDataToObject(id, L"K12", CommonMethods::MakeXDataString(out),
                                        CommonMethods::MakeXDataString(in), L"KUVOMarkCablesReport"),
              Acad::eOk);
    const auto record = Record(id, L"KUVOMarkCablesReport");
    // Four items: the application name, then the number, out and in strings.
    ASSERT_EQ(record.size(), 4u);
    // Joining the three strings with "|" gives one number field plus six fields per end: 1 + 6 + 6
    // = 13 fields.
    const QString cable = QString::fromStdWString(record[1].second + L"|" + record[2].second + L"|" + record[3].second);
    EXPECT_EQ(cable.split('|'), (QStringList{"K12", "A", "SDI", "Out 1", "", "Hall", "M1", "P1", "BNC", "12", "",
                                             "Rack 1", "Panel"}));
}

TEST_F(BlankDrawingTest, UnknownEntityIsRefused)
{
    XDataClass xdata;
    // The null id cannot be opened, so any status other than eOk passes.
    EXPECT_NE(xdata.AttachXDataToObjectAdvancedCabling(AcDbObjectId::kNull, L"K1"), Acad::eOk);
}

}  // namespace test_XDataClass
