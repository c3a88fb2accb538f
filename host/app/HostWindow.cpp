#include "HostWindow.h"

#include "CommandLine.h"
#include "DrawingView.h"
#include "DxfFile.h"

#include <hostsdk/documents.h>
#include <hostsdk/host.h>
#include <hostsdk/interactive.h>
#include <hostsdk/printer.h>

#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>

namespace dolvihost {
namespace {
constexpr int kIdleMs = 50;
const char* kDxfFilter = "DXF drawings (*.dxf)";

AcApDocument* currentDocument() { return acDocManager->curDocument(); }
}  // namespace

HostWindow::HostWindow(hostsdk::InteractiveInput* input, QWidget* parent) : QMainWindow(parent), input_(input)
{
    setObjectName(QStringLiteral("DolviHostMainWindow"));
    view_ = new DrawingView(&scene_, input_, this);
    commandLine_ = new CommandLine(input_, this);
    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(view_);
    split->addWidget(commandLine_);
    split->setStretchFactor(0, 4);
    split->setStretchFactor(1, 1);
    setCentralWidget(split);
    coordinates_ = new QLabel(this);
    statusBar()->addPermanentWidget(coordinates_);

    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("FileMenu"));
    QAction* a = file->addAction(QStringLiteral("&New..."), this, &HostWindow::chooseNew);
    a->setObjectName(QStringLiteral("actionNew"));
    a->setShortcut(QKeySequence::New);
    a = file->addAction(QStringLiteral("&Open..."), this, &HostWindow::chooseOpen);
    a->setObjectName(QStringLiteral("actionOpen"));
    a->setShortcut(QKeySequence::Open);
    a = file->addAction(QStringLiteral("&Save"), this, [this] { saveDrawing(); });
    a->setObjectName(QStringLiteral("actionSave"));
    a->setShortcut(QKeySequence::Save);
    a = file->addAction(QStringLiteral("Save &As..."), this, &HostWindow::chooseSaveAs);
    a->setObjectName(QStringLiteral("actionSaveAs"));
    file->addSeparator();
    a = file->addAction(QStringLiteral("&Quit"), this, &QWidget::close);
    a->setObjectName(QStringLiteral("actionQuit"));
    QMenu* viewMenu = menuBar()->addMenu(QStringLiteral("&View"));
    a = viewMenu->addAction(QStringLiteral("Zoom &Extents"), view_, &DrawingView::zoomExtents);
    a->setObjectName(QStringLiteral("actionZoomExtents"));
    a->setShortcut(QKeySequence(Qt::Key_Home));
    for (QAction* each : file->actions() + viewMenu->actions()) each->setEnabled(input_ != nullptr || each == a);
    // One entry per layout of the drawing, the current one ticked, as the
    // host's layout tabs.
    layoutMenu_ = menuBar()->addMenu(QStringLiteral("&Layout"));
    layoutMenu_->setObjectName(QStringLiteral("LayoutMenu"));
    connect(layoutMenu_, &QMenu::aboutToShow, this, &HostWindow::fillLayoutMenu);
    fillLayoutMenu();

    connect(view_, &DrawingView::textTyped, commandLine_, &CommandLine::type);
    connect(view_, &DrawingView::enterPressed, commandLine_, &CommandLine::submit);
    connect(view_, &DrawingView::escapePressed, commandLine_, &CommandLine::escape);
    connect(view_, &DrawingView::cursorMoved, this,
            [this](const QPointF& w) { coordinates_->setText(QStringLiteral("%1, %2").arg(w.x(), 0, 'f', 3).arg(w.y(), 0, 'f', 3)); });
    connect(commandLine_, &CommandLine::commandEnded, view_, &DrawingView::clearHighlights);

    idle_ = new QTimer(this);
    idle_->setInterval(kIdleMs);
    connect(idle_, &QTimer::timeout, this, &HostWindow::onIdle);
    idle_->start();

    resize(1000, 750);
    reporter_ = [this](const QString& title, const QString& text) { QMessageBox::warning(this, title, text); };
    showCurrentDocument();
}

HostWindow::~HostWindow() = default;

void HostWindow::setErrorReporter(std::function<void(const QString&, const QString&)> reporter)
{
    reporter_ = std::move(reporter);
}

void HostWindow::showCurrentDocument()
{
    AcApDocument* doc = currentDocument();
    scene_.setDatabase(doc ? doc->database() : nullptr);
    const QString title = doc ? QString::fromWCharArray(doc->docTitle()) : QStringLiteral("no drawing");
    setWindowTitle(QStringLiteral("dolvi-host - %1").arg(title));
    view_->zoomExtents();
}

