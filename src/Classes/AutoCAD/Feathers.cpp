/*
 * Draws the cable-end marker shapes and their labels into model space of the working drawing. Each
 * public builder goes through BuildShape. BuildShape reads the leg length and height from the
 * settings and, for labelled shapes, sizes the shape with GetStringLength. It lays out the
 * eight-vertex outline from Outline in a local (u, v) frame, mirrors it for side one, appends the
 * label through CreateMText and then the outline, and tags the outline with the cable number.
 * AddRounded follows the rectangle with ExecuteFilletCommand, which works from the id BuildShape
 * returns.
 */
#include "Classes/AutoCAD/Feathers.h"

#include "Classes/AutoCAD/DrawingScopes.h"
#include "Classes/AutoCAD/XDataClass.h"
#include "GUI/appsettings.h"

#include <array>
#include <memory>

namespace {

// This unit's settings object, made on first use (the settings store finds its
// file from the user's folders, which are not in place at load time).
AppSettings& appSettingsFeathers()
{
    static AppSettings settings;
    return settings;
}

// Rounded has no member of its own: AddRounded builds a Rectangle.
enum class Shape { Arrow, Feather, Hexagon, Rectangle };

struct UV {
    double u;  // along the shape's direction, from the connector end
    double v;  // up
};

// The eight vertices of a shape in its own frame: the connector end, then the
// outline from the leg's end round to it again.
std::array<UV, 8> Outline(Shape shape, bool sideOne, bool direction, bool outgoing, double L, double h, double W)
{
    const double t = kFeatherTip;
    // Worked with t = 1.6, L = 10, h = 2 and the arrow's W = 1.5, outgoing: (0,0), (10,0),
    // (8.4,-2), (9.9,-2), (11.5,0), (9.9,2), (8.4,2), (10,0); the point is at u = L + W and the
    // notched back corners sit t behind the leg's end.
    switch (shape) {
    case Shape::Arrow:
    case Shape::Feather:
        if (outgoing)  // notch on the device side, point away from it
            return {{{0, 0}, {L, 0}, {L - t, -h}, {L + W - t, -h}, {L + W, 0}, {L + W - t, h}, {L - t, h}, {L, 0}}};
        // Incoming turns the chevron round: the point sits at u = L - t, facing the connector, the
        // notch at u = L + W - t on the far end, and the leg stops at L - t to meet the point.
        return {{{0, 0}, {L - t, 0}, {L, -h}, {L + W, -h}, {L + W - t, 0}, {L + W, h}, {L, h}, {L - t, 0}}};
    case Shape::Hexagon:
        if (!sideOne && direction)  // the far point lies t further out
            return {{{0, 0}, {L, 0}, {L + t, -h}, {L + W, -h}, {L + W + t, 0}, {L + W, h}, {L + t, h}, {L, 0}}};
        // Other hexagons keep the whole shape within u = L to L + W, each end pointed t deep.
        return {{{0, 0}, {L, 0}, {L + t, -h}, {L + W - t, -h}, {L + W, 0}, {L + W - t, h}, {L + t, h}, {L, 0}}};
    case Shape::Rectangle:
        break;
    }
    // Reached through the break for Rectangle: a plain box from u = L to L + W, 2h high, starting
    // and ending at the leg's end (L, 0).
    return {{{0, 0}, {L, 0}, {L, -h}, {L + W, -h}, {L + W, 0}, {L + W, h}, {L, h}, {L, 0}}};
}

// Builds one shape; the id of its outline, or null when the outline could not
// be added (it is then deleted, never left in memory).
AcDbObjectId BuildShape(Shape shape, const AcString& cableNumber, const AcGePoint3d& end,
                        CreateFeather::ConnectorCircleSide side, bool direction, const ConnectorInfo& first,
                        const ConnectorInfo& second)
{
    AcDbDatabase* db = DrawingScopes::WorkingDatabase();
    auto space = DrawingScopes::OpenModelSpace(db, AcDb::kForWrite);
    auto polyline = std::make_unique<AcDbPolyline>();

    AppSettings& settings = appSettingsFeathers();
    const double L = settings.FeatherLegWidth();
    const double h = settings.FeatherHeight() / 2.0;
    // Side one mirrors every u to -x below; outgoing holds when direction and side agree, e.g.
    // direction false on side zero, or direction true on side one.
    const bool sideOne = side == CreateFeather::kShapeTowardsMinusX;
    const bool outgoing = direction == sideOne;
    const bool labelled = shape != Shape::Arrow;
    // The outgoing end names `first`, the incoming end `second`; the arrow reads neither.
    const ConnectorInfo& shown = outgoing ? first : second;

    // Arrows keep the fixed length; labelled shapes take the measured label width, so a longer
    // name makes a wider shape.
    double W = kArrowLength;
    if (labelled)
        W = GetStringLength(shown.name, shown.port, settings.TwoLinesInText());

    const std::array<UV, 8> outline = Outline(shape, sideOne, direction, outgoing, L, h, W);
    // u is mirrored about end.x on side one; v is never flipped, so both sides keep the same up.
    for (unsigned int i = 0; i < outline.size(); ++i) {
        const double x = sideOne ? end.x - outline[i].u : end.x + outline[i].u;
        polyline->addVertexAt(i, AcGePoint2d(x, end.y + outline[i].v), 0.0, -1.0, -1.0);
    }
    // Checked only after the vertex loop; on failure the unique_ptr deletes the polyline that was
    // never appended.
    if (!space)
        return AcDbObjectId::kNull;

    if (labelled) {
        // On side one the shape runs leftward, so the anchor is its left edge, end.x - L - W,
        // moved in by the tip depth; on side zero it is the leg's end. CreateMText then adds the
        // margin.
        const AcGePoint3d anchor = sideOne ? AcGePoint3d(end.x - L - W + kFeatherTip, end.y, 0.0)
                                           : AcGePoint3d(end.x + L, end.y, 0.0);
        CreateMText(anchor, shown.name, shown.port, cableNumber, space.get());
    }

    AcDbObjectId id;
    if (space->appendAcDbEntity(id, polyline.get()) != Acad::eOk)
        return AcDbObjectId::kNull;
    // Released only after a successful append: the database now owns the polyline, and close ends
    // this open.
    polyline.release()->close();
    // Model space is closed here, before the cable number is written onto the outline by its id.
    space.reset();
    XDataClass().AttachXDataToObjectAdvancedCabling(id, cableNumber);
    return id;
}

AcString LabelText(const AcString& first, const AcString& second, bool twoLines)
{
    // \P is the MText paragraph break, so twoLines puts the second part on its own line; otherwise
    // one space joins them.
    return first + (twoLines ? L"\\P" : L" ") + second;
}

}  // namespace

