// The device edits: change filters, add spaces and change connectors place a new
// block of a picked device and leave the picked one as it was. Devices with hard
// options, manufacturers with blanks, missing libraries, refused connector texts,
// Escape at every prompt. The fixture checks that nothing is left open or locked.
#include "Classes/AutoCAD/CreateDevice.h"
#include "Classes/AutoCAD/DeviceEdits.h"
#include "GUI/addspaces/addspaceleftui.h"
#include "GUI/addspaces/addspaces.h"
#include "GUI/autocad_create/AutoCAD_Create.h"
#include "core/CommandGuard.h"
#include "device_support.h"
#include "modalwatch.h"

#include <QCheckBox>
#include <QFile>

namespace test_DeviceEdits {

using namespace devicetest;
using dolvi::fixtures::ModalWatcher;

namespace {

AcGePoint3d P(double x, double y)
{
    return AcGePoint3d(x, y, 0);
}

// Acme MX-4 with four signal types: two HDMI and one XLR in, one AES and one
// RJ45 out; 12.5 W.
DeviceFixture FourTypeDevice()
{
    DeviceFixture d;
    d.inputs = {{"VideoD", "HDMI", "In", 2, false}, {"AudioA", "XLR", "Mic", 1, false}};
    d.outputs = {{"AudioD", "AES", "Out", 1, false}, {"LAN", "RJ45", "Net", 1, false}};
    return d;
}

const char* const kFourTypeRow =
    "INSERT INTO Full_Table VALUES('Acme','MX-4','Acme','MX-4','SW','VideoD:2_HDMI(In\\AudioA:1_XLR(Mic',"
    "'AudioD:1_AES(Out\\LAN:1_RJ45(Net','12.5','','Switcher','','','Four types','19','2','30');";

// The hard option CARD-2: two MADI inputs and 7.5 W.
const char* const kCardRow = "INSERT INTO Options_Hard VALUES('Acme','MX-4','AudioD:2_MADI(Card','No','Madi card',"
                             "'7.5','CARD-2');"
                             "INSERT INTO Options VALUES('Acme','MX-4','Licence','LIC-A');";

// What a device block shows of one connector row.
struct Row {
    QString side;  // "IN" or "OUT"
    QString type;  // layer of the type text
    QString name;
    double y = 0;
    // Orders inputs before outputs, since "IN" sorts before "OUT", and within a side puts the
    // higher y first, which gives the top-down reading order.
    bool operator<(const Row& o) const { return side != o.side ? side < o.side : y > o.y; }
};

// The connector rows of a block definition: side, type and name, top down.
QStringList RowsOf(AcDbObjectId definition)
{
    // Reads the definition's pieces and keeps only constant attribute definitions. It skips texts
    // on "Device_…" layers and "…_Note" layers, so only connector texts remain.
    std::vector<Row> rows;
    for (const Piece& piece : ReadBlock(definition, AcDbObjectId::kNull)) {
        const auto* d = std::get_if<AttDefSpec>(&piece);
        if (!d || !d->constant || d->layer.startsWith("Device_") || d->layer.endsWith("_Note"))
            continue;
        // The side comes from the sign of x: a text left of the insertion point is an input. Each
        // string reads "side layer text", e.g. "IN VideoD HDMI".
        rows.push_back({d->point.x < 0 ? "IN" : "OUT", d->layer, d->text, d->point.y});
    }
    std::sort(rows.begin(), rows.end());
    QStringList out;
    for (const Row& r : rows)
        out << r.side + " " + r.type + " " + r.name;
    return out;
}

// A block reference in model space, its definition, and its attribute texts keyed by tag.
struct Reference {
    AcDbObjectId id;
    AcDbObjectId definition;
    QMap<QString, QString> attributes;
};

std::vector<Reference> References(AcDbDatabase* db)
{
    std::vector<Reference> out;
    // Entities that do not open as block references, such as marker circles, are skipped. So this
    // count can differ from modelSpaceCount.
    for (const AcDbObjectId& id : modelSpaceIds(db)) {
        AcDbObjectPointer<AcDbBlockReference> ref(id, AcDb::kForRead);
        if (ref.openStatus() != Acad::eOk)
            continue;
        Reference r{id, ref->blockTableRecord(), {}};
        // The iterator is owned here and freed with the unique_ptr. Each attribute is opened for
        // read and closed at the end of its loop turn.
        std::unique_ptr<AcDbObjectIterator> it(ref->attributeIterator());
        for (; !it->done(); it->step()) {
            AcDbObjectPointer<AcDbAttribute> a(it->objectId(), AcDb::kForRead);
            if (a.openStatus() == Acad::eOk)
                r.attributes.insert(Q(a->tagConst()), Q(a->textStringConst()));
        }
        out.push_back(r);
    }
    return out;
}

// Ticks the named boxes of the filter panel and presses "Ok".
ModalWatcher::Action TickAndOk(QStringList boxes)
{
    // The box names are captured by value, because the action runs later, when the watcher sees
    // the dialog open.
    return [boxes](QWidget* dialog) {
        for (const QString& name : boxes) {
            auto* box = dialog->findChild<QCheckBox*>(name);
            // A failed ASSERT here only returns from the lambda. Ticking stops, "SubmitBtn" is
            // never clicked, and the failure message names the missing box.
            ASSERT_NE(box, nullptr) << name.toStdString();
            box->setChecked(true);
        }
        ModalWatcher::click(dialog, "SubmitBtn");
    };
}

class DeviceEditTest : public BlankDrawingTest {
protected:
    void SetUp() override
    {
        BlankDrawingTest::SetUp();
        // Removes the layers file from the test home, so no test starts from layer settings
        // written by another.
        QFile::remove(dolvi::testenv::home() + "/Library/Application Support/DOLVI/Layers.txt");
    }

