#pragma once
// The button strip beside one input row of the connector spaces dialog. It
// knows nothing of its row: the dialog connects its signals to the row.
#include <QWidget>

QT_BEGIN_NAMESPACE
class Ui_addSpaceLeftUi;
QT_END_NAMESPACE

class addSpaceLeftUi : public QWidget {
    Q_OBJECT
public:
    explicit addSpaceLeftUi(QWidget* parent = nullptr);
    ~addSpaceLeftUi() override;

    addSpaceLeftUi(const addSpaceLeftUi&) = delete;
    addSpaceLeftUi& operator=(const addSpaceLeftUi&) = delete;

signals:
    void plusClicked();
    void minusClicked();
    void upClicked();
    void downClicked();
    void rightClicked();

private slots:
    void on_minusBtn_clicked();
    void on_plusBtn_clicked();
    void on_upBtn_clicked();
    void on_downBtn_clicked();
    void on_rightBtn_clicked();

private:
    Ui_addSpaceLeftUi* ui;
};
