// The schemes manager on a drawing with devices, an option card, cables and an
// assignment: its tables, its project database, and the context-menu actions
// that rename and delete rows in the drawing. After every action the drawing
// is checked (blocks, cable texts, shapes, records) and the tables are read
// again. The fixture checks that nothing is left open or locked.
#include "../Classes/EquipmentList/equipment_support.h"
#include "goldenfile.h"
#include "modalwatch.h"
#include "tablestate.h"
#include "demolibrary.h"
#include "testpaths.h"

#include "Classes/Assignments/EquipmentAssignmentsMethods.h"
#include "Classes/CableList/CableListMethods.h"
#include "GUI/dolvitablewidget/dolvitablewidget.h"
#include "GUI/SqliteMethods/projectattributerows.h"
#include "GUI/projectattributes/projectattributes.h"
#include "GUI/SqliteMethods/sqlitemethods.h"
#include "GUI/schemesmanager/schemesmanager.h"
#include "core/CommandTable.h"
#include "core/Commands.h"
#include "core/ProjectRecord.h"

#include <hostsdk/host.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QScrollBar>
#include <QTabWidget>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QDir>
#include <QPushButton>
#include <QFile>
#include <QPointer>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

#include <sqlite3.h>

#include <functional>

using namespace equipmenttest;
using dolvi::fixtures::DeviceFixture;
using dolvi::fixtures::deviceBlock;
using dolvi::fixtures::placeBlock;
using dolvi::fixtures::ModalWatcher;

namespace {

DeviceFixture DeviceOf(const QString& sysname, const QString& mod)
{
    DeviceFixture d;
    d.sysname = sysname;
    d.manuf = "Altamira Audio";
    d.mod = mod;
    d.location = "Hall";
    d.inputs = {{"VideoD", "HDMI", "In", 1, false}};
    if (mod == "AX-1608")
        d.hardOptions = {"AX-CARD-AEC8"};
    return d;
}

// Opens a table's context menu on the rows selected and triggers one action.
// The naming dialog, when it opens, answered with a base name and a number.
void AnswerNaming(ModalWatcher& watcher, const QString& base, const QString& number)
{
    watcher.on("CheckUniqueNameMultiple", [base, number](QWidget* d) {
        ModalWatcher::type(d, "SysnameTextBox", base);
        ModalWatcher::type(d, "NumberTextBox", number);
        ModalWatcher::click(d, "pushButton_2");
    });
}

void Trigger(DolviTableWidget* table, const QString& action)
{
    bool found = false;
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        QAction* chosen = nullptr;
        for (QAction* a : menu->actions())
            if (a->text() == action)
                chosen = a;
        menu->hide();
        if (chosen) {
            found = true;
            chosen->trigger();
        }
    });
    emit table->View()->customContextMenuRequested(QPoint(2, 2));
    EXPECT_TRUE(found) << action.toStdString();
}

// Selects the data rows whose cell under `column` reads one of `values`.
void Select(DolviTableWidget* table, const QString& column, const QStringList& values)
{
    QStandardItemModel* model = table->GetSourceModel();
    int c = -1;
    for (int i = 0; i < model->columnCount(); ++i)
        if (model->headerData(i, Qt::Horizontal).toString() == column)
            c = i;
    ASSERT_GE(c, 0) << column.toStdString();
    table->View()->clearSelection();
    int selected = 0;
    for (int r = 1; r < model->rowCount(); ++r) {
        if (!values.contains(model->item(r, c)->text()))
            continue;
        const QModelIndex index = table->GetProxy()->mapFromSource(model->index(r, 0));
        table->View()->selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        ++selected;
    }
    ASSERT_EQ(selected, values.size());
}

// One column of a table, in its row order.
QStringList Column(DolviTableWidget* table, const QString& column)
{
    QStringList out;
    QStandardItemModel* model = table->GetSourceModel();
    for (int i = 0; i < model->columnCount(); ++i)
        if (model->headerData(i, Qt::Horizontal).toString() == column)
            for (int r = 1; r < model->rowCount(); ++r)
                out << model->item(r, i)->text();
    return out;
}

void Answer(QWidget* box, QMessageBox::StandardButton button)
{
    static_cast<QMessageBox*>(box)->done(button);
}

// AMP1, AMP2, AMP3 (amplifiers) and DSP1 (with an option card); cables C1
// AMP1 -> AMP2, C2 AMP2 -> AMP3, C3 DSP1 -> an end without a name; an
// assignment on AMP1.
class ManagerTest : public LibraryDrawingTest {
protected:
    void SetUp() override
    {
        LibraryDrawingTest::SetUp();
        {
            hostsdk::testing::TestLock lock(doc);
            for (const char* name : {"AMP1", "AMP2", "AMP3"})
                blocks[name] = placeBlock(db, deviceBlock(DeviceOf(name, "AP-4250")), {0, 100.0 * blocks.size(), 0});
            blocks["DSP1"] = placeBlock(db, deviceBlock(DeviceOf("DSP1", "AX-1608")), {300, 0, 0});
        }
        DrawCable(doc, db, {"C1", "AMP1", "Out 1", "Hall", "AP-4250", "AMP2", "In 1", "Hall", "AP-4250"}, -100);
        DrawCable(doc, db, {"C2", "AMP2", "Out 1", "Hall", "AP-4250", "AMP3", "In 1", "Hall", "AP-4250"}, -200);
        DrawCable(doc, db, {"C3", "DSP1", "Out 1", "Hall", "AX-1608", "", "In 1", "Stage", "X"}, -300);
        Assign(doc, blocks["AMP1"], {{QString(), "Mounts", "Rack ears", "2"}});
        texts = MTexts(db);
        hostsdk::testing::clearTranscript();
    }

    std::unique_ptr<SchemesManager> Open()
    {
        auto window = std::make_unique<SchemesManager>(dir.path() + "/", nullptr);
        equipment = window->findChild<DolviTableWidget*>("EquipmentListTable");
        cables = window->findChild<DolviTableWidget*>("CableListTable");
        assignments = window->findChild<DolviTableWidget*>("AssignmentsListTable");
        return window;
    }

    QStringList Names() const
    {
        QStringList out;
        for (const char* n : {"AMP1", "AMP2", "AMP3", "DSP1"})
            out << (IsErased(blocks.at(n)) ? QString("-") : TagText(blocks.at(n), L"SYSNAME"));
        return out;
    }
    // Every cable as "number: out > in", read back from the drawing.
    QStringList Cables() const
    {
        CableListMethods::Placements placements;
        QStringList out;
        for (const CableItem& c : CableListMethods::GetCableList(placements))
            out << c.CableNumber + ": " + c.SysnameOut + " > " + c.SysnameIn;
        return out;
    }
    int Regens() const { return static_cast<int>(hostsdk::testing::sentStrings().count("REGENALL\n")); }

    void LockLayerOf(const AcDbObjectId& block) { equipmenttest::LockLayerOf(doc, db, block); }
    // The first multiline text of model space reading contents.
    AcDbObjectId TextId(const QString& contents) const
    {
        for (const AcDbObjectId& id : dolvi::fixtures::modelSpaceIds(db)) {
            AcDbObjectPointer<AcDbMText> text(id, AcDb::kForRead);
            if (text.openStatus() == Acad::eOk && QString::fromStdWString(text->contentsConst()) == contents)
                return id;
        }
        return AcDbObjectId::kNull;
    }

    std::map<QString, AcDbObjectId> blocks;
    QStringList texts;  // every number text and label, as drawn
    DolviTableWidget* equipment = nullptr;
    DolviTableWidget* cables = nullptr;
    DolviTableWidget* assignments = nullptr;
};

const QStringList kNames{"AMP1", "AMP2", "AMP3", "DSP1"};
const QStringList kCables{"C1: AMP1 > AMP2", "C2: AMP2 > AMP3", "C3: DSP1 > "};

int TableCount(const QString& path)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return -1;
    sqlite3_stmt* st = nullptr;
    int n = -1;
    if (sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master WHERE type='table' AND name IN "
                               "('Parameters','Devices')", -1, &st, nullptr) == SQLITE_OK
        && sqlite3_step(st) == SQLITE_ROW)
        n = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(db);
    return n;
}

// ---------------------------------------------------------------- opening

TEST_F(ManagerTest, ShowsTheThreeListsAndTheDeviceList)
{
    auto window = Open();
    EXPECT_EQ(window->DatabasePath(), dir.path() + "/DolviParameters.sqlite3");
    EXPECT_EQ(TableCount(window->DatabasePath()), 2);

    EXPECT_EQ(Column(equipment, "Sysname"), QStringList({"AMP1", "AMP2", "AMP3", "DSP1", "", ""}));
    EXPECT_EQ(Column(equipment, "Model").mid(4, 1), QStringList({"AX-CARD-AEC8"}));
    EXPECT_EQ(Column(cables, "CableNumber"), QStringList({"C1", "C2", "C3"}));
    EXPECT_EQ(Column(assignments, "Description"), QStringList({"Rack ears"}));
    EXPECT_EQ(Column(assignments, "Id"), QStringList({QString::number(blocks["AMP1"].asOldId())}));
    EXPECT_TRUE(equipment->View()->isColumnHidden(0));

    // Rows without a system name (the option card, the assignment) are not devices.
    auto* devices = window->findChild<QTableView*>("ParametersTableView")->model();
    ASSERT_EQ(devices->rowCount(), 4);
    EXPECT_EQ(devices->index(3, 0).data().toString(), "DSP1");
    EXPECT_EQ(devices->index(3, 2).data().toString(), "AX-1608");
    EXPECT_EQ(window->findChild<QTableView*>("ProjectAttributesTableView")->model(), devices);

    // Opening it again keeps the database as it is.
    window.reset();
    auto again = Open();
    EXPECT_EQ(TableCount(again->DatabasePath()), 2);
}

TEST_F(ManagerTest, EmptyDrawingGivesEmptyTables)
{
    hostsdk::testing::newDocument(dir.filePath("empty.dwg"));
    auto window = Open();
    EXPECT_EQ(equipment->GetSourceModel()->rowCount(), 1);
    EXPECT_EQ(cables->GetSourceModel()->rowCount(), 1);
    EXPECT_EQ(assignments->GetSourceModel()->rowCount(), 1);
    EXPECT_EQ(window->findChild<QTableView*>("ParametersTableView")->model()->rowCount(), 0);
}

// Another program keeps the project database locked: the window opens after
// one wait for it and says so once; the lists show all the same. Before, it
// waited twice (10 s) and said nothing.
TEST_F(ManagerTest, ALockedProjectDatabaseIsWaitedForOnceAndSaidOnce)
{
    Open().reset();  // the project database and its tables
    const QString project = dir.path() + "/DolviParameters.sqlite3";
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(project.toUtf8().constData(), &other), SQLITE_OK);
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> closer(other, sqlite3_close);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    ModalWatcher watch;
    QElapsedTimer waited;
    waited.start();
    auto window = Open();
    EXPECT_GE(waited.elapsed(), 4500) << "waits for the lock first";
    EXPECT_LT(waited.elapsed(), 9000) << "and only once";
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    ASSERT_EQ(watch.boxes.size(), 1u) << watch.texts().join("\n").toStdString();
    EXPECT_EQ(watch.boxes[0].title, "Schemes Manager");
    EXPECT_TRUE(watch.boxes[0].text.contains(QStringLiteral("\"%1\" is in use by another program").arg(project)))
        << watch.boxes[0].text.toStdString();
    EXPECT_EQ(Column(equipment, "Sysname").mid(0, 4), QStringList({"AMP1", "AMP2", "AMP3", "DSP1"}));
}