    // The picked block, drawn as the builder draws it, under the lock a command
    // would hold.
    AcDbObjectId PlaceOriginal(const DeviceFixture& device, const QMap<QString, QString>& values = {})
    {
        // The lock is held only while placing and is released at the end of this scope. Lock depth
        // in ExpectClean therefore counts only what the command leaves. originalRows is the
        // snapshot that later checks compare against.
        const hostsdk::testing::TestLock lock(doc);
        original = placeBlock(db, deviceBlock(device), P(0, 0), values);
        originalRows = RowsOf(Definition(original));
        return original;
    }

    // The four-type device as placed with the hard option CARD-2 (its two MADI
    // inputs after the device's own, 20 W in all) and the soft option LIC-A.
    AcDbObjectId PlaceOriginalWithCard()
    {
        // The library gets both the device row and the option rows. The edits then find CARD-2
        // with its two MADI inputs and its 7.5 W, and LIC-A as a soft option.
        WriteLibrary("Acme", std::string(kFourTypeRow) + kCardRow);
        DeviceFixture device = FourTypeDevice();
        // The card's rows come after the device's own inputs. Power is 20 because 12.5 W of the
        // device plus 7.5 W of the card.
        device.inputs.push_back({"AudioD", "MADI", "Card", 2, false});
        device.hardOptions = {"CARD-2"};
        device.softOptions = {"LIC-A"};
        device.power = 20;
        return PlaceOriginal(device);
    }

    AcDbObjectId Definition(AcDbObjectId reference)
    {
        AcDbObjectPointer<AcDbBlockReference> ref(reference, AcDb::kForRead);
        // Gives kNull when the reference cannot be opened, e.g. an id that was never set.
        return ref.openStatus() == Acad::eOk ? ref->blockTableRecord() : AcDbObjectId::kNull;
    }

    // The reference placed by the edit; fails the test unless there is exactly one.
    Reference Added()
    {
        // Every reference other than the picked one counts as added by the edit.
        const std::vector<Reference> refs = References(db);
        std::vector<Reference> added;
        for (const Reference& r : refs)
            if (r.id != original)
                added.push_back(r);
        // This is EXPECT, not ASSERT, so the test goes on. With none added it returns an empty
        // Reference (null ids, no attributes), and later checks fail rather than crash. With
        // several added, the first is returned.
        EXPECT_EQ(added.size(), 1u);
        return added.empty() ? Reference{} : added.front();
    }

    // The picked block is as it was: same definition rows, still one reference.
    void ExpectOriginalUnchanged()
    {
        // Compares the definition's connector rows with the snapshot taken by PlaceOriginal.
        EXPECT_EQ(RowsOf(Definition(original)), originalRows);
    }

    void ExpectNothingAdded(int references = 1)
    {
        // Counts only block references, so marker circles do not count. The default of 1 is the
        // picked block alone.
        EXPECT_EQ(References(db).size(), static_cast<size_t>(references));
        ExpectOriginalUnchanged();
    }

    void ExpectClean()
    {
        // Every lock released, no object left open, and every queued scripted answer consumed. A
        // leftover answer means the command ended before reaching that prompt.
        EXPECT_EQ(hostsdk::testing::totalLockDepth(), 0);
        EXPECT_EQ(hostsdk::testing::openObjects(), 0);
        EXPECT_EQ(input().pending(), 0);
    }

    // "Change Filters" on the original with the `ticked` filters on, the new
    // block dropped at (105, 5). Returns the dialog steps left unanswered.
    int ChangeFiltersOfOriginal(const QStringList& ticked = {})
    {
        // The order is needed: register the dialog step, queue the pick and the drag, then run the
        // command. The watcher answers the dialog when the command opens it.
        ModalWatcher dialogs;
        dialogs.on("ChangeFilters", TickAndOk(ticked));
        input().pick(original);
        input().dragTo({P(105, 5)}, P(100, 0));
        AutoCAD_Create::ChangeFilters();
        // Dialog steps registered but never reached. Zero means the command opened the filter
        // dialog.
        return dialogs.pendingSteps();
    }