int AddArrow(const AcString& cableNumber, QString, const AcGePoint3d& end, CreateFeather::ConnectorCircleSide side,
             bool direction, ConnectorInfo, ConnectorInfo)
{
    // The arrow carries no label, so empty connector infos are passed and the given ones go
    // unread.
    BuildShape(Shape::Arrow, cableNumber, end, side, direction, ConnectorInfo(), ConnectorInfo());
    return 0;
}

int AddFeather(const AcString& cableNumber, QString, const AcGePoint3d& end, CreateFeather::ConnectorCircleSide side,
               bool direction, ConnectorInfo first, ConnectorInfo second)
{
    BuildShape(Shape::Feather, cableNumber, end, side, direction, first, second);
    return 0;
}

int AddHexagon(const AcString& cableNumber, QString, const AcGePoint3d& end, CreateFeather::ConnectorCircleSide side,
               bool direction, ConnectorInfo first, ConnectorInfo second)
{
    BuildShape(Shape::Hexagon, cableNumber, end, side, direction, first, second);
    return 0;
}

int AddRectangle(const AcString& cableNumber, QString, const AcGePoint3d& end,
                 CreateFeather::ConnectorCircleSide side, bool direction, ConnectorInfo first, ConnectorInfo second)
{
    BuildShape(Shape::Rectangle, cableNumber, end, side, direction, first, second);
    return 0;
}

int AddRounded(const AcString& cableNumber, QString, const AcGePoint3d& end, CreateFeather::ConnectorCircleSide side,
               bool direction, ConnectorInfo first, ConnectorInfo second)
{
    // A null id from a failed build still goes on; ExecuteFilletCommand then prints that it cannot
    // open the entity.
    const AcDbObjectId id = BuildShape(Shape::Rectangle, cableNumber, end, side, direction, first, second);
    ExecuteFilletCommand(id);
    return 0;
}

double GetStringLength(const AcString& first, const AcString& second, bool twoLines)
{
    // Measured on a text that never joins the drawing.
    auto trial = std::make_unique<AcDbMText>();
    // Joined the same way as the label, so the width matches what CreateMText writes; the width is
    // measured at 2.5 while the label is drawn at 2.0, so the box is wider than the text plus
    // margin.
    trial->setContents(LabelText(first, second, twoLines).kwszPtr());
    trial->setTextHeight(kFeatherTrialHeight);
    trial->setLocation(AcGePoint3d::kOrigin);
    trial->setAttachment(AcDbMText::kTopLeft);
    // A zero width lets the text run unwrapped, so actualWidth gives its natural width; the
    // unique_ptr deletes the trial text at return.
    trial->setWidth(0.0);
    return trial->actualWidth() + kFeatherLabelMargin;
}

void CreateMText(const AcGePoint3d& anchor, const AcString& first, const AcString& second,
                 const AcString& cableNumber, AcDbBlockTableRecord* space)
{
    if (!space)
        return;
    const bool twoLines = appSettingsFeathers().TwoLinesInText();
    auto label = std::make_unique<AcDbMText>();
    label->setContents(LabelText(first, second, twoLines).kwszPtr());
    label->setTextHeight(kFeatherLabelHeight);
    // Two lines are raised by half the text's own height, e.g. an actual height of 4.6 gives dy =
    // 2.3; one line is raised by 1.
    const double dy = twoLines ? label->actualHeight() / 2.0 : 1.0;
    label->setLocation(AcGePoint3d(anchor.x + kFeatherLabelMargin, anchor.y + dy, 0.0));
    AcDbObjectId id;
    if (space->appendAcDbEntity(id, label.get()) != Acad::eOk)
        return;  // the holder deletes the label
    label.release()->close();
    XDataClass().AttachXDataToObjectAdvancedCabling(id, cableNumber);
}

void ExecuteFilletCommand(const AcDbObjectId& polylineId)
{
    AcDbEntity* raw = nullptr;
    // Opened only to check that the id names a readable entity; a null or erased id ends here with
    // the message.
    if (acdbOpenObject(raw, polylineId, AcDb::kForRead) != Acad::eOk || !raw) {
        acutPrintf(L"\nCannot open entity.\n");
        return;
    }
    DrawingScopes::OpenedObject<AcDbEntity> polyline(raw);
    ads_name name = {0, 0};
    if (acdbGetAdsName(name, polylineId) != Acad::eOk) {
        acutPrintf(L"\nCould not get ads_name.\n");
        return;
    }
    // Closed before the command is sent, so the entity is not held open while the host runs it.
    polyline.reset();
    acedPostCommandPrompt();
    acedCommandS(RTSTR, L"_SELECT", RTSTR, L"_ALL", RTSTR, L"", RTNONE);
}
