#include "bench_support.h"

#include "demolibrary.h"

#include <hostsdk/testing.h>

#include "Classes/AutoCAD/XDataClass.h"

#include <cstdio>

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
    return AcString(text.toStdWString());
}

QString EndText(const QString& name, const QString& port, const QString& model)
{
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
    return AcGePoint3d(40.0 * (i % 100), 60.0 * (i / 100), 0);
}

AcDbObjectId InsertGridDevice(AcDbDatabase* db,
                              const std::vector<std::pair<dolvi::fixtures::BlockSpec, AcDbObjectId>>& blocks, int i)
{
    const auto& [spec, block] = blocks[static_cast<size_t>(i) % blocks.size()];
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
        if (i == 0 || i % cableStep != 0)
            continue;
        AddCable(db, xdata, GridPoint(i) + AcGeVector3d(0, -20, 0), QString::asprintf("K%05d", i),
                 QString::asprintf("D%05d", i - 1), QString::asprintf("D%05d", i), true);
    }
}

}  // namespace dolvi::bench
