// The device block definition: its geometry against the fixture device block
// (which the readers are tested on), naming, options and their power, layers,
// and that a failed build leaves nothing in the drawing.
#include "Classes/AutoCAD/AutoCADLayers.h"
#include "Classes/AutoCAD/CreateBlockDef.h"
#include "GUI/appsettings.h"
#include "device_support.h"
#include "modalwatch.h"

#include <QAbstractItemView>
#include <QTextEdit>
#include <QWidget>
#include <clocale>
#include <cmath>
#include <limits>
#include <optional>

namespace test_CreateBlockDef {

using namespace devicetest;
using dolvi::fixtures::ModalWatcher;

namespace {

// Writes block width, pitch and the first/last-space flag through AppSettings; apply must run
// before the build that should use them.
struct Settings {
    double blockWidth = 16;
    double spaceHeight = 4;
    bool firstLastSpace = false;
    void apply() const
    {
        AppSettings s;
        s.setBlockWidth(blockWidth);
        s.setSpaceHeight(spaceHeight);
        s.setAddFirstLastSpace(firstLastSpace);
    }
};

class BlockDefTest : public BlankDrawingTest {
protected:
    void SetUp() override
    {
        BlankDrawingTest::SetUp();
        // Creates the library folder, which the tests that write a library file need to exist.
        QDir().mkpath(dolvi::testlib::libraryFolder());
        // The placement holds the document lock while it builds, as here.
        lock.emplace(doc);
        // Adds the default layers, so type layers such as VideoD and AudioA_Conn exist and the
        // geometry tests can require that no "Layer issues" line appears.
        AutoCADLayers::AddDefaultLayers();
    }
    void TearDown() override
    {
        // The lock is released first, before the base fixture tears down the drawing it locks.
        lock.reset();
        BlankDrawingTest::TearDown();
    }

    AcDbObjectId Build(const Device& device, const QList<QString>& filter = {},
                       const std::vector<HardOption>& hard = {}, const std::vector<SoftOption>& soft = {},
                       bool ask = false)
    {
        AcDbObjectId id = createBlockDef(db, device, filter, hard, soft, ask);
        // Every build must close every object it opened, on success as on each case below.
        EXPECT_EQ(hostsdk::testing::openObjects(), 0);
        return id;
    }

    // Returns an empty string when the id does not open as a block table record, for example when
    // it is null.
    QString NameOf(AcDbObjectId id)
    {
        AcDbBlockTableRecordPointer record(id, AcDb::kForRead);
        if (record.openStatus() != Acad::eOk)
            return {};
        const ACHAR* name = nullptr;
        record->getName(name);
        return Q(name);
    }

    std::optional<hostsdk::testing::TestLock> lock;

