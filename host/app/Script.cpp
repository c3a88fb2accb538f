/*
 * Turns script text into a list of steps that a later run carries out, stopping at the first line
 * that does not parse. splitWords breaks a line into words, honouring quotes and '#' comments.
 * parseScript looks up the first word in the kSyntax table and hands the words to parseStep, which
 * checks the argument count and fills the Step fields that kind uses. The small parsers for
 * handles, timeouts, points, keys and row or column references are shared by the cases.
 * parseScriptFile reads a UTF-8 file into parseScript, and scriptLanguageHelp returns the
 * user-facing description of the language.
 */
#include "Script.h"

#include <QFile>
#include <QKeySequence>
#include <QRegularExpression>
#include <cmath>

namespace dolvihost {
namespace {

// Accepts one to sixteen hexadecimal digits, so any accepted word fits in 64 bits; "2A" gives 42,
// while "0x2A", "-1" and a 17-digit word fail the pattern before conversion.
bool parseHandle(const QString& word, Adesk::IntDbId& id)
{
    static const QRegularExpression hex("^[0-9A-Fa-f]{1,16}$");
    if (!hex.match(word).hasMatch())
        return false;
    bool ok = false;
    id = static_cast<Adesk::IntDbId>(word.toULongLong(&ok, 16));
    // Zero is refused even when spelled "000", so a step never carries a null handle.
    return ok && id != 0;
}

// Writes ms even when it then returns false; "-5" sets ms to -5 and fails, and "abc" sets 0 and
// fails because ok is false.
bool parseTimeout(const QString& word, int& ms)
{
    bool ok = false;
    ms = word.toInt(&ok);
    return ok && ms >= 0;
}

// A row or column: "row N" / "column N" (two words) or a text (one word).
// Returns the index of the word after it, or -1.
int parseItemRef(const QStringList& w, int at, const char* keyword, ItemRef& ref)
{
    // Returns -1 only when no word is left or a number below 1 follows the keyword; callers test
    // for -1 or compare the result with the word count.
    if (at >= w.size()) return -1;
    // The keyword form needs a following word, so a trailing "row" with nothing after it is taken
    // as a cell text instead.
    if (w[at] == QLatin1String(keyword) && at + 1 < w.size()) {
        bool ok = false;
        const int n = w[at + 1].toInt(&ok);
        // "row 0" or "row -3" is an error rather than a text match, because a row count starts at
        // 1.
        if (ok && n < 1) return -1;
        if (ok) {
            ref.number = n;
            return at + 2;
        }
    }
    // Any other word, including "row" followed by a non-number ("row abc"), is matched as text;
    // only "row" is used then and "abc" is left for the caller, which usually then rejects the
    // leftover word.
    ref.text = w[at];
    return at + 1;
}

// "Return", "Delete", "Escape", "Ctrl+A", "F2": the key and its modifiers.
bool parseKey(const QString& word, int& key, int& modifiers)
{
    // Names the key words that QKeySequence would not parse the same way; matching is
    // case-insensitive, so "RETURN" and "Esc" work.
    static const struct {
        const char* name;
        Qt::Key key;
    } kNames[] = {
        {"return", Qt::Key_Return}, {"enter", Qt::Key_Enter},       {"escape", Qt::Key_Escape},
        {"esc", Qt::Key_Escape},     {"delete", Qt::Key_Delete},     {"del", Qt::Key_Delete},
        {"backspace", Qt::Key_Backspace}, {"tab", Qt::Key_Tab},      {"space", Qt::Key_Space},
        {"up", Qt::Key_Up},          {"down", Qt::Key_Down},         {"left", Qt::Key_Left},
        {"right", Qt::Key_Right},    {"home", Qt::Key_Home},         {"end", Qt::Key_End},
        {"pageup", Qt::Key_PageUp},  {"pagedown", Qt::Key_PageDown}, {"insert", Qt::Key_Insert},
    };
    // The last '+'-separated part is the key and the others are modifiers; "Ctrl+Shift+A" gives
    // the parts "Ctrl" and "Shift" and the key "A".
    QStringList parts = word.split('+');
    const QString last = parts.takeLast().trimmed();
    modifiers = 0;
    // Every modifier must be one of the four names; "Super+A" fails the whole word instead of
    // ignoring the unknown part.
    for (const QString& m : parts) {
        const QString mod = m.trimmed().toLower();
        if (mod == QLatin1String("ctrl")) modifiers |= Qt::ControlModifier;
        else if (mod == QLatin1String("shift")) modifiers |= Qt::ShiftModifier;
        else if (mod == QLatin1String("alt")) modifiers |= Qt::AltModifier;
        else if (mod == QLatin1String("meta")) modifiers |= Qt::MetaModifier;
        else return false;
    }
    key = 0;
    for (const auto& k : kNames)
        if (last.compare(QLatin1String(k.name), Qt::CaseInsensitive) == 0) key = k.key;
    // Words not in the table, such as "F2" or "a", go through QKeySequence. The result must be one
    // key with no modifiers of its own, because modifiers come only from the split above.
    if (!key && !last.isEmpty()) {
        const QKeySequence seq = QKeySequence::fromString(last, QKeySequence::PortableText);
        if (seq.count() == 1 && seq[0].keyboardModifiers() == Qt::NoModifier) key = seq[0].key();
    }
    // QKeySequence yields Qt::Key_unknown for text it does not know, so that counts as a failure
    // just like no match at all.
    return key != 0 && key != Qt::Key_unknown;
}

// One row of the step table: the step's first word, the Step kind it starts with, and the usage
// text quoted in error messages.
struct Syntax {
    const char* name;
    Step::Kind kind;
    const char* usage;
};

// Searched by exact lower-case name. "wait" is listed once as WaitShown and parseStep turns it
// into Pause or WaitClosed, so those kinds have no row of their own. Its usage string holds
// escaped quotes so the message shows both forms.
const Syntax kSyntax[] = {
    {"command", Step::Kind::Command, "command NAME"},
    {"save", Step::Kind::Save, "save [PATH]"},
    {"commands", Step::Kind::Commands, "commands"},
    {"space", Step::Kind::Space, "space model|paper"},
    {"refuse", Step::Kind::Refuse, "refuse HANDLE [HANDLE...]"},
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
    {"choose", Step::Kind::Choose, "choose WINDOW WIDGET ROW"},
    {"tick", Step::Kind::Tick, "tick WINDOW WIDGET [on|off]"},
    // tabs, spin boxes, keys, item views, menus, message boxes and file dialogs
    {"tab", Step::Kind::Tab, "tab WINDOW WIDGET \"LABEL\""},
    {"set", Step::Kind::Set, "set WINDOW WIDGET NUMBER"},
    {"key", Step::Kind::Key, "key WINDOW WIDGET KEY"},
    {"extend", Step::Kind::Extend, "extend WINDOW VIEW ROW [ROW...]"},
    {"doubleclick", Step::Kind::DoubleClick, "doubleclick WINDOW VIEW ROW"},
    {"sort", Step::Kind::Sort, "sort WINDOW VIEW COLUMN [ascending|descending]"},
    {"edit", Step::Kind::Edit, "edit WINDOW VIEW ROW COLUMN \"TEXT\""},
    {"check", Step::Kind::Check, "check WINDOW VIEW ROW [on|off]"},
    {"filter", Step::Kind::Filter, "filter WINDOW TABLE COLUMN \"TEXT\""},
    {"menu", Step::Kind::Menu, "menu WINDOW WIDGET [ROW]"},
    {"trigger", Step::Kind::Trigger, "trigger \"ACTION\" [\"ACTION\"...]"},
    {"answer", Step::Kind::Answer, "answer \"BUTTON\""},
    {"file", Step::Kind::File, "file \"PATH\""},
    {"accept", Step::Kind::Accept, "accept [WINDOW]"},
    {"reject", Step::Kind::Reject, "reject [WINDOW]"},
    {"close", Step::Kind::Close, "close WINDOW"},
    {"hide", Step::Kind::Hide, "hide WINDOW"},
    {"show", Step::Kind::Show, "show WINDOW"},
    {"wait", Step::Kind::WaitShown, "wait shown|closed WINDOW [MILLISECONDS]\" or \"wait MILLISECONDS"},
    {"transcript", Step::Kind::Transcript, "transcript"},
    {"echo", Step::Kind::Echo, "echo TEXT..."},
};

// Fills the step from its words; an error text when they do not fit.
QString parseStep(const Syntax& syn, const QStringList& w, Step& s)
{
    // Built for every step so that each failing branch can return the same message, for example:
    // expected "tick WINDOW WIDGET [on|off]".
    const QString usage = QStringLiteral("expected \"%1\"").arg(QString::fromLatin1(syn.usage));
    const int n = w.size() - 1;  // arguments after the step name
    // The kind is set before the arguments are checked; only the wait case changes it afterwards.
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
        // These steps take no arguments; an empty QString means success, just as {} does in the
        // other branches.
        return n == 0 ? QString() : usage;
    case Step::Kind::Point:
    case Step::Kind::Corner:
    case Step::Kind::Move:
        if (n != 1 || !parsePoint(w[1], s.p1)) return usage;
        return {};
    case Step::Kind::Pick:
    case Step::Kind::Refuse:
        if (n < 1) return usage;
        // Handles are appended in order until a word fails; the message names that word, and the
        // step is thrown away by the caller anyway.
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
        if (n != 3) return usage;
        s.window = w[1];
        s.widget = w[2];
        s.text = w[3];
        return {};
    case Step::Kind::Choose: {
        if (n < 3) return usage;
        s.window = w[1];
        s.widget = w[2];
        ItemRef row;
        // The row reference must use up every remaining word. "choose Dlg combo row 2" ends at 5,
        // the word count, but "choose Dlg combo A B" stops at 4 and fails. A numeric row leaves
        // s.text empty.
        if (parseItemRef(w, 3, "row", row) != w.size()) return usage;
        s.rows.push_back(row);
        s.text = row.text;
        return {};
    }
    case Step::Kind::Tick:
        // on or off is optional; when it is left out, s.on keeps the value the Step was built
        // with.
        if (n < 2 || n > 3) return usage;
        s.window = w[1];
        s.widget = w[2];
        if (n == 3) {
            if (w[3] == QLatin1String("on")) s.on = true;
            else if (w[3] == QLatin1String("off")) s.on = false;
            else return usage;
        }
        return {};
    case Step::Kind::Tab:
        if (n != 3) return usage;
        s.window = w[1];
        s.widget = w[2];
        s.text = w[3];
        return {};
    case Step::Kind::Set: {
        if (n != 3) return usage;
        s.window = w[1];
        s.widget = w[2];
        bool ok = false;
        s.value = w[3].toDouble(&ok);
        if (!ok || !std::isfinite(s.value)) return usage;
        s.text = w[3];
        return {};
    }
    case Step::Kind::Key:
        if (n != 3) return usage;
        s.window = w[1];
        s.widget = w[2];
        s.text = w[3];
        // s.text keeps the key word as written, while s.key and s.modifiers hold what parseKey
        // decoded from it.
        if (!parseKey(w[3], s.key, s.modifiers))
            return QStringLiteral("unknown key \"%1\" (Return, Delete, Escape, Tab, F2, Ctrl+A...)").arg(w[3]);
        return {};
    case Step::Kind::Extend:
    case Step::Kind::DoubleClick: {
        if (n < 3) return usage;
        s.window = w[1];
        s.widget = w[2];
        // Each reference uses one word (a text) or two ("row N"). "extend W V A row 2" gives two
        // rows, and "row 0" anywhere fails the step.
        for (int at = 3; at < w.size();) {
            ItemRef row;
            at = parseItemRef(w, at, "row", row);
            if (at < 0) return usage;
            s.rows.push_back(row);
        }
        // Extend and DoubleClick share the loop, but a double-click takes exactly one row.
        if (syn.kind == Step::Kind::DoubleClick && s.rows.size() != 1) return usage;
        return {};
    }
    case Step::Kind::Sort: {
        if (n < 3) return usage;
        s.window = w[1];
        s.widget = w[2];
        // With at least three arguments this call sees a word, so it returns -1 only for "column
        // 0" or below. The check at+1 != w.size() then also catches -1, because 0 never equals the
        // word count.
        const int at = parseItemRef(w, 3, "column", s.column);
        if (at == w.size()) return {};
        if (at + 1 != w.size()) return usage;
        if (w[at] == QLatin1String("ascending")) s.order = Qt::AscendingOrder;
        else if (w[at] == QLatin1String("descending")) s.order = Qt::DescendingOrder;
        else return usage;
        return {};
    }
    case Step::Kind::Edit: {
        if (n < 5) return usage;
        s.window = w[1];
        s.widget = w[2];
        ItemRef row;
        // Traced on the words [edit, W, V, row, 2, Name, x]: the row uses "row 2" and ends at 5,
        // the column "Name" ends at 6, and 6+1 equals the size 7, so s.text becomes "x".
        int at = parseItemRef(w, 3, "row", row);
        if (at < 0) return usage;
        s.rows.push_back(row);
        at = parseItemRef(w, at, "column", s.column);
        if (at < 0 || at + 1 != w.size()) return usage;
        s.text = w[at];
        return {};
    }
    case Step::Kind::Check: {
        if (n < 3) return usage;
        s.window = w[1];
        s.widget = w[2];
        ItemRef row;
        const int at = parseItemRef(w, 3, "row", row);
        if (at < 0) return usage;
        s.rows.push_back(row);
        // No word after the row means success without setting s.on, so the Step's built-in default
        // applies.
        if (at == w.size()) return {};
        if (at + 1 != w.size()) return usage;
        if (w[at] == QLatin1String("on")) s.on = true;
        else if (w[at] == QLatin1String("off")) s.on = false;
        else return usage;
        return {};
    }
    case Step::Kind::Filter: {
        if (n < 4) return usage;
        s.window = w[1];
        s.widget = w[2];
        // A column reference followed by exactly one text word; n < 4 already ensures both are
        // there.
        const int at = parseItemRef(w, 3, "column", s.column);
        if (at < 0 || at + 1 != w.size()) return usage;
        s.text = w[at];
        return {};
    }
    case Step::Kind::Menu: {
        if (n < 2) return usage;
        s.window = w[1];
        s.widget = w[2];
        // Without a ROW no reference is pushed, so s.rows stays empty for a menu opened on the
        // widget itself.
        if (n == 2) return {};
        ItemRef row;
        if (parseItemRef(w, 3, "row", row) != w.size()) return usage;
        s.rows.push_back(row);
        return {};
    }
    case Step::Kind::Trigger:
        if (n < 1) return usage;
        // The action texts are kept as a path through submenus, and s.text joins them for display:
        // "File" "Open" gives "File > Open".
        s.words = w.mid(1);
        s.text = s.words.join(QStringLiteral(" > "));
        return {};
    case Step::Kind::Answer:
    case Step::Kind::File:
        if (n != 1) return usage;
        s.text = w[1];
        return {};
    case Step::Kind::Accept:
    case Step::Kind::Reject:
        if (n > 1) return usage;
        if (n == 1) s.window = w[1];
        return {};
    case Step::Kind::Close:
    case Step::Kind::Hide:
    case Step::Kind::Show:
        if (n != 1) return usage;
        s.window = w[1];
        return {};
    case Step::Kind::WaitShown:
        // A single non-negative number means a plain pause. "wait shown" also has one argument,
        // but it fails parseTimeout and is then rejected by the count check below.
        if (n == 1 && parseTimeout(w[1], s.timeoutMs)) {
            s.kind = Step::Kind::Pause;
            return {};
        }
        if (n < 2 || n > 3) return usage;
        if (w[1] == QLatin1String("shown")) s.kind = Step::Kind::WaitShown;
        else if (w[1] == QLatin1String("closed")) s.kind = Step::Kind::WaitClosed;
        else return usage;
        s.window = w[2];
        // Without a time-out word, s.timeoutMs keeps the Step's default.
        if (n == 3 && !parseTimeout(w[3], s.timeoutMs)) return usage;
        return {};
    case Step::Kind::Echo:
        // Echo takes any number of words, including none, which gives an empty line; the words are
        // joined back with single spaces, so a quoted word's own spacing survives.
        s.text = QStringList(w.mid(1)).join(' ');
        return {};
    default:
        return usage;
    }
}

}  // namespace

