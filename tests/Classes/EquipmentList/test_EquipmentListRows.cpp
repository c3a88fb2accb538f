// The equipment list of one larger mixed drawing, every field of every row,
// against the list recorded under tests/Classes/EquipmentList/golden: however
// the builder reads, orders and lays out its rows, what it gives must stay the
// same, row for row and field for field.
#include "equipment_support.h"
#include "goldenfile.h"
#include "testpaths.h"

#include "Classes/EquipmentList/EquipmentListMethods.h"

using namespace equipmenttest;
using dolvi::fixtures::DeviceFixture;
using dolvi::fixtures::PatchRowFixture;
using dolvi::fixtures::RackFixture;
using dolvi::fixtures::TermRowFixture;
using dolvi::fixtures::buildBlock;
using dolvi::fixtures::deviceBlock;
using dolvi::fixtures::insertBlock;
using dolvi::fixtures::patchRowBlock;
using dolvi::fixtures::placeBlock;
using dolvi::fixtures::rackViewBlock;
using dolvi::fixtures::termRowBlock;

namespace {

// Every field of a row, its options and the sizes of its parameter lists.
QString Dump(const EquipmentItem& r)
{
    QStringList fields{r.Id,    r.Type,        r.Number,   r.Sysname, r.Manufacturer, r.Model,
                       r.Description, r.Quantity, r.Power, r.Location, r.IP,         r.Width,
                       r.Depth, r.Height,      r.InRack ? "in rack" : "free"};
    for (const HardOption& o : r.HardOptions)
        fields << QString::fromStdString("hard " + o.Manufacturer + "/" + o.Model + "/" + o.OptName);
    for (const SoftOption& o : r.SoftOptions)
        fields << QString::fromStdString("soft " + o.Manufacturer + "/" + o.Model + "/" + o.OptName);
    fields << QString("parameters %1, project attributes %2")
                  .arg(r.Parameters.size())
                  .arg(r.ProjectAttributes.size());
    return fields.join(" | ");
}

struct Model {
    DeviceFixture device;
    BlockSpec spec;
    AcDbObjectId block;
};

}  // namespace

class EquipmentListRowsTest : public LibraryDrawingTest {
protected:
    Model Define(DeviceFixture device, bool inRack = false)
    {
        Model m{device, deviceBlock(device), AcDbObjectId()};
        if (inRack)
            m.spec = InRack(m.spec);
        m.block = buildBlock(db, m.spec);
        return m;
    }
};

// Devices of five models (two with options, one the library does not know,
// copies drawn inside racks), placed in no order of their names, some names
// sharing their first eight characters, some given twice with the same or
// another model; panels in and out of racks, rack views, blocks that are not
// ours, cables and assignments between them.
TEST_F(EquipmentListRowsTest, TheListOfAMixedDrawingStaysTheSame)
{
    DeviceFixture dsp = DeviceOf("DSP", "Altamira Audio", "AX-1608");
    dsp.hardOptions = {"AX-CARD-AEC8", "AX-CARD-AES4"};
    dsp.softOptions = {"AX-LIC-AEC16"};
    dsp.power = 70;
    DeviceFixture unknown = DeviceOf("X", "Acme", "MX-4");
    unknown.softOptions = {"MX-LIC-NONE"};
    const std::vector<Model> models{Define(dsp),
                                    Define(DeviceOf("CAM", "Vireo", "VC-30X")),
                                    Define(DeviceOf("SW", "Northlake", "NL-S2428P")),
                                    Define(unknown),
                                    Define(DeviceOf("CP", "Northlake", "NL-CP4")),
                                    Define(dsp, true),
                                    Define(DeviceOf("SW", "Northlake", "NL-S2428P"), true)};
    const auto name = [](int n) {
        switch (n % 4) {
        case 0:
            return QString::asprintf("D%03d", n);
        case 1:
            return QString::asprintf("Stage amplifier %d", n);
        case 2:
            return QString::asprintf("Stage amplifier %d b", n / 2);
        default:
            return QString::asprintf("cam-%d", (n * 37) % 50);
        }
    };
    constexpr int kDevices = 240;
    double y = 0;
    for (int i = 0; i < kDevices; ++i) {
        const int n = (i * 97) % kDevices;
        const Model& m = models[static_cast<size_t>((n * 5 + i) % models.size())];
        const bool inRack = m.spec.definition("RACK") != nullptr;
        insertBlock(db, m.block, m.spec, {0, y += 10, 0},
                    {{"SYSNAME", name(n)},
                     {"LOCATION", inRack ? QString::asprintf("R%d, Unit %d, FRONT", n % 3, n % 40 + 1)
                                         : QString::asprintf("Room %d", n % 7)},
                     {"IP", QString::asprintf("10.0.%d.%d", n / 200, n % 200)}});
        // Every ninth name again, now and then with another model.
        if (i % 9 == 0) {
            const Model& again = models[static_cast<size_t>((n + i / 9) % models.size())];
            insertBlock(db, again.block, again.spec, {50, y, 0}, {{"SYSNAME", name(n)}, {"LOCATION", "later"}});
        }
        if (i % 40 == 5) {
            const AcDbObjectId line = dolvi::fixtures::addLine(db, {0, y, 0}, {5, y, 0});
            Assign(doc, line, {{"", "Mounting", "Vireo VC-30X Wall bracket for PTZ camera", QString::number(i % 3 + 1)},
                               {"", "Cables", "HDMI cable 2 m", i % 80 == 5 ? "2" : "many"}});
        }
        if (i % 30 == 7)
            DrawCable(doc, db,
                      Cable{QString::asprintf("K%03d", i), name(n), "Out 01", "Room 1", "VC-30X", name(n + 1),
                            "In 01", "Room 2", "VD-55Q"},
                      y);
    }

    PatchRowFixture pp;
    for (const char* sysname : {"PP2", "PP1"}) {
        pp.sysname = sysname;
        placeBlock(db, patchRowBlock(pp), {300, y += 10, 0});
    }
    pp.sysname = "PP3";
    placeBlock(db, InRack(patchRowBlock(pp)), {300, y += 10, 0});
    TermRowFixture tp;  // connectors HDMI, HDMI, BNC: one block per row
    for (int i = 0; i < 3; ++i) {
        tp.index = i;
        tp.number = i + 1;
        placeBlock(db, termRowBlock(tp), {300, y += 10, 0});
    }
    RackFixture rack;
    for (const char* side : {"Front", "Rear", "Side"}) {
        rack.side = side;
        placeBlock(db, rackViewBlock(rack), {600, 0, 0});
    }
    placeBlock(db, PlainBlock({}), {0, y += 10, 0});
    placeBlock(db, PlainBlock({{"FRAMENAME", "F1"}}), {0, y += 10, 0});

    QString actual;
    for (const EquipmentItem& row : EquipmentListMethods::GetEquipmentListFromDrawing())
        actual += Dump(row) + "\n";

    dolvi::fixtures::ExpectSameAsKept(
        actual, QStringLiteral(DOLVI_SOURCE_DIR "/tests/Classes/EquipmentList/golden/equipment_list_rows.txt"),
        QStringLiteral(DOLVI_BINARY_DIR "/equipment_list_rows.actual.txt"));
}
