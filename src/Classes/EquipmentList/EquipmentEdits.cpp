// Edits through rows of the equipment list: each finds the row's blocks again
// by system name and type in one scan of the drawing and changes or erases them,
// holding the current document's write lock throughout.
#include "Classes/EquipmentList/EquipmentListMethods.h"

#include "Classes/Attributes/CommonMethods.h"
#include "Classes/AutoCAD/AutoCADLayers.h"
#include "Classes/AutoCAD/DrawingScopes.h"
#include "Classes/AutoCAD/StaticGeometry.h"
#include "Classes/AutoCAD/WriteCheck.h"
#include "Classes/CableList/CableListMethods.h"
#include "Classes/EquipmentList/EquipmentReading.h"

#include <QMap>
#include <QSet>

#include <algorithm>
#include <exception>
#include <memory>
#include <optional>
#include <utility>

using namespace EquipmentReading;

namespace {

// One block reference as the edits see it.
struct FoundBlock {
    AcDbObjectId id;
    EquipmentItem item;  // identity fields only
};

// Every block of the program in space (null: model space), each opened and
// read once; given names, only those whose name may be one of them (see
// MayBeNamed), the others passed over after a look at their name. False (no
// blocks) when the space cannot be read.
// What a scan of blocks keeps of each entity it meets (see ScanBlocks).
class BlockScanner {
public:
    BlockScanner(std::vector<FoundBlock>& blocks, const QSet<QString>* names) : blocks_(blocks), names_(names)
    {
        context_.detail = Detail::Identity;
    }