// Gives a reference in the form used in messages: with noun "row" and number 3 it gives row 3, and
// with text Name it gives "Name" in quotes.
QString ItemRef::describe(const char* noun) const
{
    return byNumber() ? QStringLiteral("%1 %2").arg(QLatin1String(noun)).arg(number) : QStringLiteral("\"%1\"").arg(text);
}

// A character-by-character state machine. Quotes may join with the characters next to them, so
// ab"c d"e is the single word "abc de". An empty pair "" still yields an empty word because it
// sets inWord.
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
    // An unclosed quote fails the whole line; words may hold the words split before it, but
    // parseScript discards them.
    if (quoted) {
        error = QStringLiteral("a quoted text is not closed");
        return false;
    }
    // The last word has no blank after it, so it is added here.
    if (inWord) words << cur;
    return true;
}

// Takes two or three comma-separated parts, with Z defaulting to 0. "1,2" gives (1,2,0) and " 1 ,
// 2 ,3" is accepted because each part is trimmed; "1,2,3,4" fails, as does any part that is not a
// finite number.
bool parsePoint(const QString& word, AcGePoint3d& p)
{
    const QStringList parts = word.split(',');
    if (parts.size() < 2 || parts.size() > 3)
        return false;
    double v[3] = {0, 0, 0};
    for (int i = 0; i < parts.size(); ++i) {
        bool ok = false;
        v[i] = parts[i].trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(v[i]))
            return false;
    }
    p.set(v[0], v[1], v[2]);
    return true;
}

