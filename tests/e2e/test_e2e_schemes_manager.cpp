// "SchemesManager" from start to end in the host program, on a drawing with
// placed devices and marked cables: the command opens the window on the
// drawing's folder (where it makes the project database), the script renames
// two devices and deletes one cable through the tables' context menus, and the
// saved drawing, read by an independent DXF reader, carries the new names on
// the blocks and the cable ends and nothing of the deleted cable. An edit that
// one object stops (a block, label or number text on a locked layer, or one the
// host refuses to open for write) leaves the saved drawing as it was, and
// devices renamed with project attributes keep them in the exported list.
#include "../Classes/EquipmentList/equipment_support.h"
#include "e2e_support.h"
#include "ezdxf.h"
#include "goldenfile.h"
#include "testenv.h"
#include "xlsxcheck.h"

#include "Classes/CableList/CableListMethods.h"
#include "DrawingDump.h"
#include "DxfFile.h"
#include "GUI/SqliteMethods/sqlitemethods.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <map>
#include <memory>
#include <ostream>

namespace test_e2e_schemes_manager {

using namespace equipmenttest;
using dolvi::fixtures::DeviceFixture;

namespace {

// Two devices renamed by their context menu, then one cable deleted by its
// context menu (the confirmation answered). The host's steps for item views,
// menus and message boxes do this as a user would.
const char* const kEditScript = R"(command SchemesManager
wait shown SchemesManager
choose SchemesManager EquipmentListTable "AMP1"
extend SchemesManager EquipmentListTable "AMP2"
menu SchemesManager EquipmentListTable "AMP1"
trigger "Rename"
type CheckUniqueNameMultiple SysnameTextBox "SPK"
type CheckUniqueNameMultiple NumberTextBox "1"
click CheckUniqueNameMultiple pushButton_2
tab SchemesManager tabWidget "Cable List"
choose SchemesManager CableListTable "C2"
menu SchemesManager CableListTable "C2"
trigger "Delete"
answer "Yes"
close SchemesManager
wait closed SchemesManager
)";

const char* const kOpenScript = R"(command SchemesManager
wait shown SchemesManager
close SchemesManager
wait closed SchemesManager
)";

// The attributes window opened from the manager's tab, and its "Add
// parameter" dialog waiting.
const char* const kUpToAddParameter = R"(command SchemesManager
wait shown SchemesManager
tab SchemesManager tabWidget "Project Attributes"
click SchemesManager PasBtn
wait shown ProjectAttributes
click ProjectAttributes AddPaBtn
wait shown AddParameter
)";

// A project attribute named in the attributes window, then given a value for
// one device on the manager's project-attributes tab and saved (after
// kUpToAddParameter).
const char* const kProjectAttributeSteps = R"(type AddParameter lineEdit "Room"
click AddParameter AddBtn
wait closed AddParameter
close ProjectAttributes
wait closed ProjectAttributes
choose SchemesManager ProjectAttributesTableView "AMP3"
edit SchemesManager pasFromSqliteTableView "Room" "Value" "Stage left"
click SchemesManager SavePaBtn
close SchemesManager
wait closed SchemesManager
)";

// The manager is closed while the rename dialog of its cable menu is open; the
// dialog is then answered. The window must stay until the rename has been
// made (it deleted itself under it before), then close.
const char* const kCloseDuringRenameScript = R"(command SchemesManager
wait shown SchemesManager
tab SchemesManager tabWidget "Cable List"
choose SchemesManager CableListTable "C2"
menu SchemesManager CableListTable "C2"
trigger "Rename"
wait shown RenameItem
close SchemesManager
type RenameItem PrefixTextBox "K"
set RenameItem StartNumberTextBox 7
click RenameItem SubmitBtn
wait closed SchemesManager
)";

// The same while the stacked "Add parameter" dialog of the attributes window
// is open: the attributes window and its dialog belong to the manager.
const char* const kCloseDuringAddParameterSteps = R"(close SchemesManager
type AddParameter lineEdit "Room"
click AddParameter AddBtn
wait closed SchemesManager
)";

DeviceFixture Amplifier(const QString& name)
{
    return dolvi::fixtures::hdmiDevice(name, "Altamira Audio", "AP-4250");
}

