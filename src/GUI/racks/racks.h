#pragma once
// The rack window: draws the front, side or rear view of a rack from its name,
// depth, width and units, and starts the fill-rack window and the free placement
// of a device through the host's command line.
#include <QMainWindow>

QT_BEGIN_NAMESPACE
class Ui_Racks;
QT_END_NAMESPACE

class Racks : public QMainWindow {
    Q_OBJECT
public:
    explicit Racks(QWidget* parent = nullptr);
    ~Racks() override;

    Racks(const Racks&) = delete;
    Racks& operator=(const Racks&) = delete;

public slots:
    // Stores the depth unit (true: millimetres) and shows it on the radio buttons.
    void applyUnits(bool useMillimeters);

private slots:
    void on_RackDrawFrontBtn_clicked();
    void on_RackDrawSideBtn_clicked();
    void on_RackDrawRearBtn_clicked();
    void on_RackMmRbtn_toggled(bool);
    void on_RackInchesRbtn_toggled(bool);
    // Closes the window and sends "FILLRACK" to the current document.
    void on_FillRackBtn_clicked();
    // Sends "DRAWFREE" to the current document; the window stays.
    void on_DrawFreeBtn_clicked();
    // The rack and chassis edits below change nothing yet.
    void on_InsertDeviceBTN_clicked();
    void on_ChangeDeviceViewBtn_clicked();
    void on_MoveAttributesBtn_clicked();
    void on_DrawModularChassisBtn_clicked();
    void on_FillChassisBtn_clicked();
    void on_HuhRowsSlotsBtn_clicked();
    void on_ChassisChangeTextPropertiesBtn_clicked();

private:
    // Hides the window, draws the view of the side word and shows it again.
    void DrawView(const QString& side);

    Ui_Racks* ui;
};
