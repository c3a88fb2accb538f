#include "DrawingView.h"

#include <hostsdk/host.h>
#include <hostsdk/interactive.h>
#include <hostsdk/jig.h>
#include <hostsdk/printer.h>

#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <cmath>

namespace dolvihost {
namespace {
constexpr double kPickPixels = 4;      // how near a click must be to an entity
constexpr double kWheelStep = 1.25;    // zoom per wheel notch
}  // namespace

using hostsdk::InputAnswer;
using hostsdk::InputRequest;

DrawingView::DrawingView(DrawingScene* scene, hostsdk::InteractiveInput* input, QWidget* parent)
    : QWidget(parent), scene_(scene), input_(input)
{
    setObjectName(QStringLiteral("DrawingView"));
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::CrossCursor);
    setMinimumSize(200, 150);
    if (input_) {
        connect(input_, &hostsdk::InteractiveInput::requestStarted, this, &DrawingView::onRequest);
        connect(input_, &hostsdk::InteractiveInput::requestAnswered, this, &DrawingView::onAnswered);
    }
}

void DrawingView::setView(const QPointF& centre, double pixelsPerUnit)
{
    centre_ = centre;
    scale_ = std::clamp(pixelsPerUnit, 1e-9, 1e9);
    fitted_ = true;
    showsExtents_ = false;
    update();
}

QTransform DrawingView::worldToDevice() const
{
    QTransform t;
    t.translate(width() / 2.0, height() / 2.0);
    t.scale(scale_, -scale_);
    t.translate(-centre_.x(), -centre_.y());
    return t;
}

QPointF DrawingView::toWorld(const QPointF& device) const { return worldToDevice().inverted().map(device); }
QPointF DrawingView::toDevice(const QPointF& world) const { return worldToDevice().map(world); }

void DrawingView::zoomExtents()
{
    // Before the view is shown it has no size of its own yet: the fit waits
    // for the first paint, at the size the window gave it.
    if (!isVisible()) {
        fitted_ = false;
        update();
        return;
    }
    scene_->update();
    const QRectF ext = scene_->extents();
    if (ext.isNull()) {
        setView(QPointF(0, 0), 1.0);
        return;
    }
    const QTransform t = fitTransform(ext, QSizeF(size()));
    setView(ext.center(), std::sqrt(std::abs(t.determinant())));
    showsExtents_ = true;
}

void DrawingView::zoomAt(const QPointF& device, double factor)
{
    const QPointF before = toWorld(device);
    showsExtents_ = false;
    scale_ = std::clamp(scale_ * factor, 1e-9, 1e9);
    const QPointF after = toWorld(device);
    centre_ += before - after;
    update();
}

void DrawingView::clearHighlights()
{
    picked_.clear();
    windowStart_.reset();
    update();
}

InputRequest::Kind DrawingView::waitingKind(bool* waiting) const
{
    *waiting = input_ && input_->waiting();
    return *waiting ? input_->request().kind : InputRequest::Kind::Point;
}

void DrawingView::answer(const InputAnswer& a)
{
    if (input_) input_->answer(a);
}

void DrawingView::onRequest(const InputRequest& r)
{
    if (r.kind == InputRequest::Kind::DragSample && r.jig) {
        // A drag starts where the cursor is, moved or not (after a dialog
        // over the view no move may come): its first sample is answered at
        // once with a move under the cursor, or to the view's centre when the
        // cursor is elsewhere.
        if (!dragFollowsCursor_) {
            dragFollowsCursor_ = true;
            if (!mouse_) {  // no move seen since the cursor came (back) over the view
                const QPoint cursor = mapFromGlobal(QCursor::pos());
                if (rect().contains(cursor)) mouse_ = QPointF(cursor);
            }
            const QPointF w = mouse_ ? toWorld(*mouse_) : centre_;
            answer(InputAnswer::moveTo(AcGePoint3d(w.x(), w.y(), 0)));
            return;
        }
        dragFollowsCursor_ = true;
        // The jig's entity as the last sample left it.
        jig_ = scene_->drawEntity(r.jig->entity());
        jigShown_ = true;
    } else {
        jigShown_ = false;
    }
    if (r.kind != InputRequest::Kind::Selection) picked_.clear();
    update();
}

void DrawingView::onAnswered(const InputAnswer& a)
{
    if (a.kind != InputAnswer::Kind::Move) {
        jigShown_ = false;
        dragFollowsCursor_ = false;
    }
    if (a.kind == InputAnswer::Kind::Enter || a.kind == InputAnswer::Kind::Escape) {
        picked_.clear();
        windowStart_.reset();
    }
    update();
}

