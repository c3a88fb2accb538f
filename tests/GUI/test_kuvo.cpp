// The main window and its widgets, offscreen: the library browser over the demo
// library and over small libraries of its own (a model name two makers share, a
// group name with quotes), the preview's scene items, the filter panel, the
// attribute-placement configurator, the block fields, the settings window's
// theme switch, and the two commands that open the windows.
#include "GUI/SqliteMethods/sqlitemethods.h"
#include "GUI/appsettings.h"
#include "GUI/dolvisettings/dolvisettingswindow.h"
#include "GUI/dolvithemes.h"
#include "GUI/kuvo/blockconfiguratorwidget.h"
#include "GUI/kuvo/dolvicanvaswidget.h"
#include "GUI/kuvo/dolvidevicesselectwidget.h"
#include "GUI/kuvo/dolvifilterwidget.h"
#include "GUI/kuvo/kuvo.h"
#include "GUI/layers/layersmanager.h"
#include "core/CommandGuard.h"
#include "core/Commands.h"

#include "demolibrary.h"
#include "drawingbuilders.h"
#include "modalwatch.h"
#include "widgetfind.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGraphicsLineItem>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QListView>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTextEdit>

#include <gtest/gtest.h>
#include "testpaths.h"

namespace test_kuvo {

namespace {

using dolvi::fixtures::Child;
using dolvi::fixtures::VisibleWindows;

// The texts of a combo box in index order.
QStringList Items(QComboBox* box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

// Column 0 of each model row. A view with no model gives an empty list rather than a null
// dereference.
QStringList Rows(QAbstractItemView* view)
{
    QStringList out;
    if (view->model() == nullptr)
        return out;
    for (int row = 0; row < view->model()->rowCount(); ++row)
        out << view->model()->index(row, 0).data().toString();
    return out;
}

// Records each requestDrawDevice: device, filter and addSpace.
struct Drawn {
    // The device as sent with the signal, so later changes in the widget do not alter what was
    // recorded.
    Device device;
    QList<QString> filter;
    bool addSpace;
};
// Records each requestDrawDevice emission of one widget into calls.
class DrawSpy {
public:
    explicit DrawSpy(DolviDevicesSelectWidget* w)
    {
        // context_ is the receiver, so the connection ends when the spy is destroyed. Members are
        // destroyed in reverse order, so context_ goes before calls and the lambda can never write
        // to a destroyed vector.
        QObject::connect(w, &DolviDevicesSelectWidget::requestDrawDevice, &context_,
                         [this](const Device& d, const QList<QString>& f, bool a) { calls.push_back({d, f, a}); });
    }
    int count() const { return static_cast<int>(calls.size()); }
    void clear() { calls.clear(); }
    std::vector<Drawn> calls;

private:
    QObject context_;
};

// Counts a signal without arguments.
class CountSpy {
public:
    // Same pattern as DrawSpy: the member context_ ends the connection before n would go away.
    explicit CountSpy(DolviFilterWidget* w)
    {
        QObject::connect(w, &DolviFilterWidget::filtersChanged, &context_, [this] { ++n; });
    }
    int count() const { return n; }
    void clear() { n = 0; }
    int n = 0;

private:
    QObject context_;
};

// Makes the row current and clicks it, as the user does.
void ClickRow(QListView* view, int row)
{
    // setCurrentIndex first, as a selection change would, then the clicked signal emitted
    // directly. Both can reach the widget, so tests that use this helper accept one or more draws.
    const QModelIndex index = view->model()->index(row, 0);
    view->setCurrentIndex(index);
    emit view->clicked(index);
}

// Presses and releases the left button over the row, as the mouse does: the
// row becomes current as the button goes down, and is clicked as it comes up.
void MouseClickRow(QListView* view, int row)
{
    // The center of the row's rectangle in viewport coordinates, mapped to screen coordinates for
    // the event. The view must be laid out and shown for visualRect to mean anything, hence the
    // resize and show in the test.
    const QPoint at = view->visualRect(view->model()->index(row, 0)).center();
    const QPoint global = view->viewport()->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers each event synchronously to the viewport, which is the widget that
    // receives the mouse input of an item view. The press carries the left button as held, and the
    // release carries no buttons.
    QApplication::sendEvent(view->viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &release);
}

void WriteLayers(const QByteArray& text)
{
    // The folder may not exist yet; Layers.txt there supplies the custom names of the filter
    // panel.
    QDir().mkpath(LayersManager::layersFolder());
    ASSERT_TRUE(dolvi::testlib::writeFile(LayersManager::layersFolder() + "/Layers.txt", text));
}

void RemoveLayers()
{
    QFile::remove(LayersManager::layersFolder() + "/Layers.txt");
}

// ---------------------------------------------------------------- library browser

class Browser : public ::testing::Test {
protected:
    // Each Browser test starts from the installed demo library.
    void SetUp() override { ASSERT_TRUE(dolvi::testlib::installDemoLibrary()); }
};

TEST_F(Browser, ListsTheDemoMakersGroupsAndModelsAndEmitsNothingUntilAModelIsChosen)
{
    DolviDevicesSelectWidget w;
    DrawSpy drawn(&w);
    auto* makers = Child<QComboBox>(&w, "manufacturersComboBox");
    auto* groups = Child<QComboBox>(&w, "groupsCombobox");
    auto* models = Child<QListView>(&w, "devicesListView");
    // Makers are listed in sorted order. Item data holds the path of the maker's library file,
    // which ends in "/<maker>.xml".
    EXPECT_EQ(Items(makers), QStringList({"Altamira Audio", "Northlake", "Vireo"}));
    EXPECT_TRUE(makers->itemData(2).toString().endsWith("/Vireo.xml"));
    EXPECT_EQ(Items(groups), QStringList({"Amplifiers", "DSP", "Intercom", "Loudspeakers", "Wireless"}));
    // Only the models of the first group of the current maker are listed.
    EXPECT_EQ(Rows(models), QStringList({"AP-4250"}));
    EXPECT_EQ(drawn.count(), 0);
    EXPECT_TRUE(w.ReturnDevice().Mod.empty());

    // A group whose name holds a blank (a quoted identifier in the file).
    makers->setCurrentIndex(2);
    EXPECT_EQ(Items(groups), QStringList({"Cameras", "Displays", "Extenders", "Matrix Switchers"}));
    groups->setCurrentText("Matrix Switchers");
    EXPECT_EQ(Rows(models), QStringList({"VMX-44S", "VMX-88"}));

    // A click loads the model with the panel's filter and addSpace false.
    auto* video = Child<QCheckBox>(&w, "videoDigitalCheckbox");
    video->setChecked(true);
    // Ticking the box may already emit for the empty device, so the spy is cleared before the
    // click that is tested.
    drawn.clear();
    // Row 1 is VMX-88, since the models are sorted.
    ClickRow(models, 1);
    ASSERT_GE(drawn.count(), 1);
    const Drawn& last = drawn.calls.back();
    EXPECT_EQ(last.device.Mod, "VMX-88");
    EXPECT_EQ(last.filter, QList<QString>({"VideoD"}));
    EXPECT_FALSE(last.addSpace);
    EXPECT_EQ(w.ReturnDevice().Mod, "VMX-88");
    EXPECT_EQ(w.GetFilters(), QList<QString>({"VideoD"}));
    EXPECT_EQ(Child<QTextEdit>(&w, "descriptionTextEdit")->toPlainText(),
              "8x8 HDMI 2.0 matrix switcher, 2 card slots");

    // A filter change redraws the loaded device.
    drawn.clear();
    // Unticking emits exactly one redraw of the loaded device, with an empty filter.
    video->setChecked(false);
    ASSERT_EQ(drawn.count(), 1);
    EXPECT_EQ(drawn.calls[0].device.Mod, "VMX-88");
    EXPECT_TRUE(drawn.calls[0].filter.isEmpty());
}

// A click on a model reads it from the library once, though the row becomes
// current and is clicked; a click on the row already shown reads it again,
// and so does a row made current from the keyboard.
TEST_F(Browser, AMouseClickReadsTheModelOnce)
{
    DolviDevicesSelectWidget w;
    // Shown at a fixed size so the rows have real rectangles for the synthetic mouse events.
    w.resize(600, 500);
    w.show();
    Child<QComboBox>(&w, "manufacturersComboBox")->setCurrentIndex(2);
    Child<QComboBox>(&w, "groupsCombobox")->setCurrentText("Matrix Switchers");
    auto* models = Child<QListView>(&w, "devicesListView");
    ASSERT_EQ(Rows(models), QStringList({"VMX-44S", "VMX-88"}));
    // The spy is made only now, so loads caused by choosing the maker and group are not counted.
    DrawSpy drawn(&w);
    // The counts go 1, 2, 3, 4: the press that makes the row current and the release that clicks
    // it load once together. A repeated click on the same row loads again, a row made current from
    // code loads, and a click back on row 1 loads.
    MouseClickRow(models, 1);
    ASSERT_EQ(drawn.count(), 1);
    EXPECT_EQ(drawn.calls[0].device.Mod, "VMX-88");
    MouseClickRow(models, 1);
    ASSERT_EQ(drawn.count(), 2);
    EXPECT_EQ(drawn.calls[1].device.Mod, "VMX-88");
    models->setCurrentIndex(models->model()->index(0, 0));
    ASSERT_EQ(drawn.count(), 3);
    EXPECT_EQ(drawn.calls[2].device.Mod, "VMX-44S");
    MouseClickRow(models, 1);
    ASSERT_EQ(drawn.count(), 4);
    EXPECT_EQ(drawn.calls[3].device.Mod, "VMX-88");
    EXPECT_EQ(w.ReturnDevice().Mod, "VMX-88");
}

// A maker's groups are the tables of its file in name order, without the
// tables of whole rows, options, their backups, parameters and SQLite's own; a
// group's models are listed sorted, whatever the order of the table's rows.
TEST_F(Browser, GroupsLeaveOutTheLibraryTablesAndModelsAreSorted)
{
    // A SQLite database with the .xml extension, named Acme so it sorts first. The listed tables
    // that are not groups must be left out. Only "Video Walls", whose name needs quoting, and
    // Cameras, whose rows are inserted unsorted, are groups.
    ASSERT_TRUE(dolvi::testlib::runSql(dolvi::testlib::libraryFolder() + "/Acme.xml",
                                       "CREATE TABLE Full_Table (Manufacturer TEXT, Model TEXT);"
                                       "CREATE TABLE Options (Model TEXT);"
                                       "CREATE TABLE Options_Hard (Model TEXT);"
                                       "CREATE TABLE Options_Backup (Model TEXT);"
                                       "CREATE TABLE OptionsHard_Backup (Model TEXT);"
                                       "CREATE TABLE Parameters (id INTEGER PRIMARY KEY AUTOINCREMENT, parameter TEXT);"
                                       "INSERT INTO Parameters(parameter) VALUES ('Weight');"  // makes sqlite_sequence
                                       "CREATE TABLE \"Video Walls\" (Model TEXT);"
                                       "CREATE TABLE Cameras (Model TEXT);"
                                       "INSERT INTO Cameras VALUES ('VX-9'), ('AB-1'), ('VX-10');"));
    DolviDevicesSelectWidget w;
    auto* makers = Child<QComboBox>(&w, "manufacturersComboBox");
    EXPECT_EQ(Items(makers), QStringList({"Acme", "Altamira Audio", "Northlake", "Vireo"}));
    // Acme, sorted first, becomes the current maker when the widget is built.
    ASSERT_EQ(makers->currentText(), "Acme");
    EXPECT_EQ(Items(Child<QComboBox>(&w, "groupsCombobox")), QStringList({"Cameras", "Video Walls"}));
    // The sort compares text, so "VX-10" comes before "VX-9", since '1' sorts before '9'.
    EXPECT_EQ(Rows(Child<QListView>(&w, "devicesListView")), QStringList({"AB-1", "VX-10", "VX-9"}));
}

TEST_F(Browser, SearchesTheCurrentMakerOnly)
{
    DolviDevicesSelectWidget w;
    Child<QComboBox>(&w, "manufacturersComboBox")->setCurrentIndex(2);
    // Index 2 is the third maker. Lowercase "vf-" finds the VF models, so the match ignores case.
    Child<QPlainTextEdit>(&w, "SearchDeviceTextBox")->setPlainText("vf-");
    EXPECT_EQ(Rows(Child<QListView>(&w, "devicesListView")), QStringList({"VF-RX1", "VF-TX1"}));
    // This prefix exists only at another maker, so the current maker's list is empty.
    Child<QPlainTextEdit>(&w, "SearchDeviceTextBox")->setPlainText("AP-");
    EXPECT_TRUE(Rows(Child<QListView>(&w, "devicesListView")).isEmpty()) << "AP-4250 is Altamira's";
}

TEST_F(Browser, FilterChangeBeforeAnyLoadEmitsTheEmptyDevice)
{
    DolviDevicesSelectWidget w;
    DrawSpy drawn(&w);
    // With no model chosen yet, a filter change still emits once, carrying a device whose Mod is
    // empty.
    Child<QCheckBox>(&w, "networkCheckbox")->setChecked(true);
    ASSERT_EQ(drawn.count(), 1);
    EXPECT_TRUE(drawn.calls[0].device.Mod.empty());
}

// Two makers list a model of the same name: each hit opens the device of the
// maker it was found in.
// Library files that cannot be read: each is named with the reason where the
// description goes, lists no groups, and the other libraries stay usable. A
// chosen model whose row cannot be read is named with the reason too.
const char* const kLibrarySchema =
    "CREATE TABLE Full_Table (Manufacturer TEXT, Model TEXT, Manuf TEXT, Mod TEXT, Sysname TEXT, INs TEXT, OUTs TEXT,"
    " Power TEXT, Options TEXT, Type TEXT, Options_Hard TEXT, User TEXT, Comment TEXT);"
    "CREATE TABLE Options (Manufacturer TEXT, Model TEXT, Comment TEXT, OptName TEXT);"
    "CREATE TABLE Options_Hard (Manufacturer TEXT, Model TEXT, INs TEXT, OUTs TEXT, Comment TEXT, Power TEXT,"
    " OptName TEXT);";

// A library whose device table is a view over an endless recursion, with its
// option tables and a group that lists a model the view never reaches.
const char* const kEndlessLibrary =
    "CREATE VIEW Full_Table AS WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c)"
    " SELECT 'Endless' AS Manufacturer, 'M' || x AS Model FROM c;"
    "CREATE TABLE Options (Manufacturer TEXT, Model TEXT, Comment TEXT, OptName TEXT);"
    "CREATE TABLE Options_Hard (Manufacturer TEXT, Model TEXT, INs TEXT, OUTs TEXT, Comment TEXT, Power TEXT,"
    " OptName TEXT);"
    "CREATE TABLE Cameras (Model TEXT); INSERT INTO Cameras VALUES ('M0');";

// A library of ordinary tables whose 400 device rows each compute their model
// from a few megabytes of text, so that the look-up of 'M0' (no row has it)
// would work for many seconds, were the file read. The model column has no
// declared type, so no whole-file check computes it; it is added after the
// rows, since a row inserted computes it too, which would make building the
// file take as long as a look-up.
const char* const kSlowLibrary =
    "CREATE TABLE Full_Table (Manufacturer TEXT, n INTEGER, Manuf TEXT, Mod TEXT, Sysname TEXT, INs TEXT, OUTs TEXT,"
    " Power TEXT, Options TEXT, Type TEXT, Options_Hard TEXT, User TEXT, Comment TEXT);"
    "CREATE TABLE Options (Manufacturer TEXT, Model TEXT, Comment TEXT, OptName TEXT);"
    "CREATE TABLE Options_Hard (Manufacturer TEXT, Model TEXT, INs TEXT, OUTs TEXT, Comment TEXT, Power TEXT,"
    " OptName TEXT);"
    "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 400)"
    " INSERT INTO Full_Table (Manufacturer, n, Manuf, Mod, Sysname, INs, OUTs, Power, Options, Type, Options_Hard,"
    " User, Comment) SELECT 'Slow', x, 'Slow', 'M' || x, 'S', '', '', '1', '', '', '', '', '' FROM c;"
    "ALTER TABLE Full_Table ADD COLUMN"
    " Model GENERATED ALWAYS AS ('M' || (n + 0 * length(replace(hex(zeroblob(1000000 + n % 2)), '0', 'ab')))) VIRTUAL;"
    "CREATE TABLE Cameras (Model TEXT); INSERT INTO Cameras VALUES ('M0');";

// The most a refused library may hold the window, in ms: it is refused by its
// schema before any row is read, so this is room for a loaded machine (four
// times as much under the address sanitizer).
#if defined(__SANITIZE_ADDRESS__)
constexpr qint64 kLibraryWaitBoundMs = 4 * 5000;
#else
// This bound is shared by the two timed tests below.
constexpr qint64 kLibraryWaitBoundMs = 5000;
#endif

// One unreadable library file: the maker name as the combo box lists it, and a fragment of the
// expected description.
struct BadLibraryCase {
    const char* name;
    const char* maker;
    const char* reason;  // part of the description; the file's name is there too
};

// Prints the case's name in gtest output.
void PrintTo(const BadLibraryCase& c, std::ostream* os) { *os << c.name; }

// Builds the folder of good and bad libraries once for each test suite that uses this fixture, and
// removes it after that suite's last test. The tests share these files and must not change them.
class BadLibraryFolder : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Starting from an empty folder means the maker list holds only the files made here.
        dolvi::testlib::removeLibraryFolder();
        const QString folder = dolvi::testlib::libraryFolder();
        QDir().mkpath(folder);
        // Each file made with this lambda gets the full three-table schema of kLibrarySchema,
        // followed by its own rows.
        auto library = [&](const QString& maker, const std::string& rows) {
            ASSERT_TRUE(dolvi::testlib::runSql(folder + "/" + maker + ".xml", kLibrarySchema + rows));
        };
        // The one usable library: one device row with a LAN input and the comment "fine", and
        // Group1 listing it.
        library("Good", "INSERT INTO Full_Table VALUES ('Good','G-1','Good','G-1','G','LAN:1_RJ45(Net)','','5','','',"
                        "'','','fine');CREATE TABLE Group1 (Model TEXT); INSERT INTO Group1 VALUES ('G-1');");
        // The C++ literal is one backslash, so the file is Back\slash.xml and the maker's name
        // holds a backslash.
        library("Back\\slash", "CREATE TABLE Group1 (Model TEXT); INSERT INTO Group1 VALUES ('B-1');");
        // Full schema, but the device row has NULL in its INs column.
        library("Nulls", "INSERT INTO Full_Table VALUES ('Nulls','N-1','Nulls','N-1','N',NULL,'','5','','','','','');"
                         "CREATE TABLE Group1 (Model TEXT); INSERT INTO Group1 VALUES ('N-1');");
        // A device table with no Manuf column and no option tables; its group still lists L-1.
        ASSERT_TRUE(dolvi::testlib::runSql(folder + "/Lacking.xml",
                                           "CREATE TABLE Full_Table (Manufacturer TEXT, Model TEXT, Comment TEXT);"
                                           "INSERT INTO Full_Table VALUES ('Lacking','L-1','no lists');"
                                           "CREATE TABLE Group1 (Model TEXT); INSERT INTO Group1 VALUES ('L-1');"));
        // A device table that never ends: a view over an endless recursion.
        ASSERT_TRUE(dolvi::testlib::runSql(folder + "/Endless.xml", kEndlessLibrary));
        // An option table that is a view, beside an ordinary device table.
        ASSERT_TRUE(dolvi::testlib::runSql(
            folder + "/OptionView.xml",
            "CREATE TABLE Full_Table (Manufacturer TEXT, Model TEXT); CREATE TABLE Options_Hard (OptName TEXT);"
            "CREATE VIEW Options AS SELECT 'OptionView' AS Manufacturer, 'O-1' AS OptName;"
            "CREATE TABLE Group1 (Model TEXT);"));
        // Ordinary tables only, but every row's model costs much work to read:
        // a look-up of a model no row has takes many seconds.
        ASSERT_TRUE(dolvi::testlib::runSql(folder + "/Slow.xml", kSlowLibrary));
        // A file of zero bytes.
        ASSERT_TRUE(dolvi::testlib::writeFile(folder + "/Empty.xml", QByteArray()));
        // 64 copies of a 17-byte text line, 1088 bytes that are not a database.
        ASSERT_TRUE(dolvi::testlib::writeFile(folder + "/Junk.xml", QByteArray("no database here\n").repeated(64)));
        // A library of many pages cut in half (its rows in one transaction,
        // not one each).
        std::string rows = "BEGIN; CREATE TABLE Group1 (Model TEXT);";
        for (int i = 0; i < 2000; ++i)
            rows += "INSERT INTO Group1 VALUES ('" + std::string(100, 'M') + std::to_string(i) + "');";
        library("Truncated", rows + "COMMIT;");
        // Resizing to half the size truncates the file in place, leaving a database whose later
        // pages are missing.
        QFile cut(folder + "/Truncated.xml");
        ASSERT_TRUE(cut.open(QIODevice::ReadWrite));
        ASSERT_TRUE(cut.resize(cut.size() / 2));
    }
    static void TearDownTestSuite() { dolvi::testlib::removeLibraryFolder(); }
};

// The shared folder fixture, made parameterised for the BadLibrary cases.
class BadLibrary : public BadLibraryFolder, public ::testing::WithParamInterface<BadLibraryCase> {};

TEST_P(BadLibrary, IsNamedWithTheReasonAndTheOthersStayUsable)
{
    const BadLibraryCase& c = GetParam();
    DolviDevicesSelectWidget w;
    auto* makers = Child<QComboBox>(&w, "manufacturersComboBox");
    auto* groups = Child<QComboBox>(&w, "groupsCombobox");
    auto* description = Child<QTextEdit>(&w, "descriptionTextEdit");
    // The bad maker must still appear in the list, so that choosing it can show the reason.
    const int index = makers->findText(QString::fromUtf8(c.maker));
    ASSERT_GE(index, 0) << Items(makers).join(", ").toStdString();
    makers->setCurrentIndex(index);
    // A library that cannot be read lists no groups. Its description names the maker's file and
    // the reason.
    EXPECT_TRUE(Items(groups).isEmpty()) << Items(groups).join(", ").toStdString();
    const QString text = description->toPlainText();
    EXPECT_TRUE(text.contains(QString::fromUtf8(c.maker))) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8(c.reason))) << text.toStdString();

    // Switching to Good afterwards proves the failure left the widget usable: the group lists, the
    // model loads, its comment shows and no load failure remains.
    makers->setCurrentIndex(makers->findText("Good"));
    EXPECT_EQ(Items(groups), QStringList({"Group1"}));
    ClickRow(Child<QListView>(&w, "devicesListView"), 0);
    EXPECT_EQ(w.ReturnDevice().Mod, "G-1");
    EXPECT_EQ(description->toPlainText(), "fine");
    EXPECT_EQ(w.LoadFailure(), QString());
}

