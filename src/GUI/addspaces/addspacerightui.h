#pragma once
// The button strip beside one output row of the connector spaces dialog. It
// knows nothing of its row: the dialog connects its signals to the row.
#include <QWidget>

QT_BEGIN_NAMESPACE
class Ui_addspacerightui;
QT_END_NAMESPACE

class addspacerightui : public QWidget {
    Q_OBJECT
public:
    explicit addspacerightui(QWidget* parent = nullptr);
    ~addspacerightui() override;

    addspacerightui(const addspacerightui&) = delete;
    addspacerightui& operator=(const addspacerightui&) = delete;

signals:
    void plusClicked();
    void minusClicked();
    void upClicked();
    void downClicked();
    void leftClicked();

private slots:
    void on_minusBtn_clicked();
    void on_plusBtn_clicked();
    void on_upBtn_clicked();
    void on_downBtn_clicked();
    void on_leftBtn_clicked();

private:
    Ui_addspacerightui* ui;
};
