// The options dialog driven through its widgets: the chosen list (repeats,
// removing one of two), the description of a clicked option, the title.
#include "GUI/options/options.h"

#include "demolibrary.h"
#include "testenv.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace test_options {

namespace {

class OptionsDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // SetUp writes the same small library for manufacturer Acme before every test: one hard
        // option CARD-4 described "Four-port card" and one soft option LIC-R described "Remote
        // licence".
        const QString folder = dolvi::testlib::libraryFolder();
        QDir().mkpath(folder);
        const QString path = folder + "/Acme.xml";
        // Any file left by an earlier test is removed, so the CREATE TABLE statements below never
        // meet tables that already exist.
        QFile::remove(path);
        // ASSERT_TRUE in SetUp stops the test before any dialog is built if the library cannot be
        // written.
        ASSERT_TRUE(dolvi::testlib::runSql(
            path,
            "CREATE TABLE Options (Manufacturer TEXT, Model TEXT, Comment TEXT, OptName TEXT);"
            "CREATE TABLE Options_Hard (Manufacturer TEXT, Model TEXT, INs TEXT, OUTs TEXT, Comment TEXT,"
            " Power TEXT, OptName TEXT);"
            "INSERT INTO Options_Hard VALUES ('Acme','MX-4','No','No','Four-port card','2','CARD-4');"
            "INSERT INTO Options VALUES ('Acme','MX-4','Remote licence','LIC-R');"));
    }

    // Finds the list view by object name and returns null when no child has that name;
    // TitleAndFormFollowTheKind checks these names exist before the other tests use the result
    // without a check.
    static QListView* View(Options& d, const char* name) { return d.findChild<QListView*>(name); }
    static QPushButton* Button(Options& d, const char* name) { return d.findChild<QPushButton*>(name); }

    // Changes only the selection, not the current index, which is what the Add and Remove buttons
    // are expected to act on here; ClearAndSelect drops any earlier selection so each click acts
    // on exactly one row.
    static void Select(QListView* view, int row)
    {
        const QModelIndex index = view->model()->index(row, 0);
        view->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
    }

    // What the view reports when the user clicks a row.
    static void ClickRow(QListView* view, int row) { emit view->clicked(view->model()->index(row, 0)); }
};

TEST_F(OptionsDialogTest, TitleAndFormFollowTheKind)
{
    // The third argument picks the kind: true is hard, false is soft, and the title follows it.
    Options hard({"CARD-4"}, "Acme", true);
    Options soft({"LIC-R"}, "Acme", false);
    EXPECT_EQ(hard.objectName(), "Options");
    EXPECT_EQ(hard.windowTitle(), "Choose Hard Options");
    EXPECT_EQ(soft.windowTitle(), "Choose Soft Options");
    for (const char* name : {"PossibleOptionsListView", "SelectedOptionsListView"})
        EXPECT_NE(View(hard, name), nullptr) << name;
    for (const char* name : {"AddBtn", "RemoveBtn", "SubmitBtn"})
        EXPECT_NE(Button(hard, name), nullptr) << name;
    // The arrow labels are compared as UTF-8 bytes, so the result does not depend on how the
    // source file is encoded.
    EXPECT_EQ(Button(hard, "AddBtn")->text(), QString::fromUtf8("\xC2\xBB"));
    EXPECT_EQ(Button(hard, "RemoveBtn")->text(), QString::fromUtf8("\xC2\xAB"));
    // Until an option is clicked, the mode label keeps its form placeholder text.
    EXPECT_EQ(hard.findChild<QLabel*>("ModeLabel")->text(), "TextLabel");
    // The possible list is filled from the names passed to the constructor, so one name gives one
    // row.
    EXPECT_EQ(View(hard, "PossibleOptionsListView")->model()->rowCount(), 1);
}

