// Return in the plug-in's dialogs: pressed in any field of a dialog, it presses
// the button that accepts the dialog and never a helper button beside it (a
// number proposal, the option arrows, a delete, a row strip), which takes
// Return only while it has the keyboard focus, as it takes Space; a dialog without
// an accepting button presses nothing.
#include "GUI/addparameter/addparameter.h"
#include "GUI/addspaces/addspaces.h"
#include "GUI/blocksalign/blocksalign.h"
#include "GUI/changefilters/changefilters.h"
#include "GUI/checkuniquenamemultiple/checkuniquenamemultiple.h"
#include "GUI/kits/kits.h"
#include "GUI/options/options.h"
#include "GUI/projectattributes/projectattributes.h"
#include "GUI/renameitem/renameitem.h"
#include "demolibrary.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <vector>

namespace test_dialogreturn {

namespace {

// Notes which push buttons of a dialog are pressed, and keeps the press from
// going on to the button's clicked signal: what the button does is another
// test's, this one asks only which button Return reaches.
class PressRecorder {
public:
    explicit PressRecorder(QWidget* dialog)
    {
        for (QPushButton* b : dialog->findChildren<QPushButton*>()) {
            QObject::connect(b, &QAbstractButton::pressed, b, [this, b] {
                pressed << b->objectName();
                b->blockSignals(true);  // no released, no clicked
                blocked.push_back(b);
            });
        }
    }
    QStringList take()
    {
        for (QPushButton* b : blocked) b->blockSignals(false);
        blocked.clear();
        QStringList out;
        out.swap(pressed);
        return out;
    }

private:
    QStringList pressed;
    std::vector<QPushButton*> blocked;
};

void PressReturn(QWidget* w)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(w, &release);
}

Device TwoSidedDevice()
{
    Device d;
    d.Manuf = "Acme";
    d.Mod = "MX-4";
    d.Sysname = "SW";
    d.INs = "VideoD:2_HDMI(In";
    d.OUTs = "AudioA:1_XLR(Out";
    return d;
}

const char* const kProjectTables =
    "CREATE TABLE IF NOT EXISTS Parameters (id INTEGER PRIMARY KEY AUTOINCREMENT, parameter VARCHAR(200));"
    "CREATE TABLE IF NOT EXISTS Devices (id INTEGER PRIMARY KEY AUTOINCREMENT, sysname STRING, manufacturer "
    "STRING, model STRING, value STRING, parameter INTEGER, FOREIGN KEY(parameter) REFERENCES Parameters(id));"
    "INSERT INTO Parameters (parameter) VALUES ('Room');";

// A dialog of the project database, opened on a new one in the test's folder.
template <typename Dialog, typename... Args>
std::unique_ptr<QDialog> OnNewProject(const QString& folder, Args... args)
{
    const QString project = folder + "/DolviParameters.sqlite3";
    if (!dolvi::testlib::runSql(project, kProjectTables)) return nullptr;
    return std::make_unique<Dialog>(args..., project, nullptr);
}

struct ReturnCase {
    const char* name;
    // Builds the dialog; `folder` is the test's own folder.
    std::function<std::unique_ptr<QDialog>(const QString& folder)> open;
    std::vector<const char*> fields;  // as FindField finds them
    const char* accepting;            // the button Return presses; nullptr: none
    // Helper buttons: each takes Return only while it has the keyboard focus,
    // as it takes Space.
    std::vector<const char*> helpers = {};
};

void PrintTo(const ReturnCase& c, std::ostream* os) { *os << c.name; }

// A field by its path of object names, or "Class:N", the N-th widget of that
// class in the dialog (for widgets the dialog builds without a name).
QWidget* FindField(QWidget* dialog, const QString& path)
{
    if (path.contains(QLatin1Char(':'))) {
        QList<QWidget*> of;
        for (QWidget* w : dialog->findChildren<QWidget*>())
            if (w->inherits(path.section(QLatin1Char(':'), 0, 0).toUtf8().constData())) of << w;
        const int n = path.section(QLatin1Char(':'), 1).toInt();
        return n < of.size() ? of[n] : nullptr;
    }
    QWidget* w = dialog;
    for (const QString& name : path.split(QLatin1Char('/'))) {
        w = w ? w->findChild<QWidget*>(name) : nullptr;
    }
    return w;
}

class DialogReturn : public ::testing::TestWithParam<ReturnCase> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(dolvi::testlib::installDemoLibrary());
    }
    QTemporaryDir dir;
};