    // Two marking passes: each a list of windows, then Enter.
    void MarkPasses(const std::vector<std::pair<AcGePoint3d, AcGePoint3d>>& inputs,
                    const std::vector<std::pair<AcGePoint3d, AcGePoint3d>>& outputs)
    {
        // Each window is queued as a first point, then the opposite corner. Enter ends the pass,
        // so an empty list gives an empty pass.
        for (const auto& w : inputs)
            input().point(w.first).corner(w.second);
        input().enter();
        for (const auto& w : outputs)
            input().point(w.first).corner(w.second);
        input().enter();
    }

    // The picked reference; it stays kNull until PlaceOriginal or a test sets it.
    AcDbObjectId original;
    QStringList originalRows;
};

// ---- change filters

struct FilterCase {
    const char* name;
    QStringList ticked;
    // Rows as RowsOf gives them: inputs top down, then outputs top down.
    QStringList rows;  // of the new block
};

// Lets gtest print a case by its name instead of dumping the struct's bytes.
void PrintTo(const FilterCase& c, std::ostream* os) { *os << c.name; }

class ChangeFiltersTest : public DeviceEditTest, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(ChangeFiltersTest, NewBlockKeepsOnlyTheTickedTypes)
{
    const FilterCase& c = GetParam();
    WriteLibrary("Acme", kFourTypeRow);
    DeviceFixture device = FourTypeDevice();
    device.location = "Hall 1";
    device.ip = "10.0.0.7";
    // Location and IP are set so the check can see they carry over to the new block.
    PlaceOriginal(device);

    const int unanswered = ChangeFiltersOfOriginal(c.ticked);

