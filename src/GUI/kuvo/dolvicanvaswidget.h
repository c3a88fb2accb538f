#pragma once
// The schematic preview of one device: a frame, a tick per physical input on the
// left and per output on the right with each connector's name and label, the
// system name, manufacturer and model above and the power below. Fixed screen
// units of its own, independent of the block settings.
#include "GUI/SqliteMethods/libraryrecords.h"

#include <QList>
#include <QString>
#include <QWidget>

class QGraphicsScene;
class QGraphicsView;

class DolviCanvasWidget : public QWidget {
    Q_OBJECT
public:
    explicit DolviCanvasWidget(QWidget* parent = nullptr);

    QGraphicsView* view;
    QGraphicsScene* scene;

    // Adds one text item at point size 8; alignment "Left", "Right" or "Center".
    void drawText(double x, double y, const QString& text, const QString& alignment);

    // The row pitch: 15 until the first draw with addSpace, 25 from then on.
    int rowPitch() const { return pitch_; }

public slots:
    // Replaces the picture by the device restricted to the types (empty: all).
    // A connector list the reader refuses shows its reason instead of rows.
    void drawDevice(const Device& dv, const QList<QString>& typesOfSignal, bool addSpace);

private:
    int pitch_ = 15;
};
