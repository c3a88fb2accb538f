// The system-name dialog: what "Ok" takes (and refuses), what it returns, and
// the number "Get First Available" proposes from the drawing's names.
#include "GUI/checkuniquenamemultiple/checkuniquenamemultiple.h"

#include "demolibrary.h"
#include "drawingbuilders.h"
#include "modalwatch.h"
#include "testenv.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace test_checkuniquenamemultiple {

namespace {

// Finds the line edit by its object name, so every test here relies on the form keeping these
// names.
QLineEdit* Edit(QDialog& d, const char* name)
{
    return d.findChild<QLineEdit*>(name);
}

// click() emits the button's signals before it returns, so the dialog has handled the press by the
// time Click is done.
void Click(QDialog& d, const char* name)
{
    d.findChild<QPushButton*>(name)->click();
}

TEST(SystemNameDialog, FormAndConstructorTexts)
{
    CheckUniqueNameMultiple dialog("CAM", true, "4");
    EXPECT_EQ(dialog.objectName(), "CheckUniqueNameMultiple");
    EXPECT_EQ(dialog.windowTitle(), "System Name");
    EXPECT_EQ(Edit(dialog, "SysnameTextBox")->text(), "CAM");
    EXPECT_EQ(Edit(dialog, "QuantityTextBox")->text(), "4");
    EXPECT_TRUE(Edit(dialog, "NumberTextBox")->text().isEmpty());
    EXPECT_TRUE(Edit(dialog, "QuantityTextBox")->isEnabled());
    EXPECT_EQ(dialog.ReturnSysname(), "CAM");  // the constructor's name until "Ok" takes the field
    EXPECT_TRUE(dialog.ReturnNumber().isEmpty());

    // A fourth argument of true locks the quantity and location fields, while the number stays
    // editable.
    CheckUniqueNameMultiple locked("CAM", true, "1", true);
    EXPECT_FALSE(Edit(locked, "QuantityTextBox")->isEnabled());
    EXPECT_FALSE(Edit(locked, "LocationTextBox")->isEnabled());
    EXPECT_TRUE(Edit(locked, "NumberTextBox")->isEnabled());
}

// The texts typed into the number and quantity fields, and what ReturnNumber and ReturnQuantity
// give after "Ok".
struct OkCase {
    const char* name;
    const char* number;
    const char* quantity;
    const char* returnedNumber;
    const char* returnedQuantity;
};

void PrintTo(const OkCase& c, std::ostream* os) { *os << c.name; }

class SystemNameOkTest : public ::testing::TestWithParam<OkCase> {};

TEST_P(SystemNameOkTest, OkTakesTheTexts)
{
    const OkCase& c = GetParam();
    // The system name field is set after the other fields, yet "Ok" still returns "PROJ", not the
    // constructor's "CAM".
    CheckUniqueNameMultiple dialog("CAM");
    Edit(dialog, "NumberTextBox")->setText(c.number);
    Edit(dialog, "QuantityTextBox")->setText(c.quantity);
    Edit(dialog, "LocationTextBox")->setText("Hall 2");
    Edit(dialog, "SysnameTextBox")->setText("PROJ");
    Click(dialog, "pushButton_2");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.ReturnSysname(), "PROJ");
    EXPECT_EQ(dialog.ReturnLocation(), "Hall 2");
    EXPECT_EQ(dialog.ReturnNumber(), QString::fromUtf8(c.returnedNumber));
    EXPECT_EQ(dialog.ReturnQuantity(), QString::fromUtf8(c.returnedQuantity));
}

// Worked cases: no number and quantity 3 gives number "1"; quantity 1 leaves the number empty; an
// empty or blank quantity reads as 1; "07" comes back exactly as typed; a quantity of 0 is
// accepted.
INSTANTIATE_TEST_SUITE_P(
    Ok, SystemNameOkTest,
    ::testing::Values(OkCase{"SeveralWithoutNumberStartAtOne", "", "3", "1", "3"},
                      OkCase{"NumberKept", "5", "3", "5", "3"},
                      OkCase{"OneWithoutNumber", "", "1", "", "1"},
                      OkCase{"EmptyQuantityIsOne", "", "", "", "1"},
                      OkCase{"BlankQuantityIsOne", "", "  ", "", "1"},
                      OkCase{"LeadingZeroKeptAsTyped", "07", "2", "07", "2"},
                      OkCase{"ZeroCopies", "", "0", "", "0"}),
    [](const ::testing::TestParamInfo<OkCase>& info) { return std::string(info.param.name); });

