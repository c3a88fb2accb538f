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
    // The base SetUp runs first, then the five entities of the class comment are added and their
    // ids kept under their letters.
    void SetUp() override
    {
        SvcTest::SetUp();
        ids['A'] = addLine({0, 0, 0}, {10, 0, 0});
        ids['B'] = addLine({20, 20, 0}, {30, 30, 0});
        ids['C'] = addCircle({50, 50, 0}, 5);
        // makeBlock takes the document lock itself, before the reference is added.
        ids['R'] = add(new AcDbBlockReference({100, 100, 0}, makeBlock()));
        // A two-vertex lightweight polyline with no bulge, a plain segment at y = 40.
        auto* pl = new AcDbPolyline();
        pl->addVertexAt(0, {0, 40});
        pl->addVertexAt(1, {10, 40});
        ids['P'] = add(pl);
    }

    // Adds the block "Device_1" holding one line (0,0)-(4,4) and returns its record's id.
    // appendAcDbEntity leaves the line open, so the line, then the record, then the table are each
    // closed here.
    AcDbObjectId makeBlock()
    {
        // The lock lives until the function returns, after every object is closed.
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
        // For each id in set order, the map is searched for its letter; an id with no letter adds
        // nothing, so only lettered entities show up in the result.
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
    // Makes one resbuf of the given group (0 by default, the entity type) pointing at the caller's
    // string, which is not copied and must outlive the Filter; the null rbnext ends the list, and
    // the cast only fits the field's non-const type.
    explicit Filter(const wchar_t* names, short type = 0)
    {
        rb.rbnext = nullptr;
        rb.restype = type;
        rb.resval.rstring = const_cast<wchar_t*>(names);
    }
    resbuf rb;
};

// With ":$" in the mode, acedSSGet takes pt1 as this pair of prompts; the first is printed (see
// SinglePickPrintsTheGivenPrompt) and the second is null.
const ACHAR* const blockPrompt[2] = {L"\nSelect a block reference", nullptr};

// pt1 and pt2 are untyped because their meaning depends on the mode: corner points for "_C", the
// prompt pair for ":$", null otherwise.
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

// crossA-crossB spans x 5..25, y -1..25: it crosses A along y = 0 and the start of B at (20,20).
// missA-missB lies beyond every entity. The circle's extents are 45..55, so (54,54)-(60,60)
// overlaps its box, yet (54,54) is about 5.66 from the centre, outside the radius 5.
const ads_point crossA = {5, -1, 0}, crossB = {25, 25, 0};
const ads_point missA = {200, 200, 0}, missB = {210, 210, 0};
const ads_point circleCornerA = {54, 54, 0}, circleCornerB = {60, 60, 0};

class SelectionCases : public Selection, public ::testing::WithParamInterface<SelCase> {};

TEST_P(SelectionCases, GiveTheExpectedResultAndSet)
{
    const SelCase& c = GetParam();
    c.answers(*this);
    // A case without a filter text passes a null filter list.
    std::unique_ptr<Filter> filter(c.filter ? new Filter(c.filter) : nullptr);
    ads_name ss = {0, 0};
    EXPECT_EQ(acedSSGet(c.mode, c.pt1, c.pt2, filter ? &filter->rb : nullptr, ss), c.rc);
    // Only a successful call owns a set, which is checked and then freed.
    if (c.rc == RTNORM) {
        EXPECT_EQ(letters(ss), c.selected);
        EXPECT_EQ(ht::liveSelectionSets(), 1);
        EXPECT_EQ(acedSSFree(ss), RTNORM);
    }
    // Whatever the result, no set may remain live, so a failed call must not leave one behind.
    EXPECT_EQ(ht::liveSelectionSets(), 0);
    // Each queued answer must be used up; a left-over answer means the call stopped asking too
    // early.
    EXPECT_EQ(ht::input().pending(), 0) << "answers left over";
}

