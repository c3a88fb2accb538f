// The panels window and its connector list editor: what a new window shows, the
// unit shared by both tabs (and the rack window), the width fields, the
// connector chooser, the import and export of the connector names, the drawing
// buttons (the form reaches the panel builders as the user set it), and the
// command that opens the window.
#include "GUI/appsettings.h"
#include "GUI/panels/panels.h"
#include "core/CommandGuard.h"
#include "core/CommandTable.h"

#include "drawingbuilders.h"
#include "modalwatch.h"
#include "widgetfind.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextEdit>

#include <functional>
#include <tuple>

namespace test_panels {

using namespace dolvi::fixtures;

namespace {

// The nine names, in order, that a new window's available list is expected to show when the
// connector setting has not been changed.
const QStringList kDefaultConnectors = {"HDMI", "DVI", "BNC", "X3M", "X3F", "RJ45", "USB-A", "USB-B", "USB-C"};

// Reads the display text of column 0 for each row of the view's own model, so a filtered view
// yields only the rows that pass the filter, in the order they are shown.
QStringList Shown(QAbstractItemView* view)
{
    QStringList out;
    QAbstractItemModel* model = view->model();
    for (int row = 0; row < model->rowCount(); ++row)
        out << model->index(row, 0).data().toString();
    return out;
}

// Makes the row of the view current, as a click does.
void Select(QAbstractItemView* view, int row)
{
    // setCurrentIndex also selects the row under SingleSelection; the window's Add, move and
    // delete buttons act on the current row, as the chooser tests show.
    view->setCurrentIndex(view->model()->index(row, 0));
}

// Selects the visible entry with this text in the available list.
void SelectAvailable(Panels& w, const QString& text)
{
    // The ASSERT below stops only this helper when the name is not visible; the calling test
    // carries on, with the failure recorded.
    auto* view = Child<QListView>(&w, "TermAvailableConnectorsListBox");
    const QStringList shown = Shown(view);
    ASSERT_TRUE(shown.contains(text)) << text.toStdString();
    // The row is taken from the visible list, so when a search is active the row refers to the
    // filtered view, not to the full name list.
    Select(view, int(shown.indexOf(text)));
}

void Search(Panels& w, const QString& text)
{
    // setPlainText fires the text change at once, and the tests expect the available list to be
    // filtered without any further step.
    Child<QTextEdit>(&w, "TermCustomConnectorSearch")->setPlainText(text);
}

QStringList Selected(Panels& w)
{
    return Shown(Child<QListView>(&w, "TermSelectedConnectorsListBox"));
}

QStringList Available(Panels& w)
{
    return Shown(Child<QListView>(&w, "TermAvailableConnectorsListBox"));
}

// ---------------------------------------------------------------- a new window

struct StartCase {
    const char* name;
    std::function<void(AppSettings&)> stored;
    bool mm;
    int depth;
    const char* patchWidth;
    const char* termWidth;
};
void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

class NewWindow : public ::testing::TestWithParam<StartCase> {};

TEST_P(NewWindow, StartsFromTheSettingsAndTheFormDefaults)
{
    const StartCase& c = GetParam();
    {
        AppSettings settings;
        c.stored(settings);
    }
    Panels w;
    EXPECT_EQ(w.objectName(), "Panels");
    EXPECT_EQ(w.windowTitle(), "DOLVI. Panels");
    // Equal minimum and maximum sizes mean the window cannot be resized.
    EXPECT_EQ(w.minimumSize(), QSize(530, 735));
    EXPECT_EQ(w.maximumSize(), QSize(530, 735));
    auto* tabs = Child<QTabWidget>(&w, "tabWidget");
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->tabText(0), "Patch Panels");
    EXPECT_EQ(tabs->tabText(1), "Termination Panels");
    EXPECT_EQ(tabs->tabText(2), "Settings");
    EXPECT_EQ(tabs->currentIndex(), 0);

