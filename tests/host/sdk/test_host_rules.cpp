// Host rules the stand-in enforces as the real host does: an object of a
// document is opened for write only under a document lock (a command's own
// lock counts), an object is read only while it is open, and the user works
// in one space at a time (model space or the paper-space layout), which is the
// one selections see.
#include "svc_fixture.h"
#include "db_fixture.h"

#include <hostsdk/host.h>

#include <functional>

namespace test_host_rules {

using namespace svctest;

namespace {

// ---------------------------------------------------------------- the document lock

// What a command of the lock table found when it opened the line for write.
Acad::ErrorStatus commandStatus = Acad::eOk;
AcDbObjectId commandTarget;

void openTargetForWrite()
{
    AcDbObjectPointer<AcDbLine> line(commandTarget, AcDb::kForWrite);
    commandStatus = line.openStatus();
}

struct LockRuleCase {
    const char* name;
    // Opens the line for write in some situation; the status of that open.
    std::function<Acad::ErrorStatus(AcApDocument* doc, AcDbObjectId line)> write;
    Acad::ErrorStatus expected;
    bool counted;  // refused writes are counted as misuse
};

void PrintTo(const LockRuleCase& c, std::ostream* os) { *os << c.name; }

class LockRule : public SvcTest, public ::testing::WithParamInterface<LockRuleCase> {};

Acad::ErrorStatus openForWrite(AcDbObjectId id)
{
    AcDbObjectPointer<AcDbLine> line(id, AcDb::kForWrite);
    return line.openStatus();
}

Acad::ErrorStatus runAsCommand(AcDbObjectId id, Adesk::Int32 flags)
{
    commandTarget = id;
    commandStatus = Acad::eNotApplicable;
    acedRegCmds->addCommand(L"RULES", L"RULEWRITE", L"RULEWRITE", flags, openTargetForWrite);
    EXPECT_TRUE(hostsdk::runCommand(QStringLiteral("RULEWRITE")));
    return commandStatus;
}

TEST_P(LockRule, WriteOpensNeedTheDocumentLocked)
{
    const AcDbObjectId line = addLine({0, 0, 0}, {1, 1, 0});
    EXPECT_EQ(GetParam().write(doc, line), GetParam().expected);
    EXPECT_EQ(ht::misuseCount(), GetParam().counted ? 1 : 0) << ht::misuses().join("; ").toStdString();
    if (GetParam().counted) {
        EXPECT_TRUE(ht::misuses().value(0).contains("eLockViolation")) << ht::misuses().value(0).toStdString();
    }
    EXPECT_EQ(ht::checkClean(), QString()) << "a refused open leaves nothing open";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LockRule,
    ::testing::ValuesIn(std::vector<LockRuleCase>{
        {"NoLockIsRefused", [](AcApDocument*, AcDbObjectId id) { return openForWrite(id); }, Acad::eLockViolation, true},
        {"ReadingNeedsNoLock",
         [](AcApDocument*, AcDbObjectId id) {
             AcDbObjectPointer<AcDbLine> line(id, AcDb::kForRead);
             return line.openStatus();
         },
         Acad::eOk, false},
        {"UpgradeWithoutLockIsRefused",
         [](AcApDocument*, AcDbObjectId id) {
             AcDbObjectPointer<AcDbLine> line(id, AcDb::kForRead);
             return line->upgradeOpen();
         },
         Acad::eLockViolation, true},
        {"ReadLockIsNotEnough",
         [](AcApDocument* doc, AcDbObjectId id) {
             acDocManager->lockDocument(doc, AcAp::kRead);
             const Acad::ErrorStatus es = openForWrite(id);
             acDocManager->unlockDocument(doc);
             return es;
         },
         Acad::eLockViolation, true},
        {"WriteLockOfTheSlot",
         [](AcApDocument* doc, AcDbObjectId id) {
             acDocManager->lockDocument(doc, AcAp::kWrite);
             const Acad::ErrorStatus es = openForWrite(id);
             acDocManager->unlockDocument(doc);
             return es;
         },
         Acad::eOk, false},
        {"TestLockOfAFixture",
         [](AcApDocument* doc, AcDbObjectId id) {
             const ht::TestLock lock(doc);
             return openForWrite(id);
         },
         Acad::eOk, false},
        {"TheCommandsOwnLock", [](AcApDocument*, AcDbObjectId id) { return runAsCommand(id, ACRX_CMD_MODAL); },
         Acad::eOk, false},
        {"ACommandWithAReadLockOnly",
         [](AcApDocument*, AcDbObjectId id) { return runAsCommand(id, ACRX_CMD_MODAL | ACRX_CMD_DOCREADLOCK); },
         Acad::eLockViolation, true},
        {"AnotherDocumentsLockDoesNotCount",
         [](AcApDocument*, AcDbObjectId id) {
             AcApDocument* other = ht::createDocument(QStringLiteral("other.dwg"), false);
             const ht::TestLock lock(other);
             return openForWrite(id);
         },
         Acad::eLockViolation, true},
    }),
    [](const auto& info) { return std::string(info.param.name); });

// The test lock is one level of the document's lock, given back at the end of
// its scope, also when the test closed the document inside it.
TEST_F(SvcTest, TestLockIsOneLevelGivenBackAtTheEndOfItsScope)
{
    {
        const ht::TestLock lock;  // the current document
        EXPECT_EQ(ht::lockDepth(doc), 1);
        EXPECT_EQ(doc->lockMode(), AcAp::kWrite);
    }
    EXPECT_EQ(ht::lockDepth(doc), 0);
    {
        const ht::TestLock lock(doc);
        hostsdk::closeDocument(doc);
    }
    EXPECT_EQ(ht::misuseCount(), 0) << ht::misuses().join("; ").toStdString();
}

// A database of no document (read from a file on the side, or being built)
// belongs to no user's session: nothing to lock.
TEST_F(SvcTest, ADatabaseWithoutADocumentNeedsNoLock)
{
    AcDbDatabase side;
    AcDbBlockTableRecordPointer space(side.modelSpaceId(), AcDb::kForWrite);
    EXPECT_EQ(space.openStatus(), Acad::eOk);
    EXPECT_EQ(ht::misuseCount(), 0);
}

// ---------------------------------------------------------------- reading after close

// The database-half fixture, its helpers open to the rows of the table.
class ReadAfterClose : public dbtest::DbTest {
public:
    using dbtest::DbTest::add;
    using dbtest::DbTest::addBlock;
    using dbtest::DbTest::addLayer;
    using dbtest::DbTest::db;
};

struct ReadCase {
    const char* name;
    // Makes the object (closed again).
    std::function<AcDbObjectId(ReadAfterClose&)> make;
    // Reads the object once.
    std::function<void(AcDbObject*)> read;
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class ReadAfterCloseTest : public ReadAfterClose, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ReadAfterCloseTest, IsCountedLikeADoubleClose)
{
    const AcDbObjectId id = GetParam().make(*this);
    ASSERT_FALSE(id.isNull());
    AcDbObject* object = nullptr;
    ASSERT_EQ(acdbOpenAcDbObject(object, id, AcDb::kForRead), Acad::eOk);
    GetParam().read(object);  // while open: fine
    EXPECT_EQ(hostsdk::diag::misuseCount(), 0);
    object->close();
    GetParam().read(object);
    ASSERT_EQ(hostsdk::diag::misuseCount(), 1);
    EXPECT_NE(hostsdk::diag::misuses().front().find("that is not open"), std::string::npos) << hostsdk::diag::misuses().front();
    hostsdk::diag::resetDiagnostics();
}

AcDbObjectId aLine(ReadAfterClose& t) { return t.add(new AcDbLine({0, 0, 0}, {4, 3, 0})); }
AcDbObjectId aLayer(ReadAfterClose& t) { return t.addLayer(L"Cables"); }

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadAfterCloseTest,
    ::testing::ValuesIn(std::vector<ReadCase>{
        {"LineStartPoint", aLine, [](AcDbObject* o) { (void)static_cast<AcDbLine*>(o)->startPoint(); }},
        {"EntityLayer", aLine, [](AcDbObject* o) { ACHAR* layer = static_cast<AcDbEntity*>(o)->layer();
             acutDelString(layer); }},
        {"EntityColour", aLine, [](AcDbObject* o) { (void)static_cast<AcDbEntity*>(o)->colorIndex(); }},
        {"Extents", aLine,
         [](AcDbObject* o) {
             AcDbExtents e;
             (void)static_cast<AcDbEntity*>(o)->getGeomExtents(e);
         }},
        {"XData", aLine, [](AcDbObject* o) { acutRelRb(o->xData()); }},
        {"TextString", [](ReadAfterClose& t) { return t.add(new AcDbText({0, 0, 0}, L"K1")); },
         [](AcDbObject* o) { (void)static_cast<AcDbText*>(o)->textStringConst(); }},
        {"MTextContents", [](ReadAfterClose& t) { return t.add(new AcDbMText()); },
         [](AcDbObject* o) { ACHAR* contents = static_cast<AcDbMText*>(o)->contents();
             acutDelString(contents); }},
        {"ReferencePosition",
         [](ReadAfterClose& t) {
             return t.add(new AcDbBlockReference({0, 0, 0}, t.addBlock(L"Device_1", {new AcDbLine({0, 0, 0}, {1, 1, 0})})));
         },
         [](AcDbObject* o) { (void)static_cast<AcDbBlockReference*>(o)->position(); }},
        {"LayerIsLocked", aLayer, [](AcDbObject* o) { (void)static_cast<AcDbLayerTableRecord*>(o)->isLocked(); }},
        {"RecordName", aLayer,
         [](AcDbObject* o) {
             AcString name;
             static_cast<AcDbSymbolTableRecord*>(o)->getName(name);
         }},
        {"TableLookup", [](ReadAfterClose& t) { return t.db->layerTableId(); },
         [](AcDbObject* o) { (void)static_cast<AcDbLayerTable*>(o)->has(L"0"); }},
    }),
    [](const auto& info) { return std::string(info.param.name); });

// A new object that is not in a database is the caller's own: never "closed".
TEST_F(ReadAfterClose, AnObjectOutsideTheDatabaseIsReadFreely)
{
    AcDbLine line({0, 0, 0}, {1, 0, 0});
    EXPECT_EQ(line.endPoint(), AcGePoint3d(1, 0, 0));
    EXPECT_EQ(hostsdk::diag::misuseCount(), 0);
}

// ---------------------------------------------------------------- the current space

class CurrentSpace : public SvcTest {
public:
    void SetUp() override
    {
        SvcTest::SetUp();
        modelLine = addLine({0, 0, 0}, {10, 0, 0});
        const ht::TestLock lock(doc);
        AcDbBlockTableRecordPointer paper(db->paperSpaceId(), AcDb::kForWrite);
        ASSERT_EQ(paper.openStatus(), Acad::eOk);
        auto* line = new AcDbLine({0, 0, 0}, {10, 0, 0});
        ASSERT_EQ(paper->appendAcDbEntity(paperLine, line), Acad::eOk);
        line->close();
    }

