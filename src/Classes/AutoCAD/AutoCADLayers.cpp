/*
 * Creates missing layers in the working drawing by name only. Both the default set and custom
 * names, each expanded to itself plus "_Note" and "_Conn", go through AddLayersInternal. It opens
 * the layer table for write once, skips names already present and adds the rest in list order.
 * Names are turned from UTF-8 into host strings by toAcString.
 */
#include "Classes/AutoCAD/AutoCADLayers.h"

#include "Classes/Attributes/CommonMethods.h"
#include "Classes/AutoCAD/DrawingScopes.h"

#include <memory>
#include <stdexcept>

const std::vector<std::string>& AutoCADLayers::DefaultLayerNames()
{
    static const std::vector<std::string> names = {
        "Device_Sysname", "Device_Manuf", "Device_Model", "Device_Comment", "Device_Border",
        "VideoA", "VideoD", "AudioA", "AudioD", "LAN", "CTRL", "PWR", "Sync",
        "VideoA_Note", "VideoD_Note", "AudioA_Note", "AudioD_Note", "LAN_Note", "CTRL_Note", "PWR_Note", "Sync_Note",
        "VideoA_Conn", "VideoD_Conn", "AudioA_Conn", "AudioD_Conn", "LAN_Conn", "CTRL_Conn", "PWR_Conn", "Sync_Conn",
        "Comment",
        "Fibre", "Fibre_Note", "Fibre_Conn", "Data", "Data_Note", "Data_Conn", "PoE", "PoE_Note", "PoE_Conn",
        "RF", "RF_Note", "RF_Conn", "Hybrid", "Hybrid_Note", "Hybrid_Conn", "Intercom", "Intercom_Note",
        "Intercom_Conn",
        "RackBorder", "RackUnits", "RackName", "RackLines", "RackProperties", "RackDeviceBorder",
        "RackDeviceSysname", "RackDeviceProperties", "FrameDeviceSysname", "FrameDeviceProperties",
    };
    return names;
}

void AutoCADLayers::AddDefaultLayers()
{
    AddLayersInternal(DefaultLayerNames());
}

void AutoCADLayers::AddCustomLayers(std::vector<std::string> names)
{
    std::vector<std::string> layers;
    // Three layers per name, e.g. "Fibre" gives Fibre, Fibre_Note and Fibre_Conn, in that order.
    layers.reserve(names.size() * 3);
    for (const std::string& name : names) {
        layers.push_back(name);
        layers.push_back(name + "_Note");
        layers.push_back(name + "_Conn");
    }
    AddLayersInternal(layers);
}

Acad::ErrorStatus AutoCADLayers::AddLayersInternal(std::vector<std::string> names)
{
    AcDbDatabase* db = DrawingScopes::WorkingDatabase();
    // With no working drawing nothing is created and the call counts as a success.
    if (!db)
        return Acad::eOk;
    AcDbLayerTable* rawTable = nullptr;
    const Acad::ErrorStatus openStatus = db->getLayerTable(rawTable, AcDb::kForWrite);
    if (openStatus != Acad::eOk)
        return openStatus;
    DrawingScopes::OpenedObject<AcDbLayerTable> table(rawTable);

    for (const std::string& name : names) {
        const AcString wide = toAcString(name);
        if (table->has(wide.kwszPtr()))
            continue;
        // The unique_ptr owns the record until the table accepts it.
        std::unique_ptr<AcDbLayerTableRecord> record(new AcDbLayerTableRecord());
        if (record->setName(wide.kwszPtr()) != Acad::eOk || table->add(record.get()) != Acad::eOk)
            continue;  // refused by the host: skipped, the holder deletes the record
        // After a successful add the record is released and closed, not deleted.
        record.release()->close();
    }
    // The table is taken out of its holder so that its close status becomes the result.
    return table.release()->close();
}

AcString AutoCADLayers::toAcString(const std::string& name)
{
    try {
        return AcString(CommonMethods::Utf8ToWstring(name));
    } catch (const std::range_error&) {
        // Each byte becomes one wide character of the same value, 0 to 255.
        std::wstring widened;
        widened.reserve(name.size());
        for (const char c : name)
            widened.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
        return AcString(std::move(widened));
    }
}
