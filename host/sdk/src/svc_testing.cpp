// Test hooks: reset, documents for tests, counters and the clean check.
#include <hostsdk/testing.h>
#include <hostsdk/database.h>
#include <hostsdk/dbinternal.h>

#include "db_internal.h"
#include "svc_internal.h"

#include <memory>

namespace hostsdk::testing {

void reset()
{
    // Documents are closed first; the refusal maps and counters are emptied after the other
    // subsystems.
    detail::resetDocuments();
    detail::resetCommands();
    detail::resetPrinter();
    detail::resetInput();
    detail::resetEditor();
    diag::resetDiagnostics();
    hostServicesWithheld() = false;
    refusedTextChanges().clear();
    refusedWriteOpens().clear();
    modelSpaceWalkCount() = 0;
}

// Dereferences without a check, so it relies on createDocument returning a document.
AcApDocument& newDocument(const QString& path) { return *createDocument(path, true); }

AcApDocument* createDocument(const QString& path, bool makeCurrent)
{
    return hostsdk::createDocument(path, nullptr, makeCurrent);
}

void setCurrentDocument(AcApDocument* doc) { hostsdk::setCurrentDocument(doc); }
void setWorkingDatabaseNone() { hostsdk::setWorkingDatabase(nullptr); }
void setHostServicesWithheld(bool withheld) { hostServicesWithheld() = withheld; }
void refuseTextChanges(AcDbObjectId id, Acad::ErrorStatus status)
{
    // A null id has no stub and is ignored. A second call for the same object replaces its status.
    if (const ObjectStub* stub = id.stub()) refusedTextChanges()[stub] = status;
}
void refuseWriteOpens(AcDbObjectId id, Acad::ErrorStatus status)
{
    if (const ObjectStub* stub = id.stub()) refusedWriteOpens()[stub] = status;
}
ScriptedInput& input() { return scriptedInput(); }

int openObjects() { return diag::openObjectCount(); }
// A null document reports depth 0.
int lockDepth(const AcApDocument* doc) { return doc ? doc->lockDepth() : 0; }
int totalLockDepth() { return detail::lockDepthTotal(); }
int liveSelectionSets() { return detail::liveSelectionSetCount(); }
int modelSpaceWalks() { return modelSpaceWalkCount(); }
int misuseCount() { return static_cast<int>(detail::misuseList().size()); }
QStringList misuses() { return detail::misuseList(); }

QString checkClean()
{
    QStringList problems;
    // Each nonzero counter adds one paragraph, and the result is empty only when all three are
    // zero.
    if (const int n = openObjects())
        problems << QStringLiteral("%1 object(s) left open:\n%2").arg(n).arg(QString::fromStdString(diag::openObjectsDescription()).trimmed());
    if (const int n = totalLockDepth()) problems << QStringLiteral("document lock depth %1 left").arg(n);
    if (const int n = liveSelectionSets()) problems << QStringLiteral("%1 selection set(s) not freed").arg(n);
    return problems.join(QLatin1Char('\n'));
}

TestLock::TestLock(AcApDocument* doc)
{
    // When the lock fails, doc_ stays null and the destructor does nothing.
    if (!doc) doc = acDocManager->curDocument();
    if (doc && acDocManager->lockDocument(doc, AcAp::kWrite) == Acad::eOk) doc_ = doc;
}

TestLock::~TestLock()
{
    // The test may have closed the document inside the scope.
    if (!doc_) return;
    // Unlocks once, and only while the document is still among the open ones. The iterator is
    // deleted when the loop ends.
    for (std::unique_ptr<AcApDocumentIterator> it(acDocManager->newAcApDocumentIterator()); !it->done(); it->step())
        if (it->document() == doc_) acDocManager->unlockDocument(doc_);
}

CapturedInputFailures::CapturedInputFailures()
{
    // The handler in force before is kept and put back when the scope ends, so nested captures
    // unwind in reverse order.
    previous_ = setInputFailureHandler([this](const QString& m) { messages_ << m; });
}

CapturedInputFailures::~CapturedInputFailures() { setInputFailureHandler(std::move(previous_)); }

}  // namespace hostsdk::testing
