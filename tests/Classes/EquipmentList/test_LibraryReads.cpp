// How the operations that read blocks read the device library: a list build and
// an alignment open each manufacturer's file at most once however many blocks
// they read, a lone reading opens only the file of its block's manufacturer,
// and no file stays open after any of them.
#include "equipment_support.h"

#include "Classes/AutoCAD/AutoCADBlocksAlign.h"
#include "Classes/EquipmentList/EquipmentListMethods.h"
#include "GUI/SqliteMethods/librarycontext.h"

#include "Classes/Excel/ExcelExport.h"
#include "GUI/SqliteMethods/sqlitemethods.h"

#include "fileopens.h"
#include "xlsxcheck.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

using namespace equipmenttest;
using dolvi::fixtures::DeviceFixture;
using dolvi::fixtures::PatchRowFixture;
using dolvi::fixtures::RackFixture;
using dolvi::fixtures::deviceBlock;
using dolvi::fixtures::patchRowBlock;
using dolvi::fixtures::placeBlock;
using dolvi::fixtures::rackViewBlock;
using dolvi::testlib::FileOpenWatch;
using dolvi::testlib::libraryFolder;
using dolvi::testlib::openFilesUnder;

namespace {

// Three Vireo devices, two Altamira Audio devices with options, a rack and a
// patch panel; nothing of Northlake.
class LibraryReadsTest : public LibraryDrawingTest {
protected:
    void SetUp() override
    {
        LibraryDrawingTest::SetUp();
        double y = 0;
        for (const char* model : {"VD-55Q", "VC-30X", "VMX-88"})
            vireo.push_back(placeBlock(db, deviceBlock(DeviceOf(QString("V") + model, "Vireo", model)), {0, y += 100, 0}));
        DeviceFixture dsp = DeviceOf("DSP1", "Altamira Audio", "AX-1608");
        dsp.hardOptions = {"AX-CARD-AEC8"};
        dsp.softOptions = {"AX-LIC-AEC16"};
        placeBlock(db, deviceBlock(dsp), {300, 0, 0});
        dsp.sysname = "DSP2";
        placeBlock(db, deviceBlock(dsp), {300, 200, 0});
        rack = placeBlock(db, rackViewBlock(RackFixture()), {600, 0, 0});
        placeBlock(db, patchRowBlock(PatchRowFixture()), {900, 0, 0});
    }

