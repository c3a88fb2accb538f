/*
 * Carries out a script's widget steps on live Qt widgets as a user would, with each action
 * returning an empty string on success and an explanation otherwise. An action first resolves a
 * window by objectName and a slash-separated widget path inside it. It then refuses hidden,
 * disabled, off-tab or unscrollable targets, and item-view steps resolve a row and a column by
 * text or by 1-based number. Input arrives as sent mouse, key and context-menu events, or through
 * the widget's own click, accept or setValue. Most actions then check that the widget took the
 * input.
 */
#include "WidgetActions.h"

#include <hostsdk/host.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QMetaProperty>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QTreeView>
#include <QWidget>
#include <cstdio>

// Delivers a key first as a shortcut override and then to the shortcut map, as
// a key typed on the keyboard is; true when a shortcut took it. Exported by
// QtGui for key simulation (QtTest declares it the same way).
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k, Qt::KeyboardModifiers mods,
                                               const QString& text = QString(), bool autorep = false,
                                               ushort count = 1);

namespace dolvihost::widgets {
namespace {

// Lists the visible top-level windows by objectName, or by class name for unnamed ones, for error
// messages. For example: "shown: main, <unnamed QDialog>".
QString describeShownWindows()
{
    QStringList names;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowType() != Qt::Desktop)
            names << (w->objectName().isEmpty() ? QStringLiteral("<unnamed %1>").arg(w->metaObject()->className())
                                                : w->objectName());
    return names.isEmpty() ? QStringLiteral("no window is shown") : QStringLiteral("shown: ") + names.join(", ");
}

// A visible text without its mnemonic markers: "&Yes" -> "Yes", "A && B" -> "A & B".
QString plainText(QString text)
{
    // For example, "Save\tCtrl+S" keeps only "Save".
    const int tab = text.indexOf('\t');  // a menu action's shortcut text
    if (tab >= 0) text.truncate(tab);
    QString out;
    // An '&' is dropped and the character after it is kept as is, so "&&" yields a single '&'. A
    // trailing '&' is dropped.
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size()) ++i;
        else if (text[i] == '&') continue;
        out += text[i];
    }
    return out;
}

// ---- naming widgets -------------------------------------------------------

struct Segment {
    QString name;
    int nth = 0;  // 0: the only one
};

// Splits a path on '/' into segments, each a name with an optional #N. For example, "box/ok#2"
// gives box (the only one) and ok (the second). "#0" and empty names, as in "a//b" or a leading
// '/', are errors.
bool parsePath(const QString& path, QList<Segment>& out, QString& error)
{
    static const QRegularExpression nth(QStringLiteral("^(.+)#([0-9]+)$"));
    for (const QString& part : path.split('/')) {
        Segment seg;
        seg.name = part;
        if (const auto m = nth.match(part); m.hasMatch()) {
            seg.name = m.captured(1);
            seg.nth = m.captured(2).toInt();
            if (seg.nth < 1) {
                error = QStringLiteral("\"%1\": #N counts from 1").arg(path);
                return false;
            }
        }
        if (seg.name.isEmpty()) {
            error = QStringLiteral("\"%1\" is not a widget path (an empty name)").arg(path);
            return false;
        }
        out << seg;
    }
    return true;
}

// Widgets named so inside root, in child order (depth first). Windows parented
// to root (a modeless child dialog) are not inside it.
void collectNamed(QWidget* root, const QString& name, QList<QWidget*>& out)
{
    // A matching widget is still searched below, so a name used at two depths yields both, the
    // outer one first.
    for (QObject* o : root->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || w->isWindow()) continue;
        if (w->objectName() == name) out << w;
        collectNamed(w, name, out);
    }
}

// The names on the way from the window down to w, for messages.
QString namedPath(QWidget* w, QWidget* win)
{
    // Unnamed widgets and Qt's internal qt_ widgets are skipped, so the path can jump levels, e.g.
    // "page/ok".
    QStringList names;
    for (QWidget* a = w; a && a != win; a = a->parentWidget())
        if (!a->objectName().isEmpty() && !a->objectName().startsWith(QLatin1String("qt_"))) names.prepend(a->objectName());
    return names.join('/');
}

// A widget on a tab page that is not the current one cannot be reached, as a
// user cannot click it; the error names the tab to show first.
QString hiddenTab(QWidget* w, QWidget* win)
{
    // QTabWidget keeps its pages in a QStackedWidget, so a page is recognised on the walk upward
    // as the child of a stack whose parent is a tab widget.
    for (QWidget* a = w; a && a != win; a = a->parentWidget()) {
        auto* stack = qobject_cast<QStackedWidget*>(a->parentWidget());
        auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
        if (tabs && tabs->currentWidget() != a) {
            const int i = tabs->indexOf(a);
            return QStringLiteral("widget \"%1\" is on the tab \"%2\" of \"%3\", which is not shown (show it with a tab step)")
                .arg(namedPath(w, win), plainText(tabs->tabText(i)), namedPath(tabs, win));
        }
    }
    return {};
}

// A user working in a window makes it the active one, which focus and
// window shortcuts depend on. Without a window manager (offscreen, a bare X
// server) nothing activates a window again after a dialog or menu closed.
void activate(QWidget* win)
{
    // Nothing changes while a popup is open or a different modal widget is active, so a step never
    // moves activation away from what blocks input.
    if (QApplication::activePopupWidget() || QApplication::activeWindow() == win) return;
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != win) return;
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    QApplication::setActiveWindow(win);
    QT_WARNING_POP
}

