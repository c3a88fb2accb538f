#include "Classes/Cables/CableNumbers.h"

#include "Classes/AutoCAD/StaticGeometry.h"
#include "Classes/AutoCAD/XDataClass.h"
#include "Classes/Attributes/CommonMethods.h"
#include "Classes/CableList/CableListMethods.h"

#include <QMessageBox>
#include <QRegularExpression>

namespace CableNumbers {

QString PatternError(const QString& prefix, const QString& suffix)
{
    const QString prefixError = CableListMethods::CableFieldError(prefix);
    if (!prefixError.isEmpty())
        return prefixError;
    return CableListMethods::CableFieldError(suffix);
}

bool StopOnPatternError(const QString& prefix, const QString& suffix)
{
    const QString patternError = PatternError(prefix, suffix);
    if (patternError.isEmpty())
        return false;
    acutPrintf(L"\n%ls Operation stopped.\n", CommonMethods::formatQStringToAcString(patternError).kwszPtr());
    return true;
}

void RecordCable(const AcString& number, const AcDbObjectId& outText, const AcDbObjectId& inText,
                 const ConnectorInfo& out, const ConnectorInfo& in)
{
    const AcString outRecord = CommonMethods::MakeXDataString(out);
    const AcString inRecord = CommonMethods::MakeXDataString(in);
    XDataClass xdata;
    xdata.AttachXDataToObject(outText, number, outRecord, inRecord, XDataClass::kCableReportApp);
    xdata.AttachXDataToObject(inText, number, outRecord, inRecord, XDataClass::kCableReportApp);
}

qlonglong StartNumberFrom(const QString& text)
{
    bool ok = false;
    const qlonglong value = text.trimmed().toLongLong(&ok, 10);
    return ok ? value : 0;
}

QString FeatherNumber(const QString& prefix, qlonglong counter, const QString& suffix)
{
    return prefix + QString::number(counter) + suffix;
}

QString LabelNumber(const QString& prefix, qlonglong counter, const QString& suffix)
{
    QString digits = QString::number(counter);
    if (digits.size() < 2)
        digits.prepend(QLatin1Char('0'));
    return prefix + digits + suffix;
}

UsedNumbers UsedNumbers::FromDrawing()
{
    UsedNumbers used;
    CableListMethods::Placements placements;
    for (const CableItem& cable : CableListMethods::GetCableList(placements))
        used.insert(cable.CableNumber);
    return used;
}

void ShowDuplicateWarning(const QString& number)
{
    QMessageBox::warning(nullptr, QStringLiteral("Duplicate element"),
                         QStringLiteral("The cable number ") + number + QStringLiteral(" already exists. Operation stopped"),
                         QMessageBox::Ok);
}

EndSide SideOfEnd(AcDbBlockReference* block, const AcGePoint3d& end)
{
    if (!block)
        return EndSide::Unknown;
    AcDbExtents extents;
    if (block->getGeomExtents(extents) != Acad::eOk)
        return EndSide::Unknown;
    const AcDbExtents2d box = StaticGeometry::MakeExtents(StaticGeometry::Point3dTo2d(extents.minPoint()),
                                                          StaticGeometry::Point3dTo2d(extents.maxPoint()));
    const double probe = StaticGeometry::GetQuantityOfEntities(block) == 13 ? 6.0 : 12.0;
    return StaticGeometry::IsPointInsideExtents2d(AcGePoint2d(end.x + probe, end.y), box) ? EndSide::Left
                                                                                         : EndSide::Right;
}

qlonglong NextFreeNumber(const QList<CableItem>& cables, const QString& prefix, const QString& suffix)
{
    // Counters of any length: reading only one or two digits would propose a
    // number that is in use once a counter has three.
    const QRegularExpression pattern(QStringLiteral("^") + QRegularExpression::escape(prefix)
                                     + QStringLiteral("([0-9]+)") + QRegularExpression::escape(suffix)
                                     + QStringLiteral("$"));
    qlonglong highest = 0;
    for (const CableItem& cable : cables) {
        const QRegularExpressionMatch match = pattern.match(cable.CableNumber);
        if (!match.hasMatch())
            continue;
        bool ok = false;
        const qlonglong counter = match.captured(1).toLongLong(&ok);
        if (ok && counter > highest)
            highest = counter;
    }
    return highest + 1;
}

}  // namespace CableNumbers