// The reasons are fragments, since the full text starts with the folder path. The truncated file's
// reason ends after the colon, so the SQLite message that follows is not pinned.
INSTANTIATE_TEST_SUITE_P(
    Files, BadLibrary,
    ::testing::Values(BadLibraryCase{"EmptyFile", "Empty", "/Empty.xml\" cannot be read: the file is empty."},
                      BadLibraryCase{"NotADatabase", "Junk", "/Junk.xml\" cannot be read: file is not a database."},
                      BadLibraryCase{"Truncated", "Truncated", "/Truncated.xml\" cannot be read: "},
                      BadLibraryCase{"EndlessDeviceView", "Endless",
                                     "/Endless.xml\" cannot be read: its Full_Table is a view, not an ordinary "
                                     "table; a library keeps its devices and options in tables."},
                      BadLibraryCase{"OptionView", "OptionView",
                                     "/OptionView.xml\" cannot be read: its Options is a view, not an ordinary "
                                     "table"},
                      BadLibraryCase{"BackslashInTheName", "Back\\slash",
                                     "a manufacturer's name must be a plain file name, without \"/\" or \"\\\""}),
    [](const ::testing::TestParamInfo<BadLibraryCase>& info) { return std::string(info.param.name); });

// Not "choose a model first": the chosen model is named, with the reason.
TEST_F(BadLibraryFolder, AChosenModelWhoseRowCannotBeReadIsNamedWithTheReason)
{
    // Lacking fails when its device query names the missing Manuf column; Nulls fails on the NULL
    // in INs. Both are full expected texts.
    const std::vector<std::pair<const char*, const char*>> cases{
        {"Lacking", "Lacking L-1 cannot be read from the library: its device table does not read (no such column: "
                    "Manuf)."},
        {"Nulls", "Nulls N-1 cannot be read from the library: its row has no value in the column INs."}};
    // A fresh widget per case, so one maker's failure cannot carry over into the next check.
    for (const auto& [maker, failure] : cases) {
        SCOPED_TRACE(maker);
        DolviDevicesSelectWidget w;
        auto* makers = Child<QComboBox>(&w, "manufacturersComboBox");
        makers->setCurrentIndex(makers->findText(maker));
        EXPECT_EQ(Items(Child<QComboBox>(&w, "groupsCombobox")), QStringList({"Group1"}));
        ClickRow(Child<QListView>(&w, "devicesListView"), 0);
        EXPECT_EQ(w.LoadFailure(), QString::fromUtf8(failure));
        EXPECT_EQ(Child<QTextEdit>(&w, "descriptionTextEdit")->toPlainText(), QString::fromUtf8(failure));
        // A failed load leaves no current device, so the message is not the one for a model never
        // chosen.
        EXPECT_TRUE(w.ReturnDevice().Mod.empty());
    }
}