// Returns a step that queues one pick answer of the lettered entities in order. letters is
// captured by value because the step is kept in the static case table and runs long after pick
// returns.
auto pick(std::string letters)
{
    return [letters](Selection& t) {
        std::vector<AcDbObjectId> v;
        for (char l : letters) v.push_back(t.ids[l]);
        t.input().pick(v);
    };
}

// "lwpolyline" selects P, so type names match without regard to case; Enter in single-pick mode is
// RTERROR, not RTCAN. A window from (-1,-1) to (25,25) holds A wholly but only part of B, so the
// inside window gives "A" and the crossing "AB". The crossing to (12,45) touches A and P (at y =
// 40), and the filter keeps P. "_X" with LINE gives A and B only, not the line inside the block.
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
    // A corner of the circle's box is not the circle (see CrossingTouches).
    {"CrossingInTheExtentsBoxOnly", [](Selection&) {}, L"_C", circleCornerA, circleCornerB, nullptr, RTERROR, ""},
    {"CrossingBlockReference", [](Selection&) {}, L"_C", circleCornerA, missB, L"INSERT", RTNORM, "R"},
    {"StandardPicksAndWindowsUntilEnter",
     [](Selection& t) {
         // The crossing (-1,-1)-(1,1) touches A at its start, and the second pick of C adds no
         // duplicate, so the set is "CA" in the order first met.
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
    // The filter is passed as the address of the Filter's own resbuf, which lives until the end of
    // the test.
    ASSERT_EQ(acedSSGet(L"_+.:S:$", blockPrompt, nullptr, &f.rb, ss), RTNORM);
    acedSSFree(ss);
    EXPECT_EQ(ht::transcript(), QStringLiteral("\nSelect a block reference"));
    // One prompt is logged for the whole call, of kind Selection, carrying the mode text
    // unchanged.
    ASSERT_EQ(hostsdk::promptLog().size(), 1u);
    EXPECT_EQ(hostsdk::promptLog()[0].kind, hostsdk::InputRequest::Kind::Selection);
    EXPECT_EQ(hostsdk::promptLog()[0].selectionMode, QStringLiteral("_+.:S:$"));
}

TEST_F(Selection, FilterBuiltWithRtdxf0)
{
    // acutBuildList allocates the list; it is released with acutRelRb after the set is freed.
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
        // The write to erase B is made under the document lock, which ends with the scope before
        // selecting.
        const ht::TestLock lock(doc);
        AcDbObjectPointer<AcDbEntity> b(ids['B'], AcDb::kForWrite);
        ASSERT_EQ(b.openStatus(), Acad::eOk);
        b->erase();
    }
    ads_name ss;
    // The same crossing that took A and B now takes only A.
    EXPECT_EQ(acedSSGet(L"_C", crossA, crossB, nullptr, ss), RTNORM);
    EXPECT_EQ(letters(ss), "A");
    acedSSFree(ss);
    input().pick(ids['B']);
    // Picking the erased B selects nothing, so no set is made and none needs freeing.
    EXPECT_EQ(acedSSGet(L"_:S", nullptr, nullptr, nullptr, ss), RTERROR);
}

TEST_F(Selection, PickByHandle)
{
    // The handle is written as hex text; 17 characters hold 16 hex digits and the terminator.
    ACHAR hex[17];
    ids['C'].handle().getIntoAsciiBuffer(hex);
    input().pickHandles({QString::fromWCharArray(hex)});
    ads_name ss;
    ASSERT_EQ(acedSSGet(L"_:S", nullptr, nullptr, nullptr, ss), RTNORM);
    EXPECT_EQ(letters(ss), "C");
    acedSSFree(ss);
}

// "_:S" accepts a window (see OnePassWindowInside), but this single-pick mode does not: the window
// answer ends the call with RTCAN and one input failure.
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
    // The crossing that selects A and B with a database returns RTERROR when there is none.
    EXPECT_EQ(acedSSGet(L"_C", crossA, crossB, nullptr, ss), RTERROR);
}