TEST_F(OptionsDialogTest, SameOptionTwiceAndRemovingOneOfTwo)
{
    // CARD-8 is not in the library, yet it still fills row 1, because the possible list comes from
    // the constructor and not from the library.
    Options dialog({"CARD-4", "CARD-8"}, "Acme", true);
    QListView* possible = View(dialog, "PossibleOptionsListView");
    QListView* selected = View(dialog, "SelectedOptionsListView");
    Select(possible, 0);
    Button(dialog, "AddBtn")->click();
    // A second Add with the same row selected adds a repeat rather than being ignored.
    Button(dialog, "AddBtn")->click();
    Select(possible, 1);
    Button(dialog, "AddBtn")->click();
    EXPECT_EQ(dialog.getSelectedOptions(), QList<QString>({"CARD-4", "CARD-4", "CARD-8"}));

    Select(selected, 1);  // the second CARD-4: the first occurrence goes
    Button(dialog, "RemoveBtn")->click();
    EXPECT_EQ(dialog.getSelectedOptions(), QList<QString>({"CARD-4", "CARD-8"}));

    // Nothing selected on either side: nothing changes.
    selected->selectionModel()->clearSelection();
    // With no selected row in either list, Remove is expected to change nothing.
    Button(dialog, "RemoveBtn")->click();
    EXPECT_EQ(dialog.getSelectedOptions(), QList<QString>({"CARD-4", "CARD-8"}));
}

TEST_F(OptionsDialogTest, OkAcceptsAndAnEmptyListChoosesNothing)
{
    // Submit with nothing added: the dialog accepts and returns an empty list rather than the
    // possible names.
    Options dialog({"CARD-4"}, "Acme", true);
    dialog.show();
    Button(dialog, "SubmitBtn")->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(dialog.getSelectedOptions().isEmpty());
}

// One click case: the name gives the test its suffix, then the kind, the single option passed in,
// and the description and label expected after the click.
struct DescribeCase {
    const char* name;
    bool hard;
    QString option;
    QString comment;
    QString label;
};

// Lets gtest print a failing case by its name instead of dumping the raw bytes of the struct.
void PrintTo(const DescribeCase& c, std::ostream* os) { *os << c.name; }

// Derives from the fixture so every parameterised case gets the same Acme library from SetUp.
class OptionsDescribeTest : public OptionsDialogTest, public ::testing::WithParamInterface<DescribeCase> {};

TEST_P(OptionsDescribeTest, ClickShowsTheLibraryDescription)
{
    const DescribeCase& c = GetParam();
    Options dialog({c.option}, "Acme", c.hard);
    dialog.show();
    ClickRow(View(dialog, "PossibleOptionsListView"), 0);
    EXPECT_EQ(dialog.findChild<QTextEdit*>("DescriptionTextBox")->toPlainText(), c.comment);
    EXPECT_EQ(dialog.findChild<QLabel*>("ModeLabel")->text(), c.label);
}

// SoftNameAsHard: LIC-R exists only in the soft table, so a hard dialog finds no description for
// it. Whenever a name is not found, the description is empty and the label is a single blank.
INSTANTIATE_TEST_SUITE_P(
    Options, OptionsDescribeTest,
    ::testing::Values(DescribeCase{"HardOption", true, "CARD-4", "Four-port card", "Acme CARD-4"},
                      DescribeCase{"SoftOption", false, "LIC-R", "Remote licence", "Acme LIC-R"},
                      DescribeCase{"NotInTheLibrary", true, "CARD-X", "", " "},
                      DescribeCase{"SoftNameAsHard", true, "LIC-R", "", " "}),
    [](const ::testing::TestParamInfo<DescribeCase>& info) { return std::string(info.param.name); });

TEST_F(OptionsDialogTest, ClickInAnEmptyPartChangesNothing)
{
    Options dialog({"CARD-4"}, "Acme", true);
    dialog.show();
    // A click below the last row reports an invalid index.
    emit View(dialog, "PossibleOptionsListView")->clicked(QModelIndex());
    emit View(dialog, "SelectedOptionsListView")->clicked(QModelIndex());
    // After invalid indexes on both lists, the label still shows its placeholder and the
    // description stays empty.
    EXPECT_EQ(dialog.findChild<QLabel*>("ModeLabel")->text(), "TextLabel");
    EXPECT_TRUE(dialog.findChild<QTextEdit*>("DescriptionTextBox")->toPlainText().isEmpty());
}

}  // namespace

}  // namespace test_options
