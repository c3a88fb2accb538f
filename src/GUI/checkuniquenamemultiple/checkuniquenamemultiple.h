#pragma once
// The modal "System Name" dialog: system name, first number, quantity and
// location of the devices about to be placed. "Get First Available" proposes the
// next number that is free after the names already in the drawing. "Ok" takes
// the texts only when the number and quantity can name the copies; otherwise it
// says why and stays open.
#include <QDialog>
#include <QString>

QT_BEGIN_NAMESPACE
class Ui_CheckUniqueNameMultiple;
QT_END_NAMESPACE

class CheckUniqueNameMultiple : public QDialog {
    Q_OBJECT
public:
    // checkNames is kept for callers; the dialog checks no names itself (the
    // placement checks them against the drawing). lockQuantityAndLocation
    // disables those two fields (renaming placed devices uses only name and number).
    explicit CheckUniqueNameMultiple(const QString& sysname = QString(), bool checkNames = true,
                                     QString quantity = QStringLiteral("1"), bool lockQuantityAndLocation = false,
                                     QWidget* parent = nullptr);
    ~CheckUniqueNameMultiple() override;

    // The texts as taken by "Ok" (empty before).
    QString ReturnSysname() const;
    QString ReturnNumber() const;
    QString ReturnLocation() const;
    // "1" when the quantity taken by "Ok" is empty after trimming, else that text.
    QString ReturnQuantity() const;

    CheckUniqueNameMultiple(const CheckUniqueNameMultiple&) = delete;
    CheckUniqueNameMultiple& operator=(const CheckUniqueNameMultiple&) = delete;

private slots:
    void on_pushButton_2_clicked();
    void on_GetFirstAvailableBtn_clicked();

private:
    Ui_CheckUniqueNameMultiple* ui;
    QString sysname;
    QString location;
    QString quantity;
    QString number;
    bool checkNames;
};