// Finds the widget of a step, or explains why not.
QWidget* findWidget(const QString& window, const QString& widget, QString& error)
{
    QWidget* win = findWindow(window);
    if (!win) {
        error = QStringLiteral("no window \"%1\" is shown (%2)").arg(window, describeShownWindows());
        return nullptr;
    }
    activate(win);
    // A widget name equal to the window's name, or ".", means the window itself.
    if (widget == window || widget == QLatin1String("."))
        return win;
    QList<Segment> path;
    if (!parsePath(widget, path, error)) return nullptr;
    QWidget* at = win;
    QString walked;
    // Each segment is searched only below the widget the previous segment resolved. An unnumbered
    // segment must match exactly one widget, while #N picks the Nth in depth-first child order.
    for (const Segment& seg : path) {
        QList<QWidget*> found;
        collectNamed(at, seg.name, found);
        const QString inside = walked.isEmpty() ? QString() : QStringLiteral(" inside \"%1\"").arg(walked);
        if (found.isEmpty()) {
            error = walked.isEmpty() ? QStringLiteral("window \"%1\" has no widget \"%2\"").arg(window, widget)
                                     : QStringLiteral("window \"%1\" has no widget \"%2\"%3").arg(window, seg.name, inside);
            return nullptr;
        }
        if (seg.nth > found.size()) {
            error = QStringLiteral("window \"%1\" has %2 widget(s) \"%3\"%4, not %5")
                        .arg(window)
                        .arg(found.size())
                        .arg(seg.name, inside)
                        .arg(seg.nth);
            return nullptr;
        }
        // For example, two "ok" buttons with no #N give an error listing "#1 a/ok, #2 b/ok".
        if (seg.nth == 0 && found.size() > 1) {
            QStringList list;
            for (int i = 0; i < found.size(); ++i) list << QStringLiteral("#%1 %2").arg(i + 1).arg(namedPath(found[i], win));
            error = QStringLiteral("widget \"%1\"%2 of window \"%3\" is ambiguous, %4 fit: %5 (name one by a path or with #N)")
                        .arg(seg.name, inside, window)
                        .arg(found.size())
                        .arg(list.join(", "));
            return nullptr;
        }
        at = found[seg.nth == 0 ? 0 : seg.nth - 1];
        walked = walked.isEmpty() ? seg.name : walked + '/' + seg.name;
    }
    // The tab check comes last because it needs the final widget and its ancestors up to the
    // window.
    error = hiddenTab(at, win);
    return error.isEmpty() ? at : nullptr;
}

// Scrolls every enclosing scroll area so w is in sight. A widget outside all scroll areas is never
// judged on sight.
QString checkUsable(QWidget* w, const QString& name)
{
    if (!w->isVisible())
        return QStringLiteral("widget \"%1\" is hidden").arg(name);
    if (!w->isEnabled())
        return QStringLiteral("widget \"%1\" is disabled").arg(name);
    // A person scrolls a widget inside a scroll area into sight first; one
    // that no scrolling brings into sight cannot be used.
    bool scrolled = false;
    // The walk goes upward, so inner scroll areas are scrolled before outer ones.
    for (QWidget* p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(p); area && area->widget() && area->widget()->isAncestorOf(w)) {
            area->ensureWidgetVisible(w, 0, 0);
            scrolled = true;
        }
    }
    // An empty visible region after scrolling means that no area could bring the widget into its
    // viewport.
    if (scrolled && w->visibleRegion().isEmpty())
        return QStringLiteral("widget \"%1\" cannot be scrolled into sight").arg(name);
    return {};
}

// For example: widget "name" is a QLabel, not a button.
QString kindError(QWidget* w, const QString& name, const char* wanted)
{
    return QStringLiteral("widget \"%1\" is a %2, not %3").arg(name, w->metaObject()->className(), wanted);
}

// The named widget, visible and enabled.
QWidget* findUsable(const QString& window, const QString& widget, QString& error)
{
    QWidget* w = findWidget(window, widget, error);
    if (w) error = checkUsable(w, widget);
    return error.isEmpty() ? w : nullptr;
}

// ---- events as a user makes them -----------------------------------------

void sendMouse(QWidget* target, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held,
               Qt::KeyboardModifiers mods, QPoint pos)
{
    // The event is sent synchronously, so the widget's handlers have run when this returns. The
    // position is in target coordinates, and the global one is mapped from it.
    QMouseEvent e(type, QPointF(pos), QPointF(target->mapToGlobal(pos)), button, held, mods);
    QApplication::sendEvent(target, &e);
}

// Press and release (and, for a double click, the second press as the
// platform reports it); stops when a handler deleted the widget.
void clickAt(QWidget* target, QPoint pos, Qt::MouseButton button = Qt::LeftButton,
             Qt::KeyboardModifiers mods = Qt::NoModifier, bool twice = false)
{
    QPointer<QWidget> guard(target);
    sendMouse(target, QEvent::MouseButtonPress, button, button, mods, pos);
    if (guard) sendMouse(target, QEvent::MouseButtonRelease, button, Qt::NoButton, mods, pos);
    if (!twice) return;
    if (guard) sendMouse(target, QEvent::MouseButtonDblClick, button, button, mods, pos);
    if (guard) sendMouse(target, QEvent::MouseButtonRelease, button, Qt::NoButton, mods, pos);
}

// Only Return or Enter, Escape, Backspace, Tab and Delete map to control characters. Printable
// ASCII keys give their letter, cased by Shift, and keys with Ctrl, Alt or Meta held give no text.
// For example, Qt::Key_A (0x41) with no modifier gives "a".
QString keyText(int key, Qt::KeyboardModifiers mods)
{
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return QStringLiteral("\r");
    case Qt::Key_Escape: return QStringLiteral("\x1b");
    case Qt::Key_Backspace: return QStringLiteral("\b");
    case Qt::Key_Tab: return QStringLiteral("\t");
    case Qt::Key_Delete: return QStringLiteral("\x7f");
    default: break;
    }
    if (key >= 0x20 && key < 0x7f && !(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        const QChar c(key);
        return (mods & Qt::ShiftModifier) ? QString(c.toUpper()) : QString(c.toLower());
    }
    return {};
}

void sendKey(QWidget* target, int key, Qt::KeyboardModifiers mods)
{
    const QString text = keyText(key, mods);
    QPointer<QWidget> guard(target);
    // A key consumed by a shortcut is not sent as a press or release, just as a typed key goes to
    // the shortcut and not to the widget.
    if (qt_sendShortcutOverrideEvent(target, 0, key, mods, text)) return;
    if (!guard) return;
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(target, &press);
    if (!guard) return;
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(target, &release);
}

// Replaces a line edit's text key by key, so validators, completers and
// textEdited see what a user types.
QString typeInto(QLineEdit* edit, const QString& name, const QString& text)
{
    if (edit->isReadOnly()) return QStringLiteral("line edit \"%1\" is read-only").arg(name);
    edit->setFocus();
    edit->selectAll();
    // Existing text is removed with select-all and delete before typing, so the result is exactly
    // what the script typed.
    edit->del();
    for (int i = 0; i < text.size(); ++i) {
        QString ch(text[i]);
        // A high surrogate travels with the low one after it, so a character outside the Basic
        // Multilingual Plane arrives as one event.
        if (text[i].isHighSurrogate() && i + 1 < text.size()) ch += text[++i];
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, ch);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, ch);
        QApplication::sendEvent(edit, &press);
        QApplication::sendEvent(edit, &release);
    }
    // A validator or input mask that dropped a character shows up here as a difference between the
    // wanted text and the result.
    if (edit->text() != text)
        return QStringLiteral("line edit \"%1\" holds \"%2\" after typing \"%3\" (refused by its validator?)")
            .arg(name, edit->text(), text);
    return {};
}

// ---- item views -----------------------------------------------------------

