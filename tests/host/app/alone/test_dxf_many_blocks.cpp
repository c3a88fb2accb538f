// Drawings of many block definitions through the host program: the time to
// open one follows the number of blocks, nested or side by side, so tens of
// thousands open within seconds and little memory.
#include "DxfFile.h"
#include "hosttestutil.h"
#include "manyblocks.h"

#include <hostsdk/dbinternal.h>
#include <hostsdk/sdk.h>

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>

namespace test_dxf_many_blocks {
namespace {

struct ManyBlocksCase {
    const char* name;
    int blocks;
    // Nested: each block holds a reference to the next, model space to the
    // first. Side by side: each block holds a line, model space a reference to each.
    bool nested;
};

void PrintTo(const ManyBlocksCase& c, std::ostream* os) { *os << c.name; }

class ManyBlocksTest : public ::testing::TestWithParam<ManyBlocksCase> {
protected:
    QTemporaryDir dir;
};

// The host program opens the drawing (and shows it) within 5 s of processor
// time and 512 MiB (more under the address sanitizer: hosttestutil.h); the drawing
// read holds every block and reference, each block found by its name.
TEST_P(ManyBlocksTest, OpensWithinBoundedTimeAndMemory)
{
    const ManyBlocksCase& c = GetParam();
    ASSERT_TRUE(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("blocks.dxf")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(dolvi::fixtures::manyBlocksDxf(c.blocks, c.nested));
    file.close();

    const hosttest::Run run = hosttest::runHost(
        {QStringLiteral("--no-module"), QStringLiteral("--open"), QStringLiteral("blocks.dxf"),
         QStringLiteral("--script"), hosttest::writeFile(dir, QStringLiteral("s.script"), QStringLiteral("echo opened\n"))},
        dir.path(), hosttest::Display::Offscreen, 120000 * hosttest::kSanitizerScale);
    ASSERT_TRUE(run.finished) << run.err.toStdString();
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("opened"))) << run.out.toStdString();
    EXPECT_LE(run.cpuMs, 5000 * hosttest::kSanitizerCpuScale) << "processor time of the host run, in ms";
    EXPECT_GT(run.peakKiB, 0);
    EXPECT_LT(run.peakKiB, 512L * 1024 * hosttest::kSanitizerScale) << "peak resident size in KiB";

    QString error;
    std::unique_ptr<AcDbDatabase> db(dolvihost::dxf::load(file.fileName(), error));
    ASSERT_TRUE(db) << error.toStdString();
    AcDbBlockTable* table = nullptr;
    ASSERT_EQ(db->getBlockTable(table, AcDb::kForRead), Acad::eOk);
    // The two spaces and every block of the file.
    EXPECT_EQ(table->recordIds().size(), size_t(c.blocks) + 2);
    const AcDbObjectId last = table->findRecord(QStringLiteral("b%1").arg(c.blocks - 1).toStdWString().c_str());
    table->close();
    ASSERT_FALSE(last.isNull());
    // Nested: the last block holds the line, and each one before it a reference
    // to the next, model space one to the first; side by side: model space a
    // reference to each block.
    int references = 0, inModelSpace = 0;
    hostsdk::dbinternal::forEachObject(db.get(), [&](const hostsdk::dbinternal::ObjectInfo& o) {
        if (!AcDbBlockReference::cast(o.object))
            return;
        ++references;
        inModelSpace += o.ownerId == db->modelSpaceId();
    });
    EXPECT_EQ(references, c.blocks);
    EXPECT_EQ(inModelSpace, c.nested ? 1 : c.blocks);
}

INSTANTIATE_TEST_SUITE_P(Cases, ManyBlocksTest,
                         ::testing::Values(ManyBlocksCase{"Nested20000", 20000, true},
                                           ManyBlocksCase{"Nested40000", 40000, true},
                                           ManyBlocksCase{"SideBySide20000", 20000, false},
                                           ManyBlocksCase{"SideBySide40000", 40000, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace test_dxf_many_blocks
