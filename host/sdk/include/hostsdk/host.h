#pragma once
// The host side of the stand-in: what the host program (and the tests) do that
// the plug-in never does. Not part of the SDK surface: sdk.h does not include it.
#include <hostsdk/core.h>
#include <hostsdk/geometry.h>

#include <QString>
#include <QStringList>
#include <functional>

class AcApDocument;
class AcDbDatabase;

namespace hostsdk {

// ---- documents
// Opens a document for the drawing file `fileName` (the file is neither read nor
// written). It owns `db` (null: a new empty drawing). makeCurrent makes it the
// current document and its database the working database. The document
// manager's reactors then hear documentCreated.
AcApDocument* createDocument(const QString& fileName, AcDbDatabase* db = nullptr, bool makeCurrent = true);
// Closes the document and deletes its database; the current document becomes
// none when it was this one. The document manager's reactors hear
// documentToBeDestroyed first.
void closeDocument(AcApDocument* doc);
void closeAllDocuments();
// Null: no current document and no working database.
void setCurrentDocument(AcApDocument* doc);
// The host's Save As: the document's drawing file becomes `fileName` (its
// title and folder with it); the drawing itself is unchanged.
void renameDocument(AcApDocument* doc, const QString& fileName);
// What the host does after it saved a drawing to its own file (Save, or Save
// As, after which `fileName` is its file): the editor's reactors hear
// saveComplete with the file written.
void raiseSaveComplete(AcDbDatabase* db, const QString& fileName);

// ---- layouts
// The layouts of a drawing as the host shows them: "Model" (model space) and
// "Layout1" (the paper-space layout), the latter only when the drawing has a
// paper space.
QStringList layoutNames(const AcDbDatabase* db);
// The name of the current layout: "Model" while model space is current.
QString currentLayout(const AcDbDatabase* db);
// Makes the layout of that name (without case) current; false, and nothing
// changed, when the drawing has no such layout.
bool setCurrentLayout(AcDbDatabase* db, const QString& name);

// ---- commands
// Runs a registered command by name as the host's command line does: the name
// without case (global, then local), leading "_"/"."/"'" dropped; the current
// document locked for the command (see documents.h); then the queued command
// lines are run. False (and nothing run) when no command has that name.
bool runCommand(const QString& name);
// Whether runCommand would find a command for that name (the same lookup).
bool isCommandRegistered(const QString& name);
// Runs the queued command lines unless a command is running; the number run
// (known or not).
int pumpCommandQueue();
// True while a command runs through runCommand.
bool commandActive();
// What the host does before each outermost command runs (runCommand and the
// queued lines alike), as its command line taking the focus; the hook it
// replaces is returned. Empty: nothing.
std::function<void()> setBeforeCommand(std::function<void()> hook);
int queuedCommandCount();
// Every text given to sendStringToExecute, as given, in order.
QStringList sentStrings();
// The command names of queued lines that matched no registered command.
QStringList unknownCommands();

// ---- command line
// Everything printed (acutPrintf and the prompts), as one text.
QString transcript();
std::wstring transcriptW();
void clearTranscript();
// Echo of the printed text to standard output (also set by HOSTSDK_ECHO=1).
void setEcho(bool on);
bool echo();
// Ends the command line's current line, as the host's does when a prompt is
// answered and after its own messages: the next text starts on a line of its
// own unless it begins one itself.
void endLine();
// Writes a person's answer after the prompt it answers, as the host's command
// line shows what it was told: beside the prompt, or beside the prompt written
// again when other lines came after it (a refusal, a message). The line then
// ends. An empty answer (Enter) writes only the prompt again where needed.
void echoAnswer(const QString& answer);
// Starts a new line now unless the command line stands at the start of one
// (before the host writes a line of its own beside the echoed command line).
void startLine();

// One value of an acedCommandS call.
struct CommandToken {
    int type = 0;          // RTSTR, RTPOINT, RT3DPOINT, RTREAL, RTANG, RTSHORT, RTLONG, RTENAME
    QString text;          // RTSTR
    AcGePoint3d point;     // RTPOINT, RT3DPOINT
    double real = 0;       // RTREAL, RTANG
    Adesk::Int64 integer = 0;  // RTSHORT, RTLONG, RTENAME (its first word)
    bool operator==(const CommandToken& o) const;
};
// The token lists of the acedCommandS calls, in order (without the terminator).
std::vector<std::vector<CommandToken>> commandCalls();
int postCommandPromptCount();

}  // namespace hostsdk
