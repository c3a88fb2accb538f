#include "Script.h"

#include <QFile>
#include <QRegularExpression>

namespace dolvihost {
namespace {

bool parsePoint(const QString& word, AcGePoint3d& p)
{
    const QStringList parts = word.split(',');
    if (parts.size() < 2 || parts.size() > 3)
        return false;
    double v[3] = {0, 0, 0};
    for (int i = 0; i < parts.size(); ++i) {
        bool ok = false;
        v[i] = parts[i].trimmed().toDouble(&ok);
        if (!ok)
            return false;
    }
    p.set(v[0], v[1], v[2]);
    return true;
}

bool parseHandle(const QString& word, Adesk::IntDbId& id)
{
    static const QRegularExpression hex("^[0-9A-Fa-f]{1,16}$");
    if (!hex.match(word).hasMatch())
        return false;
    bool ok = false;
    id = static_cast<Adesk::IntDbId>(word.toULongLong(&ok, 16));
    return ok && id != 0;
}

bool parseTimeout(const QString& word, int& ms)
{
    bool ok = false;
    ms = word.toInt(&ok);
    return ok && ms >= 0;
}

struct Syntax {
    const char* name;
    Step::Kind kind;
    const char* usage;
};

const Syntax kSyntax[] = {
    {"command", Step::Kind::Command, "command NAME"},
    {"save", Step::Kind::Save, "save [PATH]"},
    {"commands", Step::Kind::Commands, "commands"},
    {"space", Step::Kind::Space, "space model|paper"},
    {"point", Step::Kind::Point, "point X,Y[,Z]"},
    {"corner", Step::Kind::Corner, "corner X,Y[,Z]"},
    {"move", Step::Kind::Move, "move X,Y[,Z]"},
    {"pick", Step::Kind::Pick, "pick HANDLE [HANDLE...]"},
    {"window", Step::Kind::Window, "window X1,Y1 X2,Y2"},
    {"crossing", Step::Kind::Crossing, "crossing X1,Y1 X2,Y2"},
    {"keyword", Step::Kind::Keyword, "keyword WORD"},
    {"text", Step::Kind::Text, "text \"TEXT\""},
    {"enter", Step::Kind::Enter, "enter"},
    {"escape", Step::Kind::Escape, "escape"},
    {"click", Step::Kind::Click, "click WINDOW WIDGET"},
    {"type", Step::Kind::Type, "type WINDOW WIDGET \"TEXT\""},
    {"choose", Step::Kind::Choose, "choose WINDOW WIDGET \"ITEM\""},
    {"tick", Step::Kind::Tick, "tick WINDOW WIDGET [on|off]"},
    {"accept", Step::Kind::Accept, "accept [WINDOW]"},
    {"reject", Step::Kind::Reject, "reject [WINDOW]"},
    {"close", Step::Kind::Close, "close WINDOW"},
    {"wait", Step::Kind::WaitShown, "wait shown|closed WINDOW [MILLISECONDS]"},
    {"transcript", Step::Kind::Transcript, "transcript"},
    {"echo", Step::Kind::Echo, "echo TEXT..."},
};

// Fills the step from its words; an error text when they do not fit.
QString parseStep(const Syntax& syn, const QStringList& w, Step& s)
{
    const QString usage = QStringLiteral("expected \"%1\"").arg(QString::fromLatin1(syn.usage));
    const int n = w.size() - 1;  // arguments after the step name
    s.kind = syn.kind;
    switch (syn.kind) {
    case Step::Kind::Command:
        if (n != 1) return usage;
        s.text = w[1];
        return {};
    case Step::Kind::Save:
        if (n > 1) return usage;
        if (n == 1) s.text = w[1];
        return {};
    case Step::Kind::Space:
        if (n != 1 || (w[1] != QLatin1String("model") && w[1] != QLatin1String("paper"))) return usage;
        s.text = w[1];
        return {};
    case Step::Kind::Commands:
    case Step::Kind::Enter:
    case Step::Kind::Escape:
    case Step::Kind::Transcript:
        return n == 0 ? QString() : usage;
    case Step::Kind::Point:
    case Step::Kind::Corner:
    case Step::Kind::Move:
        if (n != 1 || !parsePoint(w[1], s.p1)) return usage;
        return {};
    case Step::Kind::Pick:
        if (n < 1) return usage;
        for (int i = 1; i <= n; ++i) {
            Adesk::IntDbId id = 0;
            if (!parseHandle(w[i], id))
                return QStringLiteral("\"%1\" is not a handle (hexadecimal, not 0)").arg(w[i]);
            s.handles.push_back(id);
        }
        return {};
    case Step::Kind::Window:
    case Step::Kind::Crossing:
        if (n != 2 || !parsePoint(w[1], s.p1) || !parsePoint(w[2], s.p2)) return usage;
        return {};
    case Step::Kind::Keyword:
    case Step::Kind::Text:
        if (n != 1) return usage;
        s.text = w[1];
        return {};
    case Step::Kind::Click:
        if (n != 2) return usage;
        s.window = w[1];
        s.widget = w[2];
        return {};
    case Step::Kind::Type:
    case Step::Kind::Choose:
        if (n != 3) return usage;
        s.window = w[1];
        s.widget = w[2];
        s.text = w[3];
        return {};
    case Step::Kind::Tick:
        if (n < 2 || n > 3) return usage;
        s.window = w[1];
        s.widget = w[2];
        if (n == 3) {
            if (w[3] == QLatin1String("on")) s.on = true;
            else if (w[3] == QLatin1String("off")) s.on = false;
            else return usage;
        }
        return {};
    case Step::Kind::Accept:
    case Step::Kind::Reject:
        if (n > 1) return usage;
        if (n == 1) s.window = w[1];
        return {};
    case Step::Kind::Close:
        if (n != 1) return usage;
        s.window = w[1];
        return {};
    case Step::Kind::WaitShown:
        if (n < 2 || n > 3) return usage;
        if (w[1] == QLatin1String("shown")) s.kind = Step::Kind::WaitShown;
        else if (w[1] == QLatin1String("closed")) s.kind = Step::Kind::WaitClosed;
        else return usage;
        s.window = w[2];
        if (n == 3 && !parseTimeout(w[3], s.timeoutMs)) return usage;
        return {};
    case Step::Kind::Echo:
        s.text = QStringList(w.mid(1)).join(' ');
        return {};
    default:
        return usage;
    }
}

}  // namespace

bool splitWords(const QString& line, QStringList& words, QString& error)
{
    words.clear();
    QString cur;
    bool inWord = false, quoted = false;
    for (int i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
            if (c == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) {
                cur += line[++i];
            } else if (c == '"') {
                quoted = false;
            } else {
                cur += c;
            }
            continue;
        }
        if (c.isSpace()) {
            if (inWord) words << cur;
            cur.clear();
            inWord = false;
        } else if (c == '#' && !inWord) {
            break;
        } else if (c == '"') {
            quoted = true;
            inWord = true;
        } else {
            cur += c;
            inWord = true;
        }
    }
    if (quoted) {
        error = QStringLiteral("a quoted text is not closed");
        return false;
    }
    if (inWord) words << cur;
    return true;
}

