// "Layers.txt": made when missing, read afresh, names trimmed, blank lines
// skipped, anything else taken as it stands; the objects' change signals.
#include "GUI/layers/customlayer.h"
#include "GUI/layers/layersmanager.h"

#include "demolibrary.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <memory>

namespace test_layersmanager {

namespace {

// SetUp and TearDown remove this whole folder, so each test starts with neither the folder nor
// Layers.txt present.
QString Folder()
{
    return dolvi::testenv::home() + "/Library/Application Support/DOLVI";
}

QString File()
{
    return Folder() + "/Layers.txt";
}

// The names of the objects; the objects are freed here.
QStringList Names(const QList<CustomLayer*>& layers, bool* anySelected = nullptr)
{
    QStringList names;
    for (CustomLayer* layer : layers) {
        // Each object is deleted as the loop moves on, so the caller must not touch the list after
        // this returns; a null parent means no QObject parent would free them otherwise.
        std::unique_ptr<CustomLayer> owned(layer);
        names << owned->layer();
        // The flag is only ever set to true, so the caller must set it to false first.
        if (anySelected && owned->isSelected())
            *anySelected = true;
        EXPECT_EQ(owned->parent(), nullptr);
    }
    return names;
}

class LayersFileTest : public ::testing::Test {
protected:
    void SetUp() override { QDir(Folder()).removeRecursively(); }
    void TearDown() override { QDir(Folder()).removeRecursively(); }
};

TEST_F(LayersFileTest, MissingFolderAndFileAreMadeEmpty)
{
    // With no folder, the read gives an empty list and leaves behind an empty Layers.txt.
    EXPECT_TRUE(LayersManager::loadLayers().isEmpty());
    ASSERT_TRUE(QFile::exists(File()));
    EXPECT_EQ(QFileInfo(File()).size(), 0);
}

struct FileCase {
    const char* name;
    QByteArray bytes;
    QStringList names;
};

// gtest prints only the case name, not the raw bytes of the file.
void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

class LayersContentTest : public LayersFileTest, public ::testing::WithParamInterface<FileCase> {};

TEST_P(LayersContentTest, NamesInFileOrder)
{
    // SetUp removed the folder, so it is made again before the file is written.
    QDir().mkpath(Folder());
    ASSERT_TRUE(dolvi::testlib::writeFile(File(), GetParam().bytes));
    bool anySelected = false;
    EXPECT_EQ(Names(LayersManager::loadLayers(), &anySelected), GetParam().names);
    EXPECT_FALSE(anySelected);
    // Both readers must give the same names from the same file.
    EXPECT_EQ(LayersManager::loadLayerNames(), GetParam().names);
}

// The lambda names each test after its case, so case names must be unique identifiers. For
// example, "Desk   \r\n" trims to "Desk", a line of only blanks is dropped, and "Main  Stage"
// keeps its inner blanks.
INSTANTIATE_TEST_SUITE_P(
    Files, LayersContentTest,
    ::testing::Values(
        FileCase{"BlankLinesAndSurroundingBlanks", "Stage\n\n  \nDesk   \r\n", {"Stage", "Desk"}},
        FileCase{"NoFinalLineEnd", "Stage\nDesk", {"Stage", "Desk"}},
        FileCase{"RepeatedAndFixedNames", "LAN\nStage\nStage\n", {"LAN", "Stage", "Stage"}},
        FileCase{"NonAscii", "B\xC3\xBChne\n\xE8\x88\x9E\xE5\x8F\xB0\n",
                 {QString::fromUtf8("B\xC3\xBChne"), QString::fromUtf8("\xE8\x88\x9E\xE5\x8F\xB0")}},
        FileCase{"InnerBlanksKept", "Main  Stage\n\tFoyer\t\n", {"Main  Stage", "Foyer"}},
        FileCase{"OnlyBlankLines", "\n \n\t\n", {}}),
    [](const ::testing::TestParamInfo<FileCase>& info) { return std::string(info.param.name); });

TEST_F(LayersFileTest, EditsShowInTheNextRead)
{
    QDir().mkpath(Folder());
    ASSERT_TRUE(dolvi::testlib::writeFile(File(), "Stage\n"));
    EXPECT_EQ(Names(LayersManager::loadLayers()), QStringList{"Stage"});
    // The second read gives only "Desk", so nothing from the first read is kept.
    ASSERT_TRUE(dolvi::testlib::writeFile(File(), "Desk\n"));
    EXPECT_EQ(Names(LayersManager::loadLayers()), QStringList{"Desk"});
}

TEST(CustomLayer, SignalsOnlyOnChange)
{
    CustomLayer layer(nullptr);
    EXPECT_FALSE(layer.isSelected());
    EXPECT_TRUE(layer.layer().isEmpty());
    int selected = 0;
    int named = 0;
    QObject::connect(&layer, &CustomLayer::isSelectedChanged, [&selected] { ++selected; });
    QObject::connect(&layer, &CustomLayer::layerChanged, [&named] { ++named; });
    // Setting the values already held emits nothing, and setting "Stage" twice emits once.
    layer.setIsSelected(false);
    layer.setLayer(QString());
    EXPECT_EQ(selected, 0);
    EXPECT_EQ(named, 0);
    layer.setIsSelected(true);
    layer.setLayer("Stage");
    layer.setLayer("Stage");
    EXPECT_EQ(selected, 1);
    EXPECT_EQ(named, 1);
    // Reading through property() checks that "layer" and "isSelected" are declared Qt properties.
    EXPECT_EQ(layer.property("layer").toString(), "Stage");
    EXPECT_TRUE(layer.property("isSelected").toBool());
}

}  // namespace

}  // namespace test_layersmanager
