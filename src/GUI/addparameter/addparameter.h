#pragma once
// Adds a project attribute name, or renames one. A refused or failed change is
// explained in a message box and the dialog stays open; only a change that was
// made accepts it.
#include <QDialog>
#include <QString>

QT_BEGIN_NAMESPACE
class Ui_AddParameter;
QT_END_NAMESPACE

class AddParameter : public QDialog {
    Q_OBJECT
public:
    explicit AddParameter(QWidget* parent = nullptr);
    // Adds a name to the project database at databasePath.
    AddParameter(QString databasePath, QWidget* parent);
    // Renames oldName; the field starts with it.
    AddParameter(QString oldName, QString databasePath, QWidget* parent);
    ~AddParameter() override;

    AddParameter(const AddParameter&) = delete;
    AddParameter& operator=(const AddParameter&) = delete;

private slots:
    void on_AddBtn_clicked();
    void on_CloseBtn_clicked();

private:
    Ui_AddParameter* ui;
    QString oldName;
    QString newName;
    QString databasePath;
    bool add = true;
};