// A project database whose Devices is a view over an endless recursion: the
// window opens with one box that names the file and the table, the lists show
// as read from the drawing, Export says it in its box and writes no workbook,
// and the database is not written. Before, the window made no tables, said it
// on standard error only, and Export never ended.
TEST_F(ManagerTest, AnEndlessDevicesViewIsRefusedInItsBoxesAndNothingIsWritten)
{
    const QString project = dir.path() + "/DolviParameters.sqlite3";
    ASSERT_TRUE(dolvi::testlib::runSql(
        project, "CREATE TABLE Parameters (id INTEGER PRIMARY KEY AUTOINCREMENT, parameter VARCHAR(200));"
                 "CREATE VIEW Devices AS WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT x AS"
                 " id, 'AMP1' AS sysname, 'Altamira Audio' AS manufacturer, 'AP-4250' AS model, 'v' AS value,"
                 " 1 AS parameter FROM c;"));
    QFile file(project);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    const QString said = "The database \"" + project +
                         "\" is not used: its table Devices is a view, not an ordinary table. Nothing was read from "
                         "it or written to it.";
    ModalWatcher watch;
    auto window = Open();
    ASSERT_EQ(watch.texts(), QStringList({said}));
    EXPECT_EQ(watch.boxes[0].title, "Schemes Manager");
    EXPECT_EQ(Column(equipment, "Sysname").mid(0, 4), QStringList({"AMP1", "AMP2", "AMP3", "DSP1"}));

    const QString workbook = dir.path() + "/EquipmentList.xlsx";
    watch.answerFileDialog(workbook);
    window->findChild<QPushButton*>("ExportEquip_BTN")->click();
    ASSERT_EQ(watch.boxes.size(), 2u) << watch.texts().join("\n").toStdString();
    EXPECT_EQ(watch.boxes[1].text,
              "The file " + QDir::toNativeSeparators(workbook) + " was not written:\n" + said);
    EXPECT_FALSE(QFileInfo::exists(workbook));
    EXPECT_EQ(Names(), kNames) << "the drawing is as it was";
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
}

TEST_F(ManagerTest, CommandNeedsADocumentAndASavedDrawing)
{
    ModalWatcher driver;
    driver.rejectUnexpected();
    hostsdk::testing::setCurrentDocument(nullptr);
    SmCommand();
    EXPECT_EQ(driver.titles(), QStringList({"SchemesManager Error"}));
    EXPECT_EQ(driver.texts(), QStringList({"Exception:\nNo active document."}));

    // A drawing never saved has no folder: no database is made anywhere.
    hostsdk::testing::newDocument("Drawing1.dwg");
    SmCommand();
    ASSERT_EQ(driver.titles().size(), 2);
    EXPECT_TRUE(driver.texts()[1].contains("has not been saved")) << driver.texts()[1].toStdString();
    EXPECT_FALSE(QFileInfo::exists("DolviParameters.sqlite3"));
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<SchemesManager*>(w), nullptr);
}

TEST_F(ManagerTest, CommandOpensTheWindowOnTheDrawingsFolder)
{
    SmCommand();
    SchemesManager* window = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* m = qobject_cast<SchemesManager*>(w))
            window = m;
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_EQ(window->DatabasePath(), QFileInfo(QString::fromWCharArray(doc->fileName())).absolutePath()
                                          + "/DolviParameters.sqlite3");
    delete window;
}

// ---------------------------------------------------------------- equipment

TEST_F(ManagerTest, RenamingTwoDevicesRenamesBlocksLabelsAndCableEnds)
{
    auto window = Open();
    ModalWatcher driver;
    driver.rejectUnexpected();
    AnswerNaming(driver, "SPK", "07");
    Select(equipment, "Sysname", {"AMP1", "AMP2"});
    Trigger(equipment, "Rename");
    EXPECT_EQ(driver.pendingSteps(), 0);
    EXPECT_TRUE(driver.texts().isEmpty()) << driver.texts().join("|").toStdString();

    EXPECT_EQ(Names(), QStringList({"SPK7", "SPK8", "AMP3", "DSP1"}));
    EXPECT_EQ(Cables(), QStringList({"C1: SPK7 > SPK8", "C2: SPK8 > AMP3", "C3: DSP1 > "}));
    EXPECT_TRUE(MTexts(db).contains("SPK7 Out 1"));
    EXPECT_TRUE(MTexts(db).contains("SPK8 In 1"));
    EXPECT_EQ(Regens(), 1);
    // The tables were read again.
    const QStringList listed = Column(equipment, "Sysname");
    EXPECT_TRUE(listed.contains("SPK7") && listed.contains("SPK8") && !listed.contains("AMP1"));
    EXPECT_EQ(Column(cables, "SysnameOut"), QStringList({"SPK7", "SPK8", "DSP1"}));
}

// From the dialog's OK to the tables refilled, a rename reads the drawing
// once: one walk finds its blocks and reads the cable list with the cable
// labels and the equipment list (what the tables then show, with what the
// rename wrote read again). It used to read it eight times, then four, then
// twice.
TEST_F(ManagerTest, RenamingADeviceReadsTheDrawingOnce)
{
    auto window = Open();
    ModalWatcher driver;
    driver.rejectUnexpected();
    int walks = -1;
    driver.on("CheckUniqueNameMultiple", [&walks](QWidget* d) {
        ModalWatcher::type(d, "SysnameTextBox", "SPK");
        ModalWatcher::type(d, "NumberTextBox", "1");
        walks = hostsdk::testing::modelSpaceWalks();
        ModalWatcher::click(d, "pushButton_2");
    });
    Select(equipment, "Sysname", {"AMP2"});
    Trigger(equipment, "Rename");
    ASSERT_GE(walks, 0);
    EXPECT_EQ(hostsdk::testing::modelSpaceWalks() - walks, 1);
    EXPECT_EQ(Column(cables, "SysnameOut"), QStringList({"AMP1", "SPK1", "DSP1"}));
    EXPECT_EQ(Column(cables, "SysnameIn"), QStringList({"SPK1", "AMP3", ""}));
    EXPECT_TRUE(Column(equipment, "Sysname").contains("SPK1"));
}

// A rename that moves one row to the end of the list moves that row: every
// other row keeps its items with only its number changed, and the renamed
// row's items are the ones it had, at its new place.
TEST_F(ManagerTest, ARenamedRowMovesWithItsItems)
{
    auto window = Open();
    const QStandardItemModel* model = equipment->GetSourceModel();
    const int number = static_cast<int>(SchemesManager::EquipmentColumns().indexOf("Number"));
    const int sysname = static_cast<int>(SchemesManager::EquipmentColumns().indexOf("Sysname"));
    const auto rowItems = [model](int r) {
        QList<const QStandardItem*> items;
        for (int c = 0; c < model->columnCount(); ++c)
            items << model->item(r, c);
        return items;
    };
    const auto rowTexts = [model, number](int r) {
        QStringList texts;
        for (int c = 0; c < model->columnCount(); ++c)
            texts << (c == number ? QString() : model->item(r, c)->text());
        return texts;
    };
    QList<QList<const QStandardItem*>> itemsBefore;
    QList<QStringList> textsBefore;
    int renamed = -1;
    for (int r = 1; r < model->rowCount(); ++r) {
        itemsBefore << rowItems(r);
        textsBefore << rowTexts(r);
        if (model->item(r, sysname)->text() == "AMP1")
            renamed = r - 1;
    }
    ASSERT_EQ(renamed, 0);

    ModalWatcher driver;
    driver.rejectUnexpected();
    AnswerNaming(driver, "ZZ", "1");
    Select(equipment, "Sysname", {"AMP1"});
    Trigger(equipment, "Rename");
    ASSERT_EQ(equipment->GetSourceModel(), model);
    ASSERT_EQ(model->rowCount(), itemsBefore.size() + 1);

    // Where each row's items are now.
    QList<int> at;
    for (const QList<const QStandardItem*>& items : itemsBefore) {
        int found = -1;
        for (int r = 1; r < model->rowCount(); ++r)
            if (rowItems(r) == items)
                found = r;
        at << found;
    }
    const int lastDevice = [&] {
        int last = -1;
        for (int r = 1; r < model->rowCount(); ++r)
            if (!model->item(r, sysname)->text().isEmpty())
                last = r;
        return last;
    }();
    EXPECT_EQ(at.at(renamed), lastDevice);
    EXPECT_EQ(model->item(lastDevice, sysname)->text(), "ZZ1");
    for (qsizetype i = 0; i < itemsBefore.size(); ++i) {
        if (i == renamed)
            continue;
        ASSERT_GT(at.at(i), 0) << "row " << i << " was made anew";
        EXPECT_EQ(rowTexts(at.at(i)), textsBefore.at(i)) << "row " << i;
    }
}

// ---------------------------------------------------------------- the device views after a refill

// What the user did to the device views before an edit refilled them.
enum class DeviceViewStep { Nothing, SelectAndGoTo, ResizeColumn, Scroll, ResizeRow, All };
// The edit: a few rows change (the views watch the list change), or many
// devices placed meanwhile come with a new read (the views let go of it).
enum class DeviceListEdit { Rename, Delete, ManyPlacedRead };

struct DeviceViewCase {
    const char* name;
    DeviceViewStep step;
    DeviceListEdit edit;
};
void PrintTo(const DeviceViewCase& c, std::ostream* os) { *os << c.name; }