class SchemesManagerE2e : public dolvi::e2e::DemoLibraryTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(DemoLibraryTest::SetUp());
        AcApDocument& doc = hostsdk::testing::newDocument(dir.filePath("fixture.dxf"));
        AcDbDatabase* db = doc.database();
        std::map<QString, AcDbObjectId> ids;
        {
            hostsdk::testing::TestLock lock(&doc);
            double y = 0;
            for (const char* name : {"AMP1", "AMP2", "AMP3"}) {
                const DeviceFixture d = Amplifier(name);
                ids[name] = dolvi::fixtures::placeBlock(db, dolvi::fixtures::deviceBlock(d), {0, y, 0},
                                                        {{"SYSNAME", name}, {"LOCATION", "Hall"}});
                y += 100;
            }
        }
        DrawCable(&doc, db, {"C1", "AMP1", "Out 1", "Hall", "AP-4250", "AMP2", "In 1", "Hall", "AP-4250"}, -100);
        DrawCable(&doc, db, {"C2", "AMP2", "Out 1", "Hall", "AP-4250", "AMP3", "In 1", "Hall", "AP-4250"}, -200);
        // Each text by its contents; of a cable's two number texts the first.
        for (const AcDbObjectId& id : dolvi::fixtures::modelSpaceIds(db)) {
            AcDbObjectPointer<AcDbMText> text(id, AcDb::kForRead);
            if (text.openStatus() == Acad::eOk)
                ids.emplace(QString::fromStdWString(text->contentsConst()), id);
        }
        for (const auto& [name, id] : ids)
            handles[name] = dolvi::e2e::Hex(id);
        if (!locked.isEmpty()) {
            ASSERT_EQ(ids.count(locked), 1u) << locked.toStdString();
            ASSERT_NO_FATAL_FAILURE(LockLayerOf(&doc, db, ids[locked]));
        }
        ASSERT_EQ(dolvihost::dxf::save(db, dir.filePath("fixture.dxf")), QString());
        hostsdk::testing::reset();
    }

    bool RunHost(const QString& script, QString& output)
    {
        return dolvi::e2e::runHost(dir, QStringLiteral("manager.script"), script,
                                   {"--open", dir.filePath("fixture.dxf"), "--save-as", dir.filePath("result.dxf")},
                                   output);
    }

    // The object the fixture puts on a locked layer: a device's block by its
    // system name, or a text by its contents; none when empty.
    QString locked;
    // The handle of each device's block by its system name and of each text
    // by its contents, as the saved fixture holds them.
    std::map<QString, QString> handles;
};

using SavedLists = dolvi::e2e::SavedDrawing;
using dolvi::e2e::ReadSaved;

TEST_F(SchemesManagerE2e, CommandOpensTheManagerOnTheDrawingsFolder)
{
    QString output;
    ASSERT_TRUE(RunHost(QString::fromUtf8(kOpenScript), output)) << output.toStdString();
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("DolviParameters.sqlite3"))) << output.toStdString();
}

TEST_F(SchemesManagerE2e, ProjectAttributeNamedValuedAndSavedThroughTheWindows)
{
    QString output;
    ASSERT_TRUE(RunHost(QString::fromUtf8(kUpToAddParameter) + kProjectAttributeSteps, output)) << output.toStdString();
    const std::string project = dir.filePath("DolviParameters.sqlite3").toStdString();
    QStringList rows;
    for (const std::string& row :
         SqliteMethods::ReturnList(project,
                                   "SELECT d.sysname || '|' || d.manufacturer || '|' || d.model || '|' || "
                                   "coalesce(p.parameter, '?') || '|' || d.value AS r FROM Devices d LEFT JOIN "
                                   "Parameters p ON p.id = d.parameter ORDER BY d.id",
                                   "r"))
        rows << QString::fromStdString(row);
    EXPECT_EQ(rows, QStringList{"AMP3|Altamira Audio|AP-4250|Room|Stage left"}) << output.toStdString();
}

