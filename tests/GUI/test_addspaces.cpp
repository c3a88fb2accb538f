// The connector spaces dialog driven through its strips: spaces inserted and
// removed, rows moved up, down and across, the sides swapped, the strip columns
// sized and scrolled with the preview. Placing ("New Single Block") is tested
// with the device edits, where there is a drawing.
#include "GUI/addspaces/addspaceleftui.h"
#include "GUI/addspaces/addspacerightui.h"
#include "GUI/addspaces/addspaces.h"
#include "GUI/kuvo/dolvicanvaswidget.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QScrollArea>
#include <QScrollBar>
#include <gtest/gtest.h>

namespace test_addspaces {

namespace {

// Drives the spaces dialog by clicking named buttons on its strips, then checks the input and
// output lists of the device copy it edits. WithLists builds the device, Strips collects one
// side's visible strips in child order, and Press clicks one row's button and then flushes
// deferred deletions. That flush matters because a press can rebuild the strips, and row indexes
// must count only the strips shown after the previous press. Other tests cover the form, rotating,
// exiting, lists the reader refuses, and the scroll coupling between the columns and the preview.
Device WithLists(const char* ins, const char* outs)
{
    Device d;
    d.Manuf = "Acme";
    d.Mod = "MX-4";
    d.Sysname = "SW";
    d.INs = ins;
    d.OUTs = outs;
    return d;
}

// Lets the strips of the last rebuild go, as the event loop would.
void Settle()
{
    // Runs the deletions posted with deleteLater. Without it, findChildren would still return the
    // replaced strips, and a row index could land on a stale widget.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Hidden strips are skipped, so only strips on screen count as rows. Order follows findChildren,
// which the row indexes rely on.
template <typename Strip>
QList<Strip*> Strips(AddSpaces& dialog)
{
    QList<Strip*> shown;
    for (Strip* s : dialog.findChildren<Strip*>())
        if (!s->isHidden())
            shown << s;
    return shown;
}

// Presses a button of the strip of row `row` on the side `left`.
void Press(AddSpaces& dialog, bool left, int row, const char* button)
{
    QWidget* strip = nullptr;
    if (left) {
        const auto strips = Strips<addSpaceLeftUi>(dialog);
        // An ASSERT inside a void helper returns from Press only, so the calling test keeps
        // running after the failure is reported.
        ASSERT_LT(row, strips.size());
        strip = strips.at(row);
    } else {
        const auto strips = Strips<addspacerightui>(dialog);
        ASSERT_LT(row, strips.size());
        strip = strips.at(row);
    }
    // The strips sit in their layout in row order.
    auto* b = strip->findChild<QAbstractButton*>(button);
    ASSERT_NE(b, nullptr) << button;
    // The click is handled at once, so the dialog has edited its device copy before Settle clears
    // the old strips.
    b->click();
    Settle();
}

// One press: `left` picks the input strips (true) or the output strips, `row` indexes the strips
// shown at that moment, and `button` is the button's object name.
struct Step {
    bool left;
    int row;
    const char* button;
};

// One row test: the starting lists, the presses in order, and the lists expected afterwards.
// `name` becomes the gtest case name, so it must hold only letters, digits and underscores.
struct RowCase {
    const char* name;
    const char* ins;
    const char* outs;
    std::vector<Step> steps;
    const char* expectedIns;
    const char* expectedOuts;
};

// Makes gtest print a failing case by its name instead of as raw bytes.
void PrintTo(const RowCase& c, std::ostream* os) { *os << c.name; }

class RowOperationTest : public ::testing::TestWithParam<RowCase> {};

TEST_P(RowOperationTest, StripsEditTheDeviceCopy)
{
    const RowCase& c = GetParam();
    // The dialog works on its own copy of the device, and device() returns that copy with all
    // edits so far.
    AddSpaces dialog(WithLists(c.ins, c.outs), nullptr);
    for (const Step& s : c.steps)
        Press(dialog, s.left, s.row, s.button);
    EXPECT_EQ(dialog.device().INs, c.expectedIns);
    EXPECT_EQ(dialog.device().OUTs, c.expectedOuts);
}

// kIn2 holds one entry of count 2, which the dialog shows as two strips. When edited it is written
// back as two count-1 entries labelled "In 01" and "In 02". Neither list has a closing
// parenthesis, matching the form the dialog writes.
const char* const kIn2 = "VideoD:2_HDMI(In";
const char* const kOut = "AudioA:1_XLR(Out";

// Traces from the cases: plus on row 1 puts a spacer between the two numbered rows, and the
// count-2 entry is written expanded. Up on the top row and plus-then-minus still leave the list
// written expanded. Minus on a connector leaves the text as it was. A row sent right is appended
// after the existing outputs, which is why LeftBringsItBack presses row 1 on the right. In
// OutputSpaceAndRemoval, minus on the output connector (row 1) does nothing, and minus on the
// spacer (row 0) removes it.
INSTANTIATE_TEST_SUITE_P(
    Rows, RowOperationTest,
    ::testing::Values(
        RowCase{"PlusOnSecondOfTwoNumbersBoth", kIn2, kOut, {{true, 1, "plusBtn"}},
                "VideoD:1_HDMI(In 01\\AudioA:1_SPACE(SPACE\\VideoD:1_HDMI(In 02", kOut},
        RowCase{"PlusOnTopThenMinusRestoresTheRows", kIn2, kOut, {{true, 0, "plusBtn"}, {true, 0, "minusBtn"}},
                "VideoD:1_HDMI(In 01\\VideoD:1_HDMI(In 02", kOut},
        RowCase{"PlusOnTopPutsTheSpaceAboveAll", kIn2, kOut, {{true, 0, "plusBtn"}},
                "AudioA:1_SPACE(SPACE\\VideoD:1_HDMI(In 01\\VideoD:1_HDMI(In 02", kOut},
        RowCase{"MinusOnAConnectorRewritesNothing", kIn2, kOut, {{true, 1, "minusBtn"}}, kIn2, kOut},
        RowCase{"UpOnTopOnlyExpands", kIn2, kOut, {{true, 0, "upBtn"}}, "VideoD:1_HDMI(In 01\\VideoD:1_HDMI(In 02",
                kOut},
        RowCase{"DownMovesARowDown", "VideoD:1_HDMI(A\\AudioA:1_XLR(B", kOut, {{true, 0, "downBtn"}},
                "AudioA:1_XLR(B\\VideoD:1_HDMI(A", kOut},
        RowCase{"DownOnTheBottomMovesNothing", "VideoD:1_HDMI(A\\AudioA:1_XLR(B", kOut, {{true, 1, "downBtn"}},
                "VideoD:1_HDMI(A\\AudioA:1_XLR(B", kOut},
        RowCase{"OutputUpSwapsOutputs", kIn2, "AudioA:1_XLR(A\\LAN:1_RJ45(B", {{false, 1, "upBtn"}}, kIn2,
                "LAN:1_RJ45(B\\AudioA:1_XLR(A"},
        RowCase{"OutputSpaceAndRemoval", kIn2, kOut, {{false, 0, "plusBtn"}, {false, 1, "minusBtn"}, {false, 0, "minusBtn"}},
                kIn2, kOut},
        RowCase{"RightOnTheOnlyInputEmptiesTheInputs", "VideoD:1_HDMI(In", kOut, {{true, 0, "rightBtn"}}, "",
                "AudioA:1_XLR(Out\\VideoD:1_HDMI(In"},
        RowCase{"LeftBringsItBack", "VideoD:1_HDMI(In", kOut, {{true, 0, "rightBtn"}, {false, 1, "leftBtn"}},
                "VideoD:1_HDMI(In", "AudioA:1_XLR(Out"},
        RowCase{"ANumberedRowKeepsItsLabelAcross", kIn2, kOut, {{true, 0, "rightBtn"}}, "VideoD:1_HDMI(In 02",
                "AudioA:1_XLR(Out\\VideoD:1_HDMI(In 01"}),
    [](const ::testing::TestParamInfo<RowCase>& info) { return std::string(info.param.name); });

// Two left strips for one count-2 entry, and three right strips for three count-1 entries. Each
// left strip is 160 by 25 and laid out right to left.
TEST(AddSpacesDialog, FormAndStrips)
{
    AddSpaces dialog(WithLists(kIn2, "AudioA:1_XLR(Out\\LAN:1_RJ45(Net\\LAN:1_RJ45(Net2"), nullptr);
    EXPECT_EQ(dialog.objectName(), "AddSpaces");
    EXPECT_EQ(dialog.windowTitle(), "KUVO. Add Spaces");
    EXPECT_EQ(Strips<addSpaceLeftUi>(dialog).size(), 2);
    EXPECT_EQ(Strips<addspacerightui>(dialog).size(), 3);
    const addSpaceLeftUi* left = Strips<addSpaceLeftUi>(dialog).first();
    EXPECT_EQ(left->size(), QSize(160, 25));
    EXPECT_EQ(left->layoutDirection(), Qt::RightToLeft);
    for (const char* name : {"rotateBlockBtn", "singleBlockBtn", "exitBtn"})
        EXPECT_NE(dialog.findChild<QAbstractButton*>(name), nullptr) << name;
}

// With empty outputs, one rotate moves the whole input list to the outputs, giving no left strips
// and two right ones. A second rotate puts everything back.
TEST(AddSpacesDialog, RotateSwapsTheSidesAndTwiceRestoresThem)
{
    AddSpaces dialog(WithLists(kIn2, ""), nullptr);
    dialog.findChild<QAbstractButton*>("rotateBlockBtn")->click();
    Settle();
    EXPECT_EQ(dialog.device().INs, "");
    EXPECT_EQ(dialog.device().OUTs, kIn2);
    EXPECT_EQ(Strips<addSpaceLeftUi>(dialog).size(), 0);
    EXPECT_EQ(Strips<addspacerightui>(dialog).size(), 2);
    dialog.findChild<QAbstractButton*>("rotateBlockBtn")->click();
    Settle();
    EXPECT_EQ(dialog.device().INs, kIn2);
    EXPECT_EQ(dialog.device().OUTs, "");
}

// Exit rejects the dialog even after an edit.
TEST(AddSpacesDialog, ExitDropsTheEdits)
{
    AddSpaces dialog(WithLists(kIn2, kOut), nullptr);
    Press(dialog, true, 0, "plusBtn");
    dialog.findChild<QAbstractButton*>("exitBtn")->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

// A list the connector reader refuses has no rows anyone can edit: moving a row
// across must not rewrite (and so empty) it.
TEST(AddSpacesDialog, ARefusedListIsNeverRewritten)
{
    // A count of 99999 is over the 1024 limit per entry, so the outputs show no rows. The input
    // list stays unchanged too, so the move across is not done halfway.
    const std::string huge = "VideoD:99999_HDMI(In";
    AddSpaces dialog(WithLists("AudioA:1_XLR(Mic", huge.c_str()), nullptr);
    EXPECT_EQ(Strips<addspacerightui>(dialog).size(), 0);
    Press(dialog, true, 0, "rightBtn");
    EXPECT_EQ(dialog.device().OUTs, huge);
    EXPECT_EQ(dialog.device().INs, "AudioA:1_XLR(Mic");
}

// Two lists each within the device cap, over it together: no rows on either
// side, and the preview names the device with the reason.
TEST(AddSpacesDialog, ListsOverTheDeviceCapTogetherHaveNoRows)
{
    // Builds n one-connector entries joined by backslashes. 2048 inputs plus 2049 outputs make
    // 4097, one past the 4096 cap.
    auto entries = [](int n) {
        QStringList list;
        for (int i = 0; i < n; ++i)
            list << QStringLiteral("LAN:1_RJ45(P");
        return list.join(QLatin1Char('\\')).toStdString();
    };
    const std::string ins = entries(2048);
    const std::string outs = entries(2049);
    AddSpaces dialog(WithLists(ins.c_str(), outs.c_str()), nullptr);
    EXPECT_EQ(Strips<addSpaceLeftUi>(dialog).size(), 0);
    EXPECT_EQ(Strips<addspacerightui>(dialog).size(), 0);
    QStringList texts;
    // Gathers every text item in the preview scene, because the refusal is shown there rather than
    // as strips.
    for (QGraphicsItem* item : dialog.findChild<DolviCanvasWidget*>()->scene->items())
        if (auto* text = dynamic_cast<QGraphicsTextItem*>(item))
            texts << text->toPlainText();
    EXPECT_TRUE(texts.join(" ").contains("more than 4096")) << texts.join(" | ").toStdString();
}

TEST(AddSpacesDialog, ColumnsShowWhatFitsAndFollowThePreview)
{
    // Thirty inputs against two outputs. Both contents get a minimum height of 780, so the shorter
    // column is sized to the longer side.
    AddSpaces dialog(WithLists("VideoD:30_HDMI(In", "AudioA:2_XLR(Out"), nullptr);
    dialog.show();
    QCoreApplication::processEvents();
    auto* leftContent = dialog.findChild<QWidget*>("verticalLayoutWidget");
    auto* rightContent = dialog.findChild<QWidget*>("verticalLayoutWidget_2");
    ASSERT_NE(leftContent, nullptr);
    EXPECT_EQ(leftContent->minimumHeight(), 780);
    EXPECT_EQ(rightContent->minimumHeight(), 780);

    // Only the dialog's own two column areas are direct children, so scroll areas deeper in the
    // tree are kept out.
    QList<QScrollArea*> areas = dialog.findChildren<QScrollArea*>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(areas.size(), 2);
    auto* canvas = dialog.findChild<DolviCanvasWidget*>("DolviCanvas");
    const QRect g = canvas->geometry();
    for (QScrollArea* area : areas) {
        EXPECT_EQ(area->height(), 513);
        EXPECT_EQ(area->width(), 180);
        // Both columns are centred on the canvas in height: top offset (551 - 513) / 2 = 19.
        EXPECT_EQ(area->y(), g.top() + (551 - 513) / 2);
    }
    // The left column is the area that starts left of the canvas. With width 180 it ends at
    // g.left() - 4. QRect::right() is the last pixel, so the right column starts 3 pixels past the
    // canvas edge.
    QScrollArea* left = areas[0]->x() < g.left() ? areas[0] : areas[1];
    QScrollArea* right = left == areas[0] ? areas[1] : areas[0];
    EXPECT_EQ(left->x(), g.left() - 184);
    EXPECT_EQ(right->x(), g.right() + 4);

    QScrollBar* preview = canvas->view->verticalScrollBar();
    // Thirty rows make the preview scrollable; without that, the coupling below would prove
    // nothing.
    ASSERT_LT(preview->minimum(), preview->maximum());
    // Only the ends are checked: the preview at its maximum drives both columns to theirs, and the
    // left column has real range to scroll.
    preview->setValue(preview->maximum());
    EXPECT_EQ(left->verticalScrollBar()->value(), left->verticalScrollBar()->maximum());
    EXPECT_EQ(right->verticalScrollBar()->value(), right->verticalScrollBar()->maximum());
    EXPECT_GT(left->verticalScrollBar()->maximum(), 0);

    // A rebuild couples the bars again without piling up connections.
    Press(dialog, true, 0, "upBtn");
    preview->setValue(preview->minimum());
    EXPECT_EQ(left->verticalScrollBar()->value(), 0);
}

}  // namespace

}  // namespace test_addspaces
