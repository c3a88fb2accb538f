/*
 * Draws patch and termination panels as stacked row blocks. DrawPanel checks the name with
 * RefusedNameReason and then, under the document lock, checks it against the equipment list and
 * creates the layers. It builds each row's block definition with MakeRowDefinition, which asks the
 * panel's drawRow callback for fresh entities and appends them to a new record. The user drags the
 * first row into place, and its insertion point fixes every later row kRowPitch lower. The row
 * drawers only collect new entities into a vector, and ownership passes through EntityBatch to the
 * block record.
 */
#include "Classes/AutoCAD/PanelRows.h"

#include "Classes/Attributes/CommonMethods.h"
#include "Classes/AutoCAD/AutoCADLayers.h"
#include "Classes/AutoCAD/DrawingScopes.h"
#include "Classes/EquipmentList/EquipmentListMethods.h"
#include "Classes/Jigs/Jigs.h"

#include <QMessageBox>

using DrawingScopes::OpenedObject;

namespace PanelRows {
namespace {

AcGePoint3d P(double x, double y)
{
    return AcGePoint3d(x, y, 0.0);
}

AcString Wide(const std::string& utf8)
{
    return AcString(CommonMethods::Utf8ToWstring(utf8));
}

void AddLine(std::vector<AcDbEntity*>& entities, const AcGePoint3d& a, const AcGePoint3d& b, const Layers& layers)
{
    auto* line = new AcDbLine(a, b);
    // Pushed before the layer is set, so if Wide or setLayer throws, the line is already in the
    // list that MakeRowDefinition's catch deletes.
    entities.push_back(line);
    line->setLayer(Wide(layers.border).kwszPtr());
}

void AddText(std::vector<AcDbEntity*>& entities, const AcGePoint3d& at, const std::wstring& contents, double height,
             const std::string& layer)
{
    auto* text = new AcDbMText();
    // Same order as AddLine: into the list first, then its properties.
    entities.push_back(text);
    text->setLocation(at);
    text->setContents(contents.c_str());
    text->setTextHeight(height);
    text->setLayer(Wide(layer).kwszPtr());
}

// Four lines, each corner joined to the next and the last to the first.
void AddBox(std::vector<AcDbEntity*>& entities, double left, double right, const Layers& layers)
{
    // Each box is 3 high, from y = -0.5 down to -3.5, spanning left to right; e.g. left -11 and
    // right -8 give a 3 by 3 square.
    const AcGePoint3d corners[4] = {P(left, -0.5), P(right, -0.5), P(right, -3.5), P(left, -3.5)};
    for (int i = 0; i < 4; ++i)
        AddLine(entities, corners[i], corners[(i + 1) % 4], layers);
}

// Holds new entities until they are appended; whatever is not handed over is
// deleted, also when something throws half-way.
class EntityBatch {
public:
    // Takes ownership of each pointer in raw; any still owned when the batch goes out of scope is
    // deleted by its unique_ptr.
    explicit EntityBatch(std::vector<AcDbEntity*>&& raw)
    {
        for (AcDbEntity* e : raw)
            owned_.emplace_back(e);
    }
    // Callers release an entry once the database has taken it; the rest are deleted with the
    // batch.
    std::vector<std::unique_ptr<AcDbEntity>>& entities() { return owned_; }

private:
    std::vector<std::unique_ptr<AcDbEntity>> owned_;
};

using DrawingScopes::WorkingDatabase;

// A new block definition for row `row`, holding its entities; the null id when
// the block table cannot be opened or the host refuses the record.
AcDbObjectId MakeRowDefinition(AcDbDatabase* db, const Panel& panel, int row)
{
    AcDbBlockTable* rawTable = nullptr;
    // Opened for write so a new record can be added; OpenedObject closes the table on every
    // return.
    if (!db || db->getBlockTable(rawTable, AcDb::kForWrite) != Acad::eOk)
        return AcDbObjectId::kNull;
    OpenedObject<AcDbBlockTable> table(rawTable);

    std::vector<AcDbEntity*> raw;
    // If drawRow throws, the entities it already made go to a batch that deletes them, and the
    // exception then reaches DrawPanel's catch.
    try {
        panel.drawRow(row, raw);
    } catch (...) {
        EntityBatch discarded(std::move(raw));
        throw;
    }
    EntityBatch batch(std::move(raw));

    // A null record means nothing was appended, and the batch deletes every entity as the function
    // returns.
    OpenedObject<AcDbBlockTableRecord> record(CommonMethods::CreateUniqueBlock(db, panel.sysname, table));
    if (!record)
        return AcDbObjectId::kNull;
    for (std::unique_ptr<AcDbEntity>& entity : batch.entities()) {
        if (record->appendAcDbEntity(entity.get()) != Acad::eOk)
            continue;  // the batch discards it
        entity.release()->close();
    }
    // The id is read while the record is open; the record, the batch and then the table are
    // released as their scopes end.
    return record->objectId();
}

bool NameIsListed(const QString& sysname)
{
    // The whole equipment list is read from the drawing on each call and scanned for an exact
    // name.
    for (const EquipmentItem& row : EquipmentListMethods::GetEquipmentListFromDrawing())
        if (row.Sysname == sysname)
            return true;
    return false;
}

bool HoldsLineBreak(const QString& text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // LF, CR, VT, FF, NEL and the Unicode line and paragraph separators all count; a tab does
        // not.
        if (u == u'\n' || u == u'\r' || u == u'\v' || u == u'\f' || u == 0x85 || u == 0x2028 || u == 0x2029)
            return true;
    }
    return false;
}

}  // namespace

