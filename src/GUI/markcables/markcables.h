#pragma once
// The cable-marking window: the cable-number pattern (prefix, start number,
// suffix) with the search for the next free start number, the feather options
// of the per-user settings, and the buttons that start feather marking between
// picked connectors and numbering of drawn cable polylines.
#include <QMainWindow>

QT_BEGIN_NAMESPACE
class Ui_MarkCables;
QT_END_NAMESPACE

class MarkCables : public QMainWindow {
    Q_OBJECT
public:
    explicit MarkCables(QWidget* parent = nullptr);
    ~MarkCables() override;

    MarkCables(const MarkCables&) = delete;
    MarkCables& operator=(const MarkCables&) = delete;

    // The smallest feather height and leg width the window accepts.
    static constexpr double kMinimumFeatherHeight = 3.2;
    static constexpr double kMinimumFeatherLegWidth = 25.0;

    // The value a feather field's text gives: a plain number (decimal point, blanks
    // around it ignored) not below minimum; anything else the minimum.
    static double FeatherValueFrom(const QString& text, double minimum);

private slots:
    // The shape buttons: feather marking with "Arrow", "Feather", "Rectangle", "Hexagon".
    void on_ARR_OK_2_clicked();
    void on_OK_BTN_2_clicked();
    void on_RectanglesButton_2_clicked();
    void on_ChamferedRectanglesButton_2_clicked();
    // Numbering of drawn cable polylines against a reference block.
    void on_OK_2_clicked();
    void on_GetFirstAvailbaleButton_2_clicked();

    void on_FeatherHeightTextBox_editingFinished();
    void on_FeatherLegWidthTextBox_editingFinished();
    void on_TextInTwoLinesCheckBox_stateChanged(int state);
    void on_defaultValuesBtn_clicked();

private:
    // The pattern may go into cable numbers; otherwise a message box says why.
    bool patternAccepted();
    void markWith(const QString& shapeName);

    Ui_MarkCables* ui;
};