bool belongsToComboBox(QWidget* w, QWidget* container)
{
    // True when w or one of its ancestors below container is a combo box. This keeps a combo's
    // list view or line edit from being taken for the container's own view or filter field.
    for (QWidget* a = w; a && a != container; a = a->parentWidget())
        if (qobject_cast<QComboBox*>(a)) return true;
    return false;
}

// The item view a step means: the widget itself, or the one item view a
// container holds (a filterable table wraps its own unnamed view).
QAbstractItemView* findView(QWidget* w, const QString& name, QString& error)
{
    // A header view is an item view too, but it is never the target.
    if (auto* view = qobject_cast<QAbstractItemView*>(w); view && !qobject_cast<QHeaderView*>(w)) return view;
    QList<QAbstractItemView*> views;
    for (QAbstractItemView* v : w->findChildren<QAbstractItemView*>())
        if (!qobject_cast<QHeaderView*>(v) && v->window() == w->window() && !belongsToComboBox(v, w)) views << v;
    if (views.size() == 1) return views.front();
    if (views.isEmpty()) {
        error = kindError(w, name, "an item view, nor holds one");
    } else {
        QStringList names;
        for (QAbstractItemView* v : views) names << namedPath(v, w->window());
        error = QStringLiteral("widget \"%1\" holds %2 item views (%3); name one").arg(name).arg(views.size()).arg(names.join(", "));
    }
    return nullptr;
}

// Both the named widget and the view inside it must be visible and enabled, and the view must have
// a model.
QAbstractItemView* findUsableView(const QString& window, const QString& widget, QString& error)
{
    QWidget* w = findUsable(window, widget, error);
    if (!w) return nullptr;
    QAbstractItemView* view = findView(w, widget, error);
    if (view && !view->model()) error = QStringLiteral("view \"%1\" has no model").arg(widget);
    if (view && error.isEmpty()) error = checkUsable(view, widget);
    return error.isEmpty() ? view : nullptr;
}

// A list view shows only its model column. View classes not listed here count every column and row
// as shown.
bool columnShown(QAbstractItemView* view, int column)
{
    if (auto* table = qobject_cast<QTableView*>(view)) return !table->isColumnHidden(column);
    if (auto* tree = qobject_cast<QTreeView*>(view)) return !tree->isColumnHidden(column);
    if (auto* list = qobject_cast<QListView*>(view)) return list->modelColumn() == column;
    return true;
}

bool rowShown(QAbstractItemView* view, int row, const QModelIndex& parent)
{
    if (auto* table = qobject_cast<QTableView*>(view)) return !table->isRowHidden(row);
    if (auto* tree = qobject_cast<QTreeView*>(view)) return !tree->isRowHidden(row, parent);
    if (auto* list = qobject_cast<QListView*>(view)) return !list->isRowHidden(row);
    return true;
}

// Falls back to column 0 when every column is hidden or the model has none.
int firstShownColumn(QAbstractItemView* view, const QModelIndex& parent)
{
    const int columns = view->model()->columnCount(parent);
    for (int c = 0; c < columns; ++c)
        if (columnShown(view, c)) return c;
    return 0;
}

// The rows as the view shows them, from the top: a tree's expanded children follow their parent.
void shownRows(QAbstractItemView* view, const QModelIndex& parent, QModelIndexList& out)
{
    // Each row is given by its cell in the first shown column. Step row numbers count positions in
    // this list: with the first row expanded to two children, row 3 is that row's second child.
    QAbstractItemModel* model = view->model();
    auto* tree = qobject_cast<QTreeView*>(view);
    const int column = firstShownColumn(view, parent);
    for (int r = 0; r < model->rowCount(parent); ++r) {
        if (!rowShown(view, r, parent)) continue;
        const QModelIndex idx = model->index(r, column, parent);
        out << idx;
        if (tree && tree->isExpanded(idx.siblingAtColumn(0))) shownRows(view, idx.siblingAtColumn(0), out);
    }
}

// Every row holding the text in a shown cell; a tree's collapsed rows too.
void rowsWithText(QAbstractItemView* view, const QModelIndex& parent, const QString& text, QModelIndexList& out)
{
    // A row is listed once, at the first shown column whose display text matches exactly.
    QAbstractItemModel* model = view->model();
    for (int r = 0; r < model->rowCount(parent); ++r) {
        if (!rowShown(view, r, parent)) continue;
        for (int c = 0; c < model->columnCount(parent); ++c) {
            const QModelIndex idx = model->index(r, c, parent);
            if (columnShown(view, c) && idx.data(Qt::DisplayRole).toString() == text) {
                out << idx;
                break;
            }
        }
        const QModelIndex first = model->index(r, 0, parent);
        // Children are searched under every row that has them, whether or not a tree has expanded
        // it.
        if (model->hasChildren(first)) rowsWithText(view, first, text, out);
    }
}

// A cell of the row: the one holding the text, or the first shown cell of row N.
QModelIndex findRow(QAbstractItemView* view, const QString& name, const ItemRef& ref, QString& error)
{
    // Numbers count from the top of the shown list, while a text must match exactly one row.
    const QModelIndex root = view->rootIndex();
    if (ref.byNumber()) {
        QModelIndexList rows;
        shownRows(view, root, rows);
        // For example, row 5 of a view showing 4 rows fails here.
        if (ref.number > rows.size()) {
            error = QStringLiteral("view \"%1\" shows %2 row(s), not %3").arg(name).arg(rows.size()).arg(ref.number);
            return {};
        }
        return rows[ref.number - 1];
    }
    QModelIndexList hits;
    rowsWithText(view, root, ref.text, hits);
    // For several hits, each is reported by its shown number, or by "?" when it lies in a
    // collapsed branch and so is not in the shown list.
    if (hits.size() == 1) return hits.front();
    if (hits.isEmpty()) {
        error = QStringLiteral("view \"%1\" has no row holding \"%2\"").arg(name, ref.text);
    } else {
        QModelIndexList rows;
        shownRows(view, root, rows);
        QStringList numbers;
        for (const QModelIndex& hit : hits) {
            int n = 0;
            for (int i = 0; i < rows.size() && !n; ++i)
                if (rows[i].row() == hit.row() && rows[i].parent() == hit.parent()) n = i + 1;
            numbers << (n ? QString::number(n) : QStringLiteral("?"));
        }
        error = QStringLiteral("view \"%1\" has %2 rows holding \"%3\" (rows %4); name one with \"row N\"")
                    .arg(name)
                    .arg(hits.size())
                    .arg(ref.text, numbers.join(", "));
    }
    return {};
}

// Only table and tree views have a column header, so sort steps on other views fail.
QHeaderView* columnHeader(QAbstractItemView* view)
{
    if (auto* table = qobject_cast<QTableView*>(view)) return table->horizontalHeader();
    if (auto* tree = qobject_cast<QTreeView*>(view)) return tree->header();
    return nullptr;
}

