#pragma once
// The modal dialog that asks for the new numbers of the selected cables:
// prefix, start number and suffix. "Ok" keeps the three texts and accepts;
// any other way of closing rejects and keeps nothing.
#include <QDialog>
#include <QString>

QT_BEGIN_NAMESPACE
class Ui_RenameItem;
QT_END_NAMESPACE

class RenameItem : public QDialog {
    Q_OBJECT
public:
    explicit RenameItem(QWidget* parent = nullptr);
    ~RenameItem() override;

    QString ReturnPrefix() const;
    QString ReturnStartNumber() const;
    QString ReturnSuffix() const;

    RenameItem(const RenameItem&) = delete;
    RenameItem& operator=(const RenameItem&) = delete;

private slots:
    void on_SubmitBtn_clicked();

private:
    Ui_RenameItem* ui;
    QString prefix;
    QString startNumber;
    QString suffix;
};
