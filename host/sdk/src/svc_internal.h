#pragma once
// Shared state of the services half of the stand-in (documents, commands,
// printer, editor input). Internal: included by host/sdk/src/svc_*.cpp only.
#include <hostsdk/core.h>
#include <hostsdk/documents.h>
#include <hostsdk/input.h>

#include <QString>
#include <QStringList>

namespace hostsdk::detail {

struct DocumentAccess {
    static AcApDocument* make(std::wstring fileName, AcDbDatabase* db) { return new AcApDocument(std::move(fileName), db); }
    static std::vector<AcAp::DocLockMode>& locks(AcApDocument* d) { return d->locks_; }
    static void rename(AcApDocument* d, std::wstring fileName)
    {
        AcApDocument fresh(std::move(fileName), nullptr);
        d->fileName_ = fresh.fileName_;
        d->title_ = fresh.title_;
    }
};

inline QString qs(const ACHAR* s) { return s ? QString::fromWCharArray(s) : QString(); }
inline QString qs(const std::wstring& s) { return QString::fromStdWString(s); }

// UTF-8 to wide characters; each invalid byte becomes U+FFFD.
std::wstring decodeUtf8Lossy(const char* s, size_t n);
std::string encodeUtf8(const std::wstring& s);
// Case-insensitive comparison of wide strings (Unicode simple case folding, via Qt).
bool equalNoCase(const std::wstring& a, const std::wstring& b);

// Appends to the transcript (and echoes it when echo is on).
void print(const std::wstring& text);
// Prints a prompt on a line of its own, as the host's command line does: a
// line break first when the last thing printed did not end one and the prompt
// does not begin with one. An empty prompt prints nothing; either is the
// prompt a person's answer is then written beside (hostsdk::echoAnswer).
void printPrompt(const std::wstring& prompt);
// How many times anything was printed: tells whether a prompt is still the
// last thing on the command line.
unsigned long long printCount();
// Counts a misuse of the SDK, with what it was.
void recordMisuse(const QString& what);
// The same without the warning on stderr (the database half warns itself), so
// that every misuse is in one list in the order it happened.
void noteMisuse(const QString& what);

// Asks the input source: logs the request, prints its prompt, and turns a
// missing answer into a reported failure and Escape.
InputAnswer ask(const InputRequest& request);
// Reports an answer that does not fit the request (then the caller acts as Escape).
void reportInputFailure(const QString& message);

// Tells the document manager's reactors that the document was opened, or is
// about to go.
void raiseDocumentCreated(AcApDocument* doc);
void raiseDocumentToBeDestroyed(AcApDocument* doc);

// Per-part resets, called by hostsdk::testing::reset().
void resetDocuments();
void resetCommands();
void resetPrinter();
void resetInput();
void resetEditor();
int liveSelectionSetCount();
int lockDepthTotal();
QStringList misuseList();

}  // namespace hostsdk::detail