ParsedScript parseScript(const QString& text)
{
    ParsedScript out;
    const QStringList lines = text.split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith('\r')) line.chop(1);
        QStringList words;
        QString err;
        if (!splitWords(line, words, err)) {
            out.error = QStringLiteral("line %1: %2").arg(i + 1).arg(err);
            return out;
        }
        if (words.isEmpty())
            continue;
        const QString name = words[0].toLower();
        const Syntax* syn = nullptr;
        for (const Syntax& s : kSyntax)
            if (name == QLatin1String(s.name)) syn = &s;
        if (!syn) {
            out.error = QStringLiteral("line %1: unknown step \"%2\"").arg(i + 1).arg(words[0]);
            return out;
        }
        Step step;
        step.line = i + 1;
        step.source = line.trimmed();
        err = parseStep(*syn, words, step);
        if (!err.isEmpty()) {
            out.error = QStringLiteral("line %1: %2").arg(i + 1).arg(err);
            return out;
        }
        out.steps.push_back(step);
    }
    return out;
}

ParsedScript parseScriptFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        ParsedScript out;
        out.error = QStringLiteral("cannot read the script %1: %2").arg(path, f.errorString());
        return out;
    }
    return parseScript(QString::fromUtf8(f.readAll()));
}

QString scriptLanguageHelp()
{
    return QStringLiteral(R"(Script language (UTF-8 text, one step a line; blank lines and text after a
'#' outside quotes are ignored; words are separated by blanks; "..." quotes a
word, with \" and \\ inside):

  Commands (top level only)
    command NAME              run a registered command, as typed on the command line
    save [PATH]               save the drawing as DXF (default: the drawing's file)
    commands                  list the registered commands
    space model|paper         make model space or the paper-space layout "Layout1"
                              the current space (selections and picks see its entities)
  Prompt answers (taken by the next prompt of the running command)
    point X,Y[,Z]             a point (also the click that ends a drag)
    corner X,Y[,Z]            the other corner of a rectangle
    move X,Y[,Z]              one drag sample; the drag goes on
    pick HANDLE...            select entities by handle (hexadecimal, as in the DXF)
    window X1,Y1 X2,Y2        select what lies wholly inside a window
    crossing X1,Y1 X2,Y2      select what the window touches
    keyword WORD              a keyword
    text "TEXT"               a string or number
    enter                     Enter (ends a selection; the empty answer)
    escape                    Escape (cancels the prompt or the drag)
  Widget steps (also while a modal dialog or a drag runs inside a command)
    click WINDOW WIDGET       click a button
    type WINDOW WIDGET "TEXT" replace the text of a line edit (typed key by key)
    choose WINDOW WIDGET "ITEM"  choose a combo-box item, a tab or a list/tree/table item by text
    tick WINDOW WIDGET [on|off]  set a check box (default on)
    accept [WINDOW]           accept the active modal dialog (optionally: it must be WINDOW)
    reject [WINDOW]           reject the active modal dialog
    close WINDOW              close a window
    wait shown WINDOW [MS]    wait until the window is shown
    wait closed WINDOW [MS]   wait until no such window is shown
  Anywhere
    transcript                print what the command line printed since the last transcript step
    echo TEXT...              print a line

WINDOW is the objectName of a top-level window (a dialog is one), WIDGET the
objectName of a widget inside it (or the window's own name).

A step that cannot be carried out stops the run with its line number: no such
window or widget, a disabled widget, a prompt left unanswered (the next step is
not an answer), an answer nobody asked for, an answer that does not fit the
prompt, a time-out (a wait, or a modal dialog or drag that waits for a step that
never comes). Remaining modal dialogs are then rejected and further prompts
answered with Escape, so the command ends cleanly.)");
}

}  // namespace dolvihost
