#pragma once
// The equipment list read out of the drawing, and the edits made through its rows.
//
// The block reader (HandleItem and its four handlers) tells what one block
// reference is and what it says; the list builder scans model space and turns the
// blocks into numbered rows with their options, panel connectors and merged
// assignments. The edits find a row's blocks again by system name and type and
// change or erase them.
//
// Library data (descriptions, dimensions, manufacturer names) comes from the
// LibraryContext of the operation that reads the blocks: a list build, an
// alignment, a rack fill or a device edit creates one and passes it to every
// HandleItem call, so each manufacturer's file is opened at most once for the
// whole operation. A HandleItem call without a context opens only the file of
// the block's manufacturer. Nothing read from the libraries is kept after the
// context or the call ends.
//
// The parts live in files of their own: EquipmentBlockReader.cpp (what a block
// is, devices), EquipmentPanelsRacks.cpp (panels and racks),
// EquipmentListBuilder.cpp (the numbered list) and EquipmentEdits.cpp (edits).
#include "hostsdk.h"

#include "Classes/CableList/CableListMethods.h"
#include "GUI/listrecords/assignment.h"
#include "GUI/listrecords/equipmentitem.h"
#include "GUI/listrecords/rack.h"

#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class LibraryContext;
class WriteCheck;

class EquipmentListMethods {
public:
    EquipmentListMethods() = delete;

    // The ids of the block references (class AcDbBlockReference or derived) lying
    // directly in space, in its iteration order; ids is emptied first. A null
    // space means model space of the working database, opened and closed here; a
    // given record stays open and is the caller's. Returns eOk, eNoDatabase (124)
    // without a working database, or the first failing status (ids then empty).
    static Acad::ErrorStatus GetAllBlockReferences(std::vector<AcDbObjectId>& ids, AcDbBlockTableRecord* space);

    // What the block is and what it says. Type is "Device", "Patch Panel",
    // "Termination Panel", "Rack", "Rack Side", "not_dolvi", or empty for a block
    // that cannot be opened for read. A device's library data comes from the
    // operation's library; without one, from one query on its manufacturer's file.
    static EquipmentItem HandleItem(const AcDbObjectId& id, LibraryContext& library);
    static EquipmentItem HandleItem(const AcDbObjectId& id);
    // The handlers read a block of a known kind. Only devices use library data.
    static EquipmentItem HandleDevice(const QString& sysname, const AcDbObjectId& id, LibraryContext& library);
    static EquipmentItem HandleDevice(const QString& sysname, const AcDbObjectId& id);
    static EquipmentItem HandlePatchPanel(const QString& name, const AcDbObjectId& id);
    static EquipmentItem HandleTerminationPanel(const QString& name, const AcDbObjectId& id);
    static EquipmentItem HandleRack(const QString& name, const AcDbObjectId& id);

    // The numbered equipment list of the working drawing; a fresh list. The
    // walk that reads it reads every entity's assignments too: given
    // assignments, they are left there, in model-space order, as
    // EquipmentAssignmentsMethods::GetAssignmentsFromDrawing gives them.
    static QList<EquipmentItem> GetEquipmentListFromDrawing(QList<Assignment>* assignments = nullptr);
    // The same list of a drawing an edit walks and then writes, with no walk
    // of its own: Visit takes each entity's id as the edit's walk meets it,
    // and Finish, once the edit has written, reads those entities as they are
    // then (one erased gives nothing, as a walk passes it over). Exact for an
    // edit that adds no entity to model space and holds the document lock
    // from its walk to Finish, so that nothing else changes the drawing.
    class ListReading {
    public:
        ListReading();
        ~ListReading();
        ListReading(const ListReading&) = delete;
        ListReading& operator=(const ListReading&) = delete;

