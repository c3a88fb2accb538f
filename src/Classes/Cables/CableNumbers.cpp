/*
 * Checks and builds the records and numbers that cable marking writes. Refusal helpers return an
 * empty string when a value may be stored, otherwise a message, so callers test isEmpty before
 * they write anything. The refusals catch prefixes, suffixes and record fields that would break a
 * record, either by holding the "|" separator or by outgrowing the host's record length.
 * RecordCable writes the same report record onto both end texts of a cable. Counters are turned
 * into cable numbers, and the numbers already in use are read back through
 * CableListMethods::GetCableList. SideOfEnd tells which side of a block a cable end lies on.
 */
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
    // Both affixes are checked under the CableAffix role, with the prefix listed before the
    // suffix.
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
    // Printing the reason and returning true lets the caller stop before anything is marked; true
    // means stop, not success.
    acutPrintf(L"\n%ls Operation stopped.\n", CommonMethods::formatQStringToAcString(patternError).kwszPtr());
    return true;
}

namespace {

// The refusal of one string that outgrows a record, what names it first; empty
// when it fits.
QString LengthProblem(const QString& text, const QString& what)
{
    // Length is measured in UTF-8 bytes, not characters, so a string of two-byte characters counts
    // double against kLongestRecordBytes.
    const qsizetype bytes = text.toUtf8().size();
    if (bytes <= kLongestRecordBytes)
        return QString();
    return QStringLiteral("%1 would be %2 bytes long; a record holds at most %3 bytes.")
        .arg(what)
        .arg(bytes)
        .arg(kLongestRecordBytes);
}

// The text of one end as the report record stores it (CommonMethods::MakeXDataString).
QString StoredEndText(const QString& name, const QString& connector, const QString& port, const QString& location,
                const QString& model)
{
    // The doubled separator after the port leaves the empty field of the record: name "A",
    // connector "B", port "1", location "R1", model "M" give "A|B|1||R1|M".
    return name + QLatin1Char('|') + connector + QLatin1Char('|') + port + QLatin1String("||") + location
           + QLatin1Char('|') + model;
}

}  // namespace

QString RecordLengthRefusal(const CableItem& cable)
{
    const QString number = QStringLiteral("\"%1\"").arg(cable.CableNumber);
    // The number is checked first, then the out end, then the in end. Each later check runs only
    // while no problem has been found, so only the first refusal is reported.
    QString problem = LengthProblem(cable.CableNumber, QStringLiteral("the number of cable ") + number);
    const std::pair<QString, QString> ends[] = {
        {cable.SysnameOut,
         StoredEndText(cable.SysnameOut, cable.ConnectorOut, cable.PortOut, cable.LocationOut, cable.ModelOut)},
        {cable.SysnameIn, StoredEndText(cable.SysnameIn, cable.ConnectorIn, cable.PortIn, cable.LocationIn, cable.ModelIn)}};
    for (const auto& [device, text] : ends) {
        if (problem.isEmpty())
            problem = LengthProblem(text, QStringLiteral("the record of the end of cable %1 at %2").arg(number, device));
    }
    return problem;
}

QString RecordRefusal(const QString& number, const ConnectorInfo& out, const ConnectorInfo& in)
{
    // The number goes into every record of the cable, its shapes' and labels' too.
    if (const QString problem = LengthProblem(number, QStringLiteral("its number")); !problem.isEmpty())
        return QStringLiteral("The cable %1 was not marked: %2").arg(number, problem);
    // For each end, every field is checked for "|" before the joined record is measured. The first
    // failure returns at once, and the in end is never checked if the out end is refused.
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
        if (const QString problem = LengthProblem(record, QStringLiteral("the record of its end at ") + device);
            !problem.isEmpty())
            return QStringLiteral("The cable %1 was not marked: %2").arg(number, problem);
    }
    return QString();
}

void RecordCable(const AcString& number, const AcDbObjectId& outText, const AcDbObjectId& inText,
                 const ConnectorInfo& out, const ConnectorInfo& in)
{
    const AcString outRecord = CommonMethods::MakeXDataString(out);
    const AcString inRecord = CommonMethods::MakeXDataString(in);
    XDataClass xdata;
    // Both texts receive the same number and both end records, so either text alone is enough to
    // rebuild the whole cable.
    xdata.AttachXDataToObject(outText, number, outRecord, inRecord, XDataClass::kCableReportApp);
    xdata.AttachXDataToObject(inText, number, outRecord, inRecord, XDataClass::kCableReportApp);
}

qlonglong StartNumberFrom(const QString& text)
{
    bool ok = false;
    // The text is trimmed and read in base 10: "  12 " gives 12, while "12a", an empty text or an
    // out-of-range value gives 0.
    const qlonglong value = text.trimmed().toLongLong(&ok, 10);
    return ok ? value : 0;
}

QString FeatherNumber(const QString& prefix, qlonglong counter, const QString& suffix)
{
    return prefix + QString::number(counter) + suffix;
}

QString LabelNumber(const QString& prefix, qlonglong counter, const QString& suffix)
{
    // Label numbers are padded to at least two digits: counter 5 gives "05", 12 gives "12" and 123
    // gives "123". FeatherNumber would give "5" for 5.
    QString digits = QString::number(counter);
    if (digits.size() < 2)
        digits.prepend(QLatin1Char('0'));
    return prefix + digits + suffix;
}

UsedNumbers UsedNumbers::FromDrawing()
{
    UsedNumbers used;
    CableListMethods::Placements placements;
    // Only the numbers are kept and the placements are dropped. GetCableList yields one item per
    // distinct number, so each number is inserted once.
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
    // The probe distance depends on how many entities the block holds. The end is Left when the
    // point that far to the right of the end falls inside the block's 2D extents, and Right
    // otherwise, even when the end lies far from the block.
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
    // Whole cable numbers are handed over so that counters of any digit count are compared, not
    // only their first digits.
    return NextFreeCounter(numbers, prefix, suffix, limit);
}

}  // namespace CableNumbers