// Closing the manager while one of its dialogs waits: the host runs on, the
// dialog's work is done and the drawing is saved.
TEST_F(SchemesManagerE2e, ClosedDuringTheRenameDialogRenamesThenCloses)
{
    QString output;
    ASSERT_TRUE(RunHost(QString::fromUtf8(kCloseDuringRenameScript), output)) << output.toStdString();
    ASSERT_TRUE(QFileInfo::exists(dir.filePath("result.dxf"))) << output.toStdString();
    QJsonObject drawing;
    ASSERT_TRUE(dolvi::e2e::InspectSaved(dir.filePath("result.dxf"), drawing));
    QStringList texts;
    for (const auto& v : drawing["modelspace"].toArray())
        if (v.toObject()["type"] == "MTEXT" || v.toObject()["type"] == "TEXT")
            texts << v.toObject()["text"].toString();
    EXPECT_EQ(texts.count("K7"), 2) << texts.join("|").toStdString();
    EXPECT_FALSE(texts.contains("C2")) << texts.join("|").toStdString();
}

TEST_F(SchemesManagerE2e, ClosedDuringTheAddParameterDialogKeepsTheNewAttribute)
{
    QString output;
    ASSERT_TRUE(RunHost(QString::fromUtf8(kUpToAddParameter) + kCloseDuringAddParameterSteps, output)) << output.toStdString();
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("result.dxf"))) << output.toStdString();
    const std::vector<std::string> names =
        SqliteMethods::ReturnList(dir.filePath("DolviParameters.sqlite3").toStdString(),
                                  "SELECT parameter FROM Parameters ORDER BY id", "parameter");
    EXPECT_EQ(names, std::vector<std::string>{"Room"}) << output.toStdString();
}

TEST_F(SchemesManagerE2e, RenameTwoDevicesAndDeleteACableThroughTheMenus)
{
    QString output;
    ASSERT_TRUE(RunHost(QString::fromUtf8(kEditScript), output)) << output.toStdString();

    SavedLists saved;
    ASSERT_TRUE(ReadSaved(dir.filePath("result.dxf"), saved));
    const QStringList& texts = saved.texts;
    const QStringList& records = saved.records;
    EXPECT_EQ(saved.names, QStringList({"AMP3", "SPK1", "SPK2"}));
    // C1 now runs SPK1 -> SPK2: its number texts, its labels and its records.
    EXPECT_EQ(texts.count("C1"), 2);
    EXPECT_TRUE(texts.contains("SPK1 Out 1"));
    EXPECT_TRUE(texts.contains("SPK2 In 1"));
    EXPECT_EQ(records.filter("SPK1|HDMI|Out 1").size(), 2);
    EXPECT_EQ(records.filter("SPK2|HDMI|In 1").size(), 2);
    // Nothing is left of C2 nor of the old names.
    EXPECT_FALSE(texts.contains("C2"));
    EXPECT_TRUE(texts.filter("AMP1").isEmpty() && texts.filter("AMP2").isEmpty());
    EXPECT_TRUE(texts.filter("AMP3").isEmpty()) << texts.join("|").toStdString();
    EXPECT_TRUE(records.filter("\"C2\"").isEmpty()) << records.join("\n").toStdString();
    EXPECT_TRUE(records.filter("AMP1|").isEmpty() && records.filter("AMP2|").isEmpty());
}

// ---------------------------------------------------------------- a block on a locked layer

// An edit the manager refuses because AMP2's block sits on a locked layer: the
// script's steps up to the refusal, which the last step answers.
struct RefusedEdit {
    const char* name;
    const char* steps;
};
void PrintTo(const RefusedEdit& edit, std::ostream* os)
{
    *os << edit.name;
}

class LockedBlockE2e : public SchemesManagerE2e, public ::testing::WithParamInterface<RefusedEdit> {
protected:
    LockedBlockE2e() { locked = "AMP2"; }
};

