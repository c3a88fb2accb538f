// The pieces the fill and the free placement share: side codes, item sizes,
// the outline block of an item in one rack view and the frame corner of a view.
#include "Classes/Racks/RackMethods.h"
#include "Classes/Racks/RackParts.h"
#include "Classes/Racks/RackScan.h"

#include "Classes/Attributes/CommonMethods.h"
#include "Classes/AutoCAD/DrawingScopes.h"

#include <cmath>
#include <memory>

using DrawingScopes::OpenedObject;
using RackParts::Number;
using RackParts::PendingEntities;
using RackParts::Utf8;

namespace {

// These are the view words as stored in RACKVIEW and compared with each RackView's word below.
const QString kFront = QStringLiteral("FRONT");
const QString kRear = QStringLiteral("REAR");
const QString kSide = QStringLiteral("SIDE");

// Both "Patch Panel" and "Termination Panel" count, since the test looks for the substring.
bool IsPanel(const EquipmentItem& item)
{
    return item.Type.contains(QLatin1String("Panel"));
}

bool IsFrontOrRear(const QString& word)
{
    return word == kFront || word == kRear;
}

// The attribute definitions of an in-rack drawing, in their fixed order; the
// tags, in the same order, for the reference's attributes.
std::vector<std::wstring> AddDefinitions(std::vector<AcDbEntity*>& entities, const EquipmentItem& item,
                                         const QString& viewWord, bool nameVisible)
{
    // Text height is 1.8 for outlines narrower than 12 and 2.5 otherwise. `middle` centres a line
    // of that height in the outline: 48.26 × 8.8 gives (24.13, 3.15).
    const RackDrawing::ItemSize size = RackDrawing::SizeOf(item);
    const double h = size.W < 12 ? 1.8 : 2.5;
    const AcGePoint3d middle(size.W / 2, size.H / 2 - h / 2, 0);
    const AcGePoint3d corner(0, 3, 0);
    // Each add pushes an entity and its tag together, so `tags` lines up one to one with the
    // attribute definitions pushed.
    std::vector<std::wstring> tags;
    auto add = [&](const AcGePoint3d& at, const char* layer, const std::string& tag, const QString& text,
                   double height, bool hidden) {
        entities.push_back(CommonMethods::AttributeAdd(at, layer, tag, Utf8(text), height, hidden));
        tags.push_back(CommonMethods::Utf8ToWstring(tag));
    };

    const char* nameTag = item.Type == QLatin1String("Patch Panel")         ? "PATCHNAME"
                          : item.Type == QLatin1String("Termination Panel") ? "TERMNAME"
                                                                            : "SYSNAME";
    // The name shows when asked for or in a front or rear view; in any other view it is passed as
    // hidden.
    add(middle, "RackDeviceSysname", nameTag, item.Sysname, h, !(nameVisible || IsFrontOrRear(viewWord)));
    add(corner, "RackDeviceProperties", "LOCATION", item.Location, 3.5, true);
    add(corner, "RackDeviceProperties", "RACK", QString(), 3.5, true);
    if (item.Type == QLatin1String("Device")) {
        add(middle, "RackDeviceProperties", "MODEL",
            item.Manufacturer + QLatin1Char(' ') + item.Model, 3.5, true);
        add(corner, "RackDeviceProperties", "IP", item.IP, 3.5, true);
        add(corner, "RackDeviceProperties", "USER", QStringLiteral("Yes"), 3.5, true);
        add(corner, "RackDeviceProperties", "POWER", item.Power, 3.5, true);
        // Option tags are numbered from 1 in each list, e.g. "HARD OPTION 1", "HARD OPTION 2",
        // then "OPTION 1".
        int n = 0;
        for (const HardOption& option : item.HardOptions)
            add(corner, "Comment", "HARD OPTION " + std::to_string(++n), QString::fromStdString(option.OptName), 2,
                true);
        n = 0;
        for (const SoftOption& option : item.SoftOptions)
            add(corner, "Comment", "OPTION " + std::to_string(++n), QString::fromStdString(option.OptName), 1, true);
    } else if (item.Type == QLatin1String("Patch Panel")) {
        add(corner, "RackDeviceProperties", "PATCHWIDTH", item.Width, 3.5, true);
        add(corner, "RackDeviceProperties", "PATCHHEIGHT", item.Height, 3.5, true);
        add(corner, "RackDeviceProperties", "PATCHDEPTH", item.Depth, 3.5, true);
    } else if (item.Type == QLatin1String("Termination Panel")) {
        add(corner, "RackDeviceProperties", "TERMWIDTH", item.Width, 3.5, true);
        add(corner, "RackDeviceProperties", "TERMHEIGHT", item.Height, 3.5, true);
        add(corner, "RackDeviceProperties", "TERMDEPTH", item.Depth, 3.5, true);
    }
    return tags;
}

}  // namespace

