#pragma once
// The modal dialog in which the user picks the hard options (option cards) or the
// soft options of the model being placed. "»" copies the options selected on the
// left into the chosen list (the same option may be chosen more than once), "«"
// takes one occurrence out again, a click on an option shows its library
// description, "Ok" accepts.
#include <QDialog>
#include <QList>
#include <QString>

QT_BEGIN_NAMESPACE
class Ui_Options;
class QModelIndex;
class QStringListModel;
QT_END_NAMESPACE

class Options : public QDialog {
    Q_OBJECT
public:
    Options(const QList<QString>& possibleOptionNames, QString manufacturer, bool hard, QWidget* parent = nullptr);
    ~Options() override;

    // The chosen option names in the order they were added.
    QList<QString> getSelectedOptions() const;

    // Kept for callers of the older interface; not used by the dialog.
    QString querySoftOptions(QString name);
    QString queryHardOptions(QString name);

    Options(const Options&) = delete;
    Options& operator=(const Options&) = delete;

private slots:
    void onAddBtnClicked();
    void onRemoveBtnClicked();
    void onSubmitBtnClicked();
    void onPossibleOptionClicked(const QModelIndex& index);
    void onSelectedOptionClicked(const QModelIndex& index);

private:
    // Shows the library description, maker and name of the named option.
    void showOption(const QString& name);

    Ui_Options* ui;
    QStringListModel* possibleModel;
    QStringListModel* selectedModel;
    bool hard;
    QString manufacturer;
};