// Nothing of the drawing changes: not the other device of a rename, not the
// cable ends, records and labels of AMP2, not its cables on a delete (before,
// the cables went or took the new name while the block kept the old one).
TEST_P(LockedBlockE2e, TheRefusedEditLeavesTheSavedDrawingAsItWas)
{
    const QString script = QStringLiteral("command SchemesManager\nwait shown SchemesManager\n") +
                           QString::fromUtf8(GetParam().steps) +
                           QStringLiteral("answer \"OK\"\nclose SchemesManager\nwait closed SchemesManager\n");
    QString output;
    ASSERT_TRUE(RunHost(script, output)) << output.toStdString();
    EXPECT_TRUE(output.contains("Nothing was changed: the drawing refuses to change")) << output.toStdString();
    EXPECT_TRUE(output.contains("The block of \"AMP2\": it is on a locked layer")) << output.toStdString();

    SavedLists before, after;
    ASSERT_TRUE(ReadSaved(dir.filePath("fixture.dxf"), before));
    ASSERT_TRUE(ReadSaved(dir.filePath("result.dxf"), after));
    EXPECT_EQ(after.names, QStringList({"AMP1", "AMP2", "AMP3"})) << after.names.join("|").toStdString();
    EXPECT_EQ(after.names.join("\n").toStdString(), before.names.join("\n").toStdString());
    EXPECT_EQ(after.texts.join("\n").toStdString(), before.texts.join("\n").toStdString());
    EXPECT_EQ(after.records.join("\n").toStdString(), before.records.join("\n").toStdString());
    EXPECT_EQ(after.texts.count("C1"), 2);
    EXPECT_EQ(after.texts.count("C2"), 2);
}

const RefusedEdit kRefusedEdits[] = {
    {"RenameOfTheLockedDevice", R"(choose SchemesManager EquipmentListTable "AMP2"
menu SchemesManager EquipmentListTable "AMP2"
trigger "Rename"
type CheckUniqueNameMultiple SysnameTextBox "SPK"
type CheckUniqueNameMultiple NumberTextBox "1"
click CheckUniqueNameMultiple pushButton_2
)"},
    {"RenameWithAnotherDevice", R"(choose SchemesManager EquipmentListTable "AMP1"
extend SchemesManager EquipmentListTable "AMP2"
menu SchemesManager EquipmentListTable "AMP1"
trigger "Rename"
type CheckUniqueNameMultiple SysnameTextBox "SPK"
type CheckUniqueNameMultiple NumberTextBox "1"
click CheckUniqueNameMultiple pushButton_2
)"},
    {"DeleteOfTheLockedDevice", R"(choose SchemesManager EquipmentListTable "AMP2"
menu SchemesManager EquipmentListTable "AMP2"
trigger "Delete"
answer "Yes"
)"},
};

INSTANTIATE_TEST_SUITE_P(Edits, LockedBlockE2e, ::testing::ValuesIn(kRefusedEdits),
                         [](const ::testing::TestParamInfo<RefusedEdit>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- objects refused one by one

// An edit of the manager's tables stopped by one object of the drawing: the
// host refuses it (another application holds it; the script's "refuse" step)
// or it sits on a locked layer.
enum class Hold { Refused, Locked };

struct HeldObjectCase {
    const char* name;
    Hold hold;
    const char* object;  // a device's block by its system name, or a text by its contents
    const char* steps;   // from the open manager up to the refusal
    const char* says;    // the object as the message names it
};
void PrintTo(const HeldObjectCase& c, std::ostream* os)
{
    *os << c.name;
}

class HeldObjectE2e : public SchemesManagerE2e, public ::testing::WithParamInterface<HeldObjectCase> {
protected:
    void SetUp() override
    {
        if (GetParam().hold == Hold::Locked)
            locked = GetParam().object;
        ASSERT_NO_FATAL_FAILURE(SchemesManagerE2e::SetUp());
    }
};

// The one message names the object and why, and the saved drawing is the
// start: every block, text and record as it was (before, a device's cables
// went or took the new name while its refused block kept the old one).
TEST_P(HeldObjectE2e, TheEditChangesNothingAndSaysWhy)
{
    const HeldObjectCase& c = GetParam();
    QString script;
    if (c.hold == Hold::Refused) {
        ASSERT_EQ(handles.count(c.object), 1u) << c.object;
        script = QStringLiteral("refuse %1\n").arg(handles[c.object]);
    }
    script += QStringLiteral("command SchemesManager\nwait shown SchemesManager\n") + QString::fromUtf8(c.steps) +
              QStringLiteral("answer \"OK\"\nclose SchemesManager\nwait closed SchemesManager\n");
    QString output;
    ASSERT_TRUE(RunHost(script, output)) << output.toStdString();
    const QString why = c.hold == Hold::Refused ? "it is in use elsewhere" : "it is on a locked layer";
    EXPECT_TRUE(output.contains("Nothing was changed: the drawing refuses to change")) << output.toStdString();
    EXPECT_TRUE(output.contains(QString::fromUtf8(c.says) + ": " + why)) << output.toStdString();

    SavedLists before, after;
    ASSERT_TRUE(ReadSaved(dir.filePath("fixture.dxf"), before));
    ASSERT_TRUE(ReadSaved(dir.filePath("result.dxf"), after));
    EXPECT_EQ(after.names, QStringList({"AMP1", "AMP2", "AMP3"})) << after.names.join("|").toStdString();
    EXPECT_EQ(after.texts.join("\n").toStdString(), before.texts.join("\n").toStdString());
    EXPECT_EQ(after.records.join("\n").toStdString(), before.records.join("\n").toStdString());
    EXPECT_EQ(after.texts.count("C1"), 2);
    EXPECT_EQ(after.texts.count("C2"), 2);
}

const char* const kRenameAmp2 = R"(choose SchemesManager EquipmentListTable "AMP2"
menu SchemesManager EquipmentListTable "AMP2"
trigger "Rename"
type CheckUniqueNameMultiple SysnameTextBox "SPK"
type CheckUniqueNameMultiple NumberTextBox "1"
click CheckUniqueNameMultiple pushButton_2
)";

const char* const kDeleteAmp2 = R"(choose SchemesManager EquipmentListTable "AMP2"
menu SchemesManager EquipmentListTable "AMP2"
trigger "Delete"
answer "Yes"
)";