// Works line by line and stops at the first error. The result then holds the steps of the earlier
// lines together with an error that gives the 1-based line number.
ParsedScript parseScript(const QString& text)
{
    ParsedScript out;
    const QStringList lines = text.split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        // Drops a trailing carriage return so that files with CRLF line ends parse the same way as
        // LF files.
        if (line.endsWith('\r')) line.chop(1);
        QStringList words;
        QString err;
        if (!splitWords(line, words, err)) {
            out.error = QStringLiteral("line %1: %2").arg(i + 1).arg(err);
            return out;
        }
        if (words.isEmpty())
            continue;
        // Step names are matched without regard to case, while arguments keep their case because
        // widget and window names are compared exactly.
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
        // The trimmed line is kept with the step so that a failure at run time can quote what the
        // script said.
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

// A file that cannot be opened yields a result with no steps and an error naming the path and Qt's
// reason; otherwise the bytes are decoded as UTF-8 and parsed.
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

// Returns fixed text. Its syntax part matches the kSyntax usages and parseStep above, while its
// run-time behaviour belongs to whatever code executes the steps.
QString scriptLanguageHelp()
{
    return QStringLiteral(R"(Script language (UTF-8 text, one step a line; blank lines and text after a
'#' outside quotes are ignored; words are separated by blanks; "..." quotes a
word, with \" and \\ inside):

  Commands (top level only)
    command NAME              run a registered command, as typed on the command line
    save [PATH]               save the drawing as DXF (default: the drawing's file; a PATH
                              becomes the drawing's file, as Save As)
    commands                  list the registered commands
    space model|paper         make model space or the paper-space layout "Layout1"
                              the current space (selections and picks see its entities)
    refuse HANDLE...          from now on the host refuses to open these objects of the
                              drawing for write, as when another application holds them
                              (eWasOpenForWrite), while the drawing stays open: a test
                              of how a command copes with an object it cannot change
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
  Widget steps (also while a modal dialog, a popup menu or a drag runs inside a command)
    click WINDOW WIDGET       click a button
    type WINDOW WIDGET "TEXT" replace the text of a line edit (typed key by key)
    choose WINDOW WIDGET ROW  choose a combo-box item or a tab, or click a row of an item view
    tick WINDOW WIDGET [on|off]  set a check box (default on)
    tab WINDOW WIDGET "LABEL" show the tab with that label of a tab widget
    set WINDOW WIDGET NUMBER  set a spin box's value and leave it (editingFinished fires)
    key WINDOW WIDGET KEY     press a key in a widget: Return, Enter, Escape, Delete,
                              Backspace, Tab, Space, Up, Down, Left, Right, Home, End,
                              PageUp, PageDown, Insert, F1..F12, a letter; with
                              Ctrl+, Shift+, Alt+ in front (shortcuts fire as typed)
    accept [WINDOW]           accept the active modal dialog (optionally: it must be WINDOW)
    reject [WINDOW]           reject the active modal dialog
    close WINDOW              close a window
    hide WINDOW               hide a window, as the plug-in hides its own while it works
    show WINDOW               show a hidden window again
    wait shown WINDOW [MS]    wait until the window is shown
    wait closed WINDOW [MS]   wait until no such window is shown
    wait MS                   let MS milliseconds pass with the windows live, as a
                              person who pauses (a dialog keeps its focus meanwhile)
  Item views (list, tree and table views and widgets; a WIDGET that holds exactly
  one item view, such as a filterable table, stands for that view)
    extend WINDOW VIEW ROW [ROW...]  add rows to the selection (as Ctrl+click)
    doubleclick WINDOW VIEW ROW      double-click a row
    sort WINDOW VIEW COLUMN [ascending|descending]  click a column header (again
                              until the order shown is the one asked for)
    edit WINDOW VIEW ROW COLUMN "TEXT"  edit a cell: open its editor, enter TEXT, Return
    check WINDOW VIEW ROW [on|off]   set the check box of a row's item (default on)
    filter WINDOW TABLE COLUMN "TEXT"  type into the filter field of a column
    menu WINDOW WIDGET [ROW]  open the context menu (on the row: right-click it first)
  Popup menus, message boxes, file dialogs (the active one)
    trigger "ACTION" ["ACTION"...]   choose a menu action by its text (then in its submenus)
    answer "BUTTON"           press a message box's button by its text ("Yes", "OK"...);
                              its title and text are printed
    file "PATH"               give a file dialog a path and accept it: an existing file
                              to open, a file to save (its folder must exist; answer the
                              question to replace one), an existing folder to choose;
                              relative to the working folder
  Anywhere
    transcript                print what the command line printed since the last transcript step
    echo TEXT...              print a line

WINDOW is the objectName of a top-level window (a dialog is one), WIDGET the
objectName of a widget inside it (or the window's own name), or a path of
object names, each found inside the one before it (Panel/FiltersWidget/videoCheck);
NAME#N takes the N-th widget of that name in child order (#1 the first). A name
that fits more than one widget fails the step and lists them. Widgets on a tab
that is not shown cannot be used until a tab step shows it.

ROW is the text of a cell of the row (exactly; the row must be the only one
holding it) or "row N", the N-th row as the view shows it from the top (a
filterable table's filter row is row 1; a tree counts its expanded rows).
COLUMN is a header's text or "column N" (N from 1, as the model counts them).

A step that cannot be carried out stops the run with its line number: no such
window or widget, a disabled widget, a prompt left unanswered (the next step is
not an answer), an answer nobody asked for, an answer that does not fit the
prompt, a time-out (a wait, or a modal dialog or drag that waits for a step that
never comes). Open popup menus are then closed, remaining modal dialogs
rejected and further prompts answered with Escape, so the command ends cleanly.)");
}

}  // namespace dolvihost
