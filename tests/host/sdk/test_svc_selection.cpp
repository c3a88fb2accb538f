// acedSSGet and the selection sets: modes, filters, windows, Escape, nothing
// selected, and the count of sets not freed.
#include "svc_fixture.h"

#include <functional>
#include <map>

namespace test_svc_selection {

using namespace svctest;

namespace {

// Model space of every case: two lines, a circle, a block reference and a
// polyline, known by a letter.
//   A line (0,0)-(10,0)      B line (20,20)-(30,30)     C circle (50,50) r 5
//   R reference of a block with a line (0,0)-(4,4), at (100,100)
//   P polyline (0,40)-(10,40)
class Selection : public SvcTest {
public:
    void SetUp() override
    {
        SvcTest::SetUp();
        ids['A'] = addLine({0, 0, 0}, {10, 0, 0});
        ids['B'] = addLine({20, 20, 0}, {30, 30, 0});
        ids['C'] = addCircle({50, 50, 0}, 5);
        ids['R'] = add(new AcDbBlockReference({100, 100, 0}, makeBlock()));
        auto* pl = new AcDbPolyline();
        pl->addVertexAt(0, {0, 40});
        pl->addVertexAt(1, {10, 40});
        ids['P'] = add(pl);
    }

    AcDbObjectId makeBlock()
    {
        const ht::TestLock lock(doc);
        AcDbBlockTable* bt = nullptr;
        EXPECT_EQ(db->getBlockTable(bt, AcDb::kForWrite), Acad::eOk);
        auto* rec = new AcDbBlockTableRecord();
        rec->setName(L"Device_1");
        AcDbObjectId id;
        EXPECT_EQ(bt->add(id, rec), Acad::eOk);
        auto* line = new AcDbLine({0, 0, 0}, {4, 4, 0});
        EXPECT_EQ(rec->appendAcDbEntity(line), Acad::eOk);
        line->close();
        rec->close();
        bt->close();
        return id;
    }

    // The letters of the entities in a set, in set order.
    std::string letters(const ads_name ss)
    {
        std::string out;
        for (const AcDbObjectId& id : setIds(ss))
            for (const auto& [k, v] : ids)
                if (v == id) out += k;
        return out;
    }