    const Reference added = Added();
    EXPECT_EQ(RowsOf(added.definition), c.rows);
    EXPECT_EQ(added.attributes.value("SYSNAME"), "SW");
    EXPECT_EQ(added.attributes.value("LOCATION"), "Hall 1");
    EXPECT_EQ(added.attributes.value("IP"), "10.0.0.7");
    // Power stays at the library's 12.5 W even when only VideoD rows are kept. Filtering drops
    // rows but does not recompute power.
    EXPECT_EQ(added.attributes.value("POWER"), "12.5 W");
    ExpectOriginalUnchanged();
    EXPECT_EQ(unanswered, 0);
    ExpectClean();
}

// The name generator turns each case's name into the test name, so names must be unique and made
// only of letters and digits. VideoD has a count of 2, so it gives two identical rows.
INSTANTIATE_TEST_SUITE_P(
    Filters, ChangeFiltersTest,
    ::testing::Values(FilterCase{"OnlyVideoD", {"videoDigitalCheckbox"}, {"IN VideoD HDMI", "IN VideoD HDMI"}},
                      FilterCase{"VideoDAndLan",
                                 {"videoDigitalCheckbox", "networkCheckbox"},
                                 {"IN VideoD HDMI", "IN VideoD HDMI", "OUT LAN RJ45"}},
                      FilterCase{"NothingTickedDrawsEveryType",
                                 {},
                                 {"IN VideoD HDMI", "IN VideoD HDMI", "IN AudioA XLR", "OUT AudioD AES",
                                  "OUT LAN RJ45"}}),
    [](const ::testing::TestParamInfo<FilterCase>& info) { return std::string(info.param.name); });

// ---- change connectors

TEST_F(DeviceEditTest, ChangeConnectorsPlacesExactlyTheMarkedConnectorsWhateverTheirSide)
{
    WriteLibrary("Acme", kFourTypeRow);
    PlaceOriginal(FourTypeDevice());
    // Inputs pass: both HDMI (left, y -6 and -10) and the AES output (right, y -6).
    // Outputs pass: the XLR input (left, y -14).
    MarkPasses({{P(-23, -11), P(-21, -5)}, {P(21, -7), P(23, -5)}}, {{P(-23, -15), P(-21, -13)}});
    input().dragTo({P(105, 5)}, P(100, 0));
    AutoCAD_Create::ChangeConnectors();

    const Reference added = Added();
    // A row takes the side of the pass that marked it, not its own: the AES output marked in the
    // inputs pass comes back as "IN AudioD AES".
    EXPECT_EQ(RowsOf(added.definition),
              (QStringList{"IN VideoD HDMI", "IN VideoD HDMI", "IN AudioD AES", "OUT AudioA XLR"}));
    ExpectOriginalUnchanged();
    // Two entities: the original and the new block.
    EXPECT_EQ(modelSpaceCount(db), 2) << "every marker circle is erased";
    ExpectClean();
}

TEST_F(DeviceEditTest, ChangeConnectorsWithOnlyOutputsGivesABlockWithoutInputs)
{
    WriteLibrary("Acme", kFourTypeRow);
    PlaceOriginal(FourTypeDevice());
    // The window from y -11 to -5 on the right catches both outputs (y -6 and -10). The inputs
    // pass stays empty.
    MarkPasses({}, {{P(21, -11), P(23, -5)}});
    input().dragTo({P(105, 5)}, P(100, 0));
    AutoCAD_Create::ChangeConnectors();

    EXPECT_EQ(RowsOf(Added().definition), (QStringList{"OUT AudioD AES", "OUT LAN RJ45"}));
    EXPECT_EQ(modelSpaceCount(db), 2);
    ExpectClean();
}

TEST_F(DeviceEditTest, ChangeConnectorsRefusesMarkersOnTwoBlocks)
{
    WriteLibrary("Acme", kFourTypeRow);
    PlaceOriginal(FourTypeDevice());
    {
        // A second device at x 200; its left stubs are near x 178 and its right stubs near x 222.
        const hostsdk::testing::TestLock lock(doc);
        placeBlock(db, deviceBlock(FourTypeDevice()), P(200, 0));
    }
    // The input marker falls on the original and the output marker on the second block, so the
    // marks span two blocks.
    MarkPasses({{P(-23, -7), P(-21, -5)}}, {{P(221, -7), P(223, -5)}});
    AutoCAD_Create::ChangeConnectors();

    EXPECT_TRUE(transcript().contains("more than one block"));
    // Both references remain and no third is placed.
    EXPECT_EQ(References(db).size(), 2u);
    EXPECT_EQ(modelSpaceCount(db), 2) << "every marker circle is erased";
    ExpectClean();
}

TEST_F(DeviceEditTest, ChangeConnectorsOnAPanelEndsWithTheMarkersRemoved)
{
    // This lock is held across the command. The lock depth check therefore expects 1, and
    // ExpectClean is not used here.
    const hostsdk::testing::TestLock lock(doc);
    original = placeBlock(db, patchRowBlock(PatchRowFixture()), P(0, 0));
    // One large window over the panel, then an empty outputs pass.
    MarkPasses({{P(-40, -20), P(40, 20)}}, {});
    AutoCAD_Create::ChangeConnectors();
    // Only the panel remains; markers are gone and nothing was placed.
    EXPECT_EQ(modelSpaceCount(db), 1);
    EXPECT_EQ(hostsdk::testing::totalLockDepth(), 1) << "only the test's own lock";
    EXPECT_EQ(input().pending(), 0);
}

// A marked connector whose texts the list cannot hold is named and nothing is placed.
struct EntryCase {
    const char* name;
    const wchar_t* connector;
    const wchar_t* port;
    // A non-empty entry is the expected list text; an empty one means the connector is refused.
    const char* entry;    // empty: refused
    const char* because;  // part of the reason
};

void PrintTo(const EntryCase& c, std::ostream* os) { *os << c.name; }

class ConnectorEntryTest : public ::testing::TestWithParam<EntryCase> {};

TEST_P(ConnectorEntryTest, EntryOrReasonNamingTheConnector)
{
    const EntryCase& c = GetParam();
    ConnectorInfo info;
    info.layer = L"VideoD";
    info.connector = c.connector;
    info.port = c.port;
    QString refused;
    // The entry has the form "layer:1_connector(label", e.g. "VideoD:1_HDMI(In 01". On refusal,
    // the return is empty and a reason is written to `refused`.
    EXPECT_EQ(DeviceEdits::ConnectorEntry(info, &refused), QString::fromUtf8(c.entry));
    // The reason is only checked for refused cases. It must name the connector and the offending
    // character and place.
    if (*c.entry == '\0') {
        EXPECT_TRUE(refused.contains(QString::fromWCharArray(c.connector))) << refused.toStdString();
        EXPECT_TRUE(refused.contains(QString::fromUtf8(c.because))) << refused.toStdString();
    }
}

// The cases give the rule. "(", ")" and "\" are refused in a name. ")" and "\" are refused in a
// label, but "(" is accepted there. An empty label still gives an entry ending in "(".
INSTANTIATE_TEST_SUITE_P(
    Entries, ConnectorEntryTest,
    ::testing::Values(EntryCase{"Plain", L"HDMI", L"In 01", "VideoD:1_HDMI(In 01", ""},
                      EntryCase{"EmptyLabel", L"HDMI", L"", "VideoD:1_HDMI(", ""},
                      EntryCase{"OpeningBracketInName", L"HD(MI", L"In", "", "\"(\" in its name"},
                      EntryCase{"ClosingBracketInName", L"HDMI)", L"In", "", "\")\" in its name"},
                      EntryCase{"BackslashInName", L"HD\\MI", L"In", "", "\"\\\" in its name"},
                      EntryCase{"ClosingBracketInLabel", L"HDMI", L"In)", "", "\")\" in its label"},
                      EntryCase{"BackslashInLabel", L"HDMI", L"In\\2", "", "\"\\\" in its label"},
                      EntryCase{"OpeningBracketInLabelIsFine", L"HDMI", L"In (A", "VideoD:1_HDMI(In (A", ""}),
    [](const ::testing::TestParamInfo<EntryCase>& info) { return std::string(info.param.name); });

TEST_F(DeviceEditTest, ChangeConnectorsRefusesAConnectorTheListCannotHold)
{
    WriteLibrary("Acme", kFourTypeRow);
    DeviceFixture device = FourTypeDevice();
    // A single input whose type text holds brackets, so marking it gives a connector the list
    // cannot hold.
    device.inputs = {{"VideoD", "HDMI(2)", "In", 1, false}};
    PlaceOriginal(device);
    MarkPasses({{P(-23, -7), P(-21, -5)}}, {});
    AutoCAD_Create::ChangeConnectors();
    // The refusal is written to the command line and quotes the connector.
    EXPECT_TRUE(transcript().contains("The connector \"HDMI(2)\"")) << transcript().toStdString();
    ExpectNothingAdded();
    // One entity: the original; the marker is erased even though the edit stops.
    EXPECT_EQ(modelSpaceCount(db), 1);
    ExpectClean();
}

// ---- a device with a hard option, through each of the three edits

enum class Edit { ChangeFilters, AddSpaces, ChangeConnectors };

struct OptionCase {
    const char* name;
    Edit edit;
};

void PrintTo(const OptionCase& c, std::ostream* os) { *os << c.name; }

class HardOptionEditTest : public DeviceEditTest, public ::testing::WithParamInterface<OptionCase> {};

TEST_P(HardOptionEditTest, OptionComesBackWithItsPowerAndNoConnectorTwice)
{
    PlaceOriginalWithCard();

    ModalWatcher dialogs;
    switch (GetParam().edit) {
    case Edit::ChangeFilters:
        dialogs.on("ChangeFilters", TickAndOk({}));
        input().pick(original);
        input().dragTo({P(105, 5)}, P(100, 0));
        AutoCAD_Create::ChangeFilters();
        break;
    case Edit::AddSpaces:
        // Presses the single-block button without adding any space.
        dialogs.on("AddSpaces", [](QWidget* d) { ModalWatcher::click(d, "singleBlockBtn"); });
        input().pick(original);
        input().dragTo({P(105, 5)}, P(100, 0));
        AutoCAD_Create::AddSpaces();
        break;
    case Edit::ChangeConnectors:
        // Every input stub (five rows) and every output stub.
        MarkPasses({{P(-23, -30), P(-21, -5)}}, {{P(21, -11), P(23, -5)}});
        input().dragTo({P(105, 5)}, P(100, 0));
        AutoCAD_Create::ChangeConnectors();
        break;
    }

    const Reference added = Added();
    // Equality with the original rows shows the card's two MADI rows appear once. They are not
    // added a second time from the option.
    EXPECT_EQ(RowsOf(added.definition), originalRows);
    EXPECT_EQ(added.attributes.value("HARD OPTION 1"), "CARD-2");
    EXPECT_EQ(added.attributes.value("OPTION 1"), "LIC-A");
    EXPECT_EQ(added.attributes.value("POWER"), "20 W");
    ExpectOriginalUnchanged();
    EXPECT_EQ(modelSpaceCount(db), 2);
    // Zero when the chosen edit opened its dialog. The ChangeConnectors case registers none.
    EXPECT_EQ(dialogs.pendingSteps(), 0);
    ExpectClean();
}

INSTANTIATE_TEST_SUITE_P(Edits, HardOptionEditTest,
                         ::testing::Values(OptionCase{"ChangeFilters", Edit::ChangeFilters},
                                           OptionCase{"AddSpaces", Edit::AddSpaces},
                                           OptionCase{"ChangeConnectors", Edit::ChangeConnectors}),
                         [](const ::testing::TestParamInfo<OptionCase>& info) {
                             return std::string(info.param.name);
                         });

// Before, the spaces dialog showed only the library's rows while the block it
// placed also held the option's: the option's rows could not be spaced or
// moved, and "Rotate Block" left them on the input side.
TEST_F(DeviceEditTest, AddSpacesShowsAndEditsTheOptionsRowsAndRotatesThemToo)
{
    PlaceOriginalWithCard();

    ModalWatcher dialogs;
    int inputStrips = -1;
    std::string edited;
    dialogs.on("AddSpaces", [&](QWidget* w) {
        auto* dialog = qobject_cast<AddSpaces*>(w);
        ASSERT_NE(dialog, nullptr);
        QList<addSpaceLeftUi*> strips;
        // Hidden strips are left out, so the count is the rows the dialog actually shows.
        for (addSpaceLeftUi* s : dialog->findChildren<addSpaceLeftUi*>())
            if (!s->isHidden())
                strips << s;
        inputStrips = static_cast<int>(strips.size());
        // Index 3 is zero-based: after HDMI, HDMI and XLR comes the first MADI row. The guard
        // avoids an out-of-range index when fewer strips show.
        if (strips.size() > 3)  // a space above the card's first input
            dialog->onLeftPlusClicked(3);
        // The edited input list must show the SPACE entry between the XLR and the first card row.
        // It also shows the card label numbered as "Card 01".
        edited = dialog->device().INs;
        // Rotation runs before placing, so the placed block is the rotated one.
        ModalWatcher::click(w, "rotateBlockBtn");
        ModalWatcher::click(w, "singleBlockBtn");
    });
    input().pick(original);
    input().dragTo({P(105, 5)}, P(100, 0));
    AutoCAD_Create::AddSpaces();

    EXPECT_EQ(inputStrips, 5) << "two HDMI, one XLR and the card's two MADI inputs";
    EXPECT_NE(edited.find("AudioA:1_SPACE(SPACE\\AudioD:1_MADI(Card 01"), std::string::npos) << edited;
    const Reference added = Added();
    const QStringList rows = RowsOf(added.definition);
    // filter() matches substrings. After rotation, the two rows containing "IN " are the former
    // outputs.
    EXPECT_EQ(rows.filter("IN ").size(), 2) << rows.join(", ").toStdString();
    EXPECT_EQ(rows.filter("MADI").size(), 2) << "the card's rows once, " << rows.join(", ").toStdString();
    // The card's MADI rows, inputs before, are now outputs like the rest.
    EXPECT_EQ(rows.filter("OUT AudioD MADI").size(), 2) << "rotated with the rest, " << rows.join(", ").toStdString();
    EXPECT_EQ(added.attributes.value("HARD OPTION 1"), "CARD-2");
    EXPECT_EQ(added.attributes.value("OPTION 1"), "LIC-A");
    EXPECT_EQ(added.attributes.value("POWER"), "20 W");
    ExpectOriginalUnchanged();
    EXPECT_EQ(dialogs.pendingSteps(), 0);
    ExpectClean();
}

TEST_F(DeviceEditTest, OptionNoLongerInTheLibraryIsNamedAndLeftOut)
{
    WriteLibrary("Acme", std::string(kFourTypeRow) + kCardRow);
    DeviceFixture device = FourTypeDevice();
    // CARD-9 is not in the written library, which holds only CARD-2.
    device.hardOptions = {"CARD-9"};
    device.softOptions = {"LIC-A"};
    PlaceOriginal(device);

    ChangeFiltersOfOriginal();

    // The missing hard option is named on the command line, and the edit still goes on.
    EXPECT_TRUE(transcript().contains("The option CARD-9 of Acme MX-4 is no longer in the library; it is left out."))
        << transcript().toStdString();
    const Reference added = Added();
    EXPECT_FALSE(added.attributes.contains("HARD OPTION 1"));
    EXPECT_EQ(added.attributes.value("OPTION 1"), "LIC-A");
    // Without the option, power is the library's 12.5 W alone.
    EXPECT_EQ(added.attributes.value("POWER"), "12.5 W");
    ExpectClean();
}

// ---- which library the block comes from

TEST_F(DeviceEditTest, ManufacturerWithABlankIsFoundWhole)
{
    WriteLibrary("Acme", kFourTypeRow);
    // A second manufacturer whose name is the first one plus a blank and a word. Its model name
    // holds a blank too.
    WriteLibrary("Acme Pro",
                 "INSERT INTO Full_Table VALUES('Acme Pro','MX 4','Acme Pro','MX 4','PRO','LAN:1_RJ45(Net','No',"
                 "'30','','Switcher','','','Pro','19','2','30');");
    DeviceFixture device;
    device.manuf = "Acme Pro";
    device.mod = "MX 4";
    device.inputs = {{"LAN", "RJ45", "Net", 1, false}};
    device.power = 30;
    PlaceOriginal(device);

    ChangeFiltersOfOriginal();

    const Reference added = Added();
    // MODEL joins manufacturer and model with one blank. The whole name with its blank was looked
    // up, not the part before it.
    EXPECT_EQ(added.attributes.value("MODEL"), "Acme Pro MX 4");
    // Power comes from the row of the longer-named manufacturer's file, 30.
    EXPECT_EQ(added.attributes.value("POWER"), "30 W");
    EXPECT_EQ(RowsOf(added.definition), QStringList{"IN LAN RJ45"});
    ExpectClean();
}

struct MissingCase {
    const char* name;
    const char* library;  // the manufacturer whose file exists
    const char* message;
};

void PrintTo(const MissingCase& c, std::ostream* os) { *os << c.name; }

class MissingLibraryTest : public DeviceEditTest, public ::testing::WithParamInterface<MissingCase> {};

TEST_P(MissingLibraryTest, SaysWhyAndPlacesNothing)
{
    const MissingCase& c = GetParam();
    // The manufacturer's own file is removed first. Then an empty library is written for
    // c.library: another manufacturer's file, or the same manufacturer's file without the model
    // row.
    QFile::remove(dolvi::testlib::libraryFolder() + "/Acme.xml");
    WriteLibrary(c.library, "");
    PlaceOriginal(FourTypeDevice());

    ModalWatcher dialogs;
    // Any dialog not answered by a registered step is rejected and recorded in `unexpected`.
    dialogs.rejectUnexpected();
    input().pick(original);
    AutoCAD_Create::ChangeFilters();

    EXPECT_TRUE(transcript().contains(QString::fromUtf8(c.message))) << transcript().toStdString();
    EXPECT_TRUE(dialogs.unexpected.isEmpty()) << "no dialog once the device cannot be read back";
    ExpectNothingAdded();
    // No new block definition was created; only the original's remains.
    EXPECT_EQ(BlockNames(db).size(), 1);
    ExpectClean();
}

INSTANTIATE_TEST_SUITE_P(
    Libraries, MissingLibraryTest,
    ::testing::Values(
        MissingCase{"NoFileForTheManufacturer", "Other",
                    "The library has no file for the manufacturer \"Acme\" of SW; nothing was placed."},
        MissingCase{"ModelNotInTheFile", "Acme", "The model \"MX-4\" of SW is not in the library of Acme; nothing "
                                                 "was placed."}),
    [](const ::testing::TestParamInfo<MissingCase>& info) { return std::string(info.param.name); });

// ---- Escape and cancel at every prompt

struct EscapeCase {
    const char* name;
    Edit edit;
    // Queues the answers; the dialogs step, when the run reaches one.
    std::function<void(hostsdk::ScriptedInput&, AcDbObjectId, ModalWatcher&)> answers;
    // 2 for the drag cases: the definition made for the drag stays, but no reference is placed.
    int definitions;  // block definitions after the run (a cancelled drag keeps its own)
    const char* said;
};

void PrintTo(const EscapeCase& c, std::ostream* os) { *os << c.name; }

class EscapeTest : public DeviceEditTest, public ::testing::WithParamInterface<EscapeCase> {};

TEST_P(EscapeTest, AddsNoReferenceAndChangesNothing)
{
    const EscapeCase& c = GetParam();
    WriteLibrary("Acme", kFourTypeRow);
    PlaceOriginal(FourTypeDevice());
    ModalWatcher dialogs;
    c.answers(input(), original, dialogs);
    // Set after the case's own steps are registered, so only dialogs the case did not expect are
    // rejected.
    dialogs.rejectUnexpected();
    switch (c.edit) {
    case Edit::ChangeFilters:
        AutoCAD_Create::ChangeFilters();
        break;
    case Edit::AddSpaces:
        AutoCAD_Create::AddSpaces();
        break;
    case Edit::ChangeConnectors:
        AutoCAD_Create::ChangeConnectors();
        break;
    }
    ExpectNothingAdded();
    EXPECT_EQ(modelSpaceCount(db), 1) << "no marker circle left";
    EXPECT_EQ(BlockNames(db).size(), c.definitions);
    // An empty `said` always matches, since contains("") is true. Those cases check that no
    // reference is added, not any message.
    EXPECT_TRUE(transcript().contains(QString::fromUtf8(c.said))) << transcript().toStdString();
    EXPECT_EQ(dialogs.pendingSteps(), 0);
    EXPECT_TRUE(dialogs.unexpected.isEmpty());
    ExpectClean();
}

INSTANTIATE_TEST_SUITE_P(
    Prompts, EscapeTest,
    ::testing::Values(
        EscapeCase{"ChangeFiltersPick", Edit::ChangeFilters,
                   [](auto& in, auto, auto&) { in.escape(); }, 1, "Wrong selection. Operation stopped."},
        EscapeCase{"ChangeFiltersDialogClosed", Edit::ChangeFilters,
                   [](auto& in, auto id, auto& d) {
                       // The pick succeeds, then the filter dialog is closed without Ok.
                       in.pick(id);
                       d.on("ChangeFilters", &ModalWatcher::reject);
                   },
                   1, ""},
        EscapeCase{"ChangeFiltersDrag", Edit::ChangeFilters,
                   [](auto& in, auto id, auto& d) {
                       in.pick(id);
                       d.on("ChangeFilters", TickAndOk({}));
                       // The filter dialog is answered; the drag that would place the new block is
                       // ended with Escape.
                       in.drag({P(105, 5)}, hostsdk::InputAnswer::escape());
                   },
                   2, "Operation has been cancelled."},
        EscapeCase{"AddSpacesPick", Edit::AddSpaces,
                   [](auto& in, auto, auto&) { in.escape(); }, 1, "Wrong selection. Operation stopped."},
        EscapeCase{"AddSpacesExit", Edit::AddSpaces,
                   [](auto& in, auto id, auto& d) {
                       in.pick(id);
                       d.on("AddSpaces", [](QWidget* w) {
                           // Rotating and then leaving by Exit must not place the rotated block.
                           ModalWatcher::click(w, "rotateBlockBtn");
                           ModalWatcher::click(w, "exitBtn");
                       });
                   },
                   1, ""},
        EscapeCase{"AddSpacesDrag", Edit::AddSpaces,
                   [](auto& in, auto id, auto& d) {
                       in.pick(id);
                       d.on("AddSpaces", [](QWidget* w) { ModalWatcher::click(w, "singleBlockBtn"); });
                       in.drag({P(105, 5)}, hostsdk::InputAnswer::escape());
                   },
                   2, "Operation has been cancelled."},
        EscapeCase{"ChangeConnectorsFirstPass", Edit::ChangeConnectors,
                   [](auto& in, auto, auto&) { in.escape().escape(); }, 1, ""},
        EscapeCase{"ChangeConnectorsSecondPass", Edit::ChangeConnectors,
                   [](auto& in, auto, auto&) { in.enter().escape(); },
                   1, ""},
        EscapeCase{"ChangeConnectorsDrag", Edit::ChangeConnectors,
                   [](auto& in, auto, auto&) {
                       // One window and Enter end the inputs pass, and Enter ends an empty outputs
                       // pass. Then the drag is escaped.
                       in.point(P(-23, -11)).corner(P(-21, -5)).enter();
                       in.enter();
                       in.drag({P(105, 5)}, hostsdk::InputAnswer::escape());
                   },
                   2, "Operation has been cancelled."}),
    [](const ::testing::TestParamInfo<EscapeCase>& info) { return std::string(info.param.name); });

TEST_F(DeviceEditTest, WithoutADrawingNothingIsAsked)
{
    // With no current document, each command must return before any prompt or dialog.
    hostsdk::testing::setCurrentDocument(nullptr);
    ModalWatcher dialogs;
    dialogs.rejectUnexpected();
    AutoCAD_Create::ChangeFilters();
    AutoCAD_Create::AddSpaces();
    AutoCAD_Create::ChangeConnectors();
    EXPECT_TRUE(hostsdk::promptLog().empty());
    // The document is set back before the test ends, so the fixture finds it again.
    hostsdk::testing::setCurrentDocument(doc);
    EXPECT_TRUE(dialogs.unexpected.isEmpty());
}

TEST_F(DeviceEditTest, ABlockThatIsNoDeviceEndsWithoutAWord)
{
    {
        // The lock ends before the commands run, so they take their own locks.
        const hostsdk::testing::TestLock lock(doc);
        // A patch-row block, which is not a device.
        original = placeBlock(db, patchRowBlock(PatchRowFixture()), P(0, 0));
    }
    ModalWatcher dialogs;
    dialogs.rejectUnexpected();
    input().pick(original);
    AutoCAD_Create::ChangeFilters();
    input().pick(original);
    AutoCAD_Create::AddSpaces();
    EXPECT_TRUE(dialogs.unexpected.isEmpty());
    EXPECT_EQ(References(db).size(), 1u);
    // The commands stop silently, without the "nothing was placed" message used for missing
    // libraries.
    EXPECT_FALSE(transcript().contains("nothing was placed"));
    ExpectClean();
}

}  // namespace

namespace {

// A connector text the host holds but UTF-8 cannot (a lone surrogate) makes the
// conversion throw inside the operation: the guard of the window's button shows
// it, and the markers and the lock are gone all the same.
TEST_F(DeviceEditTest, AConversionThatThrowsLeavesNoMarkerAndNoLock)
{
    WriteLibrary("Acme", kFourTypeRow);
    PlaceOriginal(FourTypeDevice());
    {
        const hostsdk::testing::TestLock lock(doc);
        // Opens the definition under a lock and walks its entities, opening each for write.
        AcDbBlockTableRecordPointer record(Definition(original), AcDb::kForRead);
        ASSERT_EQ(record.openStatus(), Acad::eOk);
        AcDbBlockTableRecordIterator* raw = nullptr;
        record->newIterator(raw);
        std::unique_ptr<AcDbBlockTableRecordIterator> it(raw);
        for (; !it->done(); it->step()) {
            AcDbEntity* e = nullptr;
            // Entities that cannot be opened for write are skipped. Each one opened is closed, so
            // openObjects stays at 0.
            if (it->getEntity(e, AcDb::kForWrite) != Acad::eOk)
                continue;
            // Only the attribute definitions reading "HDMI" get the lone surrogate.
            if (auto* d = AcDbAttributeDefinition::cast(e); d && Q(d->textStringConst()) == "HDMI")
                d->setTextString(L"HD\xD800MI");
            e->close();
        }
    }
    // The snapshot is taken again after the edit, so ExpectOriginalUnchanged compares against the
    // altered texts.
    originalRows = RowsOf(Definition(original));
    ModalWatcher dialogs;
    MarkPasses({{P(-23, -7), P(-21, -5)}}, {});
    // SafeExecute runs the command under the guard, which catches the exception and shows it in a
    // dialog.
    SafeExecute(QStringLiteral("KUVO"), [] { AutoCAD_Create::ChangeConnectors(); });

    // The dialog title is the name given to SafeExecute plus " Error". Exactly one dialog appears.
    EXPECT_EQ(dialogs.titles(), QStringList{"KUVO Error"});
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(dialogs.texts().first().startsWith("Exception:\n"));
    ExpectNothingAdded();
    EXPECT_EQ(modelSpaceCount(db), 1) << "the marker is erased";
    ExpectClean();
}

}  // namespace

}  // namespace test_DeviceEdits
