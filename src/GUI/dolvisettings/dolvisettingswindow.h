#pragma once
// The application settings window: switches the theme of every plug-in window
// between light and dark, and checks whether a newer version is published.
#include <QMainWindow>

namespace Ui {
class DolviSettingsWindow;
}

class DolviSettingsWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit DolviSettingsWindow(QWidget* parent = nullptr);
    ~DolviSettingsWindow() override;

private slots:
    void on_ChangeThemeBtn_clicked();
    void on_CheckUpdatesBtn_clicked();

private:
    Ui::DolviSettingsWindow* ui;
};
