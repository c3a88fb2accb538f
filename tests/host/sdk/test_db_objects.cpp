// Object ids, handles and the open/close discipline of the stand-in database.
#include "db_fixture.h"

#include <set>

namespace dbtest {
namespace test_db_objects {
namespace {

using OpenObjects = DbTest;

// An erased object keeps its id, but the id refuses to open it unless the
// caller asks for erased objects.
TEST_F(OpenObjects, IdThatOutlivesItsObjectRefusesToOpen) {
    // add closes the new line, so it can be opened again here.
    AcDbObjectId id = add(new AcDbLine({0, 0, 0}, {1, 0, 0}));
    AcDbEntity* ent = nullptr;
    ASSERT_EQ(acdbOpenObject(ent, id, AcDb::kForWrite), Acad::eOk);
    EXPECT_EQ(ent->erase(), Acad::eOk);
    // After the close that follows the erase, the id reports isErased.
    ent->close();

    EXPECT_TRUE(id.isErased());
    // A refused open leaves the out pointer null.
    EXPECT_EQ(acdbOpenObject(ent, id, AcDb::kForRead), Acad::eWasErased);
    EXPECT_EQ(ent, nullptr);
    // With the fourth argument true, erased objects open normally.
    ASSERT_EQ(acdbOpenObject(ent, id, AcDb::kForRead, true), Acad::eOk);
    EXPECT_TRUE(ent->isErased());
    ent->close();
}

struct ConflictCase {
    const char* name;
    AcDb::OpenMode first, second;
    Acad::ErrorStatus expected;
};

// Each table row runs on its own fresh database from the fixture.
class OpenConflicts : public DbTest, public ::testing::WithParamInterface<ConflictCase> {};

// Several readers or one writer, in both orders.
TEST_P(OpenConflicts, SecondOpenFollowsTheRule) {
    const ConflictCase& c = GetParam();
    AcDbObjectId id = add(new AcDbCircle({0, 0, 0}, AcGeVector3d::kZAxis, 1));
    AcDbCircle* a = nullptr;
    AcDbCircle* b = nullptr;
    ASSERT_EQ(acdbOpenObject(a, id, c.first), Acad::eOk);
    // On refusal b stays null, so the close below is guarded.
    EXPECT_EQ(acdbOpenObject(b, id, c.second), c.expected);
    if (b) b->close();
    a->close();
    // A leak is reported against the row that caused it.
    EXPECT_EQ(hostsdk::diag::openObjectCount(), 0);
}

const ConflictCase kConflicts[] = {
    {"ReadThenRead", AcDb::kForRead, AcDb::kForRead, Acad::eOk},
    {"ReadThenWrite", AcDb::kForRead, AcDb::kForWrite, Acad::eWasOpenForRead},
    {"WriteThenRead", AcDb::kForWrite, AcDb::kForRead, Acad::eWasOpenForWrite},
    {"WriteThenWrite", AcDb::kForWrite, AcDb::kForWrite, Acad::eWasOpenForWrite},
};
// Each row's name becomes the test name suffix, as in Table/OpenConflicts.ReadThenWrite.
INSTANTIATE_TEST_SUITE_P(Table, OpenConflicts, ::testing::ValuesIn(kConflicts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OpenObjects, UpgradeOpenFromSoleReaderOnly) {
    AcDbObjectId id = add(new AcDbLine({0, 0, 0}, {1, 0, 0}));
    AcDbLine* a = nullptr;
    AcDbLine* b = nullptr;
    ASSERT_EQ(acdbOpenObject(a, id, AcDb::kForRead), Acad::eOk);
    ASSERT_EQ(acdbOpenObject(b, id, AcDb::kForRead), Acad::eOk);
    // Two reads of one object count as one open object. The count is per object, not per open.
    EXPECT_EQ(hostsdk::diag::openObjectCount(), 1);
    // The exact status is not fixed, only that the upgrade is refused while another reader holds
    // the object.
    EXPECT_NE(a->upgradeOpen(), Acad::eOk);  // two readers
    b->close();
    EXPECT_EQ(a->upgradeOpen(), Acad::eOk);
    EXPECT_TRUE(a->isWriteEnabled());
    EXPECT_EQ(a->upgradeOpen(), Acad::eWasOpenForWrite);
    // While a is open for write, a new read is refused and b becomes null again, so b needs no
    // close.
    EXPECT_EQ(acdbOpenObject(b, id, AcDb::kForRead), Acad::eWasOpenForWrite);
    // After the downgrade, a single close ends the open.
    EXPECT_EQ(a->downgradeOpen(), Acad::eOk);
    EXPECT_FALSE(a->isWriteEnabled());
    a->close();
}

TEST_F(OpenObjects, DoubleCloseIsCountedNotFatal) {
    AcDbObjectId id = add(new AcDbLine({0, 0, 0}, {1, 0, 0}));
    AcDbLine* line = nullptr;
    ASSERT_EQ(acdbOpenObject(line, id, AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(line->close(), Acad::eOk);
    // A second close returns an error and is counted as misuse instead of crashing.
    EXPECT_NE(line->close(), Acad::eOk);
    EXPECT_EQ(hostsdk::diag::misuseCount(), 1);
    line->setStartPoint({5, 5, 0});  // change while closed: also misuse
    EXPECT_EQ(hostsdk::diag::misuseCount(), 2);
    // Without this reset, TearDown's misuse check would fail on the two deliberate misuses.
    hostsdk::diag::resetDiagnostics();
}

TEST_F(OpenObjects, OpenObjectsAreDescribedByClassAndHandle) {
    AcDbObjectId id = add(new AcDbCircle({0, 0, 0}, AcGeVector3d::kZAxis, 1));
    AcDbObjectPointer<AcDbCircle> circle(id, AcDb::kForWrite);
    ASSERT_EQ(circle.openStatus(), Acad::eOk);
    // Each open object is listed by class name and hex handle, followed by its open mode.
    std::string d = hostsdk::diag::openObjectsDescription();
    EXPECT_NE(d.find("AcDbCircle"), std::string::npos) << d;
    ACHAR hex[20];
    id.handle().getIntoAsciiBuffer(hex, 20);
    EXPECT_NE(d.find(AcString(hex).utf8() + " write"), std::string::npos) << d;
}

TEST_F(OpenObjects, ObjectPointerClosesOnScopeExit) {
    AcDbObjectId id = add(new AcDbLine({0, 0, 0}, {1, 0, 0}));
    {
        AcDbObjectPointer<AcDbLine> line(id, AcDb::kForWrite);
        ASSERT_EQ(line.openStatus(), Acad::eOk);
        line->setEndPoint({2, 0, 0});
        EXPECT_EQ(hostsdk::diag::openObjectCount(), 1);
    }
    // The line is closed again here. Opening it as a circle fails with eNotThatKindOfClass.
    AcDbObjectPointer<AcDbCircle> wrong(id, AcDb::kForRead);
    EXPECT_EQ(wrong.openStatus(), Acad::eNotThatKindOfClass);
    AcDbObjectPointer<AcDbLine> none(AcDbObjectId::kNull, AcDb::kForRead);
    EXPECT_EQ(none.openStatus(), Acad::eNullObjectId);
}

TEST_F(OpenObjects, EntityOnLockedLayerRefusesWrite) {
    AcDbObjectId layerId = addLayer(L"Locked");
    auto* line = new AcDbLine({0, 0, 0}, {1, 0, 0});
    // setLayer only accepts an existing layer, so the layer is added first.
    ASSERT_EQ(line->setLayer(L"Locked"), Acad::eOk);
    AcDbObjectId id = add(line);
    {
        AcDbObjectPointer<AcDbLayerTableRecord> layer(layerId, AcDb::kForWrite);
        // The layer record is closed at the end of this scope, before the entity is opened.
        layer->setIsLocked(true);
    }
    AcDbEntity* ent = nullptr;
    // A write open is refused on a locked layer, and so is an upgrade from a read open.
    EXPECT_EQ(acdbOpenObject(ent, id, AcDb::kForWrite), Acad::eOnLockedLayer);
    ASSERT_EQ(acdbOpenObject(ent, id, AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(ent->upgradeOpen(), Acad::eOnLockedLayer);
    ent->close();
}

// Handles are unique, stable, never reused, and resolve back through setFromOldId.
TEST_F(OpenObjects, HandlesAreUniqueStableAndNeverReused) {
    std::vector<AcDbObjectId> ids;
    for (int i = 0; i < 20; ++i) ids.push_back(add(new AcDbLine({0, 0, 0}, {double(i), 0, 0})));
    AcDbEntity* ent = nullptr;
    ASSERT_EQ(acdbOpenObject(ent, ids[5], AcDb::kForWrite), Acad::eOk);
    // The id value is captured before the erase, to show that erasing does not change it.
    Adesk::IntDbId before = ent->objectId().asOldId();
    ent->erase();
    ent->close();
    AcDbObjectId later = add(new AcDbLine({0, 0, 0}, {1, 1, 0}));
    std::set<Adesk::IntDbId> seen;
    // insert returns false on a repeat, so every id must have a distinct value.
    for (auto id : ids) EXPECT_TRUE(seen.insert(id.asOldId()).second);
    EXPECT_TRUE(seen.insert(later.asOldId()).second);
    // later is itself in seen, so this means later holds the largest value. A handle given after
    // an erase is newer than all earlier ones, the erased one included.
    EXPECT_GT(later.asOldId(), *seen.rbegin() - 1);
    EXPECT_EQ(ids[5].asOldId(), before);
    for (auto id : ids) {
        AcDbObjectId back;
        back.setFromOldId(id.asOldId());
        EXPECT_EQ(back, id);
        // An id's old-id value equals its handle value.
        EXPECT_EQ(back.handle().value(), static_cast<Adesk::UInt64>(id.asOldId()));
    }
    AcDbObjectId unknown;
    // A value that matches no object gives a null id instead of an error.
    unknown.setFromOldId(999999);
    EXPECT_TRUE(unknown.isNull());
}

TEST_F(OpenObjects, NonDatabaseObjectHasNoIdAndIsNeverOpen) {
    auto* line = new AcDbLine({0, 0, 0}, {1, 0, 0});
    // An object outside any database has no id and no database. Changing it is not misuse and does
    // not make it count as open.
    EXPECT_TRUE(line->objectId().isNull());
    EXPECT_EQ(line->database(), nullptr);
    line->setEndPoint({3, 0, 0});  // free to change
    EXPECT_EQ(hostsdk::diag::openObjectCount(), 0);
    delete line;
}

TEST_F(OpenObjects, AdsNameRoundTrip) {
    AcDbObjectId id = add(new AcDbLine({0, 0, 0}, {1, 0, 0}));
    ads_name name;
    ASSERT_EQ(acdbGetAdsName(name, id), Acad::eOk);
    AcDbObjectId back;
    ASSERT_EQ(acdbGetObjectId(back, name), Acad::eOk);
    EXPECT_EQ(back, id);
    // A name never issued by acdbGetAdsName does not resolve to an id.
    ads_name bogus = {12345, 0};
    EXPECT_NE(acdbGetObjectId(back, bogus), Acad::eOk);
}

TEST_F(OpenObjects, ClassNamesAndDxfNames) {
    struct Row { AcRxClass* cls; const ACHAR* dxf; };
    // Every listed class reports its DXF name and derives from AcDbEntity.
    const Row rows[] = {{AcDbBlockReference::desc(), L"INSERT"}, {AcDbPolyline::desc(), L"LWPOLYLINE"},
                        {AcDbLine::desc(), L"LINE"},           {AcDbMText::desc(), L"MTEXT"},
                        {AcDbCircle::desc(), L"CIRCLE"},       {AcDbText::desc(), L"TEXT"},
                        {AcDbAttributeDefinition::desc(), L"ATTDEF"}, {AcDbAttribute::desc(), L"ATTRIB"}};
    for (const Row& r : rows) {
        EXPECT_EQ(std::wstring(r.cls->dxfName()), r.dxf);
        EXPECT_TRUE(r.cls->isDerivedFrom(AcDbEntity::desc()));
    }
    AcDbAttribute attr;
    // AcDbAttribute derives from AcDbText, so a cast to AcDbText gives back the same pointer, and
    // a cast to an unrelated class gives null.
    EXPECT_TRUE(attr.isKindOf(AcDbText::desc()));
    EXPECT_EQ(AcDbText::cast(&attr), &attr);
    EXPECT_EQ(AcDbLine::cast(&attr), nullptr);
    // A class that declares no descriptor of its own reports its base's descriptor.
    struct Plain : AcRxObject {};
    Plain p;
    EXPECT_EQ(p.isA(), AcRxObject::desc());
}

}  // namespace
}  // namespace test_db_objects
}  // namespace dbtest
