// Rack renames reach block and cable locations through one rule: only a rack
// position ("<rack>, Unit N, FRONT|REAR|SIDE") whose rack is the old name as a
// whole changes, and only in its rack's part.
#include "Classes/Attributes/CommonMethods.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace test_location_names {

namespace {

struct LocationCase {
    const char* name;
    const char* location;
    const char* oldName;
    const char* newName;
    bool renamed;
    const char* result;
};

void PrintTo(const LocationCase& c, std::ostream* os) { *os << c.name; }

class ReplaceLocationNameTest : public ::testing::TestWithParam<LocationCase> {};

TEST_P(ReplaceLocationNameTest, Rule)
{
    const LocationCase& c = GetParam();
    QString out = QStringLiteral("untouched");
    EXPECT_EQ(CommonMethods::ReplaceLocationName(QString::fromUtf8(c.location), QString::fromUtf8(c.oldName),
                                                 QString::fromUtf8(c.newName), out),
              c.renamed);
    EXPECT_EQ(out, c.renamed ? QString::fromUtf8(c.result) : QStringLiteral("untouched"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReplaceLocationNameTest,
    ::testing::Values(
        LocationCase{"RackPlacement", "R1, Unit 3, FRONT", "R1", "Main", true, "Main, Unit 3, FRONT"},
        LocationCase{"RackNameWithABlank", "R1 Hall, Unit 3, REAR", "R1 Hall", "Stage", true, "Stage, Unit 3, REAR"},
        LocationCase{"OtherRackBeginningWithTheName", "R1 Hall, Unit 3, REAR", "R1", "RX", false, ""},
        LocationCase{"LongerNameUntouched", "R10, Unit 1, FRONT", "R1", "Main", false, ""},
        LocationCase{"ViewWordNotAsPlacementWritesIt", "R1, Unit 3, Front", "R1", "Main", false, ""},
        LocationCase{"NameAlone", "Hall", "Hall", "Studio", false, ""},
        LocationCase{"FollowedByBlank", "Hall 2", "Hall", "Studio", false, ""},
        LocationCase{"EveryWholeOccurrence", "Hall/Hall", "Hall", "Studio", false, ""},
        LocationCase{"NotAtTheStart", "Old Hall", "Hall", "Studio", false, ""},
        LocationCase{"InnerPartOfAWord", "Hall, Hallway", "Hall", "Studio", false, ""},
        LocationCase{"CaseSensitive", "r1, Unit 2, FRONT", "R1", "Main", false, ""},
        LocationCase{"EmptyOldName", ", Unit 2, FRONT", "", "Studio", false, ""},
        LocationCase{"NonAscii", "Bühne 1, Unit 2", "Bühne 1", "Saal", false, ""},
        LocationCase{"NonAsciiRack", "Bühne 1, Unit 2, SIDE", "Bühne 1", "Saal", true,
                     "Saal, Unit 2, SIDE"}),
    [](const ::testing::TestParamInfo<LocationCase>& info) { return std::string(info.param.name); });

// A rack location as rack placement writes it: the rename reaches the rack's
// name only, never the unit number or the view word, whatever the rack is called.
INSTANTIATE_TEST_SUITE_P(
    RackLocations, ReplaceLocationNameTest,
    ::testing::Values(
        LocationCase{"NumberedRack", "1, Unit 1, FRONT", "1", "2", true, "2, Unit 1, FRONT"},
        LocationCase{"NumberedRackOtherUnit", "1, Unit 12, REAR", "1", "2", true, "2, Unit 12, REAR"},
        LocationCase{"RackCalledUnit", "Unit, Unit 3, SIDE", "Unit", "Shelf", true, "Shelf, Unit 3, SIDE"},
        LocationCase{"RackCalledFront", "FRONT, Unit 2, FRONT", "FRONT", "Main", true, "Main, Unit 2, FRONT"},
        LocationCase{"RackCalledRear", "REAR, Unit 2, REAR", "REAR", "Back", true, "Back, Unit 2, REAR"},
        LocationCase{"RackNameRepeated", "Hall/Hall, Unit 4, FRONT", "Hall", "Studio", false, ""},
        LocationCase{"OtherRackUntouched", "R10, Unit 1, FRONT", "R1", "Main", false, ""},
        LocationCase{"NameOnlyInTheUnitPart", "R1, Unit 1, FRONT", "Unit", "Shelf", false, ""},
        LocationCase{"ViewWordIsNoRackName", "R1, Unit 1, FRONT", "FRONT", "Main", false, ""}),
    [](const ::testing::TestParamInfo<LocationCase>& info) { return std::string(info.param.name); });

TEST(WideToQString, ReadsWidenedCodeUnitsAndWholeCodePoints)
{
    const QString text = QString::fromUtf8("Gerät \xF0\x9F\x8E\xA4");  // a non-BMP character
    const AcString written = CommonMethods::formatQStringToAcString(text);
    EXPECT_EQ(CommonMethods::WideToQString(written.wstring()), text);
    EXPECT_EQ(CommonMethods::WideToQString(std::wstring(L"Ger\u00e4t \U0001F3A4")), text);
    EXPECT_EQ(CommonMethods::WideToQString(static_cast<const ACHAR*>(nullptr)), QString());
}

// Shared texts read as WideToQString reads the same characters, whatever they
// hold; texts read alike share one copy, and reading one never changes another
// handed out before.
TEST(SharedTexts, ReadAsWideToQStringAndShareEqualTexts)
{
    const std::vector<std::wstring> texts{L"Hall",        L"",      L"Out 01", L"Hall",      L"Ger\u00e4t \U0001F3A4",
                                          L"Hall 2",      L"Out 01", L"H",     std::wstring(40, L'x')};
    CommonMethods::SharedTexts shared;
    std::vector<QString> read;
    for (const std::wstring& text : texts) {
        read.push_back(shared.Get(text));
        EXPECT_EQ(read.back(), CommonMethods::WideToQString(text));
    }
    for (size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(read[i], CommonMethods::WideToQString(texts[i])) << i;  // none changed by a later reading
    EXPECT_EQ(read[0].constData(), read[3].constData());
    EXPECT_EQ(read[2].constData(), read[6].constData());
}

// The order key of two texts never contradicts QString's ordering; it ties only
// where the first eight code units are alike.
struct OrderKeyCase {
    const char* name;
    QString a, b;
};
void PrintTo(const OrderKeyCase& c, std::ostream* os) { *os << c.name; }

class OrderKeyTest : public ::testing::TestWithParam<OrderKeyCase> {};

TEST_P(OrderKeyTest, AgreesWithTheTextsOrder)
{
    const OrderKeyCase& c = GetParam();
    const auto a = CommonMethods::OrderKey(c.a);
    const auto b = CommonMethods::OrderKey(c.b);
    if (a != b)
        EXPECT_EQ(a < b, c.a < c.b);
    else
        EXPECT_EQ(c.a.left(8), c.b.left(8));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, OrderKeyTest,
    ::testing::Values(OrderKeyCase{"Digits", "D00009", "D0001"}, OrderKeyCase{"PrefixFirst", "K1", "K10"},
                      OrderKeyCase{"EmptyFirst", "", "A"}, OrderKeyCase{"CaseByCodeUnit", "Z", "a"},
                      OrderKeyCase{"BeyondEightUnits", "Rack-Position-2", "Rack-Position-10"},
                      OrderKeyCase{"SurrogateBelowHighBasicPlane", QString::fromUtf8("\xF0\x9F\x98\x80"),
                                   QString::fromUtf8("\xEF\xBC\xA1")},
                      OrderKeyCase{"ZeroUnitInside", QString("A") + QChar(0) + "B", "A"},
                      OrderKeyCase{"Equal", "K00001", "K00001"}),
    [](const ::testing::TestParamInfo<OrderKeyCase>& info) { return std::string(info.param.name); });

// A list that has grown large grows on into memory of its own making: every
// item arrives whole and in order across the growths, and an item whose
// texts share memory with a copy kept elsewhere still shares it.
TEST(LargeLists, GrowWithEveryItemWholeAndInOrder)
{
    struct Big {
        std::vector<char> bytes = std::vector<char>(100);
        std::array<int, 16384> numbers{};
        QString text;
    };
    QList<Big> list;
    QList<QString> texts;
    constexpr int kItems = 700;  // 45 MB: grown by hand from 1 MB on, to 32 MB at once
    for (int i = 0; i < kItems; ++i) {
        Big item;
        item.bytes[99] = static_cast<char>(i);
        item.numbers.front() = i;
        item.numbers.back() = -i;
        item.text = QStringLiteral("item %1").arg(i);
        texts.append(item.text);
        CommonMethods::AppendToLargeList(list, std::move(item));
    }
    ASSERT_EQ(list.size(), kItems);
    EXPECT_GE(list.capacity(), kItems);
    for (int i = 0; i < kItems; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(list[i].bytes.size(), 100u);
        EXPECT_EQ(list[i].bytes[99], static_cast<char>(i));
        EXPECT_EQ(list[i].numbers.front(), i);
        EXPECT_EQ(list[i].numbers.back(), -i);
        EXPECT_EQ(list[i].text, QStringLiteral("item %1").arg(i));
        EXPECT_TRUE(list[i].text.isSharedWith(texts[i]));
    }
}

// Keys whose hashes agree, wholly or in the bits that pick a slot, are still
// told apart, and every key is found under its first index after the table
// has grown many times over.
TEST(IndexTables, FindEachKeyUnderItsFirstIndexWhateverTheHashes)
{
    const struct {
        const char* name;
        uint32_t (*hash)(const QString&);
    } cases[] = {
        {"text hash", [](const QString& key) { return static_cast<uint32_t>(qHash(key)); }},
        {"one hash for all", [](const QString&) { return uint32_t{7}; }},
        {"same low bits", [](const QString& key) { return static_cast<uint32_t>(qHash(key)) << 20; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every key twice, the second time further on: 3,000 keys, 6,000 entries.
        const int keys = std::string_view(c.name) == "text hash" ? 3000 : 600;
        std::vector<QString> entries;
        for (int round = 0; round < 2; ++round) {
            for (int k = 0; k < keys; ++k)
                entries.push_back(QStringLiteral("key %1").arg(k));
        }
        CommonMethods::IndexTable table;
        for (size_t i = 0; i < entries.size(); ++i) {
            const size_t found = table.FindOrAdd(c.hash(entries[i]), i,
                                                 [&](size_t at) { return entries[at] == entries[i]; });
            ASSERT_EQ(found, i < static_cast<size_t>(keys) ? i : i - keys) << entries[i].toStdString();
        }
    }
}

}  // namespace

}  // namespace test_location_names