TEST_F(Selection, SetsAreCountedUntilFreed)
{
    ads_name s1, s2;
    ASSERT_EQ(acedSSGet(L"_C", crossA, crossB, nullptr, s1), RTNORM);
    ASSERT_EQ(acedSSGet(L"_X", nullptr, nullptr, nullptr, s2), RTNORM);
    EXPECT_EQ(ht::liveSelectionSets(), 2);
    // checkClean reports sets left live, here both.
    EXPECT_THAT(ht::checkClean().toStdString(), ::testing::HasSubstr("2 selection set(s) not freed"));

    Adesk::Int32 n = 0;
    EXPECT_EQ(acedSSLength(s2, &n), RTNORM);
    // "_X" with no filter takes all five model-space entities, so valid indices run from 0 to 4
    // and 5 and -1 both fail.
    EXPECT_EQ(n, 5);
    ads_name ent;
    EXPECT_EQ(acedSSName(s2, 5, ent), RTERROR);
    EXPECT_EQ(acedSSName(s2, -1, ent), RTERROR);
    ASSERT_EQ(acedSSName(s2, 0, ent), RTNORM);
    // The first entity of the "_X" set is one of the two lines that s1 holds.
    EXPECT_EQ(acedSSMemb(ent, s1), RTNORM);

    EXPECT_EQ(acedSSFree(s1), RTNORM);
    // A freed name is no longer a set: a second free and a length query both return RTERROR.
    EXPECT_EQ(acedSSFree(s1), RTERROR);  // already freed
    EXPECT_EQ(acedSSLength(s1, &n), RTERROR);
    EXPECT_EQ(acedSSFree(s2), RTNORM);
    EXPECT_EQ(ht::liveSelectionSets(), 0);

    ads_name s3;
    // ent stays usable after s2 is freed; adding it to a null set makes a new live set holding it.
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
    // The window's y range 0.2..0.5 lies inside the text's height of 1, so only x decides.
    double fromX, toX;  // the window, y from 0.2 to 0.5
    bool selected;
};

class TextCrossings : public Selection, public ::testing::WithParamInterface<TextCrossingCase> {};

