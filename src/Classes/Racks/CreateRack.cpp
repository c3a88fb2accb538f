/*
 * Draws one rack view as a new block and has the user place it. DrawRack checks for a duplicate
 * view, takes the document lock and opens the block table for write. It then creates a uniquely
 * named definition from the rack name. The RackGeometry helpers only build new entities into a
 * vector. A PendingEntities batch appends those entities to the definition, and a second batch
 * appends the four attribute definitions. Only after the table and definition scopes close does
 * DeviceJig drag a reference, whose attributes are then filled from the definition.
 */
#include "Classes/Racks/CreateRack.h"

#include "Classes/Attributes/CommonMethods.h"
#include "Classes/AutoCAD/DrawingScopes.h"
#include "Classes/Jigs/Jigs.h"
#include "Classes/Racks/RackMethods.h"
#include "Classes/Racks/RackParts.h"

#include <QMessageBox>

#include <cmath>
#include <memory>

using DrawingScopes::OpenedObject;
using RackParts::Number;
using RackParts::PendingEntities;
using RackParts::Utf8;

namespace {

AcGePoint3d P(double x, double y)
{
    return AcGePoint3d(x, y, 0.0);
}

void AddLine(std::vector<AcDbEntity*>& entities, const AcGePoint3d& from, const AcGePoint3d& to, const wchar_t* layer)
{
    auto* line = new AcDbLine(from, to);
    line->setLayer(layer);
    entities.push_back(line);
}

// Shown when CreateUniqueBlock gives no definition for the name; DrawRack then returns with
// nothing drawn.
void WarnRefusedName(const QString& name)
{
    QMessageBox::warning(nullptr, QStringLiteral("Invalid rack name"),
                         QStringLiteral("The rack name \"") + name
                             + QStringLiteral("\" cannot be used as a block name. Operation stopped"),
                         QMessageBox::Ok);
}

// With the check on: a view of this rack that the drawing already has.
bool IsDuplicate(const QString& side, const QString& name)
{
    // The name must match exactly, but the side is looked for inside the view text regardless of
    // case, so side "Front" finds a rack whose view holds "FRONT". The first match warns and ends
    // the search.
    for (const Rack& rack : RackMethods::GetRacksFromDrawing()) {
        if (rack.name == name && rack.view.contains(side, Qt::CaseInsensitive)) {
            QMessageBox::warning(nullptr, QStringLiteral("Duplicate element"),
                                 QStringLiteral("The rack ") + name + QStringLiteral(" with the side ") + side
                                     + QStringLiteral(" already exists. Operation stopped"),
                                 QMessageBox::Ok);
            return true;
        }
    }
    return false;
}

}  // namespace

namespace RackGeometry {

// Results are in centimetres. A width of "19" gives 19 × 25.4 / 10 = 48.26, a metric "Side" depth
// of "600" gives 60, and an Imperial depth of "30" gives 76.2.
double FrameWidth(const QString& side, const QString& width, const QString& depth, const QString& system)
{
    if (side == QLatin1String("Side"))
        return system == QLatin1String("Imperial") ? Number(depth) / 10.0 * 25.4 : Number(depth) / 10.0;
    return Number(width) * 25.4 / 10.0;
}

QString ViewWord(const QString& side)
{
    if (side == QLatin1String("Front"))
        return QStringLiteral("FRONT");
    if (side == QLatin1String("Rear"))
        return QStringLiteral("REAR");
    if (side == QLatin1String("Side"))
        return QStringLiteral("SIDE");
    return QString();
}

void RackBordersAndLabel(double height, double width, std::vector<AcDbEntity*>& entities, const std::wstring& caption)
{
    // The frame runs from y = 0 down to -height and from -width/2 to width/2. The modulo closes
    // the fourth side back to the first corner.
    const double w = width / 2;
    const AcGePoint3d corners[] = {P(-w, -height), P(w, -height), P(w, 0), P(-w, 0)};
    for (int i = 0; i < 4; ++i)
        AddLine(entities, corners[i], corners[(i + 1) % 4], L"RackBorder");

    auto* text = new AcDbMText();
    text->setContents(caption.c_str());
    text->setLayer(L"RackProperties");
    text->setTextHeight(1.8);
    text->setWidth(width);
    text->setAttachment(AcDbMText::kBottomCenter);
    // With bottom-centre attachment the caption's base sits 4 below the frame.
    text->setLocation(P(0, -height - 4));
    entities.push_back(text);
}

void LinesSquare(std::vector<AcDbEntity*>& entities, double units, double width)
{
    // Truncation drops a fractional unit: "42.5" gives ticks for 42 units while the frame height
    // still uses 42.5. Ticks run from k = n (y = -4.4·n, the bottom) to k = 0 (the top edge), so
    // there are n + 1, each 2 long left of the frame.
    const int n = static_cast<int>(std::trunc(units));
    for (int k = n; k >= 0; --k)
        AddLine(entities, P(-width / 2, -CreateRack::unitSize * k), P(-width / 2 - 2, -CreateRack::unitSize * k),
                L"RackLines");
}

void Numbers(std::vector<AcDbEntity*>& entities, double units, double width)
{
    const int n = static_cast<int>(std::trunc(units));
    // Number i sits 3.2 below boundary i, right-aligned at the tick ends. For 42 units the top
    // reads "42" at y = -3.2, and i = 41 reads "1" at y = -183.6.
    for (int i = 0; i < n; ++i) {
        auto* number = new AcDbAttributeDefinition();
        number->setTag(L"Units");
        number->setLayer(L"RackUnits");
        number->setConstant(true);
        number->setVerifiable(true);
        number->setTextString(std::to_wstring(static_cast<long long>(std::trunc(units - i))).c_str());
        number->setHeight(2);
        number->setHorizontalMode(AcDb::kTextRight);
        number->setAlignmentPoint(P(-width / 2 - 2, -3.2 - CreateRack::unitSize * i));
        entities.push_back(number);
    }
}

}  // namespace RackGeometry

