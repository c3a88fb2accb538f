/*
 * Opens, creates and saves the current document's drawing through DXF, and refuses every action
 * while a command runs or a prompt waits. A change listener marks the watched database as
 * modified. watchCurrent() re-aims it after each new or opened drawing, and a Save or Save As
 * clears the mark.
 */
#include "DrawingFiles.h"

#include "DxfFile.h"

#include <hostsdk/changes.h>
#include <hostsdk/documents.h>
#include <hostsdk/host.h>
#include <hostsdk/interactive.h>
#include <hostsdk/printer.h>

#include <QFileInfo>

namespace dolvihost {
namespace {
AcApDocument* currentDocument() { return acDocManager->curDocument(); }
}  // namespace

DrawingFiles::DrawingFiles(const hostsdk::InteractiveInput* input) : input_(input)
{
    listenerKey_ = hostsdk::addObjectChangeListener([this](AcDbDatabase* db, AcDbObjectId) {
        // Changes to any other database, including one that was replaced, leave the mark alone.
        if (db == watched_) modified_ = true;
    });
    watchCurrent();
}

DrawingFiles::~DrawingFiles() { hostsdk::removeObjectChangeListener(listenerKey_); }

void DrawingFiles::watchCurrent()
{
    AcApDocument* doc = currentDocument();
    watched_ = doc ? doc->database() : nullptr;
    modified_ = false;
}

bool DrawingFiles::modified() const
{
    AcApDocument* doc = currentDocument();
    // The mark counts only while the current document still holds the watched database; if another
    // document became current, this returns false.
    return modified_ && doc && doc->database() == watched_;
}

QString DrawingFiles::currentFile()
{
    AcApDocument* doc = currentDocument();
    return doc ? QString::fromWCharArray(doc->fileName()) : QString();
}

QString DrawingFiles::busyReason() const
{
    if (hostsdk::commandActive() || (input_ && input_->active()))
        return QStringLiteral("A command is running: end it with Escape first.");
    return {};
}

QString DrawingFiles::newDrawing(const QString& path)
{
    if (QString error = busyReason(); !error.isEmpty()) return error;
    if (AcApDocument* old = currentDocument()) hostsdk::closeDocument(old);
    hostsdk::createDocument(QFileInfo(path).absoluteFilePath(), nullptr, true);
    watchCurrent();
    return {};
}

QString DrawingFiles::openDrawing(const QString& path)
{
    QString error = busyReason();
    if (!error.isEmpty()) return error;
    const QString full = QFileInfo(path).absoluteFilePath();
    // The file is read before the current document is closed, so a failed load returns its error
    // and leaves the drawing open.
    AcDbDatabase* loaded = dxf::load(full, error);
    if (!loaded) return error;
    if (AcApDocument* old = currentDocument()) hostsdk::closeDocument(old);
    hostsdk::createDocument(full, loaded, true);
    watchCurrent();
    return {};
}

QString DrawingFiles::saveDrawing(SaveMode mode, const QString& path)
{
    if (QString error = busyReason(); !error.isEmpty()) return error;
    AcApDocument* doc = currentDocument();
    if (!doc) return QStringLiteral("no drawing is open");
    // Save, or any mode with an empty path, writes to the current document's own file.
    const QString target = mode == SaveMode::Save || path.isEmpty() ? currentFile() : QFileInfo(path).absoluteFilePath();
    if (QString error = dxf::save(doc->database(), target); !error.isEmpty()) return error;
    acutPrintf(L"\nSaved %ls", target.toStdWString().c_str());
    hostsdk::endLine();
    // A Copy leaves the document's file name and the modified mark untouched.
    if (mode != SaveMode::Copy) {
        hostsdk::renameDocument(doc, target);
        modified_ = false;
        // The drawing's own file now holds it: the host says so to whoever listens.
        hostsdk::raiseSaveComplete(doc->database(), target);
    }
    return {};
}

}  // namespace dolvihost
