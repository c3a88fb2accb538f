// The window of PROBEWIDGETS: one of every kind of widget the plug-in's
// windows use, each printing on the command line what a user did to it, so
// that scripts can be checked by the transcript.
#include "probewidgets.h"

#include <hostsdk/sdk.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QSortFilterProxyModel>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <utility>

namespace probe {
namespace {

void say(const QString& text)
{
    // The wide string made here lives until the end of the whole call, so the pointer handed to
    // acutPrintf stays valid while it prints; every transcript line starts on a new line with the
    // prefix "Probe: ".
    acutPrintf(L"\nProbe: %ls", text.toStdWString().c_str());
}

// A panel of equal inner names, as two filter panels of one window have.
QGroupBox* makePanel(const QString& name, QWidget* parent)
{
    // The box's object name is its title, but both panels name their inner widgets flagCheck and
    // nameEdit, so a lookup by name must start from the panel to find the right one.
    auto* box = new QGroupBox(name, parent);
    box->setObjectName(name);
    auto* layout = new QVBoxLayout(box);
    auto* flag = new QCheckBox(QStringLiteral("Flag"), box);
    flag->setObjectName(QStringLiteral("flagCheck"));
    auto* edit = new QLineEdit(box);
    edit->setObjectName(QStringLiteral("nameEdit"));
    layout->addWidget(flag);
    layout->addWidget(edit);
    // Each lambda holds its own copy of the panel name and uses the box as context, so the
    // transcript tells the two panels apart and the connection ends with the box; one Return press
    // can print both a "returned" and a "finished" line.
    QObject::connect(flag, &QCheckBox::toggled, box, [name](bool on) { say(QStringLiteral("%1 flag %2").arg(name, on ? "on" : "off")); });
    QObject::connect(edit, &QLineEdit::returnPressed, box, [name, edit] { say(QStringLiteral("%1 name returned %2").arg(name, edit->text())); });
    QObject::connect(edit, &QLineEdit::editingFinished, box, [name, edit] { say(QStringLiteral("%1 name finished %2").arg(name, edit->text())); });
    return box;
}

// Keeps the filter row (row 0) and the rows whose cells hold every column's
// filter text, as the plug-in's filterable tables do.
class RowFilter : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    // One filter text per source column, matched by index; an empty text sets no condition, and
    // columns beyond the list's size are not checked.
    QStringList filters;

protected:
    // Row 0 is always kept because it carries the filter fields; any other row must contain every
    // non-empty filter text, ignoring case, in its own column. For example, with filters {"",
    // "pro", ""} only source row 1, "Projector", stays beside row 0.
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override
    {
        if (row == 0) return true;
        for (int c = 0; c < filters.size(); ++c) {
            const QString cell = sourceModel()->index(row, c, parent).data().toString();
            if (!filters[c].isEmpty() && !cell.contains(filters[c], Qt::CaseInsensitive)) return false;
        }
        return true;
    }
};

// A table with its own unnamed view and a filter field per column.
class FilterTable : public QWidget {
public:
    explicit FilterTable(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("filterTable"));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        view = new QTableView(this);
        layout->addWidget(view);
        const QStringList headers{QStringLiteral("Id"), QStringLiteral("Name"), QStringLiteral("Room")};
        model = new QStandardItemModel(0, headers.size(), this);
        model->setHorizontalHeaderLabels(headers);
        // This empty first row is the filter row; the data rows start at source row 1.
        model->appendRow({new QStandardItem, new QStandardItem, new QStandardItem});
        const char* rows[][3] = {{"1", "Projector", "Hall"}, {"2", "Screen", "Hall"}, {"3", "Speaker", "Lobby"},
                                 {"4", "Amplifier", "Lobby"}};
        for (const auto& r : rows) {
            QList<QStandardItem*> items;
            for (const char* cell : r) {
                auto* item = new QStandardItem(QString::fromUtf8(cell));
                // Only the data cells are read-only; the filter row's items stay editable under
                // their fields.
                item->setEditable(false);
                items << item;
            }
            model->appendRow(items);
        }
        proxy = new RowFilter(this);
        proxy->setSourceModel(model);
        // The list is sized to the column count before any field can write to filters[c]; until
        // then the loop in filterAcceptsRow runs zero times and every row is kept.
        proxy->filters = QStringList(headers.size(), QString());
        view->setModel(proxy);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        // The Id column still gets a filter field, but it is hidden with its column.
        view->setColumnHidden(0, true);
        for (int c = 0; c < headers.size(); ++c) {
            // The field is created without a parent; setIndexWidget puts it into the view.
            auto* field = new QLineEdit;
            field->setPlaceholderText(headers[c]);
            // Proxy row 0 is always the filter row, because filterAcceptsRow never drops it.
            view->setIndexWidget(proxy->index(0, c), field);
            connect(field, &QLineEdit::textChanged, this, [this, c](const QString& text) {
                proxy->filters[c] = text;
                // Refiltering keeps row 0, so the field being typed into survives its own change.
                proxy->invalidate();
            });
        }
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(view, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
            QMenu menu;
            QAction* show = menu.addAction(QStringLiteral("Show"));
            // For a scroll area the signal gives viewport coordinates, so the menu position is
            // mapped from the viewport, not from the view.
            if (menu.exec(view->viewport()->mapToGlobal(at)) == show) say(QStringLiteral("filter table shows %1").arg(selectedNames()));
        });
        connect(view, &QAbstractItemView::doubleClicked, this, [](const QModelIndex& idx) {
            // Column 1 of the clicked row is reported whatever cell was double-clicked, so the
            // line always names the item.
            say(QStringLiteral("filter table double-clicked %1").arg(idx.siblingAtColumn(1).data().toString()));
        });
    }
    // Proxy rows are read from row 1 to skip the filter row. Nothing sorts this proxy, so they
    // come in source order: a Room filter "lobby" gives "Speaker,Amplifier".
    QString shownNames() const
    {
        QStringList names;
        for (int r = 1; r < proxy->rowCount(); ++r) names << proxy->index(r, 1).data().toString();
        return names.join(',');
    }
    QString selectedNames() const
    {
        QStringList names;
        // Only fully selected rows count; row 0 is dropped, and the names are sorted so the line
        // does not depend on the order of selection.
        for (const QModelIndex& idx : view->selectionModel()->selectedRows(1))
            if (idx.row() > 0) names << idx.data().toString();
        names.sort();
        return names.join(',');
    }
    QTableView* view;
    QStandardItemModel* model;
    RowFilter* proxy;
};

