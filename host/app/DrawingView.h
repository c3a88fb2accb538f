#pragma once
// The host's view of the drawing: pan (middle button), zoom (wheel, extents),
// and the prompts answered with the mouse when an interactive input source is
// given: a click gives a point, ends a drag or picks an entity; a click on
// empty paper starts a selection window and the second click closes it
// (dragged to the left: touching; to the right: wholly inside), except at a
// prompt for one object by a pick, which refuses it. Keys typed
// here go to the command line.
#include "DrawingRenderer.h"

#include <hostsdk/input.h>

#include <QPointF>
#include <QWidget>
#include <optional>

namespace hostsdk {
class InteractiveInput;
}

namespace dolvihost {

class DrawingView : public QWidget {
    Q_OBJECT
public:
    // `input` may be null: the view then only shows the drawing.
    DrawingView(DrawingScene* scene, hostsdk::InteractiveInput* input, QWidget* parent = nullptr);

    // World centre of the view and pixels per drawing unit.
    void setView(const QPointF& centre, double pixelsPerUnit);
    QPointF centre() const { return centre_; }
    double pixelsPerUnit() const { return scale_; }
    QTransform worldToDevice() const;
    QPointF toWorld(const QPointF& device) const;
    QPointF toDevice(const QPointF& world) const;
    void zoomExtents();
    // Zooms by `factor` keeping the world point under `device` in place.
    void zoomAt(const QPointF& device, double factor);

    // Entities picked during the current selection, shown highlighted.
    void clearHighlights();
    bool showsPicked() const { return !picked_.empty(); }
    bool windowStarted() const { return windowStart_.has_value(); }
    // The drag's entity as shown (null when no drag runs).
    const Drawable* jigShown() const { return jigShown_ ? &jig_ : nullptr; }

signals:
    void textTyped(const QString& text);
    void enterPressed();
    void escapePressed();
    void cursorMoved(const QPointF& world);
    // A click the waiting prompt cannot take was refused (said on the command line).
    void refused();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void onRequest(const hostsdk::InputRequest& r);
    void onAnswered(const hostsdk::InputAnswer& a);
    void answer(const hostsdk::InputAnswer& a);
    hostsdk::InputRequest::Kind waitingKind(bool* waiting) const;

    DrawingScene* scene_;
    hostsdk::InteractiveInput* input_;
    QPointF centre_;
    double scale_ = 1.0;
    bool fitted_ = false;
    bool showsExtents_ = false;  // the last view was a fit to the extents
    std::optional<QPointF> panFrom_;
    std::optional<QPointF> windowStart_;  // world
    std::optional<QPointF> mouse_;        // device
    std::vector<AcDbObjectId> picked_;
    Drawable jig_;
    bool jigShown_ = false;
    bool dragFollowsCursor_ = false;  // the running drag has had its first sample
};

}  // namespace dolvihost