std::string Utf8(const QString& text)
{
    return text.toUtf8().toStdString();
}

QString DepthText(const QString& depth, const QString& system)
{
    // Only the exact text "Imperial" adds the inch mark, so 19 becomes 19"; any other system
    // leaves the depth as given.
    return system == QLatin1String("Imperial") ? depth + QLatin1Char('"') : depth;
}

const Layers& PatchLayers()
{
    // Built once on first use, in the order of Layers: border, number, direction, name, conn.
    static const Layers layers{"PatchBorder", "PatchNumber", "PatchDirection", "PatchName", "PatchConn"};
    return layers;
}

const Layers& TermLayers()
{
    static const Layers layers{"TermBorder", "TermNumber", "TermDirection", "TermName", "TermConn"};
    return layers;
}

NumberText NumberFor(int number, double w)
{
    const std::wstring digits = std::to_wstring(number);
    // Worked with w = 20: 7 stands at left x -10 and right x 7.1, height 1.5; 42 moves both 0.5
    // further left (-10.5, 6.6); 123 moves 0.9 and 1 further left (-10.9, 6.1) and gets the \W0.9;
    // width code. Negative numbers take the last branch.
    if (number >= 100)
        return {-w / 2 - 0.9, w / 2 - 3.9, 1.4, L"\\W0.9;" + digits};
    if (number >= 10)
        return {-w / 2 - 0.5, w / 2 - 3.4, 1.5, digits};
    return {-w / 2, w / 2 - 2.9, 1.5, digits};
}

void DrawFullRow(double w, std::vector<AcDbEntity*>& entities, const std::string& labelA, const std::string& labelB,
                 int number, const Layers& layers)
{
    // With w = 20 the boxes span -11..-8 and 6..9, the middle line joins them at y = -2, and the
    // stubs run 2 further out, to -13 and 11.
    AddBox(entities, -w / 2 - 1, -w / 2 + 2, layers);
    AddBox(entities, w / 2 - 4, w / 2 - 1, layers);
    AddLine(entities, P(w / 2 - 4, -2), P(-w / 2 + 2, -2), layers);
    AddLine(entities, P(-w / 2 - 1, -2), P(-w / 2 - 3, -2), layers);
    AddLine(entities, P(w / 2 - 1, -2), P(w / 2 + 1, -2), layers);
    const NumberText n = NumberFor(number, w);
    // Both sides show the same number, at y = -1 in the upper part of their boxes.
    AddText(entities, P(n.leftX, -1), n.contents, n.height, layers.number);
    AddText(entities, P(n.rightX, -1), n.contents, n.height, layers.number);
    // Side letters are 1 high at y = -2.2, just below the middle line: A just right of the left
    // box, B 1 left of the right box.
    AddText(entities, P(-w / 2 + 2.5, -2.2), CommonMethods::Utf8ToWstring(labelA.empty() ? "A" : labelA), 1.0,
            layers.direction);
    AddText(entities, P(w / 2 - 5, -2.2), CommonMethods::Utf8ToWstring(labelB.empty() ? "B" : labelB), 1.0,
            layers.direction);
}

void DrawLeftCell(double w, std::vector<AcDbEntity*>& entities, int number, const Layers& layers)
{
    // The same left box, stub and number as DrawFullRow, without the right half, middle line or
    // letters.
    AddBox(entities, -w / 2 - 1, -w / 2 + 2, layers);
    AddLine(entities, P(-w / 2 - 1, -2), P(-w / 2 - 3, -2), layers);
    const NumberText n = NumberFor(number, w);
    AddText(entities, P(n.leftX, -1), n.contents, n.height, layers.number);
}

int StartNumber(const QString& text)
{
    bool ok = false;
    // Any text that toInt cannot read whole in base 10, such as "12a", an empty text or one out of
    // int range, gives 0.
    const int n = text.toInt(&ok, 10);
    return ok ? n : 0;
}