    void Visit(const AcDbObjectId& id)
    {
        // Any other entity refuses to open as a block reference before it opens.
        AcDbObjectPointer<AcDbBlockReference> block(id, AcDb::kForRead);
        if (block.openStatus() != Acad::eOk)
            return;
        AcDbBlockReference* reference = block.object();
        if (names_ && !MayBeNamed(reference, *names_))
            return;
        attributes_.Read(reference);
        EquipmentItem item = ReadReference(reference, attributes_, context_);
        if (item.Type == kNotDolvi)
            return;
        blocks_.push_back({id, std::move(item)});
    }

private:
    std::vector<FoundBlock>& blocks_;
    const QSet<QString>* names_;
    ReadContext context_;
    StaticGeometry::BlockAttributes attributes_;
};

bool ScanBlocks(AcDbBlockTableRecord* space, std::vector<FoundBlock>& blocks, const QSet<QString>* names = nullptr)
{
    BlockScanner scanner(blocks, names);
    const Acad::ErrorStatus es = ForEachEntityIn(space, [&](const AcDbObjectId& id) { scanner.Visit(id); });
    if (es != Acad::eOk) {
        blocks.clear();
        return false;
    }
    return true;
}

// A row's blocks: same name and type; the side view belongs to a rack row.
bool BelongsToRow(const EquipmentItem& block, const EquipmentItem& row)
{
    if (block.Sysname != row.Sysname)
        return false;
    return block.Type == row.Type || (row.Type == kRack && block.Type == kRackSide);
}

const wchar_t* NameTag(const QString& type)
{
    if (type == kDevice)
        return L"SYSNAME";
    if (type.contains(QLatin1String("Patch")))
        return L"PATCHNAME";
    if (type.contains(QLatin1String("Termination")))
        return L"TERMNAME";
    if (type.contains(QLatin1String("Rack")))
        return L"RACKNAME";
    return nullptr;
}

void PrintTakenName(const QString& name)
{
    const std::vector<wchar_t> text = CommonMethods::QStringToWCharBuffer(name);
    acutPrintf(L"\nThe name \"%ls\" is already used in the drawing. Rename stopped.\n", text.data());
}

void PrintNothingRenamed(const QString& name)
{
    const std::vector<wchar_t> text = CommonMethods::QStringToWCharBuffer(name);
    acutPrintf(L"\nNo block of \"%ls\" was found in the drawing. Nothing was renamed.\n", text.data());
}

// ---- the steps of a rename

using Rename = EquipmentListMethods::Rename;

bool KeepsName(const Rename& row)
{
    return row.newName == CommonMethods::kNameNotChanged;
}

// The new names as host strings, converted before anything changes, so that a
// text that cannot be converted stops the edit with the drawing untouched.
std::vector<AcString> ConvertNewNames(const std::vector<Rename>& rows)
{
    std::vector<AcString> names;
    names.reserve(rows.size());
    for (const Rename& row : rows)
        names.push_back(KeepsName(row) ? AcString() : AcString(CommonMethods::Utf8ToWstring(row.newName)));
    return names;
}

// What a call decided for its rows before anything is written.
struct RenamePlan {
    std::vector<std::vector<size_t>> blocksOfRow;  // per row, indices into the scan
    QMap<QString, QString> labelRenames;           // old name -> new name
};

// Decides every row before anything is written. Each row's blocks are found
// against the names as they stood when the call began; a new name is decided
// against the names the blocks will carry once the batch is done, so names the
// batch itself vacates are free (AMP1 -> AMP2 while AMP2 -> AMP3). A row whose
// blocks are missing or whose new name is taken gets no blocks and stays not
// updated (said on the command line).
RenamePlan DecideRows(const std::vector<Rename>& rows, const std::vector<FoundBlock>& blocks,
                      std::vector<bool>& updated, bool say)
{
    RenamePlan plan;
    plan.blocksOfRow.resize(rows.size());
    std::vector<long> rowOfBlock(blocks.size(), -1);
    std::vector<bool> refused(rows.size(), false);
    for (size_t r = 0; r < rows.size(); ++r) {
        for (size_t i = 0; i < blocks.size(); ++i)
            if (BelongsToRow(blocks[i].item, rows[r].item)) {
                plan.blocksOfRow[r].push_back(i);
                rowOfBlock[i] = static_cast<long>(r);
            }
        // A row none of whose blocks is in the drawing is not updated, and a
        // rename of it renames nothing: saying so keeps the caller from showing
        // a name that no block carries.
        if (plan.blocksOfRow[r].empty()) {
            if (!KeepsName(rows[r]) && say)
                PrintNothingRenamed(rows[r].item.Sysname);
            refused[r] = true;
        }
    }
    // The name a block carries once the batch is done. (A block that two rows
    // both find takes the last one's name, as the writes run in row order.)
    auto finalName = [&](size_t i) {
        const long r = rowOfBlock[i];
        if (r < 0 || refused[static_cast<size_t>(r)] || KeepsName(rows[static_cast<size_t>(r)]))
            return blocks[i].item.Sysname;
        return QString::fromStdString(rows[static_cast<size_t>(r)].newName);
    };
    // A refused row keeps its old name, which may take a name another row
    // wanted: repeat until no further row is refused.
    for (bool again = true; again;) {
        again = false;
        for (size_t r = 0; r < rows.size(); ++r) {
            if (refused[r] || KeepsName(rows[r]))
                continue;
            const QString newName = QString::fromStdString(rows[r].newName);
            // A name another block carries would merge two pieces of equipment
            // into one row and their cable labels into one set.
            const std::vector<size_t>& mine = plan.blocksOfRow[r];
            bool taken = false;
            for (size_t i = 0; i < blocks.size() && !taken; ++i)
                taken = finalName(i) == newName && std::find(mine.begin(), mine.end(), i) == mine.end();
            if (taken) {
                if (say)
                    PrintTakenName(newName);
                refused[r] = true;
                again = true;
            }
        }
    }
    for (size_t r = 0; r < rows.size(); ++r) {
        if (refused[r]) {
            plan.blocksOfRow[r].clear();
            continue;
        }
        if (!KeepsName(rows[r])) {
            const QString newName = QString::fromStdString(rows[r].newName);
            if (rows[r].item.Sysname != newName)
                plan.labelRenames.insert(rows[r].item.Sysname, newName);
        }
        updated[r] = true;
    }
    return plan;
}

// The cable labels follow the renamed blocks, all in one scan.
void RenameLabels(const QMap<QString, QString>& labelRenames, WriteCheck* check)
{
    CableListMethods::ReplaceMTextPrefixesByVariable(labelRenames, check);
}

QString BlockOf(const QString& sysname)
{
    return QStringLiteral("the block of \"%1\"").arg(sysname);
}

QString AttributeOf(const wchar_t* tag, const QString& sysname)
{
    return QStringLiteral("the attribute %1 of \"%2\"").arg(QString::fromWCharArray(tag), sysname);
}

// One attribute an edit gives a new text: the first of its block with the tag.
struct AttributeWrite {
    AcDbObjectId id;
    QString what;  // "the attribute SYSNAME of \"DISP\""
    std::wstring text;
};

// The attribute of the block tagged tag when its text is not text already: an
// attribute that keeps its text is not written, so that a layer locked for
// other reasons stops no edit that leaves it as it is.
void NoteAttributeWrite(AcDbBlockReference* reference, const wchar_t* tag, const std::wstring& text,
                        const QString& sysname, std::vector<AttributeWrite>& writes)
{
    std::wstring now;
    const AcDbObjectId id = StaticGeometry::FindAttribute(reference, tag, &now);
    if (!id.isNull() && now != text)
        writes.push_back({id, AttributeOf(tag, sysname), text});
}

// Writes the attributes; each one that refuses is said on the command line.
// False when one did.
bool WriteAttributes(const std::vector<AttributeWrite>& writes)
{
    bool all = true;
    for (const AttributeWrite& write : writes) {
        const Acad::ErrorStatus status = StaticGeometry::SetAttributeText(write.id, write.text.c_str());
        if (status == Acad::eOk)
            continue;
        all = false;
        CommonMethods::PrintLine(QStringLiteral("\nThe drawing refused to change %1: %2.\n")
                                     .arg(write.what, WriteCheck::Reason(status)));
    }
    return all;
}

// What a rename writes into the blocks of one row.
struct BlockWrites {
    size_t block;  // index into the scan
    std::vector<AttributeWrite> attributes;
};

// Per row, the attributes its blocks take new texts in: location, IP and
// (unless kept) the name, each only where its text changes.
// movedLocations: when not empty, per block the location a rack's new name
// gives it (empty: none), written in place of the row's.
std::vector<std::vector<BlockWrites>> DecideAttributes(const std::vector<Rename>& rows,
                                                       const std::vector<FoundBlock>& blocks,
                                                       const RenamePlan& plan,
                                                       const std::vector<AcString>& newNames,
                                                       const std::vector<QString>& movedLocations = {})
{
    std::vector<std::vector<BlockWrites>> writes(rows.size());
    for (size_t r = 0; r < rows.size(); ++r) {
        const std::wstring location = CommonMethods::QStringToWCharBuffer(rows[r].item.Location).data();
        const std::wstring ip = CommonMethods::QStringToWCharBuffer(rows[r].item.IP).data();
        for (const size_t i : plan.blocksOfRow[r]) {
            BlockWrites block{i, {}};
            AcDbObjectPointer<AcDbBlockReference> reference(blocks[i].id, AcDb::kForRead);
            if (reference.openStatus() == Acad::eOk) {
                const QString& sysname = rows[r].item.Sysname;
                if (!movedLocations.empty() && !movedLocations[i].isNull())
                    NoteAttributeWrite(reference.object(), L"LOCATION",
                                       CommonMethods::QStringToWCharBuffer(movedLocations[i]).data(), sysname,
                                       block.attributes);
                else
                    NoteAttributeWrite(reference.object(), L"LOCATION", location, sysname, block.attributes);
                NoteAttributeWrite(reference.object(), L"IP", ip, sysname, block.attributes);
                if (!KeepsName(rows[r]))
                    if (const wchar_t* tag = NameTag(blocks[i].item.Type))
                        NoteAttributeWrite(reference.object(), tag, newNames[r].kwszPtr(), sysname,
                                           block.attributes);
            }
            writes[r].push_back(std::move(block));
        }
    }
    return writes;
}

// The blocks every row will write and the attributes whose texts change, for a
// check before anything is written.
// Given withChanges, each is noted with its change (see NoteWrites).
void NoteBlocks(const std::vector<Rename>& rows, const std::vector<FoundBlock>& blocks,
                const std::vector<std::vector<BlockWrites>>& writes, WriteCheck& check, bool withChanges = false);

// The change that gives an attribute its new text.
WriteCheck::Change SetText(const std::wstring& text)
{
    return [text](AcDbEntity& entity) {
        AcDbAttribute* attribute = AcDbAttribute::cast(&entity);
        return attribute && attribute->setTextString(text.c_str()) == Acad::eOk;
    };
}

// A block whose attributes change is opened for write before them, as a write
// of its attributes always has: one that refuses stops its row.
WriteCheck::Change OpenBlock()
{
    return [](AcDbEntity&) { return true; };
}

// One block and its attribute writes, noted with their changes.
void NoteWrites(const AcDbObjectId& block, const QString& what, const std::vector<AttributeWrite>& attributes,
                WriteCheck& check)
{
    check.Add(block, what, OpenBlock());
    for (const AttributeWrite& attribute : attributes)
        check.Add(attribute.id, attribute.what, SetText(attribute.text));
}

void NoteBlocks(const std::vector<Rename>& rows, const std::vector<FoundBlock>& blocks,
                const std::vector<std::vector<BlockWrites>>& writes, WriteCheck& check, bool withChanges)
{
    for (size_t r = 0; r < rows.size(); ++r)
        for (const BlockWrites& block : writes[r]) {
            if (withChanges) {
                NoteWrites(blocks[block.block].id, BlockOf(rows[r].item.Sysname), block.attributes, check);
                continue;
            }
            check.Add(blocks[block.block].id, BlockOf(rows[r].item.Sysname));
            for (const AttributeWrite& attribute : block.attributes)
                check.Add(attribute.id, attribute.what);
        }
}

// The decided attribute texts into every block of every row; a block or an
// attribute that cannot be written after all keeps its texts, is said on the
// command line, and its row is not done.
void WriteBlocks(const std::vector<FoundBlock>& blocks, const std::vector<std::vector<BlockWrites>>& writes,
                 std::vector<bool>& updated)
{
    for (size_t r = 0; r < writes.size(); ++r) {
        for (const BlockWrites& block : writes[r]) {
            AcDbObjectPointer<AcDbBlockReference> reference(blocks[block.block].id, AcDb::kForWrite);
            if (reference.openStatus() != Acad::eOk) {
                updated[r] = false;
                continue;
            }
            if (!WriteAttributes(block.attributes))
                updated[r] = false;
        }
    }
}

}  // namespace