    std::vector<AcDbObjectId> vireo;
    AcDbObjectId rack;
};

TEST_F(LibraryReadsTest, ListBuildOpensEachManufacturersFileOnce)
{
    FileOpenWatch watch(libraryFolder());
    ASSERT_TRUE(watch.ok());
    const QList<EquipmentItem> list = EquipmentListMethods::GetEquipmentListFromDrawing();
    EXPECT_EQ(watch.take(".xml"), QStringList({"Altamira Audio.xml: 1", "Vireo.xml: 1"}));
    EXPECT_EQ(openFilesUnder(libraryFolder()), QStringList());

    // The rows still carry what the library says of models and options.
    QStringList described;
    for (const EquipmentItem& row : list)
        if (!row.Manufacturer.isEmpty())
            described << row.Model + ": " + row.Description;
    EXPECT_EQ(described, QStringList({
                             "AX-1608: 16x8 conferencing DSP with Dante, 2 card slots",
                             "AX-CARD-AEC8: 8-channel mic input card with AEC",
                             "AX-LIC-AEC16: Acoustic echo cancellation on 16 channels",
                             "AX-1608: 16x8 conferencing DSP with Dante, 2 card slots",
                             "AX-CARD-AEC8: 8-channel mic input card with AEC",
                             "AX-LIC-AEC16: Acoustic echo cancellation on 16 channels",
                             "VC-30X: PTZ camera, 30x optical zoom, SDI/HDMI/IP",
                             "VD-55Q: " + EquipmentListMethods::HandleItem(vireo[0]).Description,
                             "VMX-88: 8x8 HDMI 2.0 matrix switcher, 2 card slots",
                         }));
}

// Outside any operation, reading a device opens its maker's file and no other;
// reading a rack needs no library file at all.
TEST_F(LibraryReadsTest, LoneReadingOpensOnlyItsManufacturersFile)
{
    FileOpenWatch watch(libraryFolder());
    ASSERT_TRUE(watch.ok());
    const EquipmentItem camera = EquipmentListMethods::HandleItem(vireo[1]);
    EXPECT_EQ(watch.take(".xml"), QStringList({"Vireo.xml: 1"}));
    EXPECT_EQ(camera.Description, "PTZ camera, 30x optical zoom, SDI/HDMI/IP");
    EXPECT_EQ(QStringList({camera.Width, camera.Height, camera.Depth}), QStringList({"178", "196", "172"}));

    EXPECT_EQ(EquipmentListMethods::HandleItem(rack).Type, "Rack");
    EXPECT_EQ(watch.take(".xml"), QStringList());
    EXPECT_EQ(openFilesUnder(libraryFolder()), QStringList());
}

// Readings that share a context share its files: the second and third device of
// a maker cost no opening, and a lone reading of the same block agrees.
TEST_F(LibraryReadsTest, ReadingsInOneContextShareItsFiles)
{
    FileOpenWatch watch(libraryFolder());
    ASSERT_TRUE(watch.ok());
    LibraryContext library;
    QStringList inContext;
    for (const AcDbObjectId& id : vireo) {
        const EquipmentItem item = EquipmentListMethods::HandleItem(id, library);
        inContext << item.Model + " " + item.Description + " " + item.Width;
    }
    EXPECT_EQ(library.FilesOpened(), 1);
    EXPECT_EQ(watch.take(".xml"), QStringList({"Vireo.xml: 1"}));

    QStringList alone;
    for (const AcDbObjectId& id : vireo) {
        const EquipmentItem item = EquipmentListMethods::HandleItem(id);
        alone << item.Model + " " + item.Description + " " + item.Width;
    }
    EXPECT_EQ(alone, inContext);
}

// One alignment reads the library with one context: picking three devices of
// one maker and two of another opens each file once.
TEST_F(LibraryReadsTest, AlignmentOpensEachManufacturersFileOnce)
{
    const AcDbObjectId reference = placeBlock(db, deviceBlock(DeviceOf("A0", "Vireo", "VF-TX1")), {-300, 0, 0});
    std::vector<AcDbObjectId> picked = vireo;
    for (const AcDbObjectId& id : dolvi::fixtures::modelSpaceIds(db)) {
        AcDbObjectPointer<AcDbBlockReference> ref(id, AcDb::kForRead);
        if (ref.openStatus() == Acad::eOk && TagText(id, L"SYSNAME").startsWith("DSP"))
            picked.push_back(id);
    }
    ASSERT_EQ(picked.size(), 5u);
    input().pick(reference).pick(picked).enter();

    FileOpenWatch watch(libraryFolder());
    ASSERT_TRUE(watch.ok());
    AutoCADBlocksAlign::BlockAlign("Vertical", 10);
    EXPECT_EQ(watch.take(".xml"), QStringList({"Altamira Audio.xml: 1", "Vireo.xml: 1"}));
    EXPECT_EQ(openFilesUnder(libraryFolder()), QStringList());
    EXPECT_EQ(hostsdk::testing::lockDepth(doc), 0);
}

// A manufacturer whose name another reader of paths takes for an absolute one
// (":" first is a resource to Qt, "C:" a drive on Windows) still has its file
// inside the library folder: the list and its workbook say what that file says,
// never what a file of that name in the working folder says.
TEST_F(LibraryReadsTest, NamesThatLookAbsoluteReadTheirFileInTheLibraryFolder)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(work.path()));
    double y = 0;
    for (const QString maker : {":Evil", "C:Evil"}) {
        for (const QString& folder : {libraryFolder(), work.path()}) {
            const QString file = folder + "/" + maker + ".xml";
            ASSERT_TRUE(QFile::copy(libraryFolder() + "/Vireo.xml", file));
            ASSERT_TRUE(dolvi::testlib::runSql(
                file, ("UPDATE Full_Table SET Manufacturer = '" + maker + "', Comment = 'read from " +
                       (folder == work.path() ? "the working folder" : "the library") + "';")
                          .toStdString()));
        }
        // The manufacturer is read from the device's MODEL text (maker, a blank, model).
        y += 100;
        placeBlock(db, deviceBlock(DeviceOf("EV" + QString::number(y), "Vireo", "VC-30X")), {1200, y, 0},
                   {{"MODEL", maker + " VC-30X"}});
    }
    QStringList described;
    const QList<EquipmentItem> list = EquipmentListMethods::GetEquipmentListFromDrawing();
    for (const EquipmentItem& row : list)
        if (row.Manufacturer.contains("Evil"))
            described << row.Manufacturer + ": " + row.Description;
    EXPECT_EQ(described, QStringList({":Evil: read from the library", "C:Evil: read from the library"}));

    const QString workbook = work.filePath("equipment.xlsx");
    ASSERT_TRUE(ExcelExport::ExportEquipmentList(list, QString::fromStdString(SqliteMethods::ParametersDatabasePath()),
                                                 work.filePath("none.sqlite3"), workbook)
                    .written);
    QString problem;
    const QJsonObject book = dolvi::fixtures::inspectWithOpenpyxl(workbook, problem);
    ASSERT_FALSE(book.isEmpty()) << problem.toStdString();
    const QString text = QString::fromUtf8(QJsonDocument(book).toJson());
    EXPECT_TRUE(text.contains("read from the library"));
    EXPECT_FALSE(text.contains("read from the working folder"));
    EXPECT_TRUE(QDir::setCurrent(previous));
}

}  // namespace
