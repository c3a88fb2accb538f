/*
 * Backs the option-choice dialog with two string-list models: the possible names given at
 * construction and the growing chosen list. Add appends each selected possible name, and Remove
 * drops the first matching occurrence of each selected chosen name. A click on either list looks
 * the name up in the device library for the given manufacturer and for the hard or soft kind.
 * Submit only accepts; callers read getSelectedOptions afterwards.
 */
#include "GUI/options/options.h"

#include "Classes/AutoCAD/DeviceLibrary.h"
#include "GUI/appsettings.h"
#include "GUI/dolvithemes.h"
#include "ui_options.h"

#include <QItemSelectionModel>
#include <QStringListModel>

#include <algorithm>

namespace {

// The dialog's own settings object, made on first use (see BlocksAlign).
AppSettings& optSettings()
{
    static AppSettings settings;
    return settings;
}

// The selected rows of a view in the order the selection model gives them.
QModelIndexList SelectedRows(QAbstractItemView* view)
{
    // A view without a selection model gives an empty list, so the loops below do nothing.
    return view->selectionModel() ? view->selectionModel()->selectedIndexes() : QModelIndexList();
}

}  // namespace

Options::Options(const QList<QString>& possibleOptionNames, QString manufacturer, bool hard, QWidget* parent)
    : QDialog(parent),
      ui(new Ui_Options),
      possibleModel(new QStringListModel(this)),
      selectedModel(new QStringListModel(this)),
      hard(hard),
      manufacturer(std::move(manufacturer))
{
    ui->setupUi(this);
    DolviThemes::applyTheme(optSettings());

    possibleModel->setStringList(possibleOptionNames);
    ui->PossibleOptionsListView->setModel(possibleModel);
    ui->SelectedOptionsListView->setModel(selectedModel);

    connect(ui->AddBtn, &QPushButton::clicked, this, &Options::onAddBtnClicked);
    connect(ui->RemoveBtn, &QPushButton::clicked, this, &Options::onRemoveBtnClicked);
    connect(ui->SubmitBtn, &QPushButton::clicked, this, &Options::onSubmitBtnClicked);
    connect(ui->PossibleOptionsListView, &QListView::clicked, this, &Options::onPossibleOptionClicked);
    connect(ui->SelectedOptionsListView, &QListView::clicked, this, &Options::onSelectedOptionClicked);

    setWindowTitle(hard ? tr("Choose Hard Options") : tr("Choose Soft Options"));
}

Options::~Options()
{
    delete ui;
}

QList<QString> Options::getSelectedOptions() const
{
    return selectedModel->stringList();
}

QString Options::querySoftOptions(QString)
{
    // Returns a fixed text whatever the argument is.
    return QStringLiteral("Not used");
}

QString Options::queryHardOptions(QString)
{
    return QStringLiteral("Not used");
}

void Options::onAddBtnClicked()
{
    QStringList chosen = selectedModel->stringList();
    // Duplicates are kept: with A already chosen and A and B selected on the left, the chosen list
    // holds A, A and B.
    for (const QModelIndex& index : SelectedRows(ui->PossibleOptionsListView))
        chosen << index.data(Qt::DisplayRole).toString();
    selectedModel->setStringList(chosen);
}

void Options::onRemoveBtnClicked()
{
    QStringList chosen = selectedModel->stringList();
    // removeOne takes out the first equal entry once per selected index, so two selected rows that
    // hold the same name remove two occurrences.
    for (const QModelIndex& index : SelectedRows(ui->SelectedOptionsListView))
        chosen.removeOne(index.data(Qt::DisplayRole).toString());
    selectedModel->setStringList(chosen);
}

void Options::onSubmitBtnClicked()
{
    accept();
}

void Options::onPossibleOptionClicked(const QModelIndex& index)
{
    if (index.isValid())
        showOption(index.data(Qt::DisplayRole).toString());
}

void Options::onSelectedOptionClicked(const QModelIndex& index)
{
    if (index.isValid())
        showOption(index.data(Qt::DisplayRole).toString());
}

void Options::showOption(const QString& name)
{
    // The maker and name shown come from the library result, not from the clicked text.
    const DeviceLibrary::OptionText option = DeviceLibrary::DescribeOption(manufacturer, name, hard);
    ui->DescriptionTextBox->setText(option.comment);
    ui->ModeLabel->setText(option.manufacturer + QLatin1Char(' ') + option.name);
}