TEST_P(TextCrossings, MeetTheMeasuredBox)
{
    const TextCrossingCase& c = GetParam();
    // Left boxes span 300..304, centred ones 298..302 and right ones 296..300; each case window
    // sits just inside or just outside one edge.
    auto* text = new AcDbText({300, 0, 0}, L"ABCDE", AcDbObjectId::kNull, 1.0);
    text->setHorizontalMode(c.mode);
    // The alignment point equals the insertion point, so every mode places the text from (300,0).
    text->setAlignmentPoint({300, 0, 0});
    const AcDbObjectId id = add(text);
    const ads_point a = {c.fromX, 0.2, 0}, b = {c.toX, 0.5, 0};
    ads_name ss;
    const int rc = acedSSGet(L"_C", a, b, nullptr, ss);
    // An unselected text leaves no set, so there is nothing to free.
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

// What a window takes of each kind of entity, alone in model space. A
// crossing window takes what its geometry touches: segments, the arcs of bulged
// segments (not their chords), a circle's curve, a text's box, the entities of
// a block as its reference places them. A window takes what lies wholly inside
// by extents (a polyline's do not bow out with its arcs).
enum class Kind { Line, BulgedPolyline, Circle, Text, Reference, BowReference };

struct TouchCase {
    const char* name;
    Kind kind;
    AcGePoint3d from, to;  // the window's corners
    // false means the window mode "_W", which goes by extents.
    bool crossing;
    bool selected;
};

// Used by googletest when it prints a parameter; only the name is printed.
void PrintTo(const TouchCase& c, std::ostream* os)
{
    *os << c.name;
}

class CrossingTouches : public SvcTest, public ::testing::WithParamInterface<TouchCase> {
public:
    // Line (0,0)-(10,10). Polyline (0,0)-(10,0)-(10,10) whose first segment
    // bulges 1: the half circle about (5,0) of radius 5 below the chord.
    // Circle about (50,50) of radius 5. Text "ABCDE" of height 1 at (300,0): the
    // box (300,0)-(304,1). A block of one line (0,0)-(4,4) placed at (100,100)
    // turned a quarter: the line (100,100)-(96,104). A block of the bulged
    // polyline's first segment alone placed at (200,0): the half circle about
    // (205,0) below (200,0)-(210,0).
    AcDbObjectId addOne(Kind kind)
    {
        switch (kind) {
        case Kind::Line: return addLine({0, 0, 0}, {10, 10, 0});
        case Kind::BulgedPolyline: {
            auto* pl = new AcDbPolyline();
            // Bulge 1 is the tangent of a quarter of 180 degrees, so the first segment is a half
            // circle; being positive it runs counterclockwise from (0,0) to (10,0), through
            // (5,-5).
            pl->addVertexAt(0, {0, 0}, 1.0);
            pl->addVertexAt(1, {10, 0});
            pl->addVertexAt(2, {10, 10});
            return add(pl);
        }
        case Kind::Circle: return addCircle({50, 50, 0}, 5);
        case Kind::Text: return add(new AcDbText({300, 0, 0}, L"ABCDE", AcDbObjectId::kNull, 1.0));
        case Kind::Reference: {
            auto* ref = new AcDbBlockReference({100, 100, 0}, block(L"Slash", new AcDbLine({0, 0, 0}, {4, 4, 0})));
            ref->setRotation(M_PI / 2);
            return add(ref);
        }
        case Kind::BowReference: {
            auto* bow = new AcDbPolyline();
            bow->addVertexAt(0, {0, 0}, 1.0);
            bow->addVertexAt(1, {10, 0});
            return add(new AcDbBlockReference({200, 0, 0}, block(L"Bow", bow)));
        }
        }
        // Only reached for a value outside the listed kinds.
        return AcDbObjectId::kNull;
    }

    // A block of one entity.
    AcDbObjectId block(const ACHAR* name, AcDbEntity* entity)
    {
        const ht::TestLock lock(doc);
        AcDbBlockTable* bt = nullptr;
        EXPECT_EQ(db->getBlockTable(bt, AcDb::kForWrite), Acad::eOk);
        auto* rec = new AcDbBlockTableRecord();
        rec->setName(name);
        AcDbObjectId id;
        EXPECT_EQ(bt->add(id, rec), Acad::eOk);
        EXPECT_EQ(rec->appendAcDbEntity(entity), Acad::eOk);
        entity->close();
        rec->close();
        bt->close();
        return id;
    }
};

TEST_P(CrossingTouches, TakeWhatTheGeometryMeets)
{
    const TouchCase& c = GetParam();
    const AcDbObjectId id = addOne(c.kind);
    const ads_point a = {c.from.x, c.from.y, 0}, b = {c.to.x, c.to.y, 0};
    ads_name ss = {0, 0};
    // The crossing flag chooses between the crossing "_C" and the inside-window "_W" mode.
    const int rc = acedSSGet(c.crossing ? L"_C" : L"_W", a, b, nullptr, ss);
    if (c.selected) {
        EXPECT_EQ(rc, RTNORM);
        EXPECT_EQ(setIds(ss), std::vector<AcDbObjectId>{id});
        EXPECT_EQ(acedSSFree(ss), RTNORM);
    } else {
        EXPECT_EQ(rc, RTERROR);
    }
    // Either way no set may remain live.
    EXPECT_EQ(ht::liveSelectionSets(), 0);
}

// LineBoxOnly: at x 7..9 the line y = x lies at y 7..9, above the window's y 1..3.
// PolylineInsideTheArcOnly: every point of (4,-3)-(6,-1) is at most about 3.16 from (5,0), inside
// radius 5. ReferenceBoxOnly: the placed line is x + y = 200, and the window reaches only 198.
// ReferenceEntityCrossedWherePlaced spans x + y from 199 to 201. The window around the vertex box
// takes the bulged polyline although its arc reaches y = -5.
const TouchCase touchCases[] = {
    {"LineCrossed", Kind::Line, {4, 6, 0}, {6, 4, 0}, true, true},
    {"LineInside", Kind::Line, {-1, -1, 0}, {11, 11, 0}, true, true},
    {"LineBoxOnly", Kind::Line, {7, 1, 0}, {9, 3, 0}, true, false},
    {"PolylineStraightSegmentCrossed", Kind::BulgedPolyline, {9, 4, 0}, {11, 6, 0}, true, true},
    {"PolylineArcCrossedOutsideItsVertexBox", Kind::BulgedPolyline, {4, -6, 0}, {6, -4.5, 0}, true, true},
    {"PolylineArcEndsInside", Kind::BulgedPolyline, {-1, -2, 0}, {1, 1, 0}, true, true},
    {"PolylineInside", Kind::BulgedPolyline, {-1, -6, 0}, {11, 11, 0}, true, true},
    {"PolylineBoxOnly", Kind::BulgedPolyline, {2, 2, 0}, {8, 8, 0}, true, false},
    {"PolylineChordOfTheArcOnly", Kind::BulgedPolyline, {4, -1, 0}, {6, 1, 0}, true, false},
    {"PolylineInsideTheArcOnly", Kind::BulgedPolyline, {4, -3, 0}, {6, -1, 0}, true, false},
    {"CircleCurveCrossed", Kind::Circle, {54, 49, 0}, {56, 51, 0}, true, true},
    {"CircleInside", Kind::Circle, {44, 44, 0}, {56, 56, 0}, true, true},
    {"CircleBoxCornerOnly", Kind::Circle, {54, 54, 0}, {60, 60, 0}, true, false},
    {"CircleWindowWithinTheCurve", Kind::Circle, {49, 49, 0}, {51, 51, 0}, true, false},
    {"TextBoxTouched", Kind::Text, {303.5, 0.5, 0}, {305, 2, 0}, true, true},
    {"TextInside", Kind::Text, {299, -1, 0}, {305, 2, 0}, true, true},
    {"TextBesideTheBox", Kind::Text, {304.5, 0, 0}, {306, 1, 0}, true, false},
    {"ReferenceEntityCrossedWherePlaced", Kind::Reference, {97.5, 101.5, 0}, {98.5, 102.5, 0}, true, true},
    {"ReferenceInside", Kind::Reference, {95, 99, 0}, {101, 105, 0}, true, true},
    {"ReferenceBoxOnly", Kind::Reference, {96.2, 100.2, 0}, {97, 101, 0}, true, false},
    // Where the definition's line would lie unturned: (100,100)-(104,104).
    {"ReferenceUnplacedEntityOnly", Kind::Reference, {101.5, 101.5, 0}, {102.5, 102.5, 0}, true, false},
    {"ReferencePolylineArcCrossedOutsideItsVertexBox", Kind::BowReference, {204, -6, 0}, {206, -4.5, 0}, true, true},
    {"ReferencePolylineChordOnly", Kind::BowReference, {204, -1, 0}, {206, 1, 0}, true, false},
    // A window still goes by extents.
    {"WindowAroundTheVertexBoxTakesTheBulgedPolyline", Kind::BulgedPolyline, {-1, -1, 0}, {11, 11, 0}, false, true},
    {"WindowAroundPartOfALine", Kind::Line, {-1, -1, 0}, {5, 5, 0}, false, false},
};
INSTANTIATE_TEST_SUITE_P(Cases, CrossingTouches, ::testing::ValuesIn(touchCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Selection, UnsupportedModeIsMisuse)
{
    ads_name ss;
    // "_WP" is not a mode this acedSSGet handles: the call returns RTERROR and counts one misuse.
    EXPECT_EQ(acedSSGet(L"_WP", nullptr, nullptr, nullptr, ss), RTERROR);
    EXPECT_EQ(ht::misuseCount(), 1);
}

}  // namespace

}  // namespace test_svc_selection