// ManagerTest's drawing with more devices than the views show at once.
class DeviceViewsTest : public ManagerTest, public ::testing::WithParamInterface<DeviceViewCase> {
protected:
    void SetUp() override
    {
        ManagerTest::SetUp();
        Place("SPK", 12, 1000);
    }
    void Place(const QString& prefix, int count, double x)
    {
        hostsdk::testing::TestLock lock(doc);
        for (int i = 1; i <= count; ++i)
            placeBlock(db, deviceBlock(DeviceOf(QString("%1%2").arg(prefix).arg(i, 2, 10, QChar('0')), "AP-4250")),
                       {x, 100.0 * i, 0});
    }
    // The window shown small, on the tab of the parameters' device view.
    std::unique_ptr<SchemesManager> Shown()
    {
        auto window = Open();
        window->resize(520, 300);
        auto* tabs = window->findChild<QTabWidget*>("tabWidget");
        tabs->setCurrentWidget(window->findChild<QWidget*>("tab_5"));
        window->show();
        QApplication::processEvents();
        return window;
    }
    static const QList<const char*>& Views()
    {
        static const QList<const char*> views{"ParametersTableView", "ProjectAttributesTableView"};
        return views;
    }
    // Everything of the device views that a refill sets as a new list does.
    static QStringList ViewsState(SchemesManager& window)
    {
        QApplication::processEvents();
        QStringList out;
        for (const char* name : Views()) {
            auto* view = window.findChild<QTableView*>(name);
            const QHeaderView* columns = view->horizontalHeader();
            const QHeaderView* rows = view->verticalHeader();
            out << QString("%1: rows %2, selected %3, current %4, scrolled %5/%6")
                       .arg(name)
                       .arg(view->model()->rowCount())
                       .arg(view->selectionModel()->selectedIndexes().size())
                       .arg(view->currentIndex().isValid())
                       .arg(view->verticalScrollBar()->value())
                       .arg(view->horizontalScrollBar()->value());
            for (int c = 0; c < columns->count(); ++c)
                out << QString("%1: column %2 width %3 at %4 hidden %5")
                           .arg(name)
                           .arg(c)
                           .arg(columns->sectionSize(c))
                           .arg(columns->visualIndex(c))
                           .arg(columns->isSectionHidden(c));
            QStringList heights;
            for (int r = 0; r < rows->count(); ++r)
                heights << QString::number(rows->sectionSize(r));
            out << QString("%1: row heights %2").arg(name, heights.join(","));
            // The headers share the view's selection, and keep no other.
            for (const QHeaderView* header : {columns, rows})
                out << QString("%1: header selection the view's %2, selection models kept %3")
                           .arg(name)
                           .arg(header->selectionModel() == view->selectionModel())
                           .arg(header->findChildren<QItemSelectionModel*>().size());
        }
        return out;
    }
    static void UserDoes(SchemesManager& window, DeviceViewStep step)
    {
        for (const char* name : Views()) {
            auto* view = window.findChild<QTableView*>(name);
            const bool all = step == DeviceViewStep::All;
            if (all || step == DeviceViewStep::SelectAndGoTo) {
                view->selectRow(2);
                view->selectionModel()->select(view->model()->index(5, 0),
                                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
                view->setCurrentIndex(view->model()->index(9, 1));
            }
            if (all || step == DeviceViewStep::ResizeColumn)
                view->setColumnWidth(0, 240);
            if (all || step == DeviceViewStep::Scroll) {
                view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
                view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->maximum());
            }
            if (all || step == DeviceViewStep::ResizeRow)
                view->setRowHeight(3, 77);
        }
        QApplication::processEvents();
    }
};

// After an edit, the device views show the list as a new window's do: no
// selection and no current row, the columns and rows as they start, at the
// top; and their headers keep no selection models of their own.
TEST_P(DeviceViewsTest, ShowTheListAsANewWindowDoes)
{
    const DeviceViewCase& c = GetParam();
    auto window = Shown();
    const QStringList untouched = ViewsState(*window);
    UserDoes(*window, c.step);
    if (c.step != DeviceViewStep::Nothing) {
        ASSERT_NE(ViewsState(*window), untouched) << "the user's step changed nothing";
    }

    ModalWatcher driver;
    driver.rejectUnexpected();
    switch (c.edit) {
    case DeviceListEdit::Rename:
        AnswerNaming(driver, "ZZ", "1");
        Select(equipment, "Sysname", {"AMP1"});
        Trigger(equipment, "Rename");
        break;
    case DeviceListEdit::Delete:
        driver.on("ConfirmDelete", [](QWidget* box) { Answer(box, QMessageBox::Yes); });
        Select(equipment, "Sysname", {"AMP2"});
        Trigger(equipment, "Delete");
        break;
    case DeviceListEdit::ManyPlacedRead:
        Place("MIC", 40, 2000);
        window->findChild<QPushButton*>("ScanAgainBtn")->click();
        break;
    }
    EXPECT_EQ(driver.pendingSteps(), 0);

    const QStringList after = ViewsState(*window);
    auto fresh = Shown();
    EXPECT_EQ(after.join("\n").toStdString(), ViewsState(*fresh).join("\n").toStdString());

    // And again after a second edit of the same kind, with nothing done between.
    if (c.edit == DeviceListEdit::ManyPlacedRead) {
        Place("LS", 40, 3000);
        window->findChild<QPushButton*>("ScanAgainBtn")->click();
        auto fresher = Shown();
        EXPECT_EQ(ViewsState(*window).join("\n").toStdString(), ViewsState(*fresher).join("\n").toStdString());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Edits, DeviceViewsTest,
    ::testing::Values(DeviceViewCase{"RenameUntouched", DeviceViewStep::Nothing, DeviceListEdit::Rename},
                      DeviceViewCase{"RenameSelected", DeviceViewStep::SelectAndGoTo, DeviceListEdit::Rename},
                      DeviceViewCase{"RenameResizedColumn", DeviceViewStep::ResizeColumn, DeviceListEdit::Rename},
                      DeviceViewCase{"RenameScrolled", DeviceViewStep::Scroll, DeviceListEdit::Rename},
                      DeviceViewCase{"RenameResizedRow", DeviceViewStep::ResizeRow, DeviceListEdit::Rename},
                      DeviceViewCase{"RenameAfterEverything", DeviceViewStep::All, DeviceListEdit::Rename},
                      DeviceViewCase{"DeleteSelected", DeviceViewStep::SelectAndGoTo, DeviceListEdit::Delete},
                      DeviceViewCase{"DeleteScrolled", DeviceViewStep::Scroll, DeviceListEdit::Delete},
                      DeviceViewCase{"DeleteAfterEverything", DeviceViewStep::All, DeviceListEdit::Delete},
                      DeviceViewCase{"ReadUntouched", DeviceViewStep::Nothing, DeviceListEdit::ManyPlacedRead},
                      DeviceViewCase{"ReadAfterEverything", DeviceViewStep::All, DeviceListEdit::ManyPlacedRead}),
    [](const ::testing::TestParamInfo<DeviceViewCase>& info) { return std::string(info.param.name); });

// From the Yes to the tables refilled, a delete of a device reads the drawing
// once: one walk finds its blocks and the texts and labels of its cables and
// reads the cable list, the equipment list and every entity's assignments
// (what the tables then show). It used to take a walk of its own for the
// blocks, then one for the refill's equipment list.
TEST_F(ManagerTest, DeletingADeviceReadsTheDrawingOnce)
{
    auto window = Open();
    ModalWatcher driver;
    driver.rejectUnexpected();
    int walks = -1;
    driver.on("ConfirmDelete", [&walks](QWidget* box) {
        walks = hostsdk::testing::modelSpaceWalks();
        Answer(box, QMessageBox::Yes);
    });
    Select(equipment, "Sysname", {"AMP1"});
    Trigger(equipment, "Delete");
    ASSERT_GE(walks, 0);
    EXPECT_EQ(hostsdk::testing::modelSpaceWalks() - walks, 1);
    EXPECT_EQ(Column(cables, "CableNumber"), QStringList({"C2", "C3"}));
    EXPECT_FALSE(Column(equipment, "Sysname").contains("AMP1"));
    EXPECT_TRUE(Column(assignments, "Description").isEmpty());
}

// A renumbering that moves names up within the selection is applied in full.
TEST_F(ManagerTest, OverlappingRenameIsAppliedInFull)
{
    auto window = Open();
    ModalWatcher driver;
    driver.rejectUnexpected();
    AnswerNaming(driver, "AMP", "2");
    Select(equipment, "Sysname", {"AMP1", "AMP2", "AMP3"});
    Trigger(equipment, "Rename");
    EXPECT_TRUE(driver.texts().isEmpty()) << driver.texts().join("|").toStdString();
    EXPECT_EQ(Names(), QStringList({"AMP2", "AMP3", "AMP4", "DSP1"}));
    EXPECT_EQ(Cables(), QStringList({"C1: AMP2 > AMP3", "C2: AMP3 > AMP4", "C3: DSP1 > "}));
    EXPECT_TRUE(MTexts(db).contains("AMP2 Out 1"));
    EXPECT_TRUE(MTexts(db).contains("AMP4 In 1"));
}

struct RefusedRename {
    const char* name;
    QStringList rows;
    QString base;
    QString number;
    QString says;
    QString title;  // the kind of the first problem
};
void PrintTo(const RefusedRename& c, std::ostream* os) { *os << c.name; }

class RefusedRenameTest : public ManagerTest, public ::testing::WithParamInterface<RefusedRename> {};

// Refused before anything changes, with the names listed.
TEST_P(RefusedRenameTest, ChangesNothingAndSaysWhy)
{
    const RefusedRename& c = GetParam();
    auto window = Open();
    ModalWatcher driver;
    driver.rejectUnexpected();
    AnswerNaming(driver, c.base, c.number);
    Select(equipment, "Sysname", c.rows);
    Trigger(equipment, "Rename");
    ASSERT_EQ(driver.texts().size(), 1);
    EXPECT_EQ(driver.titles()[0], c.title);
    EXPECT_TRUE(driver.texts()[0].contains(c.says)) << driver.texts()[0].toStdString();
    EXPECT_EQ(Names(), kNames);
    EXPECT_EQ(Cables(), kCables);
}

INSTANTIATE_TEST_SUITE_P(
    Clashes, RefusedRenameTest,
    ::testing::Values(
        RefusedRename{"NameHeldByAnotherDevice", {"AMP1"}, "DSP", "1", "These sysnames already exist: DSP1\nNothing was renamed.", "Name in use"},
        RefusedRename{"OneNameForTwoRows", {"AMP1", "AMP2"}, "SPK", "", "more than one row: SPK\nNothing was renamed.", "Name in use"},
        RefusedRename{"EmptyName", {"AMP1"}, "", "", "would be empty.\nNothing was renamed.", "Empty name"},
        // refused by the naming dialog itself, which stays open until cancelled
        RefusedRename{"SeparatorInName", {"AMP1"}, "A|B", "1", "The system name cannot hold \"|\"", "Character not allowed"},
        RefusedRename{"LeadingStar", {"AMP1"}, "*A", "1", "The system name cannot begin with \"*\"", "Character not allowed"},
        RefusedRename{"SecondNameTaken", {"AMP1", "AMP2"}, "AMP", "3", "These sysnames already exist: AMP3\nNothing was renamed.", "Name in use"}),
    [](const ::testing::TestParamInfo<RefusedRename>& info) { return std::string(info.param.name); });

TEST_F(ManagerTest, CancelledRenameChangesNothingButRegenerates)
{
    auto window = Open();
    ModalWatcher driver;
    driver.rejectUnexpected();
    driver.on("CheckUniqueNameMultiple", [](QWidget* d) { ModalWatcher::reject(d); });
    Select(equipment, "Sysname", {"AMP1"});
    Trigger(equipment, "Rename");
    EXPECT_EQ(Names(), kNames);
    EXPECT_EQ(Regens(), 1);
    EXPECT_TRUE(driver.texts().isEmpty());
}

TEST_F(ManagerTest, DeletingADeviceTakesItsCablesAndAssignments)
{
    auto window = Open();
    ModalWatcher driver;
    driver.rejectUnexpected();
    driver.on("ConfirmDelete", [](QWidget* box) { Answer(box, QMessageBox::Yes); });
    Select(equipment, "Sysname", {"AMP1"});
    Trigger(equipment, "Delete");
    EXPECT_EQ(Names(), QStringList({"-", "AMP2", "AMP3", "DSP1"}));
    EXPECT_EQ(Cables(), QStringList({"C2: AMP2 > AMP3", "C3: DSP1 > "}));
    EXPECT_FALSE(MTexts(db).contains("C1"));
    EXPECT_FALSE(MTexts(db).contains("AMP1 Out 1"));
    EXPECT_FALSE(MTexts(db).contains("AMP2 In 1"));
    EXPECT_EQ(Regens(), 1);
    EXPECT_EQ(Column(cables, "CableNumber"), QStringList({"C2", "C3"}));
    EXPECT_TRUE(Column(assignments, "Description").isEmpty());
    EXPECT_FALSE(Column(equipment, "Sysname").contains("AMP1"));
}

// A row without a system name (the option card) owns no cable end, even one
// whose name is empty too.
TEST_F(ManagerTest, DeletingARowWithoutANameLeavesUnnamedCableEnds)
{
    auto window = Open();
    ModalWatcher driver;
    driver.rejectUnexpected();
    driver.on("ConfirmDelete", [](QWidget* box) { Answer(box, QMessageBox::Yes); });
    Select(equipment, "Model", {"AX-CARD-AEC8"});
    Trigger(equipment, "Delete");
    EXPECT_EQ(Names(), kNames);
    EXPECT_EQ(Cables(), kCables);
}

TEST_F(ManagerTest, DeleteAnsweredNoChangesNothing)
{
    auto window = Open();
    ModalWatcher driver;
    driver.rejectUnexpected();
    driver.on("ConfirmDelete", [](QWidget* box) { Answer(box, QMessageBox::No); });
    Select(equipment, "Sysname", {"AMP1", "AMP2"});
    Trigger(equipment, "Delete");
    EXPECT_EQ(driver.pendingSteps(), 0);
    EXPECT_EQ(Names(), kNames);
    EXPECT_EQ(Cables(), kCables);
}

// A block the drawing refuses to change (its layer is locked) stops the whole
// delete: the device keeps its cables (before, they went and the device
// stayed), and the user is told which block and why.
TEST_F(ManagerTest, AFailedEditIsReported)
{
    LockLayerOf(blocks["AMP1"]);
    auto window = Open();
    ModalWatcher driver;
    driver.rejectUnexpected();
    driver.on("ConfirmDelete", [](QWidget* box) { Answer(box, QMessageBox::Yes); });
    Select(equipment, "Sysname", {"AMP1"});
    Trigger(equipment, "Delete");
    ASSERT_EQ(driver.texts().size(), 1);
    EXPECT_EQ(driver.texts()[0], "Nothing was changed: the drawing refuses to change\n"
                                 "The block of \"AMP1\": it is on a locked layer")
        << driver.texts()[0].toStdString();
    EXPECT_EQ(Names(), kNames);
    EXPECT_EQ(Cables(), kCables);
    EXPECT_EQ(MTexts(db), texts);
    EXPECT_EQ(Column(cables, "CableNumber"), QStringList({"C1", "C2", "C3"}));
}

// A rename with one block on a locked layer renames nothing: not the other
// device, not the cable ends, not the labels (before, the cable ends took the
// new name and the block kept the old one, so a later rename missed them).
TEST_F(ManagerTest, ALockedBlockStopsTheWholeRename)
{
    LockLayerOf(blocks["AMP2"]);
    auto window = Open();
    ModalWatcher driver;
    driver.rejectUnexpected();
    AnswerNaming(driver, "SW", "1");
    Select(equipment, "Sysname", {"AMP1", "AMP2"});
    Trigger(equipment, "Rename");
    ASSERT_EQ(driver.texts().size(), 1);
    EXPECT_TRUE(driver.texts()[0].contains("The block of \"AMP2\": it is on a locked layer"))
        << driver.texts()[0].toStdString();
    EXPECT_EQ(Names(), kNames);
    EXPECT_EQ(Cables(), kCables);
    EXPECT_EQ(MTexts(db), texts);
}

// ---------------------------------------------------------------- objects the host refuses

// One object of an edit that the host will not open for write (another
// application holds it) stops the edit before anything changes, and the one
// message names it.
struct RefusedCase {
    const char* name;
    const char* table;     // "equipment" or "cables"
    const char* action;    // "Rename" or "Delete"
    const char* column;
    QStringList rows;
    const char* refused;   // a device's system name, or the contents of a text
    const char* says;
};
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class RefusedObjectTest : public ManagerTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedObjectTest, ChangesNothingAndSaysWhich)
{
    const RefusedCase& c = GetParam();
    const auto block = blocks.find(c.refused);
    const AcDbObjectId refused = block != blocks.end() ? block->second : TextId(c.refused);
    ASSERT_FALSE(refused.isNull()) << c.refused;
    hostsdk::testing::refuseWriteOpens(refused, Acad::eWasOpenForWrite);
    auto window = Open();
    ModalWatcher driver;
    driver.rejectUnexpected();
    const bool onCables = QString(c.table) == "cables";
    if (QString(c.action) == "Delete")
        driver.on("ConfirmDelete", [](QWidget* box) { Answer(box, QMessageBox::Yes); });
    else if (onCables)
        driver.on("RenameItem", [](QWidget* d) {
            ModalWatcher::type(d, "PrefixTextBox", "K");
            d->findChild<QSpinBox*>("StartNumberTextBox")->setValue(1);
            ModalWatcher::click(d, "SubmitBtn");
        });
    else
        AnswerNaming(driver, "SW", "1");
    DolviTableWidget* table = onCables ? cables : equipment;
    Select(table, c.column, c.rows);
    Trigger(table, c.action);
    ASSERT_EQ(driver.texts().size(), 1) << driver.texts().join("|").toStdString();
    EXPECT_TRUE(driver.texts()[0].startsWith("Nothing was changed"));
    EXPECT_TRUE(driver.texts()[0].contains(QString(c.says) + ": it is in use elsewhere"))
        << driver.texts()[0].toStdString();
    EXPECT_EQ(Names(), kNames);
    EXPECT_EQ(Cables(), kCables);
    EXPECT_EQ(MTexts(db), texts);
}

