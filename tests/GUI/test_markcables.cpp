// The cable-marking window: what a new window shows, the feather fields'
// validation, the two-lines box and the default values, the next free start
// number (counters of any length), the shape and label buttons handing the
// form to the marking operations while the window is hidden, a refused
// pattern, and the command that opens the window.
#include "Classes/AutoCAD/DrawingScopes.h"
#include "Classes/AutoCAD/XDataClass.h"
#include "Classes/CableList/CableListMethods.h"
#include "Classes/Cables/CableNumbers.h"
#include "GUI/appsettings.h"
#include "GUI/markcables/markcables.h"
#include "core/CommandGuard.h"
#include "core/CommandTable.h"

#include "cablefixtures.h"
#include "modalwatch.h"
#include "widgetfind.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

namespace test_markcables {

using namespace cables;

namespace {

using dolvi::fixtures::Child;
using dolvi::fixtures::Click;

// Types into a feather field and leaves it, as the user does.
void Enter(QWidget* window, const char* field, const QString& text)
{
    QLineEdit* edit = Child<QLineEdit>(window, field);
    edit->setText(text);
    // setText alone does not emit editingFinished; Qt emits that signal only on Return or when
    // focus is lost. Emitting it here runs the field's check and storing as leaving the field
    // would.
    Q_EMIT edit->editingFinished();
}

// A cable-number text carrying a report record, as marking leaves one.
void AddCableNumber(AcDbDatabase* db, const QString& number)
{
    TestLock lock;
    // The text is placed under a document lock, and the report record is attached under the report
    // application's name. This is how the drawing's cable numbers become visible to the next-free
    // search.
    const AcDbObjectId id = addMText(db, P(0, 100), number);
    XDataClass().AttachXDataToObject(id, number.toStdWString(), L"A|HDMI|1||Hall|M", L"B|HDMI|2||Hall|M",
                                     XDataClass::kCableReportApp);
}

}  // namespace

// ---------------------------------------------------------------- a new window

TEST(MarkCablesWindow, NewWindowShowsTheFormDefaultsAndTheStoredOptions)
{
    {
        MarkCables w;
        EXPECT_EQ(w.objectName(), "MarkCables");
        EXPECT_EQ(w.windowTitle(), "DOLVI. Mark Cables");
        // Minimum and maximum are equal, so the window has one fixed size.
        EXPECT_EQ(w.minimumSize(), QSize(800, 530));
        EXPECT_EQ(w.maximumSize(), QSize(800, 530));
        QSpinBox* start = Child<QSpinBox>(&w, "StartNumber_TextBox_2");
        EXPECT_EQ(start->value(), 0);
        EXPECT_EQ(start->minimum(), 0);
        // The upper bound matches the largest start number that the next-free search may propose.
        EXPECT_EQ(start->maximum(), 999999) << "room beyond any counter the next-free search proposes";
        EXPECT_TRUE(Child<QRadioButton>(&w, "OUT_RBTN_2")->isChecked());
        EXPECT_TRUE(Child<QCheckBox>(&w, "CheckForDuplicatesCheckbox_2")->isChecked());
        // Nothing stored: the settings' defaults, not the "Default Values".
        EXPECT_EQ(Child<QLineEdit>(&w, "FeatherHeightTextBox")->text(), "6.4");
        EXPECT_EQ(Child<QLineEdit>(&w, "FeatherLegWidthTextBox")->text(), "25");
        EXPECT_FALSE(Child<QCheckBox>(&w, "TextInTwoLinesCheckBox")->isChecked());
        for (const char* picture : {"label_17", "label_18", "label_19", "label_20"}) {
            const QLabel* label = Child<QLabel>(&w, picture);
            // The four picture labels must have their images loaded.
            EXPECT_FALSE(label->pixmap().isNull()) << picture;
        }
        const QStringList buttons = {Child<QPushButton>(&w, "ARR_OK_2")->text(),
                                     Child<QPushButton>(&w, "OK_BTN_2")->text(),
                                     Child<QPushButton>(&w, "RectanglesButton_2")->text(),
                                     Child<QPushButton>(&w, "ChamferedRectanglesButton_2")->text()};
        EXPECT_EQ(buttons, (QStringList{"Arrows", "Feathers", "Rectangles", "Hexagons"}));
    }
    // The options are stored only after the first window is gone. The second window must read them
    // when it is built.
    AppSettings settings;
    settings.setFeatherHeight(7.5);
    settings.setFeatherLegWidth(1234567);
    settings.setTwoLinesInText(true);
    MarkCables w;
    EXPECT_EQ(Child<QLineEdit>(&w, "FeatherHeightTextBox")->text(), "7.5");
    // A stored 1234567 is shown with six significant digits. This matches QString::number's
    // default 'g' format for doubles.
    EXPECT_EQ(Child<QLineEdit>(&w, "FeatherLegWidthTextBox")->text(), "1.23457e+06");
    EXPECT_TRUE(Child<QCheckBox>(&w, "TextInTwoLinesCheckBox")->isChecked());
}

// ---------------------------------------------------------------- feather fields

struct FieldCase {
    const char* name;
    const char* field;
    const char* typed;
    const char* shown;
    double stored;
};

void PrintTo(const FieldCase& c, std::ostream* os)
{
    *os << c.name;
}

// An input that does not read as a finite number, or that falls below the minimum, is replaced by
// the minimum (3.2 for the height, 25 for the leg width). The previous value is not kept. A
// decimal comma does not read, so "3,5" gives 3.2. Surrounding blanks are trimmed, and "1e3" reads
// as 1000.
const FieldCase kFields[] = {
    {"HeightBelowMinimum", "FeatherHeightTextBox", "2", "3.2", 3.2},
    {"HeightNotANumber", "FeatherHeightTextBox", "abc", "3.2", 3.2},
    {"HeightWithDecimalComma", "FeatherHeightTextBox", "3,5", "3.2", 3.2},
    {"HeightEmpty", "FeatherHeightTextBox", "", "3.2", 3.2},
    {"HeightInfinite", "FeatherHeightTextBox", "inf", "3.2", 3.2},
    {"HeightKeptAsTyped", "FeatherHeightTextBox", "7.25", "7.25", 7.25},
    {"HeightBlanksAround", "FeatherHeightTextBox", " 8 ", "8", 8},
    {"HeightExponent", "FeatherHeightTextBox", "1e3", "1000", 1000},
    {"HeightSixSignificantDigits", "FeatherHeightTextBox", "1234567", "1.23457e+06", 1234567},
    {"LegWidthBelowMinimum", "FeatherLegWidthTextBox", "24.9", "25", 25},
    {"LegWidthKept", "FeatherLegWidthTextBox", "30", "30", 30},
};

class FeatherField : public ::testing::TestWithParam<FieldCase> {};

TEST_P(FeatherField, ShowsAndStoresANumberOfAtLeastTheMinimum)
{
    const FieldCase& c = GetParam();
    MarkCables w;
    Enter(&w, c.field, c.typed);
    EXPECT_EQ(Child<QLineEdit>(&w, c.field)->text(), c.shown);
    AppSettings settings;
    const bool height = QString(c.field) == "FeatherHeightTextBox";
    // A fresh AppSettings reads back what leaving the field stored. This shows the value is
    // written as soon as editing finishes.
    EXPECT_DOUBLE_EQ(height ? settings.FeatherHeight() : settings.FeatherLegWidth(), c.stored);
}

INSTANTIATE_TEST_SUITE_P(Fields, FeatherField, ::testing::ValuesIn(kFields),
                         [](const ::testing::TestParamInfo<FieldCase>& info) { return std::string(info.param.name); });

TEST(MarkCablesWindow, TwoLinesBoxAndDefaultValuesStoreAtOnce)
{
    MarkCables w;
    AppSettings settings;
    Child<QCheckBox>(&w, "TextInTwoLinesCheckBox")->setChecked(true);
    // Checking the box stores the option at once; no button has to be pressed.
    EXPECT_TRUE(settings.TwoLinesInText());
    Enter(&w, "FeatherHeightTextBox", "9");
    Enter(&w, "FeatherLegWidthTextBox", "40");

    Click(&w, "defaultValuesBtn");
    // "Default Values" resets the fields to the two minimums, 3.2 and 25, and stores them. A
    // window with nothing stored shows 6.4 for the height instead.
    EXPECT_EQ(Child<QLineEdit>(&w, "FeatherHeightTextBox")->text(), "3.2");
    EXPECT_EQ(Child<QLineEdit>(&w, "FeatherLegWidthTextBox")->text(), "25");
    EXPECT_FALSE(Child<QCheckBox>(&w, "TextInTwoLinesCheckBox")->isChecked());
    EXPECT_DOUBLE_EQ(settings.FeatherHeight(), 3.2);
    EXPECT_DOUBLE_EQ(settings.FeatherLegWidth(), 25);
    EXPECT_FALSE(settings.TwoLinesInText());
}

// ---------------------------------------------------------------- next free number

struct NextCase {
    const char* name;
    QStringList numbers;
    const char* prefix;
    const char* suffix;
    qlonglong next;
};

void PrintTo(const NextCase& c, std::ostream* os)
{
    *os << c.name;
}

// The counter counts only when the prefix matches exactly, case included, and literally: "A.B"
// does not match "AxB05". The suffix must match too, and everything between them must be digits,
// so "CC200" is not counted for "C". Padded counters read as decimal: "C08" and "C09" give 10.
// With an empty pattern only all-digit numbers count, so 7 and 12 give 13. With nothing matching,
// the answer is 1.
const NextCase kNext[] = {
    {"NoCables", {}, "C", "", 1},
    {"AfterC9", {"C9"}, "C", "", 10},
    {"AfterC10", {"C9", "C10"}, "C", "", 11},
    {"AfterC99", {"C99"}, "C", "", 100},
    // Three digits count too: after C100 the proposal is never 100 again.
    {"AfterC100", {"C99", "C100"}, "C", "", 101},
    {"OtherCaseAndLongerCountersOfAnotherPrefix", {"C07", "C12", "C100", "c20", "CC200"}, "C", "", 101},
    {"OtherCaseOnly", {"c20"}, "C", "", 1},
    {"PaddedLabels", {"C08", "C09"}, "C", "", 10},
    {"PrefixMatchesLiterally", {"AxB05", "A.B03"}, "A.B", "", 4},
    {"SuffixMustMatch", {"C08-A", "C10-A", "C11"}, "C", "-A", 11},
    {"EmptyPattern", {"7", "C9", "12"}, "", "", 13},
};

class NextFree : public ::testing::TestWithParam<NextCase> {};

TEST_P(NextFree, OneMoreThanTheLargestMatchingCounter)
{
    const NextCase& c = GetParam();
    QList<CableItem> cables;
    for (const QString& n : c.numbers) {
        CableItem item;
        item.CableNumber = n;
        cables << item;
    }
    // Only the cable number of each item is filled in, since that is all the search reads.
    EXPECT_EQ(CableNumbers::NextFreeNumber(cables, c.prefix, c.suffix), c.next);
}

INSTANTIATE_TEST_SUITE_P(Numbers, NextFree, ::testing::ValuesIn(kNext),
                         [](const ::testing::TestParamInfo<NextCase>& info) { return std::string(info.param.name); });

// At the window's largest start number the count stops instead of wrapping;
// counters past it (even past 64 bits) are left out.
struct NextLimitCase {
    const char* name;
    QStringList numbers;
    std::optional<qlonglong> next;
};

void PrintTo(const NextLimitCase& c, std::ostream* os)
{
    *os << c.name;
}

class NextFreeLimit : public ::testing::TestWithParam<NextLimitCase> {};

TEST_P(NextFreeLimit, NeverWrapsNorPassesTheWindowsLargestNumber)
{
    QList<CableItem> cables;
    for (const QString& n : GetParam().numbers) {
        CableItem item;
        item.CableNumber = n;
        cables << item;
    }
    EXPECT_EQ(CableNumbers::NextFreeNumber(cables, "C", ""), GetParam().next);
}

INSTANTIATE_TEST_SUITE_P(
    Numbers, NextFreeLimit,
    ::testing::Values(NextLimitCase{"OneBelowTheLargest", {"C999998"}, 999999},
                      NextLimitCase{"TheLargest", {"C999999", "C5"}, std::nullopt},
                      NextLimitCase{"OnePastTheLargest", {"C1000000", "C7"}, 8},
                      NextLimitCase{"TheLargest64BitNumber", {"C9223372036854775807"}, 1},
                      NextLimitCase{"PastThe64BitRange", {"C99999999999999999999", "C3"}, 4}),
    [](const ::testing::TestParamInfo<NextLimitCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- buttons

// Records whether the window was visible when the operation first asked.
class WatchingInput : public hostsdk::InputSource {
public:
    // A QPointer is used so that a window destroyed before the first prompt reads as not visible
    // instead of dangling.
    explicit WatchingInput(QWidget* window) : window_(window) {}
    hostsdk::InputAnswer next(const hostsdk::InputRequest& request) override
    {
        if (!asked) {
            asked = true;
            visibleAtFirstPrompt = window_ && window_->isVisible();
        }
        // Only the first request is recorded; every request, that one included, is passed on to
        // the shared scripted input.
        return hostsdk::testing::input().next(request);
    }
    bool asked = false;
    bool visibleAtFirstPrompt = true;

private:
    QPointer<QWidget> window_;
};

class MarkCablesDrawing : public BlankDrawingTest {
protected:
    void BothPasses()
    {
        // Queues two rounds of point, corner and Enter on the scripted input: one round around x
        // 19 to 30, the other around x 70 to 81.
        input().point(P(19, -30)).corner(P(30, 0)).enter();
        input().point(P(70, -30)).corner(P(81, 0)).enter();
    }
};

TEST_F(MarkCablesDrawing, GetFirstAvailableReadsTheDrawing)
{
    for (const char* n : {"W9", "W99", "W100", "w500"})
        AddCableNumber(db, n);
    MarkCables w;
    Child<QLineEdit>(&w, "FirstPart_TextBox_2")->setText("W");
    Click(&w, "GetFirstAvailbaleButton_2");
    // W100 is the largest matching counter, so 101 is proposed. The lowercase w500 does not match
    // the prefix "W".
    EXPECT_EQ(Child<QSpinBox>(&w, "StartNumber_TextBox_2")->value(), 101);
}

// The window's largest start number is the limit of "Get First Available":
// past it the window says so and keeps its number; a number past 64 bits in
// the drawing never makes it propose 0.
TEST_F(MarkCablesDrawing, GetFirstAvailableStopsAtTheWindowsLargestNumber)
{
    AddCableNumber(db, "C9223372036854775807");
    {
        MarkCables w;
        EXPECT_EQ(Child<QSpinBox>(&w, "StartNumber_TextBox_2")->maximum(), CableNumbers::kMaxStartNumber);
        Child<QLineEdit>(&w, "FirstPart_TextBox_2")->setText("C");
        Click(&w, "GetFirstAvailbaleButton_2");
        // The largest 64-bit counter lies past the window's maximum, so it is skipped and 1 is
        // proposed.
        EXPECT_EQ(Child<QSpinBox>(&w, "StartNumber_TextBox_2")->value(), 1);
    }
    AddCableNumber(db, "C999999");
    dolvi::fixtures::ModalWatcher boxes;
    MarkCables w;
    Child<QLineEdit>(&w, "FirstPart_TextBox_2")->setText("C");
    Child<QSpinBox>(&w, "StartNumber_TextBox_2")->setValue(12);
    Click(&w, "GetFirstAvailbaleButton_2");
    // Once C999999 is drawn, no number is left. A message box says so, and the value typed before
    // is kept.
    EXPECT_EQ(boxes.texts(), QStringList{"No free cable number up to 999999."});
    EXPECT_EQ(Child<QSpinBox>(&w, "StartNumber_TextBox_2")->value(), 12);
}

// Each shape button hands its shape and the pattern to feather marking while
// the window is hidden; the output end's shape tells which shape was drawn by
// the step from vertex 1 to vertex 2 of its outline.
struct ButtonCase {
    const char* name;
    const char* button;
    double step;  // vertex 2 x minus vertex 1 x at an outgoing end towards +X
    bool labelled;
};

void PrintTo(const ButtonCase& c, std::ostream* os)
{
    *os << c.name;
}

const ButtonCase kButtons[] = {
    {"Arrows", "ARR_OK_2", -1.6, false},
    {"Feathers", "OK_BTN_2", -1.6, true},
    {"Rectangles", "RectanglesButton_2", 0.0, true},
    {"Hexagons", "ChamferedRectanglesButton_2", 1.6, true},
};

class ShapeButton : public MarkCablesDrawing, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(ShapeButton, MarksWithItsShapeWhileTheWindowIsHidden)
{
    const ButtonCase& c = GetParam();
    PlaceDevices(db, 1, 1);
    MarkCables w;
    w.show();
    Child<QLineEdit>(&w, "FirstPart_TextBox_2")->setText("W");
    Child<QSpinBox>(&w, "StartNumber_TextBox_2")->setValue(5);
    Child<QLineEdit>(&w, "Suffix_TextBox_2")->setText("/x");
    BothPasses();
    WatchingInput watch(&w);
    // The watcher only sees the prompts between these two calls. Resetting the source to nullptr
    // afterwards stops it from outliving this window.
    hostsdk::setInputSource(&watch);
    Click(&w, c.button);
    hostsdk::setInputSource(nullptr);

    EXPECT_TRUE(watch.asked);
    // The window is hidden while the operation prompts, and visible again once marking ends.
    EXPECT_FALSE(watch.visibleAtFirstPrompt);
    EXPECT_TRUE(w.isVisible());
    ASSERT_EQ(Cables().size(), 1);
    // Prefix "W", start 5 and suffix "/x" join to "W5/x" for the one cable marked.
    EXPECT_EQ(Cables()[0].CableNumber, "W5/x");
    const std::vector<AcDbObjectId> shapes = IdsOf<AcDbPolyline>(db);
    ASSERT_EQ(shapes.size(), 2u);
    const std::vector<AcGePoint2d> outline = Vertices(shapes[0]);
    // The first polyline is taken as the output end's outline. Its step from vertex 1 to vertex 2
    // tells the shapes apart, as kButtons lists.
    EXPECT_NEAR(outline[2].x - outline[1].x, c.step, 1e-9);
    // The labelled shapes add two texts to the two number texts; arrows add none.
    EXPECT_EQ(IdsOf<AcDbMText>(db).size(), c.labelled ? 4u : 2u);
    // No document lock may be left held once the button returns.
    EXPECT_EQ(hostsdk::testing::lockDepth(doc), 0);
}

INSTANTIATE_TEST_SUITE_P(Buttons, ShapeButton, ::testing::ValuesIn(kButtons),
                         [](const ::testing::TestParamInfo<ButtonCase>& info) { return std::string(info.param.name); });

// "Choose Reference Block" numbers drawn cables; "IN" makes the reference block
// every cable's in end.
TEST_F(MarkCablesDrawing, ReferenceBlockButtonLabelsDrawnCables)
{
    const Devices devices = PlaceDevices(db, 1, 1);
    auto polyline = std::make_unique<AcDbPolyline>();
    polyline->addVertexAt(0, AcGePoint2d(22, -6));
    polyline->addVertexAt(1, AcGePoint2d(78, -6));
    AcDbObjectId cable;
    {
        TestLock lock;
        // Model space is opened for write only under a document lock. After appending, release and
        // close hand the polyline over to the database.
        auto space = DrawingScopes::OpenModelSpace(db, AcDb::kForWrite);
        space->appendAcDbEntity(cable, polyline.get());
        polyline.release()->close();
    }
    MarkCables w;
    w.show();
    Child<QLineEdit>(&w, "FirstPart_TextBox_2")->setText("L");
    Child<QSpinBox>(&w, "StartNumber_TextBox_2")->setValue(3);
    Click(&w, "IN_RBTN_2");
    // The reference block is picked first and the drawn cable second. This is the order the "OK_2"
    // operation asks for them.
    input().pick(devices.source).pick(cable);
    Click(&w, "OK_2");
    EXPECT_TRUE(w.isVisible());
    ASSERT_EQ(Cables().size(), 1);
    // Start 3 appears as "03" here, while the feather marking above gave "W5/x" unpadded.
    EXPECT_EQ(Cables()[0].CableNumber, "L03");
    EXPECT_EQ(Cables()[0].SysnameIn, "SRC") << "the reference block is the in end";
}

// A "|" in prefix or suffix would shift the stored record's fields: the window
// says so and starts nothing.
TEST_F(MarkCablesDrawing, PatternHoldingABarIsRefusedWithAMessage)
{
    PlaceDevices(db, 1, 1);
    MarkCables w;
    w.show();
    for (const char* button : {"OK_BTN_2", "OK_2"}) {
        SCOPED_TRACE(button);
        Child<QLineEdit>(&w, "Suffix_TextBox_2")->setText("a|b");
        ModalWatcher boxes;
        Click(&w, button);
        EXPECT_EQ(boxes.titles(), QStringList{"Character not allowed"});
        EXPECT_TRUE(boxes.texts().value(0).contains("\"|\""));
        // An empty prompt log shows that the refusal came before any prompt was issued.
        EXPECT_TRUE(hostsdk::promptLog().empty());
        EXPECT_TRUE(w.isVisible());
    }
}

// ---------------------------------------------------------------- the command

TEST_F(MarkCablesDrawing, CommandOpensANewModelessWindowEachRun)
{
    initApp();
    ASSERT_TRUE(hostsdk::testing::runCommand("MarkCables"));
    // Both spellings run the command, and each run opens its own window.
    ASSERT_TRUE(hostsdk::testing::runCommand("markcables"));
    ASSERT_NO_FATAL_FAILURE(dolvi::fixtures::ExpectModelessWindows<MarkCables>(2));
    unloadApp();
    // Unloading the application leaves no command window counted as open.
    EXPECT_EQ(CommandWindows::OpenCount(), 0);
}

}  // namespace test_markcables