bool EquipmentListMethods::UpdateEquipmentItem(EquipmentItem item, std::string newName)
{
    return UpdateEquipmentItems({Rename{std::move(item), std::move(newName)}}).front();
}

namespace {

// Called only inside a catch block: prints what was thrown and marks every
// row as not updated.
void FailRows(std::vector<bool>& updated)
{
    try {
        throw;
    } catch (const std::exception& e) {
        acutPrintf(L"\nException in UpdateEquipmentItem: %hs", e.what());
    } catch (...) {
        acutPrintf(L"\nUnknown non-std exception in UpdateEquipmentItem.");
    }
    std::fill(updated.begin(), updated.end(), false);
}

// UpdateEquipmentItems over the blocks given, or over a scan of model space
// when none are; the caller holds the lock.
void UpdateRows(const std::vector<Rename>& rows, const std::vector<FoundBlock>* given, WriteCheck* check,
                std::vector<bool>& updated)
{
    try {
        AutoCADLayers::AddDefaultLayers();
        const std::vector<AcString> newNames = ConvertNewNames(rows);
        std::vector<FoundBlock> scanned;
        if (!given && !ScanBlocks(nullptr, scanned))
            return;
        const std::vector<FoundBlock>& blocks = given ? *given : scanned;
        const RenamePlan plan = DecideRows(rows, blocks, updated, check == nullptr);
        const std::vector<std::vector<BlockWrites>> writes = DecideAttributes(rows, blocks, plan, newNames);
        if (check) {
            NoteBlocks(rows, blocks, writes, *check);
            RenameLabels(plan.labelRenames, check);
            return;
        }
        // A device's blocks, their attributes and its labels never disagree:
        // when one of them cannot be written, none is.
        WriteCheck own;
        NoteBlocks(rows, blocks, writes, own);
        RenameLabels(plan.labelRenames, &own);
        if (const QString refusal = own.Refusal(); !refusal.isEmpty()) {
            CommonMethods::PrintLine(QLatin1Char('\n') + refusal + QLatin1Char('\n'));
            std::fill(updated.begin(), updated.end(), false);
            return;
        }
        // The labels were noted with their new texts; the blocks carry no
        // change in the check and are written next.
        own.ApplyNoted();
        WriteBlocks(blocks, writes, updated);
    } catch (...) {
        FailRows(updated);
    }
}

}  // namespace

