// XData per registered application and its 16 KB limit.
#include "db_fixture.h"

#include <cstring>

namespace dbtest {
namespace test_db_xdata {
namespace {

// Each test gets a fresh line and both applications registered. Reads and writes go through set()
// and strings(), which open the line by id.
class XData : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // Only registered names are accepted by setXData; NOTREG is refused because it is not
        // registered here.
        acdbRegApp(L"APP1");
        acdbRegApp(L"APP2");
        id = add(new AcDbLine({0, 0, 0}, {1, 0, 0}));
    }

    // set() frees the chain with acutRelRb whatever the status, so each call needs a newly built
    // chain.
    Acad::ErrorStatus set(resbuf* rb) {
        AcDbObjectPointer<AcDbLine> line(id, AcDb::kForWrite);
        Acad::ErrorStatus es = line->setXData(rb);
        acutRelRb(rb);
        return es;
    }

    // The strings of one application's chain ("" for no chain), "|"-separated.
    std::wstring strings(const ACHAR* app) {
        AcDbObjectPointer<AcDbLine> line(id, AcDb::kForRead);
        resbuf* rb = line->xData(app);
        if (!rb) return L"<none>";
        std::wstring out;
        for (resbuf* p = rb->rbnext; p; p = p->rbnext)
            if (p->restype == AcDb::kDxfXdAsciiString) out += std::wstring(p->resval.rstring) + L"|";
        acutRelRb(rb);
        return out;
    }

