#pragma once
// The "Change Filters" dialog: which signal types a device block placed again
// keeps. Run modally inside the change-filters operation; its choice is read
// only when "Ok" closed it.
#include <QDialog>
#include <QList>
#include <QString>

QT_BEGIN_NAMESPACE
class Ui_ChangeFilters;
QT_END_NAMESPACE

class ChangeFilters : public QDialog {
    Q_OBJECT
public:
    explicit ChangeFilters(QWidget* parent = nullptr);
    ~ChangeFilters() override;

    ChangeFilters(const ChangeFilters&) = delete;
    ChangeFilters& operator=(const ChangeFilters&) = delete;

    // The types ticked when "Ok" was pressed (empty: every type); empty as well
    // when the dialog was closed without "Ok".
    QList<QString> GetSelectedTypes() const;

private slots:
    void on_SubmitBtn_clicked();

private:
    Ui_ChangeFilters* ui;
    QList<QString> selectedTypes_;
};