std::vector<bool> EquipmentListMethods::UpdateEquipmentItems(const std::vector<Rename>& rows, WriteCheck* check)
{
    std::vector<bool> updated(rows.size(), false);
    DrawingScopes::DocumentLock lock(DrawingScopes::CurrentDocument());
    if (!lock.locked())
        return updated;
    UpdateRows(rows, nullptr, check, updated);
    return updated;
}

std::vector<bool> EquipmentListMethods::UpdateEquipmentItemsIn(
    const std::vector<EquipmentItem>& items, const std::vector<std::pair<AcDbObjectId, EquipmentItem>>& blocks)
{
    std::vector<bool> updated(items.size(), false);
    DrawingScopes::DocumentLock lock(DrawingScopes::CurrentDocument());
    if (!lock.locked())
        return updated;
    std::vector<Rename> rows;
    rows.reserve(items.size());
    for (const EquipmentItem& item : items)
        rows.push_back({item, CommonMethods::kNameNotChanged});
    std::vector<FoundBlock> found;
    found.reserve(blocks.size());
    for (const auto& [id, item] : blocks)
        found.push_back({id, item});
    UpdateRows(rows, &found, nullptr, updated);
    return updated;
}

std::function<void(const AcDbObjectId&)> EquipmentListMethods::ScanBlocksForRenameAlong(const QSet<QString>* names,
                                                                                         Blocks& blocks)
{
    blocks.clear();
    struct State {
        std::optional<QSet<QString>> names;
        std::vector<FoundBlock> found;
        std::optional<BlockScanner> scanner;
        Blocks* blocks;
    };
    auto state = std::make_shared<State>();
    if (names)
        state->names = *names;
    state->blocks = &blocks;
    state->scanner.emplace(state->found, state->names ? &*state->names : nullptr);
    return [state](const AcDbObjectId& id) {
        const size_t before = state->found.size();
        state->scanner->Visit(id);
        for (size_t i = before; i < state->found.size(); ++i)
            state->blocks->emplace_back(state->found[i].id, std::move(state->found[i].item));
        state->found.resize(before);
    };
}

