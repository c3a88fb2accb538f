/*
 * Builds the shared benchmark fixtures: device blocks of HDMI models laid out in a grid with
 * cables between neighbours, the export's cell table with measured column widths, a line-based
 * file format for that table, a libxlsxwriter write of it, and a child run of this same program
 * whose standard output is captured. AddGrid drives DeviceBlocks, InsertGridDevice and AddCable in
 * turn, and device and cable texts share the "D%05d" names. A table from ExportCellsOf can be
 * saved by one process with SaveCells and read back by another with LoadCells, which recomputes
 * the widths, before WriteFloor writes it.
 */
#include "bench_support.h"

#include "demolibrary.h"

#include <hostsdk/testing.h>

#include "Classes/AutoCAD/XDataClass.h"
#include "Classes/Excel/ExcelExport.h"

#include <QByteArray>
#include <QDir>
#include <QStringList>
#include <xlsxwriter.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace dolvi::bench {

bool InstallDemoLibrary(const char* program)
{
    hostsdk::testing::reset();
    if (dolvi::testlib::installDemoLibrary())
        return true;
    std::fprintf(stderr, "%s: the demo library could not be built\n", program);
    return false;
}

AcString W(const QString& text)
{
    // The text goes through a std::wstring, so AcString receives wide characters.
    return AcString(text.toStdWString());
}

QString EndText(const QString& name, const QString& port, const QString& model)
{
    // For example EndText("D00001", "Out 01", "X") gives "D00001|HDMI|Out 01||Hall|X": the fourth
    // field is always empty and the location always "Hall".
    return name + "|HDMI|" + port + "||Hall|" + model;
}

dolvi::fixtures::DeviceFixture HdmiDevice(const QString& manuf, const QString& mod)
{
    dolvi::fixtures::DeviceFixture d;
    d.manuf = manuf;
    d.mod = mod;
    d.inputs = {{"VideoD", "HDMI", "In", 2, false}};
    d.outputs = {{"VideoD", "HDMI", "Out", 2, false}};
    return d;
}

std::vector<std::pair<dolvi::fixtures::BlockSpec, AcDbObjectId>>
DeviceBlocks(AcDbDatabase* db, const std::vector<dolvi::fixtures::DeviceFixture>& devices)
{
    std::vector<std::pair<dolvi::fixtures::BlockSpec, AcDbObjectId>> blocks;
    for (const dolvi::fixtures::DeviceFixture& d : devices) {
        const dolvi::fixtures::BlockSpec spec = dolvi::fixtures::deviceBlock(d);
        blocks.emplace_back(spec, dolvi::fixtures::buildBlock(db, spec));
    }
    return blocks;
}

AcGePoint3d GridPoint(int i)
{
    // A hundred devices per row, 40 apart across and 60 apart down; device 250 stands at (2000,
    // 120, 0).
    return AcGePoint3d(40.0 * (i % 100), 60.0 * (i / 100), 0);
}

AcDbObjectId InsertGridDevice(AcDbDatabase* db,
                              const std::vector<std::pair<dolvi::fixtures::BlockSpec, AcDbObjectId>>& blocks, int i)
{
    // Blocks are taken in turn, so with four models device 5 uses the second block; an empty block
    // list would make the modulo divide by zero.
    const auto& [spec, block] = blocks[static_cast<size_t>(i) % blocks.size()];
    // Device 42 gets SYSNAME "D00042", the name AddGrid gives its cable ends; every device gets
    // the same location and IP.
    return dolvi::fixtures::insertBlock(db, block, spec, GridPoint(i),
                                        {{"SYSNAME", QString::asprintf("D%05d", i)},
                                         {"LOCATION", "Hall"},
                                         {"IP", "10.0.0.1"}});
}

void AddCable(AcDbDatabase* db, XDataClass& xdata, const AcGePoint3d& at, const QString& number,
              const QString& from, const QString& to, bool labels)
{
    const QString out = EndText(from, "Out 01", "X");
    const QString in = EndText(to, "In 01", "Y");
    // One pass per cable end: both number texts stand at the same point `at` and carry the same
    // record with both ends.
    for (int end = 0; end < 2; ++end) {
        const AcDbObjectId text = dolvi::fixtures::addMText(db, at, number);
        xdata.AttachXDataToObject(text, W(number), W(out), W(in), XDataClass::kCableReportApp);
        if (!labels)
            continue;
        // As cable marking labels an end: its device's name and port.
        const AcDbObjectId label = dolvi::fixtures::addMText(db, at, end ? to + " In 01" : from + " Out 01");
        xdata.AttachXDataToObjectAdvancedCabling(label, W(number));
    }
}

