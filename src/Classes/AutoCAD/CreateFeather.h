#pragma once
// Connector picking: the user draws windows over device and panel blocks; every
// connector stub with an end in a window gets a small coloured marker circle at
// its outer end, and a stub already marked loses its mark. The marks are
// temporary drawing content of the calling operation, which reads the connectors
// at the marks' centres and then erases them (MarkGuard does that on every exit).
// The caller holds the document lock: marks are drawn and erased in model space.
//
// Feather marking (DrawFeather) is the operation built on the picking: it pairs
// the picks of its two passes into cables; its steps are in FeatherMarking.cpp.
#include "hostsdk.h"

#include <QString>

#include <string>
#include <vector>

class CreateFeather {
public:
    // Where a cable-end shape is drawn from its connector end: side 0 towards +X,
    // side 1 towards -X (the device lies towards +X of the connector end).
    enum ConnectorCircleSide { kShapeTowardsPlusX = 0, kShapeTowardsMinusX = 1 };

    // Feather marking: the user picks the output connectors, then the input
    // connectors; each pair, top down, becomes one cable numbered prefix +
    // (start + index) + suffix, with the named shape at both ends and the
    // cable-number text with the cable's report record beside both ends. Takes
    // the document lock itself; the marks are erased on every exit. The
    // two-lines switch is not read: the shapes follow the stored setting.
    static void DrawFeather(QString shapeName, QString prefix, QString startNumber, QString suffix, bool twoLines,
                            bool checkDuplicates);

    // One mark.
    struct ConnectorCircle {
        AcGePoint3d centre;  // the outer end of the stub, world coordinates
        AcDbObjectId circle; // the marker circle in model space
        int side = 0;        // 1 when the marker's red component is not 255, else 0
        AcDbObjectId block;  // the block reference that owns the stub
    };

    // Picking passes until the user ends them (Enter or Escape at either corner,
    // or a window that catches no block). The prompt is shown for both corners.
    // Marks are added to and removed from `circles`.
    static void MainNative(unsigned char red, unsigned char green, std::vector<ConnectorCircle>& circles,
                           std::wstring prompt);

    // Erases the marker circle of the first entry with the same circle id and
    // removes the entry (also when the circle could not be erased). eNoDatabase
    // without a working drawing.
    static Acad::ErrorStatus RemoveCircle(std::vector<ConnectorCircle>& circles, const ConnectorCircle& circle);

    // Erases every mark left in a list when the scope ends, whatever ends it.
    class MarkGuard {
    public:
        explicit MarkGuard(std::vector<ConnectorCircle>& circles) : circles_(circles) {}
        ~MarkGuard() { eraseAll(); }
        // Erases every mark now, last to first; the list is empty afterwards.
        void eraseAll();
        MarkGuard(const MarkGuard&) = delete;
        MarkGuard& operator=(const MarkGuard&) = delete;

    private:
        std::vector<ConnectorCircle>& circles_;
    };
};

// A connector stub found in a block.
struct LineEndpoints {
    AcGePoint3d inner = AcGePoint3d::kOrigin;  // the end on a vertical line of the block
    AcGePoint3d outer = AcGePoint3d::kOrigin;  // the other end: where the mark goes
    AcString layer;                            // the stub line's layer
    AcDbObjectId block;
};

// A line of a block that is not a stub.
struct LineGeom {
    AcGePoint3d start;
    AcGePoint3d end;
};

// Appends the stubs of a device or panel block that have an end in the box
// [low, high] (x and y, borders included).
void CollectLinesFromBlock(AcDbBlockReference* reference, std::vector<LineEndpoints>& stubs,
                           const AcGePoint3d& low, const AcGePoint3d& high);
// Fills the ends of a stub from the first vertical line at the x of one of its
// ends; without one, from a line that one end lies on; else start, then end.
void GetConnectedPoints(const std::vector<LineGeom>& lines, AcDbLine* stub, LineEndpoints& result);
// Draws a marker circle at the stub's outer end and appends the mark to circles.
void DrawCircle(const LineEndpoints& stub, unsigned char red, unsigned char green,
                std::vector<CreateFeather::ConnectorCircle>& circles);
