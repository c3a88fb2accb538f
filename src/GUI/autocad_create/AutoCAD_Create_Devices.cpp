/*
 * Routes device placement and the three re-placement commands to CreateDevice. Both placement
 * entries call the same DrawDevice but differ in the unique check, the options, the dialog flag
 * and the quantity.
 */
#include "GUI/autocad_create/AutoCAD_Create.h"

#include "Classes/AutoCAD/CreateDevice.h"

int AutoCAD_Create::CreateDolviDevice(Device& device, const QList<QString>& filter, bool checkUnique,
                                      QString quantity)
{
    // Empty option sets, true for the flag, and the caller's quantity.
    return CreateDevice::DrawDevice(device, filter, checkUnique, {}, {}, true, quantity);
}

int AutoCAD_Create::CreateDolviDeviceNoCheck(Device& device, const QList<QString>& filter)
{
    // No name check, the device's own hard and soft options, false for the flag, and a quantity of
    // "1".
    return CreateDevice::DrawDevice(device, filter, false, device.HardOptions, device.SoftOptions, false,
                                    QStringLiteral("1"));
}

void AutoCAD_Create::ChangeFilters()
{
    CreateDevice::ChangeFiltersCommand();
}

void AutoCAD_Create::AddSpaces()
{
    CreateDevice::AddSpacesCommand();
}

void AutoCAD_Create::ChangeConnectors()
{
    CreateDevice::ChangeConnectorsCommand();
}
