#pragma once
// The document manager of the host SDK: open documents, the current one, the
// nested document locks and the queue of command lines sent to a document.
//
// Stand-in rules:
// - Locks nest: every lockDocument adds one level, every unlockDocument takes one
//   away; the modes are not checked against each other (one thread, one user).
//   Unlocking a document that holds no lock is misuse: it is counted (see
//   hostsdk/testing.h) and answered with eNotApplicable.
// - sendStringToExecute queues the text; the queue is run when no command is
//   running: at the end of the host's command runner, or when the host program
//   or a test pumps it (hostsdk/host.h). Each queued text is one command line:
//   leading "_" / "." / "'" prefixes and trailing newlines and blanks are dropped,
//   the first word is looked up among the registered commands without case, and
//   an unknown name (for example "REGENALL", a built-in of the real host) is
//   recorded and otherwise ignored.
// - While a registered command runs through the runner, the document holds a
//   kWrite lock (kRead for ACRX_CMD_DOCREADLOCK, none for ACRX_CMD_SESSION or
//   ACRX_CMD_NOINTERNALLOCK), released when the command returns.
// - Making a document current makes its database the working database.
// - Opening an object of a document for write needs a lock of that document
//   (not a read lock): see database.h.
#include <hostsdk/core.h>
#include <hostsdk/rxobject.h>

#include <memory>

class AcDbDatabase;
namespace hostsdk::detail {
struct DocumentAccess;
}

namespace AcAp {
enum DocLockMode {
    kNone = 0x00,
    kAutoWrite = 0x01,
    kNotLocked = 0x02,
    kWrite = 0x04,
    kProtectedAutoWrite = 0x08,
    kRead = 0x20,
    kXWrite = 0x40,
};
}  // namespace AcAp

class AcApDocument : public AcRxObject {
public:
    ~AcApDocument() override;
    AcApDocument(const AcApDocument&) = delete;
    AcApDocument& operator=(const AcApDocument&) = delete;

    AcDbDatabase* database() const { return db_.get(); }
    // The full path of the drawing file, as given when the document was made.
    const ACHAR* fileName() const { return fileName_.c_str(); }
    // The file name without its folder.
    const ACHAR* docTitle() const { return title_.c_str(); }
    // The mode of the innermost lock held, kNotLocked when none.
    AcAp::DocLockMode lockMode(bool includeMyLocks = false) const;
    AcAp::DocLockMode myLockMode() const { return lockMode(true); }
    bool isQuiescent() const { return lockDepth() == 0; }

    int lockDepth() const { return static_cast<int>(locks_.size()); }  // stand-in helper

private:
    friend struct hostsdk::detail::DocumentAccess;
    AcApDocument(std::wstring fileName, AcDbDatabase* db);

    std::wstring fileName_, title_;
    std::unique_ptr<AcDbDatabase> db_;
    std::vector<AcAp::DocLockMode> locks_;
};

class AcApDocumentIterator {
public:
    explicit AcApDocumentIterator(std::vector<AcApDocument*> docs) : docs_(std::move(docs)) {}
    bool done() const { return i_ >= docs_.size(); }
    void step() { ++i_; }
    AcApDocument* document() const { return done() ? nullptr : docs_[i_]; }

private:
    std::vector<AcApDocument*> docs_;
    size_t i_ = 0;
};

// A reactor of the document manager's events; the stand-in raises two:
// documentCreated when the host has opened a document (File > New and Open,
// the drawing a run starts with), once it is current when it is made so; and
// documentToBeDestroyed when the host closes a document (File > New and Open
// replace it, the program ends), before anything of it goes; the document and
// its database are still whole and still open then.
class AcApDocManagerReactor : public AcRxObject {
public:
    virtual void documentCreated(AcApDocument* /*pDocCreating*/) {}
    virtual void documentToBeDestroyed(AcApDocument* /*pDocToDestroy*/) {}
};

class AcApDocManager : public AcRxObject {
public:
    // Reactors are called in the order added; one added twice is called once.
    void addReactor(AcApDocManagerReactor* reactor);
    void removeReactor(AcApDocManagerReactor* reactor);

    // Null when no document is open (or none is current).
    AcApDocument* curDocument() const;
    AcApDocument* mdiActiveDocument() const { return curDocument(); }
    // The document whose database this is, or null.
    AcApDocument* document(const AcDbDatabase* db) const;

    // Adds one lock level. A null or unknown document gives eNoDocument.
    Acad::ErrorStatus lockDocument(AcApDocument* doc, AcAp::DocLockMode mode = AcAp::kWrite,
                                   const ACHAR* globalCmdName = nullptr,
                                   const ACHAR* localCmdName = nullptr, bool prompt = true);
    // Removes one lock level; at depth 0 counted as misuse and answered eNotApplicable.
    Acad::ErrorStatus unlockDocument(AcApDocument* doc);

    // Queues a command line for the document (see the rules above).
    Acad::ErrorStatus sendStringToExecute(AcApDocument* doc, const ACHAR* str, bool activate = true,
                                          bool wrapUpInactiveDoc = false, bool echoString = true);

    Acad::ErrorStatus setCurDocument(AcApDocument* doc, AcAp::DocLockMode = AcAp::kNone,
                                     bool activate = false);
    Acad::ErrorStatus activateDocument(AcApDocument* doc, bool passScript = false);
    int documentCount() const;
    // Caller deletes the iterator.
    AcApDocumentIterator* newAcApDocumentIterator() const;
    // True when no command is running (the host's application context).
    bool isApplicationContext() const;
};

AcApDocManager* acDocManagerPtr();
#define acDocManager acDocManagerPtr()