void CreateRack::DrawRack(QString side, QString name, QString units, QString width, QString depth, QString system,
                          bool checkDuplicates)
{
    // The duplicate check and its message box run before the lock is taken.
    if (checkDuplicates && IsDuplicate(side, name))
        return;
    DrawingScopes::DocumentLock lock(DrawingScopes::CurrentDocument());
    AcDbDatabase* db = lock.database();
    if (!db)
        return;  // the host refused the lock: nothing changed
    try {

        AcDbObjectId definitionId;
        {
            AcDbBlockTable* rawTable = nullptr;
            if (db->getBlockTable(rawTable, AcDb::kForWrite) != Acad::eOk)
                return;
            OpenedObject<AcDbBlockTable> table(rawTable);
            OpenedObject<AcDbBlockTableRecord> definition(CommonMethods::CreateUniqueBlock(db, name, table));
            if (!definition) {
                WarnRefusedName(name);
                return;
            }
            // The id is kept because the definition is given back when this scope closes, before
            // the drag needs it.
            definitionId = definition->objectId();

            const double count = Number(units);
            // For example, 42 units give 42 × 4.4 = 184.8.
            const double H = count * unitSize;
            const double W = RackGeometry::FrameWidth(side, width, depth, system);
            const QString word = RackGeometry::ViewWord(side);
            PendingEntities pending;
            // An unknown side word skips both the frame and the caption, while ticks and numbers
            // are still drawn.
            if (!word.isEmpty())
                RackGeometry::RackBordersAndLabel(H, W, pending.list, (word + QStringLiteral(" VIEW")).toStdWString());
            RackGeometry::LinesSquare(pending.list, count, W);
            RackGeometry::Numbers(pending.list, count, W);
            pending.AppendTo(definition.get());

            // Imperial depths get an inch mark, so "30" is stored as 30" in DEPTH.
            const QString depthText = system == QLatin1String("Imperial") ? depth + QLatin1Char('"') : depth;
            // RACKNAME sits 3 above the frame and is the only one passed false as the last
            // argument. The other three share a point 2 below the frame.
            pending.list.push_back(CommonMethods::AttributeAdd(P(0, 3), "RackName", "RACKNAME", Utf8(name), 3.5, false));
            pending.list.push_back(
                CommonMethods::AttributeAdd(P(0, -H - 2), "RackProperties", "RACKVIEW", Utf8(word), 2, true));
            pending.list.push_back(
                CommonMethods::AttributeAdd(P(0, -H - 2), "RackProperties", "SIZE", Utf8(units), 2, true));
            pending.list.push_back(
                CommonMethods::AttributeAdd(P(0, -H - 2), "RackProperties", "DEPTH", Utf8(depthText), 2, true));
            pending.AppendTo(definition.get());
        }

        // The jig returns the reference still open for write; wrapping it here gives it back on
        // every exit from the try block.
        OpenedObject<AcDbBlockReference> reference(DeviceJig::InsertBlockWithJig(definitionId));
        if (!reference) {
            acutPrintf(L"\nOperation has been cancelled.");
            return;
        }
        OpenedObject<AcDbBlockTableRecord> space = DrawingScopes::OpenModelSpace(db, AcDb::kForWrite);
        if (!space)
            return;
        // These are the tags of the four attribute definitions appended above.
        CommonMethods::UpdateAttributes({L"RACKNAME", L"RACKVIEW", L"DEPTH", L"SIZE"}, reference.get(), space.get(),
                                        definitionId);
    } catch (...) {
        // Ends quietly: every scope above has given back what it held, and what
        // was already added stays.
    }
}