bool EquipmentListMethods::ScanBlocksForRename(const QSet<QString>* names, Blocks& blocks)
{
    blocks.clear();
    std::vector<FoundBlock> found;
    if (!ScanBlocks(nullptr, found, names))
        return false;
    blocks.reserve(found.size());
    for (FoundBlock& b : found)
        blocks.emplace_back(b.id, std::move(b.item));
    return true;
}

std::vector<bool> EquipmentListMethods::NoteRename(const std::vector<Rename>& rows, const Blocks& given,
                                                   const QList<QPair<QString, QString>>& racks, WriteCheck& check,
                                                   const CableLabels* labels)
{
    std::vector<bool> updated(rows.size(), false);
    try {
        AutoCADLayers::AddDefaultLayers();
        const std::vector<AcString> newNames = ConvertNewNames(rows);
        std::vector<FoundBlock> blocks;
        blocks.reserve(given.size());
        for (const auto& [id, item] : given)
            blocks.push_back({id, item});
        const RenamePlan plan = DecideRows(rows, blocks, updated, false);
        // Where a rack renamed takes each block: from the location its row
        // writes into it, or from its own.
        std::vector<QString> moved;
        std::vector<long> rowOfBlock(blocks.size(), -1);
        if (!racks.isEmpty()) {
            moved.resize(blocks.size());
            for (size_t r = 0; r < rows.size(); ++r)
                for (const size_t i : plan.blocksOfRow[r])
                    rowOfBlock[i] = static_cast<long>(r);
            for (size_t i = 0; i < blocks.size(); ++i) {
                const QString& location = rowOfBlock[i] >= 0 ? rows[static_cast<size_t>(rowOfBlock[i])].item.Location
                                                              : blocks[i].item.Location;
                for (const auto& [oldName, newName] : racks) {
                    QString renamed;
                    if (CommonMethods::ReplaceLocationName(location, oldName, newName, renamed)) {
                        moved[i] = renamed.isNull() ? QStringLiteral("") : renamed;
                        break;
                    }
                }
            }
        }
        const std::vector<std::vector<BlockWrites>> writes = DecideAttributes(rows, blocks, plan, newNames, moved);
        NoteBlocks(rows, blocks, writes, check, true);
        if (labels && labels->labels && labels->cables)
            CableListMethods::ReplaceMTextPrefixesIn(plan.labelRenames, *labels->labels, *labels->cables, &check);
        else
            RenameLabels(plan.labelRenames, &check);
        for (size_t i = 0; i < moved.size(); ++i) {
            if (moved[i].isNull() || rowOfBlock[i] >= 0)
                continue;
            std::vector<AttributeWrite> attributes;
            {
                AcDbObjectPointer<AcDbBlockReference> reference(blocks[i].id, AcDb::kForRead);
                if (reference.openStatus() != Acad::eOk)
                    continue;
                NoteAttributeWrite(reference.object(), L"LOCATION",
                                   CommonMethods::QStringToWCharBuffer(moved[i]).data(), blocks[i].item.Sysname,
                                   attributes);
            }
            NoteWrites(blocks[i].id, BlockOf(blocks[i].item.Sysname), attributes, check);
        }
    } catch (...) {
        FailRows(updated);
    }
    return updated;
}