std::vector<dolvi::fixtures::DeviceFixture> GridModels()
{
    std::vector<dolvi::fixtures::DeviceFixture> models = {HdmiDevice("Vireo", "VC-30X"), HdmiDevice("Vireo", "VD-55Q"),
                                                          HdmiDevice("Northlake", "NL-CP4"),
                                                          HdmiDevice("Altamira Audio", "AX-1608")};
    models.back().hardOptions = {"AX-CARD-AEC8"};
    models.back().softOptions = {"AX-LIC-AEC16"};
    return models;
}

void AddGrid(AcDbDatabase* db, const std::vector<dolvi::fixtures::DeviceFixture>& models, int devices, int cableStep)
{
    const auto blocks = DeviceBlocks(db, models);
    XDataClass xdata;
    for (int i = 0; i < devices; ++i) {
        InsertGridDevice(db, blocks, i);
        // Device 0 has no device before it; with cableStep 10, devices 10, 20, ... get cable
        // "K00010" from D00009 to D00010 and so on, and a cableStep of 0 would divide by zero.
        if (i == 0 || i % cableStep != 0)
            continue;
        AddCable(db, xdata, GridPoint(i) + AcGeVector3d(0, -20, 0), QString::asprintf("K%05d", i),
                 QString::asprintf("D%05d", i - 1), QString::asprintf("D%05d", i), true);
    }
}

void MeasureWidths(ExportCells& cells)
{
    // The header row sets the column count, and an empty table gets no widths; widths count bytes,
    // so a multibyte UTF-8 character counts more than once.
    cells.widths.assign(cells.rows.empty() ? 0 : cells.rows[0].size(), 0);
    for (const std::vector<std::string>& row : cells.rows)
        for (size_t c = 0; c < row.size() && c < cells.widths.size(); ++c)
            cells.widths[c] = std::max(cells.widths[c], double(row[c].size()));
}

ExportCells ExportCellsOf(QList<EquipmentItem> items, const QString& library, const QString& project)
{
    ExportCells cells;
    ExcelExport::FillParameters(items, library, project);
    const QStringList libraryNames = ExcelExport::ParameterNames(library);
    const QStringList projectNames = ExcelExport::ParameterNames(project);
    std::vector<std::string> header;
    // Columns run as the fixed equipment headers, then the library's parameter names, then the
    // project's, and each row below follows that order.
    for (const QString& h : ExcelExport::EquipmentHeaders() + libraryNames + projectNames)
        header.push_back(h.toStdString());
    cells.rows.push_back(std::move(header));
    for (const EquipmentItem& e : items) {
        std::vector<std::string> row;
        // These cells line up with the header only while EquipmentHeaders gives these ten fields
        // in this order.
        for (const QString* s : {&e.Type, &e.Number, &e.Sysname, &e.Manufacturer, &e.Model, &e.Description,
                                 &e.Quantity, &e.Power, &e.Location, &e.IP})
            row.push_back(s->toStdString());
        for (const QString& n : libraryNames) {
            std::string v;
            // A name the item lacks leaves an empty cell; when a name occurs twice, the first
            // match is used.
            for (const Parameter& p : e.Parameters)
                if (p.name == n.toStdString()) {
                    v = p.value;
                    break;
                }
            row.push_back(v);
        }
        for (const QString& n : projectNames) {
            std::string v;
            for (const ProjectAttribute& a : e.ProjectAttributes)
                if (a.name == n.toStdString()) {
                    v = a.value;
                    break;
                }
            row.push_back(v);
        }
        cells.rows.push_back(std::move(row));
    }
    MeasureWidths(cells);
    return cells;
}

