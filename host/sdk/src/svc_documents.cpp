// Documents, their locks, the current document, the command runner and the
// queue of command lines sent with sendStringToExecute.
#include <hostsdk/documents.h>
#include <hostsdk/host.h>
#include <hostsdk/rx.h>
#include <hostsdk/database.h>
#include <hostsdk/win32.h>
#include <hostsdk/printer.h>

#include "svc_internal.h"
#include "db_internal.h"

#include <QRegularExpression>
#include <deque>
#include <functional>
#include <iostream>

using hostsdk::detail::DocumentAccess;
using hostsdk::detail::qs;

namespace {

struct QueuedLine {
    AcApDocument* doc;
    std::wstring text;
};

// docs owns every open document. current and the queued lines only point into it, so closing a
// document must clear both. commandDepth counts nested commands. sent, unknown and misuses only
// record events.
struct DocumentState {
    std::vector<std::unique_ptr<AcApDocument>> docs;
    AcApDocument* current = nullptr;
    std::deque<QueuedLine> queue;
    QStringList sent, unknown, misuses;
    int commandDepth = 0;
    std::function<void()> beforeCommand;
};

// Created on first use, so it exists before any document call.
DocumentState& state()
{
    static DocumentState s;
    return s;
}

// Checks by pointer, so stale pointers to closed documents are rejected before any use.
bool isOpen(const AcApDocument* doc)
{
    for (const auto& d : state().docs)
        if (d.get() == doc) return true;
    return false;
}

// The command name of a command line: blanks and newlines around it and the
// prefixes "_" (English name), "." (built-in) and "'" (transparent) dropped.
QString commandName(const QString& line)
{
    // Any mix of prefixes is removed in any order. Example: " _.LINE\n" gives "LINE".
    QString s = line.trimmed();
    while (!s.isEmpty() && (s[0] == QLatin1Char('_') || s[0] == QLatin1Char('.') || s[0] == QLatin1Char('\'')))
        s.remove(0, 1);
    return s;
}

// The host's command processor: the document locked as the command's flags ask,
// the command run, the lock released, then (outermost only) the queue run.
void runRegistered(const AcEdCommand* cmd, AcApDocument* doc)
{
    const Adesk::Int32 flags = cmd->commandFlags();
    // Locks only when there is a document and the command is neither a session command nor a
    // no-internal-lock command. A read lock is used only when DOCREADLOCK is set; otherwise it is
    // a write lock.
    const bool lock = doc && !(flags & (ACRX_CMD_SESSION | ACRX_CMD_NOINTERNALLOCK));
    const AcAp::DocLockMode mode = (flags & ACRX_CMD_DOCREADLOCK) ? AcAp::kRead : AcAp::kWrite;
    // The host readies itself for a command started from its command line, a
    // script or a line sent by a window; a command run by another is inside it.
    if (state().commandDepth == 0 && state().beforeCommand) state().beforeCommand();
    // The lock is taken before the depth is raised, so the beforeCommand hook runs while no lock
    // is held.
    if (lock) acDocManager->lockDocument(doc, mode, cmd->globalName(), cmd->localName(), false);
    // While the depth is above zero, isApplicationContext is false and queued lines wait.
    ++state().commandDepth;
    try {
        cmd->functionAddr()();
    } catch (...) {
        // The real host would end the command (or the session); the stand-in
        // records it and goes on, so the lock below is still released.
        hostsdk::detail::recordMisuse(QStringLiteral("command %1 let an exception escape").arg(qs(cmd->globalName())));
    }
    --state().commandDepth;
    // The command may have closed its own document, in which case there is no lock left to
    // release.
    if (lock && isOpen(doc)) acDocManager->unlockDocument(doc);
    // Only the outermost command runs the queue, so lines sent during a command run after it ends.
    if (state().commandDepth == 0) hostsdk::pumpCommandQueue();
}

}  // namespace

// ---------------------------------------------------------------- AcApDocument

AcApDocument::AcApDocument(std::wstring fileName, AcDbDatabase* db) : fileName_(std::move(fileName)), db_(db)
{
    // The title is the text after the last '/' or '\'. Example: "C:\\a\\b.dwg" gives "b.dwg"; a
    // name with no separator is used whole.
    const auto slash = fileName_.find_last_of(L"/\\");
    title_ = slash == std::wstring::npos ? fileName_ : fileName_.substr(slash + 1);
}

AcApDocument::~AcApDocument() = default;

// Locks form a stack, and the most recent mode is reported. The bool argument is ignored.
AcAp::DocLockMode AcApDocument::lockMode(bool) const { return locks_.empty() ? AcAp::kNotLocked : locks_.back(); }

// ---------------------------------------------------------------- AcApDocManager

AcApDocument* AcApDocManager::curDocument() const { return state().current; }

