#pragma once
// The main window: the library browser with its preview and the block
// configurator, the three block settings (width, connector spacing, vertical
// offset), "Add to Drawing", which places the chosen device through the
// drawing facade while the window is hidden, and the three icon buttons that
// place a picked device again (change filters, change connectors, add spaces).
// "Add Kit to Drawing" opens the kits dialog; the "External Sources" tab shows a
// device list read from an Excel workbook and places its rows.
#include <QMainWindow>

namespace Ui {
class KUVO;
}

class KUVO : public QMainWindow {
    Q_OBJECT
public:
    explicit KUVO(QWidget* parent = nullptr);
    ~KUVO() override;

    // The value a width or spacing field stands for: a finite number from the
    // minimum up to kMaxFieldValue; anything else (no number, too small, too
    // large, not finite) gives the minimum.
    static double FieldValue(const QString& text, double minimum);
    static constexpr double kMaxFieldValue = 1000.0;
    static constexpr double kMinBlockWidth = 32.0;
    static constexpr double kMinSpaceHeight = 4.0;

private slots:
    void on_addToDrawingButton_clicked();
    void on_BlockWidthEditingFinished();
    void on_SpaceHeightEditingFinished();
    void on_AddFirstLastSpaceClicked(bool checked);
    void on_ChangeFiltersBtn_clicked();
    void on_ChangeConnectorsBtn_clicked();
    void on_addKitToDrawingButton_clicked();
    void on_LoadExcelBtn_clicked();
    void on_AddDeviceBtn_clicked();
    void on_CheckUpdatesBtn_clicked();
    void on_AddSpacecBtn_clicked();

private:
    Ui::KUVO* ui;
};