        // Every entity of model space, in its order, each once.
        void Visit(const AcDbObjectId& id);
        // The entity last visited, held open for read by the walk, which is
        // not a block reference: its assignments are read now, and ReadAllBut
        // does not open it again. Exact for an edit that does not write its
        // assignments.
        void VisitOpen(const AcDbEntity* entity);
        // Reads the entities visited now, before the edit writes, all but the
        // blocks whose name the block reader takes is one of names: those it
        // adds to blocks (emptied first) as ScanBlocksForRename finds them,
        // with what it found in them only, and reads at Finish, after the
        // edit has written. Exact for an edit that writes no entity's
        // assignments and no block's attributes but those blocks'. Once at
        // most, after the walk.
        void ReadAllBut(const QSet<QString>& names, std::vector<std::pair<AcDbObjectId, EquipmentItem>>& blocks);
        // Called once, after the walk and the writes; assignments as
        // GetEquipmentListFromDrawing gives them. None when the walk met no
        // entity or went over another drawing than the working one.
        std::optional<QList<EquipmentItem>> Finish(QList<Assignment>* assignments = nullptr);

    private:
        struct State;
        std::unique_ptr<State> state_;
    };

    // True when a block of model space reads as a row of that list with this
    // system name, manufacturer and model (a device, a rack view, a panel);
    // false without one, or when model space cannot be read.
    static bool HoldsBlockOf(const QString& sysname, const QString& manufacturer, const QString& model);

    // ---- edits. Each takes the current document's write lock itself (nested in
    // the caller's) and releases it on every exit; no current document: nothing.

    // Writes the row's Location and IP into every block of the row (the side view
    // too for a rack) and, unless newName (UTF-8) is CommonMethods::kNameNotChanged,
    // renames the blocks and their cable labels. A new name that another block of
    // the drawing already carries is refused (said on the command line) and the
    // row is left as it was. False when the row was not updated: refused, no block
    // of the row in the drawing (a rename then says that nothing was renamed), no
    // current document, stopped by an error, or a block of the row refused it.
    static bool UpdateEquipmentItem(EquipmentItem item, std::string newName);
    // A rack rename followed into the LOCATION of the blocks placed in that rack
    // (CommonMethods::ReplaceLocationName): only rack positions in the rack
    // oldName change. item is not used. False when the drawing could not be
    // edited or a block or its LOCATION attribute refused the new text (said on
    // the command line).
    static bool UpdateLocationInItems(EquipmentItem item, QString newName, QString oldName,
                                      WriteCheck* check = nullptr);
    // Erases the blocks of the row (all views of a rack); with inRackOnly, only
    // its drawings inside rack elevations. space null: model space.
    static void RemoveEquipmentItem(EquipmentItem item, bool inRackOnly, AcDbBlockTableRecord* space);