// A null database never matches, even a document whose database is null.
AcApDocument* AcApDocManager::document(const AcDbDatabase* db) const
{
    for (const auto& d : state().docs)
        if (db && d->database() == db) return d.get();
    return nullptr;
}

Acad::ErrorStatus AcApDocManager::lockDocument(AcApDocument* doc, AcAp::DocLockMode mode, const ACHAR*,
                                               const ACHAR*, bool)
{
    if (!doc || !isOpen(doc)) return Acad::eNoDocument;
    // Locks nest: each call pushes its mode, and each must be matched by one unlockDocument.
    DocumentAccess::locks(doc).push_back(mode);
    return Acad::eOk;
}

Acad::ErrorStatus AcApDocManager::unlockDocument(AcApDocument* doc)
{
    if (!doc || !isOpen(doc)) return Acad::eNoDocument;
    auto& locks = DocumentAccess::locks(doc);
    if (locks.empty()) {
        hostsdk::detail::recordMisuse(QStringLiteral("unlockDocument of %1, which holds no lock").arg(qs(doc->docTitle())));
        return Acad::eNotApplicable;
    }
    // Removes only the most recent lock.
    locks.pop_back();
    return Acad::eOk;
}

Acad::ErrorStatus AcApDocManager::sendStringToExecute(AcApDocument* doc, const ACHAR* str, bool activate, bool, bool)
{
    // A null document means the current one. The line is queued and recorded, not run; it runs
    // when pumpCommandQueue next runs at depth 0.
    if (!doc) doc = curDocument();
    if (!doc || !isOpen(doc)) return Acad::eNoDocument;
    const std::wstring text = str ? str : L"";
    state().sent << qs(text);
    (void)activate;  // the document is made current when its line runs
    state().queue.push_back({doc, text});
    return Acad::eOk;
}

Acad::ErrorStatus AcApDocManager::setCurDocument(AcApDocument* doc, AcAp::DocLockMode mode, bool)
{
    if (doc && !isOpen(doc)) return Acad::eNoDocument;
    hostsdk::setCurrentDocument(doc);
    // Makes the document current first. It then locks it unless mode is kNone or doc is null; a
    // null doc just clears the current document.
    return doc && mode != AcAp::kNone ? lockDocument(doc, mode) : Acad::eOk;
}

Acad::ErrorStatus AcApDocManager::activateDocument(AcApDocument* doc, bool)
{
    if (!doc || !isOpen(doc)) return Acad::eNoDocument;
    // Makes the document current without locking it.
    hostsdk::setCurrentDocument(doc);
    return Acad::eOk;
}

int AcApDocManager::documentCount() const { return static_cast<int>(state().docs.size()); }

AcApDocumentIterator* AcApDocManager::newAcApDocumentIterator() const
{
    std::vector<AcApDocument*> v;
    for (const auto& d : state().docs) v.push_back(d.get());
    // The caller owns the iterator. It walks a copy of the list taken now, so documents opened or
    // closed later do not change it.
    return new AcApDocumentIterator(std::move(v));
}

bool AcApDocManager::isApplicationContext() const { return state().commandDepth == 0; }

bool hostsdk::documentAllowsWrite(const AcDbDatabase* db, std::string& why)
{
    // A database without a document may always be written. Otherwise any held lock other than
    // kRead is enough. Example: [kRead, kWrite] allows writing, [kRead] does not. why is set only
    // when false is returned.
    const AcApDocument* doc = acDocManager->document(db);
    if (!doc) return true;
    const auto& locks = DocumentAccess::locks(const_cast<AcApDocument*>(doc));
    if (std::any_of(locks.begin(), locks.end(), [](AcAp::DocLockMode m) { return m != AcAp::kRead; })) return true;
    why = (locks.empty() ? QStringLiteral("document %1 is not locked") : QStringLiteral("document %1 holds only a read lock"))
              .arg(qs(doc->docTitle()))
              .toStdString();
    return false;
}

AcApDocManager* acDocManagerPtr()
{
    // A single manager, created on first use.
    static AcApDocManager manager;
    return &manager;
}

// ---------------------------------------------------------------- host side

