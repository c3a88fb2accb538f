// Device placement: the naming dialog and the names of the copies, the duplicate
// stop, cancelled drags, the attributes of the new reference and where the
// configurable ones go, custom layers, and runs that end early. Every test ends
// with nothing open and no lock held (the fixture checks).
#include "Classes/AutoCAD/CreateDevice.h"
#include "Classes/AutoCAD/StaticGeometry.h"
#include "GUI/appsettings.h"
#include "GUI/autocad_create/AutoCAD_Create.h"
#include "device_support.h"
#include "modalwatch.h"

#include <QFile>
#include <QLineEdit>
#include <QRegularExpression>
#include <QWidget>

namespace test_CreateDevice {

using namespace devicetest;
using dolvi::fixtures::ModalWatcher;

namespace {

// Tests placement of devices by driving AutoCAD_Create and CreateDevice against a blank drawing
// and checking what lands in the database. Each test queues drag answers through input() and
// scripted dialog actions through a ModalWatcher, then calls the placement entry point, mostly
// through Place. PlacedReferences reads model space back into plain Placed and PlacedAttribute
// values that the assertions compare. Three parameterised suites share the PlacementTest fixture
// and cover accepted names, refused names and the configurable attribute slots.
AcGePoint3d P(double x, double y)
{
    return AcGePoint3d(x, y, 0);
}

// The tag, text, alignment point and visibility of one attribute, copied into Qt and SDK values so
// the assertions need no open database object.
struct PlacedAttribute {
    QString tag;
    QString text;
    AcGePoint3d point;  // alignment point
    bool invisible = false;
};

// One block reference from model space, with its definition name, insertion point and attributes
// in the order the reference's attribute iterator returns them.
struct Placed {
    QString block;
    AcGePoint3d position;
    std::vector<PlacedAttribute> attributes;

    // Linear search in which the first attribute with the tag wins; nullptr tells a test that the
    // reference has no such attribute at all.
    const PlacedAttribute* attribute(const QString& tag) const
    {
        for (const PlacedAttribute& a : attributes)
            if (a.tag == tag)
                return &a;
        return nullptr;
    }
    QString value(const QString& tag) const
    {
        const PlacedAttribute* a = attribute(tag);
        return a ? a->text : QStringLiteral("<none>");
    }
    // Order matters here: tests compare the whole list, which also checks the order in which
    // attributes are added.
    QStringList tags() const
    {
        QStringList out;
        for (const PlacedAttribute& a : attributes)
            out << a.tag;
        return out;
    }
};

// Entities that do not open as block references are skipped, so borders or other entities in model
// space never show up in the result.
std::vector<Placed> PlacedReferences(AcDbDatabase* db)
{
    std::vector<Placed> out;
    for (const AcDbObjectId& id : modelSpaceIds(db)) {
        AcDbObjectPointer<AcDbBlockReference> ref(id, AcDb::kForRead);
        if (ref.openStatus() != Acad::eOk)
            continue;
        Placed placed;
        placed.position = ref->position();
        {
            AcDbBlockTableRecordPointer record(ref->blockTableRecord(), AcDb::kForRead);
            const ACHAR* name = nullptr;
            if (record.openStatus() == Acad::eOk)
                record->getName(name);
            placed.block = Q(name);
        }
        // The caller owns the iterator that attributeIterator returns; the unique_ptr deletes it
        // when the loop ends.
        std::unique_ptr<AcDbObjectIterator> it(ref->attributeIterator());
        for (; !it->done(); it->step()) {
            AcDbObjectPointer<AcDbAttribute> attribute(it->objectId(), AcDb::kForRead);
            if (attribute.openStatus() != Acad::eOk)
                continue;
            placed.attributes.push_back({Q(attribute->tagConst()), Q(attribute->textStringConst()),
                                         attribute->alignmentPoint(), attribute->isInvisible()});
        }
        out.push_back(placed);
    }
    return out;
}

QStringList Sysnames(const std::vector<Placed>& placed)
{
    QStringList names;
    for (const Placed& p : placed)
        names << p.value("SYSNAME");
    return names;
}

// Fills the naming dialog and presses "Ok".
ModalWatcher::Action Naming(const QString& sysname, const QString& number, const QString& quantity,
                           const QString& location = QString())
{
    // The action runs later, when the dialog appears, so it captures its arguments by value; the
    // location field is typed even when it is empty.
    return [=](QWidget* d) {
        ModalWatcher::type(d, "SysnameTextBox", sysname);
        ModalWatcher::type(d, "NumberTextBox", number);
        ModalWatcher::type(d, "QuantityTextBox", quantity);
        ModalWatcher::type(d, "LocationTextBox", location);
        ModalWatcher::click(d, "pushButton_2");
    };
}

// Shared fixture: a blank drawing, an Acme library without options and no custom layer file.
class PlacementTest : public BlankDrawingTest {
protected:
    void SetUp() override
    {
        // The base fixture must set up the drawing first, since the library and layer steps below
        // assume a prepared test home.
        BlankDrawingTest::SetUp();
        // A library without options for the example maker: no option dialogs.
        WriteLibrary("Acme", "");
        // A layer file left by another test would add layers and change what
        // LayersOfTheUsersNamesAndTheConnectorTypes sees.
        QFile::remove(dolvi::testenv::home() + "/Library/Application Support/DOLVI/Layers.txt");
    }

