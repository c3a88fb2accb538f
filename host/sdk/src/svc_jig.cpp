// The drag jig: samples from the input source, the Qt event loop between them.
#include <hostsdk/jig.h>
#include <hostsdk/entities.h>
#include <hostsdk/printer.h>

#include "svc_internal.h"

#include <QCoreApplication>
#include <cmath>

using hostsdk::InputAnswer;
using hostsdk::InputRequest;

AcEdJig::AcEdJig() = default;
AcEdJig::~AcEdJig() = default;

// Prints the prompt once, then calls sampler() repeatedly. Each sampler() call must reach one of
// the acquire methods, which sets acquired_ and ended_. update() runs only when the sampler
// reports kNormal, and the drag ends on a click, Enter, Escape, a keyword, or a status other than
// kNormal or kNoChange.
AcEdJig::DragStatus AcEdJig::drag()
{
    hostsdk::detail::printPrompt(prompt_);  // also an empty one: the samples answer no earlier prompt
    for (;;) {
        // Reset before every sampler() call so that the flags describe only the sample taken in
        // this pass.
        acquired_ = false;
        ended_ = Ended::No;
        const DragStatus st = sampler();
        // A sampler that takes no sample would make this loop spin without ever waiting for input,
        // so the drag is reported and cancelled.
        if (!acquired_) {
            hostsdk::detail::reportInputFailure(QStringLiteral("the jig's sampler() asked for no sample"));
            return kCancel;
        }
        if (st == kNormal) update();
        switch (ended_) {
        // A click whose sample left the entity unchanged (kNoChange) still completes the drag as
        // kNormal. Any other status the sampler chose is passed through.
        case Ended::Click: return (st == kNormal || st == kNoChange) ? kNormal : st;
        case Ended::Escape: return kCancel;
        case Ended::Enter: return kNull;
        // The sampler's own status is returned, normally the kKW1-based value acquire() produced
        // for the keyword.
        case Ended::Keyword: return st;
        case Ended::No: break;
        }
        if (st != kNormal && st != kNoChange) return st;  // the sampler ended the drag
        // Between samples the host keeps its windows alive: timers, widgets and
        // script steps act here.
        if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

// Builds one DragSample request and asks until the answer fits it. The request carries this jig,
// the keywords split on spaces, whether Enter is allowed and the optional base point. acquire()
// records in ended_ how the answer ends the drag, and drag() reads it after sampler() returns.
AcEdJig::DragStatus AcEdJig::acquire(AcGePoint3d& point, const AcGePoint3d* base)
{
    acquired_ = true;
    InputRequest r;
    r.kind = InputRequest::Kind::DragSample;
    r.prompt = QString();  // the prompt is printed once by drag()
    r.keywords = hostsdk::detail::qs(keywords_).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    r.enterAccepted = controls_ & kNullResponseAccepted;
    r.jig = this;
    if (base) { r.hasBase = true; r.base = *base; }
    for (;;) {
        const InputAnswer a = hostsdk::detail::ask(r);
        const hostsdk::InputFit fit = hostsdk::checkAnswer(r, a);
        if (!fit.fits) {
            // An Enter that does not fit is not a failure: the same request is asked again.
            if (a.kind == InputAnswer::Kind::Enter) continue;  // the host ignores Enter here
            hostsdk::detail::reportInputFailure(QStringLiteral("the %1 does not answer the %2").arg(a.describe(), r.describe()));
            ended_ = Ended::Escape;
            return kCancel;
        }
        switch (a.kind) {
        case InputAnswer::Kind::Move:
        case InputAnswer::Kind::Point:
            point = a.point;
            // Without kAccept3dCoordinates the sample is flattened onto z = 0.
            if (!(controls_ & kAccept3dCoordinates)) point.z = 0;
            // A Move leaves ended_ at No, so drag() keeps sampling; only a Point ends the drag as
            // a click.
            if (a.kind == InputAnswer::Kind::Point) ended_ = Ended::Click;
            return kNormal;
        case InputAnswer::Kind::Enter:
            ended_ = Ended::Enter;
            return kNull;
        case InputAnswer::Kind::Text:
            ended_ = Ended::Keyword;
            // Keyword status by position: with keywords "Undo Close" and fit.keyword "Close",
            // indexOf gives 1 and the result is kKW1 + 1.
            return static_cast<DragStatus>(kKW1 + r.keywords.indexOf(fit.keyword));
        default:
            ended_ = Ended::Escape;
            return kCancel;
        }
    }
}

AcEdJig::DragStatus AcEdJig::acquirePoint(AcGePoint3d& point) { return acquire(point, nullptr); }
AcEdJig::DragStatus AcEdJig::acquirePoint(AcGePoint3d& point, const AcGePoint3d& basePoint) { return acquire(point, &basePoint); }

AcEdJig::DragStatus AcEdJig::acquireDist(double& distance) { return acquireDist(distance, AcGePoint3d()); }
AcEdJig::DragStatus AcEdJig::acquireDist(double& distance, const AcGePoint3d& basePoint)
{
    AcGePoint3d p;
    const DragStatus st = acquire(p, &basePoint);
    // The distance is measured in 3D from the base point; the overload without a base measures
    // from the origin.
    if (st == kNormal) distance = basePoint.distanceTo(p);
    return st;
}

AcEdJig::DragStatus AcEdJig::acquireAngle(double& angle) { return acquireAngle(angle, AcGePoint3d()); }
AcEdJig::DragStatus AcEdJig::acquireAngle(double& angle, const AcGePoint3d& basePoint)
{
    AcGePoint3d p;
    const DragStatus st = acquire(p, &basePoint);
    if (st == kNormal) {
        // atan2 gives a value in (-π, π], and negative angles are moved into [0, 2π). For example,
        // a point straight below the base gives -π/2, which becomes 3π/2.
        angle = std::atan2(p.y - basePoint.y, p.x - basePoint.x);
        if (angle < 0) angle += 2 * M_PI;
    }
    return st;
}

void AcEdJig::setDispPrompt(const ACHAR* format, ...)
{
    va_list ap;
    va_start(ap, format);
    // Formatted with the host's wide printf rules; the text is printed by the next drag().
    prompt_ = hostsdk::formatWide(format, ap);
    va_end(ap);
}

// A null list is stored as empty, which acquire() splits into no keywords.
void AcEdJig::setKeywordList(const ACHAR* keywords) { keywords_ = keywords ? keywords : L""; }

AcDbDimDataPtrArray* AcEdJig::dimData(const double) { return nullptr; }
Acad::ErrorStatus AcEdJig::setDimValue(const AcDbDimData*, const double) { return Acad::eNotImplementedYet; }

// Appends entity() to the working database's current space. The space is closed whether or not the
// append worked. The entity is closed only after a successful append, and a null id is returned on
// every failure.
AcDbObjectId AcEdJig::append()
{
    AcDbEntity* ent = entity();
    AcDbDatabase* db = hostsdk::workingDatabase();
    if (!ent || !db) return AcDbObjectId::kNull;
    AcDbBlockTableRecord* space = nullptr;
    if (acdbOpenObject(space, db->currentSpaceId(), AcDb::kForWrite) != Acad::eOk) return AcDbObjectId::kNull;
    AcDbObjectId id;
    const Acad::ErrorStatus es = space->appendAcDbEntity(id, ent);
    space->close();
    if (es != Acad::eOk) return AcDbObjectId::kNull;
    ent->close();
    return id;
}
