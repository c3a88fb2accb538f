// Symbol tables: naming rules, case-insensitive look-up, layers, iteration.
#include "db_fixture.h"

namespace dbtest {
namespace test_db_tables {
namespace {

using Tables = DbTest;

struct NameCase {
    // label becomes the test name suffix.
    std::string label;
    std::wstring name;
    Acad::ErrorStatus expected;
};

std::vector<NameCase> nameCases() {
    std::vector<NameCase> rows;
    // Characters are paired with labels by index, so refused and labels must keep the same length
    // and order.
    const std::wstring refused = L"<>/\\\":;?*|,=`";
    const char* labels[] = {"Less", "Greater", "Slash", "Backslash", "Quote", "Colon", "Semicolon",
                            "Question", "Star", "Bar", "Comma", "Equals", "Backtick"};
    for (size_t i = 0; i < refused.size(); ++i)
        rows.push_back({std::string("Refused") + labels[i], std::wstring(L"AB") + refused[i] + L"C", Acad::eInvalidSymbolTableName});
    rows.push_back({"Empty", L"", Acad::eInvalidSymbolTableName});
    // 255 characters pass and 256 fail, which fixes the upper limit.
    rows.push_back({"Length256", std::wstring(256, L'x'), Acad::eInvalidSymbolTableName});
    rows.push_back({"Length255", std::wstring(255, L'x'), Acad::eOk});
    // Blanks and non-ASCII letters are accepted.
    rows.push_back({"BlanksAndUnicode", L"Video A \u00e9\u4e2d", Acad::eOk});
    return rows;
}

class SymbolNames : public DbTest, public ::testing::WithParamInterface<NameCase> {};

// The same rule for setName and add, in the layer table and the block table.
TEST_P(SymbolNames, FollowTheHostRule) {
    const NameCase& c = GetParam();
    AcDbLayerTable* layers = nullptr;
    ASSERT_EQ(db->getLayerTable(layers, AcDb::kForWrite), Acad::eOk);
    auto* layer = new AcDbLayerTableRecord();
    EXPECT_EQ(layer->setName(c.name.c_str()), c.expected);
    Acad::ErrorStatus added = layers->add(layer);
    EXPECT_EQ(added, c.expected);  // a refused name was never set, so add sees an empty name
    // An added record belongs to the table and is closed. A refused one still belongs to the
    // caller and is deleted.
    if (added == Acad::eOk) layer->close();
    else delete layer;
    layers->close();

    AcDbBlockTable* blocks = nullptr;
    ASSERT_EQ(db->getBlockTable(blocks, AcDb::kForWrite), Acad::eOk);
    auto* block = new AcDbBlockTableRecord();
    EXPECT_EQ(block->setName(c.name.c_str()), c.expected);
    added = blocks->add(block);
    EXPECT_EQ(added, c.expected);
    if (added == Acad::eOk) block->close();
    else delete block;
    // has finds the name only when the record was added.
    EXPECT_EQ(blocks->has(c.name.c_str()), c.expected == Acad::eOk);
    blocks->close();
}

INSTANTIATE_TEST_SUITE_P(Table, SymbolNames, ::testing::ValuesIn(nameCases()),
                         [](const auto& info) { return info.param.label; });

TEST_F(Tables, DefaultDrawingHoldsTheStandardRecords) {
    AcDbBlockTable* blocks = nullptr;
    ASSERT_EQ(db->getBlockTable(blocks, AcDb::kForRead), Acad::eOk);
    EXPECT_TRUE(blocks->has(ACDB_MODEL_SPACE));
    // Paper space is looked up in lower case, which works because look-up ignores case.
    EXPECT_TRUE(blocks->has(L"*paper_space"));
    AcDbBlockTableRecord* ms = nullptr;
    ASSERT_EQ(blocks->getAt(ACDB_MODEL_SPACE, ms, AcDb::kForRead), Acad::eOk);
    // Model space is the current space and counts as a layout.
    EXPECT_EQ(ms->objectId(), db->currentSpaceId());
    EXPECT_TRUE(ms->isLayout());
    ms->close();
    blocks->close();
    AcDbLayerTableRecord* zero = nullptr;
    // The current layer of a new drawing is "0".
    ASSERT_EQ(acdbOpenObject(zero, db->clayer(), AcDb::kForRead), Acad::eOk);
    AcString name;
    zero->getName(name);
    EXPECT_EQ(name, L"0");
    zero->close();
    EXPECT_FALSE(db->textstyle().isNull());
    // "ACAD" is already registered, and registering it again returns RTNORM.
    EXPECT_EQ(acdbRegApp(L"ACAD"), RTNORM);
}

// Names compare without case; a duplicate is refused and the existing record
// (its colour here) stays as it was.
TEST_F(Tables, DuplicateIgnoringCaseIsRefusedAndExistingLayerUntouched) {
    AcDbObjectId id = addLayer(L"VideoA");
    {
        AcDbObjectPointer<AcDbLayerTableRecord> layer(id, AcDb::kForWrite);
        AcCmColor c;
        // The colour is set inside a scope so the record is closed before the table opens.
        c.setRGB(10, 20, 30);
        layer->setColor(c);
    }
    AcDbLayerTable* layers = nullptr;
    ASSERT_EQ(db->getLayerTable(layers, AcDb::kForWrite), Acad::eOk);
    EXPECT_TRUE(layers->has(L"videoa"));
    AcDbObjectId found;
    EXPECT_EQ(layers->getAt(L"VIDEOA", found), Acad::eOk);
    EXPECT_EQ(found, id);
    auto* dup = new AcDbLayerTableRecord();
    dup->setName(L"VIDEOA");
    // The refused duplicate stays with the caller and is deleted.
    EXPECT_EQ(layers->add(dup), Acad::eDuplicateRecordName);
    delete dup;
    EXPECT_EQ(layers->getAt(L"nope", found), Acad::eKeyNotFound);
    layers->close();
    AcDbObjectPointer<AcDbLayerTableRecord> layer(id, AcDb::kForRead);
    EXPECT_EQ(layer->color().red(), 10);
    EXPECT_EQ(layer->color().blue(), 30);
}

// Names are found as they are now: a renamed record by its new name only (in
// any case), never by its old one. An erased record's name may be given again;
// the live record is then the one found, and the erased one, first in the
// table, when erased records are asked for too.
TEST_F(Tables, LookUpFollowsRenamesAndErasures) {
    const AcDbObjectId alpha = addLayer(L"Alpha");
    const AcDbObjectId beta = addLayer(L"Beta");
    {
        AcDbObjectPointer<AcDbLayerTableRecord> layer(beta, AcDb::kForWrite);
        ASSERT_EQ(layer.openStatus(), Acad::eOk);
        // A rename to a name another record holds, in any case, is refused.
        EXPECT_EQ(layer->setName(L"ALPHA"), Acad::eDuplicateRecordName);
        EXPECT_EQ(layer->setName(L"Gamma"), Acad::eOk);
        EXPECT_EQ(layer->setName(L"GAMMA"), Acad::eOk) << "a record may change the case of its own name";
    }
    AcDbLayerTable* layers = nullptr;
    ASSERT_EQ(db->getLayerTable(layers, AcDb::kForRead), Acad::eOk);
    // After the rename the old name finds nothing.
    EXPECT_FALSE(layers->has(L"beta"));
    EXPECT_EQ(layers->findRecord(L"gamma"), beta);
    EXPECT_EQ(layers->findRecord(L"alpha"), alpha);
    layers->close();
    {
        AcDbObjectPointer<AcDbLayerTableRecord> layer(alpha, AcDb::kForWrite);
        ASSERT_EQ(layer.openStatus(), Acad::eOk);
        ASSERT_EQ(layer->erase(), Acad::eOk);
    }
    // The erased record's name is given again, in another case.
    const AcDbObjectId again = addLayer(L"aLPHA");
    ASSERT_FALSE(again.isNull());
    ASSERT_EQ(db->getLayerTable(layers, AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(layers->findRecord(L"Alpha"), again);
    // With the second argument true, erased records are searched too, and erased Alpha stands
    // first in the table.
    EXPECT_EQ(layers->findRecord(L"Alpha", true), alpha);
    layers->close();
    {
        AcDbObjectPointer<AcDbLayerTableRecord> layer(again, AcDb::kForWrite);
        ASSERT_EQ(layer.openStatus(), Acad::eOk);
        // The live record moves off the name, so only the erased Alpha still holds it.
        ASSERT_EQ(layer->setName(L"Delta"), Acad::eOk);
    }
    // The name of an erased record that stands after it, for an earlier record.
    const AcDbObjectId epsilon = addLayer(L"Epsilon");
    {
        AcDbObjectPointer<AcDbLayerTableRecord> layer(epsilon, AcDb::kForWrite);
        ASSERT_EQ(layer.openStatus(), Acad::eOk);
        ASSERT_EQ(layer->erase(), Acad::eOk);
    }
    {
        AcDbObjectPointer<AcDbLayerTableRecord> layer(beta, AcDb::kForWrite);
        ASSERT_EQ(layer.openStatus(), Acad::eOk);
        // beta was added before epsilon, so beta stands first in the table and is found even when
        // erased records are included.
        ASSERT_EQ(layer->setName(L"EPSILON"), Acad::eOk);
    }
    ASSERT_EQ(db->getLayerTable(layers, AcDb::kForRead), Acad::eOk);
    // No live record holds "alpha" any more.
    EXPECT_TRUE(layers->findRecord(L"alpha").isNull());
    EXPECT_EQ(layers->findRecord(L"alpha", true), alpha);
    EXPECT_EQ(layers->findRecord(L"DELTA"), again);
    EXPECT_EQ(layers->findRecord(L"epsilon"), beta);
    EXPECT_EQ(layers->findRecord(L"epsilon", true), beta);
    // After beta's rename no record holds "Gamma", not even an erased one.
    EXPECT_TRUE(layers->findRecord(L"Gamma", true).isNull());
    AcDbObjectId found;
    // The old name "Beta" is not found even when erased records are searched.
    EXPECT_EQ(layers->getAt(L"Beta", found, true), Acad::eKeyNotFound);
    layers->close();
}

TEST_F(Tables, AddNeedsTheTableOpenForWrite) {
    AcDbLayerTable* layers = nullptr;
    ASSERT_EQ(db->getLayerTable(layers, AcDb::kForRead), Acad::eOk);
    auto* rec = new AcDbLayerTableRecord();
    rec->setName(L"X");
    // A table open for read refuses add. The record stays with the caller and is deleted.
    EXPECT_EQ(layers->add(rec), Acad::eNotOpenForWrite);
    delete rec;
    layers->close();
}

TEST_F(Tables, BlockNamesMayStartWithStarOnly) {
    AcDbBlockTableRecord block;
    // A leading star is accepted only in block names. Elsewhere in a block name, or anywhere in a
    // layer name, it is refused.
    EXPECT_EQ(block.setName(L"*U12"), Acad::eOk);
    EXPECT_EQ(block.setName(L"U*12"), Acad::eInvalidSymbolTableName);
    AcDbLayerTableRecord layer;
    EXPECT_EQ(layer.setName(L"*U12"), Acad::eInvalidSymbolTableName);
}

TEST_F(Tables, SetLayerToUnknownLayerKeepsLayerZero) {
    addLayer(L"Device_Border");
    auto* line = new AcDbLine({0, 0, 0}, {1, 0, 0});
    // A failed setLayer leaves the entity on layer "0".
    EXPECT_EQ(line->setLayer(L"PatchBorder"), Acad::eKeyNotFound);
    EXPECT_EQ(line->layerName(), L"0");
    EXPECT_EQ(line->setLayer(L"device_border"), Acad::eOk);
    // layer() returns a copy that the caller frees with acutDelString.
    ACHAR* name = line->layer();
    EXPECT_STREQ(name, L"Device_Border");  // the table's spelling
    acutDelString(name);
    AcDbObjectId id = add(line);
    AcDbObjectPointer<AcDbLine> open(id, AcDb::kForRead);
    AcDbLayerTable* layers = nullptr;
    db->getLayerTable(layers, AcDb::kForRead);
    AcDbObjectId layerId;
    layers->getAt(L"Device_Border", layerId);
    layers->close();
    // The entity's layer id resolves to the record in the table.
    EXPECT_EQ(open->layerId(), layerId);
}

TEST_F(Tables, SetLayerWithoutWorkingDatabase) {
    // Without a working database, setLayer and acdbRegApp both fail.
    hostsdk::setWorkingDatabase(nullptr);
    AcDbLine line({0, 0, 0}, {1, 0, 0});
    EXPECT_EQ(line.setLayer(L"0"), Acad::eNoDatabase);
    EXPECT_EQ(acdbRegApp(L"APP"), RTERROR);
    // Restored so the working database matches db again. TearDown only restores the one that was
    // working before SetUp.
    hostsdk::setWorkingDatabase(db.get());
}

// Erasing the entity the iterator stands on, and the next one, must not
// disturb the walk: every live entity is visited once, in append order.
TEST_F(Tables, IterationToleratesErasureDuringTheWalk) {
    std::vector<AcDbObjectId> ids;
    for (int i = 0; i < 6; ++i) ids.push_back(add(new AcDbLine({0, 0, 0}, {double(i + 1), 0, 0})));
    AcDbBlockTableRecord* ms = nullptr;
    ASSERT_EQ(acdbOpenObject(ms, db->modelSpaceId(), AcDb::kForRead), Acad::eOk);
    AcDbBlockTableRecordIterator* it = nullptr;
    ASSERT_EQ(ms->newIterator(it), Acad::eOk);
    std::vector<AcDbObjectId> visited;
    for (it->start(); !it->done(); it->step()) {
        AcDbEntity* ent = nullptr;
        // Each entity is opened for write through the iterator while model space itself stays open
        // for read.
        ASSERT_EQ(it->getEntity(ent, AcDb::kForWrite), Acad::eOk);
        visited.push_back(ent->objectId());
        ent->erase();
        ent->close();
        // After the second visit, the third line is erased before the iterator reaches it.
        if (visited.size() == 2) {  // erase the one after as well
            AcDbObjectPointer<AcDbLine> next(ids[2], AcDb::kForWrite);
            next->erase();
        }
    }
    delete it;
    // The third line (ids[2]) is skipped, and every other line is visited once, in append order.
    EXPECT_EQ(visited, (std::vector<AcDbObjectId>{ids[0], ids[1], ids[3], ids[4], ids[5]}));
    ASSERT_EQ(ms->newIterator(it), Acad::eOk);
    // With default arguments, erased entities are skipped, so a walk over an all-erased space is
    // done at once.
    EXPECT_TRUE(it->done());
    delete it;
    // The third argument false keeps erased entities in the walk, and step(true, false) does the
    // same, so all six are counted.
    ASSERT_EQ(ms->newIterator(it, true, false), Acad::eOk);
    int all = 0;
    for (; !it->done(); it->step(true, false)) ++all;
    EXPECT_EQ(all, 6);
    delete it;
    ms->close();
}

TEST_F(Tables, RegisteringAnApplicationTwiceIsHarmless) {
    EXPECT_EQ(acdbRegApp(L"KUVOAdvancedCabling"), RTNORM);
    // The same name in another case is taken as the one already registered.
    EXPECT_EQ(acdbRegApp(L"kuvoadvancedcabling"), RTNORM);
    AcDbRegAppTable* apps = nullptr;
    ASSERT_EQ(db->getRegAppTable(apps, AcDb::kForRead), Acad::eOk);
    int n = 0;
    AcDbRegAppTableIterator* it = nullptr;
    apps->newIterator(it);
    for (; !it->done(); it->step()) ++n;
    delete it;
    apps->close();
    EXPECT_EQ(n, 2);  // ACAD and the new one
}

TEST_F(Tables, WalkReportsEveryObjectInHandleOrder) {
    AcDbObjectId block = addBlock(L"B", {new AcDbLine({0, 0, 0}, {1, 0, 0})});
    add(new AcDbBlockReference({0, 0, 0}, block));
    std::vector<Adesk::UInt64> handles;
    int entities = 0;
    // The walk covers every object, tables and records included. Only entities are checked for an
    // owner.
    hostsdk::dbinternal::forEachObject(db.get(), [&](const hostsdk::dbinternal::ObjectInfo& info) {
        handles.push_back(info.id.handle().value());
        if (AcDbEntity::cast(info.object)) {
            ++entities;
            EXPECT_FALSE(info.ownerId.isNull());
        }
    });
    EXPECT_TRUE(std::is_sorted(handles.begin(), handles.end()));
    // The two entities are the line inside block "B" and the reference in model space.
    EXPECT_EQ(entities, 2);
    Adesk::UInt64 seed = hostsdk::dbinternal::handleSeed(db.get());
    // The seed cannot move back to a handle already in use.
    EXPECT_EQ(hostsdk::dbinternal::setHandleSeed(db.get(), 1), Acad::eHandleInUse);
    auto* line = new AcDbLine({0, 0, 0}, {2, 0, 0});
    AcDbObjectId id;
    // An explicit handle above the seed is taken as given, and the seed then moves to one past it:
    // seed + 100 gives seed + 101.
    ASSERT_EQ(hostsdk::dbinternal::appendWithHandle(db->modelSpaceId(), line, seed + 100, &id), Acad::eOk);
    EXPECT_EQ(id.handle().value(), seed + 100);
    EXPECT_EQ(hostsdk::dbinternal::handleSeed(db.get()), seed + 101);
}

}  // namespace
}  // namespace test_db_tables
}  // namespace dbtest