const char* const kRenameC2 = R"(tab SchemesManager tabWidget "Cable List"
choose SchemesManager CableListTable "C2"
menu SchemesManager CableListTable "C2"
trigger "Rename"
wait shown RenameItem
type RenameItem PrefixTextBox "K"
set RenameItem StartNumberTextBox 7
click RenameItem SubmitBtn
)";

const char* const kDeleteC2 = R"(tab SchemesManager tabWidget "Cable List"
choose SchemesManager CableListTable "C2"
menu SchemesManager CableListTable "C2"
trigger "Delete"
answer "Yes"
)";

const HeldObjectCase kHeldObjects[] = {
    // A device whose block, label or cable number text the host refuses.
    {"DeviceRenameRefusedByItsBlock", Hold::Refused, "AMP2", kRenameAmp2, "The block of \"AMP2\""},
    {"DeviceDeleteRefusedByItsBlock", Hold::Refused, "AMP2", kDeleteAmp2, "The block of \"AMP2\""},
    {"DeviceRenameRefusedByItsLabel", Hold::Refused, "AMP2 Out 1", kRenameAmp2, "The cable label \"AMP2 Out 1\""},
    {"DeviceDeleteRefusedByItsLabel", Hold::Refused, "AMP2 In 1", kDeleteAmp2,
     "A shape or label of cable \"C1\""},
    {"DeviceRenameRefusedByANumberText", Hold::Refused, "C1", kRenameAmp2, "The number text of cable \"C1\""},
    {"DeviceDeleteRefusedByANumberText", Hold::Refused, "C2", kDeleteAmp2, "The number text of cable \"C2\""},
    // A cable whose label or number text is refused or on a locked layer.
    {"CableRenameRefusedByItsNumberText", Hold::Refused, "C2", kRenameC2, "The number text of cable \"C2\""},
    {"CableDeleteRefusedByItsNumberText", Hold::Refused, "C2", kDeleteC2, "The number text of cable \"C2\""},
    {"CableRenameRefusedByItsLabel", Hold::Refused, "AMP3 In 1", kRenameC2, "A shape or label of a renamed cable"},
    {"CableDeleteRefusedByItsLabel", Hold::Refused, "AMP3 In 1", kDeleteC2, "A shape or label of cable \"C2\""},
    {"CableRenameWithItsLabelLocked", Hold::Locked, "AMP2 Out 1", kRenameC2, "A shape or label of a renamed cable"},
    {"CableDeleteWithItsLabelLocked", Hold::Locked, "AMP2 Out 1", kDeleteC2, "A shape or label of cable \"C2\""},
    {"CableRenameWithItsNumberTextLocked", Hold::Locked, "C2", kRenameC2, "The number text of cable \"C2\""},
    {"CableDeleteWithItsNumberTextLocked", Hold::Locked, "C2", kDeleteC2, "The number text of cable \"C2\""},
};

