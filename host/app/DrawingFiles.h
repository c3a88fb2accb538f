#pragma once
// The drawing's files, for the window's File menu, the command-line options and
// the script's steps alike: one set of refusals (nothing while a command runs
// or a prompt waits), one loader and one writer, and whether the drawing
// changed since it was opened or saved.
#include <QString>

class AcDbDatabase;

namespace hostsdk {
class InteractiveInput;
}

namespace dolvihost {

class DrawingFiles {
public:
    // `input`: the person's input source, whose waiting prompts refuse the
    // actions too (null when a script answers).
    explicit DrawingFiles(const hostsdk::InteractiveInput* input = nullptr);
    ~DrawingFiles();
    DrawingFiles(const DrawingFiles&) = delete;
    DrawingFiles& operator=(const DrawingFiles&) = delete;

    // Why the file actions must wait now, or empty.
    QString busyReason() const;

    // Each returns an error text, or empty; a refusal or failure leaves the
    // document as it was.
    // A new, empty drawing whose file is `path` (not read) replaces the current one.
    QString newDrawing(const QString& path);
    // The drawing read from the DXF file `path` replaces the current one.
    QString openDrawing(const QString& path);
    enum class SaveMode {
        Save,    // to the drawing's own file (the path is ignored)
        SaveAs,  // to `path`, which becomes the drawing's file
        Copy,    // to `path`, the drawing's file stays what it was
    };
    // After a Save or Save As the editor's reactors hear saveComplete (not after a Copy).
    QString saveDrawing(SaveMode mode, const QString& path = QString());

    // The current drawing changed since it was opened, started or saved.
    bool modified() const;
    // The current drawing's file, empty without a drawing.
    static QString currentFile();

private:
    void watchCurrent();

    const hostsdk::InteractiveInput* input_;
    const AcDbDatabase* watched_ = nullptr;
    bool modified_ = false;
    int listenerKey_ = 0;
};

}  // namespace dolvihost