INSTANTIATE_TEST_SUITE_P(
    Edits, RefusedObjectTest,
    ::testing::Values(
        RefusedCase{"DeviceDeleteRefusedByACableLabel", "equipment", "Delete", "Sysname", {"AMP1"}, "AMP2 In 1",
                    "A shape or label of cable \"C1\""},
        RefusedCase{"DeviceDeleteRefusedByANumberText", "equipment", "Delete", "Sysname", {"AMP2"}, "C2",
                    "The number text of cable \"C2\""},
        RefusedCase{"DeviceDeleteRefusedByAnotherDevicesBlock", "equipment", "Delete", "Sysname", {"AMP1", "AMP3"},
                    "AMP3", "The block of \"AMP3\""},
        RefusedCase{"DeviceRenameRefusedByItsBlock", "equipment", "Rename", "Sysname", {"AMP1"}, "AMP1",
                    "The block of \"AMP1\""},
        RefusedCase{"DeviceRenameRefusedByItsLabel", "equipment", "Rename", "Sysname", {"AMP1"}, "AMP1 Out 1",
                    "The cable label \"AMP1 Out 1\""},
        RefusedCase{"DeviceRenameRefusedByACableText", "equipment", "Rename", "Sysname", {"AMP3"}, "C2",
                    "The number text of cable \"C2\""},
        RefusedCase{"CableDeleteRefusedByALabel", "cables", "Delete", "CableNumber", {"C1", "C2"}, "AMP3 In 1",
                    "A shape or label of cable \"C2\""},
        RefusedCase{"CableRenameRefusedByANumberText", "cables", "Rename", "CableNumber", {"C1", "C2"}, "C2",
                    "The number text of cable \"C2\""},
        RefusedCase{"CableRenameRefusedByALabel", "cables", "Rename", "CableNumber", {"C1"}, "AMP2 In 1",
                    "A shape or label of a renamed cable"}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- project attributes

// AMP1 and AMP2 hold project attributes in the database beside the drawing.
class AttributesTest : public ManagerTest {
protected:
    void SetUp() override
    {
        ManagerTest::SetUp();
        window = Open();
        watcher = std::make_unique<ModalWatcher>();
        Exec("INSERT INTO Parameters (parameter) VALUES ('Rack'), ('Power feed');");
        Exec("INSERT INTO Devices (sysname, manufacturer, model, value, parameter) VALUES "
             "('AMP1', 'Altamira Audio', 'AP-4250', 'R1', 1), ('AMP1', 'Altamira Audio', 'AP-4250', 'A', 2), "
             "('AMP2', 'Altamira Audio', 'AP-4250', 'R2', 1);");
        // The drawing is saved in the folder once: the database records its names.
        ASSERT_EQ(HandleAppMessage(AcRx::kInitAppMsg, this), AcRx::kRetOK);
        Save();
    }
    void TearDown() override
    {
        watcher.reset();
        window.reset();
        HandleAppMessage(AcRx::kUnloadAppMsg, this);
        ManagerTest::TearDown();
    }
    void Save() { hostsdk::raiseSaveComplete(db, QString::fromWCharArray(doc->fileName())); }
    void Exec(const char* sql)
    {
        sqlite3* handle = nullptr;
        ASSERT_EQ(sqlite3_open(window->DatabasePath().toUtf8().constData(), &handle), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(handle, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(handle);
        sqlite3_close(handle);
    }
    // Every row as "sysname: value", in id order.
    QStringList Rows()
    {
        QStringList out;
        sqlite3* handle = nullptr;
        if (sqlite3_open_v2(window->DatabasePath().toUtf8().constData(), &handle, SQLITE_OPEN_READONLY, nullptr)
            != SQLITE_OK)
            return {"<unreadable>"};
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(handle, "SELECT sysname, value FROM Devices ORDER BY id;", -1, &st, nullptr);
        while (st && sqlite3_step(st) == SQLITE_ROW)
            out << QString("%1: %2").arg(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                                         reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
        sqlite3_finalize(st);
        sqlite3_close(handle);
        return out;
    }
    void Rename(const QStringList& rows, const char* base, const char* number)
    {
        AnswerNaming(*watcher, base, number);
        Select(equipment, "Sysname", rows);
        Trigger(equipment, "Rename");
    }

    std::unique_ptr<SchemesManager> window;
    std::unique_ptr<ModalWatcher> watcher;  // made once the window is open
};

const QStringList kRows{"AMP1: R1", "AMP1: A", "AMP2: R2"};

// A renumbering that overlaps itself (AMP1 -> AMP2 while AMP2 -> AMP3) moves
// each device's rows to its own new name at the drawing's save; until then
// the rows stay under the names the saved file carries.
TEST_F(AttributesTest, RenameMovesEachDevicesRowsToItsNewName)
{
    watcher->rejectUnexpected();
    Rename({"AMP1", "AMP2", "AMP3"}, "AMP", "2");
    EXPECT_TRUE(watcher->texts().isEmpty()) << watcher->texts().join("|").toStdString();
    EXPECT_EQ(Names(), QStringList({"AMP2", "AMP3", "AMP4", "DSP1"}));
    EXPECT_EQ(Rows(), kRows);
    Save();
    EXPECT_EQ(Rows(), QStringList({"AMP2: R1", "AMP2: A", "AMP3: R2"}));
}

// The database cannot be written (another program holds its write lock): the
// rename is done, and the save names the database and the device whose values
// stay behind; the record stays, so the next save moves them.
TEST_F(AttributesTest, ADatabaseThatCannotBeWrittenStopsTheRename)
{
    watcher->rejectUnexpected();
    Rename({"AMP1"}, "SW", "1");
    EXPECT_TRUE(watcher->texts().isEmpty()) << watcher->texts().join("|").toStdString();
    EXPECT_EQ(Names(), QStringList({"SW1", "AMP2", "AMP3", "DSP1"}));
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(window->DatabasePath().toUtf8().constData(), &holder), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr), SQLITE_OK);
    hostsdk::testing::clearTranscript();
    Save();
    sqlite3_exec(holder, "ROLLBACK;", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    const QString said = hostsdk::testing::transcript();
    EXPECT_TRUE(said.contains("\"AMP1\"") && said.contains(QDir::toNativeSeparators(window->DatabasePath())))
        << said.toStdString();
    EXPECT_EQ(Rows(), kRows);
    hostsdk::testing::clearTranscript();
    Save();
    EXPECT_EQ(Rows(), QStringList({"SW1: R1", "SW1: A", "AMP2: R2"}));
}

// A drawing block that refuses the rename leaves the rows where they were.
TEST_F(AttributesTest, ARefusedBlockLeavesTheRows)
{
    hostsdk::testing::refuseWriteOpens(blocks["AMP1"], Acad::eWasOpenForWrite);
    watcher->rejectUnexpected();
    Rename({"AMP1"}, "SW", "1");
    ASSERT_EQ(watcher->texts().size(), 1);
    EXPECT_EQ(Names(), kNames);
    EXPECT_EQ(Rows(), kRows);
}

// The delete says that the attributes go, and they go with the device.
TEST_F(AttributesTest, DeleteRemovesTheDevicesRowsAndSaysSo)
{
    QString question;
    watcher->rejectUnexpected();
    watcher->on("ConfirmDelete", [&](QWidget* box) {
        question = static_cast<QMessageBox*>(box)->text();
        Answer(box, QMessageBox::Yes);
    });
    Select(equipment, "Sysname", {"AMP1"});
    Trigger(equipment, "Delete");
    EXPECT_EQ(question, "Delete AMP1, its cable and its project attributes from the drawing?");
    EXPECT_EQ(Names(), QStringList({"-", "AMP2", "AMP3", "DSP1"}));
    // Until the drawing's save the rows stay with the saved file's names.
    EXPECT_EQ(Rows(), kRows);
    Save();
    EXPECT_EQ(Rows(), QStringList({"AMP2: R2"}));
}

// The confirmation counts the cables the devices take along, and says when
// they have none.
TEST_F(ManagerTest, DeleteQuestionsNameWhatGoes)
{
    auto window = Open();
    QStringList questions;
    ModalWatcher driver;
    driver.rejectUnexpected();
    auto ask = [&](QWidget* box) {
        questions << static_cast<QMessageBox*>(box)->text();
        Answer(box, QMessageBox::No);
    };
    driver.on("ConfirmDelete", ask).on("ConfirmDelete", ask).on("ConfirmDelete", ask).on("ConfirmDelete", ask);
    Select(equipment, "Sysname", {"AMP2"});
    Trigger(equipment, "Delete");
    Select(equipment, "Sysname", {"AMP1", "AMP2", "AMP3"});
    Trigger(equipment, "Delete");
    Select(cables, "CableNumber", {"C2"});
    Trigger(cables, "Delete");
    Select(assignments, "Description", {"Rack ears"});
    Trigger(assignments, "Delete");
    EXPECT_EQ(questions, QStringList({"Delete AMP2 and its 2 cables from the drawing?",
                                      "Delete 3 devices and their 2 cables from the drawing?",
                                      "Delete cable C2 from the drawing?",
                                      "Delete assignment \"Rack ears\" from the drawing?"}));
    EXPECT_EQ(Names(), kNames);
}

// A drawing never saved has no project database: nothing is moved and no file
// is made.
TEST(ProjectAttributeRowsTest, NoDatabaseNothingCreated)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/DolviParameters.sqlite3";
    const ProjectAttributeRows::Plan plan = ProjectAttributeRows::Compare({{"1A", "A"}}, {{"1A", "B"}}, {});
    EXPECT_TRUE(ProjectAttributeRows::ApplySave(path, "d.dxf", plan, {{"1A", "B"}}, {}).isEmpty());
    EXPECT_TRUE(ProjectAttributeRows::MarkUnsaved(path, "d.dxf", {"1A"}, "B").isEmpty());
    EXPECT_EQ(ProjectAttributeRows::Count(path, {"A"}), 0);
    ProjectAttributeRows::FolderRecord record;
    EXPECT_TRUE(ProjectAttributeRows::ReadRecord(path, "d.dxf", record).isEmpty());
    EXPECT_FALSE(record.devices);
    EXPECT_TRUE(ProjectAttributeRows::ApplySave(QString(), "d.dxf", plan, {}, {}).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(path));
}

// Racks renamed onto each other's names: what is placed in each follows its
// own rack, never the other one.
TEST_F(ManagerTest, OverlappingRackRenameMovesEachRacksContents)
{
    {
        hostsdk::testing::TestLock lock(doc);
        dolvi::fixtures::RackFixture rack;
        for (const char* name : {"R1", "R2"}) {
            rack.name = name;
            blocks[QString("rack ") + name] = placeBlock(db, dolvi::fixtures::rackViewBlock(rack), {600, 0, 0});
        }
        blocks["in R1"] = placeBlock(db, InRack(deviceBlock(DeviceOf("AMP9", "AP-4250"))), {700, 0, 0},
                                     {{"LOCATION", "R1, Unit 3, FRONT"}});
        blocks["in R2"] = placeBlock(db, InRack(deviceBlock(DeviceOf("AMP8", "AP-4250"))), {800, 0, 0},
                                     {{"LOCATION", "R2, Unit 5, FRONT"}});
    }
    auto window = Open();
    ModalWatcher driver;
    driver.rejectUnexpected();
    AnswerNaming(driver, "R", "2");
    Select(equipment, "Sysname", {"R1", "R2"});
    Trigger(equipment, "Rename");
    EXPECT_TRUE(driver.texts().isEmpty()) << driver.texts().join("|").toStdString();
    EXPECT_EQ(TagText(blocks["rack R1"], L"RACKNAME"), "R2");
    EXPECT_EQ(TagText(blocks["rack R2"], L"RACKNAME"), "R3");
    EXPECT_EQ(TagText(blocks["in R1"], L"LOCATION"), "R2, Unit 3, FRONT");
    EXPECT_EQ(TagText(blocks["in R2"], L"LOCATION"), "R3, Unit 5, FRONT");
}

// ---------------------------------------------------------------- cables

TEST_F(ManagerTest, RenamingCablesRenumbersTextsAndShapes)
{
    auto window = Open();
    ModalWatcher driver;
    driver.rejectUnexpected();
    driver.on("RenameItem", [](QWidget* d) {
        ModalWatcher::type(d, "PrefixTextBox", "K-");
        d->findChild<QSpinBox*>("StartNumberTextBox")->setValue(5);
        ModalWatcher::type(d, "SuffixTextBox", "/A");
        ModalWatcher::click(d, "SubmitBtn");
    });
    Select(cables, "CableNumber", {"C1", "C3"});
    Trigger(cables, "Rename");
    EXPECT_TRUE(driver.texts().isEmpty()) << driver.texts().join("|").toStdString();
    EXPECT_EQ(Cables(), QStringList({"K-5/A: AMP1 > AMP2", "C2: AMP2 > AMP3", "K-6/A: DSP1 > "}));
    EXPECT_EQ(MTexts(db).count("K-5/A"), 2);
    EXPECT_EQ(MTexts(db).count("C1"), 0);
    // The shapes' records carry the new numbers: removing K-6/A takes its labels.
    CableListMethods::RemoveCablesByNumbers({"K-6/A"});
    EXPECT_FALSE(MTexts(db).contains("DSP1 Out 1"));
    EXPECT_EQ(Regens(), 1);
    EXPECT_EQ(Column(cables, "CableNumber"), QStringList({"C2", "K-5/A", "K-6/A"}));
}

TEST_F(ManagerTest, OverlappingCableRenumberIsAppliedInFull)
{
    auto window = Open();
    ModalWatcher driver;
    driver.rejectUnexpected();
    driver.on("RenameItem", [](QWidget* d) {
        ModalWatcher::type(d, "PrefixTextBox", "C");
        d->findChild<QSpinBox*>("StartNumberTextBox")->setValue(2);
        ModalWatcher::click(d, "SubmitBtn");
    });
    Select(cables, "CableNumber", {"C1", "C2", "C3"});
    Trigger(cables, "Rename");
    EXPECT_TRUE(driver.texts().isEmpty()) << driver.texts().join("|").toStdString();
    EXPECT_EQ(Cables(), QStringList({"C2: AMP1 > AMP2", "C3: AMP2 > AMP3", "C4: DSP1 > "}));
    // Labels follow their cables: removing C3 takes AMP2 -> AMP3's labels only.
    CableListMethods::RemoveCablesByNumbers({"C3"});
    EXPECT_TRUE(MTexts(db).contains("AMP1 Out 1"));
    EXPECT_FALSE(MTexts(db).contains("AMP3 In 1"));
}

TEST_F(ManagerTest, CableNumberHeldByAnotherCableIsRefused)
{
    auto window = Open();
    ModalWatcher driver;
    driver.rejectUnexpected();
    driver.on("RenameItem", [](QWidget* d) {
        ModalWatcher::type(d, "PrefixTextBox", "C");
        d->findChild<QSpinBox*>("StartNumberTextBox")->setValue(2);
        ModalWatcher::click(d, "SubmitBtn");
    });
    Select(cables, "CableNumber", {"C1", "C2"});
    Trigger(cables, "Rename");
    ASSERT_EQ(driver.texts().size(), 1);
    EXPECT_TRUE(driver.texts()[0].contains("These cable numbers already exist: C3")) << driver.texts()[0].toStdString();
    EXPECT_EQ(Cables(), kCables);
}

TEST_F(ManagerTest, DeletingACableErasesItsTextsAndShapesWithoutRegenerating)
{
    auto window = Open();
    ModalWatcher driver;
    driver.rejectUnexpected();
    driver.on("ConfirmDelete", [](QWidget* box) { Answer(box, QMessageBox::Yes); });
    Select(cables, "CableNumber", {"C2"});
    Trigger(cables, "Delete");
    EXPECT_EQ(Cables(), QStringList({"C1: AMP1 > AMP2", "C3: DSP1 > "}));
    EXPECT_FALSE(MTexts(db).contains("C2"));
    EXPECT_FALSE(MTexts(db).contains("AMP3 In 1"));
    EXPECT_EQ(Names(), kNames);
    EXPECT_EQ(Regens(), 0);
    EXPECT_EQ(Column(cables, "CableNumber"), QStringList({"C1", "C3"}));
}

// ---------------------------------------------------------------- assignments

TEST_F(ManagerTest, DeletingAnAssignmentRemovesItsRecord)
{
    auto window = Open();
    ModalWatcher driver;
    driver.rejectUnexpected();
    driver.on("ConfirmDelete", [](QWidget* box) { Answer(box, QMessageBox::Yes); });
    Select(assignments, "Description", {"Rack ears"});
    Trigger(assignments, "Delete");
    EXPECT_TRUE(EquipmentAssignmentsMethods::GetAssignmentsFromId(blocks["AMP1"]).isEmpty());
    EXPECT_EQ(Names(), kNames);
    EXPECT_EQ(Regens(), 1);
    EXPECT_TRUE(Column(assignments, "Description").isEmpty());
    EXPECT_TRUE(driver.texts().isEmpty());
}

// ---------------------------------------------------------------- refills

// After an edit the window reads again only the tables that edit can change,
// and changes them in place. Whatever it skips must still match the drawing,
// and what it changes must be what a new table shows: after every kind of
// edit each table (every cell with its roles and flags, the row order, the
// filters, the sort, the selection, the columns) and the device list equal
// what a window opened afresh shows, whatever the user did to the table
// before the edit.
enum class Dialog { Confirm, DeviceName, RackName, CableNumber };
// What the user did before the edit: nothing, sorted the table by its second
// column in descending order, or typed a filter that the picked rows pass.
enum class Before { Nothing, SortDescending, Filter };
// The rows picked: those whose cell under the column reads one of the texts,
// every row, or the first or last row shown.
enum class Pick { Values, All, First, Last };

// What another command changed in the drawing between the window's fill and
// the edit: nothing, a device placed (AMP5), a device erased (AMP3), the
// model of AMP2 changed, or DSP1 (with its option card) given the assignment
// AMP1 has.
enum class Meanwhile { Nothing, Placed, Erased, ModelChanged, Assigned };

struct RefillCase {
    const char* name;
    const char* table;
    const char* column;
    QStringList rows;
    const char* action;
    Dialog dialog;
    Before before = Before::Nothing;
    Pick pick = Pick::Values;
    Meanwhile meanwhile = Meanwhile::Nothing;
    const char* newName = "SPK";  // the name a device rename types
};
void PrintTo(const RefillCase& c, std::ostream* os) { *os << c.name; }

// The drawing of ManagerTest with a rack R1 holding AMP9, a cable C9 from
// AMP9 in the rack to AMP3, and an assignment on a text of cable C2.
class RefillTest : public ManagerTest, public ::testing::WithParamInterface<RefillCase> {
protected:
    void SetUp() override
    {
        ManagerTest::SetUp();
        {
            hostsdk::testing::TestLock lock(doc);
            dolvi::fixtures::RackFixture rack;
            placeBlock(db, dolvi::fixtures::rackViewBlock(rack), {600, 0, 0});
            placeBlock(db, InRack(deviceBlock(DeviceOf("AMP9", "AP-4250"))), {700, 0, 0},
                       {{"LOCATION", "R1, Unit 3, FRONT"}});
        }
        DrawCable(doc, db, {"C9", "AMP9", "Out 1", "R1, Unit 3, FRONT", "AP-4250", "AMP3", "In 2", "Hall", "AP-4250"},
                  -400);
        CableListMethods::Placements placements;
        CableListMethods::GetCableList(placements);
        ASSERT_TRUE(placements.contains("C2"));
        Assign(doc, placements["C2"].objects.first(), {{QString(), "Fixings", "Cable ties", "4"}});
        hostsdk::testing::clearTranscript();
    }

    // Everything the three tables show and hold, and every row of the device
    // list, cell by cell.
    static QStringList Snapshot(SchemesManager& window)
    {
        QStringList out;
        for (const char* table : {"EquipmentListTable", "CableListTable", "AssignmentsListTable"})
            for (const QString& line : dolvi::fixtures::TableState(*window.findChild<DolviTableWidget*>(table)))
                out << QString(table) + ": " + line;
        for (const char* view : {"ParametersTableView", "ProjectAttributesTableView"}) {
            const QAbstractItemModel* model = window.findChild<QTableView*>(view)->model();
            for (int r = 0; r < model->rowCount(); ++r) {
                QStringList cells;
                for (int c = 0; c < model->columnCount(); ++c)
                    cells << model->index(r, c).data().toString();
                out << QString(view) + ": " + cells.join("|");
            }
        }
        return out;
    }

    // Changes the drawing behind the window's back, as another command would.
    void ChangeMeanwhile(Meanwhile meanwhile)
    {
        hostsdk::testing::TestLock lock(doc);
        switch (meanwhile) {
        case Meanwhile::Nothing:
            return;
        case Meanwhile::Placed:
            placeBlock(db, deviceBlock(DeviceOf("AMP5", "AP-4250")), {0, 900, 0});
            return;
        case Meanwhile::Erased: {
            AcDbObjectPointer<AcDbEntity> entity(blocks.at("AMP3"), AcDb::kForWrite);
            ASSERT_EQ(entity.openStatus(), Acad::eOk);
            ASSERT_EQ(entity->erase(), Acad::eOk);
            return;
        }
        case Meanwhile::ModelChanged: {
            AcDbObjectPointer<AcDbAttribute> model(AttributeTagged(blocks.at("AMP2"), L"MODEL"), AcDb::kForWrite);
            ASSERT_EQ(model.openStatus(), Acad::eOk);
            ASSERT_EQ(model->setTextString(L"Altamira Audio AP-9000"), Acad::eOk);
            return;
        }
        case Meanwhile::Assigned:
            Assign(doc, blocks.at("DSP1"), {{QString(), "Mounts", "Rack ears", "2"}});
            return;
        }
    }

    // Selects the rows the case picks, as the table shows them.
    static void Pick(DolviTableWidget* table, const RefillCase& c)
    {
        QTableView* view = table->View();
        const FilterProxy* proxy = table->GetProxy();
        switch (c.pick) {
        case Pick::Values:
            Select(table, c.column, c.rows);
            return;
        case Pick::All:
            view->selectAll();
            return;
        case Pick::First:
            ASSERT_GT(proxy->rowCount(), 1);
            view->clearSelection();
            view->selectionModel()->select(proxy->index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
            return;
        case Pick::Last: {
            // The rows the assignments add come last and go with their
            // carriers only: the last device row is the last row a delete takes.
            const int type = static_cast<int>(SchemesManager::EquipmentColumns().indexOf("Type"));
            int last = proxy->rowCount() - 1;
            while (last > 0 && proxy->index(last, type).data().toString() != "Device")
                --last;
            ASSERT_GT(last, 0);
            view->clearSelection();
            view->selectionModel()->select(proxy->index(last, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
            return;
        }
        }
    }
};

TEST_P(RefillTest, EveryTableEqualsAFreshRead)
{
    const RefillCase& c = GetParam();
    auto window = Open();
    const QStringList before = Snapshot(*window);
    ModalWatcher driver;
    driver.rejectUnexpected();
    if (c.dialog == Dialog::Confirm)
        driver.on("ConfirmDelete", [](QWidget* box) { Answer(box, QMessageBox::Yes); });
    if (c.dialog == Dialog::DeviceName || c.dialog == Dialog::RackName)
        AnswerNaming(driver, c.dialog == Dialog::RackName ? QStringLiteral("RK") : QString(c.newName), "7");
    if (c.dialog == Dialog::CableNumber)
        driver.on("RenameItem", [](QWidget* d) {
            ModalWatcher::type(d, "PrefixTextBox", "K-");
            ModalWatcher::click(d, "SubmitBtn");
        });
    auto* table = window->findChild<DolviTableWidget*>(c.table);
    if (c.before == Before::SortDescending)
        table->View()->sortByColumn(1, Qt::DescendingOrder);
    if (c.before == Before::Filter) {
        const int column = static_cast<int>(SchemesManager::EquipmentColumns().indexOf(c.column));
        ASSERT_EQ(std::string(c.table), "EquipmentListTable");
        auto* field = qobject_cast<QLineEdit*>(table->View()->indexWidget(table->GetProxy()->index(0, column)));
        ASSERT_NE(field, nullptr);
        field->setText(c.rows.first());
    }
    ChangeMeanwhile(c.meanwhile);
    Pick(table, c);
    Trigger(table, c.action);
    EXPECT_EQ(driver.pendingSteps(), 0);
    EXPECT_TRUE(driver.texts().isEmpty()) << driver.texts().join("|").toStdString();

    const std::string after = Snapshot(*window).join("\n").toStdString();
    EXPECT_NE(after, before.join("\n").toStdString()) << "the edit changed nothing";
    const std::string fresh = Snapshot(*Open()).join("\n").toStdString();
    EXPECT_EQ(after, fresh);
}

INSTANTIATE_TEST_SUITE_P(
    Edits, RefillTest,
    ::testing::Values(
        RefillCase{"DeviceRename", "EquipmentListTable", "Sysname", {"AMP1"}, "Rename", Dialog::DeviceName},
        RefillCase{"RackRename", "EquipmentListTable", "Sysname", {"R1"}, "Rename", Dialog::RackName},
        RefillCase{"DeviceDelete", "EquipmentListTable", "Sysname", {"AMP1"}, "Delete", Dialog::Confirm},
        RefillCase{"DeviceWithoutAssignmentsDelete", "EquipmentListTable", "Sysname", {"AMP3"}, "Delete",
                   Dialog::Confirm},
        RefillCase{"CableRename", "CableListTable", "CableNumber", {"C1"}, "Rename", Dialog::CableNumber},
        RefillCase{"CableDelete", "CableListTable", "CableNumber", {"C1"}, "Delete", Dialog::Confirm},
        RefillCase{"CableWithAssignmentDelete", "CableListTable", "CableNumber", {"C2"}, "Delete", Dialog::Confirm},
        RefillCase{"AssignmentDelete", "AssignmentsListTable", "Description", {"Rack ears"}, "Delete",
                   Dialog::Confirm},
        RefillCase{"SortedTableDeviceDelete", "EquipmentListTable", "Sysname", {"AMP2"}, "Delete", Dialog::Confirm,
                   Before::SortDescending},
        RefillCase{"FilteredTableDeviceRename", "EquipmentListTable", "Sysname", {"AMP3"}, "Rename",
                   Dialog::DeviceName, Before::Filter},
        RefillCase{"FilteredTableDeviceDelete", "EquipmentListTable", "Sysname", {"DSP1"}, "Delete",
                   Dialog::Confirm, Before::Filter},
        RefillCase{"SortedTableCableRename", "CableListTable", "CableNumber", {"C2"}, "Rename", Dialog::CableNumber,
                   Before::SortDescending},
        RefillCase{"FirstRowDelete", "EquipmentListTable", "", {}, "Delete", Dialog::Confirm, Before::Nothing,
                   Pick::First},
        RefillCase{"LastRowDelete", "EquipmentListTable", "", {}, "Delete", Dialog::Confirm, Before::Nothing,
                   Pick::Last},
        RefillCase{"AllEquipmentDelete", "EquipmentListTable", "", {}, "Delete", Dialog::Confirm, Before::Nothing,
                   Pick::All},
        RefillCase{"AllCablesDelete", "CableListTable", "", {}, "Delete", Dialog::Confirm, Before::Nothing,
                   Pick::All},
        RefillCase{"AllAssignmentsDelete", "AssignmentsListTable", "", {}, "Delete", Dialog::Confirm,
                   Before::SortDescending, Pick::All},
        // The renamed row goes from the top of the list to its end.
        RefillCase{"RenameToTheEnd", "EquipmentListTable", "Sysname", {"AMP1"}, "Rename", Dialog::DeviceName,
                   Before::Nothing, Pick::Values, Meanwhile::Nothing, "ZZ"},
        // The option rows go with their device.
        RefillCase{"DeviceWithOptionsRename", "EquipmentListTable", "Sysname", {"DSP1"}, "Rename",
                   Dialog::DeviceName, Before::Nothing, Pick::Values, Meanwhile::Nothing, "AAA"},
        RefillCase{"DeviceWithOptionsDelete", "EquipmentListTable", "Sysname", {"DSP1"}, "Delete", Dialog::Confirm},
        // The tables show the drawing as it is, not as the window last read it.
        RefillCase{"RenameAfterAPlacing", "EquipmentListTable", "Sysname", {"AMP1"}, "Rename", Dialog::DeviceName,
                   Before::Nothing, Pick::Values, Meanwhile::Placed},
        RefillCase{"RenameAfterAnErasing", "EquipmentListTable", "Sysname", {"AMP1"}, "Rename", Dialog::DeviceName,
                   Before::Nothing, Pick::Values, Meanwhile::Erased},
        RefillCase{"RenameAfterAModelChange", "EquipmentListTable", "Sysname", {"AMP1"}, "Rename",
                   Dialog::DeviceName, Before::Nothing, Pick::Values, Meanwhile::ModelChanged},
        RefillCase{"DeleteAfterAPlacing", "EquipmentListTable", "Sysname", {"AMP1"}, "Delete", Dialog::Confirm,
                   Before::Nothing, Pick::Values, Meanwhile::Placed},
        RefillCase{"DeleteAfterAnErasing", "EquipmentListTable", "Sysname", {"AMP1"}, "Delete", Dialog::Confirm,
                   Before::Nothing, Pick::Values, Meanwhile::Erased},
        RefillCase{"DeleteAfterAModelChange", "EquipmentListTable", "Sysname", {"AMP1"}, "Delete",
                   Dialog::Confirm, Before::Nothing, Pick::Values, Meanwhile::ModelChanged},
        // A rack deleted takes its drawing of AMP9 with it, and C9's end there
        // loses its location.
        RefillCase{"RackWithADeviceDelete", "EquipmentListTable", "Sysname", {"R1"}, "Delete", Dialog::Confirm},
        // The assignments' rows merge with AMP1's, and part again.
        RefillCase{"DeviceWithOptionsAndAssignmentsRename", "EquipmentListTable", "Sysname", {"DSP1"}, "Rename",
                   Dialog::DeviceName, Before::Nothing, Pick::Values, Meanwhile::Assigned, "ZZ"},
        RefillCase{"DeviceWithOptionsAndAssignmentsDelete", "EquipmentListTable", "Sysname", {"DSP1"}, "Delete",
                   Dialog::Confirm, Before::Nothing, Pick::Values, Meanwhile::Assigned}),
    [](const ::testing::TestParamInfo<RefillCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- what the open shows

// The drawing of RefillTest, and beside it a patch panel and a termination
// panel (in rack R1 and out of it), an assignment on a line, and a device
// that carried an assignment and was erased.
class OpenTablesTest : public RefillTest {
protected:
    void SetUp() override
    {
        RefillTest::SetUp();
        AcDbObjectId line, erased;
        {
            hostsdk::testing::TestLock lock(doc);
            dolvi::fixtures::PatchRowFixture patch;
            patch.sysname = "PP1";
            placeBlock(db, dolvi::fixtures::patchRowBlock(patch), {0, 500, 0});
            patch.sysname = "PP2";
            placeBlock(db, InRack(dolvi::fixtures::patchRowBlock(patch)), {700, 100, 0},
                       {{"LOCATION", "R1, Unit 5, FRONT"}});
            dolvi::fixtures::TermRowFixture term;
            for (int i = 0; i < 3; ++i) {
                term.index = i;
                term.number = i + 1;
                placeBlock(db, dolvi::fixtures::termRowBlock(term), {0, 600.0 + 5 * i, 0});
            }
            line = dolvi::fixtures::addLine(db, {0, 700, 0}, {50, 700, 0});
            erased = placeBlock(db, deviceBlock(DeviceOf("AMP7", "AP-4250")), {0, 800, 0});
        }
        Assign(doc, line, {{QString(), "Fixings", "Screws", "8"}});
        Assign(doc, erased, {{QString(), "Mounts", "Shelf", "1"}});
        {
            hostsdk::testing::TestLock lock(doc);
            AcDbObjectPointer<AcDbEntity> entity(erased, AcDb::kForWrite);
            ASSERT_EQ(entity.openStatus(), Acad::eOk);
            ASSERT_EQ(entity->erase(), Acad::eOk);
        }
        hostsdk::testing::clearTranscript();
    }
};

// Every cell of the three tables as the window opens, with their headers; the
// ids of the drawing's objects, which differ from run to run, as their place
// among the ids seen.
TEST_F(OpenTablesTest, ShowsTheSameCellsAsKept)
{
    auto window = Open();
    QMap<QString, QString> ids;
    QString actual;
    for (const char* name : {"EquipmentListTable", "CableListTable", "AssignmentsListTable"}) {
        const QStandardItemModel* model = window->findChild<DolviTableWidget*>(name)->GetSourceModel();
        actual += QString(name) + "\n";
        QStringList headers;
        int idColumn = -1;
        for (int c = 0; c < model->columnCount(); ++c) {
            headers << model->headerData(c, Qt::Horizontal).toString();
            if (headers.last() == "Id")
                idColumn = c;
        }
        actual += headers.join("|") + "\n";
        for (int r = 1; r < model->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < model->columnCount(); ++c) {
                QString text = model->index(r, c).data().toString();
                if (c == idColumn && !text.isEmpty()) {
                    if (!ids.contains(text))
                        ids.insert(text, QString("id%1").arg(ids.size() + 1));
                    text = ids.value(text);
                }
                cells << text;
            }
            actual += cells.join("|") + "\n";
        }
    }
    dolvi::fixtures::ExpectSameAsKept(actual,
                                      QStringLiteral(DOLVI_SOURCE_DIR "/tests/GUI/golden/schemes_manager_open.txt"),
                                      QStringLiteral(DOLVI_BINARY_DIR "/schemes_manager_open.actual.txt"));
    EXPECT_EQ(hostsdk::testing::checkClean(), QString());
}

// ---------------------------------------------------------------- guards

struct EmptyAction {
    const char* name;
    const char* table;
    const char* action;
};
void PrintTo(const EmptyAction& c, std::ostream* os) { *os << c.name; }

class EmptySelectionTest : public ManagerTest, public ::testing::WithParamInterface<EmptyAction> {};

// With nothing selected an action does nothing at all: no dialog, no change.
TEST_P(EmptySelectionTest, DoesNothing)
{
    auto window = Open();
    ModalWatcher driver;
    driver.rejectUnexpected();
    auto* table = window->findChild<DolviTableWidget*>(GetParam().table);
    table->View()->clearSelection();
    Trigger(table, GetParam().action);
    EXPECT_TRUE(driver.unexpected.isEmpty()) << driver.unexpected.join(",").toStdString();
    EXPECT_TRUE(driver.texts().isEmpty());
    EXPECT_EQ(Names(), kNames);
    EXPECT_EQ(Cables(), kCables);
    EXPECT_EQ(EquipmentAssignmentsMethods::GetAssignmentsFromId(blocks["AMP1"]).size(), 1);
    EXPECT_EQ(Regens(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Actions, EmptySelectionTest,
    ::testing::Values(EmptyAction{"EquipmentRename", "EquipmentListTable", "Rename"},
                      EmptyAction{"EquipmentDelete", "EquipmentListTable", "Delete"},
                      EmptyAction{"CableRename", "CableListTable", "Rename"},
                      EmptyAction{"CableDelete", "CableListTable", "Delete"},
                      EmptyAction{"AssignmentDelete", "AssignmentsListTable", "Delete"}),
    [](const ::testing::TestParamInfo<EmptyAction>& info) { return std::string(info.param.name); });

// The window belongs to its drawing: while another one is current it edits
// nothing and says so; with none current it says that.
TEST_F(ManagerTest, ActionsStayWithTheWindowsDrawing)
{
    auto window = Open();
    ModalWatcher driver;
    driver.rejectUnexpected();
    AcApDocument* other = hostsdk::testing::createDocument(dir.filePath("other.dwg"), true);
    Select(equipment, "Sysname", {"AMP1"});
    Trigger(equipment, "Delete");
    ASSERT_EQ(driver.texts().size(), 1);
    EXPECT_TRUE(driver.texts()[0].contains("not the current drawing")) << driver.texts()[0].toStdString();
    window->findChild<QAbstractButton*>("ScanAgainBtn")->click();
    EXPECT_EQ(driver.texts().size(), 2);
    EXPECT_EQ(Column(equipment, "Sysname").mid(0, 1), QStringList({"AMP1"}));

    hostsdk::testing::setCurrentDocument(nullptr);
    Select(equipment, "Sysname", {"AMP1"});
    Trigger(equipment, "Delete");
    ASSERT_EQ(driver.texts().size(), 3);
    EXPECT_EQ(driver.texts()[2], "No active document.");

    hostsdk::testing::setCurrentDocument(doc);
    EXPECT_EQ(Names(), kNames);
    EXPECT_EQ(Cables(), kCables);
    EXPECT_EQ(Regens(), 0);
    (void)other;
}

// ---------------------------------------------------------------- project attributes tab

// The project attributes tab shows AMP1 with a Room row in the project
// database; the view, the labels and the rows of the database.
class AttributesTabTest : public ManagerTest {
protected:
    void TearDown() override
    {
        HandleAppMessage(AcRx::kUnloadAppMsg, this);
        ManagerTest::TearDown();
    }
    // The drawing saved in its folder, the plug-in following its saves.
    void SaveDrawing()
    {
        if (!ProjectRecord::Attached()) {
            ASSERT_EQ(HandleAppMessage(AcRx::kInitAppMsg, this), AcRx::kRetOK);
        }
        hostsdk::raiseSaveComplete(db, QString::fromWCharArray(doc->fileName()));
    }
    std::unique_ptr<SchemesManager> OpenShowing(const QString& sysname)
    {
        auto window = Open();
        project = window->DatabasePath().toStdString();
        EXPECT_TRUE(SqliteMethods::RunQuery(project, "INSERT INTO Parameters(parameter) VALUES ('Room')"));
        devices = window->findChild<QTableView*>("ProjectAttributesTableView");
        values = window->findChild<QTableView*>("pasFromSqliteTableView");
        label = window->findChild<QLabel*>("ProjectAttributeSysname");
        fullModel = window->findChild<QLabel*>("ProjectAttributesFullModel");
        for (int r = 0; r < devices->model()->rowCount(); ++r) {
            const QModelIndex index = devices->model()->index(r, 0);
            if (index.data().toString() != sysname)
                continue;
            EXPECT_TRUE(SqliteMethods::RunQuery(
                project, "INSERT INTO Devices(sysname, manufacturer, model, value, parameter) VALUES (?1, ?2, ?3, "
                         "'Wall', 1)",
                {sysname.toStdString(), index.siblingAtColumn(1).data().toString().toStdString(),
                 index.siblingAtColumn(2).data().toString().toStdString()}));
            emit devices->clicked(index);
        }
        EXPECT_EQ(label->text(), sysname);
        return window;
    }
    QStringList Rooms() const
    {
        QStringList out;
        for (const std::string& r :
             SqliteMethods::ReturnList(project, "SELECT sysname || '=' || value AS r FROM Devices ORDER BY id", "r"))
            out << QString::fromStdString(r);
        return out;
    }
    void Type(const QString& room)
    {
        ASSERT_NE(values->model(), nullptr);
        ASSERT_EQ(values->model()->rowCount(), 1);
        values->model()->setData(values->model()->index(0, 1), room);
    }
    void Save(QWidget* window) { window->findChild<QAbstractButton*>("SavePaBtn")->click(); }

    std::string project;
    QTableView* devices = nullptr;
    QTableView* values = nullptr;
    QLabel* label = nullptr;
    QLabel* fullModel = nullptr;
};

// Renamed in the equipment list, the device shown keeps its typed value and
// takes its new name in the label; Save writes under the name the saved file
// gives it, and the drawing's save moves it to the new name.
TEST_F(AttributesTabTest, ARenameIsFollowedWithTheTypedValues)
{
    auto window = OpenShowing("AMP3");
    ASSERT_NO_FATAL_FAILURE(SaveDrawing());
    const QString model = fullModel->text();
    Type("Floor stand");
    ModalWatcher driver;
    AnswerNaming(driver, "SCREEN", "");
    Select(equipment, "Sysname", {"AMP3"});
    Trigger(equipment, "Rename");
    ASSERT_EQ(TagText(blocks["AMP3"], L"SYSNAME"), "SCREEN");
    EXPECT_EQ(label->text(), "SCREEN");
    EXPECT_EQ(fullModel->text(), model);
    EXPECT_EQ(values->model()->index(0, 1).data().toString(), "Floor stand");
    Save(window.get());
    EXPECT_TRUE(driver.texts().isEmpty()) << driver.texts().join("\n").toStdString();
    EXPECT_EQ(Rooms(), QStringList{"AMP3=Floor stand"});
    ASSERT_NO_FATAL_FAILURE(SaveDrawing());
    EXPECT_EQ(Rooms(), QStringList{"SCREEN=Floor stand"});
}

// Erased by other means: Save says the drawing has it no more and writes
// nothing; a rescan empties the tab.
TEST_F(AttributesTabTest, ADeviceErasedByOtherMeansIsNotSavedAndARescanForgetsIt)
{
    auto window = OpenShowing("AMP3");
    Type("Floor stand");
    {
        hostsdk::testing::TestLock lock(doc);
        AcDbObjectPointer<AcDbBlockReference> block(blocks["AMP3"], AcDb::kForWrite);
        ASSERT_EQ(block.openStatus(), Acad::eOk);
        ASSERT_EQ(block->erase(), Acad::eOk);
    }
    ModalWatcher driver;
    Save(window.get());
    ASSERT_EQ(driver.texts().size(), 1);
    EXPECT_EQ(driver.texts()[0],
              "The project attributes of \"AMP3\" were not saved: the drawing has no \"AMP3\" any more.");
    EXPECT_EQ(Rooms(), QStringList{"AMP3=Wall"});

    window->findChild<QAbstractButton*>("ScanAgainBtn")->click();
    EXPECT_EQ(label->text(), "");
    EXPECT_EQ(fullModel->text(), "");
    EXPECT_EQ(values->model(), nullptr);
    Save(window.get());
    EXPECT_EQ(driver.texts().size(), 1);
    EXPECT_EQ(Rooms(), QStringList{"AMP3=Wall"});
}

// While another drawing is current, Save says so and writes nothing.
TEST_F(AttributesTabTest, SaveStaysWithTheWindowsDrawing)
{
    auto window = OpenShowing("AMP2");
    Type("Floor stand");
    ModalWatcher driver;
    hostsdk::testing::createDocument(dir.filePath("other.dwg"), true);
    Save(window.get());
    ASSERT_EQ(driver.texts().size(), 1);
    EXPECT_TRUE(driver.texts()[0].contains("not the current drawing")) << driver.texts()[0].toStdString();
    hostsdk::testing::setCurrentDocument(doc);
    EXPECT_EQ(Rooms(), QStringList{"AMP2=Wall"});
    // Current again, it saves.
    Save(window.get());
    EXPECT_EQ(driver.texts().size(), 1);
    EXPECT_EQ(Rooms(), QStringList{"AMP2=Floor stand"});
}

// The drawing saved into another folder while the window is open: the window's
// database stays that of the first folder, so every action that would write
// or export through it says what to do and changes nothing; the tab's values
// stay typed. Before, the exports ran on the old folder's database without a
// word, and the others told the user to make current a drawing that was.
TEST_F(AttributesTabTest, AWindowWhoseFolderTheDrawingLeftChangesNothing)
{
    auto window = OpenShowing("AMP2");
    Type("Floor stand");
    ASSERT_TRUE(QDir(dir.path()).mkdir("moved"));
    hostsdk::renameDocument(doc, dir.filePath("moved/drawing.dwg"));
    const QString refusal = QStringLiteral("This window belongs to the folder %1; drawing.dwg is now saved in another "
                                           "folder. Close this window and open the Schemes Manager again. Nothing "
                                           "was changed.")
                                .arg(QDir::toNativeSeparators(dir.path()));
    // A context-menu action on one row of a table.
    const auto menu = [](DolviTableWidget* table, const QString& column, const QString& row, const QString& action) {
        return [=] {
            Select(table, column, {row});
            Trigger(table, action);
        };
    };
    const auto click = [&window](const char* button) {
        return [&window, button] { window->findChild<QAbstractButton*>(button)->click(); };
    };
    const struct {
        const char* name;
        std::function<void()> press;
    } actions[] = {
        {"Save", [&] { Save(window.get()); }},
        {"EquipmentRename", menu(equipment, "Sysname", "AMP1", "Rename")},
        {"EquipmentDelete", menu(equipment, "Sysname", "AMP1", "Delete")},
        {"CableRename", menu(cables, "CableNumber", "C1", "Rename")},
        {"CableDelete", menu(cables, "CableNumber", "C1", "Delete")},
        {"AssignmentDelete", menu(assignments, "Description", "Rack ears", "Delete")},
        {"EquipmentExport", click("ExportEquip_BTN")},
        {"CableExport", click("ExportCable_BTN")},
        {"AttributeNames", click("PasBtn")},
    };
    for (const auto& action : actions) {
        SCOPED_TRACE(action.name);
        ModalWatcher driver;
        driver.rejectUnexpected();
        driver.answerFileDialog(dir.filePath(QStringLiteral("%1.xlsx").arg(action.name)));
        action.press();
        EXPECT_TRUE(driver.unexpected.isEmpty()) << driver.unexpected.join(",").toStdString();
        EXPECT_TRUE(driver.fileDialogs.empty());
        EXPECT_EQ(driver.texts().join("\n").toStdString(), refusal.toStdString());
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("%1.xlsx").arg(action.name))));
        EXPECT_EQ(window->findChild<ProjectAttributes*>(), nullptr);
    }
    EXPECT_EQ(Rooms(), QStringList{"AMP2=Wall"});
    EXPECT_EQ(Names(), kNames);
    EXPECT_EQ(Cables(), kCables);
    EXPECT_EQ(EquipmentAssignmentsMethods::GetAssignmentsFromId(blocks["AMP1"]).size(), 1);
    EXPECT_EQ(Regens(), 0);
    EXPECT_EQ(label->text(), "AMP2");
    EXPECT_EQ(values->model()->index(0, 1).data().toString(), "Floor stand");
}

// Saved under another name in the same folder, the drawing is still the
// window's: the tab's Save and a rename go through. Before, both were refused
// as if another drawing were current.
TEST_F(AttributesTabTest, ASaveAsInTheSameFolderKeepsTheWindow)
{
    auto window = OpenShowing("AMP2");
    Type("Floor stand");
    hostsdk::renameDocument(doc, dir.filePath("renamed.dwg"));
    ModalWatcher driver;
    Save(window.get());
    EXPECT_EQ(Rooms(), QStringList{"AMP2=Floor stand"});
    AnswerNaming(driver, "AMP", "9");
    Select(equipment, "Sysname", {"AMP1"});
    Trigger(equipment, "Rename");
    EXPECT_TRUE(driver.texts().isEmpty()) << driver.texts().join("\n").toStdString();
    EXPECT_EQ(Names(), QStringList({"AMP9", "AMP2", "AMP3", "DSP1"}));
}

// The readers take the selected rows in the order given; an empty list means
// every row the filters show, never the hidden ones as empty records.
TEST_F(ManagerTest, RowReadersTakeShownRowsOnly)
{
    auto window = Open();
    auto* filter = qobject_cast<QLineEdit*>(equipment->View()->indexWidget(equipment->GetProxy()->index(0, 3)));
    ASSERT_NE(filter, nullptr);
    filter->setText("amp");
    QStringList names;
    for (const EquipmentItem& item : GetEquipmentItemsFromIndexes(equipment, {}))
        names << item.Type + ":" + item.Sysname;
    EXPECT_EQ(names, QStringList({"Device:AMP1", "Device:AMP2", "Device:AMP3"}));
    EXPECT_TRUE(GetEquipmentItemsFromIndexes(nullptr, {}).isEmpty());

    const QModelIndex third = equipment->GetProxy()->index(3, 0);
    const QModelIndex first = equipment->GetProxy()->index(1, 0);
    names.clear();
    for (const EquipmentItem& item : GetEquipmentItemsFromIndexes(equipment, {third, first}))
        names << item.Sysname + "@" + item.Location;
    EXPECT_EQ(names, QStringList({"AMP3@Hall", "AMP1@Hall"}));

    const QList<Assignment> rows = GetAssignmentsFromIndexes(assignments, {});
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].Id, QString::number(blocks["AMP1"].asOldId()));
    EXPECT_EQ(GetCableItemsFromIndexes(cables, {}).size(), 3);
}

}  // namespace