void DrawingView::paintEvent(QPaintEvent*)
{
    if (!fitted_ && width() > 0) zoomExtents();
    scene_->update();
    QPainter p(this);
    const QRectF rect(QPointF(0, 0), QSizeF(size()));
    const QTransform w2d = worldToDevice();
    // The drawing, the selection over it and the jig fill at most one
    // paint's area between them.
    PaintArea area(rect);
    scene_->paint(p, w2d, rect, area);
    for (const AcDbObjectId& id : picked_)
        if (const Drawable* d = scene_->drawable(id))
            DrawingScene::paintDrawable(p, w2d, rect, *d, QColor(0, 120, 215), &area);
    if (jigShown_) DrawingScene::paintDrawable(p, w2d, rect, jig_, QColor(), &area);
    scene_->reportCut(area);

    bool waiting = false;
    const InputRequest::Kind kind = waitingKind(&waiting);
    if (waiting && mouse_) {
        const InputRequest& r = input_->request();
        p.setPen(QPen(QColor(0, 120, 215), 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        if (windowStart_) {
            const QPointF a = toDevice(*windowStart_);
            const bool crossing = toWorld(*mouse_).x() < windowStart_->x();
            p.setPen(QPen(crossing ? QColor(0, 160, 0) : QColor(0, 120, 215), 1, crossing ? Qt::DashLine : Qt::SolidLine));
            p.drawRect(QRectF(a, *mouse_).normalized());
        } else if (r.hasBase && kind == InputRequest::Kind::Corner) {
            p.drawRect(QRectF(toDevice(QPointF(r.base.x, r.base.y)), *mouse_).normalized());
        } else if (r.hasBase && kind == InputRequest::Kind::Point) {
            // A line from the base for a point only: a drag shows its entity,
            // whose base is where the entity stands.
            p.drawLine(toDevice(QPointF(r.base.x, r.base.y)), *mouse_);
        }
        if (kind == InputRequest::Kind::Selection) {
            p.setPen(QPen(Qt::black, 1));
            p.drawRect(QRectF(*mouse_ - QPointF(kPickPixels, kPickPixels), QSizeF(2 * kPickPixels, 2 * kPickPixels)));
        }
    }
}

void DrawingView::mousePressEvent(QMouseEvent* e)
{
    setFocus();
    const QPointF pos = e->position();
    if (e->button() == Qt::MiddleButton) {
        panFrom_ = pos;
        return;
    }
    if (e->button() != Qt::LeftButton) return;
    bool waiting = false;
    const InputRequest::Kind kind = waitingKind(&waiting);
    if (!waiting) return;
    const QPointF w = toWorld(pos);
    const AcGePoint3d world(w.x(), w.y(), 0);
    switch (kind) {
    case InputRequest::Kind::Point:
    case InputRequest::Kind::Corner:
    case InputRequest::Kind::DragSample: answer(InputAnswer::pointAt(world)); break;
    case InputRequest::Kind::Real:
        if (input_->request().hasBase) answer(InputAnswer::pointAt(world));
        break;
    case InputRequest::Kind::Selection: {
        if (windowStart_) {
            const QPointF start = *windowStart_;
            windowStart_.reset();
            // Dragged to the left: everything touched; to the right: wholly inside.
            answer(InputAnswer::windowOf(AcGePoint3d(start.x(), start.y(), 0), world, w.x() < start.x()));
            break;
        }
        scene_->update();  // the drawing may have changed since the last paint
        const AcDbObjectId hit = scene_->hitTest(w, kPickPixels / scale_);
        if (hit.isNull()) {
            // A prompt for one object by a pick takes no window: the click
            // is refused and the prompt stays.
            if (input_->request().selectionMode.contains(QLatin1String("+."))) {
                acutPrintf(L"\nNothing here: click on a line of the object.");
                hostsdk::endLine();
                emit refused();
                break;
            }
            windowStart_ = w;
            update();
            break;
        }
        picked_.push_back(hit);
        answer(InputAnswer::pickOf({hit.asOldId()}));
        break;
    }
    default: break;  // keywords, texts and numbers are typed
    }
}

void DrawingView::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::MiddleButton) panFrom_.reset();
}

void DrawingView::mouseMoveEvent(QMouseEvent* e)
{
    const QPointF pos = e->position();
    mouse_ = pos;
    if (panFrom_) {
        const QPointF d = pos - *panFrom_;
        showsExtents_ = false;
        centre_ -= QPointF(d.x() / scale_, -d.y() / scale_);
        panFrom_ = pos;
    }
    const QPointF w = toWorld(pos);
    emit cursorMoved(w);
    bool waiting = false;
    if (waitingKind(&waiting) == InputRequest::Kind::DragSample && waiting)
        answer(InputAnswer::moveTo(AcGePoint3d(w.x(), w.y(), 0)));
    update();
}

void DrawingView::leaveEvent(QEvent*)
{
    // The cursor left: nothing follows it until it comes back.
    mouse_.reset();
    update();
}

void DrawingView::wheelEvent(QWheelEvent* e)
{
    const double notches = e->angleDelta().y() / 120.0;
    if (notches != 0) zoomAt(e->position(), std::pow(kWheelStep, notches));
    e->accept();
}

void DrawingView::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Escape:
        if (windowStart_) {
            windowStart_.reset();
            update();
        } else {
            emit escapePressed();
        }
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter: emit enterPressed(); return;
    default: break;
    }
    if (!e->text().isEmpty() && e->text().at(0).isPrint()) {
        emit textTyped(e->text());
        return;
    }
    QWidget::keyPressEvent(e);
}

void DrawingView::resizeEvent(QResizeEvent*)
{
    // A view still showing the extents keeps showing them as the window
    // settles its size; one the person zoomed or panned stays where it is.
    if (showsExtents_) zoomExtents();
    update();
}

}  // namespace dolvihost