    std::map<char, AcDbObjectId> ids;
};

// One filter item of group 0 (as the plug-in builds it).
struct Filter {
    explicit Filter(const wchar_t* names, short type = 0)
    {
        rb.rbnext = nullptr;
        rb.restype = type;
        rb.resval.rstring = const_cast<wchar_t*>(names);
    }
    resbuf rb;
};

const ACHAR* const blockPrompt[2] = {L"\nSelect a block reference", nullptr};

struct SelCase {
    const char* name;
    std::function<void(Selection&)> answers;  // queues the answers
    const wchar_t* mode;
    const void* pt1;
    const void* pt2;
    const wchar_t* filter;  // null: none
    int rc;
    std::string selected;  // letters in set order
};

const ads_point crossA = {5, -1, 0}, crossB = {25, 25, 0};
const ads_point missA = {200, 200, 0}, missB = {210, 210, 0};
const ads_point circleCornerA = {54, 54, 0}, circleCornerB = {60, 60, 0};

class SelectionCases : public Selection, public ::testing::WithParamInterface<SelCase> {};

TEST_P(SelectionCases, GiveTheExpectedResultAndSet)
{
    const SelCase& c = GetParam();
    c.answers(*this);
    std::unique_ptr<Filter> filter(c.filter ? new Filter(c.filter) : nullptr);
    ads_name ss = {0, 0};
    EXPECT_EQ(acedSSGet(c.mode, c.pt1, c.pt2, filter ? &filter->rb : nullptr, ss), c.rc);
    if (c.rc == RTNORM) {
        EXPECT_EQ(letters(ss), c.selected);
        EXPECT_EQ(ht::liveSelectionSets(), 1);
        EXPECT_EQ(acedSSFree(ss), RTNORM);
    }
    EXPECT_EQ(ht::liveSelectionSets(), 0);
    EXPECT_EQ(ht::input().pending(), 0) << "answers left over";
}

auto pick(std::string letters)
{
    return [letters](Selection& t) {
        std::vector<AcDbObjectId> v;
        for (char l : letters) v.push_back(t.ids[l]);
        t.input().pick(v);
    };
}

const SelCase selCases[] = {
    {"SinglePickMatchesFilter", pick("R"), L"_+.:S:$", blockPrompt, nullptr, L"INSERT", RTNORM, "R"},
    {"SinglePickFilterMismatch", pick("A"), L"_+.:S:$", blockPrompt, nullptr, L"INSERT", RTERROR, ""},
    {"SinglePickFilterWithoutCase", pick("P"), L"_+.:S:$", blockPrompt, nullptr, L"lwpolyline", RTNORM, "P"},
    {"SinglePickEscape", [](Selection& t) { t.input().escape(); }, L"_+.:S:$", blockPrompt, nullptr, L"INSERT", RTCAN, ""},
    {"SinglePickEnter", [](Selection& t) { t.input().enter(); }, L"_+.:S:$", blockPrompt, nullptr, L"INSERT", RTERROR, ""},
    {"OnePassPick", pick("B"), L"_:S", nullptr, nullptr, nullptr, RTNORM, "B"},
    {"OnePassWindowInside", [](Selection& t) { t.input().window({-1, -1, 0}, {25, 25, 0}); }, L"_:S", nullptr, nullptr,
     nullptr, RTNORM, "A"},
    {"OnePassCrossingWindow", [](Selection& t) { t.input().crossing({-1, -1, 0}, {25, 25, 0}); }, L"_:S", nullptr,
     nullptr, nullptr, RTNORM, "AB"},
    {"OnePassWindowFiltered", [](Selection& t) { t.input().crossing({-1, -1, 0}, {12, 45, 0}); }, L"_:S", nullptr,
     nullptr, L"LWPOLYLINE", RTNORM, "P"},
    {"CrossingIsGeometric", [](Selection&) {}, L"_C", crossA, crossB, nullptr, RTNORM, "AB"},
    {"CrossingFiltered", [](Selection&) {}, L"_C", crossA, crossB, L"CIRCLE", RTERROR, ""},
    {"CrossingMissesEverything", [](Selection&) {}, L"_C", missA, missB, nullptr, RTERROR, ""},
    // The rule is the extents box: touching the circle's box is enough.
    {"CrossingTouchesExtentsBox", [](Selection&) {}, L"_C", circleCornerA, circleCornerB, nullptr, RTNORM, "C"},
    {"CrossingBlockReference", [](Selection&) {}, L"_C", circleCornerA, missB, L"INSERT", RTNORM, "R"},
    {"StandardPicksAndWindowsUntilEnter",
     [](Selection& t) {
         pick("C")(t);
         t.input().crossing({-1, -1, 0}, {1, 1, 0}).pick(t.ids['C']).enter();
     },
     nullptr, nullptr, nullptr, nullptr, RTNORM, "CA"},
    {"StandardEmptyStringMode", [](Selection& t) { pick("BA")(t); t.input().enter(); }, L"", nullptr, nullptr,
     L"LINE", RTNORM, "BA"},
    {"StandardEnterAtOnce", [](Selection& t) { t.input().enter(); }, nullptr, nullptr, nullptr, nullptr, RTERROR, ""},
    {"StandardEscapeDropsPicks", [](Selection& t) { pick("A")(t); t.input().escape(); }, nullptr, nullptr, nullptr,
     nullptr, RTCAN, ""},
    {"StandardNothingMatches", [](Selection& t) { pick("AB")(t); t.input().enter(); }, nullptr, nullptr, nullptr,
     L"INSERT", RTERROR, ""},
    {"SeveralNamesInOneFilter", [](Selection& t) { pick("ACRP")(t); t.input().enter(); }, nullptr, nullptr, nullptr,
     L"circle,Insert", RTNORM, "CR"},
    {"WildcardFilter", [](Selection& t) { pick("ACRP")(t); t.input().enter(); }, nullptr, nullptr, nullptr,
     L"*POLYLINE", RTNORM, "P"},
    {"AllEntities", [](Selection&) {}, L"_X", nullptr, nullptr, L"LINE", RTNORM, "AB"},
};
INSTANTIATE_TEST_SUITE_P(Cases, SelectionCases, ::testing::ValuesIn(selCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Selection, SinglePickPrintsTheGivenPrompt)
{
    input().pick(ids['R']);
    Filter f(L"INSERT");
    ads_name ss;
    ASSERT_EQ(acedSSGet(L"_+.:S:$", blockPrompt, nullptr, &f.rb, ss), RTNORM);
    acedSSFree(ss);
    EXPECT_EQ(ht::transcript(), QStringLiteral("\nSelect a block reference"));
    ASSERT_EQ(hostsdk::promptLog().size(), 1u);
    EXPECT_EQ(hostsdk::promptLog()[0].kind, hostsdk::InputRequest::Kind::Selection);
    EXPECT_EQ(hostsdk::promptLog()[0].selectionMode, QStringLiteral("_+.:S:$"));
}

TEST_F(Selection, FilterBuiltWithRtdxf0)
{
    resbuf* filter = acutBuildList(RTDXF0, L"INSERT", RTNONE);
    ads_name ss;
    ASSERT_EQ(acedSSGet(L"_X", nullptr, nullptr, filter, ss), RTNORM);
    EXPECT_EQ(letters(ss), "R");
    acedSSFree(ss);
    acutRelRb(filter);
}

TEST_F(Selection, ErasedEntitiesAreNeverSelected)
{
    {
        const ht::TestLock lock(doc);
        AcDbObjectPointer<AcDbEntity> b(ids['B'], AcDb::kForWrite);
        ASSERT_EQ(b.openStatus(), Acad::eOk);
        b->erase();
    }
    ads_name ss;
    EXPECT_EQ(acedSSGet(L"_C", crossA, crossB, nullptr, ss), RTNORM);
    EXPECT_EQ(letters(ss), "A");
    acedSSFree(ss);
    input().pick(ids['B']);
    EXPECT_EQ(acedSSGet(L"_:S", nullptr, nullptr, nullptr, ss), RTERROR);
}

TEST_F(Selection, PickByHandle)
{
    ACHAR hex[17];
    ids['C'].handle().getIntoAsciiBuffer(hex);
    input().pickHandles({QString::fromWCharArray(hex)});
    ads_name ss;
    ASSERT_EQ(acedSSGet(L"_:S", nullptr, nullptr, nullptr, ss), RTNORM);
    EXPECT_EQ(letters(ss), "C");
    acedSSFree(ss);
}

TEST_F(Selection, WindowDoesNotAnswerASinglePick)
{
    ht::CapturedInputFailures failures;
    input().window({-1, -1, 0}, {200, 200, 0});
    ads_name ss;
    EXPECT_EQ(acedSSGet(L"_+.:S:$", blockPrompt, nullptr, nullptr, ss), RTCAN);
    EXPECT_EQ(failures.messages().size(), 1);
}

TEST_F(Selection, NoWorkingDatabaseSelectsNothing)
{
    ht::setWorkingDatabaseNone();
    ads_name ss;
    EXPECT_EQ(acedSSGet(L"_C", crossA, crossB, nullptr, ss), RTERROR);
}

TEST_F(Selection, SetsAreCountedUntilFreed)
{
    ads_name s1, s2;
    ASSERT_EQ(acedSSGet(L"_C", crossA, crossB, nullptr, s1), RTNORM);
    ASSERT_EQ(acedSSGet(L"_X", nullptr, nullptr, nullptr, s2), RTNORM);
    EXPECT_EQ(ht::liveSelectionSets(), 2);
    EXPECT_THAT(ht::checkClean().toStdString(), ::testing::HasSubstr("2 selection set(s) not freed"));

    Adesk::Int32 n = 0;
    EXPECT_EQ(acedSSLength(s2, &n), RTNORM);
    EXPECT_EQ(n, 5);
    ads_name ent;
    EXPECT_EQ(acedSSName(s2, 5, ent), RTERROR);
    EXPECT_EQ(acedSSName(s2, -1, ent), RTERROR);
    ASSERT_EQ(acedSSName(s2, 0, ent), RTNORM);
    EXPECT_EQ(acedSSMemb(ent, s1), RTNORM);

    EXPECT_EQ(acedSSFree(s1), RTNORM);
    EXPECT_EQ(acedSSFree(s1), RTERROR);  // already freed
    EXPECT_EQ(acedSSLength(s1, &n), RTERROR);
    EXPECT_EQ(acedSSFree(s2), RTNORM);
    EXPECT_EQ(ht::liveSelectionSets(), 0);

    ads_name s3;
    ASSERT_EQ(acedSSAdd(ent, nullptr, s3), RTNORM);
    EXPECT_EQ(ht::liveSelectionSets(), 1);
    EXPECT_EQ(acedSSFree(s3), RTNORM);
}

// A crossing window meets a text where its measured box is (the text-metrics
// rule), not at its insertion point: "ABCDE" at height 1 is 4 wide, placed
// from the point (300, 0) by its alignment.
struct TextCrossingCase {
    const char* name;
    AcDb::TextHorzMode mode;
    double fromX, toX;  // the window, y from 0.2 to 0.5
    bool selected;
};

class TextCrossings : public Selection, public ::testing::WithParamInterface<TextCrossingCase> {};

TEST_P(TextCrossings, MeetTheMeasuredBox)
{
    const TextCrossingCase& c = GetParam();
    auto* text = new AcDbText({300, 0, 0}, L"ABCDE", AcDbObjectId::kNull, 1.0);
    text->setHorizontalMode(c.mode);
    text->setAlignmentPoint({300, 0, 0});
    const AcDbObjectId id = add(text);
    const ads_point a = {c.fromX, 0.2, 0}, b = {c.toX, 0.5, 0};
    ads_name ss;
    const int rc = acedSSGet(L"_C", a, b, nullptr, ss);
    if (!c.selected) {
        EXPECT_EQ(rc, RTERROR);
        return;
    }
    ASSERT_EQ(rc, RTNORM);
    EXPECT_EQ(setIds(ss), std::vector<AcDbObjectId>{id});
    acedSSFree(ss);
}

const TextCrossingCase textCrossingCases[] = {
    {"LeftStartsAtThePoint", AcDb::kTextLeft, 300.1, 300.2, true},
    {"LeftEndsOneWidthAfter", AcDb::kTextLeft, 304.1, 304.2, false},
    {"CenterStartsHalfAWidthBefore", AcDb::kTextCenter, 298.1, 298.2, true},
    {"CenterNotBeyondHalfAWidth", AcDb::kTextCenter, 302.1, 302.2, false},
    {"RightStartsOneWidthBefore", AcDb::kTextRight, 296.1, 296.2, true},
    {"RightNotBeforeThat", AcDb::kTextRight, 295.5, 295.9, false},
    {"RightNotAfterThePoint", AcDb::kTextRight, 300.1, 300.2, false},
};
INSTANTIATE_TEST_SUITE_P(Cases, TextCrossings, ::testing::ValuesIn(textCrossingCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Selection, UnsupportedModeIsMisuse)
{
    ads_name ss;
    EXPECT_EQ(acedSSGet(L"_WP", nullptr, nullptr, nullptr, ss), RTERROR);
    EXPECT_EQ(ht::misuseCount(), 1);
}

}  // namespace

}  // namespace test_svc_selection
