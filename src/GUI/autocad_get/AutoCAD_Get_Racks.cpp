/*
 * Forwards the rack-view read to the rack drawing code.
 */
#include "GUI/autocad_get/AutoCAD_Get.h"

#include "Classes/Racks/RackMethods.h"

QList<Rack> AutoCAD_Get::GetRackList()
{
    return RackMethods::GetRacksFromDrawing();
}
