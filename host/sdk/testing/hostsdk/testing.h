#pragma once
// Test hooks of the stand-in; never included from src/.
//
// The GoogleTest listener of tests/support (testenv.cpp) fails a test that ends
// with objects open, a document lock held or a selection set not freed, and then
// calls reset(), so one leak does not spill into the next test. Tests may also
// call checkClean() after each top-level operation.
#include <hostsdk/host.h>
#include <hostsdk/input.h>
#include <hostsdk/documents.h>

namespace hostsdk::testing {

// Closes all documents; clears the command stack, the dynamic linker's records,
// the transcript, the command queue and its logs, the input queue, the prompt
// log, live selection sets and the counters. Restores the built-in input source
// (the failure handler is left as it is).
void reset();

// A document for `path` (a file in a test's temporary folder), made current.
AcApDocument& newDocument(const QString& path);
AcApDocument* createDocument(const QString& path, bool makeCurrent = true);
void setCurrentDocument(AcApDocument* doc);
// The current document stays, but no database is the working database.
void setWorkingDatabaseNone();
// acdbHostApplicationServices() gives null while withheld (as before a host has
// set its services up); reset() gives them back.
void setHostServicesWithheld(bool withheld);
// Every later setTextString on the object fails with status and leaves its text
// as it was, until reset() or until its drawing is deleted.
void refuseTextChanges(AcDbObjectId id, Acad::ErrorStatus status);
// Every later open for write of the object (and upgradeOpen) fails with status,
// as when another application holds it, until reset() or until its drawing is
// deleted. Opens for read work.
void refuseWriteOpens(AcDbObjectId id, Acad::ErrorStatus status);

ScriptedInput& input();

inline QString transcript() { return hostsdk::transcript(); }
inline void clearTranscript() { hostsdk::clearTranscript(); }
inline std::vector<std::vector<CommandToken>> commandLog() { return commandCalls(); }
inline QStringList sentStrings() { return hostsdk::sentStrings(); }
inline bool runCommand(const QString& name) { return hostsdk::runCommand(name); }
inline int pumpCommandQueue() { return hostsdk::pumpCommandQueue(); }

// ---- counters
int openObjects();               // objects open in any database
int lockDepth(const AcApDocument* doc);
int totalLockDepth();            // over all open documents
int liveSelectionSets();         // made by acedSSGet/acedSSAdd and not freed
int liveResbufs();               // result buffers made by acutNewRb and not released
int liveObjects();               // database objects made and not deleted, in a database or not
// Walks of model space begun (iterators made over a model space record, in any
// database): an operation's count of walks of the drawing.
int modelSpaceWalks();
int misuseCount();               // unlock at depth 0, double close, read after close, write without a lock, ...
QStringList misuses();           // what each misuse was
// A description of what is left: open objects, locks, selection sets; empty
// when clean.
QString checkClean();

// The host refuses to open an object for write in a document nobody locked;
// a command runs under the host's own lock. A test that builds or changes a
// drawing outside any command says so with this scope: it holds a write lock
// on the document (the current one when none is given) and releases it when
// it ends. Locks nest, so code under test that takes its own lock still may.
class TestLock {
public:
    explicit TestLock(AcApDocument* doc = nullptr);
    ~TestLock();
    TestLock(const TestLock&) = delete;
    TestLock& operator=(const TestLock&) = delete;

private:
    AcApDocument* doc_ = nullptr;
};

// Replaces the input failure handler for a scope; records the messages.
class CapturedInputFailures {
public:
    CapturedInputFailures();
    ~CapturedInputFailures();
    CapturedInputFailures(const CapturedInputFailures&) = delete;
    CapturedInputFailures& operator=(const CapturedInputFailures&) = delete;
    const QStringList& messages() const { return messages_; }

private:
    QStringList messages_;
    InputFailureHandler previous_;
};

}  // namespace hostsdk::testing