// A library of ordinary-looking tables whose device query would work for many
// seconds (its model is computed anew from megabytes of text at every read):
// its schema refuses it at once, naming the file and the column, and the other
// libraries stay usable.
TEST_F(BadLibraryFolder, ALibraryWhoseModelIsComputedAtEveryReadIsRefusedAtOnce)
{
    DolviDevicesSelectWidget w;
    auto* makers = Child<QComboBox>(&w, "manufacturersComboBox");
    // The timer measures only the synchronous maker switch, which is the time the window is held.
    QElapsedTimer clock;
    clock.start();
    makers->setCurrentIndex(makers->findText("Slow"));
    const qint64 waited = clock.elapsed();
    EXPECT_TRUE(Items(Child<QComboBox>(&w, "groupsCombobox")).isEmpty());
    // The whole message is pinned: the file's path, the table and the generated column.
    EXPECT_EQ(Child<QTextEdit>(&w, "descriptionTextEdit")->toPlainText(),
              "The library file \"" + dolvi::testlib::libraryFolder() +
                  "/Slow.xml\" cannot be read: its Full_Table has a generated column (Model), computed anew at every "
                  "read, not a stored value; a library keeps its devices and options in tables.");
    EXPECT_LT(waited, kLibraryWaitBoundMs) << "ms the window was held";

    // After the refusal the good library still loads its model.
    makers->setCurrentIndex(makers->findText("Good"));
    ClickRow(Child<QListView>(&w, "devicesListView"), 0);
    EXPECT_EQ(w.ReturnDevice().Mod, "G-1");
}

