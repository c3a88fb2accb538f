#pragma once
// The changing facade: every change a window makes to the drawing goes through
// here. Each entry forwards to the drawing code that owns it.
#include "GUI/autocad_create/ListEdits.h"
#include "GUI/listrecords/assignment.h"
#include "GUI/listrecords/cableitem.h"
#include "GUI/listrecords/equipmentitem.h"
#include "GUI/listrecords/rack.h"
#include "GUI/SqliteMethods/libraryrecords.h"
#include "GUI/SqliteMethods/parameterrecords.h"

#include <QList>
#include <QString>
#include <optional>
#include <vector>

class AutoCAD_Create {
public:
    AutoCAD_Create() = delete;

    // Attaches the per-model assignment templates to objects the user selects;
    // false when there is no document, nothing was selected or a write was refused.
    static bool CreateDeviceAssignments(std::vector<DeviceAssignment> templates);

    // Attaches the given assignment rows to objects the user selects; false when
    // there is no document, nothing was selected or a write was refused.
    static bool CreateAssignments(std::vector<Assignment> rows);

    // Writes the cable list to a workbook whose name the user chooses.
    static void ExportCableListToExcel(QList<CableItem> list);
    // Writes the equipment list, with a column per library parameter and per
    // project attribute of the project database, to a workbook the user names.
    static void ExportEquipmentListToExcel(QList<EquipmentItem> items, QString databasePath);

    // Aligns blocks the user picks, "Horizontal" or "Vertical", with the distance.
    static void BlockAlign(QString direction, double distance);

    // Marks cables between connectors the user picks (output side, then input
    // side) with the named shape ("Arrow", "Feather", "Hexagon", "Rectangle",
    // "Rounded") and numbered texts at both ends.
    static void CreateFeather(QString shapeName, QString prefix, QString startNumber, QString suffix, bool twoLines,
                              bool checkDuplicates);
    // Numbers the cable polylines the user selects against a reference block,
    // which is their "OUT" or "IN" end, with texts at both ends.
    static void CreateLabel(QString prefix, QString startNumber, QString suffix, QString direction,
                            bool checkDuplicates);

    // Draws a patch panel whose first row the user drags into place.
    static void CreatePatchPanel(QString sysname, QString startNumber, QString connectorType, QString directionA,
                                 QString directionB, QString system, QString depth, QString width, QString height,
                                 QString quantity, bool checkDuplicates);
    // Draws a termination panel, kind "TermPanel" or "SinglePole", one row per
    // connector of the list.
    static void CreateTermPanel(QString kind, QString sysname, QString startNumber, QList<QString> connectors,
                                QString directionA, QString directionB, QString system, QString depth, QString width,
                                QString height, bool checkDuplicates);
    // The panel edits of the panels window; they change nothing yet.
    static void RotatePanel();
    static void MovePanelName();
    static void HideShowPanelName();
    static void ChangePanelTextProperties();

    // Places the device interactively: the naming dialog (quantity is what its
    // Quantity field offers), then per copy the options dialogs and a drag.
    // checkUnique refuses names the drawing already holds. The number of blocks
    // actually placed.
    static int CreateDolviDevice(Device& device, const QList<QString>& filter, bool checkUnique, QString quantity);

    // Asks the published version over HTTPS and tells the user in a message box;
    // offers the download page when it differs from this program's version.
    static void CheckUpdates();

    // Places one block of the device with its own options, without dialogs; 0.
    static int CreateDolviDeviceNoCheck(Device& device, const QList<QString>& filter);

    // Draws one view of a rack ("Front", "Rear" or "Side") that the user drags
    // into place; width "19" or "10", system "Metric" or "Imperial".
    static void CreateRack(QString side, QString name, QString units, QString width, QString depth, QString system,
                           bool checkDuplicates);
    // Draws the devices and panels the user selects into the views of the rack
    // that side selects ("F", "R", "S" joined in that order), from the start unit.
    static void DrawFillRack(Rack rack, QString unit, QString side);
    // Send "FILLRACK" and "DRAWFREE" to the current document's command line, so
    // that the commands run once the calling slot has returned.
    static void FillRack();
    static void DrawFree();
    // The rack and chassis edits of the rack window; they change nothing yet.
    static void InsertRackDevice();
    static void ChangeDeviceView();
    static void MoveRackAttributes();
    static void CreateChassis(QString orientation, QString slotCount, QString rowCount);

    // Place a picked device block again as a new block: with other connector
    // types, with rows rearranged in the connector spaces dialog, or with the
    // connectors the user marks. The picked block stays as it is.
    static void ChangeFilters();
    static void AddSpaces();
    static void ChangeConnectors();

    // ---- edits of the schemes manager's rows, on the current document. Each
    // holds the document lock while it runs. The renames ask for the new names
    // in a modal dialog and refuse names that are empty, given twice or held by
    // other equipment (other cables) before anything changes; a batch may take
    // names it vacates itself. All but the cable delete regenerate the drawing.
    //
    // Each edit changes everything or nothing: before writing, it finds out
    // whether every block, number text, label and shape it would change can be
    // opened for write, and when one cannot it changes nothing and says which
    // and why (Failed). projectDatabase is the project database beside the
    // drawing (empty for a drawing never saved). Neither edit writes there: the
    // values follow the names at the drawing's next save (ProjectRecord). A
    // rename to a name another drawing file of that folder carries is refused,
    // as is one when that database cannot be read.

    // The equipment list and the assignments as
    // AutoCAD_Get::GetEquipmentList(assignments) reads them.
    struct EquipmentRead {
        QList<EquipmentItem> equipment;
        QList<Assignment> assignments;
    };

    // Erases the rows' blocks and every cable with an end on one of them (by a
    // system name that is not empty). Given cablesAfter, a delete that is done
    // leaves there the cable list as AutoCAD_Get::GetCableList reads it now,
    // from the walk that found the cables; otherwise it is left empty. Given
    // equipmentAfter, a delete that is done leaves there the equipment list
    // and the assignments as they are read now, from the entities that same
    // walk met, read once the delete has written; otherwise (no such walk, or
    // the drawing walked is not the working one) it is left empty.
    static ListEdits::Result DeleteSelectedEquipmentItems(QList<EquipmentItem> items,
                                                          QString projectDatabase = QString(),
                                                          std::optional<QList<CableItem>>* cablesAfter = nullptr,
                                                          std::optional<EquipmentRead>* equipmentAfter = nullptr);
    // New system names from the system-name dialog: base + number + position.
    // Blocks and cable labels take the new names; a rack's new name follows into
    // the locations of what is placed in it, any other row's into its cable ends.
    // Given cablesAfter, a rename that is done leaves there the cable list as
    // AutoCAD_Get::GetCableList reads it now, from the list its cable ends were
    // read from; otherwise it is left empty. equipmentAfter: as the delete's.
    static ListEdits::Result RenameSelectedEquipmentItems(QList<EquipmentItem> items,
                                                          QString projectDatabase = QString(),
                                                          std::optional<QList<CableItem>>* cablesAfter = nullptr,
                                                          std::optional<EquipmentRead>* equipmentAfter = nullptr);
    // Erases the cables' number texts, shapes and labels.
    static ListEdits::Result DeleteSelectedCableItems(QList<CableItem> items);
    // New numbers from the rename dialog: prefix + (start + position) + suffix.
    static ListEdits::Result RenameSelectedCableItems(QList<CableItem> items);
    // Removes each assignment from the entity its Id names.
    static ListEdits::Result DeleteSelectedAssignments(QList<Assignment> items);
};