INSTANTIATE_TEST_SUITE_P(Edits, HeldObjectE2e, ::testing::ValuesIn(kHeldObjects),
                         [](const ::testing::TestParamInfo<HeldObjectCase>& info) {
                             return std::string(info.param.name);
                         });

// ---------------------------------------------------------------- a device deleted, a cable renumbered

// AMP1 deleted through its menu takes its block and all of C1 (number texts,
// labels, records), nothing of AMP2's other cable; C2 then renumbered K7
// through its menu carries the new number in its texts and in every record.
TEST_F(SchemesManagerE2e, DeleteADeviceThenRenumberACableThroughTheMenus)
{
    const QString script = QStringLiteral(R"(command SchemesManager
wait shown SchemesManager
choose SchemesManager EquipmentListTable "AMP1"
menu SchemesManager EquipmentListTable "AMP1"
trigger "Delete"
answer "Yes"
)") + QString::fromUtf8(kRenameC2) + QStringLiteral("close SchemesManager\nwait closed SchemesManager\n");
    QString output;
    ASSERT_TRUE(RunHost(script, output)) << output.toStdString();

    SavedLists saved;
    ASSERT_TRUE(ReadSaved(dir.filePath("result.dxf"), saved));
    EXPECT_EQ(saved.names, QStringList({"AMP2", "AMP3"})) << output.toStdString();
    EXPECT_EQ(saved.texts, QStringList({"AMP2 Out 1", "AMP3 In 1", "K7", "K7"})) << saved.texts.join("|").toStdString();
    // Two report records and two label records, all of K7; none of C1 or C2.
    EXPECT_EQ(saved.records.filter("\"K7\"").size(), 4) << saved.records.join("\n").toStdString();
    EXPECT_TRUE(saved.records.filter("\"C1\"").isEmpty() && saved.records.filter("\"C2\"").isEmpty())
        << saved.records.join("\n").toStdString();
    EXPECT_TRUE(saved.records.filter("AMP1|").isEmpty()) << saved.records.join("\n").toStdString();
}

// ---------------------------------------------------------------- project attributes follow a rename

// Two devices with project attributes in a saved drawing are renumbered in one
// rename; the equipment list exported afterwards shows each value under its
// device's new name (before, the rows stayed under the old names and the export
// showed them empty), and the saved drawing carries the new names.
TEST_F(SchemesManagerE2e, RenamedDevicesKeepTheirProjectAttributesInTheExport)
{
    ASSERT_TRUE(dolvi::e2e::WriteRooms(dir, {{"AMP2", "Altamira Audio", "AP-4250", "Stage right"},
                                             {"AMP3", "Altamira Audio", "AP-4250", "Stage left"}}));

    const QString script = QStringLiteral(R"(command SchemesManager
wait shown SchemesManager
choose SchemesManager EquipmentListTable "AMP2"
extend SchemesManager EquipmentListTable "AMP3"
menu SchemesManager EquipmentListTable "AMP2"
trigger "Rename"
type CheckUniqueNameMultiple SysnameTextBox "SPK"
type CheckUniqueNameMultiple NumberTextBox "1"
click CheckUniqueNameMultiple pushButton_2
click SchemesManager ExportEquip_BTN
file "%1"
close SchemesManager
wait closed SchemesManager
)")
                               .arg(dir.filePath("equipment.xlsx"));
    QString output;
    ASSERT_TRUE(RunHost(script, output)) << output.toStdString();

    QString problem;
    const QJsonObject book = dolvi::fixtures::inspectWithOpenpyxl(dir.filePath("equipment.xlsx"), problem);
    ASSERT_FALSE(book.isEmpty()) << problem.toStdString();
    const QJsonArray rows = book["sheet"].toObject()["Equipment"].toObject()["rows"].toArray();
    ASSERT_FALSE(rows.isEmpty()) << output.toStdString();
    QStringList header;
    for (const auto& cell : rows[0].toArray())
        header << cell.toObject()["value"].toString();
    const int sysname = header.indexOf("Sysname");
    const int room = header.indexOf("Room");
    ASSERT_GE(sysname, 0) << header.join("|").toStdString();
    ASSERT_GE(room, 0) << header.join("|").toStdString();
    QStringList roomBySysname;
    for (qsizetype i = 1; i < rows.size(); ++i) {
        const QJsonArray cells = rows[i].toArray();
        roomBySysname << cells[sysname].toObject()["value"].toString() + "=" + cells[room].toObject()["value"].toString();
    }
    roomBySysname.sort();
    EXPECT_EQ(roomBySysname.join("|").toStdString(), "AMP1=|SPK1=Stage right|SPK2=Stage left")
        << output.toStdString();

    SavedLists saved;
    ASSERT_TRUE(ReadSaved(dir.filePath("result.dxf"), saved));
    EXPECT_EQ(saved.names, QStringList({"AMP1", "SPK1", "SPK2"})) << saved.names.join("|").toStdString();
    EXPECT_TRUE(saved.texts.contains("SPK2 In 1")) << saved.texts.join("|").toStdString();
    EXPECT_TRUE(saved.records.filter("AMP2|").isEmpty() && saved.records.filter("AMP3|").isEmpty())
        << saved.records.join("\n").toStdString();
}