    // Returns the first attribute definition with this tag and this constant flag, or nullptr; the
    // flag tells apart the constant MODEL from the invisible variable one.
    const AttDefSpec* Find(const std::vector<Piece>& pieces, const QString& tag, bool constant)
    {
        for (const Piece& p : pieces)
            if (const auto* d = std::get_if<AttDefSpec>(&p); d && d->tag == tag && d->constant == constant)
                return d;
        return nullptr;
    }
};

// A hard option for the test device's manufacturer and model; power stays the raw string, which
// may use a decimal comma.
HardOption Card(const std::string& name, const std::string& ins, const std::string& outs, const std::string& power)
{
    return HardOption{"Acme", "MX-4", ins, outs, "a card", power, name};
}

// ---- geometry against the fixture device block

struct GeometryCase {
    const char* name = "";
    Settings settings;
    std::string ins;
    std::string outs;
    QList<QString> filter;
    std::vector<HardOption> hard;
    std::vector<SoftOption> soft;
    // inputs and outputs are the rows the fixture draws, hard options' connectors included; power
    // is the expected total; hardNames and softNames are the option attributes expected.
    std::vector<FixtureConnector> inputs;  // what the fixture draws
    std::vector<FixtureConnector> outputs;
    // The device's own power, kept when no option adds any.
    double power = 12.5;
    QStringList hardNames;
    QStringList softNames;
};

void PrintTo(const GeometryCase& c, std::ostream* os) { *os << c.name; }

const FixtureConnector kHdmi2{"VideoD", "HDMI", "In", 2, false};
const FixtureConnector kXlr{"AudioA", "XLR", "Out", 1, false};

// A row without options; the option rows set theirs after.
GeometryCase Row(const char* name, Settings settings, std::string ins, std::string outs, QList<QString> filter,
                 std::vector<FixtureConnector> inputs, std::vector<FixtureConnector> outputs)
{
    GeometryCase c;
    c.name = name;
    c.settings = settings;
    c.ins = std::move(ins);
    c.outs = std::move(outs);
    c.filter = std::move(filter);
    c.inputs = std::move(inputs);
    c.outputs = std::move(outputs);
    return c;
}

GeometryCase WithOptions(GeometryCase c, std::vector<HardOption> hard, std::vector<SoftOption> soft, double power,
                         QStringList hardNames, QStringList softNames)
{
    c.hard = std::move(hard);
    c.soft = std::move(soft);
    c.power = power;
    c.hardNames = std::move(hardNames);
    c.softNames = std::move(softNames);
    return c;
}

// Width 16, pitch 4, no extra space at the first and last row.
const Settings kDefaults{16, 4, false};
const char* const kIns = "VideoD:2_HDMI(In";
const char* const kOuts = "AudioA:1_XLR(Out)";

// Each hard card's connectors add rows to the fixture: the Hybrid input, or two CTRL outputs for
// the same card chosen twice. Power adds up as 12.5 + 2.5 = 15 and 12.5 + 2.5 + 2.5 = 17.5. The
// filter {"AudioA"} leaves only the AudioA output row.
const std::vector<GeometryCase> kGeometry = {
    Row("HdmiInXlrOut", kDefaults, kIns, kOuts, {}, {kHdmi2}, {kXlr}),
    Row("FirstLastSpacePitch6", {16, 6, true}, kIns, kOuts, {}, {kHdmi2}, {kXlr}),
    Row("FirstLastSpaceOffPitch6", {16, 6, false}, kIns, kOuts, {}, {kHdmi2}, {kXlr}),
    Row("HalfWidthTruncated", {16.7, 4, false}, kIns, kOuts, {}, {kHdmi2}, {kXlr}),
    Row("ThreeOfOneConnector", kDefaults, "VideoD:3_HDMI(In)", "No", {}, {{"VideoD", "HDMI", "In", 3, false}}, {}),
    Row("SpacerLeavesARow", kDefaults, "VideoD:1_HDMI(In)\\AudioA:1_SPACE(SPACE\\VideoD:1_DP(DP In)", "", {},
        {{"VideoD", "HDMI", "In", 1, false},
         {"AudioA", "SPACE", "SPACE", 1, true},
         {"VideoD", "DP", "DP In", 1, false}},
        {}),
    Row("FilterLeavesOutAType", kDefaults, kIns, kOuts, {"AudioA"}, {}, {kXlr}),
    Row("NoConnectors", kDefaults, "No", "", {}, {}, {}),
    WithOptions(Row("HardAndSoftOption", kDefaults, kIns, kOuts, {},
                    {kHdmi2, {"Hybrid", "RJ45", "HDBT In", 1, false}}, {kXlr}),
                {Card("CARD-HB", "Hybrid:1_RJ45(HDBT In)", "No", "2,5")},
                {SoftOption{"Acme", "MX-4", "licence", "LIC-1"}}, 15, {"CARD-HB"}, {"LIC-1"}),
    WithOptions(Row("SameHardOptionTwice", kDefaults, kIns, "No", {}, {kHdmi2},
                    {{"CTRL", "DB9", "IO", 1, false}, {"CTRL", "DB9", "IO", 1, false}}),
                {Card("CARD-IO", "No", "CTRL:1_DB9(IO)", "2.5"), Card("CARD-IO", "No", "CTRL:1_DB9(IO)", "2.5")}, {},
                17.5, {"CARD-IO", "CARD-IO"}, {}),
};

class BlockGeometryTest : public BlockDefTest, public ::testing::WithParamInterface<GeometryCase> {};

TEST_P(BlockGeometryTest, BuildsTheFixtureDeviceBlock)
{
    const GeometryCase& c = GetParam();
    c.settings.apply();
    // The test device with its connector strings replaced by the case's.
    Device device = HdmiInXlrOut();
    device.INs = c.ins;
    device.OUTs = c.outs;

    // The fixture device built from the case's rows, settings and options is the block the build
    // must match piece for piece.
    DeviceFixture expected = hdmiInXlrOutDevice();
    expected.inputs = c.inputs;
    expected.outputs = c.outputs;
    expected.blockWidth = c.settings.blockWidth;
    expected.spaceHeight = c.settings.spaceHeight;
    expected.addFirstLastSpace = c.settings.firstLastSpace;
    expected.power = c.power;
    expected.hardOptions = c.hardNames;
    expected.softOptions = c.softNames;

    const AcDbObjectId id = Build(device, c.filter, c.hard, c.soft);
    ASSERT_FALSE(id.isNull());
    // Each test starts on a new drawing, so its first build gets the suffix _1.
    EXPECT_EQ(NameOf(id), "Acme_MX-4_1");
    ExpectSamePieces(ReadBlock(id, db->textstyle()), deviceBlock(expected).pieces);
    EXPECT_FALSE(transcript().contains("Layer issues")) << transcript().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Devices, BlockGeometryTest, ::testing::ValuesIn(kGeometry),
                         [](const ::testing::TestParamInfo<GeometryCase>& info) { return std::string(info.param.name); });

// The HDMI-in, XLR-out device's numbers written out, independent of the fixture builder.
TEST_F(BlockDefTest, HdmiInXlrOutNumbersWrittenOut)
{
    const AcDbObjectId id = Build(HdmiInXlrOut());
    const std::vector<Piece> pieces = ReadBlock(id, db->textstyle());
    // 21 pieces: the outline at 0 to 3, the HDMI label at 4, the output stub at 12, and eight
    // attribute definitions from 13 on.
    ASSERT_EQ(pieces.size(), 4u + 9u + 2u + 6u);
    const auto& bottom = std::get<LineSpec>(pieces[0]);
    // The width setting is the half width: 16 gives a bottom line from -16 to 16.
    EXPECT_TRUE(Near(bottom.start, {-16, -14, 0}) && Near(bottom.end, {16, -14, 0}));
    const auto& hdmi = std::get<AttDefSpec>(pieces[4]);
    EXPECT_EQ(hdmi.tag, "HDMI");
    EXPECT_EQ(hdmi.layer, "VideoD");
    EXPECT_TRUE(Near(hdmi.point, {-17, -5.5, 0}));
    const auto& in2 = std::get<AttDefSpec>(pieces[8]);
    EXPECT_EQ(in2.text, "In 02");
    EXPECT_TRUE(Near(in2.point, {-15, -10.6, 0}));
    const auto& stub = std::get<LineSpec>(pieces[12]);
    // The output stub runs from the right edge at x 16 six units out to 22, the outer end the
    // picking tests mark.
    EXPECT_TRUE(Near(stub.start, {16, -6, 0}) && Near(stub.end, {22, -6, 0}));
    EXPECT_EQ(stub.layer, "AudioA_Conn");
    // MODEL appears twice: the constant one and the invisible variable one that Find picks by its
    // flag.
    const QStringList order = {"MANUFACTURER", "MODEL", "SYSNAME", "LOCATION", "IP", "MODEL", "POWER", "USER"};
    for (int i = 0; i < order.size(); ++i)
        EXPECT_EQ(std::get<AttDefSpec>(pieces[13 + i]).tag, order[i]);
    EXPECT_EQ(Find(pieces, "POWER", false)->text, "12.5 W");
    EXPECT_TRUE(Near(Find(pieces, "POWER", false)->point, {0, -13.5, 0}));
    EXPECT_EQ(Find(pieces, "MODEL", false)->text, "Acme MX-4");
    EXPECT_TRUE(Find(pieces, "MODEL", false)->invisible);
    EXPECT_TRUE(Near(Find(pieces, "MODEL", false)->point, {0, -27, 0}));
}

TEST_F(BlockDefTest, EveryBuildIsANewDefinition)
{
    // A second build of the same device adds a new definition with the next suffix instead of
    // reusing the first.
    EXPECT_EQ(NameOf(Build(HdmiInXlrOut())), "Acme_MX-4_1");
    EXPECT_EQ(NameOf(Build(HdmiInXlrOut())), "Acme_MX-4_2");
}

// ---- names

struct NameCase {
    const char* name;
    const char* manuf;
    const char* mod;
    const char* blockName;
    // Height of the constant MANUFACTURER text: 2.0 up to 15 bytes and 1.5 from 16, counted in
    // UTF-8 bytes, so 15 letters that take 16 bytes get 1.5.
    double manufHeight;
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

class BlockNameTest : public BlockDefTest, public ::testing::WithParamInterface<NameCase> {
protected:
    void SetUp() override
    {
        BlockDefTest::SetUp();
        // The process locale must not matter: under "C" the multibyte conversion
        // of the C library turns every non-ASCII name into nothing.
        const char* current = std::setlocale(LC_CTYPE, nullptr);
        // setlocale may return null; an empty string is kept then.
        saved = current ? current : "";
        std::setlocale(LC_CTYPE, "C");
    }
    void TearDown() override
    {
        // Restores the saved locale before the base fixture tears down.
        std::setlocale(LC_CTYPE, saved.c_str());
        BlockDefTest::TearDown();
    }
    std::string saved;
};

TEST_P(BlockNameTest, BlockNameIsSafeAndTextsKeepTheRealNames)
{
    const NameCase& c = GetParam();
    Device device = HdmiInXlrOut();
    device.Manuf = c.manuf;
    device.Mod = c.mod;
    const AcDbObjectId id = Build(device);
    ASSERT_FALSE(id.isNull());
    // Each refused character becomes "_", manufacturer and model are joined by "_" and the suffix
    // follows: "A/V Systems" and "X:1" give "A_V Systems_X_1_1".
    EXPECT_EQ(NameOf(id), QString::fromUtf8(c.blockName));
    const std::vector<Piece> pieces = ReadBlock(id, db->textstyle());
    const AttDefSpec* manuf = Find(pieces, "MANUFACTURER", true);
    const AttDefSpec* mod = Find(pieces, "MODEL", true);
    ASSERT_TRUE(manuf && mod);
    EXPECT_EQ(manuf->text, QString::fromUtf8(c.manuf));
    EXPECT_EQ(mod->text, QString::fromUtf8(c.mod));
    EXPECT_DOUBLE_EQ(manuf->height, c.manufHeight);
    // The invisible MODEL keeps the real names, joined by a space.
    EXPECT_EQ(Find(pieces, "MODEL", false)->text, QString::fromUtf8(c.manuf) + " " + QString::fromUtf8(c.mod));
}

INSTANTIATE_TEST_SUITE_P(
    Names, BlockNameTest,
    ::testing::Values(NameCase{"Plain", "Acme", "MX-4", "Acme_MX-4_1", 2.0},
                      NameCase{"SlashAndColon", "A/V Systems", "X:1", "A_V Systems_X_1_1", 2.0},
                      NameCase{"EveryRefusedCharacter", "a<b>c", "d\\e\"f;g?h*i|j,k=l`m", "a_b_c_d_e_f_g_h_i_j_k_l_m_1",
                               2.0},
                      NameCase{"NonAsciiLetters", "M\xC3\xBCller Ton", "\xC3\x9C-Bahn", "M\xC3\xBCller Ton_\xC3\x9C-Bahn_1",
                               2.0},
                      NameCase{"FifteenBytes", "ABCDEFGHIJKLMNO", "M", "ABCDEFGHIJKLMNO_M_1", 2.0},
                      NameCase{"SixteenBytes", "ABCDEFGHIJKLMNOP", "M", "ABCDEFGHIJKLMNOP_M_1", 1.5},
                      NameCase{"FifteenLettersSixteenBytes", "\xC3\x84" "BCDEFGHIJKLMNO", "M",
                               "\xC3\x84" "BCDEFGHIJKLMNO_M_1", 1.5}),
    [](const ::testing::TestParamInfo<NameCase>& info) { return std::string(info.param.name); });

// ---- failures leave nothing behind

struct FailureCase {
    const char* name;
    Device device;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

// Copies the test device and applies one change; the captureless lambdas in the cases convert to
// this function pointer.
Device With(void (*change)(Device&))
{
    Device d = HdmiInXlrOut();
    change(d);
    return d;
}

class BlockFailureTest : public BlockDefTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(BlockFailureTest, ThrowsAndLeavesTheBlockTableAsItWas)
{
    const QStringList before = BlockNames(db);
    // Called directly rather than through Build, and the open-object count is checked after the
    // throw instead.
    EXPECT_THROW(createBlockDef(db, GetParam().device, {}, {}, {}, false), std::exception);
    EXPECT_EQ(BlockNames(db), before);
    EXPECT_EQ(hostsdk::testing::openObjects(), 0);
}

// A missing manufacturer or model, a default Device, a user that is not UTF-8, a count that does
// not fit an int and the count 1025 each make the build throw.
INSTANTIATE_TEST_SUITE_P(
    Failures, BlockFailureTest,
    ::testing::Values(FailureCase{"NoManufacturer", With([](Device& d) { d.Manuf.clear(); })},
                      FailureCase{"NoModel", With([](Device& d) { d.Mod.clear(); })},
                      FailureCase{"NothingChosen", Device{}},
                      FailureCase{"UserNotUtf8", With([](Device& d) { d.User = "\xff\xfe"; })},
                      FailureCase{"CountBeyondInt", With([](Device& d) { d.INs = "VideoD:99999999999_HDMI(In)"; })},
                      FailureCase{"CountAboveTheLimit", With([](Device& d) { d.OUTs = "AudioA:1025_XLR(Out)"; })}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// ---- hard options: power and layers

struct PowerCase {
    const char* name;
    std::string power;
    // Expected total power; reported says whether the not-a-number line appears once.
    double total;
    bool reported;
};

void PrintTo(const PowerCase& c, std::ostream* os) { *os << c.name; }

class OptionPowerTest : public BlockDefTest, public ::testing::WithParamInterface<PowerCase> {};

TEST_P(OptionPowerTest, PowerOfTheOptionIsAdded)
{
    const PowerCase& c = GetParam();
    // The device's 12.5 W plus one card that has no connectors.
    const AcDbObjectId id = Build(HdmiInXlrOut(), {}, {Card("CARD-P", "No", "No", c.power)});
    ASSERT_FALSE(id.isNull());
    const std::vector<Piece> pieces = ReadBlock(id, db->textstyle());
    // The total is printed with up to six significant digits and " W": 15 gives "15 W", 20.5 gives
    // "20.5 W".
    EXPECT_EQ(Find(pieces, "POWER", false)->text, QString::number(c.total, 'g', 6) + " W");
    EXPECT_EQ(Find(pieces, "HARD OPTION 1", false)->text, "CARD-P");
    const QString line = "The power of the option CARD-P is not a number; it is not counted.";
    EXPECT_EQ(transcript().count(line), c.reported ? 1 : 0) << transcript().toStdString();
}

// A comma or a point both read 2.5, giving 15; "8" gives 20.5; an empty or non-numeric power
// leaves 12.5 and is reported once.
INSTANTIATE_TEST_SUITE_P(Powers, OptionPowerTest,
                         ::testing::Values(PowerCase{"DecimalComma", "2,5", 15, false},
                                           PowerCase{"DecimalPoint", "2.5", 15, false},
                                           PowerCase{"Whole", "8", 20.5, false},
                                           PowerCase{"Empty", "", 12.5, true},
                                           PowerCase{"NotANumber", "n/a", 12.5, true}),
                         [](const ::testing::TestParamInfo<PowerCase>& info) { return std::string(info.param.name); });

TEST_F(BlockDefTest, ConnectorTypesOfHardOptionsGetTheirLayers)
{
    // The card adds one input of the type Stage, connector XLR, label Mic.
    const AcDbObjectId id = Build(HdmiInXlrOut(), {}, {Card("CARD-ST", "Stage:1_XLR(Mic)", "No", "1")});
    const std::vector<Piece> pieces = ReadBlock(id, db->textstyle());
    EXPECT_FALSE(transcript().contains("Layer issues")) << transcript().toStdString();
    const AttDefSpec* xlr = Find(pieces, "XLR", true);
    ASSERT_NE(xlr, nullptr);
    // The connector text goes on the type's layer, its label on the layer with "_Note" and its
    // stub on the one with "_Conn".
    EXPECT_EQ(xlr->layer, "Stage");
    EXPECT_EQ(Find(pieces, "Mic", true)->layer, "Stage_Note");
    bool stub = false;
    for (const Piece& p : pieces)
        if (const auto* l = std::get_if<LineSpec>(&p); l && l->layer == "Stage_Conn")
            stub = true;
    EXPECT_TRUE(stub);
}

TEST_F(BlockDefTest, UnknownLayerIsReportedAndTheTextStays)
{
    // The definition is not added to the drawing, so the unique_ptr owns and deletes it.
    std::unique_ptr<AcDbAttributeDefinition> d(
        AddAttributeDefinition("NoSuchType", 1.6, AcGePoint3d(1, 2, 0), "IN", "HDMI", "HDMI", "Type"));
    // A type with no layer puts the text on layer "0", and the transcript names the attribute's
    // text.
    EXPECT_EQ(LayerOf(d.get()), "0");
    EXPECT_TRUE(transcript().contains("\nLayer issues 'HDMI'")) << transcript().toStdString();
}

// ---- settings out of range

struct SettingsCase {
    const char* name;
    double blockWidth;
    double spaceHeight;
    double expectedHalfWidth;
    // The code reads pieces[9], whose y is -6 minus the pitch: pitch 4 gives -10, pitch 5 gives
    // -11, pitch 1000 gives -1006.
    double expectedFirstRowY;  // y of the first input stub
};

void PrintTo(const SettingsCase& c, std::ostream* os) { *os << c.name; }

class BlockSettingsTest : public BlockDefTest, public ::testing::WithParamInterface<SettingsCase> {};

TEST_P(BlockSettingsTest, OutOfRangeSettingsFallBackToTheDefaults)
{
    const SettingsCase& c = GetParam();
    // Width and pitch come from the case, with no first/last space.
    Settings{c.blockWidth, c.spaceHeight, false}.apply();
    Device device = HdmiInXlrOut();
    device.INs = "VideoD:2_HDMI(In)";
    device.OUTs = "No";
    // Two HDMI inputs and no outputs: at least the four outline lines and six input pieces.
    const std::vector<Piece> pieces = ReadBlock(Build(device), db->textstyle());
    ASSERT_GE(pieces.size(), 4u + 6u);
    const auto& top = std::get<LineSpec>(pieces[2]);
    EXPECT_DOUBLE_EQ(top.start.x, c.expectedHalfWidth);
    const auto& secondStub = std::get<LineSpec>(pieces[9]);
    EXPECT_DOUBLE_EQ(secondStub.start.y, c.expectedFirstRowY);
}

// Widths from 2 up to 1000 and pitches up to 1000 are kept; larger, non-finite, zero, negative
// values and widths below 2 fall back to 16 and 4.
INSTANTIATE_TEST_SUITE_P(
    Settings, BlockSettingsTest,
    ::testing::Values(SettingsCase{"InRange", 20, 5, 20, -11},
                      SettingsCase{"AtTheLimit", 1000, 1000, 1000, -1006},
                      SettingsCase{"WidthTooLarge", 1e12, 4, 16, -10},
                      SettingsCase{"PitchTooLarge", 16, 5000, 16, -10},
                      SettingsCase{"WidthNotFinite", std::numeric_limits<double>::infinity(), 4, 16, -10},
                      SettingsCase{"PitchNotANumber", 16, std::numeric_limits<double>::quiet_NaN(), 16, -10},
                      // zero or negative would mirror the block (inputs right, stubs inward)
                      SettingsCase{"WidthZero", 0, 4, 16, -10},
                      SettingsCase{"WidthNegative", -16, 4, 16, -10},
                      SettingsCase{"WidthBelowOneUnit", 0.5, 4, 16, -10},
                      // one unit would put the input port names on the axis, taken for outputs'
                      SettingsCase{"WidthOne", 1, 4, 16, -10},
                      SettingsCase{"WidthJustBelowTwo", 1.9, 4, 16, -10},
                      SettingsCase{"WidthTwoStays", 2, 4, 2, -10},
                      SettingsCase{"PitchZero", 16, 0, 16, -10},
                      SettingsCase{"PitchNegative", 16, -4, 16, -10}),
    [](const ::testing::TestParamInfo<SettingsCase>& info) { return std::string(info.param.name); });

// ---- options chosen in the dialogs

TEST_F(BlockDefTest, OptionsChosenInTheDialogsInLibraryOrder)
{
    // Two hard options and one soft option for the device's model.
    WriteLibrary("Acme",
                 "INSERT INTO Options_Hard VALUES ('Acme','MX-4','VideoD:1_SDI(SDI In)','No','card a','1','CARD-A'),"
                 " ('Acme','MX-4','No','No','card b','2','CARD-B');"
                 "INSERT INTO Options VALUES ('Acme','MX-4','licence','LIC-1');");
    QStringList titles;
    // Each "Options" step answers one dialog, in order: the hard dialog first, then the soft one.
    ModalWatcher dialogs;
    dialogs
        .on("Options",
            [&](QWidget* d) {
                titles << d->windowTitle();
                // CARD-B is added twice and CARD-A once, yet the attributes come out CARD-A,
                // CARD-B, CARD-B: in library order, not in the order they were picked.
                ModalWatcher::select(d, "PossibleOptionsListView", "CARD-B");
                ModalWatcher::click(d, "AddBtn");
                ModalWatcher::click(d, "AddBtn");
                ModalWatcher::select(d, "PossibleOptionsListView", "CARD-A");
                ModalWatcher::click(d, "AddBtn");
                ModalWatcher::click(d, "SubmitBtn");
            })
        .on("Options", [&](QWidget* d) {
            titles << d->windowTitle();
            ModalWatcher::select(d, "PossibleOptionsListView", "LIC-1");
            ModalWatcher::click(d, "AddBtn");
            ModalWatcher::reject(d);  // closed without "Ok": no soft option
        });
    const AcDbObjectId id = Build(HdmiInXlrOut(), {}, {}, {}, true);
    EXPECT_EQ(dialogs.pendingSteps(), 0);
    EXPECT_TRUE(dialogs.unexpected.isEmpty()) << dialogs.unexpected.join(", ").toStdString();
    EXPECT_EQ(titles, QStringList({"Choose Hard Options", "Choose Soft Options"}));
    const std::vector<Piece> pieces = ReadBlock(id, db->textstyle());
    EXPECT_EQ(Find(pieces, "HARD OPTION 1", false)->text, "CARD-A");
    EXPECT_EQ(Find(pieces, "HARD OPTION 2", false)->text, "CARD-B");
    EXPECT_EQ(Find(pieces, "HARD OPTION 3", false)->text, "CARD-B");
    EXPECT_EQ(Find(pieces, "OPTION 1", false), nullptr);
    // 12.5 W plus CARD-A's 1 and CARD-B's 2 twice: 17.5 W.
    EXPECT_EQ(Find(pieces, "POWER", false)->text, "17.5 W");
    // CARD-A's SDI input is drawn as a constant attribute.
    EXPECT_NE(Find(pieces, "SDI", true), nullptr);
}

// A name edited in either list of the dialog (Qt's default editing) that no
// longer names an option of the model places nothing and says so in one line;
// the option picked beside it is placed.
struct EditedNameCase {
    const char* name;
    bool hard;
    const char* view;  // where the name is edited
    const char* option;
    const char* edited;
    const char* tag;    // the attribute of the option placed
    // power is the expected POWER text: 12.5 + 1 = 13.5 for the hard case, 12.5 for the soft one.
    const char* power;  // the device's 12.5 W and the card's 1 W when it is hard
};

void PrintTo(const EditedNameCase& c, std::ostream* os) { *os << c.name; }

class EditedOptionNameTest : public BlockDefTest, public ::testing::WithParamInterface<EditedNameCase> {};

// Picks `option`, and the name edited to `edited` in `view`: both stand in
// the chosen list when "Ok" is pressed.
void PickAndEdit(QWidget* d, const EditedNameCase& c)
{
    // The list in which the name is edited.
    auto* view = d->findChild<QAbstractItemView*>(c.view);
    ASSERT_NE(view, nullptr);
    ModalWatcher::select(d, "PossibleOptionsListView", c.option);
    ModalWatcher::click(d, "AddBtn");
    // What the list's default editor commits on Enter.
    const QModelIndexList hits =
        view->model()->match(view->model()->index(0, 0), Qt::DisplayRole, QString(c.option), 1, Qt::MatchExactly);
    ASSERT_EQ(hits.size(), 1);
    ASSERT_TRUE(view->model()->setData(hits.front(), QString(c.edited), Qt::EditRole));
    // The edited row of the library list is picked; after an edit in the
    // chosen list, the option is picked again.
    const bool inLibraryList = view->objectName() == QLatin1String("PossibleOptionsListView");
    ModalWatcher::select(d, "PossibleOptionsListView", inLibraryList ? c.edited : c.option);
    ModalWatcher::click(d, "AddBtn");
    ModalWatcher::click(d, "SubmitBtn");
}

TEST_P(EditedOptionNameTest, IsSaidOnTheCommandLineAndTheOtherPickIsPlaced)
{
    const EditedNameCase& c = GetParam();
    WriteLibrary("Acme",
                 "INSERT INTO Options_Hard VALUES ('Acme','MX-4','VideoD:1_SDI(SDI In)','No','card a','1','CARD-A');"
                 "INSERT INTO Options VALUES ('Acme','MX-4','licence','LIC-1');");
    ModalWatcher dialogs;
    // The hard case edits in the first dialog and submits the second unchanged; the soft case does
    // the reverse.
    dialogs.on("Options", [&](QWidget* d) { c.hard ? PickAndEdit(d, c) : ModalWatcher::click(d, "SubmitBtn"); })
        .on("Options", [&](QWidget* d) { c.hard ? ModalWatcher::click(d, "SubmitBtn") : PickAndEdit(d, c); });
    const AcDbObjectId id = Build(HdmiInXlrOut(), {}, {}, {}, true);
    ASSERT_FALSE(id.isNull());
    EXPECT_EQ(dialogs.pendingSteps(), 0);
    // The line names the edited text and the model.
    const QString line =
        QStringLiteral("The option \"%1\" is not an option of MX-4; it was not placed.").arg(c.edited);
    EXPECT_EQ(transcript().count(line), 1) << transcript().toStdString();

    const std::vector<Piece> pieces = ReadBlock(id, db->textstyle());
    ASSERT_NE(Find(pieces, c.tag, false), nullptr) << c.tag;
    EXPECT_EQ(Find(pieces, c.tag, false)->text, c.option);
    // Only the unedited pick is placed: no second option of either kind.
    for (const char* tag : {"HARD OPTION 2", "OPTION 2"})
        EXPECT_EQ(Find(pieces, tag, false), nullptr) << tag;
    // The kind that was not edited gets no option at all.
    EXPECT_EQ(Find(pieces, c.hard ? "OPTION 1" : "HARD OPTION 1", false), nullptr);
    EXPECT_EQ(Find(pieces, "POWER", false)->text, c.power);
}

INSTANTIATE_TEST_SUITE_P(
    Options, EditedOptionNameTest,
    ::testing::Values(
        EditedNameCase{"HardEditedInTheLibraryList", true, "PossibleOptionsListView", "CARD-A", "Z", "HARD OPTION 1",
                       "13.5 W"},
        EditedNameCase{"HardEditedInTheChosenList", true, "SelectedOptionsListView", "CARD-A", "CARD-A2",
                       "HARD OPTION 1", "13.5 W"},
        EditedNameCase{"SoftEditedInTheLibraryList", false, "PossibleOptionsListView", "LIC-1", "My own licence",
                       "OPTION 1", "12.5 W"},
        EditedNameCase{"SoftEditedInTheChosenList", false, "SelectedOptionsListView", "LIC-1", "LIC-1 own", "OPTION 1",
                       "12.5 W"}),
    [](const ::testing::TestParamInfo<EditedNameCase>& info) { return std::string(info.param.name); });

// A library that lists one option name more than once for the model (two
// revisions of a card, or thousands of copied rows) offers it once; each pick
// places it once, from the first row the library gives, whose values the
// dialog shows.
struct RepeatedRowsCase {
    const char* name;
    int rows;   // rows named CARD4, and rows named LIC4
    int picks;  // of each
    const char* power;
};

void PrintTo(const RepeatedRowsCase& c, std::ostream* os) { *os << c.name; }

class RepeatedOptionRowsTest : public BlockDefTest, public ::testing::WithParamInterface<RepeatedRowsCase> {};

TEST_P(RepeatedOptionRowsTest, OnePickPlacesTheFirstRowOnce)
{
    const RepeatedRowsCase& c = GetParam();
    // The first CARD4 adds an SDI input and 2 W; every later one a USB input and 12 W.
    std::string rows =
        "INSERT INTO Options_Hard VALUES ('Acme','MX-4','VideoD:1_SDI(SDI In)','No','first revision','2','CARD4');"
        "INSERT INTO Options VALUES ('Acme','MX-4','first licence','LIC4');";
    // The recursive query yields c.rows - 1 rows, so each name has c.rows rows in all: 2 gives one
    // later row, 3000 gives 2999.
    rows += "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(c.rows - 1) +
            ") INSERT INTO Options_Hard SELECT 'Acme','MX-4','Data:1_USB(USB port)','No','later revision','12','CARD4'"
            " FROM n;"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
            std::to_string(c.rows - 1) + ") INSERT INTO Options SELECT 'Acme','MX-4','later licence','LIC4' FROM n;";
    // A second hard name, so the hard list shows two entries.
    rows += "INSERT INTO Options_Hard VALUES ('Acme','MX-4','No','No','other card','3','CARD-B');";
    WriteLibrary("Acme", rows);

    // Checks the list size, clicks the option so its description shows, adds it c.picks times and
    // submits.
    auto pick = [&](QWidget* d, const char* option, const char* comment, int listed) {
        auto* possible = d->findChild<QAbstractItemView*>("PossibleOptionsListView");
        ASSERT_NE(possible, nullptr);
        EXPECT_EQ(possible->model()->rowCount(), listed) << "each name listed once";
        ModalWatcher::select(d, "PossibleOptionsListView", option);
        // The clicked signal is emitted for the current row so the dialog fills the description
        // box.
        emit possible->clicked(possible->currentIndex());
        EXPECT_EQ(d->findChild<QTextEdit*>("DescriptionTextBox")->toPlainText(), comment);
        for (int i = 0; i < c.picks; ++i)
            ModalWatcher::click(d, "AddBtn");
        ModalWatcher::click(d, "SubmitBtn");
    };
    ModalWatcher dialogs;
    dialogs.on("Options", [&](QWidget* d) { pick(d, "CARD4", "first revision", 2); })
        .on("Options", [&](QWidget* d) { pick(d, "LIC4", "first licence", 1); });
    const AcDbObjectId id = Build(HdmiInXlrOut(), {}, {}, {}, true);
    ASSERT_FALSE(id.isNull());
    EXPECT_EQ(dialogs.pendingSteps(), 0);

    const std::vector<Piece> pieces = ReadBlock(id, db->textstyle());
    int hard = 0, soft = 0, sdi = 0, usb = 0;
    for (const Piece& p : pieces) {
        const auto* d = std::get_if<AttDefSpec>(&p);
        if (!d)
            continue;
        if (d->tag.startsWith("HARD OPTION ") && d->text == "CARD4")
            ++hard;
        else if (d->tag.startsWith("OPTION ") && d->text == "LIC4")
            ++soft;
        else if (d->constant && d->tag == "SDI")
            ++sdi;
        else if (d->constant && d->tag == "USB")
            ++usb;
    }
    EXPECT_EQ(hard, c.picks);
    EXPECT_EQ(soft, c.picks);
    EXPECT_EQ(sdi, c.picks) << "the first row's input, once per pick";
    EXPECT_EQ(usb, 0) << "no later row is placed";
    // 12.5 W plus the first row's 2 W per pick: one pick gives 14.5, two give 16.5.
    EXPECT_EQ(Find(pieces, "POWER", false)->text, c.power);
    EXPECT_FALSE(transcript().contains("is not an option")) << transcript().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Options, RepeatedOptionRowsTest,
                         ::testing::Values(RepeatedRowsCase{"TwoRowsPickedOnce", 2, 1, "14.5 W"},
                                           RepeatedRowsCase{"TwoRowsPickedTwice", 2, 2, "16.5 W"},
                                           RepeatedRowsCase{"ThreeThousandRowsPickedOnce", 3000, 1, "14.5 W"}),
                         [](const ::testing::TestParamInfo<RepeatedRowsCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(BlockDefTest, NoDialogWhenTheModelHasNoOptions)
{
    // An empty library script: the model has no options.
    WriteLibrary("Acme", "");
    ModalWatcher dialogs;
    // Any dialog that opens is closed and recorded in unexpected.
    dialogs.rejectUnexpected();
    const AcDbObjectId id = Build(HdmiInXlrOut(), {}, {}, {}, true);
    EXPECT_FALSE(id.isNull());
    EXPECT_TRUE(dialogs.unexpected.isEmpty()) << dialogs.unexpected.join(", ").toStdString();
}

// ---- small helpers

TEST(BlockDefHelpers, FormatNumber)
{
    EXPECT_EQ(formatNumber(1, 2), "01");
    EXPECT_EQ(formatNumber(12, 2), "12");
    // Pads with zeros to the width but never cuts: 123 stays "123" at width 2.
    EXPECT_EQ(formatNumber(123, 2), "123");
    EXPECT_EQ(formatNumber(7, 0), "7");
}

TEST(BlockDefHelpers, Utf8Conversions)
{
    EXPECT_EQ(utf8_to_wstring(""), L"");
    EXPECT_EQ(utf8_to_wstring("Caf\xC3\xA9"), L"Caf\u00E9");
    // Invalid UTF-8 gives a marker text instead of throwing.
    EXPECT_EQ(utf8_to_wstring("bad \xff"), L"[INVALID UTF-8]");
    EXPECT_EQ(utf8_to_wstr(""), L"");
    EXPECT_EQ(utf8_to_wstr("M\xC3\xBCller"), L"M\u00FCller");
}

TEST(BlockDefHelpers, ConnectorLinesOnlyForInAndOut)
{
    // Only IN and OUT get lines; SIDE gives none.
    EXPECT_TRUE(ConnectorLines("VideoD", "SIDE", 0, 4, 16).empty());
    std::vector<AcDbEntity*> in = ConnectorLines("VideoD", "IN", 2, 4, 16);
    ASSERT_EQ(in.size(), 1u);
    auto* line = AcDbLine::cast(in[0]);
    // IN row 2 at pitch 4 and half width 16: y -6 - 2 × 4 = -14, from the left edge at -16 out to
    // -22.
    EXPECT_TRUE(Near(line->startPoint(), {-16, -14, 0}) && Near(line->endPoint(), {-22, -14, 0}));
    // The returned entity is in no drawing, so the caller deletes it.
    delete in[0];
}

}  // namespace

}  // namespace test_CreateBlockDef
