// CommonMethods: attribute makers, model space, unique block names, attributes
// from a definition, the connector-end text, the conversions and the selections.
#include "Classes/Attributes/CommonMethods.h"

#include "drawingbuilders.h"

#include <functional>
#include <stdexcept>

namespace test_CommonMethods {

using namespace dolvi::fixtures;

namespace {

// Reads a symbol table record's name through an AcString and widens it into a QString, so tests
// can compare record names directly with literals such as "Rack_2" or "*Model_Space".
QString NameOf(AcDbSymbolTableRecord* record)
{
    AcString name;
    record->getName(name);
    return QString::fromStdWString(name.wstring());
}

// Adds an empty, named block record by opening the block table for write, appending the record and
// closing both. ASSERT_EQ in this void helper only returns from the helper, so the calling test
// keeps running after a failed step.
void AddBlock(AcDbDatabase* db, const QString& name)
{
    AcDbBlockTable* table = nullptr;
    ASSERT_EQ(db->getBlockTable(table, AcDb::kForWrite), Acad::eOk);
    // The record is created with new, but once table->add succeeds the database owns it, so it is
    // closed rather than deleted.
    auto* record = new AcDbBlockTableRecord();
    record->setName(name.toStdWString().c_str());
    ASSERT_EQ(table->add(record), Acad::eOk);
    record->close();
    table->close();
}

// Lists the tags of the attributes attached to a block reference, in the order the attribute
// iterator yields them. A reference that cannot be opened gives an empty list.
std::vector<std::wstring> AttributeTags(AcDbObjectId referenceId)
{
    std::vector<std::wstring> tags;
    AcDbObjectPointer<AcDbBlockReference> reference(referenceId, AcDb::kForRead);
    if (reference.openStatus() != Acad::eOk)
        return tags;
    // attributeIterator hands back a heap iterator; the unique_ptr deletes it on every return
    // path.
    std::unique_ptr<AcDbObjectIterator> it(reference->attributeIterator());
    for (it->start(); !it->done(); it->step()) {
        // Each attribute stays open for read only for one loop step, because AcDbObjectPointer
        // closes it at the end of the iteration.
        AcDbObjectPointer<AcDbAttribute> attribute(it->objectId(), AcDb::kForRead);
        tags.push_back(attribute->tagConst());
    }
    return tags;
}

}  // namespace

// ---------------------------------------------------------------- unique block names

struct UniqueNameCase {
    // Case name, used both for the generated test name and by PrintTo.
    const char* name;
    // Block names added to the drawing before CreateUniqueBlock runs.
    QStringList existing;
    QString base;
    QString expected;
};
// Prints only the case name, so gtest reports such as "FillsTheGap" are readable instead of a dump
// of the struct's bytes.
void PrintTo(const UniqueNameCase& c, std::ostream* os) { *os << c.name; }

class UniqueBlockName : public BlankDrawingTest, public ::testing::WithParamInterface<UniqueNameCase> {};

// Adds the pre-existing names, opens the block table for write and passes it in. The new record
// must come back open for write, and the table must still be open, so the test closes both itself,
// the record first.
TEST_P(UniqueBlockName, TakesTheFirstFreeNumber)
{
    const hostsdk::testing::TestLock lock(doc);  // the lock the command holds in the host
    for (const QString& name : GetParam().existing)
        AddBlock(db, name);
    AcDbBlockTable* table = nullptr;
    ASSERT_EQ(db->getBlockTable(table, AcDb::kForWrite), Acad::eOk);
    // Starts as eNotApplicable, a value other than eOk, so the eOk check below proves the function
    // actually wrote the status.
    Acad::ErrorStatus status = Acad::eNotApplicable;
    AcDbBlockTableRecord* record = CommonMethods::CreateUniqueBlock(db, GetParam().base, table, &status);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(status, Acad::eOk);
    EXPECT_EQ(NameOf(record), GetParam().expected);
    EXPECT_TRUE(record->isWriteEnabled());
    EXPECT_TRUE(table->isWriteEnabled()) << "the caller still owns the table";
    record->close();
    table->close();
}

// With Rack_1 and Rack_3 present, suffix 1 is taken and 2 is free, giving Rack_2. With no blocks,
// the bare base is still numbered as Rack_1, and an empty base gives "_1". A block named "rack_1"
// blocks Rack_1, so names are compared without regard to case. The lambda names each instance
// after its case.
INSTANTIATE_TEST_SUITE_P(Cases, UniqueBlockName,
                         ::testing::ValuesIn(std::vector<UniqueNameCase>{
                             {"FillsTheGap", {"Rack_1", "Rack_3"}, "Rack", "Rack_2"},
                             {"NeverTheBareBase", {}, "Rack", "Rack_1"},
                             {"BareBaseTakenStillNumbered", {"Rack"}, "Rack", "Rack_1"},
                             {"EmptyBase", {}, "", "_1"},
                             {"HostComparesWithoutCase", {"rack_1"}, "Rack", "Rack_2"},
                             {"NonAscii", {"Bühne_1"}, "Bühne", "Bühne_2"},
                         }),
                         [](const auto& info) { return std::string(info.param.name); });

// A base name containing a character the host refuses in symbol names.
struct RefusedNameCase {
    const char* name;
    QString base;
};
void PrintTo(const RefusedNameCase& c, std::ostream* os) { *os << c.name; }

class RefusedBlockName : public BlankDrawingTest, public ::testing::WithParamInterface<RefusedNameCase> {};

// A model name with a character the host forbids: a clear null with its status,
// the table closed exactly once and no record left behind.
TEST_P(RefusedBlockName, FailsWithTheTableClosedOnce)
{
    const hostsdk::testing::TestLock lock(doc);  // the lock the command holds in the host
    // Counts block records before the call through a read-only pointer inside a lambda, so the
    // table is closed again before it is opened for write below. The count is compared at the end
    // to show that no record was added.
    const int blocksBefore = static_cast<int>([&] {
        AcDbObjectPointer<AcDbBlockTable> t(db->blockTableId(), AcDb::kForRead);
        return t->recordIds().size();
    }());
    AcDbBlockTable* table = nullptr;
    ASSERT_EQ(db->getBlockTable(table, AcDb::kForWrite), Acad::eOk);
    // Starts at eOk so the eInvalidSymbolTableName check shows that the failure overwrote it.
    Acad::ErrorStatus status = Acad::eOk;
    EXPECT_EQ(CommonMethods::CreateUniqueBlock(db, GetParam().base, table, &status), nullptr);
    EXPECT_EQ(status, Acad::eInvalidSymbolTableName);
    // The test never closes table itself. No open objects and no misuse afterwards show that the
    // function closed the table once and only once on failure.
    EXPECT_EQ(hostsdk::testing::openObjects(), 0) << "the table is closed by the failure";
    EXPECT_EQ(hostsdk::testing::misuseCount(), 0);
    AcDbObjectPointer<AcDbBlockTable> after(db->blockTableId(), AcDb::kForRead);
    EXPECT_EQ(static_cast<int>(after->recordIds().size()), blocksBefore);
}

// The same refusal through the overload that takes an OpenedObject holder. After the failure the
// holder must be empty, leaving it nothing to close.
TEST_P(RefusedBlockName, HolderFormEmptiesTheHolder)
{
    const hostsdk::testing::TestLock lock(doc);  // the lock the command holds in the host
    AcDbBlockTable* raw = nullptr;
    ASSERT_EQ(db->getBlockTable(raw, AcDb::kForWrite), Acad::eOk);
    // From here the holder owns the raw table pointer.
    DrawingScopes::OpenedObject<AcDbBlockTable> table(raw);
    EXPECT_EQ(CommonMethods::CreateUniqueBlock(db, GetParam().base, table), nullptr);
    EXPECT_FALSE(table) << "one owner: the holder no longer holds a closed table";
    EXPECT_EQ(hostsdk::testing::misuseCount(), 0);
}

// Slash, colon, pipe and backtick are each expected to fail with eInvalidSymbolTableName.
INSTANTIATE_TEST_SUITE_P(Cases, RefusedBlockName,
                         ::testing::ValuesIn(std::vector<RefusedNameCase>{
                             {"Slash", "Acme_MX/4"},
                             {"Colon", "Acme_A:B"},
                             {"Pipe", "A|B"},
                             {"Backtick", "A`B"},
                         }),
                         [](const auto& info) { return std::string(info.param.name); });

// A table open only for read cannot take a new record. The call fails with some status other than
// eOk and still closes the table, leaving no open objects.
TEST_F(BlankDrawingTest, CreateUniqueBlockOnATableOpenForReadFailsAndClosesIt)
{
    AcDbBlockTable* table = nullptr;
    ASSERT_EQ(db->getBlockTable(table, AcDb::kForRead), Acad::eOk);
    Acad::ErrorStatus status = Acad::eOk;
    EXPECT_EQ(CommonMethods::CreateUniqueBlock(db, "Rack", table, &status), nullptr);
    EXPECT_NE(status, Acad::eOk);
    EXPECT_EQ(hostsdk::testing::openObjects(), 0);
}

// ---------------------------------------------------------------- attributes from a definition

struct UpdateAttributesCase {
    const char* name;
    // Tags handed to UpdateAttributes.
    std::vector<std::wstring> tags;
    // Tags found on the reference afterwards, in iterator order.
    std::vector<std::wstring> expected;
};
void PrintTo(const UpdateAttributesCase& c, std::ostream* os) { *os << c.name; }

class UpdateAttributesTest : public BlankDrawingTest, public ::testing::WithParamInterface<UpdateAttributesCase> {};

// Inserts a reference that has no attributes and asks UpdateAttributes to add them for the listed
// tags. The reference is passed open for read and must come back write-enabled, still open until
// its pointer's scope ends.
TEST_P(UpdateAttributesTest, OneAttributePerListedDefinitionInDefinitionOrder)
{
    const hostsdk::testing::TestLock lock(doc);  // the lock the command holds in the host
    const BlockSpec spec = deviceBlock(hdmiInXlrOutDevice());
    const AcDbObjectId block = buildBlock(db, spec);
    // A bare reference: the attributes come only from UpdateAttributes.
    const AcDbObjectId referenceId = insertBlock(db, block, BlockSpec{}, AcGePoint3d(100, 50, 0));
    {
        AcDbObjectPointer<AcDbBlockReference> reference(referenceId, AcDb::kForRead);
        ASSERT_EQ(reference.openStatus(), Acad::eOk);
        EXPECT_EQ(CommonMethods::UpdateAttributes(GetParam().tags, reference.object(), nullptr, block), Acad::eOk);
        EXPECT_TRUE(reference->isWriteEnabled()) << "upgraded and left open for the caller";
    }
    // AttributeTags reopens the reference after the scope above has closed it, so it reads what
    // UpdateAttributes left behind.
    EXPECT_EQ(AttributeTags(referenceId), GetParam().expected);
}

// Output follows the definition's order, not the list's: POWER, LOCATION, SYSNAME yields SYSNAME,
// LOCATION, POWER. Tags must match exactly, so "sysname" and "SYS" add nothing, and neither does
// an absent tag. A tag that two definitions share, MODEL, adds two attributes.
INSTANTIATE_TEST_SUITE_P(
    Cases, UpdateAttributesTest,
    ::testing::ValuesIn(std::vector<UpdateAttributesCase>{
        {"TwoOfThree", {L"SYSNAME", L"LOCATION"}, {L"SYSNAME", L"LOCATION"}},
        {"DefinitionOrderNotListOrder", {L"POWER", L"LOCATION", L"SYSNAME"}, {L"SYSNAME", L"LOCATION", L"POWER"}},
        {"TagsAreCaseSensitive", {L"sysname"}, {}},
        {"WholeTagOnly", {L"SYS"}, {}},
        {"MissingTagGivesNothing", {L"RACKNAME"}, {}},
        {"SharedTagGivesTwo", {L"MODEL"}, {L"MODEL", L"MODEL"}},
    }),
    [](const auto& info) { return std::string(info.param.name); });

// The reference sits at (100,50,0), and the one SYSNAME attribute is expected at (100,53,0): its
// position comes from the definition through the reference's transform, not from the raw
// definition point. It must also carry the text "SW" and keep its locked position.
TEST_F(BlankDrawingTest, UpdateAttributesPlacesAttributesByTheBlockTransform)
{
    const hostsdk::testing::TestLock lock(doc);  // the lock the command holds in the host
    const BlockSpec spec = deviceBlock(hdmiInXlrOutDevice());
    const AcDbObjectId block = buildBlock(db, spec);
    const AcDbObjectId referenceId = insertBlock(db, block, BlockSpec{}, AcGePoint3d(100, 50, 0));
    {
        // Opened for write this time, so UpdateAttributes needs no upgrade.
        AcDbObjectPointer<AcDbBlockReference> reference(referenceId, AcDb::kForWrite);
        ASSERT_EQ(CommonMethods::UpdateAttributes({L"SYSNAME"}, reference.object(), nullptr, block), Acad::eOk);
    }
    AcDbObjectPointer<AcDbBlockReference> reference(referenceId, AcDb::kForRead);
    std::unique_ptr<AcDbObjectIterator> it(reference->attributeIterator());
    it->start();
    ASSERT_FALSE(it->done());
    AcDbObjectPointer<AcDbAttribute> attribute(it->objectId(), AcDb::kForRead);
    EXPECT_STREQ(attribute->textStringConst(), L"SW");
    EXPECT_TRUE(attribute->alignmentPoint().isEqualTo(AcGePoint3d(100, 53, 0)));
    EXPECT_TRUE(attribute->lockPositionInBlock());
}

// A null definition id cannot be opened. The call returns a status other than eOk, and the
// reference keeps no attributes. No lock is taken here.
TEST_F(BlankDrawingTest, UpdateAttributesWithAnUnopenableDefinitionChangesNothing)
{
    const BlockSpec spec = deviceBlock(hdmiInXlrOutDevice());
    const AcDbObjectId block = buildBlock(db, spec);
    const AcDbObjectId referenceId = insertBlock(db, block, BlockSpec{}, AcGePoint3d(0, 0, 0));
    {
        AcDbObjectPointer<AcDbBlockReference> reference(referenceId, AcDb::kForRead);
        EXPECT_NE(CommonMethods::UpdateAttributes({L"SYSNAME"}, reference.object(), nullptr, AcDbObjectId::kNull),
                  Acad::eOk);
    }
    EXPECT_TRUE(AttributeTags(referenceId).empty());
}

// ---------------------------------------------------------------- attribute makers and model space

TEST_F(BlankDrawingTest, AttributeAddIsCentredAndLocked)
{
    // AttributeAdd returns a definition that belongs to no database, so the unique_ptr deletes it
    // when the test ends.
    std::unique_ptr<AcDbAttributeDefinition> d(
        CommonMethods::AttributeAdd(AcGePoint3d(0, 3, 0), "Missing_Layer", "SYSNAME", "Grüße", 2.5, true));
    EXPECT_STREQ(d->tagConst(), L"SYSNAME");
    EXPECT_STREQ(d->textStringConst(), L"Grüße");
    // Centred text is checked through the alignment point, which is the given position (0,3,0).
    // The final true argument shows up as an invisible definition.
    EXPECT_EQ(d->horizontalMode(), AcDb::kTextCenter);
    EXPECT_TRUE(d->alignmentPoint().isEqualTo(AcGePoint3d(0, 3, 0)));
    EXPECT_DOUBLE_EQ(d->height(), 2.5);
    EXPECT_TRUE(d->isInvisible());
    EXPECT_TRUE(d->lockPositionInBlock());
    EXPECT_FALSE(d->isConstant());
    // No layer named Missing_Layer exists, so the definition stays on layer "0" and no error is
    // raised.
    EXPECT_EQ(d->layerName(), L"0") << "an unknown layer leaves the default layer";
}

// Creates the PatchConn layer first, under the lock, so that AttributeAddRight can put the
// definition on it. Unlike AttributeAdd, the right-aligned form leaves the position unlocked, and
// false gives a visible definition.
TEST_F(BlankDrawingTest, AttributeAddRightIsRightAlignedAndNotLocked)
{
    const hostsdk::testing::TestLock lock(doc);  // the lock the command holds in the host
    {
        AcDbLayerTable* layers = nullptr;
        ASSERT_EQ(db->getLayerTable(layers, AcDb::kForWrite), Acad::eOk);
        auto* record = new AcDbLayerTableRecord();
        record->setName(L"PatchConn");
        ASSERT_EQ(layers->add(record), Acad::eOk);
        record->close();
        layers->close();
    }
    std::unique_ptr<AcDbAttributeDefinition> d(
        CommonMethods::AttributeAddRight(AcGePoint3d(-9.1, -4, 0), "PatchConn", "TYPE", "RJ45", 1.5, false));
    EXPECT_EQ(d->horizontalMode(), AcDb::kTextRight);
    EXPECT_FALSE(d->lockPositionInBlock());
    EXPECT_FALSE(d->isInvisible());
    EXPECT_EQ(d->layerName(), L"PatchConn");
}

TEST_F(BlankDrawingTest, AttributeAddRefusesTextThatIsNotUtf8)
{
    // A lone lead byte is an incomplete UTF-8 sequence, so the text conversion throws
    // std::range_error out of AttributeAdd.
    EXPECT_THROW(CommonMethods::AttributeAdd(AcGePoint3d(), "Comment", "TAG", std::string("\xC3", 1), 2, false),
                 std::range_error);
}

// Opens the model space record in the requested mode, and the caller closes it. With a null
// database the call reports a status other than eOk and leaves the output pointer null.
TEST_F(BlankDrawingTest, GetModelSpaceOpensTheModelSpaceRecord)
{
    AcDbBlockTableRecord* space = nullptr;
    ASSERT_EQ(CommonMethods::GetModelSpace(space, db, AcDb::kForRead), Acad::eOk);
    ASSERT_NE(space, nullptr);
    EXPECT_EQ(NameOf(space), "*Model_Space");
    space->close();

    AcDbBlockTableRecord* none = nullptr;
    EXPECT_NE(CommonMethods::GetModelSpace(none, nullptr, AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(none, nullptr);
}

// ---------------------------------------------------------------- connector-end text

struct XDataStringCase {
    const char* name;
    // Six connector values; the expected strings below show which position lands in which field.
    ConnectorInfo info;
    std::wstring expected;
};
void PrintTo(const XDataStringCase& c, std::ostream* os) { *os << c.name; }

// Plain TestWithParam: building the string needs no drawing.
class MakeXDataStringTest : public ::testing::TestWithParam<XDataStringCase> {};

TEST_P(MakeXDataStringTest, NameConnectorPortEmptyLocationModel)
{
    EXPECT_EQ(CommonMethods::MakeXDataString(GetParam().info).wstring(), GetParam().expected);
}

// From the values A, B, C, D, E, layer: the first, third and fourth come first, then an empty
// field, then the second and fifth, all joined by '|'. The sixth is left out, giving "A|C|D||B|E".
// With all values empty, the result is five bare separators.
INSTANTIATE_TEST_SUITE_P(
    Cases, MakeXDataStringTest,
    ::testing::ValuesIn(std::vector<XDataStringCase>{
        {"FieldOrder", {L"A", L"B", L"C", L"D", L"E", L"layer"}, L"A|C|D||B|E"},
        {"AllEmpty", {}, L"|||||"},
        {"Panel", {L"P1", L"Rack 1", L"BNC", L"12", L"Panel", L""}, L"P1|BNC|12||Rack 1|Panel"},
        {"NonAscii", {L"Bühne", L"Saal", L"HDMI", L"Ein 01", L"Ω-1", L""}, L"Bühne|HDMI|Ein 01||Saal|Ω-1"},
    }),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- conversions

struct Utf8Case {
    const char* name;
    std::string bytes;
    std::wstring expected;
    // When true the conversion must throw, and expected is ignored.
    bool throws;
};
void PrintTo(const Utf8Case& c, std::ostream* os) { *os << c.name; }

class Utf8ToWstringTest : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8ToWstringTest, DecodesToUtf16UnitsOrThrows)
{
    if (GetParam().throws) {
        EXPECT_THROW(CommonMethods::Utf8ToWstring(GetParam().bytes), std::range_error);
    } else {
        EXPECT_EQ(CommonMethods::Utf8ToWstring(GetParam().bytes), GetParam().expected);
    }
}

// Valid one- to four-byte sequences decode, and the four-byte case is expected as two surrogate
// units. Each malformed form must throw: a lone continuation byte, a cut-off sequence, an overlong
// form, an encoded surrogate, a value above the Unicode range, and a single Latin-1 byte among
// ASCII.
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8ToWstringTest,
    ::testing::ValuesIn(std::vector<Utf8Case>{
        {"Empty", "", L"", false},
        {"Ascii", "HDMI In", L"HDMI In", false},
        {"TwoByte", "\xC3\x84", std::wstring(1, 0xC4), false},
        {"ThreeByte", "\xE2\x82\xAC", std::wstring(1, 0x20AC), false},
        {"FourByteBecomesSurrogatePair", "\xF0\x9F\x98\x80", std::wstring{wchar_t(0xD83D), wchar_t(0xDE00)}, false},
        {"LoneContinuation", "\x80", L"", true},
        {"Truncated", "A\xC3", L"", true},
        {"Overlong", "\xC0\xAF", L"", true},
        {"EncodedSurrogate", "\xED\xA0\x80", L"", true},
        {"AboveUnicode", "\xF4\x90\x80\x80", L"", true},
        {"Latin1Byte", "M\xFC" "ller", L"", true},
    }),
    [](const auto& info) { return std::string(info.param.name); });

// QString stores UTF-16, and each unit becomes one wchar_t: "A", ä and U+1F600 give four units,
// the last two being the surrogate pair.
TEST(Conversions, QStringUnitsWidenOneByOne)
{
    const QString text = QString::fromUtf8("A\xC3\xA4\xF0\x9F\x98\x80");  // A, ä, U+1F600
    const AcString wide = CommonMethods::formatQStringToAcString(text);
    ASSERT_EQ(wide.length(), 4);
    EXPECT_EQ(wide.getAt(0), L'A');
    EXPECT_EQ(wide.getAt(1), wchar_t(0xE4));
    EXPECT_EQ(wide.getAt(2), wchar_t(0xD83D));
    EXPECT_EQ(wide.getAt(3), wchar_t(0xDE00));
    // Surrogates are not scalar values: the UTF-8 encoder refuses them.
    EXPECT_THROW(CommonMethods::AcStringToStdString(wide), std::range_error);
}

// Pieces are appended with nothing between them, and an empty list gives an empty AcString.
TEST(Conversions, ListsConcatenateWithoutSeparator)
{
    EXPECT_EQ(CommonMethods::formatStringToAcString({"Rack", " 1", "ä"}).wstring(), L"Rack 1ä");
    EXPECT_TRUE(CommonMethods::formatStringToAcString({}).isEmpty());
}

// The buffer holds the units plus a terminating zero, so an empty string gives a single 0.
TEST(Conversions, WCharBufferEndsWithZero)
{
    EXPECT_EQ(CommonMethods::QStringToWCharBuffer(""), std::vector<wchar_t>{0});
    EXPECT_EQ(CommonMethods::QStringToWCharBuffer("ab"), (std::vector<wchar_t>{L'a', L'b', 0}));
}

struct ToUtf8Case {
    const char* name;
    std::wstring wide;
    std::string expected;
    bool throws;
};
void PrintTo(const ToUtf8Case& c, std::ostream* os) { *os << c.name; }

class AcStringToStdStringTest : public ::testing::TestWithParam<ToUtf8Case> {};

TEST_P(AcStringToStdStringTest, EncodesScalarValuesOrThrows)
{
    if (GetParam().throws) {
        EXPECT_THROW(CommonMethods::AcStringToStdString(AcString(GetParam().wide)), std::range_error);
    } else {
        EXPECT_EQ(CommonMethods::AcStringToStdString(AcString(GetParam().wide)), GetParam().expected);
    }
}

// Text is encoded to UTF-8 byte for byte, for example € as three bytes. A lone surrogate or a
// value past the Unicode range must throw.
INSTANTIATE_TEST_SUITE_P(
    Cases, AcStringToStdStringTest,
    ::testing::ValuesIn(std::vector<ToUtf8Case>{
        {"Empty", L"", "", false},
        {"Mixed", L"Grüße €", "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC", false},
        {"ScalarAboveBmp", std::wstring(1, wchar_t(0x1F600)), "\xF0\x9F\x98\x80", false},
        {"LoneSurrogate", std::wstring(1, wchar_t(0xDC00)), "", true},
        {"AboveUnicode", std::wstring(1, wchar_t(0x110000)), "", true},
    }),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- selections

namespace {

// Ids of the entities that MakeScene draws, passed to every selection case.
struct Scene {
    std::vector<AcDbObjectId> blocks;
    std::vector<AcDbObjectId> lines;
};

// Draws two references of the device block, at x=0 and x=100, and five vertical lines at x=300 to
// 304, each 10 units high. A window from (299,-1) to (305,11) therefore encloses exactly the five
// lines and neither block.
Scene MakeScene(AcDbDatabase* db)
{
    Scene s;
    const BlockSpec spec = deviceBlock(hdmiInXlrOutDevice());
    const AcDbObjectId block = buildBlock(db, spec);
    s.blocks.push_back(insertBlock(db, block, spec, AcGePoint3d(0, 0, 0)));
    s.blocks.push_back(insertBlock(db, block, spec, AcGePoint3d(100, 0, 0)));
    for (int i = 0; i < 5; ++i)
        s.lines.push_back(addLine(db, AcGePoint3d(300 + i, 0, 0), AcGePoint3d(300 + i, 10, 0)));
    return s;
}

}  // namespace

struct SelectionCase {
    const char* name;
    // Scripts the user's answers before the selection runs.
    std::function<void(hostsdk::ScriptedInput&, const Scene&)> answer;
    std::function<std::vector<AcDbObjectId>()> select;
    // Builds the expected ids from the scene, since ids exist only after MakeScene.
    std::function<std::vector<AcDbObjectId>(const Scene&)> expected;
    QString message;  // expected on the command line ("" for none)
};
void PrintTo(const SelectionCase& c, std::ostream* os) { *os << c.name; }

class SelectionTest : public BlankDrawingTest, public ::testing::WithParamInterface<SelectionCase> {};

// The transcript is cleared after the scene is built, so only the selection's own output is
// checked. Each known message must appear exactly when it is the case's message, and "" matches
// none. Afterwards no selection set may remain live and no scripted answer may remain unused.
TEST_P(SelectionTest, AnswersAndMessages)
{
    const Scene scene = MakeScene(db);
    hostsdk::testing::clearTranscript();
    hostsdk::testing::CapturedInputFailures failures;
    GetParam().answer(input(), scene);
    EXPECT_EQ(GetParam().select(), GetParam().expected(scene));
    const QString text = transcript();
    for (const char* message : {"\nNothing selected.\n", "\nPlease select only one BlockReference.\n",
                                "\nFailed to get ObjectId.\n", "\nNo polylines selected.\n",
                                "\nNo objects selected.\n"}) {
        EXPECT_EQ(text.contains(message), GetParam().message == message) << qPrintable(text);
    }
    EXPECT_EQ(hostsdk::testing::liveSelectionSets(), 0);
    EXPECT_EQ(input().pending(), 0) << "each selection asks exactly as often as answered";
}

namespace {
// Gives SelectSingleBlockReference the same vector shape as the other selectors. A null id becomes
// an empty vector.
std::vector<AcDbObjectId> Single()
{
    const AcDbObjectId id = CommonMethods::SelectSingleBlockReference();
    return id.isNull() ? std::vector<AcDbObjectId>{} : std::vector<AcDbObjectId>{id};
}
// Expected result for cases that select nothing.
std::vector<AcDbObjectId> None(const Scene&) { return {}; }
}  // namespace

// Picking both blocks in single mode is refused with its own message, while picking a line is
// filtered out and reads as nothing selected. Multiple selection keeps pick order, blocks[1] then
// blocks[0], until Enter. The window around the five lines returns them all as objects, but yields
// nothing selected as polylines.
INSTANTIATE_TEST_SUITE_P(
    Cases, SelectionTest,
    ::testing::ValuesIn(std::vector<SelectionCase>{
        {"SinglePick", [](auto& in, const Scene& s) { in.pick(s.blocks[1]); }, Single,
         [](const Scene& s) { return std::vector<AcDbObjectId>{s.blocks[1]}; }, ""},
        {"SingleEscape", [](auto& in, const Scene&) { in.escape(); }, Single, None, "\nNothing selected.\n"},
        {"SinglePickOfTwo", [](auto& in, const Scene& s) { in.pick(s.blocks); }, Single, None,
         "\nPlease select only one BlockReference.\n"},
        {"SinglePickFilteredOut", [](auto& in, const Scene& s) { in.pick(s.lines[0]); }, Single, None,
         "\nNothing selected.\n"},
        {"MultipleBlocksUntilEnter",
         [](auto& in, const Scene& s) { in.pick(s.blocks[1]).pick(s.blocks[0]).enter(); },
         CommonMethods::SelectMultipleBlockReferences,
         [](const Scene& s) { return std::vector<AcDbObjectId>{s.blocks[1], s.blocks[0]}; }, ""},
        {"MultipleBlocksEscape", [](auto& in, const Scene&) { in.escape(); },
         CommonMethods::SelectMultipleBlockReferences, None, "\nNothing selected.\n"},
        {"ObjectsWindowAroundFive",
         [](auto& in, const Scene&) { in.window(AcGePoint3d(299, -1, 0), AcGePoint3d(305, 11, 0)); },
         CommonMethods::SelectMultipleObjects, [](const Scene& s) { return s.lines; }, ""},
        {"ObjectsEscape", [](auto& in, const Scene&) { in.escape(); }, CommonMethods::SelectMultipleObjects, None,
         "\nNothing selected.\n"},
        {"PolylinesWindowWithoutPolylines",
         [](auto& in, const Scene&) { in.window(AcGePoint3d(299, -1, 0), AcGePoint3d(305, 11, 0)); },
         CommonMethods::SelectMultiplePolylines, None, "\nNothing selected.\n"},
        {"ReferencePolylineEscape", [](auto& in, const Scene&) { in.escape(); }, CommonMethods::SelectSinglePolyline,
         None, "\nNothing selected.\n"},
    }),
    [](const auto& info) { return std::string(info.param.name); });

// Puts a two-vertex polyline in model space, scripts a pick of it and expects it back as a
// one-element vector, after the reference polyline prompt is shown.
TEST_F(BlankDrawingTest, SelectSinglePolylineReturnsThePickedPolyline)
{
    const hostsdk::testing::TestLock lock(doc);  // the lock the command holds in the host
    AcDbObjectId polylineId;
    {
        AcDbBlockTableRecord* space = nullptr;
        ASSERT_EQ(CommonMethods::GetModelSpace(space, db, AcDb::kForWrite), Acad::eOk);
        auto* polyline = new AcDbPolyline();
        polyline->addVertexAt(0, AcGePoint2d(0, 0));
        polyline->addVertexAt(1, AcGePoint2d(10, 0));
        // After appendAcDbEntity the database owns the polyline, so it is closed, not deleted,
        // before model space is closed.
        ASSERT_EQ(space->appendAcDbEntity(polylineId, polyline), Acad::eOk);
        polyline->close();
        space->close();
    }
    input().pick(polylineId);
    EXPECT_EQ(CommonMethods::SelectSinglePolyline(), std::vector<AcDbObjectId>{polylineId});
    EXPECT_TRUE(transcript().contains("\nSelect the reference polyline"));
}

// Besides the returned id and the prompt text, checks the selection mode string recorded for the
// last prompt.
TEST_F(BlankDrawingTest, SelectSingleBlockReferenceShowsItsPrompt)
{
    const Scene scene = MakeScene(db);
    input().pick(scene.blocks[0]);
    EXPECT_EQ(CommonMethods::SelectSingleBlockReference(), scene.blocks[0]);
    EXPECT_TRUE(transcript().contains("\nSelect a block reference"));
    const auto& log = hostsdk::promptLog();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().selectionMode, "_+.:S:$");
}

}  // namespace test_CommonMethods