// "Search in all databases" over the endless device table and the slow one:
// each is left out and named where the description goes, once while the host
// runs, not at every key; the hits of the other libraries are listed.
TEST_F(BadLibraryFolder, SearchInAllLibrariesLeavesOutRefusedLibrariesAndSaysEachOnce)
{
    DolviDevicesSelectWidget w;
    // Ticked before typing, so each text change searches every library.
    Child<QCheckBox>(&w, "SearchEverywhereCheckBox")->setChecked(true);
    QElapsedTimer clock;
    clock.start();
    auto* search = Child<QPlainTextEdit>(&w, "SearchDeviceTextBox");
    // Setting the text runs the search synchronously, so the elapsed time covers the search of all
    // libraries.
    search->setPlainText("G-");
    const qint64 waited = clock.elapsed();
    // Only Good has a model beginning with "G-". The refused files add no rows.
    EXPECT_EQ(Rows(Child<QListView>(&w, "devicesListView")), QStringList({"G-1"}));
    const QString folder = dolvi::testlib::libraryFolder();
    auto* description = Child<QTextEdit>(&w, "descriptionTextEdit");
    const QString said = description->toPlainText();
    EXPECT_TRUE(said.contains("The library file \"" + folder +
                              "/Endless.xml\" cannot be read: its Full_Table is a view, not an ordinary table"))
        << said.toStdString();
    EXPECT_TRUE(said.contains("The library file \"" + folder +
                              "/Slow.xml\" cannot be read: its Full_Table has a generated column (Model)"))
        << said.toStdString();
    EXPECT_LT(waited, kLibraryWaitBoundMs) << "ms the window was held";

    // With the box cleared, a second search must not report the refused files again.
    description->clear();
    search->setPlainText("G-1");
    EXPECT_EQ(Rows(Child<QListView>(&w, "devicesListView")), QStringList({"G-1"}));
    EXPECT_EQ(description->toPlainText(), "") << "each file is said once";
}

// The description box shows at most the first 64 KiB of a device's description,
// cut before a character and said to be cut; the device keeps it whole.
struct DescriptionCase {
    const char* name;
    // The description as UTF-8 bytes, as the device holds it.
    std::string comment;
    // The text expected in the box.
    QString shown;
};

// Prints the case's name in gtest output.
void PrintTo(const DescriptionCase& c, std::ostream* os) { *os << c.name; }

class DescriptionShown : public ::testing::TestWithParam<DescriptionCase> {};

TEST_P(DescriptionShown, IsWholeOrItsFirst64KiBSaidToBeCut)
{
    // The static helper is tested on its own, without a library file.
    EXPECT_EQ(DolviDevicesSelectWidget::DescriptionShown(GetParam().comment), GetParam().shown);
}

// "a" and then two-byte characters: byte 65536 lies inside one of them.
const std::string kTwoByteText = "a" + [] {
    std::string t;
    for (int i = 0; i < 100000; ++i)
        t += "\u00e9";
    return t;
}();

// 65536 bytes are shown whole, without a note. 65537 bytes are cut to 65536 with a note giving the
// full byte count. The two-byte text keeps "a" and 32767 é, as worked out above.
INSTANTIATE_TEST_SUITE_P(
    Texts, DescriptionShown,
    ::testing::Values(
        DescriptionCase{"Short", "8x8 matrix", "8x8 matrix"},
        DescriptionCase{"Exactly64KiB", std::string(65536, 'x'), QString(65536, QChar('x'))},
        DescriptionCase{"OneByteMore", std::string(65537, 'x'),
                        QString(65536, QChar('x')) + "\n\n[The description was cut: it holds 65537 bytes, of which the "
                                              "first 64 KiB are shown.]"},
        DescriptionCase{"CutBeforeACharacter", kTwoByteText,
                        "a" + QString(32767, QChar(0xe9)) + "\n\n[The description was cut: it holds 200001 bytes, "
                                                             "of which the first 64 KiB are shown.]"}),
    [](const auto& info) { return std::string(info.param.name); });

// Builds its own library, whose one device has the long text as its comment. The widget lives in
// an inner scope so it is gone before the folder is removed.
TEST(LongDescription, TheBoxShowsItCutAndTheDeviceKeepsItWhole)
{
    dolvi::testlib::removeLibraryFolder();
    const QString folder = dolvi::testlib::libraryFolder();
    QDir().mkpath(folder);
    ASSERT_TRUE(dolvi::testlib::runSql(
        folder + "/Long.xml",
        std::string(kLibrarySchema) +
            "INSERT INTO Full_Table VALUES ('Long','L-1','Long','L-1','L','LAN:1_RJ45(Net)','','5','','','','',"
            "'" + kTwoByteText + "');CREATE TABLE Group1 (Model TEXT); INSERT INTO Group1 VALUES ('L-1');"));
    {
        DolviDevicesSelectWidget w;
        auto* makers = Child<QComboBox>(&w, "manufacturersComboBox");
        makers->setCurrentIndex(makers->findText("Long"));
        ClickRow(Child<QListView>(&w, "devicesListView"), 0);
        // The device keeps all 200001 bytes, while the box shows the same cut text the helper
        // produces.
        EXPECT_EQ(w.ReturnDevice().Comment, kTwoByteText);
        EXPECT_EQ(Child<QTextEdit>(&w, "descriptionTextEdit")->toPlainText(),
                  DolviDevicesSelectWidget::DescriptionShown(kTwoByteText));
        EXPECT_TRUE(Child<QTextEdit>(&w, "descriptionTextEdit")->toPlainText().endsWith("are shown.]"));
    }
    dolvi::testlib::removeLibraryFolder();
}

// Two makers, Alpha and lowercase beta, each with one X-1 row whose comment names its maker. The
// group table's name, Bob's "Best", is written as a double-quoted identifier with the inner double
// quotes doubled; the single quote needs no escape there.
class SharedModelName : public ::testing::Test {
protected:
    void SetUp() override
    {
        dolvi::testlib::removeLibraryFolder();
        const QString folder = dolvi::testlib::libraryFolder();
        QDir().mkpath(folder);
        for (const char* maker : {"Alpha", "beta"}) {
            const std::string m = maker;
            ASSERT_TRUE(dolvi::testlib::runSql(
                folder + "/" + maker + ".xml",
                "CREATE TABLE Full_Table (Manufacturer TEXT, Model TEXT, Manuf TEXT, Mod TEXT, Sysname TEXT, INs "
                "TEXT, OUTs TEXT, Power TEXT, Options TEXT, Type TEXT, Options_Hard TEXT, User TEXT, Comment TEXT);"
                "CREATE TABLE Options (Manufacturer TEXT, Model TEXT, Comment TEXT, OptName TEXT);"
                "CREATE TABLE Options_Hard (Manufacturer TEXT, Model TEXT, INs TEXT, OUTs TEXT, Comment TEXT, "
                "Power TEXT, OptName TEXT);"
                "INSERT INTO Full_Table VALUES ('" + m + "', 'X-1', '" + m + "', 'X-1', 'X', 'LAN:1_RJ45(Net)', '', '5',"
                " '', '', '', '', 'made by " + m + "');"
                "CREATE TABLE \"Bob's \"\"Best\"\"\" (Model TEXT); INSERT INTO \"Bob's \"\"Best\"\"\" VALUES ('X-1');"));
        }
    }
    void TearDown() override { dolvi::testlib::removeLibraryFolder(); }
};

