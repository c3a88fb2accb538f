#pragma once
// Shared pieces of the rack tests: a drawing with the demo library, rack views
// and devices placed from the fixture builders, and what the drawing says back.
#include "../EquipmentList/equipment_support.h"
#include "blockcheck.h"
#include "modalwatch.h"

#include "Classes/AutoCAD/AutoCADLayers.h"
#include "Classes/AutoCAD/DrawingScopes.h"
#include "Classes/CableList/CableListMethods.h"
#include "Classes/EquipmentList/EquipmentListMethods.h"
#include "Classes/Racks/RackMethods.h"

#include <cmath>

namespace rackstest {

using dolvi::fixtures::DeviceFixture;
using dolvi::fixtures::PlacedBlock;
using dolvi::fixtures::RackFixture;

constexpr double kEps = 1e-9;

inline AcGePoint3d P(double x, double y)
{
    return AcGePoint3d(x, y, 0);
}

inline std::string Name(const QString& text)
{
    return text.toStdString();
}

// The blocks of the demo library the tests fill racks with.
struct Model {
    QString manuf;
    QString mod;
};
inline const Model kTwoUnits{"Vireo", "VMX-88"};        // 483 x 88 x 320 mm
inline const Model kOneUnit{"Northlake", "NL-S2428P"};  // 440 x 44 x 300 mm
inline const Model kUnknown{"Acme", "MX-4"};           // not in the library

class RackTest : public equipmenttest::LibraryDrawingTest {
protected:
    void SetUp() override
    {
        equipmenttest::LibraryDrawingTest::SetUp();
        DrawingScopes::DocumentLock lock(doc);
        AutoCADLayers::AddDefaultLayers();
    }

    // A rack view of the fixture builder with its frame's top centre at `at`.
    AcDbObjectId PlaceRack(const QString& side, const AcGePoint3d& at, const QString& name = "R1",
                           const QString& units = "42")
    {
        RackFixture rack;
        rack.side = side;
        rack.name = name;
        rack.units = units;
        DrawingScopes::DocumentLock lock(doc);
        return dolvi::fixtures::placeBlock(db, dolvi::fixtures::rackViewBlock(rack), at);
    }

    AcDbObjectId PlaceDevice(const QString& sysname, const Model& model, const AcGePoint3d& at,
                             const QString& location = "Hall")
    {
        DeviceFixture d;
        d.sysname = sysname;
        d.manuf = model.manuf;
        d.mod = model.mod;
        d.location = location;
        d.inputs = {{"VideoD", "HDMI", "In", 1, false}};
        DrawingScopes::DocumentLock lock(doc);
        return dolvi::fixtures::placeBlock(db, dolvi::fixtures::deviceBlock(d), at,
                                           {{"SYSNAME", sysname}, {"LOCATION", location}});
    }

    // The model-space blocks carrying RACK (the in-rack drawings), in order.
    std::vector<PlacedBlock> InRack()
    {
        std::vector<PlacedBlock> out;
        for (const PlacedBlock& b : dolvi::fixtures::placedBlocks(db))
            if (b.tags.contains("RACK"))
                out.push_back(b);
        return out;
    }

    QList<CableItem> Cables()
    {
        CableListMethods::Placements placements;
        return CableListMethods::GetCableList(placements);
    }
};

}  // namespace rackstest