QWidget* makePanelsPage(QWidget* parent)
{
    auto* page = new QWidget(parent);
    page->setObjectName(QStringLiteral("panelsPage"));
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(makePanel(QStringLiteral("leftPanel"), page));
    layout->addWidget(makePanel(QStringLiteral("rightPanel"), page));
    // Strips of equal buttons, one per row, as a dialog that lists rows has.
    for (int i = 1; i <= 3; ++i) {
        auto* strip = new QWidget(page);
        strip->setObjectName(QStringLiteral("strip"));
        auto* row = new QHBoxLayout(strip);
        auto* plus = new QPushButton(QStringLiteral("+"), strip);
        plus->setObjectName(QStringLiteral("plusBtn"));
        row->addWidget(plus);
        QObject::connect(plus, &QPushButton::clicked, strip, [i] { say(QStringLiteral("plus %1").arg(i)); });
        layout->addWidget(strip);
    }
    auto* count = new QSpinBox(page);
    count->setObjectName(QStringLiteral("countSpin"));
    count->setRange(0, 99);
    auto* width = new QDoubleSpinBox(page);
    width->setObjectName(QStringLiteral("widthSpin"));
    width->setRange(0.5, 100);
    width->setDecimals(2);
    layout->addWidget(count);
    layout->addWidget(width);
    QObject::connect(count, &QSpinBox::editingFinished, page, [count] { say(QStringLiteral("count %1").arg(count->value())); });
    // The value is printed in the default 'g' format, so trailing zeros are dropped: 3.00 prints
    // as "3".
    QObject::connect(width, &QDoubleSpinBox::editingFinished, page, [width] { say(QStringLiteral("width %1").arg(width->value())); });
    return page;
}

