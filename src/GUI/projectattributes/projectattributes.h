#pragma once
// The names of the project attributes of one project database: listed, added
// and renamed (through AddParameter) and deleted with their values.
#include <QDialog>
#include <QString>

#include <functional>

class QModelIndex;

QT_BEGIN_NAMESPACE
class Ui_ProjectAttributes;
QT_END_NAMESPACE

class ProjectAttributes : public QDialog {
    Q_OBJECT
public:
    explicit ProjectAttributes(QWidget* parent = nullptr);
    ProjectAttributes(QString databasePath, QWidget* parent);
    ~ProjectAttributes() override;

    ProjectAttributes(const ProjectAttributes&) = delete;
    ProjectAttributes& operator=(const ProjectAttributes&) = delete;

    // Lists the names afresh.
    void UpdateDataList();
    // Asked before Add, rename and Delete write: false (having told the user
    // why) when the database is no longer the drawing's.
    void SetWriteCheck(std::function<bool()> check) { writeCheck = std::move(check); }

private slots:
    void on_AddPaBtn_clicked();
    // Asks first; removes the name and its values for every device.
    void on_DeleteBtn_clicked();
    void on_SubmitBtn_clicked();
    void on_tableView_doubleClicked(const QModelIndex& index);

private:
    Ui_ProjectAttributes* ui;
    QString databasePath;
    std::function<bool()> writeCheck;
    bool MayWrite() const { return !writeCheck || writeCheck(); }
};
