// Documents, nested locks, the current document, the command runner and the
// queue of command lines.
#include "svc_fixture.h"

#include <hostsdk/dbinternal.h>

#include <stdexcept>

namespace test_svc_documents {

using namespace svctest;

namespace {

// ---------------------------------------------------------------- lock nesting

struct LockCase {
    // Each row becomes one test; the instantiation below uses name as the test's suffix, so it
    // must be unique and hold only letters, digits or underscores.
    const char* name;
    // Read left to right, one call per character; any character other than 'L' is taken as an
    // unlock.
    const char* ops;  // L = lockDocument, U = unlockDocument
    int depth;        // afterwards
    // Compared with the global misuse counter as a total, so the test relies on the fixture
    // starting each test at zero.
    int misuses;      // unlocks at depth 0
};

// The fixture is rebuilt for each row of lockCases, so no row sees locks or misuses from another.
class LockNesting : public SvcTest, public ::testing::WithParamInterface<LockCase> {};

TEST_P(LockNesting, DepthCountsLevelsAndUnlockAtZeroIsMisuse)
{
    const LockCase& c = GetParam();
    // Worked example for "LUU": the lock gives depth 1, the first unlock gives 0, and the second
    // unlock at depth 0 leaves depth 0 and raises the misuse count to 1.
    for (const char* p = c.ops; *p; ++p) {
        // The status is dropped on purpose: the outcome is judged only by depth, misuse count and
        // lock mode.
        const auto es = *p == 'L' ? acDocManager->lockDocument(doc) : acDocManager->unlockDocument(doc);
        (void)es;
    }
    // Depth counts nested levels, not distinct lockers.
    EXPECT_EQ(ht::lockDepth(doc), c.depth);
    EXPECT_EQ(ht::misuseCount(), c.misuses);
    // These locks use the default mode, so any depth above zero must show kWrite and depth zero
    // must show kNotLocked.
    EXPECT_EQ(doc->lockMode(), c.depth ? AcAp::kWrite : AcAp::kNotLocked);
    while (ht::lockDepth(doc) > 0) acDocManager->unlockDocument(doc);
}

// "ULL" shows that a misuse leaves no damage: the unlock at zero is counted, and the two later
// locks still nest to depth 2.
const LockCase lockCases[] = {
    {"OneLock", "L", 1, 0},
    {"ThreeNested", "LLL", 3, 0},
    {"Balanced", "LLUU", 0, 0},
    {"InterleavedBalanced", "LULLUU", 0, 0},
    {"UnlockAtZero", "U", 0, 1},
    {"OneUnlockTooMany", "LUU", 0, 1},
    {"MisuseDoesNotBreakLaterLocks", "ULL", 2, 1},
};
// Names each generated test after its row, so a failure shows the case name rather than an index.
INSTANTIATE_TEST_SUITE_P(Cases, LockNesting, ::testing::ValuesIn(lockCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Each document keeps its own lock depth, and lockMode reports the mode of the innermost lock.
TEST_F(SvcTest, LockDepthIsPerDocument)
{
    // A second document gives a separate counter to compare against.
    AcApDocument* other = ht::createDocument(dir.filePath(QStringLiteral("other.dwg")), false);
    EXPECT_EQ(acDocManager->lockDocument(doc, AcAp::kWrite), Acad::eOk);
    // A read lock nested inside a write lock is accepted and becomes the mode that lockMode
    // reports.
    EXPECT_EQ(acDocManager->lockDocument(doc, AcAp::kRead), Acad::eOk);
    EXPECT_EQ(acDocManager->lockDocument(other), Acad::eOk);
    EXPECT_EQ(ht::lockDepth(doc), 2);
    EXPECT_EQ(ht::lockDepth(other), 1);
    // The total is the sum across documents: 2 + 1 = 3.
    EXPECT_EQ(ht::totalLockDepth(), 3);
    EXPECT_EQ(doc->lockMode(), AcAp::kRead);  // the innermost lock
    // Unlocking the other document first leaves doc's depth as it was, so the order of unlocks
    // across documents does not matter.
    EXPECT_EQ(acDocManager->unlockDocument(other), Acad::eOk);
    EXPECT_EQ(acDocManager->unlockDocument(doc), Acad::eOk);
    // Popping the inner read lock brings back the outer write mode, so the modes are kept as a
    // stack.
    EXPECT_EQ(doc->lockMode(), AcAp::kWrite);
    EXPECT_EQ(acDocManager->unlockDocument(doc), Acad::eOk);
    EXPECT_EQ(ht::totalLockDepth(), 0);
    // checkClean returns an empty string when no lock or open object is left over.
    EXPECT_EQ(ht::checkClean(), QString());
}

TEST_F(SvcTest, LockWithoutDocumentIsRefused)
{
    // A null document is refused with eNoDocument for both the lock and the unlock.
    EXPECT_EQ(acDocManager->lockDocument(nullptr), Acad::eNoDocument);
    EXPECT_EQ(acDocManager->unlockDocument(nullptr), Acad::eNoDocument);
}

TEST_F(SvcTest, LeftLockIsReportedByCheckClean)
{
    acDocManager->lockDocument(doc);
    // The leftover depth appears in checkClean's message; only this fragment is matched, so the
    // rest of the wording may change.
    EXPECT_THAT(ht::checkClean().toStdString(), ::testing::HasSubstr("lock depth 1"));
    // Releasing the lock makes checkClean empty again.
    acDocManager->unlockDocument(doc);
    EXPECT_TRUE(ht::checkClean().isEmpty());
}

// ---------------------------------------------------------------- current document

TEST_F(SvcTest, CurrentDocumentSetsTheWorkingDatabase)
{
    // The fixture's document starts out current, and its database is the working one.
    EXPECT_EQ(acDocManager->curDocument(), doc);
    EXPECT_EQ(acdbHostApplicationServices()->workingDatabase(), db);
    EXPECT_EQ(QString::fromWCharArray(doc->fileName()), dir.filePath(QStringLiteral("drawing.dwg")));
    // The title is the file name without its directory.
    EXPECT_STREQ(doc->docTitle(), L"drawing.dwg");

    // The file name contains a blank. Creating a document does not make it current, as the next
    // check shows.
    AcApDocument* other = ht::createDocument(dir.filePath(QStringLiteral("zweite Zeichnung.dwg")), false);
    EXPECT_EQ(acDocManager->curDocument(), doc);
    EXPECT_EQ(acDocManager->documentCount(), 2);
    // Making a document current also switches the working database to that document's database.
    ht::setCurrentDocument(other);
    EXPECT_EQ(acdbHostApplicationServices()->workingDatabase(), other->database());
    // document(db) maps a database back to its document, whichever document is current.
    EXPECT_EQ(acDocManager->document(db), doc);

    // Only the working database is cleared; the current document stays.
    ht::setWorkingDatabaseNone();
    EXPECT_EQ(acDocManager->curDocument(), other);
    EXPECT_EQ(acdbHostApplicationServices()->workingDatabase(), nullptr);

    // With no current document, there is no working database either.
    ht::setCurrentDocument(nullptr);
    EXPECT_EQ(acDocManager->curDocument(), nullptr);
    EXPECT_EQ(acdbHostApplicationServices()->workingDatabase(), nullptr);

    // Clearing the current document closes nothing, so the iterator still walks both documents.
    int seen = 0;
    // The caller owns the iterator; unique_ptr deletes it at the end of the test.
    std::unique_ptr<AcApDocumentIterator> it(acDocManager->newAcApDocumentIterator());
    for (; !it->done(); it->step()) ++seen;
    EXPECT_EQ(seen, 2);
}

TEST_F(SvcTest, ClosingTheCurrentDocumentLeavesNone)
{
    // When the only document is closed, nothing is left to become current.
    hostsdk::closeDocument(doc);
    EXPECT_EQ(acDocManager->curDocument(), nullptr);
    EXPECT_EQ(acDocManager->documentCount(), 0);
    EXPECT_EQ(hostsdk::workingDatabase(), nullptr);
}

// ---------------------------------------------------------------- test hooks

// Code that must cope with a host whose services are not set up yet gets null
// while they are withheld; reset() gives them back.
TEST_F(SvcTest, WithheldHostServicesAreNullUntilGivenBack)
{
    // While the services are withheld, the accessor returns null.
    ht::setHostServicesWithheld(true);
    EXPECT_EQ(acdbHostApplicationServices(), nullptr);
    ht::setHostServicesWithheld(false);
    // ASSERT stops the test here, so the next line never dereferences null.
    ASSERT_NE(acdbHostApplicationServices(), nullptr);
    EXPECT_EQ(acdbHostApplicationServices()->workingDatabase(), db);

    ht::setHostServicesWithheld(true);
    // reset() also gives the services back when they are still withheld.
    ht::reset();
    EXPECT_NE(acdbHostApplicationServices(), nullptr);
}

// A refused text change reports its status and keeps the text; other texts and,
// after reset(), the same one change as usual.
TEST_F(SvcTest, RefusedTextChangesKeepTheText)
{
    // Both texts start with the same content; only the first one gets a refusal.
    const AcDbObjectId refused = add(new AcDbText(AcGePoint3d(0, 0, 0), L"old"));
    const AcDbObjectId other = add(new AcDbText(AcGePoint3d(0, 5, 0), L"old"));
    // The refusal applies only to text changes on this id; the next status it reports is
    // eInvalidInput.
    ht::refuseTextChanges(refused, Acad::eInvalidInput);
    // Write opens need the document lock, so it is taken around the open. The text is closed
    // before unlocking, so checkClean finds nothing open.
    auto setText = [&](AcDbObjectId id) {
        acDocManager->lockDocument(doc);
        AcDbText* text = nullptr;
        // If the open fails, text stays null and es keeps the open's status.
        Acad::ErrorStatus es = acdbOpenObject(text, id, AcDb::kForWrite);
        if (text) {
            // The open for write succeeds; the refusal comes from setTextString.
            es = text->setTextString(L"new");
            text->close();
        }
        acDocManager->unlockDocument(doc);
        return es;
    };
    // AcDbObjectPointer closes the object when it leaves scope. "<unread>" makes a failed open
    // show up in the expectation instead of dereferencing null.
    auto textOf = [](AcDbObjectId id) {
        AcDbObjectPointer<AcDbText> text(id, AcDb::kForRead);
        return text.openStatus() == Acad::eOk ? std::wstring(text->textStringConst()) : std::wstring(L"<unread>");
    };

    EXPECT_EQ(setText(refused), Acad::eInvalidInput);
    EXPECT_EQ(textOf(refused), L"old");
    EXPECT_EQ(setText(other), Acad::eOk);
    EXPECT_EQ(textOf(other), L"new");
    // Every open was closed and every lock released, including on the refused path.
    EXPECT_TRUE(ht::checkClean().isEmpty());
}

// A test can have the host refuse to open one object for write (as when
// another application holds it): opens and upgrades for write fail with the
// status, reads still work, other objects open as usual; reset() ends it.
TEST_F(SvcTest, RefusedWriteOpensFailWithTheStatus)
{
    const AcDbObjectId refused = add(new AcDbText(AcGePoint3d(0, 0, 0), L"old"));
    const AcDbObjectId other = add(new AcDbText(AcGePoint3d(0, 5, 0), L"old"));
    // From here on, opens for write of this id fail with eWasOpenForWrite.
    ht::refuseWriteOpens(refused, Acad::eWasOpenForWrite);
    // The inner block ends the three pointers' lifetimes, which closes their objects before the
    // unlock below.
    acDocManager->lockDocument(doc);
    {
        AcDbObjectPointer<AcDbText> forWrite(refused, AcDb::kForWrite);
        // The refusal is reported as the open's status; no object is handed out.
        EXPECT_EQ(forWrite.openStatus(), Acad::eWasOpenForWrite);
        AcDbObjectPointer<AcDbText> forRead(refused, AcDb::kForRead);
        ASSERT_EQ(forRead.openStatus(), Acad::eOk);
        // Upgrading a read open to write is refused with the same status.
        EXPECT_EQ(forRead->upgradeOpen(), Acad::eWasOpenForWrite);
        AcDbObjectPointer<AcDbText> otherForWrite(other, AcDb::kForWrite);
        // Other objects are not affected.
        EXPECT_EQ(otherForWrite.openStatus(), Acad::eOk);
    }
    acDocManager->unlockDocument(doc);
    EXPECT_TRUE(ht::checkClean().isEmpty());
}

// A refusal belongs to its object and ends with the drawing that holds it: no
// object of a later drawing is refused, whatever memory it takes (before, the
// refusal stayed with the freed object's address until reset()).
TEST_F(SvcTest, ARefusalEndsWithItsDrawing)
{
    // Several rounds make it likely that a later database reuses the memory of a freed one, which
    // is the case being checked.
    for (int round = 0; round < 5; ++round) {
        {
            // Every object of this database is refused in both ways, and the database is destroyed
            // at the end of the block.
            auto gone = std::make_unique<AcDbDatabase>(true, true);
            // forEachObject calls the lambda once per object of the database.
            hostsdk::dbinternal::forEachObject(gone.get(), [](const hostsdk::dbinternal::ObjectInfo& o) {
                ht::refuseWriteOpens(o.id, Acad::eWasOpenForWrite);
                ht::refuseTextChanges(o.id, Acad::eInvalidInput);
            });
        }
        auto next = std::make_unique<AcDbDatabase>(true, true);
        QStringList refused;
        // Every object of the fresh database is opened for write; any open that fails is recorded
        // by its handle in hex.
        hostsdk::dbinternal::forEachObject(next.get(), [&refused](const hostsdk::dbinternal::ObjectInfo& o) {
            AcDbObjectPointer<AcDbObject> object(o.id, AcDb::kForWrite);
            if (object.openStatus() != Acad::eOk)
                refused << QString::number(o.id.handle().value(), 16);
        });
        // The message lists the round and the refused handles, so a failure points at the objects
        // involved.
        EXPECT_TRUE(refused.isEmpty()) << "round " << round << ": " << refused.join(' ').toStdString();
    }
    EXPECT_TRUE(ht::checkClean().isEmpty());
}

// ---------------------------------------------------------------- command runner and queue

std::vector<std::string> events;
// Command functions take no arguments, so nestedLock reaches the fixture's document through this
// global, which SetUp fills.
AcApDocument* runnerDoc = nullptr;

// Records the lock depth of the current document while the command runs. A depth of 1 means only
// the runner's own lock is held.
void fillRack() { events.push_back("FillRack depth " + std::to_string(ht::lockDepth(acDocManager->curDocument()))); }
void drawFree() { events.push_back("DrawFree"); }
// Queues two command lines from inside a command; REGENALL names no registered command.
void caller()
{
    events.push_back("Caller start");
    acDocManager->sendStringToExecute(acDocManager->curDocument(), L"FILLRACK\n", true, false, false);
    acDocManager->sendStringToExecute(acDocManager->curDocument(), L"REGENALL\n", true, false, false);
    events.push_back("Caller end");
}
// Takes a second lock on top of the runner's, records the depth and the mode as an integer, and
// releases only its own level.
void nestedLock()
{
    acDocManager->lockDocument(runnerDoc);
    events.push_back("depth " + std::to_string(ht::lockDepth(runnerDoc)) + " mode " +
                     std::to_string(runnerDoc->lockMode()));
    acDocManager->unlockDocument(runnerDoc);
}
// Lets an exception escape the command function.
void throws() { throw std::runtime_error("boom"); }

class CommandRunner : public SvcTest {
protected:
    void SetUp() override
    {
        // The base SetUp runs first, so doc exists before runnerDoc copies it. events is a global,
        // so it is cleared here for each test.
        SvcTest::SetUp();
        events.clear();
        runnerDoc = doc;
        // Each command is registered under the same name for both of its names, in the group
        // "DOLVI".
        const std::pair<const wchar_t*, AcRxFunctionPtr> commands[] = {
            {L"FillRack", &fillRack}, {L"DrawFree", &drawFree}, {L"Caller", &caller},
            {L"NestedLock", &nestedLock}, {L"Throws", &throws}};
        // An ASSERT in SetUp ends the test if any registration fails.
        for (const auto& [name, fn] : commands)
            ASSERT_EQ(acedRegCmds->addCommand(L"DOLVI", name, name, ACRX_CMD_MODAL, fn), Acad::eOk);
    }
};

// Before: a command line sent from inside a command ran at once, inside the
// caller, with the caller's lock still held.
TEST_F(CommandRunner, QueuedCommandLineRunsAfterTheCallerReturns)
{
    // runCommand returns true when the name is found, here matched without regard to case.
    ASSERT_TRUE(ht::runCommand(QStringLiteral("caller")));
    // "Caller end" comes before "FillRack", so the queued line ran only after the caller returned.
    // Depth 1 shows that the caller's lock was already released and the runner took a fresh one.
    EXPECT_EQ(events, (std::vector<std::string>{"Caller start", "Caller end", "FillRack depth 1"}));
    // Every sent line is recorded as sent, including the one that names no command.
    EXPECT_EQ(ht::sentStrings(), (QStringList{QStringLiteral("FILLRACK\n"), QStringLiteral("REGENALL\n")}));
    // The unknown name is recorded without its line break.
    EXPECT_EQ(hostsdk::unknownCommands(), QStringList{QStringLiteral("REGENALL")});
    // runCommand drained the queue, so nothing is left waiting.
    EXPECT_EQ(hostsdk::queuedCommandCount(), 0);
    EXPECT_EQ(ht::misuseCount(), 0);
    EXPECT_EQ(ht::totalLockDepth(), 0);
}

TEST_F(CommandRunner, QueueWaitsForThePump)
{
    // Sending only queues the line; nothing runs until the queue is pumped.
    acDocManager->sendStringToExecute(doc, L"DRAWFREE\n");
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(hostsdk::queuedCommandCount(), 1);
    // The pump returns how many lines it ran.
    EXPECT_EQ(ht::pumpCommandQueue(), 1);
    EXPECT_EQ(events, std::vector<std::string>{"DrawFree"});
}

struct LineCase {
    const char* name;
    const wchar_t* line;
    // Name of the recorded event; a row with null expects the line to be recorded as unknown
    // instead.
    const char* ran;  // null: recorded as unknown
};
// Inherits CommandRunner's SetUp, so all five commands are registered for each row.
class CommandLines : public CommandRunner, public ::testing::WithParamInterface<LineCase> {};

TEST_P(CommandLines, MatchTheRegisteredCommandWithoutCase)
{
    const LineCase& c = GetParam();
    acDocManager->sendStringToExecute(doc, c.line);
    // Runs the queued line under the runner, which holds the document lock.
    ht::pumpCommandQueue();
    if (c.ran) {
        EXPECT_EQ(events, std::vector<std::string>{c.ran});
        EXPECT_TRUE(hostsdk::unknownCommands().isEmpty());
    } else {
        EXPECT_TRUE(events.empty());
        // An unknown line runs nothing and adds exactly one entry to the unknown list.
        EXPECT_EQ(hostsdk::unknownCommands().size(), 1);
    }
}

// The rows show that matching ignores case, a trailing newline and surrounding blanks, and strips
// a leading underscore. A name that was never registered is recorded as unknown.
const LineCase lineCases[] = {
    {"UpperWithNewline", L"FILLRACK\n", "FillRack depth 1"},
    {"Lower", L"drawfree", "DrawFree"},
    {"BlanksAround", L"  DrawFree  \n", "DrawFree"},
    {"EnglishPrefix", L"_DRAWFREE\n", "DrawFree"},
    {"UnknownBuiltIn", L"REGENALL\n", nullptr},
};
INSTANTIATE_TEST_SUITE_P(Cases, CommandLines, ::testing::ValuesIn(lineCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Depth 2 is the runner's lock plus nestedLock's own. After the command returns, neither lock is
// left.
TEST_F(CommandRunner, RunnerHoldsTheDocumentLockWhileTheCommandRuns)
{
    ASSERT_TRUE(ht::runCommand(QStringLiteral("NESTEDLOCK")));
    EXPECT_EQ(events, std::vector<std::string>{"depth 2 mode 4"});
    EXPECT_EQ(ht::lockDepth(doc), 0);
}

TEST_F(CommandRunner, UnknownNameRunsNothing)
{
    // An unregistered name returns false and runs nothing.
    EXPECT_FALSE(ht::runCommand(QStringLiteral("NoSuchCommand")));
    EXPECT_TRUE(events.empty());
}

TEST_F(CommandRunner, EscapingExceptionStillReleasesTheLock)
{
    // runCommand still reports true: the command was found, even though it threw.
    ASSERT_TRUE(ht::runCommand(QStringLiteral("Throws")));
    EXPECT_EQ(ht::lockDepth(doc), 0);
    // The exception escaping the command is counted once as a misuse, while the lock is still
    // released.
    EXPECT_EQ(ht::misuseCount(), 1);
}

TEST_F(CommandRunner, LineSentToAnotherDocumentRunsThere)
{
    // A second document, which does not become current when it is created.
    AcApDocument* other = ht::createDocument(dir.filePath(QStringLiteral("b.dwg")), false);
    acDocManager->sendStringToExecute(other, L"FILLRACK\n");
    // Running a line sent to another document makes that document current and its database the
    // working one, and leaves it so afterwards.
    ht::pumpCommandQueue();
    EXPECT_EQ(acDocManager->curDocument(), other);
    EXPECT_EQ(hostsdk::workingDatabase(), other->database());
    EXPECT_EQ(events, std::vector<std::string>{"FillRack depth 1"});
}

}  // namespace

}  // namespace test_svc_documents
