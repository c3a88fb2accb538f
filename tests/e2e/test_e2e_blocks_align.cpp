// "DOLVIBlocksAlign" from start to end in the host program: the command opens
// the dialog, the script sets the direction and distance and presses OK, answers
// the two selection prompts, and the saved drawing shows the blocks in place.
#include "drawingbuilders.h"
#include "e2e_support.h"
#include "testenv.h"

#include "DxfFile.h"

#include <hostsdk/testing.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace test_e2e_blocks_align {

namespace {

using dolvi::e2e::Hex;

using dolvi::fixtures::DeviceFixture;

constexpr double kEps = 1e-9;

DeviceFixture Device(const QString& sysname, double blockWidth, int inputs, int outputs)
{
    DeviceFixture d;
    d.sysname = sysname;
    d.blockWidth = blockWidth;
    if (inputs > 0)
        d.inputs = {{"VideoD", "HDMI", "In", inputs, false}};
    if (outputs > 0)
        d.outputs = {{"AudioA", "XLR", "Out", outputs, false}};
    return d;
}

struct E2eCase {
    const char* name;
    const char* radio;     // the radio button the script clicks
    const char* distance;  // what it types
    const char* storedType;
    double storedDistance;
    // Where B and C end up. A (reference, at the origin): stub ends x -22,
    // right border x 16, top y 2, bottom y -14. B: -26, 20, 2, -18. C: -10, 10, 2, -10.
    AcGePoint3d b;
    AcGePoint3d c;
};

void PrintTo(const E2eCase& c, std::ostream* os) { *os << c.name; }

class BlocksAlignE2e : public ::testing::TestWithParam<E2eCase> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        hostsdk::testing::reset();
        AcApDocument& doc = hostsdk::testing::newDocument(dir.filePath("fixture.dxf"));
        AcDbDatabase* db = doc.database();
        auto place = [db](const DeviceFixture& d, const AcGePoint3d& at) {
            return dolvi::fixtures::placeBlock(db, dolvi::fixtures::deviceBlock(d), at, {{"SYSNAME", d.sysname}});
        };
        ids["A"] = place(Device("A", 16, 2, 1), AcGePoint3d(0, 0, 0));
        ids["B"] = place(Device("B", 20, 3, 1), AcGePoint3d(500, 300, 0));
        ids["C"] = place(Device("C", 10, 0, 1), AcGePoint3d(-200, 50, 0));
        for (const auto& [name, id] : ids)
            handles[name] = Hex(id);
        ASSERT_EQ(dolvihost::dxf::save(db, dir.filePath("fixture.dxf")), QString());
        hostsdk::testing::reset();
    }

    // Runs the host on the fixture with the script; its output on failure.
    bool RunHost(const QString& script, QString& output)
    {
        return dolvi::e2e::runHost(dir, QStringLiteral("align.script"), script,
                                   {"--open", dir.filePath("fixture.dxf"), "--save-as", dir.filePath("result.dxf")}, output);
    }

    AcGePoint3d PositionIn(AcDbDatabase* db, const QString& name)
    {
        AcDbObjectId id;
        EXPECT_EQ(db->getAcDbObjectId(id, false, AcDbHandle(handles[name].toULongLong(nullptr, 16))), Acad::eOk);
        AcDbObjectPointer<AcDbBlockReference> ref(id, AcDb::kForRead);
        EXPECT_EQ(ref.openStatus(), Acad::eOk) << name.toStdString();
        return ref.openStatus() == Acad::eOk ? ref->position() : AcGePoint3d(NAN, NAN, NAN);
    }

    QTemporaryDir dir;
    std::map<QString, AcDbObjectId> ids;
    std::map<QString, QString> handles;
};

TEST_P(BlocksAlignE2e, DialogThroughCommandMovesTheBlocks)
{
    const E2eCase& c = GetParam();
    // Blocks picked out of name order, the reference among them.
    const QString script = QStringLiteral(
                               "command DOLVIBlocksAlign\n"
                               "wait shown BlocksAlign\n"
                               "click BlocksAlign %1\n"
                               "type BlocksAlign DistanceLineEdit \"%2\"\n"
                               "click BlocksAlign SubmitBtn\n"
                               "pick %3\n"
                               "pick %4 %3 %5\n"
                               "enter\n"
                               "wait closed BlocksAlign\n")
                               .arg(c.radio, c.distance, handles["A"], handles["C"], handles["B"]);
    QString output;
    ASSERT_TRUE(RunHost(script, output)) << output.toStdString();

    QString error;
    std::unique_ptr<AcDbDatabase> result(dolvihost::dxf::load(dir.filePath("result.dxf"), error));
    ASSERT_TRUE(result) << error.toStdString();
    const AcGePoint3d a = PositionIn(result.get(), "A");
    const AcGePoint3d b = PositionIn(result.get(), "B");
    const AcGePoint3d cc = PositionIn(result.get(), "C");
    EXPECT_NEAR(a.x, 0, kEps);
    EXPECT_NEAR(a.y, 0, kEps);
    EXPECT_NEAR(b.x, c.b.x, kEps);
    EXPECT_NEAR(b.y, c.b.y, kEps);
    EXPECT_NEAR(cc.x, c.c.x, kEps);
    EXPECT_NEAR(cc.y, c.c.y, kEps);
    result.reset();
    EXPECT_EQ(hostsdk::testing::openObjects(), 0);

    QSettings settings(dolvi::testenv::home() + "/.config/KUVO/DOLVI.conf", QSettings::IniFormat);
    EXPECT_EQ(settings.value("AlignType").toString(), QString::fromUtf8(c.storedType));
    EXPECT_NEAR(settings.value("AlignDistance").toDouble(), c.storedDistance, kEps);
}

INSTANTIATE_TEST_SUITE_P(
    Directions, BlocksAlignE2e,
    ::testing::Values(
        // Row to the right, gap 20 + 16: B at 16 + 36; C at 52 + 20 + 36; tops level.
        E2eCase{"Horizontal", "HorizontalRbtn", "20", "Horizontal", 20, {52, 0, 0}, {108, 0, 0}},
        // Column below, gap 10 + 2: B's insertion 12 under A's bottom (-14), its stub
        // ends (x - 26) under A's (-22); C 12 under B's bottom (-26 - 18), its left
        // border (x - 10) under B's stub ends (4 - 26).
        E2eCase{"Vertical", "VerticalRbtn", "10", "Vertical", 10, {4, -26, 0}, {-12, -56, 0}}),
    [](const ::testing::TestParamInfo<E2eCase>& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace test_e2e_blocks_align
