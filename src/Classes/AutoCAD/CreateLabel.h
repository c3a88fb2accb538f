#pragma once
// Cable labels on drawn polylines: the user has drawn each cable as a polyline
// between two device or panel connectors, picks one reference block and the
// cable polylines; every polyline is turned so that its end at the reference
// block comes first ("OUT") or last ("IN"), the polylines are numbered from the
// top down (prefix + counter of at least two digits + suffix), and both ends get
// a text with the cable number that carries the cable's report record.
#include "hostsdk.h"

#include <QString>
#include <vector>

class CreateLabel {
public:
    CreateLabel() = delete;

    // The whole operation; takes the document lock itself. direction "OUT": the
    // reference block is every cable's out end; anything else: its in end.
    static void CreateCableLabel(QString prefix, QString startNumber, QString suffix, QString direction,
                                 bool checkDuplicates);

    // Reverses the vertex order in place: arcs and tapered segments keep their
    // shape and run the other way; the closed flag and all else stay. Accepts a
    // polyline open for read (upgraded) or for write.
    static Acad::ErrorStatus ReversePolylineDirection(AcDbPolyline* polyline);
};

// One vertex of a polyline as held during a reversal.
struct PerVertexData {
    AcGePoint2d point;
    double bulge = 0.0;
    double startWidth = 0.0;
    double endWidth = 0.0;
};

// The block references of `space` that carry SYSNAME, PATCHNAME or TERMNAME with
// a text, in the space's order. The space record is closed here, on every path.
std::vector<AcDbObjectId> FindBlocksWithSpecialTags(AcDbBlockTableRecord* space);

// Where a's bounding box meets b; empty when either is null.
AcGePoint3dArray FindIntersect(const AcDbEntity* a, const AcDbEntity* b);