    // The same edits for several rows in one scan of the drawing. Blocks are
    // matched against the rows as they stood when the call began, so renaming
    // one row onto another row's old name does not pull that row's blocks along.
    struct Rename {
        EquipmentItem item;
        std::string newName;  // UTF-8, or CommonMethods::kNameNotChanged
    };
    // A new name is free when, after the whole batch, no block outside its row
    // carries it: names the batch itself vacates count as free, so a renumbering
    // that overlaps itself (AMP1 -> AMP2 while AMP2 -> AMP3) is applied in full.
    // One flag per row, as UpdateEquipmentItem's result. Only the attributes
    // whose texts change are written (name, LOCATION, IP). When one block, one
    // such attribute or one cable label of the batch cannot be opened for
    // write, nothing changes (the command line says which and why) and no row
    // is done; an attribute that refuses its text after all is said on the
    // command line and its row is not done.
    static std::vector<bool> UpdateEquipmentItems(const std::vector<Rename>& rows, WriteCheck* check = nullptr);
    // The same writes of Location and IP (names kept) into the blocks given
    // instead of those a scan would find: an operation that has read the rows'
    // blocks already, and changed none but those it hands on, spares the
    // drawing a second walk. blocks must hold every block of the rows (others
    // are passed over), each with its identity as the block reader reads it.
    static std::vector<bool> UpdateEquipmentItemsIn(const std::vector<EquipmentItem>& items,
                                                    const std::vector<std::pair<AcDbObjectId, EquipmentItem>>& blocks);
    // ---- a rename noted from one scan of its blocks, for WriteCheck::ApplyNoted
    //
    // The blocks a rename reads, each with its identity as the block reader reads it.
    using Blocks = std::vector<std::pair<AcDbObjectId, EquipmentItem>>;
    // One walk of model space: given names, only the blocks whose name may be
    // one of them (a look at its name passes over any other block); without,
    // every block of the program. False (no blocks) when model space cannot be
    // read. The caller holds the lock.
    static bool ScanBlocksForRename(const QSet<QString>* names, Blocks& blocks);
    // The same scan made in a walk that another reading makes: the callable
    // takes each entity's id as that walk meets it and adds the blocks found
    // to `blocks` (emptied first), which must outlive it.
    static std::function<void(const AcDbObjectId&)> ScanBlocksForRenameAlong(const QSet<QString>* names,
                                                                             Blocks& blocks);
    // Notes in check every write of a rename of the rows, each with its change:
    // the blocks of each row (found among blocks) and their attributes whose
    // texts change (name, LOCATION, IP), then the cable labels of the renamed
    // devices (one walk of the drawing), then for each rack renamed (racks: old
    // name, new name) the LOCATION of every block placed in it (blocks must
    // then hold every block; CommonMethods::ReplaceLocationName, the first rack
    // that matches). A block of a renamed row placed in a renamed rack takes
    // the row's location with the rack's new name. Rows are decided as
    // UpdateEquipmentItems decides them; one flag per row, nothing said on the
    // command line. The caller holds the lock.
    // labels: the cable labels and the cable list, read in one walk before
    // (CableListMethods::GetCableList with labels); without them the labels
    // are read in a walk of their own.
    struct CableLabels {
        const std::vector<CableListMethods::Label>* labels = nullptr;
        const QList<CableItem>* cables = nullptr;
    };
    static std::vector<bool> NoteRename(const std::vector<Rename>& rows, const Blocks& blocks,
                                        const QList<QPair<QString, QString>>& racks, WriteCheck& check,
                                        const CableLabels* labels = nullptr);
    // False when the drawing could not be edited (no current document, no lock,
    // model space unreadable) or a block of the rows refused to be erased; when
    // one cannot be opened for write, none is erased (said on the command line).
    static bool RemoveEquipmentItems(const QList<EquipmentItem>& items, bool inRackOnly, AcDbBlockTableRecord* space,
                                     WriteCheck* check = nullptr);
    // The same finding of the rows' blocks (in model space, every drawing of
    // them) made in a walk that another edit makes: `visit` takes each
    // entity's id as that walk meets it; once it is done, `note` notes the
    // blocks found in the check, each with its erasing. The caller holds the lock.
    struct RemovalWalk {
        std::function<void(const AcDbObjectId&)> visit;
        std::function<void(WriteCheck&)> note;
    };
    static RemovalWalk RemoveEquipmentItemsAlong(const QList<EquipmentItem>& items);
    // The system names, sorted, of the devices drawn in the racks: those a block
    // of which (a drawing in a rack, or its own block with a typed location)
    // has a location rack placement wrote with one of the racks as its rack
    // (CommonMethods::RackOfLocation). Names in leaving are left out.
    static QStringList DevicesInRacks(const QSet<QString>& racks, const QSet<QString>& leaving);
    // What a delete of the racks does to the devices drawn in them, noted in
    // check for WriteCheck::ApplyNoted: their drawings in racks are erased and
    // their other blocks take an empty LOCATION. devices gets their names
    // (DevicesInRacks). False when the drawing could not be read.
    static bool EmptyRacks(const QSet<QString>& racks, const QSet<QString>& leaving, WriteCheck& check,
                           QStringList& devices);
    //
    // Given a check, UpdateEquipmentItems, UpdateLocationInItems and
    // RemoveEquipmentItems change nothing and say nothing: they note in it every
    // block (and, for a rename or a location, every attribute whose text would
    // change and every cable label) they would write, so that an
    // edit made of several of them can find out first whether all can be written.
    // RemoveEquipmentItems notes exactly the blocks it would erase, each with its
    // erasing: once the check has passed, WriteCheck::ApplyNoted erases them
    // without another scan.
};
