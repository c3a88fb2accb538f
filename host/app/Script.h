#pragma once
// A host script: one step a line, parsed before anything runs so that a typo
// stops the run before the drawing is touched.
#include <hostsdk/core.h>
#include <hostsdk/geometry.h>

#include <QString>
#include <QStringList>
#include <vector>

namespace dolvihost {

// A row or a column of an item view, as a script names it: by its text (a cell
// of the row, a header of the column) or by its number counted from 1.
struct ItemRef {
    int number = 0;  // > 0: by number
    QString text;
    bool byNumber() const { return number > 0; }
    // "row 3" / "column 3" or the quoted text, for messages.
    QString describe(const char* noun) const;
};

struct Step {
    enum class Kind {
        // run at the top level only
        Command, Save, Commands, Space, Refuse,
        // answers to the next prompt of the SDK's input source
        Point, Corner, Move, Pick, Window, Crossing, Keyword, Text, Enter, Escape,
        // widget steps: run from the event loop, also inside modal dialogs and drags
        Click, Type, Choose, Tick,
        Tab, Set, Key, Extend, DoubleClick, Sort, Edit, Check, Filter, Menu, Trigger, Answer, File,
        Accept, Reject, Close, Hide, Show, Pause, WaitShown, WaitClosed,
        // anywhere
        Transcript, Echo,
    };
    Kind kind = Kind::Echo;
    int line = 0;         // 1-based line of the script
    QString source;       // the line as written, trimmed, for messages
    QString window;       // objectName of a top-level window
    QString widget;       // objectName of a widget inside it, or a path of them (a/b#2/c)
    QString text;         // command name, typed text, item text, keyword, path, message, layout
    AcGePoint3d p1, p2;   // points and window corners
    std::vector<Adesk::IntDbId> handles;  // Pick, Refuse
    bool on = true;       // Tick
    int timeoutMs = -1;   // WaitShown/WaitClosed: -1 = the run's step time-out; Pause: its length
    std::vector<ItemRef> rows;  // item-view steps: the row(s)
    ItemRef column;             // Sort, Edit, Filter
    QStringList words;          // Trigger: the menu path
    double value = 0;           // Set
    int key = 0;                // Key: a Qt::Key
    int modifiers = 0;          // Key: Qt::KeyboardModifiers
    int order = -1;             // Sort: -1 one click, else a Qt::SortOrder

    bool isAnswer() const { return kind >= Kind::Point && kind <= Kind::Escape; }
    bool isWidgetStep() const { return kind >= Kind::Click && kind <= Kind::WaitClosed; }
    bool runsAnywhere() const { return kind == Kind::Transcript || kind == Kind::Echo; }
};

struct ParsedScript {
    std::vector<Step> steps;
    QString error;  // "line N: ..." when the script cannot be read
    bool ok() const { return error.isEmpty(); }
};

ParsedScript parseScript(const QString& text);
// "x,y" or "x,y,z" (blanks around the numbers allowed) as a point; false for
// anything else. The host's command line reads typed points the same way.
bool parsePoint(const QString& word, AcGePoint3d& p);
ParsedScript parseScriptFile(const QString& path);

// The language, for --help.
QString scriptLanguageHelp();

// Splits a line into words: blanks separate, "..." quotes (with \" and \\), a
// '#' outside quotes starts a comment. Exposed for the tests.
bool splitWords(const QString& line, QStringList& words, QString& error);

}  // namespace dolvihost
