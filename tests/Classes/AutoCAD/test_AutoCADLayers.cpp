// AutoCADLayers: the 58 default layers, custom layers, what exists is kept.
#include "Classes/AutoCAD/AutoCADLayers.h"

#include "Classes/Attributes/CommonMethods.h"
#include "drawingbuilders.h"

namespace test_AutoCADLayers {

using namespace dolvi::fixtures;

namespace {

// Layer names in the order the table hands out record ids; the tests read this as creation order,
// with "0" first.
QStringList LayerNames(AcDbDatabase* db)
{
    QStringList names;
    AcDbObjectPointer<AcDbLayerTable> table(db->layerTableId(), AcDb::kForRead);
    for (const AcDbObjectId& id : table->recordIds()) {
        AcDbObjectPointer<AcDbLayerTableRecord> record(id, AcDb::kForRead);
        names << QString::fromStdWString(record->nameRef());
    }
    return names;
}

// Creates a layer with a chosen colour index, so a test can give a default name settings of its
// own before AddDefaultLayers runs.
void AddColouredLayer(AcDbDatabase* db, const wchar_t* name, int colourIndex)
{
    AcDbLayerTable* table = nullptr;
    // An ASSERT in this void helper returns from the helper only; the calling test then goes on.
    ASSERT_EQ(db->getLayerTable(table, AcDb::kForWrite), Acad::eOk);
    auto* record = new AcDbLayerTableRecord();
    record->setName(name);
    AcCmColor colour;
    colour.setColorIndex(static_cast<Adesk::UInt16>(colourIndex));
    record->setColor(colour);
    ASSERT_EQ(table->add(record), Acad::eOk);
    // Both are closed so that AddDefaultLayers and later reads can open the table again.
    record->close();
    table->close();
}

// The defaults in the exact order expected after "0"; the tests compare order as well as
// membership.
const QStringList kDefaults = {
    "Device_Sysname", "Device_Manuf", "Device_Model", "Device_Comment", "Device_Border", "VideoA", "VideoD",
    "AudioA", "AudioD", "LAN", "CTRL", "PWR", "Sync", "VideoA_Note", "VideoD_Note", "AudioA_Note", "AudioD_Note",
    "LAN_Note", "CTRL_Note", "PWR_Note", "Sync_Note", "VideoA_Conn", "VideoD_Conn", "AudioA_Conn", "AudioD_Conn",
    "LAN_Conn", "CTRL_Conn", "PWR_Conn", "Sync_Conn", "Comment", "Fibre", "Fibre_Note", "Fibre_Conn", "Data",
    "Data_Note", "Data_Conn", "PoE", "PoE_Note", "PoE_Conn", "RF", "RF_Note", "RF_Conn", "Hybrid", "Hybrid_Note",
    "Hybrid_Conn", "Intercom", "Intercom_Note", "Intercom_Conn", "RackBorder", "RackUnits", "RackName", "RackLines",
    "RackProperties", "RackDeviceBorder", "RackDeviceSysname", "RackDeviceProperties", "FrameDeviceSysname",
    "FrameDeviceProperties"};

}  // namespace

TEST_F(BlankDrawingTest, DefaultLayersInOrderOnce)
{
    const hostsdk::testing::TestLock lock(doc);  // the lock the command holds in the host
    // Checks the list's own length first, so the comparisons below really cover all 58 names.
    ASSERT_EQ(kDefaults.size(), 58);
    AutoCADLayers::AddDefaultLayers();
    EXPECT_EQ(LayerNames(db), QStringList{"0"} + kDefaults);
    // Calling a second time must neither add nor duplicate a layer.
    AutoCADLayers::AddDefaultLayers();
    EXPECT_EQ(LayerNames(db), QStringList{"0"} + kDefaults) << "a second call creates nothing";
}

TEST_F(BlankDrawingTest, ExistingLayerKeepsWhatTheUserSet)
{
    const hostsdk::testing::TestLock lock(doc);  // the lock the command holds in the host
    // LAN_Conn is one of the defaults; colour index 3 marks it as set by the user.
    AddColouredLayer(db, L"LAN_Conn", 3);
    AutoCADLayers::AddDefaultLayers();
    AcDbLayerTableRecord* record = nullptr;
    {
        AcDbObjectPointer<AcDbLayerTable> table(db->layerTableId(), AcDb::kForRead);
        ASSERT_EQ(table->getAt(L"LAN_Conn", record, AcDb::kForRead), Acad::eOk);
    }
    // The record stays open for read after the table pointer is gone, and is closed just below.
    EXPECT_EQ(record->color().colorIndex(), 3);
    record->close();
    // 1 + 58 layers: the existing LAN_Conn was not added a second time.
    EXPECT_EQ(LayerNames(db).size(), 1 + 58);
}

// names are UTF-8 bytes; added lists the layers expected after "0" and the 58 defaults, in order.
struct CustomLayersCase {
    const char* name;
    std::vector<std::string> names;
    QStringList added;  // after the default set
};
void PrintTo(const CustomLayersCase& c, std::ostream* os) { *os << c.name; }

class CustomLayers : public CommandDrawingTest, public ::testing::WithParamInterface<CustomLayersCase> {};

// Each new name gives three layers, name, name_Note and name_Conn; a name whose layer already
// exists, such as the default VideoA, adds none.
TEST_P(CustomLayers, ThreeLayersPerMissingName)
{
    AutoCADLayers::AddDefaultLayers();
    AutoCADLayers::AddCustomLayers(GetParam().names);
    // mid(1 + 58) skips "0" and the defaults, so only the custom additions are compared.
    EXPECT_EQ(LayerNames(db).mid(1 + 58), GetParam().added);
}

// "A/B" is skipped without stopping the names after it. "stage" after "Stage" adds nothing, so
// existing names are matched without regard to case. The bytes C3 BC decode to "ü", and an
// underscore inside a name still takes the suffixes.
INSTANTIATE_TEST_SUITE_P(
    Cases, CustomLayers,
    ::testing::ValuesIn(std::vector<CustomLayersCase>{
        {"NewAndExisting", {"Stage", "VideoA"}, {"Stage", "Stage_Note", "Stage_Conn"}},
        {"Empty", {}, {}},
        {"InvalidNameSkipped", {"A/B", "Stage"}, {"Stage", "Stage_Note", "Stage_Conn"}},
        {"DuplicatesHarmless", {"Stage", "stage"}, {"Stage", "Stage_Note", "Stage_Conn"}},
        {"Utf8Decoded", {"B\xC3\xBChne"}, {"Bühne", "Bühne_Note", "Bühne_Conn"}},
        {"UnderscoreInName", {"My_Type"}, {"My_Type", "My_Type_Note", "My_Type_Conn"}},
    }),
    [](const auto& info) { return std::string(info.param.name); });

// The attribute makers decode layer names as UTF-8 too, so an entity finds the
// layer created for a non-ASCII custom name.
TEST_F(BlankDrawingTest, CustomLayerIsTheLayerTheAttributeMakerAsksFor)
{
    const hostsdk::testing::TestLock lock(doc);  // the lock the command holds in the host
    // Only the custom layer is created; the test checks that the name the attribute maker decodes
    // is the same wide name.
    AutoCADLayers::AddCustomLayers({"B\xC3\xBChne"});
    std::unique_ptr<AcDbAttributeDefinition> d(
        CommonMethods::AttributeAdd(AcGePoint3d(), "B\xC3\xBChne_Note", "TAG", "x", 2, false));
    EXPECT_EQ(d->layerName(), L"Bühne_Note");
}

TEST_F(BlankDrawingTest, NoWorkingDrawingDoesNothing)
{
    // With no working database, AddLayersInternal still reports eOk, and neither call adds a layer
    // to db.
    hostsdk::testing::setWorkingDatabaseNone();
    EXPECT_EQ(AutoCADLayers::AddLayersInternal({"Stage"}), Acad::eOk);
    AutoCADLayers::AddDefaultLayers();
    EXPECT_EQ(LayerNames(db), QStringList{"0"});
}

TEST_F(BlankDrawingTest, LayerTableThatCannotBeOpenedGivesItsStatus)
{
    AcDbLayerTable* reader = nullptr;
    // While the table is held open for read, AddLayersInternal cannot open it to write; it returns
    // that error status and adds nothing.
    ASSERT_EQ(db->getLayerTable(reader, AcDb::kForRead), Acad::eOk);
    EXPECT_NE(AutoCADLayers::AddLayersInternal({"Stage"}), Acad::eOk);
    // The table is closed before LayerNames opens it again.
    reader->close();
    EXPECT_EQ(LayerNames(db), QStringList{"0"});
}

TEST(LayerNamesConversion, Utf8WithByteFallback)
{
    EXPECT_EQ(AutoCADLayers::toAcString("LAN_Conn").wstring(), L"LAN_Conn");
    EXPECT_EQ(AutoCADLayers::toAcString("B\xC3\xBChne").wstring(), L"Bühne");
    // "\xFC" alone is not valid UTF-8, so that byte becomes the single character U+00FC instead of
    // being dropped or replaced.
    EXPECT_EQ(AutoCADLayers::toAcString("B\xFChne").wstring(), L"B\u00FChne") << "a Latin-1 byte stays one character";
}

}  // namespace test_AutoCADLayers
