#pragma once
// The connector spaces dialog: the connector rows of one device beside its
// preview, one button strip per row, to insert and remove empty rows (spaces),
// move rows up and down or to the other side, and swap the two sides. Every
// change is made at once to the dialog's own copy of the device; "New Single
// Block" places one block of the edited copy, "Exit" drops the edits. The
// library's data is never changed.
#include "GUI/SqliteMethods/libraryrecords.h"

#include <QDialog>

class QScrollArea;
class QScrollBar;
QT_BEGIN_NAMESPACE
class Ui_AddSpaces;
QT_END_NAMESPACE

class AddSpaces : public QDialog {
    Q_OBJECT
public:
    AddSpaces(Device const& device, QWidget* parent);
    ~AddSpaces() override;

    AddSpaces(const AddSpaces&) = delete;
    AddSpaces& operator=(const AddSpaces&) = delete;

    // The edited copy of the device.
    const Device& device() const { return device_; }

    // Rebuilds the strips of both sides from the copy, places the two columns
    // beside the preview, redraws the preview and couples the scroll bars again.
    void RedrawDevice();
    // Couples the vertical scroll bars of the two columns and of the preview.
    void connectScrollBars();

    // Row operations of the inputs (left) and outputs (right); i is the row of
    // the strip whose button was pressed, counted from 0 at the top.
    void onLeftPlusClicked(int i);
    void onLeftMinusClicked(int i);
    void onLeftUpClicked(int i);
    void onLeftDownClicked(int i);
    void onLeftRightClicked(int i);
    void onRightPlusClicked(int i);
    void onRightMinusClicked(int i);
    void onRightUpClicked(int i);
    void onRightDownClicked(int i);
    void onRightLeftClicked(int i);

private slots:
    void on_rotateBlockBtn_clicked();
    void on_singleBlockBtn_clicked();
    void on_exitBtn_clicked();

private:
    Ui_AddSpaces* ui;
    Device device_;
    QScrollArea* leftArea_ = nullptr;
    QScrollArea* rightArea_ = nullptr;
};
