// What the benchmark programs share: the demo library, device blocks in a grid
// and cables between them as number texts with their records; the equipment
// export's cells and the libxlsxwriter floor that writes them; and the child
// processes of the cold runs. The closing summary is in benchreport.h.
#pragma once

#include "drawingbuilders.h"

#include "hostsdk.h"

#include "GUI/listrecords/equipmentitem.h"

#include <QList>
#include <QString>
#include <string>
#include <utility>
#include <vector>

class XDataClass;

namespace dolvi::bench {

// Clears the stand-in and installs the demo library in the process's HOME;
// false (with a line on stderr naming `program`) when it could not be built.
bool InstallDemoLibrary(const char* program);

// ---- generated drawings

AcString W(const QString& text);
// One end of a cable as the report record writes it.
QString EndText(const QString& name, const QString& port, const QString& model);

// A device of the demo library with two HDMI inputs and two HDMI outputs.
dolvi::fixtures::DeviceFixture HdmiDevice(const QString& manuf, const QString& mod);
// The block definitions of the devices, built in db, with their specs.
std::vector<std::pair<dolvi::fixtures::BlockSpec, AcDbObjectId>>
DeviceBlocks(AcDbDatabase* db, const std::vector<dolvi::fixtures::DeviceFixture>& devices);
// Where device i of the grid stands (100 a row); its cable texts stand 20 below.
AcGePoint3d GridPoint(int i);
// The i-th device of the grid, named "D%05d", of the block i modulo the blocks.
AcDbObjectId InsertGridDevice(AcDbDatabase* db,
                              const std::vector<std::pair<dolvi::fixtures::BlockSpec, AcDbObjectId>>& blocks, int i);
// A cable from `from` (port "Out 01") to `to` (port "In 01"): a number text at
// each end with the report record and, with `labels`, a label at each end with
// the cabling record that reads the end's name and port ("D00001 Out 01").
void AddCable(AcDbDatabase* db, XDataClass& xdata, const AcGePoint3d& at, const QString& number,
              const QString& from, const QString& to, bool labels);
// The four models of the generated drawings: three plain, the last with a hard
// and a soft option.
std::vector<dolvi::fixtures::DeviceFixture> GridModels();
// Devices 0 to devices - 1 of the grid of the models' blocks, with a cable and
// its labels from every cableStep-th device to the one before it.
void AddGrid(AcDbDatabase* db, const std::vector<dolvi::fixtures::DeviceFixture>& models, int devices, int cableStep);

// ---- the equipment export's cells

// The cells the export writes (the header row first) and the columns' widths.
struct ExportCells {
    std::vector<std::vector<std::string>> rows;
    std::vector<double> widths;
};
// The widths the export gives the columns: the longest text of each.
void MeasureWidths(ExportCells& cells);
// The cells of the items, their parameters read from the library and project
// databases as the export reads them.
ExportCells ExportCellsOf(QList<EquipmentItem> items, const QString& library, const QString& project);
// The cells one a line after a line with the rows and columns, for a floor's
// child process: it writes them without reading any database.
bool SaveCells(const ExportCells& cells, const std::string& file);
bool LoadCells(ExportCells& cells, const std::string& file);
// libxlsxwriter streaming the cells, every write's status checked, with the
// export's formats and widths.
bool WriteFloor(const ExportCells& cells, const std::string& file);

// ---- cold runs: the first and only run of a child process

double ProcessCpuSeconds();
struct ColdRun {
    double wall = -1, cpu = -1;
};
// Starts this program again with the arguments and gives its standard output;
// ok when it exited with 0.
std::string RunSelf(const std::vector<std::string>& args, bool& ok);

}  // namespace dolvi::bench