struct RefusedCase {
    const char* name;
    const char* number;
    const char* quantity;
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class SystemNameRefusedTest : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(SystemNameRefusedTest, OkRefusesAndStaysOpen)
{
    const RefusedCase& c = GetParam();
    // The watcher is made before the click, so it sees the one message box the refusal shows.
    dolvi::fixtures::ModalWatcher boxes;
    CheckUniqueNameMultiple dialog("CAM");
    // The dialog is shown so that isVisible can prove it stayed open after the refusal.
    dialog.show();
    Edit(dialog, "NumberTextBox")->setText(c.number);
    Edit(dialog, "QuantityTextBox")->setText(c.quantity);
    Click(dialog, "pushButton_2");
    EXPECT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(dialog.isVisible());
    // The result is still the dialog's initial 0.
    EXPECT_EQ(dialog.result(), 0);
    EXPECT_EQ(dialog.ReturnSysname(), "CAM");  // the constructor's name until "Ok" takes the field
    EXPECT_TRUE(dialog.ReturnNumber().isEmpty());
}

// "3abc" is refused, so the whole quantity must be digits. In Overflow, the last of the 1000
// numbers from 2147483000 would be 2147483999, past 2147483647.
INSTANTIATE_TEST_SUITE_P(Refused, SystemNameRefusedTest,
                         ::testing::Values(RefusedCase{"QuantityWithLetters", "", "abc"},
                                           RefusedCase{"QuantityDigitsThenLetters", "", "3abc"},
                                           RefusedCase{"NumberWithLetters", "x1", "1"},
                                           RefusedCase{"Overflow", "2147483000", "1000"}),
                         [](const ::testing::TestParamInfo<RefusedCase>& info) {
                             return std::string(info.param.name);
                         });

// ---- "Get First Available" over the drawing's names

struct FirstCase {
    const char* name;
    // The system names placed in the drawing, one block each, before the button is pressed.
    QStringList existing;
    const char* sysname;
    const char* proposal;
};

void PrintTo(const FirstCase& c, std::ostream* os) { *os << c.name; }

class FirstAvailableTest : public dolvi::fixtures::BlankDrawingTest, public ::testing::WithParamInterface<FirstCase> {
protected:
    void SetUp() override
    {
        // The blank drawing is set up first, then the library folder is created. mkpath leaves a
        // folder that is already there as it is.
        BlankDrawingTest::SetUp();
        QDir().mkpath(dolvi::testlib::libraryFolder());
    }
};

TEST_P(FirstAvailableTest, ProposesOneMoreThanTheHighestNumber)
{
    const FirstCase& c = GetParam();
    double x = 0;
    for (const QString& name : c.existing) {
        dolvi::fixtures::DeviceFixture device = dolvi::fixtures::hdmiInXlrOutDevice();
        // The name is set both on the fixture device and as the block's SYSNAME attribute.
        device.sysname = name;
        dolvi::fixtures::placeBlock(db, dolvi::fixtures::deviceBlock(device), AcGePoint3d(x, 0, 0),
                                    {{"SYSNAME", name}});
        // Each block is placed 100 units to the right of the one before it.
        x += 100;
    }
    CheckUniqueNameMultiple dialog(QString::fromUtf8(c.sysname));
    Click(dialog, "GetFirstAvailableBtn");
    EXPECT_EQ(Edit(dialog, "NumberTextBox")->text(), QString::fromUtf8(c.proposal));
}

// Past the largest number the dialog accepts nothing is proposed: the dialog
// says so and keeps its number.
TEST_F(FirstAvailableTest, StopsAtTheLargestNumberTheDialogAccepts)
{
    // 2147483647 is the highest number the dialog accepts, so there is no number past it to
    // propose.
    dolvi::fixtures::placeBlock(db, dolvi::fixtures::deviceBlock(dolvi::fixtures::hdmiInXlrOutDevice()),
                                AcGePoint3d(0, 0, 0), {{"SYSNAME", "CAM2147483647"}});
    dolvi::fixtures::ModalWatcher boxes;
    CheckUniqueNameMultiple dialog("CAM");
    Edit(dialog, "NumberTextBox")->setText("4");
    Click(dialog, "GetFirstAvailableBtn");
    EXPECT_EQ(boxes.texts(), QStringList{"No free number for \"CAM\" up to 2147483647."});
    EXPECT_EQ(Edit(dialog, "NumberTextBox")->text(), "4");
}

// CAM1, CAM3 and CAM12 give 13: the highest number plus one, with gaps not filled. "+" is taken
// literally, so only "A+B4" counts and gives 5. "cam2", "CAMERA2", "CAM 5" and "CAM-6" do not
// count. CAM9223372036854775807 is skipped, so CAM2 gives 3.
INSTANTIATE_TEST_SUITE_P(
    Drawings, FirstAvailableTest,
    ::testing::Values(FirstCase{"DigitCountDoesNotMatter", {"CAM1", "CAM3", "CAM12"}, "CAM", "13"},
                      FirstCase{"OneToTen", {"CAM1", "CAM2", "CAM3", "CAM4", "CAM5", "CAM6", "CAM7", "CAM8", "CAM9",
                                             "CAM10"},
                                "CAM", "11"},
                      FirstCase{"NoMatch", {"MIC1", "CAMERA2"}, "CAM", "1"},
                      FirstCase{"EmptyDrawing", {}, "CAM", "1"},
                      FirstCase{"PatternCharactersLiteral", {"A+B4", "AAB9", "AB7"}, "A+B", "5"},
                      FirstCase{"CaseSensitive", {"cam2", "CAM1"}, "CAM", "2"},
                      FirstCase{"NameAloneIsNotANumber", {"CAM", "CAM 5", "CAM-6"}, "CAM", "1"},
                      FirstCase{"OneBelowTheLargestInt", {"CAM2147483646"}, "CAM", "2147483647"},
                      FirstCase{"TheLargest64BitNumberIsLeftOut", {"CAM9223372036854775807", "CAM2"}, "CAM", "3"}),
    [](const ::testing::TestParamInfo<FirstCase>& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace test_checkuniquenamemultiple
