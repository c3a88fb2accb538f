#pragma once
// What patch and termination panels share: the row drawer (one connector row of
// a panel: boxes, stubs, numbers, side letters) and the drawing of a whole panel
// as a column of row blocks, the first dragged into place by the user and the
// others following it downwards.
#include "hostsdk.h"

#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace PanelRows {

// The layers of one panel kind ("Patch..." or "Term...").
struct Layers {
    std::string border;     // boxes, middle line, stubs
    std::string number;     // port numbers
    std::string direction;  // side letters
    std::string name;       // name and hidden property attributes
    std::string conn;       // connector type attribute
};
const Layers& PatchLayers();
const Layers& TermLayers();

// The UTF-8 bytes of a text, as the drawing's attributes take them.
std::string Utf8(const QString& text);
// The panel's depth as its DEPTH attribute shows it: inches are marked with '"'.
QString DepthText(const QString& depth, const QString& system);

// Rows are stacked downwards this far apart.
constexpr double kRowPitch = 4.0;

// Where a row's port number stands and how it is written: numbers of three
// digits and more are squeezed (width factor 0.9, height 1.4) to fit the box.
struct NumberText {
    double leftX;
    double rightX;
    double height;
    std::wstring contents;
};
NumberText NumberFor(int number, double width);

// Appends one full row for the row width w (both boxes, middle line, both stubs,
// both numbers, both side letters; empty labels become "A" and "B") to entities,
// new and not in any database: the caller appends and closes them.
void DrawFullRow(double w, std::vector<AcDbEntity*>& entities, const std::string& labelA,
                 const std::string& labelB, int number, const Layers& layers);
// Appends one single cell: the left box, the left stub and the left number.
void DrawLeftCell(double w, std::vector<AcDbEntity*>& entities, int number, const Layers& layers);

// A row's number text: the start number plus the row index; a start that is
// not a decimal whole number counts as 0.
int StartNumber(const QString& text);

// Why a system name cannot name a panel, or empty when it can: it is empty,
// holds a line break, or the host refuses it as a block name (rows are named
// name + "_" + a running number up to lastRow).
QString RefusedNameReason(const QString& sysname, int lastRow);

// One panel to draw: rows row blocks named after sysname; drawRow(i, entities)
// gives row i's entities and attribute definitions; each reference gets the
// attributes of the tags listed.
struct Panel {
    QString sysname;
    int rows = 1;
    bool checkDuplicates = true;
    std::vector<std::string> layers;       // created before anything is drawn
    std::vector<std::wstring> attributeTags;
    std::function<void(int row, std::vector<AcDbEntity*>& entities)> drawRow;
};

// Draws the panel into the current document under its write lock: refuses a
// name that cannot be used or (with the check) is already listed, with a
// message and nothing drawn; creates the panel layers; lets the user drag the
// first row; adds the other rows below it. A cancelled drag draws nothing
// visible ("\nOperation has been cancelled."). No current document: nothing.
void DrawPanel(const Panel& panel);

}  // namespace PanelRows
