// dolvi-host: the stand-in host program. It creates the Qt application, loads
// a plug-in module, opens one drawing, runs a script and saves the drawing as DXF.
#include "DrawingDump.h"
#include "DrawingFiles.h"
#include "DrawingRenderer.h"
#include "DxfFile.h"
#include "HostCommands.h"
#include "HostWindow.h"
#include "PluginModule.h"
#include "Script.h"
#include "ScriptRunner.h"
#include "WidgetActions.h"

#include <hostsdk/documents.h>
#include <hostsdk/host.h>
#include <hostsdk/interactive.h>
#include <hostsdk/win32.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSize>
#include <QTimer>
#include <cstdio>
#include <memory>

namespace {

enum ExitCode { kOk = 0, kStepFailed = 1, kUsage = 2, kModule = 3, kDrawing = 4, kSave = 5 };

const char* kUsageText = R"(Usage: dolvi-host [options]

The stand-in host: loads a plug-in module, opens one drawing, runs a script of
commands, prompt answers and widget actions, and keeps the drawing as DXF R2000.

Options:
  --new FILE        start a new drawing whose file is FILE (not read; written by
                    --save); a run that opens the window refuses a FILE that
                    exists (open it with --open); a run that opens the window
                    or saves with --save refuses a FILE whose folder does not
                    exist
  --open FILE       load the drawing from the DXF file FILE
                    (without --new or --open: a new drawing ./Drawing1.dxf, as
                    --new Drawing1.dxf)
  --module PATH     the plug-in module to load (default: dolvi-acad2025.so beside
                    this program)
  --no-module       load no plug-in
  --script FILE     run the script FILE (see below); without it and without
                    --save, --save-as, --dump and --render the main window opens
                    for a person: the drawing, the command line, prompts answered
                    with the mouse; the run ends when it is closed.
                    Besides the plug-in's commands the command line knows
                    the host's PLINE (a lightweight polyline; Enter or
                    Escape ends it, C closes it) and ERASE (erases the
                    objects selected)
  --save            save the drawing to its file when the script succeeded
  --save-as FILE    save the drawing to FILE when the script succeeded
  --render FILE     write a PNG picture of the drawing's extents to FILE at the
                    end, also after a failed step
  --render-size WIDTHxHEIGHT
                    the picture's size in pixels, default 1600x1200, at most
                    8192 a side (a larger picture holds readable texts)
  --dump FILE       write the drawing's property dump to FILE ("-": standard output)
                    at the end, also after a failed step
  --timeout MS      how long a step may wait (a wait step, or a modal dialog or
                    drag waiting for a step), default 10000
  --echo            copy the command line to standard output as it is printed
  --help            show this text

The drawing's folder is the folder of its file. At the end the plug-in gets the
unload message; a module that refuses it stays loaded. Qt options such as
-platform offscreen are accepted; QT_QPA_PLATFORM=offscreen runs without a
display.

Exit codes: 0 done; 1 a script step failed (the message names its line);
2 bad options or a script that cannot be read; 3 the module cannot be loaded,
refused to start or refused to unload; 4 the drawing cannot be read; 5 the
drawing cannot be saved.

)";

void err(const QString& message)
{
    std::fprintf(stderr, "dolvi-host: %s\n", qPrintable(message));
    std::fflush(stderr);
}

struct Options {
    QString newFile, openFile, module, script, saveAs, dump, render;
    bool noModule = false, save = false, echo = false, help = false;
    int timeoutMs = 10000;
    QSize renderSize{1600, 1200};

    // Without a script and without files to write the main window opens for a person.
    bool opensWindow() const { return script.isEmpty() && !save && saveAs.isEmpty() && dump.isEmpty() && render.isEmpty(); }
    // The file of the drawing a run starts new, empty when it opens one.
    QString newDrawingFile() const
    {
        if (!openFile.isEmpty()) return {};
        return QFileInfo(newFile.isEmpty() ? QStringLiteral("Drawing1.dxf") : newFile).absoluteFilePath();
    }
};

constexpr int kMaxRenderSide = 8192;

// "WIDTHxHEIGHT", each side from 1 to kMaxRenderSide.
bool parseSize(const QString& text, QSize& size)
{
    const QStringList parts = text.split(QLatin1Char('x'));
    if (parts.size() != 2) return false;
    bool okW = false, okH = false;
    const int w = parts[0].toInt(&okW), h = parts[1].toInt(&okH);
    if (!okW || !okH || w < 1 || h < 1 || w > kMaxRenderSide || h > kMaxRenderSide) return false;
    size = QSize(w, h);
    return true;
}

