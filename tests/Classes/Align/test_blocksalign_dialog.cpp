// The alignment dialog and its command: the choices it shows and stores, the
// distances it refuses, that it is gone before the prompts start, and that the
// command opens a new modeless dialog on every run.
#include "GUI/appsettings.h"
#include "GUI/blocksalign/blocksalign.h"
#include "core/CommandGuard.h"
#include "core/CommandTable.h"
#include "core/Commands.h"
#include "align_support.h"
#include "modalwatch.h"
#include "widgetfind.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <optional>
#include <stdexcept>

namespace test_blocksalign_dialog {

namespace {

using namespace aligntest;

constexpr double kEps = 1e-9;

using dolvi::fixtures::ModalWatcher;

// The four controls the tests drive, looked up by object name and type; findChild gives null when
// no such widget exists, so DialogShowTest asserts all four before using any of them.
struct Form {
    QRadioButton* vertical;
    QRadioButton* horizontal;
    QLineEdit* distance;
    QPushButton* ok;
};

// findChild searches the dialog's whole subtree by default, so the controls are found even inside
// nested layouts or group boxes.
Form FormOf(QWidget* dialog)
{
    return {dialog->findChild<QRadioButton*>("VerticalRbtn"), dialog->findChild<QRadioButton*>("HorizontalRbtn"),
            dialog->findChild<QLineEdit*>("DistanceLineEdit"), dialog->findChild<QPushButton*>("SubmitBtn")};
}

// ---- what the dialog shows

struct ShowCase {
    const char* name;
    // std::nullopt leaves the setting unwritten for the case; the Defaults row expects Horizontal
    // and a distance of 20 when neither is written.
    std::optional<QString> alignType;
    std::optional<double> alignDistance;
    // The vertical button is checked against the opposite value, so exactly one of the two buttons
    // must be on.
    bool horizontalChecked;
    // The distance is shown with six significant digits: 12.5 as "12.5", 20.0 as "20", 1234567 as
    // "1.23457e+06" and 1/3 as "0.333333".
    const char* distanceText;
};

// Failure messages name the case rather than dumping its bytes.
void PrintTo(const ShowCase& c, std::ostream* os) { *os << c.name; }

// No drawing fixture: building the dialog and reading its first state needs no document.
class DialogShowTest : public ::testing::TestWithParam<ShowCase> {};

TEST_P(DialogShowTest, ShowsTheStoredChoices)
{
    const ShowCase& c = GetParam();
    AppSettings settings;
    if (c.alignType)
        settings.setAlignType(*c.alignType);
    if (c.alignDistance)
        settings.setAlignDistance(*c.alignDistance);

    // Never shown; only the state the constructor sets from the settings written above is read.
    BlocksAlign dialog(nullptr);
    const Form form = FormOf(&dialog);
    ASSERT_TRUE(form.vertical && form.horizontal && form.distance && form.ok);

    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("DOLVI Blocks Alignment"));
    EXPECT_EQ(form.horizontal->isChecked(), c.horizontalChecked);
    EXPECT_NE(form.vertical->isChecked(), c.horizontalChecked);
    EXPECT_EQ(form.distance->text(), QString::fromUtf8(c.distanceText));
}

// The OnlyExactHorizontal row pins a case-sensitive match: a stored "horizontal" leaves the
// vertical button checked.
INSTANTIATE_TEST_SUITE_P(
    Settings, DialogShowTest,
    ::testing::Values(ShowCase{"Defaults", std::nullopt, std::nullopt, true, "20"},
                      ShowCase{"Vertical", QString("Vertical"), 12.5, false, "12.5"},
                      ShowCase{"OnlyExactHorizontal", QString("horizontal"), 20.0, false, "20"},
                      ShowCase{"SixSignificantDigits", QString("Horizontal"), 1234567.0, true, "1.23457e+06"},
                      ShowCase{"Third", QString("Horizontal"), 1.0 / 3.0, true, "0.333333"}),
    [](const ::testing::TestParamInfo<ShowCase>& info) { return std::string(info.param.name); });

// ---- OK

// Answers the prompts from the scripted queue and notes whether the dialog was
// still on screen when the first prompt came.
class WatchingInput : public hostsdk::InputSource {
public:
    // QPointer turns null once the dialog is deleted, so a dialog already destroyed at the first
    // prompt reads as null instead of dangling.
    explicit WatchingInput(QPointer<QWidget> dialog) : dialog_(std::move(dialog)) {}
    // Every request goes on to the scripted queue unchanged; only the first also records whether
    // the dialog is still on screen.
    hostsdk::InputAnswer next(const hostsdk::InputRequest& request) override
    {
        if (!asked) {
            asked = true;
            // A deleted dialog counts as not visible.
            dialogVisibleAtFirstPrompt = !dialog_.isNull() && dialog_->isVisible();
        }
        return hostsdk::scriptedInput().next(request);
    }
    bool asked = false;
    bool dialogVisibleAtFirstPrompt = false;

private:
    QPointer<QWidget> dialog_;
};

// gap is the expected space from the reference's edge; the rows show it as the distance plus 16
// horizontally and plus 2 vertically, e.g. 20 gives 36 and 12.5 gives 14.5.
struct SubmitCase {
    const char* name;
    bool horizontal;
    const char* text;
    double storedDistance;
    double gap;
};

// Failure messages name the case rather than dumping its bytes.
void PrintTo(const SubmitCase& c, std::ostream* os) { *os << c.name; }

// Needs the drawing fixture because OK runs the aligner on the current document.
class DialogSubmitTest : public EmptyLibraryDrawingTest, public ::testing::WithParamInterface<SubmitCase> {};

TEST_P(DialogSubmitTest, StoresClosesThenAligns)
{
    const SubmitCase& c = GetParam();
    const AcDbObjectId refId = Place(Device("A", 16, 2, 1), AcGePoint3d(0, 0, 0));
    const AcDbObjectId blockId = Place(Device("B", 16, 2, 1), AcGePoint3d(300, 200, 0));
    // Answers for the aligner's prompts: A as reference, B as the block to align, then Enter to
    // end the selection.
    hostsdk::testing::input().pick(refId).pick(std::vector<AcDbObjectId>{blockId}).enter();

    // Deleted on close, so the QPointer is how the test learns the dialog was destroyed.
    QPointer<BlocksAlign> dialog = new BlocksAlign(nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    // Installed before the click, so every prompt the aligner asks from OK passes through the
    // watcher.
    WatchingInput watch{QPointer<QWidget>(dialog.data())};
    hostsdk::setInputSource(&watch);
    const Form form = FormOf(dialog);
    (c.horizontal ? form.horizontal : form.vertical)->setChecked(true);
    form.distance->setText(QString::fromUtf8(c.text));

    // The whole run, storing, closing and the aligner's prompts, happens inside this call.
    form.ok->click();
    // Unhooked before the watcher, a local, goes out of scope.
    hostsdk::setInputSource(nullptr);
    // A widget closed with WA_DeleteOnClose is deleted by a posted DeferredDelete event; without
    // flushing it here the QPointer would still be non-null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    EXPECT_TRUE(dialog.isNull());
    EXPECT_TRUE(watch.asked);
    EXPECT_FALSE(watch.dialogVisibleAtFirstPrompt);
    AppSettings settings;
    EXPECT_EQ(settings.alignType(), c.horizontal ? QStringLiteral("Horizontal") : QStringLiteral("Vertical"));
    EXPECT_NEAR(settings.alignDistance(), c.storedDistance, kEps);
    // Reference: right border at x 16, bottom border end at y -14; stub ends at x -22.
    const AcGePoint3d at = PositionOf(blockId);
    // Horizontal: x is 16 plus the gap with y level, e.g. 20 gives x 52; vertical: y is -14 minus
    // the gap with x level, e.g. -1 gives y -15.
    if (c.horizontal) {
        EXPECT_NEAR(at.x, 16 + c.gap, kEps);
        EXPECT_NEAR(at.y, 0, kEps);
    } else {
        EXPECT_NEAR(at.x, 0, kEps);
        EXPECT_NEAR(at.y, -14 - c.gap, kEps);
    }
}

// Blanks around the number are accepted, and a negative distance still moves the block, with a gap
// of 1.
INSTANTIATE_TEST_SUITE_P(
    Distances, DialogSubmitTest,
    ::testing::Values(SubmitCase{"HorizontalTwenty", true, "20", 20, 36},
                      SubmitCase{"VerticalDecimalPoint", false, "12.5", 12.5, 14.5},
                      SubmitCase{"BlanksAround", true, "  7 ", 7, 23},
                      SubmitCase{"NegativeTightensTheGap", false, "-1", -1, 1}),
    [](const ::testing::TestParamInfo<SubmitCase>& info) { return std::string(info.param.name); });

// A distance that is not a number would have become 0 without a word: the user
// is told, the dialog stays open, nothing is stored and nothing is asked.
struct RefuseCase {
    const char* name;
    const char* text;
};

// Failure messages name the case rather than dumping its bytes.
void PrintTo(const RefuseCase& c, std::ostream* os) { *os << c.name; }

class DialogRefuseTest : public EmptyLibraryDrawingTest, public ::testing::WithParamInterface<RefuseCase> {};

TEST_P(DialogRefuseTest, KeepsTheDialogAndTheSettings)
{
    AppSettings settings;
    // Stored values differ from what the form is set to below, so any save would show in the
    // checks at the end.
    settings.setAlignType("Horizontal");
    settings.setAlignDistance(33);
    // Created before the click, so the box OK brings up is recorded; exactly one is expected.
    ModalWatcher closer;

    BlocksAlign dialog(nullptr);
    dialog.show();
    const Form form = FormOf(&dialog);
    form.vertical->setChecked(true);
    form.distance->setText(QString::fromUtf8(GetParam().text));
    form.ok->click();

    ASSERT_EQ(closer.texts().size(), 1);
    EXPECT_TRUE(closer.texts().front().contains("decimal point")) << closer.texts().front().toStdString();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(settings.alignType(), QStringLiteral("Horizontal"));
    EXPECT_EQ(settings.alignDistance(), 33.0);
    EXPECT_TRUE(hostsdk::promptLog().empty());
}

// Text the field cannot take as a finite number is refused: a decimal comma, words, an empty
// field, nan and inf.
INSTANTIATE_TEST_SUITE_P(
    Texts, DialogRefuseTest,
    ::testing::Values(RefuseCase{"DecimalComma", "12,5"}, RefuseCase{"Word", "twenty"}, RefuseCase{"Empty", ""},
                      RefuseCase{"NotANumber", "nan"}, RefuseCase{"Infinite", "inf"}),
    [](const ::testing::TestParamInfo<RefuseCase>& info) { return std::string(info.param.name); });

// An operation that throws half-way (here: the input gives out at a prompt)
// ends in the command guard's error box, with the lock and the selection given
// back and nothing moved.
class ThrowingInput : public hostsdk::InputSource {
public:
    // throwAt counts from 1: requests before it go to the scripted queue, that one throws.
    explicit ThrowingInput(int throwAt) : throwAt_(throwAt) {}
    hostsdk::InputAnswer next(const hostsdk::InputRequest& request) override
    {
        // The count is raised before the comparison, so a throwAt of 1 throws at the very first
        // prompt.
        if (++asked_ == throwAt_)
            throw std::runtime_error("input device lost");
        return hostsdk::scriptedInput().next(request);
    }

private:
    int throwAt_;
    int asked_ = 0;
};

struct ThrowCase {
    const char* name;
    int throwAtPrompt;
};
// Failure messages name the case rather than dumping its bytes.
void PrintTo(const ThrowCase& c, std::ostream* os) { *os << c.name; }

class DialogThrowTest : public EmptyLibraryDrawingTest, public ::testing::WithParamInterface<ThrowCase> {};

TEST_P(DialogThrowTest, ErrorBoxAndEverythingReleased)
{
    const AcDbObjectId refId = Place(Device("A", 16, 2, 1), AcGePoint3d(0, 0, 0));
    const AcDbObjectId blockId = Place(Device("B", 16, 2, 1), AcGePoint3d(300, 200, 0));
    // The answers are only reached for requests before the one that throws.
    hostsdk::testing::input().pick(refId).pick(std::vector<AcDbObjectId>{blockId}).enter();
    ThrowingInput throwing(GetParam().throwAtPrompt);
    hostsdk::setInputSource(&throwing);
    ModalWatcher boxes;

    BlocksAlign dialog(nullptr);
    dialog.show();
    // The exception must not leave click; it ends in the error box checked below.
    EXPECT_NO_THROW(FormOf(&dialog).ok->click());
    hostsdk::setInputSource(nullptr);

    ASSERT_EQ(boxes.titles().size(), 1);
    EXPECT_EQ(boxes.titles().front(), QStringLiteral("DOLVIBlocksAlign Error"));
    // The box shows "Exception:" then the exception's own message on the next line.
    EXPECT_EQ(boxes.texts().front(), QStringLiteral("Exception:\ninput device lost"));
    // The lock and selection set are given back even though the run stopped half-way.
    EXPECT_EQ(hostsdk::testing::lockDepth(doc), 0);
    EXPECT_EQ(hostsdk::testing::liveSelectionSets(), 0);
    EXPECT_NEAR(PositionOf(blockId).x, 300, kEps);
    EXPECT_NEAR(PositionOf(blockId).y, 200, kEps);
}

INSTANTIATE_TEST_SUITE_P(
    Prompts, DialogThrowTest,
    ::testing::Values(ThrowCase{"AtReferencePrompt", 1}, ThrowCase{"AtBlocksPrompt", 2},
                      ThrowCase{"WhileSelectingBlocks", 3}),
    [](const ::testing::TestParamInfo<ThrowCase>& info) { return std::string(info.param.name); });

// ---- the command

TEST_F(EmptyLibraryDrawingTest, CommandOpensANewModelessDialogEachRun)
{
    // Registers the commands; unloadApp at the end must also close every window they opened.
    initApp();
    ASSERT_TRUE(hostsdk::testing::runCommand("DOLVIBlocksAlign"));
    // The lower-case spelling runs the same command.
    ASSERT_TRUE(hostsdk::testing::runCommand("dolviblocksalign"));

    // Two separate windows are expected, not one reused; ASSERT_NO_FATAL_FAILURE stops the test if
    // the helper's own assertions failed.
    ASSERT_NO_FATAL_FAILURE(dolvi::fixtures::ExpectModelessWindows<BlocksAlign>(2));
    EXPECT_EQ(CommandWindows::OpenCount(), 2);
    // The command only opens the dialog: no lock is held and nothing is asked until OK.
    EXPECT_EQ(hostsdk::testing::lockDepth(doc), 0);
    EXPECT_TRUE(hostsdk::promptLog().empty());

    unloadApp();
    EXPECT_EQ(CommandWindows::OpenCount(), 0);
}

}  // namespace

}  // namespace test_blocksalign_dialog