bool SaveCells(const ExportCells& cells, const std::string& file)
{
    std::ofstream out(file, std::ios::binary);
    // The first line holds the row count and, taken from the header row, the column count; each
    // cell then takes one line, row by row.
    out << cells.rows.size() << ' ' << cells.rows[0].size() << '\n';
    for (const std::vector<std::string>& row : cells.rows)
        for (const std::string& cell : row) {
            // A newline inside a cell, or a row of another length, cannot be read back one cell
            // per line, so saving stops with false and leaves the file partly written.
            if (cell.find('\n') != std::string::npos || row.size() != cells.rows[0].size())
                return false;
            out << cell << '\n';
        }
    return bool(out);
}

bool LoadCells(ExportCells& cells, const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    size_t rows = 0, columns = 0;
    std::string line;
    // The getline consumes the rest of the count line, so the first cell is read from the next
    // line.
    if (!(in >> rows >> columns) || !std::getline(in, line))
        return false;
    cells.rows.assign(rows, std::vector<std::string>(columns));
    for (std::vector<std::string>& row : cells.rows)
        for (std::string& cell : row)
            if (!std::getline(in, cell))
                return false;
    // Widths are not stored in the file; they are measured again from the loaded cells, as
    // ExportCellsOf does.
    MeasureWidths(cells);
    return true;
}

bool WriteFloor(const ExportCells& cells, const std::string& file)
{
    QByteArray tmpdir = QDir::tempPath().toLocal8Bit();
    lxw_workbook_options options{};
    // In constant-memory mode libxlsxwriter writes each row out as it goes, so rows must come in
    // rising order, as the loops below write them; `tmpdir` stays alive until workbook_close.
    options.constant_memory = LXW_TRUE;
    options.tmpdir = tmpdir.data();
    lxw_workbook* wb = workbook_new_opt(file.c_str(), &options);
    if (!wb)
        return false;
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Equipment");
    lxw_format* header = workbook_add_format(wb);
    lxw_format* data = workbook_add_format(wb);
    if (!ws || !header || !data) {
        lxw_workbook_free(wb);
        return false;
    }
    format_set_bold(header);
    format_set_bg_color(header, 0xFF87CEEB);
    format_set_font_color(header, LXW_COLOR_BLACK);
    format_set_border(header, LXW_BORDER_THIN);
    format_set_border(data, LXW_BORDER_THIN);
    bool ok = true;
    for (size_t c = 0; ok && c < cells.rows[0].size(); ++c)
        ok = worksheet_write_string(ws, 0, lxw_col_t(c), cells.rows[0][c].c_str(), header) == LXW_NO_ERROR;
    for (size_t r = 1; ok && r < cells.rows.size(); ++r)
        for (size_t c = 0; ok && c < cells.rows[r].size(); ++c)
            ok = worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c), cells.rows[r][c].c_str(), data) ==
                 LXW_NO_ERROR;
    // Each column gets the byte length of its longest text plus 2.
    for (size_t c = 0; ok && c < cells.rows[0].size(); ++c)
        ok = worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), cells.widths[c] + 2, nullptr) == LXW_NO_ERROR;
    // The workbook is freed without being closed, so no finished file is written.
    if (!ok) {
        lxw_workbook_free(wb);
        return false;
    }
    return workbook_close(wb) == LXW_NO_ERROR;
}

double ProcessCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    // CPU time of all the process's threads, unlike benchreport::ThreadCpuSeconds.
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

std::string RunSelf(const std::vector<std::string>& args, bool& ok)
{
    ok = false;
    int out[2];
    if (pipe(out) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output goes into the write end of the pipe, and the child closes its
    // copy of the read end.
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    // On Linux this path is the running executable; it is also passed as the child's argv[0].
    std::vector<std::string> texts{"/proc/self/exe"};
    texts.insert(texts.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, "/proc/self/exe", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // Once the parent has closed its write end, read returns 0 when the child closes its output,
    // which ends the loop below.
    close(out[1]);
    std::string output;
    char buffer[256];
    // The output is read to the end before waitpid, so a child that fills the pipe is not left
    // blocked.
    for (ssize_t n; spawned == 0 && (n = read(out[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, size_t(n));
    close(out[0]);
    int status = 0;
    // The output is returned even when ok is false, for example after a nonzero exit or a kill by
    // a signal.
    ok = spawned == 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return output;
}

}  // namespace dolvi::bench