// A column by its header text or by number; -1 and an error when there is none.
int findColumn(QAbstractItemView* view, const QString& name, const ItemRef& ref, QString& error)
{
    QAbstractItemModel* model = view->model();
    const int columns = model->columnCount(view->rootIndex());
    if (ref.byNumber()) {
        if (ref.number <= columns) return ref.number - 1;
        error = QStringLiteral("view \"%1\" has %2 column(s), not %3").arg(name).arg(columns).arg(ref.number);
        return -1;
    }
    QStringList headers;
    for (int c = 0; c < columns; ++c) {
        if (!columnShown(view, c)) continue;
        const QString h = model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        if (h == ref.text) return c;
        headers << QStringLiteral("\"%1\"").arg(h);
    }
    error = QStringLiteral("view \"%1\" has no column \"%2\" (columns: %3)").arg(name, ref.text, headers.join(", "));
    return -1;
}

// Where to click a cell: scrolled into view, inside the viewport.
bool cellPoint(QAbstractItemView* view, const QModelIndex& idx, const QString& name, QPoint& at, QString& error)
{
    // scrollTo brings the cell into the viewport first. The click point is the centre of the part
    // of the cell inside the viewport, and that part is empty when the viewport is too small.
    view->scrollTo(idx);
    const QRect r = view->visualRect(idx).intersected(view->viewport()->rect());
    if (r.isEmpty()) {
        error = QStringLiteral("the row of view \"%1\" cannot be shown (is the view too small?)").arg(name);
        return false;
    }
    at = r.center();
    return true;
}

// Clicks a row as a user would, with the given modifiers, such as Ctrl when extending a selection.
// A disabled row is refused before any event is sent.
QString clickRow(QAbstractItemView* view, const QString& name, const ItemRef& ref, Qt::KeyboardModifiers mods)
{
    QString error;
    const QModelIndex idx = findRow(view, name, ref, error);
    if (!idx.isValid()) return error;
    if (!(idx.flags() & Qt::ItemIsEnabled)) return QStringLiteral("row %1 of view \"%2\" is disabled").arg(ref.describe("row"), name);
    QPoint at;
    if (!cellPoint(view, idx, name, at, error)) return error;
    view->setFocus(Qt::MouseFocusReason);
    clickAt(view->viewport(), at, Qt::LeftButton, mods);
    return {};
}

// A tab by its label as shown (without the mnemonic marker) or by number.
QString showTab(QTabWidget* tabs, const QString& widget, const ItemRef& tab)
{
    // Walks the tabs once, matching by 1-based number or by mnemonic-free label, and collects the
    // other labels for the error. A matching tab that is disabled or hidden is reported instead of
    // shown.
    QStringList labels;
    for (int i = 0; i < tabs->count(); ++i) {
        const QString text = plainText(tabs->tabText(i));
        if (tab.byNumber() ? tab.number != i + 1 : text != tab.text) {
            labels << QStringLiteral("\"%1\"").arg(text);
            continue;
        }
        if (!tabs->isTabEnabled(i) || !tabs->isTabVisible(i))
            return QStringLiteral("tab \"%1\" of \"%2\" is %3").arg(text, widget, tabs->isTabEnabled(i) ? "hidden" : "disabled");
        tabs->setCurrentIndex(i);
        return {};
    }
    return QStringLiteral("tab widget \"%1\" has no tab %2 (tabs: %3)").arg(widget, tab.describe("number"), labels.join(", "));
}

// ---- dialogs --------------------------------------------------------------

QString endModal(const QString& window, bool accept)
{
    // Only the active modal widget can be ended, and only if it is a QDialog. A non-empty window
    // name must match its objectName, while an empty one takes whatever modal widget is active.
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal)
        return QStringLiteral("no modal dialog is open (%1)").arg(describeShownWindows());
    if (!window.isEmpty() && modal->objectName() != window)
        return QStringLiteral("the active modal dialog is \"%1\", not \"%2\"").arg(modal->objectName(), window);
    auto* dialog = qobject_cast<QDialog*>(modal);
    if (!dialog)
        return QStringLiteral("the active modal window \"%1\" is not a dialog").arg(modal->objectName());
    if (accept)
        dialog->accept();
    else
        dialog->reject();
    return {};
}

// The active modal dialog of that kind, else a shown one.
template <class T>
T* activeDialog()
{
    // The active modal widget comes first, then any visible top-level window of the class, so a
    // dialog shown without modality is found too.
    if (auto* d = qobject_cast<T*>(QApplication::activeModalWidget())) return d;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<T*>(w); d && d->isVisible()) return d;
    return nullptr;
}

}  // namespace

void printOut(const QString& text)
{
    // With --echo the command line shares standard output: the host's text
    // starts a line of its own, not on a prompt or message still standing there.
    if (hostsdk::echo()) hostsdk::startLine();
    // The text is written as UTF-8 and flushed at once, so it is on the stream before the next
    // step runs.
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

QWidget* findWindow(const QString& windowName)
{
    QWidget* found = nullptr;
    // A visible active modal widget or active window of that name wins. Otherwise the first
    // visible top-level window of that name in Qt's list is used, so two windows of one name
    // resolve to the one the user works in.
    for (QWidget* w : {QApplication::activeModalWidget(), QApplication::activeWindow()})
        if (w && w->isVisible() && w->objectName() == windowName)
            return w;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == windowName && !found)
            found = w;
    return found;
}

bool windowShown(const QString& windowName)
{
    return findWindow(windowName) != nullptr;
}

// The widget kind is checked before usability, so a disabled label is reported as not being a
// button rather than as disabled.
QString click(const QString& window, const QString& widget)
{
    QString error;
    QWidget* w = findWidget(window, widget, error);
    if (!w) return error;
    auto* button = qobject_cast<QAbstractButton*>(w);
    if (!button) return kindError(w, widget, "a button");
    error = checkUsable(w, widget);
    if (!error.isEmpty()) return error;
    button->click();  // emits pressed, released, clicked (and toggled) as a mouse click does
    return {};
}

// Line edits get key-by-key typing. Plain and rich text edits, and editable combo boxes, get their
// text set directly, with no key events.
QString typeText(const QString& window, const QString& widget, const QString& text)
{
    QString error;
    QWidget* w = findUsable(window, widget, error);
    if (!w) return error;
    if (auto* edit = qobject_cast<QLineEdit*>(w)) return typeInto(edit, widget, text);
    if (auto* edit = qobject_cast<QPlainTextEdit*>(w)) {
        edit->setPlainText(text);
        return {};
    }
    if (auto* edit = qobject_cast<QTextEdit*>(w)) {
        edit->setPlainText(text);
        return {};
    }
    if (auto* combo = qobject_cast<QComboBox*>(w); combo && combo->isEditable()) {
        combo->setEditText(text);
        return {};
    }
    return kindError(w, widget, "a line edit");
}