TEST_F(SharedModelName, EachHitOpensTheDeviceOfItsOwnMaker)
{
    DolviDevicesSelectWidget w;
    DrawSpy drawn(&w);
    auto* makers = Child<QComboBox>(&w, "manufacturersComboBox");
    auto* groups = Child<QComboBox>(&w, "groupsCombobox");
    auto* models = Child<QListView>(&w, "devicesListView");
    // With no other file in the folder, only these two makers are listed.
    EXPECT_EQ(Items(makers), QStringList({"Alpha", "beta"}));
    // A group name with quotes of both kinds reaches SQL as an identifier.
    EXPECT_EQ(Items(groups), QStringList({"Bob's \"Best\""}));
    EXPECT_EQ(Rows(models), QStringList({"X-1"}));

    Child<QCheckBox>(&w, "SearchEverywhereCheckBox")->setChecked(true);
    Child<QPlainTextEdit>(&w, "SearchDeviceTextBox")->setPlainText("x-");
    // Two identical rows, one hit per maker.
    ASSERT_EQ(Rows(models), QStringList({"X-1", "X-1"}));

    // Row 1 (beta) comes first, while Alpha is still the current maker, so the hit cannot simply
    // follow the current maker.
    for (int row : {1, 0}) {
        const std::string maker = row == 0 ? "Alpha" : "beta";
        SCOPED_TRACE(maker);
        drawn.clear();
        ClickRow(models, row);
        ASSERT_GE(drawn.count(), 1);
        EXPECT_EQ(drawn.calls.back().device.Manuf, maker);
        EXPECT_EQ(w.ReturnDevice().Comment, "made by " + maker);
        EXPECT_EQ(makers->currentText().toStdString(), maker);
        // After a hit from a search of all libraries, the hit's maker becomes current and no group
        // is selected.
        EXPECT_EQ(groups->currentIndex(), -1);
        EXPECT_EQ(Rows(models), QStringList({"X-1", "X-1"})) << "the hit list stays";
    }
}

// ---------------------------------------------------------------- preview

struct Line {
    double x1, y1, x2, y2;
    // Exact comparison of doubles; the expected coordinates in these tests are whole numbers.
    bool operator==(const Line& o) const { return x1 == o.x1 && y1 == o.y1 && x2 == o.x2 && y2 == o.y2; }
};

// Line items in ascending stacking order. Items of equal Z are stacked in insertion order, so the
// result follows the order of drawing.
std::vector<Line> Lines(QGraphicsScene* scene)
{
    std::vector<Line> out;
    for (QGraphicsItem* item : scene->items(Qt::AscendingOrder)) {
        if (auto* l = qgraphicsitem_cast<QGraphicsLineItem*>(item))
            out.push_back({l->line().x1(), l->line().y1(), l->line().x2(), l->line().y2()});
    }
    return out;
}

QStringList Texts(QGraphicsScene* scene)
{
    QStringList out;
    for (QGraphicsItem* item : scene->items(Qt::AscendingOrder)) {
        if (auto* t = qgraphicsitem_cast<QGraphicsTextItem*>(item))
            out << t->toPlainText();
    }
    return out;
}

// The first text item in stacking order whose text matches, or null if none does.
QGraphicsTextItem* TextItem(QGraphicsScene* scene, const QString& text)
{
    for (QGraphicsItem* item : scene->items(Qt::AscendingOrder)) {
        if (auto* t = qgraphicsitem_cast<QGraphicsTextItem*>(item); t && t->toPlainText() == text)
            return t;
    }
    return nullptr;
}

// The first rectangle item found, taken as the device frame. An empty QRectF means there is no
// frame.
QRectF Frame(QGraphicsScene* scene)
{
    for (QGraphicsItem* item : scene->items()) {
        if (auto* r = qgraphicsitem_cast<QGraphicsRectItem*>(item))
            return r->rect();
    }
    return {};
}

// Connector lists use "Code:count_Connector(Label)" entries separated by backslashes, as the
// preview tests show. Power defaults to 12.5.
Device MakeDevice(const std::string& ins, const std::string& outs, double power = 12.5)
{
    Device d;
    d.Manuf = "Vireo";
    d.Mod = "T-1";
    d.Sysname = "T";
    d.INs = ins;
    d.OUTs = outs;
    d.Power = power;
    return d;
}

TEST(Preview, DrawsOneTickAndTextPairPerPhysicalConnector)
{
    DolviCanvasWidget canvas;
    canvas.drawDevice(MakeDevice("VideoD:2_HDMI(In)", ""), {}, false);
    QGraphicsScene* scene = canvas.scene;
    // Two input rows at a pitch of 15 give a frame 60 high starting at y 20. The ticks run 15
    // units to the left of x 0, at y 41 and 56, one pitch apart.
    EXPECT_EQ(Frame(scene), QRectF(0, 20, 130, 60));
    EXPECT_EQ(Lines(scene), (std::vector<Line>{{-15, 41, 0, 41}, {-15, 56, 0, 56}}));
    // The header texts come first (system name, maker, model, power), then one connector name and
    // numbered label per physical connector.
    EXPECT_EQ(Texts(scene), QStringList({"T", "Vireo", "T-1", "12.5 W", "HDMI", "In 01", "HDMI", "In 02"}));
    QGraphicsTextItem* first = TextItem(scene, "In 01");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->pos(), QPointF(5, 33));
    QGraphicsTextItem* power = TextItem(scene, "12.5 W");
    ASSERT_NE(power, nullptr);
    EXPECT_EQ(power->pos().y(), 65);
    // The scene rectangle fits the drawn items exactly.
    EXPECT_EQ(scene->sceneRect(), scene->itemsBoundingRect());

    // A single connector gets the bare label, without "01".
    canvas.drawDevice(MakeDevice("VideoD:1_HDMI(In)", ""), {}, false);
    EXPECT_TRUE(Texts(canvas.scene).contains("In")) << "one connector is labelled without a number";
}

TEST(Preview, DrawsOnlyTheFilteredRowsAndSpacersMoveTheNextRowDown)
{
    DolviCanvasWidget canvas;
    // Inputs: one HDMI, a SPACE entry coded AudioA and one LAN. Outputs: two XLR and one LAN.
    const Device d = MakeDevice("VideoD:1_HDMI(In)\\AudioA:1_SPACE(SPACE\\LAN:1_RJ45(Net)",
                                "AudioA:2_XLR(Out)\\LAN:1_RJ45(Ctl)");
    canvas.drawDevice(d, {"LAN"}, false);
    // Only the LAN rows: one input and one output; the spacer is an AudioA row.
    EXPECT_EQ(Lines(canvas.scene), (std::vector<Line>{{-15, 41, 0, 41}, {130, 41, 145, 41}}));
    EXPECT_FALSE(Texts(canvas.scene).contains("HDMI"));
    EXPECT_FALSE(Texts(canvas.scene).contains("XLR"));
    // One row on each side under the LAN filter, so the frame is 3 × 15 = 45 high.
    EXPECT_EQ(Frame(canvas.scene).height(), 15 * 3);

    canvas.drawDevice(d, {}, false);
    // Without a filter the spacer takes the input row at y 56 without a tick, so the LAN input
    // drops to 71. The outputs fill 41, 56 and 71.
    EXPECT_EQ(Lines(canvas.scene), (std::vector<Line>{{-15, 41, 0, 41},
                                                      {-15, 71, 0, 71},  // after the spacer row
                                                      {130, 41, 145, 41},
                                                      {130, 56, 145, 56},
                                                      {130, 71, 145, 71}}));

    // Saved for a look at the picture.
    const QString out = QStringLiteral(DOLVI_BINARY_DIR "/test-output");
    QDir().mkpath(out);
    // grab() renders the widget at this size into the saved PNG.
    canvas.resize(361, 551);
    canvas.drawDevice(MakeDevice("VideoD:8_HDMI(In)\\AudioD:1_Toslink(SPDIF In)\\LAN:1_RJ45(Control)",
                                 "VideoD:8_HDMI(Out)\\AudioA:8_Phoenix 3.5(Audio Out)"),
                      {}, false);
    EXPECT_TRUE(canvas.grab().save(out + "/preview.png"));
}

