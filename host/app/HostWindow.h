#pragma once
// The host's main window: the view of the drawing over the command line, a File
// menu (new, open, save as DXF) and a View menu (zoom to extents). It is the
// active window the plug-in parents its windows to. With an interactive input
// source a person answers prompts here; without one (a script runs) it only
// shows the drawing.
#include "DrawingFiles.h"
#include "DrawingRenderer.h"

#include <QMainWindow>
#include <functional>

class AcApDocument;
class QLabel;
class QMenu;
class QTimer;

namespace hostsdk {
class InteractiveInput;
}

namespace dolvihost {

class CommandLine;
class DrawingView;

class HostWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit HostWindow(hostsdk::InteractiveInput* input = nullptr, QWidget* parent = nullptr);
    ~HostWindow() override;

    // Shows the current document's drawing (after the document changed).
    void showCurrentDocument();

    // The file actions without their file dialogs (see DrawingFiles). Each
    // refuses while a command runs or a prompt waits; an error text, or empty.
    // A refusal or failure leaves the drawing as it was and is also reported
    // to the person. New and Open first ask whether to save the changes of the
    // drawing they replace (when a person answers prompts); "Cancel" gives
    // the error text kCancelled.
    QString newDrawing(const QString& path);
    QString openDrawing(const QString& path);
    QString saveDrawing(const QString& path = QString());  // empty: the drawing's own file
    QString saveDrawingAs(const QString& path);             // the drawing's file becomes `path`
    static const QString kCancelled;

    DrawingFiles& files() { return files_; }
    // Makes a layout of the drawing current ("Model" for model space), as the
    // Layout menu does; refused while a command runs.
    QString showLayout(const QString& name);

    // How errors reach the person (a message box unless replaced).
    void setErrorReporter(std::function<void(const QString& title, const QString& text)> reporter);

    DrawingScene& scene() { return scene_; }
    DrawingView* view() const { return view_; }
    CommandLine* commandLine() const { return commandLine_; }

    // The host's command line takes the focus when a command starts: its main
    // window becomes the active window, which the plug-in parents its windows
    // to, unless a modal dialog or a popup menu is open.
    void activateForCommand();

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void report(const QString& title, const QString& text);
    // Asks "Save changes to <file>?" when the drawing changed and a person
    // works here; true when the action may go on (saved, or discarded).
    bool changesSettled();
    // Quit: what runs is ended (as Escape would), the changes settled, the
    // plug-in's windows closed; false while that is not done yet.
    bool readyToQuit();
    void onIdle();
    // Tells the window manager that `w`, a window parented to this one, stays
    // over it (X11 only; elsewhere nothing).
    void keepOver(QWidget* w);
    // Keeps a window wholly inside the screen's available area, frame
    // included (see the .cpp).
    void placeOnScreen(QWidget* w);
    // Places `w` again until the window manager has framed it (its frame's
    // margins are known only then), once more with those margins.
    void placeWhenFramed(QWidget* w);
    // Reports the refusal when a command runs or a prompt waits; true then.
    bool refusedWhileBusy(const QString& title);
    void chooseNew();
    void chooseOpen();
    void chooseSaveAs();
    void fillLayoutMenu();
    QString currentFolder() const;

    hostsdk::InteractiveInput* input_;
    DrawingFiles files_;
    bool quitWhenIdle_ = false;  // Quit came while a command ran; it ends first
    DrawingScene scene_;
    DrawingView* view_;
    CommandLine* commandLine_;
    QLabel* coordinates_;
    QMenu* layoutMenu_;
    QTimer* idle_;
    std::function<void(const QString&, const QString&)> reporter_;
    std::function<void(const QString&)> previousFailureHandler_;
};

}  // namespace dolvihost
