#pragma once
// A text listing of a drawing's properties, for comparing two drawings (a
// drawing and the same drawing saved and loaded back) and for reading in tests.
//
// It covers: the kind and handle of every layer, text style, registered
// application, block definition and entity (erased ones left out, tables
// themselves too), layers and their colour, line type, line weight and flags,
// entity layers and colours, geometry (points, radii, polyline vertices with
// bulges and widths, text positions, alignment, heights, rotations, scales),
// block names and origins, attribute tags, prompts, texts and flags, multiline
// text contents, and every XData chain item by item. Numbers are rounded to
// 1e-9. Not covered: text-style font details beyond the file name, the handle
// seed, and anything the DXF writer does not keep.
#include <QString>

class AcDbDatabase;

namespace dolvihost {

QString dumpDrawing(const AcDbDatabase* db);

}  // namespace dolvihost
