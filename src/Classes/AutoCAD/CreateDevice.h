#pragma once
// Places devices in the drawing: one run locks the document, makes the layers,
// asks for the names (interactive runs), and for each copy builds a new block
// definition, lets the user drag a reference of it into model space, gives the
// reference its attributes and puts the four configurable texts where the
// settings say.
#include "hostsdk.h"

#include "GUI/SqliteMethods/libraryrecords.h"

#include <QList>
#include <QString>
#include <vector>

class CreateDevice {
public:
    CreateDevice() = delete;

    // One placement run. Interactive: the naming dialog, then one copy per name,
    // each with the options dialogs; the result is the number of blocks actually
    // placed (a cancelled drag places nothing). checkUnique refuses a name the
    // drawing or this run already holds. Not interactive: one block with the
    // given options and no dialog; the result is 0.
    static int DrawDevice(Device device, const QList<QString>& filter, bool checkUnique,
                          std::vector<HardOption> hardOptions, std::vector<SoftOption> softOptions,
                          bool interactive, QString quantity);

    enum class BlockResult { Placed, Cancelled, Failed };
    // Builds, drags in and completes one block. Failed: the definition could not
    // be built (said on the command line; nothing of it is left).
    static BlockResult CreateBlock(Device device, QList<QString> filter, std::vector<HardOption> hardOptions,
                                   std::vector<SoftOption> softOptions, bool askOptions);

    // Moves and shows or hides the attributes of one device reference by the four
    // configurable slots of the settings. reference may be null: referenceId is
    // then opened for write here.
    static void ApplyBlockConfigurator(AcDbObjectId referenceId, AcDbBlockReference* reference);

    // The edits of a placed device (DeviceEdits.cpp). Each places a new block of
    // the device behind a picked one and never changes the picked block.
    // Change filters: one pick, the "Change Filters" dialog, one block with only
    // the ticked types.
    static void ChangeFiltersCommand();
    // Add spaces: one pick, then the connector spaces dialog, which places.
    static void AddSpacesCommand();
    // Change connectors: two marking passes (inputs, then outputs) on one
    // device block; one block with exactly the marked connectors.
    static void ChangeConnectorsCommand();
};

// A slot's setting as an attribute tag: upper case, trimmed, "IP ADDRESS" -> "IP".
AcString normalizeTag(QString value);
