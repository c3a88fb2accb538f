#include "WidgetActions.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QTextEdit>
#include <QWidget>

namespace dolvihost::widgets {
namespace {

QString describeShownWindows()
{
    QStringList names;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowType() != Qt::Desktop)
            names << (w->objectName().isEmpty() ? QStringLiteral("<unnamed %1>").arg(w->metaObject()->className())
                                                : w->objectName());
    return names.isEmpty() ? QStringLiteral("no window is shown") : QStringLiteral("shown: ") + names.join(", ");
}

// Finds the widget of a step, or explains why not.
QWidget* findWidget(const QString& window, const QString& widget, QString& error)
{
    QWidget* win = findWindow(window);
    if (!win) {
        error = QStringLiteral("no window \"%1\" is shown (%2)").arg(window, describeShownWindows());
        return nullptr;
    }
    if (widget == window || widget == QLatin1String("."))
        return win;
    QWidget* w = win->findChild<QWidget*>(widget);
    if (!w)
        error = QStringLiteral("window \"%1\" has no widget \"%2\"").arg(window, widget);
    return w;
}

QString checkUsable(QWidget* w, const QString& name)
{
    if (!w->isVisible())
        return QStringLiteral("widget \"%1\" is hidden").arg(name);
    if (!w->isEnabled())
        return QStringLiteral("widget \"%1\" is disabled").arg(name);
    return {};
}

QString kindError(QWidget* w, const QString& name, const char* wanted)
{
    return QStringLiteral("widget \"%1\" is a %2, not %3").arg(name, w->metaObject()->className(), wanted);
}

QString endModal(const QString& window, bool accept)
{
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

}  // namespace

QWidget* findWindow(const QString& windowName)
{
    QWidget* found = nullptr;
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

QString typeText(const QString& window, const QString& widget, const QString& text)
{
    QString error;
    QWidget* w = findWidget(window, widget, error);
    if (!w) return error;
    error = checkUsable(w, widget);
    if (!error.isEmpty()) return error;
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        if (edit->isReadOnly()) return QStringLiteral("line edit \"%1\" is read-only").arg(widget);
        edit->setFocus();
        edit->selectAll();
        edit->del();
        // Key by key, so validators, completers and textEdited see what a user types.
        for (int i = 0; i < text.size(); ++i) {
            QString ch(text[i]);
            if (text[i].isHighSurrogate() && i + 1 < text.size()) ch += text[++i];
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, ch);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, ch);
            QApplication::sendEvent(edit, &press);
            QApplication::sendEvent(edit, &release);
        }
        if (edit->text() != text)
            return QStringLiteral("line edit \"%1\" holds \"%2\" after typing \"%3\" (refused by its validator?)")
                .arg(widget, edit->text(), text);
        return {};
    }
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

QString choose(const QString& window, const QString& widget, const QString& item)
{
    QString error;
    QWidget* w = findWidget(window, widget, error);
    if (!w) return error;
    error = checkUsable(w, widget);
    if (!error.isEmpty()) return error;
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
        const int i = combo->findText(item, Qt::MatchExactly);
        if (i < 0) return QStringLiteral("combo box \"%1\" has no item \"%2\"").arg(widget, item);
        combo->setCurrentIndex(i);
        // A user's choice also emits the activation signals.
        emit combo->activated(i);
        emit combo->textActivated(combo->itemText(i));
        return {};
    }
    if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
        // A tab by its text as shown (a mnemonic ampersand does not count).
        for (int i = 0; i < tabs->count(); ++i) {
            QString text = tabs->tabText(i);
            text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
            if (text == item) {
                if (!tabs->isTabEnabled(i)) return QStringLiteral("tab \"%1\" of \"%2\" is disabled").arg(item, widget);
                tabs->setCurrentIndex(i);
                return {};
            }
        }
        return QStringLiteral("tab widget \"%1\" has no tab \"%2\"").arg(widget, item);
    }
    if (auto* view = qobject_cast<QAbstractItemView*>(w)) {
        QAbstractItemModel* model = view->model();
        if (!model) return QStringLiteral("view \"%1\" has no model").arg(widget);
        QModelIndexList hits;
        for (int col = 0; col < model->columnCount() && hits.isEmpty(); ++col)
            hits = model->match(model->index(0, col), Qt::DisplayRole, item, 1,
                                Qt::MatchExactly | Qt::MatchRecursive);
        if (hits.isEmpty()) return QStringLiteral("view \"%1\" has no item \"%2\"").arg(widget, item);
        const QModelIndex idx = hits.first();
        view->scrollTo(idx);
        view->setCurrentIndex(idx);
        if (view->selectionModel())
            view->selectionModel()->select(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        emit view->clicked(idx);
        return {};
    }
    return kindError(w, widget, "a combo box, a tab widget or an item view");
}

QString tick(const QString& window, const QString& widget, bool on)
{
    QString error;
    QWidget* w = findWidget(window, widget, error);
    if (!w) return error;
    auto* box = qobject_cast<QAbstractButton*>(w);
    if (!box || !box->isCheckable()) return kindError(w, widget, "a check box");
    error = checkUsable(w, widget);
    if (!error.isEmpty()) return error;
    if (box->isChecked() != on)
        box->click();
    if (box->isChecked() != on)
        return QStringLiteral("check box \"%1\" did not change").arg(widget);
    return {};
}

QString acceptDialog(const QString& window) { return endModal(window, true); }
QString rejectDialog(const QString& window) { return endModal(window, false); }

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

int rejectAllModal()
{
    int n = 0;
    // A dialog that refuses to close would loop forever; a handful is plenty.
    for (int guard = 0; guard < 32; ++guard) {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) break;
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
        ++n;
        if (QApplication::activeModalWidget() == modal) break;
    }
    return n;
}

}  // namespace dolvihost::widgets