    // One click per copy, each 100 units further right.
    void Clicks(int copies)
    {
        // For 3 copies the targets are (0,0), (100,0) and (200,0), each queued with an extra point
        // 5 above and 5 to the right of its target.
        for (int i = 0; i < copies; ++i)
            input().dragTo({P(i * 100.0 + 5, 5)}, P(i * 100.0, 0));
    }

    // The lock and open-object counts are checked after every call, so a leak is tied to the call
    // that caused it and not only to teardown.
    int Place(Device device, bool checkUnique = false, const QString& quantity = QString())
    {
        const int result = AutoCAD_Create::CreateDolviDevice(device, {}, checkUnique, quantity);
        EXPECT_EQ(hostsdk::testing::totalLockDepth(), 0);
        EXPECT_EQ(hostsdk::testing::openObjects(), 0);
        return result;
    }

    // Counts the definitions built for copies, such as Acme_MX-4_1; a definition counts here even
    // when no reference uses it.
    int AcmeDefinitions()
    {
        return BlockNames(db).filter(QRegularExpression("^Acme_MX-4_\\d+$")).size();
    }
};

// ---- names of the copies

struct NamingCase {
    const char* name;
    const char* number;
    const char* quantity;
    // The expected SYSNAME texts in placement order; their count also sets how many clicks are
    // queued and the expected return value.
    QStringList names;
};

// gtest prints only the case name and not the raw fields.
void PrintTo(const NamingCase& c, std::ostream* os) { *os << c.name; }

class NamingTest : public PlacementTest, public ::testing::WithParamInterface<NamingCase> {};

// pending() of 0 means the run used every queued drag and asked for no more; an empty texts()
// means no message box appeared.
TEST_P(NamingTest, CopiesAreNamedFromTheDialog)
{
    const NamingCase& c = GetParam();
    ModalWatcher dialogs;
    dialogs.on("CheckUniqueNameMultiple", Naming("CAM", c.number, c.quantity, "Hall 1"));
    Clicks(static_cast<int>(c.names.size()));
    EXPECT_EQ(Place(HdmiInXlrOut()), c.names.size());
    const std::vector<Placed> placed = PlacedReferences(db);
    EXPECT_EQ(Sysnames(placed), c.names);
    for (const Placed& p : placed)
        EXPECT_EQ(p.value("LOCATION"), "Hall 1");
    EXPECT_EQ(AcmeDefinitions(), c.names.size());
    EXPECT_EQ(input().pending(), 0);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join("; ").toStdString();
}

// Traced: number 7 with quantity 3 gives CAM7 to CAM9; "07" reads as 7; with no number, one copy
// keeps the bare name while several are numbered from 1; an empty quantity acts as 1; quantity 0
// places nothing; blanks are trimmed, so " 4 " and " 2 " give CAM4 and CAM5.
INSTANTIATE_TEST_SUITE_P(
    Names, NamingTest,
    ::testing::Values(NamingCase{"NumberAndQuantity", "7", "3", {"CAM7", "CAM8", "CAM9"}},
                      NamingCase{"LeadingZeroDropped", "07", "1", {"CAM7"}},
                      NamingCase{"NoNumberOneCopy", "", "1", {"CAM"}},
                      NamingCase{"NoNumberEmptyQuantity", "", "", {"CAM"}},
                      NamingCase{"NoNumberSeveralCopiesAreNumbered", "", "3", {"CAM1", "CAM2", "CAM3"}},
                      NamingCase{"QuantityZero", "5", "0", {}},
                      NamingCase{"BlanksAroundTheNumbers", " 4 ", " 2 ", {"CAM4", "CAM5"}}),
    [](const ::testing::TestParamInfo<NamingCase>& info) { return std::string(info.param.name); });

// message is the exact text of the single message box that the refusal must show.
struct RefusedCase {
    const char* name;
    const char* number;
    const char* quantity;
    const char* message;
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class RefusedNamingTest : public PlacementTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedNamingTest, DialogRefusesAndNothingIsPlaced)
{
    const RefusedCase& c = GetParam();
    ModalWatcher dialogs;
    // After the refusal the dialog shows a second time; the second step rejects it, and
    // pendingSteps() of 0 proves both steps ran.
    dialogs.on("CheckUniqueNameMultiple", Naming("CAM", c.number, c.quantity))
        .on("CheckUniqueNameMultiple", &ModalWatcher::reject);
    // Refused input must end the run before any definition is built, so the count of Acme
    // definitions stays 0.
    EXPECT_EQ(Place(HdmiInXlrOut()), 0);
    EXPECT_EQ(dialogs.pendingSteps(), 0);
    EXPECT_EQ(dialogs.texts(), QStringList{QString::fromUtf8(c.message)});
    EXPECT_EQ(modelSpaceCount(db), 0);
    EXPECT_EQ(AcmeDefinitions(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Refused, RefusedNamingTest,
    ::testing::Values(
        RefusedCase{"QuantityWithLetters", "", "3abc", "The quantity \"3abc\" is not a whole number of 0 or more."},
        RefusedCase{"NegativeQuantity", "1", "-2", "The quantity \"-2\" is not a whole number of 0 or more."},
        RefusedCase{"QuantityBeyondInt", "1", "99999999999", "The quantity \"99999999999\" is too large."},
        RefusedCase{"NumberWithLetters", "7b", "1", "The number \"7b\" is not a whole number."},
        RefusedCase{"NumberBeyondInt", "2147483648", "1", "The number \"2147483648\" is too large."},
        RefusedCase{"CopiesPastTheLargestNumber", "2147483647", "2",
                    "Numbering 2 copies from 2147483647 goes past 2147483647."}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

// A rejected dialog leaves no definition behind either, so the block is built only after the name
// is confirmed.
TEST_F(PlacementTest, RejectedDialogPlacesNothing)
{
    ModalWatcher dialogs;
    dialogs.on("CheckUniqueNameMultiple", &ModalWatcher::reject);
    EXPECT_EQ(Place(HdmiInXlrOut()), 0);
    EXPECT_EQ(modelSpaceCount(db), 0);
    EXPECT_EQ(AcmeDefinitions(), 0);
}

// Without host services there is no drawing to build in: the block fails
// cleanly instead of reading through a null services pointer.
TEST_F(PlacementTest, NoHostServicesBuildsNothing)
{
    // The flag is reset right after the call, so the checks below read the drawing with host
    // services back.
    hostsdk::testing::setHostServicesWithheld(true);
    const CreateDevice::BlockResult result = CreateDevice::CreateBlock(HdmiInXlrOut(), {}, {}, {}, false);
    hostsdk::testing::setHostServicesWithheld(false);
    EXPECT_EQ(result, CreateDevice::BlockResult::Failed);
    EXPECT_EQ(modelSpaceCount(db), 0);
    EXPECT_EQ(AcmeDefinitions(), 0);
}

// Passing "4" as quantity checks that the dialog is prefilled from the call and from the device's
// own name, SW.
TEST_F(PlacementTest, DialogOffersTheDeviceNameAndQuantity)
{
    QString offeredName, offeredQuantity;
    ModalWatcher dialogs;
    dialogs.on("CheckUniqueNameMultiple", [&](QWidget* d) {
        offeredName = d->findChild<QLineEdit*>("SysnameTextBox")->text();
        offeredQuantity = d->findChild<QLineEdit*>("QuantityTextBox")->text();
        ModalWatcher::reject(d);
    });
    Place(HdmiInXlrOut(), false, "4");
    EXPECT_EQ(offeredName, "SW");
    EXPECT_EQ(offeredQuantity, "4");
}

// ---- duplicate names

TEST_F(PlacementTest, DuplicateNameStopsTheRun)
{
    // The existing CAM8 sits at x = -500, away from the copies. The run numbers CAM7, CAM8 and
    // CAM9, places CAM7, stops at CAM8 before its drag, and returns 1; one click is enough.
    DeviceFixture existing = hdmiInXlrOutDevice();
    existing.sysname = "CAM8";
    placeBlock(db, deviceBlock(existing), P(-500, 0), {{"SYSNAME", "CAM8"}});

    ModalWatcher dialogs;
    dialogs.on("CheckUniqueNameMultiple", Naming("CAM", "7", "3"));
    Clicks(1);
    EXPECT_EQ(Place(HdmiInXlrOut(), true), 1);
    EXPECT_EQ(dialogs.titles(), QStringList{"Duplicate element"});
    EXPECT_EQ(dialogs.texts(), QStringList{"The sysname CAM8 already exists. Operation stopped"});
    QStringList names = Sysnames(PlacedReferences(db));
    names.sort();
    EXPECT_EQ(names, QStringList({"CAM7", "CAM8"}));
}

// Option rows of the list have no system name; before, an unnamed device was
// refused as "The sysname  already exists" as soon as one device had an option.
TEST_F(PlacementTest, AnEmptyNameIsNeverADuplicate)
{
    // Three references in the end: the named one with an option, the unnamed one and the new
    // unnamed copy, with no message about duplicates.
    DeviceFixture existing = hdmiInXlrOutDevice();
    existing.sysname = "SW1";
    existing.softOptions = {"Licence"};
    placeBlock(db, deviceBlock(existing), P(-500, 0), {{"SYSNAME", "SW1"}, {"OPTION 1", "Licence"}});
    DeviceFixture unnamed = hdmiInXlrOutDevice();
    placeBlock(db, deviceBlock(unnamed), P(-800, 0), {{"SYSNAME", ""}});

    ModalWatcher dialogs;
    dialogs.on("CheckUniqueNameMultiple", Naming("", "", "1"));
    Clicks(1);
    EXPECT_EQ(Place(HdmiInXlrOut(), true), 1);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join("; ").toStdString();
    EXPECT_EQ(PlacedReferences(db).size(), 3u);
}

// The first run checks CAM7 against cam7 and places it, so the comparison is case-sensitive; the
// second run places cam7 with the check off even though that name already exists.
TEST_F(PlacementTest, DuplicateCheckIsCaseSensitiveAndOffWhenNotAsked)
{
    DeviceFixture existing = hdmiInXlrOutDevice();
    existing.sysname = "cam7";
    placeBlock(db, deviceBlock(existing), P(-500, 0), {{"SYSNAME", "cam7"}});
    ModalWatcher dialogs;
    dialogs.on("CheckUniqueNameMultiple", Naming("CAM", "7", "1"))
        .on("CheckUniqueNameMultiple", Naming("cam", "7", "1"));
    Clicks(2);
    EXPECT_EQ(Place(HdmiInXlrOut(), true), 1);
    EXPECT_EQ(Place(HdmiInXlrOut(), false), 1);
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

// ---- drags

TEST_F(PlacementTest, CancelledDragAmongThreeCopies)
{
    ModalWatcher dialogs;
    dialogs.on("CheckUniqueNameMultiple", Naming("CAM", "1", "3"));
    // The second copy's drag is answered with escape, so only the first and third copies are
    // placed.
    input().dragTo({P(5, 5)}, P(0, 0));
    input().drag({P(105, 5)}, hostsdk::InputAnswer::escape());
    input().dragTo({P(205, 5)}, P(200, 0));
    // Only blocks actually placed count: kits and device lists mark a row done by it.
    EXPECT_EQ(Place(HdmiInXlrOut()), 2);
    // The cancellation is reported once on the command line, and the run goes on to the third
    // copy.
    EXPECT_EQ(transcript().count("\nOperation has been cancelled."), 1);
    EXPECT_EQ(Sysnames(PlacedReferences(db)), QStringList({"CAM1", "CAM3"}));
    // The cancelled copy's definition stays, unreferenced.
    EXPECT_EQ(AcmeDefinitions(), 3);
    // Definitions are numbered by copy, so Acme_MX-4_2 is the cancelled second copy's definition;
    // the table is closed at once so the fixture's open-object check holds.
    AcDbBlockTable* table = nullptr;
    ASSERT_EQ(db->getBlockTable(table, AcDb::kForRead), Acad::eOk);
    AcDbObjectId secondId;
    table->getAt(L"Acme_MX-4_2", secondId);
    table->close();
    AcDbBlockTableRecordPointer second(secondId, AcDb::kForRead);
    ASSERT_EQ(second.openStatus(), Acad::eOk);
    AcDbObjectIdArray refs;
    second->getBlockReferenceIds(refs);
    EXPECT_EQ(refs.length(), 0);
}

// ---- attributes of the new reference

TEST_F(PlacementTest, ReferenceGetsTheDevicesVariableTexts)
{
    Device device = HdmiInXlrOut();
    device.IP = "10.0.0.5";
    device.User = "AV team";
    device.HardOptions = {HardOption{"Acme", "MX-4", "No", "No", "card", "2,5", "CARD-1"}};
    device.SoftOptions = {SoftOption{"Acme", "MX-4", "licence", "LIC-1"}};
    // CreateDolviDeviceNoCheck places one copy without the naming dialog and returns 0 here while
    // a reference is placed, so its result is not a count of copies.
    input().dragTo({}, P(0, 0));
    EXPECT_EQ(AutoCAD_Create::CreateDolviDeviceNoCheck(device, {}), 0);
    const std::vector<Placed> placed = PlacedReferences(db);
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0].block, "Acme_MX-4_1");
    // Option attributes sit between MODEL and POWER, one per option, numbered from 1.
    EXPECT_EQ(placed[0].tags(),
              QStringList({"SYSNAME", "LOCATION", "IP", "MODEL", "HARD OPTION 1", "OPTION 1", "POWER", "USER"}));
    EXPECT_EQ(placed[0].value("SYSNAME"), "SW");
    EXPECT_EQ(placed[0].value("IP"), "10.0.0.5");
    EXPECT_EQ(placed[0].value("MODEL"), "Acme MX-4");
    EXPECT_EQ(placed[0].value("HARD OPTION 1"), "CARD-1");
    EXPECT_EQ(placed[0].value("OPTION 1"), "LIC-1");
    // 15 W is the device's 12.5 W plus the 2,5 read from the hard option, with a comma as decimal
    // mark, as OptionsAreOfferedForEveryCopy also shows.
    EXPECT_EQ(placed[0].value("POWER"), "15 W");
    EXPECT_EQ(placed[0].value("USER"), "AV team");
    EXPECT_TRUE(placed[0].attribute("MODEL")->invisible);
    EXPECT_TRUE(placed[0].attribute("USER")->invisible);
}

// A half width of 1 read from the settings file (the main window stores at
// least 16) falls back to 16, as values below 1 do: the input port names stay
// left of the insertion point, where the connector reader looks for them.
// Before, a half width of 1 put them on the axis and every input lost its name.
TEST_F(PlacementTest, HalfWidthOfOneKeepsTheInputPortNames)
{
    AppSettings().setBlockWidth(1);
    Device device = HdmiInXlrOut();
    input().dragTo({}, P(0, 0));
    EXPECT_EQ(AutoCAD_Create::CreateDolviDeviceNoCheck(device, {}), 0);
    std::vector<AcDbObjectId> references;
    // Only references are collected, because the connector lookup below needs the placed block
    // reference.
    for (const AcDbObjectId& id : dolvi::fixtures::modelSpaceIds(db))
        if (AcDbObjectPointer<AcDbBlockReference>(id, AcDb::kForRead).openStatus() == Acad::eOk)
            references.push_back(id);
    ASSERT_EQ(references.size(), 1u);
    AcDbObjectPointer<AcDbBlockReference> reference(references[0], AcDb::kForRead);
    ASSERT_EQ(reference.openStatus(), Acad::eOk);
    // The outer end of the first input's stub: 6 left of the border at -16.
    const ConnectorInfo first = StaticGeometry::GetConnectorInfo(reference.object(), AcGePoint2d(-22, -6));
    const ConnectorInfo second = StaticGeometry::GetConnectorInfo(reference.object(), AcGePoint2d(-22, -10));
    EXPECT_EQ(QString::fromStdWString(first.port.wstring()), "In 01");
    EXPECT_EQ(QString::fromStdWString(second.port.wstring()), "In 02");
    EXPECT_EQ(QString::fromStdWString(first.connector.wstring()), "HDMI");
}

TEST_F(PlacementTest, ConnectorsNamedLikeDeviceTagsAddNoAttributes)
{
    Device device = HdmiInXlrOut();
    device.IP = "10.0.0.9";
    // Each connector here carries a device attribute tag in parentheses; the expected tags show
    // that no attribute is added for them, not even HARD OPTION 2 or OPTION 7.
    device.INs = "LAN:1_IP(USER)\\CTRL:1_POWER(OPTION 7)\\CTRL:1_SYSNAME(HARD OPTION 2)\\LAN:1_MODEL(LOCATION)";
    input().dragTo({}, P(0, 0));
    AutoCAD_Create::CreateDolviDeviceNoCheck(device, {});
    const std::vector<Placed> placed = PlacedReferences(db);
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0].tags(), QStringList({"SYSNAME", "LOCATION", "IP", "MODEL", "POWER", "USER"}));
    EXPECT_EQ(placed[0].value("IP"), "10.0.0.9");
    // The connectors leave the power at the device's 12.5 W.
    EXPECT_EQ(placed[0].value("POWER"), "12.5 W");
    EXPECT_EQ(placed[0].value("MODEL"), "Acme MX-4");
}

// ---- the four configurable attribute slots

struct SlotCase {
    const char* name;
    QString attribute1, comm1, comm2, comm3;
    // The hiddenN flags go to the set…Visible setters; in the cases below a true flag gives an
    // invisible attribute.
    bool hidden1, hidden2, hidden3, hidden4;
    // tag -> expected alignment point (relative to the insertion point) and invisibility
    std::vector<std::tuple<QString, double, bool>> expected;  // tag, dy, invisible
};

void PrintTo(const SlotCase& c, std::ostream* os) { *os << c.name; }

class SlotTest : public PlacementTest, public ::testing::WithParamInterface<SlotCase> {};

TEST_P(SlotTest, ConfigurableTextsGoToTheirSlots)
{
    const SlotCase& c = GetParam();
    AppSettings s;
    s.setAttribute1(c.attribute1);
    s.setComm1(c.comm1);
    s.setComm2(c.comm2);
    s.setComm3(c.comm3);
    s.setAttribute1Visible(c.hidden1);
    s.setComm1Visible(c.hidden2);
    s.setComm2Visible(c.hidden3);
    s.setComm3Visible(c.hidden4);

    Device device = HdmiInXlrOut();  // border height 16
    input().dragTo({}, P(100, 50));
    AutoCAD_Create::CreateDolviDeviceNoCheck(device, {});
    const std::vector<Placed> placed = PlacedReferences(db);
    ASSERT_EQ(placed.size(), 1u);
    // Each expected attribute keeps the insertion x of 100, and its y is 50 plus the slot's dy.
    for (const auto& [tag, dy, invisible] : c.expected) {
        const PlacedAttribute* a = placed[0].attribute(tag);
        ASSERT_NE(a, nullptr) << tag.toStdString();
        EXPECT_NEAR(a->point.x, 100, 1e-9) << tag.toStdString();
        EXPECT_NEAR(a->point.y, 50 + dy, 1e-9) << tag.toStdString();
        EXPECT_EQ(a->invisible, invisible) << tag.toStdString();
    }
}

// Permuted shows that slot names ignore case and surrounding blanks ("ip address", " power "). In
// SameTextInTwoSlots, SYSNAME named in slots 1 and 2 sits only at slot 1, while POWER, named in no
// slot, is expected at -13.5 and visible.
INSTANTIATE_TEST_SUITE_P(
    Slots, SlotTest,
    ::testing::Values(
        // d = 16: slot 1 at +3, slot 2 at -(16-3), slot 3 at -17, slot 4 at -20.
        SlotCase{"Defaults", "Sysname", "Power", "Location", "IP Address", false, false, false, false,
                 {{"SYSNAME", 3, false}, {"POWER", -13, false}, {"LOCATION", -17, false}, {"IP", -20, false},
                  {"MODEL", -27, true}, {"USER", -18, true}}},
        SlotCase{"Permuted", "ip address", "Sysname", " power ", "User", true, false, false, false,
                 {{"IP", 3, true}, {"SYSNAME", -13, false}, {"POWER", -17, false}, {"USER", -20, false},
                  {"LOCATION", -17, false}}},
        SlotCase{"SameTextInTwoSlots", "Sysname", "SYSNAME", "Location", "User", false, true, true, false,
                 {{"SYSNAME", 3, false}, {"POWER", -13.5, false}, {"LOCATION", -17, true}, {"USER", -20, false}}}),
    [](const ::testing::TestParamInfo<SlotCase>& info) { return std::string(info.param.name); });

// ---- options per copy

TEST_F(PlacementTest, OptionsAreOfferedForEveryCopy)
{
    // One hard option with 2,5 W. The Options dialog comes once per copy: the first copy adds
    // CARD-IO and reaches 15 W, while the second submits nothing and stays at 12.5 W.
    WriteLibrary("Acme",
                 "INSERT INTO Options_Hard VALUES ('Acme','MX-4','No','CTRL:1_DB9(IO)','io card','2,5','CARD-IO');");
    ModalWatcher dialogs;
    dialogs.on("CheckUniqueNameMultiple", Naming("SW", "1", "2"))
        .on("Options",
            [](QWidget* d) {
                ModalWatcher::select(d, "PossibleOptionsListView", "CARD-IO");
                ModalWatcher::click(d, "AddBtn");
                ModalWatcher::click(d, "SubmitBtn");
            })
        .on("Options", [](QWidget* d) { ModalWatcher::click(d, "SubmitBtn"); });
    Clicks(2);
    EXPECT_EQ(Place(HdmiInXlrOut()), 2);
    EXPECT_EQ(dialogs.pendingSteps(), 0);
    const std::vector<Placed> placed = PlacedReferences(db);
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_EQ(placed[0].value("HARD OPTION 1"), "CARD-IO");
    EXPECT_EQ(placed[0].value("POWER"), "15 W");
    EXPECT_EQ(placed[1].attribute("HARD OPTION 1"), nullptr);
    EXPECT_EQ(placed[1].value("POWER"), "12.5 W");
}

// ---- runs that end early

TEST_F(PlacementTest, BuilderErrorEndsTheRunWithAMessage)
{
    Device device = HdmiInXlrOut();
    // A User text that the builder refuses makes the first build fail; the message appears once
    // and not once per copy of the three, and no drag is queued because none is reached.
    device.User = "\xff";
    ModalWatcher dialogs;
    dialogs.on("CheckUniqueNameMultiple", Naming("SW", "1", "3"));
    EXPECT_EQ(Place(device), 0);
    EXPECT_EQ(transcript().count("\nThe block of Acme MX-4 could not be built: "), 1) << transcript().toStdString();
    EXPECT_EQ(AcmeDefinitions(), 0);
    EXPECT_EQ(modelSpaceCount(db), 0);
}

TEST_F(PlacementTest, RefusedConnectorListIsSaidOnTheCommandLine)
{
    Device device = HdmiInXlrOut();
    // The entry asks for 2000 connectors of one type and is refused before any definition exists;
    // the queued drag stays unused, and it is cleared after that is checked.
    device.INs = "VideoD:2000_HDMI(In)";
    input().dragTo({}, P(0, 0));
    EXPECT_EQ(AutoCAD_Create::CreateDolviDeviceNoCheck(device, {}), 0);
    EXPECT_TRUE(transcript().contains("\nThe block of Acme MX-4 could not be built: The connector list entry "
                                      "\"VideoD:2000_HDMI(In)\" asks for 2000 connectors"))
        << transcript().toStdString();
    EXPECT_EQ(modelSpaceCount(db), 0);
    EXPECT_EQ(AcmeDefinitions(), 0);
    EXPECT_EQ(input().pending(), 1) << "no drag without a block";
    input().clear();
}

// Inputs and outputs each within the device cap, over it together: refused
// before anything reaches the drawing, naming the device.
TEST_F(PlacementTest, ADeviceOverTheConnectorCapIsRefusedNamingIt)
{
    // Builds n identical entries joined by backslashes. 2048 inputs plus 2049 outputs come to
    // 4097, one over the cap of 4096.
    auto entries = [](int n) {
        std::string list;
        for (int i = 0; i < n; ++i)
            list += (i ? "\\" : "") + std::string("LAN:1_RJ45(P");
        return list;
    };
    Device device = HdmiInXlrOut();
    device.INs = entries(2048);
    device.OUTs = entries(2049);
    input().dragTo({}, P(0, 0));
    EXPECT_EQ(AutoCAD_Create::CreateDolviDeviceNoCheck(device, {}), 0);
    EXPECT_TRUE(transcript().contains("\nThe block of Acme MX-4 could not be built: The connector lists ask for more "
                                      "than 4096 connectors together; one device may have at most 4096."))
        << transcript().toStdString();
    EXPECT_EQ(modelSpaceCount(db), 0);
    EXPECT_EQ(AcmeDefinitions(), 0);
    EXPECT_EQ(input().pending(), 1) << "no drag without a block";
    input().clear();
}

TEST_F(PlacementTest, DeviceWithoutModelIsRefused)
{
    Device device = HdmiInXlrOut();
    // Without a model the device is refused with a message and no dialog. No definition with a
    // double underscore in its name is made, and the variant without the check refuses the same
    // device.
    device.Mod.clear();
    ModalWatcher dialogs;
    dialogs.rejectUnexpected();
    EXPECT_EQ(Place(device), 0);
    EXPECT_TRUE(dialogs.unexpected.isEmpty()) << "no dialog for a device that cannot be placed";
    EXPECT_TRUE(transcript().contains("No device to place")) << transcript().toStdString();
    EXPECT_TRUE(BlockNames(db).filter("__").isEmpty());
    EXPECT_EQ(AutoCAD_Create::CreateDolviDeviceNoCheck(device, {}), 0);
    EXPECT_EQ(modelSpaceCount(db), 0);
}

TEST_F(PlacementTest, NoDocumentNoRun)
{
    // With no current document the run returns 0 before any dialog, even with the duplicate check
    // asked for.
    hostsdk::testing::setCurrentDocument(nullptr);
    ModalWatcher dialogs;
    dialogs.rejectUnexpected();
    Device device = HdmiInXlrOut();
    EXPECT_EQ(AutoCAD_Create::CreateDolviDevice(device, {}, true, "1"), 0);
    EXPECT_TRUE(dialogs.unexpected.isEmpty());
}

// ---- layers

TEST_F(PlacementTest, LayersOfTheUsersNamesAndTheConnectorTypes)
{
    // The layer file has a blank line and a padded "  Desk " with a carriage return; the expected
    // layers show both are trimmed to Stage and Desk.
    QDir().mkpath(dolvi::testenv::home() + "/Library/Application Support/DOLVI");
    ASSERT_TRUE(dolvi::testlib::writeFile(dolvi::testenv::home() + "/Library/Application Support/DOLVI/Layers.txt",
                                          "Stage\n\n  Desk \r\n"));
    Device device = HdmiInXlrOut();
    device.OUTs = "Stage:1_XLR(Mic)\\B\xC3\xBChne:1_XLR(Out)";
    input().dragTo({}, P(0, 0));
    AutoCAD_Create::CreateDolviDeviceNoCheck(device, {});
    AcDbLayerTable* table = nullptr;
    ASSERT_EQ(db->getLayerTable(table, AcDb::kForRead), Acad::eOk);
    // Each user layer name gets its own layer plus _Note and _Conn layers, and each connector type
    // gets a _Conn layer. Stage is both at once, and the non-ASCII type name must keep its
    // characters.
    for (const QString& name : {QString("Device_Border"), QString("Stage"), QString("Stage_Note"),
                                QString("Stage_Conn"), QString("Desk"), QString("Desk_Note"), QString("Desk_Conn"),
                                QString::fromUtf8("B\xC3\xBChne"), QString::fromUtf8("B\xC3\xBChne_Conn")})
        EXPECT_TRUE(table->has(name.toStdWString().c_str())) << name.toStdString();
    table->close();
    EXPECT_FALSE(transcript().contains("Layer issues")) << transcript().toStdString();
}

}  // namespace

}  // namespace test_CreateDevice
