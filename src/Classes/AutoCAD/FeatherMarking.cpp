// Feather marking of cables: CreateFeather::DrawFeather.
#include "Classes/AutoCAD/CreateFeather.h"

#include "Classes/Attributes/CommonMethods.h"
#include "Classes/AutoCAD/DrawingScopes.h"
#include "Classes/AutoCAD/Feathers.h"
#include "Classes/AutoCAD/StaticGeometry.h"
#include "Classes/Cables/CableNumbers.h"

#include <algorithm>

using DrawingScopes::OpenedObject;

namespace {

using Circle = CreateFeather::ConnectorCircle;

// Both lists run top down; picks at the same height keep their pick order.
bool TopFirst(const Circle& a, const Circle& b)
{
    return a.centre.y > b.centre.y;
}

// One end of a cable, read before anything is drawn.
struct CableEnd {
    AcGePoint3d point;
    int sideValue = 0;  // 1: the block lies right of the end
    ConnectorInfo info;
};

enum class EndRead { Ok, SkipPair, StopRun };

EndRead OpenEnd(const Circle& pick, OpenedObject<AcDbBlockReference>& block)
{
    AcDbBlockReference* raw = nullptr;
    if (acdbOpenObject(raw, pick.block, AcDb::kForRead) != Acad::eOk || !raw)
        return EndRead::SkipPair;
    block.reset(raw);
    return EndRead::Ok;
}

EndRead SideOf(AcDbBlockReference* block, const Circle& pick, CableEnd& end)
{
    const CableNumbers::EndSide side = CableNumbers::SideOfEnd(block, pick.centre);
    if (side == CableNumbers::EndSide::Unknown)
        return EndRead::StopRun;
    end.point = pick.centre;
    end.sideValue = side == CableNumbers::EndSide::Left ? 1 : 0;
    return EndRead::Ok;
}

using ShapeBuilder = int (*)(const AcString&, QString, const AcGePoint3d&, CreateFeather::ConnectorCircleSide, bool,
                             ConnectorInfo, ConnectorInfo);

ShapeBuilder BuilderFor(const QString& shapeName)
{
    if (shapeName == QLatin1String("Arrow"))
        return AddArrow;
    if (shapeName == QLatin1String("Feather"))
        return AddFeather;
    if (shapeName == QLatin1String("Hexagon"))
        return AddHexagon;
    if (shapeName == QLatin1String("Rectangle"))
        return AddRectangle;
    if (shapeName == QLatin1String("Rounded"))
        return AddRounded;
    return nullptr;
}

// The cable-number text beside an end: left of it when the block lies right.
AcDbObjectId AddNumberText(const CableEnd& end, const AcString& number)
{
    const double x = end.sideValue == 1 ? end.point.x - 13.0 : end.point.x + 5.0;
    return StaticGeometry::AddMText(AcGePoint2d(x, end.point.y + 2.0), number);
}

}  // namespace

void CreateFeather::DrawFeather(QString shapeName, QString prefix, QString startNumber, QString suffix,
                                bool /*twoLines: the shapes read the stored setting*/, bool checkDuplicates)
{
    AcApDocument* doc = DrawingScopes::CurrentDocument();
    if (!doc)
        return;
    if (CableNumbers::StopOnPatternError(prefix, suffix))
        return;
    DrawingScopes::DocumentLock lock(doc);
    if (!lock.locked())
        return;  // the host refused the lock: nothing changed

    std::vector<ConnectorCircle> picks;
    MarkGuard marks(picks);  // every mark goes, whatever ends the run
    MainNative(255, 0, picks, L"Select the connectors on the output side and press Enter");
    MainNative(0, 255, picks, L"Select the connectors on the input side and press Enter");

    std::vector<ConnectorCircle> outputs, inputs;
    for (const ConnectorCircle& pick : picks)
        (pick.side == 0 ? outputs : inputs).push_back(pick);
    std::stable_sort(outputs.begin(), outputs.end(), TopFirst);
    std::stable_sort(inputs.begin(), inputs.end(), TopFirst);
    const size_t cables = std::min(outputs.size(), inputs.size());
    if (cables == 0)
        return;

    CableNumbers::UsedNumbers used;
    if (checkDuplicates)
        used = CableNumbers::UsedNumbers::FromDrawing();
    const qlonglong start = CableNumbers::StartNumberFrom(startNumber);
    const ShapeBuilder builder = BuilderFor(shapeName);

    for (size_t i = 0; i < cables; ++i) {
        const ConnectorCircle& o = outputs[i];
        const ConnectorCircle& in = inputs[i];
        const QString numberText = CableNumbers::FeatherNumber(prefix, start + qlonglong(i), suffix);
        CableEnd out, inEnd;
        {
            OpenedObject<AcDbBlockReference> outBlock, inBlock;
            if (OpenEnd(o, outBlock) != EndRead::Ok || OpenEnd(in, inBlock) != EndRead::Ok)
                continue;  // the pair's number stays used: the numbering leaves a gap
            if (SideOf(outBlock.get(), o, out) == EndRead::StopRun || SideOf(inBlock.get(), in, inEnd) == EndRead::StopRun)
                return;

            if (checkDuplicates) {
                if (used.contains(numberText)) {
                    outBlock.reset();
                    inBlock.reset();
                    CableNumbers::ShowDuplicateWarning(numberText);
                    return;
                }
                used.insert(numberText);  // a later pair of this run may not take it again
            }
            out.info = StaticGeometry::GetConnectorInfo(outBlock.get(), StaticGeometry::Point3dTo2d(o.centre));
            inEnd.info = StaticGeometry::GetConnectorInfo(inBlock.get(), StaticGeometry::Point3dTo2d(in.centre));
        }
        // The blocks are closed again before anything is drawn. A cable whose
        // records cannot be written is refused whole: no shape, no text.
        const QString refusal = CableNumbers::RecordRefusal(numberText, out.info, inEnd.info);
        if (!refusal.isEmpty()) {
            CommonMethods::PrintLine(QStringLiteral("\n") + refusal);
            continue;
        }
        const AcString number = CommonMethods::formatQStringToAcString(numberText);

        if (builder) {
            builder(number, shapeName, out.point, ConnectorCircleSide(out.sideValue), out.sideValue == 1, inEnd.info,
                    out.info);
            builder(number, shapeName, inEnd.point, ConnectorCircleSide(inEnd.sideValue), inEnd.sideValue != 1,
                    inEnd.info, out.info);
        }

        const AcDbObjectId outText = AddNumberText(out, number);
        const AcDbObjectId inText = AddNumberText(inEnd, number);
        CableNumbers::RecordCable(number, outText, inText, out.info, inEnd.info);

        marks.eraseAll();
    }
}