// One step for three widget kinds: a combo box item by exact text or 1-based number, a tab, or a
// row of an item view clicked like a user.
QString choose(const QString& window, const QString& widget, const ItemRef& item)
{
    QString error;
    QWidget* w = findUsable(window, widget, error);
    if (!w) return error;
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
        const int i = item.byNumber() ? item.number - 1 : combo->findText(item.text, Qt::MatchExactly);
        // For example, number 1 selects combo index 0. A text that is not found gives findText's
        // -1 and the error.
        if (i < 0 || i >= combo->count())
            return QStringLiteral("combo box \"%1\" has no item %2").arg(widget, item.describe("number"));
        combo->setCurrentIndex(i);
        // A user's choice also emits the activation signals.
        emit combo->activated(i);
        emit combo->textActivated(combo->itemText(i));
        return {};
    }
    if (auto* tabs = qobject_cast<QTabWidget*>(w)) return showTab(tabs, widget, item);
    QAbstractItemView* view = findView(w, widget, error);
    if (!view) return error;
    if (!view->model()) return QStringLiteral("view \"%1\" has no model").arg(widget);
    return clickRow(view, widget, item, Qt::NoModifier);
}

QString tick(const QString& window, const QString& widget, bool on)
{
    QString error;
    QWidget* w = findWidget(window, widget, error);
    if (!w) return error;
    auto* box = qobject_cast<QAbstractButton*>(w);
    // Any checkable button qualifies, radio buttons and toggle buttons included.
    if (!box || !box->isCheckable()) return kindError(w, widget, "a check box");
    error = checkUsable(w, widget);
    if (!error.isEmpty()) return error;
    if (box->isChecked() != on)
        box->click();
    // The state is read again after the click, because a handler may have refused the change. A
    // box already in the wanted state is not clicked at all.
    if (box->isChecked() != on)
        return QStringLiteral("check box \"%1\" did not change").arg(widget);
    return {};
}

QString switchTab(const QString& window, const QString& widget, const QString& label)
{
    QString error;
    QWidget* w = findUsable(window, widget, error);
    if (!w) return error;
    auto* tabs = qobject_cast<QTabWidget*>(w);
    if (!tabs) return kindError(w, widget, "a tab widget");
    ItemRef tab;
    tab.text = label;
    return showTab(tabs, widget, tab);
}

// Refuses a read-only box or an out-of-range value before setting anything. written is the number
// as the script wrote it, used in messages.
QString setValue(const QString& window, const QString& widget, double value, const QString& written)
{
    QString error;
    QWidget* w = findUsable(window, widget, error);
    if (!w) return error;
    auto* spin = qobject_cast<QSpinBox*>(w);
    auto* dspin = qobject_cast<QDoubleSpinBox*>(w);
    if (!spin && !dspin) return kindError(w, widget, "a spin box");
    auto* box = static_cast<QAbstractSpinBox*>(w);
    if (box->isReadOnly()) return QStringLiteral("spin box \"%1\" is read-only").arg(widget);
    if (spin) {
        // A QSpinBox takes whole numbers only: 2.5 differs from its truncation 2 and is refused,
        // while 2.0 passes.
        if (value != static_cast<double>(static_cast<int>(value)))
            return QStringLiteral("spin box \"%1\" takes whole numbers, not %2").arg(widget, written);
        if (value < spin->minimum() || value > spin->maximum())
            return QStringLiteral("%1 is outside the range %2..%3 of spin box \"%4\"")
                .arg(written)
                .arg(spin->minimum())
                .arg(spin->maximum())
                .arg(widget);
    } else if (value < dspin->minimum() || value > dspin->maximum()) {
        return QStringLiteral("%1 is outside the range %2..%3 of spin box \"%4\"")
            .arg(written)
            .arg(dspin->minimum())
            .arg(dspin->maximum())
            .arg(widget);
    }
    // Setting the value runs the box's handlers, which may delete it; the guard keeps the focus
    // step from touching a deleted widget.
    QPointer<QWidget> guard(w);
    if (spin) spin->setValue(static_cast<int>(value));
    else dspin->setValue(value);
    // Leaving the field is what makes a spin box report editingFinished (a
    // Return would also press the dialog's default button). A box that has the
    // focus loses it; one that never had it gets only the focus-out, so no
    // later focus change reports it a second time.
    if (!guard) return {};
    if (box->hasFocus()) {
        box->clearFocus();
    } else {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(box, &out);
    }
    return {};
}

// Gives the widget keyboard focus and sends the key with its modifiers, first as a possible
// shortcut, then as a press and release.
QString pressKey(const QString& window, const QString& widget, int key, int modifiers)
{
    QString error;
    QWidget* w = findUsable(window, widget, error);
    if (!w) return error;
    // A key for a filterable table goes where a user's focus would be: its view.
    if (w->focusPolicy() == Qt::NoFocus && !qobject_cast<QAbstractItemView*>(w)) {
        QString ignored;
        // A container holding no single view keeps the key for itself, and the error from the view
        // search is discarded.
        if (QAbstractItemView* view = findView(w, widget, ignored)) w = view;
    }
    w->setFocus(Qt::OtherFocusReason);
    sendKey(w, key, Qt::KeyboardModifiers(modifiers));
    return {};
}

QString extendSelection(const QString& window, const QString& widget, const std::vector<ItemRef>& rows)
{
    QString error;
    QAbstractItemView* view = findUsableView(window, widget, error);
    if (!view) return error;
    const auto mode = view->selectionMode();
    // In MultiSelection a plain click toggles a row, while in ExtendedSelection a Ctrl+click adds
    // it. Other modes cannot hold several rows.
    if (mode != QAbstractItemView::ExtendedSelection && mode != QAbstractItemView::MultiSelection)
        return QStringLiteral("view \"%1\" does not select several rows").arg(widget);
    for (const ItemRef& ref : rows) {
        const QModelIndex idx = findRow(view, widget, ref, error);
        if (!idx.isValid()) return error;
        // A Ctrl+click on a selected row would drop it again: only rows not yet selected are clicked.
        if (view->selectionModel() && view->selectionModel()->isSelected(idx)) continue;
        error = clickRow(view, widget, ref, mode == QAbstractItemView::ExtendedSelection ? Qt::ControlModifier : Qt::NoModifier);
        if (!error.isEmpty()) return error;
    }
    return {};
}