    AcDbObjectId id;
};

TEST_F(XData, ReplaceRemoveAndOtherApplicationUntouched) {
    // acutBuildList takes code/value pairs up to the terminating 0.
    ASSERT_EQ(set(acutBuildList(AcDb::kDxfRegAppName, L"APP1", AcDb::kDxfXdAsciiString, L"a", AcDb::kDxfXdAsciiString, L"b", 0)), Acad::eOk);
    ASSERT_EQ(set(acutBuildList(AcDb::kDxfRegAppName, L"APP2", AcDb::kDxfXdAsciiString, L"other", 0)), Acad::eOk);
    EXPECT_EQ(strings(L"APP1"), L"a|b|");
    // Replace APP1 only.
    ASSERT_EQ(set(acutBuildList(AcDb::kDxfRegAppName, L"APP1", AcDb::kDxfXdAsciiString, L"c", 0)), Acad::eOk);
    EXPECT_EQ(strings(L"APP1"), L"c|");
    EXPECT_EQ(strings(L"APP2"), L"other|");
    // The bare name removes APP1.
    ASSERT_EQ(set(acutBuildList(AcDb::kDxfRegAppName, L"APP1", 0)), Acad::eOk);
    EXPECT_EQ(strings(L"APP1"), L"<none>");
    EXPECT_EQ(strings(L"APP2"), L"other|");
    // Several groups in one chain set each.
    ASSERT_EQ(set(acutBuildList(AcDb::kDxfRegAppName, L"APP1", AcDb::kDxfXdAsciiString, L"x", AcDb::kDxfRegAppName, L"APP2",
                                AcDb::kDxfXdAsciiString, L"y", 0)), Acad::eOk);
    EXPECT_EQ(strings(L"APP1"), L"x|");
    EXPECT_EQ(strings(L"APP2"), L"y|");
    AcDbObjectPointer<AcDbLine> line(id, AcDb::kForRead);
    resbuf* all = line->xData();
    // With no application argument, xData() returns everything: two names plus two strings makes
    // 4.
    EXPECT_EQ(hostsdk::resbufLength(all), 4);
    acutRelRb(all);
}

TEST_F(XData, UnregisteredApplicationIsRefused) {
    // The refused write stores nothing under the unknown name.
    EXPECT_EQ(set(acutBuildList(AcDb::kDxfRegAppName, L"NOTREG", AcDb::kDxfXdAsciiString, L"a", 0)), Acad::eRegappIdNotFound);
    EXPECT_EQ(strings(L"NOTREG"), L"<none>");
}

TEST_F(XData, OverTheLimitLeavesDataUnchanged) {
    ASSERT_EQ(set(acutBuildList(AcDb::kDxfRegAppName, L"APP2", AcDb::kDxfXdAsciiString, L"keep", 0)), Acad::eOk);
    // 7 strings of 2000 characters fit (about 14 KB); a second application
    // pushing the object over 16 KB is refused as a whole.
    std::wstring big(2000, L'z');
    resbuf* fit = acutBuildList(AcDb::kDxfRegAppName, L"APP1", 0);
    resbuf* tail = fit;
    // Each one-item list is appended at the tail, and the chained assignment moves the tail to the
    // new node.
    for (int i = 0; i < 7; ++i) tail = tail->rbnext = acutBuildList(AcDb::kDxfXdAsciiString, big.c_str(), 0);
    ASSERT_EQ(set(fit), Acad::eOk);
    resbuf* tooMuch = acutBuildList(AcDb::kDxfRegAppName, L"APP2", 0);
    tail = tooMuch;
    for (int i = 0; i < 2; ++i) tail = tail->rbnext = acutBuildList(AcDb::kDxfXdAsciiString, big.c_str(), 0);
    // About 14,000 characters are already stored, and 4,000 more would pass 16 KB. The whole call
    // is refused, so APP2's earlier "keep" survives.
    EXPECT_EQ(set(tooMuch), Acad::eXdataSizeExceeded);
    EXPECT_EQ(strings(L"APP2"), L"keep|");
    // 7 strings × (2000 characters + 1 separator) = 14007.
    EXPECT_EQ(strings(L"APP1").size(), 7 * 2001);
}

// Item-by-item copies keep every group code and value.
TEST_F(XData, OtherItemKindsSurviveTheRoundTrip) {
    ads_point pt = {1, 2, 3};
    resbuf* rb = acutBuildList(AcDb::kDxfRegAppName, L"APP1", AcDb::kDxfXdControlString, L"{", AcDb::kDxfXdLayerName, L"0",
                               AcDb::kDxfXdHandle, L"1F", AcDb::kDxfXdXCoord, pt, AcDb::kDxfXdWorldXCoord, pt,
                               AcDb::kDxfXdWorldXDisp, pt, AcDb::kDxfXdWorldXDir, pt, AcDb::kDxfXdReal, 1.5,
                               AcDb::kDxfXdDist, 2.5, AcDb::kDxfXdScale, 3.5, AcDb::kDxfXdInteger16, 7,
                               AcDb::kDxfXdInteger32, 70000, AcDb::kDxfXdControlString, L"}", 0);
    ASSERT_EQ(set(rb), Acad::eOk);
    AcDbObjectPointer<AcDbLine> line(id, AcDb::kForRead);
    // Lower-case "app1" finds APP1, so the lookup ignores case.
    resbuf* back = line->xData(L"app1");
    std::vector<short> codes;
    for (resbuf* p = back; p; p = p->rbnext) codes.push_back(p->restype);
    EXPECT_EQ(codes, (std::vector<short>{1001, 1002, 1003, 1005, 1010, 1011, 1012, 1013, 1040, 1041, 1042, 1070, 1071, 1002}));
    // Three hops from the name pass the "{" and the layer items and reach the 1005 handle.
    resbuf* p = back->rbnext->rbnext->rbnext;
    EXPECT_STREQ(p->resval.rstring, L"1F");
    // The next item is the 1010 point, whose z is 3.
    p = p->rbnext;
    EXPECT_EQ(p->resval.rpoint[2], 3.0);
    // Four more hops pass 1011, 1012, 1013 and reach the 1040 real.
    for (int i = 0; i < 4; ++i) p = p->rbnext;
    EXPECT_EQ(p->resval.rreal, 1.5);
    // Three hops pass 1041 and 1042 and reach the 1070 integer. The 1071 long comes next.
    p = p->rbnext->rbnext->rbnext;
    EXPECT_EQ(p->resval.rint, 7);
    EXPECT_EQ(p->rbnext->resval.rlong, 70000);
    acutRelRb(back);
}

TEST_F(XData, NeedsTheRightOpenMode) {
    AcDbObjectPointer<AcDbLine> line(id, AcDb::kForRead);
    resbuf* rb = acutBuildList(AcDb::kDxfRegAppName, L"APP1", AcDb::kDxfXdAsciiString, L"a", 0);
    // The chain is freed by hand here because set(), which would free it, is not used.
    EXPECT_EQ(line->setXData(rb), Acad::eNotOpenForWrite);
    acutRelRb(rb);
}

TEST_F(XData, BuildListValueKinds) {
    ads_point p = {4, 5, 6};
    // RTDXF0 becomes restype 0. Each RT code picks which resval member the next argument fills.
    resbuf* rb = acutBuildList(RTDXF0, L"INSERT", RTSHORT, 3, RTREAL, 2.5, RTPOINT, p, RTLONG, 123456, 0);
    ASSERT_EQ(hostsdk::resbufLength(rb), 5);
    EXPECT_EQ(rb->restype, 0);
    EXPECT_STREQ(rb->resval.rstring, L"INSERT");
    EXPECT_EQ(rb->rbnext->resval.rint, 3);
    EXPECT_EQ(rb->rbnext->rbnext->resval.rreal, 2.5);
    EXPECT_EQ(rb->rbnext->rbnext->rbnext->resval.rpoint[1], 5.0);
    EXPECT_EQ(rb->rbnext->rbnext->rbnext->rbnext->resval.rlong, 123456);
    acutRelRb(rb);
    // resbufKind maps an xdata group code to the kind of value it carries.
    EXPECT_EQ(hostsdk::resbufKind(1005), hostsdk::RbKind::Handle);
    EXPECT_EQ(hostsdk::resbufKind(1071), hostsdk::RbKind::Long);
    EXPECT_EQ(hostsdk::resbufKind(1004), hostsdk::RbKind::Binary);
}

}  // namespace
}  // namespace test_db_xdata
}  // namespace dbtest
