#pragma once
// Chooses which device value each of the four configurable texts of a device
// block shows ("Sysname", "Power", "Location", "IP Address") and whether it is
// hidden. Every click is stored at once; a preview shows the chosen words
// around a block outline, hidden ones faded.
#include <QString>
#include <QWidget>

class QGraphicsScene;
class QRadioButton;
namespace Ui {
class BlockConfiguratorWidget;
}

class BlockConfiguratorWidget : public QWidget {
    Q_OBJECT
public:
    explicit BlockConfiguratorWidget(QWidget* parent = nullptr);
    ~BlockConfiguratorWidget() override;

    // Settings to form; the "Hidden" boxes it sets store nothing.
    void UpdateButtons();
    // Form to settings (four different words, earlier positions keep theirs),
    // then the form and the preview follow what was stored.
    void UpdateBlock();
    static void SetRadioValue(QRadioButton* sysname, QRadioButton* power, QRadioButton* location,
                              QRadioButton* ip, const QString& value);
    void DrawBlock();
    void DrawText(double x, double y, const QString& text, const QString& align, bool hidden);

    QGraphicsScene* previewScene() const { return scene_; }

private slots:
    void on_Attribute1SysnameRbtn_clicked();
    void on_Attribute1PowerRbtn_clicked();
    void on_Attribute1SLocationRbtn_clicked();
    void on_Attribute1IpRbtn_clicked();
    void on_Comm1SysnameRbtn_clicked();
    void on_Comm1PowerRbtn_clicked();
    void on_Comm1LocationRbtn_clicked();
    void on_Comm1IpRbtn_clicked();
    void on_Comm2SysnameRbtn_clicked();
    void on_Comm2PowerRbtn_clicked();
    void on_Comm2LocationRbtn_clicked();
    void on_Comm2IpRbtn_clicked();
    void on_Attribute1HiddenCheckBox_stateChanged(int);
    void on_Comm1HiddenCheckBox_stateChanged(int);
    void on_Comm2HiddenCheckBox_stateChanged(int);
    void on_Comm3HiddenCheckBox_stateChanged(int);

private:
    Ui::BlockConfiguratorWidget* ui;
    QGraphicsScene* scene_;
};
