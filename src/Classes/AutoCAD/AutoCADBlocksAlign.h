#pragma once
// Block alignment: lays blocks the user picks out in a row or a column next to a
// reference block, in system-name order, and the geometry probes it measures
// blocks with. A probe explodes a block into temporary pieces, looks only at its
// straight lines and deletes every piece before it returns.
#include "hostsdk.h"

#include <QString>
#include <vector>

class LibraryContext;

// One block of the aligner's sort: its system name and its id.
struct SelectedBlockReference {
    QString key;
    AcDbObjectId id;
};

class AutoCADBlocksAlign {
public:
    AutoCADBlocksAlign() = delete;

    // Asks for a reference block, then for the blocks to align, and moves them:
    // "Vertical" puts them in a column below the reference with their left edges in
    // line, any other direction in a row to its right with their tops level. The
    // gap is distance + 2 (vertical) or distance + 16 (horizontal). Holds the
    // document write lock, and one library context, for the whole operation.
    static void BlockAlign(QString direction, double distance);

    // The distance between the leftmost and the rightmost start of the block's
    // vertical lines; 0 for a null block, a failed explode or no vertical line.
    static double GetDistanceBetweenLeftAndRightVerticalLines(AcDbBlockReference* block);
};

// The measurements the aligner places blocks by. Each takes an open block
// reference (null allowed) and gives 0 or the origin when the block is null,
// cannot be exploded or has no line of the kind looked at.
namespace BlocksAlignProbes {

// The smallest x of any line end.
double GetLeftmostX(AcDbBlockReference* block);
// The largest y of any line end.
double GetTopmostY(AcDbBlockReference* block);
// The lowest end of the vertical lines; between ends level within 1e-6, the left one.
AcGePoint3d GetBottomLineYCoordinate(AcDbBlockReference* block);
// The rightmost end of the vertical lines; between ends in line within 1e-6, the upper one.
AcGePoint3d GetRightLineXCoordinate(AcDbBlockReference* block);
// The length of the lowest horizontal line; between lines level within 1e-6, the longest.
double GetBottomHorizontalLineLength(AcDbBlockReference* block);

// The ids ordered by the system name the block reader gives each block (code-unit
// order, case-sensitive); blocks without a name, and unreadable ones, come first.
// Blocks with equal names keep the order they were given in. The blocks are read
// with the caller's library, or with one of this call's own.
std::vector<AcDbObjectId> SortBlockReferences(const std::vector<AcDbObjectId>& ids, LibraryContext& library);
std::vector<AcDbObjectId> SortBlockReferences(const std::vector<AcDbObjectId>& ids);

}  // namespace BlocksAlignProbes
