#pragma once
// The block alignment dialog: direction and distance, then "OK" runs the aligner.
#include <QDialog>

QT_BEGIN_NAMESPACE
class Ui_BlocksAlign;
QT_END_NAMESPACE

class BlocksAlign : public QDialog {
    Q_OBJECT
public:
    explicit BlocksAlign(QWidget* parent = nullptr);
    ~BlocksAlign() override;

    BlocksAlign(const BlocksAlign&) = delete;
    BlocksAlign& operator=(const BlocksAlign&) = delete;

private slots:
    // Stores the choices, closes the dialog and aligns the blocks the user picks.
    // A distance that is not a number is refused with a message and the dialog
    // stays open with nothing stored.
    void on_SubmitBtn_clicked();

private:
    Ui_BlocksAlign* ui;
};
