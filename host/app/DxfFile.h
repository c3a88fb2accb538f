#pragma once
// Drawings as DXF R2000 files.
//
// What is kept: layers (colour, line type, line weight, on/off, frozen, locked,
// plottable), text styles, registered applications, block definitions (name,
// origin) with their entities, block references with scale, rotation and
// attributes, attribute definitions (tag, prompt, default text, flags), lines,
// lightweight polylines (bulges, widths, closed, elevation), circles, texts,
// multiline texts, and the XData of every object. Handles are written as they
// are in the database and kept when the file is loaded. Text outside ASCII is
// written as \U+XXXX.
//
// R2000 has no place for a true colour nor for an attribute's position lock;
// both travel in XData of this host's own application "DOLVIHOST", which the
// loader reads back and removes, so they never show up as the drawing's XData.
#include <QString>

class AcDbDatabase;

namespace dolvihost::dxf {

// The registered application that carries what R2000 cannot hold.
constexpr const char* kHostApp = "DOLVIHOST";

// Writes the database to path (replacing the file only when the whole drawing
// was written). An error text, or empty.
QString save(const AcDbDatabase* db, const QString& path);
// Why `path` could not be written, from the system's error number: the file
// and its folder named, the folder as such when it is missing or cannot be
// written (the save writes a temporary file beside the drawing).
QString writeFailure(const QString& path, int error);

// Reads a DXF file into a new database (the caller owns it). Null with an error
// text ("file:line: ...") when the file cannot be read, is not DXF, is
// truncated or is malformed; nothing half-loaded is returned.
AcDbDatabase* load(const QString& path, QString& error);

}  // namespace dolvihost::dxf