bool EquipmentListMethods::UpdateLocationInItems(EquipmentItem, QString newName, QString oldName, WriteCheck* check)
{
    DrawingScopes::DocumentLock lock(DrawingScopes::CurrentDocument());
    if (!lock.locked())
        return false;
    std::vector<FoundBlock> blocks;
    if (!ScanBlocks(nullptr, blocks))
        return false;
    bool all = true;
    for (const FoundBlock& b : blocks) {
        QString location;
        if (!CommonMethods::ReplaceLocationName(b.item.Location, oldName, newName, location))
            continue;
        std::vector<AttributeWrite> writes;
        {
            AcDbObjectPointer<AcDbBlockReference> reference(b.id, AcDb::kForRead);
            if (reference.openStatus() != Acad::eOk) {
                all = false;
                continue;
            }
            NoteAttributeWrite(reference.object(), L"LOCATION",
                               CommonMethods::QStringToWCharBuffer(location).data(), b.item.Sysname, writes);
        }
        if (check) {
            check->Add(b.id, BlockOf(b.item.Sysname));
            for (const AttributeWrite& write : writes)
                check->Add(write.id, write.what);
            continue;
        }
        AcDbObjectPointer<AcDbBlockReference> reference(b.id, AcDb::kForWrite);
        if (reference.openStatus() != Acad::eOk || !WriteAttributes(writes))
            all = false;
    }
    return all;
}

void EquipmentListMethods::RemoveEquipmentItem(EquipmentItem item, bool inRackOnly, AcDbBlockTableRecord* space)
{
    RemoveEquipmentItems({item}, inRackOnly, space);
}

namespace {

// The rows' names: most blocks carry none of them, and a look at their name
// rules them out before they are read.
QSet<QString> NamesOf(const QList<EquipmentItem>& items)
{
    QSet<QString> names;
    for (const EquipmentItem& row : items)
        names.insert(row.Sysname);
    return names;
}

// Notes in `noted` the blocks of the rows among those scanned, each with its
// erasing.
void NoteRemovals(const QList<EquipmentItem>& items, bool inRackOnly, const QSet<QString>& names,
                  const std::vector<FoundBlock>& blocks, WriteCheck& noted)
{
    for (const FoundBlock& b : blocks) {
        if ((inRackOnly && !b.item.InRack) || !names.contains(b.item.Sysname))
            continue;
        const bool matches = std::any_of(items.begin(), items.end(),
                                         [&](const EquipmentItem& row) { return BelongsToRow(b.item, row); });
        if (matches)
            noted.Add(b.id, BlockOf(b.item.Sysname), WriteCheck::EraseBlock());
    }
}

}  // namespace

EquipmentListMethods::RemovalWalk EquipmentListMethods::RemoveEquipmentItemsAlong(const QList<EquipmentItem>& items)
{
    struct State {
        QList<EquipmentItem> items;
        QSet<QString> names;
        std::vector<FoundBlock> blocks;
        std::optional<BlockScanner> scanner;
    };
    auto state = std::make_shared<State>();
    state->items = items;
    state->names = NamesOf(items);
    state->scanner.emplace(state->blocks, &state->names);
    RemovalWalk walk;
    walk.visit = [state](const AcDbObjectId& id) { state->scanner->Visit(id); };
    walk.note = [state](WriteCheck& check) { NoteRemovals(state->items, false, state->names, state->blocks, check); };
    return walk;
}