    // Both tabs show one shared unit, so the mm buttons must agree with each other and the inch
    // buttons must be their opposite.
    for (const char* mm : {"PatchMmRbtn", "TermMmRbtn"})
        EXPECT_EQ(Child<QRadioButton>(&w, mm)->isChecked(), c.mm) << mm;
    for (const char* inches : {"PatchInchesRbtn", "TermInchesRbtn"})
        EXPECT_EQ(Child<QRadioButton>(&w, inches)->isChecked(), !c.mm) << inches;
    // The depth default depends on the unit: 80 in millimetres, 3 in inches.
    EXPECT_EQ(Child<QSpinBox>(&w, "PatchDepthTextBox")->value(), c.depth);
    EXPECT_EQ(Child<QSpinBox>(&w, "TermDepthTextBox")->value(), c.depth);
    EXPECT_TRUE(Child<QRadioButton>(&w, "PatchWidthFullRbtn")->isChecked());
    EXPECT_TRUE(Child<QRadioButton>(&w, "TermFullWidthRbtn")->isChecked());
    EXPECT_EQ(Child<QRadioButton>(&w, "PatchWidthFullRbtn")->text(), "19\"");
    EXPECT_EQ(Child<QRadioButton>(&w, "TermHalfWidthRbtn")->text(), "10\"");
    EXPECT_TRUE(Child<QCheckBox>(&w, "CheckPatchDuplicatesCheckBox")->isChecked());
    EXPECT_TRUE(Child<QCheckBox>(&w, "CheckTermDuplicatesCheckBox")->isChecked());
    // Each of these five spin boxes starts at 1 and is limited to the range 1 to 99.
    for (const char* spin : {"PatchStartNumberTextBox", "PatchQuantityTextBox", "PatchUnitsTextBox",
                             "TermStartNumberTextBox", "TermUnitsTextBox"}) {
        EXPECT_EQ(Child<QSpinBox>(&w, spin)->value(), 1) << spin;
        EXPECT_EQ(Child<QSpinBox>(&w, spin)->minimum(), 1) << spin;
        EXPECT_EQ(Child<QSpinBox>(&w, spin)->maximum(), 99) << spin;
    }
    EXPECT_EQ(Child<QLineEdit>(&w, "PatchPanelWidthTextBox")->text(), c.patchWidth);
    EXPECT_EQ(Child<QLineEdit>(&w, "TermPanelWidthTextBox")->text(), c.termWidth);
    EXPECT_EQ(Available(w), kDefaultConnectors);
    EXPECT_TRUE(Selected(w).isEmpty());
    for (const char* view : {"TermAvailableConnectorsListBox", "TermSelectedConnectorsListBox"}) {
        EXPECT_EQ(Child<QListView>(&w, view)->editTriggers(), QAbstractItemView::NoEditTriggers);
        EXPECT_EQ(Child<QListView>(&w, view)->selectionMode(), QAbstractItemView::SingleSelection);
    }
}

// Cases: nothing stored gives millimetres, depth 80 and widths 14; inches stored gives depth 3.
INSTANTIATE_TEST_SUITE_P(
    Settings, NewWindow,
    ::testing::ValuesIn(std::vector<StartCase>{
        {"NothingStored", [](AppSettings&) {}, true, 80, "14", "14"},
        {"Inches", [](AppSettings& s) { s.setUseMillimeters(false); }, false, 3, "14", "14"},
        // Stored widths are shown as they are; only an edit corrects them.
        {"StoredWidthsShownUncorrected",
         [](AppSettings& s) {
             // Patch width 9 is below the minimum of 14, yet the window shows "9"; 20.5 is shown
             // as "20.5".
             s.setPatchPanelWidth(9);
             s.setTerminationPanelWidth(20.5);
         },
         true, 80, "9", "20.5"},
    }),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- units

TEST(PanelsUnits, OneUnitForBothTabsStoredForTheRackWindowToo)
{
    Panels w;
    auto* patchDepth = Child<QSpinBox>(&w, "PatchDepthTextBox");
    auto* termDepth = Child<QSpinBox>(&w, "TermDepthTextBox");
    // The termination depth is set to a value other than the default, so the test can check that a
    // depth the user set survives a unit change while the untouched patch depth does not.
    termDepth->setValue(120);

    Click(&w, "PatchInchesRbtn");
    EXPECT_TRUE(Child<QRadioButton>(&w, "TermInchesRbtn")->isChecked());
    EXPECT_FALSE(Child<QRadioButton>(&w, "PatchMmRbtn")->isChecked());
    // A new AppSettings reads what is stored, so the click must already have written the unit.
    EXPECT_FALSE(AppSettings().useMillimeters());
    EXPECT_EQ(patchDepth->value(), 3);  // the millimetre default became the inch default
    EXPECT_EQ(termDepth->value(), 120);  // a depth the user set stays
    // The width choice is a choice of its own.
    EXPECT_TRUE(Child<QRadioButton>(&w, "PatchWidthFullRbtn")->isChecked());

    Click(&w, "TermMmRbtn");
    EXPECT_TRUE(Child<QRadioButton>(&w, "PatchMmRbtn")->isChecked());
    EXPECT_TRUE(AppSettings().useMillimeters());
    // Switching back to millimetres turns the untouched patch depth from the inch default 3 back
    // to 80.
    EXPECT_EQ(patchDepth->value(), 80);
    EXPECT_EQ(termDepth->value(), 120);

    // Another window (or the rack window) starts from the unit last chosen.
    Click(&w, "TermInchesRbtn");
    // The last unit stored was inches, and a fresh window starts from it.
    Panels other;
    EXPECT_TRUE(Child<QRadioButton>(&other, "PatchInchesRbtn")->isChecked());
}

// ---------------------------------------------------------------- width fields

struct WidthCase {
    const char* name;
    const char* typed;
    double stored;
    const char* shown;
};
void PrintTo(const WidthCase& c, std::ostream* os) { *os << c.name; }

class WidthField : public ::testing::TestWithParam<WidthCase> {};

TEST_P(WidthField, StoresANumberOfAtLeastFourteen)
{
    const WidthCase& c = GetParam();
    Panels w;
    for (const char* field : {"PatchPanelWidthTextBox", "TermPanelWidthTextBox"}) {
        auto* edit = Child<QLineEdit>(&w, field);
        edit->setText(QString::fromUtf8(c.typed));
        // setText does not emit editingFinished, so the test emits it, as leaving the field would;
        // this is when the window corrects and stores the width.
        emit edit->editingFinished();
        EXPECT_EQ(edit->text(), c.shown) << field;
    }
    AppSettings settings;
    EXPECT_DOUBLE_EQ(settings.PatchPanelWidth(), c.stored);
    EXPECT_DOUBLE_EQ(settings.TerminationPanelWidth(), c.stored);
}

// Examples: "13.9" is raised to 14; "14,5" is not read as a number, so 14 is stored and shown;
// "1e3" is stored as 1000 and shown as "1000"; " 20 " loses its blanks. The two cases above 1000
// keep the typed text in the field while the stored width stays 14.
INSTANTIATE_TEST_SUITE_P(Typed, WidthField,
                         ::testing::ValuesIn(std::vector<WidthCase>{
                             {"NotANumber", "abc", 14, "14"},
                             {"BelowTheMinimum", "13.9", 14, "14"},
                             {"DecimalComma", "14,5", 14, "14"},
                             {"DecimalPoint", "14.5", 14.5, "14.5"},
                             {"Exponent", "1e3", 1000, "1000"},
                             {"BlanksAround", " 20 ", 20, "20"},
                             // Infinity would draw no row at all.
                             {"Infinity", "inf", 14, "14"},
                             {"NotANumberWord", "nan", 14, "14"},
                             // Above the bound nothing is stored; drawing refuses the field.
                             {"AboveTheMaximum", "1e300", 14, "1e300"},
                             {"JustAboveTheMaximum", "1000.5", 14, "1000.5"},
                         }),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- connector chooser

struct SearchCase {
    // One search: the text typed into the search box and the available names expected to remain,
    // in list order.
    const char* name;
    const char* search;
    QStringList shown;
};
void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.name; }

class ConnectorSearch : public ::testing::TestWithParam<SearchCase> {};

TEST_P(ConnectorSearch, ShowsNamesHoldingTheTextIgnoringCase)
{
    Panels w;
    Search(w, QString::fromUtf8(GetParam().search));
    EXPECT_EQ(Available(w), GetParam().shown);
}

// Matching is case-insensitive and on any part of the name: "usb-" keeps all three USB names, an
// empty search keeps all nine, and "sdi" keeps none.
INSTANTIATE_TEST_SUITE_P(Texts, ConnectorSearch,
                         ::testing::ValuesIn(std::vector<SearchCase>{
                             {"LowerCase", "x3", {"X3M", "X3F"}},
                             {"UpperCase", "X3", {"X3M", "X3F"}},
                             {"Usb", "usb-", {"USB-A", "USB-B", "USB-C"}},
                             {"Empty", "", kDefaultConnectors},
                             {"Nothing", "sdi", {}},
                         }),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PanelsChooser, AddTakesTheVisibleEntryAndCustomRemoveTheSameName)
{
    Panels w;
    // With the search "x3" the visible rows are X3M and X3F, so row 1 is X3F.
    Search(w, "x3");
    Select(Child<QListView>(&w, "TermAvailableConnectorsListBox"), 1);
    Click(&w, "TermAddConnectorToSelectedBtn");
    EXPECT_EQ(Selected(w), QStringList{"X3F"});
    // After an add, the selected list has no current row, so a later move or delete button cannot
    // act on a row that was not picked.
    EXPECT_FALSE(Child<QListView>(&w, "TermSelectedConnectorsListBox")->currentIndex().isValid());

    Select(Child<QListView>(&w, "TermAvailableConnectorsListBox"), 1);
    // Remove custom takes the current visible name, X3F, out of the stored connector list; the
    // other eight names stay in order.
    Click(&w, "TermRemoveCustomBtn");
    QStringList expected = kDefaultConnectors;
    expected.removeAll("X3F");
    EXPECT_EQ(AppSettings().Connectors(), expected);
    EXPECT_EQ(Available(w), QStringList{"X3M"});  // the search stays in force
    EXPECT_EQ(Selected(w), QStringList{"X3F"});   // the panel keeps what it had
}

TEST(PanelsChooser, DoubleClickAddsRepeatsInOrder)
{
    Panels w;
    auto* view = Child<QListView>(&w, "TermAvailableConnectorsListBox");
    // A double-click adds the row it reports directly, without the row having to be current, and
    // each double-click appends, so HDMI appears twice.
    emit view->doubleClicked(view->model()->index(0, 0));
    emit view->doubleClicked(view->model()->index(2, 0));
    emit view->doubleClicked(view->model()->index(0, 0));
    EXPECT_EQ(Selected(w), QStringList({"HDMI", "BNC", "HDMI"}));
    // Nothing current: nothing added.
    view->setCurrentIndex(QModelIndex());
    Click(&w, "TermAddConnectorToSelectedBtn");
    EXPECT_EQ(Selected(w).size(), 3);
}

TEST(PanelsChooser, MoveDeleteAndClearTheSelectedList)
{
    Panels w;
    // Adds HDMI, DVI, BNC and RJ45 in that order by selecting each visible name and pressing Add.
    for (const QString& name : QStringList{"HDMI", "DVI", "BNC", "RJ45"}) {
        SelectAvailable(w, name);
        Click(&w, "TermAddConnectorToSelectedBtn");
    }
    auto* selected = Child<QListView>(&w, "TermSelectedConnectorsListBox");

    Select(selected, 0);
    Click(&w, "TermSelectedConnectorUpBtn");  // the first cannot go up
    EXPECT_EQ(Selected(w), QStringList({"HDMI", "DVI", "BNC", "RJ45"}));
    Select(selected, 3);
    Click(&w, "TermSelectedConnectorDownBtn");  // the last cannot go down
    EXPECT_EQ(Selected(w), QStringList({"HDMI", "DVI", "BNC", "RJ45"}));

    Select(selected, 2);
    // BNC at row 2 moves up to row 1 and stays current, so the second click moves it to row 0,
    // giving BNC, HDMI, DVI, RJ45.
    Click(&w, "TermSelectedConnectorUpBtn");
    Click(&w, "TermSelectedConnectorUpBtn");  // it stays current, so it moves on
    EXPECT_EQ(Selected(w), QStringList({"BNC", "HDMI", "DVI", "RJ45"}));
    EXPECT_EQ(selected->currentIndex().row(), 0);
    // Down moves the current BNC from row 0 to row 1, and row 1 becomes current.
    Click(&w, "TermSelectedConnectorDownBtn");
    EXPECT_EQ(Selected(w), QStringList({"HDMI", "BNC", "DVI", "RJ45"}));
    EXPECT_EQ(selected->currentIndex().row(), 1);

    // Delete removes the current row, BNC at row 1; Clear then empties the whole list.
    Click(&w, "TermSelectedConnectorDeleteBtn");
    EXPECT_EQ(Selected(w), QStringList({"HDMI", "DVI", "RJ45"}));
    Click(&w, "TermSelectedConnectorsClearBtn");
    EXPECT_TRUE(Selected(w).isEmpty());
}

TEST(PanelsChooser, CustomNamesAreKeptAsTypedAndComparedIgnoringCase)
{
    Panels w;
    auto* custom = Child<QLineEdit>(&w, "TermCustomConnectorsTextBox");
    // "hdmi" matches HDMI when case is ignored, so it is refused and neither the list nor the
    // setting changes.
    custom->setText("hdmi");
    Click(&w, "TermAddCustomBtn");
    EXPECT_EQ(Available(w), kDefaultConnectors);
    EXPECT_EQ(AppSettings().Connectors(), kDefaultConnectors);

    custom->setText("SDI");
    Click(&w, "TermAddCustomBtn");
    // The blank is not trimmed, so " SDI" differs from "SDI" even when case is ignored, and it is
    // kept.
    custom->setText(" SDI");  // a blank in front makes another name
    Click(&w, "TermAddCustomBtn");
    // An empty name adds nothing.
    custom->setText("");
    Click(&w, "TermAddCustomBtn");
    // New names are appended after the defaults in the order they were added, and the text box is
    // cleared after each add.
    const QStringList expected = kDefaultConnectors + QStringList({"SDI", " SDI"});
    EXPECT_EQ(Available(w), expected);
    EXPECT_EQ(AppSettings().Connectors(), expected);
    EXPECT_EQ(custom->text(), "");

    // A new window lists the setting.
    Panels other;
    EXPECT_EQ(Available(other), expected);
}

// ---------------------------------------------------------------- connector files

struct FileCase {
    // One file case: the exact bytes written, and the expected ok flag, names and error text.
    const char* name;
    QByteArray bytes;
    bool ok;
    QStringList names;
    const char* error;
};
void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

class ConnectorFileRead : public ::testing::TestWithParam<FileCase> {};

TEST_P(ConnectorFileRead, NamesOrWhyNot)
{
    const FileCase& c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath("list.txt");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The bytes are written raw, with no text conversion, so line endings, the byte order mark and
    // invalid bytes reach the reader unchanged.
    file.write(c.bytes);
    file.close();
    const ConnectorFile read = ReadConnectorFile(path);
    EXPECT_EQ(read.ok, c.ok);
    EXPECT_EQ(read.names, c.names);
    EXPECT_EQ(read.error, QString::fromUtf8(c.error));
}

// Each line is trimmed; empty or all-blank lines are skipped; names that repeat or differ only in
// case are kept; a leading byte order mark is dropped.
INSTANTIATE_TEST_SUITE_P(
    Files, ConnectorFileRead,
    ::testing::ValuesIn(std::vector<FileCase>{
        {"LineFeeds", "HDMI\nBNC\n", true, {"HDMI", "BNC"}, ""},
        {"CarriageReturnLineFeeds", "HDMI\r\nBNC\r\n", true, {"HDMI", "BNC"}, ""},
        {"LastLineWithoutEnding", "HDMI\nBNC", true, {"HDMI", "BNC"}, ""},
        {"TrimmedBlanksAndEmptyLinesSkipped", "  HDMI  \n\n \t \r\nhdmi\nSDI\r\n", true, {"HDMI", "hdmi", "SDI"}, ""},
        {"RepeatsKept", "SDI\nSDI\n", true, {"SDI", "SDI"}, ""},
        {"Utf8WithByteOrderMark", "\xEF\xBB\xBFGer\xC3\xA4t\n", true, {QString::fromUtf8("Ger\xC3\xA4t")}, ""},
        {"Empty", "", true, {}, ""},
        {"NulBytes", QByteArray("HDMI\0\x01\x02", 7), false, {}, "Cannot read file: it is not a text file"},
        {"NotUtf8", "HDMI\n\xFF\xFE\x80\n", false, {}, "Cannot read file: it is not a text file"},
        {"OverOneMiB", QByteArray(1024 * 1024 + 1, 'a'), false, {}, "Cannot read file: it is larger than 1 MiB"},
        {"ExactlyOneMiB", QByteArray(1024 * 1024, 'a'), true, {QString(1024 * 1024, 'a')}, ""},
    }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PanelsFiles, MissingFileCannotBeRead)
{
    // A file that cannot be opened gives the bare error text, with no reason after it.
    const ConnectorFile read = ReadConnectorFile(QStringLiteral("/nonexistent/list.txt"));
    EXPECT_FALSE(read.ok);
    EXPECT_EQ(read.error, "Cannot read file");
}

class PanelsFileDialogs : public ::testing::Test {
protected:
    // Returns the full path; the QFile closes when it goes out of scope on return, so the bytes
    // are on disk before the dialog reads them.
    QString write(const char* name, const QByteArray& bytes)
    {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }
    QByteArray read(const char* name)
    {
        QFile file(dir.filePath(name));
        // A file that cannot be opened reads as an empty array, so a missing export shows up as a
        // failed comparison rather than a crash.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QTemporaryDir dir;
};

TEST_F(PanelsFileDialogs, ImportReplacesTheNamesAndExportWritesThemBack)
{
    Panels w;
    SelectAvailable(w, "BNC");
    Click(&w, "TermAddConnectorToSelectedBtn");
    Search(w, "h");
    ModalWatcher watch;
    // Queued answers are used in order: the first file dialog, for Import, gets the written file,
    // and the second, for Export, gets the output path.
    watch.answerFileDialog(write("crlf.txt", "  HDMI  \n\nhdmi\nSDI\r\n")).answerFileDialog(dir.filePath("out.txt"));

    Click(&w, "ImportTxtBTN");
    // Import replaces the stored names completely, so the defaults are gone; the lines are
    // trimmed, blank ones skipped, and hdmi is kept beside HDMI.
    EXPECT_EQ(AppSettings().Connectors(), QStringList({"HDMI", "hdmi", "SDI"}));
    // Of the three imported names, only HDMI and hdmi contain "h".
    EXPECT_EQ(Available(w), QStringList({"HDMI", "hdmi"}));  // the search is still set
    EXPECT_EQ(Selected(w), QStringList{"BNC"});              // the panel's list is untouched

    Click(&w, "ExportTxtBTN");  // every name, whatever the search shows
    // Each name is written followed by a line feed, with no carriage return, even though the
    // imported file used one.
    EXPECT_EQ(read("out.txt"), QByteArray("HDMI\nhdmi\nSDI\n"));
    // A successful import and export show no message box.
    EXPECT_TRUE(watch.boxes.empty());

    ASSERT_EQ(watch.fileDialogs.size(), 2u);
    EXPECT_EQ(watch.fileDialogs[0].caption, "Import connectors");
    EXPECT_FALSE(watch.fileDialogs[0].save);
    EXPECT_EQ(watch.fileDialogs[1].caption, "Export connectors");
    EXPECT_TRUE(watch.fileDialogs[1].save);
    for (const ShownFileDialog& d : watch.fileDialogs)
        EXPECT_EQ(d.filters, QStringList{"Text Files (*.txt)"});
}

TEST_F(PanelsFileDialogs, EmptyFileLeavesNoNamesAndTheDefaultsDoNotReturn)
{
    {
        // The inner block destroys the first window before the settings and a later window are
        // checked.
        Panels w;
        ModalWatcher watch;
        watch.answerFileDialog(write("empty.txt", ""));
        Click(&w, "ImportTxtBTN");
        EXPECT_TRUE(Available(w).isEmpty());
    }
    EXPECT_TRUE(AppSettings().Connectors().isEmpty());
    Panels later;
    // An empty stored list stays empty in a new window, and the defaults are not filled in again.
    EXPECT_TRUE(Available(later).isEmpty());
}

TEST_F(PanelsFileDialogs, RefusedFileOrCancelledDialogChangesNothing)
{
    Panels w;
    ModalWatcher watch;
    // Three answers: a file with a NUL byte, a 2 MiB file, and an empty path, which stands for a
    // cancelled dialog.
    watch.answerFileDialog(write("binary.txt", QByteArray("HD\0MI", 5)))
        .answerFileDialog(write("big.txt", QByteArray(2 * 1024 * 1024, 'x')))
        .answerFileDialog(QString());
    Click(&w, "ImportTxtBTN");
    Click(&w, "ImportTxtBTN");
    Click(&w, "ImportTxtBTN");
    // Only the two refused files raise an error box; cancelling raises none.
    EXPECT_EQ(watch.titles(), QStringList({"Error", "Error"}));
    EXPECT_EQ(watch.texts(), QStringList({"Cannot read file: it is not a text file",
                                          "Cannot read file: it is larger than 1 MiB"}));
    // The error box is parented to the window.
    EXPECT_EQ(watch.boxes[0].parent, &w);
    EXPECT_EQ(Available(w), kDefaultConnectors);
    EXPECT_EQ(AppSettings().Connectors(), kDefaultConnectors);
}

// ---------------------------------------------------------------- drawing buttons

// Notes whether the window was on screen when the drag began.
class WatchingInput : public hostsdk::InputSource {
public:
    explicit WatchingInput(QWidget* window) : window_(window) {}
    hostsdk::InputAnswer next(const hostsdk::InputRequest& request) override
    {
        if (!asked) {
            asked = true;
            // QPointer becomes null if the window is destroyed, so the check never touches a
            // deleted widget.
            visibleAtFirstPrompt = !window_.isNull() && window_->isVisible();
        }
        return hostsdk::testing::input().next(request);
    }
    bool asked = false;
    // Starts true, so a run that never prompts cannot pass the hidden check by default; the test
    // also checks asked.
    bool visibleAtFirstPrompt = true;

private:
    QPointer<QWidget> window_;
};

// Returns the tag-to-text attribute map of the entity that modelSpaceIds lists first; if there is
// no entity or it does not open as a block reference, the map is empty.
QMap<QString, QString> FirstRowAttributes(AcDbDatabase* db)
{
    QMap<QString, QString> values;
    const std::vector<AcDbObjectId> ids = modelSpaceIds(db);
    if (ids.empty())
        return values;
    AcDbObjectPointer<AcDbBlockReference> ref(ids.front(), AcDb::kForRead);
    if (ref.openStatus() != Acad::eOk)
        return values;
    // The attribute iterator is held in a unique_ptr so it is deleted when the function returns.
    std::unique_ptr<AcDbObjectIterator> it(ref->attributeIterator());
    for (it->start(); !it->done(); it->step()) {
        AcDbObjectPointer<AcDbAttribute> a(it->objectId(), AcDb::kForRead);
        // Attributes that fail to open are skipped, so their tags are missing from the map.
        if (a.openStatus() == Acad::eOk)
            values[QString::fromWCharArray(a->tagConst())] = QString::fromWCharArray(a->textStringConst());
    }
    return values;
}

class PanelsDrawing : public BlankDrawingTest {};

TEST_F(PanelsDrawing, CreateHandsTheFormToThePatchBuilderWhileHidden)
{
    Panels w;
    w.show();
    Child<QTextEdit>(&w, "PatchNameTextBox")->setPlainText("PP7");
    Child<QTextEdit>(&w, "PatchConnectorTypeTextBox")->setPlainText("RJ45");
    Child<QTextEdit>(&w, "PatchDirectionATextBox")->setPlainText("F");
    Child<QSpinBox>(&w, "PatchQuantityTextBox")->setValue(3);
    Child<QSpinBox>(&w, "PatchStartNumberTextBox")->setValue(12);
    Child<QSpinBox>(&w, "PatchUnitsTextBox")->setValue(2);
    // Inches and half width are chosen so that the depth and width attributes below differ from
    // the defaults; the duplicate check is turned off.
    Click(&w, "PatchInchesRbtn");
    Click(&w, "PatchWidthHalfRbtn");
    Child<QCheckBox>(&w, "CheckPatchDuplicatesCheckBox")->setChecked(false);
    // One drag is queued before the click, because the builder asks for a point while the click is
    // being handled.
    input().dragTo({}, AcGePoint3d(10, 10, 0));
    WatchingInput watch(&w);
    hostsdk::setInputSource(&watch);

    Click(&w, "CreatePatchBtn");
    // The source is reset so that later tests use the default test input again.
    hostsdk::setInputSource(nullptr);

    EXPECT_TRUE(watch.asked);
    // The window is hidden while the builder prompts and shown again once drawing ends.
    EXPECT_FALSE(watch.visibleAtFirstPrompt);
    EXPECT_TRUE(w.isVisible());
    // Quantity 3 gives three drawn entities.
    EXPECT_EQ(modelSpaceCount(db), 3);
    const QMap<QString, QString> values = FirstRowAttributes(db);
    EXPECT_EQ(values.value("PATCHNAME"), "PP7");
    EXPECT_EQ(values.value("TYPE"), "RJ45");
    EXPECT_EQ(values.value("QUANTITY"), "3");
    EXPECT_EQ(values.value("PATCHDEPTH"), "3\"");  // the inch default, with the inch mark
    EXPECT_EQ(values.value("PATCHWIDTH"), "10");
    EXPECT_EQ(values.value("PATCHHEIGHT"), "2");
}

TEST_F(PanelsDrawing, CreatePanelAndSinglePolePassTheSelectedListInOrder)
{
    Panels w;
    w.show();
    Child<QTextEdit>(&w, "TermNameTextBox")->setPlainText("TP7");
    for (const QString& name : QStringList{"HDMI", "BNC", "HDMI"}) {
        SelectAvailable(w, name);
        Click(&w, "TermAddConnectorToSelectedBtn");
    }
    input().dragTo({}, AcGePoint3d(0, 0, 0));
    Click(&w, "CreateTermBtn");
    EXPECT_EQ(modelSpaceCount(db), 3);
    // The selected names are passed in list order, repeats included, each followed by a comma.
    EXPECT_EQ(FirstRowAttributes(db).value("FULL DESCRIPTION"), "HDMI,BNC,HDMI,");
    // The untouched form defaults reach the builder: depth 80 in millimetres and the full width of
    // 19.
    EXPECT_EQ(FirstRowAttributes(db).value("TERMDEPTH"), "80");
    EXPECT_EQ(FirstRowAttributes(db).value("TERMWIDTH"), "19");

    // The same name again: refused by the ticked check.
    {
        ModalWatcher boxes;
        // TP7 is already drawn, so with the duplicate check ticked the single pole is refused with
        // a "Duplicate element" box.
        input().dragTo({}, AcGePoint3d(50, 0, 0));
        Click(&w, "CreateSinglePoleBtn");
        EXPECT_EQ(boxes.titles(), QStringList{"Duplicate element"});
        // Drops the drag point the refused command did not use, so it cannot answer the next
        // prompt.
        input().clear();
    }
    Child<QCheckBox>(&w, "CheckTermDuplicatesCheckBox")->setChecked(false);
    input().dragTo({}, AcGePoint3d(50, 0, 0));
    // With the check off, the single pole for the same name draws three more entities, six in all.
    Click(&w, "CreateSinglePoleBtn");
    EXPECT_EQ(modelSpaceCount(db), 6);
    EXPECT_TRUE(w.isVisible());
}

// A name typed with a line break (the boxes take several lines) is refused by
// the window, before the builder hides it.
TEST_F(PanelsDrawing, NameWithALineBreakIsRefusedAndTheWindowReturns)
{
    Panels w;
    w.show();
    Child<QTextEdit>(&w, "PatchNameTextBox")->setPlainText("PP\n1");
    ModalWatcher boxes;
    Click(&w, "CreatePatchBtn");
    // The name is refused with a "Character not allowed" box, nothing is drawn, and the window
    // stays visible.
    EXPECT_EQ(boxes.titles(), QStringList{"Character not allowed"});
    EXPECT_EQ(modelSpaceCount(db), 0);
    EXPECT_TRUE(w.isVisible());
}

// A width the rows cannot be drawn at is refused in the window, naming the field
// and the bounds, before anything is drawn; before, 1e300 drew rows whose boxes
// collapsed.
struct DrawnWidthCase {
    // One drawn width: the text typed and whether the panel is expected to be drawn.
    const char* name;
    const char* typed;
    bool drawn;
};
void PrintTo(const DrawnWidthCase& c, std::ostream* os) { *os << c.name; }

class PanelWidthBounds : public PanelsDrawing, public ::testing::WithParamInterface<DrawnWidthCase> {};

TEST_P(PanelWidthBounds, RefusedOutsideFourteenToOneThousand)
{
    const DrawnWidthCase& c = GetParam();
    // Both the patch and the termination buttons are checked, each with its own name box, width
    // field and the field name used in the error text.
    for (auto [nameBox, widthBox, button, field] :
         {std::tuple{"PatchNameTextBox", "PatchPanelWidthTextBox", "CreatePatchBtn", "The patch panel width"},
          std::tuple{"TermNameTextBox", "TermPanelWidthTextBox", "CreateTermBtn", "The termination panel width"}}) {
        SCOPED_TRACE(button);
        Panels w;
        w.show();
        // The name includes the current entity count, so each drawing gets a new name and the
        // duplicate check does not refuse it.
        Child<QTextEdit>(&w, nameBox)->setPlainText(QStringLiteral("P%1").arg(modelSpaceCount(db)));
        if (std::string(button) == "CreateTermBtn") {
            // The termination button needs at least one selected connector before it draws.
            SelectAvailable(w, "HDMI");
            Click(&w, "TermAddConnectorToSelectedBtn");
        }
        // editingFinished is not emitted, so the field is not corrected; the check at click time
        // must refuse the raw text on its own.
        Child<QLineEdit>(&w, widthBox)->setText(c.typed);
        const int before = modelSpaceCount(db);
        ModalWatcher boxes;
        // Each drawing is placed at a different point, 100 units times the entities already drawn.
        input().dragTo({}, AcGePoint3d(0, 100.0 * before, 0));
        Click(&w, button);
        // Clears the drag point a refused click leaves unused.
        input().clear();
        if (c.drawn) {
            EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join("; ").toStdString();
            EXPECT_GT(modelSpaceCount(db), before);
        } else {
            ASSERT_EQ(boxes.texts().size(), 1);
            // The message names the field and the typed text, for example: The patch panel width
            // must be a number from 14 to 1000; "13" cannot be drawn.
            EXPECT_EQ(boxes.texts()[0], QString("%1 must be a number from 14 to 1000; \"%2\" cannot be drawn.")
                                            .arg(field, c.typed));
            EXPECT_EQ(modelSpaceCount(db), before);
        }
    }
}

// Both bounds are inclusive: 14 and 1000 are drawn, while 13, 1000.5, 1e300 and inf are refused.
INSTANTIATE_TEST_SUITE_P(Widths, PanelWidthBounds,
                         ::testing::ValuesIn(std::vector<DrawnWidthCase>{
                             {"Huge", "1e300", false},
                             {"JustAbove", "1000.5", false},
                             {"Infinity", "inf", false},
                             {"BelowTheMinimum", "13", false},
                             {"AtTheMaximum", "1000", true},
                             {"AtTheMinimum", "14", true},
                         }),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- the command

TEST_F(PanelsDrawing, CommandOpensANewModelessWindowEachRun)
{
    initApp();
    ASSERT_TRUE(hostsdk::testing::runCommand("CreatePanel"));
    // The command is run under two spellings; both open a window, so the command name is matched
    // without regard to case.
    ASSERT_TRUE(hostsdk::testing::runCommand("createpanel"));

    // Each run opens its own modeless window, so two runs leave two Panels windows open.
    ASSERT_NO_FATAL_FAILURE(dolvi::fixtures::ExpectModelessWindows<Panels>(2));
    EXPECT_EQ(CommandWindows::OpenCount(), 2);
    // Unloading the app closes every window the command opened, bringing the count back to zero.
    unloadApp();
    EXPECT_EQ(CommandWindows::OpenCount(), 0);
}

}  // namespace

}  // namespace test_panels
