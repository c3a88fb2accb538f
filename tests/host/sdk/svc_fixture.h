#pragma once
// Fixture of the services-half tests: a fresh stand-in with one current
// document whose file lies in a temporary folder, and a few drawing helpers.
#include <hostsdk/sdk.h>
#include <hostsdk/testing.h>

#include <QTemporaryDir>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>

namespace svctest {

namespace ht = hostsdk::testing;

class SvcTest : public ::testing::Test {
public:  // the rows of case tables reach the fixture
    void SetUp() override
    {
        ht::reset();
        ASSERT_TRUE(dir.isValid());
        doc = &ht::newDocument(dir.filePath(QStringLiteral("drawing.dwg")));
        db = doc->database();
    }

    hostsdk::ScriptedInput& input() { return ht::input(); }

    // Appends a new entity to model space (under the test lock, as the drawing
    // is built outside any command) and closes it.
    AcDbObjectId add(AcDbEntity* ent)
    {
        const ht::TestLock lock(doc);
        AcDbBlockTableRecord* ms = nullptr;
        AcDbObjectId id;
        EXPECT_EQ(acdbOpenObject(ms, db->modelSpaceId(), AcDb::kForWrite), Acad::eOk);
        if (ms) {
            EXPECT_EQ(ms->appendAcDbEntity(id, ent), Acad::eOk);
            ent->close();
            ms->close();
        }
        return id;
    }
    AcDbObjectId addLine(AcGePoint3d a, AcGePoint3d b) { return add(new AcDbLine(a, b)); }
    AcDbObjectId addCircle(AcGePoint3d c, double r) { return add(new AcDbCircle(c, AcGeVector3d::kZAxis, r)); }

    QTemporaryDir dir;
    AcApDocument* doc = nullptr;
    AcDbDatabase* db = nullptr;
};

// The ids of a selection set, in set order.
inline std::vector<AcDbObjectId> setIds(const ads_name ss)
{
    std::vector<AcDbObjectId> ids;
    Adesk::Int32 n = 0;
    if (acedSSLength(ss, &n) != RTNORM) return ids;
    for (Adesk::Int32 i = 0; i < n; ++i) {
        ads_name ent;
        AcDbObjectId id;
        if (acedSSName(ss, i, ent) == RTNORM && acdbGetObjectId(id, ent) == Acad::eOk) ids.push_back(id);
    }
    return ids;
}

}  // namespace svctest
