// Reworking a placed device from the main window in the host program: "KUVO"
// places an extender, "Change Filters" places it again with only its video
// connector, the connector spaces dialog (its strips reached by path) places it
// a third time with a space and the sides swapped, and "Change Connectors" a
// fourth time with the connectors marked on it. ezdxf reads the saved drawing:
// the original reference and the three new ones, the original's definition
// untouched, the new definitions with the rows the edits chose.
#include "demolibrary.h"
#include "e2e_support.h"
#include "ezdxf.h"
#include "testenv.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>

namespace test_e2e_device_edits {

namespace {

using dolvi::e2e::Attribs;
using dolvi::e2e::InsertOf;
using dolvi::e2e::InspectSaved;

// The extender Vireo VF-TX1 (inputs HDMI, USB-B, Phoenix; output LC), placed
// from the main window.
const char* const kPlaceScript = R"(command KUVO
wait shown KUVO
choose KUVO manufacturersComboBox "Vireo"
choose KUVO groupsCombobox "Extenders"
choose KUVO devicesListView "VF-TX1"
click KUVO addToDrawingButton
wait shown CheckUniqueNameMultiple
type CheckUniqueNameMultiple SysnameTextBox "TX"
type CheckUniqueNameMultiple NumberTextBox "1"
type CheckUniqueNameMultiple LocationTextBox "Stage"
click CheckUniqueNameMultiple pushButton_2
move 40,40
point 50,50
wait shown KUVO
close KUVO
)";

// The three edits of the placed block (%1: its handle), again from the main window.
const char* const kEditScript = R"(command KUVO
wait shown KUVO
# change filters: video only
click KUVO ChangeFiltersBtn
pick %1
wait shown ChangeFilters
tick ChangeFilters FiltersWidget/videoDigitalCheckbox on
click ChangeFilters SubmitBtn
move 140,40
point 150,50
wait shown KUVO
# add spaces: a space above the second input, then the sides swapped
click KUVO AddSpacecBtn
pick %1
wait shown AddSpaces
click AddSpaces addSpaceLeftUi#2/plusBtn
click AddSpaces rotateBlockBtn
click AddSpaces singleBlockBtn
move 240,40
point 250,50
wait shown KUVO
# change connectors: HDMI and USB-B as inputs, LC as the output
click KUVO ChangeConnectorsBtn
point 27,45
corner 29,39
enter
point 71,45
corner 73,43
enter
move 340,40
point 350,50
wait shown KUVO
close KUVO
)";

// The connector stubs of a block definition, top down per side, as
// "IN|OUT type y" (the stub's layer is the type + "_Conn").
QStringList Stubs(const QJsonObject& doc, const QString& block)
{
    struct Stub {
        QString side, type;
        double y;
    };
    std::vector<Stub> stubs;
    for (const QJsonValue& v : doc["blocks"].toObject()[block].toArray()) {
        const QJsonObject e = v.toObject();
        const QString layer = e["layer"].toString();
        if (e["type"].toString() != "LINE" || !layer.endsWith("_Conn"))
            continue;
        const QJsonArray start = e["start"].toArray();
        stubs.push_back({start[0].toDouble() < 0 ? "IN" : "OUT", layer.chopped(5), start[1].toDouble()});
    }
    std::stable_sort(stubs.begin(), stubs.end(), [](const Stub& a, const Stub& b) {
        return a.side != b.side ? a.side < b.side : a.y > b.y;
    });
    QStringList out;
    for (const Stub& s : stubs)
        out << s.side + " " + s.type + " " + QString::number(s.y);
    return out;
}

class DeviceEditsE2e : public dolvi::e2e::DemoLibraryTest {
protected:
    // Runs the placing script into the new drawing `file` and reads it back.
    void Place(const char* script, const QString& file, QJsonObject& saved)
    {
        QString output;
        ASSERT_TRUE(dolvi::e2e::runHost(dir, "place.script", script, {"--new", file, "--save"}, output))
            << output.toStdString();
        ASSERT_TRUE(InspectSaved(file, saved));
    }
};

TEST_F(DeviceEditsE2e, ChangeFiltersAndAddSpacesPlaceTwoNewBlocksFromTheMainWindow)
{
    ASSERT_TRUE(dolvi::fixtures::ezdxfAvailable());
    const QString placed = dir.filePath("placed.dxf");
    const QString edited = dir.filePath("edited.dxf");
    QJsonObject first;
    ASSERT_NO_FATAL_FAILURE(Place(kPlaceScript, placed, first));
    QString output;
    const QString handle = InsertOf(first["modelspace"].toArray(), "Vireo_VF-TX1_1")["handle"].toString();
    ASSERT_FALSE(handle.isEmpty());

    ASSERT_TRUE(dolvi::e2e::runHost(dir, "edit.script", QString::fromUtf8(kEditScript).arg(handle),
                                    {"--open", placed, "--save-as", edited}, output))
        << output.toStdString();
    QJsonObject doc;
    ASSERT_TRUE(InspectSaved(edited, doc));
    const QJsonArray modelspace = doc["modelspace"].toArray();
    EXPECT_EQ(modelspace.size(), 4) << "the original and three new references, no marker left";

    const QStringList original = {"IN VideoD -6", "IN Data -10", "IN CTRL -14", "OUT Fibre -6"};
    EXPECT_EQ(Stubs(doc, "Vireo_VF-TX1_1"), original);
    EXPECT_EQ(Stubs(doc, "Vireo_VF-TX1_2"), QStringList{"IN VideoD -6"});
    EXPECT_EQ(Stubs(doc, "Vireo_VF-TX1_3"),
              (QStringList{"IN Fibre -6", "OUT VideoD -6", "OUT Data -14", "OUT CTRL -18"}));
    EXPECT_EQ(Stubs(doc, "Vireo_VF-TX1_4"), (QStringList{"IN VideoD -6", "IN Data -10", "OUT Fibre -6"}));

    for (const char* block : {"Vireo_VF-TX1_1", "Vireo_VF-TX1_2", "Vireo_VF-TX1_3", "Vireo_VF-TX1_4"}) {
        const QJsonObject insert = InsertOf(modelspace, block);
        ASSERT_FALSE(insert.isEmpty()) << "no reference of " << block;
        const QMap<QString, QString> values = Attribs(insert);
        EXPECT_EQ(values["SYSNAME"], "TX1") << block;
        EXPECT_EQ(values["LOCATION"], "Stage") << block;
        EXPECT_EQ(values["MODEL"], "Vireo VF-TX1") << block;
        EXPECT_EQ(values["POWER"], "6 W") << block;
    }
}