namespace RackDrawing {

bool SideCode::Draws(const QString& viewWord) const
{
    return (front && viewWord == kFront) || (rear && viewWord == kRear) || (side && viewWord == kSide);
}

QString SideCode::LocationWord(const QString& viewWord) const
{
    // Codes starting with F or R fix the word; "S" and "SDF" leave it empty, so each view names
    // itself.
    return word.isEmpty() ? viewWord : word;
}

SideCode ParseSideCode(const QString& code)
{
    // "FRS" sets front, rear and side with word FRONT, and "FS" sets front and side only. "RS"
    // sets rear and a right-aligned side with word REAR, while "SDF" sets only a right-aligned
    // side. Any other code leaves every flag false.
    SideCode c;
    if (code == QLatin1String("F") || code == QLatin1String("FS") || code == QLatin1String("FR")
        || code == QLatin1String("FRS")) {
        c.front = true;
        c.rear = code.contains(QLatin1Char('R'));
        c.side = code.endsWith(QLatin1Char('S'));
        // With the front view drawn, the location names it in every view.
        c.word = kFront;
    } else if (code == QLatin1String("R") || code == QLatin1String("RS")) {
        c.rear = true;
        c.side = code == QLatin1String("RS");
        c.sideRightAligned = c.side;
        c.word = kRear;
    } else if (code == QLatin1String("S")) {
        c.side = true;
    } else if (code == QLatin1String("SDF")) {
        c.side = true;
        c.sideRightAligned = true;
    }
    return c;
}

ItemSize SizeOf(const EquipmentItem& item)
{
    // Panel sizes are in rack units and inches, device sizes in millimetres; all come out in
    // centimetres. A panel of height "2" and width "19" is 8.8 × 48.26, and a device 88 mm high is
    // 8.8.
    ItemSize s;
    if (IsPanel(item)) {
        s.H = Number(item.Height) / 10.0 * 44.0;
        s.W = Number(item.Width) / 10.0 * 25.4;
    } else {
        s.H = Number(item.Height) / 10.0;
        s.W = Number(item.Width) / 10.0;
    }
    // A depth with an inch mark is in inches, so 30" gives 76.2; "600" is millimetres and gives
    // 60.
    QString depth = item.Depth.trimmed();
    if (depth.contains(QLatin1Char('"'))) {
        depth.remove(QLatin1Char('"'));
        s.D = Number(depth) * 25.4 / 10.0;
    } else {
        s.D = Number(depth) / 10.0;
    }
    return s;
}

int UnitsTaken(const EquipmentItem& item)
{
    // The tolerance keeps a height of exactly n units (132 mm: 3 units) from
    // counting one more through rounding in the division.
    return static_cast<int>(std::ceil(SizeOf(item).H / kUnitSize - 1e-9));
}

double OutlineWidth(const EquipmentItem& item, const QString& viewWord)
{
    // Front and rear views show the width; any other word, side included, shows the depth.
    const ItemSize s = SizeOf(item);
    if (IsFrontOrRear(viewWord))
        return s.W;
    // A panel without a depth still shows in a side view.
    return IsPanel(item) && s.D == 0 ? 8.0 : s.D;
}

QString LocationText(const QString& rackName, int unit, const QString& word)
{
    // Rack "R1", unit 5 and word FRONT give "R1, Unit 5, FRONT".
    return rackName + QStringLiteral(", Unit ") + QString::number(unit) + QStringLiteral(", ") + word;
}

AcGePoint3d GetLowerXCoordinate(AcDbBlockReference* rack)
{
    // The reference is exploded and only its vertical lines are kept, which in a rack view from
    // CreateRack are the two frame sides (ticks are horizontal). Their lower ends are the frame's
    // bottom corners, and the left one is returned.
    DrawingScopes::ExplodedPieces pieces;
    if (!rack || !pieces.explode(rack))
        return AcGePoint3d(0, 0, 0);
    std::vector<AcGePoint3d> lowerEnds;
    for (int i = 0; i < pieces.length(); ++i) {
        const AcDbLine* line = AcDbLine::cast(pieces.at(i));
        if (!line)
            continue;
        const AcGePoint3d s = line->startPoint(), e = line->endPoint();
        if (std::fabs(s.x - e.x) < 1e-6)
            lowerEnds.push_back(s.y < e.y ? s : e);
    }
    // Any count other than two, a failed explode or a null reference yields the origin.
    if (lowerEnds.size() != 2)
        return AcGePoint3d(0, 0, 0);
    return lowerEnds[0].x < lowerEnds[1].x ? lowerEnds[0] : lowerEnds[1];
}

void DrawRackDevice(std::vector<AcDbEntity*>& entities, const EquipmentItem& item, const std::string& view)
{
    // The outline's lower-left corner is the block origin, so inserting at a unit boundary puts
    // the item's bottom on it.
    const double H = SizeOf(item).H;
    const double X = OutlineWidth(item, QString::fromStdString(view));
    auto outline = std::make_unique<AcDbPolyline>(4);
    outline->addVertexAt(0, AcGePoint2d(0, 0));
    outline->addVertexAt(1, AcGePoint2d(0, H));
    outline->addVertexAt(2, AcGePoint2d(X, H));
    outline->addVertexAt(3, AcGePoint2d(X, 0));
    outline->setClosed(true);
    outline->setLayer(L"RackDeviceBorder");
    // The unique_ptr holds the polyline until the vector takes the raw pointer.
    entities.push_back(outline.release());
}

bool AcceptsBlockName(const QString& sysname)
{
    // The host's own rule decides: a record outside any database takes a name
    // only when the block table would.
    AcDbBlockTableRecord probe;
    const AcString name = CommonMethods::formatQStringToAcString(sysname + QStringLiteral("_1"));
    // Only the status is used; the probe is never added to a database.
    return probe.setName(name.kwszPtr()) == Acad::eOk;
}

AcDbObjectId DrawItemBlock(AcDbDatabase* db, const EquipmentItem& item, const QString& viewWord,
                           const AcGePoint3d& at, bool nameVisible)
{
    // Model space is opened first, so a failure there returns before any definition is created.
    OpenedObject<AcDbBlockTableRecord> space = DrawingScopes::OpenModelSpace(db, AcDb::kForWrite);
    if (!space)
        return AcDbObjectId::kNull;
    AcDbObjectId definitionId;
    std::vector<std::wstring> tags;
    {
        AcDbBlockTable* rawTable = nullptr;
        if (db->getBlockTable(rawTable, AcDb::kForWrite) != Acad::eOk)
            return AcDbObjectId::kNull;
        OpenedObject<AcDbBlockTable> table(rawTable);
        // The definition is named from the system name; without one the null id is returned and
        // nothing is drawn.
        OpenedObject<AcDbBlockTableRecord> definition(CommonMethods::CreateUniqueBlock(db, item.Sysname, table));
        if (!definition)
            return AcDbObjectId::kNull;
        definitionId = definition->objectId();
        PendingEntities pending;
        DrawRackDevice(pending.list, item, Utf8(viewWord));
        // The outline goes in before the attribute definitions, and `tags` records their tags for
        // the reference.
        tags = AddDefinitions(pending.list, item, viewWord, nameVisible);
        pending.AppendTo(definition.get());
    }
    // The table and definition are given back before the reference is made. The reference stays
    // owned by the unique_ptr until model space accepts it, so a failed append does not leave it
    // dangling.
    auto reference = std::make_unique<AcDbBlockReference>(at, definitionId);
    if (space->appendAcDbEntity(reference.get()) != Acad::eOk)
        return AcDbObjectId::kNull;
    OpenedObject<AcDbBlockReference> placed(reference.release());
    CommonMethods::UpdateAttributes(tags, placed.get(), space.get(), definitionId);
    return placed->objectId();
}

double OutlineX(const RackView& view, const EquipmentItem& item, bool rightAligned)
{
    // Left-aligned outlines start at the frame's left edge, and right-aligned ones end at its
    // right edge. A 76.2 wide frame and a 60 deep item put x at lowerLeft.x + 16.2.
    if (!rightAligned)
        return view.lowerLeft.x;
    return view.lowerLeft.x + view.frameWidth - OutlineWidth(item, view.word);
}

}  // namespace RackDrawing

