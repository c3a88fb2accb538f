#pragma once
// Patch panels: a column of row blocks, one per port pair, dragged into place by
// the user from the first row; the rows below follow 4 units apart, numbered
// upwards from the start number.
#include "hostsdk.h"

#include <QString>

#include <string>
#include <vector>

class CreatePatch {
public:
    CreatePatch() = delete;

    // Draws a patch panel of quantity rows (at least one) into the current
    // document. system "Imperial" marks the depth with the inch sign; width is
    // the inch word ("19" or "10"), height the rack units. With checkDuplicates a
    // name the equipment list already holds is refused with a message.
    static void CreatePatchPanel(QString sysname, QString startNumber, QString connectorType, QString directionA,
                                 QString directionB, QString system, QString depth, QString width, QString height,
                                 QString quantity, bool checkDuplicates);
};

// Appends the entities of one patch row of the given width (setting
// PatchPanelWidth) with the given port number; empty labels become "A" and "B".
// New entities, not in any database: the caller appends and closes them.
void DrawConnectors(double width, std::vector<AcDbEntity*>& entities, const std::string& labelA,
                    const std::string& labelB, int number);