// The four views are also handed back through the reference parameters so that the caller's Report
// button can read them.
QWidget* makeViewsPage(QWidget* parent, QTableWidget*& tableOut, QListWidget*& listOut, QTreeWidget*& treeOut,
                       FilterTable*& filterOut)
{
    auto* page = new QWidget(parent);
    page->setObjectName(QStringLiteral("viewsPage"));
    auto* layout = new QVBoxLayout(page);

    auto* list = new QListWidget(page);
    list->setObjectName(QStringLiteral("itemList"));
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // "red" appears twice, so the double-click line adds the 1-based row to tell them apart.
    list->addItems({QStringLiteral("red"), QStringLiteral("green"), QStringLiteral("blue"), QStringLiteral("red")});
    QObject::connect(list, &QListWidget::itemDoubleClicked, page, [list](QListWidgetItem* item) {
        say(QStringLiteral("list double-clicked %1 (row %2)").arg(item->text()).arg(list->row(item) + 1));
    });

    auto* tree = new QTreeWidget(page);
    tree->setObjectName(QStringLiteral("itemTree"));
    tree->setHeaderLabels({QStringLiteral("Part"), QStringLiteral("Count")});
    for (const auto& [rack, parts] : {std::pair<const char*, QStringList>{"Rack A", {"Switch", "Router"}},
                                      std::pair<const char*, QStringList>{"Rack B", {"Patch"}}}) {
        auto* top = new QTreeWidgetItem(tree, {QString::fromUtf8(rack), QString()});
        for (const QString& p : parts) {
            auto* child = new QTreeWidgetItem(top, {p, QStringLiteral("1")});
            child->setFlags(child->flags() | Qt::ItemIsUserCheckable);
            child->setCheckState(0, Qt::Unchecked);
        }
    }
    tree->topLevelItem(0)->setExpanded(true);
    // This is connected only after the tree is built, so the setCheckState calls above print
    // nothing; any later change in column 0 prints that item's check state.
    QObject::connect(tree, &QTreeWidget::itemChanged, page, [](QTreeWidgetItem* item, int column) {
        if (column == 0) say(QStringLiteral("tree %1 %2").arg(item->text(0), item->checkState(0) == Qt::Checked ? "checked" : "unchecked"));
    });
    QObject::connect(tree, &QTreeWidget::itemDoubleClicked, page, [](QTreeWidgetItem* item, int) {
        say(QStringLiteral("tree double-clicked %1").arg(item->text(0)));
    });

    auto* table = new QTableWidget(3, 2, page);
    table->setObjectName(QStringLiteral("itemTable"));
    table->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Value")});
    const char* cells[][2] = {{"Beta", "20"}, {"Alpha", "10"}, {"Gamma", "30"}};
    // Items are set before sorting is turned on, because with sorting on each setItem could move
    // rows while r still counts them.
    for (int r = 0; r < 3; ++r) {
        auto* name = new QTableWidgetItem(QString::fromUtf8(cells[r][0]));
        name->setFlags(name->flags() & ~Qt::ItemIsEditable);
        table->setItem(r, 0, name);
        table->setItem(r, 1, new QTableWidgetItem(QString::fromUtf8(cells[r][1])));
    }
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table->setSortingEnabled(true);
    // The Value texts are compared as text, so "10", "20", "30" show Alpha, Beta, Gamma.
    table->sortByColumn(1, Qt::AscendingOrder);
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    auto selectedNames = [table] {
        QStringList names;
        // Names come from column 0 of fully selected rows and are sorted, so the transcript is the
        // same whatever the order of selection.
        for (const QModelIndex& idx : table->selectionModel()->selectedRows(0)) names << idx.data().toString();
        names.sort();
        return names;
    };
    QObject::connect(table, &QWidget::customContextMenuRequested, page, [table, selectedNames](const QPoint& at) {
        QMenu menu;
        QAction* rename = menu.addAction(QStringLiteral("&Rename"));
        QAction* remove = menu.addAction(QStringLiteral("Delete"));
        QMenu* mark = menu.addMenu(QStringLiteral("Mark"));
        QAction* red = mark->addAction(QStringLiteral("Red"));
        menu.addSeparator();
        menu.addAction(QStringLiteral("Selected: %1").arg(selectedNames().size()))->setEnabled(false);
        // The Red action belongs to the menu on the stack, so this connection goes away when the
        // handler returns; exec also returns Red, which matches neither branch below.
        QObject::connect(red, &QAction::triggered, table, [selectedNames] { say(QStringLiteral("marked red %1").arg(selectedNames().join(','))); });
        QAction* chosen = menu.exec(table->viewport()->mapToGlobal(at));
        if (chosen == rename) {
            say(QStringLiteral("rename %1").arg(selectedNames().join(',')));
        } else if (chosen == remove) {
            const QStringList names = selectedNames();
            if (QMessageBox::question(table, QStringLiteral("Delete"), QStringLiteral("Delete %1 row(s)?").arg(names.size())) !=
                QMessageBox::Yes) {
                say(QStringLiteral("kept %1").arg(names.join(',')));
                return;
            }
            // Rows are walked from the bottom so that removeRow does not shift rows not yet
            // visited; every row whose name is in the list goes.
            for (int r = table->rowCount() - 1; r >= 0; --r)
                if (names.contains(table->item(r, 0)->text())) table->removeRow(r);
            say(QStringLiteral("deleted %1").arg(names.join(',')));
        }
    });
    // As a widget shortcut, Delete fires only while the table itself has focus, and it only prints
    // the selection.
    auto* del = new QShortcut(QKeySequence::Delete, table, nullptr, nullptr, Qt::WidgetShortcut);
    QObject::connect(del, &QShortcut::activated, table, [selectedNames] { say(QStringLiteral("delete key on %1").arg(selectedNames().join(','))); });

    auto* filter = new FilterTable(page);
    for (QWidget* wdg : {static_cast<QWidget*>(list), static_cast<QWidget*>(tree), static_cast<QWidget*>(table),
                         static_cast<QWidget*>(filter)})
        layout->addWidget(wdg);
    tableOut = table;
    listOut = list;
    treeOut = tree;
    filterOut = filter;
    return page;
}