    // The entities a crossing window over both lines selects.
    std::vector<AcDbObjectId> crossing()
    {
        const double a[3] = {-1, -1, 0}, b[3] = {11, 1, 0};
        ads_name ss;
        if (acedSSGet(L"_C", a, b, nullptr, ss) != RTNORM) return {};
        const std::vector<AcDbObjectId> ids = setIds(ss);
        acedSSFree(ss);
        return ids;
    }

    AcDbObjectId modelLine, paperLine;
};

TEST_F(CurrentSpace, ModelSpaceUntilTheLayoutIsMadeCurrent)
{
    EXPECT_TRUE(db->tilemode());
    EXPECT_EQ(db->currentSpaceId(), db->modelSpaceId());
    EXPECT_EQ(hostsdk::layoutNames(db), QStringList({"Model", "Layout1"}));
    EXPECT_EQ(hostsdk::currentLayout(db), "Model");

    EXPECT_TRUE(hostsdk::setCurrentLayout(db, QStringLiteral("layout1")));
    EXPECT_FALSE(db->tilemode());
    EXPECT_EQ(db->currentSpaceId(), db->paperSpaceId());
    EXPECT_EQ(hostsdk::currentLayout(db), "Layout1");

    EXPECT_FALSE(hostsdk::setCurrentLayout(db, QStringLiteral("Layout2")));
    EXPECT_EQ(hostsdk::currentLayout(db), "Layout1") << "an unknown layout changes nothing";
    EXPECT_TRUE(hostsdk::setCurrentLayout(db, QStringLiteral("Model")));
    EXPECT_EQ(db->currentSpaceId(), db->modelSpaceId());
}

TEST_F(CurrentSpace, SelectionsSeeOnlyTheCurrentSpace)
{
    EXPECT_EQ(crossing(), std::vector<AcDbObjectId>{modelLine});
    ASSERT_EQ(db->setTilemode(false), Acad::eOk);
    EXPECT_EQ(crossing(), std::vector<AcDbObjectId>{paperLine});

    ads_name ss;
    ASSERT_EQ(acedSSGet(L"_X", nullptr, nullptr, nullptr, ss), RTNORM);
    EXPECT_EQ(setIds(ss), std::vector<AcDbObjectId>{paperLine});
    acedSSFree(ss);

    // A pick of an entity of the other space finds nothing to select.
    input().pick(modelLine);
    EXPECT_EQ(acedSSGet(L"_:S", nullptr, nullptr, nullptr, ss), RTERROR);
    EXPECT_EQ(ht::misuseCount(), 0);
}

TEST(CurrentSpaceWithoutPaperSpace, StaysInModelSpace)
{
    AcDbDatabase bare(false);
    EXPECT_EQ(bare.setTilemode(false), Acad::eKeyNotFound);
    EXPECT_TRUE(bare.tilemode());
    EXPECT_EQ(hostsdk::layoutNames(&bare), QStringList({"Model"}));
}

}  // namespace

}  // namespace test_host_rules