QString doubleClick(const QString& window, const QString& widget, const ItemRef& row)
{
    QString error;
    QAbstractItemView* view = findUsableView(window, widget, error);
    if (!view) return error;
    const QModelIndex idx = findRow(view, widget, row, error);
    if (!idx.isValid()) return error;
    QPoint at;
    if (!cellPoint(view, idx, widget, at, error)) return error;
    view->setFocus(Qt::MouseFocusReason);
    clickAt(view->viewport(), at, Qt::LeftButton, Qt::NoModifier, true);
    return {};
}

// An order of -1 means exactly one header click, whatever it does. Otherwise the header is clicked
// up to twice until the indicator shows this column in that order.
QString sortBy(const QString& window, const QString& widget, const ItemRef& column, int order)
{
    QString error;
    QAbstractItemView* view = findUsableView(window, widget, error);
    if (!view) return error;
    QHeaderView* header = columnHeader(view);
    if (!header) return QStringLiteral("view \"%1\" has no column headers").arg(widget);
    if (header->isHidden()) return QStringLiteral("the header of view \"%1\" is hidden").arg(widget);
    if (!header->sectionsClickable()) return QStringLiteral("the header of view \"%1\" cannot be clicked").arg(widget);
    const int col = findColumn(view, widget, column, error);
    if (col < 0) return error;
    if (header->isSectionHidden(col)) return QStringLiteral("%1 of view \"%2\" is hidden").arg(column.describe("column"), widget);
    // Two clicks at most: the first may only have moved the indicator to this column.
    for (int clicks = 0; clicks < 2; ++clicks) {
        // A section whose centre lies outside the header's viewport is scrolled to first, and its
        // centre is computed again for the click.
        const int x = header->sectionViewportPosition(col) + header->sectionSize(col) / 2;
        if (x < 0 || x >= header->viewport()->width()) header->setOffsetToSectionPosition(header->visualIndex(col));
        clickAt(header->viewport(), QPoint(header->sectionViewportPosition(col) + header->sectionSize(col) / 2,
                                           header->viewport()->height() / 2));
        if (order < 0) return {};
        if (header->sortIndicatorSection() == col && header->sortIndicatorOrder() == order) return {};
    }
    return QStringLiteral("view \"%1\" is not sorted %2 by \"%3\" after clicking its header")
        .arg(widget, order == Qt::AscendingOrder ? "ascending" : "descending", column.describe("column"));
}

// Opens the cell's editor, fills it according to its kind and commits with Return. It then
// compares the model's EditRole data with the text, where numbers compare by value, so "1.50"
// matches a stored 1.5.
QString editCell(const QString& window, const QString& widget, const ItemRef& row, const ItemRef& column,
                 const QString& text)
{
    QString error;
    QAbstractItemView* view = findUsableView(window, widget, error);
    if (!view) return error;
    const QModelIndex hit = findRow(view, widget, row, error);
    if (!hit.isValid()) return error;
    const int col = findColumn(view, widget, column, error);
    if (col < 0) return error;
    const QModelIndex idx = hit.siblingAtColumn(col);
    const QString where = QStringLiteral("cell %1, %2 of view \"%3\"").arg(row.describe("row"), column.describe("column"), widget);
    // The cell must allow editing both in the view's triggers and in the model's flags.
    if (view->editTriggers() == QAbstractItemView::NoEditTriggers || !(idx.flags() & Qt::ItemIsEditable))
        return where + QStringLiteral(" cannot be edited");
    QPoint at;
    if (!cellPoint(view, idx, widget, at, error)) return error;
    // Editors are created as direct children of the viewport, so a visible child missing from this
    // snapshot is the editor that edit() just opened.
    const QList<QWidget*> before = view->viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    view->setFocus(Qt::OtherFocusReason);
    view->setCurrentIndex(idx);
    view->edit(idx);
    QWidget* editor = nullptr;
    for (QWidget* c : view->viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!before.contains(c) && c->isVisible()) editor = c;
    if (!editor) return where + QStringLiteral(": no editor opened");
    // Enter the text as a user would in the editor the delegate made.
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        error = typeInto(line, widget, text);
    } else if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        const int i = combo->findText(text, Qt::MatchExactly);
        // A listed item is selected exactly. An editable combo takes any other text, while a fixed
        // one refuses it.
        if (i >= 0) combo->setCurrentIndex(i);
        else if (combo->isEditable()) combo->setEditText(text);
        else error = QStringLiteral("the editor of %1 offers no \"%2\"").arg(where, text);
    } else if (auto* spin = qobject_cast<QAbstractSpinBox*>(editor)) {
        // The spin box's text goes into its inner line edit key by key. A spin box without one
        // gets no text and no error here.
        if (auto* line = spin->findChild<QLineEdit*>()) error = typeInto(line, widget, text);
    } else {
        const QMetaProperty user = editor->metaObject()->userProperty();
        if (!user.isValid() || !user.write(editor, text))
            error = QStringLiteral("the editor of %1 (a %2) does not take text").arg(where, editor->metaObject()->className());
    }
    QPointer<QWidget> guard(editor);
    if (!error.isEmpty()) {
        QAbstractItemDelegate* delegate = view->itemDelegateForIndex(idx);
        // Escape discards the editor's content, and the delegate's queued close is delivered so
        // the editor is gone before the error is returned.
        sendKey(editor, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendPostedEvents(delegate, QEvent::MetaCall);
        return error;
    }
    // The delegate commits the data and closes the editor on Return, through
    // a queued call: only that call is delivered here, not the whole event
    // queue, which would run the script's next steps inside this one.
    QAbstractItemDelegate* delegate = view->itemDelegateForIndex(idx);
    sendKey(editor, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendPostedEvents(delegate, QEvent::MetaCall);
    // An editor still visible after Return did not accept the text, for example because its
    // validator refused it.
    if (guard && guard->isVisible()) return where + QStringLiteral(": the editor did not take \"%1\"").arg(text);
    const QVariant now = idx.data(Qt::EditRole);
    bool numOk = false, textNum = false;
    const double a = now.toDouble(&numOk), b = text.toDouble(&textNum);
    if (now.toString() != text && !(numOk && textNum && a == b))
        return where + QStringLiteral(" holds \"%1\" after editing it to \"%2\"").arg(now.toString(), text);
    return {};
}

// Sets a row's check state through the model. If the matched cell has no check box, another cell
// in the same row is used. A state that is already right is left alone.
QString checkItem(const QString& window, const QString& widget, const ItemRef& row, bool on)
{
    QString error;
    QAbstractItemView* view = findUsableView(window, widget, error);
    if (!view) return error;
    QModelIndex idx = findRow(view, widget, row, error);
    if (!idx.isValid()) return error;
    // The cell holding the text if it has a check box, else the row's first that has one.
    if (!(idx.flags() & Qt::ItemIsUserCheckable)) {
        QModelIndex found;
        for (int c = 0; c < view->model()->columnCount(idx.parent()) && !found.isValid(); ++c)
            if (columnShown(view, c) && (idx.siblingAtColumn(c).flags() & Qt::ItemIsUserCheckable)) found = idx.siblingAtColumn(c);
        // Only shown columns are searched, and the first checkable one from the left is used.
        if (!found.isValid()) return QStringLiteral("%1 of view \"%2\" has no check box").arg(row.describe("row"), widget);
        idx = found;
    }
    if (!(idx.flags() & Qt::ItemIsEnabled))
        return QStringLiteral("the check box of %1 of view \"%2\" is disabled").arg(row.describe("row"), widget);
    const Qt::CheckState want = on ? Qt::Checked : Qt::Unchecked;
    if (static_cast<Qt::CheckState>(idx.data(Qt::CheckStateRole).toInt()) == want) return {};
    // What the delegate does when the user clicks the check box.
    view->model()->setData(idx, want, Qt::CheckStateRole);
    if (static_cast<Qt::CheckState>(idx.data(Qt::CheckStateRole).toInt()) != want)
        return QStringLiteral("the check box of %1 of view \"%2\" did not change").arg(row.describe("row"), widget);
    return {};
}

// Types into the filter field of a column, key by key, after checking that the field is visible
// and enabled.
QString filterColumn(const QString& window, const QString& widget, const ItemRef& column, const QString& text)
{
    QString error;
    QWidget* w = findUsable(window, widget, error);
    if (!w) return error;
    QAbstractItemView* view = findView(w, widget, error);
    if (!view) return error;
    if (!view->model()) return QStringLiteral("view \"%1\" has no model").arg(widget);
    const int col = findColumn(view, widget, column, error);
    if (col < 0) return error;
    // A filter field sits in the view as a cell's widget, or beside it with the header as its hint.
    QAbstractItemModel* model = view->model();
    QLineEdit* field = nullptr;
    // Every row of that column is tried for an index widget that is a line edit, and the first one
    // found is used.
    for (int r = 0; r < model->rowCount(view->rootIndex()) && !field; ++r)
        field = qobject_cast<QLineEdit*>(view->indexWidget(model->index(r, col, view->rootIndex())));
    if (!field) {
        // Otherwise a line edit in w's window whose placeholder equals the header text is used,
        // e.g. the placeholder "Name" for the column "Name". When several match, the last one
        // found wins.
        const QString header = model->headerData(col, Qt::Horizontal, Qt::DisplayRole).toString();
        for (QLineEdit* e : w->findChildren<QLineEdit*>())
            if (e->window() == w->window() && !belongsToComboBox(e, w) && e->placeholderText() == header) field = e;
    }
    if (!field) return QStringLiteral("view \"%1\" has no filter field in %2").arg(widget, column.describe("column"));
    error = checkUsable(field, widget + QStringLiteral(" filter"));
    if (!error.isEmpty()) return error;
    return typeInto(field, QStringLiteral("%1 filter %2").arg(widget, column.describe("column")), text);
}

namespace {

// Notes whether a popup menu was shown while a step ran.
class MenuWatch : public QObject {
public:
    MenuWatch() { qApp->installEventFilter(this); }
    ~MenuWatch() override { qApp->removeEventFilter(this); }
    bool shown = false;

protected:
    // The filter returns false, so every event still reaches its target.
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Show && qobject_cast<QMenu*>(o)) shown = true;
        return false;
    }
};

}  // namespace