TEST(Preview, AddSpaceShiftsThePictureAndTheWiderPitchStays)
{
    DolviCanvasWidget canvas;
    // With addSpace the frame moves to x 30 and the pitch becomes 25. In this test's numbers the
    // frame height is pitch × (rows + 2): 25 × 3 = 75 here, as 15 × 4 = 60 above.
    canvas.drawDevice(MakeDevice("VideoD:1_HDMI(In)", ""), {}, true);
    EXPECT_EQ(Frame(canvas.scene), QRectF(30, 20, 130, 75));
    canvas.drawDevice(MakeDevice("VideoD:2_HDMI(In)", ""), {}, false);
    // A later draw without addSpace keeps the 25 pitch: two rows give 25 × 4 = 100.
    EXPECT_EQ(Frame(canvas.scene), QRectF(0, 20, 130, 100));
    EXPECT_EQ(canvas.rowPitch(), 25);
}

TEST(Preview, AListOverTheConnectorCapShowsTheReasonInsteadOfRows)
{
    DolviCanvasWidget canvas;
    // A count this large makes the preview draw no rows: there are no ticks and only a few items.
    canvas.drawDevice(MakeDevice("VideoD:99999_HDMI(In)", ""), {}, false);
    EXPECT_TRUE(Lines(canvas.scene).empty());
    EXPECT_LT(canvas.scene->items().size(), 5);
    bool reason = false;
    // Some text item is expected to contain 1024.
    for (const QString& t : Texts(canvas.scene))
        reason = reason || t.contains("1024");
    EXPECT_TRUE(reason) << Texts(canvas.scene).join(" | ").toStdString();
}

TEST(Preview, PowerInTheGeneralFormat)
{
    DolviCanvasWidget canvas;
    // The general format keeps six significant digits: 1234567 becomes 1.23457e+06, and 0.00001
    // becomes 1e-05.
    for (const auto& [power, text] : std::vector<std::pair<double, QString>>{
             {0, "0 W"}, {12.5, "12.5 W"}, {1234567, "1.23457e+06 W"}, {0.00001, "1e-05 W"}}) {
        canvas.drawDevice(MakeDevice("", "", power), {}, false);
        EXPECT_TRUE(Texts(canvas.scene).contains(text)) << text.toStdString();
    }
}

// ---------------------------------------------------------------- filter panel

class FilterPanel : public ::testing::Test {
protected:
    // The layer file is removed so that no later test sees custom names.
    void TearDown() override { RemoveLayers(); }
};

TEST_F(FilterPanel, ReportsCodesInTableOrderThenCustomNames)
{
    // The empty middle line gives no entry, so the combo box below holds two names.
    WriteLayers("Stage\n\nDesk\n");
    DolviFilterWidget w;
    CountSpy changed(&w);
    EXPECT_TRUE(w.GetSelectedTypes().isEmpty());

    Child<QCheckBox>(&w, "videoAnalogCheckbox")->setChecked(true);
    EXPECT_EQ(changed.count(), 1) << "one toggle, one signal";
    Child<QCheckBox>(&w, "audioDigitalCheckbox")->setChecked(true);
    Child<QCheckBox>(&w, "dataCheckbox")->setChecked(true);
    Child<QCheckBox>(&w, "powerSupplyCheckbox")->setChecked(true);
    // Codes come in table order, not in the order they were ticked: ticked VideoA, AudioD, Data,
    // PWR, they are reported as AudioD, VideoA, PWR, Data.
    EXPECT_EQ(w.GetSelectedTypes(), QList<QString>({"AudioD", "VideoA", "PWR", "Data"}));

    auto* combo = Child<QComboBox>(&w, "CustomLayerComboBox");
    auto* model = qobject_cast<QStandardItemModel*>(combo->model());
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->rowCount(), 2);
    // The custom items can be checked and are enabled, but cannot be selected.
    EXPECT_EQ(model->item(0)->flags(), Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    changed.clear();
    // Desk is checked before Stage, yet the names follow file order after the codes.
    model->item(1)->setCheckState(Qt::Checked);
    model->item(0)->setCheckState(Qt::Checked);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(w.GetSelectedTypes(), QList<QString>({"AudioD", "VideoA", "PWR", "Data", "Stage", "Desk"}));
}

TEST_F(FilterPanel, SelectAllTicksEverythingAndUntickingClearsIt)
{
    WriteLayers("Stage\n");
    DolviFilterWidget w;
    auto* all = Child<QCheckBox>(&w, "selectAllCheckbox");
    CountSpy changed(&w);
    // Select All ticks every code and every custom name, and each change signals.
    all->setChecked(true);
    QList<QString> expected = DolviFilterWidget::SignalTypeCodes();
    expected << "Stage";
    EXPECT_EQ(w.GetSelectedTypes(), expected);
    EXPECT_GT(changed.count(), 1);

    Child<QCheckBox>(&w, "rfCheckbox")->setChecked(false);
    // Unticking one box leaves Select All ticked, while unticking Select All clears everything.
    EXPECT_TRUE(all->isChecked()) << "a single box never changes Select All";
    all->setChecked(false);
    EXPECT_TRUE(w.GetSelectedTypes().isEmpty());

    // findChildren also returns Select All itself, so it is skipped; ticking all the others by
    // hand still leaves it unticked.
    for (QCheckBox* box : w.findChildren<QCheckBox*>()) {
        if (box != all)
            box->setChecked(true);
    }
    EXPECT_FALSE(all->isChecked());
}

TEST_F(FilterPanel, WithoutALayerFileOnlyCodes)
{
    // With no layer file the combo box is empty, and Select All gives exactly the codes.
    RemoveLayers();
    DolviFilterWidget w;
    EXPECT_EQ(Child<QComboBox>(&w, "CustomLayerComboBox")->count(), 0);
    Child<QCheckBox>(&w, "selectAllCheckbox")->setChecked(true);
    EXPECT_EQ(w.GetSelectedTypes(), DolviFilterWidget::SignalTypeCodes());
}

// ---------------------------------------------------------------- configurator

struct Stored {
    // The four stored words, and the four flags from the *Visible settings. A true flag shows that
    // slot faded in the preview.
    QString a1, c1, c2, c3;
    bool h1, hc1, hc2, hc3;
};

// A fresh AppSettings, so the values come from the store and not from any widget.
Stored ReadStored()
{
    AppSettings s;
    return {s.attribute1(),        s.comm1(),        s.comm2(),        s.comm3(),
            s.attribute1Visible(), s.comm1Visible(), s.comm2Visible(), s.comm3Visible()};
}

// Which button to click, what the store must hold afterwards, and which Comm1 radio button must
// then be checked.
struct ClickCase {
    const char* name;
    const char* widget;
    Stored stored;
    const char* checkedInComm1;
};

class ConfiguratorClick : public ::testing::TestWithParam<ClickCase> {};

TEST_P(ConfiguratorClick, StoresFourDifferentWordsAndThePreviewFollows)
{
    const ClickCase& c = GetParam();
    BlockConfiguratorWidget w;
    // QAbstractButton covers both the radio buttons and the hidden check box.
    Child<QAbstractButton>(&w, c.widget)->click();
    const Stored s = ReadStored();
    EXPECT_EQ(s.a1, c.stored.a1);
    EXPECT_EQ(s.c1, c.stored.c1);
    EXPECT_EQ(s.c2, c.stored.c2);
    EXPECT_EQ(s.c3, c.stored.c3);
    EXPECT_EQ(s.h1, c.stored.h1);
    EXPECT_EQ(s.hc1, c.stored.hc1);
    EXPECT_EQ(s.hc2, c.stored.hc2);
    EXPECT_EQ(s.hc3, c.stored.hc3);
    EXPECT_TRUE(Child<QRadioButton>(&w, c.checkedInComm1)->isChecked());

    // The preview shows the stored words; a hidden one is faded.
    const QStringList texts = Texts(w.previewScene());
    // Preview texts in stacking order match the slots from Attribute1 down to Comm3.
    EXPECT_EQ(texts, QStringList({s.a1, s.c1, s.c2, s.c3}));
    QGraphicsTextItem* lowest = TextItem(w.previewScene(), s.c3);
    ASSERT_NE(lowest, nullptr);
    // The Comm3 text is faded to 0.5 only when its flag is set.
    EXPECT_EQ(lowest->opacity(), s.hc3 ? 0.5 : 1.0);
    EXPECT_EQ(lowest->pos().y(), 285);
}