QString RefusedNameReason(const QString& sysname, int lastRow)
{
    if (sysname.isEmpty())
        return QStringLiteral("the name is empty");
    if (HoldsLineBreak(sysname))
        return QStringLiteral("the name holds a line break");
    // The host's own rule decides: a record outside any database takes a name
    // only when the host would accept it in the block table.
    AcDbBlockTableRecord probe;
    // Tries the first and the last row names: for name PP1 and lastRow 24 these are PP1_1 and
    // PP1_24; a rows count below 1 tries _1 twice.
    for (int n : {1, std::max(1, lastRow)}) {
        const AcString candidate =
            CommonMethods::formatQStringToAcString(sysname + QLatin1Char('_') + QString::number(n));
        if (probe.setName(candidate.kwszPtr()) != Acad::eOk)
            return QStringLiteral("the drawing does not accept it as a block name");
    }
    return QString();
}

void DrawPanel(const Panel& panel)
{
    AcApDocument* doc = DrawingScopes::CurrentDocument();
    if (!doc)
        return;

    // Refused before anything is locked or drawn: an empty name would also
    // collide with every unnamed row in the duplicate check, and a name the block
    // table refuses would leave a panel without its rows.
    const QString reason = RefusedNameReason(panel.sysname, panel.rows);
    if (!reason.isEmpty()) {
        QMessageBox::warning(nullptr, QStringLiteral("Invalid sysname"),
                             QStringLiteral("The sysname \"") + panel.sysname + QStringLiteral("\" cannot be used: ")
                                 + reason + QStringLiteral(". Operation stopped"),
                             QMessageBox::Ok);
        return;
    }

    // The lock is taken only after the name passes; if the document cannot be locked, nothing is
    // drawn.
    DrawingScopes::DocumentLock lock(doc);
    if (!lock.locked())
        return;
    try {
        // Runs under the lock and reads the equipment list from the drawing; a panel with
        // checkDuplicates false skips it.
        if (panel.checkDuplicates && NameIsListed(panel.sysname)) {
            QMessageBox::warning(nullptr, QStringLiteral("Duplicate element"),
                                 QStringLiteral("The sysname ") + panel.sysname
                                     + QStringLiteral(" already exists. Operation stopped"),
                                 QMessageBox::Ok);
            return;
        }

        AcDbDatabase* db = WorkingDatabase();
        if (!db)
            return;
        // Nothing else creates the panel layers; without them every row would
        // fall on the host's default layer.
        AutoCADLayers::AddLayersInternal(panel.layers);

        // Row 0's definition exists before the drag, which inserts it; if it fails here, only the
        // layers have been added.
        const AcDbObjectId first = MakeRowDefinition(db, panel, 0);
        if (first.isNull())
            return;
        AcGePoint3d at;
        // Null means the drag was cancelled; otherwise at is the base from which every later row
        // is placed.
        OpenedObject<AcDbBlockReference> firstRow(DeviceJig::InsertBlockWithJig(first, at));
        if (!firstRow) {
            acutPrintf(L"\nOperation has been cancelled.");
            return;
        }
        auto space = DrawingScopes::OpenModelSpace(db, AcDb::kForWrite);
        if (!space)
            return;
        // The first reference stays open while its attributes are filled, then it is closed before
        // the loop opens more.
        CommonMethods::UpdateAttributes(panel.attributeTags, firstRow.get(), space.get(), first);
        firstRow.reset();

        // Rows 1 to rows - 1 stand kRowPitch apart below the first, so with at.y = 100 row 3 is at
        // 88. A failed row stops the loop and leaves the rows placed so far; the message counts
        // rows from 1.
        for (int row = 1; row < panel.rows; ++row) {
            const AcDbObjectId definition = MakeRowDefinition(db, panel, row);
            if (definition.isNull()) {
                acutPrintf(L"\nRow %d of the panel could not be drawn.", row + 1);
                return;
            }
            auto reference = std::make_unique<AcDbBlockReference>(
                AcGePoint3d(at.x, at.y - kRowPitch * row, at.z), definition);
            // On failure the unique_ptr deletes the reference that was never appended.
            if (space->appendAcDbEntity(reference.get()) != Acad::eOk) {
                acutPrintf(L"\nRow %d of the panel could not be drawn.", row + 1);
                return;
            }
            // Once appended, the reference belongs to the database; this scope closes it after its
            // attributes are set.
            OpenedObject<AcDbBlockReference> placed(reference.release());
            CommonMethods::UpdateAttributes(panel.attributeTags, placed.get(), space.get(), definition);
        }
    } catch (...) {
        // Ends quietly; every scope above has given back what it held.
    }
}

}  // namespace PanelRows
