#include "Classes/Cables/CableNumbers.h"

#include "Classes/AutoCAD/DeviceNaming.h"
#include "Classes/AutoCAD/StaticGeometry.h"
#include "Classes/AutoCAD/XDataClass.h"
#include "Classes/Attributes/CommonMethods.h"
#include "Classes/CableList/CableListMethods.h"

#include <QMessageBox>
#include <QRegularExpression>

namespace CableNumbers {

TypedNames::Refusal PatternRefusal(const QString& prefix, const QString& suffix)
{
    using TypedNames::Role;
    return TypedNames::First({TypedNames::Check(prefix, Role::CableAffix, QStringLiteral("The prefix")),
                              TypedNames::Check(suffix, Role::CableAffix, QStringLiteral("The suffix"))});
}

QString PatternError(const QString& prefix, const QString& suffix)
{
    return PatternRefusal(prefix, suffix).message;
}

bool StopOnPatternError(const QString& prefix, const QString& suffix)
{
    const QString patternError = PatternError(prefix, suffix);
    if (patternError.isEmpty())
        return false;
    acutPrintf(L"\n%ls Operation stopped.\n", CommonMethods::formatQStringToAcString(patternError).kwszPtr());
    return true;
}

QString RecordRefusal(const QString& number, const ConnectorInfo& out, const ConnectorInfo& in)
{
    for (const ConnectorInfo* end : {&out, &in}) {
        const QString device = CommonMethods::WideToQString(end->name.wstring());
        const std::pair<const AcString*, const char*> fields[] = {
            {&end->name, "system name"}, {&end->connector, "connector type"}, {&end->port, "port name"},
            {&end->location, "location"}, {&end->model, "model"}};
        for (const auto& [field, what] : fields) {
            if (!field->wstring().empty() && field->wstring().find(L'|') != std::wstring::npos)
                return QStringLiteral("The cable %1 was not marked: the %2 of %3 holds \"|\", which separates the "
                                      "fields of a cable record.")
                    .arg(number, QString::fromLatin1(what), device);
        }
        const QString record = CommonMethods::WideToQString(CommonMethods::MakeXDataString(*end).wstring());
        const qsizetype bytes = record.toUtf8().size();
        if (bytes > kLongestRecordBytes)
            return QStringLiteral("The cable %1 was not marked: the record of its end at %2 would be %3 bytes long; "
                                  "a record holds at most %4 bytes.")
                .arg(number, device)
                .arg(bytes)
                .arg(kLongestRecordBytes);
    }
    return QString();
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

std::optional<qlonglong> NextFreeNumber(const QList<CableItem>& cables, const QString& prefix, const QString& suffix,
                                        qlonglong limit)
{
    // Counters of any length: reading only one or two digits would propose a
    // number that is in use once a counter has three.
    QStringList numbers;
    for (const CableItem& cable : cables)
        numbers << cable.CableNumber;
    return NextFreeCounter(numbers, prefix, suffix, limit);
}

}  // namespace CableNumbers