// Sends the context-menu event to the viewport of the view that w is or holds, at the centre of
// the named row, of the current row, or of the viewport. A widget without a view gets the event at
// its own centre. A named row is right-clicked first.
QString openContextMenu(const QString& window, const QString& widget, const ItemRef* row)
{
    QString error;
    QWidget* w = findUsable(window, widget, error);
    if (!w) return error;
    QWidget* target = w;
    QPoint at = w->rect().center();
    QString viewError;
    QAbstractItemView* view = findView(w, widget, viewError);
    // A row needs a view; without one the view search's error is returned. Without a row, a
    // missing view just means w itself gets the event.
    if (row && !view) return viewError;
    if (view) {
        target = view->viewport();
        at = target->rect().center();
        QModelIndex idx = view->currentIndex();
        if (row) {
            if (!view->model()) return QStringLiteral("view \"%1\" has no model").arg(widget);
            idx = findRow(view, widget, *row, error);
            if (!idx.isValid()) return error;
        }
        if (idx.isValid() && !cellPoint(view, idx, widget, at, error)) return error;
        // The right button selects the row first, as on the desktop (a selected row stays selected with the others).
        if (row) {
            view->setFocus(Qt::MouseFocusReason);
            clickAt(target, at, Qt::RightButton);
        }
    }
    MenuWatch watch;
    QPointer<QWidget> guard(target);
    QContextMenuEvent e(QContextMenuEvent::Mouse, at, target->mapToGlobal(at), Qt::NoModifier);
    QApplication::sendEvent(target, &e);
    // Success needs either a QMenu shown during the event, which the watch sees even if the menu
    // already closed, or a popup still open afterwards.
    if (!watch.shown && !QApplication::activePopupWidget())
        return QStringLiteral("widget \"%1\" opened no context menu").arg(widget);
    return {};
}

// Walks the path through the open popup and its submenus. Each word must name a visible, enabled
// action by its mnemonic-free text, every word but the last must open a submenu, and the last must
// not. For example, "Sort" then "By name" opens Sort's submenu with Return and then triggers By
// name.
QString triggerMenu(const QStringList& path)
{
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return QStringLiteral("no popup menu is open");
    for (int i = 0; i < path.size(); ++i) {
        QAction* hit = nullptr;
        QStringList texts;
        for (QAction* a : menu->actions()) {
            if (a->isSeparator() || !a->isVisible()) continue;
            // When two actions carry the same text, the later one is taken.
            if (plainText(a->text()) == path[i]) hit = a;
            else texts << QStringLiteral("\"%1\"").arg(plainText(a->text()));
        }
        if (!hit) return QStringLiteral("the menu has no action \"%1\" (actions: %2)").arg(path[i], texts.join(", "));
        if (!hit->isEnabled()) return QStringLiteral("menu action \"%1\" is disabled").arg(path[i]);
        const bool last = i + 1 == path.size();
        if (last == (hit->menu() != nullptr))
            return last ? QStringLiteral("menu action \"%1\" opens a submenu; name an action in it").arg(path[i])
                        : QStringLiteral("menu action \"%1\" has no submenu").arg(path[i]);
        // Return on the active action: the menu triggers it (or opens its
        // submenu) and closes, and exec() returns it, as for a click.
        menu->setActiveAction(hit);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(menu, &press);
        if (!last) {
            menu = hit->menu();
            // The submenu must be visible after Return, or the next word would be looked up in a
            // closed menu.
            if (!menu->isVisible()) return QStringLiteral("the submenu \"%1\" did not open").arg(path[i]);
        }
    }
    return {};
}