TEST_P(DialogReturn, PressesTheAcceptingButtonFromEveryField)
{
    const ReturnCase& c = GetParam();
    std::unique_ptr<QDialog> dialog = c.open(dir.path());
    ASSERT_NE(dialog, nullptr);
    PressRecorder recorder(dialog.get());
    dialog->show();
    QApplication::setActiveWindow(dialog.get());
    QApplication::processEvents();
    const std::string expected = c.accepting ? c.accepting : "";
    for (const char* name : c.fields) {
        QWidget* field = FindField(dialog.get(), QString::fromUtf8(name));
        ASSERT_NE(field, nullptr) << name;
        ASSERT_TRUE(field->isEnabled()) << name;
        field->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        PressReturn(field);
        EXPECT_EQ(recorder.take().join(", ").toStdString(), expected) << "the buttons Return in " << name << " pressed";
        EXPECT_TRUE(dialog->isVisible()) << "Return in " << name << " closed the dialog past its button";
    }
    if (c.accepting) {
        // The accepting button is marked as the one Return presses.
        auto* button = dialog->findChild<QPushButton*>(QString::fromUtf8(c.accepting));
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->isDefault());
    }
    dialog->hide();
}

TEST_P(DialogReturn, AHelperButtonTakesReturnOnlyWhileItHasTheFocus)
{
    const ReturnCase& c = GetParam();
    if (c.helpers.empty()) return;
    std::unique_ptr<QDialog> dialog = c.open(dir.path());
    ASSERT_NE(dialog, nullptr);
    PressRecorder recorder(dialog.get());
    dialog->show();
    QApplication::setActiveWindow(dialog.get());
    QApplication::processEvents();
    QWidget* field = FindField(dialog.get(), QString::fromUtf8(c.fields.front()));
    ASSERT_NE(field, nullptr);
    for (const char* name : c.helpers) {
        auto* helper = dialog->findChild<QPushButton*>(QString::fromUtf8(name));
        ASSERT_NE(helper, nullptr) << name;
        helper->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        PressReturn(helper);
        EXPECT_EQ(recorder.take().join(", ").toStdString(), name) << "Return on the focused " << name;
        // Back in a field, Return presses the accepting button again.
        field->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        PressReturn(field);
        EXPECT_EQ(recorder.take().join(", ").toStdString(), c.accepting)
            << "Return in " << c.fields.front() << " after " << name << " had the focus";
    }
    dialog->hide();
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, DialogReturn,
    ::testing::Values(
        ReturnCase{"SystemName",
                   [](const QString&) { return std::make_unique<CheckUniqueNameMultiple>("DISP", false, "1"); },
                   {"SysnameTextBox", "NumberTextBox", "QuantityTextBox", "LocationTextBox"},
                   "pushButton_2",
                   {"GetFirstAvailableBtn"}},
        // The manager's rename: quantity and location locked.
        ReturnCase{"SystemNameOfARename",
                   [](const QString&) {
                       return std::make_unique<CheckUniqueNameMultiple>("", true, "1", true);
                   },
                   {"SysnameTextBox", "NumberTextBox"},
                   "pushButton_2"},
        ReturnCase{"Options",
                   [](const QString&) {
                       return std::make_unique<Options>(QList<QString>{"CARD-4", "CARD-8"}, "Acme", true);
                   },
                   {"PossibleOptionsListView", "SelectedOptionsListView"},
                   "SubmitBtn",
                   {"AddBtn", "RemoveBtn"}},
        ReturnCase{"BlocksAlignment", [](const QString&) { return std::make_unique<BlocksAlign>(nullptr); },
                   {"DistanceLineEdit", "VerticalRbtn", "HorizontalRbtn"},
                   "SubmitBtn"},
        ReturnCase{"ChangeFilters", [](const QString&) { return std::make_unique<ChangeFilters>(nullptr); },
                   {"FiltersWidget/videoDigitalCheckbox", "FiltersWidget/audioAnalogCheckbox"},
                   "SubmitBtn"},
        ReturnCase{"CableNumbers", [](const QString&) { return std::make_unique<RenameItem>(nullptr); },
                   {"PrefixTextBox", "StartNumberTextBox", "SuffixTextBox"},
                   "SubmitBtn"},
        ReturnCase{"AddProjectAttribute",
                   [](const QString& folder) { return OnNewProject<AddParameter>(folder); },
                   {"lineEdit"},
                   "AddBtn"},
        ReturnCase{"RenameProjectAttribute",
                   [](const QString& folder) { return OnNewProject<AddParameter>(folder, QStringLiteral("Room")); },
                   {"lineEdit"},
                   "AddBtn"},
        ReturnCase{"ProjectAttributes",
                   [](const QString& folder) { return OnNewProject<ProjectAttributes>(folder); },
                   {"tableView"},
                   "AddPaBtn",
                   {"DeleteBtn"}},
        ReturnCase{"ConnectorSpaces",
                   [](const QString&) { return std::make_unique<AddSpaces>(TwoSidedDevice(), nullptr); },
                   {"QScrollArea:0", "QScrollArea:1"},
                   "singleBlockBtn",
                   {"rotateBlockBtn"}},
        // Kits accepts nothing: its two buttons each place a line, and Return
        // presses neither.
        ReturnCase{"Kits", [](const QString&) { return std::make_unique<Kits>(nullptr); },
                   {"KitsComboBox", "devicesTableView", "assignmentsTableView"},
                   nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace test_dialogreturn