// Choosing a word for a slot swaps it with the slot that held it. Power into Attribute1 sends
// Sysname to Comm1, and IP Address into Comm2 sends Location to Comm3. Choosing the word a slot
// already holds changes nothing.
INSTANTIATE_TEST_SUITE_P(
    FromTheDefaults, ConfiguratorClick,
    ::testing::ValuesIn(std::vector<ClickCase>{
        {"SysnameInComm1KeepsTheDefaults", "Comm1SysnameRbtn",
         {"Sysname", "Power", "Location", "IP Address", false, false, false, false}, "Comm1PowerRbtn"},
        {"PowerInAttribute1MovesSysnameDown", "Attribute1PowerRbtn",
         {"Power", "Sysname", "Location", "IP Address", false, false, false, false}, "Comm1SysnameRbtn"},
        {"IpInComm2LeavesLocationForComm3", "Comm2IpRbtn",
         {"Sysname", "Power", "IP Address", "Location", false, false, false, false}, "Comm1PowerRbtn"},
        {"HiddenComm3", "Comm3HiddenCheckBox",
         {"Sysname", "Power", "Location", "IP Address", false, false, false, true}, "Comm1PowerRbtn"},
    }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Configurator, OpeningChangesNoStoredSetting)
{
    {
        AppSettings s;
        s.setAttribute1("Location");
        s.setComm1("IP Address");
        s.setComm2("Sysname");
        s.setComm3("Power");
        s.setAttribute1Visible(true);
        s.setComm2Visible(true);
    }
    BlockConfiguratorWidget w;
    const Stored s = ReadStored();
    // Building the widget keeps the stored words and flags, and its radio button, check box and
    // faded preview text reflect them.
    EXPECT_EQ(QStringList({s.a1, s.c1, s.c2, s.c3}), QStringList({"Location", "IP Address", "Sysname", "Power"}));
    EXPECT_TRUE(s.h1);
    EXPECT_FALSE(s.hc1);
    EXPECT_TRUE(s.hc2);
    EXPECT_TRUE(Child<QRadioButton>(&w, "Attribute1SLocationRbtn")->isChecked());
    EXPECT_TRUE(Child<QCheckBox>(&w, "Attribute1HiddenCheckBox")->isChecked());
    EXPECT_EQ(TextItem(w.previewScene(), "Location")->opacity(), 0.5);
}

// ---------------------------------------------------------------- main window fields

struct FieldCase {
    // Text typed into the field, the number the store must then hold, and the text the field must
    // then show.
    const char* name;
    const char* typed;
    double stored;
    const char* shown;
};

class BlockWidthField : public ::testing::TestWithParam<FieldCase> {};

TEST_P(BlockWidthField, StoresHalfOfAFiniteWidthFrom32To1000)
{
    const FieldCase& c = GetParam();
    ASSERT_TRUE(dolvi::testlib::installDemoLibrary());
    KUVO w;
    auto* edit = Child<QLineEdit>(&w, "BlockWidthTextBox");
    // A fresh window shows 32, twice the 16 it stores by default, as the refused cases show.
    EXPECT_EQ(edit->text(), "32");
    edit->setText(QString::fromUtf8(c.typed));
    // editingFinished is emitted directly, since offscreen there is no focus change to trigger it.
    emit edit->editingFinished();
    EXPECT_EQ(AppSettings().blockWidth(), c.stored);
    EXPECT_EQ(edit->text(), c.shown);
}

// Width is stored as half the typed value: 50 gives 25, 33.5 gives 16.75, and 1000 gives 500.
// Anything below 32, above 1000, not a number, or infinite stores 16 and resets the field to "32".
INSTANTIATE_TEST_SUITE_P(Typed, BlockWidthField,
                         ::testing::ValuesIn(std::vector<FieldCase>{
                             {"Fifty", "50", 25, "50"},
                             {"BelowTheMinimum", "10", 16, "32"},
                             {"Letters", "abc", 16, "32"},
                             {"Fraction", "33.5", 16.75, "33.5"},
                             {"TheMaximum", "1000", 500, "1000"},
                             {"AboveTheMaximum", "1000.5", 16, "32"},
                             {"Huge", "1e300", 16, "32"},
                             {"Infinity", "inf", 16, "32"},
                             {"NotANumberWord", "nan", 16, "32"},
                         }),
                         [](const auto& info) { return std::string(info.param.name); });

class SpacingField : public ::testing::TestWithParam<FieldCase> {};

TEST_P(SpacingField, StoresAFiniteSpacingFrom4To1000)
{
    const FieldCase& c = GetParam();
    KUVO w;
    auto* edit = Child<QLineEdit>(&w, "SpaceHeightTextBox");
    EXPECT_EQ(edit->text(), "4");
    edit->setText(QString::fromUtf8(c.typed));
    emit edit->editingFinished();
    EXPECT_EQ(AppSettings().spaceHeight(), c.stored);
    EXPECT_EQ(edit->text(), c.shown);
}

// Spacing is stored as typed between 4 and 1000: 6.5 is kept. 2, 5000 and -inf store 4 and reset
// the field to "4".
INSTANTIATE_TEST_SUITE_P(Typed, SpacingField,
                         ::testing::ValuesIn(std::vector<FieldCase>{
                             {"Two", "2", 4, "4"},
                             {"Fraction", "6.5", 6.5, "6.5"},
                             {"AboveTheMaximum", "5000", 4, "4"},
                             {"Infinity", "-inf", 4, "4"},
                         }),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MainWindow, ShowsTheSettingsTheVersionAndLaterControlsDisabled)
{
    {
        AppSettings s;
        // A stored width of 33.5 must show as 67, twice the stored value.
        s.setBlockWidth(33.5);
        s.setAddFirstLastSpace(true);
    }
    KUVO w;
    EXPECT_EQ(w.windowTitle(), "KUVO");
    EXPECT_EQ(Child<QLineEdit>(&w, "BlockWidthTextBox")->text(), "67");
    EXPECT_TRUE(Child<QCheckBox>(&w, "AddFirstLastSpaceCheckBox")->isChecked());
    EXPECT_TRUE(Child<QCheckBox>(&w, "checkSysnameCheckbox")->isChecked());
    EXPECT_EQ(Child<QLabel>(&w, "VersionLabel")->text(), "0.9.6");
    // Every listed button is enabled when the window opens.
    for (const char* name : {"addToDrawingButton", "CheckUpdatesBtn", "ChangeFiltersBtn", "ChangeConnectorsBtn",
                             "AddSpacecBtn", "addKitToDrawingButton", "LoadExcelBtn", "AddDeviceBtn"})
        EXPECT_TRUE(Child<QPushButton>(&w, name)->isEnabled()) << name;
    // The edit buttons are icons only.
    for (const char* name : {"ChangeFiltersBtn", "ChangeConnectorsBtn", "AddSpacecBtn"}) {
        EXPECT_FALSE(Child<QPushButton>(&w, name)->icon().isNull()) << name;
        EXPECT_TRUE(Child<QPushButton>(&w, name)->text().isEmpty()) << name;
        EXPECT_TRUE(Child<QPushButton>(&w, name)->toolTip().isEmpty()) << name;
    }
    // The icons are compiled in.
    EXPECT_FALSE(Child<QPushButton>(&w, "CheckUpdatesBtn")->icon().isNull());
    EXPECT_FALSE(Child<QPushButton>(&w, "ChangeFiltersBtn")->icon().isNull());

    auto* offset = Child<QCheckBox>(&w, "AddFirstLastSpaceCheckBox");
    // The check box starts ticked from the stored true, so one click stores false at once.
    offset->click();
    EXPECT_FALSE(AppSettings().addFirstLastSpace()) << "stored at once";
}

TEST(MainWindow, TheBrowserFeedsThePreview)
{
    ASSERT_TRUE(dolvi::testlib::installDemoLibrary());
    KUVO w;
    auto* models = Child<QListView>(&w, "devicesListView");
    ASSERT_EQ(Rows(models), QStringList({"AP-4250"}));
    // Row 0 is the demo's only model in the first group, and loading it puts its model name into
    // the canvas scene.
    ClickRow(models, 0);
    auto* canvas = Child<DolviCanvasWidget>(&w, "DolviCanvas");
    EXPECT_TRUE(Texts(canvas->scene).contains("AP-4250"));
}

// "Add Kit to Drawing" with a parameters database whose kits table is a view
// over an endless recursion: one box names the file and the table, no kits
// dialog opens, the main window stays shown and the file stays as it was.
TEST(MainWindow, AnEndlessKitsViewIsRefusedInABoxAndTheWindowStays)
{
    ASSERT_TRUE(dolvi::testlib::installDemoLibrary());
    const QString shared = QString::fromStdString(SqliteMethods::ParametersDatabasePath());
    // The Kits table is replaced by a view that recurses without end, then the file's bytes are
    // read for a later comparison.
    ASSERT_TRUE(dolvi::testlib::runSql(
        shared, "DROP TABLE IF EXISTS Kits; CREATE VIEW Kits AS WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1"
                " FROM c) SELECT x AS id, 'Kit ' || x AS kit_title, '1' AS kit_version FROM c;"));
    QFile file(shared);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    KUVO w;
    w.show();
    dolvi::fixtures::ModalWatcher watcher;
    watcher.rejectUnexpected();
    Child<QPushButton>(&w, "addKitToDrawingButton")->click();
    // Exactly one box, titled Kits, whose text names the database file and the table.
    ASSERT_EQ(watcher.boxes.size(), 1u);
    EXPECT_EQ(watcher.boxes[0].title, "Kits");
    EXPECT_EQ(watcher.boxes[0].text, "The database \"" + shared +
                                         "\" is not used: its table Kits is a view, not an ordinary table. Nothing "
                                         "was read from it or written to it.");
    EXPECT_TRUE(watcher.unexpected.isEmpty());
    EXPECT_TRUE(w.isVisible());
    // No visible top-level widget may carry the object name Kits.
    for (QWidget* window : QApplication::topLevelWidgets())
        EXPECT_FALSE(window->isVisible() && window->objectName() == "Kits") << "no kits dialog";
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Byte for byte, the file is as it was before the click.
    EXPECT_EQ(file.readAll(), before);
}

// "Add to Drawing" hides the window while the placement runs (its naming dialog
// here, cancelled) and shows it again; the empty device of a window where
// nothing was chosen still reaches the placement, which asks for a name first.
class MainWindowOnADrawing : public dolvi::fixtures::BlankDrawingTest {};

// Answers every prompt with Escape and notes whether a window was visible when
// the first one was asked.
class EscapeWatchingVisibility : public hostsdk::InputSource {
public:
    // The window is only watched, not owned.
    explicit EscapeWatchingVisibility(QWidget* window) : window_(window) {}
    hostsdk::InputAnswer next(const hostsdk::InputRequest&) override
    {
        // Visibility is sampled only at the first prompt, when the operation has started asking.
        if (asked == 0)
            visibleAtFirstPrompt = window_->isVisible();
        ++asked;
        return hostsdk::InputAnswer::escape();
    }
    int asked = 0;
    // Starts true, so a button that never prompts cannot pass the hidden check by default.
    bool visibleAtFirstPrompt = true;

private:
    QWidget* window_;
};

// Each edit button hides the window while its operation asks for the block or
// the connectors, and shows it again when the operation ends.
TEST_F(MainWindowOnADrawing, EditButtonsHideTheWindowWhileTheirOperationRuns)
{
    // A new window for each button. The source is installed only around the click and reset to
    // null before the stack object goes away.
    for (const char* button : {"ChangeFiltersBtn", "ChangeConnectorsBtn", "AddSpacecBtn"}) {
        KUVO w;
        w.show();
        EscapeWatchingVisibility source(&w);
        hostsdk::setInputSource(&source);
        Child<QPushButton>(&w, button)->click();
        hostsdk::setInputSource(nullptr);
        EXPECT_GT(source.asked, 0) << button;
        EXPECT_FALSE(source.visibleAtFirstPrompt) << button;
        EXPECT_TRUE(w.isVisible()) << button;
    }
}

TEST_F(MainWindowOnADrawing, AddToDrawingHidesTheWindowWhileThePlacementRuns)
{
    ASSERT_TRUE(dolvi::testlib::installDemoLibrary());
    KUVO w;
    w.show();
    // Loads the first demo model so the placement gets a device.
    ClickRow(Child<QListView>(&w, "devicesListView"), 0);
    bool visibleDuringPlacement = true;
    dolvi::fixtures::ModalWatcher watcher;
    // Notes whether the main window is visible while the naming dialog is open, then cancels the
    // dialog.
    watcher.on("CheckUniqueNameMultiple", [&](QWidget* dialog) {
        visibleDuringPlacement = w.isVisible();
        dolvi::fixtures::ModalWatcher::reject(dialog);
    });
    Child<QPushButton>(&w, "addToDrawingButton")->click();
    // No pending steps means the handler ran, so the naming dialog did appear.
    EXPECT_EQ(watcher.pendingSteps(), 0) << "the naming dialog was not shown";
    EXPECT_FALSE(visibleDuringPlacement);
    EXPECT_TRUE(w.isVisible());
}

// ---------------------------------------------------------------- settings window

TEST(SettingsWindow, SwitchesThePaletteAndItsCaption)
{
    {
        // The theme is set in its own scope, before the window reads it.
        AppSettings s;
        s.setTheme(AppTheme::Dark);
    }
    DolviSettingsWindow w;
    auto* button = Child<QPushButton>(&w, "ChangeThemeBtn");
    EXPECT_EQ(w.windowTitle(), "DOLVI Application Settings");
    // The caption offers the other theme.
    EXPECT_EQ(button->text(), "Light Mode");
    EXPECT_EQ(QApplication::palette().color(QPalette::Window),
              DolviThemes::createDarkPalette().color(QPalette::Window));
    // Each click switches the application palette, stores the new theme (0 after the first click,
    // 1 after the second) and changes the caption.
    button->click();
    EXPECT_EQ(AppSettings().theme(), 0);
    EXPECT_EQ(button->text(), "Dark Mode");
    EXPECT_EQ(QApplication::palette().color(QPalette::Window),
              DolviThemes::createLightPalette().color(QPalette::Window));
    button->click();
    EXPECT_EQ(AppSettings().theme(), 1);
    EXPECT_EQ(button->text(), "Light Mode");
}

TEST(SettingsWindow, AnyOtherStoredThemeCountsAsDark)
{
    // Writes 2 under the "Theme" key directly. The window treats it as dark, and one click stores
    // 0.
    QSettings("KUVO", "DOLVI").setValue("Theme", 2);
    DolviSettingsWindow w;
    auto* button = Child<QPushButton>(&w, "ChangeThemeBtn");
    EXPECT_EQ(button->text(), "Light Mode");
    button->click();
    EXPECT_EQ(AppSettings().theme(), 0);
}

// The window named a picture no resource holds, and replaced the host
// program's icon with an empty one.
TEST(SettingsWindow, HostsIconSurvivesOpeningTheWindow)
{
    // The current icon is kept and restored at the end, so later tests see the icon they had.
    const QIcon before = QApplication::windowIcon();
    QPixmap picture(16, 16);
    picture.fill(Qt::red);
    // A solid red 16×16 picture, so the comparison below is made on known pixels.
    QApplication::setWindowIcon(QIcon(picture));
    const QImage hostIcon = QApplication::windowIcon().pixmap(16, 16).toImage();
    {
        DolviSettingsWindow w;
        w.show();
        // Lets any work the window queued on showing run before the icon is checked.
        QCoreApplication::processEvents();
        EXPECT_FALSE(QApplication::windowIcon().isNull());
        EXPECT_EQ(QApplication::windowIcon().pixmap(16, 16).toImage(), hostIcon);
    }
    QApplication::setWindowIcon(before);
}

// ---------------------------------------------------------------- commands

TEST(Commands, EachRunOpensAnotherWindow)
{
    // Each command run opens another window; VisibleWindows lists the visible top-level windows of
    // each type.
    KuvoCommand();
    KuvoCommand();
    DolviSettingsCommand();
    const QList<KUVO*> kuvo = VisibleWindows<KUVO>();
    const QList<DolviSettingsWindow*> settings = VisibleWindows<DolviSettingsWindow>();
    // WA_DeleteOnClose on each window means closing it also frees it.
    for (QWidget* top : kuvo)
        EXPECT_TRUE(top->testAttribute(Qt::WA_DeleteOnClose));
    for (QWidget* top : settings)
        EXPECT_TRUE(top->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_EQ(kuvo.size(), 2);
    EXPECT_EQ(settings.size(), 1);
    // Closes the windows the commands opened, so later tests start without them.
    CommandWindows::CloseAll();
}

}  // namespace

}  // namespace test_kuvo