QString answerMessageBox(const QString& button)
{
    QMessageBox* box = activeDialog<QMessageBox>();
    if (!box) return QStringLiteral("no message box is open (%1)").arg(describeShownWindows());
    QStringList texts;
    for (QAbstractButton* b : box->buttons()) {
        // Labels are compared case-insensitively and without mnemonics, so "yes" matches "&Yes".
        if (plainText(b->text()).compare(button, Qt::CaseInsensitive) != 0) {
            texts << QStringLiteral("\"%1\"").arg(plainText(b->text()));
            continue;
        }
        const QString text = box->text().replace('\n', ' ');
        // The title, the text with newlines flattened and the chosen button are printed before the
        // click, so the output records what each message box was answered with.
        printOut(QStringLiteral("dolvi-host: message box \"%1\": %2 -> %3\n").arg(box->windowTitle(), text, button));
        b->click();
        return {};
    }
    return QStringLiteral("message box \"%1\" (%2) has no button \"%3\" (buttons: %4)")
        .arg(box->windowTitle(), box->text(), button, texts.join(", "));
}

// Resolves the path against the current directory and checks it against the dialog's mode: an
// existing file to open, an existing folder to choose, or a non-folder inside an existing folder
// to save. Other modes are not checked.
QString answerFileDialog(const QString& path)
{
    QFileDialog* dialog = activeDialog<QFileDialog>();
    if (!dialog) return QStringLiteral("no file dialog is open (%1)").arg(describeShownWindows());
    const QFileInfo info(QDir::current(), path);
    const QString abs = info.absoluteFilePath();
    switch (dialog->fileMode()) {
    case QFileDialog::ExistingFile:
    case QFileDialog::ExistingFiles:
        if (!info.isFile()) return QStringLiteral("file dialog \"%1\" opens an existing file; there is no file %2").arg(dialog->windowTitle(), abs);
        break;
    case QFileDialog::Directory:
        if (!info.isDir()) return QStringLiteral("file dialog \"%1\" chooses a folder; there is no folder %2").arg(dialog->windowTitle(), abs);
        break;
    case QFileDialog::AnyFile:
        if (info.isDir()) return QStringLiteral("file dialog \"%1\" saves a file; %2 is a folder").arg(dialog->windowTitle(), abs);
        if (!info.absoluteDir().exists())
            return QStringLiteral("file dialog \"%1\": there is no folder %2").arg(dialog->windowTitle(), info.absolutePath());
        break;
    }
    // QFileDialog::selectFile leaves the name field alone once the shown
    // dialog's field has the focus (a person may be typing there), and the
    // dialog would then take the name it proposed: the folder and the name
    // are set here, and what the dialog would return is checked before it is
    // accepted.
    const QString wanted = QDir::cleanPath(abs);
    const QFileInfo target(wanted);
    auto* nameField = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!nameField) return QStringLiteral("file dialog \"%1\" has no name field").arg(dialog->windowTitle());
    // Folder and name are set directly, bypassing selectFile, before selectedFiles() is read back.
    dialog->setDirectory(target.absolutePath());
    nameField->setText(target.fileName());
    const QStringList chosen = dialog->selectedFiles();
    // Folders are compared by canonical path, so two spellings of one folder, through "..", count
    // as the same.
    auto sameFile = [](const QFileInfo& a, const QFileInfo& b) {
        return a.fileName() == b.fileName() && QDir(a.absolutePath()).canonicalPath() == QDir(b.absolutePath()).canonicalPath();
    };
    // Exactly one file must come back, and it must be the wanted one; otherwise the dialog is not
    // accepted.
    if (chosen.size() != 1 || !sameFile(QFileInfo(chosen.front()), target))
        return QStringLiteral("file dialog \"%1\" would give %2, not %3")
            .arg(dialog->windowTitle(), chosen.isEmpty() ? QStringLiteral("no file") : chosen.join(QStringLiteral(", ")), wanted);
    // The dialog's own accept: it may ask first (replace a file?), which the next step answers.
    static_cast<QDialog*>(dialog)->accept();
    return {};
}

QString acceptDialog(const QString& window) { return endModal(window, true); }
QString rejectDialog(const QString& window) { return endModal(window, false); }

// The active modal dialog is rejected, so its exec() returns; any other window gets a close
// request, which its closeEvent may refuse.
QString closeWindow(const QString& window)
{
    QWidget* w = findWindow(window);
    if (!w) return QStringLiteral("no window \"%1\" is shown (%2)").arg(window, describeShownWindows());
    if (auto* dialog = qobject_cast<QDialog*>(w); dialog && dialog == QApplication::activeModalWidget())
        dialog->reject();
    else
        w->close();
    return {};
}

QString hideWindow(const QString& window)
{
    QWidget* w = findWindow(window);
    if (!w) return QStringLiteral("no window \"%1\" is shown (%2)").arg(window, describeShownWindows());
    // A modal window is refused, because hiding it would end its event loop.
    if (w->isModal()) return QStringLiteral("window \"%1\" is modal: hiding it would end it").arg(window);
    w->hide();
    return {};
}

// Only a window that exists but is hidden can be shown. The first top-level window of that name is
// shown.
QString showWindow(const QString& window)
{
    if (findWindow(window)) return QStringLiteral("window \"%1\" is shown already").arg(window);
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == window) {
            w->show();
            return {};
        }
    }
    return QStringLiteral("no window \"%1\" exists").arg(window);
}

// Closes popups first, then modal widgets, always the currently active one, and returns how many
// it tried. Dialogs are rejected, so their exec() returns Rejected.
int rejectAllModal()
{
    int n = 0;
    // A dialog that refuses to close would loop forever; a handful is plenty.
    for (int guard = 0; guard < 32; ++guard) {
        QWidget* popup = QApplication::activePopupWidget();
        if (!popup) break;
        popup->close();
        ++n;
        // The same popup still active after close() means it refused, and the loop stops instead
        // of trying it again.
        if (QApplication::activePopupWidget() == popup) break;
    }
    for (int guard = 0; guard < 32; ++guard) {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) break;
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
        ++n;
        // Likewise for a modal widget that stays active after being rejected or closed.
        if (QApplication::activeModalWidget() == modal) break;
    }
    return n;
}

}  // namespace dolvihost::widgets