QWidget* makeFilesPage(QWidget* parent)
{
    auto* page = new QWidget(parent);
    page->setObjectName(QStringLiteral("filesPage"));
    auto* layout = new QVBoxLayout(page);
    // The helper captures page and layout by reference, which holds because it is called only
    // inside this function.
    auto button = [&](const char* name, const char* text) {
        auto* b = new QPushButton(QString::fromUtf8(text), page);
        b->setObjectName(QString::fromUtf8(name));
        layout->addWidget(b);
        return b;
    };
    QObject::connect(button("askButton", "Ask"), &QPushButton::clicked, page, [page] {
        const auto answer = QMessageBox::question(page, QStringLiteral("Probe"), QStringLiteral("Proceed?"));
        say(QStringLiteral("asked: %1").arg(answer == QMessageBox::Yes ? "yes" : "no"));
    });
    QObject::connect(button("warnButton", "Warn"), &QPushButton::clicked, page, [] {
        QMessageBox::warning(nullptr, QStringLiteral("Careful"), QStringLiteral("Something is off"));
        say(QStringLiteral("warned"));
    });
    QObject::connect(button("openButton", "Open"), &QPushButton::clicked, page, [page] {
        const QString path = QFileDialog::getOpenFileName(page, QStringLiteral("Open probe file"), QDir::homePath(),
                                                          QStringLiteral("Text Files (*.txt)"));
        if (path.isEmpty()) {
            say(QStringLiteral("open cancelled"));
            return;
        }
        QFile f(path);
        // QFile reports the size of the file at the path without being opened.
        say(QStringLiteral("opened %1 (%2 bytes)").arg(path).arg(f.size()));
    });
    QObject::connect(button("saveButton", "Save"), &QPushButton::clicked, page, [page] {
        // A proposed name, as the plug-in's export dialogs have: an answer must replace it.
        const QString path =
            QFileDialog::getSaveFileName(page, QStringLiteral("Save probe file"), QDir::homePath() + QStringLiteral("/probe.txt"));
        if (path.isEmpty()) {
            say(QStringLiteral("save cancelled"));
            return;
        }
        QFile f(path);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write("probe\n");
        say(QStringLiteral("saved %1").arg(path));
    });
    QObject::connect(button("folderButton", "Folder"), &QPushButton::clicked, page, [page] {
        const QString path = QFileDialog::getExistingDirectory(page, QStringLiteral("Choose probe folder"), QDir::homePath());
        // An empty path is the cancelled dialog.
        say(path.isEmpty() ? QStringLiteral("folder cancelled") : QStringLiteral("folder %1").arg(path));
    });
    return page;
}

}  // namespace

