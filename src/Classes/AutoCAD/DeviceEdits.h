#pragma once
// Reworking a placed device: the device behind a picked block is read back
// (its library row, the block's system name, location and IP, its options as
// the library describes them now) and placed again as a new block. The picked
// block is never changed. The three operations themselves are CreateDevice's
// ChangeFiltersCommand, AddSpacesCommand and ChangeConnectorsCommand; these are
// the steps they share.
#include "hostsdk.h"

#include "Classes/AutoCAD/StaticGeometry.h"
#include "GUI/SqliteMethods/libraryrecords.h"

#include <QString>

#include <optional>

class LibraryContext;

namespace DeviceEdits {

// How the options of the block come back.
enum class OptionConnectors {
    FromLibrary,  // a hard option brings its library connectors, as when it was chosen
    AlreadyDrawn, // the connectors are taken from the drawing: the option adds only its power
};

// The device behind a device block, ready to be placed again: library row,
// Sysname, Location and IP of the block, and its options looked up in the
// library by name (HardOptions and SoftOptions). An option the library no
// longer has is named on the command line and left out. None, with nothing
// said, when the block is no device; none, with the reason on the command line,
// when its manufacturer has no library file or the model is not in it.
std::optional<Device> ReadPlacedDevice(const AcDbObjectId& block, LibraryContext& library,
                                       OptionConnectors connectors);

// The hard options' connector rows moved into the device's own lists, as the
// block builder would add them, and the options marked as already drawn: what
// edits the rows (the connector spaces dialog) then sees every row the block
// will have, and the options still bring their names and power, but no row twice.
void MergeOptionRows(Device& device);

// One connector-list entry for a marked connector: type + ":1_" + name + "(" +
// label. The list has no escape, so a name holding "(", ")" or "\" or a label
// holding ")" or "\" cannot be written; refused then holds the reason, naming
// the connector, and the result is empty.
QString ConnectorEntry(const ConnectorInfo& info, QString* refused);

}  // namespace DeviceEdits
