// The drag jig: samples, the click, Escape, Enter, keywords, and the Qt event
// loop running between samples.
#include "svc_fixture.h"

#include <QTimer>

namespace test_svc_jig {

using namespace svctest;
using hostsdk::InputAnswer;

namespace {

// A jig like the plug-in's DeviceJig: drags a circle; a sample at the current
// position is "no change".
class CircleJig : public AcEdJig {
public:
    explicit CircleJig(int controls = kAccept3dCoordinates | kNullResponseAccepted) : controls_(controls)
    {
        circle_ = new AcDbCircle(AcGePoint3d::kOrigin, AcGeVector3d::kZAxis, 1.0);
    }
    ~CircleJig() override { delete circle_; }

    DragStatus sampler() override
    {
        setUserInputControls(static_cast<UserInputControls>(controls_));
        AcGePoint3d pt;
        const DragStatus st = acquirePoint(pt, position);
        ++samples;
        if (pt.isEqualTo(position)) return kNoChange;
        position = pt;
        return st;
    }
    Adesk::Boolean update() override
    {
        circle_->setCenter(position);
        updates.push_back(position);
        return true;
    }
    AcDbEntity* entity() const override { return circle_; }
    AcDbCircle* release() { auto* c = circle_; circle_ = nullptr; return c; }

    AcGePoint3d position;
    int samples = 0;
    std::vector<AcGePoint3d> updates;

private:
    int controls_;
    AcDbCircle* circle_;
};

struct DragCase {
    const char* name;
    std::vector<AcGePoint3d> moves;
    InputAnswer end;
    AcEdJig::DragStatus status;
    AcGePoint3d position;  // afterwards
    int updates;
};

class Drags : public SvcTest, public ::testing::WithParamInterface<DragCase> {};

TEST_P(Drags, EndAsTheLastAnswerSays)
{
    const DragCase& c = GetParam();
    input().drag(c.moves, c.end);
    CircleJig jig;
    EXPECT_EQ(jig.drag(), c.status);
    EXPECT_EQ(jig.position, c.position);
    EXPECT_EQ(static_cast<int>(jig.updates.size()), c.updates);
    EXPECT_EQ(jig.samples, static_cast<int>(c.moves.size()) + 1);
    EXPECT_EQ(input().pending(), 0);
}

const DragCase dragCases[] = {
    {"MovesThenClick", {{1, 1, 0}, {2, 2, 0}}, InputAnswer::pointAt({5, 5, 2}), AcEdJig::kNormal, {5, 5, 2}, 3},
    {"ClickWithoutMoving", {}, InputAnswer::pointAt({5, 5, 0}), AcEdJig::kNormal, {5, 5, 0}, 1},
    // The user stops moving, then clicks: the last sample sees no change.
    {"ClickWhereTheLastMoveWas", {{3, 3, 0}}, InputAnswer::pointAt({3, 3, 0}), AcEdJig::kNormal, {3, 3, 0}, 1},
    // On Escape and Enter acquirePoint leaves the point as it was (the jig's origin),
    // which this jig, like DeviceJig, takes as its position.
    {"EscapeAfterMoves", {{1, 1, 0}}, InputAnswer::escape(), AcEdJig::kCancel, {0, 0, 0}, 1},
    // The sampler says "no change" (its point stays at the origin), yet it is a cancel.
    {"EscapeAtOnce", {}, InputAnswer::escape(), AcEdJig::kCancel, {0, 0, 0}, 0},
    {"Enter", {{4, 0, 0}}, InputAnswer::enter(), AcEdJig::kNull, {0, 0, 0}, 1},
};
INSTANTIATE_TEST_SUITE_P(Cases, Drags, ::testing::ValuesIn(dragCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SvcTest, EnterIsIgnoredWithoutNullResponse)
{
    input().enter().point({2, 3, 4});
    CircleJig jig(0);  // no null response, no 3D coordinates
    EXPECT_EQ(jig.drag(), AcEdJig::kNormal);
    EXPECT_EQ(jig.position, AcGePoint3d(2, 3, 0));  // put on z = 0
    EXPECT_EQ(hostsdk::promptLog().size(), 2u);
}

// Before: drag() never returned to the event loop, so a window or a script step
// could not act while the user dragged. Here only a timer supplies the click.
TEST_F(SvcTest, EventLoopRunsBetweenSamples)
{
    input().drag({{1, 0, 0}}, InputAnswer::moveTo({2, 0, 0}));
    bool fired = false;
    QTimer::singleShot(0, [&] {
        fired = true;
        input().point({9, 9, 0});
    });
    CircleJig jig;
    EXPECT_EQ(jig.drag(), AcEdJig::kNormal);
    EXPECT_TRUE(fired);
    EXPECT_EQ(jig.position, AcGePoint3d(9, 9, 0));
}

TEST_F(SvcTest, KeywordEndsTheDrag)
{
    input().drag({{1, 0, 0}}, InputAnswer::textOf(QStringLiteral("rotate")));
    CircleJig jig;
    jig.setKeywordList(L"Base Rotate");
    EXPECT_EQ(jig.drag(), AcEdJig::kKW2);
}

TEST_F(SvcTest, UnansweredDragIsACancelAndAFailure)
{
    ht::CapturedInputFailures failures;
    input().drag({{1, 0, 0}}, InputAnswer::moveTo({2, 0, 0}));  // no click queued
    CircleJig jig;
    EXPECT_EQ(jig.drag(), AcEdJig::kCancel);
    ASSERT_EQ(failures.messages().size(), 1);
    EXPECT_THAT(failures.messages()[0].toStdString(), ::testing::HasSubstr("drag sample"));
}

TEST_F(SvcTest, PromptPrintedOnceAndAppendAddsToModelSpace)
{
    input().dragTo({{1, 0, 0}, {2, 0, 0}}, {7, 7, 0});
    CircleJig jig;
    jig.setDispPrompt(L"\nInsertion point %ls: ", L"für Gerät");
    AcDbObjectId id;
    {
        const ht::TestLock lock(doc);  // the lock of the command the jig runs in
        ASSERT_EQ(jig.drag(), AcEdJig::kNormal);
        id = jig.append();
    }
    ASSERT_FALSE(id.isNull());
    jig.release();  // the database owns it now
    EXPECT_EQ(ht::transcript(), QStringLiteral("\nInsertion point für Gerät: "));
    AcDbObjectPointer<AcDbCircle> c(id, AcDb::kForRead);
    ASSERT_EQ(c.openStatus(), Acad::eOk);
    EXPECT_EQ(c->center(), AcGePoint3d(7, 7, 0));
    EXPECT_EQ(c->ownerId(), db->modelSpaceId());
}

TEST_F(SvcTest, JigDefaults)
{
    CircleJig jig;
    EXPECT_EQ(jig.dimData(1.0), nullptr);
    EXPECT_NE(jig.setDimValue(nullptr, 1.0), Acad::eOk);
    EXPECT_EQ(jig.userInputControls(), 0);
}

}  // namespace

}  // namespace test_svc_jig
