#pragma once
// Fixture of the database-half tests: a fresh AcDbDatabase per test, made the
// working database, and helpers that add entities and blocks. TearDown asserts
// that no object is left open and no misuse was seen (tests that provoke
// misuse on purpose reset the count).
#include <hostsdk/sdk.h>
#include <hostsdk/dbinternal.h>

#include <gtest/gtest.h>
#include <memory>

namespace dbtest {

class DbTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = hostsdk::workingDatabase();
        db = std::make_unique<AcDbDatabase>();
        hostsdk::setWorkingDatabase(db.get());
        hostsdk::diag::resetDiagnostics();
    }
    void TearDown() override {
        EXPECT_EQ(hostsdk::diag::openObjectCount(), 0) << hostsdk::diag::openObjectsDescription();
        EXPECT_EQ(hostsdk::diag::misuseCount(), 0);
        db.reset();
        hostsdk::setWorkingDatabase(previous_);
    }

    // Appends to a block table record (model space by default) and closes it.
    AcDbObjectId add(AcDbEntity* ent, AcDbObjectId owner = AcDbObjectId::kNull) {
        AcDbBlockTableRecord* btr = nullptr;
        AcDbObjectId id;
        EXPECT_EQ(acdbOpenObject(btr, owner.isNull() ? db->modelSpaceId() : owner, AcDb::kForWrite), Acad::eOk);
        if (!btr) return id;
        EXPECT_EQ(btr->appendAcDbEntity(id, ent), Acad::eOk);
        ent->close();
        btr->close();
        return id;
    }

    // A new block definition holding the given entities.
    AcDbObjectId addBlock(const ACHAR* name, std::initializer_list<AcDbEntity*> ents) {
        AcDbBlockTable* table = nullptr;
        EXPECT_EQ(db->getBlockTable(table, AcDb::kForWrite), Acad::eOk);
        auto* btr = new AcDbBlockTableRecord();
        EXPECT_EQ(btr->setName(name), Acad::eOk);
        AcDbObjectId id;
        EXPECT_EQ(table->add(id, btr), Acad::eOk);
        table->close();
        btr->close();
        for (AcDbEntity* e : ents) add(e, id);
        return id;
    }

    AcDbObjectId addLayer(const ACHAR* name) {
        AcDbLayerTable* table = nullptr;
        EXPECT_EQ(db->getLayerTable(table, AcDb::kForWrite), Acad::eOk);
        auto* rec = new AcDbLayerTableRecord();
        rec->setName(name);
        AcDbObjectId id;
        EXPECT_EQ(table->add(id, rec), Acad::eOk);
        rec->close();
        table->close();
        return id;
    }

    std::unique_ptr<AcDbDatabase> db;

private:
    AcDbDatabase* previous_ = nullptr;
};

inline void expectPoint(const AcGePoint3d& actual, double x, double y, double z = 0) {
    EXPECT_NEAR(actual.x, x, 1e-9);
    EXPECT_NEAR(actual.y, y, 1e-9);
    EXPECT_NEAR(actual.z, z, 1e-9);
}

}  // namespace dbtest