// Parses the options; an error text when they do not make sense. With
// `leaveQtOptions` (before the Qt application exists) a word beginning with a
// single '-', and a word after it that could be its value (-platform
// offscreen), are left to Qt, which takes the ones it knows out of the
// arguments; the rest are read again after it.
QString parseOptions(const QStringList& args, Options& o, bool leaveQtOptions = false)
{
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        auto value = [&](QString& into) -> QString {
            if (i + 1 >= args.size()) return QStringLiteral("%1 needs a value").arg(a);
            into = args[++i];
            return {};
        };
        QString e;
        if (a == "--help" || a == "-h") o.help = true;
        else if (a == "--new") e = value(o.newFile);
        else if (a == "--open") e = value(o.openFile);
        else if (a == "--module") e = value(o.module);
        else if (a == "--no-module") o.noModule = true;
        else if (a == "--script") e = value(o.script);
        else if (a == "--save") o.save = true;
        else if (a == "--save-as") e = value(o.saveAs);
        else if (a == "--dump") e = value(o.dump);
        else if (a == "--render") e = value(o.render);
        else if (a == "--echo") o.echo = true;
        else if (a == "--render-size") {
            QString t;
            e = value(t);
            if (e.isEmpty() && !parseSize(t, o.renderSize))
                e = QStringLiteral("--render-size needs WIDTHxHEIGHT in pixels, each from 1 to %1").arg(kMaxRenderSide);
        }
        else if (a == "--timeout") {
            QString t;
            e = value(t);
            bool ok = false;
            o.timeoutMs = t.toInt(&ok);
            if (e.isEmpty() && (!ok || o.timeoutMs <= 0)) e = QStringLiteral("--timeout needs a positive number of milliseconds");
        } else if (leaveQtOptions && a.startsWith(QLatin1Char('-')) && !a.startsWith(QLatin1String("--"))) {
            if (i + 1 < args.size() && !args[i + 1].startsWith(QLatin1Char('-'))) ++i;
        } else e = QStringLiteral("unknown option %1 (see --help)").arg(a);
        if (!e.isEmpty()) return e;
    }
    if (!o.newFile.isEmpty() && !o.openFile.isEmpty()) return QStringLiteral("--new and --open exclude each other");
    if (o.noModule && !o.module.isEmpty()) return QStringLiteral("--module and --no-module exclude each other");
    return {};
}