namespace hostsdk {

AcApDocument* createDocument(const QString& fileName, AcDbDatabase* db, bool makeCurrent)
{
    ensureUtf8Ctype();
    // Appended to the open list, made current if asked, and only then announced, so reactors see
    // it already open (and current).
    if (!db) db = new AcDbDatabase(true);
    state().docs.emplace_back(DocumentAccess::make(fileName.toStdWString(), db));
    AcApDocument* doc = state().docs.back().get();
    if (makeCurrent) setCurrentDocument(doc);
    detail::raiseDocumentCreated(doc);
    return doc;
}

// Reactors are told while the document is still open. It then stops being current (which also
// clears the working database), its queued lines are dropped, and it is destroyed. The pointer is
// invalid afterwards.
void closeDocument(AcApDocument* doc)
{
    if (!doc || !isOpen(doc)) return;
    detail::raiseDocumentToBeDestroyed(doc);
    // A reactor may have closed it meanwhile.
    if (!isOpen(doc)) return;
    if (state().current == doc) setCurrentDocument(nullptr);
    auto& q = state().queue;
    q.erase(std::remove_if(q.begin(), q.end(), [doc](const QueuedLine& l) { return l.doc == doc; }), q.end());
    auto& docs = state().docs;
    docs.erase(std::remove_if(docs.begin(), docs.end(), [doc](const auto& d) { return d.get() == doc; }), docs.end());
}

// Closes from the back. Each pass removes the last document, so the loop ends.
void closeAllDocuments()
{
    while (!state().docs.empty()) closeDocument(state().docs.back().get());
}

void renameDocument(AcApDocument* doc, const QString& fileName)
{
    if (doc && isOpen(doc)) DocumentAccess::rename(doc, fileName.toStdWString());
}

// Ignored for a closed document. The working database follows the current document, or becomes
// null.
void setCurrentDocument(AcApDocument* doc)
{
    if (doc && !isOpen(doc)) return;
    state().current = doc;
    setWorkingDatabase(doc ? doc->database() : nullptr);
}

namespace {
const AcEdCommand* findRegistered(const QString& name)
{
    // The whole argument is cleaned by commandName but not split into words. An empty name or a
    // missing command stack gives null.
    const QString n = commandName(name);
    AcEdCommandStack* stack = acedRegCmds;
    return n.isEmpty() || !stack ? nullptr : stack->findCommand(n.toStdWString().c_str());
}
}  // namespace

bool isCommandRegistered(const QString& name) { return findRegistered(name) != nullptr; }

bool runCommand(const QString& name)
{
    const AcEdCommand* cmd = findRegistered(name);
    if (!cmd) return false;
    // Runs against the current document, which may be null; in that case no lock is taken. Returns
    // false only when the name is not registered.
    runRegistered(cmd, acDocManager->curDocument());
    return true;
}

// Lines are taken one at a time from the front, so lines queued by a running command join the same
// loop. The line is copied because the command may close documents and change the queue. Only the
// first word is used. The count includes blank lines and unknown commands.
int pumpCommandQueue()
{
    int run = 0;
    while (state().commandDepth == 0 && !state().queue.empty()) {
        const QueuedLine line = state().queue.front();
        state().queue.pop_front();
        ++run;
        const QStringList words = commandName(qs(line.text)).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        // A line that is empty or only blanks is counted in run but does nothing.
        if (words.isEmpty()) continue;
        if (words.size() > 1)
            detail::recordMisuse(QStringLiteral("command line \"%1\": answers after the command name are not supported").arg(qs(line.text).trimmed()));
        const AcEdCommand* cmd = acedRegCmds->findCommand(words[0].toStdWString().c_str());
        if (!cmd) {
            state().unknown << words[0];
            continue;
        }
        // The line runs in the document it was sent to, which becomes current first.
        if (line.doc != acDocManager->curDocument()) setCurrentDocument(line.doc);
        runRegistered(cmd, line.doc);
    }
    return run;
}

bool commandActive() { return state().commandDepth > 0; }
// Installs the new hook and returns the old one so the caller can restore it; an empty function
// turns the hook off.
std::function<void()> setBeforeCommand(std::function<void()> hook)
{
    std::swap(state().beforeCommand, hook);
    return hook;
}
int queuedCommandCount() { return static_cast<int>(state().queue.size()); }
QStringList sentStrings() { return state().sent; }
QStringList unknownCommands() { return state().unknown; }

namespace detail {

// Records the misuse and also prints it to stderr; noteMisuse below records it without printing.
void recordMisuse(const QString& what)
{
    state().misuses << what;
    std::cerr << "hostsdk misuse: " << what.toStdString() << std::endl;
}

void noteMisuse(const QString& what) { state().misuses << what; }

// The number of locks still held across all open documents; 0 means every lock was released.
int lockDepthTotal()
{
    int n = 0;
    for (const auto& d : state().docs) n += d->lockDepth();
    return n;
}

QStringList misuseList() { return state().misuses; }

// Closes every document (so reactors fire), clears the working database and all records, and
// forces the depth back to 0 even if a command was interrupted.
void resetDocuments()
{
    closeAllDocuments();
    setWorkingDatabase(nullptr);
    DocumentState& s = state();
    s.queue.clear();
    s.sent.clear();
    s.unknown.clear();
    s.misuses.clear();
    s.commandDepth = 0;
}

}  // namespace detail
}  // namespace hostsdk
