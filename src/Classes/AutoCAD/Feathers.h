#pragma once
// The shapes drawn at the two ends of a marked cable: an arrow, a feather, a
// hexagon, a rectangle or a "rounded" rectangle beside a connector end. Every
// shape is one open polyline of eight vertices (the leg, then the outline back to
// its first point); every shape but the arrow frames a label naming the
// connector at the cable's other end. Outline and label carry the cable's
// "KUVOAdvancedCabling" record, by which the cable list finds, renumbers and
// erases them.
//
// Sizes come from the per-user settings, read at every call: the leg length
// "FeatherLegWidth", the shape height "FeatherHeight", and "TwoLinesInText" for
// the label layout. The builders draw into model space of the working drawing
// and take no lock: the marking operation holds it.
#include "hostsdk.h"

#include "Classes/AutoCAD/CreateFeather.h"
#include "Classes/AutoCAD/StaticGeometry.h"

#include <QString>

// Depth of a point or notch of an outline.
constexpr double kFeatherTip = 1.6;
// Height of the label and of the trial text that measures it.
constexpr double kFeatherLabelHeight = 2.0;
constexpr double kFeatherTrialHeight = 2.5;
// Added to the measured label width, and the label's inset from the box edge.
constexpr double kFeatherLabelMargin = 3.0;
// Length of an arrow's outline.
constexpr double kArrowLength = 1.5;

// Each builder draws one shape at the connector end `end`. side 0 draws towards
// +X, side 1 towards -X. The end is outgoing when `direction` equals the side
// (true with 1, false with 0), else incoming; an outgoing end shows `first`, an
// incoming end `second` (their system name and port). The shape name is not
// read. Each returns 0.
int AddArrow(const AcString& cableNumber, QString shapeName, const AcGePoint3d& end,
             CreateFeather::ConnectorCircleSide side, bool direction, ConnectorInfo first, ConnectorInfo second);
int AddFeather(const AcString& cableNumber, QString shapeName, const AcGePoint3d& end,
               CreateFeather::ConnectorCircleSide side, bool direction, ConnectorInfo first, ConnectorInfo second);
int AddHexagon(const AcString& cableNumber, QString shapeName, const AcGePoint3d& end,
               CreateFeather::ConnectorCircleSide side, bool direction, ConnectorInfo first, ConnectorInfo second);
int AddRectangle(const AcString& cableNumber, QString shapeName, const AcGePoint3d& end,
                 CreateFeather::ConnectorCircleSide side, bool direction, ConnectorInfo first, ConnectorInfo second);
// The rectangle, then the host command sequence "_SELECT", "_ALL", "" sent
// through acedCommandS. No corner is rounded.
int AddRounded(const AcString& cableNumber, QString shapeName, const AcGePoint3d& end,
               CreateFeather::ConnectorCircleSide side, bool direction, ConnectorInfo first, ConnectorInfo second);

// The width of a label box: the width of "first second" (or "first\Psecond"
// with twoLines) measured at the trial height, plus the margin.
double GetStringLength(const AcString& first, const AcString& second, bool twoLines);

// Appends the label "first second" (two lines when the setting says so) at the
// anchor to `space` (open for write) and tags it with the cable number; a label
// that cannot be appended is deleted.
void CreateMText(const AcGePoint3d& anchor, const AcString& first, const AcString& second,
                 const AcString& cableNumber, AcDbBlockTableRecord* space);

// Posts a command prompt and sends "_SELECT", "_ALL", "" to the host's command
// processor; reports on the command line when the polyline cannot be read.
void ExecuteFilletCommand(const AcDbObjectId& polylineId);