// Idle work, as the host does between commands: command lines sent by the
// plug-in's windows run, the transcript and the view catch up.
void HostWindow::onIdle()
{
    if (input_ && !input_->waiting() && !hostsdk::commandActive() && hostsdk::queuedCommandCount() > 0) {
        hostsdk::pumpCommandQueue();
        view_->clearHighlights();
    }
    commandLine_->refresh();
    if (scene_.dirty()) view_->update();
}

QString HostWindow::busyReason() const
{
    if (hostsdk::commandActive() || (input_ && input_->waiting()))
        return QStringLiteral("a command is running: end it (Escape) first");
    return {};
}

void HostWindow::report(const QString& title, const QString& text)
{
    acutPrintf(L"\n%ls", text.toStdWString().c_str());
    commandLine_->refresh();
    if (reporter_) reporter_(title, text);
}

QString HostWindow::newDrawing(const QString& path)
{
    QString error = busyReason();
    if (error.isEmpty()) {
        AcApDocument* old = currentDocument();
        if (old) hostsdk::closeDocument(old);
        hostsdk::createDocument(QFileInfo(path).absoluteFilePath(), nullptr, true);
        showCurrentDocument();
        return {};
    }
    report(QStringLiteral("New drawing"), error);
    return error;
}

QString HostWindow::openDrawing(const QString& path)
{
    QString error = busyReason();
    if (error.isEmpty()) {
        const QString full = QFileInfo(path).absoluteFilePath();
        AcDbDatabase* loaded = dxf::load(full, error);
        if (loaded) {
            AcApDocument* old = currentDocument();
            if (old) hostsdk::closeDocument(old);
            hostsdk::createDocument(full, loaded, true);
            showCurrentDocument();
            return {};
        }
    }
    report(QStringLiteral("Open drawing"), error);
    return error;
}

QString HostWindow::saveDrawing(const QString& path)
{
    QString error = busyReason();
    AcApDocument* doc = currentDocument();
    if (error.isEmpty() && !doc) error = QStringLiteral("no drawing is open");
    if (error.isEmpty()) {
        const QString target = path.isEmpty() ? QString::fromWCharArray(doc->fileName()) : QFileInfo(path).absoluteFilePath();
        error = dxf::save(doc->database(), target);
        if (error.isEmpty()) {
            acutPrintf(L"\nSaved %ls", target.toStdWString().c_str());
            commandLine_->refresh();
            return {};
        }
    }
    report(QStringLiteral("Save drawing"), error);
    return error;
}

QString HostWindow::showLayout(const QString& name)
{
    QString error = busyReason();
    AcApDocument* doc = currentDocument();
    if (error.isEmpty() && !doc) error = QStringLiteral("no drawing is open");
    if (error.isEmpty()) {
        if (hostsdk::setCurrentLayout(doc->database(), name)) {
            view_->zoomExtents();
            return {};
        }
        error = QStringLiteral("the drawing has no layout \"%1\"").arg(name);
    }
    report(QStringLiteral("Layout"), error);
    return error;
}

void HostWindow::fillLayoutMenu()
{
    layoutMenu_->clear();
    AcApDocument* doc = currentDocument();
    if (!doc) return;
    const QString current = hostsdk::currentLayout(doc->database());
    for (const QString& name : hostsdk::layoutNames(doc->database())) {
        QAction* a = layoutMenu_->addAction(name, this, [this, name] { showLayout(name); });
        a->setObjectName(QStringLiteral("layout") + name);
        a->setCheckable(true);
        a->setChecked(name.compare(current, Qt::CaseInsensitive) == 0);
        a->setEnabled(input_ != nullptr);
    }
}

QString HostWindow::currentFolder() const
{
    AcApDocument* doc = currentDocument();
    return doc ? QFileInfo(QString::fromWCharArray(doc->fileName())).absolutePath() : QString();
}

void HostWindow::chooseNew()
{
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("New drawing"), currentFolder(),
                                                      QString::fromLatin1(kDxfFilter));
    if (!path.isEmpty()) newDrawing(path);
}

void HostWindow::chooseOpen()
{
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Open drawing"), currentFolder(),
                                                      QString::fromLatin1(kDxfFilter));
    if (!path.isEmpty()) openDrawing(path);
}

void HostWindow::chooseSaveAs()
{
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Save drawing as"), currentFolder(),
                                                      QString::fromLatin1(kDxfFilter));
    if (!path.isEmpty()) saveDrawing(path);
}

void HostWindow::closeEvent(QCloseEvent* e)
{
    // Prompts still waiting end with Escape, so the commands return and
    // release what they hold before the program ends.
    if (input_) input_->shutDown();
    e->accept();
}

}  // namespace dolvihost
