// "EquipmentAssignments" from start to end in the host program: the command
// opens the window, the script searches both template lists, selects rows and
// assigns them to objects it picks; the saved drawing is read by an independent
// DXF reader, which finds the assignment records on exactly those objects.
#include "demolibrary.h"
#include "drawingbuilders.h"
#include "e2e_support.h"
#include "ezdxf.h"

#include "DxfFile.h"

#include <hostsdk/testing.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>

namespace test_e2e_equipment_assignment {

namespace {

using dolvi::fixtures::ezdxfAvailable;

using dolvi::e2e::Hex;

// Builds a drawing of four objects and keeps each one's handle under a fixed key, so the script
// can pick the objects and the checks can find them again in the saved file.
class EquipmentAssignmentE2e : public dolvi::e2e::DemoLibraryTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(DemoLibraryTest::SetUp());
        AcApDocument& doc = hostsdk::testing::newDocument(dir.filePath("fixture.dxf"));
        AcDbDatabase* db = doc.database();
        handles["screen"] = Hex(dolvi::fixtures::addLine(db, AcGePoint3d(0, 0, 0), AcGePoint3d(50, 0, 0)));
        handles["camera"] = Hex(dolvi::fixtures::addMText(db, AcGePoint3d(0, 30, 0), "camera"));
        handles["lectern"] = Hex(dolvi::fixtures::addLine(db, AcGePoint3d(0, 60, 0), AcGePoint3d(50, 60, 0)));
        // "other" is never picked, so it must come back with no assignment record.
        handles["other"] = Hex(dolvi::fixtures::addLine(db, AcGePoint3d(0, 90, 0), AcGePoint3d(50, 90, 0)));
        // An empty string from save means it succeeded. The file has to exist before the run,
        // because RunHost opens it with --open.
        ASSERT_EQ(dolvihost::dxf::save(db, dir.filePath("fixture.dxf")), QString());
        hostsdk::testing::reset();
    }

    bool RunHost(const QString& script, QString& output)
    {
        // The host opens fixture.dxf, runs assign.script from the test's folder and saves the
        // result as result.dxf, which is the file the test checks.
        return dolvi::e2e::runHost(dir, "assign.script", script,
                                   {"--open", dir.filePath("fixture.dxf"), "--save-as", dir.filePath("result.dxf")},
                                   output);
    }

    std::map<QString, QString> handles;
};

// The record's texts after the application name, "Family|Description|Quantity"
// per assignment.
QStringList Assignments(const QJsonObject& entity)
{
    // Each xdata item is a [group code, value] pair. Only code 1000 texts are kept, so the
    // record's other groups drop out.
    const QJsonArray items = entity["xdata"].toObject()["DOLVIEquipmentAssignment"].toArray();
    QStringList texts;
    for (const auto& item : items) {
        const QJsonArray pair = item.toArray();
        if (pair.at(0).toInt() == 1000)
            texts << pair.at(1).toString();
    }
    QStringList rows;
    // Takes the texts three at a time. With 7 texts, i takes the values 0 and 3, giving two rows,
    // and the seventh text is dropped. An entity without the record gives an empty list.
    for (int i = 0; i + 2 < texts.size(); i += 3)
        rows << texts.mid(i, 3).join("|");
    return rows;
}

TEST_F(EquipmentAssignmentE2e, SearchSelectAndAssignThroughTheWindow)
{
    // The first pick gets two handles because two device rows were selected. The lectern gets the
    // furniture row. Each pick is followed by a wait, because the window shows again after it.
    const QString script = QStringLiteral(
                               "command EquipmentAssignments\n"
                               "wait shown EquipmentAssignment\n"
                               "type EquipmentAssignment lineEdit_2 \"vireo\"\n"
                               "choose EquipmentAssignment tableView_2 \"VD-55Q\"\n"
                               "extend EquipmentAssignment tableView_2 \"VC-30X\"\n"
                               "click EquipmentAssignment assignDevBtn\n"
                               "pick %1 %2\n"
                               "wait shown EquipmentAssignment\n"
                               "tab EquipmentAssignment tabWidget \"Equipment Assignment\"\n"
                               "type EquipmentAssignment lineEdit \"LECTERN\"\n"
                               "choose EquipmentAssignment tableView \"Furniture\"\n"
                               "click EquipmentAssignment assignBtn\n"
                               "pick %3\n"
                               "wait shown EquipmentAssignment\n"
                               "close EquipmentAssignment\n"
                               "wait closed EquipmentAssignment\n"
                               "transcript\n")
                               .arg(handles["screen"], handles["camera"], handles["lectern"]);
    QString output;
    ASSERT_TRUE(RunHost(script, output)) << output.toStdString();
    // Each run says what it did.
    EXPECT_TRUE(output.contains("\nAssigned 2 assignments to 2 objects.\n")) << output.toStdString();
    EXPECT_TRUE(output.contains("\nAssigned Lectern with cable tray to 1 object.\n")) << output.toStdString();

    ASSERT_TRUE(ezdxfAvailable());
    QJsonObject doc;
    ASSERT_TRUE(dolvi::e2e::InspectSaved(dir.filePath("result.dxf"), doc));

    std::map<QString, QStringList> found;
    for (const auto& v : doc["modelspace"].toArray()) {
        const QJsonObject e = v.toObject();
        // Handles are upper-cased before they become keys, so the lookups below only match if Hex
        // also gives upper-case text.
        found[e["handle"].toString().toUpper()] = Assignments(e);
    }
    const QStringList devices = {"Mounting|Vireo VD-55Q Tilting wall bracket|1",
                                 "Mounting|Vireo VC-30X Wall bracket for PTZ camera|1"};
    // Both objects picked in one go get both device rows, in the order they were chosen and then
    // extended.
    EXPECT_EQ(found[handles["screen"]], devices);
    EXPECT_EQ(found[handles["camera"]], devices);
    EXPECT_EQ(found[handles["lectern"]], QStringList{"Furniture|Lectern with cable tray|1"});
    EXPECT_TRUE(found[handles["other"]].isEmpty());
}

}  // namespace

}  // namespace test_e2e_equipment_assignment