// ---------------------------------------------------------------- a delete of several rows, pinned

// Six devices (DSP1 with a hard and a soft option, AMP3 also drawn inside rack
// R1), six cables in a ring, an assignment on AMP2's block and one on a number
// text of C5, project attributes of AMP2 and AMP4.
class DeleteDumpE2e : public dolvi::e2e::DemoLibraryTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(DemoLibraryTest::SetUp());
        AcApDocument& doc = hostsdk::testing::newDocument(dir.filePath("fixture.dxf"));
        AcDbDatabase* db = doc.database();
        AcDbObjectId amp2;
        {
            hostsdk::testing::TestLock lock(&doc);
            double y = 0;
            for (const char* name : {"AMP1", "AMP2", "AMP3", "AMP4", "AMP5"}) {
                const AcDbObjectId id = dolvi::fixtures::placeBlock(
                    db, dolvi::fixtures::deviceBlock(Amplifier(name)), {0, y, 0}, {{"SYSNAME", name}, {"LOCATION", "Hall"}});
                if (QString(name) == "AMP2")
                    amp2 = id;
                y += 100;
            }
            DeviceFixture dsp = Amplifier("DSP1");
            dsp.mod = "AX-1608";
            dsp.hardOptions = {"AX-CARD-AEC8"};
            dsp.softOptions = {"AX-LIC-AEC16"};
            dolvi::fixtures::placeBlock(db, dolvi::fixtures::deviceBlock(dsp), {0, y, 0},
                                        {{"SYSNAME", "DSP1"}, {"LOCATION", "Hall"}});
            dolvi::fixtures::placeBlock(db, dolvi::fixtures::rackViewBlock(dolvi::fixtures::RackFixture()),
                                        {600, 0, 0});
            dolvi::fixtures::placeBlock(db, InRack(dolvi::fixtures::deviceBlock(Amplifier("AMP3"))), {700, 0, 0},
                                        {{"SYSNAME", "AMP3"}, {"LOCATION", "R1, Unit 3, FRONT"}});
        }
        const char* const ring[][2] = {{"AMP1", "AMP2"}, {"AMP2", "AMP3"}, {"AMP3", "DSP1"},
                                       {"DSP1", "AMP4"}, {"AMP4", "AMP5"}, {"AMP5", "AMP1"}};
        double y = -100;
        int n = 0;
        for (const auto& [from, to] : ring) {
            DrawCable(&doc, db,
                      {QStringLiteral("C%1").arg(++n), from, "Out 1", "Hall", "AP-4250", to, "In 1", "Hall", "AP-4250"},
                      y);
            y -= 100;
        }
        Assign(&doc, amp2, {{QString(), "Fixings", "Rack ears", "2"}});
        CableListMethods::Placements placements;
        CableListMethods::GetCableList(placements);
        ASSERT_TRUE(placements.contains("C5"));
        Assign(&doc, placements["C5"].objects.first(), {{QString(), "Fixings", "Cable ties", "4"}});
        ASSERT_EQ(dolvihost::dxf::save(db, dir.filePath("fixture.dxf")), QString());
        hostsdk::testing::reset();
        ASSERT_TRUE(dolvi::e2e::WriteRooms(dir, {{"AMP2", "Altamira Audio", "AP-4250", "Stage right"},
                                                 {"AMP4", "Altamira Audio", "AP-4250", "Stage left"}}));
    }
};