// What ends the run before the window system starts (no display needed): the
// help, bad options, and a window run whose new drawing would replace a file
// that exists at its first save. A script run keeps writing its --new file:
// there the file is what --save is asked to write. Returns the exit code, or
// -1 to go on.
int checkBeforeStart(int argc, char** argv)
{
    QStringList args;
    for (int i = 0; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    Options o;
    const QString error = parseOptions(args, o, true);
    if (o.help) {
        std::fputs(kUsageText, stdout);
        std::fputs(qPrintable(dolvihost::scriptLanguageHelp()), stdout);
        std::fputs("\n", stdout);
        return kOk;
    }
    if (!error.isEmpty()) {
        err(error);
        return kUsage;
    }
    const QString file = o.newDrawingFile();
    if (o.opensWindow() && !file.isEmpty() && QFileInfo::exists(file)) {
        err(QStringLiteral("%1 exists: open it with --open %1, or choose another name with --new").arg(file));
        return kUsage;
    }
    // A new drawing that is to be saved to its own file needs its folder: the
    // run is refused before any work is done that could not be kept.
    const bool savesToItsFile = o.opensWindow() || (o.save && o.saveAs.isEmpty());
    if (savesToItsFile && !file.isEmpty()) {
        const QString given = o.newFile.isEmpty() ? QStringLiteral("Drawing1.dxf") : o.newFile;
        const QString folder = QFileInfo(given).path();
        const QFileInfo folderInfo(QFileInfo(file).absolutePath());
        if (!folderInfo.exists()) {
            err(QStringLiteral("cannot start %1: the folder %2 does not exist").arg(given, folder));
            return kUsage;
        }
        if (!folderInfo.isDir()) {
            err(QStringLiteral("cannot start %1: %2 is not a folder").arg(given, folder));
            return kUsage;
        }
    }
    return -1;
}

bool writeText(const QString& path, const QString& text)
{
    if (path == QLatin1String("-")) {
        const QByteArray b = text.toUtf8();
        std::fwrite(b.constData(), 1, static_cast<size_t>(b.size()), stdout);
        std::fflush(stdout);
        return true;
    }
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    return f.write(text.toUtf8()) >= 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (const int code = checkBeforeStart(argc, argv); code >= 0) return code;
    // File dialogs are Qt's own widgets, never the desktop's: a script answers
    // them with a file step, and they look the same with and without a display.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    // The host owns the one Qt application; the plug-in uses it and never makes one.
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("dolvi-host"));
    hostsdk::ensureUtf8Ctype();

    // Read again without the options Qt took; a word Qt did not know is refused now.
    Options opt;
    const QString optionError = parseOptions(QCoreApplication::arguments(), opt);
    if (!optionError.isEmpty()) {
        err(optionError);
        return kUsage;
    }
    hostsdk::setEcho(opt.echo);
    // The host's own commands are there before the plug-in registers its.
    dolvihost::registerHostCommands();

    dolvihost::ParsedScript script;
    if (!opt.script.isEmpty()) {
        script = dolvihost::parseScriptFile(opt.script);
        if (!script.ok()) {
            err(QStringLiteral("%1: %2").arg(opt.script, script.error));
            return kUsage;
        }
    }

    // The host's main window: the active window the plug-in parents its windows
    // to. Without a script a person answers the prompts in it.
    // Asked only for files (a conversion, a dump, a picture), it runs headless.
    const bool interactive = opt.opensWindow();
    hostsdk::InteractiveInput interactiveInput;
    dolvihost::HostWindow mainWindow(interactive ? &interactiveInput : nullptr);
    // The File menu may replace the document: always ask for the current one.
    auto currentDoc = [] { return acDocManager->curDocument(); };
    // The document: loaded from DXF, or new with its file name, through the
    // same code as the File menu.
    dolvihost::DrawingFiles& files = mainWindow.files();
    if (!opt.openFile.isEmpty()) {
        const QString error = files.openDrawing(opt.openFile);
        if (!error.isEmpty()) {
            err(error);
            return kDrawing;
        }
    } else {
        files.newDrawing(opt.newFile.isEmpty() ? QStringLiteral("Drawing1.dxf") : opt.newFile);
    }
    mainWindow.showCurrentDocument();
    mainWindow.show();
    mainWindow.activateWindow();
    QApplication::setActiveWindow(&mainWindow);

    dolvihost::PluginModule module;
    if (!opt.noModule) {
        const QString path = opt.module.isEmpty()
                                 ? QCoreApplication::applicationDirPath() + QStringLiteral("/dolvi-acad2025.so")
                                 : opt.module;
        QString error;
        if (!module.load(path, error) || !module.init(error)) {
            err(error);
            hostsdk::closeAllDocuments();
            return kModule;
        }
        dolvihost::widgets::printOut(QStringLiteral("dolvi-host: loaded %1\n").arg(QFileInfo(path).fileName()));
    }

    // A script's "save" and --save / --save-as save as the File menu does: to
    // the drawing's own file, or "Save As" to another that becomes its file.
    auto saveTo = [&files](const QString& path) -> QString {
        const QString error = path.isEmpty() ? files.saveDrawing(dolvihost::DrawingFiles::SaveMode::Save)
                                             : files.saveDrawing(dolvihost::DrawingFiles::SaveMode::SaveAs, path);
        if (error.isEmpty()) {
            dolvihost::widgets::printOut(QStringLiteral("dolvi-host: saved %1\n").arg(dolvihost::DrawingFiles::currentFile()));
        }
        return error;
    };

    int code = kOk;
    if (!script.steps.empty()) {
        dolvihost::ScriptRunner::Options ro;
        ro.stepTimeoutMs = opt.timeoutMs;
        ro.save = saveTo;
        dolvihost::ScriptRunner runner(script.steps, ro);
        QObject::connect(&runner, &dolvihost::ScriptRunner::finished, &app, [](bool) { QCoreApplication::exit(0); });
        runner.start();
        QApplication::exec();
        if (runner.failed()) {
            err(QStringLiteral("%1: %2").arg(opt.script, runner.failure()));
            code = kStepFailed;
        }
    } else if (interactive) {
        hostsdk::setInputSource(&interactiveInput);
        QApplication::exec();
        interactiveInput.shutDown();
        hostsdk::setInputSource(nullptr);
    }
    hostsdk::pumpCommandQueue();
    QCoreApplication::processEvents();

    if (code == kOk && (opt.save || !opt.saveAs.isEmpty())) {
        const QString error = saveTo(opt.saveAs);
        if (!error.isEmpty()) {
            err(error);
            code = kSave;
        }
    } else if (code != kOk && (opt.save || !opt.saveAs.isEmpty())) {
        err(QStringLiteral("the drawing was not saved because the script failed"));
    }
    AcDbDatabase* db = currentDoc() ? currentDoc()->database() : nullptr;
    if (!opt.render.isEmpty() && !dolvihost::renderExtents(db, opt.renderSize).save(opt.render, "PNG")) {
        err(QStringLiteral("cannot write the picture to %1").arg(opt.render));
        if (code == kOk) code = kSave;
    }
    if (!opt.dump.isEmpty() && db && !writeText(opt.dump, dolvihost::dumpDrawing(db))) {
        err(QStringLiteral("cannot write the dump to %1").arg(opt.dump));
        if (code == kOk) code = kSave;
    }

    // As a CAD host, the drawing is closed before the applications are
    // unloaded: the plug-in still hears that it goes (unsaved or not).
    hostsdk::closeAllDocuments();
    mainWindow.showCurrentDocument();
    QString error;
    if (!module.unload(error)) {
        err(error);
        if (code == kOk) code = kModule;
    }
    // Windows the plug-in closed at unload are deleted while it is still mapped.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    return code;
}
