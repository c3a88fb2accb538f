#pragma once
// Shared pieces of the cable-marking tests (operations, window, end to end): a
// source device with outputs at x = 22 and a destination device with inputs at
// x = 78 (placed at 100, 0), their connector ends at y = -6, -10, -14, ..., and
// readers of what the operations drew.
#include "drawingbuilders.h"

#include "Classes/AutoCAD/XDataClass.h"
#include "Classes/CableList/CableListMethods.h"

#include <hostsdk/testing.h>

#include <QString>
#include <QStringList>
#include <vector>

namespace cables {

using namespace dolvi::fixtures;

inline AcGePoint3d P(double x, double y)
{
    return AcGePoint3d(x, y, 0);
}

inline DeviceFixture Source(int outputs)
{
    DeviceFixture d;
    d.sysname = "SRC";
    d.location = "Rack A";
    d.outputs = {{"VideoD", "HDMI", "Out", outputs, false}};
    return d;
}

inline DeviceFixture Destination(int inputs)
{
    DeviceFixture d;
    d.mod = "RX-2";
    d.sysname = "DST";
    d.location = "Hall";
    d.inputs = {{"VideoD", "HDMI", "In", inputs, false}};
    return d;
}

// The connector end of row r (from 0) on either device.
inline AcGePoint3d OutEnd(int r)
{
    return P(22, -6 - 4 * r);
}
inline AcGePoint3d InEnd(int r)
{
    return P(78, -6 - 4 * r);
}

// Fixture content is written outside any command, under the test lock.
using hostsdk::testing::TestLock;

struct Devices {
    AcDbObjectId source;
    AcDbObjectId destination;
};

inline Devices PlaceDevices(AcDbDatabase* db, int outputs, int inputs)
{
    TestLock lock;
    return {placeBlock(db, deviceBlock(Source(outputs)), P(0, 0)),
            placeBlock(db, deviceBlock(Destination(inputs)), P(100, 0))};
}

// Entities of model space of one kind, in model-space order.
template <typename T>
std::vector<AcDbObjectId> IdsOf(AcDbDatabase* db)
{
    std::vector<AcDbObjectId> out;
    for (const AcDbObjectId& id : modelSpaceIds(db)) {
        AcDbObjectPointer<T> object(id, AcDb::kForRead);
        if (object.openStatus() == Acad::eOk)
            out.push_back(id);
    }
    return out;
}

inline std::vector<AcGePoint2d> Vertices(const AcDbObjectId& id)
{
    std::vector<AcGePoint2d> out;
    AcDbObjectPointer<AcDbPolyline> polyline(id, AcDb::kForRead);
    if (polyline.openStatus() != Acad::eOk)
        return out;
    for (unsigned int i = 0; i < polyline->numVerts(); ++i) {
        AcGePoint2d p;
        polyline->getPointAt(i, p);
        out.push_back(p);
    }
    return out;
}

struct TextFacts {
    QString contents;
    AcGePoint3d location;
    double height = 0;
};

inline TextFacts Text(const AcDbObjectId& id)
{
    TextFacts f;
    AcDbObjectPointer<AcDbMText> text(id, AcDb::kForRead);
    if (text.openStatus() != Acad::eOk)
        return f;
    f.contents = QString::fromWCharArray(text->contentsConst());
    f.location = text->location();
    f.height = text->textHeight();
    return f;
}

// The string items of an entity's XData record of one application.
inline QStringList Record(const AcDbObjectId& id, const wchar_t* application)
{
    QStringList items;
    AcDbObjectPointer<AcDbEntity> entity(id, AcDb::kForRead);
    if (entity.openStatus() != Acad::eOk)
        return items;
    resbuf* chain = entity->xData(application);
    for (resbuf* rb = chain; rb; rb = rb->rbnext)
        if (rb->restype == 1000)
            items << QString::fromWCharArray(rb->resval.rstring);
    if (chain)
        acutRelRb(chain);
    return items;
}

// The cable list of the current drawing, as the list window reads it.
inline QList<CableItem> Cables()
{
    CableListMethods::Placements placements;
    return CableListMethods::GetCableList(placements);
}

// The numbers of Cables(), in list order.
inline QStringList Numbers()
{
    QStringList out;
    for (const CableItem& c : Cables())
        out << c.CableNumber;
    return out;
}

// The multiline texts with a report record (the number texts marking leaves at
// each end of a cable), in drawing order.
inline std::vector<AcDbObjectId> ReportTexts(AcDbDatabase* db)
{
    std::vector<AcDbObjectId> out;
    for (const AcDbObjectId& id : IdsOf<AcDbMText>(db))
        if (!Record(id, XDataClass::kCableReportApp).isEmpty())
            out.push_back(id);
    return out;
}

inline QString Str(const std::vector<AcGePoint2d>& points)
{
    QStringList parts;
    for (const AcGePoint2d& p : points)
        parts << QString("(%1,%2)").arg(p.x, 0, 'g', 6).arg(p.y, 0, 'g', 6);
    return parts.join(' ');
}

}  // namespace cables
