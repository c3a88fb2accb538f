// The input source for a person: a prompt waits in the event loop until its
// answer comes; an operation started while a prompt waits gets the answers
// first; shutting down ends every wait with Escape. And the change notice a
// view relies on: every object closed after a write is reported.
#include "svc_fixture.h"

#include <hostsdk/changes.h>
#include <hostsdk/interactive.h>

#include <QTimer>

namespace test_svc_interactive {

using namespace svctest;
using hostsdk::InputAnswer;
using hostsdk::InputRequest;

namespace {

class InteractiveInputTest : public SvcTest {
protected:
    void SetUp() override
    {
        SvcTest::SetUp();
        hostsdk::setInputSource(&source);
    }
    void TearDown() override
    {
        source.shutDown();
        hostsdk::setInputSource(nullptr);
        SvcTest::TearDown();
    }
    hostsdk::InteractiveInput source;
};

TEST_F(InteractiveInputTest, PromptWaitsForItsAnswerWithTheEventLoopRunning)
{
    std::vector<InputRequest::Kind> seen;
    QObject::connect(&source, &hostsdk::InteractiveInput::requestStarted, &source,
                     [&](const InputRequest& r) { seen.push_back(r.kind); });
    bool timerRan = false;
    QTimer::singleShot(0, [&] { timerRan = true; });
    QTimer::singleShot(10, [&] {
        EXPECT_TRUE(source.waiting());
        EXPECT_EQ(source.request().prompt, QStringLiteral("\nCentre: "));
        source.answer(InputAnswer::pointAt(AcGePoint3d(1, 2, 0)));
    });
    ads_point p = {0, 0, 0};
    ASSERT_EQ(acedGetPoint(nullptr, L"\nCentre: ", p), RTNORM);
    EXPECT_TRUE(timerRan);
    EXPECT_EQ(p[0], 1);
    EXPECT_EQ(p[1], 2);
    EXPECT_FALSE(source.waiting());
    EXPECT_EQ(seen, std::vector<InputRequest::Kind>{InputRequest::Kind::Point});
    EXPECT_FALSE(source.answer(InputAnswer::enter())) << "nothing waits";
}

// A button of a window pressed while a command waits starts an operation that
// prompts too: the answer goes to that inner prompt, the next to the outer one.
TEST_F(InteractiveInputTest, InnerPromptIsAnsweredFirst)
{
    ads_point inner = {0, 0, 0};
    int innerRc = 0;
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(0, [&] { source.answer(InputAnswer::pointAt(AcGePoint3d(5, 5, 0))); });
        innerRc = acedGetPoint(nullptr, L"\nInner: ", inner);
        QTimer::singleShot(0, [&] { source.answer(InputAnswer::pointAt(AcGePoint3d(9, 9, 0))); });
    });
    ads_point outer = {0, 0, 0};
    ASSERT_EQ(acedGetPoint(nullptr, L"\nOuter: ", outer), RTNORM);
    EXPECT_EQ(innerRc, RTNORM);
    EXPECT_EQ(inner[0], 5);
    EXPECT_EQ(outer[0], 9);
}

TEST_F(InteractiveInputTest, ShutDownEndsWaitingAndLaterPromptsWithEscape)
{
    QTimer::singleShot(0, [&] { source.shutDown(); });
    ads_point p;
    EXPECT_EQ(acedGetPoint(nullptr, L"\nPoint: ", p), RTCAN);
    EXPECT_EQ(acedGetPoint(nullptr, L"\nAgain: ", p), RTCAN);
    EXPECT_EQ(hostsdk::inputFailureCount(), 0) << "Escape is an answer, not a failure";
}

TEST_F(SvcTest, ObjectsClosedAfterAWriteAreReported)
{
    std::vector<AcDbObjectId> changed;
    const int key = hostsdk::addObjectChangeListener([&](AcDbDatabase* d, AcDbObjectId id) {
        if (d == db) changed.push_back(id);
    });
    const AcDbObjectId line = add(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)));
    EXPECT_NE(std::find(changed.begin(), changed.end(), line), changed.end()) << "the new line";
    EXPECT_NE(std::find(changed.begin(), changed.end(), db->modelSpaceId()), changed.end()) << "the space it joined";

    changed.clear();
    {
        AcDbObjectPointer<AcDbLine> read(line, AcDb::kForRead);
    }
    EXPECT_TRUE(changed.empty()) << "a read changes nothing";

    acDocManager->lockDocument(doc);
    {
        AcDbObjectPointer<AcDbLine> write(line, AcDb::kForWrite);
        write->erase();
    }
    acDocManager->unlockDocument(doc);
    EXPECT_EQ(changed, std::vector<AcDbObjectId>{line}) << "the erased line";

    hostsdk::removeObjectChangeListener(key);
    changed.clear();
    add(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)));
    EXPECT_TRUE(changed.empty());
}

}  // namespace

}  // namespace test_svc_interactive
