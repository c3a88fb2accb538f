// Renames in the schemes manager, driven through its windows in the host
// program, that must check every object they would change before changing any:
// a device whose name attribute cannot be written (its layer locked, or held by
// another application) and a rack one of whose devices' location attribute is
// held leave the saved drawing and the project database as they were and say
// which attribute stopped them; a record that would outgrow what the host keeps
// of one record string is refused the same way; and a rename rewrites only the
// labels that name the renamed device's own cable ends.
#include "../Classes/EquipmentList/equipment_support.h"
#include "e2e_support.h"
#include "ezdxf.h"
#include "testenv.h"

#include "DxfFile.h"
#include "GUI/SqliteMethods/sqlitemethods.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <map>
#include <ostream>
#include <tuple>

namespace test_e2e_rename_checks {

using namespace equipmenttest;
using dolvi::fixtures::DeviceFixture;

namespace {

DeviceFixture Amplifier(const QString& name)
{
    DeviceFixture d;
    d.sysname = name;
    d.manuf = "Altamira Audio";
    d.mod = "AP-4250";
    d.inputs = {{"VideoD", "HDMI", "In", 1, false}};
    d.outputs = {{"VideoD", "HDMI", "Out", 1, false}};
    return d;
}

// One device of the fixture: its name and where it stands.
struct Placed {
    QString name;
    QString location = "Hall";
};

// A drawing saved as fixture.dxf: the devices one above the other, each cable
// running from one device's "Out 1" to the next one's "In 1", optionally rack
// R1 with an in-rack drawing of every device that stands in it. Handles of the
// blocks ("AMP2") and of their attributes ("SYSNAME of AMP2") are kept for the
// script's "refuse" step.
class RenameChecksE2e : public dolvi::e2e::DemoLibraryTest {
protected:
    void Build(const std::vector<Placed>& devices, bool withRack = false, const QString& lockedLayer = QString())
    {
        AcApDocument& doc = hostsdk::testing::newDocument(dir.filePath("fixture.dxf"));
        AcDbDatabase* db = doc.database();
        std::map<QString, AcDbObjectId> blocks;
        {
            hostsdk::testing::TestLock lock(&doc);
            double y = 0;
            for (const Placed& d : devices) {
                const dolvi::fixtures::BlockSpec spec = dolvi::fixtures::deviceBlock(Amplifier(d.name));
                blocks[d.name] =
                    dolvi::fixtures::placeBlock(db, spec, {0, y, 0}, {{"SYSNAME", d.name}, {"LOCATION", d.location}});
                if (withRack && d.location.startsWith("R1,"))
                    dolvi::fixtures::placeBlock(db, InRack(spec), {600, y, 0},
                                                {{"SYSNAME", d.name}, {"LOCATION", d.location}});
                y += 100;
            }
            if (withRack)
                dolvi::fixtures::placeBlock(db, dolvi::fixtures::rackViewBlock(dolvi::fixtures::RackFixture()),
                                            {600, -400, 0});
        }
        for (size_t i = 0; i + 1 < devices.size(); ++i) {
            const Placed& out = devices[i];
            const Placed& in = devices[i + 1];
            ASSERT_NO_FATAL_FAILURE(DrawCable(&doc, db,
                                              {QString("C%1").arg(i + 1), out.name, "Out 1", out.location, "AP-4250",
                                               in.name, "In 1", in.location, "AP-4250"},
                                              -100.0 * double(i + 1)));
        }
        for (const auto& [name, id] : blocks) {
            handles[name] = dolvi::e2e::Hex(id);
            for (const wchar_t* tag : {L"SYSNAME", L"LOCATION"})
                handles[QString::fromWCharArray(tag) + " of " + name] = dolvi::e2e::Hex(AttributeTagged(id, tag));
        }
        if (!lockedLayer.isEmpty()) {
            ASSERT_NO_FATAL_FAILURE(LockLayerNamed(&doc, db, lockedLayer.toStdWString().c_str()));
        }
        ASSERT_EQ(dolvihost::dxf::save(db, dir.filePath("fixture.dxf")), QString());
        hostsdk::testing::reset();
    }

