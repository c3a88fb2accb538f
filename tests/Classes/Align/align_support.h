#pragma once
// Shared pieces of the alignment tests: a fresh drawing per test, device blocks
// placed from fixture data, and where the fixture geometry puts their edges.
#include "demolibrary.h"
#include "drawingbuilders.h"
#include "testenv.h"

#include <hostsdk/testing.h>
#include "hostsdk.h"

#include <QDir>
#include <QString>
#include <cmath>
#include <gtest/gtest.h>

namespace aligntest {

using dolvi::fixtures::DeviceFixture;

// The edges of a device block relative to its insertion point, from the block's
// own numbers (not from the code under test): the outer ends of the input stubs
// on the left, the border's right side, its top and its bottom.
struct Edges {
    double left;
    double right;
    double top;
    double bottom;
};

inline Edges EdgesOf(const DeviceFixture& d)
{
    const double W = std::trunc(d.blockWidth);
    const double H = dolvi::fixtures::deviceHeight(d);
    return {d.inputs.empty() ? -W : -W - 6, W, 2.0, 2.0 - H};
}

inline DeviceFixture Device(const QString& sysname, double blockWidth, int inputs, int outputs)
{
    DeviceFixture d;
    d.sysname = sysname;
    d.blockWidth = blockWidth;
    if (inputs > 0)
        d.inputs = {{"VideoD", "HDMI", "In", inputs, false}};
    if (outputs > 0)
        d.outputs = {{"AudioA", "XLR", "Out", outputs, false}};
    return d;
}

inline AcGePoint3d PositionOf(const AcDbObjectId& id)
{
    AcDbObjectPointer<AcDbBlockReference> ref(id, AcDb::kForRead);
    EXPECT_EQ(ref.openStatus(), Acad::eOk);
    return ref.openStatus() == Acad::eOk ? ref->position() : AcGePoint3d(NAN, NAN, NAN);
}

// A fresh current drawing and an empty device library; the test ends with
// nothing open, locked or selected and no misuse of the SDK.
class EmptyLibraryDrawingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        hostsdk::testing::reset();
        // The block reader looks devices up in the library; an empty one is enough.
        QDir().mkpath(dolvi::testlib::libraryFolder());
        doc = &hostsdk::testing::newDocument(dolvi::testenv::home() + "/align.dwg");
        db = doc->database();
    }
    void TearDown() override
    {
        EXPECT_EQ(hostsdk::testing::checkClean(), QString());
        EXPECT_EQ(hostsdk::testing::totalLockDepth(), 0);
        EXPECT_EQ(hostsdk::testing::liveSelectionSets(), 0);
        EXPECT_EQ(hostsdk::testing::misuseCount(), 0) << hostsdk::testing::misuses().join("; ").toStdString();
    }

    AcDbObjectId Place(const DeviceFixture& d, const AcGePoint3d& at)
    {
        return dolvi::fixtures::placeBlock(db, dolvi::fixtures::deviceBlock(d), at, {{"SYSNAME", d.sysname}});
    }

    AcApDocument* doc = nullptr;
    AcDbDatabase* db = nullptr;
};

}  // namespace aligntest