QWidget* openWidgetsWindow(QWidget* parent)
{
    // Qt::Window makes it a separate top-level window while the parent still owns it;
    // WA_DeleteOnClose frees it when it is closed, so each call opens a new modeless window.
    auto* win = new QWidget(parent, Qt::Window);
    win->setObjectName(QStringLiteral("ProbeWidgets"));
    win->setWindowTitle(QStringLiteral("Probe widgets"));
    win->setAttribute(Qt::WA_DeleteOnClose);
    win->resize(500, 900);
    auto* layout = new QVBoxLayout(win);
    auto* tabs = new QTabWidget(win);
    tabs->setObjectName(QStringLiteral("tabs"));
    // These start null and are filled by makeViewsPage before the Report lambda copies them, so
    // the order of the two steps matters.
    QTableWidget* table = nullptr;
    QListWidget* list = nullptr;
    QTreeWidget* tree = nullptr;
    FilterTable* filter = nullptr;
    tabs->addTab(makePanelsPage(tabs), QStringLiteral("&Panels"));
    tabs->addTab(makeViewsPage(tabs, table, list, tree, filter), QStringLiteral("Views"));
    tabs->addTab(makeFilesPage(tabs), QStringLiteral("Files"));
    layout->addWidget(tabs);
    // Connected after the tabs are added, so adding the first tab, which makes it current, prints
    // nothing; later switches print the tab's text.
    QObject::connect(tabs, &QTabWidget::currentChanged, win, [tabs](int i) { say(QStringLiteral("tab %1").arg(tabs->tabText(i))); });

    // What the views hold now, in the order they show it.
    auto* report = new QPushButton(QStringLiteral("Report"), win);
    report->setObjectName(QStringLiteral("reportButton"));
    layout->addWidget(report);
    QObject::connect(report, &QPushButton::clicked, win, [table, list, tree, filter] {
        QStringList picked;
        for (int r = 0; r < list->count(); ++r)
            if (list->item(r)->isSelected()) picked << QStringLiteral("%1:%2").arg(r + 1).arg(list->item(r)->text());
        say(QStringLiteral("list selected %1").arg(picked.join(',')));
        QStringList rows;
        // Rows are read in their sorted display order; a "*" marks a row whose name cell is
        // selected.
        for (int r = 0; r < table->rowCount(); ++r)
            rows << QStringLiteral("%1=%2%3").arg(table->item(r, 0)->text(), table->item(r, 1)->text(),
                                                  table->item(r, 0)->isSelected() ? "*" : "");
        say(QStringLiteral("table %1").arg(rows.join(',')));
        // A "-" stands for no current item.
        say(QStringLiteral("tree current %1").arg(tree->currentItem() ? tree->currentItem()->text(0) : QStringLiteral("-")));
        say(QStringLiteral("filter table shown %1 selected %2").arg(filter->shownNames(), filter->selectedNames()));
    });
    auto* close = new QPushButton(QStringLiteral("Close"), win);
    close->setObjectName(QStringLiteral("closeButton"));
    layout->addWidget(close);
    // Closing here triggers WA_DeleteOnClose, so the window and every page are deleted.
    QObject::connect(close, &QPushButton::clicked, win, &QWidget::close);
    win->show();
    return win;
}

}  // namespace probe