bool EquipmentListMethods::RemoveEquipmentItems(const QList<EquipmentItem>& items, bool inRackOnly,
                                                AcDbBlockTableRecord* space, WriteCheck* check)
{
    DrawingScopes::DocumentLock lock(DrawingScopes::CurrentDocument());
    if (!lock.locked())
        return false;
    const QSet<QString> names = NamesOf(items);
    std::vector<FoundBlock> blocks;
    if (!ScanBlocks(space, blocks, &names))
        return false;
    // A device keeps all its blocks or loses all of them. Given a check, the
    // blocks wait in it for the caller, who erases them once every other object
    // of its edit has passed too.
    WriteCheck own;
    WriteCheck& noted = check ? *check : own;
    NoteRemovals(items, inRackOnly, names, blocks, noted);
    if (check)
        return true;
    if (const QString refusal = own.Refusal(); !refusal.isEmpty()) {
        CommonMethods::PrintLine(QLatin1Char('\n') + refusal + QLatin1Char('\n'));
        return false;
    }
    return own.ApplyNoted();
}

namespace {

// The blocks of the devices drawn in the racks (see DevicesInRacks), and the
// devices' names, sorted.
bool FindRackContents(const QSet<QString>& racks, const QSet<QString>& leaving, std::vector<FoundBlock>& blocks,
                      QStringList& devices)
{
    devices.clear();
    if (racks.isEmpty())
        return true;
    std::vector<FoundBlock> scanned;
    if (!ScanBlocks(nullptr, scanned))
        return false;
    // A rack's own views hold its name, not a place in a rack.
    auto isDevice = [&leaving](const FoundBlock& b) {
        return !b.item.Sysname.isEmpty() && b.item.Type != kRack && b.item.Type != kRackSide
               && !leaving.contains(b.item.Sysname);
    };
    QSet<QString> inRacks;
    for (const FoundBlock& b : scanned)
        if (isDevice(b) && racks.contains(CommonMethods::RackOfLocation(b.item.Location)))
            inRacks.insert(b.item.Sysname);
    for (FoundBlock& b : scanned)
        if (isDevice(b) && inRacks.contains(b.item.Sysname))
            blocks.push_back(std::move(b));
    devices = QStringList(inRacks.begin(), inRacks.end());
    std::sort(devices.begin(), devices.end());
    return true;
}

}  // namespace

QStringList EquipmentListMethods::DevicesInRacks(const QSet<QString>& racks, const QSet<QString>& leaving)
{
    DrawingScopes::DocumentLock lock(DrawingScopes::CurrentDocument());
    if (!lock.locked())
        return {};
    std::vector<FoundBlock> blocks;
    QStringList devices;
    FindRackContents(racks, leaving, blocks, devices);
    return devices;
}

bool EquipmentListMethods::EmptyRacks(const QSet<QString>& racks, const QSet<QString>& leaving, WriteCheck& check,
                                      QStringList& devices)
{
    DrawingScopes::DocumentLock lock(DrawingScopes::CurrentDocument());
    if (!lock.locked())
        return false;
    std::vector<FoundBlock> blocks;
    if (!FindRackContents(racks, leaving, blocks, devices))
        return false;
    // The location a device had before it was placed in the rack is kept
    // nowhere: empty is the only location that invents nothing.
    const auto clearLocation = [](AcDbEntity& entity) {
        AcDbAttribute* attribute = AcDbAttribute::cast(&entity);
        return attribute && attribute->setTextString(L"") == Acad::eOk;
    };
    for (const FoundBlock& b : blocks) {
        if (b.item.InRack) {
            check.Add(b.id, BlockOf(b.item.Sysname), WriteCheck::EraseBlock());
            continue;
        }
        std::vector<AttributeWrite> writes;
        {
            AcDbObjectPointer<AcDbBlockReference> reference(b.id, AcDb::kForRead);
            if (reference.openStatus() != Acad::eOk)
                return false;
            NoteAttributeWrite(reference.object(), L"LOCATION", std::wstring(), b.item.Sysname, writes);
        }
        check.Add(b.id, BlockOf(b.item.Sysname));
        for (const AttributeWrite& write : writes)
            check.Add(write.id, write.what, clearLocation);
    }
    return true;
}