    // Runs the script on the fixture through the manager window, and saves.
    bool RunManager(const QString& refused, const QString& steps, QString& output)
    {
        QString script;
        if (!refused.isEmpty())
            script = QStringLiteral("refuse %1\n").arg(handles.at(refused));
        script += QStringLiteral("command SchemesManager\nwait shown SchemesManager\n") + steps +
                  QStringLiteral("close SchemesManager\nwait closed SchemesManager\n");
        return dolvi::e2e::runHost(dir, QStringLiteral("rename.script"), script,
                                   {"--open", dir.filePath("fixture.dxf"), "--save-as", dir.filePath("result.dxf")},
                                   output);
    }

    std::map<QString, QString> handles;
};

using Saved = dolvi::e2e::SavedDrawing;
using dolvi::e2e::ReadSaved;

// The saved result is the fixture: every attribute, text and record as it was.
void ExpectUnchanged(const QTemporaryDir& dir)
{
    Saved before, after;
    ASSERT_TRUE(ReadSaved(dir.filePath("fixture.dxf"), before));
    ASSERT_TRUE(ReadSaved(dir.filePath("result.dxf"), after));
    EXPECT_EQ(after.attributes.join("\n").toStdString(), before.attributes.join("\n").toStdString());
    EXPECT_EQ(after.texts.join("\n").toStdString(), before.texts.join("\n").toStdString());
    EXPECT_EQ(after.records.join("\n").toStdString(), before.records.join("\n").toStdString());
}

// The project rows as "sysname=value", in row order.
QStringList ProjectRows(const QTemporaryDir& dir)
{
    QStringList rows;
    for (const std::string& row : SqliteMethods::ReturnList(dir.filePath("DolviParameters.sqlite3").toStdString(),
                                                            "SELECT sysname || '=' || value AS r FROM Devices "
                                                            "ORDER BY id",
                                                            "r"))
        rows << QString::fromStdString(row);
    return rows;
}

QString RenameSteps(const QString& row, const QString& base, const QString& number)
{
    return QStringLiteral("choose SchemesManager EquipmentListTable \"%1\"\n"
                          "menu SchemesManager EquipmentListTable \"%1\"\n"
                          "trigger \"Rename\"\n"
                          "type CheckUniqueNameMultiple SysnameTextBox \"%2\"\n"
                          "type CheckUniqueNameMultiple NumberTextBox \"%3\"\n"
                          "click CheckUniqueNameMultiple pushButton_2\n")
        .arg(row, base, number);
}

const std::vector<Placed> kAmplifiers{{"AMP1"}, {"AMP2"}, {"AMP3"}};

// ---------------------------------------------------------------- attributes held

struct HeldCase {
    const char* name;
    const char* lockedLayer;  // empty: none
    const char* refused;      // a handle's key; empty: none
    bool rack;                // AMP2 stands in rack R1, which is renamed R9
    const char* says;
};
void PrintTo(const HeldCase& c, std::ostream* os)
{
    *os << c.name;
}

class HeldAttributeE2e : public RenameChecksE2e, public ::testing::WithParamInterface<HeldCase> {};

// Before, the block kept its name (or location) while its labels, cable
// records and project rows took the new one, and nothing was said.
TEST_P(HeldAttributeE2e, TheRenameChangesNothingAndNamesTheAttribute)
{
    const HeldCase& c = GetParam();
    std::vector<Placed> devices = kAmplifiers;
    if (c.rack)
        devices[1].location = "R1, Unit 3, FRONT";
    ASSERT_NO_FATAL_FAILURE(Build(devices, c.rack, QString::fromUtf8(c.lockedLayer)));
    ASSERT_TRUE(dolvi::e2e::WriteRooms(dir, {{"AMP2", "Altamira Audio", "AP-4250", "Stage right"},
                                             {"R1", "", "", "Back room"}}));
    const QString steps = c.rack ? RenameSteps("R1", "R", "9") : RenameSteps("AMP2", "SPK", "1");
    QString output;
    ASSERT_TRUE(RunManager(QString::fromUtf8(c.refused), steps + "answer \"OK\"\n", output)) << output.toStdString();
    EXPECT_TRUE(output.contains("Nothing was changed: the drawing refuses to change")) << output.toStdString();
    EXPECT_TRUE(output.contains(QString::fromUtf8(c.says))) << output.toStdString();
    ExpectUnchanged(dir);
    EXPECT_EQ(ProjectRows(dir), QStringList({"AMP2=Stage right", "R1=Back room"}));
}

const HeldCase kHeld[] = {
    {"DeviceRenameWithItsNameLayerLocked", "Device_Sysname", "", false,
     "The attribute SYSNAME of \"AMP2\": it is on a locked layer"},
    {"DeviceRenameWithItsNameAttributeRefused", "", "SYSNAME of AMP2", false,
     "The attribute SYSNAME of \"AMP2\": it is in use elsewhere"},
    {"RackRenameWithADevicesLocationRefused", "", "LOCATION of AMP2", true,
     "The attribute LOCATION of \"AMP2\": it is in use elsewhere"},
};

INSTANTIATE_TEST_SUITE_P(Renames, HeldAttributeE2e, ::testing::ValuesIn(kHeld),
                         [](const ::testing::TestParamInfo<HeldCase>& info) { return std::string(info.param.name); });

// A delete erases the block whole: an attribute held does not stop it.
TEST_F(RenameChecksE2e, ADeleteWithARefusedAttributeStillDeletes)
{
    ASSERT_NO_FATAL_FAILURE(Build(kAmplifiers));
    QString output;
    ASSERT_TRUE(RunManager("SYSNAME of AMP2",
                           "choose SchemesManager EquipmentListTable \"AMP2\"\n"
                           "menu SchemesManager EquipmentListTable \"AMP2\"\n"
                           "trigger \"Delete\"\n"
                           "answer \"Yes\"\n",
                           output))
        << output.toStdString();
    Saved saved;
    ASSERT_TRUE(ReadSaved(dir.filePath("result.dxf"), saved));
    EXPECT_TRUE(saved.attributes.filter("SYSNAME=AMP2").isEmpty()) << saved.attributes.join("\n").toStdString();
    EXPECT_EQ(saved.attributes.filter("SYSNAME=").size(), 2);
    EXPECT_TRUE(saved.texts.isEmpty()) << saved.texts.join("|").toStdString();
    EXPECT_FALSE(output.contains("refuses")) << output.toStdString();
}

// ---------------------------------------------------------------- records too long

struct LongCase {
    const char* name;
    QString steps;
    QStringList says;
};
void PrintTo(const LongCase& c, std::ostream* os)
{
    *os << c.name;
}

class LongRecordE2e : public RenameChecksE2e, public ::testing::WithParamInterface<LongCase> {};

// Before, the host was handed the long strings and cut them.
TEST_P(LongRecordE2e, TheRenameIsRefusedAndTheDrawingStays)
{
    std::vector<Placed> devices = kAmplifiers;
    devices[1].location = "R1, Unit 3, FRONT";
    ASSERT_NO_FATAL_FAILURE(Build(devices, true));
    QString output;
    ASSERT_TRUE(RunManager(QString(), GetParam().steps + "answer \"OK\"\n", output)) << output.toStdString();
    for (const QString& says : GetParam().says)
        EXPECT_TRUE(output.contains(says)) << says.toStdString() << "\n" << output.toStdString();
    ExpectUnchanged(dir);
}

const QString kLongName(250, 'A');
const QString kLongPrefix(300, 'K');

INSTANTIATE_TEST_SUITE_P(
    Renames, LongRecordE2e,
    ::testing::Values(
        // "AAA…1|HDMI|Out 1||Hall|AP-4250": 251 + 25 bytes
        LongCase{"DeviceRenamedToALongName", RenameSteps("AMP1", kLongName, "1"),
                 {"Nothing was changed: the record of the end of cable \"C1\" at " + kLongName +
                  "1 would be 276 bytes long; a record holds at most 255 bytes."}},
        LongCase{"CableRenumberedWithALongPrefix",
                 "tab SchemesManager tabWidget \"Cable List\"\n"
                 "choose SchemesManager CableListTable \"C2\"\n"
                 "menu SchemesManager CableListTable \"C2\"\n"
                 "trigger \"Rename\"\n"
                 "wait shown RenameItem\n"
                 "type RenameItem PrefixTextBox \"" + kLongPrefix + "\"\n"
                 "set RenameItem StartNumberTextBox 7\n"
                 "click RenameItem SubmitBtn\n",
                 {"Nothing was changed: the number of cable \"" + kLongPrefix +
                  "7\" would be 301 bytes long; a record holds at most 255 bytes."}},
        // "AMP2|HDMI|In 1||" (16) + "R…R1, Unit 3, FRONT" (256) + "|AP-4250" (8), and "Out 1" one more
        LongCase{"RackRenamedToALongName", RenameSteps("R1", QString(240, 'R'), "1"),
                 {"Nothing was changed: the record of the end of cable \"C1\" at AMP2 would be 280 bytes long; "
                  "a record holds at most 255 bytes.",
                  "The record of the end of cable \"C2\" at AMP2 would be 281 bytes long; a record holds at most "
                  "255 bytes."}}),
    [](const ::testing::TestParamInfo<LongCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- labels

// "CAM" renamed "CAMX" beside "CAM 2" and "CAMERA": the labels that name
// CAM's own ends follow, those of "CAM 2" stay (before, they became "CAMX 2
// ..." while the device "CAM 2" and its records kept their name).
TEST_F(RenameChecksE2e, ARenameRewritesOnlyTheLabelsOfTheRenamedDevicesEnds)
{
    // C1 runs from CAM to "CAM 2", C2 from "CAM 2" to CAMERA.
    ASSERT_NO_FATAL_FAILURE(Build({{"CAM"}, {"CAM 2"}, {"CAMERA"}}));
    QString output;
    ASSERT_TRUE(RunManager(QString(), RenameSteps("CAM", "CAMX", ""), output)) << output.toStdString();
    Saved saved;
    ASSERT_TRUE(ReadSaved(dir.filePath("result.dxf"), saved));
    const QStringList labels = saved.texts.filter(" ");
    EXPECT_EQ(labels.join("|").toStdString(), "CAM 2 In 1|CAM 2 Out 1|CAMERA In 1|CAMX Out 1") << output.toStdString();
    QStringList names;
    for (const QString& attribute : saved.attributes.filter(" SYSNAME="))
        names << attribute.mid(attribute.indexOf(" SYSNAME=") + 9);
    names.sort();
    EXPECT_EQ(names.join("|").toStdString(), "CAM 2|CAMERA|CAMX");
    EXPECT_EQ(saved.records.filter("CAMX|HDMI|Out 1").size(), 2) << saved.records.join("\n").toStdString();
    EXPECT_EQ(saved.records.filter("CAM 2|HDMI|In 1").size(), 2) << saved.records.join("\n").toStdString();
}

// The manager's rename through the naming dialog, confirmed by Return in its
// name field and in its number field: each device takes the name and number
// typed (before, Return pressed "Get First Available", which replaced the
// number typed and left the dialog open).
TEST_F(RenameChecksE2e, ReturnInTheRenameDialogRenamesAsTyped)
{
    ASSERT_NO_FATAL_FAILURE(Build({{"AMP1"}, {"AMP2"}}));
    QString steps;
    for (const auto& [row, number, field] : {std::tuple{"AMP1", "7", "SysnameTextBox"},
                                             std::tuple{"AMP2", "8", "NumberTextBox"}}) {
        steps += QStringLiteral("choose SchemesManager EquipmentListTable \"%1\"\n"
                                "menu SchemesManager EquipmentListTable \"%1\"\n"
                                "trigger \"Rename\"\n"
                                "type CheckUniqueNameMultiple SysnameTextBox \"SPK\"\n"
                                "type CheckUniqueNameMultiple NumberTextBox \"%2\"\n"
                                "key CheckUniqueNameMultiple %3 Return\n"
                                "wait closed CheckUniqueNameMultiple 5000\n")
                     .arg(row, number, field);
    }
    QString output;
    ASSERT_TRUE(RunManager(QString(), steps, output)) << output.toStdString();
    Saved saved;
    ASSERT_TRUE(ReadSaved(dir.filePath("result.dxf"), saved));
    QStringList names;
    for (const QString& attribute : saved.attributes.filter(" SYSNAME="))
        names << attribute.mid(attribute.indexOf(" SYSNAME=") + 9);
    names.sort();
    EXPECT_EQ(names.join("|").toStdString(), "SPK7|SPK8") << output.toStdString();
}

}  // namespace

}  // namespace test_e2e_rename_checks