QString SheetText(const QJsonObject& book, const QString& sheet)
{
    QStringList lines;
    for (const auto& row : book["sheet"].toObject()[sheet].toObject()["rows"].toArray()) {
        QStringList cells;
        for (const auto& cell : row.toArray())
            cells << cell.toObject()["value"].toVariant().toString();
        lines << cells.join('|');
    }
    return lines.join('\n');
}

// AMP2, AMP3 and DSP1 deleted in one action through the equipment table's
// menu, then both lists exported as the tables show them. The question asked,
// both workbooks, the project attributes left and the property dump of the
// saved drawing are kept under tests/e2e/golden: whatever a change to the
// delete or to the refill of the tables does, what the user sees and what the
// drawing keeps must stay the same, handle for handle and cell for cell. The
// drawing is saved as result.dxf beside fixture.dxf, which still carries AMP2:
// AMP2's project value stays for that file.
TEST_F(DeleteDumpE2e, ThreeDevicesDeletedLeaveTheSameDrawingAndLists)
{
    const QString script = QStringLiteral(R"(command SchemesManager
wait shown SchemesManager
choose SchemesManager EquipmentListTable "AMP2"
extend SchemesManager EquipmentListTable "AMP3" "DSP1"
menu SchemesManager EquipmentListTable "AMP2"
trigger "Delete"
answer "Yes"
click SchemesManager ExportEquip_BTN
file "%1"
tab SchemesManager tabWidget "Cable List"
click SchemesManager ExportCable_BTN
file "%2"
close SchemesManager
wait closed SchemesManager
)")
                               .arg(dir.filePath("equipment.xlsx"), dir.filePath("cables.xlsx"));
    QString output;
    ASSERT_TRUE(dolvi::e2e::runHost(dir, QStringLiteral("delete.script"), script,
                                    {"--open", dir.filePath("fixture.dxf"), "--save-as", dir.filePath("result.dxf")},
                                    output))
        << output.toStdString();
    QJsonObject drawing;
    ASSERT_TRUE(dolvi::e2e::InspectSaved(dir.filePath("result.dxf"), drawing));

    // The boxes the user saw, with their answers.
    QStringList said;
    for (const QString& line : output.split('\n'))
        if (line.startsWith("dolvi-host: message box"))
            said << line;
    QString problem;
    const QJsonObject equipment = dolvi::fixtures::inspectWithOpenpyxl(dir.filePath("equipment.xlsx"), problem);
    ASSERT_FALSE(equipment.isEmpty()) << problem.toStdString();
    const QJsonObject cables = dolvi::fixtures::inspectWithOpenpyxl(dir.filePath("cables.xlsx"), problem);
    ASSERT_FALSE(cables.isEmpty()) << problem.toStdString();
    QStringList attributes;
    for (const std::string& row : SqliteMethods::ReturnList(dir.filePath("DolviParameters.sqlite3").toStdString(),
                                                            "SELECT sysname || '|' || value AS row FROM Devices "
                                                            "ORDER BY id",
                                                            "row"))
        attributes << QString::fromStdString(row);
    hostsdk::testing::reset();
    QString error;
    std::unique_ptr<AcDbDatabase> saved(dolvihost::dxf::load(dir.filePath("result.dxf"), error));
    ASSERT_NE(saved, nullptr) << error.toStdString();
    const QString actual = said.join('\n') + "\n---- equipment\n" + SheetText(equipment, "Equipment")
                           + "\n---- cables\n" + SheetText(cables, "Cables") + "\n---- project attributes\n"
                           + attributes.join('\n') + "\n---- drawing\n" + dolvihost::dumpDrawing(saved.get());
    dolvi::fixtures::ExpectSameAsKept(
        actual, QStringLiteral(DOLVI_SOURCE_DIR "/tests/e2e/golden/manager_delete_three_devices.txt"),
        QStringLiteral(DOLVI_BINARY_DIR "/manager_delete_three_devices.actual.txt"));
}

}  // namespace

}  // namespace test_e2e_schemes_manager