// The switcher Vireo VMX-88 placed with its receiver card (a hard option: four
// HDBaseT inputs after the twelve of its own), then "Add Spaces" from the main
// window: a space above the card's first input (strip 13, which only a dialog
// showing the card's rows has), the sides swapped, a new block placed. Before,
// the dialog showed twelve inputs and the new block kept the card's rows on
// the input side.
const char* const kSwitcherPlaceScript = R"(command KUVO
wait shown KUVO
choose KUVO manufacturersComboBox "Vireo"
choose KUVO groupsCombobox "Matrix Switchers"
choose KUVO devicesListView "VMX-88"
click KUVO addToDrawingButton
wait shown CheckUniqueNameMultiple
type CheckUniqueNameMultiple SysnameTextBox "SW"
click CheckUniqueNameMultiple pushButton_2
wait shown Options
choose Options PossibleOptionsListView "VMX-IN-HDBT4"
click Options AddBtn
click Options SubmitBtn
wait shown Options
click Options SubmitBtn
move 40,40
point 50,50
wait shown KUVO
close KUVO
)";

// %1: the switcher's handle.
const char* const kSwitcherSpacesScript = R"(command KUVO
wait shown KUVO
click KUVO AddSpacecBtn
pick %1
wait shown AddSpaces
click AddSpaces addSpaceLeftUi#13/plusBtn
click AddSpaces rotateBlockBtn
click AddSpaces singleBlockBtn
move 240,40
point 250,50
wait shown KUVO
close KUVO
)";

TEST_F(DeviceEditsE2e, AddSpacesEditsAndRotatesTheHardOptionsRowsToo)
{
    const QString placed = dir.filePath("switcher.dxf");
    QJsonObject first;
    ASSERT_NO_FATAL_FAILURE(Place(kSwitcherPlaceScript, placed, first));
    QString output;
    const QJsonObject original = InsertOf(first["modelspace"].toArray(), "Vireo_VMX-88_1");
    ASSERT_FALSE(original.isEmpty());
    const QString edited = dir.filePath("edited.dxf");
    ASSERT_TRUE(dolvi::e2e::runHost(dir, "edit.script",
                                    QString::fromUtf8(kSwitcherSpacesScript).arg(original["handle"].toString()),
                                    {"--open", placed, "--save-as", edited}, output))
        << output.toStdString();
    QJsonObject doc;
    ASSERT_TRUE(InspectSaved(edited, doc));

    auto count = [](const QStringList& stubs, const QString& start) {
        return static_cast<int>(stubs.filter(QRegularExpression("^" + start + " ")).size());
    };
    const QStringList before = Stubs(doc, "Vireo_VMX-88_1");
    const QStringList after = Stubs(doc, "Vireo_VMX-88_2");
    EXPECT_EQ(count(before, "IN Hybrid"), 4) << before.join(", ").toStdString();
    EXPECT_EQ(count(after, "IN Hybrid"), 0) << after.join(", ").toStdString();
    EXPECT_EQ(count(after, "OUT Hybrid"), 4) << "the card's rows once, rotated with the rest: "
                                             << after.join(", ").toStdString();
    EXPECT_EQ(count(after, "OUT"), count(before, "IN")) << after.join(", ").toStdString();
    EXPECT_EQ(count(after, "IN"), count(before, "OUT")) << after.join(", ").toStdString();
    // The space stands above the card's first input: one row lower than before.
    const QStringList beforeHybrid = before.filter("IN Hybrid");
    const QStringList afterHybrid = after.filter("OUT Hybrid");
    ASSERT_FALSE(beforeHybrid.isEmpty());
    ASSERT_FALSE(afterHybrid.isEmpty());
    EXPECT_LT(afterHybrid.first().section(' ', 2).toDouble(), beforeHybrid.first().section(' ', 2).toDouble());

    const QMap<QString, QString> a = Attribs(original);
    const QMap<QString, QString> b = Attribs(InsertOf(doc["modelspace"].toArray(), "Vireo_VMX-88_2"));
    EXPECT_EQ(b["HARD OPTION 1"], "VMX-IN-HDBT4");
    EXPECT_EQ(b["POWER"], a["POWER"]) << "the card's power is counted once, as before";
    EXPECT_EQ(b["SYSNAME"], "SW");
}

}  // namespace

}  // namespace test_e2e_device_edits
